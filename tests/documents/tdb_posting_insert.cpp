// The document insert: refusals and what they leave, moving the scratch slot, numbering,
// the ledger and stock postings, loading a stored document back, cancel, delete and the
// re-post of an edit.
#include "database/ColumnLimits.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QDateTime>
#include <QMap>

#include <algorithm>
#include <array>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

// Drives the database procedures that turn a voucher header and its scratch lines into a stored
// document, and checks the tables afterwards. A test usually writes a header and lines through the
// fixture f, may spoil one setting, calls a procedure and then compares the return code, message,
// counters, balances and stock. Functions ending in _data supply the rows for the test of the same
// name. The fixture is the state shared between helpers and tests, and init sets it up before each
// test and each data row. Many checks count a whole table, so they hold only when a test starts
// from that fresh state.
class PostingInsertTest : public QObject {
    Q_OBJECT

    PostingFixture f;

    // Counts unposted headers and edit copies as well as stored documents, so a test that holds an
    // edit copy next to its original sees 2 here.
    qint64 headers() { return f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers")); }
    qint64 postings()
    {
        // Adds stock movements, ledger rows and stored lines into one figure. Counts cannot be
        // negative, so a sum of 0 proves that none of the three tables holds a row.
        return f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions")) + f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions"))
            + f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetails"));
    }
    QVariant header(qint64 voucher, const QString &column)
    {
        // A column name cannot be a bound parameter, so it is put into the SQL text with arg()
        // while the id stays bound. Pass column names written in the test itself, never outside
        // text.
        return f.db().scalar(QStringLiteral("SELECT %1 FROM Vouchers WHERE Voucher_id = :v").arg(column), {{QStringLiteral("v"), voucher}});
    }
    void addCharge(qint64 charge, const QString &net)
    {
        // The row is tied to the fixture's user alone, as no header exists in the charge table's
        // terms until the insert moves it. The net value is passed as text so that 2.5 does not
        // travel through a binary floating-point number.
        f.db().exec(QStringLiteral("INSERT INTO VouchersChargesTemp (vouchercharge_user_id, vouchercharge_charge_id, vouchercharge_netvalue)"
                                   " VALUES (:u, :c, :n)"),
                    {{QStringLiteral("u"), f.co.user}, {QStringLiteral("c"), charge}, {QStringLiteral("n"), net}});
    }
    ProcResult edit(qint64 voucher, qint64 newVoucher, int type)
    {
        // Loads the lines of @Voucher_id into the user's scratch rows under the header
        // @New_Voucher_ID. The tests below use type 1 for an edit, 2 for a conversion and 4 for a
        // new document from the current one. The two ids may be equal, as when a document is
        // loaded back under its own header.
        return f.db().call(QStringLiteral("Voucher_Edit"), {{QStringLiteral("@User_id"), f.co.user},
                                                            {QStringLiteral("@Voucher_id"), voucher},
                                                            {QStringLiteral("@New_Voucher_ID"), newVoucher},
                                                            {QStringLiteral("@Type"), type}});
    }
    // The working copy of a stored header the launcher makes for an edit.
    qint64 editCopy(qint64 voucher, const QString &net)
    {
        // INSERT ... SELECT copies the header inside the database and RETURNING hands back the new
        // id. The static id and the number come along unchanged, so for a while two headers carry
        // the same number; Voucher_myMode 1 tells the copy from the stored document. VAT is 0, so
        // the one amount given serves as both net and total.
        return f.db()
            .scalar(QStringLiteral("INSERT INTO Vouchers (Voucher_StaticID, Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                                   " voucher_shopstorage_id, voucher_Customer_ID, voucher_netvalue, voucher_vatvalue, voucher_totalvalue, Voucher_myMode)"
                                   " SELECT Voucher_StaticID, Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date, voucher_shopstorage_id,"
                                   " voucher_Customer_ID, :n, 0, :t, 1 FROM Vouchers WHERE Voucher_id = :v RETURNING Voucher_id"),
                    {{QStringLiteral("n"), net}, {QStringLiteral("t"), net}, {QStringLiteral("v"), voucher}})
            .toLongLong();
    }
    qint64 storedSale(const QString &qty, const QString &price)
    {
        // The header's net has to agree with the sum of the lines, so it is computed from the same
        // two arguments: 3 at 7 gives a header of 21.
        const qint64 v = f.sale((Money::fromString(qty) * Money::fromString(price)).toString(4));
        f.line(v, f.product1, qty, price);
        const ProcResult r = f.insert(v);
        // QCOMPARE returns from the enclosing function without a value, so it cannot be used in a
        // helper that returns an id. The refusal is printed instead, and the id is returned either
        // way; the caller's own checks then fail with the reason already in the log.
        if (r.returnValue != 1)
            qWarning("insert: %s", qPrintable(r.output(QStringLiteral("@ErrorMessage")).toString()));
        return v;
    }

