// The prescription form's product choosers in a window, on both engines: the loaded texts
// from the products, search (the typed text or the eye's sphere and cylinder, Dot2Comma),
// copy to the left lens, clear (the extras stay), the frame with its stock warning, the
// solution, the contact lenses' lens line, and a refused Store stopping every button.
#include "core/model/session/Session.h"
#include "core/ui/widgets/DateBox.h"
#include "optics/model/LensChoice.h"
#include "optics/ui/LensPickers.h"
#include "optics/ui/Tprescription_edit_form.h"
#include "tests/optics/LensPriceFixture.h"
#include "tests/optics/PrescriptionFormFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// The data of one test. Each test makes its own World, so products, prescriptions and session
// settings never pass from one test to the next. Its form must be deleted before the World goes,
// since the form works on this database and session.
struct World {
    // The order of these members matters: w is built from t's database, so t has to be declared
    // first, and it is then destroyed last.
    TestDatabase t;
    LensPriceWorld w{t.db()};
    // Tests change its settings, such as Dot2Comma, before they open the form. The current session
    // points at this same object, so both routes see the change.
    Session session;
    qint64 lens = 0, plain = 0, frame = 0, solution = 0, contactType = 0;

    World()
    {
        Database &db = t.db();
        // Puts under company A the categories used below: 1 for spectacle lenses, 2 for contact
        // lenses and 3 for frames.
        db.exec(QStringLiteral("UPDATE ProductsCategories SET productCategory_Company_ID = :c WHERE productcategory_id IN (1, 2, 3)"), {{QStringLiteral("c"), w.a.company}});
        // Adds an active product of company A and gives its key. The type may be null, which makes
        // a product of no type.
        auto product = [&](const char *code, const char *title, int category, const QVariant &type) {
            return insertId(db, QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id,"
                                               " Product_ManufacturerType_id, Product_notActive) VALUES (:c, :code, :t, :cat, :type, 0) RETURNING product_id"),
                            {{QStringLiteral("c"), w.a.company},
                             {QStringLiteral("code"), QString::fromUtf8(code)},
                             {QStringLiteral("t"), QString::fromUtf8(title)},
                             {QStringLiteral("cat"), category},
                             {QStringLiteral("type"), type}});
        };
        // The code is the sphere and cylinder that prescription() stores, -1.25 and -0.5, written
        // with commas and two decimals. That is how a search with an empty box can find it.
        lens = product("-1,25/-0,50", "Hoya -1,25/-0,50", 1, w.mono);
        // A null that still has the type int, so the driver binds NULL for an integer column.
        plain = product("ΦΑΚ-Χ", "Φακός χωρίς τύπο", 1, QVariant(QMetaType(QMetaType::Int)));
        frame = product("SK-77", "Ray 77", 3, QVariant(QMetaType(QMetaType::Int)));
        solution = product("ΥΓΡ-1", "Υγρό 360", 4, QVariant(QMetaType(QMetaType::Int)));
        // A type of the same maker as the lens, in the second of the categories that
        // lensTypeCategories gives for product category 2. The contact lens test picks it by this
        // key.
        contactType = insertId(db, QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title,"
                                                  " ManufacturerType_Category, ManufacturerType_isActive) VALUES (:m, 'Μηνιαίοι', :cat, 1)"
                                                  " RETURNING ManufacturerType_id"),
                               {{QStringLiteral("m"), w.hoya}, {QStringLiteral("cat"), lensTypeCategories(2).value(1)}});
        // A copy of the fixture's session, so a test's changes do not reach the fixture's own.
        session = w.sa;
        session.ShopStorageForVouchers = int(w.a.storage1);
        // Keeps the address of a member, so a World must stay where it was made and only one can
        // be current at a time.
        Session::setCurrent(&session);
    }
    // Runs before the members are destroyed, so the current session never points at a dead object.
    ~World() { Session::setCurrent(nullptr); }

    // A stored prescription with its far values and the chosen lens; the sunglasses row too.
    qint64 prescription(const QVariantMap &more = {})
    {
        // Both eyes get the same values, so a search from either side leads to the same lens.
        QVariantMap values{{QStringLiteral("customerprescription_date"), QDate(2026, 3, 2)},
                           {QStringLiteral("customerperscription_sphere_makran_r"), -1.25},
                           {QStringLiteral("customerperscription_cylinder_makran_r"), -0.5},
                           {QStringLiteral("customerperscription_sphere_makran_l"), -1.25},
                           {QStringLiteral("customerperscription_cylinder_makran_l"), -0.5}};
        // insert() replaces an equal key, so a test can override a default as well as add columns.
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            values.insert(it.key(), it.value());
        // Stored through the procedure rather than with a plain INSERT; its output gives the key
        // that open() needs.
        return t.db()
            .call(QStringLiteral("StorePrescription"),
                  {{QStringLiteral("@User_ID"), w.a.user}, {QStringLiteral("@Customer_ID"), w.customerA}, {QStringLiteral("@Prescription"), values}})
            .output(QStringLiteral("@New_Prescription_ID"))
            .toLongLong();
    }
    // The QPointer turns null if the form goes by itself, which keeps the delete at the end of
    // each test harmless.
    QPointer<Tprescription_edit_form> open(qint64 id) { return openPrescriptionForm(t.db(), session, w.customerA, id); }
    QVariant stored(qint64 id, const QString &column)
    {
        // A column name cannot be bound, so it is put into the text; the key is bound as usual.
        return t.db().scalar(QStringLiteral("SELECT %1 FROM CustomersPrescriptions WHERE CustomerPrescription_id = :p").arg(column), {{QStringLiteral("p"), id}});
    }
};

