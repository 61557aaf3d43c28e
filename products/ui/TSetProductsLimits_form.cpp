/*
 * Finds products by filter criteria and writes a new security or reorder limit to the products
 * found. The filters are gathered into a LimitsCriteria, run() searches with it, showRows() builds
 * a new grid model from the result, and StoreLimitsClick() takes its products from that grid. The
 * criteria of the last successful search are kept in m_last, so that the result can be narrowed to
 * selected rows. The results and tasks tabs stay disabled until a search finds something. The
 * user's grid layout is saved before a model is replaced and restored after it.
 */
#include "products/ui/TSetProductsLimits_form.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/FormRegistry.h"
#include "products/ui/ToolForms.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "products/ui/ProductCardServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace products;

namespace {
QString caption() { return ProductLimitsTool::caption().trimmed(); }
// Name under which the grid layout is kept in the user's layout file; saving and restoring must
// use the same one.
const QString kLayout = QStringLiteral("Limits2Products");
// Fields made up for the grid. The result set delivers ids for colour and size, and showRows()
// puts the titles under these names.
const QString kColour = QStringLiteral("colour_title"), kSize = QStringLiteral("size_title");

// Refills a box and keeps the user's choice by its data, not by its position. Entry 0 is blank
// with a null value and stands for no choice. If id 7 was chosen and the new items are 5 and 7,
// the box ends on index 2; if 7 is gone, it falls back to index 0.
void fill(QComboBox *box, const QList<QPair<QVariant, QString>> &items)
{
    const QVariant keep = box->currentData();
    box->clear();
    box->addItem(QString(), QVariant());
    for (const auto &i : items)
        box->addItem(i.second, i.first);
    const int at = keep.isValid() ? box->findData(keep) : -1;
    box->setCurrentIndex(at < 0 ? 0 : at);
}

// Wraps the ids in QVariant and hands over to the other overload, so both kinds of list follow the
// same rules.
void fill(QComboBox *box, const QList<QPair<qint64, QString>> &items)
{
    QList<QPair<QVariant, QString>> out;
    for (const auto &i : items)
        out << qMakePair(QVariant(i.first), i.second);
    fill(box, out);
}

// The blank entry carries a null value, which converts to 0, so 0 means that nothing is chosen.
qint64 idOf(const QComboBox *box) { return box->currentData().toLongLong(); }

GridColumn column(const QString &field, const QString &caption, ColumnType type, int width, bool visible = true)
{
    return shownColumn(field, caption, type, width, visible);
}
} // namespace

TSetProductsLimits_form::TSetProductsLimits_form(QWidget *parent)
    : TSetProductsLimits_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// An empty list of shops for reports falls back to the list of shops the user may see, so the tool
// gets the same list twice in that case.
TSetProductsLimits_form::TSetProductsLimits_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session),
      m_tool(std::make_unique<ProductLimitsTool>(db, session.Company_ID, session.User_ID, session.User_Shops2See_Ids,
                                                 session.User_Shops2SeeReports_Ids.isEmpty() ? session.User_Shops2See_Ids
                                                                                             : session.User_Shops2SeeReports_Ids))
{
    setObjectName(QStringLiteral("SetProductsLimits_form"));
    setProperty("formClass", QStringLiteral("TSetProductsLimits_form"));
    setWindowTitle(ProductLimitsTool::caption());
    // Set before build(), but read at each double click, so a caller can replace it at any time.
    openProduct = [this](qint64 id) { openProductCardFor(this, id); };
    build();
}

TSetProductsLimits_form::~TSetProductsLimits_form() = default;

