/*
 * Shows a company's appointments in day, week, month and year views, with an editor for one
 * appointment and pop-up reminders. The form loads the filtered appointments into m_items; the
 * calendar widget draws from that list and turns clicks and drags into calls back to the form.
 * Saving, moving and deleting go through m_book and end in reload, which replaces m_items. A
 * pointer into the list is therefore good only until the next reload, and the mouse handlers copy
 * an appointment before acting on it. Changing the date or the view only redraws; it loads
 * nothing.
 */
#include "crm/ui/TSchedule_form.h"

#include "core/model/grid/IdLists.h"
#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/FormRegistry.h"
#include "crm/model/ReminderBook.h"
#include "crm/ui/CrmForms.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "parties/procedures/PartyMessages.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace kovira::crm {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// Removes the "&" that marks a shortcut letter, for places that show the text as it stands:
// "&Open" becomes "Open".
QString plain(QString t) { return t.remove(u'&'); }

// Occurrences of a series share the id, so the index is part of the key: occurrence 3 of item 12
// is "12:3". The key marks reminders already shown.
QString itemKey(const Appointment &a) { return s("%1:%2").arg(a.id).arg(a.recurrenceIndex); }

// A stored value's colour (low byte red); 0 or the default colour's value: the plain one.
QColor colourOf(int value)
{
    // The mask tests bits 24 to 30, so a value with one of them set is not read as red, green and
    // blue but gets the plain colour.
    if (value == 0 || (value & 0x7f000000) != 0)
        return QColor(0xc8, 0xdc, 0xf5);
    // Red sits in the lowest byte, the reverse of the usual RRGGBB order: 0x0080FF gives red 255,
    // green 128 and blue 0, an orange.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

// Starts with Monday, so the index is QDate::dayOfWeek() - 1.
const char *const Weekdays[] = {"Δευτέρα", "Τρίτη", "Τετάρτη", "Πέμπτη", "Παρασκευή", "Σάββατο", "Κυριακή"};
const char *const Months[] = {"Ιανουάριος", "Φεβρουάριος", "Μάρτιος", "Απρίλιος", "Μάιος", "Ιούνιος",
                              "Ιούλιος", "Αύγουστος", "Σεπτέμβριος", "Οκτώβριος", "Νοέμβριος", "Δεκέμβριος"};

// The editor's save of a shown occurrence of a series: a changed occurrence in its place.
Appointment asStored(const Appointment &opened, const Appointment &edited)
{
    // Only an occurrence shown from a series is turned into a row of its own. Occurrence 4 of
    // series 12 is saved with id 0, parent 12 and index 4, and without a rule, as the rule belongs
    // to the series. The other appointments, among them an occurrence changed earlier, keep their
    // id and are saved in place.
    Appointment e = edited;
    if (opened.type == EventType::Pattern && opened.recurrenceIndex >= 0) {
        e.id = 0;
        e.version = 0;
        e.type = EventType::Changed;
        e.parentId = opened.id;
        e.recurrenceIndex = opened.recurrenceIndex;
        e.recurrenceInfo.clear();
    }
    return e;
}
} // namespace

// --- The editor ------------------------------------------------------------------------------

TScheduleEditor::TScheduleEditor(Database &db, const Session &session, const Appointment &opened, bool readOnly, QWidget *parent)
    : QDialog(parent), m_db(db), m_session(session), m_opened(opened)
{
    // Works on a copy of the opened appointment but keeps database and session as references. The
    // labels must be loaded before build, which fills the combo box from them, and the widgets
    // must exist before show writes the values.
    setObjectName(s("cxSchedulerEventEditorForm"));
    setWindowTitle(opened.caption.isEmpty() ? s("Συνάντηση χωρίς Τίτλο - Συνάντηση") : s("%1 - Συνάντηση").arg(opened.caption));
    m_labels = calendarLabels(db, session.Company_ID);
    build(readOnly);
    show(opened);
}

