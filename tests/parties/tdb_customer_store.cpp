// StoreCustomer and DeleteCustomer: the checks in their order, numbering, rights, scope.
#include "parties/procedures/CustomerStore.h"
#include "core/procedures/PasswordHash.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;

// Runs all its tests on one database, built once in initTestCase, so customers stored by one test
// are still there for the next. That is why the tests use codes of their own, such as N1, P1, R1
// and SEC1, and why row counts are compared before and after a call instead of with fixed numbers.
class TestCustomerStore : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    // m_a is the company the tests act in. m_b supplies the foreign user, the foreign customer and
    // a tax number that is already held.
    test::CompanyFixture m_a, m_b;
    // A user of company m_a without any form rights, so that a refusal comes from the missing
    // right and not from the company.
    qint64 m_noRights = 0;
    // m_groupShop shares its group with m_a.shop2, m_otherGroupShop lies in a second group, and
    // m_plainShop has no group.
    qint64 m_groupShop = 0, m_otherGroupShop = 0, m_plainShop = 0;
    Database &db() { return m_tdb->db(); }

    // Calls StoreCustomer with the usual user and company of m_a. A user of 0 means m_a.user, and
    // without @Customer_id among the options the call stores a new customer.
    ProcResult store(QVariantMap values, QVariantMap options = {}, qint64 user = 0)
    {
        QVariantMap params{{QStringLiteral("@User_id"), user ? user : m_a.user},
                           {QStringLiteral("@Company_id"), m_a.company},
                           {QStringLiteral("@Values"), values}};
        // QVariantMap::insert replaces the value of a key that is already there, so an option such
        // as @Company_id overrides the default set above.
        for (auto it = options.constBegin(); it != options.constEnd(); ++it)
            params.insert(it.key(), it.value());
        return db().call(QStringLiteral("StoreCustomer"), params);
    }

    // Counts over both companies, so a row written to the wrong one would be noticed as well.
    qint64 customers() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Customers")).toLongLong(); }

