/*
 * Builds and runs the screen for a queue of labels waiting to be printed, once for products and
 * once for customers, with the queue kind choosing columns, buttons and wording. The grid is a
 * copy of the stored queue: searches, document imports, quantity edits and deletions go to m_queue
 * first, and refresh() then reads the rows back. Printing ends any open edit, checks the number of
 * blank labels, and hands the sheet made by the queue to showSheet. Without a database and session
 * there is no queue; the window is still built, but its queue actions return at once.
 */
#include "documents/ui/labels/LabelQueueForms.h"

#include "core/model/grid/GridModel.h"
#include "core/model/grid/IdLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/Captions.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "reports/ui/ReportPrinter.h"
#include "reports/ui/TReportDesigner_form.h"
#include "core/ui/widgets/DateBox.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using labels::QueueKind;

namespace {

// Serves both as the window title and as the title of the message boxes opened by tell() and
// ask().
const QString kCaption = QStringLiteral("Διαχείριση Ετικετών");

// The field names are the contract with the queue's result set: refresh() finds each value by this
// name, so a misspelt field gives an empty column rather than an error. Hidden columns are filled
// as well, and the row keys are read from the model, so a key column may be hidden but not
// removed.
QList<GridColumn> queueColumns(QueueKind kind)
{
    auto hidden = [](GridColumn c) {
        c.visible = false;
        return c;
    };
    GridColumn quantity(kind == QueueKind::Products ? QStringLiteral("Label_Quantity") : QStringLiteral("CustomerLabel_Quantity"), QStringLiteral("Ποσότητα"),
                        ColumnType::Integer);
    // The same quantity column goes into both lists, so the sum is set once, before the kinds
    // part.
    quantity.summary = SummaryKind::Sum;
    if (kind == QueueKind::Customers)
        return {hidden(GridColumn(QStringLiteral("CustomerLabel_ID"), QStringLiteral("AA"), ColumnType::Integer)),
                hidden(GridColumn(QStringLiteral("CustomerLabel_Customer_ID"), QStringLiteral("Πελάτης"), ColumnType::Integer)),
                GridColumn(QStringLiteral("Customer_Code"), QStringLiteral("Κωδικός")),
                GridColumn(QStringLiteral("customer_lastname"), QStringLiteral("Επώνυμο")),
                GridColumn(QStringLiteral("customer_firstname"), QStringLiteral("Όνομα")),
                quantity};
    QList<GridColumn> c{hidden(GridColumn(QStringLiteral("Label_id"), QStringLiteral("AA"), ColumnType::Integer)),
                        hidden(GridColumn(QStringLiteral("Label_Product_id"), QStringLiteral("Προϊόν"), ColumnType::Integer)),
                        GridColumn(QStringLiteral("product_code"), QStringLiteral("Κωδικός")),
                        GridColumn(QStringLiteral("ManufacturerType_Title"), QStringLiteral("Τύπος Κατασκευαστή")),
                        GridColumn(QStringLiteral("product_title"), QStringLiteral("Περιγραφή")),
                        quantity,
                        GridColumn(QStringLiteral("product_priceLianikhs"), QStringLiteral("Λιανικής"), ColumnType::Money),
                        GridColumn(QStringLiteral("product_priceXodrikhs"), QStringLiteral("Χονδρικής"), ColumnType::Money)};
    // Adds twenty hidden price columns. The number is padded to two digits in the field name but
    // not in the caption: i = 1 gives product_price01 and "Τιμή 1", i = 20 gives product_price20
    // and "Τιμή 20".
    for (int i = 1; i <= 20; ++i)
        c << hidden(GridColumn(QStringLiteral("product_price%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Τιμή %1").arg(i), ColumnType::Money));
    c << hidden(GridColumn(QStringLiteral("product_TotalQuantity"), QStringLiteral("Σύνολο"), ColumnType::Decimal))
      << hidden(GridColumn(QStringLiteral("prodStorage_totalquantity"), QStringLiteral("Σύνολο Αποθ.Χώρου"), ColumnType::Decimal))
      << hidden(GridColumn(QStringLiteral("Product_Locked"), QStringLiteral("Κλειδωμένο"), ColumnType::Bool))
      << hidden(GridColumn(QStringLiteral("Product_PriceXodrikisPlusVat"), QStringLiteral("Χονδρική + ΦΠΑ"), ColumnType::Money))
      << hidden(GridColumn(QStringLiteral("productcategory_title"), QStringLiteral("Κατηγορία Προϊόντος")))
      << hidden(GridColumn(QStringLiteral("product_position"), QStringLiteral("Θέση")));
    return c;
}

} // namespace

