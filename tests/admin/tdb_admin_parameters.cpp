// The company's parameters on the engine under test: the normal and the maker's view, the
// masking of secret values, the store with its push to every user in one transaction, and
// the maker's code compared as a hash.
#include "admin/model/AdminSettings.h"
#include "database/ProcedureRight.h"
#include "core/model/startup/StartupDemo.h"
#include "admin/model/ParameterAdmin.h"
#include "core/procedures/PasswordHash.h"
#include "tests/support/TestMain.h"

using namespace kovira;

namespace {

// The key column's returning clause is appended to the statement, so one round trip both inserts
// the row and yields its new id. The SQL passed in must therefore be a single INSERT with nothing
// after its VALUES. A result that is not a number would come back as 0.
qint64 insert(Database &db, const QString &sql, const Binds &binds, const QString &key)
{
    return db.scalar(sql + db.dialect().returning(key), binds).toLongLong();
}

// Rows shared by the database tests: one company, two users and four parameters. users[0] holds
// the UsersShow_btn right and users[1] does not, which is what separates a stored edit from
// NotAllowed below. It keeps a reference to the database, so the TestDatabase has to be declared
// before it and outlive it.
struct World {
    explicit World(Database &d) : db(d)
    {
        company = insert(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Α')"), {}, QStringLiteral("company_id"));
        const qint64 right = insert(db,
                                    QStringLiteral("INSERT INTO Security_Rights (Security_Right_title, Security_Right_component,"
                                                   " Security_Right_Program_id, Security_Right_Type) VALUES ('x', 'UsersShow_btn', '1,2,3', 1)"),
                                    {}, QStringLiteral("Security_Right_id"));
        // The order fixes the indexes the tests rely on: users[0] is admin, users[1] is clerk.
        for (const char *name : {"admin", "clerk"})
            users << insert(db,
                            QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                           " VALUES (:c, :u, 'x')"),
                            {{QStringLiteral("c"), company}, {QStringLiteral("u"), QString::fromLatin1(name)}}, QStringLiteral("Security_User_id"));
        db.exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value)"
                               " VALUES (:u, :r, 1)"),
                {{QStringLiteral("u"), users[0]}, {QStringLiteral("r"), right}});
        // The grant above was written with plain SQL, so the rights code has to be told of it
        // before a right is checked.
        kovira::rightsChanged();
        // ids follows this order, so ids[0] is Region, the row the store test edits. The rows
        // differ in their code alone: each is of type 'user', lists programs 1,2,3 and starts with
        // the value 'v'.
        for (const char *code : {"Region", "SMSpass", "ftp_Password", "VorlaneEshopDatabase"})
            ids << insert(db,
                          QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_program_id, parameter_code,"
                                         " parameter_Value1) VALUES (:c, 'user', '1,2,3', :code, 'v')"),
                          {{QStringLiteral("c"), company}, {QStringLiteral("code"), QString::fromLatin1(code)}}, QStringLiteral("parameter_id"));
        // Has to come after the users and parameters exist. No statement above writes
        // Security_UsersParameters, yet the store test expects the clerk's copy of Region to hold
        // 'v' before any store succeeds.
        db.call(QStringLiteral("DeleteUserParameters"), {{QStringLiteral("@User_id"), users[0]}, {QStringLiteral("@Company_id"), company}});
    }
    // Keeps the order of the rows, so a comparison with a list checks the sorting of the view as
    // well as its content.
    QStringList codes(const ResultSet &rows) const
    {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.value(r, QStringLiteral("parameter_code")).toString();
        return out;
    }
    Database &db;
    qint64 company = 0;
    QList<qint64> users, ids;
};

} // namespace

class TestAdminParameters : public QObject {
    Q_OBJECT

private slots:
    // Reads as the clerk, so the view itself needs no administrator's right. Of World's four codes
    // the normal view drops ftp_Password and VorlaneEshopDatabase, and load(true) brings them
    // back.
    void theNormalViewLeavesOutTheTwoMakersRows()
    {
        test::TestDatabase t;
        World w(t.db());
        ParameterAdmin pa(t.db(), w.users[1], w.company, 1);
        QCOMPARE(w.codes(pa.load()), (QStringList{QStringLiteral("Region"), QStringLiteral("SMSpass")}));
        QCOMPARE(w.codes(pa.load(true)).size(), 4);
        // The last constructor argument is matched against parameter_program_id: 4 is not in
        // '1,2,3', so no row is left.
        QCOMPARE(w.codes(ParameterAdmin(t.db(), w.users[1], w.company, 4).load()).size(), 0); // another edition
    }

