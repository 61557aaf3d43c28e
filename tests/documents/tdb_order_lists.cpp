// The order lists of chosen documents by supplier and by manufacturer: the groups in the
// procedures' order with the group of products without one last, the text of a tab with
// one party heading per run of lines, the message handed to the mail program (the tab as
// edited, percent-encoded and decoded back whole), the tabs that send nothing, and another
// company's documents refused.
#include "database/DbError.h"
#include "documents/procedures/orders/OrderLists.h"
#include "documents/ui/browser/TDistinctFromVouchers_Form.h"
#include "services/model/web/UrlOpener.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QUrlQuery>

using namespace kovira;
using namespace kovira::test;
using By = docs::orderlists::By;

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

class OrderListsTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    Session session;
    qint64 alpha = 0, beta = 0;      // suppliers, by name
    qint64 maker = 0;                // a manufacturer with an address
    qint64 screws = 0, nails = 0, glue = 0, loose = 0;
    QList<qint64> docs;
    QList<QUrl> mailed;

    qint64 supplier(const QString &name, const QVariant &email)
    {
        return addParty(f.db(), f.co.company, f.co.shop1, 2,
                        {{QStringLiteral("Customer_Code"), name.left(3)}, {QStringLiteral("Customer_Lastname"), name},
                         {QStringLiteral("Customer_email"), email}});
    }
    qint64 product(const QString &code, const QString &title, const QVariant &supplierId, const QVariant &manufacturer)
    {
        return insertId(f.db(),
                        u8("INSERT INTO Products (product_company_id, product_code, Product_BarCode, product_title, product_supplier_id,"
                           " product_manufacturer_id) VALUES (:c, :code, :b, :t, :s, :m) RETURNING product_id"),
                        {{QStringLiteral("c"), f.co.company}, {QStringLiteral("code"), code}, {QStringLiteral("b"), QStringLiteral("520") + code},
                         {QStringLiteral("t"), title}, {QStringLiteral("s"), supplierId}, {QStringLiteral("m"), manufacturer}});
    }
    qint64 document(const QString &party, int number)
    {
        const qint64 v = PostingFixture::postHeader(f.db(), f.co.company, f.salesCode, f.co.storage1, f.customer, QStringLiteral("10"),
                                                    QStringLiteral("0"), f.date, QVariant(number));
        f.db().exec(u8("UPDATE Vouchers SET voucher_customer_name = :n WHERE Voucher_id = :v"), {{QStringLiteral("n"), party}, {QStringLiteral("v"), v}});
        return v;
    }
    void line(qint64 voucher, qint64 productId, const QString &qty, bool expense = false)
    {
        f.db().exec(u8("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_quantity, voucherdetail_IsExpense)"
                       " VALUES (:v, :p, :q, :e)"),
                    {{QStringLiteral("v"), voucher}, {QStringLiteral("p"), productId}, {QStringLiteral("q"), qty}, {QStringLiteral("e"), expense ? 1 : 0}});
    }
    QString ids() const
    {
        QStringList out;
        for (qint64 d : docs)
            out << QString::number(d);
        return u'(' + out.join(u',') + u')';
    }
    std::unique_ptr<TDistinctFromVouchers_Form> window(By by)
    {
        auto form = std::make_unique<TDistinctFromVouchers_Form>(f.db(), session, by);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->setProperty("Voucher_Ids", ids()); // as the browser passes its selection
        return form;
    }

