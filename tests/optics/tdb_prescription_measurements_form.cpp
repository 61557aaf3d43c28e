// The prescription form's examinations tab and contact-lens trials page in a window, on both
// engines: entering stores first; none of the day asks (No: nothing, the button asks again;
// Yes: a row with the prescription's dates, typed and stored with the prescription); several
// say so and show the first; the one row deleted after the question on either page; a trial
// stored with the prescription's date; the contact-lens history asked, typed and stored; a
// new date read at once and told before the store.
#include "core/model/session/Session.h"
#include "core/ui/widgets/DateBox.h"
#include "tests/optics/LensPriceFixture.h"
#include "tests/optics/PrescriptionFormFixture.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {

// The Greek captions and messages are UTF-8 bytes in the source; decoding them here lets them be
// compared with widget texts as QString.
QString s(const char *text) { return QString::fromUtf8(text); }

// The day of the stored prescription. Tests put examinations at various times of this day, and the
// form is expected to show it as 02/03/2026.
const QDate kDay(2026, 3, 2);

// What a test needs: the database, the price world seeded into it and a session for the world's
// user. The order of the members matters, since w is built from t.db() and must be destroyed
// before t.
struct World {
    TestDatabase t;
    LensPriceWorld w{t.db()};
    Session session;

    // The session is copied first and then made current by address. The global pointer leads into
    // this object, so the destructor has to clear it before the member goes.
    World()
    {
        session = w.sa;
        Session::setCurrent(&session);
    }
    ~World() { Session::setCurrent(nullptr); }

    // Stores a prescription through the procedure, with nothing but a date at midnight, and
    // returns the id the procedure gives out. That midnight comes back later in the new
    // examination's dates.
    qint64 prescription()
    {
        return t.db()
            .call(QStringLiteral("StorePrescription"),
                  {{QStringLiteral("@User_ID"), w.a.user},
                   {QStringLiteral("@Customer_ID"), w.customerA},
                   {QStringLiteral("@Prescription"), QVariantMap{{QStringLiteral("customerprescription_date"), kDay.startOfDay()}}}})
            .output(QStringLiteral("@New_Prescription_ID"))
            .toLongLong();
    }
    // Inserts a row directly, so that a test can open the form with examinations already there.
    // Despite its name, acuity is the examination's date and time; value goes into
    // customeroptici_glasses_r.
    qint64 examination(const QDateTime &acuity, double value)
    {
        return t.db()
            .scalar(QStringLiteral("INSERT INTO CustomersMeasurements (CustomerMeasurement_Customer_ID, customeroptici_date, customeroptici_glasses_r)"
                                   " VALUES (:c, :d, :v) RETURNING CustomerMeasurement_ID"),
                    {{QStringLiteral("c"), w.customerA}, {QStringLiteral("d"), acuity}, {QStringLiteral("v"), value}})
            .toLongLong();
    }
    // Counts the customer's examinations of any day, not just the prescription's. That is how a
    // test can show that a row still exists after the prescription has moved to another date.
    qint64 examinations()
    {
        return t.db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersMeasurements WHERE CustomerMeasurement_Customer_ID = :c"), {{QStringLiteral("c"), w.customerA}})
            .toLongLong();
    }
    // The QPointer does not own the form; it turns null if the form is destroyed.
    QPointer<Tprescription_edit_form> open(qint64 id) { return openPrescriptionForm(t.db(), session, w.customerA, id); }
};

using Boxes = MessageBoxes;

// Picks the tab by its caption, and the change of tab is what makes the form store, look for the
// day's rows and perhaps ask. A test that expects a question must therefore have its Boxes in
// place before calling this.
void enterTab(Tprescription_edit_form *form)
{
    for (int i = 0; i < form->tabs()->count(); ++i)
        if (form->tabs()->tabText(i) == s("Μετρήσεις"))
            form->tabs()->setCurrentIndex(i);
}

QString message(QWidget *form) { return form->findChild<QLabel *>(QStringLiteral("measurementsMessage"))->text(); }
QWidget *pages(QWidget *form) { return form->findChild<QTabWidget *>(QStringLiteral("measurementsPages")); }
// The editors are named "exam_" plus the database column, so a test can address a field by its
// column. A wrong column gives a null pointer, not an empty field.
QLineEdit *exam(QWidget *form, const char *column) { return form->findChild<QLineEdit *>(QStringLiteral("exam_") + QLatin1String(column)); }

