// The web shop's coupons: codes drawn through a test source are of the issued form and
// never a stored one; two workstations storing one code get one coupon; the active and
// inactive lists on the first, last and next day; the defaults and the refusals at store;
// the coupons made from a model and a pasted list; the delete; no shop, nothing written.
#include "database/DbError.h"
#include "eshop/model/Coupons.h"
#include "eshop/procedures/Coupons.h"
#include "finance/procedures/GiftCertCodes.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QDate>
#include <QSet>
#include <QSqlQuery>
#include <QThread>

using namespace kovira;
using namespace kovira::eshop;
using namespace kovira::test;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// A repeatable stream of bytes (xorshift), so a test knows the codes it will be offered.
class SeededSource final : public giftcerts::RandomSource {
public:
    explicit SeededSource(quint64 seed) : m_state(seed) {}
    void fill(unsigned char *out, int count) override
    {
        for (int i = 0; i < count; ++i) {
            m_state ^= m_state << 13;
            m_state ^= m_state >> 7;
            m_state ^= m_state << 17;
            out[i] = static_cast<unsigned char>(m_state >> 24);
        }
    }

private:
    quint64 m_state;
};

} // namespace

class EshopCouponsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_shop;
    QStringList said;

    Database &shop() { return m_shop->db(); }
    ShopAccess access(std::function<Database *()> connect = {})
    {
        if (!connect)
            connect = [this] { return &shop(); };
        return ShopAccess(shop(), {1, 1}, std::move(connect), {[this](const QString &t) { said << t; }, [](const QString &) { return true; }});
    }
    CouponBook book() { return CouponBook(access()); }
    qint64 coupons() { return shop().scalar(s("SELECT COUNT(*) FROM ECOM_Coupons")).toLongLong(); }
    qint64 add(const QString &code, const QDate &start = QDate::currentDate(), const QDate &end = QDate::currentDate(), double discount = 0)
    {
        return book().store({{s("couponCode"), code}, {s("couponStartDate"), start}, {s("couponEndDate"), end}, {s("couponDiscount"), discount}});
    }
    QSet<qint64> ids(const ResultSet &rows)
    {
        QSet<qint64> out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.value(r, s("couponID")).toLongLong();
        return out;
    }

