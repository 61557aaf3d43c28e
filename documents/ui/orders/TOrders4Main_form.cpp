/*
 * Shows a shop's customer orders as a board of stages, each with a grid of orders and a grid of
 * the focused order's lines. The first show fills the filter lists, reads the parameters and
 * restores the grid layouts before RefreshAllData loads all stages in one read; showLines then
 * picks lines from the rows held in memory. Moves, SMS and the menu's dialogs act on the focused
 * or selected orders and reload the board when the data may have changed. Database work started by
 * the user mostly goes through runAction, which turns a DbError into a message. An optional
 * countdown repeats the reload while the window is open.
 */
#include "documents/ui/orders/TOrders4Main_form.h"
#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/procedures/SessionProcedures.h"
#include "core/types/Money.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridDelegate.h"
#include "core/ui/grid/GridSelection.h"
#include "core/ui/grid/GridServices.h"
#include "database/DbError.h"
#include "documents/model/launch/DocumentLaunchers.h"
#include "documents/model/session/EntryFormLock.h"
#include "documents/procedures/orders/BoardProcedures.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "documents/ui/settlement/ShowVoucherTransactions.h"
#include "parties/procedures/CustomerSearchDecl.h"
#include "products/procedures/ProductProceduresDecl.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

namespace {

// The captions and messages here are Greek literals, so they must be decoded as UTF-8; Latin-1 is
// used just for field and object names.
QString u8(const char *t) { return QString::fromUtf8(t); }

// Makes one grid column that is visible, without a total and with two decimals unless told
// otherwise. Every column is read-only, since the board changes orders through procedures and not
// through cell editing.
GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool visible = true, SummaryKind sum = SummaryKind::None,
               int decimals = 2)
{
    GridColumn c(QString::fromLatin1(field), u8(caption), type);
    c.visible = visible;
    c.summary = sum;
    c.decimals = decimals;
    c.readOnly = true;
    return c;
}

// The field names do double duty: modelRows looks them up in the query's result, and the menu
// actions read them back from the focused row. The hidden columns at the end carry the ids those
// actions need, so removing one breaks an action although nothing visible changes.
QList<GridColumn> orderColumns()
{
    using T = ColumnType;
    using S = SummaryKind;
    // No_Days_OLD is what the row colours are chosen from, in both AgeDelegate and rowColour.
    return {col("Voucher_Date", "Ημερομηνία", T::Date),
            col("Voucher_time", "Ώρα", T::Text),
            col("No_Days_OLD", "Ημέρες", T::Integer),
            col("Parastatiko", "Παραστατικό"),
            col("Voucher_Customer_Name", "Όνομα"),
            col("Voucher_SumDetails", "Ποσότητα", T::Decimal),
            col("Voucher_TotalValue", "Συνολική Αξία", T::Money, true, S::Sum),
            col("Voucher_TotalValuePaid", "Εξοφλημένο", T::Money, true, S::Sum),
            col("Ypoloipo", "Υπόλοιπο", T::Money, true, S::Sum),
            col("Salesman_Name", "Πωλητής", T::Text, false),
            col("Voucher_WeekDay", "Ημέρα", T::Text, false),
            col("VoucherMore_Memo", "Επιπλέον Παρατηρήσεις"),
            col("VoucherMore_SMSCheck", "SMS", T::Bool),
            col("Voucher_DateOfDelivery", "Ημερομηνία Παράδοσης", T::Date),
            col("Days_Late", "Ημέρες Καθυστέρησης"),
            col("voucher_EnvelopeNumber", "Αρ. Φακέλου"),
            col("Storage_Title", "Αποθήκη"),
            col("Customer_Code", "Κωδικός Πελάτη", T::Text, false),
            col("Customer_CellPhone", "Κινητό Πελάτη", T::Text, false),
            col("shipmentways_title", "Τρόπος Αποστολής", T::Text, false),
            col("paymentway_title", "Τρόπος Πληρωμής", T::Text, false),
            col("VoucherState_Title", "Κατάσταση", T::Text, false),
            col("Reference", "Αναφορά", T::Text, false),
            col("Insurance_Title", "Ασφάλεια"),
            col("Voucher_info", "Παρατηρήσεις"),
            col("Voucher_id", "Voucher_id", T::Integer, false),
            col("Customer_id", "Customer_id", T::Integer, false),
            col("Voucher_StaticID", "Voucher_StaticID", T::Integer, false),
            col("VoucherCode_Code", "VoucherCode_Code", T::Text, false),
            col("Voucher_VoucherState_id", "Voucher_VoucherState_id", T::Integer, false),
            col("Voucher_ShopStorage_id", "Voucher_ShopStorage_id", T::Integer, false)};
}

// Parastatiko is hidden here but must stay, because showLines groups by it when the board is
// expanded. VoucherDetail_Convertedq is the one column shown without decimals.
QList<GridColumn> lineColumns()
{
    using T = ColumnType;
    return {col("Manufacturer_name", "Κατασκευαστής"),
            col("voucherdetail_productdescription", "Προϊόν"),
            col("voucherdetail_productprice", "Τιμή μονάδας", T::Money),
            col("voucherdetail_quantity", "Ποσότητα", T::Decimal),
            col("VoucherDetail_finalPrice", "Τελική αξία", T::Money),
            col("VoucherDetail_Convertedq", "Τιμολ.Ποσ.", T::Decimal, true, SummaryKind::None, 0),
            col("Product_Position", "Θέση"),
            col("Suppliers_LastName", "Επωνυμία Προμηθευτή"),
            col("voucherdetail_discountpercentage", "Ποσ. Έκπτωσης", T::Decimal),
            col("voucherdetail_discountvalue", "Αξία Έκπτωσης", T::Money),
            col("Parastatiko", "Παραστατικό", T::Text, false),
            col("VoucherDetail_Voucher_id", "VoucherDetail_Voucher_id", T::Integer, false),
            col("VoucherDetail_id", "VoucherDetail_id", T::Integer, false)};
}

