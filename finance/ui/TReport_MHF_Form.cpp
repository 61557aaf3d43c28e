/*
 * Maintains monthly statements of revenues, expenses, retail takings and other expenses, from the
 * list of their heads to the XML file. A statement is picked in the list, recomputed for a period
 * and storage if wanted, then loaded into m_shown and spread over the section tables, where its
 * rows can be corrected by hand. Storing and the XML both read the tables back through
 * fromResults, laid over m_shown. The results page and its two buttons stay disabled until
 * refresh_btnClick has loaded a statement, and returning to the filters disables them again.
 */
#include "finance/ui/TReport_MHF_Form.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/GridExport.h"
#include "core/ui/widgets/DateBox.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "finance/procedures/MonthlyStatement.h"
#include "core/model/util/Numbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {
using namespace finance;

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

// The order must match the captions given to MHFgrid in the constructor, since the cells are
// written and read by these positions.
enum ListColumn { LId, LAfm, LYear, LMonth, LBranch, LLocked, LRevenues, LExpenses, LCash, LColumns };

QTableWidget *table(QWidget *parent, const char *name, const QStringList &captions)
{
    auto *t = new QTableWidget(0, int(captions.size()), parent);
    t->setObjectName(QLatin1String(name));
    t->setHorizontalHeaderLabels(captions);
    t->horizontalHeader()->setStretchLastSection(true);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    return t;
}

// A value that is not in the list falls back to the first entry: indexOf gives -1 and qMax turns
// it into 0. An unknown action therefore shows as "replace" and an unknown note as "normal", and
// that is also what is read back later.
QComboBox *choice(QWidget *parent, const QStringList &items, const QString &current)
{
    auto *c = new QComboBox(parent);
    c->addItems(items);
    c->setCurrentIndex(qMax(0, int(items.indexOf(current))));
    return c;
}

// Choice cells hold a widget and no item, so the widget is tried first. A cell with neither, such
// as one in a row just added with the plus button, reads as empty text.
QString cellText(const QTableWidget *t, int row, int column)
{
    if (auto *c = qobject_cast<QComboBox *>(t->cellWidget(row, column)))
        return c->currentText();
    const QTableWidgetItem *i = t->item(row, column);
    return i ? i->text().trimmed() : QString();
}

// The table takes ownership of the new item and deletes the one it replaces.
void setCell(QTableWidget *t, int row, int column, const QString &text)
{
    t->setItem(row, column, new QTableWidgetItem(text));
}

// Amounts are typed with the Greek comma or a point.
Money typedMoney(const QString &text) { return Money::fromString(QString(text).replace(u',', u'.')); }
QString shownMoney(const Money &m) { return moneyEditText(m); }
// Empty or malformed text gives an invalid date, and shownDate turns an invalid date into empty
// text, so a blank date stays blank from loading to reading back. "05/03/2024" is 5 March.
QDate typedDate(const QString &text) { return QDate::fromString(text.trimmed(), u8("dd/MM/yyyy")); }
QString shownDate(const QDate &d) { return d.toString(u8("dd/MM/yyyy")); }

// A section's table as the spreadsheet writer reads a grid: amounts as numbers.
class TableSource : public GridRowSource {
public:
    // Keeps a bare pointer, so the table must outlive the source. The export creates the source as
    // a temporary for a single write call.
    explicit TableSource(const QTableWidget *t) : m_t(t) {}
    QList<GridColumn> outputColumns() const override
    {
        QList<GridColumn> out;
        for (int c = 0; c < m_t->columnCount(); ++c) {
            const QString caption = m_t->horizontalHeaderItem(c) ? m_t->horizontalHeaderItem(c)->text() : QString();
            // Value and tax sit at positions 1 and 2 in all three section tables, so one test
            // serves them all. forEachOutputRow uses the same test, and the two must agree, or
            // numbers would land in text columns.
            out << GridColumn(caption, caption, c == 1 || c == 2 ? ColumnType::Money : ColumnType::Text);
            out.last().width = m_t->columnWidth(c);
        }
        return out;
    }
    qint64 outputRowCount() const override { return m_t->rowCount(); }
    // Reads through cellText, so a combo cell is exported as its chosen text. When the callback
    // returns false the walk stops and passes that false on.
    bool forEachOutputRow(const std::function<bool(const GridOutputRow &)> &fn) const override
    {
        for (int r = 0; r < m_t->rowCount(); ++r) {
            GridOutputRow row;
            row.kind = GridOutputRow::Data;
            for (int c = 0; c < m_t->columnCount(); ++c)
                row.values << (c == 1 || c == 2 ? QVariant(typedMoney(cellText(m_t, r, c)).toDouble()) : QVariant(cellText(m_t, r, c)));
            if (!fn(row))
                return false;
        }
        return true;
    }

private:
    const QTableWidget *m_t;
};

