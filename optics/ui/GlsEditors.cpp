/*
 * Edits the lens price tables of a manufacturer or of one of its types in a grid; one form class
 * serves every GlsTable through its GlsTableSpec. openFor() sets the owner and reload() reads the
 * rows and drop-down entries. Typing marks a row in m_changed, and storeRow() writes it when the
 * focus leaves it, on the store button or on closing. Deleting and pasting go to the database and
 * then read the table again. The enabled state of the buttons stands for the user's rights and is
 * tested before adding, storing and deleting.
 */
#include "optics/ui/GlsEditors.h"

#include "core/model/rights/Rights.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "reference/ui/links/LookupDelegate.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira::optics {

namespace GlsText {
QString copied(int count) { return QStringLiteral("Copied to clipboard %1 Items").arg(count); }
QString inClipboard(int count) { return QStringLiteral("There are %1 Items in the clipboard").arg(count); }
QString pasted(int written, int skipped)
{
    // The second line appears only when something was skipped: pasted(3, 0) gives one line,
    // pasted(3, 2) gives two.
    QString text = QStringLiteral("Επικολλήθηκαν %1 εγγραφές.").arg(written);
    if (skipped > 0)
        text += QStringLiteral("\nΠαραλείφθηκαν %1: υπάρχουν ήδη στον τύπο ή ανήκουν σε άλλον κατασκευαστή.").arg(skipped);
    return text;
}
} // namespace GlsText

