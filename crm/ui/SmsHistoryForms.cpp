/*
 * Opens the central SMS database on the first show of a window, queries it by dates and, in one of
 * the windows, by customer, and puts the rows in a results tab beside the filters. The base class
 * owns the tabs, grid, model, count line and account id; a derived constructor fills the filter
 * tab and calls buildResults, and its loaded() runs once the account is found. The refresh button
 * leads to the derived refresh_btnClick, which does nothing before that point and otherwise hands
 * its rows to showRows. A row leads on to the customer's card, or in the search window to the
 * sending queue.
 */
#include "crm/ui/SmsHistoryForms.h"

#include "core/model/grid/GridModel.h"
#include "core/model/grid/IdLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/widgets/DateBox.h"
#include "crm/model/SmsHistory.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "parties/procedures/CustomerSearchDecl.h"
#include "parties/procedures/PartyMessages.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using namespace crm;

namespace {
// The literals hold Greek text in UTF-8, so they have to be decoded as such; the constants below
// use this at start-up.
QString s(const char *t) { return QString::fromUtf8(t); }

const QString NoServer = s("Η σύνδεση με τον Vorlane SMS Server δεν ολοκληρώθηκε,");
const QString NoServerHint = s("Παρακαλώ ελέγξτε τις παραμέτρους και προσπαθήστε ξανά.");
const QString NoRows = s("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια");

// Builds one read-only column. Fields listed in the width table get that width, so SMS_text is 360
// wide, while a field missing from it, such as SMS_payed, keeps the default of GridColumn. An
// invisible column still belongs to the grid, which is how openCard can read the customer id.
GridColumn shown(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool visible = true)
{
    // Built on the first call and shared by later ones, so both windows give the same field the
    // same width.
    static const QHash<QString, int> widths{{s("SMS_KoviraCustomer_Name"), 220}, {s("SMS_phone"), 120}, {s("SMS_text"), 360},
                                            {s("SMS_status"), 130}, {s("SMS_HttpResponse"), 200}, {s("SMS_smsid"), 140}};
    GridColumn c(s(field), s(caption), type);
    c.width = widths.value(c.field, c.width);
    c.readOnly = true;
    c.visible = visible;
    return c;
}

// The layout section of the search grid in the user's layout file (its own).
const QString SearchLayout = s("CustomersSmsSearch");
} // namespace

// ---- shared ---------------------------------------------------------------------------

SmsHistoryForm::SmsHistoryForm(Database &db, Session &session, DataModule *module, const QString &formClass, const QString &caption,
                               QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_module(module)
{
    // The object name is the class name without its leading letter: "TSmsFromServer_form" becomes
    // "SmsFromServer_form". The full name stays in the formClass property.
    setObjectName(formClass.mid(1));
    setProperty("formClass", formClass);
    // close() also destroys the form, so nothing may keep a pointer to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_filters = new QWidget(m_tabs);
    m_filters->setObjectName(s("Filters_tab"));
    // The filter tab goes in first and so has index 0; buildResults adds the results as index 1.
    // Both numbers are used literally throughout, so the order of the tabs must not change.
    m_tabs->addTab(m_filters, s("Φίλτρα"));
    layout->addWidget(m_tabs, 1);
    m_count = new QLabel(s(" Αποτελέσματα :  "), this);
    m_count->setObjectName(s("count_lbl"));
    layout->addWidget(m_count);
    auto *bar = new ButtonBar(this);
    refresh_btn = bar->add(s("refresh_btn"), s("Προβολή"));
    new_btn = bar->add(s("new"), s("Καθαρισμός Κριτηρίων"));
    // The lambda calls a pure virtual slot, so the click runs the query of the derived window. The
    // clear button is left unconnected here because clearing differs by window, and each derived
    // constructor connects it.
    connect(refresh_btn, &QPushButton::clicked, this, [this] { refresh_btnClick(); });
    layout->addLayout(bar);
}

// Called once from a derived constructor, after the base constructor has made m_tabs. Until then
// m_grid and m_model are null, so anything that touches the grid must be set up after this call.
void SmsHistoryForm::buildResults(const QString &tabCaption, const QList<GridColumn> &columns)
{
    auto *page = new QWidget(m_tabs);
    page->setObjectName(s("Results_tab"));
    auto *pl = new QVBoxLayout(page);
    m_grid = new DataGrid(page);
    m_grid->setObjectName(s("grid"));
    m_model = new GridTableModel(columns, this);
    m_grid->setModel(m_model);
    m_grid->setEditing(false);
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, &SmsHistoryForm::openCard);
    pl->addWidget(m_grid);
    m_tabs->addTab(page, tabCaption);
    // The results stay out of reach until showRows has rows to show.
    m_tabs->setTabEnabled(1, false);
}

