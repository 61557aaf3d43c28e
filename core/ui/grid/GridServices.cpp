/*
 * Holds the grid services around the data itself: hints and column choosers, locking of computed
 * columns, quick editing, and saving or restoring layouts in ini files. Every layout call passes
 * through layoutFile, which handles the file, its messages and the mode, while a pair of callbacks
 * moves one section between the file and a grid, a table header or a pivot grid. Grids and headers
 * share the same key format for columns. Storing loads the existing file first, so several views
 * can keep their sections side by side.
 */
#include "core/ui/grid/GridServices.h"

#include "core/model/session/Workstation.h"
#include "core/model/util/Text.h"
#include "core/types/IniFile.h"
#include "core/ui/grid/ColumnChooser.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridMessages.h"
#include "core/ui/grid/PivotGrid.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTableView>

#include <algorithm>

namespace kovira {

namespace {

// The sink lives inside the function so that it is constructed on first use, whatever the order in
// which other static objects start up.
GridHintSink &hintSink()
{
    static GridHintSink sink;
    return sink;
}

void showHint(const QString &title, const QString &text, int ms)
{
    // An installed sink takes the hint and the tray is not tried.
    if (hintSink()) {
        hintSink()(title, text, ms);
        return;
    }
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The search ends at the first tray icon named "Reminder", even if it is hidden or the
        // system shows no messages. Without such an icon the hint is dropped silently.
        if (auto *tray = w->findChild<QSystemTrayIcon *>(QStringLiteral("Reminder"))) {
            if (tray->isVisible() && QSystemTrayIcon::supportsMessages())
                tray->showMessage(title, text, QSystemTrayIcon::Information, ms);
            return;
        }
    }
}

const QString kMissingUses = QStringLiteral("Δεν υπάρχει ο φάκελος Uses, στον φάκελο του Vorlane Kovira.");

// Loads fileName for a store: an existing file that cannot be read is not overwritten.
bool loadForStore(IniFile &ini, const QString &fileName)
{
    // A file that does not exist yet counts as loaded: the empty ini becomes the new file on
    // saving.
    if (!QFileInfo::exists(fileName))
        return true;
    if (ini.load(fileName, Codepage::Windows1253))
        return true;
    gridmsg::error(QStringLiteral("Αδυναμία ανάγνωσης του αρχείου διάταξης %1.").arg(QDir::toNativeSeparators(fileName)));
    return false;
}

bool saveLayout(const IniFile &ini, const QString &fileName)
{
    // An unchanged layout is not written again, but a missing file is written even if the ini
    // reports no change.
    if (!ini.isModified() && QFileInfo::exists(fileName))
        return true;
    if (ini.save(fileName))
        return true;
    gridmsg::error(QStringLiteral("Αδυναμία αποθήκευσης του αρχείου διάταξης %1.").arg(QDir::toNativeSeparators(fileName)));
    return false;
}

const QString kColumnPrefix = QStringLiteral("Column.");

// One column's stored "index,visible,width"; a part that is missing or not a number is -1.
struct StoredColumn {
    // -1 marks a part as not stored, and the restoring code leaves that property of the column as
    // it is.
    int index = -1;
    int visible = -1;
    int width = -1;
};
StoredColumn storedColumn(const QString &value)
{
    // A missing part reads as an empty string, which fails the number test. "2,0,120" gives index
    // 2, hidden, width 120, while "x,1" gives no index, visible and no width.
    const QStringList parts = value.split(u',');
    StoredColumn c;
    bool ok = false;
    if (const int i = parts.value(0).trimmed().toInt(&ok); ok && i >= 0)
        c.index = i;
    // Any text other than "0" means visible, so only an entry without a second part leaves
    // visibility undecided.
    if (parts.size() > 1)
        c.visible = parts.value(1).trimmed() != u"0" ? 1 : 0;
    // A width of 0 counts as not stored, so restoring never shrinks a column to nothing.
    if (const int w = parts.value(2).trimmed().toInt(&ok); ok && w > 0)
        c.width = w;
    return c;
}

// Writes the position, visibility and width of every field, then sorting and grouping. Only the
// given section is touched.
void storeGrid(IniFile &ini, const QString &section, const DataGrid &grid)
{
    QStringList written;
    ini.setValue(section, u"Version", QStringLiteral("1"));
    for (const QString &field : grid.fields()) {
        const QString key = kColumnPrefix + field;
        ini.setValue(section, key,
                     QStringLiteral("%1,%2,%3").arg(grid.visualIndex(field)).arg(grid.isColumnVisible(field) ? 1 : 0).arg(grid.columnWidth(field)));
        // Kept in lower case because the clean-up below matches keys without regard to case; a key
        // that differs from a field only in case must not be removed.
        written << key.toLower();
    }
    // Columns the grid no longer has leave the section.
    for (const QString &k : ini.keys(section))
        if (k.startsWith(kColumnPrefix, Qt::CaseInsensitive) && !written.contains(k.toLower()))
            ini.remove(section, k);
    ini.setValue(section, u"SortField", grid.sortField());
    ini.setValue(section, u"SortOrder", grid.sortOrder() == Qt::DescendingOrder ? QStringLiteral("desc") : QStringLiteral("asc"));
    // Joined by commas and split at commas on restore, which relies on field names that contain
    // none.
    ini.setValue(section, u"GroupFields", grid.groupFields().join(u','));
}

// Applies what the section holds and leaves the rest of the grid alone: a column without a key
// keeps its present state. Visibility and width are set at once, positions only after all entries
// are read.
void restoreGrid(const IniFile &ini, const QString &section, DataGrid &grid)
{
    struct Stored {
        QString field;
        int index;
    };
    QList<Stored> order;
    for (const QString &field : grid.fields()) {
        const QString key = kColumnPrefix + field;
        if (!ini.contains(section, key))
            continue;
        const StoredColumn stored = storedColumn(ini.value(section, key));
        if (stored.visible >= 0)
            grid.setColumnVisible(field, stored.visible == 1);
        if (stored.width > 0)
            grid.setColumnWidth(field, stored.width);
        if (stored.index >= 0)
            order << Stored{field, stored.index};
    }
    // Columns are placed from left to right. With A at 2, B at 0 and C at 1 the moves run B, C, A.
    // Equal indexes keep the grid's field order.
    std::stable_sort(order.begin(), order.end(), [](const Stored &a, const Stored &b) { return a.index < b.index; });
    for (const Stored &s : std::as_const(order))
        grid.moveColumn(s.field, qMin(s.index, int(grid.fields().size()) - 1));

    // A missing key leaves the grouping as it is, while an empty value clears it. The empty case
    // is handled apart because splitting an empty string gives one empty name, not an empty list.
    if (ini.contains(section, u"GroupFields")) {
        const QString groups = ini.value(section, u"GroupFields");
        grid.setGroupFields(groups.isEmpty() ? QStringList() : groups.split(u','));
    }
    if (ini.contains(section, u"SortField")) {
        const QString field = ini.value(section, u"SortField");
        const Qt::SortOrder o = ini.value(section, u"SortOrder").compare(u"desc", Qt::CaseInsensitive) == 0 ? Qt::DescendingOrder : Qt::AscendingOrder;
        // An empty field is passed on as a stored state of its own. A field the grid does not have
        // is skipped, so the current sorting stays.
        if (field.isEmpty() || grid.columnOf(field) >= 0)
            grid.sortBy(field, o);
    }
}

// Mode 1 stores through `store` into the file (other sections kept), mode 2 restores
// through `restore` when the file holds the section.
void layoutFile(int mode, const QString &fileName, const QString &section, const std::function<void(IniFile &)> &store,
                const std::function<void(const IniFile &)> &restore)
{
    if (mode == 1) {
        // The folder is never created here; storing into a missing one ends with a message before
        // any file is touched.
        if (!QFileInfo(fileName).absoluteDir().exists()) {
            gridmsg::plain(kMissingUses);
            return;
        }
        IniFile ini(Codepage::Windows1253);
        // The other sections come in with this load. If it fails the store stops, since saving
        // would replace them with the new section alone.
        if (!loadForStore(ini, fileName))
            return;
        store(ini);
        saveLayout(ini, fileName);
        return;
    }
    // Modes other than 1 and 2 do nothing. Restoring is silent when the file or section is missing
    // or the file cannot be read, and the view keeps its current layout.
    if (mode != 2 || !QFileInfo::exists(fileName))
        return;
    IniFile ini;
    if (!ini.load(fileName, Codepage::Windows1253) || !ini.containsSection(section))
        return;
    restore(ini);
}

// The view name is the section name, so it must be the same when storing and restoring. The
// callbacks capture by reference, which works because layoutFile runs them before it returns.
void gridLayout(int mode, const QString &fileName, DataGrid *view, const QString &viewName)
{
    if (!view)
        return;
    layoutFile(
        mode, fileName, viewName, [&](IniFile &ini) { storeGrid(ini, viewName, *view); }, [&](const IniFile &ini) { restoreGrid(ini, viewName, *view); });
}

// A plain table's columns under the grid's keys: its logical columns named by `fields`.
void storeHeader(IniFile &ini, const QString &section, const QHeaderView &header, const QStringList &fields)
{
    ini.setValue(section, u"Version", QStringLiteral("1"));
    // Fields are matched to logical columns by position, and a surplus on either side is ignored.
    // Unlike storeGrid this removes no old keys.
    for (int c = 0; c < qMin(int(fields.size()), header.count()); ++c)
        ini.setValue(section, kColumnPrefix + fields.at(c),
                     QStringLiteral("%1,%2,%3").arg(header.visualIndex(c)).arg(header.isSectionHidden(c) ? 0 : 1).arg(header.sectionSize(c)));
}

void restoreHeader(const IniFile &ini, const QString &section, QHeaderView &header, const QStringList &fields)
{
    QList<QPair<int, int>> order; // stored visual index, logical column
    for (int c = 0; c < qMin(int(fields.size()), header.count()); ++c) {
        const QString key = kColumnPrefix + fields.at(c);
        if (!ini.contains(section, key))
            continue;
        const StoredColumn stored = storedColumn(ini.value(section, key));
        if (stored.visible >= 0)
            header.setSectionHidden(c, stored.visible == 0);
        if (stored.width > 0)
            header.resizeSection(c, stored.width);
        if (stored.index >= 0)
            order << qMakePair(stored.index, c);
    }
    std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // moveSection works on visual positions, so the column's present position is looked up at each
    // move, as the earlier moves may have shifted it.
    for (const auto &[index, c] : std::as_const(order))
        header.moveSection(header.visualIndex(c), qMin(index, header.count() - 1));
}

} // namespace

