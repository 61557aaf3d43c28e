// The follow-up after a store: which steps run, in which order, for the code's and shop's
// settings (recorded through fakes), and the server's marks as one transaction.
#include "core/model/session/Session.h"
#include "database/DbError.h"
#include "database/Procedure.h"
#include "database/ProcedureDecl.h"
#include "documents/model/save/AfterStore.h"
#include "documents/model/session/DocumentSession.h"
#include "documents/procedures/browser/BrowserActions.h"
#include "documents/procedures/followup/FollowUpProcedures.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::docs;

namespace {

// Decodes the literal as UTF-8, which matters for the Greek text compared at the end of
// marksAreOneTransaction; the other literals are plain ASCII.
QString s(const char *t) { return QString::fromUtf8(t); }

// Which mark procedure ran, and a failure of the total in words on demand.
QStringList &markCalls()
{
    // A function-local static shared by the wrappers that initTestCase registers and the test that
    // reads it. It keeps growing across test functions and data rows, so a reader has to clear it
    // just before the run it wants to observe.
    static QStringList calls;
    return calls;
}
bool &failWords()
{
    // Read by the wrapper around Voucher_SetTotalInWords each time that procedure is called. A
    // test that sets it must set it back, because the flag outlives the test and other tests run
    // the real procedure too.
    static bool f = false;
    return f;
}

// Puts a hook in front of a registered procedure: the copy keeps everything of the original except
// its body, which now calls before and then the original body. An error thrown by before therefore
// keeps the original from running. The replacement is not undone, so it holds for every later test
// in this program.
void wrap(const char *name, const std::function<void(ProcContext &)> &before)
{
    // The procedure must already be registered, since the lookup result is dereferenced at once.
    // Working on a copy keeps the original body at hand after the registry entry is replaced.
    Procedure real = *ProcedureRegistry::global().find(QString::fromLatin1(name));
    Procedure wrapped = real;
    // The original body is captured by value because real is gone once wrap returns, while the
    // lambda lives on in the registry.
    wrapped.body = [body = real.body, before](ProcContext &ctx) {
        before(ctx);
        return body(ctx);
    };
    registerProcedure(ProcedureRegistry::global(), wrapped, __FILE__, __LINE__, true);
}

} // namespace

// Drives DocumentSession::runFollowUp and the Voucher_AfterStore procedure against one fixture
// database that the tests share. Rows and settings written by one test stay visible to the next,
// so each test stores its own documents, and those that depend on settings reset them first. Two
// tests replace the actions with fakes and check the returned step names and the recorded calls;
// the other two let the real mark procedures run and check what they wrote.
class FollowUpTest : public QObject {
    Q_OBJECT
    PostingFixture p;
    Session session;

