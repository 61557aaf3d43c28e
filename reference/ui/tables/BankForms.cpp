/*
 * Two forms for bank data: banks with their branches and credit cards, and the bank accounts of
 * customers. In the first, m_bank is the shared state: focusing a bank runs bankChanged(), which
 * sets m_bank and has reloadChildren() read the two child lists for it, so new branches and cards
 * depend on it being current. Storing goes through all three tables, banks first. In the second,
 * openFor() ties the account list to one customer and showAll() lifts that filter, while new
 * accounts still go to the same customer.
 */
#include "reference/ui/tables/BankForms.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "database/Database.h"
#include "reference/model/tables/BankTables.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using namespace reference;
using namespace reference::tables;

namespace {

const QString BankBranchBank = QStringLiteral("BankBranch_bank_id");
const QString BankCardBank = QStringLiteral("BankCreditCard_bank_id");
const QString AccountCustomer = QStringLiteral("BankAccount_Customer_id");
const QString AccountBank = QStringLiteral("BankAccount_Bank_id");
const QString DeleteDone = QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία.");

// Any answer other than mrYes counts as a no.
bool askYes(const QString &caption, const QString &question)
{
    return ShowMessageBox(caption, question, QString(), true, true, false, QStringLiteral("Next")) == mrYes;
}

void sayDone(const QString &caption) { ShowMessageBox(caption, DeleteDone, QString(), false, false, true, QStringLiteral("Done")); }

// The grid's own cell menu gives way to the form's menu.
void useMenu(DataGrid *grid, QMenu *menu)
{
    // Only connections from the view to the grid itself are removed; if they stayed, one right
    // click would be handled twice.
    QObject::disconnect(grid->view(), SIGNAL(customContextMenuRequested(QPoint)), grid, nullptr);
    // A scroll area reports this position in viewport coordinates, so it is mapped through the
    // viewport and not the view. The menu is the context object, so the connection ends with it.
    QObject::connect(grid->view(), &QWidget::customContextMenuRequested, menu,
                     [grid, menu](const QPoint &pos) { menu->popup(grid->view()->viewport()->mapToGlobal(pos)); });
}

} // namespace

// ---- Tbanks_form ----------------------------------------------------------------------

Tbanks_form::Tbanks_form(QWidget *parent) : Tbanks_form(mainDatabase(), currentSession(), parent) {}

