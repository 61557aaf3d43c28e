// The movements browser's query and row rules, its delete with the checks in order, and the
// party statement: opening row, running balance, filters, analysis and parallel runs.
#include "core/model/startup/StartupDemo.h"
#include "database/ProcedureRight.h"
#include "core/procedures/PasswordHash.h"
#include "database/DbError.h"
#include "parties/model/LedgerBrowsers.h"
#include "parties/procedures/CustomerRecalc.h"
#include "parties/procedures/ledger/Statement.h"
#include "tests/parties/MovementFixture.h"
#include "tests/support/TestMain.h"

#include <QSqlQuery>
#include <QTest>

using namespace kovira;
using namespace kovira::parties;
using namespace kovira::test;

namespace {

// Two decimals on both sides let amounts be compared as text, so 100 and 100.0000 both read
// "100.00" whatever scale the database returns.
QString money(const QVariant &v) { return Money::fromVariant(v).toString(2); }

// "description:debit:credit:balance" per statement row, joined by "; ".
QString describe(const ResultSet &rows)
{
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        // A row with a document is named by its type and number, such as "ΤΔΑ-12". A direct
        // movement and the opening row have no document id and fall to the description.
        const QString what = rows.value(r, QStringLiteral("Voucher_id")).toLongLong() > 0 ? rows.value(r, QStringLiteral("Parastatiko")).toString()
                                                                                          : rows.value(r, QStringLiteral("transaction_description")).toString();
        // The fourth figure is the balance after that row, not the closing one. The receipt of 30
        // after a charge of 100 gives "ΑΠΟ:0.00:30.00:70.00".
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(what, money(rows.value(r, QStringLiteral("XrewshValue"))), money(rows.value(r, QStringLiteral("PistwshValue"))),
                        money(rows.value(r, QStringLiteral("Remaining_Grouped"))));
    }
    return out.join(QStringLiteral("; "));
}

} // namespace

// Qt Test calls init() before each test function and each data row, so a case may delete or add
// movements without touching the next. The expected counts and balances all build on the five
// customer movements written there, so a change to init() moves figures throughout the class.
class LedgerBrowsersTest : public QObject {
    Q_OBJECT

    MovementFixture f;
    // Filled by init(). The movement of 1 March carries this id, which is what makes it a document
    // row instead of a direct movement.
    qint64 doc = 0;      // a sales document of the customer
    // Both types share one description, so a type filter that went by description would let the
    // customer's document through. The "other" cases expect it to be gone.
    qint64 otherCode = 0; // a second sales type of the same description

    // A ledger row written as posting writes it, amounts as given.
    qint64 movement(qint64 party, int side, const QDate &date, const QString &debit, const QString &credit, qint64 kind, qint64 voucher = 0,
                    qint64 storage = 0, const QString &net = {})
    {
        // Without a given net, the sum of both sides serves, since one of them is zero in the rows
        // used here: 0 + 30 gives 30. The same value goes into the net and the total column.
        const QString value = net.isEmpty() ? (Money::fromString(debit) + Money::fromString(credit)).toString(4) : net;
        // The insert goes straight into the table and not through f.store(). A voucher of 0 makes
        // a direct movement and a storage of 0 means the first storage. The entry date carries the
        // time 9:00, so a filter on entry dates has to cover the whole day to find the row. The
        // new id is returned for tests that act on the row.
        return f.db()
            .scalar(QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date,"
                                   " CustomerTransaction_Customer_ID, CustomerTransaction_CustomerType, CustomerTransaction_Transaction_ID,"
                                   " CustomerTransaction_ShopStorage_id, CustomerTransaction_Voucher_ID, CustomerTransaction_VoucherNumber,"
                                   " CustomerTransaction_NetValue, CustomerTransaction_TotalValue, CustomerTransaction_XrewshValue,"
                                   " CustomerTransaction_PistwshValue, CustomerTransaction_time, CustomerTransaction_RealDate)"
                                   " VALUES (:c, :d, :p, :t, :k, :s, :v, '7', :n, :n2, :deb, :cre, '10:00:00', :real) RETURNING CustomerTransaction_id"),
                    {{QStringLiteral("c"), f.co.company},
                     {QStringLiteral("d"), date},
                     {QStringLiteral("p"), party},
                     {QStringLiteral("t"), side},
                     {QStringLiteral("k"), kind},
                     {QStringLiteral("s"), storage ? storage : f.co.storage1},
                     {QStringLiteral("v"), voucher},
                     {QStringLiteral("n"), value},
                     {QStringLiteral("n2"), value},
                     {QStringLiteral("deb"), debit},
                     {QStringLiteral("cre"), credit},
                     {QStringLiteral("real"), QDateTime(date, QTime(9, 0))}})
            .toLongLong();
    }

    ResultSet run(const QDate &from, const QDate &to, const QString &codes = {}, qint64 party = 0, bool analysis = false, Database *db = nullptr)
    {
        // A party of 0 stands for the fixture's customer and a null database for the fixture's
        // connection, so most calls need just the dates.
        return statement(db ? *db : f.db(), f.session, party ? party : f.customer, from, to, codes, {}, analysis);
    }

    ResultSet search(const MovementFilters &filters, int side = 1)
    {
        // The filters become SQL text and binds for the database's dialect, and the query is then
        // really run, so a malformed condition fails here too. Side 1 is customers, side 2
        // suppliers.
        const BoundQuery q = movementsQuery(f.db().dialect(), filters, side, f.session);
        return ResultSet::fromQuery(f.db().exec(q.sql, q.binds));
    }

