// The catalogue, salesmen, employees and branch lists on two companies: each company sees
// only its own rows; salesman commissions fill and delete; time records are checked
// before they are stored; branches are found by each criterion and open their customer.
#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "reference/model/catalog/BranchSearch.h"
#include "reference/model/catalog/CatalogTables.h"
#include "reference/model/catalog/EmployeeTimes.h"
#include "reference/ui/catalog/CatalogForms.h"
#include "reference/ui/catalog/PeopleForms.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QPushButton>

using namespace kovira;
using namespace kovira::reference;
using namespace kovira::reference::catalog;

namespace {

// Every message box shown, answered with `answer` ("ΝΑΙ", "ΟΧΙ" or "Συνέχεια").
using Boxes = test::forms::LabelBoxes;

} // namespace

// Checks the catalogue's searches, stored calls and forms against two companies seeded with nearly
// the same rows, so that a lost company filter shows as a wrong count or id. initTestCase seeds
// the database once and keeps company A's ids for the slots that follow. The slots share that
// database and Qt Test runs them in declaration order, so a row left behind by one slot is seen by
// the next. The first list counts therefore hold only while they run before the slots that add
// rows, and several slots undo their own changes for the same reason.
class TestCatalog : public QObject, test::forms::LoggedIn {
    Q_OBJECT
    test::CompanyFixture m_a, m_b;
    qint64 m_salesmanA = 0, m_employeeA = 0, m_typeA = 0, m_customerA = 0;

    // Also used with INSERT ... RETURNING, so a call may write a row and hand back its key, not
    // just read one.
    qint64 id(const QString &sql, const Binds &binds) { return db().scalar(sql, binds).toLongLong(); }
    // Built from the session on each call. A test that plays the other company copies the result
    // and changes companyId in the copy, which leaves the session itself alone.
    Scope scopeA() { return Scope::fromSession(m_session); }

