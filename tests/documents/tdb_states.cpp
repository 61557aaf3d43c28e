// Workflow states of documents and lines through their id-list procedures: one call for
// many documents, lists of any length, each line once, the latest change as the current
// state, deletions of used states refused, and only the session company's rows touched.
#include "reference/procedures/tables/TablesProcedures.h"
#include "documents/procedures/save/AddsProcedures.h"
#include "tests/documents/OrdersFixture.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::docs::states;

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Each test builds orders in a fresh fixture, changes states through the two helpers below and
// then counts rows in the tables. A document's current state is read from the document itself, a
// line's from its latest change, and both kinds of change leave a history row. The helpers pass on
// the procedure's return value, which is the number of rows changed or a negative refusal code.
class StatesTest : public QObject {
    Q_OBJECT
    OrdersFixture f;

    qint64 count(const QString &sql) { return f.p.count(sql); }
    // Adds a document state and returns its id. All of them get order 1, so nothing here depends
    // on their order.
    qint64 docState(const QString &title)
    {
        return insertId(f.db(), QStringLiteral("INSERT INTO VouchersStates (VoucherState_Title, VoucherState_order) VALUES (:t, 1) RETURNING VoucherState_id"),
                        {{QStringLiteral("t"), title}});
    }
    // Sets a state on the listed lines. The result is the number of lines changed, -1 for a list
    // that cannot be read and -2 for a state that does not exist. A null state is not an error: it
    // takes the current state away.
    int setLines(const QString &list, const QVariant &state, const QString &remark = {})
    {
        return proc::UpdateVouchersDetails_VouchersDetailsStates(
                   f.db(), {.User_ID = f.p.co.user, .VouchersDetail_StaticIDs = list, .VoucherDetailState_ID = state, .VoucherdetailStateChange_Description = remark})
            .returnValue;
    }
    // The same for documents, which take no remark here. A null state clears the one the document
    // has.
    int setDocuments(const QString &list, const QVariant &state)
    {
        return proc::UpdateVouchers_VouchersStates(f.db(), {.User_ID = f.p.co.user, .Vouchers_Ids = list, .VoucherState_ID = state}).returnValue;
    }

private slots:
    // Runs before every test and every data row. Starting over with a new fixture is what allows
    // checks on whole tables, such as exactly 50 changes or none at all.
    void init() { f = OrdersFixture(); f.setUp(); }

    void fiftyDocumentsInOneCall()
    {
        const qint64 st = docState(u8("Εγκρίθηκε"));
        QList<qint64> ids;
        for (int i = 0; i < 50; ++i)
            ids << f.order(f.p.customer, QDate(2026, 3, 1));
        QCOMPARE(setDocuments(OrdersFixture::xml(ids), st), 50);
        // Each document needs its own history row besides the new value in its own record, which
        // the next check covers.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM VouchersStatesChanges")), 50);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE voucher_voucherstate_id = %1").arg(st)), 50);
        // The history of one of them, with the user and the title.
        const ResultSet h = proc::VouchersStatesChanges_List(f.db(), {.User_id = f.p.co.user, .Voucher_StaticID = ids.at(7)}).resultSet(0);
        QCOMPARE(h.rowCount(), 1);
        QCOMPARE(h.value(0, QStringLiteral("VoucherState_Title")).toString(), u8("Εγκρίθηκε"));
        QCOMPARE(h.value(0, QStringLiteral("Security_User_username")).toString(), QStringLiteral("admin_P"));
    }

    void longLineList()
    {
        const qint64 v = f.order(f.p.customer, QDate(2026, 3, 1));
        QList<qint64> ids;
        for (int i = 0; i < 500; ++i)
            ids << f.line(v, f.p.product1, QStringLiteral("1"));
        const QString list = OrdersFixture::xml(ids);
        // Makes sure the list is long enough to mean something. In the form written out in
        // malformedListRefused_data an entry takes at least 14 characters, so 500 of them exceed
        // 4000 by far.
        QVERIFY(list.size() > 4000);
        QCOMPARE(setLines(list, f.lineState, u8("σημείωση")), 500);
        // Counts different lines, so 500 rows that repeated some lines and left out others would
        // not pass.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT VoucherdetailStateChange_VoucherDetail_StaticID) FROM VouchersDetailsStatesChanges")), 500);
        // Rows are written in the order the ids first occur.
        QCOMPARE(count(QStringLiteral("SELECT VoucherdetailStateChange_VoucherDetail_StaticID FROM VouchersDetailsStatesChanges"
                                      " ORDER BY VoucherdetailStateChange_id DESC LIMIT 1")),
                 ids.last());
    }

