#pragma once

// The sent-mail log of a company (EmailSendTo): the rows of one year or of one document,
// each with its user, its document as code shortcut and number, and its party.

#include "database/Procedure.h"

#include <QList>

namespace kovira {
class Database;
}

namespace kovira::crm {

// Columns: EmailSendTo_id, EmailSendTo_Date, EmailSendTo_Subject, EmailSendTo_Recipient,
// Security_User_Username, Voucher_Text, Customer_Code, Customer_LastName,
// EmailSendTo_EmailStored_id, EmailSendTo_Voucher_StaticID.
ResultSet sentMailsOfYear(Database &db, qint64 companyId, int year);
ResultSet sentMailsOfDocument(Database &db, qint64 companyId, qint64 voucherStaticId);
// The years the company's log holds, newest first.
QList<int> sentMailYears(Database &db, qint64 companyId);

} // namespace kovira::crm

namespace kovira::crm {

struct SentMail {
    qint64 userId = 0, customerId = 0, voucherStaticId = 0, templateId = 0;
    QString subject, recipients;
};
// One log row of the company, dated today (no time of day); returns its id.
qint64 logSentMail(Database &db, qint64 companyId, const SentMail &mail);

} // namespace kovira::crm
