// A list an open form shows is read again when its table is written in another window: a
// measure unit stored through the code-table editor appears in the company's shared list
// at once, and a list of another table is left alone.
#include "core/pick/model/SharedLookups.h"
#include "core/model/lists/ListChanges.h"
#include "reference/model/tables/CodeTables.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QSignalSpy>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::reference;
using namespace kovira::reference::tables;

// Two tests. The first holds ListChanges::reads against a table of SQL texts. The second opens two
// lists in a SharedLookups, stores one row through a CodeTable on the same database, and then
// looks at the lists without asking them to reload. Session and Scope are both filled from one
// CompanyFixture, because the new measure can only show up in the list if both sides work for the
// same company.
class TestListRefresh : public QObject {
    Q_OBJECT
private slots:
    void listsReadTheirTableByName_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("reads");
        QTest::newRow("from") << "SELECT * FROM measures WHERE measure_company_id = :c" << "measures" << true;
        QTest::newRow("any case") << "select * from Measures" << "measures" << true;
        // The table stands after JOIN here, in mixed case and followed by an alias; it still has
        // to match the lower-case name.
        QTest::newRow("join") << "SELECT a.x FROM A a JOIN ProductCategories c ON 1 = 1" << "productcategories" << true;
        // The whole name must match: "measuresSecond" begins with "measures" but is another table.
        QTest::newRow("a longer name") << "SELECT * FROM measuresSecond" << "measures" << false;
        // A name counts where a table stands, not among the selected columns.
        QTest::newRow("a column of that name") << "SELECT measures FROM Products" << "measures" << false;
    }
    void listsReadTheirTableByName()
    {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        QFETCH(bool, reads);
        QCOMPARE(ListChanges::reads(sql, table), reads);
    }

    void aStoredMeasureReachesTheOpenSharedList()
    {
        TestDatabase tdb;
        const CompanyFixture a = makeCompany(tdb.db(), QStringLiteral("Α"), QStringLiteral("A"));
        Session session;
        session.Company_ID = int(a.company);
        session.User_ID = int(a.user);
        session.User_Shop_Id = QString::number(a.shop1);
        session.User_Shops2See_Ids = QStringLiteral("%1,%2").arg(a.shop1).arg(a.shop2);
        SharedLookups lists(tdb.db(), session);
        lists.open(QStringLiteral("measures_query"));
        lists.open(QStringLiteral("paymentways_query"));
        LookupDataset *measures = lists.list(QStringLiteral("measures_query"));
        LookupDataset *payments = lists.list(QStringLiteral("paymentways_query"));
        const int before = measures->rowCount();
        // The spy counts only resets that happen after it is made, so it has to exist before the
        // store and after the list was opened.
        QSignalSpy paymentsReset(payments, &QAbstractItemModel::modelReset);

        Scope scope;
        scope.companyId = a.company;
        scope.userId = a.user;
        scope.userShopId = a.shop1;
        const CodeTableMember *member = codeTableMember(QStringLiteral("Tmeasures_form"));
        QVERIFY(member);
        CodeTable table(tdb.db(), scope, *member);
        table.load();
        const int row = table.insertRow();
        table.setValue(row, QStringLiteral("measure_title"), QStringLiteral("Κιβώτιο"));
        table.setValue(row, QStringLiteral("measure_scale"), 0);
        // store() answers with a text; an empty one means the row was written.
        QCOMPARE(table.store(), QString());

        QCOMPARE(measures->rowCount(), before + 1);
        // The place of the new row in the list is not assumed, so all rows are searched.
        bool found = false;
        for (int r = 0; r < measures->rowCount(); ++r)
            found = found || measures->value(r, QStringLiteral("measure_title")).toString() == QStringLiteral("Κιβώτιο");
        QVERIFY(found);
        QCOMPARE(paymentsReset.count(), 0); // another table's list is not read again
    }
};

KOVIRA_DB_TEST_MAIN(TestListRefresh)
#include "tdb_list_refresh.moc"
