// The category picker as its callers open it by name: the product card (mode 0, the
// product's category stored), the card's e-shop tab and the mass price form (mode 1, the
// picked title shown) and the product index (mode 0 on the selected products). Each opens
// the real picker, which a user answers with a category and F8.
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"
#include "eshop/procedures/CategoryTree.h"
#include "eshop/ui/ROvud_ProductsCategories_form.h"
#include "products/ui/ProductEshopTab.h"
#include "products/ui/TProductsAdvSearch_form.h"
#include "products/ui/TSetProductsPrices_form.h"
#include "products/ui/Tproducts_edit_form.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

using namespace kovira;
using namespace kovira::eshop;
using namespace kovira::test;

namespace {
// Source text is UTF-8, so the Greek titles and codes below compare correctly only when decoded as
// UTF-8.
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Each test starts from a fresh fixture with a three-level category chain and two products without
// a category. A test arms answerWith first and then triggers the caller, because opening the
// picker blocks until it is closed. Afterwards it checks the mode the picker was opened in and
// where the pick ended up: in the product row or only in the caller's own text.
class EshopCategoryCallersTest : public QObject {
    Q_OBJECT
    ProductFixture f;
    // Session::setCurrent receives this object's address, so it must live as long as it is the
    // current session.
    Session session;
    std::unique_ptr<DataModule> module;
    qint64 top = 0, inner = 0, leaf = 0, p1 = 0, p2 = 0;
    int seenMode = -1; // the mode the answered picker was opened in
    bool answered = false;

    Database &db() { return f.db(); }
    // NULL and a missing row both come back as 0, so 0 means no category.
    qint64 categoryOf(qint64 product)
    {
        const QVariant v = db().scalar(s("SELECT product_ctID FROM Products WHERE product_id = :p"), {{s("p"), product}});
        return v.isNull() ? 0 : v.toLongLong();
    }
    qint64 category(qint64 focused, bool child, const QString &title)
    {
        // The insert only creates the row and returns its id; the store that follows gives it the
        // title. Child decides whether the new category goes under the focused one, as inner goes
        // under top.
        const qint64 id = proc::ProductsCategories_Ecom_Insert(db(), {.User_ID = f.a.user, .ctID = focused, .Child = child ? 1 : 0}).returnValue;
        proc::ProductsCategories_Ecom_Store(db(), {.User_ID = f.a.user,
                                                   .ctID = id,
                                                   .ctTitle = title,
                                                   .ctB2E = 1,
                                                   .ctB2B = 0,
                                                   .ctFirstOption = 0,
                                                   .ctSort = QVariant(),
                                                   .ct_vatstateCategoryLevel = QVariant()});
        return id;
    }
    // The next picker that opens is answered: the category focused, then F8.
    void answerWith(qint64 id)
    {
        // Cleared on every arming, so a picker that never opens leaves false and -1 rather than
        // the answer of an earlier one.
        answered = false;
        seenMode = -1;
        auto *timer = new QTimer(this);
        int tries = 0;
        // The lambda is mutable and holds its own copy of tries, which keeps counting from one
        // timeout to the next.
        connect(timer, &QTimer::timeout, this, [this, timer, id, tries]() mutable {
            // The ticks run inside the modal loop the caller has entered. Until the picker is the
            // active modal widget the cast gives null and the tick just counts.
            auto *picker = qobject_cast<ROvud_ProductsCategories_Select_form *>(QApplication::activeModalWidget());
            if (!picker) {
                // At 10 ms a tick this gives up after about five seconds, with answered still
                // false for the test to catch.
                if (++tries > 500)
                    timer->deleteLater();
                return;
            }
            // deleteLater, since the timer is still emitting the signal that runs this code. The
            // mode is read before F8, while the picker is certainly still open.
            timer->deleteLater();
            seenMode = picker->Get_Type();
            picker->focus(id);
            QTest::keyClick(picker, Qt::Key_F8);
            answered = true;
        });
        timer->start(10);
    }

private slots:
    void init()
    {
        f.setUp();
        grantAllRights(db(), f.a.user);
        session = Session();
        session.User_ID = int(f.a.user);
        session.Company_ID = int(f.a.company);
        // The session is made current and the module gets its connection before setInstance
        // publishes it, so the forms opened later find both ready.
        Session::setCurrent(&session);
        module = std::make_unique<DataModule>(session, InstallationSettings{});
        module->adoptMain(f.tdb->connect());
        DataModule::setInstance(module.get());
        // Builds top, then inner under it, then leaf under inner, so each call needs the id
        // returned by the one before.
        top = category(0, false, s("Όλα"));
        inner = category(top, true, s("Ένδυση"));
        leaf = category(inner, true, s("Παπούτσια"));
        // Both codes begin with "ΚΑ", the text productIndex searches for to get exactly these two
        // rows.
        p1 = f.product(f.a, s("ΚΑ1"), s("Ένα"));
        p2 = f.product(f.a, s("ΚΑ2"), s("Δύο"));
    }
    void cleanup()
    {
        // The global pointer is cleared before the module is destroyed, so it never points at a
        // freed object.
        DataModule::setInstance(nullptr);
        module.reset();
        Session::setCurrent(nullptr);
    }

