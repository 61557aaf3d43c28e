// The product card without widgets: the store's checks in order, the enabling rule,
// code numbering, concurrent stores and the delete.
#include "core/ui/dialogs/MessageBox.h"
#include "core/types/Money.h"
#include "products/procedures/ProductProcedures.h"
#include "products/model/ProductStoreChecks.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

namespace {

// The message boxes a card showed, answered with `answer`.
struct Shown {
    // The main texts in the order shown. `captions` grows in step with it, so the same index in
    // both lists belongs to one box.
    QStringList big;
    QStringList captions;
    // Read when a box is shown, not when attach() is called, so a test may change it up to that
    // moment.
    int answer = mrOk;
    // The callback keeps a pointer to this object, so a Shown has to outlive the card it is
    // attached to. The tests declare it before the card, and locals are destroyed in reverse
    // order.
    void attach(ProductCard &card)
    {
        card.messageBox = [this](const QString &c, const QString &b, const QString &, bool, bool, bool, const QString &) {
            captions << c;
            big << b;
            return answer;
        };
    }
};

} // namespace

// Apart from the check of the step order, each test builds its cards with card(), drives them
// through startNew() or open(), and compares what comes out: the outcome of store(), the boxes
// gathered in a Shown, or the rows and counters in the database. The replaced callback answers
// each box at once, so nothing waits for a user. The cards of one test share the fixture's
// database, which is how two of them can compete for a code or a row.
class TestProductCard : public QObject {
    Q_OBJECT
    ProductFixture f;

    // The recorder is attached before prepare(), so a box shown from there on is caught too.
    // `offline` is passed to the session, and the card learns it from there.
    std::unique_ptr<ProductCard> card(const CompanyFixture &c, Shown &shown, bool offline = false)
    {
        auto k = std::make_unique<ProductCard>(f.db(), f.session(c, 1, offline));
        shown.attach(*k);
        k->prepare();
        return k;
    }
    // Reads the stored row, not the card's value, so a comparison shows what reached the database.
    QString code(qint64 id)
    {
        return f.db().scalar(QStringLiteral("SELECT product_code FROM Products WHERE product_id = :id"), {{QStringLiteral("id"), id}}).toString();
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so tests can
    // expect the first code to be 000001 and counters to start from 0.
    void init() { f.setUp(); }

    // The first rows each fill in one field more than the row before, so the expected message
    // moves on to the next check. An empty message means that the store must succeed.
    void storeOfANewProduct_showsTheFirstRefusalOnly_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QVariant>("category");
        QTest::addColumn<QVariant>("measure");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("message");
        // An invalid QVariant stands for a category or unit that was not chosen.
        const QVariant none;
        // Four fields would fail here, yet the code's message alone is expected: the first refusal
        // ends the store.
        QTest::newRow("everything missing") << "" << none << none << "" << "" << "Δεν έχει συμπληρωθεί ο κωδικός.";
        QTest::newRow("no category") << "N1" << none << none << "" << "" << "Δεν έχει συμπληρωθεί η κατηγορία προϊόντος.";
        QTest::newRow("no unit") << "N1" << QVariant(10) << none << "" << "" << "Δεν έχει συμπληρωθεί η μον.μέτησης του προϊόντος.";
        QTest::newRow("no description") << "N1" << QVariant(10) << QVariant(1) << "" << ""
                                        << "Δεν έχει συμπληρωθεί η περιγραφή του προϊόντος.";
        // Barcode 2009 is free, so the code is the one thing that clashes. The next row turns this
        // round: N1 is free and barcode 2001 is taken.
        QTest::newRow("another product's code") << "OLD-1" << QVariant(10) << QVariant(1) << "Καινούργιο" << "2009"
                                                << "Βρέθηκε προϊόν με ίδιο κωδικό. Εισάγετε νέα στοιχεία.";
        QTest::newRow("another product's barcode") << "N1" << QVariant(10) << QVariant(1) << "Καινούργιο" << "2001"
                                                   << "Βρέθηκε προϊόν με ίδιο BarCode Συστήματος.";
        // In an SQL LIKE the underscore matches any one character, so OLD_1 would find OLD-1 if
        // the code were used as a pattern. The store must go through, as it must for OLD% in the
        // next row.
        QTest::newRow("a code like another's is no match") << "OLD_1" << QVariant(10) << QVariant(1) << "Καινούργιο" << "2009" << "";
        QTest::newRow("a code with a percent is no pattern") << "OLD%" << QVariant(10) << QVariant(1) << "Καινούργιο" << "2009" << "";
    }
    void storeOfANewProduct_showsTheFirstRefusalOnly()
    {
        QFETCH(QString, code);
        QFETCH(QVariant, category);
        QFETCH(QVariant, measure);
        QFETCH(QString, title);
        QFETCH(QString, barcode);
        QFETCH(QString, message);
        // The product that the clashing rows run into, by its code OLD-1 or its barcode 2001.
        f.product(f.a, QStringLiteral("OLD-1"), QStringLiteral("Παλιό"), {{QStringLiteral("Product_BarCode"), QStringLiteral("2001")}});
        Shown shown;
        auto k = card(f.a, shown);
        k->startNew();
        // startNew() has already proposed a code and set a unit, so the rows' empty values must be
        // written over them. Without that, the "everything missing" and "no unit" rows would not
        // reach their messages.
        k->setValue(QStringLiteral("product_code"), code);
        k->setValue(QStringLiteral("product_productcategory_id"), category);
        k->setValue(QStringLiteral("product_measures_id"), measure);
        k->setValue(QStringLiteral("product_title"), title);
        k->setValue(QStringLiteral("Product_BarCode"), barcode);
        const StoreOutcome outcome = k->store();
        if (message.isEmpty()) {
            QCOMPARE(outcome, StoreOutcome::Stored);
            QCOMPARE(shown.big, QStringList());
            return;
        }
        QCOMPARE(outcome, StoreOutcome::Refused);
        // Comparing the whole list also proves that no second box followed the first.
        QCOMPARE(shown.big, QStringList{message});
        QCOMPARE(shown.captions, QStringList{ProductStoreChecks::caption()});
        // A refusal leaves the card on its unsaved new row with the typed values, so the user can
        // correct them and store again.
        QCOMPARE(k->state(), RowState::New);
        QCOMPARE(k->value(QStringLiteral("product_title")).toString(), title);
    }

