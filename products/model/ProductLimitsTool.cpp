/*
 * Lists products with their stock limits and writes one limit to many products. A search first
 * reads the storages of the visible shops, because the statement gets two columns for each of
 * them, and then turns the criteria into SQL with bound values. The storage list is kept in the
 * object, so after a search it still describes the generated columns of the result. Writing is
 * separate: it calls the SetProductLimits procedure once per product and lets the caller stop
 * between products. Amounts are turned from and into Greek text by the two static helpers.
 */
#include "products/model/ProductLimitsTool.h"

#include "core/model/criteria/Conditions.h"
#include "database/IdListMatch.h"
#include "products/procedures/ProductTools.h"

#include <QLocale>
#include <QSqlQuery>

namespace kovira::products {

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }

// The product columns of the result, in their order.
const char *const fixedColumns[] = {
    "product_id", "product_company_id", "product_code", "product_SupplierBarCode", "product_title", "product_manufacturer_id",
    "product_manufacturerType_id", "product_manufacturerTypeModel_id", "product_CharDetail1_id", "product_CharDetail2_id",
    "product_typos", "product_supplier_id", "product_productcategory_id", "product_discount", "product_position",
    "product_priceLianikhs", "product_priceXodrikhs", "product_Waiting", "product_blockedquantity", "product_TotalQuantity",
    "product_freeQuantity", "product_dateofimport", "product_dateofexport", "product_glAgorwn", "product_glPwlhsewn",
    "product_info", "product_dateofentry", "product_dateofchange", "product_markupLianikhs", "product_markupXodrikhs",
    "product_dateLastImport", "product_dateLastExport", "product_priceLastBuy", "product_priceLastSale",
    "product_ProodeftikhImport", "product_ProodeftikhExport", "product_SumImport", "product_SumExport", "product_ValueImport",
    "product_ValueExport"};
} // namespace

ProductLimitsTool::ProductLimitsTool(Database &db, qint64 company, qint64 user, QString visibleShops, QString reportShops)
    : m_db(db), m_company(company), m_user(user), m_visibleShops(std::move(visibleShops)), m_reportShops(std::move(reportShops))
{
}

// The count covers the products written before the stop, so a stopped run still tells how many
// were changed.
QString ProductLimitsTool::runText(const LimitsRun &run)
{
    if (run.stopped)
        return QStringLiteral("Η καταχώρηση διακόπηκε. Ενημερώθηκαν %1 προϊόντα.").arg(run.changed);
    return QStringLiteral("Ενημερώθηκαν %1 προϊόντα.").arg(run.changed);
}

std::optional<Money> ProductLimitsTool::parseLimit(const QString &text)
{
    // Blanks inside the number are dropped too, so "1 234,5" is read like "1234,5".
    QString t = text.simplified().remove(u' ');
    if (t.isEmpty())
        return Money();
    // A comma marks the Greek form: the points are thousands separators and go first, then the
    // comma becomes the decimal point. "1.234,50" turns into "1234.50". The order matters, since
    // removing points after the replacement would lose the decimal one. Without a comma the text
    // is left alone, and "12.5" keeps its point as the decimal sign.
    if (t.contains(u','))
        t = t.remove(u'.').replace(u',', u'.');
    bool ok = false;
    const Money m = Money::fromString(t, &ok);
    if (!ok)
        return std::nullopt;
    return m.round(2);
}

// 1234.5 gives "1.234,50". The comma is there for whole amounts as well, so parseLimit reads the
// text back with its points taken as thousands separators.
QString ProductLimitsTool::formatLimit(Money value)
{
    return QLocale(QLocale::Greek, QLocale::Greece).toString(value.round(2).toDouble(), 'f', 2);
}

