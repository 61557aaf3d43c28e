/*
 * Defines the columns of the stock card grid and turns the rows of such a grid into a printable
 * report. The two functions are tied by field names: the print takes its columns from the grid
 * model, so a field renamed in stockCardColumns also changes what the layout receives.
 * stockCardDocument loads the layout, copies the rows with a running number added, fills the
 * heading texts and hands everything to a new ReportDocument.
 */
#include "stock/model/StockLedgerCard.h"

#include "reports/model/ReportTemplate.h"

namespace kovira::stock {

namespace {
GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text)
{
    return GridColumn(QString::fromLatin1(field), QString::fromUtf8(caption), type);
}
// Takes the column by value and returns the changed copy, so a call can wrap col directly inside
// the list. Only the two quantity columns use it; the progressive columns already carry running
// totals, and adding those up would count movements repeatedly.
GridColumn sum(GridColumn c)
{
    c.summary = SummaryKind::Sum;
    return c;
}
} // namespace

QList<GridColumn> stockCardColumns()
{
    GridColumn discount = col("StorageTransaction_ProductDiscount", "Έκπτωση", ColumnType::Decimal);
    GridColumn key = col("StorageTransaction_id", "A.A", ColumnType::Integer);
    key.visible = false;
    // Hidden, but it must stay in the list: stockCardDocument finds it by name to see where one
    // product ends and the next begins.
    GridColumn product = col("Product_id", "Είδος", ColumnType::Integer);
    product.visible = false;
    return {col("storage_title", "Αποθηκευτικός χώρος"),
            col("Voucher_Customer_Name", "Συναλλασσόμενος"),
            col("manufacturer_name", "Κατασκευαστής"),
            col("ManufacturerType_Title", "Τύπος Κατασκευαστή"),
            col("productcategory_title", "Κατηγορία"),
            col("product_code", "Κωδ. Προϊόντος"),
            col("product_title", "Περιγραφή Προϊόντος"),
            col("StorageTransaction_Date", "Ημερ/νία", ColumnType::Date),
            col("Parastatiko", "Παραστατικό"),
            col("transaction_code", "ΚΚ"),
            col("Aitiologia", "Αιτιολογία"),
            col("StorageTransaction_ProductPrice", "Τιμή", ColumnType::Money),
            discount,
            sum(col("Import_quantity", "Ποσ. Εισαγωγών", ColumnType::Decimal)),
            sum(col("Export_quantity", "Ποσ. Εξαγωγών", ColumnType::Decimal)),
            col("Import_Value", "Αξία Εισαγωγών", ColumnType::Money),
            col("Export_Value", "Αξία Εξαγωγών", ColumnType::Money),
            col("Proodeftika_Import_Quantity", "Προοδευτικές Ποσ. Εισαγ.", ColumnType::Decimal),
            col("Proodeftika_Import_Value", "Προοδευτικές Αξίες. Εισαγ.", ColumnType::Money),
            col("Proodeftika_Export_Quantity", "Προοδευτικές Ποσ. Εξαγ.", ColumnType::Decimal),
            col("Proodeftika_Export_Value", "Προοδευτικές Αξίες. Εξαγ.", ColumnType::Money),
            col("Remaining", "Υπόλοιπο", ColumnType::Decimal),
            key,
            product};
}

std::unique_ptr<report::ReportDocument> stockCardDocument(const GridDataModel &rows, const StockCardPrint &texts, QString *error)
{
    report::ReportTemplate tpl;
    if (!report::ReportTemplates::load(QStringLiteral("stock_card.rtm"), &tpl, error))
        return nullptr;
    QStringList columns;
    for (const GridColumn &c : rows.columns())
        columns << c.field;
    // AA comes last here and is also the last value appended to each row below. The two must stay
    // in step, since values are matched to columns by position.
    columns << QStringLiteral("AA");
    const int product = rows.columnIndex(QStringLiteral("Product_id"));
    QList<QVariantList> data;
    QVariant last;
    int n = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < rows.columns().size(); ++c)
            row << rows.value(r, c);
        // The row's number within its product.
        const QVariant p = rows.value(r, product);
        // Compares with the row just before, so the rows must arrive sorted by product: products
        // 7, 7, 9 are numbered 1, 2, 1, but 7, 9, 7 would give 1, 1, 1. The r > 0 test keeps the
        // first row from being compared with the still empty last.
        n = r > 0 && p == last ? n + 1 : 1;
        last = p;
        row << n;
        data << row;
    }
    // A layout without one of these text objects is still printed, only without that text.
    if (auto *o = tpl.object(QStringLiteral("CompanyName")))
        o->text = texts.companyName;
    if (auto *o = tpl.object(QStringLiteral("CalendarTitle")))
        o->text = texts.journalTitle;
    if (auto *o = tpl.object(QStringLiteral("PrintDate")))
        o->text = QStringLiteral("Ημερομηνία Εκτύπωσης: ") + texts.printed.toString(QStringLiteral("dd/MM/yy"));
    report::ReportData d;
    d.main = report::ReportTable(columns, data);
    report::ReportOptions options;
    options.documentName = QStringLiteral("Εκτύπωση Αναλυτικού Καθολικού Αποθήκης");
    return std::make_unique<report::ReportDocument>(tpl, d, options);
}

} // namespace kovira::stock
