/*
 * Provides the edit cards of money accounts and bank accounts over one shared base form. The base
 * keeps the loaded row in m_row and moves between the states Empty, Browsing, Editing and New,
 * which decide the enabled commands and what a click does. The derived forms add their editors,
 * name their procedures and fill the part below the fields in shown(). Opening, storing, deleting
 * and refreshing meet in openAccount, which reads the row again, sets the state and then shows it.
 * A derived constructor must call finish() after its widgets exist.
 */
#include "finance/ui/AccountCards.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/pick/ui/Lookups.h"
#include "core/types/Money.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "finance/procedures/MoneyAccounts.h"
#include "finance/ui/ChequeWidgets.h"
#include "finance/ui/MasterCardTop.h"
#include "parties/model/DirectMovement.h"
#include "reference/procedures/NumberingDecl.h"
#include "reports/model/ListPrint.h"
#include "reports/ui/ReportPrinter.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace kovira {

using finance::CardState;

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }

QString amountText(const QVariant &v) { return parties::DirectMovement::amountText(Money::fromVariant(v)); }

// The first row of a result by lower-cased column name (engines differ in the case of
// the names they return).
QVariantMap firstRow(const ResultSet &rows)
{
    // An empty map stands for no row, which openAccount takes as account not found. Of two columns
    // whose names differ just in case, the later one wins.
    QVariantMap out;
    if (rows.rowCount() == 0)
        return out;
    for (int c = 0; c < rows.columns.size(); ++c)
        out.insert(rows.columns.at(c).toLower(), rows.rows.at(0).at(c));
    return out;
}

qint64 codeTemplate(const QString &parameter)
{
    // The result is 0 when there is no data module or the parameter is not a number; add_newClick
    // then asks for no code.
    const DataModule *dm = DataModule::instance();
    return dm ? dm->GetParameter(parameter).value1.toLongLong() : 0;
}

void setBold(QLabel *l, bool bold)
{
    // The code label exists once addText has been given the table's code column, so it may still
    // be null here.
    if (!l)
        return;
    QFont f = l->font();
    f.setBold(bold);
    l->setFont(f);
}
} // namespace