    // The whole list is compared, so a step added, dropped or moved fails here.
    // RebuildDescriptions has to come before NoDescription, so that the description is tested
    // after it was rebuilt, and the three searches for another product come last.
    void storeChecks_runInTheirFixedOrder()
    {
        using S = ProductStoreChecks::Step;
        QCOMPARE(ProductStoreChecks::order(),
                 (QList<S>{S::EmptyCode, S::NoCategory, S::NoMeasure, S::RebuildDescriptions, S::NoDescription, S::SameCode,
                           S::SameBarcode, S::SameProduct}));
    }

    // A product like an existing one is a question, not a refusal: the same box appears in both
    // rounds, and the answer decides whether the row is stored. The "no" round stores nothing, so
    // the "yes" round starts from the same products.
    void sameProduct_asksAndOnlyYesStores()
    {
        f.product(f.a, QStringLiteral("P1"), QStringLiteral("Τραπέζι"));
        for (const int answer : {int(mrNo), int(mrYes)}) {
            Shown shown;
            shown.answer = answer;
            auto k = card(f.a, shown);
            k->startNew();
            // The answer's number makes the code, so it differs from round to round and the code
            // check stays quiet. The title is the one P1 already has.
            k->setValue(QStringLiteral("product_code"), QStringLiteral("P%1").arg(answer));
            k->setValue(QStringLiteral("product_productcategory_id"), 10);
            k->setValue(QStringLiteral("product_title"), QStringLiteral("Τραπέζι"));
            const StoreOutcome outcome = k->store();
            QCOMPARE(shown.big, QStringList{QStringLiteral("Επιθυμείτε να προχωρήσει η καταχώρηση;")});
            QCOMPARE(outcome, answer == mrYes ? StoreOutcome::Stored : StoreOutcome::Refused);
        }
    }

    // A stored product must not be stopped by its own code. The code is compared with other
    // products' when it differs from the one the row was opened with.
    void codeChecks_runOnlyForAChangedCode()
    {
        const qint64 p = f.product(f.a, QStringLiteral("K1"), QStringLiteral("Ένα"));
        f.product(f.a, QStringLiteral("K2"), QStringLiteral("Δύο"));
        Shown shown;
        auto k = card(f.a, shown);
        QVERIFY(k->open(p));
        k->setValue(QStringLiteral("product_code"), QStringLiteral("K2"));
        QCOMPARE(k->store(), StoreOutcome::Refused);
        k->setValue(QStringLiteral("product_code"), QStringLiteral("K1")); // back to its own
        QCOMPARE(k->store(), StoreOutcome::Stored);
        // One box over two stores: the refusal for K2. The store with K1 showed nothing.
        QCOMPARE(shown.big.size(), 1);
    }