// A caller passes both pointers or neither. If either is null, both are taken from the DataModule
// when it has its main database, so a database is not paired with a session from elsewhere.
// build() comes last because it reads m_queue, m_session and m_kind.
LabelQueueForm::LabelQueueForm(QueueKind kind, Database *db, Session *session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_kind(kind)
{
    if (!m_db || !m_session) {
        DataModule *dm = DataModule::instance();
        if (dm && dm->hasMain()) {
            m_db = &dm->Varnholt();
            m_session = &dm->session();
        }
    }
    // The queue keeps the kind it is given here; with no database or session m_queue stays null,
    // which is what the other methods test for.
    if (m_db && m_session)
        m_queue = std::make_unique<labels::LabelQueue>(*m_db, *m_session, kind);
    build();
}

// Defined here, where LabelQueue is a complete type, because the unique_ptr needs that to delete
// the queue.
LabelQueueForm::~LabelQueueForm() = default;

// The button is owned by the form, and the layout only places it. It is returned so the caller can
// connect it in the same expression.
QToolButton *LabelQueueForm::tool(QLayout *into, const char *name, const QString &text)
{
    auto *b = new QToolButton(this);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    into->addWidget(b);
    return b;
}

QPushButton *LabelQueueForm::button(QLayout *into, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog, Qt lets Enter click an auto-default button. Switching that off leaves Enter to
    // the search field, whose returnPressed starts searchEntered().
    b->setAutoDefault(false);
    into->addWidget(b);
    return b;
}

// Runs once, from the constructor. Widgets come first, then the lookup and display callbacks, then
// the first load, since refresh() and fillLayoutList() write into widgets that must already exist.
void LabelQueueForm::build()
{
    const bool products = m_kind == QueueKind::Products;
    setObjectName(products ? QStringLiteral("Labels_Form") : QStringLiteral("CustomersLabels_Form"));
    setProperty("formClass", products ? QStringLiteral("TLabels_Form") : QStringLiteral("TCustomersLabels_Form"));
    setWindowTitle(kCaption);
    auto *root = new QVBoxLayout(this);

    auto *bar = new QHBoxLayout;
    if (products)
        connect(tool(bar, "dxBarButton1", QStringLiteral("Εισαγωγή από Παραστατικό")), &QToolButton::clicked, this, [this] { importDocument(2); });
    connect(tool(bar, "dxBarButton2", QStringLiteral("Διαγραφή επιλεγμένου")), &QToolButton::clicked, this, &LabelQueueForm::deleteSelected);
    connect(tool(bar, "dxBarButton4", QStringLiteral("Ανανέωση")), &QToolButton::clicked, this, &LabelQueueForm::refresh);
    bar->addWidget(new QLabel(QStringLiteral("Αναζήτηση:"), this));
    Search_txt = new QLineEdit(this);
    Search_txt->setObjectName(QStringLiteral("Search_txt"));
    bar->addWidget(Search_txt, 1);
    connect(tool(bar, "dxBarButton5", QStringLiteral("Αποθήκευση")), &QToolButton::clicked, this, &LabelQueueForm::store);
    connect(tool(bar, "dxBarButton6", QStringLiteral("Εκτύπωση")), &QToolButton::clicked, this, [this] { print(); });
    connect(tool(bar, "dxBarButton7", QStringLiteral("Κλείσιμο")), &QToolButton::clicked, this, &QWidget::close);
    // The grid is created further down. The lambda captures the form and reads m_grid only when
    // clicked, so this order works.
    if (products)
        connect(tool(bar, "dxBarButton8", QStringLiteral("Διαμόρφωση")), &QToolButton::clicked, this, [this] { m_grid->columnChooser()->show(); });
    root->addLayout(bar);

    auto *heading = new QLabel(QStringLiteral("Ετικέτες"), this);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont big = heading->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    heading->setFont(big);
    root->addWidget(heading);

    auto *middle = new QHBoxLayout;
    m_model = new GridTableModel(queueColumns(m_kind), this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(products ? QStringLiteral("Labels_Grid") : QStringLiteral("CustomersLabels_Grid"));
    m_grid->setModel(m_model);
    m_grid->view()->setSortingEnabled(false);
    // Customer labels are deleted one at a time from the focused row, so a multiple selection
    // would have no effect there.
    if (!products)
        m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    if (m_session) {
        m_grid->setUserName(m_session->Username);
        m_grid->setSpreadsheetFormat(m_session->XLSorXLSX);
    }
    // Editing is switched on for the whole grid, then each column other than the quantity is
    // locked. Keys, codes and prices are shown from the queue's rows and must not be typed over;
    // onCellEdited() also ignores other fields.
    m_grid->setEditing(true);
    const QString quantity = m_queue ? m_queue->quantityField() : QString();
    for (const GridColumn &c : m_model->columns())
        if (c.field.compare(quantity, Qt::CaseInsensitive) != 0)
            m_grid->setColumnLocked(c.field, true);
    connect(m_model, &GridDataModel::cellEdited, this, &LabelQueueForm::onCellEdited);
    middle->addWidget(m_grid, 1);

    auto *files = new QGroupBox(QStringLiteral(" Αρχεία Ετικετών "), this);
    files->setObjectName(QStringLiteral("cxGroupBox1"));
    auto *fl = new QVBoxLayout(files);
    FileListBox1 = new QListWidget(files);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    fl->addWidget(FileListBox1, 1);
    m_layoutLabel = new QLabel(files);
    m_layoutLabel->setObjectName(QStringLiteral("LayoutFile_label"));
    fl->addWidget(m_layoutLabel);
    auto *choose = new QPushButton(QStringLiteral("Ορισμός αρχείου"), files);
    choose->setObjectName(QStringLiteral("cxButton7"));
    choose->setAutoDefault(false);
    fl->addWidget(choose);
    connect(choose, &QPushButton::clicked, this, &LabelQueueForm::chooseListedLayout);
    files->setMaximumWidth(260);
    middle->addWidget(files);
    root->addLayout(middle, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Λευκές :"), this));
    // Kept as free text and checked only by print(), which refuses to go on if the queue cannot
    // read it as a number of blanks.
    cxMaskEdit1 = new QLineEdit(QStringLiteral("0"), this);
    cxMaskEdit1->setObjectName(QStringLiteral("cxMaskEdit1"));
    cxMaskEdit1->setToolTip(QStringLiteral("Πόσες ετικέτες δεν θα εκτυπωθούν."));
    cxMaskEdit1->setMaximumWidth(60);
    bottom->addWidget(cxMaskEdit1);
    // The two date boxes exist only for products. Code that reads them must first make sure of the
    // kind, as importDocument() does.
    if (products) {
        bottom->addWidget(new QLabel(QStringLiteral("από :"), this));
        TransactionDate1 = new DateBox(QDate::currentDate(), this);
        TransactionDate1->setObjectName(QStringLiteral("TransactionDate1"));
        TransactionDate1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        TransactionDate1->setCalendarPopup(true);
        bottom->addWidget(TransactionDate1);
        bottom->addWidget(new QLabel(QStringLiteral("έως :"), this));
        TransactionDate2 = new DateBox(QDate::currentDate(), this);
        TransactionDate2->setObjectName(QStringLiteral("TransactionDate2"));
        TransactionDate2->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        TransactionDate2->setCalendarPopup(true);
        bottom->addWidget(TransactionDate2);
        // The period keeps its order: moving one end past the other moves the other along.
        connect(TransactionDate1, &QDateEdit::dateChanged, this, [this](const QDate &d) {
            // setDate() fires the other box's handler, but by then both dates are equal and its
            // strict comparison fails, so the two do not call each other endlessly. With 05/03 to
            // 10/03, moving the start to 12/03 sets the end to 12/03 and stops.
            if (TransactionDate2->date() < d)
                TransactionDate2->setDate(d);
        });
        connect(TransactionDate2, &QDateEdit::dateChanged, this, [this](const QDate &d) {
            if (TransactionDate1->date() > d)
                TransactionDate1->setDate(d);
        });
        // The argument is the party type handed to the document lookup: 2 for purchases and 1 for
        // sales. The toolbar's import button also uses 2.
        connect(button(bottom, "cxButton1", QStringLiteral("Εισαγωγή Αγορών")), &QPushButton::clicked, this, [this] { importDocument(2); });
        connect(button(bottom, "cxButton5", QStringLiteral("Εισαγωγή Πωλήσεων")), &QPushButton::clicked, this, [this] { importDocument(1); });
    }
    bottom->addStretch();
    connect(button(bottom, "cxButton2", QStringLiteral("Εκτύπωση")), &QPushButton::clicked, this, [this] { print(); });
    connect(button(bottom, "cxButton3", QStringLiteral("Διαγραφή Όλων")), &QPushButton::clicked, this, &LabelQueueForm::deleteAll);
    connect(button(bottom, "cxButton4", QStringLiteral("Διαγραφή")), &QPushButton::clicked, this, &LabelQueueForm::deleteSelected);
    connect(button(bottom, "edit1_btn", QStringLiteral("Διαμόρφωση")), &QPushButton::clicked, this, &LabelQueueForm::design);
    connect(button(bottom, "cxButton6", QStringLiteral("Αποθήκευση")), &QPushButton::clicked, this, &LabelQueueForm::store);
    connect(button(bottom, "close_btn", QStringLiteral("Κλείσιμο")), &QPushButton::clicked, this, &QWidget::close);
    root->addLayout(bottom);

    connect(Search_txt, &QLineEdit::returnPressed, this, &LabelQueueForm::searchEntered);
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        // A focused cell without a usable id converts to 0, so a double click with nothing to open
        // does nothing.
        const qint64 id = m_queue ? m_grid->focusedValue(m_queue->itemField()).toLongLong() : 0;
        if (id > 0 && openItem)
            openItem(id);
    });
    if (products) {
        m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
            // A new menu is made for each request because its text depends on the focused row.
            // WA_DeleteOnClose frees it; otherwise menus would pile up as children of the form
            // until it closes.
            QMenu *menu = rowMenu();
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // The requested point is relative to the viewport, as usual for Qt item views, so the
            // viewport does the mapping to screen coordinates.
            menu->popup(m_grid->view()->viewport()->mapToGlobal(at));
        });
    }

    // These callbacks need a live database and session, so they stay empty without them. Their
    // users test for that before calling, and searchEntered() treats a missing lookup as nothing
    // chosen.
    if (m_db && m_session) {
        pickItem = [this](const QString &text) -> qint64 {
            MainLookups lookups(*m_db, *m_session);
            return m_kind == QueueKind::Products ? lookups.ProductsDialog(text) : lookups.CustomersDialog(text);
        };
        // The lookup takes its period as text, so both dates are written as dd/MM/yyyy, the same
        // form the date boxes show.
        pickDocument = [this](int partyType, const QDate &from, const QDate &to) -> qint64 {
            return MainLookups(*m_db, *m_session)
                .Vouchers4EtiketesDialog(QString(), partyType, from.toString(QStringLiteral("dd/MM/yyyy")), to.toString(QStringLiteral("dd/MM/yyyy")));
        };
    }
    showSheet = [this](report::ReportDocument &doc) { report::showPreview(doc, this); };
    // The edit card is created by its registered name, so this code needs no header for it; an
    // unknown name gives null and nothing opens. A product card is loaded through a method called
    // by name, a customer card through properties. Renaming either in the card would still compile
    // here and fail only at run time.
    openItem = [this](qint64 id) {
        QWidget *card = FormRegistry::global().create(m_kind == QueueKind::Products ? QStringLiteral("Tproducts_edit_form") : QStringLiteral("Tcustomers_edit_form"));
        if (!card)
            return;
        FormWindows::showInArea(card, this);
        if (m_kind == QueueKind::Products) {
            QMetaObject::invokeMethod(card, "openProduct", Q_ARG(qint64, id));
        } else {
            card->setProperty("CustomerType", 1);
            card->setProperty("Customer_id", id);
        }
    };

    // open() comes before the layout list and the rows are read from the queue. The stored grid
    // layout is applied last, for products only; mode 2 here is the counterpart of mode 1 in
    // closeEvent().
    if (m_queue) {
        m_queue->open();
        if (products)
            ApplyPriceCaptions(this, *m_session);
        fillLayoutList();
        refresh();
        if (products)
            StoreRestoreGridLayout(2, tableLayoutFile(m_session->Username), m_grid, QStringLiteral("Labels"));
    }
    // The form is the timer's context object, so the call is dropped if the form is destroyed
    // within the second. The visibility test covers a form that is hidden by then.
    QTimer::singleShot(1000, this, [this] {
        if (Search_txt->isVisible())
            Search_txt->setFocus();
    });
    resize(products ? 1000 : 760, 560);
    move(10, 10);
}

