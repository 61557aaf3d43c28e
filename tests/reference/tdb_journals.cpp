// Journals on the engine under test: the design model keeps to the company (listing,
// stamping on insert only, lines of its kinds only, delete with the lines in one
// transaction), the membership test every report uses, the fixed journals of a new
// database, and the design window of one sort.
#include "core/model/session/Session.h"
#include "core/model/startup/StartupDemo.h"
#include "core/ui/grid/DataGrid.h"
#include "reference/model/JournalDesign.h"
#include "reference/procedures/Journals.h"
#include "reference/ui/TCalendars_edit_form.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QTabWidget>
#include <QTest>

using namespace kovira;
using namespace kovira::test;
using journals::Kind;

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Each test gets its own database from init(), so nothing is cleaned up and no test depends on
// another. Company A is the one acting, while B owns one storage journal with one line. That is
// why many checks expect a total of 1 after A's own rows are gone: it is B's journal, left
// untouched.
class JournalsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> tdb;
    CompanyFixture a, b;
    // Movement kinds: the two stock kinds and bStock have type 3, aCustomer has type 1. bStock
    // fits a storage journal by type but not by company, and aCustomer the other way round.
    qint64 aStock1 = 0, aStock2 = 0, aCustomer = 0, bStock = 0;
    qint64 bJournal = 0;

    Database &db() { return tdb->db(); }

    // Type 1 is for customers, 2 for suppliers and 3 for stock. The description is the code
    // followed by a fixed word, which is what the line check in the design test expects.
    qint64 kind(qint64 company, int type, const QString &code)
    {
        return insertId(db(), QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, transaction_description)"
                                             " VALUES (:c, :t, :k, :d) RETURNING transaction_id"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("t"), type}, {QStringLiteral("k"), code}, {QStringLiteral("d"), code + u8(" κίνηση")}});
    }

    // Fills the scope by hand instead of from a session, so one test can act for A and for B side
    // by side.
    reference::Scope scopeOf(const CompanyFixture &c)
    {
        reference::Scope s;
        s.companyId = c.company;
        s.userId = c.user;
        return s;
    }

    qint64 count(const QString &sql, const Binds &binds = {}) { return db().scalar(sql, binds).toLongLong(); }

