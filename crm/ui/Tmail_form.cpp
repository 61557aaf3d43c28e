/*
 * Shows a mail book in two tabs: editors for one mail and a list of the stored ones. m_row is the
 * current mail; showRow copies it into the editors and edited builds a mail back from them. Reads
 * and writes of mails go through m_book, which belongs to one party side and is replaced by
 * setCustomerType. Refreshing and sending both pass through saveClick first, so typed text is
 * stored before the list is read again. The server settings and the list are loaded on the first
 * show.
 */
#include "crm/ui/Tmail_form.h"

#include "core/model/grid/GridModel.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/procedures/SessionProcedures.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "database/DbError.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using namespace crm;

namespace {
// The literals hold Greek text in UTF-8, so they must be decoded as UTF-8.
QString s(const char *t) { return QString::fromUtf8(t); }

// The first argument of a column is the field name by which the grid is read: the form finds a
// mail through "mail_id", so that name must stay in step with focusId and the row handler in
// build.
QList<GridColumn> listColumns()
{
    QList<GridColumn> c{GridColumn(s("mail_id"), s("A.A"), ColumnType::Integer),
                        GridColumn(s("mail_date"), s("Ημ/νία"), ColumnType::DateTime),
                        GridColumn(s("mail_customer_LastName"), s("Όνομα")),
                        GridColumn(s("mail_ToRecipients"), s("Προς")),
                        GridColumn(s("mail_CCRecipients"), s("Κοινοποίηση")),
                        GridColumn(s("mail_subject"), s("Θέμα")),
                        GridColumn(s("mail_text"), s("Κείμενο")),
                        GridColumn(s("mail_isSend"), s("Έχει Αποσταλεί"), ColumnType::Bool),
                        GridColumn(s("mail_customer_id"), s("Πελ.ID"), ColumnType::Integer)};
    // Widths and visibility are set by position, so a column inserted or moved above shifts them:
    // 4 is the cc and 8 the customer id, both hidden.
    c[1].width = 130;
    c[2].width = c[3].width = 200;
    c[5].width = 250;
    c[6].width = 300;
    c[4].visible = c[8].visible = false;
    for (GridColumn &col : c)
        col.readOnly = true;
    return c;
}
} // namespace

// Takes the application's database and current session; the session pointer is dereferenced, so a
// session must exist before the form is created this way.
Tmail_form::Tmail_form(QWidget *parent) : Tmail_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

// The order in the body matters: build creates the buttons that applyRights looks up by name, and
// setCustomerType creates m_book before a row can be focused.
Tmail_form::Tmail_form(Database &db, Session &session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(s("mail_form"));
    setProperty("formClass", s("Tmail_form"));
    // The form deletes itself when closed, so a pointer kept by an opener is no longer valid after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(s(" Αποστολή E-Mail"));
    // The default lookup, which a caller may replace after construction; type 2 opens the
    // suppliers and any other type the customers.
    pickParty = [this](int type, const QString &text) -> qint64 {
        MainLookups lookups(m_db, m_session);
        return type == 2 ? lookups.SuppliersDialog(text) : lookups.CustomersDialog(text);
    };
    build();
    setCustomerType(1);
    applyRights();
}

// Turns the user's rights into enabled buttons. It needs the buttons of build, because the
// findChild results are used without a null check.
void Tmail_form::applyRights()
{
    try {
        m_rights.apply(LoadFormRights(m_db, m_session.User_ID, s("mail_form")));
    } catch (const DbError &) {
        // When the rights cannot be read the form still opens, but with storing, deleting and
        // sending switched off.
        m_rights = FormRights(); // nothing granted
    }
    const bool offline = m_session.Offline;
    findChild<QPushButton *>(s("new_btn"))->setEnabled(m_rights.Security_New && !offline);
    findChild<QPushButton *>(s("delete_btn"))->setEnabled(m_rights.Security_Delete && !offline);
    // Sending stores the mail first.
    const bool store = (m_rights.Security_New || m_rights.Security_Store) && !offline;
    findChild<QPushButton *>(s("store_btn"))->setEnabled(store);
    m_send->setEnabled(store);
}

// An id above 0 marks a mail that is already stored. saveClick asks this itself, because it is
// also reached from refresh and send and not just from the store button.
bool Tmail_form::mayStore(const MailRow &row) const
{
    return !m_session.Offline && (row.id > 0 ? m_rights.Security_Store : m_rights.Security_New);
}

Tmail_form::~Tmail_form() = default;