void TSetProductsLimits_form::build()
{
    auto *root = new QVBoxLayout(this);
    root->addWidget(toolHeading(QStringLiteral("Καθορισμός Ορίων Προϊόντων")));
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(m_tabs, 1);

    // "Φίλτρα"
    auto *filters = new QWidget;
    m_tabs->addTab(filters, QStringLiteral("Φίλτρα"));
    auto *fl = new QVBoxLayout(filters);
    auto *group = new QGroupBox(QStringLiteral(" Στοιχεία Προϊόντος"));
    auto *g = new QGridLayout(group);
    int row = 0;
    // Both helpers add a label and an editor on the next grid row and advance the shared row
    // counter, so the order of the calls below is the order on screen.
    auto line = [&](const char *name, const char *label) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        g->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
        g->addWidget(e, row++, 1, 1, 3);
        return e;
    };
    auto combo = [&](const char *name, const char *label) {
        auto *c = new QComboBox;
        c->setObjectName(QString::fromLatin1(name));
        // Lets eventFilter() clear the box with the Delete key.
        c->installEventFilter(this);
        g->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
        g->addWidget(c, row++, 1, 1, 3);
        return c;
    };
    m_code = line("code", "Κωδικός :");
    m_description = line("description", "Περιγραφή :");
    m_category = combo("Category", "Κατηγορία Είδους :");
    m_supplier = combo("supplier", "Προμηθευτής :");
    m_manufacturer = combo("manufacturer", "Κατασκευαστής :");
    m_type = combo("manufacturerType", "Τύπος Κατασκευαστή :");
    m_model = combo("ManufacturerTypeModel", "Μοντέλο :");
    m_date1 = criteria::dateEdit(this, QStringLiteral("EntranceDate1"));
    m_date2 = criteria::dateEdit(this, QStringLiteral("EntranceDate2"));
    criteria::pairDayEditors(m_date1, m_date2);
    criteria::addPairRow(g, row++, new QLabel(QStringLiteral("Ημ.Καταχώρησης :")), m_date1, m_date2);
    m_onlyLimits = new QCheckBox(QStringLiteral("Εμφάνιση μόνο όσων έχουν καταχωρημένο Όριο"));
    m_onlyLimits->setObjectName(QStringLiteral("OnlyLimits_chk"));
    g->addWidget(m_onlyLimits, row++, 1, 1, 3);
    fl->addWidget(group);
    fl->addStretch();
    criteria::cascadeManufacturerTypes(m_db, m_manufacturer, m_type);
    // The models offered depend on the chosen type. isHidden() asks whether the box itself was
    // hidden by fillLists(); isVisible() would also be false whenever another tab is in front.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_model->isHidden())
            fill(m_model, m_tool->models(idOf(m_type)));
    });

    // "Αποτελέσματα"
    auto *results = new QWidget;
    m_tabs->addTab(results, QStringLiteral("Αποτελέσματα"));
    auto *rl = new QVBoxLayout(results);
    m_grid = new DataGrid;
    m_grid->setObjectName(QStringLiteral("ProductsSearch_grid"));
    m_grid->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    rl->addWidget(m_grid, 1);
    m_count = new QLabel(ProductLimitsTool::countText(0));
    m_count->setObjectName(QStringLiteral("Count_lbl"));
    rl->addWidget(m_count);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        connect(menu.addAction(QStringLiteral("Περιορισμός στα επιλεγμένα")), &QAction::triggered, this, &TSetProductsLimits_form::RestrictClick);
        menu.exec(m_grid->view()->viewport()->mapToGlobal(at));
    });
    // The lambda keeps the previous tab index between calls. Leaving the results tab, index 1, for
    // another one saves the grid layout; moving between the other two tabs does not.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this, previous = 0](int index) mutable {
        if (previous == 1 && index != 1)
            storeLayout();
        previous = index;
    });
    // product_id is a hidden column by default, yet its value can be read from the focused row. A
    // double click without a valid product gives 0 and opens nothing.
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        const qint64 id = m_grid->focusedValue(QStringLiteral("product_id")).toLongLong();
        if (id > 0 && openProduct)
            openProduct(id);
    });

    // "Εργασίες"
    auto *tasks = new QWidget;
    m_tabs->addTab(tasks, QStringLiteral("Εργασίες"));
    auto *tl = new QVBoxLayout(tasks);
    auto *limits = new QGroupBox(QStringLiteral(" Καταχώρηση Ορίων "));
    auto *lg = new QGridLayout(limits);
    m_todo = new QComboBox;
    m_todo->setObjectName(QStringLiteral("ToDo1"));
    // The order of the entries matters: actionChanged() takes index 0 as the security limit and 1
    // as the reorder limit, and StoreLimitsClick() passes the index on to the tool.
    m_todo->addItems({QStringLiteral("Νέο Όριο Ασφαλείας"), QStringLiteral("Νέο Όριο Ανάπαραγγελίας")});
    // addItems() makes the first entry current, so it is taken back to force a deliberate choice.
    m_todo->setCurrentIndex(-1);
    lg->addWidget(new QLabel(QStringLiteral("Υπολογισμός Βάσει :")), 0, 0);
    lg->addWidget(m_todo, 0, 1);
    m_securityLabel = new QLabel(QStringLiteral("Νέο Όριο Ασφαλείας :"));
    m_security = new QLineEdit(ProductLimitsTool::formatLimit(Money()));
    m_security->setObjectName(QStringLiteral("SecurityLimit"));
    m_orderLabel = new QLabel(QStringLiteral("Νέο Όριο Αναπαραγγελίας:"));
    m_order = new QLineEdit(ProductLimitsTool::formatLimit(Money()));
    m_order->setObjectName(QStringLiteral("OrderLimit"));
    for (QLineEdit *e : {m_security, m_order}) {
        e->setAlignment(Qt::AlignRight);
        // On leaving the box the text is parsed and written back in the standard format. Text that
        // is not a number turns into a zero limit.
        connect(e, &QLineEdit::editingFinished, this, [e] {
            const std::optional<Money> v = ProductLimitsTool::parseLimit(e->text());
            e->setText(ProductLimitsTool::formatLimit(v.value_or(Money())));
        });
    }
    lg->addWidget(m_securityLabel, 1, 0);
    lg->addWidget(m_security, 1, 1);
    lg->addWidget(m_orderLabel, 2, 0);
    lg->addWidget(m_order, 2, 1);
    m_storage = new QComboBox;
    m_storage->setObjectName(QStringLiteral("storage"));
    m_storage->installEventFilter(this);
    lg->addWidget(new QLabel(QStringLiteral("Αποθηκευτικός Χώρος :")), 3, 0);
    lg->addWidget(m_storage, 3, 1);
    auto *note = new QLabel(QStringLiteral("Εαν δεν επιλεγεί αποθηκευτικός χώρος τα όρια καταχωρούνται στην διαχείριση του προϊόντος και"
                                           " ισχύουν για όλους τους αποθηκευτικούς χώρους."));
    note->setWordWrap(true);
    lg->addWidget(note, 4, 0, 1, 2);
    m_storeLimits = namedButton(this, QStringLiteral("StoreLimits_btn"), QStringLiteral("Καταχώρηση"));
    m_stop = namedButton(this, QStringLiteral("Stop_btn"), QStringLiteral("Διακοπή"));
    // Enabled for the length of a write run, as there is nothing to stop otherwise.
    m_stop->setEnabled(false);
    auto *runRow = new QHBoxLayout;
    runRow->addWidget(m_storeLimits);
    runRow->addWidget(m_stop);
    runRow->addStretch();
    lg->addLayout(runRow, 5, 0, 1, 2);
    tl->addWidget(limits);
    tl->addStretch();
    connect(m_todo, &QComboBox::currentIndexChanged, this, &TSetProductsLimits_form::actionChanged);
    connect(m_storeLimits, &QPushButton::clicked, this, &TSetProductsLimits_form::StoreLimitsClick);
    // Just raises a flag; the write loop sees it the next time it calls back to
    // StoreLimitsClick().
    connect(m_stop, &QPushButton::clicked, this, [this] { m_stopAsked = true; });
    // The signal was connected after the index was set to -1, so the handler is called by hand to
    // start with both limit boxes disabled.
    actionChanged(-1);

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    root->addWidget(m_progress);
    auto *bar = new ButtonBar(this);
    connect(bar->add(QStringLiteral("Projection_btn"), QStringLiteral("Προβολή")), &QPushButton::clicked, this,
            &TSetProductsLimits_form::ProjectionClick);
    connect(bar->add(QStringLiteral("Clear_btn"), QStringLiteral("Καθαρισμός Κριτηρίων")), &QPushButton::clicked, this,
            &TSetProductsLimits_form::ClearClick);
    bar->addExport(QStringLiteral("dxBarButton7"), m_grid);
    m_customize = bar->add(QStringLiteral("Customize_btn"), QStringLiteral("Διαμόρφωση"));
    connect(m_customize, &QPushButton::clicked, this, [this] { m_grid->columnChooser(); });
    root->addLayout(bar);
}

