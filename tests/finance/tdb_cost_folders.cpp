// Import cost folders on a two-company database: numbering and the store as one unit of
// work, the closing's refusals and the cost document it makes, the cancellation in one
// transaction (a failing delete leaves folder and document as they were), the delete, the
// list limited to the company, the expense categories' accounts, and the two windows.
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "database/DbError.h"
#include "database/Procedure.h"
#include "finance/model/CostFolder.h"
#include "finance/procedures/CostFolderRules.h"
#include "finance/procedures/CostFolders.h"
#include "finance/ui/TBuysCostFolder_Create_Form.h"
#include "finance/ui/TBuysCostFolder_View_form.h"
#include "reference/model/tables/CodeTables.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kovira;
using namespace kovira::finance;

namespace {

// Decodes a literal as UTF-8, so the Greek texts compare equal to what the database and the
// procedures give back. SQL, bind names and expected messages go through it as well.
QString s(const char *text) { return QString::fromUtf8(text); }

} // namespace

// The slots share one database and one login, and nothing is rolled back between them, so rows
// pile up as they run. That is why a check either filters by the ids its own test made or compares
// a count taken before the call with one taken after. QObject has to stay the first base class,
// because moc requires it.
class TestCostFolders : public QObject, test::forms::LoggedIn {
    Q_OBJECT
    test::CompanyFixture m_a, m_b;
    // Set once in initTestCase and then only read. m_folderCodeA points to m_costCodeA, the code
    // its cost documents carry, while m_bareCodeA has no such link and exists to provoke the
    // closing's refusal. m_buyCodeA and m_buyCodeB are for the purchases of each company.
    qint64 m_folderCodeA = 0, m_folderCodeB = 0, m_costCodeA = 0, m_bareCodeA = 0, m_buyCodeA = 0, m_buyCodeB = 0;
    qint64 m_supplier1 = 0, m_supplier2 = 0, m_supplierB = 0;
    // m_account takes movements (Account_CanMove 1) and m_heading does not (0). The pair lets
    // expenseCategories() tell an offered account from a withheld one.
    qint64 m_account = 0, m_heading = 0, m_category = 0;

