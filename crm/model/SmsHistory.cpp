/*
 * Finds the company's account in the central SMS database and reads the sent messages recorded
 * under it. openSmsCentral comes first, because both row queries need the connection it opens and
 * the account id it returns. Each query filters on that account, which keeps other companies'
 * messages out of the result. distinctSmsParties works on ids alone and touches no database.
 */
#include "crm/model/SmsHistory.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "crm/model/SmsQueue.h"
#include "database/Database.h"
#include "database/DbError.h"

namespace kovira::crm {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

ResultSet read(Database &central, const QString &sql, const Binds &binds)
{
    QSqlQuery &q = central.exec(sql, binds);
    ResultSet rows = ResultSet::fromQuery(q);
    // The rows are taken before finish(), which ends the query's active result.
    q.finish();
    return rows;
}
} // namespace

std::optional<qint64> openSmsCentral(Database &db, Session &session, DataModule *module)
{
    // Written before the connection is tried, so the session holds the current code even when
    // nullopt is returned.
    session.Company_SMS_Code =
        db.scalar(s("SELECT Company_SMS_Code FROM Companies WHERE company_id = :c"), {{s("c"), session.Company_ID}}).toString();
    // The order matters: the module must exist before it can connect, and the server pointer is
    // dereferenced below.
    if (!module || !module->ConnectSmsServer() || !module->VorlaneSmsServer())
        return std::nullopt;
    // A failed account lookup is reported like an unreachable server. The session's customer id
    // changes only when an account is found.
    try {
        const std::optional<qint64> account = smsCentralAccount(*module->VorlaneSmsServer(), session.Company_SMS_Code);
        if (account)
            session.Company_SMS_Customer_id = int(*account);
        return account;
    } catch (const DbError &) {
        return std::nullopt;
    }
}

QString smsIndexRangeProblem(const QDate &from, const QDate &to)
{
    // This test has to come first, since daysTo() returns 0 for an invalid date and the range
    // would pass.
    if (!from.isValid() || !to.isValid())
        return s("Συμπληρώστε ημερομηνίες.");
    // Only a long forward range is refused. From the 8th back to the 1st counts as -7, passes, and
    // the query then matches no rows.
    if (from.daysTo(to) > 7)
        return s("Οι ημερομηνίες δεν μπορούν να απέχουν περισσότερο από 7 ημέρες.");
    return {};
}

ResultSet smsIndexRows(Database &central, qint64 account, const QDate &from, const QDate &to)
{
    // The longest accepted range, 1 to 8 March, reads from the start of the 1st up to but
    // excluding the 9th, so eight full days.
    if (const QString problem = smsIndexRangeProblem(from, to); !problem.isEmpty())
        throw DbError(DbError::Kind::Statement, problem);
    // A day's messages are those from its start to the next day's; the bounds are dates, so
    // the account-and-date index answers it.
    return read(central,
                s("SELECT SMS_smsid, SMS_KoviraCustomer_Name, SMS_phone, SMS_text, SMS_status, SMS_Date, SMS_payed, SMS_HttpResponse,"
                  " SMS_KoviraCustomer_id FROM SMS WHERE SMS_Customer_id = :a AND SMS_Date >= :d1 AND SMS_Date < :d2"
                  " ORDER BY SMS_Date DESC, SMS_id DESC"),
                {{s("a"), account}, {s("d1"), from}, {s("d2"), to.addDays(1)}});
}

ResultSet smsSearchRows(Database &central, const SmsSearch &search)
{
    QString sql = s("SELECT SMS_Date, SMS_KoviraCustomer_Name, SMS_phone, SMS_text, SMS_HttpResponse, SMS_status, SMS_payed,"
                    " SMS_KoviraCustomer_id FROM SMS WHERE SMS_Customer_id = :a");
    Binds binds{{s("a"), search.account}};
    // Each optional condition is added together with its binds, so the SQL names no placeholder
    // without a value. With just one valid date, neither bound applies.
    if (search.from.isValid() && search.to.isValid()) {
        sql += s(" AND SMS_Date >= :d1 AND SMS_Date < :d2");
        binds.add(s("d1"), search.from);
        binds.add(s("d2"), search.to.addDays(1));
    }
    if (search.customer > 0) {
        sql += s(" AND SMS_KoviraCustomer_id = :k");
        binds.add(s("k"), search.customer);
    }
    // The descending id gives messages with the same SMS_Date a fixed order.
    return read(central, sql + s(" ORDER BY SMS_Date DESC, SMS_id DESC"), binds);
}

QStringList distinctSmsParties(const QList<QVariant> &ids)
{
    QStringList out;
    for (const QVariant &v : ids) {
        // A null or non-numeric value converts to 0 and is dropped, so 5, 0, "5", 3 becomes "5",
        // "3".
        const qint64 id = v.toLongLong();
        if (id > 0 && !out.contains(QString::number(id)))
            out << QString::number(id);
    }
    return out;
}

} // namespace kovira::crm