    void secretValuesAreMaskedAndEditorsStartEmpty()
    {
        QList<GridColumn> columns{GridColumn(QStringLiteral("parameter_code"), {}), GridColumn(QStringLiteral("parameter_Value1"), {})};
        // The model is told which column holds the code and which columns hold values. The code
        // decides whether a row is secret, and only the listed value columns are then masked.
        MaskedParameterModel m(columns, QStringLiteral("parameter_code"), {QStringLiteral("parameter_Value1")});
        // The first code is in lower case while World spells it SMSpass; the match must not depend
        // on case.
        m.setRows({{QStringLiteral("smspass"), QStringLiteral("s3cret")}, {QStringLiteral("Region"), QStringLiteral("1")},
                   {QStringLiteral("GSISPassword"), QString()}});
        QCOMPARE(m.data(m.index(0, 1)).toString(), ParameterSecrets::mask());
        // The editor gets an empty text instead of the mask or the secret, so opening a cell
        // reveals nothing.
        QCOMPARE(m.data(m.index(0, 1), Qt::EditRole).toString(), QString());
        // value() bypasses the roles and returns the stored text, so it must not be used for
        // anything shown to the user.
        QCOMPARE(m.value(0, 1).toString(), QStringLiteral("s3cret"));
        QCOMPARE(m.data(m.index(1, 1)).toString(), QStringLiteral("1"));
        QCOMPARE(m.data(m.index(2, 1)).toString(), QString()); // nothing stored shows nothing
    }