    qint64 supplier(const test::CompanyFixture &f, const char *name)
    {
        return db().scalar(s("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Lastname, Customer_Shop_id)"
                             " VALUES (:c, 2, :n, :s) RETURNING Customer_id"),
                           {{s("c"), f.company}, {s("n"), s(name)}, {s("s"), f.shop1}})
            .toLongLong();
    }
    // The shortcut fills the code, shortcut and description columns alike. A costCode of 0 is
    // bound as NULL, which means no cost document code is set, and the counter vouchercode_number
    // starts at 0.
    qint64 code(qint64 company, int type, const char *shortcut, qint64 costCode = 0)
    {
        return db().scalar(s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, vouchercode_shortcut,"
                             " vouchercode_description, VoucherCode_CostFolderVoucherCode_id, vouchercode_number) VALUES (:c, :t, :s, :s, :s, :cc, 0) RETURNING vouchercode_id"),
                           {{s("c"), company}, {s("t"), type}, {s("s"), s(shortcut)}, {s("cc"), costCode > 0 ? QVariant(costCode) : QVariant()}})
            .toLongLong();
    }
    // A stored purchase of one line (quantity 2): its static id.
    qint64 purchase(const test::CompanyFixture &f, qint64 buyCode, qint64 party, const char *net, const char *currency, int number)
    {
        // A null currency pointer is bound as NULL, so a purchase can be stored without a currency
        // value, as storeRefusals() does for the other company's document.
        const qint64 id = db().scalar(s("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date, voucher_shopstorage_id,"
                                        " voucher_Customer_ID, voucher_customer_name, voucher_netvalue, voucher_CurrencyNetvalue)"
                                        " VALUES (:c, :vc, :n, :d, :st, :p, 'Προμηθευτής', :net, :cur) RETURNING Voucher_id"),
                                      {{s("c"), f.company}, {s("vc"), buyCode}, {s("n"), number}, {s("d"), QDate(2026, 3, 1)}, {s("st"), f.storage1},
                                       {s("p"), party}, {s("net"), s(net)}, {s("cur"), currency ? QVariant(s(currency)) : QVariant()}})
                              .toLongLong();
        // The static id repeats the generated Voucher_id, which is not known until the insert has
        // returned, hence the second statement. Folders refer to a purchase by this static id.
        db().exec(s("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{s("v"), id}});
        // The line has quantity 2, so its price is half the net: 600.00 gives 300.0000, and price
        // times quantity matches the stored net value again.
        const Money half = Money::fromString(s(net)) / qint64(2);
        db().exec(s("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_quantity, voucherdetail_productprice,"
                    " voucherdetail_netvalue, voucherdetail_finalPrice) VALUES (:v, 7, 2, :price, :net, :net)"),
                  {{s("v"), id}, {s("price"), half.toString(4)}, {s("net"), s(net)}});
        return id;
    }
    // Builds the grid row in memory and writes nothing. The document text carries the static id,
    // for example ΤΔΑ-42 for id 42, and storeRefusals() expects to find that text in the error
    // message. The amounts are not read from the stored purchase, so the caller must pass the same
    // figures to both.
    FolderPurchase row(qint64 staticId, const char *net, const char *currency)
    {
        FolderPurchase p;
        p.staticId = staticId;
        p.date = QDate(2026, 3, 1);
        p.parastatiko = QStringLiteral("ΤΔΑ-%1").arg(staticId);
        p.supplier = s("Προμηθευτής");
        p.net = Money::fromString(s(net));
        p.currencyNet = Money::fromString(s(currency));
        return p;
    }
    // Uses m_category, so it gives a valid expense only after initTestCase has inserted the
    // category.
    FolderExpense cost(const char *title, const char *net)
    {
        FolderExpense e;
        e.title = s(title);
        e.date = QDate(2026, 3, 2);
        e.categoryId = m_category;
        e.net = Money::fromString(s(net));
        return e;
    }
    // A folder of 0 asks for a new folder, any other id updates that one. A code of 0 falls back
    // to m_folderCodeA. The user, storage and account are company A's in every call, so a test
    // varies just the rows, the code or the folder.
    ProcResult store(const QList<FolderPurchase> &p, const QList<FolderExpense> &e, qint64 code = 0, qint64 folder = 0)
    {
        return proc::CostFolder_Store(db(), {.User_id = m_a.user,
                                             .CostFolder_id = folder,
                                             .VoucherCode_id = code > 0 ? code : m_folderCodeA,
                                             .ShopStorage_id = m_a.storage1,
                                             .CostFolder_Date = QDate(2026, 3, 5),
                                             .CostFolder_Title = s("Εισαγωγή"),
                                             .CostFolder_Account_id = m_account,
                                             .Purchases = purchasesToVariant(p),
                                             .Expenses = expensesToVariant(e)});
    }
    // Turns a refusal into 0, so callers check for an id above 0 before they go on. A DbError is
    // not caught here and ends up in the test.
    qint64 stored(const QList<FolderPurchase> &p, const QList<FolderExpense> &e, qint64 code = 0)
    {
        const ProcResult r = store(p, e, code);
        return r.returnValue == 1 ? r.output(s("@NewCostFolder_id")).toLongLong() : 0;
    }
    // The folder of 1000.00 net, 1100.00 in currency and 150.00 of expenses, one supplier.
    qint64 standardFolder()
    {
        // The figures give a round factor: currency sum plus expenses over the net sum, (1100 +
        // 150) / 1000 = 1.25. Several tests rely on that value and on the order of the two
        // purchases, so a changed amount here changes their expected numbers too.
        const qint64 p1 = purchase(m_a, m_buyCodeA, m_supplier1, "600.00", "700.00", ++m_number);
        const qint64 p2 = purchase(m_a, m_buyCodeA, m_supplier1, "400.00", "400.00", ++m_number);
        return stored({row(p1, "600.00", "700.00"), row(p2, "400.00", "400.00")}, {cost("Ναύλος", "100.00"), cost("Τελωνείο", "50.00")});
    }
    // The scratch key "k" marks the temporary lines of the new document.
    // closingMakesTheCostDocument() reads them back with the same key, so the two must change
    // together.
    ProcResult closeIt(qint64 folder, QDate day = QDate(2026, 3, 31))
    {
        return proc::CostFolder_Close(db(), {.User_id = m_a.user, .Scratch_Key = s("k"), .CostFolder_id = folder, .CostFolder_CloseDate = day});
    }
    // A cost document of the folder's cost code, as the entry window would have stored it.
    qint64 closedWithDocument(qint64 folder)
    {
        // Skips CostFolder_Close and inserts a document without lines, which is enough for tests
        // that need a closed folder and do not look at the valuation. It carries m_costCodeA, so
        // it suits folders whose code links to that one.
        const qint64 v = db().scalar(s("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date, voucher_shopstorage_id,"
                                       " voucher_Customer_ID) VALUES (:c, :vc, 1, :d, :st, :p) RETURNING Voucher_id"),
                                     {{s("c"), m_a.company}, {s("vc"), m_costCodeA}, {s("d"), QDate(2026, 3, 31)}, {s("st"), m_a.storage1}, {s("p"), m_supplier1}})
                             .toLongLong();
        db().exec(s("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{s("v"), v}});
        // The static id has to be set before this call, since SetClosed finds the document by it.
        // A refusal comes back as 0 to the caller.
        const ProcResult r = proc::CostFolder_SetClosed(db(), {.User_id = m_a.user, .CostFolder_id = folder, .Voucher_StaticID = v});
        return r.returnValue == 1 ? v : 0;
    }
    // Reads the stored counter of m_folderCodeA, so that a test can show a refused store has not
    // used up a number.
    int folderCounter() { return count(s("SELECT vouchercode_number FROM VouchersCodes WHERE vouchercode_id = :c"), {{s("c"), m_folderCodeA}}); }
    // Raised before each use, so the first purchase gets 101 and later ones get fresh numbers
    // under the same code.
    int m_number = 100;

private Q_SLOTS:
    // Qt Test runs this before the other slots. The order matters: companies need the database,
    // the login needs company A, m_folderCodeA needs the id of m_costCodeA, and the category needs
    // the account.
    void initTestCase()
    {
        newDatabase();
        m_a = test::makeCompany(m_tdb->db(), s("Άλφα"), s("A"));
        m_b = test::makeCompany(m_tdb->db(), s("Βήτα"), s("B"));
        m_session.ShopStorageForVouchers = int(m_a.storage1);
        // The session lists the two shops of company A and none of company B. The windows under
        // test receive this same session.
        m_session.User_Shops2SeeReports_Ids = QStringLiteral("%1,%2").arg(m_a.shop1).arg(m_a.shop2);
        logIn(m_a);
        m_costCodeA = code(m_a.company, 2, "ΚΟΣ");
        m_folderCodeA = code(m_a.company, 1282, "ΦΑΚ", m_costCodeA);
        // Left without a cost code on purpose: a folder of this code can be stored but not closed.
        m_bareCodeA = code(m_a.company, 1282, "ΦΧΚ");
        m_folderCodeB = code(m_b.company, 1282, "ΦΑΚ");
        m_buyCodeA = code(m_a.company, 2, "ΤΔΑ");
        m_buyCodeB = code(m_b.company, 2, "ΤΔΑ");
        m_supplier1 = supplier(m_a, "Πρώτος");
        m_supplier2 = supplier(m_a, "Δεύτερος");
        m_supplierB = supplier(m_b, "Ξένος");
        // The leaf account is used by the folders and by the expense category. The heading below
        // it is never posted to here and serves as the account that must not be offered.
        m_account = db().scalar(s("INSERT INTO Accounts (Account_code, Account_CanMove) VALUES ('20.00', 1) RETURNING Account_id")).toLongLong();
        m_heading = db().scalar(s("INSERT INTO Accounts (Account_code, Account_CanMove) VALUES ('20', 0) RETURNING Account_id")).toLongLong();
        m_category = db().scalar(s("INSERT INTO CostsFoldersExpensesCategories (CostFolderExpenseCategory_Title, CostFolderExpenseCategory_Account_id,"
                                   " CostFolderExpenseCategory_Way2Cost) VALUES ('Ναύλα', :a, 1) RETURNING CostFolderExpenseCategory_id"),
                                 {{s("a"), m_account}})
                         .toLongLong();
    }
    void cleanupTestCase() { logOut(); }

    // A counter at 0 gives 0, then 1; a stored folder keeps code, storage and number.
    void numbersFromTheCounter()
    {
        // A code of its own, because the counter of m_folderCodeA moves with every folder the
        // other tests store. The this-> is needed since the local variable hides the method of the
        // same name.
        const qint64 code = this->code(m_a.company, 1282, "ΦΝΟ", m_costCodeA);
        const ProcResult first = store({}, {}, code);
        QCOMPARE(first.returnValue, 1);
        QCOMPARE(first.output(s("@CostFolder_number")).toInt(), 0);
        const ProcResult second = store({}, {}, code);
        QCOMPARE(second.output(s("@CostFolder_number")).toInt(), 1);
        const qint64 id = first.output(s("@NewCostFolder_id")).toLongLong();
        // Stores the first folder again under a different code. The procedure accepts the call but
        // ignores the new code: the number stays 0 and the row still points to the code it was
        // created with.
        const ProcResult again = store({}, {}, m_folderCodeA, id);
        QCOMPARE(again.returnValue, 1);
        QCOMPARE(again.output(s("@CostFolder_number")).toInt(), 0);
        QCOMPARE(count(s("SELECT CostFolder_VoucherCode_id FROM CostsFolders WHERE CostFolder_id = :f"), {{s("f"), id}}), int(code));
    }

    // The first column names the one input that is spoiled; everything else in the call stays
    // valid, so each row reaches its own check. Code -1 covers the folder's own fields, -2 a row
    // that refers to something not found, and -3 an amount that cannot be read.
    void storeRefusals_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("message");
        const QString incomplete = s("Ελλιπή στοιχεία, η καταχώρηση δεν θα εκτελεστεί.");
        QTest::newRow("no code") << "code" << -1 << incomplete;
        QTest::newRow("no storage") << "storage" << -1 << incomplete;
        QTest::newRow("no date") << "date" << -1 << incomplete;
        QTest::newRow("no account") << "account" << -1 << incomplete;
        QTest::newRow("a code of another family") << "family" << -1 << s("Ο κωδικός παραστατικού δεν είναι κωδικός φακέλων κοστολόγησης.");
        QTest::newRow("an unknown category") << "category" << -2 << s("Η κατηγορία εξόδων του «Ναύλος» δεν βρέθηκε.");
        // The marker is filled in by the test, since the id of the foreign document is not known
        // when the data rows are built.
        QTest::newRow("another company's document") << "document" << -2 << s("Το παραστατικό ΤΔΑ-%1 δεν βρέθηκε.");
        QTest::newRow("an amount that is not a number") << "amount" << -3 << s("Ένα ποσό του φακέλου δεν είναι αριθμός.");
    }
    void storeRefusals()
    {
        QFETCH(QString, missing);
        QFETCH(int, expected);
        QFETCH(QString, message);
        // Both figures are read before the call, as earlier rows and tests have already left
        // folders behind and moved the counter.
        const int before = count(s("SELECT COUNT(*) FROM CostsFolders"));
        const int counter = folderCounter();
        // Made for every data row, though only the "document" row puts it into the folder. The
        // others use a purchase of company A.
        const qint64 foreign = purchase(m_b, m_buyCodeB, m_supplierB, "10.00", nullptr, ++m_number);
        QList<FolderPurchase> p{row(missing == QLatin1String("document") ? foreign : purchase(m_a, m_buyCodeA, m_supplier1, "10.00", "10.00", ++m_number),
                                    "10.00", "10.00")};
        QList<FolderExpense> e{cost("Ναύλος", "1.00")};
        if (missing == QLatin1String("category"))
            e[0].categoryId = 999999;
        QVariantList expenses = expensesToVariant(e);
        // FolderExpense holds its net as Money, which cannot carry a word, so the text is put into
        // the variant map after the conversion. This reaches the procedure's own parsing of the
        // amount.
        if (missing == QLatin1String("amount")) {
            QVariantMap m = expenses.at(0).toMap();
            m.insert(s("NetValue"), s("δέκα"));
            expenses[0] = m;
        }
        const qint64 family = this->code(m_a.company, 1089, "ΑΡΘ");
        // Calls the procedure directly instead of through store(), because store() replaces a code
        // of 0 with m_folderCodeA and always sends a storage, a date and an account. A missing
        // date is a null QDate.
        const ProcResult r = proc::CostFolder_Store(db(), {.User_id = m_a.user,
                                                           .VoucherCode_id = missing == QLatin1String("code") ? 0 : missing == QLatin1String("family") ? family : m_folderCodeA,
                                                           .ShopStorage_id = missing == QLatin1String("storage") ? 0 : m_a.storage1,
                                                           .CostFolder_Date = missing == QLatin1String("date") ? QDate() : QDate(2026, 3, 5),
                                                           .CostFolder_Account_id = missing == QLatin1String("account") ? 0 : m_account,
                                                           .Purchases = purchasesToVariant(p),
                                                           .Expenses = expenses});
        QCOMPARE(r.returnValue, expected);
        // Only the message with a marker goes through arg(), since Qt warns when arg() finds
        // nothing to replace. With a foreign id of 42 the expected text contains ΤΔΑ-42.
        QCOMPARE(r.output(s("@ErrorMessage")).toString(), message.contains(u'%') ? message.arg(foreign) : message);
        QCOMPARE(count(s("SELECT COUNT(*) FROM CostsFolders")), before);
        // A refusal must not use up a number, otherwise the folders of this code would show a gap.
        QCOMPARE(folderCounter(), counter);
    }

    // A failure at the folder's insert (its number already taken) leaves counter and rows.
    void failedStoreLeavesEverything()
    {
        const qint64 code = this->code(m_a.company, 1282, "ΦΑΠ", m_costCodeA);
        // Written straight to the table, so number 0 is taken while the counter still says 0. The
        // next store picks 0 as well and collides on the insert.
        db().exec(s("INSERT INTO CostsFolders (CostFolder_VoucherCode_id, CostFolder_number, CostFolder_ShopStorage_id, CostFolder_Date, CostFolder_Account_id)"
                    " VALUES (:c, 0, :st, '2026-01-01', :a)"),
                  {{s("c"), code}, {s("st"), m_a.storage1}, {s("a"), m_account}});
        const int rows = count(s("SELECT COUNT(*) FROM CostsFolders2Cost"));
        const qint64 p = purchase(m_a, m_buyCodeA, m_supplier1, "5.00", "5.00", ++m_number);
        // A database failure comes as an exception, unlike the refusals above, which come as a
        // return value with a message.
        QVERIFY_THROWS_EXCEPTION(DbError, store({row(p, "5.00", "5.00")}, {}, code));
        // The counter is back at 0 and the one folder left is the row inserted by hand, so the
        // number, the folder and its purchases were undone together.
        QCOMPARE(count(s("SELECT vouchercode_number FROM VouchersCodes WHERE vouchercode_id = :c"), {{s("c"), code}}), 0);
        QCOMPARE(count(s("SELECT COUNT(*) FROM CostsFolders WHERE CostFolder_VoucherCode_id = :c"), {{s("c"), code}}), 1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM CostsFolders2Cost")), rows);
    }

    // Rows follow the grid: kept rows updated, new ones inserted, missing ones deleted.
    void rowsFollowTheGrid()
    {
        const qint64 folder = standardFolder();
        QVERIFY(folder > 0);
        CostFolder f(db(), m_a.user, m_a.company);
        f.load(folder);
        QCOMPARE(f.purchases()->rowCount(), 3); // two and the empty one
        QCOMPARE(f.expenses()->rowCount(), 3);
        QCOMPARE(f.factorText(), s("1.250000"));
        // Row 1 is the 400.00 purchase. Its id is read before the removal, because afterwards it
        // sits at row 0.
        const qint64 kept = f.purchases()->value(1, PurchaseId).toLongLong();
        f.purchases()->removeRows(0, 1);
        // Row 2 is the empty row at the end of the expenses. Filling it is how a new expense gets
        // into the grid.
        f.expenses()->setValue(2, ExpenseTitle, s("Ασφάλεια"));
        f.expenses()->setValue(2, ExpenseDate, QDate(2026, 3, 3));
        f.expenses()->setValue(2, ExpenseCategory, m_category);
        f.expenses()->setValue(2, ExpenseNet, QVariant::fromValue(Money(25)));
        // After the removal, row 1 is the empty last row of the purchases. A date alone does not
        // make it a purchase, so the store must skip it, and the count below stays at 1.
        f.purchases()->setValue(1, PurchaseDate, QDate(2026, 3, 9)); // a date typed, nothing picked
        // store() returns the error text, so an empty string means the folder was saved.
        QVERIFY(f.store().isEmpty());
        QCOMPARE(count(s("SELECT COUNT(*) FROM CostsFolders2Cost WHERE CostFolder2Cost_CostFolder_id = :f"), {{s("f"), folder}}), 1);
        // The same id as before shows that the kept row was updated in place and not deleted and
        // inserted again.
        QCOMPARE(count(s("SELECT CostFolder2Cost_id FROM CostsFolders2Cost WHERE CostFolder2Cost_CostFolder_id = :f"), {{s("f"), folder}}), int(kept));
        // The two expenses of the standard folder plus the new one of 25, which makes the 175 used
        // in the factor below.
        QCOMPARE(count(s("SELECT COUNT(*) FROM CostsFoldersExpenses WHERE CostFolderExpense_CostFolder_id = :f"), {{s("f"), folder}}), 3);
        QCOMPARE(f.factorText(), s("1.437500")); // (400 + 175) / 400
    }

    // Every kind has its own folder built in the test. Two kinds share -4 and its message:
    // purchases of different suppliers, and a folder with no purchases at all, where there is no
    // supplier to make the document for.
    void closingRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("message");
        QTest::newRow("already closed") << "closed" << -1 << s("Ο φάκελος έχει κλείσει.");
        QTest::newRow("no cost document code") << "bare" << -2 << s("Δεν έχετε ορίσει τύπο παραστατικού κοστολόγησης.");
        QTest::newRow("no closing date") << "nodate" << -3 << s("Επιλεξτε ημερομηνία κλεισίματος.");
        QTest::newRow("two suppliers") << "two" << -4 << s("Τα παραστατικά προς κοστολόγηση ανήκουν σε διαφορετικούς προμηθευτές.");
        QTest::newRow("purchases not stored") << "unstored" << -4 << s("Τα παραστατικά προς κοστολόγηση ανήκουν σε διαφορετικούς προμηθευτές.");
        QTest::newRow("net sum 0") << "zero" << -5
                                   << s("Η καθαρή αξία των παραστατικών προς κοστολόγηση είναι μηδέν· ο συντελεστής δεν υπολογίζεται και ο φάκελος δεν κλείνει.");
    }
    void closingRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(int, expected);
        QFETCH(QString, message);
        qint64 folder = 0;
        if (kind == QLatin1String("closed")) {
            folder = standardFolder();
            QVERIFY(closedWithDocument(folder) > 0);
        } else if (kind == QLatin1String("bare")) {
            // Everything but the code is in order here, with one supplier, a net above 0 and a
            // closing date, so the refusal can come only from the missing cost document code.
            const qint64 p = purchase(m_a, m_buyCodeA, m_supplier1, "10.00", "10.00", ++m_number);
            folder = stored({row(p, "10.00", "10.00")}, {}, m_bareCodeA);
        } else if (kind == QLatin1String("two")) {
            const qint64 p1 = purchase(m_a, m_buyCodeA, m_supplier1, "10.00", "10.00", ++m_number);
            const qint64 p2 = purchase(m_a, m_buyCodeA, m_supplier2, "10.00", "10.00", ++m_number);
            folder = stored({row(p1, "10.00", "10.00"), row(p2, "10.00", "10.00")}, {});
        } else if (kind == QLatin1String("unstored")) {
            folder = stored({}, {cost("Ναύλος", "10.00")});
        } else if (kind == QLatin1String("zero")) {
            // The expense of 10.00 makes the sum to divide positive while the net sum is 0, so the
            // factor would be 10 / 0. The closing has to stop before that division.
            const qint64 p = purchase(m_a, m_buyCodeA, m_supplier1, "0.00", "0.00", ++m_number);
            folder = stored({row(p, "0.00", "0.00")}, {cost("Ναύλος", "10.00")});
        } else {
            // The "nodate" kind ends up here: a folder that could be closed, refused just because
            // closeIt() gets a null date.
            folder = standardFolder();
        }
        // Separates a failed setup from a refused closing, since the helpers return 0 when the
        // store is refused.
        QVERIFY(folder > 0);
        // Counted after the setup, which itself adds purchases and, for the closed kind, a cost
        // document.
        const int documents = count(s("SELECT COUNT(*) FROM Vouchers"));
        const ProcResult r = closeIt(folder, kind == QLatin1String("nodate") ? QDate() : QDate(2026, 3, 31));
        QCOMPARE(r.returnValue, expected);
        QCOMPARE(r.output(s("@ErrorMessage")).toString(), message);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Vouchers")), documents);
        // A refused closing leaves the closing date NULL. The folder closed beforehand is left
        // out, as it was not open to begin with.
        if (kind != QLatin1String("closed"))
            QCOMPARE(count(s("SELECT COUNT(*) FROM CostsFolders WHERE CostFolder_id = :f AND CostFolder_CloseDate IS NULL"), {{s("f"), folder}}), 1);
    }

    // The closing makes one document of the supplier with the purchases' lines valued by
    // the factor; the folder closes only when that document is stored.
    void closingMakesTheCostDocument()
    {
        const qint64 folder = standardFolder();
        // Closing takes two calls. CostFolder_Close makes the document and leaves its lines in
        // VouchersDetailsTemp, and CostFolder_SetClosed marks the folder later, with the static id
        // of the stored document. Until then the folder stays open.
        const ProcResult r = closeIt(folder);
        QCOMPARE(r.returnValue, 1);
        QCOMPARE(r.output(s("@Factor")).toString(), s("1.250000"));
        const qint64 voucher = r.output(s("@NewVoucher_ID")).toLongLong();
        QVERIFY(voucher > 0);
        QCOMPARE(count(s("SELECT voucher_Customer_ID FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), voucher}}), int(m_supplier1));
        QCOMPARE(count(s("SELECT voucher_vouchercode_id FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), voucher}}), int(m_costCodeA));
        // The temporary lines are picked by document, user and scratch key together. The order by
        // id puts the line of the 600.00 purchase first and that of the 400.00 purchase second,
        // which the checks by row index depend on.
        const ResultSet lines = ResultSet::fromQuery(db().exec(s("SELECT voucherdetail_productprice, voucherdetail_netvalue, voucherdetail_finalPrice, voucherdetail_quantity"
                                              " FROM VouchersDetailsTemp WHERE voucherdetail_voucher_id = :v AND voucherdetail_user_id = :u"
                                              " AND voucherdetail_session = 'k' ORDER BY VoucherDetail_id"),
                                            {{s("v"), voucher}, {s("u"), m_a.user}}));
        QCOMPARE(lines.rowCount(), 2);
        QCOMPARE(Money::fromVariant(lines.rows.at(0).at(0)), Money::fromString(s("375.00"))); // 300 × 1.25
        // 375.00 times quantity 2. With the 500.00 of the second line the document totals 1250.00,
        // exactly the currency sum 1100.00 plus the expenses of 150.00.
        QCOMPARE(Money::fromVariant(lines.rows.at(0).at(1)), Money::fromString(s("750.00")));
        QCOMPARE(Money::fromVariant(lines.rows.at(1).at(2)), Money::fromString(s("500.00")));
        QCOMPARE(lines.rows.at(1).at(3).toDouble(), 2.0);
        // The document exists by now, yet the flag is still 0, so giving up the entry at this
        // point would not leave a closed folder.
        QCOMPARE(count(s("SELECT CostFolder_isClosed FROM CostsFolders WHERE CostFolder_id = :f"), {{s("f"), folder}}), 0);
        // Only a document of the folder's cost code closes it.
        const qint64 purchaseDoc = purchase(m_a, m_buyCodeA, m_supplier1, "1.00", "1.00", ++m_number);
        // An ordinary purchase carries m_buyCodeA and not the folder's cost code, so it is refused
        // with -2 and the folder remains open for the valid call below.
        QCOMPARE(proc::CostFolder_SetClosed(db(), {.User_id = m_a.user, .CostFolder_id = folder, .Voucher_StaticID = purchaseDoc}).returnValue, -2);
        // Stands in for the entry window storing the document: SetClosed looks for a static id, so
        // it is written here first.
        db().exec(s("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{s("v"), voucher}});
        QCOMPARE(proc::CostFolder_SetClosed(db(), {.User_id = m_a.user, .CostFolder_id = folder, .Voucher_StaticID = voucher}).returnValue, 1);
        QCOMPARE(count(s("SELECT CostFolder_Voucher_StaticID FROM CostsFolders WHERE CostFolder_id = :f"), {{s("f"), folder}}), int(voucher));
    }

    void cancelReopensTheFolder()
    {
        const qint64 folder = standardFolder();
        const qint64 v = closedWithDocument(folder);
        QVERIFY(v > 0);
        // A closed folder cannot be deleted. The cancellation has to come first, which also
        // removes the cost document.
        QCOMPARE(proc::CostFolder_Delete(db(), {.User_id = m_a.user, .CostFolder_id = folder}).returnValue, -2);
        QCOMPARE(proc::CostFolder_CancelClose(db(), {.User_id = m_a.user, .CostFolder_id = folder}).returnValue, 1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), v}}), 0);
        // One query for both columns: the flag is 0 or 1 and an id is positive, so the sum is 0
        // only when the flag and the link are both cleared.
        QCOMPARE(count(s("SELECT CostFolder_isClosed + CostFolder_Voucher_StaticID FROM CostsFolders WHERE CostFolder_id = :f"), {{s("f"), folder}}), 0);
        // A second cancellation finds an open folder and is refused with -1, without touching
        // anything.
        const ProcResult again = proc::CostFolder_CancelClose(db(), {.User_id = m_a.user, .CostFolder_id = folder});
        QCOMPARE(again.returnValue, -1);
        QCOMPARE(again.output(s("@ErrorMessage")).toString(), s("Ο φάκελος δεν έχει κλείσει."));
        // Closed once and reopened, it can be deleted with its rows.
        QCOMPARE(proc::CostFolder_Delete(db(), {.User_id = m_a.user, .CostFolder_id = folder}).returnValue, 1);
        // The purchase and expense rows go with the folder, so none are left pointing to an id
        // that no longer exists.
        QCOMPARE(count(s("SELECT COUNT(*) FROM CostsFolders2Cost WHERE CostFolder2Cost_CostFolder_id = :f"), {{s("f"), folder}}), 0);
        QCOMPARE(count(s("SELECT COUNT(*) FROM CostsFoldersExpenses WHERE CostFolderExpense_CostFolder_id = :f"), {{s("f"), folder}}), 0);
    }

    // The document's delete fails after its cancellation: both are undone together.
    void failingDeleteLeavesFolderAndDocument()
    {
        const qint64 folder = standardFolder();
        const qint64 v = closedWithDocument(folder);
        QVERIFY(v > 0);
        // The trigger lets the updates of the cancellation through and fails at the delete, so
        // there is earlier work to undo. SQLite raises the error in the trigger body, while
        // PostgreSQL needs a trigger function for it.
        if (db().engine() == Engine::SQLite) {
            db().exec(s("CREATE TRIGGER keep_cost_document BEFORE DELETE ON Vouchers BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        } else {
            db().exec(s("CREATE FUNCTION keep_cost_document() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'injected'; END $$ LANGUAGE plpgsql"));
            db().exec(s("CREATE TRIGGER keep_cost_document BEFORE DELETE ON Vouchers FOR EACH ROW EXECUTE FUNCTION keep_cost_document()"));
        }
        QVERIFY_THROWS_EXCEPTION(DbError, proc::CostFolder_CancelClose(db(), {.User_id = m_a.user, .CostFolder_id = folder}));
        // The trigger has to go, or it would block later deletes from Vouchers in the shared
        // database. PostgreSQL wants the table named in the DROP, SQLite does not accept it.
        db().exec(db().engine() == Engine::SQLite ? s("DROP TRIGGER keep_cost_document") : s("DROP TRIGGER keep_cost_document ON Vouchers"));
        // COALESCE reads a document that was never cancelled, with NULL in the column, the same as
        // one with 0.
        QCOMPARE(count(s("SELECT COALESCE(Voucher_Canceled, 0) FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), v}}), 0);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), v}}), 1);
        QCOMPARE(count(s("SELECT CostFolder_isClosed FROM CostsFolders WHERE CostFolder_id = :f"), {{s("f"), folder}}), 1);
        // The folder still points to the document that survived, so the cancellation can be tried
        // again with both sides in agreement.
        QCOMPARE(count(s("SELECT CostFolder_Voucher_StaticID FROM CostsFolders WHERE CostFolder_id = :f"), {{s("f"), folder}}), int(v));
    }

    // The other company's folders, codes and storages never reach company A's user.
    void twoCompanies()
    {
        const qint64 mine = standardFolder();
        // Inserted directly, since the procedure refuses company B's code to this user, as the
        // last store() of this test shows.
        db().exec(s("INSERT INTO CostsFolders (CostFolder_VoucherCode_id, CostFolder_number, CostFolder_ShopStorage_id, CostFolder_Date, CostFolder_Account_id)"
                    " VALUES (:c, 7, :st, '2026-03-05', :a)"),
                  {{s("c"), m_folderCodeB}, {s("st"), m_b.storage1}, {s("a"), m_account}});
        const qint64 foreign = count(s("SELECT MAX(CostFolder_id) FROM CostsFolders WHERE CostFolder_VoucherCode_id = :c"), {{s("c"), m_folderCodeB}});
        const ProcResult list = proc::CostsFolders_List(db(), {.User_id = m_a.user});
        QList<qint64> ids;
        for (const QVariantList &r : list.resultSet(0).rows)
            ids << r.at(0).toLongLong();
        QVERIFY(ids.contains(mine));
        QVERIFY(!ids.contains(foreign));
        // Naming another company's code or storage in the filter raises an error; it does not just
        // return an empty list. The same holds for selecting, deleting or storing by a foreign id.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::CostsFolders_List(db(), {.User_id = m_a.user, .VoucherCode_id = m_folderCodeB}));
        QVERIFY_THROWS_EXCEPTION(DbError, proc::CostsFolders_List(db(), {.User_id = m_a.user, .ShopStorage_id = m_b.storage1}));
        QVERIFY_THROWS_EXCEPTION(DbError, proc::CostFolder_Select(db(), {.User_id = m_a.user, .CostFolder_id = foreign}));
        QVERIFY_THROWS_EXCEPTION(DbError, proc::CostFolder_Delete(db(), {.User_id = m_a.user, .CostFolder_id = foreign}));
        QVERIFY_THROWS_EXCEPTION(DbError, store({}, {}, m_folderCodeB));
        // The window's lists hold only the company's codes.
        TBuysCostFolder_View_form form(db(), m_session);
        // findData gives -1 for an entry that is not in the list. Company A's code is expected
        // above index 0, so the first place in the box belongs to another entry.
        QCOMPARE(form.voucherCodeBox()->findData(m_folderCodeB), -1);
        QVERIFY(form.voucherCodeBox()->findData(m_folderCodeA) > 0);
    }

    // The categories editor offers only the accounts that take movements; a category in
    // use stays.
    void expenseCategories()
    {
        const reference::tables::CodeTableMember *m = reference::tables::codeTableMember(s("TCostsFoldersExpensesCategories_form"));
        QVERIFY(m);
        // Filled by hand because CodeTable takes its own scope object and not the session. The
        // company, user and shop are those of the logged in user.
        reference::Scope scope;
        scope.companyId = m_a.company;
        scope.userId = m_a.user;
        scope.userShopId = m_a.shop1;
        reference::tables::CodeTable table(db(), scope, *m);
        // Collects the ids the editor would list for the account column, and skips the other
        // columns of the table.
        QList<qint64> offered;
        for (const reference::tables::CodeColumn &c : m->columns)
            if (c.field == QLatin1String("CostFolderExpenseCategory_Account_id"))
                for (const auto &[id, text] : table.choices(c))
                    offered << id.toLongLong();
        QVERIFY(offered.contains(m_account));
        QVERIFY(!offered.contains(m_heading));
        // Its two expenses use m_category, which puts the category in use whatever the earlier
        // tests have left behind.
        standardFolder();
        // The procedure signals the refusal with 0. The row count after it confirms that the
        // category is still there, which later tests need for their expenses.
        QCOMPARE(proc::DeleteCostsFoldersExpensesCategories(db(), {.User_id = m_a.user, .CostFolderExpenseCategory_id = m_category}).returnValue, 0);
        QCOMPARE(count(s("SELECT COUNT(*) FROM CostsFoldersExpensesCategories WHERE CostFolderExpenseCategory_id = :c"), {{s("c"), m_category}}), 1);
    }

    // The folder window: the factor with six places, no factor (and no message) on a net
    // sum of 0, a closing refused while a document entry is open, a view that stores nothing.
    void folderWindow()
    {
        // Declared before the windows, because their tell callbacks hold a reference to it and it
        // must outlive them.
        QStringList told;
        const qint64 folder = standardFolder();
        TBuysCostFolder_Create_Form form(db(), m_session);
        // The window's messages are collected in a list, so the test can compare their text. The
        // callback below pretends that a document entry is open.
        form.tell = [&told](const QString &t) { told << t; };
        form.entryWindowOpen = [] { return true; };
        form.Set_CostFolder_id(int(folder));
        // The window shows the factor with the decimal sign of the locale, so the expected text is
        // put together from it: 1,250000 or 1.250000. The model's factorText() uses a point.
        QCOMPARE(form.factorText(), QStringLiteral("1") + QLocale().decimalPoint() + QStringLiteral("250000"));
        form.closeFolder();
        QCOMPARE(told, QStringList{s("Υπάρχει ενεργή φόρμα παραστατικού.")});
        QCOMPARE(count(s("SELECT COUNT(*) FROM CostsFolders WHERE CostFolder_id = :f AND CostFolder_CloseDate IS NULL"), {{s("f"), folder}}), 1);
        // Cleared so that the later check for no message does not see the one from the refused
        // closing.
        told.clear();
        auto *p = form.folder()->purchases();
        // Stops before the last row, which is the empty one for new entries. Just the net values
        // become 0; the currency values and expenses stay, so the sum to be divided is still above
        // 0.
        for (int r = 0; r < p->rowCount() - 1; ++r)
            p->setValue(r, PurchaseNet, QVariant::fromValue(Money()));
        form.calcDetails();
        QCOMPARE(form.factorText(), QString());
        QVERIFY(told.isEmpty());

        TBuysCostFolder_View_form list(db(), m_session);
        list.tell = [&told](const QString &t) { told << t; };
        // The spy has to be connected before the click, or a run that ends at once would go
        // unnoticed.
        QSignalSpy done(&list, &ReportForm::runFinished);
        // The standard folders carry this date, so they fall within the period even on its first
        // day.
        list.setStartDate(QDate(2026, 3, 5));
        list.findChild<QPushButton *>(s("refresh_btn"))->click();
        // wait() sees only signals that come after it is called, so a run that has already
        // finished is checked first. Otherwise it waits up to 30 seconds.
        QVERIFY(!done.isEmpty() || done.wait(30000));
        QVERIFY(list.results().rowCount() > 0);
        // showFolder() opens the folder of the focused row, so a row must be focused first.
        list.grid()->setFocusedRow(0);
        // The caller owns the returned window. As it is declared after the list, it is destroyed
        // before it.
        std::unique_ptr<TBuysCostFolder_Create_Form> viewed(list.showFolder());
        QVERIFY(viewed);
        QVERIFY(!viewed->mainPanel()->isEnabled());
        // store() must give false in a window opened for viewing, in addition to the panel being
        // disabled.
        QVERIFY(!viewed->store());
        // The key press has no check after it: the test asks no more than that the viewing window
        // handles the key and returns.
        QTest::keyClick(viewed.get(), Qt::Key_F8);
    }
};

// The class with Q_OBJECT lives in this .cpp and not in a header, so the moc output has to be
// included below, or the test would not link.
KOVIRA_DB_TEST_MAIN(TestCostFolders)
#include "tdb_cost_folders.moc"
