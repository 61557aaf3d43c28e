/*
 * Runs a stock count of one storage: a count is prepared from the filters or fetched again, filled
 * by scans, typed cells or a user's barcode list, compared, and finally posted as a correction.
 * The counted data lives behind m_count; the grid model is a copy that reopen() reloads after each
 * larger step. The steps have an order: refresh() with a non-negative row count sets m_open, which
 * codeEntered() insists on, and quantityCheck() enables the correction button. The storage combo
 * is read afresh at every step rather than remembered from the moment the count was opened.
 */
#include "stock/ui/TReport_RealProductsApografh_form.h"

#include "core/model/grid/GridModel.h"
#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/DateLockDialogs.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "database/Database.h"
#include "stock/ui/ReportColumns.h"
#include "core/ui/widgets/DateBox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kovira {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }
using stockui::col;

const QString kLayout = QStringLiteral("TempRealApografh_Grid");

// The fields are looked up by name from the model: product_id ties a row to its product,
// TempRealApografh_Check drives the colours. Both must stay in the list. repaintRow() also fills
// cells by position, so the order here has to match the columns that m_count->row() returns.
QList<GridColumn> countColumns()
{
    QList<GridColumn> c{col("product_code", "Κωδικός"),
                        col("product_barcode", "Barcode"),
                        col("product_title", "Περιγραφή"),
                        col("productcategory_title", "Κατηγορία"),
                        col("TempRealApografh_CheckTxt", "Κατάσταση"),
                        col("TempRealApografh_Realquantity", "Πραγματικά Διαθέσιμα", ColumnType::Decimal, true, SummaryKind::Sum),
                        col("TempRealApografh_KoviraQuantity", "Kovira Διαθέσιμα", ColumnType::Decimal, true, SummaryKind::Sum),
                        col("TempRealApografh_diafora", "Διαφορά", ColumnType::Decimal, true, SummaryKind::Sum),
                        col("manufacturer_name", "Κατασκευαστής"),
                        col("ManufacturerType_Title", "Τύπος Κατασκευαστή"),
                        col("storage_title", "Αποθήκη", ColumnType::Text, false),
                        col("prodstorage_totalquantity", "Kovira Σύνολο", ColumnType::Decimal, false),
                        col("TempRealApografh_Check", "Κατάσταση", ColumnType::Integer, false),
                        col("customer_lastname", "Προμηθευτής"),
                        col("product_id", "", ColumnType::Integer, false),
                        col("TempRealApografh_TransactionStatus", "TransactionStatus", ColumnType::Integer),
                        col("product_position", "Θέση")};
    // Index 5 is TempRealApografh_Realquantity. This line and the width list below go by position,
    // so a column inserted before them shifts what they apply to.
    c[5].decimals = 0; // whole numbers with thousands separators
    // These are the title, the status text, the counted and the Kovira quantity, the manufacturer
    // type and the transaction status.
    for (int i : {2, 4, 5, 6, 9, 15})
        c[i].width = 150;
    // The counted quantity is the one column left editable, and it is also the one field the
    // cellEdited handler in build() accepts. Opening another column for typing needs a branch
    // there too, or its edits are ignored.
    for (GridColumn &g : c)
        g.readOnly = g.field != QLatin1String("TempRealApografh_Realquantity");
    return c;
}

