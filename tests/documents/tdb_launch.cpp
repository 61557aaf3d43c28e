// The document launchers against a real database: the copy procedures, the chains run as
// one call, the one-form lock, the edit lock and what each launcher sets on the form.
#include "documents/ui/launch/EntryFormOpener.h"
#include "database/Procedure.h"
#include "documents/procedures/copy/DocumentCopy.h"
#include "documents/model/launch/DocumentLaunchers.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "documents/model/session/DocumentSession.h"
#include "documents/model/session/EntryFormLock.h"
#include "documents/ui/entry/TVouchers_Create_form.h"
#include "tests/documents/LaunchFixture.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include "core/ui/frame/FormRegistry.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace kovira;
using namespace kovira::docs;
using namespace kovira::test;

namespace {

// Runs the deferred deletes of forms closed with WA_DeleteOnClose.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// One test's company data together with the launchers of one program window, with the prompts
// replaced by recorders. The callbacks capture `this`, so the object has to stay where it was
// built. Members die in reverse order: the window and the launchers go before the fixture that
// holds their database.
struct Launch {
    LaunchFixture f;
    QStringList told;
    // One entry per question, holding its three texts in the order the prompt received them.
    QList<QStringList> asked;
    // Read when a question comes up, not when the callback is built, so a test can change it at
    // any time before the launch.
    bool answer = true;
    std::unique_ptr<DocumentLaunchers> l;
    QWidget window;

    Launch()
    {
        // Has to run first: the launchers and the entry form opener below are both built on the
        // fixture's database and session.
        f.setUp();
        launch::OpenContext ctx;
        ctx.mainWindow = &window;
        ctx.inform = [this](const QString &t) { told << t; };
        ctx.ask = [this](const QString &c, const QString &b, const QString &s) {
            asked << QStringList{c, b, s};
            return answer;
        };
        // The launchers get just the prompts of the context. What opens the entry form is attached
        // in a second step, with the same context, so messages from both end up in `told`.
        l = std::make_unique<DocumentLaunchers>(f.db(), f.session, ctx.prompts());
        attachEntryForm(*l, f.db(), f.session, ctx);
    }
    ~Launch()
    {
        // Hidden first: the form's grid must not paint after its document is gone.
        if (QWidget *form = qobject_cast<QWidget *>(l->lastForm())) {
            form->hide();
            // Deleted at once and not through deleteLater(), because the launchers and the
            // database are destroyed right after this body and the form must not outlive them.
            delete form;
        }
        // The lock is static and so shared by the whole test program. A form left open by a failed
        // check would otherwise make the launchers of the next test refuse.
        EntryFormLock::setLaunchersEnabled(true);
    }
    // Null both when no form was opened and when the last form is of another class, so a test can
    // check it directly.
    TVouchers_Create_form *form() const { return qobject_cast<TVouchers_Create_form *>(l->lastForm()); }
    // Reads one column of a stored header. A placeholder can stand for a value but not for a
    // column name, so the name is put into the SQL text and callers pass literals. A deleted
    // document reads as a null value, which the edit lock test relies on.
    QVariant header(qint64 id, const char *column)
    {
        return f.db().scalar(QStringLiteral("SELECT %1 FROM Vouchers WHERE Voucher_id = :v").arg(QLatin1String(column)), {{QStringLiteral("v"), id}});
    }
};



// A caller with the hidden refresh button the entry form clicks when it closes.
struct Sender : QWidget {
    // Not owned: the counter has to outlive this widget.
    int *count;
    explicit Sender(int *c) : count(c)
    {
        auto *b = new QPushButton(this);
        b->setObjectName(QStringLiteral("Hidden_Refresh_btn"));
        // The button is also the context object of the connection, so the lambda cannot run after
        // the button is gone.
        QObject::connect(b, &QPushButton::clicked, b, [this] { ++*count; });
    }
};

// Documents stored as the entry form stores them (scratch lines, then VoucherStoreNew),
// on a company ready to post, and the launchers of one program window.
struct Posted {
    PostingFixture p;
    // The launchers work on this same object, so a value a test sets after construction, such as
    // RetailCustomer_code, still counts for the next launch.
    Session session;
    QStringList told;
    // Kept apart from `told`, so a test can tell a reported fault, with its three texts, from a
    // plain message.
    QList<QStringList> faults;
    // Declared before `sender`, which takes its address: the counter is initialised earlier and
    // destroyed later than the widget that writes to it.
    int refreshed = 0;
    QWidget window;
    Sender sender{&refreshed};
    std::unique_ptr<DocumentLaunchers> l;