// The sink stays in force until the next call; an empty one brings the tray messages back.
void setGridHintSink(GridHintSink sink) { hintSink() = std::move(sink); }

namespace {
void showChooser(QDialog *chooser)
{
    showHint(QStringLiteral("Διαμόρφωση Στηλών Πίνακα"),
             QStringLiteral("Drag & Drop τα πεδία που επιθυμείτε,\nαπό και πρός την φόρμα Διαμόρφωσης."), 10000);
    chooser->setWindowTitle(QStringLiteral("Διαμόρφωση Στηλών"));
    // The caption goes to the first tab of the first tab widget found; a chooser without tabs is
    // shown as it is.
    if (auto *tabs = chooser->findChild<QTabWidget *>())
        tabs->setTabText(0, QStringLiteral("Ενεργές Στήλες"));
    chooser->show();
    // A chooser that is already open gets no new window from show, so raise brings it in front of
    // the others.
    chooser->raise();
}
} // namespace

void ShowColumnCustomization(DataGrid *view)
{
    if (view)
        showChooser(view->columnChooser());
}

void ShowColumnCustomization(ColumnChooser *chooser)
{
    if (chooser)
        showChooser(chooser);
}

void ShowColumnCustomizationServerMode(DataGrid *view) { ShowColumnCustomization(view); }

