// The card's widget over a real database: a product opened, edited and stored through
// the buttons. With KOVIRA_SHOTS set, the stored card is saved there as a PNG.
#include "products/ui/Tproducts_edit_form.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

using namespace kovira;
using namespace kovira::test;

class TestProductForm : public QObject {
    Q_OBJECT
    ProductFixture f;

private slots:
    void init() { f.setUp(); }

    void productOpenedEditedAndStored()
    {
        const qint64 p = f.product(f.a, QStringLiteral("ΚΑΡ-0001"), QStringLiteral("Καρέκλα κουζίνας"),
                                   {{QStringLiteral("product_priceLianikhs"), QStringLiteral("24.90")}});
        Tproducts_edit_form form(f.db(), f.session(f.a));
        QStringList shown;
        form.card().messageBox = [&](const QString &, const QString &b, const QString &, bool, bool, bool, const QString &) {
            shown << b;
            return 1;
        };
        form.resize(900, 640);
        form.show();
        QVERIFY(form.openProduct(p));
        auto *store = form.findChild<QPushButton *>(QStringLiteral("store_btn"));
        auto *remove = form.findChild<QPushButton *>(QStringLiteral("delete_btn"));
        auto *title = form.findChild<QLineEdit *>(QStringLiteral("title"));
        QVERIFY(store && remove && title);
        QVERIFY(store->isEnabled());
        QCOMPARE(remove->text(), QStringLiteral("Διαγραφή"));
        title->setFocus();
        title->end(false);
        QTest::keyClicks(title, QStringLiteral(" 2"));
        QCOMPARE(remove->text(), QStringLiteral("Ακύρωση"));
        QTest::mouseClick(store, Qt::LeftButton);
        QCOMPARE(shown, QStringList());
        QCOMPARE(remove->text(), QStringLiteral("Διαγραφή"));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT product_title FROM Products WHERE product_id = :p"), {{QStringLiteral("p"), p}}).toString(),
                 QStringLiteral("Καρέκλα κουζίνας 2"));
        const QString shots = qEnvironmentVariable("KOVIRA_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            QVERIFY(form.grab().save(shots + QStringLiteral("/product_card_stored.png")));
        }
    }

    void withoutTheStoreRight_storeStaysDisabled()
    {
        f.grant(f.a.user, f.rightStore, false);
        Tproducts_edit_form form(f.db(), f.session(f.a));
        auto *store = form.findChild<QPushButton *>(QStringLiteral("store_btn"));
        QVERIFY(!store->isEnabled());
        QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("add_new")), Qt::LeftButton);
        QVERIFY(!store->isEnabled());
    }
};

KOVIRA_DB_TEST_MAIN(TestProductForm)
#include "tdb_product_form.moc"
