// The synchronisation of the main database to the web shop's own database: each action
// writes the company's rows by their id here (a second run updates, never duplicates), the
// connector's queue guard, one run at a time (also from two connections), a run that fails
// half-way (the shop as it was, the lock kept until the unlock), the unlock's question,
// the optimised tables per language, another company's shop, the close question of the
// editors, and the customers' passwords kept and sent only as hashes.
#include "core/model/util/Messages.h"
#include "core/procedures/PasswordHash.h"
#include "database/Schema.h"
#include "eshop/procedures/ShopTables.h"
#include "eshop/procedures/SyncActions.h"
#include "tests/eshop/EshopFixture.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QThread>

using namespace kovira;
using namespace kovira::eshop;
using namespace kovira::test;

namespace {
int g_boxAnswer = mrNo;
int g_boxes = 0;
int answerBox(const QString &, const QString &, const QString &, bool, bool, bool, const QString &)
{
    ++g_boxes;
    return g_boxAnswer;
}
} // namespace

class EshopSyncTest : public QObject {
    Q_OBJECT
    EshopFixture x;

    EshopSync sync(qint64 user = 0, qint64 company = 0) { return EshopSync(x.access(user, company)); }
    qint64 shopCount(const QString &table) { return x.count(x.shop(), QStringLiteral("SELECT COUNT(*) FROM ") + table); }
    qint64 openRuns() { return x.count(x.main(), QStringLiteral("SELECT COUNT(*) FROM KoviraToEcom WHERE KoviraToEcom_End IS NULL")); }

    void webProducts()
    {
        x.main().exec(QStringLiteral("UPDATE Products SET product_eshopisActive = 1, product_priceLianikhs = 12.5 WHERE product_company_id = :c"),
                      {{QStringLiteral("c"), x.f.co.company}});
    }

private slots:
    void init()
    {
        x.setUp();
        g_boxes = 0;
    }

    // Every action of the window names an action the data knows, in the window's order.
    void everyButtonHasItsAction()
    {
        int procedures = 0;
        for (const SyncButton &b : syncButtons())
            if (b.kind == SyncButton::Kind::Procedure) {
                QVERIFY2(syncAction(b.procedure), qPrintable(b.procedure));
                ++procedures;
            }
        QCOMPARE(procedures, 12);
        QCOMPARE(int(syncActions().size()), 12);
    }

    // The products go by their id here; a second run updates them in place, the prices
    // follow, and products no longer shown are deactivated. Each run is logged in the shop
    // and its lock ended.
    void productsGoByTheirIdAndARerunUpdates()
    {
        webProducts();
        QCOMPARE(sync().run(QStringLiteral("Kovira_Ecom_Products")).outcome, EshopSync::Outcome::Done);
        QCOMPARE(shopCount(QStringLiteral("ECOM_Products")), 3);
        x.main().exec(QStringLiteral("UPDATE Products SET product_title = 'Νέος τίτλος', product_priceLianikhs = 15 WHERE product_id = :p"),
                      {{QStringLiteral("p"), x.f.product1}});
        QCOMPARE(sync().run(QStringLiteral("Kovira_Ecom_Products")).rows, 3);
        QCOMPARE(shopCount(QStringLiteral("ECOM_Products")), 3);
        const Binds p{{QStringLiteral("p"), x.f.product1}};
        QCOMPARE(x.shop().scalar(QStringLiteral("SELECT prTitle FROM ECOM_Products WHERE pr_linkID = :p"), p).toString(), QStringLiteral("Νέος τίτλος"));
        x.main().exec(QStringLiteral("UPDATE Products SET product_priceLianikhs = 17 WHERE product_id = :p"), p);
        QCOMPARE(sync().run(QStringLiteral("Kovira_Ecom_ProductsPrices")).outcome, EshopSync::Outcome::Done);
        QCOMPARE(Money::fromVariant(x.shop().scalar(QStringLiteral("SELECT prPrice FROM ECOM_Products WHERE pr_linkID = :p"), p)), Money(17));
        x.main().exec(QStringLiteral("UPDATE Products SET product_eshopisActive = 0 WHERE product_id = :p"), p);
        QCOMPARE(sync().run(QStringLiteral("Kovira_Ecom_ProductsDelete")).outcome, EshopSync::Outcome::Done);
        QCOMPARE(x.shop().scalar(QStringLiteral("SELECT prActive FROM ECOM_Products WHERE pr_linkID = :p"), p).toInt(), 0);
        QCOMPARE(x.count(x.shop(), QStringLiteral("SELECT COUNT(*) FROM ECOM_Products WHERE prActive = 1")), 2);
        QCOMPARE(openRuns(), 0);
        QCOMPARE(x.count(x.main(), QStringLiteral("SELECT COUNT(*) FROM KoviraToEcom")), 4);
        const ResultSet log = proc::Ecom_RunLog(x.shop()).resultSet();
        QCOMPARE(log.rowCount(), 4);
        QCOMPARE(log.value(0, QStringLiteral("StoredProcedure")).toString(), QStringLiteral("Kovira_Ecom_ProductsDelete"));
        QVERIFY(log.value(0, QStringLiteral("FinishDatetime")).isValid() && !log.value(0, QStringLiteral("FinishDatetime")).isNull());
    }

