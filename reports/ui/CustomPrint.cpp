/*
 * Runs the custom layouts of a report window and turns a laid-out report into a spreadsheet.
 * load() keeps a template; document() builds a fresh report from a copy of it and the window's
 * current rows, and preview, PDF and xlsx export all start from that document. For the workbook,
 * ReportSheet flattens the placed bands into columns and rows that the grid writer reads. The
 * window must set rows before printing, while texts and tell may stay unset.
 */
#include "reports/ui/CustomPrint.h"

#include "reports/ui/ReportPrinter.h"
#include "reports/ui/TReportDesigner_form.h"

#include <QAction>
#include <QFileDialog>
#include <QMap>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace kovira {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

// The printed rows of a report as a grid source.
class ReportSheet : public GridRowSource {
public:
    // The values are copied out here, so the sheet no longer needs the document afterwards.
    // Columns can be numbered only when every band has been read, hence cells are first collected
    // with their left edge and placed in a second pass.
    explicit ReportSheet(report::ReportDocument &doc)
    {
        using report::ReportBand;
        using report::ReportObject;
        const QList<report::LaidOutPage> &pages = doc.laidOutPages();
        QMap<int, int> columnAt; // left edge (mm) -> column
        struct Cell {
            int x;
            QVariant value;
        };
        QList<QList<Cell>> bands;
        // The page header is drawn on every page apart from the flow: once, at the top.
        QList<QPair<int, report::PlacedBand>> flow;
        if (const ReportBand *header = doc.layoutTemplate().band(ReportBand::Kind::PageHeader); header && !pages.isEmpty())
            flow.append({0, report::PlacedBand{header, 0, header->height, pages.first().row, 0, -1}});
        for (int p = 0; p < pages.size(); ++p)
            for (const report::PlacedBand &placed : pages.at(p).bands)
                flow.append({p, placed});
        for (const auto &[p, placed] : std::as_const(flow)) {
            const ReportBand::Kind k = placed.band->kind;
            // A sheet without pages takes no page footers, and a piece with an offset above 0
            // continues a band already taken, whose texts would otherwise repeat.
            if (k == ReportBand::Kind::PageFooter || (k == ReportBand::Kind::PageHeader && p > 0) || placed.offset > 0)
                continue;
            QList<Cell> cells;
            int lineTop = -1;
            QList<ReportObject> objects = placed.band->objects;
            // The line split below compares an object only with the one before it, so they must
            // come from top to bottom.
            std::sort(objects.begin(), objects.end(), [](const ReportObject &a, const ReportObject &b) {
                return a.rect.top() < b.rect.top() || (a.rect.top() == b.rect.top() && a.rect.left() < b.rect.left());
            });
            for (const ReportObject &o : std::as_const(objects)) {
                if (!o.visible || (o.kind != ReportObject::Kind::Label && o.kind != ReportObject::Kind::Field && o.kind != ReportObject::Kind::RichText))
                    continue;
                // Objects of one band on another line go to a row of their own.
                const int top = int(std::lround(o.rect.top()));
                // Tops are compared in whole millimetres: 4.6 and 5.4 both round to 5 and share a
                // row, while 5.5 rounds to 6 and starts a new one. A line without cells stores
                // nothing, so it leaves no blank row.
                if (lineTop >= 0 && top != lineTop && !cells.isEmpty()) {
                    bands << cells;
                    cells.clear();
                }
                lineTop = top;
                const int x = int(std::lround(o.rect.left()));
                QVariant v;
                // A plain field is read from the data itself, so a number reaches the sheet as a
                // number; aggregates and fields with a prefix or suffix take their printed text.
                if (o.kind == ReportObject::Kind::Field && o.aggregate.isEmpty() && placed.row >= 0 && o.prefix.isEmpty() && o.suffix.isEmpty())
                    v = doc.data().main.value(placed.row, o.field);
                else
                    v = doc.objectText(o, placed, doc.data().main, 0, p);
                // Only null and empty text are dropped; a numeric 0 keeps its cell.
                if (v.isNull() || (v.metaType().id() == QMetaType::QString && v.toString().isEmpty()))
                    continue;
                columnAt.insert(x, 0);
                cells << Cell{x, v};
            }
            if (!cells.isEmpty())
                bands << cells;
        }
        int i = 0;
        // QMap walks its keys in ascending order, so left edges met as 0, 45, 12 become columns 0,
        // 2, 1.
        for (auto it = columnAt.begin(); it != columnAt.end(); ++it) {
            it.value() = i++;
            m_columns << GridColumn(QString(), QString());
        }
        for (const QList<Cell> &cells : std::as_const(bands)) {
            QVariantList row;
            for (int c = 0; c < m_columns.size(); ++c)
                row << QVariant();
            for (const Cell &cell : cells) {
                // A value alone in its cell keeps its type; a second one turns both into text, 12
                // and "kg" giving "12 kg".
                const int c = columnAt.value(cell.x);
                // Two objects at one edge share the cell, one after the other.
                row[c] = row.at(c).isNull() ? cell.value : QVariant(row.at(c).toString() + u' ' + cell.value.toString());
            }
            m_rows << row;
        }
        // The writer puts the captions on the first sheet row: the first printed line is it.
        if (!m_rows.isEmpty()) {
            // Captions are texts, so native values of the first line become strings. The line is
            // then removed from the rows, or it would appear twice.
            for (int c = 0; c < m_columns.size(); ++c)
                m_columns[c].caption = m_rows.constFirst().at(c).toString();
            m_rows.removeFirst();
        }
    }
    QList<GridColumn> outputColumns() const override { return m_columns; }
    qint64 outputRowCount() const override { return m_rows.size(); }
    bool forEachOutputRow(const std::function<bool(const GridOutputRow &)> &fn) const override
    {
        for (const QVariantList &r : m_rows) {
            GridOutputRow row;
            row.values = r;
            if (!fn(row))
                return false;
        }
        return true;
    }

private:
    QList<GridColumn> m_columns;
    QList<QVariantList> m_rows;
};

} // namespace