    Posted()
    {
        p.setUp();
        // The session keeps these ids as int and the shop as text, hence the conversions from the
        // fixture's ids.
        session.Company_ID = int(p.co.company);
        session.User_ID = int(p.co.user);
        session.ShopStorageForVouchers = int(p.co.storage1);
        session.User_Shop_Id = QString::number(p.co.shop1);
        // Names the slot of scratch lines. store(), scratchLines() and the launchers share it
        // through the session, so a check for 0 scratch lines also covers what store() put there.
        session.ScratchKey = QStringLiteral("slot-1");
        launch::OpenContext ctx;
        ctx.mainWindow = &window;
        ctx.inform = [this](const QString &t) { told << t; };
        // Each question is answered yes and not recorded; the tests about the answers themselves
        // use Launch.
        ctx.ask = [](const QString &, const QString &, const QString &) { return true; };
        ctx.fault = [this](const QString &c, const QString &b, const QString &s) { faults << QStringList{c, b, s}; };
        l = std::make_unique<DocumentLaunchers>(p.db(), session, ctx.prompts());
        attachEntryForm(*l, p.db(), session, ctx);
    }
    ~Posted()
    {
        // Hidden first: the form's grid must not paint after its document is gone.
        if (QWidget *form = qobject_cast<QWidget *>(l->lastForm())) {
            form->hide();
            delete form;
        }
        EntryFormLock::setLaunchersEnabled(true);
    }
    // Side 2 stands for purchases and any other value for sales; the tests pass 1 or 2.
    // partyCode() and store() choose by the same rule, so the document code and the party match.
    qint64 code(int side) const { return side == 2 ? p.purchaseCode : p.salesCode; }
    QString partyCode(int side) const { return side == 2 ? QStringLiteral("Π0001") : QStringLiteral("Λ0001"); }
    // A stored document of `side` with `lines` lines of quantity 2 at 10.
    qint64 store(int side, int lines)
    {
        // The products alternate, starting with product1: three lines hold product1, product2,
        // product1. The entry form test relies on this when it expects product1 in the first line.
        for (int i = 0; i < lines; ++i)
            PostingFixture::line(p.db(), p.co.user, session.ScratchKey, -1, i % 2 ? p.product2 : p.product1, QStringLiteral("2"), QStringLiteral("10"));
        // Each line is 2 x 10 = 20, so three lines give a net value of 60. VAT is 0, which makes
        // the total equal to the net value.
        const QString net = QString::number(20 * lines);
        const QVariantMap values{{QStringLiteral("voucher_vouchercode_id"), code(side)},
                                 {QStringLiteral("voucher_shopstorage_id"), p.co.storage1},
                                 {QStringLiteral("voucher_Customer_ID"), side == 2 ? p.supplier : p.customer},
                                 {QStringLiteral("voucher_customer_code"), partyCode(side)},
                                 {QStringLiteral("voucher_customer_name"), side == 2 ? QStringLiteral("Προμηθευτική") : QStringLiteral("Παπαδόπουλος")},
                                 {QStringLiteral("voucher_date"), p.date},
                                 {QStringLiteral("voucher_netvalue"), net},
                                 {QStringLiteral("voucher_vatvalue"), QStringLiteral("0")},
                                 {QStringLiteral("voucher_totalvalue"), net}};
        // Moves the scratch lines of this user and key, together with the header values, into a
        // stored document. The lines above therefore have to be written with the same user and
        // key.
        const ProcResult r = p.db().call(QStringLiteral("VoucherStoreNew"),
                                         {{QStringLiteral("@User_ID"), p.co.user}, {QStringLiteral("@Scratch_Key"), session.ScratchKey}, {QStringLiteral("@Values"), values}});
        // The QtTest check macros leave the function with a plain return and cannot be used in one
        // that returns a value. A refusal is logged here with its message, and the caller's own
        // checks then fail on the id.
        if (r.returnValue != 1)
            qWarning("VoucherStoreNew refused: %d %s", r.returnValue, qPrintable(r.output(QStringLiteral("@ErrorMessage")).toString()));
        return r.output(QStringLiteral("@Voucher_id")).toLongLong();
    }
    qint64 headers() { return p.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers")); }
    // Filters on user and key together, so lines in another slot of the same user are not counted.
    qint64 scratchLines()
    {
        return p.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"),
                       {{QStringLiteral("u"), p.co.user}, {QStringLiteral("k"), session.ScratchKey}});
    }
    QVariant header(qint64 id, const char *column)
    {
        return p.db().scalar(QStringLiteral("SELECT %1 FROM Vouchers WHERE Voucher_id = :v").arg(QLatin1String(column)), {{QStringLiteral("v"), id}});
    }
};

} // namespace

