// Web orders taken in as sales documents across the two databases: one document and one
// link per order, refusals stored and retried, the list without the XML, view, edit and
// delete of the document an order became, another company's shop, an unreachable shop,
// two take-ins at once, and a take-in whose link was never written (the process killed
// after the main database's commit, or on PostgreSQL the shop's connection ended).
#include "eshop/procedures/OrderIntake.h"
#include "eshop/procedures/ShopTables.h"
#include "documents/procedures/posting/VoucherCancel.h"
#include "tests/eshop/EshopFixture.h"
#include "database/ProcedureRight.h"
#include "tests/support/TestMain.h"

#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <csignal>
#include <cstdio>

using namespace kovira;
using namespace kovira::eshop;
using namespace kovira::test;

namespace {

const char *const kChildFlag = "--eshop-take-in-child";

QString orderXml(qint64 id, const QString &customer, const QList<std::tuple<QString, QString, QString, QString>> &lines)
{
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Order id=\"%1\" date=\"2026-03-14T10:20:00\" ref=\"WEB-%1\"><Customer code=\"%2\"/>")
                    .arg(id)
                    .arg(customer.toHtmlEscaped());
    for (const auto &[code, qty, price, vat] : lines)
        x += QStringLiteral("<Line code=\"%1\" quantity=\"%2\" price=\"%3\" vat=\"%4\"/>").arg(code.toHtmlEscaped(), qty, price, vat);
    return x + QStringLiteral("</Order>");
}

void addOrder(Database &shop, qint64 id, const QVariant &customer, const QString &xml, int cents = 0)
{
    shop.exec(QStringLiteral("INSERT INTO ECOM_Orders (orderID, order_custID, orderRef, orderAmount, orderCreatedDate, orderCurrency, orderXMLData)"
                             " VALUES (:id, :c, :r, :a, :d, 'EUR', :x)"),
              {{QStringLiteral("id"), id}, {QStringLiteral("c"), customer}, {QStringLiteral("r"), QStringLiteral("WEB-%1").arg(id)},
               {QStringLiteral("a"), cents}, {QStringLiteral("d"), QDateTime(QDate(2026, 3, 14), QTime(10, 0))}, {QStringLiteral("x"), xml}});
}

qint64 linkOf(Database &shop, qint64 order)
{
    return shop.scalar(QStringLiteral("SELECT COALESCE(order_voucherID, 0) FROM ECOM_Orders WHERE orderID = :o"), {{QStringLiteral("o"), order}}).toLongLong();
}

// The child: one take-in through the model, killed by itself once the main database has
// committed the document and before the shop's link is written (the result message).
int takeInChild()
{
    const QStringList a = qEnvironmentVariable("KOVIRA_ESHOP_ARGS").split(u'|');
    const bool sqlite = a.at(0) == QLatin1String("sqlite");
    auto open = [&](const QString &database) {
        return Database::open(sqlite ? ConnectionSettings::sqlite(database) : ConnectionSettings::postgres(a.at(3), database, a.at(4)));
    };
    auto main = open(a.at(1));
    auto shop = open(a.at(2));
    EshopOrders orders(ShopAccess(*main, {a.at(5).toLongLong(), a.at(6).toLongLong()}, [&] { return shop.get(); },
                                  {[](const QString &) { ::kill(::getpid(), SIGKILL); }, {}}));
    orders.voucherCode = a.at(7).toLongLong();
    orders.storage = a.at(8).toLongLong();
    orders.takeIn(a.at(9).toLongLong(), 0);
    return 0;
}

} // namespace

class EshopOrdersTest : public QObject {
    Q_OBJECT
    EshopFixture x;
    qint64 webCustomer = 0;

    EshopOrders orders()
    {
        EshopOrders o(x.access());
        o.voucherCode = x.f.salesCode;
        o.storage = x.f.co.storage1;
        return o;
    }