// Lays out the editor and wires its buttons. With readOnly the inputs are locked and OK
// disappears, while the customer's card can still be opened.
void TScheduleEditor::build(bool readOnly)
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    Subject = new QLineEdit(this);
    Subject->setObjectName(s("Subject"));
    Location = new QLineEdit(this);
    Location->setObjectName(s("Location"));
    Label = new QComboBox(this);
    Label->setObjectName(s("Label"));
    // Entry 0 carries the value 0, so a stored label colour that is no longer in the list falls
    // back to it in show.
    Label->addItem(s("Καμία"), 0);
    for (const CalendarLabel &l : std::as_const(m_labels)) {
        QPixmap swatch(14, 14);
        swatch.fill(colourOf(l.colorValue));
        // The colour value is the entry's data: an appointment refers to its label by colour, not
        // by an id.
        Label->addItem(QIcon(swatch), l.caption, l.colorValue);
    }
    top->addWidget(new QLabel(s("Θέμα:"), this), 0, 0);
    top->addWidget(Subject, 0, 1, 1, 3);
    top->addWidget(new QLabel(s("Τοποθεσία:"), this), 1, 0);
    top->addWidget(Location, 1, 1);
    top->addWidget(new QLabel(s("Ετικέτα:"), this), 1, 2);
    top->addWidget(Label, 1, 3);
    StartDate = new QDateTimeEdit(this);
    StartDate->setObjectName(s("StartDate"));
    StartDate->setDisplayFormat(s("dd/MM/yyyy HH:mm"));
    StartDate->setCalendarPopup(true);
    FinishDate = new QDateTimeEdit(this);
    FinishDate->setObjectName(s("FinishDate"));
    FinishDate->setDisplayFormat(s("dd/MM/yyyy HH:mm"));
    FinishDate->setCalendarPopup(true);
    AllDay = new QCheckBox(s("Ολοήμερη συνάντηση"), this);
    AllDay->setObjectName(s("AllDay"));
    top->addWidget(new QLabel(s("Έναρξη:"), this), 2, 0);
    top->addWidget(StartDate, 2, 1);
    top->addWidget(AllDay, 2, 2, 1, 2);
    top->addWidget(new QLabel(s("Λήξη:"), this), 3, 0);
    top->addWidget(FinishDate, 3, 1);
    Reminder = new QCheckBox(s("Υπενθύμιση:"), this);
    Reminder->setObjectName(s("Reminder"));
    ReminderMinutes = new QSpinBox(this);
    ReminderMinutes->setObjectName(s("ReminderMinutes"));
    // The upper limit is 14 days in minutes, 20160.
    ReminderMinutes->setRange(0, 60 * 24 * 14);
    ReminderMinutes->setSuffix(s(" λεπτά πριν"));
    // The default of 15 minutes stays in place for an appointment without a reminder, as show sets
    // the box only when there is one.
    ReminderMinutes->setValue(15);
    ShowTimeAs = new QComboBox(this);
    ShowTimeAs->setObjectName(s("ShowTimeAs"));
    // The order is the stored state, 0 to 3; show and edited use the index directly.
    ShowTimeAs->addItems({s("Διαθέσιμο"), s("Δοκιμαστικός"), s("Απασχολημένος"), s("Εκτός γραφείου")});
    top->addWidget(Reminder, 4, 0);
    top->addWidget(ReminderMinutes, 4, 1);
    top->addWidget(new QLabel(s("Εμφάνιση ως:"), this), 4, 2);
    top->addWidget(ShowTimeAs, 4, 3);
    layout->addLayout(top);

    auto *rec = new QGroupBox(s("Επανάληψη"), this);
    auto *rl = new QHBoxLayout(rec);
    Recurrence = new QComboBox(rec);
    Recurrence->setObjectName(s("Recurrence"));
    // Entry 0 means no series; the others are the frequency plus one, which show adds and edited
    // subtracts. New entries must keep the order of the Freq values.
    Recurrence->addItems({s("Καμία"), s("Ημερήσια"), s("Εβδομαδιαία"), s("Μηνιαία"), s("Ετήσια")});
    Interval = new QSpinBox(rec);
    Interval->setObjectName(s("Interval"));
    Interval->setRange(1, 99);
    Interval->setPrefix(s("κάθε "));
    Occurrences = new QSpinBox(rec);
    Occurrences->setObjectName(s("Occurrences"));
    Occurrences->setRange(0, 999);
    Occurrences->setValue(10);
    Occurrences->setSuffix(s(" φορές"));
    rl->addWidget(Recurrence);
    rl->addWidget(Interval);
    rl->addWidget(new QLabel(s("Λήξη μετά από"), rec));
    rl->addWidget(Occurrences);
    rl->addStretch(1);
    layout->addWidget(rec);

    auto *panel = new QGroupBox(s("Πελάτης - Πωλητής"), this);
    auto *pl = new QGridLayout(panel);
    Salesman = new QComboBox(panel);
    Salesman->setObjectName(s("Salesman"));
    Salesman->addItem(QString(), 0);
    for (const auto &[id, name] : lists::salesmen(m_db, m_session.Company_ID))
        Salesman->addItem(name, id);
    CustomerCode = new QLineEdit(panel);
    CustomerCode->setObjectName(s("CustomerCode"));
    CustomerPick = new QToolButton(panel);
    CustomerPick->setObjectName(s("CustomerPick"));
    CustomerPick->setText(s("..."));
    Manage_btn = new QPushButton(s("Διαχείριση"), panel);
    Manage_btn->setObjectName(s("Manage_btn"));
    // These fields have no input of their own; setCustomer fills them from the customer's card.
    auto ro = [panel](const char *name) {
        auto *e = new QLineEdit(panel);
        e->setObjectName(s(name));
        e->setReadOnly(true);
        return e;
    };
    CustomerName = ro("CustomerName");
    Phone = ro("Phone");
    Mobile = ro("Mobile");
    pl->addWidget(new QLabel(s("Πωλητής:"), panel), 0, 0);
    pl->addWidget(Salesman, 0, 1, 1, 3);
    pl->addWidget(new QLabel(s("Κωδικός Πελάτη:"), panel), 1, 0);
    pl->addWidget(CustomerCode, 1, 1);
    pl->addWidget(CustomerPick, 1, 2);
    pl->addWidget(Manage_btn, 1, 3);
    pl->addWidget(new QLabel(s("Ονοματεπώνυμο:"), panel), 2, 0);
    pl->addWidget(CustomerName, 2, 1, 1, 3);
    pl->addWidget(new QLabel(s("Τηλέφωνο:"), panel), 3, 0);
    pl->addWidget(Phone, 3, 1);
    pl->addWidget(new QLabel(s("Κινητό:"), panel), 3, 2);
    pl->addWidget(Mobile, 3, 3);
    layout->addWidget(panel);

    Message = new QTextEdit(this);
    Message->setObjectName(s("Message"));
    layout->addWidget(Message, 1);
    Refusal = new QLabel(this);
    Refusal->setObjectName(s("Refusal"));
    Refusal->setStyleSheet(s("color: #b00000"));
    Refusal->setWordWrap(true);
    layout->addWidget(Refusal);

    auto *buttons = new QHBoxLayout;
    Sms_btn = new QPushButton(s("Προγραμματισμός SMS"), this);
    Sms_btn->setObjectName(s("Sms_btn"));
    OK_btn = new QPushButton(s("OK"), this);
    OK_btn->setObjectName(s("OK_btn"));
    OK_btn->setDefault(true);
    Cancel_btn = new QPushButton(s("Άκυρο"), this);
    Cancel_btn->setObjectName(s("Cancel_btn"));
    buttons->addWidget(Sms_btn);
    buttons->addStretch(1);
    buttons->addWidget(OK_btn);
    buttons->addWidget(Cancel_btn);
    layout->addLayout(buttons);

    connect(OK_btn, &QPushButton::clicked, this, &TScheduleEditor::okClick);
    connect(Cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    connect(CustomerPick, &QToolButton::clicked, this, &TScheduleEditor::pickClick);
    connect(Manage_btn, &QPushButton::clicked, this, &TScheduleEditor::manageClick);
    connect(Sms_btn, &QPushButton::clicked, this, &TScheduleEditor::smsClick);
    // An unknown code shows the message but leaves the previous customer in place. That is not
    // enough to save with: edited looks the code up again and refuses it.
    connect(CustomerCode, &QLineEdit::editingFinished, this, [this] {
        if (!setCustomerCode(CustomerCode->text()))
            Refusal->setText(texts::unknownCustomerCode());
    });
    // Only the display changes. The time of day stays in the boxes, so ticking and unticking
    // brings the old hours back.
    connect(AllDay, &QCheckBox::toggled, this, [this](bool on) {
        StartDate->setDisplayFormat(on ? s("dd/MM/yyyy") : s("dd/MM/yyyy HH:mm"));
        FinishDate->setDisplayFormat(on ? s("dd/MM/yyyy") : s("dd/MM/yyyy HH:mm"));
    });
    connect(Recurrence, &QComboBox::currentIndexChanged, this, [this](int i) {
        Interval->setEnabled(i > 0);
        Occurrences->setEnabled(i > 0);
    });

    if (readOnly) {
        for (QWidget *w : std::initializer_list<QWidget *>{Subject, Location, Label, StartDate, FinishDate, AllDay, Reminder, ReminderMinutes,
                                                           ShowTimeAs, Recurrence, Interval, Occurrences, Salesman, CustomerCode, CustomerPick, Sms_btn})
            w->setEnabled(false);
        // The message is set read-only instead of disabled, so a long text can still be scrolled
        // and copied.
        Message->setReadOnly(true);
        OK_btn->setVisible(false);
        Cancel_btn->setText(s("Κλείσιμο"));
    }
    resize(620, 560);
}

// Fills the widgets from an appointment; edited is its counterpart and must undo each conversion
// made here.
void TScheduleEditor::show(const Appointment &a)
{
    Subject->setText(a.caption);
    Location->setText(a.location);
    // findData gives -1 for an unknown colour, and qMax turns that into entry 0.
    Label->setCurrentIndex(qMax(0, Label->findData(a.labelColor)));
    AllDay->setChecked(a.allDay());
    StartDate->setDateTime(a.start);
    // An all-day appointment is stored up to the midnight after its last day. One from 1 March
    // 00:00 to 2 March 00:00 therefore shows 1 March as its end, and edited adds the day again.
    FinishDate->setDateTime(a.allDay() ? a.finish.addDays(-1) : a.finish);
    Reminder->setChecked(a.reminderDate.isValid());
    if (a.reminderDate.isValid())
        ReminderMinutes->setValue(a.reminderMinutes);
    ShowTimeAs->setCurrentIndex(qBound(0, a.state, 3));
    Message->setPlainText(a.message);
    setSalesman(a.salesmanId);
    setCustomer(a.customerId);
    const auto rule = crm::Recurrence::parse(a.recurrenceInfo);
    // Both conditions are needed: a text that does not parse is no series, and neither is an empty
    // one, whatever the parser makes of it.
    const bool series = rule.has_value() && !a.recurrenceInfo.isEmpty();
    Recurrence->setCurrentIndex(series ? int(rule->freq) + 1 : 0);
    Interval->setValue(series ? rule->interval : 1);
    if (series && rule->count > 0)
        Occurrences->setValue(rule->count);
    // Set directly because currentIndexChanged stays silent when the index remains 0, which is the
    // case for an ordinary appointment.
    Interval->setEnabled(series);
    Occurrences->setEnabled(series);
    // One occurrence of a series is changed alone; the series' rule stays.
    if (a.type == EventType::Pattern && a.recurrenceIndex >= 0)
        Recurrence->setEnabled(false), Interval->setEnabled(false), Occurrences->setEnabled(false);
}

