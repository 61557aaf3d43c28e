// The customer movements' sheet on the engine under test: each cell's check (the customer
// within the company, the related document as shortcut-number, the date and amount the
// Greek way, the kind and the storage), the hold on missing columns, the movements posted
// with their numbers, and two workstations importing at once.
#include "exchange/model/TransactionImport.h"
#include "tests/exchange/ExchangeFixture.h"
#include "tests/support/TestMain.h"

#include <QThread>

using namespace kovira;
using namespace kovira::exchange;
using test::cells;

// Tests the customer movements' import in two ways: validate() alone for what happens to single
// cells, and run() for what gets posted. init() adds the kinds, the document code and the document
// that the sheets refer to. row() builds lines that fit header, and numbers() reads back the
// voucher numbers given. Results are read from the sheet as well as the tables, because the import
// writes ids and results back into it.
class TestTransactionImports : public QObject {
    Q_OBJECT
    test::ExchangeFixture f;
    // Filled again by init() before each test, since the fixture's rows are made anew and the ids
    // with them.
    qint64 kind = 0, kindB = 0, salesCode = 0, staticId = 0;

    // row() fills its cells in this order, and the column numbers 0 to 5 in eachCellIsChecked_data
    // are positions in this list. Change all three together.
    const QStringList header = cells({"Customer_code", "RelatedVoucher", "Date", "Transaction_code", "ShopStorage_id", "NetValue"});

