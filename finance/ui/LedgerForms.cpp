/*
 * Edits the chart of accounts and the ledger journals, both on top of a shared reference list
 * form. The accounts window puts the list on one tab and the focused row's editors on a second;
 * both work on the same table model, so typing in an editor changes the row there, and saving is
 * left to the base form. One row number links the editors to the table: it is -1 while they are
 * being filled, so that filling them is not taken for typing. Accounts with movements get locked
 * editors. The journals window adds only its answer to a refused delete.
 */
#include "finance/ui/LedgerForms.h"

#include "core/model/session/Session.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "database/DbError.h"
#include "finance/procedures/LedgerProcedures.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using reference::currentSession;
using reference::mainDatabase;

namespace {

// These names are used both to read and write the table's columns and as the editors' dataField
// property, so they have to match the fields of the accounts spec.
const QString Code = QStringLiteral("Account_code");
const QString Description = QStringLiteral("Account_Description");
const QString Info = QStringLiteral("Account_Info");
const QString Kind = QStringLiteral("Account_AccountType_id");

QLineEdit *boundLine(QWidget *parent, const QString &name, const QString &field)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setProperty("dataField", field);
    return e;
}

} // namespace

TAccounts_form::TAccounts_form(QWidget *parent) : TAccounts_form(mainDatabase(), currentSession(), parent) {}

TAccounts_form::TAccounts_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, finance::accountsSpec(),
                        {QStringLiteral("Accounts_form"), QStringLiteral(" Λογιστικό Σχέδιο"), QString(),
                         QStringLiteral("Είστε σίγουρος για τη διαγραφή του λογαριασμού ;"),
                         QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία.")},
                        parent)
{
    setObjectName(QStringLiteral("Accounts_form"));
    setProperty("formClass", QStringLiteral("TAccounts_form"));
    m_header->hide();
    m_grid->setObjectName(QStringLiteral("Accounts_grid"));

    // The list moves into the first tab; the editors of the focused account into the second.
    auto *lay = static_cast<QVBoxLayout *>(layout());
    // The grid's position is read before the grid is taken out, so that the tab widget can be
    // inserted at the same place in the base form's layout. The cast above relies on that layout
    // being a QVBoxLayout.
    const int at = lay->indexOf(m_grid);
    lay->removeWidget(m_grid);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    auto *listPage = new QWidget(m_pages);
    listPage->setObjectName(QStringLiteral("List_tab"));
    auto *listLay = new QVBoxLayout(listPage);
    listLay->addWidget(m_grid);
    m_pages->addTab(listPage, QStringLiteral("Λογιστικό Σχέδιο"));

    auto *editPage = new QWidget(m_pages);
    editPage->setObjectName(QStringLiteral("Edit_tab"));
    auto *editLay = new QVBoxLayout(editPage);
    m_basic = new QGroupBox(QStringLiteral(" Βασικά Στοιχεία "), editPage);
    m_basic->setObjectName(QStringLiteral("BasicData_grp"));
    auto *form = new QFormLayout(m_basic);
    m_code = boundLine(m_basic, QStringLiteral("Account_code_txt"), Code);
    m_description = boundLine(m_basic, QStringLiteral("Account_Description_txt"), Description);
    m_id = new QLineEdit(m_basic);
    m_id->setObjectName(QStringLiteral("Account_id_txt"));
    m_id->setReadOnly(true);
    m_id->setFocusPolicy(Qt::NoFocus);
    m_type = new QComboBox(m_basic);
    m_type->setObjectName(QStringLiteral("AccountType_cmb"));
    m_type->setProperty("dataField", Kind);
    m_info = new QPlainTextEdit(m_basic);
    m_info->setObjectName(QStringLiteral("Account_Info_txt"));
    m_info->setProperty("dataField", Info);
    form->addRow(QStringLiteral("Κωδικός :"), m_code);
    form->addRow(QStringLiteral("Περιγραφή :"), m_description);
    form->addRow(QStringLiteral("Α.Α. :"), m_id);
    form->addRow(QStringLiteral("Τύπος :"), m_type);
    form->addRow(QStringLiteral("Επεξήγηση :"), m_info);
    editLay->addWidget(m_basic);
    editLay->addStretch(1);
    m_pages->addTab(editPage, QStringLiteral("Επεξεργασία"));
    lay->insertWidget(at, m_pages, 1);

    m_new->setToolTip(QStringLiteral("Δημιουργία Νέας Εγγραφής"));
    m_delete->setToolTip(QStringLiteral("Διαγραφή επιλεγμένου"));
    m_store->setToolTip(QStringLiteral("Αποθήκευση Αλλαγών ενεργής καρτέλας"));
    m_refresh = m_bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Ανανέωση"));
    m_refresh->setToolTip(QStringLiteral("Ανανέωση της καρτέλας"));
    connect(m_refresh, &QPushButton::clicked, this, &TAccounts_form::refresh);
    // After the frame's new row, its editors.
    connect(m_new, &QPushButton::clicked, this, &TAccounts_form::showEditPage);
    // With a null receiver this drops every connection of the signal, so it has to stand before
    // the next connect. Without it, handlers connected earlier would run beside deleteAccount() on
    // the same click.
    disconnect(m_delete, &QPushButton::clicked, nullptr, nullptr);
    connect(m_delete, &QPushButton::clicked, this, &TAccounts_form::deleteAccount);
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, &TAccounts_form::showEditPage);
    // Page 1 is the edit tab because it is added second. The editors are filled on arrival, so
    // changing the focused row in the list costs no movement query.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1)
            showFocused();
    });

    // These signals also fire when code sets the text, not only on typing; writeBack() tells the
    // two apart by m_editRow.
    connect(m_code, &QLineEdit::textChanged, this, [this](const QString &t) { writeBack(Code, t); });
    connect(m_description, &QLineEdit::textChanged, this, [this](const QString &t) { writeBack(Description, t); });
    connect(m_info, &QPlainTextEdit::textChanged, this, [this] { writeBack(Info, m_info->toPlainText()); });
    // The first entry carries no id, so its data converts to 0 and the field is written as null; a
    // kind with id 7 is written as 7.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int i) {
        const QVariant id = m_type->itemData(i);
        writeBack(Kind, id.toLongLong() > 0 ? id : QVariant());
    });
    move(0, 0);
    // Comes last so that any override of this class it reaches finds its widgets built. A virtual
    // call made from the base constructor would not reach these overrides at all.
    reload();
}

