/*
 * Edits one cost folder: a header, a grid of purchase documents, a grid of expense documents, and
 * the sums and factor drawn from them. The folder object behind m_folder holds the data and does
 * the database work; the form copies it to the widgets in showFolder() and back in readHeader().
 * Set_CostFolder_id() must run first, since it fills the lists and loads the folder. Closing takes
 * two stages: closeFolder() makes a cost document and opens it for entry, and a later store()
 * records the closing. m_filling is raised while code, not the user, changes the widgets or grid
 * models.
 */
#include "finance/ui/TBuysCostFolder_Create_Form.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "database/DbError.h"
#include "documents/model/launch/DocumentLaunchers.h"
#include "documents/model/session/EntryFormLock.h"
#include "finance/ui/FinanceFormParts.h"
#include "reference/procedures/DocumentNumbering.h"
#include "reference/ui/links/LookupDelegate.h"
#include "core/ui/widgets/DateBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kovira {

namespace {

// Builds a display-only field. The name serves both as object name and as the dataField property,
// so the field can be found by either; code can still set its text although the user cannot.
QLineEdit *shown(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setProperty("dataField", QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setEnabled(false);
    return e;
}

QComboBox *box(QWidget *parent, const char *name)
{
    auto *b = new QComboBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel *sum(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(90);
    return l;
}

// Borrows the money formatting of a grid column through a temporary one, so the sums under the
// closing details read like amounts in a money column.
QString moneyText(const Money &m) { return GridColumn(QString(), QString(), ColumnType::Money).displayText(QVariant::fromValue(m)); }

} // namespace

using finance::parts::choose;
using finance::parts::fill;

TBuysCostFolder_Create_Form::TBuysCostFolder_Create_Form(QWidget *parent)
    : TBuysCostFolder_Create_Form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// Creates an empty folder for the session's user and company and builds the widgets around it. The
// combo boxes stay empty and no folder is loaded until Set_CostFolder_id() is called. The dialogs,
// the document search and the entry window are reached through replaceable callables set here; ask
// and tell are called without a check and must stay set, while the other three may be empty.
TBuysCostFolder_Create_Form::TBuysCostFolder_Create_Form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session),
      m_folder(std::make_unique<finance::CostFolder>(db, session.User_ID, session.Company_ID, session.ScratchKey))
{
    // The document entry window knows the folder by this name.
    setObjectName(QStringLiteral("BuysCostFolder_Create_Form"));
    // The object name above lacks the leading T, so the full class name is kept in a property of
    // its own.
    setProperty("formClass", QStringLiteral("TBuysCostFolder_Create_Form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" Νέος Φάκελος εισαγωγών"));
    ask = [this](const QString &q) { return ShowMessageBox(windowTitle(), q, QString(), true, true, false, QStringLiteral("Question")) == mrYes; };
    tell = [this](const QString &text) { ShowMessageBox(windowTitle(), text, QString(), false, false, true, QStringLiteral("Info")); };
    // The day is passed as both ends of the date range, so the search covers that single day: 5
    // March 2024 gives "05/03/2024" twice. pickDocument() treats a result of 0 or less as nothing
    // chosen.
    pickVoucher = [this](int side, const QDate &day) {
        MainLookups lookups(m_db, m_session);
        const QString d = day.toString(QStringLiteral("dd/MM/yyyy"));
        return lookups.Vouchers4EtiketesDialog(QString(), side, d, d);
    };
    // Returns false when no launcher object exists; otherwise the entry window is opened with this
    // form passed along.
    openCostDocument = [this](qint64 voucherId) {
        docs::DocumentLaunchers *l = docs::DocumentLaunchers::instance();
        if (!l)
            return false;
        l->ShowFullVoucher4CostFolder(int(voucherId), 2, this);
        return true;
    };
    // Disabled launchers are taken as the sign that a document entry window is already open.
    entryWindowOpen = [] { return !docs::EntryFormLock::launchersEnabled(); };

    auto *root = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("Καταχώρηση Φακέλου Κοστολόγησης"), this);
    header->setObjectName(QStringLiteral("header_lbl"));
    QFont f = header->font();
    f.setBold(true);
    header->setFont(f);
    root->addWidget(header);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Main_panel"));
    auto *panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(0, 0, 0, 0);
    auto *top = new QHBoxLayout;
    auto *group = new QGroupBox(QStringLiteral(" Φάκελος "), m_panel);
    auto *form = new QFormLayout(group);
    m_code = box(group, "CostFolder_VoucherCode_id");
    m_storage = box(group, "CostFolder_ShopStorage_id");
    m_date = new DateBox(group);
    m_date->setObjectName(QStringLiteral("CostFolder_Date"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_title = new QLineEdit(group);
    m_title->setObjectName(QStringLiteral("CostFolder_Title"));
    m_title->setProperty("dataField", QStringLiteral("CostFolder_Title"));
    m_account = box(group, "CostFolder_Account_id");
    m_number = shown(group, "CostFolder_number");
    m_realDate = shown(group, "CostFolder_RealDate");
    form->addRow(QStringLiteral("Παραστατικό :"), m_code);
    form->addRow(QStringLiteral("Αποθ. Χώρος :"), m_storage);
    form->addRow(QStringLiteral("Ημερομηνία :"), m_date);
    form->addRow(QStringLiteral("Αιτιολογία :"), m_title);
    form->addRow(QStringLiteral("Κωδ. Γεν λογ. :"), m_account);
    form->addRow(QStringLiteral("Αριθμός :"), m_number);
    form->addRow(QStringLiteral("Ημερ.Καταχ. :"), m_realDate);
    top->addWidget(group, 1);

    auto *closing = new QGroupBox(QStringLiteral(" Στοιχεία κλεισίματος  "), m_panel);
    auto *cf = new QFormLayout(closing);
    m_closeAccount = box(closing, "CostFolder_CloseAccount_id");
    m_isClosed = shown(closing, "CostFolder_isClosed");
    // A criteria date editor can stand for "no date", which a folder that is not closed needs;
    // showFolder() and readHeader() translate that state in both directions.
    m_closeDate = criteria::dateEdit(closing, QStringLiteral("CostFolder_CloseDate"));
    m_costDocument = shown(closing, "VoucherFromStaticID");
    cf->addRow(QStringLiteral("Κλείσιμο Κωδ. Γεν λογιστικής :"), m_closeAccount);
    cf->addRow(QStringLiteral("Κλείσιμο :"), m_isClosed);
    cf->addRow(QStringLiteral("Ημερομηνία Κλεισίματος :"), m_closeDate);
    cf->addRow(QStringLiteral("Παραστατικό κλεισίματος :"), m_costDocument);
    // The labels in this row spell out the factor's formula on screen. All four values come from
    // m_folder through showSums(); the form does no arithmetic itself.
    auto *calc = new QHBoxLayout;
    m_sumCurrency = sum(closing, "VouchersSumCurrencyNet");
    m_sumExpenses = sum(closing, "ExpensesSumNet");
    m_sumNet = sum(closing, "VouchersSumNet");
    m_factor = sum(closing, "Factor");
    calc->addWidget(m_sumCurrency);
    calc->addWidget(new QLabel(QStringLiteral("+"), closing));
    calc->addWidget(m_sumExpenses);
    calc->addWidget(new QLabel(QStringLiteral("/"), closing));
    calc->addWidget(m_sumNet);
    calc->addWidget(new QLabel(QStringLiteral("="), closing));
    calc->addWidget(m_factor);
    cf->addRow(calc);
    top->addWidget(closing, 1);
    panel->addLayout(top);
    m_staticId = shown(m_panel, "CostFolder_Voucher_StaticID");
    m_userId = shown(m_panel, "CostFolder_User_id");
    m_folderId = shown(m_panel, "CostFolderID");
    // Hidden but still in use: store() reads the static id back from its field, so these widgets
    // are more than leftovers of the layout.
    for (QLineEdit *h : {m_staticId, m_userId, m_folderId})
        h->hide();

    auto *tabs = new QTabWidget(m_panel);
    m_purchases = new DataGrid(tabs);
    m_purchases->setObjectName(QStringLiteral("Vouchers_grid"));
    m_purchases->setUserName(session.Username);
    // The grid edits the folder's own model, so what the user types is already in m_folder, and
    // readHeader() has no rows to copy.
    m_purchases->setModel(m_folder->purchases());
    m_purchases->setEditing(true);
    auto *purchasesPage = new QWidget(tabs);
    auto *pl = new QVBoxLayout(purchasesPage);
    auto *pick = new QPushButton(QStringLiteral("Επιλογή Παραστατικού..."), purchasesPage);
    pick->setObjectName(QStringLiteral("PickVoucher_btn"));
    pl->addWidget(pick, 0, Qt::AlignLeft);
    pl->addWidget(m_purchases, 1);
    tabs->addTab(purchasesPage, QStringLiteral("Παραστατικά προς κοστολόγηση"));
    m_expenses = new DataGrid(tabs);
    m_expenses->setObjectName(QStringLiteral("Expenses_grid"));
    m_expenses->setUserName(session.Username);
    m_expenses->setModel(m_folder->expenses());
    m_expenses->setEditing(true);
    tabs->addTab(m_expenses, QStringLiteral("Παραστατικά εξόδων"));
    panel->addWidget(tabs, 1);
    root->addWidget(m_panel, 1);

    auto *bar = new ButtonBar(this);
    m_delete = bar->addDelete(QStringLiteral("delete_btn"));
    m_store = bar->addStore(QStringLiteral("store_btn"), QStringLiteral("Καταχώρηση [F8]"));
    m_closeCost = bar->add(QStringLiteral("CloseCost"), QStringLiteral("Κλείσιμο"));
    m_cancelClose = bar->add(QStringLiteral("CancelClose"), QStringLiteral("Ακύρωση κλεισίματος"));
    m_close = bar->closeButton();
    root->addLayout(bar);
    // Never shown, but a click sent to it under its object name runs calcDetails().
    auto *calcButton = new QPushButton(QStringLiteral("calcDetails"), this);
    calcButton->setObjectName(QStringLiteral("calcDetails"));
    calcButton->hide();

    connect(calcButton, &QPushButton::clicked, this, &TBuysCostFolder_Create_Form::calcDetails);
    connect(m_store, &QPushButton::clicked, this, &TBuysCostFolder_Create_Form::store);
    connect(m_delete, &QPushButton::clicked, this, &TBuysCostFolder_Create_Form::deleteFolder);
    connect(m_closeCost, &QPushButton::clicked, this, &TBuysCostFolder_Create_Form::closeFolder);
    connect(m_cancelClose, &QPushButton::clicked, this, &TBuysCostFolder_Create_Form::cancelClose);
    // With no focused row the grid's negative index becomes 0, so the button works on the first
    // row; pickDocument() still checks that this row exists.
    connect(pick, &QPushButton::clicked, this, [this] { pickDocument(qMax(0, m_purchases->focusedRow())); });
    // Only the document column opens the search; a double click in another column is left to the
    // grid's normal editing.
    connect(m_purchases->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.column() == finance::PurchaseParastatiko)
            pickDocument(m_purchases->focusedRow());
    });
    // Numbers depend on the document code, so a new folder previews the next number whenever the
    // code changes. A stored folder keeps its own number, and changes made while the lists are
    // being filled are ignored to avoid needless queries.
    connect(m_code, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling || !m_folder->isNew())
            return;
        try {
            m_number->setText(QString::number(m_folder->nextNumber(m_code->currentData().toLongLong())));
        } catch (const DbError &e) {
            tell(e.message());
        }
    });
    // After a user edit in either grid, the folder restores its spare row for further input.
    // Without the m_filling test, changes made by the folder's own calculations would trigger this
    // in the middle of their work.
    for (GridTableModel *m : {m_folder->purchases(), m_folder->expenses()})
        connect(m, &QAbstractItemModel::dataChanged, this, [this] {
            if (!m_filling)
                m_folder->keepOneEmptyRow();
        });
    move(10, 10);
}