// The returned reference is to the member list, which the next call clears and refills; copy it to
// keep it longer. The order by id also fixes each storage's position, from which query() makes its
// aliases.
const QList<LimitsStorage> &ProductLimitsTool::readStorages()
{
    m_storages.clear();
    // A list that fails the check is replaced by an empty one before it is bound.
    const QString shops = IdList::isValid(m_visibleShops) ? m_visibleShops : QString();
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT storage_ID, storage_title FROM ShopsStorages WHERE storage_Company_ID = :c AND %1"
                                            " ORDER BY storage_ID")
                                 .arg(inIdList(m_db.dialect(), QStringLiteral("storage_shop_id"), QStringLiteral(":shops"))),
                             {{QStringLiteral("c"), m_company}, {QStringLiteral("shops"), shops}});
    while (q.next()) {
        LimitsStorage st;
        st.id = q.value(0).toLongLong();
        st.title = q.value(1).toString();
        // The field names are built from the numeric id, for example storage7_SecurityLimit for
        // storage 7. The title goes into the captions alone, so free text typed by users never
        // becomes part of the statement.
        st.securityField = QStringLiteral("storage%1_SecurityLimit").arg(st.id);
        st.orderField = QStringLiteral("storage%1_OrderLimit").arg(st.id);
        st.securityCaption = st.title + QStringLiteral(" Όριο Ασφαλείας");
        st.orderCaption = st.title + QStringLiteral(" Όριο Αναπαραγγελίας");
        m_storages << st;
    }
    q.finish();
    return m_storages;
}

// Goes by the report shops, not the visible ones, so a storage with columns in the result is not
// necessarily a target here, nor the reverse. Sorted by title for choosing, with the id settling
// equal titles.
QList<QPair<qint64, QString>> ProductLimitsTool::targetStorages() const
{
    QList<QPair<qint64, QString>> out;
    const QString shops = IdList::isValid(m_reportShops) ? m_reportShops : QString();
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT storage_ID, storage_title FROM ShopsStorages WHERE storage_Company_ID = :c AND %1"
                                            " ORDER BY storage_title, storage_ID")
                                 .arg(inIdList(m_db.dialect(), QStringLiteral("storage_shop_id"), QStringLiteral(":shops"))),
                             {{QStringLiteral("c"), m_company}, {QStringLiteral("shops"), shops}});
    while (q.next())
        out << qMakePair(q.value(0).toLongLong(), q.value(1).toString());
    q.finish();
    return out;
}

// The company is checked through the parent characteristic. If the company has several
// characteristics of the same basic kind, their values end up together in one map.
QHash<qint64, QString> ProductLimitsTool::charTitles(int basicKind) const
{
    QHash<qint64, QString> out;
    QSqlQuery &q = m_db.exec(s("SELECT d.CharDetail_id, d.CharDetail_Title FROM CharsDetails d JOIN Chars c ON c.char_id = d.CharDetail_char_id"
                               " WHERE c.Char_CharBasic_id = :k AND c.Char_Company_ID = :c"),
                             {{QStringLiteral("k"), basicKind}, {QStringLiteral("c"), m_company}});
    while (q.next())
        out.insert(q.value(0).toLongLong(), q.value(1).toString());
    q.finish();
    return out;
}

// With type 0 the first half of the OR holds for each row and the models of the company's types
// are all listed. The inner joins drop a model whose type or manufacturer row is missing. The type
// is bound under two names because it occurs twice in the text.
QList<QPair<qint64, QString>> ProductLimitsTool::models(qint64 manufacturerType) const
{
    QList<QPair<qint64, QString>> out;
    // Only models of the company's manufacturers.
    QSqlQuery &q = m_db.exec(s("SELECT tm.ManufacturerTypeModel_ID, tm.ManufacturerTypeModel_Title FROM ProductsManufacturersTypesModels tm"
                               " JOIN ProductsManufacturersTypes t ON t.ManufacturerType_id = tm.ManufacturerTypeModel_ManufacturerType_ID"
                               " JOIN ProductsManufacturers m ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id"
                               " WHERE m.manufacturer_company_id = :c AND (:t1 = 0 OR tm.ManufacturerTypeModel_ManufacturerType_ID = :t2)"
                               " ORDER BY tm.ManufacturerTypeModel_Title, tm.ManufacturerTypeModel_ID"),
                             {{QStringLiteral("c"), m_company}, {QStringLiteral("t1"), manufacturerType}, {QStringLiteral("t2"), manufacturerType}});
    while (q.next())
        out << qMakePair(q.value(0).toLongLong(), q.value(1).toString());
    q.finish();
    return out;
}

