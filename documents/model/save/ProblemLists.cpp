/*
 * Finds the scratch lines that can hold up a save and supplies the wording shown with them. Query
 * results become maps keyed by lower-case column name, and the column tables pair each grid title
 * with such a key, so a SELECT and its column table must change together. The customer group rule
 * is one SQL condition built from text, embedded in the query for the broken lines. Supervisor
 * codes and production shortages are decided by stored procedures, whose return values are
 * translated here. The purchase price check uses no database and works on a product map given by
 * the caller.
 */
#include "documents/model/save/ProblemLists.h"
#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "documents/procedures/save/ProblemProcedures.h"

#include <QSqlQuery>

namespace kovira::docs {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// Copies a result set into one map per row, in row order. Lower-casing the names lets the column
// tables below find a value whatever case the SELECT uses; two columns that differ only in case
// would end up under one key, the later one winning.
QList<QVariantMap> rows(const ResultSet &rs)
{
    QList<QVariantMap> out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QVariantMap m;
        for (int c = 0; c < rs.columns.size(); ++c)
            m.insert(rs.columns.at(c).toLower(), rs.rows.at(r).at(c));
        out << m;
    }
    return out;
}

// One rule row `alias` of the kind given matching product p.
QString ruleMatches(const char *alias, const char *type)
{
    const QString a = s(alias);
    return s("%1.CustomerGroupRestriction_isActive = 1 AND %1.CustomerGroupRestriction_Type = %2"
             " AND (COALESCE(%1.CustomerGroupRestriction_Product_id, 0) = 0 OR %1.CustomerGroupRestriction_Product_id = p.product_id)"
             " AND (COALESCE(%1.CustomerGroupRestriction_productCategory_id, 0) = 0 OR %1.CustomerGroupRestriction_productCategory_id = p.product_productcategory_id)"
             " AND (COALESCE(%1.CustomerGroupRestriction_manufacturer_id, 0) = 0 OR %1.CustomerGroupRestriction_manufacturer_id = p.product_manufacturer_id)"
             " AND (COALESCE(%1.CustomerGroupRestriction_manufacturerType_id, 0) = 0 OR %1.CustomerGroupRestriction_manufacturerType_id = p.product_manufacturerType_id)")
        .arg(a, s(type));
}

} // namespace

// Yields a condition without its own WHERE, to be appended to a query that has Products aliased as
// p. Both placeholders must be bound to the same group. Example: a deny rule on category 5 breaks
// a fully keyed product of category 5, unless an active allow rule, say on its manufacturer, also
// matches; then the product passes.
QString restrictionBrokenSql()
{
    // COALESCE turns a missing key into 0, so the test gives true or false and not NULL, which
    // matters under the NOT below. Since it guards both the ordinary deny and the allow side, a
    // product lacking one of the keys can be stopped only by a deny-all rule, and no allow rule
    // can lift that.
    const QString keyed = s("COALESCE(p.product_productcategory_id, 0) <> 0 AND COALESCE(p.product_manufacturer_id, 0) <> 0"
                            " AND COALESCE(p.product_manufacturerType_id, 0) <> 0");
    return s("(EXISTS (SELECT 1 FROM CustomersGroupsRestrictions r WHERE r.CustomerGroupRestriction_CustomerGroup_id = :rgroup1"
             "   AND ((r.CustomerGroupRestriction_isActive = 1 AND r.CustomerGroupRestriction_Type = -100) OR (")
        + keyed + s(" AND ") + ruleMatches("r", "-1")
        + s(")))"
            " AND NOT (") + keyed
        + s(" AND EXISTS (SELECT 1 FROM CustomersGroupsRestrictions a WHERE a.CustomerGroupRestriction_CustomerGroup_id = :rgroup2 AND ")
        + ruleMatches("a", "1") + s(")))");
}

