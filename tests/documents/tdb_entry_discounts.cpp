// The document discount (percentage and amount), the one-time approval codes through the
// entry form (F9 discount code, posting code at the save) and the user switch after a save.
#include "core/procedures/PasswordHash.h"
#include "documents/model/save/PostingApproval.h"
#include "documents/model/save/UserSwitch.h"
#include "documents/model/session/DocumentSession.h"
#include "documents/model/session/EntryFormLock.h"
#include "documents/ui/entry/TVouchers_Create_form.h"
#include "documents/ui/entry/VoucherLinesModel.h"
#include "tests/documents/EntryFormFixture.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace kovira;
using namespace kovira::docs;

namespace {
// Takes the amount as text, so a value such as 12.40 reaches Money as typed and does not pass
// through a binary double.
Money m(const char *t) { return Money::fromVariant(QString::fromLatin1(t)); }
} // namespace

// The tests work on two levels. The discount rules run on a bare DocumentSession built by openSale
// and filled by fill, while the code prompts run through a real entry form from openForm, with
// lambdas in place of the dialogs. Both levels are then checked against what the database holds:
// scratch lines, code rows, log rows and stored documents. Permissions and limits are set on the
// session before the form opens, and told is cleared just before a step whose messages are
// compared as a whole.
class TestEntryDiscounts : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    // Handed to each document and form of a test. init() replaces it, so a permission or limit
    // changed in one test does not reach the next.
    Session s;
    // Collects the messages of the form and of the user switch in the order they were told, so a
    // test can compare them without a message box.
    QStringList told;

    // Gives a new document of side 1 with the sales code chosen but no customer and no lines. The
    // recovery question is answered before loadCodes and formInit run, so nothing waits for a
    // user.
    std::unique_ptr<DocumentSession> openSale()
    {
        auto doc = std::make_unique<DocumentSession>(f.db(), s, 1, StateNew);
        doc->askRecoverLines = [] { return true; };
        doc->loadCodes();
        doc->formInit();
        // QVERIFY leaves its function with a plain return, which does not compile in a function
        // that returns a value. The lambda gives it a void body; after a failure openSale itself
        // still goes on and returns the document.
        [&] { QVERIFY(doc->selectCodeById(f.salesCode)); }();
        return doc;
    }

    // Lines 0..n-1 with the given product, quantity, price and own discount.
    struct Line {
        // The product's id, not its code. fill looks the code up, because setLineProduct takes
        // what a user would type.
        qint64 product;
        const char *q, *p, *d;
    };
    // Writes each entry to the line of the same index. A failed QVERIFY leaves only this helper,
    // so the calling test goes on with the lines filled up to then.
    void fill(DocumentSession &doc, const QList<Line> &lines)
    {
        for (int i = 0; i < lines.size(); ++i) {
            const Line &l = lines.at(i);
            const QString code = f.db().scalar(QStringLiteral("SELECT product_code FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), l.product}}).toString();
            // The product goes first, because choosing it can bring a price of its own; the
            // quantity, price and discount set after it are the ones that count.
            QVERIFY(doc.setLineProduct(i, code));
            doc.setLineQuantity(i, m(l.q));
            doc.setLinePrice(i, m(l.p));
            doc.setLineDiscount(i, m(l.d));
        }
    }

    // The scratch rows as stored: (own discount, second discount) per product line.
    QList<QPair<Money, Money>> storedDiscounts()
    {
        QList<QPair<Money, Money>> out;
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT voucherdetail_discountpercentage, voucherdetail_discountpercentage1 FROM VouchersDetailsTemp"
                                                  " WHERE voucherdetail_user_id = :u AND voucherdetail_product_id > 0 ORDER BY VoucherDetail_id"),
                                   {{QStringLiteral("u"), f.a.user}});
        while (q.next())
            out.append({Money::fromVariant(q.value(0)), Money::fromVariant(q.value(1))});
        return out;
    }

    // Inserts one approval code. The column prefix follows the table name, and any table but
    // CompaniesUnlockDiscounts gets the voucher prefix. The table and column names are joined into
    // the text because SQL cannot bind them; the values are bound.
    void codeRow(const char *table, const QString &pass, qint64 company, const QVariant &max = {}, qint64 usedBy = 0)
    {
        const QString t = QString::fromLatin1(table);
        const QString prefix = t == QLatin1String("CompaniesUnlockDiscounts") ? QStringLiteral("CompanyUnlockDiscount_") : QStringLiteral("CompanyUnlockVoucher_");
        QString cols = prefix + QStringLiteral("Company_id, ") + prefix + QStringLiteral("Pass, ") + prefix + QStringLiteral("User_id");
        QString vals = QStringLiteral(":c, :p, :u");
        // A usedBy of 0 stores NULL in the user column, which is how an unused code looks; a
        // positive id marks the code as used by that user.
        Binds b{{QStringLiteral("c"), company}, {QStringLiteral("p"), pass}, {QStringLiteral("u"), usedBy > 0 ? QVariant(usedBy) : QVariant(QMetaType(QMetaType::Int))}};
        if (prefix == QLatin1String("CompanyUnlockDiscount_")) {
            // Only discount codes have a maximum. Without one given it is stored as 0, and the F9
            // test expects such a code to open the fields instead of setting a percentage.
            cols += QStringLiteral(", CompanyUnlockDiscount_MaxDiscount");
            vals += QStringLiteral(", :max");
            b.add(QStringLiteral("max"), max.isValid() ? max : QVariant(0));
        }
        f.db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t, cols, vals), b);
    }

    // Counts the rows of the fixture's user only. The tests compare a count taken before the step
    // with one taken after it, so rows written while the form was opened do not matter.
    int logRows() { return f.count(QStringLiteral("SELECT COUNT(*) FROM Logs WHERE Log_User_id = :u"), {{QStringLiteral("u"), f.a.user}}); }

    // A new sales document in the form with two lines and the customer.
    QPointer<TVouchers_Create_form> openForm(int side = 1, bool withParty = true)
    {
        // The QPointer turns null when the form is deleted. The tests use that to tell a save that
        // closed the form from one that was refused.
        QPointer<TVouchers_Create_form> form = test::newEntryForm(f.db(), s, side, told);
        auto *code = form->findChild<QComboBox *>(QStringLiteral("VoucherCode"));
        const int i = code->findText(side == 1 ? QStringLiteral("ΤΔΑ") : QStringLiteral("ΤΑΓ"));
        code->setCurrentIndex(i);
        // Qt emits activated for a choice made by the user, not for setCurrentIndex, so the signal
        // is sent by hand to run the form's handler.
        emit code->activated(i);
        if (withParty) {
            auto *party = form->findChild<QLineEdit *>(QStringLiteral("code_edit"));
            party->setText(side == 1 ? QStringLiteral("Π-100") : QStringLiteral("Σ-200"));
            // setText does not emit editingFinished either. Without this line the code would stand
            // in the field but the party would not be looked up.
            emit party->editingFinished();
        }
        auto *grid = form->findChild<QTableView *>(QStringLiteral("voucherDetail_Grid"));
        // The cells are written through the model with EditRole, as the grid's editor would do it.
        // Column 0 takes the product code and column 3 the quantity, so the first line is 2 ×
        // 1002; the second gets only a product.
        grid->model()->setData(grid->model()->index(0, 0), QStringLiteral("1002"), Qt::EditRole);
        grid->model()->setData(grid->model()->index(0, 3), QStringLiteral("2"), Qt::EditRole);
        grid->model()->setData(grid->model()->index(1, 0), QStringLiteral("1001"), Qt::EditRole);
        return form;
    }

    // Asks the model's flags for the first row, the same answer the view uses to decide whether an
    // editor may open. The column is one of the VoucherLinesModel values.
    static bool editable(TVouchers_Create_form *form, int column)
    {
        auto *grid = form->findChild<QTableView *>(QStringLiteral("voucherDetail_Grid"));
        return grid->model()->flags(grid->model()->index(0, column)).testFlag(Qt::ItemIsEditable);
    }

    // Stores the hash of the secret, not the secret itself. The user's id comes back so that the
    // call can be wrapped around otherUser in one expression.
    qint64 setSecret(qint64 user, const QString &secret)
    {
        f.db().exec(QStringLiteral("UPDATE Security_Users SET Security_User_secretpass = :h WHERE Security_User_id = :u"),
                    {{QStringLiteral("h"), PasswordHash::make(secret, 1000)}, {QStringLiteral("u"), user}});
        return user;
    }

    // Adds a user to the fixture's company and first shop and returns the id. The secret column is
    // not filled here, so the user can't be found by a secret until setSecret gives one.
    qint64 otherUser(const QString &name)
    {
        return test::insertId(f.db(),
                              QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                             " Security_User_shop_id) VALUES (:c, :n, 'x', :s) RETURNING Security_User_id"),
                              {{QStringLiteral("c"), f.a.company}, {QStringLiteral("n"), name}, {QStringLiteral("s"), f.a.shop1}});
    }