void LabelQueueForm::tell(const QString &text, const QString &icon) { ShowMessageBox(kCaption, text, QString(), false, false, true, icon); }

// Any answer other than mrYes counts as a refusal, so closing the box without choosing deletes
// nothing.
bool LabelQueueForm::ask(const QString &text) { return ShowMessageBox(kCaption, text, QString(), true, true, false, QStringLiteral("Attention")) == mrYes; }

// Needs m_queue; both callers check it first.
void LabelQueueForm::fillLayoutList()
{
    FileListBox1->clear();
    FileListBox1->addItems(m_queue->layoutFiles());
    // MatchFixedString compares whole names without regard to case. If the current layout is not
    // among the files, nothing is selected here, but the label still shows its name.
    const QList<QListWidgetItem *> current = FileListBox1->findItems(m_queue->layoutName(), Qt::MatchFixedString);
    if (!current.isEmpty())
        FileListBox1->setCurrentItem(current.first());
    m_layoutLabel->setText(m_queue->layoutName());
}

// Reloads the grid from the stored queue, and runs after changes that failed or were refused too,
// so that the screen shows what is really stored.
void LabelQueueForm::refresh()
{
    if (!m_queue)
        return;
    // Read before the rows are cleared, since clearing them loses the focused row.
    const int focused = m_grid->focusedRow();
    try {
        // Emptying the grid first means a failed query leaves no old rows that could be taken for
        // current ones.
        m_model->setRows({});
        const ResultSet rows = m_queue->rows();
        QList<QVariantList> out;
        out.reserve(rows.rowCount());
        // Maps each grid column to its position in the result once, instead of searching by name
        // for every row. A field the result lacks has a negative position and gives an empty
        // value.
        QList<int> index;
        for (const GridColumn &c : m_model->columns())
            index << rows.column(c.field);
        for (const QVariantList &r : rows.rows) {
            QVariantList row;
            row.reserve(index.size());
            for (int i : index)
                row << (i >= 0 ? r.at(i) : QVariant());
            out << row;
        }
        m_model->setRows(out);
    } catch (const DbError &e) {
        tell(e.message(), QStringLiteral("Error"));
    }
    // Keeps the focus near its old place when rows have gone: with row 7 focused and 5 rows left,
    // row 4 gets it. A former focus of -1 becomes row 0.
    if (m_model->rowCount() > 0)
        m_grid->setFocusedRow(qBound(0, focused, m_model->rowCount() - 1));
}