// Defined here, where the folder class is a complete type, because the unique_ptr needs that to
// delete it.
TBuysCostFolder_Create_Form::~TBuysCostFolder_Create_Form() = default;

// Returns the text as displayed, with the locale's decimal separator, so it is not suited to
// parsing as a plain number.
QString TBuysCostFolder_Create_Form::factorText() const { return m_factor->text(); }

// Fills the lists before loading the folder, since showFolder() selects entries by id and can only
// find those already present. On a database error the flag is lowered, the message is shown and
// showFolder() is skipped, so the fields keep what they had.
void TBuysCostFolder_Create_Form::Set_CostFolder_id(int id)
{
    m_filling = true;
    try {
        fill(m_code, lists::voucherCodes(m_db, m_session.Company_ID, reference::CostFolders));
        fill(m_storage, lists::storagesOfShops(m_db, m_session.Company_ID, m_session.User_Shops2See_Ids), m_session.LockStorages != 1);
        const lists::Items accounts = m_folder->accounts();
        fill(m_account, accounts);
        fill(m_closeAccount, accounts);
        // The view does not take ownership of a delegate, so the delegate is given the view as its
        // parent. It lets the category column work with the category list instead of bare ids.
        auto *categories = new reference::LookupDelegate(m_expenses->view());
        categories->setItems(QStringLiteral("CostFolderExpense_CostFolderExpenseCategory_id"), m_folder->categories());
        m_expenses->view()->setItemDelegate(categories);
        m_folder->load(id, m_session.ShopStorageForVouchers);
    } catch (const DbError &e) {
        m_filling = false;
        tell(e.message());
        return;
    }
    m_filling = false;
    showFolder();
}