Tbanks_form::Tbanks_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, banksSpec(),
                        {QStringLiteral("banks_form"), QStringLiteral(" Κωδικοί Τραπεζών"), QStringLiteral("Καρτέλα  Επεξεργασίας  Τραπεζών"),
                         QStringLiteral("Είστε σίγουρος για τη διαγραφή της Τράπεζας ;"), DeleteDone},
                        parent),
      m_branches(new ScopedTable(db, Scope::fromSession(session), bankBranchesSpec(), this)),
      m_cards(new ScopedTable(db, Scope::fromSession(session), bankCreditCardsSpec(), this))
{
    setObjectName(QStringLiteral("banks_form"));
    m_bankLine = new QLabel(this);
    m_bankLine->setObjectName(QStringLiteral("bankline_lbl"));
    layout()->addWidget(m_bankLine); // placed right under the header below

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    // Puts the bank line at index 1 and the tab widget in the grid's place. replaceWidget() hands
    // back the old layout item, which the caller must delete; the grid itself survives and becomes
    // the first tab. This has to happen before addTab() takes the grid out of the layout.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout())) {
        box->removeWidget(m_bankLine);
        box->insertWidget(1, m_bankLine);
        delete box->replaceWidget(m_grid, m_pages);
    }
    m_pages->addTab(m_grid, QStringLiteral("Τράπεζες"));
    m_branchGrid = makeGrid(m_branches, QStringLiteral("branches_grid"));
    m_pages->addTab(m_branchGrid, QStringLiteral("Υποκαταστήματα"));
    m_cardGrid = makeGrid(m_cards, QStringLiteral("cards_grid"));
    m_pages->addTab(m_cardGrid, QStringLiteral("Πιστωτικές Κάρτες"));

    m_bankMenu = makeMenu(m_grid, QStringLiteral("Νέα Τράπεζα"), QStringLiteral("Διαγραφή Τράπεζας"), &Tbanks_form::newBank,
                          &Tbanks_form::deleteBank, &Tbanks_form::cancelBank);
    m_branchMenu = makeMenu(m_branchGrid, QStringLiteral("Νέο Υποκατάστημα"), QStringLiteral("Διαγραφή Υποκαταστήματος"),
                            &Tbanks_form::newBranch, &Tbanks_form::deleteBranch, &Tbanks_form::cancelBranch);
    m_cardMenu = makeMenu(m_cardGrid, QStringLiteral("Νέα Πιστωτική Κάρτα"), QStringLiteral("Διαγραφή Πιστωτικής Κάρτας"),
                          &Tbanks_form::newCard, &Tbanks_form::deleteCard, &Tbanks_form::cancelCard);

    m_refresh = new QPushButton(QStringLiteral("Ανανέωση"), this);
    m_refresh->setObjectName(QStringLiteral("refresh_btn"));
    body()->addWidget(m_refresh, 0, Qt::AlignLeft);
    connect(m_refresh, &QPushButton::clicked, this, &Tbanks_form::refreshAll);

    // The base buttons act on the banks; store writes every list.
    disconnect(m_delete, &QPushButton::clicked, this, &ReferenceListForm::deleteRow);
    connect(m_delete, &QPushButton::clicked, this, &Tbanks_form::deleteBank);
    disconnect(m_store, &QPushButton::clicked, this, &ReferenceListForm::storeRows);
    // Had the base slot stayed connected, one click would run both storeRows() and storeAll().
    connect(m_store, &QPushButton::clicked, this, &Tbanks_form::storeAll);

    // Both signals are needed: a selection model does not emit currentChanged when its model is
    // reset, so a reload alone would leave the children on the former bank.
    connect(m_grid->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { bankChanged(); });
    connect(m_table->model(), &QAbstractItemModel::modelReset, this, [this] { bankChanged(); });
    reload();
    if (m_table->rowCount() > 0)
        m_grid->setFocusedRow(0);
    // Covers the empty list, where no row gets the focus. For a bank already shown the call is
    // cheap, as bankChanged() returns early.
    bankChanged();
    move(0, 0);
}

DataGrid *Tbanks_form::makeGrid(ScopedTable *table, const QString &name)
{
    auto *grid = new DataGrid(this);
    grid->setObjectName(name);
    grid->setUserName(m_session.Username);
    grid->setModel(table->model());
    // The store button's state is read once, here, so the button must already reflect the rights
    // when a grid is made.
    grid->setEditing(m_store->isEnabled());
    return grid;
}

// The member function pointers are bound to this form, so one builder serves all three menus.
QMenu *Tbanks_form::makeMenu(DataGrid *grid, const QString &newText, const QString &deleteText, void (Tbanks_form::*onNew)(),
                             void (Tbanks_form::*onDelete)(), void (Tbanks_form::*onCancel)())
{
    auto *menu = new QMenu(this);
    menu->addAction(newText, this, onNew);
    menu->addAction(deleteText, this, onDelete);
    menu->addAction(QStringLiteral("Ακύρωση Αλλαγών"), this, onCancel);
    useMenu(grid, menu);
    return menu;
}

// Makes the focused bank the parent of the branch and card lists. With no banks at all, m_bank
// becomes 0 and the children are read for that. With no focused row, or one that has unsaved
// edits, the title, m_bank and both lists stay as they were.
void Tbanks_form::bankChanged()
{
    const int row = m_grid->focusedRow();
    // A bank being typed is not yet the parent of anything.
    if (m_table->rowCount() == 0 || row < 0 || m_table->isDirty(row)) {
        if (m_table->rowCount() == 0) {
            m_bank = 0;
            m_bankLine->clear();
            reloadChildren();
        }
        return;
    }
    const qint64 bank = m_table->id(row);
    m_bankLine->setText(QStringLiteral("[ ") + m_table->value(row, QStringLiteral("bank_title")).toString() + QStringLiteral(" ]"));
    // The same bank again needs no second read, and skipping it leaves rows being typed in the
    // child lists alone. The isLoaded() test lets the very first read through.
    if (bank == m_bank && m_branches->isLoaded())
        return;
    m_bank = bank;
    reloadChildren();
}

