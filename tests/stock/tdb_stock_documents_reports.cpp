// The reports over documents on the engine under test: pending lines (partly and fully
// converted, an empty code list, another company's code ignored), serial numbers (a
// pattern with and without "%" or "_", a quote, the other company kept out), lots (no
// expiry as 1/1/2000, movements that cancel out), the serial states' delete refused while
// in use, and the receptions of transfers (open rows made once, also by two refreshes at
// once, the receiver stamped, an empty signature asked about).
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "reference/procedures/tables/TablesProcedures.h"
#include "stock/model/TransferReceptions.h"
#include "stock/procedures/StockAnalysis.h"
#include "stock/procedures/Transfers.h"
#include "stock/ui/TReport_Vouchers_ProductsNotInVouchers_Form.h"
#include "stock/ui/TReport_VouchersTransfers_Form.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestMain.h"

#include <QListWidget>
#include <QMutex>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <tuple>

using namespace kovira;
using namespace kovira::test;

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
// Goes through Money with no decimals, so a quantity compares as "6" whatever scale the column
// gives back.
QString num(const QVariant &v) { return Money::fromVariant(v).toString(0); }
} // namespace

// Each test plants its own codes, documents and lines with the helpers below, calls a procedure or
// drives a window, and compares what comes back. The helpers write straight to the tables, so a
// case can hold rows that differ in just one respect, such as the company or the kind of code.
class DocumentReportsTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    // A second company in the same database. Rows planted under it share products or codes of the
    // same family with the first, so a report that forgets to filter by company shows them.
    CompanyFixture other;
    Session session;

    // Makes a document code and returns its id. A transferKind of 0 is stored as 0 and leaves the
    // code an ordinary one; the transfers test passes f.stockOut to get a transfer code.
    qint64 code(qint64 company, int family, const QString &description, bool pending, qint64 transferKind = 0)
    {
        // The first three letters of the description serve as both code and shortcut, since :code
        // is used twice. "Παραγγελία Πελάτη" gives "Παρ", which the print test later looks for as
        // "Παρ-1" and "Παρ-2".
        return insertId(f.db(),
                        QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, vouchercode_shortcut,"
                                       " vouchercode_description, VoucherCode_Pending, vouchercode_storageTransaction2transfer_id)"
                                       " VALUES (:c, :t, :code, :code, :d, :p, :x) RETURNING vouchercode_id"),
                        {{QStringLiteral("c"), company},
                         {QStringLiteral("t"), family},
                         {QStringLiteral("code"), description.left(3)},
                         {QStringLiteral("d"), description},
                         {QStringLiteral("p"), pending ? 1 : 0},
                         {QStringLiteral("x"), transferKind}});
    }

    // Posts a header and returns its id. A target of 0 means no receiving storage and is stored as
    // NULL.
    qint64 document(qint64 company, qint64 codeId, qint64 storage, qint64 party, const QDate &date, int number, qint64 target = 0)
    {
        const qint64 id = PostingFixture::postHeader(f.db(), company, codeId, storage, party, QStringLiteral("0"), QStringLiteral("0"), date, number);
        // The static id is set equal to the header's id, because serial() and the transfers test
        // use the returned id as the static id. Without this step the serials and the reception
        // rows would not find their document.
        f.db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id, voucher_shopstorage2Transfer_id = :t WHERE Voucher_id = :v"),
                    {{QStringLiteral("t"), target ? QVariant(target) : QVariant()}, {QStringLiteral("v"), id}});
        return id;
    }

    // Adds one line to a document. What is still pending is the quantity less the converted part,
    // so "10" with "4" leaves 6. Each line gets static id 1, the value serial() refers to.
    qint64 line(qint64 voucher, qint64 product, const QString &qty, const QString &converted)
    {
        return insertId(f.db(),
                        QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_productcode,"
                                       " voucherdetail_quantity, voucherdetail_convertedQ, VoucherDetail_StaticID)"
                                       " VALUES (:v, :p, 'P', :q, :cq, 1) RETURNING VoucherDetail_id"),
                        {{QStringLiteral("v"), voucher}, {QStringLiteral("p"), product}, {QStringLiteral("q"), qty}, {QStringLiteral("cq"), converted}});
    }

    void serial(qint64 voucher, qint64 product, const QString &number, const QVariant &state = QVariant())
    {
        f.db().exec(QStringLiteral("INSERT INTO VouchersSNs (VoucherSN_user_id, VoucherSN_VoucherDetail_StaticID, VoucherSN_Voucher_StaticID,"
                                   " VoucherSN_Product_id, VoucherSN_SerialNumber, VoucherSN_SNStatus_id, VoucherSN_Date) VALUES (:u, 1, :v, :p, :n, :s, :d)"),
                    {{QStringLiteral("u"), f.co.user},
                     {QStringLiteral("v"), voucher},
                     {QStringLiteral("p"), product},
                     {QStringLiteral("n"), number},
                     {QStringLiteral("s"), state},
                     {QStringLiteral("d"), QDate(2026, 3, 1)}});
    }

    // Reads one column in the order of the rows. It does not sort, so a comparison with its result
    // checks the order of the report too.
    static QStringList column(const ResultSet &rs, const QString &name)
    {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.value(r, name).toString();
        return out;
    }