int TBuysCostFolder_Create_Form::Get_CostFolder_id() const { return int(m_folder->id()); }

// Writes the whole folder into the widgets and replaces anything typed but not yet read by
// readHeader(). The flag is raised throughout, because selecting the code would otherwise fire the
// number preview.
void TBuysCostFolder_Create_Form::showFolder()
{
    m_filling = true;
    const finance::CostFolder &f = *m_folder;
    choose(m_code, f.voucherCodeId);
    choose(m_storage, f.storageId);
    // An unset date is shown as today, and readHeader() will then take today as the folder's date.
    m_date->setDate(f.date.isValid() ? f.date : QDate::currentDate());
    m_title->setText(f.title);
    choose(m_account, f.accountId);
    choose(m_closeAccount, f.closeAccountId);
    m_closeDate->setDate(f.closeDate.isValid() ? f.closeDate : criteria::noFilterDate());
    // For a new folder this is only a preview of the next number, not one held in the folder; a
    // stored folder shows its own.
    m_number->setText(QString::number(f.isNew() ? m_folder->nextNumber(f.voucherCodeId) : f.number));
    m_realDate->setText(f.realDate.isValid() ? f.realDate.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString());
    // Written as "1" or "0" because store() compares this text with "1" to detect a closing that
    // the folder does not know of yet.
    m_isClosed->setText(QString::number(f.closed ? 1 : 0));
    m_staticId->setText(QString::number(f.costStaticId));
    m_costDocument->setText(f.costDocument);
    m_userId->setText(f.userId > 0 ? QString::number(f.userId) : QString());
    m_folderId->setText(f.isNew() ? QString() : QString::number(f.id()));
    // A stored folder keeps its code and storage.
    m_code->setEnabled(f.isNew());
    m_storage->setEnabled(f.isNew());
    m_filling = false;
    showSums();
}

