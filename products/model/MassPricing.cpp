#include "products/model/MassPricing.h"

#include "database/Database.h"
#include "database/DbError.h"
#include "database/Dialect.h"
#include "products/procedures/PriceProcedures.h"

#include <QRegularExpression>

namespace kovira::products {

// ---- search ----------------------------------------------------------------------------

void MassPriceCriteria::setBarcodes(const QString &memo)
{
    // Trailing white space goes first, so line ends after the last barcode add no entries. Blank
    // lines between barcodes do stay in the list as empty entries.
    QString text = memo;
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    m_barcodes.clear();
    if (text.isEmpty())
        return;
    // "\r\n" is tried before its single characters, so a Windows line end splits once and not
    // twice.
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        m_barcodes << line;
    }
}

// Returns an empty text on success and the message to show otherwise. One pair of outer
// parentheses and all spaces are dropped first: "(12, 15, 12)" is checked as "12,15,12" and then
// reduced to distinct ids.
QString MassPriceCriteria::setIdList(const QString &text)
{
    QString list = text.trimmed();
    if (list.startsWith(u'(') && list.endsWith(u')'))
        list = list.mid(1, list.size() - 2);
    list.remove(u' ');
    // A blank text or "()" removes the id filter altogether, which m_idsSet records for
    // condition().
    if (list.isEmpty()) {
        m_ids.clear();
        m_idsSet = false;
        return QString();
    }
    // A refused list returns before the members are touched, so the ids set earlier stay in force.
    if (!IdList::isValid(list))
        return QStringLiteral("Η λίστα προϊόντων «%1» δεν είναι αριθμοί χωρισμένοι με κόμμα.").arg(text);
    m_ids = IdList::split(IdList::distinct(list));
    m_idsSet = true;
    return QString();
}

QString MassPriceCriteria::condition(const Dialect &d, qint64 company, QVariantMap &binds) const
{
    // The forced flag goes on a copy; the criteria the caller set keep their own "locked" choice.
    IndexCriteria c = index;
    // Locked products never take part in a run.
    c.setFlag(QStringLiteral("locked"), Tri::Cleared);
    QString cond = c.condition(d, company, IndexGridMode::DataSet, binds);
    QStringList more;
    if (!m_barcodes.isEmpty()) {
        QStringList keys;
        for (int i = 0; i < m_barcodes.size(); ++i) {
            const QString k = QStringLiteral("mp_bc%1").arg(i);
            keys << u':' + k;
            binds.insert(k, m_barcodes.at(i));
        }
        // One set of placeholders serves both barcode columns: two barcodes give ":mp_bc0,
        // :mp_bc1" in either IN list, with two values bound.
        const QString in = keys.join(QStringLiteral(", "));
        more << QStringLiteral("(Product_BarCode IN (%1) OR Product_SupplierBarCode IN (%1))").arg(in);
    }
    if (m_idsSet) {
        // The ids travel as one joined value that the dialect turns into rows, so the statement
        // does not grow with the number of products.
        binds.insert(QStringLiteral("mp_ids"), IdList::join(m_ids));
        more << QStringLiteral("product_id IN (SELECT id FROM %1)").arg(d.idListSource(QStringLiteral(":mp_ids"), QStringLiteral("mpids")));
    }
    for (const QString &m : more)
        cond += QStringLiteral(" AND ") + m;
    return cond;
}