// A chooser's box bears the name of its text column. An unknown name gives null, and the callers
// use the result unchecked.
QLineEdit *chooser(QWidget *form, const QString &textColumn) { return form->findChild<QLineEdit *>(textColumn); }
// The button's name is the text column with _b and its place. For a lens, 0 is the lens line, 1
// search, 2 copy to the left and 3 clear; for the frame and the solution, 0 is the search.
QPushButton *chooserButton(QWidget *form, const QString &textColumn, int i)
{
    return form->findChild<QPushButton *>(textColumn + QStringLiteral("_b%1").arg(i));
}

using Boxes = MessageBoxes;

} // namespace

// The tests share nothing but the default locale. Each one makes a World, opens the form on a
// stored prescription, clicks, reads the form's record or the table, and deletes the form.
class TestPrescriptionChoosers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Greek writes decimals with a comma, as the lens codes and titles here do. It is set once,
    // before the first form exists.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Greek)); }

    // The texts of a loaded prescription come from its products: "type/title", "/title" for
    // a product of no type, "/" for a key of no product, empty for no key.
    void loadedTextsFollowTheProducts()
    {
        World w;
        // One column for each case: a product with a type, one without, a key that no product has,
        // and an old stored text that the left lens's product must replace.
        const qint64 id = w.prescription({{QStringLiteral("customerprescription_makran_productRight_id"), w.lens},
                                          {QStringLiteral("customerprescription_makran_productLeft_id"), w.plain},
                                          {QStringLiteral("customerprescription_makran_skeletos_id"), 999999},
                                          {QStringLiteral("customerprescription_makran_productLeft_Typos"), QStringLiteral("παλιό κείμενο")},
                                          {QStringLiteral("customerPrescription_fakoi_solution_id"), w.solution}});
        QPointer<Tprescription_edit_form> form = w.open(id);
        QCOMPARE(chooser(form, QStringLiteral("customerprescription_makran_productRight_Typos"))->text(), s("Μονοεστιακός/Hoya -1,25/-0,50"));
        QCOMPARE(chooser(form, QStringLiteral("customerprescription_makran_productLeft_Typos"))->text(), s("/Φακός χωρίς τύπο"));
        QCOMPARE(chooser(form, QStringLiteral("customerprescription_makran_skeletos_code"))->text(), QStringLiteral("/"));
        // This second right lens was given no key, so its box stays empty and does not show "/".
        QCOMPARE(chooser(form, QStringLiteral("customerprescription_makran_productRight_Typos1"))->text(), QString());
        QCOMPARE(chooser(form, QStringLiteral("customerprescription_fakoi_Solution_Typos"))->text(), s("/Υγρό 360"));
        // If filling the boxes marked the record as changed, merely opening a prescription would
        // count as an edit.
        QVERIFY(!form->record().isDirty()); // shown, not changed
        delete form.data();
    }

    // Search takes the only product found: the typed text, "." read as "," with Dot2Comma,
    // or with an empty box the eye's shown sphere and cylinder; the key reaches the row.
    void searchTakesTheLensFound_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("dot2comma");
        QTest::addColumn<bool>("found");
        QTest::newRow("empty box: the eye's sphere and cylinder") << "" << 0 << true;
        // With the setting on, "-1.25/-0.50" is searched as "-1,25/-0,50", which is the lens's
        // code.
        QTest::newRow("typed with Dot2Comma") << "-1.25/-0.50" << 1 << true;
        // The same text with its points kept matches no product, so the search must report that
        // nothing was found.
        QTest::newRow("typed without Dot2Comma") << "-1.25/-0.50" << 0 << false;
    }
    void searchTakesTheLensFound()
    {
        QFETCH(QString, typed);
        QFETCH(int, dot2comma);
        QFETCH(bool, found);
        World w;
        // Set before the form is opened, so that it holds for everything the form does.
        w.session.Dot2Comma = dot2comma;
        Boxes boxes;
        const qint64 id = w.prescription();
        QPointer<Tprescription_edit_form> form = w.open(id);
        const QString text = QStringLiteral("customerprescription_makran_productLeft_Typos");
        chooser(form, text)->setText(typed);
        chooserButton(form, text, 1)->click();
        // An empty key reads as 0, so one comparison serves both outcomes.
        QCOMPARE(form->record().value(QStringLiteral("customerprescription_makran_productLeft_id")).toLongLong(), found ? w.lens : 0);
        // A failed search leaves the typed text in the box to be corrected.
        QCOMPARE(chooser(form, text)->text(), found ? s("Μονοεστιακός/Hoya -1,25/-0,50") : typed);
        QCOMPARE(boxes.saw(s("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια")), !found);
        if (found) {
            // Up to here the checks read the form's record; after this click they read the table,
            // for the key and the text alike.
            form->findChild<QPushButton *>(QStringLiteral("store_btn"))->click();
            QCOMPARE(w.stored(id, QStringLiteral("customerprescription_makran_productLeft_id")).toLongLong(), w.lens);
            QCOMPARE(w.stored(id, QStringLiteral("customerprescription_makran_productLeft_Typos")).toString(), s("Μονοεστιακός/Hoya -1,25/-0,50"));
        }
        delete form.data();
    }

    // Copy takes the right lens's key and text to the left one; an empty right lens says so
    // and changes nothing. Clear empties the key and the text and keeps the extras.
    void copyAndClear()
    {
        World w;
        Boxes boxes;
        // The left lens starts with another product and the right one with none, so both a wrong
        // copy and a right one would show.
        const qint64 id = w.prescription({{QStringLiteral("customerprescription_makran_productLeft_id"), w.plain}});
        // One extra is written straight to its table, to be counted again after the clear.
        w.t.db().exec(QStringLiteral("INSERT INTO CustomersPrescriptionsAdds (CustomerPrescriptionAdd_CustomerPrescription_id, CustomerPrescriptionAdd_makran_GlAdd_id,"
                                     " CustomerPrescriptionAdd_makran_GlAdd_title) VALUES (:p, :a, 'Αντιανακλαστική')"),
                      {{QStringLiteral("p"), id}, {QStringLiteral("a"), w.w.coat}});
        QPointer<Tprescription_edit_form> form = w.open(id);
        const QString right = QStringLiteral("customerprescription_makran_productRight_Typos"), left = QStringLiteral("customerprescription_makran_productLeft_Typos");
        // The right lens is still empty, so this copy has to fail and leave the left lens as it
        // was.
        chooserButton(form, right, 2)->click();
        QVERIFY(boxes.saw(s("Σφάλμα στη μεταφορά στοιχείων.")));
        QCOMPARE(form->record().value(QStringLiteral("customerprescription_makran_productLeft_id")).toLongLong(), w.plain);
        chooserButton(form, right, 1)->click(); // the eye's values find the lens
        // The same click as before, now with a lens to copy.
        chooserButton(form, right, 2)->click();
        QCOMPARE(form->record().value(QStringLiteral("customerprescription_makran_productLeft_id")).toLongLong(), w.lens);
        QCOMPARE(chooser(form, left)->text(), chooser(form, right)->text());
        chooserButton(form, right, 3)->click();
        // The key becomes empty, not 0, and is stored as NULL further down.
        QCOMPARE(form->record().value(QStringLiteral("customerprescription_makran_productRight_id")), QVariant());
        QCOMPARE(chooser(form, right)->text(), QString());
        form->findChild<QPushButton *>(QStringLiteral("store_btn"))->click();
        QVERIFY(w.stored(id, QStringLiteral("customerprescription_makran_productRight_id")).isNull());
        // Clearing the right lens must not take back what was copied to the left.
        QCOMPARE(w.stored(id, QStringLiteral("customerprescription_makran_productLeft_id")).toLongLong(), w.lens);
        QCOMPARE(w.t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsAdds WHERE CustomerPrescriptionAdd_CustomerPrescription_id = :p"),
                                 {{QStringLiteral("p"), id}})
                     .toInt(),
                 1);
        delete form.data();
    }

    // A frame whose stock check warns is still chosen; the solution runs no check.
    void frameWarnsAndIsChosenSolutionIsNotChecked()
    {
        World w;
        // Turns the stock check on. World gives the frame no stock, so choosing it has something
        // to warn about.
        w.session.FullQuantityCheck = 1;
        Boxes boxes;
        const qint64 id = w.prescription();
        QPointer<Tprescription_edit_form> form = w.open(id);
        const QString frame = QStringLiteral("customerprescription_makran_skeletos_code");
        // Part of the code is enough: "SK" finds SK-77 because no other product competes with it.
        chooser(form, frame)->setText(QStringLiteral("SK"));
        chooserButton(form, frame, 0)->click();
        QCOMPARE(form->record().value(QStringLiteral("customerprescription_makran_skeletos_id")).toLongLong(), w.frame);
        QCOMPARE(chooser(form, frame)->text(), QStringLiteral("/Ray 77"));
        // Kept so that the solution's search can be shown to add none. Only the presence of a
        // warning is required, not its number or wording.
        const int warnings = boxes.texts.size();
        QVERIFY2(warnings >= 1, qPrintable(boxes.texts.join(u'/')));
        const QString solution = QStringLiteral("customerprescription_fakoi_Solution_Typos");
        chooser(form, solution)->setText(s("ΥΓΡ"));
        chooserButton(form, solution, 0)->click();
        QCOMPARE(form->record().value(QStringLiteral("customerPrescription_fakoi_solution_id")).toLongLong(), w.solution);
        // The same count as after the frame: the solution was chosen in silence under the same
        // setting.
        QCOMPARE(boxes.texts.size(), warnings);
        delete form.data();
    }

    // The contact lens's lens line: the type picked, the lens of the eye's contact-lens
    // values found or made, its key and text written.
    void contactLensLineMakesTheLens()
    {
        World w;
        // Values for the left eye's contact lens only, which no product in World was made for; the
        // lens line therefore has to make one.
        const qint64 id = w.prescription({{QStringLiteral("customerperscription_sphere_fakoi_l"), -3.0},
                                          {QStringLiteral("customerperscription_fakoi_kabylothta_l"), 8.6}});
        // Filled inside the driver and compared after the click, since a failing check within the
        // lambda would leave only the lambda and not the test.
        QStringList unexpected;
        // Must exist before the click, because the click does not return until the modal window is
        // closed.
        ModalDriver driver([&](QWidget *window) {
            auto *p = qobject_cast<TSelectManufacturerType_Form *>(window);
            if (!p) {
                unexpected << QString::fromLatin1(window->metaObject()->className());
                // Closing a window that was not expected lets the click return, so the test fails
                // with the window's class name and does not hang.
                window->close();
                return;
            }
            p->manufacturers()->setCurrentIndex(p->manufacturers()->findText(QStringLiteral("Hoya")));
            // An emptied category leaves the maker as the filter; the reload then has to come
            // before the rows are read.
            p->categories()->setEditText(QString());
            p->reloadTypes();
            const int col = p->types()->columnIndex(QStringLiteral("ManufacturerType_id"));
            // The row is found by the type's key, so the list's order and its other types do not
            // matter.
            for (int r = 0; r < p->types()->rowCount(); ++r)
                if (p->types()->value(r, col).toLongLong() == w.contactType)
                    p->grid()->setFocusedRow(r);
            p->chooseClick();
        });
        QPointer<Tprescription_edit_form> form = w.open(id);
        const qint64 before = w.t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products")).toLongLong();
        chooserButton(form, QStringLiteral("customerprescription_fakoi_productLeft_Typos"), 0)->click();
        // Checked first, as another window would explain every failure after it.
        QCOMPARE(unexpected, QStringList{});
        const qint64 made = form->record().value(QStringLiteral("customerprescription_fakoi_productLeft_id")).toLongLong();
        QVERIFY(made > 0);
        // Exactly one product more: the lens was made, and made once.
        QCOMPARE(w.t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products")).toLongLong(), before + 1);
        QCOMPARE(w.t.db().scalar(QStringLiteral("SELECT product_productcategory_id FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), made}}).toInt(), 2);
        QCOMPARE(w.t.db().scalar(QStringLiteral("SELECT Product_ManufacturerType_id FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), made}}).toLongLong(),
                 w.contactType);
        // Only the type's part of the text is fixed; the title made for the lens is left open.
        QVERIFY(chooser(form, QStringLiteral("customerprescription_fakoi_productLeft_Typos"))->text().startsWith(s("Μηνιαίοι/")));
        delete form.data();
    }

    // A refused Store (no date) stops every button after its message: nothing chosen.
    void refusedStoreStopsTheChooser()
    {
        World w;
        Boxes boxes;
        const qint64 id = w.prescription();
        QPointer<Tprescription_edit_form> form = w.open(id);
        // QDateEdit ignores an invalid date given to setDate, so the box is emptied through
        // setBoxDate.
        setBoxDate(form->findChild<QDateEdit *>(QStringLiteral("customerprescription_date")), QDate());
        const QString text = QStringLiteral("customerprescription_makran_productRight_Typos");
        // With a valid date this search would find the lens from the eye's values, as the copy
        // test shows. An empty result can thus come only from the refused Store.
        chooserButton(form, text, 1)->click();
        QVERIFY(boxes.saw(s("Δεν έχετε συμπληρώσει Ημερομηνία Συνταγής")));
        // A second message would mean that the chooser went on after the refusal.
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(form->record().value(QStringLiteral("customerprescription_makran_productRight_id")).toLongLong(), 0);
        QCOMPARE(chooser(form, text)->text(), QString());
        delete form.data();
    }

    // With NeverAutoCreateLenses 1 the lens line is off; search, copy and clear stay.
    void neverAutoCreateLensesDisablesTheLensLineOnly()
    {
        World w;
        // Has to be set before the form opens, as the buttons are checked straight after that.
        w.session.NeverAutoCreateLenses = 1;
        QPointer<Tprescription_edit_form> form = w.open(w.prescription());
        const QString right = QStringLiteral("customerprescription_makran_productRight_Typos");
        QVERIFY(!chooserButton(form, right, 0)->isEnabled());
        for (int i : {1, 2, 3})
            QVERIFY(chooserButton(form, right, i)->isEnabled());
        // The frame's button 0 is its search and not a lens line, so the setting must leave it on.
        QVERIFY(chooserButton(form, QStringLiteral("customerprescription_makran_skeletos_code"), 0)->isEnabled());
        delete form.data();
    }
};

KOVIRA_DB_TEST_MAIN(TestPrescriptionChoosers)
#include "tdb_prescription_choosers.moc"