void TAccounts_form::refreshLookups()
{
    m_kinds.load(m_db);
    // Clearing and refilling the combo box changes its current index and so fires the write-back.
    // With a row still attached, its kind would be overwritten with null. The editors stay
    // detached until showFocused() runs again.
    m_editRow = -1;
    m_type->clear();
    m_type->addItem(QString(), QVariant());
    for (const finance::AccountTypeTree::Kind &k : m_kinds.leaves())
        m_type->addItem(m_kinds.path(k.id), k.id);
}

void TAccounts_form::updateButtons()
{
    // The base runs first, so whatever it decides about grid editing is overruled below.
    ReferenceListForm::updateButtons();
    // The list only shows; typing happens in the edit tab.
    m_grid->setEditing(false);
}

void TAccounts_form::refresh()
{
    // With the list tab in front the editors may stay stale, because switching to the edit tab
    // fills them anyway.
    reload();
    if (m_pages->currentIndex() == 1)
        showFocused();
}

void TAccounts_form::showEditPage()
{
    // Selecting the page that is already current emits no currentChanged, so the editors have to
    // be filled directly here.
    if (m_pages->currentIndex() == 1)
        showFocused();
    else
        m_pages->setCurrentIndex(1);
}

void TAccounts_form::writeBack(const QString &field, const QVariant &value)
{
    // Ignores the change when no row is attached, when the row number no longer fits the table, or
    // when the value is already there; the last case also spares a needless button update.
    if (m_editRow < 0 || m_editRow >= m_table->rowCount() || m_table->value(m_editRow, field) == value)
        return;
    m_table->setValue(m_editRow, field, value);
    updateButtons();
}

