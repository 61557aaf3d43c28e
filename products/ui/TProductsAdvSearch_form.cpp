/*
 * Searches products by the criteria on the filter tabs and runs the edits, deletions, flag
 * changes, prints and web-shop assignments on the result. readCriteria turns the controls into
 * criteria, refresh_btnClick makes an SQL condition of them and loads a table (grid mode 0) or
 * opens a server-mode model with a background dataset for printing. showModel then installs the
 * model and AfterThreadCompleted_btnClick opens the results page. The page builders, the list
 * filling, the criteria reading and the clearing share m_controls, which finds a control by its
 * name.
 */
#include "products/ui/TProductsAdvSearch_form.h"
#include "products/ui/IndexFilterControls.h"

#include "core/model/criteria/SearchGrid.h"
#include "core/model/grid/BackgroundDataset.h"
#include "core/model/rights/Rights.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/procedures/SessionProcedures.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridSelection.h"
#include "core/ui/grid/GridServices.h"
#include "database/Database.h"
#include "products/procedures/EshopAssignments.h"
#include "products/procedures/ProductIndexActions.h"
#include "products/procedures/ProductProceduresDecl.h"
#include "products/ui/ProductCardServices.h"
#include "products/ui/TSetProductsPrices_form.h"
#include "products/ui/Tproducts_edit_form.h"
#include "reports/ui/ReportPrinter.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace products;

namespace {

const QString kCaption = QStringLiteral(" Ευρετήριο Ειδών");
const QDate kNoDate = noFilterDate();

// Copies what the index needs out of the current session. Without a session the struct keeps its
// defaults and the grid mode is not looked up.
IndexSession sessionIndex()
{
    IndexSession s;
    if (const Session *session = Session::current()) {
        s.companyId = session->Company_ID;
        s.userId = session->User_ID;
        s.userName = session->Username;
        s.programId = session->Program_ID;
        s.offline = session->Offline;
        s.visibleShops = session->User_Shops2See_Ids.trimmed();
        s.cannotChangeDate = session->CannotChangeDate;
        // The position in this list is the price number: applyColumnStates gives entry 0 to
        // product_price01 and entry 19 to product_price20, so the order must not change and an
        // empty caption must keep its place.
        for (const QString *c : {&session->Price01, &session->Price02, &session->Price03, &session->Price04, &session->Price05,
                                 &session->Price06, &session->Price07, &session->Price08, &session->Price09, &session->Price10,
                                 &session->Price11, &session->Price12, &session->Price13, &session->Price14, &session->Price15,
                                 &session->Price16, &session->Price17, &session->Price18, &session->Price19, &session->Price20})
            s.priceCaptions << *c;
        s.gridMode = criteria::searchGridMode(DataModule::instance()->Varnholt(), s.userId, s.companyId);
    }
    return s;
}

Database &mainDatabase() { return DataModule::instance()->Varnholt(); }

// The groups of the "Γενικά" tab, by control.
QString groupOf(const QString &control)
{
    // A control named in neither list falls through to the product-data group, so a new filter of
    // the general tab appears there unless its name is added here.
    static const QStringList prices{QStringLiteral("pricelist"), QStringLiteral("vatstate"), QStringLiteral("Lianikh1"), QStringLiteral("Xodrikh1"),
                                    QStringLiteral("hasGifts_chk")};
    static const QStringList ecom{QStringLiteral("avID"), QStringLiteral("mnfID"), QStringLiteral("tpID"), QStringLiteral("parent_ecom")};
    if (prices.contains(control))
        return QStringLiteral(" Οικονομικά");
    if (ecom.contains(control))
        return QStringLiteral(" e-commerce ");
    return QStringLiteral(" Στοιχεία Προϊόντος");
}

// The name a grid layout is kept under. Table mode has one name whether or not quantities are
// split by storage; server mode has one for each case.
QString viewName(int mode, bool perStorage)
{
    if (mode == 0)
        return QStringLiteral("AdoModeProducts_AdvSearchDBTableView1");
    return perStorage ? QStringLiteral("ServerModeProducts_AdvSearchServerModeTableView3")
                      : QStringLiteral("ServerModeProducts_AdvSearchServerModeTableView2");
}

} // namespace

TProductsAdvSearch_form::TProductsAdvSearch_form(QWidget *parent) : TProductsAdvSearch_form(mainDatabase(), sessionIndex(), parent) {}