const QStringList notes{u8("normal"), u8("credit")};
// These texts are data as well as captions: store_btn1Click copies the chosen text into the
// statement, so rewording an entry changes what is handed over for storing.
const QStringList kActions{u8("replace"), u8("incremental")};

} // namespace

// Needs a current session, since the pointer is dereferenced at once.
TReport_MHF_Form::TReport_MHF_Form(QWidget *parent) : TReport_MHF_Form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

TReport_MHF_Form::TReport_MHF_Form(Database &db, Session &session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(u8("Report_MHF_Form"));
    setWindowTitle(u8(" Μηνιαία Κατάσταση ΜΥΦ"));
    // Closing destroys the form, so a plain pointer kept elsewhere dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // The click handlers speak to the user through these callables, so a replacement changes the
    // dialogs without touching the handlers. The Excel export opens its file dialog directly and
    // uses only tell.
    tell = [](const QString &text) { ShowMessageBox(u8("Μηνιαία Κατάσταση ΜΥΦ"), text, QString(), false, false, true, u8("Attention")); };
    // Only a result of 6 counts as consent; any other answer declines.
    ask = [](const QString &text) { return ShowMessageBox(u8("Μηνιαία Κατάσταση ΜΥΦ"), text, QString(), true, true, false, u8("Next")) == 6; };
    // Cancelling and an empty selection both give an empty string, which CreateXMLClick takes as
    // no folder chosen.
    chooseFolder = [this] {
        QFileDialog dlg(this, u8(" Επιλογή Φακέλου "));
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().constFirst() : QString();
    };

    auto *root = new QVBoxLayout(this);
    auto *toolbar = new QToolBar(this);
    QAction *close = toolbar->addAction(u8("Κλείσιμο"));
    close->setObjectName(u8("dxBarButton1"));
    connect(close, &QAction::triggered, this, &QWidget::close);
    auto *excelMenu = new QMenu(this);
    QAction *excel = toolbar->addAction(u8("Δημιουργία Excel"));
    excel->setMenu(excelMenu);
    // The action has no handler of its own, so a plain click on its button has to open the menu.
    if (auto *b = qobject_cast<QToolButton *>(toolbar->widgetForAction(excel)))
        b->setPopupMode(QToolButton::InstantPopup);
    root->addWidget(toolbar);
    auto *heading = new QLabel(u8("Μηνιαία Κατάσταση Πελατών Προμηθευτών και Συναλλαγών - ΜΥΦ"), this);
    heading->setObjectName(u8("Header_lbl"));
    root->addWidget(heading);

    m_pages = new QTabWidget(this);
    auto *filterTab = new QWidget(m_pages);
    filterTab->setObjectName(u8("Filtra_tab"));
    auto *fl = new QVBoxLayout(filterTab);
    auto *range = new QGroupBox(u8(" Εύρος  "), filterTab);
    auto *rl = new QHBoxLayout(range);
    m_date1 = newDateBox(range, u8("Date1"));
    m_date2 = newDateBox(range, u8("Date2"));
    rl->addWidget(new QLabel(u8("Ημερομηνία : "), range));
    rl->addWidget(m_date1);
    rl->addWidget(new QLabel(u8("έως"), range));
    rl->addWidget(m_date2);
    rl->addStretch();
    fl->addWidget(range);
    // Keeps the period in order: a start beyond the end moves the end up, and the next handler
    // does the reverse. After such a move both dates are equal, so the other handler finds nothing
    // to correct and the two do not chase each other. With 1 to 31 January shown, picking 1 March
    // as start makes the end 1 March too. An empty box is left alone.
    connect(m_date1, &QDateEdit::dateChanged, this, [this] {
        if (boxDate(m_date1).isValid() && boxDate(m_date2).isValid() && boxDate(m_date2) < boxDate(m_date1))
            setBoxDate(m_date2, boxDate(m_date1));
    });
    connect(m_date2, &QDateEdit::dateChanged, this, [this] {
        if (boxDate(m_date1).isValid() && boxDate(m_date2).isValid() && boxDate(m_date1) > boxDate(m_date2))
            setBoxDate(m_date1, boxDate(m_date2));
    });

    auto *general = new QGroupBox(u8(" Γενικά Στοιχεία ΜΥΦ "), filterTab);
    auto *gl = new QVBoxLayout(general);
    m_list = table(general, "MHFgrid",
                   {u8("Α.Α."), u8("ΑΦΜ"), u8("Έτος"), u8("Μήνας"), u8("Υποκατάστημα"), u8("Κλειδωμένο"), u8("Έσοδα Ομαδ."), u8("Έξοδα"),
                    u8("Λιανικές")});
    gl->addWidget(m_list);
    auto *listButtons = new QHBoxLayout;
    // The buttons are created under the form and pass to the page or group whose layout later
    // takes them in.
    auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(u8(text), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    QPushButton *addNew = button("add_new", "Νέα Καταχώρηση"), *del = button("delete_btn", "Διαγραφή"), *store1 = button("store_btn1", "Αποθήκευση");
    listButtons->addWidget(addNew);
    listButtons->addWidget(del);
    listButtons->addWidget(store1);
    listButtons->addStretch();
    gl->addLayout(listButtons);
    fl->addWidget(general);
    connect(addNew, &QPushButton::clicked, this, &TReport_MHF_Form::add_newClick);
    connect(del, &QPushButton::clicked, this, &TReport_MHF_Form::delete_btnClick);
    connect(store1, &QPushButton::clicked, this, &TReport_MHF_Form::store_btn1Click);

    auto *storages = new QGroupBox(u8(" Χώροι Αποθήκευσης"), filterTab);
    auto *sl = new QFormLayout(storages);
    m_storage = new QComboBox(storages);
    m_storage->setObjectName(u8("storage"));
    // The blank entry stands for no particular storage: its data is null, which compute passes on
    // as 0. When the session locks storages it is left out, so one of the listed storages has to
    // be used.
    if (m_session.LockStoragesForReport != 1)
        m_storage->addItem(QString(), QVariant());
    for (const auto &[id, title] : lists::storagesOfShops(m_db, m_session.Company_ID, m_session.User_Shops2SeeReports_Ids))
        m_storage->addItem(title, id);
    // findData gives -1 when the session's storage is not listed; the first entry is then taken,
    // which is the blank one unless storages are locked.
    const int preset = m_storage->findData(m_session.ShopStorageForVouchers);
    m_storage->setCurrentIndex(preset >= 0 ? preset : 0);
    sl->addRow(u8("Αποθηκευτικός Χώρος :"), m_storage);
    fl->addWidget(storages);
    auto *calcRow = new QHBoxLayout;
    QPushButton *calc = button("Calc", "Υπολογισμός εγγραφών για επιλεγμένο ΜΥΦ");
    QPushButton *calcGrouped = button("cxButton1", "Υπολογισμός ομαδοποιημένων εγγραφών για επιλεγμένο ΜΥΦ ανά ΑΦΜ");
    calcRow->addWidget(calc);
    calcRow->addWidget(calcGrouped);
    fl->addLayout(calcRow);
    connect(calc, &QPushButton::clicked, this, &TReport_MHF_Form::CalcClick);
    connect(calcGrouped, &QPushButton::clicked, this, &TReport_MHF_Form::cxButton1Click);
    m_pages->addTab(filterTab, u8("Φίλτρα"));

    auto *results = new QWidget(m_pages);
    results->setObjectName(u8("results_tab"));
    auto *res = new QVBoxLayout(results);
    auto *headBox = new QGroupBox(u8(" ΜΥΦ "), results);
    auto *hl = new QHBoxLayout(headBox);
    m_head = new QLabel(headBox);
    m_head->setObjectName(u8("MHF_lbl"));
    hl->addWidget(m_head);
    res->addWidget(headBox);
    // Captures by reference, so it may be called only while the constructor runs; the connections
    // made inside copy the grid pointer and can outlive it. A null sums leaves out the total
    // label, as for the cash registers.
    auto section = [&](const char *title, QTableWidget *grid, QLabel **sums) {
        auto *box = new QGroupBox(u8(title), results);
        auto *bl = new QVBoxLayout(box);
        bl->addWidget(grid);
        auto *rowButtons = new QHBoxLayout;
        auto *plus = new QPushButton(u8("+"), box), *minus = new QPushButton(u8("−"), box);
        plus->setToolTip(u8("Νέα γραμμή"));
        minus->setToolTip(u8("Διαγραφή γραμμής"));
        // The new row has no items and no combos, so its note is typed as plain text. fromResults
        // puts in the defaults where such cells stay empty.
        connect(plus, &QPushButton::clicked, grid, [grid] { grid->insertRow(grid->rowCount()); });
        connect(minus, &QPushButton::clicked, grid, [grid] {
            // currentRow is -1 when no cell is current, and then there is nothing to remove.
            if (grid->currentRow() >= 0)
                grid->removeRow(grid->currentRow());
        });
        rowButtons->addWidget(plus);
        rowButtons->addWidget(minus);
        if (sums) {
            *sums = new QLabel(box);
            rowButtons->addWidget(*sums);
        }
        rowButtons->addStretch();
        bl->addLayout(rowButtons);
        res->addWidget(box);
    };
    // The column order is shared with fill in refresh_btnClick, read in fromResults, showSums and
    // TableSource. A column added or moved here has to be changed in all of them.
    m_revenues = table(results, "Revenues_grid", {u8("ΑΦΜ"), u8("Αξία"), u8("ΦΠΑ"), u8("Πλήθος"), u8("Χρ./Πιστ."), u8("Ημερομηνία")});
    m_expenses = table(results, "Expenses_grid", {u8("ΑΦΜ"), u8("Αξία"), u8("ΦΠΑ"), u8("Πλήθος"), u8("Χρ./Πιστ."), u8("Μη Υπόχρεος"), u8("Ημερομηνία")});
    m_cash = table(results, "CashRegisters_grid", {u8("Ταμειακή"), u8("Αξία"), u8("ΦΠΑ"), u8("Ημερομηνία")});
    section("Έσοδα Ομαδοποιημένα", m_revenues, &m_revenueSums);
    section("Έξοδα Ομαδοποιημένα", m_expenses, &m_expenseSums);
    section("Λιανικές", m_cash, nullptr);
    // Connected only after section has created the two sum labels, because showSums writes to
    // both.
    connect(m_revenues, &QTableWidget::itemChanged, this, &TReport_MHF_Form::showSums);
    connect(m_expenses, &QTableWidget::itemChanged, this, &TReport_MHF_Form::showSums);
    auto *other = new QGroupBox(u8(" Δαπάνες "), results);
    auto *ol = new QHBoxLayout(other);
    m_otherAmount = new QLineEdit(other);
    m_otherAmount->setObjectName(u8("OtherAmount_txt"));
    m_otherTax = new QLineEdit(other);
    m_otherTax->setObjectName(u8("OtherTax_txt"));
    m_otherDate = newDateBox(other, u8("OtherDate_txt"));
    ol->addWidget(new QLabel(u8("Αξία :"), other));
    ol->addWidget(m_otherAmount);
    ol->addWidget(new QLabel(u8("ΦΠΑ :"), other));
    ol->addWidget(m_otherTax);
    ol->addWidget(new QLabel(u8("Ημερομηνία :"), other));
    ol->addWidget(m_otherDate);
    res->addWidget(other);
    m_pages->addTab(results, u8("Αποτελέσματα"));
    root->addWidget(m_pages);

    auto *bottom = new QHBoxLayout;
    m_esoda = new QCheckBox(u8("Έσοδα"), this);
    m_esoda->setObjectName(u8("esoda_chk"));
    m_eksoda = new QCheckBox(u8("Έξοδα"), this);
    m_eksoda->setObjectName(u8("eksoda_chk"));
    m_lianikes = new QCheckBox(u8("Λιανικές"), this);
    m_lianikes->setObjectName(u8("lianikes_chk"));
    m_dapanes = new QCheckBox(u8("Δαπάνες"), this);
    m_dapanes->setObjectName(u8("dapanes_chk"));
    for (QCheckBox *c : {m_esoda, m_eksoda, m_lianikes, m_dapanes}) {
        c->setChecked(true);
        bottom->addWidget(c);
    }
    bottom->addStretch();
    QPushButton *view = button("refresh_btn", "Προβολή");
    m_xml = button("CreateXML", "Δημιουργία XML");
    m_store = button("store_btn", "Αποθήκευση");
    QPushButton *closeButton = button("close_btn", "Κλείσιμο");
    for (QPushButton *b : {view, m_xml, m_store, closeButton})
        bottom->addWidget(b);
    root->addLayout(bottom);
    connect(view, &QPushButton::clicked, this, &TReport_MHF_Form::refresh_btnClick);
    connect(m_xml, &QPushButton::clicked, this, &TReport_MHF_Form::CreateXMLClick);
    connect(m_store, &QPushButton::clicked, this, &TReport_MHF_Form::store_btnClick);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto exportAction = [&](const char *name, const char *text, QTableWidget *grid) {
        QAction *a = excelMenu->addAction(u8(text));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, [this, grid] {
            // The section as a plain table through the shared spreadsheet writer.
            const QString file = QFileDialog::getSaveFileName(this, u8("Εξαγωγή αρχείου σε MS Excel"), QString(), u8("MS Excel (*.xlsx)"), nullptr,
                                                              QFileDialog::DontUseNativeDialog);
            if (file.isEmpty())
                return;
            // The ending is added when it is missing, so "esoda" is written as "esoda.xlsx".
            const ExportResult r = writeSpreadsheet(TableSource(grid), file.endsWith(u8(".xlsx")) ? file : file + u8(".xlsx"), SpreadsheetFormat::Xlsx);
            if (!r.ok)
                tell(r.error);
        });
    };
    exportAction("ExcelExportEsodwn", "Δημιουργία Excel Εσόδων", m_revenues);
    exportAction("ExcelExportEksodwn", "Δημιουργία Excel Εξόδων", m_expenses);
    exportAction("ExcelExportLianikwn", "Δημιουργία Excel Λιανικών", m_cash);

    // Index 1 is the results page. The lambda is a local, so the connection below keeps its own
    // copy.
    auto resultsOff = [this] {
        m_pages->setTabEnabled(1, false);
        m_store->setEnabled(false);
        m_xml->setEnabled(false);
    };
    resultsOff();
    // Moving between columns of the same row leaves the period alone, so dates typed by hand are
    // not overwritten by the month of the row.
    connect(m_list, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous, int) {
        if (row != previous)
            showStatementMonth(row);
    });
    // Another statement may be picked on the filter page, so the rows must be loaded again before
    // they can be stored or written to XML.
    connect(m_pages, &QTabWidget::currentChanged, this, [this, resultsOff](int index) {
        if (index == 0)
            resultsOff();
    });
    // Has to run last: selecting a row fires currentCellChanged, whose handler fills the date
    // boxes built above.
    loadList();
}

