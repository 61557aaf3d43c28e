// The text printer's byte stream: the DOS Greek conversion letter by letter, the bytes a
// file and a listener on 127.0.0.1 receive, the level machine, and the device entry.
#include "reports/model/raw/RawPrinter.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira::report;

namespace {

// Takes ints because values above 127 would not fit a signed char in a braced list without a
// narrowing error; the cast keeps the low eight bits.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QString fileUrl(const QString &path) { return QStringLiteral("file:") + path; }

// A file that cannot be opened gives "<missing>", so that a test expecting an empty file does not
// pass when there is no file at all.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestRawPrinter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // No CUPS default may leak in from the machine: no server, no destination variables.
        qputenv("CUPS_SERVER", "/nonexistent/kovira-test-cups.sock");
        qunsetenv("PRINTER");
        qunsetenv("LPDEST");
        // CUPS also keeps a default printer in the user's home folder, so HOME is pointed away
        // from it too.
        qputenv("HOME", QDir::tempPath().toUtf8());
    }

    // Expected values are spelled out as DOS bytes. For example ώρα becomes ώ 224, ρ 168, α 152:
    // the accented letter takes the byte of the plain one. A character the code page lacks becomes
    // one '?', so the length stays the same.
    void dosGreekConversion_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("capitals") << QStringLiteral("ΑΒΓ") << bytes({128, 129, 130});
        QTest::newRow("ώρα loses its accent") << QStringLiteral("ώρα") << bytes({224, 168, 152});
        QTest::newRow("σας, both sigmas") << QStringLiteral("σας") << bytes({169, 152, 170});
        QTest::newRow("accented lower case") << QStringLiteral("άέήίόύώ") << bytes({152, 156, 158, 160, 166, 172, 224});
        QTest::newRow("space and latin stay") << QStringLiteral("A 1.") << QByteArray("A 1.");
        QTest::newRow("outside the code page") << QStringLiteral("€Ж") << QByteArray("??");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void dosGreekConversion()
    {
        QFETCH(QString, line);
        QFETCH(QByteArray, expected);
        QCOMPARE(ConvertLineForDosPrinter(line), expected);
    }

    void everyGreekLetterTakesItsDosValue()
    {
        // Α..Ρ 128..144, Σ..Ω 145..151, α..ρ 152..168, σ 169, ς 170, τ..ψ 171..175, ω 224.
        const QString capitals = QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ");
        // σ stands before ς here because their bytes are 169 and 170; the expected bytes are built
        // by counting up and rely on this order.
        const QString small = QStringLiteral("αβγδεζηθικλμνξοπρσςτυφχψω");
        QByteArray expectCapitals, expectSmall;
        for (int v = 128; v <= 151; ++v)
            expectCapitals.append(char(v));
        // The 24 values cover α to ψ with both sigmas; ω is apart at 224 and is appended after the
        // loop.
        for (int v = 152; v <= 175; ++v)
            expectSmall.append(char(v));
        expectSmall.append(char(224));
        QCOMPARE(capitals.size(), 24);
        QCOMPARE(ConvertLineForDosPrinter(capitals), expectCapitals);
        QCOMPARE(ConvertLineForDosPrinter(small), expectSmall);
    }

    // A successful BeginDoc goes straight to level 3 and EndDoc back to 0. The bytes trace as: 128
    // 129 130 for the converted letters, 10 13 from WriteLn, 0xC1 0x80 '?' from WriteStr, 12 from
    // NextPage, 13 from CR and 10 from LF. Note that WriteLn ends a line with LF before CR.
    void fileReceivesTheBytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lp.bin"));
        RawPrinter p;
        p.PrinterName = fileUrl(path);
        QVERIFY(p.BeginDoc());
        QCOMPARE(p.level(), 3);
        QVERIFY(p.WriteLn(ConvertLineForDosPrinter(QStringLiteral("ΑΒΓ"))));
        QVERIFY(p.WriteStr(QStringLiteral("Α€Ж"))); // Windows-1253 as it stands, '?' for what it lacks
        QVERIFY(p.NextPage());
        QVERIFY(p.CR());
        QVERIFY(p.LF());
        QVERIFY(p.EndDoc());
        QCOMPARE(p.level(), 0);
        QCOMPARE(readAll(path), bytes({128, 129, 130, 10, 13, 0xC1, 0x80, '?', 12, 13, 10}));
    }

    void listenerReceivesTheSameBytes()
    {
        QTcpServer server;
        // Port 0 lets the system choose a free port. The printer can connect and send before the
        // server accepts, because the system queues the connection of a listening socket; the
        // short text fits its buffers.
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        RawPrinter p;
        p.PrinterName = QStringLiteral("socket://127.0.0.1:%1").arg(server.serverPort());
        QVERIFY(p.BeginDoc());
        // The empty last entry must still send its line end, "\n\r".
        const QString lines[] = {QStringLiteral("ΤΙΜΟΛΟΓΙΟ 12"), QStringLiteral("Καφές φίλτρου    3,50"), QString()};
        QByteArray expected;
        for (const QString &l : lines) {
            QVERIFY(p.WriteLn(ConvertLineForDosPrinter(l)));
            expected += ConvertLineForDosPrinter(l) + "\n\r";
        }
        QVERIFY(p.EndDoc());
        QVERIFY(server.waitForNewConnection(10000));
        QTcpSocket *peer = server.nextPendingConnection();
        QByteArray got;
        // EndDoc closes the connection, which ends this loop. The read after it collects what
        // arrived together with the close.
        while (peer->state() == QAbstractSocket::ConnectedState && peer->waitForReadyRead(10000))
            got += peer->readAll();
        got += peer->readAll();
        QCOMPARE(got, expected);
        // The expected text above comes from the same converter as the data sent, so a few bytes
        // are also checked against fixed values.
        QCOMPARE(got.left(5), bytes({146, 136, 139, 142, 138})); // ΤΙΜΟΛ
    }

    void writesOutsideAnOpenPageAreDropped()
    {
        QTemporaryDir dir;
        RawPrinter p;
        QCOMPARE(p.Write("x", 1), qint64(0));
        QVERIFY(!p.WriteStr(QStringLiteral("x")));
        // An empty line still has a line end to send, so it fails with no page open, unlike the
        // empty string in the next check.
        QVERIFY(!p.WriteLn(QString()));
        QVERIFY(p.WriteStr(QString())); // nothing to write: nothing lost
        QVERIFY(p.EndDoc());            // never began: nothing to close
        QCOMPARE(p.level(), 0);
        p.PrinterName = fileUrl(dir.filePath(QStringLiteral("a.bin")));
        QVERIFY(p.BeginDoc());
        QVERIFY(p.EndDoc());
        QVERIFY(!p.WriteStr(QStringLiteral("after")));
        // A document begun and ended without writing leaves an existing, empty file; the write
        // after EndDoc must not reach it.
        QCOMPARE(readAll(dir.filePath(QStringLiteral("a.bin"))), QByteArray());
    }

    void beginWithoutAPrinterFails()
    {
        RawPrinter p;
        QVERIFY(!p.SetToDefaultPrinter());
        QVERIFY(!p.BeginDoc());
        QCOMPARE(p.level(), 0);
        // A closed port is no printer either.
        QTcpServer probe;
        // Listening for a moment and closing again yields a port number that nothing listens on.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        p.PrinterName = QStringLiteral("socket://127.0.0.1:%1").arg(port);
        QVERIFY(!p.BeginDoc());
        QCOMPARE(p.level(), 0);
    }

    void failedStepResumesOnTheNextBegin()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("later"));
        RawPrinter p;
        p.PrinterName = fileUrl(folder + QStringLiteral("/lp.bin"));
        QVERIFY(!p.BeginDoc()); // the printer opens, the document cannot start
        // The failed begin keeps the level it reached. The next BeginDoc carries on from there to
        // 3, once the missing folder exists.
        QCOMPARE(p.level(), 1);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(p.BeginDoc());
        QCOMPARE(p.level(), 3);
        QVERIFY(p.WriteStr(QByteArray("ok")));
        QVERIFY(p.EndDoc());
        QCOMPARE(readAll(folder + QStringLiteral("/lp.bin")), QByteArray("ok"));
    }

    // Both ways to give up a begun document, destruction and Abort(), must leave no file behind,
    // not even a partial one.
    void abortLeavesNoDocument()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lp.bin"));
        {
            RawPrinter p;
            p.PrinterName = fileUrl(path);
            QVERIFY(p.BeginDoc());
            QVERIFY(p.WriteStr(QByteArray("half")));
            // Going out of scope at level 3 abandons the document.
        }
        QVERIFY(!QFile::exists(path));
        RawPrinter p;
        p.PrinterName = fileUrl(path);
        QVERIFY(p.BeginDoc());
        QVERIFY(p.Abort());
        QCOMPARE(p.level(), 0);
        QVERIFY(!QFile::exists(path));
    }

    void deviceEntryNamesThePrinter_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        // The name is what stands before the first comma, without leading blanks or control
        // characters; the blank inside it stays.
        QTest::newRow("name, driver, port") << QStringLiteral("  Epson LQ,winspool,LPT1:") << QStringLiteral("Epson LQ");
        QTest::newRow("plain name") << QStringLiteral("Oki") << QStringLiteral("Oki");
        QTest::newRow("control characters before") << QStringLiteral("\t\r\nHP,x") << QStringLiteral("HP");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blanks only") << QStringLiteral("   ") << QString();
    }
    void deviceEntryNamesThePrinter()
    {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QCOMPARE(DefaultPrinterName(entry), name);
        RawPrinter p;
        p.DeviceEntry = entry;
        // With an empty entry no other default may step in, which is why initTestCase clears the
        // environment. The call then returns false and the name stays empty.
        QCOMPARE(p.SetToDefaultPrinter(), !name.isEmpty());
        QCOMPARE(p.PrinterName, name);
    }
};

// No test here needs a window, so a core application is enough and no display is required.
QTEST_GUILESS_MAIN(TestRawPrinter)
#include "tst_rawprinter.moc"