void Tbanks_form::reloadChildren()
{
    // The fixed bank is changed before the loads, which read by it. Both loads share one try, so
    // an error on the branches also skips the cards.
    m_branches->setFixed(BankBranchBank, m_bank);
    m_cards->setFixed(BankCardBank, m_bank);
    try {
        m_branches->load();
        m_cards->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void Tbanks_form::newBank() { newRow(); }

void Tbanks_form::cancelBank()
{
    m_table->cancelRow(m_grid->focusedRow());
    updateButtons();
}

void Tbanks_form::newBranch()
{
    // With no bank in the list m_bank is 0, and a branch would have no parent. The rights are
    // tested here because the menu entry itself is not disabled.
    if (m_bank <= 0 || !FormRights::commandEnabled(true, m_rights.Security_New, m_session.Offline, true))
        return;
    m_branchGrid->focusNewRow(m_branches->insertRow());
}

void Tbanks_form::cancelBranch() { m_branches->cancelRow(m_branchGrid->focusedRow()); }

void Tbanks_form::newCard()
{
    if (m_bank <= 0 || !FormRights::commandEnabled(true, m_rights.Security_New, m_session.Offline, true))
        return;
    m_cardGrid->focusNewRow(m_cards->insertRow());
}

void Tbanks_form::cancelCard() { m_cards->cancelRow(m_cardGrid->focusedRow()); }

// Shared delete for the three lists. Only a result of 1 from remove() is reported as done; a
// DbError is shown, and any other result passes without a message.
void Tbanks_form::deleteFrom(ScopedTable *table, DataGrid *grid, const QString &question)
{
    const int row = grid->focusedRow();
    if (row < 0 || !FormRights::commandEnabled(true, m_rights.Security_Delete, m_session.Offline, true))
        return;
    if (askYes(m_texts.caption, question)) {
        try {
            if (table->remove(row) == 1)
                sayDone(m_texts.caption);
        } catch (const DbError &e) {
            showError(e.message());
        }
    }
    // Whatever the answer and the result, the list shows what the database holds.
    if (table == m_table) {
        // Removing a bank can change which one is focused, so the child lists are brought in line
        // through bankChanged(). A child list only needs to read itself again.
        reload();
        bankChanged();
    } else {
        try {
            table->load();
        } catch (const DbError &e) {
            showError(e.message());
        }
    }
}

void Tbanks_form::deleteBank() { deleteFrom(m_table, m_grid, m_texts.deleteQuestion); }

void Tbanks_form::deleteBranch()
{
    deleteFrom(m_branches, m_branchGrid, QStringLiteral("Είστε σίγουρος για τη διαγραφή του υποκαταστήματος Τράπεζας ;"));
}

void Tbanks_form::deleteCard() { deleteFrom(m_cards, m_cardGrid, QStringLiteral("Είστε σίγουρος για τη διαγραφή της πιστωτικής κάρτας ;")); }

// Turns the exception into a bool, so that storeAll() can stop at the first table that fails.
bool Tbanks_form::storeTable(ScopedTable *table)
{
    try {
        table->store();
    } catch (const DbError &e) {
        showError(e.message());
        return false;
    }
    return true;
}

// Writes banks, then branches, then cards, since the latter two refer to a bank. The || chain
// stops at the first failure: if the cards fail, banks and branches have already been written and
// nothing here undoes them.
bool Tbanks_form::storeAll()
{
    if (!m_store->isEnabled())
        return false;
    // The row is remembered because storing may reset the model and lose the focus. Once it is
    // focused again and no longer dirty, bankChanged() can take its id.
    const int row = m_grid->focusedRow();
    if (!storeTable(m_table) || !storeTable(m_branches) || !storeTable(m_cards))
        return false;
    updateButtons();
    // A bank just written becomes the parent of new branches and cards.
    if (row >= 0)
        m_grid->setFocusedRow(row);
    bankChanged();
    return true;
}

void Tbanks_form::refreshAll()
{
    // The id is copied first, since the reload can run bankChanged() and alter m_bank. The bank is
    // then looked up by id because its row number may have changed.
    const qint64 bank = m_bank;
    reload();
    for (int r = 0; r < m_table->rowCount(); ++r)
        if (m_table->id(r) == bank)
            m_grid->setFocusedRow(r);
    // Forces the children to be read again. If bank 7 was shown and is focused again,
    // bankChanged() would find 7 == 7 and return early; against -1 the ids differ and both lists
    // are reloaded.
    m_bank = -1;
    bankChanged();
}

// ---- TBanksAccounts_form --------------------------------------------------------------

TBanksAccounts_form::TBanksAccounts_form(QWidget *parent) : TBanksAccounts_form(mainDatabase(), currentSession(), parent) {}

TBanksAccounts_form::TBanksAccounts_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, bankAccountsSpec(),
                        {QStringLiteral("BanksAccounts_form"), QStringLiteral(" Τραπεζικοί Λογαριασμοί"),
                         QStringLiteral("Διαχείριση  Τραπεζικών Λογαριασμών "),
                         QStringLiteral("Είστε σίγουρος για τη διαγραφή του τραπεζικού λογαρισμού ;"), DeleteDone},
                        parent)
{
    setObjectName(QStringLiteral("BanksAccounts_form"));
    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("headerline_lbl"));
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertWidget(1, m_line);

    auto *tools = new QHBoxLayout;
    auto *excel = new QToolButton(this);
    excel->setObjectName(QStringLiteral("excel_btn"));
    excel->setText(QStringLiteral("Εξαγωγή Πίνακα σε Excel"));
    excel->setToolTip(excel->text());
    connect(excel, &QToolButton::clicked, this, &TBanksAccounts_form::exportToExcel);
    tools->addWidget(excel);
    tools->addStretch();
    // Inserting at 0 moves the rest down by one: the line label placed at index 1 above ends at 2,
    // still under the item that was first before.
    if (auto *box = qobject_cast<QVBoxLayout *>(layout()))
        box->insertLayout(0, tools);

    auto *bankRow = new QHBoxLayout;
    bankRow->addWidget(new QLabel(QStringLiteral("Τράπεζα"), this));
    m_bankBox = new QComboBox(this);
    m_bankBox->setObjectName(QStringLiteral("bank_cmb"));
    bankRow->addWidget(m_bankBox, 1);
    m_all = new QPushButton(QStringLiteral("Προβολή Όλων"), this);
    m_all->setObjectName(QStringLiteral("showall_btn"));
    bankRow->addWidget(m_all);
    body()->addLayout(bankRow);
    connect(m_all, &QPushButton::clicked, this, &TBanksAccounts_form::showAll);
    // activated fires when the user picks an entry, not when code sets the index. The choice is
    // written to the focused account as the bank id held in the item data, and is ignored when
    // storing is not allowed.
    connect(m_bankBox, &QComboBox::activated, this, [this](int index) {
        const int row = m_grid->focusedRow();
        if (m_filling || row < 0 || index < 0 || !m_store->isEnabled())
            return;
        m_table->setValue(row, AccountBank, m_bankBox->itemData(index));
    });
    connect(m_grid->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { bankRowChanged(); });

    // The base delete and store slots are taken off by name so that only the handlers of this form
    // run on a click.
    disconnect(m_delete, &QPushButton::clicked, this, &ReferenceListForm::deleteRow);
    connect(m_delete, &QPushButton::clicked, this, &TBanksAccounts_form::deleteAccount);
    disconnect(m_store, &QPushButton::clicked, this, &ReferenceListForm::storeRows);
    connect(m_store, &QPushButton::clicked, this, &TBanksAccounts_form::storeAccounts);

    loadBanks();
    // Until a card names its customer the list is empty.
    m_table->setFixed(AccountCustomer, 0);
    reload();
}

