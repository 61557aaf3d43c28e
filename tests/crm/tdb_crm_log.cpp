// The CRM log, its search and the customer remarks against a real database: a new
// activity's starting values, the default-salesman lock (also inside the procedure), the
// latest-date rule of the search with its text, date and id filters, the remarks' open
// list and latest comment, two companies kept apart, the refusals of bad input and the
// balances report's latest contact.
#include "core/model/session/Session.h"
#include "crm/model/CrmLog.h"
#include "crm/model/CrmSearch.h"
#include "crm/model/RemarkBook.h"
#include "crm/procedures/CrmProcedures.h"
#include "database/DbError.h"
#include "finance/procedures/PartyReports.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::crm;
using namespace kovira::test;

namespace {
// Turns a UTF-8 literal into a QString, so Greek text keeps its letters on the way to the database
// and back; the source must stay saved as UTF-8.
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// QtTest calls init() before each test function and again before each data row, so a test starts
// from a new database and may count whole tables. The helpers write fixture rows by plain SQL,
// around the classes under test, and the tests then work through CrmLog, CrmSearch, RemarkBook or
// the report procedure and compare what comes back or what was stored.
class CrmLogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_tdb;
    // The session belongs to co; other exists so that a row crossing from one company to the other
    // shows up in a result.
    CompanyFixture co, other;
    // papa and nikas are in the shop the session may see, hidden is in the same company's second
    // shop, and foreign is a customer of the other company.
    qint64 papa = 0, nikas = 0, hidden = 0, foreign = 0;
    qint64 salesman = 0, salesman2 = 0, foreignSalesman = 0;
    // catA and catB are two rows of CustomersCrmCat2 and cat3 is one of CustomersCrmCat3, so they
    // fill different category columns of an activity; phone and visit are activity types.
    qint64 catA = 0, catB = 0, cat3 = 0, phone = 0, visit = 0;
    // init() sets the fields again for each test. A test that needs another user copies the
    // session and changes the copy.
    Session m_session;