// The function members get their defaults first. Then build() creates the controls, fillLists()
// fills them, applyEdition() hides what the edition lacks, and loadRights() must come before
// SetEnabledProperty(), which reads Security_Delete.
TProductsAdvSearch_form::TProductsAdvSearch_form(Database &db, IndexSession session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(std::move(session))
{
    setObjectName(QStringLiteral("TProductsAdvSearch_form"));
    setWindowTitle(kCaption);
    messageBox = [](const QString &c, const QString &b, const QString &s, bool y, bool n, bool cont, const QString &icon) {
        return ShowMessageBox(c, b, s, y, n, cont, icon);
    };
    showPrint = [this](LabelPrint &p) {
        report::ReportDocument doc(p.layout, p.data, p.options);
        report::showPreview(doc, this);
    };
    // Gives a null pointer when the web-shop connection cannot be made; massSpecification passes
    // that on to its steps.
    connectEshop = []() -> Database * {
        DataModule *dm = DataModule::instance();
        return dm && dm->ConnectEshopServer() ? dm->VorlaneEshopServer() : nullptr;
    };
    runDialog = [](EshopAssignDialog &d) { return d.ShowMyModal(); };
    // Each call makes a new card with this index's company, user, program and offline state, loads
    // the product and then shows it in the work area.
    openProduct = [this](qint64 id) {
        auto *card = new Tproducts_edit_form(m_db, CardSession{m_session.companyId, m_session.userId, m_session.programId, m_session.offline});
        card->openProduct(id);
        FormWindows::showInArea(card, this);
    };
    build();
    fillLists();
    applyEdition();
    loadRights();
    SetEnabledProperty(true);
    // Opened: the filters shown, the results and their buttons waiting for a search.
    m_pages->setCurrentIndex(0);
    // The results page stays locked until AfterThreadCompleted_btnClick unlocks it after a search
    // that found rows.
    m_pages->setTabEnabled(1, false);
    for (QPushButton *b : m_resultButtons)
        b->setEnabled(false);
    voucher_id = 0;
}

// The grid is a child widget and outlives the members, so it must let go of the model before
// m_model is destroyed; otherwise it would still point at a freed model while it is being torn
// down.
TProductsAdvSearch_form::~TProductsAdvSearch_form()
{
    if (m_grid)
        m_grid->setModel(nullptr);
    m_print.reset(); // cancels a fill still running and waits for its worker
}

// Filter controls are found in the map; other named widgets, such as the label
// ManufacturerTypeModel_lbl, are found by object name. The result is null when neither search
// finds the name.
QWidget *TProductsAdvSearch_form::control(const QString &name) const
{
    if (QWidget *w = m_controls.value(name))
        return w;
    return findChild<QWidget *>(name);
}

// With yesNo the box offers yes and no and callers compare the result with mrYes; otherwise it has
// the single continue button and the result is ignored.
int TProductsAdvSearch_form::ask(const QString &text, bool yesNo)
{
    // The headline is one line: the text goes below it, wrapped.
    return messageBox(kCaption, kCaption.trimmed(), text, yesNo, yesNo, !yesNo, yesNo ? QStringLiteral("Attention") : QStringLiteral("Next"));
}

// Builds the filter page and the results page and connects their signals. It reads no lists and no
// rights; the constructor does that afterwards.
void TProductsAdvSearch_form::build()
{
    auto *root = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    root->addWidget(m_pages);

    // Filters.
    auto *filters = new QWidget(m_pages);
    filters->setObjectName(QStringLiteral("Filtra_tab"));
    auto *fl = new QVBoxLayout(filters);
    m_filterTabs = new QTabWidget(filters);
    m_filterTabs->setObjectName(QStringLiteral("FilterPages"));
    fl->addWidget(m_filterTabs);
    const QList<QPair<QString, QString>> tabs{{QStringLiteral("Γενικά"), QStringLiteral("General_tab")},
                                              {QStringLiteral("Οφθαλμικοί Φακοί"), QStringLiteral("Fakoi_Tab")},
                                              {QStringLiteral("Φακοί Επαφής"), QStringLiteral("FakoiEpafhs_Tab")},
                                              {QStringLiteral("Σκελετοί Οράσεως"), QStringLiteral("skeletoi_tab")},
                                              {QStringLiteral("Γυαλιά Ηλίου"), QStringLiteral("hliou_tab")},
                                              {QStringLiteral("Χρώμα-Μέγεθος"), QStringLiteral("Chars_tab")},
                                              {QStringLiteral("Επιπλέον"), QStringLiteral("More_tab")}};
    // The last tab has its own builder because its filters are split between two Magento groups;
    // the other tabs come from the filter table through buildPage.
    for (const auto &[title, name] : tabs) {
        QWidget *page = title == u"Επιπλέον" ? buildMagento() : buildPage(title);
        page->setObjectName(name);
        // Each page scrolls on its own, so a tab with many filters does not force the window to
        // grow.
        auto *scroll = new QScrollArea(m_filterTabs);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        scroll->setObjectName(name + QStringLiteral("_scroll"));
        m_filterTabs->addTab(scroll, title);
    }
    // After a change of filter tab the result buttons are off until the next search publishes a
    // result.
    connect(m_filterTabs, &QTabWidget::currentChanged, this, [this] {
        for (QPushButton *b : m_resultButtons)
            b->setEnabled(false);
    });
    // Read when a search runs; ticking it does not change a result already on screen.
    m_perStorage = new QCheckBox(QStringLiteral("Ποσότητες ανά Αποθήκη"), filters);
    m_perStorage->setObjectName(QStringLiteral("PerQuantityCheckBox"));
    m_perStorage->setToolTip(QStringLiteral("Όταν η Προβολή Ποσοτήτων ανά Αποθήκη είναι ενεργή, η Επεξεργασία δεν είναι διαθέσιμη."));
    auto *bar = new ButtonBar(filters);
    connect(bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Προβολή")), &QPushButton::clicked, this, &TProductsAdvSearch_form::refresh_btnClick);
    connect(bar->add(QStringLiteral("new"), QStringLiteral("Καθαρισμός Κριτηρίων")), &QPushButton::clicked, this, &TProductsAdvSearch_form::newClick);
    bar->insertWidget(0, m_perStorage);
    bar->insertSpacing(1, 16);
    fl->addLayout(bar);
    m_pages->addTab(filters, QStringLiteral("Φίλτρα"));
    // Going back to the filters switches the outputs off as well; a new search turns them on
    // again.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0)
            for (QPushButton *b : m_resultButtons)
                b->setEnabled(false);
    });

    // Results.
    auto *results = new QWidget(m_pages);
    results->setObjectName(QStringLiteral("ServerModeResults_tab"));
    auto *rl = new QVBoxLayout(results);
    auto *tools = new ButtonBar(results, ButtonBar::Close::None);
    QPushButton *excel = tools->add(QStringLiteral("Excel_btn"), QStringLiteral("Εξαγωγή Πίνακα σε Excel"));
    QPushButton *prints = tools->add(QStringLiteral("Prints_btn"), QStringLiteral("Εκτυπωσεις"));
    QPushButton *printResults = tools->add(QStringLiteral("PrintGrid_btn"), QStringLiteral("Εκτύπωση Αποτελεσμάτων"));
    connect(excel, &QPushButton::clicked, this, &TProductsAdvSearch_form::exportGrid);
    connect(printResults, &QPushButton::clicked, this, &TProductsAdvSearch_form::printGrid);
    prints->setMenu(buildPrintsMenu(prints));
    m_edit = tools->add(QStringLiteral("Edit_btn"), QStringLiteral("Επεξεργασία"));
    m_edit->setCheckable(true);
    connect(m_edit, &QPushButton::clicked, this, &TProductsAdvSearch_form::Edit_btnClick);
    m_customize = tools->add(QStringLiteral("Customize_btn"), QStringLiteral("Διαμόρφωση"));
    // columnChooser() may give no dialog, hence the test.
    connect(m_customize, &QPushButton::clicked, this, [this] {
        if (QDialog *d = m_grid->columnChooser())
            d->show();
    });
    m_delete = tools->addDelete(QStringLiteral("delete_btn"));
    tools->addStretch();
    rl->addLayout(tools);
    m_grid = new DataGrid(results);
    m_grid->setObjectName(QStringLiteral("ProductsAdvSearch_grid"));
    m_grid->setUserName(m_session.userName);
    rl->addWidget(m_grid, 1);
    m_count = new QLabel(results);
    m_count->setObjectName(QStringLiteral("ResultCount_pane"));
    rl->addWidget(m_count);
    // Filtering inside the grid changes the number of visible rows without a new search, so the
    // count follows this signal too.
    connect(m_grid, &DataGrid::filterChanged, this, &TProductsAdvSearch_form::showCount);
    m_pages->addTab(results, QStringLiteral("Αποτελέσματα"));
    // The id is read from the focused row. An empty result gives an invalid or null value and
    // opens nothing.
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        const QVariant id = m_grid->focusedValue(QStringLiteral("product_id"));
        if (id.isValid() && !id.isNull() && openProduct)
            openProduct(id.toLongLong());
    });
    // The right button opens the actions on the selected products, not the cell menu.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!m_model)
            return;
        // The menu is built anew for each click, so its items reflect the rights and registered
        // windows of that moment. exec() returns once the menu closes, and deleteLater() lets a
        // triggered action finish first.
        QMenu *menu = rowMenu();
        menu->exec(m_grid->view()->viewport()->mapToGlobal(pos));
        menu->deleteLater();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteSelected(); });
    // The outputs act on a published result only.
    m_resultButtons = {m_customize, m_edit, excel, prints, printResults};
    // A click on this hidden button runs the same closing step that refresh_btnClick calls
    // directly.
    auto *hidden = new QPushButton(this);
    hidden->setObjectName(QStringLiteral("AfterThreadCompleted_btn"));
    hidden->hide();
    connect(hidden, &QPushButton::clicked, this, &TProductsAdvSearch_form::AfterThreadCompleted_btnClick);
    for (QPushButton *b : {excel, prints, printResults})
        b->setEnabled(false);
    resize(1100, 720);
}

// Builds one filter tab from the rows of indexFilters() that name this page. Editors are placed in
// group boxes and entered in m_controls under their control name, where fillLists, readCriteria
// and newClick look for them.
QWidget *TProductsAdvSearch_form::buildPage(const QString &page)
{
    auto *w = new QWidget;
    auto *cols = new QHBoxLayout(w);
    // The hash finds a group by title but has no order of its own; the list beside it remembers
    // the order of creation, which the column layout at the end follows.
    QHash<QString, QGridLayout *> groups;
    QStringList order;
    auto groupGrid = [&](const QString &title) {
        // A group box is created the first time a filter asks for it, so a page shows no empty
        // groups.
        if (QGridLayout *g = groups.value(title))
            return g;
        auto *box = new QGroupBox(page == u"Γενικά" ? title : QStringLiteral(" Τεχν. Χαρακτηριστικά"), w);
        auto *g = new QGridLayout(box);
        groups.insert(title, g);
        order << title;
        return g;
    };
    for (const IndexFilter &f : indexFilters()) {
        if (page != QString::fromUtf8(f.page))
            continue;
        const QString name = QString::fromLatin1(f.control);
        // Only the general tab is divided into several groups. On the other tabs the page title is
        // the key, which gives them a single box.
        const QString group = page == u"Γενικά" ? groupOf(name) : page;
        QGridLayout *g = groupGrid(group);
        if (name == u"supplierbarcode") {
            // Beside the barcode, on its row.
            auto *e = new QLineEdit(w);
            e->setObjectName(name);
            e->setToolTip(QStringLiteral("BarCode Προμηθευτή"));
            // The last row in use is the barcode's, so this filter has to follow the barcode
            // directly in the table. The barcode editor spans two columns instead of three, which
            // leaves column 3 free.
            g->addWidget(e, g->rowCount() - 1, 3);
            m_controls.insert(name, e);
            continue;
        }
        QWidget *editor = addFilterEditor(f, w, g, m_controls, name == u"barcode" ? 2 : 3);
        if (name == u"description")
            editor->setToolTip(QStringLiteral("Με * μπροστά: οπουδήποτε μέσα στην περιγραφή"));
        if (name == u"tpID") {
            // The tick box has no row of its own in the filter table; it belongs to tpID and goes
            // on the row below it, entered in m_controls by hand.
            const int row = g->rowCount();
            QCheckBox *active = triBox(w, QStringLiteral("tpIDisActive"), QStringLiteral("Ενεργό σήμερα"));
            g->addWidget(active, row, 1, 1, 3);
            m_controls.insert(QStringLiteral("tpIDisActive"), active);
        }
    }
    if (page == u"Γενικά") {
        // The e-shop category comes from its picker.
        QGridLayout *g = groupGrid(QStringLiteral(" e-commerce "));
        // rowCount() is taken before anything is added, so the label and the button land together
        // on the row below the existing filters.
        const int row = g->rowCount();
        g->addWidget(new QLabel(QStringLiteral("Κατηγορία :"), w), row, 0);
        auto *pick = new QPushButton(QStringLiteral("Επιλογή Κατηγορίας"), w);
        pick->setObjectName(QStringLiteral("SelectCategory_ecom"));
        pick->setEnabled(false); // the category picker comes with the web-shop catalogue
        g->addWidget(pick, row, 1, 1, 3);
    }
    // Two columns: product data on the left, the rest on the right.
    auto *left = new QVBoxLayout, *right = new QVBoxLayout;
    // The condition covers the whole choice: a group goes left when it is the product data or the
    // only group on the page, otherwise right. A lens tab with its one box therefore uses the left
    // column.
    for (const QString &title : order) {
        QWidget *box = groups.value(title)->parentWidget();
        (title == u" Στοιχεία Προϊόντος" || order.size() == 1 ? left : right)->addWidget(box);
    }
    if (page == u"Γενικά")
        right->addWidget(buildDocuments());
    left->addStretch();
    right->addStretch();
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);
    return w;
}

