// SelectCustomer on the engine under test: each shape of search, scope and the index use.
#include "core/pick/model/PickKinds.h"
#include "core/pick/model/PickModel.h"
#include "database/ServerRoles.h"
#include "parties/procedures/CustomerSearch.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QRegularExpression>
#include <QSqlRecord>

using namespace kovira;

// Runs customer and supplier searches against a real test database and compares the rows, their
// order and the indexes used with known parties. initTestCase fills one shared database that later
// cases read. Most cases go through the SelectCustomer procedure by way of search or byId; the
// index and role cases run the SQL of customerSearchSql directly, so they can choose the shops and
// the connection. Paging uses a second database, built by the first paging case and reused by the
// pick dialog case, so those two must run in that order. PostgreSQL adds checks under a clerk's
// own role.
class TestCustomerLookup : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    // Two companies, so each scope check has a neighbour whose parties must not leak in. Nearly
    // all parties belong to m_a; m_b holds a single namesake.
    test::CompanyFixture m_a, m_b;
    // A third shop of company A. Searches through the procedure as m_a.user are expected to leave
    // its parties out; searchRead names it in its own shop list and so does find them.
    qint64 m_hiddenShop = 0;
    qint64 m_inactive = 0, m_otherCompany = 0;
    std::unique_ptr<test::TestDatabase> m_paged; // 130 customers of one name, for paging
    test::CompanyFixture m_pagedCompany;
    // Dereferences m_tdb, so it can be used only after initTestCase has created the database.
    Database &db() { return m_tdb->db(); }

    // Adds a party to company A and returns its id. The map is taken by value, so the three names
    // inserted here never reach the caller's map, and they win over entries of the same key in it.
    qint64 party(int type, qint64 shop, const QString &code, const QString &last, const QString &first, QVariantMap more = {})
    {
        more.insert(QStringLiteral("Customer_Code"), code);
        more.insert(QStringLiteral("Customer_Lastname"), last);
        more.insert(QStringLiteral("Customer_Firstname"), first);
        return test::addParty(db(), m_a.company, shop, type, more);
    }

    // Reduces the first result set to its customer codes in row order. Callers compare whole
    // lists, so a wrong order fails a case just as a missing row does.
    QStringList codes(const ProcResult &r)
    {
        QStringList out;
        // A marker instead of an empty list: cases that expect no rows compare with an empty list,
        // and a call that returned no result set at all must not pass as one of them.
        if (r.resultSets.isEmpty())
            return {QStringLiteral("<no result set>")};
        const ResultSet &rs = r.resultSet(0);
        for (int i = 0; i < rs.rowCount(); ++i)
            out << rs.value(i, QStringLiteral("Customer_Code")).toString();
        return out;
    }

    // Text search with @Search_Type 1. A company or user of 0 stands for company A's own, so a
    // literal 0 cannot be sent through this helper.
    ProcResult search(int type, const QString &text, qint64 company = 0, qint64 user = 0)
    {
        return db().call(QStringLiteral("SelectCustomer"), {{QStringLiteral("@Company_ID"), company ? company : m_a.company},
                                                            {QStringLiteral("@User_ID"), user ? user : m_a.user},
                                                            {QStringLiteral("@Customer_ID"), 0},
                                                            {QStringLiteral("@Customer_Type"), type},
                                                            {QStringLiteral("@Customer_SearchString"), text},
                                                            {QStringLiteral("@Search_Type"), 1}});
    }

    // Read by id with @Search_Type 0. The user is always company A's, whatever company is named,
    // which lets a case pair that user with a foreign company.
    ProcResult byId(qint64 id, qint64 company)
    {
        return db().call(QStringLiteral("SelectCustomer"), {{QStringLiteral("@Company_ID"), company},
                                                            {QStringLiteral("@User_ID"), m_a.user},
                                                            {QStringLiteral("@Customer_ID"), id},
                                                            {QStringLiteral("@Customer_Type"), 1},
                                                            {QStringLiteral("@Customer_SearchString"), QString()},
                                                            {QStringLiteral("@Search_Type"), 0}});
    }

    // PostgreSQL: a connection on the own role of company A's user; none on SQLite.
    std::unique_ptr<Database> clerkRole()
    {
        // The null pointer tells callers that there is no separate role to test; they then fall
        // back to db() or skip the entry.
        if (db().engine() != Engine::PostgreSQL)
            return {};
        // The role has to be synced with this password before the connection is opened, because
        // the copied settings below log in with the same name and password.
        ServerRoles::syncUserRole(db(), m_a.user, QStringLiteral("clerk-pass"));
        ConnectionSettings s = m_tdb->settings();
        s.user = ServerRoles::roleOf(db(), m_a.user);
        s.password = QStringLiteral("clerk-pass");
        return Database::open(s);
    }

    // The codes a search of company A finds on `on`, and on PostgreSQL the rows of the
    // parties the server read for it (by scans and through indexes, functions included).
    QStringList searchRead(Database &on, int type, const QString &text, qint64 *read)
    {
        const bool pg = on.engine() == Engine::PostgreSQL;
        // The shop list goes straight into the SQL without the procedure's user check, and it
        // includes the hidden shop. That is why C005 appears in results here but not in those of
        // search().
        const QString shops = QStringLiteral("%1,%2,%3").arg(m_a.shop1).arg(m_a.shop2).arg(m_hiddenShop);
        // These PostgreSQL counters cover the current transaction of the current connection, so
        // they must be read on the same connection that runs the search.
        const auto counted = [&] {
            return on.scalar(QStringLiteral("SELECT pg_stat_get_xact_tuples_returned('customers'::regclass)"
                                            " + pg_stat_get_xact_tuples_fetched('customers'::regclass)"))
                .toLongLong();
        };
        QStringList out;
        // Both counter readings and the search share one transaction; the difference between the
        // readings would mean nothing across two of them.
        on.transaction(Database::Mode::Write, [&] {
            const qint64 before = pg ? counted() : 0;
            const parties::CustomerSearchSql q = parties::customerSearchSql(on.dialect(), m_a.company, type, shops, text);
            QSqlQuery &r = on.exec(q.sql, q.binds);
            while (r.next())
                out << r.value(QStringLiteral("Customer_Code")).toString();
            // The rows are drained and the query finished before the second reading, so the count
            // covers the complete search.
            r.finish();
            if (read)
                *read = pg ? counted() - before : 0;
        });
        return out;
    }

