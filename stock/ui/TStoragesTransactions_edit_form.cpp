/*
 * Searches stock movements by many criteria and shows them in a server-mode grid, from which they
 * can be printed, exported, opened, edited or deleted. A search goes from the editors through
 * readSearch into a condition with binds, then into a new ServerModeModel that replaces the
 * previous one, and ends in showResults. The var_ ids hold what the lookups picked and count while
 * their text boxes are filled. Results stay disabled until a search finds rows and again once the
 * user returns to the criteria page. Reads and writes go through m_db and m_session, which may be
 * null, so the methods that start such work check them first.
 */
#include "stock/ui/TStoragesTransactions_edit_form.h"

#include "core/model/grid/ServerModeModel.h"
#include "core/model/lists/CompanyLists.h"
#include "core/model/report/ReportFrame.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/DateLockDialogs.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "database/Database.h"
#include "products/ui/Tproducts_edit_form.h"
#include "reports/ui/ReportPrinter.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using criteria::dateEdit;
using criteria::dateOf;

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }
// Key of the saved grid layout. Restoring after the first search and storing on close must use the
// same one, or the user's columns are not found again.
const QString kLayout = QStringLiteral("StoragesTransactions_gridDBTableView1");

// The object name matters beyond styling: Set_Product, partyLookup and refresh_btnClick find their
// buttons by it.
QPushButton *button(QWidget *parent, QBoxLayout *l, const char *name, const char *text)
{
    auto *b = new QPushButton(u8(text), parent);
    b->setObjectName(QLatin1String(name));
    l->addWidget(b);
    return b;
}

} // namespace

// One shared instance, created at the first call. Its movement function can be empty, so callers
// test it before use: an empty std::function throws when called.
StockMovementServices &StockMovementServices::global()
{
    static StockMovementServices s;
    return s;
}

// Tolerates a missing data module, database or session and leaves the pointers null; the form is
// then built with empty lists and its search does nothing.
TStoragesTransactions_edit_form::TStoragesTransactions_edit_form(QWidget *parent) : ModuleForm(parent)
{
    DataModule *dm = DataModule::instance();
    m_db = dm && dm->hasMain() ? &dm->Varnholt() : nullptr;
    m_session = Session::current();
    init();
}

TStoragesTransactions_edit_form::TStoragesTransactions_edit_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(&db), m_session(&session)
{
    init();
}

// The model belongs to this form's unique_ptr, and members are destroyed before QWidget deletes
// the child grid. Detaching it first keeps the grid from holding a destroyed model during that
// time.
TStoragesTransactions_edit_form::~TStoragesTransactions_edit_form()
{
    if (m_grid)
        m_grid->setModel(nullptr);
}

// The order matters. The message functions come first because loading can already report an error,
// build comes before loadLists because the lists go into the boxes it creates, and the start state
// is set last.
void TStoragesTransactions_edit_form::init()
{
    setObjectName(QStringLiteral("StoragesTransactions_Edit_Form"));
    setWindowTitle(u8(" Διαχείριση Κινήσεων Ειδών"));
    tell = [this](const QString &t) { ShowMessageBox(windowTitle(), windowTitle().trimmed(), t, false, false, true, QStringLiteral("Next")); };
    deleteDialogs.confirm = [this](const QString &q) {
        return ShowMessageBox(windowTitle(), q, QString(), true, true, false, QStringLiteral("Attention")) == mrYes;
    };
    deleteDialogs.tell = [this](const QString &t) { tell(t); };
    deleteDialogs.dateLock = standardDateLockDialogs(this);
    // The pickers dereference the database and session without a check when called; the lookup
    // methods test both before they call them. Being replaceable members, they may also be empty,
    // which is tested there too.
    pickProduct = [this](const QString &text) { return MainLookups(*m_db, *m_session).VoucherDetailsDialog(text); };
    pickTransaction = [this](const QString &text) { return MainLookups(*m_db, *m_session).TransactionStorageCodesDialog(text); };
    // Kind 1 opens the customers and any other value the suppliers, matching the numbering of the
    // party radio buttons.
    pickParty = [this](int kind, const QString &text) {
        MainLookups lookups(*m_db, *m_session);
        return kind == 1 ? lookups.CustomersDialog(text) : lookups.SuppliersDialog(text);
    };
    build();
    if (m_db && m_session) {
        loadLists();
        loadRights();
    }
    applyEdition();
    // Shown: the criteria, today as the first movement date (alone it searches every date).
    move(0, 0);
    qobject_cast<QDateEdit *>(control(QStringLiteral("TransactionDate1")))->setDate(QDate::currentDate());
    m_pages->setCurrentIndex(0);
    // Has to be called directly: the tab widget already stands on page 0, so the line above emits
    // no currentChanged and the handler that disables the results does not run.
    setResultsEnabled(false);
}

// Keeps the results tab, the column customising and the export and print buttons in one state, so
// none of them works on results the user can no longer reach.
void TStoragesTransactions_edit_form::setResultsEnabled(bool on)
{
    m_pages->setTabEnabled(1, on);
    m_customise->setEnabled(on);
    for (QPushButton *b : std::as_const(m_resultButtons))
        b->setEnabled(on);
}