namespace {

// The clipboards of the two offer kinds, for as long as the program runs: the offers as a
// copy read them, one line each for the paste.
struct OfferClipboard {
    // Turns true at the first copy that succeeds and is not reset afterwards, so pasteClick()
    // tests the lines as well.
    bool filled = false;
    QStringList lines;
};
OfferClipboard &clipboard(GlsTable table)
{
    // Function statics, so the contents outlive the window that copied them and can be pasted in
    // another. Any table other than AddsConnect gets the category clipboard; only the two offer
    // editors have the buttons that lead here.
    static OfferClipboard adds, categories;
    return table == GlsTable::AddsConnect ? adds : categories;
}

struct EditorText {
    QString caption, title, note, deleteQuestion;
};
EditorText textOf(GlsTable t)
{
    const QString addsNote = QStringLiteral("Εμφανίζονται οι καταχωρημένες Πρόσθετες Αξίες.\nΑλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές.");
    const QString categoriesNote = QStringLiteral("Εμφανίζονται οι καταχωρημένες Κατηγορίες.\nΑλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές.");
    const QString addQuestion = QStringLiteral("Είστε σίγουρος για τη διαγραφή της πρόσθετης αξίας ;");
    const QString categoryQuestion = QStringLiteral("Είστε σίγουρος για τη διαγραφή της κατηγορίας ;");
    // Prices leaves the switch and takes the texts after it, which also gives every path a return
    // value.
    switch (t) {
    case GlsTable::Adds:
        return {QStringLiteral(" Πρόσθετες Αξίες Κατασκευαστή "), QStringLiteral("Πρόσθετες Αξίες"), addsNote, addQuestion};
    case GlsTable::AddsConnect:
        return {QStringLiteral(" Πρόσθετες Αξίες Τύπου "), QStringLiteral("Πρόσθετες Αξίες"), addsNote, addQuestion};
    case GlsTable::Categories:
        return {QStringLiteral(" Κατηγορίες "), QStringLiteral("Κατηγορίες "), categoriesNote, categoryQuestion};
    case GlsTable::CategoriesConnect:
        return {QStringLiteral(" Κατηγορίες Τύπου "), QStringLiteral("Κατηγορίες"), categoriesNote, categoryQuestion};
    case GlsTable::Prices:
        break;
    }
    return {QStringLiteral(" Αξίες Τύπου "), QStringLiteral("Αξίες Λιανικής και Χονδρικής "),
            QStringLiteral("Εμφανίζονται οι καταχωρημένες Αξίες.\nΑλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές."),
            QStringLiteral("Είστε σίγουρος για τη διαγραφή της τιμής ;")};
}

GridColumn col(const QString &field, const QString &caption, ColumnType type = ColumnType::Text, int decimals = 2)
{
    // Two decimals unless the caller says otherwise, as the percentage column does with 0.
    GridColumn c(field, caption, type);
    c.decimals = decimals;
    return c;
}

// The grid's columns: the key (hidden), then what the user types.
QList<GridColumn> columnsOf(const GlsTableSpec &t)
{
    // The key must stay the first column: storeRow() and delete_btnClick() read it by index 0, and
    // storeRow() writes a new id back there.
    GridColumn key(t.key, QString(), ColumnType::Integer);
    key.visible = false;
    key.readOnly = true;
    QList<GridColumn> c{key};
    switch (t.table) {
    case GlsTable::Adds:
        c << col(QStringLiteral("GlAdd_Title"), QStringLiteral("Περιγραφή"));
        break;
    case GlsTable::Categories:
        c << col(QStringLiteral("GlCategory_Title"), QStringLiteral("Περιγραφή"));
        break;
    case GlsTable::AddsConnect:
        // The id columns hold numbers, but the user sees titles: reload() gives the LookupDelegate
        // the list for them.
        c << col(QStringLiteral("GlAddConnect_GlAdd_id"), QStringLiteral("Περιγραφή"), ColumnType::Integer)
          << col(QStringLiteral("GlAddConnect_price"), QStringLiteral("Αξία"), ColumnType::Money)
          << col(QStringLiteral("GlAddConnect_percentage"), QStringLiteral("Ποσοστό"), ColumnType::Decimal, 0);
        break;
    case GlsTable::CategoriesConnect:
        c << col(QStringLiteral("GlCategoryConnect_GlCategory_id"), QStringLiteral("Περιγραφή"), ColumnType::Integer);
        break;
    case GlsTable::Prices: {
        c << col(QStringLiteral("GlPrice_GlCategory_id"), QStringLiteral("Κατηγορία"), ColumnType::Integer)
          << col(QStringLiteral("GlPrice_DiametrosFrom"), QStringLiteral("Διαμ.Από"), ColumnType::Integer)
          << col(QStringLiteral("GlPrice_DiametrosTo"), QStringLiteral("Διαμ.Έως"), ColumnType::Integer)
          << col(QStringLiteral("GlPrice_Sph"), QStringLiteral("SPH"), ColumnType::Decimal);
        const char *bands[] = {"00", "02", "24", "46", "68"};
        // The field names are put together from the band: 24 gives GlPrice_Cyl24_lianikhs with the
        // caption CYL 24 Λιανικής. They have to agree with the names in the table's spec, since
        // storeRow() looks up each spec column by name.
        for (const char *b : bands)
            c << col(QStringLiteral("GlPrice_Cyl%1_lianikhs").arg(QLatin1String(b)), QStringLiteral("CYL %1 Λιανικής").arg(QLatin1String(b)),
                     ColumnType::Money);
        // The test b == bands[0] compares pointers, which works because b is a copy of an array
        // element. It picks the shorter caption for the first band alone.
        for (const char *b : bands)
            c << col(QStringLiteral("GlPrice_Cyl%1_xodrikhs").arg(QLatin1String(b)),
                     QString::fromUtf8(b == bands[0] ? "CYL %1 Χονδ." : "CYL %1 Χονδρ.").arg(QLatin1String(b)), ColumnType::Money);
        break;
    }
    }
    return c;
}

// Serves the constructors that take only a parent. The DataModule instance must exist by then.
Database &mainDatabase() { return DataModule::instance()->Varnholt(); }

} // namespace