    // Four good orders (101–104) and two the take-in refuses: malformed XML (105), a
    // product the company does not have (106).
    void addOrders()
    {
        const QString c = QStringLiteral("Λ0001");
        addOrder(x.shop(), 101, webCustomer, orderXml(101, c, {{"P1", "2", "4.50", "24"}}), 1116);
        addOrder(x.shop(), 102, webCustomer, orderXml(102, c, {{"P2", "1", "10", "0"}, {"P1", "1", "4.50", "24"}}), 1558);
        addOrder(x.shop(), 103, QVariant(), orderXml(103, c, {{"P2", "3", "10", "13"}}), 3390);
        addOrder(x.shop(), 104, webCustomer, orderXml(104, c, {{"P1", "10", "1", "0"}}), 1000);
        addOrder(x.shop(), 105, webCustomer, QStringLiteral("<Order id=\"105\"><Customer code=\"Λ0001\"/><Line code=\"P1\" quantity=\"δύο\""), 500);
        addOrder(x.shop(), 106, webCustomer, orderXml(106, c, {{"ΑΓΝΩΣΤΟ", "1", "5", "24"}}), 620);
    }

    qint64 documentOf(qint64 staticId)
    {
        return x.count(x.main(), QStringLiteral("SELECT MAX(Voucher_id) FROM Vouchers WHERE Voucher_StaticID = :s AND COALESCE(Voucher_myMode, 0) = 0"
                                                " AND COALESCE(Voucher_Canceled, 0) = 0"),
                       {{QStringLiteral("s"), staticId}});
    }

    qint64 keyRows() { return x.count(x.main(), QStringLiteral("SELECT COUNT(*) FROM EcomOrdersTaken")); }

private slots:
    void init()
    {
        x.setUp();
        webCustomer = x.shop().scalar(QStringLiteral("INSERT INTO Ecom_Customers (cust_linkCode, custFirstName, custLastName) VALUES ('Λ0001', 'Νίκος', 'Παπαδόπουλος')"
                                                     " RETURNING custID"))
                          .toLongLong();
        addOrders();
    }

    // Each good order becomes one sales document of the order's customer with its lines,
    // and the order holds the document's static id; taking a linked order in again does
    // nothing and says nothing.
    void eachOrderBecomesOneLinkedDocument()
    {
        const EshopOrders o = orders();
        for (qint64 order : {101, 102, 103, 104}) {
            x.said.clear();
            const int rc = o.takeIn(order, linkOf(x.shop(), order));
            QVERIFY2(rc > 0, qPrintable(QString::number(rc)));
            QCOMPARE(x.said, QStringList{QStringLiteral("Η διαδικασία εκτελέστηκε με αποτέλεσμα: \nResult = %1").arg(rc)});
            QCOMPARE(linkOf(x.shop(), order), rc);
            QVERIFY(documentOf(rc) > 0);
        }
        QCOMPARE(x.documents(), 4);
        QCOMPARE(keyRows(), 4);
        // 2 × 4.50 with 24% VAT: 9.00 + 2.16.
        const qint64 first = linkOf(x.shop(), 101);
        const ResultSet doc = x.main().call(QStringLiteral("GetVoucherByStaticID"), {{QStringLiteral("@User_ID"), x.f.co.user}, {QStringLiteral("@StaticID"), first}})
                                  .resultSet();
        QCOMPARE(doc.rowCount(), 1);
        QCOMPARE(Money::fromVariant(doc.value(0, QStringLiteral("voucher_netvalue"))), Money::fromString(u"9"));
        QCOMPARE(Money::fromVariant(doc.value(0, QStringLiteral("voucher_vatvalue"))), Money::fromString(u"2.16"));
        QCOMPARE(doc.value(0, QStringLiteral("voucher_Customer_ID")).toLongLong(), x.f.customer);
        QCOMPARE(x.f.stock(x.f.product1, x.f.co.storage1), Money(-13));
        x.said.clear();
        QCOMPARE(o.takeIn(101, linkOf(x.shop(), 101)), 0);
        QVERIFY(x.said.isEmpty());
        QCOMPARE(x.documents(), 4);
        // The key row answers a second call with the same document, whatever its loaded link says.
        QCOMPARE(o.takeIn(101, 0), int(first));
        QCOMPARE(x.documents(), 4);
    }

