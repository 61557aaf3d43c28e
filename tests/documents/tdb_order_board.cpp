// The in-store order board: which orders its read lists and in which stage, the stage moves
// and the SMS flags in one transaction each, and the window: age colours, days late, the
// refresh countdown per board and the SMS action. A picture of the board is kept in
// KOVIRA_SHOTS when set.
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"
#include "database/DbError.h"
#include "documents/model/orders/OrderBoard.h"
#include "documents/procedures/orders/BoardProcedures.h"
#include "documents/ui/orders/TOrders4Main_form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QColor>

#include <algorithm>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {

// Greek text reaches the tests as narrow literals; decoding them explicitly as UTF-8 keeps the
// result independent of the locale.
QString u8(const char *t) { return QString::fromUtf8(t); }

// Stands in for the user at a message box: init() installs it as the handler, and whatever the
// question, the answer is Yes.
int answerYes(const QString &, const QString &, const QString &, bool, bool, bool, const QString &) { return mrYes; }

// Sorts the ids it collects, so a comparison does not depend on the order the procedure returns
// rows in. Duplicates are kept: an order listed twice still fails against an expected list that
// has it once.
QList<qint64> ids(const ResultSet &r, const char *column = "Voucher_id")
{
    QList<qint64> out;
    for (int i = 0; i < r.rowCount(); ++i)
        out << r.value(i, QString::fromLatin1(column)).toLongLong();
    std::sort(out.begin(), out.end());
    return out;
}