// Rebuilds the list from the database, which drops whatever was typed and not stored. The row
// whose id equals focus becomes the current one.
void TReport_MHF_Form::loadList(qint64 focus)
{
    m_list->setRowCount(0);
    const QStringList years = statementYears();
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QString::number(m);
    auto addRow = [&](const Statement &st) {
        const int r = m_list->rowCount();
        m_list->insertRow(r);
        // An id of 0 is shown as an empty cell. The cell is read-only because the other methods
        // take the statement's key from it.
        auto *id = new QTableWidgetItem(st.id ? QString::number(st.id) : QString());
        id->setFlags(id->flags() & ~Qt::ItemIsEditable);
        m_list->setItem(r, LId, id);
        setCell(m_list, r, LAfm, st.afm);
        // A head without a year gets the last entry of the year list, and one without a month gets
        // January.
        m_list->setCellWidget(r, LYear, choice(m_list, years, st.year ? QString::number(st.year) : years.constLast()));
        m_list->setCellWidget(r, LMonth, choice(m_list, months, QString::number(st.month ? st.month : 1)));
        setCell(m_list, r, LBranch, st.branch);
        auto *locked = new QTableWidgetItem;
        // Without the editable flag the cell can be ticked but not typed into.
        locked->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        locked->setCheckState(st.locked ? Qt::Checked : Qt::Unchecked);
        m_list->setItem(r, LLocked, locked);
        m_list->setCellWidget(r, LRevenues, choice(m_list, kActions, st.revenuesAction));
        m_list->setCellWidget(r, LExpenses, choice(m_list, kActions, st.expensesAction));
        m_list->setCellWidget(r, LCash, choice(m_list, kActions, st.cashRegistersAction));
        // Must follow the cell widgets: making the row current calls showStatementMonth, which
        // reads the year and month from those combos.
        if (st.id == focus)
            m_list->setCurrentCell(r, LAfm);
    };
    for (const Statement &st : listStatements(m_db))
        addRow(st);
    // With no match for focus, as after a deletion, the first row is taken; an empty list stays
    // without a current row.
    if (m_list->currentRow() < 0 && m_list->rowCount() > 0)
        m_list->setCurrentCell(0, LAfm);
}