    // The connector's queue: no table or an empty one lets the products go; 12 rows refuse
    // with the count, nothing written.
    void queueGuardsTheProducts_data()
    {
        QTest::addColumn<int>("queued"); // -1: no table
        QTest::newRow("no queue table") << -1;
        QTest::newRow("empty queue") << 0;
        QTest::newRow("12 queued") << 12;
    }
    void queueGuardsTheProducts()
    {
        QFETCH(int, queued);
        webProducts();
        if (queued >= 0) {
            x.main().exec(QStringLiteral("CREATE TABLE Quillmart_Import_Actions (actionID INTEGER PRIMARY KEY, actionType VARCHAR(100))"));
            for (int i = 1; i <= queued; ++i)
                x.main().exec(QStringLiteral("INSERT INTO Quillmart_Import_Actions (actionID, actionType) VALUES (:i, 'product')"), {{QStringLiteral("i"), i}});
        }
        const EshopSync::Run r = sync().run(QStringLiteral("Kovira_Ecom_Products"));
        if (queued > 0) {
            QCOMPARE(r.outcome, EshopSync::Outcome::Refused);
            QCOMPARE(x.said, QStringList{QStringLiteral("Παρακαλώ περιμένετε ... \nΕγγραφές προς επεξεργασία : 12")});
            QCOMPARE(shopCount(QStringLiteral("ECOM_Products")), 0);
            QCOMPARE(x.count(x.main(), QStringLiteral("SELECT COUNT(*) FROM KoviraToEcom")), 0);
            // The other actions are not held by the queue.
            QCOMPARE(sync().run(QStringLiteral("Kovira_Ecom_ProductsMeasures")).outcome, EshopSync::Outcome::Done);
        } else {
            QCOMPARE(r.outcome, EshopSync::Outcome::Done);
            QVERIFY(x.said.isEmpty());
            QCOMPARE(shopCount(QStringLiteral("ECOM_Products")), 3);
        }
    }

