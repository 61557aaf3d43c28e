/*
 * Lets the user search products by many criteria, lists the hits in a grid and writes or
 * calculates prices for the listed products. Filter and work editors are built in code and kept in
 * m_controls under their object names, so those names tie the building, reading and clearing code
 * together. A search collects the criteria into one SQL condition, loads a fresh model into the
 * grid and opens the other two tabs. The three store buttons each turn their inputs into a request
 * and hand it to run(), which works through the ids of the loaded model. The grid layout is
 * restored after the first search and stored on tab changes, before later searches and on closing.
 */
#include "products/ui/TSetProductsPrices_form.h"
#include "products/ui/ProductCardServices.h"

#include "core/model/grid/GridModel.h"
#include "core/model/lists/CompanyLists.h"
#include "core/model/rights/Rights.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridSelection.h"
#include "core/ui/grid/GridServices.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "products/ui/IndexFilterControls.h"
#include "products/ui/Tproducts_edit_form.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace products;

namespace {

const QString kCaption = QStringLiteral(" Μαζική Καταχώρηση Τιμών");
// Section of the user's layout file that holds this grid's layout. A changed value would no longer
// find layouts stored earlier.
const QString kLayoutSection = QStringLiteral("Markup2Products");
// The two picker names are registry keys. They decide in buildFilters whether the pick buttons are
// enabled, and they create the pickers later, so both uses must keep the same text.
const QString kEcomCategoryPicker = QStringLiteral("ROvud_ProductsCategories_Select_form");
const QString kMageCategoryPicker = QStringLiteral("TMage_ProductsCategories_Select_form");

// Takes a snapshot of the logged-in session. Without a current session the struct is returned as
// it was constructed, with no price captions added.
MassPriceSession currentSession()
{
    MassPriceSession s;
    if (const Session *session = Session::current()) {
        s.companyId = session->Company_ID;
        s.userId = session->User_ID;
        s.userName = session->Username;
        s.programId = session->Program_ID;
        // The order matters, because the choice lists are built from these captions and later work
        // by position: Price01 lands at index 0, Price20 at index 19.
        for (const QString *c : {&session->Price01, &session->Price02, &session->Price03, &session->Price04, &session->Price05,
                                 &session->Price06, &session->Price07, &session->Price08, &session->Price09, &session->Price10,
                                 &session->Price11, &session->Price12, &session->Price13, &session->Price14, &session->Price15,
                                 &session->Price16, &session->Price17, &session->Price18, &session->Price19, &session->Price20})
            s.priceCaptions << *c;
    }
    return s;
}

// Refills a combo with a blank first entry followed by the items. The blank entry carries an
// invalid QVariant, so currentData().isValid() tells a real choice from none. A null combo is
// accepted and nothing happens.
void fillCombo(QComboBox *combo, const lists::Items &items)
{
    if (!combo)
        return;
    // Clearing and adding move the current index. Without the blocker, a refill would start the
    // handlers that load dependent lists.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItem(QString(), QVariant());
    for (const auto &[id, title] : items)
        combo->addItem(title, id);
}

// The filters of the product index this form offers, by group.
struct Group {
    const char *title;
    QStringList controls;
};

} // namespace

// Delegates with the data module's database and a copy of the session values, so a session change
// after opening does not reach this form. The data module must already exist.
TSetProductsPrices_form::TSetProductsPrices_form(QWidget *parent)
    : TSetProductsPrices_form(DataModule::instance()->Varnholt(), currentSession(), parent)
{
}