namespace {

struct Col {
    const char *field;
    const char *caption;
    ColumnType type;
    bool visible;
};

// The order here is the grid's column order, and the field names must match those the SELECT
// returns. A field starting with "product_" in any case is read from Products by massPriceSql();
// another name needs its own aliased sub-select there.
const QList<Col> &columnTable()
{
    using T = ColumnType;
    static const QList<Col> cols{
        {"product_id", "Α/Α", T::Integer, false},
        {"product_code", "Κωδικός", T::Text, true},
        {"product_title", "Περιγραφή", T::Text, true},
        {"manufacturer_title", "Κατασκευαστής", T::Text, true},
        {"manufacturertype_title", "Τύπος Κατασκευαστή", T::Text, true},
        {"model_title", "Μοντέλο", T::Text, true},
        {"chardetail1_title", "Χρώμα", T::Text, true},
        {"chardetail2_title", "Μέγεθος", T::Text, true},
        {"product_typos", "Τύπος", T::Text, true},
        {"supplier_title", "Προμηθευτής", T::Text, true},
        {"category_title", "Κατηγορία", T::Text, true},
        {"product_priceLianikhs", "Τιμή Λιανικής", T::Money, true},
        {"product_priceXodrikhs", "Τιμή Χονδρικής", T::Money, true},
        {"product_markupLianikhs", "MarkUp Λιανικής", T::Money, true},
        {"product_markupXodrikhs", "MarkUp Χονδρικής", T::Money, true},
        {"Product_Locked", "Κλειδωμένο", T::Bool, true},
        {"Product_BarCode", "BarCode", T::Text, false},
        {"Product_SupplierBarCode", "BarCode Προμηθευτή", T::Text, false},
        {"product_discount", "Έκπτωση", T::Money, false},
        {"product_position", "Θέση", T::Text, false},
        {"product_dateofentry", "Ημερ.Καταχώρησης", T::Date, false},
        {"product_dateofchange", "Ημερ.Τελ.Αλλαγής", T::DateTime, false},
        {"product_dateLastImport", "Τελ.Εισαγωγή", T::Date, false},
        {"product_priceLastBuy", "Τελ.Τιμή Αγοράς", T::Money, false},
        {"product_dateLastExport", "Τελ.Εξαγωγή", T::Date, false},
        {"product_priceLastSale", "Τελ.Τιμή Πώλησης", T::Money, false},
        {"product_glAgorwn", "Λογ. Αγορών", T::Text, false},
        {"product_glPwlhsewn", "Λογ. Πωλήσεων", T::Text, false},
        {"product_info", "Πληροφορίες", T::Text, false},
        {"product_securityLimit", "Όριο Ασφαλείας", T::Decimal, false},
        {"product_OrderLimit", "Όριο Παραγγελίας", T::Decimal, false},
        {"product_Waiting", "Αναμενόμενα", T::Decimal, false},
        {"product_TotalQuantity", "Υπόλοιπο", T::Decimal, false},
        {"product_blockedquantity", "Δεσμευμένα", T::Decimal, false},
        {"product_freeQuantity", "Διαθέσιμα", T::Decimal, false},
        {"product_eisfora", "Εισφορά", T::Money, false},
        {"product_b2bisActive", "b2b", T::Bool, false},
        {"product_eshopisActive", "e-shop", T::Bool, false},
    };
    return cols;
}

} // namespace

QList<GridColumn> massPriceColumns(const QStringList &priceCaptions)
{
    QList<GridColumn> out;
    for (const Col &c : columnTable()) {
        GridColumn g(QLatin1String(c.field), QString::fromUtf8(c.caption), c.type);
        g.visible = c.visible;
        g.readOnly = true;
        if (g.field == u"product_title")
            g.width = 260;
        else if (g.field == u"product_code")
            g.width = 110;
        // The two quantity columns get a total, shown without decimals.
        if (g.field == u"product_freeQuantity" || g.field == u"product_TotalQuantity") {
            g.summary = SummaryKind::Sum;
            g.decimals = 0;
        }
        out << g;
    }
    // Price levels count from 1 and captions from 0, so level 3 takes priceCaptions.at(2). A
    // missing or empty caption falls back to the column name.
    for (int level = 1; level <= 20; ++level) {
        GridColumn g(priceLevelColumn(level), level <= priceCaptions.size() && !priceCaptions.at(level - 1).isEmpty()
                                                   ? priceCaptions.at(level - 1)
                                                   : priceLevelColumn(level),
                     ColumnType::Money);
        g.visible = false;
        g.readOnly = true;
        out << g;
    }
    return out;
}

