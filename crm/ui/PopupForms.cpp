/*
 * Shows a message or a reminder in a small fixed-size window and records the user's answer. Each
 * form can be built with an id, or built empty and filled later through openMessage() or
 * openReminder(), which remember the id that the confirming button will use. Only that button
 * marks the entry as seen; the later button just closes. For a reminder, the loaded party's id and
 * type also decide which of the card, SMS and e-mail actions are available. Both forms filter the
 * events of all the controls they build, so the pop-up keys work wherever the focus is.
 */
#include "crm/ui/PopupForms.h"

#include "core/model/grid/IdLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "crm/model/MessageBook.h"
#include "crm/model/ReminderBook.h"
#include "crm/ui/CrmForms.h"
#include "database/Database.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "parties/procedures/PartyMessages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira::crm {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// The object name is the only thing that differs between these fields, which display loaded data
// and never take input.
QLineEdit *readOnlyField(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(s(name));
    e->setReadOnly(true);
    return e;
}

// Key events go to the focused child, so the form has to filter every descendant as well as
// itself. Call this after the last control is created, since findChildren() sees only what exists
// at that moment and later children would miss the keys.
void watchAll(QWidget *form)
{
    form->installEventFilter(form);
    for (QWidget *w : form->findChildren<QWidget *>())
        w->installEventFilter(form);
}
} // namespace

// Passes id 0, which builds an empty window to be filled by openMessage(). Session::current() is
// dereferenced, so a session must already exist.
TMessageShow_form::TMessageShow_form(QWidget *parent)
    : TMessageShow_form(DataModule::instance()->Varnholt(), Session::current()->User_ID, 0, parent)
{
}