// The first item added to an empty combo box becomes current by itself; m_filling marks such
// changes as not being the user's choice. Only banks of the session's company are offered.
void TBanksAccounts_form::loadBanks()
{
    m_filling = true;
    m_bankBox->clear();
    try {
        for (const auto &bank : companyBanks(m_db, m_session.Company_ID))
            m_bankBox->addItem(bank.second, bank.first);
    } catch (const DbError &e) {
        showError(e.message());
    }
    m_filling = false;
}

void TBanksAccounts_form::bankRowChanged()
{
    m_filling = true;
    const int row = m_grid->focusedRow();
    // findData() gives -1 for a bank outside the company's list, which leaves the box blank, just
    // as with no focused row.
    m_bankBox->setCurrentIndex(row < 0 ? -1 : m_bankBox->findData(m_table->value(row, AccountBank)));
    m_filling = false;
}

QString TBanksAccounts_form::headerLine() const { return m_line->text(); }

// Ties the form to one customer, both as filter and as default for new rows. Earlier fixed values
// are cleared first, and everything is set before reload() reads the list. The header line is
// built as "[code] - last first". The banks are read again, so one added since the form was made
// can be chosen.
void TBanksAccounts_form::openFor(qint64 customerId, const QString &code, const QString &lastName, const QString &firstName)
{
    m_line->setText(u'[' + code + QStringLiteral("] - ") + lastName + u' ' + firstName);
    m_customer = customerId;
    m_table->clearFixed();
    m_table->setFixed(AccountCustomer, customerId);
    m_table->setDefaults({{AccountCustomer, customerId}});
    loadBanks();
    reload();
}

