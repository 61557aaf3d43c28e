/*
 * Gives report forms their common frame: a tab of criteria, a tab with the result grid, and the
 * run that leads from one to the other. The constructor builds only the frame; each add... method
 * puts in one kind of criterion, so accessors and setters cope with editors that were never added.
 * refresh_btnClick checks the criteria, disables the form and starts a ReportRun, which ends in
 * onRows or onFailed; both enable the form again and emit runFinished. m_filling silences change
 * handlers while the code itself updates editors.
 */
#include "core/ui/frame/ReportForm.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/widgets/DateBox.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kovira {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
// The date a box holds when it counts as empty. startDate and endDate turn it into an invalid
// QDate, and the setters turn an invalid date back into it, so callers never handle the marker
// themselves.
const QDate kEmptyDate = emptyBoxDate();

QDateEdit *dateEdit(const QString &name, QWidget *parent) { return newDateBox(parent, name); }
} // namespace

ReportForm::ReportForm(Database &db, Session &session, Texts texts, QList<GridColumn> columns, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_texts(std::move(texts)), m_results(std::move(columns))
{
    setObjectName(m_texts.objectName);
    setProperty("formClass", m_texts.formClass);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_texts.caption);
    // These three are assigned as callables rather than called directly, so the message box and
    // the pick dialogs can be exchanged. Both pickers build a fresh MainLookups on each call and
    // return an id, where 0 or less means nothing was picked.
    tell = [this](const QString &t) { ShowMessageBox(windowTitle(), t, QString(), false, false, true, QStringLiteral("Attention")); };
    pickProduct = [this](const QString &text) { return MainLookups(m_db, m_session).VoucherDetailsDialog(text); };
    pickParty = [this](int type, const QString &text) {
        MainLookups lookups(m_db, m_session);
        return type == 2 ? lookups.SuppliersDialog(text) : lookups.CustomersDialog(text);
    };

    auto *root = new QVBoxLayout(this);
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    m_excel = m_toolbar->addAction(u8("Εξαγωγή Πίνακα σε Excel"));
    m_excel->setObjectName(QStringLiteral("Excel_btn"));
    m_print = m_toolbar->addAction(u8("Εκτύπωση αποτελεσμάτων"));
    m_print->setObjectName(QStringLiteral("Print_btn"));
    m_printGrid = m_toolbar->addAction(u8("Εκτύπωση Αποτελεσμάτων"));
    m_printGrid->setObjectName(QStringLiteral("PrintGrid_btn"));
    QAction *close = m_toolbar->addAction(u8("Κλείσιμο"));
    close->setObjectName(QStringLiteral("dxBarButton3"));
    m_customise = m_toolbar->addAction(u8("Διαμόρφωση"));
    m_customise->setObjectName(QStringLiteral("Customise_btn"));
    // The actions that need rows to work on; setResultsEnabled switches them together with the
    // results tab.
    m_resultActions = {m_excel, m_print, m_printGrid, m_customise};
    root->addWidget(m_toolbar);

    auto *header = new QHBoxLayout;
    auto *group = new QLabel(m_texts.groupTitle, this);
    group->setObjectName(QStringLiteral("Label13"));
    m_heading = group;
    auto *title = new QLabel(m_texts.reportTitle, this);
    title->setObjectName(QStringLiteral("Label37"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    title->setFont(bold);
    header->addWidget(group);
    header->addStretch();
    header->addWidget(title);
    root->addLayout(header);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_filterTab = new QWidget(m_pages);
    m_filterTab->setObjectName(QStringLiteral("Filtra_tab"));
    m_filters = new QFormLayout(m_filterTab);
    m_pages->addTab(m_filterTab, u8("Φίλτρα"));
    m_resultsTab = new QWidget(m_pages);
    m_resultsTab->setObjectName(QStringLiteral("results_tab"));
    auto *resultsLayout = new QVBoxLayout(m_resultsTab);
    m_grid = new DataGrid(m_resultsTab);
    m_grid->setObjectName(QStringLiteral("results_grid"));
    // The grid works directly on m_results, a member of this form, which is why the destructor has
    // to remove the grid first.
    m_grid->setModel(&m_results);
    m_grid->setUserName(m_session.Username);
    resultsLayout->addWidget(m_grid, 1);
    m_count = new QLabel(m_resultsTab);
    m_count->setObjectName(QStringLiteral("RowCount_lbl"));
    resultsLayout->addWidget(m_count);
    m_pages->addTab(m_resultsTab, u8("Αποτελέσματα"));
    root->addWidget(m_pages, 1);

    auto *bottom = new QHBoxLayout;
    m_refresh = new QPushButton(u8("Προβολή"), this);
    m_refresh->setObjectName(QStringLiteral("refresh_btn"));
    m_refresh->setToolTip(u8("Προβολή"));
    m_new = new QPushButton(u8("Καθαρισμός Κριτηρίων"), this);
    m_new->setObjectName(QStringLiteral("new"));
    m_new->setToolTip(u8("Καθαρισμός πεδίων"));
    m_close = new QPushButton(u8("Κλείσιμο"), this);
    m_close->setObjectName(QStringLiteral("close_btn"));
    bottom->addWidget(m_refresh);
    bottom->addWidget(m_new);
    bottom->addStretch();
    bottom->addWidget(m_close);
    root->addLayout(bottom);

    connect(m_refresh, &QPushButton::clicked, this, &ReportForm::refresh_btnClick);
    connect(m_new, &QPushButton::clicked, this, &ReportForm::newClick);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // The toolbar's action clicks the button instead of closing by itself, so both ways out take
    // the same path.
    connect(close, &QAction::triggered, m_close, &QPushButton::click);
    connect(m_excel, &QAction::triggered, this, [this] { ExportGridToExcel(m_grid); });
    connect(m_printGrid, &QAction::triggered, this, [this] { PrintGrid(m_grid, windowTitle()); });
    connect(m_customise, &QAction::triggered, this, [this] { ShowColumnCustomization(m_grid); });
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        const int row = m_grid->focusedRow();
        if (row >= 0)
            rowActivated(row);
    });
    // Connected after both tabs were added, so building the pages does not trigger it. Returning
    // to the filters disables the results tab, but the rows stay in m_results until the next run
    // replaces them.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        // Back on the filters, the results wait for the next run.
        if (m_pages->widget(index) == m_filterTab)
            setResultsEnabled(false);
    });
    setResultsEnabled(false);
}

