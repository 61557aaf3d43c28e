// The rights model on the engine under test: grant rows and their completion, the rows of
// a form, the loading after login (rights, hidden fields, flags, storage locks) and the
// shared lookup lists scoped to the company and the visible shops.
#include "core/model/rights/Rights.h"
#include "database/ProcedureRight.h"
#include "core/model/session/Session.h"
#include "core/pick/model/SharedLookups.h"
#include "database/Procedure.h"
#include "tests/support/TestMain.h"

using namespace kovira;

namespace {

// Tests the stored rights and the company-scoped lookup lists, with a new database and a new World
// for each run of a slot. The usual path is to add catalogue items with addRight, let update
// create a user's grant rows, switch some on with grant, and then load and compare. That order
// matters, because grant only updates rows that already exist. The later slots skip the grants and
// test how shop id lists and the company decide the storage lock and the contents of the shared
// lists.
qint64 insert(Database &db, const QString &sql, const Binds &binds, const QString &key)
{
    return db.scalar(sql + db.dialect().returning(key), binds).toLongLong();
}

// Two companies with shops, storages and users. Index 0 to 2 of shops and storages belong to
// company1 and index 3 to company2, and the tests rely on these positions.
struct World {
    explicit World(Database &d) : db(d)
    {
        company1 = insert(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Α')"), {}, QStringLiteral("company_id"));
        company2 = insert(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Β')"), {}, QStringLiteral("company_id"));
        // The repeated company1 gives it three shops and leaves company2 the fourth, so shops[3]
        // is the foreign one.
        for (qint64 c : {company1, company1, company1, company2})
            shops << insert(db, QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'Κατάστημα')"),
                            {{QStringLiteral("c"), c}}, QStringLiteral("shop_id"));
        // One storage per shop; the last shop belongs to the other company.
        for (int i = 0; i < shops.size(); ++i)
            storages << insert(db,
                               QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title)"
                                              " VALUES (:c, :s, :t)"),
                               {{QStringLiteral("c"), i == 3 ? company2 : company1},
                                {QStringLiteral("s"), shops[i]},
                                {QStringLiteral("t"), QStringLiteral("Αποθήκη %1").arg(i)}},
                               QStringLiteral("storage_ID"));
        // user and other share company1, so one may act on the other. stranger belongs to company2
        // and serves the cases that must be refused or left out.
        user = addUser(company1, QStringLiteral("maria"));
        other = addUser(company1, QStringLiteral("nikos"));
        stranger = addUser(company2, QStringLiteral("xenos"));
    }

    qint64 addUser(qint64 company, const QString &name)
    {
        return insert(db,
                      QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                     " VALUES (:c, :u, 'x')"),
                      {{QStringLiteral("c"), company}, {QStringLiteral("u"), name}}, QStringLiteral("Security_User_id"));
    }

    // Adds one item to the rights catalogue and gives no user a grant row; that is left to
    // update(). The tests use type 1 for items without a parent, which get -1, and types 2 and 3
    // for items placed under one. The component doubles as the title.
    qint64 addRight(int type, const QString &component, qint64 parent = -1)
    {
        return insert(db,
                      QStringLiteral("INSERT INTO Security_Rights (Security_Right_Parent_id, Security_Right_title, Security_Right_component,"
                                     " Security_Right_Program_id, Security_Right_Type) VALUES (:p, :t, :c, '1,2,3', :ty)"),
                      {{QStringLiteral("p"), parent}, {QStringLiteral("t"), component}, {QStringLiteral("c"), component},
                       {QStringLiteral("ty"), type}},
                      QStringLiteral("Security_Right_id"));
    }

    // Works only after update() has made the row for this user and right: an UPDATE that matches
    // nothing changes nothing and raises no error here.
    void grant(qint64 userId, qint64 right, bool value)
    {
        db.exec(QStringLiteral("UPDATE Security_usersRights SET Security_UserRight_value = :v"
                               " WHERE Security_UserRight_User_id = :u AND Security_UserRight_Right_id = :r"),
                {{QStringLiteral("v"), value ? 1 : 0}, {QStringLiteral("u"), userId}, {QStringLiteral("r"), right}});
        // The row was changed by plain SQL, so the rights code is told of the change explicitly
        // before a test loads rights again.
        kovira::rightsChanged();
    }

    // acting is the user who makes the call and target the one whose grant rows are completed. The
    // tests expect 1 on success; a target in another company ends in a DbError, so no value comes
    // back.
    int update(qint64 acting, qint64 target)
    {
        return db.call(QStringLiteral("UpdateUserRights"), {{QStringLiteral("@User_id"), acting}, {QStringLiteral("@Security_User_id"), target}})
            .returnValue;
    }

    int grantRows(qint64 target)
    {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Security_usersRights WHERE Security_UserRight_User_id = :u"),
                         {{QStringLiteral("u"), target}})
            .toInt();
    }

    // A reference, so the TestDatabase must outlive the World. The tests declare t before w for
    // this reason.
    Database &db;
    qint64 company1 = 0, company2 = 0, user = 0, other = 0, stranger = 0;
    // Parallel lists: storages[i] is the storage of shops[i].
    QList<qint64> shops, storages;
};