// The buttons are created inside documentsBox() and found here by object name, so the names must
// agree on both sides. The box's controls go into m_controls like the other filters.
QWidget *TProductsAdvSearch_form::buildDocuments()
{
    QGroupBox *box = documentsBox(m_controls);
    connect(box->findChild<QPushButton *>(QStringLiteral("BuysSelect")), &QPushButton::clicked, this, &TProductsAdvSearch_form::BuysSelectClick);
    connect(box->findChild<QPushButton *>(QStringLiteral("SalesSelect")), &QPushButton::clicked, this, &TProductsAdvSearch_form::SalesSelectClick);
    return box;
}

// Builds both Magento groups whatever the database holds; fillLists() later hides the group whose
// tables are not there.
QWidget *TProductsAdvSearch_form::buildMagento()
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    m_mage1 = new QGroupBox(QStringLiteral(" Magento 1 "), w);
    m_mage1->setObjectName(QStringLiteral("MageGroupBox"));
    auto *g = new QGridLayout(m_mage1);
    auto *site = new QComboBox(m_mage1);
    site->setObjectName(QStringLiteral("Site1_Edit"));
    g->addWidget(new QLabel(QStringLiteral("Site :"), m_mage1), 0, 0);
    g->addWidget(site, 0, 1, 1, 3);
    // The site is not a row of the filter table, so it is entered here by hand, for fillLists,
    // readCriteria and newClick to find.
    m_controls.insert(site->objectName(), site);
    m_mage2 = new QGroupBox(QStringLiteral(" Magento 2"), w);
    m_mage2->setObjectName(QStringLiteral("Mage2GroupBox"));
    auto *g2 = new QGridLayout(m_mage2);
    for (const IndexFilter &f : indexFilters()) {
        if (QString::fromUtf8(f.page) != u"Επιπλέον")
            continue;
        const QString name = QString::fromLatin1(f.control);
        // Magento2 rows go to the second group, the other kinds to the first; the parent widget
        // below follows the same choice.
        QGridLayout *grid = f.kind == IndexFilterKind::Magento2 ? g2 : g;
        const int row = grid->rowCount();
        QWidget *parent = grid == g ? m_mage1 : m_mage2;
        switch (f.kind) {
        case IndexFilterKind::MageFlag:
        case IndexFilterKind::Magento2: {
            QCheckBox *c = triBox(parent, name, QString::fromUtf8(f.caption));
            grid->addWidget(c, row, 1, 1, 3);
            m_controls.insert(name, c);
            break;
        }
        case IndexFilterKind::MageChoice: {
            auto *c = new QComboBox(parent);
            c->setObjectName(name);
            grid->addWidget(new QLabel(QString::fromUtf8(f.caption), parent), row, 0);
            grid->addWidget(c, row, 1, 1, 3);
            m_controls.insert(name, c);
            break;
        }
        // One filter row makes two editors, and both are entered in m_controls under their own
        // names, so that clearing the criteria reaches the two ends of the range.
        case IndexFilterKind::MageDates: {
            QDateEdit *a = dateEdit(parent, name), *b = dateEdit(parent, QString::fromLatin1(f.control2));
            pairDates(a, b);
            grid->addWidget(new QLabel(QString::fromUtf8(f.caption), parent), row, 0);
            grid->addWidget(a, row, 1);
            grid->addWidget(new QLabel(QStringLiteral("Έως :"), parent), row, 2);
            grid->addWidget(b, row, 3);
            m_controls.insert(name, a);
            m_controls.insert(b->objectName(), b);
            break;
        }
        case IndexFilterKind::MageCategories: {
            auto *e = new QLineEdit(parent);
            e->setObjectName(name);
            auto *pick = new QPushButton(QStringLiteral("..."), parent);
            pick->setObjectName(QStringLiteral("categories_btn"));
            pick->setEnabled(false); // the Magento category picker comes with the Magento mirror
            grid->addWidget(new QLabel(QString::fromUtf8(f.caption), parent), row, 0);
            grid->addWidget(e, row, 1, 1, 2);
            grid->addWidget(pick, row, 3);
            m_controls.insert(name, e);
            break;
        }
        // Other filter kinds get no editor on this page.
        default: break;
        }
    }
    // Availability: a quantity compared with a whole number.
    addAvailabilityRow(m_mage1, g, m_controls);
    l->addWidget(m_mage1);
    l->addWidget(m_mage2);
    l->addStretch();
    return w;
}

void TProductsAdvSearch_form::pairDates(QDateEdit *first, QDateEdit *second) { pairDayEditors(first, second); }

// Refills a combo with a blank first entry followed by the items. A null combo is accepted, so
// callers may pass the result of a failed lookup or cast.
void TProductsAdvSearch_form::fill(QComboBox *combo, const lists::Items &items, bool keep)
{
    if (!combo)
        return;
    // The old choice is remembered by its id, not by its position, since the new list may hold it
    // elsewhere.
    const QVariant was = keep ? combo->currentData() : QVariant();
    // Refilling sends no change signal, so a cascade that refills a list does not set off the
    // cascade of that list.
    const QSignalBlocker block(combo);
    combo->clear();
    // The blank entry carries an invalid value; the cascades test isValid() to tell "nothing
    // chosen" from an id.
    combo->addItem(QString(), QVariant());
    for (const auto &[id, title] : items)
        combo->addItem(title, id);
    // An earlier choice that is not in the new list gives -1 and falls back to the blank entry.
    // For example, with id 7 chosen and new ids 3 and 9, index 0 is selected.
    const int at = was.isValid() ? combo->findData(was) : 0;
    combo->setCurrentIndex(at < 0 ? 0 : at);
}

