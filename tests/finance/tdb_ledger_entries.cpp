// Ledger entries on a two-company database: the balance rule, the numbering from the
// code's counter under concurrent writers, the monthly totals kept with every store and
// delete, a failure half-way leaving everything as it was, and the journal-number refusal.
#include "database/DbError.h"
#include "database/Procedure.h"
#include "finance/model/LedgerEntry.h"
#include "finance/procedures/LedgerEntries.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <mutex>
#include <thread>

using namespace kovira;
using namespace kovira::finance;

namespace {

// "code:debit:credit" per line as the procedure takes it, amounts as typed (empty: none).
QVariantList linesOf(const QStringList &specs)
{
    // A part left out or empty becomes an empty string, and nothing is converted to a number. That
    // lets balance() pass text such as "δέκα" through to the procedure as it was typed.
    QVariantList lines;
    for (const QString &spec : specs) {
        // split keeps empty parts, so "50.00::60.00" gives the code 50.00, no debit and a credit
        // of 60.00.
        const QStringList p = spec.split(u':');
        // Starting from an empty EntryLine gives the map the other keys that linesToVariant
        // writes, so only the three fields under test are set by hand.
        QVariantMap line = linesToVariant({EntryLine{}}).first().toMap();
        line.insert(QStringLiteral("Account_Code"), p.value(0));
        line.insert(QStringLiteral("Xrewsh"), p.value(1));
        line.insert(QStringLiteral("Pistwsh"), p.value(2));
        lines.append(line);
    }
    return lines;
}

} // namespace

