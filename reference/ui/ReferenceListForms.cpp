/*
 * Provides the setup editors for shops, shop groups, storages, voucher design and transaction
 * kinds on top of the common list form. The simpler ones supply a table spec, texts and lookups;
 * storages adds a memo tied to the focused row, and the design form changes with its family and
 * may ask before storing. The transactions editor keeps a second table of account lines in step
 * with the focused kind. There m_accountsKind records whose lines are loaded, and m_linesStored
 * tells the closing code whether the lines were written after the kinds.
 */
#include "reference/ui/ReferenceListForms.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/rights/Rights.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "reference/model/ReferenceLookups.h"
#include "reference/model/ReferenceTables.h"
#include "reference/ui/CountersForms.h"
#include "reference/ui/catalog/CatalogForms.h"
#include "reference/ui/links/LinkForms.h"
#include "reference/ui/links/LookupDelegate.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kovira {

using namespace reference;

namespace {

const QString StorageInfo = QStringLiteral("storage_info");

// Replaces the choices column by column; a field that is not in the given lookups keeps what the
// delegate already has.
void setLookups(LookupDelegate *delegate, const ColumnLookups &lookups)
{
    for (const auto &[field, items] : lookups)
        delegate->setItems(field, items);
}

} // namespace

void Tshops_form::refreshLookups() { setLookups(m_lookups, shopsLookups(m_db, m_session.Company_ID)); }

void Tstorages_form::refreshLookups() { setLookups(m_lookups, storagesLookups(m_db, m_session.Company_ID)); }

// Depends on m_family, which applyPresets must therefore set before it reloads.
void TVouchersDesign_Form::refreshLookups() { setLookups(m_lookups, voucherCodeLookups(m_db, m_session.Company_ID, m_family)); }

Tshops_form::Tshops_form(QWidget *parent) : Tshops_form(mainDatabase(), currentSession(), parent) {}

// The texts end with deleteDone, so deleteRefused stays empty and a delete answered with 2 shows
// no message.
Tshops_form::Tshops_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, shopsSpec(),
                        {QStringLiteral("shops_form"), QStringLiteral("Διαχείριση Υποκαταστημάτων"),
                         QStringLiteral("Καρτέλα  Επεξεργασίας  Καταστημάτων"),
                         QStringLiteral("Είστε σίγουρος για τη διαγραφή του επιλεγμένου υποκαταστήματος ;"),
                         QStringLiteral("Η διαγραφή του υποκαταστήματος ολοκληρώθηκε με επιτυχία.")},
                        parent)
{
    setObjectName(QStringLiteral("shops_form"));
    auto *company = new QLabel(QStringLiteral("Εταιρία : ") + session.Company_Name, this);
    company->setObjectName(QStringLiteral("company_lbl"));
    body()->addWidget(company);
    // The first load is started here and not in the base constructor, where the call to
    // refreshLookups could not reach this class's override.
    reload();
}

TshopsGroups_form::TshopsGroups_form(QWidget *parent) : TshopsGroups_form(mainDatabase(), currentSession(), parent) {}

TshopsGroups_form::TshopsGroups_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, shopGroupsSpec(),
                        {QStringLiteral("shopsGroups_form"), QStringLiteral("Διαχείριση Group Υποκαταστημάτων"), QString(),
                         QStringLiteral("Είστε σίγουρος για τη διαγραφή του επιλεγμένου Group υποκαταστημάτων ;"),
                         QStringLiteral("Η διαγραφή του Group υποκαταστημάτων ολοκληρώθηκε με επιτυχία.")},
                        parent)
{
    setObjectName(QStringLiteral("shopsGroups_form"));
    m_header->hide();
    reload();
}

Tstorages_form::Tstorages_form(QWidget *parent) : Tstorages_form(mainDatabase(), currentSession(), parent) {}