// wait() blocks until the run has ended, so closing a form during a long report can take as long
// as the report still needs.
ReportForm::~ReportForm()
{
    // A run still finishing keeps its connection until its thread ends.
    if (m_run)
        m_run->wait();
    // Members are destroyed before the QWidget base deletes its children. Left to that, the grid
    // would outlive its model m_results; deleting it here keeps the order right.
    delete m_grid;
}

void ReportForm::setResultsEnabled(bool on)
{
    m_pages->setTabEnabled(m_pages->indexOf(m_resultsTab), on);
    for (QAction *a : std::as_const(m_resultActions))
        a->setEnabled(on);
}

// Adds the two date boxes and ties them together: a change in one lets the report rules adjust the
// other.
void ReportForm::addPeriod()
{
    auto *row = new QHBoxLayout;
    m_date1 = dateEdit(QStringLiteral("date1"), m_filterTab);
    m_date2 = dateEdit(QStringLiteral("date2"), m_filterTab);
    row->addWidget(m_date1);
    row->addWidget(new QLabel(u8("έως"), m_filterTab));
    row->addWidget(m_date2);
    row->addStretch();
    m_filters->addRow(u8("Ημερομηνία :"), row);
    // The other box is written only when the rule really changed its date. That write fires the
    // other handler, which in turn finds nothing left to correct, so the two do not keep calling
    // each other.
    connect(m_date1, &QDateEdit::dateChanged, this, [this] {
        if (m_filling)
            return;
        QDate end = endDate();
        report::startChanged(startDate(), end);
        if (end != endDate())
            setEndDate(end);
    });
    connect(m_date2, &QDateEdit::dateChanged, this, [this] {
        if (m_filling)
            return;
        QDate start = startDate();
        report::endChanged(start, endDate());
        if (start != startDate())
            setStartDate(start);
    });
    // Without the right to change dates the period is fixed to today and both boxes are locked;
    // newClick keeps to this by not clearing them.
    if (m_session.CannotChangeDate) {
        setStartDate(QDate::currentDate());
        setEndDate(QDate::currentDate());
        m_date1->setEnabled(false);
        m_date2->setEnabled(false);
    }
}

