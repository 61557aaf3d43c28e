// The users' barcode lists on the engine under test: a scan resolved among the company's
// products and stored one row per piece with its label and sound, the quantity prompt,
// deleting one's own rows only, and the barcode search's customer, product and document
// openers.
#include "core/model/session/Session.h"
#include "core/model/util/Sound.h"
#include "core/ui/frame/FormRegistry.h"
#include "documents/model/imports/BarcodeLists.h"
#include "documents/ui/imports/TBarcodeSearch_Form.h"
#include "documents/ui/imports/TBarcodes_form.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "stock/procedures/StockCount.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

using namespace kovira;
using namespace Qt::StringLiterals;
using namespace kovira::docs;
using namespace kovira::test;

namespace {

// Plays nothing and keeps the calls in order, so a test can compare the whole list; tone(440, 200)
// is kept as "440 Hz 200 ms".
struct RecordingSound : Sound {
    QStringList calls;
    void play(const QString &name) override { calls << name; }
    void tone(int hertz, int ms) override { calls << QStringLiteral("%1 Hz %2 ms").arg(hertz).arg(ms); }
};

// The cards the openers open: stand-ins that keep what they were opened on (the cards
// have tests of their own).
class CardStandIn : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Keeps the id as a dynamic property that searchOpensByBarcode reads back. Nothing in this
    // class sets Customer_id, so for a customer that property has to be set on the widget from
    // outside.
    Q_INVOKABLE void openProduct(qint64 id) { setProperty("Product_id", id); }
};

} // namespace

// The slots share the fixture members below, and QTest calls init() before each test function and
// each data row, so no case depends on rows left by the one before.
class BarcodeListsTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    // Rebuilt in init() from the fixture's user and company; the lists and forms under test take
    // it together with the database.
    Session session;
    CompanyFixture other;
    // The two ids differ in company: otherProduct belongs to the second company, while otherUser
    // is a second user of the fixture's own company. The second company's user is other.user.
    qint64 otherProduct = 0, otherUser = 0;

    // The column name is spliced into the SQL because an identifier cannot be bound, so pass fixed
    // column names only. The value is bound, which lets a barcode such as AB%_9 be stored as it
    // stands.
    void barcode(qint64 product, const QString &column, const QString &value)
    {
        f.db().exec(QStringLiteral("UPDATE Products SET %1 = :v WHERE product_id = :p").arg(column), {{QStringLiteral("v"), value}, {QStringLiteral("p"), product}});
    }
    // Counts a user's rows whatever their product or used mark.
    qint64 rows(qint64 user)
    {
        return f.count(QStringLiteral("SELECT COUNT(*) FROM Barcodes WHERE Barcode_User_id = :u"), {{QStringLiteral("u"), user}});
    }

