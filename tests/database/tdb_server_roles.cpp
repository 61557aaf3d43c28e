// The users' own server roles (PostgreSQL): the user administration creates them, gives
// them the typed password and turns their login off; the server checks the password;
// a connection on a user's role acts for that user only; row-level security keeps plain
// SQL on a clerk's role to the clerk's company; the login role reads the login views
// only. On SQLite the file stays its owner's alone.
#include "admin/procedures/UserProcedures.h"
#include "core/procedures/SessionProcedures.h"
#include "database/ServerRoles.h"
#include "database/SessionUser.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

using namespace kovira;

namespace {

qint64 insert(Database &db, const QString &sql, const Binds &binds, const QString &key)
{
    return db.scalar(sql + db.dialect().returning(key), binds).toLongLong();
}

// Two companies with a shop, a group and a customer each; company A has an administrator
// and a clerk without rights, company B an administrator. The users' roles are made by
// StoreUser as A's and B's administrators would.
struct World {
    explicit World(Database &d) : db(d)
    {
        a = insert(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Α')"), {}, QStringLiteral("company_id"));
        b = insert(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Β')"), {}, QStringLiteral("company_id"));
        for (qint64 c : {a, b}) {
            shop[c] = insert(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'Κατάστημα')"),
                             {{QStringLiteral("c"), c}}, QStringLiteral("shop_id"));
            group[c] = insert(db, QStringLiteral("INSERT INTO Security_UsersGroups (Security_userGroup_Company_ID, Security_usergroup_title)"
                                                 " VALUES (:c, 'Ομάδα')"),
                              {{QStringLiteral("c"), c}}, QStringLiteral("Security_usergroup_id"));
            customer[c] = insert(db, QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code,"
                                                    " Customer_Lastname) VALUES (:c, 1, 'C1', 'Πελάτης')"),
                                 {{QStringLiteral("c"), c}}, QStringLiteral("Customer_id"));
        }
        adminA = seedUser(a, QStringLiteral("admin"));
        adminB = seedUser(b, QStringLiteral("maria"));
        test::grantAdminRight(db, adminA);
        test::grantAdminRight(db, adminB);
        adminA = store(adminA, a, adminA, QStringLiteral("admin"), QStringLiteral("Κλειδί-α1"));
        adminB = store(adminB, b, adminB, QStringLiteral("maria"), QStringLiteral("Κλειδί-β1"));
        clerk = store(adminA, a, 0, QStringLiteral("clerk"), QStringLiteral("clerk-pass"));
    }

    // A user row as the demo company's set-up writes it, before any role exists.
    qint64 seedUser(qint64 c, const QString &name)
    {
        return insert(db, QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                         " Security_User_usergroup_id, Security_User_shop_id, Security_User_active) VALUES (:c, :n, 'x', :g, :s, 1)"),
                      {{QStringLiteral("c"), c}, {QStringLiteral("n"), name}, {QStringLiteral("g"), group[c]}, {QStringLiteral("s"), shop[c]}},
                      QStringLiteral("Security_User_id"));
    }

    qint64 store(qint64 acting, qint64 c, qint64 id, const QString &name, const QString &password, int active = 1, Database *on = nullptr)
    {
        const ProcResult r = proc::StoreUser(on ? *on : db, {.User_ID = acting, .Company_ID = c, .Security_User_ID = id,
                                                            .Security_User_username = name, .Security_User_password = password,
                                                            .Security_User_usergroup_id = group[c], .Security_User_shop_id = shop[c],
                                                            .Security_User_active = active});
        if (r.returnValue != 1)
            throw DbError(DbError::Kind::Procedure, QStringLiteral("StoreUser %1").arg(r.returnValue));
        return r.output(QStringLiteral("@Security_User_ID")).toLongLong();
    }

    std::unique_ptr<Database> as(qint64 user, const QString &password)
    {
        ConnectionSettings s = settings;
        s.user = ServerRoles::roleOf(db, user);
        s.password = password;
        return Database::open(s);
    }

    // A server that trusts every role (a test cluster of trust only) takes any password;
    // the refusals are then the server's settings, not the roles'.
    bool passwordsChecked()
    {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_hba_file_rules WHERE type = 'host' AND auth_method = 'trust'"
                                        " AND 'all' = ANY (user_name)"))
                   .toInt()
               == 0;
    }

    bool canLogIn(qint64 user, const QString &password)
    {
        try {
            as(user, password);
            return true;
        } catch (const DbError &) {
            return false;
        }
    }

    Database &db;
    ConnectionSettings settings;
    qint64 a = 0, b = 0, adminA = 0, adminB = 0, clerk = 0;
    QHash<qint64, qint64> shop, group, customer;
};

} // namespace

class TestServerRoles : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestDatabase> m_tdb;
    std::unique_ptr<World> m_world;

    bool postgres() const { return test::engineUnderTest() == Engine::PostgreSQL; }

