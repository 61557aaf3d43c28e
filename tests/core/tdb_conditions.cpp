// The one condition builder against real rows on both engines: each shape keeps the rows
// it should, typed values never reach the SQL text, a pair with one end and an empty list
// add nothing, an unreadable id list and an empty shop list keep nothing.
#include "core/model/criteria/Conditions.h"
#include "tests/support/TestMain.h"

#include <functional>

using namespace kovira;
using namespace kovira::criteria;

namespace {
// Creates a small table of four rows, lets a ConditionBuilder turn criteria into a WHERE condition
// with a map of bound values, runs it and compares the codes of the rows that come back. Most
// cases are data rows holding a function that fills the builder, so a new case needs only a
// function and its expected codes. The table, the shop ids and the codes are set up once in
// initTestCase() and are not changed afterwards.
QString s(const char *text) { return QString::fromUtf8(text); }
using Fill = std::function<void(ConditionBuilder &, const QHash<QString, qint64> &shops)>;
} // namespace

// Lets a data row carry the filling function through addColumn and QFETCH.
Q_DECLARE_METATYPE(Fill)

class TestConditions : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    QHash<QString, qint64> m_shops; // S1, S2, S3 by name
    QHash<qint64, QString> m_codes; // row id -> code
    Database &db() { return m_tdb->db(); }

    // Puts the condition straight after WHERE, so a builder with nothing added must still produce
    // a valid condition that accepts every row. Sorting by id fixes the order of the codes, and
    // finish() releases the result before the next statement.
    QStringList kept(const QString &condition, const QVariantMap &binds)
    {
        QSqlQuery &q = db().exec(s("SELECT item_id FROM CondItems WHERE ") + condition + s(" ORDER BY item_id"), Binds(binds));
        QStringList out;
        while (q.next())
            out << m_codes.value(q.value(0).toLongLong());
        q.finish();
        return out;
    }

    // Criteria as data: each entry ties the name of a value to a shape and a column. Range and
    // Days have a second name for the upper end. An entry with no value set, such as inside in
    // these tests, adds no condition.
    static QList<Criterion> table()
    {
        return {{"title", "", Shape::Text, "item_title", TextMatch::Prefix},
                {"inside", "", Shape::Text, "item_title", TextMatch::Contains},
                {"shop", "", Shape::Equals, "item_shop"},
                {"amount1", "amount2", Shape::Range, "item_amount"},
                {"at1", "at2", Shape::Days, "item_at"},
                {"flag", "", Shape::Flag, "item_flag"}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        db().exec(s("CREATE TABLE CondItems (item_id INTEGER PRIMARY KEY, item_code VARCHAR(10), item_title VARCHAR(100),"
                    " item_at TIMESTAMP, item_amount NUMERIC(18, 4), item_shop INTEGER, item_flag INTEGER)"));
        // The map's size before each insertion gives the ids 101, 102 and 103. They lie outside
        // the item ids 1 to 4, so a shop condition applied to the wrong column would not match by
        // chance.
        for (const char *n : {"S1", "S2", "S3"})
            m_shops.insert(QString::fromLatin1(n), m_shops.size() + 101);
        struct Row {
            int id;
            const char *code, *title, *at;
            int amount;
            const char *shop;
            QVariant flag;
        };
        // The rows sit on the edges the cases need. R3 falls exactly at midnight, just past the
        // whole of 11 March, and R4 one second before 10 March begins. R3 also has a null flag and
        // an underscore in its title, R2 has a percent sign and R4 an apostrophe.
        const QList<Row> rows{{1, "R1", "Κρέμα ηλίου", "2026-03-10 18:00:00", 10, "S1", 1},
                              {2, "R2", "50% έκπτωση", "2026-03-11 09:00:00", 20, "S2", 0},
                              {3, "R3", "κρεμα_χεριων", "2026-03-12 00:00:00", 30, "S1", QVariant()},
                              {4, "R4", "ΑΛΑΤΙ O'Brien", "2026-03-09 23:59:59", 40, "S3", 1}};
        for (const Row &r : rows) {
            db().exec(s("INSERT INTO CondItems VALUES (:id, :code, :title, :at, :amount, :shop, :flag)"),
                      {{s("id"), r.id},
                       {s("code"), QString::fromLatin1(r.code)},
                       {s("title"), s(r.title)},
                       {s("at"), QDateTime::fromString(QString::fromLatin1(r.at), s("yyyy-MM-dd HH:mm:ss"))},
                       {s("amount"), r.amount},
                       {s("shop"), m_shops.value(QString::fromLatin1(r.shop))},
                       {s("flag"), r.flag}});
            m_codes.insert(r.id, QString::fromLatin1(r.code));
        }
    }

    void eachShapeKeepsItsRows_data()
    {
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QStringList>("expected");
        using L = QStringList;
        const L all{"R1", "R2", "R3", "R4"};
        auto row = [](const char *name, Fill f, const L &expected) { QTest::newRow(name) << f << expected; };
        row("nothing filled keeps every row", [](ConditionBuilder &, auto &) {}, all);
        row("prefix folds case and accents", [](ConditionBuilder &b, auto &) { b.text(s("item_title"), s("ΚΡΕΜΑ"), TextMatch::Prefix); },
            {"R1", "R3"});
        // A prefix search keeps % as a wildcard: κρ, then anything, then χ. That fits κρεμα_χεριων
        // but not Κρέμα ηλίου, which has no χ. A Contains search takes the same signs literally.
        row("prefix with a typed wildcard", [](ConditionBuilder &b, auto &) { b.text(s("item_title"), s("κρ%χ"), TextMatch::Prefix); }, {"R3"});
        row("prefix with an apostrophe", [](ConditionBuilder &b, auto &) { b.text(s("item_title"), s("αλατι o'b"), TextMatch::Prefix); },
            {"R4"});
        row("contains a typed percent literally", [](ConditionBuilder &b, auto &) { b.text(s("item_title"), s("0%"), TextMatch::Contains); },
            {"R2"});
        row("contains a typed underscore literally",
            [](ConditionBuilder &b, auto &) { b.text(s("item_title"), s("α_χ"), TextMatch::Contains); }, {"R3"});
        row("contains with a Greek accent", [](ConditionBuilder &b, auto &) { b.text(s("item_title"), s("ΗΛΊ"), TextMatch::Contains); },
            {"R1"});
        row("a pattern is the whole text", [](ConditionBuilder &b, auto &) { b.text(s("item_title"), s("κρεμα"), TextMatch::Pattern); }, {});
        // In a pattern, _ stands for exactly one character and % for any number. The _ matches the
        // space in Κρέμα ηλίου and the underscore in κρεμα_χεριων, so both rows are kept. Without
        // wildcards, as in the case above, the whole title would have to match.
        row("a pattern with the user's wildcards",
            [](ConditionBuilder &b, auto &) { b.text(s("item_title"), s("κρεμα_%"), TextMatch::Pattern); }, {"R1", "R3"});
        // Both ends are included: amounts 20 and 30 are kept for 15 to 30, while 10 and 40 are
        // not.
        row("a pair with both ends", [](ConditionBuilder &b, auto &) { b.between(s("item_amount"), 15, 30); }, {"R2", "R3"});
        row("a pair with one end adds nothing", [](ConditionBuilder &b, auto &) { b.between(s("item_amount"), 15, QVariant()); }, all);
        row("the to day at 18:00 is in", [](ConditionBuilder &b, auto &) { b.days(s("item_at"), QDate(2026, 3, 10), QDate(2026, 3, 10)); },
            {"R1"});
        // The last day counts in full, but the following midnight doesn't: R2 at 09:00 on the 11th
        // is in, and R3 at 00:00 on the 12th is out.
        row("two days, both whole", [](ConditionBuilder &b, auto &) { b.days(s("item_at"), QDate(2026, 3, 9), QDate(2026, 3, 11)); },
            {"R1", "R2", "R4"});
        row("one day alone adds nothing", [](ConditionBuilder &b, auto &) { b.days(s("item_at"), QDate(2026, 3, 10), QDate()); }, all);
        row("an id list", [](ConditionBuilder &b, auto &) { b.ids(s("item_id"), s("3,1")); }, {"R1", "R3"});
        row("an empty id list adds nothing", [](ConditionBuilder &b, auto &) { b.ids(s("item_id"), QString()); }, all);
        // The text is refused as a whole. The leading 1 is not picked out, so not even R1 is kept.
        row("an unreadable id list keeps nothing", [](ConditionBuilder &b, auto &) { b.ids(s("item_id"), s("1) OR (1=1")); }, {});
        row("visible shops", [](ConditionBuilder &b, auto &sh) { b.visibleShops(s("item_shop"), QStringLiteral("%1,%2").arg(sh["S1"]).arg(sh["S2"])); },
            {"R1", "R2", "R3"});
        // An empty list means the opposite here of what it means for ids(): there it is a
        // criterion left blank, here it is a user who may see no shop. Treating them alike would
        // show every shop's rows to that user.
        row("no visible shops keeps nothing", [](ConditionBuilder &b, auto &) { b.visibleShops(s("item_shop"), QString()); }, {});
        row("flag ticked", [](ConditionBuilder &b, auto &) { b.flag(s("item_flag"), Tri::Ticked); }, {"R1", "R4"});
        // R3 has a null flag, which a plain comparison with 0 would drop, so the condition has to
        // cover null as well.
        row("flag cleared counts an empty one", [](ConditionBuilder &b, auto &) { b.flag(s("item_flag"), Tri::Cleared); }, {"R2", "R3"});
        row("flag grey adds nothing", [](ConditionBuilder &b, auto &) { b.flag(s("item_flag"), Tri::Grey); }, all);
        row("equals", [](ConditionBuilder &b, auto &sh) { b.equals(s("item_shop"), sh["S2"]); }, {"R2"});
        row("a null value adds nothing", [](ConditionBuilder &b, auto &) { b.equals(s("item_shop"), QVariant()); }, all);
        // The prefix leaves R1 and R3, shop S1 leaves both, and the range 25 to 35 leaves only R3
        // with 30.
        row("joined with AND", [](ConditionBuilder &b, auto &sh) {
            b.text(s("item_title"), s("κρ"), TextMatch::Prefix);
            b.equals(s("item_shop"), sh["S1"]);
            b.between(s("item_amount"), 25, 35);
        }, {"R3"});
        row("criteria as data", [](ConditionBuilder &b, auto &sh) {
            Values v;
            v.setText(s("title"), s("κρ"));
            v.setId(s("shop"), sh["S1"]);
            // setNumbers() returns an empty text on success. The pair is stored under its first
            // name, and the table supplies the second. A failing QVERIFY here leaves only the
            // lambda, not the test that called it.
            QVERIFY(v.setNumbers(s("amount1"), s("Ποσό"), s("5"), s("10,5")).isEmpty());
            v.setDays(s("at1"), QDate(2026, 3, 10), QDate(2026, 3, 12));
            v.setTri(s("flag"), Tri::Ticked);
            b.add(table(), v);
        }, {"R1"});
    }
    void eachShapeKeepsItsRows()
    {
        QFETCH(Fill, fill);
        QFETCH(QStringList, expected);
        QVariantMap binds;
        // The builder writes into this map while conditions are added, so the SQL and the map are
        // only read after fill() has run.
        ConditionBuilder b(db().dialect(), binds, s("t"));
        fill(b, m_shops);
        const QString sql = b.sql();
        // Every value bound, none written into the statement.
        for (auto it = binds.constBegin(); it != binds.constEnd(); ++it) {
            // Texts of one character are left out, since a single letter or digit can occur in the
            // statement anyway. Values that aren't strings are not checked.
            const QString v = it.value().toString();
            if (it.value().typeId() == QMetaType::QString && v.size() > 1)
                QVERIFY2(!sql.contains(v), qPrintable(sql));
        }
        QCOMPARE(kept(sql, binds), expected);
    }

    // Each builder gets its own prefix, a or b, as both write into one map; equal bind names would
    // let the second value replace the first. Alone, the first keeps R1 and R3 and the second R3,
    // so together they keep R3.
    void twoBuildersShareOneMap()
    {
        QVariantMap binds;
        ConditionBuilder a(db().dialect(), binds, s("a"));
        ConditionBuilder b(db().dialect(), binds, s("b"));
        a.text(s("item_title"), s("κρ"), TextMatch::Prefix);
        b.text(s("item_title"), s("α_χ"), TextMatch::Contains);
        QCOMPARE(kept(a.sql() + s(" AND ") + b.sql(), binds), QStringList{"R3"});
    }

    void badNumbersAreRefusedAndTheOldEndsKept()
    {
        Values v;
        QVERIFY(v.setNumbers(s("amount1"), s("Ποσό"), s("15"), s("30")).isEmpty());
        // The second call fails on its lower end, and the message must name both the typed text
        // and the field. Nothing of the failed pair is stored, so 15 to 30 stays in force and
        // keeps R2 and R3.
        const QString msg = v.setNumbers(s("amount1"), s("Ποσό"), s("δέκα"), s("30"));
        QVERIFY(msg.contains(s("δέκα")) && msg.contains(s("Ποσό")));
        QVariantMap binds;
        ConditionBuilder b(db().dialect(), binds, s("t"));
        b.add(table(), v);
        QCOMPARE(kept(b.sql(), binds), (QStringList{"R2", "R3"}));
    }
};

KOVIRA_DB_TEST_MAIN(TestConditions)
#include "tdb_conditions.moc"