// Builds the frame common to both cards: the top bar, the field group, an empty body for the
// derived form and the buttons. The state is not set here but in finish(), because showRow calls
// virtual methods that the derived class implements, and those cannot be reached while the base is
// being constructed.
AccountCardForm::AccountCardForm(Database &db, Session &session, const finance::MasterTable &table, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_table(table)
{
    // Messages and questions go through replaceable functions, so the card's logic does not depend
    // on the dialogs themselves. The pick function is set by the derived form.
    services.tell = [this](const QString &t) { messageDialog(this, t); };
    services.ask = [this](const QString &t) { return confirmDialog(this, t); };

    auto *root = new QVBoxLayout(this);
    const MasterCardTop top = addMasterCardTop(this, root, {QStringLiteral("print"), u8("Εκτύπωση")});
    m_print = top.extra;
    m_addNewBar = top.addNew;
    m_deleteBar = top.remove;
    m_refreshBar = top.refresh;
    m_storeBar = top.store;
    m_search = top.search;
    QAction *closeBar = top.close;
    m_headCode = top.code;
    m_headTitle = top.title;

    auto *group = new QGroupBox(table.table == QLatin1String("Logariasmoi") ? u8("Στοιχεία") : u8("Στοιχεία Λογαριασμού"), this);
    m_form = new QFormLayout(group);
    root->addWidget(group);
    m_body = new QVBoxLayout;
    root->addLayout(m_body, 1);

    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const char *text) {
        auto *b = new QPushButton(u8(text), this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    m_addNew = button("add_new", "Νέα Καταχώρηση");
    m_delete = button("delete_btn", "Διαγραφή");
    m_refresh = button("refresh_btn", "Ανανέωση");
    m_store = button("store_btn", "Αποθήκευση");
    buttons->addStretch(1);
    m_close = button("close_btn", "Κλείσιμο");
    root->addLayout(buttons);

    connect(m_addNew, &QPushButton::clicked, this, &AccountCardForm::add_newClick);
    connect(m_delete, &QPushButton::clicked, this, &AccountCardForm::delete_btnClick);
    connect(m_refresh, &QPushButton::clicked, this, &AccountCardForm::refresh_btnClick);
    connect(m_store, &QPushButton::clicked, this, &AccountCardForm::store_btnClick);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // The bar actions click the buttons instead of calling the handlers, so a disabled button also
    // stops its action: click() does nothing on a disabled button.
    connect(m_addNewBar, &QAction::triggered, m_addNew, &QPushButton::click);
    connect(m_deleteBar, &QAction::triggered, m_delete, &QPushButton::click);
    connect(m_refreshBar, &QAction::triggered, m_refresh, &QPushButton::click);
    connect(m_storeBar, &QAction::triggered, m_store, &QPushButton::click);
    connect(closeBar, &QAction::triggered, m_close, &QPushButton::click);
    connect(m_search, &QLineEdit::returnPressed, this, &AccountCardForm::searchEntered);
    connect(m_print, &QAction::triggered, this, [this] {
        QString error;
        auto doc = printDocument(&error);
        // A missing document without an error text ends quietly.
        if (!doc) {
            if (!error.isEmpty())
                tell(error);
            return;
        }
        // The card cannot change under the print.
        setEnabled(false);
        report::showPreview(*doc, this);
        setEnabled(true);
    });
}

bool AccountCardForm::printToPdf(const QString &path, QString *error) const
{
    // A failure to build the document and a failure to write it both return false through the same
    // error pointer.
    auto doc = printDocument(error);
    return doc && doc->exportPdf(path, error);
}

report::PrintTexts AccountCardForm::printTexts() const { return {m_session.Company_Name, QString(), QDate::currentDate()}; }

// Adds a text field for a column of the table. The column named by m_table.codeColumn also becomes
// m_code, which the open, new and store steps use without a null check, so a derived form must add
// that column.
QLineEdit *AccountCardForm::addText(const QString &column, const QString &label, const char *name)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    auto *l = new QLabel(label, this);
    if (column == m_table.codeColumn) {
        m_code = e;
        m_codeLabel = l;
        l->setObjectName(QStringLiteral("Label34"));
        QAction *more = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        more->setObjectName(QStringLiteral("code_ellipsis"));
        connect(more, &QAction::triggered, this, &AccountCardForm::codeButtonClick);
    }
    m_form->addRow(l, e);
    // The key is lower-cased to match the keys of m_row, which firstRow also lower-cases;
    // otherwise showRow would not find the value.
    m_editors.insert(column.toLower(), e);
    // textEdited reports typing alone, not setText, so filling the field from a row does not count
    // as a change.
    connect(e, &QLineEdit::textEdited, this, &AccountCardForm::edited);
    return e;
}

// Adds a choice whose item data is the id to store. It starts empty: the derived constructor fills
// it afterwards, and showRow finds the row's value by that data.
QComboBox *AccountCardForm::addLookup(const QString &column, const QString &label, const char *name)
{
    auto *c = new QComboBox(this);
    c->setObjectName(QLatin1String(name));
    m_form->addRow(new QLabel(label, this), c);
    m_editors.insert(column.toLower(), c);
    // activated is sent for a choice made by the user, not for setCurrentIndex in showRow.
    connect(c, &QComboBox::activated, this, &AccountCardForm::edited);
    return c;
}

// Ends the construction and has to be the last step of the derived constructor. The event filter
// reaches just the fields that exist by now, and shown() needs the derived form's tables.
void AccountCardForm::finish()
{
    // If the rights or the parameter cannot be read, the error is told and the card still comes up
    // in the Empty state.
    try {
        m_rights.apply(LoadFormRights(m_db, m_session.User_ID, finance::accountsRightsForm()));
        const auto p = DataModule::instance() ? DataModule::instance()->GetParameter(QStringLiteral("UseOnlyGeneratedCodes"))
                                              : DataModule::ParameterValues{};
        // With the parameter at "1" the code cannot be typed, and codeButtonClick refuses as well;
        // the code then comes from add_newClick.
        if (m_code)
            m_code->setReadOnly(p.value1.toString() == QLatin1String("1"));
    } catch (const DbError &e) {
        tell(e.message());
    }
    // The search is recursive, so it also takes in the line edit inside an editable combo box,
    // such as the year filter.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w))
            w->installEventFilter(this);
    // The state goes first, because showRow reads it to enable the editors and choose the heading.
    setState(CardState::Empty);
    showRow();
}

void AccountCardForm::tell(const QString &text) const
{
    if (services.tell)
        services.tell(text);
}

// Without an ask function the answer is no, so a delete does not go ahead unconfirmed.
bool AccountCardForm::ask(const QString &text) const { return services.ask && services.ask(text); }

// Reads the loaded row, not the editors, so text typed but not yet stored does not appear here.
QString AccountCardForm::text(const QString &column) const { return m_row.value(column.toLower()).toString(); }

// Gives 0 when the row has no key, as with an empty card or a new account.
qint64 AccountCardForm::accountId() const { return m_row.value(m_table.key.toLower()).toLongLong(); }

void AccountCardForm::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    // The zero timer sets the focus once control is back in the event loop, after the show has
    // been handled. Naming m_search as context drops the call if the field is gone by then.
    QTimer::singleShot(0, m_search, [this] { m_search->setFocus(); });
}

// Lets the fields be walked with Enter, Down and Up, and closes the card with Escape. Returning
// true swallows the key, so the field does not act on it too.
bool AccountCardForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const bool combo = qobject_cast<QComboBox *>(watched) != nullptr;
        if (k->key() == Qt::Key_Escape) {
            m_close->click();
            return true;
        }
        // The search field is left out because its Enter must reach returnPressed and start the
        // search. Combo boxes are left out because their arrows change the chosen item.
        if (watched != m_search && !combo && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            focusNextChild();
            return true;
        }
        if (watched != m_search && !combo && k->key() == Qt::Key_Up) {
            focusPreviousChild();
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, event);
}

// Takes the commands the state asks for (new, delete, refresh, store) and passes them with the
// user's rights and the offline flag to enabledCommands. The result stays in m_commands, where
// add_newClick and delete_btnClick check it again.
void AccountCardForm::SetEnabledProperty(bool n, bool d, bool r, bool s)
{
    m_commands = finance::enabledCommands(n, d, r, s, m_rights, m_session.Offline);
    m_addNew->setEnabled(m_commands.addNew);
    m_addNewBar->setEnabled(m_commands.addNew);
    m_delete->setEnabled(m_commands.remove);
    m_deleteBar->setEnabled(m_commands.remove);
    m_store->setEnabled(m_commands.store);
    m_storeBar->setEnabled(m_commands.store);
    m_refresh->setEnabled(m_commands.refresh);
    m_refreshBar->setEnabled(m_commands.refresh);
    // Printing depends on the state alone, so m_state must already hold the new state when this
    // runs.
    m_print->setEnabled(m_state == CardState::Browsing || m_state == CardState::Editing);
}