Tstorages_form::Tstorages_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, storagesSpec(),
                        {QStringLiteral("storages_form"), QStringLiteral(" Διαχείριση Αποθηκευτικών Χώρων"), QString(),
                         QStringLiteral("Είστε σίγουρος για τη διαγραφή του επιλεγμένου αποθηκευτικού χώρου ;"),
                         QStringLiteral("Η διαγραφή του αποθηκευτικού χώρου ολοκληρώθηκε με επιτυχία.")},
                        parent)
{
    setObjectName(QStringLiteral("storages_form"));
    m_header->hide();
    body()->addWidget(new QLabel(QStringLiteral(" Παρατηρήσεις"), this));
    m_info = new QPlainTextEdit(this);
    m_info->setObjectName(QStringLiteral("storage_info"));
    m_info->setProperty("dataField", StorageInfo);
    m_info->setMaximumHeight(80);
    body()->addWidget(m_info);
    // textChanged also fires when the program fills the memo. The row test stops that write-back,
    // and the comparison avoids setting a value, and so marking a change, when the text is the
    // same.
    connect(m_info, &QPlainTextEdit::textChanged, this, [this] {
        if (m_infoRow >= 0 && m_infoRow < m_table->rowCount() && m_table->value(m_infoRow, StorageInfo).toString() != m_info->toPlainText())
            m_table->setValue(m_infoRow, StorageInfo, m_info->toPlainText());
    });
    // A press covers a move to another row with the mouse; the model reset covers a reload, after
    // which the old row number may mean another record.
    connect(m_grid->view(), &QAbstractItemView::pressed, this, [this] { showRemarks(); });
    connect(m_table->model(), &QAbstractItemModel::modelReset, this, [this] { showRemarks(); });
    reload();
}

void Tstorages_form::showRemarks()
{
    m_infoRow = -1; // no write-back while the memo is filled
    // With no focused row the memo is emptied and read-only, and m_infoRow stays -1, so nothing
    // can be written from it.
    const int row = m_grid->focusedRow();
    m_info->setPlainText(row >= 0 ? m_table->value(row, StorageInfo).toString() : QString());
    m_info->setReadOnly(row < 0 || !m_store->isEnabled());
    // Set last: only from this point does typing in the memo go to the row.
    m_infoRow = row;
}

void Tstorages_form::afterDelete(int result)
{
    ReferenceListForm::afterDelete(result);
    // Reloads after any answer, including a refusal, once the base class has shown its message.
    reload();
}

TVouchersDesign_Form::TVouchersDesign_Form(QWidget *parent) : TVouchersDesign_Form(mainDatabase(), currentSession(), parent) {}

TVouchersDesign_Form::TVouchersDesign_Form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, voucherCodesSpec(), voucherCodeFormTexts(QStringLiteral("VouchersDesign_Form"), QStringLiteral("  Σχεδίαση Παραστατικών")),
                        parent)
{
    setObjectName(QStringLiteral("VouchersDesign_Form"));
    m_header->hide();
    m_lookups->setStrikeOutWhenOff(QStringLiteral("VoucherCode_isActive"));
    auto *links = new QPushButton(QStringLiteral("ΦΠΑ - Κατηγορίες Πρ."), this);
    links->setObjectName(QStringLiteral("VatCategories_btn"));
    body()->addWidget(links);
    connect(links, &QPushButton::clicked, this, &TVouchersDesign_Form::openCategoryLinks);
    applyPresets();
}

bool TVouchersDesign_Form::confirmStore()
{
    // The question concerns only families 1 and 2; other families are stored without it.
    if (m_family != 1 && m_family != 2)
        return true;
    const QStringList bare = codesWithoutMovementKinds(*m_table);
    if (bare.isEmpty())
        return true;
    // Only Yes lets storeRows go on. With any other answer nothing is written and the rows keep
    // their typed values.
    return ShowMessageBox(m_texts.caption, noMovementKindsQuestion(bare), noMovementKindsDetail(), true, true, false,
                          QStringLiteral("Attention"))
           == mrYes;
}

void TVouchersDesign_Form::afterDelete(int result)
{
    ReferenceListForm::afterDelete(result);
    // Reloads only after a real delete, so a refusal leaves unsaved edits in the other rows.
    if (result == 1)
        reload();
}

QWidget *TVouchersDesign_Form::openCategoryLinks()
{
    QWidget *form = catalog::openBeside(this, QStringLiteral("TVouchersCodesConnectProductCategories_Form"));
    // The cast gives null both for a null form and for one of another class, so the family is
    // passed on only where it is understood. The form is returned in either case.
    if (auto *links = qobject_cast<TVouchersCodesConnectProductCategories_Form *>(form))
        links->setFamily(m_family);
    return form;
}