private Q_SLOTS:
    // Qt Test runs this once before the other slots. The order of the party calls matters: the
    // expected lists further down name the codes in the order they are added here, with 50%OFF
    // between C002 and C007.
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(db(), QStringLiteral("Α"), QStringLiteral("A"));
        m_b = test::makeCompany(db(), QStringLiteral("Β"), QStringLiteral("B"));
        m_hiddenShop = db().scalar(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'A3', 'A3')"
                                                  " RETURNING shop_id"),
                                   {{QStringLiteral("c"), m_a.company}})
                           .toLongLong();
        // Created before the parties because C001 stores its id; searchJoinsTheTaxOffice later
        // reads the title back through that link.
        const qint64 doy = db().scalar(QStringLiteral("INSERT INTO Doy (doy_title) VALUES ('Α ΑΘΗΝΩΝ (1101)') RETURNING doy_id")).toLongLong();
        party(1, m_a.shop1, QStringLiteral("C001"), QStringLiteral("Παπαδόπουλος"), QStringLiteral("Γιώργος"),
              {{QStringLiteral("Customer_Phone1"), QStringLiteral("210 1234567")},
               {QStringLiteral("Customer_email"), QStringLiteral("gp@example.gr")},
               {QStringLiteral("Customer_doy_id"), doy}});
        // Capitals without accents, against C001's mixed case with accents, so one typed prefix
        // has to match both spellings. It sits in the second shop and sets Customer_NotActive to 0
        // explicitly, where C001 leaves it unset; both must count as active.
        party(1, m_a.shop2, QStringLiteral("C002"), QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΥ"), QStringLiteral("Μαρία"),
              {{QStringLiteral("Customer_CellPhone"), QStringLiteral("6944111222")}, {QStringLiteral("Customer_NotActive"), 0}});
        // Two traps in one row: the code holds a literal percent sign, and the prefix Παπαδ is in
        // the first name rather than the surname.
        party(1, m_a.shop1, QStringLiteral("50%OFF"), QStringLiteral("Γεωργίου"), QStringLiteral("Παπαδιά"));
        // Matches the surname prefix Παπαδ but is inactive, so text searches must drop it while a
        // read by id must still return it.
        m_inactive = party(1, m_a.shop1, QStringLiteral("C004"), QStringLiteral("Παπαδάκης"), QStringLiteral("Νίκος"),
                           {{QStringLiteral("Customer_NotActive"), 1}});
        // Matches Παπαδ too and is active; only its shop keeps it out of the searches made through
        // the procedure.
        party(1, m_hiddenShop, QStringLiteral("C005"), QStringLiteral("Παπαδέας"), QStringLiteral("Άλλο κατάστημα"));
        // A party of type 2. Its barcode 7771 is also a prefix of C008's 777123, so a search for
        // 7771 shows for each type whether barcodes are searched.
        party(2, m_a.shop1, QStringLiteral("S001"), QStringLiteral("Παπαδόπουλος ΑΕ"), QStringLiteral("Προμήθειες"),
              {{QStringLiteral("Customer_BarCode"), QStringLiteral("7771")}});
        // Its phone, address and zip code exist only on the branch row below, so a hit on any of
        // them proves that branches are searched.
        const qint64 withBranch = party(1, m_a.shop1, QStringLiteral("C007"), QStringLiteral("Κωνσταντίνου"), QStringLiteral("Ελένη"));
        db().exec(QStringLiteral("INSERT INTO Branches (Branch_Customer_id, Branch_Address, Branch_phone1, Branch_zipcode)"
                                 " VALUES (:c, 'Εγνατίας 10', '2310 555000', '54630')"),
                  {{QStringLiteral("c"), withBranch}});
        party(1, m_a.shop2, QStringLiteral("C008"), QStringLiteral("Ζαχαρίου"), QString(),
              {{QStringLiteral("Customer_BarCode"), QStringLiteral("777123")},
               {QStringLiteral("Customer_eshopUsername"), QStringLiteral("zach")},
               {QStringLiteral("Customer_AFM"), QStringLiteral("094014201")}});
        // A pair for the underscore: as a wildcard, a_b would find both this party and axb, but
        // taken literally it finds only C009.
        party(1, m_a.shop1, QStringLiteral("C009"), QStringLiteral("a_b"), QString());
        party(1, m_a.shop1, QStringLiteral("C010"), QStringLiteral("axb"), QString());
        // Enough rows in the company's scope that a real planner prefers the folded indexes.
        db().transaction(Database::Mode::Write, [&] {
            // The rows go into the hidden shop, so they weigh on the planner without showing up in
            // the expected lists of the procedure's searches.
            for (int i = 0; i < 2000; ++i)
                test::addParty(db(), m_a.company, m_hiddenShop, 1,
                               {{QStringLiteral("Customer_Code"), QStringLiteral("F%1").arg(i)},
                                {QStringLiteral("Customer_Lastname"), QStringLiteral("Όνομα %1").arg(i)}});
        });
        // Gives the planner statistics that include the bulk rows, instead of leaving the plan to
        // whenever the server gathers them itself.
        if (db().engine() == Engine::PostgreSQL)
            db().exec(QStringLiteral("ANALYZE Customers"));
        // Calls addParty directly because party() always writes to company A. The surname equals
        // C001's, so only the company separates the two.
        m_otherCompany = test::addParty(db(), m_b.company, m_b.shop1, 1,
                                        {{QStringLiteral("Customer_Code"), QStringLiteral("B001")},
                                         {QStringLiteral("Customer_Lastname"), QStringLiteral("Παπαδόπουλος")}});
    }

    // Each row gives a party type, the typed text and the exact codes expected, in order.
    void searchFindsByEachShape_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // Leaves out C004, which is inactive, C005 and the bulk rows, which are in the hidden
        // shop, and S001, which is a supplier.
        const QStringList allActive{"C001", "C002", "50%OFF", "C007", "C008", "C009", "C010"};
        QTest::newRow("surname prefix, any case and accents, also first names")
            << 1 << "παπαδ" << QStringList{"C001", "C002", "50%OFF"};
        // For a customer the blank splits the text: the first part must begin the surname and the
        // second the first name. C002 is out on both counts.
        QTest::newRow("surname prefix and first-name prefix") << 1 << "ΠΑΠΑΔΟΠΟΥΛΟΣ γιω" << QStringList{"C001"};
        QTest::newRow("first-name part must match too") << 1 << "Παπαδόπουλος Μαρ" << QStringList{};
        // Here the text begins with digits, so the blank belongs to the value: 210 123 is a prefix
        // of the phone 210 1234567.
        QTest::newRow("digits with a blank search the whole text") << 1 << "210 123" << QStringList{"C001"};
        QTest::newRow("cell phone prefix") << 1 << "6944" << QStringList{"C002"};
        QTest::newRow("branch phone") << 1 << "2310 5" << QStringList{"C007"};
        QTest::newRow("branch zip code") << 1 << "546" << QStringList{"C007"};
        QTest::newRow("leading star: anywhere in a branch address") << 1 << "*γνατ" << QStringList{"C007"};
        QTest::newRow("leading star: anywhere in the surname") << 1 << "*πουλ" << QStringList{"C001", "C002"};
        QTest::newRow("inner star") << 1 << "Παπ*ου" << QStringList{"C001", "C002"};
        QTest::newRow("leading star: inside a phone") << 1 << "*1234" << QStringList{"C001"};
        QTest::newRow("leading star: inside an e-mail") << 1 << "*@EXAMPLE" << QStringList{"C001"};
        QTest::newRow("leading star: two runs in their order") << 1 << "*παδ*πουλου" << QStringList{"C002"};
        // Both runs occur for C007, one in the surname Κωνσταντίνου and the other in the branch
        // address Εγνατίας, but a match must lie within the party or within one branch.
        QTest::newRow("leading star: runs of a party and its branch do not join") << 1 << "*ωνστ*γνατ" << QStringList{};
        QTest::newRow("leading star on the surname, prefix of the first name") << 1 << "*δοπουλ γιω" << QStringList{"C001"};
        QTest::newRow("leading star on both names") << 1 << "*δοπουλ *ρια" << QStringList{"C002"};
        // Two letters are fewer than the three of a trigram, so such a run cannot be looked up as
        // a trigram and still has to find its rows.
        QTest::newRow("leading star: a short run still finds") << 1 << "*απ" << QStringList{"C001", "C002", "50%OFF"};
        QTest::newRow("leading star: other shops and inactive parties stay out") << 1 << "*παδ" << QStringList{"C001", "C002", "50%OFF"};
        QTest::newRow("leading star: supplier by a word inside its name") << 2 << "*ουλος α" << QStringList{"S001"};
        QTest::newRow("typed percent is literal") << 1 << "50%" << QStringList{"50%OFF"};
        // Read as a wildcard, the sign would match every party, so the empty list proves that it
        // is escaped.
        QTest::newRow("typed percent alone finds nothing") << 1 << "%" << QStringList{};
        QTest::newRow("typed underscore is literal") << 1 << "a_b" << QStringList{"C009"};
        QTest::newRow("e-mail prefix") << 1 << "GP@" << QStringList{"C001"};
        // 7771 begins C008's barcode 777123. S001 has exactly 7771 but is a supplier, so it must
        // not appear.
        QTest::newRow("barcode of a customer") << 1 << "7771" << QStringList{"C008"};
        QTest::newRow("e-shop user name") << 1 << "zac" << QStringList{"C008"};
        QTest::newRow("tax number") << 1 << "0940" << QStringList{"C008"};
        QTest::newRow("blanks only: every visible active customer") << 1 << "   " << allActive;
        QTest::newRow("trailing blanks are dropped") << 1 << "Κωνστ  " << QStringList{"C007"};
        // For suppliers the blank does not separate two names: the whole text is a prefix of
        // Παπαδόπουλος ΑΕ.
        QTest::newRow("supplier by name, blank kept whole") << 2 << "παπαδοπουλος αε" << QStringList{"S001"};
        QTest::newRow("supplier barcode is not searched") << 2 << "7771" << QStringList{};
        QTest::newRow("no match") << 1 << "Ωμέγα" << QStringList{};
    }

    void searchFindsByEachShape()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QCOMPARE(codes(search(type, text)), found);
    }

    void searchJoinsTheTaxOffice()
    {
        const ProcResult r = search(1, QStringLiteral("C001"));
        QCOMPARE(r.resultSet(0).rowCount(), 1);
        QCOMPARE(r.resultSet(0).value(0, QStringLiteral("doy_title")).toString(), QStringLiteral("Α ΑΘΗΝΩΝ (1101)"));
    }

    // Each row spoils one argument and keeps the other valid, so a failure points to the check
    // that let it through.
    void unknownSearchOrPartyTypeReturnsNoResultSet_data()
    {
        QTest::addColumn<int>("searchType");
        QTest::addColumn<int>("partyType");
        QTest::newRow("search type 2") << 2 << 1;
        QTest::newRow("search type -1") << -1 << 1;
        QTest::newRow("party type 3") << 1 << 3;
        QTest::newRow("party type 0") << 1 << 0;
    }

    void unknownSearchOrPartyTypeReturnsNoResultSet()
    {
        QFETCH(int, searchType);
        QFETCH(int, partyType);
        const ProcResult r = db().call(QStringLiteral("SelectCustomer"), {{QStringLiteral("@Company_ID"), m_a.company},
                                                                           {QStringLiteral("@User_ID"), m_a.user},
                                                                           {QStringLiteral("@Customer_Type"), partyType},
                                                                           {QStringLiteral("@Customer_SearchString"), QString()},
                                                                           {QStringLiteral("@Search_Type"), searchType}});
        // Counts result sets, not rows: an unknown type must give none at all, which differs from
        // a search that finds nothing.
        QCOMPARE(r.resultSets.size(), 0);
    }

    // Reading by id ignores the active flag, unlike the text search, but still enforces the
    // company.
    void readByIdKeepsInactiveButNotOtherCompanies()
    {
        QCOMPARE(codes(byId(m_inactive, m_a.company)), QStringList{QStringLiteral("C004")});
        // Another company's party, or another company named by the caller, is refused.
        QVERIFY_THROWS_EXCEPTION(DbError, byId(m_otherCompany, m_a.company));
        QVERIFY_THROWS_EXCEPTION(DbError, byId(m_otherCompany, m_b.company));
        const ProcResult full = byId(m_inactive, m_a.company);
        const ResultSet &rs = full.resultSet(0);
        // The party was added without a job, group or doctor, so these lines check that the
        // columns are present in the result, not what they hold.
        QVERIFY(rs.column(QStringLiteral("job_title")) >= 0);
        QVERIFY(rs.column(QStringLiteral("customergroup_color")) >= 0);
        QVERIFY(rs.column(QStringLiteral("doctor_name")) >= 0);
    }

    void searchStaysInsideTheUsersCompany()
    {
        // Company B's user sees only B's namesake; A's user asking for B's company sees nothing.
        QCOMPARE(codes(search(1, QStringLiteral("Παπαδ"), m_b.company, m_b.user)), QStringList{QStringLiteral("B001")});
        // The refusal arrives as a DbError, not as an empty result set, so callers have to handle
        // it as a failure.
        QVERIFY_THROWS_EXCEPTION(DbError, search(1, QStringLiteral("Παπαδ"), m_b.company, m_a.user));
    }

    void atMostTheFirstHundredRows()
    {
        // A database of its own keeps these 105 namesakes out of the shared fixture, whose
        // expected lists are exact.
        test::TestDatabase fresh;
        const test::CompanyFixture c = test::makeCompany(fresh.db(), QStringLiteral("Γ"), QStringLiteral("G"));
        fresh.db().transaction(Database::Mode::Write, [&] {
            // Codes are padded to three digits, Z000 to Z104, so that their text order equals the
            // insertion order.
            for (int i = 0; i < 105; ++i)
                test::addParty(fresh.db(), c.company, c.shop1, 1,
                               {{QStringLiteral("Customer_Code"), QStringLiteral("Z%1").arg(i, 3, 10, QLatin1Char('0'))},
                                {QStringLiteral("Customer_Lastname"), QStringLiteral("Ζήσης")}});
        });
        const ProcResult r = fresh.db().call(QStringLiteral("SelectCustomer"), {{QStringLiteral("@Company_ID"), c.company},
                                                                                 {QStringLiteral("@User_ID"), c.user},
                                                                                 {QStringLiteral("@Customer_Type"), 1},
                                                                                 {QStringLiteral("@Customer_SearchString"), QStringLiteral("ζησ")},
                                                                                 {QStringLiteral("@Search_Type"), 1}});
        QCOMPARE(r.resultSet(0).rowCount(), 100);
        // Row 99 is the hundredth, so Z099 shows that the limit keeps the first hundred in order
        // and cuts off Z100 to Z104.
        QCOMPARE(r.resultSet(0).value(99, QStringLiteral("Customer_Code")).toString(), QStringLiteral("Z099"));
    }

    // A window is cut to the first hundred rows: offset 90 with size 25 would reach row 115, so
    // only the 10 rows Z090 to Z099 come back. The offset 100 case expects nothing although the
    // table holds 130 matches.
    void pagedSearchReadsOneWindowOfTheFirstHundred_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("first");
        QTest::newRow("no window asked: the first hundred") << 0 << 0 << 100 << "Z000";
        QTest::newRow("first page") << 0 << 25 << 25 << "Z000";
        QTest::newRow("a middle page") << 50 << 25 << 25 << "Z050";
        QTest::newRow("the last page is cut at the hundredth row") << 90 << 25 << 10 << "Z090";
        QTest::newRow("past the hundredth row: nothing") << 100 << 25 << 0 << "";
        QTest::newRow("a negative offset reads from the start") << -5 << 10 << 10 << "Z000";
    }
    void pagedSearchReadsOneWindowOfTheFirstHundred()
    {
        QFETCH(int, offset);
        QFETCH(int, size);
        QFETCH(int, rows);
        QFETCH(QString, first);
        // Built by the first data row to arrive and kept for the remaining ones, since filling it
        // for every row would repeat 130 inserts. The pick dialog case relies on it as well.
        if (!m_paged) {
            m_paged = std::make_unique<test::TestDatabase>();
            m_pagedCompany = test::makeCompany(m_paged->db(), QStringLiteral("Δ"), QStringLiteral("D"));
            m_paged->db().transaction(Database::Mode::Write, [&] {
                for (int i = 0; i < 130; ++i)
                    test::addParty(m_paged->db(), m_pagedCompany.company, m_pagedCompany.shop1, 1,
                                   {{QStringLiteral("Customer_Code"), QStringLiteral("Z%1").arg(i, 3, 10, QLatin1Char('0'))},
                                    {QStringLiteral("Customer_Lastname"), QStringLiteral("Ζήσης")}});
            });
        }
        Params p{{QStringLiteral("@Company_ID"), m_pagedCompany.company},
                 {QStringLiteral("@User_ID"), m_pagedCompany.user},
                 {QStringLiteral("@Customer_Type"), 1},
                 {QStringLiteral("@Customer_SearchString"), QStringLiteral("ζησ")},
                 {QStringLiteral("@Search_Type"), 1}};
        // Size 0 is this test's sign for a call without paging: both parameters are left out
        // entirely, not sent as zeros.
        if (size != 0) {
            p.insert(QStringLiteral("@Page_Offset"), offset);
            p.insert(QStringLiteral("@Page_Size"), size);
        }
        const ProcResult r = m_paged->db().call(QStringLiteral("SelectCustomer"), p);
        QCOMPARE(r.resultSets.size(), 1);
        QCOMPARE(r.resultSet(0).rowCount(), rows);
        // An empty window has no first row to read, so its row count is the whole check.
        if (rows > 0)
            QCOMPARE(r.resultSet(0).value(0, QStringLiteral("Customer_Code")).toString(), first);
    }

    void pickDialogPagesTheSearchWithoutOverlapOrGap()
    {
        // Fails when this slot is run alone, because the paged database is created only by the
        // preceding paging test.
        QVERIFY(m_paged); // filled by the case table above
        const PickKind *kind = pickKind(1);
        QVERIFY(kind);
        PickModel model(m_paged->db(), kind->procedure,
                        {{QStringLiteral("@Company_ID"), m_pagedCompany.company},
                         {QStringLiteral("@User_ID"), m_pagedCompany.user},
                         {QStringLiteral("@Customer_ID"), 0},
                         {QStringLiteral("@Customer_Type"), 1},
                         {QStringLiteral("@Customer_SearchString"), QStringLiteral("ζησ")},
                         {QStringLiteral("@Search_Type"), 1}},
                        pickViewColumns(kind->view));
        QVERIFY(model.isPaged());
        // Set before open, so the first load already has 40 rows. The limit of a hundred then
        // gives pages of 40, 40 and 20, which are the three fetches checked below.
        model.setPageSize(40);
        model.open();
        QCOMPARE(model.rowCount(), 40);
        while (model.canFetchMore({}))
            model.fetchMore({});
        QCOMPARE(model.rowCount(), 100);
        QCOMPARE(model.fetches(), 3);
        // Row i must be customer Zi: a repeated row or a skipped one would shift every code after
        // it, which the total of 100 alone would not reveal.
        for (int i = 0; i < model.rowCount(); ++i)
            QCOMPARE(model.fieldValue(i, QStringLiteral("customer_code")).toString(), QStringLiteral("Z%1").arg(i, 3, 10, QLatin1Char('0')));
    }

    // The index column is matched as a part of the plan text, or as the start of an index name on
    // PostgreSQL, so IX_Customers_F_ accepts any of the parties' folded indexes.
    void prefixSearchUsesTheFoldedIndexes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("index");
        QTest::newRow("surname and first name") << "Παπ Γιω" << "IX_Customers_F_";
        QTest::newRow("one word: surname") << "Παπ" << "IX_Customers_F_Lastname";
        QTest::newRow("one word: phone") << "Παπ" << "IX_Customers_F_Phone1";
        QTest::newRow("one word: branch address") << "Παπ" << "IX_Branches_F_Address";
        QTest::newRow("leading star: the parties' trigram index") << "*πουλ" << "Trigram_Customers";
        QTest::newRow("leading star: the branches' trigram index") << "*πουλ" << "Trigram_Branches";
    }

    void prefixSearchUsesTheFoldedIndexes()
    {
        QFETCH(QString, text);
        QFETCH(QString, index);
        const parties::CustomerSearchSql q =
            parties::customerSearchSql(db().dialect(), m_a.company, 1, QStringLiteral("%1,%2").arg(m_a.shop1).arg(m_a.shop2), text);
        // EXPLAIN cannot be prepared on PostgreSQL: the test's own values go in as literals.
        QString sql = q.sql;
        QStringList names;
        // Collects the named placeholders. Each name found must have a bind or the test stops
        // below, so a cast written with a double colon in the SQL would be taken for a placeholder
        // and fail here.
        const QRegularExpression mark(QStringLiteral(":([A-Za-z0-9_]+)"));
        for (auto it = mark.globalMatch(q.sql); it.hasNext();)
            names << it.next().captured(1);
        // Longest names first: with placeholders :a and :ab, replacing :a first would also change
        // the start of :ab and leave a stray b behind the literal.
        std::sort(names.begin(), names.end(), [](const QString &x, const QString &y) { return x.size() > y.size(); });
        for (const QString &n : names) {
            const QVariant *v = q.binds.find(n);
            QVERIFY2(v, qPrintable(n));
            QString lit = v->toString();
            // Quotes are doubled so that a value containing one stays a single SQL literal.
            lit.replace(u'\'', QStringLiteral("''"));
            sql.replace(u':' + n, u'\'' + lit + u'\'');
        }
        const bool pg = db().engine() == Engine::PostgreSQL;
        // Steers the planner away from sequential scans, so the plan shows whether an index can
        // serve the search, not whether it is the cheapest for this amount of data.
        if (pg)
            db().exec(QStringLiteral("SET enable_seqscan = off"));
        QSqlQuery p(db().connection());
        QVERIFY2(p.exec((pg ? QStringLiteral("EXPLAIN ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql), qPrintable(sql));
        QString plan;
        // The two engines return plans with different columns, so all the cells of all rows are
        // joined into one text to search.
        while (p.next())
            for (int i = 0; i < p.record().count(); ++i)
                plan += p.value(i).toString() + u' ';
        p.finish();
        // PostgreSQL reaches the parties' folded and trigram indexes through functions (for
        // the users' roles, under the company policy), whose plans EXPLAIN does not show:
        // the server's count of the index's scans (of any index whose name starts so) says
        // it was read. That count is the backend's own, earlier statements' included, until
        // it goes idle outside a transaction block a second after it last handed them on:
        // so it is taken before and after the search inside one transaction the server
        // really opens (a writer's; a reader sends no BEGIN).
        qint64 scans = 0;
        // The counters are needed only when the plan does not already name the index; on SQLite
        // the plan text is the only evidence.
        if (pg && !plan.contains(index, Qt::CaseInsensitive))
            db().transaction(Database::Mode::Write, [&] {
                // Turns the name in the table into the server's lower-case one: Trigram_Customers
                // becomes ix_trigram_customers, while IX_Customers_F_Phone1 only changes case.
                const QString name = (index.startsWith(QLatin1String("Trigram_")) ? QStringLiteral("ix_") + index : index).toLower();
                const auto counted = [&] {
                    // Comparing with left() takes the name literally, where LIKE would treat its
                    // underscores as wildcards. The coalesce gives 0 when no index name fits.
                    return db().scalar(QStringLiteral("SELECT coalesce(sum(pg_stat_get_xact_numscans(c.oid)), 0) FROM pg_class c"
                                                      " WHERE c.relkind = 'i' AND left(c.relname, length(:i)) = :i"),
                                       {{QStringLiteral("i"), name}})
                        .toLongLong();
                };
                const qint64 before = counted();
                db().exec(q.sql, q.binds).finish();
                scans = counted() - before;
            });
        // The setting lasts for the session, so it is put back before the final check, which
        // leaves the function when it fails.
        if (pg)
            db().exec(QStringLiteral("SET enable_seqscan = on"));
        QVERIFY2(plan.contains(index, Qt::CaseInsensitive) || scans > 0, qPrintable(plan));
    }

    // Follows one party and its branch through insert, update and delete. After each change of
    // text the new words must be found and the old ones must not, since a stale index entry would
    // show up as a wrong hit.
    void theTrigramIndexFollowsEveryWrite()
    {
        const qint64 id = party(1, m_a.shop1, QStringLiteral("T001"), QStringLiteral("Τριανταφύλλου"), QStringLiteral("Άννα"));
        QCOMPARE(codes(search(1, QStringLiteral("*νταφυλ"))), QStringList{QStringLiteral("T001")});
        db().exec(QStringLiteral("UPDATE Customers SET Customer_Lastname = 'Ροδίτη', Customer_Phone2 = '2299 040506' WHERE Customer_id = :id"),
                  {{QStringLiteral("id"), id}});
        QCOMPARE(codes(search(1, QStringLiteral("*νταφυλ"))), QStringList{});
        QCOMPARE(codes(search(1, QStringLiteral("*οδιτ"))), QStringList{QStringLiteral("T001")});
        QCOMPARE(codes(search(1, QStringLiteral("*040506"))), QStringList{QStringLiteral("T001")});
        // A write of columns the search does not read leaves the index as it was.
        db().exec(QStringLiteral("UPDATE Customers SET Customer_NotActive = 0 WHERE Customer_id = :id"), {{QStringLiteral("id"), id}});
        QCOMPARE(codes(search(1, QStringLiteral("*οδιτ"))), QStringList{QStringLiteral("T001")});

        // The address is the branch's, yet the search returns the party's code, so a branch write
        // has to be visible through its owner.
        const qint64 branch = test::insertId(db(), QStringLiteral("INSERT INTO Branches (Branch_Customer_id, Branch_Address) VALUES (:c, 'Λεωφόρος Κηφισίας 5')"
                                                            " RETURNING Branch_id"),
                                       {{QStringLiteral("c"), id}});
        QCOMPARE(codes(search(1, QStringLiteral("*κηφισ"))), QStringList{QStringLiteral("T001")});
        db().exec(QStringLiteral("UPDATE Branches SET Branch_Address = 'Πατησίων 7' WHERE Branch_id = :b"), {{QStringLiteral("b"), branch}});
        QCOMPARE(codes(search(1, QStringLiteral("*κηφισ"))), QStringList{});
        QCOMPARE(codes(search(1, QStringLiteral("*τησιων"))), QStringList{QStringLiteral("T001")});
        db().exec(QStringLiteral("DELETE FROM Branches WHERE Branch_id = :b"), {{QStringLiteral("b"), branch}});
        QCOMPARE(codes(search(1, QStringLiteral("*τησιων"))), QStringList{});
        // Checks that the delete clears the index, and also takes T001 away from the cases that
        // follow.
        db().exec(QStringLiteral("DELETE FROM Customers WHERE Customer_id = :id"), {{QStringLiteral("id"), id}});
        QCOMPARE(codes(search(1, QStringLiteral("*οδιτ"))), QStringList{});
    }

    // On PostgreSQL a clerk's own role searches under the company policy, which would keep
    // the folded prefix ranges out of the B-tree indexes (the role would read and fold every
    // party of its company): the search takes them from their functions, finds what the
    // owner finds in the same order, and reads about as many of the parties' rows.
    void aClerksRoleSearchesThroughTheFoldedIndexes_data()
    {
        // The expected lists include C005 because searchRead names the hidden shop. For c00, C004
        // is missing as inactive and C010 because its code begins with C01.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("surname and first name") << 1 << "Παπ Γιω" << QStringList{"C001"};
        QTest::newRow("one word, several columns") << 1 << "ΠΑΠΑΔ" << QStringList{"C001", "C002", "50%OFF", "C005"};
        QTest::newRow("code") << 1 << "c00" << QStringList{"C001", "C002", "C005", "C007", "C008", "C009"};
        QTest::newRow("cell phone") << 1 << "6944" << QStringList{"C002"};
        QTest::newRow("prefix and a star") << 1 << "παπ*ου" << QStringList{"C001", "C002"};
        QTest::newRow("a supplier by name") << 2 << "παπαδ" << QStringList{"S001"};
    }
    void aClerksRoleSearchesThroughTheFoldedIndexes()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // Null on SQLite, where the second search simply repeats the first on db() and both row
        // counts are 0.
        const std::unique_ptr<Database> role = clerkRole();
        qint64 read = 0, ownerRead = 0;
        QCOMPARE(searchRead(db(), type, text, &ownerRead), expected);
        QCOMPARE(searchRead(role ? *role : db(), type, text, &read), expected);
        // The margin of 100 allows for small differences in the plans, yet is far below the 2,000
        // bulk rows that reading the whole company would add.
        QVERIFY2(read <= ownerRead + 100, qPrintable(QStringLiteral("%1 rows read, the owner %2").arg(read).arg(ownerRead)));
    }

    // A surname and a first name: the surname's range comes from its index's function and is
    // not folded again on its rows, only the first name is (before, every party of the
    // surname's range, the fixture's 2,000 "Όνομα n", had both names folded).
    void surnameAndFirstNameFoldTheFirstNameAlone()
    {
        const std::unique_ptr<Database> role = clerkRole();
        // The role's pointer is null on SQLite and is skipped, so the owner's connection is
        // checked on both engines.
        for (Database *on : {&db(), role.get()}) {
            if (!on)
                continue;
            // The surname part matches all the bulk rows and the first-name part none of them, so
            // the result is empty only if the second condition is really applied.
            QCOMPARE(searchRead(*on, 1, QStringLiteral("όνομα γιω"), nullptr), QStringList{});
            QCOMPARE(searchRead(*on, 1, QStringLiteral("ΠΑΠΑΔΟΠΟΥΛΟΣ γιω"), nullptr), QStringList{QStringLiteral("C001")});
            if (on->engine() != Engine::PostgreSQL)
                continue;
            const QString shops = QStringLiteral("%1,%2,%3").arg(m_a.shop1).arg(m_a.shop2).arg(m_hiddenShop);
            const parties::CustomerSearchSql q = parties::customerSearchSql(on->dialect(), m_a.company, 1, shops, QStringLiteral("όνομα γιω"));
            const QString plan = test::queryPlan(*on, q.sql, q.binds);
            // The folding shows in the plan as translate() over the column. The surname's must be
            // absent, and the first name's, checked next, must be present, which also proves that
            // the plan text shows such expressions at all.
            QVERIFY2(!plan.contains(QLatin1String("translate((customer_lastname)"), Qt::CaseInsensitive), qPrintable(plan));
            QVERIFY2(plan.contains(QLatin1String("translate((customer_firstname)"), Qt::CaseInsensitive), qPrintable(plan));
        }
    }

    // The prefix is the folded text up to the first star, without escapes; the pattern turns each
    // star into a percent sign and ends with one more. So ab*c gives the prefix ab and the pattern
    // ab%c%.
    void patternOfTypedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("plain") << "Άλφα" << "αλφα" << "αλφα%";
        QTest::newRow("star inside") << "ab*c" << "ab" << "ab%c%";
        QTest::newRow("leading star") << "*ab" << "" << "%ab%";
        QTest::newRow("user wildcards escaped") << "5%_\\" << "5%_\\" << "5\\%\\_\\\\%";
    }

    void patternOfTypedText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, prefix);
        QFETCH(QString, pattern);
        const parties::PrefixPattern p = parties::PrefixPattern::of(typed);
        QCOMPARE(p.prefix, prefix);
        QCOMPARE(p.pattern, pattern);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated moc source has to be included here,
// after the class is defined.
KOVIRA_DB_TEST_MAIN(TestCustomerLookup)
#include "tdb_customer_lookup.moc"
