// A prescription sold through a sales document, on both engines: the main road from a new
// prescription through the lens comparison, its category and extras, a frame and the money
// page to the document saved in the entry form; the conversion's refusals (a document form
// open, Store refused), an abandoned draft, a second conversion, the view, and another
// company's user.
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "crm/ui/TRemindersAppointments_form.h"
#include "core/ui/widgets/DateBox.h"
#include "database/DbError.h"
#include "documents/model/launch/DocumentLaunchers.h"
#include "documents/model/save/DocumentSaver.h"
#include "documents/model/session/DocumentSession.h"
#include "documents/model/session/EntryFormLock.h"
#include "documents/ui/entry/TVouchers_Create_form.h"
#include "documents/ui/launch/EntryFormOpener.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "optics/procedures/PrescriptionOrder.h"
#include "optics/ui/LensPickers.h"
#include "optics/ui/TPrescriptionLenses_form.h"
#include "optics/ui/Tprescription_edit_form.h"
#include "tests/optics/LensPriceFixture.h"
#include "tests/stock/PostingFixture.h"
#include "tests/optics/PrescriptionFormFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace kovira;
using namespace kovira::docs;
using namespace kovira::test;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }
// Objects given to deleteLater are destroyed when the event loop gets to them, and a test function
// does not return to that loop while it runs. This delivers the pending deletions at once; nullptr
// means for all objects.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Company A of the lens price lists, ready to post sales: a sales code (the user's default
// retail code) that takes stock out and debits the customer, and a frame product.
struct Shop {
    // Holds the database, so it comes first: members are destroyed in reverse order, and the price
    // world, launchers and openers made from p.db() go before it.
    PostingFixture p;
    std::unique_ptr<LensPriceWorld> w;
    Session session;
    // Product id of the frame, the third line of the documents the tests convert.
    qint64 frame = 0;
    QWidget window;
    // What the launchers and openers would have told the user, gathered by the callbacks below.
    // Tests print it when no entry form appeared, since it may hold the reason.
    QStringList told;
    std::unique_ptr<DocumentLaunchers> launchers;
    std::unique_ptr<SharedOpeners> openers;

