// The catalogue-import, help and web commands: each bound to its form, to an address, or
// shown disabled while what it needs is missing; the one URL opener and what it refuses.
#include "app/model/commands/CommandTable.h"
#include "app/model/commands/MenuTable.h"
#include "app/model/commands/WebAddresses.h"
#include "app/ui/menu/MainMenu.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/model/session/Session.h"
#include "services/model/web/UrlOpener.h"
#include "services/model/web/WebSettings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::menu;

namespace {

// Creates missing parent folders first, so callers can name a file such as "help/pages/p1.html"
// without preparing the folder. An existing file is overwritten. QVERIFY returns from this helper
// alone: after a failed open the test is marked failed, yet the calling function continues.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The starting point for the web tests: each web command gets an address that it accepts, so a
// test can spoil one field and know that the rest stay valid. The insurance address is plain http,
// which keeps that scheme covered too. The update server ends in a slash here, while
// settingsAreReadFromTheWebSection gives one without it; both must lead to a single slash before
// "files/".
web::WebSettings fullSettings()
{
    web::WebSettings s;
    s.makerSite = QStringLiteral("https://www.maker.example/");
    s.updateServer = QStringLiteral("https://update.maker.example/");
    s.supportPage = QStringLiteral("https://www.maker.example/support");
    s.trainingVideos = QStringLiteral("https://www.maker.example/videos");
    s.insuranceFunds = QStringLiteral("http://www.association.example/tameia");
    return s;
}

// The main window's menu with what the web commands read, and every URL handed over.
struct Window {
    // Declaration order matters. Members are built top to bottom, so the window exists before the
    // MDI area that takes it as parent, and both exist, with the session, before the menu that
    // receives their addresses.
    QMainWindow window;
    QMdiArea *mdi = new QMdiArea(&window);
    Session session;
    MainMenu menu{&window, mdi, &session};
    QList<QUrl> opened;
    QStringList messages;

