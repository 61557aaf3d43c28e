// The phone-call log and the works report windows: a search shows the rows and the footer's
// duration total in 64-bit seconds; a range typed backwards keeps its order, so the works
// report runs on the one day (its procedure refuses a reversed range by itself).
#include "core/model/session/Session.h"
#include "crm/ui/CustomerReportForms.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

using namespace kovira;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Both cases search the same rows, entered once in initTestCase(). They put their own function in
// the form's tell hook, so messages are collected as text and can be compared.
class TestCustomerReportForms : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    test::CompanyFixture a;
    // The session must outlive its use as the current one, since setCurrent() is given its
    // address; cleanupTestCase() clears that pointer.
    Session session;
    Database &db() { return m_tdb->db(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        a = test::makeCompany(db(), s("Εταιρεία Α"), s("A"));
        session.Company_ID = int(a.company);
        session.User_ID = int(a.user);
        Session::setCurrent(&session);
        const qint64 customer = test::addParty(db(), a.company, a.shop1, 1, {{s("Customer_Code"), s("A1")}, {s("Customer_Lastname"), s("Παπαδόπουλος")}});
        const qint64 employee = test::insertId(db(), s("INSERT INTO Employees (Employee_Company_id, Employee_LastName) VALUES (:c, 'Υπάλληλος')"
                                                       " RETURNING Employee_id"),
                                               {{s("c"), a.company}});
        // Two calls of 1,500,000,000 seconds each: a total past 32 bits.
        for (int i = 0; i < 2; ++i)
            db().exec(s("INSERT INTO CustomersCalls (CustomerCall_Customer_id, CustomerCall_Employee_id, CustomerCall_TimeStart, CustomerCall_TimeEnd)"
                        " VALUES (:c, :e, :s, :t)"),
                      {{s("c"), customer}, {s("e"), employee}, {s("s"), QDateTime(QDate(2026, 5, 4), QTime(10, 0))},
                       {s("t"), QDateTime(QDate(2026, 5, 4), QTime(10, 0)).addSecs(1500000000)}});
        // A call still open, with no end time. It must appear as a third row and add nothing to
        // the total.
        db().exec(s("INSERT INTO CustomersCalls (CustomerCall_Customer_id, CustomerCall_Employee_id, CustomerCall_TimeStart) VALUES (:c, :e, :s)"),
                  {{s("c"), customer}, {s("e"), employee}, {s("s"), QDateTime(QDate(2026, 5, 4), QTime(12, 0))}});
    }
    void cleanupTestCase() { Session::setCurrent(nullptr); }

    void callsTotal()
    {
        CustomerActivityReport form(db(), session, CustomerActivityReport::Kind::Calls);
        QStringList told;
        form.tell = [&](const QString &t) { told << t; };
        form.setStartDate(QDate(2026, 5, 4));
        form.setEndDate(QDate(2026, 5, 4));
        // The spy is connected before the click, so the end of the run cannot be missed.
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.findChild<QPushButton *>(s("refresh_btn"))->click();
        // Waits up to 30 seconds while the event loop runs; the results are read only after the
        // signal.
        QVERIFY(done.wait(30000));
        QCOMPARE(form.results().rowCount(), 3);
        // Twice 1,500,000,000 is 3,000,000,000 seconds, above the 2,147,483,647 of a signed 32-bit
        // number. It makes 833,333 whole hours with 1,200 seconds left, which is 20 minutes.
        QCOMPARE(form.durationTotalText(), s("833333:20:00"));
        QCOMPARE(form.findChild<QLabel *>(s("DurationTotal_lbl"))->text(), s("Σύνολο Διάρκειας : 833333:20:00"));
        // No message may appear on a successful search; a failure prints the messages that did.
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u'|')));
    }

    void worksRangeKeepsItsOrder()
    {
        CustomerActivityReport form(db(), session, CustomerActivityReport::Kind::Works);
        QStringList told;
        form.tell = [&](const QString &t) { told << t; };
        form.setStartDate(QDate(2026, 5, 10));
        // The end is set before the start already given, and the form answers by moving the start
        // to 9 May as well.
        form.setEndDate(QDate(2026, 5, 9));
        QCOMPARE(form.startDate(), QDate(2026, 5, 9));
        form.findChild<QPushButton *>(s("refresh_btn"))->click();
        // The message may come after the click returns, so the check is repeated while events are
        // handled.
        QTRY_VERIFY(!told.isEmpty());
        // The "no records" text shows that the procedure ran on the single day; a reversed range
        // would have brought its refusal instead.
        QCOMPARE(told.first(), s("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"));
        QCOMPARE(form.results().rowCount(), 0);
    }
};

KOVIRA_DB_TEST_MAIN(TestCustomerReportForms)
#include "tdb_customer_report_forms.moc"
