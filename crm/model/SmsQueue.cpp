/*
 * Runs one user's SMS queue against a gateway: it reads the rows of one state, sends or checks
 * them one at a time and writes the outcome back before the next row. sendSmsQueue loads the
 * pending rows and the personalisation fields once, then takes a row through number cleaning, the
 * country's rule, personalisation and posting; accepted messages may also go to a central
 * database. checkSmsQueue walks the same pending list later. The two meet in the queue row: the
 * message id and type stored by a send are what the check reads.
 */
#include "crm/model/SmsQueue.h"

#include "core/model/util/SystemUtils.h"
#include "crm/procedures/SmsQueueProcedures.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/Schema.h"
#include "reference/procedures/tables/TableRules.h"

namespace kovira::crm {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// Both joins are LEFT, so a queue row whose customer or country is missing is still listed, with
// nulls in those columns.
QString listSql(bool pending)
{
    QStringList cols{s("q.Sms2Send_id"),     s("q.Sms2Send_Customer_id"), s("q.Sms2Send_status"), s("q.Sms2Send_SMSID"),
                     s("q.Sms2Send_text"),   s("q.Sms2Send_Type"),        s("q.Sms2Send_ManipulatedCellPhone"),
                     s("c.Customer_Lastname"), s("c.Customer_Firstname"), s("c.Customer_CellPhone"), s("c.Customer_country_id")};
    // Adds the columns a personalisation field may name. Queue columns (Sms2Send_) are skipped
    // here, and so is a customer column already in the base list: Customer_Lastname is there as
    // c.Customer_Lastname. The prefix picks the table: country_ names come from k, the rest from
    // c.
    if (pending)
        for (const QString &f : smsFieldColumns())
            if (!f.startsWith(s("Sms2Send_")) && !cols.contains(s("c.") + f))
                cols << (f.startsWith(s("country_")) ? s("k.") : s("c.")) + f;
    return s("SELECT %1 FROM Sms2Send q LEFT JOIN Customers c ON c.Customer_id = q.Sms2Send_Customer_id"
             " LEFT JOIN Countries k ON k.country_id = c.Customer_country_id"
             " WHERE q.Sms2Send_user_id = :u AND LOWER(q.Sms2Send_status) = LOWER(:st) ORDER BY q.Sms2Send_id")
        .arg(cols.join(s(", ")));
}

// Keys are lower-cased because personaliseSms looks a field's column up in lower case; lookups in
// this map must use lower case too. A null column becomes an empty string.
QHash<QString, QString> rowValues(const ResultSet &rows, int r)
{
    QHash<QString, QString> v;
    for (int c = 0; c < rows.columns.size(); ++c)
        v.insert(rows.columns.at(c).toLower(), rows.rows.at(r).at(c).toString());
    return v;
}

// Callers pass just the parameters they have a value for. A wrong number gives only @SMSID, a
// broken transfer only @Phone, and a gateway reply gives the phone, the reply text, the type and
// the status.
void record(Database &db, qint64 user, qint64 id, const QVariantMap &values)
{
    Params p{{s("@User_id"), user}, {s("@Sms2Send_id"), id}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        p.insert(it.key(), it.value());
    db.call(s("Sms2SendRecord"), p);
}

// What is stored for a reply that came but cannot be read: an error status or an oversize body.
QString replyProblem(const net::HttpResult &reply)
{
    return reply.tooLarge ? s("Η απάντηση της πύλης SMS ξεπέρασε το επιτρεπτό μέγεθος.")
                          : s("Η πύλη SMS απάντησε με σφάλμα (HTTP %1).").arg(reply.status);
}

QString rowName(const QHash<QString, QString> &v)
{
    return (v.value(s("customer_lastname")) + QLatin1Char(' ') + v.value(s("customer_firstname"))).trimmed();
}

void trace(const SmsRunSettings &settings, const SmsGateway &gateway, const QString &line)
{
    if (!settings.trace)
        return;
    // The line is masked before it is written, since the request address carries the account's
    // password. Only FileError is swallowed; another exception still reaches the send walk.
    try {
        WriteSmsProfiler(settings.username, gateway.masked(line));
    } catch (const FileError &) {
        // The trace is an aid; a full disk does not stop the sending.
    }
}

} // namespace

ResultSet smsQueueRows(Database &db, qint64 userId, const QString &status)
{
    // Only the pending list asks for the extra personalisation columns; the comparison ignores
    // case, as the SQL does for the status itself.
    QSqlQuery &q = db.exec(listSql(status.compare(s("Pending"), Qt::CaseInsensitive) == 0), {{s("u"), userId}, {s("st"), status}});
    ResultSet rows = ResultSet::fromQuery(q);
    q.finish();
    return rows;
}

QList<SmsField> smsFields(Database &db)
{
    QList<SmsField> fields;
    // ids runs parallel to fields: ids[i] is the table id of fields[i], needed below to fetch that
    // field's rules. Both are filled completely before the second query starts.
    QList<qint64> ids;
    QSqlQuery &q = db.exec(s("SELECT SmsTextField_id, SmsTextField_Title, SmsTextField_DataField FROM SmsTextFields ORDER BY SmsTextField_id"));
    while (q.next()) {
        ids << q.value(0).toLongLong();
        fields.append({q.value(1).toString(), q.value(2).toString(), {}});
    }
    q.finish();
    // Every field is checked before a rule is read, so one bad column name fails the whole load.
    // sendSmsQueue calls this before its loop, and so no message has gone out when it throws.
    for (const SmsField &f : std::as_const(fields))
        if (const QString problem = smsFieldProblem(f.dataField); !problem.isEmpty())
            throw DbError(DbError::Kind::Statement, problem);
    for (int i = 0; i < fields.size(); ++i) {
        // personaliseSms skips a field without a title, so its rules are not worth a query.
        if (fields.at(i).title.isEmpty())
            continue;
        QSqlQuery &r = db.exec(s("SELECT SmsTextFieldReplace_Find, SmsTextFieldReplace_Replace FROM SmsTextFieldsReplace"
                                 " WHERE SmsTextFieldReplace_SmsTextField_id = :f ORDER BY SmsTextFieldReplace_id"),
                               {{s("f"), ids.at(i)}});
        while (r.next())
            fields[i].endings.append({r.value(0).toString(), r.value(1).toString()});
        r.finish();
    }
    return fields;
}

std::optional<qint64> smsCentralAccount(Database &central, const QString &smsCode)
{
    if (smsCode.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery &q = central.exec(s("SELECT Customer_id, COUNT(*) FROM Customers WHERE Customer_Code = :c GROUP BY Customer_id ORDER BY Customer_id"),
                                {{s("c"), smsCode}});
    // Rows come in ascending id order and only the first is read, so among several accounts with
    // one code the lowest id decides.
    std::optional<qint64> id;
    if (q.next() && q.value(0).toLongLong() > 0)
        id = q.value(0).toLongLong();
    q.finish();
    return id;
}

void createSmsCentralSchema(Database &central)
{
    // Schema::render fills the {{...}} marks with the column types of the connected engine. IF NOT
    // EXISTS makes a repeated call harmless, but it also means a table that is already there is
    // not altered when a column is added here. SMS_Customer_id holds the sending company's account
    // in Customers, while SMS_KoviraCustomer_id holds the recipient's id in the company's own
    // database.
    const QString script = s("CREATE TABLE IF NOT EXISTS Customers (\n"
                             "    Customer_id {{ID}},\n"
                             "    Customer_Code VARCHAR(100),\n"
                             "    Customer_Name VARCHAR(300)\n"
                             ");\n"
                             "CREATE INDEX IF NOT EXISTS IX_Customers_Code ON Customers (Customer_Code);\n"
                             "CREATE TABLE IF NOT EXISTS SMS (\n"
                             "    SMS_id {{ID}},\n"
                             "    SMS_smsid VARCHAR(100),\n"
                             "    SMS_Customer_id INTEGER NOT NULL,\n"
                             "    SMS_KoviraCustomer_id INTEGER,\n"
                             "    SMS_KoviraCustomer_Name VARCHAR(700),\n"
                             "    SMS_phone VARCHAR(50),\n"
                             "    SMS_text TEXT,\n"
                             "    SMS_status VARCHAR(50),\n"
                             "    SMS_Date {{DATE}} NOT NULL,\n"
                             "    SMS_Type VARCHAR(20),\n"
                             "    SMS_HttpResponse TEXT,\n"
                             "    SMS_payed {{BOOL}}\n"
                             ");\n"
                             "CREATE INDEX IF NOT EXISTS IX_SMS_Customer_Date ON SMS (SMS_Customer_id, SMS_Date);\n");
    central.execScript(Schema::render(script, int(central.engine())));
}

// The counters need not add up to total: a row that already has a message id is passed over and
// counted nowhere else. With 10 rows, 2 of them with an id and 1 with a bad number, accepted and
// failed together make 7 after a full walk.
SmsRunResult sendSmsQueue(Database &db, const SmsGateway &gateway, const SmsRunSettings &settings, const SmsProgress &progress)
{
    SmsRunResult result;
    if (const QString problem = gateway.endpointProblem(); !problem.isEmpty()) {
        result.error = problem;
        return result;
    }
    if (!smsSendGranted(db, settings.userId)) {
        result.error = s("Δεν έχετε δικαίωμα αποστολής SMS.");
        return result;
    }
    const ResultSet rows = smsQueueRows(db, settings.userId, s("Pending"));
    const QList<SmsField> fields = smsFields(db);
    // "program" marks a scheduled message and needs both a date and a gateway that can schedule;
    // otherwise the message goes at once as "sms". The message built below drops the date by the
    // same test.
    const QString type = settings.scheduled && gateway.schedules() ? s("program") : s("sms");
    result.total = rows.rowCount();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QHash<QString, QString> v = rowValues(rows, r);
        const qint64 id = v.value(s("sms2send_id")).toLongLong();
        const std::optional<QString> number = cleanSmsNumber(v.value(s("customer_cellphone")));
        if (!number) {
            record(db, settings.userId, id, {{s("@SMSID"), s(WrongSmsNumber)}});
            ++result.wrongNumbers;
        } else if (v.value(s("sms2send_smsid")).isEmpty()) {
            const qint64 country = v.value(s("customer_country_id")).toLongLong();
            // Without a country there is no rule to read, and finalSmsNumber then works with the
            // default prefix alone.
            const std::optional<tables::SmsNumberRule> rule = country > 0 ? tables::countrySmsRule(db, country) : std::nullopt;
            const QString phone = finalSmsNumber(*number, rule, settings.defaultPrefix);
            SmsMessage m{personaliseSms(v.value(s("sms2send_text")), fields, v), phone, settings.sender, id,
                         gateway.schedules() ? settings.scheduled : std::nullopt};
            const QString url = gateway.sendUrl(m);
            trace(settings, gateway, url);
            const net::HttpResult reply = gateway.post(url);
            // An oversize reply is not a transport failure: the gateway did answer, so the row is
            // stored as failed below and the walk goes on. Only a missing answer ends the run.
            if (!reply.transferred() && !reply.tooLarge) {
                // The row keeps the number it was being sent to, and no id: the next run sends it.
                record(db, settings.userId, id, {{s("@Phone"), phone}});
                result.error = s("Η αποστολή προς %1 (%2) δεν ολοκληρώθηκε: %3").arg(rowName(v), phone, gateway.masked(reply.errorText()));
                return result;
            }
            if (!reply.ok()) {
                record(db, settings.userId, id,
                       {{s("@Phone"), phone}, {s("@HttpResponse"), replyProblem(reply)}, {s("@Type"), type}, {s("@Status"), s("NotSend")}});
                ++result.failed;
            } else {
                // Masking comes first, so the text that is parsed and the text that is stored are
                // the same masked copy.
                const QString text = gateway.masked(QString::fromUtf8(reply.body));
                const SmsSendOutcome o = gateway.readSendReply(text, id);
                // The queue row is written before the central insert. Should that insert throw,
                // the row already holds its message id and a later run does not send it twice.
                record(db, settings.userId, id,
                       {{s("@Phone"), phone}, {s("@SMSID"), o.smsId}, {s("@HttpResponse"), text}, {s("@Type"), type}, {s("@Status"), o.status}});
                if (!o.accepted) {
                    ++result.failed;
                } else {
                    ++result.accepted;
                    // Only accepted messages sent through a scheduling gateway are recorded
                    // centrally. SMS_Date is the day of the run, even for a message scheduled
                    // later, and SMS_payed is left null.
                    if (settings.central && gateway.schedules()) {
                        settings.central->exec(
                            s("INSERT INTO SMS (SMS_smsid, SMS_Customer_id, SMS_KoviraCustomer_id, SMS_KoviraCustomer_Name, SMS_phone,"
                              " SMS_text, SMS_status, SMS_Date, SMS_Type) VALUES (:i, :a, :k, :n, :p, :t, '', :d, :ty)"),
                            {{s("i"), o.smsId},
                             {s("a"), settings.centralAccount},
                             {s("k"), v.value(s("sms2send_customer_id")).toLongLong()},
                             {s("n"), v.value(s("customer_lastname")) + QLatin1Char(' ') + v.value(s("customer_firstname"))},
                             {s("p"), phone},
                             {s("t"), v.value(s("sms2send_text"))},
                             {s("d"), QDate::currentDate()},
                             {s("ty"), type}});
                    }
                }
            }
        }
        // Reached for skipped and failed rows too, so done counts rows walked, not messages sent.
        // A false leaves error empty: stopped() stays false, and total still counts the rows that
        // were not reached.
        if (progress && !progress(r + 1, result.total))
            break;
    }
    return result;
}

SmsRunResult checkSmsQueue(Database &db, const SharedSmsGateway &gateway, bool sharedChosen, qint64 userId, const SmsProgress &progress)
{
    SmsRunResult result;
    if (!sharedChosen)
        return result;
    if (const QString problem = gateway.endpointProblem(); !problem.isEmpty()) {
        result.error = problem;
        return result;
    }
    const ResultSet rows = smsQueueRows(db, userId, s("Pending"));
    result.total = rows.rowCount();
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QHash<QString, QString> v = rowValues(rows, r);
        const QString type = v.value(s("sms2send_type"));
        // sendSmsQueue passes one of these two types only once the gateway has answered, so a row
        // whose transfer broke off is not asked about on its account.
        if (type == s("sms") || type == s("program")) {
            const qint64 id = v.value(s("sms2send_id")).toLongLong();
            const net::HttpResult reply = gateway.post(gateway.deliveryUrl(v.value(s("sms2send_smsid"))));
            // Nothing is recorded for this row, unlike in the send walk; states stored for earlier
            // rows stay.
            if (!reply.transferred() && !reply.tooLarge) {
                result.error = s("Ο έλεγχος του μηνύματος προς %1 δεν ολοκληρώθηκε: %2").arg(rowName(v), gateway.masked(reply.errorText()));
                return result;
            }
            const QString text = reply.ok() ? gateway.masked(QString::fromUtf8(reply.body)) : replyProblem(reply);
            QVariantMap values{{s("@HttpResponse"), text}};
            // An error reply, or one deliveryStatus cannot read, stores its text without a
            // @Status. A status other than "Send" and "NotSend" is stored but raises neither
            // counter.
            if (reply.ok()) {
                if (const std::optional<QString> status = deliveryStatus(text)) {
                    values.insert(s("@Status"), *status);
                    if (*status == s("Send"))
                        ++result.accepted;
                    else if (*status == s("NotSend"))
                        ++result.failed;
                }
            }
            record(db, userId, id, values);
        }
        if (progress && !progress(r + 1, result.total))
            break;
    }
    return result;
}

} // namespace kovira::crm