// The first line of the text becomes the heading of the box and the rest its detail: "A\nB" shows
// A above B. Text without a line break is all heading, with an empty detail.
void SmsHistoryForm::say(const QString &text, const QString &icon) const
{
    const qsizetype nl = text.indexOf(u'\n');
    ShowMessageBox(windowTitle(), nl < 0 ? text : text.left(nl), nl < 0 ? QString() : text.mid(nl + 1), false, false, true, icon);
}

// Keeps start <= end by moving the box that was not edited. With an end of the 5th, choosing the
// 10th as start moves the end to the 10th. The two boxes are then equal, so the opposite handler
// finds nothing to correct and the signals do not chase each other. An empty box is not a valid
// date and is left alone.
void SmsHistoryForm::coupleDates(QDateEdit *from, QDateEdit *to)
{
    // Only a date chosen counts, not the half-typed ones on the way to it.
    const auto typing = [](QDateEdit *box) {
        // A plain QDateEdit fails the cast and counts as not typing, so its changes are coupled at
        // once.
        const auto *typed = dynamic_cast<DateBox *>(box);
        return typed && typed->isTyping();
    };
    const auto fromChosen = [from, to, typing] {
        const QDate a = boxDate(from), b = boxDate(to);
        if (!typing(from) && a.isValid() && b.isValid() && a > b)
            setBoxDate(to, a);
    };
    const auto toChosen = [from, to, typing] {
        const QDate a = boxDate(from), b = boxDate(to);
        if (!typing(to) && a.isValid() && b.isValid() && b < a)
            setBoxDate(from, b);
    };
    // Each box is connected twice: dateChanged covers a date picked or set by code, and
    // editingFinished catches the typed date that the typing test skipped while it was being
    // entered.
    connect(from, &QDateEdit::dateChanged, to, fromChosen);
    connect(from, &QDateEdit::editingFinished, to, fromChosen);
    connect(to, &QDateEdit::dateChanged, from, toChosen);
    connect(to, &QDateEdit::editingFinished, from, toChosen);
}

// The connection is opened here and not in the constructor, so a form can be built without
// touching the central database. Success stores the account id, sets m_loaded and calls loaded(),
// in that order, so loaded() may rely on both.
void SmsHistoryForm::showEvent(QShowEvent *e)
{
    ModuleForm::showEvent(e);
    // A widget can get several show events in its life. The flag is set before the connection
    // attempt, so a later show neither connects again nor resets the filters.
    if (m_shown)
        return;
    m_shown = true;
    // Only a form embedded in another window is moved to the corner; one that is its own window
    // keeps its place.
    if (QWidget *main = window(); main && main != this)
        move(0, 0);
    const std::optional<qint64> account = openSmsCentral(m_db, m_session, m_module);
    // The form is the timer's context object, so the call is dropped if the form is destroyed
    // first. m_loaded stays false, which keeps the refresh slots idle until the form closes.
    if (!account) {
        // Closed after the show has returned, so the opener is not left with a dead window.
        QTimer::singleShot(0, this, [this] {
            ShowMessageBox(windowTitle(), NoServer, NoServerHint, false, false, true, s("Error"));
            close();
        });
        return;
    }
    m_account = *account;
    m_loaded = true;
    loaded();
}

// Rows replace those of the previous search, and the count line is updated even for zero. An empty
// result locks the tab and tells the user; otherwise the view switches to the results. The return
// value lets the search window set its menu actions to match.
bool SmsHistoryForm::showRows(const ResultSet &rows)
{
    m_model->setRows(rows.rows);
    m_count->setText(s(" Αποτελέσματα :  %1").arg(rows.rowCount()));
    if (rows.rowCount() == 0) {
        m_tabs->setTabEnabled(1, false);
        say(NoRows);
        return false;
    }
    m_tabs->setTabEnabled(1, true);
    m_tabs->setCurrentIndex(1);
    return true;
}