QString massPriceSql(const QString &condition)
{
    QStringList own;
    // Lower-casing lets both "product_code" and "Product_Locked" through, while
    // "manufacturer_title" is left for the sub-selects below.
    for (const Col &c : columnTable())
        if (QByteArray(c.field).toLower().startsWith("product_"))
            own << QStringLiteral("Products.") + QLatin1String(c.field);
    for (int level = 1; level <= 20; ++level)
        own << QStringLiteral("Products.") + priceLevelColumn(level);
    // Titles of the lookup columns, read with the rows.
    own << QStringLiteral("(SELECT m.manufacturer_name FROM ProductsManufacturers m WHERE m.manufacturer_id = Products.product_manufacturer_id) AS manufacturer_title")
        << QStringLiteral("(SELECT t.ManufacturerType_Title FROM ProductsManufacturersTypes t WHERE t.ManufacturerType_id = Products.product_manufacturerType_id) AS manufacturertype_title")
        << QStringLiteral("(SELECT x.ManufacturerTypeModel_Title FROM ProductsManufacturersTypesModels x WHERE x.ManufacturerTypeModel_ID = Products.product_manufacturerTypeModel_id) AS model_title")
        << QStringLiteral("(SELECT d.CharDetail_Title FROM CharsDetails d WHERE d.CharDetail_id = Products.product_CharDetail1_id) AS chardetail1_title")
        << QStringLiteral("(SELECT d.CharDetail_Title FROM CharsDetails d WHERE d.CharDetail_id = Products.product_CharDetail2_id) AS chardetail2_title")
        << QStringLiteral("(SELECT s.Customer_Lastname FROM Customers s WHERE s.Customer_id = Products.product_supplier_id) AS supplier_title")
        << QStringLiteral("(SELECT k.productcategory_title FROM ProductsCategories k WHERE k.productcategory_id = Products.product_productcategory_id) AS category_title");
    // Because the titles come from sub-selects and not joins, a product without a supplier or
    // category keeps its row with a null title. The condition follows WHERE directly, so it must
    // not be empty; the id settles the order of equal codes.
    return QStringLiteral("SELECT ") + own.join(QStringLiteral(", ")) + QStringLiteral(" FROM Products WHERE ") + condition
           + QStringLiteral(" ORDER BY Products.product_code, Products.product_id");
}

// Uses the bind name mp_ids, as MassPriceCriteria::condition() does. Putting both conditions into
// one bind map would replace the first id list with the second.
QString massPriceLimitCondition(const Dialect &d, qint64 company, const QList<qint64> &ids, QVariantMap &binds)
{
    binds.insert(QStringLiteral("mp_company"), company);
    binds.insert(QStringLiteral("mp_ids"), IdList::join(ids));
    return QStringLiteral("Products.product_company_id = :mp_company AND product_id IN (SELECT id FROM %1)")
        .arg(d.idListSource(QStringLiteral(":mp_ids"), QStringLiteral("mpids")));
}

// ---- choices ---------------------------------------------------------------------------

namespace {

// Levels start at 1. The fallback is the same as in massPriceColumns(), so a level has one name in
// the grid and in the choices.
QString levelName(int level, const QStringList &captions)
{
    return level <= captions.size() && !captions.at(level - 1).isEmpty() ? captions.at(level - 1) : priceLevelColumn(level);
}

} // namespace

// Positions 0 to 5 are fixed, 6 to 25 set a new price for levels 1 to 20, 26 to 45 copy the retail
// price to a level, 46 to 65 copy the wholesale price, and 66 and 67 are the sales and purchase
// discounts. entryFieldUse() relies on these numbers.
QStringList entryChoices(const QStringList &c)
{
    QStringList out{QStringLiteral("Τιμή Λιανικής = Τιμή Χονδρικής"), QStringLiteral("Τιμή Χονδρικής = Τιμή Λιανικής"),
                    QStringLiteral("Νέα Τιμή Λιανικής"), QStringLiteral("Νέα Τιμή Χονδρικής"), QStringLiteral("Νέο Markup Λιανικής"),
                    QStringLiteral("Νέο Markup Χονδρικής")};
    for (int l = 1; l <= 20; ++l)
        out << levelName(l, c);
    for (int l = 1; l <= 20; ++l)
        out << levelName(l, c) + QStringLiteral(" = Τιμή Λιανικής");
    for (int l = 1; l <= 20; ++l)
        out << levelName(l, c) + QStringLiteral(" = Τιμή Χονδρικής");
    out << QStringLiteral("Νέα έκπτωση πωλήσεων (%)") << QStringLiteral("Νέα έκπτωση αγορών (%)");
    return out;
}

// Position 0 works from the existing prices and markups, 1 and 2 raise and lower retail and
// wholesale, 3 to 22 raise levels 1 to 20, and 23 to 42 lower them. Position 25 is therefore a
// decrease of level 3.
QStringList calculationChoices(const QStringList &c)
{
    QStringList out{QStringLiteral("Υφισταμένων τιμών και υφισταμένων markup"), QStringLiteral("Αύξηση τιμών Λιανικής - Χονδρικής"),
                    QStringLiteral("Μείωση τιμών Λιανικής - Χονδρικής")};
    for (int l = 1; l <= 20; ++l)
        out << levelName(l, c) + QStringLiteral(" Αύξηση");
    for (int l = 1; l <= 20; ++l)
        out << levelName(l, c) + QStringLiteral(" Μείωση");
    return out;
}