    // A refusal is stored in the order's link and creates nothing; the order can be taken
    // in again once the cause is gone.
    void refusalsAreStoredAndCreateNothing_data()
    {
        QTest::addColumn<qint64>("order");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("configured");
        QTest::newRow("no document code set: retried once set") << qint64(101) << int(OrderNotConfigured) << false;
        QTest::newRow("malformed XML") << qint64(105) << int(OrderMalformed) << true;
        QTest::newRow("product unknown to the company") << qint64(106) << int(OrderProductUnknown) << true;
    }
    void refusalsAreStoredAndCreateNothing()
    {
        QFETCH(qint64, order);
        QFETCH(int, code);
        QFETCH(bool, configured);
        EshopOrders o = orders();
        if (!configured)
            o.voucherCode = 0;
        QCOMPARE(o.takeIn(order, 0), code);
        QCOMPARE(x.said.last(), QStringLiteral("Η διαδικασία εκτελέστηκε με αποτέλεσμα: \nResult = %1").arg(code));
        QCOMPARE(linkOf(x.shop(), order), qint64(code));
        QCOMPARE(x.documents(), 0);
        QCOMPARE(keyRows(), 0);
        QCOMPARE(x.f.scratchRows(QStringLiteral("eshop-order")), 0);
        // The order is still open: taken in again.
        o.voucherCode = x.f.salesCode;
        const int again = o.takeIn(order, linkOf(x.shop(), order));
        if (configured) {
            QCOMPARE(again, code);
            QCOMPARE(x.documents(), 0);
        } else {
            QVERIFY(again > 0);
            QCOMPARE(linkOf(x.shop(), order), qint64(again));
            QCOMPARE(x.documents(), 1);
        }
    }

    // An order far past 8,000 characters is taken in whole: every line on the document.
    void longOrderIsTakenInWhole()
    {
        QList<std::tuple<QString, QString, QString, QString>> lines;
        for (int i = 0; i < 400; ++i)
            lines << std::tuple<QString, QString, QString, QString>{QStringLiteral("P2"), QStringLiteral("1"), QStringLiteral("0.25"), QStringLiteral("24")};
        const QString xml = orderXml(150, QStringLiteral("Λ0001"), lines);
        QVERIFY(xml.size() > 20000);
        addOrder(x.shop(), 150, webCustomer, xml);
        const int link = orders().takeIn(150, 0);
        QVERIFY2(link > 0, qPrintable(QString::number(link)));
        QCOMPARE(x.count(x.main(), QStringLiteral("SELECT COUNT(*) FROM VouchersDetails WHERE voucherdetail_voucher_id = :v"), {{QStringLiteral("v"), documentOf(link)}}),
                 400);
        QCOMPARE(x.f.stock(x.f.product2, x.f.co.storage1), Money(-400));
    }

    // The list: newest first, by range, the amount in currency units, the customer's
    // columns (empty without a web customer row), never the XML.
    void listShowsOrdersWithoutTheirXml()
    {
        addOrder(x.shop(), 107, webCustomer, orderXml(107, QStringLiteral("Λ0001"), {{"P1", "1", "1", "0"}}), 12345);
        for (int i = 0; i < 12; ++i)
            addOrder(x.shop(), 200 + i, QVariant(), QStringLiteral("<Order/>"));
        const EshopOrders o = orders();
        QCOMPARE(o.load(0).rowCount(), 10);
        QCOMPARE(o.load(1).rowCount(), 19);
        QCOMPARE(o.load(2).rowCount(), 19);
        QCOMPARE(o.load(-1).rowCount(), 19);
        const ResultSet rows = o.load(2);
        QCOMPARE(rows.column(QStringLiteral("orderXMLData")), -1);
        QCOMPARE(rows.value(0, QStringLiteral("orderID")).toLongLong(), 211);
        int at107 = -1, at103 = -1;
        for (int i = 0; i < rows.rowCount(); ++i) {
            if (rows.value(i, QStringLiteral("orderID")).toLongLong() == 107)
                at107 = i;
            if (rows.value(i, QStringLiteral("orderID")).toLongLong() == 103)
                at103 = i;
        }
        QCOMPARE(Money::fromVariant(rows.value(at107, QStringLiteral("Amount"))), Money::fromString(u"123.45"));
        QCOMPARE(rows.value(at107, QStringLiteral("cust_linkCode")).toString(), QStringLiteral("Λ0001"));
        QCOMPARE(rows.value(at107, QStringLiteral("voucherID")).toLongLong(), 0);
        QVERIFY(rows.value(at103, QStringLiteral("custLastName")).isNull());
    }

