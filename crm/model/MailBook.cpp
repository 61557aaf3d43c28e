/*
 * Keeps the mails of one company and one party side in the Mails table and sends them. The
 * constructor fixes company and side, and the reads, stores and deletes carry both in their SQL,
 * so an id from elsewhere behaves like a missing row. Changes run inside write transactions. A
 * mail normally gets its recipient from the party lookup, is stored to obtain an id, and is then
 * sent by that id from the stored row.
 */
#include "crm/model/MailBook.h"

#include "database/Database.h"
#include "database/DbError.h"
#include "parties/procedures/CustomerSearchDecl.h"

namespace kovira::crm {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
// The order matters: the single-row read takes these columns by position, from 0 for mail_id to 8
// for mail_customer_id. A new column belongs at the end, or the positions there must change too.
const char *Columns = "mail_id, mail_date, mail_customer_LastName, mail_ToRecipients, mail_CCRecipients, mail_subject, mail_text,"
                      " mail_isSend, mail_customer_id";
} // namespace

// Any type other than 2 becomes 1, so a 0 or a 3 opens the customers' side.
MailBook::MailBook(Database &db, qint64 companyId, qint64 userId, int customerType)
    : m_db(db), m_company(companyId), m_user(userId), m_type(customerType == 2 ? 2 : 1)
{
}

ResultSet MailBook::list(Size size) const
{
    QString sql = s("SELECT %1 FROM Mails WHERE mail_company_id = :c AND mail_customer_type = :t ORDER BY mail_id DESC").arg(s(Columns));
    // The limit goes after the ORDER BY, so it keeps the highest ids. The dialect supplies its
    // wording.
    if (size != Size::All)
        sql += m_db.dialect().limit(size == Size::Last10 ? 10 : 100);
    QSqlQuery &q = m_db.exec(sql, {{s("c"), m_company}, {s("t"), m_type}});
    // The rows are copied out before the query is finished, as the reference belongs to the
    // database object.
    ResultSet rows = ResultSet::fromQuery(q);
    q.finish();
    return rows;
}

std::optional<MailRow> MailBook::row(qint64 id) const
{
    QSqlQuery &q = m_db.exec(s("SELECT %1 FROM Mails WHERE mail_id = :i AND mail_company_id = :c AND mail_customer_type = :t").arg(s(Columns)),
                             {{s("i"), id}, {s("c"), m_company}, {s("t"), m_type}});
    std::optional<MailRow> r;
    if (q.next()) {
        // The values follow the member order of MailRow, not the column order, which is why the
        // date at position 1 comes last.
        r = MailRow{id,
                    m_type,
                    q.value(8).toLongLong(),
                    q.value(2).toString(),
                    q.value(3).toString(),
                    q.value(4).toString(),
                    q.value(5).toString(),
                    q.value(6).toString(),
                    q.value(7).toBool(),
                    q.value(1).toDateTime()};
    }
    q.finish();
    return r;
}