void TVouchersDesign_Form::applyPresets()
{
    // The family comes as a Value preset; a form opened without one lists sales codes.
    const int family = property("CustomerType").isValid() ? property("CustomerType").toInt() : 1;
    // Calling again with the family already shown does nothing, which spares unsaved edits a
    // reload.
    if (family == m_family)
        return;
    m_family = family;
    m_table->setFixed(QStringLiteral("vouchercode_Type"), family);
    m_table->setDefaults({{QStringLiteral("VoucherCode_isActive"), true}});
    // The party column is named by the family's party.
    const QString party = family == 1 ? QStringLiteral("Πελάτης") : family == 2 ? QStringLiteral("Προμηθευτής") : QStringLiteral("Πελ/Προμ");
    // The grid gets its model again only when setCaption reports a change, so that the new heading
    // is taken over.
    if (m_table->setCaption(QStringLiteral("vouchercode_customerTransaction_id"), party))
        m_grid->setModel(m_table->model());
    // Comes after the fixed family is set, since the rows and lookups read here depend on it.
    reload();
}

Ttransactions_edit_form::Ttransactions_edit_form(QWidget *parent) : Ttransactions_edit_form(mainDatabase(), currentSession(), parent) {}

Ttransactions_edit_form::Ttransactions_edit_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, transactionsSpec(),
                        {QStringLiteral("transactions_edit_form"), QStringLiteral(" Σχεδιασμός Κινήσεων"), QString(),
                         QStringLiteral("Είστε σίγουρος για τη διαγραφή της κίνησης;"),
                         QStringLiteral("Η διαγραφή της κίνησης ολοκληρώθηκε με επιτυχία.")},
                        parent),
      m_accounts(new ScopedTable(db, Scope::fromSession(session), transactionsAccountsSpec(), this))
{
    setObjectName(QStringLiteral("transactions_edit_form"));
    m_header->hide();
    m_new->setText(QStringLiteral("Νέα Κίνηση"));
    // This hidden label is an input: applyPresets parses its text as the kind. The form therefore
    // starts with kind 3 until another text is set and applyPresets is called again.
    m_kindLabel = new QLabel(QStringLiteral("3"), this);
    m_kindLabel->setObjectName(QStringLiteral("Label6"));
    m_kindLabel->hide();
    body()->addWidget(m_kindLabel);

    m_accountsGrid = new DataGrid(this);
    m_accountsGrid->setObjectName(QStringLiteral("accounts_grid"));
    m_accountsGrid->setUserName(session.Username);
    m_accountsGrid->setModel(m_accounts->model());
    m_accountLookups = new LookupDelegate(m_accountsGrid->view());
    m_accountsGrid->view()->setItemDelegate(m_accountLookups);
    body()->addWidget(m_accountsGrid, 1);
    m_newAccount = new QPushButton(QStringLiteral("Κάντε κλίκ εδώ για να προσθέσετε νέα εγγραφή"), this);
    m_newAccount->setObjectName(QStringLiteral("newAccount_btn"));
    m_newAccount->setFlat(true);
    body()->addWidget(m_newAccount);
    connect(m_newAccount, &QPushButton::clicked, this, &Ttransactions_edit_form::newAccountLine);

    auto *row = new QHBoxLayout;
    m_shopNumbering = new QPushButton(QStringLiteral("Αρίθμηση ανά κατάστημα"), this);
    m_shopNumbering->setObjectName(QStringLiteral("TransactionsShops_btn"));
    row->addWidget(m_shopNumbering);
    row->addStretch();
    m_refresh = new QPushButton(QStringLiteral("Ανανέωση"), this);
    m_refresh->setObjectName(QStringLiteral("refresh_btn"));
    row->addWidget(m_refresh);
    body()->addLayout(row);
    connect(m_shopNumbering, &QPushButton::clicked, this, &Ttransactions_edit_form::openShopNumbering);
    connect(m_refresh, &QPushButton::clicked, this, &Ttransactions_edit_form::refresh);

    // The delete button cancels the edit of the current kind before it deletes anything.
    disconnect(m_delete, &QPushButton::clicked, this, &ReferenceListForm::deleteRow);
    connect(m_delete, &QPushButton::clicked, this, &Ttransactions_edit_form::deleteKind);

    m_kindsMenu = new QMenu(this);
    m_kindsMenu->setObjectName(QStringLiteral("kinds_menu"));
    m_kindsMenu->addAction(QStringLiteral("Αρίθμηση ανά κατάστημα"), this, [this] { openShopNumbering(); });
    m_accountsMenu = new QMenu(this);
    m_accountsMenu->setObjectName(QStringLiteral("accounts_menu"));
    m_accountsMenu->addAction(QStringLiteral("Διαγραφή Άρθρου"), this, &Ttransactions_edit_form::deleteAccountLine);
    // The forms' own menus replace the grids' standard ones.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
    // kindsMenu returns null for kinds that offer no menu, and the click is then ignored.
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QMenu *menu = kindsMenu())
            menu->popup(m_grid->view()->viewport()->mapToGlobal(pos));
    });
    disconnect(m_accountsGrid->view(), &QWidget::customContextMenuRequested, m_accountsGrid, nullptr);
    connect(m_accountsGrid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QMenu *menu = accountsMenu())
            menu->popup(m_accountsGrid->view()->viewport()->mapToGlobal(pos));
    });

    // updateButtons is called separately because showAccounts may return early. Moving between two
    // unsaved kinds, for example, gives 0 both times and loads nothing, yet the delete button must
    // still be worked out for the row now focused.
    connect(m_grid, &DataGrid::focusedRowChanged, this, [this] {
        showAccounts(false);
        updateButtons();
    });
    // After the table has marked the row as changed.
    connect(m_table->model(), &GridDataModel::cellEdited, this, [this] { updateButtons(); });
    // After a reset the lines are read again even for the same kind; after removed rows they are
    // read only if the focus has landed on another kind.
    connect(m_table->model(), &QAbstractItemModel::modelReset, this, [this] { showAccounts(true); });
    connect(m_table->model(), &QAbstractItemModel::rowsRemoved, this, [this] { showAccounts(false); });
    // Has to stay last: it triggers the first load, which uses the grids, buttons and connections
    // set up above.
    applyPresets();
}

