// What mass SMS does without a database or network: the number cleaned and prefixed, the
// text personalised, the scheduled date, the gateways' URLs and the reading of replies.
#include "crm/model/SmsGateway.h"
#include "crm/model/SmsText.h"
#include "reference/procedures/tables/TableRules.h"

#include <QTest>

using namespace kovira;
using namespace kovira::crm;

namespace {
// Decodes a literal as UTF-8, so the Greek texts below reach the code under test as characters and
// not as single bytes.
QString s(const char *t) { return QString::fromUtf8(t); }
using Rule = std::optional<tables::SmsNumberRule>;
} // namespace

// Lets an optional rule travel through addColumn and QFETCH, which store each cell by its
// meta-type. The macro specialises a template of the global namespace, so it has to stand after
// the anonymous one is closed.
Q_DECLARE_METATYPE(Rule)

class TestSmsText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this table with the slot of the same name without _data, and QFETCH finds a
    // column by the name given here; rename one and the other must follow.
    void numberIsCleanedAndPrefixed_data()
    {
        QTest::addColumn<QString>("cellphone");
        QTest::addColumn<Rule>("country");
        QTest::addColumn<QString>("expected"); // empty: WRONG SMS NUMBER
        // Two ways of having no code are kept apart: no rule at all, and a rule whose fields are
        // empty. Both must fall back to the prefix the test passes as "0".
        const Rule none;
        const Rule greece = tables::SmsNumberRule{{}, {}, {}, s("30")};
        const Rule noCode = tables::SmsNumberRule{};
        QTest::newRow("plain, no country") << s("6971234567") << none << s("06971234567");
        // The plus and the blanks go, leaving 306971234567. The rule names nothing to strip, so 30
        // is put in front of a number that already has it: 30306971234567.
        QTest::newRow("leading + keeps its code twice") << s("+30 697 123 4567") << greece << s("30306971234567");
        // Only the 00 is removed, so 306971234567 remains and gets its 30 like the row above.
        QTest::newRow("leading 00 dropped") << s("00306971234567") << greece << s("30306971234567");
        QTest::newRow("marks and letters") << s("(697) 123-45/67 κιν") << greece << s("306971234567");
        // Blanks, brackets, hyphens, slashes and letters are removed in the row above, but a dot
        // makes the whole number invalid instead of being skipped.
        QTest::newRow("a dot is not a mark") << s("697.1234567") << greece << QString();
        QTest::newRow("country without a code") << s("6971234567") << noCode << s("06971234567");
        // The first field of the rule is the start to strip: 306971234567 becomes 6971234567, and
        // the last field then puts 30 back once.
        QTest::newRow("country rule strips its code") << s("+306971234567") << Rule(tables::SmsNumberRule{s("30"), {}, {}, s("30")})
                                                      << s("306971234567");
        // The full chain in order: 00 dropped gives 4407700900123, 44 stripped gives 07700900123,
        // a leading 07 replaced by 7 gives 7700900123, and 44 in front gives 447700900123.
        // Replacing before stripping would find no 07 at the start.
        QTest::newRow("country rule replaces") << s("0044 07700 900123") << Rule(tables::SmsNumberRule{s("44"), s("07"), s("7"), s("44")})
                                               << s("447700900123");
        // The next four rows fix the accepted length at 6 to 18 digits. It is counted before the
        // prefix, so 18 digits pass and leave as 19 once the 0 is added.
        QTest::newRow("5 digits") << s("12345") << greece << QString();
        QTest::newRow("6 digits") << s("123456") << greece << s("30123456");
        QTest::newRow("18 digits") << s("123456789012345678") << none << s("0123456789012345678");
        QTest::newRow("19 digits") << s("1234567890123456789") << none << QString();
        QTest::newRow("empty") << QString() << none << QString();
        QTest::newRow("letters only") << s("χωρίς") << none << QString();
    }

    void numberIsCleanedAndPrefixed()
    {
        QFETCH(QString, cellphone);
        QFETCH(Rule, country);
        QFETCH(QString, expected);
        const std::optional<QString> cleaned = cleanSmsNumber(cellphone);
        // Compared first, because a refused number has no value to dereference; QCOMPARE leaves
        // the slot when it fails, so the prefix is checked only on rows where both sides agree.
        QCOMPARE(cleaned.has_value(), !expected.isEmpty());
        if (cleaned)
            QCOMPARE(finalSmsNumber(*cleaned, country, s("0")), expected);
    }

    void textIsPersonalised_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QList<QPair<QString, QString>>>("endings");
        QTest::addColumn<QString>("expected");
        using E = QList<QPair<QString, QString>>;
        // Each occurrence of the title is replaced, not just the first.
        QTest::newRow("title twice") << s("#όνομα#, γεια! #όνομα#") << s("Μαρία") << E{} << s("Μαρία, γεια! Μαρία");
        QTest::newRow("title absent") << s("Καλημέρα") << s("Μαρία") << E{{s("α"), s("ε")}} << s("Καλημέρα");
        // The name itself contains the title. It must come out as typed: scanning the result again
        // would replace it a second time, and without end if repeated until none is left.
        QTest::newRow("inserted text not scanned") << s("Α #όνομα# Β") << s("x#όνομα#y") << E{} << s("Α x#όνομα#y Β");
        // An ending rule swaps the end of the value before it is inserted: Γιώργος loses ος and
        // gains ε, giving Γιώργε.
        QTest::newRow("vocative") << s("Αγαπητέ #όνομα#") << s("Γιώργος") << E{{s("ος"), s("ε")}} << s("Αγαπητέ Γιώργε");
        QTest::newRow("ending not matched") << s("#όνομα#") << s("Νίκη") << E{{s("ος"), s("ε")}} << s("Νίκη");
        // Rules run in list order, each on the result of the one before: Πέτρος becomes Πέτρο by
        // the first, and only then ends in ρο for the second to make Πέτρε.
        QTest::newRow("chained rules") << s("#όνομα#") << s("Πέτρος") << E{{s("ος"), s("ο")}, {s("ρο"), s("ρε")}} << s("Πέτρε");
        // An empty ending matches the end of any value, so its replacement is simply appended.
        QTest::newRow("empty find appends") << s("#όνομα#") << s("Άννα") << E{{QString(), s("!")}} << s("Άννα!");
        QTest::newRow("case-sensitive ending") << s("#όνομα#") << s("ΓΙΩΡΓΟΣ") << E{{s("ος"), s("ε")}} << s("ΓΙΩΡΓΟΣ");
    }

    void textIsPersonalised()
    {
        QFETCH(QString, text);
        QFETCH(QString, firstName);
        using E = QList<QPair<QString, QString>>;
        QFETCH(E, endings);
        QFETCH(QString, expected);
        // The fields name their columns in mixed case while the values are keyed in lower case, so
        // the rows also prove that the lookup bridges the two. No row uses the surname title,
        // which shows that an unused field leaves the text alone.
        const QList<SmsField> fields{{s("#όνομα#"), s("Customer_Firstname"), endings}, {s("#επώνυμο#"), s("Customer_Lastname"), {}}};
        const QHash<QString, QString> values{{s("customer_firstname"), firstName}, {s("customer_lastname"), s("Παππάς")}};
        QCOMPARE(personaliseSms(text, fields, values), expected);
    }

    void fieldNamesOnlyListColumns_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("accepted");
        // A column is accepted by membership of a known list, compared without regard to case. A
        // piece of SQL is refused for the same reason as a misspelt name: it is not in the list.
        QTest::newRow("first name") << s("Customer_Firstname") << true;
        QTest::newRow("other case") << s("customer_firstname") << true;
        QTest::newRow("country") << s("country_title") << true;
        QTest::newRow("unknown") << s("Customer_Secret") << false;
        QTest::newRow("SQL") << s("1); DROP TABLE Customers; --") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void fieldNamesOnlyListColumns()
    {
        QFETCH(QString, column);
        QFETCH(bool, accepted);
        // smsFieldProblem returns the text of the problem, and an empty text means the column is
        // accepted.
        QCOMPARE(smsFieldProblem(column).isEmpty(), accepted);
    }

    void scheduledDaysSkipTheWeekend_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDateTime>("expected");
        const QTime t(9, 15);
        // 2026-01-01 is a Thursday: +30 days is Saturday 31 January.
        QTest::newRow("Thursday +30 → Monday") << QDateTime(QDate(2026, 1, 1), t) << 30 << QDateTime(QDate(2026, 2, 2), t);
        // 30 days on is Sunday 1 February, so the date moves one day, against two for the Saturday
        // above. The time of day stays 09:15.
        QTest::newRow("Friday +30 → Monday") << QDateTime(QDate(2026, 1, 2), t) << 30 << QDateTime(QDate(2026, 2, 2), t);
        // Wednesday 4 February is a working day and stays. Weekends inside the 30 days are counted
        // like other days; only the day reached is moved.
        QTest::newRow("Monday +30 → Wednesday") << QDateTime(QDate(2026, 1, 5), t) << 30 << QDateTime(QDate(2026, 2, 4), t);
        // February 2026 has 28 days, so 60 days from 1 January end on Monday 2 March and need no
        // move.
        QTest::newRow("+60") << QDateTime(QDate(2026, 1, 1), t) << 60 << QDateTime(QDate(2026, 3, 2), t);
    }

    void scheduledDaysSkipTheWeekend()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, days);
        QFETCH(QDateTime, expected);
        const QDateTime got = smsScheduledAfterDays(now, days);
        QCOMPARE(got, expected);
        QCOMPARE(smsWeekdayName(got.date()), smsWeekdayName(expected.date()));
    }

    void weekdayNames()
    {
        // Sunday is the edge here: QDate numbers it 7, not 0, so a table of names starting with
        // Sunday needs the index turned round.
        QCOMPARE(smsWeekdayName(QDate(2026, 1, 4)), s("Κυριακή"));
        QCOMPARE(smsWeekdayName(QDate(2026, 1, 1)), s("Πέμπτη"));
        QCOMPARE(smsWeekdayName(QDate(2026, 1, 3)), s("Σάββατο"));
    }

    void gatewayUrls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("sharedUrl");
        QTest::addColumn<QString>("ownUrl");
        // The password is given as p+w and expected as p%20w: a plus in the password or the sender
        // is sent as a blank, while in the message text it is kept as %2B, as the row "plus"
        // shows.
        const QString sh = s("https://gw.test/sms/api/smsc.asp?user=acc&pass=p%20w&action=send_async&from=");
        const QString own = s("https://own.test/custAPI/sendTextSMS_Single_http.cfm?usrName=me&usrPass=p%20w&msgLNG=eng&msgSenderID=");
        QTest::newRow("blank") << s("a b") << s("Shop") << sh + s("Shop&to=3069&text=a%20b&typesms=sms&option1=7")
                               << own + s("Shop&gsmNumber=3069&msgtext=a%20b");
        QTest::newRow("plus") << s("1+1") << s("Shop") << sh + s("Shop&to=3069&text=1%2B1&typesms=sms&option1=7")
                              << own + s("Shop&gsmNumber=3069&msgtext=1%2B1");
        // Greek is percent-encoded from its UTF-8 bytes, two for each letter: Γ becomes %CE%93.
        QTest::newRow("Greek") << s("Γεια") << s("Shop") << sh + s("Shop&to=3069&text=%CE%93%CE%B5%CE%B9%CE%B1&typesms=sms&option1=7")
                               << own + s("Shop&gsmNumber=3069&msgtext=%CE%93%CE%B5%CE%B9%CE%B1");
        QTest::newRow("sender with +") << s("ok") << s("A+B") << sh + s("A%20B&to=3069&text=ok&typesms=sms&option1=7")
                                       << own + s("A%20B&gsmNumber=3069&msgtext=ok");
    }

    void gatewayUrls()
    {
        QFETCH(QString, text);
        QFETCH(QString, sender);
        QFETCH(QString, sharedUrl);
        QFETCH(QString, ownUrl);
        const SharedSmsGateway shared(s("https://gw.test/sms/api/smsc.asp"), {s("acc"), s("p+w")}, {});
        const OwnSmsGateway own(s("https://own.test/custAPI/sendTextSMS_Single_http.cfm"), {s("me"), s("p+w")}, {});
        // The 7 identifies the message's row and appears as option1 in the shared URL only; the
        // own gateway's URL has no place for it. With no scheduled time the shared URL carries
        // typesms=sms.
        const SmsMessage m{text, s("3069"), sender, 7, std::nullopt};
        QCOMPARE(shared.sendUrl(m), sharedUrl);
        QCOMPARE(own.sendUrl(m), ownUrl);
        // Masking has to find the password in its encoded form, since p+w as configured never
        // appears in the URL.
        QVERIFY(!shared.masked(shared.sendUrl(m)).contains(s("p%20w")));
        QVERIFY(!own.masked(own.sendUrl(m)).contains(s("p%20w")));
    }

    void scheduledRequestCarriesDateAndTime()
    {
        const SharedSmsGateway shared(s("https://gw.test/sms/api/smsc.asp"), {s("acc"), s("pw")}, {});
        // Hour 9 and minute 5 check the zero padding: 0905, next to 20260202 for the day. In a
        // scheduled request these two parameters stand where typesms=sms stands otherwise.
        const SmsMessage m{s("x"), s("3069"), s("S"), 12, QDateTime(QDate(2026, 2, 2), QTime(9, 5))};
        QCOMPARE(shared.sendUrl(m), s("https://gw.test/sms/api/smsc.asp?user=acc&pass=pw&action=send_async&from=S&to=3069&text=x"
                                      "&datein_to_send=20260202&timein_to_send=0905&option1=12"));
        QCOMPARE(shared.deliveryUrl(s("ab1")), s("https://gw.test/sms/api/smsc.asp?user=acc&pass=pw&action=dlr&smsid=ab1"));
    }

    void endpointsMustBeHttps_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << s("https://127.0.0.1:4443/sms/api/smsc.asp") << true;
        // The scheme is compared without regard to case, while an address with no scheme is
        // refused and not completed with https.
        QTest::newRow("HTTPS") << s("HTTPS://gw.test/x") << true;
        QTest::newRow("http") << s("http://gw.test/sms/api/smsc.asp") << false;
        QTest::newRow("no scheme") << s("gw.test/sms") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void endpointsMustBeHttps()
    {
        QFETCH(QString, endpoint);
        QFETCH(bool, accepted);
        QCOMPARE(SharedSmsGateway(endpoint, {}, {}).endpointProblem().isEmpty(), accepted);
    }

    void sendRepliesAreRead_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("smsId");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("accepted");
        // The shared gateway accepts a message only if the reply has an id and echoes option1 with
        // the row's own number, 7 in this test. The state is then Pending, as delivery is asked
        // for separately.
        QTest::newRow("shared accepted") << s("ID: abc123\r\noption1: 7") << false << s("abc123") << s("Pending") << true;
        QTest::newRow("shared, no id") << s("Error\r\noption1: 7") << false << s("NOSMSID") << s("NotSend") << false;
        // A wrong or absent echo refuses the send but still keeps the id that was read.
        QTest::newRow("shared, another row") << s("ID: abc123\r\noption1: 8") << false << s("abc123") << s("NotSend") << false;
        QTest::newRow("shared, no echo") << s("ID: abc123") << false << s("abc123") << s("NotSend") << false;
        // The own gateway's id is what stands before <br>, trimmed: " 5566 " gives 5566. Its state
        // is Send at once. With no <br>, or nothing before it, the id reads Error.
        QTest::newRow("own accepted") << s(" 5566 <br>OK") << true << s("5566") << s("Send") << true;
        QTest::newRow("own without <br>") << s("Login failed") << true << s("Error") << s("NotSend") << false;
        QTest::newRow("own, nothing before <br>") << s("<br>") << true << s("Error") << s("NotSend") << false;
    }

    void sendRepliesAreRead()
    {
        QFETCH(QString, reply);
        QFETCH(bool, own);
        QFETCH(QString, smsId);
        QFETCH(QString, status);
        QFETCH(bool, accepted);
        const SharedSmsGateway shared(s("https://a/b"), {}, {});
        const OwnSmsGateway mine(s("https://a/b"), {}, {});
        const SmsSendOutcome o = own ? mine.readSendReply(reply, 7) : shared.readSendReply(reply, 7);
        QCOMPARE(o.smsId, smsId);
        QCOMPARE(o.status, status);
        QCOMPARE(o.accepted, accepted);
    }

    void deliveryRepliesMapToStates_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("status"); // empty: unchanged
        // The state is the third of the comma-separated parts, and the words fall into three
        // groups. Buffered already counts as Send, whereas Sent is still Pending.
        QTest::newRow("Delivered") << s("abc,3069,Delivered,2026,1") << s("Send");
        QTest::newRow("Buffered") << s("abc,3069,Buffered,2026,1") << s("Send");
        QTest::newRow("Rejected") << s("abc,3069,Rejected,2026,1") << s("NotSend");
        QTest::newRow("Not Delivered") << s("abc,3069,Not Delivered,2026,1") << s("NotSend");
        QTest::newRow("Expired") << s("abc,3069,Expired,2026,1") << s("NotSend");
        QTest::newRow("Sent") << s("abc,3069,Sent,2026,1") << s("Pending");
        QTest::newRow("Pending") << s("abc,3069,Pending,2026,1") << s("Pending");
        // A word outside the known ones, an error text or a reply that cannot be split gives no
        // state, so a stored state is not overwritten by a guess.
        QTest::newRow("unknown word") << s("abc,3069,Queued,2026,1") << QString();
        QTest::newRow("Err") << s("Err: bad id") << QString();
        QTest::newRow("No records found") << s("No records found") << QString();
        QTest::newRow("cannot split") << s("garbage") << QString();
    }

    void deliveryRepliesMapToStates()
    {
        QFETCH(QString, reply);
        QFETCH(QString, status);
        // A missing state is turned into an empty text, which is how the table writes "unchanged".
        QCOMPARE(deliveryStatus(reply).value_or(QString()), status);
    }
};

// Runs on QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestSmsText)
#include "tst_sms_text.moc"