// Invalid both when the form has no period and when the box is empty.
QDate ReportForm::startDate() const { return m_date1 && m_date1->date() != kEmptyDate ? m_date1->date() : QDate(); }
QDate ReportForm::endDate() const { return m_date2 && m_date2->date() != kEmptyDate ? m_date2->date() : QDate(); }
void ReportForm::setStartDate(const QDate &d)
{
    if (m_date1)
        m_date1->setDate(d.isValid() ? d : kEmptyDate);
}
void ReportForm::setEndDate(const QDate &d)
{
    if (m_date2)
        m_date2->setDate(d.isValid() ? d : kEmptyDate);
}

void ReportForm::addJournal(const QString &table, const QString &stem)
{
    m_journal = new QComboBox(m_filterTab);
    m_journal->setObjectName(QStringLiteral("Calendar"));
    fillJournal(table, stem);
    m_filters->addRow(u8("Επιλογή Κινήσεων από ημερολόγιο :"), m_journal);
    // activated is emitted only for a choice made by the user, so setJournal and refilling the
    // list leave the focus where it is.
    connect(m_journal, &QComboBox::activated, m_refresh, qOverload<>(&QWidget::setFocus));
}

// Rebuilds the list but keeps the chosen journal if the new list has it too; if not, setJournal
// falls back to the empty first item. On the first call the box has no items, so there is nothing
// to restore.
void ReportForm::fillJournal(const QString &table, const QString &stem)
{
    const QVariant chosen = m_journal->currentData();
    // Keeps listeners from seeing the passing states between clear() and the restored choice.
    QSignalBlocker quiet(m_journal);
    m_journal->clear();
    m_journal->addItem(QString(), QVariant());
    for (const auto &[id, title] : lists::journals(m_db, m_session.Company_ID, table, stem))
        m_journal->addItem(title, id);
    if (!chosen.isNull())
        setJournal(chosen.toLongLong());
}

// The tables follow m_customerType as it is now. From here on m_partyJournal makes setCustomerType
// refill the box whenever the side is set.
void ReportForm::addPartyJournal(const QString &label)
{
    const bool suppliers = m_customerType == 2;
    addJournal(suppliers ? QStringLiteral("CalendarsSuppliers") : QStringLiteral("CalendarsCustomers"),
               suppliers ? QStringLiteral("CalendarSupplier") : QStringLiteral("CalendarCustomer"));
    if (auto *l = qobject_cast<QLabel *>(m_filters->labelForField(m_journal)))
        l->setText(label);
    m_partyJournal = true;
}

QVariant ReportForm::journalId() const { return m_journal ? m_journal->currentData() : QVariant(); }
QString ReportForm::journalTitle() const { return m_journal ? m_journal->currentText() : QString(); }

void ReportForm::setJournal(qint64 id)
{
    if (!m_journal)
        return;
    // A company without that journal shows none chosen.
    const int i = m_journal->findData(id);
    m_journal->setCurrentIndex(i < 0 ? 0 : i);
}