private slots:
    // Qt Test runs init before each test function and again before each data row, so no row sees
    // the documents or the spoiled settings of the row before it.
    void init() { f.setUp(); }

    void refusalsLeaveWhatTheyPromise_data()
    {
        // The columns headerKept and scratchKept split the refusals in two. With #33 and #34 both
        // the header and the scratch rows are gone afterwards; with #32 and #36 both stay, so the
        // same document can be submitted again.
        QTest::addColumn<QString>("headerNet");
        QTest::addColumn<QStringList>("lines"); // "product:qty:net" (product p1, p2, 0 = blank)
        QTest::addColumn<QString>("spoil");     // what is wrong with the configuration
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("headerKept");
        QTest::addColumn<bool>("scratchKept");

        // 60 + 39.97 = 99.97, which is 0.03 below the header's 100 and still within tolerance. The
        // blank third line adds nothing to the sum and must not be stored.
        QTest::newRow("3 cents off is accepted") << "100" << QStringList{"p1:1:60", "p2:1:39.97", "0:0:0"} << "" << 1 << "" << true << false;
        // 60 + 39.96 = 99.96, a gap of 0.04. Together with the row above it pins the limit between
        // 3 and 4 cents.
        QTest::newRow("4 cents off: #34") << "100" << QStringList{"p1:1:60", "p2:1:39.96"} << "" << -34 << "Error #34, NetValue <> SumOfDetails"
                                          << false << false;
        // The header's net is 0 and so is the sum of the lines, so the totals agree and the
        // refusal can only come from there being no product line.
        QTest::newRow("only blank lines: #33") << "0" << QStringList{"0:0:0", "0:0:0"} << "" << -33 << "Error #33, No Products to create voucher"
                                               << false << false;
        // The line values still add up to the header's 10, so the totals check passes and the zero
        // quantity is what stops the insert. Unlike a blank line, a line that names a product may
        // not have quantity 0.
        QTest::newRow("a product line of quantity 0: #32") << "10" << QStringList{"p1:1:10", "p2:0:0"} << "" << -32
                                                           << "Error #32, Failed to insert vouchers details" << true << true;
        // The last three rows each break one posting kind and leave the lines correct. The code is
        // -36 for all three, so the message is what tells which posting failed.
        QTest::newRow("ledger kind unusable: #36") << "10" << QStringList{"p1:1:10"} << "ledger" << -36
                                                   << "Error #36, VoucherInsert: Customer transaction failed" << true << true;
        QTest::newRow("stock kind unusable: #36") << "10" << QStringList{"p1:1:10"} << "stock" << -36
                                                  << "Error #36, VoucherInsert: Storage transaction failed" << true << true;
        QTest::newRow("production kind unusable: #36") << "10" << QStringList{"p1:1:10"} << "production" << -36
                                                       << "Error #36, VoucherInsert: Production Storage transaction failed" << true << true;
    }
    // One body serves the accepted row and the refusals. The accepted row leaves early, and what
    // follows that return is the set of promises shared by the refusals.
    void refusalsLeaveWhatTheyPromise()
    {
        QFETCH(QString, headerNet);
        QFETCH(QStringList, lines);
        QFETCH(QString, spoil);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(bool, headerKept);
        QFETCH(bool, scratchKept);

        // A kind of the wrong type cannot post.
        if (spoil == QLatin1String("ledger"))
            f.db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_customerTransaction_id = :k WHERE vouchercode_id = :c"),
                        {{QStringLiteral("k"), f.stockOut}, {QStringLiteral("c"), f.salesCode}});
        // The mix-up runs both ways: the ledger column above receives a stock kind, while the
        // stock and production columns receive the ledger kind f.saleKind.
        if (spoil == QLatin1String("stock"))
            f.db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_storageTransaction_id = :k WHERE vouchercode_id = :c"),
                        {{QStringLiteral("k"), f.saleKind}, {QStringLiteral("c"), f.salesCode}});
        // The code's ledger and stock kinds stay usable in this row, so the production posting is
        // the one that fails. postings() must nevertheless be 0 below, which means the failure
        // also leaves no ledger or stock row behind.
        if (spoil == QLatin1String("production"))
            f.db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_storageTransaction2Production_id = :k WHERE vouchercode_id = :c"),
                        {{QStringLiteral("k"), f.saleKind}, {QStringLiteral("c"), f.salesCode}});

        const qint64 v = f.sale(headerNet);
        for (const QString &l : lines) {
            // A line such as "p2:1:39.97" splits into product, quantity and net value.
            const QStringList p = l.split(u':');
            // Anything other than p1 or p2 becomes product 0, the blank line, so a misspelt token
            // in the data would quietly turn into a blank line.
            const qint64 product = p.at(0) == QLatin1String("p1") ? f.product1 : p.at(0) == QLatin1String("p2") ? f.product2 : 0;
            // The price is 0 and the net value is given outright, so the totals check works on the
            // stated nets and not on quantity times price.
            f.line(v, product, p.at(1), QStringLiteral("0"), p.at(2));
        }
        addCharge(0, QStringLiteral("0"));
        // Both figures are read after the scratch rows are written and before the call. The
        // comparisons below are therefore relative and do not depend on how the fixture numbers
        // its counters.
        const qint64 scratchBefore = f.scratchRows();
        const qint64 counterBefore = f.counter(f.salesCode, f.co.shop1);

        const ProcResult r = f.insert(v);
        QCOMPARE(r.returnValue, code);
        QCOMPARE(r.output(QStringLiteral("@ErrorMessage")).toString(), message);
        QCOMPARE(headers(), headerKept ? 1 : 0);
        // When the scratch is kept it must be complete, so the count is compared with the one
        // before the call and not merely with non-zero.
        QCOMPARE(f.scratchRows(), scratchKept ? scratchBefore : 0);
        if (code == 1) {
            // The counter holds the next number to hand out. The document takes the value read
            // before the call, and the counter moves on by exactly one.
            QCOMPARE(f.counter(f.salesCode, f.co.shop1), counterBefore + 1);
            QCOMPARE(header(v, QStringLiteral("voucher_number")).toLongLong(), counterBefore);
            // Three lines were entered and two are stored, because the blank one is dropped.
            QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetails")), 2);
            return;
        }
        // A refusal posts nothing and takes no number.
        QCOMPARE(postings(), 0);
        // A number used up by a refused document would leave a gap in the sequence, so the counter
        // must stand where it stood.
        QCOMPARE(f.counter(f.salesCode, f.co.shop1), counterBefore);
        QCOMPARE(f.balance(f.customer), Money());
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money());
        // A header that survives a refusal must still look unposted. With no static id and no
        // number, nothing can take it for a stored document.
        if (headerKept) {
            QCOMPARE(header(v, QStringLiteral("Voucher_StaticID")).isNull(), true);
            QCOMPARE(header(v, QStringLiteral("voucher_number")).isNull(), true);
        }
    }

    // Stored serial numbers carry the document's date and time of day; without serial numbers
    // switched on, nothing is stored and what the user typed stays in the scratch rows.
    void serialNumbersFollowTheSwitch_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("switched on") << true;
        QTest::newRow("switched off") << false;
    }
    // The same document is posted with the switch on and off. It has to be accepted both times, as
    // a serial number typed while the switch is off is no reason to refuse.
    void serialNumbersFollowTheSwitch()
    {
        QFETCH(bool, enabled);
        // The switch is a stored parameter holding text, so it is written as "1" or "0" before the
        // insert reads it.
        f.parameter(QStringLiteral("SerialNo_Enable"), enabled ? QStringLiteral("1") : QStringLiteral("0"));
        // The net of 35 is 2 × 10 + 3 × 5, the sum of the two lines below. The VAT of 8.4 is 24 %
        // of it and plays no part in the check of net against lines.
        const qint64 v = f.postHeader(f.db(), f.co.company, f.salesCode, f.co.storage1, f.customer, QStringLiteral("35"), QStringLiteral("8.4"), f.date);
        const qint64 l1 = f.line(v, f.product1, QStringLiteral("2"), QStringLiteral("10"));
        f.line(v, f.product2, QStringLiteral("3"), QStringLiteral("5"));
        // A serial number finds its line through the static id, not the row id. Giving each line
        // its own id as static id makes l1 usable for both.
        f.db().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET VoucherDetail_StaticID = VoucherDetail_id"));
        // The stored time carries a day of its own, 20 March. The check at the end expects the
        // document's date with 14:35:20, so it fails if the whole timestamp is copied as it is.
        f.db().exec(QStringLiteral("UPDATE Vouchers SET voucher_time = :t WHERE Voucher_id = :v"),
                    {{QStringLiteral("t"), QDateTime(QDate(2026, 3, 20), QTime(14, 35, 20))}, {QStringLiteral("v"), v}});
        f.db().exec(QStringLiteral("INSERT INTO VouchersSNsTemp (VoucherSN_user_id, VoucherSN_VoucherDetail_StaticID, VoucherSN_Product_id, VoucherSN_SerialNumber)"
                                   " VALUES (:u, :l, :p, 'SN-1')"),
                    {{QStringLiteral("u"), f.co.user}, {QStringLiteral("l"), l1}, {QStringLiteral("p"), f.product1}});
        QCOMPARE(f.insert(v).returnValue, 1);
        const Binds b{{QStringLiteral("v"), v}};
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersSNs WHERE VoucherSN_Voucher_StaticID = :v"), b), enabled ? 1 : 0);
        // The move works as a pair: with the switch on the row leaves the scratch table and
        // appears in the stored one, with it off neither table changes.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersSNsTemp")), enabled ? 0 : 1);
        if (enabled) {
            const QVariant at = f.db().scalar(QStringLiteral("SELECT VoucherSN_Date FROM VouchersSNs WHERE VoucherSN_Voucher_StaticID = :v"), b);
            QCOMPARE(at.toDateTime(), QDateTime(f.date, QTime(14, 35, 20))); // the document's day, the time it was stored
        }
    }

    // One document that uses each side table at once: lines, charges, additional data and serial
    // numbers. It is the broadest check that a single insert moves the whole slot and posts the
    // matching ledger and stock rows.
    void storedDocumentHoldsTheSlotAndItsPostings()
    {
        f.parameter(QStringLiteral("SerialNo_Enable"), QStringLiteral("1"));
        const qint64 v = f.postHeader(f.db(), f.co.company, f.salesCode, f.co.storage1, f.customer, QStringLiteral("35"), QStringLiteral("8.4"), f.date);
        // The id is kept because the serial numbers below have to point at this line.
        const qint64 l1 = f.line(v, f.product1, QStringLiteral("2"), QStringLiteral("10"));
        f.line(v, f.product2, QStringLiteral("3"), QStringLiteral("5"));
        // A blank line, as the entry grid leaves at its end. The count of 2 stored lines below
        // shows that it is dropped.
        f.line(v, 0, QStringLiteral("0"), QStringLiteral("0"));
        f.db().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET VoucherDetail_StaticID = VoucherDetail_id"));
        // The charge does not change the header's net or total in this test. It matters only for
        // the turnover, which must come out 2.5 lower than the net.
        addCharge(0, QStringLiteral("2.5"));
        f.db().exec(QStringLiteral("INSERT INTO VouchersAddsTemp (VoucherAdd_user_id, VoucherAdd_PONumber) VALUES (:u, 'PO-7')"), {{QStringLiteral("u"), f.co.user}});
        // Two serial numbers belong to the first line and the third refers to -5, which is no
        // line's static id. The orphan must not be stored, yet it must not stay in the scratch
        // table either: 2 rows are stored and 0 remain.
        for (const char *sn : {"SN-1", "SN-2", "SN-orphan"})
            f.db().exec(QStringLiteral("INSERT INTO VouchersSNsTemp (VoucherSN_user_id, VoucherSN_VoucherDetail_StaticID, VoucherSN_Product_id, VoucherSN_SerialNumber)"
                                       " VALUES (:u, :l, :p, :s)"),
                        {{QStringLiteral("u"), f.co.user},
                         {QStringLiteral("l"), QByteArray(sn) == "SN-orphan" ? -5 : l1},
                         {QStringLiteral("p"), f.product1},
                         {QStringLiteral("s"), QString::fromLatin1(sn)}});
        // Another slot of the same user is not touched.
        f.line(f.db(), f.co.user, QStringLiteral("other"), v, f.product1, QStringLiteral("9"), QStringLiteral("1"));

        const ProcResult r = f.insert(v);
        QCOMPARE(r.returnValue, 1);
        QCOMPARE(header(v, QStringLiteral("voucher_number")).toInt(), 1);
        // A new document's static id is its own header id. An edit later keeps that static id
        // under another header id, which is why the charge, addition and serial rows are looked up
        // by it.
        QCOMPARE(header(v, QStringLiteral("Voucher_StaticID")).toLongLong(), v);
        // The lines are counted by document and storage together, so a line stored without the
        // header's storage would be missing from the 2.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetails WHERE voucherdetail_voucher_id = :v AND voucherdetail_storage_id = :s"),
                         {{QStringLiteral("v"), v}, {QStringLiteral("s"), f.co.storage1}}),
                 2);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersCharges WHERE vouchercharge_voucherstatic_id = :v"), {{QStringLiteral("v"), v}}), 1);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT VoucherAdd_PONumber FROM VouchersAdds WHERE VoucherAdd_VoucherStatic_id = :v"), {{QStringLiteral("v"), v}})
                     .toString(),
                 QStringLiteral("PO-7"));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersSNs WHERE VoucherSN_Voucher_StaticID = :v"), {{QStringLiteral("v"), v}}), 2);
        // Called without a name, scratchRows looks at the slot the document came from; the row in
        // the slot named "other" is checked separately and must still be there.
        QCOMPARE(f.scratchRows(), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersSNsTemp")), 0);
        QCOMPARE(f.scratchRows(QStringLiteral("other")), 1);

        // Ledger: debit of the total; turnover of the net less the charge that is not turnover.
        QCOMPARE(f.balance(f.customer), Money::fromString(u"43.4"));
        // 35 net less the charge of 2.5 gives 32.5. VAT is no part of it, while the balance above
        // includes it: 35 + 8.4 = 43.4.
        QCOMPARE(f.money(QStringLiteral("SELECT Customer_sumTziros FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), f.customer}}),
                 Money::fromString(u"32.5"));
        // count() returns whatever single whole number the query yields. Here it reads the
        // document number on the ledger row, so the 1 is number 1 and not one row.
        QCOMPARE(f.count(QStringLiteral("SELECT CustomerTransaction_VoucherNumber FROM CustomersTransactions WHERE CustomerTransaction_Voucher_ID = :v"),
                         {{QStringLiteral("v"), v}}),
                 1);
        // The header keeps the customer's balance from just before and just after the posting.
        // Their difference, 43.4 - 0, is the amount this document added.
        QCOMPARE(Money::fromVariant(header(v, QStringLiteral("Voucher_old_Customer_Balance"))), Money());
        QCOMPARE(Money::fromVariant(header(v, QStringLiteral("Voucher_new_Customer_Balance"))), Money::fromString(u"43.4"));
        // Cost of the goods: 2 × 4.5 + 3 × 10.
        QCOMPARE(Money::fromVariant(header(v, QStringLiteral("Voucher_NetCost"))), Money(39));
        // Stock: one outgoing movement per line.
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(-2));
        QCOMPARE(f.stock(f.product2, f.co.storage1), Money(-3));
        // The condition on the line id matters because cancelling, conversions and reports can
        // only trace a movement to its line through that column; a movement without it would be
        // missing from the 2.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Voucher_ID = :v"
                                        " AND StorageTransaction_VoucherDetail_ID IS NOT NULL"),
                         {{QStringLiteral("v"), v}}),
                 2);
        // The header cannot be posted twice.
        QVERIFY_THROWS_EXCEPTION(DbError, f.insert(v));
    }

    // Each line's movement row and the stock rows, whatever the kind's sides, for a document
    // that names each product once and for one that names a product twice.
    void stockMovementsCarryTheirLines_data()
    {
        // flag2 is the sign on a kind's incoming side and flag3 the sign on its outgoing side; an
        // empty text leaves that side unset.
        QTest::addColumn<QString>("flag2");
        QTest::addColumn<QString>("flag3");
        QTest::addColumn<bool>("repeated");
        // A minus turns a side round: a minus on the outgoing side counts as an import and a minus
        // on the incoming side as an export. The five kinds cover both directions, each reached in
        // two ways, and the kind that does both at once.
        const QList<std::array<const char *, 3>> kinds{{"out", "", "+"}, {"in", "+", ""}, {"in by a minus out", "", "-"},
                                                       {"out by a minus in", "-", ""}, {"both sides", "+", "+"}};
        // Five kinds, each with and without a repeated product, make ten rows. The repeated
        // product matters because two movements then have to add up in a single stock row.
        for (const auto &k : kinds)
            for (bool repeated : {false, true})
                QTest::addRow("%s%s", k[0], repeated ? ", a product twice" : "") << QString::fromLatin1(k[1]) << QString::fromLatin1(k[2]) << repeated;
    }

    void stockMovementsCarryTheirLines()
    {
        QFETCH(QString, flag2);
        QFETCH(QString, flag3);
        QFETCH(bool, repeated);
        // Only the sides that are set go into the list. Calling at(0) on an empty text would be
        // out of range, hence the checks before it.
        QList<QPair<int, QChar>> flags;
        if (!flag2.isEmpty())
            flags << qMakePair(2, flag2.at(0));
        if (!flag3.isEmpty())
            flags << qMakePair(3, flag3.at(0));
        // The kind f.stockOut keeps its id while its direction changes, so the sales code needs no
        // update and each movement is still expected to name this kind.
        f.setFlags(f.stockOut, flags);
        // The expected direction is worked out here independently of the database. For "both
        // sides" in and out are both true, so quantities are imported and exported while the stock
        // itself stays at 0.
        const bool in = flag2 == QLatin1String("+") || flag3 == QLatin1String("-");
        const bool out = flag3 == QLatin1String("+") || flag2 == QLatin1String("-");

        // Amounts are kept as text so that the same characters feed both the scratch row and the
        // expected Money value.
        struct Line {
            qint64 product;
            const char *qty, *price, *net, *finalPrice;
        };
        // The first line follows the usual sums: 3 × 5 less 5 % is 14.25, and with 24 % VAT 17.67.
        // The second has a net of 25 with no discount taken off, although the update below gives
        // it 5 % too. The movement must therefore copy the line's figures and not recompute them.
        // The later product stands first so that line order and product order are not the same
        // thing.
        QList<Line> lines{{f.product2, "3", "5", "14.25", "17.67"}, {f.product1, "2.5", "10", "25", "31"}};
        if (repeated)
            lines << Line{f.product2, "1", "5", "5", "6.2"};
        // The header's net is summed from the lines to pass the totals check: 14.25 + 25 = 39.25,
        // or 44.25 with the repeated line.
        Money net;
        for (const Line &l : lines)
            net += Money::fromString(QString::fromLatin1(l.net));
        const qint64 v = f.sale(net.toString(4));
        for (const Line &l : lines)
            f.line(f.db(), f.co.user, QString(), v, l.product, QString::fromLatin1(l.qty), QString::fromLatin1(l.price), QString::fromLatin1(l.net),
                   QString::fromLatin1(l.finalPrice));
        // These columns are not arguments of the fixture's line(), so they are set in one update.
        // Each gets a value that can be recognised in the movement: 5, 24 and twice the quantity.
        f.db().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_discountpercentage = 5, voucherdetail_vatstate_percentage = 24,"
                                   " voucherdetail_convertedQ = voucherdetail_quantity * 2"));
        QCOMPARE(f.insert(v).returnValue, 1);

        // The join goes through the movement's line id, so a movement with a missing or wrong id
        // drops out and the row count below fails. Sorting by the movement's own id shows the
        // order in which the movements were written.
        const ResultSet rows = ResultSet::fromQuery(f.db().exec(
            QStringLiteral("SELECT d.VoucherDetail_id, t.StorageTransaction_Product_ID, t.StorageTransaction_ProductDescription, t.StorageTransaction_ProductQuantity,"
                           " t.StorageTransaction_ProductPrice, t.StorageTransaction_ProductDiscount, t.StorageTransaction_NetValue, t.StorageTransaction_FinalPrice,"
                           " t.StorageTransaction_Vatstate_Percentage, t.StorageTransaction_ConvertedQ, t.StorageTransaction_ProductImportQuantity,"
                           " t.StorageTransaction_ProductExportQuantity, t.StorageTransaction_ProductImportValue, t.StorageTransaction_ProductExportValue,"
                           " t.StorageTransaction_ShopStorage_ID, t.StorageTransaction_Customer_ID, t.StorageTransaction_VoucherNumber,"
                           " t.StorageTransaction_Transaction_ID, t.StorageTransaction_Date, t.StorageTransaction_Company_id, t.StorageTransaction_ProductLot_id,"
                           " t.StorageTransaction_User_id"
                           " FROM StoragesTransactions t JOIN VouchersDetails d ON d.VoucherDetail_id = t.StorageTransaction_VoucherDetail_ID"
                           " WHERE t.StorageTransaction_Voucher_ID = :v ORDER BY t.StorageTransaction_id"),
            {{QStringLiteral("v"), v}}));
        QCOMPARE(rows.rowCount(), int(lines.size()));
        auto m = [](const QVariant &x) { return Money::fromVariant(x); };
        // Expected totals per product are gathered while the rows are read, because a product
        // named twice has two movements but one stock row. operator[] starts a new product from a
        // default Money.
        QMap<qint64, Money> moved, imported, exported;
        qint64 lastLine = 0;
        // Row i is compared with line i as entered, so a right set of movements in the wrong order
        // fails as well. The column numbers below follow the SELECT list above, and a column added
        // there shifts them.
        for (int i = 0; i < rows.rowCount(); ++i) {
            const QVariantList &r = rows.rows.at(i);
            const Line &l = lines.at(i);
            const Money q = Money::fromString(QString::fromLatin1(l.qty)), n = Money::fromString(QString::fromLatin1(l.net));
            // Line ids have to rise strictly, which also rules out two movements that share a
            // line. This matters for the repeated product, where the product alone cannot tell the
            // two rows apart.
            QVERIFY2(r.at(0).toLongLong() > lastLine, "movements follow the lines' order");
            lastLine = r.at(0).toLongLong();
            QCOMPARE(r.at(1).toLongLong(), l.product);
            // The description is the line's own text, which the fixture builds from the product
            // id. It is stored on the movement and not looked up later.
            QCOMPARE(r.at(2).toString(), QStringLiteral("Είδος %1").arg(l.product));
            QCOMPARE(m(r.at(3)), q);
            QCOMPARE(m(r.at(4)), Money::fromString(QString::fromLatin1(l.price)));
            QCOMPARE(m(r.at(5)), Money(5));
            QCOMPARE(m(r.at(6)), n);
            QCOMPARE(m(r.at(7)), Money::fromString(QString::fromLatin1(l.finalPrice)));
            QCOMPARE(m(r.at(8)), Money(24));
            QCOMPARE(m(r.at(9)), q * 2);
            // The side that the kind does not use must hold 0. The plain quantity and net value
            // above are filled in either way and do not show the direction.
            QCOMPARE(m(r.at(10)), in ? q : Money());
            QCOMPARE(m(r.at(11)), out ? q : Money());
            QCOMPARE(m(r.at(12)), in ? n : Money());
            QCOMPARE(m(r.at(13)), out ? n : Money());
            QCOMPARE(r.at(14).toLongLong(), f.co.storage1);
            QCOMPARE(r.at(15).toLongLong(), f.customer);
            // The movement stores the document number as text, hence the comparison with "1".
            QCOMPARE(r.at(16).toString(), QStringLiteral("1"));
            QCOMPARE(r.at(17).toLongLong(), f.stockOut);
            // Only the first ten characters are compared, so a time part after the date does not
            // matter.
            QCOMPARE(r.at(18).toString().left(10), QStringLiteral("2026-03-14"));
            QCOMPARE(r.at(19).toLongLong(), f.co.company);
            // No lot was given on the lines, and the movement has to say so with NULL and not with
            // 0.
            QVERIFY(r.at(20).isNull());
            QCOMPARE(r.at(21).toLongLong(), f.co.user);
            // For the outgoing kind with the repeated product, product2 comes to -3 - 1 = -4, with
            // 0 imported and 4 exported. For "both sides" it comes to 0, with 4 on each side.
            moved[l.product] += (in ? q : Money()) - (out ? q : Money());
            imported[l.product] += in ? q : Money();
            exported[l.product] += out ? q : Money();
        }
        // The stock row starts from nothing in this test, so its figures must equal the sums of
        // the movements. No order or reservation exists, which is why the free quantity follows
        // the quantity exactly.
        for (auto it = moved.cbegin(); it != moved.cend(); ++it) {
            const Binds b{{QStringLiteral("p"), it.key()}, {QStringLiteral("s"), f.co.storage1}};
            QCOMPARE(f.stock(it.key(), f.co.storage1), *it);
            QCOMPARE(f.money(QStringLiteral("SELECT prodStorage_FreeQuantity FROM ProductsStorages WHERE prodStorage_product_id = :p AND prodStorage_storage_id = :s"), b),
                     *it);
            QCOMPARE(f.money(QStringLiteral("SELECT prodStorage_ImportQuantity FROM ProductsStorages WHERE prodStorage_product_id = :p AND prodStorage_storage_id = :s"), b),
                     imported.value(it.key()));
            QCOMPARE(f.money(QStringLiteral("SELECT prodStorage_ExportQuantity FROM ProductsStorages WHERE prodStorage_product_id = :p AND prodStorage_storage_id = :s"), b),
                     exported.value(it.key()));
            // The product's own figures move with its stock row.
            const Binds pb{{QStringLiteral("p"), it.key()}};
            // Each product moved in a single storage here, so the totals on the product itself
            // have to match those of its one stock row.
            QCOMPARE(f.money(QStringLiteral("SELECT product_TotalQuantity FROM Products WHERE product_id = :p"), pb), *it);
            QCOMPARE(f.money(QStringLiteral("SELECT product_freeQuantity FROM Products WHERE product_id = :p"), pb), *it);
            QCOMPARE(f.money(QStringLiteral("SELECT product_SumImport FROM Products WHERE product_id = :p"), pb), imported.value(it.key()));
            QCOMPARE(f.money(QStringLiteral("SELECT product_SumExport FROM Products WHERE product_id = :p"), pb), exported.value(it.key()));
        }
    }

    // Postings that create the same new stock rows must take them in one order, or two of
    // them can each hold the row the other waits for.
    void newStockRowsAreCreatedInKeyOrder()
    {
        // The third product is created after the fixture's two, and the lines are entered in the
        // order p3, product2, product1. If rows were created in the order of the lines, the list
        // read back below would come out differently.
        const qint64 p3 = f.product(QStringLiteral("P3"), QStringLiteral("1"));
        // Three lines of 1 at 2 each make 6.
        const qint64 v = f.sale(QStringLiteral("6"));
        for (qint64 p : {p3, f.product2, f.product1})
            f.line(v, p, QStringLiteral("1"), QStringLiteral("2"));
        QCOMPARE(f.insert(v).returnValue, 1);
        // The stock rows' own ids grow as rows are inserted, so sorting by them reveals the order
        // of creation. The list covers the whole storage, so a stock row that existed before the
        // posting would upset it.
        const ResultSet rows = ResultSet::fromQuery(
            f.db().exec(QStringLiteral("SELECT prodStorage_product_id FROM ProductsStorages WHERE prodStorage_storage_id = :s ORDER BY prodStorage_id"),
                        {{QStringLiteral("s"), f.co.storage1}}));
        QList<qint64> created;
        for (const QVariantList &r : rows.rows)
            created << r.at(0).toLongLong();
        // The expected order is sorted here and not written down, so the test does not depend on
        // how the fixture hands out product ids.
        QList<qint64> sorted{f.product1, f.product2, p3};
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(created, sorted);
    }

    // A single sale line causes three kinds of movement: the sale out of the first storage, the
    // transfer into the second, and the use of components for production.
    void transferAndProductionPostTheirOwnMovements()
    {
        // The transfer kind has the incoming side set, so the goods arrive in the target storage.
        // The production kind has the outgoing side set, so it takes components out.
        const qint64 transferIn = f.kind(3, QStringLiteral("ΜΕΤ"), {{2, u'+'}});
        const qint64 produce = f.kind(3, QStringLiteral("ΠΑΡ"), {{3, u'+'}});
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_storageTransaction2transfer_id = :t,"
                                   " vouchercode_storageTransaction2Production_id = :p WHERE vouchercode_id = :c"),
                    {{QStringLiteral("t"), transferIn}, {QStringLiteral("p"), produce}, {QStringLiteral("c"), f.salesCode}});
        // One unit of product1 takes 2.5 units of the component, so the 4 units sold below use up
        // 10.
        f.db().exec(QStringLiteral("INSERT INTO ProductsElements (ProductElement_Product_id, ProductElement_RealProduct_id, ProductElement_Quantity)"
                                   " VALUES (:p, :c, 2.5)"),
                    {{QStringLiteral("p"), f.product1}, {QStringLiteral("c"), f.component}});
        const qint64 v = f.sale(QStringLiteral("40"));
        // The target storage is a column of the header; the transfer kind on the voucher code only
        // says how the movement there is posted.
        f.db().exec(QStringLiteral("UPDATE Vouchers SET voucher_shopstorage2Transfer_id = :s WHERE Voucher_id = :v"),
                    {{QStringLiteral("s"), f.co.storage2}, {QStringLiteral("v"), v}});
        f.line(v, f.product1, QStringLiteral("4"), QStringLiteral("10"));
        QCOMPARE(f.insert(v).returnValue, 1);
        // The goods leave storage1 once (-4) and arrive in storage2 (+4), while the component
        // falls by 4 × 2.5 = 10 in storage1. Production touches the component and leaves product1
        // at -4.
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(-4));
        QCOMPARE(f.stock(f.product1, f.co.storage2), Money(4));
        QCOMPARE(f.stock(f.component, f.co.storage1), Money(-10));
        // The text marks the movement as one the posting created by itself. The query expects a
        // single movement of the component.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT StorageTransaction_info FROM StoragesTransactions WHERE StorageTransaction_Product_ID = :p"),
                               {{QStringLiteral("p"), f.component}})
                     .toString(),
                 QStringLiteral("ΠΑΡΑΓΩΓΗ - Δημιουργήθηκε αυτόματα"));
    }

    void numberingFollowsCodeShopAndGroup()
    {
        // Two sales codes of one group in shop 1 share a counter.
        const qint64 a = f.voucherCode(1, QStringLiteral("ΑΠΥ"), f.stockOut, f.saleKind, 7);
        // The last argument, 7, is the numbering group. Sharing it is what ties the two codes'
        // counters together.
        const qint64 b = f.voucherCode(1, QStringLiteral("ΑΛΠ"), f.stockOut, f.saleKind, 7);
        // Posts a one-line document of 5 and hands back the number it received. The storage
        // decides the shop and so the counter that is used.
        auto post = [&](qint64 code, qint64 storage) {
            const qint64 v = f.postHeader(f.db(), f.co.company, code, storage, f.customer, QStringLiteral("5"), QStringLiteral("0"), f.date);
            f.line(v, f.product1, QStringLiteral("1"), QStringLiteral("5"));
            const ProcResult r = f.insert(v);
            return r.returnValue == 1 ? header(v, QStringLiteral("voucher_number")).toLongLong() : -r.returnValue;
        };
        QCOMPARE(post(a, f.co.storage1), 1);
        // Code b has posted nothing yet, but its counter has already moved to 2 with a's document.
        // After b takes number 2, a's counter stands at 3 in the same way.
        QCOMPARE(f.counter(b, f.co.shop1), 2);
        QCOMPARE(post(b, f.co.storage1), 2);
        QCOMPARE(f.counter(a, f.co.shop1), 3);
        QCOMPARE(post(a, f.co.storage2), 1); // another shop, its own counter
        // The fixture's own sales code is outside group 7. It starts at 1 in the same shop
        // although the group has already reached 3 there.
        QCOMPARE(post(f.salesCode, f.co.storage1), 1);

        // A plain purchase keeps the typed number; the purchase-order code is numbered.
        auto buy = [&](qint64 code, int typed) {
            // The typed number is written on the header before the insert. Whether it survives
            // depends on the code: a plain purchase keeps it, an order replaces it.
            const qint64 v = f.postHeader(f.db(), f.co.company, code, f.co.storage1, f.supplier, QStringLiteral("5"), QStringLiteral("0"), f.date, typed);
            f.line(v, f.product1, QStringLiteral("1"), QStringLiteral("5"));
            return f.insert(v).returnValue == 1 ? header(v, QStringLiteral("voucher_number")).toLongLong() : -1;
        };
        QCOMPARE(buy(f.purchaseCode, 4711), 4711);
        QCOMPARE(buy(f.purchaseCode, 4711), 4711); // two suppliers' invoices may share a number
        // What makes this code a purchase order is the parameter below, not the code's type, which
        // is the same 2 as a purchase. The parameter holds a comma-separated list, and the match
        // on its second entry shows that the whole list is read. With 0 for both kinds the
        // document posts neither stock nor ledger.
        const qint64 order = f.voucherCode(2, QStringLiteral("ΠΑΡ-ΠΡ"), 0, 0);
        f.parameter(QStringLiteral("DefaultBuysOrderVoucherCode_code"), QStringLiteral("ΧΧΧ,ΠΑΡ-ΠΡ"));
        // The typed 99 gives way to the counter both times, so the orders are 1 and 2 and the
        // counter ends at 3.
        QCOMPARE(buy(order, 99), 1);
        QCOMPARE(buy(order, 99), 2);
        QCOMPARE(f.counter(order, f.co.shop1), 3);
    }

    // The last defence against a duplicate number is in the database: even when the counter offers
    // a used number, the second document cannot be stored under it.
    void storedNumberCannotRepeat()
    {
        const qint64 v = storedSale(QStringLiteral("1"), QStringLiteral("3"));
        QCOMPARE(header(v, QStringLiteral("voucher_number")).toInt(), 1);
        // A header typed with the same number, and an edit copy, are not documents yet.
        const qint64 typed = f.postHeader(f.db(), f.co.company, f.salesCode, f.co.storage1, f.customer, QStringLiteral("3"), QStringLiteral("0"), f.date, 1);
        const qint64 copy = editCopy(v, QStringLiteral("3"));
        // Writing these two headers is itself the check. Both carry the number 1 of the stored
        // sale, and either would have thrown if the rule applied to headers that are not yet
        // documents.
        QVERIFY(typed > 0 && copy > 0);
        // Someone who sets the counter back cannot store a second document number 1.
        f.db().exec(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_number = 1"));
        f.line(typed, f.product1, QStringLiteral("1"), QStringLiteral("3"));
        // The counter offers 1 again and the stored sale already has it. This ends in an exception
        // and not in a return code, unlike the refusals with numbers of their own.
        QVERIFY_THROWS_EXCEPTION(DbError, f.insert(typed));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"), {{QStringLiteral("v"), typed}}), 0);
        // Only the first sale's 3 is on the balance and the failed document has no stored lines,
        // so the collision undid the work done before it.
        QCOMPARE(f.balance(f.customer), Money(3));
    }

    void documentFromSeveralRelatesToItself()
    {
        const qint64 v = f.sale(QStringLiteral("5"));
        // -999 is the value the header carries in the related-document column in this case. It is
        // no document's id, so the ledger row must not repeat it.
        f.db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_sxetiko_id = -999 WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}});
        f.line(v, f.product1, QStringLiteral("1"), QStringLiteral("5"));
        QCOMPARE(f.insert(v).returnValue, 1);
        // There is one ledger row, and count() reads the related document's id from it. It has to
        // be the document's own id.
        QCOMPARE(f.count(QStringLiteral("SELECT CustomerTransaction_SxetikoVoucher_id FROM CustomersTransactions")), v);
    }

    void loadingBringsTheDocumentBack_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("lineValue");
        QTest::addColumn<bool>("keepsStatic");
        // The stored line has 10 units at 10, of which 4 are marked as converted. An edit brings
        // back the full 10 and 100. A conversion brings 10 - 4 = 6 units worth 60. A new document
        // from the current one ignores what was converted. Only the edit keeps the line's static
        // id, as it is still the same line.
        QTest::newRow("edit") << 1 << "10" << "100" << true;
        QTest::newRow("conversion: what is left") << 2 << "6" << "60" << false;
        QTest::newRow("new from current") << 4 << "10" << "100" << false;
    }
    void loadingBringsTheDocumentBack()
    {
        QFETCH(int, type);
        QFETCH(QString, quantity);
        QFETCH(QString, lineValue);
        QFETCH(bool, keepsStatic);
        // The parameter sets how many lines the slot should show. One line is loaded, so four
        // blank ones have to be added to reach 5.
        f.parameter(QStringLiteral("InsertToDetailsTemp"), QStringLiteral("5"));
        f.parameter(QStringLiteral("SerialNo_Enable"), QStringLiteral("1"));
        const qint64 v = f.sale(QStringLiteral("100"));
        const qint64 l = f.line(v, f.product1, QStringLiteral("10"), QStringLiteral("10"));
        // The serial number below refers to the line by static id, so the line needs a known one
        // before it is stored.
        f.db().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET VoucherDetail_StaticID = :l"), {{QStringLiteral("l"), l}});
        f.db().exec(QStringLiteral("INSERT INTO VouchersSNsTemp (VoucherSN_user_id, VoucherSN_VoucherDetail_StaticID, VoucherSN_SerialNumber) VALUES (:u, :l, 'A1')"),
                    {{QStringLiteral("u"), f.co.user}, {QStringLiteral("l"), l}});
        QCOMPARE(f.insert(v).returnValue, 1);
        // Set on the stored line after the posting, as if another document had already taken over
        // 4 of the 10 units.
        f.db().exec(QStringLiteral("UPDATE VouchersDetails SET voucherdetail_convertedQ = 4"));
        // An edit is loaded back under the document's own header, while the other two types fill a
        // header that is new and still empty.
        const qint64 target = type == 1 ? v : f.sale(QStringLiteral("0"));

        const ProcResult r = edit(v, target, type);
        // The count covers the stored document's lines; the blank lines added to the slot are not
        // part of it.
        QCOMPARE(r.output(QStringLiteral("@RowNumber")).toInt(), 1);
        const ResultSet rows = ResultSet::fromQuery(f.db().exec(
            QStringLiteral("SELECT voucherdetail_voucher_id, voucherdetail_quantity, voucherdetail_finalPrice, VoucherDetail_StaticID, voucherdetail_oldStaticID,"
                           " voucherdetail_convertedQ, VoucherDetail_id FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u ORDER BY VoucherDetail_id"),
            {{QStringLiteral("u"), f.co.user}}));
        QCOMPARE(rows.rowCount(), 5); // padded to the user's number of lines
        QCOMPARE(rows.value(0, QStringLiteral("voucherdetail_voucher_id")).toLongLong(), target);
        QCOMPARE(Money::fromVariant(rows.value(0, QStringLiteral("voucherdetail_quantity"))), Money::fromString(quantity));
        QCOMPARE(Money::fromVariant(rows.value(0, QStringLiteral("voucherdetail_finalPrice"))), Money::fromString(lineValue));
        // The 4 converted units belong to the stored line. An edit must keep them, while a line of
        // a new document starts with nothing converted.
        QCOMPARE(Money::fromVariant(rows.value(0, QStringLiteral("voucherdetail_convertedQ"))), type == 1 ? Money(4) : Money());
        const qint64 lineStatic = rows.value(0, QStringLiteral("VoucherDetail_StaticID")).toLongLong();
        QCOMPARE(lineStatic == l, keepsStatic);
        // A copied line gets a new static id and remembers its source in
        // voucherdetail_oldStaticID. An edited line is its own source, so the column reads as 0.
        QCOMPARE(rows.value(0, QStringLiteral("voucherdetail_oldStaticID")).toLongLong(), keepsStatic ? 0 : l);
        // The blank lines added as padding are included. The user may fill them in, and serial
        // numbers then need a static id to refer to.
        for (int i = 0; i < rows.rowCount(); ++i) // every line has a static id of its own
            QVERIFY(rows.value(i, QStringLiteral("VoucherDetail_StaticID")).toLongLong() != 0);
        // The serial number follows its line.
        QCOMPARE(f.count(QStringLiteral("SELECT VoucherSN_VoucherDetail_StaticID FROM VouchersSNsTemp")), lineStatic);
    }

    // A line with nothing left to convert must not appear in the slot at all, not even with
    // quantity 0.
    void conversionSkipsLinesFullyConverted()
    {
        const qint64 v = f.sale(QStringLiteral("20"));
        f.line(v, f.product1, QStringLiteral("1"), QStringLiteral("10"));
        f.line(v, f.product2, QStringLiteral("1"), QStringLiteral("10"));
        QCOMPARE(f.insert(v).returnValue, 1);
        // One of one unit is converted, so 1 - 1 = 0 is left on the first line; the second is
        // untouched.
        f.db().exec(QStringLiteral("UPDATE VouchersDetails SET voucherdetail_convertedQ = 1 WHERE voucherdetail_product_id = :p"), {{QStringLiteral("p"), f.product1}});
        const qint64 target = f.sale(QStringLiteral("0"));
        // The result is 2 although a single line is loaded: the count takes in the line that was
        // skipped. The padding parameter is not set here, so the slot holds exactly that one row.
        QCOMPARE(edit(v, target, 2).output(QStringLiteral("@RowNumber")).toInt(), 2);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp")), 1);
        // count() reads the product id of the one remaining row, which must be the line that was
        // not converted.
        QCOMPARE(f.count(QStringLiteral("SELECT voucherdetail_product_id FROM VouchersDetailsTemp")), f.product2);
    }

    // Stored lines are told apart by their ids and static ids (serial numbers, conversions and
    // edits refer to them): a new document's lines take ids no line ever had, even one of a
    // document since deleted, and a line without a static id gets its own id as static id.
    void newLinesTakeIdsNoLineHadBefore_data()
    {
        QTest::addColumn<bool>("deleteEarlier");
        QTest::addColumn<bool>("givenStaticId");
        QTest::newRow("after a stored document") << false << false;
        QTest::newRow("after a deleted document") << true << false;
        QTest::newRow("after a deleted document, a line with its static id") << true << true;
    }
    // Stores five lines, may delete them again, and then stores two more, whose ids must lie above
    // the earlier ones in each case.
    void newLinesTakeIdsNoLineHadBefore()
    {
        QFETCH(bool, deleteEarlier);
        QFETCH(bool, givenStaticId);
        const qint64 earlier = f.sale(QStringLiteral("50"));
        // The products alternate, three lines of product1 and two of product2, and 5 × 10 makes
        // the header's 50.
        for (int i = 0; i < 5; ++i)
            f.line(earlier, i % 2 ? f.product2 : f.product1, QStringLiteral("1"), QStringLiteral("10"));
        QCOMPARE(f.insert(earlier).returnValue, 1);
        // Read before the deletion. Afterwards the table is empty, and an id worked out from its
        // current maximum would start again at a low value.
        const qint64 highest = f.count(QStringLiteral("SELECT MAX(VoucherDetail_id) FROM VouchersDetails"));
        if (deleteEarlier) {
            const Params p{{QStringLiteral("@User_id"), f.co.user}, {QStringLiteral("@Voucher_id"), earlier}};
            // Cancelling must come first, because a posted document cannot be deleted.
            QCOMPARE(f.db().call(QStringLiteral("Voucher_Cancel"), p).returnValue, 1);
            QCOMPARE(f.db().call(QStringLiteral("Voucher_Delete"), p).returnValue, 1);
            QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetails")), 0);
        }
        const qint64 v = f.sale(QStringLiteral("30"));
        // A value far from the ids this test produces, so a static id that was kept cannot be
        // mistaken for one taken from the row id.
        const qint64 kept = 777777;
        const qint64 first = f.line(v, f.product1, QStringLiteral("1"), QStringLiteral("10"));
        // The quantity of 2 tells this line from the first, and 10 + 20 makes the header's 30.
        f.line(v, f.product2, QStringLiteral("2"), QStringLiteral("10"));
        if (givenStaticId)
            f.db().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET VoucherDetail_StaticID = :s WHERE VoucherDetail_id = :l"),
                        {{QStringLiteral("s"), kept}, {QStringLiteral("l"), first}});
        QCOMPARE(f.insert(v).returnValue, 1);
        const ResultSet lines = ResultSet::fromQuery(f.db().exec(QStringLiteral("SELECT VoucherDetail_id, VoucherDetail_StaticID, voucherdetail_quantity"
                                                                                " FROM VouchersDetails WHERE voucherdetail_voucher_id = :v ORDER BY VoucherDetail_id"),
                                                                 {{QStringLiteral("v"), v}}));
        QCOMPARE(lines.rowCount(), 2);
        // Strictly above the earlier maximum. Equal would already mean that an id is used a second
        // time.
        QVERIFY(lines.rows.at(0).at(0).toLongLong() > highest);
        // The lines of one document get consecutive ids in the order of the slot.
        QCOMPARE(lines.rows.at(1).at(0).toLongLong(), lines.rows.at(0).at(0).toLongLong() + 1);
        QCOMPARE(Money::fromVariant(lines.rows.at(0).at(2)), Money(1)); // the slot's order
        // A static id that is already given has to survive, since other rows may refer to it. The
        // second line never has one, so it takes its own id in each data row.
        QCOMPARE(lines.rows.at(0).at(1).toLongLong(), givenStaticId ? kept : lines.rows.at(0).at(0).toLongLong());
        QCOMPARE(lines.rows.at(1).at(1).toLongLong(), lines.rows.at(1).at(0).toLongLong());
        // Each movement names its own line.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions s JOIN VouchersDetails d ON d.VoucherDetail_id = s.StorageTransaction_VoucherDetail_ID"
                                        " AND d.voucherdetail_product_id = s.StorageTransaction_Product_ID WHERE d.voucherdetail_voucher_id = :v"),
                         {{QStringLiteral("v"), v}}),
                 2);
    }

    // The entry form's store writes the header and posts it in one step: a header value its
    // column cannot hold is refused with the same text on both engines, and nothing is kept
    // but the typed lines.
    void storeNewRefusesWhatTheHeaderCannotHold_data()
    {
        // Each row replaces one header value with one that its column cannot take. The expected
        // texts come from ColumnLimits, so the test follows the wording used by the program and
        // does not repeat it.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        const QString info = QStringLiteral("voucher_info");
        // 1001 characters against a limit of 1000, the smallest excess possible.
        QTest::newRow("text one longer") << info << QVariant(QString(1001, u'Ω')) << ColumnLimits::tooLongText(info, 1000);
        // The NUL stands between two letters, where it could cut the text short without notice;
        // the value has to be refused as a whole.
        QTest::newRow("NUL in a text") << info << QVariant(QStringLiteral("Α") + QChar(0) + QStringLiteral("Β")) << ColumnLimits::nulText(info);
        const QString net = QStringLiteral("voucher_netvalue");
        QTest::newRow("text in an amount") << net << QVariant(QStringLiteral("πολύ")) << ColumnLimits::notANumberText(net, QStringLiteral("πολύ"));
        const QString date = QStringLiteral("voucher_date");
        // The text has the form of a date but names a day that does not exist, so a check of the
        // format alone would let it through.
        QTest::newRow("30 February") << date << QVariant(QStringLiteral("2026-02-30")) << ColumnLimits::invalidDateText(date, QStringLiteral("2026-02-30"));
    }
    // Runs the refusal and then a successful store on the same slot. The second half shows that
    // the refusal left nothing that would get in the way of a corrected attempt.
    void storeNewRefusesWhatTheHeaderCannotHold()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        // The line is written with voucher id 0 because no header exists yet; VoucherStoreNew
        // creates the header and takes over the slot's lines. The net of 20 in the values below is
        // 2 × 10.
        f.line(0, f.product1, QStringLiteral("2"), QStringLiteral("10"));
        QVariantMap values{{QStringLiteral("voucher_vouchercode_id"), f.salesCode}, {QStringLiteral("voucher_date"), f.date},
                           {QStringLiteral("voucher_shopstorage_id"), f.co.storage1}, {QStringLiteral("voucher_Customer_ID"), f.customer},
                           {QStringLiteral("voucher_netvalue"), QStringLiteral("20")}, {QStringLiteral("voucher_totalvalue"), QStringLiteral("20")}};
        // Copied before the bad value goes in, so the second call differs from the first in that
        // one column.
        const QVariantMap good = values;
        values.insert(column, value);
        // A try block is used because both the text and the kind of the error are compared. QFAIL
        // covers the case where nothing is thrown, which would otherwise pass unnoticed.
        try {
            f.db().call(QStringLiteral("VoucherStoreNew"), {{QStringLiteral("@User_ID"), f.co.user}, {QStringLiteral("@Values"), values}});
            QFAIL("stored");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), message);
            // The error must be reported as one of the statement itself, so that a caller can tell
            // it from other kinds of database error.
            QCOMPARE(e.kind(), DbError::Kind::Statement);
        }
        QCOMPARE(headers(), 0);
        QCOMPARE(postings(), 0);
        // The typed line is still in the slot, and the second call below depends on it, as no line
        // is entered again.
        QCOMPARE(f.scratchRows(), 1);
        // The counter still offers 1, and the corrected document gets exactly that number.
        QCOMPARE(f.counter(f.salesCode, f.co.shop1), 1);
        // The same document with the value put right is stored.
        const ProcResult r = f.db().call(QStringLiteral("VoucherStoreNew"), {{QStringLiteral("@User_ID"), f.co.user}, {QStringLiteral("@Values"), good}});
        QCOMPARE(r.returnValue, 1);
        QCOMPARE(r.output(QStringLiteral("@Voucher_number")).toLongLong(), 1);
        // The procedure returns the new header's id in @Voucher_id, since the caller had no id to
        // pass in. The static id must be equal to it.
        QCOMPARE(header(r.output(QStringLiteral("@Voucher_id")).toLongLong(), QStringLiteral("Voucher_StaticID")).toLongLong(),
                 r.output(QStringLiteral("@Voucher_id")).toLongLong());
        QCOMPARE(f.scratchRows(), 0);
        QCOMPARE(f.balance(f.customer), Money(20));
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(-2));
    }

    // The entry form's store numbers a new document as the insert of a posted header does
    // and writes the header once: its static id its own, the number from the code's counter
    // in the storage's shop (the other codes of a numbering group follow), the party's
    // balance before and after the document.
    void storeNewNumbersTheDocument_data()
    {
        // kind selects the preparation in the test body. In number, a positive value is the number
        // expected, 0 means the header stays unnumbered and a negative one means the call must
        // throw.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("number"); // 0: none taken
        QTest::addColumn<qint64>("counterAfter");
        QTest::newRow("sale") << "sale" << qint64(1) << qint64(2);
        // Starting at 41 shows that the number comes from the counter and not from counting
        // documents.
        QTest::newRow("sale, counter at 41") << "sale at 41" << qint64(41) << qint64(42);
        QTest::newRow("sale of a numbering group") << "group" << qint64(1) << qint64(2);
        // With an offline id the sale takes no number and the counter stays at 1, unlike the same
        // sale without one.
        QTest::newRow("sale with an offline id") << "offline" << qint64(0) << qint64(1);
        QTest::newRow("purchase") << "purchase" << qint64(0) << qint64(1);
        QTest::newRow("purchase order") << "order" << qint64(1) << qint64(2);
        // The shop has no counter row to take a number from. The second -1 is not compared,
        // because the test returns before the counter checks.
        QTest::newRow("shop without counter") << "no counter" << qint64(-1) << qint64(-1);
        QTest::newRow("sale of a product no longer in the table") << "gone product" << qint64(1) << qint64(2);
    }
    // Each kind changes the plain sale in one respect. The code and the party are added to the
    // values last, once the kind has settled them.
    void storeNewNumbersTheDocument()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, number);
        QFETCH(qint64, counterAfter);
        qint64 code = f.salesCode, party = f.customer, sibling = 0;
        QVariantMap values{{QStringLiteral("voucher_date"), f.date},
                           {QStringLiteral("voucher_shopstorage_id"), f.co.storage1},
                           {QStringLiteral("voucher_netvalue"), QStringLiteral("20")},
                           {QStringLiteral("voucher_totalvalue"), QStringLiteral("20")}};
        // The update names the code but no shop, so it sets the counter in both shops. The check
        // of the second shop below therefore expects 41 for this row and 1 for the others.
        if (kind == QLatin1String("sale at 41"))
            f.db().exec(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_number = 41 WHERE VoucherCodeShop_VoucherCode_id = :c"),
                        {{QStringLiteral("c"), code}});
        if (kind == QLatin1String("group")) {
            code = f.voucherCode(1, QStringLiteral("ΑΠΥ"), f.stockOut, f.saleKind, 7);
            // The second code of the group posts nothing. It is kept to show that its counter
            // moves along with the first.
            sibling = f.voucherCode(1, QStringLiteral("ΑΛΠ"), f.stockOut, f.saleKind, 7);
        }
        if (kind == QLatin1String("offline"))
            values.insert(QStringLiteral("voucher_offLineID"), 77);
        // An order is prepared like a purchase, with the supplier as party, and the next block
        // then replaces the code.
        if (kind == QLatin1String("purchase") || kind == QLatin1String("order")) {
            party = f.supplier;
            code = f.purchaseCode;
        }
        if (kind == QLatin1String("order")) {
            // Unlike the order code in the numbering test, this one has a stock and a ledger kind.
            // The balance check at the end needs a posting that changes the supplier's balance.
            code = f.voucherCode(2, QStringLiteral("ΠΑΡ-ΠΡ"), f.stockIn, f.buyKind);
            f.parameter(QStringLiteral("DefaultBuysOrderVoucherCode_code"), QStringLiteral("ΠΑΡ-ΠΡ"));
        }
        // Only the first shop's row is removed, the one that belongs to the storage on the header.
        if (kind == QLatin1String("no counter"))
            f.db().exec(QStringLiteral("DELETE FROM VouchersCodesShops WHERE VoucherCodeShop_VoucherCode_id = :c AND VoucherCodeShop_Shop_id = :s"),
                        {{QStringLiteral("c"), code}, {QStringLiteral("s"), f.co.shop1}});
        values.insert(QStringLiteral("voucher_vouchercode_id"), code);
        values.insert(QStringLiteral("voucher_Customer_ID"), party);
        // A starting balance of 5 tells a balance that was really read from a default of 0, both
        // on the header and after a refusal.
        f.db().exec(QStringLiteral("UPDATE Customers SET Customer_balance = 5 WHERE Customer_id = :c"), {{QStringLiteral("c"), party}});
        // A product gone from its table: the locks find no row, the number is taken all the same.
        const qint64 product = kind == QLatin1String("gone product") ? f.product1 + f.product2 + f.component + 1000 : f.product1;
        // The id used for the missing product is the sum of the fixture's three product ids plus
        // 1000, which is above each of them.
        f.line(0, product, QStringLiteral("2"), QStringLiteral("10"));
        const Params call{{QStringLiteral("@User_ID"), f.co.user}, {QStringLiteral("@Values"), values}};
        if (number < 0) {
            // A missing counter raises an exception, and the header that the same call would have
            // written must not remain.
            QVERIFY_THROWS_EXCEPTION(DbError, f.db().call(QStringLiteral("VoucherStoreNew"), call));
            QCOMPARE(headers(), 0);
            QCOMPARE(f.scratchRows(), 1);
            // The balance is back at the 5 set above, so no posting to the party survived.
            QCOMPARE(f.balance(party), Money(5));
            return;
        }
        const ProcResult r = f.db().call(QStringLiteral("VoucherStoreNew"), call);
        QCOMPARE(r.returnValue, 1);
        const qint64 v = r.output(QStringLiteral("@Voucher_id")).toLongLong();
        QCOMPARE(header(v, QStringLiteral("Voucher_StaticID")).toLongLong(), v);
        QCOMPARE(header(v, QStringLiteral("Voucher_myMode")).toInt(), 0);
        QCOMPARE(header(v, QStringLiteral("voucher_number")).toLongLong(), number);
        // The flag on the header says whether the number came from a counter. A plain purchase and
        // an offline sale must not carry it, as their numbers are not under the counter's control.
        QCOMPARE(header(v, QStringLiteral("voucher_autoNumbered")).toInt(), number > 0 ? 1 : 0);
        if (number > 0)
            QCOMPARE(r.output(QStringLiteral("@Voucher_number")).toLongLong(), number);
        QCOMPARE(f.counter(code, f.co.shop1), counterAfter);
        // Only the shop of the header's storage is advanced; the same code in the other shop keeps
        // its counter.
        QCOMPARE(f.counter(code, f.co.shop2), kind == QLatin1String("sale at 41") ? 41 : 1);
        if (sibling)
            QCOMPARE(f.counter(sibling, f.co.shop1), counterAfter);
        QCOMPARE(Money::fromVariant(header(v, QStringLiteral("Voucher_old_Customer_Balance"))), Money(5));
        // A sale and a purchase may move the balance in different directions, so the test asks
        // only that it changed and that the header's new balance agrees with the party's record.
        QVERIFY(f.balance(party) != Money(5));
        QCOMPARE(Money::fromVariant(header(v, QStringLiteral("Voucher_new_Customer_Balance"))), f.balance(party));
        QCOMPARE(f.scratchRows(), 0);
    }

    // A line whose product is gone from the table: the party is still locked and posted,
    // the line moved once and the document numbered.
    void lineOfAProductNoLongerInTheTableStillPosts()
    {
        // The sum of three known ids plus 1000 is larger than each of them, so it matches none of
        // the fixture's products.
        const qint64 gone = f.product1 + f.product2 + f.component + 1000;
        const qint64 v = f.sale(QStringLiteral("12"));
        f.line(v, gone, QStringLiteral("2"), QStringLiteral("6"));
        const ProcResult r = f.insert(v);
        QCOMPARE(r.returnValue, 1);
        QCOMPARE(header(v, QStringLiteral("voucher_number")).toInt(), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"), {{QStringLiteral("v"), v}}), 1);
        QCOMPARE(f.scratchRows(), 0);
        // 2 × 6 = 12 reaches the customer in full, although there is no product row to update.
        QCOMPARE(f.balance(f.customer), Money(12));
    }

    // Takes a sale through its whole life: delete refused, cancel, cancel again, delete, delete
    // again. The codes show that repeating a step which is already done counts as success.
    void cancelAndDeleteTakeEverythingBack()
    {
        const qint64 v = storedSale(QStringLiteral("3"), QStringLiteral("7"));
        QCOMPARE(f.balance(f.customer), Money(21));
        // Cancel and delete take the same two parameters, so one set serves all the calls below.
        const Params p{{QStringLiteral("@User_id"), f.co.user}, {QStringLiteral("@Voucher_id"), v}};
        // A posted document is cancelled before it is deleted.
        QCOMPARE(f.db().call(QStringLiteral("Voucher_Delete"), p).returnValue, -1);
        // The refused delete must leave the header in place, as the cancel that follows still
        // needs it.
        QCOMPARE(headers(), 1);
        QCOMPARE(f.db().call(QStringLiteral("Voucher_Cancel"), p).returnValue, 1);
        QCOMPARE(f.db().call(QStringLiteral("Voucher_Cancel"), p).returnValue, 1); // a second cancel changes nothing
        // Cancelling takes the 21 off the balance and puts the 3 units back. Both must be exactly
        // 0 even after the second cancel, which would show as -21 and 3 if it posted the reversal
        // again.
        QCOMPARE(f.balance(f.customer), Money());
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money());
        QCOMPARE(f.money(QStringLiteral("SELECT product_TotalQuantity FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), f.product1}}), Money());
        QCOMPARE(f.count(QStringLiteral("SELECT Customer_VouchersCounter FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), f.customer}}), 0);
        // The movements are removed and not balanced by opposite ones, so both tables are empty
        // after the cancel.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions")) + f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions")), 0);
        QCOMPARE(f.db().call(QStringLiteral("Voucher_Delete"), p).returnValue, 1);
        QCOMPARE(headers(), 0);
        // The stored lines go with the header. They were still there after the cancel as far as
        // this test is concerned, since only the delete is checked for them.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetails")), 0);
        QCOMPARE(f.db().call(QStringLiteral("Voucher_Delete"), p).returnValue, 1); // gone already
    }

    // Follows an edit to its end: copy the header, load the lines into the slot, change them, and
    // post the copy in place of the original. These steps depend on each other and must stay in
    // this order.
    void repostReplacesTheStoredVersion()
    {
        const qint64 v = storedSale(QStringLiteral("3"), QStringLiteral("7"));
        // The copy's net is already the new total, 2 × 10 = 20, which the lines reach only after
        // the update below.
        const qint64 copy = editCopy(v, QStringLiteral("20"));
        edit(v, copy, 1);
        // The filter on the product leaves any blank padding lines alone; with an amount of 20
        // each they would no longer be blank.
        f.db().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_quantity = 2, voucherdetail_netvalue = 20, voucherdetail_productprice = 10"
                                   " WHERE voucherdetail_product_id <> 0"));
        const ProcResult r = f.db().call(QStringLiteral("VoucherRepost"), {{QStringLiteral("@User_ID"), f.co.user},
                                                                          {QStringLiteral("@Voucher_id"), copy},
                                                                          {QStringLiteral("@VoucherOld_id"), v}});
        QCOMPARE(r.returnValue, 1);
        // One header is left, and the checks below read it by the copy's id: the copy has become
        // the document and the original is gone.
        QCOMPARE(headers(), 1);
        // The static id stays that of the first version while the header id changes. Rows that
        // refer to the document by static id therefore still find it.
        QCOMPARE(header(copy, QStringLiteral("Voucher_StaticID")).toLongLong(), v);
        QCOMPARE(header(copy, QStringLiteral("voucher_number")).toInt(), 1);
        // The copy was created with mode 1, and posting turns it into an ordinary document with 0.
        QCOMPARE(header(copy, QStringLiteral("Voucher_myMode")).toInt(), 0);
        QCOMPARE(f.counter(f.salesCode, f.co.shop1), 2); // the edit takes no new number
        // The old version must be taken back before the new one counts: 20 and not 21 + 20 = 41,
        // and a stock of -2 and not -5. The customer's document counter stays at 1 for the same
        // reason.
        QCOMPARE(f.balance(f.customer), Money(20));
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(-2));
        QCOMPARE(f.count(QStringLiteral("SELECT Customer_VouchersCounter FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), f.customer}}), 1);
        // The number stays protected on the new version.
        QCOMPARE(header(copy, QStringLiteral("voucher_autoNumbered")).toInt(), 1);
    }

    void refusedRepostKeepsTheStoredVersion_data()
    {
        QTest::addColumn<QString>("copyNet");
        QTest::addColumn<QString>("spoil"); // the code's kind that stops the re-post
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        // The copy's net of 999 meets loaded lines worth 3 × 7 = 21, so the totals check fails.
        QTest::newRow("totals differ: #34") << "999" << "" << -34 << "Error #34, NetValue <> SumOfDetails";
        // The totals agree here, and the fault shows only when the new version posts its stock. By
        // then the old version may already be cancelled, so this row tests that the cancel is
        // undone too.
        QTest::newRow("stock fails: #36") << "21" << "vouchercode_storageTransaction_id" << -36
                                          << "Error #36, VoucherInsert: Storage transaction failed";
        // With the ledger kind unusable it is already the cancelling of the stored version that
        // fails, so the code and the message are those of the cancel step and not of the insert.
        QTest::newRow("cancel fails") << "21" << "vouchercode_customerTransaction_id" << -1 << "VoucherCancel Failed.";
    }
    // The counterpart of the successful re-post: whichever step fails, the customer must be left
    // with the original document and its postings.
    void refusedRepostKeepsTheStoredVersion()
    {
        QFETCH(QString, copyNet);
        QFETCH(QString, spoil);
        QFETCH(int, code);
        QFETCH(QString, message);
        const qint64 v = storedSale(QStringLiteral("3"), QStringLiteral("7"));
        const qint64 copy = editCopy(v, copyNet);
        edit(v, copy, 1);
        // The column name comes from the data row and goes into the SQL text. There is no WHERE,
        // so the kind is replaced on each voucher code, which is enough for a test that uses one.
        if (!spoil.isEmpty()) // a ledger kind where a stock kind belongs and the other way round
            f.db().exec(QStringLiteral("UPDATE VouchersCodes SET %1 = :k").arg(spoil),
                        {{QStringLiteral("k"), spoil.contains(QLatin1String("storage")) ? f.saleKind : f.stockOut}});
        // Counted after the lines are loaded, since the slot must be kept as the user last saw it.
        const qint64 scratch = f.scratchRows();
        const ProcResult r = f.db().call(QStringLiteral("VoucherRepost"), {{QStringLiteral("@User_ID"), f.co.user},
                                                                          {QStringLiteral("@Voucher_id"), copy},
                                                                          {QStringLiteral("@VoucherOld_id"), v}});
        QCOMPARE(r.returnValue, code);
        QCOMPARE(r.output(QStringLiteral("@ErrorMessage")).toString(), message);
        // The stored version is in force with all its postings; the copy and the slot wait for the form.
        QCOMPARE(headers(), 2);
        // Compared with "not 1" because a document that was never cancelled may hold either NULL
        // or 0; toInt gives 0 for both.
        QVERIFY(header(v, QStringLiteral("Voucher_Canceled")).toInt() != 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"), {{QStringLiteral("v"), v}}), 1);
        // The amounts are those of the stored version, 21 and -3. Taking it back without restoring
        // it would show 0 for both.
        QCOMPARE(f.balance(f.customer), Money(21));
        QCOMPARE(f.stock(f.product1, f.co.storage1), Money(-3));
        QCOMPARE(f.scratchRows(), scratch);
        // This is how an abandoned edit is cleared away. It must remove the copy and leave the
        // original, even though both share a static id.
        QCOMPARE(f.db().call(QStringLiteral("Voucher_DeleteForEditVoucher"), {{QStringLiteral("@User_id"), f.co.user}, {QStringLiteral("@Voucher_id"), copy}})
                     .returnValue,
                 1);
        QCOMPARE(headers(), 1);
    }

    void otherCompanysHeaderIsRefused()
    {
        const CompanyFixture other = makeCompany(f.db(), QStringLiteral("Άλλη"), QStringLiteral("Q"));
        const qint64 v = f.sale(QStringLiteral("5"));
        // The lines are put in the other user's own slot, so the insert finds something to post.
        // The refusal is then due to the company and not to an empty slot.
        f.line(f.db(), other.user, QString(), v, f.product1, QStringLiteral("1"), QStringLiteral("5"));
        QVERIFY_THROWS_EXCEPTION(DbError, f.insert(f.db(), other.user, QString(), v));
        QCOMPARE(postings(), 0);
        // The same boundary applies to cancelling: knowing another company's document id is not
        // enough to act on it.
        QVERIFY_THROWS_EXCEPTION(DbError, f.db().call(QStringLiteral("Voucher_Cancel"), {{QStringLiteral("@User_id"), other.user}, {QStringLiteral("@Voucher_id"), v}}));
    }

    // A purchase code may refuse the same supplier invoice (supplier, number, date) a second
    // time; by default the store accepts it and the question is the entry form's.
    void sameSupplierInvoiceTwiceFollowsThePurchaseCode_data()
    {
        // With 1 the store itself refuses the repeated invoice; with 0 it accepts it.
        QTest::addColumn<int>("refuse");
        QTest::newRow("code refuses") << 1;
        QTest::newRow("code leaves it to the form") << 0;
    }
    void sameSupplierInvoiceTwiceFollowsThePurchaseCode()
    {
        QFETCH(int, refuse);
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_RefuseSameSupplierVoucher = :r WHERE vouchercode_id = :c"),
                    {{QStringLiteral("r"), refuse}, {QStringLiteral("c"), f.purchaseCode}});
        // Posts a purchase of 2 × 5 = 10 with a typed number and date. The header id is returned
        // with the result, because a refused header has to be removed and a stored one cancelled
        // further down.
        auto purchase = [&](qint64 number, const QDate &date) {
            const qint64 v = PostingFixture::postHeader(f.db(), f.co.company, f.purchaseCode, f.co.storage1, f.supplier, QStringLiteral("10"),
                                                        QStringLiteral("0"), date, number);
            f.line(v, f.product1, QStringLiteral("2"), QStringLiteral("5"));
            return std::pair{v, f.insert(v)};
        };
        const auto [first, stored] = purchase(77, f.date);
        QCOMPARE(stored.returnValue, 1);
        // Taken after the first purchase, so the refusal can be checked against a state that
        // already has postings.
        const Money stockAfterFirst = f.stock(f.product1, f.co.storage1);
        const Money balanceAfterFirst = f.balance(f.supplier);
        const auto [second, again] = purchase(77, f.date);
        if (refuse) {
            // This refusal has a code of its own, so a caller can tell a repeated invoice from the
            // other reasons for refusing.
            QCOMPARE(again.returnValue, -37);
            QCOMPARE(again.output(QStringLiteral("@ErrorMessage")).toString(),
                     QStringLiteral("Υπάρχει καταχωρημένο παραστατικό του επιλεγμένου προμηθευτή με ίδια αρίθμιση και ημερομηνία."));
            // The result has to report the rollback as well, so that the caller knows nothing of
            // the attempt was kept.
            QVERIFY(again.rolledBack);
            QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"), {{QStringLiteral("v"), second}}), 0);
            QCOMPARE(f.stock(f.product1, f.co.storage1), stockAfterFirst);
            QCOMPARE(f.balance(f.supplier), balanceAfterFirst);
            // The refused header and its scratch line are still there. Left in the slot, the old
            // line would be added to the next purchase, and 10 + 10 would not match a header of
            // 10.
            f.db().exec(QStringLiteral("DELETE FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), second}});
            f.db().exec(QStringLiteral("DELETE FROM VouchersDetailsTemp"));
            // Another number, or the same number on another date, is another invoice.
            QCOMPARE(purchase(78, f.date).second.returnValue, 1);
            // Number and date count together: 77 on the following day is accepted although 77 on
            // f.date is already stored.
            QCOMPARE(purchase(77, f.date.addDays(1)).second.returnValue, 1);
            // Once the first one is cancelled the number is free again.
            QCOMPARE(f.db().call(QStringLiteral("Voucher_Cancel"), {{QStringLiteral("@User_id"), f.co.user}, {QStringLiteral("@Voucher_id"), first}}).returnValue, 1);
            // A cancelled document no longer blocks its number, even though its header still
            // exists.
            QCOMPARE(purchase(77, f.date).second.returnValue, 1);
        } else {
            // The same number and date pass without complaint, so whether to warn about it is left
            // to the entry form.
            QCOMPARE(again.returnValue, 1);
        }
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the code moc generates for it has to be
// included here, after the class. Without that include its meta-object functions would be missing
// at link time.
KOVIRA_DB_TEST_MAIN(PostingInsertTest)
#include "tdb_posting_insert.moc"
