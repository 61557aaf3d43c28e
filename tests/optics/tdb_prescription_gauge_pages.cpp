// The gauge pages on the prescription form's sections, on both engines: the distance,
// intermediate, near, multifocal and contact-lens sections each have one, sunglasses none;
// entering one sweeps from 0 to the section's stored axes and PDs (an injected clock), the
// contact-lens page shows its counters at once and has no PD bars; entering again restarts.
#include "optics/model/GaugeSweep.h"
#include "optics/ui/GaugeWidgets.h"
#include "tests/optics/LensPriceFixture.h"
#include "tests/optics/ManualClock.h"
#include "tests/optics/PrescriptionFormFixture.h"
#include "tests/support/TestMain.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::optics;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

using StepClock = ManualClock;

// Shows the section's tab and its gauge page; the page's clock is the test's.
GaugePage *enterGauges(Tprescription_edit_form *form, const QString &section, StepClock *&clock)
{
    // Both lookups go by object name, so section must be a prefix for which the form has a
    // "_pages" tab widget and a "_metersTab" page. The loop then finds the outer tab by ancestry,
    // so no tab position is fixed here.
    auto *inner = form->findChild<QTabWidget *>(section + QStringLiteral("_pages"));
    for (int i = 0; i < form->tabs()->count(); ++i)
        if (form->tabs()->widget(i)->isAncestorOf(inner))
            form->tabs()->setCurrentIndex(i);
    auto *page = form->findChild<GaugePage *>(section + QStringLiteral("_metersTab"));
    // The page takes ownership of the clock through the unique_ptr. The caller gets a plain
    // pointer for ticking, which is good only while the page keeps this source.
    clock = new StepClock;
    page->setTickSource(std::unique_ptr<TickSource>(clock));
    // QTabWidget signals a page change only when the current page really changes. Going to page 0
    // first makes the next call a true entry even if the gauges were already showing, and by then
    // the test's clock is in place to drive the sweep.
    inner->setCurrentIndex(0);
    inner->setCurrentWidget(page);
    return page;
}

} // namespace