// Serves the double click in both windows and the context menu of the search. It does nothing
// without a focused row or when the message carries no customer id above 0, and likewise when no
// card form is registered under that name.
void SmsHistoryForm::openCard()
{
    const int row = m_grid->focusedRow();
    const qint64 id = row >= 0 ? m_grid->value(row, s("SMS_KoviraCustomer_id")).toLongLong() : 0;
    if (id <= 0)
        return;
    if (QWidget *card = FormRegistry::global().has(s("Tcustomers_edit_form")) ? FormRegistry::global().create(s("Tcustomers_edit_form")) : nullptr) {
        FormWindows::showInArea(card, this);
        card->setProperty("CustomerType", 1);
        card->setProperty("Customer_id", id);
    }
}

// ---- the index --------------------------------------------------------------------------

TSmsFromServer_form::TSmsFromServer_form(QWidget *parent)
    : TSmsFromServer_form(DataModule::instance()->Varnholt(), *Session::current(), DataModule::instance(), parent)
{
}

// Two coupled date boxes are the only filters here. The customer id column is hidden but must stay
// in the list, because openCard reads it from the focused row.
TSmsFromServer_form::TSmsFromServer_form(Database &db, Session &session, DataModule *module, QWidget *parent)
    : SmsHistoryForm(db, session, module, s("TSmsFromServer_form"), s(" Ευρετήριο SMS"), parent)
{
    auto *fl = new QVBoxLayout(m_filters);
    auto *box = new QGroupBox(s(" Ημερομηνίες "), m_filters);
    auto *bl = new QHBoxLayout(box);
    Date1 = newDateBox(box, s("Date1"));
    Date2 = newDateBox(box, s("Date2"));
    bl->addWidget(new QLabel(s("Ημ.Αποστολής :"), box));
    bl->addWidget(Date1);
    bl->addWidget(new QLabel(s("έως"), box));
    bl->addWidget(Date2);
    bl->addStretch(1);
    fl->addWidget(box);
    fl->addStretch(1);
    coupleDates(Date1, Date2);
    connect(new_btn, &QPushButton::clicked, this, &TSmsFromServer_form::clearClick);
    buildResults(s("SMS"), {shown("SMS_smsid", "Αναγνωριστικό"), shown("SMS_KoviraCustomer_Name", "Όνομα πελάτη"), shown("SMS_phone", "Κινητό"),
                            shown("SMS_text", "Κείμενο"), shown("SMS_status", "Status"), shown("SMS_Date", "Ημερομηνία", ColumnType::Date),
                            shown("SMS_payed", "Τιμολ.", ColumnType::Bool), shown("SMS_HttpResponse", "Http Ανταπόκριση"),
                            shown("SMS_KoviraCustomer_id", "Πελ.ID", ColumnType::Integer, false)});
    auto *menu = new QMenuBar(this);
    connect(menu->addAction(s("Εξαγωγή Πίνακα σε Excel")), &QAction::triggered, this, [this] { ExportGridToExcel(m_grid); });
    connect(menu->addAction(s("Κλείσιμο")), &QAction::triggered, this, &QWidget::close);
    // layout() is the QVBoxLayout that the base constructor installed, which is what makes the
    // static cast valid. Setting the menu through the layout reserves room for it above the tabs.
    static_cast<QVBoxLayout *>(layout())->setMenuBar(menu);
}

