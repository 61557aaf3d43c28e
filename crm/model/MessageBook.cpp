/*
 * Reads, stores and deletes a company's internal messages on behalf of the session's user. Reads
 * are direct SELECTs that copy each row into a plain struct, while saving and deleting go through
 * the procedures MessageStore and MessageDelete, whose return value decides the outcome. An entry
 * from fresh() or yearList() can be handed to store() together with its recipients. The pop-up's
 * two functions stand outside the class and work from a message id, with no session.
 */
#include "crm/model/MessageBook.h"

#include "core/model/session/Session.h"
#include "crm/procedures/ReminderProcedures.h"
#include "database/Database.h"
#include "database/Dialect.h"
#include "database/IdListMatch.h"

namespace kovira::crm {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

QString birthdayNotice(qint64 count)
{
    // Only exactly 1 takes the singular. A count of 0 still yields a text, beginning with "0", so
    // whether there is anyone to announce has to be settled before the call.
    if (count == 1)
        return s("Ένας Πελάτης έχει γενέθλια σήμερα! Θα θέλατε να δείτε ποιός;");
    return QString::number(count) + s(" Πελάτες έχουν γενέθλια σήμερα! Θα θέλατε να δείτε ποιοί;");
}

MessageNote loadMessageNote(Database &db, qint64 messageId)
{
    // The LEFT JOIN keeps a message whose author has no user row; senderLastname is then empty.
    QSqlQuery &q = db.exec(s("SELECT m.Message_Title, m.Message_info, u.Security_User_lastname FROM Messages m"
                             " LEFT JOIN Security_Users u ON u.Security_User_id = m.Message_User_id"
                             " WHERE m.Message_id = :id"),
                           {{s("id"), messageId}});
    MessageNote r;
    r.id = messageId;
    // With no row, found stays false although id is already set. That tells a message which is
    // gone from one with an empty title and text.
    if (q.next()) {
        r.found = true;
        r.title = q.value(0).toString();
        r.info = q.value(1).toString();
        r.senderLastname = q.value(2).toString();
    }
    q.finish();
    return r;
}

void markMessageRead(Database &db, qint64 messageId, int userId)
{
    // Both keys are needed: by message alone the row of every recipient would be marked. Repeating
    // the call writes the same 1 again, and a user who is no recipient changes nothing.
    db.exec(s("UPDATE MessagesUsers SET MessageUser_notified = 1 WHERE MessageUser_Message_id = :m AND MessageUser_User_id = :u"),
            {{s("m"), messageId}, {s("u"), userId}});
}

QList<MessageEntry> MessageBook::yearList(int year)
{
    QList<MessageEntry> rows;
    const QString shops = m_session.User_Shops2See_Ids.trimmed();
    // An empty or malformed shop list gives an empty result before any SQL runs. The year stops at
    // 9998 because the upper bound below is built from year + 1, which then stays at 9999 or less.
    if (shops.isEmpty() || !IdList::isValid(shops) || year < 1 || year > 9998)
        return rows;
    // The date range is half open: for 2024 it runs from 2024-01-01 00:00 up to but not including
    // 2025-01-01 00:00, so a message of 31 December 23:59:59.500 is still in. The id breaks ties
    // between equal dates and keeps the order stable.
    QSqlQuery &q = m_db.exec(s("SELECT m.Message_id, m.Message_Shop_id, m.Message_User_id, m.Message_Date, m.Message_Title, m.Message_info,"
                               " u.Security_User_lastname FROM Messages m"
                               " LEFT JOIN Security_Users u ON u.Security_User_id = m.Message_User_id"
                               " WHERE m.Message_Company_ID = :company AND %1"
                               " AND m.Message_Date >= :from AND m.Message_Date < :to"
                               " ORDER BY m.Message_Date DESC, m.Message_id DESC")
                                 .arg(inIdList(m_db.dialect(), s("m.Message_Shop_id"), s(":shops"))),
                             {{s("company"), m_session.Company_ID},
                              {s("shops"), shops},
                              {s("from"), QDateTime(QDate(year, 1, 1), QTime(0, 0))},
                              {s("to"), QDateTime(QDate(year + 1, 1, 1), QTime(0, 0))}});
    while (q.next()) {
        MessageEntry e;
        e.id = q.value(0).toLongLong();
        e.shopId = q.value(1).toLongLong();
        e.authorId = q.value(2).toLongLong();
        // The date may arrive as a QDateTime or as text. Text such as "2024-03-05 14:30:00" gets a
        // T for its blank so that it parses as ISO. A null gives an invalid date, which store()
        // sends on as null.
        const QVariant d = q.value(3);
        e.date = d.metaType().id() == QMetaType::QDateTime ? d.toDateTime()
                                                           : QDateTime::fromString(d.toString().replace(u' ', u'T'), Qt::ISODateWithMs);
        e.title = q.value(4).toString();
        e.info = q.value(5).toString();
        e.authorLastname = q.value(6).toString();
        rows << e;
    }
    q.finish();
    return rows;
}

QList<Assignee> MessageBook::recipients(qint64 messageId)
{
    QList<Assignee> users;
    // The join to Messages is there for the company test: a message of another company gives an
    // empty list, the same as one without recipients.
    QSqlQuery &q = m_db.exec(s("SELECT mu.MessageUser_User_id, mu.MessageUser_notified FROM MessagesUsers mu"
                               " JOIN Messages m ON m.Message_id = mu.MessageUser_Message_id"
                               " WHERE m.Message_id = :id AND m.Message_Company_ID = :company ORDER BY mu.MessageUser_id"),
                             {{s("id"), messageId}, {s("company"), m_session.Company_ID}});
    while (q.next())
        users.append({q.value(0).toLongLong(), q.value(1).toInt() != 0});
    q.finish();
    return users;
}

MessageEntry MessageBook::fresh(const QDateTime &now) const
{
    MessageEntry e;
    e.date = now;
    // A shop id that is not a number becomes 0 here. The entry's id stays 0 as well, which marks
    // it as not yet stored.
    e.shopId = m_session.User_Shop_Id.toLongLong();
    e.authorId = m_session.User_ID;
    return e;
}

qint64 MessageBook::store(const MessageEntry &e, const QList<Assignee> &users, QString *refusal)
{
    // The author and shop come from the session, not from e.authorId and e.shopId, so changing
    // those two fields of an entry has no effect on what is saved. A shop id of 0 or less is sent
    // as null.
    const ProcResult r = proc::MessageStore(m_db, {.User_id = m_session.User_ID,
                                                   .Company_id = m_session.Company_ID,
                                                   .Shop_id = m_session.User_Shop_Id.toInt() > 0 ? QVariant(m_session.User_Shop_Id.toInt()) : QVariant(),
                                                   .Message_id = int(e.id),
                                                   .Message_Date = e.date.isValid() ? QVariant(e.date) : QVariant(),
                                                   .Message_Title = e.title,
                                                   .Message_info = e.info,
                                                   .Users = assigneeList(users)});
    // A positive value is the message's id and leaves *refusal untouched. Of the rest, NotFound
    // has its own text and any other value is reported as missing recipients.
    if (r.returnValue > 0)
        return r.returnValue;
    if (refusal)
        *refusal = r.returnValue == NotFound ? texts::messageNotFound() : texts::messageNoRecipients();
    return 0;
}

bool MessageBook::remove(qint64 id)
{
    // Any value of zero or less comes back as false, without a reason.
    return proc::MessageDelete(m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID, .Message_id = int(id)}).returnValue > 0;
}

} // namespace kovira::crm
