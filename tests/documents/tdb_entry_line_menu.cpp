// The line menu of the entry form: the product's information captions, the price, policy,
// VAT and last-price actions on all lines or the focused one, and what a viewed document
// leaves out.
#include "documents/model/session/DocumentSession.h"
#include "documents/model/session/EntryFormLock.h"
#include "documents/ui/entry/TVouchers_Create_form.h"
#include "tests/documents/EntryFormFixture.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDir>
#include <QLocale>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

using namespace kovira;
using namespace kovira::docs;

class TestEntryLineMenu : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    Session s;
    QStringList told;

    QPointer<TVouchers_Create_form> openForm(const QStringList &codes)
    {
        QPointer<TVouchers_Create_form> form = test::newEntryForm(f.db(), s, 1, told);
        chooseCode(form, QStringLiteral("ΤΔΑ"));
        auto *party = form->findChild<QLineEdit *>(QStringLiteral("code_edit"));
        party->setText(QStringLiteral("Π-100"));
        emit party->editingFinished();
        for (int i = 0; i < codes.size(); ++i)
            grid(form)->model()->setData(grid(form)->model()->index(i, 0), codes.at(i), Qt::EditRole);
        return form;
    }
    static QTableView *grid(QWidget *form) { return form->findChild<QTableView *>(QStringLiteral("voucherDetail_Grid")); }
    static void chooseCode(QWidget *form, const QString &shortcut)
    {
        auto *code = form->findChild<QComboBox *>(QStringLiteral("VoucherCode"));
        const int i = code->findText(shortcut);
        code->setCurrentIndex(i);
        emit code->activated(i);
    }
    static QAction *action(TVouchers_Create_form *form, const char *name)
    {
        return form->lineMenu()->findChild<QAction *>(QString::fromLatin1(name), Qt::FindChildrenRecursively);
    }
    Money price(TVouchers_Create_form *form, int row) { return form->documentSession()->lines().at(row).calc.VoucherDetail_ProductPrice; }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        s = Session();
        f.fill(s);
        told.clear();
        EntryFormLock::setLaunchersEnabled(true);
        f.db().exec(QStringLiteral("UPDATE Products SET product_freeQuantity = 12, product_blockedquantity = 2, product_Waiting = 5, product_OrderLimit = 3,"
                                   " product_securityLimit = 1 WHERE product_id = :p"),
                    {{QStringLiteral("p"), f.p1}});
    }

    void captionsShowTheClickedLinesProduct_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("captions");
        auto caption = [](const char *label, const char *value) {
            // Numbers with the locale's decimal sign, as the form shows them.
            return QString::fromUtf8(label).leftJustified(16, u' ') + QStringLiteral(" [ ")
                 + QString::fromLatin1(value).replace(u'.', QLocale().decimalPoint()) + QStringLiteral(" ] ");
        };
        QTest::newRow("product line") << 0
                                      << QStringList{caption("Διαθέσιμα", "12.00"), caption("Δεσμευμένα", "2.00"), caption("Αναμενόμενα", "5.00"),
                                                     caption("Όριο Παραγγ.", "3.00"), caption("Όριο Ασφαλείας", "1.00"),
                                                     caption("Τελ.Τιμή Αγοράς", "6.0000")};
        QTest::newRow("free line: empty values")
            << 3 << QStringList{caption("Διαθέσιμα", ""), caption("Δεσμευμένα", ""), caption("Αναμενόμενα", ""), caption("Όριο Παραγγ.", ""),
                                caption("Όριο Ασφαλείας", ""), caption("Τελ.Τιμή Αγοράς", "")};
    }
    void captionsShowTheClickedLinesProduct()
    {
        QFETCH(int, row);
        QFETCH(QStringList, captions);
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1001")});
        form->prepareLineMenu(row);
        QStringList shown;
        for (const char *name : {"free", "blocked", "waiting", "paraggelia", "security", "priceLastBuy"})
            shown << action(form, name)->text();
        QCOMPARE(shown, captions);
        form->close();
    }

    void viewedDocumentShowsNoBulkItems()
    {
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1001")});
        form->prepareLineMenu(0);
        const char *const bulk[] = {"ExecuteBP_btn", "ExecuteBPAll_btn", "SetPrices_btn", "SetAllPrices_btn", "SetAllVat", "ClearVouchersDetailsTemp", "AddDetailTempbtn"};
        for (const char *name : bulk)
            QVERIFY2(action(form, name)->isVisible(), name);
        form->VoucherFormState = StateView;
        form->prepareLineMenu(0);
        for (const char *name : bulk)
            QVERIFY2(!action(form, name)->isVisible(), name);
        // Still there: the information and the product's tasks.
        QVERIFY(action(form, "free")->isVisible());
        QVERIFY(action(form, "ProcicesSold_btn")->isVisible());
        QDir().mkpath(QStringLiteral("/tmp/kovira-shots"));
        form->lineMenu()->popup(grid(form)->viewport()->mapToGlobal(QPoint(40, 30)));
        QTRY_VERIFY(form->lineMenu()->isVisible());
        const QPixmap shot = form->lineMenu()->grab();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QStringLiteral("/tmp/kovira-shots/entry-line-menu.png")));
        form->lineMenu()->hide();
        form->VoucherFormState = StateNew;
        form->close();
    }

    void defaultPricesOfTheNewCodeKeepTheFocusedLine()
    {
        f.db().exec(QStringLiteral("UPDATE Products SET product_priceXodrikhs = 7.10 WHERE product_id = :p"), {{QStringLiteral("p"), f.p1}});
        f.db().exec(QStringLiteral("UPDATE Products SET product_priceXodrikhs = 4.40 WHERE product_id = :p"), {{QStringLiteral("p"), f.p2}});
        const qint64 wholesale = test::insertId(
            f.db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_description, vouchercode_order)"
                                   " VALUES (:c, 1, 'ΤΧΟ', 'Τιμολόγιο Χονδρικής', 2) RETURNING vouchercode_id"),
            {{QStringLiteral("c"), f.a.company}});
        f.db().exec(QStringLiteral("INSERT INTO VouchersCodesShops (VoucherCodeShop_VoucherCode_id, VoucherCodeShop_Shop_id, VoucherCodeShop_Company_ID,"
                                   " VoucherCodeShop_number, VoucherCodeShop_DefaultPrice) VALUES (:v, :s, :c, 1, 'Χονδρικής')"),
                    {{QStringLiteral("v"), wholesale}, {QStringLiteral("s"), f.a.shop1}, {QStringLiteral("c"), f.a.company}});
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1001"), QStringLiteral("1002")});
        QCOMPARE(price(form, 0), Money::fromVariant(QStringLiteral("8.50")));
        chooseCode(form, QStringLiteral("ΤΧΟ"));
        grid(form)->setCurrentIndex(grid(form)->model()->index(1, 3));
        form->prepareLineMenu(1);
        action(form, "SetAllPrices_btn")->trigger();
        QCOMPARE(price(form, 0), Money::fromVariant(QStringLiteral("7.10")));
        QCOMPARE(price(form, 1), Money::fromVariant(QStringLiteral("4.40")));
        // The same line keeps the focus (the grid puts a line it reaches in its code cell).
        QCOMPARE(grid(form)->currentIndex().row(), 1);
        QVERIFY(grid(form)->updatesEnabled());
        // The totals follow: 7.10 + 4.40 net.
        QCOMPARE(Money::fromVariant(form->documentSession()->value(QStringLiteral("voucher_ProductsNetValue"))), Money::fromVariant(QStringLiteral("11.50")));
        form->close();
    }

    void selectedLineActionTouchesOnlyThatLine()
    {
        f.db().exec(QStringLiteral("UPDATE Products SET product_priceLianikhs = 9.00 WHERE product_id = :p"), {{QStringLiteral("p"), f.p1}});
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1001"), QStringLiteral("1001")});
        DocumentSession *doc = form->documentSession();
        doc->setLinePrice(0, Money(1));
        doc->setLinePrice(1, Money(1));
        form->prepareLineMenu(1);
        action(form, "SetPrices_btn")->trigger();
        QCOMPARE(price(form, 0), Money(1));
        QCOMPARE(price(form, 1), Money(9));
        form->close();
    }

    void partysLastPriceForTheProductsItHad()
    {
        // An earlier sale to the customer: 1002 at 4.00.
        {
            QPointer<TVouchers_Create_form> first = openForm({QStringLiteral("1002")});
            first->documentSession()->setLinePrice(0, Money(4));
            first->findChild<QPushButton *>(QStringLiteral("store"))->click();
            QTRY_VERIFY(!first);
        }
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions")), 1);
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1002"), QStringLiteral("1003")});
        form->prepareLineMenu(0);
        action(form, "Voucher_SetLastPrice")->trigger();
        QCOMPARE(price(form, 0), Money(4));
        QCOMPARE(price(form, 1), Money::fromVariant(QStringLiteral("4.99"))); // never sold to the customer
        form->close();
    }

    void vatOfEveryLineFollowsTheRegime()
    {
        QPointer<TVouchers_Create_form> form = openForm({QStringLiteral("1001"), QStringLiteral("1002")});
        DocumentSession *doc = form->documentSession();
        const Money before = Money::fromVariant(doc->value(QStringLiteral("voucher_vatvalue")));
        QVERIFY(before.isPositive());
        // A regime of class 1 whose VAT states are all 0 %.
        const qint64 exempt = test::insertId(f.db(), QStringLiteral("INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_percentage, vatstate_title, vatstate_type,"
                                                                    " vatstate_basictype) VALUES (:c, 0, 'Απαλλαγή', 1, 1) RETURNING vatstate_id"),
                                             {{QStringLiteral("c"), f.a.company}});
        f.db().exec(QStringLiteral("INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_percentage, vatstate_title, vatstate_type, vatstate_basictype)"
                                   " VALUES (:c, 0, 'Απαλλαγή 2', 1, 2)"),
                    {{QStringLiteral("c"), f.a.company}});
        doc->setValue(QStringLiteral("voucher_vatstate_id"), exempt);
        form->showHeader();
        form->prepareLineMenu(0);
        action(form, "SetAllVat")->trigger();
        for (int row : {0, 1})
            QCOMPARE(doc->lines().at(row).calc.VoucherDetail_VatState_Percentage, Money());
        QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_vatvalue"))), Money());
        form->close();
    }
};

KOVIRA_DB_TEST_MAIN(TestEntryLineMenu)
#include "tdb_entry_line_menu.moc"