// Wraps the single id and quantity as a one-record XML list, so that one label and many take the
// same path through addLabels().
int LabelQueueForm::addLabel(qint64 id, int quantity)
{
    if (!m_queue || id <= 0)
        return 0;
    return addLabels(idXmlWrap(idXmlRecord(QString::number(id), QString::number(quantity))));
}

// Returns the count reported by the queue, or 0 when there is no queue or the database refuses. In
// the latter case the user has already been told, so callers need not report it again.
int LabelQueueForm::addLabels(const QString &xml)
{
    if (!m_queue)
        return 0;
    int queued = 0;
    try {
        queued = m_queue->add(xml);
    } catch (const DbError &e) {
        tell(QStringLiteral("Οι ετικέτες δεν προστέθηκαν: ") + e.message(), QStringLiteral("Error"));
    }
    refresh();
    return queued;
}

void LabelQueueForm::searchEntered()
{
    if (!m_queue)
        return;
    const qint64 id = pickItem ? pickItem(Search_txt->text()) : 0;
    if (id > 0) {
        try {
            // Each search adds one label; a larger number is typed into the quantity column
            // afterwards.
            m_queue->add(QList<labels::QueuedItem>{{id, 1}});
        } catch (const DbError &e) {
            tell(QStringLiteral("Η ετικέτα δεν προστέθηκε: ") + e.message(), QStringLiteral("Error"));
        }
    }
    refresh();
    // For products the box is emptied and keeps the focus, ready for the next code. For customers
    // the focus goes to the last row instead, with the search text left in place.
    if (m_kind == QueueKind::Products) {
        Search_txt->clear();
        Search_txt->setFocus();
    } else if (id > 0 && m_model->rowCount() > 0) {
        m_grid->setFocusedRow(m_model->rowCount() - 1);
        m_grid->view()->setCurrentIndex(m_grid->view()->model()->index(m_grid->view()->currentIndex().row(), m_grid->columnOf(QStringLiteral("Customer_Code"))));
        m_grid->view()->setFocus();
    }
}

