/*
 * Turns a customer or supplier search into label sheets and result lists ready to print. For
 * customer labels, the search condition is narrowed to customers with an address, the rows are
 * read into a grid model, and that model is flattened into a report table. The print functions
 * then pair such a table with a layout and return a CardPrint, which carries either the layout,
 * data and options or an error text. Customer layouts go through the template loader, while
 * supplier layouts are parsed straight from the built-in texts.
 */
#include "parties/model/CustomerIndexPrints.h"

#include "core/model/grid/GridModel.h"
#include "database/Database.h"
#include "parties/model/CustomerIndex.h"

namespace kovira::parties {

// Any count other than 3 gets the two-column layout.
QString zipLabelLayout(int columns)
{
    return columns == 3 ? QStringLiteral("Customers_3cols.rtm") : QStringLiteral("Customers_2cols.rtm");
}

QString withAddressCondition(const QString &condition)
{
    // The parentheses keep an OR inside the condition together: without them "a OR b AND address"
    // would let through every row matching a, address or not. TRIM also drops addresses made only
    // of spaces.
    return u'(' + condition + QStringLiteral(") AND Customers.Customer_Address IS NOT NULL AND TRIM(Customers.Customer_Address) <> ''");
}

QString zipLabelsSql(const QString &condition)
{
    // The order can simply be appended because the data set statement ends without one. The id
    // settles ties, so customers sharing a postcode come out in the same sequence each time.
    return customerDataSetSql(withAddressCondition(condition)) + QStringLiteral(" ORDER BY Customers.Customer_Zipcode, Customers.Customer_id");
}

std::unique_ptr<GridTableModel> readZipLabelRows(Database &db, const QString &condition, const QVariantMap &binds)
{
    // The model takes the same column list as the customer grid, so the label layout finds its
    // values under the grid's field names.
    auto model = std::make_unique<GridTableModel>(customerIndexColumns());
    QSqlQuery &q = db.exec(zipLabelsSql(condition), binds);
    model->load(q);
    q.finish();
    return model;
}

// Names and values are both taken in the model's column order, so the value at position c of each
// row belongs to names[c].
report::ReportTable reportRows(const GridDataModel &model)
{
    QStringList names;
    for (const GridColumn &c : model.columns())
        names << c.field;
    QList<QVariantList> rows;
    rows.reserve(model.rowCount());
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantList row;
        row.reserve(names.size());
        for (int c = 0; c < names.size(); ++c)
            row << model.value(r, c);
        rows << row;
    }
    return report::ReportTable(names, rows);
}

CardPrint zipLabelsPrint(int columns, report::ReportTable rows, const QString &author)
{
    CardPrint p;
    // An empty table ends here with a message, before any layout is loaded.
    if (rows.rowCount() == 0) {
        p.error = QStringLiteral("Δεν βρέθηκαν πελάτες με διεύθυνση για εκτύπωση.");
        return p;
    }
    if (!report::ReportTemplates::load(zipLabelLayout(columns), &p.layout, &p.error))
        return p;
    p.data.main = std::move(rows);
    p.options.documentName = QStringLiteral("Εκτύπωση Ετικέτας");
    p.options.author = author;
    return p;
}

QString resultsLayout() { return QStringLiteral("CustomersSearch_Results.rtm"); }

// Unlike the labels, an empty result is not refused here.
CardPrint resultsPrint(report::ReportTable rows, const QString &companyName)
{
    CardPrint p;
    if (!report::ReportTemplates::load(resultsLayout(), &p.layout, &p.error))
        return p;
    // A layout without a CompanyName object still prints, just without that heading.
    if (report::ReportObject *company = p.layout.object(QStringLiteral("CompanyName")))
        company->text = companyName;
    p.data.main = std::move(rows);
    p.options.documentName = QStringLiteral("Εκτύπωση Αναζήτησης Πελατών");
    p.options.author = companyName;
    return p;
}

report::ReportTable zipLabelSample()
{
    return report::ReportTable::fromMaps({{{QStringLiteral("Customer_Lastname"), QStringLiteral("Παπαδόπουλος")},
                                           {QStringLiteral("Customer_Firstname"), QStringLiteral("Γιώργος")},
                                           {QStringLiteral("Customer_FullAddress"), QStringLiteral("Σταδίου 10")},
                                           {QStringLiteral("Customer_District"), QStringLiteral("Κέντρο")},
                                           {QStringLiteral("Customer_Zipcode"), QStringLiteral("10564")},
                                           {QStringLiteral("Customer_City"), QStringLiteral("Αθήνα")}}});
}

namespace {

// On failure the reason is left in error, which must not be null.
bool builtInLayout(const QString &name, report::ReportTemplate *out, QString *error)
{
    const QByteArray text = report::ReportTemplates::builtIn(name);
    if (text.isEmpty()) {
        *error = QStringLiteral("Δεν βρέθηκε η φόρμα εκτύπωσης %1.").arg(name);
        return false;
    }
    return report::ReportTemplate::parse(text, out, error);
}

} // namespace

// The digit in the file name is not the column count: 3 columns use Etiketa1, anything else
// Etiketa2.
QString supplierLabelLayout(int columns)
{
    return columns == 3 ? QStringLiteral("Suppliers_Etiketa1.rtm") : QStringLiteral("Suppliers_Etiketa2.rtm");
}

CardPrint supplierLabelsPrint(int columns, report::ReportTable rows, const QString &author)
{
    CardPrint p;
    if (rows.rowCount() == 0) {
        p.error = QStringLiteral("Δεν βρέθηκαν προμηθευτές για εκτύπωση.");
        return p;
    }
    if (!builtInLayout(supplierLabelLayout(columns), &p.layout, &p.error))
        return p;
    p.data.main = std::move(rows);
    p.options.documentName = QStringLiteral("Εκτύπωση Ετικέτας");
    p.options.author = author;
    return p;
}

QString supplierResultsLayout() { return QStringLiteral("SuppliersSearch_Results.rtm"); }

CardPrint supplierResultsPrint(report::ReportTable rows, const QString &companyName)
{
    CardPrint p;
    if (!builtInLayout(supplierResultsLayout(), &p.layout, &p.error))
        return p;
    if (report::ReportObject *company = p.layout.object(QStringLiteral("CompanyName")))
        company->text = companyName;
    p.data.main = std::move(rows);
    p.options.documentName = QStringLiteral("Εκτύπωση Αναζήτησης Προμηθευτών");
    p.options.author = companyName;
    return p;
}

} // namespace kovira::parties
