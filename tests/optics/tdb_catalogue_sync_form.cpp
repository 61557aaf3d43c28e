// The synchronisation window over an SQLite catalogue file: the lists it opens, a link
// typed into "Α.Α SRV" (a key the catalogue lacks is refused), a run in its thread with the
// check list growing by seven items a run, and a catalogue that cannot be reached.
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "optics/ui/ManufacturersConnect2VorlaneServer.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QListWidget>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
// Greek text in this file goes through UTF-8 decoding here, so comparisons with what the form
// shows hold only while the source is saved as UTF-8.
QString s(const char *text) { return QString::fromUtf8(text); }
// Filled by answerYes, a plain function with no access to the test object, hence the file scope.
// init empties it so a test sees only its own boxes.
QStringList g_boxes;
// Takes the place of the real message box, so a run never waits for a user. Only the second
// argument is recorded; checks on g_boxes can't match the other texts.
int answerYes(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    g_boxes << big;
    return mrYes;
}
} // namespace

class TestCatalogueSyncForm : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Declared after m_tdb so that implicit destruction also releases the module before the
    // database.
    std::unique_ptr<DataModule> m_module;
    Session m_session;
    CompanyFixture a;
    QTemporaryDir m_dir;
    QString m_file;

    Database &db() { return m_tdb->db(); }
    // Writes a system parameter for the test company under program 1, although the session runs as
    // program 2. The code is read as Latin-1, so keep it to plain ASCII names.
    void parameter(const char *code, const QString &value)
    {
        db().exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_program_id, parameter_code, parameter_Value1)"
                                 " VALUES (:c, 'system', 1, :code, :v)"),
                  {{QStringLiteral("c"), a.company}, {QStringLiteral("code"), QString::fromLatin1(code)}, {QStringLiteral("v"), value}});
    }

