// The typed lookups of the main window over the procedures of the installation: the
// one-row shortcut and the dialog over real lookup procedures, and a clear message for a
// kind whose procedure is not built yet.
#include "core/pick/ui/Lookups.h"
#include "core/model/session/Session.h"
#include "core/pick/model/PickKinds.h"
#include "core/pick/ui/TSelect_Form.h"
#include "database/Procedure.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QMessageBox>

using namespace kovira;

// Runs the lookups of MainLookups on a test database holding one company and two users whose last
// names share a stem. Qt Test calls initTestCase first; it fills the database and the shared
// session that the later cases read. A case that calls a lookup goes through answer, whose driver
// plays the user while the call waits, and a Seen collects what appeared. The checks can thus
// cover the returned id as well as the windows on the way to it. The closing cases compare the
// table of kinds with the procedure registry and the view columns.
class TestLookups : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    Session m_session;
    int m_maria = 0, m_nikos = 0;
    // Dereferences m_tdb, so it may be used only after initTestCase has created the database.
    Database &db() { return m_tdb->db(); }

    // Inserts a user and reads the generated id back from the same statement. It takes the company
    // from m_session, so Company_ID must be set before the first call.
    int addUser(const QString &name, const QString &last)
    {
        return db().scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                          " Security_User_lastname) VALUES (:c, :u, 'x', :l)")
                               + db().dialect().returning(QStringLiteral("Security_User_id")),
                           {{QStringLiteral("c"), m_session.Company_ID}, {QStringLiteral("u"), name}, {QStringLiteral("l"), last}})
            .toInt();
    }

    // Passed by reference and never cleared by answer, so a Seen used for two calls holds the
    // windows of both, in order.
    struct Seen {
        QStringList messages;
        QStringList dialogs; // window titles of the pick dialogs shown
    };
    // Notes every window shown; pick dialogs choose their second row (or cancel).
    template <typename Fn>
    int answer(Seen &seen, bool choose, Fn &&call)
    {
        test::ModalDriver driver([&](QWidget *w) {
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                seen.messages << box->text();
                box->accept();
            } else if (auto *form = qobject_cast<TSelect_Form *>(w)) {
                seen.dialogs << form->windowTitle();
                // Rows count from 0, so 1 is the second row. The focus must be set before the
                // click, because the button takes the focused row.
                form->grid()->setFocusedRow(1);
                test::ModalDriver::click(form, choose ? QStringLiteral("btn_select") : QStringLiteral("cxButton1"));
            } else {
                // An unexpected window is closed too, otherwise the lookup would go on waiting for
                // it.
                w->close();
            }
        });
        return call();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        m_session.Company_ID =
            db().scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Οπτικά Αθηνών')") + db().dialect().returning(QStringLiteral("company_id")))
                .toInt();
        // Without accents and case both last names begin with παπαδοπ, so that stem finds two rows
        // while a user name finds one.
        m_maria = addUser(QStringLiteral("maria"), QStringLiteral("Παπαδοπούλου"));
        m_nikos = addUser(QStringLiteral("nikos"), QStringLiteral("Παπαδόπουλος"));
        m_session.User_ID = m_maria;
    }

    void oneMatchReturnsWithoutADialog()
    {
        MainLookups lookups(db(), m_session);
        Seen seen;
        QCOMPARE(answer(seen, true, [&] { return lookups.UsersDialog(QStringLiteral("nikos")); }), m_nikos);
        // The search is lower case and sits in the middle of the company name, so this match needs
        // both folding and a substring search.
        QCOMPARE(answer(seen, true, [&] { return lookups.CompaniesDialog(QStringLiteral("αθηνών")); }), m_session.Company_ID);
        QVERIFY(seen.dialogs.isEmpty());
        QVERIFY(seen.messages.isEmpty());
    }

    void manyMatchesOpenTheDialogWithItsTitle()
    {
        MainLookups lookups(db(), m_session);
        Seen seen;
        // Ordered by user name: maria, nikos; the second row is chosen.
        QCOMPARE(answer(seen, true, [&] { return lookups.UsersDialog(QStringLiteral("ΠΑΠΑΔΟΠ")); }), m_nikos);
        // Cancelling gives 0 although the second row had the focus.
        QCOMPARE(answer(seen, false, [&] { return lookups.UsersDialog(QStringLiteral("παπαδοπ")); }), 0);
        QCOMPARE(seen.dialogs, (QStringList{QStringLiteral("Επιλογή Χρήστη"), QStringLiteral("Επιλογή Χρήστη")}));
    }

    void noMatchSaysSo()
    {
        MainLookups lookups(db(), m_session);
        Seen seen;
        QCOMPARE(answer(seen, true, [&] { return lookups.UsersDialog(QStringLiteral("κανείς")); }), 0);
        QCOMPARE(seen.messages, QStringList{PickText::NoRecords});
    }

    void voucherDetailsNeedAKnownEdition()
    {
        // A copy, so that the changed Program_ID does not reach the cases that share m_session.
        Session other = m_session;
        other.Program_ID = 4;
        MainLookups lookups(db(), other);
        Seen seen;
        QCOMPARE(answer(seen, true, [&] { return lookups.VoucherDetailsDialog(QStringLiteral("x")); }), 0);
        QVERIFY(seen.messages.isEmpty());
        QVERIFY(seen.dialogs.isEmpty());
    }

    // Kinds whose procedure this build does not have report it plainly; once the procedure
    // is registered the same lookup works without any change here.
    void missingProcedureIsReportedAsNotAvailable_data()
    {
        QTest::addColumn<int>("kind");
        // The kind number is part of the row name, which keeps names distinct when two kinds share
        // a procedure.
        for (const PickKind &k : pickKinds())
            if (!ProcedureRegistry::global().find(k.procedure))
                QTest::newRow(qPrintable(k.procedure + QString::number(k.kind))) << k.kind;
        // Negative numbers mark lookups called through their own method. The test takes the
        // absolute value to find the kind whose message is expected, so -3 stands for kind 3.
        if (!ProcedureRegistry::global().find(QStringLiteral("SelectCustomer")))
            QTest::newRow("CustomersDialog") << -1;
        if (!ProcedureRegistry::global().find(QStringLiteral("SelectProduct")))
            QTest::newRow("ProductsDialog") << -3;
        // Once every kind has its procedure, what remains to show is that none is missing.
        bool missing = !ProcedureRegistry::global().find(QStringLiteral("SelectCustomer"))
                       || !ProcedureRegistry::global().find(QStringLiteral("SelectProduct"));
        for (const PickKind &k : pickKinds())
            missing = missing || !ProcedureRegistry::global().find(k.procedure);
        // 0 is free to mean "nothing missing", since no kind has that number.
        if (!missing)
            QTest::newRow("every kind has its procedure") << 0;
    }

    void missingProcedureIsReportedAsNotAvailable()
    {
        QFETCH(int, kind);
        if (kind == 0) {
            for (const PickKind &k : pickKinds())
                QVERIFY2(ProcedureRegistry::global().find(k.procedure), qPrintable(k.procedure));
            return;
        }
        MainLookups lookups(db(), m_session);
        Seen seen;
        // Starts at -1 so that the expected 0 can come only from the lookup.
        int result = -1;
        if (kind == -1)
            result = answer(seen, true, [&] { return lookups.CustomersDialog(QStringLiteral("x")); });
        else if (kind == -3)
            result = answer(seen, true, [&] { return lookups.ProductsDialog(QStringLiteral("x")); });
        else
            result = answer(seen, true, [&] { return lookups.ShowSelectDialog(kind, pickKind(kind)->returnedField, QStringLiteral("x"), 500, 400, {}); });
        QCOMPARE(result, 0);
        QCOMPARE(seen.messages, QStringList{PickText::notAvailable(*pickKind(qAbs(kind)))});
    }

    void everyKindHasItsView()
    {
        QCOMPARE(pickKinds().size(), 36);
        for (const PickKind &k : pickKinds()) {
            // Compares addresses, so the search must return the entry of the table itself. Two
            // entries with the same number could not both pass.
            QCOMPARE(pickKind(k.kind), &k);
            QVERIFY2(!pickViewColumns(k.view).isEmpty(), qPrintable(k.view));
        }
        QCOMPARE(pickKind(0), nullptr);
        QCOMPARE(pickKind(37), nullptr);
    }
};

KOVIRA_DB_TEST_MAIN(TestLookups)
#include "tdb_lookups.moc"
