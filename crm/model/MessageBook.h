#pragma once

// The internal messages of a company, headless: the year's list in the visible shops, the
// recipients of one message, the store (the saver becomes the author), the pop-up's read
// and its acknowledgement.
#include "crm/model/ReminderBook.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::crm {

namespace texts {
inline QString messagesCaption() { return QStringLiteral(" Μηνύματα"); }
inline QString messageNoRecipients()
{
    return QStringLiteral("Η αποθήκευση δεν μπορεί να ολοκληρωθεί.\rΔεν έχετε επιλέξει χρήστες στους οποίους θα εμφανιστεί το μύνημα.");
}
inline QString deleteMessageQuestion() { return QStringLiteral("Είστε σίγουρος για τη διαγραφή του μυνήματος ;"); }
inline QString messageNotFound() { return QStringLiteral("Το μήνυμα δεν βρέθηκε· ίσως διαγράφηκε από άλλο χρήστη."); }
} // namespace texts

// The birthday prompt's notice: "Ένας Πελάτης έχει γενέθλια σήμερα! …" for one, else
// "N Πελάτες έχουν γενέθλια σήμερα! …".
QString birthdayNotice(qint64 count);

// What the message pop-up shows.
struct MessageNote {
    qint64 id = 0;
    QString title;
    QString info;
    QString senderLastname;
    bool found = false;
};
MessageNote loadMessageNote(Database &db, qint64 messageId);
// The user's own recipient row marked as shown.
void markMessageRead(Database &db, qint64 messageId, int userId);

struct MessageEntry {
    qint64 id = 0;
    qint64 shopId = 0;
    qint64 authorId = 0;
    QDateTime date;
    QString title, info;
    QString authorLastname;
};

class MessageBook {
public:
    MessageBook(Database &db, const Session &session) : m_db(db), m_session(session) {}

    // The company's messages of the visible shops dated within the year, newest first.
    QList<MessageEntry> yearList(int year);
    QList<Assignee> recipients(qint64 messageId);
    // A new message: dated now, in the user's shop.
    MessageEntry fresh(const QDateTime &now) const;
    // The stored id, or 0 with the refusal's text. DbError propagates.
    qint64 store(const MessageEntry &entry, const QList<Assignee> &users, QString *refusal);
    bool remove(qint64 id);

private:
    Database &m_db;
    const Session &m_session;
};

} // namespace kovira::crm