void TReport_MHF_Form::showStatementMonth(int row)
{
    // The row is -1 while loadList clears the table, and the dates then stay as they are.
    if (row < 0)
        return;
    const auto [first, last] = statementMonth(cellText(m_list, row, LYear).toInt(), cellText(m_list, row, LMonth).toInt());
    if (!first.isValid())
        return;
    // The end is set second, so it overrides any value the start date's handler has just pushed
    // into it.
    setBoxDate(m_date1, first);
    setBoxDate(m_date2, last);
}

// Returns 0 both for no current row and for a new row that has not been stored yet. The callers
// refuse 0, so a new statement must be stored before it can be computed, shown or deleted.
qint64 TReport_MHF_Form::focusedId() const
{
    const int r = m_list->currentRow();
    return r < 0 ? 0 : cellText(m_list, r, LId).toLongLong();
}

// The row exists only in the table until store_btn1Click stores it; its empty id marks it as new.
void TReport_MHF_Form::add_newClick()
{
    const QStringList years = statementYears();
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QString::number(m);
    const int row = m_list->rowCount();
    m_list->insertRow(row);
    auto *id = new QTableWidgetItem;
    id->setFlags(id->flags() & ~Qt::ItemIsEditable);
    m_list->setItem(row, LId, id);
    setCell(m_list, row, LAfm, QString());
    m_list->setCellWidget(row, LYear, choice(m_list, years, years.constLast()));
    m_list->setCellWidget(row, LMonth, choice(m_list, months, u8("1")));
    setCell(m_list, row, LBranch, QString());
    auto *locked = new QTableWidgetItem;
    locked->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    locked->setCheckState(Qt::Unchecked);
    m_list->setItem(row, LLocked, locked);
    for (int c : {int(LRevenues), int(LExpenses), int(LCash)})
        m_list->setCellWidget(row, c, choice(m_list, kActions, u8("replace")));
    // Comes after the combos are in place, because the row change reads them to set the period.
    m_list->setCurrentCell(row, LAfm);
    m_list->editItem(m_list->item(row, LAfm));
}