    // Posts a header and returns its id. A party of 0 picks the fixture's customer for side 1 and
    // its supplier for any other side; the document code follows the side in the same way.
    qint64 stored(const QString &total, const QString &paid, qint64 party = 0, int side = 1)
    {
        const qint64 code = side == 1 ? p.salesCode : p.purchaseCode;
        const qint64 v = PostingFixture::postHeader(p.db(), p.co.company, code, p.co.storage1, party ? party : (side == 1 ? p.customer : p.supplier),
                                                    total, s("0"), p.date, 1);
        // Making the static id equal to the voucher id lets the tests use one number for both, for
        // example as OldStaticID or when a fake compares the static id it was given. The paid
        // amount is written here because it is not among the values passed to postHeader.
        p.db().exec(s("UPDATE Vouchers SET Voucher_StaticID = Voucher_id, Voucher_TotalValuePaid = :paid WHERE Voucher_id = :v"),
                    {{s("paid"), paid}, {s("v"), v}});
        return v;
    }
    // Has no WHERE clause, so it clears the settings on every code and shop row, whichever test or
    // data row set them before.
    void resetFlags()
    {
        p.db().exec(s("UPDATE VouchersCodes SET VoucherCode_Resta = 0, Vouchercode_canprint = 0, Vouchercode_adhme = 0, Vouchercode_Envelopeprint = 0,"
                      " VoucherCode_VoucherCreateTransactions = 0, VoucherCode_usesFhmSignature = 0"));
        p.db().exec(s("UPDATE VouchersCodesShops SET VoucherCodeShop_ShowMore = 0, VoucherCodeShop_Adhme = 0, VoucherCodeShop_CanPrint = 0,"
                      " VoucherCodeShop_SendEmail = 0, VoucherCodeShop_EmailStored_id = NULL, VoucherCodeShop_PrintBonus = 0,"
                      " VoucherCodeShop_SMSReminder = 0, VoucherCodeShop_PrintPaymentTransactions = 0"));
    }
    // "code:Column" on the document code, "shop:Column" on its shop rows; set to 1.
    void setFlags(const QString &flags)
    {
        // For "code:VoucherCode_Resta" the part after the colon is the column, and the prefix
        // picks VouchersCodes. Any other prefix goes to the shop table. An empty string gives no
        // parts and changes nothing.
        for (const QString &f : flags.split(u' ', Qt::SkipEmptyParts)) {
            const QString column = f.section(u':', 1);
            if (f.startsWith(s("code:")))
                p.db().exec(s("UPDATE VouchersCodes SET %1 = 1").arg(column));
            else
                p.db().exec(s("UPDATE VouchersCodesShops SET %1 = 1").arg(column));
        }
    }

private slots:
    // Qt Test runs this once before the other slots. The fixture has to be set up first, because
    // the updates and the session fields below take their ids from it.
    void initTestCase()
    {
        p.setUp();
        p.db().exec(s("UPDATE VouchersCodes SET vouchercode_shortcut = vouchercode_code, VoucherCode_isActive = 1"));
        p.db().exec(s("UPDATE Security_Users SET Security_User_shop_id = :s WHERE Security_User_id = :u"), {{s("s"), p.co.shop1}, {s("u"), p.co.user}});
        p.db().exec(s("UPDATE Customers SET Customer_email = 'pelatis@example.com' WHERE Customer_id = :c"), {{s("c"), p.customer}});
        session.Company_ID = int(p.co.company);
        session.User_ID = int(p.co.user);
        session.User_Shop_Id = QString::number(p.co.shop1);
        session.ShopStorageForVouchers = int(p.co.storage1);
        session.ScratchKey = s("followup/1");
        // The hook records the arguments before the real body runs, so a call appears in the log
        // ahead of any calls its own body makes.
        wrap("Voucher_SetSxetikaUsed", [](ProcContext &ctx) { markCalls() << s("list:") + ctx.text(s("@id")); });
        wrap("Voucher_SetSxetikoUsed", [](ProcContext &ctx) { markCalls() << s("one:%1").arg(ctx.integer(s("@Voucher_ID"))); });
        // Fails in place of the real body, and only while the flag is set; otherwise the total in
        // words is written as usual.
        wrap("Voucher_SetTotalInWords", [](ProcContext &ctx) {
            if (failWords())
                ctx.fail(s("injected"));
        });
    }