// Decides whether the window opens at all, before any connection is tried. The value is trimmed,
// so " 0 " goes on to the base class while "1" closes the form. A null module skips the test.
void TSmsFromServer_form::showEvent(QShowEvent *e)
{
    // Sending through the own account records nothing centrally: the index has nothing to show.
    if (m_module && m_module->GetParameter(s("SMStype")).value1.toString().trimmed() != s("0")) {
        // This goes past SmsHistoryForm to ModuleForm, so the central database is not opened for a
        // form that is about to close. The close waits for the event loop, letting the show finish
        // first.
        ModuleForm::showEvent(e);
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    SmsHistoryForm::showEvent(e);
}

void TSmsFromServer_form::loaded() { Date1->setFocus(); }

void TSmsFromServer_form::clearClick()
{
    // A session that may not change dates keeps the ones in the boxes.
    if (m_session.CannotChangeDate)
        return;
    setBoxDate(Date1, {});
    setBoxDate(Date2, {});
}

// Typed text is accepted first, because boxDate would otherwise miss a date still being entered.
// The range is then tested, and a problem text stops the search before the database is asked.
void TSmsFromServer_form::refresh_btnClick()
{
    if (!isLoaded())
        return;
    acceptTypedDate(Date1);
    acceptTypedDate(Date2);
    const QDate from = boxDate(Date1), to = boxDate(Date2);
    if (const QString problem = smsIndexRangeProblem(from, to); !problem.isEmpty()) {
        say(problem);
        return;
    }
    try {
        // The query finishes before showRows starts, so when it throws the grid and count still
        // show the previous search.
        showRows(smsIndexRows(*m_module->VorlaneSmsServer(), m_account, from, to));
    } catch (const DbError &e) {
        say(e.message(), s("Error"));
    }
}

// ---- the search -------------------------------------------------------------------------

TcustomersSmsSearch_form::TcustomersSmsSearch_form(QWidget *parent)
    : TcustomersSmsSearch_form(DataModule::instance()->Varnholt(), *Session::current(), DataModule::instance(), parent)
{
}

TcustomersSmsSearch_form::TcustomersSmsSearch_form(Database &db, Session &session, DataModule *module, QWidget *parent)
    : SmsHistoryForm(db, session, module, s("TcustomersSmsSearch_form"), s(" Αναζήτηση SMS"), parent)
{
    // Held as a replaceable function, so a caller can supply a choice without the dialog. It must
    // return the chosen id, or 0 for none.
    pickCustomer = [this](const QString &text) -> qint64 {
        MainLookups lookups(m_db, m_session);
        return lookups.CustomersDialog(text);
    };
    auto *fl = new QVBoxLayout(m_filters);
    auto *personal = new QGroupBox(s(" Προσωπικά "), m_filters);
    auto *pg = new QGridLayout(personal);
    code1 = new QLineEdit(personal);
    code1->setObjectName(s("code1"));
    auto *pick = new QToolButton(personal);
    pick->setObjectName(s("code1_pick"));
    pick->setText(s("..."));
    name_edit = new QLineEdit(personal);
    name_edit->setObjectName(s("name_edit"));
    // The name is only ever filled from the customer record, so it cannot drift from the id kept
    // in m_customer.
    name_edit->setReadOnly(true);
    pg->addWidget(new QLabel(s("Κωδ. Πελάτη :"), personal), 0, 0);
    pg->addWidget(code1, 0, 1);
    pg->addWidget(pick, 0, 2);
    pg->addWidget(new QLabel(s("Επώνυμο :"), personal), 1, 0);
    pg->addWidget(name_edit, 1, 1, 1, 2);
    fl->addWidget(personal);
    auto *general = new QGroupBox(s(" Γενικά "), m_filters);
    auto *gl = new QHBoxLayout(general);
    SmsDate1 = newDateBox(general, s("SmsDate1"));
    SmsDate2 = newDateBox(general, s("SmsDate2"));
    gl->addWidget(new QLabel(s(" Ημερομηνία :"), general));
    gl->addWidget(SmsDate1);
    gl->addWidget(new QLabel(s("έως"), general));
    gl->addWidget(SmsDate2);
    gl->addStretch(1);
    fl->addWidget(general);
    fl->addStretch(1);
    coupleDates(SmsDate1, SmsDate2);
    // A start date chosen (from the calendar, not while typing) moves on to the end date.
    connect(SmsDate1, &QDateEdit::dateChanged, SmsDate2, [this] {
        const auto *typed = dynamic_cast<DateBox *>(SmsDate1);
        // The focus test keeps a date set by code, as by the coupling from the end box, from
        // pulling the user into SmsDate2.
        if (SmsDate1->hasFocus() && !(typed && typed->isTyping()))
            SmsDate2->setFocus();
    });
    // The button passes "*" whatever the code box holds, while Enter in the box passes its text.
    connect(pick, &QToolButton::clicked, this, [this] { chooseCustomer(s("*")); });
    connect(new_btn, &QPushButton::clicked, this, &TcustomersSmsSearch_form::clearClick);
    buildResults(s("Αποτελέσματα"),
                 {shown("SMS_Date", "Ημερομηνία", ColumnType::Date), shown("SMS_KoviraCustomer_Name", "Ονοματεπώνυμο"), shown("SMS_phone", "Κινητό"),
                  shown("SMS_text", "Κείμενο Μηνύματος"), shown("SMS_HttpResponse", "Http Ανταπόκριση", ColumnType::Text, false),
                  shown("SMS_status", "Κατάσταση Μηνύματος"), shown("SMS_payed", "SMS Πληρώθηκε", ColumnType::Bool),
                  shown("SMS_KoviraCustomer_id", "Πελ.ID", ColumnType::Integer, false)});
    // The right button: the card, or the chosen messages' parties queued again.
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Any handler the grid itself has on this signal is cut first; otherwise one right click would
    // open two menus.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu;
        connect(menu.addAction(s("Εμφάνιση Πελάτη")), &QAction::triggered, this, &SmsHistoryForm::openCard);
        // After the menu has closed, so the mass-SMS window opens in front.
        connect(menu.addAction(s("Αποστολή SMS")), &QAction::triggered, this, [this] { QTimer::singleShot(0, this, [this] { queueSelected(); }); });
        // Item views report the position in viewport coordinates, so the viewport and not the view
        // has to do the mapping. exec() blocks until the menu closes, which lets the menu live on
        // the stack.
        menu.exec(m_grid->view()->viewport()->mapToGlobal(pos));
    });
    // Going back to the filters locks the results and their menu actions, so what is exported or
    // printed comes from a search made since then.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 0)
            enableResults(false);
    });
    auto *menu = new QMenuBar(this);
    QAction *exportAction = menu->addAction(s("Εξαγωγή Πίνακα σε Excel"));
    QAction *printAction = menu->addAction(s("Εκτύπωση Αποτελεσμάτων"));
    QAction *columnsAction = menu->addAction(s("Διαμόρφωση"));
    connect(exportAction, &QAction::triggered, this, [this] { ExportGridToExcel(m_grid); });
    connect(printAction, &QAction::triggered, this, [this] { PrintGrid(m_grid, windowTitle().trimmed()); });
    connect(columnsAction, &QAction::triggered, this, [this] { ShowColumnCustomization(m_grid); });
    connect(menu->addAction(s("Κλείσιμο")), &QAction::triggered, this, &QWidget::close);
    static_cast<QVBoxLayout *>(layout())->setMenuBar(menu);
    for (QAction *a : {exportAction, printAction, columnsAction})
        a->setEnabled(false);
    // enableResults switches these three together with the tab. The close action is left out and
    // stays available.
    m_gridActions = {exportAction, printAction, columnsAction};
    // This must come last: only children that exist now get the filter, and a widget added later
    // would miss the keys handled in eventFilter.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