    // The edition number goes both into the session and into build, so the menu and the addresses
    // worked out from the session agree on it. The menu keeps a pointer to the session, so a test
    // may change session fields after construction and a later click sees the new values.
    explicit Window(int programId = 2, const web::WebSettings &settings = fullSettings())
    {
        window.setCentralWidget(mdi);
        session.Program_ID = programId;
        session.Region = QStringLiteral("1");
        session.EXE_VERSION = QStringLiteral("14.0.0.85");
        menu.setMessageSink([this](const QString &text, bool) { messages << text; });
        menu.setWebAddresses(WebAddresses(settings, &session));
        menu.build(programId);
        // The sink is shared by the whole process, so the last one set wins. It stands in for the
        // system's opener: returning true means the page was opened, and no browser starts during
        // the tests. A test that wants a refusal must set its own sink after creating the Window.
        web::UrlOpener::setSink([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    // The sink captures this object, so it has to go before the members do. A destructor body runs
    // before member destruction, so no URL can reach a list that is already gone.
    ~Window() { web::UrlOpener::setSink(nullptr); }
};

} // namespace

// Tests share three things: the temporary folder m_help, which lives as long as the test object,
// the help folder set in HelpInstall, and the sink of UrlOpener. init and cleanup reset the help
// folder around each data row. The sink is reset by the Window destructor, or by hand in the tests
// that use no Window. Files in m_help survive from row to row, so a test must remove what an
// earlier row may have left.
class TestCommandsHelp : public QObject {
    Q_OBJECT
    QTemporaryDir m_help;

    // The help folder is a subfolder, so that a page beside it is outside the help.
    QString helpDir() const { return m_help.filePath("help"); }
    QString helpFile(const QString &name) const { return helpDir() + '/' + name; }
    // Puts a contents page in the help folder, with or without a search page, and makes it the
    // installed help. The old search page is removed first because an earlier row may have written
    // it; otherwise the row without a search page would still find one.
    void installHelp(bool withSearch)
    {
        writeFile(helpFile("index.html"), "<html>contents</html>");
        QFile::remove(helpFile("search.html"));
        if (withSearch)
            writeFile(helpFile("search.html"), "<html>search</html>");
        web::HelpInstall::setFolder(helpDir());
    }

private slots:
    // With an empty folder set, HelpInstall falls back to looking through its candidates, which
    // helpFolderIsFoundInTheWorkstationFolder relies on.
    void init() { web::HelpInstall::setFolder(QString()); }
    // Runs even when a failed check has ended the test early, so the folder of one test does not
    // reach the next.
    void cleanup() { web::HelpInstall::setFolder(QString()); }

    // Every command of the part: what it is bound to, and whether it runs here (no form of
    // the data-exchange subsystem is registered in this program, no help installed).
    void everyCommandIsBoundToAFormAnAddressOrWaits_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("opening");
        QTest::addColumn<QString>("target");
        // Decides the result just for the Url, Launcher and CloseWindow rows. For Form and
        // ClickIfShown rows the test replaces it with the state of the form registry or of the
        // clicked item.
        QTest::addColumn<bool>("enabled");
        for (const CatalogueImport &imp : catalogueImports()) {
            // An item must be looked up in an edition whose menu shows it: the imports in this
            // submenu are checked in edition 1, the others in edition 2.
            const int edition = QLatin1String(imp.submenu) == QLatin1String("ImportsBrimsar") ? 1 : 2;
            // addRow takes a printf-style format, so the item name is passed as an argument and
            // becomes the row name. All imports share one form and differ in their preset, which
            // catalogueImportsKeepTheirFormatAsThePreset checks.
            QTest::addRow("%s", imp.item) << edition << QString::fromLatin1(imp.item) << int(Opening::Form)
                                          << QStringLiteral("TUlvarSkeletoiImportFromFile_Form") << false;
        }
        QTest::newRow("help contents") << 1 << "KoviraHelpContents_btn" << int(Opening::Url) << "HelpContents" << false;
        QTest::newRow("help search") << 1 << "KoviraHelpFind_btn" << int(Opening::Url) << "HelpSearch" << false;
        QTest::newRow("maker's site") << 1 << "VorlaneWeb_btn" << int(Opening::Url) << "MakerSite" << true;
        QTest::newRow("updater") << 1 << "KoviraWebUpdates_btn" << int(Opening::Launcher) << "ShowUpdater" << false;
        QTest::newRow("support page") << 1 << "Support" << int(Opening::Url) << "SupportPage" << true;
        // This item has no address of its own: it clicks the updater item from the row above, so
        // it is enabled exactly when that one is.
        QTest::newRow("update through the updater") << 1 << "Update" << int(Opening::ClickIfShown) << "KoviraWebUpdates_btn"
                                                    << false;
        QTest::newRow("new features") << 1 << "UpdatePdf" << int(Opening::Url) << "NewFeatures" << true;
        QTest::newRow("training videos") << 2 << "UlvarVideos" << int(Opening::Url) << "TrainingVideos" << true;
        QTest::newRow("insurance funds") << 2 << "Tameia" << int(Opening::Url) << "InsuranceFunds" << true;
        QTest::newRow("news check") << 2 << "News" << int(Opening::Launcher) << "News" << false;
        QTest::newRow("backup") << 1 << "backup" << int(Opening::ClickIfShown) << "backup_btn" << false;
        QTest::newRow("scheduler") << 1 << "Scheduler" << int(Opening::ClickIfShown) << "Schedule_btn" << false;
        QTest::newRow("discounts") << 1 << "discounts" << int(Opening::Form) << "Tdiscounts_form" << false;
        QTest::newRow("lens transformation") << 2 << "TransformLenses" << int(Opening::Form)
                                             << "TPrescriptionLensesTransformation_form" << false;
        QTest::newRow("exit") << 1 << "Exit_btn" << int(Opening::CloseWindow) << "" << true;
    }
    void everyCommandIsBoundToAFormAnAddressOrWaits()
    {
        QFETCH(int, edition);
        QFETCH(QString, item);
        QFETCH(int, opening);
        QFETCH(QString, target);
        QFETCH(bool, enabled);
        const CommandBinding *b = findCommand(item);
        // Ends the test here for an unknown item, before the pointer is used below.
        QVERIFY(b);
        QCOMPARE(int(b->opening), opening);
        // A binding keeps its form name and its other targets in different fields. "discounts" is
        // compared through form with "Tdiscounts_form", "Support" through target with
        // "SupportPage", and "Exit_btn" must have an empty target.
        QCOMPARE(opening == int(Opening::Form) ? b->form : b->target, target);
        Window w(edition);
        QVERIFY(w.menu.isShown(item));
        // Forms of other subsystems may exist by now: a form item follows its registration,
        // an item that clicks another follows that one; else not yet available.
        if (opening == int(Opening::Form))
            enabled = FormRegistry::global().has(target);
        else if (opening == int(Opening::ClickIfShown))
            enabled = w.menu.isEnabled(target);
        // The state asked by name and the state of the QAction the user sees must agree, so both
        // are checked.
        QCOMPARE(w.menu.isEnabled(item), enabled);
        QCOMPARE(w.menu.action(item)->isEnabled(), enabled);
    }

    // Rows pair an item with its caption and the format number it must pass. The numbers do not
    // follow the menu order, so an entry that took its number from its position would fail here:
    // SHOW-CASE must give 85.
    void catalogueImportsKeepTheirFormatAsThePreset_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("format");
        QTest::newRow("first") << "LuxotticaImportFromFile_btn" << "Εισαγωγή Προϊόντων LUXOTTICA" << 1;
        QTest::newRow("out of order in the menu") << "SHOWCASEImportFromFile_btn" << "Εισαγωγή Προϊόντων SHOW-CASE" << 85;
        QTest::newRow("first contact lenses") << "BAUSCHLOMBImportFromFile_btn" << "Εισαγωγή Προϊόντων BAUSCH + LOMB" << 80;
        QTest::newRow("general edition") << "BRIMSAR_ELINAImportFromFile_btn" << "Εισαγωγή Προϊόντων ELINA" << 101;
    }
    void catalogueImportsKeepTheirFormatAsThePreset()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(int, format);
        const CommandBinding *b = findCommand(item);
        QVERIFY(b);
        // The count is checked before the first element is read, since a failed QCOMPARE returns.
        // There must be exactly one preset: a call of Set_SP with the format number as its value,
        // for example 1 for LUXOTTICA.
        QCOMPARE(b->presets.size(), 1);
        QCOMPARE(b->presets[0].kind, PresetKind::Call);
        QCOMPARE(b->presets[0].target, QStringLiteral("Set_SP"));
        QCOMPARE(b->presets[0].value.toInt(), format);
        QCOMPARE(findItem(item)->caption, caption);
        // No command passes the format the window also accepts without a menu item.
        for (const CatalogueImport &imp : catalogueImports())
            QVERIFY(imp.format != 42);
    }