// Shortages on red, surpluses on green, both with white text.
class CountModel : public GridTableModel {
public:
    using GridTableModel::GridTableModel;
    // Overrides three things and leaves the rest to GridTableModel: row colours, the wording of
    // the transaction status and its error icon.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (index.isValid() && (role == Qt::BackgroundRole || role == Qt::ForegroundRole)) {
            // The check value is read from the cell's row, not its column, so the whole row takes
            // the colour. 1 gives red, -1 gives green, and any other value, a null included since
            // toInt() makes it 0, falls through to the default look.
            const int check = value(index.row(), columnIndex(QStringLiteral("TempRealApografh_Check"))).toInt();
            if (check == 1 || check == -1)
                return role == Qt::ForegroundRole ? QColor(Qt::white) : (check == 1 ? QColor(Qt::red) : QColor(0, 128, 0));
        }
        // Only the displayed text is replaced; the other roles still reach the base class with the
        // stored number. 1 reads as completed, -1 as a problem, and everything else, null
        // included, as not yet executed.
        if (index.isValid() && role == Qt::DisplayRole && columnIndex(QStringLiteral("TempRealApografh_TransactionStatus")) == index.column()) {
            const int s = value(index.row(), index.column()).toInt();
            return s == 1 ? u8("Ολοκληρώθηκε") : (s == -1 ? u8("Πρόβλημα") : u8("Δεν έχει εκτελεστεί"));
        }
        if (index.isValid() && role == Qt::DecorationRole && columnIndex(QStringLiteral("TempRealApografh_TransactionStatus")) == index.column()
            && value(index.row(), index.column()).toInt() == -1)
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
        return GridTableModel::data(index, role);
    }
};

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// Session::current() is dereferenced here, so a session has to be set before the form is created
// this way. The other constructor takes both objects from the caller.
TReport_RealProductsApografh_form::TReport_RealProductsApografh_form(QWidget *parent)
    : TReport_RealProductsApografh_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// The form keeps plain pointers to the database and the session, so both must outlive it. build()
// has to run before loadLists(), which fills the combos and relies on the manufacturer signal
// being connected already.
TReport_RealProductsApografh_form::TReport_RealProductsApografh_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(&db), m_session(&session), m_count(std::make_unique<stock::StockCount>(db, session))
{
    // Default lookup, held in a public std::function so that a caller can put another in its
    // place. A result of 0 or less counts as not found in codeEntered().
    pickProduct = [this](const QString &text) { return MainLookups(*m_db, *m_session).ProductsDialog(text); };
    build();
    loadLists();
}

TReport_RealProductsApografh_form::~TReport_RealProductsApografh_form() = default;