// Goes through the whole list and not just the current row. The first row that is refused stops
// the loop, becomes current and has its error shown, while the typed values stay in the list.
void TReport_MHF_Form::store_btn1Click()
{
    qint64 focus = focusedId();
    for (int r = 0; r < m_list->rowCount(); ++r) {
        Statement st;
        st.id = cellText(m_list, r, LId).toLongLong();
        st.afm = cellText(m_list, r, LAfm);
        st.year = cellText(m_list, r, LYear).toInt();
        st.month = cellText(m_list, r, LMonth).toInt();
        st.branch = cellText(m_list, r, LBranch);
        st.locked = m_list->item(r, LLocked) && m_list->item(r, LLocked)->checkState() == Qt::Checked;
        st.revenuesAction = cellText(m_list, r, LRevenues);
        st.expensesAction = cellText(m_list, r, LExpenses);
        st.cashRegistersAction = cellText(m_list, r, LCash);
        QString error;
        const qint64 id = storeStatementHead(m_db, st, &error);
        // An id of 0 is the sign of failure, with the reason left in error.
        if (!id) {
            m_list->setCurrentCell(r, LAfm);
            tell(error);
            return;
        }
        // A new row gets its id only here; taking it as focus lets the reload select the same row
        // again.
        if (r == m_list->currentRow())
            focus = id;
    }
    loadList(focus);
}