// Refreshes only the four calculated labels, so callers can update the sums without overwriting
// header fields the user is still editing.
void TBuysCostFolder_Create_Form::showSums()
{
    const finance::FolderSums &s = m_folder->sums();
    m_sumCurrency->setText(moneyText(s.currencyNet));
    m_sumExpenses->setText(moneyText(s.expenses));
    m_sumNet->setText(moneyText(s.net));
    // The factor's text uses a point, which is swapped for the locale's separator: "1.25" appears
    // as "1,25" where the comma is the decimal sign.
    m_factor->setText(QString(m_folder->factorText()).replace(u'.', QLocale().decimalPoint()));
}

// Copies just the fields the user can edit. The number, closed flag, static id and user are left
// alone, since the folder is their source. A combo box with no selection has no data and gives id
// 0. Call it before any folder operation that needs the current header, as store() and
// closeFolder() do.
void TBuysCostFolder_Create_Form::readHeader()
{
    finance::CostFolder &f = *m_folder;
    f.voucherCodeId = m_code->currentData().toLongLong();
    f.storageId = m_storage->currentData().toLongLong();
    f.date = m_date->date();
    f.title = m_title->text();
    f.accountId = m_account->currentData().toLongLong();
    f.closeAccountId = m_closeAccount->currentData().toLongLong();
    f.closeDate = criteria::dateOf(m_closeDate);
}

