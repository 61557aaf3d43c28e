// " eshop - Coupons" as a user meets it: without the shop it says so and closes; new, a
// generated code, store, and the coupon is listed under "Ενεργά κουπόνια"; a discount of
// 150 % typed in the grid is refused with the row kept; coupons made from the focused one
// and a pasted list; the paste dialog's empty box acts as its close.
#include "core/model/grid/GridModel.h"
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"
#include "database/DbError.h"
#include "eshop/ui/Rovud_Coupons_form.h"
#include "finance/procedures/GiftCertCodes.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace kovira;
using namespace kovira::eshop;
using namespace kovira::test;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// Bytes that make the codes 1000-1001, 1002-1003 … in turn.
class CountingSource final : public giftcerts::RandomSource {
public:
    // Writes the call counter low byte first: the second call with a count of 2 gives the bytes 1
    // and 0. Each call moves the counter on by one, so the draws are predictable and do not repeat
    // within a test.
    void fill(unsigned char *out, int count) override
    {
        const quint32 v = m_next++;
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
    }

private:
    quint32 m_next = 0;
};

// Kept at file scope because answerBox is a free function and has no test object to write to.
QStringList g_boxes;
int answerBox(const QString &, const QString &big, const QString &small, bool, bool, bool, const QString &)
{
    // The smaller text goes on a second line only when there is one, so a failed check prints the
    // whole box.
    g_boxes << (small.isEmpty() ? big : big + u'\n' + small);
    return mrYes;
}

} // namespace

// Each test works on two new databases: the main one holds the company and its user, the shop one
// the coupons. The form reaches the shop through a ShopAccess whose callbacks write to said, while
// boxes raised through the global handler go to g_boxes. Tests drive the form by its buttons and
// its model, then compare those lists and the coupon count in the shop.
class EshopCouponFormTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_main, m_shop;
    CompanyFixture co;
    Session session;
    QStringList said;
    // The handler in place before the tests, put back once they are all done.
    MessageBoxHandler before = nullptr;

    Database &shop() { return m_shop->db(); }
    ShopAccess access(std::function<Database *()> connect = {})
    {
        // Without an argument the form gets the test's shop; closesWithoutTheShop passes a
        // function that throws instead.
        if (!connect)
            connect = [this] { return &shop(); };
        return ShopAccess(m_main->db(), {co.user, co.company}, std::move(connect),
                          {[this](const QString &t) { said << t; }, [this](const QString &t) {
                               // A question is recorded in the same list as a plain message and
                               // answered yes, so said holds both in the order they came.
                               said << t;
                               return true;
                           }});
    }
    Rovud_Coupons_form *open()
    {
        // Has no parent and no owner here: the form deletes itself once closed, which the tests
        // follow through a QPointer.
        auto *form = new Rovud_Coupons_form(m_main->db(), session, access());
        form->show();
        return form;
    }
    // Counts what the shop database holds, so a row that exists only in the grid is not included.
    qint64 coupons() { return shop().scalar(s("SELECT COUNT(*) FROM ECOM_Coupons")).toLongLong(); }
    void type(Rovud_Coupons_form *form, int row, const char *field, const QVariant &value)
    {
        GridTableModel *m = form->model();
        // Goes through the model with the edit role, as a grid editor does, so the value counts as
        // an unsaved edit.
        QVERIFY(m->setData(m->index(row, m->columnIndex(s(field))), value, Qt::EditRole));
    }

