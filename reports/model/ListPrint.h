#pragma once

// A report window's rows printed through a layout: the grid's columns as the print's table,
// two columns added to every row ("AA", a running number, and "PartyName", surname and first
// name when the rows have them) and the head texts set by name.
#include "core/model/grid/GridModel.h"
#include "reports/model/ReportDocument.h"

#include <QDate>
#include <functional>
#include <memory>

namespace kovira {
class ServerModeModel;
}

namespace kovira::report {

struct PrintTexts {
    QString companyName;
    QString period;
    QDate printed;
};

// The layout (the RTMs/ file of that name, else the built-in one), its head texts, and the
// field whose change starts the running number again (none: it runs over the whole print).
struct ListPrint {
    QString layout;
    QString documentName;
    QString title;    // the label "ReportTitle"
    QString nameHead; // "NameHead", when given
    QString subtitle; // "SubTitle", when given
    QString groupField;
    QList<std::pair<QString, QString>> labels; // further named labels and their texts
    // The rows in the order of these fields (each ascending, ties in the grid's order); the
    // grid itself keeps its order.
    QStringList sortFields;
    // The rows printed: the window's results when none (a lower level's grid, say).
    const GridDataModel *rows = nullptr;
};

std::unique_ptr<ReportDocument> listDocument(const GridDataModel &rows, const ListPrint &print, const PrintTexts &texts,
                                             QString *error);

// Every row of a server-mode grid that passes its filter, in the grid's order, as a table of
// its columns: what a print of "the results" reads.
std::unique_ptr<GridTableModel> allRows(const ServerModeModel &model);

// The rows as a print table, with `extra` columns computed per row (`row` is the grid's),
// in the grid's order or in `order` (the grid's row numbers) when given.
ReportTable gridTable(const GridDataModel &rows, const QStringList &extra, const std::function<QVariantList(int row)> &computed,
                      const QList<int> &order = {});
// "CompanyName", "PeriodTitle" and "PrintDate".
void setHeadTexts(ReportTemplate &tpl, const PrintTexts &texts);
// The text of the named object, when the layout has it.
void setObjectText(ReportTemplate &tpl, const QString &name, const QString &text);

} // namespace kovira::report