void TBanksAccounts_form::showAll()
{
    m_line->setText(QStringLiteral("[Όλες οι εγγραφές]"));
    // Every account at the company's banks; new ones still go to the form's customer.
    m_table->clearFixed();
    m_table->setDefaults({{AccountCustomer, m_customer}});
    reload();
}

void TBanksAccounts_form::deleteAccount()
{
    const int row = m_grid->focusedRow();
    // The question comes last in the condition, so nobody is asked when there is nothing to delete
    // or no right to do so.
    if (!m_delete->isEnabled() || row < 0 || !askYes(m_texts.caption, m_texts.deleteQuestion))
        return;
    // A new row is not in the database yet, so dropping it from the table is enough.
    if (m_table->isNew(row)) {
        m_table->cancelRow(row);
    } else {
        try {
            // The subquery limits the delete to accounts at banks of the session's company. If the
            // company is 1 and account 15 is at a bank of company 2, no row is affected: the list
            // is read again and no success message appears.
            const QSqlQuery &q = m_db.exec(QStringLiteral("DELETE FROM BanksAccounts WHERE bankaccount_id = :id AND BankAccount_Bank_id IN"
                                                          " (SELECT bank_id FROM Banks WHERE bank_company_id = :c)"),
                                           {{QStringLiteral("id"), m_table->id(row)}, {QStringLiteral("c"), m_session.Company_ID}});
            if (q.numRowsAffected() != 1) {
                reload();
                return;
            }
        } catch (const DbError &e) {
            showError(e.message());
            // After an error the list is not reloaded, so the rows stay on screen as they were.
            return;
        }
        reload();
    }
    sayDone(m_texts.caption);
    updateButtons();
}

// Only new rows whose customer is null are filled in. A customer already present is kept, and
// accounts already in the database are not touched.
bool TBanksAccounts_form::storeAccounts()
{
    // New accounts belong to the customer the form was opened for.
    for (int r = 0; r < m_table->rowCount(); ++r)
        if (m_table->isNew(r) && m_table->value(r, AccountCustomer).isNull())
            m_table->setValue(r, AccountCustomer, m_customer);
    return storeRows();
}

void TBanksAccounts_form::exportToExcel() { ExportGridToExcel(m_grid); }

KOVIRA_REGISTER_FORM(Tbanks_form);
KOVIRA_REGISTER_FORM(TBanksAccounts_form);

} // namespace kovira
