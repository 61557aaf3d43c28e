// Settling a stored document: payment lines become ledger movements, instalments a month
// apart and capped at the open balance, numbered per kind, with the shop's bank movement;
// gift certificates are redeemed once. Refusals keep every line and write nothing.
#include "parties/procedures/ledger/LedgerPosting.h"
#include "tests/documents/SettlementFixture.h"
#include "tests/support/TestMain.h"

#include <QSqlQuery>
#include <QTest>
#include <QThread>

using namespace kovira;
using namespace kovira::test;

// Each test builds a document with the fixture, enters payment lines or gift certificates on it,
// runs the settling procedure and reads the ledger back through SQL. Return value 1 means
// accepted; a refusal is a negative value from payment lines and certificate entry, or a DbError
// from certificate redemption. The refusal tests therefore compare figures, counters or remaining
// lines with what they must still be after the call. init prepares the fixture before every test
// and data row, which lets several checks read whole tables without a filter. Two tests race
// separate connections over one document or one certificate.
class SettlementTest : public QObject {
    Q_OBJECT

    SettlementFixture f;

    // (value, date) of the document's movements in order.
    QStringList posted(qint64 staticId)
    {
        QStringList out;
        // The order by movement id makes the list comparison check the sequence of the instalments
        // as well as their values.
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT CustomerTransaction_TotalValue, CustomerTransaction_Date FROM CustomersTransactions"
                                                  " WHERE CustomerTransaction_SxetikoVoucher_id = :s ORDER BY CustomerTransaction_id"),
                                   {{QStringLiteral("s"), staticId}});
        // Value and date are both brought to one text form, such as 33.33@2026-03-14, so the
        // comparison does not depend on the column types the driver returns.
        while (q.next())
            out << Money::fromVariant(q.value(0)).toString(2) + u'@' + ledger::toDate(q.value(1)).toString(Qt::ISODate);
        // exec hands back a reference, not a query of the caller's own, so the read is ended here
        // before the test runs its next statement.
        q.finish();
        return out;
    }
    QString text(const QString &sql, const Binds &b = {}) { return f.db().scalar(sql, b).toString(); }