// The order is fixed: build() fills m_controls, and fillLists() looks its combos up there. The
// results and work tabs (1 and 2) stay closed until a search finds rows.
TSetProductsPrices_form::TSetProductsPrices_form(Database &db, MassPriceSession session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_s(std::move(session))
{
    setObjectName(QStringLiteral("TSetProductsPrices_form"));
    setWindowTitle(kCaption);
    // The message box is a replaceable function. It has to be set before fillLists(), which
    // already calls say() when a list cannot be read.
    messageBox = [](const QString &c, const QString &b, const QString &s, bool y, bool n, bool cont, const QString &icon) {
        return ShowMessageBox(c, b, s, y, n, cont, icon);
    };
    build();
    fillLists();
    m_pages->setCurrentIndex(0);
    m_pages->setTabEnabled(1, false);
    m_pages->setTabEnabled(2, false);
    m_customise->setEnabled(false);
}

// Members are destroyed before QWidget deletes the child widgets, so the model would go while the
// grid still points at it. Detaching it first avoids that.
TSetProductsPrices_form::~TSetProductsPrices_form()
{
    if (m_grid)
        m_grid->setModel(nullptr);
}

// Access is refused when no rights are loaded, or when a type 1 row for SetProductsPrices_btn, in
// any letter case, has a false value. With no such row the user is let in, provided the form is
// registered.
bool TSetProductsPrices_form::accessAllowed()
{
    const UserRights *rights = UserRights::current();
    if (!rights)
        return false;
    for (const RightRow &row : rights->Get_User_Rights)
        if (row.Security_Right_Type == 1 && !row.Security_UserRight_value
            && row.Security_Right_component.compare(QLatin1String("SetProductsPrices_btn"), Qt::CaseInsensitive) == 0)
            return false;
    return FormRegistry::global().has(QStringLiteral("TSetProductsPrices_form"));
}

// Opens the form already searched for a given list of product ids, or shows an error and returns
// null when access is refused. The form is also returned when the search fails or finds nothing,
// so a non-null result does not mean there are rows.
TSetProductsPrices_form *TSetProductsPrices_form::openForProducts(const QString &idList, QWidget *opener)
{
    if (!accessAllowed()) {
        ShowMessageBox(kCaption, QStringLiteral("Δεν έχετε πρόσβαση στην Μαζική Καταχώρηση Τιμών."), QString(), false, false, true,
                       QStringLiteral("Error"));
        return nullptr;
    }
    auto *form = new TSetProductsPrices_form;
    // The hidden field is where refresh_btnClick takes the id list from, so it must be filled
    // before that call. newClick leaves the field alone, and the form therefore stays limited to
    // these products after the criteria are cleared.
    qobject_cast<QLineEdit *>(form->control(QStringLiteral("product_ids_hidden")))->setText(idList);
    FormWindows::showInArea(form, opener);
    form->refresh_btnClick();
    return form;
}

// Looks in m_controls first and then among the child widgets by object name. The second step is
// needed for widgets that are not in the map, such as the store buttons. An unknown name gives
// null.
QWidget *TSetProductsPrices_form::control(const QString &name) const
{
    if (QWidget *w = m_controls.value(name))
        return w;
    return findChild<QWidget *>(name);
}

// Shows a one-button style message under the form's caption through the replaceable messageBox and
// passes its result back.
int TSetProductsPrices_form::say(const QString &text, const QString &icon)
{
    return messageBox(kCaption, text, QString(), false, false, true, icon);
}

// Before the first search there is no model, and the count is 0.
int TSetProductsPrices_form::resultRows() const { return m_model ? m_model->rowCount() : 0; }

// Builds the widgets in code. The order of the addTab calls gives filters index 0, results index 1
// and work index 2, and the rest of the form uses those numbers directly.
void TSetProductsPrices_form::build()
{
    auto *root = new QVBoxLayout(this);
    auto *banner = new QLabel(QStringLiteral("Καθορισμός - Υπολογισμός Τιμών Προϊόντων"), this);
    banner->setObjectName(QStringLiteral("Banner_lbl"));
    QFont bold = banner->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    banner->setFont(bold);
    root->addWidget(banner);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(m_pages, 1);

    // Filters.
    auto *filters = new QWidget(m_pages);
    auto *fl = new QVBoxLayout(filters);
    fl->addWidget(buildFilters(), 1);
    auto *bar = new ButtonBar(filters, ButtonBar::Close::None);
    bar->addStretch();
    connect(bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Προβολή")), &QPushButton::clicked, this, &TSetProductsPrices_form::refresh_btnClick);
    connect(bar->add(QStringLiteral("new"), QStringLiteral("Καθαρισμός Κριτηρίων")), &QPushButton::clicked, this, &TSetProductsPrices_form::newClick);
    fl->addLayout(bar);
    m_pages->addTab(filters, QStringLiteral("Φίλτρα"));

    // Results.
    auto *results = new QWidget(m_pages);
    auto *rl = new QVBoxLayout(results);
    m_grid = new DataGrid(results);
    m_grid->setObjectName(QStringLiteral("Markup2Products_grid"));
    m_grid->setUserName(m_s.userName);
    auto *tools = new ButtonBar(results, ButtonBar::Close::None);
    tools->addExport(QStringLiteral("dxBarButton7"), m_grid);
    m_customise = tools->add(QStringLiteral("Customise_btn"), QStringLiteral("Διαμόρφωση"));
    // The column chooser may be null, in which case the click does nothing.
    connect(m_customise, &QPushButton::clicked, this, [this] {
        if (QDialog *d = m_grid->columnChooser())
            d->show();
    });
    tools->addStretch();
    rl->addLayout(tools);
    rl->addWidget(m_grid, 1);
    m_count = new QLabel(results);
    m_count->setObjectName(QStringLiteral("Count_pane"));
    rl->addWidget(m_count);
    m_pages->addTab(results, QStringLiteral("Αποτελέσματα"));
    // The pop-up of the grid: narrowing, labels and the staging list of documents.
    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("Grid_popup"));
    QAction *limit = popup->addAction(QStringLiteral("Περιορισμός στα επιλεγμένα"));
    limit->setObjectName(QStringLiteral("limit"));
    connect(limit, &QAction::triggered, this, &TSetProductsPrices_form::limitClick);
    QAction *labels = popup->addAction(QStringLiteral("Εκτύπωση Ετικετών"));
    labels->setObjectName(QStringLiteral("printLabels_btn"));
    // Checked once while building, as is the entry for documents below. Something registered later
    // does not enable the entry on a form that is already open.
    labels->setEnabled(FormRegistry::global().has(QStringLiteral("TLabels_Form")));
    connect(labels, &QAction::triggered, this, &TSetProductsPrices_form::printLabels_btnClick);
    QAction *toDocs = popup->addAction(QStringLiteral("Εισαγωγή σε Παραστατικά"));
    toDocs->setObjectName(QStringLiteral("dxBarButton9"));
    toDocs->setEnabled(bool(ProductCardServices::global().importSelectedToVoucher));
    connect(toDocs, &QAction::triggered, this, [this] { stageSelectedProducts(m_grid); });
    // The right button opens this menu in place of the grid's own cell menu.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates because the view is a scroll area, so it is the
    // viewport that maps it to the screen. Mapping from the view itself would shift the menu by
    // the header sizes.
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &pos) { popup->popup(m_grid->view()->viewport()->mapToGlobal(pos)); });
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        // The card opens for the focused row. An invalid or null id, as when no product row has
        // the focus, opens nothing.
        const QVariant id = m_grid->focusedValue(QStringLiteral("product_id"));
        if (!id.isValid() || id.isNull())
            return;
        auto *card = new Tproducts_edit_form(m_db, CardSession{m_s.companyId, m_s.userId, m_s.programId, false});
        card->openProduct(id.toLongLong());
        FormWindows::showInArea(card, this);
    });
    // Any switch to a tab other than the results stores the layout, so column changes are kept
    // without waiting for the form to close. Before the first search layouts() returns at once.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (i != 1)
            layouts(1);
    });

    m_pages->addTab(buildWork(), QStringLiteral("Εργασίες"));

    auto *bottom = new ButtonBar(this);
    // The stretch in front pushes the bar's close button to the far side.
    bottom->insertStretch(0);
    connect(bottom->closeButton(), &QPushButton::clicked, this, &TSetProductsPrices_form::close_btnClick);
    root->addLayout(bottom);
    resize(1100, 720);
}