ExportResult exportReportToSpreadsheet(report::ReportDocument &doc, const QString &fileName)
{
    const ReportSheet sheet(doc);
    return writeSpreadsheet(sheet, fileName, SpreadsheetFormat::Xlsx);
}

CustomPrint::CustomPrint(QWidget *form, QToolBar *toolbar) : QObject(form), m_form(form)
{
    m_menu = new QMenu(form);
    m_menu->setObjectName(QStringLiteral("CustomBarItem"));
    m_printAction = m_menu->addAction(u8("Εξατομικευμένη Εκτυπώση"));
    m_printAction->setObjectName(QStringLiteral("CustomPrint_item"));
    m_exportAction = m_menu->addAction(u8("Εξαγωγή Εξατομικευμένης Εκτύπωσης σε XLS"));
    m_exportAction->setObjectName(QStringLiteral("CustomExport_item"));
    m_editAction = m_menu->addAction(u8("Επεξεργασία Εξατομικευμένης Εκτυπώσης"));
    m_editAction->setObjectName(QStringLiteral("CustomEdit_item"));
    m_button = new QToolButton(form);
    m_button->setObjectName(QStringLiteral("CustomBarItemParent"));
    m_button->setText(u8("Εξατομικευμένες Εκτυπώσεις"));
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setMenu(m_menu);
    m_menuAction = toolbar ? toolbar->addWidget(m_button) : nullptr;
    // A widget in a toolbar is shown and hidden through its action, not directly; without a
    // toolbar the button itself is switched. showIfAny makes the same choice.
    if (m_menuAction)
        m_menuAction->setVisible(false);
    else
        m_button->hide();
    setItemsEnabled(false);
    connect(m_printAction, &QAction::triggered, this, &CustomPrint::print);
    connect(m_exportAction, &QAction::triggered, this, &CustomPrint::exportInteractive);
    connect(m_editAction, &QAction::triggered, this, &CustomPrint::edit);
}

