// The browser's actions on stored, posted documents: the edit and delete procedures keep
// the menu's rules when called directly, a delete is whole or nothing, the company's
// change-lock date asks for its administrator code, payments linked to a document, and
// converted quantities with open or closed.
#include "core/procedures/PasswordHash.h"
#include "core/procedures/RightsProcedures.h"
#include "database/Procedure.h"
#include "database/ProcedureDecl.h"
#include "documents/model/browser/VoucherBrowser.h"
#include "documents/procedures/browser/BrowserActions.h"
#include "documents/procedures/copy/CopyProcedures.h"
#include "documents/procedures/save/StoreProcedures.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::docs::browser;

namespace {

// Decodes the UTF-8 bytes of a literal, so Greek texts compare by character with what the
// procedures and the model give back.
QString u8(const char *t) { return QString::fromUtf8(t); }

// Voucher_Delete made to fail on demand, after Voucher_Cancel has done its work.
bool &failDelete()
{
    // The reference leads to one flag for the whole program. The wrapped procedure reads it on
    // each call, so a test turns the failure on by assignment, without registering anything again.
    static bool f = false;
    return f;
}

// Copies the registered procedure, swaps only its body and registers the copy under the same name.
// The rest of the declaration stays as it was, so callers notice no difference while the flag is
// off.
void injectDeleteFailure()
{
    static bool done = false;
    // A second run would find the wrapper in the registry and wrap it once more.
    if (done)
        return;
    done = true;
    // The found entry is dereferenced at once, so Voucher_Delete must be registered before this
    // runs. The copy by value keeps the real body at hand after the entry is replaced.
    Procedure real = *ProcedureRegistry::global().find(QStringLiteral("Voucher_Delete"));
    Procedure wrapped = real;
    // The real body is captured by value because `real` ends with this function, while the wrapper
    // lives on in the registry.
    wrapped.body = [body = real.body](ProcContext &ctx) {
        // Refuses before the real body has touched anything, so whatever has changed by then is
        // the work of the steps before the delete.
        if (failDelete())
            return ctx.refuse(-1);
        return body(ctx);
    };
    registerProcedure(ProcedureRegistry::global(), wrapped, __FILE__, __LINE__, true);
}

// The setting for one test: a prepared fixture, helpers that bring documents into a wanted state
// by plain SQL, and short forms of the procedures under test that always pass the fixture's user.
struct Stored {
    PostingFixture p;
    // Ties a temporary line to the store call that picks it up. sale() and edit() share it, so
    // they have to run one after the other.
    QString key = QStringLiteral("slot-1");

    Stored() { p.setUp(); }