// What differs between stages in looks alone: header texts, header colour and the object names of
// the two grids.
struct StageLook {
    const char *title, *subtitle;
    QColor colour;
    const char *grid, *lines;
};
// Indexed by stage number, the same index used for m_stages and for the rows and lines that
// readBoard returns, so the order of entries is the order in which an order advances.
const StageLook kStages[docs::board::Stages] = {
    {"Νέες παραγγελίες πελατών", "Εμφανίζονται όλες οι νέες παραγγελίες.", QColor(255, 127, 128), "Orders0_grid", "Orders0_gridDBTableView2"},
    {"Παραγγελίες σε επεξεργασία", "Εμφανίζονται οι παραγγελίες τις οποίες έχουμε προωθήσει στους προμηθευτές μας.", QColor(0xA6, 0xCA, 0xF0),
     "Orders1_grid", "cxGridDBTableView2"},
    {"Προς παράδοση", "Εμφανίζονται οι έτοιμες παραγγελίες προς παράδοση στον τελικό καταναλωτή.", QColor(0xB9, 0xD1, 0xEA), "Orders2_grid",
     "cxGridDBTableView4"},
};

// The model's rows from a result: each column by its field, a few shown as the board shows them.
QList<QVariantList> modelRows(const ResultSet &r, const QList<GridColumn> &columns, const QHash<qint64, QString> &storages = {})
{
    // Position of each model column in the result, looked up once rather than for every row. A
    // negative position means the result lacks that field, and its cells are then left empty or
    // given a default instead of being read out of range.
    QList<int> map;
    for (const GridColumn &c : columns)
        map << r.column(c.field);
    // The storage title is not read from the result: the row's storage id is looked up in the
    // storages map. An id missing from the map gives an empty title.
    const int storage = r.column(QStringLiteral("Voucher_ShopStorage_id"));
    QList<QVariantList> out;
    out.reserve(r.rows.size());
    for (const QVariantList &row : r.rows) {
        QVariantList v;
        v.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            // Each pass appends exactly one value, so cell i always belongs to column i. Four
            // fields are converted on the way; for instance a null or absent
            // VoucherDetail_Convertedq becomes 0, while other absent fields stay null.
            const QString &f = columns.at(i).field;
            if (f == QLatin1String("Days_Late"))
                v << docs::board::daysLateText(map.at(i) >= 0 ? row.at(map.at(i)) : QVariant());
            else if (f == QLatin1String("Storage_Title"))
                v << (storage >= 0 ? QVariant(storages.value(row.at(storage).toLongLong())) : QVariant());
            else if (f == QLatin1String("Voucher_time")) {
                // Only hours and minutes are kept, so a time of 09:05:30 shows as 09:05. A value
                // that does not convert to a valid date and time leaves the cell empty.
                const QDateTime t = map.at(i) >= 0 ? row.at(map.at(i)).toDateTime() : QDateTime();
                v << (t.isValid() ? QVariant(t.toString(QStringLiteral("HH:mm"))) : QVariant());
            } else if (f == QLatin1String("VoucherDetail_Convertedq"))
                v << (map.at(i) >= 0 && !row.at(map.at(i)).isNull() ? row.at(map.at(i)) : QVariant(0));
            else
                v << (map.at(i) >= 0 ? row.at(map.at(i)) : QVariant());
        }
        out << v;
    }
    return out;
}

// The age colours of a master grid; selected cells keep the selection's colours.
class AgeDelegate : public GridDelegate {
public:
    // Keeps the form and not a copy of its bands: the delegate is made during construction, while
    // the bands are read later in firstShow, and painting must see the loaded ones.
    AgeDelegate(TOrders4Main_form *form, int stage, QObject *parent) : GridDelegate(parent), m_form(form), m_stage(stage) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base class fills the option first; the age colours are then laid over its result and
        // would be overwritten in the opposite order.
        GridDelegate::initStyleOption(option, index);
        if (option->state & QStyle::State_Selected)
            return;
        const GridTableModel *m = m_form->ordersModel(m_stage);
        const int age = m->columnIndex(QStringLiteral("No_Days_OLD"));
        if (age < 0)
            return;
        // The age is taken from the same row through the index's own model, whichever column is
        // being painted, so the whole row gets one colour.
        const QVariant d = index.model()->index(index.row(), age, index.parent()).data(Qt::EditRole);
        // No matching band leaves the grid's own colours. With a band the text is forced to black,
        // so it does not depend on the theme's text colour over the band's background.
        if (const auto c = m_form->bands.colourFor(d)) {
            option->backgroundBrush = *c;
            option->palette.setColor(QPalette::Text, Qt::black);
        }
    }

private:
    TOrders4Main_form *m_form;
    int m_stage;
};

} // namespace

// Uses the application's shared database and the current session, which is dereferenced here, so a
// session must exist before the form is created this way.
TOrders4Main_form::TOrders4Main_form(QWidget *parent) : TOrders4Main_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

// Works on the given database and session, held by the form for its whole life. No data is read
// here; that waits for the first show.
TOrders4Main_form::TOrders4Main_form(Database &db, Session &session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("Orders4Main_form"));
    setWindowTitle(u8("Παρακολούθηση παραγγελιών"));
    // Questions, notices and errors go through these three replaceable functions, so a caller can
    // answer them without a dialog opening. They are set before build so that they are ready for
    // whatever the controls trigger.
    ask = [this](const QString &t) { return confirmDialog(this, t); };
    tell = [this](const QString &t) { messageDialog(this, t); };
    fail = [this](const QString &t) { errorDialog(this, t); };
    build();
}

TOrders4Main_form::~TOrders4Main_form() = default;

// Lays out, from top to bottom, the filter bar, the stages in a vertical splitter and the
// countdown panel. The splitter takes all spare height.
void TOrders4Main_form::build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);
    buildFilters(this);
    root->addWidget(m_filters);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("Orders4Main_splitter"));
    for (int i = 0; i < docs::board::Stages; ++i)
        buildStage(i, split);
    root->addWidget(split, 1);

    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("CountDownPanel"));
    auto *bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(4, 0, 4, 0);
    bl->addWidget(new QLabel(u8("Χρόνος για Ανανέωση : "), bottom));
    m_panelD = new QFrame(bottom);
    m_panelD->setObjectName(QStringLiteral("panelD"));
    m_panelD->setMinimumSize(90, 28);
    bl->addWidget(m_panelD);
    bl->addStretch(1);
    // Stays hidden until startCountDown finds that the session asks for automatic refresh.
    bottom->hide();
    m_countDownPanel = bottom;
    root->addWidget(bottom);

    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
}