void ShowPivotCustomization(PivotGrid *grid)
{
    if (!grid)
        return;
    showHint(QStringLiteral("Διαμόρφωση Στηλών Pivot"), QStringLiteral("Διπλό κλίκ ή Επιλογή και Πρόσθεση τα πεδία που επιθυμείτε"), 10000);
    QDialog *chooser = grid->fieldChooser();
    chooser->setWindowTitle(QStringLiteral("Διαμόρφωση Στηλών"));
    chooser->show();
    // Applied on each call, so a size the user gave the window earlier is reset to 200 by 300.
    chooser->resize(200, 300);
    chooser->raise();
}

// The fields of a table that quick editing must not change, such as ids, codes, entry dates and
// running totals. The table name is matched exactly, case included; any other name gives an empty
// list, and then nothing is locked.
QStringList computedColumns(const QString &tableName)
{
    if (tableName == u"Products")
        return {QStringLiteral("Product_id"),          QStringLiteral("Product_code"),           QStringLiteral("Product_dateofEntry"),
                QStringLiteral("Product_dateofChange"), QStringLiteral("Product_Waiting"),        QStringLiteral("Product_TotalQuantity"),
                QStringLiteral("Product_BlockedQuantity"), QStringLiteral("Product_FreeQuantity"), QStringLiteral("Product_dateLastImport"),
                QStringLiteral("Product_dateLastExport"), QStringLiteral("Product_PriceLastBuy"), QStringLiteral("Product_PriceLastSale"),
                QStringLiteral("Product_ProodeftikhImport"), QStringLiteral("Product_ProodeftikhExport"), QStringLiteral("Product_SumImport"),
                QStringLiteral("Product_SumExport"),     QStringLiteral("Product_ValueImport"),     QStringLiteral("Product_ValueExport")};
    if (tableName == u"Customers")
        return {QStringLiteral("Customer_id"),          QStringLiteral("Customer_code"),           QStringLiteral("Customer_dateofEntry"),
                QStringLiteral("customer_balance"),     QStringLiteral("customer_xrewsh_dateoflast"), QStringLiteral("customer_xrewsh_proodeftika"),
                QStringLiteral("customer_sumTziros"),   QStringLiteral("customer_miktoKerdos"),    QStringLiteral("customer_VouchersCounter"),
                QStringLiteral("customer_VouchersSum"), QStringLiteral("customer_pistwsh_proodeftika"), QStringLiteral("customer_pistwsh_dateoflast"),
                QStringLiteral("customer_ekkremhBills"), QStringLiteral("customer_expiredBills"),  QStringLiteral("customer_pistwtikaCounter"),
                QStringLiteral("customer_pistwtikaSum"), QStringLiteral("customer_plafon")};
    return {};
}