private Q_SLOTS:
    void init()
    {
        // The database is set up before the session is filled from it, and the session is made
        // anew in between, so no flag of the previous test survives.
        f.setUp();
        s = Session();
        f.fill(s);
        told.clear();
        // The launcher switch is static and outlives a test. It is turned on again here, whatever
        // state the previous form left it in.
        EntryFormLock::setLaunchersEnabled(true);
    }

    // ---------------------------------------------------------------- discount percentage

    void percentageGoesToEveryLineWithinItsRange_data()
    {
        QTest::addColumn<QVariant>("typed"); // invalid: an empty editor
        QTest::addColumn<QString>("applied");
        QTest::newRow("10 %") << QVariant(QStringLiteral("10")) << QStringLiteral("10");
        QTest::newRow("100 % is allowed") << QVariant(QStringLiteral("100")) << QStringLiteral("100");
        // A value outside 0 to 100 is not moved to the nearest limit: 120 gives 0, not 100.
        QTest::newRow("120 % becomes 0") << QVariant(QStringLiteral("120")) << QStringLiteral("0");
        QTest::newRow("below 0 becomes 0") << QVariant(QStringLiteral("-5")) << QStringLiteral("0");
        QTest::newRow("empty becomes 0") << QVariant() << QStringLiteral("0");
    }
    void percentageGoesToEveryLineWithinItsRange()
    {
        QFETCH(QVariant, typed);
        QFETCH(QString, applied);
        auto doc = openSale();
        // The second line has a negative price (a tax line): it never takes the document discount.
        fill(*doc, {{f.p1, "2", "50", "10"}, {f.p2, "1", "-3", "0"}, {f.p3, "1", "100", "0"}});
        doc->setDocumentDiscount(Money(20)); // a discount in force before the typed one
        // An invalid QVariant becomes nullopt, which is how an empty editor is passed. Since 20 %
        // was in force just before, the cases expecting 0 prove that the old discount was really
        // removed and not merely left alone.
        doc->setDocumentDiscount(typed.isValid() ? std::optional<Money>(Money::fromVariant(typed)) : std::nullopt);
        const Money d = Money::fromVariant(applied);
        QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_discount"))), d);
        const QList<QPair<Money, Money>> stored = storedDiscounts();
        QCOMPARE(stored.size(), 3);
        // The document discount is stored as the second discount of the line, and the line's own
        // 10 % stays beside it.
        QCOMPARE(stored.at(0), qMakePair(Money(10), d));
        QCOMPARE(stored.at(1), qMakePair(Money(), Money()));
        QCOMPARE(stored.at(2), qMakePair(Money(), d));
        // First the line's own discount, then the document's on what remains: 100 − 10 % − d %.
        const SessionLine &first = doc->lines().at(0);
        const Money gross = m("100");
        const Money own = m("10");
        // The line is 2 × 50 = 100 and its own discount takes 10, so the second one works on 90.
        // With d = 10 it adds 9 and the total is 19, not 20; with d = 100 it adds 90 and the whole
        // 100 is discounted.
        QCOMPARE(first.calc.VoucherDetail_DiscountValue, own + mulDivRound(gross - own, d, Money(100), 2));
    }

    // ---------------------------------------------------------------- discount amount

    void amountBecomesThePercentageOfTheBase_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("percentage");
        QTest::addColumn<QString>("netAfter");
        QTest::newRow("10 on 200: 5 %") << QStringLiteral("10") << QStringLiteral("5") << QStringLiteral("190");
        QTest::newRow("a percentage rounded to cents") << QStringLiteral("7") << QStringLiteral("3.5") << QStringLiteral("193");
        // An amount above the base gives no discount at all, and the lines' own discounts are
        // cleared all the same: the net is the full 200, not 90 + 75 = 165.
        QTest::newRow("more than the base: none") << QStringLiteral("250") << QStringLiteral("0") << QStringLiteral("200");
        QTest::newRow("empty: none") << QString() << QStringLiteral("0") << QStringLiteral("200");
    }
    void amountBecomesThePercentageOfTheBase()
    {
        QFETCH(QString, amount);
        QFETCH(QString, percentage);
        QFETCH(QString, netAfter);
        auto doc = openSale();
        // Own discounts that the amount clears: the base is the undiscounted 2 × 50 + 100 = 200.
        fill(*doc, {{f.p1, "2", "50", "10"}, {f.p3, "1", "100", "25"}});
        // The amount goes in and the percentage it was turned into comes back: 10 on a base of 200
        // returns 5, and 7 returns 3.5. No amount is passed as nullopt.
        const Money c = doc->setDocumentDiscountAmount(amount.isEmpty() ? std::nullopt : std::optional<Money>(Money::fromVariant(amount)));
        QCOMPARE(c, Money::fromVariant(percentage));
        QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_discount"))), c);
        for (const auto &[own, second] : storedDiscounts()) {
            QCOMPARE(own, Money());
            QCOMPARE(second, c);
        }
        QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_netvalue"))), Money::fromVariant(netAfter));
    }

    // 2 × 0 gives a base of zero, by which the amount cannot be divided. The expected result is a
    // percentage of 0, both returned and kept in the header.
    void amountOnAnEmptyBaseGivesNoPercentage()
    {
        auto doc = openSale();
        fill(*doc, {{f.p1, "2", "0", "0"}});
        QCOMPARE(doc->setDocumentDiscountAmount(Money(10)), Money());
        QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_discount"))), Money());
    }

    void amountOfASaleWithGrossPricesTakesTheTotalAsBase()
    {
        // The setting belongs to the document code, so it must be in the database before openSale
        // loads and selects the code.
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_OnValidateVatCalculate = 1 WHERE vouchercode_id = :c"),
                    {{QStringLiteral("c"), f.salesCode}});
        auto doc = openSale();
        // 124 with VAT 24 % included: net 100, total 124; 12.40 is 10 % of the total.
        fill(*doc, {{f.p2, "1", "124", "0"}});
        // Measured on the net of 100 the same amount would be 12.4 %, so the result of 10 shows
        // which base was used.
        QCOMPARE(doc->setDocumentDiscountAmount(m("12.40")), Money(10));
    }

    // ---------------------------------------------------------------- F9 in the form

    void discountCodeDecidesWhatOpens_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The expected value of UnlockDiscountF9. The discount column holds the document discount
        // afterwards, and logged the number of new log rows.
        QTest::addColumn<int>("unlocked");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<int>("logged");
        QTest::newRow("wrong code (-1)") << QStringLiteral("NOPE") << QStringLiteral("Λάθος κωδικός Εκπτώσεων.") << 0 << QStringLiteral("0") << 1;
        QTest::newRow("used code (-2)") << QStringLiteral("USED") << QStringLiteral("Χρησιμοποιημένος κωδικός εκπτώσεων.") << 0 << QStringLiteral("0") << 1;
        // The code exists, but for the other company, and the answer is the same as for an unknown
        // code.
        QTest::newRow("code of another company") << QStringLiteral("FOREIGN") << QStringLiteral("Λάθος κωδικός Εκπτώσεων.") << 0 << QStringLiteral("0") << 1;
        QTest::newRow("unlocking code (1)") << QStringLiteral("OPEN") << QStringLiteral("Οι εκπτώσεις ενεργοποιήθηκαν.") << 1 << QStringLiteral("0") << 0;
        // A code with a maximum sets the document discount to that value by itself and opens
        // nothing: the columns and both discount fields stay locked.
        QTest::newRow("code with a maximum of 7") << QStringLiteral("SEVEN") << QStringLiteral("Οι εκπτώσεις ενεργοποιήθηκαν.") << 0 << QStringLiteral("7") << 0;
    }
    void discountCodeDecidesWhatOpens()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(int, unlocked);
        QFETCH(QString, discount);
        QFETCH(int, logged);
        const test::CompanyFixture other = test::makeCompany(f.db(), QStringLiteral("Άλλη Ε.Π.Ε."), QStringLiteral("B"));
        codeRow("CompaniesUnlockDiscounts", QStringLiteral("OPEN"), f.a.company);
        codeRow("CompaniesUnlockDiscounts", QStringLiteral("SEVEN"), f.a.company, QStringLiteral("7"));
        codeRow("CompaniesUnlockDiscounts", QStringLiteral("USED"), f.a.company, {}, f.a.user);
        codeRow("CompaniesUnlockDiscounts", QStringLiteral("FOREIGN"), other.company);
        // The user may change neither prices nor discounts.
        s.Voucher_Sale_EditProductPrice = s.Voucher_Sale_EditProductDiscount = s.Voucher_Sale_EditSumDiscount = false;
        // The form is opened after the permissions were taken away. The check that follows shows
        // all four columns locked beforehand, so a column found open later was opened by the code.
        QPointer<TVouchers_Create_form> form = openForm();
        QVERIFY(!editable(form, VoucherLinesModel::Price) && !editable(form, VoucherLinesModel::Discount) && !editable(form, VoucherLinesModel::FinalPrice)
                && !editable(form, VoucherLinesModel::Discount1));
        // Messages told while the form was being opened are dropped, because the comparison below
        // wants exactly one.
        told.clear();
        const int logsBefore = logRows();
        form->discountDialogs.askCode = [&] { return std::optional<QString>(typed); };
        form->CheckPassToEnableDiscounts();
        QCOMPARE(told, QStringList{message});
        QCOMPARE(form->UnlockDiscountF9, unlocked);
        QCOMPARE(editable(form, VoucherLinesModel::Price), unlocked == 1);
        QCOMPARE(editable(form, VoucherLinesModel::Discount), unlocked == 1);
        QCOMPARE(editable(form, VoucherLinesModel::FinalPrice), unlocked == 1);
        QCOMPARE(editable(form, VoucherLinesModel::Discount1), unlocked == 1);
        // Both discount fields of the form follow the unlock, not the discount: with the code
        // SEVEN the document has 7 % while they remain read-only.
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("VoucherDiscount_Percentage"))->isReadOnly(), unlocked == 0);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("VoucherDiscount_Value"))->isReadOnly(), unlocked == 0);
        QCOMPARE(Money::fromVariant(form->documentSession()->value(QStringLiteral("voucher_discount"))), Money::fromVariant(discount));
        for (const auto &[own, second] : storedDiscounts())
            QCOMPARE(second, Money::fromVariant(discount));
        // A refused code leaves one log row and an accepted one leaves none.
        QCOMPARE(logRows() - logsBefore, logged);
        // The typed code never reaches the log.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Logs WHERE Log_Description LIKE :t"), {{QStringLiteral("t"), QLatin1Char('%') + typed + QLatin1Char('%')}}), 0);
        form->close();
    }

    void discountCodeIsNotAskedWhenItCannotApply_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<bool>("withParty");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("purchase document") << 2 << true << false;
        QTest::newRow("no customer") << 1 << false << false;
        QTest::newRow("prompt cancelled") << 1 << true << true;
    }
    void discountCodeIsNotAskedWhenItCannotApply()
    {
        QFETCH(int, side);
        QFETCH(bool, withParty);
        QFETCH(bool, cancel);
        codeRow("CompaniesUnlockDiscounts", QStringLiteral("OPEN"), f.a.company);
        QPointer<TVouchers_Create_form> form = openForm(side, withParty);
        int asked = 0;
        form->discountDialogs.askCode = [&] {
            // Counting the calls tells a check that stops before the prompt from one that stops
            // after it. The purchase document and the missing customer must give 0, the cancelled
            // prompt 1.
            ++asked;
            return cancel ? std::nullopt : std::optional<QString>(QStringLiteral("OPEN"));
        };
        told.clear();
        const int logsBefore = logRows();
        form->CheckPassToEnableDiscounts();
        QCOMPARE(asked, cancel ? 1 : 0);
        QVERIFY(told.isEmpty());
        QCOMPARE(form->UnlockDiscountF9, 0);
        QCOMPARE(logRows(), logsBefore);
        // Nothing called: the code is still unused.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CompaniesUnlockDiscounts WHERE CompanyUnlockDiscount_User_id > 0")), 0);
        form->close();
    }

    // The same save is tried twice with a 10 % line against a limit of 5 %. It is refused at first
    // and goes through once the discount code has been given, with the 10 % stored unchanged.
    void saveAfterTheUnlockSkipsThePerLineLimit()
    {
        codeRow("CompaniesUnlockDiscounts", QStringLiteral("OPEN"), f.a.company);
        s.MaxDiscountPerLine = QStringLiteral("5");
        QPointer<TVouchers_Create_form> form = openForm();
        form->documentSession()->setLineDiscount(0, Money(10));
        form->findChild<QPushButton *>(QStringLiteral("store"))->click();
        // The refused save must leave the form open, as the document is to be saved again from it.
        QVERIFY(form);
        // Only the first 20 characters are compared, enough to recognise the message about line
        // discounts. The list was not cleared, so the last entry is the one that belongs to this
        // click.
        QCOMPARE(told.last().left(20), QStringLiteral("Οι εκπτώσεις των γρα"));
        form->discountDialogs.askCode = [] { return std::optional<QString>(QStringLiteral("OPEN")); };
        form->CheckPassToEnableDiscounts();
        QCOMPARE(form->UnlockDiscountF9, 1);
        form->findChild<QPushButton *>(QStringLiteral("store"))->click();
        // Waits with the event loop running, since the form may be deleted only after the click
        // has returned.
        QTRY_VERIFY(!form);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetails WHERE voucherdetail_discountpercentage = 10")), 1);
    }

    // ---------------------------------------------------------------- posting code

    void postingCodeThroughTheForm_data()
    {
        QTest::addColumn<QVariant>("typed"); // invalid: the prompt cancelled
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("right code") << QVariant(QStringLiteral("P-1")) << true << QStringList();
        QTest::newRow("used code") << QVariant(QStringLiteral("P-USED")) << false << QStringList{QStringLiteral("Χρησιμοποιημένος κωδικός.")};
        QTest::newRow("code of another company") << QVariant(QStringLiteral("P-OTHER")) << false << QStringList{QStringLiteral("Λάθος κωδικός καταχώρησης.")};
        QTest::newRow("cancelled") << QVariant() << false << QStringList();
    }
    void postingCodeThroughTheForm()
    {
        QFETCH(QVariant, typed);
        QFETCH(bool, stored);
        QFETCH(QStringList, messages);
        const test::CompanyFixture other = test::makeCompany(f.db(), QStringLiteral("Άλλη Ε.Π.Ε."), QStringLiteral("B"));
        codeRow("CompaniesUnlockVouchers", QStringLiteral("P-1"), f.a.company);
        // This code has a user from the start, so the count of used codes begins at 1. It must be
        // 2 after a stored document and still 1 after a refused one.
        codeRow("CompaniesUnlockVouchers", QStringLiteral("P-USED"), f.a.company, {}, f.a.user);
        codeRow("CompaniesUnlockVouchers", QStringLiteral("P-OTHER"), other.company);
        // The need for a code is set per document code and shop. It is switched on for all of them
        // before the form opens.
        f.db().exec(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_NeedAuthCode = 1"));
        QPointer<TVouchers_Create_form> form = openForm();
        told.clear();
        int asked = 0;
        form->approvalDialogs.askCode = [&] {
            ++asked;
            return typed.isValid() ? std::optional<QString>(typed.toString()) : std::nullopt;
        };
        form->findChild<QPushButton *>(QStringLiteral("store"))->click();
        QCOMPARE(asked, 1);
        QCOMPARE(told, messages);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_Company_ID = :c"), {{QStringLiteral("c"), f.a.company}}), stored ? 1 : 0);
        // Only the right code is used up; the other company's code stays as it was.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM CompaniesUnlockVouchers WHERE CompanyUnlockVoucher_User_id > 0")), stored ? 2 : 1);
        // A stored document closes its form, which the test waits for; after a refusal or a cancel
        // the form is still there and must be closed here.
        if (stored)
            QTRY_VERIFY(!form);
        else
            form->close();
    }

    // ---------------------------------------------------------------- user switch

    void userSwitchFindsTheUserByNameAndSecret_data()
    {
        QTest::addColumn<QStringList>("answers"); // "name|secret", "-" for a cancel
        QTest::addColumn<bool>("switched");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("failuresLogged");
        QTest::newRow("right code") << QStringList{QStringLiteral("Μαρία|4321")} << true << 1 << 0;
        // The name is compared without regard to case, for accented Greek letters too: Ί matches
        // ί.
        QTest::newRow("name in another case") << QStringList{QStringLiteral("ΜΑΡΊΑ|4321")} << true << 1 << 0;
        // 9999 is the secret of the user with the same name in the other company. That it counts
        // as a failure shows that the search stays within the session's company.
        QTest::newRow("wrong code, then right") << QStringList{QStringLiteral("Μαρία|9999"), QStringLiteral("Μαρία|4321")} << true << 2 << 1;
        QTest::newRow("user without a secret") << QStringList{QStringLiteral("Νίκος|4321"), QStringLiteral("-")} << false << 2 << 1;
        QTest::newRow("cancelled") << QStringList{QStringLiteral("-")} << false << 1 << 0;
        // The fourth answer would be right, but it must not be asked for: the number of questions
        // stops at MaxAttempts and the document keeps its user.
        QTest::newRow("attempts run out") << QStringList{QStringLiteral("Μαρία|1"), QStringLiteral("Μαρία|2"), QStringLiteral("Μαρία|3"), QStringLiteral("Μαρία|4321")}
                                          << false << UserSwitch::MaxAttempts << UserSwitch::MaxAttempts;
    }
    void userSwitchFindsTheUserByNameAndSecret()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, switched);
        QFETCH(int, asked);
        QFETCH(int, failuresLogged);
        const qint64 maria = setSecret(otherUser(QStringLiteral("Μαρία")), QStringLiteral("4321"));
        otherUser(QStringLiteral("Νίκος"));
        // A user of another company with the same name and secret is never found.
        const test::CompanyFixture other = test::makeCompany(f.db(), QStringLiteral("Άλλη Ε.Π.Ε."), QStringLiteral("B"));
        f.db().exec(QStringLiteral("UPDATE Security_Users SET Security_User_username = 'Μαρία' WHERE Security_User_id = :u"), {{QStringLiteral("u"), other.user}});
        setSecret(other.user, QStringLiteral("9999"));

        QPointer<TVouchers_Create_form> form = openForm();
        // The switch works on a stored document, so one is saved first. The highest Voucher_id
        // below is then the document just stored.
        form->findChild<QPushButton *>(QStringLiteral("store"))->click();
        QTRY_VERIFY(!form);
        const qint64 voucher = f.db().scalar(QStringLiteral("SELECT MAX(Voucher_id) FROM Vouchers")).toLongLong();
        QVERIFY(voucher > 0);

        int n = 0;
        UserSwitchDialogs dialogs;
        dialogs.askUser = [&]() -> std::optional<std::pair<QString, QString>> {
            // The counter also rises past the end of the list, where value() gives "-". A loop
            // that asked too often would therefore end with a cancel and show up in the count.
            const QString a = answers.value(n++, QStringLiteral("-"));
            if (a == QLatin1String("-"))
                return std::nullopt;
            // The name is the part before the first bar and the secret is all that follows it.
            return std::make_pair(a.section(u'|', 0, 0), a.section(u'|', 1));
        };
        told.clear();
        dialogs.tell = [this](const QString &t) { told << t; };
        const int logsBefore = logRows();
        // Returns the id of the user found, or 0 when the prompt was cancelled or the attempts ran
        // out. The document's user is changed only in the first case.
        const qint64 found = UserSwitch::ChangeUserFromPass(f.db(), s, voucher, dialogs);
        QCOMPARE(n, asked);
        QCOMPARE(found, switched ? maria : 0);
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT voucher_User_ID FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), voucher}}).toLongLong(),
                 switched ? maria : f.a.user);
        // One row per failed answer, one for the switch; no secret in any of them.
        QCOMPARE(logRows() - logsBefore, failuresLogged + (switched ? 1 : 0));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Logs WHERE Log_Description LIKE '%4321%' OR Log_Description LIKE '%9999%'")), 0);
        if (failuresLogged > 0)
            QVERIFY(told.contains(QStringLiteral("Δεν βρέθηκε χρήστης, ξαναπροσπαθήστε!")));
    }

    void userSwitchRunsAfterTheSaveWhenTheParameterAsks()
    {
        const qint64 maria = setSecret(otherUser(QStringLiteral("Μαρία")), QStringLiteral("4321"));
        // Two rows are needed: this one makes the parameter known to the company, and the next one
        // gives it the value 1 for the user who saves.
        f.db().exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code) VALUES (:c, 'user', 'VoucherUserFromPass')"),
                    {{QStringLiteral("c"), f.a.company}});
        f.db().exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                                   " Security_UserParameter_Value1) VALUES (:u, 'VoucherUserFromPass', '1')"),
                    {{QStringLiteral("u"), f.a.user}});
        QPointer<TVouchers_Create_form> form = openForm();
        int asked = 0;
        form->userSwitchDialogs.askUser = [&] {
            ++asked;
            return std::optional<std::pair<QString, QString>>(std::make_pair(QStringLiteral("Μαρία"), QStringLiteral("4321")));
        };
        // The follow-up is started from the save's own callback with the id of the stored
        // document. The lambda captures the plain pointer, which hides the outer QPointer of the
        // same name.
        form->afterStore = [form = form.data()](qint64 id) { form->runFollowUp(id); };
        form->findChild<QPushButton *>(QStringLiteral("store"))->click();
        QTRY_VERIFY(!form);
        QCOMPARE(asked, 1);
        // Voucher_myMode = 0 picks the stored document and leaves out working headers.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT voucher_User_ID FROM Vouchers WHERE Voucher_myMode = 0")).toLongLong(), maria);
    }
};

// The moc file included below is needed because the class with Q_OBJECT is defined in a .cpp file.
KOVIRA_DB_TEST_MAIN(TestEntryDiscounts)
#include "tdb_entry_discounts.moc"