// Fills the combos from the database, connects the dependent lists and decides which Magento
// groups are shown. It makes signal connections, so it must run once per form; a second call would
// double the cascades.
void TProductsAdvSearch_form::fillLists()
{
    const qint64 c = m_session.companyId;
    try {
        for (const IndexFilter &f : indexFilters()) {
            auto *combo = qobject_cast<QComboBox *>(m_controls.value(QString::fromLatin1(f.control)));
            const QString list = QString::fromLatin1(f.list);
            // Filters that are not combos, and combos without a named list, are passed over.
            if (!combo || list.isEmpty())
                continue;
            const lists::Items items = filterListItems(m_db, c, f);
            fill(combo, items);
        }
    } catch (const DbError &e) {
        // The first failing query ends the loop: the lists before it stay filled, the later ones
        // stay empty, and the form still opens.
        ask(e.message(), false);
    }
    // Cascades: the manufacturer's types, the type's models, the material's contact-lens types.
    auto *manufacturer = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("manufacturer")));
    auto *type = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("manufacturerType")));
    auto *model = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("ManufacturerTypeModel")));
    // With a manufacturer chosen the types are narrowed to it; back on the blank entry the
    // company's whole list of types returns.
    connect(manufacturer, &QComboBox::currentIndexChanged, this, [this, manufacturer, type] {
        const QVariant id = manufacturer->currentData();
        fill(type, id.isValid() ? lists::manufacturerTypesOf(m_db, id) : lists::manufacturerTypes(m_db, m_session.companyId));
    });
    connect(type, &QComboBox::currentIndexChanged, this, [this, type, model] {
        // A blank type leaves the model list as it was; there is no wider list to return to here.
        const QVariant id = type->currentData();
        if (id.isValid())
            fill(model, manufacturerTypeModels(m_db, id));
    });
    auto *material = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("fakoiEpafhs_Aylh")));
    auto *lensType = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("fakoiEpafhs_typos")));
    connect(material, &QComboBox::currentIndexChanged, this, [this, material, lensType] {
        // The lens types are refilled for a chosen material and left alone when the material goes
        // blank.
        const QVariant id = material->currentData();
        if (id.isValid())
            fill(lensType, lists::contactLensTypes(m_db, id));
    });
    // Magento 1 needs its sites table and a site; Magento 2 its details table.
    auto *site = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("Site1_Edit")));
    bool sites = false;
    // The table is tested first, because a database without the Magento mirror has no Mage_Sites
    // to select from.
    if (lists::tableExists(m_db, QStringLiteral("Mage_Sites"))) {
        try {
            QSqlQuery &q = m_db.exec(QStringLiteral("SELECT site_id, site_title FROM Mage_Sites ORDER BY site_id"));
            lists::Items items;
            while (q.next())
                items.append({q.value(0).toLongLong(), q.value(1).toString()});
            // The rows are already copied into items, so the statement is closed before other work
            // uses the connection.
            q.finish();
            // This combo gets no blank entry, unlike those filled by fill(): a site is always
            // selected when there is one, which is why newClick leaves its index alone.
            site->clear();
            for (const auto &[id, title] : items)
                site->addItem(title, id);
            // No rows counts the same as no table, and the Magento 1 group stays hidden.
            sites = !items.isEmpty();
        } catch (const DbError &) {
            sites = false;
        }
    }
    m_mage1->setVisible(sites);
    m_mage2->setVisible(lists::tableExists(m_db, QStringLiteral("M2_productsDetails")));
}

// Shows the tabs and the model filter that belong to the program edition.
void TProductsAdvSearch_form::applyEdition()
{
    const EditionLayout l = editionLayout(m_session.programId);
    const QStringList optional{QStringLiteral("Οφθαλμικοί Φακοί"), QStringLiteral("Φακοί Επαφής"), QStringLiteral("Σκελετοί Οράσεως"),
                               QStringLiteral("Γυαλιά Ηλίου"), QStringLiteral("Χρώμα-Μέγεθος")};
    // A tab outside the optional list is always shown; an optional one needs its title in the
    // edition's list. The titles are compared as text, so they must match those given in build().
    for (int i = 0; i < m_filterTabs->count(); ++i) {
        const QString t = m_filterTabs->tabText(i);
        m_filterTabs->setTabVisible(i, !optional.contains(t) || l.tabs.contains(t));
    }
    // The filter and its label are hidden together; a name that finds no widget is skipped.
    for (const QString &n : {QStringLiteral("ManufacturerTypeModel"), QStringLiteral("ManufacturerTypeModel_lbl")})
        if (QWidget *w = control(n))
            w->setVisible(l.modelFilter);
}

// Sets captions, visibility and locks on a newly installed model. showModel calls it before
// restoring the stored layout, so the edition's defaults come first and the user's arrangement is
// laid over them.
void TProductsAdvSearch_form::applyColumnStates()
{
    if (!m_model)
        return;
    const EditionLayout l = editionLayout(m_session.programId);
    for (int i = 0; i < m_session.priceCaptions.size(); ++i) {
        // The number is padded to two digits: i = 0 gives product_price01, i = 11 gives
        // product_price12. A column absent from the result gives a negative index and is skipped,
        // and a blank caption leaves the column's own title.
        const int col = m_model->columnIndex(QStringLiteral("product_price%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        if (col >= 0 && !m_session.priceCaptions.at(i).trimmed().isEmpty())
            m_model->setColumnCaption(col, m_session.priceCaptions.at(i));
    }
    for (const GridColumn &c : m_model->columns()) {
        // The edition's table is looked up by lower-case field name; a field it does not mention
        // gets its default state.
        const ColumnState st = l.columns.value(c.field.toLower(), defaultColumnState(c.field));
        // A withdrawn column is taken away through hideDataField, while an ordinary hidden one
        // only has its visibility turned off.
        if (st == ColumnState::Withdrawn)
            m_grid->hideDataField(c.field);
        else
            m_grid->setColumnVisible(c.field, st == ColumnState::Shown);
    }
    for (const QString &f : indexComputedColumns())
        m_grid->setColumnLocked(f, true);
    // Whatever is not named as editable is locked, so a column added later is read-only until it
    // is put on that list. The comparison ignores case.
    const QStringList editable = indexEditableColumns();
    for (const GridColumn &c : m_model->columns())
        if (!editable.contains(c.field, Qt::CaseInsensitive))
            m_grid->setColumnLocked(c.field, true);
}

// Creates the menu of actions on the selected products. The caller owns the result and deletes it
// after use.
QMenu *TProductsAdvSearch_form::rowMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("popup"));
    // Adds one item with an object name, an enabled state fixed at this moment and, when given,
    // the action to run.
    auto add = [this, menu](const char *name, const QString &text, bool enabled, std::function<void()> slot) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
        if (slot)
            connect(a, &QAction::triggered, this, std::move(slot));
        return a;
    };
    const bool registered = FormRegistry::global().has(QStringLiteral("TLabels_Form"));
    add("AddImportProductsToVouchers", QStringLiteral("Εισαγωγή σε Παραστατικά"), bool(ProductCardServices::global().importSelectedToVoucher),
        [this] { stageSelectedProducts(m_grid); });
    // The selected products go to the label queue, as many labels as each one's stock.
    add("AddSelectedproducts2Labels", QStringLiteral("Εκτύπωση Ετικετών"), registered, [this] {
        // The XML pairs each selected product id with its total quantity. Server mode has its own
        // reader for the selection, as it has for the plain id lists.
        QString xml;
        const bool any = m_session.gridMode == 1
                             ? SelectedIdValuesAsXmlServerMode(m_grid, QStringLiteral("product_id"), QStringLiteral("product_TotalQuantity"), false, xml)
                             : SelectedIdValuesAsXml(m_grid, QStringLiteral("product_id"), QStringLiteral("product_TotalQuantity"), false, xml);
        if (!any)
            return;
        if (QWidget *form = FormRegistry::global().create(QStringLiteral("TLabels_Form"))) {
            FormWindows::showInArea(form, this);
            // The form comes from the registry as a plain QWidget, so its method is called by name
            // through the meta-object; the name and the argument type must match a slot or
            // invokable method of that form.
            QMetaObject::invokeMethod(form, "addLabels", Q_ARG(QString, xml));
        }
    });
    add("AddSelectedproducts2SetPrices", QStringLiteral("Μαζική Καταχώρηση Τιμών"), true, [this] {
        if (m_grid->selectedRows().isEmpty()) {
            ask(QStringLiteral("Δεν έχετε επιλέξει προϊόντα για εκτύπωση."), false);
            return;
        }
        // An empty list means nothing could be collected, and the price window is not opened.
        const QString list = selectedIdList();
        if (!list.isEmpty())
            TSetProductsPrices_form::openForProducts(list, this);
    });
    add("ProductsLots_btn", QStringLiteral("Παρτίδες προϊόντος"), FormRegistry::global().has(QStringLiteral("TProductsLots_edit_form")), [this] {
        // An empty focused value converts to 0, so no focused product and an id that is not
        // positive end here alike.
        const qint64 id = m_grid->focusedValue(QStringLiteral("product_id")).toLongLong();
        if (id <= 0)
            return;
        // Only a product kept in batches has a batch list.
        const QVariant lots = m_db.scalar(QStringLiteral("SELECT product_LotIsActive FROM Products WHERE product_id = :p AND product_company_id = :c"),
                                          {{QStringLiteral("p"), id}, {QStringLiteral("c"), m_session.companyId}});
        if (lots.toInt() != 1)
            return;
        if (QWidget *w = FormRegistry::global().create(QStringLiteral("TProductsLots_edit_form"))) {
            // The product is set before the window is shown. The id is narrowed to int, the
            // argument type this call names.
            QMetaObject::invokeMethod(w, "Set_Product_id", Q_ARG(int, int(id)));
            FormWindows::showInArea(w, this);
        }
    });
    // The item takes its state from the delete button, so the rule in SetEnabledProperty governs
    // both ways of deleting.
    QAction *del = add("delete_popup", QStringLiteral("Διαγραφή"), m_delete->isEnabled(), [this] { deleteSelected(); });
    Q_UNUSED(del);
    menu->addSeparator();
    // The numbers are the action codes of setFlag(): even switches on, odd switches off, in pairs
    // for the product, the e-shop and b2b.
    add("dxBarButton2", QStringLiteral("Ενεργοποίηση"), true, [this] { setFlag(0); });
    add("dxBarButton4", QStringLiteral("Απενεργοποίηση"), true, [this] { setFlag(1); });
    add("SetEshopEnable", QStringLiteral("[ e-shop ] Ενεργοποίηση"), true, [this] { setFlag(2); });
    add("SetEshopDisable", QStringLiteral("[ e-shop ] Απενεργοποίηση"), true, [this] { setFlag(3); });
    add("Setb2bEnable", QStringLiteral("[ b2b ] Ενεργοποίηση"), true, [this] { setFlag(4); });
    add("Setb2bDisable", QStringLiteral("[ b2b ] Απενεργοποίηση"), true, [this] { setFlag(5); });
    menu->addSeparator();
    // The category picker and the specifications window are the web-shop windows'; each
    // item waits for its window.
    const QString categories = QStringLiteral("ROvud_ProductsCategories_Select_form");
    add("ProductCategory_Ecom", QStringLiteral("Ορισμός Κατηγορίας Ecom"), FormRegistry::global().has(categories), [this, categories] {
        const QString xml = selectedIdXml();
        if (xml.isEmpty())
            return;
        // This picker is run modally and belongs to the local pointer, so it is freed on return;
        // the windows given to showInArea are not held here.
        std::unique_ptr<QWidget> picker(FormRegistry::global().create(categories));
        if (!picker)
            return;
        // The products and the type are set before ShowMyModal, since that call returns only when
        // the picker is closed.
        QMetaObject::invokeMethod(picker.get(), "Set_Products_ids", Q_ARG(QString, xml));
        QMetaObject::invokeMethod(picker.get(), "Set_Type", Q_ARG(int, 0));
        int result = 0;
        QMetaObject::invokeMethod(picker.get(), "ShowMyModal", Q_RETURN_ARG(int, result));
    });
    using K = EshopAssignDialog::Kind;
    add("ProductTypeConnect_Ecom", QStringLiteral("Ορισμός Τύπου Ecom"), true, [this] { assignEshop(K::Type); });
    add("ProductAvailability_Ecom", QStringLiteral("Ορισμός Διαθεσιμότητας Ecom"), true, [this] { assignEshop(K::Availability); });
    add("ProductsParent_Ecom", QStringLiteral("Ορισμός Ομάδας Ecom"), true, [this] { assignEshop(K::Parent); });
    add("ProductManufacturer_Ecom", QStringLiteral("Ορισμός Κατασκευαστή Ecom"), true, [this] { assignEshop(K::Manufacturer); });
    menu->addSeparator();
    const QString specs = QStringLiteral("Rovud_ProductsSpecs_form");
    add("productsSpecs", QStringLiteral("Χαρακτηριστικά προϊόντος Ecom"), FormRegistry::global().has(specs), [this, specs] {
        const qint64 id = m_grid->focusedValue(QStringLiteral("product_id")).toLongLong();
        if (id <= 0)
            return;
        if (QWidget *w = FormRegistry::global().create(specs)) {
            QMetaObject::invokeMethod(w, "Set_product_id", Q_ARG(int, int(id)));
            FormWindows::showInArea(w, this);
        }
    });
    add("multipleproductsSpecs", QStringLiteral("Μαζικά Χαρακτηριστικά Ecom"), true, [this] { massSpecification(); });
    add("ProductCodesToClipboard", QStringLiteral("Αντιγραφή κωδικών σε Πρόχειρο"), true, [this] { copyCodes(); });
    return menu;
}

