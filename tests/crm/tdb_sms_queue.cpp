// The SMS queue worked against a real HTTPS gateway (Python's http.server under Debian's
// python3) and a central SMS database of its own: what each reply leaves on its row, what
// reaches the central record, and that no password is kept anywhere.
#include "core/model/grid/IdLists.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/SystemUtils.h"
#include "crm/model/SmsQueue.h"
#include "crm/procedures/SmsQueueProcedures.h"
#include "parties/procedures/PartyMessages.h"
#include "tests/crm/SmsGatewayServer.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QSqlRecord>

using namespace kovira;
using namespace kovira::crm;
using namespace kovira::test;

namespace {
// Literals go through fromUtf8 because names, texts and table values here are Greek.
QString s(const char *t) { return QString::fromUtf8(t); }
// The plus and the space are both deliberate: each leaves as %20 in the request, which
// deliveryCheck pins, so a search for a leaked password has to cover the encoded spelling as well
// as the plain one.
const QString Password = s("S3cr+t pass");
const QString SharedPath = s("/sms/api/smsc.asp");
} // namespace

// A test queues customers with queue(), sets their text, gives m_gateway the replies it will hand
// out in order, runs sendSmsQueue() or checkSmsQueue(), then compares state(), reply(), the
// requests received and the central rows. init() builds both databases anew, so ids kept in the
// fields hold for one test function or data row only.
class SmsQueueTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_tdb;
    // Separate from m_tdb, so a row in its SMS table shows that a message was passed on and not
    // merely queued.
    std::unique_ptr<TestDatabase> m_central;
    QTemporaryDir m_home;
    SmsGatewayServer m_gateway;
    // The company whose user runs the procedures; the customers of other serve to show that its
    // queue takes none from outside.
    CompanyFixture co;
    CompanyFixture other;
    qint64 greece = 0;
    // Customer_id of the account in the central database, not a party of m_tdb. Runs receive it as
    // centralAccount and it must come back in SMS_Customer_id.
    qint64 account = 0;

    Database &db() { return m_tdb->db(); }
    Database &central() { return m_central->db(); }

    // The first name is fixed, so a customer added as Πρώτος appears as "Πρώτος Γιώργος" in errors
    // and central rows. With country 0 the column is left out, and the number then gets the run's
    // default prefix.
    qint64 customer(const QString &last, const QString &cell, qint64 country = 0, const CompanyFixture *in = nullptr)
    {
        QVariantMap cols{{s("Customer_Lastname"), last}, {s("Customer_Firstname"), s("Γιώργος")}, {s("Customer_CellPhone"), cell}};
        if (country)
            cols.insert(s("Customer_country_id"), country);
        return addParty(db(), (in ? *in : co).company, (in ? *in : co).shop1, 1, cols);
    }

    // Returns how many rows were added; skipped, when given, receives the number of ids turned
    // away. The insert runs as co.user, so rows belong to that user even when an id comes from the
    // other company.
    int queue(const QList<qint64> &ids, int *skipped = nullptr)
    {
        QStringList list;
        for (qint64 id : ids)
            list << QString::number(id);
        const ProcResult r = proc::Sms2SendInsert(db(), {.User_id = co.user, .Company_id = 0, .Customer_id = idListXml(list), .Skipped = {}});
        if (skipped)
            *skipped = r.output(s("@Skipped")).toInt();
        return r.returnValue;
    }

    // Looks up by customer alone, which is enough because the queue takes a customer once for the
    // user these tests queue with.
    qint64 row(qint64 customerId)
    {
        return db().scalar(s("SELECT Sms2Send_id FROM Sms2Send WHERE Sms2Send_Customer_id = :c"), {{s("c"), customerId}}).toLongLong();
    }

    // "status|message id|final number"
    QString state(qint64 customerId)
    {
        QSqlQuery &q = db().exec(s("SELECT Sms2Send_status, Sms2Send_SMSID, Sms2Send_ManipulatedCellPhone FROM Sms2Send WHERE Sms2Send_Customer_id = :c"),
                                 {{s("c"), customerId}});
        // A missing row gives "none", while NULL columns give empty parts: "Pending||" is a queued
        // row with neither a message id nor a final number. The values are copied into out before
        // finish() releases the result.
        QString out = q.next() ? s("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString()) : s("none");
        q.finish();
        return out;
    }

    QString reply(qint64 customerId)
    {
        return db().scalar(s("SELECT Sms2Send_HttpResponse FROM Sms2Send WHERE Sms2Send_Customer_id = :c"), {{s("c"), customerId}}).toString();
    }

    // The defaults for a run: prefix 30 serves customers without a country, and accepted messages
    // go to the central database. The pointer is to the database of the current test, so settings
    // must not be kept across init().
    SmsRunSettings settings()
    {
        SmsRunSettings st;
        st.userId = co.user;
        st.username = s("admin_A");
        st.sender = s("Shop");
        st.defaultPrefix = s("30");
        st.central = &central();
        st.centralAccount = account;
        return st;
    }

    // A default argument cannot read m_gateway, so "ca" stands for the test server's own authority
    // file. Any other value passes through as it is; an empty one leaves the system's authorities
    // in charge, which makes the server's certificate unknown.
    SharedSmsGateway shared(const QString &caFile = QStringLiteral("ca"))
    {
        return SharedSmsGateway(m_gateway.url(SharedPath), {s("acc"), Password}, smsHttpOptions(caFile == s("ca") ? m_gateway.caFile() : caFile));
    }

    // Joins every column of every row, so with SELECT * a column added to the table later is
    // searched for the password too.
    static QString allText(Database &d, const QString &sql)
    {
        QString all;
        QSqlQuery &q = d.exec(sql);
        while (q.next())
            for (int c = 0; c < q.record().count(); ++c)
                all += q.value(c).toString() + u'|';
        q.finish();
        return all;
    }

    int centralRows() { return central().scalar(s("SELECT COUNT(*) FROM SMS")).toInt(); }

private Q_SLOTS:
    // A failure here makes Qt Test skip the test functions, so a gateway that could not be
    // prepared is reported once. The workstation folder is moved to a temporary directory before
    // any run can write to it.
    void initTestCase()
    {
        QVERIFY2(m_gateway.error().isEmpty(), qPrintable(m_gateway.error()));
        QVERIFY(QFile::exists(s("/usr/bin/python3")));
        Workstation::setFolder(m_home.path());
    }

    // Runs before each test function and each data row. The central schema has to exist before the
    // account is inserted, and the account before settings() is called.
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_central = std::make_unique<TestDatabase>(false);
        createSmsCentralSchema(central());
        account = central().scalar(s("INSERT INTO Customers (Customer_Code, Customer_Name) VALUES ('K-1', 'Α') RETURNING Customer_id")).toLongLong();
        co = makeCompany(db(), s("Α"), s("A"));
        other = makeCompany(db(), s("Β"), s("B"));
        greece = db().scalar(s("INSERT INTO Countries (country_title, country_code) VALUES ('Ελλάδα', '30') RETURNING country_id")).toLongLong();
        // The databases are new each time but m_home is shared by all tests, so an earlier trace
        // is removed; otherwise the count of masked passwords could include another run's
        // requests.
        QFile::remove(SmsProfilerPath(s("admin_A")));
        // The right to send, without which setting the text returns -2 and a run stops;
        // sendingNeedsItsRight takes it away again.
        grantFormRights(db(), co.user, s("Sms2Customers_btn"), {s("SmsSend")});
    }

    // Qt Test calls this after a failed check as well, so a server process does not stay behind
    // for the next test.
    void cleanup() { m_gateway.stop(); }

    void queueTakesTheCompanysWillingPartiesOnce()
    {
        const qint64 a = customer(s("Α"), s("6971111111"));
        const qint64 b = customer(s("Β"), s("6972222222"));
        const qint64 refuses = addParty(db(), co.company, co.shop1, 1, {{s("Customer_Lastname"), s("Όχι")}, {s("Customer_smsDisable"), 1}});
        const qint64 foreign = customer(s("Ξ"), s("6973333333"), 0, &other);
        int skipped = -1;
        // Five entries hold four different ids: a and b are added, while the customer who refuses
        // SMS and the one of the other company make up the two skipped.
        QCOMPARE(queue({a, a, b, refuses, foreign}, &skipped), 2);
        QCOMPARE(skipped, 2); // a repeated id is one id
        // Both already have a row, so nothing is added and both count as skipped.
        QCOMPARE(queue({a, b}, &skipped), 0);
        QCOMPARE(skipped, 2);
        QCOMPARE(db().scalar(s("SELECT COUNT(*) FROM Sms2Send WHERE LOWER(Sms2Send_status) = 'pending' AND Sms2Send_SMSID IS NULL")).toInt(), 2);
        QCOMPARE(state(refuses), s("none"));
        QCOMPARE(state(foreign), s("none"));
    }

    void listCommandsKeepToTheUsersRows()
    {
        const qint64 a = customer(s("Α"), s("6971111111"));
        const qint64 b = customer(s("Β"), s("6972222222"));
        queue({a, b});
        proc::Sms2SendRecord(db(), {.User_id = co.user, .Sms2Send_id = row(a), .SMSID = s("x"), .Status = s("NotSend")});
        // The second user belongs to the same company, so the zero results below come from the
        // rows having another owner and not from a company filter.
        const qint64 otherUser = db().scalar(s("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                               " VALUES (:c, 'second', 'x') RETURNING Security_User_id"),
                                             {{s("c"), co.company}})
                                     .toLongLong();
        const QString ids = idListXml({QString::number(row(a)), QString::number(row(b))});
        QCOMPARE(proc::Sms2SendListCommand(db(), {.User_id = otherUser, .Sms2Send_ids = ids, .Command = 0}).returnValue, 0);
        QCOMPARE(state(a), s("NotSend|x|"));
        // Command 0 puts the row back to Pending and keeps its message id; command 1 below clears
        // the id as well. Row a therefore goes from "NotSend|x|" to "Pending|x|" to "Pending||".
        // The result of 2 includes b, which was Pending all along.
        QCOMPARE(proc::Sms2SendListCommand(db(), {.User_id = co.user, .Sms2Send_ids = ids, .Command = 0}).returnValue, 2);
        QCOMPARE(state(a), s("Pending|x|"));
        QCOMPARE(proc::Sms2SendListCommand(db(), {.User_id = co.user, .Sms2Send_ids = ids, .Command = 1}).returnValue, 2);
        QCOMPARE(state(a), s("Pending||"));
        QCOMPARE(proc::Sms2SendSetText(db(), {.User_id = co.user, .Text = s("Γεια")}).returnValue, 2);
        // The other user's attempt comes first, and the 2 deleted afterwards by the owner prove
        // that it left both rows in place.
        QCOMPARE(proc::Sms2SendDeleteAll(db(), {.User_id = otherUser}).returnValue, 0);
        QCOMPARE(proc::Sms2SendDeleteAll(db(), {.User_id = co.user}).returnValue, 2);
    }

    void sendingNeedsItsRight()
    {
        const qint64 a = customer(s("Α"), s("6971111111"));
        queue({a});
        // Withdrawn only after queueing, so there is a row waiting and the missing right is what
        // holds it back.
        db().exec(s("UPDATE Security_usersRights SET Security_UserRight_value = 0"));
        QCOMPARE(proc::Sms2SendSetText(db(), {.User_id = co.user, .Text = s("Γεια")}).returnValue, -2);
        // The gateway is ready with a reply that would count as accepted, so an empty request list
        // shows that the run stopped before using the network.
        QVERIFY(m_gateway.start({{200, s("ID: a\r\noption1: {option1}")}}));
        const SmsRunResult r = sendSmsQueue(db(), shared(), settings());
        QVERIFY(r.stopped());
        QCOMPARE(m_gateway.requests().size(), 0);
        QCOMPARE(state(a), s("Pending||"));
    }

    // Five rows but only four requests, since the wrong number is settled without asking the
    // gateway. The scripted replies therefore belong to noId, echo, ok1 and ok2, in queue order;
    // adding or moving a customer shifts them.
    void runOfFiveRows()
    {
        const qint64 wrong = customer(s("Λάθος"), s("123"));
        const qint64 noId = customer(s("Χωρίςid"), s("6971111111"));
        const qint64 echo = customer(s("Ξένο"), s("6972222222"));
        // The plus and the spaces are dropped and the country's 30 goes in front of the remaining
        // digits: 306973333333 is sent as 30306973333333. The customers without a country get the
        // default prefix, so 6974444444 becomes 306974444444.
        const qint64 ok1 = customer(s("Πρώτος"), s("+30 697 333 3333"), greece);
        const qint64 ok2 = customer(s("Δεύτερος"), s("6974444444"));
        queue({wrong, noId, echo, ok1, ok2});
        db().exec(s("INSERT INTO SmsTextFields (SmsTextField_Title, SmsTextField_DataField) VALUES ('#όνομα#', 'Customer_Firstname')"));
        const qint64 field = db().scalar(s("SELECT SmsTextField_id FROM SmsTextFields")).toLongLong();
        // The replacement applies to the field's value and changes the ending ος to ε, so Γιώργος
        // is addressed as Γιώργε in the text sent.
        db().exec(s("INSERT INTO SmsTextFieldsReplace (SmsTextFieldReplace_SmsTextField_id, SmsTextFieldReplace_Find, SmsTextFieldReplace_Replace)"
                    " VALUES (:f, 'ος', 'ε')"),
                  {{s("f"), field}});
        proc::Sms2SendSetText(db(), {.User_id = co.user, .Text = s("Γεια σου #όνομα#")});
        // The first reply has no ID and echoes the password; the second has an ID but an option1
        // that is not the row's. In the last two the server fills {option1} with the value it was
        // sent, which makes them valid.
        QVERIFY(m_gateway.start({{200, s("Error pass=") + Password + s("\r\noption1: {option1}")},
                                 {200, s("ID: x1\r\noption1: 99999")},
                                 {200, s("ID: a4\r\noption1: {option1}")},
                                 {200, s("ID: a5\r\noption1: {option1}")}}));
        SmsRunSettings st = settings();
        st.trace = true;
        int calls = 0;
        const SmsRunResult r = sendSmsQueue(db(), shared(), st, [&](int done, int total) {
            ++calls;
            return done <= total;
        });
        QVERIFY2(!r.stopped(), qPrintable(r.error));
        // Progress is reported for every row, the wrong number included, although that one sends
        // no request.
        QCOMPARE(calls, 5);
        QCOMPARE(r.accepted, 2);
        QCOMPARE(r.wrongNumbers, 1);
        QCOMPARE(r.failed, 2);
        // A wrong number stays Pending with the reason in the message id column, and no final
        // number is stored.
        QCOMPARE(state(wrong), s("Pending|WRONG SMS NUMBER|"));
        QCOMPARE(state(noId), s("NotSend|NOSMSID|306971111111"));
        QCOMPARE(state(echo), s("NotSend|x1|306972222222"));
        // Acceptance by the shared gateway is not delivery: the row keeps its id and stays Pending
        // until checkSmsQueue() learns the outcome.
        QCOMPARE(state(ok1), s("Pending|a4|30306973333333"));
        QCOMPARE(state(ok2), s("Pending|a5|306974444444"));
        // The reply is masked before it is stored, so a gateway that repeats the password does not
        // put it into the queue table.
        QVERIFY(reply(noId).startsWith(s("Error pass=********")));

        const QStringList requests = m_gateway.requests();
        QCOMPARE(requests.size(), 4);
        // Index 2 is ok1, because the wrong number made no request. The ampersands on both sides
        // pin the whole value, with UTF-8 bytes and spaces percent-encoded.
        QVERIFY2(requests.at(2).contains(s("&text=%CE%93%CE%B5%CE%B9%CE%B1%20%CF%83%CE%BF%CF%85%20%CE%93%CE%B9%CF%8E%CF%81%CE%B3%CE%B5&")),
                 qPrintable(requests.at(2))); // "Γεια σου Γιώργε"
        // The row id travels as option1, and its return in the reply is what ties the reply to the
        // row.
        QVERIFY(requests.at(2).endsWith(s("&option1=%1").arg(row(ok1))));

        QCOMPARE(centralRows(), 2);
        QSqlQuery &q = central().exec(s("SELECT SMS_smsid, SMS_Customer_id, SMS_KoviraCustomer_id, SMS_KoviraCustomer_Name, SMS_phone, SMS_text,"
                                        " SMS_Type, SMS_status FROM SMS ORDER BY SMS_id"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), s("a4"));
        QCOMPARE(q.value(1).toLongLong(), account);
        QCOMPARE(q.value(2).toLongLong(), ok1);
        QCOMPARE(q.value(3).toString(), s("Πρώτος Γιώργος"));
        QCOMPARE(q.value(4).toString(), s("30306973333333"));
        // The central record keeps the text as typed, with its field mark, while the gateway
        // received the personal one.
        QCOMPARE(q.value(5).toString(), s("Γεια σου #όνομα#"));
        QCOMPARE(q.value(6).toString(), s("sms"));
        QCOMPARE(q.value(7).toString(), QString());
        QVERIFY(q.next());
        QCOMPARE(q.value(2).toLongLong(), ok2);
        q.finish();

        // No password in the trace, the stored replies or the central rows.
        QFile traceFile(SmsProfilerPath(s("admin_A")));
        QVERIFY(traceFile.open(QIODevice::ReadOnly));
        const QString traceText = QString::fromLatin1(traceFile.readAll());
        // One masked password per request. The count also proves that the trace was written,
        // without which the searches below would pass on an empty file.
        QCOMPARE(traceText.count(s("pass=********&")), 4);
        const QString stored = allText(db(), s("SELECT * FROM Sms2Send"));
        const QString centralText = allText(central(), s("SELECT * FROM SMS"));
        // The last entry is the part before the plus, which percent-encoding leaves alone, so it
        // also finds spellings the first two do not match.
        for (const QString &secret : {Password, QString(Password).replace(u'+', s("%20")), s("S3cr")}) {
            QVERIFY2(!traceText.contains(secret), qPrintable(secret));
            QVERIFY2(!stored.contains(secret), qPrintable(secret));
            QVERIFY2(!centralText.contains(secret), qPrintable(secret));
        }
    }

    void serverStoppedBeforeTheWalk()
    {
        const qint64 a = customer(s("Πρώτος"), s("6971111111"));
        const qint64 b = customer(s("Δεύτερος"), s("6972222222"));
        queue({a, b});
        proc::Sms2SendSetText(db(), {.User_id = co.user, .Text = s("x")});
        // Started and stopped at once, so the run is given a gateway address where nothing answers
        // any more.
        QVERIFY(m_gateway.start({{200, s("ID: a\r\noption1: {option1}")}}));
        m_gateway.stop();
        const SmsRunResult r = sendSmsQueue(db(), shared(), settings());
        QVERIFY(r.stopped());
        QVERIFY2(r.error.contains(s("Πρώτος Γιώργος")), qPrintable(r.error));
        QVERIFY(!r.error.contains(Password));
        // The final number is stored before the request goes out, so a has one though nothing was
        // sent. The run ends at the first failed connection and leaves b untouched; both stay
        // Pending for a later run.
        QCOMPARE(state(a), s("Pending||306971111111"));
        QCOMPARE(state(b), s("Pending||"));
        QCOMPARE(centralRows(), 0);
    }

    // Each row is written as it is finished: a keeps its id and its central record when the server
    // dies on b. Row b has its number but no id, and c was not reached.
    void serverKilledHalfWay()
    {
        const qint64 a = customer(s("Πρώτος"), s("6971111111"));
        const qint64 b = customer(s("Δεύτερος"), s("6972222222"));
        const qint64 c = customer(s("Τρίτος"), s("6973333333"));
        queue({a, b, c});
        proc::Sms2SendSetText(db(), {.User_id = co.user, .Text = s("x")});
        SmsReply kill;
        kill.kill = true;
        QVERIFY(m_gateway.start({{200, s("ID: a1\r\noption1: {option1}")}, kill}));
        const SmsRunResult r = sendSmsQueue(db(), shared(), settings());
        QVERIFY(r.stopped());
        QVERIFY2(r.error.contains(s("Δεύτερος Γιώργος")), qPrintable(r.error));
        QCOMPARE(state(a), s("Pending|a1|306971111111"));
        QCOMPARE(state(b), s("Pending||306972222222"));
        QCOMPARE(state(c), s("Pending||"));
        QCOMPARE(centralRows(), 1);
    }

    void garbageRepliesFailTheirRow()
    {
        const qint64 a = customer(s("Πρώτος"), s("6971111111"));
        const qint64 b = customer(s("Δεύτερος"), s("6972222222"));
        queue({a, b});
        proc::Sms2SendSetText(db(), {.User_id = co.user, .Text = s("x")});
        // Neither reply may count as accepted. The error page contains an option1, and the second
        // reply has a proper ID and option1 but is made 2 * 1024 * 1024 = 2097152 long. Each fails
        // its own row, with the reason in the stored reply, and the run goes on.
        QVERIFY(m_gateway.start({{500, s("<html><body>Internal Server Error option1: 1</body></html>"), 0, false, s("text/html")},
                                 {200, s("ID: big\r\noption1: {option1}"), 2 * 1024 * 1024}}));
        const SmsRunResult r = sendSmsQueue(db(), shared(), settings());
        QVERIFY2(!r.stopped(), qPrintable(r.error));
        QCOMPARE(r.failed, 2);
        QCOMPARE(state(a), s("NotSend||306971111111"));
        QCOMPARE(state(b), s("NotSend||306972222222"));
        QVERIFY2(reply(a).contains(s("HTTP 500")), qPrintable(reply(a)));
        QVERIFY2(reply(b).contains(s("μέγεθος")), qPrintable(reply(b)));
        QCOMPARE(centralRows(), 0);
    }

    void untrustedOrPlainGatewaysAreRefused()
    {
        const qint64 a = customer(s("Πρώτος"), s("6971111111"));
        queue({a});
        proc::Sms2SendSetText(db(), {.User_id = co.user, .Text = s("x")});
        QVERIFY(m_gateway.start({{200, s("ID: a\r\noption1: {option1}")}}));
        // The system's authorities do not know the test's.
        const SmsRunResult untrusted = sendSmsQueue(db(), shared(QString()), settings());
        QVERIFY(untrusted.stopped());
        // Only status and message id are compared; whether the final number was already stored
        // does not matter here.
        QCOMPARE(state(a).section(u'|', 0, 1), s("Pending|"));
        // The same server and authority file with only the scheme changed, so the refusal is due
        // to plain HTTP alone.
        const SharedSmsGateway plain(m_gateway.url(SharedPath).replace(s("https:"), s("http:")), {s("acc"), Password}, smsHttpOptions(m_gateway.caFile()));
        const SmsRunResult refused = sendSmsQueue(db(), plain, settings());
        QVERIFY(refused.stopped());
        QVERIFY2(refused.error.contains(s("https")), qPrintable(refused.error));
        // Covers both runs: neither the unknown certificate nor plain HTTP let a request, and with
        // it the password, reach the server.
        QCOMPARE(m_gateway.requests().size(), 0);
        QCOMPARE(centralRows(), 0);
    }

    void ownAccountGatewayMarksAtOnce()
    {
        const qint64 a = customer(s("Πρώτος"), s("6971111111"));
        const qint64 b = customer(s("Δεύτερος"), s("6972222222"));
        queue({a, b});
        proc::Sms2SendSetText(db(), {.User_id = co.user, .Text = s("x y")});
        // The text before <br> becomes the message id, so the first row gets 7001; a reply without
        // that form leaves "Error" in its place.
        QVERIFY(m_gateway.start({{200, s("7001<br>OK")}, {200, s("Bad login")}}));
        const OwnSmsGateway own(m_gateway.url(s("/custAPI/sendTextSMS_Single_http.cfm")), {s("me"), Password}, smsHttpOptions(m_gateway.caFile()));
        const SmsRunResult r = sendSmsQueue(db(), own, settings());
        QVERIFY2(!r.stopped(), qPrintable(r.error));
        // Unlike the shared gateway, acceptance here is final and the row becomes Send at once.
        // The settings still name the central database, yet nothing is recorded there.
        QCOMPARE(state(a), s("Send|7001|306971111111"));
        QCOMPARE(state(b), s("NotSend|Error|306972222222"));
        QVERIFY(m_gateway.requests().at(0).contains(s("&msgtext=x%20y")));
        QCOMPARE(centralRows(), 0);
    }

    void deliveryCheck_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("sharedChosen");
        QTest::addColumn<QString>("status");
        const QStringList cases{s("Delivered|Send"), s("Rejected|NotSend"), s("Sent|Pending")};
        // Five replies for each of the two gateways, ten rows in all. Only Delivered and Rejected
        // change a status, and only with the shared gateway; in the own rows the body is there to
        // show that it is not asked for.
        for (bool sharedChosen : {true, false}) {
            const char *g = sharedChosen ? "shared" : "own";
            QTest::newRow(qPrintable(s("%1 Delivered").arg(s(g)))) << s("{smsid},3069,Delivered,2026,1") << sharedChosen << (sharedChosen ? s("Send") : s("Pending"));
            QTest::newRow(qPrintable(s("%1 Rejected").arg(s(g)))) << s("{smsid},3069,Rejected,2026,1") << sharedChosen << (sharedChosen ? s("NotSend") : s("Pending"));
            QTest::newRow(qPrintable(s("%1 Sent").arg(s(g)))) << s("{smsid},3069,Sent,2026,1") << sharedChosen << s("Pending");
            QTest::newRow(qPrintable(s("%1 Err").arg(s(g)))) << s("Err: unknown id") << sharedChosen << s("Pending");
            QTest::newRow(qPrintable(s("%1 No records found").arg(s(g)))) << s("No records found") << sharedChosen << s("Pending");
        }
    }

    void deliveryCheck()
    {
        QFETCH(QString, body);
        QFETCH(bool, sharedChosen);
        QFETCH(QString, status);
        const qint64 sent = customer(s("Πρώτος"), s("6971111111"));
        const qint64 unsent = customer(s("Δεύτερος"), s("6972222222"));
        queue({sent, unsent});
        // Recorded without a status, so the row stays Pending and has an id: the state in which a
        // message waits for its delivery report.
        proc::Sms2SendRecord(db(), {.User_id = co.user, .Sms2Send_id = row(sent), .SMSID = s("m1"), .HttpResponse = s("ID: m1"), .Type = s("sms")});
        QVERIFY(m_gateway.start({{200, body}}));
        const SmsRunResult r = checkSmsQueue(db(), shared(), sharedChosen, co.user);
        QVERIFY2(!r.stopped(), qPrintable(r.error));
        QCOMPARE(state(sent), s("%1|m1|").arg(status));
        QCOMPARE(state(unsent), s("Pending||"));
        const QStringList requests = m_gateway.requests();
        if (sharedChosen) {
            // One request for two rows: the row without a message id has nothing to ask about.
            QCOMPARE(requests.size(), 1);
            QCOMPARE(requests.at(0), s("%1?user=acc&pass=S3cr%20t%20pass&action=dlr&smsid=m1").arg(SharedPath));
            // The delivery answer replaces the reply stored at sending; with the own gateway the
            // earlier reply stays.
            QCOMPARE(reply(sent), QString(body).replace(s("{smsid}"), s("m1")));
        } else {
            QCOMPARE(requests.size(), 0);
            QCOMPARE(reply(sent), s("ID: m1"));
        }
    }
};

KOVIRA_DB_TEST_MAIN(SmsQueueTest)
#include "tdb_sms_queue.moc"