// Any value but 2 becomes 1, so 5 selects the customers. The constructor calls this before the
// first show, when m_shown is still false and no list is read.
void Tmail_form::setCustomerType(int type)
{
    m_type = type == 2 ? 2 : 1;
    m_book = std::make_unique<MailBook>(m_db, m_session.Company_ID, m_session.User_ID, m_type);
    if (m_shown)
        refreshClick();
}

void Tmail_form::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *settings = new QGroupBox(s(" Ρυθμίσεις "), this);
    auto *sl = new QFormLayout(settings);
    const auto readOnly = [&](const char *name, const char *label) {
        auto *e = new QLineEdit(settings);
        e->setObjectName(s(name));
        e->setReadOnly(true);
        sl->addRow(s(label), e);
        return e;
    };
    m_pop = readOnly("popserver", "Mail Server (pop) :");
    smtpserver = readOnly("smtpserver", "Mail Server (smtp) :");
    username = readOnly("username", "username :");
    m_password = readOnly("password", "password :");
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(settings);

    m_tabs = new QTabWidget(this);
    auto *preview = new QWidget(m_tabs);
    preview->setObjectName(s("Preview_tab"));
    auto *pl = new QFormLayout(preview);
    mail_subject = new QLineEdit(preview);
    mail_subject->setObjectName(s("mail_subject"));
    mail_ToRecipients = new QLineEdit(preview);
    mail_ToRecipients->setObjectName(s("mail_ToRecipients"));
    mail_CCRecipients = new QLineEdit(preview);
    mail_CCRecipients->setObjectName(s("mail_CCRecipients"));
    mail_text = new QPlainTextEdit(preview);
    mail_text->setObjectName(s("mail_text"));
    code_edit = new QLineEdit(preview);
    code_edit->setObjectName(s("code_edit"));
    // Enter in this field is caught by eventFilter, which starts the lookup with the typed text;
    // the button beside it passes "*" instead.
    code_edit->installEventFilter(this);
    auto *pick = new QToolButton(preview);
    pick->setObjectName(s("code_pick"));
    pick->setText(s("..."));
    connect(pick, &QToolButton::clicked, this, [this] { chooseParty(s("*")); });
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(code_edit);
    codeRow->addWidget(pick);
    mail_customer_LastName = new QLineEdit(preview);
    mail_customer_LastName->setObjectName(s("mail_customer_LastName"));
    mail_customer_LastName->setReadOnly(true);
    pl->addRow(s("Θέμα :"), mail_subject);
    pl->addRow(s("Πρός :"), mail_ToRecipients);
    pl->addRow(s("Κοινοποίηση :"), mail_CCRecipients);
    pl->addRow(s("Κείμενο :"), mail_text);
    pl->addRow(s("Επιλογή :"), codeRow);
    pl->addRow(s("Όνομα :"), mail_customer_LastName);
    m_tabs->addTab(preview, s("Προεπισκόπηση"));
    auto *listPage = new QWidget(m_tabs);
    listPage->setObjectName(s("List_tab"));
    auto *ll = new QVBoxLayout(listPage);
    m_grid = new DataGrid(listPage);
    m_grid->setObjectName(s("grid"));
    m_model = new GridTableModel(listColumns(), this);
    m_grid->setModel(m_model);
    m_grid->setEditing(false);
    connect(m_grid, &DataGrid::focusedRowChanged, this, [this](int r) {
        // The focused row can be -1 or past the end. The mail is read from the book by its id and
        // not from the grid's cells; if the book has no such mail the editors stay as they are.
        if (r < 0 || r >= m_model->rowCount())
            return;
        if (const std::optional<MailRow> row = m_book->row(m_grid->value(r, s("mail_id")).toLongLong()))
            showRow(*row);
    });
    ll->addWidget(m_grid);
    m_tabs->addTab(listPage, s("Λίστα"));
    layout->addWidget(m_tabs, 1);

    auto *bar = new ButtonBar(this);
    m_send = bar->add(s("send_btn"), s("Αποστολή"));
    connect(m_send, &QPushButton::clicked, this, &Tmail_form::sendClick);
    connect(bar->addNew(s("new_btn")), &QPushButton::clicked, this, &Tmail_form::newClick);
    connect(bar->addDelete(s("delete_btn")), &QPushButton::clicked, this, &Tmail_form::deleteClick);
    connect(bar->addStore(s("store_btn")), &QPushButton::clicked, this, [this] { saveClick(); });
    connect(bar->add(s("refresh_btn"), s("Ανανέωση")), &QPushButton::clicked, this, &Tmail_form::refreshClick);
    m_size = new QComboBox(this);
    m_size->setObjectName(s("size_box"));
    // refreshClick translates the position in this list into a MailBook::Size, so the order here
    // and there must agree.
    m_size->addItems({s("τελευταίες 10"), s("τελευταίες 100"), s("όλες οι εγγραφές")});
    bar->insertWidget(bar->count() - 1, m_size);
    layout->addLayout(bar);
}