QString CustomPrint::folder() const { return m_folder.isEmpty() ? report::customTemplateFolder() : m_folder; }

bool CustomPrint::showIfAny(const QString &key)
{
    const bool any = report::hasCustomTemplate(folder(), key);
    if (m_menuAction)
        m_menuAction->setVisible(any);
    else
        m_button->setVisible(any);
    return any;
}

bool CustomPrint::discover(const QString &key)
{
    const QString found = report::findCustomTemplate(folder(), key);
    // The sub-menu follows the presence of a matching file, not its loading: a file that fails to
    // load leaves the menu visible with its items disabled.
    showIfAny(key);
    if (found.isEmpty())
        return false;
    return load(found);
}

bool CustomPrint::load(const QString &fileName)
{
    // The name is kept even when loading fails, so fileName() gives the file last asked for;
    // m_loaded tells whether m_tpl may be used.
    m_file = fileName;
    const QString path = report::customTemplatePath(folder(), fileName);
    m_loaded = !path.isEmpty() && report::ReportTemplate::fromFile(path, &m_tpl);
    setItemsEnabled(m_loaded);
    return m_loaded;
}

void CustomPrint::setItemsEnabled(bool on)
{
    for (QAction *a : {m_printAction, m_exportAction, m_editAction})
        a->setEnabled(on);
}

std::unique_ptr<report::ReportDocument> CustomPrint::document()
{
    if (!m_loaded || !rows)
        return nullptr;
    // Filling works on a copy, so the texts of one print do not stay in m_tpl for the next. A
    // missing label is only told, and the document is still built.
    report::ReportTemplate tpl = m_tpl;
    if (!report::fillNamedObjects(tpl, texts ? texts() : report::NamedTexts{}) && tell)
        tell(QStringLiteral("DateReport_pp missing"));
    report::ReportOptions options;
    options.documentName = m_file;
    return std::make_unique<report::ReportDocument>(std::move(tpl), report::customReportData(rows()), options);
}

bool CustomPrint::printToPdf(const QString &path, QString *error)
{
    auto doc = document();
    if (!doc) {
        if (error)
            *error = u8("Δεν υπάρχει εξατομικευμένη εκτύπωση.");
        return false;
    }
    return doc->exportPdf(path, error);
}

bool CustomPrint::exportXlsx(const QString &path, QString *error)
{
    auto doc = document();
    if (!doc) {
        if (error)
            *error = u8("Δεν υπάρχει εξατομικευμένη εκτύπωση.");
        return false;
    }
    const ExportResult r = exportReportToSpreadsheet(*doc, path);
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

void CustomPrint::print()
{
    if (auto doc = document())
        report::showPreview(*doc, m_form);
}

void CustomPrint::exportInteractive()
{
    const QString file = QFileDialog::getSaveFileName(m_form, u8("Αποθηκεύστε τα Αποτελέσματά σας"), QString(), QStringLiteral("MS Excel (*.xlsx)"),
                                                      nullptr, QFileDialog::DontUseNativeDialog);
    if (file.isEmpty())
        return;
    QString error;
    // "sales" is saved as "sales.xlsx", "sales.XLSX" stays as typed and "sales.xls" becomes
    // "sales.xls.xlsx".
    if (!exportXlsx(file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? file : file + QStringLiteral(".xlsx"), &error) && tell)
        tell(error);
}

void CustomPrint::edit()
{
    if (m_file.isEmpty())
        return;
    TReportDesigner_form dialog(m_file, rows ? rows() : report::ReportTable(), m_form);
    dialog.setWindowTitle(u8("Διαμόρφωση Φόρμας"));
    dialog.offerNamedObjects(report::namedObjectNames());
    // m_tpl still holds the layout from before the dialog, so an accepted design is read back from
    // the file; otherwise prints would go on using the old one.
    if (dialog.loaded() && dialog.exec() == QDialog::Accepted)
        load(m_file);
}

} // namespace kovira