// Moves the form to the corner of its MDI window on each show, but fills the lists and resets the
// tabs once.
void TSetProductsLimits_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->move(0, 0);
    // fill() adds a blank entry even for an empty list, so a count above 0 shows that the lists
    // were already filled.
    if (m_category->count() > 0)
        return;
    fillLists();
    m_tabs->setCurrentIndex(0);
    // Results and tasks need rows to work on; run() enables both tabs after the first search that
    // finds some.
    m_tabs->setTabEnabled(1, false);
    m_tabs->setTabEnabled(2, false);
    m_customize->setEnabled(false);
}

void TSetProductsLimits_form::closeEvent(QCloseEvent *event)
{
    // Saves a layout changed while the results tab is still in front, where the tab handler has
    // had no occasion to do so.
    storeLayout();
    ModuleForm::closeEvent(event);
}

void TSetProductsLimits_form::storeLayout()
{
    // Before the first search the grid has no columns of its own, and saving then would replace
    // the stored layout with an empty one. Without a user name no layout is kept. The first
    // argument is 1 here for storing and 2 in restoreLayout() for restoring.
    if (m_model_ && !m_session.Username.isEmpty())
        StoreRestoreGridLayout(1, tableLayoutFile(m_session.Username), m_grid, kLayout);
}

void TSetProductsLimits_form::restoreLayout()
{
    if (!m_session.Username.isEmpty())
        StoreRestoreGridLayout(2, tableLayoutFile(m_session.Username), m_grid, kLayout);
    // Has to follow the restore, since a stored layout could bring back columns that
    // hideDataField() has hidden.
    m_grid->reapplyHiddenFields();
}