// The one place where the state changes; commands, captions and the code label follow from it. It
// does not touch the editors, so a caller that also changes the row follows with showRow.
void AccountCardForm::setState(CardState state)
{
    m_state = state;
    // The requests of the state: after show 1000, a new row 0001, a row open or changed 1111.
    const bool empty = state == CardState::Empty, inserting = state == CardState::New;
    SetEnabledProperty(!inserting, !empty && !inserting, !empty && !inserting, !empty);
    const bool changing = state == CardState::Editing || state == CardState::New;
    // One button serves for both delete and cancel; delete_btnClick tells them apart by the same
    // two states.
    m_delete->setText(changing ? u8("Ακύρωση") : u8("Διαγραφή"));
    m_delete->setToolTip(state == CardState::New       ? u8("Ακύρωση νέου Λογαριασμού")
                         : state == CardState::Editing ? u8("Ακύρωση αλλαγών Λογαριασμού")
                                                       : u8("Διαγραφή επιλεγμένου Λογαριασμού"));
    // A cancel needs no right: it only drops what was typed.
    if (changing)
        m_delete->setEnabled(true);
    setBold(m_codeLabel, state == CardState::New);
}

// Copies m_row into the editors and the heading, then lets the derived form fill its own part.
// Values in the editors are overwritten, so it must not run while typed changes are to be kept.
void AccountCardForm::showRow()
{
    // While this is set, edited() ignores signals, so filling the fields cannot turn a browsed
    // account into an edited one.
    m_filling = true;
    for (auto it = m_editors.constBegin(); it != m_editors.constEnd(); ++it) {
        const QVariant v = m_row.value(it.key());
        if (auto *e = qobject_cast<QLineEdit *>(it.value()))
            e->setText(v.toString());
        else if (auto *c = qobject_cast<QComboBox *>(it.value())) {
            // A null value or an id that is not in the list selects position 0.
            const int i = v.isNull() ? 0 : c->findData(v.toLongLong());
            c->setCurrentIndex(i < 0 ? 0 : i);
        }
        it.value()->setEnabled(m_state != CardState::Empty);
    }
    m_filling = false;
    // The heading comes after the fields and shown() last, so the derived form finds the common
    // part already filled.
    const QString code = headerCode();
    m_headCode->setText(m_state == CardState::Empty || code.isEmpty() ? QString() : u'[' + code + u']');
    m_headTitle->setText(m_state == CardState::Empty ? QString() : headerTitle());
    shown();
}

// Moves Browsing to Editing at the first change. A new row stays New however much is typed, since
// store_btnClick tells insert from update by that state.
void AccountCardForm::edited()
{
    if (m_filling || m_state != CardState::Browsing)
        return;
    setState(CardState::Editing);
}

// Collects what the store procedure receives: trimmed text from the line edits, the item's id from
// the combo boxes. The names keep the spelling of m_table.columns, unlike the lower-cased keys of
// m_row.
QVariantMap AccountCardForm::rowFromEditors() const
{
    QVariantMap out;
    for (const QString &column : m_table.columns) {
        // A column without an editor gives a null widget, fails both casts and is left out of the
        // result instead of being sent blank.
        QWidget *w = m_editors.value(column.toLower());
        if (auto *e = qobject_cast<QLineEdit *>(w))
            out.insert(column, e->text().trimmed());
        else if (auto *c = qobject_cast<QComboBox *>(w))
            out.insert(column, c->currentData());
    }
    return out;
}

// Reads the account and replaces whatever the card held. When the account is not found or the read
// fails, the card becomes Empty and the result is false.
bool AccountCardForm::openAccount(int id)
{
    try {
        m_row = firstRow(select(id).resultSet());
    } catch (const DbError &e) {
        tell(e.message());
        m_row.clear();
    }
    // A proposed code and the mark of the code button belong to the row being left; kept, they
    // would go along with the next store.
    m_proposed.clear();
    m_codeClicked = false;
    const bool found = !m_row.isEmpty();
    setState(found ? CardState::Browsing : CardState::Empty);
    m_oldCode = found ? text(m_table.codeColumn) : QString();
    showRow();
    return found;
}

void AccountCardForm::searchEntered()
{
    // Without a pick function or a choice the id is 0, and the card stays as it is while the focus
    // returns to the search field.
    const int id = services.pick ? services.pick(m_search->text()) : 0;
    if (id > 0 && openAccount(id)) {
        m_code->setFocus();
        return;
    }
    QTimer::singleShot(0, m_search, [this] { m_search->setFocus(); });
}