void ReportForm::addProduct()
{
    auto *row = new QHBoxLayout;
    m_code = new QLineEdit(m_filterTab);
    m_code->setObjectName(QStringLiteral("code1"));
    auto *pick = new QPushButton(QStringLiteral("…"), m_filterTab);
    pick->setObjectName(QStringLiteral("code1_btn"));
    pick->setFixedWidth(28);
    row->addWidget(m_code);
    row->addWidget(pick);
    m_filters->addRow(u8("Κωδ. Προϊόντος :"), row);
    m_title = new QLineEdit(m_filterTab);
    m_title->setObjectName(QStringLiteral("product_title"));
    m_title->setReadOnly(true);
    m_filters->addRow(u8("Περιγραφή Προϊόντος :"), m_title);
    // An id of 0 or less, as after a cancelled pick, leaves the current product untouched.
    auto choose = [this](const QString &text) {
        const int id = pickProduct(text);
        if (id > 0)
            setProduct(id);
    };
    connect(m_code, &QLineEdit::returnPressed, this, [this, choose] {
        choose(m_code->text());
        m_refresh->setFocus();
    });
    // The button passes "*" whatever is typed, whereas Enter in the code box passes the typed
    // text.
    connect(pick, &QPushButton::clicked, this, [choose] { choose(QStringLiteral("*")); });
}

// Sets id, code and title together, so they cannot disagree. An id of 0, or one not found for this
// company, clears all three; newClick uses this with 0.
void ReportForm::setProduct(qint64 id)
{
    QString code, title;
    if (id > 0 && report::productCodeTitle(m_db, m_session.Company_ID, id, &code, &title)) {
        m_productId = id;
    } else {
        m_productId = 0;
        code.clear();
        title.clear();
    }
    if (m_code)
        m_code->setText(code);
    if (m_title)
        m_title->setText(title);
}

// namesTyped makes the two name boxes editable, otherwise only a pick fills them. ellipsisTyped
// makes the button search with the typed code instead of "*". Uses the same object names for the
// code box and its button as addProduct.
void ReportForm::addParty(bool namesTyped, bool ellipsisTyped)
{
    m_partyBox = new QGroupBox(m_filterTab);
    m_partyBox->setObjectName(QStringLiteral("RzGroupBox4"));
    auto *form = new QFormLayout(m_partyBox);
    auto *row = new QHBoxLayout;
    m_partyCode = new QLineEdit(m_partyBox);
    m_partyCode->setObjectName(QStringLiteral("code1"));
    auto *pick = new QPushButton(QStringLiteral("…"), m_partyBox);
    pick->setObjectName(QStringLiteral("code1_btn"));
    pick->setFixedWidth(28);
    row->addWidget(m_partyCode);
    row->addWidget(pick);
    m_codeLabel = new QLabel(m_partyBox);
    m_codeLabel->setObjectName(QStringLiteral("Label1"));
    form->addRow(m_codeLabel, row);
    m_lastName = new QLineEdit(m_partyBox);
    m_lastName->setObjectName(QStringLiteral("customer_lastname"));
    m_firstName = new QLineEdit(m_partyBox);
    m_firstName->setObjectName(QStringLiteral("Customer_FirstName"));
    for (QLineEdit *e : {m_lastName, m_firstName})
        e->setReadOnly(!namesTyped);
    auto *last = new QLabel(u8("Επωνυμία :"), m_partyBox);
    last->setObjectName(QStringLiteral("Label4"));
    auto *first = new QLabel(u8("Όνομα :"), m_partyBox);
    first->setObjectName(QStringLiteral("Label8"));
    form->addRow(last, m_lastName);
    form->addRow(first, m_firstName);
    m_filters->addRow(m_partyBox);
    auto choose = [this](const QString &text) {
        const int id = pickParty(m_customerType, text);
        // A cancelled or empty pick leaves the fields as they were.
        if (id > 0)
            setParty(id);
        m_partyCode->selectAll();
    };
    connect(m_partyCode, &QLineEdit::returnPressed, this, [this, choose] { choose(m_partyCode->text()); });
    connect(pick, &QPushButton::clicked, this, [this, choose, ellipsisTyped] { choose(ellipsisTyped ? m_partyCode->text() : QStringLiteral("*")); });
    // The group title and the code label were created without text; this call fills them in for
    // the current side, and it also runs sideChanged once.
    setCustomerType(m_customerType);
}