QWidget *TStoragesTransactions_edit_form::control(const QString &name) const
{
    // Looks in the map of criteria editors first and falls back to a search by object name, which
    // also finds the buttons, as they are not in the map.
    if (QWidget *w = m_controls.value(name))
        return w;
    return findChild<QWidget *>(name);
}

// Creates the widgets and registers the criteria editors in m_controls under their object names.
// The other methods reach the editors through that map and mostly cast without a null check, so a
// renamed or unregistered editor must be changed in readSearch, newClick and the lookups as well.
void TStoragesTransactions_edit_form::build()
{
    auto *root = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    QPushButton *excel = button(this, bar, "Excel_btn", "Εξαγωγή Πίνακα σε Excel");
    QPushButton *print = button(this, bar, "printbtn", "Εκτύπωση ανά Προϊόν");
    QPushButton *printGrid = button(this, bar, "PrintGrid_btn", "Εκτύπωση Αποτελεσμάτων");
    m_customise = button(this, bar, "Customise_btn", "Διαμόρφωση");
    bar->addStretch();
    root->addLayout(bar);
    m_resultButtons = {excel, print, printGrid};

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    auto *filtersPage = new QWidget;
    filtersPage->setObjectName(QStringLiteral("Filtra_tab"));
    auto *resultsPage = new QWidget;
    resultsPage->setObjectName(QStringLiteral("results_tab"));
    m_pages->addTab(filtersPage, u8("Φίλτρα"));
    m_pages->addTab(resultsPage, u8("Αποτελέσματα"));
    root->addWidget(m_pages, 1);

    auto *cols = new QHBoxLayout(filtersPage);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);
    auto group = [](QWidget *parent, const char *title) {
        auto *box = new QGroupBox(u8(title), parent);
        return std::make_pair(box, new QGridLayout(box));
    };
    auto line = [this](QWidget *parent, const char *name) {
        auto *e = new QLineEdit(parent);
        e->setObjectName(QLatin1String(name));
        m_controls.insert(e->objectName(), e);
        return e;
    };
    auto combo = [this](QWidget *parent, const char *name) {
        auto *c = new QComboBox(parent);
        c->setObjectName(QLatin1String(name));
        m_controls.insert(c->objectName(), c);
        return c;
    };
    // Lays out one lookup row: label in column 0, editor over columns 1 and 2, button in column 3.
    // The button takes the editor's parent, so the editor must already have one.
    auto withPicker = [](QGridLayout *g, int row, QWidget *label, QLineEdit *e, const char *buttonName) {
        auto *b = new QToolButton(e->parentWidget());
        b->setObjectName(QLatin1String(buttonName));
        b->setText(QStringLiteral("…"));
        g->addWidget(label, row, 0);
        g->addWidget(e, row, 1, 1, 2);
        g->addWidget(b, row, 3);
        return b;
    };

    // Product data.
    auto [productBox, pg] = group(filtersPage, " Στοιχεία Προϊόντων");
    QLineEdit *code = line(productBox, "code_edit");
    QLineEdit *name = line(productBox, "name_edit");
    QToolButton *codeBtn = withPicker(pg, 0, new QLabel(u8("Κωδ. Προϊόντος :"), productBox), code, "code_btn");
    QToolButton *nameBtn = withPicker(pg, 1, new QLabel(u8("Περιγραφή :"), productBox), name, "name_btn");
    // Rows 0 and 1 hold the two lookup rows above, so the combo boxes start at 2 and take rows 2
    // to 4.
    int row = 2;
    for (const auto &[n, caption] : {std::pair{"Category", "Επιλογή Κατηγορίας :"}, std::pair{"manufacturer", "Κατασκευαστή :"},
                                     std::pair{"manufacturerType", "Τύπου Κατασκευαστή :"}}) {
        pg->addWidget(new QLabel(u8(caption), productBox), row, 0);
        pg->addWidget(combo(productBox, n), row++, 1, 1, 3);
    }
    left->addWidget(productBox);
    auto [opticalBox, og] = group(filtersPage, " Οπτικά");
    // Kept as a member because applyEdition decides later whether this group is shown.
    m_optical = opticalBox;
    row = 0;
    for (const auto &[n, caption] : {std::pair{"ModelSkeletos_edit", "Μοντέλο Σκελετού :"}, std::pair{"ColorSkeletos_edit", "Χρώμα Σκελετού :"},
                                     std::pair{"ModelHliou_edit", "Μοντέλο Ηλίου :"}, std::pair{"ColorHliou_edit", "Χρώμα Ηλίου :"}}) {
        og->addWidget(new QLabel(u8(caption), opticalBox), row, 0);
        og->addWidget(line(opticalBox, n), row++, 1, 1, 3);
    }
    left->addWidget(opticalBox);

    // Amounts.
    auto [moneyBox, mg] = group(filtersPage, " Οικονομικά");
    row = 0;
    for (const auto &[a, b, caption] : {std::tuple{"Value1", "Value2", "Αξία :"}, std::tuple{"TotalValue1", "TotalValue2", "Σύνολο Αξίας :"},
                                        std::tuple{"Quantity1", "Quantity2", "Ποσότητα :"}}) {
        const auto [ea, eb] = criteria::numberEditors(moneyBox, QLatin1String(a), QLatin1String(b));
        // These editors come from a helper and not from the line lambda, so they are put in the
        // map by hand; without that readSearch would find no "Value1" or "Value2".
        m_controls.insert(ea->objectName(), ea);
        m_controls.insert(eb->objectName(), eb);
        criteria::addPairRow(mg, row++, new QLabel(u8(caption), moneyBox), ea, eb);
    }
    left->addWidget(moneyBox);
    left->addStretch();

    // Movement data.
    auto [moveBox, tg] = group(filtersPage, " Στοιχεία Κίνησης");
    QLineEdit *transaction = line(moveBox, "transaction");
    QToolButton *transactionBtn = withPicker(tg, 0, new QLabel(u8("Κίνησης :"), moveBox), transaction, "transaction_btn");
    QComboBox *origin = combo(moveBox, "trans_type");
    origin->addItem(u8("Παραστατικό"));
    origin->addItem(u8("Εγγραφή"));
    // Adding the first item makes Qt select it, so the selection is removed to start without an
    // origin filter. The index itself goes into the search: 0 for a document, 1 for a manual
    // entry, -1 for no choice.
    origin->setCurrentIndex(-1);
    tg->addWidget(new QLabel(u8("Έγινε από :"), moveBox), 1, 0);
    tg->addWidget(origin, 1, 1, 1, 3);
    row = 2;
    QList<QDateEdit *> days;
    for (const auto &[a, b, caption] : {std::tuple{"TransactionDate1", "TransactionDate2", " Ημερομηνία  :"},
                                        std::tuple{"RealDate1", "RealDate2", "Πραγμ. Ημερομηνία :"}}) {
        QDateEdit *da = dateEdit(moveBox, QLatin1String(a)), *db = dateEdit(moveBox, QLatin1String(b));
        criteria::pairDayEditors(da, db);
        m_controls.insert(da->objectName(), da);
        m_controls.insert(db->objectName(), db);
        criteria::addPairRow(tg, row++, new QLabel(u8(caption), moveBox), da, db);
        days << da << db;
    }
    auto *partyBox = new QGroupBox(u8(" Πελάτης/Προμηθευτής"), moveBox);
    partyBox->setObjectName(QStringLiteral("RzRadioGroup1"));
    auto *pl = new QGridLayout(partyBox);
    for (const char *t : {"Όλοι", "Πελάτης", "Προμηθευτής"}) {
        auto *r = new QRadioButton(u8(t), partyBox);
        r->setObjectName(QStringLiteral("RzRadioGroup1_%1").arg(m_partyKinds.size()));
        pl->addWidget(r, 0, int(m_partyKinds.size()));
        m_partyKinds << r;
        // Taken after the append, so it equals the number in the object name: the third button is
        // named with 2 and has kind 2. Kind 0 is everyone, 1 customers and 2 suppliers.
        const int kind = int(m_partyKinds.size()) - 1;
        // A change of choice fires toggled on two buttons, the one released and the one pressed.
        // Acting on the pressed one alone makes partyKind run once.
        connect(r, &QRadioButton::toggled, this, [this, kind](bool on) {
            if (on)
                partyKind(kind);
        });
    }
    QLineEdit *party = line(partyBox, "customer_edit");
    QLineEdit *partyName = line(partyBox, "customer_name");
    partyName->setReadOnly(true);
    pl->addWidget(party, 1, 0);
    pl->addWidget(partyName, 1, 1, 1, 2);
    tg->addWidget(partyBox, row++, 0, 1, 4);
    // Must follow the creation of the two party boxes: it fires partyKind(0), which hides them,
    // and that method returns early while a box is missing.
    m_partyKinds.first()->setChecked(true);
    right->addWidget(moveBox);
    auto [storeBox, sg] = group(filtersPage, " Χώροι Αποθήκευσης");
    sg->addWidget(new QLabel(u8("Αποθηκευτικός Χώρος :"), storeBox), 0, 0);
    sg->addWidget(combo(storeBox, "storage"), 0, 1, 1, 3);
    right->addWidget(storeBox);
    right->addStretch();

    // Results.
    auto *rl = new QVBoxLayout(resultsPage);
    m_grid = new DataGrid(resultsPage);
    m_grid->setObjectName(QStringLiteral("StoragesTransactions_grid"));
    if (m_session)
        m_grid->setUserName(m_session->Username);
    // The right button opens the manager's row menu, not the grid's own.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A null menu means there was no row to act on or the row is gone, and staleRowCheck has
        // already told the user about the latter. The menu is created anew for each click, so it
        // is released once exec returns instead of piling up on the form.
        if (QMenu *menu = rowMenu()) {
            menu->exec(m_grid->view()->viewport()->mapToGlobal(pos));
            menu->deleteLater();
        }
    });
    rl->addWidget(m_grid, 1);
    m_count = new QLabel(resultsPage);
    m_count->setObjectName(QStringLiteral("RzPanel1"));
    rl->addWidget(m_count);

    auto *buttons = new QHBoxLayout;
    QPushButton *refresh = button(this, buttons, "refresh_btn", "Αναζήτηση");
    QPushButton *clear = button(this, buttons, "new", "Καθαρισμός Κριτηρίων");
    // Two buttons that are not shown serve as named triggers: this one starts the search and the
    // next one calls showResults. QAbstractButton::click works on a hidden button as long as it is
    // enabled.
    QPushButton *hidden = button(this, buttons, "Hidden_Refresh_btn", "");
    hidden->setVisible(false);
    QPushButton *after = button(this, buttons, "AfterThreadCompleted_btn", "");
    after->setVisible(false);
    buttons->addStretch();
    QPushButton *close = button(this, buttons, "close_btn", "Κλείσιμο");
    root->addLayout(buttons);

    connect(refresh, &QPushButton::clicked, this, &TStoragesTransactions_edit_form::refresh_btnClick);
    connect(hidden, &QPushButton::clicked, refresh, &QPushButton::click);
    connect(after, &QPushButton::clicked, this, &TStoragesTransactions_edit_form::showResults);
    connect(clear, &QPushButton::clicked, this, &TStoragesTransactions_edit_form::newClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(excel, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_grid); });
    connect(printGrid, &QPushButton::clicked, this, [this] { PrintGrid(m_grid, windowTitle()); });
    connect(print, &QPushButton::clicked, this, [this] {
        QString error;
        // A null document with an empty error means no search has found rows yet, and the click
        // then passes silently; a filled error is shown.
        auto doc = movementsDocument(&error);
        if (!doc) {
            if (!error.isEmpty())
                tell(error);
            return;
        }
        report::showPreview(*doc, this);
    });
    connect(m_customise, &QPushButton::clicked, this, [this] { ShowColumnCustomizationServerMode(m_grid); });
    // Going back to the criteria disables the results, so rows that may no longer fit the edited
    // criteria can be seen again only after a new search.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            setResultsEnabled(false);
    });
    // Opens the movement with false as the last argument, as the menu's show entry does; the edit
    // entry passes true.
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        const QVariant id = m_grid->value(m_grid->focusedRow(), QStringLiteral("StorageTransaction_id"));
        if (id.toLongLong() > 0 && StockMovementServices::global().movement)
            StockMovementServices::global().movement(id.toLongLong(), this, false);
    });
    // Pickers and the way Enter moves on.
    connect(code, &QLineEdit::returnPressed, this, [this, code] { productLookup(code); });
    connect(name, &QLineEdit::returnPressed, this, [this, name] { productLookup(name); });
    connect(codeBtn, &QToolButton::clicked, this, [this, code] { productLookup(code); });
    connect(nameBtn, &QToolButton::clicked, this, [this, name] { productLookup(name); });
    connect(transaction, &QLineEdit::returnPressed, this, [this] { transactionLookup(); });
    connect(transactionBtn, &QToolButton::clicked, this, [this] { transactionLookup(); });
    connect(party, &QLineEdit::returnPressed, this, [this] { partyLookup(); });
    // Moves on to the first movement date after a choice. It also fires when newClick takes a
    // chosen origin back to -1. The list of editors is copied into the lambda, since the local one
    // ends with this method.
    connect(origin, &QComboBox::currentIndexChanged, this, [days] { days.first()->setFocus(); });
    if (m_db)
        criteria::cascadeManufacturerTypes(*m_db, qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("manufacturer"))),
                                           qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("manufacturerType"))));
    resize(1100, 720);
}