// Starts a new account without writing to the database: the row holds at most a proposed code, and
// nothing is stored until store_btnClick.
void AccountCardForm::add_newClick()
{
    if (!m_commands.addNew)
        return;
    m_row.clear();
    m_proposed.clear();
    m_codeClicked = false;
    const qint64 codeId = codeTemplate(newCodeParameter());
    try {
        // Without a code template, or when the procedure fails, the proposal stays blank and the
        // user types the code.
        if (codeId > 0) {
            const ProcResult r = proc::Return_Code(m_db, {.User_id = m_session.User_ID, .Code_id = codeId, .Code_BeginWith = QString(), .Type = 0});
            m_proposed = r.output(QStringLiteral("@Code")).toString();
        }
    } catch (const DbError &e) {
        tell(e.message());
    }
    // The proposal is put in the row, not in the field, because showRow fills the fields from
    // m_row and would overwrite it.
    m_row.insert(m_table.codeColumn.toLower(), m_proposed);
    m_oldCode = m_proposed;
    setState(CardState::New);
    showRow();
    m_code->setFocus();
}

// Asks for a code that begins like the one typed: the first prefixLength() characters go to the
// procedure with template 0. The answer is shown and, unless blank, replaces the field.
void AccountCardForm::codeButtonClick()
{
    if (m_state == CardState::Empty || m_code->isReadOnly())
        return;
    try {
        const ProcResult r = proc::Return_Code(
            m_db, {.User_id = m_session.User_ID, .Code_id = 0, .Code_BeginWith = m_code->text().left(prefixLength()), .Type = 0});
        const QString code = r.output(QStringLiteral("@Code")).toString();
        tell(code);
        if (!code.isEmpty()) {
            m_code->setText(code);
            m_proposed = code;
            // Remembered for store_btnClick, which then passes this code as the proposal and 0 as
            // the template, even for an existing account.
            m_codeClicked = true;
            // Called by hand because setText does not send textEdited; without it a browsed
            // account would not become Editing and could not be stored.
            edited();
        }
    } catch (const DbError &e) {
        tell(e.message());
    }
}

// Checks the fields, stores and opens the stored account again. Each refusal returns before
// openAccount, so the state and the typed values stay and the user can correct them.
void AccountCardForm::store_btnClick()
{
    if (m_state != CardState::New && m_state != CardState::Editing)
        return;
    if (m_code->text().trimmed().isEmpty()) {
        tell(u8("Παρακαλώ συμπληρώστε το πεδίο Κωδικός Λογαριασμού."));
        return;
    }
    if (const QString missing = missingText(); !missing.isEmpty()) {
        tell(missing);
        return;
    }
    const bool inserting = m_state == CardState::New;
    try {
        // Id 0 asks for an insert. The proposed code goes along for a new account or after the
        // code button; a plain change of an existing account sends it blank.
        const ProcResult r = store(inserting ? 0 : accountId(), rowFromEditors(), inserting || m_codeClicked ? m_proposed : QString(),
                                   m_codeClicked ? 0 : codeTemplate(newCodeParameter()));
        // The linked record is a bank on one card and a category on the other, so this outcome
        // gets its own text before the general ones.
        if (r.returnValue == finance::AccountLinkRefused) {
            tell(bank() ? u8("Η τράπεζα δεν βρέθηκε στην εταιρεία.") : u8("Η κατηγορία δεν βρέθηκε."));
            return;
        }
        if (r.returnValue != finance::MasterStored) {
            tell(finance::masterOutcomeText(m_table, r.returnValue));
            return;
        }
        // Reading the row again brings the card back to Browsing with the values as stored. The id
        // is taken from @New_id for updates too, so the procedure has to return it in both cases.
        openAccount(r.output(QStringLiteral("@New_id")).toInt());
    } catch (const DbError &e) {
        // Two users can reach the same code at once; the database's unique key then refuses the
        // second, and the user sees the code-taken text instead of the engine's message.
        tell(finance::isUniqueViolation(e) ? m_table.codeTakenText : e.message());
    }
}

void AccountCardForm::delete_btnClick()
{
    // Here the button reads as cancel: the refresh drops the typed values, without a question.
    if (m_state == CardState::Editing || m_state == CardState::New) {
        refresh_btnClick();
        return;
    }
    if (m_state != CardState::Browsing || !m_commands.remove)
        return;
    if (ask(u8("Είστε σίγουρος για τη διαγραφή του Λογαριασμού ;"))) {
        try {
            const int outcome = remove(accountId());
            // 1 means deleted; other outcomes are turned into a text that depends on the kind of
            // account.
            if (outcome != 1)
                tell(finance::accountDeleteText(outcome, bank()));
        } catch (const DbError &e) {
            tell(e.message());
        }
    }
    // Runs whatever the answer or outcome was. After a delete the id is no longer found and the
    // card turns Empty; otherwise the same account is shown again.
    refresh_btnClick();
}

// Reads the current account again, dropping changes. A new account has no id yet, so -1 is passed,
// which is meant to find no row and leave the card Empty.
void AccountCardForm::refresh_btnClick()
{
    const qint64 id = m_state == CardState::New ? 0 : accountId();
    openAccount(id > 0 ? int(id) : -1);
}

// ---- Money accounts

TLogariasmoi_edit_form::TLogariasmoi_edit_form(QWidget *parent)
    : TLogariasmoi_edit_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// Adds the fields, then the year and storage filters, then the month grid, and ends with finish().