    Shop()
    {
        // The database must exist before the price world seeds it. The posting fixture is then
        // pointed at that world's company and customer, so that both fixtures work on the same
        // data.
        p.tdb = std::make_unique<TestDatabase>();
        w = std::make_unique<LensPriceWorld>(p.db());
        p.co = w->a;
        p.customer = w->customerA;
        p.db().exec(QStringLiteral("UPDATE ProductsCategories SET productCategory_Company_ID = :c WHERE productcategory_id IN (1, 2)"),
                    {{QStringLiteral("c"), w->a.company}});
        // The kinds come before the code because their ids are passed to voucherCode.
        p.saleKind = p.kind(1, QStringLiteral("ΑΛΠ"), {{0, u'+'}, {1, u'+'}, {3, u'+'}, {5, u'+'}});
        p.stockOut = p.kind(3, QStringLiteral("ΠΩΛ"), {{3, u'+'}});
        p.salesCode = p.voucherCode(1, QStringLiteral("ΑΛΠ"), p.stockOut, p.saleKind);
        // Names the code just made as the default. The conversion does not ask for a code, and the
        // main test checks that the draft carries salesCode.
        p.parameter(QStringLiteral("DefaultALMvoucherCode_code"), QStringLiteral("ΑΛΠ"));
        frame = p.product(QStringLiteral("ΣΚ-01"), QStringLiteral("20"));
        session = w->sa;
        session.User_Shops2See_Ids = QStringLiteral("%1,%2").arg(w->a.shop1).arg(w->a.shop2);
        session.ShopStorageForVouchers = int(w->a.storage1);
        // Document lines in progress are kept as scratch rows under this key. scratch() counts
        // them, which lets a test see whether a draft has been cleaned up.
        session.ScratchKey = QStringLiteral("slot-7");
        Session::setCurrent(&session);
        launch::OpenContext ctx;
        // Callbacks take the place of the launchers' own windows: information and faults go into
        // told, and questions are answered yes. Boxes opened by the prescription form do not come
        // this way; Answers handles those.
        ctx.mainWindow = &window;
        ctx.inform = [this](const QString &t) { told << t; };
        ctx.ask = [](const QString &, const QString &, const QString &) { return true; };
        ctx.fault = [this](const QString &, const QString &b, const QString &) { told << b; };
        // The launchers are made and joined to the entry form before they are published as the
        // instance. The openers follow, because they are handed the launchers.
        launchers = std::make_unique<DocumentLaunchers>(p.db(), session, ctx.prompts());
        attachEntryForm(*launchers, p.db(), session, ctx);
        DocumentLaunchers::setInstance(launchers.get());
        openers = std::make_unique<SharedOpeners>(p.db(), session, ctx);
        openers->setDocumentLaunchers(launchers.get());
        SharedOpeners::setInstance(openers.get());
    }
    ~Shop()
    {
        // Some tests end with the entry form still open. It is deleted here, while the database
        // and session it was made with are still alive.
        if (QWidget *form = qobject_cast<QWidget *>(launchers->lastForm())) {
            form->hide();
            delete form;
        }
        // The lock is shared by the whole program, so a form destroyed in one test must not leave
        // the launchers disabled for the next. The instances are cleared for the same reason,
        // before the objects behind them are destroyed.
        EntryFormLock::setLaunchersEnabled(true);
        SharedOpeners::setInstance(nullptr);
        DocumentLaunchers::setInstance(nullptr);
        Session::setCurrent(nullptr);
    }
    Database &db() { return p.db(); }
    qint64 count(const QString &sql, const Binds &b = {}) { return p.count(sql, b); }
    // Counts the headers of the whole database, and a draft has one too. Tests therefore compare
    // with a count taken earlier instead of a fixed number.
    qint64 headers() { return count(QStringLiteral("SELECT COUNT(*) FROM Vouchers")); }
    qint64 scratch() { return p.scratchRows(session.ScratchKey); }
    // 0 until a document made from the prescription is saved, then 1. An empty column would also
    // read as 0.
    int converted(qint64 prescription)
    {
        return db().scalar(QStringLiteral("SELECT customerprescription_IsTransformed FROM CustomersPrescriptions WHERE CustomerPrescription_id = :p"),
                           {{QStringLiteral("p"), prescription}})
            .toInt();
    }
    // Null when there is no last form or when it is of another class, so it also answers whether a
    // conversion opened anything.
    TVouchers_Create_form *entry() const { return qobject_cast<TVouchers_Create_form *>(launchers->lastForm()); }

    // The prescription form as the card opens it (a stored one, or new by "add_new").
    QPointer<Tprescription_edit_form> open(qint64 id) { return openPrescriptionForm(db(), session, w->customerA, id); }
    // A stored prescription of A's customer with the far section's lenses, frame and money.
    qint64 priced()
    {
        // One product serves both eyes, yet the conversion makes a line per eye. With the frame
        // that gives the three lines the tests expect.
        const qint64 lens = p.product(QStringLiteral("ΦΑΚ-01"), QStringLiteral("30"));
        // The total is passed in, not worked out by this helper, so it has to agree with the
        // parts: 80 + 80 + 40 = 200. Change one and the other must follow.
        const ProcResult r = db().call(
            QStringLiteral("StorePrescription"),
            {{QStringLiteral("@User_ID"), w->a.user},
             {QStringLiteral("@Customer_ID"), w->customerA},
             {QStringLiteral("@Prescription"), QVariantMap{{QStringLiteral("customerprescription_date"), QDate(2026, 3, 2)},
                                                           {QStringLiteral("customerprescription_makran_active"), 1},
                                                           {QStringLiteral("customerperscription_sphere_makran_r"), -1.25},
                                                           {QStringLiteral("customerprescription_makran_productRight_id"), lens},
                                                           {QStringLiteral("customerprescription_makran_productLeft_id"), lens},
                                                           {QStringLiteral("customerprescription_makran_skeletos_id"), frame}}},
             {QStringLiteral("@Money"), QVariantMap{{QStringLiteral("makran_fakoi_r"), 80}, {QStringLiteral("makran_fakoi_l"), 80},
                                                     {QStringLiteral("makran_skeletos"), 40}, {QStringLiteral("makran_value"), 200}}}});
        return r.output(QStringLiteral("@New_Prescription_ID")).toLongLong();
    }
    // Converts through the form's button and saves the document as the entry form's store does.
    qint64 sell(qint64 prescription)
    {
        // From the second sale of the same prescription on, the conversion asks first, so the
        // caller needs an Answers in place before calling this.
        QPointer<Tprescription_edit_form> form = open(prescription);
        form->findChild<QPushButton *>(QStringLiteral("Sales_Vouchers_create_btn"))->click();
        TVouchers_Create_form *e = entry();
        // 0 stands for failure, whether no entry form opened or the store was refused; callers
        // check for an id above 0.
        if (!e)
            return 0;
        const StoreOutcome out = DocumentSaver::storeNew(*e->documentSession());
        // The entry form has to be gone and the launchers enabled again before returning, because
        // a conversion refuses to start while a document form is open.
        e->hide();
        delete e;
        EntryFormLock::setLaunchersEnabled(true);
        delete form.data();
        return out.ok() ? out.voucherId : 0;
    }
};