    // Side 1 is a sale and 2 a purchase; state 1 is a new document and 3 an edit. The expected
    // text is the list of step names joined by spaces, so it fixes the order as well as the
    // selection.
    void stepsFollowTheSettings_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("paidInFull");
        QTest::addColumn<bool>("fromCostFolder");
        QTest::addColumn<QString>("expected");
        const QString all = s("code:VoucherCode_VoucherCreateTransactions code:VoucherCode_Resta shop:VoucherCodeShop_ShowMore code:Vouchercode_canprint"
                              " code:Vouchercode_Envelopeprint shop:VoucherCodeShop_PrintPaymentTransactions shop:VoucherCodeShop_SendEmail"
                              " shop:VoucherCodeShop_PrintBonus shop:VoucherCodeShop_SMSReminder");
        QTest::newRow("nothing set: the marks only") << QString() << 1 << 1 << false << false << "marks";
        QTest::newRow("unpaid sale: change due") << "code:VoucherCode_Resta" << 1 << 1 << false << false << "marks changeDue";
        QTest::newRow("sale paid in full: no change due") << "code:VoucherCode_Resta" << 1 << 1 << true << false << "marks";
        // Vouchercode_canprint is set here as it is in the next row, which expects print:1.
        // Together with the two shop flags, the one print expected is print:3.
        QTest::newRow("tax device and print flags: the export only")
            << "code:Vouchercode_canprint shop:VoucherCodeShop_CanPrint shop:VoucherCodeShop_Adhme" << 1 << 1 << false << false << "marks print:3";
        QTest::newRow("every step of a new sale, in order")
            << all << 1 << 1 << false << false << "marks settlement changeDue extraData print:1 print:2 paymentPrints email bonus smsReminder";
        // The same settings as the row above, but state 3 drops changeDue, extraData,
        // paymentPrints, email, bonus and smsReminder.
        QTest::newRow("an edit: marks, settlement and the two prints") << all << 1 << 3 << false << false << "marks settlement print:1 print:2";
        // Compared with the new sale under the same settings, only paymentPrints and bonus are
        // missing; the change due and the SMS reminder stay.
        QTest::newRow("purchase: no sales-only steps") << all << 2 << 1 << false << false
                                                       << "marks settlement changeDue extraData print:1 print:2 email smsReminder";
        // This step comes from the opening passed to runFollowUp, not from a setting, which is why
        // the flags are empty.
        QTest::newRow("purchase from the cost folder") << QString() << 2 << 1 << false << true << "marks costFolder";
    }
    void stepsFollowTheSettings()
    {
        QFETCH(QString, flags);
        QFETCH(int, side);
        QFETCH(int, state);
        QFETCH(bool, paidInFull);
        QFETCH(bool, fromCostFolder);
        QFETCH(QString, expected);
        resetFlags();
        setFlags(flags);
        // Must come after setFlags, because the CASE reads the flag just written. The 3 is the
        // stored email id that the email fake is later expected to receive.
        p.db().exec(s("UPDATE VouchersCodesShops SET VoucherCodeShop_EmailStored_id = CASE WHEN VoucherCodeShop_SendEmail = 1 THEN 3 ELSE NULL END"));
        // The supplier is a row in Customers as well and gets its address here; the customer's was
        // set in initTestCase.
        if (side == 2)
            p.db().exec(s("UPDATE Customers SET Customer_email = 'promitheftis@example.com' WHERE Customer_id = :c"), {{s("c"), p.supplier}});
        // With nothing paid the change due is 37.40 - 0 = 37.40; with 37.40 paid it is 0 and the
        // step is expected to be left out.
        const qint64 voucher = stored(s("37.40"), paidInFull ? s("37.40") : s("0"), 0, side);
        DocumentSession doc(p.db(), session, side, state);
        doc.loadCodes();
        QVERIFY(doc.selectCodeById(side == 1 ? p.salesCode : p.purchaseCode));
        QVERIFY(doc.setCustomerById(side == 1 ? p.customer : p.supplier));

        // Two records are kept: runFollowUp returns the names of the steps it ran, while this log
        // holds what the fakes were called with. A fake writes "?" when it gets an id other than
        // the stored document's, so a wrong id shows up in the comparisons below.
        QStringList log;
        FollowUpActions a;
        // Taking the place of the marks action keeps the real mark procedures out of this test.
        a.marks = [&](qint64 v, qint64, bool edited) { log << s("marks(%1%2)").arg(v == voucher ? s("doc") : s("?"), edited ? s(",edit") : QString()); };
        a.purchaseReminder = [&](const QString &, const QString &, qint64) { log << s("reminder"); };
        a.settlement = [&](qint64 st, qint64 v) { log << s("settlement(%1)").arg(st == voucher && v == voucher ? s("doc") : s("?")); };
        a.changeDue = [&](Money due) { log << s("changeDue(%1)").arg(due.toString(2)); };
        a.extraData = [&](qint64) { log << s("extraData"); };
        a.print = [&](const PrintRequest &r) { log << s("print(%1)").arg(r.voucherType); };
        a.transactionPrint = [&](qint64) { log << s("transactionPrint"); };
        a.email = [&](qint64 tpl, qint64, qint64, qint64) { log << s("email(%1)").arg(tpl); };
        a.bonus = [&](qint64) { log << s("bonus"); };
        a.smsReminder = [&] { log << s("smsReminder"); };
        a.costFolder = [&](qint64 st) { log << s("costFolder(%1)").arg(st == voucher ? s("static") : s("?")); };
        FollowUpOpening opening;
        opening.fromCostFolder = fromCostFolder;
        const QStringList ran = doc.runFollowUp(voucher, opening, a);
        QCOMPARE(ran.join(u' '), expected);
        // Each step reached its collaborator with the document's own values.
        QCOMPARE(log.first(), state == 3 ? s("marks(doc,edit)") : s("marks(doc)"));
        if (expected.contains(s("changeDue")))
            QVERIFY(log.contains(s("changeDue(37.40)")));
        if (expected.contains(s("settlement")))
            QVERIFY(log.contains(s("settlement(doc)")));
        if (expected.contains(s("email")))
            QVERIFY(log.contains(s("email(3)")));
        // The fake compares against the voucher id, which works because stored() made the static
        // id the same number.
        if (fromCostFolder)
            QCOMPARE(log.last(), s("costFolder(static)"));
    }

    // The change due reads what the settlement paid, not the header as it was stored.
    void changeDueAfterTheSettlementPaidIt()
    {
        resetFlags();
        setFlags(s("code:VoucherCode_VoucherCreateTransactions code:VoucherCode_Resta"));
        const qint64 voucher = stored(s("50"), s("0"));
        DocumentSession doc(p.db(), session, 1, 1);
        doc.loadCodes();
        QVERIFY(doc.selectCodeById(p.salesCode));
        FollowUpActions a;
        a.marks = [](qint64, qint64, bool) {};
        // Stands in for a settlement that pays the document. It changes the database row only, so
        // the session can learn of the payment only by reading the row again: 50 - 50 leaves
        // nothing due, whereas the header as stored would still give 50.
        a.settlement = [&](qint64, qint64 v) {
            p.db().exec(s("UPDATE Vouchers SET Voucher_TotalValuePaid = 50 WHERE Voucher_id = :v"), {{s("v"), v}});
        };
        bool opened = false;
        a.changeDue = [&](Money) { opened = true; };
        // The step must be absent from the returned names, and its action must not have been
        // called either.
        QCOMPARE(doc.runFollowUp(voucher, {}, a), (QStringList{s("marks"), s("settlement")}));
        QVERIFY(!opened);
    }

    void sourcesAreMarkedThroughTheirProcedure_data()
    {
        QTest::addColumn<int>("sources");
        QTest::newRow("from several orders: the list procedure") << 2;
        QTest::newRow("from one order: the single-document procedure") << 1;
        QTest::newRow("no source: nothing marked") << 0;
    }
    void sourcesAreMarkedThroughTheirProcedure()
    {
        QFETCH(int, sources);
        resetFlags();
        // Both possible sources are stored in every row; only the links written below decide which
        // of them the document comes from.
        const qint64 a = stored(s("10"), s("0")), b = stored(s("20"), s("0"));
        const qint64 voucher = stored(s("30"), s("0"));
        // Several sources are kept as a parenthesised list in voucher_sxetika_id, while a single
        // one goes into Voucher_sxetiko_id as a plain id.
        if (sources == 2)
            p.db().exec(s("UPDATE Vouchers SET voucher_sxetika_id = :l WHERE Voucher_id = :v"), {{s("l"), s("(%1,%2)").arg(a).arg(b)}, {s("v"), voucher}});
        if (sources == 1)
            p.db().exec(s("UPDATE Vouchers SET Voucher_sxetiko_id = :a WHERE Voucher_id = :v"), {{s("a"), a}, {s("v"), voucher}});
        DocumentSession doc(p.db(), session, 1, 1);
        doc.loadCodes();
        QVERIFY(doc.selectCodeById(p.salesCode));
        // Cleared right before the run, since earlier rows and tests add to the same list.
        markCalls().clear();
        doc.runFollowUp(voucher, {}, {}); // the server's marks, for real
        QStringList expected;
        // With sources 5 and 6 the column holds "(5,6)", the list procedure must see "5,6" without
        // the parentheses, and the single-document procedure must then be called for 5 and for 6,
        // in that order.
        if (sources == 2)
            expected << s("list:%1,%2").arg(a).arg(b) << s("one:%1").arg(a) << s("one:%1").arg(b);
        if (sources == 1)
            expected << s("one:%1").arg(a);
        QCOMPARE(markCalls(), expected);
        // The total in words is written whether or not the document has a source.
        QVERIFY(!p.db().scalar(s("SELECT Voucher_TotalInWords FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), voucher}}).toString().isEmpty());
    }

    // All the marks or none: a failure after the state row leaves both documents as they
    // were and no state row.
    void marksAreOneTransaction_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("all written") << false;
        QTest::newRow("failure half-way: nothing written") << true;
    }
    void marksAreOneTransaction()
    {
        QFETCH(bool, fail);
        // Three documents take part: the source the new one was made from, the old one it
        // replaces, and the new one itself.
        const qint64 source = stored(s("10"), s("0"));
        const qint64 old = stored(s("15"), s("0"));
        const qint64 voucher = stored(s("1234.50"), s("0"));
        // A starting status other than the 1 expected afterwards, so that the change can be seen
        // and a rollback to 7 can be told from a completed run.
        p.db().exec(s("UPDATE Vouchers SET voucher_VoucherStatus_id = 7 WHERE Voucher_id = :v"), {{s("v"), source}});
        p.db().exec(s("UPDATE Vouchers SET voucher_sxetika_id = :l, voucher_voucherstate_id = 4 WHERE Voucher_id = :v"),
                    {{s("l"), s("(%1)").arg(source)}, {s("v"), voucher}});
        // Gathers each value the marks should change into one string, so a single comparison
        // covers them together. COALESCE makes a column that was never set read as 0. The count
        // helper is used here to read one integer, not only to count rows.
        auto snapshot = [&] {
            const Binds b{{s("s"), source}, {s("o"), old}, {s("v"), voucher}};
            return s("status=%1 oldMark=%2 newMark=%3 states=%4 words=%5")
                .arg(p.count(s("SELECT voucher_VoucherStatus_id FROM Vouchers WHERE Voucher_id = :s"), {{s("s"), source}}))
                .arg(p.count(s("SELECT COALESCE(Voucher_Canceled, 0) FROM Vouchers WHERE Voucher_id = :o"), {{s("o"), old}}))
                .arg(p.count(s("SELECT COALESCE(Voucher_TakeOverStaticID, 0) FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), voucher}}))
                .arg(p.count(s("SELECT COUNT(*) FROM VouchersStatesChanges WHERE VoucherStateChange_Voucher_StaticID = :v"), {{s("v"), voucher}}))
                .arg(p.db().scalar(s("SELECT Voucher_TotalInWords FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), voucher}}).toString());
        };
        const QString before = snapshot();
        // The failure is raised inside the procedure that writes the words, so the test can tell
        // whether the marks made before it are undone.
        failWords() = fail;
        bool threw = false;
        try {
            proc::Voucher_AfterStore(p.db(), {.User_id = p.co.user, .Voucher_id = voucher, .OldStaticID = old});
        } catch (const DbError &) {
            threw = true;
        }
        // Reset before the checks, because a failing QCOMPARE returns from the function and would
        // leave the flag set for later tests.
        failWords() = false;
        QCOMPARE(threw, fail);
        if (fail) {
            QCOMPARE(snapshot(), before);
            return;
        }
        // The two documents point at each other: Voucher_Canceled on the old one holds the new id,
        // and Voucher_TakeOverStaticID on the new one holds the old id. The words are read back
        // into the expected text, so this comparison decides the other four values.
        QCOMPARE(snapshot(), s("status=1 oldMark=%1 newMark=%2 states=1 words=%3")
                                 .arg(voucher)
                                 .arg(old)
                                 .arg(p.db().scalar(s("SELECT Voucher_TotalInWords FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), voucher}}).toString()));
        // Checks the words themselves: 1234.50 starts with one thousand, which is "χίλια" in
        // Greek.
        QVERIFY(p.db().scalar(s("SELECT Voucher_TotalInWords FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), voucher}}).toString().contains(s("χίλια")));
        // The row in the state history must carry the state the document had when the marks ran,
        // the 4 set above.
        QCOMPARE(p.count(s("SELECT VoucherStateChange_VoucherState_id FROM VouchersStatesChanges WHERE VoucherStateChange_Voucher_StaticID = :v"),
                         {{s("v"), voucher}}),
                 4);
        // The new document is not read as cancelled.
        QCOMPARE(p.count(s("SELECT COALESCE(Voucher_Canceled, 0) FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), voucher}}), 0);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included here,
// after the class definition.
KOVIRA_DB_TEST_MAIN(FollowUpTest)
#include "tdb_followup.moc"