// Collects the selected product ids as one text for the procedures and the price window. An empty
// result means there is nothing to do; when no row was selected the user has already been told, so
// callers simply return.
QString TProductsAdvSearch_form::selectedIdList()
{
    if (!m_model || m_grid->selectedRows().isEmpty()) {
        ask(QStringLiteral("Δεν έχετε επιλέξει εγγραφές για επεξεργασία."), false);
        return QString();
    }
    QString list;
    // The two grid modes read their selection through different functions; the mode decides here,
    // so callers need not know it.
    const bool any = m_session.gridMode == 1 ? SelectedIdsAsListServerMode(m_grid, QStringLiteral("product_id"), list)
                                             : SelectedIdsAsList(m_grid, QStringLiteral("product_id"), list);
    return any ? list : QString();
}

// Switches a flag of the selected products on or off. The result is the procedure's own return
// value, or -1 when the action is out of range, the user declines, nothing was collected or the
// database reports an error.
int TProductsAdvSearch_form::setFlag(int action)
{
    if (action < 0 || action > 5)
        return -1;
    // 0, 2 and 4 switch on, 1, 3 and 5 switch off; the wording of the question follows from this.
    const bool on = action % 2 == 0;
    if (messageBox(QStringLiteral(" Επεξεργασία προϊόντων"), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"),
                   on ? QStringLiteral("Τα επιλεγμένα προϊόντα θα ενεργοποιηθούν.") : QStringLiteral("Τα επιλεγμένα προϊόντα θα απενεργοποιηθούν."),
                   true, true, false, QStringLiteral("Attention"))
        != mrYes)
        return -1;
    const QString list = selectedIdList();
    if (list.isEmpty())
        return -1;
    try {
        // Codes 0 and 1 go unchanged to the product procedure. The rest go to the e-shop procedure
        // with 2 taken off, so 2 and 3 become 0 and 1, and the b2b pair 4 and 5 becomes 2 and 3.
        const ProcResult r = action < 2 ? proc::SetProductNotActive(m_db, {.User_id = m_session.userId, .Product_id = list, .ToDo = action})
                                        : proc::SetProductEshop(m_db, {.User_id = m_session.userId, .Product_id = list, .ToDo = action - 2});
        return r.returnValue;
    } catch (const DbError &e) {
        ask(QStringLiteral("Τα προϊόντα δεν ενημερώθηκαν: ") + e.message(), false);
        return -1;
    }
}

// Deletes the selected products one at a time and returns how many succeeded; -1 means there was
// no selection to ask about, 0 that the user declined or no deletion went through.
int TProductsAdvSearch_form::deleteSelected()
{
    if (!m_model || m_grid->selectedRows().isEmpty()) {
        ask(QStringLiteral("Δεν έχετε επιλέξει προϊόντα για διαγραφή."), false);
        return -1;
    }
    int done = 0;
    if (messageBox(QStringLiteral(" Διαγραφή προϊόντων"), QStringLiteral("Είστε σίγουρος για τη διαγραφή των προϊόντων;"), QString(), true, true,
                   false, QStringLiteral("Attention"))
        == mrYes) {
        // The ids are gathered before the first deletion. Repeated and non-positive ids are
        // dropped: selected rows with 7, 7, 0 and 9 lead to deletions of 7 and 9.
        QList<qint64> ids;
        for (int r : m_grid->selectedRows())
            if (const qint64 id = m_grid->value(r, QStringLiteral("product_id")).toLongLong(); id > 0 && !ids.contains(id))
                ids << id;
        for (const qint64 id : std::as_const(ids)) {
            // The try block is inside the loop, so one refused product does not stop those after
            // it. The count rises only after the procedure has returned without an error.
            try {
                proc::DeleteProduct(m_db, {.User_id = m_session.userId, .Product_id = id});
                ++done;
            } catch (const DbError &e) {
                // The reason of this product; the others are still handled.
                ask(QStringLiteral("Η διαγραφή του προϊόντος δεν ολοκληρώθηκε: ") + e.message(), false);
            }
        }
    }
    // Searches again with the current criteria so that deleted products leave the grid. This also
    // happens when the question was answered with no.
    refresh_btnClick();
    return done;
}