// Builds the filter bar, hidden at first. Changing a filter does not reload the board by itself;
// the values count from the next RefreshAllData on.
void TOrders4Main_form::buildFilters(QWidget *parent)
{
    m_filters = new QFrame(parent);
    m_filters->setObjectName(QStringLiteral("Panel2"));
    auto *l = new QHBoxLayout(m_filters);
    l->addWidget(new QLabel(u8("Αποθηκευτικός Χώρος :"), m_filters));
    m_storage = new QComboBox(m_filters);
    m_storage->setObjectName(QStringLiteral("Storage_cb"));
    l->addWidget(m_storage);
    l->addWidget(new QLabel(u8("Κατηγορία Προϊόντος :"), m_filters));
    m_category = new QComboBox(m_filters);
    m_category->setObjectName(QStringLiteral("Category_cb"));
    l->addWidget(m_category);
    auto *clearCategory = new QShortcut(QKeySequence(Qt::Key_Delete), m_category);
    // Limits the Delete key to the combo while it has the focus; with a wider context it would
    // compete with Delete in the customer and product text fields.
    clearCategory->setContext(Qt::WidgetShortcut);
    // Index 0 is the blank entry that firstShow puts first, meaning no category.
    connect(clearCategory, &QShortcut::activated, this, [this] { m_category->setCurrentIndex(0); });
    // Adds a label, a text field and a button for one lookup. The field pointer is taken by
    // reference because the member itself must be set; id points to the form's member that holds
    // the chosen record. Enter in the field and the button both run the same pick method.
    auto addPicker = [&](const char *label, const char *name, QLineEdit *&edit, void (TOrders4Main_form::*pick)(), qint64 *id) {
        l->addWidget(new QLabel(u8(label), m_filters));
        edit = new QLineEdit(m_filters);
        edit->setObjectName(QLatin1String(name));
        l->addWidget(edit);
        auto *b = new QToolButton(m_filters);
        b->setObjectName(QLatin1String(name) + QStringLiteral("_btn"));
        b->setText(QStringLiteral("..."));
        l->addWidget(b);
        connect(b, &QToolButton::clicked, this, pick);
        connect(edit, &QLineEdit::returnPressed, this, pick);
        // Emptying the text is what removes the filter, so the stored id goes back to 0 with it.
        // The lambda keeps the id pointer, not the local reference, because it runs long after
        // this function has returned.
        connect(edit, &QLineEdit::textChanged, this, [id](const QString &t) {
            if (t.isEmpty())
                *id = 0;
        });
    };
    addPicker("Πελάτης :", "Customer_txt", m_customer, &TOrders4Main_form::pickCustomer, &m_customerId);
    addPicker("Προϊόν :", "Product_txt", m_product, &TOrders4Main_form::pickProduct, &m_productId);
    auto *clear = new QPushButton(u8("Καθαρισμός"), m_filters);
    clear->setObjectName(QStringLiteral("ClearFilters_btn"));
    // Clearing the two texts also zeroes their ids through textChanged. The storage choice is
    // kept, and the board is not reloaded until a refresh.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_category->setCurrentIndex(0);
        m_customer->clear();
        m_product->clear();
    });
    l->addWidget(clear);
    auto *apply = new QPushButton(u8("Ανανέωση"), m_filters);
    apply->setObjectName(QStringLiteral("cxButton2"));
    connect(apply, &QPushButton::clicked, this, [this] {
        RefreshAllData();
        m_filters->hide();
    });
    l->addWidget(apply);
    l->addStretch(1);
    m_filters->hide();
}

