/*
 * Lists one year of messages on page 0 and edits one message on page 1. reload() reads the year
 * into m_rows and copies it to the grid model; rowFocused() then finds the focused row's entry in
 * m_rows by id and copies it to m_entry and the editors. Storing goes the other way: editors to
 * m_entry, m_entry with the chosen recipients to m_book, then a reload that focuses the stored
 * row. The first showEvent() loads the users, the rights and the current year's list.
 */
#include "crm/ui/TMessages_form.h"

#include "core/model/grid/GridModel.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "crm/ui/CrmForms.h"
#include "database/Database.h"
#include "database/DbError.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira::crm {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

QList<GridColumn> listColumns()
{
    // The column order must match the values reload() puts in each row. Column 0 stays hidden but
    // is needed: rowFocused() and store_btnClick() read the message id from it.
    QList<GridColumn> c{{s("Message_id"), s("α/α"), ColumnType::Integer},
                        {s("Message_date"), s("Ημερομηνία"), ColumnType::DateTime},
                        {s("Message_Title"), s("Τίτλος")},
                        {s("Message_info"), s("Κείμενο")},
                        {s("Security_User_lastname"), s("Χρήστης")}};
    c[0].visible = false;
    for (GridColumn &col : c)
        col.readOnly = true;
    c[1].width = 140;
    c[2].width = 220;
    c[3].width = 380;
    return c;
}
} // namespace

TMessages_form::TMessages_form(QWidget *parent) : TMessages_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

TMessages_form::TMessages_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_book(db, session)
{
    setObjectName(s("Messages_form"));
    setProperty("formClass", s("TMessages_form"));
    setWindowTitle(texts::messagesCaption());
    build();
    // A fresh entry stands in until a row is focused, so the handlers have a valid m_entry when
    // the year has no messages.
    m_entry = m_book.fresh(QDateTime::currentDateTime());
}

void TMessages_form::build()
{
    auto *bar = new ButtonBar(this);
    add_new = bar->addNew(s("add_new"));
    delete_btn = bar->addDelete(s("delete_btn"));
    store_btn = bar->addStore(s("store_btn"));
    close_btn = bar->closeButton();
    const YearListFrame frame = yearListFrame(this, bar, listColumns(), s("Εισαγωγή"));
    Year = frame.year;
    PageControl = frame.pages;
    list = frame.list;
    m_model = frame.model;
    date_edit = frame.date;
    delete_btn1 = namedButton(frame.listPage, s("delete_btn1"), s("Διαγραφή επιλεγμένου αρχείου"));
    frame.listButtons->addWidget(delete_btn1);
    frame.listButtons->addStretch(1);

    QWidget *edit = frame.entryPage;
    QGridLayout *el = frame.entry;
    el->addWidget(new QLabel(s("Τίτλος μηνύματος :"), edit), 1, 0);
    Title = new QLineEdit(edit);
    Title->setObjectName(s("Title"));
    Title->setProperty("dataField", s("Message_Title"));
    el->addWidget(Title, 1, 1);
    auto *text = new QGroupBox(s(" Κείμενο"), edit);
    info = new QTextEdit(text);
    info->setObjectName(s("info"));
    (new QVBoxLayout(text))->addWidget(info);
    el->addWidget(text, 2, 0, 1, 2);
    const AssigneeBox assigneesBox = entryAssignees(frame, s(" Επιλέξτε έναν ή παραπάνω χρήστες που θα ειδοποιηθούν "), 3);
    userInsert = assigneesBox.insert;
    userDelete = assigneesBox.remove;
    users = assigneesBox.grid;

    // Until the first show, a change of year does not touch the database; showEvent() loads the
    // list itself.
    connect(Year, &QComboBox::currentTextChanged, this, [this] {
        if (m_shown)
            reload();
    });
    connect(add_new, &QPushButton::clicked, this, &TMessages_form::add_newClick);
    connect(store_btn, &QPushButton::clicked, this, &TMessages_form::store_btnClick);
    connect(delete_btn, &QPushButton::clicked, this, &TMessages_form::delete_btnClick);
    connect(delete_btn1, &QPushButton::clicked, this, &TMessages_form::delete_btnClick);
    connect(list, &DataGrid::focusedRowChanged, this, &TMessages_form::rowFocused);
    // Recipients are read only when the edit page opens on a saved message, so moving through the
    // list costs no query per row. A new message has no positive id and is skipped.
    connect(PageControl, &QTabWidget::currentChanged, this, [this](int page) {
        if (page != 1 || m_entry.id <= 0)
            return;
        try {
            users->setAssignees(m_book.recipients(m_entry.id));
        } catch (const DbError &e) {
            tell(e.message());
        }
    });
    // Must follow the creation of all the fields: findChildren() sees only widgets that exist now,
    // and one added later would miss the arrow-key handling.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    resize(1000, 600);
}

