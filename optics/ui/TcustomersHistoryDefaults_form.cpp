/*
 * Lists the stored default texts in a three-column table and lets the user add, edit, delete and
 * tick them. Edits go straight to HistoryDefaults, and the table is then filled again from the
 * stored rows, so it does not keep unsaved changes. Rows are matched by the key held in their
 * first cell, not by position. While reload() fills the table, m_filling keeps the tick handler
 * from taking the filling for a user's click. Without a database or session there is no
 * HistoryDefaults, and the list stays empty.
 */
#include "optics/ui/TcustomersHistoryDefaults_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/Database.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace optics;

namespace {
const QString kCaption = QStringLiteral(" Προεπιλογή Κειμένου Ιστορικού");
// The order must match the header labels set in build(), as the values serve as table column
// indexes.
enum Column { IdColumn, MemoColumn, DefaultColumn };
} // namespace

// Tolerates a missing data module or main database: m_db stays null, and build() then creates no
// HistoryDefaults.
TcustomersHistoryDefaults_form::TcustomersHistoryDefaults_form(QWidget *parent) : ModuleForm(parent)
{
    DataModule *dm = DataModule::instance();
    m_db = dm && dm->hasMain() ? &dm->Varnholt() : nullptr;
    m_session = Session::current();
    build();
}

TcustomersHistoryDefaults_form::TcustomersHistoryDefaults_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(&db), m_session(&session)
{
    build();
}

TcustomersHistoryDefaults_form::~TcustomersHistoryDefaults_form() = default;

// Runs once, after m_db and m_session are set, because m_defaults is made from them. The closing
// reload() needs the grid to exist already.
void TcustomersHistoryDefaults_form::build()
{
    setObjectName(QStringLiteral("TcustomersHistoryDefaults_form"));
    setWindowTitle(kCaption);
    // Closing destroys the form, so a pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    if (m_db && m_session)
        m_defaults = std::make_unique<HistoryDefaults>(*m_db, *m_session);
    auto *main = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Καρτέλα  Επεξεργασίας Προεπιλογής Κειμένου"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    heading->setFont(f);
    main->addWidget(heading);
    main->addWidget(new QLabel(QStringLiteral("Εμφανίζονται τα προεπιλεγμένα κείμενα για τις Παρατηρήσεις του Ιστορικού.\n"
                                              "Αλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές."),
                               this));
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("A.A."), QStringLiteral("Παρατηρήσεις"), QStringLiteral("Προεπιλογή")});
    m_grid->horizontalHeader()->setSectionResizeMode(MemoColumn, QHeaderView::Stretch);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Turns off typing into cells; texts change through the pop-up. The tick boxes still respond,
    // since they depend on the item's flags and not on edit triggers.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == MemoColumn)
            editMemo(row);
    });
    // Fires for changes made by code as well as by the user, hence the m_filling test. The item
    // must not be used after reload(), which replaces it with a new one.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_filling || item->column() != DefaultColumn || !m_defaults)
            return;
        if (!m_defaults->setDefault(rowId(item->row()), item->checkState() == Qt::Checked))
            say(m_defaults->message());
        // Needed after success and failure alike: a refused tick returns to its stored state, and
        // an accepted one may have altered the default of another row.
        reload();
    });
    main->addWidget(m_grid, 1);
    auto *bar = new QHBoxLayout;
    // Buttons join the bar in the order of the calls, so the stretch added between them pushes the
    // close button to the far side. Auto-default is off so that Enter does not press one of them
    // in a dialog.
    auto button = [&](const char *name, const QString &caption, void (TcustomersHistoryDefaults_form::*slot)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
    };
    button("add_new", QStringLiteral("Νέα Καταχώρηση"), &TcustomersHistoryDefaults_form::add_newClick);
    button("delete_btn", QStringLiteral("Διαγραφή"), &TcustomersHistoryDefaults_form::delete_btnClick);
    button("store_btn", QStringLiteral("Αποθήκευση"), &TcustomersHistoryDefaults_form::store_btnClick);
    bar->addStretch();
    button("close_btn", QStringLiteral("Κλείσιμο"), &TcustomersHistoryDefaults_form::close_btnClick);
    main->addLayout(bar);
    resize(700, 420);
    reload();
}

void TcustomersHistoryDefaults_form::say(const QString &text) { ShowMessageBox(kCaption, text, QString(), false, false, true, QStringLiteral("Information")); }