// Expects m_db and m_session to be set, which init checks before the call. A database error is
// told, and the lists filled up to then stay usable.
void TStoragesTransactions_edit_form::loadLists()
{
    const qint64 c = m_session->Company_ID;
    try {
        // Puts a blank row with null data first, so index 0 stands for no filter. newClick relies
        // on that when it resets the boxes to 0.
        auto fill = [this](const char *name, const lists::Items &items) {
            auto *combo = qobject_cast<QComboBox *>(m_controls.value(QLatin1String(name)));
            combo->clear();
            combo->addItem(QString(), QVariant());
            for (const auto &[id, title] : items)
                combo->addItem(title, id);
        };
        fill("Category", lists::productCategories(*m_db, c, lists::By::Title));
        fill("manufacturer", lists::manufacturers(*m_db, c));
        fill("manufacturerType", lists::manufacturerTypes(*m_db, c));
        // The company's storages in the user's document shops.
        const lists::Items storages = lists::storagesOfShops(*m_db, c, m_session->User_Shops2See_Ids);
        fill("storage", storages);
        QStringList ids;
        for (const auto &item : storages)
            ids << item.first.toString();
        // The ids of the storages the user may see, such as "3,5". readSearch hands the list over
        // with each search, apart from the one storage chosen in the box.
        m_storageList = ids.join(u',');
        auto *storage = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("storage")));
        // Preselects the session's own storage, or the blank row when it is not in the list. A
        // locked user gets the box disabled, so the value set here stays.
        const int own = storage->findData(qint64(m_session->ShopStorageForVouchers));
        storage->setCurrentIndex(own >= 0 ? own : 0);
        storage->setEnabled(m_session->LockStorages != 1);
    } catch (const DbError &e) {
        tell(e.message());
    }
}

