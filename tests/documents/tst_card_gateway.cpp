// The card charge through the gateway's relay page, against an HTTPS server on 127.0.0.1
// with its own authority: the fields go percent-encoded in the POST body and nothing in
// the address; the amount is "1234.50" whatever the locale; the reply's digits are its
// code; what is shown of the request hides the secrets.
#include "documents/model/settlement/CardGateway.h"
#include "tests/services/support_https.h"

#include <QLocale>
#include <QTest>
#include <QUrlQuery>

using namespace kovira;
using namespace kovira::settlement;
using kovira::test::HttpsReply;
using kovira::test::HttpsRequest;
using kovira::test::HttpsTestServer;

namespace {

// Fills in just enough for complete() to hold, leaving holder id and cvv empty so that tests can
// add them. The password contains & and =, which would split the form body if it were sent
// unencoded, and the sum has one decimal so that padding to two can be seen.
CardCharge sample()
{
    CardCharge c;
    c.supplier = QStringLiteral("terminal1");
    c.password = QStringLiteral("s3cr&t=pw");
    c.cardNumber = QStringLiteral("4580000000001234");
    c.expMonth = QStringLiteral("12");
    c.expYear = QStringLiteral("29");
    c.sum = Money::fromString(QStringLiteral("1234.5"));
    return c;
}

// Splits at the separators first and decodes each piece afterwards. Decoding first would turn an
// encoded & inside a value into a separator. A name that occurs twice keeps only its last value in
// the map.
QMap<QString, QString> bodyFields(const QByteArray &body)
{
    QMap<QString, QString> out;
    for (const QByteArray &part : body.split('&')) {
        const int eq = part.indexOf('=');
        // Plus signs become blanks before the percent decoding, so that a plus sent as %2B
        // survives as a plus. The argument is taken by value because replace() changes it.
        auto decode = [](QByteArray b) { return QString::fromUtf8(QByteArray::fromPercentEncoding(b.replace('+', ' '))); };
        out.insert(decode(part.left(eq)), decode(part.mid(eq + 1)));
    }
    return out;
}

} // namespace

// One HTTPS server serves the whole class: initTestCase starts it, init clears what it recorded,
// and its handler answers with whatever m_reply holds at that moment. A test normally charges
// through gateway() and then looks at both the returned reply and the request the server saw.
class CardGatewayTest : public QObject {
    Q_OBJECT

    HttpsTestServer m_server;
    // The handler reads this on each request, so a test changes the answer by assigning it before
    // the charge. Tests that do not touch it count on the default.
    QByteArray m_reply = "000";