    // A stored, posted sale of 10 pieces of product 1 at 10, dated `date`.
    qint64 sale(const QDate &date = QDate(2026, 3, 14), qint64 oldStatic = 0)
    {
        // The line goes into the temporary table first. VoucherStoreNew is given only the user and
        // the key, not the line, so both must be the same here and there.
        const qint64 line = PostingFixture::line(p.db(), p.co.user, key, -1, p.product1, QStringLiteral("10"), QStringLiteral("10"));
        // Zero means the sale comes from no other document. The link to the source line has to be
        // written while the line is still in the temporary table, before the store call below.
        if (oldStatic)
            p.db().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_oldStaticID = :o WHERE VoucherDetail_id = :l"),
                        {{QStringLiteral("o"), oldStatic}, {QStringLiteral("l"), line}});
        // The header totals are handed over, not worked out here, so they must agree with the
        // line: 10 pieces at 10 give 100 net, with 0 VAT 100 in total.
        const QVariantMap values{{QStringLiteral("voucher_vouchercode_id"), p.salesCode},
                                 {QStringLiteral("voucher_shopstorage_id"), p.co.storage1},
                                 {QStringLiteral("voucher_Customer_ID"), p.customer},
                                 {QStringLiteral("voucher_customer_code"), QStringLiteral("Λ0001")},
                                 {QStringLiteral("voucher_customer_name"), u8("Παπαδόπουλος")},
                                 {QStringLiteral("voucher_date"), date},
                                 {QStringLiteral("voucher_netvalue"), QStringLiteral("100")},
                                 {QStringLiteral("voucher_vatvalue"), QStringLiteral("0")},
                                 {QStringLiteral("voucher_totalvalue"), QStringLiteral("100")}};
        const ProcResult r = proc::VoucherStoreNew(p.db(), {.User_ID = p.co.user, .Scratch_Key = key, .Values = values});
        // QVERIFY cannot be used in a function that returns a value, so a refusal is only printed.
        // The caller then gets the id from the output, which is 0 when there is none.
        if (r.returnValue != 1)
            qWarning("VoucherStoreNew refused: %d %s", r.returnValue, qPrintable(r.output(QStringLiteral("@ErrorMessage")).toString()));
        return r.output(QStringLiteral("@Voucher_id")).toLongLong();
    }
    void set(qint64 voucher, const QString &assignments)
    {
        // The assignments are pasted into the statement because column names cannot be bound, so
        // pass only text built in the tests. No procedure runs: setting Voucher_Canceled here
        // changes the flag and reverses no stock or ledger.
        p.db().exec(QStringLiteral("UPDATE Vouchers SET %1 WHERE Voucher_id = :v").arg(assignments), {{QStringLiteral("v"), voucher}});
    }
    void userParameter(const QString &code, const QString &value1, const QString &value2 = {})
    {
        // Must come before the update below, which fills the second value of a row that is already
        // there and would otherwise match nothing.
        p.parameter(code, value1);
        // An empty second value is bound as null, not as an empty text.
        p.db().exec(QStringLiteral("UPDATE Security_UsersParameters SET Security_UserParameter_Value2 = :v WHERE Security_UserParameter_User_id = :u"
                                   " AND Security_UserParameter_Code = :c"),
                    {{QStringLiteral("v"), value2.isEmpty() ? QVariant() : QVariant(value2)}, {QStringLiteral("u"), p.co.user}, {QStringLiteral("c"), code}});
    }
    // What a delete must leave as it was.
    QString snapshot(qint64 voucher)
    {
        // One text, so a failed comparison shows which part moved. For a deleted document MAX
        // finds no row and COALESCE gives canceled=0; rows=0 is what tells it is gone. Stock and
        // balance belong to the whole product and customer, so other documents move them too: take
        // both snapshots with no sale in between.
        return QStringLiteral("rows=%1 canceled=%2 stock=%3 balance=%4 ledger=%5 lines=%6")
            .arg(p.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), voucher}}))
            .arg(p.count(QStringLiteral("SELECT COALESCE(MAX(Voucher_Canceled), 0) FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), voucher}}))
            .arg(p.stock(p.product1, p.co.storage1).toString(2), p.balance(p.customer).toString(2))
            .arg(p.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_Voucher_ID = :v"), {{QStringLiteral("v"), voucher}}))
            .arg(p.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"), {{QStringLiteral("v"), voucher}}));
    }
    // The company's administrator code, as an administrator stores it.
    void adminCode(const QString &code)
    {
        // Only the hash is stored, so a test has to keep the plain code itself in order to type it
        // later.
        p.db().exec(QStringLiteral("UPDATE Companies SET company_adminPassHash = :h WHERE company_id = :c"),
                    {{QStringLiteral("h"), PasswordHash::make(code, 1000)}, {QStringLiteral("c"), p.co.company}});
    }
    // Counts the whole table, so it is only of use as a difference between two moments.
    qint64 logs() { return p.count(QStringLiteral("SELECT COUNT(*) FROM Logs")); }
    // Gives 1 for a completed delete, otherwise the refusal code. By default no administrator code
    // is typed and the session is online.
    int remove(qint64 voucher, const QString &code = {}, int offline = 0)
    {
        return proc::Voucher_DeleteFromBrowser(p.db(), {.User_id = p.co.user, .Voucher_id = voucher, .AdminPass = code, .Offline = offline}).returnValue;
    }
    // After a result of 1 an edit copy of the document exists until Voucher_Unlock removes it.
    int edit(qint64 voucher, int offline = 0)
    {
        return proc::VoucherLaunch_Edit(p.db(), {.User_id = p.co.user, .Scratch_Key = key, .Voucher_id = voucher, .Offline = offline}).returnValue;
    }
    // A later document converted from `source` (its line carries `quantity` of it).
    qint64 convertedFrom(qint64 source, const QString &quantity)
    {
        // count() serves here to read a single number, the line's static id. That works because
        // sale() stores exactly one line. The conversion is linked twice: the line through this
        // static id, the header through the source's Voucher_id.
        const qint64 sourceLine = p.count(QStringLiteral("SELECT VoucherDetail_StaticID FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"),
                                          {{QStringLiteral("v"), source}});
        // Dated one day after the default sale, so it is the later document of the two.
        const qint64 n = sale(QDate(2026, 3, 15), sourceLine);
        // sale() always stores 10 pieces, so the wanted quantity is written over it afterwards.
        // Only the line's figure changes; the document was posted with 10.
        p.db().exec(QStringLiteral("UPDATE VouchersDetails SET voucherdetail_quantity = :q WHERE voucherdetail_voucher_id = :v"),
                    {{QStringLiteral("q"), quantity}, {QStringLiteral("v"), n}});
        set(n, QStringLiteral("Voucher_sxetiko_id = %1").arg(source));
        return n;
    }
};

} // namespace

class BrowserActionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { injectDeleteFailure(); }
    // Runs before every data row. A failed check leaves its test early, so the flag is cleared
    // here and not at the end of the test that sets it.
    void init() { failDelete() = false; }

    // The menu's rules, kept by the procedures a caller may reach without the menu.
    void editAndDeleteProceduresKeepTheMenusRules_data()
    {
        // Holds words separated by spaces, each switching on one condition, so conditions can be
        // combined in a row.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("offline");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("deletable");
        QTest::newRow("plain document") << "" << 0 << true << true;
        QTest::newRow("closed (status 3)") << "status3" << 0 << false << true;
        QTest::newRow("tax platform mark") << "mark" << 0 << false << true;
        // The list of always editable types lifts the edit parameter, as the "edit0 always" row
        // shows, but not the mark.
        QTest::newRow("mark, type always editable") << "mark always" << 0 << false << true;
        QTest::newRow("edit parameter 0") << "edit0" << 0 << false << true;
        QTest::newRow("edit 0, type always editable") << "edit0 always" << 0 << true << true;
        // The list is compared by whole entries: ΤΔ in it does not cover a longer code that begins
        // with it.
        QTest::newRow("edit 0, only the code's beginning listed") << "edit0 partial" << 0 << false << true;
        QTest::newRow("delete parameter 0") << "delete0" << 0 << true << false;
        // A later document made from this one blocks the delete but not the edit.
        QTest::newRow("converted into another") << "converted" << 0 << true << false;
        // Session and document must be of the same kind; a mismatch refuses both actions, although
        // nothing else stands against them.
        QTest::newRow("offline session, online document") << "" << 1 << false << false;
        QTest::newRow("offline document, whatever the parameters") << "offline edit0 delete0 mark" << 1 << true << true;
    }
    void editAndDeleteProceduresKeepTheMenusRules()
    {
        QFETCH(QString, setup);
        QFETCH(int, offline);
        QFETCH(bool, editable);
        QFETCH(bool, deletable);
        Stored t;
        const qint64 v = t.sale();
        QVERIFY(v > 0);
        // Without SkipEmptyParts an empty setup would give one empty word. The checks below match
        // whole words of the list.
        const QStringList s = setup.split(u' ', Qt::SkipEmptyParts);
        if (s.contains(QStringLiteral("status3")))
            t.set(v, QStringLiteral("voucher_VoucherStatus_id = 3"));
        if (s.contains(QStringLiteral("mark")))
            t.set(v, QStringLiteral("Voucher_MyData_Mark = '400001234'"));
        if (s.contains(QStringLiteral("offline")))
            t.set(v, QStringLiteral("voucher_offline = 1"));
        // The space after the comma in the first list is deliberate input: the entry must be
        // recognised with it.
        const QString always = s.contains(QStringLiteral("always")) ? u8("ΑΠΟ, ΤΔΑ") : s.contains(QStringLiteral("partial")) ? u8("ΤΔ,ΑΠΟ") : QString();
        // The list sits in the second value of the same parameter, so a row with a list but
        // without edit0 needs the first value too and gets 1. "mark always" thus stores 1 with the
        // list, "edit0 partial" stores 0 with the other list.
        if (s.contains(QStringLiteral("edit0")) || !always.isEmpty())
            t.userParameter(QStringLiteral("EditSalesVouchers"), s.contains(QStringLiteral("edit0")) ? QStringLiteral("0") : QStringLiteral("1"), always);
        if (s.contains(QStringLiteral("delete0")))
            t.userParameter(QStringLiteral("DeleteSalesVouchers"), QStringLiteral("0"));
        if (s.contains(QStringLiteral("converted")))
            t.convertedFrom(v, QStringLiteral("2"));
        // Counted after the setup, so the later document of the "converted" row is not taken for
        // an edit copy.
        const qint64 headers = t.p.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers"));
        const int edited = t.edit(v, offline);
        QCOMPARE(edited == 1, editable);
        if (!editable) {
            QCOMPARE(edited, int(NotAllowed));
            QCOMPARE(t.p.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers")), headers); // no edit copy left
        } else {
            // Takes the edit copy away again, so the delete below is judged on the stored document
            // alone.
            proc::Voucher_Unlock(t.p.db(), {.User_id = t.p.co.user, .Voucher_id = v});
        }
        // Taken after the edit part, so only the delete can account for a difference.
        const QString before = t.snapshot(v);
        const int removed = t.remove(v, {}, offline);
        QCOMPARE(removed == 1, deletable);
        if (!deletable) {
            QCOMPARE(removed, int(NotAllowed));
            QCOMPARE(t.snapshot(v), before);
        }
    }

    void deleteTakesBackStockAndLedgerAndLogsIt()
    {
        Stored t;
        const QString empty = t.snapshot(0);
        // Stock and balance are read before the sale; the delete has to bring back exactly these
        // figures.
        const Money stock = t.p.stock(t.p.product1, t.p.co.storage1);
        const Money balance = t.p.balance(t.p.customer);
        const qint64 v = t.sale();
        // Makes sure the sale moved the stock at all. Otherwise the equality after the delete
        // would prove nothing.
        QVERIFY(t.p.stock(t.p.product1, t.p.co.storage1) != stock);
        QCOMPARE(t.remove(v), 1);
        QCOMPARE(t.p.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}}), 0);
        QCOMPARE(t.p.stock(t.p.product1, t.p.co.storage1), stock);
        QCOMPARE(t.p.balance(t.p.customer), balance);
        // The newest row comes first and scalar() reads that one.
        const QString log = t.p.db().scalar(QStringLiteral("SELECT Log_Description FROM Logs ORDER BY Log_id DESC")).toString();
        // Both %1 take the same number because a newly stored document has equal id and static id:
        // for 7 the text is " ID=7 StaticID=7". The leading space keeps the first part from
        // matching inside "StaticID=7".
        QVERIFY2(log.startsWith(u8("Delete Vouchers=")) && log.contains(QStringLiteral(" ID=%1 StaticID=%1").arg(v))
                     && log.contains(QStringLiteral(" Storage=%1").arg(t.p.co.storage1)),
                 qPrintable(log));
        Q_UNUSED(empty);
    }

    // The cancel succeeds, the delete fails: the document, its stock and its ledger stay
    // as they were, and no log row is left.
    void failureAfterTheCancelLeavesTheDocumentAsItWas()
    {
        Stored t;
        const qint64 v = t.sale();
        const QString before = t.snapshot(v);
        const qint64 logs = t.logs();
        // Set only now, after the sale and the first snapshot; init() clears it for the next test.
        failDelete() = true;
        // The wrapper refuses with -1, and the caller sees the browser procedure's own
        // DeleteFailed instead.
        QCOMPARE(t.remove(v), int(DeleteFailed));
        // The snapshot includes the cancelled flag, stock, balance and ledger rows, so a cancel
        // that was not rolled back would show here.
        QCOMPARE(t.snapshot(v), before);
        QCOMPARE(t.logs(), logs);
    }

    void changeLockDateAsksForTheAdministratorCode_data()
    {
        QTest::addColumn<QString>("companyCode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        // With no code stored for the company there is nothing to type that could open the lock,
        // so the answer is DateLocked and not WrongAdminCode.
        QTest::newRow("no company code: never") << "" << "" << int(DateLocked);
        QTest::newRow("wrong code") << "s3cret" << "secret" << int(WrongAdminCode);
        // An empty code counts as a wrong one as soon as the company has a code.
        QTest::newRow("no code typed") << "s3cret" << "" << int(WrongAdminCode);
        QTest::newRow("right code") << "s3cret" << "s3cret" << 1;
    }
    void changeLockDateAsksForTheAdministratorCode()
    {
        QFETCH(QString, companyCode);
        QFETCH(QString, typed);
        QFETCH(int, result);
        Stored t;
        // Stored before the lock is set, so the lock can only affect the delete.
        const qint64 v = t.sale();
        // Locked up to the document's own day.
        t.p.db().exec(QStringLiteral("UPDATE Companies SET company_Up2ChangeDateActive = 1, company_Up2ChangeDate = :d WHERE company_id = :c"),
                      {{QStringLiteral("d"), QDate(2026, 3, 14)}, {QStringLiteral("c"), t.p.co.company}});
        // For the row without a company code no hash is written at all, which differs from storing
        // the hash of an empty text.
        if (!companyCode.isEmpty())
            t.adminCode(companyCode);
        const QString before = t.snapshot(v);
        QCOMPARE(t.remove(v, typed), result);
        if (result != 1)
            QCOMPARE(t.snapshot(v), before);
        else
            QCOMPARE(t.p.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}}), 0);
    }

    void lockedYearDeletesNothing_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("party movements") << "FiscalPeriod_CustomersLocked";
        QTest::newRow("product movements") << "FiscalPeriod_ProductsLocked";
    }
    // Each row sets just one of the two locks, so either must be enough to refuse the delete.
    void lockedYearDeletesNothing()
    {
        QFETCH(QString, column);
        Stored t;
        const qint64 v = t.sale();
        // The year matches the sale's date in March 2026. The lock is added after the sale is
        // stored, so that only the delete meets it.
        t.p.db().exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year, %1) VALUES (2026, 1)").arg(column));
        const QString before = t.snapshot(v);
        QCOMPARE(t.remove(v), int(LockedPeriod));
        QCOMPARE(t.snapshot(v), before);
    }

    // The model's delete shows its messages in order and retries with the code.
    void deleteDialogueAsksForTheCodeOnce_data()
    {
        QTest::addColumn<QString>("typed");
        // Expects only what goes through inform, in order. The refusal for the date goes through
        // fault and is checked separately.
        QTest::addColumn<QStringList>("told");
        QTest::newRow("right code") << "s3cret" << QStringList{u8("Σωστός κωδικός Administrator."), u8("Η διαγραφή του παραστατικού ολοκληρώθηκε.")};
        QTest::newRow("wrong code") << "nope" << QStringList{u8("Λάθος κωδικός Administrator.")};
    }
    void deleteDialogueAsksForTheCodeOnce()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, told);
        Stored t;
        const qint64 v = t.sale();
        // The lock reaches to the end of the year, well past the sale of 14 March, so the first
        // attempt without a code is refused.
        t.p.db().exec(QStringLiteral("UPDATE Companies SET company_Up2ChangeDateActive = 1, company_Up2ChangeDate = :d WHERE company_id = :c"),
                      {{QStringLiteral("d"), QDate(2026, 12, 31)}, {QStringLiteral("c"), t.p.co.company}});
        t.adminCode(QStringLiteral("s3cret"));
        Session session;
        session.User_ID = int(t.p.co.user);
        session.Company_ID = int(t.p.co.company);
        QStringList said, faults;
        int asked = 0;
        // The lambdas stand in for the dialogues and write into the locals above by reference, so
        // those must outlive the actions object.
        launch::Prompts prompts;
        prompts.inform = [&](const QString &s) { said << s; };
        // Answers yes to every question, so the delete goes ahead to the date check.
        prompts.ask = [](const QString &, const QString &, const QString &) { return true; };
        prompts.fault = [&](const QString &, const QString &big, const QString &) { faults << big; };
        BrowserActions a(t.p.db(), session, prompts);
        a.askAdminCode = [&]() -> std::optional<QString> {
            ++asked;
            return typed;
        };
        // The two ids are equal for a newly stored sale, so one number fills both.
        Row row;
        row.voucherId = row.staticId = v;
        a.remove(row);
        // One request in both rows: a wrong code ends the delete and is not asked for again.
        QCOMPARE(asked, 1);
        // The date fault comes from the first attempt. A wrong code adds no second fault; it is
        // told through inform.
        QCOMPARE(faults, QStringList{u8("Η ημερομηνία δεν είναι αποδεκτή !")});
        QCOMPARE(said, told);
    }

    void linkedPaymentsAreCountedDeletedAndReversed()
    {
        Stored t;
        const qint64 v = t.sale();
        // Payments refer to the document by its static id, while the recalculation of the paid
        // total takes the Voucher_id.
        const qint64 st = t.p.count(QStringLiteral("SELECT Voucher_StaticID FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}});
        // Taken after the sale, so it includes the sale and shows the payment's effect alone.
        const Money before = t.p.balance(t.p.customer);
        // A receipt of 40 against the document: credits the customer.
        const qint64 receipt = t.p.kind(1, QStringLiteral("ΕΙΣ"), {{0, u'+'}, {2, u'+'}});
        // The return value is some positive number that the test cannot know beforehand, so only
        // its sign is compared.
        QCOMPARE(t.p.db()
                     .call(QStringLiteral("VoucherCustomerUpdate"),
                           {{QStringLiteral("@User_id"), t.p.co.user}, {QStringLiteral("@CustomerTransaction_ID"), receipt},
                            {QStringLiteral("@CustomerTransaction_ShopStorage_id"), t.p.co.storage1}, {QStringLiteral("@Customer_ID"), t.p.customer},
                            {QStringLiteral("@Voucher_TotalValue"), QStringLiteral("40")}, {QStringLiteral("@Voucher_NetValue"), QStringLiteral("40")},
                            {QStringLiteral("@Voucher_Date"), QDate(2026, 3, 20)}, {QStringLiteral("@SxetikoVoucher_id"), st}})
                     .returnValue
                 > 0,
                 true);
        QCOMPARE(t.p.balance(t.p.customer), before - Money(40));
        proc::Voucher_RecalcTotalValuePaid(t.p.db(), {.User_id = t.p.co.user, .Voucher_id = v});
        QCOMPARE(t.p.money(QStringLiteral("SELECT Voucher_TotalValuePaid FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}}), Money(40));
        // Type 0 only counts the linked payments, here 1. Type 1 further down deletes them and
        // returns how many there were.
        QCOMPARE(proc::Voucher_DeleteSxetikaCustomersTransactions(t.p.db(), {.User_id = t.p.co.user, .Voucher_StaticID = st, .Type = 0}).returnValue, 1);
        QCOMPARE(t.p.balance(t.p.customer), before - Money(40)); // counting changes nothing
        QCOMPARE(proc::Voucher_DeleteSxetikaCustomersTransactions(t.p.db(), {.User_id = t.p.co.user, .Voucher_StaticID = st, .Type = 1}).returnValue, 1);
        QCOMPARE(t.p.balance(t.p.customer), before);
        // The paid total is back at 0 without another call to Voucher_RecalcTotalValuePaid, so the
        // deletion itself keeps it right.
        QCOMPARE(t.p.money(QStringLiteral("SELECT Voucher_TotalValuePaid FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}}), Money(0));
        QCOMPARE(proc::Voucher_DeleteSxetikaCustomersTransactions(t.p.db(), {.User_id = t.p.co.user, .Voucher_StaticID = st, .Type = 0}).returnValue, 0);
    }

    void convertedQuantitiesDecideOpenOrClosed_data()
    {
        QTest::addColumn<QStringList>("later"); // quantities of later documents made of it; "x" cancelled
        QTest::addColumn<QString>("converted");
        // 1 is open and 3 is closed, the same status 3 that refuses an edit in the first test.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("transformed");
        QTest::newRow("nothing made of it") << QStringList{} << "0" << 1 << 0;
        QTest::newRow("4 of 10") << QStringList{"4"} << "4" << 1 << 1;
        // 4 + 6 reaches the line's 10 pieces, so the document closes.
        QTest::newRow("4 and 6: all") << QStringList{"4", "6"} << "10" << 3 << 1;
        // The converted quantity is capped at the line's own: 12 taken from 10 is recorded as 10.
        QTest::newRow("more than the line: the line") << QStringList{"12"} << "10" << 3 << 1;
        QTest::newRow("a cancelled one does not count") << QStringList{"x10"} << "0" << 1 << 0;
    }
    void convertedQuantitiesDecideOpenOrClosed()
    {
        QFETCH(QStringList, later);
        QFETCH(QString, converted);
        QFETCH(int, status);
        QFETCH(int, transformed);
        Stored t;
        const qint64 v = t.sale();
        for (const QString &q : later) {
            // "x10" becomes a conversion of 10 that is then flagged as cancelled, so its quantity
            // must not reach the source.
            const qint64 n = t.convertedFrom(v, q.startsWith(u'x') ? q.mid(1) : q);
            if (q.startsWith(u'x'))
                t.set(n, QStringLiteral("Voucher_Canceled = 1"));
        }
        // The converted quantity is brought up to date first; the status and the transformed
        // answer are asked for after it.
        QCOMPARE(proc::Voucher_RecalcConvertedQuantity(t.p.db(), {.User_id = t.p.co.user, .Voucher_id = v}).returnValue, 1);
        QCOMPARE(t.p.money(QStringLiteral("SELECT voucherdetail_convertedQ FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"), {{QStringLiteral("v"), v}}),
                 Money::fromString(converted));
        // The return value is the status itself, and the next check makes sure the same status was
        // also stored.
        QCOMPARE(proc::Voucher_SetSxetikoUsed(t.p.db(), {.User_id = t.p.co.user, .Voucher_ID = v}).returnValue, status);
        QCOMPARE(t.p.count(QStringLiteral("SELECT voucher_VoucherStatus_id FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}}), status);
        // Differs from the status: with 4 of 10 converted the document is still open, yet already
        // counts as transformed.
        QCOMPARE(proc::Voucher_isTransformed(t.p.db(), {.User_id = t.p.co.user, .Voucher_id = v}).returnValue, transformed);
    }

    void aConversionOfSeveralMarksEachSource()
    {
        Stored t;
        // c is left out of the conversion, to show that the answer is not 1 for just any document.
        const qint64 a = t.sale(), b = t.sale(), c = t.sale();
        const qint64 n = t.sale(QDate(2026, 3, 16));
        // The single link holds -999 and the sources stand in a list, such as (1,2) for ids 1 and
        // 2. The lines of n carry no link back, so the header's list alone must mark a and b.
        t.set(n, QStringLiteral("Voucher_sxetiko_id = -999, voucher_sxetika_id = '(%1,%2)'").arg(a).arg(b));
        for (const auto &[id, want] : QList<QPair<qint64, int>>{{a, 1}, {b, 1}, {c, 0}})
            QCOMPARE(proc::Voucher_isTransformed(t.p.db(), {.User_id = t.p.co.user, .Voucher_id = id}).returnValue, want);
    }

    void unlockRemovesOnlyTheEditCopies()
    {
        Stored t;
        const qint64 v = t.sale();
        QCOMPARE(t.edit(v), 1);
        // The edit copy shares the document's static id and is told apart by Voucher_myMode = 1.
        QCOMPARE(t.p.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_StaticID = :s AND Voucher_myMode = 1"), {{QStringLiteral("s"), v}}), 1);
        QCOMPARE(proc::Voucher_Unlock(t.p.db(), {.User_id = t.p.co.user, .Voucher_id = v}).returnValue, 1);
        // Of the two rows with this static id one is left, the stored document.
        QCOMPARE(t.p.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_StaticID = :s"), {{QStringLiteral("s"), v}}), 1);
        // With no copy left the second call removes nothing and returns 0, so unlocking twice does
        // no harm to the document.
        QCOMPARE(proc::Voucher_Unlock(t.p.db(), {.User_id = t.p.co.user, .Voucher_id = v}).returnValue, 0);
    }
};

// The test class is declared in a .cpp file with Q_OBJECT, so the .moc file has to be included
// after it. Without that the class has no meta-object and the program does not link.
KOVIRA_DB_TEST_MAIN(BrowserActionsTest)
#include "tdb_browser_actions.moc"