    // The card's category button: mode 0 on the card's product, stored and shown.
    void productCard()
    {
        Tproducts_edit_form card(db(), f.session(f.a));
        QVERIFY(card.openProduct(p1));
        auto *pick = card.findChild<QPushButton *>(s("eshop_product_ctID"));
        QVERIFY(pick && pick->isEnabled());
        answerWith(leaf);
        pick->click();
        QVERIFY(answered);
        QCOMPARE(seenMode, 0);
        QCOMPARE(categoryOf(p1), leaf);
        // The other product must stay without a category, which shows that only the card's product
        // was written.
        QCOMPARE(categoryOf(p2), 0);
        QCOMPARE(card.findChild<QLabel *>(s("eshop_ctTitle"))->text(), s("Παπούτσια"));
    }

    // The tab's category of a type link: mode 1, any category, its title shown.
    void cardsEshopTab()
    {
        Tproducts_edit_form card(db(), f.session(f.a));
        QVERIFY(card.openProduct(p1));
        ProductEshopTab *tab = card.eshopTab();
        // A partial title is put in first, so the full "Ένδυση" checked below can only have come
        // from the pick.
        tab->linkCategoryText()->setText(s("Ένδ"));
        answerWith(inner);
        tab->pickLinkCategory();
        QVERIFY(answered);
        QCOMPARE(seenMode, 1);
        QCOMPARE(tab->linkCategoryText()->text(), s("Ένδυση"));
        // In mode 1 the pick goes back to the caller as a title and the product row stays
        // untouched.
        QCOMPARE(categoryOf(p1), 0);
    }

    // The index's "Ορισμός Κατηγορίας Ecom": mode 0 on the selected products.
    void productIndex()
    {
        IndexSession is;
        is.companyId = f.a.company;
        is.userId = f.a.user;
        is.programId = 1;
        is.visibleShops = QStringLiteral("%1,%2").arg(f.a.shop1).arg(f.a.shop2);
        auto form = std::make_unique<TProductsAdvSearch_form>(db(), is);
        // Answers yes to any question of the form at once. A real box would wait for a user and,
        // as the active modal widget, keep the timer from finding the picker.
        form->messageBox = [](const QString &, const QString &, const QString &, bool, bool, bool, const QString &) { return int(mrYes); };
        form->resize(1100, 720);
        form->show();
        form->findChild<QLineEdit *>(s("code"))->setText(s("ΚΑ"));
        form->refresh_btnClick();
        QCOMPARE(form->resultModel()->rowCount(), 2);
        form->grid()->selectRows({0, 1});
        // The caller owns the menu. It is declared after the form and is therefore destroyed
        // before it.
        std::unique_ptr<QMenu> menu(form->rowMenu());
        QAction *assign = menu->findChild<QAction *>(s("ProductCategory_Ecom"));
        QVERIFY(assign && assign->isEnabled());
        answerWith(leaf);
        assign->trigger();
        QVERIFY(answered);
        QCOMPARE(seenMode, 0);
        QCOMPARE(categoryOf(p1), leaf);
        // Both selected rows get the one picked category, unlike the card, which writes a single
        // product.
        QCOMPARE(categoryOf(p2), leaf);
    }

    // The mass price form's e-shop category criterion: mode 1, the title on the button.
    void massPriceForm()
    {
        TSetProductsPrices_form form(db(), MassPriceSession{f.a.company, f.a.user, QString(), 1, {}});
        auto *pick = form.findChild<QPushButton *>(s("SelectCategory_ecom"));
        QVERIFY(pick && pick->isEnabled());
        answerWith(inner);
        // The handler is called directly, so the check above is what shows that a user could press
        // the button.
        form.SelectCategory_ecomClick();
        QVERIFY(answered);
        QCOMPARE(seenMode, 1);
        QCOMPARE(pick->text(), s("Ένδυση"));
    }
};

KOVIRA_DB_TEST_MAIN(EshopCategoryCallersTest)
#include "tdb_eshop_category_callers.moc"