// The lists are filled before finish() so that the first showRow has items to select.
TLogariasmoi_edit_form::TLogariasmoi_edit_form(Database &db, Session &session, QWidget *parent)
    : AccountCardForm(db, session, finance::moneyAccountTable(), parent)
{
    setObjectName(QStringLiteral("Logariasmoi_edit_form"));
    setWindowTitle(u8(" Διαχείριση Λογαριασμών"));
    // m_year does not exist yet at this point; the function reads it when a search is made, by
    // which time it does.
    services.pick = [this](const QString &text) { return MainLookups(m_db, m_session).LogariasmoiDialog(text, m_year->currentText()); };
    addText(QStringLiteral("Logariasmos_code"), u8("Κωδ. Λογαριασμού :"), "code");
    QLineEdit *name = addText(QStringLiteral("Logariasmos_title"), u8("Όνομα :"), "name");
    name->setProperty("required", true);
    QComboBox *category = addLookup(QStringLiteral("Logariasmos_category_id"), u8("Κατηγορία :"), "category");
    addText(QStringLiteral("Logariasmos_description"), u8("Περιγραφή :"), "description");

    auto *filters = new QGroupBox(u8(" Φίλτρα οικονομικών στοιχείων  "), this);
    auto *fl = new QFormLayout(filters);
    m_year = new QComboBox(filters);
    m_year->setObjectName(QStringLiteral("date1"));
    // Editable, so a year before 2000 can be typed although the list starts there.
    m_year->setEditable(true);
    for (int y = 2000; y <= QDate::currentDate().year(); ++y)
        m_year->addItem(QString::number(y));
    fl->addRow(new QLabel(u8("Έτος :"), filters), m_year);
    m_storage = new QComboBox(filters);
    m_storage->setObjectName(QStringLiteral("storage"));
    fl->addRow(new QLabel(u8("Αποθ.Χώρος :"), filters), m_storage);
    m_body->addWidget(filters);

    auto *money = new QGroupBox(u8(" Οικονομικά Στοιχεία  "), this);
    auto *ml = new QVBoxLayout(money);
    // Twelve months and a thirteenth row for the total, the same 13 rows that shown() fills.
    m_months = new QTableWidget(13, 2, money);
    m_months->setObjectName(QStringLiteral("months"));
    m_months->setHorizontalHeaderLabels({u8("ΧΡΕΩΣΗ"), u8("ΠΙΣΤΩΣΗ")});
    m_months->setVerticalHeaderLabels({u8("ΙΑΝΟΥΑΡΙΟΣ"), u8("ΦΕΒΡΟΥΑΡΙΟΣ"), u8("ΜΑΡΤΙΟΣ"), u8("ΑΠΡΙΛΙΟΣ"), u8("ΜΑΙΟΣ"), u8("ΙΟΥΝΙΟΣ"),
                                       u8("ΙΟΥΛΙΟΣ"), u8("ΑΥΓΟΥΣΤΟΣ"), u8("ΣΕΠΤΕΜΒΡΙΟΣ"), u8("ΟΚΤΩΒΡΙΟΣ"), u8("ΝΟΕΜΒΡΙΟΣ"), u8("ΔΕΚΕΜΒΡΙΟΣ"),
                                       u8("Σύνολο")});
    m_months->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_months->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    ml->addWidget(m_months);
    m_body->addWidget(money, 1);

    try {
        lists::Items categories;
        // The id as second sort key keeps categories with equal titles in a fixed order.
        QSqlQuery &q = db.exec(QStringLiteral("SELECT LogariasmosCategory_id, LogariasmosCategory_title FROM LogariasmoiCategories"
                                              " ORDER BY LogariasmosCategory_title, LogariasmosCategory_id"));
        while (q.next())
            categories.append({q.value(0).toLongLong(), q.value(1).toString()});
        q.finish();
        fillLookup(category, categories);
    } catch (const DbError &e) {
        tell(e.message());
    }
    fillLookup(m_storage, lists::storagesOfShops(db, session.Company_ID, session.User_Shops2See_Ids));
    // With storages locked, the first entry of the list is taken out before the default storage is
    // looked up, so the position found below is the final one.
    if (session.LockStorages == 1)
        m_storage->removeItem(0);
    const int st = m_storage->findData(qint64(session.ShopStorageForVouchers));
    m_storage->setCurrentIndex(st < 0 ? 0 : st);
    m_year->setCurrentText(QString::number(QDate::currentDate().year()));
    // Connected after the starting values are set, so setting them does not run setYear during
    // construction.
    connect(m_year, &QComboBox::currentTextChanged, this, [this](const QString &t) { setYear(t.toInt()); });
    connect(m_storage, &QComboBox::currentIndexChanged, this, [this] { setYear(m_year->currentText().toInt()); });
    finish();
}

// Takes over a year and reads the open account again with its figures. The storage filter comes
// through here too, with the year unchanged.
void TLogariasmoi_edit_form::setYear(int year)
{
    // The signal comes with each typed character: for 2024 the values 2, 20 and 202 are passed
    // over and 2024 is used. Text that is not a number gives 0 and is ignored as well.
    if (year <= 1898)
        return;
    // A year that differs from the shown text is written to the box first; its signal calls this
    // method again, now with matching text, and that call does the reading.
    if (m_year->currentText() != QString::number(year)) {
        m_year->setCurrentText(QString::number(year)); // comes back here
        return;
    }
    // An account being changed is not read again, because openAccount would replace the typed
    // values.
    if (state() == CardState::Browsing)
        openAccount(int(accountId()));
}