void TReport_RealProductsApografh_form::build()
{
    setObjectName(QStringLiteral("Report_RealProductsApografh_form"));
    setProperty("formClass", QStringLiteral("TReport_RealProductsApografh_form"));
    setWindowTitle(u8(" Έλεγχος Απογραφής"));
    auto *root = new QVBoxLayout(this);
    auto *heading = new QLabel(u8("Έλεγχος Κατάστασης Απογραφής") + u'\n' + u8("Προϊόντων"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    heading->setFont(f);
    auto *toolbar = new QHBoxLayout;
    m_export = button(QStringLiteral("Export_btn"), u8("Εξαγωγή Πίνακα σε Excel"), this);
    m_print = button(QStringLiteral("Print_btn"), u8("Εκτύπωση Αποτελεσμάτων"), this);
    m_design = button(QStringLiteral("Design_btn"), u8("Διαμόρφωση"), this);
    // All three start disabled; setFound() enables them once a refresh brings at least one row.
    for (QPushButton *b : {m_export, m_print, m_design}) {
        b->setEnabled(false);
        toolbar->addWidget(b);
    }
    toolbar->addStretch();
    toolbar->addWidget(heading);
    root->addLayout(toolbar);

    auto *top = new QHBoxLayout;
    auto *filters = new QGroupBox(u8(" Στοιχεία Προϊόντων "), this);
    auto *fg = new QGridLayout(filters);
    m_storage = new QComboBox(filters);
    m_storage->setObjectName(QStringLiteral("storage"));
    m_categories = new QListWidget(filters);
    m_categories->setObjectName(QStringLiteral("ProductCategories_CheckBox"));
    m_categories->setMaximumHeight(110);
    m_supplier = new QComboBox(filters);
    m_supplier->setObjectName(QStringLiteral("supplier"));
    m_manufacturer = new QComboBox(filters);
    m_manufacturer->setObjectName(QStringLiteral("manufacturer"));
    m_type = new QComboBox(filters);
    m_type->setObjectName(QStringLiteral("manufacturertype"));
    m_notZero = new QCheckBox(u8("ποσότητα <> 0"), filters);
    m_notZero->setObjectName(QStringLiteral("NotZeroQuant"));
    auto *clear = button(QStringLiteral("new"), u8("Καθαρισμός"), filters);
    int r = 0;
    fg->addWidget(new QLabel(u8("Αποθ. Χώρος :"), filters), r, 0);
    fg->addWidget(m_storage, r++, 1);
    fg->addWidget(new QLabel(u8("Κατηγορία :"), filters), r, 0, Qt::AlignTop);
    fg->addWidget(m_categories, r++, 1);
    fg->addWidget(new QLabel(u8("Προμηθευτής :"), filters), r, 0);
    fg->addWidget(m_supplier, r++, 1);
    fg->addWidget(new QLabel(u8("Κατασκευαστής :"), filters), r, 0);
    fg->addWidget(m_manufacturer, r++, 1);
    fg->addWidget(new QLabel(u8("Τύπος Κατ. :"), filters), r, 0);
    fg->addWidget(m_type, r++, 1);
    fg->addWidget(m_notZero, r, 0);
    fg->addWidget(clear, r, 1, Qt::AlignRight);
    top->addWidget(filters, 2);

    auto *side = new QVBoxLayout;
    auto *entry = new QGroupBox(u8(" Εισαγωγή Προϊόντων για έλεγχο "), this);
    auto *eg = new QGridLayout(entry);
    m_code = new QLineEdit(entry);
    m_code->setObjectName(QStringLiteral("code"));
    m_autoRefresh = new QCheckBox(u8("Αυτόματη Ανανέωση"), entry);
    m_autoRefresh->setObjectName(QStringLiteral("AutoRefresh_Check"));
    m_autoRefresh->setChecked(true);
    eg->addWidget(new QLabel(u8("Αναζήτηση :"), entry), 0, 0);
    eg->addWidget(m_code, 0, 1);
    eg->addWidget(m_autoRefresh, 1, 1);
    side->addWidget(entry);
    auto *import = new QGroupBox(u8(" Εισαγωγή απο Barcodes επιλεγμένου Χρήστη "), this);
    auto *ig = new QHBoxLayout(import);
    m_users = new QComboBox(import);
    m_users->setObjectName(QStringLiteral("Security_user"));
    m_import = button(QStringLiteral("ImportFromBarcodes"), u8("Εισαγωγή από χρήστη"), import);
    ig->addWidget(m_users, 1);
    ig->addWidget(m_import);
    side->addWidget(import);
    side->addStretch();
    top->addLayout(side, 2);
    root->addLayout(top);

    m_model = new CountModel(countColumns(), this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("TempRealApografh_Grid"));
    m_grid->setUserName(m_session->Username);
    m_grid->setSpreadsheetFormat(m_session->XLSorXLSX);
    m_grid->setModel(m_model);
    m_grid->sortBy(QStringLiteral("product_code"));
    m_grid->setEditing(true);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    root->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout;
    m_correct = button(QStringLiteral("Transactions2Real"), u8("Αντιλογισμός"), this);
    m_correct->setEnabled(false);
    // The box starts at the day the form is built and is read-only for the user. correct() takes
    // the date of its postings from it.
    m_date = new DateBox(QDate::currentDate(), this);
    m_date->setObjectName(QStringLiteral("Date1"));
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setReadOnly(true);
    m_check = button(QStringLiteral("QuantityCheck_btn"), u8("Έλεγχος ποσοτήτων"), this);
    m_check->setEnabled(false);
    auto *store = button(QStringLiteral("StoreResults"), u8("Αποθήκευση"), this);
    auto *refreshBtn = button(QStringLiteral("refresh_btn"), u8("Προβολή"), this);
    auto *close = button(QStringLiteral("close_btn"), u8("Κλείσιμο"), this);
    bottom->addWidget(m_correct);
    bottom->addWidget(m_date);
    bottom->addStretch();
    for (QPushButton *b : {m_check, store, refreshBtn, close})
        bottom->addWidget(b);
    root->addLayout(bottom);

    // The storage and the non-zero tick are left as they are. Resetting the manufacturer may
    // refill the type list through its signal, so the type is cleared after it. An emptied type
    // combo has no current data, which refresh() reads as 0, the same as its blank entry.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_manufacturer->setCurrentIndex(0);
        m_type->clear();
        m_supplier->setCurrentIndex(0);
        for (int i = 0; i < m_categories->count(); ++i)
            m_categories->item(i)->setCheckState(Qt::Unchecked);
    });
    // The types depend on the manufacturer, so the list is rebuilt on every change, starting with
    // a blank entry of id 0. The first item loadLists() adds to the manufacturer combo also
    // triggers this, which gives the type combo its blank entry at start.
    connect(m_manufacturer, &QComboBox::currentIndexChanged, this, [this] {
        m_type->clear();
        m_type->addItem(QString(), 0);
        for (const auto &i : lists::manufacturerTypesOf(*m_db, m_manufacturer->currentData()))
            m_type->addItem(i.second, i.first);
    });
    // With Dot2Comma set to 1, "12.5" turns into "12,5" while it is typed. textEdited is not
    // emitted by setText(), so the replacement does not call this handler again.
    connect(m_code, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (m_session->Dot2Comma == 1 && t.contains(u'.')) {
            QString c = t;
            m_code->setText(c.replace(u'.', u','));
        }
    });
    connect(m_code, &QLineEdit::returnPressed, this, &TReport_RealProductsApografh_form::codeEntered);
    connect(m_import, &QPushButton::clicked, this, &TReport_RealProductsApografh_form::importFromBarcodes);
    connect(m_check, &QPushButton::clicked, this, &TReport_RealProductsApografh_form::quantityCheck);
    connect(store, &QPushButton::clicked, this, &TReport_RealProductsApografh_form::storePending);
    // Yes prepares a new count from the filters, No fetches the existing one, and any other answer
    // leaves the grid untouched.
    connect(refreshBtn, &QPushButton::clicked, this, [this] {
        const int answer = ShowMessageBox(u8(" Επιλογή αποτελεσμάτων"), u8("Επιλέξτε την πηγή των αποτελεσμάτων"),
                                          u8("ΝΑΙ: Νέα αναζήτηση, ΟΧΙ: Ανάκτηση δεδομένων"), true, true, false, QStringLiteral("Attention"));
        if (answer == mrYes || answer == mrNo)
            refresh(answer == mrYes);
    });
    // The comparison is run again before the question, so the correction works on quantities that
    // include the last typed cell. quantityCheck() ends by enabling this button, which is why it
    // is disabled a second time right after. It is left disabled at the end, so another correction
    // needs a new check first.
    connect(m_correct, &QPushButton::clicked, this, [this] {
        m_correct->setEnabled(false);
        quantityCheck();
        m_correct->setEnabled(false);
        const int answer = ShowMessageBox(u8(" Αντιλογισμός ποσοτήτων"), u8("Θέλετε να συνεχίσετε;"),
                                          u8("Μετά την ολοκλήρωση της διαδικασίας οι ποσότητες του kovira θα αντικατασταθούν από τις πραγματικές."),
                                          true, true, false, QStringLiteral("Next"));
        if (answer == mrYes)
            correct();
        m_correct->setEnabled(false);
    });
    // Mode 1 stores the grid layout under the user's name; reopen() reads it back with mode 2.
    // Without a user name neither is done.
    connect(close, &QPushButton::clicked, this, [this] {
        if (!m_session->Username.isEmpty())
            StoreRestoreGridLayout(1, tableLayoutFile(m_session->Username), m_grid, kLayout);
        this->close();
    });
    connect(m_export, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_grid); });
    connect(m_print, &QPushButton::clicked, this, [this] { PrintGrid(m_grid, windowTitle()); });
    connect(m_design, &QPushButton::clicked, this, [this] { ShowColumnCustomization(m_grid); });
    // A typed quantity goes straight to m_count, under the product id of the edited row and the
    // storage now chosen in the combo. It is passed as text, and a false result is reported to the
    // user as not being a number.
    connect(m_model, &GridDataModel::cellEdited, this, [this](int row, const QString &field, const QVariant &value) {
        if (field.compare(QLatin1String("TempRealApografh_Realquantity"), Qt::CaseInsensitive) != 0)
            return;
        const qint64 product = m_model->value(row, m_model->columnIndex(QStringLiteral("product_id"))).toLongLong();
        if (!m_count->setQuantity(product, storage(), value.toString()))
            tell(u8("Η ποσότητα δεν είναι αριθμός."));
    });
    // exec() waits for the choice and returns null when the menu is dismissed, so only a click on
    // the entry restricts the count.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        QAction *only = menu.addAction(u8("Περιορισμός στα επιλεγμένα"));
        only->setObjectName(QStringLiteral("onlyselected"));
        if (menu.exec(m_grid->mapToGlobal(at)) == only)
            restrictToSelected();
    });
}

