// Direct customer and supplier movements: the number proposed and drawn, the checks of a
// store in their order, store, edit and delete taking back every figure, the offline mark,
// and the links of a settlement to the documents it pays.
#include "core/model/session/Workstation.h"
#include "core/procedures/PasswordHash.h"
#include "database/DbError.h"
#include "parties/model/PaymentLinks.h"
#include "parties/procedures/ledger/DirectMovements.h"
#include "tests/parties/MovementFixture.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::parties;
using namespace kovira::test;

using FlagList = QList<QPair<int, QChar>>;

// Tests direct movements through three routes: DirectMovement for checks, proposals and stores,
// PaymentLinks for the documents a movement pays, and the procedures themselves for deletes and
// direct link calls. The fixture is set up again before each data row, so counters start afresh
// and a test may change the session, company settings or triggers freely.
class DirectMovementsTest : public QObject {
    Q_OBJECT

    MovementFixture f;
    // Everything the dialogs would have shown, in the order it was said. The test of the checks
    // compares the whole list, so a message too many fails as well.
    QStringList told;

    // Stands in for the message boxes by writing each text to told. The code is what the user
    // would type into the box; left out, it answers like a box closed without a code. The
    // callbacks hold this, so they must not outlive the test object.
    MovementDialogs dialogs(const std::optional<QString> &code = std::nullopt)
    {
        MovementDialogs d;
        d.tell = [this](const QString &t) { told << t; };
        // The prefix keeps a refusal apart from an ordinary message, because both land in the same
        // list.
        d.dateLock.refuse = [this](const QString &t) { told << QStringLiteral("refuse: ") + t; };
        d.dateLock.askCode = [this, code]() {
            told << QStringLiteral("ask");
            return code;
        };
        d.dateLock.tell = [this](const QString &t) { told << t; };
        return d;
    }
    // Reads the short form used in the data rows: the last character is the sign and the rest is
    // the flag's number. "0+ 13+ 14-" gives (0, +), (13, +) and (14, -).
    static FlagList flags(const QString &text)
    {
        FlagList out;
        for (const QString &t : text.split(u' ', Qt::SkipEmptyParts))
            out << qMakePair(t.left(t.size() - 1).toInt(), t.back());
        return out;
    }
    int storedNumber(qint64 id)
    {
        return int(f.count(QStringLiteral("SELECT CustomerTransaction_VoucherNumber FROM CustomersTransactions WHERE CustomerTransaction_id = :t"),
                           {{QStringLiteral("t"), id}}));
    }
    // An injected failure of the movement row's insert when its notes say "fail".
    void injectInsertFailure()
    {
        // SQLite can raise the error inside the trigger itself, while PostgreSQL needs a trigger
        // function. Both look at the notes, so other movements are still inserted while the
        // trigger is in place.
        if (f.db().engine() == Engine::SQLite) {
            f.db().exec(QStringLiteral("CREATE TRIGGER fail_movement BEFORE INSERT ON CustomersTransactions"
                                       " WHEN NEW.CustomerTransaction_Info = 'fail' BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        } else {
            f.db().exec(QStringLiteral("CREATE FUNCTION fail_movement() RETURNS trigger AS $$ BEGIN"
                                       " IF NEW.CustomerTransaction_Info = 'fail' THEN RAISE EXCEPTION 'injected'; END IF; RETURN NEW; END $$"
                                       " LANGUAGE plpgsql"));
            f.db().exec(QStringLiteral("CREATE TRIGGER fail_movement BEFORE INSERT ON CustomersTransactions FOR EACH ROW EXECUTE FUNCTION fail_movement()"));
        }
    }

private slots:
    void init()
    {
        f.setUpMovements();
        told.clear();
    }

    // A receipt of the customer: numbered, the balance moved, linked to two invoices whose
    // paid values follow; then edited and deleted, every figure back where it started.
    void receiptLinkedEditedAndDeletedLeavesNothingBehind()
    {
        // The two invoices come to 150, the same as the receipt, so the links can use up its value
        // exactly.
        const qint64 inv1 = f.invoice(QStringLiteral("100"));
        const qint64 inv2 = f.invoice(QStringLiteral("50"));
        // Taken after the invoices and before the receipt, so the comparison at the end covers
        // just what the movement and its links did.
        const QMap<QString, QString> start = f.figures(f.customer);

        // 1. A receipt of 150, the number proposed and drawn.
        MovementInput in = f.input(f.receipt, QStringLiteral("150"));
        QCOMPARE(in.number, QStringLiteral("1"));
        // check only looks and asks. Nothing is written until the store that follows.
        QCOMPARE(DirectMovement(f.db(), f.session).check(in, dialogs()), MovementStep::None);
        const MovementOutcome stored = f.store(in);
        QVERIFY2(stored.ok, qPrintable(stored.message));
        QVERIFY(stored.id > 0);
        QVERIFY(stored.print);
        QVERIFY(stored.settles);
        QCOMPARE(stored.number, QStringLiteral("1"));
        // A receipt lowers what the customer owes, hence the minus sign.
        QCOMPARE(f.balance(f.customer), Money(-150));

        // 2. Linked to both invoices: each takes its unpaid value.
        PaymentLinks links(f.db(), f.session);
        links.load(f.customer, 1, stored.id);
        QCOMPARE(links.movementValue(), Money(150));
        // The first invoice takes 100 of the 150. The second then takes its full 50, which is
        // exactly the rest.
        QCOMPARE(links.add(inv1), PaymentLinks::Added::Added);
        QCOMPARE(links.add(inv2), PaymentLinks::Added::Added);
        QCOMPARE(links.add(inv2), PaymentLinks::Added::Duplicate);
        // The refused duplicate has not added another 50.
        QCOMPARE(links.allocated(), Money(150));
        QString why;
        QVERIFY2(links.store(&why), qPrintable(why));
        QCOMPARE(f.paid(inv1), Money(100));
        QCOMPARE(f.paid(inv2), Money(50));

        // 3. Edited to 120: the old movement goes, the new one keeps the number and the links.
        MovementInput edit = in;
        // An editedId turns the store into a replacement: the old movement is taken back and a new
        // row is written.
        edit.editedId = stored.id;
        edit.number = stored.number;
        edit.net = QStringLiteral("120");
        const MovementOutcome edited = f.store(edit);
        QVERIFY2(edited.ok, qPrintable(edited.message));
        // The edited movement has a new id. Anything that still holds the old one, like the links
        // object above, has to be loaded again.
        QVERIFY(edited.id != stored.id);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions")), 1);
        QCOMPARE(storedNumber(edited.id), 1);
        QCOMPARE(f.balance(f.customer), Money(-120));
        QCOMPARE(f.kindCounter(f.receipt), 1); // an edit draws no number

        // 4. The links follow the smaller value: the second invoice now gets 20.
        PaymentLinks again(f.db(), f.session);
        // The links were carried over to the new movement with their old amounts, 100 and 50. That
        // is 150 against a value of 120, so the store is refused until an amount is lowered.
        again.load(f.customer, 1, edited.id);
        QCOMPARE(again.grid()->rowCount(), 2);
        QVERIFY(again.overAllocated());
        QVERIFY(!again.store(&why));
        // Row 1 is the second invoice. With 20 there the links add up to 100 + 20 = 120, just what
        // the edited movement has to give.
        again.grid()->setValue(1, PaymentLinks::Value2Pay, QVariant::fromValue(Money(20)));
        QVERIFY2(again.store(&why), qPrintable(why));
        QCOMPARE(f.paid(inv1), Money(100));
        QCOMPARE(f.paid(inv2), Money(20));

        // 5. Deleted: balances, turnover, bonus and paid values as at the start.
        QCOMPARE(proc::DeleteCustomerTransaction(f.db(), {.User_id = f.co.user, .CustomerTransactions_identity = edited.id}).returnValue, 1);
        // Two stores, an edit and changed links lie between the snapshots, and none of them may
        // leave a remainder.
        QCOMPARE(f.figures(f.customer), start);
    }

    // Whatever the kind's flags moved, the delete takes back, and an edit leaves only the new.
    void deleteTakesBackEveryFigure_data()
    {
        QTest::addColumn<QString>("flagText");
        QTest::addColumn<QString>("net");
        QTest::addColumn<bool>("bonusPolicy");
        QTest::addColumn<bool>("bankAccount");
        QTest::addColumn<bool>("related");
        // The flags differ from row to row so that many of the figures get moved at least once.
        // Rows with flag 8 name an invoice as the related document, because that flag moves its
        // paid value.
        QTest::newRow("receipt settling a document") << "0+ 2+ 8+" << "40" << false << false << true;
        // A negative amount turns every movement round, so the delete must add where it would
        // normally subtract.
        QTest::newRow("negative receipt settling a document") << "0+ 2+ 8+" << "-40" << false << false << true;
        QTest::newRow("refund lowering the paid value") << "0+ 1+ 8-" << "25" << false << false << true;
        QTest::newRow("charge with turnover and bonus") << "0+ 1+ 5+" << "80" << true << false << false;
        QTest::newRow("bonus paid out and credited") << "0+ 2+ 13+ 14-" << "30" << false << false << false;
        QTest::newRow("cheques and credit notes") << "0+ 2+ 4+ 6+ 7-" << "60" << false << false << false;
        QTest::newRow("into a bank account") << "0+ 2+" << "90" << false << true << false;
        // The one row without flag 0. Figures move, but no movement row is stored, so the returned
        // id is 0 and the test ends early.
        QTest::newRow("kind that writes no row") << "2+ 5+" << "70" << true << false << false;
    }
    // Compares the figures at three moments: before the store, after it and after the delete. The
    // edit in between changes nothing but the id, so figures counted twice or taken back once too
    // often would show in the last comparison.
    void deleteTakesBackEveryFigure()
    {
        QFETCH(QString, flagText);
        QFETCH(QString, net);
        QFETCH(bool, bonusPolicy);
        QFETCH(bool, bankAccount);
        QFETCH(bool, related);
        if (bonusPolicy)
            f.db().exec(QStringLiteral("UPDATE Companies SET company_BonusIsActive = 1, company_BonusPercentage = 10"));
        const qint64 kind = f.kind(1, QStringLiteral("Κ"), flags(flagText));
        // The invoice is created in every row, even if it is not used, and it must come before the
        // snapshot, since posting it may move the customer's figures as well.
        const qint64 inv = f.invoice(QStringLiteral("100"));
        const QMap<QString, QString> start = f.figures(f.customer);
        MovementInput in = f.input(kind, net);
        // The related document is passed as text, as typed into the form, and holds the id of the
        // invoice.
        if (related)
            in.relatedText = QString::number(inv);
        if (bankAccount)
            in.bankAccountId = f.db().scalar(QStringLiteral("INSERT INTO LogariasmoiBanks (LogariasmosBank_Company_id, LogariasmosBank_Description)"
                                                            " VALUES (:c, 'Όψεως') RETURNING LogariasmosBank_id"),
                                             {{QStringLiteral("c"), f.co.company}})
                                   .toLongLong();
        const MovementOutcome out = f.store(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        // The store must have moved something, or finding the starting figures again at the end
        // would mean nothing.
        QVERIFY(f.figures(f.customer) != start);
        if (bankAccount)
            QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM LogariasmoiBanksTransactions")), 1);
        // A successful store with id 0 is a valid outcome. The comparison above has already shown
        // that the figures moved.
        if (out.id == 0) {
            // Nothing to print or link, and nothing stored to delete.
            QVERIFY(!out.print && !out.settles);
            return;
        }
        // Makes sure the bonus rows really earn a bonus, so that there is one for the delete to
        // take back.
        if (bonusPolicy)
            QVERIFY(f.money(QStringLiteral("SELECT Customer_Bonus FROM Customers WHERE Customer_id = :c"), {{QStringLiteral("c"), f.customer}}).isPositive());

        // An edit of the same movement leaves the figures of one movement, not of two.
        MovementInput edit = in;
        // Without an editedId this would be a second movement and the count below would be 2.
        edit.editedId = out.id;
        const MovementOutcome edited = f.store(edit);
        QVERIFY2(edited.ok, qPrintable(edited.message));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions")), 1);
        QCOMPARE(proc::DeleteCustomerTransaction(f.db(), {.User_id = f.co.user, .CustomerTransactions_identity = edited.id}).returnValue, 1);
        QCOMPARE(f.figures(f.customer), start);
    }

    // A movement that belongs to a document may not be deleted on its own, and the answer differs
    // from that for an id that does not exist: -2 against -1. Neither call may remove the row.
    void deleteRefusesDocumentMovementsAndUnknownIds()
    {
        const qint64 v = f.sale(QStringLiteral("10"));
        // The row is written by hand with a Voucher_ID, since that link is what marks it as a
        // document's movement.
        const qint64 docMovement = f.db().scalar(QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Customer_ID,"
                                                                " CustomerTransaction_Transaction_ID, CustomerTransaction_Voucher_ID) VALUES (:c, :p, :k, :v)"
                                                                " RETURNING CustomerTransaction_id"),
                                                 {{QStringLiteral("c"), f.co.company}, {QStringLiteral("p"), f.customer}, {QStringLiteral("k"), f.saleKind}, {QStringLiteral("v"), v}})
                                       .toLongLong();
        QCOMPARE(proc::DeleteCustomerTransaction(f.db(), {.User_id = f.co.user, .CustomerTransactions_identity = docMovement}).returnValue, -2);
        QCOMPARE(proc::DeleteCustomerTransaction(f.db(), {.User_id = f.co.user, .CustomerTransactions_identity = docMovement + 1000}).returnValue, -1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions")), 1);
    }

    // The checks of a store, in their order, each with its message.
    void checksInOrder_data()
    {
        // The column's name ends in an underscore because break is a C++ keyword.
        QTest::addColumn<QString>("break_"); // what the input lacks, comma-separated
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("said");
        const QString party = QStringLiteral("Δεν έχετε επιλέξει πελάτη.");
        QTest::newRow("all in place") << "" << int(MovementStep::None) << QStringList{};
        // Each row lacks more than the one thing it reports. As the checks stop at the first
        // failure, the reported step shows its place in the order: salesman, amount, locked year,
        // date lock, party, kind.
        QTest::newRow("salesman first") << "salesman,amount,party,kind" << int(MovementStep::Salesman) << QStringList{"Δεν έχει επιλεγεί πωλητής."};
        QTest::newRow("then the amount") << "amount,locked,party,kind" << int(MovementStep::Amount) << QStringList{"Δεν έχετε επιλέξει αξία κίνησης."};
        // The net amount is empty and the vat is 2,40, which is enough for the amount check to
        // pass.
        QTest::newRow("vat alone is an amount") << "vatonly" << int(MovementStep::None) << QStringList{};
        QTest::newRow("locked year before the date lock") << "locked,datelock,party" << int(MovementStep::LockedYear)
                                                          << QStringList{"Η ημερομηνία της κίνησης αντιστοιχεί σε κλειδωμένη χρήση!\rΗ Καταχώρηση δεν θα εκτελεστεί."};
        // No administrator code is stored for the company, so the user is told of the refusal and
        // never asked. The missing party is not reported, as the check has already stopped.
        QTest::newRow("date lock without code: refused after the box") << "datelock,party" << int(MovementStep::DateLock)
                                                                      << QStringList{"refuse: Η Καταχώρηση δεν θα εκτελεστεί."};
        // With a stored code the refusal is still shown first, then the question. The right answer
        // lifts the lock and the check goes on to the next fault.
        QTest::newRow("date lock, right code goes on to the party") << "datelock,code,party" << int(MovementStep::Party)
                                                                   << QStringList{"refuse: Η Καταχώρηση δεν θα εκτελεστεί.", "ask", "Σωστός κωδικός Administrator.", party};
        QTest::newRow("then the party") << "party,kind" << int(MovementStep::Party) << QStringList{party};
        QTest::newRow("supplier's word") << "supplier,party" << int(MovementStep::Party) << QStringList{"Δεν έχετε επιλέξει προμηθευτή."};
        QTest::newRow("then the kind") << "kind" << int(MovementStep::Kind) << QStringList{"Δεν έχει επιλεγεί κωδικός κίνησης."};
        // Nothing else is missing in this row, so the check gets as far as the related document,
        // which comes last.
        QTest::newRow("a typed related document must be a number") << "related" << int(MovementStep::RelatedDocument)
                                                                    << QStringList{"Το σχετικό παραστατικό πρέπει να είναι ο αριθμός ενός παραστατικού."};
        QTest::newRow("a negative amount is accepted") << "negative" << int(MovementStep::None) << QStringList{};
    }
    // Starts from an input that passes and breaks it piece by piece, as the words in the row
    // demand. The words are independent of each other and can be combined freely.
    void checksInOrder()
    {
        QFETCH(QString, break_);
        QFETCH(int, step);
        QFETCH(QStringList, said);
        const QStringList b = break_.split(u',', Qt::SkipEmptyParts);
        MovementInput in = f.input(f.receipt, QStringLiteral("10"));
        if (b.contains(QLatin1String("salesman")))
            f.session.Salesman_enable = 1;
        if (b.contains(QLatin1String("amount")))
            in.net = QString();
        if (b.contains(QLatin1String("vatonly"))) {
            in.net = QString();
            // The decimal comma is the form a user would type, so the check has to read it as an
            // amount.
            in.vat = QStringLiteral("2,40");
        }
        if (b.contains(QLatin1String("negative")))
            in.net = QStringLiteral("-5,50");
        if (b.contains(QLatin1String("locked")))
            f.db().exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year, FiscalPeriod_CustomersLocked) VALUES (:y, 1)"),
                        {{QStringLiteral("y"), f.date.year()}});
        if (b.contains(QLatin1String("datelock"))) {
            // The lock needs both the switch and the date. It is set to the fixture's own date, so
            // a movement on the very day of the lock is refused as well.
            f.session.Company_Up2ChangeDateActive = true;
            f.session.Company_Up2ChangeDate = QDateTime(f.date, QTime(0, 0));
        }
        // The hash is made from "k", the same code that the dialogs further down give as the
        // user's answer.
        if (b.contains(QLatin1String("code")))
            f.db().exec(QStringLiteral("UPDATE Companies SET company_adminPassHash = :h WHERE company_id = :c"),
                        {{QStringLiteral("h"), PasswordHash::make(QStringLiteral("k"))}, {QStringLiteral("c"), f.co.company}});
        if (b.contains(QLatin1String("supplier")))
            in.customerType = 2;
        if (b.contains(QLatin1String("party")))
            in.partyId = 0;
        // Just the code is cleared and kindId keeps its value, so the check has to go by the code.
        if (b.contains(QLatin1String("kind")))
            in.kindCode.clear();
        if (b.contains(QLatin1String("related")))
            in.relatedText = QStringLiteral("12α");
        // The code is always handed to the dialogs, but it is used only if the check really asks
        // for it.
        const MovementStep got = DirectMovement(f.db(), f.session).check(in, dialogs(QStringLiteral("k")));
        QCOMPARE(int(got), step);
        // The texts must match in wording and in order, which also proves that later checks stayed
        // silent.
        QCOMPARE(told, said);
    }

    // The number proposed reads the counters without moving them.
    void numberProposal_data()
    {
        QTest::addColumn<bool>("oneNumbering");
        QTest::addColumn<bool>("shopRow");
        QTest::addColumn<QString>("expected");
        // The kind's own counter is at 7, the first shop's at 3.
        QTest::newRow("per shop") << false << true << "4";
        QTest::newRow("one numbering") << true << true << "8";
        QTest::newRow("per shop, no counter row") << false << false << "1";
        QTest::newRow("one numbering, no shop row") << true << false << "8";
    }
    void numberProposal()
    {
        QFETCH(bool, oneNumbering);
        QFETCH(bool, shopRow);
        QFETCH(QString, expected);
        // The two counters get different values, so the proposal shows which one it was read from.
        f.db().exec(QStringLiteral("UPDATE Transactions SET transaction_number = 7 WHERE transaction_id = :k"), {{QStringLiteral("k"), f.receipt}});
        f.db().exec(QStringLiteral("UPDATE TransactionsShops SET TransactionShop_number = 3 WHERE TransactionShop_Transaction_id = :k"), {{QStringLiteral("k"), f.receipt}});
        // A shop that has not used the kind yet has no row. The per-shop proposal then starts at
        // 1, while the common numbering still gives 8.
        if (!shopRow)
            f.db().exec(QStringLiteral("DELETE FROM TransactionsShops WHERE TransactionShop_Transaction_id = :k"), {{QStringLiteral("k"), f.receipt}});
        f.session.OneNumberingForCustomersTransactions = oneNumbering ? 1 : 0;
        DirectMovement m(f.db(), f.session);
        QCOMPARE(m.proposeNumber(f.receipt, f.co.storage1), expected);
        QCOMPARE(m.proposeNumber(f.receipt, f.co.storage1), expected); // a look, not a draw
        // Without a kind or without a storage there is nothing to count from, so the proposal is
        // empty text rather than a number.
        QCOMPARE(m.proposeNumber(0, f.co.storage1), QString());
        QCOMPARE(m.proposeNumber(f.receipt, 0), QString());
        // Storing the proposal stores that number, and both counters advance.
        MovementInput in = f.input(f.receipt, QStringLiteral("5"));
        const MovementOutcome out = f.store(in);
        QVERIFY2(out.ok, qPrintable(out.message));
        QCOMPARE(out.number, expected);
        // Whichever counter supplies the number, both move on. The kind's counter goes from 7 to 8
        // in every row, and the shop's from 3 to 4, or to 1 when its row had been missing.
        QCOMPARE(f.kindCounter(f.receipt), 8);
        QCOMPARE(f.shopCounter(f.receipt, f.co.shop1), shopRow ? 4 : 1);
    }

    // A typed number is kept; a number still showing the proposal takes the one drawn, so
    // two stations that saw the same proposal store two numbers.
    void typedNumberKeptProposalDrawn()
    {
        // Both inputs are built before either is stored, as on two stations with the form open, so
        // both show the number 1.
        MovementInput first = f.input(f.receipt, QStringLiteral("5"));
        MovementInput second = f.input(f.receipt, QStringLiteral("6"));
        QCOMPARE(first.number, second.number);
        QCOMPARE(f.store(first).number, QStringLiteral("1"));
        // The input still says 1, but that number is gone. As it was only the proposal, the store
        // replaces it with the number it draws.
        QCOMPARE(f.store(second).number, QStringLiteral("2"));
        MovementInput typed = f.input(f.receipt, QStringLiteral("7"));
        // Differs from the proposal, so it counts as typed by the user and is stored unchanged.
        typed.number = QStringLiteral("Α-77");
        QCOMPARE(f.store(typed).number, QStringLiteral("Α-77"));
        // Three stores and a counter of 3: the movement with the typed number has moved the
        // counter as well.
        QCOMPARE(f.shopCounter(f.receipt, f.co.shop1), 3);
    }

    // A refused store writes nothing and leaves both counters as they were.
    void refusedStoreMovesNoCounter_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        // The faults arise at different depths, from an input that cannot be read to a row the
        // database rejects. Whichever it is, the outcome must be the same: a message with the code
        // and no trace in the data.
        QTest::newRow("related document of another party") << "related" << -47;
        QTest::newRow("supplier kind for a customer") << "side" << -1;
        QTest::newRow("amount not a number") << "amount" << -45;
        QTest::newRow("row insert failed") << "insert" << -46;
    }
    void refusedStoreMovesNoCounter()
    {
        QFETCH(QString, fault);
        QFETCH(int, code);
        MovementInput in = f.input(f.receipt, QStringLiteral("5"));
        // Created in every row and ahead of the snapshot, so it cannot disturb the comparison of
        // the figures.
        const qint64 other = addParty(f.db(), f.co.company, f.co.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Λ0002")}});
        if (fault == QLatin1String("related"))
            in.relatedText = QString::number(f.invoice(QStringLiteral("10"), other));
        // The kind belongs to suppliers while the party is a customer, so the two do not fit
        // together.
        if (fault == QLatin1String("side"))
            in.kindId = f.buyKind;
        if (fault == QLatin1String("amount"))
            in.net = QStringLiteral("πέντε");
        if (fault == QLatin1String("insert")) {
            injectInsertFailure();
            in.info = QStringLiteral("fail");
        }
        const QMap<QString, QString> before = f.figures(f.customer);
        // Read after the faults are set, because the "side" row changes kindId and the counters
        // must be those of the kind that is actually stored.
        const qint64 kindBefore = f.kindCounter(in.kindId), shopBefore = f.shopCounter(in.kindId, f.co.shop1);
        QTemporaryDir dir;
        Workstation::setFolder(dir.path());
        // The station is put offline with an existing ini file, so that a mark set too early,
        // before the store has succeeded, would be noticed.
        f.session.Offline = true;
        const QByteArray ini = "[Sync]\r\nVouchers=0\r\nCustomersTransactions=0\r\n";
        {
            // The inner block closes the file, which writes it to disk before the store opens it.
            QFile file(Workstation::offlineIniPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini);
        }
        const MovementOutcome out = f.store(in);
        QFile file(Workstation::offlineIniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        // The folder is a global setting and must be reset before the checks below. A failed
        // QVERIFY leaves the function at once, and the next test would then be working with a
        // folder that has been removed.
        Workstation::setFolder(QString());
        QVERIFY(!out.ok);
        // The code stands in the message with its sign, for example (#-47).
        QVERIFY2(out.message.contains(QStringLiteral("(#%1)").arg(code)), qPrintable(out.message));
        QVERIFY(out.message.startsWith(QStringLiteral("Παρουσιάστηκε σφάλμα κατα την καταχώρηση της κίνησης. \r")));
        QCOMPARE(f.kindCounter(in.kindId), kindBefore);
        QCOMPARE(f.shopCounter(in.kindId, f.co.shop1), shopBefore);
        QCOMPARE(f.figures(f.customer), before);
        // Byte for byte the same, so the file has not even been rewritten with other line ends.
        QCOMPARE(after, ini);
    }

    // A failure in the new write of an edit keeps the old movement and its figures.
    void failedEditKeepsTheOldMovement()
    {
        // The first movement is stored before the trigger exists and serves as the one that must
        // survive.
        const MovementOutcome out = f.store(f.input(f.charge, QStringLiteral("30")));
        QVERIFY(out.ok);
        const QMap<QString, QString> before = f.figures(f.customer);
        injectInsertFailure();
        MovementInput edit = f.input(f.charge, QStringLiteral("45"));
        // An edit takes the old movement back before it writes the new one. When the insert then
        // fails, the removal has to be undone too, or the customer would be left with neither.
        edit.editedId = out.id;
        edit.info = QStringLiteral("fail");
        const MovementOutcome edited = f.store(edit);
        QVERIFY(!edited.ok);
        QCOMPARE(f.figures(f.customer), before);
        // Looks for the old id itself, so a movement that had been deleted and written anew would
        // not pass.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_id = :t"), {{QStringLiteral("t"), out.id}}), 1);
        // A movement that is gone cannot be edited: the delete step's message.
        MovementInput gone = f.input(f.charge, QStringLiteral("45"));
        // No movement has this id, so the edit already fails at its first step, the removal, and
        // says so with a different message.
        gone.editedId = out.id + 1000;
        QVERIFY(f.store(gone).message.startsWith(QStringLiteral("Παρουσιάστηκε σφάλμα στην διαγραφή της κίνησης. \r")));
    }

    // Offline, the movement carries its flag and Offline.ini is marked when it exists, byte
    // for byte as it was otherwise.
    void offlineMark_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QByteArray>("expected");
        // The comment line, the other section and the CRLF line ends are there to be kept. Of all
        // this text only one digit may change.
        const QByteArray before = "; kept\r\n[Offline DB]\r\nofflineServer = (embedded)\r\n[Sync]\r\nVouchers=1\r\nCustomersTransactions=0\r\n";
        // QByteArray::replace changes the array it is called on, so it works on a copy and leaves
        // the text for the next row as it was.
        QTest::newRow("offline with the file") << true << true << QByteArray(before).replace("CustomersTransactions=0", "CustomersTransactions=1");
        QTest::newRow("online with the file") << false << true << before;
        // The mark goes into an existing file only. The store must still succeed, and no file may
        // be created.
        QTest::newRow("offline without the file") << true << false << QByteArray();
    }
    void offlineMark()
    {
        QFETCH(bool, offline);
        QFETCH(bool, fileExists);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        Workstation::setFolder(dir.path());
        if (fileExists) {
            QFile file(Workstation::offlineIniPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The same text as in the data function. The two have to be changed together, or the
            // online row would fail.
            file.write("; kept\r\n[Offline DB]\r\nofflineServer = (embedded)\r\n[Sync]\r\nVouchers=1\r\nCustomersTransactions=0\r\n");
        }
        f.session.Offline = offline;
        const MovementOutcome out = f.store(f.input(f.receipt, QStringLiteral("5")));
        // Whether the file exists is checked while the folder still points to the temporary one;
        // after the reset the path would lead elsewhere.
        const bool exists = QFile::exists(Workstation::offlineIniPath());
        QByteArray after;
        if (exists) {
            QFile file(Workstation::offlineIniPath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            after = file.readAll();
        }
        Workstation::setFolder(QString());
        QVERIFY(out.ok);
        QCOMPARE(exists, fileExists);
        QCOMPARE(after, expected);
        // The flag in the row depends on the session alone and is set even when there is no ini
        // file to mark.
        QCOMPARE(f.count(QStringLiteral("SELECT CustomerTransaction_Offline FROM CustomersTransactions WHERE CustomerTransaction_id = :t"),
                         {{QStringLiteral("t"), out.id}}),
                 offline ? 1 : 0);
    }

    // The amount a new link takes.
    void allocationRule_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("allocated");
        QTest::addColumn<QString>("toPay");
        QTest::addColumn<QString>("expected");
        // The rows agree with one rule: the smaller of the document's unpaid value and what is
        // left of the movement, but never less than 0.
        QTest::newRow("rest covers the document") << "150" << "0" << "100" << "100";
        QTest::newRow("rest exactly the unpaid value") << "150" << "50" << "100" << "100";
        // Of 150, 100 are already given away, so 50 are left, less than the 80 the document still
        // needs.
        QTest::newRow("rest below: the rest") << "150" << "100" << "80" << "50";
        QTest::newRow("fully allocated: 0") << "150" << "150" << "80" << "0";
        QTest::newRow("over-allocated by edits: 0, never negative") << "150" << "170" << "80" << "0";
        // 10.01 - 3.34 leaves 6.67, one cent short of the 6.68 to pay. Binary floating point could
        // miss such a cent, so the row checks exact decimal arithmetic.
        QTest::newRow("cents") << "10.01" << "3.34" << "6.68" << "6.67";
    }
    void allocationRule()
    {
        QFETCH(QString, value);
        QFETCH(QString, allocated);
        QFETCH(QString, toPay);
        QFETCH(QString, expected);
        QCOMPARE(PaymentLinks::allocation(Money::fromString(value), Money::fromString(allocated), Money::fromString(toPay)), Money::fromString(expected));
    }

    // Links stored twice pay once; a changed amount pays the difference; a removed link
    // takes back what it gave; closing without a store writes nothing.
    void linksKeepPaidValuesEqualToWhatTheyGave()
    {
        const qint64 inv1 = f.invoice(QStringLiteral("100"));
        const qint64 inv2 = f.invoice(QStringLiteral("60"));
        const MovementOutcome out = f.store(f.input(f.receipt, QStringLiteral("120")));
        QVERIFY(out.ok);
        {
            // The links live in a block of their own, so the object is gone before the database is
            // read. A store hidden in its destructor would be found out here.
            PaymentLinks closed(f.db(), f.session);
            closed.load(f.customer, 1, out.id);
            QCOMPARE(closed.add(inv1), PaymentLinks::Added::Added);
        }
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions_Vouchers2Pay")), 0);
        QCOMPARE(f.paid(inv1), Money());

        PaymentLinks links(f.db(), f.session);
        links.load(f.customer, 1, out.id);
        // Loading the links also fetches the name of the party.
        QCOMPARE(links.partyName(), QStringLiteral("Παπαδόπουλος"));
        QCOMPARE(links.add(inv1), PaymentLinks::Added::Added);
        QCOMPARE(links.add(inv2), PaymentLinks::Added::Added); // the rest: 20
        QCOMPARE(Money::fromVariant(links.grid()->value(1, PaymentLinks::Value2Pay)), Money(20));
        QString why;
        // The second store finds every link already in place and must pay nothing more. Adding the
        // amounts again would bring the first invoice to 200.
        QVERIFY(links.store(&why));
        QVERIFY(links.store(&why));
        QCOMPARE(f.paid(inv1), Money(100));
        QCOMPARE(f.paid(inv2), Money(20));
        // After a store the row is marked as executed, so the grid shows that the link has been
        // written.
        QCOMPARE(links.grid()->value(0, PaymentLinks::Executed).toBool(), true);

        // The first invoice goes from 100 down to 60.5, so the store has to take 39.5 back instead
        // of adding 60.5 on top.
        links.grid()->setValue(0, PaymentLinks::Value2Pay, QVariant::fromValue(Money::fromString(u"60.5")));
        QVERIFY(links.store(&why));
        QCOMPARE(f.paid(inv1), Money::fromString(u"60.5"));
        // Removing the row changes the grid. The 20 given to the second invoice are taken back by
        // the store that follows.
        links.remove(1);
        QVERIFY(links.store(&why));
        QCOMPARE(f.paid(inv2), Money());
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions_Vouchers2Pay")), 1);

        // Over the movement's value: refused, nothing changed.
        links.grid()->setValue(0, PaymentLinks::Value2Pay, QVariant::fromValue(Money::fromString(u"120.01")));
        // One cent more than the movement's 120 is enough for a refusal, and the paid value keeps
        // its last stored amount.
        QVERIFY(!links.store(&why));
        QCOMPARE(why, QStringLiteral("Το σύνολο προς εξόφληση είναι λάθος."));
        QCOMPARE(f.paid(inv1), Money::fromString(u"60.5"));
        // The procedure refuses it too, and a document of another party.
        const qint64 other = addParty(f.db(), f.co.company, f.co.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Λ0009")}});
        const qint64 foreignDoc = f.invoice(QStringLiteral("10"), other);
        // Goes past PaymentLinks straight to the procedure, which has to hold the same limits by
        // itself. The map leads from the document's id to the amount, both as text, and the list
        // that is passed replaces the earlier links.
        auto call = [&](const QVariantMap &l) {
            return proc::Vouchers2Pay(f.db(), {.User_id = f.co.user, .Voucher2Pay_CustomerTransaction_id = out.id, .Links = l}).returnValue;
        };
        // One ten-thousandth above the value is refused, so the procedure does not round to cents
        // before it compares.
        QCOMPARE(call({{QString::number(inv1), QStringLiteral("120.0001")}}), -2);
        QCOMPARE(call({{QString::number(inv1), QStringLiteral("-1")}}), -3);
        // The document belongs to the other customer, and a movement may pay only documents of its
        // own party.
        QCOMPARE(call({{QString::number(foreignDoc), QStringLiteral("1")}}), -4);
        QCOMPARE(call({{QString::number(inv1), QStringLiteral("120")}}), 1); // exactly the value
        // The earlier 60.5 has been replaced and not added to, which would have made 180.5. The
        // three refused calls before it have left nothing behind either.
        QCOMPARE(f.paid(inv1), Money(120));
        QCOMPARE(f.paid(foreignDoc), Money());
    }
};

KOVIRA_DB_TEST_MAIN(DirectMovementsTest)

#include "tdb_direct_movements.moc"