    // Hands the server's own authority file to the client, without which its certificate would not
    // verify. The base URL comes from the running server, so call this only after initTestCase.
    RelayCardGateway gateway()
    {
        net::HttpOptions o;
        o.caFile = m_server.caFile();
        o.connectTimeoutSeconds = 5;
        o.timeoutSeconds = 20;
        return RelayCardGateway(m_server.baseUrl() + QStringLiteral("/payment.php"), o);
    }

private slots:
    // Qt Test runs this once before the other slots, and a failed check here keeps them from
    // running. The handler captures this object and reads m_reply later, when a request arrives.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        m_server.handler = [this](const HttpsRequest &) { return HttpsReply{200, m_reply, {{"Content-Type", "text/html"}}}; };
    }
    // Runs before each test and each data row. Clearing the list lets a test count only its own
    // requests, and the default locale is process-wide, so it is put back after tests that change
    // it.
    void init()
    {
        m_server.clearRequests();
        QLocale::setDefault(QLocale::c());
    }

    void bodyCarriesEveryFieldAndTheAddressNone()
    {
        CardCharge c = sample();
        // Sent unencoded, this value would end the myid field at "12" and add a field named id.
        // The comparison of the whole map below would catch both.
        c.holderId = QStringLiteral("12&id=3 4");
        c.cvv = QStringLiteral("321");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); // point and comma grouping
        const GatewayReply r = gateway().charge(c);
        QVERIFY2(r.transferred, qPrintable(r.error));
        const QList<HttpsRequest> seen = m_server.requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.at(0).method, QByteArray("POST"));
        // The target is the bare path. A query string would show up here, so this is the check
        // that no field travels in the address.
        QCOMPARE(seen.at(0).target, QByteArray("/payment.php"));
        QCOMPARE(seen.at(0).header("Accept"), QByteArray("*/*"));
        const QMap<QString, QString> f = bodyFields(seen.at(0).body);
        // The whole map is compared, so an additional field fails the test just as a missing one
        // does. The expiry date is month then year, 12 and 29 giving 1229, and the sum has no
        // grouping comma although the default locale would write one.
        const QMap<QString, QString> expected{{"supplier", "terminal1"}, {"TranzilaPW", "s3cr&t=pw"}, {"tranmode", "A"},
                                              {"ccno", "4580000000001234"}, {"expdate", "1229"},    {"sum", "1234.50"},
                                              {"currency", "1"},          {"cred_type", "1"},        {"myid", "12&id=3 4"},
                                              {"mycvv", "321"}};
        QCOMPARE(f, expected);
    }

    void instalmentsSendTheirSum()
    {
        CardCharge c = sample();
        c.creditType = QStringLiteral("8");
        c.npay = 3;
        c.spay = Money::fromString(QStringLiteral("30"));
        c.fpay = Money::fromString(QStringLiteral("10"));
        QVERIFY(gateway().charge(c).transferred);
        const QMap<QString, QString> f = bodyFields(m_server.requests().at(0).body);
        // The sum is worked out from the instalments and the sample's 1234.5 is not used: a first
        // payment of 10 plus 3 times 30 gives 100.00. So npay counts the payments that follow the
        // first one.
        QCOMPARE(f.value("sum"), QStringLiteral("100.00"));
        QCOMPARE(f.value("npay"), QStringLiteral("3"));
        QCOMPARE(f.value("fpay"), QStringLiteral("10.00"));
        QCOMPARE(f.value("spay"), QStringLiteral("30.00"));
        // An empty holder id or cvv is left out of the body altogether, not sent as a field
        // without a value.
        QVERIFY(!f.contains("myid"));
        QVERIFY(!f.contains("mycvv"));
    }

    // The locales differ in their separators: English writes 1,234.50 while Greek and German write
    // 1.234,50. Any formatting through the default locale would therefore fail in at least one
    // row.
    void amountWhateverTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("el_GR") << QLocale(QLocale::Greek, QLocale::Greece);
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
    }
    void amountWhateverTheLocale()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        QCOMPARE(amountText(Money::fromString(QStringLiteral("1234.5"))), QStringLiteral("1234.50"));
        QCOMPARE(amountText(Money::fromString(QStringLiteral("100"))), QStringLiteral("100.00"));
    }

    // The code is made of all the digits in the body, in order, so "x12y3" gives 123. A body
    // without digits gives an empty code, and 98765 is kept at full length and then not found in
    // the table. Neither counts as approved.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("000") << QByteArray("Response=000") << "000" << true << true << "000 - Transaction approved";
        QTest::newRow("004") << QByteArray("004\n") << "004" << true << false << "004 - Refusal.";
        QTest::newRow("junk") << QByteArray("<html>oops</html>") << "" << false << false << "SORRY We could not locate the code:";
        QTest::newRow("digits among text") << QByteArray("x12y3") << "123" << true << false << "123 - Card not permitted for telephone transactions.";
        QTest::newRow("not a code") << QByteArray("98765") << "98765" << false << false << "SORRY We could not locate the code:98765";
    }
    void replies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QFETCH(bool, known);
        QFETCH(bool, approved);
        QFETCH(QString, outcome);
        m_reply = body;
        const GatewayReply r = gateway().charge(sample());
        // Put back before the checks, because a failing QCOMPARE leaves the function at once and
        // the other body would stay for later tests.
        m_reply = "000";
        // Even a reply that makes no sense counts as transferred. The flag tells that the exchange
        // took place, and approved() tells what came of it.
        QVERIFY(r.transferred);
        QCOMPARE(r.code, code);
        QCOMPARE(r.known(), known);
        QCOMPARE(r.approved(), approved);
        QCOMPARE(r.outcome(), outcome);
        const QString note = responseNote(r, QStringLiteral("https://relay/payment.php?x"), QDateTime(QDate(2026, 3, 14), QTime(10, 5)));
        // The note is checked by line, counted from 0: the outcome stands on the first line and
        // the request text, passed through unchanged, on the third.
        QCOMPARE(note.section(u'\n', 0, 0), QStringLiteral("TRANZILA RESPONSE : ") + outcome);
        QCOMPARE(note.section(u'\n', 2, 2), QStringLiteral("https://relay/payment.php?x"));
    }

    void noServerIsATransportError()
    {
        net::HttpOptions o;
        o.caFile = m_server.caFile();
        o.connectTimeoutSeconds = 5;
        // A port nothing listens on: the server's own, once it is stopped, is not known to be free.
        RelayCardGateway g(QStringLiteral("https://127.0.0.1:1/payment.php"), o);
        // With no answer there is an error text and no code, so a failed connection cannot be
        // mistaken for a card that was refused.
        const GatewayReply r = g.charge(sample());
        QVERIFY(!r.transferred);
        QVERIFY(!r.error.isEmpty());
        QVERIFY(r.code.isEmpty());
    }

    void plainHttpIsRefused()
    {
        // Aims at the real server's port, so the empty request list afterwards means something:
        // the charge failed without the server recording a request.
        RelayCardGateway g(QStringLiteral("http://127.0.0.1:%1/payment.php").arg(m_server.port()));
        const GatewayReply r = g.charge(sample());
        QVERIFY(!r.transferred);
        QVERIFY(m_server.requests().isEmpty());
    }

    void untrustedCertificateIsRefused()
    {
        // No options are passed, so the test authority is unknown to the client and the handshake
        // fails. The empty request list confirms that the card data never reached the handler.
        RelayCardGateway g(m_server.baseUrl() + QStringLiteral("/payment.php")); // the system's authorities only
        QVERIFY(!g.charge(sample()).transferred);
        QVERIFY(m_server.requests().isEmpty());
    }

    void shownRequestHidesTheSecrets()
    {
        CardCharge c = sample();
        c.cvv = QStringLiteral("321");
        const QString shown = c.shown(QStringLiteral("https://relay.example/payment.php"));
        QVERIFY(!shown.contains(QStringLiteral("s3cr")));
        QVERIFY(!shown.contains(QStringLiteral("321")));
        QVERIFY(!shown.contains(QStringLiteral("45800000")));
        QVERIFY(shown.contains(QStringLiteral("ccno=1234")));
        // The mask is as long as the secret it replaces: nine stars for the nine characters of the
        // password, three for the cvv. Of the card number the last four digits remain.
        QVERIFY(shown.contains(QStringLiteral("TranzilaPW=*********")));
        QVERIFY(shown.contains(QStringLiteral("mycvv=***")));
    }

    void codeTable()
    {
        const QList<ResponseCode> &codes = responseCodes();
        QCOMPARE(codes.size(), 171);
        QCOMPARE(QLatin1String(codes.first().code), QLatin1String("000"));
        QCOMPARE(QLatin1String(codes.last().code), QLatin1String("959"));
        QSet<QString> seen;
        for (const ResponseCode &c : codes) {
            QCOMPARE(qstrlen(c.code), size_t(3));
            QVERIFY(qstrlen(c.text) > 0);
            seen.insert(QLatin1String(c.code));
        }
        // The set drops repeated codes, so a size equal to the table's shows that each code occurs
        // once.
        QCOMPARE(seen.size(), 171);
        QCOMPARE(responseText(QStringLiteral("090")), responseText(QStringLiteral("092")));
        QCOMPARE(responseText(QStringLiteral("036")), QStringLiteral("Expired."));
        // A code that is not in the table gives an empty text, not a message.
        QVERIFY(responseText(QStringLiteral("016")).isEmpty());
    }

    void missingFields()
    {
        CardCharge c = sample();
        QVERIFY(c.complete());
        c.password.clear();
        QVERIFY(!c.complete());
        // Starts from a fresh sample so that the year is the only empty field. Otherwise the
        // password cleared above would already make the charge incomplete.
        c = sample();
        c.expYear.clear();
        QVERIFY(!c.complete());
    }
};

QTEST_GUILESS_MAIN(CardGatewayTest)
#include "tst_card_gateway.moc"