    // An edited document (a new version under the same static id) is still the one view,
    // edit and delete reach; delete cancels and deletes it, removes its key row and clears
    // the link, so the order is taken in anew. Delete on an order never taken in asks
    // nothing and calls nothing.
    void editedDocumentIsFoundAndDeleteReopensTheOrder()
    {
        const EshopOrders o = orders();
        const qint64 link = o.takeIn(101, 0);
        QVERIFY(link > 0);
        const qint64 stored = documentOf(link);
        const qint64 copy = x.main()
                                .scalar(QStringLiteral("INSERT INTO Vouchers (Voucher_StaticID, Voucher_Company_ID, voucher_vouchercode_id, voucher_number,"
                                                       " voucher_date, voucher_shopstorage_id, voucher_Customer_ID, voucher_netvalue, voucher_vatvalue,"
                                                       " voucher_totalvalue, Voucher_myMode) SELECT Voucher_StaticID, Voucher_Company_ID, voucher_vouchercode_id,"
                                                       " voucher_number, voucher_date, voucher_shopstorage_id, voucher_Customer_ID, 4.5, 0, 4.5, 1 FROM Vouchers"
                                                       " WHERE Voucher_id = :v RETURNING Voucher_id"),
                                        {{QStringLiteral("v"), stored}})
                                .toLongLong();
        QCOMPARE(x.main().call(QStringLiteral("Voucher_Edit"), {{QStringLiteral("@User_id"), x.f.co.user}, {QStringLiteral("@Voucher_id"), stored},
                                                                {QStringLiteral("@New_Voucher_ID"), copy}, {QStringLiteral("@Type"), 1}})
                     .returnValue,
                 1);
        x.main().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_quantity = 1, voucherdetail_netvalue = 4.5 WHERE voucherdetail_product_id <> 0"));
        QCOMPARE(x.main().call(QStringLiteral("VoucherRepost"), {{QStringLiteral("@User_ID"), x.f.co.user}, {QStringLiteral("@Voucher_id"), copy},
                                                                 {QStringLiteral("@VoucherOld_id"), stored}})
                     .returnValue,
                 1);
        const qint64 current = documentOf(link);
        QVERIFY(current != stored);
        QCOMPARE(o.resolve(link), current);
        x.said.clear();
        QCOMPARE(o.documentToOpen(101, link), current);
        QCOMPARE(x.said, QStringList{QStringLiteral("%1   %2").arg(link).arg(current)});

        x.said.clear();
        x.asked.clear();
        QVERIFY(o.deleteDocument(101, link));
        QCOMPARE(x.asked, QStringList{texts::DeleteQuestion});
        QCOMPARE(x.said.last(), texts::Deleted);
        QCOMPARE(linkOf(x.shop(), 101), 0);
        QCOMPARE(x.documents(), 0);
        QCOMPARE(keyRows(), 0);
        QCOMPARE(x.f.stock(x.f.product1, x.f.co.storage1), Money());
        const int again = o.takeIn(101, 0);
        QVERIFY(again > 0 && again != link);
        QCOMPARE(x.documents(), 1);

        x.said.clear();
        x.asked.clear();
        QVERIFY(!o.deleteDocument(102, 0));
        QVERIFY(x.said.isEmpty() && x.asked.isEmpty());
        // Answered No: nothing deleted.
        x.answer = false;
        QVERIFY(!o.deleteDocument(101, again));
        QCOMPARE(x.documents(), 1);
        QCOMPARE(linkOf(x.shop(), 101), qint64(again));
    }

