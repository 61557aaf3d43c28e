// E-mail sent to a real SMTP server (aiosmtpd under Debian's python3, started by the test):
// the part tree and headers as a mail reader parses them back, the TLS modes and the
// certificate check, no password without TLS, and what a refusal, a dead port, a stranger
// on the port or a dropped connection leave: a Greek message and no open connection.
#include "crm/model/MailService.h"
#include "tests/crm/SmtpTestServer.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::crm;
using namespace kovira::test;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// A small image of one colour, encoded in the named format, so each kind of picture is made in
// memory and no image files are needed.
QByteArray picture(const char *format, QColor colour = Qt::red)
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer b(&data);
    b.open(QIODevice::WriteOnly);
    image.save(&b, format);
    return data;
}

} // namespace

// A test starts m_server in some mode, sends through SmtpMailSender and then reads what the server
// recorded. send() returns an empty string on success and a Greek message otherwise, so the checks
// compare that text with the server's own account of messages, logins and connections.
class TestMailService : public QObject {
    Q_OBJECT

    SmtpTestServer m_server;
    QTemporaryDir m_files;

    // The port is read from the running server, so m_server.start() has to come before this call.
    // As a default argument cannot read m_server, "ca" stands for its authority file; any other
    // value is used as given.
    MailSettings settings(MailTls security, const QString &ca = QStringLiteral("ca")) const
    {
        MailSettings m;
        m.server = s("127.0.0.1");
        m.port = m_server.port();
        m.from = s("Κατάστημα Δοκιμής <shop@example.test>");
        m.security = security;
        m.tls = security != MailTls::None;
        m.caFile = ca == s("ca") ? m_server.caFile() : ca;
        m.timeoutSeconds = 10;
        return m;
    }

    static MailMessage message()
    {
        MailMessage m;
        m.from = s("Κατάστημα Δοκιμής <shop@example.test>");
        m.to = {s("Γιώργος Παπαδόπουλος <george@example.test>")};
        m.subject = s("Προσφορά");
        m.text = s("Καλημέρα");
        m.html = s("<p>Καλημέρα</p>");
        return m;
    }

    // The file is closed, and so flushed, when f goes out of scope, so the content is complete by
    // the time the caller has the path.
    QString file(const QString &name, const QByteArray &data)
    {
        QFile f(m_files.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        return f.fileName();
    }

    // The server has seen every connection end.
    bool closed() const
    {
        // Equal counts also hold when nobody connected, so this says that no connection is open,
        // not that there was one. The server may note the end slightly after send() returns, which
        // is why callers poll with QTRY_VERIFY.
        const QStringList e = m_server.events();
        return e.count(s("connect")) == e.count(s("disconnect"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.error().isEmpty(), qPrintable(m_server.error()));
        QVERIFY(QFile::exists(s("/usr/bin/python3")));
    }

    // Runs after a failed check too, so the next test starts with no server left from this one.
    void cleanup() { m_server.stop(); }

    void thePortDecidesHowTlsStarts_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("mode");
        // With TLS on, port 25 begins in clear and switches with STARTTLS, while 465 and 587 speak
        // TLS from the first byte. With TLS off the port makes no difference.
        QTest::newRow("on, 25") << true << 25 << int(MailTls::StartTls);
        QTest::newRow("on, 465") << true << 465 << int(MailTls::Immediate);
        QTest::newRow("on, 587") << true << 587 << int(MailTls::Immediate);
        QTest::newRow("off, 25") << false << 25 << int(MailTls::None);
        QTest::newRow("off, 465") << false << 465 << int(MailTls::None);
    }

    void thePortDecidesHowTlsStarts()
    {
        QFETCH(bool, tls);
        QFETCH(int, port);
        QFETCH(int, mode);
        QCOMPARE(int(mailTlsMode(tls, port)), mode);
    }

    void picturesKeepTheirKindOrBecomeJpeg_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("same");
        QTest::newRow("jpeg") << picture("JPEG") << "image0.jpg" << QByteArray("image/jpeg") << true;
        QTest::newRow("png") << picture("PNG") << "image0.png" << QByteArray("image/png") << true;
        // A bitmap is converted, so its name and type are those of a JPEG and its bytes differ;
        // JPEG and PNG data pass through unchanged.
        QTest::newRow("bitmap") << picture("BMP") << "image0.jpg" << QByteArray("image/jpeg") << false;
        // An empty name stands for no result at all: data that cannot be read as an image gives an
        // empty optional.
        QTest::newRow("no picture") << QByteArray("not a picture at all") << "" << QByteArray() << false;
    }

