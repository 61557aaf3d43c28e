#pragma once

// The simple mail book of one party side (1 customers, 2 suppliers) of the session
// company: the list (the last 10, 100 or all, newest first), its rows written and deleted
// inside the company, a party chosen only among the company's own, and the sending through
// the mail sender with the user's settings; a row is marked sent only after the server
// accepted it.

#include "crm/model/MailService.h"
#include "database/Procedure.h"

#include <QDateTime>
#include <QString>

namespace kovira {
class Database;
}

namespace kovira::crm {

struct MailRow {
    qint64 id = 0; // 0: not stored yet
    int customerType = 1;
    qint64 customerId = 0;
    QString customerName;
    QString to, cc, subject, text;
    bool sent = false;
    QDateTime date;
};

class MailBook {
public:
    enum class Size { Last10, Last100, All };

    MailBook(Database &db, qint64 companyId, qint64 userId, int customerType);

    // The side's rows, newest first, columns mail_id, mail_date, mail_customer_LastName,
    // mail_ToRecipients, mail_CCRecipients, mail_subject, mail_text, mail_isSend,
    // mail_customer_id.
    ResultSet list(Size size) const;
    std::optional<MailRow> row(qint64 id) const;
    // Inserts (id 0) or updates the company's row; returns its id (0: not the company's).
    qint64 store(const MailRow &row) const;
    bool remove(qint64 id) const;

    // The party of the company and of this side by id (SelectCustomer): the row with its
    // recipient replaced by the party's e-mail, or nullopt when it is not one of them.
    std::optional<MailRow> withParty(const MailRow &row, qint64 customerId) const;

    // Sends the stored row through `sender`: empty on success (the row marked sent, its date
    // now), else the Greek reason (the row as it was).
    QString send(qint64 id, MailSender &sender, const QString &from) const;

private:
    Database &m_db;
    qint64 m_company, m_user;
    int m_type;
};

} // namespace kovira::crm