// The year and storage filters are part of the read, so the month sums in m_row hold for the
// filters at that moment. No storage is sent as blank text.
ProcResult TLogariasmoi_edit_form::select(int id)
{
    const QVariant storage = m_storage->currentData();
    return proc::SelectLogariasmo(m_db, {.Company_ID = m_session.Company_ID, .User_ID = m_session.User_ID, .Logariasmos_ID = id,
                                         .Logariasmos_SearchString = QString(), .Date = m_year->currentText().toInt(),
                                         .ShopStorage_ID = storage.isNull() ? QString() : storage.toString(), .Search_Type = 0});
}

ProcResult TLogariasmoi_edit_form::store(qint64 id, const QVariantMap &values, const QString &proposed, qint64 codeId)
{
    return proc::StoreLogariasmo(m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID, .Logariasmos_id = int(id),
                                        .Values = values, .Proposed_Code = proposed, .Code_id = int(codeId)});
}

int TLogariasmoi_edit_form::remove(qint64 id)
{
    return proc::Delete_Logariasmo(m_db, {.User_id = m_session.User_ID, .Logariasmos_id = int(id)}).returnValue;
}

// Blank means nothing is missing and the store may go on. The category is not checked here.
QString TLogariasmoi_edit_form::missingText() const
{
    auto *name = findChild<QLineEdit *>(QStringLiteral("name"));
    return name && name->text().trimmed().isEmpty() ? u8("Παρακαλώ συμπληρώστε το πεδίο Ονομασία.") : QString();
}

QString TLogariasmoi_edit_form::headerCode() const { return text(QStringLiteral("Logariasmos_code")); }
QString TLogariasmoi_edit_form::headerTitle() const { return text(QStringLiteral("Logariasmos_title")); }

// Fills the month grid from the row just loaded, with no further query.
void TLogariasmoi_edit_form::shown()
{
    if (!m_months)
        return;
    const QStringList debit = finance::monthDebitColumns(), credit = finance::monthCreditColumns();
    // A new account has a row with just its code, so the cells are left blank instead of showing
    // zeros.
    const bool any = state() != CardState::Empty && state() != CardState::New;
    for (int m = 0; m < 13; ++m) {
        const QString x = m < 12 ? debit.at(m) : QStringLiteral("Logariasmos_Sum_X");
        const QString p = m < 12 ? credit.at(m) : QStringLiteral("Logariasmos_Sum_P");
        for (int side = 0; side < 2; ++side) {
            auto *item = new QTableWidgetItem(any ? amountText(m_row.value((side == 0 ? x : p).toLower())) : QString());
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns its items and deletes the one it replaces, so making new ones on each
            // call does not pile them up.
            m_months->setItem(m, side, item);
        }
    }
}

namespace {
// A print's template with its head labels set by name.
std::unique_ptr<report::ReportDocument> cardPrint(const char *layout, const report::PrintTexts &texts,
                                                  const QList<std::pair<QString, QString>> &labels, report::ReportTable rows,
                                                  QString *error)
{
    report::ReportTemplate tpl;
    // When the layout cannot be loaded the result is null, and load has been given the error
    // pointer for the reason.
    if (!report::ReportTemplates::load(QString::fromLatin1(layout), &tpl, error))
        return nullptr;
    report::setHeadTexts(tpl, texts);
    for (const auto &[name, text] : labels)
        report::setObjectText(tpl, name, text);
    report::ReportData d;
    d.main = std::move(rows);
    report::ReportOptions options;
    options.documentName = QString::fromUtf8("Εκτύπωση Πελάτη");
    return std::make_unique<report::ReportDocument>(tpl, d, options);
}

QString shownText(const QComboBox *box) { return box ? box->currentText() : QString(); }
} // namespace

// Prints from the loaded row, without another query; the category, storage and year are taken as
// the boxes show them.
std::unique_ptr<report::ReportDocument> TLogariasmoi_edit_form::printDocument(QString *error) const
{
    if (state() != CardState::Browsing && state() != CardState::Editing) {
        if (error)
            *error = u8("Δεν έχει επιλεγεί λογαριασμός.");
        return nullptr;
    }
    static const char *const months[] = {"ΙΑΝΟΥΑΡΙΟΣ", "ΦΕΒΡΟΥΑΡΙΟΣ", "ΜΑΡΤΙΟΣ", "ΑΠΡΙΛΙΟΣ", "ΜΑΙΟΣ", "ΙΟΥΝΙΟΣ",
                                         "ΙΟΥΛΙΟΣ", "ΑΥΓΟΥΣΤΟΣ", "ΣΕΠΤΕΜΒΡΙΟΣ", "ΟΚΤΩΒΡΙΟΣ", "ΝΟΕΜΒΡΙΟΣ", "ΔΕΚΕΜΒΡΙΟΣ"};
    const QStringList debit = finance::monthDebitColumns(), credit = finance::monthCreditColumns();
    QList<QVariantList> rows;
    // Twelve rows go to the layout. Unlike the grid, the total is not among them.
    for (int m = 0; m < 12; ++m)
        rows << QVariantList{u8(months[m]), m_row.value(debit.at(m).toLower()), m_row.value(credit.at(m).toLower())};
    return cardPrint("money_account_card.rtm", printTexts(),
                     {{QStringLiteral("AccountCode"), text(QStringLiteral("Logariasmos_code"))},
                      {QStringLiteral("AccountTitle"), text(QStringLiteral("Logariasmos_title"))},
                      {QStringLiteral("CategoryTitle"), shownText(findChild<QComboBox *>(QStringLiteral("category")))},
                      {QStringLiteral("StorageLabel"), shownText(m_storage)},
                      {QStringLiteral("YearLabel"), shownText(m_year)}},
                     report::ReportTable({QStringLiteral("Month"), QStringLiteral("Debit"), QStringLiteral("Credit")}, rows), error);
}