// Three groups of tests: the copy procedures called directly, the launchers on the fixture's
// ready-made documents (Launch), and the launchers on documents put through the real store
// (Posted). Each test builds its own fixture object, and a slot ending in _data supplies the rows
// for the test of the same name.
class TestLaunch : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before each test and each data row, so every one of them starts with the
    // launchers enabled, whatever the previous one left behind.
    void init() { EntryFormLock::setLaunchersEnabled(true); }

    // ---- copy procedures

    void headerCopyFollowsItsType_data()
    {
        // The three copy types differ in what they take over. Type 1 keeps the static id, date,
        // paid amount and state; type 2 keeps the paid amount but becomes its own static id; type
        // 0 keeps none of these.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("keepsStatic");
        QTest::addColumn<bool>("ownStatic");
        QTest::addColumn<bool>("keepsDate");
        QTest::addColumn<int>("paid");
        QTest::addColumn<bool>("keepsState");
        QTest::newRow("new from current") << 0 << false << false << false << 0 << false;
        QTest::newRow("working copy") << 1 << true << false << true << 50 << true;
        QTest::newRow("conversion") << 2 << false << true << false << 50 << false;
    }
    void headerCopyFollowsItsType()
    {
        QFETCH(int, type);
        QFETCH(bool, keepsStatic);
        QFETCH(bool, ownStatic);
        QFETCH(bool, keepsDate);
        QFETCH(int, paid);
        QFETCH(bool, keepsState);
        Launch t;
        const qint64 src = t.f.document(12, t.f.customer, 2);
        const ProcResult r = t.f.db().call(QStringLiteral("Voucher_Duplicate"),
                                           {{QStringLiteral("@User_id"), t.f.a.user}, {QStringLiteral("@Voucher_id"), src}, {QStringLiteral("@Type"), type}});
        const qint64 n = r.output(QStringLiteral("@NewVoucher_id")).toLongLong();
        // Guards the checks below: a missing output would read as 0, and a copy must be a new row
        // with a higher id than its source.
        QVERIFY(n > src);
        // Whatever the type, a copy is marked as being worked on and locked by the user who made
        // it. The edit lock test further down depends on this mark.
        QCOMPARE(t.header(n, "Voucher_myMode").toInt(), 1);
        QCOMPARE(t.header(n, "Voucher_LockUser_id").toLongLong(), t.f.a.user);
        QCOMPARE(t.header(n, "voucher_customer_name").toString(), QStringLiteral("Παπαδόπουλος"));
        QCOMPARE(t.header(n, "voucher_netvalue").toDouble(), 100.0);
        const QVariant st = t.header(n, "Voucher_StaticID");
        // A null static id counts as 0. With source 7 and copy 8, type 1 expects 7, type 2 expects
        // 8 and type 0 expects 0. Expecting the source's own id for type 1 means that a fixture
        // document is its own static id.
        QCOMPARE(st.isNull() ? 0 : st.toLongLong(), keepsStatic ? src : ownStatic ? n : 0);
        // Compares two booleans, so the check works both ways: the source's date has to be there
        // when it is kept and must differ when it is not. The state checks below are built the
        // same way.
        QCOMPARE(t.header(n, "voucher_date").toDate() == QDate(2023, 5, 10), keepsDate);
        QCOMPARE(Money::fromVariant(t.header(n, "Voucher_TotalValuePaid")), Money(paid)); // numeric comes back as text on PostgreSQL
        QCOMPARE(!t.header(n, "voucher_voucherstate_id").isNull(), keepsState);
        QCOMPARE(!t.header(n, "voucher_FHM_Code").isNull(), keepsState);
        QCOMPARE(t.header(n, "Voucher_isPrinted").toInt(), keepsState ? 1 : 0);
    }

    void headerCopyRefusesAnotherCompanysDocument()
    {
        Launch t;
        const qint64 src = t.f.document(12, t.f.customer, 1);
        const qint64 before = t.f.headers();
        // The document belongs to company a and the caller to company b. Type 1 is accepted for
        // the document's own user in the test above, so the exception comes from the company and
        // not from the type.
        QVERIFY_THROWS_EXCEPTION(DbError, t.f.db().call(QStringLiteral("Voucher_Duplicate"),
                                                        {{QStringLiteral("@User_id"), t.f.b.user}, {QStringLiteral("@Voucher_id"), src}, {QStringLiteral("@Type"), 1}}));
        QCOMPARE(t.f.headers(), before);
    }

    void conversionCopiesOnlyOpenQuantities()
    {
        Launch t;
        // Three lines of quantity 4, the first of them already half converted. The update below
        // then closes the second one, product 101, by raising its converted quantity to the full
        // 4.
        const qint64 one = t.f.document(12, t.f.customer, 3, 1);
        const qint64 two = t.f.document(15, t.f.customer, 2);
        // Fully converted: skipped.
        t.f.db().exec(QStringLiteral("UPDATE VouchersDetails SET voucherdetail_convertedQ = 4 WHERE voucherdetail_voucher_id = :v AND voucherdetail_product_id = 101"),
                      {{QStringLiteral("v"), one}});
        const ProcResult r = t.f.db().call(QStringLiteral("VoucherLaunch_ConvertMultiple"),
                                           {{QStringLiteral("@User_id"), t.f.a.user},
                                            {QStringLiteral("@Scratch_Key"), t.f.session.ScratchKey},
                                            {QStringLiteral("@Voucher_IDs"), QStringLiteral("(%1, %2)").arg(one).arg(two)}});
        QCOMPARE(r.returnValue, 1);
        const qint64 n = r.output(QStringLiteral("@NewVoucher_id")).toLongLong();
        // Two lines of the first document are still open, plus both lines of the second: 2 + 2 =
        // 4. The same number has to be found in the scratch slot.
        QCOMPARE(r.output(QStringLiteral("@RowNumber")).toInt(), 4);
        QCOMPARE(t.f.scratchLines(), 4);
        QSqlQuery &q = t.f.db().exec(QStringLiteral("SELECT voucherdetail_quantity, voucherdetail_finalPrice, voucherdetail_oldStaticID, VoucherDetail_StaticID,"
                                                    " VoucherDetail_id FROM VouchersDetailsTemp WHERE voucherdetail_voucher_id = :n ORDER BY VoucherDetail_id"),
                                     {{QStringLiteral("n"), n}});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 2.0); // half converted before
        QCOMPARE(q.value(1).toDouble(), 20.0); // final price prorated
        // The fixture numbers static line ids as document id x 1000 plus the position from 0. The
        // copy remembers the source line here, while its own static id is its own new line id.
        QCOMPARE(q.value(2).toLongLong(), one * 1000);
        QCOMPARE(q.value(3).toLongLong(), q.value(4).toLongLong());
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 4.0);
        // Position 2 right after position 0 proves that the fully converted line at position 1 was
        // left out and not copied with quantity 0.
        QCOMPARE(q.value(2).toLongLong(), one * 1000 + 2);
        QCOMPARE(t.header(n, "voucher_syndeomeno").toString(), QStringLiteral("ΤΔΑ-12/15/"));
        QCOMPARE(t.header(n, "voucher_netvalue").toDouble(), 200.0);
        // The new document has no document code yet; it is still to be chosen in the form. With
        // several sources no single id fits Voucher_sxetiko_id, so it holds the marker -999 and
        // the whole list goes into voucher_sxetika_id. A conversion of one document stores that
        // document's id instead.
        QCOMPARE(t.header(n, "voucher_vouchercode_id").toInt(), 0);
        QCOMPARE(t.header(n, "Voucher_sxetiko_id").toInt(), -999);
        QCOMPARE(t.header(n, "voucher_sxetika_id").toString(), QStringLiteral("(%1,%2)").arg(one).arg(two));
    }

    // A conversion copies what is left of each line, the final price in proportion, and
    // names its sources in the connected text.
    void conversionProratesTheOpenPart_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("quantity");
        QTest::addColumn<int>("converted");
        QTest::addColumn<int>("finalPrice");
        QTest::addColumn<int>("copied"); // 0: the line is skipped
        QTest::addColumn<int>("copiedPrice");
        QTest::addColumn<QString>("connected");
        // Open quantity 10 - 4 = 6, and the final price follows in proportion: 100 x 6 / 10 = 60.
        QTest::newRow("10 of which 4 converted: 6 at 60 %") << QList<int>{12} << 10 << 4 << 100 << 6 << 60 << "ΤΔΑ-12/";
        QTest::newRow("nothing converted") << QList<int>{12} << 4 << 0 << 40 << 4 << 40 << "ΤΔΑ-12/";
        QTest::newRow("fully converted: skipped") << QList<int>{12} << 4 << 4 << 40 << 0 << 0 << "ΤΔΑ-12/";
        // Each of the three documents gives one line of 6 at 60. The connected text names the
        // document code once and then adds every number followed by a slash.
        QTest::newRow("documents 12, 15, 20") << QList<int>{12, 15, 20} << 10 << 4 << 100 << 6 << 60 << "ΤΔΑ-12/15/20/";
    }
    void conversionProratesTheOpenPart()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(int, quantity);
        QFETCH(int, converted);
        QFETCH(int, finalPrice);
        QFETCH(int, copied);
        QFETCH(int, copiedPrice);
        QFETCH(QString, connected);
        Launch t;
        QStringList ids;
        for (int n : numbers) {
            const qint64 id = t.f.document(n, t.f.customer, 1);
            // Each document has a single line, so an update by document id sets exactly that line.
            // All documents of a row get the same figures, which lets the loop below compare every
            // copied line with one expected pair.
            t.f.db().exec(QStringLiteral("UPDATE VouchersDetails SET voucherdetail_quantity = :q, voucherdetail_convertedQ = :c, voucherdetail_finalPrice = :f"
                                         " WHERE voucherdetail_voucher_id = :v"),
                          {{QStringLiteral("q"), quantity}, {QStringLiteral("c"), converted}, {QStringLiteral("f"), finalPrice}, {QStringLiteral("v"), id}});
            ids << QString::number(id);
        }
        const ProcResult r = t.f.db().call(QStringLiteral("VoucherLaunch_ConvertMultiple"),
                                           {{QStringLiteral("@User_id"), t.f.a.user},
                                            {QStringLiteral("@Scratch_Key"), t.f.session.ScratchKey},
                                            {QStringLiteral("@Voucher_IDs"), u'(' + ids.join(u',') + u')'}});
        // Holds for the fully converted row as well: the procedure succeeds and makes a header
        // with its connected text even when there is no line to copy.
        QCOMPARE(r.returnValue, 1);
        const qint64 n = r.output(QStringLiteral("@NewVoucher_id")).toLongLong();
        QCOMPARE(t.header(n, "voucher_syndeomeno").toString(), connected);
        // Lines without a product are left out, so that just the copied goods lines are counted.
        QSqlQuery &q = t.f.db().exec(QStringLiteral("SELECT voucherdetail_quantity, voucherdetail_finalPrice FROM VouchersDetailsTemp"
                                                    " WHERE voucherdetail_voucher_id = :n AND voucherdetail_product_id <> 0 ORDER BY VoucherDetail_id"),
                                     {{QStringLiteral("n"), n}});
        int lines = 0;
        while (q.next()) {
            ++lines;
            QCOMPARE(Money::fromVariant(q.value(0)), Money(copied));
            QCOMPARE(Money::fromVariant(q.value(1)), Money(copiedPrice));
        }
        // Without this count the test would pass when nothing was copied, because the loop would
        // never run. Three documents have to give 3 lines, the fully converted one 0.
        QCOMPARE(lines, copied ? int(numbers.size()) : 0);
    }

    void failureInsideTheChainLeavesNothing()
    {
        Launch t;
        const qint64 src = t.f.document(12, t.f.customer, 1);
        // A damaged line (no quantity, negative converted) makes the line copy fail after
        // the header copy was made.
        t.f.db().exec(QStringLiteral("UPDATE VouchersDetails SET voucherdetail_quantity = 0, voucherdetail_convertedQ = -1 WHERE voucherdetail_voucher_id = :v"),
                      {{QStringLiteral("v"), src}});
        // Counted after the source was stored and damaged, so any difference later comes from the
        // launch alone.
        const qint64 before = t.f.headers();
        t.l->ConvertMultipleVouchers(QStringLiteral("(%1)").arg(src), int(src), 1, nullptr);
        // The header copy had succeeded before the lines failed. An unchanged count and an empty
        // scratch slot show that the whole chain is undone together, and the user gets one general
        // message and no form.
        QCOMPARE(t.f.headers(), before);
        QCOMPARE(t.f.scratchLines(), 0);
        QVERIFY(!t.l->lastForm());
        QCOMPARE(t.told, QStringList{QStringLiteral("Εντοπίστηκε σφάλμα συστήματος.\rΠαρακαλώ, προσπαθήστε ξανά.")});
        // A launch that failed must not keep the one-form lock, or no document could be opened
        // until the program is restarted.
        QVERIFY(EntryFormLock::launchersEnabled());
    }

    void fillVoucherAddsChosenLinesWithTheirOpenQuantity()
    {
        Launch t;
        // Two lines of quantity 4, the first half converted, so 2 and 4 are still open.
        const qint64 src = t.f.document(12, t.f.customer, 2, 1);
        const qint64 target = t.l->CreateVoucherForCustomer(int(t.f.customer), 4, QDateTime(QDate(2024, 1, 2), QTime(10, 0)), int(t.f.salesCode));
        QVERIFY(target > 0);
        // Only the customer's id was passed; the code was looked up and written to the header, and
        // the storage is the one of the user's own shop.
        QCOMPARE(t.header(target, "voucher_customer_code").toString(), QStringLiteral("Π001"));
        QCOMPARE(t.header(target, "voucher_shopstorage_id").toLongLong(), t.f.a.storage1);
        QSqlQuery &q = t.f.db().exec(QStringLiteral("SELECT VoucherDetail_id FROM VouchersDetails WHERE voucherdetail_voucher_id = :v ORDER BY VoucherDetail_id"),
                                     {{QStringLiteral("v"), src}});
        QStringList recs;
        while (q.next())
            recs << QStringLiteral("<REC ID=\"%1\" /><REC ID=\"%2\" />").arg(q.value(0).toLongLong()).arg(src);
        t.l->FillVoucher(int(target), QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1253\"?><ROOT>") + recs.join(QString()) + QStringLiteral("</ROOT>"));
        QCOMPARE(t.f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_voucher_id = :t"), {{QStringLiteral("t"), target}}), 2);
        // 2 + 4 = 6: the open quantities are added, not the ordered 8. The sum is read through
        // Money because a numeric value can arrive as text.
        QCOMPARE(Money::fromVariant(t.f.db().scalar(QStringLiteral("SELECT SUM(voucherdetail_quantity) FROM VouchersDetailsTemp WHERE voucherdetail_voucher_id = :t"),
                                                    {{QStringLiteral("t"), target}})),
                 Money(6));
    }

    // ---- the launchers

    void openEntryFormRefusesEveryLauncherBeforeAnythingIsMade_data()
    {
        // The names serve as row titles and also select the branch in the test. A name added here
        // needs its own branch there, because whatever matches none runs the retail launcher.
        QTest::addColumn<QString>("launcher");
        for (const char *n : {"ShowVoucher", "EditVoucher", "ConvertOneVoucher", "ConvertMultipleVouchers", "VoucherNewFromOld",
                              "ShowEmptyVoucher", "ShowFullVoucher", "ShowFullVoucher4CostFolder", "ShowPrescriptionVoucher", "SalesRetail",
                              "NewVoucherForCustomer"})
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void openEntryFormRefusesEveryLauncherBeforeAnythingIsMade()
    {
        QFETCH(QString, launcher);
        Launch t;
        // Set so that a refusal of the retail launcher can come only from the lock and not from a
        // missing walk-in customer.
        t.f.session.RetailCustomer_code = QStringLiteral("Π001");
        const qint64 one = t.f.document(12, t.f.customer, 2);
        // An entry form already open (as the menu opens one) holds the lock.
        QPointer<TVouchers_Create_form> open = new TVouchers_Create_form(t.f.db(), t.f.session);
        // Answers the question about discarding the entry, so that close() below is not held up by
        // a dialog nobody can answer.
        open->askDiscard = [] { return true; };
        open->show();
        QVERIFY(!EntryFormLock::launchersEnabled());
        // Counted after the form is open, so a row the form itself may have made is not put down
        // to the launcher.
        const qint64 before = t.f.headers();
        const QString list = QStringLiteral("(%1)").arg(one);
        const int id = int(one);
        if (launcher == QLatin1String("ShowVoucher")) t.l->ShowVoucher(id, 1, nullptr);
        else if (launcher == QLatin1String("EditVoucher")) t.l->EditVoucher(id, 1, nullptr);
        else if (launcher == QLatin1String("ConvertOneVoucher")) t.l->ConvertOneVoucher(id, 1, nullptr, 0, 2);
        else if (launcher == QLatin1String("ConvertMultipleVouchers")) t.l->ConvertMultipleVouchers(list, id, 1, nullptr);
        else if (launcher == QLatin1String("VoucherNewFromOld")) t.l->VoucherNewFromOld(id, 1, nullptr, QString(), 0, 0);
        else if (launcher == QLatin1String("ShowEmptyVoucher")) t.l->ShowEmptyVoucher(id, 1);
        else if (launcher == QLatin1String("ShowFullVoucher")) t.l->ShowFullVoucher(id, 1, 5, list, nullptr, 0);
        else if (launcher == QLatin1String("ShowFullVoucher4CostFolder")) t.l->ShowFullVoucher4CostFolder(id, 2, nullptr);
        else if (launcher == QLatin1String("ShowPrescriptionVoucher")) t.l->ShowPrescriptionVoucher(id, nullptr);
        else if (launcher == QLatin1String("NewVoucherForCustomer")) QCOMPARE(t.l->NewVoucherForCustomer(int(t.f.customer), 1), 0);
        else QCOMPARE(t.l->SalesRetailLauncher(), 0);
        // Exactly one message: the launcher stops at the lock and does not go on to complain about
        // anything else. No form, header or scratch line may exist afterwards.
        QCOMPARE(t.told, QStringList{QStringLiteral("Υπάρχει ενεργή φόρμα παραστατικού.")});
        QVERIFY(!t.l->lastForm());
        QCOMPARE(t.f.headers(), before);
        QCOMPARE(t.f.scratchLines(), 0);
        // Closing the open form lets the launchers run again.
        open->close();
        // No event loop runs inside a test, so the deferred delete of the closed form has to be
        // delivered by hand before the pointer can turn null.
        flushDeletes();
        QVERIFY(!open);
        QVERIFY(EntryFormLock::launchersEnabled());
        t.told.clear();
        // Runs the same document through a launcher once more, to show that the refusal came from
        // the open form and not from the data.
        t.l->ShowVoucher(id, 1, nullptr);
        QVERIFY2(t.form(), qPrintable(t.told.join(u'|')));
    }

    void editLockNamesItsOwnerAndBreaksOnlyOnYes_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("no keeps the lock") << false;
        QTest::newRow("yes removes it") << true;
    }
    void editLockNamesItsOwnerAndBreaksOnlyOnYes()
    {
        QFETCH(bool, answer);
        Launch t;
        t.answer = answer;
        const qint64 one = t.f.document(12, t.f.customer, 1);
        const qint64 two = t.f.document(15, t.f.customer, 1);
        // An interrupted edit of the first document by this user.
        const qint64 copy = t.f.db()
                                .call(QStringLiteral("Voucher_Duplicate"),
                                      {{QStringLiteral("@User_id"), t.f.a.user}, {QStringLiteral("@Voucher_id"), one}, {QStringLiteral("@Type"), 1}})
                                .output(QStringLiteral("@NewVoucher_id"))
                                .toLongLong();
        // Counts three headers: the two documents and the interrupted copy. After a no all three
        // remain; after a yes one is deleted and one is added, so the total is 3 either way.
        const qint64 before = t.f.headers();
        t.l->ConvertMultipleVouchers(QStringLiteral("(%1,%2)").arg(one).arg(two), int(one), 1, nullptr);
        // Only the first document is locked, and the whole list gives a single question, which has
        // to name the user holding the lock.
        QCOMPARE(t.asked.size(), 1);
        QCOMPARE(t.asked[0].at(0), QStringLiteral(" Ξεκλείδωμα παραστατικών σε επεξεργασία"));
        QCOMPARE(t.asked[0].at(1), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"));
        QVERIFY(t.asked[0].at(2).startsWith(QStringLiteral("Θα ξεκλειδωθούν/σβηστούν τα υπό επεξεργασία παραστατικά.")));
        QVERIFY2(t.asked[0].at(2).contains(QStringLiteral("Γεωργίου Νίκος")), qPrintable(t.asked[0].at(2)));
        QCOMPARE(t.header(copy, "Voucher_id").isNull(), answer);
        QCOMPARE(bool(t.l->lastForm()), answer);
        // Yes: the old copy goes, the conversion's header comes.
        QCOMPARE(t.f.headers(), before);
        // After a yes, one line comes from each of the two documents. After a no the conversion
        // never starts.
        QCOMPARE(t.f.scratchLines(), answer ? 2 : 0);
    }

    void otherStorageIsRefusedForConversion()
    {
        Launch t;
        t.f.session.VoucherDontConvertEditOtherShopStorage = 1;
        // The last argument puts the document in the company's second storage, while the session
        // works in the first. This difference is what the parameter set above forbids.
        const qint64 one = t.f.document(12, t.f.customer, 1, 0, t.f.a.storage2);
        const qint64 before = t.f.headers();
        t.l->ConvertMultipleVouchers(QStringLiteral("(%1)").arg(one), int(one), 1, nullptr);
        t.l->EditVoucher(int(one), 1, nullptr);
        // Both launchers refuse with the same text, once each. The unchanged header count shows
        // that the check comes before the edit makes its working copy.
        QCOMPARE(t.told, QStringList(2, QStringLiteral("Δεν επιτρέπεται να πραγματοποιήσετε Επεξεργασία Παραστατικού άλλου αποθηκευτικού χώρου λόγω της παραμέτρου VoucherDontConvertEditOtherShopStorage")));
        QCOMPARE(t.f.headers(), before);
    }

    void newFromOldOfTheOtherSideAsksForAParty()
    {
        Launch t;
        const qint64 one = t.f.document(12, t.f.supplier, 1);
        const qint64 two = t.f.document(13, t.f.supplier, 1);
        // The sources belong to a supplier but the new document is asked for on side 1, sales, so
        // their party cannot be taken over. The form still opens, with the party left empty both
        // in the header and in the code field.
        t.l->VoucherNewFromOld(0, 1, nullptr, QStringLiteral("(%1,%2)").arg(one).arg(two), 0, 0);
        QVERIFY(t.form());
        QCOMPARE(t.told, QStringList{QStringLiteral("Παρακαλώ επιλέξτε συναλλασόμενο για το νέο παραστατικό.")});
        // The plan of the last launch holds the id of the document the form works on, here the
        // newly made one.
        const qint64 n = t.l->lastPlan().destination;
        QVERIFY(t.header(n, "voucher_Customer_ID").isNull());
        QCOMPARE(t.form()->findChild<QLineEdit *>(QStringLiteral("code_edit"))->text(), QString());
        QCOMPARE(t.form()->VoucherOldID, -1); // left as the form starts it
    }

    // ---- the launchers on documents stored through the entry form's store

    void launcherOpensTheStoredDocumentInTheEntryForm_data()
    {
        // The state tells the form what it was opened for: 2 to view, 3 to edit, 4 for a new
        // document from old ones, 5 to convert. Editing and new from old share the caption of the
        // view, so the state and not the title is what tells them apart.
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("party");
        QTest::newRow("view, sales") << "ShowVoucher" << 1 << 2 << " Προβολή Παραστατικού Πωλήσεων" << "Στοιχεία Πελάτη";
        QTest::newRow("view, purchases") << "ShowVoucher" << 2 << 2 << " Προβολή Παραστατικού Αγορών" << "Στοιχεία Προμηθευτή";
        QTest::newRow("edit") << "EditVoucher" << 1 << 3 << " Προβολή Παραστατικού Πωλήσεων" << "Στοιχεία Πελάτη";
        QTest::newRow("edit, purchases") << "EditVoucher" << 2 << 3 << " Προβολή Παραστατικού Αγορών" << "Στοιχεία Προμηθευτή";
        QTest::newRow("convert one") << "ConvertOneVoucher" << 1 << 5 << " Μετατροπή Παραστατικού Πωλήσεων" << "Στοιχεία Πελάτη";
        QTest::newRow("convert one, purchases") << "ConvertOneVoucher" << 2 << 5 << " Μετατροπή Παραστατικού Αγορών" << "Στοιχεία Προμηθευτή";
        QTest::newRow("convert several") << "ConvertMultipleVouchers" << 1 << 5 << " Μετατροπή Παραστατικού Πωλήσεων" << "Στοιχεία Πελάτη";
        QTest::newRow("new from old") << "VoucherNewFromOld" << 1 << 4 << " Προβολή Παραστατικού Πωλήσεων" << "Στοιχεία Πελάτη";
        // Not a launcher of its own: the ending makes the test store a second document and call
        // VoucherNewFromOld with a list and document id 0.
        QTest::newRow("new from several") << "VoucherNewFromOldSeveral" << 1 << 4 << " Προβολή Παραστατικού Πωλήσεων" << "Στοιχεία Πελάτη";
    }
    void launcherOpensTheStoredDocumentInTheEntryForm()
    {
        QFETCH(QString, launcher);
        QFETCH(int, side);
        QFETCH(int, state);
        QFETCH(QString, caption);
        QFETCH(QString, party);
        Posted t;
        const qint64 one = t.store(side, 3);
        // Stays 0 for launchers that take one document; the checks below use it as the sign that
        // several were passed.
        const qint64 two = launcher.contains(QLatin1String("Several")) || launcher == QLatin1String("ConvertMultipleVouchers") ? t.store(side, 2) : 0;
        // The first document has 3 lines and the second 2, so a launcher that takes both has to
        // show 5.
        const int lines = two ? 5 : 3;
        const QString list = QStringLiteral("(%1,%2)").arg(one).arg(two);
        // Taken after the sources are stored, so it can be compared again once the form has
        // closed.
        const qint64 headersBefore = t.headers();
        if (launcher == QLatin1String("ShowVoucher"))
            t.l->ShowVoucher(int(one), side, &t.sender);
        else if (launcher == QLatin1String("EditVoucher"))
            t.l->EditVoucher(int(one), side, &t.sender);
        else if (launcher == QLatin1String("ConvertOneVoucher"))
            t.l->ConvertOneVoucher(int(one), side, &t.sender, int(t.code(side)), 2);
        else if (launcher == QLatin1String("ConvertMultipleVouchers"))
            t.l->ConvertMultipleVouchers(list, int(one), side, &t.sender);
        else if (launcher == QLatin1String("VoucherNewFromOld"))
            t.l->VoucherNewFromOld(int(one), side, &t.sender, QString(), int(t.code(side)), 0);
        else
            t.l->VoucherNewFromOld(0, side, &t.sender, list, 0, 0);
        // A guarded pointer, because the form deletes itself on closing and the test then has to
        // see it turn null.
        QPointer<TVouchers_Create_form> form = qobject_cast<TVouchers_Create_form *>(t.l->lastForm());
        QVERIFY2(form, qPrintable(t.told.join(u'|')));
        QVERIFY2(t.told.isEmpty(), qPrintable(t.told.join(u'|')));
        QCOMPARE(form->VoucherFormState, state);
        QCOMPARE(form->windowTitle(), caption);
        QCOMPARE(form->findChild<QGroupBox *>(QStringLiteral("RzGroupBox1"))->title(), party);
        QCOMPARE(form->VoucherCustomer_Type, side);
        QCOMPARE(form->senderForm(), static_cast<QObject *>(&t.sender));
        QVERIFY(form->findChild<QWidget *>(QStringLiteral("VoucherPanel"))->isEnabled());
        QVERIFY(!EntryFormLock::launchersEnabled());

        // The form shows the document's lines and party.
        DocumentSession *doc = form->documentSession();
        QVERIFY(doc);
        QCOMPARE(doc->voucherId(), t.l->lastPlan().destination);
        QCOMPARE(doc->productLineCount(), lines);
        // Shows that the lines keep their stored order, since store() begins with product1.
        QCOMPARE(doc->lines().at(0).productCode, QStringLiteral("P%1").arg(t.p.product1));
        QCOMPARE(doc->lines().at(0).calc.VoucherDetail_Quantity, Money(2));
        // At least, not exactly: the grid may show blank lines for typing besides those with a
        // product.
        QVERIFY(form->findChild<QTableView *>(QStringLiteral("voucherDetail_Grid"))->model()->rowCount() >= lines);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("code_edit"))->text(), t.partyCode(side));
        QCOMPARE(t.l->lastPlan().lastDetailRecord, lines); // the @RowNumber of the line copy

        const qint64 dest = t.l->lastPlan().destination;
        switch (state) {
        case 2:
            // Viewing makes no copy: the form works on the stored document itself, and for that
            // reason has to be read-only, with the store button hidden, the party box disabled and
            // no way to edit the grid.
            QCOMPARE(dest, one);
            QVERIFY(form->findChild<QWidget *>(QStringLiteral("store"))->isHidden());
            QVERIFY(!form->findChild<QWidget *>(QStringLiteral("RzGroupBox1"))->isEnabled());
            QCOMPARE(int(form->findChild<QTableView *>(QStringLiteral("voucherDetail_Grid"))->editTriggers()), int(QAbstractItemView::NoEditTriggers));
            break;
        case 3:
            QVERIFY(dest != one);
            QCOMPARE(t.header(dest, "Voucher_myMode").toInt(), 1);
            // An edit works on a copy with an id of its own. The shared static id ties it to the
            // original, and VoucherOldID tells the form which document it came from.
            QCOMPARE(t.header(dest, "Voucher_StaticID").toLongLong(), t.header(one, "Voucher_StaticID").toLongLong());
            QCOMPARE(form->VoucherOldID, int(one));
            QVERIFY(!form->findChild<QWidget *>(QStringLiteral("VoucherCode"))->isEnabled());
            break;
        case 5:
            QVERIFY(dest != one);
            QCOMPARE(doc->value(QStringLiteral("voucher_vouchercode_id")).toInt(), 0);
            QCOMPARE(doc->value(QStringLiteral("Voucher_sxetiko_id")).toLongLong(), two ? -999 : one);
            QCOMPARE(form->VoucherOldID, int(one));
            // The last argument of ConvertOneVoucher arrives here, 2 in this test.
            // ConvertMultipleVouchers takes no such argument, so the field is 0.
            QCOMPARE(form->VoucherCode_Type_Connected, two ? 0 : 2);
            break;
        case 4:
            QVERIFY(dest != one);
            QCOMPARE(doc->value(QStringLiteral("voucher_vouchercode_id")).toInt(), 0);
            QCOMPARE(form->VoucherOldID, -1);
            break;
        }

        // Closing without storing: the lock opens, the caller is refreshed unless it was a
        // view, and the working copy or new header goes.
        form->findChild<QPushButton *>(QStringLiteral("close_btn"))->click();
        flushDeletes();
        QVERIFY(!form);
        QVERIFY(EntryFormLock::launchersEnabled());
        QCOMPARE(t.refreshed, state == 2 ? 0 : 1);
        // Every launcher but the view added a header when it opened, and closing without storing
        // has to remove it again along with the scratch lines. The stored sources stay.
        QCOMPARE(t.headers(), headersBefore);
        QCOMPARE(t.scratchLines(), 0);
        // A second launch proves that the lock really is open. The fixture's destructor removes
        // this form.
        t.l->ShowVoucher(int(one), side, &t.sender);
        QVERIFY(t.l->lastForm());
    }

    void retailSaleOpensAnEmptyDocumentForTheWalkInCustomer()
    {
        Posted t;
        t.session.RetailCustomer_code = QStringLiteral("Λ00%"); // a pattern, as the parameter may hold
        const qint64 before = t.headers();
        const int id = t.l->SalesRetailLauncher();
        QVERIFY2(id > 0, qPrintable(t.told.join(u'|')));
        // The header is made when the form opens and not when it is stored, and its id is what the
        // launcher returns.
        QCOMPARE(t.headers(), before + 1);
        auto *form = qobject_cast<TVouchers_Create_form *>(t.l->lastForm());
        QVERIFY(form);
        QCOMPARE(form->VoucherFormState, 6);
        QCOMPARE(form->windowTitle(), QStringLiteral(" Δημιουργία Παραστατικού Πωλήσεων"));
        QCOMPARE(form->VoucherOldID, id);
        // This launcher takes no caller, so the main window from the context stands in as the
        // sender.
        QCOMPARE(form->senderForm(), static_cast<QObject *>(&t.window));
        QCOMPARE(form->documentSession()->voucherId(), qint64(id));
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("code_edit"))->text(), QStringLiteral("Λ0001"));
        QCOMPARE(form->documentSession()->value(QStringLiteral("voucher_Customer_ID")).toLongLong(), t.p.customer);
        // Blank lines to type into, none with a product.
        QCOMPARE(form->documentSession()->productLineCount(), 0);
        QVERIFY(!form->documentSession()->lines().isEmpty());
        QCOMPARE(t.header(id, "voucher_shopstorage_id").toLongLong(), t.p.co.storage1);
        QVERIFY(!EntryFormLock::launchersEnabled());
    }

    void retailSaleWithoutItsCustomerMakesNothing_data()
    {
        QTest::addColumn<QString>("code");
        // The third code does exist, but for a supplier: the lookup has to find a customer, and a
        // matching code on the other side is not enough.
        QTest::newRow("not set") << "";
        QTest::newRow("no such customer") << "Χ999";
        QTest::newRow("a supplier's code") << "Π0001";
    }
    void retailSaleWithoutItsCustomerMakesNothing()
    {
        QFETCH(QString, code);
        Posted t;
        t.session.RetailCustomer_code = code;
        const qint64 before = t.headers();
        QCOMPARE(t.l->SalesRetailLauncher(), 0);
        QCOMPARE(t.faults.size(), 1);
        // The parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(t.faults[0], (QStringList{QStringLiteral(" Έλεγχος παραμέτρων"), DocumentLaunchers::retailCustomerMessage(),
                                            QStringLiteral("Η Διαδικασία δεν θα εκτελεστεί.\rΠαρακαλώ επικοινωνείστε με τον υπέυθυνο του συστήματος.")}));
        // The customer is checked before anything is made, so there is no header to take back, and
        // the lock stays open for the next launcher.
        QCOMPARE(t.headers(), before);
        QVERIFY(!t.l->lastForm());
        QVERIFY(EntryFormLock::launchersEnabled());
    }

    void replaceCountsFromTheStartEachTime_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("repl");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("result");
        // The last argument of Replace is the greatest number of replacements, and 0 means all.
        QTest::newRow("brackets once each") << "(12)" << "(" << "" << 1 << "12)";
        QTest::newRow("all") << "a,b,c" << "," << ";" << 0 << "a;b;c";
        QTest::newRow("at most two") << "a,b,c,d" << "," << "" << 2 << "abc,d";
        // Each counted replacement searches again from the start of the text. The first turns "aa"
        // into "baa"; the second finds the "a" just inserted and gives "bbaa", leaving the last
        // one untouched.
        QTest::newRow("restarts at the start") << "aa" << "a" << "ba" << 2 << "bbaa";
        // With 0 the inserted text is not searched again. Restarting here would find the new "a"
        // each time and never end.
        QTest::newRow("all with the searched text inside ends") << "a-a" << "a" << "aa" << 0 << "aa-aa";
        QTest::newRow("nothing found") << "abc" << "x" << "y" << 0 << "abc";
    }
    void replaceCountsFromTheStartEachTime()
    {
        QFETCH(QString, data);
        QFETCH(QString, sub);
        QFETCH(QString, repl);
        QFETCH(int, count);
        QFETCH(QString, result);
        QCOMPARE(DocumentLaunchers::Replace(data, sub, repl, count), result);
    }

    void remindDateLosesTheDayAtAShortMonth_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDate>("result");
        // The months are added one at a time and the day is cut to the length of each: 31 January
        // becomes 28 February and then 28 March. Adding two months in one step would give 31
        // March.
        QTest::newRow("31 January plus 2") << QDate(2023, 1, 31) << 2 << QDate(2023, 3, 28);
        // February has 29 days in 2024, so the day falls to 29 and stays there.
        QTest::newRow("leap year") << QDate(2024, 1, 31) << 2 << QDate(2024, 3, 29);
        QTest::newRow("none") << QDate(2023, 1, 31) << 0 << QDate(2023, 1, 31);
        QTest::newRow("over the year") << QDate(2023, 11, 15) << 3 << QDate(2024, 2, 15);
    }
    void remindDateLosesTheDayAtAShortMonth()
    {
        QFETCH(QDate, start);
        QFETCH(int, months);
        QFETCH(QDate, result);
        QCOMPARE(SharedOpeners::remindDateAfterMonths(start, months), result);
    }

    void missingFormsSayNotAvailable()
    {
        // A name no form of the program has, so the test never outlives the forms it names.
        const QString name = QStringLiteral("TNoSuchForm_form");
        // The precondition of the test: if a form were ever registered under this name, the calls
        // below would open it and say nothing.
        QVERIFY(!FormRegistry::global().has(name));
        launch::OpenContext ctx;
        QStringList told;
        ctx.inform = [&told](const QString &s) { told << s; };
        // Both ways of opening a form, as a child and as a dialog, return null for an unknown name
        // and tell the user, which gives the message twice.
        QVERIFY(!launch::openChild(ctx, name));
        QVERIFY(!launch::createDialog(ctx, name));
        QCOMPARE(told, QStringList(2, QStringLiteral("Η φόρμα TNoSuchForm_form δεν είναι ακόμη διαθέσιμη.")));
    }

    void voucherByBarcodeOpensTheViewOrSaysNone()
    {
        Launch t;
        launch::OpenContext ctx;
        QStringList told;
        ctx.inform = [&told](const QString &s) { told << s; };
        SharedOpeners o(t.f.db(), t.f.session, ctx);
        // Passes a plain pointer; the launchers still belong to the fixture, which is declared
        // first and so outlives `o`.
        o.setDocumentLaunchers(t.l.get());
        o.OpenVoucherByBarcode(QStringLiteral("999999"));
        // Collected in the local list because SharedOpeners got its own context; messages from the
        // launchers themselves would go to `t.told`.
        QCOMPARE(told, QStringList{QStringLiteral("Δεν βρέθηκε παραστατικό με αυτό το barcode.")});
        QVERIFY(!t.l->lastForm());
    }
};

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// after it, or the program would not link.
KOVIRA_DB_TEST_MAIN(TestLaunch)
#include "tdb_launch.moc"