    // An emptied barcode counts as a changed value and is compared like any other. K2 was created
    // without a barcode, so the empty one is found there and the store is refused.
    void clearingABarcode_isRefusedWhileAnotherProductHasNone()
    {
        const qint64 p = f.product(f.a, QStringLiteral("K1"), QStringLiteral("Ένα"), {{QStringLiteral("Product_BarCode"), QStringLiteral("111")}});
        f.product(f.a, QStringLiteral("K2"), QStringLiteral("Δύο"));
        Shown shown;
        auto k = card(f.a, shown);
        QVERIFY(k->open(p));
        k->setValue(QStringLiteral("Product_BarCode"), QString());
        QCOMPARE(k->store(), StoreOutcome::Refused);
        QCOMPARE(shown.big, QStringList{QStringLiteral("Βρέθηκε προϊόν με ίδιο BarCode Συστήματος.")});
    }

    // Each row gives the rights, the connection and the card's state, with the letters of the
    // actions expected to be enabled. "shown" is a card that was prepared but has no row yet. For
    // example, with all rights a new row enables Store alone ("S"), and a row being read enables
    // all four ("NDRS").
    void enablingRule_data()
    {
        QTest::addColumn<bool>("mayNew");
        QTest::addColumn<bool>("mayDelete");
        QTest::addColumn<bool>("mayStore");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("enabled"); // N D R S: new, delete, refresh, store
        // Without a row there is nothing to delete, refresh or store, so New is the one action
        // left even with all rights.
        QTest::newRow("all rights, shown") << true << true << true << false << "shown" << "N";
        QTest::newRow("all rights, new") << true << true << true << false << "new" << "S";
        QTest::newRow("all rights, read") << true << true << true << false << "read" << "NDRS";
        QTest::newRow("no store right, new") << true << true << false << false << "new" << "";
        QTest::newRow("no store right, read") << true << true << false << false << "read" << "NDR";
        QTest::newRow("no delete right, read") << true << false << true << false << "read" << "NRS";
        QTest::newRow("no new right, shown") << false << true << true << false << "shown" << "";
        // Offline outweighs the rights: all three are granted, yet Refresh alone remains. The last
        // row shows that Refresh needs none of these rights.
        QTest::newRow("offline, read") << true << true << true << true << "read" << "R";
        QTest::newRow("offline, new") << true << true << true << true << "new" << "";
        QTest::newRow("no rights, read") << false << false << false << false << "read" << "R";
    }
    void enablingRule()
    {
        QFETCH(bool, mayNew);
        QFETCH(bool, mayDelete);
        QFETCH(bool, mayStore);
        QFETCH(bool, offline);
        QFETCH(QString, state);
        QFETCH(QString, enabled);
        const qint64 p = f.product(f.a, QStringLiteral("E1"), QStringLiteral("Ένα"));
        // The rights are written before the card and its session are made, so they are in place
        // when the card is prepared.
        f.grant(f.a.user, f.rightNew, mayNew);
        f.grant(f.a.user, f.rightDelete, mayDelete);
        f.grant(f.a.user, f.rightStore, mayStore);
        Shown shown;
        auto k = card(f.a, shown, offline);
        if (state == QLatin1String("new"))
            k->startNew();
        else if (state == QLatin1String("read"))
            QVERIFY(k->open(p));
        // The letters are added in the same order as in the data's `enabled` strings. One
        // comparison then covers all four actions and shows which of them differ.
        QString got;
        if (k->isEnabled(CardAction::New))
            got += u'N';
        if (k->isEnabled(CardAction::Delete))
            got += u'D';
        if (k->isEnabled(CardAction::Refresh))
            got += u'R';
        if (k->isEnabled(CardAction::Store))
            got += u'S';
        QCOMPARE(got, enabled);
    }