// Answers the windows the road opens: the comparison takes the type named, the category
// picker the category titled, the extras picker every offer, a message box its button.
struct Answers {
    // The manufacturer type to pick in the comparison. It is set before the click, since the click
    // does not return until the window has been answered.
    qint64 type = 0;
    QString category;
    QString answer = s("ΝΑΙ");
    QStringList texts, windows;
    // Called with each window the driver meets. It is declared last, so the strings the lambda
    // uses are built before it and destroyed after it.
    ModalDriver driver{[this](QWidget *w) {
        // The class name is noted before the window is answered, so a test can count how often a
        // kind of window came up.
        windows << QString::fromLatin1(w->metaObject()->className());
        if (auto *c = qobject_cast<TPrescriptionLenses_form *>(w)) {
            // chosenManufacturerType() reports on the focused row, so the rows are focused one
            // after another until the type matches. If none does, the last row stays focused and
            // is the one selected.
            for (int r = 0; r < c->prices()->view()->model()->rowCount(); ++r) {
                c->prices()->setFocusedRow(r);
                if (c->chosenManufacturerType() == type)
                    break;
            }
            ModalDriver::click(w, QStringLiteral("btn_select"));
        } else if (auto *k = qobject_cast<TSelectGlsCategoriesConnect_Form *>(w)) {
            const int col = k->links()->columnIndex(QStringLiteral("GlCategory_Title"));
            // There is no break, so with equal titles the last one is taken; with no match the
            // grid keeps the row it had.
            for (int r = 0; r < k->links()->rowCount(); ++r)
                if (k->links()->value(r, col).toString() == category)
                    k->grid()->setFocusedRow(r);
            ModalDriver::click(w, QStringLiteral("Select_btn"));
        } else if (auto *a = qobject_cast<TSelectGlsAddsConnect_Form *>(w)) {
            // Takes every extra on offer, which is how the main test comes to expect the type's
            // two.
            QAbstractItemView *view = a->grid()->view();
            view->selectAll();
            ModalDriver::click(w, QStringLiteral("Select_btn"));
        } else {
            // Whatever is not one of the three pickers is treated as a message box. Its text is
            // kept for saw(), then the button named by answer is pressed; a box without that
            // button gets the one captioned "Συνέχεια".
            texts << windowTexts(w);
            if (!ModalDriver::click(w, answer))
                ModalDriver::click(w, s("Συνέχεια"));
        }
    }};
    bool saw(const QString &text) const { return sawText(texts, text); }
};

} // namespace

class TestPrescriptionOrder : public QObject {
    Q_OBJECT