// A salesman who is not in the list selects the blank entry, whose id is 0.
void TScheduleEditor::setSalesman(qint64 salesmanId) { Salesman->setCurrentIndex(qMax(0, Salesman->findData(salesmanId))); }

// Reads the card and shows it. An id that finds nobody, such as the 0 from an emptied code, leaves
// m_customerId at 0. Setting the code here does not emit editingFinished, so the lookup is not
// started again.
void TScheduleEditor::setCustomer(qint64 customerId)
{
    const PartyInfo p = partyInfo(m_db, m_session, customerId, 1);
    m_customerId = p.found() ? p.id : 0;
    CustomerCode->setText(p.code);
    CustomerName->setText(p.found() ? s("%1 %2").arg(p.lastname, p.firstname).trimmed() : QString());
    Phone->setText(p.phone1);
    Mobile->setText(p.cellphone);
}

// Returns false for an unknown code and then changes nothing. An empty code is valid and removes
// the customer.
bool TScheduleEditor::setCustomerCode(const QString &code)
{
    if (code.trimmed().isEmpty()) {
        setCustomer(0);
        return true;
    }
    const qint64 id = customerByCode(m_db, m_session.Company_ID, code);
    if (id <= 0)
        return false;
    setCustomer(id);
    Refusal->clear();
    return true;
}

std::optional<Appointment> TScheduleEditor::edited(QString *refusal) const
{
    // Starts from the opened appointment, so whatever the editor does not show, such as the id,
    // the version or the parent, is carried over unchanged.
    Appointment e = m_opened;
    // Checks the text once more, because m_customerId may still belong to the last valid code
    // while the field holds an unknown one.
    if (!CustomerCode->text().trimmed().isEmpty() && customerByCode(m_db, m_session.Company_ID, CustomerCode->text()) <= 0) {
        *refusal = texts::unknownCustomerCode();
        return std::nullopt;
    }
    e.salesmanId = Salesman->currentData().toLongLong();
    e.customerId = m_customerId;
    // The chosen salesman's name is passed along for the subject's prefix; without a salesman it
    // is empty.
    e.caption = prefixedSubject(Subject->text(), e.salesmanId > 0 ? Salesman->currentText() : QString());
    e.location = Location->text();
    e.labelColor = Label->currentData().toInt();
    e.state = ShowTimeAs->currentIndex();
    e.message = Message->toPlainText();
    // Sets or clears just the all-day bit; other options of the stored appointment survive.
    e.options = AllDay->isChecked() ? (m_opened.options | AllDayOption) : (m_opened.options & ~AllDayOption);
    if (AllDay->isChecked()) {
        e.start = QDateTime(StartDate->date(), QTime(0, 0));
        // One day is added since the stored end is the midnight after the last day, the reverse of
        // what show does.
        e.finish = QDateTime(FinishDate->date().addDays(1), QTime(0, 0));
    } else {
        e.start = StartDate->dateTime();
        e.finish = FinishDate->dateTime();
    }
    // Drops seconds, so 10:15:42 becomes 10:15:00. It must happen before the reminder time is
    // worked out from the start.
    e.start.setTime(QTime(e.start.time().hour(), e.start.time().minute()));
    e.finish.setTime(QTime(e.finish.time().hour(), e.finish.time().minute()));
    if (Reminder->isChecked()) {
        e.reminderMinutes = ReminderMinutes->value();
        // The reminder is stored as a point in time as well as minutes: a start at 10:00 with 15
        // minutes gives 09:45. Whoever moves the start must therefore recompute it, as moveTo
        // does.
        e.reminderDate = e.start.addSecs(-60 * e.reminderMinutes);
    } else {
        e.reminderMinutes = 0;
        e.reminderDate = QDateTime();
    }
    // The box is disabled for one occurrence of a series; its rule is then left as it was opened.
    if (Recurrence->isEnabled()) {
        if (Recurrence->currentIndex() == 0) {
            e.recurrenceInfo.clear();
            // Choosing no recurrence for a former series turns it into a single appointment, as a
            // pattern needs a rule.
            if (e.type == EventType::Pattern)
                e.type = EventType::Single;
        } else {
            // The spin box allows 0, but a series must have a number of occurrences, so it is
            // refused here.
            if (Occurrences->value() == 0) {
                *refusal = texts::noOccurrences();
                return std::nullopt;
            }
            crm::Recurrence r;
            // The list holds "none" in front, hence the minus one: the weekly entry has index 2
            // and gives frequency 1.
            r.freq = crm::Recurrence::Freq(Recurrence->currentIndex() - 1);
            r.interval = Interval->value();
            r.count = Occurrences->value();
            e.recurrenceInfo = r.text();
            e.type = EventType::Pattern;
        }
    }
    // An end equal to the start is accepted; only an earlier one is refused.
    if (e.finish < e.start) {
        *refusal = texts::endBeforeStart();
        return std::nullopt;
    }
    return e;
}

// An empty reason means success. A refusal, from the checks in edited or from the store callback,
// is shown and keeps the editor open with the input intact. Without a callback the dialog accepts
// and saves nothing, so the caller must set store first.
void TScheduleEditor::okClick()
{
    QString why;
    const std::optional<Appointment> e = edited(&why);
    if (e && store)
        why = store(m_opened, *e);
    if (!why.isEmpty()) {
        Refusal->setText(why);
        tell(why);
        return;
    }
    accept();
}

void TScheduleEditor::pickClick()
{
    int id = 0;
    // A caller's own pickCustomer takes precedence over the lookup dialog.
    if (pickCustomer) {
        id = pickCustomer(CustomerCode->text());
    } else {
        MainLookups lookups(m_db, m_session);
        id = lookups.CustomersDialog(CustomerCode->text());
    }
    // A cancelled lookup gives no positive id and leaves the present customer as it is.
    if (id > 0) {
        setCustomer(id);
        Refusal->clear();
    }
}

void TScheduleEditor::manageClick()
{
    if (m_customerId <= 0)
        return;
    // Without an instance of the shared openers the button does nothing.
    if (auto *openers = docs::SharedOpeners::instance())
        openers->OpenPartyCard(int(m_customerId), 1);
}

void TScheduleEditor::smsClick()
{
    if (m_customerId <= 0)
        return;
    // The customer must be handed over before the SMS window opens. The procedure takes a list of
    // ids, so the single customer is wrapped in one.
    proc::Sms2SendInsert(m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID,
                                .Customer_id = idListXml({QString::number(m_customerId)})});
    // The calendar form is preferred as parent, so the SMS window does not depend on the editor,
    // which goes away when it is closed.
    openForm(s("TSms2Customers_form"), parentWidget() ? parentWidget() : this);
}

// --- The form --------------------------------------------------------------------------------

std::function<QDate()> &TSchedule_form::today()
{
    // The function is held in a static and returned by reference, so assigning to today() replaces
    // the clock for all calendars. Reading the date takes two calls: today()().
    static std::function<QDate()> clock = [] { return QDate::currentDate(); };
    return clock;
}

std::function<QString()> &TSchedule_form::textsFolder()
{
    // Read by the form's constructor when it loads the texts, so a replacement must be set before
    // the form is made.
    static std::function<QString()> folder = [] { return Workstation::folder(); };
    return folder;
}

TSchedule_form::TSchedule_form(QWidget *parent) : TSchedule_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