void TReport_RealProductsApografh_form::loadLists()
{
    // Locked: a fixed list of the report storages, one always chosen (no empty item), still
    // free to pick among them, so a user whose default storage is not one of them counts too.
    const bool locked = m_session->LockStoragesForReport == 1;
    if (!locked)
        m_storage->addItem(QString(), 0);
    for (const auto &s : m_count->storages())
        m_storage->addItem(s.second, s.first);
    // findData() gives -1 when the preselected storage is not in the list, and the choice then
    // falls back to index 0. Unlocked, that is the blank entry with id 0; locked, it is the first
    // real storage.
    const int pre = m_count->preselectedStorage() > 0 ? m_storage->findData(m_count->preselectedStorage()) : -1;
    m_storage->setCurrentIndex(pre >= 0 ? pre : 0);
    for (const auto &c : lists::productCategories(*m_db, m_session->Company_ID, lists::By::Title)) {
        auto *item = new QListWidgetItem(c.second, m_categories);
        item->setData(Qt::UserRole, c.first);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_supplier->addItem(QString(), 0);
    for (const auto &s : lists::suppliers(*m_db, m_session->Company_ID))
        m_supplier->addItem(s.second, s.first);
    m_manufacturer->addItem(QString(), 0);
    for (const auto &m : lists::manufacturers(*m_db, m_session->Company_ID))
        m_manufacturer->addItem(m.second, m.first);
    m_users->clear();
    m_users->addItem(QString(), 0);
    for (const auto &u : m_count->barcodeUsers())
        m_users->addItem(u.second, u.first);
}

qint64 TReport_RealProductsApografh_form::storage() const { return m_storage->currentData().toLongLong(); }

void TReport_RealProductsApografh_form::tell(const QString &text) { ShowMessageBox(QString(), text, QString(), false, false, true, QStringLiteral("Attention")); }

void TReport_RealProductsApografh_form::storePending()
{
    // A cell being typed into is committed through the model's cellEdited.
    if (QWidget *editor = QApplication::focusWidget(); editor && m_grid->isAncestorOf(editor))
        m_grid->setFocus();
}

// Reloads the grid from m_count. The model is cleared before the storage is tested, so a blank
// storage leaves an empty grid instead of the rows of the previous one.
void TReport_RealProductsApografh_form::reopen()
{
    m_model->clear();
    if (storage() <= 0)
        return;
    // m_byCheck picks the row order: it is set by quantityCheck() and reset by a new count, so a
    // reload in between keeps the order by outcome.
    QSqlQuery &q = m_count->rows(storage(), m_byCheck);
    m_model->load(q);
    // The stored layout is applied once, after the first load; repeating it on each reload would
    // undo column changes the user has made since. The hidden fields are reapplied last, so that
    // they have the final word over the restored layout.
    if (!m_layoutRestored && !m_session->Username.isEmpty()) {
        m_layoutRestored = true;
        StoreRestoreGridLayout(2, tableLayoutFile(m_session->Username), m_grid, kLayout);
        m_grid->reapplyHiddenFields();
    }
}

void TReport_RealProductsApografh_form::setFound(bool found)
{
    for (QPushButton *b : {m_export, m_print, m_design})
        b->setEnabled(found);
}

// Both ways end in one outcome. Zero or more rows means there is a count to show, even an empty
// one, while a negative number leaves the grid and m_open as they were. A message is shown in
// either case, and a database error stops before any state of the form changes.
void TReport_RealProductsApografh_form::refresh(bool newCount)
{
    stock::CountOutcome out;
    try {
        if (newCount) {
            stock::CountFilters f;
            f.storageId = storage();
            // Ticking nothing means ticking everything, and the boxes on screen are ticked to show
            // it. With five categories, none ticked ends with five ticks and an empty filter list;
            // two ticked passes those two ids. That is why this first loop must finish before the
            // second one starts changing ticks.
            bool any = false;
            for (int i = 0; i < m_categories->count(); ++i)
                any = any || m_categories->item(i)->checkState() == Qt::Checked;
            bool all = true;
            for (int i = 0; i < m_categories->count(); ++i) {
                QListWidgetItem *item = m_categories->item(i);
                if (!any)
                    item->setCheckState(Qt::Checked);
                if (item->checkState() == Qt::Checked)
                    f.categories << item->data(Qt::UserRole).toLongLong();
                else
                    all = false;
            }
            // Every category ticked is every product, also those without a category.
            if (all)
                f.categories.clear();
            f.supplierId = m_supplier->currentData().toLongLong();
            f.manufacturerId = m_manufacturer->currentData().toLongLong();
            f.manufacturerTypeId = m_type->currentData().toLongLong();
            f.notZeroOnly = m_notZero->isChecked();
            out = m_count->prepare(f);
            // A new count has not been compared yet, so its rows go back to the unchecked order.
            // This must be set before reopen() below, which reads it.
            if (out.rows >= 0)
                m_byCheck = false;
        } else {
            out = m_count->reload(storage());
        }
    } catch (const DbError &e) {
        tell(e.message());
        return;
    }
    if (out.rows >= 0) {
        m_open = true;
        reopen();
    }
    if (!out.message.isEmpty())
        tell(out.message);
    setFound(out.rows > 0);
    m_check->setEnabled(true);
}

// Refreshes one product after a scan without reloading the grid, so the other rows stay untouched.
// If the product is not in the grid, or the query does not give exactly one row, nothing changes.
void TReport_RealProductsApografh_form::repaintRow(qint64 productId)
{
    const int idCol = m_model->columnIndex(QStringLiteral("product_id"));
    const ResultSet one = m_count->row(productId, storage());
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->value(r, idCol).toLongLong() != productId)
            continue;
        // Values are copied by column position, each passed through its column's normalise()
        // before it is stored.
        if (one.rowCount() == 1)
            for (int c = 0; c < m_model->columnCount(); ++c)
                m_model->setValue(r, c, m_model->column(c).normalise(one.rows.at(0).value(c)));
        return;
    }
}

