/*
 * Lets a user scan product barcodes into a stored list and look after that list. Both constructors
 * end in build(), which makes the widgets and wires them to the handlers. A scan goes from the
 * text field through BarcodeList::scan with the ids of the two radio groups, and its result comes
 * back as a label, a colour and a new count. The handlers that change the list end by reading it
 * again, so the tables show what is stored and not a local copy. Without a database and session
 * m_list stays null: the window still opens, but its list actions do nothing.
 */
#include "documents/ui/imports/TBarcodes_form.h"

#include "core/model/grid/GridModel.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "database/Database.h"
#include "documents/ui/imports/ImportWidgets.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "products/ui/ProductCardServices.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

namespace {

// The captions are UTF-8 bytes in the source; read as Latin-1, a Greek letter would turn into two
// wrong characters.
QString u8(const char *t) { return QString::fromUtf8(t); }

// Both tables share these columns and differ in the second one: the problem list shows the user's
// name as text, the latest list the numeric user id. Handlers look up Barcode_id and
// Barcode_Product_id by name, so renaming a column here breaks deleting, opening the product card
// or staging.
QList<GridColumn> listColumns(bool problems)
{
    GridColumn used(QStringLiteral("Barcode_used"), QStringLiteral("used"), ColumnType::Bool);
    GridColumn id(QStringLiteral("Barcode_Product_id"), QString(), ColumnType::Integer);
    // Hidden but still loaded: the double click reads the product id from this column, and
    // stageProblems passes its name on.
    id.visible = false;
    return {GridColumn(QStringLiteral("Barcode_id"), u8("ΑΑ"), ColumnType::Integer),
            problems ? GridColumn(QStringLiteral("Security_User_UserName"), u8("Χρήστης")) : GridColumn(QStringLiteral("Barcode_user_id"), u8("Χρήστης"), ColumnType::Integer),
            GridColumn(QStringLiteral("Product_code"), u8("Κωδικός")),
            used,
            GridColumn(QStringLiteral("Product_Barcode"), QStringLiteral("Barcode")),
            id};
}

} // namespace

TBarcodes_form::TBarcodes_form(QWidget *parent) : ModuleForm(parent)
{
    importui::mainDatabase(m_db, m_session);
    // BarcodeList takes both by reference, so it can be made only when neither pointer is null.
    if (m_db && m_session)
        m_list = std::make_unique<docs::BarcodeList>(*m_db, *m_session);
    build();
}

TBarcodes_form::TBarcodes_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(&db), m_session(&session), m_list(std::make_unique<docs::BarcodeList>(db, session))
{
    // The list already exists at this point, which build() needs in order to install the quantity
    // prompt and do the first load.
    build();
}

TBarcodes_form::~TBarcodes_form() = default;