void TStoragesTransactions_edit_form::loadRights()
{
    // Both rights are withdrawn before reading, so a failed read or a missing row leaves the user
    // without them.
    Security_Delete = Security_Store = false;
    try {
        for (const RightRow &r : LoadFormRights(*m_db, m_session->User_ID, stock::movementsRightsForm())) {
            // Passes over rights of another type and those not granted to the user; of the rest,
            // the two component names below have an effect here.
            if (r.Security_Right_Type != 2 || !r.Security_UserRight_value)
                continue;
            if (r.Security_Right_component == u"Delete")
                Security_Delete = true;
            else if (r.Security_Right_component == u"Store")
                Security_Store = true;
        }
    } catch (const DbError &e) {
        tell(e.message());
    }
}

// The optical criteria appear for program 2 only, and without a session they stay hidden.
// readSearch still reads the hidden boxes, which are empty since nobody can type in them.
void TStoragesTransactions_edit_form::applyEdition()
{
    m_optical->setVisible(m_session && m_session->Program_ID == 2);
}

// Returns an empty string when the criteria are valid, otherwise the message for the user. On a
// message the search is only partly filled and the caller must drop it, as refresh_btnClick does.
QString TStoragesTransactions_edit_form::readSearch(stock::MovementSearch &s) const
{
    s = stock::MovementSearch();
    s.programId = m_session ? m_session->Program_ID : 1;
    s.storageList = m_storageList;
    criteria::Values &v = s.values;
    auto text = [this](const char *n) { return qobject_cast<QLineEdit *>(m_controls.value(QLatin1String(n)))->text(); };
    auto id = [this](const char *n) { return qobject_cast<QComboBox *>(m_controls.value(QLatin1String(n)))->currentData(); };
    // A chosen product, code and party count only with their boxes filled.
    if (!text("code_edit").trimmed().isEmpty())
        v.setId(QStringLiteral("var_product_id"), var_product_id);
    // The id of the last pick outlives a cleared box, so the box is what switches the filter on:
    // emptying it removes the filter while var_transaction_id still holds a number.
    if (!text("transaction").trimmed().isEmpty())
        v.setId(QStringLiteral("var_transaction_id"), var_transaction_id);
    // Needs a customer or supplier choice as well as a filled box, because an id without its kind
    // is not a criterion under the everyone choice.
    if (!text("customer_edit").trimmed().isEmpty() && !m_partyKinds.first()->isChecked())
        v.setId(QStringLiteral("var_customer_id"), var_customer_id);
    // The blank row gives null data, which is how a box left alone reaches the criteria.
    for (const char *n : {"Category", "manufacturer", "manufacturerType", "storage"})
        v.setId(QLatin1String(n), id(n));
    for (const char *n : {"ModelSkeletos_edit", "ColorSkeletos_edit", "ModelHliou_edit", "ColorHliou_edit"})
        v.setText(QLatin1String(n), text(n));
    for (const char *d : {"TransactionDate", "RealDate"}) {
        // Builds the editor names from the stem: "RealDate" gives RealDate1 and RealDate2. The
        // first name is also the key of the pair in the criteria.
        const QString a = QLatin1String(d) + u'1', b = QLatin1String(d) + u'2';
        v.setDays(a, dateOf(m_controls.value(a)), dateOf(m_controls.value(b)));
    }
    for (const auto &[n, caption] : {std::pair{"Value", "Αξία"}, std::pair{"TotalValue", "Σύνολο Αξίας"}, std::pair{"Quantity", "Ποσότητα"}}) {
        const QString a = QLatin1String(n) + u'1', b = QLatin1String(n) + u'2';
        // Stops at the first pair that does not read as numbers; the caption is passed so that the
        // message can name the field.
        const QString msg = v.setNumbers(a, u8(caption), text(qPrintable(a)), text(qPrintable(b)));
        if (!msg.isEmpty())
            return msg;
    }
    s.origin = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("trans_type")))->currentIndex();
    return QString();
}