// The order matters: the texts must be loaded before build, which takes button captions from them,
// and m_date must be set before build ends with setDate. A failure to load the labels is reported
// and the window still opens.
TSchedule_form::TSchedule_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_book(db, session)
{
    setObjectName(s("Schedule_form"));
    setProperty("formClass", s("TSchedule_form"));
    setWindowTitle(texts::calendarCaption());
    m_date = today()();
    m_texts = calendarTexts(QDir(textsFolder()()).filePath(s("Scheduler.ini")), session.Region.trimmed().toInt(), builtInCalendarLines());
    try {
        m_labels = calendarLabels(db, session.Company_ID);
    } catch (const DbError &) {
        tell(texts::cantLoadData());
    }
    build();
    applyRights();
    m_reminderTimer = new QTimer(this);
    // Reminders are checked once a minute, so one can appear up to a minute after its time.
    m_reminderTimer->setInterval(60 * 1000);
    connect(m_reminderTimer, &QTimer::timeout, this, &TSchedule_form::checkReminders);
    m_reminderTimer->start();
    resize(1200, 760);
}

// Looks in the loaded texts first and then in the built-in ones, which are parsed once and shared.
// A key missing in both gives an empty string.
QString TSchedule_form::text(const char *key) const
{
    // A file of the user's that lacks a text: the built-in one in its place.
    static const QHash<QString, QString> builtIn = calendarTexts(QString(), 0, builtInCalendarLines());
    return m_texts.value(s(key), builtIn.value(s(key)));
}

void TSchedule_form::build()
{
    auto *layout = new QHBoxLayout(this);
    auto *side = new QVBoxLayout;
    Navigator1 = new QCalendarWidget(this);
    Navigator1->setObjectName(s("Navigator1"));
    Navigator2 = new QCalendarWidget(this);
    Navigator2->setObjectName(s("Navigator2"));
    for (QCalendarWidget *n : {Navigator1, Navigator2}) {
        n->setLocale(QLocale(QLocale::Greek, QLocale::Greece));
        n->setFirstDayOfWeek(Qt::Monday);
        n->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // Only the upper calendar can be paged by its bar; the lower one follows it and shows the
        // month after.
        n->setNavigationBarVisible(n == Navigator1);
        n->setMaximumSize(250, 190);
        side->addWidget(n);
    }
    connect(Navigator1, &QCalendarWidget::clicked, this, &TSchedule_form::setDate);
    connect(Navigator2, &QCalendarWidget::clicked, this, &TSchedule_form::setDate);
    connect(Navigator1, &QCalendarWidget::currentPageChanged, this, [this](int y, int m) {
        // Going through the first of the month keeps the step clear of month lengths and years:
        // December 2024 leads to January 2025.
        const QDate next = QDate(y, m, 1).addMonths(1);
        Navigator2->setCurrentPage(next.year(), next.month());
    });

    auto *panel = new QGroupBox(s("Κριτήρια"), this);
    panel->setMaximumWidth(250);
    auto *pl = new QFormLayout(panel);
    Shop_cb = new QComboBox(panel);
    Shop_cb->setObjectName(s("Shop_cb"));
    Shop_cb->addItem(QString(), 0);
    // The shops the user may see, from a comma-separated list of ids. An empty set hides nothing,
    // as the loop below then takes in the whole list.
    const QSet<QString> visible = [this] {
        QSet<QString> v;
        for (const QString &id : m_session.User_Shops2See_Ids.split(u',', Qt::SkipEmptyParts))
            v.insert(id.trimmed());
        return v;
    }();
    for (const auto &[id, name] : lists::shops(m_db, m_session.Company_ID, lists::By::Title))
        if (visible.isEmpty() || visible.contains(id.toString()))
            Shop_cb->addItem(name, id);
    // A locked user is fixed to the own shop. The disabled state is also what clearClick tests
    // before it resets the criteria.
    if (m_session.LockStorages == 1) {
        Shop_cb->setCurrentIndex(qMax(0, Shop_cb->findData(m_session.User_Shop_Id.toLongLong())));
        Shop_cb->setEnabled(false);
    }
    Salesman_cb = new QComboBox(panel);
    Salesman_cb->setObjectName(s("Salesman_cb"));
    Salesman_cb->addItem(QString(), 0);
    for (const auto &[id, name] : lists::salesmen(m_db, m_session.Company_ID))
        Salesman_cb->addItem(name, id);
    auto *customerRow = new QHBoxLayout;
    CustomerCode = new QLineEdit(panel);
    CustomerCode->setObjectName(s("CustomerCode"));
    CustomerPick = new QToolButton(panel);
    CustomerPick->setObjectName(s("CustomerPick"));
    CustomerPick->setText(s("..."));
    customerRow->addWidget(CustomerCode);
    customerRow->addWidget(CustomerPick);
    CustomerName = new QLineEdit(panel);
    CustomerName->setObjectName(s("CustomerName"));
    CustomerName->setReadOnly(true);
    Range_cb = new QComboBox(panel);
    Range_cb->setObjectName(s("Range_cb"));
    // The order counts: filter reads index 1 as all dates.
    Range_cb->addItems({s("Τρέχων και επόμενος μήνας"), s("Όλες οι ημερομηνίες")});
    Personal_chk = new QCheckBox(s("Προσωπικές Συναντήσεις"), panel);
    Personal_chk->setObjectName(s("Personal_chk"));
    Personal_chk->setChecked(true);
    Show_btn = new QPushButton(s("Προβολή"), panel);
    Show_btn->setObjectName(s("Show_btn"));
    Clear_btn = new QPushButton(s("Καθαρισμός Κριτηρίων"), panel);
    Clear_btn->setObjectName(s("Clear_btn"));
    pl->addRow(s("Κατάστημα:"), Shop_cb);
    pl->addRow(s("Πωλητής:"), Salesman_cb);
    pl->addRow(s("Πελάτης:"), customerRow);
    pl->addRow(CustomerName);
    pl->addRow(s("Διάστημα:"), Range_cb);
    pl->addRow(Personal_chk);
    pl->addRow(Show_btn);
    pl->addRow(Clear_btn);
    side->addWidget(panel);
    side->addStretch(1);
    layout->addLayout(side);

    auto *main = new QVBoxLayout;
    auto *views = new QHBoxLayout;
    // Makes one checkable view button. Auto-exclusive buttons of the same parent release each
    // other, so one view is marked at a time.
    auto viewButton = [this, views](const char *name, const char *key, View v) {
        auto *b = new QPushButton(plain(text(key)), this);
        b->setObjectName(s(name));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        connect(b, &QPushButton::clicked, this, [this, v] { setView(v); });
        views->addWidget(b);
        return b;
    };
    Day_btn = viewButton("Day_btn", "scxDayView", View::Day);
    Week_btn = viewButton("Week_btn", "scxWeekView", View::Week);
    Month_btn = viewButton("Month_btn", "scxMonthView", View::Month);
    Year_btn = viewButton("Year_btn", "scxYearView", View::Year);
    // Checking from code emits no clicked, so setView does not run. It must not at this point,
    // because it would update the Scheduler, which is created only further down.
    Week_btn->setChecked(true);
    views->addStretch(1);
    Empty_lbl = new QLabel(this);
    Empty_lbl->setObjectName(s("Empty_lbl"));
    views->addWidget(Empty_lbl);
    main->addLayout(views);
    Scheduler = new CalendarView(this);
    Scheduler->setObjectName(s("Scheduler"));
    main->addWidget(Scheduler, 1);
    layout->addLayout(main, 1);

    connect(Show_btn, &QPushButton::clicked, this, &TSchedule_form::showClick);
    connect(Clear_btn, &QPushButton::clicked, this, &TSchedule_form::clearClick);
    // An unknown code is stored as found, without a message, and the name stays empty; showClick
    // refuses it later.
    connect(CustomerCode, &QLineEdit::editingFinished, this, [this] {
        const qint64 id = customerByCode(m_db, m_session.Company_ID, CustomerCode->text());
        m_customerId = id;
        const PartyInfo p = partyInfo(m_db, m_session, id, 1);
        CustomerName->setText(p.found() ? s("%1 %2").arg(p.lastname, p.firstname).trimmed() : QString());
    });
    connect(CustomerPick, &QToolButton::clicked, this, [this] {
        int id = 0;
        if (pickCustomer) {
            id = pickCustomer(CustomerCode->text());
        } else {
            MainLookups lookups(m_db, m_session);
            id = lookups.CustomersDialog(CustomerCode->text());
        }
        if (id <= 0)
            return;
        const PartyInfo p = partyInfo(m_db, m_session, id, 1);
        // Picking sets the id itself, since setText on the code field does not emit
        // editingFinished.
        m_customerId = p.found() ? p.id : 0;
        CustomerCode->setText(p.code);
        CustomerName->setText(s("%1 %2").arg(p.lastname, p.firstname).trimmed());
    });
    // Comes last because setDate touches both navigators and the Scheduler.
    setDate(m_date);
}