    // While a run is open a second is refused clearly; two connections opening at once:
    // exactly one opens.
    void oneRunAtATime()
    {
        const ProcResult first = proc::Kovira_Ecom_RunOpen(x.main(), {.User_id = x.f.co.user, .Company_id = x.f.co.company, .Action = QStringLiteral("Kovira_Ecom_Specs"),
                                                                      .CheckQueue = 0, .Queued = {}});
        QVERIFY(first.returnValue > 0);
        QCOMPARE(sync().run(QStringLiteral("Kovira_Ecom_Countries")).outcome, EshopSync::Outcome::Refused);
        QCOMPARE(x.said, QStringList{texts::RunOpen});
        QCOMPARE(shopCount(QStringLiteral("ECOM_KOVIRA_TO_ZONVEX")), 0);
        // Another company's runs are its own.
        QVERIFY(proc::Kovira_Ecom_RunOpen(x.main(), {.User_id = x.other.user, .Company_id = x.other.company, .Action = QStringLiteral("Kovira_Ecom_Specs"),
                                                     .CheckQueue = 0, .Queued = {}})
                    .returnValue
                > 0);
        QCOMPARE(proc::Kovira_Ecom_Unlock(x.main(), {.User_id = x.f.co.user}).returnValue, 1);
        QCOMPARE(openRuns(), 1);

        for (int round = 0; round < 3; ++round) {
            const QList<int> results = x.atOnce([this](Database &c) {
                return proc::Kovira_Ecom_RunOpen(c, {.User_id = x.f.co.user, .Company_id = x.f.co.company,
                                                     .Action = QStringLiteral("Kovira_Ecom_Products"), .CheckQueue = 1, .Queued = {}})
                    .returnValue;
            });
            QCOMPARE(results.size(), 2);
            QCOMPARE(int(results[0] > 0) + int(results[1] > 0), 1);
            QVERIFY(results[0] == SyncRunOpen || results[1] == SyncRunOpen);
            QCOMPARE(proc::Kovira_Ecom_Unlock(x.main(), {.User_id = x.f.co.user}).returnValue, 1);
        }
    }

    // A run failing half-way writes nothing in the shop (not even its log row) and keeps
    // the lock until the unlock.
    void failedRunLeavesTheShopAndKeepsTheLock()
    {
        webProducts();
        QCOMPARE(sync().run(QStringLiteral("Kovira_Ecom_Products")).outcome, EshopSync::Outcome::Done);
        const QVariant before = x.shop().scalar(QStringLiteral("SELECT prTitle FROM ECOM_Products WHERE pr_linkID = :p"), {{QStringLiteral("p"), x.f.product1}});
        // The shop refuses a second product of one title: the third row of the run fails.
        x.shop().exec(QStringLiteral("CREATE UNIQUE INDEX UX_Test_Title ON ECOM_Products (prTitle)"));
        x.main().exec(QStringLiteral("UPDATE Products SET product_title = 'Ίδιος' WHERE product_id IN (:a, :b)"),
                      {{QStringLiteral("a"), x.f.product1}, {QStringLiteral("b"), x.f.component}});
        const EshopSync::Run r = sync().run(QStringLiteral("Kovira_Ecom_Products"));
        QCOMPARE(r.outcome, EshopSync::Outcome::Failed);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(x.shop().scalar(QStringLiteral("SELECT prTitle FROM ECOM_Products WHERE pr_linkID = :p"), {{QStringLiteral("p"), x.f.product1}}), before);
        QCOMPARE(shopCount(QStringLiteral("ECOM_KOVIRA_TO_ZONVEX")), 1);
        QCOMPARE(openRuns(), 1);
        x.said.clear();
        QCOMPARE(sync().run(QStringLiteral("Kovira_Ecom_Countries")).outcome, EshopSync::Outcome::Refused);
        QCOMPARE(x.said, QStringList{texts::RunOpen});
    }

    // The unlock asks; No writes nothing, Yes ends every open run of the company; with none
    // open it changes nothing.
    void unlockAsksFirst()
    {
        QVERIFY(proc::Kovira_Ecom_RunOpen(x.main(), {.User_id = x.f.co.user, .Company_id = x.f.co.company, .Action = QStringLiteral("Kovira_Ecom_Specs"),
                                                     .CheckQueue = 0, .Queued = {}})
                    .returnValue
                > 0);
        x.answer = false;
        QCOMPARE(sync().unlock(), -1);
        QCOMPARE(x.asked, QStringList{texts::UnlockQuestion});
        QCOMPARE(openRuns(), 1);
        x.answer = true;
        QCOMPARE(sync().unlock(), 1);
        QCOMPARE(openRuns(), 0);
        QCOMPARE(sync().unlock(), 0);
    }

