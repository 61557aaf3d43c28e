/*
 * Keeps a year's reminders and appointments, with the customer or supplier linked to each and the
 * users to notify. As long as a reminder is open, m_entry is the working copy: rowFocused() or
 * add_newClick() sets it, showEntry() puts it in the editors, readEditors() takes it back and
 * store_btnClick() passes it to m_book. The linked party takes another path: nameEnter() gets an
 * id from a picker and SetReminderCustomer_id() writes the party straight into m_entry. Setters
 * such as setRemindDate() and setInfo() change only the editors, so their values reach m_entry
 * when the reminder is stored.
 */
#include "crm/ui/TRemindersAppointments_form.h"

#include "core/model/grid/GridModel.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/widgets/DateBox.h"
#include "crm/ui/CrmForms.h"
#include "database/Database.h"
#include "database/DbError.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira::crm {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

QLineEdit *readOnly(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(s(name));
    e->setReadOnly(true);
    return e;
}

QList<GridColumn> listColumns()
{
    // The order must match the row values built in reload(). The hidden column 0 holds the
    // reminder id that rowFocused() and focusRow() look up.
    QList<GridColumn> c{{s("ReminderAppointment_id"), s("α/α"), ColumnType::Integer},
                        {s("ReminderAppointment_DateStart"), s("Ημερομηνία"), ColumnType::DateTime},
                        {s("ReminderAppointment_RemindDate"), s("Ημ. Υπενθύμισης"), ColumnType::Date},
                        {s("ReminderAppointment_times"), s("Υπόλοιπες Υπενθυμίσεις"), ColumnType::Integer},
                        {s("ReminderAppointment_DaysSnooze"), s("Snooze (Μέρες)"), ColumnType::Integer},
                        {s("FullName"), s("Συνδεδεμένος Πελάτης - Προμηθευτής")},
                        {s("ReminderAppointment_info"), s("Παρατηρήσεις")}};
    c[0].visible = false;
    for (GridColumn &col : c)
        col.readOnly = true;
    c[1].width = 130;
    c[2].width = 110;
    c[3].width = 160;
    c[4].width = 110;
    c[5].width = 240;
    c[6].width = 320;
    return c;
}

// Accepts a start value that arrives as a date-time, a plain date or text. A date gets midnight.
// Text such as "2024-05-03 09:30:00" becomes "2024-05-03T09:30:00" and is parsed as ISO; if that
// fails, only its date is used, at midnight.
QDateTime asDateTime(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString t = v.toString().trimmed();
    const QDateTime dt = QDateTime::fromString(QString(t).replace(u' ', u'T'), Qt::ISODateWithMs);
    return dt.isValid() ? dt : QDateTime(storedDate(v), QTime(0, 0));
}
} // namespace

// Returns a reference to one shared clock, so assigning a function to it changes the date for all
// forms of this class. add_newClick() and checkClick() call it. It must not be left empty, since
// calling an empty std::function throws.
std::function<QDate()> &TRemindersAppointments_form::today()
{
    static std::function<QDate()> clock = [] { return QDate::currentDate(); };
    return clock;
}

TRemindersAppointments_form::TRemindersAppointments_form(QWidget *parent)
    : TRemindersAppointments_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TRemindersAppointments_form::TRemindersAppointments_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_book(db, session)
{
    setObjectName(s("RemindersAppointments_form"));
    setProperty("formClass", s("TRemindersAppointments_form"));
    setWindowTitle(texts::remindersCaption());
    build();
    m_entry = ReminderBook::fresh(QDate::currentDate());
    // Brings the editors in line with the fresh entry, so a caller can use the setters before the
    // form is shown.
    showEntry(m_entry);
}

