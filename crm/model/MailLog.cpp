/*
 * Writes and reads the EmailSendTo table. logSentMail adds one row per call; the two listings pass
 * their own condition to sentMails, which holds the shared SELECT with its joins, while
 * sentMailYears gives the years for which sentMailsOfYear has rows. Statements run through the
 * Database passed in, and values travel as binds, with the company bound as :c.
 */
#include "crm/model/MailLog.h"

#include "crm/model/MailService.h"

#include "database/Database.h"
#include "database/Dialect.h"

#include <QDate>
#include <QDateTime>

namespace kovira::crm {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// The filter is SQL text put straight into the statement, so callers pass fixed conditions and
// bring their values, :c among them, in binds. Left joins keep a mail whose party, document or
// user is not found. Voucher_Text joins shortcut and number, INV and 12 giving INV-12, and is
// empty without a document.
ResultSet sentMails(Database &db, const QString &filter, const Binds &binds)
{
    // A document's copies share its static id: only the live one names it.
    const QString sql = s("SELECT e.EmailSendTo_id, e.EmailSendTo_Date, e.EmailSendTo_Subject, e.EmailSendTo_Recipient, u.Security_User_Username,"
                          " CASE WHEN v.Voucher_id IS NULL THEN '' ELSE COALESCE(vc.vouchercode_shortcut, '') || '-'"
                          " || COALESCE(CAST(v.voucher_number AS VARCHAR(20)), '') END AS Voucher_Text,"
                          " c.Customer_Code, c.Customer_LastName, e.EmailSendTo_EmailStored_id, e.EmailSendTo_Voucher_StaticID"
                          " FROM EmailSendTo e"
                          " LEFT JOIN Customers c ON c.Customer_id = e.EmailSendTo_Customer_id AND c.Customer_Company_ID = e.EmailSendTo_Company_id"
                          " LEFT JOIN Vouchers v ON v.Voucher_StaticID = e.EmailSendTo_Voucher_StaticID AND v.Voucher_myMode = 0"
                          " AND v.Voucher_Company_ID = e.EmailSendTo_Company_id"
                          " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                          " LEFT JOIN Security_Users u ON u.Security_User_id = e.EmailSendTo_User_id"
                          " WHERE e.EmailSendTo_Company_id = :c AND %1 ORDER BY e.EmailSendTo_id")
                            .arg(filter);
    QSqlQuery &q = db.exec(sql, binds);
    ResultSet rows = ResultSet::fromQuery(q);
    // The rows are copied out first, since finish discards the query's results.
    q.finish();
    return rows;
}
} // namespace

// The end is exclusive: 2024 runs up to, but not including, the first day of 2025, so a mail of 31
// December at 14:00 still counts.
ResultSet sentMailsOfYear(Database &db, qint64 companyId, int year)
{
    // A range of dates (a day's row, with or without its time, falls in its year).
    return sentMails(db, s("e.EmailSendTo_Date >= :f AND e.EmailSendTo_Date < :t"),
                     {{s("c"), companyId}, {s("f"), QDate(year, 1, 1)}, {s("t"), QDate(year + 1, 1, 1)}});
}

ResultSet sentMailsOfDocument(Database &db, qint64 companyId, qint64 voucherStaticId)
{
    return sentMails(db, s("e.EmailSendTo_Voucher_StaticID = :v"), {{s("c"), companyId}, {s("v"), voucherStaticId}});
}

QList<int> sentMailYears(Database &db, qint64 companyId)
{
    // The dialect supplies the year expression, so this statement names no engine's own function.
    const QString year = db.dialect().year(s("EmailSendTo_Date"));
    QSqlQuery &q = db.exec(s("SELECT DISTINCT %1 AS y FROM EmailSendTo WHERE EmailSendTo_Company_id = :c AND EmailSendTo_Date IS NOT NULL ORDER BY y DESC").arg(year),
                           {{s("c"), companyId}});
    QList<int> out;
    while (q.next())
        out << q.value(0).toInt();
    q.finish();
    return out;
}

} // namespace kovira::crm

namespace kovira::crm {

// Recipients are split and rejoined, so "a; b" and one address per line are both stored as "a, b".
// That text and the subject are each cut at 300 characters, and an id left at 0 in mail is written
// as 0.
qint64 logSentMail(Database &db, qint64 companyId, const SentMail &mail)
{
    // The recipients are kept as one line within the column's width.
    const QString to = mailAddresses(mail.recipients).join(QStringLiteral(", ")).left(300);
    return db.scalar(QStringLiteral("INSERT INTO EmailSendTo (EmailSendTo_Company_id, EmailSendTo_Date, EmailSendTo_User_id, EmailSendTo_Customer_id,"
                                    " EmailSendTo_Voucher_StaticID, EmailSendTo_EmailStored_id, EmailSendTo_Subject, EmailSendTo_Recipient)"
                                    " VALUES (:c, :d, :u, :k, :v, :e, :s, :t) RETURNING EmailSendTo_id"),
                     {{QStringLiteral("c"), companyId},
                      {QStringLiteral("d"), QDateTime(QDate::currentDate(), QTime(0, 0))},
                      {QStringLiteral("u"), mail.userId},
                      {QStringLiteral("k"), mail.customerId},
                      {QStringLiteral("v"), mail.voucherStaticId},
                      {QStringLiteral("e"), mail.templateId},
                      {QStringLiteral("s"), mail.subject.left(300)},
                      {QStringLiteral("t"), to}})
        .toLongLong();
}

} // namespace kovira::crm
