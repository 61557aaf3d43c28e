// The program's update from the update server, against a real HTTPS server on 127.0.0.1:
// the manifest per edition, the announced build's link, the English package, a plain-HTTP
// address refused; the server down, a 404, garbage, a cut connection, an HTML page and an
// oversize package, each with its Greek message and nothing outside Temp; the resolver's
// codes; the progress texts; and the swap by the helper: a signed package installed with
// the old program kept, tampered, unsigned and truncated ones refused with nothing unpacked,
// hostile entries kept out of the folder.
#include "admin/model/PackageSwap.h"
#include "admin/model/UpdateServer.h"
#include "services/model/net/UpdateFetch.h"
#include "tests/admin/UpdateTestKit.h"

#include <QDirIterator>
#include <QTcpServer>
#include <QTest>

#include <netdb.h>

using namespace kovira;
using namespace kovira::admin::update;
using test::ZipEntry;

namespace {

// Every file under a folder (relative names), links included.
QStringList filesUnder(const QString &folder)
{
    QStringList out;
    // Hidden and System bring in dot files and broken links too, so a stray file of such a kind
    // can't escape the comparisons.
    QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order. Sorting goes by character code, so capitals come first:
    // Temp/New_Version_kovira, then its .sig, then kovira. The expected lists below are written in
    // that order.
    out.sort();
    return out;
}

// The keys are edition numbers: 1 has version 14.00 and 2 has 15.10, each with its own link. There
// is no key 3, which manifestFailures uses for an edition the manifest doesn't know.
QByteArray manifest()
{
    return "[CurrentVersions]\r\n1=14.00\r\n2=15.10\r\n[DownloadURL]\r\n1=https://a.example/files/retail.exe\r\n"
           "2=https://a.example/files/optics.exe\r\n";
}

} // namespace

// One HTTPS server, one key pair and one program folder serve all tests. Files put on the server
// stay there from test to test, while init() clears the download folder before each one.
class TestUpdateServer : public QObject {
    Q_OBJECT

    test::UpdateTestServer m_server;
    // Signs the published packages; its public half is what the client and the swap helper check
    // them against.
    test::KeyPair m_key;
    QTemporaryDir m_home;

    // The program has a subfolder of its own, so listing prog shows exactly the program and
    // whatever a download left in Temp beside it.
    QString program() const { return m_home.filePath(QStringLiteral("prog/kovira")); }
    // The fetcher is given the test server's CA file, so the connection is checked against that
    // certificate. The key is a parameter so that a test can pass an empty one.
    UpdateClient client(const QByteArray &key) const { return UpdateClient(net::updateFetch(m_server.caFile()), program(), key); }
    UpdateClient client() const { return client(m_key.publicPem()); }
    // Signed package of the new program (and a library beside it).
    QByteArray package() const
    {
        // Built anew on each call. The download test compares the received file with a second
        // call, so the same entries have to give the same bytes.
        return test::makeZip({{QStringLiteral("kovira"), "#!/bin/sh\necho new\n", 0755}, {QStringLiteral("lib/libnew.so"), "lib", 0644}});
    }
    // Puts the package on the server and, unless told otherwise, a signature of exactly these
    // bytes under the same name plus .sig. QVERIFY returns from this helper only, so after a
    // failure here the calling test still goes on.
    void publish(const QString &name, const QByteArray &zip, bool signedToo = true)
    {
        QVERIFY(m_server.put(name, zip));
        if (signedToo)
            QVERIFY(m_server.put(name + QStringLiteral(".sig"), m_key.sign(zip)));
    }

private slots:
    void initTestCase()
    {
        // The server's own setup error is checked first, so that a failed preparation is reported
        // with its text and not as a failed start. A failure in initTestCase makes Qt Test skip
        // all the tests.
        QVERIFY2(m_server.error().isEmpty(), qPrintable(m_server.error()));
        QVERIFY(m_server.start());
        QVERIFY(m_server.put(QStringLiteral("files/CurrVer.txt"), manifest()));
        QVERIFY(test::writeFile(program(), "#!/bin/sh\necho old\n"));
    }
    void init()
    {
        // init() runs before every test function and every data row, so a package downloaded by
        // one row can't appear in the file list of the next.
        QDir(m_home.filePath(QStringLiteral("prog/Temp"))).removeRecursively();
    }

