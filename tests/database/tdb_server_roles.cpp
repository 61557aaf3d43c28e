// The users' own server roles (PostgreSQL): the user administration creates them, gives
// them the typed password and turns their login off; the server checks the password;
// a connection on a user's role acts for that user only; row-level security keeps plain
// SQL on a clerk's role to the clerk's company; grants, users and the catalogue are
// changed by an administrator only, the hashes are nobody's to read and a secret
// parameter's row only its holders'; the login role reads the login views only. On SQLite
// the file stays its owner's alone.
#include "admin/procedures/UserProcedures.h"
#include "core/model/startup/StartupDemo.h"
#include "core/procedures/PasswordHash.h"
#include "core/procedures/RightsProcedures.h"
#include "core/procedures/SessionProcedures.h"
#include "database/SecretCodes.h"
#include "database/ServerRoles.h"
#include "documents/procedures/print/VoucherPrintProcedures.h"
#include "reference/procedures/CompanyProceduresDecl.h"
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

    // What a role may not change: the grants, the users and the catalogue, as one text.
    QString guarded()
    {
        return db.scalar(QStringLiteral(
                             "SELECT md5(coalesce((SELECT string_agg(concat_ws(',', Security_UserRight_User_id, Security_UserRight_Right_id,"
                             " Security_UserRight_value), ';' ORDER BY Security_UserRight_User_id, Security_UserRight_Right_id)"
                             " FROM Security_usersRights), '') || '|' || coalesce((SELECT string_agg(concat_ws(',', Security_User_id,"
                             " Security_User_Company_ID, Security_User_username, Security_User_active, Security_User_password),"
                             " ';' ORDER BY Security_User_id) FROM Security_Users), '') || '|' || coalesce((SELECT string_agg("
                             "concat_ws(',', Security_Right_id, Security_Right_Parent_id, Security_Right_title, Security_Right_component,"
                             " Security_Right_Type), ';' ORDER BY Security_Right_id) FROM Security_Rights), ''))"))
            .toString();
    }

    // Sets one grant of a user as the owner would (the catalogue item "Form/Action", or
    // the administrator's item for an empty text).
    void setGrant(qint64 user, const QString &grant, bool value)
    {
        const QString item = grant.isEmpty()
                                 ? QStringLiteral("SELECT Security_Right_id FROM Security_Rights WHERE Security_Right_Type = 1"
                                                  " AND Security_Right_component = 'UsersShow_btn'")
                                 : QStringLiteral("SELECT r.Security_Right_id FROM Security_Rights r JOIN Security_Rights p"
                                                  " ON p.Security_Right_id = r.Security_Right_Parent_id WHERE r.Security_Right_Type = 2"
                                                  " AND lower(p.Security_Right_component) = lower(:f) AND lower(r.Security_Right_component) = lower(:a)");
        db.exec(QStringLiteral("UPDATE Security_usersRights SET Security_UserRight_value = :v WHERE Security_UserRight_User_id = :u"
                               " AND Security_UserRight_Right_id IN (%1)")
                    .arg(item),
                grant.isEmpty() ? Binds{{QStringLiteral("v"), value ? 1 : 0}, {QStringLiteral("u"), user}}
                                : Binds{{QStringLiteral("v"), value ? 1 : 0}, {QStringLiteral("u"), user},
                                        {QStringLiteral("f"), grant.section(u'/', 0, 0)}, {QStringLiteral("a"), grant.section(u'/', 1)}});
        rightsChanged();
    }

    // Every column of every company, the administrator codes among them, as one text.
    QString companies()
    {
        return db.scalar(QStringLiteral("SELECT md5(string_agg(c::text, ';' ORDER BY c.company_id)) FROM Companies c")).toString();
    }

    // Sets a company's administrator code as the owner would.
    void setAdminCode(qint64 company, const QString &code)
    {
        db.exec(QStringLiteral("UPDATE Companies SET company_adminPassHash = :h WHERE company_id = :c"),
                {{QStringLiteral("h"), PasswordHash::make(code, 1000)}, {QStringLiteral("c"), company}});
    }

    Database &db;
    ConnectionSettings settings;
    qint64 a = 0, b = 0, adminA = 0, adminB = 0, clerk = 0;
    QHash<qint64, qint64> shop, group, customer;
};

