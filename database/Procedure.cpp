/*
 * Holds what procedures are registered with, run in and answer through. A registrar passes a
 * Procedure to registerProcedure, which has ProcedureRegistry::add store it under its lower-cased
 * name, where find looks it up. While a body runs, its ProcContext reads parameters from its own
 * copy of the values and writes outputs and result sets straight into the caller's ProcResult.
 * Statements that return rows also serve a company check waiting on the connection, and call runs
 * such a check first. The registration helpers share unlocked static state, so registrations must
 * not run at the same time.
 */
#include "database/Procedure.h"

#include "database/CompanyCheckWait.h"
#include "database/CompanyScope.h"
#include "database/DeclaredParam.h"
#include "database/ProcedureDecl.h"

#include <QSqlRecord>
#include <QtGlobal>

#include <stdexcept>

namespace kovira {

namespace {

// Two names of one length equal but for case: ASCII letters folded here (PostgreSQL hands
// every unquoted name back in lower case), anything else as QString folds it.
bool sameName(QStringView a, QStringView b)
{
    // Only a's size bounds the loop, so the caller must have compared the lengths first, as
    // ResultSet::column does.
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        // One character outside ASCII hands the whole comparison to Qt, including the part already
        // matched.
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        // Setting bit 0x20 turns "A" (0x41) into "a" (0x61), but it also makes "@" (0x40) equal to
        // the backquote (0x60). The range test on the next line keeps such pairs apart by
        // accepting letters only.
        const char16_t lower = x | 0x20;
        if (lower != (y | 0x20) || lower < u'a' || lower > u'z')
            return false;
    }
    return true;
}

} // namespace

// If two columns share a name, as in a join, the leftmost is found.
int ResultSet::column(const QString &name) const
{
    // Readers ask for many columns of wide rows: most names are told apart by their length
    // (case folding keeps it).
    const qsizetype length = name.size();
    for (int i = 0; i < columns.size(); ++i) {
        const QString &c = columns.at(i);
        if (c.size() == length && sameName(c, name))
            return i;
    }
    return -1;
}

QVariant ResultSet::value(int row, const QString &name) const
{
    const int c = column(name);
    // A missing column or row gives an invalid QVariant, which a caller cannot tell from a null by
    // isNull alone.
    if (c < 0 || row < 0 || row >= rows.size())
        return {};
    return rows.at(row).at(c);
}

ResultSet ResultSet::fromQuery(QSqlQuery &query)
{
    ResultSet rs;
    // The column names are taken before any row is read, so an empty result still has its columns.
    const QSqlRecord rec = query.record();
    const int n = rec.count();
    rs.columns.reserve(n);
    for (int i = 0; i < n; ++i)
        rs.columns << rec.fieldName(i);
    // Drivers that cannot tell the size report -1, so it serves only to reserve space and never to
    // bound the loop.
    if (const int size = query.size(); size > 0)
        rs.rows.reserve(size);
    while (query.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row.emplaceBack(query.value(i));
        rs.rows.append(std::move(row));
    }
    // Releases the driver's result once the rows are copied; the query itself can be executed
    // again.
    query.finish();
    return rs;
}