// Fills the selection boxes and settles what depends on the session: the model box appears only
// when Program_ID is 1, and a locked storage list loses its blank entry.
void TSetProductsLimits_form::fillLists()
{
    const bool general = m_session.Program_ID == 1;
    fill(m_supplier, lists::suppliers(m_db, m_session.Company_ID));
    fill(m_category, lists::productCategories(m_db, m_session.Company_ID, lists::By::Title));
    fill(m_manufacturer, lists::manufacturers(m_db, m_session.Company_ID));
    fill(m_type, lists::manufacturerTypes(m_db, m_session.Company_ID));
    m_model->setVisible(general);
    if (general)
        fill(m_model, m_tool->models(0));
    fill(m_storage, m_tool->targetStorages());
    // The blank entry goes only if a storage remains after it. With blank, A and B the list
    // becomes A and B, with A chosen; with the blank alone nothing is removed.
    if (m_session.LockStoragesForReport == 1 && m_storage->count() > 1) {
        m_storage->removeItem(0);
        m_storage->setCurrentIndex(0);
    }
}

bool TSetProductsLimits_form::eventFilter(QObject *watched, QEvent *event)
{
    // Delete takes a filled box back to its blank entry. The key counts as handled for a box with
    // entries, even where there is no blank entry to go to.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        if (auto *box = qobject_cast<QComboBox *>(watched); box && box->count() > 0) {
            // A fixed storage list has no empty entry to clear to.
            if (!(box == m_storage && m_session.LockStoragesForReport == 1) && box->itemData(0).isNull())
                box->setCurrentIndex(0);
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, event);
}

