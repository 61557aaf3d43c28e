// Users, rights and per-user parameters administered on the engine under test: the store
// of the user card (names unique without regard to case, hashes, visible shops, the checks
// in order), the login with the stored hash, the delete, the copy of rights, and the
// rebuild of parameters limited to the company and undone as a whole on failure.
#include "admin/model/UserAdmin.h"
#include "database/ProcedureRight.h"
#include "core/procedures/PasswordHash.h"
#include "database/CompanyScope.h"
#include "tests/support/TestMain.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace kovira;

namespace {

// The dialect appends its own clause for handing back the new key, so sql must end right after its
// VALUES list, and key must name the id column of the table being filled.
qint64 insert(Database &db, const QString &sql, const Binds &binds, const QString &key)
{
    return db.scalar(sql + db.dialect().returning(key), binds).toLongLong();
}

// Two companies with their users, shops and groups, built afresh for each test. In the first
// company admin and clerk are set up alike except for the administration grant, so where one is
// accepted and the other refused, the right alone decides. The second company supplies ids that
// exist but belong to somebody else.
struct World {
    explicit World(Database &d) : db(d)
    {
        company = insert(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Α')"), {}, QStringLiteral("company_id"));
        otherCompany = insert(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Β')"), {}, QStringLiteral("company_id"));
        shop = addShop(company);
        shop2 = addShop(company);
        foreignShop = addShop(otherCompany);
        group = addGroup(company);
        foreignGroup = addGroup(otherCompany);
        // Both catalogue items must be in place before the users' grant rows are made further
        // down, because those rows are built from the catalogue.
        adminRight = insert(db,
                            QStringLiteral("INSERT INTO Security_Rights (Security_Right_title, Security_Right_component, Security_Right_Program_id,"
                                           " Security_Right_Type) VALUES ('Διαχείριση Χρηστών', 'UsersShow_btn', '1,2,3', 1)"),
                            {}, QStringLiteral("Security_Right_id"));
        otherRight = insert(db,
                            QStringLiteral("INSERT INTO Security_Rights (Security_Right_title, Security_Right_component, Security_Right_Program_id,"
                                           " Security_Right_Type) VALUES ('Πελάτες', 'Customers_btn', '1,2,3', 1)"),
                            {}, QStringLiteral("Security_Right_id"));
        admin = addUser(company, QStringLiteral("admin"));
        clerk = addUser(company, QStringLiteral("clerk"));
        foreignAdmin = addUser(otherCompany, QStringLiteral("maria"));
        // Runs after the users are inserted, since it fills group and shop by company. The foreign
        // administrator stays without them, as does a user added later through addUser().
        db.exec(QStringLiteral("UPDATE Security_Users SET Security_User_usergroup_id = :g, Security_User_shop_id = :s"
                               " WHERE Security_User_Company_ID = :c"),
                {{QStringLiteral("g"), group}, {QStringLiteral("s"), shop}, {QStringLiteral("c"), company}});
        // UpdateUserRights gives each user a row per catalogue item, with the user standing as
        // both the acting and the treated one. Without these rows the two grants below would
        // update nothing, and the tests would run with an administrator who has no rights.
        for (qint64 u : {admin, clerk, foreignAdmin})
            db.call(QStringLiteral("UpdateUserRights"), {{QStringLiteral("@User_id"), u}, {QStringLiteral("@Security_User_id"), u}});
        grant(admin, adminRight, true);
        grant(foreignAdmin, adminRight, true);
    }

    qint64 addShop(qint64 c)
    {
        return insert(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'Κατάστημα')"), {{QStringLiteral("c"), c}},
                      QStringLiteral("shop_id"));
    }
    qint64 addGroup(qint64 c)
    {
        return insert(db, QStringLiteral("INSERT INTO Security_UsersGroups (Security_userGroup_Company_ID, Security_usergroup_title) VALUES (:c, 'Ομάδα')"),
                      {{QStringLiteral("c"), c}}, QStringLiteral("Security_usergroup_id"));
    }
    // The password column receives the bare text 'x', not a hash. A test that needs a working
    // login must store the user through a card instead.
    qint64 addUser(qint64 c, const QString &name)
    {
        return insert(db,
                      QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                     " VALUES (:c, :u, 'x')"),
                      {{QStringLiteral("c"), c}, {QStringLiteral("u"), name}}, QStringLiteral("Security_User_id"));
    }
    // Updates an existing row and never inserts one, so it has no effect for a user whose grant
    // rows were not made yet. The write goes straight to the table, past the procedures, and for
    // that reason the change is announced through rightsChanged().
    void grant(qint64 user, qint64 right, bool value)
    {
        db.exec(QStringLiteral("UPDATE Security_usersRights SET Security_UserRight_value = :v WHERE Security_UserRight_User_id = :u"
                               " AND Security_UserRight_Right_id = :r"),
                {{QStringLiteral("v"), value ? 1 : 0}, {QStringLiteral("u"), user}, {QStringLiteral("r"), right}});
        kovira::rightsChanged();
    }
    // Reads the table directly rather than asking the class under test, so a wrong answer there
    // cannot hide itself. A NULL value counts as not granted.
    bool granted(qint64 user, qint64 right)
    {
        return db.scalar(QStringLiteral("SELECT Security_UserRight_value FROM Security_usersRights WHERE Security_UserRight_User_id = :u"
                                        " AND Security_UserRight_Right_id = :r"),
                         {{QStringLiteral("u"), user}, {QStringLiteral("r"), right}})
                   .toInt()
            != 0;
    }
    // The code doubles as the title and is bound a second time as :code2, so that each placeholder
    // stands once in the statement. The type matters to the caller: "user" templates are copied to
    // the users' own rows, "system" ones are not.
    void addTemplate(qint64 c, const QString &code, const QString &value, const QString &type = QStringLiteral("user"))
    {
        db.exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_program_id, parameter_code,"
                               " parameter_title, parameter_Value1) VALUES (:c, :t, '1,2,3', :code, :code2, :v)"),
                {{QStringLiteral("c"), c}, {QStringLiteral("t"), type}, {QStringLiteral("code"), code}, {QStringLiteral("code2"), code},
                 {QStringLiteral("v"), value}});
    }
    QString userValue(qint64 user, const QString &code)
    {
        return db.scalar(QStringLiteral("SELECT Security_UserParameter_Value1 FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :u"
                                        " AND Security_UserParameter_Code = :c"),
                         {{QStringLiteral("u"), user}, {QStringLiteral("c"), code}})
            .toString();
    }
    // Counts rows whatever their code, which lets a test notice duplicates and unwanted extras
    // that userValue() would not show.
    int userRows(qint64 user)
    {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :u"),
                         {{QStringLiteral("u"), user}})
            .toInt();
    }
    // A card that store() accepts as it stands for an administrator of the first company: group
    // and shop are that company's own. Tests spoil one field at a time, so the refusal they get
    // can be traced to that field. The id is left unset, which makes store() create a new user.
    UserCard card(const QString &name, const QString &password = QStringLiteral("Μυστικό-1"))
    {
        UserCard c;
        c.username = name;
        c.password = password;
        c.groupId = group;
        c.shopId = shop;
        return c;
    }
    // Calls the login procedure itself, not a model class. The tests read status 1 as accepted and
    // 2 as refused. Leaving c at 0 means the first company.
    int login(const QString &name, const QString &password, qint64 c = 0)
    {
        const ProcResult r = db.call(QStringLiteral("UserAuthentication"), {{QStringLiteral("@Company_ID"), c ? c : company},
                                                                            {QStringLiteral("@Security_User_Username"), name},
                                                                            {QStringLiteral("@Security_User_Password"), password}});
        return r.output(QStringLiteral("@Status")).toInt();
    }

    // Only a reference is held, so the database must outlive the World. The tests ensure this by
    // declaring TestDatabase first, as locals are destroyed in reverse order.
    Database &db;
    // 0 stands for "not set" here as it does in a card, where a group or shop of 0 is refused.
    qint64 company = 0, otherCompany = 0, shop = 0, shop2 = 0, foreignShop = 0, group = 0, foreignGroup = 0;
    qint64 adminRight = 0, otherRight = 0, admin = 0, clerk = 0, foreignAdmin = 0;
};

} // namespace

