// The upgrade's follow-up steps on a database built by the schema scripts up to an older
// version, with two companies: the remaining scripts run, then the parameter rows of both
// companies, their users' rows and grant rows, the wizard's marker and, from the oldest
// version only, the fiscal years up to 2017 locked; each step once (a second run changes
// nothing).
#include "admin/model/UpgradeSteps.h"
#include "core/model/session/Workstation.h"
#include "core/model/startup/Startup.h"
#include "database/Schema.h"
#include "tests/support/TestMain.h"

#include <QTemporaryDir>

using namespace kovira;

namespace {

// Decodes the literal as UTF-8, so the Greek company names keep their letters. The SQL texts go
// through it too.
QString s(const char *t) { return QString::fromUtf8(t); }

// Appends the dialect's returning clause to the statement, so the scalar that comes back is the
// new row's key. The SQL passed in must therefore end without a RETURNING of its own; key names
// the id column.
qint64 insert(Database &db, const QString &sql, const Binds &binds, const QString &key)
{
    return db.scalar(sql + db.dialect().returning(key), binds).toLongLong();
}

// Rows of the tables the steps write, as text, to compare two runs.
QString state(Database &db)
{
    QStringList out;
    // Every query has an ORDER BY; without it the same rows could come back in another order and
    // two equal states would compare as different.
    for (const QString &sql : {s("SELECT parameter_company_id, parameter_code, parameter_Value1 FROM Parameters ORDER BY 1, 2"),
                               s("SELECT Security_UserParameter_User_id, Security_UserParameter_Code FROM Security_UsersParameters ORDER BY 1, 2"),
                               s("SELECT Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value FROM Security_usersRights"
                                 " ORDER BY 1, 2"),
                               s("SELECT FiscalPeriod_Year, FiscalPeriod_ProductsLocked, FiscalPeriod_CustomersLocked FROM FiscalPeriods ORDER BY 1")}) {
        QSqlQuery &q = db.exec(sql);
        // The Security_UsersParameters query selects two columns, so its third field comes out as
        // empty text.
        while (q.next())
            out << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
        q.finish();
    }
    return out.join(u'\n');
}

} // namespace

// Each data row builds its own database, so what one starting version writes can't reach the
// other.
class TestUpgradeSteps : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;