// Recalculates the rows with the grid handler silenced, then restores the spare row once at the
// end instead of after each changed cell.
void TBuysCostFolder_Create_Form::calcDetails()
{
    m_filling = true;
    m_folder->calcDetails();
    m_folder->keepOneEmptyRow();
    m_filling = false;
    showSums();
}

// Replaces the contents of one purchase row with a document found by search. The row's date must
// be filled in first, because it is the day searched. A disabled panel, a row outside the model or
// a cancelled search leaves everything unchanged.
void TBuysCostFolder_Create_Form::pickDocument(int row)
{
    if (!m_panel->isEnabled() || row < 0 || row >= m_folder->purchases()->rowCount())
        return;
    const QDate day = m_folder->purchases()->value(row, finance::PurchaseDate).toDate();
    if (!day.isValid()) {
        tell(QStringLiteral("Εισάγετε την ημ/νία του παραστατικού."));
        return;
    }
    const int picked = pickVoucher ? pickVoucher(2, day) : 0;
    if (picked <= 0)
        return;
    try {
        m_filling = true;
        m_folder->pickDocument(row, picked);
        // The flag is lowered on both the normal and the error path; if it stayed raised, later
        // edits would no longer add a spare row or update the number preview.
        m_filling = false;
    } catch (const DbError &e) {
        m_filling = false;
        tell(e.message());
    }
}

// Saves the header and rows and returns true only when the folder accepted them. Refusals and
// database errors end up in the same string, so one branch reports both.
bool TBuysCostFolder_Create_Form::store()
{
    if (!m_store->isEnabled() || !m_panel->isEnabled())
        return false;
    readHeader();
    QString refusal;
    m_filling = true;
    try {
        // The document entry stored the cost document: the folder is closed first.
        const qint64 staticId = m_staticId->text().toLongLong();
        // All three conditions matter: the folder is still open, the field says "1" and a document
        // id is present. For example, "1" with id 512 calls setClosed(512) before saving, while
        // text that is no number converts to 0 and skips the step. If setClosed() refuses, nothing
        // is stored.
        if (!m_folder->closed && m_isClosed->text() == QLatin1String("1") && staticId > 0)
            refusal = m_folder->setClosed(staticId);
        if (refusal.isEmpty())
            refusal = m_folder->store();
    } catch (const DbError &e) {
        refusal = e.message();
    }
    m_filling = false;
    // Only the sums are redrawn after a refusal, so the user's header entries stay on screen for
    // correction.
    if (!refusal.isEmpty()) {
        showSums();
        tell(refusal);
        return false;
    }
    // Redraws everything from the folder, which replaces the previewed number with the stored one
    // and locks the code and storage once the folder is no longer new.
    showFolder();
    tell(QStringLiteral("Η καταχώρηση ολοκληρώθηκε επιτυχώς."));
    return true;
}