void TAccounts_form::showFocused()
{
    m_editRow = -1; // no write-back while the editors are filled
    const int row = m_grid->focusedRow();
    const bool has = row >= 0 && row < m_table->rowCount();
    m_code->setText(has ? m_table->value(row, Code).toString() : QString());
    m_description->setText(has ? m_table->value(row, Description).toString() : QString());
    // A new row has no database id to show yet, so the box stays empty.
    m_id->setText(has && !m_table->isNew(row) ? QString::number(m_table->id(row)) : QString());
    m_info->setPlainText(has ? m_table->value(row, Info).toString() : QString());
    // A null kind converts to 0. A kind that is not among the entries gives -1 from findData and
    // falls back to entry 0, the one without an id.
    const int kind = has ? m_type->findData(m_table->value(row, Kind).toLongLong()) : -1;
    m_type->setCurrentIndex(kind < 0 ? 0 : kind);
    // Editing needs a focused row and an enabled store button. Only a stored account is then
    // checked for movements, since a new one has no id to ask about; if the query fails, the
    // editors stay locked.
    bool editable = has && m_store->isEnabled();
    if (editable && !m_table->isNew(row)) {
        try {
            editable = !finance::accountHasMovements(m_db, m_table->id(row));
        } catch (const DbError &e) {
            showError(e.message());
            editable = false;
        }
    }
    m_basic->setEnabled(editable);
    // Attached only now, after the last editor is set; any earlier and the fills above would be
    // written back.
    if (has)
        m_editRow = row;
}

void TAccounts_form::afterStore()
{
    // The code is read before the reload because row numbers may differ afterwards, and a new
    // account had no id to find it by. If several rows share the code, the last one gets the
    // focus.
    const QString code = m_grid->focusedRow() >= 0 ? m_table->value(m_grid->focusedRow(), Code).toString() : QString();
    reload();
    for (int r = 0; r < m_table->rowCount(); ++r)
        if (m_table->value(r, Code).toString() == code)
            m_grid->setFocusedRow(r);
    if (m_pages->currentIndex() == 1)
        showFocused();
}

void TAccounts_form::deleteAccount()
{
    const int row = m_grid->focusedRow();
    if (!m_delete->isEnabled() || row < 0)
        return;
    if (ShowMessageBox(m_texts.caption, m_texts.deleteQuestion, QString(), true, true, false, QStringLiteral("Question")) == mrYes) {
        try {
            // Only a result of 1 counts as deleted; any other value is reported as an account with
            // linked movements. A database error shows its own message instead.
            const int result = m_table->remove(row);
            ShowMessageBox(m_texts.caption,
                           result == 1 ? m_texts.deleteDone : QStringLiteral("Η διαγραφή δεν θα ολοκληρωθεί γιατί κινήσεις συνδεμένες."), QString(),
                           false, false, true, result == 1 ? QStringLiteral("Done") : QStringLiteral("Error"));
        } catch (const DbError &e) {
            showError(e.message());
        }
    }
    // Also after No: the list shows what the database holds.
    refresh();
}

TAccounts_Calendars_edit_form::TAccounts_Calendars_edit_form(QWidget *parent)
    : TAccounts_Calendars_edit_form(mainDatabase(), currentSession(), parent)
{
}

TAccounts_Calendars_edit_form::TAccounts_Calendars_edit_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, finance::calendarsAccountsSpec(),
                        {QStringLiteral("Accounts_Calendars_edit_form"), QStringLiteral(" Ημερολόγια Γενικής Λογιστικής"), QString(),
                         QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;"), QString()},
                        parent)
{
    setObjectName(QStringLiteral("Accounts_Calendars_edit_form"));
    setProperty("formClass", QStringLiteral("TAccounts_Calendars_edit_form"));
    m_header->hide();
    m_grid->setObjectName(QStringLiteral("CalendarsAccounts_grid"));
    reload();
}

// Stays silent on success and explains only a refusal. The reload runs in both cases, so the list
// again shows the stored journals.
void TAccounts_Calendars_edit_form::afterDelete(int result)
{
    if (result != 1)
        ShowMessageBox(m_texts.caption, QStringLiteral("Η διαγραφή δεν θα ολοκληρωθεί γιατί κωδικοί παραστατικών συνδέονται με το ημερολόγιο."),
                       QString(), false, false, true, QStringLiteral("Error"));
    reload();
}

KOVIRA_REGISTER_FORM(TAccounts_form);
KOVIRA_REGISTER_FORM(TAccounts_Calendars_edit_form);

} // namespace kovira