void LabelQueueForm::importDocument(int partyType)
{
    // The products() test must come before the dates are read, because the date boxes are not
    // created for customers.
    if (!m_queue || !m_queue->products() || !pickDocument)
        return;
    const qint64 voucher = pickDocument(partyType, TransactionDate1->date(), TransactionDate2->date());
    if (voucher > 0) {
        try {
            m_queue->importDocument(voucher);
        } catch (const DbError &e) {
            tell(QStringLiteral("Οι γραμμές του παραστατικού δεν προστέθηκαν: ") + e.message(), QStringLiteral("Error"));
        }
    }
    refresh();
}

// Saves a quantity as soon as its cell is edited. The row is identified by the key in its hidden
// column, not by its position in the grid.
void LabelQueueForm::onCellEdited(int row, const QString &field, const QVariant &value)
{
    if (!m_queue || field.compare(m_queue->quantityField(), Qt::CaseInsensitive) != 0)
        return;
    const qint64 key = m_model->value(row, m_model->columnIndex(m_queue->keyField())).toLongLong();
    bool ok = false;
    const qint64 quantity = value.toLongLong(&ok);
    bool stored = false;
    try {
        // Text that is not a whole number leaves ok false, so setQuantity() is not called. A
        // number outside the range is refused by the queue, and both cases end in the same
        // message.
        stored = ok && m_queue->setQuantity(key, quantity);
    } catch (const DbError &e) {
        tell(e.message(), QStringLiteral("Error"));
        return;
    }
    if (!stored) {
        tell(QStringLiteral("Η ποσότητα ετικετών πρέπει να είναι ακέραιος από 0 έως %1.").arg(labels::kMaxLabelsPerRow));
        // Reloading replaces the model's rows, so it waits until the event loop is reached again
        // and the edit signal now running has finished. The refused value is then replaced by the
        // stored one.
        QTimer::singleShot(0, this, &LabelQueueForm::refresh);
    }
}