void TSchedule_form::applyRights()
{
    m_rights.apply(LoadFormRights(m_db, m_session.User_ID, s("Schedule_form")));
}

// Offline the calendar can only be read. Otherwise either of the two rights is enough to edit;
// deleting has a right of its own, tested in deleteShown.
bool TSchedule_form::readOnly() const { return m_session.Offline || !(m_rights.Security_New || m_rights.Security_Store); }

void TSchedule_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    // The first showing loads the appointments. Later ones keep the loaded list and only look for
    // reminders that came due while the window was hidden.
    if (!m_loaded)
        reload();
    else
        checkReminders();
}

CalendarFilter TSchedule_form::filter() const
{
    CalendarFilter f;
    f.shopId = Shop_cb->currentData().toLongLong();
    f.salesmanId = Salesman_cb->currentData().toLongLong();
    // An emptied code field counts as no customer at once, even if m_customerId still holds the
    // last one.
    f.customerId = CustomerCode->text().trimmed().isEmpty() ? 0 : m_customerId;
    f.personal = Personal_chk->isChecked();
    f.allDates = Range_cb->currentIndex() == 1;
    return f;
}

// Replaces m_items by what the criteria select, then brings the hint, the drawing and the
// reminders in line with it. Pointers into the old list are invalid afterwards.
void TSchedule_form::reload()
{
    // Set before loading, so a failed load is not repeated at each showing; the user starts it
    // again with the button.
    m_loaded = true;
    try {
        m_items = m_book.load(filter(), today()());
    } catch (const DbError &) {
        // After an error the calendar is emptied, so old appointments are not taken for the result
        // of the new criteria.
        m_items.clear();
        tell(texts::cantLoadDate());
    }
    Empty_lbl->setText(m_items.isEmpty() ? texts::noAppointments() : QString());
    Scheduler->update();
    checkReminders();
}

void TSchedule_form::showClick()
{
    // A typed code without a customer is refused here; otherwise the filter would carry no valid
    // customer and show more than was asked for.
    if (!CustomerCode->text().trimmed().isEmpty() && m_customerId <= 0) {
        tell(texts::unknownCustomerCode());
        return;
    }
    reload();
}

void TSchedule_form::clearClick()
{
    // A shop fixed by the session stays selected.
    if (Shop_cb->isEnabled())
        Shop_cb->setCurrentIndex(0);
    Salesman_cb->setCurrentIndex(0);
    CustomerCode->clear();
    CustomerName->clear();
    // Clearing the field from code emits no editingFinished, so the id must be reset by hand.
    m_customerId = 0;
    Range_cb->setCurrentIndex(0);
    Personal_chk->setChecked(true);
    reload();
}

void TSchedule_form::setView(View view)
{
    m_view = view;
    QPushButton *b = view == View::Day ? Day_btn : view == View::Week ? Week_btn : view == View::Month ? Month_btn : Year_btn;
    // Needed when the view is set from elsewhere than the buttons; a click has already checked its
    // own.
    b->setChecked(true);
    Scheduler->update();
}

void TSchedule_form::setDate(const QDate &date)
{
    m_date = date;
    Navigator1->setSelectedDate(date);
    const QDate next = QDate(date.year(), date.month(), 1).addMonths(1);
    // Set here as well, because the upper calendar reports a page change only when the month
    // really changes. Selecting a date from code emits no clicked, so setDate does not call
    // itself.
    Navigator2->setCurrentPage(next.year(), next.month());
    Scheduler->update();
}

// Runs an editor and takes it over: it is deleted afterwards, so callers pass one made for this
// call and do not touch it again. The store callback lets the editor stay open when a save is
// refused.
bool TSchedule_form::edit(TScheduleEditor *editor)
{
    editor->store = [this](const Appointment &opened, const Appointment &e) -> QString {
        // An existing appointment closed without changes is not written. A new one has id 0 and is
        // saved even when untouched.
        if (opened.id > 0 && opened.sameAs(e))
            return {};
        QString why;
        try {
            // save signals success by a positive id. Its own reason is preferred; without one a
            // general text is returned, because an empty string would tell the editor that all
            // went well.
            if (m_book.save(opened, asStored(opened, e), &why) <= 0)
                return why.isEmpty() ? texts::cantLoadData() : why;
        } catch (const DbError &) {
            return texts::cantLoadData();
        }
        return {};
    };
    // runEditor, when set, stands in for the modal dialog and decides the result.
    const bool ok = runEditor ? runEditor(editor) : editor->exec() == QDialog::Accepted;
    editor->deleteLater();
    // Runs after a cancel too, so the calendar also picks up changes stored by others in the
    // meantime.
    reload();
    return ok;
}

TScheduleEditor *TSchedule_form::newEditor(const QDateTime &start, bool allDay, bool recurring)
{
    Appointment a;
    // All-day appointments run from midnight to the next midnight, the form the editor expects;
    // the others last 30 minutes from the given time.
    a.start = allDay ? QDateTime(start.date(), QTime(0, 0)) : start;
    a.finish = allDay ? a.start.addDays(1) : start.addSecs(30 * 60);
    a.options = allDay ? AllDayOption : 0;
    auto *editor = new TScheduleEditor(m_db, m_session, a, readOnly(), this);
    if (recurring) {
        // Index 2 is the weekly entry, the proposal for a new series.
        editor->Recurrence->setCurrentIndex(2);
        editor->Interval->setEnabled(true);
        editor->Occurrences->setEnabled(true);
    }
    editor->pickCustomer = pickCustomer;
    return editor;
}

TScheduleEditor *TSchedule_form::openEditor(const Appointment &shown)
{
    auto *editor = new TScheduleEditor(m_db, m_session, shown, readOnly(), this);
    editor->pickCustomer = pickCustomer;
    return editor;
}

// Stores a dragged appointment at its new time. An occurrence of a series goes through asStored,
// so only that one moves and the series stays.
bool TSchedule_form::moveTo(const Appointment &shown, const QDateTime &start, const QDateTime &finish)
{
    if (readOnly())
        return false;
    Appointment e = shown;
    e.start = start;
    e.finish = finish;
    // Keeps the lead time: with 15 minutes, a move from 10:00 to 14:00 puts the reminder at 13:45.
    if (e.reminderDate.isValid())
        e.reminderDate = start.addSecs(-60 * e.reminderMinutes);
    QString why;
    bool stored = false;
    try {
        stored = m_book.save(shown, asStored(shown, e), &why) > 0;
    } catch (const DbError &) {
        why = texts::cantLoadData();
    }
    if (!stored)
        tell(why);
    // Done whatever the result, so a refused move falls back to the stored position.
    reload();
    return stored;
}

// Deletes the shown appointment, or with series the whole series behind it. Offline or without the
// delete right nothing happens, not even a reload.
bool TSchedule_form::deleteShown(const Appointment &shown, bool series)
{
    if (m_session.Offline || !m_rights.Security_Delete)
        return false;
    bool done = false;
    try {
        // A changed occurrence has an id of its own but is removed through its parent: for index 4
        // of series 12 that is remove(12, 4), or remove(12) for the series. An unchanged
        // occurrence already carries the series' id. Whatever is left, a single appointment or a
        // series as a whole, goes by its id.
        if (shown.type == EventType::Changed)
            done = series ? m_book.remove(shown.parentId) : m_book.remove(shown.parentId, shown.recurrenceIndex);
        else if (shown.type == EventType::Pattern && shown.recurrenceIndex >= 0 && !series)
            done = m_book.remove(shown.id, shown.recurrenceIndex);
        else
            done = m_book.remove(shown.id);
    } catch (const DbError &) {
        tell(texts::cantLoadData());
    }
    reload();
    return done;
}