    // Created as the menu creates them, not shown.
    template<class Form> std::unique_ptr<Form> open(const char *className) { return test::forms::createForm<Form>(QString::fromLatin1(className)); }

private Q_SLOTS:
    // Gives both companies the same set of rows, then adds extra branches for company A only.
    // Login comes last, once the rows exist and the session fields are set.
    void initTestCase()
    {
        Database &d = newDatabase();
        m_a = test::makeCompany(d, QStringLiteral("Άλφα"), QStringLiteral("A"));
        m_b = test::makeCompany(d, QStringLiteral("Βήτα"), QStringLiteral("B"));
        // Rights go to company A's user only, under form names that differ from the registered
        // class names: there is no leading T here, as in manufacturers_form against
        // Tmanufacturers_form.
        for (const char *form : {"manufacturers_form", "ProductCategories_form", "Chars_form", "ProductsTables_form", "Salesmen_Edit_Form", "Employees_Form"})
            test::grantFormRights(d, m_a.user, QString::fromLatin1(form), {QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")});
        // Equal titles in both companies are deliberate test data: a list that leaked would show
        // two manufacturers instead of one, or four categories instead of two.
        for (const test::CompanyFixture *f : {&m_a, &m_b}) {
            const Binds c{{QStringLiteral("c"), f->company}, {QStringLiteral("s"), f->shop1}, {QStringLiteral("st"), f->storage1}};
            const qint64 man = d.scalar(QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name, manufacturer_isActive)"
                                                       " VALUES (:c, 'Essilor', 1) RETURNING manufacturer_id"),
                                        c)
                                   .toLongLong();
            // The insert names no company; the type belongs to one only through its manufacturer,
            // which is why the manufacturer's key is fetched first.
            const qint64 type = d.scalar(QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title,"
                                                        " ManufacturerType_Category, ManufacturerType_isActive) VALUES (:m, 'Varilux', 'Οργανικά', 1)"
                                                        " RETURNING ManufacturerType_id"),
                                         {{QStringLiteral("m"), man}})
                                  .toLongLong();
            // These two categories are what the first commission fill later counts as 2.
            d.exec(QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, 'Σκελετοί')"), c);
            d.exec(QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, 'Φακοί')"), c);
            d.exec(QStringLiteral("INSERT INTO Chars (Char_CharBasic_id, Char_Company_ID, Char_Title) VALUES (1, :c, 'Χρώμα')"), c);
            const qint64 sm = d.scalar(QStringLiteral("INSERT INTO Salesmen (salesman_Company_ID, salesman_shop_id, salesman_code, salesman_name, salesman_order)"
                                                      " VALUES (:c, :s, '01', 'Παπαδόπουλος', 1) RETURNING salesman_id"),
                                       c)
                                 .toLongLong();
            const qint64 emp = d.scalar(QStringLiteral("INSERT INTO Employees (Employee_Company_id, Employee_Shop_id, Employee_LastName, Employee_isActive)"
                                                       " VALUES (:c, :s, 'Γεωργίου', 1) RETURNING Employee_id"),
                                        c)
                                  .toLongLong();
            // This record is at storage1 on 5 March 2024. A later test searches the same employee
            // and day, and stays apart from this row by using storage2. The record also keeps the
            // employee from being deleted in the last slot.
            d.exec(QStringLiteral("INSERT INTO EmployeesTransactions (EmployeeTransaction_Company_id, EmployeeTransaction_Storage_id, EmployeeTransaction_Employee_id,"
                                  " EmployeeTransaction_Date, EmployeeTransaction_Hours) VALUES (:c, :st, :e, :day, 8)"),
                   {{QStringLiteral("c"), f->company}, {QStringLiteral("st"), f->storage1}, {QStringLiteral("e"), emp},
                    {QStringLiteral("day"), QDateTime(QDate(2024, 3, 5), QTime(0, 0))}});
            // The fourth argument tells the kind of party: 1 for this customer, 2 for the supplier
            // added further down. The branch search lists branches of the first kind only.
            const qint64 cust = test::addParty(d, f->company, f->shop1, 1, {{QStringLiteral("Customer_Lastname"), QStringLiteral("Πελάτης")}});
            d.exec(QStringLiteral("INSERT INTO Branches (Branch_Customer_id, Branch_Address, Branch_District, Branch_City, Branch_zipcode)"
                                  " VALUES (:k, 'Ερμού 5', 'Κέντρο', 'Θεσσαλονίκη', '54624')"),
                   {{QStringLiteral("k"), cust}});
            if (f == &m_a) {
                m_salesmanA = sm;
                m_employeeA = emp;
                m_typeA = type;
                m_customerA = cust;
                // A second branch in another city and a supplier's branch that is never found.
                d.exec(QStringLiteral("INSERT INTO Branches (Branch_Customer_id, Branch_Address, Branch_District, Branch_City, Branch_zipcode)"
                                      " VALUES (:k, 'Πατησίων 10', 'Κυψέλη', 'Αθήνα', '11257')"),
                       {{QStringLiteral("k"), cust}});
                // The supplier's branch shares its street name and city with the customer's first
                // branch. If the search ignored the kind of party, "ερμ" and "θε" would each find
                // one row too many.
                const qint64 supplier = test::addParty(d, f->company, f->shop1, 2, {{QStringLiteral("Customer_Lastname"), QStringLiteral("Προμηθευτής")}});
                d.exec(QStringLiteral("INSERT INTO Branches (Branch_Customer_id, Branch_Address, Branch_City) VALUES (:k, 'Ερμού 9', 'Θεσσαλονίκη')"),
                       {{QStringLiteral("k"), supplier}});
            }
        }
        m_session.Username = QStringLiteral("admin_A");
        m_session.Program_ID = 2;
        logIn(m_a);
    }

    // Pairs with the logIn at the end of initTestCase.
    void cleanupTestCase() { logOut(); }

    // Names are looked up as strings, so a form that was never registered shows up only at run
    // time. The name is passed as the failure message, and the check stops at the first one
    // missing.
    void formsAreRegisteredUnderTheMenuNames()
    {
        for (const char *name : {"Tmanufacturers_form", "TProductCategories_form", "TChars_form", "TProductsTables_form", "Tsalesmen_form",
                                 "Tsalesmen_edit_form", "TEmployees_form", "TDirectEmployeeTransaction_Form", "TEmployeesTransactions_edit_form",
                                 "TYpokatastimataAdvSearch_form", "TEmployeesGroups_form"})
            QVERIFY2(FormRegistry::global().has(QString::fromLatin1(name)), name);
    }

    // Must run before the slots that add categories and time records, because the counts are
    // exactly the seeded ones.
    void everyListShowsOnlyTheCompanysRows()
    {
        auto man = open<Tmanufacturers_form>("Tmanufacturers_form");
        QCOMPARE(man->manufacturers()->rowCount(), 1);
        QCOMPARE(man->types()->rowCount(), 1);
        // The id is compared as well as the count, since a list showing company B's single row in
        // place of company A's would also have a count of 1.
        QCOMPARE(man->types()->id(0), m_typeA);
        auto cats = open<TProductCategories_form>("TProductCategories_form");
        QCOMPARE(cats->table()->rowCount(), 2);
        auto chars = open<TChars_form>("TChars_form");
        QCOMPARE(chars->groups()->rowCount(), 1);
        auto sales = open<Tsalesmen_form>("Tsalesmen_form");
        QCOMPARE(sales->salesmen()->rowCount(), 1);
        QCOMPARE(sales->salesmen()->id(0), m_salesmanA);
        auto emps = open<TEmployees_form>("TEmployees_form");
        QCOMPARE(emps->employees()->rowCount(), 1);
        QCOMPARE(emps->employees()->id(0), m_employeeA);
        // Empty criteria mean no restriction beyond the company. The query comes back by reference
        // and is not owned here, so it is finished after reading to release its result.
        QSqlQuery &q = searchTimeRecords(db(), scopeA(), {});
        int records = 0;
        while (q.next())
            ++records;
        q.finish();
        QCOMPARE(records, 1);
        // Company A has three branches, two of the customer and one of the supplier, and company B
        // has one more; only the customer's two may appear.
        QSqlQuery &b = searchBranches(db(), scopeA(), {});
        int branches = 0;
        while (b.next())
            ++branches;
        b.finish();
        QCOMPARE(branches, 2); // the supplier's branch and company B's are not listed
        // The optical lists are shared: a row typed in one company is seen by all.
        auto tables = open<TProductsTables_form>("TProductsTables_form");
        QCOMPARE(tables->tableCount(), 13);
        QCOMPARE(tables->currentTable(), 0);
    }

    // Passes company B's ids together with company A's scope or user, and expects either a count
    // of zero or an exception.
    void writesNeverReachAnotherCompanysRows()
    {
        Scope b = scopeA();
        b.companyId = m_b.company;
        // Company B's salesman is not filled from company A.
        const qint64 salesmanB = id(QStringLiteral("SELECT salesman_id FROM Salesmen WHERE salesman_Company_ID = :c"), {{QStringLiteral("c"), m_b.company}});
        // Company A has two categories for which this salesman has no commission, so a result of 0
        // can only come from rejecting the salesman, not from having nothing to add.
        QCOMPARE(fillCategoryCommissions(db(), scopeA(), salesmanB), 0);
        // A salesman of another company raises DbError, whereas one of the own company that is
        // still referenced gives a return value of -1.
        QVERIFY_THROWS_EXCEPTION(DbError, db().call(QStringLiteral("Delete_Salesman"), {{QStringLiteral("@User_id"), m_a.user}, {QStringLiteral("@Salesman_id"), salesmanB}}));
        const qint64 manB = id(QStringLiteral("SELECT manufacturer_id FROM ProductsManufacturers WHERE manufacturer_company_id = :c"), {{QStringLiteral("c"), m_b.company}});
        // Manufacturer B has one active type, so zero changed rows shows that the scope was
        // applied and not that there was nothing to change.
        QCOMPARE(setManufacturerTypesActive(db(), scopeA(), manB, false), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Salesmen WHERE salesman_id = :s"), {{QStringLiteral("s"), salesmanB}}), 1);
    }

    // A fill returns the number of rows it added. With two categories it gives 2, then 0 when
    // repeated, then 1 after a third category is inserted, for 3 rows in all.
    void commissionFillAddsOnlyMissingRowsAndDeleteRemovesOne()
    {
        const Binds s{{QStringLiteral("s"), m_salesmanA}};
        const QString rows = QStringLiteral("SELECT COUNT(*) FROM SalesmenCategoriesCommissions WHERE SalesmanCategoryCommission_Salesman_id = :s");
        QCOMPARE(fillCategoryCommissions(db(), scopeA(), m_salesmanA), 2);
        QCOMPARE(fillCategoryCommissions(db(), scopeA(), m_salesmanA), 0);
        // This category is not removed at the end, so company A has three categories from here on,
        // and later slots that fill commissions see them all.
        db().exec(QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, 'Ηλίου')"),
                  {{QStringLiteral("c"), m_a.company}});
        QCOMPARE(fillCategoryCommissions(db(), scopeA(), m_salesmanA), 1);
        QCOMPARE(count(rows, s), 3);
        QCOMPARE(fillTypeCommissions(db(), scopeA(), m_salesmanA), 1);
        QCOMPARE(fillTypeCommissions(db(), scopeA(), m_salesmanA), 0);

        // Through the list: the fill button, then a delete answered "ΝΑΙ".
        auto form = open<Tsalesmen_form>("Tsalesmen_form");
        QCOMPARE(form->categoryCommissions()->rowCount(), 3);
        QCOMPARE(form->typeCommissions()->rowCount(), 1);
        QCOMPARE(form->typesGrid()->displayText(0, QStringLiteral("ManufacturerType_Title")), QStringLiteral("Varilux"));
        QCOMPARE(form->typesGrid()->displayText(0, QStringLiteral("manufacturer_name")), QStringLiteral("Essilor"));
        Boxes boxes;
        boxes.answer = QStringLiteral("ΝΑΙ");
        // The delete works on the focused row, so the focus has to be set before the call.
        form->categoriesGrid()->setFocusedRow(0);
        form->deleteCategoryCommission();
        QVERIFY(boxes.saw(QStringLiteral("Η διαγραφή της εγγραφής ολοκληρώθηκε με επιτυχία.")));
        // Both the database and the form's own table are counted, since a delete that did not
        // refresh the list would pass the first check and fail the second.
        QCOMPARE(count(rows, s), 2);
        QCOMPARE(form->categoryCommissions()->rowCount(), 2);
        // Only the row just deleted is missing, so the fill brings the count from 2 back to 3.
        form->fillCategories();
        QCOMPARE(form->categoryCommissions()->rowCount(), 3);
    }

    // Delete_Salesman returns -1 while another table refers to the salesman and 1 once he is
    // deleted.
    void salesmanInADocumentIsNotDeleted()
    {
        const qint64 other = id(QStringLiteral("INSERT INTO Salesmen (salesman_Company_ID, salesman_shop_id, salesman_code, salesman_name)"
                                               " VALUES (:c, :s, '02', 'Νικολάου') RETURNING salesman_id"),
                                {{QStringLiteral("c"), m_a.company}, {QStringLiteral("s"), m_a.shop1}});
        // Gives the salesman commission rows first; without them the final count of zero would
        // prove nothing about the delete removing them.
        fillCategoryCommissions(db(), scopeA(), other);
        // The table exists only within this test, so it stands for a document the delete has not
        // been told about by the caller. It must be dropped before the second call, which would
        // otherwise be refused too.
        db().exec(QStringLiteral("CREATE TABLE TestDocs (Doc_id INTEGER, Doc_Salesman_id INTEGER)"));
        db().exec(QStringLiteral("INSERT INTO TestDocs VALUES (1, :s)"), {{QStringLiteral("s"), other}});
        const Params p{{QStringLiteral("@User_id"), m_a.user}, {QStringLiteral("@Salesman_id"), other}};
        QCOMPARE(db().call(QStringLiteral("Delete_Salesman"), p).returnValue, -1);
        db().exec(QStringLiteral("DROP TABLE TestDocs"));
        QCOMPARE(db().call(QStringLiteral("Delete_Salesman"), p).returnValue, 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SalesmenCategoriesCommissions WHERE SalesmanCategoryCommission_Salesman_id = :s"),
                       {{QStringLiteral("s"), other}}),
                 0);
    }

    // Code "01" belongs to the seeded salesman. An empty code is not treated as a duplicate, so
    // salesmen without a code are accepted.
    void duplicateSalesmanCodeIsRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the code of another salesman") << "01" << true;
        QTest::newRow("a new code") << "77" << false;
        QTest::newRow("no code") << "" << false;
    }
    // The new row is checked while it is still only in the loaded table. A refused row is never
    // stored and needs no cleaning up.
    void duplicateSalesmanCodeIsRefused()
    {
        QFETCH(QString, code);
        QFETCH(bool, refused);
        ScopedTable t(db(), scopeA(), salesmenSpec());
        t.load();
        const int row = t.insertRow();
        t.setValue(row, QStringLiteral("salesman_code"), code);
        t.setValue(row, QStringLiteral("salesman_shop_id"), m_a.shop1);
        const QString problem = salesmenProblem(db(), scopeA(), t);
        QCOMPARE(problem.isEmpty(), !refused);
        if (!refused) {
            t.store();
            // The stored call runs only if deleteScopedRow returns false. Either way the row must
            // go, because later slots rely on company A having a single salesman.
            QVERIFY(deleteScopedRow(db(), t, t.id(row)) || db().call(QStringLiteral("Delete_Salesman"), {{QStringLiteral("@User_id"), m_a.user}, {QStringLiteral("@Salesman_id"), t.id(row)}}).returnValue == 1);
        }
    }

    // The employee column is a flag, not an id: the test replaces 1 with the seeded employee. The
    // value 0.004 is above zero but comes to 0.00 at two decimals, so it counts as no hours, while
    // -2 has a message of its own.
    void timeRecordChecks_data()
    {
        QTest::addColumn<qint64>("employee");
        QTest::addColumn<double>("hours");
        QTest::addColumn<bool>("storage");
        QTest::addColumn<bool>("date");
        QTest::addColumn<QString>("problem");
        QTest::newRow("no employee") << qint64(0) << 8.0 << true << true << noEmployeeText();
        QTest::newRow("no hours") << qint64(1) << 0.0 << true << true << noHoursText();
        QTest::newRow("hours that round to none") << qint64(1) << 0.004 << true << true << noHoursText();
        QTest::newRow("negative hours") << qint64(1) << -2.0 << true << true << negativeHoursText();
        QTest::newRow("no storage") << qint64(1) << 8.0 << false << true << noStorageText();
        QTest::newRow("no date") << qint64(1) << 8.0 << true << false << noDateText();
        // Every field is wrong here, so the expected text fixes which check comes first.
        QTest::newRow("employee checked before hours") << qint64(0) << -2.0 << false << false << noEmployeeText();
        QTest::newRow("a full record") << qint64(1) << 7.5 << true << true << QString();
    }
    // Runs each record through the check alone and then through the store, which must refuse the
    // same records with the same text.
    void timeRecordChecks()
    {
        QFETCH(qint64, employee);
        QFETCH(double, hours);
        QFETCH(bool, storage);
        QFETCH(bool, date);
        QFETCH(QString, problem);
        TimeRecord r;
        r.employeeId = employee ? m_employeeA : 0;
        r.hours = hours;
        r.storageId = storage ? m_a.storage1 : 0;
        // Without a date, the field keeps its default, an invalid QDateTime.
        if (date)
            r.when = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
        QCOMPARE(timeRecordProblem(r), problem);
        // Counted before each store because the table already holds the seeded record and any
        // record stored by an earlier slot.
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM EmployeesTransactions"));
        bool thrown = false;
        // The store must repeat the check itself, so a caller that skips timeRecordProblem still
        // cannot write a bad record; the problem text arrives as the DbError message.
        try {
            storeTimeRecord(db(), scopeA(), r);
        } catch (const DbError &e) {
            thrown = true;
            QCOMPARE(e.message(), problem);
        }
        QCOMPARE(thrown, !problem.isEmpty());
        // The one full record stays in the table, at storage1 on the same day as the seeded one.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EmployeesTransactions")), before + (problem.isEmpty() ? 1 : 0));
    }

    // Stores a record, reads it back, changes it and stores it again, then searches for it by day.
    void storedTimeRecordKeepsDayTimeAndCreation()
    {
        TimeRecord r;
        r.employeeId = m_employeeA;
        r.hours = 3.25;
        r.storageId = m_a.storage2;
        r.when = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
        r.comment = QStringLiteral("Απογραφή");
        const qint64 rec = storeTimeRecord(db(), scopeA(), r);
        const Binds b{{QStringLiteral("id"), rec}};
        // Month and year are kept in columns of their own and must agree with the date: 5 March
        // 2024 gives 3 and 2024.
        QCOMPARE(count(QStringLiteral("SELECT EmployeeTransaction_Month FROM EmployeesTransactions WHERE EmployeeTransaction_id = :id"), b), 3);
        QCOMPARE(count(QStringLiteral("SELECT EmployeeTransaction_Year FROM EmployeesTransactions WHERE EmployeeTransaction_id = :id"), b), 2024);
        // Kept for comparison after the update, which must not alter the creation time.
        const QVariant created = db().scalar(QStringLiteral("SELECT EmployeeTransaction_RealDate FROM EmployeesTransactions WHERE EmployeeTransaction_id = :id"), b);
        QVERIFY(!created.isNull());
        TimeRecord back;
        QVERIFY(loadTimeRecord(db(), scopeA(), rec, back));
        QCOMPARE(back.when, r.when);
        QCOMPARE(back.hours, 3.25);
        QCOMPARE(back.comment, r.comment);
        back.hours = 4;
        // The record that was loaded is updated in place, so the same id comes back; the first
        // store, of a freshly built record, made a new row.
        QCOMPARE(storeTimeRecord(db(), scopeA(), back), rec);
        QCOMPARE(db().scalar(QStringLiteral("SELECT EmployeeTransaction_RealDate FROM EmployeesTransactions WHERE EmployeeTransaction_id = :id"), b), created);
        // Another company cannot read or overwrite it.
        Scope other = scopeA();
        // Only the company in the copied scope changes, so a failed load is due to the company and
        // not to the record id.
        other.companyId = m_b.company;
        QVERIFY(!loadTimeRecord(db(), other, rec, back));
        // The period is inclusive at both ends; only the start filled means no period.
        TimeSearch s;
        // Storage2 leaves out the seeded record and the one from the checks above, which share
        // this employee and day but use storage1.
        s.employeeId = m_employeeA;
        s.storageId = m_a.storage2;
        // Start and end are the same day and the record is at 14:30, so it is found only if the
        // end covers the whole day and does not stop at midnight.
        s.from = s.to = QDate(2024, 3, 5);
        QSqlQuery &q = searchTimeRecords(db(), scopeA(), s);
        QVERIFY(q.next());
        QVERIFY(!q.next());
        q.finish();
        // The day after finds nothing, which shows that the search does apply the period.
        s.from = s.to = QDate(2024, 3, 6);
        QSqlQuery &none = searchTimeRecords(db(), scopeA(), s);
        QVERIFY(!none.next());
        none.finish();
    }

    // The last argument says which end was just changed, and the other end moves to meet it. With
    // 10 March to 5 March, true moves the end to the 10th and false moves the start to the 5th.
    // Both dates are changed through references, hence the reset between the calls.
    void reversedPeriodFollowsTheChangedEnd()
    {
        QDate from(2024, 3, 10), to(2024, 3, 5);
        keepPeriodOrdered(from, to, true);
        QCOMPARE(to, QDate(2024, 3, 10));
        from = QDate(2024, 3, 10);
        to = QDate(2024, 3, 5);
        keepPeriodOrdered(from, to, false);
        QCOMPARE(from, QDate(2024, 3, 5));
    }

    // Criteria 0 to 3 are address, district, city and postal code. Lower-case "ερμ" finds "Ερμού
    // 5", so Greek letters match in any case, and "112" finds 11257 from its first digits. An
    // unescaped "%" would match both addresses instead of none.
    void branchSearchByEachCriterion_data()
    {
        QTest::addColumn<int>("criterion");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        QTest::newRow("address") << 0 << "ερμ" << 1;
        QTest::newRow("district") << 1 << "Κυψ" << 1;
        QTest::newRow("city, two letters any case") << 2 << "θε" << 1;
        QTest::newRow("postal code") << 3 << "112" << 1;
        QTest::newRow("a city no branch has") << 2 << "Πάτρα" << 0;
        QTest::newRow("a wildcard is literal") << 0 << "%" << 0;
    }
    void branchSearchByEachCriterion()
    {
        QFETCH(int, criterion);
        QFETCH(QString, text);
        QFETCH(int, rows);
        // A new form for each data row, so a filter typed for one criterion cannot narrow the next
        // search.
        auto form = open<TYpokatastimataAdvSearch_form>("TYpokatastimataAdvSearch_form");
        form->filter(criterion)->setText(text);
        // In place before the search, since an empty result shows a message box that has to be
        // answered.
        Boxes boxes;
        QCOMPARE(form->refresh_btnClick(), rows);
        // The results tab can be opened only when there are rows to show.
        QCOMPARE(form->tabs()->isTabEnabled(1), rows > 0);
        if (rows == 0)
            QVERIFY(boxes.saw(noRowsText()));
    }

    // Narrows the search to the branch in Αθήνα, so row 0 is certain to be that of company A's
    // customer.
    void branchRowOpensItsCustomerCard()
    {
        auto form = open<TYpokatastimataAdvSearch_form>("TYpokatastimataAdvSearch_form");
        form->filter(2)->setText(QStringLiteral("Αθ"));
        QCOMPARE(form->refresh_btnClick(), 1);
        QWidget *card = form->openRow(0);
        // The customer card is a form of its own and may not be registered in this program;
        // opening the row must then return null.
        if (!FormRegistry::global().has(QStringLiteral("Tcustomers_edit_form"))) {
            QVERIFY(!card);
            return;
        }
        QVERIFY(card);
        // The customer's id reaches the card as a dynamic property, so this name must match the
        // one the opening code sets.
        QCOMPARE(card->property("Customer_id").toLongLong(), m_customerA);
        // Turned off so that the explicit delete is the only thing that destroys the card.
        card->setAttribute(Qt::WA_DeleteOnClose, false);
        delete card;
    }

    void manufacturerDeactivationAsksForItsTypes_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("activeTypes");
        QTest::newRow("no leaves the types") << "ΟΧΙ" << 1;
        QTest::newRow("yes deactivates them") << "ΝΑΙ" << 0;
    }
    // Row 0 is company A's only manufacturer. Switching it off asks about its types, and the
    // answer decides whether the Varilux type stays active.
    void manufacturerDeactivationAsksForItsTypes()
    {
        QFETCH(QString, answer);
        QFETCH(int, activeTypes);
        auto form = open<Tmanufacturers_form>("Tmanufacturers_form");
        Boxes boxes;
        boxes.answer = answer;
        form->activeChanged(0, false);
        QVERIFY(boxes.saw(QStringLiteral("Θα θέλατε να απενεργοποιήσετε και τους Τύπους Κατασκευαστή;")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ProductsManufacturersTypes WHERE ManufacturerType_id = :t AND ManufacturerType_isActive = 1"),
                       {{QStringLiteral("t"), m_typeA}}),
                 activeTypes);
        // Makes the type active again, so each data row starts from the same state and later slots
        // are not affected by the "ΝΑΙ" case.
        setManufacturerTypesActive(db(), scopeA(), form->manufacturers()->id(0), true);
    }

    // The product refers to the type and not to the manufacturer, so refusing to delete the
    // manufacturer depends on looking through its types. Both calls report a refusal as 0, unlike
    // the -1 of Delete_Salesman.
    void manufacturerWithProductsIsNotDeleted()
    {
        const qint64 man = id(QStringLiteral("SELECT manufacturer_id FROM ProductsManufacturers WHERE manufacturer_company_id = :c"), {{QStringLiteral("c"), m_a.company}});
        db().exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_manufacturerType_id) VALUES (:c, 'P1', :t)"),
                  {{QStringLiteral("c"), m_a.company}, {QStringLiteral("t"), m_typeA}});
        const Params p{{QStringLiteral("@User_id"), m_a.user}, {QStringLiteral("@ProductManufacturer_id"), man}};
        QCOMPARE(db().call(QStringLiteral("Delete_ProductManufacturer"), p).returnValue, 0);
        QCOMPARE(db().call(QStringLiteral("Delete_ProductManufacturerType"), {{QStringLiteral("@User_id"), m_a.user}, {QStringLiteral("@ProductManufacturerType_id"), m_typeA}})
                     .returnValue,
                 0);
        // Removed so that the type and its manufacturer are no longer in use.
        db().exec(QStringLiteral("DELETE FROM Products WHERE product_code = 'P1'"));
    }

    // Categories 1 and 4 are fixed and 5 is not. For other categories, what counts is the number
    // of products, which goes from 1 to 0 once the product is deleted.
    void categoryInUseOrFixedStays()
    {
        QVERIFY(isFixedProductCategory(1));
        QVERIFY(isFixedProductCategory(4));
        QVERIFY(!isFixedProductCategory(5));
        const qint64 cat = id(QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, 'Υγρά')"
                                             " RETURNING productcategory_id"),
                              {{QStringLiteral("c"), m_a.company}});
        db().exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_productcategory_id) VALUES (:c, 'P2', :k)"),
                  {{QStringLiteral("c"), m_a.company}, {QStringLiteral("k"), cat}});
        QCOMPARE(productsInCategory(db(), scopeA(), cat), 1);
        db().exec(QStringLiteral("DELETE FROM Products WHERE product_code = 'P2'"));
        QCOMPARE(productsInCategory(db(), scopeA(), cat), 0);
        // A new category starts in VAT category 3.
        auto form = open<TProductCategories_form>("TProductCategories_form");
        // The new row is appended, so its default is read from the last row of the table. The test
        // does not store it.
        form->newRow();
        QCOMPARE(form->table()->value(form->table()->rowCount() - 1, QStringLiteral("productcategory_VatstateBasicType")).toInt(), 3);
    }

    // Company A has one employee, so the form opens on that employee and shows both group links
    // made here.
    void employeeGroupsFollowTheFocusedEmployee()
    {
        const qint64 g1 = id(QStringLiteral("INSERT INTO EmployeesGroups (EmployeeGroup_Title) VALUES ('Ταμίες') RETURNING EmployeeGroup_id"), {});
        const qint64 g2 = id(QStringLiteral("INSERT INTO EmployeesGroups (EmployeeGroup_Title) VALUES ('Αποθήκη') RETURNING EmployeeGroup_id"), {});
        for (qint64 g : {g1, g2})
            db().exec(QStringLiteral("INSERT INTO EmployeesGroupsConnect (EmployeeGroupConnect_Employee_id, EmployeeGroupConnect_Group_id) VALUES (:e, :g)"),
                      {{QStringLiteral("e"), m_employeeA}, {QStringLiteral("g"), g}});
        auto form = open<TEmployees_form>("TEmployees_form");
        QCOMPARE(form->groups()->rowCount(), 2);
        form->groupsGrid()->setFocusedRow(0);
        // Removes the link between employee and group; the count that follows checks that the
        // employee is still there.
        form->deleteGroupRow();
        QCOMPARE(form->groups()->rowCount(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Employees WHERE Employee_id = :e"), {{QStringLiteral("e"), m_employeeA}}), 1);
        // An employee with time records is kept.
        QCOMPARE(db().call(QStringLiteral("Delete_Employee"), {{QStringLiteral("@User_id"), m_a.user}, {QStringLiteral("@Employee_id"), m_employeeA}}).returnValue, 0);
    }
};

// The class is declared in a source file, so its moc output has to be included after it; without
// that the meta-object Q_OBJECT declares would be undefined and the slots could not be run.
KOVIRA_DB_TEST_MAIN(TestCatalog)
#include "tdb_catalog.moc"
