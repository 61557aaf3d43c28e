// Every code-table editor's entry on a two-company database: insert, edit, store with
// nothing pending, delete of a row in use and of one not in use, and what the other
// company sees.
#include "parties/procedures/PartyListDescs.h"
#include "database/Procedure.h"
#include "reference/procedures/tables/TableRules.h"
#include "reference/model/ReferenceTables.h"
#include "reference/model/tables/CodeTables.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/ui/grid/DataGrid.h"
#include "reference/ui/links/LookupDelegate.h"
#include "reference/ui/tables/CodeTableForm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::reference;
using namespace kovira::reference::tables;

// The slots share one database and two companies, made once, and Qt Test runs them in the order
// they are declared. Rows and schema changes a slot leaves behind are still there for the next
// one, so a test here either compares with a count taken beforehand, clears its table first, or
// removes what it added.
class TestTablesCodes : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // The tests edit as m_a; m_b is the second company, used to check what crosses from one
    // company to the other.
    CompanyFixture m_a, m_b;

    // Usable only once initTestCase has created m_tdb, since it dereferences the pointer without a
    // check.
    Database &db() { return m_tdb->db(); }
    Scope scopeOf(const CompanyFixture &f) const
    {
        Scope s;
        s.companyId = f.company;
        s.userId = f.user;
        s.userShopId = f.shop1;
        return s;
    }

    // Gives a value that suits the column's kind. Variants 1 and 2 differ for most kinds, so an
    // edit can be told from the inserted value: numbers become 13.5 and 14.5, spins 3 and 4, dates
    // 11 and 12 January. Check and Lookup ignore the variant, so they cannot serve as the edited
    // column. The date stays valid only up to variant 21.
    static QVariant sample(const CodeColumn &c, int variant)
    {
        switch (c.kind) {
        case EditorKind::Text:
        case EditorKind::Memo: return QStringLiteral("Δοκιμή %1").arg(variant);
        case EditorKind::Number: return 12.5 + variant;
        case EditorKind::Money: return Money(100 * variant).toVariant();
        case EditorKind::Spin: return qint64(2 + variant);
        case EditorKind::Colour: return qint64(255 + variant);
        case EditorKind::Check: return true;
        case EditorKind::Date: return QDate(2026, 1, 10 + variant);
        // Takes the last fixed choice. A lookup without fixed choices gets an invalid QVariant,
        // which the member test replaces with a real row's key where the column is checked.
        case EditorKind::Lookup: return c.choices.isEmpty() ? QVariant() : c.choices.last().first;
        }
        return {};
    }

    // Finds a row by its id instead of its position, so callers don't depend on the order in which
    // load() returns rows. Returns -1 when the id is not there.
    static int rowOf(const CodeTable &t, qint64 id)
    {
        for (int r = 0; r < t.rowCount(); ++r)
            if (t.id(r) == id)
                return r;
        return -1;
    }

    // Compares by kind because a value read back from the database may come in another QVariant
    // type than the one that was set. Money and Check are converted on both sides before
    // comparing, so the stored form doesn't matter.
    static bool sameValue(const CodeColumn &c, const QVariant &actual, const QVariant &expected)
    {
        switch (c.kind) {
        case EditorKind::Money: return Money::fromVariant(actual) == Money::fromVariant(expected);
        // qFuzzyCompare is relative and does not work when one side is 0; the samples 13.5 and
        // 14.5 stay clear of that.
        case EditorKind::Number: return qFuzzyCompare(actual.toDouble(), expected.toDouble());
        case EditorKind::Check: return actual.toBool() == expected.toBool();
        // Comparing as text makes an invalid QVariant equal to a NULL read back, as both give an
        // empty string. That is what lets a lookup left without a value pass.
        default: return actual.toString() == expected.toString();
        }
    }

    // The column an edit changes: the first text, else the first money column.
    static QString editedField(const CodeTableMember &m)
    {
        for (const CodeColumn &c : m.columns)
            if (c.kind == EditorKind::Text || c.kind == EditorKind::Memo)
                return c.field;
        // The fallback is the upper end of the member's range. Where both ends are money columns,
        // the insert sets them to Money(100) and the edit moves this one to Money(200), which
        // widens the range; raising the lower end instead would reverse it.
        return m.rangeTo;
    }

    // Using tables whose rows need no more than their company.
    static QString companyColumn(const QString &table)
    {
        // The keys are lower case and QHash matches case exactly, so the table name must be
        // lowered before the call, as addUse does. An unknown table gives an empty string, which
        // addUse takes as a sign to try its next branch.
        static const QHash<QString, QString> columns{{QStringLiteral("vouchers"), QStringLiteral("Voucher_Company_ID")},
                                                     {QStringLiteral("bills"), QStringLiteral("bill_Company_ID")},
                                                     {QStringLiteral("logariasmoi"), QStringLiteral("Logariasmos_Company_ID")}};
        return columns.value(table);
    }

    // Makes the row `id` of a code table used through `use`; returns the using row's delete.
    static const kovira::parties::PartyListDesc *listOfTable(const QString &table)
    {
        // Case is ignored because addUse passes the name as the usage rule spells it. A null
        // result means that no party list keeps its rows in this table.
        for (const kovira::parties::PartyListDesc *d : kovira::parties::partyLists::all())
            if (d->table.compare(table, Qt::CaseInsensitive) == 0)
                return d;
        return nullptr;
    }

    // Inserts one row whose use.column holds the id, so that the code row counts as used. The
    // branches differ in the other columns they fill: some tables take the company directly,
    // others reach it through a customer or employee inserted first. The returned DELETE still has
    // its :id placeholder, which the caller must bind.
    QString addUse(const kovira::tables::UsageRef &use, qint64 id)
    {
        // The lowered name serves only to choose a branch; the SQL keeps the spelling of
        // use.table.
        const QString t = use.table.toLower();
        // A missing column covers two cases: the table exists without it and is altered, or there
        // is no table and a one-column one is created. The change stays in the shared database, so
        // a later member using the same column finds it already there.
        if (!kovira::tables::columnExists(db(), use.table, use.column)) {
            // The part of the system that keeps this table is not installed here: a table
            // of its shape stands in for it.
            if (tableExists(db(), use.table))
                db().execScript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER;\n").arg(use.table, use.column));
            else
                db().execScript(QStringLiteral("CREATE TABLE %1 (%2 INTEGER);\n").arg(use.table, use.column));
        }
        const Binds b{{QStringLiteral("id"), id}, {QStringLiteral("c"), m_a.company}};
        if (t == QLatin1String("customers"))
            db().exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, %1) VALUES (:c, 1, :id)").arg(use.column), b);
        else if (t == QLatin1String("products"))
            db().exec(QStringLiteral("INSERT INTO Products (product_company_id, product_code, %1) VALUES (:c, 'USE-1', :id)").arg(use.column), b);
        else if (const QString company = companyColumn(t); !company.isEmpty())
            db().exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:c, :id)").arg(use.table, company, use.column), b);
        else if (t == QLatin1String("employeesgroupsconnect")) {
            // The connecting row is given no company of its own, so the company has to come
            // through this employee. RETURNING hands back the new key for the next insert.
            const QVariant employee = db().scalar(QStringLiteral("INSERT INTO Employees (Employee_Company_id, Employee_LastName)"
                                                                 " VALUES (:c, 'Χρήστης') RETURNING Employee_id"),
                                                  {{QStringLiteral("c"), m_a.company}});
            db().exec(QStringLiteral("INSERT INTO EmployeesGroupsConnect (EmployeeGroupConnect_Employee_id, %1) VALUES (:e, :id)")
                          .arg(use.column),
                      {{QStringLiteral("e"), employee}, {QStringLiteral("id"), id}});
        } else if (const kovira::parties::PartyListDesc *list = listOfTable(use.table)) {
            // A row of a customer card's list belongs to a customer of the company.
            const QVariant customer = db().scalar(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType) VALUES (:c, 1)"
                                                                 " RETURNING Customer_id"),
                                                  {{QStringLiteral("c"), m_a.company}});
            // The list descriptor names the column that points to the owner, so this one branch
            // serves any list table that the branches above did not take.
            db().exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:p, :id)").arg(use.table, list->pointer, use.column),
                      {{QStringLiteral("p"), customer}, {QStringLiteral("id"), id}});
        } else if (t == QLatin1String("customersprescriptions")) {
            // A prescription belongs to a customer of the company and has its date.
            const QVariant customer = db().scalar(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType) VALUES (:c, 1)"
                                                                 " RETURNING Customer_id"),
                                                  {{QStringLiteral("c"), m_a.company}});
            db().exec(QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id, customerprescription_date, %1) VALUES (:p, :d, :id)")
                          .arg(use.column),
                      {{QStringLiteral("p"), customer}, {QStringLiteral("d"), QDateTime(QDate(2025, 1, 2), QTime(9, 0))}, {QStringLiteral("id"), id}});
        } else if (t == QLatin1String("customerscrmapps") || t == QLatin1String("customerscommentsdetails")) {
            // A CRM activity or a remark's comment belongs to a customer of the company.
            const QVariant customer = db().scalar(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType) VALUES (:c, 1)"
                                                                 " RETURNING Customer_id"),
                                                  {{QStringLiteral("c"), m_a.company}});
            const QDateTime at(QDate(2025, 1, 2), QTime(9, 0));
            // Both tables hang from a customer, but at different depths: the activity points to
            // the customer directly, while the comment points to a remark that points to the
            // customer.
            if (t == QLatin1String("customerscrmapps")) {
                db().exec(QStringLiteral("INSERT INTO CustomersCrmApps (CustomerCrmApp_Customer_id, CustomerCrmApp_Date, %1) VALUES (:p, :d, :id)")
                              .arg(use.column),
                          {{QStringLiteral("p"), customer}, {QStringLiteral("d"), at.date()}, {QStringLiteral("id"), id}});
            } else {
                // The remark has to exist first because its key goes into the comment row below.
                const QVariant remark = db().scalar(QStringLiteral("INSERT INTO CustomersComments (CustomerComment_Customer_id) VALUES (:p)"
                                                                   " RETURNING CustomerComment_id"),
                                                    {{QStringLiteral("p"), customer}});
                db().exec(QStringLiteral("INSERT INTO CustomersCommentsDetails (CustomerCommentDetail_CustomerComment_id, CustomerCommentDetail_User_id,"
                                         " CustomerCommentDetail_DateTime, %1) VALUES (:r, :u, :d, :id)")
                              .arg(use.column),
                          {{QStringLiteral("r"), remark}, {QStringLiteral("u"), m_a.user}, {QStringLiteral("d"), at}, {QStringLiteral("id"), id}});
            }
        } else if (t == QLatin1String("voucherssns"))
            db().exec(QStringLiteral("INSERT INTO VouchersSNs (VoucherSN_Voucher_StaticID, %1) VALUES (0, :id)").arg(use.column), b);
        else if (t == QLatin1String("vouchersdetailsstateschanges"))
            db().exec(QStringLiteral("INSERT INTO VouchersDetailsStatesChanges (VoucherdetailStateChange_User_id,"
                                     " VoucherdetailStateChange_VoucherDetail_StaticID, VoucherdetailStateChange_RealDate, %1)"
                                     " VALUES (1, 0, :d, :id)")
                          .arg(use.column),
                      {{QStringLiteral("id"), id}, {QStringLiteral("d"), QDateTime::currentDateTime()}});
        else if (t == QLatin1String("relationships"))
            db().exec(QStringLiteral("INSERT INTO relationships (Relationship_title, %1) VALUES ('Αντίστροφος', :id)").arg(use.column), b);
        else
            db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (:id)").arg(use.table, use.column), {{QStringLiteral("id"), id}});
        // Deletes by the used id, so it removes the using row but not the customer, employee or
        // remark inserted to own it; those stay in the database.
        return QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(use.table, use.column);
    }

