#pragma once

// The "Εξατομικευμένες Εκτυπώσεις" sub-menu of a report window: a layout file of RTMs/
// found by part of its name, printed, exported to an xlsx workbook or opened in the
// designer, over the rows the window hands it and nothing else.
#include "core/ui/grid/GridExport.h"
#include "reports/model/CustomTemplates.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace kovira {

// The report's printed texts as one sheet, continuously (no page breaks): the page header
// once, then every band in print order, one sheet row per line of a band, its objects in
// columns by their left edge; field cells keep their native values.
ExportResult exportReportToSpreadsheet(report::ReportDocument &doc, const QString &fileName);

class CustomPrint : public QObject {
    Q_OBJECT
public:
    // Adds the hidden sub-menu to the toolbar.
    CustomPrint(QWidget *form, QToolBar *toolbar);

    // The first file of the template folder whose name contains key: the sub-menu shows when
    // there is one and that file is loaded. False when none.
    bool discover(const QString &key);
    // Any file containing key makes the sub-menu visible (its items follow load()).
    bool showIfAny(const QString &key);
    // Loads fileName of the folder; the three items are enabled only when it loads.
    bool load(const QString &fileName);
    QString fileName() const { return m_file; }
    bool isLoaded() const { return m_loaded; }

    void setFolder(const QString &folder) { m_folder = folder; }
    QString folder() const;

    // What the window provides.
    std::function<report::ReportTable()> rows;
    std::function<report::NamedTexts()> texts;
    std::function<void(const QString &)> tell;

    // The filled document over the rows (null when no template is loaded); "DateReport_pp
    // missing" is told once when the label is missing.
    std::unique_ptr<report::ReportDocument> document();
    bool printToPdf(const QString &path, QString *error = nullptr);
    bool exportXlsx(const QString &path, QString *error = nullptr);

    QToolButton *button() const { return m_button; }
    QAction *printAction() const { return m_printAction; }
    QAction *exportAction() const { return m_exportAction; }
    QAction *editAction() const { return m_editAction; }
    QAction *menuAction() const { return m_menuAction; }

private:
    void setItemsEnabled(bool on);
    void print();
    void exportInteractive();
    void edit();

    QWidget *m_form;
    QString m_folder;
    QString m_file;
    bool m_loaded = false;
    report::ReportTemplate m_tpl;
    QToolButton *m_button = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_menuAction = nullptr, *m_printAction = nullptr, *m_exportAction = nullptr, *m_editAction = nullptr;
};

} // namespace kovira
