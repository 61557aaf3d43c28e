// The two label queues on the engine under test: what a sheet prints after the blanks (the
// shop's rows only, each as many times as its quantity), the imports of a document's lines,
// quantity changes and deletes kept to the shop, the product rows with their VAT price,
// the layout the user's parameter may name, the sheet's PDF and the windows.
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/GridModel.h"
#include "core/model/grid/IdLists.h"
#include "database/DbError.h"
#include "documents/model/imports/BarcodeScan.h"
#include "documents/model/labels/LabelQueue.h"
#include "documents/procedures/imports/LineImports.h"
#include "documents/ui/labels/LabelQueueForms.h"
#include "products/ui/TProductsAdvSearch_form.h"
#include "products/ui/Tproducts_edit_form.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/documents/UserParameters.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

using namespace kovira;
using labels::LabelQueue;
using labels::QueueKind;

namespace {

// Texts of the message boxes raised since init() last cleared the list, oldest first. The window
// tests read shown.last() for the latest question or refusal, and an empty list proves that
// nothing was asked.
QStringList shown;
// The button the next boxes "press". init() puts it back to mrYes, so a test that needs a refusal
// sets mrNo itself and has to restore mrYes before a later step that must go through.
int answer = mrYes;

// Stands in for the modal box, so a test run never waits for a click. Only the second argument is
// kept; titles, button flags and the rest are ignored.
int recordBox(const QString &, const QString &bigText, const QString &, bool, bool, bool, const QString &)
{
    shown << bigText;
    return answer;
}

} // namespace

// Each slot runs against the company, shops, products and customers of the EntryFixture, which
// init() sets up again before every test and every data row. The helpers translate between a short
// letter notation and the real records, so one table of cases can serve both the product and the
// customer queue.
class TestLabelQueues : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    // The workstation folder of the running test. init() replaces it, and the previous
    // QTemporaryDir removes its files when it is destroyed, so no layout file carries over to the
    // next data row.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Two more users of company A: one in shop1 and one in shop2. They show what colleagues share
    // and what stays within a shop.
    qint64 m_sameShopUser = 0, m_otherShopUser = 0;

    // A session of company A. With 0 the user set by fill() stays; otherwise only User_ID changes.
    // Whatever a test sees differ between two such sessions therefore follows from the user's own
    // row in the database, not from another session field.
    Session session(qint64 user = 0)
    {
        Session s;
        f.fill(s);
        s.Username = QStringLiteral("admin_A");
        if (user > 0)
            s.User_ID = int(user);
        return s;
    }
    // Adds a user to company A and returns the new id. Both shops are in the list of shops the
    // user may see, so when rows are kept apart it is because of Security_User_shop_id and not
    // because of a missing right to see the shop.
    qint64 user(const char *name, qint64 shop)
    {
        return test::insertId(f.db(), QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                                     " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, :u, 'x', :s, :see) RETURNING Security_User_id"),
                              {{QStringLiteral("c"), f.a.company}, {QStringLiteral("u"), QString::fromLatin1(name)}, {QStringLiteral("s"), shop},
                               {QStringLiteral("see"), QStringLiteral("%1,%2").arg(f.a.shop1).arg(f.a.shop2)}});
    }
    // "A:2 B:2,5" as an id list with quantities; A and B are the queue's two items.
    QString xml(QueueKind kind, const QString &items)
    {
        // For products "A:2 B:2,5" becomes two records, p1 with "2" and p2 with "2,5"; for
        // customers the same text means f.customer and f.supplier. A letter other than A counts as
        // B, and an empty text gives a wrapper without records.
        QStringList records;
        for (const QString &item : items.split(u' ', Qt::SkipEmptyParts)) {
            const QString letter = item.section(u':', 0, 0);
            const qint64 id = kind == QueueKind::Products ? (letter == QLatin1String("A") ? f.p1 : f.p2) : (letter == QLatin1String("A") ? f.customer : f.supplier);
            // The quantity goes in as text with its decimal comma, so the queue itself has to
            // parse it and make it whole.
            records << idXmlRecord(QString::number(id), item.section(u':', 1));
        }
        return idXmlWrap(records.join(QString()));
    }
    // The printed rows as letters, "-" for a blank label.
    QString printed(const ResultSet &rows, QueueKind kind)
    {
        // The inverse of xml(): a null code is a blank label, the code of item A gives "A", and
        // whatever else is there gives "B". Two blanks followed by item A twice read "- - A A".
        const QString code = kind == QueueKind::Products ? QStringLiteral("product_code") : QStringLiteral("Customer_Code");
        const QString a = kind == QueueKind::Products ? QStringLiteral("1001") : QStringLiteral("Π-100");
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r) {
            const QVariant v = rows.value(r, code);
            out << (v.isNull() ? QStringLiteral("-") : v.toString() == a ? QStringLiteral("A") : QStringLiteral("B"));
        }
        return out.join(u' ');
    }
    // Writes the built-in product layout under the test folder, creating the folders on the way,
    // and returns the full path. Since the content is a valid layout, a test that sees such a file
    // refused knows that its place was the reason.
    QString rtm(const QString &relative)
    {
        const QString path = QDir(m_folder->path()).filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(report::ReportTemplates::builtIn(QStringLiteral("product_labels.rtm")));
        return path;
    }