void TBarcodes_form::build()
{
    setObjectName(QStringLiteral("Barcodes_form"));
    setProperty("formClass", QStringLiteral("TBarcodes_form"));
    if (m_session)
        setWindowTitle(docs::BarcodeList::caption(m_session->Username, m_session->User_ID));
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    BarcodeCheck_label = new QLabel(QStringLiteral("--------"), this);
    BarcodeCheck_label->setObjectName(QStringLiteral("BarcodeCheck_label"));
    QFont big = BarcodeCheck_label->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 6);
    BarcodeCheck_label->setFont(big);
    // A label does not paint its own background by default; without this the result colour set in
    // scanEntered would not show.
    BarcodeCheck_label->setAutoFillBackground(true);
    InsertBarcode = new QLineEdit(this);
    InsertBarcode->setObjectName(QStringLiteral("InsertBarcode"));
    top->addWidget(BarcodeCheck_label);
    top->addWidget(new QLabel(u8("Εισάγετε barcode προϊόντων :"), this));
    top->addWidget(InsertBarcode, 1);
    root->addLayout(top);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    auto *count = new QWidget(PageControl);
    count->setObjectName(QStringLiteral("count_tab"));
    auto *cl = new QVBoxLayout(count);
    auto *counter = new QHBoxLayout;
    counter->addWidget(new QLabel(u8("Barcodes: "), count));
    BarcodesCount = new QLabel(QStringLiteral("0"), count);
    BarcodesCount->setObjectName(QStringLiteral("BarcodesCount"));
    BarcodesCount->setAutoFillBackground(true);
    counter->addWidget(BarcodesCount);
    counter->addStretch();
    cl->addLayout(counter);
    // Makes a titled box of radio buttons whose group ids are their positions in `texts`.
    // scanEntered casts those ids straight to the BarcodeList enums, so the order of the texts
    // must follow the order of the enum values.
    auto radios = [count, cl](const QString &title, const char *name, const QStringList &texts) {
        auto *box = new QGroupBox(title, count);
        box->setObjectName(QString::fromLatin1(name));
        auto *bl = new QVBoxLayout(box);
        auto *group = new QButtonGroup(box);
        for (int i = 0; i < texts.size(); ++i) {
            auto *r = new QRadioButton(texts.at(i), box);
            group->addButton(r, i);
            bl->addWidget(r);
        }
        // The group is exclusive, so with one button checked from the start checkedId() gives a
        // real id and not -1.
        group->button(0)->setChecked(true);
        cl->addWidget(box);
        return group;
    };
    QuantityChoose = radios(u8(" Επιλογές συμπλήρωσης ποσότητας "), "QuantityChoose",
                            {u8("Όσα barcode εισάγουμε είναι οι ποσότητες."), u8("Μετά την εισαγωγή ενός barcode επιλογή ποσότητας.")});
    SearchTypeChoose = radios(u8(" Επιλογή αναζήτησης "), "SearchTypeChoose",
                              {u8("Αναζήτηση σε όλα τα Barcodes του είδους"), u8("Αναζήτηση μόνο στο product_barcode")});
    cl->addStretch();
    PageControl->addTab(count, u8(" Barcodes"));

    auto *latest = new QWidget(PageControl);
    latest->setObjectName(QStringLiteral("DeleteList_tab"));
    auto *ll = new QVBoxLayout(latest);
    auto *recs = new QHBoxLayout;
    recs->addWidget(new QLabel(u8("Εγγραφές : "), latest));
    Records = new QSpinBox(latest);
    Records->setObjectName(QStringLiteral("Records"));
    // Read when refresh() runs; changing the number does not reload the table by itself. With the
    // starting value, latest() is asked for 10 rows.
    Records->setRange(0, 1000000);
    Records->setValue(10);
    recs->addWidget(Records);
    recs->addStretch();
    ll->addLayout(recs);
    m_latest = new GridTableModel(listColumns(false), this);
    latestGrid = new DataGrid(latest);
    latestGrid->setObjectName(QStringLiteral("DeleteList_Grid"));
    latestGrid->setModel(m_latest);
    ll->addWidget(latestGrid, 1);
    PageControl->addTab(latest, u8(" Λίστα τελευταίων"));

    auto *problems = new QWidget(PageControl);
    problems->setObjectName(QStringLiteral("NotUsed"));
    auto *pl = new QVBoxLayout(problems);
    auto *pbar = new QHBoxLayout;
    pbar->addWidget(new QLabel(u8("Εξαγωγή σε Excel : "), problems));
    QPushButton *excel = importui::button(problems, "Excel0", u8("Excel"));
    pbar->addWidget(excel);
    pbar->addWidget(new QLabel(u8("Εισαγωγή σε παραστατικά : "), problems));
    QPushButton *stage = importui::button(problems, "importVoucher", u8("Εισαγωγή"));
    pbar->addWidget(stage);
    pbar->addStretch();
    pl->addLayout(pbar);
    m_problems = new GridTableModel(listColumns(true), this);
    problemGrid = new DataGrid(problems);
    problemGrid->setObjectName(QStringLiteral("NotUsed_Grid"));
    problemGrid->setModel(m_problems);
    // The export settings come from the session; with no session the grid keeps its own.
    if (m_session) {
        problemGrid->setUserName(m_session->Username);
        problemGrid->setSpreadsheetFormat(m_session->XLSorXLSX);
    }
    pl->addWidget(problemGrid, 1);
    PageControl->addTab(problems, u8("Προβληματικά"));
    root->addWidget(PageControl, 1);

    auto *bottom = new QHBoxLayout;
    QPushButton *refreshBtn = importui::button(this, "refresh_btn", u8("Ανανέωση"));
    QPushButton *clear = importui::button(this, "delete_btn", u8("Καθαρισμός Barcode χρήστη"));
    QPushButton *close = importui::button(this, "close_btn", u8("Κλείσιμο [ESC]"));
    bottom->addWidget(refreshBtn);
    bottom->addWidget(clear);
    bottom->addStretch();
    bottom->addWidget(close);
    root->addLayout(bottom);

    connect(InsertBarcode, &QLineEdit::returnPressed, this, &TBarcodes_form::scanEntered);
    connect(refreshBtn, &QPushButton::clicked, this, &TBarcodes_form::refresh);
    connect(clear, &QPushButton::clicked, this, &TBarcodes_form::clearList);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(excel, &QPushButton::clicked, this, [this] { ExportGridToExcel(problemGrid); });
    connect(stage, &QPushButton::clicked, this, &TBarcodes_form::stageProblems);
    // Connected after the pages are added on purpose: adding the first tab already emits
    // currentChanged, and refresh() would then run before the grids and their models exist.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int) { refresh(); });
    for (DataGrid *g : {latestGrid, problemGrid}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        // `g` is captured by value because the loop variable moves on; menuFor needs to know which
        // of the two grids was clicked.
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint &at) { menuFor(g, at); });
    }
    connect(latestGrid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        const int r = latestGrid->focusedRow();
        if (r >= 0)
            openProductCardFor(this, m_latest->value(r, m_latest->columnIndex(QStringLiteral("Barcode_Product_id"))).toLongLong());
    });
    if (m_list) {
        // Cancel gives nullopt while OK on an empty field gives an empty string, so the list can
        // tell "dropped" from "nothing typed".
        m_list->askQuantity = [this]() -> std::optional<QString> {
            bool ok = false;
            const QString t = QInputDialog::getText(this, u8("Εισάγετε ποσότητα"), u8("ποσότητα = "), QLineEdit::Normal, QString(), &ok);
            return ok ? std::optional<QString>(t) : std::nullopt;
        };
        // Comes last because it writes to both models and the counter label.
        refresh();
    }
    move(10, 10);
}