private slots:
    // Runs before every test function. The new database is created first, and the assignment then
    // destroys the one of the previous test, so ids and references from an earlier test are no
    // longer valid.
    void init()
    {
        tdb = std::make_unique<TestDatabase>();
        a = makeCompany(db(), QStringLiteral("Α"), QStringLiteral("A"));
        b = makeCompany(db(), QStringLiteral("Β"), QStringLiteral("B"));
        aStock1 = kind(a.company, 3, QStringLiteral("ΑΓΟ"));
        aStock2 = kind(a.company, 3, QStringLiteral("ΠΩΛ"));
        aCustomer = kind(a.company, 1, QStringLiteral("ΤΙΜ"));
        bStock = kind(b.company, 3, QStringLiteral("ΞΕΝ"));
        // B's journal is written by plain SQL, so the starting state does not depend on the design
        // model under test.
        bJournal = insertId(db(), QStringLiteral("INSERT INTO CalendarsStorages (CalendarStorage_title, CalendarStorage_company_id) VALUES ('Β1', :c)"
                                                 " RETURNING CalendarStorage_id"),
                            {{QStringLiteral("c"), b.company}});
        db().exec(QStringLiteral("INSERT INTO CalendarsStoragesDetails (CalendarStorageDetail_CalendarStorage_id, CalendarStorageDetail_transaction_id)"
                                 " VALUES (:j, :k)"),
                  {{QStringLiteral("j"), bJournal}, {QStringLiteral("k"), bStock}});
    }

    // Follows one journal of company A from typing to deletion: unsaved, stored, given lines,
    // renamed and removed, with B's journal checked along the way.
    void designKeepsToTheCompany()
    {
        reference::JournalDesign d(db(), scopeOf(a), Kind::Storage);
        QCOMPARE(d.load(), 0); // B's journal is not listed
        QCOMPARE(d.lines().rowCount(), 0);
        const int row = d.headers().insertRow();
        d.headers().setValue(row, QStringLiteral("CalendarStorage_title"), u8("Πωλήσεις"));
        // Not stored yet: no lines can be added to it.
        d.showLinesOf(row);
        QVERIFY(!d.addLine(aStock1));
        d.headers().store();
        // The id is read after store(), because the row has no key before that.
        const qint64 id = d.headers().id(row);
        // The test sets just the title, so the company found in the table was stamped by the model
        // from its scope.
        QCOMPARE(count(QStringLiteral("SELECT CalendarStorage_company_id FROM CalendarsStorages WHERE CalendarStorage_id = :j"), {{QStringLiteral("j"), id}}),
                 a.company);
        // The lines must be shown again after storing; the earlier call was made while the journal
        // had no id to attach lines to.
        d.showLinesOf(row);
        QVERIFY(d.addLine(aStock1));
        QVERIFY(d.addLine(aStock2));
        QVERIFY(!d.addLine(bStock));     // another company's kind
        QVERIFY(!d.addLine(aCustomer));  // a kind of another sort
        // The two refused kinds must not leave rows behind in the list either.
        QCOMPARE(d.lines().rowCount(), 2);
        // A line shows the code and description of its kind, although addLine() was given nothing
        // but the id.
        QCOMPARE(d.lines().value(0, QStringLiteral("transaction_code")).toString(), QStringLiteral("ΑΓΟ"));
        QCOMPARE(d.lines().value(1, QStringLiteral("transaction_description")).toString(), u8("ΠΩΛ κίνηση"));

        // A stored journal keeps its company when edited.
        d.headers().setValue(row, QStringLiteral("CalendarStorage_title"), u8("Πωλήσεις λιανικής"));
        // Storing again must update the row: A still has one journal and not two.
        d.headers().store();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CalendarsStorages WHERE CalendarStorage_company_id = :c"), {{QStringLiteral("c"), a.company}}), 1);
        QCOMPARE(count(QStringLiteral("SELECT CalendarStorage_company_id FROM CalendarsStorages WHERE CalendarStorage_id = :j"), {{QStringLiteral("j"), bJournal}}),
                 b.company);

        // The journal goes with its lines; B's stay.
        QVERIFY(d.removeJournal(row));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CalendarsStoragesDetails WHERE CalendarStorageDetail_CalendarStorage_id = :j"),
                       {{QStringLiteral("j"), id}}),
                 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CalendarsStorages")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CalendarsStoragesDetails")), 1);
    }

    void anotherCompanysJournalIsNeverChanged()
    {
        // B's user sees only B's journal; A's design cannot reach it even by id.
        reference::JournalDesign theirs(db(), scopeOf(b), Kind::Storage);
        // The lines of the journal are there right after load(), without a call to showLinesOf().
        QCOMPARE(theirs.load(), 1);
        QCOMPARE(theirs.lines().rowCount(), 1);
        reference::JournalDesign ours(db(), scopeOf(a), Kind::Storage);
        ours.load();
        // The new row is given B's id by hand, which imitates a listing that wrongly contains a
        // foreign journal. Storing must throw and removing must return false, so the company check
        // cannot rest on the listing alone.
        const int row = ours.headers().insertRow();
        ours.headers().setValue(row, QStringLiteral("CalendarStorage_id"), bJournal); // as if it were listed
        ours.headers().setValue(row, QStringLiteral("CalendarStorage_title"), QStringLiteral("ΑΛΛΑΓΗ"));
        QVERIFY_THROWS_EXCEPTION(DbError, ours.headers().store());
        QVERIFY(!ours.removeJournal(row));
        // The title is read from the table and not from the model, whose row still holds the
        // changed text.
        QCOMPARE(db().scalar(QStringLiteral("SELECT CalendarStorage_title FROM CalendarsStorages WHERE CalendarStorage_id = :j"), {{QStringLiteral("j"), bJournal}})
                     .toString(),
                 QStringLiteral("Β1"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CalendarsStoragesDetails")), 1);
    }

    // Counts movement kinds through the membership condition, once for a journal that lists a kind
    // twice and once for a journal without lines.
    void membershipKeepsEachMovementOnce()
    {
        const qint64 j = insertId(db(), QStringLiteral("INSERT INTO CalendarsStorages (CalendarStorage_title, CalendarStorage_company_id) VALUES ('Α1', :c)"
                                                       " RETURNING CalendarStorage_id"),
                                  {{QStringLiteral("c"), a.company}});
        const qint64 empty = insertId(db(), QStringLiteral("INSERT INTO CalendarsStorages (CalendarStorage_title, CalendarStorage_company_id) VALUES ('Α2', :c)"
                                                           " RETURNING CalendarStorage_id"),
                                      {{QStringLiteral("c"), a.company}});
        // The same kind is entered twice on purpose. A plain join with the lines would count it as
        // 2, and a report would then double its amounts; the condition must give 1.
        for (qint64 k : {aStock1, aStock1})
            db().exec(QStringLiteral("INSERT INTO CalendarsStoragesDetails (CalendarStorageDetail_CalendarStorage_id, CalendarStorageDetail_transaction_id)"
                                     " VALUES (:j, :k)"),
                      {{QStringLiteral("j"), j}, {QStringLiteral("k"), k}});
        // memberSql() returns a condition for the WHERE clause, built from the expression for the
        // kind's id and the placeholder of the journal.
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM Transactions t WHERE t.Transaction_Company_ID = :c AND ")
                            + journals::memberSql(Kind::Storage, QStringLiteral("t.transaction_id"), QStringLiteral(":journal"));
        QCOMPARE(count(sql, {{QStringLiteral("c"), a.company}, {QStringLiteral("journal"), j}}), 1);
        // An empty journal matches nothing; it does not mean all kinds.
        QCOMPARE(count(sql, {{QStringLiteral("c"), a.company}, {QStringLiteral("journal"), empty}}), 0);
    }

    void aNewDatabaseHoldsTheFixedJournals()
    {
        // A separate database is needed, since createIfEmpty() is meant for an empty one and
        // init() has already put companies into the shared one.
        TestDatabase fresh;
        QString password;
        QVERIFY(DemoCompany::createIfEmpty(fresh.db(), QStringLiteral("1.0.0.0"), &password));
        // Reads the ids of one journal table in ascending order. The key column is named after the
        // stem, so "CalendarStorage" gives CalendarStorage_id.
        auto ids = [&](const QString &table, const QString &stem) {
            QList<qint64> out;
            QSqlQuery &q = fresh.db().exec(QStringLiteral("SELECT %2_id FROM %1 ORDER BY %2_id").arg(table, stem));
            while (q.next())
                out << q.value(0).toLongLong();
            // The query is a reference handed out by the database object and outlives this lambda,
            // so it is finished here instead of being left active.
            q.finish();
            return out;
        };
        // The ids have gaps and are compared one by one, because the fixed journals are known by
        // their number and not by their position.
        QCOMPARE(ids(QStringLiteral("CalendarsStorages"), QStringLiteral("CalendarStorage")), (QList<qint64>{1, 7, 8, 12, 13}));
        QCOMPARE(ids(QStringLiteral("CalendarsCustomers"), QStringLiteral("CalendarCustomer")), QList<qint64>{1});
        QCOMPARE(ids(QStringLiteral("CalendarsSuppliers"), QStringLiteral("CalendarSupplier")), QList<qint64>{1});
        QCOMPARE(ids(QStringLiteral("CalendarsLogariasmoi"), QStringLiteral("CalendarLogariasmoi")), QList<qint64>{2});
        // Journal 1 holds every stock kind of the company; 12 the sales kinds.
        const qint64 stockKinds = fresh.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Transactions WHERE transaction_type = 3")).toLongLong();
        // Without this check an empty table of kinds would let the next comparison pass as 0
        // equals 0.
        QVERIFY(stockKinds > 0);
        QCOMPARE(fresh.db().scalar(QStringLiteral("SELECT COUNT(*) FROM CalendarsStoragesDetails WHERE CalendarStorageDetail_CalendarStorage_id = 1")).toLongLong(),
                 stockKinds);
        QCOMPARE(fresh.db().scalar(QStringLiteral("SELECT COUNT(*) FROM CalendarsStoragesDetails WHERE CalendarStorageDetail_CalendarStorage_id = 12")).toLongLong(),
                 2);
        // A journal added later takes the next free id.
        const qint64 next = fresh.db().scalar(QStringLiteral("INSERT INTO CalendarsStorages (CalendarStorage_title, CalendarStorage_company_id)"
                                                             " VALUES ('Νέο', 1) RETURNING CalendarStorage_id")).toLongLong();
        // The highest fixed id is 13, so the next one must be 14. An id generator not moved past
        // the fixed ids would hand out a lower number and could collide with them.
        QCOMPARE(next, 14);
    }

    // Drives the window without real dialogs: the question and the choice of a kind are replaced
    // by functions that record what was asked and return prepared answers.
    void windowOfOneSort()
    {
        Session s;
        s.User_ID = int(a.user);
        s.Company_ID = int(a.company);
        TCalendars_edit_form form(db(), s);
        QStringList asked;
        bool answer = false;
        // The answer is captured by reference, so changing the variable later changes the reply of
        // the same form.
        form.ask = [&](const QString &q) {
            asked << q;
            return answer;
        };
        // 0 means that the choice was cancelled; any other value is the id of the chosen kind.
        int picked = 0;
        QList<int> pickedTypes;
        form.pickKind = [&](int type, const QString &) {
            pickedTypes << type;
            return picked;
        };
        // The property has to be set before applyPresets(), which picks the sort from it. Here 6
        // leads to the purchases tab, and all other tabs must be hidden.
        form.setProperty("CalendarType", 6);
        form.applyPresets();
        QCOMPARE(form.windowTitle(), u8(" Σχεδιασμός Ημερολογίων Αγορών"));
        auto *tabs = form.findChild<QTabWidget *>(QStringLiteral("PageControl"));
        QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("Buys_tab"));
        for (int i = 0; i < tabs->count(); ++i)
            QCOMPARE(tabs->isTabVisible(i), i == tabs->currentIndex());

        // A journal still being typed goes without a question.
        form.newJournal();
        QCOMPARE(form.design()->headers().rowCount(), 1);
        form.deleteJournal();
        QCOMPARE(form.design()->headers().rowCount(), 0);
        QVERIFY(asked.isEmpty());

        form.newJournal();
        form.design()->headers().setValue(0, QStringLiteral("CalendarBuy_title"), u8("Αγορές χονδρικής"));
        QVERIFY(form.store());
        // The starting data has no supplier kind, so one is added here; a purchases journal asks
        // for kinds of type 2.
        const qint64 supplierKind = kind(a.company, 2, QStringLiteral("ΤΑΓ"));
        form.journalsGrid()->setFocusedRow(0);
        form.addLine(); // cancelled: nothing added
        QCOMPARE(pickedTypes, QList<int>{2});
        QCOMPARE(form.design()->lines().rowCount(), 0);
        picked = int(supplierKind);
        form.addLine(); // stored at once
        // The line is found in the table although store() was not called after addLine().
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CalendarsBuysDetails")), 1);

        answer = false;
        form.deleteJournal();
        // Comparing the whole list also shows that the question came once, and that deleting the
        // unsaved journal earlier added none.
        QCOMPARE(asked, QStringList{u8("Είστε σίγουρος για τη διαγραφή του Ημερολογίου Αγορών;")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CalendarsBuys")), 1);
        answer = true;
        form.deleteJournal();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CalendarsBuys")), 0);
        // The confirmed deletion must take the line along with the journal.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CalendarsBuysDetails")), 0);
    }
};

KOVIRA_DB_TEST_MAIN(JournalsTest)
#include "tdb_journals.moc"