// Creates the header, the two grids and the models of stage i and connects them. The handlers
// capture the stage number and look the stage up again when they run.
void TOrders4Main_form::buildStage(int i, QWidget *parent)
{
    Stage &st = m_stages[i];
    const StageLook &look = kStages[i];
    st.panel = new QFrame(parent);
    st.panel->setObjectName(QStringLiteral("Stage%1_panel").arg(i));
    auto *v = new QVBoxLayout(st.panel);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *head = new QFrame(st.panel);
    head->setObjectName(QStringLiteral("Stage%1_header").arg(i));
    // Without this the frame would not paint the Window colour set in its palette below.
    head->setAutoFillBackground(true);
    QPalette pal = head->palette();
    pal.setColor(QPalette::Window, look.colour);
    pal.setColor(QPalette::WindowText, Qt::black);
    head->setPalette(pal);
    auto *h = new QHBoxLayout(head);
    h->setContentsMargins(6, 2, 6, 2);
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(u8(look.title), head);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    title->setFont(bold);
    titles->addWidget(title);
    titles->addWidget(new QLabel(u8(look.subtitle), head));
    h->addLayout(titles, 1);
    h->addWidget(new QLabel(u8("Αρ. Παραγγελιών:"), head));
    st.count = new QLabel(QStringLiteral("0"), head);
    st.count->setObjectName(QStringLiteral("Count%1_lbl").arg(i));
    st.count->setFont(bold);
    h->addWidget(st.count);
    // Adds a button to the header and returns it, so the caller can connect it in the same
    // statement. The object name is what identifies the button from outside.
    auto button = [&](const QString &name, const QString &text) {
        auto *b = new QPushButton(text, head);
        b->setObjectName(name);
        h->addWidget(b);
        return b;
    };
    // These buttons act on the whole board, so they appear once, in the first stage's header; the
    // export button below belongs to its own stage.
    if (i == 0) {
        connect(button(QStringLiteral("Refresh_btn"), u8("Ανανέωση")), &QPushButton::clicked, this, &TOrders4Main_form::RefreshAllData);
        connect(button(QStringLiteral("selectShop"), u8("Φίλτρα")), &QPushButton::clicked, this, [this] { m_filters->setVisible(!m_filters->isVisible()); });
        connect(button(QStringLiteral("Expand_btn"), u8("Ανάπτυξη όλων")), &QPushButton::clicked, this, &TOrders4Main_form::expandAll);
        connect(button(QStringLiteral("Collapse_btn"), u8("Σύμπτυξη όλων")), &QPushButton::clicked, this, &TOrders4Main_form::collapseAll);
    }
    connect(button(QStringLiteral("Export%1_btn").arg(i), u8("Εξαγωγή")), &QPushButton::clicked, this, [this, i] { ExportGridToExcel(m_stages[i].orders); });
    v->addWidget(head);

    auto *split = new QSplitter(Qt::Horizontal, st.panel);
    // The models are owned by the form and the grids by the splitter, so neither is deleted by
    // hand.
    st.orderModel = new GridTableModel(orderColumns(), this);
    st.orders = new DataGrid(split);
    st.orders->setObjectName(QLatin1String(look.grid));
    st.orders->setModel(st.orderModel);
    st.lineModel = new GridTableModel(lineColumns(), this);
    st.lines = new DataGrid(split);
    st.lines->setObjectName(QLatin1String(look.lines));
    st.lines->setModel(st.lineModel);
    for (DataGrid *g : {st.orders, st.lines}) {
        g->setUserName(m_session.Username);
        g->setSpreadsheetFormat(m_session.XLSorXLSX);
        // Several orders can be selected, which moveOrders, sendSms and the export by manufacturer
        // rely on. Other menu actions use the focused row alone.
        g->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
        g->view()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    v->addWidget(split, 1);
    // Each stage needs its own delegate, since it finds the age column through the model of the
    // stage it was made for.
    st.orders->view()->setItemDelegate(new AgeDelegate(this, i, st.orders->view()));
    // Moving the focus refills the line grid from rows already loaded, without another query.
    connect(st.orders, &DataGrid::focusedRowChanged, this, [this, i] { showLines(i); });
    // The count follows the grid's filter, so it tells how many orders are visible and not how
    // many were loaded.
    connect(st.orders, &DataGrid::filterChanged, this, [this, i] { m_stages[i].count->setText(QString::number(m_stages[i].orders->filteredRowCount())); });

    st.orders->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Cuts the grid's own handling of this signal before connecting ours; otherwise both would
    // answer the same right click.
    disconnect(st.orders->view(), &QWidget::customContextMenuRequested, st.orders, nullptr);
    connect(st.orders->view(), &QWidget::customContextMenuRequested, this, [this, i](const QPoint &pos) {
        // A null menu means no order is focused, so nothing pops up.
        if (QMenu *menu = stageMenu(i)) {
            // The menu is built afresh for each click and popup returns at once, so it has to
            // delete itself on closing.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_stages[i].orders->view()->viewport()->mapToGlobal(pos));
        }
    });
}

DataGrid *TOrders4Main_form::ordersGrid(int stage) const { return m_stages.at(stage).orders; }
DataGrid *TOrders4Main_form::linesGrid(int stage) const { return m_stages.at(stage).lines; }
GridTableModel *TOrders4Main_form::ordersModel(int stage) const { return m_stages.at(stage).orderModel; }
GridTableModel *TOrders4Main_form::linesModel(int stage) const { return m_stages.at(stage).lineModel; }
QLabel *TOrders4Main_form::countLabel(int stage) const { return m_stages.at(stage).count; }

// Selects the storage entry whose data is this shop. A shop that is not in the list leaves the
// current choice as it is, whereas setCategory falls back to the blank entry.
void TOrders4Main_form::setShop(qint64 shop)
{
    const int at = m_storage->findData(shop);
    if (at >= 0)
        m_storage->setCurrentIndex(at);
}

void TOrders4Main_form::setCategory(qint64 category)
{
    const int at = m_category->findData(category);
    m_category->setCurrentIndex(at >= 0 ? at : 0);
}

// Sets the filter from a customer id and shows the name. The old filter is dropped first, so a
// zero or negative id, or a customer that is not found, leaves the board unfiltered by customer.
void TOrders4Main_form::setCustomerFilter(qint64 customer)
{
    m_customer->setText(QString());
    // Needed besides clearing the text: setText sends no textChanged when the field is already
    // empty, and the id would then survive.
    m_customerId = 0;
    if (customer <= 0)
        return;
    const ResultSet r = proc::SelectCustomer(m_db, {.Company_ID = m_session.Company_ID, .User_ID = m_session.User_ID, .Customer_ID = customer,
                                                    .Customer_Type = 1, .Customer_SearchString = QString(), .Search_Type = 0})
                            .resultSet(0);
    if (r.rows.isEmpty())
        return;
    m_customer->setText(r.value(0, QStringLiteral("Customer_lastname")).toString() + u' ' + r.value(0, QStringLiteral("Customer_Firstname")).toString());
    // The id comes from the row that was found, and is set after the text, because an empty text
    // would reset it to 0.
    m_customerId = r.value(0, QStringLiteral("Customer_id")).toLongLong();
}

// Works as setCustomerFilter does: clear, look up by id, then text before id.
void TOrders4Main_form::setProductFilter(qint64 product)
{
    m_product->setText(QString());
    m_productId = 0;
    if (product <= 0)
        return;
    const ResultSet r = proc::SelectProduct(m_db, {.Company_id = m_session.Company_ID, .User_ID = m_session.User_ID, .Product_ID = product,
                                                   .Product_SearchString = QString(), .Search_Type = 0})
                            .resultSet(0);
    if (r.rows.isEmpty())
        return;
    m_product->setText(r.value(0, QStringLiteral("Product_Title")).toString());
    m_productId = r.value(0, QStringLiteral("Product_id")).toLongLong();
}

// Opens the customer lookup with the typed text as its start. A result below 1 means nothing was
// chosen and leaves the present filter untouched.
void TOrders4Main_form::pickCustomer()
{
    runAction([this] {
        const int id = MainLookups(m_db, m_session).CustomersDialog(m_customer->text());
        if (id >= 1)
            setCustomerFilter(id);
    });
}

void TOrders4Main_form::pickProduct()
{
    runAction([this] {
        const int id = MainLookups(m_db, m_session).ProductsDialog(m_product->text());
        if (id >= 1)
            setProductFilter(id);
    });
}

// Gathers the current choices for readBoard. The blank combo entries carry no data, which converts
// to 0, the same value the customer and product ids have when unset.
docs::board::Filters TOrders4Main_form::filters() const
{
    docs::board::Filters f;
    f.user = m_session.User_ID;
    f.company = m_session.Company_ID;
    f.shop = m_storage->currentData().toLongLong();
    f.category = m_category->currentData().toLongLong();
    f.customer = m_customerId;
    f.product = m_productId;
    return f;
}

void TOrders4Main_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    // A window can be shown many times, for instance after being hidden; the lists, layouts and
    // timer must be set up only once.
    if (!m_shown) {
        m_shown = true;
        firstShow();
    }
}

