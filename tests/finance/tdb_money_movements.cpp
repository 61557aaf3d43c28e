// Money and bank movements on both engines: transfers as pairs through insert, change and
// delete with every balance the sum of its movements; a money movement with its totals and
// bank movement; a change that fails half-way, and one whose session is killed, keep the
// old movement; the link refusals of bank movements another movement owns.
#include "database/DbError.h"
#include "finance/model/MoneyMovements.h"
#include "finance/procedures/MoneyAccounts.h"
#include "finance/procedures/MoneyMovements.h"
#include "parties/procedures/ledger/BankMovements.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "tests/documents/SettlementFixture.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <csignal>
#include <tuple>
#include <cstdio>

using namespace kovira;
using namespace kovira::test;

namespace {

// Given as the first argument, it makes main run crashChild instead of the tests.
// killedChangeKeepsOldOrNew starts this same executable with it.
const char *const kChildFlag = "--money-crash-child";
// Reads UTF-8, so Greek kind codes and comments can be passed through it directly.
QString s(const char *t) { return QString::fromUtf8(t); }

// The child: changes the newest money movement again and again until it is killed.
int crashChild()
{
    // The fields come by position: engine, database, host and port, database user, user id,
    // account, kind, storage, bank account. killedChangeKeepsOldOrNew joins them in this order, so
    // both places must change together. A "|" inside a value would shift the fields after it.
    const QStringList a = qEnvironmentVariable("KOVIRA_CRASH_ARGS").split(u'|');
    ConnectionSettings cs = a.at(0) == QLatin1String("sqlite") ? ConnectionSettings::sqlite(a.at(1))
                                                                : ConnectionSettings::postgres(a.at(2), a.at(1), a.at(3));
    auto db = Database::open(cs);
    // There is no way out of this loop but an exception or the kill from the parent.
    for (int seq = 0;; ++seq) {
        // Read again on each turn, because a change replaces the movement by a new one with a new
        // id. It also lets the next child go on from whatever movement outlived the last kill.
        const qint64 last = db->scalar(QStringLiteral("SELECT MAX(LogariasmosTransaction_id) FROM LogariasmoiTransactions")).toLongLong();
        // Written before the change starts, so the parent knows that one is about to run and can
        // aim the kill at it. The flush is needed because output to a pipe is buffered in blocks
        // and would otherwise arrive much later.
        std::fputs("edit\n", stdout);
        std::fflush(stdout);
        // The value runs from 10 to 49 and starts over: turn 0 gives 10, turn 39 gives 49 and turn
        // 40 gives 10 again. It never reaches 0, which is refused, nor 666, which the injected
        // trigger rejects.
        const ProcResult r = proc::LogariasmosUpdate(*db, {.ReturnValue = 0,
                                                           .User_id = a.at(4).toLongLong(),
                                                           .Company_id = 0,
                                                           .Logariasmos_id = a.at(5).toLongLong(),
                                                           .LogariasmosTransaction_ID = a.at(6).toLongLong(),
                                                           .LogariasmosTransaction_Date = QDateTime(QDate(2026, 5, 1), QTime(0, 0)),
                                                           .LogariasmosTransaction_TotalValue = QString::number(10 + seq % 40),
                                                           .LogariasmosTransaction_ShopStorage_id = a.at(7).toLongLong(),
                                                           .LogariasmosBank_id = a.at(8).toLongLong(),
                                                           .Tran2Delete_ID = last});
        std::fprintf(stdout, "done %d\n", r.returnValue);
        std::fflush(stdout);
    }
}

} // namespace

// The tests call the procedures directly and compare the tables as short texts: bankRows() for the
// bank movements, and moneySnapshot() for the money account with its movements. balancesAreSums()
// and totalsAreSums() then check stored or computed totals against the rows themselves. init()
// empties the movements and resets the totals before each data row, while accounts and kinds stay
// for the whole run.
class TestMoneyMovements : public QObject {
    Q_OBJECT
    SettlementFixture f;
    qint64 m_bankB = 0, m_bankC = 0, m_account = 0, m_out = 0, m_in = 0;

    Database &db() { return f.db(); }
    // The data tables name bank accounts by letter, A being the one the settlement fixture made.
    // An empty name gives 0, which the procedures take as no account, so a plain movement is
    // simply a transfer to "".
    qint64 bank(const QString &name)
    {
        return name == u"A" ? f.bankAccount : name == u"B" ? m_bankB : name == u"C" ? m_bankC : 0;
    }
    // The way back from id to letter. An id that is none of the three is printed as a number, so a
    // movement on a wrong account shows up in the failed comparison.
    QString bankName(qint64 id) { return id == f.bankAccount ? s("A") : id == m_bankB ? s("B") : id == m_bankC ? s("C") : QString::number(id); }

