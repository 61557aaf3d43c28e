/*
 * Searches documents by many filters, lists them in a grid and carries out work on the rows found.
 * The constructor builds the widgets first, then the action and print helpers when a database and
 * session exist, and then fills the lists. search() gathers the fields through filters() and loads
 * the model. The context menu, double click and print menu mostly go through runAction(), which
 * searches again when an action returns true. m_side, 1 for sales and 2 for purchases, steers the
 * type list, the searches and the actions.
 */
#include "documents/ui/browser/TVouchers_View_Form.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/ui/widgets/DateBox.h"
#include "documents/ui/settlement/ShowVoucherTransactions.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/procedures/SessionProcedures.h"
#include "core/ui/frame/DateLockDialogs.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "documents/model/browser/OrderLists.h"
#include "documents/model/browser/VoucherRowsModel.h"
#include "documents/model/launch/DocumentLaunchers.h"
#include "documents/ui/states/StateForms.h"
#include "core/ui/frame/FormWindows.h"
#include "database/Dialect.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "documents/procedures/browser/VouchersView.h"
#include "documents/model/browser/BrowserPrints.h"
#include "documents/ui/browser/TEDIVoucher_form.h"
#include "reports/model/ReportDocument.h"
#include "reports/ui/ReportPrinter.h"
#include "services/procedures/CloudProcedures.h"
#include "parties/procedures/CustomerSearchDecl.h"
#include "products/procedures/ProductProceduresDecl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using namespace docs::browser;

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }


// The first entry of these lists is blank and an empty list has index -1; both mean no filter and
// give null. Lists without a blank first entry must not be read through this function.
QVariant comboValue(const QComboBox *c) { return c->currentIndex() <= 0 ? QVariant() : c->currentData(); }

// Puts the blank entry first, which comboValue() and clearFilters() rely on: index 0 means no
// choice.
void fill(QComboBox *c, const QList<QPair<QVariant, QString>> &items)
{
    c->clear();
    c->addItem(QString());
    for (const auto &[id, title] : items)
        c->addItem(title, id);
}

} // namespace

// The order matters: build() creates the widgets that everything after it touches, the helpers
// come next, and the lists are loaded once the boxes exist. The dates and the default grid layout
// are set last.
TVouchers_View_Form::TVouchers_View_Form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("Vouchers_View_Form"));
    setWindowTitle(u8(" Παραστατικά"));
    DataModule *dm = DataModule::instance();
    m_db = dm && dm->hasMain() ? &dm->Varnholt() : nullptr;
    m_session = Session::current();
    build();
    // Without a connection or a session the window still opens, but m_actions and m_prints stay
    // null. That is why the handlers test them, or the database and session, before doing any
    // work.
    if (m_db && m_session) {
        launch::Prompts prompts;
        prompts.owner = this;
        m_actions = std::make_unique<BrowserActions>(*m_db, *m_session, prompts);
        m_actions->askAdminCode = [this]() { return standardDateLockDialogs(this).askCode(); };
        // Loaded once here, before a context menu can ask for the rules.
        m_actions->loadUserRules();
        m_prints = std::make_unique<BrowserPrints>(*m_db, *m_session, prompts);
        // Actions and prints ask for the administrator's code through the same function, so the
        // user meets the same dialog in both.
        m_prints->askAdminCode = m_actions->askAdminCode;
        // The shared openers are looked up when a print runs: the main window installs them.
        m_prints->services.voucherPrint = [](bool isNew, bool fhm, int id, int kind, const QString &text) {
            docs::SharedOpeners *o = docs::SharedOpeners::instance();
            return o ? o->VoucherPrintDialog(isNew, fhm, id, kind, text) : 0;
        };
        m_prints->services.transactionPrint = [](int id) {
            docs::SharedOpeners *o = docs::SharedOpeners::instance();
            return o ? o->TransactionPrintDialog(id) : 0;
        };
        m_prints->services.bonus = [](int staticId) {
            docs::SharedOpeners *o = docs::SharedOpeners::instance();
            return o ? o->ShowPrintBonus(staticId) : 0;
        };
        m_prints->services.pickEmail = [] {
            docs::SharedOpeners *o = docs::SharedOpeners::instance();
            return o ? o->PickStoredEmail() : 0;
        };
        m_prints->services.composeEmail = [](int stored, int customer, int voucher, int staticId) {
            if (docs::SharedOpeners *o = docs::SharedOpeners::instance())
                o->ComposeStoredEmail(stored, customer, voucher, staticId, 0);
        };
        // Brings a document into focus by its id, since its row number may have changed. The focus
        // stays where it is when the document is not among the results.
        m_prints->services.focus = [this](const Row &r) {
            for (int i = 0; i < m_model->rowCount(); ++i)
                if (m_model->rowAt(i).voucherId == r.voucherId) {
                    m_grid->setFocusedRow(i);
                    break;
                }
        };
        loadLookups();
    }
    // The show handler's part: today's dates, the results page closed until a search.
    m_date1->setDate(QDate::currentDate());
    m_date2->setDate(QDate::currentDate());
    // The results page has index 1. It stays closed until search() has found rows, so the user
    // cannot open an empty grid.
    m_pages->setTabEnabled(1, false);
    setGridCommandsEnabled(false);
    chooseLayout(0);
}

// Defined here, where the types of the action and print helpers are complete, as deleting them
// requires.
TVouchers_View_Form::~TVouchers_View_Form() = default;

// Any value other than 2 counts as sales, so 0 or 5 becomes 1. This only records the side: the
// document types of the new side appear the next time applyPresets() runs.
void TVouchers_View_Form::setCustomerType(int side)
{
    m_side = side == 2 ? 2 : 1;
}