// Stores, edits and deletes entries through the procedures and then reads headers, lines, counter
// and monthly totals back with SQL. The companies, voucher codes, four accounts and the July
// trigger are made once and stay; init() empties the entries and sets the counters to 0 before
// each test and each data row. Tests can therefore expect exact numbers, starting from 0, but must
// not rely on entries from one another.
class TestLedgerEntries : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    test::CompanyFixture m_a, m_b;
    // Voucher codes of company A and B. The row of a code also holds its counter,
    // vouchercode_number, from which new entries take their number.
    qint64 m_codeA = 0, m_codeB = 0;

    Database &db() { return m_tdb->db(); }
    int count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toInt(); }

    // Stores as A's user with A's code, whatever else varies. Header 0 makes a new entry and an
    // existing id edits that one. A negative storage means A's first, while 0 is passed on as it
    // is, which is how incompleteHeader leaves it out. The database is a parameter so that each
    // thread can bring its own connection.
    ProcResult store(Database &d, const QVariantList &lines, qint64 header = 0, const QDate &date = QDate(2026, 3, 10), qint64 storage = -1)
    {
        return proc::AccountHeader_Store(d, {.User_id = m_a.user,
                                             .AccountHeader_id = header,
                                             .VoucherCode_id = m_codeA,
                                             .ShopStorage_id = storage < 0 ? m_a.storage1 : storage,
                                             .AccountHeader_Date = date,
                                             .AccountHeader_Title = QStringLiteral("Αγορά"),
                                             .Lines = lines});
    }
    // account code -> "debit/credit" of the monthly totals, over every month.
    QMap<QString, QString> totals()
    {
        QMap<QString, QString> out;
        QSqlQuery &q = db().exec(QStringLiteral("SELECT a.Account_code, SUM(t.AccountMonth_Xrewsh), SUM(t.AccountMonth_Pistwsh) FROM AccountsMonthTotals t"
                                                " JOIN Accounts a ON a.Account_id = t.AccountMonth_Account_id GROUP BY a.Account_code"));
        while (q.next()) {
            const Money x = Money::fromVariant(q.value(1)), p = Money::fromVariant(q.value(2));
            // Accounts with nothing on either side are left out, so a totals row brought down to
            // zero by an edit or delete looks the same as no row.
            if (!x.isZero() || !p.isZero())
                out.insert(q.value(0).toString(), x.toString(2) + u'/' + p.toString(2));
        }
        return out;
    }
    QString snapshot()
    {
        // Puts everything a store may touch into one string, so that a single comparison shows
        // whether anything changed: headers, lines, A's counter, then totals. A total reads
        // "38.00=20.00/0.00". Rows are ordered by id and the map by account code, so equal data
        // gives equal text.
        QStringList parts;
        QSqlQuery &h = db().exec(QStringLiteral("SELECT AccountHeader_id, AccountHeader_Number, AccountHeader_Date, AccountHeader_Xrewsh FROM AccountsHeaders"
                                                " ORDER BY AccountHeader_id"));
        while (h.next())
            parts << QStringLiteral("%1#%2@%3=%4").arg(h.value(0).toString(), h.value(1).toString(), h.value(2).toDate().toString(Qt::ISODate),
                                                      Money::fromVariant(h.value(3)).toString(2));
        QSqlQuery &l = db().exec(QStringLiteral("SELECT AccountTransaction_AccountHeader_id, AccountTransaction_Account_Code, AccountTransaction_Xrewsh,"
                                                " AccountTransaction_Pistwsh FROM AccountsTransactions ORDER BY AccountTransaction_id"));
        while (l.next())
            parts << QStringLiteral("%1:%2:%3:%4").arg(l.value(0).toString(), l.value(1).toString(), Money::fromVariant(l.value(2)).toString(2),
                                                      Money::fromVariant(l.value(3)).toString(2));
        // The counter belongs in the snapshot because a number used up by a failed store would
        // otherwise go unnoticed.
        parts << QString::number(count(QStringLiteral("SELECT vouchercode_number FROM VouchersCodes WHERE vouchercode_id = :v"),
                                       {{QStringLiteral("v"), m_codeA}}));
        const QMap<QString, QString> t = totals();
        for (auto it = t.cbegin(); it != t.cend(); ++it)
            parts << it.key() + u'=' + it.value();
        return parts.join(u' ');
    }
    void clearEntries()
    {
        // Lines go before the headers they point to. The counters of both codes return to 0, which
        // the numbering tests take as their start.
        db().exec(QStringLiteral("DELETE FROM AccountsMonthTotals"));
        db().exec(QStringLiteral("DELETE FROM AccountsTransactions"));
        db().exec(QStringLiteral("DELETE FROM AccountsHeaders"));
        db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_number = 0"));
    }
    // Any write of July's totals fails: the last step of a store, after header, lines and counter.
    void injectJulyFailure()
    {
        // RAISE(ABORT) undoes only the failing statement and leaves an open transaction open, so
        // on SQLite the earlier steps vanish only if the store itself rolls back. The trigger
        // fires on inserts, which is enough: the totals are emptied before each test, so the first
        // write for July has to be an insert.
        if (db().engine() == Engine::SQLite) {
            db().exec(QStringLiteral("CREATE TRIGGER fail_totals BEFORE INSERT ON AccountsMonthTotals"
                                     " WHEN NEW.AccountMonth_Month = 7 BEGIN SELECT RAISE(ABORT, 'injected'); END"));
        } else {
            // PostgreSQL needs a function for the trigger to call. RETURN NEW lets the other
            // months through, since a BEFORE trigger that returned null would drop the row.
            db().exec(QStringLiteral("CREATE FUNCTION fail_totals() RETURNS trigger AS $$ BEGIN"
                                     " IF NEW.AccountMonth_Month = 7 THEN RAISE EXCEPTION 'injected'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql"));
            db().exec(QStringLiteral("CREATE TRIGGER fail_totals BEFORE INSERT ON AccountsMonthTotals FOR EACH ROW EXECUTE FUNCTION fail_totals()"));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(db(), QStringLiteral("Άλφα"), QStringLiteral("A"));
        m_b = test::makeCompany(db(), QStringLiteral("Βήτα"), QStringLiteral("B"));
        // Each code starts with its counter at 0. Type and text are the same for both companies,
        // so otherCompany turns on ownership alone.
        auto code = [&](qint64 company) {
            return db().scalar(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, vouchercode_description,"
                                              " vouchercode_number) VALUES (:c, 1089, 'ΑΡΘ', 'Άρθρο', 0) RETURNING vouchercode_id"),
                               {{QStringLiteral("c"), company}})
                .toLongLong();
        };
        m_codeA = code(m_a.company);
        m_codeB = code(m_b.company);
        // The whole chart for these tests. 99.99 is left out, and the tests use it as the unknown
        // code.
        for (const char *c : {"38.00", "50.00", "54.00", "70.00"})
            db().exec(QStringLiteral("INSERT INTO Accounts (Account_code, Account_Description) VALUES (:c, :d)"),
                      {{QStringLiteral("c"), QString::fromLatin1(c)}, {QStringLiteral("d"), QStringLiteral("Λογαριασμός ") + QString::fromLatin1(c)}});
        // Stays in place for the whole run, so dates in July are only for tests that want a store
        // to fail.
        injectJulyFailure();
    }
    // Qt Test calls this before every test function and again before every data row, so each case
    // of balance() starts with empty tables.
    void init() { clearEntries(); }

    void balance_data()
    {
        QTest::addColumn<QStringList>("lines");
        // The return code: 1 stored, -2 debit and credit differ, -3 no line with an account, -4 a
        // code that is not in the chart or an amount that is not a number.
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("stored"); // lines kept
        QTest::newRow("100 against 60 + 40") << QStringList{"38.00:100.00:", "50.00::60.00", "54.00::40.00"} << 1 << 3;
        QTest::newRow("100 against 99.99") << QStringList{"38.00:100.00:", "50.00::99.99"} << -2 << 0;
        // The sides are compared to the fourth decimal: 100.0001 against 100.00 is refused,
        // although both would print as 100.00 with two decimals.
        QTest::newRow("a ten-thousandth apart") << QStringList{"38.00:100.0001:", "50.00::100.00"} << -2 << 0;
        // The lines without an account must go before the sides are added up. Counted in, debit
        // would be 10 + 5 + 7 = 22 against 10; without them it is 10 against 10, and two lines are
        // kept.
        QTest::newRow("lines without account removed") << QStringList{"38.00:10:", ":5:", ":7:", "50.00::10"} << 1 << 2;
        // The first line balances by itself, 5 against 5, but it has no account, so the answer is
        // -3 and nothing is stored.
        QTest::newRow("only lines without account") << QStringList{":5:5", "::"} << -3 << 0;
        QTest::newRow("no line at all") << QStringList{} << -3 << 0;
        // One line may carry both sides: 10 debit against 4 + 6 credit.
        QTest::newRow("debit and credit on one line") << QStringList{"38.00:10:4", "50.00::6"} << 1 << 2;
        QTest::newRow("unknown account code") << QStringList{"38.00:10:", "99.99::10"} << -4 << 0;
        // The typed text has to match an account code as a whole, so this counts as one more
        // unknown code.
        QTest::newRow("code typed as an injection") << QStringList{"38.00:10:", "50.00' OR '1'='1::10"} << -4 << 0;
        QTest::newRow("amount not a number") << QStringList{"38.00:δέκα:", "50.00::10"} << -4 << 0;
        // Reading only the leading 10 would make this entry balance, so the amount must be refused
        // for the text behind it.
        QTest::newRow("amount with text after it") << QStringList{"38.00:10 OR 1:", "50.00::10"} << -4 << 0;
    }
    void balance()
    {
        QFETCH(QStringList, lines);
        QFETCH(int, result);
        QFETCH(int, stored);
        const ProcResult r = store(db(), linesOf(lines));
        QCOMPARE(r.returnValue, result);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AccountsTransactions")), stored);
        // A refused entry leaves no header behind, just as it leaves no lines.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AccountsHeaders")), result == 1 ? 1 : 0);
        if (result != 1) {
            // Every refusal explains itself in @ErrorMessage and uses up no number: the counter is
            // still the 0 that init() set.
            QVERIFY(!r.outputs.value(QStringLiteral("@ErrorMessage")).toString().isEmpty());
            QCOMPARE(count(QStringLiteral("SELECT vouchercode_number FROM VouchersCodes WHERE vouchercode_id = :v"), {{QStringLiteral("v"), m_codeA}}), 0);
        }
    }

    void incompleteHeader_data()
    {
        QTest::addColumn<bool>("noStorage");
        QTest::addColumn<bool>("noDate");
        QTest::newRow("no storage") << true << false;
        QTest::newRow("no date") << false << true;
    }
    void incompleteHeader()
    {
        QFETCH(bool, noStorage);
        QFETCH(bool, noDate);
        // The lines balance, so only the missing storage or date can cause the refusal. An invalid
        // QDate stands for no date.
        const ProcResult r = store(db(), linesOf({"38.00:1:", "50.00::1"}), 0, noDate ? QDate() : QDate(2026, 3, 1), noStorage ? 0 : -1);
        QCOMPARE(r.returnValue, -1);
        QCOMPARE(r.outputs.value(QStringLiteral("@ErrorMessage")).toString(), QString::fromUtf8("Ελλιπή στοιχεία, η καταχώρηση δεν θα εκτελεστεί."));
    }

    // A counter at 0 gives 0, then 1; an edit keeps its number and replaces its lines.
    void numberingAndEdit()
    {
        const ProcResult first = store(db(), linesOf({"38.00:100:", "50.00::100"}));
        QCOMPARE(first.returnValue, 1);
        QCOMPARE(first.outputs.value(QStringLiteral("@AccountHeader_Number")).toInt(), 0);
        const ProcResult second = store(db(), linesOf({"38.00:5:", "54.00::5"}));
        QCOMPARE(second.outputs.value(QStringLiteral("@AccountHeader_Number")).toInt(), 1);
        // The counter holds the next number to give out, so after 0 and 1 it reads 2.
        QCOMPARE(count(QStringLiteral("SELECT vouchercode_number FROM VouchersCodes WHERE vouchercode_id = :v"), {{QStringLiteral("v"), m_codeA}}), 2);
        // 38.00 was debited in both entries, 100 + 5 = 105.
        QCOMPARE(totals(), (QMap<QString, QString>{{"38.00", "105.00/0.00"}, {"50.00", "0.00/100.00"}, {"54.00", "0.00/5.00"}}));

        const qint64 id = first.outputs.value(QStringLiteral("@NewAccountHeader_id")).toLongLong();
        // Read before the edit and compared after it: AccountHeader_RealDate must stay as it was,
        // while AccountHeader_Date takes the new day.
        const QVariant realDate = db().scalar(QStringLiteral("SELECT AccountHeader_RealDate FROM AccountsHeaders WHERE AccountHeader_id = :h"), {{QStringLiteral("h"), id}});
        // The edit changes accounts, amount and month at once, so the old totals have to come out
        // of March and the new ones go into April.
        const ProcResult edit = store(db(), linesOf({"70.00:30:", "50.00::30"}), id, QDate(2026, 4, 2));
        QCOMPARE(edit.returnValue, 1);
        QCOMPARE(edit.outputs.value(QStringLiteral("@AccountHeader_Number")).toInt(), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AccountsTransactions WHERE AccountTransaction_AccountHeader_id = :h"), {{QStringLiteral("h"), id}}), 2);
        QCOMPARE(db().scalar(QStringLiteral("SELECT AccountHeader_RealDate FROM AccountsHeaders WHERE AccountHeader_id = :h"), {{QStringLiteral("h"), id}}), realDate);
        QCOMPARE(db().scalar(QStringLiteral("SELECT AccountHeader_Date FROM AccountsHeaders WHERE AccountHeader_id = :h"), {{QStringLiteral("h"), id}}).toDate(),
                 QDate(2026, 4, 2));
        // The old 100 is taken out before the 30 goes in: 38.00 falls from 105 to 5, and 50.00
        // goes from 100 to 0 and then to 30. The second entry's 5 on 54.00 is untouched.
        QCOMPARE(totals(), (QMap<QString, QString>{{"38.00", "5.00/0.00"}, {"50.00", "0.00/30.00"}, {"54.00", "0.00/5.00"}, {"70.00", "30.00/0.00"}}));
        // April holds the edited entry, March only the other one.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AccountsMonthTotals WHERE AccountMonth_Month = 4 AND AccountMonth_Xrewsh <> 0")), 1);

        // Deleting takes the April amounts out again, so 50.00 and 70.00 drop out of the map and
        // only the second entry's totals remain.
        QCOMPARE(proc::AccountHeader_Delete(db(), {.User_id = m_a.user, .AccountHeader_id = id}).returnValue, 1);
        QCOMPARE(totals(), (QMap<QString, QString>{{"38.00", "5.00/0.00"}, {"54.00", "0.00/5.00"}}));
    }

    // A failure in the last step (the July totals) undoes the header, lines and counter of a
    // new entry, and of an edit the new date, lines and totals.
    void failureHalfWay()
    {
        // Dated the last day of June, so the trigger lets it through. It gives the snapshot
        // something to lose and the edit below an entry to work on.
        const ProcResult kept = store(db(), linesOf({"38.00:20:", "50.00::20"}), 0, QDate(2026, 6, 30));
        QCOMPARE(kept.returnValue, 1);
        const QString before = snapshot();
        // The error must reach the caller as a DbError, not as a return code. The unchanged
        // snapshot shows that no number was used up either.
        QVERIFY_THROWS_EXCEPTION(DbError, store(db(), linesOf({"38.00:1:", "50.00::1"}), 0, QDate(2026, 7, 1)));
        QCOMPARE(snapshot(), before);
        const qint64 id = kept.outputs.value(QStringLiteral("@NewAccountHeader_id")).toLongLong();
        // Moving the entry to July also means taking its June totals out. When the July insert
        // fails, those must come back along with the old date and lines.
        QVERIFY_THROWS_EXCEPTION(DbError, store(db(), linesOf({"54.00:9:", "70.00::9"}), id, QDate(2026, 7, 2)));
        QCOMPARE(snapshot(), before);
    }

    void concurrentNumbers()
    {
        // 8 writers with 100 entries each make 800 stores, which should give the numbers 0 to 799.
        const int writers = 8, each = 100;
        // Shared by all the threads, so a writer may add to these only while it holds the mutex.
        QStringList numbers, errors;
        std::mutex mutex;
        auto worker = [&] {
            try {
                // Opened inside the thread, because a Qt database connection may be used only in
                // the thread that created it.
                std::unique_ptr<Database> conn = m_tdb->connect();
                for (int i = 0; i < each; ++i) {
                    const ProcResult r = store(*conn, linesOf({"38.00:1:", "50.00::1"}));
                    // Taken after the store has finished. Locking earlier would make the writers
                    // take turns, and the test would no longer run stores at the same time.
                    std::lock_guard lock(mutex);
                    numbers << r.outputs.value(QStringLiteral("@AccountHeader_Number")).toString();
                }
            } catch (const DbError &e) {
                // An exception that left the thread function would end the whole program, so the
                // message is kept for the main thread to report.
                std::lock_guard lock(mutex);
                errors << e.message();
            }
        };
        std::vector<std::thread> threads;
        for (int t = 0; t < writers; ++t)
            threads.emplace_back(worker);
        // Once every thread has been joined, the lists can be read without the mutex.
        for (auto &t : threads)
            t.join();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0)));
        QSet<int> distinct;
        for (const QString &n : numbers)
            distinct.insert(n.toInt());
        // A number given out twice would make the set smaller than 800. This check also has to
        // come before the next two, which dereference the result and so need a set that is not
        // empty.
        QCOMPARE(distinct.size(), writers * each);
        QCOMPARE(*std::min_element(distinct.cbegin(), distinct.cend()), 0);
        // 800 different numbers with lowest 0 and highest 799 leave no room for a gap.
        QCOMPARE(*std::max_element(distinct.cbegin(), distinct.cend()), writers * each - 1);
        // Each store debits 1 to 38.00. Two writers overwriting each other's total would leave
        // less than 800.
        QCOMPARE(totals().value(QStringLiteral("38.00")), QStringLiteral("800.00/0.00"));
    }

    // An entry with its journal number stays, through the procedure and the window's model.
    void journalNumberKeepsEntry()
    {
        const ProcResult r = store(db(), linesOf({"38.00:3:", "50.00::3"}));
        const qint64 id = r.outputs.value(QStringLiteral("@NewAccountHeader_id")).toLongLong();
        // The journal number is written directly by SQL; its presence alone makes the delete
        // answer -2.
        db().exec(QStringLiteral("UPDATE AccountsHeaders SET AccountHeader_NumberForCalendar = 17 WHERE AccountHeader_id = :h"), {{QStringLiteral("h"), id}});
        QCOMPARE(proc::AccountHeader_Delete(db(), {.User_id = m_a.user, .AccountHeader_id = id}).returnValue, -2);
        LedgerEntry entry(db(), m_a.user, m_a.company);
        entry.load(id);
        // The model must learn of the journal number from load(). remove() reports a refusal as a
        // text that is not empty, where the procedure returned -2.
        QVERIFY(entry.numberedInJournal);
        QVERIFY(!entry.remove().isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM AccountsHeaders WHERE AccountHeader_id = :h"), {{QStringLiteral("h"), id}}), 1);
    }

    // The other company's entry and code are refused by the layer, its entry not loaded.
    void otherCompany()
    {
        const ProcResult mine = store(db(), linesOf({"38.00:3:", "50.00::3"}));
        const qint64 id = mine.outputs.value(QStringLiteral("@NewAccountHeader_id")).toLongLong();
        // Another company's entry ends in an exception, unlike the refusals that come back as a
        // code, such as -2 for an entry numbered in the journal.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::AccountHeader_Delete(db(), {.User_id = m_b.user, .AccountHeader_id = id}));
        // User and storage belong to A and only the code to B, so the code alone must be enough to
        // stop the store.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::AccountHeader_Store(db(), {.User_id = m_a.user,
                                                                          .VoucherCode_id = m_codeB,
                                                                          .ShopStorage_id = m_a.storage1,
                                                                          .AccountHeader_Date = QDate(2026, 3, 1),
                                                                          .Lines = linesOf({"38.00:1:", "50.00::1"})}));
        LedgerEntry entry(db(), m_b.user, m_b.company);
        entry.load(id);
        // Loading another company's id raises no error; the entry simply stays a new one.
        QVERIFY(entry.isNew());
    }

    // The window's model: a typed code takes the account's title, an unknown one is refused
    // and the line keeps what it held; the totals drop lines without an account.
    void linesModel()
    {
        LedgerEntry entry(db(), m_a.user, m_a.company);
        // Id 0 begins a new entry, which already has one empty line to type into.
        entry.load(0, m_a.storage1);
        EntryLinesModel *m = entry.lines();
        QCOMPARE(m->rowCount(), 1);
        m->setEditingEnabled(true);
        // A title of the user's own goes in first, so that the next step can show the account's
        // title replacing it.
        QVERIFY(m->setData(m->index(0, EntryLinesModel::AccountTitle), QStringLiteral("δικό μου"), Qt::EditRole));
        QVERIFY(m->setData(m->index(0, EntryLinesModel::AccountCode), QStringLiteral("38.00"), Qt::EditRole));
        QCOMPARE(m->value(0, EntryLinesModel::AccountTitle).toString(), QStringLiteral("Λογαριασμός 38.00"));
        QVERIFY(!m->setData(m->index(0, EntryLinesModel::AccountCode), QStringLiteral("99.99"), Qt::EditRole));
        QCOMPARE(m->value(0, EntryLinesModel::AccountCode).toString(), QStringLiteral("38.00"));
        // Typed with a decimal comma, while the credits below have no decimals. Both must come to
        // the same 100.
        QVERIFY(m->setData(m->index(0, EntryLinesModel::Debit), QStringLiteral("100,00"), Qt::EditRole));
        m->appendEmpty();
        // This line has an amount but no account. With it the credit side would be 200 against a
        // debit of 100, so the entry balances only once the line is dropped.
        QVERIFY(m->setData(m->index(1, EntryLinesModel::Credit), QStringLiteral("100"), Qt::EditRole));
        m->appendEmpty();
        QVERIFY(m->setData(m->index(2, EntryLinesModel::AccountCode), QStringLiteral("50.00"), Qt::EditRole));
        QVERIFY(m->setData(m->index(2, EntryLinesModel::Credit), QStringLiteral("100"), Qt::EditRole));
        entry.voucherCodeId = m_codeA;
        // Asking for the next number does not use it up: it is 0 here and 1 only after the store.
        QCOMPARE(entry.nextNumber(m_codeA), 0);
        // Removes the line without an account from the model itself, not just from the sums, so
        // the rows go from 3 to 2.
        const EntryTotals t = entry.calcDetails();
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(t.debit, Money::fromString(QStringLiteral("100")));
        QCOMPARE(t.credit, Money::fromString(QStringLiteral("100")));
        // An empty string means stored; the entry then has its id and is no longer new.
        QCOMPARE(entry.store(), QString());
        QVERIFY(!entry.isNew());
        QCOMPARE(entry.lines()->rowCount(), 2);
        QCOMPARE(entry.nextNumber(m_codeA), 1);
    }
};

// As the class lives in a .cpp file, its moc output is included right after it.
KOVIRA_DB_TEST_MAIN(TestLedgerEntries)
#include "tdb_ledger_entries.moc"