void Tmail_form::say(const QString &text, const QString &icon, const QString &small) const
{
    ShowMessageBox(s(" Αποστολή e-mail"), text, small, false, false, true, icon);
}

// A form can be shown many times, but the settings and the list are loaded just once, guarded by
// m_shown.
void Tmail_form::showEvent(QShowEvent *e)
{
    ModuleForm::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // Inside another window the form goes to the top left corner; as a window of its own it keeps
    // its position.
    if (QWidget *main = window(); main && main != this)
        move(0, 0);
    try {
        const auto value = [this](const char *code) {
            return proc::SelectParameter(m_db, {.User_id = m_session.User_ID, .Parameter_Code = s(code), .Company_id = 0, .Value1 = {}, .Value2 = {},
                                                .Value3 = {}})
                .output(s("@Value1"))
                .toString();
        };
        m_pop->setText(value("Mail_POPserver"));
        smtpserver->setText(value("Mail_SMTPserver"));
        username->setText(value("Mail_User"));
        // Only a mark that a password is kept: its text is read when the mail goes.
        m_password->setText(value("Mail_Password").isEmpty() ? QString() : s("********"));
    } catch (const DbError &) {
        // The settings stay empty; sending then says what is missing.
    }
    // Outside the try block, so the list is loaded even when the settings could not be read. With
    // nothing typed, the save inside it has nothing to write.
    refreshClick();
}

// m_row has to be replaced together with the editors: it holds what has no editor, such as the id
// and the sent mark, and edited starts from it.
void Tmail_form::showRow(const MailRow &row)
{
    m_row = row;
    mail_subject->setText(row.subject);
    mail_ToRecipients->setText(row.to);
    mail_CCRecipients->setText(row.cc);
    mail_text->setPlainText(row.text);
    mail_customer_LastName->setText(row.customerName);
}

// Starts from a copy of m_row so that the fields without an editor survive, then takes the party
// side from the form and the texts from the editors.
MailRow Tmail_form::edited() const
{
    MailRow r = m_row;
    r.customerType = m_type;
    r.subject = mail_subject->text();
    r.to = mail_ToRecipients->text();
    r.cc = mail_CCRecipients->text();
    r.text = mail_text->toPlainText();
    r.customerName = mail_customer_LastName->text();
    return r;
}

// Id 0 marks a mail not stored yet. The editors are overwritten without saving, so a caller that
// wants to keep the typed text calls saveClick first.
void Tmail_form::newClick()
{
    showRow(MailRow{0, m_type, 0, {}, {}, {}, {}, {}, false, {}});
    code_edit->clear();
    m_tabs->setCurrentIndex(0);
    mail_subject->setFocus();
}

// Returns true when the caller may go on, which includes an untouched new mail, and false after
// the user has been told why nothing was stored. On false the editors keep their text.
bool Tmail_form::saveClick()
{
    const MailRow r = edited();
    if (r.id <= 0 && r.subject.isEmpty() && r.to.isEmpty() && r.text.isEmpty())
        return true; // nothing typed: nothing to keep
    if (!mayStore(r)) {
        say(s("Δεν έχετε δικαίωμα αποθήκευσης."), s("Error"));
        return false;
    }
    try {
        const qint64 id = m_book->store(r);
        if (id <= 0) {
            say(s("Το e-mail δεν βρέθηκε."), s("Error"));
            return false;
        }
        // Taking over the id makes the next save write to the same mail. A new mail stored as 57
        // goes from id 0 to 57, and a second save then passes 57 instead of adding another mail.
        m_row = r;
        m_row.id = id;
    } catch (const DbError &e) {
        say(e.message(), s("Error"));
        return false;
    }
    code_edit->clear();
    return true;
}

// Focuses the mail with this id. It calls showRow itself, so filling the editors does not depend
// on the grid reporting a changed row. If the id is not listed the first row is taken, and an
// empty list gives a new mail.
void Tmail_form::focusId(qint64 id)
{
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_grid->value(r, s("mail_id")).toLongLong() == id) {
            m_grid->setFocusedRow(r);
            if (const std::optional<MailRow> row = m_book->row(id))
                showRow(*row);
            return;
        }
    if (m_model->rowCount() > 0) {
        m_grid->setFocusedRow(0);
        if (const std::optional<MailRow> row = m_book->row(m_grid->value(0, s("mail_id")).toLongLong()))
            showRow(*row);
    } else {
        newClick();
    }
}