// Creates the whole window and then connects it. The connections come last because they capture
// widgets made on the way. Object names are part of the contract, as some widgets are later found
// by them.
void TVouchers_View_Form::build()
{
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // The buttons are children of the form whichever layout holds them, so findChild() on the form
    // reaches them by name.
    auto button = [&](QBoxLayout *l, const char *name, const char *text) {
        auto *b = new QPushButton(u8(text), this);
        b->setObjectName(QLatin1String(name));
        l->addWidget(b);
        return b;
    };
    m_excel = button(bar, "Excel_btn", "Εξαγωγή Πίνακα σε Excel");
    m_print = button(bar, "Print_btn", "Εκτυπώσεις");
    m_printGrid = button(bar, "PrintGrid_btn", "Εκτύπωση Αποτελεσμάτων");
    m_customise = button(bar, "Customise_btn", "Διαμόρφωση");
    m_slotBox = new QComboBox(this);
    m_slotBox->setObjectName(QStringLiteral("CustomiseType"));
    m_slotBox->setToolTip(u8("Παραμετροποίηση"));
    // The five entries stand at indexes 0 to 4, which are the layout slots chooseLayout() accepts.
    // Adding one here means raising its upper bound too.
    for (const char *t : {"Προεπιλογή", "Πρώτη", "Δεύτερη", "Τρίτη", "Τέταρτη"})
        m_slotBox->addItem(u8(t));
    bar->addWidget(m_slotBox);
    bar->addStretch();
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("Label37"));
    QFont big = m_title->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    m_title->setFont(big);
    bar->addWidget(m_title);
    root->addLayout(bar);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    m_filtersPage = new QWidget;
    m_filtersPage->setObjectName(QStringLiteral("Filtra_tab"));
    m_resultsPage = new QWidget;
    m_resultsPage->setObjectName(QStringLiteral("results_tab"));
    m_pages->addTab(m_filtersPage, u8("Φίλτρα"));
    m_pages->addTab(m_resultsPage, u8("Αποτελέσματα"));
    root->addWidget(m_pages, 1);

    // Filters: two inner pages and the type list on the right.
    auto *filters = new QHBoxLayout(m_filtersPage);
    auto *inner = new QTabWidget(m_filtersPage);
    auto *page1 = new QWidget;
    page1->setObjectName(QStringLiteral("sn_tab"));
    auto *page2 = new QWidget;
    page2->setObjectName(QStringLiteral("TabSheet1"));
    inner->addTab(page1, u8("Σελίδα 1"));
    inner->addTab(page2, u8("Σελίδα 2"));
    filters->addWidget(inner, 3);

    auto line = [&](QWidget *parent, const char *name) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto combo = [&](QWidget *parent, const char *name) {
        auto *c = new QComboBox(parent);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto dateEdit = [&](QWidget *parent, const char *name) { return newDateBox(parent, QLatin1String(name)); };
    // Places a small button beside an edit box and returns both the row, for the caller's form
    // layout, and the button, to be connected at the end of build().
    auto pickRow = [&](QWidget *parent, QLineEdit *edit, const char *buttonName) {
        auto *row = new QHBoxLayout;
        row->addWidget(edit);
        auto *b = new QToolButton(parent);
        b->setObjectName(QLatin1String(buttonName));
        b->setText(QStringLiteral("…"));
        row->addWidget(b);
        return std::make_pair(row, b);
    };

    auto *p1 = new QVBoxLayout(page1);
    auto *criteria = new QGroupBox(u8(" Κριτήρια Αναζήτησης"), page1);
    auto *form = new QFormLayout(criteria);
    m_code = line(criteria, "code1");
    auto [codeRow, codeButton] = pickRow(criteria, m_code, "code1_btn");
    m_codeLabel = new QLabel(u8("Κωδ. Πελάτη :"), criteria);
    m_codeLabel->setObjectName(QStringLiteral("Label16"));
    form->addRow(m_codeLabel, codeRow);
    m_name = line(criteria, "name_edit");
    // Only shows whose code was picked. The search uses the code, and filters() does not send the
    // name, so typing here would have no effect.
    m_name->setReadOnly(true);
    form->addRow(u8("Επώνυμο :"), m_name);
    m_voucherCode = combo(criteria, "voucherCode");
    form->addRow(u8("Επιλογή Παραστατικού :"), m_voucherCode);
    auto *numbers = new QHBoxLayout;
    m_number = line(criteria, "number_edit");
    m_connected = line(criteria, "syndeomeno_edit");
    numbers->addWidget(m_number);
    numbers->addWidget(m_connected);
    form->addRow(u8("Αριθμός - Συνδεόμενο :"), numbers);
    m_whyMove = combo(criteria, "whymove");
    form->addRow(u8("Σκοπός Διακίνησης :"), m_whyMove);
    m_payment = combo(criteria, "payment");
    form->addRow(u8("Τρόπος Πληρωμής :"), m_payment);
    m_user = combo(criteria, "SecurityUser");
    form->addRow(u8("Όνομα Χρήστη :"), m_user);
    m_statusBox = combo(criteria, "status");
    form->addRow(u8("Κατάσταση :"), m_statusBox);
    auto *stateRow = new QHBoxLayout;
    m_state = combo(criteria, "State");
    m_stateless = new QCheckBox(u8("Δίχως Κατάστ."), criteria);
    m_stateless->setObjectName(QStringLiteral("stateless_chk"));
    stateRow->addWidget(m_state, 1);
    stateRow->addWidget(m_stateless);
    form->addRow(u8("Κατάσταση Παρ. :"), stateRow);
    m_salesman = combo(criteria, "Salesman_edit");
    form->addRow(u8("Πωλητής :"), m_salesman);
    p1->addWidget(criteria);

    auto *bottom = new QHBoxLayout;
    auto *barcodeBox = new QGroupBox(u8(" Barcode"), page1);
    auto *bl = new QFormLayout(barcodeBox);
    m_barcode = line(barcodeBox, "barcode");
    auto [barcodeRow, barcodeButton] = pickRow(barcodeBox, m_barcode, "barcode_btn");
    bl->addRow(u8("Barcode :"), barcodeRow);
    bottom->addWidget(barcodeBox);
    auto *productBox = new QGroupBox(u8(" Είδος"), page1);
    auto *pl = new QFormLayout(productBox);
    m_product = line(productBox, "product_description");
    auto [productRow, productButton] = pickRow(productBox, m_product, "product_btn");
    pl->addRow(u8("Περιγραφή προϊόντος :"), productRow);
    bottom->addWidget(productBox);
    p1->addLayout(bottom);
    auto *storageBox = new QGroupBox(u8(" Χώροι Αποθήκευσης"), page1);
    auto *sl = new QFormLayout(storageBox);
    m_storage = combo(storageBox, "storage");
    sl->addRow(u8("Αποθηκευτικός Χώρος :"), m_storage);
    p1->addWidget(storageBox);
    auto *range = new QGroupBox(u8(" Εύρος"), page1);
    auto *rl = new QFormLayout(range);
    auto pair = [&](QDateEdit *a, QDateEdit *b) {
        auto *h = new QHBoxLayout;
        h->addWidget(a);
        h->addWidget(new QLabel(u8("έως"), range));
        h->addWidget(b);
        h->addStretch();
        return h;
    };
    m_date1 = dateEdit(range, "Date1");
    m_date2 = dateEdit(range, "Date2");
    rl->addRow(u8("Ημερομηνία :"), pair(m_date1, m_date2));
    m_delivery1 = dateEdit(range, "Start_dateOfDelivery");
    m_delivery2 = dateEdit(range, "End_DateOfDelivery");
    rl->addRow(u8("Ημερομηνία παράδοσης :"), pair(m_delivery1, m_delivery2));
    p1->addWidget(range);
    p1->addStretch();

    auto *p2 = new QVBoxLayout(page2);
    auto *more = new QGroupBox(u8(" Περισσότερα"), page2);
    auto *ml = new QFormLayout(more);
    m_insurance = combo(more, "Insurance");
    ml->addRow(u8("Ασφαλιστική Εταιρεία :"), m_insurance);
    m_policy = combo(more, "InsurancePolicy");
    // Opened by the insurer's handler below, since a policy has no meaning until an insurer is
    // chosen.
    m_policy->setEnabled(false);
    ml->addRow(u8("Πολιτική :"), m_policy);
    m_membership = line(more, "MembershipNo");
    ml->addRow(u8("Αρ. Μέλους :"), m_membership);
    m_po = line(more, "PoNumber");
    ml->addRow(u8("Αριθμός PO :"), m_po);
    m_grn = line(more, "GRN");
    ml->addRow(u8("GRN :"), m_grn);
    m_group = combo(more, "CustomerGroup_lkp");
    ml->addRow(u8("Ομάδα Πελάτη :"), m_group);
    m_order = combo(more, "Order4Main_edit");
    m_order->addItem(QString());
    // Level 0 is a real choice, so a blank entry stands before it: level 0 sits at index 1 and
    // carries the value 0, while index 0 gives no filter at all.
    for (int level = 0; level <= 2; ++level)
        m_order->addItem(docs::browser::orderLevelText(level), level);
    ml->addRow(u8("Επίπεδο παραγγελίας :"), m_order);
    m_shipment = line(more, "ShipmentNumber");
    ml->addRow(u8("Αριθμός Αποστολής :"), m_shipment);
    p2->addWidget(more);
    p2->addStretch();

    auto *typesBox = new QGroupBox(u8(" Επιλογή Παραστατικών"), m_filtersPage);
    auto *tl = new QVBoxLayout(typesBox);
    m_types_list = new QListWidget(typesBox);
    m_types_list->setObjectName(QStringLiteral("VoucherCodes_list"));
    tl->addWidget(m_types_list);
    auto *tb = new QHBoxLayout;
    QPushButton *all = button(tb, "selectAll", "Επιλογή Όλων");
    QPushButton *none = button(tb, "DeSelectAll", "Αναίρεση Όλων");
    tl->addLayout(tb);
    filters->addWidget(typesBox, 2);

    // Results.
    auto *results = new QVBoxLayout(m_resultsPage);
    m_grid = new DataGrid(m_resultsPage);
    m_grid->setObjectName(QStringLiteral("Vouchers_grid"));
    m_model = new VoucherRowsModel(m_grid);
    m_grid->setModel(m_model);
    // Several whole rows can be selected because conversion, cancelling, returns, printing and
    // state changes work on the entire selection.
    m_grid->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    results->addWidget(m_grid, 1);
    m_status = new QLabel(m_resultsPage);
    m_status->setObjectName(QStringLiteral("RzStatusPane1"));
    results->addWidget(m_status);

    auto *buttons = new QHBoxLayout;
    QPushButton *suppliers = button(buttons, "GetSuppliersFromVouchers_btn", "Προμηθευτές Παραστατικών");
    // The button works only when the supplier window is registered, as orderList() creates it by
    // that name.
    suppliers->setEnabled(FormRegistry::global().has(QStringLiteral("TDistinctSupplierFromVouchers_Form")));
    connect(suppliers, &QPushButton::clicked, this, [this] { orderList(true); });
    buttons->addStretch();
    QPushButton *clear = button(buttons, "new", "Καθαρισμός πεδίων");
    clear->setToolTip(u8("Καθαρισμός κριτηρίων"));
    QPushButton *refresh = button(buttons, "refresh_btn", "Αναζήτηση");
    refresh->setToolTip(u8("Αναζήτηση με φίλτρα"));
    // Never visible. A click sent to it is passed on to the search button, so a search can be
    // started through this name.
    QPushButton *hidden = button(buttons, "Hidden_Refresh_btn", "");
    hidden->hide();
    QPushButton *close = button(buttons, "close_btn", "Κλείσιμο");
    root->addLayout(buttons);
    // Needs m_print, which the menu is attached to, so it cannot move above the toolbar.
    buildPrintMenu();

    connect(refresh, &QPushButton::clicked, this, &TVouchers_View_Form::search);
    connect(hidden, &QPushButton::clicked, refresh, &QPushButton::click);
    connect(clear, &QPushButton::clicked, this, &TVouchers_View_Form::clearFilters);
    connect(close, &QPushButton::clicked, this, &TVouchers_View_Form::closeWithLayout);
    // Changing a check state already emits itemChanged, which recomputes the string item by item.
    // The closing call settles the final value even when every item was ticked before and no
    // signal came.
    connect(all, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < m_types_list->count(); ++i)
            m_types_list->item(i)->setCheckState(Qt::Checked);
        VoucherCodes_listClickCheck();
    });
    connect(none, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < m_types_list->count(); ++i)
            m_types_list->item(i)->setCheckState(Qt::Unchecked);
        VoucherCodes_String.clear();
    });
    connect(m_types_list, &QListWidget::itemChanged, this, [this] { VoucherCodes_listClickCheck(); });
    connect(m_excel, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_grid); });
    connect(m_printGrid, &QPushButton::clicked, this, [this] { PrintGrid(m_grid, windowTitle()); });
    connect(m_customise, &QPushButton::clicked, this, [this] { ShowColumnCustomization(m_grid); });
    // activated comes only from a choice made by the user, not from setCurrentIndex(), so
    // chooseLayout() can correct the box without calling itself again.
    connect(m_slotBox, &QComboBox::activated, this, [this](int slot) { chooseLayout(slot); });
    // Export, printing and column setup concern the grid, so they are switched off on the filters
    // page. On the results page they come back only when there are rows.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            setGridCommandsEnabled(false);
        else if (m_model->rowCount() > 0)
            setGridCommandsEnabled(true);
    });
    // The flag tells keepDatePair which end was edited: true for the first box, false for the
    // second. The other end is then written back, so the range follows the user's last change. The
    // delivery dates below work the same way.
    connect(m_date1, &QDateEdit::dateChanged, this, [this] {
        QDate a = boxDate(m_date1), b = boxDate(m_date2);
        keepDatePair(a, b, true);
        setBoxDate(m_date2, b);
    });
    connect(m_date2, &QDateEdit::dateChanged, this, [this] {
        QDate a = boxDate(m_date1), b = boxDate(m_date2);
        keepDatePair(a, b, false);
        setBoxDate(m_date1, a);
    });
    connect(m_delivery1, &QDateEdit::dateChanged, this, [this] {
        QDate a = boxDate(m_delivery1), b = boxDate(m_delivery2);
        keepDatePair(a, b, true);
        setBoxDate(m_delivery2, b);
    });
    connect(m_delivery2, &QDateEdit::dateChanged, this, [this] {
        QDate a = boxDate(m_delivery1), b = boxDate(m_delivery2);
        keepDatePair(a, b, false);
        setBoxDate(m_delivery1, a);
    });
    // With the insurer removed, the policy goes back to its blank entry before it is left
    // disabled, so no earlier choice remains showing.
    connect(m_insurance, &QComboBox::currentIndexChanged, this, [this] {
        const bool chosen = comboValue(m_insurance).toLongLong() > 0;
        m_policy->setEnabled(chosen);
        if (!chosen)
            m_policy->setCurrentIndex(0);
    });
    // Enter looks up the text typed so far, while the button beside the box asks for the full
    // list. The product box behaves alike.
    connect(m_code, &QLineEdit::returnPressed, this, [this] { partyPick(false); });
    connect(codeButton, &QToolButton::clicked, this, [this] { partyPick(true); });
    connect(m_product, &QLineEdit::returnPressed, this, [this] { productPick(false); });
    connect(productButton, &QToolButton::clicked, this, [this] { productPick(true); });
    // The search goes by var_product_id and not by the text. Emptying the box must therefore drop
    // the id, or the results would still be limited to a product that is no longer shown.
    connect(m_product, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (t.isEmpty())
            var_product_id = 0;
    });
    // Opens the document directly instead of searching. The barcode is read as the document's
    // static id, so an empty box or text that is not a whole number is ignored.
    connect(barcodeButton, &QToolButton::clicked, this, [this] {
        if (m_barcode->text().trimmed().isEmpty() || !m_db || !m_session)
            return;
        bool ok = false;
        const qint64 staticId = m_barcode->text().trimmed().toLongLong(&ok);
        if (!ok)
            return;
        // Several rows can share a static id, and MAX picks the one with the highest Voucher_id
        // within the company. With no match MAX still returns one row holding null, which is why
        // the result is tested for null and not for missing rows.
        const QVariant id = m_db->scalar(QStringLiteral("SELECT MAX(Voucher_id) FROM Vouchers WHERE Voucher_StaticID = :s AND Voucher_myMode <> 1"
                                                        " AND Voucher_Company_ID = :c"),
                                         {{QStringLiteral("s"), staticId}, {QStringLiteral("c"), m_session->Company_ID}});
        // The row is built from the id alone, so its other fields keep their defaults; no grid row
        // needs to be loaded for this.
        if (!id.isNull())
            runAction([&] { return m_actions->view(rowFromRecord({{QStringLiteral("voucher_id"), id}}), m_side, this); });
    });
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (m_actions)
            runAction([this] { return m_actions->view(focusedRow(), m_side, this); });
    });
    // The right button opens the browser's action menu, not the grid's own.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
    // exec() returns after the menu has closed and its action has run, so the menu can be released
    // then. Each right click builds a new one, and without this they would pile up under the form.
    // A null menu means that no row is focused or there is no database.
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QMenu *menu = actionMenu()) {
            menu->exec(m_grid->view()->viewport()->mapToGlobal(pos));
            menu->deleteLater();
        }
    });
    // F3 works from anywhere in the window and goes back to the filters. The date box takes the
    // focus only if it is enabled.
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, this, [this] {
        m_pages->setCurrentIndex(0);
        if (m_date1->isEnabled())
            m_date1->setFocus();
    });
}