// Remembers the focused row by key, because its position can change between readings. If key 7
// stood at row 2 and a row above it is gone, the loop finds it at row 1 and focuses it there. With
// no focused row the key is 0.
void TcustomersHistoryDefaults_form::reload()
{
    if (!m_defaults)
        return;
    const int current = m_grid->currentRow();
    const qint64 currentId = rowId(current);
    const ResultSet rs = m_defaults->rows();
    // Raised before the first item is set, as setting items emits itemChanged, and only after
    // rows() has returned, so an exception there cannot leave it raised.
    m_filling = true;
    m_grid->setRowCount(rs.rowCount());
    for (int i = 0; i < rs.rowCount(); ++i) {
        auto *id = new QTableWidgetItem(rs.value(i, QStringLiteral("CustomerHistoryTextDefault_id")).toString());
        // The key is kept as a 64-bit number beside the displayed text; rowId() reads this one.
        id->setData(Qt::UserRole, rs.value(i, QStringLiteral("CustomerHistoryTextDefault_id")).toLongLong());
        m_grid->setItem(i, IdColumn, id);
        m_grid->setItem(i, MemoColumn, new QTableWidgetItem(rs.value(i, QStringLiteral("CustomerHistoryTextDefault_Memo")).toString()));
        auto *tick = new QTableWidgetItem;
        // Leaves out the editable flag, so the cell can be ticked but not typed into.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Only a stored 1 shows as ticked; 0 and null both show as unticked.
        tick->setCheckState(rs.value(i, QStringLiteral("CustomerHistoryTextDefault_Default")).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
        m_grid->setItem(i, DefaultColumn, tick);
        if (rowId(i) == currentId)
            m_grid->setCurrentCell(i, MemoColumn);
    }
    m_grid->resizeRowsToContents();
    m_filling = false;
}

// Returns 0 for a negative row, a row past the end or one without an item. Callers take 0 or less
// as "no record" and do nothing.
qint64 TcustomersHistoryDefaults_form::rowId(int row) const
{
    const QTableWidgetItem *item = row >= 0 ? m_grid->item(row, IdColumn) : nullptr;
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

// Changing the check state emits itemChanged, so storing and reloading happen in the handler from
// build(), just as for a real click. The tick item is replaced during that call.
void TcustomersHistoryDefaults_form::clickDefault(int row)
{
    if (QTableWidgetItem *tick = m_grid->item(row, DefaultColumn))
        tick->setCheckState(tick->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// The reload also follows a refused text, putting the stored one back in the list.
void TcustomersHistoryDefaults_form::typeMemo(int row, const QString &text)
{
    if (!m_defaults || rowId(row) <= 0)
        return;
    if (!m_defaults->setMemo(rowId(row), text))
        say(m_defaults->message());
    reload();
}

// The modal pop-up works on a copy of the cell's text. Only OK passes it to typeMemo(); Cancel
// leaves the record as it was.
void TcustomersHistoryDefaults_form::editMemo(int row)
{
    if (rowId(row) <= 0)
        return;
    QDialog d(this);
    d.setWindowTitle(QStringLiteral("Παρατηρήσεις"));
    auto *v = new QVBoxLayout(&d);
    auto *memo = new QPlainTextEdit(&d);
    memo->setPlainText(m_grid->item(row, MemoColumn)->text());
    v->addWidget(memo);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    v->addWidget(buttons);
    d.resize(520, 300);
    if (d.exec() == QDialog::Accepted)
        typeMemo(row, memo->toPlainText());
}

void TcustomersHistoryDefaults_form::add_newClick()
{
    if (!m_defaults)
        return;
    // The record is stored with an empty text before the pop-up opens, so cancelling the pop-up
    // leaves an empty record in the list. A key of 0 or less means the addition failed.
    const qint64 id = m_defaults->add(QString());
    if (id <= 0) {
        say(m_defaults->message());
        return;
    }
    reload();
    // The new row is looked up by its key, since its place in the reloaded list is not assumed.
    for (int i = 0; i < m_grid->rowCount(); ++i)
        if (rowId(i) == id) {
            m_grid->setCurrentCell(i, MemoColumn);
            editMemo(i);
        }
}

void TcustomersHistoryDefaults_form::delete_btnClick()
{
    const int row = m_grid->currentRow();
    if (!m_defaults || rowId(row) <= 0)
        return;
    // Any answer other than Yes leaves the record in place.
    if (ShowMessageBox(kCaption, QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;"), QString(), true, true, false, QStringLiteral("Confirmation"))
        != mrYes)
        return;
    if (!m_defaults->remove(rowId(row)))
        say(m_defaults->message());
    reload();
}

void TcustomersHistoryDefaults_form::store_btnClick()
{
    // The pop-up and the tick store at once; the list shows what is stored.
    reload();
}

void TcustomersHistoryDefaults_form::close_btnClick() { close(); }

KOVIRA_REGISTER_FORM(TcustomersHistoryDefaults_form);

} // namespace kovira
