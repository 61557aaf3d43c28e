/*
 * Lets the user spread one settlement movement over the open documents it pays. The caller sets
 * party, type and movement id first, then calls ShowMyModal; showing the dialog loads the links
 * for those ids into m_links, whose grid model the table shows. Adding and deleting change only
 * m_links, and store_btnClick checks the total before asking it to write. The buttons panel
 * doubles as the read-only switch, because the three editing slots do nothing once it is hidden.
 */
#include "parties/ui/TVoucher2Pay_form.h"

#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/grid/DataGrid.h"
#include "parties/model/DirectMovement.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

namespace {
// Turns the UTF-8 bytes of a Greek literal into a QString. Followed by a parenthesis, u8 is an
// ordinary function call and not the literal prefix of the same spelling.
QString u8(const char *t) { return QString::fromUtf8(t); }
// Shared title of the three boxes store_btnClick can show: wrong total, failed store and success.
const QString kCheck = QStringLiteral(" Έλεγχος συνδεόμενων παραστατικών");
} // namespace

// m_links is declared before m_db and m_session and so is built first; it therefore takes the
// constructor arguments and not those members.
TVoucher2Pay_form::TVoucher2Pay_form(Database &db, const Session &session, QWidget *parent)
    : QDialog(parent), m_links(db, session), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("Voucher2Pay_form"));
    setProperty("formClass", QStringLiteral("TVoucher2Pay_form"));
    setWindowTitle(u8(" Συνδεόμενα Παραστατικά"));
    // The default lookup starts with an empty search text. It can be replaced after construction,
    // and add_newClick relies only on the returned id.
    unpaidDocument = [this](int type, int party) { return MainLookups(m_db, m_session).VouchersNotPaidDialog(QString(), type, party); };
    auto *layout = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("CustomerName_lbl"));
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    head->addWidget(m_name);
    head->addStretch();
    head->addWidget(new QLabel(u8("Αξία Κίνησης :"), this));
    m_valueLabel = new QLabel(this);
    m_valueLabel->setObjectName(QStringLiteral("TotalValue_lbl"));
    m_valueLabel->setFont(bold);
    head->addWidget(m_valueLabel);
    layout->addLayout(head);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("Vouchers2Pay_Grid"));
    m_grid->setModel(m_links.grid());
    m_grid->setEditing(true);
    m_grid->setUserName(session.Username);
    layout->addWidget(m_grid, 1);
    m_buttons = new QWidget(this);
    // This object name is what read-only callers use to find and hide the panel. Buttons that
    // change links belong inside it, so that hiding it removes them together.
    m_buttons->setObjectName(QStringLiteral("ButtonsPanel"));
    auto *bar = new QHBoxLayout(m_buttons);
    bar->setContentsMargins(0, 0, 0, 0);
    // Creates a button inside the panel and appends it to the bar, so the order of the calls below
    // is the order on screen. The addStretch between them pushes the store button to the right.
    auto button = [this, bar](const char *name, const QString &text) {
        auto *b = new QPushButton(text, m_buttons);
        b->setObjectName(QString::fromLatin1(name));
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter pressed while
        // working in the dialog could then click one of them.
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    connect(button("add_new", u8("Νέα Εγγραφή [Ins]")), &QPushButton::clicked, this, &TVoucher2Pay_form::add_newClick);
    connect(button("delete", u8("Διαγραφή")), &QPushButton::clicked, this, &TVoucher2Pay_form::deleteClick);
    bar->addStretch();
    connect(button("store_btn", u8("Εισαγωγή [F8]")), &QPushButton::clicked, this, &TVoucher2Pay_form::store_btnClick);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_buttons, 1);
    // Parented to the dialog and not to the panel, so it stays available when the panel is hidden
    // for read-only use.
    auto *close = new QPushButton(u8("Κλείσιμο [Esc]"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(760, 380);
}

TVoucher2Pay_form::~TVoucher2Pay_form() = default;

// The return value carries no outcome: a caller gets mrCancel even after a successful store, so it
// cannot tell from it whether links were written.
int TVoucher2Pay_form::ShowMyModal()
{
    exec();
    return mrCancel; // every way of closing gives the cancel result
}

void TVoucher2Pay_form::showEvent(QShowEvent *event)
{
    // Loading waits until the dialog is shown because the ids arrive through setters after
    // construction. The party name and the movement value are read from m_links, so both must
    // follow load().
    ApplyUserRights(this);
    m_links.load(m_partyId, m_type, m_movement);
    m_name->setText(m_links.partyName());
    refresh();
    QDialog::showEvent(event);
}

void TVoucher2Pay_form::refresh() { m_valueLabel->setText(parties::DirectMovement::amountText(m_links.movementValue())); }

void TVoucher2Pay_form::add_newClick()
{
    // The Insert key calls this slot directly without going through the button, so hiding the
    // panel alone would not stop it; the slot has to test the panel itself.
    if (m_buttons->isHidden())
        return;
    // An id of zero or less means no document was picked, and the links stay as they are. A
    // positive id is handed to m_links, and a document reported as a duplicate gives only a
    // message.
    const int doc = unpaidDocument(m_type, m_partyId);
    if (doc <= 0)
        return;
    if (m_links.add(doc) == parties::PaymentLinks::Added::Duplicate)
        ShowMessageBox(windowTitle(), parties::PaymentLinks::duplicateMessage(), QString(), false, false, true, QStringLiteral("Attention"));
}

void TVoucher2Pay_form::deleteClick()
{
    if (m_buttons->isHidden())
        return;
    // The row is taken before the question is asked and the same index is removed afterwards. A
    // negative value means no row has the focus, so there is nothing to ask about.
    const int row = m_grid->focusedRow();
    if (row < 0)
        return;
    if (ShowMessageBox(u8(" Έλεγχος διαγραφής συνδεόμενου παραστατικού"), u8("Επιθυμείτε να συνεχίσετε την διαγραφή ;"), QString(), true, true, false,
                       QStringLiteral("Attention"))
        == mrYes)
        m_links.remove(row);
}

void TVoucher2Pay_form::store_btnClick()
{
    if (m_buttons->isHidden())
        return;
    m_grid->setFocus(); // a cell still being typed into is posted first
    // Must run after the focus change above, otherwise the total would miss the amount still in
    // the cell editor. On a wrong total the dialog stays open with the links intact for
    // correction.
    if (m_links.overAllocated()) {
        ShowMessageBox(kCheck, u8("Το σύνολο προς εξόφληση είναι λάθος."),
                       u8("Το σύνολο προς εξόφληση δεν είναι ίσο με την κίνηση. Διορθώστε τα ποσά και ξαναπροσπαθείστε."), false, false, true,
                       QStringLiteral("Error"));
        return;
    }
    // store() fills this with the reason when it fails; the text is shown as it comes and the
    // dialog stays open for another try.
    QString why;
    if (!m_links.store(&why)) {
        ShowMessageBox(kCheck, why, QString(), false, false, true, QStringLiteral("Error"));
        return;
    }
    ShowMessageBox(kCheck, u8("Η Διαδικασία ολοκληρώθηκε με επιτυχία."), u8("Τα συνδεόμενα παραστατικά ενημερώθηκαν"), false, false, true,
                   QStringLiteral("Done"));
    accept();
}

// Handles the keys named in the button captions. Other keys go to QDialog, which is what makes Esc
// close the dialog without storing.
void TVoucher2Pay_form::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F8:
        store_btnClick();
        return;
    case Qt::Key_Insert:
        add_newClick();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace kovira