    // A link whose document was deleted elsewhere: said, and on Yes the link is reset; the
    // next take-in makes a new document. View on an open order opens nothing.
    void goneDocumentOffersToResetTheLink()
    {
        const EshopOrders o = orders();
        const qint64 link = o.takeIn(102, 0);
        const qint64 doc = documentOf(link);
        QCOMPARE(proc::Voucher_Cancel(x.main(), {.User_id = x.f.co.user, .Voucher_id = doc}).returnValue, 1);
        QCOMPARE(proc::Voucher_Delete(x.main(), {.User_id = x.f.co.user, .Voucher_id = doc}).returnValue, 1);
        x.said.clear();
        x.answer = false;
        QCOMPARE(o.documentToOpen(102, link), 0);
        QCOMPARE(x.asked.last(), texts::DocumentGone);
        QCOMPARE(linkOf(x.shop(), 102), link);
        x.answer = true;
        QCOMPARE(o.documentToOpen(102, link), 0);
        QCOMPARE(linkOf(x.shop(), 102), 0);
        const int again = o.takeIn(102, 0);
        QVERIFY(again > 0 && again != link);
        QCOMPARE(x.documents(), 1);
        x.said.clear();
        x.asked.clear();
        QCOMPARE(o.documentToOpen(103, 0), 0);
        QCOMPARE(x.said, QStringList{QStringLiteral("0   0")});
        QVERIFY(x.asked.isEmpty());
    }