// Collects the filters into a fresh LimitsCriteria, so a narrowing from RestrictClick() is not
// carried into the next full search. Ids of boxes left blank are 0.
LimitsCriteria TSetProductsLimits_form::criteria() const
{
    LimitsCriteria c;
    c.code = m_code->text();
    c.description = m_description->text();
    c.category = idOf(m_category);
    c.supplier = idOf(m_supplier);
    c.manufacturer = idOf(m_manufacturer);
    c.manufacturerType = idOf(m_type);
    // A hidden model box must not filter, whatever it holds.
    c.model = m_model->isHidden() ? 0 : idOf(m_model);
    c.entryFrom = criteria::dateOf(m_date1);
    c.entryTo = criteria::dateOf(m_date2);
    c.onlyWithLimit = m_onlyLimits->isChecked();
    return c;
}

void TSetProductsLimits_form::ProjectionClick() { run(criteria(), true); }

// Searches and shows the result. first is true for a search from the filters, which may report an
// empty result and opens the other tabs; it is false for a narrowing, where the user is already on
// the results.
void TSetProductsLimits_form::run(const LimitsCriteria &c, bool first)
{
    // No input is taken during the search. The early return after an error has to enable the form
    // again too.
    setEnabled(false);
    ResultSet rows;
    try {
        rows = m_tool->search(c);
    } catch (const DbError &e) {
        setEnabled(true);
        ShowMessageBox(caption(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
        return;
    }
    // Remembered after a successful search only, so a failed one leaves both the grid and the
    // criteria for narrowing as they were.
    m_last = c;
    showRows(rows);
    if (rows.rowCount() == 0 && first) {
        // The now empty grid is already in place when the message opens; the current tab and the
        // enabled state of the tabs are left alone.
        ShowMessageBox(caption(), ProductLimitsTool::noRowsText(), QString(), false, false, true, QStringLiteral("Attention"));
    } else if (first) {
        m_tabs->setTabEnabled(1, true);
        m_tabs->setTabEnabled(2, true);
        m_customize->setEnabled(true);
        m_tabs->setCurrentIndex(1);
    }
    m_count->setText(ProductLimitsTool::countText(rows.rowCount()));
    setEnabled(true);
}

void TSetProductsLimits_form::showRows(const ResultSet &rows)
{
    const bool general = m_session.Program_ID == 1;
    QList<GridColumn> columns{column(QStringLiteral("product_id"), QStringLiteral("Α.Α."), ColumnType::Integer, 60, false),
                              column(QStringLiteral("product_code"), QStringLiteral("Κωδικός"), ColumnType::Text, 110),
                              column(QStringLiteral("product_title"), QStringLiteral("Περιγραφή"), ColumnType::Text, 240),
                              column(QStringLiteral("manufacturer_name"), QStringLiteral("Κατασκευαστής"), ColumnType::Text, 120),
                              column(QStringLiteral("ManufacturerType_Title"), QStringLiteral("Τύπος Κατασκευαστή"), ColumnType::Text, 120),
                              column(QStringLiteral("ManufacturerTypeModel_Title"), QStringLiteral("Μοντέλο"), ColumnType::Text, 110, general),
                              column(kColour, QStringLiteral("Χρώμα"), ColumnType::Text, 90, general),
                              column(kSize, QStringLiteral("Μέγεθος"), ColumnType::Text, 90, general),
                              column(QStringLiteral("product_typos"), QStringLiteral("Τύπος"), ColumnType::Text, 90),
                              column(QStringLiteral("supplier_name"), QStringLiteral("Προμηθευτής"), ColumnType::Text, 120),
                              column(QStringLiteral("productcategory_title"), QStringLiteral("Κατηγορία"), ColumnType::Text, 110),
                              column(QStringLiteral("product_priceLianikhs"), QStringLiteral("Τιμή Λιανικής"), ColumnType::Money, 90),
                              column(QStringLiteral("product_priceXodrikhs"), QStringLiteral("Τιμή Χονδρικής"), ColumnType::Money, 90),
                              column(QStringLiteral("SecurityLimit"), QStringLiteral("Όριο Ασφαλείας"), ColumnType::Decimal, 90),
                              column(QStringLiteral("OrderLimit"), QStringLiteral("Όριο Αναπαραγγελίας"), ColumnType::Decimal, 90),
                              column(QStringLiteral("product_Waiting"), QStringLiteral("Αναμενόμενα"), ColumnType::Decimal, 90),
                              column(QStringLiteral("product_blockedquantity"), QStringLiteral("Δεσμευμένα"), ColumnType::Decimal, 90),
                              column(QStringLiteral("product_TotalQuantity"), QStringLiteral("Σύνολο"), ColumnType::Decimal, 90),
                              column(QStringLiteral("product_freeQuantity"), QStringLiteral("Διαθέσιμα"), ColumnType::Decimal, 90)};
    // Each storage adds two columns, security limit and then reorder limit. With 3 storages the 19
    // fixed columns become 25.
    for (const LimitsStorage &st : m_tool->storages())
        columns << column(st.securityField, st.securityCaption, ColumnType::Decimal, 110)
                << column(st.orderField, st.orderCaption, ColumnType::Decimal, 110);
    auto *model = new GridTableModel(columns, this);
    QList<QVariantList> out;
    out.reserve(rows.rowCount());
    // Colour and size are shown by their titles (general edition only).
    const QHash<qint64, QString> colours = general ? m_tool->charTitles(1) : QHash<qint64, QString>();
    const QHash<qint64, QString> sizes = general ? m_tool->charTitles(2) : QHash<qint64, QString>();
    // Positions of the two id columns in the result. A negative position means the column is not
    // there and leaves the cells empty.
    const int colourId = rows.column(QStringLiteral("product_CharDetail1_id")), sizeId = rows.column(QStringLiteral("product_CharDetail2_id"));
    // Maps each grid column to its position in the result: 0 or more is copied, -2 and -3 mark
    // colour and size, and any other negative value gives an empty cell. Working this out once
    // spares a search by name for every row.
    QList<int> at;
    for (const GridColumn &c : columns)
        at << (c.field == kColour ? -2 : c.field == kSize ? -3 : rows.column(c.field));
    for (const QVariantList &r : rows.rows) {
        QVariantList row;
        row.reserve(at.size());
        // Follows the order of the columns, so that the values line up with the headers. An id
        // without a title gives an empty cell and not the bare number.
        for (int i : at) {
            if (i == -2 || i == -3) {
                const int idAt = i == -2 ? colourId : sizeId;
                const QHash<qint64, QString> &titles = i == -2 ? colours : sizes;
                const qint64 id = idAt >= 0 ? r.at(idAt).toLongLong() : 0;
                row << (titles.contains(id) ? QVariant(titles.value(id)) : QVariant());
            } else {
                row << (i >= 0 ? r.at(i) : QVariant());
            }
        }
        out << row;
    }
    model->setRows(out);
    // The new columns (a storage may have come or gone) take the layout the user left.
    storeLayout();
    m_grid->setModel(model);
    // Model, colour and size are not part of editions 2 and 3, whatever a stored layout says.
    if (!general)
        for (const QString &field : {QStringLiteral("ManufacturerTypeModel_Title"), kColour, kSize})
            m_grid->hideDataField(field);
    if (m_model_)
        m_model_->deleteLater();
    // The grid already shows the new model at this point, so the old one can go. The pointer must
    // be set before the next storeLayout(), which takes a null pointer as no layout to save.
    m_model_ = model;
    restoreLayout();
}

void TSetProductsLimits_form::RestrictClick()
{
    const QList<int> selected = m_grid->selectedRows();
    if (selected.isEmpty()) {
        ShowMessageBox(caption(), ProductLimitsTool::noSelectionText(), QString(), false, false, true, QStringLiteral("Attention"));
        return;
    }
    // Starts from the criteria of the rows on screen, not from the filter boxes, which may have
    // been changed since. The ids are replaced, not added to: after narrowing to 10 rows,
    // selecting 3 of them leaves 3.
    LimitsCriteria c = m_last;
    c.narrowed = true;
    c.ids.clear();
    for (int r : selected)
        c.ids << m_grid->value(r, QStringLiteral("product_id")).toLongLong();
    run(c, false);
}

// Enables the label and box of the chosen limit and disables the other pair. With index -1, no
// action chosen, both stay disabled.
void TSetProductsLimits_form::actionChanged(int index)
{
    for (QWidget *w : {static_cast<QWidget *>(m_securityLabel), static_cast<QWidget *>(m_security), static_cast<QWidget *>(m_orderLabel),
                       static_cast<QWidget *>(m_order)})
        w->setEnabled(false);
    if (index == 0) {
        m_securityLabel->setEnabled(true);
        m_security->setEnabled(true);
        m_security->setFocus();
    } else if (index == 1) {
        m_orderLabel->setEnabled(true);
        m_order->setEnabled(true);
        m_order->setFocus();
    }
}

// Writes the limit to the products in the grid, whether selected or not; RestrictClick() is the
// way to reduce them first.
void TSetProductsLimits_form::StoreLimitsClick()
{
    const int rows = m_model_ ? m_model_->rowCount() : 0;
    // A maximum of 0 would turn the Qt progress bar into a busy indicator, so an empty grid gets
    // 1.
    m_progress->setMaximum(qMax(1, rows));
    m_progress->setValue(0);
    const int todo = m_todo->currentIndex();
    if (todo < 0 || !m_model_)
        return;
    const std::optional<Money> security = ProductLimitsTool::parseLimit(m_security->text());
    const std::optional<Money> order = ProductLimitsTool::parseLimit(m_order->text());
    // Both boxes have to parse, including the one the chosen action leaves disabled. Nothing has
    // been written yet when this returns.
    if (!security || !order) {
        ShowMessageBox(caption(), QStringLiteral("Το όριο δεν είναι αριθμός."), QString(), false, false, true, QStringLiteral("Error"));
        return;
    }
    // The ids are collected before the run, because the callback below lets events through and the
    // grid may change meanwhile.
    QList<qint64> products;
    for (int r = 0; r < rows; ++r)
        products << m_grid->value(r, QStringLiteral("product_id")).toLongLong();
    m_storeLimits->setEnabled(false);
    m_stop->setEnabled(true);
    // Cleared for each run, or a stop asked for in an earlier one would end this one at its first
    // callback.
    m_stopAsked = false;
    LimitsRun done;
    try {
        // The callback shows the progress and answers whether to go on. The write runs in the GUI
        // thread, so processEvents() is what lets a click on the stop button arrive; it takes
        // effect when the callback returns false. A storage id of 0 means no storage was chosen,
        // in which case the limits are meant for the product itself, as the note on the tab says.
        done = m_tool->write(products, todo, *security, *order, idOf(m_storage), [this](int n, int) {
            m_progress->setValue(n);
            QApplication::processEvents();
            return !m_stopAsked;
        });
    } catch (const DbError &e) {
        // The buttons are set back on both ways out, before the message box opens.
        m_storeLimits->setEnabled(true);
        m_stop->setEnabled(false);
        ShowMessageBox(caption(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
        return;
    }
    m_storeLimits->setEnabled(true);
    m_stop->setEnabled(false);
    ShowMessageBox(caption(), ProductLimitsTool::runText(done), QString(), false, false, true, QStringLiteral("Done"));
}

// Returns to the filters and blanks the criteria. The rows on screen and m_last stay until the
// next search.
void TSetProductsLimits_form::ClearClick()
{
    m_tabs->setCurrentIndex(0);
    m_code->clear();
    m_description->clear();
    for (QComboBox *box : {m_category, m_manufacturer, m_type, m_supplier})
        box->setCurrentIndex(0);
    // noFilterDate() is the date that stands for no limit on that side of the period.
    m_date1->setDate(criteria::noFilterDate());
    m_date2->setDate(criteria::noFilterDate());
}

KOVIRA_REGISTER_FORM(TSetProductsLimits_form);

} // namespace kovira