// Puts the codes of the selected rows on the clipboard; false when nothing is selected or the user
// declines.
bool TProductsAdvSearch_form::copyCodes()
{
    if (!m_model || m_grid->selectedRows().isEmpty()) {
        ask(QStringLiteral("Δεν έχετε επιλέξει εγγραφές για επεξεργασία."), false);
        return false;
    }
    if (messageBox(QStringLiteral(" Αντιγραφή κωδικών προϊόντων"), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"),
                   QStringLiteral("Τα επιλεγμένα προϊόντα αντιγραφούν στο πρόχειρο."), true, true, false, QStringLiteral("Attention"))
        != mrYes)
        return false;
    QStringList codes;
    for (int r : m_grid->selectedRows())
        codes << m_grid->value(r, QStringLiteral("product_code")).toString();
    // The codes stand in brackets with commas between them and without quotes: A1 and B2 give
    // (A1,B2).
    QApplication::clipboard()->setText(u'(' + codes.join(u',') + u')');
    ask(QStringLiteral("Η Διαδικασία ολοκληρώθηκε με επιτυχία."), false);
    return true;
}

// The delete right starts as denied and is raised only by a successful read, so a database error
// leaves deletion off. The rights are those of the product card's form, not of the index.
void TProductsAdvSearch_form::loadRights()
{
    Security_Delete = false;
    try {
        FormRights rights;
        rights.apply(LoadFormRights(m_db, int(m_session.userId), QStringLiteral("Products_Edit_Form")));
        Security_Delete = rights.Security_Delete;
    } catch (const DbError &) {
        Security_Delete = false;
    }
}

// The delete button depends on three things together: the requested state, the user's right and
// whether the session is offline.
void TProductsAdvSearch_form::SetEnabledProperty(bool enabled)
{
    m_delete->setEnabled(indexDeleteEnabled(enabled, Security_Delete, m_session.offline));
}

QString TProductsAdvSearch_form::readCriteria(IndexCriteria &c) const
{
    // The caller's object is replaced first, so nothing from an earlier search remains in it.
    c = IndexCriteria(m_session.programId);
    // A non-empty text names a value that cannot be used; it goes back to the caller, which shows
    // it and does not search. An empty result means the criteria are ready.
    const QString bad = readFilterControls(m_controls, c);
    if (!bad.isEmpty())
        return bad;
    // The document and the e-shop category are kept as ids in members, not in a control, so they
    // are added separately from the filter controls.
    c.setDocument(voucher_id);
    c.setEcomCategory(ctID);
    if (m_mage1->isVisibleTo(this))
        c.setMageSite(qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("Site1_Edit")))->currentData().toLongLong());
    if (m_mage1->isVisibleTo(this))
        readAvailability(m_controls, c);
    return QString();
}

// Replaces the grid's model and takes ownership of the new one; null empties the grid. Edit mode
// is closed first, then the new model gets its signals, column states and stored layout, in that
// order.
void TProductsAdvSearch_form::showModel(std::unique_ptr<GridDataModel> model)
{
    // setChecked() does not emit clicked, so the handler is called by hand. It commits an open
    // cell editor while the old model is still there to receive the value.
    if (m_edit->isChecked()) {
        m_edit->setChecked(false);
        Edit_btnClick();
    }
    layouts(1);
    // The grid is switched over before m_model is assigned, because that assignment destroys the
    // old model.
    m_grid->setModel(model.get());
    m_model = std::move(model);
    if (m_model) {
        // Connected to the model itself, so the connections go away with it at the next search.
        connect(m_model.get(), &GridDataModel::cellEdited, this, &TProductsAdvSearch_form::cellEdited);
        connect(m_model.get(), &GridDataModel::cellRefused, this,
                [this](int, const QString &field, const QVariant &typed, const QString &) { cellRefused(field, typed); });
        applyColumnStates();
        layouts(2);
    }
}

// Mode 1 is called while a model is about to leave the grid or the window is closing, mode 2 once
// a new model has its columns.
void TProductsAdvSearch_form::layouts(int mode)
{
    // Without a model there are no columns to describe, and without a user name there is no file
    // to keep them in.
    if (!m_model || m_session.userName.isEmpty())
        return;
    const QString file = tableLayoutFile(m_session.userName);
    const QString view = viewName(m_session.gridMode, m_modelPerStorage);
    if (m_session.gridMode == 0)
        StoreRestoreGridLayout(mode, file, m_grid, view);
    else
        StoreRestoreServerModeGridLayout(mode, file, m_grid, view);
    // A stored layout may carry columns that the edition has withdrawn, so their hiding is applied
    // once more after mode 2.
    if (mode == 2)
        m_grid->reapplyHiddenFields();
}