// The order matters: the lists must be filled before the shop can be selected, and the bands,
// layouts and filters must be in place before the first load. The countdown comes last, so its
// period starts after the board has data.
void TOrders4Main_form::firstShow()
{
    if (QMdiSubWindow *sub = FormWindows::subWindowOf(this))
        sub->move(0, 0);
    m_filters->hide();
    // The storage list: its value is the storage's shop.
    m_storage->clear();
    // When LockStorages is 1 there is no blank entry, so the user cannot clear the choice and must
    // stay on one of the listed storages.
    if (m_session.LockStorages != 1)
        m_storage->addItem(QString(), QVariant());
    for (const auto &[shop, title] : docs::board::boardStorages(m_db, m_session.Company_ID, m_session.User_Shops2See_Ids))
        m_storage->addItem(title, shop);
    // Starts on the user's own shop; if it is not among the storages offered, the combo keeps its
    // first entry.
    setShop(m_session.User_Shop_Id.toLongLong());
    m_category->clear();
    m_category->addItem(QString(), QVariant());
    for (const auto &[id, title] : lists::productCategories(m_db, m_session.Company_ID, lists::By::Title))
        m_category->addItem(title, id);

    auto parameter = [this](const QString &code) {
        return proc::SelectParameter(m_db, {.User_id = m_session.User_ID, .Parameter_Code = code, .Company_id = m_session.Company_ID});
    };
    // If reading fails, the error is reported and the remaining values keep their defaults, but
    // the window still goes on to load its layouts and orders.
    runAction([&] {
        const ProcResult edit = parameter(QStringLiteral("EditSalesVouchers"));
        EditSalesVouchers = edit.output(QStringLiteral("@Value1")).toString();
        AlwaysEditSalesVouchersCodes = edit.output(QStringLiteral("@Value2")).isNull() ? QString() : edit.output(QStringLiteral("@Value2")).toString();
        // Results by parameter code, so a code is read once however many of its values are asked
        // for: asking one code for columns 1 and 2 makes one call and takes @Value1 and @Value2
        // from the same result.
        QHash<QString, ProcResult> read;
        bands = docs::board::AgeBands::read([&](const QString &code, int column) {
            if (!read.contains(code))
                read.insert(code, parameter(code));
            return read.value(code).output(QStringLiteral("@Value%1").arg(column));
        });
    });
    const QString file = tableLayoutFile(m_session.Username);
    // Mode 2 here is the counterpart of mode 1 in closeEvent. Both must build the same key, such
    // as Orders4Main0 for the first stage, or a saved layout would not be found again.
    for (int i = 0; i < docs::board::Stages; ++i)
        StoreRestoreGridLayout(2, file, m_stages[i].orders, QStringLiteral("Orders4Main%1").arg(i));
    RefreshAllData();
    startCountDown();
}

// Starts the automatic refresh if the session's setting allows it. A message about the setting can
// be shown whether or not the timer starts; without a start the panel stays hidden and cTimerD is
// not created.
void TOrders4Main_form::startCountDown()
{
    const docs::board::RefreshPeriod period = docs::board::refreshPeriod(m_session.RefreshOrdersFrequency);
    if (!period.message.isEmpty())
        tell(period.message);
    if (!period.start)
        return;
    m_minutes = period.minutes;
    m_countDownPanel->show();
    cTimerD = new TCountDown(m_panelD);
    cTimerD->setObjectName(QStringLiteral("cTimerD"));
    // A clock supplied from outside replaces the timer's own, and has to be set before the timer
    // is started.
    if (clock)
        cTimerD->setClock(clock);
    connect(cTimerD, &TCountDown::expired, this, &TOrders4Main_form::panelDExit);
    cTimerD->setAnalogClock(false);
    // The period is given as hours, minutes and seconds, so 5 minutes becomes 0, 5, 0. Time and
    // mode are set before startTimer.
    cTimerD->SetStartTimeHMS(0, quint16(m_minutes), 0);
    cTimerD->setRunmode(TCountDown::CountDown);
    cTimerD->startTimer();
}

// Runs when the countdown expires: reloads first and only then winds the timer up again, so a slow
// reload does not eat into the next period.
void TOrders4Main_form::panelDExit()
{
    RefreshAllData();
    if (!cTimerD)
        return;
    cTimerD->SetStartTimeHMS(0, quint16(m_minutes), 0);
    cTimerD->setRunmode(TCountDown::CountDown);
    cTimerD->startTimer();
}

// Runs an action and reports a DbError through fail. The rest of the action is skipped, yet the
// caller continues after this call, so a caller that depends on success must track it itself, as
// sendSms does. Other exceptions pass through. When calls are nested the inner one reports, and
// the outer sees no error.
void TOrders4Main_form::runAction(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DbError &e) {
        fail(e.message());
    }
}