// Picks the loaded appointments whose reminder time has come and whose end has not passed, leaving
// out those already shown. It reads m_items only, so an appointment outside the current criteria
// gives no reminder.
QList<Appointment> TSchedule_form::dueReminders(const QDateTime &now) const
{
    QList<Appointment> due;
    for (const Appointment &a : m_items)
        if (a.reminderDate.isValid() && !m_dismissed.contains(itemKey(a))) {
            // An occurrence works out its time from its own start, because occurrences of a series
            // share one stored reminder date. Starting at 10:00 with 15 minutes and ending at
            // 10:30, it is due from 09:45 to 10:30.
            const QDateTime at = a.recurrenceIndex >= 0 ? a.start.addSecs(-60 * a.reminderMinutes) : a.reminderDate;
            if (at <= now && a.finish >= now)
                due << a;
        }
    return due;
}

void TSchedule_form::checkReminders()
{
    // Nothing is marked as shown while the window is hidden, so showEvent can still bring these
    // reminders up later.
    if (!isVisible())
        return;
    const QList<Appointment> due = dueReminders(QDateTime::currentDateTime());
    if (due.isEmpty())
        return;
    for (const Appointment &a : due)
        m_dismissed.insert(itemKey(a)); // one window per reminder
    // The box is shown without blocking, so the calendar stays usable, and it frees itself when
    // closed.
    auto *box = new QDialog(this);
    box->setObjectName(s("cxSchedulerReminderForm"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // For several reminders the text holds a "%d" for their number; it is replaced as plain text,
    // so a translation without it does no harm.
    box->setWindowTitle(due.size() == 1 ? text("scxrCaptionReminder") : QString(text("scxrCaptionReminders")).replace(s("%d"), QString::number(due.size())));
    auto *l = new QVBoxLayout(box);
    auto *list = new QListWidget(box);
    list->setObjectName(s("Reminders"));
    for (const Appointment &a : due)
        list->addItem(s("%1  %2").arg(a.start.toString(s("dd/MM/yyyy HH:mm")), a.caption));
    list->setCurrentRow(0);
    l->addWidget(list);
    auto *row = new QHBoxLayout;
    auto *open = new QPushButton(plain(text("scxrOpenItemButton")), box);
    open->setObjectName(s("OpenItem_btn"));
    auto *dismiss = new QPushButton(plain(text("scxrDismissButton")), box);
    dismiss->setObjectName(s("Dismiss_btn"));
    row->addWidget(open);
    row->addStretch(1);
    row->addWidget(dismiss);
    l->addLayout(row);
    // The list is captured by value, since the box outlives this call and a reload may replace
    // m_items meanwhile. The box is the context object, so the connection ends with it.
    connect(open, &QPushButton::clicked, box, [this, box, list, due] {
        // The row is read before closing, because closing marks the box and its list for deletion
        // and the editor then runs its own event loop.
        const int i = list->currentRow();
        box->close();
        if (i >= 0 && i < due.size())
            edit(openEditor(due.at(i)));
    });
    connect(dismiss, &QPushButton::clicked, box, &QDialog::close);
    box->show();
}

// --- The views ------------------------------------------------------------------------------

namespace {
// Pixels on the left for the hour labels, on top for the day names, and below them for the strip
// of all-day appointments. Drawing and hit testing share these values.
constexpr int Gutter = 70;
constexpr int HeaderHeight = 24;
constexpr int AllDayHeight = 22;
} // namespace

CalendarView::CalendarView(TSchedule_form *form) : QWidget(form), m_form(form)
{
    // Without tracking, move events would arrive only with a button held, and the resize cursor
    // could not appear on hovering.
    setMouseTracking(true);
    setMinimumSize(600, 420);
    setAutoFillBackground(true);
}

// The dates on display, in drawing order; position i in this list is column i, or cell i of the
// month. The year view returns none, so callers must cope with an empty list.
QList<QDate> CalendarView::days() const
{
    const QDate d = m_form->m_date;
    QList<QDate> out;
    switch (m_form->m_view) {
    case TSchedule_form::View::Day:
        out << d;
        break;
    case TSchedule_form::View::Week: {
        // dayOfWeek is 1 for Monday, so a Thursday (4) goes back 3 days and a Monday stays.
        const QDate monday = d.addDays(1 - d.dayOfWeek());
        for (int i = 0; i < 7; ++i)
            out << monday.addDays(i);
        break;
    }
    case TSchedule_form::View::Month: {
        const QDate first(d.year(), d.month(), 1);
        const QDate monday = first.addDays(1 - first.dayOfWeek());
        // Six weeks hold the longest case: a month of 31 days that starts on a Sunday fills cells
        // 6 to 36.
        for (int i = 0; i < 42; ++i)
            out << monday.addDays(i);
        break;
    }
    case TSchedule_form::View::Year:
        break;
    }
    return out;
}

// The 24 hours share the height left under header and strip: 766 pixels give (766 - 46) / 24 = 30.
// Below the minimum of 12 the lower hours are cut off.
int CalendarView::hourHeight() const { return qMax(12, (height() - HeaderHeight - AllDayHeight) / 24); }

QRect CalendarView::dayColumn(int index) const
{
    const int n = int(days().size());
    // Days share the width beside the hour labels: with 770 pixels a week has columns of 100, and
    // Wednesday (index 2) starts at 270. The guard avoids a division by zero in the year view.
    const int w = (width() - Gutter) / qMax(1, n);
    return QRect(Gutter + index * w, HeaderHeight + AllDayHeight, w, hourHeight() * 24);
}

// Works out where an appointment is drawn; hit testing uses the same rectangle. The place follows
// from the start date alone, so an appointment over several days appears on its first. One that is
// not on display gives an empty rectangle, which contains no point.
QRect CalendarView::itemRect(const Appointment &a) const
{
    const QList<QDate> ds = days();
    if (m_form->m_view == TSchedule_form::View::Month) {
        const int cw = width() / 7, ch = (height() - HeaderHeight) / 6;
        const int i = int(ds.indexOf(a.start.date()));
        if (i < 0)
            return {};
        // Counts the appointments of the same day that come earlier in the list. Each pushes this
        // one down by 17 pixels: the third of a day starts 18 + 2 * 17 = 52 below the top of its
        // cell.
        int slot = 0;
        for (const Appointment &o : m_form->m_items) {
            if (&o == &a)
                break;
            if (o.start.date() == a.start.date())
                ++slot;
        }
        return QRect((i % 7) * cw + 2, HeaderHeight + (i / 7) * ch + 18 + slot * 17, cw - 4, 16);
    }
    if (m_form->m_view == TSchedule_form::View::Year)
        return {};
    const int i = int(ds.indexOf(a.start.date()));
    if (i < 0)
        return {};
    const QRect col = dayColumn(i);
    if (a.allDay())
        return QRect(col.left() + 1, HeaderHeight + 2, col.width() - 2, AllDayHeight - 4);
    const int hh = hourHeight();
    // Minutes since midnight scaled by the hour's height: 10:30 is 630 minutes, which at 30 pixels
    // an hour is 315 below the column's top.
    const int top = col.top() + (a.start.time().hour() * 60 + a.start.time().minute()) * hh / 60;
    // Short appointments are drawn as at least 15 minutes and at least 12 pixels high, so they can
    // be seen and clicked. Ones that run past midnight are cut at the column's end.
    const qint64 minutes = qMax<qint64>(15, a.start.secsTo(a.finish) / 60);
    const int bottom = qMin<qint64>(col.bottom(), top + minutes * hh / 60);
    return QRect(col.left() + 2, top, col.width() - 4, qMax(12, bottom - top));
}

// Finds the appointment under a point. It searches backwards because later ones are painted over
// earlier ones, so the one on top is hit. onBottomEdge is written only on a hit, so callers start
// it as false. The pointer leads into m_items and ends with the next reload.
const Appointment *CalendarView::itemAt(const QPoint &p, bool *onBottomEdge) const
{
    for (auto it = m_form->m_items.crbegin(); it != m_form->m_items.crend(); ++it) {
        const QRect r = itemRect(*it);
        if (r.contains(p)) {
            // The lowest pixels of an appointment serve as the handle for changing its end.
            // All-day ones and the month view have no scale of hours, so they offer none.
            if (onBottomEdge)
                *onBottomEdge = !it->allDay() && m_form->m_view != TSchedule_form::View::Month && p.y() >= r.bottom() - 4;
            return &*it;
        }
    }
    return nullptr;
}

// Turns a point into a date and time, the reverse of itemRect. Points outside the grid are moved
// to the nearest day and time; the year view gives an invalid time.
QDateTime CalendarView::timeAt(const QPoint &p) const
{
    const QList<QDate> ds = days();
    if (ds.isEmpty())
        return {};
    if (m_form->m_view == TSchedule_form::View::Month) {
        const int cw = width() / 7, ch = (height() - HeaderHeight) / 6;
        const int i = qBound(0, p.x() / qMax(1, cw), 6) + 7 * qBound(0, (p.y() - HeaderHeight) / qMax(1, ch), 5);
        // A month cell has no hours, so a new appointment is proposed at 9:00.
        return QDateTime(ds.at(i), QTime(9, 0));
    }
    const int w = (width() - Gutter) / int(ds.size());
    const int i = qBound(0, (p.x() - Gutter) / qMax(1, w), int(ds.size()) - 1);
    // The limit of 1425 minutes makes 23:45 the last possible start.
    const int minutes = qBound(0, (p.y() - HeaderHeight - AllDayHeight) * 60 / hourHeight(), 24 * 60 - 15);
    // Rounds down to the quarter: with 30 pixels an hour, 323 pixels below the strip are 646
    // minutes, which gives 10:45.
    return QDateTime(ds.at(i), QTime(minutes / 60, (minutes % 60) / 15 * 15));
}

// Draws the whole widget anew from m_items. Each view has its own branch; the geometry comes from
// dayColumn and itemRect where appointments are drawn, so that what is seen is also what a click
// hits.
void CalendarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const QList<QDate> ds = days();
    const QDate today = TSchedule_form::today()();
    // All-day appointments show only the caption; the others have their start time in front.
    auto drawItem = [&p](const QRect &r, const Appointment &a) {
        p.setPen(QColor(0x50, 0x50, 0x50));
        p.setBrush(colourOf(a.labelColor));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(Qt::black);
        const QString t = a.allDay() ? a.caption : s("%1 %2").arg(a.start.toString(s("HH:mm")), a.caption);
        const QRect inner = r.adjusted(3, 1, -2, -1);
        if (inner.height() < 2 * p.fontMetrics().height()) // one line: cut at the end, not at a word
            p.drawText(inner, Qt::AlignLeft | Qt::AlignTop, p.fontMetrics().elidedText(t, Qt::ElideRight, inner.width()));
        else
            p.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, t);
    };
    if (m_form->m_view == TSchedule_form::View::Year) {
        // Twelve months, each day with the number of its appointments.
        QHash<QDate, int> counts;
        // Counted once by start date up front, so the loop over the days needs only a lookup.
        for (const Appointment &a : m_form->m_items)
            ++counts[a.start.date()];
        const int year = m_form->m_date.year();
        const int mw = width() / 4, mh = height() / 3;
        for (int m = 0; m < 12; ++m) {
            const QRect cell((m % 4) * mw, (m / 4) * mh, mw, mh);
            p.setPen(Qt::black);
            p.drawText(cell.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, s("%1 %2").arg(s(Months[m])).arg(year));
            const QDate first(year, m + 1, 1);
            // Seven columns by six rows inside the month, after room for its title and margins.
            const int dw = (mw - 8) / 7, dh = (mh - 22) / 6;
            for (int d = 1; d <= first.daysInMonth(); ++d) {
                const QDate day(year, m + 1, d);
                // Blank cells before the first come from its weekday. If the month starts on a
                // Wednesday, the 10th has slot 2 + 9 = 11: column 4, a Friday, in the second row.
                const int slot = first.dayOfWeek() - 1 + d - 1;
                const QRect r(cell.left() + 4 + (slot % 7) * dw, cell.top() + 20 + (slot / 7) * dh, dw, dh);
                const int n = counts.value(day);
                if (n > 0)
                    p.fillRect(r.adjusted(1, 1, -1, -1), QColor(0xff, 0xe0, 0x90));
                if (day == today)
                    p.drawRect(r.adjusted(0, 0, -1, -1));
                p.setPen(Qt::black);
                // A day with appointments has their number behind it: "10(3)" is the 10th with
                // three.
                p.drawText(r, Qt::AlignCenter, n > 0 ? s("%1(%2)").arg(d).arg(n) : QString::number(d));
            }
        }
        return;
    }
    if (m_form->m_view == TSchedule_form::View::Month) {
        const int cw = width() / 7, ch = (height() - HeaderHeight) / 6;
        for (int i = 0; i < 7; ++i)
            p.drawText(QRect(i * cw, 0, cw, HeaderHeight), Qt::AlignCenter, s(Weekdays[i]));
        for (int i = 0; i < 42; ++i) {
            const QRect cell((i % 7) * cw, HeaderHeight + (i / 7) * ch, cw, ch);
            const QDate d = ds.at(i);
            // Cells of the neighbouring months are grey, and the first of a month also shows its
            // name.
            p.fillRect(cell, d.month() == m_form->m_date.month() ? QColor(0xff, 0xff, 0xf4) : QColor(0xee, 0xee, 0xee));
            p.setPen(QColor(0xb0, 0xb0, 0xb0));
            p.drawRect(cell);
            p.setPen(d == today ? QColor(0xc0, 0, 0) : Qt::black);
            p.drawText(cell.adjusted(3, 1, -3, 0), Qt::AlignRight | Qt::AlignTop,
                       d.day() == 1 ? s("%1 %2").arg(d.day()).arg(s(Months[d.month() - 1])) : QString::number(d.day()));
        }
        for (const Appointment &a : m_form->m_items) {
            const QRect r = itemRect(a);
            // Appointments that would reach beyond the bottom of their cell are left out, as they
            // would cover the week below.
            if (!r.isEmpty() && r.bottom() < HeaderHeight + ((int(ds.indexOf(a.start.date())) / 7) + 1) * ch)
                drawItem(r, a);
        }
    } else {
        const int hh = hourHeight();
        for (int i = 0; i < ds.size(); ++i) {
            const QRect col = dayColumn(i);
            p.fillRect(QRect(col.left(), 0, col.width(), HeaderHeight), ds.at(i) == today ? QColor(0xf5, 0xd0, 0x80) : QColor(0xe4, 0xe8, 0xf0));
            p.setPen(Qt::black);
            p.drawText(QRect(col.left(), 0, col.width(), HeaderHeight), Qt::AlignCenter,
                       s("%1 %2").arg(s(Weekdays[ds.at(i).dayOfWeek() - 1]), ds.at(i).toString(s("dd/MM"))));
            p.fillRect(col, QColor(0xff, 0xff, 0xf4));
            for (int h = 0; h < 24; ++h) {
                // Hours before 8:00 and from 18:00 on get a darker shade.
                if (h < 8 || h >= 18)
                    p.fillRect(QRect(col.left(), col.top() + h * hh, col.width(), hh), QColor(0xf4, 0xf0, 0xd8));
                p.setPen(QColor(0xd8, 0xd8, 0xd8));
                p.drawLine(col.left(), col.top() + h * hh, col.right(), col.top() + h * hh);
            }
            p.setPen(QColor(0xa0, 0xa0, 0xa0));
            p.drawLine(col.left(), 0, col.left(), col.bottom());
        }
        p.setPen(Qt::black);
        for (int h = 0; h < 24; ++h)
            p.drawText(QRect(0, HeaderHeight + AllDayHeight + h * hh, Gutter - 4, hh), Qt::AlignRight | Qt::AlignTop, s("%1:00").arg(h, 2, 10, QLatin1Char('0')));
        p.drawText(QRect(0, HeaderHeight, Gutter - 4, AllDayHeight), Qt::AlignRight | Qt::AlignVCenter, plain(m_form->text("scxAllDay")));
        for (const Appointment &a : m_form->m_items) {
            const QRect r = itemRect(a);
            if (!r.isEmpty())
                drawItem(r, a);
        }
    }
    // The outline of a drag is drawn last, so it lies above the appointments.
    if (!m_ghost.isNull()) {
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_ghost);
    }
}