// A failed save stops the refresh, because showing a row afterwards would overwrite the unsaved
// text.
void Tmail_form::refreshClick()
{
    if (!saveClick())
        return;
    // Read after the save, since a new mail gets its id there.
    const qint64 keep = m_row.id;
    // Position 1 is the last 100 and 2 all mails; anything else, including no selection, falls
    // back to the last 10.
    const MailBook::Size size = m_size->currentIndex() == 1 ? MailBook::Size::Last100
                                : m_size->currentIndex() == 2 ? MailBook::Size::All
                                                              : MailBook::Size::Last10;
    try {
        m_model->setRows(m_book->list(size).rows);
    } catch (const DbError &e) {
        say(e.message(), s("Error"));
        return;
    }
    focusId(keep);
}

void Tmail_form::deleteClick()
{
    // A mail that was not stored has nothing to remove from the book, so clearing the editors is
    // enough and neither a right nor a question is needed.
    if (m_row.id <= 0) {
        newClick();
        return;
    }
    // Checked here too, because the slot is public and can be called without the button.
    if (!m_rights.Security_Delete || m_session.Offline) {
        say(s("Δεν έχετε δικαίωμα διαγραφής."), s("Error"));
        return;
    }
    if (ShowMessageBox(s(" Αποστολή E-Mail"), s("Είστε σίγουρος για τη διαγραφή του e-mail ;"), QString(), true, true, false, s("Attention")) != mrYes)
        return;
    try {
        m_book->remove(m_row.id);
    } catch (const DbError &e) {
        say(e.message(), s("Error"));
        return;
    }
    m_row = MailRow{};
    refreshClick();
}

// Fills the current mail with the data of the chosen party. An id of 0 or less means nothing was
// chosen and leaves the mail alone.
void Tmail_form::chooseParty(const QString &text)
{
    const qint64 id = pickParty ? pickParty(m_type, text) : 0;
    // Done before the result is looked at, so after a cancelled lookup the next typed code
    // replaces the old one.
    code_edit->selectAll();
    if (id <= 0)
        return;
    try {
        // The edited mail is passed in and not m_row, so that subject and text typed so far reach
        // the result.
        const std::optional<MailRow> with = m_book->withParty(edited(), id);
        if (!with)
            return;
        // The code comes from Customers for both party sides. It is read before showRow, so a
        // database error here leaves the current mail unchanged.
        code_edit->setText(m_db.scalar(s("SELECT Customer_code FROM Customers WHERE Customer_id = :i"), {{s("i"), id}}).toString());
        showRow(*with);
    } catch (const DbError &e) {
        say(e.message(), s("Error"));
    }
}

bool Tmail_form::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == code_edit && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            chooseParty(code_edit->text());
            // Reports the key as handled, so Enter starts the lookup and goes no further.
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, e);
}

void Tmail_form::sendClick()
{
    // A second click while a mail goes does nothing.
    if (m_sending)
        return;
    // Set before the question and the sending. From here on each return has to call done first, or
    // the button stays disabled and later clicks are ignored.
    m_sending = true;
    m_send->setEnabled(false);
    const auto done = [this] {
        m_sending = false;
        // The same condition as in applyRights, so finishing a mail does not give the button to a
        // user without the right.
        m_send->setEnabled((m_rights.Security_New || m_rights.Security_Store) && !m_session.Offline);
    };
    if (m_row.sent
        && ShowMessageBox(s(" Αποστολή e-mail"), s("Επιθυμείτε να ξαναστείλετε το e-mail ;"), s("Το επιλεγμένο e-mail έχει αποσταλεί στο παρελθόν."), true,
                          true, false, s("Attention"))
               != mrYes) {
        done();
        return;
    }
    if (!saveClick()) {
        done();
        return;
    }
    refreshClick();
    if (m_row.id <= 0) {
        done();
        return;
    }
    // One text carries the outcome of both steps: if reading the settings fills it, nothing is
    // sent, and if it is still empty after send the mail went out. A sender from makeSender skips
    // the settings.
    QString problem;
    std::unique_ptr<MailSender> sender;
    if (makeSender) {
        sender = makeSender();
    } else {
        MailSettings st = readMailSettings(m_db, m_session.User_ID, &problem);
        sender = std::make_unique<SmtpMailSender>(st);
    }
    if (problem.isEmpty())
        problem = m_book->send(m_row.id, *sender, username->text());
    if (!problem.isEmpty()) {
        say(problem, s("Error"));
        done();
        return;
    }
    refreshClick();
    say(s("Η αποστολή ολοκληρώθηκε."), s("Done"));
    done();
}

KOVIRA_REGISTER_FORM(Tmail_form);

} // namespace kovira
