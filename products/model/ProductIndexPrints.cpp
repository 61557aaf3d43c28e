/*
 * Builds the statement and the column list of the print dataset, and the label sheet from a filled
 * grid model. The dataset's columns are the grid's own list minus the computed ones, and the
 * statement selects exactly those. labelPrint works on the rows it is handed, whichever query
 * filled them, and stops at the first obstacle with an error instead of a sheet.
 */
#include "products/model/ProductIndexPrints.h"

#include "core/model/grid/GridModel.h"
#include "products/model/ProductIndex.h"

namespace kovira::products {

QString printLimitNotice() { return QStringLiteral("Προωθήθηκαν προς εκτύπωση 10.000 εγγραφές"); }

QList<GridColumn> printDatasetColumns()
{
    const QStringList computed = indexComputedColumns();
    QList<GridColumn> out;
    for (const GridColumn &c : indexColumns())
        if (!computed.contains(c.field, Qt::CaseInsensitive))
            out << c;
    return out;
}

// The condition is placed straight after WHERE, so it must not be empty; its placeholders stay in
// the text for the caller to bind.
QString printDatasetSql(const QString &condition)
{
    QStringList items;
    for (const GridColumn &c : printDatasetColumns())
        items << QStringLiteral("Products.") + c.field;
    // By id, so the worker's batches and the cap take the same products every time.
    return QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM Products WHERE ") + condition
        + QStringLiteral(" ORDER BY Products.product_id LIMIT %1").arg(kPrintLimit);
}

QString labelLayout() { return QStringLiteral("Products_Labels.rtm"); }

LabelPrint labelPrint(const GridDataModel &rows, const QString &author)
{
    LabelPrint p;
    if (rows.rowCount() == 0) {
        p.error = QStringLiteral("Δεν υπάρχουν προϊόντα για εκτύπωση.");
        return p;
    }
    if (!report::ReportTemplates::load(labelLayout(), &p.layout, &p.error))
        return p;
    static const QStringList fields{QStringLiteral("product_id"), QStringLiteral("product_code"), QStringLiteral("product_title"),
                                    QStringLiteral("Product_BarCode"), QStringLiteral("product_priceLianikhs")};
    QList<int> cols;
    for (const QString &f : fields)
        cols << rows.columnIndex(f);
    QList<QVariantList> out;
    out.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        QVariantList row;
        row.reserve(cols.size());
        // A field the model lacks becomes an empty cell, which keeps the cells of the row in step
        // with the field names.
        for (int c : std::as_const(cols))
            row << (c >= 0 ? rows.value(r, c) : QVariant());
        out << row;
    }
    p.data.main = report::ReportTable(fields, std::move(out));
    p.options.documentName = QStringLiteral("Εκτύπωση Ετικέτας");
    p.options.author = author;
    return p;
}

} // namespace kovira::products