// Reloads every stage with the current filters. Both reads come before any model is touched, so a
// failed read leaves the old rows on the board.
void TOrders4Main_form::RefreshAllData()
{
    runAction([this] {
        // Titles by storage id, used by modelRows to fill the Storage_Title column.
        QHash<qint64, QString> storages;
        for (const auto &[id, title] : lists::storages(m_db, m_session.Company_ID))
            storages.insert(id.toLongLong(), title);
        const docs::board::BoardRows rows = docs::board::readBoard(m_db, filters());
        for (int i = 0; i < docs::board::Stages; ++i) {
            Stage &st = m_stages[i];
            // Must be read before setRows, since the focus belongs to the rows about to be
            // replaced. Orders are matched by id because their row numbers can change between
            // loads.
            const QVariant focused = st.orders->focusedValue(QStringLiteral("Voucher_id"));
            st.orderModel->setRows(modelRows(rows.orders[i], st.orderModel->columns(), storages));
            // The lines of all the stage's orders are kept as read; showLines selects from them
            // whenever the focus moves.
            st.allLines = rows.lines[i];
            // Counted after the new rows are in, and with the grid's filter applied, to agree with
            // the filterChanged handler.
            st.count->setText(QString::number(st.orders->filteredRowCount()));
            // The order focused before stays focused; else the first, whose lines show.
            int at = st.orderModel->rowCount() > 0 ? 0 : -1;
            for (int r = 0; r < st.orderModel->rowCount(); ++r)
                if (focused.isValid() && st.orderModel->value(r, st.orderModel->columnIndex(QStringLiteral("Voucher_id"))) == focused)
                    at = r;
            if (at >= 0)
                st.orders->setFocusedRow(at);
            // Called even when the focus did not move or the stage has no orders, so that lines
            // from the previous load never remain.
            showLines(i);
        }
    });
}

// Fills the stage's line grid from allLines: everything when the board is expanded, otherwise just
// the lines linked to the focused order.
void TOrders4Main_form::showLines(int stage)
{
    Stage &st = m_stages[stage];
    ResultSet shown;
    // The columns go along even when no row is shown, because modelRows finds its fields through
    // them.
    shown.columns = st.allLines.columns;
    if (m_expanded) {
        shown.rows = st.allLines.rows;
    } else {
        const QVariant order = st.orders->focusedValue(QStringLiteral("Voucher_id"));
        const int link = st.allLines.column(QStringLiteral("VoucherDetail_Voucher_id"));
        // Without a focused order, or without the link column, no rows are added and the grid is
        // emptied. With order 40 focused and lines linked to 40, 41 and 40, the first and third
        // are shown.
        if (!order.isNull() && link >= 0)
            for (const QVariantList &row : st.allLines.rows)
                if (row.at(link).toLongLong() == order.toLongLong())
                    shown.rows << row;
    }
    st.lineModel->setRows(modelRows(shown, st.lineModel->columns()));
    // Expanded, the lines of many orders are mixed, so they are grouped by document; the groups
    // are opened after grouping because they come with it. For a single order the grouping is
    // removed.
    if (m_expanded) {
        st.lines->setGroupFields({QStringLiteral("Parastatiko")});
        st.lines->expandAll();
    } else {
        st.lines->setGroupFields({});
    }
}

// The flag holds for the whole board and stays set across refreshes, until collapseAll.
void TOrders4Main_form::expandAll()
{
    m_expanded = true;
    for (int i = 0; i < docs::board::Stages; ++i)
        showLines(i);
}

void TOrders4Main_form::collapseAll()
{
    m_expanded = false;
    for (int i = 0; i < docs::board::Stages; ++i)
        showLines(i);
}

// The age colour of a row, counted in the model and not in the sorted or filtered grid; empty when
// no band applies. It uses the same bands as AgeDelegate but ignores selection.
std::optional<QColor> TOrders4Main_form::rowColour(int stage, int row) const
{
    const GridTableModel *m = m_stages.at(stage).orderModel;
    return bands.colourFor(m->value(row, m->columnIndex(QStringLiteral("No_Days_OLD"))));
}

// The focused order's value for a field of orderColumns. The menu uses it instead of the selection
// for actions on a single order.
QVariant TOrders4Main_form::current(int stage, const char *field) const
{
    return m_stages.at(stage).orders->focusedValue(QString::fromLatin1(field));
}

// Type 0 moves the orders one way and 1 the other; the same number goes to the procedure and
// chooses the question asked.
void TOrders4Main_form::UpgradeOrder(int stage) { moveOrders(stage, 0); }
void TOrders4Main_form::DowngradeOrder(int stage) { moveOrders(stage, 1); }

// Moves all selected orders of a stage together after one confirmation.
void TOrders4Main_form::moveOrders(int stage, int type)
{
    // Nothing moves above the last stage or below the first.
    if ((type == 0 && stage == docs::board::Stages - 1) || (type == 1 && stage == 0))
        return;
    const bool yes = ask(type == 0 ? u8("Είστε σίγουρος για την αναβάθμιση της παραγγελίας ;") : u8("Είστε σίγουρος για την υποβάθμιση της παραγγελίας ;"));
    if (yes) {
        // The ids are passed as one comma-separated text, so selected orders 12 and 15 go as
        // 12,15. An empty selection makes no call.
        QStringList ids;
        for (int r : m_stages[stage].orders->selectedRows())
            ids << m_stages[stage].orders->value(r, QStringLiteral("Voucher_id")).toString();
        if (!ids.isEmpty())
            runAction([&] { proc::UpdateVoucher_order4main(m_db, {.User_id = m_session.User_ID, .Voucher_ids = ids.join(u','), .Type = type}); });
    }
    // Reached also after a refusal or a failed update, so the board ends up showing what is stored
    // in every case.
    RefreshAllData();
}

// Asks the database whether the focused order is still valid before an action opens it, as the
// board may be out of date. If not, it tells the user, reloads and returns false. On success
// codeId, when given, receives the value that the check returned.
bool TOrders4Main_form::orderExists(int stage, QVariant *codeId)
{
    std::optional<qint64> code;
    runAction([&] { code = docs::board::orderCheck(m_db, m_session.Company_ID, current(stage, "Voucher_id").toLongLong()); });
    // Still empty when the read failed, because runAction swallowed the error; the action is then
    // refused as well.
    if (!code) {
        tell(u8("Η συγκεκριμένη παραγγελία δεν υπάρχει ή έχει δεχτεί αλλαγές. Παρακαλώ δοκιμάστε ξανά."));
        RefreshAllData();
        return false;
    }
    if (codeId)
        *codeId = *code;
    return true;
}