    // Starting a product only proposes the next numbers and a store takes them. Two cards may
    // therefore show the same code, and the second store has to move on to the next free one by
    // itself.
    void twoProductsStartedTogether_areStoredWithDistinctCodes()
    {
        Shown s1, s2;
        auto one = card(f.a, s1);
        auto two = card(f.a, s2);
        one->startNew();
        two->startNew();
        // Both cards show 000001, which proves that startNew() did not advance the counter.
        QCOMPARE(one->value(QStringLiteral("product_code")).toString(), QStringLiteral("000001"));
        QCOMPARE(two->value(QStringLiteral("product_code")).toString(), QStringLiteral("000001"));
        QCOMPARE(one->value(QStringLiteral("Product_BarCode")).toString(), two->value(QStringLiteral("Product_BarCode")).toString());
        for (ProductCard *k : {one.get(), two.get()}) {
            k->setValue(QStringLiteral("product_productcategory_id"), 10);
            k->setValue(QStringLiteral("product_title"), QStringLiteral("Προϊόν %1").arg(quintptr(k) % 1000));
        }
        QCOMPARE(one->store(), StoreOutcome::Stored);
        QCOMPARE(two->store(), StoreOutcome::Stored);
        QCOMPARE(code(one->productId()), QStringLiteral("000001"));
        // The second card still held 000001, which the first had stored by then, so its store
        // replaced it with 000002.
        QCOMPARE(code(two->productId()), QStringLiteral("000002"));
        QVERIFY(one->value(QStringLiteral("Product_BarCode")).toString() != two->value(QStringLiteral("Product_BarCode")).toString());
        // The barcode is twelve digits and an EAN check digit. For 200000000002 the weights 1 and
        // 3 alternate from the left: 2×1 + 2×3 = 8, and 2 more make 10, so the whole barcode is
        // 2000000000022.
        QCOMPARE(two->value(QStringLiteral("Product_BarCode")).toString(), QStringLiteral("200000000002%1").arg(*reference::eanCheckDigit(QStringLiteral("200000000002"))));
        QCOMPARE(f.counter(f.codeNumbering), 2);
        QCOMPARE(f.counter(f.barcodeNumbering), 2);
        // The new number is given without a box on either card. A reader of the card's value after
        // the store sees the number that was stored.
        QCOMPARE(s1.big + s2.big, QStringList());
    }

    // The code and the barcode are numbered separately: typing over one proposal leaves its
    // counter where it was, while the untouched proposal still takes its number.
    void aGeneratedCodeTypedOver_leavesItsCounterAlone()
    {
        Shown shown;
        auto k = card(f.a, shown);
        k->startNew();
        k->setValue(QStringLiteral("product_code"), QStringLiteral("ΔΙΚΟΣ-ΜΟΥ"));
        k->setValue(QStringLiteral("product_productcategory_id"), 10);
        k->setValue(QStringLiteral("product_title"), QStringLiteral("Χειροκίνητο"));
        QCOMPARE(k->store(), StoreOutcome::Stored);
        QCOMPARE(code(k->productId()), QStringLiteral("ΔΙΚΟΣ-ΜΟΥ"));
        QCOMPARE(f.counter(f.codeNumbering), 0);
        QCOMPARE(f.counter(f.barcodeNumbering), 1); // the barcode was left as generated
    }