// There is no separate save of the whole grid: quantities are written by onCellEdited(). This only
// ends an edit still in progress and reloads the rows.
void LabelQueueForm::store()
{
    // An open editor posts its value first (the cell's edit writes the row).
    if (QWidget *editor = m_grid->view()->focusWidget(); editor && editor != m_grid->view())
        m_grid->view()->setFocus();
    m_grid->view()->setCurrentIndex(m_grid->view()->currentIndex());
    refresh();
}

// Needs m_queue for the name of the key field; deleteSelected() checks it before calling.
QList<qint64> LabelQueueForm::selectedKeys() const
{
    QList<qint64> keys;
    const int key = m_model->columnIndex(m_queue->keyField());
    for (int r : m_grid->selectedRows())
        keys << m_model->value(r, key).toLongLong();
    return keys;
}

void LabelQueueForm::deleteSelected()
{
    if (!m_queue)
        return;
    const int key = m_model->columnIndex(m_queue->keyField());
    const int focused = m_grid->focusedRow();
    try {
        // Customers go by the focused row alone, in line with the grid's single selection.
        if (m_kind == QueueKind::Customers) {
            if (focused >= 0 && ask(QStringLiteral("Είστε σίγουρος για τη διαγραφή της ετικέτας ;")))
                m_queue->remove({m_model->value(focused, key).toLongLong()});
        } else {
            const QList<qint64> keys = selectedKeys();
            if (keys.isEmpty() || focused < 0) {
                tell(QStringLiteral("Δεν έχετε επιλέξει προϊόντα για διαγραφή."));
            } else if (keys.size() == 1) {
                if (ask(QStringLiteral("Είστε σίγουρος για τη διαγραφή του προϊόντος ;")))
                    m_queue->remove({m_model->value(focused, key).toLongLong()});
            } else if (ask(QStringLiteral("Είστε σίγουρος για τη διαγραφή των προϊόντων;"))) {
                m_queue->remove(keys);
            }
        }
    } catch (const DbError &e) {
        tell(e.message(), QStringLiteral("Error"));
    }
    refresh();
}