// Reads nothing from the database: the columns come from the storages already held, so
// readStorages() must have run first. Before that the statement is still valid but has no storage
// columns.
ProductLimitsTool::Query ProductLimitsTool::query(const LimitsCriteria &c) const
{
    Query out;
    QStringList select;
    for (const char *col : fixedColumns)
        select << QStringLiteral("p.") + QString::fromLatin1(col);
    // A product without a limit shows 0 instead of null.
    select << s("COALESCE(p.product_securityLimit, 0) AS SecurityLimit") << s("COALESCE(p.product_OrderLimit, 0) AS OrderLimit")
           << s("m.manufacturer_name") << s("t.ManufacturerType_Title") << s("tm.ManufacturerTypeModel_Title")
           << s("sup.Customer_Lastname AS supplier_name") << s("c.productcategory_title");
    // One pass over the limits of the storages: a column per storage and limit.
    QStringList pivot, any;
    // Aliases and bind names use the position in the list, the result's field name uses the id. If
    // the second storage has id 7, st1 is bound to 7, the sub-select yields s1 and o1, and the
    // outer select names them storage7_SecurityLimit and storage7_OrderLimit.
    for (int i = 0; i < m_storages.size(); ++i) {
        const LimitsStorage &st = m_storages.at(i);
        const QString key = QStringLiteral("st%1").arg(i);
        out.binds.insert(key, st.id);
        // A filtered aggregate: the engine skips the rows of the other storages without
        // evaluating an expression per storage and row.
        pivot << QStringLiteral("MAX(ProductLimit_SecurityLimit) FILTER (WHERE ProductLimit_Storage_id = :%1) AS s%2").arg(key).arg(i)
              << QStringLiteral("MAX(ProductLimit_OrderLimit) FILTER (WHERE ProductLimit_Storage_id = :%1) AS o%2").arg(key).arg(i);
        select << QStringLiteral("COALESCE(lim.s%1, 0) AS %2").arg(i).arg(st.securityField)
               << QStringLiteral("COALESCE(lim.o%1, 0) AS %2").arg(i).arg(st.orderField);
        any << QStringLiteral("lim.s%1 > 0").arg(i) << QStringLiteral("lim.o%1 > 0").arg(i);
    }
    QString from = s(" FROM Products p");
    // Without storages the sub-select would have no aggregates after the comma and would not
    // parse, so the join is left out. Grouping gives at most one row per product, so the join
    // cannot multiply products, and the left join keeps those with no storage limits.
    if (!m_storages.isEmpty()) {
        QStringList ids;
        for (const LimitsStorage &st : m_storages)
            ids << QString::number(st.id);
        out.binds.insert(QStringLiteral("limstorages"), ids.join(u','));
        from += QStringLiteral(" LEFT JOIN (SELECT ProductLimit_Product_ID AS pid, %1 FROM ProductsLimits WHERE %2"
                               " GROUP BY ProductLimit_Product_ID) lim ON lim.pid = p.product_id")
                    .arg(pivot.join(QStringLiteral(", ")),
                         inIdList(m_db.dialect(), QStringLiteral("ProductLimit_Storage_id"), QStringLiteral(":limstorages")));
    }
    // Left joins again, so a product with no manufacturer, supplier or category stays in the
    // result with empty titles.
    from += s(" LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
              " LEFT JOIN ProductsManufacturersTypes t ON t.ManufacturerType_id = p.product_manufacturerType_id"
              " LEFT JOIN ProductsManufacturersTypesModels tm ON tm.ManufacturerTypeModel_ID = p.product_manufacturerTypeModel_id"
              " LEFT JOIN Customers sup ON sup.Customer_id = p.product_supplier_id"
              " LEFT JOIN ProductsCategories c ON c.productcategory_id = p.product_productcategory_id");

    // The builder gets the same bind map that already holds the storage keys, so the returned
    // binds serve the whole statement.
    criteria::ConditionBuilder where(m_db.dialect(), out.binds, QStringLiteral("lf"));
    where.equals(QStringLiteral("p.product_company_id"), m_company);
    // A narrowed search goes by company and ids; the texts, lookups, days and onlyWithLimit are
    // not consulted.
    if (c.narrowed) {
        // A narrowing with no product keeps none.
        where.allowedIds(QStringLiteral("p.product_id"), IdList::join(c.ids));
    } else {
        where.text(QStringLiteral("p.product_code"), c.code, criteria::TextMatch::Prefix);
        where.text(QStringLiteral("p.product_title"), c.description, criteria::TextMatch::Prefix);
        // 0 means nothing chosen, so it is passed as an empty variant and not as an id to compare
        // with.
        auto id = [](qint64 v) { return v > 0 ? QVariant(v) : QVariant(); };
        where.equals(QStringLiteral("p.product_productcategory_id"), id(c.category));
        where.equals(QStringLiteral("p.product_supplier_id"), id(c.supplier));
        where.equals(QStringLiteral("p.product_manufacturer_id"), id(c.manufacturer));
        where.equals(QStringLiteral("p.product_manufacturerType_id"), id(c.manufacturerType));
        where.equals(QStringLiteral("p.product_manufacturerTypeModel_id"), id(c.model));
        where.days(QStringLiteral("p.product_dateofentry"), c.entryFrom, c.entryTo);
        // One positive limit is enough, at product level or in a storage that has columns. A
        // product without storage limits has null in lim.s0 and lim.o0, which fails the comparison
        // and leaves the decision to its own two limits. The brackets keep the OR terms together
        // beside the other conditions.
        if (c.onlyWithLimit) {
            any << s("p.product_securityLimit > 0") << s("p.product_OrderLimit > 0");
            where.add(QStringLiteral("(%1)").arg(any.join(QStringLiteral(" OR "))));
        }
    }
    out.sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + from + QStringLiteral(" WHERE ") + where.sql()
              + QStringLiteral(" ORDER BY p.product_code, p.product_id");
    return out;
}