private slots:
    void init()
    {
        // This must come first: the lines below use the company, shops, voucher types and parties
        // it sets up.
        f.setUpMovements();
        // The shops this user may see, as a comma-separated id list. A shop created later in a
        // test is outside it.
        f.session.User_Shops2See_Ids = QStringLiteral("%1,%2").arg(f.co.shop1).arg(f.co.shop2);
        // The shortcut gives the document its name in the statement: ΤΔΑ with number 12 reads
        // "ΤΔΑ-12".
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_shortcut = 'ΤΔΑ', vouchercode_description = 'Τιμολόγιο' WHERE vouchercode_id = :v"),
                    {{QStringLiteral("v"), f.salesCode}});
        // No document of this type is posted, so filtering by it leaves the direct movements
        // alone.
        otherCode = f.voucherCode(1, QStringLiteral("ΤΔΒ"), f.stockOut, f.saleKind);
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_shortcut = 'ΤΔΒ', vouchercode_description = 'Τιμολόγιο' WHERE vouchercode_id = :v"),
                    {{QStringLiteral("v"), otherCode}});
        // The header alone gives the customer no ledger row for the browser to count; the movement
        // of 50 that belongs to it is added below with this id.
        doc = PostingFixture::postHeader(f.db(), f.co.company, f.salesCode, f.co.storage1, f.customer, QStringLiteral("50"), QStringLiteral("0"),
                                         QDate(2026, 3, 1), QVariant(QStringLiteral("12")));
        // The customer: charge 100, receipt 30, the document 50, a zero row, a negative charge.
        movement(f.customer, 1, QDate(2026, 1, 10), QStringLiteral("100"), QStringLiteral("0"), f.charge);
        // The balance runs 100, 70, 120, 120, 100 over the five rows. The expected figures of the
        // statement tests come from this series.
        movement(f.customer, 1, QDate(2026, 2, 5), QStringLiteral("0"), QStringLiteral("30"), f.receipt);
        movement(f.customer, 1, QDate(2026, 3, 1), QStringLiteral("50"), QStringLiteral("0"), f.saleKind, doc);
        // The browser counts this row, hence 5 movements there, while the statement leaves it out
        // and shows 4.
        movement(f.customer, 1, QDate(2026, 3, 20), QStringLiteral("0"), QStringLiteral("0"), f.charge);
        // A negative debit lowers a customer's balance, here from 120 to 100. It also feeds the
        // check that the statement shows the net amount as 20.00 while the debit stays -20.00.
        movement(f.customer, 1, QDate(2026, 4, 2), QStringLiteral("-20"), QStringLiteral("0"), f.charge, 0, 0, QStringLiteral("-20"));
    }

    // The statement's rows and balance, case by case.
    void statementRows_data()
    {
        // Qt Test runs the data function before init(), when the ids of the voucher types do not
        // exist yet. The codes column therefore holds the words "sales" and "other", which
        // statementRows() turns into ids.
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("balance");
        const QString open = ledger::carriedForwardText();
        // Null dates set no bound. With no start there is nothing to carry forward, so the first
        // movement opens the list.
        QTest::newRow("no dates: whole history, no opening row")
            << QDate() << QDate() << "" << "ΧΡΕ:100.00:0.00:100.00; ΑΠΟ:0.00:30.00:70.00; ΤΔΑ-12:50.00:0.00:120.00; ΧΡΕ:-20.00:0.00:100.00" << "100.00";
        // The charge of 10 January lies before the start and becomes the opening 100.00. The
        // opening row shows zero debit and credit and carries its amount in the running balance.
        QTest::newRow("start after some movements: carried forward")
            << QDate(2026, 2, 1) << QDate() << ""
            << open + ":0.00:0.00:100.00; ΑΠΟ:0.00:30.00:70.00; ΤΔΑ-12:50.00:0.00:120.00; ΧΡΕ:-20.00:0.00:100.00" << "100.00";
        // With no movement inside the period the opening row still appears, carrying 100 - 30 + 50
        // - 20 = 100.
        QTest::newRow("empty period after earlier movements") << QDate(2026, 5, 1) << QDate(2026, 6, 30) << "" << open + ":0.00:0.00:100.00"
                                                             << "100.00";
        // Both bounds are inclusive. 100 - 30 = 70 is carried forward, the document brings it to
        // 120, and the charge of -20 in April is past the end, so the closing balance is 120 and
        // not 100.
        QTest::newRow("one day") << QDate(2026, 3, 1) << QDate(2026, 3, 1) << "" << open + ":0.00:0.00:70.00; ΤΔΑ-12:50.00:0.00:120.00"
                                 << "120.00";
        // A type filter applies to rows that have a document. Direct movements have no type and
        // stay in.
        QTest::newRow("the document's type keeps direct movements")
            << QDate() << QDate() << "sales" << "ΧΡΕ:100.00:0.00:100.00; ΑΠΟ:0.00:30.00:70.00; ΤΔΑ-12:50.00:0.00:120.00; ΧΡΕ:-20.00:0.00:100.00"
            << "100.00";
        // Without the document the sum is 100 - 30 - 20 = 50, so filtered rows count neither in
        // the list nor in the balance.
        QTest::newRow("the other type of the same description")
            << QDate() << QDate() << "other" << "ΧΡΕ:100.00:0.00:100.00; ΑΠΟ:0.00:30.00:70.00; ΧΡΕ:-20.00:0.00:50.00" << "50.00";
        // The document of 50 dates from before the start but is filtered out, so 100 - 30 = 70 is
        // carried forward. An opening row that ignored the filter would show 120.
        QTest::newRow("the opening row follows the type filter")
            << QDate(2026, 3, 15) << QDate() << "other" << open + ":0.00:0.00:70.00; ΧΡΕ:-20.00:0.00:50.00" << "50.00";
    }
    void statementRows()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, codes);
        QFETCH(QString, rows);
        QFETCH(QString, balance);
        // The descriptions are replaced by the short codes so that the expected texts can name the
        // kinds as ΧΡΕ and ΑΠΟ.
        f.db().exec(QStringLiteral("UPDATE Transactions SET transaction_description = transaction_code"));
        // The lists end in a space in one case and in a comma in the other, so both separators,
        // and an empty last part, have to be accepted.
        const QString list = codes == QLatin1String("sales") ? QString::number(f.salesCode) + u' '
                             : codes == QLatin1String("other") ? QString::number(otherCode) + u','
                                                               : QString();
        const ResultSet r = run(from, to, list);
        QCOMPARE(describe(r), rows);
        // Balance is the closing balance repeated on each row, unlike Remaining_Grouped, which
        // runs from row to row.
        for (int i = 0; i < r.rowCount(); ++i)
            QCOMPARE(money(r.value(i, QStringLiteral("Balance"))), balance);
        // The negative charge's amounts are shown positive; the numbering runs 1..n.
        for (int i = 0; i < r.rowCount(); ++i) {
            // The row is found by its debit, which keeps its sign; the net amount of the same row
            // is the one shown positive.
            if (money(r.value(i, QStringLiteral("XrewshValue"))) == QLatin1String("-20.00"))
                QCOMPARE(money(r.value(i, QStringLiteral("CustomerTransaction_NetValue"))), QStringLiteral("20.00"));
            const bool opening = r.value(i, QStringLiteral("transaction_description")).toString() == ledger::carriedForwardText();
            // An opening row has number 0, so the movements after it are numbered by their index:
            // 0, 1, 2, 3. Without one, the first movement is already 1 and the number is the index
            // plus one.
            QCOMPARE(r.value(i, QStringLiteral("RowNumber")).toInt(), opening ? 0 : (r.value(0, QStringLiteral("RowNumber")).toInt() == 0 ? i : i + 1));
        }
    }

    // A supplier: a credit raises the balance, a debit lowers it; and a party of no movement.
    void supplierStatementAndEmptyParty()
    {
        // Side 2 turns the signs round: the credit gives 100 and the debit of 40 leaves 60. On the
        // customer side the same two rows would end at -60.
        movement(f.supplier, 2, QDate(2026, 1, 5), QStringLiteral("0"), QStringLiteral("100"), f.buyKind);
        movement(f.supplier, 2, QDate(2026, 1, 6), QStringLiteral("40"), QStringLiteral("0"), f.buyKind);
        f.db().exec(QStringLiteral("UPDATE Transactions SET transaction_description = transaction_code"));
        const ResultSet r = run({}, {}, {}, f.supplier);
        QCOMPARE(describe(r), QStringLiteral("ΤΑΓ:0.00:100.00:100.00; ΤΑΓ:40.00:0.00:60.00"));
        QCOMPARE(money(r.value(1, QStringLiteral("Balance"))), QStringLiteral("60.00"));
        // A party with no movement at all gets no opening row even with a start date, whereas an
        // empty period after earlier movements still gets one.
        const qint64 quiet = addParty(f.db(), f.co.company, f.co.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Λ0009")}});
        QCOMPARE(run(QDate(2026, 1, 1), {}, {}, quiet).rowCount(), 0);
    }

    // A type or kind barred for the user is left out of the statement and the browser.
    void barredTypesAndKinds()
    {
        // A row in these two tables bars the type or the kind for that user; the tables list what
        // is denied, not what is granted.
        f.db().exec(QStringLiteral("INSERT INTO Security_VouchersCodes (Security_VoucherCode_User_id, Security_VoucherCode_VoucherCode_id) VALUES (:u, :v)"),
                    {{QStringLiteral("u"), f.co.user}, {QStringLiteral("v"), f.salesCode}});
        f.db().exec(QStringLiteral("INSERT INTO SecurityTransactions (SecurityTransaction_User_id, SecurityTransaction_Transaction_id) VALUES (:u, :k)"),
                    {{QStringLiteral("u"), f.co.user}, {QStringLiteral("k"), f.receipt}});
        // Of the five movements the document falls by its type, the receipt by its kind and the
        // zero row as always in the statement. The charges of 100 and -20 remain.
        const ResultSet r = run({}, {});
        QCOMPARE(r.rowCount(), 2); // the two charges
        // Left at its defaults, the filter sets no condition, so the 5 movements lose just the
        // receipt. The document of the barred type and the zero row are both counted in the 4.
        MovementFilters all;
        QCOMPARE(search(all).rowCount(), 4); // the browser bars kinds only: the receipt goes
    }

    // With the analysis: only documents, once per line, and the document's totals match.
    void analysisLines()
    {
        // Two lines of 25 net each make up the document's 50, which the sums at the end depend on.
        for (const auto &[product, qty] : {std::pair{f.product1, QStringLiteral("2")}, std::pair{f.product2, QStringLiteral("3")}})
            f.db().exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_productcode,"
                                       " voucherdetail_quantity, voucherdetail_netvalue) VALUES (:v, :p, 'X', :q, 25)"),
                        {{QStringLiteral("v"), doc}, {QStringLiteral("p"), product}, {QStringLiteral("q"), qty}});
        // The plain statement of the same period is the reference that the document amounts of the
        // analysis are held against.
        const ResultSet list = run(QDate(2026, 2, 1), {});
        // Analysis gives one row per document line. The opening row, the receipt and the last
        // charge have no lines and drop out, which leaves 2 rows.
        const ResultSet lines = run(QDate(2026, 2, 1), {}, {}, 0, true);
        QCOMPARE(lines.rowCount(), 2);
        Money debit, listDebit, lineNet;
        // The document's debit is repeated on each of its lines, so it is added once per
        // RowNumber: 50, not 100. The unset start value differs from the first number, so the
        // first row counts. This relies on the lines of one document being next to each other.
        QVariant last;
        for (int i = 0; i < lines.rowCount(); ++i) {
            QCOMPARE(lines.value(i, QStringLiteral("Voucher_id")).toLongLong(), doc);
            if (lines.value(i, QStringLiteral("RowNumber")) != last)
                debit += Money::fromVariant(lines.value(i, QStringLiteral("XrewshValue")));
            last = lines.value(i, QStringLiteral("RowNumber"));
            lineNet += Money::fromVariant(lines.value(i, QStringLiteral("voucherdetail_netvalue")));
            // The closing balance is still that of the whole statement, direct movements included,
            // though these rows are not shown.
            QCOMPARE(money(lines.value(i, QStringLiteral("Balance"))), QStringLiteral("100.00"));
        }
        // Direct movements and the opening row are passed over, since the analysis has no
        // counterpart for them.
        for (int i = 0; i < list.rowCount(); ++i)
            if (list.value(i, QStringLiteral("Voucher_id")).toLongLong() > 0)
                listDebit += Money::fromVariant(list.value(i, QStringLiteral("XrewshValue")));
        QCOMPARE(debit, listDebit);
        QCOMPARE(lineNet, Money(50));
    }

    // Two connections computing statements at once each get their own rows.
    void parallelRunsDoNotMix()
    {
        movement(f.supplier, 2, QDate(2026, 1, 5), QStringLiteral("0"), QStringLiteral("100"), f.buyKind);
        // The reference texts are taken without dates. The loop starts at 1 January, before the
        // first movement of either party, so no opening row arises and the texts must be equal.
        const QString alone1 = describe(run({}, {})), alone2 = describe(run({}, {}, {}, f.supplier));
        // A second connection to the same database, held by a local that has to outlive the loop
        // using it.
        auto other = f.tdb->connect();
        // The calls alternate within one thread. Repeating them shows whether rows left behind by
        // one run turn up in a later one, on the same connection or on the other.
        for (int i = 0; i < 3; ++i) {
            const ResultSet a = run(QDate(2026, 1, 1), {}, {}, f.customer, false, &f.db());
            const ResultSet b = run(QDate(2026, 1, 1), {}, {}, f.supplier, false, other.get());
            QCOMPARE(describe(a), alone1);
            QCOMPARE(describe(b), alone2);
        }
    }

    // Another company's party is refused before the statement runs.
    void foreignPartyRefused()
    {
        const CompanyFixture other = makeCompany(f.db(), QStringLiteral("Άλλη"), QStringLiteral("Q"));
        // The party exists and has a valid id, but the session still belongs to the first company.
        // Expecting an exception tells a refusal apart from a party that merely has no movements,
        // which gives 0 rows.
        const qint64 foreign = addParty(f.db(), other.company, other.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Λ0001")}});
        QVERIFY_THROWS_EXCEPTION(DbError, run({}, {}, {}, foreign));
    }

    // The browser's filters, one case per row.
    void browserFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("rows");
        // Five includes the zero row, which the statement would leave out.
        QTest::newRow("nothing: every movement of the side") << "" << 5;
        QTest::newRow("code prefix without a picked party") << "code=Λ0" << 5;
        QTest::newRow("code prefix of nobody") << "code=Π" << 0;
        QTest::newRow("code and name: the picked party") << "party" << 5;
        // Code and name are the same as in the case above and just the party id differs, so 0 rows
        // shows that the id decides once a party has been picked.
        QTest::newRow("code and name of another party") << "otherparty" << 0;
        // 5 February to 1 March takes in both end days: the receipt and the document.
        QTest::newRow("date pair") << "dates" << 2;
        QTest::newRow("entry dates") << "realdates" << 1;
        QTest::newRow("document movements") << "origin=0" << 1;
        QTest::newRow("direct movements") << "origin=1" << 4;
        QTest::newRow("storage") << "storage2" << 1;
        // Two of the four added rows sit on the bounds and two lie 0.01 outside, so rounding or an
        // open bound would change the count.
        QTest::newRow("net 10,50 to 20,50, exact") << "net" << 2;
        QTest::newRow("total 10,50 to 20,50, exact") << "total" << 2;
        // A single bound is ignored. All 6 remaining rows come back, among them 0, -20 and 10.49,
        // which a lower bound of 10.50 would drop.
        QTest::newRow("one bound only: no condition") << "halfnet" << 6;
        QTest::newRow("kind") << "kind" << 1;
        // The added movement belongs to a party of a shop outside the list, so the count stays at
        // 5.
        QTest::newRow("shop outside the user's list") << "shops" << 5;
    }
    void browserFilters()
    {
        QFETCH(QString, filter);
        QFETCH(int, rows);
        // Two more: 10,50 and 20,50 exactly at the bounds, in the second storage for one of them;
        // 10,49 and 20,51 just outside; a party of a shop the user may not see.
        if (filter == QLatin1String("net") || filter == QLatin1String("total") || filter == QLatin1String("halfnet")) {
            movement(f.customer, 1, QDate(2026, 5, 1), QStringLiteral("10.50"), QStringLiteral("0"), f.charge);
            movement(f.customer, 1, QDate(2026, 5, 1), QStringLiteral("20.50"), QStringLiteral("0"), f.charge);
            movement(f.customer, 1, QDate(2026, 5, 1), QStringLiteral("10.49"), QStringLiteral("0"), f.charge);
            movement(f.customer, 1, QDate(2026, 5, 1), QStringLiteral("20.51"), QStringLiteral("0"), f.charge);
            // This removes the first three rows of init(). The zero row and the charge of -20
            // stay, which with the four new ones makes the 6 of the one-bound case.
            f.db().exec(QStringLiteral("DELETE FROM CustomersTransactions WHERE CustomerTransaction_Date < :d"), {{QStringLiteral("d"), QDate(2026, 3, 2)}});
        }
        if (filter == QLatin1String("storage2"))
            movement(f.customer, 1, QDate(2026, 5, 1), QStringLiteral("1"), QStringLiteral("0"), f.charge, 0, f.co.storage2);
        if (filter == QLatin1String("shops")) {
            const CompanyFixture hidden = makeCompany(f.db(), QStringLiteral("Κρυφή"), QStringLiteral("H"));
            // The shop belongs to the user's own company, so the shop list is the one thing that
            // can keep its party's movement out.
            const qint64 shop = f.db().scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'Z9', 'Z') RETURNING shop_id"),
                                              {{QStringLiteral("c"), f.co.company}}).toLongLong();
            const qint64 far = addParty(f.db(), f.co.company, shop, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Λ0100")}});
            movement(far, 1, QDate(2026, 5, 1), QStringLiteral("1"), QStringLiteral("0"), f.charge);
            Q_UNUSED(hidden);
        }
        MovementFilters m;
        if (filter.startsWith(QLatin1String("code=")))
            m.code = filter.mid(5);
        if (filter == QLatin1String("party") || filter == QLatin1String("otherparty")) {
            m.code = QStringLiteral("Λ0001");
            m.name = QStringLiteral("Παπαδόπουλος");
            m.partyId = filter == QLatin1String("party") ? f.customer : f.supplier;
        }
        if (filter == QLatin1String("dates")) {
            m.date1 = QDate(2026, 2, 5);
            m.date2 = QDate(2026, 3, 1);
        }
        if (filter == QLatin1String("realdates")) {
            m.real1 = QDate(2026, 1, 10);
            m.real2 = QDate(2026, 1, 10);
        }
        if (filter.startsWith(QLatin1String("origin=")))
            m.origin = filter.mid(7).toInt();
        if (filter == QLatin1String("storage2"))
            m.storage = f.co.storage2;
        if (filter == QLatin1String("net")) {
            // The amounts are typed text. The decimal comma is used here, and the total case below
            // mixes a point with a comma, so both have to be read as the same number.
            m.net1 = QStringLiteral("10,50");
            m.net2 = QStringLiteral("20,50");
        }
        if (filter == QLatin1String("total")) {
            m.total1 = QStringLiteral("10.50");
            m.total2 = QStringLiteral("20,50");
        }
        if (filter == QLatin1String("halfnet"))
            m.net1 = QStringLiteral("10,50");
        if (filter == QLatin1String("kind")) {
            m.kindText = QStringLiteral("ΑΠΟ");
            m.kindId = f.receipt;
        }
        QCOMPARE(search(m).rowCount(), rows);
        // Repeating each filter on side 2 shows that none of them, the empty one included, loosens
        // the condition on the side.
        QCOMPARE(search(m, 2).rowCount(), 0); // the supplier side has none of these
    }

    // Edit and delete of a row by the rights, the origin, the related state and offline.
    void rowMenu_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("remove");
        // Store opens editing and Delete opens removal, each by itself. A movement of a document,
        // a related document in state 3 or being offline closes both, whatever the rights.
        QTest::newRow("both rights, a direct movement") << "Store Delete" << "direct" << false << true << true;
        QTest::newRow("store only") << "Store" << "direct" << false << true << false;
        QTest::newRow("delete only") << "Delete" << "direct" << false << false << true;
        QTest::newRow("no rights") << "" << "direct" << false << false << false;
        QTest::newRow("a document's movement") << "Store Delete" << "document" << false << false << false;
        QTest::newRow("related document in state 3") << "Store Delete" << "closed" << false << false << false;
        QTest::newRow("related document in state 1") << "Store Delete" << "open" << false << true << true;
        QTest::newRow("offline") << "Store Delete" << "direct" << true << false << false;
    }
    void rowMenu()
    {
        QFETCH(QString, rights);
        QFETCH(QString, row);
        QFETCH(bool, offline);
        QFETCH(bool, edit);
        QFETCH(bool, remove);
        // SkipEmptyParts turns "" into an empty list; otherwise the case without rights would
        // grant one right with an empty name.
        grantFormRights(f.db(), f.co.user, QStringLiteral("CustomersTransactions_Edit_Form"), rights.split(u' ', Qt::SkipEmptyParts));
        FormRights granted;
        // The rights are read back from the database, so the test covers granting and loading as
        // well as the menu rule.
        granted.apply(LoadFormRights(f.db(), int(f.co.user), QStringLiteral("CustomersTransactions_Edit_Form")));
        MovementRow r;
        r.id = 1;
        r.voucherId = row == QLatin1String("document") ? doc : 0;
        // State 1 leaves the row as free as having no related document, which is 0 here; state 3
        // closes it.
        r.relatedStatus = row == QLatin1String("closed") ? 3 : row == QLatin1String("open") ? 1 : 0;
        const MovementMenu m = movementMenu(r, granted, offline);
        QCOMPARE(m.edit, edit);
        QCOMPARE(m.remove, remove);
    }

    // The statement's edit rule: the Store right for movements, the parameters for documents,
    // an always-edit code matched whole.
    void statementEditRule_data()
    {
        QTest::addColumn<QString>("editSales");
        QTest::addColumn<QString>("always");
        QTest::addColumn<bool>("storeRight");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("direct movement without the right") << "1" << "" << false << "direct" << false << false;
        QTest::newRow("direct movement with the right") << "1" << "" << true << "direct" << false << true;
        // Documents go by the parameter alone: this case has no Store right and can still be
        // edited.
        QTest::newRow("document, editing allowed") << "1" << "" << false << "ΤΔΑ" << false << true;
        QTest::newRow("document, editing barred") << "0" << "" << false << "ΤΔΑ" << false << false;
        QTest::newRow("barred, but the code is always editable") << "0" << "ΠΑΡ,ΤΔΑ" << false << "ΤΔΑ" << false << true;
        // "ΤΔΑ2" contains "ΤΔΑ", so a plain substring search would wrongly allow this row.
        QTest::newRow("barred, a longer code is not this one") << "0" << "ΤΔΑ2" << false << "ΤΔΑ" << false << false;
        // When working offline, a row can be edited if it was itself made offline; this one was
        // not, and the Store right does not help.
        QTest::newRow("offline, the row online") << "1" << "" << true << "direct" << true << false;
        QTest::newRow("offline, the row offline") << "1" << "" << true << "offline" << true << true;
    }
    void statementEditRule()
    {
        QFETCH(QString, editSales);
        QFETCH(QString, always);
        QFETCH(bool, storeRight);
        QFETCH(QString, row);
        QFETCH(bool, offline);
        QFETCH(bool, enabled);
        f.parameter(QStringLiteral("EditSalesVouchers"), editSales);
        // The second value of the parameter holds the list of codes that can be edited at all
        // times. This is an update, so it comes after the call that sets the parameter, and an
        // empty list is stored as NULL.
        f.db().exec(QStringLiteral("UPDATE Security_UsersParameters SET Security_UserParameter_Value2 = :v WHERE Security_UserParameter_Code = 'EditSalesVouchers'"),
                    {{QStringLiteral("v"), always.isEmpty() ? QVariant() : QVariant(always)}});
        grantFormRights(f.db(), f.co.user, storeRightNode(QStringLiteral("CustomersTransactions_Edit_Form")),
                        storeRight ? QStringList{QStringLiteral("Store")} : QStringList{});
        // The rules are loaded after the parameter and the right are in place, because later
        // changes in the tables would not be in the loaded object.
        const StatementRules rules = StatementRules::load(f.db(), f.session);
        QCOMPARE(rules.editCustomerMovements, storeRight);
        StatementRow r;
        r.movementId = 1;
        // Both "direct" and "offline" are movements without a document; any other word is used as
        // the document's code.
        r.voucherId = row == QLatin1String("direct") || row == QLatin1String("offline") ? 0 : doc;
        r.voucherCode = r.voucherId ? row : QString();
        r.movementOffline = row == QLatin1String("offline");
        QCOMPARE(rules.canEdit(r, 1, offline), enabled);
    }

    // The rights catalogue every database gets holds the browsers' delete and store and the
    // statement's edit right on both sides, so a user granted the whole catalogue (the first
    // administrator) has them.
    void catalogueHoldsTheMovementRights()
    {
        QVERIFY(DemoCompany::ensureRightsCatalogue(f.db()) >= 0);
        // Rights the user already has are skipped by the NOT IN, so no second row is written for
        // them. The same user id is bound under two names.
        f.db().exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value)"
                                   " SELECT :u, Security_Right_id, 1 FROM Security_Rights WHERE Security_Right_id NOT IN"
                                   " (SELECT Security_UserRight_Right_id FROM Security_usersRights WHERE Security_UserRight_User_id = :u2)"),
                    {{QStringLiteral("u"), f.co.user}, {QStringLiteral("u2"), f.co.user}});
        // The grants were written with plain SQL, so the change has to be announced before the
        // rights are read below.
        kovira::rightsChanged();
        // The two form names differ in case, "Edit" and "edit", and are used exactly as written.
        for (const char *form : {"CustomersTransactions_Edit_Form", "SuppliersTransactions_edit_Form"}) {
            FormRights granted;
            granted.apply(LoadFormRights(f.db(), int(f.co.user), QString::fromLatin1(form)));
            QVERIFY2(granted.Security_Delete && granted.Security_Store, form);
        }
        const StatementRules rules = StatementRules::load(f.db(), f.session);
        QVERIFY(rules.editCustomerMovements);
        QVERIFY(rules.editSupplierMovements);
    }

    // The delete: refused by a locked year, by the date lock with a wrong code, by the
    // procedure; done with the right code; the balances then equal a recalculation.
    void deleteFromTheBrowser_data()
    {
        // The setup words are looked up inside the text, so "datelock right" both sets the lock
        // and chooses the right code. The last column lists what the user is told, in order, which
        // fixes the order of the checks as well.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("deleted") << "" << true << QStringList{QString::fromUtf8("ask: Η επιλεγμένη κίνηση πρόκειται να διαγραφεί. Συνέχεια ;")};
        QTest::newRow("not confirmed") << "no" << false << QStringList{QString::fromUtf8("ask: Η επιλεγμένη κίνηση πρόκειται να διαγραφεί. Συνέχεια ;")};
        QTest::newRow("locked year") << "locked" << false
                                     << QStringList{QString::fromUtf8("ask: Η επιλεγμένη κίνηση πρόκειται να διαγραφεί. Συνέχεια ;"), lockedYearMessage()};
        // The refusal is shown first and the code asked for after it; a right code then lifts the
        // refusal and the delete goes on.
        QTest::newRow("date lock, right code") << "datelock right" << true
                                               << QStringList{QString::fromUtf8("ask: Η επιλεγμένη κίνηση πρόκειται να διαγραφεί. Συνέχεια ;"),
                                                              QString::fromUtf8("refuse: Η Διαγραφή δεν θα εκτελεστεί."), QStringLiteral("code"),
                                                              QString::fromUtf8("Σωστός κωδικός Administrator.")};
        QTest::newRow("date lock, wrong code") << "datelock wrong" << false
                                               << QStringList{QString::fromUtf8("ask: Η επιλεγμένη κίνηση πρόκειται να διαγραφεί. Συνέχεια ;"),
                                                              QString::fromUtf8("refuse: Η Διαγραφή δεν θα εκτελεστεί."), QStringLiteral("code"),
                                                              QString::fromUtf8("Λάθος κωδικός Administrator.")};
        QTest::newRow("refused by the procedure") << "document" << false
                                                  << QStringList{QString::fromUtf8("ask: Η επιλεγμένη κίνηση πρόκειται να διαγραφεί. Συνέχεια ;"),
                                                                 deleteFailedMessage()};
    }
    void deleteFromTheBrowser()
    {
        QFETCH(QString, setup);
        QFETCH(bool, deleted);
        QFETCH(QStringList, said);
        // The rows from init() must go, or the recalculation at the end would count them along
        // with the two movements stored here.
        f.db().exec(QStringLiteral("DELETE FROM CustomersTransactions"));
        // Movements stored as the movement form stores them.
        MovementInput first = f.input(f.charge, QStringLiteral("80"));
        QVERIFY(f.store(first).ok);
        // This receipt is the one to be deleted. The balance is 80 - 30 = 50 with it and 80
        // without it.
        const MovementOutcome stored = f.store(f.input(f.receipt, QStringLiteral("30")));
        QVERIFY(stored.ok);
        // The row is built from named columns, as from a browser result. It has no document id, so
        // in the "document" case nothing in the row gives the document away and the refusal has to
        // come from the procedure.
        MovementRow row = movementRowFrom(
            {{QStringLiteral("CustomerTransaction_ID"), stored.id}, {QStringLiteral("CustomerTransaction_Date"), f.date},
             {QStringLiteral("CustomerTransaction_ShopStorage_id"), f.co.storage1}, {QStringLiteral("Customer_ID"), f.customer}});
        if (setup.contains(QLatin1String("locked")))
            f.db().exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year, FiscalPeriod_CustomersLocked) VALUES (:y, 1)"), {{QStringLiteral("y"), f.date.year()}});
        if (setup.contains(QLatin1String("datelock"))) {
            f.session.Company_Up2ChangeDateActive = true;
            // The lock date is the movement's own day, so a movement dated exactly on the lock
            // date counts as locked.
            f.session.Company_Up2ChangeDate = QDateTime(f.date, QTime(0, 0));
            f.db().exec(QStringLiteral("UPDATE Companies SET company_adminPassHash = :h WHERE company_id = :c"),
                        {{QStringLiteral("h"), PasswordHash::make(QStringLiteral("k"))}, {QStringLiteral("c"), f.co.company}});
        }
        // The id now points to a movement tied to the document, while the other fields stay those
        // of the receipt.
        if (setup == QLatin1String("document"))
            row.id = movement(f.customer, 1, f.date, QStringLiteral("5"), QStringLiteral("0"), f.saleKind, doc);
        QStringList told;
        DeleteDialogs d;
        // Each callback writes down what it was given, with a prefix where the kind of call
        // matters, so one list shows both the texts and their order.
        d.confirm = [&](const QString &q) {
            told << QStringLiteral("ask: ") + q;
            return setup != QLatin1String("no");
        };
        d.tell = [&](const QString &t) { told << t; };
        d.dateLock.refuse = [&](const QString &t) { told << QStringLiteral("refuse: ") + t; };
        d.dateLock.askCode = [&]() -> std::optional<QString> {
            told << QStringLiteral("code");
            return setup.contains(QLatin1String("right")) ? QStringLiteral("k") : QStringLiteral("x");
        };
        d.dateLock.tell = [&](const QString &t) { told << t; };
        // Both counts are taken after the setup, so the differences below come from the delete
        // alone.
        const qint64 logs = f.count(QStringLiteral("SELECT COUNT(*) FROM Logs"));
        const qint64 before = f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions"));
        QCOMPARE(deleteMovement(f.db(), f.session, row, d), deleted);
        QCOMPARE(told, said);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions")), before - (deleted ? 1 : 0));
        // An attempt that reaches the procedure leaves a log entry even when it is refused there.
        // One stopped earlier, by the user, the year or the date lock, leaves none.
        const bool logged = deleted || setup == QLatin1String("document");
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Logs")), logs + (logged ? 1 : 0));
        if (logged)
            QCOMPARE(f.db().scalar(QStringLiteral("SELECT Log_Description FROM Logs ORDER BY Log_id DESC")).toString(),
                     QStringLiteral("Delete CustomersTransactions=%1 Storage=%2").arg(row.id).arg(f.co.storage1));
        // The document's movement was inserted directly and is still there, so the stored figures
        // are not compared for this case.
        if (setup == QLatin1String("document"))
            return;
        // What is left equals the figures a recalculation of the remaining movements gives.
        const QMap<QString, QString> after = f.figures(f.customer);
        // The figures are read before this call and again after it. If the delete had left a total
        // out of step, the recalculation would change it and the comparison would fail.
        QCOMPARE(proc::Recalc_Customers(f.db(), {.User_id = f.co.user, .Customer_id = f.customer}).returnValue, 1);
        QCOMPARE(f.figures(f.customer), after);
        QCOMPARE(f.balance(f.customer), deleted ? Money(80) : Money(50));
    }

    // The date just changed wins and the other one follows. The third column tells which of the
    // two that was.
    void datePairRule_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("fromChanged");
        QTest::addColumn<QDate>("wantFrom");
        QTest::addColumn<QDate>("wantTo");
        const QDate a(2026, 3, 1), b(2026, 3, 10);
        QTest::newRow("from after to: to follows") << b << a << true << b << b;
        QTest::newRow("empty to takes the from") << a << QDate() << true << a << a;
        QTest::newRow("to before from: from follows") << b << a << false << a << a;
        QTest::newRow("in order: nothing moves") << a << b << true << a << b;
        // Emptying the end date leaves the start alone, whereas changing the start fills an empty
        // end date, as in the second case.
        QTest::newRow("to emptied: from stays") << a << QDate() << false << a << QDate();
    }
    void datePairRule()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, fromChanged);
        QFETCH(QDate, wantFrom);
        QFETCH(QDate, wantTo);
        // Both dates are changed in place, so the fetched values are the input and, after the
        // call, the result.
        keepDatePair(from, to, fromChanged);
        QCOMPARE(from, wantFrom);
        QCOMPARE(to, wantTo);
    }
};

// The .moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
KOVIRA_DB_TEST_MAIN(LedgerBrowsersTest)

#include "tdb_ledger_browsers.moc"