QList<QVariantMap> stockProblemLines(Database &db, qint64 user, const QString &scratchKey, qint64 storage)
{
    // The join condition on the storage sits in ON, not in WHERE, so a product without a row there
    // stays in the result and counts as 0. A line of 8 against a stock of 5 gives -3 and is
    // listed; a line of 5 gives 0 and is not.
    QSqlQuery &q = db.exec(s("SELECT d.VoucherDetail_id, d.voucherdetail_productcode, d.voucherdetail_productdescription, d.voucherdetail_quantity,"
                             " ps.prodStorage_totalquantity"
                             " FROM VouchersDetailsTemp d LEFT JOIN ProductsStorages ps ON ps.prodStorage_product_id = d.voucherdetail_product_id"
                             "   AND ps.prodStorage_storage_id = :storage"
                             " WHERE d.voucherdetail_user_id = :user AND d.voucherdetail_session = :key AND d.voucherdetail_product_id > 0"
                             " AND COALESCE(ps.prodStorage_totalquantity, 0) - d.voucherdetail_quantity < 0 ORDER BY d.VoucherDetail_id"),
                           {{s("storage"), storage}, {s("user"), user}, {s("key"), scratchKey}});
    return rows(ResultSet::fromQuery(q));
}

QList<QVariantMap> restrictionProblemLines(Database &db, qint64 user, const QString &scratchKey, qint64 group)
{
    // The category and type tables are left-joined so that a product without them, which a
    // deny-all rule can still catch, keeps its line with empty titles. The join to Products is an
    // inner one because the rule needs the product's keys.
    QSqlQuery &q = db.exec(s("SELECT d.VoucherDetail_id, d.voucherdetail_productcode, d.voucherdetail_productdescription,"
                             " c.productcategory_title, t.ManufacturerType_Title"
                             " FROM VouchersDetailsTemp d JOIN Products p ON p.product_id = d.voucherdetail_product_id"
                             " LEFT JOIN ProductsCategories c ON c.productcategory_id = p.product_productcategory_id"
                             " LEFT JOIN ProductsManufacturersTypes t ON t.ManufacturerType_id = p.product_manufacturerType_id"
                             " WHERE d.voucherdetail_user_id = :user AND d.voucherdetail_session = :key AND d.voucherdetail_product_id > 0 AND ")
                               + restrictionBrokenSql() + s(" ORDER BY d.VoucherDetail_id"),
                           {{s("user"), user}, {s("key"), scratchKey}, {s("rgroup1"), group}, {s("rgroup2"), group}});
    return rows(ResultSet::fromQuery(q));
}

QString problemCaption(ProblemKind kind)
{
    // The customer group case leaves the switch and shares the final return, which also gives a
    // value outside the enum a caption.
    switch (kind) {
    case ProblemKind::Stock:
        return s(" Προβληματικά προϊόντα ");
    case ProblemKind::Insurance:
        return s(" Προβληματικά προϊόντα - Ασφαλιστική εταιρία");
    case ProblemKind::CustomerGroup:
        break;
    }
    return s(" Προβληματικά προϊόντα - Γκρούπ πελατών");
}

QList<QPair<QString, QString>> problemColumns(ProblemKind kind)
{
    // The second half of each pair is a key into the maps made by rows(), hence lower case even
    // where the SELECT writes prodStorage_totalquantity.
    QList<QPair<QString, QString>> c{{s("Κωδικός"), s("voucherdetail_productcode")}, {s("Περιγραφή"), s("voucherdetail_productdescription")}};
    if (kind == ProblemKind::Stock)
        c << qMakePair(s("Παραστατικου"), s("voucherdetail_quantity")) << qMakePair(s("Υπόλοιπο Αποθήκης"), s("prodstorage_totalquantity"));
    else
        c << qMakePair(s("Κατηγορία"), s("productcategory_title")) << qMakePair(s("Τύπος Κατασκευαστή"), s("manufacturertype_title"));
    return c;
}

SupervisorAnswer checkSupervisorCode(Database &db, const Session &session, const ProblemList &list, const QString &typed)
{
    // The numeric value of the kind goes to the procedure, so renumbering ProblemKind would change
    // what is asked of it. Only 1 accepts the code and 3 reports the lock; every other return
    // value counts as a wrong code, so an unexpected answer does not let the save through.
    const int status = proc::CheckSupervisorCode(db, {.User_id = session.User_ID,
                                                      .Company_id = session.Company_ID,
                                                      .Kind = int(list.kind),
                                                      .Insurance_id = int(list.insurer),
                                                      .CustomerGroup_id = int(list.group),
                                                      .SupervisorCode = typed})
                           .returnValue;
    return status == 1 ? SupervisorAnswer::Right : status == 3 ? SupervisorAnswer::Locked : SupervisorAnswer::Wrong;
}