// ---- Bank accounts

TLogariasmoiBanks_edit_form::TLogariasmoiBanks_edit_form(QWidget *parent)
    : TLogariasmoiBanks_edit_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// Has the same order as the other card: fields, lists, the part below, then finish(). There are no
// filters here, so the read depends on the account alone.
TLogariasmoiBanks_edit_form::TLogariasmoiBanks_edit_form(Database &db, Session &session, QWidget *parent)
    : AccountCardForm(db, session, finance::bankAccountTable(), parent)
{
    setObjectName(QStringLiteral("LogariasmoiBanks_edit_form"));
    setWindowTitle(u8(" Διαχείριση Τραπεζικών Λογαριασμών"));
    services.pick = [this](const QString &text) { return MainLookups(m_db, m_session).LogariasmoiBanksDialog(text); };
    addText(QStringLiteral("LogariasmosBank_Code"), u8("Κωδ. Λογαριασμού :"), "code");
    addText(QStringLiteral("LogariasmosBank_Dikaiouxos"), u8("Όνομα Δικαιούχου :"), "name");
    QComboBox *bankName = addLookup(QStringLiteral("LogariasmosBank_Bank_id"), u8("Όνομα Τράπεζας :"), "bankName");
    addText(QStringLiteral("LogariasmosBank_IBAN"), u8("IBAN :"), "iban");
    addText(QStringLiteral("LogariasmosBank_Description"), u8("Περιγραφή :"), "description_edit");
    addText(QStringLiteral("LogariasmosBank_Number"), u8("Αριθμός Λογαριασμού :"), "number");
    addText(QStringLiteral("LogariasmosBank_SwiftBic"), u8("Swift-Bic :"), "swiftbic");
    QComboBox *ledger = addLookup(QStringLiteral("LogariasmosBank_Account_id"), u8("Κωδ. ΓΛ. :"), "Account_id");
    fillLookup(bankName, lists::banks(db, session.Company_ID));
    // The chart of accounts is one for every company.
    try {
        // The items are labelled with code and title but carry the account's id, which is what
        // gets stored.
        lists::Items accounts;
        QSqlQuery &q = db.exec(QStringLiteral("SELECT Account_id, Account_code, Account_Description FROM Accounts ORDER BY Account_code"));
        while (q.next())
            accounts.append({q.value(0).toLongLong(), q.value(1).toString() + QStringLiteral(" - ") + q.value(2).toString()});
        q.finish();
        fillLookup(ledger, accounts);
    } catch (const DbError &e) {
        tell(e.message());
    }

    auto *group = new QGroupBox(u8("Τελευταίες 10 Κινήσεις"), this);
    auto *gl = new QVBoxLayout(group);
    // Starts without rows; shown() sets the number from the result. The order of the six headings
    // must match the cells built there.
    m_last = new QTableWidget(0, 6, group);
    m_last->setObjectName(QStringLiteral("LogariasmoiBankGrid"));
    m_last->setHorizontalHeaderLabels({u8("Αποθήκη"), u8("Ημερομηνία"), u8("Ώρα"), u8("Ποσό"), u8("Σχόλιο"), u8("Πραγμ. Ημερομηνία")});
    m_last->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_last->horizontalHeader()->setStretchLastSection(true);
    gl->addWidget(m_last);
    auto *sum = new QHBoxLayout;
    sum->addStretch(1);
    sum->addWidget(new QLabel(u8("Σύνολο:"), group));
    m_balance = new QLabel(group);
    m_balance->setObjectName(QStringLiteral("sumKostos"));
    sum->addWidget(m_balance);
    gl->addLayout(sum);
    m_body->addWidget(group, 1);
    finish();
}

QString TLogariasmoiBanks_edit_form::balanceText() const { return m_balance->text(); }

ProcResult TLogariasmoiBanks_edit_form::select(int id)
{
    return proc::SelectLogariasmoBank(m_db, {.Company_ID = m_session.Company_ID, .User_ID = m_session.User_ID, .LogariasmosBank_ID = id,
                                             .LogariasmosBank_SearchString = QString(), .Search_Type = 0});
}

ProcResult TLogariasmoiBanks_edit_form::store(qint64 id, const QVariantMap &values, const QString &proposed, qint64 codeId)
{
    return proc::StoreLogariasmoBank(m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID, .LogariasmosBank_id = int(id),
                                            .Values = values, .Proposed_Code = proposed, .Code_id = int(codeId)});
}

int TLogariasmoiBanks_edit_form::remove(qint64 id)
{
    return proc::Delete_LogariasmoBank(m_db, {.User_id = m_session.User_ID, .LogariasmosBank_id = int(id)}).returnValue;
}