    // The delete needs the document-delete right: refused with nothing changed.
    void deleteNeedsTheDocumentDeleteRight()
    {
        const EshopOrders o = orders();
        const qint64 link = o.takeIn(101, 0);
        x.main().exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u AND Security_UserRight_Right_id IN"
                                     " (SELECT c.Security_Right_id FROM Security_Rights c JOIN Security_Rights p ON p.Security_Right_id = c.Security_Right_Parent_id"
                                     " WHERE p.Security_Right_component = 'Sales_Vouchers_View_btn' AND c.Security_Right_component = 'Delete')"),
                      {{QStringLiteral("u"), x.f.co.user}});
        rightsChanged();
        try {
            o.deleteDocument(101, link);
            QFAIL("the delete ran without the right");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), RightRefused);
        }
        QCOMPARE(x.documents(), 1);
        QCOMPARE(linkOf(x.shop(), 101), link);
        QCOMPARE(keyRows(), 1);
    }

    // A shop whose settings row names another company refuses a user of this one, with
    // nothing written in either database; so does a shop without the row.
    void anotherCompanysShopIsRefused()
    {
        EshopOrders asOther(x.access(x.other.user, x.other.company));
        asOther.voucherCode = 0;
        QCOMPARE(asOther.takeIn(101, 0), 0);
        QCOMPARE(x.said, QStringList{texts::OtherCompany});
        QCOMPARE(linkOf(x.shop(), 101), 0);
        QCOMPARE(keyRows(), 0);
        // Called directly, the main database refuses the other company too.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::Kovira_Ecom_InsertOrder(x.main(), {.User_id = x.other.user, .Company_id = x.f.co.company, .Order_id = 101,
                                                                                   .OrderXML = orderXml(101, QStringLiteral("Λ0001"), {{"P1", "1", "1", "0"}})}));
        QCOMPARE(x.documents(), 0);
        x.shop().exec(QStringLiteral("DELETE FROM ECOM_Settings"));
        x.said.clear();
        QCOMPARE(orders().takeIn(101, 0), 0);
        QCOMPARE(x.said, QStringList{texts::NoCompany});
        QCOMPARE(x.documents(), 0);
    }

    // A shop that cannot be reached (a closed port): the connection message, nothing written.
    void unreachableShopWritesNothing()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        std::unique_ptr<Database> opened;
        EshopOrders o(x.access(0, 0, [&]() -> Database * {
            opened = Database::open(ConnectionSettings::postgres(QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("eshop"), QStringLiteral("kovira")));
            return opened.get();
        }));
        o.voucherCode = x.f.salesCode;
        o.storage = x.f.co.storage1;
        QCOMPARE(o.takeIn(101, 0), 0);
        QCOMPARE(x.said, QStringList{texts::NoConnection});
        QCOMPARE(o.load(0).rowCount(), 0);
        QCOMPARE(x.documents(), 0);
        QCOMPARE(keyRows(), 0);
    }

    // Two workstations take the same order in at once: one document, and both are told
    // its static id (or one is refused clearly).
    void twoTakeInsAtOnceMakeOneDocument()
    {
        const QString xml = orderXml(101, QStringLiteral("Λ0001"), {{"P1", "2", "4.50", "24"}});
        const ConnectionSettings settings = x.f.tdb->settings();
        QList<int> results(2, 0);
        QStringList errors(2);
        QList<QThread *> threads;
        for (int i = 0; i < 2; ++i)
            threads << QThread::create([&, i] {
                try {
                    auto db = Database::open(settings);
                    results[i] = proc::Kovira_Ecom_InsertOrder(*db, {.User_id = x.f.co.user, .Company_id = x.f.co.company, .Order_id = 101, .OrderXML = xml,
                                                                     .VoucherCode_id = x.f.salesCode, .Storage_id = x.f.co.storage1})
                                     .returnValue;
                } catch (const DbError &e) {
                    errors[i] = e.message();
                }
            });
        for (QThread *t : threads)
            t->start();
        for (QThread *t : threads) {
            QVERIFY(t->wait(60000));
            delete t;
        }
        QCOMPARE(x.documents(), 1);
        QCOMPARE(keyRows(), 1);
        const qint64 made = x.count(x.main(), QStringLiteral("SELECT EcomOrderTaken_StaticID FROM EcomOrdersTaken"));
        for (int i = 0; i < 2; ++i)
            QVERIFY2(results[i] == made || !errors[i].isEmpty(), qPrintable(errors[i]));
        QVERIFY(results[0] == made || results[1] == made);
    }

    // The take-in dies after the main database committed the document and before the
    // shop's link: the next take-in links that document and makes no second one.
    void unlinkedTakeInIsLinkedByTheRerun_data()
    {
        QTest::addColumn<bool>("endShopConnection");
        QTest::newRow("process killed") << false;
        if (engineName() == QLatin1String("postgres"))
            QTest::newRow("shop connection ended") << true;
    }
    void unlinkedTakeInIsLinkedByTheRerun()
    {
        QFETCH(bool, endShopConnection);
        if (!endShopConnection) {
            const ConnectionSettings &m = x.f.tdb->settings();
            const ConnectionSettings &s = x.shopDb->settings();
            const QString args = QStringList{m.engine == Engine::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres"), m.database, s.database,
                                             QStringLiteral("%1:%2").arg(m.host).arg(m.port), m.user, QString::number(x.f.co.user),
                                             QString::number(x.f.co.company), QString::number(x.f.salesCode), QString::number(x.f.co.storage1),
                                             QStringLiteral("103")}
                                     .join(u'|');
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KOVIRA_ESHOP_ARGS"), args);
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kChildFlag)});
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        } else {
            auto shopConnection = x.shopDb->connect();
            const qint64 backend = shopConnection->scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
            EshopOrders o(ShopAccess(x.main(), {x.f.co.user, x.f.co.company}, [&] { return shopConnection.get(); },
                                     {[&](const QString &) { x.main().scalar(QStringLiteral("SELECT pg_terminate_backend(:p)"), {{QStringLiteral("p"), backend}}); },
                                      {}}));
            o.voucherCode = x.f.salesCode;
            o.storage = x.f.co.storage1;
            QVERIFY_THROWS_EXCEPTION(DbError, o.takeIn(103, 0));
        }
        QCOMPARE(x.documents(), 1);
        QCOMPARE(linkOf(x.shop(), 103), 0);
        const qint64 made = x.count(x.main(), QStringLiteral("SELECT EcomOrderTaken_StaticID FROM EcomOrdersTaken WHERE EcomOrderTaken_OrderID = 103"));
        QVERIFY(made > 0);
        QCOMPARE(orders().takeIn(103, linkOf(x.shop(), 103)), int(made));
        QCOMPARE(linkOf(x.shop(), 103), made);
        QCOMPARE(x.documents(), 1);
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], kChildFlag) == 0) {
        QCoreApplication app(argc, argv);
        return takeInChild();
    }
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (!kovira::test::engineAvailable()) {
        std::fprintf(stderr, "no %s server for this test\n", qPrintable(kovira::test::engineName()));
        return 77;
    }
    EshopOrdersTest tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tdb_eshop_orders.moc"