bool CalendarView::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        if (const Appointment *a = itemAt(help->pos()))
            QToolTip::showText(help->globalPos(),
                               s("%1\n%2 - %3").arg(a->caption, a->start.toString(s("dd/MM/yyyy HH:mm")), a->finish.toString(s("HH:mm"))), this);
        else
            QToolTip::hideText();
        // The event counts as handled even over empty space, where hideText has removed the
        // previous tip.
        return true;
    }
    return QWidget::event(e);
}

void CalendarView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    bool edge = false;
    if (const Appointment *a = itemAt(e->pos(), &edge)) {
        // A copy is kept for the length of the drag, so it does not depend on m_items staying as
        // it is.
        m_drag = *a;
        m_resizing = edge;
        m_pressAt = e->pos();
        // The pressed time is what a move is measured from, so the appointment keeps its distance
        // to the cursor and its start does not jump there.
        m_pressTime = timeAt(e->pos());
    }
}

void CalendarView::mouseMoveEvent(QMouseEvent *e)
{
    // With no drag going on, the cursor alone tells whether the point is on a bottom edge that can
    // be pulled.
    if (!m_drag) {
        bool edge = false;
        setCursor(itemAt(e->pos(), &edge) && edge ? Qt::SizeVerCursor : Qt::ArrowCursor);
        return;
    }
    const QRect r = itemRect(*m_drag);
    // When resizing, the top stays and the bottom follows the cursor; when moving, the whole
    // rectangle shifts by the way covered since the press.
    m_ghost = m_resizing ? QRect(r.topLeft(), QPoint(r.right(), e->pos().y())) : r.translated(e->pos() - m_pressAt);
    update();
}

