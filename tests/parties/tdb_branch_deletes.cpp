// Deleting a party's branches and contact persons on the engine under test: only rows of the
// user's own company go, a branch that contacts still name stays, and a refused delete keeps
// every row.
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::test;

// Every test builds its own World, so a delete in one data row cannot change the counts another
// row expects.
class TestBranchDeletes : public QObject {
    Q_OBJECT

    struct World {
        // Declared first, so the database exists before the other members and is destroyed after
        // them.
        TestDatabase t;
        CompanyFixture a, b;
        qint64 partyA = 0, partyB = 0;
        qint64 branchA = 0, branchWithContact = 0, branchB = 0;
        qint64 contactA = 0, contactB = 0;
        World()
        {
            // The order follows the ids: companies first, then their parties, then branches, then
            // contacts, each insert using an id made before it.
            Database &db = t.db();
            a = makeCompany(db, QStringLiteral("Α"), QStringLiteral("A"));
            b = makeCompany(db, QStringLiteral("Β"), QStringLiteral("B"));
            partyA = addParty(db, a.company, a.shop1, 1, {{QStringLiteral("Customer_lastname"), QStringLiteral("Παπάς")}});
            partyB = addParty(db, b.company, b.shop1, 1, {{QStringLiteral("Customer_lastname"), QStringLiteral("Άλλος")}});
            branchA = branch(partyA, QStringLiteral("Πάτρα"));
            branchWithContact = branch(partyA, QStringLiteral("Λάρισα"));
            branchB = branch(partyB, QStringLiteral("Βόλος"));
            // The contact hangs on branchWithContact, which leaves branchA without one. The world
            // then holds three branches and two contacts across both companies.
            contactA = contact(partyA, branchWithContact, QStringLiteral("Ελένη"));
            contactB = contact(partyB, branchB, QStringLiteral("Γιώργος"));
        }
        // Only the party is stored with the branch, so a branch belongs to a company through its
        // party.
        qint64 branch(qint64 party, const QString &name)
        {
            return t.db()
                .scalar(QStringLiteral("INSERT INTO Branches (Branch_Customer_id, Branch_Name) VALUES (:p, :n) RETURNING Branch_id"),
                        {{QStringLiteral("p"), party}, {QStringLiteral("n"), name}})
                .toLongLong();
        }
        qint64 contact(qint64 party, qint64 branchId, const QString &name)
        {
            return t.db()
                .scalar(QStringLiteral("INSERT INTO BranchesContacts (BranchContact_Customer_id, BranchContact_Brach_id, BranchContact_name)"
                                       " VALUES (:p, :b, :n) RETURNING BranchContact_id"),
                        {{QStringLiteral("p"), party}, {QStringLiteral("b"), branchId}, {QStringLiteral("n"), name}})
                .toLongLong();
        }
        // Counts the rows of both companies together, so a delete that hits the wrong company's
        // row is noticed too.
        qint64 rows(const QString &table) { return t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong(); }
        // The data rows are made before a World exists, so they carry names that are turned into
        // ids here. A misspelt name would give 0, the default of QHash::value(), and not an error.
        qint64 id(const QString &which) const
        {
            const QHash<QString, qint64> ids{{QStringLiteral("branchA"), branchA}, {QStringLiteral("branchWithContact"), branchWithContact},
                                             {QStringLiteral("branchB"), branchB}, {QStringLiteral("contactA"), contactA},
                                             {QStringLiteral("contactB"), contactB}, {QStringLiteral("none"), 999999}};
            return ids.value(which);
        }
    };

private slots:
    void deletes_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("branchesLeft");
        QTest::addColumn<int>("contactsLeft");
        // The counts are what remains of three branches and two contacts: here 3 - 1 = 2 branches,
        // with both contacts kept.
        QTest::newRow("own branch") << "Delete_Branch" << "@Branch_id" << "branchA" << 1 << 2 << 2;
        // contactA names this branch, so the call returns 0 although the branch is in the user's
        // own company.
        QTest::newRow("branch a contact still names") << "Delete_Branch" << "@Branch_id" << "branchWithContact" << 0 << 3 << 2;
        // The caller is company A's user and the branch hangs on company B's party. It also has a
        // contact, so this row alone does not separate the two reasons; the last check of
        // branchGoesOnceItsContactIsGone() does.
        QTest::newRow("another company's branch") << "Delete_Branch" << "@Branch_id" << "branchB" << 0 << 3 << 2;
        QTest::newRow("no such branch") << "Delete_Branch" << "@Branch_id" << "none" << 0 << 3 << 2;
        // Deleting the contact leaves its branch in place: still three branches, and 2 - 1 = 1
        // contact.
        QTest::newRow("own contact") << "Delete_BranchContact" << "@BranchContact_id" << "contactA" << 1 << 3 << 1;
        QTest::newRow("another company's contact") << "Delete_BranchContact" << "@BranchContact_id" << "contactB" << 0 << 3 << 2;
        QTest::newRow("no such contact") << "Delete_BranchContact" << "@BranchContact_id" << "none" << 0 << 3 << 2;
    }

    void deletes()
    {
        QFETCH(QString, procedure);
        QFETCH(QString, parameter);
        QFETCH(QString, row);
        QFETCH(int, result);
        QFETCH(int, branchesLeft);
        QFETCH(int, contactsLeft);
        World w;
        // The caller is company A's user in all rows; only the procedure, its parameter name and
        // the target id vary.
        const ProcResult r = w.t.db().call(procedure, {{QStringLiteral("@User_id"), w.a.user}, {parameter, w.id(row)}});
        QCOMPARE(r.returnValue, result);
        // A refusal has to be reported in two ways, by a return value of 0 and by the rolled back
        // flag.
        QCOMPARE(r.rolledBack, result != 1);
        // Both tables are counted after each call, so a branch delete that also took contacts
        // would fail here.
        QCOMPARE(w.rows(QStringLiteral("Branches")), qint64(branchesLeft));
        QCOMPARE(w.rows(QStringLiteral("BranchesContacts")), qint64(contactsLeft));
    }

    void branchGoesOnceItsContactIsGone()
    {
        World w;
        Database &db = w.t.db();
        // The same parameters serve the call before and the call after the contact is deleted, so
        // the contact is the only thing that changed between 0 and 1.
        const Params branch{{QStringLiteral("@User_id"), w.a.user}, {QStringLiteral("@Branch_id"), w.branchWithContact}};
        QCOMPARE(db.call(QStringLiteral("Delete_Branch"), branch).returnValue, 0);
        QCOMPARE(db.call(QStringLiteral("Delete_BranchContact"), {{QStringLiteral("@User_id"), w.a.user}, {QStringLiteral("@BranchContact_id"), w.contactA}})
                     .returnValue,
                 1);
        QCOMPARE(db.call(QStringLiteral("Delete_Branch"), branch).returnValue, 1);
        // Looks for this very id, which a total count could not tell apart from the loss of
        // another branch.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Branches WHERE Branch_id = :id"), {{QStringLiteral("id"), w.branchWithContact}}).toInt(), 0);
        // The other company's user cannot delete the first company's rows either.
        QCOMPARE(db.call(QStringLiteral("Delete_Branch"), {{QStringLiteral("@User_id"), w.b.user}, {QStringLiteral("@Branch_id"), w.branchA}}).returnValue, 0);
        // branchA has no contact, so the company is the only reason left for the refusal, and the
        // row must still be there.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Branches WHERE Branch_id = :id"), {{QStringLiteral("id"), w.branchA}}).toInt(), 1);
    }
};

KOVIRA_DB_TEST_MAIN(TestBranchDeletes)
#include "tdb_branch_deletes.moc"