// Only adds locks. Calling it for another table on the same view leaves the earlier locks in
// place.
void LockComputedColumns(DataGrid *view, const QString &tableName)
{
    if (!view)
        return;
    for (const QString &field : computedColumns(tableName))
        view->setColumnLocked(field, true); // a column the view lacks is skipped
}

void LockComputedColumnsServerMode(DataGrid *view, const QString &tableName) { LockComputedColumns(view, tableName); }

void SetGridQuickEdit(DataGrid *view, bool editing, const QString &tableName)
{
    if (!view)
        return;
    view->setEditing(editing);
    // These navigation settings and the locks below apply whether editing is switched on or off;
    // the flag reaches only setEditing.
    view->view()->enterMovesToNextCell = true;
    view->view()->tabFocusesCells = true;
    view->view()->wrapFocusToNextRow = true;
    LockComputedColumns(view, tableName);
}

void SetGridQuickEditServerMode(DataGrid *view, bool editing, const QString &tableName) { SetGridQuickEdit(view, editing, tableName); }

void StoreRestoreGridLayout(int mode, const QString &fileName, DataGrid *view, const QString &viewName)
{
    gridLayout(mode, fileName, view, viewName);
}

void StoreRestoreServerModeGridLayout(int mode, const QString &fileName, DataGrid *view, const QString &viewName)
{
    gridLayout(mode, fileName, view, viewName);
}

// For a plain table the caller names the columns: fields must follow the model's column order,
// because entry n describes logical column n.
void StoreRestoreGridLayout(int mode, const QString &fileName, QTableView *view, const QStringList &fields, const QString &viewName)
{
    if (!view)
        return;
    QHeaderView &header = *view->horizontalHeader();
    layoutFile(
        mode, fileName, viewName, [&](IniFile &ini) { storeHeader(ini, viewName, header, fields); },
        [&](const IniFile &ini) { restoreHeader(ini, viewName, header, fields); });
}

void StoreRestorePivotLayout(int mode, const QString &fileName, PivotGrid *grid, const QString &)
{
    if (!grid)
        return;
    // The section is the pivot grid's object name, and the view name passed in is ignored. The
    // object name must therefore be the same at storing and restoring. What goes into the section
    // is decided by the pivot grid itself.
    const QString section = grid->objectName();
    layoutFile(
        mode, fileName, section, [&](IniFile &ini) { grid->storeLayout(ini, section); }, [&](const IniFile &ini) { grid->restoreLayout(ini, section); });
}

QString tableLayoutFile(const QString &userName)
{
    // One file per user in the Uses folder, with the views as sections inside it. The user name is
    // passed through safeFilePart before it becomes part of the path.
    return QDir(Workstation::usesFolder()).filePath(QStringLiteral("TableData_") + safeFilePart(userName) + QStringLiteral(".grd"));
}

QString pivotLayoutFile(const QString &userName)
{
    // Kept under its own prefix, so a user's pivot layouts and table layouts never share a file.
    return QDir(Workstation::usesFolder()).filePath(QStringLiteral("PivotData_") + safeFilePart(userName) + QStringLiteral(".grd"));
}

} // namespace kovira
