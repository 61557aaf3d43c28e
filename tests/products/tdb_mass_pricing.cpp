// Mass price entry: its search (the index's criteria plus barcodes, preset ids and the
// locked rule), the choice lists, a run that stops at a failing product, and the form with
// its web-shop filters and pickers, its grid menu, labels and the staging hand-over.
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "documents/ui/labels/LabelQueueForms.h"
#include "products/ui/ProductCardServices.h"
#include "database/Dialect.h"
#include "products/model/MassPricing.h"
#include "products/ui/TSetProductsPrices_form.h"
#include "tests/products/ProductFixture.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>

using namespace kovira;
using namespace kovira::products;
using namespace kovira::test;

// The web-shop windows' category pickers as the form sees them (those windows are not
// installed yet): what they were given, and the choice they hand back.
class EcomCategoryPickerStandIn : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // The form creates the picker itself, so the test never holds the instance. The static members
    // let it set chosen beforehand and read type afterwards. They outlive a data row; type stays
    // -1 until Set_Type is called.
    static inline int type = -1, chosen = 0;
    // Q_INVOKABLE enters the method in the meta-object, so it can be called by name without
    // knowing this class. The product ids are accepted and dropped, since no check here depends on
    // them.
    Q_INVOKABLE void Set_Products_ids(const QString &) {}
    Q_INVOKABLE void Set_Type(int t) { type = t; }
    // The result depends on the preset choice: chosen 5 gives 1, the initial 0 gives 2. A test
    // that wants a category picked must set chosen before the form opens the picker.
    Q_INVOKABLE int ShowMyModal() { return chosen > 0 ? 1 : 2; }
    Q_INVOKABLE int Get_CTID() { return chosen; }
    Q_INVOKABLE QString Get_ctcpTitle() { return QStringLiteral("Γυαλιά Ηλίου"); }
};
// Like the e-shop picker, it shares its state through statics. Its ShowMyModal reports 1 whatever
// was preset, so chosen has to be filled before the form opens it, or the form is handed an empty
// category string.
class MageCategoryPickerStandIn : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    static inline int site = 0, opened = 0;
    static inline QString chosen;
    Q_INVOKABLE void Set_Products_ids(const QString &) {}
    Q_INVOKABLE void Set_SiteID(int s) { site = s; }
    Q_INVOKABLE void Set_CategoriesString(const QString &) {}
    Q_INVOKABLE int ShowMyModal()
    {
        ++opened;
        return 1;
    }
    Q_INVOKABLE QString Get_CategoriesString() { return chosen; }
};

// Qt Test runs the private slots as tests and treats a slot ending in _data as the row source of
// its namesake. The helpers stay outside that section so that they are not run as tests
// themselves.
class TestMassPricing : public QObject {
    Q_OBJECT
    ProductFixture f;

    // Runs the criteria through the same SQL builder the program offers, without a form. The ids
    // keep the order of the query, and callers compare whole lists, so a change of sort order
    // fails them too.
    QList<qint64> search(const MassPriceCriteria &c, qint64 company)
    {
        QVariantMap binds;
        // condition() fills binds while it builds the text, so it has to run before exec(), which
        // needs both.
        const QString cond = c.condition(f.db().dialect(), company, binds);
        QSqlQuery &q = f.db().exec(massPriceSql(cond), binds);
        QList<qint64> ids;
        while (q.next())
            ids << q.value(0).toLongLong();
        // q is a reference to a query this method does not own, so leaving the scope would not end
        // its result set. finish() does, once the ids are copied out.
        q.finish();
        return ids;
    }
    // `count` products of the first company, codes prefix1… (a plain test literal), retail
    // price 10, in id order.
    QList<qint64> numberedProducts(const QString &prefix, int count)
    {
        // The recursive query counts from 1 to %1, so count 3 with prefix U gives U1, U2 and U3.
        // Its first SELECT yields a row by itself, so count must be at least 1. arg() fills the
        // lowest marker first, which is why count comes before prefix although %2 stands earlier
        // in the text. The prefix lands inside a quoted literal and must not contain an
        // apostrophe.
        f.db().exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id,"
                                   " product_measures_id, product_priceLianikhs)"
                                   " SELECT :c, '%2' || CAST(n.i AS VARCHAR(10)), 'Είδος', 10, 1, 10"
                                   " FROM (WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) SELECT i FROM s) n")
                        .arg(count)
                        .arg(prefix),
                    {{QStringLiteral("c"), f.a.company}});
        // Reads back every product of the company, not just the new ones. The list matches count
        // only when the company had no products before, which is why several callers check its
        // size first.
        QList<qint64> ids;
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT product_id FROM Products WHERE product_company_id = :c ORDER BY product_id"),
                                   {{QStringLiteral("c"), f.a.company}});
        while (q.next())
            ids << q.value(0).toLongLong();
        q.finish();
        return ids;
    }
    // A column name cannot be a bound value, so it is pasted into the statement and must be a
    // plain literal from the test. The value and the id are bound.
    void set(qint64 id, const QString &column, const QVariant &v)
    {
        f.db().exec(QStringLiteral("UPDATE Products SET %1 = :v WHERE product_id = :id").arg(column), {{QStringLiteral("v"), v}, {QStringLiteral("id"), id}});
    }
    // Gives the price as text with four decimals, so 11 reads 11.0000 whichever numeric type the
    // driver returns. A NULL price gives an empty string and so stays distinct from 0.0000.
    QString retail(qint64 id)
    {
        const QVariant v = f.db().scalar(QStringLiteral("SELECT product_priceLianikhs FROM Products WHERE product_id = :id"), {{QStringLiteral("id"), id}});
        return v.isNull() ? QString() : Money::fromVariant(v).toString(4);
    }
    MassPriceSession session(const CompanyFixture &c) { return MassPriceSession{c.company, c.user, QString(), 1, {}}; }
    // The codes are sorted, so the checks do not depend on the order of the grid rows. Expected
    // lists must therefore be written in sorted order.
    QStringList codesShown(TSetProductsPrices_form &form)
    {
        QStringList codes;
        for (int r = 0; r < form.resultRows(); ++r)
            codes << form.grid()->value(r, QStringLiteral("product_code")).toString();
        codes.sort();
        return codes;
    }
    // Finds a control by name and expects the class W. QVERIFY returns without a value and cannot
    // be used in a function that returns one, so a missing name or a different class ends the
    // whole test program through qFatal.
    template <class W>
    W *control(TSetProductsPrices_form &form, const char *name)
    {
        auto *w = qobject_cast<W *>(form.control(QLatin1String(name)));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }

private slots:
    // Qt Test calls init() before every test function and again for every data row, so each row
    // sets the fixture up anew. The size checks after numberedProducts() rely on this leaving the
    // first company without products.
    void init() { f.setUp(); }

    void idList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("parenthesised") << "(1,2,3)" << true;
        QTest::newRow("bare") << "4,5" << true;
        QTest::newRow("empty: no list") << "" << true;
        QTest::newRow("a letter") << "(1,2a,3)" << false;
        QTest::newRow("sql") << "(1) OR 1=1 --" << false;
        QTest::newRow("negative") << "(-1)" << false;
    }
    void idList()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        MassPriceCriteria c;
        // A first list is put in place so that a refusal can be told from a reset: after refused
        // text the ids must still be 9, not empty.
        QCOMPARE(c.setIdList(QStringLiteral("(9)")), QString());
        // setIdList() reports through its return value: an empty message means the text was taken,
        // anything else is the refusal to show.
        const QString message = c.setIdList(text);
        QCOMPARE(message.isEmpty(), taken);
        if (!taken)
            QCOMPARE(c.ids(), QList<qint64>{9}); // a refused list leaves the one before
    }

    // The preset ids find exactly those of the company, less the locked ones; barcode lines
    // match either barcode; the other company never comes.
    void searchByIdsBarcodesAndLocked()
    {
        const qint64 p1 = f.product(f.a, QStringLiteral("A1"), QStringLiteral("Ένα"));
        const qint64 p2 = f.product(f.a, QStringLiteral("A2"), QStringLiteral("Δύο"));
        const qint64 p3 = f.product(f.a, QStringLiteral("A3"), QStringLiteral("Τρία"));
        const qint64 p4 = f.product(f.a, QStringLiteral("A4"), QStringLiteral("Τέσσερα"));
        const qint64 b1 = f.product(f.b, QStringLiteral("B1"), QStringLiteral("Ξένο"));
        set(p4, QStringLiteral("Product_Locked"), 1);
        set(p1, QStringLiteral("Product_BarCode"), QStringLiteral("5200000000011"));
        set(p2, QStringLiteral("Product_SupplierBarCode"), QStringLiteral("O'Neil"));
        set(b1, QStringLiteral("Product_BarCode"), QStringLiteral("5200000000011"));

        MassPriceCriteria byIds;
        // Five ids go in and three come out: p4 is dropped because it is locked and b1 because it
        // belongs to the other company, although both were named explicitly.
        QCOMPARE(byIds.setIdList(QStringLiteral("(%1,%2,%3,%4,%5)").arg(p1).arg(p2).arg(p3).arg(p4).arg(b1)), QString());
        QCOMPARE(search(byIds, f.a.company), (QList<qint64>{p1, p2, p3}));

        MassPriceCriteria byCodes;
        // The text mixes CRLF and LF line ends, trailing blanks and blank lines; two codes remain
        // after trimming. The apostrophe in O'Neil would end an SQL literal early if the code were
        // pasted unescaped.
        byCodes.setBarcodes(QStringLiteral("5200000000011\r\nO'Neil  \n\n  \n"));
        QCOMPARE(byCodes.barcodes(), (QStringList{QStringLiteral("5200000000011"), QStringLiteral("O'Neil")}));
        // p1 matches by its own barcode and p2 by its supplier barcode. b1 carries the same
        // barcode as p1 and still must not appear.
        QCOMPARE(search(byCodes, f.a.company), (QList<qint64>{p1, p2}));

        // Narrowing to a selection keeps the company.
        QVariantMap binds;
        // A selection of p3 and b1 returns p3 alone: the condition joins the company to the ids,
        // so an id of another company in the selection finds nothing.
        const QString cond = massPriceLimitCondition(f.db().dialect(), f.a.company, {p3, b1}, binds);
        QSqlQuery &q = f.db().exec(massPriceSql(cond), binds);
        QList<qint64> limited;
        while (q.next())
            limited << q.value(0).toLongLong();
        q.finish();
        QCOMPARE(limited, QList<qint64>{p3});
    }

    // The choices are addressed by their index in the lists, so inserting or moving an entry
    // shifts what the later indices mean. The sizes and the sampled positions hold that numbering
    // in place.
    void fieldUse()
    {
        const QStringList captions{QStringLiteral("Χονδρέμποροι")};
        const QStringList entries = entryChoices(captions);
        QCOMPARE(entries.size(), 68);
        // One caption is given, and it takes the entry at index 6. Index 7 has no caption and
        // falls back to the column name product_price02. The same caption appears again inside the
        // combined entry at index 26.
        QCOMPARE(entries.at(6), QStringLiteral("Χονδρέμποροι"));
        QCOMPARE(entries.at(7), QStringLiteral("product_price02"));
        QCOMPARE(entries.at(26), QStringLiteral("Χονδρέμποροι = Τιμή Λιανικής"));
        QCOMPARE(entries.at(67), QStringLiteral("Νέα έκπτωση αγορών (%)"));
        QCOMPARE(calculationChoices().size(), 43);
        QCOMPARE(levelChoices().size(), 22);
        // Choice 6 needs one input, lianiki, and its label is built from the caption. The form
        // uses these flags and labels to decide which fields are enabled.
        FieldUse u = entryFieldUse(6, entries);
        QVERIFY(u.lianiki && !u.xodriki);
        QCOMPARE(u.label, QStringLiteral("Νέα Τιμή Χονδρέμποροι :"));
        u = entryFieldUse(66, entries);
        QCOMPARE(u.label, QStringLiteral("Νέα έκπτωση(%) :"));
        u = entryFieldUse(0, entries);
        QVERIFY(!u.lianiki && !u.xodriki && !u.markupLianiki && !u.markupXodriki);
        // Choice 1 takes two amounts, choice 23 just the first. No captions are passed here, so
        // the label of choice 23 names product_price01 itself.
        u = calculationFieldUse(1, calculationChoices());
        QVERIFY(u.plusLianikh && u.plusXodrikh);
        u = calculationFieldUse(23, calculationChoices());
        QVERIFY(u.plusLianikh && !u.plusXodrikh);
        QCOMPARE(u.label, QStringLiteral("Μείωση Τιμής product_price01 Μείωση :"));
        // The percentage change needs both levels and a percentage above zero.
        QVERIFY(!percentageRun(-1, 0, Money(10), 0));
        // The first case lacks a level (-1), the one after it has both levels but a zero
        // percentage. Either way there is no run to start, and the result tests as false.
        QVERIFY(!percentageRun(0, 0, Money(0), 0));
        // percentageRun() passes its last argument on as roundTo, so -1 stays -1 and 2 stays 2.
        // calculationRun() translates its second argument instead: 0 stays 0 but 2 becomes -1. The
        // two arguments are not interchangeable.
        QCOMPARE(percentageRun(0, 1, Money(110), -1)->roundTo, -1);
        QCOMPARE(percentageRun(0, 1, Money(110), 2)->roundTo, 2);
        QCOMPARE(calculationRun(0, 0, {}).roundTo, 0);
        QCOMPARE(calculationRun(0, 2, {}).roundTo, -1);
    }

    // A run over 10,000 products whose 3,000th cannot take the change: 2,999 changed, the
    // rest as they were, and the message says so.
    void runStopsAtTheFailingProduct()
    {
        // List positions count from 0, so ids.at(2999) is the 3,000th product, the one prepared to
        // fail.
        const QList<qint64> ids = numberedProducts(QStringLiteral("M"), 10000);
        QCOMPARE(ids.size(), 10000);
        // The largest whole price a price column holds exactly: one more does not fit.
        set(ids.at(2999), QStringLiteral("product_priceLianikhs"), Money::fromString(QStringLiteral("99999999999")).toVariant());
        PriceValues v;
        // Adding 1 turns 10 into 11 for an ordinary product, while 99999999999 would become
        // 100000000000, one digit more than the column takes.
        v.plusLianikh = Money(1).toVariant();
        int last = 0;
        // The callback receives the number of products done so far. It ends at 2999, so it is not
        // called for the product that fails.
        const PriceRunResult r = runPrices(f.db(), f.a.user, ids, calculationRun(1, 2, v), [&last](int done) { last = done; });
        QCOMPARE(r.total, 10000);
        QCOMPARE(r.changed, 2999);
        QCOMPARE(last, 2999);
        QCOMPARE(r.failedProduct, ids.at(2999));
        QVERIFY(!r.error.isEmpty());
        // The message takes the failing product's code from the caller, since the result carries
        // just its id. The position it states is one more than the number changed: 2999 changed,
        // so 3000 of 10000.
        QVERIFY(r.message(QStringLiteral("M3000")).contains(QStringLiteral("Άλλαξαν οι τιμές σε 2999 προϊόντα")));
        QVERIFY(r.message(QStringLiteral("M3000")).contains(QStringLiteral("«M3000» (3000 από 10000)")));
        // The four prices sit at the edges of the run: the first product, the last one changed,
        // the failing one and the first one not reached.
        QCOMPARE(retail(ids.at(0)), QStringLiteral("11.0000"));
        QCOMPARE(retail(ids.at(2998)), QStringLiteral("11.0000"));
        QCOMPARE(retail(ids.at(2999)), QStringLiteral("99999999999.0000"));
        QCOMPARE(retail(ids.at(3000)), QStringLiteral("10.0000"));
        // product_LinkSync is expected to be 1 on exactly the changed products. A count of 3000
        // would mean the failing product kept part of its change.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c AND product_LinkSync = 1"),
                               {{QStringLiteral("c"), f.a.company}})
                     .toLongLong(),
                 2999);
    }

    // Products are committed in groups; a failing one undoes only itself wherever it falls:
    // those before it keep their change, it and those after it stay as they were.
    void runStopsAtTheFailingProductWithinItsGroup_data()
    {
        // The middle row relies on position 250 falling in the second group. If the group size
        // changes so that it no longer does, this position has to move with it.
        QTest::addColumn<int>("failing"); // position among 450 products
        QTest::newRow("the first") << 0;
        QTest::newRow("inside the second group") << 250;
        QTest::newRow("the last") << 449;
    }
    void runStopsAtTheFailingProductWithinItsGroup()
    {
        QFETCH(int, failing);
        const QList<qint64> ids = numberedProducts(QStringLiteral("G"), 450);
        QCOMPARE(ids.size(), 450);
        set(ids.at(failing), QStringLiteral("product_priceLianikhs"), Money::fromString(QStringLiteral("99999999999")).toVariant());
        PriceValues v;
        v.plusLianikh = Money(1).toVariant();
        const PriceRunResult r = runPrices(f.db(), f.a.user, ids, calculationRun(1, 2, v));
        // The position counts from 0, so it equals the number of products before it: failing at 0
        // means none changed, failing at 449 means 449 changed.
        QCOMPARE(r.changed, failing);
        QCOMPARE(r.failedProduct, ids.at(failing));
        // Checks both ends of the list and both neighbours of the failing product. With failing 0
        // the neighbour -1 is skipped, with 449 the neighbour 450. The failing product is left out
        // because its price is the large one, not 10 or 11.
        for (int i : {0, failing - 1, failing + 1, 449})
            if (i >= 0 && i < 450 && i != failing)
                QCOMPARE(retail(ids.at(i)), i < failing ? QStringLiteral("11.0000") : QStringLiteral("10.0000"));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c AND product_LinkSync = 1"),
                               {{QStringLiteral("c"), f.a.company}})
                     .toLongLong(),
                 failing);
    }

    // A product whose UPDATE the engine itself refuses (a trigger here) stops the run the
    // same way: on PostgreSQL the failed statement ends the group's transaction, whose
    // commit is then refused, and the group's products run again one transaction each.
    void runStopsAtAProductTheEngineRefuses_data() { runStopsAtTheFailingProductWithinItsGroup_data(); }
    // Here the prices are ordinary and the refusal comes from the database, so the error shows up
    // only when the UPDATE is executed.
    void runStopsAtAProductTheEngineRefuses()
    {
        QFETCH(int, failing);
        const QList<qint64> ids = numberedProducts(QStringLiteral("E"), 450);
        QCOMPARE(ids.size(), 450);
        Database &db = f.db();
        // A trigger definition takes no bound parameters, so the id is pasted into the script as
        // digits.
        const QString id = QString::number(ids.at(failing));
        // PostgreSQL needs a function for the trigger to call, SQLite takes the body inline.
        // CREATE OR REPLACE lets the function remain from an earlier data row. On SQLite,
        // RAISE(ABORT) undoes the statement but leaves the transaction open, so the two engines
        // reach the stop by different paths.
        if (db.engine() == Engine::PostgreSQL)
            db.execScript(QStringLiteral("CREATE OR REPLACE FUNCTION kv_test_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql;\n"
                                         "CREATE TRIGGER kv_test_refuse BEFORE UPDATE ON Products FOR EACH ROW WHEN (OLD.product_id = %1)"
                                         " EXECUTE FUNCTION kv_test_refuse();\n")
                              .arg(id));
        else
            db.execScript(QStringLiteral("CREATE TRIGGER kv_test_refuse BEFORE UPDATE ON Products WHEN OLD.product_id = %1"
                                         " BEGIN SELECT RAISE(ABORT, 'refused'); END;\n")
                              .arg(id));
        PriceValues v;
        v.plusLianikh = Money(1).toVariant();
        const PriceRunResult r = runPrices(db, f.a.user, ids, calculationRun(1, 2, v));
        // The trigger is dropped before the first check, because a failing QCOMPARE returns at
        // once and would leave it on the table. PostgreSQL requires the table name in DROP
        // TRIGGER, SQLite does not accept it.
        db.execScript(QStringLiteral("DROP TRIGGER kv_test_refuse%1;\n").arg(db.engine() == Engine::PostgreSQL ? QStringLiteral(" ON Products") : QString()));
        QCOMPARE(r.changed, failing);
        QCOMPARE(r.failedProduct, ids.at(failing));
        // Whichever way the run ended, it must have closed its transaction; otherwise the
        // statements that follow on this connection would join it.
        QVERIFY(!db.inTransaction());
        // The failing product is included this time: its price was never altered for the test, so
        // it must still read 10.0000 like those after it.
        for (int i : {0, failing - 1, failing, failing + 1, 449})
            if (i >= 0 && i < 450)
                QCOMPARE(retail(ids.at(i)), i < failing ? QStringLiteral("11.0000") : QStringLiteral("10.0000"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_company_id = :c AND product_LinkSync = 1"),
                           {{QStringLiteral("c"), f.a.company}})
                     .toLongLong(),
                 failing);
    }

    // The calls of a run share its transactions; what they learnt of the user's company
    // ends with them. Moved to the other company afterwards, the same user's next run
    // changes that company's product and refuses the first company's.
    void runReadsTheUsersCompanyAfresh()
    {
        const QList<qint64> ids = numberedProducts(QStringLiteral("U"), 3);
        const qint64 other = insertId(f.db(),
                                      QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title, product_measures_id,"
                                                     " product_priceLianikhs) VALUES (:c, 'U9', 'Είδος', 1, 10) RETURNING product_id"),
                                      {{QStringLiteral("c"), f.b.company}});
        PriceValues v;
        v.plusLianikh = Money(1).toVariant();
        // This run succeeds while the user still belongs to the first company, and takes its three
        // products from 10 to 11. It gives the program its chance to remember that company.
        QVERIFY(runPrices(f.db(), f.a.user, ids, calculationRun(1, 2, v)).ok());
        f.db().exec(QStringLiteral("UPDATE Security_Users SET Security_User_Company_ID = :c WHERE Security_User_id = :u"),
                    {{QStringLiteral("c"), f.b.company}, {QStringLiteral("u"), f.a.user}});
        // If the first company were still remembered here, this product would be refused as
        // foreign. QVERIFY2 prints the run's own error in that case.
        const PriceRunResult moved = runPrices(f.db(), f.a.user, {other}, calculationRun(1, 2, v));
        QVERIFY2(moved.ok(), qPrintable(moved.error));
        QCOMPARE(retail(other), QStringLiteral("11.0000"));
        const PriceRunResult left = runPrices(f.db(), f.a.user, {ids.at(0)}, calculationRun(1, 2, v));
        QVERIFY(!left.ok());
        // The price is 11 from the first run; 12.0000 would mean the refused run had changed it
        // after all.
        QCOMPARE(retail(ids.at(0)), QStringLiteral("11.0000"));
    }

    // The form opened with three products: exactly those listed, an entry run over all of
    // them (selected or not) with the bar moving, and a picture of the form.
    void formOverPresetProducts()
    {
        QList<qint64> ids;
        for (int i = 1; i <= 3; ++i)
            ids << f.product(f.a, QStringLiteral("F%1").arg(i), QStringLiteral("Προϊόν %1").arg(i));
        TSetProductsPrices_form form(f.db(), session(f.a));
        QStringList said;
        // Replaces the modal box, which would otherwise wait for a user. It keeps the second
        // argument, the body text, and answers mrOk. An empty list later proves that no message
        // was raised.
        form.messageBox = [&said](const QString &, const QString &b, const QString &, bool, bool, bool, const QString &) {
            said << b;
            return int(mrOk);
        };
        QList<int> bar;
        // Reads the bar inside the callback, so the recorded values show that it had already moved
        // when each product was reported.
        form.afterProduct = [&form, &bar](int) { bar << form.findChild<QProgressBar *>(QStringLiteral("ProgressBar"))->value(); };
        qobject_cast<QLineEdit *>(form.control(QStringLiteral("product_ids_hidden")))->setText(QStringLiteral("(%1,%2,%3)").arg(ids[0]).arg(ids[1]).arg(ids[2]));
        form.refresh_btnClick();
        QCOMPARE(said, QStringList());
        QCOMPARE(form.resultRows(), 3);
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Count_pane"))->text(), QStringLiteral(" Αποτελέσματα :  3"));
        QCOMPARE(form.grid()->value(1, QStringLiteral("product_title")).toString(), QStringLiteral("Προϊόν 2"));
        // A product with no category title must still be listed, with an empty cell in that
        // column.
        QCOMPARE(form.grid()->value(1, QStringLiteral("category_title")).toString(), QString());

        // A typed id list that is not digits is refused before any search.
        qobject_cast<QLineEdit *>(form.control(QStringLiteral("product_ids_hidden")))->setText(QStringLiteral("(1);DROP TABLE Products"));
        form.refresh_btnClick();
        QCOMPARE(said.size(), 1);
        QVERIFY(said.last().contains(QStringLiteral("δεν είναι αριθμοί")));
        // The refusal leaves the earlier result in the grid: still three rows, neither emptied nor
        // searched again.
        QCOMPARE(form.resultRows(), 3);

        // Index 66 is the discount entry that fieldUse() checks. It needs one value, so lianiki is
        // enabled and relabelled while xodriki is disabled.
        qobject_cast<QComboBox *>(form.control(QStringLiteral("ToDo1")))->setCurrentIndex(66);
        QVERIFY(form.control(QStringLiteral("lianiki"))->isEnabled());
        QVERIFY(!form.control(QStringLiteral("xodriki"))->isEnabled());
        QCOMPARE(qobject_cast<QLabel *>(form.control(QStringLiteral("lianiki_lbl")))->text(), QStringLiteral("Νέα έκπτωση(%) :"));
        // The value is typed with a decimal comma and must be stored as 15.5.
        qobject_cast<QLineEdit *>(form.control(QStringLiteral("lianiki")))->setText(QStringLiteral("15,5"));
        // Just one row is selected on purpose: the bar reaching 3 and the discount on every
        // product show that the run ignores the selection.
        form.grid()->selectRows({0});
        form.store_btn1Click();
        QCOMPARE(bar, (QList<int>{1, 2, 3}));
        // The discounts are compared as Money rather than text, so the number of decimals an
        // engine returns does not matter.
        for (qint64 id : ids)
            QCOMPARE(Money::fromVariant(f.db().scalar(QStringLiteral("SELECT product_discount FROM Products WHERE product_id = :id"),
                                                      {{QStringLiteral("id"), id}})),
                     Money::fromString(QStringLiteral("15.5")));

        // The percentage change asks for both levels first.
        form.store_btn3Click();
        QCOMPARE(said.last(), percentageMissingMessage());

        form.resize(1100, 720);
        form.show();
        // The picture is taken after the window is really on screen, so that the form has its
        // final layout when it is grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QImage shot = form.grab().toImage();
        QVERIFY(shot.width() > 600 && shot.height() > 400);
        // KOVIRA_SHOTS chooses the folder, with the temporary one as fallback. The engine name in
        // the file name keeps runs on different engines from overwriting each other's picture.
        const QString folder = qEnvironmentVariableIsSet("KOVIRA_SHOTS") ? qEnvironmentVariable("KOVIRA_SHOTS") : QDir::tempPath();
        QVERIFY(shot.save(QDir(folder).filePath(QStringLiteral("mass-prices-%1.png").arg(engineName()))));
    }

    // The Magento site's day ranges and categories, and the web-shop category, as the form
    // reads them: the chosen site only, the company only, a lone date ignored.
    void webShopFilters_data()
    {
        // what selects the branch that fills in the form, and codes lists the products expected
        // afterwards, in sorted order to suit codesShown().
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("new from, a month") << "news" << QStringList{QStringLiteral("W1")};
        // W4 has no site details and W3 belongs to the other site, yet both are expected: with a
        // single date the filter is not applied at all.
        QTest::newRow("new from, one date only") << "news one date" << QStringList{QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3"), QStringLiteral("W4")};
        // From and to are the same day, so both ends must be inclusive. W2 starts a day later, and
        // W3 has the right day but on site 9.
        QTest::newRow("offer, the one day itself") << "special" << QStringList{QStringLiteral("W1")};
        // W1 holds \"3, 7\" and W2 holds \"17\". The typed 7 has to match a whole id, past the
        // blank after the comma, and not the last digit of 17.
        QTest::newRow("categories typed") << "categories typed" << QStringList{QStringLiteral("W1")};
        QTest::newRow("categories picked") << "categories picked" << QStringList{QStringLiteral("W2")};
        QTest::newRow("categories typed, not numbers") << "categories bad" << QStringList{};
        // W4 has no Magento details, so this filter must work from product_ctID alone, without
        // requiring a row for the site.
        QTest::newRow("e-shop category picked") << "ecom" << QStringList{QStringLiteral("W1"), QStringLiteral("W4")};
    }
    void webShopFilters()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, codes);
        // The registry is shared by the whole program, so both pickers are replaced before the
        // form is built. The checks below expect the controls that open them to be enabled.
        FormRegistry::global().replace(QStringLiteral("ROvud_ProductsCategories_Select_form"),
                                       [](QWidget *parent) { return new EcomCategoryPickerStandIn(parent); });
        FormRegistry::global().replace(QStringLiteral("TMage_ProductsCategories_Select_form"),
                                       [](QWidget *parent) { return new MageCategoryPickerStandIn(parent); });
        f.db().exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Mage_Sites (site_id INTEGER PRIMARY KEY, site_title VARCHAR(50))"));
        // The site ids are fixed primary keys, so rows remaining from an earlier data row would
        // make this INSERT fail. It relies on init() having cleared them.
        f.db().exec(QStringLiteral("INSERT INTO Mage_Sites (site_id, site_title) VALUES (4, 'Κατάστημα'), (9, 'Δεύτερο')"));
        const qint64 w1 = f.product(f.a, QStringLiteral("W1"), QStringLiteral("Ένα"));
        const qint64 w2 = f.product(f.a, QStringLiteral("W2"), QStringLiteral("Δύο"));
        const qint64 w3 = f.product(f.a, QStringLiteral("W3"), QStringLiteral("Τρία"));
        const qint64 w4 = f.product(f.a, QStringLiteral("W4"), QStringLiteral("Τέσσερα"));
        const qint64 b1 = f.product(f.b, QStringLiteral("W9"), QStringLiteral("Ξένο"));
        // Writes one product's details for one site. The two dates have the same type, so their
        // order matters: the new-from date first, then the offer date.
        auto detail = [this](qint64 product, int site, QDate news, QDate special, const QString &categories) {
            f.db().exec(QStringLiteral("INSERT INTO Mage_productsDetails (detail_product_id, detail_site_id, detail_news_from_date,"
                                       " detail_special_from_date, detail_categories_entities_ids) VALUES (:p, :s, :n, :o, :c)"),
                        {{QStringLiteral("p"), product}, {QStringLiteral("s"), site}, {QStringLiteral("n"), news},
                         {QStringLiteral("o"), special}, {QStringLiteral("c"), categories}});
        };
        detail(w1, 4, QDate(2026, 3, 10), QDate(2026, 4, 1), QStringLiteral("3, 7"));
        detail(w2, 4, QDate(2026, 5, 1), QDate(2026, 4, 2), QStringLiteral("17"));
        detail(w3, 9, QDate(2026, 3, 10), QDate(2026, 4, 1), QStringLiteral("7"));
        detail(b1, 4, QDate(2026, 3, 10), QDate(2026, 4, 1), QStringLiteral("7"));
        set(w1, QStringLiteral("product_ctID"), 5);
        set(w4, QStringLiteral("product_ctID"), 5);
        set(b1, QStringLiteral("product_ctID"), 5);

        TSetProductsPrices_form form(f.db(), session(f.a));
        QStringList said;
        form.messageBox = [&said](const QString &, const QString &b, const QString &, bool, bool, bool, const QString &) {
            said << b;
            return int(mrOk);
        };
        QVERIFY(form.findChild<QGroupBox *>(QStringLiteral("MageGroupBox"))->isEnabled());
        // Site 4 is already chosen when the form opens. The test does not pick a site, so every
        // Magento filter below applies to site 4.
        QCOMPARE(control<QComboBox>(form, "Site1_Edit")->currentData().toInt(), 4);
        auto *ecom = form.findChild<QPushButton *>(QStringLiteral("SelectCategory_ecom"));
        QVERIFY(ecom->isEnabled());
        QVERIFY(form.findChild<QAction *>(QStringLiteral("categories_edit_ellipsis"))->isEnabled());
        // An invalid second date leaves that control untouched, which is how the row with a lone
        // date is produced.
        const auto dates = [&](const char *a, const char *b, QDate from, QDate to) {
            control<QDateEdit>(form, a)->setDate(from);
            if (to.isValid())
                control<QDateEdit>(form, b)->setDate(to);
        };
        if (what == u"news")
            dates("NewFrom", "NewTo", QDate(2026, 3, 1), QDate(2026, 3, 31));
        else if (what == u"news one date")
            dates("NewFrom", "NewTo", QDate(2026, 3, 1), QDate());
        else if (what == u"special")
            dates("specialFrom", "specialTo", QDate(2026, 4, 1), QDate(2026, 4, 1));
        else if (what == u"categories typed")
            control<QLineEdit>(form, "categories_edit")->setText(QStringLiteral("7"));
        else if (what == u"categories bad")
            control<QLineEdit>(form, "categories_edit")->setText(QStringLiteral("7,x"));
        else if (what == u"categories picked") {
            // The picker opens inside the click handler, so its answer must be in place
            // beforehand. Of 17 and 21 only 17 occurs, in W2: matching one of the ids is enough.
            MageCategoryPickerStandIn::chosen = QStringLiteral("17,21");
            MageCategoryPickerStandIn::opened = 0;
            form.categories_editEllipsisClick();
            QCOMPARE(MageCategoryPickerStandIn::site, 4);
            QCOMPARE(form.Selected_SiteID, 4);
            QCOMPARE(control<QLineEdit>(form, "categories_edit")->text(), QStringLiteral("17,21"));
        } else if (what == u"ecom") {
            // A value above zero makes the picker report a choice; 5 is the product_ctID given to
            // W1, W4 and the other company's product.
            EcomCategoryPickerStandIn::chosen = 5;
            form.SelectCategory_ecomClick();
            QCOMPARE(EcomCategoryPickerStandIn::type, 1); // the picker only returns the choice
            QCOMPARE(ecom->text(), QStringLiteral("Γυαλιά Ηλίου"));
        }
        form.refresh_btnClick();
        // The message must name the offending piece, x, and not the valid 7. No search has run on
        // this form yet, so the grid is empty, and the row ends here without reaching the clearing
        // check.
        if (what == u"categories bad") {
            QCOMPARE(said.size(), 1);
            QVERIFY2(said.first().contains(QStringLiteral("«x»")), qPrintable(said.first()));
            QCOMPARE(form.resultRows(), 0);
            return;
        }
        QCOMPARE(said, QStringList());
        QCOMPARE(codesShown(form), codes);
        // "Καθαρισμός Κριτηρίων" drops every one of these filters.
        form.newClick();
        QCOMPARE(ecom->text(), QStringLiteral("Επιλογή Κατηγορίας"));
        form.refresh_btnClick();
        // With the criteria cleared, all four products of the company return, including W3 and W4,
        // while W9 of the other company stays out.
        QCOMPARE(codesShown(form), (QStringList{QStringLiteral("W1"), QStringLiteral("W2"), QStringLiteral("W3"), QStringLiteral("W4")}));
    }

    // The right button opens the form's own menu (not the grid's cell menu); labels go to
    // the label queue with each product's stock, and the staging hand-over gets the grid,
    // its id column and the five quantity choices.
    void gridMenuLabelsAndStaging()
    {
        const qint64 p1 = f.product(f.a, QStringLiteral("L1"), QStringLiteral("Ένα"));
        const qint64 p2 = f.product(f.a, QStringLiteral("L2"), QStringLiteral("Δύο"));
        f.product(f.a, QStringLiteral("L3"), QStringLiteral("Τρία"));
        set(p1, QStringLiteral("product_TotalQuantity"), 3);
        set(p2, QStringLiteral("product_TotalQuantity"), 2);
        Session s;
        s.Company_ID = int(f.a.company);
        s.User_ID = int(f.a.user);
        s.Username = QStringLiteral("admin_A");
        // A QPointer turns null when its widget is destroyed, so testing labels tells whether a
        // label form exists, even after the form was deleted.
        QPointer<TLabels_Form> labels;
        FormRegistry::global().replace(QStringLiteral("TLabels_Form"), [this, &s, &labels](QWidget *parent) {
            labels = new TLabels_Form(f.db(), s, parent);
            return labels.data();
        });
        QString handedColumn;
        QStringList handedChoices, handedColumns;
        DataGrid *handedGrid = nullptr;
        ProductCardServices::global().importSelectedToVoucher = [&](DataGrid *view, const QString &id, const QStringList &choices,
                                                                    const QStringList &columns) {
            handedGrid = view;
            handedColumn = id;
            handedChoices = choices;
            handedColumns = columns;
            return int(view->selectedRows().size());
        };
        TSetProductsPrices_form form(f.db(), session(f.a));
        QStringList said;
        form.messageBox = [&said](const QString &, const QString &b, const QString &, bool, bool, bool, const QString &) {
            said << b;
            return int(mrOk);
        };
        control<QLineEdit>(form, "code")->setText(QStringLiteral("L"));
        form.refresh_btnClick();
        QCOMPARE(form.resultRows(), 3);
        form.resize(900, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // The first menu that opens on the right button is the form's.
        QString firstPopup;
        // The check is queued before the event is sent because a menu may run its own event loop
        // and hold up sendEvent() until it closes. The timer then fires within that loop, notes
        // the menu's name and closes it. If no menu opened, the name stays empty and the
        // comparison fails.
        QTimer::singleShot(0, &form, [&firstPopup] {
            if (QWidget *open = QApplication::activePopupWidget()) {
                firstPopup = open->objectName();
                open->close();
            }
        });
        // The event goes to the viewport, the child widget of the view that receives the mouse
        // over the cells, so it takes the same route as a real right click.
        QWidget *viewport = form.grid()->view()->viewport();
        QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(20, 10), viewport->mapToGlobal(QPoint(20, 10)));
        QApplication::sendEvent(viewport, &right);
        QCoreApplication::processEvents(); // runs the posted check once the menu is open
        QCOMPARE(firstPopup, QStringLiteral("Grid_popup"));
        // A second menu may have opened after the first was closed; it is shut here so that it
        // does not stay over the form during the next steps.
        if (QWidget *open = QApplication::activePopupWidget())
            open->close();

        auto *menu = form.findChild<QMenu *>(QStringLiteral("Grid_popup"));
        QAction *print = menu->findChild<QAction *>(QStringLiteral("printLabels_btn"));
        QAction *stage = menu->findChild<QAction *>(QStringLiteral("dxBarButton9"));
        QVERIFY(print->isEnabled());
        QVERIFY(stage->isEnabled());
        // With nothing selected, printing must stop at a message and not open the label form.
        form.grid()->selectRows({});
        print->trigger();
        QCOMPARE(said, QStringList{QStringLiteral("Δεν έχετε επιλέξει προϊόντα για εκτύπωση.")});
        QVERIFY(!labels);

        // The rows are looked up by product id because the grid's order is not assumed. L3 is left
        // out and serves as the product that must not be queued.
        int first = -1, second = -1;
        for (int r = 0; r < form.resultRows(); ++r) {
            const qint64 id = form.grid()->value(r, QStringLiteral("product_id")).toLongLong();
            if (id == p1)
                first = r;
            else if (id == p2)
                second = r;
        }
        form.grid()->selectRows({first, second});
        print->trigger();
        QVERIFY(labels);
        // p1 was inserted before p2, so ordering by product id gives the expected sequence. The
        // quantities are the stock set above, 3 and 2, not one label per product.
        QSqlQuery &q = f.db().exec(QStringLiteral("SELECT Label_Product_id, Label_Quantity FROM Labels WHERE Label_Product_id IN (:a, :b) ORDER BY Label_Product_id"),
                                   {{QStringLiteral("a"), p1}, {QStringLiteral("b"), p2}});
        QList<QPair<qint64, int>> queued;
        while (q.next())
            queued << qMakePair(q.value(0).toLongLong(), q.value(1).toInt());
        q.finish();
        QCOMPARE(queued, (QList<QPair<qint64, int>>{{p1, 3}, {p2, 2}}));
        QCOMPARE(labels->model()->rowCount(), 2);
        delete labels.data();

        form.grid()->selectRows({first});
        stage->trigger();
        QCOMPARE(handedGrid, form.grid());
        QCOMPARE(handedColumn, QStringLiteral("product_id"));
        QCOMPARE(handedChoices, (QStringList{QStringLiteral("ΠΟΣΟΤΗΤΑ = 1"), QStringLiteral("ΥΠΟΛΟΙΠΑ"), QStringLiteral("ΔΙΑΘΕΣΙΜΑ"),
                                             QStringLiteral("ΑΠΟΛΥΤΗ ΠΟΣΟΤΗΤΑ ΥΠΟΛΟΙΠΩΝ"), QStringLiteral("ΑΠΟΛΥΤΗ ΠΟΣΟΤΗΤΑ ΔΙΑΘΕΣΙΜΩΝ")}));
        // The two lists run in parallel: each choice takes its quantity from the column at the
        // same index. The first choice has an empty entry because it is a fixed 1, and the last
        // two reuse the columns of the second and third.
        QCOMPARE(handedColumns, (QStringList{QString(), QStringLiteral("product_TotalQuantity"), QStringLiteral("product_freeQuantity"),
                                             QStringLiteral("product_TotalQuantity"), QStringLiteral("product_freeQuantity")}));
        // Both registrations hold references to this method's locals, among them s and labels.
        // They are replaced before returning, because a later call would otherwise use variables
        // that no longer exist.
        ProductCardServices::global().importSelectedToVoucher = {};
        FormRegistry::global().replace(QStringLiteral("TLabels_Form"), [](QWidget *parent) { return new TLabels_Form(parent); });
    }
};

// The Q_OBJECT classes are defined in this .cpp and not in a header, so the generated .moc has to
// be included after them, at the end.
KOVIRA_DB_TEST_MAIN(TestMassPricing)
#include "tdb_mass_pricing.moc"