// Reads the criteria, builds the condition and swaps in a new model. Invalid criteria, an empty
// result or a database error each end in a message, and until the swap the grid keeps its earlier
// model.
void TStoragesTransactions_edit_form::refresh_btnClick()
{
    if (!m_db || !m_session)
        return;
    stock::MovementSearch search;
    if (const QString bad = readSearch(search); !bad.isEmpty()) {
        tell(bad);
        return;
    }
    try {
        QVariantMap binds;
        // Fills binds along with the text, so it must run before movementsSource, which needs both
        // to belong together.
        Transaction_SearchString = stock::movementsCondition(m_db->dialect(), search, m_session->Company_ID, m_session->User_ID, binds);
        auto model = std::make_unique<ServerModeModel>(*m_db, stock::movementsSource(m_db->dialect(), Transaction_SearchString, binds));
        // Connected before rowCount, the first use of the model, so that a failure signalled
        // during that count is also told. Later fetches happen while the grid scrolls, outside
        // this try block.
        connect(model.get(), &ServerModeModel::fetchFailed, this, [this](const QString &m) { tell(m); });
        // On an empty result the new model is dropped on return and the previous one stays in the
        // grid and in m_model. Transaction_SearchString has already changed by then, so it need
        // not describe what is displayed.
        if (model->rowCount() == 0) {
            tell(stock::noRowsMessage());
            return;
        }
        const bool first = !m_model;
        // The grid must move to the new model first: the assignment below destroys the old one,
        // and the grid would otherwise still point at it.
        m_grid->setModel(model.get());
        m_model = std::move(model);
        // The columns are arranged after the first successful search, since the grid has no fields
        // before that. The defaults are applied first and the saved layout last, so the user's own
        // arrangement wins. Later searches leave the columns as the user has them.
        if (first) {
            const QStringList shown = stock::movementShownColumns();
            for (const QString &f : m_grid->fields())
                m_grid->setColumnVisible(f, shown.contains(f, Qt::CaseInsensitive));
            for (const QString &f : stock::movementWithdrawnColumns())
                m_grid->hideDataField(f.toLower());
            for (int i = 0; i < shown.size(); ++i)
                m_grid->moveColumn(shown.at(i), i);
            StoreRestoreServerModeGridLayout(2, tableLayoutFile(m_session->Username), m_grid, kLayout);
        }
        // Leads to showResults through the hidden button and returns after it has run.
        findChild<QPushButton *>(QStringLiteral("AfterThreadCompleted_btn"))->click();
    } catch (const DbError &e) {
        tell(e.message());
    }
}