    void manifestPerEdition_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("url");
        // The manifest's 14.00 is expected back as 1400 and 15.10 as 1510, without the point.
        QTest::newRow("retail") << 1 << "1400" << "https://a.example/files/retail.exe";
        QTest::newRow("optics") << 2 << "1510" << "https://a.example/files/optics.exe";
    }
    void manifestPerEdition()
    {
        QFETCH(int, edition);
        QFETCH(QString, version);
        QFETCH(QString, url);
        // The client gets the base address alone and finds files/CurrVer.txt under it by itself.
        const auto r = client().fetchManifest(m_server.url(), edition);
        QVERIFY2(r.message.isEmpty(), qPrintable(r.message));
        QCOMPARE(r.manifest.version, version);
        QCOMPARE(r.manifest.url, url);
    }

    // The server column is a path added to the server's address, except for http and closed, which
    // the test turns into addresses of another kind. The first row has a good address, so only the
    // unknown edition can make it fail.
    void manifestFailures_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("edition");
        QTest::newRow("edition without keys") << "" << 3;
        QTest::newRow("404") << "missing/" << 1;
        QTest::newRow("random bytes") << "garbage/" << 1;
        QTest::newRow("plain http") << "http" << 1;
        QTest::newRow("closed port") << "closed" << 1;
    }
    void manifestFailures()
    {
        QFETCH(QString, server);
        QFETCH(int, edition);
        QByteArray noise(4096, '\0');
        // Fixed noise, the same on every run: byte 0 is 13, and byte 1 is 7932 % 256 = 252. As
        // 7919 is odd, each stretch of 256 bytes holds every byte value once.
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 256);
        QVERIFY(m_server.put(QStringLiteral("garbage/files/CurrVer.txt"), noise));
        QString address = m_server.url(server);
        // Host and port stay the same and just the scheme changes.
        if (server == QLatin1String("http"))
            address = m_server.url().replace(QStringLiteral("https://"), QStringLiteral("http://"));
        // Listening without a port number lets the system pick a free one. Closing the probe
        // leaves an address on which nothing answers.
        if (server == QLatin1String("closed")) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            address = QStringLiteral("https://127.0.0.1:%1/").arg(probe.serverPort());
            probe.close();
        }
        const auto r = client().fetchManifest(address, edition);
        // All the failures share one message; the cause isn't told apart for the user.
        QCOMPARE(r.message, text::manifestFailed());
        QVERIFY(!r.manifest.ok);
        // Reading the manifest must not even create the download folder, whichever way it fails.
        QVERIFY(!QFileInfo::exists(client().tempFolder()));
    }

    // Region 2 asks for the English package: _en goes in before .exe, so k.exe.zip becomes
    // k_en.exe.zip, while k.zip has no .exe and stays as it is. An announced build replaces the
    // given address altogether.
    void packageAddressRules_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("region");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<QString>("expected");
        QTest::newRow("as given") << "https://u.example/files/k.exe" << "1" << false << "https://u.example/files/k.exe";
        QTest::newRow("english") << "https://u.example/files/k.exe.zip" << "2" << false << "https://u.example/files/k_en.exe.zip";
        QTest::newRow("english without exe") << "https://u.example/files/k.zip" << "2" << false << "https://u.example/files/k.zip";
        QTest::newRow("www dropped") << "http://www.u.example/k.exe" << "1" << false << "http://u.example/k.exe";
        QTest::newRow("announced build") << "https://u.example/k.exe" << "1" << true << "https://b.example/build27.zip";
    }
    void packageAddressRules()
    {
        QFETCH(QString, url);
        QFETCH(QString, region);
        QFETCH(bool, announced);
        QFETCH(QString, expected);
        // The announced link is passed in every row, so the rows with announced false also prove
        // that it's ignored then.
        QCOMPARE(packageAddress(url, region, announced, QStringLiteral("https://b.example/build27.zip")), expected);
    }

    // The first call has everything an announcement needs. Each of the others changes one
    // argument: the flag to 0, the announced build to 25, equal to the other one, or the link to
    // empty. Any one of these is enough for no.
    void announcedBuild()
    {
        QVERIFY(newerBuildAnnounced(QStringLiteral("1"), QStringLiteral("27"), QStringLiteral("25"), QStringLiteral("https://b/x")));
        QVERIFY(!newerBuildAnnounced(QStringLiteral("0"), QStringLiteral("27"), QStringLiteral("25"), QStringLiteral("https://b/x")));
        QVERIFY(!newerBuildAnnounced(QStringLiteral("1"), QStringLiteral("25"), QStringLiteral("25"), QStringLiteral("https://b/x")));
        QVERIFY(!newerBuildAnnounced(QStringLiteral("1"), QStringLiteral("27"), QStringLiteral("25"), QString()));
    }

    // The codes are those of getaddrinfo. Just EAI_NONAME blames the host name; a resolver that
    // can't answer counts as no internet, and 0 gives no message.
    void pingCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such name") << int(EAI_NONAME) << text::badPingHost();
        QTest::newRow("try again") << int(EAI_AGAIN) << text::noInternet();
        QTest::newRow("resolver failed") << int(EAI_FAIL) << text::noInternet();
        QTest::newRow("resolved") << 0 << QString();
    }
    void pingCodes()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QCOMPARE(pingMessage(code), message);
    }
    void pingResolvesLocalhost()
    {
        const Ping p = pingCheck(QStringLiteral("localhost"));
        QVERIFY(p.ok);
        QVERIFY(p.message.isEmpty());
        // The .invalid domain is reserved and never resolves. Which message comes back depends on
        // the machine's resolver, so the test asks only that there is one.
        const Ping bad = pingCheck(QStringLiteral("no-such-host.invalid"));
        QVERIFY(!bad.ok);
        QVERIFY(!bad.message.isEmpty());
    }

    // The speed is bytes * 1000 / ms: 1,234,567 bytes in 500 ms give 2,469,134 a second. One byte
    // in 5000 ms is less than one a second and shows no speed, and 0 ms must not lead to a
    // division.
    void progressTexts_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("bytesShown");
        QTest::addColumn<QString>("speedShown");
        QTest::newRow("nothing yet") << qint64(0) << qint64(0) << "Bytes : " << "";
        QTest::newRow("999") << qint64(999) << qint64(1000) << "Bytes : 999" << "Ταχύτητα : 999 Byte/Sec";
        QTest::newRow("1,234,567") << qint64(1234567) << qint64(500) << "Bytes : 1,234,567" << "Ταχύτητα : 2,469,134 Byte/Sec";
        QTest::newRow("slower than a byte a second") << qint64(1) << qint64(5000) << "Bytes : 1" << "";
    }
    void progressTexts()
    {
        QFETCH(qint64, bytes);
        QFETCH(qint64, ms);
        QFETCH(QString, bytesShown);
        QFETCH(QString, speedShown);
        QCOMPARE(bytesText(bytes), bytesShown);
        QCOMPARE(speedText(bytes, ms), speedShown);
    }

    void signedPackageDownloads()
    {
        publish(QStringLiteral("files/good.zip"), package());
        qint64 seen = 0;
        // The first callback argument is the number of bytes so far; returning true lets the
        // download go on.
        const auto d = client().download(m_server.url(QStringLiteral("files/good.zip")), [&](qint64 got, qint64) {
            seen = got;
            return true;
        });
        QVERIFY2(d.ok, qPrintable(d.message));
        QCOMPARE(test::readFile(d.package), package());
        // The last progress call must report the whole package, or the display would stop short of
        // the end.
        QCOMPARE(seen, qint64(package().size()));
        // The package is stored under a fixed name whatever it was called on the server, with its
        // signature beside it, because the helper checks the signature again before the swap.
        QCOMPARE(filesUnder(m_home.filePath(QStringLiteral("prog"))),
                 (QStringList{QStringLiteral("Temp/New_Version_kovira"), QStringLiteral("Temp/New_Version_kovira.sig"), QStringLiteral("kovira")}));
    }

    // Each file differs from a good package in one respect, so the message shows which check
    // refused it. The cancelled row uses the good package itself, which leaves the callback as the
    // only reason to stop.
    void badDownloads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("404") << "files/none.zip" << text::noInternet();
        QTest::newRow("cut half-way") << "files/cut.zip" << text::noInternet();
        QTest::newRow("unsigned") << "files/unsigned.zip" << text::notSigned();
        QTest::newRow("tampered") << "files/tampered.zip" << text::notSigned();
        QTest::newRow("html page") << "files/page.html" << text::notAPackage();
        QTest::newRow("oversize") << "files/big.zip" << text::tooLarge();
        QTest::newRow("entry with ..") << "files/dotdot.zip" << text::unsafePackage();
        QTest::newRow("absolute entry") << "files/absolute.zip" << text::unsafePackage();
        QTest::newRow("link entry") << "files/link.zip" << text::unsafePackage();
        QTest::newRow("cancelled") << "files/good.zip" << text::cancelled();
    }
    void badDownloads()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        // Every row publishes all the files but downloads just the one it names.
        publish(QStringLiteral("files/good.zip"), package());
        publish(QStringLiteral("files/cut.zip"), package());
        QVERIFY(m_server.dropHalfway(QStringLiteral("files/cut.zip")));
        publish(QStringLiteral("files/unsigned.zip"), package(), false);
        QByteArray tampered = package();
        // The signature is made before the change. Flipping the lowest bit of the middle byte
        // keeps the length, so only the signature check can notice it.
        QVERIFY(m_server.put(QStringLiteral("files/tampered.zip.sig"), m_key.sign(tampered)));
        tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 1);
        QVERIFY(m_server.put(QStringLiteral("files/tampered.zip"), tampered));
        // The page carries a valid signature, so it's refused for not being a package and not for
        // a missing signature.
        publish(QStringLiteral("files/page.html"), "<html><body>Not found</body></html>");
        // Noise hardly compresses, so the zip stays far above the 4096 byte limit set below even
        // if makeZip packs its entries. The unsigned multiplication wraps around by definition,
        // which keeps the bytes the same on each run.
        QByteArray noise(300000, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 2654435761u) >> 13);
        publish(QStringLiteral("files/big.zip"), test::makeZip({{QStringLiteral("kovira"), noise, 0755}}));
        // These three are properly signed as well, so it's the entry names and the link that get
        // them refused. The fourth field makes an entry a link and its data the target.
        publish(QStringLiteral("files/dotdot.zip"), test::makeZip({{QStringLiteral("kovira"), "new", 0755}, {QStringLiteral("../evil"), "x"}}));
        publish(QStringLiteral("files/absolute.zip"), test::makeZip({{QStringLiteral("/tmp/evil"), "x"}}));
        publish(QStringLiteral("files/link.zip"), test::makeZip({{QStringLiteral("kovira"), "/etc/passwd", 0777, true}}));

        UpdateClient c = client();
        // A low limit keeps the oversize file small; the ordinary test packages must stay under
        // it, or they would fail with the wrong message.
        c.maxPackageBytes = 4096;
        // Returning false cancels. That happens for good.zip alone; the other files have to fail
        // by themselves.
        const auto d = c.download(m_server.url(name), [&](qint64, qint64) { return name != QLatin1String("files/good.zip"); });
        QVERIFY(!d.ok);
        QCOMPARE(d.message, message);
        // Nothing written: the program folder holds the program alone.
        QCOMPARE(filesUnder(m_home.filePath(QStringLiteral("prog"))), QStringList{QStringLiteral("kovira")});
    }

    // The package and its signature are in order; the client's empty key is the sole reason for
    // the refusal.
    void noKeyNoDownload()
    {
        publish(QStringLiteral("files/good.zip"), package());
        const auto d = client(QByteArray()).download(m_server.url(QStringLiteral("files/good.zip")));
        QCOMPARE(d.message, text::noKey());
        QCOMPARE(filesUnder(m_home.filePath(QStringLiteral("prog"))), QStringList{QStringLiteral("kovira")});
    }

    // The helper's swap, in a program folder of its own: waits for the program to end,
    // keeps the old program, unpacks, starts the new one.
    void swapInstallsSignedPackage()
    {
        // The files lie where a finished download leaves them: the package and its .sig in Temp,
        // under the program's folder.
        QTemporaryDir home;
        const QString prog = home.filePath(QStringLiteral("kovira"));
        QVERIFY(test::writeFile(prog, "old"));
        const QByteArray zip = package();
        QVERIFY(test::writeFile(home.filePath(QStringLiteral("Temp/New_Version_kovira")), zip));
        QVERIFY(test::writeFile(home.filePath(QStringLiteral("Temp/New_Version_kovira.sig")), m_key.sign(zip)));
        QVERIFY(test::writeFile(home.filePath(QStringLiteral("key.pem")), m_key.publicPem()));
        QProcess running;
        // A short sleep plays the old program that is still shutting down when the helper starts.
        running.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0.5")});
        QVERIFY(running.waitForStarted());

        SwapRequest r;
        r.program = prog;
        r.package = home.filePath(QStringLiteral("Temp/New_Version_kovira"));
        r.signatureFile = r.package + QStringLiteral(".sig");
        r.publicKeyFile = home.filePath(QStringLiteral("key.pem"));
        r.waitPid = running.processId();
        r.arguments = {QStringLiteral("--after-update")};
        SwapRequest parsed;
        // The request goes to the helper as command line arguments. The swap below uses the parsed
        // copy, so a signature or key path lost on the way would make it fail too.
        QVERIFY(parseHelperArguments(helperArguments(r), &parsed));
        QCOMPARE(parsed.program, r.program);
        QCOMPARE(parsed.package, r.package);
        QCOMPARE(parsed.waitPid, r.waitPid);
        QCOMPARE(parsed.arguments, r.arguments);

        QStringList started;
        // Starts as true, so the test also fails if the start callback is never called.
        bool stillRunning = true;
        const SwapResult result = swapProgram(parsed, [&](const QString &program, const QStringList &arguments) {
            // QProcess may still report a child as running after it has ended, until it has looked
            // again. waitForFinished(0) makes it look without waiting and returns true once the
            // child is gone.
            stillRunning = running.state() != QProcess::NotRunning && !running.waitForFinished(0);
            started << program << arguments;
            return true;
        });
        running.waitForFinished();
        QCOMPARE(result, SwapResult::Started);
        QCOMPARE(started, (QStringList{prog, QStringLiteral("--after-update")}));
        QVERIFY(!stillRunning);
        QCOMPARE(test::readFile(prog), QByteArray("#!/bin/sh\necho new\n"));
        // The new file needs the 0755 mode of its zip entry, or the updated program couldn't be
        // started.
        QVERIFY(QFileInfo(prog).isExecutable());
        QCOMPARE(test::readFile(home.filePath(QStringLiteral("lib/libnew.so"))), QByteArray("lib"));
        QCOMPARE(test::readFile(home.filePath(QStringLiteral("Temp/Old_Version_kovira"))), QByteArray("old"));
    }

    void swapRefuses_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::addColumn<QString>("how"); // signed, unsigned, tampered, truncated
        QTest::addColumn<int>("result");
        const QByteArray good = package();
        QTest::newRow("unsigned") << good << "unsigned" << int(SwapResult::NotSigned);
        QTest::newRow("tampered") << good << "tampered" << int(SwapResult::NotSigned);
        QTest::newRow("truncated") << good << "truncated" << int(SwapResult::NotSigned);
        // The first .. cancels a and the second climbs out of the program folder, so the file
        // would land in its parent. The end of swapRefuses looks for it there.
        QTest::newRow("entry with ..")
            << test::makeZip({{QStringLiteral("kovira"), "new", 0755}, {QStringLiteral("a/../../evil"), "x"}}) << "signed"
            << int(SwapResult::BadPackage);
        // The harmless kovira entry comes first: a helper that unpacked entry by entry would have
        // replaced the program before reaching the bad one.
        QTest::newRow("absolute entry") << test::makeZip({{QStringLiteral("kovira"), "new", 0755}, {QStringLiteral("/tmp/evil-kovira"), "x"}})
                                        << "signed" << int(SwapResult::BadPackage);
        QTest::newRow("link out") << test::makeZip({{QStringLiteral("kovira"), "new", 0755}, {QStringLiteral("out"), "/etc", 0777, true}})
                                  << "signed" << int(SwapResult::BadPackage);
    }
    void swapRefuses()
    {
        QFETCH(QByteArray, zip);
        QFETCH(QString, how);
        QFETCH(int, result);
        QTemporaryDir home;
        const QString prog = home.filePath(QStringLiteral("kovira"));
        QVERIFY(test::writeFile(prog, "old"));
        // The signature always belongs to the untouched zip; the cases then change either the
        // signature or the bytes that are served.
        QByteArray signature = m_key.sign(zip);
        QByteArray served = zip;
        // The .sig file is still written below, but with no content.
        if (how == QLatin1String("unsigned"))
            signature.clear();
        if (how == QLatin1String("tampered"))
            served[served.size() / 3] = char(served[served.size() / 3] ^ 0x20);
        // Drops the second half, so the signature no longer fits what is left.
        if (how == QLatin1String("truncated"))
            served.chop(served.size() / 2);
        QVERIFY(test::writeFile(home.filePath(QStringLiteral("Temp/New_Version_kovira")), served));
        QVERIFY(test::writeFile(home.filePath(QStringLiteral("Temp/New_Version_kovira.sig")), signature));
        QVERIFY(test::writeFile(home.filePath(QStringLiteral("key.pem")), m_key.publicPem()));
        SwapRequest r;
        r.program = prog;
        r.package = home.filePath(QStringLiteral("Temp/New_Version_kovira"));
        r.signatureFile = r.package + QStringLiteral(".sig");
        r.publicKeyFile = home.filePath(QStringLiteral("key.pem"));
        bool started = false;
        // The assignment yields true, so the callback notes that it was called and reports a
        // successful start at once.
        QCOMPARE(int(swapProgram(r, [&](const QString &, const QStringList &) { return started = true; })), result);
        QVERIFY(!started);
        QCOMPARE(test::readFile(prog), QByteArray("old"));
        // No unpacked file and no Old_Version_kovira either: the refusal comes before the old
        // program is set aside.
        QCOMPARE(filesUnder(home.path()), (QStringList{QStringLiteral("Temp/New_Version_kovira"), QStringLiteral("Temp/New_Version_kovira.sig"),
                                                     QStringLiteral("key.pem"), QStringLiteral("kovira")}));
        // The absolute entry and the climbing one are looked for at the places where they would
        // have landed, outside the listed folder.
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/evil-kovira")));
        QVERIFY(!QFileInfo::exists(QFileInfo(home.path()).absolutePath() + QStringLiteral("/evil")));
    }

    // A program that does not end in time is not overwritten.
    void swapWaitsWithinItsLimit()
    {
        QTemporaryDir home;
        const QString prog = home.filePath(QStringLiteral("kovira"));
        QVERIFY(test::writeFile(prog, "old"));
        QProcess running;
        running.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
        QVERIFY(running.waitForStarted());
        // No package or key is named, so StillRunning also shows that the helper waits before it
        // looks at the package.
        SwapRequest r;
        r.program = prog;
        r.waitPid = running.processId();
        // One second against a process that sleeps for 30, so the limit is sure to run out first.
        r.waitSeconds = 1;
        QCOMPARE(swapProgram(r, [](const QString &, const QStringList &) { return true; }), SwapResult::StillRunning);
        running.kill();
        running.waitForFinished();
        QCOMPARE(test::readFile(prog), QByteArray("old"));
    }
};

// No window is needed, so the tests run on a QCoreApplication without a display.
QTEST_GUILESS_MAIN(TestUpdateServer)
#include "tst_update_server.moc"