private slots:
    // Qt Test runs init before each data row too, so no row sees the movements or counters of the
    // row before it.
    void init() { f.setUpSettlement(); }

    void instalments_data()
    {
        QTest::addColumn<int>("dose");
        QTest::addColumn<QString>("doseValue");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QStringList>("movements");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("resta");
        // Three times 33.33 posts 99.99 of the 100 entered. The missing cent is not added to the
        // last instalment; it comes back as @Resta 0.01. Dates step by 30 days, not by calendar
        // month: 14 March, 13 April, 13 May.
        QTest::newRow("3 of 33.33") << 3 << "33.33" << "100" << QStringList{"33.33@2026-03-14", "33.33@2026-04-13", "33.33@2026-05-13"} << "99.99"
                                    << "0.01";
        // The second 60 would pass the document's total of 100, so only the 40 still open is
        // posted. The line's sum was 120, which leaves 120 - 100 = 20.00 as @Resta.
        QTest::newRow("2 of 60 on 100") << 2 << "60" << "120" << QStringList{"60.00@2026-03-14", "40.00@2026-04-13"} << "100.00" << "20.00";
        // A line of no movements is accepted and removed like the others, but it posts nothing, so
        // its whole sum of 50 comes back.
        QTest::newRow("0 movements") << 0 << "0" << "50" << QStringList{} << "0.00" << "50.00";
    }
    void instalments()
    {
        QFETCH(int, dose);
        QFETCH(QString, doseValue);
        QFETCH(QString, sum);
        QFETCH(QStringList, movements);
        QFETCH(QString, paid);
        QFETCH(QString, resta);
        const qint64 v = f.document(QStringLiteral("100"));
        f.payLine(v, f.cash, dose, doseValue, sum);
        const ProcResult r = f.settle(v);
        QCOMPARE(r.returnValue, 1);
        QCOMPARE(posted(v), movements);
        QCOMPARE(f.paid(v).toString(2), paid);
        // @Resta is measured against the sum typed on the line, not against the document's open
        // balance: in the first row 100 - 99.99 = 0.01.
        QCOMPARE(Money::fromVariant(r.output(QStringLiteral("@Resta"))).toString(2), resta);
        // Settling consumes the lines. One left behind would be there to be posted again by the
        // next call.
        QCOMPARE(f.lines(v), 0);
        // A payment lowers the customer's balance, so the expected figure is the paid amount with
        // its sign turned, for example -99.99.
        QCOMPARE(f.balance(f.customer).toString(2), (-Money::fromString(paid)).toString(2));
    }

    void numberingOverTwoShops_data()
    {
        QTest::addColumn<QString>("oneNumbering");
        QTest::addColumn<QStringList>("numbers");
        // The three documents belong to shop 1, shop 2 and shop 2 again. A shared series counts 1,
        // 2, 3 across them, while separate series give 1 for each shop's first and 2 for the
        // second document of shop 2.
        QTest::newRow("one numbering") << "1" << QStringList{"1", "2", "3"};
        QTest::newRow("per shop") << "0" << QStringList{"1", "1", "2"};
    }
    void numberingOverTwoShops()
    {
        QFETCH(QString, oneNumbering);
        QFETCH(QStringList, numbers);
        f.parameter(QStringLiteral("OneNumberingForCustomersTransactions"), oneNumbering);
        // A shop without a counter of the kind starts one.
        f.db().exec(QStringLiteral("DELETE FROM TransactionsShops WHERE TransactionShop_Shop_id = :s"), {{QStringLiteral("s"), f.co.shop2}});
        QStringList got;
        // The second shop appears twice so that its counter is both started, at 1, and continued,
        // at 2.
        for (qint64 storage : {f.co.storage1, f.co.storage2, f.co.storage2}) {
            const qint64 v = f.document(QStringLiteral("10"), storage);
            f.payLine(v, f.cash, 1, QStringLiteral("10"), QStringLiteral("10"));
            QCOMPARE(f.settle(v).returnValue, 1);
            // The number is read back by document rather than from the result of settle, so the
            // test sees what the ledger really holds.
            got << text(QStringLiteral("SELECT CustomerTransaction_VoucherNumber FROM CustomersTransactions WHERE CustomerTransaction_SxetikoVoucher_id = :s"),
                        {{QStringLiteral("s"), v}});
        }
        QCOMPARE(got, numbers);
        // Both counters advance in either mode; the parameter only picks which one supplies the
        // printed number. That is why these three checks are the same for both rows.
        QCOMPARE(f.kindCounter(f.receipt), 3);
        QCOMPARE(f.shopCounter(f.receipt, f.co.shop1), 1);
        QCOMPARE(f.shopCounter(f.receipt, f.co.shop2), 2);
    }

    void remarksByRegion_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("remarks");
        // The region's own phrase goes first and the remark typed on the line follows after a
        // carriage return and line feed.
        QTest::newRow("1") << "1" << QStringLiteral("Εξοφλητική Κίνηση\r\nμε απόδειξη");
        QTest::newRow("2") << "2" << QStringLiteral("Payment\r\nμε απόδειξη");
        // With no phrase for the region the remark stands alone, without a leading line break.
        QTest::newRow("other") << "" << QStringLiteral("με απόδειξη");
    }
    void remarksByRegion()
    {
        QFETCH(QString, region);
        QFETCH(QString, remarks);
        f.parameter(QStringLiteral("Region"), region);
        const qint64 v = f.document(QStringLiteral("10"));
        f.payLine(v, f.cash, 1, QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("με απόδειξη"));
        QCOMPARE(f.settle(v).returnValue, 1);
        QCOMPARE(text(QStringLiteral("SELECT CustomerTransaction_Info FROM CustomersTransactions WHERE CustomerTransaction_SxetikoVoucher_id = :s"),
                      {{QStringLiteral("s"), v}}),
                 remarks);
    }

    void customerCardLineBooksTheBankAccount()
    {
        const qint64 v = f.document(QStringLiteral("80"));
        // The number mixes spaces and a hyphen on purpose, so the shortening to 1234 has to cope
        // with separators.
        const qint64 line = f.payLine(v, f.card, 1, QStringLiteral("80"), QStringLiteral("80"), QString(), QStringLiteral("4111 1111-1111 1234"));
        // Only the last four digits reach the line and, from it, the ledger.
        QCOMPARE(text(QStringLiteral("SELECT VoucherCreateTransaction_BankCreditCardNumber FROM VouchersCreateTransactions WHERE VoucherCreateTransaction_id = :l"),
                      {{QStringLiteral("l"), line}}),
                 QStringLiteral("1234"));
        QCOMPARE(f.settle(v).returnValue, 1);
        // The join follows the movement's link to its bank movement, and the selected columns
        // include the link back, so both directions are checked from one row.
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT t.CustomerTransaction_BankCreditCardNumber, b.LogariasmosBankTransaction_value,"
                                                  " b.LogariasmosBankTransaction_Comment, b.LogariasmosBankTransaction_CreatedFromCustomerTransaction_id,"
                                                  " t.CustomerTransaction_id, b.LogariasmosBankTransaction_LogariasmosBank_id"
                                                  " FROM CustomersTransactions t JOIN LogariasmoiBanksTransactions b"
                                                  " ON b.LogariasmosBankTransaction_id = t.CustomerTransaction_LogariasmosBankTransaction_id"
                                                  " WHERE t.CustomerTransaction_SxetikoVoucher_id = :s"),
                                   {{QStringLiteral("s"), v}});
        // The inner join gives no row if the ledger movement was not linked to a bank movement, so
        // the test stops here before any value is read.
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("1234"));
        QCOMPARE(Money::fromVariant(q.value(1)).toString(2), QStringLiteral("80.00"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("ΤΔΑ-1"));
        // The bank movement must name the very ledger movement that points at it.
        QCOMPARE(q.value(3).toLongLong(), q.value(4).toLongLong());
        QCOMPARE(q.value(5).toLongLong(), f.bankAccount);
        q.finish();
        // Counted over the whole table, so a second bank movement that nothing links to would show
        // as well.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM LogariasmoiBanksTransactions")), 1);
    }

    void supplierDocumentGetsTheSupplierKindAndNoBankMovement()
    {
        // The purchase code and the supplier turn the same kind of line into a supplier payment;
        // the line itself carries nothing that says so.
        const qint64 v = f.document(QStringLiteral("70"), f.co.storage1, f.supplier, f.purchaseCode);
        f.payLine(v, f.card, 1, QStringLiteral("70"), QStringLiteral("70"));
        QCOMPARE(f.settle(v).returnValue, 1);
        // count serves here to read a single numeric id, not to count rows.
        QCOMPARE(f.count(QStringLiteral("SELECT CustomerTransaction_Transaction_ID FROM CustomersTransactions WHERE CustomerTransaction_SxetikoVoucher_id = :s"),
                         {{QStringLiteral("s"), v}}),
                 f.supplierPayment);
        QCOMPARE(f.paid(v).toString(2), QStringLiteral("70.00"));
        // The payment way is the same card that books a bank movement for a customer, so the zero
        // comes from the document's side and not from the way of payment.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM LogariasmoiBanksTransactions")), 0);
    }

    void lineWithoutPaymentWayKeepsEveryLine()
    {
        const qint64 v = f.document(QStringLiteral("100"));
        f.payLine(v, f.cash, 1, QStringLiteral("60"), QStringLiteral("60"));
        // Payment way 0 stands for a line where none was chosen. It comes after a good line of 60,
        // so a procedure that posted line by line without undoing would be caught.
        f.payLine(v, 0, 1, QStringLiteral("40"), QStringLiteral("40"));
        // The figures are taken after the lines are entered, so that only the effect of settle is
        // compared.
        const auto before = f.figures(f.customer);
        const ProcResult r = f.settle(v);
        QCOMPARE(r.returnValue, -1);
        QCOMPARE(f.lines(v), 2);
        QCOMPARE(f.figures(f.customer), before);
        // The refusal must not use up a receipt number either, or the series would get a gap.
        QCOMPARE(f.kindCounter(f.receipt), 0);
    }

    void twoConnectionsNeverPassFullyPaid()
    {
        const qint64 v = f.document(QStringLiteral("100"));
        std::atomic<int> errors{0};
        QList<QThread *> threads;
        for (int t = 0; t < 2; ++t) {
            threads << QThread::create([&] {
                try {
                    // A Qt database connection may be used only in the thread that opened it, so
                    // each worker opens its own instead of sharing the fixture's.
                    auto db = f.tdb->connect();
                    f.payLine(v, f.cash, 1, QStringLiteral("100"), QStringLiteral("100"), QString(), QString(), db.get());
                    // Failures are counted and not checked in place, because the QCOMPARE macros
                    // belong in the test function. Both calls must return 1, also the one that
                    // finds nothing left to pay.
                    if (f.settle(v, db.get()).returnValue != 1)
                        ++errors;
                } catch (const DbError &) {
                    ++errors;
                }
            });
            threads.last()->start();
        }
        // The workers hold references to v and errors on this stack frame, so both must have ended
        // before any check can return from the function.
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        QCOMPARE(errors.load(), 0);
        QCOMPARE(f.paid(v).toString(2), QStringLiteral("100.00"));
        // Each worker typed 100, so 200 was on offer. The sum over the ledger proves that the cap
        // held, independently of the paid figure stored for the document.
        QCOMPARE(f.money(QStringLiteral("SELECT SUM(CustomerTransaction_TotalValue) FROM CustomersTransactions")).toString(2), QStringLiteral("100.00"));
        QCOMPARE(f.lines(v), 0);
    }

    void giftCertificateRedeemedOnce()
    {
        const qint64 gift = f.giftCert(QStringLiteral("G-100"), QStringLiteral("25"));
        const qint64 v = f.document(QStringLiteral("100"));
        QCOMPARE(f.enterGift(v, QStringLiteral("G-100")), 1);
        // Entry tells its refusals apart: -2 for a certificate already on this document, -1 for a
        // number that does not exist and, further down, -3 for one already redeemed.
        QCOMPARE(f.enterGift(v, QStringLiteral("G-100")), -2);
        QCOMPARE(f.enterGift(v, QStringLiteral("G-999")), -1);
        QCOMPARE(proc::VoucherCreateTransactionsGiftsCerts(f.db(), {.User_id = f.co.user, .Voucher_id = v}).returnValue, 1);
        // Status 1 is a certificate that can still be redeemed and 2 a redeemed one.
        QCOMPARE(f.giftStatus(gift), 2);
        QCOMPARE(f.paid(v).toString(2), QStringLiteral("25.00"));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersCreateGiftsCerts")), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT CustomerTransaction_GiftCert_id FROM CustomersTransactions")), gift);
        // Numbered from the kind's counter, not by counting movements.
        QCOMPARE(f.kindCounter(f.giftKind), 1);
        const qint64 w = f.document(QStringLiteral("100"));
        QCOMPARE(f.enterGift(w, QStringLiteral("G-100")), -3);
    }

    void refusedCertificateWritesNothing_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("status");
        QTest::addColumn<QDate>("until");
        // Each row spoils one condition only. This one has no value to redeem, while its status
        // and dates are in order.
        QTest::newRow("value 0") << "0" << 1 << QDate();
        // The last valid day is 1 March 2026, before the document's date of 14 March.
        QTest::newRow("expired") << "10" << 1 << QDate(2026, 3, 1);
        QTest::newRow("redeemed meanwhile") << "10" << 2 << QDate();
    }
    void refusedCertificateWritesNothing()
    {
        QFETCH(QString, value);
        QFETCH(int, status);
        QFETCH(QDate, until);
        // A good certificate goes in ahead of the bad one, so the test can tell whether its
        // redemption is undone too.
        const qint64 good = f.giftCert(QStringLiteral("OK"), QStringLiteral("5"));
        const qint64 bad = f.giftCert(QStringLiteral("BAD"), value, 1, QDate(), until);
        const qint64 v = f.document(QStringLiteral("100"));
        QCOMPARE(f.enterGift(v, QStringLiteral("OK")), 1);
        // Entry accepts the bad certificate in all three rows, which leaves the refusal to the
        // procedure that redeems it.
        QCOMPARE(f.enterGift(v, QStringLiteral("BAD")), 1);
        // Lines are dated the day they are typed; the movement takes the document's date.
        f.db().exec(QStringLiteral("UPDATE VouchersCreateGiftsCerts SET VoucherCreateGiftCert_Date = :d"), {{QStringLiteral("d"), f.date}});
        // The status changes only after entry. In the last row this plays another redemption
        // between typing and settling; the other rows set 1 again and change nothing.
        f.db().exec(QStringLiteral("UPDATE GiftsCerts SET GiftCert_GiftCertStatus_id = :s WHERE GiftCert_id = :g"),
                    {{QStringLiteral("s"), status}, {QStringLiteral("g"), bad}});
        const auto before = f.figures(f.customer);
        QVERIFY_THROWS_EXCEPTION(DbError, proc::VoucherCreateTransactionsGiftsCerts(f.db(), {.User_id = f.co.user, .Voucher_id = v}));
        // The certificate that was in order must be redeemable again, so the refusal covers the
        // whole document and not just one line.
        QCOMPARE(f.giftStatus(good), 1);
        QCOMPARE(f.figures(f.customer), before);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersCreateGiftsCerts")), 2);
    }

    void twoRedemptionsOfOneCertificate()
    {
        const qint64 gift = f.giftCert(QStringLiteral("G-1"), QStringLiteral("30"));
        const qint64 a = f.document(QStringLiteral("100"), 0, 0, 0, QStringLiteral("1"));
        const qint64 b = f.document(QStringLiteral("100"), 0, 0, 0, QStringLiteral("2"));
        // Entry does not reserve a certificate: two documents may hold it at once, and only
        // redemption decides between them.
        QCOMPARE(f.enterGift(a, QStringLiteral("G-1")), 1);
        QCOMPARE(f.enterGift(b, QStringLiteral("G-1")), 1);
        std::atomic<int> ok{0}, refused{0};
        QList<QThread *> threads;
        for (qint64 v : {a, b}) {
            // v is captured by value because the loop variable changes with each pass; the rest
            // outlives the threads and is taken by reference.
            threads << QThread::create([&, v] {
                try {
                    auto db = f.tdb->connect();
                    // A return value other than 1 raises neither counter, so the totals below
                    // would fail instead of hiding it.
                    if (proc::VoucherCreateTransactionsGiftsCerts(*db, {.User_id = f.co.user, .Voucher_id = v}).returnValue == 1)
                        ++ok;
                } catch (const DbError &) {
                    ++refused;
                }
            });
            threads.last()->start();
        }
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        QCOMPARE(ok.load(), 1);
        QCOMPARE(refused.load(), 1);
        QCOMPARE(f.giftStatus(gift), 2);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions")), 1);
        // Either document may win the race, so the two paid amounts are added: 30 and 0 in
        // whichever order.
        QCOMPARE((f.paid(a) + f.paid(b)).toString(2), QStringLiteral("30.00"));
        // The loser's line stays on its document, as with the other refusals.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersCreateGiftsCerts")), 1);
    }

    void historyListsTheDocumentsPayments()
    {
        const qint64 v = f.document(QStringLiteral("100"));
        f.payLine(v, f.cash, 2, QStringLiteral("50"), QStringLiteral("100"));
        QCOMPARE(f.settle(v).returnValue, 1);
        const ProcResult h = proc::VoucherCreateTransactions_History(f.db(), {.User_id = f.co.user, .CustomerTransaction_sxetikoVoucher_ID = v});
        // One line of two instalments gives two history rows, since the list is made of ledger
        // movements and not of the lines typed.
        QCOMPARE(h.resultSet().rowCount(), 2);
        QVERIFY(h.resultSet().column(QStringLiteral("Transaction_Description")) >= 0);
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output must be included below, after the
// class is defined.
KOVIRA_DB_TEST_MAIN(SettlementTest)
#include "tdb_settlement.moc"