// Reports one field at a time, the bank before the description. An entry whose data is null counts
// as no bank chosen.
QString TLogariasmoiBanks_edit_form::missingText() const
{
    auto *bankName = findChild<QComboBox *>(QStringLiteral("bankName"));
    if (bankName && bankName->currentData().isNull())
        return u8("Παρακαλώ συμπληρώστε το πεδίο Όνομα Τράπεζας.");
    auto *description = findChild<QLineEdit *>(QStringLiteral("description_edit"));
    if (description && description->text().trimmed().isEmpty())
        return u8("Παρακαλώ συμπληρώστε το πεδίο Περιγραφή.");
    return {};
}

// The heading shows the IBAN in brackets, not the account's own code, so an account without one
// shows no brackets.
QString TLogariasmoiBanks_edit_form::headerCode() const { return text(QStringLiteral("LogariasmosBank_IBAN")); }
QString TLogariasmoiBanks_edit_form::headerTitle() const { return text(QStringLiteral("LogariasmosBank_Dikaiouxos")); }

// Reads the last movements again instead of copying the grid, whose cells hold formatted text and
// lack the movement's id.
std::unique_ptr<report::ReportDocument> TLogariasmoiBanks_edit_form::printDocument(QString *error) const
{
    if (state() != CardState::Browsing && state() != CardState::Editing) {
        if (error)
            *error = u8("Δεν έχει επιλεγεί λογαριασμός.");
        return nullptr;
    }
    try {
        const ProcResult r = proc::SelectLogariasmoBankLast(m_db, {.User_ID = m_session.User_ID, .LogariasmosBank_ID = int(accountId())});
        const ResultSet &last = r.resultSet();
        // The same list names the columns of the printed table and drives the reading of the
        // cells, which keeps the two in the same order.
        const QStringList fields{QStringLiteral("LogariasmosBankTransaction_id"), QStringLiteral("LogariasmosBankTransaction_Date"),
                                 QStringLiteral("LogariasmosBankTransaction_Time"), QStringLiteral("LogariasmosBankTransaction_Comment"),
                                 QStringLiteral("LogariasmosBankTransaction_value")};
        QList<QVariantList> rows;
        for (int i = 0; i < last.rowCount(); ++i) {
            QVariantList row;
            for (const QString &f : fields)
                row << last.value(i, f);
            rows << row;
        }
        return cardPrint("bank_account_card.rtm", printTexts(),
                         {{QStringLiteral("Code"), text(QStringLiteral("LogariasmosBank_Code"))},
                          {QStringLiteral("Holder"), text(QStringLiteral("LogariasmosBank_Dikaiouxos"))},
                          {QStringLiteral("BankTitle"), shownText(findChild<QComboBox *>(QStringLiteral("bankName")))},
                          {QStringLiteral("Number"), text(QStringLiteral("LogariasmosBank_Number"))},
                          {QStringLiteral("Description"), text(QStringLiteral("LogariasmosBank_Description"))},
                          {QStringLiteral("IBAN"), text(QStringLiteral("LogariasmosBank_IBAN"))}},
                         report::ReportTable(fields, rows), error);
    } catch (const DbError &e) {
        // A database error becomes the caller's error text, so the print action reports it like a
        // missing account.
        if (error)
            *error = e.message();
        return nullptr;
    }
}

// Runs at the end of showRow, when m_row already holds the new account, and makes a query of its
// own for the movements.
void TLogariasmoiBanks_edit_form::shown()
{
    if (!m_last)
        return;
    // Cleared before the state check and the query, so an empty card, a new account or a failed
    // read does not keep the previous account's movements.
    m_last->setRowCount(0);
    m_balance->clear();
    if (state() != CardState::Browsing && state() != CardState::Editing)
        return;
    try {
        const ProcResult r = proc::SelectLogariasmoBankLast(m_db, {.User_ID = m_session.User_ID, .LogariasmosBank_ID = int(accountId())});
        const ResultSet &rows = r.resultSet();
        m_last->setRowCount(rows.rowCount());
        for (int i = 0; i < rows.rowCount(); ++i) {
            const Money value = Money::fromVariant(rows.value(i, QStringLiteral("LogariasmosBankTransaction_value")));
            const QStringList cells{rows.value(i, QStringLiteral("storage_title")).toString(),
                                    rows.value(i, QStringLiteral("LogariasmosBankTransaction_Date")).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                    rows.value(i, QStringLiteral("LogariasmosBankTransaction_Time")).toString(),
                                    parties::DirectMovement::amountText(value),
                                    rows.value(i, QStringLiteral("LogariasmosBankTransaction_Comment")).toString(),
                                    rows.value(i, QStringLiteral("LogariasmosBankTransaction_RealDate")).toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"))};
            for (int c = 0; c < cells.size(); ++c) {
                auto *item = new QTableWidgetItem(cells.at(c));
                // Position 3 is the amount in the cell list above; if the columns are reordered,
                // this number has to move with it.
                if (c == 3) {
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    // Positive amounts are green and negative ones red; zero keeps the normal
                    // colour.
                    if (value != Money())
                        item->setForeground(value > Money() ? QColor(0, 110, 0) : QColor(190, 0, 0));
                }
                m_last->setItem(i, c, item);
            }
        }
        // The balance comes from the procedure's output, not from adding up the listed rows.
        m_balance->setText(amountText(r.output(QStringLiteral("@Balance"))));
    } catch (const DbError &e) {
        tell(e.message());
    }
}

KOVIRA_REGISTER_FORM(TLogariasmoi_edit_form);
KOVIRA_REGISTER_FORM(TLogariasmoiBanks_edit_form);

} // namespace kovira