void TRemindersAppointments_form::build()
{
    auto *bar = new ButtonBar(this);
    add_new = bar->addNew(s("add_new"));
    delete_btn = bar->addDelete(s("delete_btn"));
    store_btn = bar->addStore(s("store_btn"));
    check = bar->add(s("check"), s("Έλεγχος"));
    check->setToolTip(s("Έλεγχος"));
    close_btn = bar->closeButton();
    const YearListFrame frame = yearListFrame(this, bar, listColumns(), s("Εισαγωγή - Επεξεργασία"));
    Year = frame.year;
    PageControl = frame.pages;
    list = frame.list;
    m_model = frame.model;
    date_edit = frame.date;
    delete_btn1 = new QToolButton(frame.listPage);
    delete_btn1->setObjectName(s("delete_btn1"));
    delete_btn1->setText(s("Διαγραφή"));
    delete_btn1->setToolTip(s("Διαγραφή Σειράς"));
    frame.listButtons->addWidget(delete_btn1);
    frame.listButtons->addStretch(1);

    QWidget *edit = frame.entryPage;
    QGridLayout *el = frame.entry;
    auto *party = new QGroupBox(s(" Αναζήτηση σε "), edit);
    party->setObjectName(s("RzRadioGroup1"));
    auto *pl = new QGridLayout(party);
    searchCustomers = new QRadioButton(s("Πελάτη"), party);
    searchCustomers->setObjectName(s("RzRadioGroup1_customer"));
    // One choice is checked from the start, so nameEnter() and SetReminderCustomer_id() have a
    // party type: 1 for customers, 2 for suppliers.
    searchCustomers->setChecked(true);
    searchSuppliers = new QRadioButton(s("Προμηθευτή"), party);
    searchSuppliers->setObjectName(s("RzRadioGroup1_supplier"));
    pl->addWidget(searchCustomers, 0, 0);
    pl->addWidget(searchSuppliers, 0, 1);
    name_edit = new QLineEdit(party);
    name_edit->setObjectName(s("name_edit"));
    first_name = new QLineEdit(party);
    first_name->setObjectName(s("first_name"));
    phone1 = readOnly(party, "phone1");
    cellphone = readOnly(party, "cellphone");
    pl->addWidget(new QLabel(s("Επώνυμο :"), party), 1, 0);
    pl->addWidget(name_edit, 1, 1);
    pl->addWidget(new QLabel(s("Όνομα :"), party), 1, 2);
    pl->addWidget(first_name, 1, 3);
    pl->addWidget(new QLabel(s("Τηλεφωνο 1 :"), party), 2, 0);
    pl->addWidget(phone1, 2, 1);
    pl->addWidget(new QLabel(s("Κινητό :"), party), 2, 2);
    pl->addWidget(cellphone, 2, 3);
    el->addWidget(party, 1, 0, 1, 2);

    auto *how = new QGroupBox(texts::oneWayOnly(), edit);
    auto *hl = new QGridLayout(how);
    hl->addWidget(new QLabel(s("1. μόνο μία φορά στις :"), how), 0, 0);
    cxDBDateEdit1 = newDateBox(how, s("cxDBDateEdit1"));
    hl->addWidget(cxDBDateEdit1, 0, 1);
    hl->addWidget(new QLabel(s("2. Υπενθύμισε μου για :"), how), 1, 0);
    times = new QSpinBox(how);
    times->setObjectName(s("times"));
    // QSpinBox clamps to its range: setTimes(12000) leaves 9999, and a negative number becomes 0.
    times->setRange(0, 9999);
    hl->addWidget(times, 1, 1);
    hl->addWidget(new QLabel(s("φορές           ανά"), how), 1, 2);
    snooze = new QSpinBox(how);
    snooze->setObjectName(s("snooze"));
    snooze->setRange(0, 3650);
    hl->addWidget(snooze, 1, 3);
    hl->addWidget(new QLabel(s("ημέρες"), how), 1, 4);
    remindme = new QCheckBox(s("Να ειδοποιηθώ?"), how);
    remindme->setObjectName(s("remindme"));
    hl->addWidget(remindme, 2, 0);
    el->addWidget(how, 2, 0, 1, 2);

    auto *notes = new QGroupBox(s(" Παρατηρήσεις"), edit);
    info = new QTextEdit(notes);
    info->setObjectName(s("info"));
    (new QVBoxLayout(notes))->addWidget(info);
    el->addWidget(notes, 3, 0, 1, 2);

    const AssigneeBox assigneesBox = entryAssignees(frame, s(" Χρήστες που θα ειδοποιηθούν "), 4);
    userInsert = assigneesBox.insert;
    userDelete = assigneesBox.remove;
    users = assigneesBox.grid;

    connect(Year, &QComboBox::currentTextChanged, this, [this] {
        if (m_shown)
            reload();
    });
    connect(add_new, &QPushButton::clicked, this, &TRemindersAppointments_form::add_newClick);
    connect(store_btn, &QPushButton::clicked, this, &TRemindersAppointments_form::store_btnClick);
    connect(delete_btn, &QPushButton::clicked, this, &TRemindersAppointments_form::delete_btnClick);
    connect(delete_btn1, &QToolButton::clicked, this, &TRemindersAppointments_form::delete_btn1Click);
    connect(check, &QPushButton::clicked, this, &TRemindersAppointments_form::checkClick);
    connect(list, &DataGrid::focusedRowChanged, this, &TRemindersAppointments_form::rowFocused);
    // Assignees are read when the edit page opens, and only for a saved reminder; rowFocused()
    // just empties their grid.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 1 && m_entry.rule.id > 0)
            loadAssignees(m_entry.rule.id);
    });
    // Last step over the fields, because findChildren() returns only existing widgets. The filter
    // handles Enter in the two name fields and the arrow keys.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    resize(1000, 600);
}