void LabelQueueForm::deleteAll()
{
    if (!m_queue)
        return;
    const QString question = m_kind == QueueKind::Products ? QStringLiteral("Είστε σίγουρος για τη διαγραφή όλων των προϊότων ;")
                                                           : QStringLiteral("Είστε σίγουρος για τη διαγραφή όλων των ετικετών ;");
    if (ask(question)) {
        // The keys come from the rows now in the grid, so a label queued elsewhere since the last
        // refresh is not in the list.
        QList<qint64> keys;
        const int key = m_model->columnIndex(m_queue->keyField());
        for (int r = 0; r < m_model->rowCount(); ++r)
            keys << m_model->value(r, key).toLongLong();
        try {
            m_queue->remove(keys);
        } catch (const DbError &e) {
            tell(e.message(), QStringLiteral("Error"));
        }
    }
    refresh();
}

bool LabelQueueForm::print()
{
    if (!m_queue)
        return false;
    // Must come first: the sheet is built from the queue, so a quantity still in an open editor
    // would otherwise be missing from the print.
    store();
    // An empty optional means the text was refused, which is different from 0, the valid value for
    // starting at the first label.
    const std::optional<int> offset = labels::LabelQueue::blanks(cxMaskEdit1->text());
    if (!offset) {
        tell(labels::LabelQueue::blanksRefused());
        cxMaskEdit1->setFocus();
        return false;
    }
    // The sheet can fail in two ways, by returning nothing and filling in the error, or by
    // throwing. Both end in the same message below.
    QString error;
    std::optional<report::ReportDocument> doc;
    try {
        doc = m_queue->sheet(*offset, &error);
    } catch (const DbError &e) {
        error = e.message();
    }
    if (!doc) {
        tell(error, QStringLiteral("Error"));
        return false;
    }
    if (showSheet)
        showSheet(*doc);
    // True means the sheet was built and handed over to showSheet, not that paper was printed.
    return true;
}

