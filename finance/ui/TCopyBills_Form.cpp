/*
 * Shows the user's planned copies of one cheque in an editable grid and creates them on request. A
 * BillCopies object holds the rows; the grid is only a picture of it, drawn by refresh(), and an
 * edit in a text cell goes into the row and comes back through a redraw. The caller sets the
 * cheque id, calls init() to read the lists and rows, then ShowMyModal(). Without a database and
 * session there is no BillCopies, and the slots do nothing.
 */
#include "finance/ui/TCopyBills_Form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/DbError.h"
#include "core/model/util/Numbers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kovira {

namespace {
// The order fixes the grid: the header labels in build() and the texts list in refresh() follow it
// by position, and Columns, being last, is their count (8). A new column has to go into all of
// them at the same place.
enum Column { Number, State, WhereIs, Issue, Expiry, Payment, Value, Info, Columns };
QString day(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
// Takes days and months of one or two digits, so 5/3/2024 and 05/03/2024 give the same date, while
// day() writes the padded form. Text that is no date gives an invalid QDate, which day() shows as
// an empty cell.
QDate readDay(const QString &t) { return QDate::fromString(t.trimmed(), QStringLiteral("d/M/yyyy")); }
QString amount(Money m) { return moneyEditText(m); }
} // namespace

TCopyBills_Form::TCopyBills_Form(QWidget *parent) : QDialog(parent)
{
    // With no main connection both pointers stay null, and build() then makes the window without
    // copies.
    DataModule *dm = DataModule::instance();
    if (dm && dm->hasMain()) {
        m_db = &dm->Varnholt();
        m_session = &dm->session();
    }
    build();
}

TCopyBills_Form::TCopyBills_Form(Database &db, Session &session, QWidget *parent) : QDialog(parent), m_db(&db), m_session(&session) { build(); }

TCopyBills_Form::~TCopyBills_Form() = default;

void TCopyBills_Form::build()
{
    setObjectName(QStringLiteral("TCopyBills_Form"));
    setWindowTitle(QStringLiteral(" Αντιγραφή Αξιογράφου"));
    setModal(true);
    resize(900, 420);
    // Both are public and set to message boxes here, so a caller that wants its own functions must
    // assign them after construction.
    ask = [this](const QString &q) { return ShowMessageBox(windowTitle(), q, QString(), true, true, false, QStringLiteral("Confirmation")) == mrYes; };
    tell = [this](const QString &t) { QMessageBox::information(this, windowTitle(), t); };
    auto *layout = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Οδηγός :"), this));
    m_guide = new QLabel(this);
    m_guide->setObjectName(QStringLiteral("guide_lbl"));
    QFont bold = m_guide->font();
    bold.setBold(true);
    m_guide->setFont(bold);
    head->addWidget(m_guide, 1);
    layout->addLayout(head);
    m_grid = new QTableWidget(0, Columns, this);
    m_grid->setObjectName(QStringLiteral("BillsCopy_grid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Αριθμός"), QStringLiteral("Κατάσταση"), QStringLiteral("Βρίσκεται εις"), QStringLiteral("Ημ. Έκδοσης"),
                                       QStringLiteral("Ημ. Λήξης"), QStringLiteral("Ημ. Πληρωμής"), QStringLiteral("Αξία"), QStringLiteral("Παρατηρήσεις")});
    m_grid->horizontalHeader()->setSectionResizeMode(Info, QHeaderView::Stretch);
    layout->addWidget(m_grid, 1);
    m_sum = new QLabel(this);
    m_sum->setObjectName(QStringLiteral("sum_lbl"));
    m_sum->setAlignment(Qt::AlignRight);
    layout->addWidget(m_sum);
    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // In a QDialog, Enter presses an auto-default button; switching that off keeps Enter from
        // storing or importing by accident.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button("add_new", "Νέα Καταχώρηση"), &QPushButton::clicked, this, &TCopyBills_Form::newClick);
    connect(button("store_btn", "Αποθήκευση"), &QPushButton::clicked, this, &TCopyBills_Form::storeClick);
    connect(button("deleteAll_btn", "Διαγραφή όλων"), &QPushButton::clicked, this, &TCopyBills_Form::deleteAllClick);
    buttons->addStretch();
    connect(button("import_btn", "Εισαγωγή"), &QPushButton::clicked, this, &TCopyBills_Form::importClick);
    connect(button("close_btn", "Κλείσιμο"), &QPushButton::clicked, this, [this] {
        m_result = 2;
        done(2);
    });
    layout->addLayout(buttons);
    connect(m_grid, &QTableWidget::cellChanged, this, &TCopyBills_Form::cellEdited);
    if (m_db && m_session)
        m_copies = std::make_unique<finance::BillCopies>(*m_db, m_session->User_ID);
    FormFrame::attach(this);
}

void TCopyBills_Form::setGuide(const QString &text) { m_guide->setText(text); }

void TCopyBills_Form::init()
{
    if (!m_copies)
        return;
    // A failure part way is reported and the window still draws what was read before it: if load()
    // fails, the two lists are already in place.
    try {
        m_states = m_copies->states();
        m_locations = m_copies->locations();
        m_copies->load();
    } catch (const DbError &e) {
        tell(e.message());
    }
    refresh();
}