    // Returns the id of the movement on the `from` account, also for a transfer, where a second
    // movement is written. The date carries the time 15:30 on purpose: transfers() checks that the
    // stored date is the day alone.
    qint64 insertBank(const QString &from, const QString &to, const QString &value)
    {
        return proc::InsertLogariasmosBankTransaction(db(), {.Company_id = 0,
                                                             .User_id = f.co.user,
                                                             .Storage_id = f.co.storage1,
                                                             .Total_Value = value,
                                                             .LogariasmosBank_id = bank(from),
                                                             .CreationDate = QDateTime(QDate(2026, 4, 2), QTime(15, 30)),
                                                             .CreationTime = s("15:30:00"),
                                                             .Comment = s("μεταφορά"),
                                                             .Logariasmo2Transfer = bank(to)})
            .output(s("@LogariasmosBankTransaction_id"))
            .toLongLong();
    }
    // Returns 1 when the movement was changed, or the code of the owner that forbids it, which
    // linkRefusals compares. An empty `to` takes the transfer account away.
    int updateBank(qint64 id, const QString &from, const QString &to, const QString &value)
    {
        return proc::UpdateLogariasmosBankTransaction(db(), {.LogariasmosBankTransaction_id = id,
                                                             .Company_id = 0,
                                                             .User_id = f.co.user,
                                                             .Storage_id = f.co.storage1,
                                                             .Total_Value = value,
                                                             .LogariasmosBank_id = bank(from),
                                                             .CreationDate = QDateTime(QDate(2026, 4, 3), QTime(0, 0)),
                                                             .CreationTime = s("09:00:00"),
                                                             .Comment = s("αλλαγή"),
                                                             .Logariasmo2Transfer = bank(to)})
            .returnValue;
    }
    // "account:value" of every bank movement, a paying side with ">account" of the row it names.
    QStringList bankRows()
    {
        // The join follows the link of a paying movement to the receiving one and reads that row's
        // account. A transfer of 50 from A to B gives "A:-50.00>B" and "B:50.00". Because the
        // letter after ">" comes from the joined row, it also shows that the receiving movement
        // exists.
        QStringList out;
        QSqlQuery &q = db().exec(s("SELECT t.LogariasmosBankTransaction_LogariasmosBank_id, t.LogariasmosBankTransaction_value, r.LogariasmosBankTransaction_LogariasmosBank_id,"
                                   " t.LogariasmosBankTransaction_Date FROM LogariasmoiBanksTransactions t"
                                   " LEFT JOIN LogariasmoiBanksTransactions r ON r.LogariasmosBankTransaction_id = t.LogariasmosBankTransaction_Logariasmo2Transfer"
                                   " ORDER BY t.LogariasmosBankTransaction_id"));
        QList<std::tuple<qint64, Money, QVariant>> rows;
        while (q.next())
            rows.append({q.value(0).toLongLong(), Money::fromVariant(q.value(1)), q.value(2)});
        q.finish();
        for (const auto &[account, value, named] : rows)
            out << bankName(account) + u':' + value.toString(2) + (named.isNull() ? QString() : u'>' + bankName(named.toLongLong()));
        // Sorted as text, so the expected lists do not depend on which side of a pair was written
        // first or on the ids.
        out.sort();
        return out;
    }
    // The value is bound under the name :id, so each query passed in has to contain :id, even when
    // it needs no filter.
    Money sumOf(const QString &sql, qint64 id)
    {
        return Money::fromVariant(db().scalar(sql, {{s("id"), id}}));
    }
    // Every bank account's balance (the card's) is the sum of its rows.
    void balancesAreSums()
    {
        for (const QString name : {s("A"), s("B"), s("C")}) {
            // The procedure gives the balance as a floating-point number, so it is rounded to
            // cents before it is compared with the exact sum. The sum falls back to 0 for an
            // account without movements, which must then show a balance of 0.
            const ProcResult r = proc::SelectLogariasmoBankLast(db(), {.User_ID = f.co.user, .LogariasmosBank_ID = bank(name)});
            QCOMPARE(Money::fromDouble(r.output(s("@Balance")).toDouble()).round(2),
                     sumOf(s("SELECT COALESCE(SUM(LogariasmosBankTransaction_value), 0) FROM LogariasmoiBanksTransactions"
                             " WHERE LogariasmosBankTransaction_LogariasmosBank_id = :id"),
                           bank(name)));
        }
    }
    // With replaced at 0 a new movement is stored. Otherwise the movement with that id is
    // replaced: the old one goes, a new one with its own id is written, and the totals and the
    // bank movement follow.
    ProcResult storeMoney(qint64 kind, const QString &value, const QString &bankAccount, qint64 replaced = 0, Database *on = nullptr)
    {
        return proc::LogariasmosUpdate(*(on ? on : &db()), {.ReturnValue = 0,
                                                            .User_id = f.co.user,
                                                            .Company_id = 0,
                                                            .Logariasmos_id = m_account,
                                                            .LogariasmosTransaction_ID = kind,
                                                            .LogariasmosTransaction_Date = QDateTime(QDate(2026, 5, 1), QTime(0, 0)),
                                                            .LogariasmosTransaction_info = s("ενοίκιο"),
                                                            .LogariasmosTransaction_TotalValue = value,
                                                            .LogariasmosTransaction_ShopStorage_id = f.co.storage1,
                                                            .LogariasmosBank_id = bank(bankAccount),
                                                            .Tran2Delete_ID = replaced});
    }
    // The money account's totals, its movements and their bank movements, as text.
    QString moneySnapshot()
    {
        // A movement of 120.50 out through A reads "X=120.50 P=0.00 7:120.50/-120.50 A:-120.50" if
        // its id is 7, and "-" stands in place of the bank value when there is none. As the id is
        // part of the text, two equal snapshots mean that the old movement itself was kept, not
        // replaced by one with the same amount.
        QStringList parts;
        QSqlQuery &a = db().exec(s("SELECT Logariasmos_Sum_Xrewsh, Logariasmos_Sum_Pistwsh FROM Logariasmoi WHERE Logariasmos_id = :a"), {{s("a"), m_account}});
        if (a.next())
            parts << s("X=") + Money::fromVariant(a.value(0)).toString(2) << s("P=") + Money::fromVariant(a.value(1)).toString(2);
        a.finish();
        QSqlQuery &t = db().exec(s("SELECT t.LogariasmosTransaction_id, t.LogariasmosTransaction_TotalValue, b.LogariasmosBankTransaction_value"
                                   " FROM LogariasmoiTransactions t LEFT JOIN LogariasmoiBanksTransactions b"
                                   " ON b.LogariasmosBankTransaction_id = t.LogariasmosTransaction_LogariasmosBankTransaction_id ORDER BY 1"));
        while (t.next())
            parts << t.value(0).toString() + u':' + Money::fromVariant(t.value(1)).toString(2) + u'/'
                         + (t.value(2).isNull() ? s("-") : Money::fromVariant(t.value(2)).toString(2));
        t.finish();
        parts << bankRows();
        return parts.join(u' ');
    }
    // The totals equal the sums of the movements by the kind's flag.
    void totalsAreSums()
    {
        // The movements keep their value without a sign, and the flag of the kind says which total
        // it belongs to: "-" goes to Xrewsh, "+" to Pistwsh. The query ends at the equals sign so
        // that each comparison can add its own flag.
        const QString sum = s("SELECT COALESCE(SUM(t.LogariasmosTransaction_TotalValue), 0) FROM LogariasmoiTransactions t"
                              " JOIN Transactions k ON k.transaction_id = t.LogariasmosTransaction_Transaction_ID"
                              " WHERE t.LogariasmosTransaction_Logariasmos_ID = :id AND k.transaction_flag5 = ");
        QCOMPARE(sumOf(s("SELECT Logariasmos_Sum_Xrewsh FROM Logariasmoi WHERE Logariasmos_id = :id"), m_account), sumOf(sum + s("'-'"), m_account));
        QCOMPARE(sumOf(s("SELECT Logariasmos_Sum_Pistwsh FROM Logariasmoi WHERE Logariasmos_id = :id"), m_account), sumOf(sum + s("'+'"), m_account));
    }
    void injectFailure()
    {
        // A movement of 666 cannot be written: the last step of a change, after the old
        // movement and its bank movement are gone and the new bank movement is written.
        if (db().engine() == Engine::SQLite) {
            // RAISE(ABORT) undoes the failing insert but leaves the surrounding transaction open.
            // The procedure's own rollback has to bring back the movement it had already removed.
            db().exec(s("CREATE TRIGGER fail_money BEFORE INSERT ON LogariasmoiTransactions"
                        " WHEN NEW.LogariasmosTransaction_TotalValue = 666 BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        } else {
            // PostgreSQL runs a trigger through a function, so the same condition on 666 is
            // written there. Returning NEW lets every other value through.
            db().exec(s("CREATE FUNCTION fail_money() RETURNS trigger AS $$ BEGIN"
                        " IF NEW.LogariasmosTransaction_TotalValue = 666 THEN RAISE EXCEPTION 'injected'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
            db().exec(s("CREATE TRIGGER fail_money BEFORE INSERT ON LogariasmoiTransactions FOR EACH ROW EXECUTE FUNCTION fail_money()"));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Must come first: the database, the company, its user and bank account A, which the rest
        // of this method uses, all come from it.
        f.setUpSettlement();
        // Without these rights the user could not change or delete movements, and linkRefusals
        // would not get as far as the ownership rules.
        grantFormRights(db(), f.co.user, finance::movementsRightsForm(), {s("Delete"), s("Store")});
        auto bankAccount = [this](const char *code) {
            return db().scalar(s("INSERT INTO LogariasmoiBanks (LogariasmosBank_Company_id, LogariasmosBank_Code, LogariasmosBank_Description)"
                                 " VALUES (:c, :code, :d) RETURNING LogariasmosBank_id"),
                               {{s("c"), f.co.company}, {s("code"), s(code)}, {s("d"), s(code)}})
                .toLongLong();
        };
        m_bankB = bankAccount("B");
        m_bankC = bankAccount("C");
        m_account = db().scalar(s("INSERT INTO Logariasmoi (Logariasmos_Company_ID, Logariasmos_Shop_id, Logariasmos_code, Logariasmos_title)"
                                  " VALUES (:c, :s, 'L1', 'Ταμείο') RETURNING Logariasmos_id"),
                                {{s("c"), f.co.company}, {s("s"), f.co.shop1}})
                        .toLongLong();
        // The flag decides the direction: "-" takes money out of the account, "+" brings it in.
        // The procedure also takes the sign of the bank movement from it.
        auto kind = [this](const char *code, const char *flag) {
            return db().scalar(s("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_description,"
                                 " transaction_flag5) VALUES (:c, 4, :code, :code2, :f) RETURNING transaction_id"),
                               {{s("c"), f.co.company}, {s("code"), s(code)}, {s("code2"), s(code)}, {s("f"), s(flag)}})
                .toLongLong();
        };
        m_out = kind("ΠΛΗ", "-");
        m_in = kind("ΕΙΣ", "+");
        // The trigger stays for the whole run. It touches no other test, as
        // failedChangeKeepsTheOld is the one place that stores 666.
        injectFailure();
    }
    void init()
    {
        db().exec(s("DELETE FROM LogariasmoiTransactions"));
        db().exec(s("DELETE FROM CustomersTransactions"));
        db().exec(s("DELETE FROM LogariasmoiBanksTransactions"));
        // The totals are stored on the account and not computed from the movements. The plain
        // DELETE above goes round the procedures that keep them, so they have to be set back by
        // hand or the next totalsAreSums() would fail.
        db().exec(s("UPDATE Logariasmoi SET Logariasmos_Sum_Xrewsh = 0, Logariasmos_Sum_Pistwsh = 0"));
    }

    // For a transfer the sign typed does not matter: 50 and -50 both take 50 from A and bring 50
    // to B. A plain movement keeps its sign. A transfer to the same account is allowed and writes
    // two rows that cancel each other out.
    void transfers_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("a plain -50") << "A" << "" << "-50" << QStringList{"A:-50.00"};
        QTest::newRow("50 from A to B") << "A" << "B" << "50" << QStringList{"A:-50.00>B", "B:50.00"};
        QTest::newRow("-50 from A to B") << "A" << "B" << "-50" << QStringList{"A:-50.00>B", "B:50.00"};
        QTest::newRow("to the same account") << "A" << "A" << "50" << QStringList{"A:-50.00>A", "A:50.00"};
    }
    void transfers()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, value);
        QFETCH(QStringList, rows);
        const qint64 id = insertBank(from, to, value);
        QCOMPARE(bankRows(), rows);
        // The paying row is the one returned, dated the day without its time.
        QCOMPARE(ledger::toDate(db().scalar(s("SELECT LogariasmosBankTransaction_Date FROM LogariasmoiBanksTransactions WHERE LogariasmosBankTransaction_id = :i"),
                                            {{s("i"), id}})),
                 QDate(2026, 4, 2));
        QCOMPARE(db().scalar(s("SELECT LogariasmosBankTransaction_LogariasmosBank_id FROM LogariasmoiBanksTransactions WHERE LogariasmosBankTransaction_id = :i"),
                             {{s("i"), id}})
                     .toLongLong(),
                 bank(from));
        // Checked for all three accounts, so an amount posted to the wrong one is noticed even
        // where the list of rows looks right.
        balancesAreSums();
    }

    // The paying side always ends negative, also when the change gives -30. With the transfer
    // account cleared the receiving row goes and the typed sign counts again, so "A>=30" leaves a
    // single row of +30. Changing the paying account moves that side and keeps the pair.
    void transferChanges_data()
    {
        QTest::addColumn<QString>("to");     // the first movement: 50 from A to `to`
        QTest::addColumn<QString>("change"); // "from>to=value", or "delete"
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("a new amount keeps the pair") << "B" << "A>B=70" << QStringList{"A:-70.00>B", "B:70.00"};
        QTest::newRow("another receiving account") << "B" << "A>C=50" << QStringList{"A:-50.00>C", "C:50.00"};
        QTest::newRow("another paying account") << "B" << "C>B=20" << QStringList{"B:20.00", "C:-20.00>B"};
        QTest::newRow("the transfer account cleared") << "B" << "A>=30" << QStringList{"A:30.00"};
        QTest::newRow("a transfer account added") << "" << "A>B=-30" << QStringList{"A:-30.00>B", "B:30.00"};
        QTest::newRow("the paying side deleted") << "B" << "delete" << QStringList{};
        QTest::newRow("a plain movement deleted") << "" << "delete" << QStringList{};
    }
    void transferChanges()
    {
        QFETCH(QString, to);
        QFETCH(QString, change);
        QFETCH(QStringList, rows);
        const qint64 id = insertBank(s("A"), to, s("50"));
        if (change == u"delete") {
            // The id is that of the paying side, yet both rows must go: the expected list is
            // empty. A receiving movement left behind would show as "B:50.00".
            QCOMPARE(proc::Delete_LogariasmoiBanksTransactions(db(), {.User_id = f.co.user, .LogariasmosBankTransaction_id = id}).returnValue, 1);
        } else {
            // Takes the text apart: "A>B=70" gives from "A", target "B" and value "70". In "A>=30"
            // nothing stands between ">" and "=", so the target is empty and the transfer is
            // cleared.
            const QString from = change.section(u'>', 0, 0), target = change.section(u'>', 1).section(u'=', 0, 0), value = change.section(u'=', 1);
            QCOMPARE(updateBank(id, from, target, value), 1);
        }
        QCOMPARE(bankRows(), rows);
        balancesAreSums();
    }

    // The "#" stands for the id of the new movement, unknown until it is stored. Money out through
    // A raises X and writes -120.50 on the bank, while the movement itself keeps a positive
    // 120.50. Without a bank account no bank movement is written.
    void moneyMovement_data()
    {
        QTest::addColumn<bool>("out"); // the kind takes money out (flag 5 "-")
        QTest::addColumn<QString>("bankAccount");
        QTest::addColumn<QString>("snapshot");
        QTest::newRow("money out through A") << true << "A" << "X=120.50 P=0.00 #:120.50/-120.50 A:-120.50";
        QTest::newRow("money in through A") << false << "A" << "X=0.00 P=120.50 #:120.50/120.50 A:120.50";
        QTest::newRow("money in, no bank account") << false << "" << "X=0.00 P=120.50 #:120.50/-";
    }
    void moneyMovement()
    {
        QFETCH(bool, out);
        QFETCH(QString, bankAccount);
        QFETCH(QString, snapshot);
        const ProcResult r = storeMoney(out ? m_out : m_in, s("120.50"), bankAccount);
        QCOMPARE(r.returnValue, 1);
        // The procedure gives its outcome twice, as the return value and as an output parameter,
        // and both must agree.
        QCOMPARE(r.output(s("@ReturnValue")).toInt(), 1);
        const QString id = r.output(s("@LogariasmosTransaction_New_id")).toString();
        // replace changes the string it is called on, so it works on a copy of the expected text.
        QCOMPARE(moneySnapshot(), QString(snapshot).replace(u'#', id));
        totalsAreSums();
        // The movement keeps the account's code and title of the day.
        QCOMPARE(db().scalar(s("SELECT LogariasmosTransaction_Logariasmos_code FROM LogariasmoiTransactions")).toString(), s("L1"));
    }

    void refusedStores_data()
    {
        QTest::addColumn<int>("which"); // 0 a zero value, 1 a kind that is not a money kind, 2 a movement gone
        QTest::addColumn<int>("outcome");
        QTest::newRow("a value of 0") << 0 << int(finance::MoneyMovementBadValue);
        QTest::newRow("a party movement kind") << 1 << int(finance::MoneyMovementBadKind);
        QTest::newRow("changing a movement that is gone") << 2 << int(finance::MoneyMovementMissing);
    }
    void refusedStores()
    {
        QFETCH(int, which);
        QFETCH(int, outcome);
        // An existing movement is the one to be replaced, so a refusal that came after the old
        // movement was removed would show in the snapshot.
        const qint64 first = storeMoney(m_in, s("10"), s("A")).output(s("@LogariasmosTransaction_New_id")).toLongLong();
        const QString before = moneySnapshot();
        ProcResult r;
        // The first two cases name the real movement and fail on the value or the kind. The last
        // names an id 1000 higher, which no row has, since init() emptied the table and one
        // movement was stored after it.
        if (which == 0)
            r = storeMoney(m_in, s("0"), s("A"), first);
        else if (which == 1)
            r = storeMoney(f.receipt, s("10"), s("A"), first);
        else
            r = storeMoney(m_in, s("10"), s("A"), first + 1000);
        // A refusal is a return code here, not an exception. Exceptions are left to failures of
        // the database, as in failedChangeKeepsTheOld.
        QCOMPARE(r.returnValue, outcome);
        QCOMPARE(moneySnapshot(), before);
    }

    void changeReplacesAndDeleteRemovesBoth()
    {
        const qint64 first = storeMoney(m_out, s("40"), s("A")).output(s("@LogariasmosTransaction_New_id")).toLongLong();
        // The change differs in kind, value and bank account at once, so each old trace must be
        // undone: X falls from 40 to 0, P rises to 25, and the bank movement on A goes while one
        // on B appears.
        const ProcResult r = storeMoney(m_in, s("25"), s("B"), first);
        QCOMPARE(r.returnValue, 1);
        const qint64 second = r.output(s("@LogariasmosTransaction_New_id")).toLongLong();
        QCOMPARE(moneySnapshot(), QStringLiteral("X=0.00 P=25.00 %1:25.00/25.00 B:25.00").arg(second));
        totalsAreSums();
        QCOMPARE(proc::DeleteLogariasmoTransaction(db(), {.User_id = f.co.user, .LogariasmosTransaction_id = second}).returnValue, 1);
        // The delete takes the bank movement as well and gives the amount back to the totals, so
        // nothing but the two zeros is left.
        QCOMPARE(moneySnapshot(), s("X=0.00 P=0.00"));
        // Once gone it is gone: a second delete finds nothing.
        QCOMPARE(proc::DeleteLogariasmoTransaction(db(), {.User_id = f.co.user, .LogariasmosTransaction_id = second}).returnValue,
                 int(finance::MoneyMovementMissing));
    }

    void failedChangeKeepsTheOld()
    {
        const qint64 first = storeMoney(m_out, s("40"), s("A")).output(s("@LogariasmosTransaction_New_id")).toLongLong();
        const QString before = moneySnapshot();
        bool threw = false;
        try {
            // The new values differ from the old movement on every side. If any step before the
            // failing insert stayed in place, the snapshot would show it: a row on B, a missing
            // row on A or changed totals.
            storeMoney(m_in, s("666"), s("B"), first);
        } catch (const DbError &) {
            threw = true;
        }
        QVERIFY(threw);
        // Same totals, same bank movement and the same id as before, so the whole change was
        // rolled back.
        QCOMPARE(moneySnapshot(), before);
        // The entry window reports it and keeps its fields.
        Session session = f.session;
        // The same failing change, now by the way the entry window takes. Here the database error
        // must not come out as an exception but as an outcome the window can show.
        finance::MoneyMovementInput in;
        in.accountId = m_account;
        in.kindId = m_in;
        in.kindCode = s("ΕΙΣ");
        in.date = QDate(2026, 5, 1);
        in.storageId = f.co.storage1;
        in.value = s("666");
        in.editedId = first;
        const finance::EntryOutcome out = finance::storeMoneyMovement(db(), session, in);
        // close stays false, so the window remains open with what the user typed. The message is
        // checked by its beginning, which leaves room for further text after it.
        QVERIFY(!out.close);
        QVERIFY(out.message.startsWith(finance::moneyFailedMessage()));
        QCOMPARE(moneySnapshot(), before);
    }

    void killedChangeKeepsOldOrNew()
    {
        // The child changes the newest movement, so there has to be one before it starts. It uses
        // the same kind and bank account as the child does.
        QCOMPARE(storeMoney(m_out, s("10"), s("A")).returnValue, 1);
        const ConnectionSettings &cs = f.tdb->settings();
        const QString args = QStringList{cs.engine == Engine::SQLite ? s("sqlite") : s("postgres"), cs.database, QStringLiteral("%1:%2").arg(cs.host).arg(cs.port),
                                         cs.user, QString::number(f.co.user), QString::number(m_account), QString::number(m_out),
                                         QString::number(f.co.storage1), QString::number(f.bankAccount)}
                                 .join(u'|');
        // The children are killed after at least 2, 3 and 4 announced changes, and each round goes
        // on from the movement the one before left behind.
        for (int round = 0; round < 3; ++round) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(s("KOVIRA_CRASH_ARGS"), args);
            child.setProcessEnvironment(env);
            // The child's error output goes straight to the test's own, so a failure in it can be
            // read, while its standard output stays in the pipe for counting.
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag)});
            QVERIFY(child.waitForStarted());
            int edits = 0;
            while (edits < 2 + round) {
                QVERIFY2(child.waitForReadyRead(20000), "the child stopped changing");
                // Reads whole lines only; half a line waits for the next turn. Several lines may
                // arrive at once, and the "done" lines are passed over.
                while (child.canReadLine())
                    if (child.readLine().startsWith("edit"))
                        ++edits;
            }
            // A random pause of under 3 milliseconds moves the kill to a different point of the
            // change from run to run: before the old movement is removed, between two steps or
            // around the commit.
            QThread::usleep(QRandomGenerator::global()->bounded(3000));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
            // The child must have died from the signal. If it had ended by itself, through an
            // error for example, the round would prove nothing about an interrupted change.
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            // One movement, its one bank movement of the opposite sign, totals its value.
            QCOMPARE(db().scalar(s("SELECT COUNT(*) FROM LogariasmoiTransactions")).toInt(), 1);
            // Two rows would mean the new bank movement was kept beside the old one; none would
            // mean the old one was lost without its replacement.
            QCOMPARE(db().scalar(s("SELECT COUNT(*) FROM LogariasmoiBanksTransactions")).toInt(), 1);
            // The kind takes money out, so a movement of 30 has a bank movement of -30 and the two
            // add up to 0. The condition on ids above 0 lets every row through and is there
            // because sumOf() binds :id.
            QCOMPARE(sumOf(s("SELECT SUM(b.LogariasmosBankTransaction_value) + SUM(t.LogariasmosTransaction_TotalValue) FROM LogariasmoiTransactions t"
                             " JOIN LogariasmoiBanksTransactions b ON b.LogariasmosBankTransaction_id = t.LogariasmosTransaction_LogariasmosBankTransaction_id"
                             " WHERE t.LogariasmosTransaction_id > :id"),
                           0),
                     Money());
            totalsAreSums();
        }
    }

    // The expected owner is also the code that a refused change returns; 0 means that no other
    // movement owns this one. The paying side passes because the pair is changed and deleted
    // through it.
    void linkRefusals_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<int>("owner");
        QTest::newRow("made by a money movement") << "money" << int(finance::BankMovementOfMoneyMovement);
        QTest::newRow("made by a stored document's payment") << "document" << int(finance::BankMovementOfPartyMovement);
        QTest::newRow("the receiving side of a transfer") << "receiving" << int(finance::BankMovementReceivingSide);
        QTest::newRow("the paying side passes") << "paying" << 0;
    }
    void linkRefusals()
    {
        QFETCH(QString, origin);
        QFETCH(int, owner);
        qint64 id = 0;
        if (origin == u"money") {
            storeMoney(m_in, s("15"), s("A"));
            id = db().scalar(s("SELECT LogariasmosTransaction_LogariasmosBankTransaction_id FROM LogariasmoiTransactions")).toLongLong();
        } else if (origin == u"document") {
            // A document of 80 paid in full by card. Settling it writes the party movement and the
            // bank movement together, which is the way a bank movement comes to belong to a party
            // movement.
            const qint64 v = f.document(s("80"));
            f.payLine(v, f.card, 1, s("80"), s("80"));
            QCOMPARE(f.settle(v).returnValue, 1);
            // init() emptied the table, so the highest id is the bank movement that the settling
            // wrote.
            id = db().scalar(s("SELECT MAX(LogariasmosBankTransaction_id) FROM LogariasmoiBanksTransactions")).toLongLong();
            // The posting links the bank movement back to its party movement.
            QCOMPARE(db().scalar(s("SELECT LogariasmosBankTransaction_CreatedFromCustomerTransaction_id FROM LogariasmoiBanksTransactions"
                                   " WHERE LogariasmosBankTransaction_id = :i"),
                                 {{s("i"), id}})
                         .toLongLong(),
                     db().scalar(s("SELECT CustomerTransaction_id FROM CustomersTransactions WHERE CustomerTransaction_LogariasmosBankTransaction_id = :i"),
                                 {{s("i"), id}})
                         .toLongLong());
            // The manager shows the party movement's kind and document number.
            const ServerModeSource src = finance::bankMovementsSource(s("LogariasmosBankTransaction_id = :x"), {{s("x"), id}});
            // The source comes in parts, a from clause, a condition and the values to bind, and is
            // put together here into a query for one row. The text expected is the kind's
            // description, " - " and the document number, read from the party movement itself.
            QCOMPARE(db().scalar(s("SELECT CreatedFrom FROM ") + src.fromSql + s(" WHERE ") + src.condition, Binds(src.binds)).toString(),
                     db().scalar(s("SELECT k.transaction_description FROM CustomersTransactions c JOIN Transactions k ON k.transaction_id = c.CustomerTransaction_Transaction_ID"))
                             .toString()
                         + s(" - ") + db().scalar(s("SELECT CustomerTransaction_VoucherNumber FROM CustomersTransactions")).toString());
        } else {
            const qint64 paying = insertBank(s("A"), s("B"), s("50"));
            // insertBank returns the paying side, whose link column holds the id of the receiving
            // movement. For "receiving" the test follows that link.
            id = origin == u"paying" ? paying
                                      : db().scalar(s("SELECT LogariasmosBankTransaction_Logariasmo2Transfer FROM LogariasmoiBanksTransactions"
                                                      " WHERE LogariasmosBankTransaction_id = :i"),
                                                    {{s("i"), paying}})
                                            .toLongLong();
        }
        QVERIFY(id > 0);
        QCOMPARE(finance::bankMovementOwner(db(), id), owner);
        const QStringList before = bankRows();
        // The change asks for another account, another amount and no transfer, so if it went
        // through in a refused case the list of rows would differ. For the paying side it succeeds
        // and turns the pair into a plain movement that keeps its id, which the delete below
        // relies on.
        const int changed = updateBank(id, s("C"), QString(), s("5"));
        QCOMPARE(changed, owner == 0 ? 1 : owner);
        if (owner != 0) {
            QCOMPARE(bankRows(), before);
            QVERIFY(!finance::bankChangeRefusal(owner).isEmpty());
        }
        // The delete refuses with its own message, or deletes.
        QStringList told;
        finance::ManagerDialogs dialogs;
        // Answers yes to the question, so the delete runs on and the outcome depends on the
        // ownership alone.
        dialogs.confirm = [](const QString &) { return true; };
        dialogs.tell = [&told](const QString &t) { told << t; };
        // The call returns true for a refusal as well as for a delete. What happened is seen from
        // the message and from whether the movement still exists.
        QVERIFY(finance::deleteBankMovement(db(), f.session, {id, f.co.storage1, QDate(2026, 4, 2)}, dialogs));
        QCOMPARE(told, QStringList{owner == 0 ? finance::deletedMessage() : finance::bankDeleteRefusal(owner)});
        QCOMPARE(finance::bankMovementExists(db(), f.co.company, id), owner != 0);
        // One log entry is written whether the delete went through or was refused. init() does not
        // empty the log, so the entry is looked up by its full text with the movement's id.
        QCOMPARE(db().scalar(s("SELECT COUNT(*) FROM Logs WHERE Log_Description = :d"), {{s("d"), QStringLiteral("Delete LogariasmoiBanksTransactions=%1 Storage=%2").arg(id).arg(f.co.storage1)}})
                     .toInt(),
                 1);
    }
};

int main(int argc, char *argv[])
{
    // Decided before anything of the test is set up, so the child makes no fixture of its own and
    // works on the database the parent names in the environment.
    if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0) {
        // The child shows no windows, so the core application is enough; Qt needs one to exist
        // before it loads its database drivers.
        QCoreApplication app(argc, argv);
        return crashChild();
    }
    QApplication app(argc, argv);
    // Sends Qt's standard locations to test directories, so settings and data of the real user are
    // not touched. It is set before the test object exists, as that may already ask for a path.
    QStandardPaths::setTestModeEnabled(true);
    // Without a server for the chosen engine the program says so and ends before any test runs,
    // with a code of its own instead of a list of failed tests.
    if (!kovira::test::engineAvailable()) {
        std::fprintf(stderr, "no %s server for this test\n", qPrintable(kovira::test::engineName()));
        return 77;
    }
    TestMoneyMovements tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tdb_money_movements.moc"
