/*
 * Describes the ProductsCostsDiscounts table to the generic code-table editor and starts the
 * yearly cost recalculation. The description is built once and shared, and newRuleDefaults() fills
 * the same columns for a new row. A rule marked used is closed twice: isLocked() reads the mark
 * from the loaded rows, while the update condition tests the stored row. openYears() lists the
 * years still open, and recalculate() hands one year to the procedure and passes its return value
 * on.
 */
#include "products/model/CostRules.h"

#include "products/procedures/ProductTools.h"

#include <QDate>
#include <QSqlQuery>

namespace kovira::products {

using namespace reference::tables;

namespace {
// Field names are read as Latin-1 and captions as UTF-8, because the captions are Greek; a Greek
// text passed as the field would come out garbled.
CodeColumn column(const char *field, const char *caption, EditorKind kind)
{
    CodeColumn c;
    c.field = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.kind = kind;
    return c;
}

CodeTableMember buildMember()
{
    CodeTableMember m;
    m.formClass = QStringLiteral("TSetProductsCostsDiscounts_form");
    m.command = QStringLiteral("SetProductsCostsDiscounts_btn");
    m.caption = CostRules::caption();
    m.table = QStringLiteral("ProductsCostsDiscounts");
    m.key = QStringLiteral("ProductCostDiscount_id");
    m.keyCaption = QStringLiteral("Α.Α.");
    m.showKey = false;
    m.question = deleteQuestion();
    // The recalculation marks a rule used; the editor never writes the mark back as it was
    // loaded, and a rule marked since it was loaded is no longer changed.
    CodeColumn used = column("ProductCostDiscount_isUsed", "Used", EditorKind::Check);
    used.shownOnly = true;
    // COALESCE lets a null mark count as unused. A plain comparison with 0 is not true for null,
    // so such a rule could not be updated.
    m.updateCondition = QStringLiteral("COALESCE(ProductCostDiscount_isUsed, 0) = 0");
    const CodeColumn category = companyCategoryLookup(QStringLiteral("ProductCostDiscount_ProductCategory_id"), QStringLiteral("Κατηγορία"));
    const CodeColumn manufacturer = companyManufacturerLookup(QStringLiteral("ProductCostDiscount_Manufacturer_id"), QStringLiteral("Κατασκευαστής"));
    // Every type, as the rules list them whatever the company.
    CodeColumn type = column("ProductCostDiscount_ManufacturerType_id", "Τύπος Κατασκευαστή", EditorKind::Lookup);
    type.lookupSql = QStringLiteral("SELECT ManufacturerType_id, ManufacturerType_Title FROM ProductsManufacturersTypes"
                                    " ORDER BY ManufacturerType_Title, ManufacturerType_id");
    CodeColumn percentage = column("ProductCostDiscount_DiscountPercentage", "Έκπτωση", EditorKind::Number);
    percentage.suffix = QStringLiteral(" %");
    m.columns = {column("ProductCostDiscount_isActive", "Ενεργό", EditorKind::Check),
                 used,
                 column("ProductCostDiscount_Voucher", "Παραστατικό", EditorKind::Text),
                 column("ProductCostDiscount_VoucherDate", "Ημ/νία", EditorKind::Date),
                 column("ProductCostDiscount_Supplier", "Προμηθευτής", EditorKind::Text),
                 column("ProductCostDiscount_Year", "Έτος", EditorKind::Text),
                 category,
                 manufacturer,
                 type,
                 percentage,
                 column("ProductCostDiscount_DiscountValue", "Αξία", EditorKind::Money)};
    // Dates ascend while vouchers of one date descend; the id keeps rules with the same date and
    // voucher in a fixed order.
    m.orderBy = QStringLiteral("ProductCostDiscount_VoucherDate, ProductCostDiscount_Voucher DESC, ProductCostDiscount_id");
    m.exportGrid = true;
    m.newCaption = QStringLiteral("Νέα Καταχώρηση");
    return m;
}
} // namespace

const CodeTableMember &CostRules::member()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const CodeTableMember m = buildMember();
    return m;
}

QVariantMap CostRules::newRuleDefaults()
{
    // The keys must match the columns in buildMember(). The year is stored as text, like its
    // editor, and comes from the local clock.
    return {{QStringLiteral("ProductCostDiscount_isActive"), true},
            {QStringLiteral("ProductCostDiscount_isUsed"), false},
            {QStringLiteral("ProductCostDiscount_Year"), QString::number(QDate::currentDate().year())},
            {QStringLiteral("ProductCostDiscount_DiscountPercentage"), 0},
            {QStringLiteral("ProductCostDiscount_DiscountValue"), 0}};
}

bool CostRules::isLocked(const CodeTable &rules, int row)
{
    // A row outside the list, such as -1, counts as not locked.
    return row >= 0 && row < rules.rowCount() && rules.value(row, QStringLiteral("ProductCostDiscount_isUsed")).toInt() != 0;
}

QList<int> CostRules::openYears(Database &db)
{
    QList<int> years;
    // A period with a null lock mark counts as open. There is no DISTINCT, so two open periods of
    // one year would list it twice.
    QSqlQuery &q = db.exec(QStringLiteral("SELECT FiscalPeriod_Year FROM FiscalPeriods WHERE COALESCE(FiscalPeriod_ProductsLocked, 0) = 0"
                                          " ORDER BY FiscalPeriod_Year"));
    while (q.next())
        years << q.value(0).toInt();
    q.finish();
    return years;
}

int CostRules::recalculate(Database &db, qint64 user, int year)
{
    return proc::Recalc_AllProductsCosts(db, {.User_id = user, .Year = year}).returnValue;
}

} // namespace kovira::products