// Brings an expected list into the same ascending order as ids(). It works on its own copy, so the
// caller's list stays as it was.
QList<qint64> sorted(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

// Qt Test calls init() and cleanup() around each test and each data row, so the fields below are
// refilled every time and no test may count on what another stored. QObject has to stay the first
// base class, because moc requires it there.
class OrderBoardTest : public QObject, public forms::LoggedIn {
    Q_OBJECT
    CompanyFixture a, b;
    // c1, c2 and c3 are customers of company a (party type 1), supplier is a party of type 2 in
    // the same company, and otherCustomer belongs to company b.
    qint64 c1 = 0, c2 = 0, c3 = 0, supplier = 0, otherCustomer = 0;
    // orderCode and otherOrderCode carry the same text in two companies; plainCode is left out of
    // the user's list of order codes.
    qint64 orderCode = 0, plainCode = 0, otherOrderCode = 0;
    // p1 lies in cat1 and p2 in cat2, so a filter on one category must not match the other
    // product.
    qint64 cat1 = 0, cat2 = 0, p1 = 0, p2 = 0;
    // Last voucher number given out. order() also adds it as seconds to nine o'clock, so the first
    // order of a test is number 1 at 09:00:01 and no two share a time.
    int number = 0;

    // Sets one user parameter by deleting and inserting, so a second call with the same code
    // replaces the values instead of leaving two rows.
    void userParameter(qint64 company, qint64 user, const QString &code, const QVariant &v1, const QVariant &v2 = {}, const QVariant &v3 = {})
    {
        db().exec(QStringLiteral("DELETE FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :u AND Security_UserParameter_Code = :p"),
                  {{QStringLiteral("u"), user}, {QStringLiteral("p"), code}});
        // The company's own row for the code is added once; the count keeps repeated calls from
        // adding it again.
        if (db().scalar(QStringLiteral("SELECT COUNT(*) FROM Parameters WHERE parameter_company_id = :c AND parameter_type = 'user' AND parameter_code = :p"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("p"), code}})
                .toInt()
            == 0)
            db().exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code) VALUES (:c, 'user', :p)"),
                      {{QStringLiteral("c"), company}, {QStringLiteral("p"), code}});
        // A value that was not given is bound as a null of string type, so the column gets NULL
        // while the bound variant still has a type.
        const auto text = [](const QVariant &v) { return v.isValid() ? v : QVariant(QMetaType(QMetaType::QString)); };
        db().exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                                 " Security_UserParameter_Value1, Security_UserParameter_Value2, Security_UserParameter_Value3) VALUES (:u, :p, :v1, :v2, :v3)"),
                  {{QStringLiteral("u"), user}, {QStringLiteral("p"), code}, {QStringLiteral("v1"), text(v1)}, {QStringLiteral("v2"), text(v2)},
                   {QStringLiteral("v3"), text(v3)}});
    }
    qint64 code(qint64 company, const QString &c)
    {
        return insertId(db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, vouchercode_shortcut)"
                                             " VALUES (:c, 1, :code, :code2) RETURNING vouchercode_id"),
                        {{QStringLiteral("c"), company}, {QStringLiteral("code"), c}, {QStringLiteral("code2"), c}});
    }
    // Products are made in company a, so the category has to be one of that company's too.
    qint64 product(const QString &c, qint64 category)
    {
        return insertId(db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id)"
                                             " VALUES (:c, :code, :t, :cat) RETURNING product_id"),
                        {{QStringLiteral("c"), a.company}, {QStringLiteral("code"), c}, {QStringLiteral("t"), u8("Είδος ") + c}, {QStringLiteral("cat"), category}});
    }
    // What a test wants different from a plain open order. A zero customer, storage, code or
    // company means "take company a's default", while stage, status and mode are written as given.
    // Designated initialisers must name the fields in the order declared here.
    struct Order {
        qint64 customer = 0;
        // Counted back from today: 0 is an order of today, 7 one of a week ago.
        int daysOld = 1;
        int stage = 0;
        qint64 storage = 0, code = 0, company = 0;
        int status = 0, mode = 0;
        QVariant delivery;
    };
    // Inserts an order and returns its id. The defaults all belong to company a, so an order for
    // another company must name its customer, storage and code as well as the company.
    qint64 order(Order o)
    {
        const qint64 company = o.company ? o.company : a.company;
        const qint64 id = insertId(
            db(),
            QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date, voucher_time, voucher_shopstorage_id,"
                           " voucher_Customer_ID, voucher_customer_name, voucher_totalvalue, Voucher_TotalValuePaid, voucher_order4main,"
                           " voucher_VoucherStatus_id, Voucher_myMode, voucher_dateofdelivery)"
                           " VALUES (:c, :code, :n, :d, :t, :s, :cu, 'Πελάτης', 100, 40, :st, :status, :mode, :del) RETURNING Voucher_id"),
            {{QStringLiteral("c"), company},
             {QStringLiteral("code"), o.code ? o.code : orderCode},
             {QStringLiteral("n"), ++number},
             {QStringLiteral("d"), QDate::currentDate().addDays(-o.daysOld)},
             {QStringLiteral("t"), QDateTime(QDate::currentDate(), QTime(9, 0).addSecs(number))},
             {QStringLiteral("s"), o.storage ? o.storage : a.storage1},
             {QStringLiteral("cu"), o.customer ? o.customer : c1},
             {QStringLiteral("st"), o.stage},
             {QStringLiteral("status"), o.status},
             {QStringLiteral("mode"), o.mode},
             {QStringLiteral("del"), o.delivery.isValid() ? o.delivery : QVariant(QMetaType(QMetaType::QDate))}});
        // The static id is the order's own id, which is known only after the insert. The SMS flags
        // hang on this column, so without it smsFlags() would find no order to join.
        db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{QStringLiteral("v"), id}});
        return id;
    }
    qint64 line(qint64 voucher, qint64 prod)
    {
        return insertId(db(), QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_productcode,"
                                             " voucherdetail_productdescription, voucherdetail_quantity) VALUES (:v, :p, 'P', 'Είδος', 1) RETURNING VoucherDetail_id"),
                        {{QStringLiteral("v"), voucher}, {QStringLiteral("p"), prod}});
    }
    // Reads the stage from the table rather than through the board's procedures. A NULL stage
    // counts as 0, the stage of new orders.
    int stageOf(qint64 voucher)
    {
        return db().scalar(QStringLiteral("SELECT COALESCE(voucher_order4main, 0) FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), voucher}}).toInt();
    }
    // Calls the board's read with short defaults. A negative shop stands for a.shop1, because 0
    // has a meaning of its own: no shop chosen. A zero user becomes a.user. Type 0 returns orders
    // and type 1 their lines; an empty stage text leaves the stages unfiltered.
    ResultSet view(int type, const QString &stage = {}, qint64 shop = -1, qint64 productId = 0, qint64 category = 0, qint64 user = 0)
    {
        return proc::Vouchers_CustomerOrdersView4Main(db(), {.User_id = user ? user : a.user, .Company_id = 0, .Date1 = QVariant(), .Date2 = QVariant(),
                                                             .Shop_ID = shop < 0 ? a.shop1 : shop, .Customer_ID = 0, .Product_ID = productId,
                                                             .Product_Category_ID = category, .voucher_order4main = stage, .Type = type})
            .resultSet(0);
    }
    // Makes one write fail in the middle of a procedure, to show what is rolled back. The first
    // argument holds the event and the table together, as in "UPDATE ON Vouchers", and the second
    // is a condition on NEW. The trigger's name is fixed, so one database takes one such failure.
    // A failed QVERIFY2 here returns from this helper, not from the test that called it.
    void failOn(const QString &table, const QString &when)
    {
        QSqlQuery q(db().connection());
        // SQLite takes the condition and the abort inside the trigger itself, which runs once per
        // row.
        if (db().engine() == Engine::SQLite) {
            QVERIFY2(q.exec(QStringLiteral("CREATE TRIGGER injected BEFORE %1 WHEN %2 BEGIN SELECT RAISE(ABORT, 'injected'); END").arg(table, when)),
                     qPrintable(q.lastError().text()));
        } else {
            // PostgreSQL needs a trigger function, created before the trigger that names it.
            // RETURN NEW lets the other rows through: a BEFORE row trigger that returned null
            // would silently skip them.
            QVERIFY2(q.exec(QStringLiteral("CREATE FUNCTION injected() RETURNS trigger AS $$ BEGIN IF %1 THEN RAISE EXCEPTION 'injected'; END IF;"
                                           " RETURN NEW; END $$ LANGUAGE plpgsql")
                                .arg(when)),
                     qPrintable(q.lastError().text()));
            QVERIFY2(q.exec(QStringLiteral("CREATE TRIGGER injected BEFORE %1 FOR EACH ROW EXECUTE FUNCTION injected()").arg(table)),
                     qPrintable(q.lastError().text()));
        }
    }
    // Opens a board whose dialogs are replaced by hooks. Told messages and failures go into one
    // list, failures with the prefix "error: ", so comparing with an empty list also shows that
    // nothing failed. The hooks keep the pointers they are given, so the list and the clock offset
    // must outlive the board.
    std::unique_ptr<TOrders4Main_form> board(QStringList *messages, const QString &period = {}, qint64 *clockAt = nullptr)
    {
        // The period has to be in the session before the board is built from it.
        m_session.RefreshOrdersFrequency = period;
        auto f = std::make_unique<TOrders4Main_form>(db(), m_session);
        f->tell = [messages](const QString &t) { *messages << t; };
        f->fail = [messages](const QString &t) { *messages << QStringLiteral("error: ") + t; };
        f->ask = [](const QString &) { return true; };
        // With clockAt the board's time is a fixed base plus that many milliseconds, read anew at
        // each call. A test moves time by writing to its variable, without waiting.
        if (clockAt) {
            const QDateTime base(QDate(2026, 3, 2), QTime(10, 0));
            f->clock = [clockAt, base] { return base.addMSecs(*clockAt); };
        }
        f->resize(1300, 900);
        // Shown after the hooks are set, so that a message given while the board opens lands in
        // the list.
        f->show();
        return f;
    }
    // Finds an order's row in one stage's grid, or -1 when that stage does not hold it. A refresh
    // can change the rows, so look the row up again afterwards.
    int rowOf(TOrders4Main_form &f, int stage, qint64 voucher)
    {
        DataGrid *g = f.ordersGrid(stage);
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->value(r, QStringLiteral("Voucher_id")).toLongLong() == voucher)
                return r;
        return -1;
    }
    // Counts company a's flags that are set to 1, reaching the company through the static id; a
    // row with the flag at 0 does not count.
    int smsFlags()
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM VouchersMores m JOIN Vouchers v ON v.Voucher_StaticID = m.VoucherMore_Voucher_StaticID"
                                    " WHERE v.Voucher_Company_ID = :c AND m.VoucherMore_SMSCheck = 1"),
                     {{QStringLiteral("c"), a.company}});
    }
    int queued() { return count(QStringLiteral("SELECT COUNT(*) FROM Sms2Send WHERE Sms2Send_user_id = :u"), {{QStringLiteral("u"), a.user}}); }

