// The company card: reading and storing a company, its deletion, its bank accounts and the
// one-time approval codes (generation, deletion and atomic consumption).
#include "reference/procedures/CompanyProceduresDecl.h"
#include "reference/procedures/CompanyProcedures.h"

#include "core/types/Money.h"
#include "database/Procedure.h"
#include "reference/procedures/ReferenceScope.h"
#include "core/procedures/CompanyAdminCode.h"
#include "admin/procedures/AdminChecks.h"

#include <QRandomGenerator>

namespace kovira::reference {

const QList<CompanyColumn> &companyColumns()
{
    static const QList<CompanyColumn> columns = {
        {"company_name", QMetaType::QString},
        {"company_title", QMetaType::QString},
        {"company_afm", QMetaType::QString},
        {"company_doy_id", QMetaType::Int},
        {"company_Job", QMetaType::QString},
        {"company_city", QMetaType::QString},
        {"company_address", QMetaType::QString},
        {"company_zipcode", QMetaType::QString},
        {"company_phone1", QMetaType::QString},
        {"company_phone2", QMetaType::QString},
        {"company_fax", QMetaType::QString},
        {"company_email", QMetaType::QString},
        {"company_website", QMetaType::QString},
        {"company_SMS_Code", QMetaType::QString},
        {"company_SMS_Name", QMetaType::QString},
        {"company_Up2ChangeDateActive", QMetaType::Int},
        {"company_Up2ChangeDate", QMetaType::QDate},
        {"company_manager", QMetaType::QString},
        {"company_manager_phone", QMetaType::QString},
        {"company_manager_email", QMetaType::QString},
        {"company_sales", QMetaType::QString},
        {"company_sales_phone", QMetaType::QString},
        {"company_sales_email", QMetaType::QString},
        {"company_public", QMetaType::QString},
        {"company_public_phone", QMetaType::QString},
        {"company_public_email", QMetaType::QString},
        {"company_info", QMetaType::QString},
        {"company_LogoSmall", QMetaType::QByteArray},
        {"company_LogoBig", QMetaType::QByteArray},
        {"company_BonusIsActive", QMetaType::Int},
        {"company_BonusPercentage", QMetaType::QString},
        {"Company_bonusIsActiveCalcOnValue", QMetaType::Int},
        {"company_BonusLevelsIsActive", QMetaType::Int},
        {"company_BonusLevelsUsePercentageOrValue", QMetaType::Int},
        {"company_BonusLevelsPerReceiptIsActive", QMetaType::Int},
        {"company_BonusPerCategoriesIsActive", QMetaType::Int},
        {"company_BonusPerCategoriesCalcOnValue", QMetaType::Int},
    };
    return columns;
}

QString drawUnlockCode()
{
    QRandomGenerator *rng = QRandomGenerator::system();
    return QStringLiteral("%1-%2").arg(rng->bounded(1000, 9999)).arg(rng->bounded(1000, 9999));
}

} // namespace kovira::reference

namespace kovira {

using namespace reference;

namespace {

// Every column of the company row but the administrator code (and its hash); the card
// learns only whether a code is set.
QString companySelect(ProcContext &ctx)
{
    QStringList cols{QStringLiteral("company_id")};
    for (const CompanyColumn &c : companyColumns())
        cols << QString::fromLatin1(c.name);
    return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", "))
           + QStringLiteral(", %1 AS company_HasAdminPass FROM Companies").arg(adminCode::storedSql(ctx, QStringLiteral("Companies.company_id")));
}

// The card's columns, passed by column name.
QList<ParamSpec> saveCompanyParams()
{
    QList<ParamSpec> p;
    for (const CompanyColumn &c : companyColumns())
        p << in(u'@' + QString::fromLatin1(c.name), c.type, QVariant(QMetaType(c.type)));
    return p;
}

QVariant columnValue(ProcContext &ctx, const CompanyColumn &c)
{
    const QVariant v = ctx.param(u'@' + QString::fromLatin1(c.name));
    if (v.isNull())
        return QVariant(QMetaType(c.type == QMetaType::QString ? QMetaType::QString : c.type));
    if (QByteArrayView(c.name) == "company_BonusPercentage") {
        bool ok = false;
        const Money m = Money::fromVariant(v, &ok);
        return ok ? QVariant::fromValue(m) : QVariant(QMetaType(QMetaType::QString));
    }
    return v;
}