// Runs a search from the controls to the published result. It stops early on unusable criteria, on
// a declined warning, on a database error and on an empty result; the results page is opened only
// at the end.
void TProductsAdvSearch_form::refresh_btnClick()
{
    IndexCriteria c;
    const QString bad = readCriteria(c);
    if (!bad.isEmpty()) {
        ask(bad, false);
        return;
    }
    const Dialect &d = m_db.dialect();
    const int mode = m_session.gridMode;
    try {
        // The storages are read only when quantities per storage are wanted; otherwise the empty
        // list adds no columns.
        const QList<IndexStorage> storages =
            m_perStorage->isChecked() ? indexStorages(m_db, m_session.companyId, m_session.visibleShops) : QList<IndexStorage>();
        QVariantMap binds;
        // The condition holds placeholders and fills binds with their values, so the two must
        // travel together to each query made from them.
        const QString cond = c.condition(d, m_session.companyId, mode == 1 ? IndexGridMode::Server : IndexGridMode::DataSet, binds);
        Product_SearchString = u' ' + cond;
        if (mode == 0) {
            m_print.reset();
            // The old result is dropped before the question below, so answering no leaves an empty
            // grid. It also frees the old rows before the new ones are loaded.
            showModel(nullptr);
            if (!c.hasFilters(d)
                && ask(QStringLiteral("Δεν έχετε επιλέξει φίλτρα και η αναζήτηση θα φέρει όλα τα καταχωρημένα προϊόντα, είστε σίγουροι ότι θέλετε να "
                                      "συνεχίσετε; Η αναζήτηση χωρίς φίλτρα μπορεί να αργήσει ή και να δημιουργήσει ανεπιθύμητη συμπεριφορά του "
                                      "προγράμματος."),
                       true)
                       != mrYes)
                return;
            // The storage columns follow the fixed ones; both this list and the SQL are made from
            // the same storages, so the columns and the query agree.
            auto model = std::make_unique<GridTableModel>(indexColumns() + storageColumns(storages));
            QSqlQuery &q = m_db.exec(dataSetSql(d, cond, storages, binds), binds);
            model->load(q);
            // load() has copied the rows into the model by now, and the statement can be closed.
            q.finish();
            m_modelPerStorage = !storages.isEmpty();
            showModel(std::move(model));
        } else {
            // This search's print dataset, from the same condition, on a connection of its
            // own; the previous one is cancelled and freed once its worker has stopped.
            m_print.reset();
            m_print = BackgroundDataset::start(m_db.settings(), printDatasetSql(cond), binds, printDatasetColumns(), QStringLiteral("product_id"),
                                               kPrintBatch);
            auto model = std::make_unique<ServerModeModel>(m_db, serverSource(d, m_session.companyId, cond, binds, storages));
            // Rows are fetched after this method has returned, outside its try block, so later
            // failures come by signal and are shown from there.
            connect(model.get(), &ServerModeModel::fetchFailed, this, [this](const QString &m) { ask(m, false); });
            m_modelPerStorage = m_perStorage->isChecked();
            showModel(std::move(model));
        }
    } catch (const DbError &e) {
        ask(e.message(), false);
        return;
    }
    // m_model is set here in both modes, since the early exits above have already returned.
    if (m_model->rowCount() == 0) {
        // With no rows there is nothing to print, so the background fill is given up.
        m_print.reset();
        ask(QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"), false);
        return;
    }
    AfterThreadCompleted_btnClick();
}

// Publishes the result: unlocks and opens the results page, enables its buttons and shows the
// count.
void TProductsAdvSearch_form::AfterThreadCompleted_btnClick()
{
    m_pages->setTabEnabled(1, true);
    m_pages->setCurrentIndex(1);
    // This enables the edit button along with the others, so the narrower rule for editing has to
    // come after the loop.
    for (QPushButton *b : m_resultButtons)
        b->setEnabled(true);
    // Edits go to the table's own columns: not in the per-storage server view, never offline.
    m_edit->setEnabled(!m_session.offline && !(m_session.gridMode == 1 && m_modelPerStorage));
    showCount();
    update();
}

// The count is of the rows left after the grid's own filter, which can be fewer than the search
// found.
void TProductsAdvSearch_form::showCount()
{
    m_count->setText(QStringLiteral(" Αποτελέσματα :  ") + QString::number(m_grid->filteredRowCount()));
}

// Switches the grid in and out of edit mode after the button's checked state; the caption tells
// what the next click does.
void TProductsAdvSearch_form::Edit_btnClick()
{
    const bool on = m_edit->isChecked();
    m_edit->setText(on ? QStringLiteral("Αποθήκευση") : QStringLiteral("Επεξεργασία"));
    // An editor still open posts its value when it loses the focus.
    if (QWidget *editor = QApplication::focusWidget(); !on && editor && m_grid->view()->isAncestorOf(editor))
        m_grid->view()->setFocus();
    // Comes after the focus change, so that an editor still open can post its value before editing
    // is turned off.
    m_grid->setEditing(on);
}

// Writes one edited cell of a loaded table back to the database. Only in table mode does the form
// do this itself.
void TProductsAdvSearch_form::cellEdited(int row, const QString &field, const QVariant &value)
{
    // The server-mode model has written the row itself.
    if (!m_model || m_model->isServerMode())
        return;
    // The cast holds because the only model refresh_btnClick installs outside server mode is a
    // GridTableModel.
    auto *table = static_cast<GridTableModel *>(m_model.get());
    // The product id from the same row is the key of the update, so the row number must be the
    // model's and not a position on screen.
    const QVariant key = table->value(row, table->columnIndex(QStringLiteral("product_id")));
    int changed = 0;
    try {
        changed = writeGridCell(m_db, indexEditTarget(m_db.dialect(), m_session.companyId), field, key, value);
    } catch (const DbError &e) {
        ask(e.message(), false);
    } catch (const std::invalid_argument &) {
        changed = 0;
    }
    if (changed != 1) {
        if (changed == 0)
            ask(QStringLiteral("Η αλλαγή δεν αποθηκεύτηκε: το είδος δεν βρέθηκε."), false);
        return;
    }
    // The loaded table is not read again after an edit, so the change date and the sync mark are
    // set in the shown row as well.
    table->setValue(row, table->columnIndex(QStringLiteral("product_dateofchange")), QDateTime::currentDateTime());
    table->setValue(row, table->columnIndex(QStringLiteral("product_LinkSync")), true);
}

void TProductsAdvSearch_form::cellRefused(const QString &field, const QVariant &typed)
{
    // The message uses the column's title as the user sees it, and falls back to the field name
    // when the model has no such column.
    const int col = m_model ? m_model->columnIndex(field) : -1;
    const QString caption = col >= 0 ? m_model->column(col).title() : field;
    ask(QStringLiteral("Το «%1» δεν είναι έγκυρη τιμή για τη στήλη «%2». Η εγγραφή έμεινε όπως ήταν.").arg(typed.toString(), caption), false);
}

// Clears the criteria and returns to the filter page. The grid keeps its last result, and the
// per-storage box is left as it is because it is not in m_controls.
void TProductsAdvSearch_form::newClick()
{
    m_pages->setCurrentIndex(0);
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it) {
        QWidget *w = it.value();
        const QString name = it.key();
        // A user who may not change dates keeps the two document dates as they stand.
        if ((name == u"Date1" || name == u"Date2") && m_session.cannotChangeDate)
            continue;
        // Each kind of control has its own empty state: blank text, a partially checked box for
        // "either", the no-filter date, 0, and the first entry of a combo. The site list has no
        // blank entry, so its current index is kept.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setCheckState(Qt::PartiallyChecked);
        else if (auto *d = qobject_cast<QDateEdit *>(w))
            d->setDate(kNoDate);
        else if (auto *s = qobject_cast<QSpinBox *>(w))
            s->setValue(0);
        else if (auto *b = qobject_cast<QComboBox *>(w))
            b->setCurrentIndex(name == u"Site1_Edit" ? b->currentIndex() : 0);
    }
    // The chosen category and document live outside the controls; if they were not reset, the next
    // search would still filter by them although the screen looks empty.
    ctID = 0;
    if (auto *pick = findChild<QPushButton *>(QStringLiteral("SelectCategory_ecom")))
        pick->setText(QStringLiteral("Επιλογή Κατηγορίας"));
    voucher_id = 0;
}

// Lets the user pick a document dated between the two filter dates. The party type is 2 for
// purchases and 1 for sales, as the two click handlers pass it.
void TProductsAdvSearch_form::pickDocumentOf(int partyType)
{
    const QDate d1 = dateOf(m_controls.value(QStringLiteral("Date1")));
    const QDate d2 = dateOf(m_controls.value(QStringLiteral("Date2")));
    // Both ends are needed, since the picker is given a closed range of days.
    if (!d1.isValid() || !d2.isValid()) {
        ask(QStringLiteral("Πρέπει να επιλέξετε ημερομηνίες παραστατικών."), false);
        return;
    }
    const QString a = d1.toString(QStringLiteral("dd/MM/yyyy")), b = d2.toString(QStringLiteral("dd/MM/yyyy"));
    int picked = 0;
    // A replaced picker takes precedence. Otherwise the standard lookup needs a current session,
    // and without one picked stays 0 and the filter is left unchanged.
    if (pickDocument) {
        picked = pickDocument(partyType, a, b);
    } else if (const Session *s = Session::current()) {
        MainLookups lookups(m_db, *s);
        picked = lookups.Vouchers4EtiketesDialog(QString(), partyType, a, b);
    }
    auto *sel = qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("SelVoucher")));
    if (picked <= 0)
        return; // closed without a choice: the filter stays as it was
    // The id is what the search uses; the text in the box is only its caption.
    voucher_id = picked;
    sel->setText(documentCaption(m_db, m_session.companyId, picked));
}

void TProductsAdvSearch_form::BuysSelectClick() { pickDocumentOf(2); }

void TProductsAdvSearch_form::SalesSelectClick() { pickDocumentOf(1); }

void TProductsAdvSearch_form::close_btnClick() { close(); }

void TProductsAdvSearch_form::closeEvent(QCloseEvent *event)
{
    // The layout is handled while the grid still has its model and columns.
    layouts(1);
    // A fill still running is cancelled; the window waits for its worker to stop.
    m_print.reset();
    ModuleForm::closeEvent(event);
}

// ---- outputs ----------------------------------------------------------------------------

QMenu *TProductsAdvSearch_form::buildPrintsMenu(QWidget *owner)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("Prints_menu"));
    QAction *labels = menu->addAction(QStringLiteral("Εκτύπωση Ετικετών με BarCode"));
    labels->setObjectName(QStringLiteral("dxBarButton8"));
    connect(labels, &QAction::triggered, this, [this] { printLabels(); });
    return menu;
}

void TProductsAdvSearch_form::exportGrid()
{
    // Before the first search there is no model and nothing to export.
    if (m_model)
        ExportGridToExcel(m_grid);
}

void TProductsAdvSearch_form::printGrid()
{
    if (m_model)
        PrintGrid(m_grid, windowTitle());
}

// Returns the print dataset once it is filled, or null when there is none, the user stops waiting,
// or the fill failed or was cancelled.
std::shared_ptr<BackgroundDataset> TProductsAdvSearch_form::readyPrintDataset()
{
    // A copy of the pointer is held because processEvents() below can run other handlers, and one
    // that resets m_print must not free the dataset being waited on.
    std::shared_ptr<BackgroundDataset> set = m_print;
    if (!set)
        return nullptr;
    if (set->isFilling()) {
        // The labels wait for the dataset; the user may give up waiting, the fill goes on.
        QProgressDialog busy(QStringLiteral("Ετοιμάζονται τα δεδομένα της εκτύπωσης…"), QStringLiteral("Ακύρωση"), 0, 0, this);
        busy.setWindowTitle(kCaption);
        busy.setWindowModality(Qt::WindowModal);
        busy.setMinimumDuration(300);
        // The wait is cut into short slices, and events are handled between them, so the row count
        // is updated and the cancel button works.
        while (!set->wait(50)) {
            busy.setLabelText(QStringLiteral("Ετοιμάζονται τα δεδομένα της εκτύπωσης… (%L1 εγγραφές)").arg(set->rowsRead()));
            QApplication::processEvents();
            if (busy.wasCanceled())
                return nullptr;
        }
    }
    if (set->state() == BackgroundDataset::State::Failed) {
        ask(QStringLiteral("Τα δεδομένα της εκτύπωσης δεν διαβάστηκαν: ") + set->error(), false);
        return nullptr;
    }
    // A fill that ended without failing can also have been cancelled, so readiness is tested and
    // not assumed.
    return set->state() == BackgroundDataset::State::Ready ? set : nullptr;
}