// Builds the criteria in two columns. An editor's object name is also its key in m_controls, which
// refresh_btnClick passes to readFilterControls, so renaming an editor cuts it off from the
// search. The returned widget has no parent until the caller adds it to a layout.
QWidget *TSetProductsPrices_form::buildFilters()
{
    auto *w = new QWidget;
    auto *cols = new QHBoxLayout(w);
    auto *left = new QVBoxLayout, *right = new QVBoxLayout;
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);

    // Adds a titled group to one column and returns its grid. The layout is installed on the box,
    // so parentWidget() of the returned grid is the box itself; the two Magento groups rely on
    // this.
    auto grid = [w](const QString &title, QVBoxLayout *side, const QString &name = QString()) {
        auto *box = new QGroupBox(title, w);
        if (!name.isEmpty())
            box->setObjectName(name);
        side->addWidget(box);
        return new QGridLayout(box);
    };
    // Adds one labelled row and registers its editor. With a second editor the row becomes a
    // from-to pair with both registered under their own names; a single editor spans the three
    // remaining columns.
    auto line = [this, w](QGridLayout *g, const QString &caption, QWidget *editor, QWidget *second = nullptr) {
        // An empty QGridLayout already reports one row, so the first line goes to row 1 and row 0
        // stays empty.
        const int row = g->rowCount();
        auto *label = new QLabel(caption, w);
        label->setObjectName(editor->objectName() + QStringLiteral("_lbl"));
        g->addWidget(label, row, 0);
        if (second) {
            g->addWidget(editor, row, 1);
            g->addWidget(new QLabel(QStringLiteral("έως"), w), row, 2);
            g->addWidget(second, row, 3);
            m_controls.insert(second->objectName(), second);
        } else {
            g->addWidget(editor, row, 1, 1, 3);
        }
        m_controls.insert(editor->objectName(), editor);
    };
    auto edit = [w](const QString &name) {
        auto *e = new QLineEdit(w);
        e->setObjectName(name);
        return e;
    };
    auto combo = [w](const QString &name) {
        auto *c = new QComboBox(w);
        c->setObjectName(name);
        return c;
    };
    // Captions come from the shared index filter table. A control unknown to it gets an empty
    // caption.
    auto caption = [](const char *control) {
        const IndexFilter *f = findIndexFilter(QLatin1String(control));
        return f ? QString::fromUtf8(f->caption) : QString();
    };

    QGridLayout *g = grid(QStringLiteral(" Στοιχεία Προϊόντος"), left);
    line(g, caption("code"), edit(QStringLiteral("code")));
    line(g, caption("description"), edit(QStringLiteral("description")));
    for (const char *c : {"Category", "supplier", "manufacturer", "manufacturerType", "ManufacturerTypeModel"})
        line(g, caption(c), combo(QLatin1String(c)));
    if (m_s.programId != 1)
        for (const char *c : {"ManufacturerTypeModel"}) {
            m_controls.value(QLatin1String(c))->hide();
            findChild<QLabel *>(QLatin1String(c) + QStringLiteral("_lbl"))->hide();
            m_controls.remove(QLatin1String(c));
        }
    // Each entry names the two editors of one from-to range and its caption. newClick sets such
    // date editors to noFilterDate().
    for (const auto &[a, b, text] : {std::tuple{"EntranceDate1", "EntranceDate2", "Ημ.Καταχώρησης :"},
                                     std::tuple{"ChangeDate1", "ChangeDate2", "Ημ.Μεταβολής :"}}) {
        QDateEdit *d1 = dateEdit(w, QLatin1String(a)), *d2 = dateEdit(w, QLatin1String(b));
        pairDayEditors(d1, d2);
        line(g, QString::fromUtf8(text), d1, d2);
    }
    {
        const int row = g->rowCount();
        // These boxes have three states. The partially checked state is the one newClick returns
        // them to, so yes, no and no condition can be told apart.
        QCheckBox *eshop = triBox(w, QStringLiteral("eshopisActive"), QStringLiteral("e-shop"));
        QCheckBox *b2b = triBox(w, QStringLiteral("b2bisActive"), QStringLiteral("b2b"));
        QCheckBox *locked = triBox(w, QStringLiteral("locked"), QStringLiteral("Κλειδωμένα"));
        // Locked products never take part in a run.
        locked->setCheckState(Qt::Unchecked);
        locked->setEnabled(false);
        g->addWidget(eshop, row, 1);
        g->addWidget(b2b, row, 2);
        g->addWidget(locked, row, 3);
        // The e-shop and b2b boxes are registered, the locked box is not. newClick walks the map,
        // so it cannot turn the fixed unchecked state of the locked box into a partial one.
        m_controls.insert(eshop->objectName(), eshop);
        m_controls.insert(b2b->objectName(), b2b);
    }

    QGridLayout *e = grid(QStringLiteral(" e-commerce "), left);
    for (const char *c : {"avID", "mnfID", "tpID"})
        line(e, caption(c), combo(QLatin1String(c)));
    {
        QCheckBox *active = triBox(w, QStringLiteral("tpIDisActive"), QStringLiteral("Ενεργό σήμερα"));
        e->addWidget(active, e->rowCount(), 1, 1, 3);
        m_controls.insert(active->objectName(), active);
    }
    line(e, caption("parent_ecom"), edit(QStringLiteral("parent_ecom")));
    {
        const int row = e->rowCount();
        e->addWidget(new QLabel(QStringLiteral("Κατηγορία :"), w), row, 0);
        auto *pick = new QPushButton(QStringLiteral("Επιλογή Κατηγορίας"), w);
        pick->setObjectName(QStringLiteral("SelectCategory_ecom"));
        // The web-shop catalogue's picker; until it is installed the button stays disabled.
        pick->setEnabled(FormRegistry::global().has(kEcomCategoryPicker));
        connect(pick, &QPushButton::clicked, this, &TSetProductsPrices_form::SelectCategory_ecomClick);
        e->addWidget(pick, row, 1, 1, 3);
    }
    left->addStretch();

    // Magento 1 of a site, and Magento 2.
    QGridLayout *m = grid(QStringLiteral("Magento"), right, QStringLiteral("MageGroupBox"));
    // Kept so that fillLists can disable the group when there are no sites, which also makes
    // refresh_btnClick leave the site out of the search.
    m_mage = qobject_cast<QGroupBox *>(m->parentWidget());
    // Filled in fillLists without a blank entry, so the first site is selected as soon as one
    // exists.
    line(m, QStringLiteral("Site :"), combo(QStringLiteral("Site1_Edit")));
    for (const char *c : {"ToBeSynced_checkbox", "MagentoSynced_CheckBox", "hasMageId_CheckBox", "MageVisible"}) {
        QCheckBox *box = triBox(w, QLatin1String(c), caption(c));
        m->addWidget(box, m->rowCount(), 1, 1, 3);
        m_controls.insert(box->objectName(), box);
    }
    {
        QComboBox *status = combo(QStringLiteral("Status_edit"));
        QComboBox *stock = combo(QStringLiteral("stock_scenario"));
        // The blank entry has no value, and the others carry their position counted from 1. The
        // first status gets 1 and the third gets 3, so the order of the item lists decides the
        // values.
        status->addItem(QString(), QVariant());
        stock->addItem(QString(), QVariant());
        int n = 0;
        for (const QString &t : mageStatusItems())
            status->addItem(t, ++n);
        // The counter restarts so that the stock scenarios are also numbered from 1.
        n = 0;
        for (const QString &t : mageStockScenarioItems())
            stock->addItem(t, ++n);
        line(m, caption("Status_edit"), status);
        line(m, caption("stock_scenario"), stock);
    }
    for (const char *c : {"NewFrom", "specialFrom"}) {
        // Both names must be in the index filter table, since the entry supplies the names of the
        // two editors as well as the caption.
        const IndexFilter *f = findIndexFilter(QLatin1String(c));
        QDateEdit *d1 = dateEdit(w, QLatin1String(f->control)), *d2 = dateEdit(w, QLatin1String(f->control2));
        pairDayEditors(d1, d2);
        line(m, QString::fromUtf8(f->caption), d1, d2);
    }
    {
        // A comma list of the site's category ids, typed or from the Magento picker.
        QLineEdit *categories = edit(QStringLiteral("categories_edit"));
        QAction *pick = categories->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        pick->setObjectName(QStringLiteral("categories_edit_ellipsis"));
        pick->setToolTip(QStringLiteral("Επιλογή Κατηγοριών"));
        pick->setEnabled(FormRegistry::global().has(kMageCategoryPicker));
        connect(pick, &QAction::triggered, this, &TSetProductsPrices_form::categories_editEllipsisClick);
        line(m, caption("categories_edit"), categories);
    }
    QGridLayout *m2 = grid(QStringLiteral("Magento 2"), right, QStringLiteral("Mage2GroupBox"));
    m_mage2 = qobject_cast<QGroupBox *>(m2->parentWidget());
    {
        QCheckBox *box = triBox(w, QStringLiteral("m2ProductsDetailsExists"), caption("m2ProductsDetailsExists"));
        m2->addWidget(box, 0, 0, 1, 4);
        m_controls.insert(box->objectName(), box);
    }

    // Quantities.
    QGridLayout *q = grid(QStringLiteral(" Ποσότητες"), right);
    {
        QComboBox *img = combo(QStringLiteral("avail_img"));
        // The blank entry at index 0 stands for no quantity condition. This combo and the operator
        // combo carry no item data, so refresh_btnClick works with their positions.
        img->addItem(QString());
        img->addItems(availabilityItems());
        QComboBox *op = combo(QStringLiteral("avail_op"));
        op->addItems(availabilityOperators());
        auto *value = new QSpinBox(w);
        value->setObjectName(QStringLiteral("avail_value"));
        // Negative stock can be entered too; newClick sets the value back to 0.
        value->setRange(-999999, 999999);
        const int row = q->rowCount();
        q->addWidget(img, row, 0);
        q->addWidget(op, row, 1);
        q->addWidget(value, row, 2);
        for (QWidget *c : std::initializer_list<QWidget *>{img, op, value})
            m_controls.insert(c->objectName(), c);
    }

    // Barcodes, one a line, and the purchase document.
    QGridLayout *b = grid(QStringLiteral(" BarCodes"), right);
    auto *codes = new QPlainTextEdit(w);
    codes->setObjectName(QStringLiteral("barcodes"));
    codes->setMaximumHeight(90);
    b->addWidget(codes, 0, 0);
    m_controls.insert(codes->objectName(), codes);
    QGridLayout *v = grid(QStringLiteral(" Παραστατικό Αγορών"), right);
    {
        QDateEdit *d1 = dateEdit(w, QStringLiteral("VoucherDate1")), *d2 = dateEdit(w, QStringLiteral("VoucherDate2"));
        // Unlike the other date ranges this one starts at today. cxButton1Click passes the two
        // days to the document picker, and newClick leaves them as they are.
        d1->setDate(QDate::currentDate());
        d2->setDate(QDate::currentDate());
        pairDayEditors(d1, d2);
        line(v, QStringLiteral("Από :"), d1, d2);
        auto *pick = new QPushButton(QStringLiteral("Επιλογή παραστατικού Αγορών"), w);
        pick->setObjectName(QStringLiteral("cxButton1"));
        connect(pick, &QPushButton::clicked, this, &TSetProductsPrices_form::cxButton1Click);
        auto *sel = new QLineEdit(w);
        sel->setObjectName(QStringLiteral("SelVoucher"));
        // Shows the caption of the chosen document. The search itself uses voucher_id, so typing
        // here would have no effect and is not allowed.
        sel->setReadOnly(true);
        const int row = v->rowCount();
        v->addWidget(pick, row, 0, 1, 2);
        v->addWidget(sel, row, 2, 1, 2);
        m_controls.insert(sel->objectName(), sel);
    }
    right->addStretch();

    // Holds the id list handed over by openForProducts. It is a criterion like the others but
    // hidden from the user.
    auto *ids = new QLineEdit(w);
    ids->setObjectName(QStringLiteral("product_ids_hidden"));
    ids->hide();
    m_controls.insert(ids->objectName(), ids);
    return w;
}