GlsEditorForm::GlsEditorForm(GlsTable table, Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_spec(glsTable(table))
{
    const EditorText text = textOf(table);
    setObjectName(m_spec.name + QStringLiteral("_form"));
    // Kept without an owner's name, as openFor() builds the title from it anew; names would pile
    // up if it extended the current title.
    m_caption = text.caption;
    setWindowTitle(m_caption);
    // Fixed size: it can be minimised, not resized.
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    // The form's questions and messages go through these two functions, so replacing them changes
    // how it talks to the user without touching the rest.
    ask = [this](const QString &q) { return confirmDialog(this, q); };
    tell = [this](const QString &t) { messageDialog(this, t); };

    auto *layout = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    auto *title = new QLabel(text.title, this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    title->setObjectName(QStringLiteral("title_lbl"));
    auto *note = new QLabel(text.note, this);
    note->setObjectName(QStringLiteral("note_lbl"));
    texts->addWidget(title);
    texts->addWidget(note);
    header->addLayout(texts, 1);
    if (table == GlsTable::AddsConnect || table == GlsTable::CategoriesConnect) {
        auto *copy = new QToolButton(this);
        copy->setObjectName(QStringLiteral("Copy"));
        copy->setText(QStringLiteral("Αντιγραφή"));
        copy->setToolTip(QStringLiteral("Αντιγραφή στο πρόχειρο"));
        connect(copy, &QToolButton::clicked, this, &GlsEditorForm::CopyClick);
        auto *paste = new QToolButton(this);
        paste->setObjectName(QStringLiteral("paste"));
        paste->setText(QStringLiteral("Επικόλληση"));
        paste->setToolTip(QStringLiteral("Επικόλληση από το πρόχειρο"));
        connect(paste, &QToolButton::clicked, this, &GlsEditorForm::pasteClick);
        header->addWidget(copy);
        header->addWidget(paste);
    }
    layout->addLayout(header);

    m_rows = new GridTableModel(columnsOf(m_spec), this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->quickFilterEdit()->hide();
    m_grid->setModel(m_rows);
    m_grid->setEditing(true);
    m_grid->view()->enterMovesToNextCell = true;
    m_grid->view()->wrapFocusToNextRow = true;
    m_lookups = new reference::LookupDelegate(m_grid->view());
    m_grid->view()->setItemDelegate(m_lookups);
    layout->addWidget(m_grid, 1);
    // Marks the rows the user changes. m_loading is set around the form's own writes to the model,
    // which would otherwise count as typing. The set holds row numbers; they stay right because
    // rows are only added at the end or replaced as a whole by reload(), which empties the set.
    connect(m_rows, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        if (!m_loading)
            for (int r = from.row(); r <= to.row(); ++r)
                m_changed.insert(r);
    });
    // Leaving a changed row writes it, as "Αποθήκευση" would.
    if (auto *sel = m_grid->view()->selectionModel())
        connect(sel, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &now, const QModelIndex &before) {
            // Moving to another column of the same row is not leaving it.
            if (before.isValid() && now.row() != before.row() && m_changed.contains(before.row()))
                storeRow(before.row());
        });

    auto *bar = new ButtonBar(this);
    m_new = bar->addNew(QStringLiteral("add_new"));
    m_new->setToolTip(QStringLiteral("Δημιουργία Νέας Εγγραφής"));
    m_delete = bar->addDelete(QStringLiteral("delete_btn"));
    m_delete->setToolTip(QStringLiteral("Διαγραφή επιλεγμένου"));
    m_store = bar->addStore(QStringLiteral("store_btn"));
    m_store->setToolTip(QStringLiteral("Αποθήκευση Αλλαγών ενεργής καρτέλας"));
    connect(m_new, &QPushButton::clicked, this, &GlsEditorForm::add_newClick);
    connect(m_delete, &QPushButton::clicked, this, &GlsEditorForm::delete_btnClick);
    connect(m_store, &QPushButton::clicked, this, [this] { store_btnClick(); });
    layout->addLayout(bar);
    // Prices has the most columns and gets the wider window. setFixedSize() then freezes what
    // resize() has just set.
    resize(table == GlsTable::Prices ? 1100 : 520, 460);
    setFixedSize(size());
    applyRights();
}

void GlsEditorForm::applyRights()
{
    FormRights rights;
    try {
        // The rights are those of one form, named by lensPriceFormName(), whichever table is being
        // edited.
        rights.apply(LoadFormRights(m_db, m_session.User_ID, lensPriceFormName()));
    } catch (const DbError &) {
        // No rights read: nothing may be written.
    }
    // Other methods read these enabled flags as the rights themselves: storeRow() refuses while
    // m_store is off, even when it is called for leaving a row. Disabling a button for another
    // reason would block its action too.
    m_new->setEnabled(rights.Security_New);
    m_delete->setEnabled(rights.Security_Delete);
    m_store->setEnabled(rights.Security_Store);
}

void GlsEditorForm::openFor(int manufacturerId, int manufacturerTypeId, const QString &name)
{
    // Both ids are set before reload(), which picks one of them by m_spec.ownerIsType.
    Manufacturer_id = manufacturerId;
    ManufacturerType_id = manufacturerTypeId;
    setWindowTitle(m_caption + QStringLiteral(" - [") + name + u']');
    reload();
}

void GlsEditorForm::reload()
{
    // While this is set, filling the model marks no rows. The normal path and the DbError path
    // both reach the reset at the end.
    m_loading = true;
    try {
        // Only the id of the table's owner is sent and the other is 0: a table that belongs to a
        // type gets ManufacturerType_id, the rest Manufacturer_id.
        const ProcResult r = proc::SelectGlsList(m_db, {.User_id = m_session.User_ID,
                                                         .Table = int(m_spec.table),
                                                         .Manufacturer_id = m_spec.ownerIsType ? 0 : Manufacturer_id,
                                                         .ManufacturerType_id = m_spec.ownerIsType ? ManufacturerType_id : 0});
        // The drop-down list is read once here: entries added elsewhere show after reopening.
        reference::LookupItems items;
        // The second result set is optional. Its columns are read by position, the value first and
        // the text to show second.
        if (r.resultSets.size() > 1)
            for (const QVariantList &row : r.resultSet(1).rows)
                items << qMakePair(row.value(0), row.value(1).toString());
        // The two title tables have nothing to look up. For the others, the first column of the
        // spec is the one that gets the list.
        const QString lookup = m_spec.table == GlsTable::Adds || m_spec.table == GlsTable::Categories ? QString() : m_spec.columns.first();
        // An offer whose surcharge or category is not in the list shows its number.
        if (!lookup.isEmpty())
            m_lookups->setItems(lookup, items);
        m_rows->loadResult(r.resultSet(0));
    } catch (const DbError &e) {
        // After a failed read the grid is emptied, so rows of an earlier owner do not stay under
        // the new title.
        m_rows->clear();
        tell(e.message());
    }
    // Values typed but not stored went with the old rows, so their marks go too; a mark left
    // behind would point at a different row.
    m_changed.clear();
    m_loading = false;
}

void GlsEditorForm::add_newClick()
{
    if (!m_new->isEnabled())
        return;
    QVariantList row;
    // One null for each column, the key included. storeRow() reads the null key as 0 and so takes
    // the row for a new one.
    for (int c = 0; c < m_rows->columnCount(); ++c)
        row << QVariant();
    m_rows->appendRow(row);
    // Written once something is typed into it: an untouched new row is not a row.
    m_grid->focusNewRow(m_rows->rowCount() - 1);
}

bool GlsEditorForm::storeRow(int row)
{
    // Nothing to write counts as success, so callers may pass any row, even an index outside the
    // grid. False means that a changed row is still not stored.
    if (row < 0 || row >= m_rows->rowCount() || !m_changed.contains(row))
        return true;
    if (!m_store->isEnabled())
        return false;
    const qint64 id = m_rows->value(row, 0).toLongLong();
    QVariantMap values;
    for (const QString &c : m_spec.columns) {
        const int i = m_rows->columnIndex(c);
        // A spec column the grid does not have is sent as null rather than left out.
        values.insert(c, i >= 0 ? m_rows->value(row, i) : QVariant());
    }
    // The owner is added only for a new row: the type where the table belongs to a type, otherwise
    // the manufacturer.
    if (id <= 0)
        values.insert(m_spec.owner, m_spec.ownerIsType ? ManufacturerType_id : Manufacturer_id);
    proc::StoreGlsRow_args a{};
    a.User_id = m_session.User_ID;
    a.Table = int(m_spec.table);
    a.Values = values;
    setGlsRowKey(a, m_spec.table, id);
    try {
        const ProcResult r = proc::StoreGlsRow(m_db, a);
        if (r.returnValue != GlsDone) {
            // The row stays in the grid for correction.
            const QString said = r.output(QStringLiteral("@Message")).toString();
            // The routine's own message comes first. Without one, GlsNoRight gets the text about
            // rights and any other code the text about a record not found.
            tell(!said.isEmpty() ? said
                 : r.returnValue == GlsNoRight ? QStringLiteral("Δεν έχετε δικαίωμα για αυτή την ενέργεια.")
                                               : QStringLiteral("Η εγγραφή δεν βρέθηκε."));
            return false;
        }
        // The returned id goes into the hidden key, so the next store of this row addresses the
        // same record instead of adding another. m_loading keeps this write from marking the row
        // again.
        m_loading = true;
        m_rows->setValue(row, 0, r.output(QStringLiteral("@New_id")));
        m_loading = false;
        m_changed.remove(row);
        return true;
    } catch (const DbError &e) {
        tell(e.message());
        return false;
    }
}

bool GlsEditorForm::store_btnClick() { return storeRow(m_grid->focusedRow()); }

void GlsEditorForm::delete_btnClick()
{
    const int row = m_grid->focusedRow();
    if (!m_delete->isEnabled() || row < 0 || row >= m_rows->rowCount())
        return;
    if (!ask(textOf(m_spec.table).deleteQuestion))
        return;
    const qint64 id = m_rows->value(row, 0).toLongLong();
    // A row that was never stored has no key and nothing to delete in the database; reload() alone
    // takes it off the grid.
    if (id > 0) {
        proc::DeleteGlsRow_args a{};
        a.User_id = m_session.User_ID;
        a.Table = int(m_spec.table);
        setGlsRowKey(a, m_spec.table, id);
        try {
            if (proc::DeleteGlsRow(m_db, a).returnValue != GlsDone) {
                tell(QStringLiteral("Δεν έχετε δικαίωμα για αυτή την ενέργεια."));
                // No reload after a refusal or an error, so the grid keeps its rows and what was
                // typed in them.
                return;
            }
        } catch (const DbError &e) {
            tell(e.message());
            return;
        }
    }
    reload();
}

void GlsEditorForm::CopyClick()
{
    OfferClipboard &clip = clipboard(m_spec.table);
    // Emptied first, so a copy that fails leaves nothing to paste instead of an older set.
    clip.lines.clear();
    try {
        // The offers are read from the database and not from the grid, so values typed but not yet
        // stored are not copied.
        const ProcResult r = proc::SelectGlsList(m_db, {.User_id = m_session.User_ID, .Table = int(m_spec.table), .ManufacturerType_id = ManufacturerType_id});
        const ResultSet &rs = r.resultSet(0);
        for (int i = 0; i < rs.rowCount(); ++i) {
            // One offer per line as id;price;percentage: id 12, price 35.5 and percentage 10 give
            // 12;35.5;10. A null price leaves its place empty, 12;;10, so the positions hold. A
            // category offer is its id alone.
            if (m_spec.table == GlsTable::AddsConnect)
                clip.lines << QStringLiteral("%1;%2;%3")
                                  .arg(rs.value(i, QStringLiteral("GlAddConnect_GlAdd_id")).toLongLong())
                                  .arg(rs.value(i, QStringLiteral("GlAddConnect_price")).toString(),
                                       rs.value(i, QStringLiteral("GlAddConnect_percentage")).toString());
            else
                clip.lines << QString::number(rs.value(i, QStringLiteral("GlCategoryConnect_GlCategory_id")).toLongLong());
        }
        clip.filled = true;
    } catch (const DbError &e) {
        tell(e.message());
        return;
    }
    tell(GlsText::copied(int(clip.lines.size())));
}

void GlsEditorForm::pasteClick()
{
    // A paste does not empty the clipboard, so the same offers can go into several types one after
    // the other.
    const OfferClipboard &clip = clipboard(m_spec.table);
    if (!clip.filled || clip.lines.isEmpty()) {
        tell(GlsText::NothingToPaste);
        return;
    }
    tell(GlsText::inClipboard(int(clip.lines.size())));
    try {
        // All lines go in one call, joined by newlines, and the routine reports through @Written
        // and @Skipped how many it took and how many it left out.
        const ProcResult r = proc::PasteGlsOffers(m_db, {.User_id = m_session.User_ID,
                                                          .Table = int(m_spec.table),
                                                          .ManufacturerType_id = ManufacturerType_id,
                                                          .Offers = clip.lines.join(u'\n'),
                                                          .Written = {},
                                                          .Skipped = {}});
        if (r.returnValue != GlsDone)
            tell(QStringLiteral("Δεν έχετε δικαίωμα για αυτή την ενέργεια."));
        else
            tell(GlsText::pasted(r.output(QStringLiteral("@Written")).toInt(), r.output(QStringLiteral("@Skipped")).toInt()));
    } catch (const DbError &e) {
        tell(e.message());
    }
    // Reached after success, refusal and error alike, so the grid shows what the database holds
    // now.
    reload();
}

void GlsEditorForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // close() leads to closeEvent(), so Escape also tries to write the focused row and leaves
        // the window open if that is refused.
        close();
        return;
    }
    ModuleForm::keyPressEvent(event);
}