// Prints labels for the whole result, not just the selected rows; true when a print was shown.
bool TProductsAdvSearch_form::printLabels()
{
    if (!m_model)
        return false;
    // Table mode prints from the rows already loaded. In server mode the pointer is moved to the
    // background dataset, since the grid's model does not hold all its rows at once.
    const GridDataModel *rows = m_model.get();
    std::unique_ptr<GridTableModel> fromPrint;
    if (m_session.gridMode == 1) {
        // The notice informs and does not stop the print.
        if (m_model->rowCount() > kPrintLimit)
            ask(printLimitNotice(), false);
        const std::shared_ptr<BackgroundDataset> set = readyPrintDataset();
        if (!set)
            return false;
        // fromPrint owns this model and is declared outside the block, so rows stays valid until
        // the labels are made.
        fromPrint = set->toModel();
        rows = fromPrint.get();
    }
    const Session *s = Session::current();
    LabelPrint p = labelPrint(*rows, s ? s->Company_Name : QString());
    // An error in preparing the labels is shown and no preview is opened.
    if (!p.ok()) {
        ask(p.error, false);
        return false;
    }
    showPrint(p);
    return true;
}

// ---- web-shop actions ---------------------------------------------------------------------

QString TProductsAdvSearch_form::selectedIdXml()
{
    // Gives the selected ids as XML for the web-shop actions, with the same rules as
    // selectedIdList: a message when no row is selected, and an empty text as the sign to stop.
    if (!m_model || m_grid->selectedRows().isEmpty()) {
        ask(QStringLiteral("Δεν έχετε επιλέξει εγγραφές για επεξεργασία."), false);
        return QString();
    }
    QString xml;
    const bool any = m_session.gridMode == 1 ? SelectedIdsAsXmlServerMode(m_grid, QStringLiteral("product_id"), xml)
                                             : SelectedIdsAsXml(m_grid, QStringLiteral("product_id"), xml);
    return any ? xml : QString();
}

// Opens the assignment dialog of the given kind for the selected products and returns its result,
// or 0 when there were no ids.
int TProductsAdvSearch_form::assignEshop(EshopAssignDialog::Kind kind)
{
    const QString xml = selectedIdXml();
    if (xml.isEmpty())
        return 0;
    const Session *s = Session::current();
    EshopAssignDialog dialog(kind, m_db, {m_session.companyId, m_session.userId, s && s->Dot2Comma == 1});
    dialog.messageBox = messageBox;
    // The products are handed over before reopen(), and the dialog is run only after both.
    dialog.Set_Products_ids(xml);
    // The leader is chosen among the selected products themselves.
    dialog.reopen(kind == EshopAssignDialog::Kind::Parent ? u'(' + commaListFromIdXml(xml) + u')' : QString());
    return runDialog(dialog);
}

namespace {

// The value of one specification in one language: an existing one or a new text.
int pickValueDialog(Database &eshop, const EshopLanguage &language, qint64 spec, QString *value, QWidget *parent)
{
    // Returns 1 with a value, 0 when the language is to be skipped and 2 when the user closed the
    // dialog. *value is written only in the first case.
    QDialog d(parent);
    d.setObjectName(QStringLiteral("Rovud_ProductsSpecsDistinctValuesSelect_form"));
    d.setWindowTitle(QStringLiteral(" Τιμές Χαρακτηριστικού [") + language.code + QStringLiteral("]  /  ") + language.title);
    auto *root = new QVBoxLayout(&d);
    auto *values = new QListWidget(&d);
    values->setObjectName(QStringLiteral("DistinctValues"));
    values->addItems(specValues(eshop, language.id, spec));
    root->addWidget(values, 1);
    auto *panel = new QGroupBox(QStringLiteral(" Νέα τιμή "), &d);
    panel->setObjectName(QStringLiteral("NewSpecPanel"));
    auto *pl = new QHBoxLayout(panel);
    auto *edit = new QLineEdit(panel);
    edit->setObjectName(QStringLiteral("newspecValue"));
    pl->addWidget(edit);
    root->addWidget(panel);
    auto *bar = new QHBoxLayout;
    auto *store = new QPushButton(QStringLiteral("Αποθήκευση"), &d);
    auto *close = new QPushButton(QStringLiteral("Κλείσιμο [Esc]"), &d);
    bar->addWidget(store);
    bar->addStretch();
    bar->addWidget(close);
    root->addLayout(bar);
    QObject::connect(store, &QPushButton::clicked, &d, [&d] { d.done(1); });
    QObject::connect(values, &QListWidget::itemDoubleClicked, &d, [&d] { d.done(1); });
    QObject::connect(edit, &QLineEdit::returnPressed, &d, [&d] { d.done(1); });
    QObject::connect(close, &QPushButton::clicked, &d, [&d] { d.done(2); });
    d.resize(420, 360);
    // Storing, a double click and Enter in the edit box all end with 1. Closing the dialog in
    // another way, Esc included, gives a different code and is reported as 2.
    const int r = d.exec();
    if (r != 1)
        return 2;
    // A typed text wins over a marked list entry. Spaces alone count as nothing typed, so the
    // marked entry is used then.
    const QString typed = edit->text().trimmed();
    if (!typed.isEmpty())
        *value = typed;
    else if (values->currentItem())
        *value = values->currentItem()->text();
    else
        return 0; // nothing given: this language is skipped
    return 1;
}

} // namespace

// Gives one specification to all selected products. The order of the steps lies in
// runMassSpecification; this method supplies the dialogs and messages it calls back for. An empty
// result is returned when there is no selection or the database reports an error.
MassSpecResult TProductsAdvSearch_form::massSpecification()
{
    const QString xml = selectedIdXml();
    if (xml.isEmpty())
        return {};
    // The steps capture this variable by reference, so the connection made in one step is seen by
    // those after it. It outlives them because the run ends before this method returns.
    Database *eshop = nullptr;
    MassSpecSteps steps;
    steps.confirm = [this] {
        return messageBox(QStringLiteral(" Μαζική εισαγωγή χαρακτηριστικού"), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"),
                          QStringLiteral("Θα επηρεάσετε τα επιλεγμένα προϊόντα."), true, true, false, QStringLiteral("Attention"))
            == mrYes;
    };
    // The assignment stores the connection for the later steps and is at the same time the result
    // of this one; null means there is no web shop to work with.
    steps.connectEshop = [this, &eshop] { return eshop = connectEshop ? connectEshop() : nullptr; };
    steps.say = [this](const QString &text) { ask(text, false); };
    // Uses the connection, so connectEshop must have succeeded before this step is called.
    steps.pickSpec = [this, &eshop](qint64 category, qint64 *spec) {
        EshopAssignDialog dialog(EshopAssignDialog::Kind::Spec, *eshop, {m_session.companyId, m_session.userId, false});
        dialog.messageBox = messageBox;
        dialog.Set_ctID(QString::number(category));
        dialog.reopen();
        const int r = runDialog(dialog);
        *spec = r == 1 ? dialog.chosenId() : 0;
        // The dialog's own result goes back as well, so the caller can tell a choice from a closed
        // dialog; the id is 0 unless the result was 1.
        return r;
    };
    steps.pickValue = [this, &eshop](const EshopLanguage &language, qint64 spec, QString *value) {
        // A replaced value picker takes precedence over the built-in dialog and must use the same
        // result codes 1, 0 and 2.
        return pickSpecValue ? pickSpecValue(language, spec, value) : pickValueDialog(*eshop, language, spec, value, this);
    };
    try {
        return runMassSpecification(m_db, m_session.userId, m_session.companyId, xml, steps);
    } catch (const DbError &e) {
        ask(e.message(), false);
        return {};
    }
}

KOVIRA_REGISTER_FORM(TProductsAdvSearch_form);

} // namespace kovira
