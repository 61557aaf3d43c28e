// The appointment calendar's window and editor against a real database: a new appointment
// with a salesman and a customer shows in the week view with the prefix, the editor's SMS
// queues the customer, an untouched OK writes nothing, an unknown code is refused, moving and
// deleting one occurrence of a series, the offline and locked-shop cases, the company's lists
// only, the reminder window, and screenshots of the week and month views.
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "crm/model/Calendar.h"
#include "crm/ui/TSchedule_form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::crm;
using namespace kovira::test;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
// Used as today's date, so the form opens on the week of 10 to 16 November whenever the tests run.
// Dates such as 12 November are chosen to fall inside it.
const QDate Nov15(2025, 11, 15); // a Saturday; its week begins on 10 November
QStringList g_boxes;
// Notes the large text and answers Yes at once. Nothing here needs a No, so the answer is fixed.
int captureBox(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    g_boxes << big;
    return mrYes;
}
} // namespace

// Each test gets a new database with two companies, and the form works on it under m_session.
// Editors are not run modally: a test puts a function in form.runEditor that fills in the fields,
// presses the buttons and tells whether the editor was accepted. Results are read from the form's
// loaded appointments and, for what was really written, by SQL.
class ScheduleFormTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_tdb;
    CompanyFixture co, other;
    qint64 salesA = 0, foreignSalesman = 0, party = 0, second = 0;
    Session m_session;
    // Receives the texts file the form writes. It lasts as long as the test object, so the file is
    // shared by the tests and removed at the end.
    QTemporaryDir m_dir;

    Database &db() { return m_tdb->db(); }
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }
    qint64 salesman(const CompanyFixture &f, const char *code, const char *name)
    {
        return db().scalar(s("INSERT INTO Salesmen (salesman_Company_ID, salesman_code, salesman_name) VALUES (:c, :k, :n) RETURNING salesman_id"),
                           {{s("c"), f.company}, {s("k"), s(code)}, {s("n"), s(name)}})
            .toLongLong();
    }
    // Saves as a new appointment owned by co.user. A recurrence rule turns it into the pattern of
    // a series; without one it is a single event. For an all-day event `minutes` is ignored and
    // the end is the start of the next day.
    qint64 add(const QDateTime &start, int minutes, const QString &caption, int label = 0, const QString &rule = QString(), bool allDay = false)
    {
        Appointment a;
        a.start = start;
        a.finish = allDay ? start.addDays(1) : start.addSecs(minutes * 60);
        a.options = allDay ? AllDayOption : 0;
        a.caption = caption;
        a.labelColor = label;
        a.recurrenceInfo = rule;
        a.type = rule.isEmpty() ? EventType::Single : EventType::Pattern;
        return CalendarBook(db(), m_session).save({}, a, nullptr);
    }
    // Looks among the appointments the form has loaded, not in the database. The occurrences of a
    // series share a caption, so `day` is needed to pick one; without it the first match is taken.
    // Look the appointment up again after an edit, or copy it, because the form may reload its
    // list.
    const Appointment *shown(TSchedule_form &form, const QString &caption, const QDate &day = QDate())
    {
        for (const Appointment &a : form.appointments())
            if (a.caption == caption && (!day.isValid() || a.start.date() == day))
                return &a;
        return nullptr;
    }
    // The name must hold %1 for the engine's name, so that pictures from different engines stay
    // side by side in the temporary folder.
    void shot(QWidget &w, const char *name)
    {
        const QString path = QDir::temp().filePath(s(name).arg(engineName()));
        QVERIFY(w.grab().save(path));
        qInfo("%s", qPrintable(path));
    }