// Builds the three work groups: direct entries, calculations and percentage changes between price
// levels. Their inputs go into the same m_controls map as the filters, so names must be unique
// across both pages.
QWidget *TSetProductsPrices_form::buildWork()
{
    auto *w = new QWidget;
    auto *root = new QVBoxLayout(w);
    auto *cols = new QHBoxLayout;
    root->addLayout(cols, 1);
    // Amount fields take free text without a validator. The text is checked when a store button is
    // pressed.
    auto money = [this, w](const QString &name) {
        auto *e = new QLineEdit(w);
        e->setObjectName(name);
        e->setAlignment(Qt::AlignRight);
        m_controls.insert(name, e);
        return e;
    };
    // These labels are registered as well, because the choice handlers enable and rename them and
    // readValues quotes them in its error message.
    auto label = [this, w](const QString &name, const QString &text) {
        auto *l = new QLabel(text, w);
        l->setObjectName(name + QStringLiteral("_lbl"));
        m_controls.insert(l->objectName(), l);
        return l;
    };

    // Group 1: entries.
    auto *g1box = new QGroupBox(QStringLiteral("Καταχώρηση Τιμών"), w);
    auto *g1 = new QGridLayout(g1box);
    auto *toDo1 = new QComboBox(w);
    toDo1->setObjectName(QStringLiteral("ToDo1"));
    // The position in this list is what entryFieldUse and entryRun receive, so both must be given
    // positions from a list built with the same captions.
    toDo1->addItems(entryChoices(m_s.priceCaptions));
    m_controls.insert(toDo1->objectName(), toDo1);
    g1->addWidget(toDo1, 0, 0, 1, 2);
    const QList<std::pair<QString, QString>> fields1{{QStringLiteral("lianiki"), QStringLiteral("Νέα Τιμή Λιανικής :")},
                                                     {QStringLiteral("xodriki"), QStringLiteral("Νέα Τιμή Χονδρικής :")},
                                                     {QStringLiteral("markupLianiki"), QStringLiteral("Νέο Markup Λιανικής :")},
                                                     {QStringLiteral("markupXodriki"), QStringLiteral("Νέο Markup Χονδρικής :")}};
    for (const auto &[name, text] : fields1) {
        const int row = g1->rowCount();
        g1->addWidget(label(name, text), row, 0);
        g1->addWidget(money(name), row, 1);
    }
    auto *store1 = new QPushButton(QStringLiteral("Καταχώρηση"), w);
    store1->setObjectName(QStringLiteral("store_btn1"));
    g1->addWidget(store1, g1->rowCount(), 1);
    g1->setRowStretch(g1->rowCount(), 1);
    cols->addWidget(g1box);
    // Connected after the combo is filled and the fields exist. Adding the first item changes the
    // index, and the handler would then look up fields that are not yet in the map.
    connect(toDo1, &QComboBox::currentIndexChanged, this, &TSetProductsPrices_form::entryChoiceChanged);
    connect(store1, &QPushButton::clicked, this, &TSetProductsPrices_form::store_btn1Click);

    // Group 2: calculations.
    auto *g2box = new QGroupBox(QStringLiteral("Υπολογισμός Τιμών"), w);
    auto *g2 = new QGridLayout(g2box);
    auto *toDo2 = new QComboBox(w);
    toDo2->setObjectName(QStringLiteral("ToDo2"));
    toDo2->addItems(calculationChoices(m_s.priceCaptions));
    m_controls.insert(toDo2->objectName(), toDo2);
    g2->addWidget(toDo2, 0, 0, 1, 2);
    g2->addWidget(label(QStringLiteral("plusLianikh"), QStringLiteral("Αύξηση Λιανικής :")), 1, 0);
    g2->addWidget(money(QStringLiteral("plusLianikh")), 1, 1);
    g2->addWidget(label(QStringLiteral("plusXodrikh"), QStringLiteral("Αύξηση Χονδρικής :")), 2, 0);
    g2->addWidget(money(QStringLiteral("plusXodrikh")), 2, 1);
    auto *round = new QComboBox(w);
    round->setObjectName(QStringLiteral("RoundToCombo"));
    round->addItems(roundingChoices());
    m_controls.insert(round->objectName(), round);
    g2->addWidget(new QLabel(QStringLiteral("Στρογγυλοποίηση :"), w), 3, 0);
    g2->addWidget(round, 3, 1);
    auto *store2 = new QPushButton(QStringLiteral("Υπολογισμός"), w);
    store2->setObjectName(QStringLiteral("store_btn2"));
    g2->addWidget(store2, 4, 1);
    g2->setRowStretch(5, 1);
    cols->addWidget(g2box);
    connect(toDo2, &QComboBox::currentIndexChanged, this, &TSetProductsPrices_form::calculationChoiceChanged);
    connect(store2, &QPushButton::clicked, this, &TSetProductsPrices_form::store_btn2Click);

    // Group 3: a percentage of one level into another.
    auto *g3box = new QGroupBox(QStringLiteral("Ποσοστιαίες αλλαγές τιμών"), w);
    auto *g3 = new QGridLayout(g3box);
    auto *start = new QComboBox(w), *end = new QComboBox(w), *round3 = new QComboBox(w);
    start->setObjectName(QStringLiteral("StartPrice"));
    end->setObjectName(QStringLiteral("EndPrice"));
    round3->setObjectName(QStringLiteral("RoundForType3"));
    start->addItems(levelChoices(m_s.priceCaptions));
    end->addItems(levelChoices(m_s.priceCaptions));
    round3->addItems(roundingChoices());
    // Adding items selects the first one. Going back to -1 makes the user pick both price levels,
    // so that no level is overwritten by default.
    start->setCurrentIndex(-1);
    end->setCurrentIndex(-1);
    for (QWidget *c : std::initializer_list<QWidget *>{start, end, round3})
        m_controls.insert(c->objectName(), c);
    g3->addWidget(new QLabel(QStringLiteral("Αρχική τιμή"), w), 0, 0);
    g3->addWidget(start, 0, 1);
    g3->addWidget(new QLabel(QStringLiteral("Καταχώρηση σε τιμή"), w), 1, 0);
    g3->addWidget(end, 1, 1);
    g3->addWidget(new QLabel(QStringLiteral("Ποσοστό"), w), 2, 0);
    g3->addWidget(money(QStringLiteral("Percentage")), 2, 1);
    g3->addWidget(new QLabel(QStringLiteral("Στρογγυλοποίηση :"), w), 3, 0);
    g3->addWidget(round3, 3, 1);
    auto *store3 = new QPushButton(QStringLiteral("Καταχώρηση"), w);
    store3->setObjectName(QStringLiteral("store_btn3"));
    g3->addWidget(store3, 4, 1);
    g3->setRowStretch(5, 1);
    cols->addWidget(g3box);
    connect(store3, &QPushButton::clicked, this, &TSetProductsPrices_form::store_btn3Click);

    m_progress = new QProgressBar(w);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    // A range of 0 to 0 would make Qt show a moving busy bar, so an idle bar uses 0 to 1.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    root->addWidget(m_progress);
    // The handlers were connected after the combos were filled, so the state for the first choice
    // is set here by hand.
    entryChoiceChanged(0);
    calculationChoiceChanged(0);
    return w;
}