private slots:
    void initTestCase()
    {
        web::UrlOpener::setSink([this](const QUrl &url) {
            mailed << url;
            return true;
        });
    }
    void cleanupTestCase() { web::UrlOpener::setSink(nullptr); }
    void init()
    {
        mailed.clear();
        docs.clear();
        f.setUp();
        session.Company_ID = int(f.co.company);
        session.User_ID = int(f.co.user);
        f.db().exec(u8("UPDATE VouchersCodes SET vouchercode_shortcut = 'ΤΔΑ' WHERE vouchercode_id = :c"), {{QStringLiteral("c"), f.salesCode}});
        // Β before Α in the table: the list is by name, not by id.
        beta = supplier(u8("Βήτα Εισαγωγική"), QVariant(QMetaType(QMetaType::QString)));
        alpha = supplier(u8("Άλφα Χρώματα"), u8("orders@alpha.example"));
        maker = insertId(f.db(), u8("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name, manufacturer_email)"
                                    " VALUES (:c, 'Κατασκευή ΑΕ', 'sales@maker.example') RETURNING manufacturer_id"),
                         {{QStringLiteral("c"), f.co.company}});
        screws = product(QStringLiteral("S1"), u8("Βίδες & παξιμάδια"), alpha, maker);
        nails = product(QStringLiteral("N1"), u8("Καρφιά"), beta, QVariant());
        glue = product(QStringLiteral("G1"), u8("Κόλλα"), QVariant(), maker);
        loose = product(QStringLiteral("L1"), u8("Σπάγκος"), QVariant(), QVariant());
        docs << document(u8("Πελάτης Α"), 1) << document(u8("Πελάτης Α"), 2) << document(u8("Πελάτης Β"), 3);
        line(docs[0], screws, QStringLiteral("2"));
        line(docs[1], screws, QStringLiteral("1.5"));
        line(docs[0], nails, QStringLiteral("10"));
        line(docs[2], glue, QStringLiteral("1"));
        line(docs[2], loose, QStringLiteral("3"));
        line(docs[2], screws, QStringLiteral("4"), true); // an expense line orders nothing
    }

    // Three documents with products of two suppliers and some of none: three tabs, the
    // empty group last with tag 0; by manufacturer one named group and the empty one.
    void oneTabPerGroupInTheProceduresOrder_data()
    {
        QTest::addColumn<int>("by");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("tags"); // the fixture's names of the groups' ids
        QTest::newRow("suppliers") << int(By::Supplier) << QStringList{u8("Άλφα Χρώματα"), u8("Βήτα Εισαγωγική"), u8("Κενός Προμηθευτής")}
                                   << QStringList{"alpha", "beta", "none"};
        QTest::newRow("manufacturers") << int(By::Manufacturer) << QStringList{u8("Κατασκευή ΑΕ"), u8("Κενός Προμηθευτής")}
                                       << QStringList{"maker", "none"};
    }
    void oneTabPerGroupInTheProceduresOrder()
    {
        QFETCH(int, by);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, tags);
        const QMap<QString, qint64> idOf{{"alpha", alpha}, {"beta", beta}, {"maker", maker}, {"none", 0}};
        auto form = window(By(by));
        QStringList shown;
        QList<qint64> shownTags;
        for (int i = 0; i < form->pages()->count(); ++i) {
            shown << form->pages()->tabText(i);
            shownTags << form->pages()->widget(i)->property("tag").toLongLong();
            QVERIFY(form->memo(i));
        }
        QCOMPARE(shown, captions);
        QList<qint64> expectedTags;
        for (const QString &name : tags)
            expectedTags << idOf.value(name);
        QCOMPARE(shownTags, expectedTags);
        QCOMPARE(form->pages()->currentIndex(), 0);
    }

    // Two lines of one party under one heading; the manufacturer's text has no
    // manufacturer line and one tab before the type's colon.
    void tabTextHasOneHeadingPerParty_data()
    {
        QTest::addColumn<int>("by");
        QTest::addColumn<QStringList>("first");
        const QString t = QStringLiteral("\t");
        const QStringList head{u8("Όνομα Πελάτη : Πελάτης Α") + QString(45, u'-'), u8("Κωδικός Προϊόντος") + t + t + ':' + t + t + "S1",
                               u8("BarCode Προϊόντος") + t + t + ':' + t + t + "520S1", u8("Τίτλος Προϊόντος") + t + t + ':' + t + t + u8("Βίδες & παξιμάδια")};
        const QStringList tail{u8("Μονάδα Μέτρησης") + t + t + ':' + t + t, u8("Ποσότητα Προϊόντος") + t + ':' + t + t + "2",
                               u8("Παραστατικό") + t + t + ':' + t + t + u8("ΤΔΑ-1"), QString(), QString(37, u'-'), QString()};
        QTest::newRow("supplier")
            << int(By::Supplier)
            << head + QStringList{u8("Κατασκευαστής") + t + t + ':' + t + t + u8("Κατασκευή ΑΕ"), u8("Τύπος Κατασκευαστή") + t + t + ':' + t + t} + tail;
        QTest::newRow("manufacturer") << int(By::Manufacturer) << head + QStringList{u8("Τύπος Κατασκευαστή") + t + ':' + t + t} + tail;
    }
    void tabTextHasOneHeadingPerParty()
    {
        QFETCH(int, by);
        QFETCH(QStringList, first);
        auto form = window(By(by));
        const QStringList lines = form->memo(0)->toPlainText().split(u'\n');
        QCOMPARE(lines.mid(0, first.size()), first);
        // The second line of Πελάτης Α follows without a heading of its own.
        QCOMPARE(lines.at(first.size()), u8("Κωδικός Προϊόντος\t\t:\t\tS1"));
        QCOMPARE(lines.filter(u8("Όνομα Πελάτη : Πελάτης Α")).size(), 1);
        QVERIFY(lines.contains(u8("Ποσότητα Προϊόντος\t:\t\t1,5")));
    }

    // "Αποστολή" hands the tab as the user left it to the mail program; decoded, the body is
    // that text line by line, Greek, "&", "?" and line breaks included.
    void sendMailsTheTabAsEdited_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("edited") << u8("Παρακαλώ 3 τεμ. & όχι 2;\nΤι ώρα; ?Body=x\n\nΤέλος");
        QTest::newRow("empty memo") << QString();
    }
    void sendMailsTheTabAsEdited()
    {
        QFETCH(QString, typed);
        auto form = window(By::Supplier);
        form->memo(0)->setPlainText(typed);
        form->findChild<QPushButton *>(QStringLiteral("send"))->click();
        QCOMPARE(mailed.size(), 1);
        const QUrl url = mailed.first();
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("orders@alpha.example"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
        QCOMPARE(query.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded), u8("Παραγγελία"));
        QString expected;
        for (const QString &l : typed.isEmpty() ? QStringList() : typed.split(u'\n'))
            expected += l + QStringLiteral("\r\n");
        QCOMPARE(query.queryItemValue(QStringLiteral("Body"), QUrl::FullyDecoded), expected);
        QVERIFY(web::UrlOpener::isMailLink(url));
    }

    // The group without a supplier and a supplier without an address send nothing.
    void tabsWithoutAnAddressSendNothing_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("supplier without e-mail") << 1;
        QTest::newRow("empty group") << 2;
    }
    void tabsWithoutAnAddressSendNothing()
    {
        QFETCH(int, tab);
        auto form = window(By::Supplier);
        form->pages()->setCurrentIndex(tab);
        form->sendClick();
        QCOMPARE(mailed, QList<QUrl>());
    }

    // No document with product lines: a window without tabs. Another company's document
    // never reaches the lists.
    void emptyAndForeignListsShowNothing()
    {
        docs = {docs[0]};
        f.db().exec(u8("DELETE FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"), {{QStringLiteral("v"), docs[0]}});
        auto form = window(By::Manufacturer);
        QCOMPARE(form->pages()->count(), 0);
        const CompanyFixture other = makeCompany(f.db(), u8("Άλλη"), QStringLiteral("Z"));
        bool refused = false;
        try {
            proc::GetDistinctSuppliersFromVouchers(f.db(), {.User_ID = other.user, .Voucher_ids = QString::number(docs[0])});
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
    }
};

KOVIRA_DB_TEST_MAIN(OrderListsTest)
#include "tdb_order_lists.moc"