private Q_SLOTS:
    // These hooks are static and set once for the whole run. A test that changes one has to put it
    // back itself, as reminders() does with today(). The texts folder is redirected so that the
    // form writes nothing outside the temporary one.
    void initTestCase()
    {
        setMessageBoxHandler(captureBox);
        TSchedule_form::today() = [] { return Nov15; };
        TSchedule_form::textsFolder() = [this] { return m_dir.path(); };
    }

    void init()
    {
        g_boxes.clear();
        m_tdb = std::make_unique<TestDatabase>();
        co = makeCompany(db(), s("Α"), s("A"));
        other = makeCompany(db(), s("Β"), s("B"));
        second = db().scalar(s("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                               " VALUES (:c, 'second', 'x') RETURNING Security_User_id"),
                             {{s("c"), co.company}})
                     .toLongLong();
        for (qint64 u : {co.user, second, other.user})
            grantAllRights(db(), u);
        salesA = salesman(co, "S1", "Άννα");
        foreignSalesman = salesman(other, "S9", "Ξένος");
        party = addParty(db(), co.company, co.shop1, 1,
                         {{s("Customer_Lastname"), s("Παπαδόπουλος")}, {s("Customer_Code"), s("Π-1")}, {s("Customer_Cellphone"), s("6900000001")}});
        // A customer of the other company with a code of its own. The code exists in the database,
        // so refusing it proves that the search is limited to the company.
        addParty(db(), other.company, other.shop1, 1, {{s("Customer_Lastname"), s("Ξένος")}, {s("Customer_Code"), s("Ξ-1")}});
        const char *captions[] = {"Σημαντικό", "Επαγγελματικό", "Προσωπικό"};
        // The number is padded to two digits, so the codes become SchedulerState01 to
        // SchedulerState03. They supply the three labels that screenshots() colours its
        // appointments with.
        for (int i = 0; i < 3; ++i)
            db().exec(s("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code, parameter_Value1) VALUES (:c, 'system', :k, :v)"),
                      {{s("c"), co.company}, {s("k"), s("SchedulerState%1").arg(i + 1, 2, 10, QChar(u'0'))}, {s("v"), s(captions[i])}});
        m_session = Session();
        m_session.Company_ID = int(co.company);
        m_session.User_ID = int(co.user);
        m_session.User_Shop_Id = QString::number(co.shop1);
        m_session.User_Shops2See_Ids = s("%1,%2").arg(co.shop1).arg(co.shop2);
        // The region decides the language of the form's texts; panel() expects the Greek ones with
        // region 1.
        m_session.Region = s("1");
        m_session.online = s("0");
    }

    // "New" → salesman and customer → OK: the week view shows it with the prefix; the SMS
    // action queues the customer and opens the SMS window.
    void newAppointmentShowsWithPrefix()
    {
        TSchedule_form form(db(), m_session);
        form.show();
        QCOMPARE(form.view(), TSchedule_form::View::Week);
        QCOMPARE(form.Empty_lbl->text(), texts::noAppointments());
        int opened = 0;
        FormRegistry::global().replace(s("TSms2Customers_form"), [&opened](QWidget *p) {
            ++opened;
            return new QWidget(p); // KOVIRA_TEST_STAND_IN: the SMS window is tested with its own area
        });
        // Called in place of the modal run, so it acts while the editor is open. What it returns
        // tells edit() whether the user accepted.
        form.runEditor = [&](TScheduleEditor *e) {
            e->Subject->setText(s("Επίσκεψη"));
            e->Salesman->setCurrentIndex(e->Salesman->findText(s("Άννα")));
            e->CustomerCode->setText(s("Π-1"));
            // Setting the text from code does not emit editingFinished, which a user causes by
            // leaving the field. Without this signal the customer would not be looked up yet.
            Q_EMIT e->CustomerCode->editingFinished();
            // A failing QCOMPARE leaves with a plain `return`, which a lambda that returns bool
            // does not allow. The checks therefore sit in a small void lambda that is called on
            // the spot.
            [&] {
                QCOMPARE(e->CustomerName->text(), s("Παπαδόπουλος"));
                QCOMPARE(e->Mobile->text(), s("6900000001"));
                QVERIFY(e->Mobile->isReadOnly());
            }();
            // Pressed before OK, so the customer is queued from an editor whose appointment has
            // not yet been saved.
            e->Sms_btn->click();
            e->OK_btn->click();
            return e->result() == QDialog::Accepted;
        };
        QVERIFY(form.edit(form.newEditor(QDateTime(QDate(2025, 11, 12), QTime(10, 0)), false, false)));
        // The caption typed was just "Επίσκεψη"; the salesman's name in brackets was put in front
        // of it on the way to the view.
        const Appointment *a = shown(form, s("[Άννα] Επίσκεψη"));
        QVERIFY(a);
        QCOMPARE(a->customerId, party);
        QCOMPARE(a->salesmanId, salesA);
        QCOMPARE(a->start, QDateTime(QDate(2025, 11, 12), QTime(10, 0)));
        QCOMPARE(a->userId, co.user);
        QVERIFY(!form.Scheduler->itemRect(*a).isEmpty()); // on the week's Wednesday
        // Goes from the appointment to its rectangle and back from the centre of that rectangle,
        // so drawing and mouse hits are known to agree.
        QCOMPARE(form.Scheduler->itemAt(form.Scheduler->itemRect(*a).center())->id, a->id);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Sms2Send WHERE Sms2Send_Customer_id = :c AND Sms2Send_user_id = :u"),
                       {{s("c"), party}, {s("u"), co.user}}),
                 1);
        QCOMPARE(opened, 1);

        // Without a customer the SMS action does nothing.
        TScheduleEditor bare(db(), m_session, Appointment{}, false);
        // No customer is set, so the count of queued messages and the number of opened windows
        // must stay at 1 from the earlier click.
        bare.Sms_btn->click();
        QCOMPARE(count(s("SELECT COUNT(*) FROM Sms2Send")), 1);
        QCOMPARE(opened, 1);
    }

    // OK on another user's appointment with nothing changed writes nothing; an unknown code
    // and an end before the start are refused in Greek with nothing written.
    void editorRefusals()
    {
        // The appointment is stored by another user from another shop, so an unwanted write under
        // m_session would show in its owner.
        Session owner = m_session;
        owner.User_ID = int(second);
        owner.User_Shop_Id = QString::number(co.shop2);
        Appointment a;
        a.start = QDateTime(QDate(2025, 11, 13), QTime(9, 0));
        a.finish = a.start.addSecs(3600);
        a.caption = s("Δική του");
        const qint64 id = CalendarBook(db(), owner).save({}, a, nullptr);
        TSchedule_form form(db(), m_session);
        // The box is ticked when the form opens and limits the view to the user's own
        // appointments; the other user's would not be found.
        form.Personal_chk->setChecked(false);
        form.show();
        const Appointment *his = shown(form, s("Δική του"));
        QVERIFY(his);
        form.runEditor = [](TScheduleEditor *e) {
            e->OK_btn->click();
            return e->result() == QDialog::Accepted;
        };
        // An untouched OK still counts as accepted, so edit() gives true. That nothing was written
        // shows in the two queries below: the owner is still the second user and the version is
        // still 1.
        QVERIFY(form.edit(form.openEditor(*his)));
        QCOMPARE(count(s("SELECT Scheduler_User_id FROM Scheduler WHERE ID = :id"), {{s("id"), id}}), second);
        QCOMPARE(count(s("SELECT Scheduler_Version FROM Scheduler WHERE ID = :id"), {{s("id"), id}}), 1);

        his = shown(form, s("Δική του"));
        form.runEditor = [](TScheduleEditor *e) {
            e->Subject->setText(s("Άλλαξε"));
            e->CustomerCode->setText(s("Ξ-1")); // the other company's code
            e->OK_btn->click();
            [&] { QCOMPARE(e->Refusal->text(), texts::unknownCustomerCode()); }();
            // The bad code is removed first, so that the next OK gets past the customer check and
            // reaches the dates.
            e->CustomerCode->clear();
            // Ten minutes before the start, which makes the end invalid while the rest of the form
            // is acceptable.
            e->FinishDate->setDateTime(e->StartDate->dateTime().addSecs(-600));
            e->OK_btn->click();
            [&] { QCOMPARE(e->Refusal->text(), texts::endBeforeStart()); }();
            return e->result() == QDialog::Accepted;
        };
        // A refused OK leaves the editor unaccepted, so edit() returns false, and the caption in
        // the database is still the old one.
        QVERIFY(!form.edit(form.openEditor(*his)));
        QCOMPARE(db().scalar(s("SELECT Caption FROM Scheduler WHERE ID = :id"), {{s("id"), id}}).toString(), s("Δική του"));
        QVERIFY(g_boxes.contains(texts::unknownCustomerCode()));

        // A recurrence of no occurrences.
        form.runEditor = [](TScheduleEditor *e) {
            e->Recurrence->setCurrentIndex(2);
            // A series that would produce no appointment at all is refused instead of being stored
            // where nobody could see it.
            e->Occurrences->setValue(0);
            e->OK_btn->click();
            [&] { QCOMPARE(e->Refusal->text(), texts::noOccurrences()); }();
            return e->result() == QDialog::Accepted;
        };
        QVERIFY(!form.edit(form.newEditor(QDateTime(QDate(2025, 11, 14), QTime(9, 0)), false, true)));
        QCOMPARE(count(s("SELECT COUNT(*) FROM Scheduler")), 1);
    }

    // Dragging one occurrence of a weekly series stores it changed in its place; deleting
    // another leaves it out; deleting the series takes every one.
    void occurrences()
    {
        // Four weekly occurrences: 3, 10, 17 and 24 November. All four are loaded although the
        // week view shows just the one on the 10th.
        const qint64 series = add(QDateTime(QDate(2025, 11, 3), QTime(9, 0)), 60, s("Εβδομαδιαία"), 0, s("FREQ=WEEKLY;INTERVAL=1;COUNT=4"));
        QVERIFY(series > 0);
        TSchedule_form form(db(), m_session);
        form.show();
        QCOMPARE(form.appointments().size(), 4);
        // Copied, not kept as a pointer, because moveTo() changes the appointments the form holds
        // while the original times are still needed for its arguments.
        const Appointment second10 = *shown(form, s("Εβδομαδιαία"), QDate(2025, 11, 10));
        // The start moves two hours and the end three, from 9:00-10:00 to 11:00-13:00, so one call
        // tests a move and a change of length.
        QVERIFY(form.moveTo(second10, second10.start.addSecs(2 * 3600), second10.finish.addSecs(3 * 3600)));
        const Appointment *moved = shown(form, s("Εβδομαδιαία"), QDate(2025, 11, 10));
        QVERIFY(moved);
        QCOMPARE(moved->start.time(), QTime(11, 0));
        QCOMPARE(moved->finish.time(), QTime(13, 0));
        QCOMPARE(moved->type, EventType::Changed);
        // Still four: the changed occurrence takes the place of the original one instead of being
        // added beside it.
        QCOMPARE(form.appointments().size(), 4);
        // With false just this occurrence goes, leaving three. The call further down passes true
        // on the changed occurrence and must reach the whole series from it.
        QVERIFY(form.deleteShown(*shown(form, s("Εβδομαδιαία"), QDate(2025, 11, 17)), false));
        QCOMPARE(form.appointments().size(), 3);
        QVERIFY(!shown(form, s("Εβδομαδιαία"), QDate(2025, 11, 17)));
        // Deleting the changed one as the series.
        QVERIFY(form.deleteShown(*shown(form, s("Εβδομαδιαία"), QDate(2025, 11, 10)), true));
        QCOMPARE(form.appointments().size(), 0);
        // The loaded list could be empty while rows remain, so the table is checked too: the
        // pattern and its stored exceptions must both be gone.
        QCOMPARE(count(s("SELECT COUNT(*) FROM Scheduler")), 0);
    }

    // Offline the views and the editor are read-only; with LockStorages 1 the shop is fixed.
    void readOnlyAndLocked()
    {
        add(QDateTime(QDate(2025, 11, 12), QTime(10, 0)), 60, s("Σταθερή"));
        // A copy, so the appointment above is still saved under the normal session and just the
        // form runs offline.
        Session offline = m_session;
        offline.Offline = true;
        offline.LockStorages = 1;
        TSchedule_form form(db(), offline);
        form.show();
        QVERIFY(form.readOnly());
        QVERIFY(!form.Shop_cb->isEnabled());
        QCOMPARE(form.Shop_cb->currentData().toLongLong(), co.shop1);
        const Appointment a = *shown(form, s("Σταθερή"));
        // The calls are made directly, not through the mouse, so the refusal has to come from the
        // methods themselves and not merely from a disabled view.
        QVERIFY(!form.moveTo(a, a.start.addSecs(3600), a.finish.addSecs(3600)));
        QVERIFY(!form.deleteShown(a, true));
        TScheduleEditor *e = form.openEditor(a);
        // The editor was never shown, so isVisible() would be false for any button. isVisibleTo()
        // tells whether this one would appear once the editor did.
        QVERIFY(!e->OK_btn->isVisibleTo(e));
        QVERIFY(!e->Subject->isEnabled());
        // This editor was opened but not handed to edit(), so the test destroys it itself.
        delete e;
        QCOMPARE(db().scalar(s("SELECT Start FROM Scheduler")).toDateTime().time(), QTime(10, 0));
    }

    // The salesman list and the shops are the company's (and the visible ones) only; the
    // panel's customer code filters; "Καθαρισμός Κριτηρίων" puts the first state back.
    void panel()
    {
        TSchedule_form form(db(), m_session);
        QCOMPARE(form.Salesman_cb->count(), 2);
        QCOMPARE(form.Salesman_cb->findData(foreignSalesman), -1);
        // The two visible shops and one further entry. The shop of the other company must not be
        // found at all.
        QCOMPARE(form.Shop_cb->count(), 3);
        QCOMPARE(form.Shop_cb->findData(other.shop1), -1);
        QVERIFY(form.Personal_chk->isChecked());
        Appointment a;
        a.start = QDateTime(QDate(2025, 11, 20), QTime(10, 0));
        a.finish = a.start.addSecs(1800);
        a.caption = s("Με πελάτη");
        a.customerId = party;
        QVERIFY(CalendarBook(db(), m_session).save({}, a, nullptr) > 0);
        add(QDateTime(QDate(2025, 11, 21), QTime(10, 0)), 30, s("Χωρίς"));
        form.show();
        // Both appointments lie in the week after the one on screen, so the loaded list reaches
        // beyond the visible days.
        QCOMPARE(form.appointments().size(), 2);
        form.CustomerCode->setText(s("Π-1"));
        Q_EMIT form.CustomerCode->editingFinished();
        QCOMPARE(form.CustomerName->text(), s("Παπαδόπουλος"));
        // The customer filter takes effect when the button is pressed, cutting the two
        // appointments to the one with that customer.
        form.Show_btn->click();
        QCOMPARE(form.appointments().size(), 1);
        form.CustomerCode->setText(s("Ξ-1"));
        Q_EMIT form.CustomerCode->editingFinished();
        form.Show_btn->click();
        QVERIFY(g_boxes.contains(texts::unknownCustomerCode()));
        // After the unknown code the former result stays: the refusal neither empties the list nor
        // drops the filter.
        QCOMPARE(form.appointments().size(), 1);
        form.Personal_chk->setChecked(false);
        form.Clear_btn->click();
        QVERIFY(form.Personal_chk->isChecked());
        QVERIFY(form.CustomerCode->text().isEmpty());
        // Clearing reloads by itself; both appointments are back without pressing the show button.
        QCOMPARE(form.appointments().size(), 2);
        // The texts file was written for region 1.
        QVERIFY(QFile::exists(QDir(m_dir.path()).filePath(s("Scheduler.ini"))));
        QCOMPARE(form.Week_btn->text(), s("Εβδομάδα"));
    }

    // The reminder window while the form is open: once per appointment, and "open item"
    // opens the editor.
    void reminders()
    {
        // Reminders are compared with the real clock below, so the fixed November date would put
        // the appointments outside the form's view.
        TSchedule_form::today() = [] { return QDate::currentDate(); };
        Appointment a;
        a.start = QDateTime::currentDateTime().addSecs(600);
        // Drops the seconds. At 12:00:30 the start becomes 12:10:00 and the reminder, fifteen
        // minutes earlier, 11:55:00, which has already passed and is therefore due.
        a.start.setTime(QTime(a.start.time().hour(), a.start.time().minute()));
        a.finish = a.start.addSecs(1800);
        a.caption = s("Σε λίγο");
        a.reminderMinutes = 15;
        a.reminderDate = a.start.addSecs(-900);
        QVERIFY(CalendarBook(db(), m_session).save({}, a, nullptr) > 0);
        // The same object is saved again as a second appointment. Three days later its reminder is
        // not yet due, so it must stay out of the list.
        a.caption = s("Αργότερα");
        a.start = a.start.addDays(3);
        a.finish = a.finish.addDays(3);
        a.reminderDate = a.start.addSecs(-900);
        QVERIFY(CalendarBook(db(), m_session).save({}, a, nullptr) > 0);
        TSchedule_form form(db(), m_session);
        form.reload(); // not shown yet: no window
        QVERIFY(!form.findChild<QDialog *>(s("cxSchedulerReminderForm")));
        const QList<Appointment> due = form.dueReminders(QDateTime::currentDateTime());
        QCOMPARE(due.size(), 1);
        QCOMPARE(due.first().caption, s("Σε λίγο"));
        form.show();
        // The fixed date is set once for the whole run, so it is put back here for the tests that
        // follow.
        TSchedule_form::today() = [] { return Nov15; };
        QDialog *box = form.findChild<QDialog *>(s("cxSchedulerReminderForm"));
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), s("1 Υπενθύμιση"));
        // Opening the window marks the reminder as shown, so the same appointment is not announced
        // again by the next check.
        QVERIFY(form.dueReminders(QDateTime::currentDateTime()).isEmpty()); // shown once
        QString openedCaption;
        // Notes which appointment was opened and returns false, as if the user had cancelled, so
        // nothing is saved.
        form.runEditor = [&openedCaption](TScheduleEditor *e) {
            openedCaption = e->Subject->text();
            return false;
        };
        box->findChild<QPushButton *>(s("OpenItem_btn"))->click();
        QCOMPARE(openedCaption, s("Σε λίγο"));
    }

    // The week and month views with the labels' colours.
    void screenshots()
    {
        const QList<CalendarLabel> labels = calendarLabels(db(), co.company);
        QCOMPARE(labels.size(), 3);
        add(QDateTime(QDate(2025, 11, 10), QTime(9, 0)), 90, s("[Άννα] Σημαντική"), labels[0].colorValue);
        add(QDateTime(QDate(2025, 11, 12), QTime(11, 30)), 60, s("Επαγγελματική"), labels[1].colorValue);
        add(QDateTime(QDate(2025, 11, 14), QTime(16, 0)), 45, s("Προσωπική"), labels[2].colorValue);
        add(QDateTime(QDate(2025, 11, 13), QTime(0, 0)), 0, s("Ολοήμερη"), 0, QString(), true);
        add(QDateTime(QDate(2025, 11, 4), QTime(8, 30)), 30, s("Κάθε εβδομάδα"), labels[1].colorValue, s("FREQ=WEEKLY;INTERVAL=1;COUNT=6"));
        TSchedule_form form(db(), m_session);
        form.resize(1300, 800);
        form.show();
        // Three coloured appointments, one all-day and six occurrences of the weekly series, which
        // runs from 4 November to 9 December: 3 + 1 + 6 = 10.
        QCOMPARE(form.appointments().size(), 10);
        QVERIFY(shown(form, s("Ολοήμερη"))->allDay());
        shot(form, "schedule_week_%1.png");
        form.setView(TSchedule_form::View::Month);
        shot(form, "schedule_month_%1.png");
        form.setView(TSchedule_form::View::Year);
        shot(form, "schedule_year_%1.png");
        form.setView(TSchedule_form::View::Day);
        // In the day view the chosen date alone is shown, so the list of days must hold exactly
        // that one and not its week.
        form.setDate(QDate(2025, 11, 10));
        QCOMPARE(form.Scheduler->days(), QList<QDate>{QDate(2025, 11, 10)});
    }
};

KOVIRA_DB_TEST_MAIN(ScheduleFormTest)
#include "tdb_schedule_form.moc"