QString supervisorAnswerText(SupervisorAnswer answer)
{
    switch (answer) {
    // Right has no text to show, so an empty string stands for it.
    case SupervisorAnswer::Right:
        return QString();
    case SupervisorAnswer::Locked:
        return s("Πολλές αποτυχημένες προσπάθειες κωδικού εποπτείας.\rΔοκιμάστε ξανά αργότερα.");
    case SupervisorAnswer::Wrong:
        break;
    }
    return s("Λάθος κωδικός εποπτείας.");
}

QList<QVariantMap> productionShortageLines(Database &db, const Session &session, const QString &scratchKey, qint64 storage)
{
    const ProcResult r = proc::VouchersDetailsTempCheckProduction(db, {.User_id = session.User_ID, .Scratch_Key = scratchKey, .ShopStorage_id = int(storage)});
    // Only -1 announces rows to read; for any other return value the result set is left alone and
    // the list is empty.
    return r.returnValue == -1 ? rows(r.resultSet()) : QList<QVariantMap>();
}

QList<QPair<QString, QString>> productionShortageColumns()
{
    return {{s("Προς Παραγωγή"), s("productionoutcome")},
            {s("Α' Ύλη"), s("productionpart")},
            {s("Ζητούμενα"), s("quantityneeded")},
            {s("Διαθέσιμα"), s("prodstorage_freequantity")},
            {s("Έλλειψη"), s("quantitymissing")}};
}

QString purchaseValueCaption() { return s(" Έλεγχος αξιών παραστατικού"); }

// The held-product reminder and the price warnings are independent: the first is prepared even
// when the value check is switched off. A reminder setting that is blank or "0" suppresses it.
// Nothing is shown or stored here; the caller displays the texts and appends the reminder line.
PurchaseValueCheck purchaseValueCheck(const QVariantMap &product, Money linePrice, const QString &user2Remind, bool buysValuesCheck,
                                      const QLocale &locale)
{
    // QVariantMap keys are case-sensitive, while the product's column names may arrive in another
    // case, so the map is searched by comparison. An absent column yields an invalid QVariant.
    auto field = [&product](const char *name) {
        for (auto it = product.constBegin(); it != product.constEnd(); ++it)
            if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return it.value();
        return QVariant();
    };
    // "##,#0.00": grouped thousands and two decimals in the workstation's separators.
    auto price = [&locale](Money m) { return locale.toString(m.round(2).toDouble(), 'f', 2); };
    PurchaseValueCheck out;
    const QString title = field("product_title").toString();
    if (Money::fromVariant(field("product_blockedquantity")).isPositive() && user2Remind.trimmed() != u"0" && !user2Remind.trimmed().isEmpty()) {
        out.blockedMessage = s("Το προϊόν : ") + title + u'\r' + s("είναι δεσμευμένο από πελάτη !");
        out.reminderLine = u'[' + field("product_code").toString() + u']' + s("   ") + title + u'\r';
    }
    if (!buysValuesCheck)
        return out;
    // Both comparisons are strict and use the unrounded amounts; price() rounds only the text.
    // With a line price of 12, a last price of 10 and a running price of 12, only the first
    // warning is added, since 12 is not above 12.
    const Money last = Money::fromVariant(field("product_priceLastBuy"));
    if (linePrice > last)
        out.warnings << PurchaseWarning{s("Τιμή παραστατικού >> Τελευταία τιμή αγοράς !"),
                                        s("Τελευταία τιμή αγοράς:") + QString(6, u' ') + price(last) + u'\r' + s("Τιμή αγοράς παραστατικού:")
                                            + QString(3, u' ') + price(linePrice)};
    // Tested separately from the last price, so one line can bring two warnings, the last price's
    // first.
    const Money running = Money::fromVariant(field("product_ProodeftikhImport"));
    if (linePrice > running)
        out.warnings << PurchaseWarning{s("Τιμή παραστατικού >> Προοδετική τιμή αγοράς !"),
                                        s("Προοδετική τιμή αγοράς:") + QString(5, u' ') + price(running) + u'\r' + s("Τιμή αγοράς παραστατικού:")
                                            + QString(3, u' ') + price(linePrice)};
    return out;
}

} // namespace kovira::docs
