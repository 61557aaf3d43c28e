/*
 * Colours a form's grids and its editors. applyFormStyles picks one sheet from the form's class,
 * gives it to the grids that have none yet, then hangs a focus filter on the editors. What has
 * been done is remembered in dynamic properties on the widgets themselves, so applying the styles
 * again passes over the grids and editors already handled and takes only the new ones. The sheets
 * are a fixed table; a colour left invalid in it leaves that part of the palette as it was.
 */
#include "core/ui/grid/GridStyles.h"

#include "core/ui/frame/ReportForm.h"
#include "core/ui/grid/DataGrid.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <array>

namespace kovira::styles {

namespace {

constexpr char SheetProperty[] = "gridStyleSheet";
constexpr char EditStyledProperty[] = "kovira_editStyled";
constexpr char PaletteSavedProperty[] = "kovira_paletteBeforeFocus";

// 0xFFFBF0 splits into red 255, green 251 and blue 240.
QColor rgb(unsigned v) { return QColor((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }
const QColor kCream = rgb(0xFFFBF0);
const QColor kGroupBy = rgb(0xFFFFDD);

// Each row gives name, even, odd, footer, group box, selection and selection text, in the order of
// GridStyleSheet; {} is an invalid colour. The table is static because gridSheet hands out
// pointers into it.
const std::array<GridStyleSheet, 7> &sheets()
{
    static const std::array<GridStyleSheet, 7> all{{
        {QStringLiteral("voucherDetail_GridDBTableView1"), {}, rgb(0xFEEDF0), {}, {}, rgb(0x820912), Qt::white},
        {QStringLiteral("TransactionsTableViewStyleSheet1"), {}, rgb(0xFEEDF0), rgb(0xFCCFD7), kGroupBy, rgb(0x820912), Qt::white},
        {QStringLiteral("VouchersCreateTransactionsTableViewStyleSheet1"), {}, rgb(0xFEEDF0), {}, {}, kCream, Qt::black},
        {QStringLiteral("Customers_edit_HelpTables"), rgb(0xFFFFE8), Qt::white, {}, kGroupBy, rgb(0xC1CFF0), Qt::black},
        {QStringLiteral("Reports_StyleSheet"), Qt::white, rgb(0xE2FDE1), rgb(0xCDFCC5), kGroupBy, rgb(0x7EBF75), Qt::white},
        {QStringLiteral("Search_StyleSheet"), Qt::white, rgb(0xFDDFFD), rgb(0xFDDFFD), kGroupBy, rgb(0xB97DBF), Qt::white},
        {QStringLiteral("SelectForm_StyleSheet"), kCream, rgb(0xD7DCFF), {}, kGroupBy, rgb(0xFAFFB7), Qt::black},
    }};
    return all;
}

// Keeps the editor's own palette while it has the focus and gives it back after.
class FocusColour : public QObject {
public:
    using QObject::QObject;

    // One filter serves the whole form, so the palette to give back is kept on the watched widget,
    // not in the filter.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *w = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::FocusIn) {
            // A second FocusIn with no FocusOut between would otherwise save the focused colours
            // as the editor's own.
            if (!w->property(PaletteSavedProperty).isValid())
                w->setProperty(PaletteSavedProperty, QVariant::fromValue(w->palette()));
            QPalette p = w->palette();
            p.setColor(QPalette::Base, focusedEditColor());
            p.setColor(QPalette::Text, Qt::black);
            w->setPalette(p);
        } else if (event->type() == QEvent::FocusOut) {
            const QVariant saved = w->property(PaletteSavedProperty);
            if (saved.isValid()) {
                w->setPalette(saved.value<QPalette>());
                // An invalid value removes the dynamic property, so the next focus saves the
                // palette afresh.
                w->setProperty(PaletteSavedProperty, QVariant());
            }
        }
        return false;
    }
};

bool isEditor(const QWidget *w)
{
    if (qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w))
        return true;
    // A pick-only combo box does not count as an editor and keeps its colours.
    if (const auto *box = qobject_cast<const QComboBox *>(w))
        return box->isEditable();
    // A line edit inside a spin or combo box takes its colour from its owner.
    if (qobject_cast<const QLineEdit *>(w))
        return !qobject_cast<const QAbstractSpinBox *>(w->parentWidget()) && !qobject_cast<const QComboBox *>(w->parentWidget());
    return false;
}

} // namespace