QMenu *Ttransactions_edit_form::kindsMenu() const { return m_kind == 1 ? m_kindsMenu : nullptr; }

// Kinds 3 and 4 have no account lines on screen, so there is no menu for them.
QMenu *Ttransactions_edit_form::accountsMenu() const { return m_kind == 1 || m_kind == 2 ? m_accountsMenu : nullptr; }

void Ttransactions_edit_form::refreshLookups()
{
    setLookups(m_lookups, transactionLookups(m_kind));
    // The account lists come from the database, so they are read only for the kinds that show
    // account lines.
    if (m_kind == 1 || m_kind == 2)
        setLookups(m_accountLookups, transactionAccountLookups(m_db, m_session.Company_ID));
}

QWidget *Ttransactions_edit_form::openShopNumbering()
{
    const int row = m_grid->focusedRow();
    // A row needs a positive id here, because the opened form looks the transaction up in the
    // database by that id.
    if (m_kind != 1 || row < 0 || row >= m_table->rowCount() || m_table->id(row) <= 0)
        return nullptr;
    const qint64 kindId = m_table->id(row);
    QWidget *form = catalog::openBeside(this, QStringLiteral("TTransactionsShops_form"));
    // The id is handed over directly. setTransaction reloads the opened form only if it was
    // showing another transaction.
    if (auto *numbering = qobject_cast<TTransactionsShops_form *>(form))
        numbering->setTransaction(kindId);
    return form;
}

void Ttransactions_edit_form::applyPresets()
{
    bool ok = false;
    int kind = m_kindLabel->text().trimmed().toInt(&ok);
    // A text of 2 with spaces around it is trimmed and accepted, while 7 or a word falls back to
    // 3.
    if (!ok || kind < 1 || kind > 4)
        kind = 3;
    if (kind == m_kind)
        return;
    m_kind = kind;
    m_table->setFixed(QStringLiteral("transaction_type"), kind);
    // Per-shop numbering exists only for customer kinds, ledger lines for customer and
    // supplier kinds.
    m_shopNumbering->setVisible(kind == 1);
    // Account lines, their add button and the ledger columns share one condition. It has to match
    // the tests in showAccounts, refreshLookups and newAccountLine, or a visible grid would be
    // left without rows or lookups.
    const bool ledger = kind == 1 || kind == 2;
    m_accountsGrid->setVisible(ledger);
    m_newAccount->setVisible(ledger);
    for (const char *field : {"transaction_accOutputFromVoucher", "Transaction_KepyoCount", "Transaction_KepyoValue",
                              "Transaction_Account_Code", "Transaction_AccountProshmo"})
        m_grid->setColumnVisible(QString::fromLatin1(field), ledger);
    m_grid->setColumnVisible(QStringLiteral("transaction_number"), kind == 1);
    // The flags are headed by what they move on this page.
    GridDataModel *model = m_table->model();
    // Covers transaction_flag0 to transaction_flag15. Only the headings change with the kind; the
    // field names, and so what is stored, stay the same.
    for (int f = 0; f < 16; ++f)
        model->setColumnCaption(model->columnIndex(QStringLiteral("transaction_flag%1").arg(f)), flagCaption(kind, f));
    // Runs after m_kind and the fixed type are set, because the reload reads both the lookups and
    // the rows for them.
    refresh();
}