private slots:
    // Qt Test calls this before each test function. The same object serves them all, so everything
    // a test may have changed is rebuilt here.
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_session = Session{};
        m_session.Company_ID = int(a.company);
        m_session.User_ID = int(a.user);
        m_session.Program_ID = 2;
        Session::setCurrent(&m_session);
        m_module = std::make_unique<DataModule>(m_session, InstallationSettings{});
        m_module->adoptMain(m_tdb->connect());
        DataModule::setInstance(m_module.get());
        setMessageBoxHandler(&answerYes);
        g_boxes.clear();
        // m_dir is shared by the tests, so the millisecond stamp gives each its own file; the
        // plain CREATE TABLE statements below would fail on a catalogue that already has the
        // tables.
        m_file = m_dir.path() + QStringLiteral("/catalog%1.db").arg(QDateTime::currentMSecsSinceEpoch());
        auto w = Database::open(ConnectionSettings::sqlite(m_file));
        w->execScript(QStringLiteral(
            "CREATE TABLE ProductsManufacturers (Manufacturer_id INTEGER PRIMARY KEY, Manufacturer_name TEXT, Manufacturer_Company_ID INTEGER, Manufacturer_isActive INTEGER);\n"
            "CREATE TABLE ProductsManufacturersTypes (ManufacturerType_id INTEGER PRIMARY KEY, ManufacturerType_ProductManufacturer_id INTEGER, ManufacturerType_Title TEXT,"
            " ManufacturerType_Category TEXT, ManufacturerType_Shortcut TEXT, ManufacturerType_Diathlash NUMERIC, ManufacturerType_isActive INTEGER);\n"
            "CREATE TABLE GlsAdds (GlAdd_id INTEGER PRIMARY KEY, GlAdd_Manufacturer_id INTEGER, GlAdd_Title TEXT, GlAdd_SRV_Date TEXT);\n"
            "CREATE TABLE GlsAddsConnect (GlAddConnect_id INTEGER PRIMARY KEY, GlAddConnect_GlAdd_id INTEGER, GlAddConnect_manufacturerType_id INTEGER,"
            " GlAddConnect_price NUMERIC, GlAddConnect_percentage NUMERIC, GlAddConnect_SRV_Date TEXT);\n"
            "CREATE TABLE GlsCategories (GlCategory_id INTEGER PRIMARY KEY, GlCategory_Manufacturer_id INTEGER, GlCategory_Title TEXT, GlCategory_SRV_Date TEXT);\n"
            "CREATE TABLE GlsCategoriesConnect (GlCategoryConnect_id INTEGER PRIMARY KEY, GlCategoryConnect_GlCategory_id INTEGER,"
            " GlCategoryConnect_manufacturerType_id INTEGER, GlCategoryConnect_SRV_Date TEXT);\n"
            "CREATE TABLE GlsPrices (GlPrice_id INTEGER PRIMARY KEY, GlPrice_GlCategory_id INTEGER, GlPrice_manufacturerType_id INTEGER, GlPrice_DiametrosFrom INTEGER,"
            " GlPrice_DiametrosTo INTEGER, GlPrice_Sph NUMERIC, GlPrice_Cyl00_lianikhs NUMERIC, GlPrice_Cyl02_lianikhs NUMERIC, GlPrice_Cyl24_lianikhs NUMERIC,"
            " GlPrice_Cyl46_lianikhs NUMERIC, GlPrice_Cyl68_lianikhs NUMERIC, GlPrice_Cyl00_xodrikhs NUMERIC, GlPrice_Cyl02_xodrikhs NUMERIC,"
            " GlPrice_Cyl24_xodrikhs NUMERIC, GlPrice_Cyl46_xodrikhs NUMERIC, GlPrice_Cyl68_xodrikhs NUMERIC, GlPrice_SRV_Date TEXT);\n"));
        // Hoya will be linked by hand to the local HOYA; Essilor has no local counterpart, so a
        // run has to add it.
        w->exec(QStringLiteral("INSERT INTO ProductsManufacturers VALUES (10, 'Hoya', :c, 1), (11, 'Essilor', :c, 1)"), {{QStringLiteral("c"), a.company}});
        w->exec(QStringLiteral("INSERT INTO ProductsManufacturersTypes VALUES (100, 10, 'Single', 'Οργανικά', 'S', 1.5, 1)"));
        // The price hangs on type 100, which hangs on manufacturer 10. Columns not named here stay
        // NULL.
        w->exec(QStringLiteral("INSERT INTO GlsPrices (GlPrice_id, GlPrice_manufacturerType_id, GlPrice_DiametrosFrom, GlPrice_Sph, GlPrice_SRV_Date)"
                               " VALUES (1, 100, 60, 2, '2026-01-01 10:00:00.000')"));
        // The marker in the server parameter goes with a file path in the database parameter. Both
        // must be stored before a test opens the form.
        parameter("VorlaneProductsServer", QString::fromLatin1(ConnectionSettings::EmbeddedMarker));
        parameter("VorlaneProductsDatabase", m_file);
        // No manufacturer_SRV_id is given, so the row starts unlinked. The capitals differ from
        // the catalogue's spelling, which lets the test see the name being overwritten.
        db().exec(QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, 'HOYA')"), {{QStringLiteral("c"), a.company}});
    }
    // Runs after a failed test too. The global pointers are cleared before the objects behind them
    // are destroyed.
    void cleanup()
    {
        setMessageBoxHandler(nullptr);
        DataModule::setInstance(nullptr);
        Session::setCurrent(nullptr);
        m_module.reset();
        m_tdb.reset();
    }

    void typedLinkAndTwoRuns()
    {
        auto *form = new TManufacturersConnect2VorlaneServer_form;
        QStringList said;
        form->say = [&](const QString &text) { said << text; };
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->centralManufacturers()->rowCount(), 2);
        QCOMPARE(form->localManufacturers()->rowCount(), 1);
        // Reads the database on each call, so the checks cover the stored link and not just the
        // cell's text.
        const auto link = [&] { return db().scalar(QStringLiteral("SELECT manufacturer_SRV_id FROM ProductsManufacturers WHERE manufacturer_name = 'HOYA'")); };
        // Setting the item's text emits the table's change signal, as typing would. The catalogue
        // holds only 10 and 11, so 999 brings one message and the link stays NULL.
        form->localManufacturers()->item(0, 2)->setText(QStringLiteral("999"));
        QCOMPARE(said.size(), 1);
        QVERIFY(link().isNull());
        // A known key is stored at once, before any run, and the message count staying at 1 shows
        // it was accepted silently.
        form->localManufacturers()->item(0, 2)->setText(QStringLiteral("10"));
        QCOMPARE(said.size(), 1);
        QCOMPARE(link().toLongLong(), 10);

        // Found by object name: renaming the box in the form makes findChild return null here.
        form->findChild<QCheckBox *>(QStringLiteral("SyncGls"))->setChecked(true);
        // The second pass repeats the run on data already synchronised, so the row counts below
        // would expose duplicates.
        for (int run = 1; run <= 2; ++run) {
            // The spy must exist before the click, or an early signal could be missed. A new one
            // per pass keeps the first run's signal out of the second wait.
            QSignalSpy finished(form, &TManufacturersConnect2VorlaneServer_form::runFinished);
            form->UpdateAllClick();
            QVERIFY(form->running());
            QVERIFY(finished.wait(20000));
            // The list is not emptied between runs: 7 items after the first, 14 after the second.
            QCOMPARE(form->checkList()->count(), 7 * run);
        }
        for (int i = 0; i < form->checkList()->count(); ++i)
            QCOMPARE(form->checkList()->item(i)->checkState(), Qt::Checked);
        // One linked row updated plus Essilor inserted once makes 2. A third row would mean the
        // link was ignored or the second run inserted again.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsManufacturers WHERE manufacturer_company_id = :c"), {{QStringLiteral("c"), a.company}}).toInt(), 2);
        QCOMPARE(db().scalar(QStringLiteral("SELECT manufacturer_name FROM ProductsManufacturers WHERE manufacturer_SRV_id = 10")).toString(), QStringLiteral("Hoya"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM GlsPrices")).toInt(), 1);
        QVERIFY(g_boxes.contains(s("Μπορείτε να δείτε τους νέους τύπους."))); // the first run's new type
        // Boxes accumulate over both runs, so this proves that at least one of them reported
        // success, not each.
        QVERIFY(g_boxes.contains(s("Η διαδικασία ολοκληρώθηκε επιτυχώς,")));
        form->close();
    }

    void unreachableCatalogueClosesTheWindow()
    {
        // init has just created the file, and the parameters still point to its path.
        QFile::remove(m_file);
        // QPointer turns null when the form is deleted, so the test can watch for that without
        // touching a dangling pointer.
        QPointer<TManufacturersConnect2VorlaneServer_form> form = new TManufacturersConnect2VorlaneServer_form;
        QStringList said;
        form->say = [&](const QString &text) { said << text; };
        form->show();
        // Keeps processing events while it polls, which a deferred deletion needs in order to
        // happen.
        QTRY_VERIFY(form.isNull());
        QCOMPARE(said.size(), 1);
        QVERIFY(said.first().startsWith(s("Η σύνδεση με τον Vorlane Server δεν ολοκληρώθηκε")));
        QVERIFY(said.first().contains(s("Ο Vorlane Server δεν απαντά.")));
        // SQLite by default creates a missing file on opening, so this checks that the failed
        // attempt left no empty catalogue behind.
        QVERIFY(!QFile::exists(m_file));
    }
};

KOVIRA_DB_TEST_MAIN(TestCatalogueSyncForm)
#include "tdb_catalogue_sync_form.moc"
