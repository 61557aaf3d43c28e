/*
 * Sets up a database for tests of direct party movements and reads back what those movements
 * changed. setUpMovements() has to run first, since it fills the kind ids and the session that the
 * other helpers pass on. A test can then store documents with invoice(), build a movement with
 * input(), hand it to store(), and compare figures() taken before and after. Proposing a number
 * and storing go through the same database and session, so a change to the session affects both.
 */
#pragma once

// A company ready for direct party movements: the posting fixture's parties and shops, a
// receipt kind that credits and settles, a charge kind with turnover, the session of its
// user, documents to settle, and the figures a movement moves, read back in one map.
#include "core/model/session/Session.h"
#include "parties/model/DirectMovement.h"
#include "tests/stock/PostingFixture.h"

#include <QMap>

namespace kovira::test {

struct MovementFixture : PostingFixture {
    qint64 receipt = 0; // credits the party and settles documents; prints
    qint64 charge = 0;  // debits, with turnover
    Session session;

    void setUpMovements()
    {
        // The base setup comes first: the company, user, shops and storage used below are read
        // from it.
        setUp();
        receipt = kind(1, QStringLiteral("ΑΠΟ"), {{0, u'+'}, {2, u'+'}, {8, u'+'}});
        charge = kind(1, QStringLiteral("ΧΡΕ"), {{0, u'+'}, {1, u'+'}, {5, u'+'}});
        db().exec(QStringLiteral("UPDATE Transactions SET transaction_CanPrint = 1 WHERE transaction_id = :k"), {{QStringLiteral("k"), receipt}});
        // Four kinds in two shops give eight counter rows, each starting at 0; shopCounter() reads
        // these rows.
        for (qint64 k : {receipt, charge, saleKind, buyKind})
            for (qint64 shop : {co.shop1, co.shop2})
                db().exec(QStringLiteral("INSERT INTO TransactionsShops (TransactionShop_Transaction_id, TransactionShop_Shop_id, TransactionShop_Company_ID,"
                                         " TransactionShop_number) VALUES (:k, :s, :c, 0)"),
                          {{QStringLiteral("k"), k}, {QStringLiteral("s"), shop}, {QStringLiteral("c"), co.company}});
        // Starts from a fresh Session, so nothing set on an earlier one carries over. The ids are
        // 64-bit in the fixture and are narrowed to int here.
        session = Session();
        session.Company_ID = int(co.company);
        session.User_ID = int(co.user);
        session.ShopStorageForVouchers = int(co.storage1);
    }

    // A stored sales document of the customer (its static id is its id).
    qint64 invoice(const QString &total, qint64 party = 0)
    {
        // A party of 0 stands for the fixture's customer. The counter is raised before use, so
        // documents are numbered 1, 2, 3 within one fixture.
        const qint64 v = postHeader(db(), co.company, salesCode, co.storage1, party ? party : customer, total, QStringLiteral("0"), date,
                                    QVariant(QString::number(++m_invoices)));
        // The static id can be set only once the insert has produced the id. Making them equal
        // lets the returned value be passed directly to paid().
        db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}});
        return v;
    }
    Money paid(qint64 staticId)
    {
        return money(QStringLiteral("SELECT Voucher_TotalValuePaid FROM Vouchers WHERE Voucher_StaticID = :s"), {{QStringLiteral("s"), staticId}});
    }

    parties::MovementInput input(qint64 kindId, const QString &net, qint64 party = 0)
    {
        parties::MovementInput in;
        in.customerType = 1;
        in.partyId = party ? party : customer;
        in.kindId = kindId;
        in.kindCode = QStringLiteral("K");
        in.storageId = co.storage1;
        in.date = date;
        in.net = net;
        // The number is asked for when the input is built, not when it is stored; two inputs built
        // before either is stored do not see each other's movement.
        in.number = parties::DirectMovement(db(), session).proposeNumber(kindId, co.storage1);
        // Number and proposal start out equal; a test can change one of them to get an input where
        // they differ.
        in.proposedNumber = in.number;
        return in;
    }
    // A new DirectMovement serves each call, so state passes between calls only through the
    // database and the session.
    parties::MovementOutcome store(const parties::MovementInput &in) { return parties::DirectMovement(db(), session).store(in); }

    // Reads the counter kept on the kind itself, as opposed to the per-shop one below.
    qint64 kindCounter(qint64 k)
    {
        return count(QStringLiteral("SELECT transaction_number FROM Transactions WHERE transaction_id = :k"), {{QStringLiteral("k"), k}});
    }
    qint64 shopCounter(qint64 k, qint64 shop)
    {
        return count(QStringLiteral("SELECT TransactionShop_number FROM TransactionsShops WHERE TransactionShop_Transaction_id = :k AND TransactionShop_Shop_id = :s"),
                     {{QStringLiteral("k"), k}, {QStringLiteral("s"), shop}});
    }

    // Every figure a movement can move, of the party, its storage rows and the documents.
    QMap<QString, QString> figures(qint64 party)
    {
        // Everything is kept as text under a name, so two snapshots compare with one == and a
        // difference can be traced to its key.
        QMap<QString, QString> out;
        const Binds b{{QStringLiteral("c"), party}};
        // The list holds only column name endings, which go into the SQL text because a column
        // cannot be bound. COALESCE makes an unset column read as 0.
        for (const char *c : {"balance", "xrewsh_proodeftika", "pistwsh_proodeftika", "VouchersSum", "VouchersCounter", "pistwtikaSum",
                              "pistwtikaCounter", "sumTziros", "ekkremhBills", "expiredBills", "Bonus", "BonusPaid"})
            out.insert(QString::fromLatin1(c), money(QStringLiteral("SELECT COALESCE(Customer_%1, 0) FROM Customers WHERE Customer_id = :c").arg(QLatin1String(c)), b).toString(4));
        // Absolute values keep opposite changes from cancelling out: rows of 5 and -5 add up to 10
        // here, where a plain sum would show 0.
        out.insert(QStringLiteral("storages"), money(QStringLiteral("SELECT SUM(ABS(CustomerStorage_Customer_Balance) + ABS(CustomerStorage_Customer_sumTziros))"
                                                                    " FROM CustomersStorages WHERE CustomerStorage_customer_id = :c"), b).toString(4));
        out.insert(QStringLiteral("months"), money(QStringLiteral("SELECT SUM(ABS(CustomerBalance_Xrewsh) + ABS(CustomerBalance_Pistwsh) + ABS(CustomerBalance_Tziros))"
                                                                  " FROM CustomersBalances WHERE CustomerBalance_Customer_id = :c"), b).toString(4));
        // From here on whole tables are read, not just the party's rows, so an effect on another
        // party's documents or movements shows up too.
        out.insert(QStringLiteral("paid"), money(QStringLiteral("SELECT SUM(Voucher_TotalValuePaid) FROM Vouchers")).toString(4));
        out.insert(QStringLiteral("movements"), QString::number(count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions"))));
        out.insert(QStringLiteral("bank"), QString::number(count(QStringLiteral("SELECT COUNT(*) FROM LogariasmoiBanksTransactions"))));
        out.insert(QStringLiteral("links"), QString::number(count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions_Vouchers2Pay"))));
        return out;
    }

private:
    int m_invoices = 0;
};

} // namespace kovira::test