QStringList levelChoices(const QStringList &c)
{
    // Retail is position 0 and wholesale 1, so a level sits at its number plus one: level 3 at 4.
    QStringList out{QStringLiteral("Τιμή Λιανικής"), QStringLiteral("Τιμή Χονδρικής")};
    for (int l = 1; l <= 20; ++l)
        out << levelName(l, c);
    return out;
}

QStringList roundingChoices()
{
    return {QStringLiteral("Μονάδες"), QStringLiteral("Πρώτο δεκαδικό"), QStringLiteral("Χωρίς στρογγυλοποίηση")};
}

FieldUse entryFieldUse(int choice, const QStringList &choices)
{
    // Choices 0, 1 and 26 to 65 copy one price to another and need no typed value, so no field is
    // switched on for them and the label keeps its default.
    FieldUse u;
    u.label = QStringLiteral("Νέα Τιμή Λιανικής :");
    if (choice == 2)
        u.lianiki = true;
    else if (choice == 3)
        u.xodriki = true;
    else if (choice == 4)
        u.markupLianiki = true;
    else if (choice == 5)
        u.markupXodriki = true;
    else if (choice >= 6 && choice <= 25) {
        // The level prices share the retail field, and only the label tells the user which price
        // is typed. Choice 8 names level 3 here. The choices must come from entryChoices(), or the
        // label names something else.
        u.lianiki = true;
        u.label = QStringLiteral("Νέα Τιμή ") + choices.value(choice) + QStringLiteral(" :");
    } else if (choice == 66 || choice == 67) {
        // Discounts are typed in the retail field as well, so that field may hold a percentage and
        // not a price.
        u.lianiki = true;
        u.label = QStringLiteral("Νέα έκπτωση(%) :");
    }
    return u;
}

FieldUse calculationFieldUse(int choice, const QStringList &choices)
{
    FieldUse u;
    u.label = QStringLiteral("Αύξηση Λιανικής :");
    if (choice == 1 || choice == 2) {
        u.plusLianikh = u.plusXodrikh = true;
    } else if (choice >= 3 && choice <= 22) {
        // A single level needs one amount, so the wholesale field stays out of use.
        u.plusLianikh = true;
        u.label = QStringLiteral("Αύξηση Τιμής ") + choices.value(choice) + QStringLiteral(" :");
    } else if (choice >= 23 && choice <= 42) {
        u.plusLianikh = true;
        u.label = QStringLiteral("Μείωση Τιμής ") + choices.value(choice) + QStringLiteral(" :");
    }
    return u;
}

PriceRunRequest entryRun(int choice, const PriceValues &values)
{
    PriceRunRequest r;
    r.type = 1;
    r.toDo = choice;
    // -1 means no rounding: typed prices are passed on as they are.
    r.roundTo = -1;
    r.values = values;
    return r;
}

PriceRunRequest calculationRun(int choice, int roundChoice, const PriceValues &values)
{
    PriceRunRequest r;
    r.type = 2;
    r.toDo = choice;
    // The third position, "Χωρίς στρογγυλοποίηση", and an empty box (-1) both become -1 here,
    // unlike percentageRun(), which passes position 2 on.
    r.roundTo = roundChoice == 0 ? 0 : roundChoice == 1 ? 1 : -1;
    r.values = values;
    return r;
}

std::optional<PriceRunRequest> percentageRun(int startPrice, int endPrice, Money percentage, int roundPosition)
{
    // A negative position means no price is selected. A percentage of zero or less is refused too,
    // so no request exists until all three are given.
    if (startPrice < 0 || endPrice < 0 || !percentage.isPositive())
        return std::nullopt;
    PriceRunRequest r;
    r.type = 3;
    r.toDo = 0;
    r.startPrice = startPrice;
    r.endPrice = endPrice;
    r.percentage = percentage;
    // Position 2 "Χωρίς στρογγυλοποίηση" keeps two decimals; an emptied box does not round.
    r.roundTo = roundPosition < 0 ? -1 : roundPosition;
    return r;
}

QString percentageMissingMessage() { return QStringLiteral("Επιλέξτε όλες τις τιμές για να ξεκινήσει η διαδικασία."); }

// ---- the run ---------------------------------------------------------------------------