// Codes of one pool: table and column prefix.
struct CodePool {
    QString table;
    QString prefix;
};
const CodePool discounts{QStringLiteral("CompaniesUnlockDiscounts"), QStringLiteral("CompanyUnlockDiscount_")};
const CodePool entries{QStringLiteral("CompaniesUnlockVouchers"), QStringLiteral("CompanyUnlockVoucher_")};

ResultSet oneText(const QString &text)
{
    ResultSet rs;
    rs.columns = {QStringLiteral("Result")};
    rs.rows = {QVariantList{text}};
    return rs;
}

// Marks a free code of the user's company used, in one statement, so two sessions typing
// the same code cannot both have it: -1 no such code in the company, -2 already used, 1 taken.
int consumeCode(ProcContext &ctx, const CodePool &pool, const QString &p, QVariant *maxDiscount)
{
    const qint64 user = ctx.integer(u'@' + p + QStringLiteral("User_id"));
    const qint64 company = userCompany(ctx, user);
    const QString code = ctx.text(u'@' + p + QStringLiteral("Pass")).trimmed();
    const qint64 storage = ctx.integer(u'@' + p + QStringLiteral("Shopstorage_Id"));
    const qint64 askedCompany = ctx.integer(QStringLiteral("@Company_id"));
    auto answer = [&](int rv) {
        ctx.returnRows(oneText(QString::number(rv)));
        return rv;
    };
    if (company == 0 || code.isEmpty() || code.size() > 50 || (askedCompany > 0 && askedCompany != company))
        return answer(-1);
    if (storage > 0
        && ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM ShopsStorages WHERE storage_ID = :s AND storage_Company_ID = :c"),
                      {{QStringLiteral("s"), storage}, {QStringLiteral("c"), company}})
                   .toInt()
               == 0)
        return answer(-1);
    const QString returning = pool.table == discounts.table ? QStringLiteral(" RETURNING CompanyUnlockDiscount_MaxDiscount")
                                                            : QStringLiteral(" RETURNING CompanyUnlockVoucher_id");
    const QString n = pool.prefix;
    const ResultSet taken = ctx.select(
        QStringLiteral("UPDATE %1 SET %2Date = :d, %2User_id = :u, %2Voucher = :v, %2ShopStorage_id = :s, %2Customer_id = :cu"
                       " WHERE %2Pass = :p AND %2Company_id = :c AND COALESCE(%2User_id, 0) = 0")
                .arg(pool.table, n)
            + returning,
        {{QStringLiteral("d"), ctx.param(u'@' + p + QStringLiteral("Date"))},
         {QStringLiteral("u"), user},
         {QStringLiteral("v"), ctx.text(u'@' + p + QStringLiteral("Voucher")).left(200)},
         {QStringLiteral("s"), storage > 0 ? QVariant(storage) : QVariant(QMetaType(QMetaType::LongLong))},
         {QStringLiteral("cu"), ctx.param(u'@' + p + QStringLiteral("Customer_id"))},
         {QStringLiteral("p"), code},
         {QStringLiteral("c"), company}});
    if (taken.rowCount() == 1) {
        if (maxDiscount)
            *maxDiscount = QVariant::fromValue(Money::fromVariant(taken.rows.at(0).at(0)));
        return answer(1);
    }
    const int exists = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2Pass = :p AND %2Company_id = :c").arg(pool.table, n),
                                  {{QStringLiteral("p"), code}, {QStringLiteral("c"), company}})
                           .toInt();
    return answer(exists > 0 ? -2 : -1);
}

int deleteCode(ProcContext &ctx, const CodePool &pool, const QString &idParam)
{
    const qint64 company = userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    const qint64 id = ctx.integer(idParam);
    const ResultSet row = ctx.select(QStringLiteral("SELECT %1Company_id, COALESCE(%1User_id, 0) FROM %2 WHERE %1id = :id").arg(pool.prefix, pool.table),
                                     {{QStringLiteral("id"), id}});
    if (company == 0 || row.rowCount() != 1 || row.rows.at(0).at(0).toLongLong() != company || row.rows.at(0).at(1).toLongLong() > 0)
        return ctx.refuse(0);
    ctx.exec(QStringLiteral("DELETE FROM %1 WHERE %2id = :id").arg(pool.table, pool.prefix), {{QStringLiteral("id"), id}});
    return 1;
}

} // namespace