// Loads the combo contents and links the dependent lists. It runs once, after build(). Lists and
// signals are handled apart, so a failed query still leaves the form usable.
void TSetProductsPrices_form::fillLists()
{
    const qint64 c = m_s.companyId;
    // The lists share one try block: the first failure is reported and the lists after it are not
    // loaded, while those before it stay filled.
    try {
        fillCombo(qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("Category"))), lists::productCategories(m_db, c, lists::By::Title));
        fillCombo(qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("supplier"))), lists::suppliers(m_db, c));
        fillCombo(qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("manufacturer"))), lists::manufacturers(m_db, c));
        fillCombo(qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("manufacturerType"))), lists::manufacturerTypes(m_db, c));
        // The models start with the blank entry alone and are loaded once a type is chosen.
        fillCombo(qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("ManufacturerTypeModel"))), {});
        fillCombo(qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("avID"))), ecomItems(m_db, QStringLiteral("ecomAvailabilities")));
        fillCombo(qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("mnfID"))), ecomItems(m_db, QStringLiteral("ecomManufacturers")));
        fillCombo(qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("tpID"))), ecomItems(m_db, QStringLiteral("ecomTypes")));
    } catch (const DbError &e) {
        say(e.message(), QStringLiteral("Error"));
    }
    // The manufacturer's types and the type's models; clearing one leaves the list below it.
    auto *manufacturer = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("manufacturer")));
    auto *type = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("manufacturerType")));
    auto *model = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("ManufacturerTypeModel")));
    connect(manufacturer, &QComboBox::currentIndexChanged, this, [this, manufacturer, type] {
        // The blank entry has no value, so choosing it leaves the types as they were.
        const QVariant id = manufacturer->currentData();
        if (id.isValid())
            fillCombo(type, lists::manufacturerTypesOf(m_db, id));
    });
    connect(type, &QComboBox::currentIndexChanged, this, [this, type, model] {
        const QVariant id = type->currentData();
        if (id.isValid() && model)
            fillCombo(model, manufacturerTypeModels(m_db, id));
    });
    auto *site = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("Site1_Edit")));
    bool sites = false;
    // The table is looked for first, since a database without it simply has no sites and needs no
    // error message.
    if (lists::tableExists(m_db, QStringLiteral("Mage_Sites"))) {
        try {
            QSqlQuery &q = m_db.exec(QStringLiteral("SELECT site_id, site_title FROM Mage_Sites ORDER BY site_id"));
            while (q.next())
                site->addItem(q.value(1).toString(), q.value(0).toLongLong());
            q.finish();
            // Set after the last row, so a query that breaks off halfway still counts as no sites,
            // even if some items were already added.
            sites = site->count() > 0;
        } catch (const DbError &) {
            sites = false;
        }
    }
    // The two groups depend on different tables: the first needs at least one site, the second the
    // existence of M2_productsDetails.
    m_mage->setEnabled(sites);
    m_mage2->setEnabled(lists::tableExists(m_db, QStringLiteral("M2_productsDetails")));
}

