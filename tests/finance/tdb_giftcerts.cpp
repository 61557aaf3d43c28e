// Gift certificates: the mass issue (complete codes, redrawn on a taken one, unique across
// connections), the state actions and the delete over the selected ids, the in-place
// edit and the window's search, with a certificate redeemed through a document's payment
// left as it is by all of them.
#include "core/model/session/Session.h"
#include "database/ProcedureRight.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "tests/finance/GiftCertFixture.h"
#include "tests/support/TestMain.h"

#include <QAtomicInt>
#include <QSet>
#include <QTest>
#include <QThread>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::giftcerts;

// Runs the gift certificate functions against a test database, with no window involved. Before
// each test or data row init() prepares five certificates, known as A, B, C, R and S; the test
// then calls issue(), a GiftCertList or a delete procedure and reads the outcome back through the
// shared fixture f. Refusals are checked from two sides: the returned code or message, and the
// codes, states or log count that must stay as they were. A GiftCertList is searched before it is
// acted on, and Told answers in place of its dialogs.
class GiftCertsTest : public QObject {
    Q_OBJECT

    GiftCertFixture f;

    // Plays the user for GiftCertList: questions land in asked and get the preset answer, messages
    // land in told. The callbacks capture this, so a Told has to outlive the call that receives
    // its dialogs() and must not be moved in between.
    struct Told {
        QStringList asked, told;
        bool answer = true;
        GiftCertList::Dialogs dialogs()
        {
            return {[this](const QString &q) {
                        asked << q;
                        return answer;
                    },
                    [this](const QString &t) { told << t; }};
        }
    };

private slots:
    // Qt Test calls this before each data row as well as before each plain test, so a row can
    // delete rights or certificates without spoiling the next one.
    void init() { f.setUpGifts(); }
    // Runs after a failed test too, so a colliding source set by one test can't reach the codes
    // drawn by the next.
    void cleanup() { setRandomSource(nullptr); }