// A new folder has nothing to delete and is ignored, and a closed one must have its closing
// cancelled first. Both checks come before the question, so the user is not asked to confirm
// something that would be refused.
void TBuysCostFolder_Create_Form::deleteFolder()
{
    if (!m_delete->isEnabled() || m_folder->isNew())
        return;
    if (m_folder->closed) {
        tell(QStringLiteral("Ο φάκελος έχει κλείσει και δεν μπορείτε να τον διαγράψετε."));
        return;
    }
    if (!ask(QStringLiteral("Ο φάκελος κοστολόγησης πρόκειται να διαγραφεί. Συνέχεια ;")))
        return;
    QString refusal;
    try {
        refusal = m_folder->remove();
    } catch (const DbError &e) {
        refusal = e.message();
    }
    if (!refusal.isEmpty()) {
        tell(refusal);
        return;
    }
    tell(QStringLiteral("Η διαγραφή ολοκληρώθηκε."));
    // The form deletes itself on closing, so no work on its members should follow this call.
    close();
}

// First stage of closing. The sums are recalculated before anything else, so the cost document is
// built on current figures; even if a later check stops the closing, the labels are up to date. On
// success the new document's id goes to the entry window.
void TBuysCostFolder_Create_Form::closeFolder()
{
    if (m_folder->closed) {
        tell(QStringLiteral("Ο φάκελος έχει κλείσει."));
        return;
    }
    calcDetails();
    // Checked before the cost document is made: the entry window takes one document at a time.
    if (entryWindowOpen && entryWindowOpen()) {
        tell(QStringLiteral("Υπάρχει ενεργή φόρμα παραστατικού."));
        return;
    }
    readHeader();
    qint64 voucher = 0;
    QString refusal;
    try {
        refusal = m_folder->close(&voucher);
    } catch (const DbError &e) {
        refusal = e.message();
    }
    // Sums are shown before the refusal is tested, so they are refreshed on both outcomes.
    showSums();
    if (!refusal.isEmpty()) {
        tell(refusal);
        return;
    }
    if (openCostDocument)
        openCostDocument(voucher);
}

// Undoes a closing after confirmation; the folder must be closed, the reverse of the test in
// closeFolder().
void TBuysCostFolder_Create_Form::cancelClose()
{
    if (!m_folder->closed) {
        tell(QStringLiteral("Ο φάκελος δεν έχει κλείσει."));
        return;
    }
    if (!ask(QStringLiteral("Το παραστατικό και οι κινήσεις του πρόκειται να διαγραφούν. Συνέχεια ;")))
        return;
    QString refusal;
    try {
        refusal = m_folder->cancelClose();
    } catch (const DbError &e) {
        refusal = e.message();
    }
    if (!refusal.isEmpty()) {
        tell(refusal);
        return;
    }
    // The full redraw also resets the closed field from the folder. A stale "1" beside an old
    // static id would make the next store() close the folder again.
    showFolder();
    tell(QStringLiteral("Η Ακύρωση του κλεισίματος ολοκληρώθηκε."));
}

// F8 and Escape go through the buttons' click(), which does nothing on a disabled button, so the
// keys obey the same limits as the mouse. While the panel is disabled, F8 passes on to the base
// class.
void TBuysCostFolder_Create_Form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F8 && m_panel->isEnabled()) {
        m_store->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_close->click();
        return;
    }
    ModuleForm::keyPressEvent(event);
}

KOVIRA_REGISTER_FORM(TBuysCostFolder_Create_Form);

} // namespace kovira