// Handles Enter in the code box, which a typed code and a scanner ending its input with Enter both
// reach. When no product is found the text stays in the box for correction; once one is found the
// box is cleared and focused again, whatever scan() returned.
void TReport_RealProductsApografh_form::codeEntered()
{
    if (!m_open) {
        tell(stock::StockCount::noOpenCountMessage());
        return;
    }
    const QString text = m_code->text();
    const int product = pickProduct ? pickProduct(text) : 0;
    if (product <= 0) {
        tell(QStringLiteral("NOT found"));
        return;
    }
    // scan() reports through the callback, and only a result of 0 leads to a repaint. With
    // automatic refresh off the scan is still made, but the row keeps its old figures until the
    // next reload.
    if (m_count->scan(product, storage(), [this](const QString &t) { tell(t); }) == 0 && m_autoRefresh->isChecked())
        repaintRow(product);
    m_code->clear();
    m_code->setFocus();
}

// Whether barcodes were added is told by the returned text alone: the grid is reloaded only when
// it equals barcodesAddedMessage(). Any other text, a database error included, is just shown.
void TReport_RealProductsApografh_form::importFromBarcodes()
{
    m_import->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString message;
    try {
        message = m_count->addBarcodes(m_users->currentData().toLongLong(), storage(), m_open);
        if (message == stock::StockCount::barcodesAddedMessage())
            reopen();
    } catch (const DbError &e) {
        message = e.message();
    }
    // The wait cursor is taken off before tell() opens its box, and this point is reached after a
    // DbError too. Each override must be matched by one restore, because Qt keeps them on a stack.
    QApplication::restoreOverrideCursor();
    m_import->setEnabled(true);
    tell(message);
}

