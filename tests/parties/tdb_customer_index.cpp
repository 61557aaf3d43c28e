// The customer index's search on the engine under test: the typed-wildcard LIKE rules
// against real rows, every criterion in both grid modes on one fixture (the print dataset
// holding exactly the grid's customers), no password column anywhere, the birthday
// procedure of the session company, and the background print dataset's fill, failure,
// cancellation and release while it fills.
#include "core/model/grid/BackgroundDataset.h"
#include "core/model/grid/GridModel.h"
#include "core/types/Money.h"
#include "parties/model/CustomerIndex.h"
#include "parties/procedures/CustomersByDayMonthDecl.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QRegularExpression>
#include <QSqlRecord>

#include <algorithm>

using namespace kovira;
using namespace kovira::parties;

namespace {

// Takes the list by value and sorts that copy, so the comparisons ignore row order. Duplicates are
// kept: a join that returned one customer twice makes the lists differ.
QList<qint64> sorted(QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// All slots share one database and one fixture, filled once in initTestCase, and Qt Test runs them
// in the order they are declared. A customer added to company A in one of the two visible shops
// enters the "no criteria" lists, so later slots add rows to company B only, or update columns
// that no expected list depends on.
class TestCustomerIndex : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    test::CompanyFixture m_a, m_b;
    // A third shop of company A that shops() leaves out, so its customer must not turn up in any
    // result.
    qint64 m_hiddenShop = 0;
    QHash<QString, qint64> m_ids; // by code
    Database &db() { return m_tdb->db(); }

    // Adds a party to company A and records its id under its code, which idsOf() later reads. A
    // shop of 0 means shop 1. The code and last name are inserted after the extra fields are
    // passed in, so they replace the same keys in them.
    qint64 customer(const QString &code, const QString &last, QVariantMap more = {}, qint64 shop = 0, int type = 1)
    {
        more.insert(QStringLiteral("Customer_Code"), code);
        more.insert(QStringLiteral("Customer_Lastname"), last);
        const qint64 id = test::addParty(db(), m_a.company, shop ? shop : m_a.shop1, type, more);
        m_ids.insert(code, id);
        return id;
    }

    // The visible shops as a comma-separated id list, the form condition() takes. The hidden shop
    // is left out on purpose.
    QString shops() const { return QStringLiteral("%1,%2").arg(m_a.shop1).arg(m_a.shop2); }

    // The ids of the ordinary data set of a condition.
    QList<qint64> dataSetIds(const QString &cond, const QVariantMap &binds)
    {
        QList<qint64> ids;
        QSqlQuery &q = db().exec(customerDataSetSql(cond), binds);
        const int at = q.record().indexOf(QStringLiteral("Customer_id")) >= 0 ? q.record().indexOf(QStringLiteral("Customer_id"))
                                                                               : q.record().indexOf(QStringLiteral("customer_id"));
        while (q.next())
            ids << q.value(at).toLongLong();
        // Ends the result set before the ids are returned, since the query is held by reference
        // and further statements run on the same connection.
        q.finish();
        return sorted(ids);
    }

    // Reads the same condition through the server-mode model instead of the plain data set. The
    // typed pattern rules are set before the first row is fetched, and the rows come through the
    // callback, so the result covers the whole set and not one page.
    QList<qint64> serverIds(const QString &cond, const QVariantMap &binds)
    {
        ServerModeModel m(db(), customerServerSource(db().dialect(), cond, binds));
        m.setPatternRules(PatternRules::Typed);
        QList<qint64> ids;
        const int col = m.columnIndex(QStringLiteral("Customer_id"));
        m.forEachRow([&](int, const QVariantList &v) {
            ids << v.at(col).toLongLong();
            return true;
        });
        return sorted(ids);
    }

    // Runs the condition as the background print dataset does, on settings rather than on the open
    // connection, in batches of three. The 15 customers found without criteria take five batches,
    // while a single hit leaves a batch part-filled, so both ways for a fill to end are covered.
    QList<qint64> printIds(const QString &cond, const QVariantMap &binds)
    {
        auto set = BackgroundDataset::start(m_tdb->settings(), customerDataSetSql(cond), binds, customerIndexColumns(),
                                            QStringLiteral("Customer_id"), 3);
        set->wait();
        // QVERIFY expands to a bare return and cannot stand in a function that returns a list, so
        // the error text goes to the log and the caller compares the ids.
        if (set->state() != BackgroundDataset::State::Ready)
            qWarning("%s", qPrintable(set->error()));
        const int col = findColumn(set->columns(), QStringLiteral("Customer_id"));
        QList<qint64> ids;
        for (const QVariantList &r : set->rows())
            ids << r.at(col).toLongLong();
        return sorted(ids);
    }

    // Turns expected codes into sorted ids to compare with the query helpers. A code that was
    // never added gives 0 from the hash lookup.
    QList<qint64> idsOf(const QStringList &codes) const
    {
        QList<qint64> ids;
        for (const QString &c : codes)
            ids << m_ids.value(c);
        return sorted(ids);
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase makes Qt Test skip the remaining test functions too, so none of
        // them reaches db() while m_tdb is still empty.
        if (!test::engineAvailable())
            QSKIP("engine not available");
        // Has to come first: db() dereferences this pointer, and each fixture call below goes
        // through it.
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(db(), QStringLiteral("Α"), QStringLiteral("A"));
        m_b = test::makeCompany(db(), QStringLiteral("Β"), QStringLiteral("B"));
        m_hiddenShop = test::insertId(db(), QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'A3', 'A3')"
                                                           " RETURNING shop_id"),
                                      {{QStringLiteral("c"), m_a.company}});
        // Birth years are counted back from the current year, so the age cases go on matching the
        // same customers in later years. The day and month stay fixed for the birthday cases.
        const QDate today = QDate::currentDate();
        // One fixture for every criterion.
        customer(QStringLiteral("C01"), QStringLiteral("Παπαδόπουλος"),
                 {{QStringLiteral("Customer_Firstname"), QStringLiteral("Γιώργος")},
                  {QStringLiteral("Customer_creditlimit"), QVariant::fromValue(Money::fromString(QStringLiteral("20.3")))},
                  {QStringLiteral("Customer_dateofBirth"), QDateTime(QDate(today.year() - 30, 1, 15), QTime(0, 0))},
                  {QStringLiteral("Customer_dateofEntry"), QDateTime(QDate(2026, 3, 10), QTime(18, 45))},
                  {QStringLiteral("Customer_sex"), QStringLiteral("ΑΝΔΡΑΣ")}});
        // C02 is the near miss for C01: credit limit 10.4 against 20.3, entry on the morning after
        // C01's, born on the same day of another month. Its not-active flag is an explicit 0,
        // where C01 leaves the field out, and both must count as active.
        customer(QStringLiteral("C02"), QStringLiteral("Παπαδάκη"),
                 {{QStringLiteral("Customer_creditlimit"), QVariant::fromValue(Money::fromString(QStringLiteral("10.4")))},
                  {QStringLiteral("Customer_dateofBirth"), QDateTime(QDate(today.year() - 45, 12, 15), QTime(0, 0))},
                  {QStringLiteral("Customer_dateofEntry"), QDateTime(QDate(2026, 3, 11), QTime(9, 0))},
                  {QStringLiteral("Customer_sex"), QStringLiteral("ΓΥΝΑΙΚΑ")},
                  {QStringLiteral("Customer_NotActive"), 0}});
        // Both archived and not active, which is why "not active" finds it in the ordinary grid
        // but not in the server-mode grid, where the unticked archive box already excludes it.
        customer(QStringLiteral("C03"), QStringLiteral("Αρχείου"), {{QStringLiteral("Customer_ExistsInArchive"), 1}, {QStringLiteral("Customer_NotActive"), 1}});
        customer(QStringLiteral("C04"), QStringLiteral("Χωρίς SMS"), {{QStringLiteral("Customer_smsDisable"), 1}});
        // The only customer in shop 2, so it alone is left when visibility is narrowed to that
        // shop.
        customer(QStringLiteral("C05"), QStringLiteral("Χωρίς email"), {{QStringLiteral("Customer_emailDisable"), 1}}, m_a.shop2);
        customer(QStringLiteral("C06"), QStringLiteral("Κρυφός"), {}, m_hiddenShop);
        // Shares C01's surname but has type 2, so a name search that forgot the party type would
        // return it.
        customer(QStringLiteral("S01"), QStringLiteral("Παπαδόπουλος Προμηθευτής"), {}, 0, 2);
        // Added without the customer() helper, because that would overwrite the id stored for
        // company A's C01. It has the same code and surname, so a search that lost its company
        // scope would find one row too many.
        test::addParty(db(), m_b.company, m_b.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("C01")},
                                                        {QStringLiteral("Customer_Lastname"), QStringLiteral("Παπαδόπουλος")}});
        // The escaping cases.
        customer(QStringLiteral("E1"), QStringLiteral("A[1]\\B"));
        // What "A[1]\B" would match if the brackets were read as a character set and the backslash
        // as an escape. It must not be found by that text.
        customer(QStringLiteral("E2"), QStringLiteral("A1B"));
        customer(QStringLiteral("E3"), QStringLiteral("Smith"));
        customer(QStringLiteral("E4"), QStringLiteral("50% off"));
        // Partner of the row above: a typed "50%" finds both only if the percent sign works as a
        // wildcard.
        customer(QStringLiteral("E5"), QStringLiteral("50x off"));
        customer(QStringLiteral("E6"), QStringLiteral("a_b"));
        customer(QStringLiteral("E7"), QStringLiteral("axb"));
        customer(QStringLiteral("E8"), QStringLiteral("back\\slash"));
        // Partner of the row above: a typed "back\" must find the one with the real backslash and
        // not this one.
        customer(QStringLiteral("E9"), QStringLiteral("backXslash"));
        customer(QStringLiteral("E10"), QStringLiteral("O'Brien"));
        // Gives C02 the only hearing test in the fixture, which the hearings criterion looks for.
        db().exec(QStringLiteral("INSERT INTO CustomersHearings (CustomerHearing_Customer_id, CustomerHearing_date) VALUES (:c, :d)"),
                  {{QStringLiteral("c"), m_ids.value(QStringLiteral("C02"))}, {QStringLiteral("d"), QDate(2026, 1, 5)}});
    }

    // The operator travels as an int column and is cast back in the test. The anyRun and oneChar
    // columns are the wildcard characters the user types, and "escaped" tells whether the pattern
    // contains escapes and so needs an ESCAPE clause.
    void patternRules_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("anyRun");
        QTest::addColumn<QString>("oneChar");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("escaped");
        const int sw = int(FilterOp::StartsWith), like = int(FilterOp::Like), contains = int(FilterOp::Contains), ends = int(FilterOp::EndsWith);
        QTest::newRow("AB") << sw << "AB" << "%" << "_" << "AB%" << false;
        QTest::newRow("Smith") << sw << "Smith" << "%" << "_" << "Smith%" << false;
        // With the C++ doubling removed, A[1]\B becomes A\[1\]\\B%. The backslashes put before the
        // brackets are not doubled again; only the typed one is.
        QTest::newRow("A[1]\\B") << sw << "A[1]\\B" << "%" << "_" << "A\\[1\\]\\\\B%" << true;
        QTest::newRow("bracket only") << sw << "x[y" << "%" << "_" << "x\\[y%" << true;
        QTest::newRow("lone backslash doubled once") << sw << "\\" << "%" << "_" << "\\\\%" << true;
        // Under the typed rules % and _ pass through as wildcards, so 5%_ only gains the outer
        // percent signs and nothing is escaped.
        QTest::newRow("typed % and _ stay wildcards") << contains << "5%_" << "%" << "_" << "%5%_%" << false;
        QTest::newRow("ends with") << ends << "son" << "%" << "_" << "%son" << false;
        QTest::newRow("like keeps its wildcards") << like << "a%b" << "%" << "_" << "a%b" << false;
        // When * and ? are the wildcards, they are translated to % and _, while a typed % or _
        // turns into a literal: a*b?%_ gives a%b_\%\_ and needs escaping.
        QTest::newRow("other wildcards") << like << "a*b?%_" << "*" << "?" << "a%b_\\%\\_" << true;
    }
    void patternRules()
    {
        QFETCH(int, op);
        QFETCH(QString, value);
        QFETCH(QString, anyRun);
        QFETCH(QString, oneChar);
        QFETCH(QString, pattern);
        QFETCH(bool, escaped);
        const PreparedPattern p = ServerModeModel::preparePattern(FilterOp(op), value, PatternRules::Typed, anyRun.at(0), oneChar.at(0));
        QCOMPARE(p.value, pattern);
        QCOMPARE(p.escaped, escaped);
    }

    // The "escapes" column is the number of ESCAPE clauses expected in the condition: one when the
    // text holds a bracket or backslash, otherwise none.
    void escapingAgainstRealRows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<int>("escapes");
        QTest::newRow("A[1]\\B matches itself") << "A[1]\\B" << QStringList{"E1"} << 1;
        // Typed in lower case, yet it finds "Smith": the name search ignores case.
        QTest::newRow("Smith") << "smi" << QStringList{"E3"} << 0;
        QTest::newRow("typed % is a wildcard") << "50%" << QStringList{"E4", "E5"} << 0;
        // The underscore stands for any one character, so "A1B", "a_b" and "axb" all match, the
        // first across a difference in case.
        QTest::newRow("typed _ is a wildcard") << "a_b" << QStringList{"E2", "E6", "E7"} << 0;
        QTest::newRow("lone backslash") << "back\\" << QStringList{"E8"} << 1;
        QTest::newRow("apostrophe") << "O'Br" << QStringList{"E10"} << 0;
    }
    void escapingAgainstRealRows()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        QFETCH(int, escapes);
        // The condition is built again for each mode with a new bind map, so values left from one
        // mode cannot satisfy the other.
        for (const CustomerGridMode mode : {CustomerGridMode::Ordinary, CustomerGridMode::Server}) {
            CustomerCriteria c;
            c.setText(QStringLiteral("name_edit"), typed);
            QVariantMap binds;
            const QString cond = c.condition(db().dialect(), m_a.company, shops(), mode, binds);
            QCOMPARE(cond.count(QStringLiteral("ESCAPE")), escapes);
            QCOMPARE(dataSetIds(cond, binds), idsOf(found));
            QCOMPARE(serverIds(cond, binds), idsOf(found));
        }
    }

    void gridFilterUsesTheTypedRules()
    {
        // The grid's own begins-with filter in the customer index: a bracket and a backslash
        // are literal, one ESCAPE clause.
        QVariantMap binds;
        // The criteria add only the scope here. The bracketed text comes in through
        // setConditions(), so the ESCAPE clause counted below belongs to the grid's own filter and
        // not to the criteria.
        const QString cond = CustomerCriteria().condition(db().dialect(), m_a.company, shops(), CustomerGridMode::Ordinary, binds);
        ServerModeModel m(db(), customerServerSource(db().dialect(), cond, binds));
        m.setPatternRules(PatternRules::Typed);
        m.setConditions({{QStringLiteral("Customer_Lastname"), FilterOp::StartsWith, QStringLiteral("A[1]\\")}});
        Binds b;
        // The typed text is A[1]\, which ends in a backslash. If that were not doubled it would
        // escape the wildcard added after it, and E1 would not be found.
        QCOMPARE(m.filterSql(b).count(QStringLiteral("ESCAPE")), 1);
        QCOMPARE(m.rowCount(), 1);
        QCOMPARE(m.value(0, m.columnIndex(QStringLiteral("Customer_Code"))).toString(), QStringLiteral("E1"));
    }

    void criteriaInBothModes_data()
    {
        QTest::addColumn<QString>("criterion");
        QTest::addColumn<QStringList>("ordinary");
        QTest::addColumn<QStringList>("server");
        const QStringList fixture{"C01", "C02", "C03", "C04", "C05"};
        const QStringList escapes{"E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9", "E10"};
        const QStringList all = fixture + escapes;
        // The 12 customers with no archive, SMS or e-mail flag: C01, C02 and the ten escaping
        // rows.
        const QStringList plain = QStringList{"C01", "C02"} + escapes;
        // Unticked archive, SMS and e-mail boxes: the server-mode grid leaves those out.
        QTest::newRow("no criteria") << "" << all << plain;
        QTest::newRow("archive ticked") << "ExistsInArchive" << QStringList{"C03"} << QStringList{"C03"};
        QTest::newRow("NO SMS ticked") << "nosms" << QStringList{"C04"} << QStringList{"C04"};
        QTest::newRow("NO e-mail ticked") << "noemail" << QStringList{"C05"} << QStringList{"C05"};
        QTest::newRow("active: all") << "activity=0" << all << plain;
        QTest::newRow("active: not active") << "activity=1" << QStringList{"C03"} << QStringList{};
        // The lookahead drops exactly C03. The others left the not-active field out or set it to
        // 0, and both count as active.
        QTest::newRow("active: active") << "activity=2" << (all.filter(QRegularExpression("^(?!C03$)"))) << plain;
        QTest::newRow("month 1") << "month=1" << QStringList{"C01"} << QStringList{"C01"};
        QTest::newRow("month 12") << "month=12" << QStringList{"C02"} << QStringList{"C02"};
        QTest::newRow("day 15") << "day=15" << QStringList{"C01", "C02"} << QStringList{"C01", "C02"};
        QTest::newRow("day 15 month 12") << "day=15,month=12" << QStringList{"C02"} << QStringList{"C02"};
        QTest::newRow("day nobody has") << "day=3" << QStringList{} << QStringList{};
        QTest::newRow("day 0 adds nothing") << "day=0" << all << plain;
        // Both ends are 10 March. C01 entered at 18:45 that day and must be in; C02 entered at
        // 9:00 on the 11th and must be out. An upper bound at midnight of the 10th would lose C01.
        QTest::newRow("entry date up to the end of its day") << "entry=2026-03-10" << QStringList{"C01"} << QStringList{"C01"};
        // The limits are typed with a decimal comma, "10,5" and "20,5". C01's 20.3 lies between
        // them and C02's 10.4 does not. Cut to whole numbers, 10 to 20 would give C02 instead of
        // C01.
        QTest::newRow("credit limit 10.5 to 20.5 as typed") << "credit" << QStringList{"C01"} << QStringList{"C01"};
        QTest::newRow("age 30 to 30") << "age=30" << QStringList{"C01"} << QStringList{"C01"};
        QTest::newRow("age nobody") << "age=99" << QStringList{} << QStringList{};
        QTest::newRow("sex") << "sex" << QStringList{"C02"} << QStringList{"C02"};
        QTest::newRow("hearing tests") << "hearings" << QStringList{"C02"} << QStringList{"C02"};
        // The lower-case text matches both surnames. S01 and company B's C01 begin the same way
        // and stay out by party type and company.
        QTest::newRow("last name, folded") << "name=παπαδ" << QStringList{"C01", "C02"} << QStringList{"C01", "C02"};
        // The server-mode grid finds nothing because shop 2's only customer is C05, which has
        // e-mail disabled while the box is unticked.
        QTest::newRow("shop visibility: shop 2 only") << "shops=2" << QStringList{"C05"} << QStringList{};
    }
    // Builds the criteria from a small text such as "day=15,month=12", split at the commas and
    // then at the equals sign. The result is run through the ordinary grid, the server-mode grid
    // and the print dataset.
    void criteriaInBothModes()
    {
        QFETCH(QString, criterion);
        QFETCH(QStringList, ordinary);
        QFETCH(QStringList, server);
        // Edition 2, because the hearings criterion has no effect in edition 1.
        CustomerCriteria c(2);
        QString visible = shops();
        // Empty parts are skipped, so the "no criteria" case runs no pass and leaves the criteria
        // as constructed.
        for (const QString &part : criterion.split(u',', Qt::SkipEmptyParts)) {
            const QString k = part.section(u'=', 0, 0), v = part.section(u'=', 1);
            if (k == u"ExistsInArchive" || k == u"nosms" || k == u"noemail")
                c.setFlag(k, true);
            else if (k == u"activity")
                c.setActivity(v.toInt());
            else if (k == u"month")
                c.setBirthMonth(v.toInt());
            else if (k == u"day")
                c.setBirthDay(v.toInt());
            else if (k == u"entry")
                c.setEntryDates(QDate::fromString(v, Qt::ISODate), QDate::fromString(v, Qt::ISODate));
            else if (k == u"credit")
                QCOMPARE(c.setCreditLimits(QStringLiteral("10,5"), QStringLiteral("20,5")), QString());
            else if (k == u"age")
                QCOMPARE(c.setAges(v, v), QString());
            else if (k == u"sex")
                c.setSex(QStringLiteral("ΓΥΝΑΙΚΑ"));
            else if (k == u"hearings")
                c.setHasHearings(true);
            else if (k == u"name")
                c.setText(QStringLiteral("name_edit"), v);
            else if (k == u"shops")
                visible = QString::number(m_a.shop2);
        }
        QVariantMap ob;
        const QString oc = c.condition(db().dialect(), m_a.company, visible, CustomerGridMode::Ordinary, ob);
        QCOMPARE(dataSetIds(oc, ob), idsOf(ordinary));
        QCOMPARE(printIds(oc, ob), idsOf(ordinary));
        QVariantMap sb;
        // This condition goes into two different statements, the server source and the data set
        // SQL used for printing, so its column references and binds have to work in both.
        const QString sc = c.condition(db().dialect(), m_a.company, visible, CustomerGridMode::Server, sb);
        const QList<qint64> grid = serverIds(sc, sb);
        QCOMPARE(grid, idsOf(server));
        // Compared with what the grid returned and not with the expected list: the print must hold
        // the grid's own customers.
        QCOMPARE(printIds(sc, sb), grid);
    }

    // Scope by company and shop does not count as a filter, nor does a birth day of 0.
    void noFiltersOnlyWhenNothingButScope()
    {
        const Dialect &d = db().dialect();
        CustomerCriteria c;
        QVERIFY(!c.hasFilters(d));
        c.setActivity(2);
        QVERIFY(c.hasFilters(d)); // "Ενεργοί" alone is a criterion
        c.clear();
        c.setBirthDay(0);
        QVERIFY(!c.hasFilters(d));
        // A non-empty return is the rejection message. The valid half of a rejected pair must not
        // be kept either: after "30" with "x" and "abc" with "2", hasFilters() is still false.
        QVERIFY(!c.setAges(QStringLiteral("30"), QStringLiteral("x")).isEmpty());
        QVERIFY(!c.setCreditLimits(QStringLiteral("abc"), QStringLiteral("2")).isEmpty());
        QVERIFY(!c.hasFilters(d));
        CustomerCriteria optical(1);
        optical.setHasHearings(true); // edition 2 only
        QVERIFY(!optical.hasFilters(d));
    }

    // "Φ.Π.Α." and "ΚΕΠΥΟ Υπόχρεος" read as the card names their codes, in both grids.
    void codedColumnsShowTheirTitles()
    {
        const std::tuple<const char *, QVariant, QVariant, const char *, const char *> rows[] = {
            {"C01", 3, 1, "ΚΑΝΟΝΙΚΟΣ", "Υπόχρεος"},
            {"C02", 10, 0, "ΑΠΑΛΛΑΣΣΟΜΕΝΟΣ", "Μη υπόχρεος"},
        };
        // These updates stay in the shared fixture. They touch only the two coded columns, which
        // the expected id lists of the other tests do not use.
        for (const auto &[code, vat, kepyo, vatText, kepyoText] : rows)
            db().exec(QStringLiteral("UPDATE Customers SET Customer_vatstate_id = :v, Customer_kepyo = :k WHERE Customer_id = :id"),
                      {{QStringLiteral("v"), vat}, {QStringLiteral("k"), kepyo}, {QStringLiteral("id"), m_ids.value(QLatin1String(code))}});
        QVariantMap binds;
        // One server-mode condition feeds both grids. C01 and C02 carry no excluded flag, so both
        // appear in it.
        const QString cond = CustomerCriteria().condition(db().dialect(), m_a.company, shops(), CustomerGridMode::Server, binds);
        // The ordinary grid's cells, and the server-mode grid's rows as its columns show them.
        GridTableModel ordinary(customerIndexColumns());
        ordinary.load(db().exec(customerDataSetSql(cond), binds));
        QHash<qint64, QStringList> cells, paged;
        {
            const int id = ordinary.columnIndex(QStringLiteral("Customer_id")), vat = ordinary.columnIndex(QStringLiteral("Customer_vatstate_id")),
                      kepyo = ordinary.columnIndex(QStringLiteral("Customer_kepyo"));
            // value() gives the raw id for the key, while data() gives the text the cell displays,
            // which is where the title must appear.
            for (int r = 0; r < ordinary.rowCount(); ++r)
                cells.insert(ordinary.value(r, id).toLongLong(),
                             {ordinary.data(ordinary.index(r, vat)).toString(), ordinary.data(ordinary.index(r, kepyo)).toString()});
            // Titles read as text: aligned left, not as numbers.
            QVERIFY(ordinary.rowCount() > 0);
            for (const int c : {vat, kepyo})
                QCOMPARE(ordinary.data(ordinary.index(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
                         Qt::Alignment(Qt::AlignLeft));
        }
        ServerModeModel server(db(), customerServerSource(db().dialect(), cond, binds));
        {
            const int id = server.columnIndex(QStringLiteral("Customer_id")), vat = server.columnIndex(QStringLiteral("Customer_vatstate_id")),
                      kepyo = server.columnIndex(QStringLiteral("Customer_kepyo"));
            server.forEachRow([&](int, const QVariantList &v) {
                // The callback receives stored values, so each one goes through its column's
                // displayText() to become the title.
                paged.insert(v.at(id).toLongLong(), {server.column(vat).displayText(v.at(vat)), server.column(kepyo).displayText(v.at(kepyo))});
                return true;
            });
        }
        // An id that was not read yields an empty list, so a customer missing from either grid
        // fails here as well as a wrong title. C02's 0 must read as a title too.
        for (const auto &[code, v, k, vatText, kepyoText] : rows) {
            const QStringList expected{QString::fromUtf8(vatText), QString::fromUtf8(kepyoText)};
            QCOMPARE(cells.value(m_ids.value(QLatin1String(code))), expected);
            QCOMPARE(paged.value(m_ids.value(QLatin1String(code))), expected);
        }
    }

    void noPasswordColumnAnywhere()
    {
        QVariantMap binds;
        const QString cond = CustomerCriteria().condition(db().dialect(), m_a.company, shops(), CustomerGridMode::Server, binds);
        QSqlQuery &q = db().exec(customerDataSetSql(cond), binds);
        // The record is copied before the query is finished, because its field names are needed
        // afterwards.
        const QSqlRecord rec = q.record();
        q.finish();
        for (int i = 0; i < rec.count(); ++i)
            QVERIFY2(!rec.fieldName(i).contains(QStringLiteral("password"), Qt::CaseInsensitive), qPrintable(rec.fieldName(i)));
        for (const GridColumn &c : customerIndexColumns())
            QVERIFY2(!c.field.contains(QStringLiteral("password"), Qt::CaseInsensitive), qPrintable(c.field));
        ServerModeModel m(db(), customerServerSource(db().dialect(), cond, binds));
        for (const GridColumn &c : m.columns())
            QVERIFY2(!c.field.contains(QStringLiteral("password"), Qt::CaseInsensitive), qPrintable(c.field));
        // The column lists are checked as they are today; banning the asterisk also stops a column
        // added to a table later from entering the data set unnoticed.
        QVERIFY(!customerDataSetSql(cond).contains(u'*'));
    }

    void customersByDayMonthOfTheSessionCompany()
    {
        // Company B's customer is born on the same day.
        test::addParty(db(), m_b.company, m_b.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("B15")},
                                                        {QStringLiteral("Customer_dateofBirth"), QDateTime(QDate(1990, 12, 15), QTime(0, 0))}});
        // The procedure wrapper takes a user and no company, so the result shows that the company
        // comes from that user: B15 has the same birthday and is not returned.
        QCOMPARE(sorted(customersByDayMonth(db(), m_a.user, 15, 12)), idsOf({"C02"}));
        // A month of 0 means any month: 15 January gives C01 and 15 December gives C02.
        QCOMPARE(sorted(customersByDayMonth(db(), m_a.user, 15, 0)), idsOf({"C01", "C02"}));
        // With neither a day nor a month the answer is an empty list, not all customers.
        QCOMPARE(customersByDayMonth(db(), m_a.user, 0, 0), QList<qint64>());
        // Called directly, the procedure accepts a company id, but one that is not the user's own
        // must raise an error and not return that company's rows.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::CustomersByDayMonth(db(), {.Company_id = m_b.company, .User_id = m_a.user, .Day = 15, .Month = 12}));
        // A month runs from its 1st to its 31st, and no day of the months beside it.
        QList<qint64> december;
        // The first and last day of December, with the days on either side of the month, 30
        // November and 1 January. 1 November also gives that month a second customer.
        for (const QDate &born : {QDate(1980, 12, 1), QDate(1981, 12, 31), QDate(1982, 11, 30), QDate(1983, 1, 1), QDate(1984, 11, 1)}) {
            const qint64 id = test::addParty(db(), m_b.company, m_b.shop1, 1,
                                             {{QStringLiteral("Customer_Code"), born.toString(QStringLiteral("'B'MMdd"))},
                                              {QStringLiteral("Customer_dateofBirth"), QDateTime(born, QTime(0, 0))}});
            if (born.month() == 12)
                december << id;
        }
        // Two December births from the loop plus B15 make three. Company B's C01 has no birth date
        // and does not count.
        QCOMPARE(customersByDayMonth(db(), m_b.user, 0, 12).size(), december.size() + 1); // and B15
        for (qint64 id : december)
            QVERIFY(customersByDayMonth(db(), m_b.user, 0, 12).contains(id));
        QCOMPARE(customersByDayMonth(db(), m_b.user, 0, 11).size(), 2);
        // Day 31 in any month matches only the customer born on 31 December.
        QCOMPARE(customersByDayMonth(db(), m_b.user, 31, 0).size(), 1);
    }

    // A query that cannot run must end in the Failed state with its error text kept and no rows.
    // toModel() then returns null, so a caller has to check before using the model.
    void printDatasetKeepsItsFailure()
    {
        auto set = BackgroundDataset::start(m_tdb->settings(), QStringLiteral("SELECT Customer_id FROM NoSuchTable"), {}, customerIndexColumns(),
                                            QStringLiteral("Customer_id"));
        QVERIFY(set->wait(30000));
        QCOMPARE(set->state(), BackgroundDataset::State::Failed);
        QVERIFY(!set->error().isEmpty());
        QVERIFY(set->rows().isEmpty());
        QVERIFY(!set->toModel());
    }

    void printDatasetCancelledOrReleasedWhileFilling()
    {
        QVariantMap binds;
        const QString cond = CustomerCriteria().condition(db().dialect(), m_a.company, shops(), CustomerGridMode::Ordinary, binds);
        // Batches of one row: the fill is still going when it is cancelled, or released.
        auto set = BackgroundDataset::start(m_tdb->settings(), customerDataSetSql(cond), binds, customerIndexColumns(),
                                            QStringLiteral("Customer_id"), 1);
        set->cancel();
        QVERIFY(set->wait(30000));
        // Both states are allowed because the fill runs alongside this thread and may finish
        // before the cancel reaches it. The next check holds only for the cancelled case: no
        // partial rows may remain.
        QVERIFY(set->state() == BackgroundDataset::State::Cancelled || set->state() == BackgroundDataset::State::Ready);
        QVERIFY(set->state() != BackgroundDataset::State::Cancelled || set->rows().isEmpty());
        // Repeated because the point at which the release meets the fill varies from run to run.
        for (int i = 0; i < 5; ++i) {
            auto other = BackgroundDataset::start(m_tdb->settings(), customerDataSetSql(cond), binds, customerIndexColumns(),
                                                  QStringLiteral("Customer_id"), 1);
            other.reset(); // cancels and waits: nothing runs on after this
        }
        // After the cancelled and released fills, a normal one must still complete. In batches of
        // four, the 15 customers end with a batch of three, and the row count must include it.
        auto full = BackgroundDataset::start(m_tdb->settings(), customerDataSetSql(cond), binds, customerIndexColumns(),
                                             QStringLiteral("Customer_id"), 4);
        QVERIFY(full->wait(30000));
        QCOMPARE(full->state(), BackgroundDataset::State::Ready);
        QCOMPARE(full->rowsRead(), qint64(dataSetIds(cond, binds).size()));
        auto model = full->toModel();
        QCOMPARE(model->rowCount(), int(full->rowsRead()));
    }
};

// The moc file is included at the end because the Q_OBJECT class is defined in this source file,
// and the generated code needs the full class definition above it.
KOVIRA_DB_TEST_MAIN(TestCustomerIndex)
#include "tdb_customer_index.moc"