    static QVariant header(Shop &t, qint64 id, const char *column)
    {
        // A column name cannot be bound as a parameter, so it is put into the text of the
        // statement; the id is bound.
        return t.db().scalar(QStringLiteral("SELECT %1 FROM Vouchers WHERE Voucher_id = :v").arg(QLatin1String(column)), {{QStringLiteral("v"), id}});
    }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Greek)); }

    void mainRoadFromTheCardToTheSavedDocument()
    {
        Shop t;
        // Must exist before the first click: the windows it answers are modal and would otherwise
        // hold the test up.
        Answers answers;
        answers.type = t.w->mono;
        answers.category = QStringLiteral("Stock");

        // 1. From the customer card: a new prescription and its distance values.
        QPointer<Tprescription_edit_form> form = t.open(-1);
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_sphere_makran_r"), QStringLiteral("-1.25")));
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_cylinder_makran_r"), QStringLiteral("-0.5")));
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_dec_makran_r"), QStringLiteral("65")));
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_sphere_makran_l"), QStringLiteral("-1.25")));
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_cylinder_makran_l"), QStringLiteral("-0.5")));
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_dec_makran_l"), QStringLiteral("65")));

        // 2. Each eye's lens through the comparison (which stores the prescription first),
        // the category "Stock" and the type's two extras; a frame; the money.
        form->findChild<QPushButton *>(QStringLiteral("makran_active_compare_r"))->click();
        form->findChild<QPushButton *>(QStringLiteral("makran_active_compare_l"))->click();
        // One comparison window per eye. The meta-object gives the class name with its namespace,
        // so the text must include it.
        QCOMPARE(answers.windows.count(QStringLiteral("kovira::TPrescriptionLenses_form")), 2);
        const qint64 prescription = form->record().id();
        QVERIFY(prescription > 0);
        const qint64 right = form->record().value(QStringLiteral("customerprescription_makran_productRight_id")).toLongLong();
        const qint64 left = form->record().value(QStringLiteral("customerprescription_makran_productLeft_id")).toLongLong();
        QVERIFY(right > 0);
        QCOMPARE(left, right); // the same values: one lens product
        // The frame is set in the record directly, without going through a picker.
        form->record().setValue(QStringLiteral("customerprescription_makran_skeletos_id"), t.frame);
        QVERIFY(form->typeInto(QStringLiteral("makran_fakoi_r"), QStringLiteral("100")));
        QVERIFY(form->typeInto(QStringLiteral("makran_fakoi_l"), QStringLiteral("100")));
        QVERIFY(form->typeInto(QStringLiteral("makran_skeletos"), QStringLiteral("50")));
        // The discount is an amount on the whole section: 100 + 100 + 50 = 250, and 25 of that is
        // 10 percent. The document's lines are checked for that percentage further down.
        QVERIFY(form->typeInto(QStringLiteral("makran_discount_value"), QStringLiteral("25")));

        // 3. The conversion (which stores again), then the document saved in the entry form.
        const qint64 headersBefore = t.headers();
        form->findChild<QPushButton *>(QStringLiteral("Sales_Vouchers_create_btn"))->click();
        // No message box has appeared on the whole road so far. The pickers do not count here, as
        // they are noted in windows and not in texts.
        QVERIFY2(answers.texts.isEmpty(), qPrintable(answers.texts.join(u'/')));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsAdds WHERE CustomerPrescriptionAdd_CustomerPrescription_id = :p"),
                         {{QStringLiteral("p"), prescription}}),
                 2); // both eyes chose the same two: each is recorded once for the section and frame
        QPointer<TVouchers_Create_form> entry = t.entry();
        QVERIFY2(entry, qPrintable(t.told.join(u'|')));
        QCOMPARE(entry->VoucherFormState, 6);
        // The draft already has a header in Vouchers before anything is saved, so the count rises
        // by one while the prescription stays unmarked.
        QCOMPARE(t.headers(), headersBefore + 1);
        QCOMPARE(t.converted(prescription), 0); // a draft marks nothing
        DocumentSession *doc = entry->documentSession();
        QCOMPARE(doc->productLineCount(), 3);
        QCOMPARE(doc->value(QStringLiteral("voucher_vouchercode_id")).toLongLong(), t.p.salesCode);
        // Kept because the store writes the document under a new id, out.voucherId, and removes
        // the draft's header. Without the old id the test could not look for what was left of it.
        const qint64 draft = doc->voucherId();
        const StoreOutcome out = DocumentSaver::storeNew(*doc);
        QVERIFY2(out.ok(), qPrintable(out.message));

        // 4. The lines, prices and link; the stock and ledger rows; the prescription marked.
        QSqlQuery &q = t.db().exec(QStringLiteral("SELECT voucherdetail_product_id, voucherdetail_quantity, voucherdetail_productprice,"
                                                             " voucherdetail_discountpercentage, voucherdetail_netvalue FROM VouchersDetails"
                                                             " WHERE voucherdetail_voucher_id = :v ORDER BY VoucherDetail_id"),
                                              {{QStringLiteral("v"), out.voucherId}});
        // q is a reference to a query obtained from the database object, so its rows are copied
        // out before further statements run.
        const ResultSet lines = ResultSet::fromQuery(q);
        QCOMPARE(lines.rowCount(), 3);
        const QList<qint64> products{right, left, t.frame};
        // The 10 percent is applied to each line: 100 gives 90, 100 gives 90 and 50 gives 45,
        // together the 225 expected as the document's total.
        const QList<Money> prices{Money(100), Money(100), Money(50)}, nets{Money(90), Money(90), Money(45)};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(lines.rows.at(i).at(0).toLongLong(), products.at(i));
            QCOMPARE(Money::fromVariant(lines.rows.at(i).at(1)), Money(1));
            QCOMPARE(Money::fromVariant(lines.rows.at(i).at(2)), prices.at(i));
            QCOMPARE(Money::fromVariant(lines.rows.at(i).at(3)), Money(10));
            QCOMPARE(Money::fromVariant(lines.rows.at(i).at(4)), nets.at(i));
        }
        QCOMPARE(header(t, out.voucherId, "voucher_CreatedFromPrescription_id").toLongLong(), prescription);
        QCOMPARE(Money::fromVariant(header(t, out.voucherId, "voucher_totalvalue")), Money(225));
        QCOMPARE(header(t, draft, "Voucher_id").isNull(), true); // the draft's header went with the store
        // Both lens lines are the same product, so its stock falls by two and the frame's by one.
        // Neither was stocked before, so the sale takes them below zero: -2 and -1.
        QCOMPARE(t.p.stock(right, t.w->a.storage1), Money(-2));
        QCOMPARE(t.p.stock(t.frame, t.w->a.storage1), Money(-1));
        // The customer owes the total after the discount, 225 and not 250, through a single ledger
        // row.
        QCOMPARE(t.p.balance(t.w->customerA), Money(225));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_Voucher_ID = :v"), {{QStringLiteral("v"), out.voucherId}}), 1);
        QCOMPARE(t.converted(prescription), 1);
        // The store also clears the scratch rows the draft was worked on in.
        QCOMPARE(t.scratch(), 0);
        entry->hide();
        delete entry.data();
        delete form.data();
    }

    // An entry form already open: the prescription is stored, then the conversion refuses
    // and makes nothing.
    void openDocumentFormStoresThenRefuses()
    {
        Shop t;
        Answers answers;
        const qint64 id = t.priced();
        // Made directly and not through the launchers, so lastForm() stays empty and can show at
        // the end that the conversion opened nothing.
        QPointer<TVouchers_Create_form> other = new TVouchers_Create_form(t.db(), t.session);
        // Answers the discard question in advance, so that the form can go away without opening a
        // window.
        other->askDiscard = [] { return true; };
        other->show();
        // Showing the form is what takes the lock; this makes sure the refusal below has its
        // cause.
        QVERIFY(!EntryFormLock::launchersEnabled());
        QPointer<Tprescription_edit_form> form = t.open(id);
        // An unsaved edit, so there is something to store. The 2.0 read from the database
        // afterwards shows that the store ran before the refusal.
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_sphere_makran_l"), QStringLiteral("2")));
        const qint64 before = t.headers();
        form->findChild<QPushButton *>(QStringLiteral("Sales_Vouchers_create_btn"))->click();
        QVERIFY(answers.saw(s("Υπάρχει ενεργή φόρμα παραστατικού.")));
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT customerperscription_sphere_makran_l FROM CustomersPrescriptions WHERE CustomerPrescription_id = :p"),
                               {{QStringLiteral("p"), id}})
                     .toDouble(),
                 2.0);
        QCOMPARE(t.headers(), before);
        QCOMPARE(t.scratch(), 0);
        QVERIFY(!t.launchers->lastForm());
        delete other.data();
        delete form.data();
    }

    // Store refused (no date): its message, and nothing of a document is made.
    void refusedStoreStopsTheConversion()
    {
        Shop t;
        Answers answers;
        QPointer<Tprescription_edit_form> form = t.open(-1);
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_sphere_makran_r"), QStringLiteral("1")));
        // An invalid QDate empties the box, which leaves the prescription without its required
        // date.
        setBoxDate(form->findChild<QDateEdit *>(QStringLiteral("customerprescription_date")), QDate());
        const qint64 before = t.headers();
        form->findChild<QPushButton *>(QStringLiteral("Sales_Vouchers_create_btn"))->click();
        QVERIFY(answers.saw(s("Δεν έχετε συμπληρώσει Ημερομηνία Συνταγής")));
        // Just the store's own message: the conversion stopped there and did not add a second one.
        QCOMPARE(answers.texts.size(), 1);
        QCOMPARE(t.headers(), before);
        QCOMPARE(t.scratch(), 0);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions")), 5 + 1); // the fixture's own only
        QVERIFY(!t.launchers->lastForm());
        form->record().setValue(QStringLiteral("customerprescription_date"), QDate(2026, 3, 2));
        delete form.data();
    }

    // The entry form closed without saving: nothing marked, counted, moved or left behind.
    void abandonedDraftLeavesNothing()
    {
        Shop t;
        Answers answers;
        const qint64 id = t.priced();
        const qint64 before = t.headers();
        QPointer<Tprescription_edit_form> form = t.open(id);
        form->findChild<QPushButton *>(QStringLiteral("Sales_Vouchers_create_btn"))->click();
        QPointer<TVouchers_Create_form> entry = t.entry();
        QVERIFY2(entry, qPrintable(t.told.join(u'|')));
        QCOMPARE(entry->documentSession()->productLineCount(), 3);
        // While the draft is open its lines are in the scratch table. This makes the later check
        // for 0 mean that they were removed, not that they were never there.
        QVERIFY(t.scratch() > 0);
        entry->findChild<QPushButton *>(QStringLiteral("close_btn"))->click();
        // The closed form is deleted through a posted event, so entry would still be set without
        // this call.
        flushDeletes();
        QVERIFY(!entry);
        QCOMPARE(t.headers(), before);
        QCOMPARE(t.scratch(), 0);
        QCOMPARE(t.converted(id), 0);
        // Stock and ledger are checked over the whole database, so a movement on any product or
        // customer would show.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM ProductsStorages WHERE prodStorage_totalquantity <> 0")), 0);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM CustomersTransactions")), 0);
        QCOMPARE(t.p.balance(t.w->customerA), Money(0));
        // Nothing saved: the view finds no document, and the prescription may still be deleted.
        QCOMPARE(proc::SelectPrescriptionVoucher(t.db(), {.User_ID = int(t.w->a.user), .Prescription_ID = int(id), .Voucher_ID = 0, .Count = 0})
                     .output(QStringLiteral("@Count"))
                     .toInt(),
                 0);
        delete form.data();
    }

    // A saved document exists: the conversion asks first; No makes nothing, Yes a new draft.
    void secondConversionAsks_data()
    {
        // One flag drives both the button pressed and what is expected afterwards.
        QTest::addColumn<bool>("yes");
        QTest::newRow("no makes nothing") << false;
        QTest::newRow("yes makes a new draft") << true;
    }
    void secondConversionAsks()
    {
        QFETCH(bool, yes);
        Shop t;
        const qint64 id = t.priced();
        // The first sale needs no Answers, as no saved document exists yet to ask about. The one
        // made below therefore records the second conversion alone.
        QVERIFY(t.sell(id) > 0);
        Answers answers;
        answers.answer = yes ? s("ΝΑΙ") : s("ΟΧΙ");
        const qint64 before = t.headers();
        QPointer<Tprescription_edit_form> form = t.open(id);
        form->findChild<QPushButton *>(QStringLiteral("Sales_Vouchers_create_btn"))->click();
        QVERIFY(answers.saw(s("Από τη συνταγή έχει ήδη καταχωρηθεί παραστατικό.")));
        // Yes adds the header of a new draft to the count taken after the sale; No adds nothing.
        // sell() has deleted its own entry form, so entry() speaks for this conversion.
        QCOMPARE(t.headers(), before + (yes ? 1 : 0));
        QCOMPARE(bool(t.entry()), yes);
        delete form.data();
    }

    // View: none says so; with several it opens the newest, read-only.
    void viewOpensTheNewestSavedDocument()
    {
        Shop t;
        const qint64 id = t.priced();
        {
            // Confined to this block, so the "no document" message is recorded here and the driver
            // is gone before the sales begin.
            Answers answers;
            QPointer<Tprescription_edit_form> form = t.open(id);
            form->findChild<QPushButton *>(QStringLiteral("Sales_Vouchers_View_btn"))->click();
            QVERIFY(answers.saw(s("Δεν υπάρχει καταχωρημένο παραστατικό από την επιλεγμένη συνταγή.")));
            QVERIFY(!t.launchers->lastForm());
            delete form.data();
        }
        const qint64 first = t.sell(id);
        // The second sale meets the question about the existing document, and the default answer
        // "ΝΑΙ" lets it go on.
        Answers yes;
        const qint64 second = t.sell(id);
        // Ids must rise from one sale to the next, because the newest document is recognised below
        // by the second id.
        QVERIFY(first > 0 && second > first);
        QPointer<Tprescription_edit_form> form = t.open(id);
        form->findChild<QPushButton *>(QStringLiteral("Sales_Vouchers_View_btn"))->click();
        TVouchers_Create_form *entry = t.entry();
        QVERIFY2(entry, qPrintable(t.told.join(u'|')));
        QCOMPARE(entry->VoucherFormState, 2);
        QCOMPARE(entry->documentSession()->voucherId(), second);
        delete form.data();
    }

    // Company B's user converting or viewing company A's prescription by its id: refused,
    // nothing written.
    void anotherCompanysPrescriptionIsRefused_data()
    {
        // The company passed in is varied while the user stays B's: a caller who names company A
        // correctly must still be refused because of who the user is.
        QTest::addColumn<bool>("ownCompanyId"); // @Company_ID B's own (else A's)
        QTest::newRow("B's company") << true;
        QTest::newRow("A's company given") << false;
    }
    void anotherCompanysPrescriptionIsRefused()
    {
        QFETCH(bool, ownCompanyId);
        Shop t;
        const qint64 id = t.priced();
        QVERIFY(t.sell(id) > 0);
        const qint64 before = t.headers();
        const QString key = QStringLiteral("slot-b");
        // A refusal may arrive as a return value other than 1 or as a DbError, so either one
        // counts; a return value of 1 fails the check.
        auto refused = [&](const std::function<ProcResult()> &call) {
            try {
                return call().returnValue != 1;
            } catch (const DbError &) {
                return true;
            }
        };
        QVERIFY(refused([&] {
            return proc::Transform_Prescription2Order(t.db(), {.Company_ID = int(ownCompanyId ? t.w->b.company : t.w->a.company),
                                                               .User_id = int(t.w->b.user),
                                                               .Scratch_Key = key,
                                                               .Prescription_id = int(id),
                                                               .ShopStorage_id = 0,
                                                               .Voucher_ID = 0});
        }));
        QVERIFY(refused([&] {
            return proc::SelectPrescriptionVoucher(t.db(), {.User_ID = int(t.w->b.user), .Prescription_ID = int(id), .Voucher_ID = 0, .Count = 0});
        }));
        QCOMPARE(t.headers(), before);
        // Counted by B's user and not by the scratch key, so rows left under any key would be
        // found.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u"), {{QStringLiteral("u"), t.w->b.user}}), 0);
    }

    // "Υπενθύμισε μου...": the months of the customer's examination of the prescription's
    // day move the reminder's second date one calendar month at a time; none that day, no
    // months or 0 open it without one.
    void reminderFollowsTheDaysExamination_data()
    {
        QTest::addColumn<QDateTime>("examined");
        QTest::addColumn<QVariant>("months");
        QTest::addColumn<QDate>("remind"); // invalid: no second date
        // The examination is at 18:30 while the prescription is set to 9:00 of the same day, so
        // the two are matched by date and not by time.
        const QDateTime day(QDate(2026, 1, 31), QTime(18, 30));
        // Midnight of 1 February is the first moment outside the day, and 23:59 in the last row is
        // close to its end; together they test the upper limit of the day.
        QTest::newRow("no examination that day") << QDateTime(QDate(2026, 2, 1), QTime(0, 0)) << QVariant(6) << QDate();
        // A null that still has the type Int, so that NULL is stored in the column instead of 0,
        // which has its own row.
        QTest::newRow("empty months") << day << QVariant(QMetaType(QMetaType::Int)) << QDate();
        QTest::newRow("0 months") << day << QVariant(0) << QDate();
        // Month by month: 31 January goes to 28 February, and that to 28 March. Adding two months
        // in one step would give 31 March instead.
        QTest::newRow("2 from 31 January") << day << QVariant(2) << QDate(2026, 3, 28);
        QTest::newRow("6 at the day's last minute") << QDateTime(QDate(2026, 1, 31), QTime(23, 59)) << QVariant(6) << QDate(2026, 7, 28); // the day lost in February stays lost
    }
    void reminderFollowsTheDaysExamination()
    {
        QFETCH(QDateTime, examined);
        QFETCH(QVariant, months);
        QFETCH(QDate, remind);
        Shop t;
        const QDate today(2026, 1, 31);
        // Replaces the clock of the reminder form with a fixed date, so that the expected results
        // do not depend on the day the test runs.
        crm::TRemindersAppointments_form::today() = [today] { return today; };
        t.db().exec(QStringLiteral("INSERT INTO CustomersMeasurements (CustomerMeasurement_Customer_ID, customeroptici_date, customeroptici_MonthsForReExamination)"
                                   " VALUES (:c, :d, :m)"),
                    {{QStringLiteral("c"), t.w->customerA}, {QStringLiteral("d"), examined}, {QStringLiteral("m"), months}});
        const qint64 id = t.priced();
        // priced() stores its prescription on 2 March, so the date is moved to the examination's
        // day before the form reads it.
        t.db().exec(QStringLiteral("UPDATE CustomersPrescriptions SET customerprescription_date = :d WHERE CustomerPrescription_id = :p"),
                    {{QStringLiteral("d"), QDateTime(today, QTime(9, 0))}, {QStringLiteral("p"), id}});
        QPointer<crm::TRemindersAppointments_form> made;
        // The registry's factory is replaced so that the test gets hold of the form the button
        // opens. The lambda refers to this function's t and made and is good only while the
        // function runs; each data row registers its own.
        FormRegistry::global().replace(s("TRemindersAppointments_form"), [&t, &made](QWidget *p) {
            made = new crm::TRemindersAppointments_form(t.db(), t.session, p);
            // Stands in for the party picker, so that no window waits for a choice.
            made->pickParty = [](int, const QString &) { return 0; };
            return made.data();
        });
        QPointer<Tprescription_edit_form> form = t.open(id);
        form->findChild<QPushButton *>(QStringLiteral("dxBarButton10"))->click();
        QVERIFY(made);
        QCOMPARE(made->startDate(), today);
        // With no date to propose, the box may be empty or still show today; either is accepted,
        // but a shifted date is not.
        if (remind.isValid())
            QCOMPARE(boxDate(made->cxDBDateEdit1), remind);
        else
            QVERIFY2(!boxDate(made->cxDBDateEdit1).isValid() || boxDate(made->cxDBDateEdit1) == today,
                     qPrintable(boxDate(made->cxDBDateEdit1).toString(Qt::ISODate)));
        // The reminder starts with one assignee, the user of the session.
        QCOMPARE(made->assignees().size(), 1);
        QCOMPARE(made->assignees().first().userId, t.w->a.user);
        delete made.data();
        delete form.data();
    }

    // The close question of a prescription not sold yet, when the session asks for it: Yes
    // keeps the form open and converts.
    void closeOffersTheConversion()
    {
        Shop t;
        // Set before the form is opened and closed, since the question is asked only when the
        // session wants it.
        t.session.InformPrescriptionNotConverted = 1;
        const qint64 id = t.priced();
        Answers answers;
        QPointer<Tprescription_edit_form> form = t.open(id);
        form->close();
        QVERIFY(answers.saw(s("Η Συνταγή δεν έχει μετατραπεί σε Παραγγελία, θα θέλατε να την μετατρέψετε τώρα;")));
        // close() was called, yet the form must still exist and be visible: answering Yes cancels
        // the closing and starts the conversion, which opens the entry form.
        QVERIFY(form && form->isVisible());
        QVERIFY(t.entry());
        delete form.data();
    }
};

// As the test class is declared in this .cpp, the moc output has to be included below it for its
// slots to be known to Qt.
KOVIRA_DB_TEST_MAIN(TestPrescriptionOrder)
#include "tdb_prescription_order.moc"