// Enables the entry fields that the chosen action uses, with their labels, and renames the first
// label to suit the action.
void TSetProductsPrices_form::entryChoiceChanged(int choice)
{
    const FieldUse u = entryFieldUse(choice, entryChoices(m_s.priceCaptions));
    const QList<std::pair<QString, bool>> on{{QStringLiteral("lianiki"), u.lianiki},
                                             {QStringLiteral("xodriki"), u.xodriki},
                                             {QStringLiteral("markupLianiki"), u.markupLianiki},
                                             {QStringLiteral("markupXodriki"), u.markupXodriki}};
    for (const auto &[name, enabled] : on) {
        m_controls.value(name)->setEnabled(enabled);
        m_controls.value(name + QStringLiteral("_lbl"))->setEnabled(enabled);
        // Each enabled field takes the focus in turn, so the last one in the list keeps it: with
        // lianiki and markupLianiki in use the cursor ends in markupLianiki. While the form is
        // still being built it is not visible and no focus is moved.
        if (enabled && isVisible())
            m_controls.value(name)->setFocus();
    }
    qobject_cast<QLabel *>(m_controls.value(QStringLiteral("lianiki_lbl")))->setText(u.label);
}

// Counterpart of entryChoiceChanged for the calculations: two increase fields, of which the first
// changes its label with the choice. The focus stays where it is.
void TSetProductsPrices_form::calculationChoiceChanged(int choice)
{
    const FieldUse u = calculationFieldUse(choice, calculationChoices(m_s.priceCaptions));
    for (const auto &[name, enabled] : {std::pair{QStringLiteral("plusLianikh"), u.plusLianikh}, std::pair{QStringLiteral("plusXodrikh"), u.plusXodrikh}}) {
        m_controls.value(name)->setEnabled(enabled);
        m_controls.value(name + QStringLiteral("_lbl"))->setEnabled(enabled);
    }
    qobject_cast<QLabel *>(m_controls.value(QStringLiteral("plusLianikh_lbl")))->setText(u.label);
}

// Stores the grid layout with mode 1 and restores it with mode 2. Without a model the grid has no
// columns, and storing then could replace a good layout with an empty one. Without a user name
// there is no user file to write to.
void TSetProductsPrices_form::layouts(int mode)
{
    if (!m_model || m_s.userName.isEmpty())
        return;
    // Restoring happens once per form. A second time would undo the column changes made since.
    if (mode == 2 && m_layoutRestored)
        return;
    StoreRestoreGridLayout(mode, tableLayoutFile(m_s.userName), m_grid, kLayoutSection);
    if (mode == 2) {
        m_layoutRestored = true;
        // The restored layout may change which columns are visible, so the fields the grid keeps
        // hidden are applied again afterwards.
        m_grid->reapplyHiddenFields();
    }
}

// Runs the query and swaps the result into the grid. Both a search and a narrowing to selected
// rows end here. The new model is loaded completely before the old one is touched, so a DbError
// leaves the previous rows in place; callers must catch it.
void TSetProductsPrices_form::showRows(const QString &condition, const QVariantMap &binds)
{
    auto model = std::make_unique<GridTableModel>(massPriceColumns(m_s.priceCaptions));
    QSqlQuery &q = m_db.exec(massPriceSql(condition), binds);
    model->load(q);
    q.finish();
    const bool first = !m_model;
    // A later search saves the user's current columns before the model is replaced. The first
    // search has nothing to save and restores the stored layout instead, once the grid has
    // columns.
    if (m_model)
        layouts(1);
    // The grid gets the new model before the assignment below, which deletes the old one. The
    // other way round the grid would hold a pointer to a deleted model for a moment.
    m_grid->setModel(model.get());
    m_model = std::move(model);
    if (first)
        layouts(2);
    m_count->setText(QStringLiteral(" Αποτελέσματα :  ") + QString::number(m_model->rowCount()));
}

// Reads the criteria, runs the search and opens the results. An empty string from the reading
// steps means success; other text is shown to the user and ends the search before the database is
// asked.
void TSetProductsPrices_form::refresh_btnClick()
{
    MassPriceCriteria c(m_s.programId);
    QString bad = readFilterControls(m_controls, c.index);
    // The id list is checked when the filters were read without complaint, so the user sees one
    // message at a time.
    if (bad.isEmpty())
        bad = c.setIdList(qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("product_ids_hidden")))->text());
    if (!bad.isEmpty()) {
        say(bad, QStringLiteral("Error"));
        return;
    }
    c.setBarcodes(qobject_cast<QPlainTextEdit *>(m_controls.value(QStringLiteral("barcodes")))->toPlainText());
    c.index.setDocument(voucher_id);
    c.index.setEcomCategory(m_ecomCategory);
    // Read before the form is disabled below, because isEnabled() of a child is also false when
    // its parent is disabled, and the site would be lost.
    if (m_mage->isEnabled())
        c.index.setMageSite(qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("Site1_Edit")))->currentData().toLongLong());
    auto *img = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("avail_img")));
    // Index 0 is the blank entry and adds no condition. The availability position is passed as it
    // is, while the operator list has no blank entry and is shifted by one: its first operator,
    // index 0, is passed as 1.
    if (img->currentIndex() > 0)
        c.index.setAvailability(img->currentIndex(), qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("avail_op")))->currentIndex() + 1,
                                qobject_cast<QSpinBox *>(m_controls.value(QStringLiteral("avail_value")))->value());
    // The form takes no input while the query runs. Both the error path and the normal path must
    // enable it again, and they do so before showing a message.
    setEnabled(false);
    try {
        QVariantMap binds;
        // condition() also fills binds with the values for the placeholders in its text, so the
        // two belong together and go to showRows as a pair.
        const QString cond = c.condition(m_db.dialect(), m_s.companyId, binds);
        showRows(cond, binds);
    } catch (const DbError &e) {
        setEnabled(true);
        say(e.message(), QStringLiteral("Error"));
        return;
    }
    setEnabled(true);
    // An empty result has already replaced the earlier rows in the grid. Tabs opened by an earlier
    // search stay open, and a store button pressed then does nothing because run() finds no ids.
    if (m_model->rowCount() == 0) {
        say(QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"));
        return;
    }
    m_pages->setTabEnabled(1, true);
    m_pages->setTabEnabled(2, true);
    m_customise->setEnabled(true);
    m_pages->setCurrentIndex(1);
}

// Narrows the result to the selected rows by a new query for their ids, so the later runs work on
// that smaller set.
void TSetProductsPrices_form::limitClick()
{
    // The ids are collected before showRows, which replaces the model the selection refers to.
    QList<qint64> ids;
    for (int row : m_grid->selectedRows())
        ids << m_grid->value(row, QStringLiteral("product_id")).toLongLong();
    if (ids.isEmpty()) {
        say(QStringLiteral("Δεν έχετε επιλέξει προϊόντα."));
        return;
    }
    try {
        QVariantMap binds;
        // showRows takes binds by reference and reads it after its arguments are evaluated, so it
        // sees the values the condition has just added.
        showRows(massPriceLimitCondition(m_db.dialect(), m_s.companyId, ids, binds), binds);
    } catch (const DbError &e) {
        say(e.message(), QStringLiteral("Error"));
    }
}