void TReport_MHF_Form::delete_btnClick()
{
    const qint64 id = focusedId();
    // With id 0 the condition is already met, so the question is not asked and nothing happens.
    if (!id || !ask(u8("Είστε σίγουρος για τη διαγραφή της εγγραφής ;")))
        return;
    int result = 0;
    try {
        // Only a return value of 1 counts as deleted. A database error is turned into 0 and ends
        // in the same refusal message as any other result.
        result = proc::Delete_MHF(m_db, {.User_id = m_session.User_ID, .MHF_id = id}).returnValue;
    } catch (const DbError &) {
        result = 0;
    }
    if (result == 1) {
        tell(u8("Η διαγραφή ολοκληρώθηκε με επιτυχία."));
        loadList();
    } else
        tell(u8("Η διαγραφή δεν μπορεί να ολοκληρωθεί."));
}

// Recomputes the rows of the current statement over the chosen period and storage, then shows
// them. The grouped flag only selects the kind of computation and is passed straight through.
void TReport_MHF_Form::compute(bool grouped)
{
    const qint64 id = focusedId();
    if (!id) {
        tell(u8("Δεν sέχετε επιλέξει ΜΗΦ, παραπάνω."));
        return;
    }
    // The head comes from the database, so a lock ticked in the list but not yet stored does not
    // count here.
    const Statement head = loadStatement(m_db, id);
    if (head.locked) {
        tell(u8("Η επιλεγμένη ΜΗΦ είναι κλειδωμένη."));
        return;
    }
    if (!ask(u8("Είστε σίγουρος για τον υπολογισμό εγγραφών ;")))
        return;
    // An empty end of the period is the statement's month's, as the computation takes it.
    const auto [first, last] = statementMonth(head.year, head.month);
    if (!boxDate(m_date1).isValid() && first.isValid())
        setBoxDate(m_date1, first);
    if (!boxDate(m_date2).isValid() && last.isValid())
        setBoxDate(m_date2, last);
    int result = 0;
    try {
        result = computeStatement(m_db, m_session.User_ID, boxDate(m_date1), boxDate(m_date2), m_storage->currentData().toLongLong(), id, grouped);
    } catch (const DbError &e) {
        tell(e.message());
        return;
    }
    // The computation can report the lock itself, for instance when the statement was locked after
    // the check above.
    if (result == -1) {
        tell(u8("Η επιλεγμένη ΜΗΦ είναι κλειδωμένη."));
        return;
    }
    refresh_btnClick();
}