    void picturesKeepTheirKindOrBecomeJpeg()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, name);
        QFETCH(QByteArray, type);
        QFETCH(bool, same);
        const std::optional<MailPicture> p = mailPicture(data, 0);
        QCOMPARE(p.has_value(), !name.isEmpty());
        if (!p)
            return;
        QCOMPARE(p->name, name);
        QCOMPARE(p->contentType, type);
        QCOMPARE(p->data == data, same);
        // Decoding the result again makes sure that a converted picture is a real image and not
        // just labelled as one.
        QVERIFY(!QImage::fromData(p->data).isNull());
    }

    void theReaderSeesThePartsAndHeaders_data()
    {
        QTest::addColumn<int>("pictures");
        QTest::addColumn<bool>("attachments");
        QTest::addColumn<QStringList>("tree");
        // Two spaces of indent mean one level down. The tree grows only as needed:
        // multipart/related appears when there are pictures, multipart/mixed when there are
        // attachments.
        QTest::newRow("text only") << 0 << false
                                   << QStringList{s("multipart/alternative"), s("  text/plain utf-8"), s("  text/html utf-8")};
        // Identical bytes are not merged: each picture keeps its own part, name and content id, so
        // both references in the HTML find their target.
        QTest::newRow("the same image twice") << 2 << false
                                              << QStringList{s("multipart/alternative"), s("  text/plain utf-8"), s("  multipart/related"),
                                                             s("    text/html utf-8"), s("    image/png image0.png <image0.png@kovira>"),
                                                             s("    image/png image1.png <image1.png@kovira>")};
        QTest::newRow("attachments") << 0 << true
                                     << QStringList{s("multipart/mixed"), s("  multipart/alternative"), s("    text/plain utf-8"),
                                                    s("    text/html utf-8"), s("  application/pdf Τιμολόγιο 12.pdf"), s("  text/plain notes.txt")};
        // The nesting order matters to a reader: pictures sit beside the HTML inside the
        // alternative, while attachments stay outside it and so belong to the message whichever
        // text is shown.
        QTest::newRow("both") << 1 << true
                              << QStringList{s("multipart/mixed"), s("  multipart/alternative"), s("    text/plain utf-8"), s("    multipart/related"),
                                             s("      text/html utf-8"), s("      image/png image0.png <image0.png@kovira>"),
                                             s("  application/pdf Τιμολόγιο 12.pdf"), s("  text/plain notes.txt")};
    }

    void theReaderSeesThePartsAndHeaders()
    {
        QFETCH(int, pictures);
        QFETCH(bool, attachments);
        QFETCH(QStringList, tree);
        QVERIFY(m_server.start(s("plain")));
        MailMessage m = message();
        m.cc = {s("copy@example.test")};
        m.bcc = {s("hidden@example.test")};
        m.replyTo = s("answers@example.test");
        // Long and not ASCII, so the subject has to be encoded and folded, and must still read
        // back as the same single line.
        m.subject = s("Η προσφορά του μήνα για εσάς, με έκπτωση 20% σε όλα τα γυαλιά ηλίου και τους φακούς επαφής");
        const QByteArray png = picture("PNG", Qt::blue);
        for (int i = 0; i < pictures; ++i) {
            // The index becomes part of the name, image0.png and then image1.png, which is the
            // name the HTML uses in src. Dereferencing without a check relies on picture() having
            // made a valid PNG.
            m.pictures << *mailPicture(png, i);
            m.html += s("<img src=\"image%1.png\">").arg(i);
        }
        // The Greek name with a space checks that file names are encoded so that the reader gets
        // them back whole.
        if (attachments)
            m.attachments = {file(s("Τιμολόγιο 12.pdf"), "%PDF-1.4\n%test\n"), file(s("notes.txt"), "σημειώσεις\n")};
        QCOMPARE(SmtpMailSender(settings(MailTls::None)).send(m), QString());
        QCOMPARE(m_server.messages(), 1);
        const QJsonObject got = m_server.message(1);
        QCOMPARE(strings(got[s("tree")]), tree);
        const QJsonObject h = got[s("headers")].toObject();
        QCOMPARE(h[s("From")].toString(), s("Κατάστημα Δοκιμής <shop@example.test>"));
        QCOMPARE(h[s("To")].toString(), s("Γιώργος Παπαδόπουλος <george@example.test>"));
        QCOMPARE(h[s("Cc")].toString(), s("copy@example.test"));
        QCOMPARE(h[s("Reply-To")].toString(), s("answers@example.test"));
        QVERIFY(!h.contains(s("Bcc"))); // a hidden copy is an envelope recipient only
        // The envelope lists To, Cc and Bcc in that order as bare addresses, without the display
        // names that the headers carry.
        QCOMPARE(strings(got[s("to")]), (QStringList{s("george@example.test"), s("copy@example.test"), s("hidden@example.test")}));
        QCOMPARE(got[s("from")].toString(), s("shop@example.test"));
        QCOMPARE(h[s("Subject")].toString(), m.subject);
        QVERIFY(got[s("rawSubject")].toString().startsWith(s("=?UTF-8?B?")));
        // The limit of 998 leaves out the line end, which the split has already removed. Encoded
        // parts are one long run of text unless they are wrapped, so every raw line is checked.
        for (const QString &line : QString::fromLatin1(m_server.raw(1)).split(s("\r\n")))
            QVERIFY2(line.size() <= 998, "a line longer than SMTP allows");
        const QJsonObject texts = got[s("texts")].toObject();
        QCOMPARE(texts[s("text/plain")].toString().trimmed(), s("Καλημέρα"));
        // The HTML names its pictures by their parts.
        for (int i = 0; i < pictures; ++i)
            QVERIFY(texts[s("text/html")].toString().contains(s("src=\"cid:image%1.png@kovira\"").arg(i)));
        QTRY_VERIFY(closed());
    }

    void tlsAsTheSettingsSay_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("security");
        QTest::addColumn<bool>("overTls");
        QTest::newRow("STARTTLS") << "starttls" << int(MailTls::StartTls) << true;
        QTest::newRow("TLS from the start") << "tls" << int(MailTls::Immediate) << true;
        QTest::newRow("TLS off") << "plain" << int(MailTls::None) << false;
    }

    void tlsAsTheSettingsSay()
    {
        QFETCH(QString, mode);
        QFETCH(int, security);
        QFETCH(bool, overTls);
        // The server offers AUTH in clear in all three modes, so in the plain row it is the sender
        // that holds the login back, not the lack of an offer.
        QVERIFY(m_server.start(mode, {s("auth-in-clear")}));
        MailSettings st = settings(MailTls(security));
        st.user = s("mailuser");
        st.password = s("S3cret+pass");
        // Sending succeeds in the plain row too: with a user and password set but no TLS, the
        // message goes out without a login as long as the server does not insist on one.
        QCOMPARE(SmtpMailSender(st).send(message()), QString());
        const QJsonObject got = m_server.message(1);
        QCOMPARE(got[s("tls")].toBool(), overTls);
        // The login and its password only over TLS, even when the server offers AUTH in clear.
        QCOMPARE(got[s("login")].toString(), overTls ? s("mailuser") : QString());
        QCOMPARE(m_server.authLog().contains(s("S3cret+pass")), overTls);
        QTRY_VERIFY(closed());
    }

    void aCertificateOfAnotherAuthorityIsRefused()
    {
        QTemporaryDir other;
        // A second, valid authority that did not sign the server's certificate, so the refusal is
        // about trust and not about a broken file. Its files live in other, which must outlast the
        // loop.
        const TestCertificates stranger = TestCertificates::make(other.path());
        QVERIFY(stranger.isValid());
        for (const char *mode : {"starttls", "tls"}) {
            QVERIFY(m_server.start(s(mode)));
            const QString error = SmtpMailSender(settings(s(mode) == s("tls") ? MailTls::Immediate : MailTls::StartTls, stranger.caFile)).send(message());
            // The wording may differ between the two ways of starting TLS, so either the phrase
            // for "not trusted" or a mention of TLS will do.
            QVERIFY2(error.contains(s("δεν είναι έμπιστο")) || error.contains(s("TLS")), qPrintable(error));
            QCOMPARE(m_server.messages(), 0);
        }
    }

    void aServerThatWantsALoginWithoutTlsIsRefused()
    {
        // The server demands a login and would take it in clear, so the message could only go
        // through by exposing the password. The sender gives up instead, and the empty login
        // record shows that nothing was tried.
        QVERIFY(m_server.start(s("plain"), {s("auth-required"), s("auth-in-clear")}));
        MailSettings st = settings(MailTls::None);
        st.user = s("mailuser");
        st.password = s("S3cret+pass");
        const QString error = SmtpMailSender(st).send(message());
        QVERIFY2(error.contains(s("δεν στέλνεται χωρίς κρυπτογράφηση")), qPrintable(error));
        QCOMPARE(m_server.messages(), 0);
        QVERIFY(m_server.authLog().isEmpty());
        QTRY_VERIFY(closed());
    }

    void aWrongPasswordIsRefused()
    {
        QVERIFY(m_server.start(s("tls"), {s("auth-required")}));
        MailSettings st = settings(MailTls::Immediate);
        st.user = s("mailuser");
        st.password = s("wrong");
        const QString error = SmtpMailSender(st).send(message());
        QVERIFY2(error.contains(s("δεν δέχτηκε το όνομα χρήστη ή τον κωδικό")), qPrintable(error));
        QCOMPARE(m_server.messages(), 0);
        // The password used is the word itself, so this checks that the error text does not repeat
        // it.
        QVERIFY(!error.contains(s("wrong")));
    }

    void failuresSayWhatHappenedAndLeaveNoConnection_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expected");
        // Each expected text is a fragment of the Greek message, so the wording around it may
        // change. The number in brackets is the server's own reply code.
        QTest::newRow("a refused recipient") << "refuse" << "δεν δέχτηκε τον παραλήπτη ή το μήνυμα (550)";
        QTest::newRow("nothing listening") << "none" << "Δεν ήταν δυνατή η σύνδεση με τον διακομιστή αλληλογραφίας";
        QTest::newRow("not a mail server") << "garbage" << "δεν απαντά ως διακομιστής αλληλογραφίας";
        // The data has been sent but not confirmed, so the sender cannot claim success and reports
        // a break before confirmation.
        QTest::newRow("dropped after the data") << "drop" << "διακόπηκε πριν επιβεβαιωθεί η αποστολή";
    }

    void failuresSayWhatHappenedAndLeaveNoConnection()
    {
        QFETCH(QString, mode);
        QFETCH(QString, expected);
        MailMessage m = message();
        MailSettings st;
        if (mode == s("none")) {
            // Listening without a port number lets the system choose a free one; closing the probe
            // then leaves a port where nothing listens. settings() is still used for the rest, and
            // its port is overwritten.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            st = settings(MailTls::None);
            st.port = probe.serverPort();
            probe.close();
        } else {
            // "refuse" is not a mode of the server but a plain one told to reject a single
            // address; the other names are passed on as modes.
            QVERIFY(m_server.start(mode == s("refuse") ? s("plain") : mode, {s("refuse=nobody@example.test")}));
            st = settings(MailTls::None);
            // Shorter than the usual ten seconds, so a server that does not answer properly cannot
            // hold the test up for long.
            st.timeoutSeconds = 3;
            // The refused address is only a copy and the main recipient is fine, yet the server
            // must end with no message: one refusal fails the whole sending.
            m.cc = {s("nobody@example.test")};
        }
        const QString error = SmtpMailSender(st).send(m);
        QVERIFY2(error.contains(expected), qPrintable(error));
        // With nothing listening no server was started, so there are no events or messages to look
        // at.
        if (mode != s("none")) {
            QCOMPARE(m_server.messages(), 0);
            QTRY_VERIFY(closed());
        }
    }

    void anUnreadableAttachmentStopsBeforeConnecting()
    {
        QVERIFY(m_server.start(s("plain")));
        MailMessage m = message();
        m.attachments = {m_files.filePath(s("missing.pdf"))};
        const QString error = SmtpMailSender(settings(MailTls::None)).send(m);
        QVERIFY2(error.contains(s("missing.pdf")), qPrintable(error));
        // Not even a connect event: attachments are read before the connection is opened, so a
        // missing file cannot leave a half-sent message.
        QVERIFY(m_server.events().isEmpty());
    }

    void addressListsAsTyped()
    {
        // Semicolons and commas both separate, blanks and line breaks around an address are
        // dropped, and the trailing line end does not add an empty fourth entry.
        QCOMPARE(mailAddresses(s(" a@x.test ;b@x.test,\n c@x.test \r\n")), (QStringList{s("a@x.test"), s("b@x.test"), s("c@x.test")}));
        QCOMPARE(mailAddressOf(s("Νίκος <n@x.test>")), s("n@x.test"));
        // Plain ASCII stays readable and is not wrapped in an encoded word.
        QCOMPARE(encodedHeaderText(s("Plain subject")), QByteArray("Plain subject"));
        // An encoded word may have at most 75 characters, so a long Greek subject is split over
        // folded lines; trimming takes off the blank that starts each continuation.
        for (const QByteArray &word : encodedHeaderText(s("Ελληνικό θέμα αρκετά μεγάλο ώστε να χρειάζεται πολλές λέξεις κωδικοποίησης")).split('\n'))
            QVERIFY(word.trimmed().size() <= 75);
    }
};

// No GUI application is needed: QImage works without one, so the test also runs where there is no
// display.
QTEST_GUILESS_MAIN(TestMailService)
#include "tst_mail_service.moc"