TMessageShow_form::TMessageShow_form(Database &db, int userId, qint64 messageId, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_userId(userId)
{
    setObjectName(s("MessageShow_form"));
    setProperty("formClass", s("TMessageShow_form"));
    setWindowTitle(s(" Μήνυμα"));
    Title = readOnlyField(this, "Title");
    Title->setProperty("dataField", s("Message_Title"));
    user_lastname = readOnlyField(this, "user_lastname");
    user_lastname->setProperty("dataField", s("Security_User_lastname"));
    auto *group = new QGroupBox(s(" Κείμενο "), this);
    info = new QTextEdit(group);
    info->setObjectName(s("info"));
    info->setReadOnly(true);
    info->setProperty("dataField", s("Message_info"));
    (new QVBoxLayout(group))->addWidget(info);
    store = new QPushButton(s("Θύμισε μου αργότερα"), this);
    store->setObjectName(s("store"));
    close_btn = new QPushButton(s("Ειδοποιήθηκα"), this);
    close_btn->setObjectName(s("close_btn"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Title);
    layout->addWidget(user_lastname);
    layout->addWidget(group, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(store);
    buttons->addWidget(close_btn);
    layout->addLayout(buttons);
    // Connected before any message is loaded, which is fine because both slots read the members at
    // click time.
    connect(close_btn, &QPushButton::clicked, this, &TMessageShow_form::close_btnClick);
    connect(store, &QPushButton::clicked, this, &TMessageShow_form::storeClick);
    watchAll(this);
    setFixedSize(420, 300);
    // An id of 0 means none was given yet, so nothing is read and the fields stay blank.
    if (messageId > 0)
        openMessage(messageId);
}

// Keeps the id for close_btnClick() and replaces all three texts, so the same window can be
// pointed at another message. Reading does not mark the message as read.
void TMessageShow_form::openMessage(qint64 messageId)
{
    m_messageId = messageId;
    const MessageNote m = loadMessageNote(m_db, messageId);
    Title->setText(m.title);
    user_lastname->setText(m.senderLastname);
    info->setPlainText(m.info);
}

// Marks the message last given to openMessage() for the user passed at construction, and does so
// before closing.
void TMessageShow_form::close_btnClick()
{
    markMessageRead(m_db, m_messageId, m_userId);
    close();
}

void TMessageShow_form::storeClick() { close(); }

// popupKey() must come before the base filter: Esc reaching the frame would click close_btn and
// mark the message read, although the user only wanted to put it aside.
bool TMessageShow_form::eventFilter(QObject *watched, QEvent *event)
{
    if (popupKey(this, watched, event))
        return true;
    return ModuleForm::eventFilter(watched, event);
}

// Like the message pop-up, starts empty with id 0 and needs a current session; openReminder()
// fills it afterwards.
TReminderShow_form::TReminderShow_form(QWidget *parent)
    : TReminderShow_form(DataModule::instance()->Varnholt(), *Session::current(), 0, parent)
{
}

TReminderShow_form::TReminderShow_form(Database &db, Session &session, qint64 reminderId, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(s("ReminderShow_form"));
    setProperty("formClass", s("TReminderShow_form"));
    setWindowTitle(s("Υπενθύμιση"));
    // CustomizeWindowHint drops the default title bar buttons and only minimise is put back. With
    // no close button there, the user leaves through one of the two answers or Esc.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);

    auto *top = new QGroupBox(this);
    auto *grid = new QGridLayout(top);
    customer_lastname = readOnlyField(top, "customer_lastname");
    customer_firstname = readOnlyField(top, "customer_firstname");
    customer_phone1 = readOnlyField(top, "customer_phone1");
    customer_cellphone = readOnlyField(top, "customer_cellphone");
    grid->addWidget(new QLabel(s("Επώνυμο :"), top), 0, 0);
    grid->addWidget(customer_lastname, 0, 1);
    grid->addWidget(new QLabel(s("Όνομα :"), top), 1, 0);
    grid->addWidget(customer_firstname, 1, 1);
    grid->addWidget(new QLabel(s("Τηλέφωνο :"), top), 0, 2);
    grid->addWidget(customer_phone1, 0, 3);
    grid->addWidget(new QLabel(s("Κινητό :"), top), 1, 2);
    grid->addWidget(customer_cellphone, 1, 3);
    opencustomer = new QToolButton(top);
    opencustomer->setObjectName(s("opencustomer"));
    opencustomer->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    opencustomer->setToolTip(s("Καρτέλα"));
    // Spans both rows, so the one button stands beside the whole party block.
    grid->addWidget(opencustomer, 0, 4, 2, 1);

    auto *notes = new QGroupBox(s(" Παρατηρήσεις "), this);
    info = new QTextEdit(notes);
    info->setObjectName(s("info"));
    info->setReadOnly(true);
    (new QVBoxLayout(notes))->addWidget(info);

    SendSMS = new QPushButton(s("Αποστολή SMS"), this);
    SendSMS->setObjectName(s("SendSMS"));
    SendMail = new QPushButton(s("Αποστολή E-mail"), this);
    SendMail->setObjectName(s("SendMail"));
    store_btn = new QPushButton(s("Θύμισε μου αργότερα"), this);
    store_btn->setObjectName(s("store_btn"));
    close_btn = new QPushButton(s("Ειδοποιήθηκα"), this);
    close_btn->setObjectName(s("close_btn"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(notes, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SendSMS);
    buttons->addWidget(SendMail);
    buttons->addStretch(1);
    buttons->addWidget(store_btn);
    buttons->addWidget(close_btn);
    layout->addLayout(buttons);
    connect(close_btn, &QPushButton::clicked, this, &TReminderShow_form::close_btnClick);
    connect(store_btn, &QPushButton::clicked, this, &TReminderShow_form::store_btnClick);
    connect(opencustomer, &QToolButton::clicked, this, &TReminderShow_form::opencustomerClick);
    connect(SendSMS, &QPushButton::clicked, this, &TReminderShow_form::SendSMSClick);
    connect(SendMail, &QPushButton::clicked, this, &TReminderShow_form::SendMailClick);
    // Comes after every control is in place, as watchAll() reaches only existing children.
    watchAll(this);
    // A fixed border: the pop-up keeps its size wherever it cascades.
    setFixedSize(520, 320);
    if (reminderId > 0)
        openReminder(reminderId);
}

// Loads the reminder and its party in one query and resets everything the previous reminder left.
// The company condition means that an id belonging to another company finds no row. The LEFT JOIN
// keeps a reminder without a customer: its notes still show, while the party id and type become 0.
void TReminderShow_form::openReminder(qint64 reminderId)
{
    m_reminderId = reminderId;
    m_partyId = 0;
    m_partyType = 0;
    QSqlQuery &q = m_db.exec(s("SELECT r.ReminderAppointment_info, c.Customer_id, c.Customer_Customertype, c.Customer_LastName,"
                               " c.Customer_FirstName, c.Customer_phone1, c.Customer_CellPhone FROM RemindersAppointments r"
                               " LEFT JOIN Customers c ON c.Customer_id = r.ReminderAppointment_Customer_id"
                               " WHERE r.ReminderAppointment_id = :id AND r.ReminderAppointment_Company_ID = :c"),
                             {{s("id"), reminderId}, {s("c"), m_session.Company_ID}});
    // The seven values are copied out so the query can be finished before the widgets are touched;
    // q is a reference to a query obtained from m_db, not a local one.
    QVariantList row;
    if (q.next())
        for (int i = 0; i < 7; ++i)
            row << q.value(i);
    q.finish();
    // QVariantList::value() returns an empty QVariant past the end, so when no row was found these
    // lines blank the fields and set the party to 0 without a separate branch.
    info->setPlainText(row.value(0).toString());
    m_partyId = row.value(1).toLongLong();
    m_partyType = row.value(2).toInt();
    customer_lastname->setText(row.value(3).toString());
    customer_firstname->setText(row.value(4).toString());
    customer_phone1->setText(row.value(5).toString());
    customer_cellphone->setText(row.value(6).toString());
    // The card needs a party of type 1 or 2, while SMS and e-mail need just a party. For party 50
    // of type 3, the card button is off and the other two are on.
    opencustomer->setEnabled(m_partyId > 0 && (m_partyType == 1 || m_partyType == 2));
    SendSMS->setEnabled(m_partyId > 0);
    SendMail->setEnabled(m_partyId > 0);
}

// Acknowledges the reminder last opened, through a ReminderBook made just for this call, then
// closes. store_btnClick() skips that step, so the reminder stays unacknowledged.
void TReminderShow_form::close_btnClick()
{
    ReminderBook(m_db, m_session).acknowledge(m_reminderId);
    close();
}

void TReminderShow_form::store_btnClick() { close(); }

void TReminderShow_form::opencustomerClick()
{
    // Repeats the test behind the button's enabled state, because the slot is public and can be
    // called without the button.
    if (m_partyId <= 0 || (m_partyType != 1 && m_partyType != 2))
        return;
    // With no openers registered the click does nothing. The id is narrowed to int for this call.
    if (auto *openers = docs::SharedOpeners::instance())
        openers->OpenPartyCard(int(m_partyId), m_partyType);
}

// Queues the party first and opens the SMS window second, so the entry is already stored when that
// window loads. The procedure takes a list of ids, hence the one-element list. Each click runs the
// insert again.
void TReminderShow_form::SendSMSClick()
{
    if (m_partyId <= 0)
        return;
    proc::Sms2SendInsert(m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID,
                                .Customer_id = idListXml({QString::number(m_partyId)})});
    openForm(s("TSms2Customers_form"), this);
}

void TReminderShow_form::SendMailClick()
{
    auto *openers = docs::SharedOpeners::instance();
    if (m_partyId <= 0 || !openers)
        return;
    // The user picks a stored e-mail first; a result of 0 or less composes nothing and leaves the
    // pop-up as it was.
    const int stored = openers->PickStoredEmail();
    if (stored > 0)
        openers->ComposeStoredEmail(stored, int(m_partyId), 0, 0, 0);
}

// Same order as in the message pop-up: if the frame saw Esc first, it would click close_btn and
// acknowledge the reminder.
bool TReminderShow_form::eventFilter(QObject *watched, QEvent *event)
{
    if (popupKey(this, watched, event))
        return true;
    return ModuleForm::eventFilter(watched, event);
}

} // namespace kovira::crm

using kovira::crm::TMessageShow_form;
using kovira::crm::TReminderShow_form;
// The using declarations above let the macro take the bare class names outside the crm namespace.
KOVIRA_REGISTER_FORM(TMessageShow_form);
KOVIRA_REGISTER_FORM(TReminderShow_form);