void CalendarView::mouseReleaseEvent(QMouseEvent *e)
{
    if (!m_drag)
        return;
    const Appointment a = *m_drag;
    // The drag is ended before anything is stored, since moveTo can open a message and reload the
    // list.
    m_drag.reset();
    m_ghost = QRect();
    update();
    // A way of less than 4 pixels is a click with an unsteady hand, not a move.
    if ((e->pos() - m_pressAt).manhattanLength() < 4)
        return;
    const QDateTime at = timeAt(e->pos());
    if (m_resizing) {
        // The quarter under the cursor is included: letting go in the one from 10:45 ends the
        // appointment at 11:00.
        const QDateTime finish = at.addSecs(15 * 60);
        // An end dragged to the start or above it is dropped without a message.
        if (finish > a.start)
            m_form->moveTo(a, a.start, finish);
        return;
    }
    // The month view moves by whole days, so the time of day is not taken from the cell: from the
    // 3rd to the 5th is 2 * 86400 seconds. In the other views the shift goes in quarters: from the
    // 10:30 slot to the 11:15 slot is 2700 seconds.
    const qint64 shift = m_form->m_view == TSchedule_form::View::Month ? qint64(m_pressTime.date().daysTo(at.date())) * 86400
                                                                       : m_pressTime.secsTo(at);
    // Start and finish shift by the same amount, so the length is kept. A shift of 0 stores
    // nothing.
    if (shift != 0)
        m_form->moveTo(a, a.start.addSecs(shift), a.finish.addSecs(shift));
}

void CalendarView::mouseDoubleClickEvent(QMouseEvent *e)
{
    if (m_form->m_view == TSchedule_form::View::Year)
        return;
    if (const Appointment *a = itemAt(e->pos())) {
        // Copied because edit reloads the list, after which the pointer would lead nowhere.
        const Appointment copy = *a;
        m_form->edit(m_form->openEditor(copy));
    } else if (!m_form->readOnly()) {
        // Reached for empty space and only with the right to edit. An existing appointment above
        // opens without it too; the editor is then read-only.
        m_form->edit(m_form->newEditor(timeAt(e->pos()), false, false));
    }
}

// Offers open and delete on an appointment, and the three kinds of new ones on empty space.
// Actions the user may not take are shown disabled.
void CalendarView::contextMenuEvent(QContextMenuEvent *e)
{
    if (m_form->m_view == TSchedule_form::View::Year)
        return;
    QMenu menu(this);
    const QDateTime at = timeAt(e->pos());
    const Appointment *hit = itemAt(e->pos());
    const bool ro = m_form->readOnly();
    if (hit) {
        // The actions capture this copy, as the menu runs an event loop and each action ends in a
        // reload of the list.
        const Appointment a = *hit;
        menu.addAction(plain(m_form->text("scxpmOpen")), this, [this, a] { m_form->edit(m_form->openEditor(a)); });
        QAction *del = menu.addAction(plain(m_form->text("scxpmDelete")), this, [this, a] {
            bool series = true;
            // Only an occurrence of a series needs the question. Other appointments are deleted at
            // once with series left true, which deleteShown treats like a deletion by id.
            if (a.recurrenceIndex >= 0) {
                QMessageBox box(QMessageBox::Question, plain(m_form->text("scxDeleteTypeDialogCaption")), a.caption, QMessageBox::NoButton, this);
                QAbstractButton *one = box.addButton(plain(m_form->text("scxDeleteTypeOccurrenceLabel")), QMessageBox::AcceptRole);
                box.addButton(plain(m_form->text("scxDeleteTypeSeriesLabel")), QMessageBox::AcceptRole);
                box.addButton(QMessageBox::Cancel);
                box.exec();
                // Cancel is told apart by its button, since both choices share the accept role.
                // Only after that does comparing with the occurrence button decide between one and
                // all.
                if (box.clickedButton() == box.button(QMessageBox::Cancel))
                    return;
                series = box.clickedButton() != one;
            }
            m_form->deleteShown(a, series);
        });
        // Follows the delete right and not readOnly, the same condition deleteShown applies.
        del->setEnabled(!m_form->m_session.Offline && m_form->m_rights.Security_Delete);
    } else {
        menu.addAction(plain(m_form->text("scxpmNewEvent")), this, [this, at] { m_form->edit(m_form->newEditor(at, false, false)); })->setEnabled(!ro);
        menu.addAction(plain(m_form->text("scxpmNewAllDayEvent")), this, [this, at] { m_form->edit(m_form->newEditor(at, true, false)); })->setEnabled(!ro);
        menu.addAction(plain(m_form->text("scxpmNewRecurringEvent")), this, [this, at] { m_form->edit(m_form->newEditor(at, false, true)); })->setEnabled(!ro);
    }
    menu.exec(e->globalPos());
}

} // namespace kovira::crm

using kovira::crm::TSchedule_form;
KOVIRA_REGISTER_FORM(TSchedule_form);