    // Valid only once init() has created the database.
    Database &db() { return m_tdb->db(); }
    // Reads one value as a number, so it also serves to fetch a single id column; a NULL reads as
    // 0.
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }
    // The same for a plain literal, mostly an INSERT with RETURNING, where the value read is the
    // new row's id.
    qint64 id(const char *sql, const Binds &b = {}) { return db().scalar(s(sql), b).toLongLong(); }

    // Gives a user a parameter value. The definition row is written for co whatever user is
    // passed, so the helper suits users of that company.
    void parameter(qint64 user, const char *code, const QString &value)
    {
        // The definition is added only when the company lacks it, so setting the same code twice
        // leaves one row in Parameters.
        if (count(s("SELECT COUNT(*) FROM Parameters WHERE parameter_company_id = :c AND parameter_code = :p"), {{s("c"), co.company}, {s("p"), s(code)}}) == 0)
            db().exec(s("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code) VALUES (:c, 'user', :p)"),
                      {{s("c"), co.company}, {s("p"), s(code)}});
        // The old value goes first, which leaves one value for this user and code.
        db().exec(s("DELETE FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :u AND Security_UserParameter_Code = :c"),
                  {{s("u"), user}, {s("c"), s(code)}});
        db().exec(s("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code, Security_UserParameter_Value1)"
                    " VALUES (:u, :c, :v)"),
                  {{s("u"), user}, {s("c"), s(code)}, {s("v"), value}});
    }

    // An activity written as it stands (the search's fixture).
    qint64 activity(qint64 customer, const QDate &date, const QVariantMap &more = {})
    {
        QStringList cols{s("CustomerCrmApp_Customer_id"), s("CustomerCrmApp_Date")};
        QStringList marks{s(":cu"), s(":d")};
        Binds b{{s("cu"), customer}, {s("d"), date}};
        int i = 0;
        // Name, mark and value are added in the same pass, so they stay in step. With only
        // CustomerCrmApp_Info given, the columns end in CustomerCrmApp_Info, the marks are
        // :cu,:d,:v0 and v0 holds the text.
        for (auto it = more.constBegin(); it != more.constEnd(); ++it, ++i) {
            cols << it.key();
            marks << QStringLiteral(":v%1").arg(i);
            b.add(QStringLiteral("v%1").arg(i), it.value());
        }
        // Both joined lists go into one arg() call, which replaces %1 and %2 in a single pass, so
        // nothing inside the first list can be taken for a place mark.
        return db().scalar(s("INSERT INTO CustomersCrmApps (%1) VALUES (%2) RETURNING CustomerCrmApp_id").arg(cols.join(u','), marks.join(u',')), b)
            .toLongLong();
    }

    // Runs the search as the session's user and returns the activity ids found. Duplicates are
    // kept, so a row returned twice would fail a comparison.
    QList<qint64> found(const criteria::Values &v)
    {
        const ResultSet rs = CrmSearch::run(db(), m_session, v);
        QList<qint64> ids;
        for (int r = 0; r < rs.rowCount(); ++r)
            ids << rs.value(r, s("CustomerCrmApp_id")).toLongLong();
        // Sorting takes the search's own row order out of the comparison; expected lists must
        // therefore be in ascending id order, which is the order of insertion.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // A null progress stands for a remark not yet started and 100 for a completed one; menu is the
    // text by which the open list is ordered.
    qint64 remark(qint64 customer, const QVariant &progress, const char *menu)
    {
        return id("INSERT INTO CustomersComments (CustomerComment_Customer_id, CustomerComment_Progress, CustomerComment_Menu, CustomerComment_Text)"
                  " VALUES (:c, :p, :m, 'Κείμενο') RETURNING CustomerComment_id",
                  {{s("c"), customer}, {s("p"), progress}, {s("m"), s(menu)}});
    }

private Q_SLOTS:
    // Builds the data that the tests share. Several expected values rest on details here, such as
    // the entry time, the percent sign in a name and the shops, so a change here can alter results
    // far below.
    void init()
    {
        m_tdb = std::make_unique<TestDatabase>();
        co = makeCompany(db(), s("Α"), s("A"));
        other = makeCompany(db(), s("Β"), s("B"));
        // The remarks test expects this last name as the author of the latest comment.
        db().exec(s("UPDATE Security_Users SET Security_User_lastname = 'Αλεξίου' WHERE Security_User_id = :u"), {{s("u"), co.user}});
        // The entry date carries a time late in the day on purpose: the date search must find it
        // in a range that ends on 10 March.
        papa = addParty(db(), co.company, co.shop1, 1,
                        {{s("Customer_Lastname"), s("Παπαδόπουλος")}, {s("Customer_Firstname"), s("Νίκος")}, {s("Customer_Code"), s("Π-1")},
                         {s("Customer_DateofEntry"), QDateTime(QDate(2025, 3, 10), QTime(17, 45))}});
        // The percent sign in the last name lets the search show that a typed % is matched as
        // itself.
        nikas = addParty(db(), co.company, co.shop1, 1, {{s("Customer_Lastname"), s("Νίκας 50%")}, {s("Customer_Code"), s("Ν-1")}});
        hidden = addParty(db(), co.company, co.shop2, 1, {{s("Customer_Lastname"), s("Παππάς")}, {s("Customer_Code"), s("Κ-1")}});
        // This last name also starts with Παπα, so a search for ΠΑΠΑ would return a second name if
        // the companies were not kept apart.
        foreign = addParty(db(), other.company, other.shop1, 1, {{s("Customer_Lastname"), s("Παπαδάκης")}, {s("Customer_Code"), s("Ξ-1")}});
        salesman = id("INSERT INTO Salesmen (salesman_Company_ID, salesman_name) VALUES (:c, 'Σταύρου') RETURNING salesman_id", {{s("c"), co.company}});
        salesman2 = id("INSERT INTO Salesmen (salesman_Company_ID, salesman_name) VALUES (:c, 'Ιωάννου') RETURNING salesman_id", {{s("c"), co.company}});
        foreignSalesman = id("INSERT INTO Salesmen (salesman_Company_ID, salesman_name) VALUES (:c, 'Ξένος') RETURNING salesman_id", {{s("c"), other.company}});
        catA = id("INSERT INTO CustomersCrmCat2 (CustomerCrmCat2_Title, CustomerCrmCat2_Color) VALUES ('A', 255) RETURNING CustomerCrmCat2_id");
        catB = id("INSERT INTO CustomersCrmCat2 (CustomerCrmCat2_Title) VALUES ('B') RETURNING CustomerCrmCat2_id");
        // The id is not kept in a member; as this is the only row of its table, a test can fetch
        // it again with MIN.
        const qint64 cat1 = id("INSERT INTO CustomersCrmCat1 (CustomerCrmCat1_Title) VALUES ('Ένα') RETURNING CustomerCrmCat1_id");
        QCOMPARE(cat1 > 0, true);
        cat3 = id("INSERT INTO CustomersCrmCat3 (CustomerCrmCat3_Title) VALUES ('Τρία') RETURNING CustomerCrmCat3_id");
        phone = id("INSERT INTO CustomersCrmAppsTypes (CustomerCrmAppType_Title) VALUES ('Τηλέφωνο') RETURNING CustomerCrmAppType_id");
        visit = id("INSERT INTO CustomersCrmAppsTypes (CustomerCrmAppType_Title) VALUES ('Επίσκεψη') RETURNING CustomerCrmAppType_id");
        grantAllRights(db(), co.user);
        grantAllRights(db(), other.user);
        m_session.Company_ID = int(co.company);
        m_session.User_ID = int(co.user);
        m_session.User_Shop_Id = QString::number(co.shop1);
        // Only the first shop is listed, which is what keeps the customer of the second shop out
        // of the searches.
        m_session.User_Shops2See_Ids = QString::number(co.shop1);
        m_session.online = s("0");
    }

    // ---- the CRM form's log ------------------------------------------------------------

    void newActivityStartsFromTheLatest()
    {
        const qint64 cat1 = id("SELECT MIN(CustomerCrmCat1_id) FROM CustomersCrmCat1");
        activity(papa, QDate(2025, 1, 5), {{s("CustomerCrmApp_CustomerCrmCat2_id"), catB}});
        activity(papa, QDate(2025, 2, 5), {{s("CustomerCrmApp_CustomerCrmCat1_id"), cat1}, {s("CustomerCrmApp_CustomerCrmCat3_id"), cat3}});
        parameter(co.user, "DefaultSalesman_id", QString::number(salesman));
        const CrmLog log(db(), m_session);
        const CrmActivity a = log.fresh(papa, QDate(2026, 4, 1));
        QCOMPARE(a.date, QDate(2026, 4, 1));
        QCOMPARE(a.cat[0], cat1);
        QCOMPARE(a.cat[1], 0); // the older activity's category is not taken
        QCOMPARE(a.cat[2], cat3);
        QCOMPARE(a.cat[3], 0);
        QCOMPARE(a.salesmanId, salesman);
        QCOMPARE(log.activities(papa).value(0, s("CustomerCrmApp_Date")).toDate(), QDate(2025, 2, 5)); // newest first
        // With no earlier activity to copy from, the category starts at 0.
        QCOMPARE(log.fresh(nikas, QDate(2026, 4, 1)).cat[0], 0);
    }

    // A locked user's activity keeps his default salesman whatever the call says; an
    // unlocked one stores the salesman chosen.
    void salesmanLock_data()
    {
        QTest::addColumn<QString>("unlock");
        QTest::addColumn<bool>("locked");
        // The parameter says unlock, so the two columns run opposite: "0" means locked and "1"
        // means free to choose.
        QTest::newRow("locked") << s("0") << true;
        QTest::newRow("unlocked") << s("1") << false;
    }
    void salesmanLock()
    {
        QFETCH(QString, unlock);
        QFETCH(bool, locked);
        parameter(co.user, "DefaultSalesman_id", QString::number(salesman));
        parameter(co.user, "UnlockCRMSalesman", unlock);
        // The crm:: prefix is needed because this test method has the same name and would hide the
        // free function.
        QCOMPARE(crm::salesmanLock(db(), m_session).locked, locked);
        const CrmLog log(db(), m_session);
        CrmActivity a = log.fresh(papa, QDate(2026, 4, 1));
        // The call asks for a salesman other than the default, so the stored value tells whether
        // the lock overruled it.
        a.salesmanId = salesman2;
        QString why;
        // store returns the id of the saved activity, or 0 with the reason in why. The id is put
        // back into a so that the next store edits this row instead of adding one.
        a.id = log.store(a, &why);
        QVERIFY2(a.id > 0, qPrintable(why));
        // Captures a by reference and so reads its id at each call; it must not be called before
        // the first store has set that id.
        const auto stored = [&] {
            return count(s("SELECT CustomerCrmApp_Salesman_id FROM CustomersCrmApps WHERE CustomerCrmApp_id = :i"), {{s("i"), a.id}});
        };
        QCOMPARE(stored(), locked ? salesman : salesman2);
        // An edit by the locked user leaves the stored salesman.
        db().exec(s("UPDATE CustomersCrmApps SET CustomerCrmApp_Salesman_id = :s WHERE CustomerCrmApp_id = :i"), {{s("s"), salesman2}, {s("i"), a.id}});
        // The row now holds salesman2 and the call names the default, the reverse of the first
        // store. A locked edit must therefore leave salesman2, and an unlocked one must write
        // salesman.
        a.salesmanId = salesman;
        a.info = s("δεύτερη");
        QCOMPARE(log.store(a, &why), a.id);
        QCOMPARE(stored(), locked ? salesman2 : salesman);
        // The search of a locked user sees only his own activities.
        QCOMPARE(found({}).size(), locked ? 0 : 1);
    }

    // Each refusal names its reason and writes nothing.
    void activityRefusals_data()
    {
        QTest::addColumn<int>("nextDays");
        QTest::addColumn<bool>("foreignContact");
        QTest::addColumn<QString>("message");
        // With the activity on 10 April, -1 puts the next contact on 9 April, one day too early.
        QTest::newRow("next before date") << -1 << false << texts::nextBeforeDate();
        // The next date, 13 April, is in order here, so the contact is the only reason left to
        // refuse.
        QTest::newRow("another customer's contact") << 3 << true << texts::foreignContact();
    }
    void activityRefusals()
    {
        QFETCH(int, nextDays);
        QFETCH(bool, foreignContact);
        QFETCH(QString, message);
        const CrmLog log(db(), m_session);
        QString why;
        // The contact is made for nikas while the activity below is for papa; the leading 0 is the
        // id of a contact not yet saved.
        const qint64 contact = log.store(CrmContact{0, nikas, s("Μαρία"), {}, {}, {}, {}}, &why);
        QVERIFY2(contact > 0, qPrintable(why));
        CrmActivity a = log.fresh(papa, QDate(2026, 4, 10));
        a.nextDate = a.date.addDays(nextDays);
        a.contactId = foreignContact ? contact : 0;
        QCOMPARE(log.store(a, &why), 0);
        QCOMPARE(why, message);
        // The table was empty before the call, so a count of 0 shows that the refusal came before
        // any write.
        QCOMPARE(count(s("SELECT COUNT(*) FROM CustomersCrmApps")), 0);
        // The same day is allowed.
        a.nextDate = a.date;
        // 0 means no contact. Clearing it lets the row with the foreign contact reach the same-day
        // check as well.
        a.contactId = 0;
        QVERIFY(log.store(a, &why) > 0);
    }

    // Being named as the next contact of one activity is enough to hold a contact back from
    // removal, even when the activity's own contact is another or none.
    void contactInUseIsKept()
    {
        const CrmLog log(db(), m_session);
        QString why;
        const qint64 used = log.store(CrmContact{0, papa, s("Γιώργος"), s("Διευθυντής"), s("210"), {}, s("12")}, &why);
        const qint64 free = log.store(CrmContact{0, papa, s("Ελένη"), {}, {}, {}, {}}, &why);
        CrmActivity a = log.fresh(papa, QDate(2026, 4, 10));
        a.nextContactId = used;
        QVERIFY(log.store(a, &why) > 0);
        QVERIFY(!log.removeContact(used, &why));
        QCOMPARE(why, texts::contactInUse());
        QVERIFY(log.removeContact(free, &why));
        QCOMPARE(log.contacts(papa).rowCount(), 1);
    }

    // ---- the search ---------------------------------------------------------------------

    void searchLatestDate()
    {
        const qint64 old = activity(papa, QDate(2025, 1, 5), {{s("CustomerCrmApp_CustomerCrmCat2_id"), catA}});
        const qint64 one = activity(papa, QDate(2025, 6, 1), {{s("CustomerCrmApp_CustomerCrmCat2_id"), catB}});
        const qint64 two = activity(papa, QDate(2025, 6, 1), {{s("CustomerCrmApp_Info"), s("Ζήτησε προσφορά για 50% έκπτωση")}});
        const qint64 nik = activity(nikas, QDate(2025, 2, 1), {{s("CustomerCrmApp_CustomerCrmCat2_id"), catA}, {s("CustomerCrmApp_CustomerCrmAppType_id"), phone}});
        // The oldest activity is checked by its absence: its id appears in none of the expected
        // lists.
        Q_UNUSED(old);
        QCOMPARE(found({}), (QList<qint64>{one, two, nik})); // two on the latest date: two rows
        criteria::Values v;
        v.setId(s(filter::cat2), catA);
        // papa has catA on 5 January but catB on his latest date, 1 June, so only nikas is left.
        QCOMPARE(found(v), QList<qint64>{nik}); // Παπαδόπουλος had A only before
        // Without this the category filter would stay and narrow the type searches below.
        v.clear();
        v.setId(s(filter::type), visit);
        // No activity here has the type visit, and a filter without a match gives an empty result,
        // not an unfiltered one.
        QVERIFY(found(v).isEmpty());
        v.setId(s(filter::type), phone);
        QCOMPARE(found(v), QList<qint64>{nik});
    }

    void searchTexts_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("who"); // the customers found by last name, sorted
        QTest::newRow("text inside the notes") << s(filter::text) << s("προσφορά") << s("Παπαδόπουλος");
        QTest::newRow("text, other case and no accents") << s(filter::text) << s("ΠΡΟΣΦΟΡΑ") << s("Παπαδόπουλος");
        QTest::newRow("text 50% literally") << s(filter::text) << s("50%") << s("Παπαδόπουλος");
        // As a LIKE pattern, 5_% would match the notes' "50%", with _ standing for the 0; an empty
        // result shows that both signs are taken literally.
        QTest::newRow("text 5_% is no pattern") << s(filter::text) << s("5_%") << QString();
        QTest::newRow("last name from its start") << s(filter::lastname) << s("ΠΑΠΑ") << s("Παπαδόπουλος");
        // The notes are searched anywhere in the text, but a last name only from its first letter,
        // so an inner part finds nobody.
        QTest::newRow("last name not inside") << s(filter::lastname) << s("δόπουλος") << QString();
        QTest::newRow("last name 50% literally") << s(filter::lastname) << s("Νίκας 50%") << s("Νίκας 50%");
        // As a pattern this would match every name ending in πουλος, papa's included.
        QTest::newRow("last name % is no wildcard") << s(filter::lastname) << s("%πουλος") << QString();
        QTest::newRow("last name _ is no wildcard") << s(filter::lastname) << s("_απα") << QString();
    }
    // All four customers get an activity, and the hidden and foreign ones hold the searched words
    // too, so a search that ignored shop or company would return extra names.
    void searchTexts()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, who);
        activity(papa, QDate(2025, 6, 1), {{s("CustomerCrmApp_Info"), s("Ζήτησε Προσφορά για 50% έκπτωση")}});
        activity(nikas, QDate(2025, 6, 2), {{s("CustomerCrmApp_Info"), s("Κλήση")}});
        activity(hidden, QDate(2025, 6, 2), {{s("CustomerCrmApp_Info"), s("Προσφορά 50%")}}); // a shop the user may not see
        activity(foreign, QDate(2025, 6, 2), {{s("CustomerCrmApp_Info"), s("Προσφορά 50%")}}); // company 2
        criteria::Values v;
        v.setText(control, typed);
        const ResultSet rs = CrmSearch::run(db(), m_session, v);
        QStringList names;
        for (int r = 0; r < rs.rowCount(); ++r)
            names << rs.value(r, s("Customer_Lastname")).toString();
        // The names are sorted and joined to compare with one string; no rows give an empty
        // string, which compares equal to the null QString of the data rows.
        names.sort();
        QCOMPARE(names.join(u','), who);
    }

    // A range ending on a day includes that whole day, also for a column with a time in it;
    // a range with one end only adds nothing.
    void searchDates_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QDate>("lo");
        QTest::addColumn<QDate>("hi");
        QTest::addColumn<int>("rows");
        // papa's activity is on 1 June and counts, as the end day is included; that of nikas is on
        // 2 June and does not, so one row remains.
        QTest::newRow("activity on the last day") << s(filter::dateFrom) << s(filter::dateTo) << QDate(2025, 5, 1) << QDate(2025, 6, 1) << 1;
        QTest::newRow("activity after the range") << s(filter::dateFrom) << s(filter::dateTo) << QDate(2025, 5, 1) << QDate(2025, 5, 31) << 0;
        // If the single end were applied, 31 May would shut out both activities of June; two rows
        // show that it was ignored.
        QTest::newRow("activity, one end only") << s(filter::dateFrom) << s(filter::dateTo) << QDate() << QDate(2025, 5, 31) << 2;
        // Compared with midnight at the start of 10 March, 17:45 would already be too late, so the
        // range has to reach to the end of its last day.
        QTest::newRow("entry at 17:45 of the last day") << s(filter::entryFrom) << s(filter::entryTo) << QDate(2025, 3, 1) << QDate(2025, 3, 10) << 1;
        QTest::newRow("entry, the day before") << s(filter::entryFrom) << s(filter::entryTo) << QDate(2025, 3, 1) << QDate(2025, 3, 9) << 0;
        // A range of one day finds that day. The activity of nikas has no next date and so is not
        // in the result.
        QTest::newRow("next contact") << s(filter::nextFrom) << s(filter::nextTo) << QDate(2025, 7, 1) << QDate(2025, 7, 1) << 1;
    }
    void searchDates()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QDate, lo);
        QFETCH(QDate, hi);
        QFETCH(int, rows);
        activity(papa, QDate(2025, 6, 1), {{s("CustomerCrmApp_NextAppDate"), QDate(2025, 7, 1)}});
        activity(nikas, QDate(2025, 6, 2));
        criteria::Values v;
        v.setDays(from, lo, hi);
        QCOMPARE(found(v).size(), rows);
    }

    // ---- the remarks ----------------------------------------------------------------------

    void remarksOpenAndLatest()
    {
        const qint64 open = remark(papa, QVariant(), "Αποθήκη");
        const qint64 half = remark(nikas, 50, "Πωλήσεις");
        const qint64 done = remark(papa, 100, "Αγορές");
        remark(foreign, QVariant(), "Ξένη");
        const qint64 state = id("INSERT INTO CustomersCommentsTypes (CustomerCommentType_Title, CustomerCommentType_Color) VALUES ('Σε εξέλιξη', 65280)"
                                " RETURNING CustomerCommentType_id");
        // Both comments get the same time, so the time alone cannot decide which is the latest and
        // the rule for ties is put to the test.
        const QDateTime at(QDate(2025, 5, 1), QTime(10, 0));
        for (const char *text : {"πρώτο", "δεύτερο"})
            db().exec(s("INSERT INTO CustomersCommentsDetails (CustomerCommentDetail_CustomerComment_id, CustomerCommentDetail_User_id,"
                        " CustomerCommentDetail_Text, CustomerCommentDetail_CustomersTypes_id, CustomerCommentDetail_DateTime) VALUES (:r, :u, :t, :s, :at)"),
                      {{s("r"), half}, {s("u"), co.user}, {s("t"), s(text)}, {s("s"), state}, {s("at"), at}});
        const RemarkBook book(db(), m_session);
        // Keeps the row order, unlike found(), because the order by menu is part of what is
        // checked.
        const auto ids = [](const ResultSet &rs) {
            QList<qint64> out;
            for (int r = 0; r < rs.rowCount(); ++r)
                out << rs.value(r, s("CustomerComment_id")).toLongLong();
            return out;
        };
        ResultSet rs = book.remarks(false);
        QCOMPARE(ids(rs), (QList<qint64>{open, half})); // by menu; the completed and company 2's left out
        QVERIFY(rs.value(0, s("CustomerComment_LatestText")).isNull());
        QVERIFY(rs.value(0, s("CustomerComment_LatestType")).isNull());
        QVERIFY(rs.value(0, s("CustomerComment_LatestUser")).isNull());
        QCOMPARE(rs.value(1, s("CustomerComment_LatestText")).toString(), s("δεύτερο")); // same time: the later id
        QCOMPARE(rs.value(1, s("CustomerComment_LatestType")).toString(), s("Σε εξέλιξη"));
        QCOMPARE(rs.value(1, s("CustomerComment_LatestUser")).toString(), s("Αλεξίου"));
        // In order of menu, Αγορές comes before Αποθήκη and Πωλήσεις. The completed remark was
        // written last but is listed first, which rules out an order by id.
        QCOMPARE(ids(book.remarks(true)), (QList<qint64>{done, open, half}));
        const ResultSet thread = book.thread(half);
        QCOMPARE(thread.rowCount(), 2);
        // The thread runs the other way from the latest comment: the earlier entered one comes
        // first.
        QCOMPARE(thread.value(0, s("CustomerCommentDetail_Text")).toString(), s("πρώτο"));
        QCOMPARE(thread.value(0, s("CustomerCommentType_Color")).toInt(), 65280);
    }

    void commentAuthorAndDelete()
    {
        const qint64 r = remark(papa, QVariant(), "Αποθήκη");
        const RemarkBook book(db(), m_session);
        QString why;
        // Two seconds of slack on each side keep the check from failing over a rounded time or a
        // small difference between clocks.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
        const qint64 c = book.addComment(r, s("Το είδαμε"), 0, &why);
        QVERIFY2(c > 0, qPrintable(why));
        // addComment is given no user, so the author stored must come from the session.
        QCOMPARE(count(s("SELECT CustomerCommentDetail_User_id FROM CustomersCommentsDetails WHERE CustomerCommentDetail_id = :c"), {{s("c"), c}}),
                 co.user);
        const QDateTime when = db().scalar(s("SELECT CustomerCommentDetail_DateTime FROM CustomersCommentsDetails WHERE CustomerCommentDetail_id = :c"),
                                           {{s("c"), c}})
                                   .toDateTime();
        QVERIFY(when >= before && when <= QDateTime::currentDateTime().addSecs(2));
        // Text of spaces only counts as empty and is refused with 0.
        QCOMPARE(book.addComment(r, s("  "), 0, &why), 0);
        QCOMPARE(why, texts::emptyComment());
        // Another user's comment stays.
        const qint64 second = id("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                 " Security_User_lastname, Security_User_shop_id) VALUES (:c, 'b', 'x', 'Βασιλείου', :s) RETURNING Security_User_id",
                                 {{s("c"), co.company}, {s("s"), co.shop1}});
        grantAllRights(db(), second);
        // Only the user differs in the copy; company and shops stay the same, so authorship is
        // what separates the two sessions.
        Session theirs = m_session;
        theirs.User_ID = int(second);
        QVERIFY(!RemarkBook(db(), theirs).removeComment(c, &why));
        QCOMPARE(why, texts::notAuthor());
        QCOMPARE(RemarkBook(db(), theirs).updateComment(c, r, s("άλλο"), 0, &why), 0);
        QVERIFY(book.removeComment(c, &why));
        // The count is also proof that the blank comment above left no row behind.
        QCOMPARE(count(s("SELECT COUNT(*) FROM CustomersCommentsDetails")), 0);
    }

    // ---- two companies --------------------------------------------------------------------

    void otherCompanyRefused()
    {
        const qint64 theirActivity = activity(foreign, QDate(2025, 6, 1));
        const qint64 theirContact = id("INSERT INTO CustomersCrmContacts (CustomerCrmContact_Customer_id, CustomerCrmContact_Name) VALUES (:c, 'Ξ')"
                                       " RETURNING CustomerCrmContact_id", {{s("c"), foreign}});
        const qint64 theirRemark = remark(foreign, QVariant(), "Ξένη");
        // The comment is signed by the session's own user, so the author rule alone would let him
        // remove it; the refusal below has to come from the customer's company.
        const qint64 theirComment = id("INSERT INTO CustomersCommentsDetails (CustomerCommentDetail_CustomerComment_id, CustomerCommentDetail_User_id,"
                                       " CustomerCommentDetail_Text, CustomerCommentDetail_DateTime) VALUES (:r, :u, 'ξ', :at) RETURNING CustomerCommentDetail_id",
                                       {{s("r"), theirRemark}, {s("u"), co.user}, {s("at"), QDateTime(QDate(2025, 1, 1), QTime(9, 0))}});
        // Counts the rows of the three tables, so that a row added or removed by a refused call
        // shows up at the end.
        const auto snapshot = [&] {
            return QList<qint64>{count(s("SELECT COUNT(*) FROM CustomersCrmApps")), count(s("SELECT COUNT(*) FROM CustomersCrmContacts")),
                                 count(s("SELECT COUNT(*) FROM CustomersCommentsDetails"))};
        };
        const QList<qint64> before = snapshot();
        const CrmLog log(db(), m_session);
        const RemarkBook book(db(), m_session);
        QString why;
        CrmActivity a = log.fresh(foreign, QDate(2026, 1, 1));
        QCOMPARE(log.store(a, &why), 0);
        QVERIFY(!why.isEmpty());
        // Starts again with an own customer, so the salesman is the only foreign part of this
        // attempt.
        a = log.fresh(papa, QDate(2026, 1, 1));
        a.salesmanId = foreignSalesman;
        QCOMPARE(log.store(a, &why), 0);
        // Clearing the salesman leaves the foreign id as the only reason for the next refusal.
        a.salesmanId = 0;
        a.id = theirActivity; // their activity under our customer
        QCOMPARE(log.store(a, &why), 0);
        QCOMPARE(log.store(CrmContact{0, foreign, s("Κ"), {}, {}, {}, {}}, &why), 0);
        // Here the customer is ours but the id is that of their contact: an edit must not move it
        // over to our customer.
        QCOMPARE(log.store(CrmContact{theirContact, papa, s("Κ"), {}, {}, {}, {}}, &why), 0);
        QCOMPARE(book.addComment(theirRemark, s("σχόλιο"), 0, &why), 0);
        QVERIFY(!why.isEmpty());
        QVERIFY(!log.removeActivity(theirActivity, &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(!log.removeContact(theirContact, &why));
        QVERIFY(!book.removeComment(theirComment, &why));
        QVERIFY(!why.isEmpty());
        QCOMPARE(snapshot(), before);
        // Reading another company's rows gives an empty result.
        QCOMPARE(log.activities(foreign).rowCount(), 0);
        QCOMPARE(book.thread(theirRemark).rowCount(), 0);
        QVERIFY(found({}).isEmpty());
    }

    // ---- the balances report ----------------------------------------------------------------

    void balancesShowTheLatestContact()
    {
        db().exec(s("UPDATE Customers SET Customer_balance = 10 WHERE Customer_id IN (:a, :b)"), {{s("a"), papa}, {s("b"), nikas}});
        for (qint64 c : {papa, nikas})
            db().exec(s("INSERT INTO CustomersStorages (CustomerStorage_company_id, CustomerStorage_customer_id, CustomerStorage_ShopStorage_id,"
                        " CustomerStorage_Customer_Balance) VALUES (:co, :c, :st, 10)"),
                      {{s("co"), co.company}, {s("c"), c}, {s("st"), co.storage1}});
        activity(papa, QDate(2025, 1, 5), {{s("CustomerCrmApp_CustomerCrmAppType_id"), visit}});
        activity(papa, QDate(2025, 6, 1), {{s("CustomerCrmApp_CustomerCrmAppType_id"), visit}});
        activity(papa, QDate(2025, 6, 1), {{s("CustomerCrmApp_CustomerCrmAppType_id"), phone}});
        // Dated later than any activity of papa, so a report that did not tie activities to their
        // customer would show September.
        activity(foreign, QDate(2025, 9, 1), {{s("CustomerCrmApp_CustomerCrmAppType_id"), visit}});
        const ResultSet rs = proc::Report_BalanceCustomer(db(), {.User_id = co.user, .Customer_Type = 1, .ShopStorage_ID = QString::number(co.storage1),
                                                                 .BalanceType = 1})
                                 .resultSet(0);
        // papa has two activities on his latest date, yet he must appear once; a plain join on
        // that date would give three rows.
        QCOMPARE(rs.rowCount(), 2);
        for (int r = 0; r < rs.rowCount(); ++r) {
            // The row is recognised by its customer id, so the test does not depend on the
            // report's order.
            if (rs.value(r, s("Customer_id")).toLongLong() == papa) {
                QCOMPARE(rs.value(r, s("CustomerCrmApp_date")).toDate(), QDate(2025, 6, 1));
                QCOMPARE(rs.value(r, s("CustomerCrmApp_Type")).toString(), s("Τηλέφωνο")); // of the two, the later entered
            } else {
                QVERIFY(rs.value(r, s("CustomerCrmApp_date")).isNull());
                QVERIFY(rs.value(r, s("CustomerCrmApp_Type")).isNull());
            }
        }
    }
};

// The .moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the meta-object code would be missing at link time.
KOVIRA_DB_TEST_MAIN(CrmLogTest)
#include "tdb_crm_log.moc"