// Use this rather than setTabEnabled alone, so that the tab and the grid actions cannot disagree.
void TcustomersSmsSearch_form::enableResults(bool on)
{
    m_tabs->setTabEnabled(1, on);
    for (QAction *a : std::as_const(m_gridActions))
        a->setEnabled(on);
}

// Runs once, after the account is found: mode 2 restores the user's saved column layout, and
// closeEvent stores it with mode 1.
void TcustomersSmsSearch_form::loaded()
{
    m_tabs->setCurrentIndex(0);
    enableResults(false);
    layouts(2);
    code1->setFocus();
}

void TcustomersSmsSearch_form::layouts(int mode)
{
    // The layout file is named after the user, so without a user name nothing is read or written.
    if (m_session.Username.isEmpty())
        return;
    StoreRestoreGridLayout(mode, tableLayoutFile(m_session.Username), m_grid, SearchLayout);
}

void TcustomersSmsSearch_form::closeEvent(QCloseEvent *e)
{
    // A form that never loaded did not restore a layout either; storing then would replace the
    // user's saved one with the defaults.
    if (isLoaded())
        layouts(1);
    SmsHistoryForm::closeEvent(e);
}

// Sees the keys of the child widgets before they do. Returning true swallows the key; keys not
// handled here go on to the base class and the widget.
bool TcustomersSmsSearch_form::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched == code1) {
            chooseCustomer(code1->text());
            return true;
        }
        // The date box takes its keys through an inner editor, so its descendants are tested too.
        // Enter moves to the end date only when the typed date is accepted; otherwise the focus
        // stays for correction, and the key is consumed in both cases.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (watched == SmsDate1 || SmsDate1->isAncestorOf(qobject_cast<QWidget *>(watched)))) {
            if (acceptTypedDate(SmsDate1))
                SmsDate2->setFocus();
            return true;
        }
        // Up and Down walk between the filter fields, which also stops a date box from stepping
        // its value. The results grid is excluded and keeps them for moving between rows.
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && !m_grid->isAncestorOf(qobject_cast<QWidget *>(watched))
            && qobject_cast<QWidget *>(watched) && m_filters->isAncestorOf(qobject_cast<QWidget *>(watched))) {
            focusNextPrevChild(key == Qt::Key_Down);
            return true;
        }
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return SmsHistoryForm::eventFilter(watched, e);
}