// Each test opens its own database and World, so the slots depend neither on one another nor on
// their order. Two kinds of refusal are told apart throughout: a result code for something the
// user may not do or has entered wrongly, and a DbError when an id belongs to another company.
class TestAdminUsers : public QObject {
    Q_OBJECT

private slots:
    void storeRefusesAUserNameThatDiffersOnlyInCase_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        QTest::newRow("latin, other case") << "Maria" << "mARIA" << int(UserAdmin::NameTaken);
        // Lower-casing Σ letter by letter gives σ, while the stored name ends in ς. The two names
        // meet only if both forms of sigma count as the same letter.
        QTest::newRow("greek, other case and final sigma") << "Νίκος" << "ΝΊΚΟΣ" << int(UserAdmin::NameTaken);
        // The typed name must lose its outer blanks before it is compared: "  Eleni " becomes
        // "Eleni", which matches "eleni" without regard to case.
        QTest::newRow("blanks around") << "eleni" << "  Eleni " << int(UserAdmin::NameTaken);
        QTest::newRow("another name") << "Maria" << "Marina" << int(UserAdmin::Stored);
        // Ignoring case must not turn into ignoring accents: ί and ι remain different letters, so
        // both users may exist side by side.
        QTest::newRow("accent differs: another name") << "Νίκος" << "Νικος" << int(UserAdmin::Stored);
    }
    void storeRefusesAUserNameThatDiffersOnlyInCase()
    {
        QFETCH(QString, existing);
        QFETCH(QString, typed);
        QFETCH(int, expected);
        test::TestDatabase t;
        World w(t.db());
        UserAdmin ua(t.db(), w.admin, w.company);
        UserCard first = w.card(existing);
        // The card is passed as a variable because store() writes back into it. This first user
        // has to be in place, or the checks below would have nothing to collide with.
        QCOMPARE(ua.store(first), int(UserAdmin::Stored));
        // As a rename of an existing user, then as a new user: the typed name is taken by
        // then either way.
        UserCard renamed = UserCard::fromRow(ua.user(w.clerk), 0);
        renamed.username = typed;
        QCOMPARE(ua.store(renamed), expected);
        UserCard fresh = w.card(typed);
        // With "Maria" and "mARIA" the first user still holds the name. With "Maria" and "Marina"
        // the rename succeeded, so the clerk's row holds it now.
        QCOMPARE(ua.store(fresh), int(UserAdmin::NameTaken));
        if (expected == UserAdmin::NameTaken)
            QCOMPARE(UserAdmin::storeMessage(expected), QStringLiteral("Βρέθηκε χρήστης με ίδιο User Name. Παρακαλώ εισάγετε νέα στοιχεία."));
    }

    // The name check has two limits: it skips the row being saved, and it looks no further than
    // the acting user's company. Without the first, no existing user could be saved again under
    // his own name.
    void storeKeepsItsOwnNameInAnotherCaseAndIgnoresOtherCompanies()
    {
        test::TestDatabase t;
        World w(t.db());
        UserAdmin ua(t.db(), w.admin, w.company);
        // The card is filled from row 0 of the result. That result carries no password column, so
        // the card has an empty password, and store() still accepts it because an existing user
        // keeps the hash he has.
        UserCard clerk = UserCard::fromRow(ua.user(w.clerk), 0);
        clerk.username = QStringLiteral("CLERK");
        QCOMPARE(ua.store(clerk), int(UserAdmin::Stored)); // the row itself is left out
        UserCard maria = w.card(QStringLiteral("Maria")); // "maria" exists in the other company only
        QCOMPARE(ua.store(maria), int(UserAdmin::Stored));
    }

    // Follows one password from the card through store() into the table and back through the login
    // procedure. Storing and login must agree on the hash format and on the encoding of Greek
    // letters, or the right password would be refused.
    void aPasswordStoredByTheCardIsVerifiedAtLogin()
    {
        test::TestDatabase t;
        World w(t.db());
        UserAdmin ua(t.db(), w.admin, w.company);
        UserCard c = w.card(QStringLiteral("giorgos"), QStringLiteral("Κωδ1κός!"));
        c.secretpass = QStringLiteral("4321");
        QCOMPARE(ua.store(c), int(UserAdmin::Stored));
        // store() hands the new id back in the card and wipes the plain text password from it. The
        // rest of the test relies on both.
        QVERIFY(c.id > 0);
        QVERIFY(c.password.isEmpty());

        const QString stored = t.db().scalar(QStringLiteral("SELECT Security_User_password FROM Security_Users WHERE Security_User_id = :u"),
                                             {{QStringLiteral("u"), c.id}}).toString();
        // The prefix names the hash scheme and shows that what was written is a hash, not the
        // typed text.
        QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$")));
        QVERIFY(!stored.contains(QStringLiteral("Κωδ1κός!")));
        // The second secret is hashed as well, so it is checked through verify() and not by
        // comparing text.
        const QString secret = t.db().scalar(QStringLiteral("SELECT Security_User_secretpass FROM Security_Users WHERE Security_User_id = :u"),
                                             {{QStringLiteral("u"), c.id}}).toString();
        QVERIFY(PasswordHash::verify(QStringLiteral("4321"), secret));
        // The hash must not leave the database with the user's row. The search ignores case
        // because engines differ in how they report column names: PostgreSQL folds unquoted ones
        // to lower case.
        QVERIFY(!ua.user(c.id).columns.contains(QStringLiteral("Security_User_password"), Qt::CaseInsensitive));

        QCOMPARE(w.login(QStringLiteral("giorgos"), QStringLiteral("Κωδ1κός!")), 1);
        // Only the first letter differs, Κ against κ. Unlike user names, passwords are compared
        // with regard to case.
        QCOMPARE(w.login(QStringLiteral("giorgos"), QStringLiteral("κωδ1κός!")), 2);

        // An empty entry keeps the stored hash; a typed one replaces it.
        c.city = QStringLiteral("Πάτρα");
        // The card carries the id from the first store, so this updates the same user, and its
        // password is empty because that store cleared it.
        QCOMPARE(ua.store(c), int(UserAdmin::Stored));
        QCOMPARE(w.login(QStringLiteral("giorgos"), QStringLiteral("Κωδ1κός!")), 1);
        c.password = QStringLiteral("νέος");
        QCOMPARE(ua.store(c), int(UserAdmin::Stored));
        // Checking that the old password now fails matters as much as the new one working: the
        // hash has to be replaced, not added to.
        QCOMPARE(w.login(QStringLiteral("giorgos"), QStringLiteral("Κωδ1κός!")), 2);
        QCOMPARE(w.login(QStringLiteral("giorgos"), QStringLiteral("νέος")), 1);
    }

    // Each row names a change that the test applies to a valid card, together with the result that
    // must come back.
    void storeChecksInOrderAndWritesNothingOnRefusal_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("expected");
        QTest::newRow("no user name") << "name" << int(UserAdmin::NoName);
        // Both fields are blanked here, and the answer must be the one for the name. This row is
        // what pins the order of the two checks.
        QTest::newRow("no name before no password") << "name+password" << int(UserAdmin::NoName);
        QTest::newRow("no password") << "password" << int(UserAdmin::NoPassword);
        QTest::newRow("no group") << "group" << int(UserAdmin::NoGroup);
        // This value is not one of UserAdmin's results. The test body takes it as the sign to
        // expect a DbError in place of a return value.
        QTest::newRow("group of another company") << "foreignGroup" << ForeignIdRefused;
        QTest::newRow("no shop") << "shop" << int(UserAdmin::NoShop);
        QTest::newRow("shop of another company") << "foreignShop" << ForeignIdRefused;
        QTest::newRow("visible shops not a list of ids") << "badList" << int(UserAdmin::BadShopList);
        // The list holds one shop of the own company and one foreign shop. A single foreign id is
        // enough to have the whole card refused.
        QTest::newRow("visible shops of another company") << "foreignList" << ForeignIdRefused;
        QTest::newRow("NEW ID not a number") << "newId" << int(UserAdmin::BadNewId);
        QTest::newRow("acting user without the right") << "clerk" << int(UserAdmin::NotAllowed);
    }
    void storeChecksInOrderAndWritesNothingOnRefusal()
    {
        QFETCH(QString, change);
        QFETCH(int, expected);
        test::TestDatabase t;
        World w(t.db());
        UserCard c = w.card(QStringLiteral("new"));
        // Name and password are searched for inside the text, so that "name+password" blanks both,
        // while the other changes are compared whole. Two blanks are used instead of an empty
        // text, so a name made of blanks has to count as missing.
        if (change.contains(QLatin1String("name")))
            c.username = QStringLiteral("  ");
        if (change.contains(QLatin1String("password")))
            c.password.clear();
        if (change == QLatin1String("group"))
            c.groupId = 0;
        if (change == QLatin1String("foreignGroup"))
            c.groupId = w.foreignGroup;
        if (change == QLatin1String("shop"))
            c.shopId = 0;
        if (change == QLatin1String("foreignShop"))
            c.shopId = w.foreignShop;
        if (change == QLatin1String("badList"))
            c.shops2See = QStringLiteral("1;2");
        if (change == QLatin1String("foreignList"))
            c.shops2SeeReports = QStringLiteral("%1,%2").arg(w.shop).arg(w.foreignShop);
        if (change == QLatin1String("newId"))
            c.lastNewId = QStringLiteral("12α");
        // For the "clerk" row the card stays valid and only the acting user changes, so nothing
        // but the missing right can cause the refusal.
        UserAdmin ua(t.db(), change == QLatin1String("clerk") ? w.clerk : w.admin, w.company);
        // Counted across both companies, after the World is built and before the store, so any
        // user row left behind by a refusal shows up in the comparison at the end.
        const int before = t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Security_Users")).toInt();
        if (expected == ForeignIdRefused) { // another company's row: refused before the body runs
            QVERIFY_THROWS_EXCEPTION(DbError, ua.store(c));
        } else {
            QCOMPARE(ua.store(c), expected);
            // Each refusal that comes back as a code must also have a text to show the user.
            QVERIFY(!UserAdmin::storeMessage(expected).isEmpty());
        }
        // Reached on both paths, so the throwing refusals are held to the same rule of writing no
        // user.
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Security_Users")).toInt(), before);
    }

    void visibleShopsAreStoredAsAValidatedListAndTheUserIsCompleted()
    {
        test::TestDatabase t;
        World w(t.db());
        // The template has to exist before the store, because the store itself copies it to the
        // new user.
        w.addTemplate(w.company, QStringLiteral("Region"), QStringLiteral("1"));
        UserAdmin ua(t.db(), w.admin, w.company);
        UserCard c = w.card(QStringLiteral("eleni"));
        // With shop 1 and shop2 2 the typed list is " 2, 1,2 " and "2,1" must be stored: blanks
        // are dropped, the repeated id is kept once, and the order of first appearance remains,
        // not the numeric one.
        c.shops2See = QStringLiteral(" %1, %2,%1 ").arg(w.shop2).arg(w.shop);
        c.lastNewId = QStringLiteral("7");
        QCOMPARE(ua.store(c), int(UserAdmin::Stored));
        // The card is read back from the database, since the one passed in would still hold the
        // text as typed.
        const UserCard back = UserCard::fromRow(ua.user(c.id), 0);
        QCOMPARE(back.shops2See, QStringLiteral("%1,%2").arg(w.shop2).arg(w.shop));
        QCOMPARE(back.shops2SeeReports, QString());
        QCOMPARE(back.lastNewId, QStringLiteral("7"));
        QVERIFY(back.active);
        // The card never receives the hash, so this flag is how it knows that a password exists.
        QVERIFY(back.hasStoredPassword);
        // The same store completed the user's parameters and grant rows.
        QCOMPARE(w.userValue(c.id, QStringLiteral("Region")), QStringLiteral("1"));
        // Two rows are expected because the World's catalogue has two items: one grant row per
        // item, whatever its value.
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Security_usersRights WHERE Security_UserRight_User_id = :u"),
                               {{QStringLiteral("u"), c.id}}).toInt(), 2);
    }

    // Deleting takes two calls. The first only deactivates an active user and keeps the row; the
    // second finds him inactive and removes it.
    void deleteFirstDeactivatesThenRemoves()
    {
        test::TestDatabase t;
        World w(t.db());
        UserAdmin ua(t.db(), w.admin, w.company);
        QCOMPARE(ua.deleteUser(w.clerk), int(UserAdmin::Deactivated));
        QCOMPARE(w.login(QStringLiteral("clerk"), QStringLiteral("x")), 2);
        QCOMPARE(ua.user(w.clerk).rowCount(), 1);
        QCOMPARE(ua.deleteUser(w.clerk), int(UserAdmin::Deleted));
        QCOMPARE(ua.user(w.clerk).rowCount(), 0);
        QCOMPARE(ua.deleteUser(w.admin), int(UserAdmin::DeleteNotAllowed)); // not himself
        QVERIFY_THROWS_EXCEPTION(DbError, ua.deleteUser(w.foreignAdmin)); // not another company's
        // The foreign administrator does hold the administration right, so it is the company of
        // the target that stops him.
        QVERIFY_THROWS_EXCEPTION(DbError, UserAdmin(t.db(), w.foreignAdmin, w.otherCompany).deleteUser(w.admin));
    }

    // The catalogue of right items is written only through its procedures, and only by a
    // user who holds the administration right.
    void rightsCatalogueIsWrittenOnlyByAnAdministrator()
    {
        test::TestDatabase t;
        World w(t.db());
        // Titles and counts are read straight from the table, so a refused call is judged by what
        // was stored and not by its return code alone.
        auto title = [&](qint64 id) {
            return t.db().scalar(QStringLiteral("SELECT Security_Right_title FROM Security_Rights WHERE Security_Right_id = :id"), {{QStringLiteral("id"), id}}).toString();
        };
        auto items = [&] { return t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Security_Rights")).toInt(); };
        const int before = items();

        const RightsCatalogue clerk(t.db(), w.clerk);
        // Starts at -1 so that the 0 checked below can only come from add(), which sets the id
        // even when it refuses.
        qint64 id = -1;
        QCOMPARE(clerk.add(&id), int(RightsCatalogue::NotAllowed));
        QCOMPARE(id, qint64(0));
        QCOMPARE(clerk.rename(w.otherRight, QStringLiteral("Άλλο")), int(RightsCatalogue::NotAllowed));
        QCOMPARE(clerk.remove(w.otherRight), int(RightsCatalogue::NotAllowed));
        QCOMPARE(items(), before);
        QCOMPARE(title(w.otherRight), QStringLiteral("Πελάτες"));
        QCOMPARE(RightsCatalogue::message(RightsCatalogue::NotAllowed), QStringLiteral("Δεν έχετε πρόσβαση σε αυτή την λειτουργία."));

        const RightsCatalogue admin(t.db(), w.admin);
        QCOMPARE(admin.add(&id), int(RightsCatalogue::Stored));
        QVERIFY(id > 0);
        QCOMPARE(title(id), QStringLiteral("Νέο δικαίωμα"));
        QCOMPARE(admin.rename(id, QStringLiteral("Εκπτώσεις")), int(RightsCatalogue::Stored));
        QCOMPARE(title(id), QStringLiteral("Εκπτώσεις"));
        // Refused is a different answer from NotAllowed: the user holds the right, but the request
        // itself is not acceptable. The title sent is two blanks, which counts as empty.
        QCOMPARE(admin.rename(id, QStringLiteral("  ")), int(RightsCatalogue::Refused)); // an empty title is kept out
        QCOMPARE(title(id), QStringLiteral("Εκπτώσεις"));
        // The administration item itself cannot go: nobody could administer any more.
        QCOMPARE(admin.remove(w.adminRight), int(RightsCatalogue::Refused));
        QVERIFY(w.granted(w.admin, w.adminRight));
        // A removed item takes every user's grant of it along.
        w.grant(w.clerk, w.otherRight, true);
        // The clerk was granted the item just above, so the count below covers a live grant as
        // well as the rows whose value is 0.
        QCOMPARE(admin.remove(w.otherRight), int(RightsCatalogue::Stored));
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Security_usersRights WHERE Security_UserRight_Right_id = :r"),
                               {{QStringLiteral("r"), w.otherRight}})
                     .toInt(),
                 0);
        QCOMPARE(items(), before); // one added, one removed
    }

    void copyingRightsNeedsTheAdministrationRight()
    {
        test::TestDatabase t;
        World w(t.db());
        // The administrator now holds both items, so a copy that slipped through would show on
        // either of them.
        w.grant(w.admin, w.otherRight, true);
        // The clerk may not copy the administrator's rights to himself.
        QCOMPARE(UserAdmin(t.db(), w.clerk, w.company).copyRights(w.clerk, w.admin), int(UserAdmin::DeleteNotAllowed));
        QVERIFY(!w.granted(w.clerk, w.adminRight));
        QVERIFY(!w.granted(w.clerk, w.otherRight));
        // Nor may another company's administrator.
        QVERIFY_THROWS_EXCEPTION(DbError, UserAdmin(t.db(), w.foreignAdmin, w.otherCompany).copyRights(w.clerk, w.admin));
        QVERIFY(!w.granted(w.clerk, w.adminRight));

        QCOMPARE(UserAdmin(t.db(), w.admin, w.company).copyRights(w.clerk, w.admin), 1);
        QVERIFY(w.granted(w.clerk, w.adminRight));
        QVERIFY(w.granted(w.clerk, w.otherRight));
        // And a grant that is taken away is copied as well.
        w.grant(w.admin, w.otherRight, false);
        // UpdateUserRights was not run for this user, so the copy cannot rely on existing grant
        // rows and must bring them into being. The administrator's grant of adminRight is still on
        // and has to arrive; the other was just taken away and must not.
        const qint64 third = w.addUser(w.company, QStringLiteral("third"));
        QCOMPARE(UserAdmin(t.db(), w.admin, w.company).copyRights(third, w.admin), 1);
        QVERIFY(!w.granted(third, w.otherRight));
        QVERIFY(w.granted(third, w.adminRight));
    }

    void rebuildOfParametersIsLimitedToTheCompany()
    {
        test::TestDatabase t;
        World w(t.db());
        w.addTemplate(w.company, QStringLiteral("Region"), QStringLiteral("1"));
        w.addTemplate(w.company, QStringLiteral("XLSorXLSX"), QStringLiteral("xlsx"));
        w.addTemplate(w.company, QStringLiteral("CompanyName"), QStringLiteral("Α"), QStringLiteral("system"));
        // Same code as in the first company but another value, so a rebuild that mixed up the
        // companies would show.
        w.addTemplate(w.otherCompany, QStringLiteral("Region"), QStringLiteral("2"));
        UserAdmin ua(t.db(), w.admin, w.company);
        UserAdmin foreign(t.db(), w.foreignAdmin, w.otherCompany);
        // Adds the rows the user lacks and returns 1 on success.
        QCOMPARE(ua.updateParameters(w.clerk), 1);
        QCOMPARE(foreign.updateParameters(w.foreignAdmin), 1);
        QCOMPARE(w.userRows(w.clerk), 2); // the "user" templates only
        // No WHERE, on purpose for the checks below: the rows of both companies get a value that
        // no template has, so a kept row can be told from a rebuilt one.
        t.db().exec(QStringLiteral("UPDATE Security_UsersParameters SET Security_UserParameter_Value1 = 'mine'"));

        // Completion keeps what a user has.
        w.addTemplate(w.company, QStringLiteral("Dot2Comma"), QStringLiteral("0"));
        // Region stays "mine" and only the missing Dot2Comma is added with its template value.
        QCOMPARE(ua.updateParameters(w.clerk), 1);
        QCOMPARE(w.userValue(w.clerk, QStringLiteral("Region")), QStringLiteral("mine"));
        QCOMPARE(w.userValue(w.clerk, QStringLiteral("Dot2Comma")), QStringLiteral("0"));

        QCOMPARE(UserAdmin(t.db(), w.clerk, w.company).deleteParameters(0), int(UserAdmin::DeleteNotAllowed));
        QCOMPARE(w.userValue(w.clerk, QStringLiteral("Region")), QStringLiteral("mine"));

        // User 0 stands for the whole company. Unlike a completion, this deletes the rows first,
        // so "mine" gives way to the template's "1".
        QCOMPARE(ua.deleteParameters(0), 1);
        QCOMPARE(w.userValue(w.clerk, QStringLiteral("Region")), QStringLiteral("1"));
        QCOMPARE(w.userValue(w.admin, QStringLiteral("XLSorXLSX")), QStringLiteral("xlsx"));
        // The administrator had no rows until now. He gets three, for Region, XLSorXLSX and
        // Dot2Comma; the "system" template is left out.
        QCOMPARE(w.userRows(w.admin), 3);
        QCOMPARE(w.userValue(w.foreignAdmin, QStringLiteral("Region")), QStringLiteral("mine")); // the other company untouched
    }

    // Delete and rebuild must form one transaction. Otherwise an error in the middle would leave
    // the users without parameters.
    void aRebuildThatFailsHalfWayLeavesTheOldParameters()
    {
        test::TestDatabase t;
        World w(t.db());
        w.addTemplate(w.company, QStringLiteral("Region"), QStringLiteral("1"));
        UserAdmin ua(t.db(), w.admin, w.company);
        QCOMPARE(ua.updateParameters(w.clerk), 1);
        QCOMPARE(ua.updateParameters(w.admin), 1);
        t.db().exec(QStringLiteral("UPDATE Security_UsersParameters SET Security_UserParameter_Value1 = 'mine'"));
        // A template whose rows the engine refuses: the rebuild fails after its delete ran.
        w.addTemplate(w.company, QStringLiteral("Boom"), QStringLiteral("x"));
        QSqlQuery q(t.db().connection());
        // RAISE(ABORT) undoes the failing statement but leaves the transaction open, so bringing
        // back the deleted rows is up to the code under test.
        if (t.db().engine() == Engine::SQLite) {
            QVERIFY2(q.exec(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON Security_UsersParameters"
                                           " WHEN NEW.Security_UserParameter_Code = 'Boom' BEGIN SELECT RAISE(ABORT, 'boom'); END")),
                     qPrintable(q.lastError().text()));
        } else {
            // The other engine is taken to be PostgreSQL, where a trigger needs a function of its
            // own. RETURN NEW lets other rows through; returning NULL from a BEFORE row trigger
            // would silently skip them.
            QVERIFY2(q.exec(QStringLiteral("CREATE FUNCTION boom() RETURNS trigger AS $$ BEGIN"
                                           " IF NEW.Security_UserParameter_Code = 'Boom' THEN RAISE EXCEPTION 'boom'; END IF;"
                                           " RETURN NEW; END $$ LANGUAGE plpgsql")),
                     qPrintable(q.lastError().text()));
            QVERIFY2(q.exec(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON Security_UsersParameters FOR EACH ROW EXECUTE FUNCTION boom()")),
                     qPrintable(q.lastError().text()));
        }
        QVERIFY_THROWS_EXCEPTION(DbError, ua.deleteParameters(0));
        // One row is what the clerk had before: 0 would mean the delete was kept. On PostgreSQL
        // this query would itself fail if the broken transaction had not been rolled back.
        QCOMPARE(w.userRows(w.clerk), 1);
        QCOMPARE(w.userValue(w.clerk, QStringLiteral("Region")), QStringLiteral("mine"));
        // The rollback has to cover each user of the company, including one whose rows may have
        // been rebuilt before the error came.
        QCOMPARE(w.userValue(w.admin, QStringLiteral("Region")), QStringLiteral("mine"));
        // The trigger is still in place, so the second way of rebuilding meets the same failure
        // and must keep the rows too.
        QVERIFY_THROWS_EXCEPTION(DbError, ua.restoreAllParameters());
        QCOMPARE(w.userValue(w.clerk, QStringLiteral("Region")), QStringLiteral("mine"));
    }
};

// The class is declared with Q_OBJECT inside a .cpp file, so the moc output is included after it.
KOVIRA_DB_TEST_MAIN(TestAdminUsers)
#include "tdb_admin_users.moc"
