// The administration's read-only views and the parameter wizard on the engine under test:
// the action log of one company's users, newest first and by name; the about window's
// active version; the wizard's pages after the last parameter the company saw and its store.
#include "admin/model/AboutInfo.h"
#include "database/ProcedureRight.h"
#include "admin/model/LogsModel.h"
#include "admin/model/ParameterAdmin.h"
#include "admin/model/UserAdmin.h"
#include "core/model/util/SystemUtils.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::test;

// Each test fills its own database through makeCompany(), mostly with a second company whose rows
// must stay out of the results.
class TestAdminViews : public QObject {
    Q_OBJECT

    static qint64 parameter(Database &db, qint64 company, const QString &code, const QString &type = QStringLiteral("system"))
    {
        // Category, title and the value 'v' are fixed because later checks count on them: the
        // wizard's header shows the category, and 'v' marks a user's value that no store has
        // changed yet. The id returned grows with each call, so the order of the calls is the
        // order in which the wizard lists the rows.
        return db.scalar(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_program_id, parameter_code,"
                                        " parameter_Category, parameter_title, parameter_Value1) VALUES (:c, :t, '1,2,3', :code, 'Γενικές', :title, 'v')"
                                        " RETURNING parameter_id"),
                         {{QStringLiteral("c"), company}, {QStringLiteral("t"), type}, {QStringLiteral("code"), code},
                          {QStringLiteral("title"), QStringLiteral("Τίτλος ") + code}})
            .toLongLong();
    }