private Q_SLOTS:
    // Installed once, before any test, and left in place for all of them.
    void initTestCase() { setMessageBoxHandler(recordBox); }

    // The order matters: the fixture must exist before user() can insert into its database with
    // its company and shop ids, and the folder must exist before the workstation is pointed at it.
    // RTMs is where the layout tests put their template files.
    void init()
    {
        f.setUp();
        m_folder = std::make_unique<QTemporaryDir>();
        Workstation::setFolder(m_folder->path());
        QDir(m_folder->path()).mkpath(QStringLiteral("Uses"));
        QDir(m_folder->path()).mkpath(QStringLiteral("RTMs"));
        m_sameShopUser = user("second_A", f.a.shop1);
        m_otherShopUser = user("other_shop_A", f.a.shop2);
        // Both are globals that outlive a test, so they are reset here; otherwise shown.last()
        // could return a text from an earlier test.
        shown.clear();
        answer = mrYes;
    }

    void expansion_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("queued");     // this shop's queue, "item:quantity"
        QTest::addColumn<QString>("otherShop");  // queued by a user of the company's other shop
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("printed");
        // The same cases run for both kinds, with the kind in front of the row's name to keep the
        // names distinct.
        for (const QueueKind kind : {QueueKind::Products, QueueKind::Customers}) {
            const char *k = kind == QueueKind::Products ? "products: " : "customers: ";
            // Starts a row and fills its first column. The return type is spelled out because
            // QTestData can't be copied and a plain lambda would return it by value. The name may
            // come from a temporary, as QtTest keeps its own copy.
            auto row = [&](const char *name) -> QTestData & { return QTest::newRow((QByteArray(k) + name).constData()) << int(kind); };
            row("offset 5") << "A:2" << "" << 5 << "- - - - - A A";
            row("quantity 0 prints none") << "A:0 B:1" << "" << 0 << "B";
            // 2,5 is rounded up to 3 labels, not cut to 2.
            row("fractional quantity made whole") << "A:2,5" << "" << 0 << "A A A";
            // Repeated items are not merged or grouped: the second A keeps its own row after B,
            // which gives A, B, A, A.
            row("one item twice") << "A:1 B:1 A:2" << "" << 0 << "A B A A";
            row("another shop's rows not printed") << "A:1" << "B:3" << 0 << "A";
            // With nothing queued, an offset of 5000 still gives only 1000 blank rows: the count
            // of blanks is capped there.
            row("offset above a sheet") << "" << "" << 5000 << QString(QStringList(1000, QStringLiteral("-")).join(u' '));
        }
    }
    void expansion()
    {
        QFETCH(int, kind);
        QFETCH(QString, queued);
        QFETCH(QString, otherShop);
        QFETCH(int, offset);
        QFETCH(QString, printed);
        const QueueKind k = QueueKind(kind);
        // Three users at once: the one who queues, one from the other shop, and a colleague from
        // the same shop who queues nothing.
        Session mine = session(), other = session(m_otherShopUser), second = session(m_sameShopUser);
        LabelQueue queue(f.db(), mine, k), theirs(f.db(), other, k), colleague(f.db(), second, k);
        // add() returns the number of rows queued, not the number of labels: "A:0 B:1" gives 2
        // although only one label will print.
        if (!queued.isEmpty())
            QCOMPARE(queue.add(xml(k, queued)), int(queued.split(u' ').size()));
        if (!otherShop.isEmpty())
            theirs.add(xml(k, otherShop));
        // These four labels of item B belong to f.a.user but carry a scratch key. If the queue
        // picked them up, the printed text would end in four extra B.
        if (k == QueueKind::Products) // a document's barcode window keeps its own labels
            proc::LabelsQueueProduct(f.db(), {.User_ID = f.a.user, .Scratch_Key = QStringLiteral("host/1"), .Product_id = f.p2, .Quantity = 4});
        // "this->" is needed because the fetched column of the same name hides the method here.
        QCOMPARE(this->printed(queue.printRows(offset), k), printed);
        // Every user of the shop prints the same queue.
        QCOMPARE(this->printed(colleague.printRows(offset), k), printed);
    }

    // A long selection is queued whole and in its order (it goes in several statements).
    void longSelectionKeepsItsOrder()
    {
        // Products alternate between p1 and p2 while quantities run from 0 to 6, so a pair of
        // product and quantity repeats only every 14 items. A row displaced by fewer places than
        // that fails the comparison below. Zero quantities are included and must be kept as rows.
        QList<labels::QueuedItem> items;
        for (int i = 0; i < 450; ++i)
            items << labels::QueuedItem{i % 2 ? f.p2 : f.p1, i % 7};
        Session s = session();
        LabelQueue queue(f.db(), s, QueueKind::Products);
        QCOMPARE(queue.add(items), 450);
        const ResultSet rows = queue.rows();
        QCOMPARE(rows.rowCount(), 450);
        // Compared by position, so a lost, doubled or swapped row shows up at its own index.
        for (int i = 0; i < 450; ++i) {
            QCOMPARE(rows.value(i, QStringLiteral("Label_Product_id")).toLongLong(), items.at(i).id);
            QCOMPARE(rows.value(i, QStringLiteral("Label_Quantity")).toLongLong(), items.at(i).quantity);
        }
    }

    // Another company's items are never queued, and a list that is not one refuses all.
    void foreignItemsLeftOut()
    {
        // A second company in the same database, whose product and customer have valid ids. Only
        // the company tells them apart from the session's own items.
        const test::CompanyFixture b = test::makeCompany(f.db(), QStringLiteral("Άλλη"), QStringLiteral("B"));
        const qint64 foreignProduct = test::insertId(f.db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code) VALUES (:c, 'X') RETURNING product_id"),
                                                     {{QStringLiteral("c"), b.company}});
        const qint64 foreignCustomer = test::insertId(f.db(), QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Shop_id, Customer_Code)"
                                                                             " VALUES (:c, 1, :s, 'X') RETURNING Customer_id"),
                                                      {{QStringLiteral("c"), b.company}, {QStringLiteral("s"), b.shop1}});
        Session s = session();
        LabelQueue products(f.db(), s, QueueKind::Products), customers(f.db(), s, QueueKind::Customers);
        // A foreign id is dropped without an error and the rest of the list still goes in, so the
        // return value is 1 for two items.
        QCOMPARE(products.add(QList<labels::QueuedItem>{{foreignProduct, 2}, {f.p1, 1}}), 1);
        QCOMPARE(customers.add(QList<labels::QueuedItem>{{foreignCustomer, 2}, {f.customer, 1}}), 1);
        QCOMPARE(products.rows().rowCount(), 1);
        QCOMPARE(customers.rows().rowCount(), 1);
        // Here the ID is not a number. Unlike a foreign id this raises DbError for the whole list,
        // and the count after it shows that the one row queued before is all there is.
        QVERIFY_THROWS_EXCEPTION(DbError, products.add(QStringLiteral("<ROOT><REC ID=\"1 OR 1=1\" /></ROOT>")));
        QCOMPARE(products.rows().rowCount(), 1);
    }

    // A document's lines in line order, quantities made whole; another company's document is refused.
    void documentImport()
    {
        const qint64 voucher = test::insertId(f.db(), QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id) VALUES (:c, :code) RETURNING Voucher_id"),
                                              {{QStringLiteral("c"), f.a.company}, {QStringLiteral("code"), f.buysCode}});
        // The lines cover a fraction above one, a whole number, a line without a product (id 0), a
        // fraction below one and a negative quantity. p2 comes twice to show that lines are not
        // merged.
        for (const auto &[product, quantity] : {std::pair{f.p2, "2.5"}, {f.p1, "1"}, {0, "3"}, {f.p2, "0.2"}, {f.p3, "-1"}})
            f.db().exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_quantity) VALUES (:v, :p, :q)"),
                        {{QStringLiteral("v"), voucher}, {QStringLiteral("p"), product}, {QStringLiteral("q"), QString::fromLatin1(quantity)}});
        Session s = session();
        LabelQueue queue(f.db(), s, QueueKind::Products);
        // Five lines give four rows, because the line with product id 0 is skipped.
        QCOMPARE(queue.importDocument(voucher), 4);
        const ResultSet rows = queue.rows();
        QStringList got;
        for (int r = 0; r < rows.rowCount(); ++r)
            got << rows.value(r, QStringLiteral("product_code")).toString() + u':' + rows.value(r, QStringLiteral("Label_Quantity")).toString();
        // Fractions go up to the next whole label, so 2.5 becomes 3 and even 0.2 becomes 1, while
        // -1 becomes 0. The row with 0 stays in the queue, where it prints nothing but can still
        // be given a quantity.
        QCOMPARE(got, (QStringList{QStringLiteral("1002:3"), QStringLiteral("1001:1"), QStringLiteral("1002:1"), QStringLiteral("1003:0")}));

        const test::CompanyFixture b = test::makeCompany(f.db(), QStringLiteral("Άλλη"), QStringLiteral("B"));
        const qint64 foreign = test::insertId(f.db(), QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID) VALUES (:c) RETURNING Voucher_id"),
                                              {{QStringLiteral("c"), b.company}});
        // A foreign document is an error and not an empty import, and it leaves the four rows
        // already queued as they were.
        QVERIFY_THROWS_EXCEPTION(DbError, queue.importDocument(foreign));
        QCOMPARE(queue.rows().rowCount(), 4);
    }

    void editAndDelete_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("otherShopRow");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<bool>("stored");
        for (const QueueKind kind : {QueueKind::Products, QueueKind::Customers}) {
            const char *k = kind == QueueKind::Products ? "products: " : "customers: ";
            auto row = [&](const char *name) -> QTestData & { return QTest::newRow((QByteArray(k) + name).constData()) << int(kind); };
            // The casts to qint64 are needed: QtTest checks the type of each value against its
            // column and does not convert a plain int.
            row("new quantity") << false << qint64(7) << true;
            row("zero kept") << false << qint64(0) << true;
            row("negative refused") << false << qint64(-1) << false;
            // The first value past the limit, taken from the constant so that the case follows if
            // the limit changes.
            row("above the limit refused") << false << labels::kMaxLabelsPerRow + 1 << false;
            row("another shop's row left alone") << true << qint64(7) << false;
        }
    }
    void editAndDelete()
    {
        QFETCH(int, kind);
        QFETCH(bool, otherShopRow);
        QFETCH(qint64, quantity);
        QFETCH(bool, stored);
        const QueueKind k = QueueKind(kind);
        Session mine = session(), other = session(m_otherShopUser);
        LabelQueue queue(f.db(), mine, k), theirs(f.db(), other, k);
        // The row is put into the queue of its owner, but every change below is tried through
        // "queue". When the two differ, the test plays a user who knows the key of another shop's
        // row.
        LabelQueue &owner = otherShopRow ? theirs : queue;
        owner.add(xml(k, QStringLiteral("A:2")));
        const ResultSet before = owner.rows();
        // The key is read through the owner, because the user's own queue does not list another
        // shop's row.
        const qint64 row = before.value(0, queue.keyField()).toLongLong();
        QCOMPARE(queue.setQuantity(row, quantity), stored);
        // A refused change must leave the 2 of "A:2" in place, so the stored value is checked as
        // well as the return value.
        QCOMPARE(owner.rows().value(0, queue.quantityField()).toLongLong(), stored ? quantity : 2);
        // remove() returns how many rows went. For another shop's row that is 0, and the owner
        // still has it.
        QCOMPARE(queue.remove({row}), otherShopRow ? 0 : 1);
        QCOMPARE(owner.rows().rowCount(), otherShopRow ? 1 : 0);
    }

    // The window's rows: the stock of the user's storage and the wholesale price with the VAT of
    // the user's default VAT state, rounded to cents (no state: the price as it is).
    void productColumns_data()
    {
        QTest::addColumn<bool>("vatParameter");
        QTest::addColumn<QString>("withVat");
        // 10.005 with 24 % is 12.4062, which rounds to 12.41. Without a VAT state 10.005 itself is
        // rounded, and the half cent goes up to 10.01.
        QTest::newRow("24 %") << true << "12.41";
        QTest::newRow("no default VAT state") << false << "10.01";
    }
    void productColumns()
    {
        QFETCH(bool, vatParameter);
        QFETCH(QString, withVat);
        f.db().exec(QStringLiteral("UPDATE Products SET product_priceXodrikhs = 10.005 WHERE product_id = :p"), {{QStringLiteral("p"), f.p1}});
        // Both stock rows are for f.p1 (":p2" is bound to it again), 5 in storage1 and 9 in
        // storage2. A query that did not keep to the user's storage would return two rows or the
        // wrong stock, which the row count and the 5 below would catch.
        f.db().exec(QStringLiteral("INSERT INTO ProductsStorages (prodStorage_Company_id, prodStorage_product_id, prodStorage_storage_id, prodStorage_totalquantity)"
                                   " VALUES (:c, :p, :s, 5), (:c2, :p2, :s2, 9)"),
                    {{QStringLiteral("c"), f.a.company}, {QStringLiteral("p"), f.p1}, {QStringLiteral("s"), f.a.storage1},
                     {QStringLiteral("c2"), f.a.company}, {QStringLiteral("p2"), f.p1}, {QStringLiteral("s2"), f.a.storage2}});
        // Without this call the user simply has no such parameter, which is the second case.
        if (vatParameter)
            test::setUserParameter(f.db(), f.a.company, f.a.user, QStringLiteral("DefaultVatstate_ID"), QString::number(f.vat24));
        Session s = session();
        LabelQueue queue(f.db(), s, QueueKind::Products);
        queue.add(QList<labels::QueuedItem>{{f.p1, 1}});
        const ResultSet rows = queue.rows();
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(Money::fromVariant(rows.value(0, QStringLiteral("Product_PriceXodrikisPlusVat"))), Money::fromString(withVat));
        QCOMPARE(Money::fromVariant(rows.value(0, QStringLiteral("prodStorage_totalquantity"))), Money(5));
        QCOMPARE(rows.value(0, QStringLiteral("productcategory_title")).toString(), QStringLiteral("Τρόφιμα"));
    }

    // The optical editions' same-model quantity: the free quantity of the frames (category 3)
    // or sunglasses (4) of the product's manufacturer type and model; other products 0, and
    // the general edition shows none.
    void sameModelQuantity_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("modelColumn");
        QTest::addColumn<double>("quantity");
        // p1 and p2 share type 7 and the model, so their free quantities 2 + 3 give 5. The 4 of p3
        // is left out because its type is 8.
        QTest::newRow("frames") << 2 << 3 << "product_skeletoi_modello" << 5.0;
        QTest::newRow("sunglasses") << 3 << 4 << "product_hliou_modello" << 5.0;
        // The model is written to the sunglasses column while the category is frames, so there is
        // no frame model to match and the result is 0.
        QTest::newRow("a frame without a frame model") << 2 << 3 << "product_hliou_modello" << 0.0;
        QTest::newRow("another category") << 2 << 5 << "product_skeletoi_modello" << 0.0;
        QTest::newRow("general edition") << 1 << 3 << "product_skeletoi_modello" << 0.0;
    }
    void sameModelQuantity()
    {
        QFETCH(int, program);
        QFETCH(int, category);
        QFETCH(QString, modelColumn);
        QFETCH(double, quantity);
        // p1 and p2: the same type and model (free 2 and 3); p3 the same model of another type.
        for (const auto &[product, type, free] : {std::tuple{f.p1, 7, 2}, {f.p2, 7, 3}, {f.p3, 8, 4}})
            f.db().exec(QStringLiteral("UPDATE Products SET product_productcategory_id = :cat, product_manufacturerType_id = :t, product_freeQuantity = :q, ")
                            + modelColumn + QStringLiteral(" = 'RB-2140' WHERE product_id = :p"),
                        {{QStringLiteral("cat"), category}, {QStringLiteral("t"), type}, {QStringLiteral("q"), free}, {QStringLiteral("p"), product}});
        Session s = session();
        s.Program_ID = program;
        LabelQueue queue(f.db(), s, QueueKind::Products);
        // Whether the figure is shown depends on the edition and not on the product: for category
        // 5 in program 2 it is shown, with the value 0.
        QCOMPARE(queue.showsSameModel(), program != 1);
        QCOMPARE(queue.sameModelQuantity(f.p1), quantity);
    }

    // The layout parameter names a file inside the template folder or nothing: the window
    // then keeps the built-in sheet.
    void layoutParameter_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("layout");
        // The value starts with a backslash and uses backslashes as separators. It still has to be
        // read as relative to the workstation folder, not as a path from the root.
        QTest::newRow("a file of the template folder") << "\\RTMs\\mine.rtm" << "mine.rtm";
        QTest::newRow("a missing file") << "\\RTMs\\missing.rtm" << "product_labels.rtm";
        // This path does lead to an existing file with a valid layout, since the test writes
        // outside.rtm next to RTMs. It is refused for its place alone.
        QTest::newRow("outside through ..") << "\\RTMs\\..\\outside.rtm" << "product_labels.rtm";
        QTest::newRow("outside, relative") << "../outside.rtm" << "product_labels.rtm";
        // A marker that the test replaces with the real path. The rows are built before init() has
        // made the folder for them, so the path is not known yet.
        QTest::newRow("absolute path of a file") << "ABSOLUTE" << "product_labels.rtm";
        QTest::newRow("no parameter") << "" << "product_labels.rtm";
    }
    void layoutParameter()
    {
        QFETCH(QString, value);
        QFETCH(QString, layout);
        rtm(QStringLiteral("RTMs/mine.rtm"));
        const QString outside = rtm(QStringLiteral("outside.rtm"));
        if (value == QLatin1String("ABSOLUTE"))
            value = outside;
        // The parameter has to be stored before open(), after which the layout in use is checked.
        test::setUserParameter(f.db(), f.a.company, f.a.user, QStringLiteral("LabelsReportFile"), value);
        Session s = session();
        LabelQueue queue(f.db(), s, QueueKind::Products);
        queue.open();
        QCOMPARE(queue.layoutName(), layout);
        // Only the accepted file counts as coming from the parameter. A refused or missing one
        // reports false, the same as no parameter at all.
        QCOMPARE(queue.layoutFromParameter(), layout == QLatin1String("mine.rtm"));
        // A listed file that is not a layout leaves the one in use.
        QFile broken(QDir(m_folder->path()).filePath(QStringLiteral("RTMs/broken.rtm")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a layout");
        // Closed before the file is chosen, so that its text is on disk and the refusal comes from
        // reading the content.
        broken.close();
        QVERIFY(!queue.chooseLayout(QStringLiteral("broken.rtm")));
        // A choice made by hand is held to the template folder too, and both refusals leave the
        // layout in use unchanged.
        QVERIFY(!queue.chooseLayout(QStringLiteral("../outside.rtm")));
        QCOMPARE(queue.layoutName(), layout);
    }

    // The barcode dialog's box labels take their layout by the same rule.
    void barcodeDialogLayout_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("found");
        QTest::newRow("a file of the template folder") << "\\RTMs\\mine.rtm" << true;
        // The same file without the leading separator and with forward slashes; both spellings
        // must find it.
        QTest::newRow("as the dialog's setting had it") << "RTMs/mine.rtm" << true;
        QTest::newRow("outside through ..") << "RTMs/../outside.rtm" << false;
        // Begins with a plain file name, so a check that looks only at the start of the path would
        // miss the steps upwards that follow.
        QTest::newRow("outside, relative") << "outside.rtm/../../outside.rtm" << false;
        QTest::newRow("absolute path of a file") << "ABSOLUTE" << false;
    }
    void barcodeDialogLayout()
    {
        QFETCH(QString, value);
        QFETCH(bool, found);
        const QString mine = rtm(QStringLiteral("RTMs/mine.rtm"));
        const QString outside = rtm(QStringLiteral("outside.rtm"));
        Session s = session();
        // This dialog takes its layout from a field of the session, whereas the label window reads
        // a user parameter.
        s.Barcode4VoucherLabelsReportFile = value == QLatin1String("ABSOLUTE") ? outside : value;
        docs::BarcodeScan scan(f.db(), s);
        // Canonical paths are compared because the temporary folder may be reached through a link,
        // which would make equal files look different as text. For a file that does not exist,
        // canonicalFilePath() is empty, which matches the "not found" cases.
        QCOMPARE(QFileInfo(scan.labelLayoutFile()).canonicalFilePath(), found ? QFileInfo(mine).canonicalFilePath() : QString());
    }

    // The built-in sheets: Letter, two columns; after five blanks the first label is the
    // second column of the third row.
    void sheetPdf_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("word");
        QTest::newRow("products") << int(QueueKind::Products) << "1001";
        QTest::newRow("customers") << int(QueueKind::Customers) << "Π-100";
    }
    void sheetPdf()
    {
        QFETCH(int, kind);
        QFETCH(QString, word);
        Session s = session();
        LabelQueue queue(f.db(), s, QueueKind(kind));
        queue.open();
        queue.add(xml(QueueKind(kind), QStringLiteral("A:2")));
        QString error;
        // Five blanks and two labels. Counting from 0, label 5 falls in row 2, right column, and
        // label 6 in row 3, left column, as the sheet fills row by row.
        std::optional<report::ReportDocument> doc = queue.sheet(5, &error);
        QVERIFY2(doc, qPrintable(error));
        const QString pdf = QDir(m_folder->path()).filePath(QStringLiteral("labels.pdf"));
        QVERIFY2(doc->exportPdf(pdf, &error), qPrintable(error));
        // The positions come from an external program; when it gives no text the test is skipped
        // and not failed.
        const QString boxes = test::pdfText(pdf, true);
        if (boxes.isEmpty())
            QSKIP("pdftotext is not available");
        const QList<QPointF> at = test::wordsAt(boxes, word);
        QCOMPARE(at.size(), 2);
        // The distance from the top of one label row to the next, 18.87. Row 2 therefore starts at
        // 16.764 + 37.74 = 54.504 and row 3 at 73.374, in the units wordsAt() returns.
        const qreal labelRow = 14.55 + 4.32;
        QVERIFY2(qAbs(at.at(0).x() - (120.65 + 1)) < 1.0, qPrintable(QString::number(at.at(0).x())));
        // A word's top lies inside its label's row (the PDF rounds to hundredths of a point).
        auto inRow = [&](qreal y, int row) { return y > 16.764 + row * labelRow - 0.1 && y < 16.764 + row * labelRow + 4.85; };
        QVERIFY2(inRow(at.at(0).y(), 2), qPrintable(QString::number(at.at(0).y())));
        // The second label starts the next row, so it is back in the left column.
        QVERIFY2(qAbs(at.at(1).x() - (19.05 + 1)) < 1.0, qPrintable(QString::number(at.at(1).x())));
        QVERIFY2(inRow(at.at(1).y(), 3), qPrintable(QString::number(at.at(1).y())));
    }

    // The product window: the hand-over of the callers, the summed quantity, the blanks
    // refused, deleting by selection and the whole queue.
    void productWindow()
    {
        // Other windows open these two by name through the registry, so the names must be
        // registered.
        QVERIFY(FormRegistry::global().has(QStringLiteral("TLabels_Form")));
        QVERIFY(FormRegistry::global().has(QStringLiteral("TCustomersLabels_Form")));
        Session s = session();
        TLabels_Form form(f.db(), s);
        QCOMPARE(form.addLabel(f.p1, 2), 1);
        QCOMPARE(form.addLabels(xml(QueueKind::Products, QStringLiteral("B:1,5"))), 1);
        QCOMPARE(form.model()->rowCount(), 2);
        // The sum is taken after rounding: 2 for A plus 2 for the "1,5" of B.
        QCOMPARE(form.grid()->summaryValue(QStringLiteral("Label_Quantity")).toLongLong(), 4);

        // -1 means that no sheet was shown, which a sheet with 0 rows could not be told apart from
        // if this started at 0.
        int printedRows = -1;
        // Replaces the preview, so that print() only reports how many rows, blanks included, the
        // sheet would have.
        form.showSheet = [&](report::ReportDocument &doc) { printedRows = doc.data().main.rowCount(); };
        // The number five written as a word. It must be refused with a message and without a
        // sheet, not read as 0 blanks.
        form.cxMaskEdit1->setText(QStringLiteral("πέντε"));
        QVERIFY(!form.print());
        QCOMPARE(shown.last(), LabelQueue::blanksRefused());
        QCOMPARE(printedRows, -1);
        form.cxMaskEdit1->setText(QStringLiteral("3"));
        QVERIFY(form.print());
        QCOMPARE(printedRows, 3 + 4);

        // With nothing selected the user is told so, and the focused row is not taken instead.
        form.grid()->selectRows({});
        form.deleteSelected();
        QCOMPARE(shown.last(), QStringLiteral("Δεν έχετε επιλέξει προϊόντα για διαγραφή."));
        QCOMPARE(form.model()->rowCount(), 2);
        // Two rows selected and the question answered with No: it uses the plural wording and both
        // rows stay.
        answer = mrNo;
        form.grid()->selectRows({0, 1});
        form.deleteSelected();
        QCOMPARE(shown.last(), QStringLiteral("Είστε σίγουρος για τη διαγραφή των προϊόντων;"));
        QCOMPARE(form.model()->rowCount(), 2);
        answer = mrYes;
        // Focus and selection are put on the same row, and one selected row gets the singular
        // wording. Row 0 is product 1001, so 1002 must be what remains.
        form.grid()->setFocusedRow(0);
        form.grid()->selectRows({0});
        form.deleteSelected();
        QCOMPARE(shown.last(), QStringLiteral("Είστε σίγουρος για τη διαγραφή του προϊόντος ;"));
        QCOMPARE(form.model()->rowCount(), 1);
        QCOMPARE(form.model()->value(0, form.model()->columnIndex(QStringLiteral("product_code"))).toString(), QStringLiteral("1002"));
        form.deleteAll();
        QCOMPARE(form.model()->rowCount(), 0);
    }

    // The product card's print item opens the label window through the registry with the
    // product queued once.
    void productCardHandsOver()
    {
        Session s = session();
        // The card's print item is given no session for the window it opens, so the test logs in
        // first.
        std::unique_ptr<DataModule> module = test::forms::logIn(s, f.a, *f.tdb);
        {
            // The inner block makes sure that the card is destroyed before the module and the
            // current session are cleared below.
            Tproducts_edit_form card(f.db(), products::CardSession{f.a.company, f.a.user, 1, false});
            card.show();
            QVERIFY(card.openProduct(f.p2));
            QAction *print = card.findChild<QAction *>(QStringLiteral("print_bar"));
            QVERIFY(print && print->isEnabled());
            print->trigger();
            LabelQueueForm *form = nullptr;
            // Triggering the action returns no window, so it is looked up among the application's
            // top-level widgets by its class.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *l = qobject_cast<TLabels_Form *>(w))
                    form = l;
            QVERIFY(form);
            QCOMPARE(form->model()->rowCount(), 1);
            QCOMPARE(form->model()->value(0, form->model()->columnIndex(QStringLiteral("product_code"))).toString(), QStringLiteral("1002"));
            QCOMPARE(form->model()->value(0, form->model()->columnIndex(QStringLiteral("Label_Quantity"))).toLongLong(), 1);
            // Deleted by hand: a window left behind would turn up in the same lookup of a later
            // test.
            delete form;
        }
        // The session and the module are locals of this test, so the global references are cleared
        // before they go out of scope.
        DataModule::setInstance(nullptr);
        Session::setCurrent(nullptr);
    }

    // The product index's right button sends the selected products, as many labels as each
    // one's stock (made whole), in both grid modes.
    void productIndexHandsOver_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("data set") << 0;
        QTest::newRow("server mode") << 1;
    }
    void productIndexHandsOver()
    {
        QFETCH(int, mode);
        // p1 gets 2.5 and the company's other products -1, which should give 3 labels and 0
        // labels.
        f.db().exec(QStringLiteral("UPDATE Products SET product_TotalQuantity = CASE WHEN product_id = :a THEN 2.5 ELSE -1 END WHERE product_company_id = :c"),
                    {{QStringLiteral("a"), f.p1}, {QStringLiteral("c"), f.a.company}});
        Session s = session();
        std::unique_ptr<DataModule> module = test::forms::logIn(s, f.a, *f.tdb);
        {
            IndexSession is;
            is.companyId = f.a.company;
            is.userId = f.a.user;
            is.visibleShops = QStringLiteral("%1,%2").arg(f.a.shop1).arg(f.a.shop2);
            is.gridMode = mode;
            TProductsAdvSearch_form index(f.db(), is);
            // The index has its own message hook, so its questions do not pass through recordBox()
            // and are answered with Yes here.
            index.messageBox = [](const QString &, const QString &, const QString &, bool, bool, bool, const QString &) { return int(mrYes); };
            index.show();
            // "100" is the common start of the codes 1001, 1002 and 1003, hence the three rows
            // expected below.
            qobject_cast<QLineEdit *>(index.control(QStringLiteral("code")))->setText(QStringLiteral("100"));
            index.refresh_btnClick();
            QCOMPARE(index.resultModel()->rowCount(), 3);
            // The rows to select are found by product id, so the test does not depend on how
            // either grid mode sorts. p3 stays unselected and must not reach the queue.
            QList<int> rows;
            for (int r = 0; r < 3; ++r)
                if (index.grid()->value(r, QStringLiteral("product_id")).toLongLong() != f.p3)
                    rows << r;
            index.grid()->selectRows(rows);
            std::unique_ptr<QMenu> menu(index.rowMenu());
            QAction *labels = menu->findChild<QAction *>(QStringLiteral("AddSelectedproducts2Labels"));
            QVERIFY(labels && labels->isEnabled());
            labels->trigger();
            TLabels_Form *form = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *l = qobject_cast<TLabels_Form *>(w))
                    form = l;
            QVERIFY(form);
            QStringList got;
            for (int r = 0; r < form->model()->rowCount(); ++r)
                got << form->model()->value(r, form->model()->columnIndex(QStringLiteral("product_code"))).toString() + u':'
                           + form->model()->value(r, form->model()->columnIndex(QStringLiteral("Label_Quantity"))).toString();
            // Sorted because only the contents matter here; the order of queued rows is covered by
            // the queue's own tests.
            got.sort();
            // 1002 is queued even though its stock of -1 becomes 0: the row is there to be edited
            // but prints nothing.
            QCOMPARE(got, (QStringList{QStringLiteral("1001:3"), QStringLiteral("1002:0")}));
            delete form;
        }
        DataModule::setInstance(nullptr);
        Session::setCurrent(nullptr);
    }

    // The customer window: a search's choice queued (twice is two rows), deleting the focused
    // row, and nothing asked on an empty queue.
    void customerWindow()
    {
        Session s = session();
        TCustomersLabels_Form form(f.db(), s);
        // Takes the place of the search dialog and returns the fixture's customer whatever text
        // was typed.
        form.pickItem = [this](const QString &) -> qint64 { return f.customer; };
        form.Search_txt->setText(QStringLiteral("Παπ"));
        form.searchEntered();
        form.searchEntered();
        QCOMPARE(form.model()->rowCount(), 2);
        // Nothing is selected by the test here: in this window the focused row is the one to be
        // deleted, whereas the product window goes by the selection.
        form.grid()->setFocusedRow(1);
        form.deleteSelected();
        QCOMPARE(shown.last(), QStringLiteral("Είστε σίγουρος για τη διαγραφή της ετικέτας ;"));
        QCOMPARE(form.model()->rowCount(), 1);
        form.deleteAll();
        QCOMPARE(shown.last(), QStringLiteral("Είστε σίγουρος για τη διαγραφή όλων των ετικετών ;"));
        QCOMPARE(form.model()->rowCount(), 0);
        // Cleared so that the check below sees only what the delete on an empty queue does, which
        // must be no question at all.
        shown.clear();
        form.deleteSelected();
        QVERIFY(shown.isEmpty());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included at the
// end of this same file; without it the meta-object code would be missing at link time.
KOVIRA_DB_TEST_MAIN(TestLabelQueues)
#include "tdb_label_queues.moc"