void TRemindersAppointments_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    try {
        m_users = companyUsers(m_db, m_session.Company_ID);
        applyRights();
    } catch (const DbError &e) {
        tell(e.message());
    }
    // Stands outside the try so that users already read still reach the grid when the rights query
    // fails.
    users->setUsers(m_users);
    // Remembered here because reload() goes back to the list page; a form set to its edit page
    // before being shown is returned to it below.
    const bool editing = PageControl->currentIndex() == 1;
    setYear(QDate::currentDate().year());
    reload();
    if (editing)
        PageControl->setCurrentIndex(1);
}

void TRemindersAppointments_form::applyRights()
{
    // May throw DbError, which showEvent() catches. Saving needs Security_New or Security_Store,
    // adding needs Security_New, and both delete buttons follow Security_Delete. Offline, all four
    // are disabled.
    m_rights.apply(LoadFormRights(m_db, m_session.User_ID, s("RemindersAppointments_form")));
    add_new->setEnabled(m_rights.Security_New && !m_session.Offline);
    store_btn->setEnabled((m_rights.Security_New || m_rights.Security_Store) && !m_session.Offline);
    delete_btn->setEnabled(m_rights.Security_Delete && !m_session.Offline);
    delete_btn1->setEnabled(delete_btn->isEnabled());
}

void TRemindersAppointments_form::setYear(int y) { setYearQuietly(Year, y); }

int TRemindersAppointments_form::year() const { return yearOf(Year); }

void TRemindersAppointments_form::reload()
{
    // Going to page 0 first also means that a later switch to page 1 is a real change and fires
    // currentChanged, which reads the assignees.
    PageControl->setCurrentIndex(0);
    try {
        m_rows = m_book.yearList(year());
    } catch (const DbError &e) {
        tell(e.message());
        m_rows.clear();
    }
    QList<QVariantList> rows;
    // The name column stays empty for a reminder without a linked party, that is, with a
    // customerId of 0 or less.
    for (const ReminderEntry &e : std::as_const(m_rows))
        rows << QVariantList{e.rule.id,       e.rule.dateStart, e.rule.remindDate, e.rule.times, e.rule.daysSnooze,
                             e.customerId > 0 ? e.fullName() : QString(), e.info};
    m_model->setRows(rows);
    if (!m_rows.isEmpty())
        list->setFocusedRow(0);
}