// Any value other than 2 is stored as 1, so 0 or 3 means customers. Texts are updated only for the
// parts that exist, which lets it be called before or after the criteria are added.
void ReportForm::setCustomerType(int type)
{
    m_customerType = type == 2 ? 2 : 1;
    const bool suppliers = m_customerType == 2;
    // A heading given in the form's texts wins; only an empty one follows the side.
    if (m_heading && m_texts.groupTitle.isEmpty())
        m_heading->setText(suppliers ? u8("Εκτυπώσεις Προμηθευτών") : u8("Εκτυπώσεις Πελατών"));
    if (m_codeLabel)
        m_codeLabel->setText(suppliers ? u8("Κωδ. Προμηθευτή :") : u8("Κωδ. Πελάτη :"));
    if (m_partyBox)
        m_partyBox->setTitle(suppliers ? u8(" Επιλογή Προμηθευτών ") : u8(" Επιλογή Πελατών "));
    if (m_partyJournal)
        fillJournal(suppliers ? QStringLiteral("CalendarsSuppliers") : QStringLiteral("CalendarsCustomers"),
                    suppliers ? QStringLiteral("CalendarSupplier") : QStringLiteral("CalendarCustomer"));
    // Runs last, so whatever it does already sees the new side, the new captions and the refilled
    // journal list.
    sideChanged();
}

QString ReportForm::partyCode() const { return m_partyCode ? m_partyCode->text() : QString(); }
QString ReportForm::partyLastName() const { return m_lastName ? m_lastName->text() : QString(); }
QString ReportForm::partyFirstName() const { return m_firstName ? m_firstName->text() : QString(); }

// The id is looked up on the side held in m_customerType, so the side must be set first. An id
// that is 0, negative or not found clears the three boxes.
void ReportForm::setParty(qint64 id)
{
    report::PartyNames names;
    if (id <= 0 || !report::partyCodeNames(m_db, m_session.Company_ID, m_customerType, id, &names))
        names = {};
    if (m_partyCode)
        m_partyCode->setText(names.code);
    if (m_lastName)
        m_lastName->setText(names.lastName);
    if (m_firstName)
        m_firstName->setText(names.firstName);
}

// A field that is not among the grid's columns gives an invalid QVariant instead of reading a
// wrong column.
QVariant ReportForm::rowValue(int row, const QString &field) const
{
    const int c = m_results.columnIndex(field);
    return c < 0 ? QVariant() : m_results.value(row, c);
}

// Returns null for an id of 0 or less, and when no such card is registered. The card is reached
// only by its registered name and by calling openProduct by name, so this code needs no header of
// the card.
QWidget *ReportForm::openProductCard(qint64 productId)
{
    if (productId <= 0)
        return nullptr;
    QWidget *card = FormRegistry::global().create(QStringLiteral("Tproducts_edit_form"));
    if (!card)
        return nullptr;
    FormWindows::showInArea(card, this);
    QMetaObject::invokeMethod(card, "openProduct", Q_ARG(qint64, productId));
    return card;
}

QWidget *ReportForm::openPartyCard(qint64 customerId, int customerType)
{
    if (customerId <= 0)
        return nullptr;
    QWidget *card = FormRegistry::global().create(customerType == 2 ? QStringLiteral("Tsuppliers_edit_form") : QStringLiteral("Tcustomers_edit_form"));
    if (!card)
        return nullptr;
    FormWindows::showInArea(card, this);
    // The type is set before the id, so the card already knows its side when the customer arrives.
    card->setProperty("CustomerType", customerType == 2 ? 2 : 1);
    card->setProperty("Customer_id", customerId);
    return card;
}