    void issueRedrawsTakenCodes()
    {
        // A pool of 20 × 20 codes, ten of them already taken.
        auto source = std::make_shared<CollidingSource>(7, 20);
        setRandomSource(source);
        // The first half differs for each i, so these ten inserts can't clash with each other: i =
        // 3 gives 1003-1001, since 3 * 7 % 20 is 1. They leave 390 free codes in the pool, enough
        // for the 150 asked for below.
        for (int i = 0; i < 10; ++i)
            f.giftCert(QStringLiteral("%1-%2").arg(1000 + i % 20).arg(1000 + (i * 7) % 20), QStringLiteral("5"));
        // Taken before the issue, so that the loop below can tell a new code from one that was
        // already there.
        const QStringList before = f.codes();
        int created = 0;
        // The value is typed with a decimal comma; the count further down looks for 12.5 in the
        // stored rows. A return of 1 means success, and created reports how many rows were
        // written.
        QCOMPARE(issue(f.db(), f.co.user, f.request(150, QStringLiteral("12,5")), &created), 1);
        QCOMPARE(created, 150);
        const QStringList issued = f.codes(QStringLiteral("GiftCert_Title = 'Χριστούγεννα'"));
        QCOMPARE(issued.size(), 150);
        // Putting the codes in a set drops repeats, so equal sizes prove that the batch has no
        // duplicate within itself. The loop below covers clashes with the older codes.
        QCOMPARE(QSet<QString>(issued.begin(), issued.end()).size(), 150);
        for (const QString &c : issued) {
            QVERIFY2(isIssuedCode(c), qPrintable(c));
            QVERIFY2(!before.contains(c), qPrintable(c));
        }
        // Far more draws than certificates: the taken codes were drawn and passed over.
        QVERIFY(source->words() > 2 * 150 + 20);
        const Binds t{{QStringLiteral("t"), QStringLiteral("Χριστούγεννα")}};
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM GiftsCerts WHERE GiftCert_Title = :t AND GiftCert_GiftCertStatus_id = 1"
                                        " AND GiftCert_GiftCertPublisher_id = :p AND GiftCert_Value = 12.5"),
                         {{QStringLiteral("t"), QStringLiteral("Χριστούγεννα")}, {QStringLiteral("p"), f.publisher}}),
                 150);
        // The smallest creation date being today means that no issued row carries an earlier one.
        // In the same way the largest end date, checked next, shows that none runs past the
        // requested day.
        QCOMPARE(ledger::toDate(f.db().scalar(QStringLiteral("SELECT MIN(GiftCert_CreateDate) FROM GiftsCerts WHERE GiftCert_Title = :t"), t)),
                 QDate::currentDate());
        QCOMPARE(ledger::toDate(f.db().scalar(QStringLiteral("SELECT MAX(GiftCert_EndDate) FROM GiftsCerts WHERE GiftCert_Title = :t"), t)),
                 QDate(2026, 12, 31));
    }

    void issueStopsOnAnExhaustedSpace()
    {
        // One possible code, already taken: the issue gives up instead of spinning, and
        // writes nothing.
        setRandomSource(std::make_shared<CollidingSource>(1, 1));
        // Takes the single code the source can form, so even the first of the two certificates
        // requested below has nowhere to go.
        f.giftCert(QStringLiteral("1000-1000"), QStringLiteral("5"));
        const QStringList before = f.codes();
        QVERIFY_THROWS_EXCEPTION(DbError, issue(f.db(), f.co.user, f.request(2)));
        // Compares the full list of codes and not just its size, so a partly written batch or a
        // replaced code would show.
        QCOMPARE(f.codes(), before);
    }

    // Each row names the one thing to spoil in an otherwise valid request, with the code issue()
    // must then return. A missing right has its own code; the other refusals share kIncomplete.
    void issueRefusals_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("result");
        QTest::newRow("quantity 0") << "counter" << kIncomplete;
        QTest::newRow("value 0") << "value0" << kIncomplete;
        QTest::newRow("value not a number") << "valueText" << kIncomplete;
        QTest::newRow("no start date") << "start" << kIncomplete;
        QTest::newRow("no end date") << "end" << kIncomplete;
        QTest::newRow("no publisher") << "publisher" << kIncomplete;
        QTest::newRow("publisher gone") << "publisherGone" << kIncomplete;
        QTest::newRow("blank description") << "title" << kIncomplete;
        QTest::newRow("no right") << "right" << kNoRight;
    }
    void issueRefusals()
    {
        QFETCH(QString, field);
        QFETCH(int, result);
        // Starts from a request that would be accepted, so the single change made below is the
        // only possible cause of the refusal.
        IssueRequest r = f.request(3);
        if (field == u"counter")
            r.counter = 0;
        else if (field == u"value0")
            r.value = QStringLiteral("0,00");
        else if (field == u"valueText")
            r.value = QStringLiteral("δέκα");
        else if (field == u"start")
            r.startDate = QDate();
        else if (field == u"end")
            r.endDate = QDate();
        else if (field == u"publisher")
            r.publisherId = 0;
        else if (field == u"publisherGone")
            r.publisherId = 99999;
        else if (field == u"title")
            r.title = QStringLiteral("   ");
        else if (field == u"right") {
            // The rights are removed with plain SQL, behind the back of the rights code, so
            // rightsChanged() has to follow before issue() checks them.
            f.db().exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u"), {{QStringLiteral("u"), f.co.user}});
            kovira::rightsChanged();
        }
        // issueComplete() sees only the request, without database or user. A publisher id of 99999
        // and a user without the right therefore pass here and are refused by issue() itself,
        // while a blank title or a zero value fails in both.
        QCOMPARE(issueComplete(r), field == u"right" || field == u"publisherGone");
        const QStringList before = f.codes();
        QCOMPARE(issue(f.db(), f.co.user, r), result);
        QCOMPARE(f.codes(), before);
    }

    // Two threads issue at the same time, each on its own connection, so a code drawn by one may
    // be taken by the other before it is written. Both must still finish with their full number,
    // and no code may appear twice across the two batches.
    void twoConnectionsIssueDistinctCodes()
    {
        constexpr int each = 5000;
        // Both threads may add to this, hence the atomic. They only count their failures; the
        // check itself is made on the test's own thread once they have ended.
        QAtomicInt failures = 0;
        QList<QThread *> threads;
        for (int t = 0; t < 2; ++t) {
            // The lambda captures the fixture, the counter and the batch size by reference, which
            // holds only because the test waits for both threads before it returns.
            threads << QThread::create([&] {
                // An exception leaving a QThread's function would end the whole program, so a
                // database error is logged and counted here instead.
                try {
                    const std::unique_ptr<Database> db = f.tdb->connect();
                    int created = 0;
                    // created is read only after issue() has returned 1, as || evaluates its left
                    // side first. A short batch counts as a failure even when the call reports
                    // success.
                    if (issue(*db, f.co.user, f.request(each), &created) != 1 || created != each)
                        failures.ref();
                } catch (const DbError &e) {
                    qWarning("%s", qPrintable(e.message()));
                    failures.ref();
                }
            });
        }
        // Both threads exist before the first one starts, and waiting is left to a second loop;
        // waiting inside this one would run the batches one after the other and test nothing
        // shared.
        for (QThread *t : threads)
            t->start();
        for (QThread *t : threads) {
            // A QThread must have finished before it is deleted, since Qt aborts when a running
            // one is destroyed.
            t->wait();
            delete t;
        }
        QCOMPARE(failures.loadRelaxed(), 0);
        const QStringList issued = f.codes(QStringLiteral("GiftCert_Title = 'Χριστούγεννα'"));
        QCOMPARE(issued.size(), 2 * each);
        // Twice 5000 codes must give 10000 different ones, so a clash between the two connections
        // shows up here as a smaller set.
        QCOMPARE(QSet<QString>(issued.begin(), issued.end()).size(), 2 * each);
    }

    // A state string holds a letter per certificate followed by its status id: 1 open, 2 redeemed,
    // 3 cancelled. The rows use letters because Qt builds this table before init() runs, when the
    // ids aren't known yet.
    void stateActions_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("changed");
        QTest::addColumn<QString>("states");
        QTest::newRow("cancel open and redeemed") << "A,R" << kCancelled << 1 << "A3 B1 C3 R2 S1";
        QTest::newRow("reopen cancelled and redeemed") << "C,R" << kOpen << 1 << "A1 B1 C1 R2 S1";
        // The count is of certificates the action applies to, not of real changes: A, B, C and S
        // make 4 although C was already cancelled. Only the redeemed R is passed over, while S,
        // staged on a payment, can still be cancelled.
        QTest::newRow("cancel every one") << "A,B,C,R,S" << kCancelled << 4 << "A3 B3 C3 R2 S3";
        QTest::newRow("redeemed alone") << "R" << kOpen << 0 << "A1 B1 C3 R2 S1";
    }
    void stateActions()
    {
        QFETCH(QString, selected);
        QFETCH(int, status);
        QFETCH(int, changed);
        QFETCH(QString, states);
        GiftCertList list(f.db(), f.session);
        list.search({});
        Told told;
        const qint64 logs = f.logs();
        QCOMPARE(list.setStatus(f.ids(selected), status, told.dialogs()), changed);
        QCOMPARE(f.states(), states);
        // One log entry is written per action, not per certificate, and it is written even when
        // the selection holds only a redeemed one and nothing changes.
        QCOMPARE(f.logs(), logs + 1);
        // Unlike remove(), setStatus() asks for no confirmation, and it doesn't report the
        // redeemed certificates it left alone; the returned count is the only sign of them.
        QVERIFY(told.asked.isEmpty());
        QVERIFY(told.told.isEmpty());
        // The list was read again: it shows the new titles.
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.id(r) == f.cert.value(QStringLiteral("R")))
                QCOMPARE(list.value(r, QStringLiteral("GiftCertStatus_Title")).toString(), QStringLiteral("Εξοφλημένη"));
    }

    // A dash after the letter means the row is gone. skippedMessage() takes the number deleted and
    // then the number kept, so all five selected gives (3, 2): A, B and C go, R and S stay. Being
    // cancelled, as C is, doesn't prevent a delete.
    void deleteAction_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QString>("states");
        QTest::addColumn<QString>("message");
        QTest::newRow("free and paid by a movement") << "A,R" << 1 << "A- B1 C3 R2 S1" << skippedMessage(1, 1);
        QTest::newRow("staged on a payment") << "S" << 0 << "A1 B1 C3 R2 S1" << skippedMessage(0, 1);
        QTest::newRow("free ones") << "A,B,C" << 3 << "A- B- C- R2 S1" << QString();
        QTest::newRow("every one") << "A,B,C,R,S" << 3 << "A- B- C- R2 S1" << skippedMessage(3, 2);
    }
    void deleteAction()
    {
        QFETCH(QString, selected);
        QFETCH(int, deleted);
        QFETCH(QString, states);
        QFETCH(QString, message);
        GiftCertList list(f.db(), f.session);
        const int before = list.search({});
        Told told;
        const qint64 logs = f.logs();
        QCOMPARE(list.remove(f.ids(selected), told.dialogs()), deleted);
        // The question comes exactly once, whatever the size of the selection, and also when
        // nothing in it turns out to be deletable.
        QCOMPARE(told.asked, QStringList{deleteQuestion()});
        // An empty message in the table means that nothing may be told: a delete that skips no
        // certificate ends silently.
        QCOMPARE(told.told, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(f.states(), states);
        QCOMPARE(f.logs(), logs + 1);
        // The list is read again after the delete, so its size falls by the number of rows really
        // deleted: 5 becomes 2 for the last row of the table.
        QCOMPARE(list.rowCount(), before - deleted);
    }

    // A refused question returns -1, which sets it apart from 0, the result of a confirmed delete
    // that found nothing deletable. No log entry is written, whereas that confirmed delete does
    // leave one.
    void deleteAnsweredNoWritesNothing()
    {
        GiftCertList list(f.db(), f.session);
        list.search({});
        Told told;
        told.answer = false;
        const qint64 logs = f.logs();
        QCOMPARE(list.remove(f.ids(QStringLiteral("A,B")), told.dialogs()), -1);
        QCOMPARE(f.states(), QStringLiteral("A1 B1 C3 R2 S1"));
        QCOMPARE(f.logs(), logs);
    }

    void actionsRefused_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("message");
        // Crosses three actions with three reasons, nine rows in all, so that cancelling,
        // reopening and deleting are held to the same refusals and the same messages.
        for (const char *action : {"cancel", "open", "delete"}) {
            QTest::addRow("%s, nothing selected", action) << action << "" << "" << noSelectionMessage();
            QTest::addRow("%s, offline", action) << action << "offline" << "A,C" << offlineMessage();
            QTest::addRow("%s, no right", action) << action << "right" << "A,C" << noRightMessage();
        }
    }
    void actionsRefused()
    {
        QFETCH(QString, action);
        QFETCH(QString, why);
        QFETCH(QString, selected);
        QFETCH(QString, message);
        // Works on a copy, so going offline applies to this list alone and the fixture's session
        // keeps its own setting.
        Session session = f.session;
        session.Offline = why == u"offline";
        if (why == u"right") {
            f.db().exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u"), {{QStringLiteral("u"), f.co.user}});
            kovira::rightsChanged();
        }
        GiftCertList list(f.db(), session);
        list.search({});
        Told told;
        const qint64 logs = f.logs();
        // The three actions go through two methods: cancel and open differ only in the status
        // passed to setStatus(). Both methods answer a refusal with -1.
        const int rv = action == u"delete" ? list.remove(f.ids(selected), told.dialogs())
                                           : list.setStatus(f.ids(selected), action == u"open" ? kOpen : kCancelled, told.dialogs());
        QCOMPARE(rv, -1);
        QCOMPARE(told.told, QStringList{message});
        QCOMPARE(f.states(), QStringLiteral("A1 B1 C3 R2 S1"));
        QCOMPARE(f.logs(), logs);
    }

    // An empty message marks an edit that must be accepted. In the other rows the last column
    // holds the certificate's old value, so A stays at 10.00 when 0 is typed.
    void inPlaceEdit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        QTest::newRow("new value") << "A" << "17.5" << "" << "17.50";
        QTest::newRow("value 0") << "A" << "0" << valueMessage() << "10.00";
        QTest::newRow("negative value") << "B" << "-3" << valueMessage() << "20.00";
        QTest::newRow("redeemed") << "R" << "99" << redeemedMessage() << "25.00";
    }
    void inPlaceEdit()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        GiftCertList list(f.db(), f.session);
        list.search({});
        int row = -1;
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.id(r) == f.cert.value(name))
                row = r;
        QVERIFY(row >= 0);
        GridTableModel *m = list.model();
        // Title and end date are changed along with the value, so that a refusal can be shown to
        // drop the whole row and not just the faulty amount.
        m->setData(m->index(row, m->columnIndex(QStringLiteral("GiftCert_Value"))), value);
        m->setData(m->index(row, m->columnIndex(QStringLiteral("GiftCert_Title"))), QStringLiteral("Νέος τίτλος"));
        m->setData(m->index(row, m->columnIndex(QStringLiteral("GiftCert_EndDate"))), QDate(2027, 6, 30));
        list.edited(row);
        // storeRow() returns the message to show, and an empty string when the row was written.
        QCOMPARE(list.storeRow(row), message);
        const Binds g{{QStringLiteral("g"), f.cert.value(name)}};
        QCOMPARE(f.money(QStringLiteral("SELECT GiftCert_Value FROM GiftsCerts WHERE GiftCert_id = :g"), g).toString(2), stored);
        const bool kept = message.isEmpty();
        // Compares two booleans, which tests both directions at once: the new title must be stored
        // when the edit is accepted and must be absent when it is refused.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT GiftCert_Title FROM GiftsCerts WHERE GiftCert_id = :g"), g).toString() == u"Νέος τίτλος", kept);
        // The row shows what is stored.
        QCOMPARE(Money::fromVariant(list.value(row, QStringLiteral("GiftCert_Value"))).toString(2), stored);
        // The row is clean after a refusal too, because the stored values have been put back in
        // place of the typed ones; otherwise the same refused edit would stay pending.
        QVERIFY(!list.isDirty(row));
        QCOMPARE(f.giftStatus(f.cert.value(QStringLiteral("R"))), 2);
    }

    void search_data()
    {
        QTest::addColumn<QVariantMap>("filters");
        QTest::addColumn<QStringList>("found");
        auto m = [](std::initializer_list<std::pair<const char *, QVariant>> l) {
            QVariantMap out;
            for (const auto &[k, v] : l)
                out.insert(QLatin1String(k), v);
            return out;
        };
        // The results are compared as ordered lists, so this also fixes the order: the fixture's
        // five first, then the two added by search().
        const QStringList all{"1111-1111", "2222-2222", "3333-3333", "4444-4444", "5555-5555", "1234-5612", "5612-1234"};
        QTest::newRow("nothing") << QVariantMap() << all;
        // The two added codes mirror each other. Both contain 12 and 56, so a search matching
        // anywhere in the code would find two rows here instead of one.
        QTest::newRow("code begins with 12") << m({{"code", "12"}}) << QStringList{"1234-5612"};
        QTest::newRow("code begins with 56") << m({{"code", "56"}}) << QStringList{"5612-1234"};
        QTest::newRow("cancelled") << m({{"status_id", kCancelled}}) << QStringList{"3333-3333"};
        QTest::newRow("redeemed") << m({{"status_id", kRedeemed}}) << QStringList{"4444-4444"};
        // -1 stands for the fixture's second publisher, whose id isn't known while this table is
        // built; search() swaps in the real one.
        QTest::newRow("other publisher") << m({{"publisher_id", -1}}) << QStringList{"1234-5612", "5612-1234"};
        QTest::newRow("title begins") << m({{"Title", "Άνοιξη"}}) << QStringList{"1234-5612"};
        // A first date without a second sets no limit: the two added certificates end in 2026 and
        // are still found with a start of 2030.
        QTest::newRow("end date from alone") << m({{"EndDate1", QDate(2030, 1, 1)}}) << all;
        // Both ends belong to the range, so the same day given twice finds the certificate ending
        // on that day. The next row also relies on it, as 5612-1234 starts exactly on 1 February.
        QTest::newRow("end date range") << m({{"EndDate1", QDate(2026, 6, 30)}, {"EndDate2", QDate(2026, 6, 30)}}) << QStringList{"5612-1234"};
        QTest::newRow("start date range") << m({{"StartDate1", QDate(2026, 1, 1)}, {"StartDate2", QDate(2026, 2, 1)}}) << QStringList{"1234-5612", "5612-1234"};
        // The two added certificates are created on the 15th, so they'd appear here if the range
        // ran on into the following day.
        QTest::newRow("created that day") << m({{"CreateDate1", QDate(2026, 3, 14)}, {"CreateDate2", QDate(2026, 3, 14)}})
                                          << QStringList{"1111-1111", "2222-2222", "3333-3333", "4444-4444", "5555-5555"};
    }
    void search()
    {
        QFETCH(QVariantMap, filters);
        QFETCH(QStringList, found);
        const qint64 a = f.giftCert(QStringLiteral("1234-5612"), QStringLiteral("5"), 1, QDate(2026, 1, 10), QDate(2026, 12, 31));
        const qint64 b = f.giftCert(QStringLiteral("5612-1234"), QStringLiteral("5"), 1, QDate(2026, 2, 1), QDate(2026, 6, 30));
        f.db().exec(QStringLiteral("UPDATE GiftsCerts SET GiftCert_GiftCertPublisher_id = :p, GiftCert_CreateDate = :d WHERE GiftCert_id IN (:a, :b)"),
                    {{QStringLiteral("p"), f.otherPublisher}, {QStringLiteral("d"), QDate(2026, 3, 15)}, {QStringLiteral("a"), a}, {QStringLiteral("b"), b}});
        f.db().exec(QStringLiteral("UPDATE GiftsCerts SET GiftCert_Title = 'Άνοιξη' WHERE GiftCert_id = :a"), {{QStringLiteral("a"), a}});
        criteria::Values v;
        // A filter missing from the row still goes through the setters, as empty text, an invalid
        // id or null dates, and must then restrict nothing.
        for (const char *t : {"code", "Title"})
            v.setText(QLatin1String(t), filters.value(QLatin1String(t)).toString());
        for (const char *i : {"status_id", "publisher_id"}) {
            QVariant id = filters.value(QLatin1String(i));
            if (id.toInt() == -1)
                id = f.otherPublisher;
            v.setId(QLatin1String(i), id);
        }
        for (const char *d : {"CreateDate", "StartDate", "EndDate"}) {
            // A date filter is a pair of keys ending in 1 and 2, the first and last day, and the
            // pair is handed over under the first key.
            const QString from = QLatin1String(d) + u'1', to = QLatin1String(d) + u'2';
            v.setDays(from, filters.value(from).toDate(), filters.value(to).toDate());
        }
        GiftCertList list(f.db(), f.session);
        QCOMPARE(list.search(v), int(found.size()));
        QStringList codes;
        for (int r = 0; r < list.rowCount(); ++r)
            codes << list.value(r, QStringLiteral("GiftCert_Code")).toString();
        QCOMPARE(codes, found);
    }

    void restrictionToTheSelection()
    {
        GiftCertList list(f.db(), f.session);
        QCOMPARE(list.search({}), 5);
        QCOMPARE(list.restrictTo(f.ids(QStringLiteral("B,R"))), 2);
        // An action reads the restricted list again.
        Told told;
        QCOMPARE(list.setStatus(f.ids(QStringLiteral("B")), kCancelled, told.dialogs()), 1);
        // Still 2 after the cancel, so the restriction survives the reading that follows an
        // action. Only a new search lifts it, as the last line shows with 5.
        QCOMPARE(list.rowCount(), 2);
        criteria::Values none;
        QCOMPARE(list.search(none), 5);
    }

    void listsRefuseDeletesOfRowsInUse_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("gone");
        QTest::newRow("publisher in use") << "publisher used" << kInUse << false;
        QTest::newRow("publisher free") << "publisher free" << 1 << true;
        // States 1 and 3 are also in use, by A and C, yet the answer must be kFixedState: being
        // fixed outranks being used.
        QTest::newRow("state 1") << "state 1" << kFixedState << false;
        QTest::newRow("state 3") << "state 3" << kFixedState << false;
        QTest::newRow("state in use") << "state used" << kInUse << false;
        QTest::newRow("state free") << "state free" << 1 << true;
    }
    void listsRefuseDeletesOfRowsInUse()
    {
        QFETCH(QString, what);
        QFETCH(int, result);
        QFETCH(bool, gone);
        const bool publisher = what.startsWith(u"publisher");
        qint64 id = 0;
        if (what == u"publisher used")
            id = f.publisher;
        else if (what == u"publisher free")
            id = f.addPublisher(QStringLiteral("Χωρίς δωροεπιταγές"));
        else if (what == u"state 1")
            id = 1;
        else if (what == u"state 3")
            id = 3;
        else {
            // A fourth state is added for the last two cases, because the three seeded ones can't
            // be deleted whether they are used or not.
            id = insertId(f.db(), QStringLiteral("INSERT INTO GiftsCertsStatus (GiftCertStatus_Title) VALUES ('Σε αναμονή') RETURNING GiftCertStatus_id"), {});
            QVERIFY(id > 3);
            if (what == u"state used")
                f.db().exec(QStringLiteral("UPDATE GiftsCerts SET GiftCert_GiftCertStatus_id = :s WHERE GiftCert_id = :g"),
                            {{QStringLiteral("s"), id}, {QStringLiteral("g"), f.cert.value(QStringLiteral("A"))}});
        }
        // Both procedures return 1 for a delete and a refusal code otherwise, so a single
        // comparison serves publishers and states.
        const int rv = publisher ? proc::Delete_GiftCertPublisher(f.db(), {.User_id = f.co.user, .GiftCertPublisher_id = id}).returnValue
                                 : proc::Delete_GiftCertStatus(f.db(), {.User_id = f.co.user, .GiftCertStatus_id = id}).returnValue;
        QCOMPARE(rv, result);
        // Carries the WHERE clause along with the table name, which lets one COUNT query check
        // either kind of row.
        const QString table = publisher ? QStringLiteral("GiftsCertsPublishers WHERE GiftCertPublisher_id = :i")
                                        : QStringLiteral("GiftsCertsStatus WHERE GiftCertStatus_id = :i");
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM ") + table, {{QStringLiteral("i"), id}}), gone ? 0 : 1);
    }

    // Checks what the database itself guarantees, using direct inserts that bypass issue(): the
    // fixed states are there, new ids start above them, and a repeated code is refused with a
    // DbError.
    void fixedStatesSeeded()
    {
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT GiftCertStatus_Title FROM GiftsCertsStatus WHERE GiftCertStatus_id = 1")).toString(),
                 QStringLiteral("Προς εξόφληση"));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM GiftsCertsStatus WHERE GiftCertStatus_id IN (2, 3)")), 2);
        // A state a user adds takes the next id, never one of the fixed three.
        QVERIFY(insertId(f.db(), QStringLiteral("INSERT INTO GiftsCertsStatus (GiftCertStatus_Title) VALUES ('Νέα') RETURNING GiftCertStatus_id"), {}) > 3);
        // One code per certificate, whoever writes it.
        QVERIFY_THROWS_EXCEPTION(DbError, f.giftCert(QStringLiteral("1111-1111"), QStringLiteral("1")));
    }
};

// The class is declared in a .cpp, so the moc output has to be included after it; without that the
// program wouldn't link.
KOVIRA_DB_TEST_MAIN(GiftCertsTest)
#include "tdb_giftcerts.moc"