private slots:
    // The edition is matched against the list of ids kept with each right. A right with no list at
    // all is expected in none of the rows.
    void rightsTreeListsTheEditionsRightsOfOneCompanysUser_data()
    {
        QTest::addColumn<int>("edition");
        QTest::addColumn<QStringList>("titles");
        // "1,2,3" and " 1 , 3 " both contain 1, the second only once the blanks around its ids are
        // ignored.
        QTest::newRow("edition 1") << 1 << QStringList{QStringLiteral("Όλες"), QStringLiteral("Με κενά")};
        QTest::newRow("edition 2") << 2 << QStringList{QStringLiteral("Όλες"), QStringLiteral("Μόνο 2")};
        QTest::newRow("edition 3") << 3 << QStringList{QStringLiteral("Όλες"), QStringLiteral("Με κενά")};
        // Guards against matching by part of the text: 1 must not be found in "11", nor 11 in
        // "1,2,3".
        QTest::newRow("edition 11 is not 1") << 11 << QStringList{QStringLiteral("Μόνο 11")};
    }

    void rightsTreeListsTheEditionsRightsOfOneCompanysUser()
    {
        QFETCH(int, edition);
        QFETCH(QStringList, titles);
        TestDatabase t;
        Database &db = t.db();
        const CompanyFixture a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
        const CompanyFixture b = makeCompany(db, QStringLiteral("Β"), QStringLiteral("B"));
        // Both acting users hold the administration right, so the refusal at the end can only be
        // due to the company.
        grantAdminRight(db, a.user);
        grantAdminRight(db, b.user);
        const qint64 clerk = db.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username,"
                                                      " Security_User_password) VALUES (:c, 'clerk', 'x') RETURNING Security_User_id"),
                                       {{QStringLiteral("c"), a.company}})
                                 .toLongLong();
        // The last entry binds a null string, which reaches the table as NULL and not as an empty
        // list.
        const QList<QPair<QString, QVariant>> rights{{QStringLiteral("Όλες"), QStringLiteral("1,2,3")},
                                                     {QStringLiteral("Μόνο 2"), QStringLiteral("2")},
                                                     {QStringLiteral("Με κενά"), QStringLiteral(" 1 , 3 ")},
                                                     {QStringLiteral("Μόνο 11"), QStringLiteral("11")},
                                                     {QStringLiteral("Καμία"), QVariant(QMetaType(QMetaType::QString))}};
        for (const auto &r : rights) {
            const qint64 id = db.scalar(QStringLiteral("INSERT INTO Security_Rights (Security_Right_title, Security_Right_component,"
                                                       " Security_Right_Program_id, Security_Right_Type) VALUES (:t, 'x_btn', :p, 1)"
                                                       " RETURNING Security_Right_id"),
                                        {{QStringLiteral("t"), r.first}, {QStringLiteral("p"), r.second}})
                                  .toLongLong();
            // The clerk is granted each item with value 1, which leaves the edition as the only
            // thing that decides what is listed.
            db.exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value)"
                                   " VALUES (:u, :r, 1)"),
                    {{QStringLiteral("u"), clerk}, {QStringLiteral("r"), id}});
            // The grant was written directly to the table, so the change is announced by hand.
            kovira::rightsChanged();
        }
        auto titlesOf = [](const ResultSet &rows) {
            QStringList out;
            for (int r = 0; r < rows.rowCount(); ++r)
                out << rows.value(r, QStringLiteral("Security_Right_title")).toString();
            return out;
        };
        QStringList listed = titlesOf(UserAdmin(db, a.user, a.company, edition).rightsTree(clerk));
        // Both lists are sorted because the test is about which rights appear, not in what order.
        listed.sort();
        titles.sort();
        QCOMPARE(listed, titles);
        // An administrator of another company is refused that user's rights.
        QVERIFY_THROWS_EXCEPTION(DbError, UserAdmin(db, b.user, b.company, edition).rightsTree(clerk));
    }

    void actionLogShowsOneCompanysUsersNewestFirstByName()
    {
        TestDatabase t;
        Database &db = t.db();
        const CompanyFixture a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
        const CompanyFixture b = makeCompany(db, QStringLiteral("Β"), QStringLiteral("B"));
        db.exec(QStringLiteral("UPDATE Security_Users SET Security_User_lastname = 'Παπαδόπουλος', Security_User_firstname = 'Νίκος'"
                               " WHERE Security_User_id = :u"),
                {{QStringLiteral("u"), a.user}});
        // The three entries are written as own company, other company, own company. The log must
        // drop the middle one and turn the remaining two around.
        const qint64 first = WriteLog(db, int(a.user), QStringLiteral("Διαγραφή παραστατικού 17"));
        WriteLog(db, int(b.user), QStringLiteral("Άλλης εταιρίας"));
        const qint64 second = WriteLog(db, int(a.user), QStringLiteral("Διαγραφή πελάτη 4"));
        LogsModel logs(db, a.company);
        QCOMPARE(logs.rowCount(), 2);
        const int id = logs.columnIndex(QStringLiteral("Log_id"));
        const int user = logs.columnIndex(QStringLiteral("Log_User_id"));
        const int text = logs.columnIndex(QStringLiteral("Log_Description"));
        // Row 0 is the entry written last. Comparing the ids that WriteLog() returned avoids
        // depending on timestamps, which may be equal for writes this close together.
        QCOMPARE(logs.value(0, id).toLongLong(), second);
        QCOMPARE(logs.value(1, id).toLongLong(), first);
        // value() gives the raw cell, data() what the user sees, and there the user id is replaced
        // by the name.
        QCOMPARE(logs.data(logs.index(0, user)).toString(), QStringLiteral("ΠαπαδόπουλοςΝίκος"));
        QCOMPARE(logs.data(logs.index(1, text)).toString(), QStringLiteral("Διαγραφή παραστατικού 17"));
        QCOMPARE(logs.userName(b.user), QString()); // the other company's users are not even looked up
        QCOMPARE(LogsModel::caption(), QStringLiteral("Log Χρηστών"));
    }

    // The version is given only when exactly one row is active. With several, no choice is made
    // between them: the text stays empty and the state tells why.
    void aboutWindowReadsTheOneActiveVersion_data()
    {
        QTest::addColumn<QStringList>("active"); // versions of the active rows
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("version");
        QTest::newRow("one") << QStringList{QStringLiteral("14.02")} << int(AboutInfo::State::One) << "14.02";
        QTest::newRow("none") << QStringList{} << int(AboutInfo::State::None) << "";
        QTest::newRow("several") << QStringList{QStringLiteral("14.01"), QStringLiteral("14.02")} << int(AboutInfo::State::Several) << "";
    }

    void aboutWindowReadsTheOneActiveVersion()
    {
        QFETCH(QStringList, active);
        QFETCH(int, state);
        QFETCH(QString, version);
        TestDatabase t;
        Database &db = t.db();
        // Clears whatever rows the new database may bring along, so the active ones are just those
        // listed in the test data.
        db.exec(QStringLiteral("DELETE FROM Updates"));
        // An inactive version is present in each case. In the "none" case it is the only row, and
        // it must not be taken as a substitute.
        db.exec(QStringLiteral("INSERT INTO Updates (Update_Version, Update_isActive, Update_date) VALUES ('13.9', :off, :d)"),
                {{QStringLiteral("off"), false}, {QStringLiteral("d"), QDateTime(QDate(2025, 1, 2), QTime(9, 0))}});
        for (const QString &v : active)
            db.exec(QStringLiteral("INSERT INTO Updates (Update_Version, Update_isActive, Update_date) VALUES (:v, :on, :d)"),
                    {{QStringLiteral("v"), v}, {QStringLiteral("on"), true}, {QStringLiteral("d"), QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7))}});
        const AboutInfo info = AboutInfo::read(db);
        QCOMPARE(int(info.state), state);
        QCOMPARE(info.version, version);
        // 9 March 2026, 14:05:07 has a day and a month below ten, so the check covers both the
        // zero padding and the order of day before month.
        QCOMPARE(info.date, version.isEmpty() ? QString() : QStringLiteral("09/03/2026 14:05:07"));
        QCOMPARE(AboutInfo::severalText(), QStringLiteral("Υπάρχουν παραπάνω από μία ενεργοποιημένες ενημερώσεις."));
    }

    // The wizard shows what was added since the company last looked. The row
    // "LastUpdatedParameter" holds the code of the last parameter seen, and the pages are the
    // company's rows that come after that one.
    void wizardPagesFollowTheLastParameterSeen()
    {
        TestDatabase t;
        Database &db = t.db();
        const CompanyFixture a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
        const CompanyFixture b = makeCompany(db, QStringLiteral("Β"), QStringLiteral("B"));
        ParameterWizard wizard(db, a.user, a.company);
        QVERIFY(wizard.load().isEmpty()); // no "LastUpdatedParameter" row
        parameter(db, a.company, QStringLiteral("Region"));
        parameter(db, a.company, QStringLiteral("LastUpdatedParameter"));
        // Region was inserted before its marker row, so the marker itself counts as newer and
        // becomes the first page.
        db.exec(QStringLiteral("UPDATE Parameters SET parameter_Value1 = 'Region' WHERE parameter_code = 'LastUpdatedParameter'"));
        // Inserted between the company's own rows, so it would turn up in the middle of the pages
        // if the company were not checked.
        parameter(db, b.company, QStringLiteral("OtherCompanysNew"));
        const qint64 newer = parameter(db, a.company, QStringLiteral("PlaySounds"), QStringLiteral("user"));
        parameter(db, a.company, QStringLiteral("SMSpass"));
        // The same wizard object is loaded again and must see the rows added since its first,
        // empty load.
        const QList<WizardPage> pages = wizard.load();
        QStringList codes;
        for (const WizardPage &p : pages)
            codes << p.code;
        // After Region: its own marker row, then the company's newer rows in order.
        QCOMPARE(codes, (QStringList{QStringLiteral("LastUpdatedParameter"), QStringLiteral("PlaySounds"), QStringLiteral("SMSpass")}));
        // Index 1 is within range here, because the comparison above ends the test when the list
        // differs.
        const WizardPage &sound = pages.at(1);
        QCOMPARE(sound.id, newer);
        QCOMPARE(sound.headerTitle(), QStringLiteral("Κατηγορία : Γενικές      Κωδικός : PlaySounds"));
        QVERIFY(!sound.isSystem());
        QVERIFY(pages.at(2).isSecret());
        // A marker naming no row gives no pages.
        db.exec(QStringLiteral("UPDATE Parameters SET parameter_Value1 = 'NoSuchCode' WHERE parameter_code = 'LastUpdatedParameter'"));
        // The marker row exists this time but points nowhere. Starting from the first parameter
        // instead would show the user everything again.
        QVERIFY(wizard.load().isEmpty());
    }

    // The second argument of store() decides how far a value goes: false changes the company's
    // template, true also overwrites the copies that users already have.
    void wizardStoresOnlyForAnAdministratorAndPushesToEveryUser()
    {
        TestDatabase t;
        Database &db = t.db();
        const CompanyFixture a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
        const qint64 clerk = db.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username,"
                                                      " Security_User_password) VALUES (:c, 'clerk', 'x') RETURNING Security_User_id"),
                                       {{QStringLiteral("c"), a.company}})
                                 .toLongLong();
        const qint64 sound = parameter(db, a.company, QStringLiteral("PlaySounds"), QStringLiteral("user"));
        parameter(db, a.company, QStringLiteral("LastUpdatedParameter"));
        db.exec(QStringLiteral("UPDATE Parameters SET parameter_Value1 = 'PlaySounds' WHERE parameter_code = 'LastUpdatedParameter'"));
        grantAdminRight(db, a.user);
        // Gives the company's users their rows from the templates, the clerk's with 'v' among
        // them. It has to come after the templates are inserted and the right is granted, or the
        // clerk would have no row to watch.
        db.call(QStringLiteral("DeleteUserParameters"), {{QStringLiteral("@User_id"), a.user}, {QStringLiteral("@Company_id"), a.company}});
        // The page is filled by hand instead of through load(), so the test does not depend on
        // which pages the marker would give.
        WizardPage page;
        page.id = sound;
        page.code = QStringLiteral("PlaySounds");
        page.type = QStringLiteral("user");
        page.value1 = QStringLiteral("1");
        // Watches the clerk's copy, not that of the acting administrator, to show that a push
        // reaches other users.
        auto clerkValue = [&] {
            return db.scalar(QStringLiteral("SELECT Security_UserParameter_Value1 FROM Security_UsersParameters"
                                            " WHERE Security_UserParameter_User_id = :u AND Security_UserParameter_Code = 'PlaySounds'"),
                             {{QStringLiteral("u"), clerk}})
                .toString();
        };
        // Refused although a push was asked for, and the clerk's own value is not touched either.
        QCOMPARE(ParameterWizard(db, clerk, a.company).store(page, true), int(ParameterAdmin::NotAllowed));
        QCOMPARE(clerkValue(), QStringLiteral("v"));
        QCOMPARE(ParameterWizard(db, a.user, a.company).store(page, false), int(ParameterAdmin::Stored));
        QCOMPARE(clerkValue(), QStringLiteral("v")); // the template only
        // The template already holds "1" from the store before. The push must still go out, so
        // store() may not skip the users because the template is unchanged.
        QCOMPARE(ParameterWizard(db, a.user, a.company).store(page, true), int(ParameterAdmin::Stored));
        QCOMPARE(clerkValue(), QStringLiteral("1"));
    }
};

KOVIRA_DB_TEST_MAIN(TestAdminViews)
#include "tdb_admin_views.moc"