void TReport_RealProductsApografh_form::restrictToSelected()
{
    const int idCol = m_model->columnIndex(QStringLiteral("product_id"));
    QList<qint64> ids;
    for (int r : m_grid->selectedRows())
        ids << m_model->value(r, idCol).toLongLong();
    // An empty selection stops here, so restrictTo() is never asked to narrow the count to no
    // products at all.
    if (ids.isEmpty())
        return;
    m_count->restrictTo(ids);
    reopen();
}

// Commits a cell still being edited before comparing, since check() works on what m_count holds
// and would miss a number still in the editor. m_byCheck is set before reopen() so that the rows
// come back ordered by outcome.
void TReport_RealProductsApografh_form::quantityCheck()
{
    storePending();
    m_count->check();
    m_byCheck = true;
    reopen();
    m_correct->setEnabled(true);
}

// Posts the correction for the chosen storage. It asks nothing itself: the button's handler has
// already run the check and got the user's consent.
void TReport_RealProductsApografh_form::correct()
{
    const int idCol = m_model->columnIndex(QStringLiteral("product_id"));
    // The product ids are collected in the model's present row order and handed over, so the
    // reload at the end must not come before this.
    QList<qint64> order;
    for (int r = 0; r < m_model->rowCount(); ++r)
        order << m_model->value(r, idCol).toLongLong();
    m_grid->setUpdatesEnabled(false);
    FormFrame::ShowLoadingPanel(this, u8("Καταχώρηση κινήσεων : "));
    stock::CorrectionOutcome out;
    try {
        // The callback receives the current step and the total, shown for example as "3 / 120".
        // The label is looked up at each step and skipped if it is not there.
        out = m_count->correct(storage(), m_date->date(), order, standardDateLockDialogs(this), [this](int i, int n) {
            if (auto *panel = findChild<QLabel *>(QStringLiteral("LoadingLabel")))
                panel->setText(u8("Καταχώρηση κινήσεων : ") + QString::number(i) + QStringLiteral(" / ") + QString::number(n));
            // Lets the label repaint during the long call. User input is held back, so no click
            // can start another action on the same count halfway through.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const DbError &e) {
        out.message = e.message();
    }
    // The panel and the grid updates are restored before any message or reload, and after a caught
    // DbError as well.
    FormFrame::HideLoadingPanel(this);
    m_grid->setUpdatesEnabled(true);
    // Nothing was posted, so the grid is not reloaded. A message with a colon is shown as a
    // parameter error, with advice to contact the administrator; one without it is shown plainly,
    // and an empty one gives no box.
    if (!out.ran) {
        if (!out.message.isEmpty() && out.message.contains(u':'))
            ShowMessageBox(u8(" Έλεγχος παραμέτρων"), out.message,
                           u8("Η Διαδικασία δεν θα εκτελεστεί.") + u'\n' + u8("Παρακαλώ επικοινωνείστε με τον υπέυθυνο του συστήματος."), false, false,
                           true, QStringLiteral("Error"));
        else if (!out.message.isEmpty())
            tell(out.message);
        return;
    }
    // Reloaded before the problem test, so that the rows show their transaction status behind
    // either message.
    reopen();
    if (out.problemRows > 0) {
        // section() drops the first line, as the box has its own heading: "A\nB\nC" is shown as
        // "B\nC", and a single line leaves the detail empty.
        ShowMessageBox(u8(" Αντιλογισμός ποσοτήτων"), u8("---- ΕΝΤΟΠΙΣΤΗΚΕ ΣΦΑΛΜΑ ----"), out.message.section(u'\n', 1, -1), false, false, true,
                       QStringLiteral("Error"));
        return;
    }
    ShowMessageBox(u8(" Αντιλογισμός ποσοτήτων"), u8("Η Διαδικασία ολοκληρώθηκε με επιτυχία."),
                   u8("Καταχωρήθηκαν κινήσεις αποθήκης,") + u'\n' + u8("Για να δείτε τις αλλαγές επιλέξτε προβολή."), false, false, true,
                   QStringLiteral("Done"));
}

void TReport_RealProductsApografh_form::closeEvent(QCloseEvent *event) { ModuleForm::closeEvent(event); }

KOVIRA_REGISTER_FORM(TReport_RealProductsApografh_form);

} // namespace kovira