private slots:
    void init()
    {
        m_shop = std::make_unique<TestDatabase>();
        said.clear();
    }

    // 100,000 draws all of the issued form and none a stored code: the source's first
    // codes are stored beforehand, so the generator has to pass over them.
    void drawnCodesAreIssuedAndFree()
    {
        SeededSource preview(42);
        QSet<QString> stored;
        for (int i = 0; i < 50; ++i)
            stored << giftcerts::drawCode(preview);
        SeededSource source(42);
        int offeredTaken = 0;
        for (int i = 0; i < 100000; ++i) {
            const QString code = CouponBook::drawFree(source, [&](const QString &c) {
                const bool taken = stored.contains(c);
                offeredTaken += taken ? 1 : 0;
                return taken;
            }, 1000);
            QVERIFY2(giftcerts::isIssuedCode(code), qPrintable(code));
            QVERIFY2(!stored.contains(code), qPrintable(code));
        }
        QVERIFY(offeredTaken >= 50);

        // The same against the shop: the first three draws are coupons already.
        SeededSource again(7), probe(7);
        QStringList first;
        for (int i = 0; i < 4; ++i)
            first << giftcerts::drawCode(probe);
        for (int i = 0; i < 3; ++i)
            QVERIFY(add(first.at(i)) > 0);
        QCOMPARE(book().uniqueCode(again), first.at(3));

        // Every draw taken: no code, and the user is told.
        SeededSource all(9);
        QCOMPARE(book().uniqueCode(all, 0), QString());
        QCOMPARE(said, QStringList{couponTexts::NoCode});
    }

    // Two workstations store one code at the same moment: one coupon, one refusal.
    void twoConnectionsStoringOneCode()
    {
        const ConnectionSettings settings = m_shop->settings();
        QList<qint64> results(2, -99);
        QList<QStringList> told(2);
        QList<QThread *> threads;
        for (int i = 0; i < 2; ++i)
            threads << QThread::create([&, i] {
                auto db = Database::open(settings);
                Database *raw = db.get();
                CouponBook own(ShopAccess(*raw, {1, 1}, [raw] { return raw; }, {[&told, i](const QString &t) { told[i] << t; }, {}}));
                try {
                    results[i] = own.store({{s("couponCode"), s("4321-8765")}});
                } catch (const DbError &e) {
                    told[i] << e.message();
                }
            });
        for (QThread *t : threads)
            t->start();
        for (QThread *t : threads) {
            QVERIFY(t->wait(60000));
            delete t;
        }
        std::sort(results.begin(), results.end());
        QCOMPARE(results.at(0), 0);
        QVERIFY(results.at(1) > 0);
        QCOMPARE(told.at(0) + told.at(1), QStringList{couponTexts::CodeTaken.arg(s("4321-8765"))});
        QCOMPARE(shop().scalar(s("SELECT COUNT(*) FROM ECOM_Coupons WHERE couponCode = '4321-8765'")).toInt(), 1);
    }

    // Active compares days: the first and the last day are in, the day after is out.
    void activeAndInactive_data()
    {
        QTest::addColumn<int>("fromDay");
        QTest::addColumn<int>("toDay");
        QTest::addColumn<bool>("active");
        QTest::newRow("first day") << 0 << 5 << true;
        QTest::newRow("last day") << -5 << 0 << true;
        QTest::newRow("one-day coupon, today") << 0 << 0 << true;
        QTest::newRow("next day") << -5 << -1 << false;
        QTest::newRow("not yet") << 1 << 3 << false;
    }
    void activeAndInactive()
    {
        QFETCH(int, fromDay);
        QFETCH(int, toDay);
        QFETCH(bool, active);
        const QDate today = QDate::currentDate();
        const qint64 id = add(s("1000-1000"), today.addDays(fromDay), today.addDays(toDay));
        QVERIFY(id > 0);
        QCOMPARE(ids(book().list(1)).contains(id), active);
        QCOMPARE(ids(book().list(2)).contains(id), !active);
        QVERIFY(ids(book().list(3)).contains(id));
    }

    // The last ten, newest first; all lists every coupon.
    void lastTenAndAll()
    {
        for (int i = 0; i < 12; ++i)
            QVERIFY(add(QString()) > 0);
        ResultSet last = book().list(0);
        QCOMPARE(last.rowCount(), 10);
        QVERIFY(last.value(0, s("couponID")).toLongLong() > last.value(9, s("couponID")).toLongLong());
        QCOMPARE(book().list(3).rowCount(), 12);
        QStringList named;
        for (const QString &c : couponColumns())
            named << c.toLower();
        for (QString &c : last.columns)
            c = c.toLower();
        QCOMPARE(last.columns, named); // named columns, never all of them
    }

    // A coupon stored with only a code: today as start and end, 0 everywhere, empty text.
    void defaultsAtStore()
    {
        const qint64 id = book().store({{s("couponCode"), s(" 2000-3000 ")}, {s("couponDiscount"), s("")}});
        QVERIFY(id > 0);
        const ResultSet r = book().list(3);
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.value(0, s("couponCode")).toString(), s("2000-3000"));
        QCOMPARE(r.value(0, s("couponStartDate")).toDate(), QDate::currentDate());
        QCOMPARE(r.value(0, s("couponEndDate")).toDate(), QDate::currentDate());
        QCOMPARE(r.value(0, s("couponSecurityCode")).toString(), QString());
        for (const char *c : {"coupon_custID", "couponQuantity", "couponDiscount", "couponMinimumAmount", "couponPerProduct"})
            QCOMPARE(r.value(0, s(c)).toDouble(), 0.0);
        // Coupons without a code do not collide with each other.
        QVERIFY(book().store({}) > 0);
        QVERIFY(book().store({{s("couponCode"), s("")}}) > 0);
        // An edit keeps its own code.
        QCOMPARE(book().store({{s("couponID"), id}, {s("couponCode"), s("2000-3000")}, {s("couponQuantity"), 5}}), id);
        QVERIFY(said.isEmpty());
    }

    // Bad input: a Greek message and nothing stored, in the model and in the procedure.
    void badInputRefused_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("message");
        const QDate today = QDate::currentDate();
        QTest::newRow("end before start") << QVariantMap{{s("couponCode"), s("3000-3000")}, {s("couponStartDate"), today}, {s("couponEndDate"), today.addDays(-1)}}
                                          << couponTexts::EndBeforeStart;
        QTest::newRow("start after today, no end") << QVariantMap{{s("couponStartDate"), today.addDays(2)}} << couponTexts::EndBeforeStart;
        QTest::newRow("discount 150 %") << QVariantMap{{s("couponCode"), s("3000-3001")}, {s("couponDiscount"), 150}} << couponTexts::DiscountRange;
        QTest::newRow("discount 150 typed") << QVariantMap{{s("couponDiscount"), s("150,00")}} << couponTexts::DiscountRange;
        QTest::newRow("negative discount") << QVariantMap{{s("couponDiscount"), -1}} << couponTexts::DiscountRange;
        QTest::newRow("code of another coupon") << QVariantMap{{s("couponCode"), s("9000-9000")}} << couponTexts::CodeTaken.arg(s("9000-9000"));
    }
    void badInputRefused()
    {
        QFETCH(QVariantMap, row);
        QFETCH(QString, message);
        QVERIFY(add(s("9000-9000")) > 0);
        QCOMPARE(book().store(row), 0);
        QCOMPARE(said, QStringList{message});
        QCOMPARE(coupons(), 1);
    }

    // The procedure refuses on its own too, for a caller that skips the model's checks.
    void procedureRefusesBadRows()
    {
        const QDate today = QDate::currentDate();
        QCOMPARE(proc::Ecom_StoreCoupon(shop(), {.couponStartDate = today, .couponEndDate = today.addDays(-1)}).returnValue, -1);
        QCOMPARE(proc::Ecom_StoreCoupon(shop(), {.couponDiscount = 150.0}).returnValue, -2);
        QCOMPARE(proc::Ecom_StoreCoupon(shop(), {.couponID = 999, .couponCode = s("1234-1234")}).returnValue, -4);
        QCOMPARE(coupons(), 0);
    }

    // Six lines: two new codes, an empty, a blank, a repeat and a stored code.
    void couponsFromAPastedList()
    {
        const qint64 model = book().store({{s("couponCode"), s("5555-5555")}, {s("couponDiscount"), 15}, {s("couponQuantity"), 3}});
        QVERIFY(model > 0);
        shop().exec(s("INSERT INTO ECOM_CouponsCaptions (couponcp_couponID, couponcp_lngID, couponcpDiscountDescription) VALUES (:c, 1, 'Χειμώνας')"), {{s("c"), model}});
        const CouponsFromList r = book().createFrom(model, {s("1111-1111"), s(""), s("   "), s("1111-1111"), s("5555-5555"), s("XMAS-2026")});
        QCOMPARE(r.lines, 6);
        QCOMPARE(r.inserted, 2);
        QCOMPARE(r.skipped, 3);
        QCOMPARE(r.refused, QStringList{s("5555-5555")});
        QVERIFY(r.message().startsWith(s("Coupons Codes = 6\rInserted = 2")));
        QVERIFY(r.message().contains(s("5555-5555")));
        QCOMPARE(coupons(), 3);
        QSqlQuery &copy = shop().exec(s("SELECT couponDiscount, couponQuantity, couponID FROM ECOM_Coupons WHERE couponCode = 'XMAS-2026'"));
        QVERIFY(copy.next());
        QCOMPARE(copy.value(0).toDouble(), 15.0);
        QCOMPARE(copy.value(1).toInt(), 3);
        const QVariant copyId = copy.value(2);
        copy.finish();
        QCOMPARE(shop().scalar(s("SELECT couponcpDiscountDescription FROM ECOM_CouponsCaptions WHERE couponcp_couponID = :c"), {{s("c"), copyId}}).toString(),
                 s("Χειμώνας"));
        // A code with a space inside, or a model that is gone, makes nothing.
        QCOMPARE(proc::sp_KOVIRA_InsertCouponsFromSelected(shop(), {.CouponID = model, .NewCouponCode = s("A B")}).returnValue, 0);
        QCOMPARE(proc::sp_KOVIRA_InsertCouponsFromSelected(shop(), {.CouponID = 999999, .NewCouponCode = s("6666-6666")}).returnValue, 0);
        QCOMPARE(coupons(), 3);
    }

    void deleteTellsTheResult()
    {
        const qint64 id = add(s("7000-7000"));
        shop().exec(s("INSERT INTO ECOM_CouponsCaptions (couponcp_couponID, couponcp_lngID) VALUES (:c, 1)"), {{s("c"), id}});
        QVERIFY(book().remove(id));
        QVERIFY(!book().remove(id));
        QCOMPARE(said, (QStringList{couponTexts::Deleted, couponTexts::NotDeleted}));
        QCOMPARE(coupons(), 0);
        QCOMPARE(shop().scalar(s("SELECT COUNT(*) FROM ECOM_CouponsCaptions")).toInt(), 0);
    }

    // The titles of the limit columns, one kind each.
    void lookupTitles()
    {
        shop().exec(s("INSERT INTO Ecom_Customers (custUsername) VALUES ('maria')"));
        shop().exec(s("INSERT INTO ECOM_Categories (\"ctID\", ctTitle) VALUES (7, 'Γυαλιά')"));
        shop().exec(s("INSERT INTO ECOM_Manufacturers (mnfID, mnfCode) VALUES (3, 'RB')"));
        shop().exec(s("INSERT INTO ECOM_ProductsTypes (tpID, tpCode) VALUES (2, 'offers')"));
        shop().exec(s("INSERT INTO ECOM_Products (pr_linkID, prCode) VALUES (11, 'P-11')"));
        const ResultSet r = proc::Ecom_CouponLookups(shop()).resultSet();
        QMap<QString, QString> byKind;
        for (int i = 0; i < r.rowCount(); ++i)
            byKind.insert(r.value(i, s("Kind")).toString(), r.value(i, s("Code")).toString());
        QCOMPARE(byKind, (QMap<QString, QString>{{s("cust"), s("maria")}, {s("ct"), s("Γυαλιά")}, {s("mnf"), s("RB")}, {s("tp"), s("offers")}, {s("pr"), s("P-11")}}));
        for (int i = 0; i < r.rowCount(); ++i)
            QVERIFY(r.value(i, s("ID")).toLongLong() > 0);
    }

    // A closed port: the connection message, nothing listed or written.
    void withoutTheShop()
    {
        CouponBook none(access([]() -> Database * { throw DbError(DbError::Kind::Connection, s("connection refused")); }));
        QCOMPARE(none.list(1).rowCount(), 0);
        QCOMPARE(none.store({{s("couponCode"), s("1234-5678")}}), 0);
        QCOMPARE(none.createFrom(1, {s("1234-5678")}).inserted, 0);
        QVERIFY(!none.remove(1));
        QCOMPARE(none.uniqueCode(), QString());
        QCOMPARE(said, QStringList(5, texts::NoConnection));
        QCOMPARE(coupons(), 0);
    }
};

KOVIRA_DB_TEST_MAIN(EshopCouponsTest)
#include "tdb_eshop_coupons.moc"