// Clears the criteria and returns to the filter tab. The loaded rows stay until the next search.
void TSetProductsPrices_form::newClick()
{
    m_pages->setCurrentIndex(0);
    // Controls left as they are: the inputs of the first two work groups, the id list from
    // openForProducts, the site and the dates for the document picker. The inputs of the
    // percentage group are not listed and are cleared with the filters.
    static const QStringList kept{QStringLiteral("ToDo1"), QStringLiteral("ToDo2"), QStringLiteral("RoundToCombo"), QStringLiteral("lianiki"),
                                  QStringLiteral("xodriki"), QStringLiteral("markupLianiki"), QStringLiteral("markupXodriki"),
                                  QStringLiteral("plusLianikh"), QStringLiteral("plusXodrikh"), QStringLiteral("product_ids_hidden"),
                                  QStringLiteral("Site1_Edit"), QStringLiteral("VoucherDate1"), QStringLiteral("VoucherDate2")};
    // The kind of editor decides its neutral value. The map also holds labels from the work page;
    // they match none of the casts and keep their text.
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it) {
        QWidget *w = it.value();
        if (kept.contains(it.key()))
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *t = qobject_cast<QPlainTextEdit *>(w))
            t->clear();
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setCheckState(Qt::PartiallyChecked);
        else if (auto *d = qobject_cast<QDateEdit *>(w))
            d->setDate(noFilterDate());
        else if (auto *s = qobject_cast<QSpinBox *>(w))
            s->setValue(0);
        else if (auto *b = qobject_cast<QComboBox *>(w)) {
            const QString n = it.key();
            // Filter combos go back to their first entry, the combos of the percentage group to no
            // selection at all.
            b->setCurrentIndex(n == u"StartPrice" || n == u"EndPrice" || n == u"RoundForType3" ? -1 : 0);
        }
    }
    // The chosen document and web-shop category live in members, not in editors, so the loop does
    // not reach them. Left in place they would keep limiting the next search unseen.
    voucher_id = 0;
    m_ecomCategory = 0;
    if (auto *pick = findChild<QPushButton *>(QStringLiteral("SelectCategory_ecom")))
        pick->setText(QStringLiteral("Επιλογή Κατηγορίας"));
}

// Lets the user choose a purchase document from the given days as a criterion.
void TSetProductsPrices_form::cxButton1Click()
{
    // The earlier choice is dropped before the picker opens, so cancelling leaves the search
    // without a document.
    voucher_id = 0;
    auto *sel = qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("SelVoucher")));
    sel->clear();
    const QString a = dateOf(m_controls.value(QStringLiteral("VoucherDate1"))).toString(QStringLiteral("dd/MM/yyyy"));
    const QString b = dateOf(m_controls.value(QStringLiteral("VoucherDate2"))).toString(QStringLiteral("dd/MM/yyyy"));
    int picked = 0;
    // A pickDocument function, when set, takes the place of the dialog. With neither that function
    // nor a session nothing is picked and the criterion stays empty.
    if (pickDocument) {
        picked = pickDocument(2, a, b);
    } else if (const Session *s = Session::current()) {
        MainLookups lookups(m_db, *s);
        picked = lookups.Vouchers4EtiketesDialog(QString(), 2, a, b);
    }
    if (picked <= 0)
        return;
    voucher_id = picked;
    sel->setText(documentCaption(m_db, m_s.companyId, picked));
}

// Reads the six amount fields of the first two work groups into values. It stops at the first text
// that is not a number, tells the user which field it is and returns false; the caller must then
// not use values, which may be partly filled.
bool TSetProductsPrices_form::readValues(PriceValues &values)
{
    const QList<std::pair<QString, QVariant *>> fields{{QStringLiteral("lianiki"), &values.lianiki},
                                                       {QStringLiteral("xodriki"), &values.xodriki},
                                                       {QStringLiteral("markupLianiki"), &values.markupLianiki},
                                                       {QStringLiteral("markupXodriki"), &values.markupXodriki},
                                                       {QStringLiteral("plusLianikh"), &values.plusLianikh},
                                                       {QStringLiteral("plusXodrikh"), &values.plusXodrikh}};
    // Fields are read whether enabled or not, so wrong text in a field the current choice does not
    // use also stops the run.
    for (const auto &[name, out] : fields) {
        const QString text = qobject_cast<QLineEdit *>(m_controls.value(name))->text().trimmed();
        // An empty field becomes an invalid QVariant, which keeps it distinct from an entered 0.
        if (text.isEmpty()) {
            *out = QVariant();
            continue;
        }
        bool ok = false;
        const Money m = Money::fromString(text, &ok);
        if (!ok) {
            // The label's text serves as the field name in the message, without its colon: «Νέα
            // Τιμή Λιανικής :» becomes «Νέα Τιμή Λιανικής». It follows the choice, since the
            // handlers rename the label.
            const QString caption = qobject_cast<QLabel *>(m_controls.value(name + QStringLiteral("_lbl")))->text().remove(u':').trimmed();
            say(QStringLiteral("Το «%1» στο πεδίο «%2» δεν είναι αριθμός.").arg(text, caption), QStringLiteral("Error"));
            return false;
        }
        *out = m.toVariant();
    }
    return true;
}

// Returns the ids of the whole loaded result in row order. The selection in the grid plays no
// part; limitClick is the way to work on fewer products.
QList<qint64> TSetProductsPrices_form::resultIds() const
{
    QList<qint64> ids;
    if (!m_model)
        return ids;
    const int col = m_model->columnIndex(QStringLiteral("product_id"));
    for (int row = 0; row < m_model->rowCount(); ++row)
        ids << m_model->value(row, col).toLongLong();
    return ids;
}

// Common end of the three store buttons: applies the request to the loaded products, moves the bar
// and reports a failure. The outcome stays in m_lastRun. The model is not loaded again, so the
// grid shows the values of the last search until the next one.
void TSetProductsPrices_form::run(const PriceRunRequest &request, QPushButton *button)
{
    const QList<qint64> ids = resultIds();
    // The bar counts products: 250 rows give a range of 0 to 250. The lower limit of 1 avoids Qt's
    // busy bar when there are none.
    m_progress->setRange(0, qMax(1, int(ids.size())));
    m_progress->setValue(0);
    if (ids.isEmpty())
        return;
    button->setEnabled(false);
    // Events are processed during the run, and without this the grid would be repainted again and
    // again. It must be switched on again after the run, as must the button.
    m_grid->setUpdatesEnabled(false);
    m_lastRun = runPrices(m_db, m_s.userId, ids, request, [this](int done) {
        m_progress->setValue(done);
        // The bar moves and the window repaints between calls; typing waits for the end.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (afterProduct)
            afterProduct(done);
    });
    m_grid->setUpdatesEnabled(true);
    button->setEnabled(true);
    if (!m_lastRun.ok()) {
        // The result names the failed product by id, so its code is looked up in the rows for the
        // message. It stays empty if the id is not among them.
        QString code;
        const int col = m_model->columnIndex(QStringLiteral("product_id"));
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_model->value(row, col).toLongLong() == m_lastRun.failedProduct)
                code = m_model->value(row, m_model->columnIndex(QStringLiteral("product_code"))).toString();
        say(m_lastRun.message(code), QStringLiteral("Error"));
    }
}