// Imitates a user's entry. setText clears the modified flag and does not emit editingFinished, so
// the flag is set after the text and the signal is sent by hand; without them the form would see
// no finished edit.
void type(QLineEdit *e, const QString &text)
{
    e->setFocus();
    e->setText(text);
    e->setModified(true);
    emit e->editingFinished();
}

} // namespace

// Two levels of tabs: first the contact-lens tab, then the inner page whose caption equals page
// exactly, including any leading space. A caption that matches nothing leaves the current page as
// it is.
void enterContactPage(Tprescription_edit_form *form, const QString &page)
{
    for (int i = 0; i < form->tabs()->count(); ++i)
        if (form->tabs()->tabText(i) == s("Φακοί Επαφής"))
            form->tabs()->setCurrentIndex(i);
    auto *inner = form->findChild<QTabWidget *>(QStringLiteral("fakoi_pages"));
    for (int i = 0; i < inner->count(); ++i)
        if (inner->tabText(i) == page)
            inner->setCurrentIndex(i);
}

// The same two steps as enterContactPage, with the trials page fixed.
void enterTrials(Tprescription_edit_form *form)
{
    for (int i = 0; i < form->tabs()->count(); ++i)
        if (form->tabs()->tabText(i) == s("Φακοί Επαφής"))
            form->tabs()->setCurrentIndex(i);
    auto *inner = form->findChild<QTabWidget *>(QStringLiteral("fakoi_pages"));
    for (int i = 0; i < inner->count(); ++i)
        if (inner->tabText(i) == s("Δοκιμές"))
            inner->setCurrentIndex(i);
}

class TestPrescriptionMeasurementsForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected texts use the Greek decimal comma, such as 0,50, so the default locale is set
    // before any form is made.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Greek)); }

    // None of the day: No leaves the page empty, the button asks again, Yes begins a row with
    // the prescription's dates; typed and stored with the prescription.
    void aNewExaminationIsTypedAndStored()
    {
        World w;
        const qint64 id = w.prescription();
        QPointer<Tprescription_edit_form> form = w.open(id);
        {
            // Boxes works for as long as its block lasts. A new one for each step starts with no
            // recorded texts, so a match below must come from this step.
            Boxes boxes;
            boxes.answer = s("ΟΧΙ");
            enterTab(form);
            QVERIFY(boxes.saw(s("Να δημιουργηθούν μετρήσεις ;")));
            QVERIFY(boxes.saw(s("Δεν υπάρχουν μετρήσεις με την ημερομηνία της επιλεγμένης συνταγής.")));
        }
        QCOMPARE(message(form), s("Δεν υπάρχουν μετρήσεις με την ημερομηνία της επιλεγμένης συνταγής."));
        QVERIFY(!pages(form)->isEnabled());
        // Answering No must not count as an edit, or the form would have unsaved changes just from
        // a visit to the tab.
        QVERIFY(!form->record().isDirty());
        auto *create = form->findChild<QPushButton *>(QStringLiteral("measurementsCreate"));
        QVERIFY(create->isVisible());
        {
            // The answer is left at its default, which accepts, so this click creates the row that
            // the first question did not.
            Boxes boxes;
            create->click();
            QVERIFY(boxes.saw(s("Να δημιουργηθούν μετρήσεις ;")));
        }
        QVERIFY(pages(form)->isEnabled());
        QVERIFY(!create->isVisible());
        QVERIFY(message(form).isEmpty());
        // The three dates of the new row start from the prescription's own date, stored at
        // midnight, hence 00:00.
        for (const char *date : {"customeroptici_date", "customerrc_date", "lyxnia_date"})
            QCOMPARE(exam(form, date)->text(), QStringLiteral("02/03/2026 00:00"));
        QVERIFY(exam(form, "customeroptici_date")->isReadOnly());
        QVERIFY(exam(form, "CustomerMeasurement_Doctor_ID")->isReadOnly()); // chosen on the card
        type(exam(form, "customeroptici_glasses_r"), QStringLiteral("0,9"));
        // Finishing the edit formats the number to two decimals: 0,9 becomes 0,90.
        QCOMPARE(exam(form, "customeroptici_glasses_r")->text(), QStringLiteral("0,90"));
        type(exam(form, "customeroptici_eksetashMe"), s("αυτόματο"));
        // Focus moves off the field typed last, as it would when a user goes on to the next one
        // before storing.
        form->findChild<QLineEdit *>(QStringLiteral("exam_customeroptici_glasses_l"))->setFocus();
        {
            Boxes boxes;
            form->store_btnClick();
            // One row now exists for the day, so the store has nothing to ask. On failure the
            // texts that did appear are printed.
            QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'/')));
        }
        // Exactly one row: the refused question left none behind, and the store did not write the
        // accepted one twice.
        QCOMPARE(w.examinations(), 1);
        QCOMPARE(w.t.db().scalar(QStringLiteral("SELECT customeroptici_glasses_r FROM CustomersMeasurements WHERE CustomerMeasurement_Customer_ID = :c"),
                                 {{QStringLiteral("c"), w.w.customerA}})
                     .toDouble(),
                 0.9);
        // The store keeps the user on the same tab with the row still shown, and the form counts
        // as unchanged again.
        QCOMPARE(form->tabs()->tabText(form->tabs()->currentIndex()), s("Μετρήσεις"));
        QVERIFY(pages(form)->isEnabled());
        QCOMPARE(exam(form, "customeroptici_eksetashMe")->text(), s("αυτόματο"));
        QVERIFY(!form->record().isDirty());
        form->close();
    }

    // Entering stores the prescription's edits first.
    void enteringStoresFirst()
    {
        World w;
        const qint64 id = w.prescription();
        // With one examination on the day, entering the tab raises no question that could hide
        // whether the store ran.
        w.examination(kDay.startOfDay(), 0.5);
        QPointer<Tprescription_edit_form> form = w.open(id);
        // The edit goes straight into the record, and store_btnClick is not called in this test.
        // If the text is found in the database below, entering the tab wrote it.
        form->record().setValue(QStringLiteral("customerperscription_info"), s("πριν τις μετρήσεις"));
        {
            Boxes boxes;
            enterTab(form);
            QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'/'))); // one row: no message
        }
        QCOMPARE(w.t.db().scalar(QStringLiteral("SELECT customerperscription_info FROM CustomersPrescriptions WHERE CustomerPrescription_id = :p"), {{QStringLiteral("p"), id}})
                     .toString(),
                 s("πριν τις μετρήσεις"));
        QCOMPARE(exam(form, "customeroptici_glasses_r")->text(), QStringLiteral("0,50"));
        form->close();
    }

    // The day's one examination: deleted after the question, from either page.
    void theOneExaminationIsDeletedAfterTheQuestion()
    {
        World w;
        const qint64 id = w.prescription();
        // The examination is at 12:30 and the prescription at midnight, so the match has to be by
        // calendar day and not by equal times.
        w.examination(QDateTime(kDay, QTime(12, 30)), 0.6);
        QPointer<Tprescription_edit_form> form = w.open(id);
        enterTab(form);
        QVERIFY(pages(form)->isEnabled());
        QCOMPARE(exam(form, "customeroptici_glasses_r")->text(), QStringLiteral("0,60"));
        // cxButton9 and cxButton5 are the two delete buttons for the same row. The first is
        // refused here and the second accepted, so both are tried with a single examination.
        auto *del = form->findChild<QPushButton *>(QStringLiteral("cxButton9"));
        QVERIFY(del->isEnabled());
        {
            Boxes boxes;
            boxes.answer = s("ΟΧΙ");
            del->click();
            QVERIFY(boxes.saw(s("Είστε σίγουρος για τη διαγραφή των μετρήσεων ;")));
        }
        QCOMPARE(w.examinations(), 1);
        {
            Boxes boxes;
            form->findChild<QPushButton *>(QStringLiteral("cxButton5"))->click();
        }
        // The deletion reaches the database at once, without the form's store, and the page falls
        // back to the message for a day with no examination.
        QCOMPARE(w.examinations(), 0);
        QCOMPARE(message(form), s("Δεν υπάρχουν μετρήσεις με την ημερομηνία της επιλεγμένης συνταγής."));
        QVERIFY(exam(form, "customeroptici_glasses_r")->text().isEmpty());
        form->close();
    }

    // Several of the day: the message, then the first.
    void severalSayIt()
    {
        World w;
        const qint64 id = w.prescription();
        w.examination(kDay.startOfDay(), 0.5);
        // The first row is the 0.5 at midnight, ahead of the 0.7 at 17:00 both by time and by
        // insertion, so 0,50 is expected on the page.
        w.examination(QDateTime(kDay, QTime(17, 0)), 0.7);
        QPointer<Tprescription_edit_form> form = w.open(id);
        {
            Boxes boxes;
            enterTab(form);
            QVERIFY(boxes.saw(s("Υπάρχουν παραπάνω από μία συνδεδεμένες μετρήσεις !")));
            QVERIFY(boxes.saw(s("Από καρτέλα διαχείρισης πελατών μπορείτε να τις δείτε όλες.")));
        }
        QVERIFY(pages(form)->isEnabled());
        QCOMPARE(exam(form, "customeroptici_glasses_r")->text(), QStringLiteral("0,50"));
        QCOMPARE(message(form), s("Υπάρχουν παραπάνω από μία συνδεδεμένες μετρήσεις !"));
        form->close();
    }

    // The trial page: begun with the prescription's date, stored with it, deleted.
    void aTrialIsStoredWithThePrescriptionsDate()
    {
        World w;
        const qint64 id = w.prescription();
        QPointer<Tprescription_edit_form> form = w.open(id);
        {
            Boxes boxes;
            // The default answer accepts, so the trial is begun as the page is entered, without a
            // button.
            enterTrials(form);
            QVERIFY(boxes.saw(s("Να δημιουργηθεί δοκιμή ;")));
            QVERIFY(boxes.saw(s("Δεν υπάρχουν δοκιμές με την ημερομηνία της επιλεγμένης συνταγής.")));
        }
        // Looks the editor up anew on each call, by "trial_" plus the column.
        auto trial = [&](const char *c) { return form->findChild<QLineEdit *>(QStringLiteral("trial_") + QLatin1String(c)); };
        // The trial's date is shown without a time, unlike the dates of an examination.
        QCOMPARE(trial("customertest_date")->text(), QStringLiteral("02/03/2026"));
        type(trial("customertest_sphere_first_r"), QStringLiteral("-2,25"));
        QCOMPARE(trial("customertest_sphere_first_r")->text(), QStringLiteral("-2,25"));
        form->store_btnClick();
        QCOMPARE(w.t.db().scalar(QStringLiteral("SELECT customertest_sphere_first_r FROM customersTests WHERE Customertest_Customer_ID = :c"), {{QStringLiteral("c"), w.w.customerA}})
                     .toDouble(),
                 -2.25);
        {
            Boxes boxes;
            // Like the examination's delete buttons, this one removes the stored row after the
            // question, with no store needed.
            form->findChild<QPushButton *>(QStringLiteral("cxButton6"))->click();
            QVERIFY(boxes.saw(s("Είστε σίγουρος για τη διαγραφή της δοκιμής ;")));
        }
        QCOMPARE(w.t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM customersTests WHERE Customertest_Customer_ID = :c"), {{QStringLiteral("c"), w.w.customerA}}).toLongLong(), 0);
        form->close();
    }

    // The history page: the question, then typed, a track bar moved, stored, deleted.
    void theClHistoryIsTypedStoredAndDeleted()
    {
        World w;
        const qint64 id = w.prescription();
        QPointer<Tprescription_edit_form> form = w.open(id);
        {
            Boxes boxes;
            boxes.answer = s("ΟΧΙ");
            // The caption begins with a space, and the page is found by exact comparison, so the
            // space has to stay.
            enterContactPage(form, s(" Ιστορικό Φακών Επαφής"));
            QVERIFY(boxes.saw(s("Να δημιουργηθεί ιστορικό ;")));
            QVERIFY(boxes.saw(s("Δεν υπάρχει ιστορικό με την ημερομηνία της επιλεγμένης συνταγής.")));
        }
        auto *create = form->findChild<QPushButton *>(QStringLiteral("clHistoryCreate"));
        QVERIFY(create->isVisible());
        {
            Boxes boxes;
            create->click();
        }
        auto *job = form->findChild<QLineEdit *>(QStringLiteral("cl_CustomerPrescriptionCLHistory_Job"));
        QVERIFY(job->isEnabled());
        job->setFocus();
        job->setText(s("ναυτικός"));
        // setText does not emit textEdited, the signal Qt keeps for a user's typing, so it is sent
        // by hand.
        emit job->textEdited(job->text());
        auto *vision = form->findChild<QSlider *>(QStringLiteral("cl_CustomerPrescriptionCLHistory_Vision"));
        QCOMPARE(vision->maximum(), 5);
        QCOMPARE(form->findChild<QSlider *>(QStringLiteral("cl_CustomerPrescriptionCLHistory_hoursDailyUse"))->maximum(), 4);
        // A slider clamps its value to its range; 3 lies below the maximum of 5 checked above and
        // is kept as given.
        vision->setValue(3);
        form->store_btnClick();
        // The history is looked up by the prescription's id, not by customer and day. The %1 takes
        // a column name or COUNT(*), so one text serves the three queries.
        const QString sql = QStringLiteral("SELECT %1 FROM CustomersPrescriptionsCLHistories WHERE CustomerPrescriptionCLHistory_CustomerPrescription_id = :p");
        QCOMPARE(w.t.db().scalar(sql.arg(QStringLiteral("CustomerPrescriptionCLHistory_Job")), {{QStringLiteral("p"), id}}).toString(), s("ναυτικός"));
        QCOMPARE(w.t.db().scalar(sql.arg(QStringLiteral("CustomerPrescriptionCLHistory_Vision")), {{QStringLiteral("p"), id}}).toInt(), 3);
        QCOMPARE(vision->value(), 3);
        {
            Boxes boxes;
            form->findChild<QPushButton *>(QStringLiteral("cxButton7"))->click();
            QVERIFY(boxes.saw(s("Είστε σίγουρος για τη διαγραφή του ιστορικού ΦΕ ;")));
        }
        QCOMPARE(w.t.db().scalar(sql.arg(QStringLiteral("COUNT(*)")), {{QStringLiteral("p"), id}}).toLongLong(), 0);
        // The page may be closed to typing through the field itself or through its parent; either
        // passes.
        QVERIFY(!job->isEnabled() || !job->parentWidget()->isEnabled());
        form->close();
    }

    // Another date: the page reads the new day at once; the store that moves the stored
    // prescription off its day says so.
    void aNewDateReadsItsDayAndIsTold()
    {
        World w;
        const qint64 id = w.prescription();
        w.examination(kDay.startOfDay(), 0.5);
        QPointer<Tprescription_edit_form> form = w.open(id);
        enterTab(form);
        QVERIFY(pages(form)->isEnabled());
        auto *date = form->findChild<QDateEdit *>(QStringLiteral("customerprescription_date"));
        // Only the box changes here and nothing is stored. 5 March has no examination, so the page
        // must empty itself at once.
        setBoxDate(date, kDay.addDays(3));
        QCOMPARE(message(form), s("Δεν υπάρχουν μετρήσεις με την ημερομηνία της επιλεγμένης συνταγής."));
        QVERIFY(!pages(form)->isEnabled());
        // Going back to the stored day finds the row again: reading another day has not altered
        // the examination.
        setBoxDate(date, kDay);
        QVERIFY(pages(form)->isEnabled());
        QCOMPARE(exam(form, "customeroptici_glasses_r")->text(), QStringLiteral("0,50"));
        setBoxDate(date, kDay.addDays(3));
        {
            Boxes boxes;
            form->store_btnClick();
            QVERIFY(boxes.saw(s("Άλλαξε η ημερομηνία της συνταγής.")));
        }
        // The comparison is >= because the stored value may carry a time; any time on 5 March
        // passes, and the old 2 March does not.
        QCOMPARE(w.t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions WHERE CustomerPrescription_id = :p AND customerprescription_date >= :d"),
                                 {{QStringLiteral("p"), id}, {QStringLiteral("d"), kDay.addDays(3)}})
                     .toLongLong(),
                 1);
        QCOMPARE(w.examinations(), 1); // detached, not deleted
        QVERIFY(!pages(form)->isEnabled());
        form->close();
    }
};

// The Q_OBJECT class is defined in this .cpp, so its generated moc code has to be included after
// it, as the next line does.
KOVIRA_DB_TEST_MAIN(TestPrescriptionMeasurementsForm)
#include "tdb_prescription_measurements_form.moc"