    // The optimised tables are rebuilt once per shop language, in the shop's order.
    void optimiseRunsOncePerLanguage_data()
    {
        QTest::addColumn<int>("languages");
        QTest::newRow("three languages") << 3;
        QTest::newRow("none") << 0;
    }
    void optimiseRunsOncePerLanguage()
    {
        QFETCH(int, languages);
        for (int i = 1; i <= languages; ++i)
            x.shop().exec(QStringLiteral("INSERT INTO Ecom_Languages (lngID, lngCode, lngTitle) VALUES (:i, :c, :t)"),
                          {{QStringLiteral("i"), i}, {QStringLiteral("c"), QStringLiteral("l%1").arg(i)}, {QStringLiteral("t"), QStringLiteral("Γλώσσα %1").arg(i)}});
        x.shop().exec(QStringLiteral("INSERT INTO ECOM_Specs (spID, spCode, spSort) VALUES (1, 'Χρώμα', 2), (2, 'Υλικό', 1)"));
        x.shop().exec(QStringLiteral("INSERT INTO ECOM_ProductsSpecs (prsp_prID, prsp_spID) VALUES (9, 1), (9, 2)"));
        const QVariant color = x.shop().scalar(QStringLiteral("SELECT prspID FROM ECOM_ProductsSpecs WHERE prsp_spID = 1"));
        const QVariant material = x.shop().scalar(QStringLiteral("SELECT prspID FROM ECOM_ProductsSpecs WHERE prsp_spID = 2"));
        for (int i = 1; i <= languages; ++i)
            x.shop().exec(QStringLiteral("INSERT INTO ECOM_ProductsSpecsCaptions (prspcp_prspID, prspcp_lngID, prspcpValue) VALUES (:a, :l, :v1), (:b, :l2, :v2)"),
                          {{QStringLiteral("a"), color}, {QStringLiteral("l"), i}, {QStringLiteral("v1"), QStringLiteral("Μπλε%1").arg(i)},
                           {QStringLiteral("b"), material}, {QStringLiteral("l2"), i}, {QStringLiteral("v2"), QStringLiteral("Βαμβάκι%1").arg(i)}});
        QCOMPARE(sync().optimise(), languages);
        QCOMPARE(shopCount(QStringLiteral("ECOM_ProductsSpecsOptimized")), languages);
        if (languages)
            QCOMPARE(x.shop().scalar(QStringLiteral("SELECT psoValues FROM ECOM_ProductsSpecsOptimized WHERE pso_lngID = 2")).toString(),
                     QStringLiteral("Βαμβάκι2, Μπλε2"));
    }

    // A shop naming company A refuses a run by a user of company B; neither database changes.
    void anotherCompanysShopRefusesTheRun()
    {
        webProducts();
        QCOMPARE(sync(x.other.user, x.other.company).run(QStringLiteral("Kovira_Ecom_Products")).outcome, EshopSync::Outcome::Refused);
        QCOMPARE(x.said, QStringList{texts::OtherCompany});
        QCOMPARE(x.count(x.main(), QStringLiteral("SELECT COUNT(*) FROM KoviraToEcom")), 0);
        QCOMPARE(shopCount(QStringLiteral("ECOM_Products")), 0);
        QCOMPARE(shopCount(QStringLiteral("ECOM_KOVIRA_TO_ZONVEX")), 0);
        x.said.clear();
        QCOMPARE(sync(x.other.user, x.other.company).optimise(), -1);
        QCOMPARE(x.said, QStringList{texts::OtherCompany});
    }