private slots:
    void init()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        m_world = std::make_unique<World>(m_tdb->db());
        m_world->settings = m_tdb->settings();
    }
    void cleanup()
    {
        m_world.reset();
        m_tdb.reset();
    }

    // SQLite has no roles: the layer acts for the caller's user, and the file is the
    // workstation owner's alone.
    void sqliteFileIsTheOwners()
    {
        if (postgres())
            QSKIP("SQLite only");
        QVERIFY(!m_tdb->db().identity().user);
        auto fresh = Database::open(ConnectionSettings::sqlite(m_tdb->folder() + QStringLiteral("/new.db")));
        const QFile::Permissions p = QFileInfo(m_tdb->folder() + QStringLiteral("/new.db")).permissions();
        QCOMPARE(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    }

    void everyCompanyTableHasItsPolicy()
    {
        if (!postgres())
            QSKIP("PostgreSQL only");
        Database &db = m_tdb->db();
        const QStringList company = ServerRoles::companyTables(db);
        const QStringList policed = ServerRoles::tablesWithPolicy(db);
        QVERIFY(company.size() > 50);
        for (const QString &t : company)
            QVERIFY2(policed.contains(t), qPrintable(t));
        for (const QString &shared : {QStringLiteral("companies"), QStringLiteral("security_rights"), QStringLiteral("serverroletag")})
            QVERIFY2(!policed.contains(shared), qPrintable(shared));
    }

    // The password is checked by the server; a rename keeps the role; a new password
    // replaces the old; a deactivated user's role cannot log in; a deleted user's role is gone.
    void roleFollowsTheUserCard()
    {
        if (!postgres())
            QSKIP("PostgreSQL only");
        World &w = *m_world;
        // (On a server that trusts every role only the login switch is the roles'.)
        const bool checked = w.passwordsChecked();
        QVERIFY(w.canLogIn(w.clerk, QStringLiteral("clerk-pass")));
        QVERIFY(!checked || !w.canLogIn(w.clerk, QStringLiteral("wrong")));
        QVERIFY(w.canLogIn(w.adminA, QStringLiteral("Κλειδί-α1")));

        w.store(w.adminA, w.a, w.clerk, QStringLiteral("clerk2"), QString());
        QVERIFY(w.canLogIn(w.clerk, QStringLiteral("clerk-pass")));
        w.store(w.adminA, w.a, w.clerk, QStringLiteral("clerk2"), QStringLiteral("new-pass"));
        QVERIFY(w.canLogIn(w.clerk, QStringLiteral("new-pass")));
        QVERIFY(!checked || !w.canLogIn(w.clerk, QStringLiteral("clerk-pass")));

        w.store(w.adminA, w.a, w.clerk, QStringLiteral("clerk2"), QString(), 0);
        QVERIFY(!w.canLogIn(w.clerk, QStringLiteral("new-pass")));
        w.store(w.adminA, w.a, w.clerk, QStringLiteral("clerk2"), QString(), 1);
        QVERIFY(w.canLogIn(w.clerk, QStringLiteral("new-pass")));

        // Through the administrator's own role, as the program does it.
        auto admin = w.as(w.adminA, QStringLiteral("Κλειδί-α1"));
        QCOMPARE(proc::DeleteUser(*admin, {.User_ID = w.adminA, .Security_User_ID = w.clerk}).returnValue, 2);
        QVERIFY(!w.canLogIn(w.clerk, QStringLiteral("new-pass")));
        const QString role = ServerRoles::roleOf(w.db, w.clerk);
        QCOMPARE(proc::DeleteUser(*admin, {.User_ID = w.adminA, .Security_User_ID = w.clerk}).returnValue, 1);
        QVERIFY(!w.db.scalar(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = :r"), {{QStringLiteral("r"), role}}).isValid());
    }

    // A connection on a user's role names no other acting user; nothing is written.
    void otherActingUserRefused_data()
    {
        QTest::addColumn<bool>("own");
        QTest::newRow("own user") << true;
        QTest::newRow("another user") << false;
    }
    void otherActingUserRefused()
    {
        if (!postgres())
            QSKIP("PostgreSQL only");
        QFETCH(bool, own);
        World &w = *m_world;
        auto clerk = w.as(w.clerk, QStringLiteral("clerk-pass"));
        QCOMPARE(clerk->identity().user.value_or(0), w.clerk);
        const qint64 acting = own ? w.clerk : w.adminA;
        const auto rightsOf = [&](qint64 u) {
            return w.db.scalar(QStringLiteral("SELECT COUNT(*) FROM Security_usersRights WHERE Security_UserRight_User_id = :u"
                                              " AND Security_UserRight_value = 1"),
                               {{QStringLiteral("u"), u}})
                .toInt();
        };
        const int before = rightsOf(w.clerk);
        try {
            const ProcResult r = proc::CopyRightsFromUser(*clerk, {.User_id = acting, .Selected_User_id = w.clerk, .CopyFrom_User_id = w.adminA});
            QVERIFY(own);
            QCOMPARE(r.returnValue, 3); // the clerk's own call: refused by the rights check
        } catch (const DbError &e) {
            QVERIFY2(!own, qPrintable(e.message()));
            QCOMPARE(e.code(), OtherUserRefused);
            QVERIFY(e.message().contains(QStringLiteral("άλλου χρήστη")));
        }
        QCOMPARE(rightsOf(w.clerk), before);
        // The set-up's own role still acts for any user (the fixtures, kovira-setup).
        QVERIFY(!w.db.identity().user);
    }

    // Plain SQL on a clerk's role: no row of another company is read, changed or added,
    // and the role machinery is out of its reach.
    void clerkSqlKeptToItsCompany()
    {
        if (!postgres())
            QSKIP("PostgreSQL only");
        World &w = *m_world;
        auto clerk = w.as(w.clerk, QStringLiteral("clerk-pass"));
        Database &c = *clerk;
        const QStringList tables = ServerRoles::companyTables(w.db);
        int foreignSeen = 0, foreignThere = 0;
        for (const QString &t : tables) {
            const QString col = w.db.scalar(QStringLiteral("SELECT min(attname) FROM pg_attribute WHERE attrelid = to_regclass(:t)"
                                                           " AND attnum > 0 AND NOT attisdropped AND lower(attname) LIKE '%company\\_id'"),
                                            {{QStringLiteral("t"), t}})
                                    .toString();
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" <> %3").arg(t, col).arg(w.a);
            foreignThere += w.db.scalar(sql).toInt();
            foreignSeen += c.scalar(sql).toInt();
        }
        QVERIFY(foreignThere >= 4); // B's company rows exist (user, shop, group, customer)
        QCOMPARE(foreignSeen, 0);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Customers")).toInt(), 1);

        QSqlQuery &upd = c.exec(QStringLiteral("UPDATE Customers SET Customer_Lastname = 'x' WHERE Customer_id = :id"),
                                {{QStringLiteral("id"), w.customer[w.b]}});
        QCOMPARE(upd.numRowsAffected(), 0);
        QCOMPARE(c.exec(QStringLiteral("DELETE FROM Security_Users WHERE Security_User_id = :id"), {{QStringLiteral("id"), w.adminB}})
                     .numRowsAffected(),
                 0);
        const auto refused = [&](const QString &sql, const Binds &binds = {}) {
            try {
                c.exec(sql, binds);
                return false;
            } catch (const DbError &) {
                return true;
            }
        };
        QVERIFY(refused(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code,"
                                       " Customer_Lastname) VALUES (:c, 1, 'X', 'X')"),
                        {{QStringLiteral("c"), w.b}}));
        QVERIFY(refused(QStringLiteral("UPDATE Customers SET Customer_Company_ID = :c"), {{QStringLiteral("c"), w.b}}));
        QVERIFY(refused(QStringLiteral("UPDATE ServerRoleTag SET Tag = 'x'")));
        // The role function is the administrators' only, of their own company.
        QVERIFY(refused(QStringLiteral("SELECT kovira_sync_user_role(:u, NULL)"), {{QStringLiteral("u"), w.adminA}}));
        auto admin = w.as(w.adminA, QStringLiteral("Κλειδί-α1"));
        bool adminRefused = false;
        try {
            admin->scalar(QStringLiteral("SELECT kovira_sync_user_role(:u, NULL)"), {{QStringLiteral("u"), w.adminB}});
        } catch (const DbError &) {
            adminRefused = true;
        }
        QVERIFY(adminRefused);
        QCOMPARE(w.db.scalar(QStringLiteral("SELECT Customer_Lastname FROM Customers WHERE Customer_id = :id"),
                             {{QStringLiteral("id"), w.customer[w.b]}})
                     .toString(),
                 QStringLiteral("Πελάτης"));
    }

    // The login role reads what the login window shows and nothing else.
    void loginRoleReadsTheLoginViewsOnly()
    {
        if (!postgres())
            QSKIP("PostgreSQL only");
        World &w = *m_world;
        ConnectionSettings s = w.settings;
        s.user = QString::fromLatin1(ServerRoles::LoginRole);
        auto login = Database::open(s);
        QVERIFY(login->identity().login);
        QCOMPARE(login->scalar(QStringLiteral("SELECT role_name FROM LoginUsers WHERE company_id = :c AND username = 'clerk'"),
                               {{QStringLiteral("c"), w.a}})
                     .toString(),
                 ServerRoles::roleOf(w.db, w.clerk));
        QVERIFY(login->scalar(QStringLiteral("SELECT COUNT(*) FROM LoginCompanies")).toInt() >= 2);
        for (const QString &table : {QStringLiteral("Security_Users"), QStringLiteral("Companies"), QStringLiteral("Parameters"),
                                     QStringLiteral("Customers")}) {
            bool denied = false;
            try {
                login->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table);
            } catch (const DbError &) {
                denied = true;
            }
            QVERIFY2(denied, qPrintable(table));
        }
    }
};

KOVIRA_DB_TEST_MAIN(TestServerRoles)
#include "tdb_server_roles.moc"