// Direct entry: the position of the choice and the typed amounts make up the request. Nothing is
// written when no action is chosen or a field is not a number.
void TSetProductsPrices_form::store_btn1Click()
{
    auto *toDo = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("ToDo1")));
    PriceValues values;
    if (toDo->currentIndex() < 0 || !readValues(values))
        return;
    run(entryRun(toDo->currentIndex(), values), qobject_cast<QPushButton *>(control(QStringLiteral("store_btn1"))));
}

void TSetProductsPrices_form::store_btn2Click()
{
    auto *toDo = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("ToDo2")));
    PriceValues values;
    if (toDo->currentIndex() < 0 || !readValues(values))
        return;
    // Same path as the entries, with the rounding added by its position in the list.
    run(calculationRun(toDo->currentIndex(), qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("RoundToCombo")))->currentIndex(), values),
        qobject_cast<QPushButton *>(control(QStringLiteral("store_btn2"))));
}

// Writes a percentage of one price level into another. It reads its own field instead of using
// readValues, so wrong text in the other two groups does not stop it.
void TSetProductsPrices_form::store_btn3Click()
{
    const QString text = qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("Percentage")))->text().trimmed();
    // Money::fromString is not called for an empty field, so ok starts as true in that case. Empty
    // text then counts as a default Money and not as an error.
    bool ok = text.isEmpty();
    const Money pct = text.isEmpty() ? Money() : Money::fromString(text, &ok);
    if (!ok) {
        say(QStringLiteral("Το «%1» στο πεδίο «Ποσοστό» δεν είναι αριθμός.").arg(text), QStringLiteral("Error"));
        return;
    }
    const auto request = percentageRun(qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("StartPrice")))->currentIndex(),
                                       qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("EndPrice")))->currentIndex(), pct,
                                       qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("RoundForType3")))->currentIndex());
    // percentageRun gives no request when its inputs are incomplete, for example while a price
    // level is still at -1, and the user is told what is missing.
    if (!request) {
        say(percentageMissingMessage());
        return;
    }
    run(*request, qobject_cast<QPushButton *>(control(QStringLiteral("store_btn3"))));
}

// Sends the selected products to the label form. At least one row must be selected.
void TSetProductsPrices_form::printLabels_btnClick()
{
    if (!m_model || m_grid->selectedRows().isEmpty()) {
        say(QStringLiteral("Δεν έχετε επιλέξει προϊόντα για εκτύπωση."));
        return;
    }
    // As many labels as each product has in stock.
    QString xml;
    // Builds the XML from two columns of the selected rows, the id and the stock quantity. A false
    // result ends the printing before a form is opened.
    if (!SelectedIdValuesAsXml(m_grid, QStringLiteral("product_id"), QStringLiteral("product_TotalQuantity"), false, xml))
        return;
    if (QWidget *form = FormRegistry::global().create(QStringLiteral("TLabels_Form"))) {
        FormWindows::showInArea(form, this);
        // The form is known here as a plain QWidget, so its method is called by name. The compiler
        // does not check the name or the argument type; a mismatch makes the call fail at run time
        // with a warning.
        QMetaObject::invokeMethod(form, "addLabels", Q_ARG(QString, xml));
    }
}

// Chooses the web-shop category used as a criterion. The picker is driven by method names, and it
// has to be given its type before it is shown and asked for its values while it still exists.
void TSetProductsPrices_form::SelectCategory_ecomClick()
{
    // Created without owner and freed here; type 1 only returns the choice.
    std::unique_ptr<QWidget> picker(FormRegistry::global().create(kEcomCategoryPicker));
    if (!picker)
        return;
    QMetaObject::invokeMethod(picker.get(), "Set_Products_ids", Q_ARG(QString, QString()));
    QMetaObject::invokeMethod(picker.get(), "Set_Type", Q_ARG(int, 1));
    int result = 0;
    QMetaObject::invokeMethod(picker.get(), "ShowMyModal", Q_RETURN_ARG(int, result));
    // Any result other than 1 leaves the earlier category and the button text untouched.
    if (result != 1)
        return;
    int id = 0;
    QString title;
    QMetaObject::invokeMethod(picker.get(), "Get_CTID", Q_RETURN_ARG(int, id));
    QMetaObject::invokeMethod(picker.get(), "Get_ctcpTitle", Q_RETURN_ARG(QString, title));
    if (id <= 0)
        return;
    m_ecomCategory = id;
    if (auto *pick = findChild<QPushButton *>(QStringLiteral("SelectCategory_ecom")))
        pick->setText(title.isEmpty() ? QString::number(id) : title);
}

// Fills the category field from the Magento picker. Cancelling keeps the text that was there.
void TSetProductsPrices_form::categories_editEllipsisClick()
{
    auto *site = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("Site1_Edit")));
    // Read again at each opening, because the user may have changed the site while the picker was
    // kept. Without a site the id is 0.
    Selected_SiteID = site ? site->currentData().toInt() : 0;
    // One picker for the form's life, so it keeps its values between openings.
    if (!m_magePicker)
        m_magePicker.reset(FormRegistry::global().create(kMageCategoryPicker));
    if (!m_magePicker)
        return;
    QMetaObject::invokeMethod(m_magePicker.get(), "Set_Products_ids", Q_ARG(QString, QString()));
    QMetaObject::invokeMethod(m_magePicker.get(), "Set_SiteID", Q_ARG(int, Selected_SiteID));
    QMetaObject::invokeMethod(m_magePicker.get(), "Set_CategoriesString", Q_ARG(QString, QString()));
    int result = 0;
    QMetaObject::invokeMethod(m_magePicker.get(), "ShowMyModal", Q_RETURN_ARG(int, result));
    if (result != 1)
        return;
    QString ids;
    QMetaObject::invokeMethod(m_magePicker.get(), "Get_CategoriesString", Q_RETURN_ARG(QString, ids));
    // The chosen list replaces the field's text and is not added to it.
    qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("categories_edit")))->setText(ids);
}

// Goes through close(), so the layout is stored in closeEvent just as when the window is closed by
// its frame.
void TSetProductsPrices_form::close_btnClick() { close(); }

void TSetProductsPrices_form::closeEvent(QCloseEvent *event)
{
    // The layout is stored here and not in the destructor, which starts by taking the model away
    // from the grid. A form closed before its first search stores nothing.
    layouts(1);
    ModuleForm::closeEvent(event);
}

// accessAllowed looks the form up in the registry by this class name, so without the registration
// access would be refused for everyone.
KOVIRA_REGISTER_FORM(TSetProductsPrices_form);

} // namespace kovira