    // The editors' close: No stores nothing and runs nothing; Yes stores, then runs.
    void syncOnCloseAsksFirst()
    {
        const MessageBoxHandler before = setMessageBoxHandler(answerBox);
        QStringList done;
        g_boxAnswer = mrNo;
        QVERIFY(!syncOnClose([&] { done << QStringLiteral("store"); }, [&] { done << QStringLiteral("run"); }));
        QCOMPARE(g_boxes, 1);
        QVERIFY(done.isEmpty());
        g_boxAnswer = mrYes;
        QVERIFY(syncOnClose([&] { done << QStringLiteral("store"); }, [&] { done << QStringLiteral("run"); }));
        QCOMPARE(done, (QStringList{QStringLiteral("store"), QStringLiteral("run")}));
        setMessageBoxHandler(before);
    }

    // The customers go with the hash of their password, which verifies the typed one; no
    // clear value travels.
    void customersGoWithTheirPasswordHash()
    {
        const QString typed = QStringLiteral("Κωδικός-1");
        const QString hash = PasswordHash::make(typed, 1000);
        x.main().exec(QStringLiteral("UPDATE Customers SET Customer_eshopisActive = 1, Customer_eshopUsername = 'nikos', Customer_eshopPassword = :h"
                                     " WHERE Customer_id = :c"),
                      {{QStringLiteral("h"), hash}, {QStringLiteral("c"), x.f.customer}});
        QCOMPARE(sync().run(QStringLiteral("Kovira_Ecom_Customers")).rows, 1);
        const QString sent = x.shop().scalar(QStringLiteral("SELECT custPassword FROM Ecom_Customers WHERE cust_linkID = :c"), {{QStringLiteral("c"), x.f.customer}})
                                 .toString();
        QVERIFY(PasswordHash::verify(typed, sent));
        QVERIFY(!PasswordHash::verify(QStringLiteral("άλλος"), sent));
        QCOMPARE(x.shop().scalar(QStringLiteral("SELECT cust_linkCode FROM Ecom_Customers WHERE cust_linkID = :c"), {{QStringLiteral("c"), x.f.customer}}).toString(),
                 QStringLiteral("Λ0001"));
    }

    // The upgrade hashes the passwords kept in clear, in place; hashes already there stay.
    void upgradeHashesClearPasswords()
    {
        TestDatabase old(false);
        QList<Schema::Script> before, after;
        for (const Schema::Script &s : Schema::scripts())
            (s.version < 936 ? before : after) << s;
        Schema::apply(old.db(), before);
        const CompanyFixture co = makeCompany(old.db(), QStringLiteral("Παλιά"), QStringLiteral("O"));
        const QString kept = PasswordHash::make(QStringLiteral("ήδη"), 1000);
        const qint64 clear = addParty(old.db(), co.company, co.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("C1")},
                                                                          {QStringLiteral("Customer_eshopPassword"), QStringLiteral("μυστικό")},
                                                                          {QStringLiteral("Customer_b2bPassword"), QStringLiteral("b2b-κλειδί")}});
        const qint64 hashed = addParty(old.db(), co.company, co.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("C2")},
                                                                           {QStringLiteral("Customer_eshopPassword"), kept}});
        Schema::apply(old.db(), after);
        auto column = [&](const char *name, qint64 id) {
            return old.db().scalar(QStringLiteral("SELECT %1 FROM Customers WHERE Customer_id = :c").arg(QLatin1String(name)), {{QStringLiteral("c"), id}}).toString();
        };
        QVERIFY(PasswordHash::verify(QStringLiteral("μυστικό"), column("Customer_eshopPassword", clear)));
        QVERIFY(PasswordHash::verify(QStringLiteral("b2b-κλειδί"), column("Customer_b2bPassword", clear)));
        QCOMPARE(column("Customer_eshopPassword", hashed), kept);
        QCOMPARE(old.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_eshopPassword NOT LIKE 'pbkdf2-sha256$%'"
                                                " OR Customer_b2bPassword NOT LIKE 'pbkdf2-sha256$%'"))
                     .toInt(),
                 0);
    }
};

KOVIRA_DB_TEST_MAIN(EshopSyncTest)
#include "tdb_eshop_sync.moc"