// Focuses the row with this id and makes it the current entry. If the listed year does not contain
// the id, nothing changes.
void TRemindersAppointments_form::focusRow(qint64 id)
{
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->value(r, 0).toLongLong() == id) {
            list->setFocusedRow(r);
            rowFocused(r);
            return;
        }
}

void TRemindersAppointments_form::rowFocused(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The entry is matched by id and copied, so edits to m_entry do not alter m_rows.
    const qint64 id = m_model->value(row, 0).toLongLong();
    for (const ReminderEntry &e : std::as_const(m_rows))
        if (e.rule.id == id) {
            m_entry = e;
            showEntry(e);
            users->setRowCount(0);
            return;
        }
}

void TRemindersAppointments_form::showEntry(const ReminderEntry &e)
{
    date_edit->setDateTime(asDateTime(e.rule.dateStart));
    setBoxDate(cxDBDateEdit1, storedDate(e.rule.remindDate));
    times->setValue(e.rule.times);
    snooze->setValue(e.rule.daysSnooze);
    remindme->setChecked(e.rule.remindMe);
    info->setPlainText(e.info);
    name_edit->setText(e.lastname);
    first_name->setText(e.firstname);
    phone1->setText(e.phone1);
    cellphone->setText(e.cellphone);
}

// Copies the editors into m_entry ahead of storing. The name and phone fields are left out on
// purpose of the link: typing a name does not link a party, only SetReminderCustomer_id() does.
void TRemindersAppointments_form::readEditors()
{
    m_entry.rule.dateStart = date_edit->dateTime();
    const QDate remind = boxDate(cxDBDateEdit1);
    // An empty date box is kept as a null value, meaning no remind date. A chosen day is kept as
    // its midnight: 3 May 2024 becomes 2024-05-03 00:00.
    m_entry.rule.remindDate = remind.isValid() ? QVariant(QDateTime(remind, QTime(0, 0))) : QVariant();
    m_entry.rule.times = times->value();
    m_entry.rule.daysSnooze = snooze->value();
    m_entry.rule.remindMe = remindme->isChecked();
    m_entry.info = info->toPlainText();
}

void TRemindersAppointments_form::loadAssignees(qint64 reminderId)
{
    // Emptied before the query, so a failed read leaves no users of another reminder in the grid.
    users->setRowCount(0);
    try {
        users->setAssignees(m_book.assignees(reminderId));
    } catch (const DbError &e) {
        tell(e.message());
    }
}

QList<Assignee> TRemindersAppointments_form::assignees() const { return users->assignees(); }

void TRemindersAppointments_form::add_newClick()
{
    PageControl->setCurrentIndex(1);
    m_entry = ReminderBook::fresh(today()());
    showEntry(m_entry);
    // Needed after the page switch above, which runs while m_entry is still the previous reminder
    // and may load its assignees.
    users->setRowCount(0);
    date_edit->setFocus();
}

// 2 selects suppliers; any other value selects customers.
void TRemindersAppointments_form::setPartyType(int type)
{
    (type == 2 ? searchSuppliers : searchCustomers)->setChecked(true);
}

// The id is looked up as a customer or a supplier according to the radio buttons, so
// setPartyType() has to be called first. When no party is found, the entry and the fields keep
// their present link.
void TRemindersAppointments_form::SetReminderCustomer_id(int Result_ID)
{
    const PartyInfo p = partyInfo(m_db, m_session, Result_ID, searchSuppliers->isChecked() ? 2 : 1);
    if (!p.found())
        return;
    m_entry.customerId = p.id;
    m_entry.lastname = p.lastname;
    m_entry.firstname = p.firstname;
    m_entry.phone1 = p.phone1;
    m_entry.cellphone = p.cellphone;
    name_edit->setText(p.lastname);
    first_name->setText(p.firstname);
    phone1->setText(p.phone1);
    cellphone->setText(p.cellphone);
}

void TRemindersAppointments_form::addAssignee(int userId)
{
    // An id of 0 or less is ignored, so a caller may pass on an empty choice.
    if (userId > 0)
        users->addRow(userId, false);
}