// The storages are read anew each time, so the columns of the result match storages() afterwards.
// The rows are copied out before the query is finished.
ResultSet ProductLimitsTool::search(const LimitsCriteria &criteria)
{
    readStorages();
    const Query q = query(criteria);
    QSqlQuery &run = m_db.exec(q.sql, q.binds);
    ResultSet rows = ResultSet::fromQuery(run);
    run.finish();
    return rows;
}

LimitsRun ProductLimitsTool::write(const QList<qint64> &products, int todo, Money security, Money order, qint64 storage,
                                   const std::function<bool(int, int)> &progress)
{
    LimitsRun run;
    if (todo != 0 && todo != 1)
        return run;
    int done = 0;
    for (qint64 product : products) {
        // Each product in a call of its own: the rows before a failure keep their limits.
        const ProcResult r = proc::SetProductLimits(m_db, {.User_id = m_user,
                                                           .Product_id = product,
                                                           .newSecurityLimit = security.toDouble(),
                                                           .newOrderLimit = order.toDouble(),
                                                           .storage_id = storage > 0 ? QVariant(storage) : QVariant(),
                                                           .ToDo = todo});
        // Products for which the procedure returns something other than 1 are passed over without
        // ending the run, so the count can be lower than the number of products handled.
        run.changed += r.returnValue == 1 ? 1 : 0;
        ++done;
        // The progress function is also called after the last product, but its answer no longer
        // matters there. With three products, false after the second stops the run; false after
        // the third leaves it complete, not stopped.
        if (progress && !progress(done, int(products.size())) && done < products.size()) {
            run.stopped = true;
            break;
        }
    }
    return run;
}

} // namespace kovira::products