    void helpItemsFollowTheInstalledHelp_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("withSearch");
        QTest::addColumn<QString>("contents");
        QTest::addColumn<QString>("search");
        // Without installed help the page names are empty and unused, since the test then expects
        // no URL at all.
        QTest::newRow("not installed: both disabled") << false << false << "" << "";
        QTest::newRow("contents and search pages") << true << true << "index.html" << "search.html";
        QTest::newRow("no search page: search opens the contents") << true << false << "index.html" << "index.html";
    }
    void helpItemsFollowTheInstalledHelp()
    {
        QFETCH(bool, installed);
        QFETCH(bool, withSearch);
        QFETCH(QString, contents);
        QFETCH(QString, search);
        // Help is installed before the Window is created, so the menu is built with the help
        // already in place. In the first row nothing is installed and the empty folder from init
        // stays in force.
        if (installed)
            installHelp(withSearch);
        Window w(1);
        QCOMPARE(w.menu.isEnabled("KoviraHelpContents_btn"), installed);
        QCOMPARE(w.menu.isEnabled("KoviraHelpFind_btn"), installed);
        // click returns false for a disabled item, so the same flag describes both the enabled
        // state and the result of the click.
        QCOMPARE(w.menu.click("KoviraHelpContents_btn"), installed);
        QCOMPARE(w.menu.click("KoviraHelpFind_btn"), installed);
        QList<QUrl> expected;
        if (installed) {
            // The opener hands over the resolved path, and a temporary folder may itself be
            // reached through a link, so the expected path is resolved as well. canonicalFilePath
            // is empty for a folder that does not exist, hence the place inside this branch.
            const QString dir = QFileInfo(helpDir()).canonicalFilePath();
            expected << QUrl::fromLocalFile(dir + '/' + contents) << QUrl::fromLocalFile(dir + '/' + search);
        }
        // The list is compared whole and in click order, contents first and then search. With no
        // search page both entries are index.html.
        QCOMPARE(w.opened, expected);
    }

    void helpFolderIsFoundInTheWorkstationFolder()
    {
        QTemporaryDir station;
        // Asks for the help before the variable is set, so the lookup further down also shows that
        // an earlier answer is not kept.
        QVERIFY(!web::HelpInstall::installed() || !web::HelpInstall::folder().startsWith(station.path()));
        qputenv("KOVIRA_HOME", station.path().toUtf8());
        QVERIFY(!web::HelpInstall::candidates().isEmpty());
        // The workstation folder has to come first among the candidates, so its help wins over any
        // other place that may hold one.
        QCOMPARE(web::HelpInstall::candidates().first(), QDir(station.path()).filePath("help"));
        // The contents page is what turns the candidate into installed help; until now the folder
        // did not exist.
        writeFile(QDir(station.path()).filePath("help/index.html"), "<html/>");
        QCOMPARE(web::HelpInstall::folder(), QFileInfo(QDir(station.path()).filePath("help")).canonicalFilePath());
        qunsetenv("KOVIRA_HOME");
    }

    void webCommandsOpenTheirAddress_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("bannerLink");
        QTest::addColumn<QString>("expected");
        QTest::newRow("maker's site") << 1 << "VorlaneWeb_btn" << "1" << "" << "https://www.maker.example/";
        QTest::newRow("support page") << 1 << "Support" << "1" << "" << "https://www.maker.example/support";
        QTest::newRow("training videos") << 2 << "UlvarVideos" << "1" << "" << "https://www.maker.example/videos";
        QTest::newRow("insurance funds once a banner link is known")
            << 2 << "Tameia" << "1" << "https://banner.example/x" << "http://www.association.example/tameia";
        // The banner link acts as a condition here and is not what opens: once it is known, the
        // item opens the configured insurance address, and without it the click opens nothing.
        QTest::newRow("insurance funds without a banner link: nothing") << 2 << "Tameia" << "1" << "" << "";
        // The address is the update server, "files/", the edition's word with "Update", the
        // version as a folder, and the version again as the file name. Region 1 adds nothing to
        // the name, region 2 adds "_en", and region 3 gives no address.
        QTest::newRow("new features, Greek") << 1 << "UpdatePdf" << "1" << ""
                                             << "https://update.maker.example/files/DrasmereUpdate/14.0.0.85/14.0.0.85.pdf";
        QTest::newRow("new features, English")
            << 2 << "UpdatePdf" << "2" << "" << "https://update.maker.example/files/UlvarUpdate/14.0.0.85/14.0.0.85_en.pdf";
        QTest::newRow("new features, resales edition")
            << 3 << "UpdatePdf" << "1" << "" << "https://update.maker.example/files/UlvarResalesUpdate/14.0.0.85/14.0.0.85.pdf";
        QTest::newRow("new features, other region: nothing") << 1 << "UpdatePdf" << "3" << "" << "";
    }
    void webCommandsOpenTheirAddress()
    {
        QFETCH(int, edition);
        QFETCH(QString, item);
        QFETCH(QString, region);
        QFETCH(QString, bannerLink);
        QFETCH(QString, expected);
        Window w(edition);
        // Region and banner link are changed after the menu was built, so the address must be
        // worked out at the click and not stored earlier.
        w.session.Region = region;
        w.session.BannerLink = bannerLink;
        // The item is enabled and click returns true even in the rows that expect no page. True
        // therefore means that the command ran, not that something opened, and an empty address
        // gives no message either.
        QVERIFY(w.menu.isEnabled(item));
        QVERIFY(w.menu.click(item));
        QCOMPARE(w.opened, expected.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(expected)});
        QCOMPARE(w.messages, QStringList());
    }

    // Checks the address function directly, with a short base and version. Edition 1, region 2 and
    // version 1.2 would give "F/DrasmereUpdate/1.2/1.2_en.pdf". An edition without a word still
    // yields an address, "F/Update/1.2/1.2.pdf", while an empty region yields none.
    void newFeaturesAddressOfEachEdition_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("expected");
        QTest::newRow("retail") << 1 << "1" << "F/DrasmereUpdate/1.2/1.2.pdf";
        QTest::newRow("optical English") << 2 << "2" << "F/UlvarUpdate/1.2/1.2_en.pdf";
        QTest::newRow("unknown edition: empty word") << 7 << "1" << "F/Update/1.2/1.2.pdf";
        QTest::newRow("empty region") << 1 << "" << "";
    }
    void newFeaturesAddressOfEachEdition()
    {
        QFETCH(int, edition);
        QFETCH(QString, region);
        QFETCH(QString, expected);
        QCOMPARE(newFeaturesAddress("F/", edition, region, "1.2"), expected);
    }

    // A setting that is missing or is not a web page leaves its command disabled, and a
    // click by name opens nothing: no local file, no script, no program download.
    void unsafeOrMissingAddressesLeaveTheCommandDisabled_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("address");
        QTest::newRow("missing") << "VorlaneWeb_btn" << "";
        QTest::newRow("local file") << "VorlaneWeb_btn" << "file:///etc/passwd";
        QTest::newRow("script") << "VorlaneWeb_btn" << "javascript:alert(1)";
        QTest::newRow("no scheme") << "VorlaneWeb_btn" << "www.maker.example";
        QTest::newRow("ftp") << "UlvarVideos" << "ftp://maker.example/videos";
        QTest::newRow("support program download") << "Support" << "https://update.maker.example/files/support.exe";
        // The upper-case ending shows that the check for program files ignores case.
        QTest::newRow("support installer") << "Support" << "https://update.maker.example/files/Support.MSI";
        // This setting is only the base of the address, so the check has to hold for the address
        // built from it.
        QTest::newRow("update documents on a local folder") << "UpdatePdf" << "file:///srv/updates/";
    }
    void unsafeOrMissingAddressesLeaveTheCommandDisabled()
    {
        QFETCH(QString, item);
        QFETCH(QString, address);
        web::WebSettings s = fullSettings();
        // Each item reads a different setting, so the bad address goes into the matching field and
        // the others stay valid. The last branch serves UpdatePdf.
        if (item == "VorlaneWeb_btn")
            s.makerSite = address;
        else if (item == "UlvarVideos")
            s.trainingVideos = address;
        else if (item == "Support")
            s.supportPage = address;
        else
            s.updateServer = address;
        // Edition 2 is used because its menu shows all four items; the isShown check below would
        // fail otherwise. A refused address disables an item but does not hide it.
        Window w(2, s);
        QVERIFY(w.menu.isShown(item));
        QVERIFY(!w.menu.isEnabled(item));
        QVERIFY(!w.menu.click(item));
        QCOMPARE(w.opened, QList<QUrl>{});
    }

    void refusedByTheSystemIsReported()
    {
        Window w(1);
        // Set after the Window, whose constructor installs a sink of its own. Returning false
        // plays a system that could not open the page. The click still counts as done, and the
        // failure reaches the user as a message with the address.
        web::UrlOpener::setSink([](const QUrl &) { return false; });
        QVERIFY(w.menu.click("VorlaneWeb_btn"));
        QCOMPARE(w.messages, QStringList{Messages::pageNotOpened("https://www.maker.example/")});
    }

    void settingsAreReadFromTheWebSection()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kovira.ini");
        // The text covers spaces around the equals sign and after the value, Windows line ends,
        // and another section before the one that is read. MakerSite must come back without its
        // surrounding spaces.
        writeFile(path, "[Program]\r\nEdition=2\r\n[web]\r\nMakerSite = https://a.example/ \r\nUpdateServer=https://u.example\r\n"
                        "SupportPage=https://a.example/help\r\nBannerServer=https://b.example\r\nCaFile=/etc/ca.pem\r\n");
        const web::WebSettings s = web::WebSettings::loadFile(path);
        QCOMPARE(s.makerSite, QStringLiteral("https://a.example/"));
        QCOMPARE(s.updateDocuments(), QStringLiteral("https://u.example/files/"));
        QCOMPARE(s.supportPage, QStringLiteral("https://a.example/help"));
        // A key that is not in the file gives an empty string, and so does a whole file that is
        // missing, as the last check shows. Their commands are then disabled, not bound to a
        // default address.
        QCOMPARE(s.trainingVideos, QString());
        QCOMPARE(s.bannerServer, QStringLiteral("https://b.example"));
        QCOMPARE(s.caFile, QStringLiteral("/etc/ca.pem"));
        QCOMPARE(web::WebSettings::loadFile(dir.filePath("missing.ini")).makerSite, QString());
    }

    void openerTakesOnlyWebPagesAndInstalledHelp_data()
    {
        QTest::addColumn<QString>("address"); // "HELP/" stands for the help folder
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://www.maker.example/a?b=1" << true;
        QTest::newRow("http") << "http://www.maker.example/" << true;
        QTest::newRow("help contents") << "HELP/index.html" << true;
        QTest::newRow("help page in a subfolder") << "HELP/pages/p1.html" << true;
        QTest::newRow("help folder itself") << "HELP/" << false;
        QTest::newRow("missing help page") << "HELP/none.html" << false;
        // The page it leads to exists, beside the help folder, so it must be refused for its place
        // and not for being absent.
        QTest::newRow("out of the help folder") << "HELP/../secret.html" << false;
        // By its name this page lies inside the help folder and it can be read, so only following
        // the link to its real place reveals that it is outside.
        QTest::newRow("link out of the help folder") << "HELP/out.html" << false;
        QTest::newRow("other local file") << "file:///etc/hostname" << false;
        QTest::newRow("remote file host") << "file://server/share/index.html" << false;
        QTest::newRow("mailto") << "mailto:info@maker.example" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        // Three slashes leave the host empty, so an accepted scheme alone is not enough.
        QTest::newRow("no host") << "https:///path" << false;
        QTest::newRow("program download") << "https://maker.example/setup.exe" << false;
        QTest::newRow("empty") << "" << false;
    }
    void openerTakesOnlyWebPagesAndInstalledHelp()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        installHelp(false);
        writeFile(helpFile("pages/p1.html"), "<html/>");
        QTemporaryDir outside;
        writeFile(outside.filePath("secret.html"), "secret");
        writeFile(m_help.filePath("secret.html"), "secret"); // beside the help folder
        // m_help is kept between rows and QFile::link does not replace an existing entry, so the
        // link from the previous row is removed first. It must be made anew, because its old
        // target went away with that row's temporary folder.
        QFile::remove(helpFile("out.html"));
        QVERIFY(QFile::link(outside.filePath("secret.html"), helpFile("out.html")));
        QString typed = address;
        if (typed.startsWith("HELP/"))
            typed = QUrl::fromLocalFile(helpDir()).toString() + typed.mid(4);
        QList<QUrl> opened;
        web::UrlOpener::setSink([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        const bool done = web::UrlOpener::openAddress(typed);
        // The sink refers to a local list, so it is removed before the checks, which may return
        // early.
        web::UrlOpener::setSink(nullptr);
        QCOMPARE(done, allowed);
        QCOMPARE(opened.size(), allowed ? 1 : 0);
    }

    // New messages pass only openMail, and only as "mailto:" to real addresses; nothing
    // else reaches the mail program through it.
    void mailOpenerTakesOnlyMailLinks_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("address") << "mailto:orders@maker.example" << true;
        // Encoded line breaks and an encoded "&" are allowed in the body, while the same line
        // break inside an address, a few rows below, is refused because it could start a further
        // mail header.
        QTest::newRow("with subject and body") << "mailto:orders@maker.example?Subject=%CE%A0&Body=a%0D%0Ab%26c" << true;
        QTest::newRow("two addresses") << "mailto:a@maker.example,b@maker.example" << true;
        QTest::newRow("no address") << "mailto:?Subject=x" << false;
        QTest::newRow("not an address") << "mailto:orders" << false;
        QTest::newRow("encoded line break in the address") << "mailto:a@maker.example%0D%0ABcc:x@y.example" << false;
        QTest::newRow("a second @") << "mailto:a@b@maker.example" << false;
        QTest::newRow("web page") << "https://www.maker.example/" << false;
        QTest::newRow("local file") << "file:///etc/hostname" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
    }
    void mailOpenerTakesOnlyMailLinks()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QList<QUrl> opened;
        web::UrlOpener::setSink([&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        // Reads the address in its encoded form, so escapes such as %0D%0A reach the opener as
        // escapes of the link itself.
        const QUrl url = QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode);
        const bool done = web::UrlOpener::openMail(url);
        // The web opener still refuses every mail link.
        const bool asPage = web::UrlOpener::open(url);
        web::UrlOpener::setSink(nullptr);
        QCOMPARE(done, allowed);
        // Both openers feed the same list, so the expected size adds their results. An accepted
        // mail link gives 1 + 0, the https row gives 0 + 1, and a local file gives 0.
        QCOMPARE(opened.size(), (allowed ? 1 : 0) + (asPage ? 1 : 0));
        if (address.startsWith(QLatin1String("mailto")))
            QVERIFY(!asPage);
    }
};

// The tests create windows and actions, so they need the application object that this macro sets
// up. The .moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestCommandsHelp)
#include "tst_commands_help.moc"