// Prints what the grid shows by taking the condition and binds from the current model, not from
// Transaction_SearchString, which a later search without rows may have changed. Returns null when
// there is no model yet, leaving error untouched, or on a database error, which goes into error if
// the caller passed one.
std::unique_ptr<report::ReportDocument> TStoragesTransactions_edit_form::movementsDocument(QString *error)
{
    if (!m_db || !m_session || !m_model)
        return nullptr;
    try {
        return stock::movementsReport(stock::movementsPrintRows(*m_db, m_model->source().condition, m_model->source().binds), m_session->Company_Name,
                                      error);
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return nullptr;
    }
}

// Enables the results before changing page. The handler of currentChanged reacts to page 0 alone,
// so moving to page 1 does not disable them again.
void TStoragesTransactions_edit_form::showResults()
{
    setResultsEnabled(true);
    m_pages->setCurrentIndex(1);
    m_count->setText(u8(" Αποτελέσματα :  ") + QString::number(m_model ? m_model->rowCount() : 0));
}

// Returns to the criteria page and empties the form. If the results page was open, the page change
// also disables the results. The last model stays in the grid until another search replaces it.
void TStoragesTransactions_edit_form::newClick()
{
    m_pages->setCurrentIndex(0);
    // The party boxes are cleared here although partyKind clears them too, because that method
    // runs only when the radio choice really changes.
    for (const char *n : {"code_edit", "name_edit", "transaction", "customer_edit", "customer_name", "Value1", "Value2", "TotalValue1", "TotalValue2",
                          "Quantity1", "Quantity2", "ModelSkeletos_edit", "ColorSkeletos_edit", "ModelHliou_edit", "ColorHliou_edit"})
        qobject_cast<QLineEdit *>(m_controls.value(QLatin1String(n)))->clear();
    // Sets the date that stands for no filter, not today's date as at the opening of the form.
    for (const char *n : {"TransactionDate1", "TransactionDate2", "RealDate1", "RealDate2"})
        qobject_cast<QDateEdit *>(m_controls.value(QLatin1String(n)))->setDate(criteria::noFilterDate());
    for (const char *n : {"Category", "manufacturer", "manufacturerType"})
        qobject_cast<QComboBox *>(m_controls.value(QLatin1String(n)))->setCurrentIndex(0);
    qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("trans_type")))->setCurrentIndex(-1);
    // A locked user keeps the preselected storage; resetting it would leave a blank, disabled box
    // that the user could not set again.
    if (!m_session || m_session->LockStorages != 1)
        qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("storage")))->setCurrentIndex(0);
    m_partyKinds.first()->setChecked(true);
    var_product_id = var_transaction_id = var_customer_id = 0;
}

// Shows the movements of one product. newClick must come first, because it empties the boxes and
// sets var_product_id to 0. The code must not be blank: readSearch uses the id only while
// code_edit has text. The cleared dates keep the opening day's filter from narrowing the result.
void TStoragesTransactions_edit_form::Set_Product(int productId, const QString &code, const QString &title)
{
    newClick();
    qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("code_edit")))->setText(code);
    qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("name_edit")))->setText(title);
    var_product_id = productId;
    findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
}