private Q_SLOTS:
    // Qt Test calls this once before the first test. The database must come first, since db() and
    // both makeCompany calls depend on it.
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), QStringLiteral("Alpha"), QStringLiteral("A"));
        m_b = makeCompany(db(), QStringLiteral("Beta"), QStringLiteral("B"));
        // An SMS field for the ending rules to name.
        db().exec(QStringLiteral("INSERT INTO SmsTextFields (SmsTextField_Title, SmsTextField_DataField) VALUES ('#όνομα#', 'Customer_Firstname')"));
    }

    void paymentWaysOfferTheGatewayOfTheSettingsAndTheCompanysKinds_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("gateway");
        QTest::newRow("no settings file") << QByteArray() << "TRANZILA";
        QTest::newRow("set") << QByteArray("[Payments]\r\nCardGateway=XPAY-7\r\n") << "XPAY-7";
        // A value of two spaces must count as no setting and give the same default as a missing
        // file.
        QTest::newRow("blank") << QByteArray("[Payments]\r\nCardGateway=  \r\n") << "TRANZILA";
    }

    // Builds the payment ways form over a temporary settings folder, then asks its lookup delegate
    // what two cells offer. The gateway list must follow the settings, and the list of kinds must
    // hold this company's transaction kind but not the other company's.
    void paymentWaysOfferTheGatewayOfTheSettingsAndTheCompanysKinds()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, gateway);
        QTemporaryDir home;
        // The folder is global to the process, so it has to be set before the form is built and
        // put back afterwards; the temporary directory is deleted when the test returns.
        Workstation::setFolder(home.path());
        // Empty bytes stand for the case without a file, so nothing is written. Otherwise the file
        // closes at the end of this block, which puts its text on disk before the form is built.
        if (!ini.isEmpty()) {
            QFile f(QDir(home.path()).filePath(QStringLiteral("kovira.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        // Adds a transaction kind that differs between the two calls only in company and title, so
        // a kind missing from the list can only be down to one of those.
        const auto kind = [&](const CompanyFixture &f, const QString &title) {
            return db().scalar(QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_description)"
                                              " VALUES (:c, 1, :t) RETURNING transaction_id"),
                               {{QStringLiteral("c"), f.company}, {QStringLiteral("t"), title}})
                .toLongLong();
        };
        const qint64 ours = kind(m_a, QStringLiteral("Είσπραξη με κάρτα"));
        const qint64 theirs = kind(m_b, QStringLiteral("Άλλης εταιρίας"));
        // The payment way stores the gateway expected for this data row, so the check on the
        // displayed text can compare with the same value.
        const qint64 way = db().scalar(QStringLiteral("INSERT INTO PaymentWays (paymentway_company_id, paymentway_title, PaymentWay_Type)"
                                                      " VALUES (:c, 'Κάρτα', :g) RETURNING paymentway_id"),
                                       {{QStringLiteral("c"), m_a.company}, {QStringLiteral("g"), gateway}})
                               .toLongLong();
        Session session;
        session.Company_ID = m_a.company;
        session.User_ID = m_a.user;
        CodeTableForm form(QStringLiteral("Tpaymentways_form"), db(), session);
        auto *grid = form.findChild<DataGrid *>(QStringLiteral("grid"));
        QVERIFY(grid);
        auto *lookups = qobject_cast<LookupDelegate *>(grid->view()->itemDelegate());
        QVERIFY(lookups);
        // Looks the row up by its key because the company may have other payment ways; -1 means
        // that the grid did not load it.
        int rowOfWay = -1;
        for (int r = 0; r < grid->view()->model()->rowCount(); ++r)
            if (grid->view()->model()->index(r, grid->columnOf(QStringLiteral("paymentway_id"))).data(Qt::EditRole).toLongLong() == way)
                rowOfWay = r;
        QVERIFY(rowOfWay >= 0);
        // Row 0 is sure to exist here, as the check above has already found a row in the grid.
        const QModelIndex typeCell = grid->view()->model()->index(0, grid->columnOf(QStringLiteral("PaymentWay_Type")));
        const QModelIndex kindCell = grid->view()->model()->index(0, grid->columnOf(QStringLiteral("PaymentWay_CustomerTransaction_id")));
        // The folder is put back before the lists are asked for, so the gateway expected below
        // must have been picked up while the form was being built.
        Workstation::setFolder(QString());
        QVERIFY(lookups->itemsOf(typeCell));
        // The list must match exactly: an empty entry, then the single gateway. The extra
        // parentheses are needed because the commas inside the braces would otherwise split the
        // macro's arguments.
        QCOMPARE(*lookups->itemsOf(typeCell), (LookupItems{{QString(), QString()}, {gateway, gateway}}));
        QVERIFY(lookups->itemsOf(kindCell));
        const LookupItems kinds = *lookups->itemsOf(kindCell);
        // Tested by content and not as a whole list, since the company may have other kinds.
        QVERIFY(kinds.contains(qMakePair(QVariant(ours), QStringLiteral("Είσπραξη με κάρτα"))));
        for (const auto &k : kinds)
            QVERIFY(k.first.toLongLong() != theirs);
        QCOMPARE(lookups->textOf(grid->view()->model()->index(rowOfWay, grid->columnOf(QStringLiteral("PaymentWay_Type")))), gateway);
        // The same test runs once per data row on the shared database, so its rows are removed to
        // keep them out of the next run and the later tests.
        db().exec(QStringLiteral("DELETE FROM PaymentWays WHERE paymentway_id = :w"), {{QStringLiteral("w"), way}});
        db().exec(QStringLiteral("DELETE FROM Transactions WHERE transaction_id IN (:a, :b)"), {{QStringLiteral("a"), ours}, {QStringLiteral("b"), theirs}});
    }

    void everyMemberKeepsItsRowsAndDeletesOnlyUnused_data()
    {
        QTest::addColumn<QString>("formClass");
        // One data row per registered member, so a newly added code table is tested without a
        // change here.
        for (const CodeTableMember &m : codeTableMembers())
            QTest::newRow(qPrintable(m.formClass)) << m.formClass;
    }

    // Takes one member through its whole life: insert, read back, edit, view from the other
    // company, refused delete, delete. Each stage reads through a fresh CodeTable or straight from
    // the database where it must prove that something was stored, not just held in memory.
    void everyMemberKeepsItsRowsAndDeletesOnlyUnused()
    {
        QFETCH(QString, formClass);
        const CodeTableMember *m = codeTableMember(formClass);
        QVERIFY(m);
        QVERIFY(FormRegistry::global().has(formClass));

        CodeTable a(db(), scopeOf(m_a), *m);
        // The table may already hold rows, so the later counts are checked against this one:
        // before + 1 after the insert and before again after the delete.
        const int before = a.load();
        QCOMPARE(a.store(), QString()); // nothing pending: nothing happens
        const int row = a.insertRow();
        // A lookup over another table takes one of its rows (a rule needs its field).
        QHash<QString, QVariant> values;
        for (const CodeColumn &c : m->columns) {
            values.insert(c.field, sample(c, 1));
            // Replaces the sample with a real key when the column is checked and its choices come
            // from a query. If the query returns no rows, the sample value stays. The SMS field
            // inserted in initTestCase is there for such a lookup.
            if (c.kind == EditorKind::Lookup && !c.lookupSql.isEmpty() && c.check)
                if (const auto rows = a.choices(c); !rows.isEmpty())
                    values.insert(c.field, rows.last().first);
            // Written from the hash, so values holds exactly what was set and can be compared
            // column by column after reading back.
            a.setValue(row, c.field, values.value(c.field));
        }
        QCOMPARE(a.store(), QString());
        // Read after store(), when the inserted row has its database key; the rest of the test
        // finds the row by this id.
        const qint64 id = a.id(row);
        QVERIFY(id > 0);

        // Read back from the database.
        CodeTable again(db(), scopeOf(m_a), *m);
        QCOMPARE(again.load(), before + 1);
        int found = rowOf(again, id);
        QVERIFY(found >= 0);
        for (const CodeColumn &c : m->columns)
            QVERIFY2(sameValue(c, again.value(found, c.field), values.value(c.field)), qPrintable(c.field));

        // Edit.
        const QString field = editedField(*m);
        // Points into the member's own column list, so it stays valid for the rest of the test. It
        // is null if editedField named a field that is not among the columns, and the check below
        // stops there.
        const CodeColumn *edited = nullptr;
        for (const CodeColumn &c : m->columns)
            if (c.field == field)
                edited = &c;
        QVERIFY(edited);
        again.setValue(found, field, sample(*edited, 2));
        QCOMPARE(again.store(), QString());
        CodeTable third(db(), scopeOf(m_a), *m);
        third.load();
        QVERIFY(sameValue(*edited, third.value(rowOf(third, id), field), sample(*edited, 2)));

        // The other company.
        CodeTable b(db(), scopeOf(m_b), *m);
        b.load();
        bool seen = false;
        for (int r = 0; r < b.rowCount(); ++r)
            seen = seen || b.id(r) == id;
        // A member without a company column is shared, so the other company must see the row; with
        // one, it must not.
        QCOMPARE(seen, m->companyColumn.isEmpty());
        // Read straight from the table and not through an editor, so the company's scope cannot
        // hide a wrong value.
        if (!m->companyColumn.isEmpty())
            QCOMPARE(db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(m->companyColumn, m->table, m->key), {{QStringLiteral("id"), id}})
                         .toLongLong(),
                     m_a.company);

        // Delete while in use: refused, the row stays.
        QString undoUse;
        // Members that list no uses skip the refusal. For the others only the first listed use is
        // tried.
        if (!m->usedBy.isEmpty()) {
            undoUse = addUse(m->usedBy.first(), id);
            const CodeTable::DeleteOutcome refused = again.remove(found);
            QCOMPARE(refused.deleted, false);
            // In Direct mode a refusal gives the common in-use text, while other modes give the
            // member's own message. For a successful delete, further down, it is the other way
            // round: Direct gives the member's message and the rest the common one.
            QCOMPARE(refused.message, m->deleteMode == DeleteMode::Direct ? rowInUseText() : m->refusedMessage);
            QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :id").arg(m->table, m->key), {{QStringLiteral("id"), id}}).toInt(), 1);
            // The using row must go before the next remove(), or that one would be refused as
            // well.
            db().exec(undoUse, {{QStringLiteral("id"), id}});
        }

        // Not in use: deleted.
        found = rowOf(again, id);
        const CodeTable::DeleteOutcome done = again.remove(found);
        QCOMPARE(done.deleted, true);
        QCOMPARE(done.message, m->deleteMode == DeleteMode::Direct ? m->doneMessage : deleteDone());
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :id").arg(m->table, m->key), {{QStringLiteral("id"), id}}).toInt(), 0);
        // No reload happens in between, so this shows that remove() also drops the row from the
        // table in memory.
        QCOMPARE(again.rowCount(), before);
    }

    // The first range is fixed at 0 to 100, and these columns give the second. Ends are inclusive:
    // 101 to 200 is stored, while 100 to 200 is refused because both ranges hold 100. The reversed
    // case, 300 to 250, lies clear of the first range, so only its order can cause the refusal.
    void bonusLevelsThatOverlapOrAreReversedAreNotStored_data()
    {
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<int>("from2");
        QTest::addColumn<int>("to2");
        QTest::addColumn<bool>("stored");
        const QString receipt = QStringLiteral("TBonusLevelsPerReceipt_form"), tziros = QStringLiteral("TBonusLevelsPerTziros_form");
        QTest::newRow("receipt: next range") << receipt << 101 << 200 << true;
        QTest::newRow("receipt: shares the end") << receipt << 100 << 200 << false;
        QTest::newRow("receipt: reversed") << receipt << 300 << 250 << false;
        QTest::newRow("turnover: inside") << tziros << 20 << 30 << false;
        QTest::newRow("turnover: apart") << tziros << 500 << 900 << true;
    }

    void bonusLevelsThatOverlapOrAreReversedAreNotStored()
    {
        QFETCH(QString, formClass);
        QFETCH(int, from2);
        QFETCH(int, to2);
        QFETCH(bool, stored);
        const CodeTableMember *m = codeTableMember(formClass);
        // Empties the table for both companies, so that no earlier range can overlap the new ones
        // and the plain COUNT at the end is exact.
        db().exec(QStringLiteral("DELETE FROM %1").arg(m->table));
        CodeTable t(db(), scopeOf(m_a), *m);
        t.load();
        const int r1 = t.insertRow();
        t.setValue(r1, m->rangeFrom, Money(0).toVariant());
        t.setValue(r1, m->rangeTo, Money(100).toVariant());
        const int r2 = t.insertRow();
        t.setValue(r2, m->rangeFrom, Money(from2).toVariant());
        t.setValue(r2, m->rangeTo, Money(to2).toVariant());
        const QString problem = t.store();
        QCOMPARE(problem.isEmpty(), stored);
        // Both rows are pending in the same store(), and a refusal must write neither: the count
        // is 0, not 1, even though the first range is valid by itself.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(m->table)).toInt(), stored ? 2 : 0);
    }

    // Calls the delete procedure directly instead of going through CodeTable::remove, so the
    // refusal has to come from the procedure itself.
    void deletingALineStateInTheHistoryIsRefused()
    {
        const CodeTableMember *m = codeTableMember(QStringLiteral("TVouchersDetailsStates_form"));
        CodeTable t(db(), scopeOf(m_a), *m);
        t.load();
        const int row = t.insertRow();
        t.setValue(row, QStringLiteral("VoucherdetailState_Title"), QStringLiteral("Σε αναμονή"));
        QCOMPARE(t.store(), QString());
        const qint64 id = t.id(row);
        // The returned DELETE is dropped, so the history row and the state it uses remain in the
        // database.
        addUse(m->usedBy.first(), id);
        const ProcResult r = db().call(QStringLiteral("DeleteVouchersDetailsStates"),
                                       {{QStringLiteral("@User_id"), m_a.user}, {QStringLiteral("@VoucherDetailState_id"), id}});
        // A return value of -1 is the procedure's refusal to delete a state in use.
        QCOMPARE(r.returnValue, -1);
        // A line state needs its title: the database's refusal reaches the editor as text.
        const int empty = t.insertRow();
        Q_UNUSED(empty);
        QVERIFY(!t.store().isEmpty());
    }
};

// The class is declared in a source file and not in a header, so its moc output has to be included
// after it for the Q_OBJECT code to be compiled in.
KOVIRA_DB_TEST_MAIN(TestTablesCodes)
#include "tdb_tables_codes.moc"