private slots:
    // Workstation works in the temporary folder for the whole run and is set back to an empty path
    // before m_home is removed.
    void initTestCase() { Workstation::setFolder(m_home.path()); }
    void cleanupTestCase() { Workstation::setFolder(QString()); }

    // The versions are written without a point, as the upgrade takes them; locked tells whether
    // the fiscal years step is expected to run.
    void olderDatabaseGetsItsSteps_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("locked");
        QTest::newRow("from 1201") << "1201" << true;
        QTest::newRow("from 1300") << "1300" << false;
    }
    void olderDatabaseGetsItsSteps()
    {
        QFETCH(QString, from);
        QFETCH(bool, locked);
        test::TestDatabase t(false);
        Database &db = t.db();
        QList<Schema::Script> before;
        // Scripts numbered below 900 make the older schema. The ones left out are what
        // needsUpgrade has to notice and run() has to apply.
        for (const Schema::Script &sc : Schema::scripts())
            if (sc.version < 900)
                before << sc;
        Schema::apply(db, before);
        QVERIFY(Schema::needsUpgrade(db));
        // The version is recorded with a point: 1201 gives 12 and 01, so 12.01.
        DatabaseUpgrade::recordVersion(db, from.left(2) + u'.' + from.mid(2), s("old"));
        QList<qint64> users;
        // Two companies, each with one user and one parameter row, show that the steps go through
        // all companies and not just the first.
        for (const QString &name : {s("Πρώτη"), s("Δεύτερη")}) {
            const qint64 company = insert(db, s("INSERT INTO Companies (company_name) VALUES (:n)"), {{s("n"), name}}, s("company_id"));
            // The Region row is there before the upgrade; LastUpdatedParameter is later expected
            // to hold this code.
            db.exec(s("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_program_id, parameter_code, parameter_Value1)"
                      " VALUES (:c, 'user', '1,2,3', 'Region', '1')"),
                    {{s("c"), company}});
            users << insert(db,
                            s("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                              " VALUES (:c, 'admin', 'x')"),
                            {{s("c"), company}}, s("Security_User_id"));
        }
        // All three years start unlocked and lie on both sides of the limit: 2016 and 2017 may be
        // locked, 2018 must stay open.
        for (int year : {2016, 2017, 2018})
            db.exec(s("INSERT INTO FiscalPeriods (FiscalPeriod_Year, FiscalPeriod_ProductsLocked, FiscalPeriod_CustomersLocked) VALUES (:y, 0, 0)"),
                    {{s("y"), year}});

        DatabaseUpgrade upgrade(db, from, s("1400"), s("14.0.0.1"));
        upgrade.run();
        QVERIFY(!Schema::needsUpgrade(db));
        QVERIFY(upgrade.log().contains(s("Parameters (1400): ok")));
        // From 1300 the line must be missing from the log, since the step doesn't apply there.
        QCOMPARE(upgrade.log().contains(s("FiscalYearsLocked (1400): ok")), locked);

        // Both companies: the program's parameter rows, the wizard's marker, the users' rows.
        const QVariantList companies = [&] {
            QVariantList out;
            QSqlQuery &q = db.exec(s("SELECT company_id FROM Companies ORDER BY company_id"));
            while (q.next())
                out << q.value(0);
            q.finish();
            return out;
        }();
        // Without this check an empty list would let the loop below pass without testing anything.
        QCOMPARE(companies.size(), 2);
        for (const QVariant &company : companies) {
            // Exactly one row: a step that inserted the parameter twice fails here as well as one
            // that left it out.
            QVERIFY(db.scalar(s("SELECT COUNT(*) FROM Parameters WHERE parameter_company_id = :c AND parameter_code = 'OnLine'"),
                              {{s("c"), company}}).toInt() == 1);
            QCOMPARE(db.scalar(s("SELECT parameter_Value1 FROM Parameters WHERE parameter_company_id = :c AND parameter_code = 'LastUpdatedParameter'"),
                               {{s("c"), company}}).toString(),
                     s("Region"));
        }
        for (const qint64 user : users) {
            QVERIFY(db.scalar(s("SELECT COUNT(*) FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :u"), {{s("u"), user}}).toInt() > 0);
            QVERIFY(db.scalar(s("SELECT COUNT(*) FROM Security_usersRights WHERE Security_UserRight_User_id = :u"), {{s("u"), user}}).toInt() > 0);
        }
        // Both flags must be set on the same year: 2016 and 2017 give 2 from version 1201, and
        // none are locked from 1300.
        QCOMPARE(db.scalar(s("SELECT COUNT(*) FROM FiscalPeriods WHERE FiscalPeriod_ProductsLocked = 1 AND FiscalPeriod_CustomersLocked = 1")).toInt(),
                 locked ? 2 : 0);
        QCOMPARE(db.scalar(s("SELECT FiscalPeriod_ProductsLocked FROM FiscalPeriods WHERE FiscalPeriod_Year = 2018")).toInt(), 0);

        // A second run finds every step done and changes nothing.
        const QString once = state(db);
        // An empty list means that no step ran. The state is compared as well, so a silent write
        // would also show.
        QCOMPARE(DatabaseUpgrade::runFollowUp(db, from, s("1400")), QStringList());
        QCOMPARE(state(db), once);
        // A later version runs them again, for itself.
        QVERIFY(!DatabaseUpgrade::runFollowUp(db, s("1400"), s("1500")).isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
KOVIRA_DB_TEST_MAIN(TestUpgradeSteps)
#include "tdb_upgrade_steps.moc"