private Q_SLOTS:
    void initTestCase()
    {
        // The order below follows the references: companies before users and shops, groups before
        // the shops that name them, and shops before the parties placed in them.
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(db(), QStringLiteral("Α"), QStringLiteral("A"));
        m_b = test::makeCompany(db(), QStringLiteral("Β"), QStringLiteral("B"));
        // The rights go to m_a.user alone; the clerk inserted next gets none.
        test::grantFormRights(db(), m_a.user, QStringLiteral("Customers_Edit_Form"),
                              {QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")});
        m_noRights = db().scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username,"
                                                " Security_User_password, Security_User_shop_id) VALUES (:c, 'clerk', 'x', :s)"
                                                " RETURNING Security_User_id"),
                                 {{QStringLiteral("c"), m_a.company}, {QStringLiteral("s"), m_a.shop1}})
                         .toLongLong();
        auto group = [&](const QString &t) {
            return db().scalar(QStringLiteral("INSERT INTO ShopsGroups (ShopGroup_Title) VALUES (:t) RETURNING ShopGroup_id"),
                               {{QStringLiteral("t"), t}})
                .toLongLong();
        };
        const qint64 g1 = group(QStringLiteral("Βόρεια")), g2 = group(QStringLiteral("Νότια"));
        auto shop = [&](const QVariant &g) {
            return db().scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name, shop_ShopGroup_id) VALUES (:c, 'x', :g)"
                                              " RETURNING shop_id"),
                               {{QStringLiteral("c"), m_a.company}, {QStringLiteral("g"), g}})
                .toLongLong();
        };
        m_groupShop = shop(g1);
        m_otherGroupShop = shop(g2);
        // A typed null QVariant binds SQL NULL, which leaves the shop outside any group.
        m_plainShop = shop(QVariant(QMetaType(QMetaType::Int)));
        // Puts shop2 into the first group beside m_groupShop. shop1 is left alone, because the
        // rows with role -1 use it as a shop without a group.
        db().exec(QStringLiteral("UPDATE Shops SET shop_ShopGroup_id = :g WHERE shop_id = :s"),
                  {{QStringLiteral("g"), g1}, {QStringLiteral("s"), m_a.shop2}});
        // Held numbers and codes: one in another company, which still counts.
        test::addParty(db(), m_b.company, m_b.shop1, 1,
                       {{QStringLiteral("Customer_Code"), QStringLiteral("K1")}, {QStringLiteral("Customer_Lastname"), QStringLiteral("Β")},
                        {QStringLiteral("Customer_AFM"), QStringLiteral("094014201")}});
        // This party holds both the tax number of the shop group rows and the code K2 of the code
        // rows. Its shop is in the first group.
        test::addParty(db(), m_a.company, m_groupShop, 1,
                       {{QStringLiteral("Customer_Code"), QStringLiteral("K2")}, {QStringLiteral("Customer_Lastname"), QStringLiteral("Γ")},
                        {QStringLiteral("Customer_AFM"), QStringLiteral("090000045")}});
        // The same setting for a shop without a group: it is what the role -1 row, stored from
        // shop1, runs into.
        test::addParty(db(), m_a.company, m_plainShop, 1,
                       {{QStringLiteral("Customer_Code"), QStringLiteral("K3")}, {QStringLiteral("Customer_Lastname"), QStringLiteral("Δ")},
                        {QStringLiteral("Customer_AFM"), QStringLiteral("999999999")}});
    }

    // Several rows are wrong in more than one way on purpose. The outcome then tells which check
    // came first, so a change in the order of the checks shows up here.
    void checksRefuseInTheirOrder_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QVariantMap>("options");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("field");
        const QVariantMap unique{{"@UniqueAFMEnforced", 1}};
        // The group option is passed together with the general one; it narrows the uniqueness to
        // the shop's group instead of all customers.
        const QVariantMap perGroup{{"@UniqueAFMEnforced", 1}, {"@UniqueAFMEnforcedPerShopGroup", 1}};
        // No code and no surname are given either, yet the tax number is what gets reported, so
        // that check runs ahead of the other two.
        QTest::newRow("tax number of another company's customer, before everything else")
            << QVariantMap{{"Customer_AFM", "094014201"}} << unique << int(parties::StoreAfmTaken) << "";
        // Customer K1 of the other company still holds this number. The store succeeds because
        // @OldAFM equals the new value and the check is skipped.
        QTest::newRow("tax number unchanged since load: no count")
            << QVariantMap{{"Customer_AFM", "094014201"}, {"Customer_Code", "N1"}, {"Customer_Lastname", "Ν"}}
            << QVariantMap{{"@UniqueAFMEnforced", 1}, {"@OldAFM", "094014201"}} << int(parties::StoreOk) << "";
        QTest::newRow("uniqueness not enforced")
            << QVariantMap{{"Customer_AFM", "094014201"}, {"Customer_Code", "N2"}, {"Customer_Lastname", "Ν"}} << QVariantMap{}
            << int(parties::StoreOk) << "";
        // Role 0 becomes m_a.shop2, which is in one group with the shop of customer K2. Code and
        // surname are missing here too, so the group check also comes before them.
        QTest::newRow("same shop group refuses")
            << QVariantMap{{"Customer_AFM", "090000045"}, {"Customer_Shop_id", 0}} << perGroup << int(parties::StoreAfmInShopGroup) << "";
        // In SQL, NULL = NULL is not true, so a plain comparison of the two group columns would
        // let this number through. The row pins that two shops without a group count as belonging
        // together.
        QTest::newRow("shops without a group form one group")
            << QVariantMap{{"Customer_AFM", "999999999"}, {"Customer_Shop_id", -1}} << perGroup << int(parties::StoreAfmInShopGroup) << "";
        // The same tax number as two rows above, but stored from the second group, where nobody
        // holds it.
        QTest::newRow("another shop group accepts")
            << QVariantMap{{"Customer_AFM", "090000045"}, {"Customer_Shop_id", -2}, {"Customer_Code", "N3"}, {"Customer_Lastname", "Ν"}}
            << perGroup << int(parties::StoreOk) << "";
        QTest::newRow("empty code before empty surname") << QVariantMap{{"Customer_Code", ""}} << QVariantMap{} << int(parties::StoreCodeEmpty) << "";
        QTest::newRow("empty surname") << QVariantMap{{"Customer_Code", "N4"}} << QVariantMap{} << int(parties::StoreLastnameEmpty) << "";
        // The tax number is filled in, so the first empty column of the list is the cellphone, and
        // its name comes back spelled as in the option. K2 is already taken as well, which shows
        // that required fields are checked before the code.
        QTest::newRow("required field names the first empty column")
            << QVariantMap{{"Customer_Code", "K2"}, {"Customer_Lastname", "Ν"}, {"Customer_AFM", "1"}}
            << QVariantMap{{"@NewCustomerRequiredFields", "customer_afm,customer_cellphone"}} << int(parties::StoreRequiredField)
            << "customer_cellphone";
        // The same code without a list of required fields now gets as far as the check of the
        // code.
        QTest::newRow("code held by another customer, after the required fields")
            << QVariantMap{{"Customer_Code", "K2"}, {"Customer_Lastname", "Ν"}} << QVariantMap{} << int(parties::StoreCodeTaken) << "";
        // No @Customer_id is passed, so this stores a second customer with the code K2. It passes
        // because @OldCode equals the code, which is the condition under test.
        QTest::newRow("code unchanged since load: no count")
            << QVariantMap{{"Customer_Code", "K2"}, {"Customer_Lastname", "Ν"}} << QVariantMap{{"@OldCode", "K2"}} << int(parties::StoreOk) << "";
    }

    void checksRefuseInTheirOrder()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QVariantMap, options);
        QFETCH(int, outcome);
        QFETCH(QString, field);
        // Shops by role: 0 the grouped shop's twin, -1 another shop without group, -2 other group.
        if (values.contains(QStringLiteral("Customer_Shop_id"))) {
            // The data rows carry small role numbers in place of shop ids, and they are exchanged
            // here before the store. Any role other than 0 and -1 ends up at m_otherGroupShop.
            const int role = values.value(QStringLiteral("Customer_Shop_id")).toInt();
            values.insert(QStringLiteral("Customer_Shop_id"), role == 0 ? m_a.shop2 : role == -1 ? m_a.shop1 : m_otherGroupShop);
        }
        const qint64 before = customers();
        const ProcResult r = store(values, options);
        QCOMPARE(r.returnValue, outcome);
        // The expected field is empty except for the required field refusal, so the other outcomes
        // must not leave a column name behind.
        QCOMPARE(r.output(QStringLiteral("@Refusal_Field")).toString(), field);
        // A refusal must not leave a row, and a success must add exactly one.
        QCOMPARE(customers(), before + (outcome == parties::StoreOk ? 1 : 0));
    }

    void unknownRequiredColumnIsAnError()
    {
        // A column the table does not have is an error in the setting and not in the customer's
        // data, so it is thrown and not returned as a refusal. Code and surname are filled in to
        // get past the earlier checks.
        QVERIFY_THROWS_EXCEPTION(DbError, store({{QStringLiteral("Customer_Code"), QStringLiteral("N9")}, {QStringLiteral("Customer_Lastname"), QStringLiteral("Ν")}},
                                                {{QStringLiteral("@NewCustomerRequiredFields"), QStringLiteral("no_such_column")}}));
    }

    void newCustomerIsStampedAndUpdateKeepsCompany()
    {
        // The values include a balance and a foreign company, which the caller has no say in. The
        // store must take the company from the call, stamp the user and the shop, and leave the
        // balance empty.
        const ProcResult r = store({{QStringLiteral("Customer_Code"), QStringLiteral("P1")},
                                    {QStringLiteral("Customer_Lastname"), QStringLiteral("Πέτρου")},
                                    {QStringLiteral("Customer_balance"), 1000},
                                    {QStringLiteral("Customer_Company_ID"), m_b.company}});
        QCOMPARE(r.returnValue, 1);
        const qint64 id = r.output(QStringLiteral("@New_Customer_id")).toLongLong();
        const Binds b{{QStringLiteral("id"), id}};
        QCOMPARE(db().scalar(QStringLiteral("SELECT Customer_Company_ID FROM Customers WHERE Customer_id = :id"), b).toLongLong(), m_a.company);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Customer_User_ID FROM Customers WHERE Customer_id = :id"), b).toLongLong(), m_a.user);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Customer_Shop_id FROM Customers WHERE Customer_id = :id"), b).toLongLong(), m_a.shop1);
        // NULL rather than 1000: the balance that was passed in has been dropped.
        QVERIFY(db().scalar(QStringLiteral("SELECT Customer_balance FROM Customers WHERE Customer_id = :id"), b).isNull());
        QVERIFY(!db().scalar(QStringLiteral("SELECT Customer_dateofEntry FROM Customers WHERE Customer_id = :id"), b).isNull());

        // @Customer_id turns the call into an update. @OldCode is the code the card was loaded
        // with; as it is unchanged, the customer is not refused over its own code.
        const ProcResult u = store({{QStringLiteral("Customer_Code"), QStringLiteral("P1")}, {QStringLiteral("Customer_Lastname"), QStringLiteral("Πετρίδης")}},
                                   {{QStringLiteral("@Customer_id"), id}, {QStringLiteral("@OldCode"), QStringLiteral("P1")}});
        QCOMPARE(u.returnValue, 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Customer_Lastname FROM Customers WHERE Customer_id = :id"), b).toString(), QStringLiteral("Πετρίδης"));
    }

    void rightsAndCompanyAreCheckedByTheProcedure()
    {
        // Complete values, so nothing but the rights or the company can stop the three stores
        // below.
        const QVariantMap ok{{QStringLiteral("Customer_Code"), QStringLiteral("R1")}, {QStringLiteral("Customer_Lastname"), QStringLiteral("Ρ")}};
        QCOMPARE(store(ok, {}, m_noRights).returnValue, int(parties::StoreNoRight));
        // A missing right is an ordinary refusal with a return value, but naming a company that is
        // not the user's own raises DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, store(ok, {{QStringLiteral("@Company_id"), m_b.company}}));
        const qint64 other = test::addParty(db(), m_b.company, m_b.shop1, 1, {{QStringLiteral("Customer_Lastname"), QStringLiteral("Ξ")}});
        // The company is the right one this time, but the customer belongs to m_b. The surname
        // read afterwards shows that the update did not go through.
        QVERIFY_THROWS_EXCEPTION(DbError, store(ok, {{QStringLiteral("@Customer_id"), other}}));
        QCOMPARE(db().scalar(QStringLiteral("SELECT Customer_Lastname FROM Customers WHERE Customer_id = :id"), {{QStringLiteral("id"), other}}).toString(),
                 QStringLiteral("Ξ"));
    }

    // Follows the counter of the prefix through a refusal, a store that keeps the proposed code
    // and a store with a code typed by hand. The first check expects 0, so no test that runs
    // earlier may draw a number from this prefix.
    void keptProvisionalCodeIsTakenOnceAndARefusalTakesNone()
    {
        auto last = [&] {
            // toLongLong turns a NULL or a missing row into 0, so the counter can be read before
            // anything has been drawn.
            return db().scalar(QStringLiteral("SELECT CodePrefix_LastUsed FROM codesPrefixes WHERE CodePrefix_BeginWith = 'ΠΕΛ'"
                                              " AND CodePrefix_Company_ID = :c"),
                               {{QStringLiteral("c"), m_a.company}})
                .toLongLong();
        };
        // The code is drawn only if the stored code still equals @TemporaryCode. The same map
        // serves all three stores, and the typed ΠΕΛ-7777 differs from it.
        const QVariantMap take{{QStringLiteral("@TakeCode"), true}, {QStringLiteral("@TemporaryCode"), QStringLiteral("ΠΕΛ-0001")}};
        // Refused after the numbering ran: the number is not used up.
        QCOMPARE(store({{QStringLiteral("Customer_Code"), QStringLiteral("ΠΕΛ-0001")}}, take).returnValue, int(parties::StoreLastnameEmpty));
        QCOMPARE(last(), 0);
        const ProcResult r = store({{QStringLiteral("Customer_Code"), QStringLiteral("ΠΕΛ-0001")}, {QStringLiteral("Customer_Lastname"), QStringLiteral("Ν")}}, take);
        QCOMPARE(r.returnValue, 1);
        QCOMPARE(r.output(QStringLiteral("@Customer_Code")).toString(), QStringLiteral("ΠΕΛ-0001"));
        // One successful store moves the counter from 0 to 1. Had the refused store used up a
        // number, this would be 2.
        QCOMPARE(last(), 1);
        // A code typed over the provisional one is stored as typed; nothing is taken.
        const ProcResult typed = store({{QStringLiteral("Customer_Code"), QStringLiteral("ΠΕΛ-7777")}, {QStringLiteral("Customer_Lastname"), QStringLiteral("Ν")}}, take);
        QCOMPARE(typed.output(QStringLiteral("@Customer_Code")).toString(), QStringLiteral("ΠΕΛ-7777"));
        QCOMPARE(last(), 1);
    }

    void deleteRemovesOrDeactivates()
    {
        // The phone row added next belongs to the customer and must not stop the removal, unlike
        // the record that names the second customer.
        const qint64 plain = test::addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), QStringLiteral("Α")}});
        db().exec(QStringLiteral("INSERT INTO CustomersPhones (CustomerPhone_Customer_id, CustomerPhone_Phone) VALUES (:c, '1')"),
                  {{QStringLiteral("c"), plain}});
        const qint64 used = test::addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), QStringLiteral("Β")}});
        // Another record naming the party (as a document would) keeps it.
        db().exec(QStringLiteral("INSERT INTO CompaniesUnlockDiscounts (CompanyUnlockDiscount_Company_id, CompanyUnlockDiscount_Pass,"
                                 " CompanyUnlockDiscount_Customer_id) VALUES (:co, 'p1', :c)"),
                  {{QStringLiteral("c"), used}, {QStringLiteral("co"), m_a.company}});
        // The return value tells the cases apart: 0 for a missing right, 1 for a customer removed
        // and 2 for one that is kept and marked as not active.
        auto del = [&](qint64 id, qint64 user) {
            return db().call(QStringLiteral("DeleteCustomer"), {{QStringLiteral("@User_ID"), user}, {QStringLiteral("@Customer_ID"), id}}).returnValue;
        };
        // The two refused calls come before the successful one, while the customer is still there
        // to be deleted; its later removal shows that they left it in place.
        QCOMPARE(del(plain, m_noRights), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, del(plain, m_b.user));
        QCOMPARE(del(plain, m_a.user), 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_id = :id"), {{QStringLiteral("id"), plain}}).toInt(), 0);
        QCOMPARE(del(used, m_a.user), 2);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Customer_NotActive FROM Customers WHERE Customer_id = :id"), {{QStringLiteral("id"), used}}).toInt(), 1);
    }

    // The portal passwords are kept as hashes, read back masked, and a card that sends the
    // mask back keeps them; typing a new one replaces, emptying removes.
    void portalPasswordsAreHashedAndNeverReadBack()
    {
        // Both passwords contain Greek letters, so the hashing and the check have to turn
        // non-ASCII text into bytes in the same way.
        const QString eshop = QStringLiteral("Κωδ-eshop-1"), b2b = QStringLiteral("b2b-Κωδ");
        const ProcResult r = store({{QStringLiteral("Customer_Code"), QStringLiteral("SEC1")},
                                    {QStringLiteral("Customer_Lastname"), QStringLiteral("Μυστικός")},
                                    {QStringLiteral("Customer_eshopPassword"), eshop},
                                    {QStringLiteral("Customer_b2bPassword"), b2b}});
        QCOMPARE(r.returnValue, 1);
        const qint64 id = r.output(QStringLiteral("@New_Customer_id")).toLongLong();
        const Binds c{{QStringLiteral("c"), id}};
        // Read directly from the table, because SelectCustomer returns the mask. The text is kept
        // for comparison after the card has been stored again.
        const QString eshopStored = db().scalar(QStringLiteral("SELECT Customer_eshopPassword FROM Customers WHERE Customer_id = :c"), c).toString();
        QVERIFY(eshopStored.startsWith(QLatin1String("pbkdf2-sha256$")));
        // A PBKDF2 hash is made with a salt, so hashing the password again would not give the same
        // text. The check therefore goes through verify.
        QVERIFY(PasswordHash::verify(eshop, eshopStored));
        QVERIFY(PasswordHash::verify(b2b, db().scalar(QStringLiteral("SELECT Customer_b2bPassword FROM Customers WHERE Customer_id = :c"), c).toString()));

        // The card and the list read the mask only.
        auto read = [&](int searchType) {
            return db().call(QStringLiteral("SelectCustomer"), {{QStringLiteral("@Company_ID"), m_a.company}, {QStringLiteral("@User_ID"), m_a.user},
                                                                {QStringLiteral("@Customer_ID"), id}, {QStringLiteral("@Search_Type"), searchType},
                                                                {QStringLiteral("@Customer_SearchString"), QStringLiteral("SEC1")}})
                .resultSet();
        };
        // Both search types are tried, since the card and the list may return different columns. A
        // password column that is absent from a result is passed over, not counted as a failure.
        for (int searchType : {0, 1}) {
            const ResultSet rows = read(searchType);
            QVERIFY(rows.rowCount() >= 1);
            for (const QString &col : {QStringLiteral("Customer_eshopPassword"), QStringLiteral("Customer_b2bPassword")})
                if (rows.column(col) >= 0)
                    QCOMPARE(rows.value(0, col).toString(), parties::secretMask());
            // Goes through every value of every row, so that a hash or a plain password returned
            // under some other column name would be caught too.
            for (const QVariantList &row : rows.rows)
                for (const QVariant &v : row)
                    QVERIFY(!v.toString().contains(QLatin1String("pbkdf2")) && v.toString() != eshop && v.toString() != b2b);
        }

        // The card's store sends the mask back: the hashes stay; a new value replaces one, empty removes the other.
        const ProcResult again = store({{QStringLiteral("Customer_Code"), QStringLiteral("SEC1")},
                                        {QStringLiteral("Customer_Lastname"), QStringLiteral("Μυστικός")},
                                        {QStringLiteral("Customer_eshopPassword"), parties::secretMask()},
                                        {QStringLiteral("Customer_b2bPassword"), parties::secretMask()}},
                                       {{QStringLiteral("@Customer_id"), id}, {QStringLiteral("@OldCode"), QStringLiteral("SEC1")}});
        QCOMPARE(again.returnValue, 1);
        // The whole text must be the same as before. Had the mask been hashed as if it were a
        // password, or the old one hashed again, it would differ.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Customer_eshopPassword FROM Customers WHERE Customer_id = :c"), c).toString(), eshopStored);
        // One call tests both remaining cases: the eshop password gets a new text and the b2b
        // password an empty one.
        QCOMPARE(store({{QStringLiteral("Customer_Code"), QStringLiteral("SEC1")}, {QStringLiteral("Customer_Lastname"), QStringLiteral("Μυστικός")},
                        {QStringLiteral("Customer_eshopPassword"), QStringLiteral("νέος")}, {QStringLiteral("Customer_b2bPassword"), QString()}},
                       {{QStringLiteral("@Customer_id"), id}, {QStringLiteral("@OldCode"), QStringLiteral("SEC1")}})
                     .returnValue,
                 1);
        QVERIFY(PasswordHash::verify(QStringLiteral("νέος"),
                                     db().scalar(QStringLiteral("SELECT Customer_eshopPassword FROM Customers WHERE Customer_id = :c"), c).toString()));
        // An emptied password is stored as NULL and not as the hash of an empty text.
        QVERIFY(db().scalar(QStringLiteral("SELECT Customer_b2bPassword FROM Customers WHERE Customer_id = :c"), c).isNull());
    }
};

KOVIRA_DB_TEST_MAIN(TestCustomerStore)
#include "tdb_customer_store.moc"