void TCopyBills_Form::refresh()
{
    // Setting items fires cellChanged. The flag makes cellEdited() ignore that; otherwise the
    // redraw would write into the rows and call refresh() again from inside itself.
    m_filling = true;
    m_grid->setRowCount(m_copies ? m_copies->count() : 0);
    for (int r = 0; m_copies && r < m_copies->count(); ++r) {
        const finance::BillCopyRow &c = m_copies->rows().at(r);
        const auto lookup = [this, r](int column, const QList<QPair<qint64, QString>> &list, qint64 current) {
            auto *box = new QComboBox(m_grid);
            // The blank first entry stands for no choice: its data is an empty QVariant, which the
            // handler below stores as id 0.
            box->addItem(QString(), QVariant());
            for (const auto &[id, title] : list)
                box->addItem(title, id);
            // findData() gives -1 for an id that is not in the list, and max() turns that into 0,
            // the blank entry. The signal is connected afterwards, so showing the current value
            // does not count as a choice.
            box->setCurrentIndex(std::max(0, box->findData(current)));
            connect(box, &QComboBox::currentIndexChanged, this, [this, box, column] {
                // The box finds its row by its place in the grid at the moment of the choice, not
                // by a number kept from the drawing. Only the id is written, without a redraw,
                // which would replace this box while its own signal is running.
                for (int i = 0; i < m_grid->rowCount(); ++i)
                    if (m_grid->cellWidget(i, column) == box) {
                        finance::BillCopyRow &row = m_copies->row(i);
                        (column == State ? row.stateId : row.whereIsId) = box->currentData().toLongLong();
                    }
            });
            m_grid->setCellWidget(r, column, box);
        };
        lookup(State, m_states, c.stateId);
        lookup(WhereIs, m_locations, c.whereIsId);
        // State and WhereIs have empty texts just to keep the positions in step with the enum; the
        // loop passes them over because those cells hold combo boxes.
        const QStringList texts{c.number, QString(), QString(), day(c.issue), day(c.expiry), day(c.payment), amount(c.value), c.info};
        for (int col = 0; col < Columns; ++col)
            if (col != State && col != WhereIs)
                m_grid->setItem(r, col, new QTableWidgetItem(texts.at(col)));
    }
    m_sum->setText(QStringLiteral("Αξία: ") + amount(m_copies ? m_copies->sum() : Money()));
    m_filling = false;
}

void TCopyBills_Form::cellEdited(int r, int column)
{
    if (m_filling || !m_copies)
        return;
    finance::BillCopyRow &row = m_copies->row(r);
    const QString t = m_grid->item(r, column)->text();
    switch (column) {
    case Number: row.number = t; break;
    case Issue: row.issue = readDay(t); break;
    case Expiry: row.expiry = readDay(t); break;
    case Payment: row.payment = readDay(t); break;
    case Value: {
        bool ok = false;
        // A decimal comma is read as a point: 12,5 becomes 12.5. Text that is no number gives a
        // zero amount.
        const Money v = Money::fromString(QString(t).replace(QLatin1Char(','), QLatin1Char('.')).trimmed(), &ok);
        row.value = ok ? v.round(2) : Money();
        break;
    }
    case Info: row.info = t; break;
    default: break;
    }
    // The redraw shows what was really kept, such as the padded date or the rounded amount, and
    // brings the sum up to date.
    refresh();
}

void TCopyBills_Form::newClick()
{
    if (!m_copies)
        return;
    // insert() gives the new row's index, but the grid has that row only after refresh(), so the
    // cell is made current last.
    const int r = m_copies->insert();
    refresh();
    m_grid->setCurrentCell(r, Number);
    m_grid->setFocus();
}

void TCopyBills_Form::storeClick()
{
    if (!m_copies)
        return;
    try {
        m_copies->store();
    } catch (const DbError &e) {
        tell(e.message());
    }
}

void TCopyBills_Form::deleteAllClick()
{
    if (!m_copies || !ask(finance::deleteAllCopiesQuestion()))
        return;
    try {
        m_copies->deleteAll();
        m_states = m_copies->states();
        m_locations = m_copies->locations();
    } catch (const DbError &e) {
        tell(e.message());
    }
    refresh();
}

void TCopyBills_Form::importClick()
{
    if (!m_copies)
        return;
    try {
        m_created = m_copies->copy(m_billId);
    } catch (const DbError &e) {
        tell(e.message());
        return;
    }
    // A negative count means the user lacks the right to create bills. The window then stays open,
    // as it does after a database error, so the rows can still be stored; a count of zero or more
    // closes it with result 1.
    if (m_created < 0) {
        tell(QStringLiteral("Δεν έχετε δικαίωμα δημιουργίας αξιογράφων."));
        return;
    }
    tell(finance::copiesCreatedText(m_created));
    m_result = 1;
    done(1);
}

void TCopyBills_Form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // m_result is set before closing because ShowMyModal() reads it and ignores what exec()
        // returns.
        m_result = 2;
        done(2);
        return;
    }
    QDialog::keyPressEvent(event);
}

int TCopyBills_Form::ShowMyModal()
{
    // exec() runs its own event loop, in which the dialog may be deleted. The guarded pointer is
    // null then, and 1 is returned without touching the object.
    QPointer<TCopyBills_Form> self(this);
    exec();
    return self ? self->m_result : 1;
}

KOVIRA_REGISTER_FORM(TCopyBills_Form);

} // namespace kovira