private slots:
    // Builds the data in order of dependence: companies first, since parties, codes and parameters
    // need their ids, and categories before the products placed in them.
    void init()
    {
        Database &d = newDatabase();
        a = makeCompany(d, u8("Εμπορική Α.Ε."), QStringLiteral("P"));
        b = makeCompany(d, u8("Άλλη Α.Ε."), QStringLiteral("Q"));
        c1 = addParty(d, a.company, a.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Λ1")}, {QStringLiteral("Customer_Lastname"), u8("Άλφα")}});
        c2 = addParty(d, a.company, a.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Λ2")}, {QStringLiteral("Customer_Lastname"), u8("Βήτα")}});
        c3 = addParty(d, a.company, a.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Λ3")}, {QStringLiteral("Customer_Lastname"), u8("Γάμμα")}});
        supplier = addParty(d, a.company, a.shop1, 2, {{QStringLiteral("Customer_Code"), QStringLiteral("Π1")}, {QStringLiteral("Customer_Lastname"), u8("Προμ")}});
        otherCustomer = addParty(d, b.company, b.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("Λ1")}, {QStringLiteral("Customer_Lastname"), u8("Ξένος")}});
        logIn(a);
        m_session.Username = QStringLiteral("admin_P");
        orderCode = code(a.company, u8("ΠΑΡ"));
        plainCode = code(a.company, u8("ΑΠΟ"));
        otherOrderCode = code(b.company, u8("ΠΑΡ"));
        // A list of two codes with a space after the comma, and the second has no voucher code
        // behind it. Orders under the first must still be found.
        userParameter(a.company, a.user, QStringLiteral("DefaultSalesOrderVoucherCode_code"), u8("ΠΑΡ, ΧΧΧ"));
        userParameter(b.company, b.user, QStringLiteral("DefaultSalesOrderVoucherCode_code"), u8("ΠΑΡ"));
        cat1 = insertId(d, QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, 'Α') RETURNING productcategory_id"),
                        {{QStringLiteral("c"), a.company}});
        cat2 = insertId(d, QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, 'Β') RETURNING productcategory_id"),
                        {{QStringLiteral("c"), a.company}});
        p1 = product(QStringLiteral("P1"), cat1);
        p2 = product(QStringLiteral("P2"), cat2);
        number = 0;
        setMessageBoxHandler(&answerYes);
    }
    // Qt Test runs this after a failed test too, so a login does not stay on for the next one.
    void cleanup() { logOut(); }

    // Within company a, each order that must stay out differs from a plain open one in a single
    // field. A condition dropped from the read therefore shows up as one extra id.
    void listsOnlyTheShopsOpenOrdersByStage()
    {
        const qint64 open0 = order({}), open1 = order({.stage = 1}), open2 = order({.stage = 2});
        order({.status = 3});                                          // closed
        order({.mode = 1});                                            // edit copy
        // Its id is kept because the same order is expected once no shop is chosen.
        const qint64 otherShop = order({.storage = a.storage2});       // another shop
        order({.code = plainCode});                                    // not an order code
        order({.customer = supplier});                                 // a supplier's document
        order({.customer = otherCustomer, .storage = b.storage1, .code = otherOrderCode, .company = b.company});
        QCOMPARE(ids(view(0)), sorted({open0, open1, open2}));
        QCOMPARE(ids(view(0, QStringLiteral("1"))), QList<qint64>{open1});
        // No shop chosen: every shop the user may see.
        QCOMPARE(ids(view(0, {}, 0)), sorted({open0, open1, open2, otherShop}));
        // One refresh: the stages apart, in two reads.
        const docs::board::BoardRows rows = docs::board::readBoard(db(), {.user = a.user, .company = a.company, .shop = a.shop1});
        // The index is the stage number, and each list must hold its own stage's order and nothing
        // else.
        QCOMPARE(ids(rows.orders[0]), QList<qint64>{open0});
        QCOMPARE(ids(rows.orders[1]), QList<qint64>{open1});
        QCOMPARE(ids(rows.orders[2]), QList<qint64>{open2});
        // Another company's user never sees them, nor asks for this company's shop.
        QCOMPARE(view(0, {}, b.shop1, 0, 0, b.user).rowCount(), 1);
        // Asking for another company's shop must raise an error; an empty list would not pass.
        QVERIFY_THROWS_EXCEPTION(DbError, view(0, {}, a.shop1, 0, 0, b.user));
    }

    void productFilterNarrowsOrdersButKeepsAllTheirLines_data()
    {
        // The filter chooses orders, not lines, which is why both rows expect two lines. P1 is in
        // one order, whose P2 line must come along; the category of P2 is in two orders.
        QTest::addColumn<bool>("byProduct");
        QTest::addColumn<int>("orders");
        QTest::addColumn<int>("linesOfBoth");
        QTest::newRow("product P1") << true << 1 << 2;
        QTest::newRow("category of P2") << false << 2 << 2;
    }
    void productFilterNarrowsOrdersButKeepsAllTheirLines()
    {
        QFETCH(bool, byProduct);
        QFETCH(int, orders);
        QFETCH(int, linesOfBoth);
        // One order holds both products, the other P2 alone.
        const qint64 both = order({}), onlyP2 = order({});
        line(both, p1);
        line(both, p2);
        line(onlyP2, p2);
        order({}); // no lines: never in a product or category list
        const ResultSet o = byProduct ? view(0, {}, -1, p1) : view(0, {}, -1, 0, cat2);
        QCOMPARE(o.rowCount(), orders);
        QVERIFY(ids(o).contains(both));
        const ResultSet l = byProduct ? view(1, {}, -1, p1) : view(1, {}, -1, 0, cat2);
        int ofBoth = 0;
        // Counts the lines of the first order alone, because in the category case the second order
        // matches as well and brings its own line.
        for (int i = 0; i < l.rowCount(); ++i)
            ofBoth += l.value(i, QStringLiteral("VoucherDetail_Voucher_id")).toLongLong() == both ? 1 : 0;
        QCOMPARE(ofBoth, linesOfBoth);
    }

    void stageMovesStopAtTheEnds_data()
    {
        // Type 0 moves an order up and type 1 down, between stages 0 and 2. At either end, or with
        // an unknown type such as 5, the stage stays as it was.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("to");
        QTest::newRow("up from new") << 0 << 0 << 1;
        QTest::newRow("up from ready changes nothing") << 2 << 0 << 2;
        QTest::newRow("down from new changes nothing") << 0 << 1 << 0;
        QTest::newRow("down from in progress") << 1 << 1 << 0;
        QTest::newRow("unknown move changes nothing") << 1 << 5 << 1;
    }
    void stageMovesStopAtTheEnds()
    {
        QFETCH(int, from);
        QFETCH(int, type);
        QFETCH(int, to);
        const qint64 o = order({.stage = from});
        // The procedure takes its orders as text, ids separated by commas; here the list has one.
        proc::UpdateVoucher_order4main(db(), {.User_id = a.user, .Voucher_ids = QString::number(o), .Type = type});
        QCOMPARE(stageOf(o), to);
    }

    void aFailedMoveMovesNone()
    {
        const qint64 first = order({}), second = order({});
        // Set up after both orders exist: the condition needs the second id, and order() itself
        // updates Vouchers.
        failOn(QStringLiteral("UPDATE ON Vouchers"), QStringLiteral("NEW.Voucher_id = %1").arg(second));
        QVERIFY_THROWS_EXCEPTION(DbError, proc::UpdateVoucher_order4main(db(), {.User_id = a.user, .Voucher_ids = QStringLiteral("%1,%2").arg(first).arg(second), .Type = 0}));
        // The failure is tied to the second order, so a first order left at stage 1 would mean the
        // move had been kept in part.
        QCOMPARE(stageOf(first), 0);
        QCOMPARE(stageOf(second), 0);
    }

    void smsFlagsAndQueuesOnlyTheUnflagged()
    {
        const qint64 o1 = order({.customer = c1}), o2 = order({.customer = c2}), o3 = order({.customer = c3});
        // The second order starts out flagged. order() made the static id equal to the order's id,
        // so o2 serves as the key here.
        db().exec(QStringLiteral("INSERT INTO VouchersMores (VoucherMore_Voucher_StaticID, VoucherMore_ShipmentCheck, VoucherMore_SMSCheck) VALUES (:s, 0, 1)"),
                  {{QStringLiteral("s"), o2}});
        QStringList messages;
        auto f = board(&messages);
        QCOMPARE(f->countLabel(0)->text(), QStringLiteral("3"));
        f->ordersGrid(0)->selectRows({rowOf(*f, 0, o1), rowOf(*f, 0, o2), rowOf(*f, 0, o3)});
        f->sendSms(0);
        QCOMPARE(messages, QStringList());
        // Three flags are the one set beforehand plus two new ones, while the queue gains just the
        // two new messages; the next check shows that the customer of the flagged order got none.
        QCOMPARE(smsFlags(), 3);
        QCOMPARE(queued(), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Sms2Send WHERE Sms2Send_Customer_id = :c"), {{QStringLiteral("c"), c2}}), 0);
        // The same orders again: all flagged now.
        f->ordersGrid(0)->selectRows({rowOf(*f, 0, o1), rowOf(*f, 0, o3)});
        f->sendSms(0);
        // With nothing left to send the user is told so, and the queue stays at two.
        QCOMPARE(messages, QStringList{u8("Έχει σταλθεί ήδη sms σε όλες τις παραγγελίες που επιλέξατε.")});
        QCOMPARE(queued(), 2);
    }

    void aFailedQueueFlagsNone()
    {
        const qint64 o1 = order({.customer = c1}), o2 = order({.customer = c2});
        // Refuses the queue row of the second customer, so the first order's message and flag have
        // to be undone with it.
        failOn(QStringLiteral("INSERT ON Sms2Send"), QStringLiteral("NEW.Sms2Send_Customer_id = %1").arg(c2));
        QVERIFY_THROWS_EXCEPTION(DbError, proc::VoucherMore_SMSCheck(db(), {.User_id = a.user, .Company_id = a.company, .Voucher_ids = QStringLiteral("%1,%2").arg(o1).arg(o2)}));
        QCOMPARE(smsFlags(), 0);
        QCOMPARE(queued(), 0);
        // Stricter than counting set flags: a row created for an order but left at 0 would also
        // break the all-or-nothing rule.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM VouchersMores")), 0);
    }

    void ageBandsColourUnselectedRowsAndDaysLateShowAsTheBoardShows()
    {
        // A band holds its lower age but not its upper one: with 0 to 3 and 3 to 7, an order three
        // days old is yellow, not red.
        userParameter(a.company, a.user, QStringLiteral("OrderExpirationDate1"), QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("clRed"));
        userParameter(a.company, a.user, QStringLiteral("OrderExpirationDate2"), QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("clYellow"));
        // The last band has no upper age, so its colour sits in the second value. The number is in
        // Delphi's order, blue in the high byte, so $FF0000 is blue and not red.
        userParameter(a.company, a.user, QStringLiteral("OrderExpirationDate4"), QStringLiteral("7"), QStringLiteral("$FF0000"));
        // Three delivery cases for the days late: two days ahead shows "0", no date shows an empty
        // cell, and two days past shows "2".
        const qint64 today = order({.daysOld = 0, .delivery = QDate::currentDate().addDays(2)});
        const qint64 three = order({.daysOld = 3});
        const qint64 seven = order({.daysOld = 7, .delivery = QDate::currentDate().addDays(-2)});
        QStringList messages;
        auto f = board(&messages);
        // A row without a colour turns into an invalid QColor, so the comparison fails cleanly
        // instead of reading an empty optional.
        QCOMPARE(f->rowColour(0, rowOf(*f, 0, today)).value_or(QColor()), QColor(Qt::red));
        QCOMPARE(f->rowColour(0, rowOf(*f, 0, three)).value_or(QColor()), QColor(Qt::yellow));
        QCOMPARE(f->rowColour(0, rowOf(*f, 0, seven)).value_or(QColor()), QColor(Qt::blue));
        DataGrid *g = f->ordersGrid(0);
        QCOMPARE(g->displayText(rowOf(*f, 0, today), QStringLiteral("Days_Late")), QStringLiteral("0"));
        QCOMPARE(g->displayText(rowOf(*f, 0, three), QStringLiteral("Days_Late")), QString());
        QCOMPARE(g->displayText(rowOf(*f, 0, seven), QStringLiteral("Days_Late")), QStringLiteral("2"));

        // Painted: a plain row in its band's colour, a selected one in the selection's.
        g->moveColumn(QStringLiteral("VoucherMore_Memo"), 0);
        g->selectRows({rowOf(*f, 0, three)});
        // Lets pending events from the moved column and the new selection run before the picture
        // is taken.
        QApplication::processEvents();
        const QImage shot = g->view()->viewport()->grab().toImage();
        // These orders have no memo, so the centre of the cell shows the background and no text
        // gets in the way of the colour.
        const int memo = g->model()->columnIndex(QStringLiteral("VoucherMore_Memo"));
        auto pixel = [&](qint64 voucher) {
            const QModelIndex i = g->view()->model()->index(rowOf(*f, 0, voucher), memo);
            const QRect r = g->view()->visualRect(i);
            // visualRect() gives logical coordinates and the picture has device pixels: at a ratio
            // of 2, the point (40, 10) is pixel (80, 20).
            return shot.pixelColor(r.center() * shot.devicePixelRatio());
        };
        QCOMPARE(pixel(today), QColor(Qt::red));
        QCOMPARE(pixel(seven), QColor(Qt::blue));
        // The selection's colour depends on the style, so the check is just that the band's yellow
        // does not show through.
        QVERIFY(pixel(three) != QColor(Qt::yellow));
        QCOMPARE(messages, QStringList());
        // Reached when the checks above have passed, so a picture is kept of a board that matched
        // them.
        if (const QString dir = qEnvironmentVariable("KOVIRA_SHOTS"); !dir.isEmpty())
            f->grab().save(QDir(dir).filePath(QStringLiteral("order-board.png")));
    }

    void refreshPeriodOutsideTheBoundIsRefused_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("counting");
        // The second character is the letter O, not a zero.
        QTest::newRow("not a number") << "1O" << true << false;
        QTest::newRow("below the bound") << "19" << true << false;
        QTest::newRow("five minutes") << "5" << true << false;
        QTest::newRow("an hour or more") << "75" << true << false;
        QTest::newRow("empty: no countdown, no message") << "" << false << false;
        // The bound itself is accepted: 20 counts, 19 does not.
        QTest::newRow("the bound") << "20" << false << true;
    }
    void refreshPeriodOutsideTheBoundIsRefused()
    {
        QFETCH(QString, period);
        QFETCH(bool, refused);
        QFETCH(bool, counting);
        QStringList messages;
        auto f = board(&messages, period);
        // Compares the whole list, so a refused period must give its message once and an accepted
        // or empty one none.
        QCOMPARE(messages, refused ? QStringList{docs::board::refreshPeriodMessage()} : QStringList());
        QVERIFY(docs::board::refreshPeriodMessage().contains(QStringLiteral("από 20 και πάνω")));
        // Without a countdown there is no timer object at all, which is why the checks on it below
        // are guarded.
        QCOMPARE(f->cTimerD != nullptr, counting);
        QCOMPARE(f->countDownPanel()->isVisible(), counting);
        if (counting) {
            QVERIFY(f->cTimerD->running());
            QCOMPARE(f->cTimerD->text(), QStringLiteral("20:00"));
        }
    }

    void twoBoardsKeepTheirOwnCountdowns()
    {
        order({});
        QStringList messages;
        // Each board has its own clock offset, so time can be moved for one without the other.
        qint64 atA = 0, atB = 0;
        auto first = board(&messages, QStringLiteral("20"), &atA);
        auto second = board(&messages, QStringLiteral("30"), &atB);
        QCOMPARE(first->cTimerD->text(), QStringLiteral("20:00"));
        QCOMPARE(second->cTimerD->text(), QStringLiteral("30:00"));
        // Added after both boards have loaded, so it can appear only on a board that refreshes.
        const qint64 added = order({});
        // The first runs out and refreshes; the second keeps counting and its rows.
        atA = 20 * 60 * 1000 - 1000;
        // Both clocks stand at 19:59. The tick counts the second in progress as spent, so the
        // first board reaches its end of 20:00, and the second shows 10:00 rather than 10:01.
        atB = 20 * 60 * 1000 - 1000;
        first->cTimerD->tick();
        second->cTimerD->tick();
        QCOMPARE(first->countLabel(0)->text(), QStringLiteral("2"));
        QVERIFY(rowOf(*first, 0, added) >= 0);
        QCOMPARE(second->countLabel(0)->text(), QStringLiteral("1"));
        // After the refresh the countdown starts again from the board's own 20 minutes, although
        // the session's period was set to 30 for the second board.
        QCOMPARE(first->cTimerD->text(), QStringLiteral("20:00"));
        QVERIFY(first->cTimerD->running());
        QCOMPARE(second->cTimerD->text(), QStringLiteral("10:00"));
        QCOMPARE(messages, QStringList());
    }

    void stageMenusFollowTheStageAndTheEditRule_data()
    {
        // "always" is the list of codes stored as the second value of EditSalesVouchers. Codes
        // match whole: "ΠΑΡ" in the list allows editing, its beginning "ΠΑ" does not.
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("always");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("edit");
        QTest::newRow("new orders, code listed") << 0 << u8("ΧΧ,ΠΑΡ") << true << false << true;
        QTest::newRow("in progress, part of a code") << 1 << u8("ΠΑ") << true << true << false;
        QTest::newRow("ready, nothing listed") << 2 << QString() << false << true << false;
    }
    void stageMenusFollowTheStageAndTheEditRule()
    {
        QFETCH(int, stage);
        QFETCH(QString, always);
        QFETCH(bool, up);
        QFETCH(bool, down);
        QFETCH(bool, edit);
        // Set before the board opens, with the first value "0" in every case, so the list of codes
        // alone makes the difference.
        userParameter(a.company, a.user, QStringLiteral("EditSalesVouchers"), QStringLiteral("0"), always);
        QStringList messages;
        auto f = board(&messages);
        QVERIFY(!f->stageMenu(stage)); // empty stage: no menu
        const qint64 o = order({.stage = stage});
        f->RefreshAllData();
        // The menu is built for the focused order, so the focus has to be on it first.
        f->ordersGrid(stage)->setFocusedRow(rowOf(*f, stage, o));
        // The caller owns the menu. Declared after the board, it is destroyed before it.
        std::unique_ptr<QMenu> menu(f->stageMenu(stage));
        QVERIFY(menu);
        // Actions are found by object name, the action and its stage together, as in "Upgrade_1".
        auto action = [&](const char *name) { return menu->findChild<QAction *>(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(stage)); };
        QCOMPARE(action("Upgrade")->isEnabled(), up);
        QCOMPARE(action("Downgrade")->isEnabled(), down);
        QCOMPARE(action("Edit")->isEnabled(), edit);
        // The exports wait for their windows; both stay in the menu.
        QVERIFY(action("ExportSuppliers")->isVisible());
        QVERIFY(action("ExportManufacturers")->isVisible());
        // The order gone meanwhile: the view says so and the board refreshes.
        db().exec(QStringLiteral("DELETE FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), o}});
        // The menu was built while the order existed, so the action has to notice by itself that
        // the row has gone.
        action("ShowVoucher")->trigger();
        QCOMPARE(messages, QStringList{u8("Η συγκεκριμένη παραγγελία δεν υπάρχει ή έχει δεχτεί αλλαγές. Παρακαλώ δοκιμάστε ξανά.")});
        QCOMPARE(f->countLabel(stage)->text(), QStringLiteral("0"));
    }

    void movesFromTheBoardRefreshIt()
    {
        const qint64 o1 = order({}), o2 = order({});
        QStringList messages;
        auto f = board(&messages);
        f->ordersGrid(0)->selectRows({rowOf(*f, 0, o1), rowOf(*f, 0, o2)});
        f->UpgradeOrder(0);
        // Both selected orders move in one call, and the labels show it without a refresh from the
        // test.
        QCOMPARE(f->countLabel(0)->text(), QStringLiteral("0"));
        QCOMPARE(f->countLabel(1)->text(), QStringLiteral("2"));
        // Answering No moves nothing and still refreshes.
        f->ask = [](const QString &) { return false; };
        // Added behind the board's back, so the count of 1 for new orders below can come only from
        // a refresh, while stage 1 keeps its two orders because the move was declined.
        order({});
        f->ordersGrid(1)->selectRows({0});
        f->DowngradeOrder(1);
        QCOMPARE(f->countLabel(0)->text(), QStringLiteral("1"));
        QCOMPARE(f->countLabel(1)->text(), QStringLiteral("2"));
        QCOMPARE(messages, QStringList());
    }
};

// The moc output is included after this line because a class with Q_OBJECT defined in a .cpp file
// needs its meta-object code in the same file.
KOVIRA_DB_TEST_MAIN(OrderBoardTest)
#include "tdb_order_board.moc"