void TReport_MHF_Form::refresh_btnClick()
{
    const qint64 id = focusedId();
    if (!id) {
        tell(u8("Δεν sέχετε επιλέξει ΜΗΦ, παραπάνω."));
        return;
    }
    // Also the base for fromResults and the id used for storing, so it must be loaded together
    // with the tables.
    m_shown = loadStatement(m_db, id);
    m_head->setText(u8("ΑΦΜ: %1    Έτος : %2    Μήνας : %3    Υποκατάστημα : %4")
                        .arg(m_shown.afm)
                        .arg(m_shown.year)
                        .arg(m_shown.month)
                        .arg(m_shown.branch));
    // kind is 0 for revenues, 1 for expenses and 2 for cash registers. The running c skips columns
    // a table lacks: the date lands at 5 for revenues, after number and note, at 6 for expenses,
    // which also have nonObl, and at 3 for cash registers.
    auto fill = [](QTableWidget *t, const QList<StatementRow> &rows, int kind) {
        // The table's signals are held back while it is refilled, so showSums does not run over
        // half-filled rows.
        const QSignalBlocker block(t);
        t->setRowCount(0);
        for (const StatementRow &r : rows) {
            const int i = t->rowCount();
            t->insertRow(i);
            int c = 0;
            setCell(t, i, c++, r.afm);
            setCell(t, i, c++, shownMoney(r.amount));
            setCell(t, i, c++, shownMoney(r.tax));
            if (kind != 2) {
                setCell(t, i, c++, QString::number(r.invoices));
                t->setCellWidget(i, c++, choice(t, notes, r.note));
            }
            if (kind == 1)
                t->setCellWidget(i, c++, choice(t, {u8("0"), u8("1")}, r.nonObl));
            setCell(t, i, c++, shownDate(r.date));
        }
    };
    fill(m_revenues, m_shown.revenues, 0);
    fill(m_expenses, m_shown.expenses, 1);
    fill(m_cash, m_shown.cashRegisters, 2);
    // A statement without other expenses shows empty boxes rather than zeros.
    m_otherAmount->setText(m_shown.hasOtherExpenses ? shownMoney(m_shown.otherExpenses.amount) : QString());
    m_otherTax->setText(m_shown.hasOtherExpenses ? shownMoney(m_shown.otherExpenses.tax) : QString());
    setBoxDate(m_otherDate, m_shown.hasOtherExpenses ? m_shown.otherExpenses.date : QDate());
    // Needed because the refill was silent: the totals would otherwise still be those of the
    // previous statement.
    showSums();
    m_pages->setTabEnabled(1, true);
    m_store->setEnabled(true);
    m_xml->setEnabled(true);
    // This switch does not undo the enabling above, since the page handler reacts only to index 0.
    m_pages->setCurrentIndex(1);
}

// Adds up the text in the tables and not m_shown, so the totals follow edits that are not stored
// yet. Rows of 100,00 and 50,50 give 150,50.
void TReport_MHF_Form::showSums()
{
    auto sums = [](QTableWidget *t, QLabel *label) {
        Money value, tax;
        for (int r = 0; r < t->rowCount(); ++r) {
            value += typedMoney(cellText(t, r, 1));
            tax += typedMoney(cellText(t, r, 2));
        }
        label->setText(u8("Αξία: %1    ΦΠΑ: %2").arg(moneyText(value), moneyText(tax)));
    };
    sums(m_revenues, m_revenueSums);
    sums(m_expenses, m_expenseSums);
}