private slots:
    void initTestCase()
    {
        // Runs once, before the first init(). The registry is global, so the replacements hold for
        // the whole run. The lambda keeps the card name as a pointer, which stays valid because it
        // points to a string literal.
        for (const char *card : {"Tcustomers_edit_form", "Tsuppliers_edit_form", "Tproducts_edit_form"})
            FormRegistry::global().replace(QLatin1String(card), [card](QWidget *parent) -> QWidget * {
                auto *w = new CardStandIn(parent);
                w->setObjectName(QLatin1String(card));
                return w;
            });
    }

    void init()
    {
        // Must come first: the session and the inserts below use the ids it creates.
        f.setUp();
        session = Session();
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
        session.Username = QStringLiteral("admin_P");
        // The values are picked to collide. 520100 is a prefix of 5201001, so a prefix search for
        // it meets two products. ABX and AB%_9 differ where a typed % or _ would act as a
        // wildcard, so a pattern that is not escaped gives a different answer.
        barcode(f.product1, QStringLiteral("Product_BarCode"), QStringLiteral("520100"));
        barcode(f.product2, QStringLiteral("Product_BarCode"), QStringLiteral("5201001"));
        barcode(f.product2, QStringLiteral("Product_SupplierBarCode1"), QStringLiteral("ABX"));
        barcode(f.component, QStringLiteral("Product_SupplierBarCode2"), QStringLiteral("AB%_9"));
        other = makeCompany(f.db(), QStringLiteral("Άλλη Ε.Π.Ε."), QStringLiteral("Q"));
        otherProduct = insertId(f.db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, Product_BarCode) VALUES (:c, 'X1', '999111')"
                                                       " RETURNING product_id"),
                                {{QStringLiteral("c"), other.company}});
        otherUser = insertId(f.db(), QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                                    " VALUES (:c, 'giorgos', 'x') RETURNING Security_User_id"),
                             {{QStringLiteral("c"), f.co.company}});
    }

    // In these rows search 0 takes in supplier barcodes and prefixes, while search 1 needs the
    // whole main barcode. Choice 0 stores one piece without asking and choice 1 asks for the
    // quantity.
    void scanResolvesStoresLabelsAndSounds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("search");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("answers"); // "<cancel>" cancels the prompt
        QTest::addColumn<QString>("label");
        // "0" stands for no product found and "-1" for more than one; P1, P2 and C1 are turned
        // into fixture ids in the test.
        QTest::addColumn<QString>("product"); // code, "0" or "-1"
        QTest::addColumn<int>("stored");
        QTest::addColumn<QStringList>("sounds");
        const QStringList none;
        QTest::newRow("exact match") << "5201001" << 0 << 0 << none << "ΥΠΑΡΧΕΙ" << "P2" << 1 << none;
        // An exact match does not win over a longer barcode with the same beginning: 520100 also
        // begins 5201001, so the scan is ambiguous and stores nothing. With search 1, in the next
        // row, the same text gives P1.
        QTest::newRow("prefix of two, one of them exact") << "520100" << 0 << 0 << none << "ΠΑΡΑΠΑΝΩ ΑΠΟ 1" << "-1" << 0 << QStringList{u"APPGPFAULT"_s};
        QTest::newRow("main barcode only, whole") << "520100" << 1 << 0 << none << "ΥΠΑΡΧΕΙ" << "P1" << 1 << none;
        QTest::newRow("main barcode only, a prefix") << "52010" << 1 << 0 << none << "ΔΕΝ ΥΠΑΡΧΕΙ" << "0" << 0 << QStringList{u"Close"_s};
        QTest::newRow("main barcode only ignores supplier barcodes") << "AB%_9" << 1 << 0 << none << "ΔΕΝ ΥΠΑΡΧΕΙ" << "0" << 0 << QStringList{u"Close"_s};
        // Read as a wildcard, AB% would match ABX as well and give "-1"; taken literally it is a
        // prefix of AB%_9 alone.
        QTest::newRow("typed % is literal") << "AB%" << 0 << 0 << none << "ΥΠΑΡΧΕΙ" << "C1" << 1 << none;
        // As a wildcard, A_X would match ABX on product 2.
        QTest::newRow("typed _ is literal") << "A_X" << 0 << 0 << none << "ΔΕΝ ΥΠΑΡΧΕΙ" << "0" << 0 << QStringList{u"Close"_s};
        QTest::newRow("another company's product") << "999111" << 0 << 0 << none << "ΔΕΝ ΥΠΑΡΧΕΙ" << "0" << 0 << QStringList{u"Close"_s};
        // The empty answer and "2,5" are not whole numbers, so the prompt comes back; the third
        // answer, 3, stores three rows.
        QTest::newRow("quantity asked until whole") << "5201001" << 0 << 1 << QStringList{u""_s, u"2,5"_s, u"3"_s} << "ΥΠΑΡΧΕΙ" << "P2" << 3 << none;
        // 0 and -4 are whole numbers, so they end the prompt at once. The product is still
        // resolved and labelled, but no row is written.
        QTest::newRow("quantity 0 stores nothing") << "5201001" << 0 << 1 << QStringList{u"0"_s} << "ΥΠΑΡΧΕΙ" << "P2" << 0 << none;
        QTest::newRow("negative quantity stores nothing") << "5201001" << 0 << 1 << QStringList{u"-4"_s} << "ΥΠΑΡΧΕΙ" << "P2" << 0 << none;
        QTest::newRow("cancel stores nothing") << "5201001" << 0 << 1 << QStringList{u"x"_s, u"<cancel>"_s} << "ΥΠΑΡΧΕΙ" << "P2" << 0 << none;
    }
    void scanResolvesStoresLabelsAndSounds()
    {
        QFETCH(QString, text);
        QFETCH(int, search);
        QFETCH(int, choice);
        QFETCH(QStringList, answers);
        QFETCH(QString, label);
        QFETCH(QString, product);
        QFETCH(int, stored);
        QFETCH(QStringList, sounds);
        BarcodeList list(f.db(), session);
        RecordingSound sound;
        list.sound = &sound;
        int asked = 0;
        // Hands out the answers in order. Past the end it cancels, so a scan that asks too often
        // stops instead of looping, and the count of prompts at the end of the test shows the
        // difference.
        list.askQuantity = [&]() -> std::optional<QString> {
            const QString a = answers.value(asked++, u"<cancel>"_s);
            return a == u"<cancel>" ? std::nullopt : std::optional<QString>(a);
        };
        const BarcodeScanResult r = list.scan(text, BarcodeList::Search(search), BarcodeList::QuantityChoice(choice));
        QCOMPARE(r.label, label);
        // Anything but the three product codes is read as a number, which gives 0 or -1.
        const qint64 want = product == u"P1" ? f.product1 : product == u"P2" ? f.product2 : product == u"C1" ? f.component : product.toLongLong();
        QCOMPARE(qint64(r.product), want);
        QCOMPARE(r.stored, stored);
        // The returned figure is checked against the table too, so a scan cannot report rows that
        // it did not write.
        QCOMPARE(rows(f.co.user), qint64(stored));
        QCOMPARE(sound.calls, sounds);
        // The stored rows must carry the resolved product and start as unused.
        if (stored > 0)
            QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Barcodes WHERE Barcode_Product_id = :p AND Barcode_Used = 0"), {{QStringLiteral("p"), want}}),
                     qint64(stored));
        // Holds both ways: each listed answer was asked for, and rows with an empty list never
        // prompted.
        QCOMPARE(asked, int(answers.size()));
    }

    void emptyTextDoesNothing()
    {
        BarcodeList list(f.db(), session);
        RecordingSound sound;
        list.sound = &sound;
        // Empty text is not treated as an unknown barcode, which would give a label and play
        // "Close".
        QVERIFY(list.scan(QString(), BarcodeList::AllBarcodes, BarcodeList::EveryScanOne).label.isEmpty());
        QVERIFY(sound.calls.isEmpty());
    }

    void deletingTouchesTheUsersOwnRowsOnly()
    {
        BarcodeList list(f.db(), session);
        proc::InsertBarcodes(f.db(), {.User_ID = f.co.user, .Product_id = f.product1, .Quantity = 2});
        proc::InsertBarcodes(f.db(), {.User_ID = otherUser, .Product_id = f.product2, .Quantity = 2});
        // The lowest id of each user picks one of that user's two rows.
        const qint64 theirs = f.count(QStringLiteral("SELECT MIN(Barcode_id) FROM Barcodes WHERE Barcode_User_id = :u"), {{QStringLiteral("u"), otherUser}});
        const qint64 mine = f.count(QStringLiteral("SELECT MIN(Barcode_id) FROM Barcodes WHERE Barcode_User_id = :u"), {{QStringLiteral("u"), f.co.user}});
        // The result is the number of rows deleted. It is 0 here although the row exists and its
        // user is in the same company.
        QCOMPARE(list.deleteOne(theirs), 0);
        QCOMPARE(list.deleteOne(mine), 1);
        QCOMPARE(list.count(), 1);
        // One of the user's two rows went with deleteOne, so clear() has one left to remove.
        QCOMPARE(list.clear(), 1);
        QCOMPARE(rows(f.co.user), 0);
        QCOMPARE(rows(otherUser), 2);
        // Another company's user cannot be given a list of this company's products.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::InsertBarcodes(f.db(), {.User_ID = other.user, .Product_id = f.product1, .Quantity = 1}));
    }

    void listsShowTheLatestAndTheUnused()
    {
        BarcodeList list(f.db(), session);
        // The rows are inserted as P2, P2, P1 and the lowest id, a P2, is then marked used. The
        // two lists below reach the same codes by different rules: latest(2) takes the two newest
        // rows, problems() the two unused ones. Both give the newest first.
        proc::InsertBarcodes(f.db(), {.User_ID = f.co.user, .Product_id = f.product2, .Quantity = 2});
        proc::InsertBarcodes(f.db(), {.User_ID = f.co.user, .Product_id = f.product1, .Quantity = 1});
        f.db().exec(QStringLiteral("UPDATE Barcodes SET Barcode_Used = 1 WHERE Barcode_id = (SELECT MIN(Barcode_id) FROM Barcodes)"));
        QSqlQuery &latest = list.latest(2);
        QStringList codes;
        while (latest.next())
            codes << latest.value(2).toString();
        QCOMPARE(codes, (QStringList{u"P1"_s, u"P2"_s}));
        QSqlQuery &problems = list.problems();
        // The same string list is reused, so the codes of the first query have to go before the
        // second is read.
        codes.clear();
        while (problems.next())
            codes << problems.value(2).toString();
        QCOMPARE(codes, (QStringList{u"P1"_s, u"P2"_s}));
        QCOMPARE(BarcodeList::caption(u"maria"_s, 7), u" Barcodes Χρήστη  [maria]  -  [7]"_s);
    }

    // The text keeps its length: 5201234567890 loses its last 0 and gains one in front, giving
    // 0520123456789. A single 7 becomes 0, empty text stays empty, and a setting of "0" or ""
    // leaves the text alone.
    void addZeroRemoveLast_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("passed");
        QTest::newRow("13 characters") << "5201234567890" << "1" << "0520123456789";
        QTest::newRow("setting off") << "5201234567890" << "0" << "5201234567890";
        QTest::newRow("setting empty") << "5201234567890" << "" << "5201234567890";
        QTest::newRow("one character") << "7" << "1" << "0";
        QTest::newRow("empty text") << "" << "1" << "";
    }
    void addZeroRemoveLast()
    {
        QFETCH(QString, text);
        QFETCH(QString, setting);
        QFETCH(QString, passed);
        QCOMPARE(barCodeAddZeroRemoveLast(text, setting), passed);
    }

    // The kind is the id of the dialog's radio button: 0 for a customer, 1 for a product, 2 for a
    // document.
    void searchOpensByBarcode_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QString>("card"); // the stand-in's id property
        const QString none = QStringLiteral("Δεν βρέθηκε εγγραφή με τα συγκεκριμένα στοιχεία.");
        QTest::newRow("customer") << 0 << "C-2001" << true << "" << "Customer_id";
        QTest::newRow("customer, case folded") << 0 << "c-2001" << true << "" << "Customer_id";
        QTest::newRow("another company's customer") << 0 << "C-9001" << false << none << "";
        // As a pattern C-% would match C-2001, so finding nothing shows that the text is compared
        // literally.
        QTest::newRow("customer, unknown") << 0 << "C-%" << false << none << "";
        QTest::newRow("product by its main barcode") << 1 << "520100" << true << "" << "Product_id";
        QTest::newRow("product by a supplier barcode") << 1 << "AB%_9" << true << "" << "Product_id";
        // Unlike a scan over all barcodes, the search needs a whole barcode: 5201 begins two of
        // them and opens nothing.
        QTest::newRow("product, a prefix is not a barcode") << 1 << "5201" << false << none << "";
        QTest::newRow("another company's product") << 1 << "999111" << false << none << "";
        QTest::newRow("document, unknown") << 2 << "424242" << false << "Δεν βρέθηκε παραστατικό με αυτό το barcode." << "";
    }
    void searchOpensByBarcode()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, opened);
        QFETCH(QString, told);
        QFETCH(QString, card);
        f.db().exec(QStringLiteral("UPDATE Customers SET Customer_BarCode = 'C-2001' WHERE Customer_id = :c"), {{QStringLiteral("c"), f.customer}});
        // Gives the second company a customer whose barcode does exist, so the row that looks for
        // C-9001 fails because of the company and not for want of data.
        addParty(f.db(), other.company, other.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Ξ1")}, {QStringLiteral("Customer_BarCode"), QStringLiteral("C-9001")}});
        launch::OpenContext ctx;
        QStringList said;
        // Collects the messages in place of showing them, so they can be compared afterwards.
        ctx.inform = [&said](const QString &s) { said << s; };
        SharedOpeners openers(f.db(), session, ctx);
        // The instance is shared by the whole program but points to a local here, so it has to be
        // set before the dialog is used and cleared before the function ends.
        SharedOpeners::setInstance(&openers);
        TBarcodeSearch_Form dialog(f.db(), session);
        dialog.show();
        // The kind is chosen before Return is pressed, because Return is what starts the search.
        dialog.RadioGroup->button(kind)->click();
        dialog.barcode->setText(text);
        QTest::keyClick(dialog.barcode, Qt::Key_Return);
        // Cleared ahead of the checks: a failing QCOMPARE returns from the function at once and
        // would leave the instance pointing to a destroyed object.
        SharedOpeners::setInstance(nullptr);
        QCOMPARE(said, told.isEmpty() ? QStringList() : QStringList{told});
        QCOMPARE(dialog.result() == QDialog::Accepted, opened);
        // The box is emptied whether or not something was opened, ready for the next barcode.
        QVERIFY(dialog.barcode->text().isEmpty());
        qint64 openedOn = 0;
        // The opened card is not handed back to the test, so it is looked for among the top-level
        // widgets by its type. deleteLater() keeps it from staying around for the rows that
        // follow.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<CardStandIn *>(w)) {
                openedOn = w->property(card.toLatin1().constData()).toLongLong();
                w->deleteLater();
            }
        // Of the product rows that open a card, 520100 belongs to product 1 and AB%_9 to the
        // component.
        const qint64 expected = card.isEmpty() ? 0 : (kind == 0 ? f.customer : (text == u"520100" ? f.product1 : f.component));
        QCOMPARE(openedOn, expected);
    }

    void scanWindowShowsTheLabel()
    {
        TBarcodes_form form(f.db(), session);
        RecordingSound sound;
        // Set before the first scan, so both scans are recorded. The first finds its product and
        // plays nothing, which leaves one "Close" from the second.
        form.list()->sound = &sound;
        form.show();
        form.InsertBarcode->setText(u"5201001"_s);
        QTest::keyClick(form.InsertBarcode, Qt::Key_Return);
        QCOMPARE(form.BarcodeCheck_label->text(), u"ΥΠΑΡΧΕΙ"_s);
        QCOMPARE(form.BarcodesCount->text(), u"1"_s);
        QVERIFY(form.InsertBarcode->text().isEmpty());
        // No barcode of the fixture begins with 000.
        form.InsertBarcode->setText(u"000"_s);
        QTest::keyClick(form.InsertBarcode, Qt::Key_Return);
        QCOMPARE(form.BarcodeCheck_label->text(), u"ΔΕΝ ΥΠΑΡΧΕΙ"_s);
        QCOMPARE(sound.calls, QStringList{u"Close"_s});
        // The grid is checked after a refresh and shows the one row stored by the first scan; the
        // failed scan added none.
        form.refresh();
        QCOMPARE(form.problemGrid->model()->rowCount(), 1);
        // deleteFocused() works on the grid's focused row, so the focus is set first.
        form.problemGrid->setFocusedRow(0);
        form.deleteFocused(form.problemGrid);
        QCOMPARE(form.list()->count(), 0);
    }
};

// The .moc file is included below because the Q_OBJECT classes are declared in this .cpp and not
// in a header.
KOVIRA_DB_TEST_MAIN(BarcodeListsTest)
#include "tdb_barcode_lists.moc"