void TRemindersAppointments_form::setRemindDate(const QDate &date) { setBoxDate(cxDBDateEdit1, date); }
QDate TRemindersAppointments_form::startDate() const { return date_edit->date(); }
// The time is set to midnight, replacing any time entered before.
void TRemindersAppointments_form::setStartDate(const QDate &date) { date_edit->setDateTime(QDateTime(date, QTime(0, 0))); }
void TRemindersAppointments_form::setTimes(int n) { times->setValue(n); }
void TRemindersAppointments_form::setInfo(const QString &text) { info->setPlainText(text); }
void TRemindersAppointments_form::focusLastName() { name_edit->setFocus(); }

bool TRemindersAppointments_form::store_btnClick()
{
    readEditors();
    QString refusal;
    qint64 id = 0;
    try {
        // A result of 0 or less is a refusal with its reason in the text; as with a database
        // error, the edit page keeps the input and false is returned.
        id = m_book.store(m_entry, assignees(), &refusal);
    } catch (const DbError &e) {
        tell(e.message());
        return false;
    }
    if (id <= 0) {
        tell(refusal);
        return false;
    }
    m_entry.rule.id = id;
    reload();
    focusRow(id);
    // When focusRow() finds the row it empties the users grid. Since reload() moved to page 0,
    // this switch fires currentChanged and reads the stored assignees again.
    PageControl->setCurrentIndex(1);
    return true;
}

// Both delete buttons end here and differ only in the question asked. An unsaved entry is skipped
// without a question, and after a database error the entry stays current.
void TRemindersAppointments_form::deleteCurrent(const QString &question)
{
    if (m_entry.rule.id <= 0 || !askYesNo(texts::remindersCaption(), question))
        return;
    try {
        m_book.remove(m_entry.rule.id);
    } catch (const DbError &e) {
        tell(e.message());
        return;
    }
    m_entry = ReminderBook::fresh(QDate::currentDate());
    // Shown before reload(), so that an empty list leaves blank editors and not the removed
    // reminder's text.
    showEntry(m_entry);
    reload();
}

void TRemindersAppointments_form::delete_btnClick() { deleteCurrent(texts::deleteReminderQuestion()); }
void TRemindersAppointments_form::delete_btn1Click() { deleteCurrent(texts::deleteReminderSeriesQuestion()); }

void TRemindersAppointments_form::checkClick()
{
    // Works on the rows last read for the selected year and shows one message for each text
    // returned.
    for (const QString &text : ReminderBook::checkTexts(m_rows, today()()))
        tell(text);
}

// Uses the text of the field where Enter was pressed, or the last name when field is null. If
// pickParty is set, it replaces the lookup dialogs and receives the party type and the trimmed
// text.
void TRemindersAppointments_form::nameEnter(QLineEdit *field)
{
    const int type = searchSuppliers->isChecked() ? 2 : 1;
    const QString typed = (field ? field : name_edit)->text().trimmed();
    int id = 0;
    if (pickParty)
        id = pickParty(type, typed);
    else {
        MainLookups lookups(m_db, m_session);
        id = type == 2 ? lookups.SuppliersDialog(typed) : lookups.CustomersDialog(typed);
    }
    if (id > 0) // cancelled: nothing linked
        SetReminderCustomer_id(id);
}

bool TRemindersAppointments_form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (watched == name_edit || watched == first_name)) {
            auto *field = static_cast<QLineEdit *>(watched);
            // Queued so that the picker opens after this key event has been dealt with, not inside
            // the filter. With the form as context, Qt drops the call if the form is destroyed
            // first.
            QMetaObject::invokeMethod(this, [this, field] { nameEnter(field); }, Qt::QueuedConnection);
            // The key is consumed, so neither the field nor the arrow-key handling sees this
            // Enter.
            return true;
        }
    }
    return arrowWalksFields(this, watched, event) || ModuleForm::eventFilter(watched, event);
}

} // namespace kovira::crm

using kovira::crm::TRemindersAppointments_form;
KOVIRA_REGISTER_FORM(TRemindersAppointments_form);