class TestPrescriptionGaugePages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The Greek locale gives the decimal comma that the indicator check "31,60" expects, so it is
    // set before a form is built.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Greek)); }

    void everySpectacleSectionButSunglassesHasOne()
    {
        TestDatabase t;
        LensPriceWorld w{t.db()};
        Session session = w.sa;
        // The current session points at a local variable, so the test sets it back to null before
        // that variable goes out of scope.
        Session::setCurrent(&session);
        QPointer<Tprescription_edit_form> form = openPrescriptionForm(t.db(), session, w.customerA, w.p1);
        for (const char *section : {"makran", "mesaia", "plhsion", "polyestiaka", "fakoi"})
            QVERIFY2(form->findChild<GaugePage *>(QLatin1String(section) + QStringLiteral("_metersTab")), section);
        QVERIFY(!form->findChild<GaugePage *>(QStringLiteral("sun_metersTab")));
        // The contact-lens page exists like the other four, but asking it for its first PD bar
        // gives null.
        QVERIFY(!form->findChild<GaugePage *>(QStringLiteral("fakoi_metersTab"))->bar(0));
        form->close();
        Session::setCurrent(nullptr);
    }

    // Axis 90 and PD 31.6 of the distance section: 90 ticks, the bars at -32 and 32.
    void theDistancePageSweepsToItsValues()
    {
        TestDatabase t;
        LensPriceWorld w{t.db()};
        Session session = w.sa;
        Session::setCurrent(&session);
        // The two axes differ (90 and 45), so one needle has to stop while the other goes on. The
        // contact-lens axes, 170 and 10, are unlike both, so a page reading the wrong section
        // would show it.
        const qint64 id = t.db()
                              .call(QStringLiteral("StorePrescription"),
                                    {{QStringLiteral("@User_ID"), w.a.user},
                                     {QStringLiteral("@Customer_ID"), w.customerA},
                                     {QStringLiteral("@Prescription"),
                                      QVariantMap{{QStringLiteral("customerprescription_date"), QDate(2026, 3, 2).startOfDay()},
                                                  {QStringLiteral("customerperscription_cylinder_makran_r"), -1.0},
                                                  {QStringLiteral("customerperscription_axis_makran_r"), 90},
                                                  {QStringLiteral("customerperscription_cylinder_makran_l"), -1.0},
                                                  {QStringLiteral("customerperscription_axis_makran_l"), 45},
                                                  {QStringLiteral("customerperscription_pd_makran_r"), 31.6},
                                                  {QStringLiteral("customerperscription_pd_makran_l"), 30},
                                                  {QStringLiteral("customerperscription_cylinder_fakoi_r"), -0.75},
                                                  {QStringLiteral("customerperscription_axis_fakoi_r"), 170},
                                                  {QStringLiteral("customerperscription_cylinder_fakoi_l"), -0.75},
                                                  {QStringLiteral("customerperscription_axis_fakoi_l"), 10}}}})
                              .output(QStringLiteral("@New_Prescription_ID"))
                              .toLongLong();
        QPointer<Tprescription_edit_form> form = openPrescriptionForm(t.db(), session, w.customerA, id);
        StepClock *clock = nullptr;
        GaugePage *page = enterGauges(form, QStringLiteral("makran"), clock);
        // Entering has started the clock but no tick has come yet, so the needle is still at 0,
        // while the PD text already shows the stored 31.6 with two decimals.
        QVERIFY(clock->active());
        QCOMPARE(page->gauge()->needle(0), 0.0);
        QCOMPARE(page->indicator(0)->text(), QStringLiteral("31,60"));
        // One tick is one degree: ten ticks bring the needle to 10, and on this page the counter
        // moves with it.
        clock->tick(10);
        QCOMPARE(page->gauge()->needle(0), 10.0);
        QCOMPARE(page->gauge()->counter(0), QStringLiteral("10"));
        // runOut() gives the ticks it needed until the sweep stopped. After the first 10 that is
        // 80, so the larger axis sets the length, 90 in all. The second needle has stopped at its
        // own 45. The bars stand at whole numbers, the right one on the negative side: PD 31.6
        // ends at -32 and PD 30 at 30.
        QCOMPARE(clock->runOut() + 10, 90);
        QCOMPARE(page->gauge()->needle(0), 90.0);
        QCOMPARE(page->gauge()->needle(1), 45.0);
        QCOMPARE(page->bar(0)->position(), -32.0);
        QCOMPARE(page->bar(1)->position(), 30.0);
        // Entering again restarts from 0.
        form->findChild<QTabWidget *>(QStringLiteral("makran_pages"))->setCurrentIndex(0);
        form->findChild<QTabWidget *>(QStringLiteral("makran_pages"))->setCurrentWidget(page);
        QCOMPARE(page->gauge()->needle(0), 0.0);
        QVERIFY(clock->active());
        // Contact lenses: the counters at once, only the needles sweep.
        StepClock *contact = nullptr;
        // This page gets a clock of its own; the distance page keeps the first one.
        GaugePage *fakoi = enterGauges(form, QStringLiteral("fakoi"), contact);
        QCOMPARE(fakoi->gauge()->counter(0), QStringLiteral("170"));
        QCOMPARE(fakoi->gauge()->counter(1), QStringLiteral("10"));
        QCOMPARE(fakoi->gauge()->needle(0), 0.0);
        contact->runOut();
        QCOMPARE(fakoi->gauge()->needle(0), 170.0);
        QCOMPARE(fakoi->gauge()->counter(0), QStringLiteral("170"));
        {
            // The box answerer must be alive before close(), because a question raised by closing
            // is answered from inside that call. ΟΧΙ is Greek for "no".
            MessageBoxes boxes;
            boxes.answer = s("ΟΧΙ");
            form->close();
        }
        Session::setCurrent(nullptr);
    }
};

KOVIRA_DB_TEST_MAIN(TestPrescriptionGaugePages)
#include "tdb_prescription_gauge_pages.moc"