// The binds of the ids a case's statement names (":clerk", ":a" …).
Binds bindsNamed(const QString &sql, std::initializer_list<std::pair<const char *, qint64>> ids)
{
    Binds binds;
    for (const auto &[key, value] : ids)
        if (sql.contains(u':' + QLatin1String(key)))
            binds.add(QString::fromLatin1(key), value);
    return binds;
}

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
        // The tables whose rows are a parent row's, each with its policy; the shared code
        // tables are nobody's children.
        QStringList children;
        for (const ServerRoles::ChildTable &c : ServerRoles::childTables(db))
            children << c.table;
        const QStringList parented = ServerRoles::tablesWithParentPolicy(db);
        QVERIFY(children.size() > 80);
        for (const QString &t : parented)
            QVERIFY2(children.contains(t), qPrintable(t));
        QCOMPARE(parented, children);
        for (const QString &t : children)
            QVERIFY2(!company.contains(t), qPrintable(t));
        // (and the database's own records: a news script runs once per database, a backup is
        // of the whole database)
        for (const char *shared : {"companies", "security_rights", "doy", "countries", "serverroletag", "schemaversion",
                                   "executednews", "backuphistory"})
            QVERIFY2(!children.contains(QLatin1String(shared)), shared);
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

    // Plain SQL on a user's role cannot raise anyone's rights, change the users or the
    // shared catalogue, nor read a password hash; an administrator only within his company
    // (and the hashes not even there). Nothing is changed.
    void roleCannotRaiseRightsNorReadHashes_data()
    {
        QTest::addColumn<bool>("asAdmin");
        QTest::addColumn<QString>("sql");
        const auto row = [](const char *name, bool admin, const char *sql) { QTest::newRow(name) << admin << QString::fromLatin1(sql); };
        row("clerk grants himself every right", false,
            "UPDATE Security_usersRights SET Security_UserRight_value = 1 WHERE Security_UserRight_User_id = :clerk");
        row("clerk adds a true grant row", false,
            "INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value)"
            " SELECT :clerk, Security_Right_id, 1 FROM Security_Rights WHERE Security_Right_component = 'UsersShow_btn'");
        row("clerk takes the administrator's grants", false, "DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :admin");
        row("clerk renames catalogue items", false,
            "UPDATE Security_Rights SET Security_Right_component = 'UsersShow_btn' WHERE Security_Right_component <> 'UsersShow_btn'");
        row("clerk retitles the catalogue", false, "UPDATE Security_Rights SET Security_Right_title = 'x'");
        row("clerk adds a catalogue item", false,
            "INSERT INTO Security_Rights (Security_Right_title, Security_Right_component, Security_Right_Type) VALUES ('x', 'UsersShow_btn', 1)");
        row("clerk empties the catalogue", false, "DELETE FROM Security_Rights WHERE Security_Right_id > 0");
        row("clerk deactivates the administrator", false, "UPDATE Security_Users SET Security_User_active = 0 WHERE Security_User_id = :admin");
        row("clerk renames himself", false, "UPDATE Security_Users SET Security_User_username = 'boss' WHERE Security_User_id = :clerk");
        row("clerk reads the password hashes", false, "SELECT Security_User_password FROM Security_Users");
        row("clerk reads his own secret code's hash", false, "SELECT Security_User_secretpass FROM Security_Users WHERE Security_User_id = :clerk");
        row("clerk reads whole user rows", false, "SELECT * FROM Security_Users");
        row("clerk filters on a hash", false, "SELECT COUNT(*) FROM Security_Users WHERE Security_User_password LIKE 'p%'");
        row("administrator grants another company's user", true,
            "UPDATE Security_usersRights SET Security_UserRight_value = 1 WHERE Security_UserRight_User_id = :other");
        row("administrator reads the password hashes", true, "SELECT Security_User_password FROM Security_Users");
        row("administrator renames catalogue items", true, "UPDATE Security_Rights SET Security_Right_component = 'x'");
        row("administrator empties the catalogue", true, "DELETE FROM Security_Rights WHERE Security_Right_id > 0");
    }
    void roleCannotRaiseRightsNorReadHashes()
    {
        if (!postgres())
            QSKIP("PostgreSQL only");
        QFETCH(bool, asAdmin);
        QFETCH(QString, sql);
        World &w = *m_world;
        DemoCompany::ensureRightsCatalogue(w.db);
        proc::UpdateUserRights(w.db, {.User_id = w.adminA, .Security_User_id = w.clerk});
        // The clerk has no row for the administrator's item, so an added one would be new.
        w.db.exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u AND Security_UserRight_Right_id IN"
                                 " (SELECT Security_Right_id FROM Security_Rights WHERE Security_Right_component = 'UsersShow_btn')"),
                  {{QStringLiteral("u"), w.clerk}});
        const QString before = w.guarded();
        auto role = asAdmin ? w.as(w.adminA, QStringLiteral("Κλειδί-α1")) : w.as(w.clerk, QStringLiteral("clerk-pass"));
        const Binds binds = bindsNamed(sql, {{"clerk", w.clerk}, {"admin", w.adminA}, {"other", w.adminB}});
        // Refused, or (another company's rows, which the role does not even see) a write
        // that reaches no row.
        bool refused = false;
        try {
            QSqlQuery &q = role->exec(sql, binds);
            refused = !q.isSelect() && q.numRowsAffected() == 0;
            q.finish();
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(w.guarded(), before);
    }

    // A table without a company column keeps a role to the rows whose parent row it may
    // read: the clerk of company A reads, changes, moves and adds none of B's rows, yet
    // works with A's. The column and the parent are the catalogue's (ServerRoles::childTables).
    void childRowsKeptToTheirParentsCompany_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("extra"); // other columns the row needs, "column = value; …"
        QTest::newRow("a customer's phones") << "CustomersPhones" << "";
        QTest::newRow("a document's lines") << "VouchersDetails" << "";
        QTest::newRow("a document's VAT analysis") << "VouchersVats" << "";
        QTest::newRow("a document's extras, by its static id") << "VouchersAdds" << "";
        QTest::newRow("a prescription's extras, through the prescription") << "CustomersPrescriptionsAdds" << "";
        QTest::newRow("scratch lines, their user's") << "VouchersDetailsTemp" << "";
        QTest::newRow("a product's lots") << "ProductsLots" << "ProductLot_Code = 'L1'";
        QTest::newRow("a customer's branches (a declared reference)") << "Branches" << "";
        // Tables that name only their user: his company's rows.
        QTest::newRow("the action log") << "Logs" << "Log_RealDate = CURRENT_TIMESTAMP; Log_Description = 'x'";
        QTest::newRow("a user's form sizes") << "FormsSizes" << "formsize_form = 'F'; formsize_height = 1; formsize_width = 1";
        QTest::newRow("a count's barcodes") << "Barcodes" << "Barcode_Product_id = 1";
        QTest::newRow("a count's real quantities") << "TempRealApografh" << "TempRealApografh_product_id = 1; TempRealApografh_storage_id = 1";
        QTest::newRow("a user's imported lines") << "ImportProductsToVouchers" << "ImportProductToVoucher_product_id = 1";
        QTest::newRow("a user's POS buttons") << "ProductsPos" << "";
        QTest::newRow("a user's bill copies") << "BillsCopy" << "";
        // A product's rows by a declared reference.
        QTest::newRow("a product's e-shop details") << "Mage_productsDetails" << "detail_site_id = 1";
        QTest::newRow("a product's older e-shop details") << "M2_productsDetails" << "";
        QTest::newRow("a product's e-shop tier prices") << "Mage_TierPrices" << "tierprice_site_id = 1";
        QTest::newRow("a product's e-shop group prices") << "Mage_GroupsPrices" << "groupprice_site_id = 1; groupprice_customergroup_entity_id = 1";
        QTest::newRow("a product's similar products") << "ProductsSimilars" << "ProductSimilar_Product2_id = 0";
    }
    void childRowsKeptToTheirParentsCompany()
    {
        if (!postgres())
            QSKIP("PostgreSQL only");
        QFETCH(QString, table);
        QFETCH(QString, extra);
        World &w = *m_world;
        Database &db = w.db;
        ServerRoles::ChildTable child;
        for (const ServerRoles::ChildTable &c : ServerRoles::childTables(db))
            if (c.table == table.toLower())
                child = c;
        QVERIFY2(!child.column.isEmpty(), qPrintable(table));
        QVERIFY(ServerRoles::tablesWithParentPolicy(db).contains(child.table));

        // One parent row per company (a chain's own parent first), and its key's value.
        const auto parentKey = [&](qint64 c) -> QVariant {
            const Binds co{{QStringLiteral("c"), c}};
            qint64 id = 0;
            QString pk;
            if (child.parent == QLatin1String("customers")) {
                id = w.customer[c];
                pk = QStringLiteral("Customer_id");
            } else if (child.parent == QLatin1String("security_users")) {
                id = c == w.a ? w.clerk : w.adminB;
                pk = QStringLiteral("Security_User_id");
            } else if (child.parent == QLatin1String("vouchers")) {
                id = insert(db, QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, Voucher_StaticID) VALUES (:c, 7000 + :c)"), co,
                            QStringLiteral("Voucher_id"));
                pk = QStringLiteral("Voucher_id");
            } else if (child.parent == QLatin1String("products")) {
                id = insert(db, QStringLiteral("INSERT INTO Products (Product_Company_ID, Product_Code) VALUES (:c, 'P1')"), co,
                            QStringLiteral("Product_id"));
                pk = QStringLiteral("Product_id");
            } else if (child.parent == QLatin1String("customersprescriptions")) {
                id = insert(db, QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_Customer_id) VALUES (:cu)"),
                            {{QStringLiteral("cu"), w.customer[c]}}, QStringLiteral("CustomerPrescription_id"));
                pk = QStringLiteral("CustomerPrescription_id");
            } else {
                QTest::qFail(qPrintable(QStringLiteral("no fixture for the parent ") + child.parent), __FILE__, __LINE__);
                return {};
            }
            return db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(child.parentColumn, child.parent, pk),
                             {{QStringLiteral("id"), id}});
        };
        const QVariant mine = parentKey(w.a), theirs = parentKey(w.b);
        QVERIFY(mine.isValid() && theirs.isValid());
        QString set, value;
        for (const QString &pair : extra.split(u';', Qt::SkipEmptyParts)) {
            set += QStringLiteral(", ") + pair.section(u'=', 0, 0).trimmed();
            value += QStringLiteral(", ") + pair.section(u'=', 1).trimmed();
        }
        const QString add = QStringLiteral("INSERT INTO %1 (%2%3) VALUES (:k%4)").arg(child.table, child.column, set, value);
        for (const QVariant &k : {mine, theirs})
            db.exec(add, {{QStringLiteral("k"), k}});
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :k").arg(child.table, child.column);
        const auto rowsOf = [&](Database &on, const QVariant &k) { return on.scalar(count, {{QStringLiteral("k"), k}}).toInt(); };

        auto clerk = w.as(w.clerk, QStringLiteral("clerk-pass"));
        Database &c = *clerk;
        QCOMPARE(rowsOf(c, mine), 1);
        QCOMPARE(rowsOf(c, theirs), 0);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + child.table).toInt(), 1);
        const auto affected = [&](const QString &sql, const QVariant &k) {
            QSqlQuery &q = c.exec(sql.arg(child.table, child.column), {{QStringLiteral("k"), k}});
            const int n = q.numRowsAffected();
            q.finish();
            return n;
        };
        QCOMPARE(affected(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %2 = :k"), theirs), 0);
        QCOMPARE(affected(QStringLiteral("DELETE FROM %1 WHERE %2 = :k"), theirs), 0);
        const auto refused = [&](const QString &sql, const Binds &binds) {
            try {
                c.exec(sql, binds).finish();
                return false;
            } catch (const DbError &) {
                return true;
            }
        };
        QVERIFY(refused(add, {{QStringLiteral("k"), theirs}}));
        QVERIFY(refused(QStringLiteral("UPDATE %1 SET %2 = :t WHERE %2 = :k").arg(child.table, child.column),
                        {{QStringLiteral("t"), theirs}, {QStringLiteral("k"), mine}}));
        // Its own company's rows are the clerk's to change.
        QCOMPARE(affected(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %2 = :k"), mine), 1);
        QCOMPARE(affected(QStringLiteral("DELETE FROM %1 WHERE %2 = :k"), mine), 1);
        c.exec(add, {{QStringLiteral("k"), mine}});
        QCOMPARE(rowsOf(c, mine), 1);
        QCOMPARE(rowsOf(db, theirs), 1);
    }

    // The companies are read by every role but no role reads an administrator code's hash,
    // nor changes another company's row, nor sets a code it was not given; nothing changes.
    void companiesKeptFromOtherRoles_data()
    {
        QTest::addColumn<bool>("asAdmin");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("refused"); // else it runs and reaches nothing
        const auto row = [](const char *name, bool admin, const char *sql, bool refused) {
            QTest::newRow(name) << admin << QString::fromLatin1(sql) << refused;
        };
        row("clerk reads the code hashes", false, "SELECT company_adminPassHash FROM Companies", true);
        row("clerk reads the clear code column", false, "SELECT company_adminPass FROM Companies WHERE company_id = :a", true);
        row("clerk reads whole company rows", false, "SELECT * FROM Companies", true);
        row("clerk filters on a hash", false, "SELECT COUNT(*) FROM Companies WHERE company_adminPassHash LIKE 'p%'", true);
        row("clerk sets his company's hash", false, "UPDATE Companies SET company_adminPassHash = NULL WHERE company_id = :a", true);
        row("clerk renames another company", false, "UPDATE Companies SET company_name = 'x' WHERE company_id = :b", false);
        row("clerk moves his company's id", false, "UPDATE Companies SET company_id = :b + 100 WHERE company_id = :a", true);
        row("clerk adds a company", false, "INSERT INTO Companies (company_name) VALUES ('x')", true);
        row("clerk deletes another company", false, "DELETE FROM Companies WHERE company_id = :b", false);
        row("clerk deletes his own company", false, "DELETE FROM Companies WHERE company_id = :a", false);
        row("clerk stores a code by the server", false, "SELECT kovira_set_company_admin_code(:a, :hash, NULL)", true);
        row("clerk stores a code giving a wrong one", false, "SELECT kovira_set_company_admin_code(:a, :hash, :hash)", true);
        row("clerk removes the code by the server", false, "SELECT kovira_set_company_admin_code(:a, NULL, NULL)", true);
        row("clerk takes another company's salt", false, "SELECT kovira_company_admin_salt(:b)", false);
        row("clerk tries another company's code", false, "SELECT 1 WHERE kovira_company_admin_matches(:b, :hash)", false);
        row("administrator reads the code hashes", true, "SELECT company_adminPassHash FROM Companies WHERE company_id = :a", true);
        row("administrator renames another company", true, "UPDATE Companies SET company_name = 'x' WHERE company_id = :b", false);
        row("administrator stores another company's code", true, "SELECT kovira_set_company_admin_code(:b, :hash, NULL)", true);
        row("administrator stores a damaged hash", true, "SELECT kovira_set_company_admin_code(:a, 'x', NULL)", true);
    }
    void companiesKeptFromOtherRoles()
    {
        if (!postgres())
            QSKIP("PostgreSQL only");
        QFETCH(bool, asAdmin);
        QFETCH(QString, sql);
        QFETCH(bool, refused);
        World &w = *m_world;
        w.setAdminCode(w.a, QStringLiteral("κωδ-Α"));
        w.setAdminCode(w.b, QStringLiteral("κωδ-Β"));
        const QString before = w.companies();
        auto role = asAdmin ? w.as(w.adminA, QStringLiteral("Κλειδί-α1")) : w.as(w.clerk, QStringLiteral("clerk-pass"));
        Binds binds = bindsNamed(sql, {{"a", w.a}, {"b", w.b}});
        if (sql.contains(QLatin1String(":hash")))
            binds.add(QStringLiteral("hash"), PasswordHash::make(QStringLiteral("δικός-μου"), 1000));
        bool wasRefused = false;
        try {
            QSqlQuery &q = role->exec(sql, binds);
            if (q.isSelect()) {
                const QVariant first = q.next() ? q.value(0) : QVariant();
                QVERIFY2(first.isNull(), qPrintable(first.toString()));
            } else {
                QCOMPARE(q.numRowsAffected(), 0);
            }
            q.finish();
        } catch (const DbError &) {
            wasRefused = true;
        }
        QCOMPARE(wasRefused, refused);
        QCOMPARE(w.companies(), before);
    }

    // The administrator code on the roles, through the program's procedures: the
    // administrator sets it, a clerk learns only that there is one and has a typed code
    // checked, and changes it only by giving the code in force; the card and the print of
    // the company still read their columns.
    void companyCodeWorksOnTheRoles()
    {
        if (!postgres())
            QSKIP("PostgreSQL only");
        World &w = *m_world;
        DemoCompany::ensureRightsCatalogue(w.db);
        proc::UpdateUserRights(w.db, {.User_id = w.adminA, .Security_User_id = w.adminA});
        w.setGrant(w.adminA, QStringLiteral("Companies_edit_form/Store"), true);
        auto admin = w.as(w.adminA, QStringLiteral("Κλειδί-α1"));
        auto clerk = w.as(w.clerk, QStringLiteral("clerk-pass"));
        const auto has = [&](Database &on, qint64 user) {
            return proc::CompanyHasAdminPass(on, {.User_id = user, .Company_id = w.a}).output(QStringLiteral("@HasCode")).toInt();
        };
        const auto check = [&](const QString &typed) {
            return proc::CheckCompanyAdminPass(*clerk, {.User_id = w.clerk, .Company_id = w.a, .AdminPass = typed}).returnValue;
        };
        const auto set = [&](Database &on, qint64 user, const QString &code, const QString &inForce) {
            return proc::SetCompanyAdminPass(on, {.User_id = user, .Company_id = w.a, .AdminPass = code, .OldAdminPass = inForce}).returnValue;
        };
        QCOMPARE(has(*clerk, w.clerk), 0);
        QCOMPARE(check(QStringLiteral("οτιδήποτε")), 0);
        QCOMPARE(set(*admin, w.adminA, QStringLiteral("Διαχ-1"), QString()), 1);
        QCOMPARE(has(*clerk, w.clerk), 1);
        QCOMPARE(check(QStringLiteral("Διαχ-1")), 1);
        QCOMPARE(check(QStringLiteral("διαχ-1")), 2);
        QCOMPARE(check(QString()), 2);
        // The clerk changes it only with the code in force.
        QCOMPARE(set(*clerk, w.clerk, QStringLiteral("Νέος-2"), QStringLiteral("λάθος")), 3); // not allowed
        QCOMPARE(check(QStringLiteral("Διαχ-1")), 1);
        QCOMPARE(set(*clerk, w.clerk, QStringLiteral("Νέος-2"), QStringLiteral("Διαχ-1")), 1);
        QCOMPARE(check(QStringLiteral("Νέος-2")), 1);
        QCOMPARE(check(QStringLiteral("Διαχ-1")), 2);

        // The card: read with whether a code is set, stored with a new code.
        const ResultSet card = proc::SelectCompany(*admin, {.User_ID = w.adminA, .Company_ID = w.a}).resultSet(0);
        QCOMPARE(card.rowCount(), 1);
        QCOMPARE(card.value(0, QStringLiteral("company_HasAdminPass")).toInt(), 1);
        QVERIFY(!card.columns.contains(QStringLiteral("company_adminPassHash"), Qt::CaseInsensitive));
        Params p;
        p.insert(QStringLiteral("@User_id"), w.adminA);
        p.insert(QStringLiteral("@Company_ID"), w.a);
        p.insert(QStringLiteral("@company_name"), QStringLiteral("Άλφα ΑΕ"));
        p.insert(QStringLiteral("@AdminPassChange"), 1);
        p.insert(QStringLiteral("@AdminPass"), QStringLiteral("Τρίτος-3"));
        QCOMPARE(admin->call(QStringLiteral("SaveCompany"), p).returnValue, 1);
        QCOMPARE(check(QStringLiteral("Τρίτος-3")), 1);
        QCOMPARE(w.db.scalar(QStringLiteral("SELECT company_name FROM Companies WHERE company_id = :c"), {{QStringLiteral("c"), w.a}}).toString(),
                 QStringLiteral("Άλφα ΑΕ"));
        // A print reads the company's columns (a document of none: no rows, no refusal).
        QCOMPARE(proc::VoucherGet4Print(*admin, {.User_id = w.adminA, .Voucher_ID = 0}).resultSet(0).rowCount(), 0);
    }

    // A secret parameter's row reaches only a role whose user may have it in clear (the
    // administrator, or a holder of its command's right); the program's reads still work on
    // every role, masked as before; no role reads another company's users' parameters.
    void secretRowsOnlyToTheirHolders_data()
    {
        QTest::addColumn<QString>("who");   // clerk, holder (the card's store right), admin
        QTest::addColumn<int>("visible");    // of company A's secret rows (tax registry, mail)
        QTest::addColumn<bool>("registry");  // SelectParameterSecret hands the tax-registry password
        QTest::newRow("clerk without rights") << "clerk" << 0 << false;
        QTest::newRow("clerk with the card's store") << "holder" << 1 << true;
        QTest::newRow("administrator") << "admin" << 2 << true;
    }
    void secretRowsOnlyToTheirHolders()
    {
        if (!postgres())
            QSKIP("PostgreSQL only");
        QFETCH(QString, who);
        QFETCH(int, visible);
        QFETCH(bool, registry);
        World &w = *m_world;
        DemoCompany::ensureRightsCatalogue(w.db);
        proc::UpdateUserRights(w.db, {.User_id = w.adminA, .Security_User_id = w.clerk});
        for (const char *code : {"GSISPassword", "Mail_Password", "Decimals"})
            w.db.exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_code, parameter_type, parameter_title,"
                                     " parameter_Value1) VALUES (:c, :code, 'system', :t, :v)"),
                      {{QStringLiteral("c"), w.a}, {QStringLiteral("code"), QString::fromLatin1(code)}, {QStringLiteral("t"), QString::fromLatin1(code)},
                       {QStringLiteral("v"), secrets::isSecretParameter(QString::fromLatin1(code)) ? QStringLiteral("s3cret") : QStringLiteral("2")}});
        for (qint64 u : {w.clerk, w.adminB})
            w.db.exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                                     " Security_UserParameter_Value1) VALUES (:u, 'SMSpass', 'p4ss')"),
                      {{QStringLiteral("u"), u}});
        if (who == QLatin1String("holder"))
            w.setGrant(w.clerk, QStringLiteral("Customers_Edit_Form/Store"), true);
        const qint64 user = who == QLatin1String("admin") ? w.adminA : w.clerk;
        auto role = who == QLatin1String("admin") ? w.as(w.adminA, QStringLiteral("Κλειδί-α1")) : w.as(w.clerk, QStringLiteral("clerk-pass"));
        Database &r = *role;

        QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM Parameters WHERE lower(parameter_code) IN ('gsispassword', 'mail_password')")).toInt(),
                 visible);
        QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM Parameters WHERE parameter_code = 'Decimals'")).toInt(), 1);
        // The clerk's own secret user parameter only to the administrator, B's users' never.
        QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :u"),
                          {{QStringLiteral("u"), w.clerk}})
                     .toInt(),
                 who == QLatin1String("admin") ? 1 : 0);
        QCOMPARE(r.scalar(QStringLiteral("SELECT COUNT(*) FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :u"),
                          {{QStringLiteral("u"), w.adminB}})
                     .toInt(),
                 0);
        // Nor may a role add or change a secret row it may not read.
        if (visible < 2) {
            bool refused = false;
            try {
                r.exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_code, parameter_type, parameter_title,"
                                      " parameter_Value1) VALUES (:c, 'Mail_Password', 'system', 'x', 'mine')"),
                       {{QStringLiteral("c"), w.a}});
            } catch (const DbError &) {
                refused = true;
            }
            QVERIFY(refused);
        }

        QString value;
        bool refused = false;
        try {
            value = proc::SelectParameterSecret(r, {.User_id = user, .Parameter_Code = QStringLiteral("GSISPassword")})
                        .output(QStringLiteral("@Value1"))
                        .toString();
        } catch (const DbError &e) {
            refused = e.code() == RightRefused;
        }
        QCOMPARE(refused, !registry);
        QCOMPARE(value, registry ? QStringLiteral("s3cret") : QString());
        // The session's parameter table: a secret it shows is masked.
        const ProcResult table = proc::UserParameterTable(r, {.User_id = user, .Company_id = w.a});
        int secretsShown = 0;
        for (const QVariantList &row : table.resultSet(0).rows) {
            QVERIFY(row.at(1).toString() != QLatin1String("s3cret"));
            secretsShown += secrets::isSecretParameter(row.at(0).toString()) ? 1 : 0;
        }
        QCOMPARE(secretsShown, visible);
    }

    // The program's own paths on the roles: the administrator stores users with and without
    // a new password, sees which have one, grants and copies rights and retitles the
    // catalogue; a user's login names his own user only.
    void programPathsWorkOnTheRoles()
    {
        if (!postgres())
            QSKIP("PostgreSQL only");
        World &w = *m_world;
        DemoCompany::ensureRightsCatalogue(w.db);
        auto admin = w.as(w.adminA, QStringLiteral("Κλειδί-α1"));
        Database &a = *admin;
        const qint64 eleni = w.store(w.adminA, w.a, 0, QStringLiteral("eleni"), QStringLiteral("eleni-pass"), 1, &a);
        QVERIFY(w.canLogIn(eleni, QStringLiteral("eleni-pass")));
        // A stored password is kept when none is typed; a new user needs one.
        QCOMPARE(w.store(w.adminA, w.a, eleni, QStringLiteral("eleni"), QString(), 1, &a), eleni);
        const ProcResult none = proc::StoreUser(a, {.User_ID = w.adminA, .Company_ID = w.a, .Security_User_username = QStringLiteral("nopass"),
                                                    .Security_User_usergroup_id = w.group[w.a], .Security_User_shop_id = w.shop[w.a]});
        QCOMPARE(none.returnValue, 4);
        w.store(w.adminA, w.a, eleni, QStringLiteral("eleni"), QString(), 1, &a);
        proc::StoreUser(a, {.User_ID = w.adminA, .Company_ID = w.a, .Security_User_ID = eleni, .Security_User_username = QStringLiteral("eleni"),
                            .Security_User_secretpass = QStringLiteral("1234"), .Security_User_usergroup_id = w.group[w.a],
                            .Security_User_shop_id = w.shop[w.a]});
        const ProcResult list = proc::SelectUser(a, {.Company_ID = w.a, .User_ID = w.adminA, .Search_Type = 1});
        const ResultSet &users = list.resultSet(0);
        QCOMPARE(users.rowCount(), 3);
        for (int i = 0; i < users.rowCount(); ++i) {
            QCOMPARE(users.value(i, QStringLiteral("Security_User_HasPassword")).toInt(), 1);
            const bool secret = users.value(i, QStringLiteral("Security_User_id")).toLongLong() == eleni;
            QCOMPARE(users.value(i, QStringLiteral("Security_User_HasSecretPass")).toInt(), secret ? 1 : 0);
        }

        const qint64 item = w.db.scalar(QStringLiteral("SELECT Security_Right_id FROM Security_Rights WHERE Security_Right_component = 'UsersShow_btn'"
                                                       " AND Security_Right_Type = 1"))
                                .toLongLong();
        QCOMPARE(proc::StoreUserRight(a, {.User_id = w.adminA, .Security_User_id = w.clerk, .Security_Right_id = item, .Value = 1}).returnValue, 1);
        QCOMPARE(proc::CopyRightsFromUser(a, {.User_id = w.adminA, .Selected_User_id = eleni, .CopyFrom_User_id = w.clerk}).returnValue, 1);
        const auto holds = [&](qint64 u) {
            return w.db.scalar(QStringLiteral("SELECT Security_UserRight_value FROM Security_usersRights WHERE Security_UserRight_User_id = :u"
                                              " AND Security_UserRight_Right_id = :r"),
                               {{QStringLiteral("u"), u}, {QStringLiteral("r"), item}})
                       .toInt()
                   == 1;
        };
        QVERIFY(holds(w.clerk));
        QVERIFY(holds(eleni));
        QCOMPARE(a.exec(QStringLiteral("UPDATE Security_Rights SET Security_Right_title = 'Χρήστες' WHERE Security_Right_id = :r"),
                        {{QStringLiteral("r"), item}})
                     .numRowsAffected(),
                 1);

        auto clerk = w.as(w.clerk, QStringLiteral("clerk-pass"));
        const auto login = [&](const QString &name) {
            return proc::UserAuthentication(*clerk, {.Company_ID = w.a, .Security_User_Username = name, .Security_User_Password = QStringLiteral("clerk-pass")})
                .output(QStringLiteral("@Status"))
                .toInt();
        };
        QCOMPARE(login(QStringLiteral("clerk")), 1);
        QCOMPARE(login(QStringLiteral("admin")), 2);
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