QVariant ProcResult::output(const QString &name) const
{
    const QString key = name.startsWith(u'@') ? name : u'@' + name;
    // The map is sorted by exact spelling, so finding a name without regard to case takes a walk
    // over its entries.
    for (auto it = outputs.constBegin(); it != outputs.constEnd(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

const ResultSet &ProcResult::resultSet(int i) const
{
    // Static, so that the reference returned for an index out of range stays valid.
    static const ResultSet empty;
    return i >= 0 && i < resultSets.size() ? resultSets.at(i) : empty;
}

ParamSpec in(const QString &name, QMetaType::Type type, const QVariant &defaultValue)
{
    return ParamSpec{name, type, ParamSpec::In, defaultValue, false};
}

ParamSpec required(const QString &name, QMetaType::Type type) { return ParamSpec{name, type, ParamSpec::In, {}, true}; }

ParamSpec out(const QString &name, QMetaType::Type type, const QVariant &initial)
{
    // The initial value takes the defaultValue place that inputs use for their default.
    return ParamSpec{name, type, ParamSpec::Out, initial, false};
}

ParamSpec inOut(const QString &name, QMetaType::Type type, const QVariant &defaultValue)
{
    return ParamSpec{name, type, ParamSpec::InOut, defaultValue, false};
}

const ParamSpec *declaredParam(const Procedure &procedure, const QString &name)
{
    // Mostly spelt as declared: compared as they are before any comparison without case.
    const bool at = name.startsWith(u'@');
    // An exact match is possible only with the "@", so a name without it goes straight to the
    // second pass, where "user_id" finds "@User_id". The pointer returned points into
    // procedure.params and lasts only as long as that list is unchanged.
    if (at)
        for (const ParamSpec &p : procedure.params)
            if (p.name == name)
                return &p;
    const auto bare = [](const QString &n) { return n.startsWith(u'@') ? QStringView(n).mid(1) : QStringView(n); };
    for (const ParamSpec &p : procedure.params)
        if (bare(p.name).compare(bare(name), Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

ProcedureRegistry &ProcedureRegistry::global()
{
    // Built on first use, so static registrars in other source files can call it whatever order
    // they are initialised in.
    static ProcedureRegistry registry;
    return registry;
}

namespace {

// Where each name was registered, for the message of a second registration.
QHash<QPair<const ProcedureRegistry *, QString>, QString> &places()
{
    // Keyed by registry and lower-cased name. A null registry marks the place now being
    // registered, as opposed to one that succeeded.
    static QHash<QPair<const ProcedureRegistry *, QString>, QString> all;
    return all;
}

bool &replacing()
{
    // Carries registerProcedure's replace argument into add, which has no parameter for it.
    static bool on = false;
    return on;
}

} // namespace

void ProcedureRegistry::add(Procedure procedure)
{
    const QString key = procedure.name.toLower();
    // A second registration of a name throws and leaves the first in place, unless replacing is
    // on, in which case the insert below overwrites it.
    if (m_procedures.contains(key) && !replacing()) {
        const QString first = places().value({this, key}, QStringLiteral("(unknown place)"));
        throw std::logic_error(QStringLiteral("Procedure %1 is registered twice: %2 and %3")
                                   .arg(procedure.name, first, places().value({nullptr, key}, QStringLiteral("(unknown place)")))
                                   .toStdString());
    }
    m_procedures.insert(key, std::move(procedure));
}

void registerProcedure(ProcedureRegistry &registry, Procedure procedure, const char *file, int line, bool replace)
{
    // Taken before the procedure is moved into add, which leaves its name unusable.
    const QString key = procedure.name.toLower();
    const QString place = QStringLiteral("%1:%2").arg(QString::fromUtf8(file)).arg(line);
    places().insert({nullptr, key}, place); // the place being registered
    replacing() = replace;
    try {
        registry.add(std::move(procedure));
    } catch (...) {
        // The flag must be cleared on failure too, or the next duplicate would silently replace
        // its namesake.
        replacing() = false;
        throw;
    }
    replacing() = false;
    // Recorded only after add succeeded, so that a refused duplicate does not overwrite the place
    // of the first registration.
    places().insert({&registry, key}, place);
}

DeclaredRegistrar::DeclaredRegistrar(Procedure procedure, DeclaredScope declared, const char *file, int line)
{
    // Copied because the procedure is moved away before declareProcedureScope needs its name.
    const QString name = procedure.name;
    ProcedureScope scope{declared.scope, {}};
    try {
        for (const auto &[param, kind] : declared.kinds)
            scope.kinds.insert(param, idKindNamed(kind));
        registerProcedure(ProcedureRegistry::global(), std::move(procedure), file, line);
    } catch (const std::logic_error &e) {
        // This runs during static initialisation, where an escaping exception would end the
        // program without this message. qFatal does not return, so the scope is declared only for
        // a registered procedure.
        qFatal("%s (%s:%d)", e.what(), file, line);
    }
    declareProcedureScope(name, std::move(scope));
}

StandInRegistrar::StandInRegistrar(Procedure procedure, const char *file, int line)
{
    // The final true lets this registration take over a name already in use. No scope is declared
    // here.
    registerProcedure(ProcedureRegistry::global(), std::move(procedure), file, line, true);
}

const Procedure *ProcedureRegistry::find(const QString &name) const
{
    auto it = m_procedures.constFind(name.toLower());
    // The pointer leads into the hash, and a later add may move the entries, so it should not be
    // kept across registrations.
    return it == m_procedures.constEnd() ? nullptr : &*it;
}

QStringList ProcedureRegistry::names() const
{
    QStringList out;
    for (const auto &p : m_procedures)
        out << p.name;
    // A hash has no fixed order; sorting makes the list the same each time.
    out.sort();
    return out;
}

ProcContext::ProcContext(Database &db, const Procedure &procedure, QVariantMap values, ProcResult &result)
    : m_db(db), m_procedure(procedure), m_values(std::move(values)), m_result(result)
{
    // Gives each Out and InOut parameter an entry from the start, so one the body never sets still
    // appears in the outputs. The context keeps references to the database, procedure and result,
    // which must outlive it.
    for (const ParamSpec &p : m_procedure.params)
        if (p.direction != ParamSpec::In)
            m_result.outputs.insert(p.name, m_values.value(p.name));
}

QVariant ProcContext::param(const QString &name) const
{
    // m_values is keyed by the declared names.
    if (auto it = m_values.constFind(name); it != m_values.constEnd())
        return *it;
    // A declared parameter with no entry in the values gives an invalid QVariant; only an
    // undeclared name throws.
    if (const ParamSpec *p = declaredParam(m_procedure, name))
        return m_values.value(p->name);
    throw DbError(DbError::Kind::UnknownParameter,
                  QStringLiteral("Η διαδικασία %1 δεν έχει παράμετρο %2").arg(m_procedure.name, name));
}

// Null and unreadable values come back as 0, so a body that must tell null from zero asks isNull.
qint64 ProcContext::integer(const QString &name) const { return param(name).toLongLong(); }
QString ProcContext::text(const QString &name) const { return param(name).toString(); }
Money ProcContext::money(const QString &name) const { return Money::fromVariant(param(name)); }
double ProcContext::real(const QString &name) const { return param(name).toDouble(); }
bool ProcContext::flag(const QString &name) const
{
    const QVariant v = param(name);
    // QVariant::toBool would take any text but an empty one, "0" or "false" as true, "no"
    // included. Here only "1" and "true" count.
    return v.metaType().id() == QMetaType::QString ? (v.toString() == QLatin1String("1") || v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                                                   : v.toBool();
}
QDate ProcContext::date(const QString &name) const
{
    const QVariant v = param(name);
    if (v.metaType().id() == QMetaType::QString)
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    return v.toDate();
}
bool ProcContext::isNull(const QString &name) const { return param(name).isNull(); }

void ProcContext::setOutput(const QString &name, const QVariant &value)
{
    if (const ParamSpec *p = declaredParam(m_procedure, name); p && p->direction != ParamSpec::In) {
        // Stored under the declared spelling, so "voucher_id" updates the "@Voucher_id" entry
        // instead of adding a second one.
        m_result.outputs.insert(p->name, value);
        return;
    }
    throw DbError(DbError::Kind::UnknownParameter,
                  QStringLiteral("Η διαδικασία %1 δεν έχει παράμετρο εξόδου %2").arg(m_procedure.name, name));
}

ResultSet ProcContext::select(const QString &sql, const Binds &binds)
{
    ResultSet rows = ResultSet::fromQuery(m_db.exec(sql, binds));
    // A check still waiting after the statement is handed the rows before the caller gets them.
    if (CompanyCheck *check = waitingCheck(m_db))
        check->take(rows);
    return rows;
}

ResultSet ProcContext::writeCarryingCheck(const QString &sql, const Binds &binds)
{
    CompanyCheck *check = waitingCheck(m_db);
    if (!check)
        return ResultSet::fromQuery(m_db.exec(sql, binds));
    ResultSet rows;
    {
        // Lives just for this block: the rows are read in full while it exists, and it is gone
        // before take looks at them.
        const CompanyCheck::Carried carried(*check);
        rows = ResultSet::fromQuery(m_db.exec(sql, binds));
    }
    check->take(rows);
    return rows;
}

QString owedCheckColumns(ProcContext &ctx, Binds &binds)
{
    const CompanyCheck *check = waitingCheck(ctx.db());
    // Empty when no check is waiting, so a body can append the result to its RETURNING list either
    // way. The same binds must then go to writeCarryingCheck.
    return check ? check->columns(binds) : QString();
}

void ProcContext::returnRows(const QString &sql, const Binds &binds) { m_result.resultSets << select(sql, binds); }

void ProcContext::returnRows(ResultSet rows) { m_result.resultSets << std::move(rows); }

ProcResult ProcContext::call(const QString &name, const Params &params)
{
    if (CompanyCheck *check = waitingCheck(m_db))
        check->run(); // the inner call may act on what the check guards
    // The inner result goes back to the body alone; its outputs and rows are not added to this
    // context's result.
    return m_db.call(name, params);
}

int ProcContext::refuse(int code)
{
    // Only sets the mark and hands the code back. It does not stop the body, which has to return
    // the code itself, as in "return ctx.refuse(-2)"; fail, by contrast, throws and leaves at
    // once.
    m_refused = true;
    return code;
}

void ProcContext::fail(const QString &message, int code)
{
    throw DbError(DbError::Kind::Procedure, message, code);
}

} // namespace kovira