// Resolves the text to an id through pickCustomer, then reads the customer's code and name by that
// id. A cancelled dialog (0), an empty result or a database error leaves the former choice
// untouched.
void TcustomersSmsSearch_form::chooseCustomer(const QString &text)
{
    const qint64 id = pickCustomer ? pickCustomer(text) : 0;
    if (id <= 0)
        return;
    try {
        const ProcResult r = proc::SelectCustomer(m_db, {.Company_ID = m_session.Company_ID, .User_ID = m_session.User_ID, .Customer_ID = id,
                                                         .Customer_Type = 1, .Customer_SearchString = QString(), .Search_Type = 0});
        if (r.resultSets.isEmpty() || r.resultSets.first().rowCount() == 0)
            return;
        const ResultSet &row = r.resultSets.first();
        // The id and both texts are set together, only once a record has been found. The search
        // filters by this id and not by what stands in code1.
        m_customer = id;
        code1->setText(row.value(0, s("Customer_code")).toString());
        name_edit->setText(row.value(0, s("Customer_Lastname")).toString() + QLatin1Char(' ') + row.value(0, s("Customer_Firstname")).toString());
    } catch (const DbError &e) {
        say(e.message(), s("Error"));
    }
}

// m_customer has to be reset with the texts, or the next search would still be limited to the
// former customer. Switching from the results to tab 0 also locks them through currentChanged.
void TcustomersSmsSearch_form::clearClick()
{
    m_tabs->setCurrentIndex(0);
    m_customer = 0;
    code1->clear();
    name_edit->clear();
    setBoxDate(SmsDate1, {});
    setBoxDate(SmsDate2, {});
}

void TcustomersSmsSearch_form::refresh_btnClick()
{
    if (!isLoaded())
        return;
    acceptTypedDate(SmsDate1);
    acceptTypedDate(SmsDate2);
    // The window is disabled while the query runs, so a second click cannot start another. It is
    // enabled again after the catch, so a database error does not leave it locked.
    setEnabled(false);
    try {
        // A customer id of 0 is passed when none has been chosen.
        const bool found = showRows(smsSearchRows(*m_module->VorlaneSmsServer(), {m_account, boxDate(SmsDate1), boxDate(SmsDate2), m_customer}));
        enableResults(found);
    } catch (const DbError &e) {
        say(e.message(), s("Error"));
    }
    setEnabled(true);
}

// Collects the customer ids of the selected rows, reduces them to distinct ones, asks if required,
// and sends them to the queue as one XML list. Selected rows with ids 7, 7 and 9 queue two
// customers. A database error also returns -1, and then the mass-SMS window is not opened.
int TcustomersSmsSearch_form::queueSelected(bool confirm)
{
    QList<QVariant> ids;
    for (int row : m_grid->selectedRows())
        ids << m_grid->value(row, s("SMS_KoviraCustomer_id"));
    const QStringList parties = distinctSmsParties(ids);
    if (confirm
        && ShowMessageBox(s(" Εισαγωγή μηνυμάτων [SMS]"), s("Επιθυμείτε να συνεχίσετε  ;"), s("Θα προσθέσετε τους επιλεγμένους πελάτες για αποστολή SMS."),
                          true, true, false, s("Attention"))
               != mrYes)
        return -1;
    if (parties.isEmpty()) {
        say(s("Δεν έχετε επιλέξει εγγραφές για επεξεργασία."));
        return -1;
    }
    int added = 0;
    try {
        added = proc::Sms2SendInsert(m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID, .Customer_id = idListXml(parties)})
                    .returnValue;
    } catch (const DbError &e) {
        say(e.message(), s("Error"));
        return -1;
    }
    // The rows are queued by now, so the count is returned even when that window is not
    // registered.
    if (QWidget *w = FormRegistry::global().has(s("TSms2Customers_form")) ? FormRegistry::global().create(s("TSms2Customers_form")) : nullptr)
        FormWindows::showInArea(w, this);
    return added;
}

// Registration puts the class in FormRegistry, where forms are found by name, as openCard does
// with the card.
KOVIRA_REGISTER_FORM(TSmsFromServer_form);
KOVIRA_REGISTER_FORM(TcustomersSmsSearch_form);

} // namespace kovira