void LabelQueueForm::chooseListedLayout()
{
    if (!m_queue)
        return;
    QListWidgetItem *item = FileListBox1->currentItem();
    // The label is updated only once the queue has accepted the layout, so it keeps the old name
    // after a failure. Having no file selected gives the same error message.
    if (item && m_queue->chooseLayout(item->text())) {
        m_layoutLabel->setText(m_queue->layoutName());
        tell(QStringLiteral("Το νέο αρχείο ετικετών ορίστηκε επιτυχώς!"), QStringLiteral("Done"));
    } else {
        tell(QStringLiteral("Σφάλμα κατά τον ορισμό νέου αρχείου εκτύπωσης. Προσπαθήστε ξανά."), QStringLiteral("Error"));
    }
}

void LabelQueueForm::design()
{
    if (!m_queue)
        return;
    TReportDesigner_form designer(m_queue->layoutName(), m_queue->sample(), this);
    designer.setWindowTitle(QStringLiteral("Διαμόρφωση Ετικέτας"));
    designer.exec();
    // Files and the current name are read again, as they may have changed while the modal designer
    // was open.
    fillLayoutList();
}

// The new menu has the form as parent, and the caller decides when to delete it. Both entries
// depend on the focused row: the first reads it when clicked, the second while the menu is being
// built.
QMenu *LabelQueueForm::rowMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *similar = menu->addAction(QStringLiteral("Παραπλήσια Προϊόντα"));
    similar->setObjectName(QStringLiteral("sameprods"));
    connect(similar, &QAction::triggered, this, [this] {
        const QString title = m_grid->focusedValue(QStringLiteral("product_title")).toString();
        // The lookup is shown for the user to look; its choice is not used.
        if (pickItem && !title.isEmpty())
            pickItem(labels::LabelQueue::similarSearch(title));
    });
    m_sameModel = menu->addAction(QString());
    m_sameModel->setObjectName(QStringLiteral("sumModel"));
    m_sameModel->setVisible(m_queue && m_queue->showsSameModel());
    // The quantity is worked out only when the entry will be shown, which spares the queue a
    // needless call.
    if (m_queue && m_queue->showsSameModel()) {
        const double q = m_queue->sameModelQuantity(m_grid->focusedValue(QStringLiteral("Label_Product_id")).toLongLong());
        // Written the Greek way without decimals, so 1234 appears as 1.234.
        m_sameModel->setText(QStringLiteral("Ίδιο μοντ.: ") + QLocale(QLocale::Greek, QLocale::Greece).toString(q, 'f', 0));
    }
    return menu;
}

void LabelQueueForm::closeEvent(QCloseEvent *event)
{
    // Saves the layout under the same user file and "Labels" key that build() restores from.
    // Customer grids are left out in both places.
    if (m_queue && m_kind == QueueKind::Products)
        StoreRestoreGridLayout(1, tableLayoutFile(m_session->Username), m_grid, QStringLiteral("Labels"));
    ModuleForm::closeEvent(event);
}

// The null pointers make the base constructor fall back to the DataModule's database and session;
// the overload with references uses the ones it is given.
TLabels_Form::TLabels_Form(QWidget *parent) : LabelQueueForm(QueueKind::Products, nullptr, nullptr, parent) {}
TLabels_Form::TLabels_Form(Database &db, Session &session, QWidget *parent) : LabelQueueForm(QueueKind::Products, &db, &session, parent) {}
TCustomersLabels_Form::TCustomersLabels_Form(QWidget *parent) : LabelQueueForm(QueueKind::Customers, nullptr, nullptr, parent) {}
TCustomersLabels_Form::TCustomersLabels_Form(Database &db, Session &session, QWidget *parent)
    : LabelQueueForm(QueueKind::Customers, &db, &session, parent)
{
}

KOVIRA_REGISTER_FORM(TLabels_Form);
KOVIRA_REGISTER_FORM(TCustomersLabels_Form);

} // namespace kovira