// The company's row; only the user's own company is ever returned. @Search_Type 0 by id,
// 1 by a text in the name, title or tax number.
KOVIRA_DEFINE_PROCEDURE(SelectCompany, false,
                 [](ProcContext &ctx) {
                     const qint64 company = userCompany(ctx, ctx.integer(QStringLiteral("@User_ID")));
                     if (ctx.integer(QStringLiteral("@Search_Type")) == 1) {
                         const QString text = ctx.text(QStringLiteral("@Company_SearchString")).left(500);
                         ctx.returnRows(companySelect(ctx)
                                            + QStringLiteral(" WHERE company_id = :c AND (%1 LIKE %2 ESCAPE '\\' OR %3 LIKE %2 ESCAPE '\\'"
                                                             " OR company_afm = :afm)")
                                                  .arg(ctx.dialect().fold(QStringLiteral("company_name")), ctx.dialect().fold(QStringLiteral(":t")),
                                                       ctx.dialect().fold(QStringLiteral("company_title"))),
                                        {{QStringLiteral("c"), company}, {QStringLiteral("t"), likeContains(text)}, {QStringLiteral("afm"), text}});
                         return 1;
                     }
                     ctx.returnRows(companySelect(ctx) + QStringLiteral(" WHERE company_id = :c AND company_id = :asked"),
                                    {{QStringLiteral("c"), company}, {QStringLiteral("asked"), ctx.integer(QStringLiteral("@Company_ID"))}});
                     return 1;
                 });