void TMessages_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    if (m_shown)
        return;
    // Only the first show loads; showing the form again keeps the user's year, row and edits.
    m_shown = true;
    try {
        users->setUsers(companyUsers(m_db, m_session.Company_ID));
        m_rights.apply(LoadFormRights(m_db, m_session.User_ID, s("Messages_form")));
        // Storing is allowed by either right, adding only by Security_New: a user with just
        // Security_Store can save a message but not start one. An offline session disables all of
        // these buttons.
        add_new->setEnabled(m_rights.Security_New && !m_session.Offline);
        store_btn->setEnabled((m_rights.Security_New || m_rights.Security_Store) && !m_session.Offline);
        delete_btn->setEnabled(m_rights.Security_Delete && !m_session.Offline);
        delete_btn1->setEnabled(delete_btn->isEnabled());
    } catch (const DbError &e) {
        tell(e.message());
    }
    setYear(QDate::currentDate().year());
    reload();
}

void TMessages_form::setYear(int y) { setYearQuietly(Year, y); }

int TMessages_form::year() const { return yearOf(Year); }

void TMessages_form::reload()
{
    PageControl->setCurrentIndex(0);
    try {
        m_rows = m_book.yearList(year());
    } catch (const DbError &e) {
        tell(e.message());
        // After a failed read the grid is emptied too, so it does not show another year's rows
        // under the chosen year.
        m_rows.clear();
    }
    QList<QVariantList> rows;
    for (const MessageEntry &e : std::as_const(m_rows))
        rows << QVariantList{e.id, e.date, e.title, e.info, e.authorLastname};
    m_model->setRows(rows);
    if (!m_rows.isEmpty()) {
        list->setFocusedRow(0);
        // Called directly as well, so m_entry and the editors follow the first row whether or not
        // the grid reports a focus change.
        rowFocused(0);
    }
}

void TMessages_form::rowFocused(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The lookup goes by id, so it does not depend on the model and m_rows having the same order.
    const qint64 id = m_model->value(row, 0).toLongLong();
    for (const MessageEntry &e : std::as_const(m_rows))
        if (e.id == id) {
            m_entry = e;
            showEntry(e);
            // Drops the previous message's recipients; opening the edit page reads the right ones.
            users->setRowCount(0);
            return;
        }
}

void TMessages_form::showEntry(const MessageEntry &e)
{
    date_edit->setDateTime(e.date.isValid() ? e.date : QDateTime::currentDateTime());
    Title->setText(e.title);
    info->setPlainText(e.info);
}

void TMessages_form::add_newClick()
{
    PageControl->setCurrentIndex(1);
    m_entry = m_book.fresh(QDateTime(QDate::currentDate(), QTime::currentTime()));
    showEntry(m_entry);
    // Has to come after the page switch: that switch fires currentChanged while m_entry is still
    // the old message, which may load its recipients into the grid.
    users->setRowCount(0);
    date_edit->setFocus();
}

bool TMessages_form::store_btnClick()
{
    m_entry.date = date_edit->dateTime();
    m_entry.title = Title->text();
    m_entry.info = info->toPlainText();
    QString refusal;
    qint64 id = 0;
    try {
        // An id of 0 or less means the book declined the message and put the reason in refusal.
        // The user's input stays in the editors, and false is returned.
        id = m_book.store(m_entry, users->assignees(), &refusal);
    } catch (const DbError &e) {
        tell(e.message());
        return false;
    }
    if (id <= 0) {
        tell(refusal);
        return false;
    }
    // Must run before reload(), which may replace m_entry. With 2024 listed and a message dated 3
    // January 2025, the box moves to 2025 so that the loop below can find the stored row.
    if (m_entry.date.date().year() != year())
        setYear(m_entry.date.date().year());
    reload();
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->value(r, 0).toLongLong() == id) {
            list->setFocusedRow(r);
            rowFocused(r);
        }
    return true;
}

void TMessages_form::delete_btnClick()
{
    if (m_entry.id <= 0 || !askYesNo(texts::messagesCaption(), texts::deleteMessageQuestion()))
        return;
    try {
        m_book.remove(m_entry.id);
    } catch (const DbError &e) {
        tell(e.message());
        return;
    }
    // Forgets the removed id, so that with an empty list a second delete does nothing. If rows
    // remain, reload() makes the first one current.
    m_entry = m_book.fresh(QDateTime::currentDateTime());
    reload();
}

bool TMessages_form::eventFilter(QObject *watched, QEvent *event)
{
    return arrowWalksFields(this, watched, event) || ModuleForm::eventFilter(watched, event);
}

} // namespace kovira::crm

using kovira::crm::TMessages_form;
KOVIRA_REGISTER_FORM(TMessages_form);