    // Four entries name two lines. The result counts lines and not entries, so it is 2, and the
    // line listed three times gets one history row.
    void listedTwiceGetsOneRow()
    {
        const qint64 v = f.order(f.p.customer, QDate(2026, 3, 1));
        const qint64 a = f.line(v, f.p.product1, QStringLiteral("1")), b = f.line(v, f.p.product1, QStringLiteral("1"));
        QCOMPARE(setLines(OrdersFixture::xml({a, b, a, a}), f.lineState), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsStatesChanges WHERE VoucherdetailStateChange_VoucherDetail_StaticID = %1").arg(a)), 1);
    }

    // The latest row is the current state; a removal is a -1 row that shows no title, while
    // the history keeps the earlier states.
    void currentStateIsLatest()
    {
        const qint64 l = f.line(f.order(f.p.customer, QDate(2026, 3, 1)), f.p.product1, QStringLiteral("1"));
        const QString list = OrdersFixture::xml({l});
        // Reads the order list again at each call, so it gives the title as it stands after the
        // latest change.
        auto current = [&] { return OrdersFixture::at(f.orders(), l, QStringLiteral("VoucherDetailState_Title")).toString(); };
        QCOMPARE(setLines(list, f.lineState), 1);
        QCOMPARE(setLines(list, f.lineState2, u8("από τον προμηθευτή")), 1);
        QCOMPARE(current(), u8("Παραγγέλθηκε"));
        QCOMPARE(OrdersFixture::at(f.orders(), l, QStringLiteral("VoucherdetailStateChange_description")).toString(), u8("από τον προμηθευτή"));
        // Removing the state is a change like any other: it returns 1 and adds a third row to the
        // history.
        QCOMPARE(setLines(list, QVariant()), 1);
        QCOMPARE(current(), QString());
        const ResultSet h = proc::VouchersDetailsStatesChanges_List(f.db(), {.User_id = f.p.co.user, .VoucherDetail_StaticID = l}).resultSet(0);
        // The history comes newest first: the removal without a title, then the second state, then
        // the first.
        QCOMPARE(h.rowCount(), 3);
        QVERIFY(h.value(0, QStringLiteral("VoucherdetailState_Title")).toString().isEmpty());
        QCOMPARE(h.value(1, QStringLiteral("VoucherdetailState_Title")).toString(), u8("Παραγγέλθηκε"));
        QCOMPARE(h.value(2, QStringLiteral("VoucherdetailState_Title")).toString(), u8("Σε αναμονή"));
        // Real states have positive ids, so the minimum of -1 is the row written by the removal.
        QCOMPARE(count(QStringLiteral("SELECT MIN(VoucherdetailStateChange_VoucherDetailState_id) FROM VouchersDetailsStatesChanges")), -1);
        // A line without changes has an empty history.
        const qint64 fresh = f.line(f.order(f.p.customer, QDate(2026, 3, 1)), f.p.product1, QStringLiteral("1"));
        QCOMPARE(proc::VouchersDetailsStatesChanges_List(f.db(), {.User_id = f.p.co.user, .VoucherDetail_StaticID = fresh}).resultSet(0).rowCount(), 0);
    }

    void deleteUsedState_data()
    {
        QTest::addColumn<int>("target");
        QTest::newRow("document state") << int(Target::Document);
        QTest::newRow("line state") << int(Target::Line);
    }
    // The state is set and then removed before the deletion is tried, so only the history still
    // refers to it. That is enough to refuse with -1, while a state that was never set is deleted
    // and returns 1. One body serves documents and lines, and the flag picks the procedures and
    // tables.
    void deleteUsedState()
    {
        QFETCH(int, target);
        const bool lines = target == int(Target::Line);
        const qint64 used = lines ? f.lineState : docState(u8("Σε εξέλιξη"));
        const qint64 unused = lines ? f.state(u8("Άχρηστη")) : docState(u8("Άχρηστη"));
        const qint64 v = f.order(f.p.customer, QDate(2026, 3, 1));
        const qint64 l = f.line(v, f.p.product1, QStringLiteral("1"));
        if (lines) {
            QCOMPARE(setLines(OrdersFixture::xml({l}), used), 1);
            QCOMPARE(setLines(OrdersFixture::xml({l}), QVariant()), 1); // the state is no longer current, still in the history
        } else {
            QCOMPARE(setDocuments(OrdersFixture::xml({v}), used), 1);
            QCOMPARE(setDocuments(OrdersFixture::xml({v}), QVariant()), 1); // no document names it, the history does
        }
        auto remove = [&](qint64 id) {
            return lines ? proc::DeleteVouchersDetailsStates(f.db(), {.User_id = f.p.co.user, .VoucherDetailState_id = id}).returnValue
                         : proc::DeleteVouchersStates(f.db(), {.User_id = f.p.co.user, .VoucherState_id = id}).returnValue;
        };
        QCOMPARE(remove(used), -1);
        QCOMPARE(remove(unused), 1);
        const QString table = lines ? QStringLiteral("VouchersDetailsStates") : QStringLiteral("VouchersStates");
        // The refused deletion must have left the state in its table. The key column differs
        // between the two tables and is taken from info().
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3").arg(table, info(Target(target)).stateKey).arg(used)), 1);
    }

    // Another company's document or line in the list is left as it was; the rest change.
    void otherCompanyLeftAlone_data()
    {
        QTest::addColumn<int>("target");
        QTest::newRow("documents") << int(Target::Document);
        QTest::newRow("lines") << int(Target::Line);
    }
    // The other company's entry stands first in the list, so a result of 1 shows that it is passed
    // over without stopping the entries after it.
    void otherCompanyLeftAlone()
    {
        QFETCH(int, target);
        const qint64 theirs = f.order(f.otherCustomer, QDate(2026, 3, 1), f.otherCode, f.other.company, f.other.storage1);
        const qint64 theirLine = f.line(theirs, f.otherProduct, QStringLiteral("1"));
        const qint64 mine = f.order(f.p.customer, QDate(2026, 3, 1));
        const qint64 myLine = f.line(mine, f.p.product1, QStringLiteral("1"));
        if (target == int(Target::Line)) {
            QCOMPARE(setLines(OrdersFixture::xml({theirLine, myLine}), f.lineState), 1);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsStatesChanges WHERE VoucherdetailStateChange_VoucherDetail_StaticID = %1")
                               .arg(theirLine)),
                     0);
        } else {
            const qint64 st = docState(u8("Εγκρίθηκε"));
            QCOMPARE(setDocuments(OrdersFixture::xml({theirs, mine}), st), 1);
            // A document without a state holds null, which is read as 0 here.
            QCOMPARE(count(QStringLiteral("SELECT COALESCE(voucher_voucherstate_id, 0) FROM Vouchers WHERE Voucher_id = %1").arg(theirs)), 0);
            // The same id serves as voucher id above and as static id here, which relies on the
            // fixture creating orders where the two agree.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM VouchersStatesChanges WHERE VoucherStateChange_Voucher_StaticID = %1").arg(theirs)), 0);
        }
    }

    void malformedListRefused_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("list");
        const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1253\"?><ROOT>");
        for (int t : {int(Target::Document), int(Target::Line)}) {
            const char *side = t == int(Target::Line) ? "lines" : "documents";
            QTest::addRow("%s: not a list", side) << t << QStringLiteral("1,2,3");
            // The entry itself is well formed; only the closing ROOT tag is absent.
            QTest::addRow("%s: unclosed", side) << t << head + QStringLiteral("<REC ID=\"1\" />");
            QTest::addRow("%s: id not a key", side) << t << head + QStringLiteral("<REC ID=\"1 OR 1=1\" /></ROOT>");
            // The marker is filled in by the test, because this function runs before init and the
            // order does not exist yet.
            QTest::addRow("%s: good then bad", side) << t << head + QStringLiteral("<REC ID=\"%1\" /><REC ID=\"x\" /></ROOT>");
        }
    }
    // A list that cannot be read is refused as a whole with -1. In the "good then bad" case the
    // first entry names a real document or line, yet nothing may be written for it either.
    void malformedListRefused()
    {
        QFETCH(int, target);
        QFETCH(QString, list);
        const qint64 v = f.order(f.p.customer, QDate(2026, 3, 1));
        const qint64 l = f.line(v, f.p.product1, QStringLiteral("1"));
        // Only one of the lists has the marker; the others are used as they are.
        if (list.contains(QLatin1String("%1")))
            list = list.arg(target == int(Target::Line) ? l : v);
        if (target == int(Target::Line)) {
            QCOMPARE(setLines(list, f.lineState), -1);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsStatesChanges")), 0);
        } else {
            // The state is real, so the refusal can only come from the list.
            QCOMPARE(setDocuments(list, docState(u8("Εγκρίθηκε"))), -1);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM VouchersStatesChanges")), 0);
            QCOMPARE(count(QStringLiteral("SELECT COALESCE(voucher_voucherstate_id, 0) FROM Vouchers WHERE Voucher_id = %1").arg(v)), 0);
        }
        // A state that does not exist writes nothing either.
        if (target == int(Target::Line))
            QCOMPARE(setLines(OrdersFixture::xml({l}), 987654), -2);
    }
};

KOVIRA_DB_TEST_MAIN(StatesTest)
#include "tdb_states.moc"