    void storeWithPushWritesEveryUserOrNothing()
    {
        test::TestDatabase t;
        World w(t.db());
        // Queries afresh at each call, so the same lambda shows the clerk's own copy before and
        // after the push.
        auto clerkValue = [&] {
            return t.db().scalar(QStringLiteral("SELECT Security_UserParameter_Value1 FROM Security_UsersParameters"
                                                " WHERE Security_UserParameter_User_id = :u AND Security_UserParameter_Code = 'Region'"),
                                 {{QStringLiteral("u"), w.users[1]}}).toString();
        };
        // Only an administrator edits the company's values or pushes them to every user.
        QCOMPARE(ParameterAdmin(t.db(), w.users[1], w.company, 1).store(w.ids[0], QStringLiteral("2"), {}, {}, true), int(ParameterAdmin::NotAllowed));
        // The same edit without the push flag: the right is needed for the company's value alone,
        // too. The two reads that follow prove that neither refusal changed the company's row or
        // the clerk's copy.
        QCOMPARE(ParameterAdmin(t.db(), w.users[1], w.company, 1).store(w.ids[0], QStringLiteral("2"), {}, {}), int(ParameterAdmin::NotAllowed));
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT parameter_Value1 FROM Parameters WHERE parameter_id = :id"), {{QStringLiteral("id"), w.ids[0]}}).toString(),
                 QStringLiteral("v"));
        QCOMPARE(clerkValue(), QStringLiteral("v"));
        ParameterAdmin admin(t.db(), w.users[0], w.company, 1);
        // With the push flag the new value goes from the company's row to the users' copies, so
        // the clerk's Region turns from 'v' to '2'.
        QCOMPARE(admin.store(w.ids[0], QStringLiteral("2"), {}, {}, true), int(ParameterAdmin::Stored));
        QCOMPARE(clerkValue(), QStringLiteral("2"));
        // 201 characters exceed the limit. This is reported as a return code, unlike the foreign
        // company's id below, which throws.
        QCOMPARE(admin.store(w.ids[0], QString(201, u'x'), {}, {}), int(ParameterAdmin::TooLong));
        // Another company's id is refused by the call layer before the body runs.
        QVERIFY_THROWS_EXCEPTION(DbError, ParameterAdmin(t.db(), w.users[0], w.company + 1, 1).store(w.ids[0], QStringLiteral("3"), {}, {}));
    }

    // Secret values leave the server masked in every ordinary read; only the read made for
    // the outgoing call gives the clear value, and a mask sent back keeps the stored one.
    void secretParametersAreReadMaskedExceptForTheirCall()
    {
        test::TestDatabase t;
        World w(t.db());
        const qint64 drive = insert(t.db(),
                                    QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_program_id, parameter_code,"
                                                   " parameter_Value1, parameter_Value2) VALUES (:c, 'system', '1,2,3', 'GDriveKeys', 'app-id', 'app-secret')"),
                                    {{QStringLiteral("c"), w.company}}, QStringLiteral("parameter_id"));
        insert(t.db(),
               QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_program_id, parameter_code, parameter_Value1)"
                              " VALUES (:c, 'system', '1,2,3', 'GSISPassword', 'gsis-pw')"),
               {{QStringLiteral("c"), w.company}}, QStringLiteral("parameter_id"));
        ParameterAdmin admin(t.db(), w.users[0], w.company, 1);
        // Collects every column of the rows with the given code, not just the value columns, so a
        // secret that slipped out under another column would be found too.
        auto valuesOf = [](const ResultSet &rows, const QString &codeColumn, const QString &code) {
            QStringList out;
            for (int r = 0; r < rows.rowCount(); ++r)
                if (rows.value(r, codeColumn).toString() == code)
                    for (int c = 0; c < rows.columns.size(); ++c)
                        out << rows.rows.at(r).at(c).toString();
            return out;
        };
        const QStringList listed = valuesOf(admin.load(), QStringLiteral("parameter_code"), QStringLiteral("GDriveKeys"));
        QVERIFY(listed.contains(ParameterSecrets::mask()));
        QVERIFY(!listed.contains(QStringLiteral("app-id")) && !listed.contains(QStringLiteral("app-secret")));
        const ResultSet session = t.db()
                                      .call(QStringLiteral("UserParameterTable"), {{QStringLiteral("@User_id"), w.users[1]}, {QStringLiteral("@Company_id"), w.company}})
                                      .resultSet();
        for (const QString &code : {QStringLiteral("GDriveKeys"), QStringLiteral("GSISPassword")}) {
            const QStringList values = valuesOf(session, QStringLiteral("Security_UserParameter_Code"), code);
            // Without this check the next one would pass on a result that lacks the row
            // altogether.
            QVERIFY(!values.isEmpty());
            QVERIFY(!values.contains(QStringLiteral("app-secret")) && !values.contains(QStringLiteral("gsis-pw")));
        }
        const ProcResult one = t.db().call(QStringLiteral("SelectParameter"), {{QStringLiteral("@User_id"), w.users[1]},
                                                                                 {QStringLiteral("@Parameter_Code"), QStringLiteral("GSISPassword")}});
        QCOMPARE(one.output(QStringLiteral("@Value1")).toString(), ParameterSecrets::mask());
        // The outgoing call's read: refused to a clerk without the right of the command that
        // sends the secret, given to one who holds it.
        {
            // The flag is set for the RightRefused code only. A call that returns normally, or a
            // DbError with another code, leaves it false and fails the test.
            bool refused = false;
            try {
                ParameterSecrets::value(t.db(), w.users[1], QStringLiteral("GSISPassword"), 1);
            } catch (const DbError &e) {
                refused = e.code() == RightRefused;
            }
            QVERIFY(refused);
        }
        // Has to run before the grant: the INSERT picks its rights out of the catalogue by
        // component, and would add nothing if those rows were absent.
        DemoCompany::ensureRightsCatalogue(t.db());
        // Several commands can share the component 'Store', so the join to the parent selects
        // those under the two named forms. The user id is bound twice, as :u and :u2, to give each
        // place its own name.
        t.db().exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value)"
                                   " SELECT :u, r.Security_Right_id, 1 FROM Security_Rights r JOIN Security_Rights p ON p.Security_Right_id = r.Security_Right_Parent_id"
                                   " WHERE r.Security_Right_component = 'Store' AND p.Security_Right_component IN ('Customers_Edit_Form', 'Sales_Vouchers_View_btn')"
                                   // the upgrade of the catalogue may have granted the document's already
                                   " AND NOT EXISTS (SELECT 1 FROM Security_usersRights x WHERE x.Security_UserRight_User_id = :u2"
                                   " AND x.Security_UserRight_Right_id = r.Security_Right_id)"),
                    {{QStringLiteral("u"), w.users[1]}, {QStringLiteral("u2"), w.users[1]}});
        kovira::rightsChanged();
        QCOMPARE(ParameterSecrets::value(t.db(), w.users[1], QStringLiteral("GSISPassword"), 1), QStringLiteral("gsis-pw"));
        // The last argument picks the value within the parameter: for GDriveKeys 1 is 'app-id' and
        // 2 is 'app-secret'.
        QCOMPARE(ParameterSecrets::value(t.db(), w.users[1], QStringLiteral("GDriveKeys"), 2), QStringLiteral("app-secret"));
        // Region does hold 'v', so the empty result comes from its not being a secret and not from
        // a missing row.
        QCOMPARE(ParameterSecrets::value(t.db(), w.users[1], QStringLiteral("Region"), 1), QString()); // not a secret: not here
        // The list sends the masks back with a changed third value: the secrets stay.
        QCOMPARE(admin.store(drive, ParameterSecrets::mask(), ParameterSecrets::mask(), QStringLiteral("x")), int(ParameterAdmin::Stored));
        QCOMPARE(ParameterSecrets::value(t.db(), w.users[0], QStringLiteral("GDriveKeys"), 1), QStringLiteral("app-id"));
        QCOMPARE(ParameterSecrets::value(t.db(), w.users[0], QStringLiteral("GDriveKeys"), 2), QStringLiteral("app-secret"));
        // Each value is judged on its own: clear text in the first replaces 'app-id', while the
        // mask in the second stands for "unchanged".
        QCOMPARE(admin.store(drive, QStringLiteral("id-2"), ParameterSecrets::mask(), QStringLiteral("x")), int(ParameterAdmin::Stored));
        QCOMPARE(ParameterSecrets::value(t.db(), w.users[0], QStringLiteral("GDriveKeys"), 1), QStringLiteral("id-2"));
    }

    void theMakersCodeIsComparedAsAHash()
    {
        const QString hash = PasswordHash::make(QStringLiteral("k0d"), 1000);
        QVERIFY(serviceCodeMatches(QStringLiteral("k0d"), hash));
        // The comparison is case-sensitive: 'K0d' does not open what 'k0d' does.
        QVERIFY(!serviceCodeMatches(QStringLiteral("K0d"), hash));
        QVERIFY(!serviceCodeMatches(QStringLiteral("k0d"), QString())); // no setting: never opens
        QVERIFY(!serviceCodeMatches(QString(), hash));
        // The argument is the setting's text: "1" refuses the rebuild, "0" lets it through.
        QVERIFY(ParameterAdmin::rebuildRefused(QStringLiteral("1")));
        QVERIFY(!ParameterAdmin::rebuildRefused(QStringLiteral("0")));
    }

    // Qt Test pairs this table with the slot of the same name without _data. Column names and
    // types must match the QFETCH lines there. Component "x" has neither a rule nor a menu
    // caption, so its rows test the translation of the title alone; "DELETE" shows the component
    // winning, as "Λοιπά" would otherwise give "Other".
    void rightsTitlesFollowTheWorkingLanguage_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("region");
        QTest::addColumn<QString>("expected");
        QTest::newRow("greek stays in region 1") << "x" << "Λοιπά" << 1 << "Λοιπά";
        QTest::newRow("greek to english in region 2") << "x" << "Λοιπά" << 2 << "Other";
        QTest::newRow("english to greek in region 1") << "x" << "other" << 1 << "Λοιπά";
        QTest::newRow("component rule first") << "DELETE" << "Λοιπά" << 2 << "Delete";
        QTest::newRow("menu caption") << "Customers_btn" << "old" << 1 << "Πελάτες";
        QTest::newRow("no menu item keeps the title") << "Nothing_btn" << "old" << 1 << "old";
    }
    void rightsTitlesFollowTheWorkingLanguage()
    {
        QFETCH(QString, component);
        QFETCH(QString, title);
        QFETCH(int, region);
        QFETCH(QString, expected);
        // Stands in for the menu lookup. It ignores case, so "Customers_btn" finds its caption,
        // and an empty string means no such item, which leaves "old" as it was.
        const auto menu = [](const QString &c) { return c.compare(QLatin1String("customers_btn"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Πελάτες") : QString(); };
        QCOMPARE(ParameterAdmin::translatedTitle(component, title, region, menu), expected);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here,
// after the declaration.
KOVIRA_DB_TEST_MAIN(TestAdminParameters)
#include "tdb_admin_parameters.moc"