// Uses m_list unchecked; refresh() and scanEntered() return before this call when there is no
// list.
void TBarcodes_form::recount()
{
    BarcodesCount->setText(QString::number(m_list->count()));
}

// Reloads both tables and the count, whichever tab is open. The tables are emptied before they are
// loaded, so rows deleted since the last call do not linger.
void TBarcodes_form::refresh()
{
    if (!m_list)
        return;
    m_latest->clear();
    m_latest->load(m_list->latest(Records->value()));
    m_problems->clear();
    m_problems->load(m_list->problems());
    recount();
}

// Runs one scan from the field to the label. A database error is shown and the method carries on,
// so the counter colour, the count and the field are put in order on that path too.
void TBarcodes_form::scanEntered()
{
    const QString text = InsertBarcode->text();
    if (text.isEmpty() || !m_list)
        return;
    // Returns to the first tab without the refresh that currentChanged would start, which would
    // reload both tables during a scan. The page still switches, since just the tab widget's own
    // signals are held back.
    PageControl->blockSignals(true);
    PageControl->setCurrentIndex(0);
    PageControl->blockSignals(false);
    QPalette busy = BarcodesCount->palette();
    busy.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    BarcodesCount->setPalette(busy);
    // Declared outside the try so the code below can read it; after an error it still has its
    // default contents.
    docs::BarcodeScanResult r;
    try {
        r = m_list->scan(text, docs::BarcodeList::Search(SearchTypeChoose->checkedId()), docs::BarcodeList::QuantityChoice(QuantityChoose->checkedId()));
    } catch (const DbError &e) {
        ShowMessageBox(QString(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
    }
    QPalette idle = BarcodesCount->palette();
    idle.setColor(QPalette::Window, QColor(192, 192, 192));
    BarcodesCount->setPalette(idle);
    // An empty label leaves the text and colour of the previous scan standing.
    if (!r.label.isEmpty()) {
        BarcodeCheck_label->setText(r.label);
        QPalette p = BarcodeCheck_label->palette();
        p.setColor(QPalette::Window, QColor(r.colour));
        BarcodeCheck_label->setPalette(p);
    }
    recount();
    // Emptied and focused again so that the next code starts in a clean field instead of being
    // added to this one.
    InsertBarcode->clear();
    InsertBarcode->setFocus();
}

void TBarcodes_form::menuFor(DataGrid *grid, const QPoint &at)
{
    QMenu menu(this);
    QAction *del = menu.addAction(u8("Διαγραφή επιλεγμένου Barcode"));
    del->setObjectName(QStringLiteral("DeleteBarcode"));
    // exec returns null when the menu is dismissed, which also differs from `del`, so that case
    // ends here as well.
    if (menu.exec(grid->mapToGlobal(at)) != del)
        return;
    if (ShowMessageBox(u8(" Διαγραφή ενός Barcodes"), u8("Επιθυμείτε να συνεχίσετε  ;"), u8("Θα διαγραφεί μόνο το επιλεγμένο barcode!"), true, true, false,
                       QStringLiteral("Attention"))
        == mrYes)
        deleteFocused(grid);
}

// Deletes without asking; the question belongs to menuFor, so a new caller has to ask for itself.
// Any grid other than latestGrid is taken to be the problem list.
void TBarcodes_form::deleteFocused(DataGrid *grid)
{
    // The focused row number means something only in the grid's own model: row 3 of one list is a
    // different barcode from row 3 of the other.
    auto *model = grid == latestGrid ? m_latest : m_problems;
    const int r = grid->focusedRow();
    if (r < 0 || !m_list)
        return;
    m_list->deleteOne(model->value(r, model->columnIndex(QStringLiteral("Barcode_id"))).toLongLong());
    refresh();
}

void TBarcodes_form::clearList()
{
    if (!m_list)
        return;
    // Any answer but Yes leaves the list as it is.
    if (ShowMessageBox(u8(" Καθαρισμός Barcodes"), u8("Επιθυμείτε να συνεχίσετε  ;"), u8("Για τον επιλεγμένο χρήστη θα σβηστούν όλα τα barcodes!"), true,
                       true, false, QStringLiteral("Attention"))
        != mrYes)
        return;
    m_list->clear();
    refresh();
}

// Hands the whole problem list to the shared opener, replacing whatever the user had selected in
// the grid. With no opener instance nothing happens and the selection is untouched.
void TBarcodes_form::stageProblems()
{
    docs::SharedOpeners *openers = docs::SharedOpeners::instance();
    if (!openers)
        return;
    problemGrid->selectAll();
    openers->ImportSelectedProductsToVoucher(problemGrid, QStringLiteral("Barcode_Product_id"), {u8("ΠΟΣΟΤΗΤΑ = 1")}, {QString()});
}

KOVIRA_REGISTER_FORM(TBarcodes_form);

} // namespace kovira