// Serves both the code box and the description box, with the text of the one given. The id and
// both texts change together and only after a valid pick, so a cancelled dialog leaves the earlier
// product in force.
void TStoragesTransactions_edit_form::productLookup(QLineEdit *box)
{
    if (!m_db || !m_session || !pickProduct)
        return;
    QString text = box->text();
    // Changes the text for the search alone: with the setting at 1, "12.5" is looked up as "12,5"
    // while the box still shows what was typed.
    if (m_session->Dot2Comma == 1)
        text.replace(u'.', u',');
    const int id = pickProduct(text);
    QString code, title;
    if (id > 0 && report::productCodeTitle(*m_db, m_session->Company_ID, id, &code, &title)) {
        var_product_id = id;
        qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("code_edit")))->setText(code);
        qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("name_edit")))->setText(title);
    }
    // Moves on with or without a pick: from the code to the description, and from the description
    // to the movement code.
    m_controls.value(box->objectName() == u"code_edit" ? QStringLiteral("name_edit") : QStringLiteral("transaction"))->setFocus();
}

void TStoragesTransactions_edit_form::transactionLookup()
{
    if (!m_db || !m_session || !pickTransaction)
        return;
    auto *box = qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("transaction")));
    const int id = pickTransaction(box->text());
    if (id > 0) {
        // Reads the code back under the user's company. A null answer means the id does not belong
        // there, and then neither the stored id nor the box is changed.
        const QVariant code = m_db->scalar(QStringLiteral("SELECT transaction_code FROM Transactions WHERE transaction_id = :k AND Transaction_Company_ID = :c"),
                                           {{QStringLiteral("k"), id}, {QStringLiteral("c"), m_session->Company_ID}});
        if (!code.isNull()) {
            var_transaction_id = id;
            box->setText(code.toString());
        }
    }
    m_controls.value(QStringLiteral("trans_type"))->setFocus();
}

// Forgets the chosen party whenever the kind changes, because a customer's code and id mean
// nothing among suppliers. For kind 0 both boxes are also hidden, so no lookup can start from
// them.
void TStoragesTransactions_edit_form::partyKind(int kind)
{
    for (const char *n : {"customer_edit", "customer_name"}) {
        auto *e = qobject_cast<QLineEdit *>(m_controls.value(QLatin1String(n)));
        if (!e)
            return; // still building
        e->clear();
        e->setVisible(kind != 0);
    }
    var_customer_id = 0;
}

void TStoragesTransactions_edit_form::partyLookup()
{
    if (!m_db || !m_session || !pickParty)
        return;
    // The button at index 1 is the customer choice. Everything else counts as supplier, which
    // holds because the box is hidden under the everyone choice.
    const int kind = m_partyKinds.at(1)->isChecked() ? 1 : 2;
    auto *box = qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("customer_edit")));
    const int id = pickParty(kind, box->text());
    if (id <= 0)
        return;
    const QVariantMap row = [&] {
        QVariantMap r;
        // Asks for the kind as well as the company, so an id of the other kind yields no row. The
        // values are copied into a map and the query finished before the form goes on, as exec
        // returns a reference to a query it keeps.
        QSqlQuery &q = m_db->exec(QStringLiteral("SELECT Customer_Code, Customer_Lastname FROM Customers WHERE Customer_id = :id AND Customer_Company_ID = :c"
                                                 " AND Customer_CustomerType = :t"),
                                  {{QStringLiteral("id"), id}, {QStringLiteral("c"), m_session->Company_ID}, {QStringLiteral("t"), kind}});
        if (q.next())
            r = {{QStringLiteral("code"), q.value(0)}, {QStringLiteral("name"), q.value(1)}};
        q.finish();
        return r;
    }();
    if (row.isEmpty())
        return;
    // Id, code and name are set together, after the row has been found; the early returns above
    // leave the earlier party as it was.
    var_customer_id = id;
    box->setText(row.value(QStringLiteral("code")).toString());
    qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("customer_name")))->setText(row.value(QStringLiteral("name")).toString());
    findChild<QPushButton *>(QStringLiteral("refresh_btn"))->setFocus();
}

// Takes the selected rows, or the focused row when none is selected: rows 2 and 4 selected give
// two movements, no selection with the focus on row 3 gives one. With neither, the list is empty.
QList<stock::SelectedMovement> TStoragesTransactions_edit_form::selectedMovements() const
{
    QList<stock::SelectedMovement> out;
    QList<int> rows = m_grid->selectedRows();
    if (rows.isEmpty() && m_grid->focusedRow() >= 0)
        rows << m_grid->focusedRow();
    for (int r : rows) {
        QVariantMap record;
        for (const char *f : {"StorageTransaction_id", "StorageTransaction_Voucher_ID", "StorageTransaction_ShopStorage_ID", "StorageTransaction_Date"})
            record.insert(QLatin1String(f), m_grid->value(r, QLatin1String(f)));
        out << stock::selectedMovementFrom(record);
    }
    return out;
}