void GlsEditorForm::closeEvent(QCloseEvent *event)
{
    // A typed row is written before the window goes, as leaving the row would.
    if (!m_changed.isEmpty() && m_store->isEnabled() && !storeRow(m_grid->focusedRow())) {
        // storeRow() has already shown the reason, and the row stays open for correction. The
        // condition tests m_store first because storeRow() returns false without the right to
        // store, and a changed row in focus would then keep the window from closing.
        event->ignore();
        return;
    }
    ModuleForm::closeEvent(event);
}

} // namespace kovira::optics

namespace kovira {

// These constructors pass the main database and the current session on to the ones that take all
// three arguments. Session::current() is dereferenced at once, so a form may be created this way
// only while a session exists.
TGlsAdds_form::TGlsAdds_form(QWidget *parent) : TGlsAdds_form(optics::mainDatabase(), *Session::current(), parent) {}
TGlsAddsConnect_form::TGlsAddsConnect_form(QWidget *parent) : TGlsAddsConnect_form(optics::mainDatabase(), *Session::current(), parent) {}
TGlsCategories_form::TGlsCategories_form(QWidget *parent) : TGlsCategories_form(optics::mainDatabase(), *Session::current(), parent) {}
TGlsCategoriesConnect_form::TGlsCategoriesConnect_form(QWidget *parent)
    : TGlsCategoriesConnect_form(optics::mainDatabase(), *Session::current(), parent)
{
}
TGlsPrices_form::TGlsPrices_form(QWidget *parent) : TGlsPrices_form(optics::mainDatabase(), *Session::current(), parent) {}

KOVIRA_REGISTER_FORM(TGlsAdds_form);
KOVIRA_REGISTER_FORM(TGlsAddsConnect_form);
KOVIRA_REGISTER_FORM(TGlsCategories_form);
KOVIRA_REGISTER_FORM(TGlsCategoriesConnect_form);
KOVIRA_REGISTER_FORM(TGlsPrices_form);

} // namespace kovira
