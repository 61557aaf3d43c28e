// The company card, shops, storages and their procedures on a two-company database:
// approval codes, deletion refusals, company scope of every list and procedure.
#include "database/CompanyScope.h"
#include "database/Procedure.h"
#include "reference/procedures/CompanyProcedures.h"
#include "reference/model/CompanyCardModel.h"
#include "reference/model/ReferenceTables.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <mutex>
#include <thread>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::reference;

// Tests the company card, the scoped lists and the stored procedures on one database with
// companies A and B, made once in initTestCase. A test acts mostly as A's administrator, through
// scopeOf(m_a) or a user id parameter, and then reads the tables directly to see what was written
// or refused. Rows left by one test are still there for the next, so a test brings its own code
// texts and takes row counts before it acts. A slot ending in _data supplies the rows for the test
// of the same name.
class TestReferenceCompany : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // In the tests m_a is the company acted for, whose user holds the administration right, and
    // m_b is the foreign one whose rows must be neither shown nor changed.
    CompanyFixture m_a, m_b;
    qint64 m_clerk = 0; // a user of A without the administration right

    Database &db() { return m_tdb->db(); }
    // Builds the scope of the company's fixture user with both shops visible. Tests that need
    // another user or fewer shops change the returned copy.
    Scope scopeOf(const CompanyFixture &f) const
    {
        Scope s;
        s.companyId = f.company;
        s.userId = f.user;
        s.userShopId = f.shop1;
        s.visibleShops = QStringLiteral("%1,%2").arg(f.shop1).arg(f.shop2);
        return s;
    }

    // Adds a code nobody has used yet and returns its id. The entry flag picks the table: true
    // writes an entry code to CompaniesUnlockVouchers and ignores the discount, false writes a
    // discount code with its maximum.
    qint64 addCode(const CompanyFixture &f, const QString &pass, double discount = 0, bool entry = false)
    {
        return entry ? insertId(db(), QStringLiteral("INSERT INTO CompaniesUnlockVouchers (CompanyUnlockVoucher_Company_id, CompanyUnlockVoucher_Pass)"
                                                     " VALUES (:c, :p) RETURNING CompanyUnlockVoucher_id"),
                                {{QStringLiteral("c"), f.company}, {QStringLiteral("p"), pass}})
                     : insertId(db(), QStringLiteral("INSERT INTO CompaniesUnlockDiscounts (CompanyUnlockDiscount_Company_id, CompanyUnlockDiscount_Pass,"
                                                     " CompanyUnlockDiscount_MaxDiscount) VALUES (:c, :p, :d) RETURNING CompanyUnlockDiscount_id"),
                                {{QStringLiteral("c"), f.company}, {QStringLiteral("p"), pass}, {QStringLiteral("d"), discount}});
    }

    // Tries to use up a discount code as the fixture's user. In these tests 1 means the code was
    // free and is now used, -2 that it was used before, and -1 that this company has no such code.
    // The connection is a parameter so that a thread can pass its own. A storage of 0 stands for
    // the company's first storage.
    static ProcResult checkDiscount(Database &d, const CompanyFixture &f, const QString &pass, qint64 storage = 0)
    {
        return d.call(QStringLiteral("CompaniesUnlockDiscounts_Check"),
                      {{QStringLiteral("@CompanyUnlockDiscount_Pass"), pass},
                       {QStringLiteral("@CompanyUnlockDiscount_Date"), QDateTime(QDate(2024, 5, 2), QTime(10, 0))},
                       {QStringLiteral("@CompanyUnlockDiscount_User_id"), f.user},
                       {QStringLiteral("@CompanyUnlockDiscount_Voucher"), QStringLiteral("ΤΔΑ-17")},
                       {QStringLiteral("@CompanyUnlockDiscount_Shopstorage_Id"), storage ? storage : f.storage1},
                       {QStringLiteral("@CompanyUnlockDiscount_Customer_id"), 5}});
    }

    // The same attempt for an entry code, with the same return values; this procedure takes
    // neither a date nor a customer.
    static ProcResult checkEntry(Database &d, const CompanyFixture &f, const QString &pass)
    {
        return d.call(QStringLiteral("CompaniesUnlockVouchers_Check"), {{QStringLiteral("@CompanyUnlockVoucher_Pass"), pass},
                                                                        {QStringLiteral("@CompanyUnlockVoucher_User_id"), f.user},
                                                                        {QStringLiteral("@CompanyUnlockVoucher_Voucher"), QStringLiteral("ΤΙΜ-3")},
                                                                        {QStringLiteral("@CompanyUnlockVoucher_Shopstorage_Id"), f.storage1}});
    }

    // Makes a one-coloured PNG of the given size in memory. The same size gives the same bytes
    // again, which the logo tests rely on when they compare stored bytes with a second call.
    static QByteArray png(int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // Reads company A's row past the card, so a test sees what is stored and not what the card
    // holds. The column name is put into the SQL text because a name cannot be bound as a
    // parameter.
    QVariant storedValue(const QString &column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Companies WHERE company_id = :a").arg(column), {{QStringLiteral("a"), m_a.company}});
    }

private Q_SLOTS:
    // Only A's first user gets the administration right. The clerk is a second user of the same
    // company without it, so a refusal to him is due to the right and not to the company.
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), QStringLiteral("Alpha"), QStringLiteral("A"));
        m_b = makeCompany(db(), QStringLiteral("Beta"), QStringLiteral("B"));
        grantAdminRight(db(), m_a.user);
        m_clerk = insertId(db(),
                           QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                          " Security_User_shop_id) VALUES (:c, 'clerk_A', 'x', :s) RETURNING Security_User_id"),
                           {{QStringLiteral("c"), m_a.company}, {QStringLiteral("s"), m_a.shop1}});
    }

    void onlyAnAdministratorCreatesOrDeletesACompany()
    {
        const int companies = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Companies")).toInt();
        // Company id 0 asks SaveCompany for a new company.
        Params p{{QStringLiteral("@User_id"), m_clerk}, {QStringLiteral("@Company_ID"), 0}, {QStringLiteral("@company_name"), QStringLiteral("Νέα")}};
        // 3 is the answer to a user without the administration right; the count after it shows
        // that no row was added.
        QCOMPARE(db().call(QStringLiteral("SaveCompany"), p).returnValue, 3);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Companies")).toInt(), companies);
        Scope clerk = scopeOf(m_a);
        clerk.userId = m_clerk;
        CompanyCardModel card(db(), clerk);
        card.startNew();
        card.setField(QStringLiteral("company_name"), QStringLiteral("Νέα"));
        // The card reports the same refusal as a text for the user, not as a number or an
        // exception.
        QCOMPARE(card.store(), QStringLiteral("Νέα εταιρία δημιουργεί μόνο ο διαχειριστής."));
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Companies")).toInt(), companies);
        // An empty company of the clerk's own is still not his to delete.
        const qint64 empty = insertId(db(), QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Κενή') RETURNING company_id"), {});
        // The user belongs to the empty company and nothing hangs on it but himself. The
        // administration right is therefore the point being tested, not the company scope.
        const qint64 lone = insertId(db(),
                                     QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                                    " VALUES (:c, 'lone', 'x') RETURNING Security_User_id"),
                                     {{QStringLiteral("c"), empty}});
        const Params del{{QStringLiteral("@User_id"), lone}, {QStringLiteral("@Company_id"), empty}};
        QCOMPARE(db().call(QStringLiteral("DeleteCompany"), del).returnValue, 3);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Companies WHERE company_id = :c"), {{QStringLiteral("c"), empty}}).toInt(), 1);
        // The user goes first because his row points to the company.
        db().exec(QStringLiteral("DELETE FROM Security_Users WHERE Security_User_id = :u"), {{QStringLiteral("u"), lone}});
        db().exec(QStringLiteral("DELETE FROM Companies WHERE company_id = :c"), {{QStringLiteral("c"), empty}});
    }

    // Draws are random, so the test samples 2000 of them. Each half must lie between 1000 and
    // 9998, which also means that a half never begins with a zero.
    void drawnCodesAreFourDigitsDashFourDigits()
    {
        const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{4})$"));
        for (int i = 0; i < 2000; ++i) {
            const auto m = re.match(drawUnlockCode());
            QVERIFY(m.hasMatch());
            for (int g = 1; g <= 2; ++g) {
                QVERIFY(m.captured(g).toInt() >= 1000);
                QVERIFY(m.captured(g).toInt() <= 9998);
            }
        }
    }

    void newCodeNeverRepeatsOneOfAnyCompany()
    {
        // Fill the pool of company B with many codes; the generator must avoid all of them.
        for (int i = 0; i < 300; ++i)
            db().exec(QStringLiteral("INSERT INTO CompaniesUnlockVouchers (CompanyUnlockVoucher_Company_id, CompanyUnlockVoucher_Pass) VALUES (:c, :p)"),
                      {{QStringLiteral("c"), m_b.company}, {QStringLiteral("p"), QStringLiteral("1000-%1").arg(1000 + i)}});
        // The user is A's while the codes to avoid, 1000-1000 to 1000-1299, are B's: the drawn
        // code must be new across all companies.
        for (int i = 0; i < 50; ++i) {
            const ProcResult r = db().call(QStringLiteral("NewCompanyUnlockCode"), {{QStringLiteral("@User_id"), m_a.user}, {QStringLiteral("@Kind"), 2}});
            QCOMPARE(r.returnValue, 1);
            const QString pass = r.output(QStringLiteral("@Pass")).toString();
            // Counted after the call and expected to be 0, so the procedure hands out a code
            // without storing it; storing is left to the caller.
            QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CompaniesUnlockVouchers WHERE CompanyUnlockVoucher_Pass = :p"),
                                 {{QStringLiteral("p"), pass}})
                         .toInt(),
                     0);
        }
        // Clears B's 300 codes so that they do not stay in the shared database for the tests that
        // follow.
        db().exec(QStringLiteral("DELETE FROM CompaniesUnlockVouchers"));
    }

    void discountCodeIsConsumedOnce()
    {
        addCode(m_a, QStringLiteral("1234-5678"), 12.5);
        // The same call both checks the code and uses it up. There is no separate step that marks
        // it as used.
        ProcResult r = checkDiscount(db(), m_a, QStringLiteral("1234-5678"));
        QCOMPARE(r.returnValue, 1);
        // The outcome is given twice, as the return value and in a Result column, and the two must
        // agree.
        QCOMPARE(r.resultSet().value(0, QStringLiteral("Result")).toString(), QStringLiteral("1"));
        // The maximum comes back with two decimals: 12.5 was stored, "12.50" is returned.
        QCOMPARE(r.output(QStringLiteral("@CompanyUnlockDiscount_maxDiscount")).toString(), QStringLiteral("12.50"));
        const ResultSet used = ResultSet::fromQuery(db().exec(
            QStringLiteral("SELECT CompanyUnlockDiscount_User_id, CompanyUnlockDiscount_Voucher, CompanyUnlockDiscount_ShopStorage_id,"
                           " CompanyUnlockDiscount_Customer_id FROM CompaniesUnlockDiscounts WHERE CompanyUnlockDiscount_Pass = '1234-5678'")));
        // Using the code writes the user, document, storage and customer into its row. The storage
        // is the first one, because checkDiscount() was called without any.
        QCOMPARE(used.rows.at(0).at(0).toLongLong(), m_a.user);
        QCOMPARE(used.rows.at(0).at(1).toString(), QStringLiteral("ΤΔΑ-17"));
        QCOMPARE(used.rows.at(0).at(2).toLongLong(), m_a.storage1);
        QCOMPARE(used.rows.at(0).at(3).toInt(), 5);
        r = checkDiscount(db(), m_a, QStringLiteral("1234-5678"));
        // The second try with the same code is told that it is used, which differs from the -1 an
        // unknown code gets.
        QCOMPARE(r.returnValue, -2);
        QCOMPARE(r.resultSet().value(0, QStringLiteral("Result")).toString(), QStringLiteral("-2"));
        QCOMPARE(checkDiscount(db(), m_a, QStringLiteral("9999-0000")).returnValue, -1);
    }

    void codeOfOneCompanyDoesNotUnlockAnother_data()
    {
        QTest::addColumn<bool>("entry");
        QTest::newRow("discount code") << false;
        QTest::newRow("entry code") << true;
    }

    // Runs once for each kind of code. A's code is tried by B's user, then, for discount codes, by
    // A's user with a storage of B, and last by A in the proper way.
    void codeOfOneCompanyDoesNotUnlockAnother()
    {
        QFETCH(bool, entry);
        const QString pass = entry ? QStringLiteral("2222-3333") : QStringLiteral("2222-4444");
        addCode(m_a, pass, 5, entry);
        // B gets the same -1 as for a code that does not exist, so the answer does not reveal that
        // another company has it.
        QCOMPARE((entry ? checkEntry(db(), m_b, pass) : checkDiscount(db(), m_b, pass)).returnValue, -1);
        // Nor through a storage of the other company.
        if (!entry)
            QVERIFY_THROWS_EXCEPTION(DbError, checkDiscount(db(), m_a, pass, m_b.storage1));
        // Still free for its own company.
        QCOMPARE((entry ? checkEntry(db(), m_a, pass) : checkDiscount(db(), m_a, pass)).returnValue, 1);
    }

    void twoSessionsUsingOneCodeOnlyOneSucceeds_data()
    {
        QTest::addColumn<bool>("entry");
        QTest::newRow("discount code") << false;
        QTest::newRow("entry code") << true;
    }

    // Two threads try the same fresh code together. Checking and marking must act as one step in
    // the database: if both sessions could read the code as free before either marked it, both
    // would get 1. Ten rounds give the overlap more chances to happen.
    void twoSessionsUsingOneCodeOnlyOneSucceeds()
    {
        QFETCH(bool, entry);
        for (int round = 0; round < 10; ++round) {
            // A fresh code for every round and kind: 6000-1000, 6000-1001 and so on for discounts,
            // 5000-1000 onwards for entry codes.
            const QString pass = QStringLiteral("%1-%2").arg(entry ? 5000 : 6000).arg(1000 + round);
            addCode(m_a, pass, 3, entry);
            // Both threads write to these counters, hence atomics. Anything other than 1 or -2
            // lands in "other", which must stay 0.
            std::atomic<int> ok{0}, used{0}, other{0};
            auto session = [&] {
                // Each thread opens its own connection, so the two calls run in separate database
                // sessions like two tills.
                auto conn = m_tdb->connect();
                const int rv = (entry ? checkEntry(*conn, m_a, pass) : checkDiscount(*conn, m_a, pass)).returnValue;
                (rv == 1 ? ok : rv == -2 ? used : other)++;
            };
            // The results are compared only after both threads have been joined, in the test's own
            // thread.
            std::thread s1(session), s2(session);
            s1.join();
            s2.join();
            QCOMPARE(ok.load(), 1);
            QCOMPARE(used.load(), 1);
            QCOMPARE(other.load(), 0);
        }
    }

    // An expected 1 means the row is deleted, anything else is a refusal. Most refusals are 0, but
    // Delete_VoucherCode answers 2 for a code that has documents. The setup text selects the
    // branch that prepares the row, so it must match one of them exactly.
    void deletionsRefusedWhileInUse_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("keyParam");
        QTest::addColumn<QString>("setup"); // what makes the row in use
        QTest::addColumn<int>("expected");
        QTest::newRow("company with shops") << "DeleteCompany" << "@Company_id" << "own company" << 0;
        QTest::newRow("other company") << "DeleteCompany" << "@Company_id" << "other company" << 0;
        QTest::newRow("shop with storages") << "DeleteShop" << "@Shop_id" << "shop with storage" << 0;
        QTest::newRow("shop of other company") << "DeleteShop" << "@Shop_id" << "other shop" << 0;
        QTest::newRow("shop whose counter moved") << "DeleteShop" << "@Shop_id" << "shop numbered" << 0;
        QTest::newRow("free shop") << "DeleteShop" << "@Shop_id" << "free shop" << 1;
        QTest::newRow("shop group with shops") << "DeleteShopGroup" << "@ShopGroup_id" << "group used" << 0;
        QTest::newRow("free shop group") << "DeleteShopGroup" << "@ShopGroup_id" << "group free" << 1;
        QTest::newRow("storage with documents") << "DeleteShopStorage" << "@ShopStorage_id" << "storage in document" << 0;
        QTest::newRow("storage of a used code") << "DeleteShopStorage" << "@ShopStorage_id" << "storage in code" << 0;
        QTest::newRow("storage of other company") << "DeleteShopStorage" << "@ShopStorage_id" << "other storage" << 0;
        QTest::newRow("free storage") << "DeleteShopStorage" << "@ShopStorage_id" << "free storage" << 1;
        QTest::newRow("document code with documents") << "Delete_VoucherCode" << "@VoucherCode_id" << "code in document" << 2;
        QTest::newRow("document code of other company") << "Delete_VoucherCode" << "@VoucherCode_id" << "other code" << 0;
        QTest::newRow("free document code") << "Delete_VoucherCode" << "@VoucherCode_id" << "free code" << 1;
        QTest::newRow("kind named by a document code") << "DeleteTransaction" << "@Transaction_id" << "kind in code" << 0;
        QTest::newRow("kind of other company") << "DeleteTransaction" << "@Transaction_id" << "other kind" << 0;
        QTest::newRow("free kind") << "DeleteTransaction" << "@Transaction_id" << "free kind" << 1;
        QTest::newRow("used discount code") << "Delete_CompanyUnlockDiscount" << "@CompanyUnlockDiscount_id" << "used code" << 0;
        QTest::newRow("free code of other company") << "Delete_CompanyUnlockDiscount" << "@CompanyUnlockDiscount_id" << "other free code" << 0;
        QTest::newRow("free discount code") << "Delete_CompanyUnlockDiscount" << "@CompanyUnlockDiscount_id" << "free discount code" << 1;
        QTest::newRow("account of other company") << "Delete_CompanyAccount" << "@CompanyAccount_id" << "other account" << 0;
        QTest::newRow("free account") << "Delete_CompanyAccount" << "@CompanyAccount_id" << "free account" << 1;
    }

    // Prepares one row as the setup text says, calls the delete procedure on it and checks the
    // answer and whether the call was rolled back. Apart from the companies and A's second shop,
    // the rows are created fresh, so one case does not influence another.
    void deletionsRefusedWhileInUse()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, keyParam);
        QFETCH(QString, setup);
        QFETCH(int, expected);
        // Static, so it goes on counting from one data row to the next. It keeps the document ids
        // and code texts made below apart, for example 1001 for the first case and 1002 for the
        // second.
        static int serial = 0;
        ++serial;
        auto newShop = [&](const CompanyFixture &f) {
            return insertId(db(), QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, 'X') RETURNING shop_id"),
                            {{QStringLiteral("c"), f.company}});
        };
        auto newStorage = [&](const CompanyFixture &f) {
            return insertId(db(), QStringLiteral("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, 'X')"
                                                 " RETURNING storage_ID"),
                            {{QStringLiteral("c"), f.company}, {QStringLiteral("s"), f.shop2}});
        };
        auto newCode = [&](const CompanyFixture &f) {
            return insertId(db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code)"
                                                 " VALUES (:c, 1, 'X') RETURNING vouchercode_id"),
                            {{QStringLiteral("c"), f.company}});
        };
        auto newKind = [&](const CompanyFixture &f) {
            return insertId(db(), QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type) VALUES (:c, 3) RETURNING transaction_id"),
                            {{QStringLiteral("c"), f.company}});
        };
        // A shop group is inserted without a company, unlike the other rows made here.
        auto newGroup = [&] { return insertId(db(), QStringLiteral("INSERT INTO ShopsGroups (ShopGroup_Title) VALUES ('G') RETURNING ShopGroup_id"), {}); };
        qint64 id = 0;
        if (setup == "own company") {
            id = m_a.company;
        } else if (setup == "other company") {
            id = m_b.company;
        } else if (setup == "shop with storage") {
            id = m_a.shop2;
        } else if (setup == "other shop") {
            id = newShop(m_b);
        } else if (setup == "shop numbered" || setup == "free shop") {
            id = newShop(m_a);
            newCode(m_a);
            // Both cases run the update, which gives the shop its counters for the document codes.
            // Counters that have not moved must not block the deletion; only the number 4 set
            // below turns the free shop into one that is in use.
            db().call(QStringLiteral("VoucherCodesShops_Update"), {{QStringLiteral("@User_ID"), m_a.user}});
            if (setup == "shop numbered")
                db().exec(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_number = 4 WHERE VoucherCodeShop_Shop_id = :s"), {{QStringLiteral("s"), id}});
        } else if (setup == "group used" || setup == "group free") {
            id = newGroup();
            // The shop that uses the group belongs to company B. The group is in use all the same,
            // even though A's user cannot see that shop.
            if (setup == "group used")
                db().exec(QStringLiteral("UPDATE Shops SET shop_ShopGroup_id = :g WHERE shop_id = :s"), {{QStringLiteral("g"), id}, {QStringLiteral("s"), m_b.shop1}});
        } else if (setup == "storage in document") {
            id = newStorage(m_a);
            db().exec(QStringLiteral("INSERT INTO Vouchers (Voucher_id, Voucher_Company_ID, voucher_shopstorage_id) VALUES (:v, :c, :s)"),
                      {{QStringLiteral("v"), 1000 + serial}, {QStringLiteral("c"), m_a.company}, {QStringLiteral("s"), id}});
        } else if (setup == "storage in code") {
            id = newStorage(m_a);
            // A storage is also in use when a code was used up in it: the check writes the
            // storage's id into the code's row.
            addCode(m_a, QStringLiteral("7777-%1").arg(1000 + serial));
            checkDiscount(db(), m_a, QStringLiteral("7777-%1").arg(1000 + serial), id);
        } else if (setup == "other storage") {
            id = newStorage(m_b);
        } else if (setup == "free storage") {
            id = newStorage(m_a);
        } else if (setup == "code in document") {
            id = newCode(m_a);
            db().exec(QStringLiteral("INSERT INTO Vouchers (Voucher_id, Voucher_Company_ID, Voucher_Vouchercode_ID) VALUES (:v, :c, :code)"),
                      {{QStringLiteral("v"), 1000 + serial}, {QStringLiteral("c"), m_a.company}, {QStringLiteral("code"), id}});
        } else if (setup == "other code") {
            id = newCode(m_b);
        } else if (setup == "free code") {
            // The update gives the free code its per-shop counters first, so the deletion has to
            // succeed with those rows present.
            id = newCode(m_a);
            db().call(QStringLiteral("VoucherCodesShops_Update"));
        } else if (setup == "kind in code") {
            id = newKind(m_a);
            // The kind is attached to a new document code as its storage transaction; that
            // reference alone is enough to refuse the deletion.
            db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_storageTransaction_id = :k WHERE vouchercode_id = :v"),
                      {{QStringLiteral("k"), id}, {QStringLiteral("v"), newCode(m_a)}});
        } else if (setup == "other kind") {
            id = newKind(m_b);
        } else if (setup == "free kind") {
            id = newKind(m_a);
        } else if (setup == "used code" || setup == "free discount code") {
            const QString pass = QStringLiteral("8888-%1").arg(1000 + serial);
            // Both cases start with an unused code. Only "used code" runs the check, which turns
            // it into one that must be kept.
            id = addCode(m_a, pass);
            if (setup == "used code")
                QCOMPARE(checkDiscount(db(), m_a, pass).returnValue, 1);
        } else if (setup == "other free code") {
            id = addCode(m_b, QStringLiteral("8889-%1").arg(1000 + serial));
        } else if (setup == "other account" || setup == "free account") {
            id = insertId(db(), QStringLiteral("INSERT INTO CompaniesAccounts (CompanyAccount_Company_id, CompanyAccount_Code) VALUES (:c, 'GR1')"
                                               " RETURNING CompanyAccount_id"),
                          {{QStringLiteral("c"), setup == "other account" ? m_b.company : m_a.company}});
        }
        // The id stays 0 when a setup text matches no branch, so a misspelt text in the data fails
        // here and not with a misleading refusal.
        QVERIFY(id > 0);
        // The prefix decides how a refusal may look. All setups for a row of company B begin with
        // "other", and a new one has to follow that.
        if (setup.startsWith(QLatin1String("other"))) {
            // Another company's row: the call layer refuses the ids it checks, the body the rest.
            try {
                // Either outcome is accepted: a return value with a rollback, or a DbError with
                // the code ForeignIdRefused. A return value of 1 would fail, since the foreign
                // cases expect 0.
                const ProcResult r = db().call(procedure, {{QStringLiteral("@User_id"), m_a.user}, {keyParam, id}});
                QCOMPARE(r.returnValue, expected);
                QVERIFY(r.rolledBack);
            } catch (const DbError &e) {
                QCOMPARE(e.code(), ForeignIdRefused);
            }
            return;
        }
        const ProcResult r = db().call(procedure, {{QStringLiteral("@User_id"), m_a.user}, {keyParam, id}});
        QCOMPARE(r.returnValue, expected);
        // A refused deletion must be rolled back as a whole, and a successful one must not be.
        QCOMPARE(r.rolledBack, expected != 1);
    }

    void listsShowAndChangeOnlyTheCompanysRows_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("shops") << "shops";
        QTest::newRow("storages") << "storages";
        QTest::newRow("templates") << "codes";
        QTest::newRow("document codes") << "voucherCodes";
        QTest::newRow("kinds") << "transactions";
        QTest::newRow("per-shop counters") << "voucherCodesShops";
    }

    // One pass over a list's rules, driven by its TableSpec: only A's rows are loaded, a row that
    // has gone to B cannot be written, and a new row belongs to A. B's row count is taken early
    // and compared at the end.
    void listsShowAndChangeOnlyTheCompanysRows()
    {
        QFETCH(QString, list);
        const QHash<QString, TableSpec> specs{{"shops", shopsSpec()},
                                              {"storages", storagesSpec()},
                                              {"codes", codesSpec()},
                                              {"voucherCodes", voucherCodesSpec()},
                                              {"transactions", transactionsSpec()},
                                              {"voucherCodesShops", voucherCodesShopsSpec()}};
        const TableSpec spec = specs.value(list);
        // Rows of both companies.
        for (const CompanyFixture *f : {&m_a, &m_b}) {
            // Each company gets a row in these tables, so a list that ignored the company would
            // have foreign rows to show.
            db().exec(QStringLiteral("INSERT INTO codes (Code_Company_ID, Code_Title) VALUES (:c, 'T')"), {{QStringLiteral("c"), f->company}});
            db().exec(QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code) VALUES (:c, 1, 'K')"),
                      {{QStringLiteral("c"), f->company}});
            db().exec(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code) VALUES (:c, 1, 'V')"),
                      {{QStringLiteral("c"), f->company}});
        }
        // Has to follow the inserts: it makes the per-shop counters from the document codes that
        // exist by then, and the counters list needs rows.
        db().call(QStringLiteral("VoucherCodesShops_Update"));
        ScopedTable a(db(), scopeOf(m_a), spec);
        // Watches the model for the rest of the test and reports a failure if its signals and its
        // contents ever disagree.
        QAbstractItemModelTester tester(a.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Without at least one row the loop below would pass without checking anything.
        QVERIFY(a.load() > 0);
        const int companyColumn = a.model()->columnIndex(spec.companyColumn);
        QVERIFY(companyColumn >= 0);
        for (int r = 0; r < a.rowCount(); ++r)
            QCOMPARE(a.model()->value(r, companyColumn).toLongLong(), m_a.company);
        const qint64 bRows = db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :c").arg(spec.table, spec.companyColumn),
                                         {{QStringLiteral("c"), m_b.company}})
                                 .toLongLong();
        // Changing a row that a stale list still shows after it moved to the other company
        // writes nothing.
        const qint64 firstId = a.id(0);
        // Changes the company behind the list's back. The list was loaded before, so it still
        // shows the row as A's.
        db().exec(QStringLiteral("UPDATE %1 SET %2 = :b WHERE %3 = :id").arg(spec.table, spec.companyColumn, spec.key),
                  {{QStringLiteral("b"), m_b.company}, {QStringLiteral("id"), firstId}});
        // Looks for the first integer column that the list really writes, so the same test fits
        // all six specs. An empty writeColumns sets no limit. -1 means there is none, and the next
        // line stops the test.
        const int editable = [&] {
            for (int c = 0; c < spec.columns.size(); ++c)
                if (!spec.columns.at(c).readOnly && spec.columns.at(c).type == ColumnType::Integer
                    && (spec.writeColumns.isEmpty() || spec.writeColumns.contains(spec.columns.at(c).field)))
                    return c;
            return -1;
        }();
        QVERIFY(editable >= 0);
        // 4242 serves as a marker: the count below looks for it in the whole table, whichever
        // company the row belongs to.
        a.setValue(0, spec.columns.at(editable).field, 4242);
        QVERIFY_THROWS_EXCEPTION(DbError, a.store());
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = 4242").arg(spec.table, spec.columns.at(editable).field)).toInt(), 0);
        // Gives the row back to A. Otherwise B would have one row too many in the comparison at
        // the end.
        db().exec(QStringLiteral("UPDATE %1 SET %2 = :a WHERE %3 = :id").arg(spec.table, spec.companyColumn, spec.key),
                  {{QStringLiteral("a"), m_a.company}, {QStringLiteral("id"), firstId}});
        // A new row is stamped with the list's company.
        if (list != QLatin1String("voucherCodesShops")) {
            // A second list is loaded because the first one still holds the edit that was refused.
            ScopedTable fresh(db(), scopeOf(m_a), spec);
            fresh.load();
            const int row = fresh.insertRow();
            if (list == QLatin1String("shops"))
                fresh.setValue(row, QStringLiteral("shop_name"), QStringLiteral("Νέο"));
            if (list == QLatin1String("storages")) {
                fresh.setValue(row, QStringLiteral("storage_title"), QStringLiteral("Νέα"));
                fresh.setValue(row, QStringLiteral("storage_shop_id"), m_a.shop1);
            }
            // These two lists are kept per type, so the type is set with setFixed() before storing
            // and is not typed into the row.
            if (list == QLatin1String("voucherCodes") || list == QLatin1String("transactions"))
                fresh.setFixed(list == QLatin1String("voucherCodes") ? QStringLiteral("vouchercode_Type") : QStringLiteral("transaction_type"), 1);
            // store() returns the number of rows written, here the new one alone.
            QCOMPARE(fresh.store(), 1);
            // The test never set the company column. The list filled it from its scope, and the id
            // of the new row is known to the list after the store.
            QCOMPARE(db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(spec.companyColumn, spec.table, spec.key),
                                 {{QStringLiteral("id"), fresh.id(row)}})
                         .toLongLong(),
                     m_a.company);
        }
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :c").arg(spec.table, spec.companyColumn), {{QStringLiteral("c"), m_b.company}})
                     .toLongLong(),
                 bRows);
    }

    // The scope is narrowed to the first shop although the company has storages in both. Belonging
    // to the company is not enough; the shop must be visible too.
    void storagesOfHiddenShopsAreNotListed()
    {
        Scope s = scopeOf(m_a);
        s.visibleShops = QString::number(m_a.shop1);
        ScopedTable storages(db(), s, storagesSpec());
        storages.load();
        for (int r = 0; r < storages.rowCount(); ++r)
            QCOMPARE(storages.value(r, QStringLiteral("storage_shop_id")).toLongLong(), m_a.shop1);
        // Keeps the loop above from passing on an empty list.
        QVERIFY(storages.rowCount() >= 1);
    }

    // A new row left without a required column is refused naming the column in Greek, on
    // both engines alike, nothing written and the typed rows kept; filled in, it is stored.
    void newRowWithoutARequiredColumnNamesIt()
    {
        ScopedTable storages(db(), scopeOf(m_a), storagesSpec());
        storages.load();
        const int before = storages.rowCount();
        // This row gets a title but no shop, which is the column the message has to name.
        const int first = storages.insertRow();
        storages.setValue(first, QStringLiteral("storage_title"), QStringLiteral("Αποθήκη Νέα"));
        storages.insertRow(); // a second click on "new"
        // Stays empty if store() does not throw, and then the comparison with the expected text
        // fails.
        QString message;
        try {
            storages.store();
        } catch (const DbError &e) {
            message = e.message();
        }
        QCOMPARE(message, QStringLiteral("Συμπληρώστε «Κατάστημα» στη νέα γραμμή: χωρίς αυτό η γραμμή δεν αποθηκεύεται."));
        // Both new rows are still in the list after the refusal, the half-filled one and the blank
        // one.
        QCOMPARE(storages.rowCount(), before + 2);
        QCOMPARE(storages.value(first, QStringLiteral("storage_title")).toString(), QStringLiteral("Αποθήκη Νέα"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ShopsStorages WHERE storage_title = 'Αποθήκη Νέα'")).toInt(), 0);
        storages.setValue(first, QStringLiteral("storage_shop_id"), m_a.shop1);
        // Drops the blank second row, which sits directly after the first, so that one complete
        // row is left to store.
        storages.cancelRow(first + 1);
        QCOMPARE(storages.store(), 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ShopsStorages WHERE storage_title = 'Αποθήκη Νέα'")).toInt(), 1);
    }

    void companyCardOpensOnlyTheUsersCompany()
    {
        CompanyCardModel card(db(), scopeOf(m_a));
        QCOMPARE(card.state(), CompanyCardModel::State::Empty);
        // A foreign company gives false and leaves the card empty; there is no exception at this
        // level.
        QVERIFY(!card.open(m_b.company));
        QCOMPARE(card.state(), CompanyCardModel::State::Empty);
        QVERIFY(card.open(m_a.company));
        QCOMPARE(card.captionLine(), QStringLiteral("[%1]Alpha").arg(m_a.company));
        // The procedures refuse the other company as well.
        Params p{{QStringLiteral("@User_id"), m_a.user}, {QStringLiteral("@Company_ID"), m_b.company}, {QStringLiteral("@company_name"), QStringLiteral("X")}};
        // The procedure is called past the card, with A's user and B's id. The call throws, and
        // the name read afterwards shows that B's row was not touched.
        QVERIFY_THROWS_EXCEPTION(DbError, db().call(QStringLiteral("SaveCompany"), p));
        QCOMPARE(db().scalar(QStringLiteral("SELECT company_name FROM Companies WHERE company_id = :b"), {{QStringLiteral("b"), m_b.company}}).toString(),
                 QStringLiteral("Beta"));
        QVERIFY_THROWS_EXCEPTION(DbError, db().call(QStringLiteral("SelectCompany"), {{QStringLiteral("@User_ID"), m_a.user}, {QStringLiteral("@Company_ID"), m_b.company}}));
    }

    // Follows the code from the card to the table and back: the plain column stays null, the hash
    // column holds text marked as pbkdf2-sha256, and checking a typed code is left to
    // CheckCompanyAdminPass.
    void companyCardStoresTheAdminCodeOnlyAsHash()
    {
        CompanyCardModel card(db(), scopeOf(m_a));
        QVERIFY(card.open(m_a.company));
        card.setField(QStringLiteral("company_Up2ChangeDateActive"), 1);
        card.setField(QStringLiteral("company_Up2ChangeDate"), QDate(2024, 3, 31));
        // The code has its own setter and does not go through setField(); after the store the card
        // only says whether one is set.
        card.setAdminCode(QStringLiteral("Μυστικό-42"));
        QCOMPARE(card.store(), QString());
        QVERIFY(card.hasAdminCode());
        const ResultSet row = ResultSet::fromQuery(db().exec(QStringLiteral("SELECT company_adminPass, company_adminPassHash FROM Companies WHERE company_id = :a"),
                                                             {{QStringLiteral("a"), m_a.company}}));
        QVERIFY(row.rows.at(0).at(0).isNull());
        QVERIFY(row.rows.at(0).at(1).toString().startsWith(QLatin1String("pbkdf2-sha256$")));
        QVERIFY(!row.rows.at(0).at(1).toString().contains(QLatin1String("Μυστικό")));
        // Asks the procedure as the application would. 1 means the typed code matches the stored
        // hash, 2 that it does not.
        const auto check = [&](const QString &typed) {
            return db().call(QStringLiteral("CheckCompanyAdminPass"), {{QStringLiteral("@User_id"), m_a.user}, {QStringLiteral("@Company_id"), m_a.company},
                                                                       {QStringLiteral("@AdminPass"), typed}})
                .returnValue;
        };
        QCOMPARE(check(QStringLiteral("Μυστικό-42")), 1);
        QCOMPARE(check(QStringLiteral("άλλο")), 2);
        // Reopened, the card knows a code is set but never holds it.
        QVERIFY(card.open(m_a.company));
        QVERIFY(card.hasAdminCode());
        // Not valid, as opposed to null: the card offers no value for this field at all.
        QVERIFY(!card.field(QStringLiteral("company_adminPass")).isValid());
        QCOMPARE(card.field(QStringLiteral("company_Up2ChangeDate")).toDate(), QDate(2024, 3, 31));
    }

    // Follows a new company through the card: starting values, a refused store, then a successful
    // one that gives the card its id.
    void newCompanyStartsWithNetValueBonusBase()
    {
        CompanyCardModel card(db(), scopeOf(m_a));
        card.startNew();
        QCOMPARE(card.state(), CompanyCardModel::State::Inserting);
        // startNew() sets this one bonus field to 1, while the switch for the bonus itself stays
        // null until somebody chooses.
        QCOMPARE(card.field(QStringLiteral("Company_bonusIsActiveCalcOnValue")).toInt(), 1);
        QVERIFY(card.field(QStringLiteral("company_BonusIsActive")).isNull());
        // The refusal leaves the card inserting, so the name can be added and the same card stored
        // again.
        QCOMPARE(card.store(), QStringLiteral("Συμπληρώστε την επωνυμία της εταιρίας."));
        card.setField(QStringLiteral("company_name"), QStringLiteral("Gamma"));
        QCOMPARE(card.store(), QString());
        // The id is assigned by the insert and taken over by the card. It is above B's because B
        // was created earlier.
        QVERIFY(card.companyId() > m_b.company);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Company_bonusIsActiveCalcOnValue FROM Companies WHERE company_id = :c"),
                             {{QStringLiteral("c"), card.companyId()}})
                     .toInt(),
                 1);
        QCOMPARE(card.captionLine(), QStringLiteral("[%1]Gamma").arg(card.companyId()));
    }

    // The card loads its codes once, so it can show a code as free after a document has used it.
    // Neither a change nor a deletion made from that old view may reach the used row.
    void usedCodeIsNeverRewrittenByTheCard()
    {
        CompanyCardModel card(db(), scopeOf(m_a));
        QVERIFY(card.open(m_a.company));
        const int row = card.addCode(CompanyCardModel::DiscountCodes);
        QVERIFY(row >= 0);
        const QString pass = card.discountCodes()->value(row, QStringLiteral("CompanyUnlockDiscount_Pass")).toString();
        // The new code must be in the table before it can be used in the next step.
        QCOMPARE(card.store(), QString());
        // Used by a document while the card still shows it free.
        QCOMPARE(checkDiscount(db(), m_a, pass).returnValue, 1);
        // The card does not know yet that the code is used and accepts the new maximum; the
        // refusal comes with the store.
        card.discountCodes()->setValue(row, QStringLiteral("CompanyUnlockDiscount_MaxDiscount"), 50.0);
        QVERIFY(!card.store().isEmpty());
        // Still -2: the refused store did not make the code free again.
        QCOMPARE(checkDiscount(db(), m_a, pass).returnValue, -2);
        // 0 is the refusal, as with the delete procedure for a used code.
        QCOMPARE(card.deleteCode(CompanyCardModel::DiscountCodes, row), 0);
    }

    void logoIsStoredOnlyWhenItIsAReadableImage_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("problem");
        const QString unreadable = QStringLiteral("Το αρχείο δεν είναι εικόνα που μπορεί να διαβαστεί.");
        QTest::newRow("small logo") << "company_LogoSmall" << png(150, 100) << QString();
        QTest::newRow("large logo") << "company_LogoBig" << png(800, 300) << QString();
        QTest::newRow("text, not an image") << "company_LogoSmall" << QByteArray("not a picture") << unreadable;
        // The first 60 bytes still hold the PNG signature and the header with the image size, but
        // not the complete pixel data. A check that looked at the header alone would let this
        // through.
        QTest::newRow("cut short") << "company_LogoBig" << png(60, 60).left(60) << unreadable;
        // One side over the limit is enough. With only 4 pixels for the other side the file stays
        // small, so the size in bytes is not what refuses it.
        QTest::newRow("too many pixels") << "company_LogoBig" << png(CompanyCardModel::MaxLogoSide + 1, 4)
                                         << QStringLiteral("Η εικόνα είναι μεγαλύτερη από 4000 x 4000 pixels.");
        // These bytes are not an image either, yet the expected text is about the size, so the
        // size has to be checked before reading.
        QTest::newRow("too many bytes") << "company_LogoSmall" << QByteArray(CompanyCardModel::MaxLogoBytes + 1, 'x')
                                        << QStringLiteral("Η εικόνα είναι μεγαλύτερη από 2 MB.");
    }
    void logoIsStoredOnlyWhenItIsAReadableImage()
    {
        QFETCH(QString, column);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, problem);
        CompanyCardModel card(db(), scopeOf(m_a));
        QVERIFY(card.open(m_a.company));
        // A good logo is stored first. It gives the refused cases something to keep, and shows
        // that a refusal does not empty the column.
        const QByteArray before = png(10, 10);
        QCOMPARE(card.setLogo(column, before), QString());
        QCOMPARE(card.store(), QString());
        QCOMPARE(card.setLogo(column, bytes), problem);
        // The store succeeds in the refused cases too: the bad bytes never entered the card, so it
        // still holds the earlier logo.
        QCOMPARE(card.store(), QString());
        // Read back through the card on both engines, byte for byte.
        QVERIFY(card.open(m_a.company));
        QCOMPARE(card.field(column).toByteArray(), problem.isEmpty() ? bytes : before);
        // Compared in the table as well as on the card. The bytes are stored as given, not decoded
        // and saved again.
        QCOMPARE(storedValue(column).toByteArray(), problem.isEmpty() ? bytes : before);
    }

    void logoFromAFileAndCleared()
    {
        CompanyCardModel card(db(), scopeOf(m_a));
        QVERIFY(card.open(m_a.company));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logo.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(png(120, 80));
        // Closing flushes the bytes to disk before the card opens the same file.
        file.close();
        QCOMPARE(card.loadLogoFile(QStringLiteral("company_LogoSmall"), dir.filePath(QStringLiteral("missing.png"))),
                 QStringLiteral("Το αρχείο δεν μπορεί να ανοιχτεί."));
        QCOMPARE(card.loadLogoFile(QStringLiteral("company_name"), path), QStringLiteral("Δεν έχει επιλεγεί εταιρία."));
        QCOMPARE(card.loadLogoFile(QStringLiteral("company_LogoSmall"), path), QString());
        QCOMPARE(card.store(), QString());
        QCOMPARE(storedValue(QStringLiteral("company_LogoSmall")).toByteArray(), png(120, 80));
        card.clearLogo(QStringLiteral("company_LogoSmall"));
        QCOMPARE(card.store(), QString());
        // A cleared logo is stored as null, not as an empty byte array.
        QVERIFY(storedValue(QStringLiteral("company_LogoSmall")).isNull());
        // The other company's card row is untouched.
        QVERIFY(db().scalar(QStringLiteral("SELECT company_LogoSmall FROM Companies WHERE company_id = :b"), {{QStringLiteral("b"), m_b.company}}).isNull());
    }

    void bonusPolicyIsStoredAndReadBack()
    {
        CompanyCardModel card(db(), scopeOf(m_a));
        QVERIFY(card.open(m_a.company));
        card.setField(QStringLiteral("company_BonusIsActive"), 1);
        // Typed with a comma, as Greek users write it; read back below it equals 12.5.
        card.setField(QStringLiteral("company_BonusPercentage"), QStringLiteral("12,5"));
        card.setField(QStringLiteral("Company_bonusIsActiveCalcOnValue"), 2);
        card.setField(QStringLiteral("company_BonusLevelsIsActive"), 1);
        card.setField(QStringLiteral("company_BonusLevelsUsePercentageOrValue"), 1);
        card.setField(QStringLiteral("company_BonusLevelsPerReceiptIsActive"), 0);
        card.setField(QStringLiteral("company_BonusPerCategoriesIsActive"), 1);
        card.setField(QStringLiteral("company_BonusPerCategoriesCalcOnValue"), 1);
        QCOMPARE(card.store(), QString());
        QVERIFY(card.open(m_a.company));
        QCOMPARE(Money::fromVariant(card.field(QStringLiteral("company_BonusPercentage"))), Money::fromString(u"12.5"));
        QCOMPARE(card.field(QStringLiteral("Company_bonusIsActiveCalcOnValue")).toInt(), 2);
        QCOMPARE(card.field(QStringLiteral("company_BonusLevelsUsePercentageOrValue")).toInt(), 1);
        QCOMPARE(card.field(QStringLiteral("company_BonusIsActive")).toInt(), 1);
        QCOMPARE(card.field(QStringLiteral("company_BonusLevelsPerReceiptIsActive")).toInt(), 0);
        QCOMPARE(card.field(QStringLiteral("company_BonusPerCategoriesCalcOnValue")).toInt(), 1);
    }

    // Both ends of the range, 0 and 100, are allowed. An emptied field is allowed too and means
    // that no percentage is set.
    void bonusPercentageOutsideItsRangeIsRefused_data()
    {
        QTest::addColumn<QVariant>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("zero") << QVariant(QStringLiteral("0")) << true;
        QTest::newRow("a hundred") << QVariant(QStringLiteral("100")) << true;
        QTest::newRow("emptied") << QVariant(QString()) << true;
        QTest::newRow("words") << QVariant(QStringLiteral("δέκα")) << false;
        QTest::newRow("above a hundred") << QVariant(QStringLiteral("150")) << false;
        QTest::newRow("negative") << QVariant(QStringLiteral("-1")) << false;
        QTest::newRow("two separators") << QVariant(QStringLiteral("1.2.3")) << false;
    }
    void bonusPercentageOutsideItsRangeIsRefused()
    {
        QFETCH(QVariant, typed);
        QFETCH(bool, accepted);
        CompanyCardModel card(db(), scopeOf(m_a));
        QVERIFY(card.open(m_a.company));
        // Stores 7 as a known starting value, so that after a refusal the column shows whether
        // anything was written.
        card.setField(QStringLiteral("company_BonusPercentage"), QStringLiteral("7"));
        QCOMPARE(card.store(), QString());
        card.setField(QStringLiteral("company_BonusPercentage"), typed);
        // The name of the data row makes the city different in each run, so a city left by an
        // earlier run cannot be taken for this one.
        const QString city = QStringLiteral("Λάρισα ") + QString::fromLatin1(QTest::currentDataTag());
        card.setField(QStringLiteral("company_city"), city);
        const QString refusal = card.store();
        QCOMPARE(refusal.isEmpty(), accepted);
        if (!accepted) {
            QCOMPARE(refusal, QStringLiteral("Το ποσοστό Bonus πρέπει να είναι αριθμός από 0 έως 100."));
            // Nothing of the row was written, and the typed values stay for correcting.
            QCOMPARE(Money::fromVariant(storedValue(QStringLiteral("company_BonusPercentage"))), Money(7));
            // The city on its own was valid. It is not stored either, because the card's row is
            // written as a whole or not at all.
            QVERIFY(storedValue(QStringLiteral("company_city")).toString() != city);
            QCOMPARE(card.field(QStringLiteral("company_city")).toString(), city);
        } else if (typed.toString().isEmpty()) {
            // An emptied percentage is stored as null, not as 0, which is why this case is asked
            // before the numbers are compared.
            QVERIFY(storedValue(QStringLiteral("company_BonusPercentage")).isNull());
        } else {
            QCOMPARE(Money::fromVariant(storedValue(QStringLiteral("company_BonusPercentage"))), Money::fromString(typed.toString()));
        }
    }

    // A code's row holds ids, while the list shows names next to them. The test uses up one code
    // with a real customer, leaves a second one free, and reads the looked-up names for the first.
    void usedCodeShowsWhoUsedItWhereAndForWhom()
    {
        const qint64 customer = insertId(db(), QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname,"
                                                              " Customer_Firstname) VALUES (:c, 1, 'Π-77', 'Γεωργίου', 'Ελένη') RETURNING Customer_id"),
                                     {{QStringLiteral("c"), m_a.company}});
        addCode(m_a, QStringLiteral("3333-4444"), 15);
        const qint64 free = addCode(m_a, QStringLiteral("3333-5555"), 5);
        // Called directly and not through checkDiscount(), whose customer number is fixed at 5; a
        // customer that exists is needed here for the name to be found.
        const ProcResult r = db().call(QStringLiteral("CompaniesUnlockDiscounts_Check"),
                                       {{QStringLiteral("@CompanyUnlockDiscount_Pass"), QStringLiteral("3333-4444")},
                                        {QStringLiteral("@CompanyUnlockDiscount_Date"), QDateTime(QDate(2024, 6, 1), QTime(9, 0))},
                                        {QStringLiteral("@CompanyUnlockDiscount_User_id"), m_a.user},
                                        {QStringLiteral("@CompanyUnlockDiscount_Voucher"), QStringLiteral("ΑΛΠ-12")},
                                        {QStringLiteral("@CompanyUnlockDiscount_Shopstorage_Id"), m_a.storage2},
                                        {QStringLiteral("@CompanyUnlockDiscount_Customer_id"), customer}});
        QCOMPARE(r.returnValue, 1);
        ScopedTable codes(db(), scopeOf(m_a), discountCodesSpec());
        codes.load();
        // The order of the list is not assumed: one row is found by its code, the other by its id,
        // and -1 shows that it was not found.
        int used = -1, freeRow = -1;
        for (int row = 0; row < codes.rowCount(); ++row) {
            if (codes.value(row, QStringLiteral("CompanyUnlockDiscount_Pass")).toString() == QLatin1String("3333-4444"))
                used = row;
            if (codes.id(row) == free)
                freeRow = row;
        }
        QVERIFY(used >= 0 && freeRow >= 0);
        const QStringList fields{QStringLiteral("Security_User_Username"), QStringLiteral("CompanyUnlockDiscount_Voucher"), QStringLiteral("storage_title"),
                                 QStringLiteral("customer_lastname"), QStringLiteral("customer_firstname"), QStringLiteral("customer_code")};
        QStringList shown;
        for (const QString &f : fields)
            shown << codes.value(used, f).toString();
        // The storage title is the one of the second storage, matching the id passed above, and
        // the customer's name and code come from the row inserted at the start.
        QCOMPARE(shown, (QStringList{QStringLiteral("admin_A"), QStringLiteral("ΑΛΠ-12"), QStringLiteral("Αποθήκη %1").arg(m_a.shop2),
                                     QStringLiteral("Γεωργίου"), QStringLiteral("Ελένη"), QStringLiteral("Π-77")}));
        // The looked-up columns are shown only: they cannot be typed into and are never written.
        const int userColumn = codes.model()->columnIndex(QStringLiteral("Security_User_Username"));
        QVERIFY(userColumn > 0);
        QVERIFY(codes.spec().columns.at(userColumn).readOnly);
        codes.setValue(freeRow, QStringLiteral("CompanyUnlockDiscount_MaxDiscount"), 9.0);
        // One row written: only the edited free code counts, and the columns looked up from other
        // tables do not get in the way of the update.
        QCOMPARE(codes.store(), 1);
        QCOMPARE(Money::fromVariant(db().scalar(QStringLiteral("SELECT CompanyUnlockDiscount_MaxDiscount FROM CompaniesUnlockDiscounts WHERE CompanyUnlockDiscount_id = :i"),
                                                {{QStringLiteral("i"), free}})),
                 Money(9));
        codes.cancelRow(freeRow);
        // The used code still shows its customer after the other row was stored.
        QCOMPARE(codes.value(used, QStringLiteral("customer_code")).toString(), QStringLiteral("Π-77"));
    }
};

KOVIRA_DB_TEST_MAIN(TestReferenceCompany)
#include "tdb_reference_company.moc"