QStringList storageTitles(const LookupDataset *d)
{
    QStringList out;
    for (int r = 0; r < d->rowCount(); ++r)
        out << d->value(r, QStringLiteral("storage_title")).toString();
    return out;
}

} // namespace

class TestRights : public QObject {
    Q_OBJECT

private slots:
    // Calls the procedure before and after the catalogue grows, to show that a second call adds
    // what is missing and leaves existing grants as they are.
    void updateUserRightsLeavesOneRefusedRowPerCatalogueItem()
    {
        test::TestDatabase t;
        World w(t.db());
        const qint64 a = w.addRight(1, QStringLiteral("Customers_btn"));
        w.addRight(2, QStringLiteral("New"), a);
        QCOMPARE(w.update(w.user, w.other), 1);
        QCOMPARE(w.grantRows(w.other), 2);
        // One grant is switched on between the two calls. If the second call rebuilt the rows
        // instead of completing them, the sum below would be 0 instead of 1 + 0 + 0 = 1.
        w.grant(w.other, a, true);
        w.addRight(3, QStringLiteral("1"), a);
        QCOMPARE(w.update(w.user, w.other), 1);
        QCOMPARE(w.grantRows(w.other), 3); // completed, not duplicated
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT SUM(Security_UserRight_value) FROM Security_usersRights"
                                              " WHERE Security_UserRight_User_id = :u"),
                               {{QStringLiteral("u"), w.other}})
                     .toInt(),
                 1); // the earlier grant kept, the new rows refused
        // Another user's rows are untouched.
        QCOMPARE(w.grantRows(w.user), 0);
    }

    void rightsOfAnotherCompanysUserAreNeitherReadNorCompleted()
    {
        test::TestDatabase t;
        World w(t.db());
        w.addRight(1, QStringLiteral("Customers_btn"));
        // A user may complete their own rows. This success shows that the refusal below comes from
        // the company and not from the call itself.
        QCOMPARE(w.update(w.user, w.user), 1);
        // Another company's user is refused by the call layer before the body runs.
        QVERIFY_THROWS_EXCEPTION(DbError, w.update(w.user, w.stranger));
        // The exception alone would not prove that nothing was written, so the rows are counted as
        // well.
        QCOMPARE(w.grantRows(w.stranger), 0);
        // The same rule in the other direction: here the stranger is the acting user and the
        // target is in company1.
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().call(QStringLiteral("Get_User_Rights"),
                                                      {{QStringLiteral("@User_id"), w.stranger}, {QStringLiteral("@Security_User_id"), w.user}}));
    }

    void formRightsAreTheItemsUnderTheFormsKey()
    {
        test::TestDatabase t;
        World w(t.db());
        const qint64 form = w.addRight(1, QStringLiteral("Customers_Edit_Form"));
        const qint64 newRight = w.addRight(2, QStringLiteral("New"), form);
        w.addRight(2, QStringLiteral("Delete"), form);
        const qint64 tab = w.addRight(3, QStringLiteral("2"), form);
        // A second form with a Store right of its own. It must not reach the rows of the customer
        // form.
        const qint64 elsewhere = w.addRight(1, QStringLiteral("Products_Edit_Form"));
        w.addRight(2, QStringLiteral("Store"), elsewhere);
        // Creates the grant rows, all refused, that the two grants below switch on.
        w.update(w.user, w.user);
        w.grant(w.user, newRight, true);
        w.grant(w.user, tab, true);

        // The key is given in lower case while the catalogue holds Customers_Edit_Form, so the
        // match must ignore case.
        const QList<RightRow> rows = LoadFormRights(t.db(), int(w.user), QStringLiteral("customers_edit_form"));
        // New, Delete and the tab. The form's own item and the Store right of the other form are
        // not counted.
        QCOMPARE(rows.size(), 3);
        FormRights fr;
        // Turns the command rows into flags. New was granted and becomes true, Delete has a
        // refused row, and Store has no row here, so both stay false.
        fr.apply(rows);
        QVERIFY(fr.Security_New);
        QVERIFY(!fr.Security_Delete);
        QVERIFY(!fr.Security_Store);
        // Index 2 is the tab because the rows come in the order they were added to the catalogue.
        // Its component is the text "2", not a number.
        QCOMPARE(rows.at(2).Security_Right_Type, 3);
        QCOMPARE(rows.at(2).Security_Right_component, QStringLiteral("2"));
        QVERIFY(rows.at(2).Security_UserRight_value);
        // An unknown form key gives an empty list, not an error.
        QVERIFY(LoadFormRights(t.db(), int(w.user), QStringLiteral("Unknown_Form")).isEmpty());
    }

    void loadingAfterLoginFillsRightsHiddenFieldsAndFlags()
    {
        test::TestDatabase t;
        World w(t.db());
        const qint64 menu = w.addRight(1, QStringLiteral("Customers_btn"));
        const qint64 create = w.addRight(1, QStringLiteral("Sales_Vouchers_create_btn"));
        const qint64 price = w.addRight(2, QStringLiteral("EditProductPrice"), create);
        w.addRight(2, QStringLiteral("EditSumDiscount"), create);
        const qint64 salesView = w.addRight(1, QStringLiteral("Sales_Vouchers_View_btn"));
        const qint64 salesTx = w.addRight(2, QStringLiteral("Sales_VoucherCreateTranscations"), salesView);
        const qint64 buysView = w.addRight(1, QStringLiteral("Buys_Vouchers_View_btn"));
        w.addRight(2, QStringLiteral("Buys_VoucherCreateTranscations"), buysView);
        // Turns the eight catalogue items above into eight refused rows. The grants then switch on
        // three of them.
        w.update(w.user, w.user);
        w.grant(w.user, price, true);
        w.grant(w.user, salesTx, true);
        w.grant(w.user, create, true);

        Session session;
        session.User_ID = int(w.user);
        session.Company_ID = int(w.company1);
        // Parentheses, the comma and stray blanks are part of the input on purpose: the loading
        // must strip them and leave two names in their original case.
        session.Security_User_HiddenDataFields = QStringLiteral("(customer_afm, Customer_Phone )");
        // This list names all four shops of the table, the foreign one included, which is what
        // keeps LockStorages at 0. The report list below names one of four, so
        // LockStoragesForReport becomes 1.
        session.User_Shops2See_Ids = QStringLiteral("%1,%2,%3,%4").arg(w.shops[0]).arg(w.shops[1]).arg(w.shops[2]).arg(w.shops[3]);
        session.User_Shops2SeeReports_Ids = QStringLiteral("%1").arg(w.shops[0]);
        session.Voucher_Sale_EditSumDiscount = true; // reset by the loading
        UserRights rights;
        LoadUserRights(t.db(), session, rights);

        QCOMPARE(rights.Get_User_Rights.size(), 8);
        // Rows follow the catalogue, not the order of the grants: index 0 is the menu item, never
        // granted, and index 1 is the create button, granted last.
        QCOMPARE(rights.Get_User_Rights.at(0).Security_Right_component, QStringLiteral("Customers_btn"));
        QCOMPARE(rights.Get_User_Rights.at(0).Security_Right_Type, 1);
        QVERIFY(!rights.Get_User_Rights.at(0).Security_UserRight_value);
        QVERIFY(rights.Get_User_Rights.at(1).Security_UserRight_value);
        Q_UNUSED(menu);
        QCOMPARE(rights.UserHiddenDataFields, (QStringList{QStringLiteral("customer_afm"), QStringLiteral("Customer_Phone")}));
        // The names keep their case in the list, but the lookup ignores it.
        QVERIFY(rights.isHiddenField(QStringLiteral("CUSTOMER_PHONE")));
        // Three different cases: the price right is granted, the product discount has no catalogue
        // item at all, and the sum discount has a refused row that must overwrite the true set
        // before loading.
        QVERIFY(session.Voucher_Sale_EditProductPrice);
        QVERIFY(!session.Voucher_Sale_EditProductDiscount);
        QVERIFY(!session.Voucher_Sale_EditSumDiscount);
        // Both view buttons carry a similar transactions right, but only the sales one was
        // granted, so the two flags must be read separately.
        QVERIFY(session.Sales_VoucherCreateTranscations);
        QVERIFY(!session.Buys_VoucherCreateTranscations);
        QCOMPARE(session.LockStorages, 0);
        QCOMPARE(session.LockStoragesForReport, 1);
    }

    void lockShopsChangeIsOkOnlyForEveryShopOfTheTable_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("lock");
        // %1..%4 are the four shops (of both companies); 0 is no shop.
        QTest::newRow("every shop") << "%1,%2,%3,%4" << 0;
        // Order does not matter, only whether the list covers the whole table.
        QTest::newRow("every shop, other order") << "%4,%3,%2,%1" << 0;
        QTest::newRow("one shop missing") << "%1,%2,%3" << 1;
        // Four ids against four shops, yet one matches no shop, so comparing the number of ids
        // would not be enough.
        QTest::newRow("one id that is no shop") << "%1,%2,%3,999999" << 1;
        QTest::newRow("empty list") << "" << 1;
        // Contains all four ids plus further text. A list that is not purely ids has to count as
        // locked.
        QTest::newRow("not an id list") << "%1,%2,%3,%4) OR (1=1" << 1;
    }
    void lockShopsChangeIsOkOnlyForEveryShopOfTheTable()
    {
        QFETCH(QString, pattern);
        QFETCH(int, lock);
        test::TestDatabase t;
        World w(t.db());
        // arg() fills the lowest-numbered marker left, so shops[0] goes to %1 wherever it stands
        // in the pattern. Where a marker is absent, as in the three-shop and empty patterns, Qt
        // prints a warning and leaves the text unchanged.
        const QString ids = pattern.arg(w.shops[0]).arg(w.shops[1]).arg(w.shops[2]).arg(w.shops[3]);
        QCOMPARE(LockShopsChange(t.db(), ids), lock);
    }

    void sharedStorageListsAreScopedToCompanyAndVisibleShops_data()
    {
        QTest::addColumn<QString>("visible");
        QTest::addColumn<QStringList>("storages");
        // Positions count from 1 and storage titles from 0, so "1,3" means shops[0] and shops[2]
        // and shows Αποθήκη 0 and Αποθήκη 2.
        QTest::newRow("two visible shops") << "1,3" << QStringList{"Αποθήκη 0", "Αποθήκη 2"};
        // Position 4 is the shop of company2. Listing it as visible must not bring in its storage,
        // so only Αποθήκη 1 remains.
        QTest::newRow("shop of another company is not shown") << "2,4" << QStringList{"Αποθήκη 1"};
        QTest::newRow("empty list shows nothing") << "" << QStringList{};
        QTest::newRow("a list that is not ids shows nothing") << "1) OR (1=1" << QStringList{};
    }
    void sharedStorageListsAreScopedToCompanyAndVisibleShops()
    {
        QFETCH(QString, visible);
        QFETCH(QStringList, storages);
        test::TestDatabase t;
        World w(t.db());
        // Positions 1..4 in the pattern name the shops of the fixture.
        QString ids = visible;
        // Replaces each position with the real id: position i becomes shops[i - 1].
        for (int i = 4; i >= 1; --i)
            ids.replace(QString::number(i), QString::number(w.shops[i - 1]));
        Session session;
        session.Company_ID = int(w.company1);
        session.User_Shops2See_Ids = ids;
        SharedLookups lookups(t.db(), session);
        // A list is opened by name before it is read, here after the session has its company and
        // visible shops.
        lookups.open(QStringLiteral("shopsStorages"));
        QCOMPARE(storageTitles(lookups.list(QStringLiteral("shopsStorages"))), storages);
        // The transfer list is scoped to the company alone: it shows all three of its storages in
        // each data row, even when the visible list is empty.
        lookups.open(QStringLiteral("shopsStorages2transfer"));
        QCOMPARE(storageTitles(lookups.list(QStringLiteral("shopsStorages2transfer"))),
                 (QStringList{"Αποθήκη 0", "Αποθήκη 1", "Αποθήκη 2"}));
        lookups.open(QStringLiteral("Users"));
        // maria and nikos; xenos works for company2.
        QCOMPARE(lookups.list(QStringLiteral("Users"))->rowCount(), 2);
        lookups.open(QStringLiteral("companies"));
        QCOMPARE(lookups.list(QStringLiteral("companies"))->value(0, QStringLiteral("company_name")).toString(), QStringLiteral("Α"));
    }

    // The database starts without a Region parameter, so the first half sees the loading fail and
    // the second half adds the parameter and opens the list again.
    void vatRegimesFollowTheRegionAndAnUnknownRegionStopsTheLoading()
    {
        test::TestDatabase t;
        World w(t.db());
        Session session;
        session.Company_ID = int(w.company1);
        SharedLookups lookups(t.db(), session);
        // The failure comes back as a message, not as an exception.
        const QString message = lookups.openAll();
        QVERIFY2(message.startsWith(QStringLiteral("Init_AllQueries failed ")), qPrintable(message));
        // Shows where the loading stopped: companies was opened before the failing list and stays
        // open, while shopsStorages had not been reached.
        QVERIFY(lookups.list(QStringLiteral("companies"))->isOpen());
        QVERIFY(!lookups.list(QStringLiteral("shopsStorages"))->isOpen());

        t.db().exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code, parameter_Value1)"
                                   " VALUES (:c, 'system', 'Region', '1')"),
                    {{QStringLiteral("c"), w.company1}});
        // The same SharedLookups object is used after the failure, so an aborted openAll() must
        // not prevent a list from being opened later.
        lookups.open(QStringLiteral("VatStates_kathestwta"));
        const LookupDataset *vat = lookups.list(QStringLiteral("VatStates_kathestwta"));
        QCOMPARE(vat->rowCount(), 3);
        // Checks the second of the three regimes by id and title, which fixes both the choice of
        // rows for region 1 and their order.
        QCOMPARE(vat->value(1, QStringLiteral("Vatstate_id")).toInt(), 8);
        QCOMPARE(vat->value(1, QStringLiteral("vatstate_title")).toString(), QStringLiteral("ΜΕΙΩΜΕΝΟΣ"));
    }
};

KOVIRA_DB_TEST_MAIN(TestRights)
#include "tdb_rights.moc"