// False means that nothing was opened: there is no document id, or no viewer has been installed
// through documentViewer().
bool ReportForm::openDocument(qint64 voucherId, int customerType)
{
    const auto &viewer = documentViewer();
    if (voucherId <= 0 || !viewer)
        return false;
    viewer(voucherId, customerType, this);
    return true;
}

// One viewer shared by all report forms; whoever installs it assigns to the returned reference. It
// starts out empty.
std::function<void(qint64, int, QWidget *)> &ReportForm::documentViewer()
{
    static std::function<void(qint64, int, QWidget *)> viewer;
    return viewer;
}

// m_storages holds the true check state and the list only displays it. User clicks, the group box
// and the two buttons all change m_storages first and then call showStorageChecks.
void ReportForm::addStorages(bool recheck)
{
    m_storages = report::StorageChecks(recheck);
    auto *box = new QGroupBox(u8(" Επιλογή Αποθηκευτικών Χώρων"), m_filterTab);
    auto *layout = new QVBoxLayout(box);
    m_groups = new QComboBox(box);
    m_groups->setObjectName(QStringLiteral("shopGroups_lkp"));
    m_groups->addItem(QString(), QVariant());
    for (const auto &[id, title] : lists::shopGroups(m_db))
        m_groups->addItem(title, id);
    layout->addWidget(m_groups);
    m_storageList = new QListWidget(box);
    m_storageList->setObjectName(QStringLiteral("Storage_list"));
    layout->addWidget(m_storageList);
    auto *buttons = new QHBoxLayout;
    auto *all = new QPushButton(u8("Επιλογή Όλων"), box);
    all->setObjectName(QStringLiteral("selectAll"));
    auto *none = new QPushButton(u8("Αναίρεση Όλων"), box);
    none->setObjectName(QStringLiteral("cxButton1"));
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    layout->addLayout(buttons);
    m_filters->addRow(box);
    connect(all, &QPushButton::clicked, this, &ReportForm::selectAllClick);
    connect(none, &QPushButton::clicked, this, &ReportForm::deselectAllClick);
    // itemChanged also fires when showStorageChecks sets the marks; the m_filling test keeps those
    // changes from being taken for clicks.
    connect(m_storageList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_filling)
            return;
        m_storages.toggle(m_storageList->row(item), item->checkState() == Qt::Checked);
        showStorageChecks();
    });
    // Choosing a group passes the titles of its storages to applyGroup, so storages are matched by
    // title here and not by id.
    connect(m_groups, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        m_storages.applyGroup(lists::storageTitlesOfGroup(m_db, m_session.Company_ID, m_groups->currentData()));
        showStorageChecks();
    });
    loadStorages();
}

// Offers the storages of the shops the user may see reports for, and starts with all of them
// checked.
void ReportForm::loadStorages()
{
    QList<report::StorageEntry> entries;
    for (const auto &[id, title] : lists::storagesOfShops(m_db, m_session.Company_ID, m_session.User_Shops2SeeReports_Ids))
        entries << report::StorageEntry{id.toLongLong(), title};
    m_storages.setStorages(entries);
    m_storages.selectAll();
    showStorageChecks();
}

