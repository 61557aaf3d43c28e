/*
 * Builds a printable document from grid rows and a named layout. listDocument loads the layout,
 * sets its texts by object name, works out the row order and has gridTable copy the rows with two
 * computed columns. The grid is only read; sorting rearranges a list of row numbers. allRows first
 * turns a server-mode grid into an in-memory one.
 */
#include "reports/model/ListPrint.h"

#include "core/model/grid/ServerModeModel.h"

#include <algorithm>

namespace kovira::report {

std::unique_ptr<GridTableModel> allRows(const ServerModeModel &model)
{
    auto rows = std::make_unique<GridTableModel>(model.columns());
    QList<QVariantList> all;
    model.forEachRow([&](int, const QVariantList &values) {
        // Each row is cut to the number of columns, so values beyond them do not reach the table.
        // Returning true goes on to the next row.
        all << values.mid(0, model.columns().size());
        return true;
    });
    rows->setRows(all);
    return rows;
}

ReportTable gridTable(const GridDataModel &rows, const QStringList &extra, const std::function<QVariantList(int row)> &computed,
                      const QList<int> &order)
{
    QStringList columns;
    for (const GridColumn &c : rows.columns())
        columns << c.field;
    columns += extra;
    QList<QVariantList> data;
    for (int i = 0; i < rows.rowCount(); ++i) {
        // A given order needs an entry for every row, since it is read by position. The computed
        // callback runs in print order but receives the grid's row number, and a running count
        // relies on that.
        const int r = order.isEmpty() ? i : order.at(i);
        QVariantList row;
        for (int c = 0; c < rows.columns().size(); ++c)
            row << rows.value(r, c);
        // The callback must return its values in the order of the extra names, one for each.
        row += computed(r);
        data << row;
    }
    return ReportTable(columns, data);
}

void setObjectText(ReportTemplate &tpl, const QString &name, const QString &text)
{
    if (auto *o = tpl.object(name))
        o->text = text;
}

void setHeadTexts(ReportTemplate &tpl, const PrintTexts &texts)
{
    setObjectText(tpl, QStringLiteral("CompanyName"), texts.companyName);
    setObjectText(tpl, QStringLiteral("PeriodTitle"), texts.period);
    setObjectText(tpl, QStringLiteral("PrintDate"),
                  QString::fromUtf8("Ημερομηνία Εκτύπωσης: ") + texts.printed.toString(QStringLiteral("dd/MM/yy")));
}

std::unique_ptr<ReportDocument> listDocument(const GridDataModel &rows, const ListPrint &print, const PrintTexts &texts,
                                             QString *error)
{
    ReportTemplate tpl;
    if (!ReportTemplates::load(print.layout, &tpl, error))
        return nullptr;
    setHeadTexts(tpl, texts);
    // An empty title, name head or subtitle leaves the text the layout already has.
    if (!print.title.isEmpty())
        setObjectText(tpl, QStringLiteral("ReportTitle"), print.title);
    if (!print.nameHead.isEmpty())
        setObjectText(tpl, QStringLiteral("NameHead"), print.nameHead);
    if (!print.subtitle.isEmpty())
        setObjectText(tpl, QStringLiteral("SubTitle"), print.subtitle);
    // These come last, so a label naming one of the objects above replaces its text.
    for (const auto &[name, text] : print.labels)
        setObjectText(tpl, name, text);
    const int group = print.groupField.isEmpty() ? -1 : rows.columnIndex(print.groupField);
    const int last = rows.columnIndex(QStringLiteral("customer_lastname")), first = rows.columnIndex(QStringLiteral("customer_firstname"));
    QList<int> order;
    QList<int> keys;
    for (const QString &f : print.sortFields)
        if (const int c = rows.columnIndex(f); c >= 0)
            keys << c;
    if (!keys.isEmpty()) {
        for (int r = 0; r < rows.rowCount(); ++r)
            order << r;
        // A later field decides only when the earlier ones tie. Values that cannot be ordered
        // count as a tie too, and the stable sort then keeps the grid's order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (const int c : keys) {
                const auto cmp = QVariant::compare(rows.value(a, c), rows.value(b, c));
                if (cmp == QPartialOrdering::Less)
                    return true;
                if (cmp == QPartialOrdering::Greater)
                    return false;
            }
            return false;
        });
    }
    QVariant previous;
    bool started = false;
    int n = 0;
    ReportData d;
    d.main = gridTable(rows, {QStringLiteral("AA"), QStringLiteral("PartyName")}, [&](int r) {
        if (group >= 0) {
            const QVariant g = rows.value(r, group);
            // Only the row printed just before is compared: groups A, A, B number 1, 2, 1, and an
            // A coming back after B starts at 1 again. Rows of a group must therefore be adjacent
            // in print order.
            n = started && g == previous ? n + 1 : 1;
            previous = g;
            started = true;
        } else {
            ++n;
        }
        // Trimming drops the joining blank when either name is missing.
        const QString name = ((last >= 0 ? rows.value(r, last).toString() : QString()) + u' '
                              + (first >= 0 ? rows.value(r, first).toString() : QString()))
                                 .trimmed();
        return QVariantList{n, name};
    }, order);
    ReportOptions options;
    options.documentName = print.documentName;
    return std::make_unique<ReportDocument>(tpl, d, options);
}

} // namespace kovira::report