// Opens the customer card from the form registry. An id of 0 or below, or a card that is not
// registered, does nothing.
void TOrders4Main_form::OpenCustomer(qint64 customerId)
{
    if (customerId <= 0)
        return;
    QWidget *card = FormRegistry::global().create(QStringLiteral("Tcustomers_edit_form"));
    if (!card)
        return;
    FormWindows::showInArea(card, this);
    // The type is set before the id, and both after the card is shown; openExport does the reverse
    // and sets its property before showing.
    card->setProperty("CustomerType", 1);
    card->setProperty("Customer_id", customerId);
}

// Flags the selected orders for SMS and then opens the SMS window. Orders that smsSelection leaves
// out are dropped from the grid's selection too, so the user sees which ones were taken.
void TOrders4Main_form::sendSms(int stage)
{
    if (ShowMessageBox(u8(" Εισαγωγή μηνυμάτων [SMS]"), u8("Επιθυμείτε να συνεχίσετε  ;"), u8("Θα προσθέσετε τους επιλεγμένους πελάτες για αποστολή SMS."), true, true,
                       false, QStringLiteral("Attention"))
        != mrYes)
        return;
    DataGrid *g = m_stages[stage].orders;
    QList<docs::board::SmsRow> rows;
    // The grid row number travels with each entry so that the kept rows can be selected again
    // below.
    for (int r : g->selectedRows())
        rows << docs::board::SmsRow{r, g->value(r, QStringLiteral("Voucher_id")), g->value(r, QStringLiteral("Voucher_StaticID")),
                                    g->value(r, QStringLiteral("VoucherMore_SMSCheck"))};
    const docs::board::SmsSelection sel = docs::board::smsSelection(rows);
    g->selectRows(sel.kept);
    const QString allSent = u8("Έχει σταλθεί ήδη sms σε όλες τις παραγγελίες που επιλέξατε.");
    if (sel.kept.isEmpty()) {
        tell(allSent);
        return;
    }
    int flagged = 0;
    // Tells a failed call from one that flagged nothing: both leave flagged at 0, but only a call
    // that returned reaches the line that sets this to false. After a failure the error has
    // already been reported, and no second message follows.
    bool failed = true;
    runAction([&] {
        flagged = proc::VoucherMore_SMSCheck(m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID, .Voucher_ids = sel.voucherIds}).returnValue;
        failed = false;
    });
    if (failed)
        return;
    // None flagged by the procedure gives the same message as an empty selection, but reloads
    // first so the flags on the board are current.
    if (flagged == 0) {
        tell(allSent);
        RefreshAllData();
        return;
    }
    RefreshAllData();
    if (QWidget *w = FormRegistry::global().create(QStringLiteral("TSms2Customers_form")))
        FormWindows::showInArea(w, this);
}

// Opens the product list by supplier for the focused order, or by manufacturer for all selected
// orders.
void TOrders4Main_form::openExport(int stage, bool suppliers)
{
    const QString name = suppliers ? QStringLiteral("TDistinctSupplierFromVouchers_Form") : QStringLiteral("TDistinctManufacturerFromVouchers_Form");
    QString ids;
    if (suppliers) {
        ids = current(stage, "Voucher_id").toString();
    } else {
        DataGrid *g = m_stages[stage].orders;
        const QList<int> selected = g->selectedRows();
        if (selected.isEmpty())
            return;
        QStringList list;
        // With one row selected the focused order is used; with more, the id of each selected row
        // is added, giving a text such as 12,15,18.
        if (selected.size() == 1)
            list << current(stage, "Voucher_id").toString();
        else
            for (int r : selected)
                list << g->value(r, QStringLiteral("Voucher_id")).toString();
        ids = list.join(u',');
    }
    if (ids.isEmpty())
        return;
    QWidget *w = FormRegistry::global().create(name);
    if (!w)
        return;
    // The window opens its list for these orders when shown.
    w->setProperty("Voucher_Ids", ids);
    FormWindows::showInArea(w, this);
}

// Passes the focused order's Voucher_StaticID to the history window before it is shown, and asks
// for its year filter to be hidden.
void TOrders4Main_form::emailHistory(int stage)
{
    QWidget *w = FormRegistry::global().create(QStringLiteral("TEmailSendTo_form"));
    if (!w)
        return;
    w->setProperty("EmailSendTo_Voucher_StaticID", current(stage, "Voucher_StaticID"));
    w->setProperty("HideYearFilter", true);
    FormWindows::showInArea(w, this);
}

