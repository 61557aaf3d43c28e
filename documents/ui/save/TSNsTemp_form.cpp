/*
 * Edits the serial numbers of one document line. The caller passes the line's data through the
 * setters, then calls open() to load the rows and ShowMyModal to run the dialog. The rows live in
 * m_lines and the grid mirrors them index by index, so edits are written back by row number. The
 * mode, decided from the document's serial status and the product's behaviour, makes the serial
 * cells either free text or a choice among the serials in stock.
 */
#include "documents/ui/save/TSNsTemp_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/Database.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace kovira;
using namespace kovira::docs;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

TSNsTemp_form::TSNsTemp_form(QWidget *parent) : TSNsTemp_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

TSNsTemp_form::TSNsTemp_form(Database &db, Session &session, QWidget *parent) : QDialog(parent), m_db(db), m_session(session)
{
    setObjectName(s("SNsTemp_form"));
    setProperty("formClass", s("TSNsTemp_form"));
    setWindowTitle(s(" Σεριακοί Αριθμοί "));
    // Both questions and messages go through replaceable functions, so a caller can answer them
    // without a window.
    confirm = [](const QString &q) { return ShowMessageBox(QString(), q, QString(), true, true, false, s("Confirmation")) == mrYes; };
    tell = [](const QString &t) { ShowMessageBox(QString(), t, QString(), false, false, true, s("Attention")); };

    auto *root = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(s("Pages"));
    auto *single = new QWidget;
    single->setObjectName(s("Single_tab"));
    auto *sl = new QVBoxLayout(single);
    m_filter = new QLineEdit(single);
    m_filter->setObjectName(s("QuickSearch_edit"));
    m_filter->setPlaceholderText(s("Γρήγορη αναζήτηση"));
    sl->addWidget(m_filter);
    m_grid = new QTableWidget(0, 2, single);
    m_grid->setObjectName(s("SNs_grid"));
    m_grid->setHorizontalHeaderLabels({s("Σειριακός Αριθμός"), s("Κατάσταση")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 260);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    sl->addWidget(m_grid, 1);
    m_pages->addTab(single, s("Απλή Εισαγωγή"));
    auto *many = new QWidget;
    many->setObjectName(s("Multiple_tab"));
    auto *ml = new QVBoxLayout(many);
    m_multiple = new QPlainTextEdit(many);
    m_multiple->setObjectName(s("Multiple_memo"));
    ml->addWidget(m_multiple, 1);
    auto *manyBtn = new QPushButton(s("Εισαγωγή πολλαπλών σειριακών"), many);
    manyBtn->setObjectName(s("Multiple_btn"));
    ml->addWidget(manyBtn);
    m_pages->addTab(many, s("Πολ/πλή εισαγωγή"));
    root->addWidget(m_pages, 1);

    auto *buttons = new QHBoxLayout;
    auto add = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(s(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    QPushButton *newBtn = add("New_btn", "Νέα Καταχώρηση");
    QPushButton *delBtn = add("Delete_btn", "Διαγραφή");
    buttons->addStretch();
    QPushButton *store = add("store", "Καταχώρηση [F8]");
    QPushButton *close = add("close_btn", "Κλείσιμο [Esc]");
    root->addLayout(buttons);
    connect(newBtn, &QPushButton::clicked, this, &TSNsTemp_form::newClick);
    connect(delBtn, &QPushButton::clicked, this, &TSNsTemp_form::deleteClick);
    connect(store, &QPushButton::clicked, this, &TSNsTemp_form::storeClick);
    connect(close, &QPushButton::clicked, this, [this] { done(2); });
    connect(manyBtn, &QPushButton::clicked, this, &TSNsTemp_form::multipleClick);
    connect(m_filter, &QLineEdit::textChanged, this, &TSNsTemp_form::applyFilter);
    // Writes a typed serial back to its row. Changes made while the grid is being filled are
    // skipped, otherwise every redraw would write its own values back, and so are edits before
    // open(), when there are no lines yet.
    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (m_filling || column != 0 || !m_lines)
            return;
        m_lines->setSerial(row, m_grid->item(row, 0)->text());
    });
    resize(520, 460);
}

TSNsTemp_form::~TSNsTemp_form() = default;

void TSNsTemp_form::Set_voucherdetail_StaticID(qint64 id)
{
    m_line.lineStaticId = id;
    setWindowTitle(s(" Σεριακοί Αριθμοί ") + QString::number(id));
}
void TSNsTemp_form::Set_Product_id(qint64 id) { m_line.productId = id; }
void TSNsTemp_form::Set_Voucher_StaticID(qint64 id) { m_line.voucherStaticId = id; }
void TSNsTemp_form::Set_Product_SerialNo(int behaviour)
{
    m_line.productSerialNo = behaviour;
    // A separate flag records that the value was given, so 0 counts as a real value too.
    m_behaviourSet = true;
    decideMode();
}
void TSNsTemp_form::Set_VoucherCode_SNStatus_id(int status)
{
    m_line.snStatus = status;
    m_statusSet = true;
    decideMode();
}
void TSNsTemp_form::Set_Quantity(double quantity) { m_line.quantity = Money::fromDouble(quantity); }

// Waits until both the behaviour and the status are known, so the two setters can come in either
// order. The second one triggers the decision and the balloon, and a later call to either decides
// again.
void TSNsTemp_form::decideMode()
{
    if (!m_behaviourSet || !m_statusSet)
        return;
    m_mode = serialMode(m_line.snStatus, m_line.productSerialNo);
    if (balloon)
        balloon(serialModeTitle(m_mode), serialModeText(m_mode));
}

// Needs the setters to have run first, because the line's data and the mode are used here.
void TSNsTemp_form::open()
{
    m_line.open = true;
    m_lines = std::make_unique<SerialLines>(m_db, m_session, m_line);
    m_lines->load();
    // Stock is read only in checked mode, the one mode whose cells offer a list.
    m_inStock = m_mode == SerialMode::Checked ? serialsInStock(m_db, m_session, m_line.productId) : QStringList();
    m_statusTitles.clear();
    QSqlQuery &q = m_db.exec(s("SELECT SNStatus_id, SNStatus_Title FROM SNsStatus ORDER BY SNStatus_id"));
    while (q.next()) {
        const int id = q.value(0).toInt();
        // The titles are indexed by status id, and gaps are filled with blanks. Ids 1 and 3, for
        // example, give four entries, of which 0 and 2 are empty.
        while (m_statusTitles.size() <= id)
            m_statusTitles << QString();
        m_statusTitles[id] = q.value(1).toString();
    }
    showRows();
}

// Fills one grid row from the line with the same index. Callers set m_filling around it, because
// setItem raises cellChanged.
void TSNsTemp_form::putRow(int row)
{
    const SerialLines::Row &r = m_lines->rows().at(row);
    if (m_mode == SerialMode::Checked) {
        auto *combo = new QComboBox(m_grid);
        combo->addItem(QString());
        combo->addItems(m_inStock);
        // A serial already on the line may no longer be in stock. It is added to the choices
        // because setCurrentText can't select a text that this non-editable combo does not hold.
        if (!r.serial.isEmpty() && !m_inStock.contains(r.serial))
            combo->addItem(r.serial);
        combo->setCurrentText(r.serial);
        // Connected after the current text is set, so that filling the row does not write back.
        // The row is looked up when the choice changes, not captured, since a row number fixed
        // here could be out of date by then.
        connect(combo, &QComboBox::currentTextChanged, this, [this, combo](const QString &text) {
            for (int i = 0; i < m_grid->rowCount(); ++i)
                if (m_grid->cellWidget(i, 0) == combo)
                    m_lines->setSerial(i, text);
        });
        m_grid->setCellWidget(row, 0, combo);
        // The item under the combo gives applyFilter a text to match.
        m_grid->setItem(row, 0, new QTableWidgetItem(r.serial));
    } else {
        m_grid->setItem(row, 0, new QTableWidgetItem(r.serial));
    }
    // A status without a title, or outside the list, shows as blank.
    auto *status = new QTableWidgetItem(r.status >= 0 && r.status < m_statusTitles.size() ? m_statusTitles.at(r.status) : QString());
    status->setFlags(status->flags() & ~Qt::ItemIsEditable);
    m_grid->setItem(row, 1, status);
}

void TSNsTemp_form::showRows()
{
    m_filling = true;
    // Dropping to zero rows first removes the old items and combos, so none is left over when the
    // rows are built again.
    m_grid->setRowCount(0);
    m_grid->setRowCount(int(m_lines->rows().size()));
    for (int i = 0; i < m_lines->rows().size(); ++i)
        putRow(i);
    m_filling = false;
    // Rebuilt rows start out visible, so the typed filter has to be applied again.
    applyFilter();
}

void TSNsTemp_form::applyFilter()
{
    const QString f = m_filter->text().trimmed();
    for (int i = 0; i < m_grid->rowCount(); ++i) {
        const QString text = m_grid->item(i, 0) ? m_grid->item(i, 0)->text() : QString();
        // Rows are hidden, not removed, which keeps grid and line indexes equal. The match ignores
        // case and position: "ab" finds "XAB12", and a blank filter shows every row.
        m_grid->setRowHidden(i, !f.isEmpty() && !text.contains(f, Qt::CaseInsensitive));
    }
}

void TSNsTemp_form::newClick()
{
    if (!m_lines)
        return;
    // append() returns the index of the new line, and the grid grows to match. Only this row is
    // built, so the others keep their state, and the filter is not applied, so the empty row stays
    // visible.
    const int row = m_lines->append();
    m_filling = true;
    m_grid->setRowCount(row + 1);
    putRow(row);
    m_filling = false;
    m_grid->setCurrentCell(row, 0);
    m_grid->setFocus();
}

void TSNsTemp_form::deleteClick()
{
    const int row = m_grid->currentRow();
    if (!m_lines || row < 0 || row >= m_lines->rows().size())
        return;
    if (!confirm || !confirm(s("Είστε σίγουρος για τη διαγραφή της εγγραφής;")))
        return;
    m_lines->remove(row);
    // The lines after the removed one move up by one, so the whole grid is redrawn to keep the
    // indexes equal.
    showRows();
}

void TSNsTemp_form::storeClick()
{
    if (!m_lines)
        return;
    // A cell still being typed is posted first.
    if (QWidget *editor = m_grid->focusWidget(); editor && editor != m_grid)
        m_grid->setFocus();
    // In free mode, picks up cell texts that differ from the stored serials. The comparison is on
    // the trimmed text, so " A1 " over a stored "A1" changes nothing. In checked mode the combos
    // have already written their choices.
    for (int i = 0; i < m_grid->rowCount() && i < m_lines->rows().size(); ++i) {
        const QString text = m_grid->item(i, 0) ? m_grid->item(i, 0)->text() : QString();
        if (m_mode == SerialMode::Free && text.trimmed() != m_lines->rows().at(i).serial)
            m_lines->setSerial(i, text);
    }
    // An empty text counts as success and closes with 1. On a problem the dialog stays open with
    // its rows, so the user can correct them.
    const QString problem = m_lines->storeProblem();
    if (!problem.isEmpty()) {
        if (tell)
            tell(problem);
        return;
    }
    done(1);
}

void TSNsTemp_form::multipleClick()
{
    if (!m_lines)
        return;
    if (m_multiple->toPlainText().trimmed().isEmpty()) {
        if (tell)
            tell(SerialLines::emptyMultipleText());
        return;
    }
    // Returns to the list page so that the added rows are seen.
    m_pages->setCurrentIndex(0);
    m_lines->appendMany(m_multiple->toPlainText());
    // Emptied after the import, so pressing the button again can't add the same serials twice.
    m_multiple->clear();
    showRows();
}

int TSNsTemp_form::ShowMyModal() { return exec() == 1 ? 1 : 2; }

void TSNsTemp_form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        done(2);
        return;
    }
    // These shortcuts belong to the list page. On the page for many serials, Enter, Delete and
    // Insert must keep their usual meaning for the text being typed, while Escape closes the
    // dialog from both.
    if (m_pages->currentIndex() == 0) {
        switch (event->key()) {
        case Qt::Key_F8:
            storeClick();
            return;
        case Qt::Key_Delete:
            deleteClick();
            return;
        case Qt::Key_Insert:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            newClick();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

KOVIRA_REGISTER_FORM(TSNsTemp_form);
