/*
 * Tests and stores a company's administrator code along two paths, chosen by the database engine.
 * On SQLite the stored hash is read and verified here. On PostgreSQL only the salt is fetched, the
 * typed code is hashed with it here, and the result goes back to a server function for the
 * comparison. Both paths answer with the same three Check values, so callers need not know the
 * engine.
 */
#include "core/procedures/CompanyAdminCode.h"

#include "core/procedures/PasswordHash.h"

#include <optional>

namespace kovira::adminCode {

namespace {

bool server(ProcContext &ctx) { return ctx.engine() == Engine::PostgreSQL; }

// A typed code longer than any stored one is never right (and costs no derivation).
constexpr int MaxCode = 200;

// A null that still carries the string type, so the bound parameter is a text NULL and not an
// untyped one.
QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }

// On the server: the hash the typed code gives with the company's salt; nullopt when the
// company has no code, empty when none can be derived (a damaged hash, a code too long).
std::optional<QString> typedHash(ProcContext &ctx, qint64 company, const QString &typed)
{
    const QVariant salt = ctx.scalar(QStringLiteral("SELECT kovira_company_admin_salt(:c)"), {{QStringLiteral("c"), company}});
    if (!salt.isValid() || salt.isNull())
        return std::nullopt;
    return typed.size() <= MaxCode ? PasswordHash::withSaltOf(typed, salt.toString()) : QString();
}

} // namespace

QString storedSql(ProcContext &ctx, const QString &companyId)
{
    if (server(ctx))
        return QStringLiteral("(CASE WHEN kovira_company_admin_salt(%1) IS NULL THEN 0 ELSE 1 END)").arg(companyId);
    // The inner table is aliased, so a bare company_id passed in would resolve to ac itself and
    // match every row; a name qualified by the outer table does not. COALESCE makes a missing
    // company, a NULL and an empty hash all count as no code.
    return QStringLiteral("(CASE WHEN COALESCE((SELECT ac.company_adminPassHash FROM Companies ac WHERE ac.company_id = %1), '') <> ''"
                          " THEN 1 ELSE 0 END)")
        .arg(companyId);
}

bool has(ProcContext &ctx, qint64 company)
{
    return ctx.scalar(QStringLiteral("SELECT ") + storedSql(ctx, QStringLiteral(":c")), {{QStringLiteral("c"), company}}).toInt() == 1;
}

Check check(ProcContext &ctx, qint64 company, const QString &typed)
{
    const Binds c{{QStringLiteral("c"), company}};
    if (!server(ctx)) {
        const QString stored = ctx.scalar(QStringLiteral("SELECT company_adminPassHash FROM Companies WHERE company_id = :c"), c).toString();
        if (stored.isEmpty())
            return Check::None;
        return typed.size() <= MaxCode && PasswordHash::verify(typed, stored) ? Check::Right : Check::Wrong;
    }
    const std::optional<QString> hash = typedHash(ctx, company, typed);
    if (!hash)
        return Check::None;
    if (hash->isEmpty())
        return Check::Wrong;
    return ctx.scalar(QStringLiteral("SELECT kovira_company_admin_matches(:c, :h)"), {{QStringLiteral("c"), company}, {QStringLiteral("h"), *hash}})
                   .toBool()
               ? Check::Right
               : Check::Wrong;
}

void store(ProcContext &ctx, qint64 company, const QString &code, const QString &inForce)
{
    // Hashing an empty code would give a real hash, and has() would then report a code; NULL is
    // what removes it.
    const QVariant hash = code.isEmpty() ? nullText() : QVariant(PasswordHash::make(code));
    if (!server(ctx)) {
        ctx.exec(QStringLiteral("UPDATE Companies SET company_adminPassHash = :h, company_adminPass = NULL WHERE company_id = :c"),
                 {{QStringLiteral("h"), hash}, {QStringLiteral("c"), company}});
        return;
    }
    const std::optional<QString> h = inForce.isEmpty() ? std::nullopt : typedHash(ctx, company, inForce);
    // A code in force that is absent, too long or cannot be hashed goes to the server as NULL.
    const QVariant given = h && !h->isEmpty() ? QVariant(*h) : nullText();
    ctx.scalar(QStringLiteral("SELECT kovira_set_company_admin_code(:c, :h, :g)"),
               {{QStringLiteral("c"), company}, {QStringLiteral("h"), hash}, {QStringLiteral("g"), given}});
}

} // namespace kovira::adminCode