// Writes the party, recipients, subject and text. The sent flag and date of the passed row are
// ignored: a new row starts unsent, and an update leaves both columns as they are.
qint64 MailBook::store(const MailRow &r) const
{
    // A mail without a party stores a typed null instead of 0; reading it back gives 0 again.
    Binds b{{s("c"), m_company},
            {s("t"), m_type},
            {s("k"), r.customerId > 0 ? QVariant(r.customerId) : QVariant(QMetaType(QMetaType::LongLong))},
            {s("n"), r.customerName},
            {s("to"), r.to},
            {s("cc"), r.cc},
            {s("su"), r.subject},
            {s("tx"), r.text}};
    qint64 id = r.id;
    // The party check shares the transaction with the write and throws before anything is written,
    // so the caller must expect a DbError as well as a returned 0.
    m_db.transaction(Database::Mode::Write, [&] {
        // A party named must be one of the company's.
        if (r.customerId > 0
            && m_db.scalar(s("SELECT COUNT(*) FROM Customers WHERE Customer_id = :k AND Customer_Company_ID = :c"), {{s("k"), r.customerId}, {s("c"), m_company}})
                       .toInt()
                == 0)
            throw DbError(DbError::Kind::Statement, s("Ο συναλλασσόμενος δεν ανήκει στην εταιρεία."));
        if (id <= 0) {
            id = m_db.scalar(s("INSERT INTO Mails (mail_company_id, mail_customer_type, mail_customer_id, mail_customer_LastName, mail_ToRecipients,"
                               " mail_CCRecipients, mail_subject, mail_text, mail_isSend) VALUES (:c, :t, :k, :n, :to, :cc, :su, :tx, 0) RETURNING mail_id"),
                             b)
                     .toLongLong();
        } else {
            // Only the UPDATE has an :i placeholder, so the id is bound in this branch alone.
            b.add(s("i"), id);
            if (m_db.exec(s("UPDATE Mails SET mail_customer_id = :k, mail_customer_LastName = :n, mail_ToRecipients = :to, mail_CCRecipients = :cc,"
                            " mail_subject = :su, mail_text = :tx WHERE mail_id = :i AND mail_company_id = :c AND mail_customer_type = :t"),
                          b)
                    .numRowsAffected()
                != 1)
                id = 0;
        }
    });
    return id;
}

// True only when exactly one row went; an unknown id, or one of another company or side, gives
// false.
bool MailBook::remove(qint64 id) const
{
    bool done = false;
    m_db.transaction(Database::Mode::Write, [&] {
        done = m_db.exec(s("DELETE FROM Mails WHERE mail_id = :i AND mail_company_id = :c AND mail_customer_type = :t"),
                         {{s("i"), id}, {s("c"), m_company}, {s("t"), m_type}})
                   .numRowsAffected()
            == 1;
    });
    return done;
}

// Works on a copy and stores nothing; the caller has to store the result. Subject, text and copy
// recipients stay, while the previous recipient is replaced even when the party's e-mail is empty.
std::optional<MailRow> MailBook::withParty(const MailRow &r, qint64 customerId) const
{
    if (customerId <= 0)
        return std::nullopt;
    // The lookup itself refuses another company's party.
    const ProcResult found = proc::SelectCustomer(m_db, {.Company_ID = m_company, .User_ID = m_user, .Customer_ID = customerId, .Customer_Type = m_type,
                                                         .Customer_SearchString = QString(), .Search_Type = 0, .Page_Offset = 0, .Page_Size = 0});
    if (found.resultSets.isEmpty() || found.resultSets.first().rowCount() == 0)
        return std::nullopt;
    const ResultSet &p = found.resultSets.first();
    MailRow out = r;
    out.customerId = customerId;
    out.customerName = p.value(0, s("Customer_Lastname")).toString();
    out.to = p.value(0, s("Customer_email")).toString();
    return out;
}

// Sends what is stored, so edits must be stored first. A problem from the sender returns before
// the update and leaves the row untouched.
QString MailBook::send(qint64 id, MailSender &sender, const QString &from) const
{
    const std::optional<MailRow> r = row(id);
    if (!r)
        return s("Το e-mail δεν βρέθηκε.");
    MailMessage m;
    m.from = from;
    m.to = mailAddresses(r->to);
    m.cc = mailAddresses(r->cc);
    m.subject = r->subject;
    m.text = r->text;
    if (const QString problem = sender.send(m); !problem.isEmpty())
        return problem;
    // Opened only after the sender has returned, so no write transaction is held while the mail
    // goes out. The side needs no test here, because the row was already read through it.
    m_db.transaction(Database::Mode::Write, [&] {
        m_db.exec(s("UPDATE Mails SET mail_isSend = 1, mail_date = :d WHERE mail_id = :i AND mail_company_id = :c"),
                  {{s("d"), QDateTime::currentDateTime()}, {s("i"), id}, {s("c"), m_company}});
    });
    return {};
}

} // namespace kovira::crm