const GridStyleSheet *gridSheet(const QString &name)
{
    for (const GridStyleSheet &s : sheets())
        if (s.name == name)
            return &s;
    return nullptr;
}

// The first match wins, so the order counts: TVoucherCreateTransactions_form also contains
// "Transactions" and must meet its exact test before the looser one. A null form or an unmatched
// class gets the help-table sheet.
QString sheetFor(const QWidget *form)
{
    if (!form)
        return QStringLiteral("Customers_edit_HelpTables");
    // Namespaces are cut off: kovira::TSelect_Form is tested as TSelect_Form.
    const QString cls = QString::fromLatin1(form->metaObject()->className()).section(QStringLiteral("::"), -1);
    if (qobject_cast<const ReportForm *>(form) || cls.startsWith(QLatin1String("TReport")))
        return QStringLiteral("Reports_StyleSheet");
    if (cls == QLatin1String("TSelect_Form"))
        return QStringLiteral("SelectForm_StyleSheet");
    if (cls.contains(QLatin1String("Search"), Qt::CaseInsensitive))
        return QStringLiteral("Search_StyleSheet");
    if (cls == QLatin1String("TVouchers_Create_form"))
        return QStringLiteral("voucherDetail_GridDBTableView1");
    if (cls == QLatin1String("TVoucherCreateTransactions_form"))
        return QStringLiteral("VouchersCreateTransactionsTableViewStyleSheet1");
    if (cls.contains(QLatin1String("Transactions"), Qt::CaseInsensitive) || cls.contains(QLatin1String("Vouchers_View")))
        return QStringLiteral("TransactionsTableViewStyleSheet1");
    return QStringLiteral("Customers_edit_HelpTables");
}

void applyGridSheet(DataGrid *grid, const QString &name)
{
    // An unknown name leaves the grid as it was, with no sheet remembered on it.
    const GridStyleSheet *sheet = gridSheet(name);
    if (!grid || !sheet)
        return;
    grid->setProperty(SheetProperty, name);
    QWidget *view = grid->view();
    QPalette p = view->palette();
    // The Disabled group is left alone; a colour is set only when the sheet has it.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        if (sheet->even.isValid())
            p.setColor(g, QPalette::Base, sheet->even);
        if (sheet->odd.isValid())
            p.setColor(g, QPalette::AlternateBase, sheet->odd);
        if (sheet->selection.isValid())
            p.setColor(g, QPalette::Highlight, sheet->selection);
        if (sheet->selectionText.isValid())
            p.setColor(g, QPalette::HighlightedText, sheet->selectionText);
    }
    view->setPalette(p);
    grid->view()->setAlternatingRowColors(sheet->odd.isValid());
    if (sheet->footer.isValid())
        if (auto *footer = grid->findChild<GridFooter *>()) {
            QPalette fp = footer->palette();
            fp.setColor(QPalette::Window, sheet->footer);
            footer->setPalette(fp);
            // Without this a child widget does not fill itself with its Window colour.
            footer->setAutoFillBackground(true);
        }
}

QString gridSheetOf(const DataGrid *grid) { return grid ? grid->property(SheetProperty).toString() : QString(); }

void applyEditStyle(QWidget *form)
{
    if (!form)
        return;
    // Found by name: the filter class has no meta-object of its own to be found by.
    static const QString filterName = QStringLiteral("kovira_focusColour");
    // The cast holds only as long as no other direct child of the form bears this name.
    auto *filter = static_cast<FocusColour *>(form->findChild<QObject *>(filterName, Qt::FindDirectChildrenOnly));
    if (!filter) {
        filter = new FocusColour(form);
        filter->setObjectName(filterName);
    }
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (w->property(EditStyledProperty).toBool() || !isEditor(w))
            continue;
        w->setProperty(EditStyledProperty, true);
        w->installEventFilter(filter);
        if (w->hasFocus()) {
            // Focused before the form was shown: coloured now, as a focus would.
            QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
            filter->eventFilter(w, &in);
        }
    }
}

void applyFormStyles(QWidget *form)
{
    if (!form)
        return;
    const QString sheet = sheetFor(form);
    // The sheet is read from the grid's own property, so one set before the form is shown wins
    // over the form's.
    for (DataGrid *grid : form->findChildren<DataGrid *>())
        if (gridSheetOf(grid).isEmpty())
            applyGridSheet(grid, sheet);
    applyEditStyle(form);
}

} // namespace kovira::styles