QString PriceRunResult::message(const QString &failedCode) const
{
    if (ok())
        return QString();
    // The run stops at its first failure, so the failing product comes right after the changed
    // ones: with 12 changed it is number 13. Without a code the product is named by its id.
    return QStringLiteral("Η διαδικασία σταμάτησε στο προϊόν %1 (%2 από %3): %4\nΆλλαξαν οι τιμές σε %5 προϊόντα· τα υπόλοιπα έμειναν όπως ήταν.")
        .arg(failedCode.isEmpty() ? QString::number(failedProduct) : QStringLiteral("«%1»").arg(failedCode))
        .arg(changed + 1)
        .arg(total)
        .arg(error)
        .arg(changed);
}

namespace {
// Products committed together: each call still changes one product and a failing one
// undoes only itself, but the commit (and the acting user's company) is paid once per
// group rather than once per product.
constexpr int kProductsPerCommit = 200;
} // namespace

PriceRunResult runPrices(Database &db, qint64 userId, const QList<qint64> &products, const PriceRunRequest &r,
                         const std::function<void(int done)> &progress)
{
    PriceRunResult result;
    result.total = int(products.size());
    // A value that was not given goes on as null and not as zero, which keeps an empty field apart
    // from a typed price of 0.
    auto v = [](const QVariant &x) { return x.isNull() || !x.isValid() ? QVariant() : Money::fromVariant(x).toVariant(); };
    const PriceValues &pv = r.values;
    // The arguments shared by the whole run; Product_id is a placeholder that change() replaces in
    // its own copy.
    const proc::SetProductPricesAdvanced_args args{.User_id = userId,
                                                   .Product_id = 0,
                                                   .newMarkupLianikhs = v(pv.markupLianiki),
                                                   .newMarkupXodrikhs = v(pv.markupXodriki),
                                                   .newPriceLianikhs = v(pv.lianiki),
                                                   .newPriceXodrikhs = v(pv.xodriki),
                                                   .newPlusPriceLianikhs = v(pv.plusLianikh),
                                                   .newPlusPriceXodrikhs = v(pv.plusXodrikh),
                                                   .StartPrice = r.startPrice,
                                                   .EndPrice = r.endPrice,
                                                   .Percentage = r.percentage.toVariant(),
                                                   .Type = r.type,
                                                   .RoundTo = r.roundTo,
                                                   .ToDo = r.toDo};
    // One product's call; false (the failure kept in result) when it was refused.
    auto change = [&](qint64 id) {
        proc::SetProductPricesAdvanced_args a = args;
        a.Product_id = id;
        try {
            proc::SetProductPricesAdvanced(db, a);
        } catch (const DbError &e) {
            // Inside a group a retryable error has to leave the lambda, because recording it here
            // would let the transaction commit a half-done group. With no transaction open it is
            // recorded like other errors and stops the run.
            if (e.isRetryable() && db.inTransaction())
                throw; // the group is tried again as a whole
            // Returning false instead of throwing lets the transaction commit the products changed
            // before this one.
            result.failedProduct = id;
            result.error = e.message();
            return false;
        }
        ++result.changed;
        // Reports the running count, which can step back and repeat when a group is retried or
        // redone one by one.
        if (progress)
            progress(result.changed);
        return true;
    };
    // With 450 products the groups are 0 to 199, 200 to 399 and 400 to 449. A recorded failure
    // ends the loop before the next group.
    for (qsizetype from = 0; from < products.size() && result.ok(); from += kProductsPerCommit) {
        const qsizetype to = qMin(products.size(), from + kProductsPerCommit);
        // The count at the group's start, needed to take back what a rolled-back group had added.
        const int changedBefore = result.changed;
        try {
            db.transaction(Database::Mode::Write, [&] {
                result.changed = changedBefore; // again from the group's first product on a retry
                result.failedProduct = 0;
                result.error.clear();
                // The work is done in the loop condition: the body stays empty, and a refused
                // product ends the loop.
                for (qsizetype i = from; i < to && change(products.at(i)); ++i) {
                }
            });
        } catch (const DbError &) {
            // The group's commit itself failed: none of it was kept. Its products one
            // transaction each, so the run stops exactly where a product fails.
            result.changed = changedBefore;
            result.failedProduct = 0;
            result.error.clear();
            for (qsizetype i = from; i < to && change(products.at(i)); ++i) {
            }
        }
    }
    return result;
}

} // namespace kovira::products