private slots:
    void initTestCase() { before = setMessageBoxHandler(answerBox); }
    void cleanupTestCase()
    {
        setMessageBoxHandler(before);
        // Drops the counting source, so that no predictable codes outlast this class.
        giftcerts::setRandomSource(nullptr);
    }
    void init()
    {
        m_main = std::make_unique<TestDatabase>();
        m_shop = std::make_unique<TestDatabase>();
        co = makeCompany(m_main->db(), s("Κουπόνια Α.Ε."), s("K"));
        grantAllRights(m_main->db(), co.user);
        session = Session();
        session.User_ID = int(co.user);
        session.Company_ID = int(co.company);
        said.clear();
        g_boxes.clear();
        // A new source for each test restarts the counter at 0, so the first code drawn is
        // 1000-1001 whatever ran before.
        giftcerts::setRandomSource(std::make_shared<CountingSource>());
    }

    void closesWithoutTheShop()
    {
        QPointer<QWidget> form = new Rovud_Coupons_form(m_main->db(), session, access([]() -> Database * {
            throw DbError(DbError::Kind::Connection, s("connection refused"));
        }));
        form->show();
        // The form goes away through the event loop, so the check keeps processing events until
        // the pointer turns null.
        QTRY_VERIFY(form.isNull());
        QCOMPARE(said, QStringList{texts::NoConnection});
        QCOMPARE(coupons(), 0);
    }

    // New, generate a code (asked first), store: listed under the active coupons.
    void newCodeStoreListedActive()
    {
        // Takes the first code the counting source yields, to force a collision. Start and end are
        // both today, which keeps the coupon in the active range.
        shop().exec(s("INSERT INTO ECOM_Coupons (couponCode, couponStartDate, couponEndDate) VALUES ('1000-1001', :d, :d)"), {{s("d"), QDate::currentDate()}});
        Rovud_Coupons_form *form = open();
        QPointer<QWidget> guard = form;
        QVERIFY2(g_boxes.isEmpty(), qPrintable(g_boxes.join(u'\n'))); // the lists and the lookups read without an error
        QCOMPARE(form->range()->currentText(), s("Ενεργά κουπόνια"));
        QCOMPARE(form->model()->rowCount(), 1);
        form->findChild<QPushButton *>(s("add_new"))->click();
        QCOMPARE(form->model()->rowCount(), 2);
        // The stored coupon is row 0 and the new one row 1, which must have the focus because the
        // generated code goes into the focused row.
        QCOMPARE(form->grid()->focusedRow(), 1);
        form->findChild<QPushButton *>(s("GenerateCode_btn"))->click();
        // Comparing the whole list also shows that nothing else was said up to here.
        QCOMPARE(said, QStringList{s("Είστε σίγουρος για τη δημιουργία μοναδικού Κωδικού ;")});
        // The first draw is a stored code and is passed over.
        QCOMPARE(form->grid()->focusedValue(s("couponCode")).toString(), s("1002-1003"));
        QCOMPARE(coupons(), 1); // written only by the store
        form->findChild<QPushButton *>(s("store_btn"))->click();
        QCOMPARE(coupons(), 2);
        QVERIFY(!form->hasEdits());
        // The id exists only once the row is stored, and the grid must pick it up without a
        // refresh.
        QVERIFY(form->grid()->focusedValue(s("couponID")).toLongLong() > 0);
        form->findChild<QPushButton *>(s("refresh_btn"))->click();
        // After a reread from the shop both coupons are still listed, so the new one too falls in
        // the active range.
        QCOMPARE(form->model()->rowCount(), 2);
        QCOMPARE(form->grid()->focusedValue(s("couponCode")).isNull(), false);
        form->close();
        QTRY_VERIFY(guard.isNull());
    }

    // A discount of 150 % and an end before the start: said, nothing stored, edits kept.
    void badInputKeepsTheRow_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("150 %") << s("couponDiscount") << QVariant(150) << couponTexts::DiscountRange;
        // Only the end is typed, three days back; the start keeps the value the form gave the new
        // row.
        QTest::newRow("end before start") << s("couponEndDate") << QVariant(QDate::currentDate().addDays(-3)) << couponTexts::EndBeforeStart;
    }
    void badInputKeepsTheRow()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        Rovud_Coupons_form *form = open();
        QPointer<QWidget> guard = form;
        form->findChild<QPushButton *>(s("add_new"))->click();
        // A valid code is typed first, so the field under test is the only reason for the refusal.
        type(form, 0, "couponCode", s("2000-2000"));
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid during the call.
        type(form, 0, field.toLatin1().constData(), value);
        form->findChild<QPushButton *>(s("store_btn"))->click();
        QCOMPARE(said, QStringList{message});
        QCOMPARE(coupons(), 0);
        // The refused row must remain an unsaved edit with its code, so that the user can correct
        // it and store again.
        QVERIFY(form->hasEdits());
        QCOMPARE(form->grid()->focusedValue(s("couponCode")).toString(), s("2000-2000"));
        form->close();
        QTRY_VERIFY(guard.isNull());
    }

    void couponsFromTheFocusedOne()
    {
        // This one coupon is the model for the new ones, and its code also serves as the duplicate
        // in the pasted list.
        shop().exec(s("INSERT INTO ECOM_Coupons (couponCode, couponStartDate, couponEndDate, couponDiscount) VALUES ('3000-3000', :d, :d, 10)"),
                    {{s("d"), QDate::currentDate()}});
        Rovud_Coupons_form *form = open();
        QPointer<QWidget> guard = form;
        // Stands in for the modal paste dialog. Of the three codes A1 is new, one is empty and one
        // is already stored, so only A1 can be inserted.
        form->pasteCodes = [](QWidget *) -> std::optional<QStringList> { return QStringList{s("A1"), s(""), s("3000-3000")}; };
        form->createFromSelected();
        QCOMPARE(said.size(), 2);
        // The total of 3 counts the empty and the duplicate code too. Only the start of the
        // summary is compared; the rest of it is left open.
        QVERIFY(said.at(1).startsWith(s("Coupons Codes = 3\rInserted = 1")));
        QCOMPARE(coupons(), 2);
        // Nothing pasted.
        said.clear();
        // No value at all, as opposed to a list, means that the dialog was left without codes.
        form->pasteCodes = [](QWidget *) -> std::optional<QStringList> { return std::nullopt; };
        form->createFromSelected();
        QCOMPARE(said.last(), s("Δεν έχουν εισαχθεί Κωδικοί νέων Coupons."));
        // A new unsaved row is no model.
        said.clear();
        form->findChild<QPushButton *>(s("add_new"))->click();
        form->createFromSelected();
        QCOMPARE(said.last(), s("Δεν έχετε επιλέξει κουπόνι βάσει του οποίου θα δημιουργηθούν τα νέα."));
        // Still the model and A1: neither refused attempt wrote anything, nor did adding the
        // unsaved row.
        QCOMPARE(coupons(), 2);
        form->close();
        QTRY_VERIFY(guard.isNull());
    }

    // "Εισαγωγή" with an empty box gives 2, as "Κλείσιμο [Esc]" does; with text, 1.
    void pasteDialogResults()
    {
        // No text, only blanks and a line break, and a real code: the first two are both empty
        // once trimmed.
        for (const QString &text : {QString(), s("  \n "), s("1234-5678\n")}) {
            ROvud_Coupons_Select_form dialog;
            dialog.couponsList()->setPlainText(text);
            // ShowMyModal blocks, so the click is queued beforehand and runs as soon as the
            // dialog's own event loop starts.
            QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton *>(s("store"))->click(); });
            QCOMPARE(dialog.ShowMyModal(), text.trimmed().isEmpty() ? 2 : 1);
        }
        ROvud_Coupons_Select_form dialog;
        dialog.couponsList()->setPlainText(s("1234-5678"));
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.findChild<QPushButton *>(s("close_btn"))->click(); });
        // Closing gives 2 even with a code in the box, so the result depends on the button and not
        // only on the text.
        QCOMPARE(dialog.ShowMyModal(), 2);
    }
};

KOVIRA_DB_TEST_MAIN(EshopCouponFormTest)
#include "tdb_eshop_coupon_form.moc"