    // The letters at the start choose the series, and what follows them is replaced by the series'
    // own form. "ΣΚ-" and "ΣΚ.12" therefore both become ΣΚ-0001, and the typed 12 is not used as a
    // number.
    void codeButton_takesTheSeriesOfThePrefixOnce_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("letters and a dash") << "ΣΚ-" << "ΣΚ-0001";
        QTest::newRow("letters, a dot and digits") << "ΣΚ.12" << "ΣΚ-0001";
    }
    void codeButton_takesTheSeriesOfThePrefixOnce()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Shown shown;
        auto k = card(f.a, shown);
        k->startNew();
        // The prefix has to be in the field before generateCode(), which takes the series from it.
        // The code proposed by startNew() is overwritten here.
        k->setValue(QStringLiteral("product_code"), typed);
        k->generateCode();
        QCOMPARE(k->value(QStringLiteral("product_code")).toString(), stored);
        k->setValue(QStringLiteral("product_productcategory_id"), 10);
        k->setValue(QStringLiteral("product_title"), QStringLiteral("Σκελετός"));
        QCOMPARE(k->store(), StoreOutcome::Stored);
        QCOMPARE(code(k->productId()), stored);
        // has_clicked must read false after the store. The second store below then keeps the code.
        QCOMPARE(k->has_clicked, false);
        // A later store of the same product keeps its code and takes nothing.
        k->setValue(QStringLiteral("product_title"), QStringLiteral("Σκελετός μαύρος"));
        QCOMPARE(k->store(), StoreOutcome::Stored);
        QCOMPARE(code(k->productId()), stored);
        // Still 1 after the button and two stores: the series gave out a single number.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT CodePrefix_LastUsed FROM codesPrefixes WHERE CodePrefix_BeginWith = 'ΣΚ'")).toInt(), 1);
    }

    // A failed numbering does not stop startNew(). It shows one box for the code and one for the
    // barcode, leaves the code empty, and the store's first check then turns the card away.
    void aMissingNumbering_saysSoAndTheStoreRefusesTheEmptyCode()
    {
        Shown shown;
        auto k = card(f.b, shown); // company B has no numbering parameters
        k->startNew();
        QCOMPARE(shown.big, (QStringList{QStringLiteral("Return_Code failed to get new code for : CodeForNewProduct"),
                                         QStringLiteral("Return_Code failed to get new code for : BarCodeForNewProduct")}));
        QCOMPARE(k->value(QStringLiteral("product_code")).toString(), QString());
        k->store();
        QCOMPARE(shown.big.last(), QStringLiteral("Δεν έχει συμπληρωθεί ο κωδικός."));
    }

    void newProduct_takesDefaultsAndTheUsersLastValues()
    {
        // Both parameters are set before a card exists. Their values are texts, and the card's
        // field gives the id 8 as a number.
        f.parameter(f.a.user, QStringLiteral("DefaultVatstate_ID"), QStringLiteral("8"));
        f.parameter(f.a.user, QStringLiteral("LastProductValues"), QStringLiteral("1"));
        Shown shown;
        {
            auto k = card(f.a, shown);
            k->startNew(); // no earlier product: defaults only
            QCOMPARE(k->value(QStringLiteral("product_vatstate_id")).toInt(), 8);
            QCOMPARE(k->value(QStringLiteral("product_measures_id")).toInt(), 1);
            QCOMPARE(k->value(QStringLiteral("product_productcategory_id")), QVariant());
            QCOMPARE(k->value(QStringLiteral("product_dateofentry")).toDate(), QDate::currentDate());
        }
        // Now there is an earlier product to take values from. Its category 10 comes from the
        // fixture and manufacturer 4 is set here. It has no supplier, so that field must stay
        // unset on the new card.
        f.product(f.a, QStringLiteral("L1"), QStringLiteral("Τελευταίο"), {{QStringLiteral("product_manufacturer_id"), 4}});
        auto k = card(f.a, shown);
        k->startNew();
        QCOMPARE(k->value(QStringLiteral("product_productcategory_id")).toInt(), 10);
        QCOMPARE(k->value(QStringLiteral("product_manufacturer_id")).toInt(), 4);
        QCOMPARE(k->value(QStringLiteral("product_supplier_id")), QVariant());
    }

    // Both cards read the row before either stores. The first store changes it, so the second must
    // not write over that change.
    void twoCardsOnOneProduct_theSecondStoreIsTold()
    {
        const qint64 p = f.product(f.a, QStringLiteral("C1"), QStringLiteral("Κοινό"));
        Shown s1, s2;
        auto one = card(f.a, s1);
        auto two = card(f.a, s2);
        QVERIFY(one->open(p));
        QVERIFY(two->open(p));
        one->setValue(QStringLiteral("product_title"), QStringLiteral("Πρώτος"));
        two->setValue(QStringLiteral("product_title"), QStringLiteral("Δεύτερος"));
        QCOMPARE(one->store(), StoreOutcome::Stored);
        QCOMPARE(two->store(), StoreOutcome::Failed);
        QCOMPARE(s2.big, QStringList{ProductCard::changedMessage()});
        // The second card stays in editing, so its typed title is not lost with the failed store.
        // It is refresh() that drops the title and reads the first card's.
        QCOMPARE(two->state(), RowState::Editing);
        two->refresh();
        QCOMPARE(two->value(QStringLiteral("product_title")).toString(), QStringLiteral("Πρώτος"));
    }

    void cancel_dropsTheChanges()
    {
        const qint64 p = f.product(f.a, QStringLiteral("C1"), QStringLiteral("Αρχικό"));
        Shown shown;
        auto k = card(f.a, shown);
        QVERIFY(k->open(p));
        k->setValue(QStringLiteral("product_title"), QStringLiteral("Αλλαγμένο"));
        QCOMPARE(k->state(), RowState::Editing);
        k->cancel();
        QCOMPARE(k->state(), RowState::Browsing);
        QCOMPARE(k->value(QStringLiteral("product_title")).toString(), QStringLiteral("Αρχικό"));
        k->startNew();
        k->cancel();
        // A cancelled new product has no stored row to go back to, so the card ends with no row at
        // all, while an opened one returns to browsing.
        QCOMPARE(k->state(), RowState::None);
    }

    // The posting keeps stock per storage; the card shows the sums of the company's storages,
    // not the record's own figures.
    void stockFigures_areTheSumsOfTheCompanysStorages()
    {
        const qint64 p = f.product(f.a, QStringLiteral("S1"), QStringLiteral("Με απόθεμα"));
        // The record's own figures are set to 99, a value no sum below gives, so a card that
        // showed them would fail the comparison.
        f.db().exec(QStringLiteral("UPDATE Products SET product_TotalQuantity = 99, product_freeQuantity = 99 WHERE product_id = :p"),
                    {{QStringLiteral("p"), p}});
        const auto storageRow = [&](qint64 storage, const char *total, const char *free) {
            f.db().exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id,"
                                       " prodStorage_totalquantity, prodStorage_FreeQuantity) VALUES (:c, :p, :s, :t, :f)"),
                        {{QStringLiteral("c"), f.a.company}, {QStringLiteral("p"), p}, {QStringLiteral("s"), storage},
                         {QStringLiteral("t"), QString::fromLatin1(total)}, {QStringLiteral("f"), QString::fromLatin1(free)}});
        };
        storageRow(f.a.storage1, "-5", "-5");
        storageRow(f.a.storage2, "2", "1.5");
        storageRow(f.b.storage1, "100", "100"); // another company's storage never counts
        Shown shown;
        auto k = card(f.a, shown);
        QVERIFY(k->open(p));
        // Total: -5 + 2 = -3. Free: -5 + 1.5 = -3.5. Negative stock is summed as it is, not cut
        // off at zero.
        QCOMPARE(Money::fromVariant(k->value(QStringLiteral("product_TotalQuantity"))), Money(-3));
        QCOMPARE(Money::fromVariant(k->value(QStringLiteral("product_freeQuantity"))), Money::fromString(QStringLiteral("-3.5")));
        // No storage row sets this figure, and it must then read as zero.
        QCOMPARE(Money::fromVariant(k->value(QStringLiteral("product_Waiting"))), Money());
    }

    // The variant V-1 points to V as its parent, so V is in use. deleteProduct() then returns 0,
    // keeps the row and marks it inactive, and the card goes on showing it.
    void deletingAProductInUse_leavesItInactiveAfterTheMessage()
    {
        const qint64 parent = f.product(f.a, QStringLiteral("V"), QStringLiteral("Γονικό"));
        f.product(f.a, QStringLiteral("V-1"), QStringLiteral("Παραλλαγή"), {{QStringLiteral("Product_Parent_id"), parent}});
        Shown shown;
        auto k = card(f.a, shown);
        QVERIFY(k->open(parent));
        QCOMPARE(k->deleteProduct(), 0);
        QVERIFY(shown.big.last().startsWith(QStringLiteral("Το συγκεκριμένο προϊόν χρησιμοποιείται")));
        QCOMPARE(k->state(), RowState::Browsing);
        QCOMPARE(k->value(QStringLiteral("Product_notActive")).toInt(), 1);
    }

    // With categoryRows at 2 a successful store returns StoredClose, where the cards above that
    // leave it alone get Stored. The caller can tell from this that the card should close.
    void categoryListOfTwo_closesTheCardAfterTheStore()
    {
        Shown shown;
        auto k = card(f.a, shown);
        k->categoryRows = 2;
        k->startNew();
        k->setValue(QStringLiteral("product_productcategory_id"), 3);
        k->setValue(QStringLiteral("product_title"), QStringLiteral("Σκελετός"));
        QCOMPARE(k->store(), StoreOutcome::StoredClose);
    }
};

KOVIRA_DB_TEST_MAIN(TestProductCard)
#include "tdb_product_card.moc"