void ReportForm::showStorageChecks()
{
    if (!m_storageList)
        return;
    m_filling = true;
    // Rows are built anew only when their number differs, as on the first call; otherwise only the
    // check marks are rewritten. Row i of the list stands for entry i of m_storages, an order the
    // toggle handler relies on.
    if (m_storageList->count() != m_storages.storages().size()) {
        m_storageList->clear();
        for (const report::StorageEntry &s : m_storages.storages()) {
            auto *item = new QListWidgetItem(s.title, m_storageList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        }
    }
    for (int i = 0; i < m_storageList->count(); ++i)
        m_storageList->item(i)->setCheckState(m_storages.isChecked(i) ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
}

void ReportForm::selectAllClick()
{
    m_storages.selectAll();
    showStorageChecks();
}

void ReportForm::deselectAllClick()
{
    m_storages.deselectAll();
    showStorageChecks();
}

// When storages are locked for the user the empty item is left out, so index 0 is then a real
// storage instead of "none".
void ReportForm::addSingleStorage()
{
    m_storage = new QComboBox(m_filterTab);
    m_storage->setObjectName(QStringLiteral("storage"));
    // Locked: a storage is always chosen, so there is no empty item to choose.
    if (m_session.LockStoragesForReport != 1)
        m_storage->addItem(QString(), QVariant());
    for (const auto &[id, title] : lists::storagesOfShops(m_db, m_session.Company_ID, m_session.User_Shops2SeeReports_Ids))
        m_storage->addItem(title, id);
    // Preselects the shop's own storage. If it is not among those offered, index 0 is taken: the
    // empty item, or the first storage when locked.
    setStorageId(qint64(m_session.ShopStorageForVouchers));
    m_filters->addRow(u8("Αποθηκευτικός Χώρος :"), m_storage);
}

QVariant ReportForm::storageId() const { return m_storage ? m_storage->currentData() : QVariant(); }

// A null id and an unknown id both select index 0.
void ReportForm::setStorageId(const QVariant &id)
{
    if (!m_storage)
        return;
    const int i = id.isNull() ? -1 : m_storage->findData(id.toLongLong());
    m_storage->setCurrentIndex(i >= 0 ? i : 0);
}

void ReportForm::addProductLookups()
{
    // Builds one box with an empty first item and files it in m_lookups under its object name.
    // newClick, lookupValue and setLookupValue depend on both: index 0 means no choice, and the
    // name is the key.
    auto add = [this](const char *name, const char *caption, const lists::Items &items) {
        auto *c = new QComboBox(m_filterTab);
        c->setObjectName(QLatin1String(name));
        c->addItem(QString(), QVariant());
        for (const auto &[id, title] : items)
            c->addItem(title, id);
        m_lookups.insert(c->objectName(), c);
        m_filters->addRow(u8(caption), c);
        return c;
    };
    add("productCategory", "Κατηγορία :", lists::productCategories(m_db, m_session.Company_ID, lists::By::Title));
    QComboBox *manufacturer = add("manufacturer", "Κατασκευαστής :", lists::manufacturers(m_db, m_session.Company_ID));
    QComboBox *types = add("manufacturerType", "Τύπος Κατασκευαστή :", lists::manufacturerTypes(m_db, m_session.Company_ID));
    add("supplier", "Προμηθευτής :", lists::suppliers(m_db, m_session.Company_ID));
    criteria::cascadeManufacturerTypes(m_db, manufacturer, types);
}

// An unknown name and a box left empty both give a null value, so callers cannot tell them apart.
QVariant ReportForm::lookupValue(const QString &name) const
{
    QComboBox *c = m_lookups.value(name);
    return c ? c->currentData() : QVariant();
}

void ReportForm::setLookupValue(const QString &name, const QVariant &id)
{
    if (QComboBox *c = m_lookups.value(name)) {
        const int i = id.isNull() ? -1 : c->findData(id.toLongLong());
        c->setCurrentIndex(i >= 0 ? i : 0);
    }
}

// The saved layout is read only on the first show. Reading it again on a later show would throw
// away column changes made since then.
void ReportForm::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    if (!m_layoutRestored)
        restoreLayout(layoutSection());
    m_layoutRestored = true;
}

// Stored before the base class handles the event, while the grid is sure to exist still.
void ReportForm::closeEvent(QCloseEvent *event)
{
    storeLayout(layoutSection());
    ModuleForm::closeEvent(event);
}

// The first argument gives the direction: 1 stores, 2 in restoreLayout reads back. Both must name
// the same file and section, and an empty section switches the saving off.
void ReportForm::storeLayout(const QString &section)
{
    if (!section.isEmpty())
        StoreRestoreGridLayout(1, tableLayoutFile(m_session.Username), m_grid, section);
}

void ReportForm::restoreLayout(const QString &section)
{
    if (!section.isEmpty())
        StoreRestoreGridLayout(2, tableLayoutFile(m_session.Username), m_grid, section);
}

// Clears dates, product, party and lookups, then leaves the form's own criteria to resetOwn. The
// journal and the storages are not touched here.
void ReportForm::newClick()
{
    if (!m_session.CannotChangeDate) {
        setStartDate(QDate());
        setEndDate(QDate());
    }
    setProduct(0);
    // Forms without a party block have null pointers here, hence the test.
    for (QLineEdit *e : {m_partyCode, m_lastName, m_firstName})
        if (e)
            e->clear();
    for (QComboBox *c : std::as_const(m_lookups))
        c->setCurrentIndex(0);
    resetOwn();
}

void ReportForm::refresh_btnClick()
{
    if (m_running)
        return;
    // Runs before validate and parameters, so both see the criteria as prepareRun leaves them.
    prepareRun();
    const QString refusal = validate();
    // A refused run still emits runFinished(false), so a listener gets an answer for a run that
    // never started. m_running has not been set yet, so there is nothing to undo.
    if (!refusal.isEmpty()) {
        tell(refusal);
        emit runFinished(false);
        return;
    }
    Params params = parameters();
    // Added after parameters(), so the session's user replaces any value given there under the
    // same name.
    params.insert(QStringLiteral("@User_id"), m_session.User_ID);
    m_running = true;
    // The whole form is disabled so the criteria cannot change during the run. onRows and onFailed
    // must both undo this, or the form would stay locked.
    setEnabled(false);
    // The run is given the connection settings instead of m_db itself, so it does not share this
    // form's connection object.
    auto *run = new report::ReportRun(m_db.settings(), procedureName(), params);
    m_run = run;
    // Connected before start(), so even a run that ends at once is heard.
    connect(run, &report::ReportRun::finishedRows, this, &ReportForm::onRows);
    connect(run, &report::ReportRun::failed, this, &ReportForm::onFailed);
    run->start();
}

void ReportForm::onRows(const ResultSet &returned, const QVariantMap &outputs)
{
    // Kept before beforeRows is called, so the output values are already there for it and for
    // afterRows.
    m_runOutputs.outputs = outputs;
    // A copy, because beforeRows may change the rows and the signal's argument is const.
    ResultSet rows = returned;
    beforeRows(rows);
    m_running = false;
    setEnabled(true);
    QList<QVariantList> data;
    // Maps each grid column to its place in the result, or -1 if the result lacks it. With grid
    // columns A, B, C and result columns C, A the map is 1, -1, 0, so the result row (5, 9)
    // becomes (9, empty, 5).
    QList<int> from;
    for (const GridColumn &c : m_results.columns())
        from << rows.column(c.field);
    for (const QVariantList &r : rows.rows) {
        QVariantList row;
        for (int i : std::as_const(from))
            row << (i < 0 ? QVariant() : r.at(i));
        data << row;
    }
    m_results.setRows(data);
    // An empty result goes back to the filters with the results disabled. It still emits
    // runFinished(true), as the run itself succeeded.
    if (data.isEmpty()) {
        m_pages->setCurrentWidget(m_filterTab);
        setResultsEnabled(false);
        tell(u8("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"));
        emit runFinished(true);
        return;
    }
    setResultsEnabled(true);
    m_count->setText(u8(" Αποτελέσματα :  ") + QString::number(data.size()));
    m_pages->setCurrentWidget(m_resultsTab);
    // Called once the rows are in the model and the results page is showing, but before listeners
    // hear runFinished.
    afterRows();
    emit runFinished(true);
}

// The form is usable again before the message appears. Rows from an earlier run stay in m_results,
// as nothing is cleared here.
void ReportForm::onFailed(const QString &message)
{
    m_running = false;
    setEnabled(true);
    tell(message);
    emit runFinished(false);
}

} // namespace kovira