void Ttransactions_edit_form::refresh()
{
    // The model reset during the load brings the account lines along through its connection.
    // Focusing the first row afterwards makes them follow that row.
    reload();
    if (m_grid->focusedRow() < 0 && m_table->rowCount() > 0)
        m_grid->setFocusedRow(0);
    updateButtons();
}

// Brings the account lines in step with the focused kind. With force they are read again even when
// the kind is unchanged, as after a deleted line; without it an unchanged kind costs no query.
void Ttransactions_edit_form::showAccounts(bool force)
{
    const int row = m_grid->focusedRow();
    const bool ledger = m_kind == 1 || m_kind == 2;
    // A kind without a stored id must not be used as a link: an id of -3 becomes 0, the same value
    // as no row or a kind without lines.
    const qint64 kindId = ledger && row >= 0 && row < m_table->rowCount() ? std::max<qint64>(m_table->id(row), 0) : 0;
    if (!force && kindId == m_accountsKind && m_accounts->isLoaded())
        return;
    try {
        // Lines typed under the kind that was current are kept, not dropped by the switch.
        if (m_accounts->hasChanges() && m_accountsKind > 0 && kindId != m_accountsKind) {
            // A line with a code the chart does not hold stays on screen until corrected.
            if (const QString refusal = checkAccountCodes(m_db, *m_accounts); !refusal.isEmpty()) {
                showError(refusal);
                // Returns before m_accountsKind and the fixed link change, so the refused lines
                // still belong to the kind they were typed under.
                return;
            }
            // Must come before setFixed and load, which move the table to another kind. If it
            // throws, neither runs and the lines remain.
            m_accounts->store();
        }
        m_accountsKind = kindId;
        m_accounts->setFixed(QStringLiteral("TransactionAccount_Transaction_id"), kindId);
        m_accounts->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
    // The button for new lines depends on m_accountsKind, which may just have changed.
    updateButtons();
}

void Ttransactions_edit_form::updateButtons()
{
    // The base class goes first, because it sets the delete button purely by rights; the exception
    // for edited rows below would otherwise be overwritten.
    ReferenceListForm::updateButtons();
    const int row = m_grid->focusedRow();
    const bool current = row >= 0 && row < m_table->rowCount();
    // New is tested before dirty, so a new row with typed values is still described as a new kind.
    if (current && m_table->isNew(row)) {
        m_delete->setText(QStringLiteral("Ακύρωση αλλαγών"));
        m_delete->setToolTip(QStringLiteral("Ακύρωση νέας κίνησης"));
    } else if (current && m_table->isDirty(row)) {
        m_delete->setText(QStringLiteral("Ακύρωση αλλαγών"));
        m_delete->setToolTip(QStringLiteral("Ακύρωση αλλαγών κίνησης"));
    } else {
        m_delete->setText(QStringLiteral("Διαγραφή κίνησης"));
        m_delete->setToolTip(QStringLiteral("Διαγραφή επιλεγμένης κίνησης"));
    }
    // Taking back one's own typing needs no delete right.
    if (current && m_table->isDirty(row))
        m_delete->setEnabled(true);
    m_accountsGrid->setEditing(m_store->isEnabled());
    // A line needs a stored kind to belong to, so with m_accountsKind at 0 none can be added even
    // when storing is allowed.
    m_newAccount->setEnabled(m_store->isEnabled() && m_accountsKind > 0);
}

void Ttransactions_edit_form::deleteKind()
{
    const int row = m_grid->focusedRow();
    if (row < 0 || row >= m_table->rowCount())
        return;
    // Taking back typed values asks no question and touches no stored row. A second click on the
    // same stored row then reaches the real delete.
    if (m_table->isNew(row) || m_table->isDirty(row)) {
        m_table->cancelRow(row);
        // Cancelling may move the focus to another kind, so the lines are checked against it.
        showAccounts(false);
        updateButtons();
        return;
    }
    // The base method tests the delete right, asks the question and reports the answer through
    // afterDelete.
    deleteRow();
}

void Ttransactions_edit_form::afterDelete(int result)
{
    // Anything but 1 leaves the list as it was, without a message.
    ReferenceListForm::afterDelete(result);
    if (result == 1)
        refresh();
}

void Ttransactions_edit_form::newAccountLine()
{
    // Repeats the conditions of the button, so a call from elsewhere cannot add a line while no
    // kind is loaded.
    if (!m_newAccount->isEnabled() || !(m_kind == 1 || m_kind == 2) || m_accountsKind <= 0)
        return;
    m_accountsGrid->focusNewRow(m_accounts->insertRow());
}

void Ttransactions_edit_form::deleteAccountLine()
{
    const int row = m_accountsGrid->focusedRow();
    if (row < 0 || row >= m_accounts->rowCount())
        return;
    // A new or edited line is only reverted, without a question or a right. A stored, unchanged
    // line goes on to the delete below.
    if (m_accounts->isNew(row) || m_accounts->isDirty(row)) {
        m_accounts->cancelRow(row);
        return;
    }
    // The command comes from a menu and has no button whose enabled state could be tested, so the
    // delete right and the offline state are checked directly.
    if (!FormRights::commandEnabled(true, m_rights.Security_Delete, m_session.Offline, true))
        return;
    if (ShowMessageBox(m_texts.caption, QStringLiteral("Είστε σίγουρος για τη διαγραφή του άρθρου;"), QString(), true, true, false,
                       QStringLiteral("Next")) != mrYes)
        return;
    int result = 0;
    try {
        result = m_accounts->remove(row);
    } catch (const DbError &e) {
        showError(e.message());
        return;
    }
    // Any answer but 1 ends without a message and leaves the lines as they are.
    if (result != 1)
        return;
    ShowMessageBox(m_texts.caption, QStringLiteral("Η διαγραφή της κίνησης ολοκληρώθηκε με επιτυχία."), QString(), false, false, true,
                   QStringLiteral("Done"));
    // Only the lines are read again: edits of the kinds stay on screen.
    showAccounts(true);
}

void Ttransactions_edit_form::afterStore()
{
    // storeRows returns true once the kinds are written, whatever happens here, so the outcome of
    // the lines is kept in this member for closeEvent.
    m_linesStored = true;
    try {
        // The codes are checked before anything is written, so one unknown code holds back all the
        // lines. The kinds themselves are already stored by then.
        if (const QString refusal = checkAccountCodes(m_db, *m_accounts); !refusal.isEmpty()) {
            m_linesStored = false;
            showError(refusal);
            return;
        }
        m_accounts->store();
    } catch (const DbError &e) {
        // The lines keep their typed values so the user can correct them.
        m_linesStored = false;
        showError(e.message());
        return;
    }
    // Reached only when both tables are stored; reading again earlier would replace lines the user
    // still has to correct.
    refresh();
}

bool Ttransactions_edit_form::hasUnsavedEdits() const
{
    // Only changes to stored kinds count here. A kind that was added and not yet stored does not
    // by itself raise the question on closing.
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (m_table->isDirty(row) && !m_table->isNew(row))
            return true;
    return m_accounts->hasChanges();
}

void Ttransactions_edit_form::closeEvent(QCloseEvent *event)
{
    if (hasUnsavedEdits()) {
        const int answer = MessageDlgCaptions(QStringLiteral("Να καταχωρηθούν οι αλλαγές ;"), QMessageBox::Question,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                              {QStringLiteral("ΝΑΙ"), QStringLiteral("ΟΧΙ"), QStringLiteral("Άκυρο")});
        // Cancel, or a store that failed, keeps the form open with the changes on screen.
        if (answer != mrYes && answer != mrNo) {
            event->ignore();
            return;
        }
        // The order matters: storeRows leads to afterStore, which sets m_linesStored. If the kinds
        // are written but a line's code is refused, storeRows gives true and the flag false, and
        // the form stays open.
        if (answer == mrYes && (!storeRows() || !m_linesStored)) {
            event->ignore();
            return;
        }
    }
    // Reached with nothing to save, after a complete store, or after No, in which case the edits
    // are dropped.
    ReferenceListForm::closeEvent(event);
}

KOVIRA_REGISTER_FORM(Tshops_form);
KOVIRA_REGISTER_FORM(TshopsGroups_form);
KOVIRA_REGISTER_FORM(Tstorages_form);
KOVIRA_REGISTER_FORM(TVouchersDesign_Form);
KOVIRA_REGISTER_FORM(Ttransactions_edit_form);

} // namespace kovira