// Combines the two rights, the offline state and the row's document id. Without a focused row the
// document id is 0, the same as for a row whose field is empty.
stock::MovementActions TStoragesTransactions_edit_form::focusedActions() const
{
    const int r = m_grid->focusedRow();
    const qint64 voucher = r >= 0 ? m_grid->value(r, QStringLiteral("StorageTransaction_Voucher_ID")).toLongLong() : 0;
    return stock::movementActions(Security_Delete, Security_Store, m_session && m_session->Offline, voucher);
}

// Returns false both when no row is focused and when the focused movement no longer exists. In the
// second case it tells the user and searches again, so the rows and the focus may differ after the
// call.
bool TStoragesTransactions_edit_form::staleRowCheck()
{
    const int r = m_grid->focusedRow();
    if (r < 0 || !m_db || !m_session)
        return false;
    const qint64 id = m_grid->value(r, QStringLiteral("StorageTransaction_id")).toLongLong();
    if (stock::movementExists(*m_db, m_session->Company_ID, id))
        return true;
    tell(stock::staleRowMessage());
    refresh_btnClick();
    return false;
}

// Returns a new menu for the focused row, or null when staleRowCheck refuses. The caller has to
// release it; until then it belongs to the form.
QMenu *TStoragesTransactions_edit_form::rowMenu()
{
    if (!staleRowCheck())
        return nullptr;
    const stock::MovementActions rules = focusedActions();
    // Read once and copied into the show and edit actions, so they open the movement the menu was
    // opened for. The delete and product entries read the grid when they are triggered.
    const qint64 id = m_grid->value(m_grid->focusedRow(), QStringLiteral("StorageTransaction_id")).toLongLong();
    const StockMovementServices &services = StockMovementServices::global();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    auto add = [&](const char *name, const char *text, bool enabled, const std::function<void()> &run) {
        QAction *a = menu->addAction(u8(text));
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, run);
    };
    add("Product_btn", "Καρτέλα Προϊόντος", true, [this] { openProductCard(); });
    add("NewTransaction_btn", "Νέα Κίνηση", true, [this] { newMovement(); });
    add("Show_btn", "Προβολή Κίνησης", bool(services.movement), [this, id] { StockMovementServices::global().movement(id, this, false); });
    // Needs both the user's permission for this row and a registered opener; the show entry needs
    // the opener alone.
    add("Edit_btn", "Επεξεργασία Κίνησης", rules.edit && services.movement,
        [this, id] { StockMovementServices::global().movement(id, this, true); });
    add("Delete_btn", "Διαγραφή Κίνησης", rules.remove, [this] { deleteSelected(); });
    return menu;
}

void TStoragesTransactions_edit_form::deleteSelected()
{
    if (!m_db || !m_session)
        return;
    try {
        // Questions and date-lock dialogs go through deleteDialogs. The search is repeated only
        // when the outcome is completed, so an abandoned deletion leaves the grid and its
        // selection untouched.
        const stock::DeleteOutcome out = stock::deleteMovements(*m_db, *m_session, selectedMovements(), deleteDialogs);
        if (out.completed)
            refresh_btnClick();
    } catch (const DbError &e) {
        tell(e.message());
    }
}

void TStoragesTransactions_edit_form::openProductCard()
{
    const qint64 id = m_grid->value(m_grid->focusedRow(), QStringLiteral("StorageTransaction_Product_ID")).toLongLong();
    if (id <= 0 || !m_db || !m_session)
        return;
    // Created without a parent and then passed to FormWindows for display. The card receives the
    // company, user, program and offline values separately, not the session object.
    auto *card = new Tproducts_edit_form(*m_db, products::CardSession{m_session->Company_ID, m_session->User_ID, m_session->Program_ID, m_session->Offline});
    card->openProduct(id);
    FormWindows::showInArea(card, this);
}

void TStoragesTransactions_edit_form::newMovement()
{
    // The main window's command, when the user may use it.
    QMainWindow *main = nullptr;
    // Goes on to the top without stopping at a match, so with nested main windows the outermost
    // one is used.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *m = qobject_cast<QMainWindow *>(w))
            main = m;
    if (!main)
        return;
    const QString name = QStringLiteral("StoragesTransactions_New_btn");
    // Visible and enabled stands for the user's right to the command. A button that is missing,
    // hidden or disabled leads to the action of the same name, and if that is not available
    // either, nothing happens.
    if (auto *b = main->findChild<QAbstractButton *>(name); b && b->isVisible() && b->isEnabled())
        b->click();
    else if (auto *a = main->findChild<QAction *>(name); a && a->isVisible() && a->isEnabled())
        a->trigger();
}

void TStoragesTransactions_edit_form::closeEvent(QCloseEvent *event)
{
    // Saves the layout only if a search has put a model into the grid. Before that the columns
    // were not arranged or restored, and saving them would overwrite the user's stored layout with
    // an empty one.
    if (m_session && m_model)
        StoreRestoreServerModeGridLayout(1, tableLayoutFile(m_session->Username), m_grid, kLayout);
    ModuleForm::closeEvent(event);
}

KOVIRA_REGISTER_FORM(TStoragesTransactions_edit_form);

} // namespace kovira