Statement TReport_MHF_Form::fromResults() const
{
    // The copy keeps what the tables do not show, such as the id, the lock and the three actions;
    // only the sections are replaced below.
    Statement st = m_shown;
    // Mirrors fill column by column, with the same meaning of kind. For an expense row c runs 0
    // afm, 1 amount, 2 tax, 3 invoices, 4 note, 5 nonObl, 6 date; a change in one of the two
    // lambdas needs the same change in the other.
    auto read = [](const QTableWidget *t, int kind) {
        QList<StatementRow> rows;
        for (int i = 0; i < t->rowCount(); ++i) {
            StatementRow r;
            int c = 0;
            r.afm = cellText(t, i, c++);
            r.amount = typedMoney(cellText(t, i, c++));
            r.tax = typedMoney(cellText(t, i, c++));
            if (kind != 2) {
                r.invoices = cellText(t, i, c++).toLongLong();
                r.note = cellText(t, i, c++);
                // Rows added by hand have no combo here, so an empty note becomes "normal", the
                // same value choice falls back to. The same goes for nonObl and "0".
                if (r.note.isEmpty())
                    r.note = u8("normal");
            }
            if (kind == 1) {
                r.nonObl = cellText(t, i, c++);
                if (r.nonObl.isEmpty())
                    r.nonObl = u8("0");
            }
            r.date = typedDate(cellText(t, i, c++));
            rows << r;
        }
        return rows;
    };
    st.revenues = read(m_revenues, 0);
    st.expenses = read(m_expenses, 1);
    st.cashRegisters = read(m_cash, 2);
    // Set even when the boxes are empty, so a statement loaded without other expenses carries that
    // section from here on.
    st.hasOtherExpenses = true;
    st.otherExpenses.amount = typedMoney(m_otherAmount->text());
    st.otherExpenses.tax = typedMoney(m_otherTax->text());
    st.otherExpenses.date = boxDate(m_otherDate);
    return st;
}

void TReport_MHF_Form::store_btnClick()
{
    // An id of 0 means that no statement has been loaded yet.
    if (!m_shown.id)
        return;
    try {
        // On a database error m_shown keeps its earlier content and the edits stay in the tables,
        // so the user can correct them and store again.
        storeSections(m_db, fromResults());
    } catch (const DbError &e) {
        tell(e.message());
        return;
    }
    // Brings m_shown in line with what was stored; the tables are not refilled.
    m_shown = loadStatement(m_db, m_shown.id);
}

void TReport_MHF_Form::CreateXMLClick()
{
    if (!m_shown.id)
        return;
    // Takes the rows as they stand on the screen, so edits reach the XML even when they were not
    // stored first.
    const Statement st = fromResults();
    StatementSections sections;
    sections.revenues = m_esoda->isChecked();
    sections.expenses = m_eksoda->isChecked();
    sections.cashRegisters = m_lianikes->isChecked();
    sections.otherExpenses = m_dapanes->isChecked();
    QString error;
    // Tried before the questions, so a statement that cannot be given a file name ends here and
    // the user is not asked for a folder in vain.
    if (statementFileName(st, &error).isEmpty()) {
        tell(error);
        return;
    }
    // Only the ticked sections are passed for checking. As the question tells the user, amounts go
    // into the file without their sign, so a "normal" row of -20,00 would read as 20,00; the user
    // has to agree to that first.
    const QStringList negative = negativeNormalRows(st, sections);
    if (!negative.isEmpty()
        && !ask(u8("Οι παρακάτω γραμμές με σημείωση «normal» έχουν αρνητικά ποσά, που γράφονται στο αρχείο χωρίς πρόσημο:\n%1\n\nΣυνέχεια;")
                    .arg(negative.join(u8("\n")))))
        return;
    const QString folder = chooseFolder();
    if (folder.isEmpty()) {
        tell(u8("Δεν επιλέξατε φάκελο."));
        return;
    }
    QString path;
    if (!writeStatementXml(folder, st, sections, &path, &error))
        tell(error);
    else
        tell(u8("Το αρχείο %1 δημιουργήθηκε.").arg(path));
}

KOVIRA_REGISTER_FORM(TReport_MHF_Form);

} // namespace kovira
