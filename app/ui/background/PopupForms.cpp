/*
 * Builds the message and the reminder pop-up, each filled from the database once, in its
 * constructor. The acknowledge button marks the record as notified for the user and then closes
 * the form; Esc, and the second button of the message form, close it without a mark. Both forms
 * filter their own events, and the message form those of its controls too, so that these keys are
 * dealt with before ModuleForm gets them.
 */
#include "app/ui/background/PopupForms.h"

#include "app/model/background/BackgroundPolls.h"
#include "database/Database.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kovira::background {

namespace {
// Esc closes unmarked and the arrows walk the controls; installed after the form frame,
// so it sees the keys first (the frame would click close_btn, which marks).
bool popupKeys(QWidget *form, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape) {
        form->close();
        return true;
    }
    return false;
}

// True for Up or Down pressed in one of the controls. The form itself is left out, so an arrow key
// sent to it goes on to ModuleForm.
bool isArrow(QObject *watched, QWidget *form, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || watched == form)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Up || key == Qt::Key_Down;
}
} // namespace

TMessageShow_form::TMessageShow_form(Database &db, int userId, qint64 messageId, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_userId(userId), m_messageId(messageId)
{
    setObjectName(QStringLiteral("TMessageShow_form"));
    setWindowTitle(QStringLiteral(" Μήνυμα"));
    Title = new QLineEdit(this);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setReadOnly(true);
    Title->setProperty("dataField", QStringLiteral("Message_Title"));
    user_lastname = new QLineEdit(this);
    user_lastname->setObjectName(QStringLiteral("user_lastname"));
    user_lastname->setReadOnly(true);
    user_lastname->setProperty("dataField", QStringLiteral("Security_User_lastname"));
    auto *group = new QGroupBox(QStringLiteral(" Κείμενο "), this);
    info = new QTextEdit(group);
    info->setObjectName(QStringLiteral("info"));
    info->setReadOnly(true);
    info->setProperty("dataField", QStringLiteral("Message_info"));
    (new QVBoxLayout(group))->addWidget(info);
    store = new QPushButton(QStringLiteral("Θύμισε μου αργότερα"), this);
    store->setObjectName(QStringLiteral("store"));
    close_btn = new QPushButton(QStringLiteral("Ειδοποιήθηκα"), this);
    close_btn->setObjectName(QStringLiteral("close_btn"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Title);
    layout->addWidget(user_lastname);
    layout->addWidget(group, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(store);
    buttons->addWidget(close_btn);
    layout->addLayout(buttons);
    connect(close_btn, &QPushButton::clicked, this, &TMessageShow_form::close_btnClick);
    connect(store, &QPushButton::clicked, this, &TMessageShow_form::storeClick);
    // Qt asks the filter installed last first, so this has to stay behind the base class
    // constructor.
    installEventFilter(this);
    // A key press is sent to the control that has the focus, so the arrows can only be caught with
    // a filter on each control.
    for (QWidget *w : {static_cast<QWidget *>(Title), static_cast<QWidget *>(user_lastname), static_cast<QWidget *>(info),
                       static_cast<QWidget *>(store), static_cast<QWidget *>(close_btn)})
        w->installEventFilter(this);

    // Read once: a later change to the message does not show in an open pop-up. The dataField
    // properties fill nothing here; the texts are set by hand.
    const MessageRecord m = loadMessage(db, messageId);
    Title->setText(m.title);
    user_lastname->setText(m.senderLastname);
    info->setPlainText(m.info);
    resize(420, 300);
}

// Marks before closing: if the database throws, close() is not reached and the user can press the
// button again.
void TMessageShow_form::close_btnClick()
{
    markMessageNotified(m_db, m_messageId, m_userId);
    close();
}

// Leaves markMessageNotified out, so nothing records that the user has seen the message.
void TMessageShow_form::storeClick() { close(); }

// Esc is acted on when it reaches the form, where it arrives after the focused control has passed
// it up unused.
bool TMessageShow_form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && popupKeys(this, event))
        return true;
    if (isArrow(watched, this, event)) {
        // Down moves to the next control and Up to the previous one. This holds in the text box as
        // well, so the arrows do not scroll a long message.
        focusNextPrevChild(static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down);
        return true;
    }
    return ModuleForm::eventFilter(watched, event);
}

TReminderShow_form::TReminderShow_form(Database &db, int userId, qint64 reminderId, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_userId(userId), m_reminderId(reminderId)
{
    setObjectName(QStringLiteral("TReminderShow_form"));
    setWindowTitle(QStringLiteral(" Υπενθύμιση"));
    info = new QLabel(this);
    info->setObjectName(QStringLiteral("info"));
    info->setWordWrap(true);
    close_btn = new QPushButton(QStringLiteral("Ειδοποιήθηκα"), this);
    close_btn->setObjectName(QStringLiteral("close_btn"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(info, 1);
    layout->addWidget(close_btn, 0, Qt::AlignRight);
    connect(close_btn, &QPushButton::clicked, this, &TReminderShow_form::close_btnClick);
    installEventFilter(this);

    // The LEFT JOIN keeps a reminder that has no customer; both name columns are then null and
    // read as empty strings.
    QSqlQuery &q = db.exec(QStringLiteral("SELECT r.ReminderAppointment_info, c.Customer_Lastname, c.Customer_Firstname"
                                          " FROM RemindersAppointments r"
                                          " LEFT JOIN Customers c ON c.Customer_id = r.ReminderAppointment_Customer_id"
                                          " WHERE r.ReminderAppointment_id = :id"),
                           {{QStringLiteral("id"), reminderId}});
    if (q.next()) {
        // Trimming removes the joining space when a name is missing: A and B give "A B", A alone
        // gives "A". With neither the result is empty and the reminder's text stands without a
        // line above it.
        const QString who = (q.value(1).toString() + u' ' + q.value(2).toString()).trimmed();
        info->setText(who.isEmpty() ? q.value(0).toString() : who + QStringLiteral("\n") + q.value(0).toString());
    }
    // The query was handed out by reference and lives on after this constructor, so its result is
    // released here.
    q.finish();
    resize(360, 200);
}

void TReminderShow_form::close_btnClick()
{
    // As in the message form, a mark that throws leaves the pop-up open.
    markReminderNotified(m_db, m_reminderId, m_userId);
    close();
}

// Only Esc is handled here; the filter sits on the form alone, so arrow keys keep their usual
// effect.
bool TReminderShow_form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && popupKeys(this, event))
        return true;
    return ModuleForm::eventFilter(watched, event);
}

} // namespace kovira::background