private Q_SLOTS:
    // Qt Test calls this before each test and before each data row, so the ids in f and other are
    // new each time and must not be kept from one row to the next.
    void init()
    {
        f.setUp();
        // Must follow f.setUp(), since the second company goes into the database that the fixture
        // opens.
        other = makeCompany(f.db(), QStringLiteral("Άλλη Ε.Π.Ε."), QStringLiteral("O"));
        session = Session();
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
        // Both shops of the first company are open to the user's reports, so a row missing from a
        // window is not missing because of the shops.
        session.User_Shops2SeeReports_Ids = QStringLiteral("%1,%2").arg(f.co.shop1).arg(f.co.shop2);
    }

    // The column holds a case number and not the list itself: Qt runs the _data function before
    // init(), when the codes and their ids do not exist yet.
    void pendingLinesKeepWhatRemains_data()
    {
        QTest::addColumn<int>("codes"); // 0 none, 1 the order code, 2 the order code and the other company's
        QTest::addColumn<QStringList>("remaining");
        // 10 - 4 = 6 and 2 - 0 = 2, in the order of the two documents. The line with 5 of 5
        // converted leaves 0 and drops out.
        QTest::newRow("an empty list: every pending code of the company") << 0 << QStringList{"6", "2"};
        QTest::newRow("one code") << 1 << QStringList{"6"};
        QTest::newRow("another company's code in the list is ignored") << 2 << QStringList{"6"};
    }
    // Plants one document for each reason to be listed or left out, then compares the remaining
    // quantities as a list, so both the selection and the order of the rows count.
    void pendingLinesKeepWhatRemains()
    {
        QFETCH(int, codes);
        QFETCH(QStringList, remaining);
        const qint64 orders = code(f.co.company, 1, u8("Παραγγελία Πελάτη"), true);
        const qint64 offers = code(f.co.company, 1, u8("Προσφορά"), true);
        const qint64 invoices = code(f.co.company, 1, u8("Τιμολόγιο"), false);
        const qint64 theirs = code(other.company, 1, u8("Παραγγελία"), true);
        const qint64 o1 = document(f.co.company, orders, f.co.storage1, f.customer, QDate(2026, 3, 1), 1);
        line(o1, f.product1, QStringLiteral("10"), QStringLiteral("4")); // partly converted: 6
        line(o1, f.product2, QStringLiteral("5"), QStringLiteral("5"));  // fully converted: out
        const qint64 o2 = document(f.co.company, offers, f.co.storage1, f.customer, QDate(2026, 3, 2), 1);
        line(o2, f.product1, QStringLiteral("2"), QStringLiteral("0"));
        const qint64 inv = document(f.co.company, invoices, f.co.storage1, f.customer, QDate(2026, 3, 3), 1);
        line(inv, f.product1, QStringLiteral("9"), QStringLiteral("0")); // not a pending code
        // The line below uses the first company's product on purpose: only the company of the
        // document and its code can keep the 7 out of the result.
        const qint64 t1 = document(other.company, theirs, other.storage1, 0, QDate(2026, 3, 1), 1);
        line(t1, f.product1, QStringLiteral("7"), QStringLiteral("0"));
        // Case 0 gives an empty list, case 1 the order code alone, case 2 both ids joined by a
        // comma. In case 2 the foreign id is expected to be passed over without an error, leaving
        // the same single 6.
        const QString list = codes == 0 ? QString() : codes == 1 ? QString::number(orders) : QStringLiteral("%1,%2").arg(orders).arg(theirs);
        const ResultSet rs = proc::Report_PendingVouchers(f.db(), {.User_id = f.co.user, .VoucherCodes_String = list}).resultSet(0);
        QStringList got;
        for (int r = 0; r < rs.rowCount(); ++r)
            got << num(rs.value(r, QStringLiteral("Ypolipo_Quantity")));
        QCOMPARE(got, remaining);
        // The purchases side has none of these.
        QCOMPARE(proc::Report_PendingVouchers(f.db(), {.User_id = f.co.user, .CustomerType = 2}).resultSet(0).rowCount(), 0);
        // Text that is not a list of ids must end in a DbError and not reach the query as part of
        // it.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::Report_PendingVouchers(f.db(), {.User_id = f.co.user, .VoucherCodes_String = QStringLiteral("1;DROP")}));
    }

    // Pressing refresh with no code ticked is expected to tick them all, so that the list on the
    // window agrees with what the run covered.
    void pendingWindowTicksEveryCodeWhenNoneIsTicked()
    {
        const qint64 orders = code(f.co.company, 1, u8("Παραγγελία Πελάτη"), true);
        code(f.co.company, 1, u8("Προσφορά"), true);
        line(document(f.co.company, orders, f.co.storage1, f.customer, QDate(2026, 3, 1), 1), f.product1, QStringLiteral("3"), QStringLiteral("1"));
        TReport_Vouchers_ProductsNotInVouchers_Form form(f.db(), session);
        // Both entries go in unticked, so a tick seen after the run can only have been set by the
        // run.
        for (const QString &t : {u8("Παραγγελία Πελάτη"), u8("Προσφορά")}) {
            auto *item = new QListWidgetItem(t, form.codeList());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        // The spy must exist before the click, because a run may finish while the click is still
        // being handled.
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        // The first half covers a run that ended within the click. wait() looks only for a further
        // signal, so on its own it would sit out the 30 seconds and fail.
        QVERIFY(!done.isEmpty() || done.wait(30000));
        QCOMPARE(form.codeList()->item(0)->checkState(), Qt::Checked);
        QCOMPARE(form.codeList()->item(1)->checkState(), Qt::Checked);
        // Only the order code has a document, and its line keeps 3 - 1 = 2, hence one row although
        // two codes are ticked.
        QCOMPARE(form.results().rowCount(), 1);
    }

    // The two prints group a copy of the rows; the grid keeps the order it had.
    void pendingPrintsGroupByDocumentAndByParty()
    {
        // Two documents of one party stand on either side of another party's: a (1/3), b (2/3), c
        // (3/3). Grouping by party therefore has to move rows, which a set already in party order
        // would not show.
        const qint64 orders = code(f.co.company, 1, u8("Παραγγελία Πελάτη"), true);
        const qint64 second = addParty(f.db(), f.co.company, f.co.shop1, 1,
                                       {{QStringLiteral("Customer_Code"), QStringLiteral("Α0002")}, {QStringLiteral("Customer_Lastname"), u8("Αθανασίου")}});
        const qint64 a = document(f.co.company, orders, f.co.storage1, f.customer, QDate(2026, 3, 1), 1);
        const qint64 b = document(f.co.company, orders, f.co.storage1, second, QDate(2026, 3, 2), 2);
        const qint64 c = document(f.co.company, orders, f.co.storage1, f.customer, QDate(2026, 3, 3), 3);
        line(a, f.product1, QStringLiteral("5"), QStringLiteral("1"));
        line(b, f.product1, QStringLiteral("7"), QStringLiteral("0"));
        line(c, f.product2, QStringLiteral("2"), QStringLiteral("0"));
        // The party's code and name are written on the headers themselves, and these are the texts
        // the prints are searched for. The first element names the tuple type, which lets the
        // other two be plain braces.
        for (const auto &[v, party, name] : {std::tuple{a, "Λ0001", "Παπαδόπουλος"}, {b, "Α0002", "Αθανασίου"}, {c, "Λ0001", "Παπαδόπουλος"}})
            f.db().exec(QStringLiteral("UPDATE Vouchers SET voucher_customer_code = :c, voucher_customer_name = :n WHERE Voucher_id = :v"),
                        {{QStringLiteral("c"), u8(party)}, {QStringLiteral("n"), u8(name)}, {QStringLiteral("v"), v}});
        TReport_Vouchers_ProductsNotInVouchers_Form form(f.db(), session);
        auto *item = new QListWidgetItem(u8("Παραγγελία Πελάτη"), form.codeList());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        QVERIFY(!done.isEmpty() || done.wait(30000));
        QCOMPARE(form.results().rowCount(), 3);
        // Lists the document ids in the order the window holds its rows. It reads them anew at
        // each call, so calls before and after a print can be compared.
        auto gridOrder = [&] {
            QStringList ids;
            for (int r = 0; r < form.results().rowCount(); ++r)
                ids << form.results().value(r, form.results().columnIndex(QStringLiteral("Voucher_ID"))).toString();
            return ids;
        };
        // Taken before the first print, as the reference for the check that sorting for the print
        // left the window's own rows alone.
        const QStringList before = gridOrder();
        QTemporaryDir dir;
        QString error;
        const QString byParty = dir.filePath(QStringLiteral("party.pdf"));
        // The last argument picks the print: 1 groups by party, 0 by document. The text behind
        // error is shown if the print fails.
        QVERIFY2(form.printToPdf(byParty, &error, 1), qPrintable(error));
        QCOMPARE(gridOrder(), before);
        const QString text = pdfText(byParty);
        // pdftotext shows the title's two spaces as one.
        QVERIFY2(text.contains(u8("Εκκρεμή Παραστατικά ανά Πελάτη/Προμηθευτή")), qPrintable(text));
        // One group per party, the parties by name: Αθανασίου before Παπαδόπουλος, each once.
        QCOMPARE(text.count(u8("Κωδ. Πελάτη/Προμηθευτή:")), 2);
        QVERIFY2(text.indexOf(QStringLiteral("Α0002")) < text.indexOf(QStringLiteral("Λ0001")), qPrintable(text));
        // Document 2 belongs to Αθανασίου, so it comes before document 1 in this print although it
        // is dated a day later.
        QVERIFY2(text.indexOf(QStringLiteral("Παρ-2")) < text.indexOf(QStringLiteral("Παρ-1")), qPrintable(text));
        const QString byVoucher = dir.filePath(QStringLiteral("voucher.pdf"));
        QVERIFY2(form.printToPdf(byVoucher, &error, 0), qPrintable(error));
        // The same three rows grouped by document give three headings, against two when grouped by
        // party.
        QCOMPARE(pdfText(byVoucher).count(u8("Αρ.Παραστατικού:")), 3);
    }

    // The expected lists are in text order, where "SN-10" comes before "SN-2". The test inserts
    // SN-2 before SN-10, so the order of insertion would not pass.
    void serialPatternMatchesAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("serials");
        // Without a wildcard the whole serial has to match: "SN-1" must not bring "SN-10" along.
        QTest::newRow("exactly that serial") << "SN-1" << QStringList{"SN-1"};
        QTest::newRow("a % pattern") << "SN-%" << QStringList{"SN-1", "SN-10", "SN-2"};
        // "_" stands for exactly one character, so SN-1 and SN-2 match and SN-10, with two after
        // the dash, does not.
        QTest::newRow("an _ pattern") << "SN-_" << QStringList{"SN-1", "SN-2"};
        QTest::newRow("a quote matches itself") << "O'BRIEN" << QStringList{"O'BRIEN"};
        // In the source "\\" is one backslash, so the serial is A\B. The typed backslash must
        // stand for itself and not escape the B after it.
        QTest::newRow("a backslash matches itself") << "A\\B" << QStringList{"A\\B"};
        QTest::newRow("empty: every serial of the company") << "" << QStringList{"A\\B", "O'BRIEN", "SN-1", "SN-10", "SN-2"};
    }
    // Stores five serials for the first company and one for the other, then asks with the typed
    // text as the only filter besides the user.
    void serialPatternMatchesAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, serials);
        const qint64 sales = code(f.co.company, 1, u8("Τιμολόγιο"), false);
        const qint64 theirs = code(other.company, 1, u8("Τιμολόγιο"), false);
        const qint64 v = document(f.co.company, sales, f.co.storage1, f.customer, QDate(2026, 3, 1), 1);
        for (const char *n : {"SN-1", "SN-2", "SN-10", "O'BRIEN", "A\\B"})
            serial(v, f.product1, QString::fromLatin1(n));
        const qint64 w = document(other.company, theirs, other.storage1, 0, QDate(2026, 3, 1), 1);
        // SN-3 fits "SN-%", "SN-_" and the empty text alike, and sits on the first company's
        // product. If the company filter went missing, those three rows would fail.
        serial(w, f.product1, QStringLiteral("SN-3"));
        const ResultSet rs = proc::Report_SNs(f.db(), {.User_id = f.co.user, .Serial = typed}).resultSet(0);
        QCOMPARE(column(rs, QStringLiteral("VoucherSN_SerialNumber")), serials);
        // Row 0 may be read only when a match is expected. The documents here have a code of
        // family 1, which the report names as a sale.
        if (!serials.isEmpty())
            QCOMPARE(rs.value(0, QStringLiteral("Type")).toString(), u8("Πώληση"));
    }

    // The range is compared with the lot's expiry and not with the dates of the movements. All
    // movements are dated 1/2/2026, yet L-NONE stays out of the 2026 range and appears in the one
    // that holds 1/1/2000.
    void lotsCountNoExpiryAs2000AndCancelOut_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("lots"); // "code total"
        QTest::newRow("a range with 1/1/2000") << QDate(1999, 1, 1) << QDate(2000, 12, 31) << QStringList{"L-NONE 5"};
        // L-ZERO expires on 30/6/2026 and had 4 in and 4 out. Its total is 0, and the lot is still
        // listed.
        QTest::newRow("a range without it") << QDate(2026, 1, 1) << QDate(2026, 12, 31) << QStringList{"L-ZERO 0"};
        // An invalid QDate stands for a limit that is not given; the call below turns it into a
        // null value.
        QTest::newRow("no range: every lot") << QDate() << QDate() << QStringList{"L-NONE 5", "L-ZERO 0"};
    }
    void lotsCountNoExpiryAs2000AndCancelOut()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, lots);
        // Makes a lot and returns its id. A null QVariant as the expiry stores a lot without one.
        auto lot = [&](qint64 product, const QString &c, const QVariant &expiry) {
            return insertId(f.db(), QStringLiteral("INSERT INTO productsLots (ProductLot_Product_id, ProductLot_Code, ProductLot_DateOfExpiry)"
                                                   " VALUES (:p, :c, :e) RETURNING ProductLot_id"),
                            {{QStringLiteral("p"), product}, {QStringLiteral("c"), c}, {QStringLiteral("e"), expiry}});
        };
        // In and out are written to separate columns, while the kind stays f.stockIn even for the
        // row that takes 4 out. The total expected is the sum of the one column less the sum of
        // the other.
        auto move = [&](qint64 company, qint64 storage, qint64 product, qint64 lotId, int in, int out) {
            f.db().exec(QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date, StorageTransaction_Transaction_ID,"
                                       " StorageTransaction_Product_ID, StorageTransaction_ShopStorage_ID, StorageTransaction_ProductLot_id,"
                                       " StorageTransaction_ProductImportQuantity, StorageTransaction_ProductExportQuantity)"
                                       " VALUES (:c, :d, :k, :p, :s, :l, :i, :o)"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("d"), QDate(2026, 2, 1)}, {QStringLiteral("k"), f.stockIn},
                         {QStringLiteral("p"), product}, {QStringLiteral("s"), storage}, {QStringLiteral("l"), lotId},
                         {QStringLiteral("i"), in}, {QStringLiteral("o"), out}});
        };
        const qint64 none = lot(f.product1, QStringLiteral("L-NONE"), QVariant());
        const qint64 zero = lot(f.product1, QStringLiteral("L-ZERO"), QDate(2026, 6, 30));
        move(f.co.company, f.co.storage1, f.product1, none, 5, 0);
        move(f.co.company, f.co.storage1, f.product1, zero, 4, 0);
        move(f.co.company, f.co.storage1, f.product1, zero, 0, 4);
        // Another company's product and lot in its own storage.
        const qint64 theirProduct = insertId(f.db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code) VALUES (:c, 'X') RETURNING product_id"),
                                             {{QStringLiteral("c"), other.company}});
        move(other.company, other.storage1, theirProduct, lot(theirProduct, QStringLiteral("L-THEIRS"), QVariant()), 9, 0);
        const ResultSet rs = proc::Report_Lots(f.db(), {.User_id = f.co.user,
                                                        .Start_Date = from.isValid() ? QVariant(from.startOfDay()) : QVariant(),
                                                        .End_Date = to.isValid() ? QVariant(to.startOfDay()) : QVariant(),
                                                        .ShopStorage_id = f.co.storage1})
                                 .resultSet(0);
        QStringList got;
        for (int r = 0; r < rs.rowCount(); ++r)
            got << rs.value(r, QStringLiteral("ProductLot_Code")).toString() + u' ' + num(rs.value(r, QStringLiteral("Total")));
        // Sorted because this test does not settle the order of the report's rows; the expected
        // lists are written in the same alphabetical order.
        got.sort();
        QCOMPARE(got, lots);
        // A storage of another company is refused with an error here, and does not merely give an
        // empty report.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::Report_Lots(f.db(), {.User_id = f.co.user, .ShopStorage_id = other.storage1}));
    }

    // A return value of 1 means the state was deleted, -1 that it was refused.
    void serialStateDeleteRefusedWhileInUse_data()
    {
        QTest::addColumn<int>("use"); // 0 none, 1 a stored serial, 2 a document code, 3 a fixed state
        QTest::addColumn<int>("result");
        QTest::newRow("unused: deleted") << 0 << 1;
        QTest::newRow("a serial names it") << 1 << -1;
        QTest::newRow("a document code names it") << 2 << -1;
        QTest::newRow("a fixed state (3, sale)") << 3 << -1;
    }
    // The three refusals have separate reasons, so each data row sets up just one of them. The
    // document code is made in every case and names the state only in case 2.
    void serialStateDeleteRefusedWhileInUse()
    {
        QFETCH(int, use);
        QFETCH(int, result);
        // Case 3 takes the state with id 3, which must already be in the database: the last check
        // expects to find it there after the refusal. The other cases make a new state that
        // nothing refers to yet.
        const qint64 state = use == 3 ? 3
                                      : insertId(f.db(), QStringLiteral("INSERT INTO SNsStatus (SNStatus_Title) VALUES ('Σε επισκευή') RETURNING SNStatus_id"), {});
        QVERIFY(state >= 3);
        const qint64 c = code(f.co.company, 1, u8("Τιμολόγιο"), false);
        if (use == 1)
            serial(document(f.co.company, c, f.co.storage1, f.customer, QDate(2026, 3, 1), 1), f.product1, QStringLiteral("S"), state);
        if (use == 2)
            f.db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_SNStatus_id = :s WHERE vouchercode_id = :c"),
                        {{QStringLiteral("s"), state}, {QStringLiteral("c"), c}});
        QCOMPARE(proc::DeleteSNsStatus(f.db(), {.User_id = f.co.user, .SNStatus_id = state}).returnValue, result);
        // The return value alone does not show what happened to the row. After a refusal the state
        // must still be there, after a deletion it must be gone.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM SNsStatus WHERE SNStatus_id = :s"), {{QStringLiteral("s"), state}}), result == 1 ? 0 : 1);
    }

    // First the procedure on its own, run twice at the same time, then the window over the rows it
    // made. The window part relies on exactly two open receptions being there.
    void transfersGetOneOpenRowPerDocument()
    {
        // A transfer kind on the code is what sets this one apart from the plain code below, whose
        // documents get no reception even with a receiving storage.
        const qint64 transfer = code(f.co.company, 1, u8("Δελτίο Διακίνησης"), false, f.stockOut);
        const qint64 plain = code(f.co.company, 1, u8("Τιμολόγιο"), false);
        const qint64 d1 = document(f.co.company, transfer, f.co.storage1, 0, QDate(2026, 2, 1), 1, f.co.storage2);
        document(f.co.company, transfer, f.co.storage1, 0, QDate(2026, 3, 1), 2, f.co.storage2);
        document(f.co.company, transfer, f.co.storage1, 0, QDate(2025, 3, 1), 3, f.co.storage2); // another year
        document(f.co.company, plain, f.co.storage1, 0, QDate(2026, 3, 1), 4, f.co.storage2);    // not a transfer code
        // Two refreshes at once, each on its own connection.
        std::atomic<int> failures{0};
        QStringList errors;
        // Guards the list of messages, which both threads may append to. The counter is atomic and
        // needs no lock.
        QMutex lock;
        // Opens its connection inside the thread, so the two calls are separate sessions and can
        // really meet in the database. A DbError is caught here because an exception that left the
        // thread's function would end the whole program.
        auto prepare = [&] {
            try {
                auto db = f.tdb->connect();
                proc::VouchersTransfers_Prepare(*db, {.User_id = f.co.user, .ShopStorage2Transfer_id = f.co.storage2, .Year = 2026});
            } catch (const DbError &e) {
                ++failures;
                QMutexLocker hold(&lock);
                errors << e.message();
            }
        };
        // Both threads are started before either is waited for; waiting in between would run the
        // calls one after the other. They must also end before the locals that the lambda refers
        // to are read.
        std::unique_ptr<QThread> a(QThread::create(prepare)), b(QThread::create(prepare));
        a->start();
        b->start();
        a->wait();
        b->wait();
        // The loser of the race must pass quietly as well: a duplicate reported as an error counts
        // as a failure, even if the table ends up right.
        QVERIFY2(failures.load() == 0, qPrintable(errors.join(u'\n')));
        // Two transfers of 2026 to storage2 give two rows, where an unguarded pair of refreshes
        // could leave four.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersTransfers")), 2);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersTransfers WHERE VoucherTransfer_Voucher_StaticID = :v AND VoucherTransfer_Confirmed = 0"),
                         {{QStringLiteral("v"), d1}}),
                 1);

        // The window: the open tab lists both; a row without a signature asks, and is kept.
        TReport_VouchersTransfers_Form form(f.db(), session);
        // The window's messages and questions go into these lists through the two hooks, so no
        // dialog opens and waits for a click.
        QStringList told, asked;
        form.tell = [&](const QString &t) { told << t; };
        // Held by reference in the hook, so changing it later changes the answer to the next
        // question.
        bool answer = true;
        form.askYes = [&](const QString &q) {
            asked << q;
            return answer;
        };
        form.setStorage(f.co.storage2);
        form.refresh_btnClick();
        QCOMPARE(form.rows().rowCount(), 2);
        const int comments = form.rows().columnIndex(QStringLiteral("VoucherTransfer_Comments"));
        const int signature = form.rows().columnIndex(QStringLiteral("VoucherTransfer_UserCheckedSignature"));
        const int date = form.rows().columnIndex(QStringLiteral("VoucherTransfer_Date"));
        const int confirmed = form.rows().columnIndex(QStringLiteral("VoucherTransfer_Confirmed"));
        // Comments and date are filled in and the signature is left out, so that storing has a
        // reason to ask.
        form.rows().setValue(0, comments, u8("Πλήρης"));
        form.rows().setValue(0, date, QDateTime(QDate(2026, 2, 2), QTime(10, 0)));
        form.grid()->setFocusedRow(0);
        form.store_btnClick();
        QCOMPARE(asked, QStringList{stock::TransferReceptions::missingFieldsQuestion()});
        QCOMPARE(form.rows().value(0, comments).toString(), u8("Πλήρης")); // Yes: still in editing
        // Answering Yes keeps the edit on the window only; nothing may have been written to the
        // table.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersTransfers WHERE VoucherTransfer_Comments IS NOT NULL")), 0);
        // Signed and closed: stored with the saving user, and gone from the open tab.
        form.rows().setValue(0, signature, QStringLiteral("Γ.Π."));
        form.rows().setValue(0, confirmed, true);
        form.store_btnClick();
        QCOMPARE(told, QStringList{});
        // The test never sets the user on the row. It has to come from the session when the row is
        // stored.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersTransfers WHERE VoucherTransfer_User_ID = :u AND VoucherTransfer_Confirmed = 1"),
                         {{QStringLiteral("u"), f.co.user}}),
                 1);
        QCOMPARE(form.rows().rowCount(), 1);
        // This tab shows closed receptions together with open ones, so the row that left the first
        // tab is found again here.
        form.tabs()->setCurrentIndex(2);
        QCOMPARE(form.rows().rowCount(), 2);
        // No: the row's stored values come back.
        form.tabs()->setCurrentIndex(0);
        answer = false;
        // The row left on the open tab has no signature either, so storing it asks again, this
        // time with No as the answer. It never had a comment stored, so going back to the stored
        // values means null.
        form.rows().setValue(0, comments, u8("Μισό"));
        form.grid()->setFocusedRow(0);
        form.store_btnClick();
        QVERIFY(form.rows().value(0, comments).isNull());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it;
// without that the program does not link.
KOVIRA_DB_TEST_MAIN(DocumentReportsTest)
#include "tdb_stock_documents_reports.moc"