// Dereferences the database and session without testing them, so it may be called only when both
// exist, as the constructor makes sure.
void TVouchers_View_Form::loadLookups()
{
    Database &db = *m_db;
    const qint64 company = m_session->Company_ID;
    fill(m_storage, visibleStorages(db, company, m_session->User_Shops2See_Ids));
    fill(m_payment, lists::paymentWays(db, company, lists::By::Title));
    fill(m_salesman, lists::salesmen(db, company));
    fill(m_whyMove, lists::whyMoves(db));
    fill(m_user, lists::users(db, company, lists::By::Title));
    fill(m_statusBox, statuses(db));
    fill(m_state, states(db));
    fill(m_insurance, insurers(db));
    fill(m_group, lists::customerGroups(db, company));
    // Selects the session's own storage. Index 0 is the blank entry and -1 means not found, so
    // just a result above 0 is a real match. This has to happen before the blank entry is removed
    // below, because the removal shifts the indexes by one.
    const int storage = m_storage->findData(QVariant(qint64(m_session->ShopStorageForVouchers)));
    if (storage > 0)
        m_storage->setCurrentIndex(storage);
    if (m_session->LockStorages == 1)
        m_storage->removeItem(0); // a fixed list, no empty choice
    applyPresets();
}

// Loads the document types of the current side into the type box and the check list. A check list
// that already has a ticked item is taken as prepared by whoever opened the window and is left
// alone; one without ticks is rebuilt. It runs after setCustomerType() when the side changes,
// because the types depend on m_side.
void TVouchers_View_Form::applyPresets()
{
    if (!m_db || !m_session)
        return;
    m_types = sideTypes(*m_db, m_session->Company_ID, m_session->User_ID, m_side);
    m_voucherCode->clear();
    m_voucherCode->addItem(QString());
    for (const auto &[id, description] : m_types)
        m_voucherCode->addItem(description, id);
    // The main menu's openers leave the list to the form: one unchecked item per type.
    bool fromOpener = false;
    // One ticked item is enough to keep the list. An empty list, as on the first run, has none and
    // is filled below.
    for (int i = 0; i < m_types_list->count(); ++i)
        fromOpener = fromOpener || m_types_list->item(i)->checkState() == Qt::Checked;
    if (!fromOpener) {
        // Filling the list would emit itemChanged for the items as they are ticked or unticked,
        // and recompute the string from a half-built list. The signals are held back and one call
        // at the end does the work.
        const QSignalBlocker block(m_types_list);
        m_types_list->clear();
        for (const auto &t : m_types) {
            auto *item = new QListWidgetItem(t.second, m_types_list);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    VoucherCodes_listClickCheck();
}

// Rebuilds the string of chosen types from the ticked items. The items carry only their
// description, so voucherCodesString matches the texts against m_types to get back to the types;
// the two must come from the same side.
void TVouchers_View_Form::VoucherCodes_listClickCheck()
{
    QStringList checked;
    for (int i = 0; i < m_types_list->count(); ++i)
        if (m_types_list->item(i)->checkState() == Qt::Checked)
            checked << m_types_list->item(i)->text();
    VoucherCodes_String = voucherCodesString(checked, m_types);
}

// Fills the code the search uses together with the name shown beside it, so the pair does not
// disagree.
void TVouchers_View_Form::presetParty(const QString &code, const QString &name)
{
    m_code->setText(code);
    m_name->setText(name);
}

// The text goes first on purpose. Setting an empty text fires the handler that resets
// var_product_id to 0, so an id stored before it would be lost.
void TVouchers_View_Form::presetProduct(qint64 productId, const QString &text)
{
    m_product->setText(text);
    var_product_id = productId;
}

// Takes a snapshot of the filter fields without changing anything. The search and the check prints
// both call it, so they read the fields by the same rules. A choice left blank becomes null.
Filters TVouchers_View_Form::filters() const
{
    Filters f;
    f.partyCode = m_code->text();
    f.number = m_number->text();
    f.connected = m_connected->text();
    f.barcode = m_barcode->text();
    f.membershipNo = m_membership->text();
    f.poNumber = m_po->text();
    f.grn = m_grn->text();
    f.shipmentNumber = m_shipment->text();
    f.voucherCode = comboValue(m_voucherCode);
    f.whyMove = comboValue(m_whyMove);
    f.paymentWay = comboValue(m_payment);
    // An id of 0 means that no product has been picked, whatever text stands in the box.
    f.product = var_product_id > 0 ? QVariant(var_product_id) : QVariant();
    // Read directly and not through comboValue(). When the session locks the storage, the blank
    // entry is gone and index 0 is a real storage, which comboValue() would turn into no filter.
    // With the blank entry present, its data is null anyway.
    f.storage = m_storage->currentData();
    f.status = comboValue(m_statusBox);
    f.state = comboValue(m_state);
    f.user = comboValue(m_user);
    f.salesman = comboValue(m_salesman);
    f.insurance = comboValue(m_insurance);
    // The policy counts only while its box is enabled, that is, while an insurer is chosen.
    f.policy = m_policy->isEnabled() ? comboValue(m_policy) : QVariant();
    f.customerGroup = comboValue(m_group);
    f.orderLevel = comboValue(m_order);
    f.date1 = boxDate(m_date1);
    f.date2 = boxDate(m_date2);
    f.delivery1 = boxDate(m_delivery1);
    f.delivery2 = boxDate(m_delivery2);
    f.stateless = m_stateless->isChecked();
    f.voucherCodes = VoucherCodes_String;
    return f;
}

void TVouchers_View_Form::clearFilters()
{
    // A user who may not change the dates keeps them, as an empty range would show documents
    // outside the permitted period. The delivery dates below are cleared for everyone.
    if (!m_session || !m_session->CannotChangeDate) {
        setBoxDate(m_date1, {});
        setBoxDate(m_date2, {});
    }
    setBoxDate(m_delivery1, {});
    setBoxDate(m_delivery2, {});
    for (QLineEdit *e : {m_code, m_name, m_product, m_barcode, m_number, m_membership, m_po, m_grn, m_shipment})
        e->clear();
    // Emptying the product box resets the id through its handler only if there was text in it. An
    // id stored with an empty text would survive, so it is reset here as well.
    var_product_id = 0;
    // Index 0 is the blank entry in each of these boxes. Clearing the insurer also disables the
    // policy through its handler.
    for (QComboBox *c : {m_voucherCode, m_whyMove, m_payment, m_statusBox, m_salesman, m_state, m_insurance, m_policy, m_group, m_order})
        c->setCurrentIndex(0);
}

// Runs the search with the current filters and shows the results page. It handles its own database
// errors, so callers such as runAction() and reprintFiscal() need not.
void TVouchers_View_Form::search()
{
    if (!m_db || !m_session)
        return;
    try {
        const ProcResult r = m_db->call(QStringLiteral("Vouchers_View"),
                                        viewParams(filters(), m_side, m_session->User_ID, m_session->Company_ID));
        const ResultSet rows = r.resultSets.isEmpty() ? ResultSet() : r.resultSets.first();
        // The model is replaced before the rows are counted, so a search without results also
        // empties the grid and does not leave the earlier documents there.
        m_model->setResult(rows);
        if (rows.rowCount() == 0) {
            ShowMessageBox(QString(), u8("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"), QString(), false, false, true, QStringLiteral("Information"));
            return;
        }
        // The page is opened to the user by the first search that finds something, and nothing in
        // this class closes it again.
        m_pages->setTabEnabled(1, true);
        m_pages->setCurrentIndex(1);
        // Needed besides the page handler: when the results page is already in front, as after an
        // action that searches again, the current page does not change and its signal is not sent.
        setGridCommandsEnabled(true);
        m_status->setText(u8(" Αποτελέσματα :  ") + QString::number(rows.rowCount()));
    } catch (const DbError &e) {
        ShowMessageBox(QString(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
    }
}

// Covers the commands that need rows in the grid. The layout box is left out, since a layout can
// be chosen at any time.
void TVouchers_View_Form::setGridCommandsEnabled(bool on)
{
    for (QPushButton *b : {m_customise, m_printGrid, m_excel, m_print})
        b->setEnabled(on);
}

// Names the section where a slot's layout is kept: slot 0 gives "Vouchers_View" and slot 3 gives
// "Vouchers_View3". Changing these names would cut users off from the layouts they have saved.
QString TVouchers_View_Form::layoutSection(int slot)
{
    return slot <= 0 ? QStringLiteral("Vouchers_View") : QStringLiteral("Vouchers_View%1").arg(slot);
}

// Limits the slot to 0 to 4, so 7 becomes 4 and -1 becomes 0, brings the box into line and loads
// that slot's columns. Without a session there is no user name to find the layout file by, and the
// grid stays as it is.
void TVouchers_View_Form::chooseLayout(int slot)
{
    m_slot = qBound(0, slot, 4);
    if (m_slotBox->currentIndex() != m_slot)
        m_slotBox->setCurrentIndex(m_slot);
    // The first argument sets the direction: 2 here restores a layout, 1 in closeWithLayout()
    // stores it.
    if (m_session)
        StoreRestoreGridLayout(2, tableLayoutFile(m_session->Username), m_grid, layoutSection(m_slot));
}

// Stores the columns before closing, under the slot in use, so changes made while the second
// layout was chosen do not touch the default one.
void TVouchers_View_Form::closeWithLayout()
{
    if (m_session)
        StoreRestoreGridLayout(1, tableLayoutFile(m_session->Username), m_grid, layoutSection(m_slot));
    close();
}

Row TVouchers_View_Form::focusedRow() const { return m_model->rowAt(m_grid->focusedRow()); }

// Returns copies of the rows, so the list stays usable even if a search replaces the model while
// an action is working through it.
QList<Row> TVouchers_View_Form::selectedRows() const
{
    QList<Row> out;
    for (int r : m_grid->selectedRows())
        out << m_model->rowAt(r);
    return out;
}

// Runs one command and reports a database error to the user, so that no exception escapes into
// Qt's event handling. The action returns true when the documents have changed and the list must
// be searched again, and false when the rows on screen still hold.
void TVouchers_View_Form::runAction(const std::function<bool()> &action)
{
    try {
        if (action())
            search();
    } catch (const DbError &e) {
        ShowMessageBox(QString(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
    }
}

// Builds the menu for the focused row, with entries shown, hidden or disabled by the rules for
// that row and side. It returns null when there is no row or no helper to act with. The caller
// owns the menu and must delete it.
QMenu *TVouchers_View_Form::actionMenu()
{
    if (!m_actions || m_grid->focusedRow() < 0)
        return nullptr;
    // The handlers capture this copy and not a row number, so an action still refers to the
    // document the menu was opened on.
    const Row row = focusedRow();
    const MenuRules rules = m_actions->menuFor(row, m_side);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("popup"));
    // Adds an entry whose command goes through runAction(). An empty function makes the entry
    // disabled even if the rule allows it, so a command that cannot run is still visible but
    // cannot be chosen.
    auto entry = [&](QMenu *m, const char *name, const char *text, const Entry &e, const std::function<bool()> &run) {
        QAction *a = m->addAction(u8(text));
        a->setObjectName(QLatin1String(name));
        a->setVisible(e.visible);
        a->setEnabled(e.enabled && bool(run));
        if (run)
            connect(a, &QAction::triggered, this, [this, run] { runAction(run); });
        return a;
    };
    const Entry plain;
    // The selection is read when the entry is chosen. The helper gets both the selected rows and
    // the focused one.
    entry(menu, "ConvertVoucher", "Μετατροπή Παραστατικού", rules.convert,
          [this] { return m_actions->convert(selectedRows(), focusedRow(), m_side, this); });
    QMenu *fromCurrent = menu->addMenu(u8("Νέο Παραστατικό από Τρέχον"));
    fromCurrent->setObjectName(QStringLiteral("dxBarSubItem2"));
    // The number before the parent window is the side of the new document, 1 for sales and 2 for
    // purchases, and does not depend on the side being browsed.
    entry(fromCurrent, "dxBarButton20", "Νέο Παραστατικό Πωλήσεων", plain,
          [this] { return m_actions->newFromCurrent(selectedRows(), focusedRow(), 1, this); });
    entry(fromCurrent, "dxBarButton22", "Νέο Παραστατικό Αγορών", plain,
          [this] { return m_actions->newFromCurrent(selectedRows(), focusedRow(), 2, this); });
    menu->addSeparator();
    QMenu *info = menu->addMenu(u8("Πληροφορίες"));
    info->setObjectName(QStringLiteral("dxBarSubItem6"));
    // The party's card, statement and movements, through the main window's openers.
    docs::SharedOpeners *openers = docs::SharedOpeners::instance();
    // Wraps a call to the main window's openers as a menu command. With no openers it returns an
    // empty function, which entry() turns into a disabled item. Otherwise the command returns
    // false, since opening a card or a list leaves the search results valid.
    auto withOpeners = [openers](std::function<void(docs::SharedOpeners &)> open) -> std::function<bool()> {
        if (!openers)
            return {};
        return [openers, open] {
            open(*openers);
            return false;
        };
    };
    const int partyId = int(row.customerId);
    entry(info, "CustomerStatement", "Διαχείριση Πελάτη", Entry{rules.customerStatement, true},
          withOpeners([partyId](docs::SharedOpeners &o) { o.OpenPartyCard(partyId, 1); }));
    entry(info, "SupplierStatement", "Διαχείριση Προμηθευτή", Entry{rules.supplierStatement, true},
          withOpeners([partyId](docs::SharedOpeners &o) { o.OpenPartyCard(partyId, 2); }));
    // Turns the filters into a search for this row's party. The fields are cleared first, because
    // clearFilters() also empties the party code; then the types are unticked and the party is
    // set. Returning true makes runAction() start the search.
    entry(info, "Vouchers4Customer", "Παραστατικά Συμβαλλομένου", plain, [this, row] {
        clearFilters();
        for (int i = 0; i < m_types_list->count(); ++i)
            m_types_list->item(i)->setCheckState(Qt::Unchecked);
        VoucherCodes_String.clear();
        // Trimmed because a missing first name would leave a blank at the end.
        presetParty(row.customerCode, (row.customerLastname + u' ' + row.customerFirstname).trimmed());
        return true;
    });
    const bool suppliers = m_side == 2;
    entry(info, "ReportFromCustomer", "Καρτέλα Συμβαλλομένου", plain, withOpeners([partyId, suppliers](docs::SharedOpeners &o) {
              suppliers ? o.OpenSupplierVoucherCard(partyId) : o.OpenCustomerVoucherCard(partyId);
          }));
    entry(info, "CustomersTransactions", "Διαχ. Κινήσεων", plain, withOpeners([partyId, suppliers, row](docs::SharedOpeners &o) {
              suppliers ? o.OpenSupplierTransactions(partyId, row.customerCode, row.customerLastname)
                        : o.OpenCustomerTransactions(partyId, row.customerCode, row.customerLastname);
          }));
    menu->addSeparator();
    // Viewing and editing take the row the menu was opened on, while cancelling and returning
    // below take the whole selection.
    entry(menu, "ShowVoucher", "Προβολή Παραστατικού", plain, [this, row] { return m_actions->view(row, m_side, this); });
    entry(menu, "EditVoucher", "Επεξεργασία Παραστατικού", rules.edit, [this, row] { return m_actions->edit(row, m_side, this); });
    menu->addSeparator();
    entry(menu, "CancelVoucher_btn", "Ακύρωση Παραστατικού", plain, [this] { return m_actions->cancel(selectedRows(), m_side, this); });
    entry(menu, "ReturnVoucher_btn", "Επιστροφή Παραστατικού", plain, [this] { return m_actions->giveBack(selectedRows(), m_side, this); });
    entry(menu, "delete_barbtn", "Διαγραφή Παραστατικού", rules.remove, [this, row] { return m_actions->remove(row); });
    entry(menu, "deleteCustTransactions_barbtn", "Διαγραφή εξοφλητικών κινήσεων", rules.deletePayments,
          [this, row] { return m_actions->deletePayments(row); });
    menu->addSeparator();
    // Printing returns false, as do the other print entries, so the list is not searched again
    // afterwards. Going through runAction() still brings a database error to the user.
    entry(menu, "PrintVoucher", "Εκτύπωση Παραστατικού", plain, [this] {
        m_prints->printDocuments(selectedRows(), focusedRow());
        return false;
    });
    entry(menu, "PrintEnvelope", "Εκτύπωση Φακέλου", plain, [this, row] {
        m_prints->printEnvelope(row);
        return false;
    });
    entry(menu, "PrintPaymentTransactions", "Εκτύπωση Εξοφλ.Κινήσεων", Entry{rules.printPaymentTransactions, true}, [this, row] {
        m_prints->printPaymentTransactions(row);
        return false;
    });
    // The courier's own program, from the installation settings; none set, none offered.
    const QString courier = BrowserPrints::courierProgram();
    entry(menu, "dxBarButton9", "Εκτύπωση ACS Voucher", Entry{true, !courier.isEmpty()}, [this, row, courier] {
        m_prints->startCourier(row, courier);
        return false;
    });
    menu->addSeparator();
    // The helper decides whether a settlement may take place and calls the given function to open
    // the window. This keeps the window and its parent here. The ids are narrowed to int, as the
    // settlement window expects.
    entry(menu, "VoucherCreateTransactions", "Εξοφλητικές Κινήσεις", rules.payments, [this, row] {
        return m_actions->payments(row, [this](const Row &r) { return docs::ShowVoucherTransactions(int(r.voucherId), int(r.staticId), this); });
    });
    // A modal result of 1 means that the window closed with OK, so the list is searched again. Any
    // other result, or no openers, leaves it alone.
    entry(menu, "Edit_VoucherAdds", "Επιπλέον / Ασφαλιστικές", plain, [row] {
        if (docs::SharedOpeners *o = docs::SharedOpeners::instance())
            return o->ShowVoucherAdds(10, row.voucherId, row.stateId, row.staticId, row.customerId, row.total, row.parastatiko,
                                      (row.customerCode + u' ' + row.customerName).trimmed())
                       .modalResult
                == 1;
        return false;
    });
    menu->addSeparator();
    entry(menu, "VouchersStatesChange", "Κατάσταση Παραστατικών", plain, [this] { return changeStates(); });
    // Offline, the extra data stays on the server's copy.
    entry(menu, "VoucherMore_btn", "Επιπλέον πεδία", Entry{true, !(m_session && m_session->Offline)}, [row] {
        if (docs::SharedOpeners *o = docs::SharedOpeners::instance())
            o->ShowVouchersMores(int(row.staticId));
        return false;
    });
    QMenu *mail = menu->addMenu(u8("Αποστολές email"));
    mail->setObjectName(QStringLiteral("dxBarSubItem4"));
    entry(mail, "SendEmail", "Αποστολή email", plain, [this, row] {
        m_prints->sendEmail(row);
        return false;
    });
    // The sent-mail window is another part of the program: offered once it is there.
    entry(mail, "SendEmailsForVoucher", "Ιστορικό αποστολών email",
          Entry{true, FormRegistry::global().has(QStringLiteral("TEmailSendTo_form"))}, [this, row] { return emailHistory(row); });
    QMenu *work = menu->addMenu(u8("Εργασίες παραστατικού"));
    work->setObjectName(QStringLiteral("dxBarSubItem3"));
    entry(work, "UnEditVoucher", "Ξεκλείδωμα υπό επεξεργασία", plain, [this, row] { return m_actions->unlock(row); });
    entry(work, "VoucherStateChange_btn", "Ιστορικό καταστάσεων", plain, [this] { return stateHistory(); });
    work->addSeparator();
    entry(work, "ScanDoc_btn", "Ανέβασμα Εγγράφου (Google Drive)", plain, [this, row] { return scanDocument(row, true); });
    entry(work, "ViewDoc_btn", "Προβολή Εγγράφων", plain, [this, row] { return scanDocument(row, false); });
    work->addSeparator();
    entry(work, "SetSxetikoUsed", "Ανοικτό ή Κλειστό", plain, [this, row] { return m_actions->openOrClosed(row); });
    entry(work, "Recalc_ConvertedQuantity", "Υπολογισμός Backorders", plain, [this, row] { return m_actions->backorders(row); });
    entry(work, "reprintFHM", "Επανεκτύπωση Φορολογικής Σήμανσης", plain, [this, row] { return reprintFiscal(row); });
    entry(work, "PrintBonus", "Bonus εκτύπωση", Entry{rules.printBonus, true}, [this, row] {
        m_prints->printBonus(row);
        return false;
    });
    {
        // Shown as the browser's own button is: in sales browsers, not in purchase ones.
        const auto *bar = findChild<QPushButton *>(QStringLiteral("GetSuppliersFromVouchers_btn"));
        // isHidden() tells whether the button itself was hidden. isVisible() would also be false
        // when a parent is not on screen, and the entry would vanish for the wrong reason. If the
        // button is not found, the entry is shown.
        const Entry bySupplier{!bar || !bar->isHidden(), FormRegistry::global().has(QStringLiteral("TDistinctSupplierFromVouchers_Form"))};
        const Entry byManufacturer{true, FormRegistry::global().has(QStringLiteral("TDistinctManufacturerFromVouchers_Form"))};
        entry(work, "GetSuppliersFromVouchers_btn", "Εξαγωγή Προϊόντων ανά Προμηθευτή", bySupplier, [this] { return orderList(true); });
        entry(work, "GetManufacturersFromVouchers_btn", "Εξαγωγή Προϊόντων ανά Κατασκευαστή", byManufacturer,
              [this] { return orderList(false); });
    }
    entry(work, "dxBarButton7", "Επαναυπολογισμός Εξοφλητικών Κινήσεων", plain, [this, row] { return m_actions->recalcPayments(row); });
    work->addSeparator();
    entry(work, "exporttoxls", "EDI - Εξαγωγή σε XLS", plain, [this, row] { return exportEdi(row); });
    return menu;
}

// Opens the product lists for the chosen documents, grouped by supplier or manufacturer. It
// returns false in every case, because it only reads the documents and needs no new search.
bool TVouchers_View_Form::orderList(bool bySupplier)
{
    // Several rows: the selection; one: the focused row; none: nothing.
    const QList<Row> rows = selectedRows();
    QString ids;
    if (rows.size() > 1)
        ids = docs::orderlists::voucherIds(BrowserActions::idList(rows)); // without its brackets
    else if (rows.size() == 1 && m_grid->focusedRow() >= 0)
        ids = QString::number(focusedRow().voucherId);
    // No usable row was found, so no window is opened.
    if (ids.isEmpty())
        return false;
    // Created by name through the registry, so this code does not depend on the form's class. An
    // unregistered name gives null and ends here.
    QWidget *form = FormRegistry::global().create(bySupplier ? QStringLiteral("TDistinctSupplierFromVouchers_Form")
                                                             : QStringLiteral("TDistinctManufacturerFromVouchers_Form"));
    if (!form)
        return false;
    FormWindows::showInArea(form, this);
    // Writing this property makes the form load its tabs. It is set by name, so the spelling must
    // match the property declared in that form.
    form->setProperty("Voucher_Ids", ids);
    return false;
}

// Changes the state of the selected documents in a modal dialog, then offers to send an e-mail
// about each one.
bool TVouchers_View_Form::changeStates()
{
    if (!m_db || !m_session)
        return false;
    const QList<Row> rows = selectedRows();
    // The ids go to the dialog as XML, one element per document: rows 12 and 15 give <REC ID="12"
    // /> and <REC ID="15" /> between the header and the footer.
    QString xml = QString::fromLatin1(IdList::XmlHeader);
    for (const Row &r : rows)
        xml += QStringLiteral("<REC ID=\"%1\" />").arg(r.voucherId);
    xml += QLatin1String(IdList::XmlFooter);
    if (rows.isEmpty())
        ShowMessageBox(QString(), u8("Δεν έχετε επιλέξει εγγραφές για επεξεργασία."), QString(), false, false, true, QStringLiteral("Attention"));
    int result = 2;
    {
        // The inner block destroys the dialog before the e-mail questions begin, and just its
        // result is carried out of it.
        TVouchersStates_Select_form dialog(*m_db, *m_session);
        dialog.Set_Vouchers_ids(xml);
        dialog.reopenStates();
        result = dialog.ShowMyModal();
    }
    // A result of 1 means the dialog was confirmed. After anything else no e-mail is offered.
    if (result != 1 || rows.isEmpty())
        return false;
    // Informative e-mails, one per selected document, when templates are stored.
    const qint64 templates = m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM EmailStored WHERE EmailStored_Company_id = :c"),
                                          {{QStringLiteral("c"), m_session->Company_ID}})
                                 .toLongLong();
    docs::SharedOpeners *o = docs::SharedOpeners::instance();
    // The tests stop at the first that fails, so the user is asked only when templates exist and
    // there is something to compose the messages with.
    if (templates <= 0 || !o
        || ShowMessageBox(QString(), u8("Να αποσταλούν ενημερωτικά email ;"), QString(), true, true, false, QStringLiteral("Attention")) != mrYes)
        return false;
    const int chosen = o->PickStoredEmail();
    // No template was picked, so nothing is sent. The state change made above stays in place.
    if (chosen <= 0)
        return false;
    for (const Row &r : rows)
        o->ComposeStoredEmail(chosen, int(r.customerId), int(r.voucherId), int(r.staticId), 0);
    return false; // the new state shows at the next search
}

// Shows the state history of one document. The selection must hold exactly one row, because the
// window is opened for a single id and title.
bool TVouchers_View_Form::stateHistory()
{
    const QList<Row> rows = selectedRows();
    if (rows.size() != 1 || !m_db || !m_session) {
        ShowMessageBox(QString(), u8("Παρακαλώ, επιλέξτε μόνο ένα παραστατικό."), QString(), false, false, true, QStringLiteral("Attention"));
        return false;
    }
    auto *history = new TVoucherStateChange_form(*m_db, *m_session);
    FormWindows::showInArea(history, this);
    // Uses the static id, and the ordinary document id when the static one is 0.
    history->openFor(rows.first().staticId ? rows.first().staticId : rows.first().voucherId, rows.first().parastatiko);
    return false;
}

// Looks up a customer or a supplier, depending on the side, and puts the choice into the filters.
// The button searches with "*" and Enter with the typed code. Cancelling the lookup, or a party
// that yields no record, leaves the earlier choice in place.
void TVouchers_View_Form::partyPick(bool all)
{
    if (!m_db || !m_session)
        return;
    MainLookups lookups(*m_db, *m_session);
    const QString text = all ? QStringLiteral("*") : m_code->text();
    const int id = m_side == 2 ? lookups.SuppliersDialog(text) : lookups.CustomersDialog(text);
    // The code stays selected whatever the outcome, so that the next typing replaces it.
    m_code->selectAll();
    if (id <= 0)
        return;
    const ResultSet r = proc::SelectCustomer(*m_db, {.Company_ID = m_session->Company_ID, .User_ID = m_session->User_ID, .Customer_ID = id,
                                                     .Customer_Type = m_side, .Search_Type = 0})
                            .resultSet(0);
    if (r.rowCount() == 0)
        return;
    // Reads a field of the first row by name, ignoring upper and lower case. A column that is not
    // in the result gives an empty string and no error.
    auto v = [&](const char *c) {
        for (int i = 0; i < r.columns.size(); ++i)
            if (r.columns.at(i).compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
                return r.rows.at(0).at(i).toString();
        return QString();
    };
    presetParty(v("Customer_code"), (v("Customer_lastname") + u' ' + v("Customer_Firstname")).trimmed());
}

// Looks up a product and keeps its id for the search, with its title for the user to see. As with
// the party, a cancelled lookup changes nothing.
void TVouchers_View_Form::productPick(bool all)
{
    if (!m_db || !m_session)
        return;
    QString text = all ? QStringLiteral("*") : m_product->text();
    // Users who type a dot where the data has a comma get it replaced when the session asks for
    // it: "1.5" is looked up as "1,5".
    if (m_session->Dot2Comma == 1)
        text.replace(u'.', u',');
    MainLookups lookups(*m_db, *m_session);
    const int id = lookups.VoucherDetailsDialog(text);
    if (id <= 0)
        return;
    const ResultSet r = proc::SelectProduct(*m_db, {.Company_id = m_session->Company_ID, .User_ID = m_session->User_ID, .Product_ID = id,
                                                    .Search_Type = 0})
                            .resultSet(0);
    if (r.rowCount() == 0)
        return;
    QString title;
    for (int i = 0; i < r.columns.size(); ++i)
        if (r.columns.at(i).compare(QLatin1String("product_title"), Qt::CaseInsensitive) == 0)
            title = r.rows.at(0).at(i).toString();
    presetProduct(id, title);
    // The search button is found by its object name and used without a test for null, so the name
    // given in build() must stay the same.
    findChild<QPushButton *>(QStringLiteral("refresh_btn"))->setFocus();
}

// Builds the menu of the print button once; unlike the context menu, it is kept and used again.
// Its entries therefore read the rows and filters when they are chosen.
void TVouchers_View_Form::buildPrintMenu()
{
    m_printMenu = new QMenu(this);
    m_printMenu->setObjectName(QStringLiteral("Print_menu"));
    auto add = [this](const char *name, const char *text, const std::function<void()> &run) {
        QAction *a = m_printMenu->addAction(u8(text));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, run);
    };
    // The number selects the report in searchReport(): 0 is the list as shown in the grid, 1 the
    // document check with prices and 2 the same check without them.
    add("dxBarButton5", "Εκτύπωση λίστας", [this] { printSearch(0); });
    add("dxBarButton17", "Έλεγχος Παραστατικών", [this] { printSearch(1); });
    add("PrintNoPrices", "Έλεγχος Παραστατικών Χωρίς τιμές", [this] { printSearch(2); });
    m_printMenu->addSeparator();
    // Goes through runAction() for its error handling. The inner function returns false because
    // printing needs no new search.
    add("dxBarButton19", "Εκτύπωση Παραστατικού", [this] {
        if (m_prints)
            runAction([this] {
                m_prints->printDocuments(selectedRows(), focusedRow());
                return false;
            });
    });
    add("dxBarButton18", "Εκτύπωση Φακέλου", [this] {
        if (m_prints)
            m_prints->printEnvelope(focusedRow());
    });
    // Opens directly below the button, at its lower left corner.
    connect(m_print, &QPushButton::clicked, this, [this] { m_printMenu->exec(m_print->mapToGlobal(QPoint(0, m_print->height()))); });
}

// Prepares one of the three reports and leaves showing it to printSearch(). A null result comes
// with a reason in error when there is one to tell; without a database or session it is null and
// silent.
std::unique_ptr<report::ReportDocument> TVouchers_View_Form::searchReport(int which, QString *error)
{
    if (!m_prints || !m_session)
        return nullptr;
    const report::PrintTexts texts{m_session->Company_Name, QString(), QDate::currentDate()};
    const QString storage = m_storage->currentText();
    // The plain list prints the rows already in the model and does not query the database again.
    if (which == 0)
        return report::listDocument(*m_model, BrowserPrints::listPrint(storage), texts, error);
    const bool prices = which == 1;
    // The check reports fetch their own rows with the filters as they stand now. If the user has
    // changed a filter since the last search, the print follows the filter and not the grid.
    const ResultSet rows = m_prints->checkRows(filters(), m_side);
    if (rows.rowCount() == 0) {
        if (error)
            *error = BrowserPrints::noCheckRowsMessage(prices);
        return nullptr;
    }
    const auto table = BrowserPrints::checkTable(rows);
    return report::listDocument(*table, BrowserPrints::checkPrint(prices, storage, boxDate(m_date1), boxDate(m_date2)), texts, error);
}

// Shows the preview, or the reason why there is none. Database errors and the message about
// missing rows end up in the same text, so one message box serves both, and an empty text means
// there is nothing to say.
void TVouchers_View_Form::printSearch(int which)
{
    QString error;
    std::unique_ptr<report::ReportDocument> doc;
    try {
        doc = searchReport(which, &error);
    } catch (const DbError &e) {
        error = e.message();
    }
    if (!doc) {
        if (!error.isEmpty())
            ShowMessageBox(QString(), error, QString(), false, false, true, QStringLiteral("Information"));
        return;
    }
    report::showPreview(*doc, this);
}

// Works in two passes. The first call may remove the existing signature; if it did, the list is
// searched again and the same document is sent a second time. Any other outcome ends after the
// first pass.
bool TVouchers_View_Form::reprintFiscal(const Row &row)
{
    if (m_prints->reprintFiscal(row) != BrowserPrints::Reprint::SignatureRemoved)
        return false;
    // Signed no more: searched again, the same document focused, and sent as a new one.
    search();
    // The row passed in is a copy from before the signature was removed, so the second call must
    // use the one just loaded. The document is found by its id, as its position may differ; if the
    // new search does not return it, nothing is sent.
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (m_model->rowAt(i).voucherId == row.voucherId) {
            m_grid->setFocusedRow(i);
            m_prints->reprintFiscal(m_model->rowAt(i));
            break;
        }
    // The search has already been made above, so runAction() is told not to repeat it.
    return false;
}

// Opens the upload or the viewing dialog for a document's files. What must be in place is checked
// first, so that the user gets a clear message and not an empty dialog.
bool TVouchers_View_Form::scanDocument(const Row &row, bool upload)
{
    if (!m_db || !m_session || !row.voucherId)
        return false;
    // The key is demanded for uploading only. Viewing depends instead on at least one file being
    // recorded for the static id, which is checked next.
    if (upload && m_session->GDriveKey.trimmed().isEmpty()) {
        ShowMessageBox(QString(), QStringLiteral("Parameter: GDriveKeys not set."), QString(), false, false, true, QStringLiteral("Attention"));
        return false;
    }
    if (!upload
        && proc::VouchersUploads_Select(*m_db, {.User_ID = m_session->User_ID, .StaticID = row.staticId}).resultSet(0).rowCount() == 0) {
        ShowMessageBox(QString(), u8("Δεν έχει προστεθεί αρχείο σε αυτή την κίνηση."), QString(), false, false, true, QStringLiteral("Information"));
        return false;
    }
    // The dialog is modal and used once, so it is owned here and deleted on leaving, although it
    // also has this form as its parent. Deleting a child widget removes it from its parent, so it
    // is not deleted twice.
    std::unique_ptr<QWidget> dialog(
        FormRegistry::global().create(upload ? QStringLiteral("TScanDialogShow_Form") : QStringLiteral("TShowGdriveDialog_Form"), this));
    if (!dialog)
        return false;
    // The values are passed as properties by name, before the dialog runs, because its class is
    // not known here. Their spelling and types must fit what the dialog declares.
    dialog->setProperty("FTypeOf", m_side);
    dialog->setProperty("FStatic_ID", row.staticId);
    dialog->setProperty("FStorage_ID", row.storageId);
    dialog->setProperty("FTransactionDate", row.date);
    // The title and static id together make the file name: a document "A 25" with static id 1042
    // gives "A 25 - 1042". The id keeps files of documents with the same title apart.
    dialog->setProperty("FScanFilename", row.parastatiko + QStringLiteral(" - ") + QString::number(row.staticId));
    // Given a value beforehand, in case the call by name does not succeed and leaves it untouched.
    int result = 2;
    QMetaObject::invokeMethod(dialog.get(), "ShowMyModal", Q_RETURN_ARG(int, result));
    return false;
}

// Asks for the EDI type and opens the EDI window for the document. A type of 0 or less means that
// none was picked.
bool TVouchers_View_Form::exportEdi(const Row &row)
{
    docs::SharedOpeners *o = docs::SharedOpeners::instance();
    if (!o || !row.voucherId)
        return false;
    const qint64 type = o->PickEdiVoucherType();
    if (type <= 0)
        return false;
    auto *form = new TEDIVoucher_form;
    FormWindows::showInArea(form, this);
    // The window tells the user about its own errors, so the result is not used. It is shown
    // before loading, so its messages and questions appear over a visible window.
    form->openFor(row.voucherId, type);
    return false;
}

// Opens the list of e-mails sent for one document, in a window created by its registered name.
bool TVouchers_View_Form::emailHistory(const Row &row)
{
    QWidget *form = FormRegistry::global().create(QStringLiteral("TEmailSendTo_form"), nullptr);
    if (!form)
        return false;
    // The window's contract: the rows of one document, without its year filter.
    FormWindows::showInArea(form, this);
    // Calls by name compare the argument types as well, so the id must be passed as a qint64. The
    // window is already on screen when it loads the rows.
    QMetaObject::invokeMethod(form, "openForVoucher", Q_ARG(qint64, row.staticId));
    return false;
}

KOVIRA_REGISTER_FORM(TVouchers_View_Form);

} // namespace kovira