    // Builds one line with the kind fixed to ΧΡΕ. A storage of 0 stands for company A's first
    // storage, so most tests can leave it out. The texts are decoded as UTF-8, which the Greek
    // letters need.
    QStringList row(const char *customer, const char *related, const char *date, const char *net, qint64 storage = 0)
    {
        return {QString::fromUtf8(customer), QString::fromUtf8(related), QString::fromUtf8(date), QStringLiteral("ΧΡΕ"),
                QString::number(storage ? storage : f.a.storage1), QString::fromUtf8(net)};
    }
    // The numbering mode is set on the environment before the import is built from it. A database
    // given in on lets a thread work over a connection of its own.
    RunOutcome run(ImportSheet &sheet, bool oneNumbering = false, Database *on = nullptr)
    {
        test::ExchangeFixture::Answers answers;
        ImportEnv env = f.env(f.a, on);
        env.oneNumbering = oneNumbering;
        TransactionImport import(sheet, env, test::ExchangeFixture::prompts(answers));
        return import.run();
    }
    // Ordered by the movement's id, so the list shows the numbers in the order the movements were
    // inserted.
    QStringList numbers(qint64 storage)
    {
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT CustomerTransaction_VoucherNumber FROM CustomersTransactions WHERE CustomerTransaction_ShopStorage_id = :s"
                                                  " ORDER BY CustomerTransaction_id"),
                                   {{QStringLiteral("s"), storage}});
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        kind = f.id(QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_description,"
                                   " transaction_flag0, transaction_flag1) VALUES (:c, 1, 'ΧΡΕ', 'Χρέωση', '+', '+') RETURNING transaction_id"),
                    {{QStringLiteral("c"), f.a.company}});
        // Company B gets a kind with the very same code, so looking up ΧΡΕ has to stay within the
        // company to give the id kept in kind.
        kindB = f.id(QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_description,"
                                    " transaction_flag0, transaction_flag1) VALUES (:c, 1, 'ΧΡΕ', 'Χρέωση', '+', '+') RETURNING transaction_id"),
                     {{QStringLiteral("c"), f.b.company}});
        // The shortcut contains a dash itself. A reference such as Α-Β-123 therefore has to come
        // apart as Α-Β and 123, not at its first dash.
        salesCode = f.id(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_description)"
                                        " VALUES (:c, 1, 'Α-Β', 'Τιμολόγιο') RETURNING vouchercode_id"),
                         {{QStringLiteral("c"), f.a.company}});
        // A fixed number given by hand, so the tests can tell that a reference resolves to the
        // document's Voucher_StaticID and not to its row id.
        staticId = 7001;
        f.db().exec(QStringLiteral("INSERT INTO Vouchers (Voucher_StaticID, Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                                   " voucher_shopstorage_id, voucher_customer_id, Voucher_myMode) VALUES (:sid, :c, :v, 123, :d, :st, :cu, 0)"),
                    {{QStringLiteral("sid"), staticId}, {QStringLiteral("c"), f.a.company}, {QStringLiteral("v"), salesCode},
                     {QStringLiteral("d"), QDate(2026, 3, 5)}, {QStringLiteral("st"), f.a.storage1}, {QStringLiteral("cu"), f.customerA}});
    }

    void eachCellIsChecked_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("after"); // "" red; "#customer", "#static", "#kind", "#storage" the id found
        // The cell ends up holding the customer's id in place of the code.
        QTest::newRow("the customer of the code, not the supplier nor company B's") << 0 << "C1" << "#customer";
        QTest::newRow("an unknown customer") << 0 << "C404" << "";
        QTest::newRow("a three-part reference: two-part shortcut and number") << 1 << "Α-Β-123" << "#static";
        QTest::newRow("a reference without a dash") << 1 << "ΑΒ123" << "";
        QTest::newRow("a number no document has") << 1 << "Α-Β-124" << "";
        // A valid date keeps its text as typed, without leading zeros. Amounts behave the same way
        // below; codes and references are the cells replaced by ids.
        QTest::newRow("a day and month the Greek way") << 2 << "5/3/2026" << "5/3/2026";
        // Day and month are each within range, but February has no 31st, so the whole date has to
        // be checked.
        QTest::newRow("a date that does not exist") << 2 << "31/02/2026" << "";
        QTest::newRow("a date written the other way") << 2 << "2026-03-05" << "";
        QTest::newRow("the company's customer kind") << 3 << "ΧΡΕ" << "#kind";
        QTest::newRow("an unknown kind") << 3 << "ΠΙΣ" << "";
        QTest::newRow("the company's storage") << 4 << "#storage" << "#storage";
        QTest::newRow("company B's storage") << 4 << "#storageB" << "";
        QTest::newRow("a storage that is no number") << 4 << "Κεντρική" << "";
        QTest::newRow("an amount the Greek way") << 5 << "1.234,50" << "1.234,50";
        QTest::newRow("an amount that is no number") << 5 << "δέκα" << "";
        // Tried on the amount column: an empty cell there is an error and is not read as zero.
        QTest::newRow("an empty cell") << 5 << "" << "";
    }
    void eachCellIsChecked()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QString, after);
        // #storageB has to be replaced before #storage. The other way round, the shorter mark
        // would match inside the longer one and leave company A's id followed by a B.
        auto resolve = [&](QString t) {
            return t.replace(QStringLiteral("#storageB"), QString::number(f.b.storage1))
                .replace(QStringLiteral("#storage"), QString::number(f.a.storage1))
                .replace(QStringLiteral("#customer"), QString::number(f.customerA))
                .replace(QStringLiteral("#static"), QString::number(staticId))
                .replace(QStringLiteral("#kind"), QString::number(kind));
        };
        // A line that is valid in all its cells. One cell is then swapped for the tested text, so
        // a red cell can come from that text alone.
        QStringList r = row("C1", "Α-Β-123", "05/03/2026", "10");
        r[column] = resolve(text);
        ImportSheet sheet;
        sheet.setRows({header, r});
        test::ExchangeFixture::Answers answers;
        TransactionImport import(sheet, f.env(f.a), test::ExchangeFixture::prompts(answers));
        QString message;
        // True even when a cell turns red, so the outcome is read from the colour, the reason and
        // the text of the cells.
        QVERIFY(import.validate(&message));
        if (after.isEmpty()) {
            QCOMPARE(sheet.backColor(1, column), Red);
            QVERIFY(!sheet.reason(1, column).isEmpty());
            // A red cell: nothing is converted.
            QCOMPARE(sheet.text(1, 0), column == 0 ? resolve(text) : QStringLiteral("C1"));
        } else {
            QCOMPARE(sheet.backColor(1, column), SheetNoColor);
            QCOMPARE(sheet.text(1, column), resolve(after));
        }
    }

    void missingColumnsAreNamedAndHold()
    {
        ImportSheet sheet;
        // Transaction_code and ShopStorage_id are left out, while the cells that are there hold
        // good values, so the missing columns are what holds the run.
        sheet.setRows({cells({"Customer_code", "RelatedVoucher", "Date", "NetValue"}), cells({"C1", "Α-Β-123", "05/03/2026", "10"})});
        const RunOutcome out = run(sheet);
        QCOMPARE(int(out.end), int(RunEnd::Held));
        // Two columns are missing and the sentence appears twice, once for each.
        QCOMPARE(out.message.count(QStringLiteral("Δεν εντοπίστηκαν όλα τα απαραίτητα πεδία για να γίνει καταχώρηση.")), 2);
        QVERIFY(out.message.endsWith(holdMessage()));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions")), 0);
    }

    void rowsPostMovementsWithTheirNumbers_data()
    {
        QTest::addColumn<bool>("oneNumbering");
        QTest::newRow("the shop's numbering") << false;
        QTest::newRow("one numbering of the kind") << true;
    }
    void rowsPostMovementsWithTheirNumbers()
    {
        QFETCH(bool, oneNumbering);
        ImportSheet sheet;
        // The header is copied first because it is const, then gets an Info column, which makes
        // seven. Two lines go to the first storage and one to the second, so the numbering modes
        // give different results.
        sheet.setRows({QStringList(header) << QStringLiteral("Info"), row("C1", "Α-Β-123", "05/03/2026", "10,50") << QStringLiteral("πρώτη"),
                       row("C1", "Α-Β-123", "06/03/2026", "1.000") << QString(), row("C1", "Α-Β-123", "07/03/2026", "2", f.a.storage2) << QString()});
        const RunOutcome out = run(sheet, oneNumbering);
        QCOMPARE(int(out.end), int(RunEnd::Completed));
        QCOMPARE(out.summary(), QStringLiteral("Σύνολο γραμμών : 3\r\rΕγγραφές που ενημερώθηκαν : 0\rΝέες εγγραφές : 3\r\rΠροβληματικές γραμμές : 0"));
        // The data fills columns 0 to 6. The result text stands at index 8, one column beyond the
        // empty one at 7.
        QVERIFY2(sheet.text(1, 8).startsWith(QStringLiteral("RESULT=CustomerTransactionId=")), qPrintable(sheet.text(1, 8)));
        QCOMPARE(sheet.text(1, 7), QString()); // the result column itself stays empty
        QCOMPARE(sheet.backColor(1, 8), LightBlue);
        // Splitting RESULT=CustomerTransactionId=57 at the equals signs gives RESULT,
        // CustomerTransactionId and 57 as sections 0, 1 and 2, so section 2 is the new movement's
        // id.
        const qint64 id = sheet.text(1, 8).section(u'=', 2).toLongLong();
        const ResultSet r = [&] {
            QSqlQuery &q = f.db().exec(QStringLiteral("SELECT CustomerTransaction_Customer_ID, CustomerTransaction_NetValue, CustomerTransaction_TotalValue,"
                                                      " CustomerTransaction_SxetikoVoucher_id, CustomerTransaction_Info FROM CustomersTransactions"
                                                      " WHERE CustomerTransaction_id = :id"),
                                       {{QStringLiteral("id"), id}});
            ResultSet rs;
            while (q.next())
                rs.rows << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
            return rs;
        }();
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows.at(0).at(0).toLongLong(), f.customerA);
        QCOMPARE(Money::fromVariant(r.rows.at(0).at(1)), Money::fromString(u"10.5"));
        QCOMPARE(Money::fromVariant(r.rows.at(0).at(2)), Money::fromString(u"10.5")); // no VAT column: the total is the net
        // The movement keeps the static id 7001 of the related document.
        QCOMPARE(r.rows.at(0).at(3).toLongLong(), staticId);
        QCOMPARE(r.rows.at(0).at(4).toString(), QStringLiteral("πρώτη"));
        // With one numbering the count runs on across storages, so the third line gets 3. With the
        // shop's numbering the second storage starts again at 1.
        if (oneNumbering) {
            QCOMPARE(numbers(f.a.storage1), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
            QCOMPARE(numbers(f.a.storage2), QStringList{QStringLiteral("3")});
        } else {
            QCOMPARE(numbers(f.a.storage1), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
            QCOMPARE(numbers(f.a.storage2), QStringList{QStringLiteral("1")});
        }
        // The kind's counter moved on with every row, the shops' with theirs.
        QCOMPARE(f.count(QStringLiteral("SELECT transaction_number FROM Transactions WHERE transaction_id = :k"), {{QStringLiteral("k"), kind}}), 3);
        // Run again, the sheet holds ids now: it is held, nothing posted twice.
        QCOMPARE(int(run(sheet, oneNumbering).end), int(RunEnd::Held));
        // Still three: the first run replaced C1 and the other codes with ids, which no longer
        // pass the checks as codes.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions")), 3);
    }

    // Two workstations import into one shop at once: every movement a number of its own.
    void twoConnectionsAtOnceGetDistinctNumbers_data()
    {
        QTest::addColumn<bool>("oneNumbering");
        QTest::newRow("per shop") << false;
        QTest::newRow("per kind") << true;
    }
    void twoConnectionsAtOnceGetDistinctNumbers()
    {
        QFETCH(bool, oneNumbering);
        // Each connection posts 15 lines into the same storage, so 30 movements compete for
        // numbers from one counter.
        constexpr int Rows = 15;
        QList<QStringList> rows{header};
        for (int i = 0; i < Rows; ++i)
            rows << row("C1", "Α-Β-123", "05/03/2026", "1");
        // Both threads add to this total, so it has to be atomic.
        std::atomic<int> posted{0};
        auto work = [&] {
            // Opened inside the thread, because Qt lets a database connection be used only from
            // the thread that created it. The sheet is local too, as an import rewrites its cells.
            std::unique_ptr<Database> db = f.tdb->connect();
            ImportSheet sheet;
            sheet.setRows(rows);
            const RunOutcome out = run(sheet, oneNumbering, db.get());
            posted += out.counts.inserted;
        };
        // The lambda captures the rows and the total by reference, so both threads have to finish
        // before this function returns; hence the waits of up to 120000 ms each.
        QThread *one = QThread::create(work);
        QThread *two = QThread::create(work);
        one->start();
        two->start();
        QVERIFY(one->wait(120000));
        QVERIFY(two->wait(120000));
        delete one;
        delete two;
        QCOMPARE(posted.load(), 2 * Rows);
        const QStringList got = numbers(f.a.storage1);
        QCOMPARE(got.size(), 2 * Rows);
        // A set drops duplicates. If two movements shared a number it would hold 29 or fewer,
        // though the list above has 30.
        QCOMPARE(QSet<QString>(got.cbegin(), got.cend()).size(), 2 * Rows);
    }
};

KOVIRA_DB_TEST_MAIN(TestTransactionImports)
#include "tdb_transaction_imports.moc"