// Builds the context menu for the focused order, or returns null when there is none. The actions
// read the focused row when they are triggered, so they follow the focus and not the row the menu
// was built for.
QMenu *TOrders4Main_form::stageMenu(int stage)
{
    Stage &st = m_stages[stage];
    if (current(stage, "Voucher_id").isNull())
        return nullptr;
    // The previous state is passed in and the result kept in the stage, so one menu's outcome can
    // depend on the one before it.
    st.editOn = docs::board::editEnabled(st.editOn, EditSalesVouchers, AlwaysEditSalesVouchersCodes, current(stage, "VoucherCode_Code").toString());
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu%1").arg(stage));
    // Adds an action that runs through runAction, so a DbError in any of them is reported in one
    // place. The object name ends in the stage, as in Upgrade_0. The action is returned so that
    // the caller can disable it.
    auto add = [&](QMenu *into, const char *name, const char *text, const std::function<void()> &run) {
        QAction *a = into->addAction(u8(text));
        a->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(stage));
        connect(a, &QAction::triggered, this, [this, run] { runAction(run); });
        return a;
    };
    const auto voucher = [this, stage] { return current(stage, "Voucher_id").toInt(); };
    const auto staticId = [this, stage] { return current(stage, "Voucher_StaticID").toInt(); };
    // Disabled at the ends of the board, matching the check at the top of moveOrders.
    add(menu, "Upgrade", "Αναβάθμιση", [this, stage] { UpgradeOrder(stage); })->setEnabled(stage != docs::board::Stages - 1);
    add(menu, "Downgrade", "Υποβάθμιση", [this, stage] { DowngradeOrder(stage); })->setEnabled(stage != 0);
    menu->addSeparator();
    add(menu, "ShowVoucher", "Προβολή παραστατικού", [=, this] {
        if (orderExists(stage))
            if (docs::DocumentLaunchers *l = docs::DocumentLaunchers::instance())
                l->ShowVoucher(voucher(), 1, this);
    });
    add(menu, "Convert", "Μετατροπή σε απόδειξη", [=, this] {
        QVariant code;
        if (!orderExists(stage, &code))
            return;
        docs::DocumentLaunchers *l = docs::DocumentLaunchers::instance();
        // The launchers' own check is used when one is set, otherwise the EntryFormLock. The
        // result is false without launchers too, which is why l can be used below without another
        // test.
        const bool free = l && (l->launchersEnabled ? l->launchersEnabled() : docs::EntryFormLock::launchersEnabled());
        if (!free) {
            tell(u8("Υπάρχει ενεργή φόρμα παραστατικού."));
            return;
        }
        l->ConvertOneVoucher(voucher(), 1, this, code.toInt(), 2);
    });
    st.edit = add(menu, "Edit", "Επεξεργασία", [=, this] {
        if (orderExists(stage))
            if (docs::DocumentLaunchers *l = docs::DocumentLaunchers::instance())
                l->EditVoucher(voucher(), 1, this);
    });
    // Set while the menu is built, from the edit parameters read in firstShow and the focused
    // order's VoucherCode_Code.
    st.edit->setEnabled(st.editOn);
    add(menu, "Buy", "Αγορά", [=, this] {
        if (docs::DocumentLaunchers *l = docs::DocumentLaunchers::instance())
            l->VoucherNewFromOld(voucher(), 2, this, QString(), 0, 0);
    });
    // Returns the handler for one kind of print, so both print entries share the same check and
    // differ just in the number passed.
    const auto print = [=, this](int kind) {
        return [=, this] {
            if (orderExists(stage))
                if (docs::SharedOpeners *o = docs::SharedOpeners::instance())
                    o->VoucherPrintDialog(false, false, voucher(), kind, QString());
        };
    };
    add(menu, "PrintVoucher", "Εκτύπωση Παραστατικού", print(1));
    add(menu, "PrintEnvelope", "Εκτύπωση Φακέλου", print(2));
    menu->addSeparator();
    add(menu, "Settlement", "Εξοφλητικές κινήσεις", [=, this] {
        // Only a result of 1 reloads the board; any other leaves the rows and the selection as
        // they are.
        if (docs::ShowVoucherTransactions(voucher(), staticId(), this) == 1)
            RefreshAllData();
    });
    menu->addSeparator();
    add(menu, "CustomerCard", "Καρτέλα Πελάτη", [=, this] { OpenCustomer(current(stage, "Customer_id").toLongLong()); });
    add(menu, "Sms", "Αποστολή SMS", [=, this] { sendSms(stage); });
    QMenu *mail = menu->addMenu(u8("Αποστολές email"));
    mail->setObjectName(QStringLiteral("Emails_%1").arg(stage));
    add(mail, "Email", "Αποστολή email", [=, this] {
        // Picks a stored email first; an id below 1 means none was picked, and nothing is
        // composed.
        if (docs::SharedOpeners *o = docs::SharedOpeners::instance())
            if (const int id = o->PickStoredEmail(); id >= 1)
                o->ComposeStoredEmail(id, current(stage, "Customer_id").toInt(), voucher(), staticId(), 0);
    });
    // Offered only when the window is registered, since emailHistory could otherwise do nothing.
    // The two product exports below follow the same rule.
    add(mail, "EmailHistory", "Ιστορικό αποστολών email", [=, this] { emailHistory(stage); })
        ->setEnabled(FormRegistry::global().has(QStringLiteral("TEmailSendTo_form")));
    add(menu, "Mores", "Επιπλέον πεδία", [=, this] {
        if (docs::SharedOpeners *o = docs::SharedOpeners::instance())
            o->ShowVouchersMores(staticId());
    });
    add(menu, "Adds", "Επιπλέον / Ασφαλιστικές", [=, this] {
        docs::SharedOpeners *o = docs::SharedOpeners::instance();
        if (!o)
            return;
        // Hands over the order's details from the focused row, the total converted to Money from
        // the grid's value. As with the settlements, a result of 1 is what triggers a reload.
        const auto r = o->ShowVoucherAdds(10, voucher(), current(stage, "Voucher_VoucherState_id").toLongLong(), staticId(),
                                          current(stage, "Customer_id").toLongLong(), Money::fromVariant(current(stage, "Voucher_TotalValue")),
                                          current(stage, "Parastatiko").toString(), current(stage, "Voucher_Customer_Name").toString());
        if (r.modalResult == 1)
            RefreshAllData();
    });
    add(menu, "ExportSuppliers", "Εξαγωγή Προϊόντων ανά Προμηθευτή", [=, this] { openExport(stage, true); })
        ->setEnabled(FormRegistry::global().has(QStringLiteral("TDistinctSupplierFromVouchers_Form")));
    add(menu, "ExportManufacturers", "Εξαγωγή Προϊόντων ανά Κατασκευαστή", [=, this] { openExport(stage, false); })
        ->setEnabled(FormRegistry::global().has(QStringLiteral("TDistinctManufacturerFromVouchers_Form")));
    menu->addSeparator();
    add(menu, "Customize", "Διαμόρφωση", [=, this] { ShowColumnCustomization(m_stages[stage].orders); });
    return menu;
}

// Saves the layout of the order grids, not of the line grids, under the keys firstShow reads.
void TOrders4Main_form::closeEvent(QCloseEvent *event)
{
    const QString file = tableLayoutFile(m_session.Username);
    for (int i = 0; i < docs::board::Stages; ++i)
        StoreRestoreGridLayout(1, file, m_stages[i].orders, QStringLiteral("Orders4Main%1").arg(i));
    // The timer exists only if startCountDown made it. It is stopped so that it cannot expire and
    // reload the board after the window has closed.
    if (cTimerD)
        cTimerD->stoptimer();
    ModuleForm::closeEvent(event);
}

KOVIRA_REGISTER_FORM(TOrders4Main_form);

} // namespace kovira