// Stores the company row: @Company_ID 0 (or below) inserts a new company and returns its
// id, for an administrator only; otherwise only the user's own company may be changed
// (0: refused). With @AdminPassChange 1 the administrator code becomes @AdminPass, kept
// only as a salted hash (an empty code removes it); changing it takes an administrator or
// the code in force in @OldAdminPass. -1: the name is empty; 3: not allowed.
KOVIRA_DEFINE_PROCEDURE_MORE(SaveCompany, true, saveCompanyParams(), [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 own = userCompany(ctx, user);
    qint64 id = ctx.integer(QStringLiteral("@Company_ID"));
    if (own == 0 || (id > 0 && id != own))
        return ctx.refuse(0);
    if (id <= 0 && !admin::hasAdminRight(ctx, user))
        return ctx.refuse(admin::NotAllowed);
    if (id > 0 && ctx.integer(QStringLiteral("@AdminPassChange")) == 1
        && !admin::mayChangeAdminCode(ctx, user, own, ctx.text(QStringLiteral("@OldAdminPass"))))
        return ctx.refuse(admin::NotAllowed);
    if (ctx.text(QStringLiteral("@company_name")).trimmed().isEmpty())
        return ctx.refuse(-1);
    Binds binds;
    QStringList cols, sets, values;
    for (const CompanyColumn &c : companyColumns()) {
        const QString name = QString::fromLatin1(c.name);
        cols << name;
        values << u':' + name;
        sets << name + QStringLiteral(" = :") + name;
        binds.add(name, columnValue(ctx, c));
    }
    if (id > 0) {
        binds.add(QStringLiteral("id"), id);
        ctx.exec(QStringLiteral("UPDATE Companies SET %1 WHERE company_id = :id").arg(sets.join(QStringLiteral(", "))), binds);
    } else {
        id = ctx.scalar(QStringLiteral("INSERT INTO Companies (%1) VALUES (%2) RETURNING company_id")
                            .arg(cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
                        binds)
                 .toLongLong();
    }
    if (ctx.integer(QStringLiteral("@AdminPassChange")) == 1) {
        const QString code = ctx.text(QStringLiteral("@AdminPass"));
        if (code.size() > 200)
            return ctx.refuse(-2);
        adminCode::store(ctx, id, code, ctx.text(QStringLiteral("@OldAdminPass")));
    }
    ctx.setOutput(QStringLiteral("@Company_ID"), id);
    return 1;
});

// 1 deleted; 0 not the user's company, or shops, storages, users, documents or any other
// record of the company still exist; 3 the user is not an administrator.
KOVIRA_DEFINE_PROCEDURE(DeleteCompany, true,
                 [](ProcContext &ctx) {
                     const qint64 own = userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
                     const qint64 id = ctx.integer(QStringLiteral("@Company_id"));
                     if (own == 0 || id != own)
                         return ctx.refuse(0);
                     if (!admin::hasAdminRight(ctx, ctx.integer(QStringLiteral("@User_id"))))
                         return ctx.refuse(admin::NotAllowed);
                     if (!referencesTo(ctx, id, {QStringLiteral("%\\_company\\_id")}, {QStringLiteral("companies")}).isEmpty())
                         return ctx.refuse(0);
                     ctx.exec(QStringLiteral("DELETE FROM Companies WHERE company_id = :id"), {{QStringLiteral("id"), id}});
                     return 1;
                 });

// 1 deleted; 0 not an account of the user's company, or records (cheques, payments) name it.
KOVIRA_DEFINE_PROCEDURE(Delete_CompanyAccount, true,
                 [](ProcContext &ctx) {
                     const qint64 company = userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
                     const qint64 id = ctx.integer(QStringLiteral("@CompanyAccount_id"));
                     const QVariant owner = ctx.scalar(QStringLiteral("SELECT CompanyAccount_Company_id FROM CompaniesAccounts WHERE CompanyAccount_id = :id"),
                                                       {{QStringLiteral("id"), id}});
                     if (company == 0 || !owner.isValid() || owner.toLongLong() != company)
                         return ctx.refuse(0);
                     if (!referencesTo(ctx, id, {QStringLiteral("%\\_companyaccount\\_id")}, {QStringLiteral("companiesaccounts")}).isEmpty())
                         return ctx.refuse(0);
                     ctx.exec(QStringLiteral("DELETE FROM CompaniesAccounts WHERE CompanyAccount_id = :id"), {{QStringLiteral("id"), id}});
                     return 1;
                 });

// 1 deleted; 0 a used code, or not a code of the user's company.
KOVIRA_DEFINE_PROCEDURE(Delete_CompanyUnlockDiscount, true,
                 [](ProcContext &ctx) { return deleteCode(ctx, discounts, QStringLiteral("@CompanyUnlockDiscount_id")); });

KOVIRA_DEFINE_PROCEDURE(Delete_CompanyUnlockVoucher, true,
                 [](ProcContext &ctx) { return deleteCode(ctx, entries, QStringLiteral("@CompanyUnlockVoucher_id")); });

// A fresh code for a new row of a pool (@Kind 1 discounts, 2 entry codes) that no row of
// the pool holds, in any company.
KOVIRA_DEFINE_PROCEDURE(NewCompanyUnlockCode, false,
                 [](ProcContext &ctx) {
                     if (userCompany(ctx, ctx.integer(QStringLiteral("@User_id"))) == 0)
                         return 0;
                     const CodePool &pool = ctx.integer(QStringLiteral("@Kind")) == 2 ? entries : discounts;
                     for (int attempt = 0; attempt < 1000; ++attempt) {
                         const QString code = drawUnlockCode();
                         if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2Pass = :p").arg(pool.table, pool.prefix),
                                        {{QStringLiteral("p"), code}})
                                 .toInt()
                             == 0) {
                             ctx.setOutput(QStringLiteral("@Pass"), code);
                             return 1;
                         }
                     }
                     return 0;
                 });

// Consumes a discount code of the user's company: -1 wrong code, -2 used, 1 accepted with
// the discount it grants in @CompanyUnlockDiscount_maxDiscount.
KOVIRA_DEFINE_PROCEDURE(CompaniesUnlockDiscounts_Check, true, [](ProcContext &ctx) {
    QVariant discount;
    const int rv = consumeCode(ctx, discounts, QStringLiteral("CompanyUnlockDiscount_"), &discount);
    if (rv == 1)
        ctx.setOutput(QStringLiteral("@CompanyUnlockDiscount_maxDiscount"), discount.value<Money>().toString(2));
    return rv;
});

// Consumes an entry code of the user's company: -1 wrong code, -2 used, 1 accepted.
KOVIRA_DEFINE_PROCEDURE(CompaniesUnlockVouchers_Check, true, [](ProcContext &ctx) {
    return consumeCode(ctx, entries, QStringLiteral("CompanyUnlockVoucher_"), nullptr);
});

} // namespace kovira
