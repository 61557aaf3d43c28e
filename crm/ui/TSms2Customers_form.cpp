/*
 * Prepares, sends and checks a user's queue of SMS messages to customers, in a window with a
 * message tab and one list per send state. On first show it reads the SMS parameters, opens the
 * central server and fills the lists. One button then drives the work: on the message tab it
 * stores the text and moves on, on the pending tab it sends. Sending and checking run
 * synchronously on the GUI thread through a shared loop that serves events after each row, so a
 * close request is held until the loop ends. The lists are re-read from the database after each
 * operation that may change the queue.
 */
#include "crm/ui/TSms2Customers_form.h"

#include "crm/model/SmsHistory.h"

#include "core/model/grid/IdLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/session/Settings.h"
#include "core/model/util/Messages.h"
#include "core/procedures/SessionProcedures.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridSelection.h"
#include "core/model/grid/GridModel.h"
#include "crm/model/SmsQueue.h"
#include "crm/procedures/SmsQueueProcedures.h"
#include "database/Database.h"
#include "database/DbError.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira {

using namespace crm;

namespace {

// Captions are Greek literals in UTF-8, so they need this conversion; it serves plain object and
// field names too.
QString s(const char *t) { return QString::fromUtf8(t); }

// The order matches the three list tabs: index i here is m_lists[i], m_models[i] and m_counts[i],
// shown on tab i + 1. Reordering one without the others would put rows under the wrong caption.
const char *const States[3] = {"pending", "Send", "NotSend"};

// The pending list has the customer id as an extra first column, so the same field sits one
// position further right there than in the other two lists. Address these cells by field name, not
// by a fixed index.
QList<GridColumn> listColumns(bool pending)
{
    QList<GridColumn> c;
    if (pending)
        c << GridColumn(s("Sms2Send_Customer_id"), s("Πελ.ID"), ColumnType::Integer);
    c << GridColumn(s("Customer_Lastname"), s("Επώνυμο")) << GridColumn(s("Customer_Firstname"), s("Όνομα"))
      << GridColumn(s("Sms2Send_ManipulatedCellPhone"), s("Τελικό Κινητό")) << GridColumn(s("Customer_CellPhone"), s("Κινητό"))
      << GridColumn(s("Sms2Send_SMSID"), s("Αναγνωριστικό")) << GridColumn(s("Sms2Send_status"), s("Κατάσταση"));
    // Hidden, but needed: listCommand collects the selected rows by this field and openCard uses
    // it to look up the customer.
    GridColumn id(s("Sms2Send_id"), s("Α.Α."), ColumnType::Integer);
    id.visible = false;
    c << id;
    for (GridColumn &col : c)
        col.readOnly = true;
    return c;
}

// The rows of a result set in the order of the model's columns.
void fill(GridTableModel *model, const QList<GridColumn> &columns, const ResultSet &rows)
{
    // Column positions are resolved once, then reused for each row. A field the result set lacks
    // gives a negative position and an empty cell, so the row keeps as many cells as there are
    // columns and later cells do not shift.
    QList<QVariantList> out;
    QList<int> at;
    for (const GridColumn &c : columns)
        at << rows.column(c.field);
    for (const QVariantList &r : rows.rows) {
        QVariantList row;
        for (int i : std::as_const(at))
            row << (i >= 0 ? r.at(i) : QVariant());
        out << row;
    }
    model->setRows(out);
}

// Splits the text at its first line break: the part before it is the main line, the rest the
// detail. For "A\nB" the break is at 1, giving "A" and "B"; without a break the detail is empty.
void message(const QString &text, const QString &icon = s("Attention"))
{
    const qsizetype nl = text.indexOf(u'\n');
    ShowMessageBox(SmsText::Caption, nl < 0 ? text : text.left(nl), nl < 0 ? QString() : text.mid(nl + 1), false, false, true, icon);
}

} // namespace

// Takes the connection and session of the running program. Session::current() is dereferenced
// here, so a session must exist before the form is created this way.
TSms2Customers_form::TSms2Customers_form(QWidget *parent)
    : TSms2Customers_form(DataModule::instance()->Varnholt(), *Session::current(), DataModule::instance(), parent)
{
}

// Builds the widgets only; data is read on first show. The database and session are kept by
// reference and must outlive the form. The module may be null: the parameters then keep their
// initial values and no central connection is passed on.
TSms2Customers_form::TSms2Customers_form(Database &db, Session &session, DataModule *module, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_module(module)
{
    setObjectName(s("Sms2Customers_form"));
    setProperty("formClass", s("TSms2Customers_form"));
    // Closing destroys the form, which is why closeEvent must refuse to close while a run still
    // uses its members.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(SmsText::Caption);
    auto *layout = new QVBoxLayout(this);

    m_title = new QLabel(s("Μαζική αποστολή SMS στους επιλεγμένους πελάτες"), this);
    m_title->setObjectName(s("TitlePanel"));
    m_title->setAutoFillBackground(true);
    m_title->setStyleSheet(s("QLabel#TitlePanel { background: #2f5f8f; color: white; padding: 8px; font-weight: bold; }"));
    // A double click on the title reveals the logging checkbox, see eventFilter.
    m_title->installEventFilter(this);
    debugchk = new QCheckBox(s("Log all data"), this);
    debugchk->setObjectName(s("debugchk"));
    // Stays hidden until asked for; its state is handed to the send run as the trace setting.
    debugchk->setVisible(false);
    auto *top = new QHBoxLayout;
    top->addWidget(m_title, 1);
    top->addWidget(debugchk);
    layout->addLayout(top);

    m_tabs = new QTabWidget(this);
    // Message tab: editor, stored texts, scheduling.
    auto *msg = new QWidget(m_tabs);
    msg->setObjectName(s("SMS_tab"));
    auto *msgLayout = new QVBoxLayout(msg);
    SmsText2Send = new QPlainTextEdit(msg);
    SmsText2Send->setObjectName(s("SmsText2Send"));
    msgLayout->addWidget(SmsText2Send, 1);
    SmsStored = new DataGrid(msg);
    SmsStored->setObjectName(s("SmsStored"));
    QList<GridColumn> storedColumns{GridColumn(s("SmsStored_id"), s("Α.Α."), ColumnType::Integer), GridColumn(s("SmsStored_text"), s("Κείμενο"))};
    storedColumns[0].width = 60;
    storedColumns[1].width = 600;
    for (GridColumn &c : storedColumns)
        c.readOnly = true;
    m_stored = new GridTableModel(storedColumns, this);
    SmsStored->setModel(m_stored);
    // Moving through the stored texts replaces what is in the editor, typed text included.
    connect(SmsStored, &DataGrid::focusedRowChanged, this, &TSms2Customers_form::storedChosen);
    msgLayout->addWidget(SmsStored, 1);
    m_schedule = new QGroupBox(s(" Προγραμματισμός SMS "), msg);
    auto *sl = new QVBoxLayout(m_schedule);
    auto *dateRow = new QHBoxLayout;
    UseDate = new QCheckBox(s(" Χρησιμοποίηση ημερομηνίας και ώρας για την αποστολή : "), m_schedule);
    UseDate->setObjectName(s("UseDate"));
    ProgrammedDate1 = new QDateTimeEdit(m_schedule);
    ProgrammedDate1->setObjectName(s("ProgrammedDate1"));
    ProgrammedDate1->setDisplayFormat(s("dd/MM/yyyy HH:mm"));
    ProgrammedDate1->setCalendarPopup(true);
    ProgrammedDate1->setEnabled(false);
    myDateToString = new QLabel(m_schedule);
    myDateToString->setObjectName(s("myDateToString"));
    dateRow->addWidget(UseDate);
    dateRow->addWidget(ProgrammedDate1);
    dateRow->addWidget(myDateToString);
    dateRow->addStretch(1);
    sl->addLayout(dateRow);
    auto *plus = new QHBoxLayout;
    // Captures local variables by reference, so it may be called only inside this constructor. The
    // slots passed to it capture just the form and can outlive it.
    auto addButton = [&](const char *name, const char *caption, auto slot) {
        auto *b = new QPushButton(s(caption), m_schedule);
        b->setObjectName(s(name));
        connect(b, &QPushButton::clicked, this, slot);
        plus->addWidget(b);
    };
    addButton("plus10min", "+ 10 λεπτά", [this] { addTenMinutes(); });
    addButton("plus30days", "+ 30 ημέρες", [this] { addDays(30); });
    addButton("plus60days", "+ 60 ημέρες", [this] { addDays(60); });
    addButton("plus90days", "+ 90 ημέρες", [this] { addDays(90); });
    plus->addStretch(1);
    sl->addLayout(plus);
    sl->addWidget(new QLabel(s("Σε περίπτωση που η ημέρα αποστολής είναι Σάββατο ή Κυριακή το σύστημα επιλέγει την Δευτέρα."), m_schedule));
    msgLayout->addWidget(m_schedule);
    // Switching the date on resets it to the current time. Code that sets its own date must
    // therefore tick the box first, as addTenMinutes and addDays do; in the opposite order the
    // reset would overwrite the date.
    connect(UseDate, &QCheckBox::toggled, this, [this](bool on) {
        ProgrammedDate1->setEnabled(on);
        if (on)
            ProgrammedDate1->setDateTime(QDateTime::currentDateTime());
    });
    connect(ProgrammedDate1, &QDateTimeEdit::dateTimeChanged, this, &TSms2Customers_form::showWeekday);
    m_tabs->addTab(msg, s("Μήνυμα"));

    const char *tabNames[3] = {"Pending_tab", "Send_Tab", "NotSend_Tab"};
    const char *tabCaptions[3] = {"Προς αποστολή", "Απεσταλμένα", "Αποτυχία αποστολής"};
    // The message page is tab 0, so page i becomes tab i + 1. The arrays stay zero-based, and
    // list() and countLabel() do the subtraction.
    for (int i = 0; i < 3; ++i) {
        auto *page = new QWidget(m_tabs);
        page->setObjectName(s(tabNames[i]));
        auto *pl = new QVBoxLayout(page);
        if (i == 0) {
            m_pendingText = new QLabel(page);
            m_pendingText->setObjectName(s("PendingText"));
            m_pendingText->setWordWrap(true);
            m_pendingText->setFrameShape(QFrame::StyledPanel);
            pl->addWidget(m_pendingText);
        }
        m_lists[i] = new DataGrid(page);
        m_lists[i]->setObjectName(s("%1_grid").arg(s(tabNames[i])));
        // Only the pending list, i == 0, gets the customer id column. UpdateTables must build its
        // columns with the same condition, or the cells would not line up with the headers.
        m_models[i] = new GridTableModel(listColumns(i == 0), this);
        m_lists[i]->setModel(m_models[i]);
        DataGrid *grid = m_lists[i];
        connect(grid->view(), &QAbstractItemView::doubleClicked, this, [this, grid] { openCard(grid); });
        // Drops the grid's own handlers for this signal; otherwise they would still run beside the
        // menu connected next.
        disconnect(grid->view(), &QWidget::customContextMenuRequested, grid, nullptr);
        // The actions work on the current tab and not on the captured grid. Both are the same
        // here, since only the visible list can be right-clicked.
        connect(grid->view(), &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &pos) {
            QMenu menu;
            connect(menu.addAction(s("Προς αποστολή")), &QAction::triggered, this, &TSms2Customers_form::SetPending);
            connect(menu.addAction(s("Περιορισμός στα επιλεγμένα")), &QAction::triggered, this, &TSms2Customers_form::limit);
            connect(menu.addAction(s("Καθαρισμός SMS ID")), &QAction::triggered, this, &TSms2Customers_form::ClearSMSid);
            menu.exec(grid->view()->viewport()->mapToGlobal(pos));
        });
        pl->addWidget(m_lists[i], 1);
        m_counts[i] = new QLabel(s(" Αποτελέσματα :  0"), page);
        pl->addWidget(m_counts[i]);
        m_tabs->addTab(page, s(tabCaptions[i]));
        // The lists start locked; refresh_btnClick unlocks them once its date and sender checks
        // pass.
        m_tabs->setTabEnabled(i + 1, false);
    }
    // Connected after the tabs are added, because adding the first tab already signals a change
    // and refresh_btn does not exist yet at that point. Going back to the message tab locks the
    // lists again, so the way forward leads through the button, which stores the text anew. Tabs 2
    // and 3 leave the caption as it was.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 0) {
            for (int i = 1; i <= 3; ++i)
                m_tabs->setTabEnabled(i, false);
            refresh_btn->setText(s("Επόμενο"));
        } else if (tab == 1) {
            refresh_btn->setText(s("Αποστολή"));
        }
    });
    layout->addWidget(m_tabs, 1);

    auto *bar = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(s("ProgressBar"));
    m_progress->setValue(0);
    bar->addWidget(m_progress, 1);
    auto addBarButton = [&](const char *name, const char *caption) {
        auto *b = new QPushButton(s(caption), this);
        b->setObjectName(s(name));
        bar->addWidget(b);
        return b;
    };
    refresh_btn = addBarButton("refresh_btn", "Επόμενο");
    check = addBarButton("check", "Έλεγχος");
    delete_btn = addBarButton("delete", "Διαγραφή");
    close_btn = addBarButton("close_btn", "Κλείσιμο");
    connect(refresh_btn, &QPushButton::clicked, this, &TSms2Customers_form::refresh_btnClick);
    connect(check, &QPushButton::clicked, this, &TSms2Customers_form::checkClick);
    connect(delete_btn, &QPushButton::clicked, this, &TSms2Customers_form::deleteClick);
    connect(close_btn, &QPushButton::clicked, this, &QWidget::close);
    layout->addLayout(bar);
    resize(900, 640);
}

TSms2Customers_form::~TSms2Customers_form() = default;

// Takes a tab number, not an array index: tab 1 gives m_lists[0]. The message tab and numbers out
// of range give null, which listCommand and limit take as nothing to do.
DataGrid *TSms2Customers_form::list(int tab) const { return tab >= 1 && tab <= 3 ? m_lists[tab - 1] : nullptr; }
QLabel *TSms2Customers_form::countLabel(int tab) const { return tab >= 1 && tab <= 3 ? m_counts[tab - 1] : nullptr; }

// Loads on the first show only, since a window can be shown again after being hidden. When loading
// fails, the close is queued, so it runs from the event loop and not inside the show event.
void TSms2Customers_form::showEvent(QShowEvent *e)
{
    ModuleForm::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    if (!load()) {
        message(SmsText::NoServer);
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

// Reads the parameters before it opens the central server, and fills the lists only when that
// succeeds. On false the tables stay empty and showEvent tells the user and closes the window.
bool TSms2Customers_form::load()
{
    m_tabs->setCurrentIndex(0);
    if (m_module) {
        API_SMStype = m_module->GetParameter(s("SMStype")).value1.toString().trimmed();
        API_UserName = m_module->GetParameter(s("SMSusr")).value1.toString();
        SMSSharedUsr = m_module->GetParameter(s("SMSSharedUsr")).value1.toString();
        SmsCountryCode = m_module->GetParameter(s("SmsCountryCode")).value1.toString().trimmed();
    }
    // A missing or blank country code becomes "0"; the send run receives it as its default prefix.
    if (SmsCountryCode.isEmpty())
        SmsCountryCode = s("0");
    m_schedule->setVisible(API_SMStype == s("0"));
    if (!crm::openSmsCentral(m_db, m_session, m_module))
        return false;
    m_loaded = true;
    UpdateTables();
    loadStored();
    // When the form is its own top-level window, window() returns the form itself and its position
    // is left alone. Only a form embedded in another window is moved to the corner of its parent.
    if (QWidget *main = window(); main && main != this)
        move(0, 0);
    return true;
}

// During a run the request is only noted in m_closing. The progress callback in walk then answers
// false, the run ends, and the method that started it calls close() again, this time with
// m_walking cleared.
void TSms2Customers_form::closeEvent(QCloseEvent *e)
{
    if (m_walking) {
        // The walk ends after the row in hand; the window closes then.
        m_closing = true;
        // Accepting the event would destroy the form while walk and its caller are still on the
        // stack.
        e->ignore();
        return;
    }
    // The module may be gone already (the program or a test ending with the window open).
    if (m_module && DataModule::instance() == m_module)
        m_module->DisconnectSmsServer();
    ModuleForm::closeEvent(e);
}

bool TSms2Customers_form::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_title && e->type() == QEvent::MouseButtonDblClick)
        debugchk->setVisible(true);
    return ModuleForm::eventFilter(watched, e);
}

// Reads the three lists anew for this user, which also undoes a narrowing made by limit. The label
// over the pending list is set to the editor's present text, not to a text read from the queue.
void TSms2Customers_form::UpdateTables()
{
    for (int i = 0; i < 3; ++i) {
        fill(m_models[i], listColumns(i == 0), smsQueueRows(m_db, m_session.User_ID, s(States[i])));
        m_counts[i]->setText(s(" Αποτελέσματα :  %1").arg(m_models[i]->rowCount()));
    }
    m_pendingText->setText(SmsText2Send->toPlainText());
}

// The query object belongs to the database and is returned by reference, so it is finished as soon
// as the model has its rows. With an empty table the editor is left as it is.
void TSms2Customers_form::loadStored()
{
    QSqlQuery &q = m_db.exec(s("SELECT SmsStored_id, SmsStored_text FROM SmsStored ORDER BY SmsStored_id"));
    m_stored->load(q);
    q.finish();
    if (m_stored->rowCount() > 0) {
        SmsStored->setFocusedRow(0);
        // Called directly so that the editor is filled whether or not setting the focused row
        // signals a change.
        storedChosen(0);
    }
}

void TSms2Customers_form::storedChosen(int row)
{
    if (row >= 0 && row < m_stored->rowCount())
        SmsText2Send->setPlainText(m_stored->value(row, 1).toString());
}

void TSms2Customers_form::showWeekday() { myDateToString->setText(smsWeekdayName(ProgrammedDate1->date())); }

// Counts from the present moment, not from the date shown, so presses do not add up: 10:00 gives
// 10:10, and a second press at 10:01 gives 10:11.
void TSms2Customers_form::addTenMinutes()
{
    UseDate->setChecked(true);
    ProgrammedDate1->setDateTime(QDateTime::currentDateTime().addSecs(600));
}

// Like addTenMinutes it starts from now and ticks the box first; 30 followed by 60 means 60 days
// from now, not 90.
void TSms2Customers_form::addDays(int days)
{
    UseDate->setChecked(true);
    ProgrammedDate1->setDateTime(smsScheduledAfterDays(QDateTime::currentDateTime(), days));
}

// Fetched from the database each time a gateway is built and not kept in a member, unlike the user
// names that load() stores.
QString TSms2Customers_form::secret(const QString &code) const
{
    return proc::SelectParameterSecret(m_db, {.User_id = m_session.User_ID, .Parameter_Code = code, .Value1 = {}, .Value2 = {}, .Value3 = {}})
        .output(s("@Value1"))
        .toString();
}

// The current tab decides the step: 0 stores the text and moves to the pending list, 1 sends the
// queue, 2 and 3 only re-read the lists.
void TSms2Customers_form::refresh_btnClick()
{
    // walk delivers user events while it runs, so an enabled button could start this method again
    // from inside itself.
    refresh_btn->setEnabled(false);
    // Exits after this point go through here to enable the button and re-read the lists; the one
    // for a missing sender name closes the window instead.
    const auto finish = [this] {
        refresh_btn->setEnabled(true);
        UpdateTables();
    };
    std::optional<QDateTime> scheduled;
    if (UseDate->isChecked() && m_schedule->isVisible()) {
        // A date up to 60 seconds old passes: 10:00:00 checked at 10:00:40 is compared with
        // 09:59:40. An older or invalid one ends the click before anything is stored.
        if (!ProgrammedDate1->dateTime().isValid() || ProgrammedDate1->dateTime() < QDateTime::currentDateTime().addSecs(-60)) {
            message(SmsText::BadDate);
            finish();
            return;
        }
        scheduled = ProgrammedDate1->dateTime();
    }
    if (m_session.Company_SMS_Name.trimmed().isEmpty()) {
        message(SmsText::NoSender);
        refresh_btn->setEnabled(true);
        close();
        return;
    }
    for (int i = 1; i <= 3; ++i)
        m_tabs->setTabEnabled(i, true);
    // Read before the switch to tab 1, so one click either stores the text or sends, and the user
    // sees the pending list in between.
    const int tab = m_tabs->currentIndex();
    if (tab == 0) {
        // Only -2 is treated as a refusal for lack of rights; other return values go on to the
        // pending list.
        if (proc::Sms2SendSetText(m_db, {.User_id = m_session.User_ID, .Text = SmsText2Send->toPlainText()}).returnValue == -2) {
            message(SmsText::NoRight);
            finish();
            return;
        }
        // Also changes the button's caption to the sending one, through the currentChanged
        // handler.
        m_tabs->setCurrentIndex(1);
    } else if (tab == 1) {
        // The maximum is kept at 1 or more, because a progress bar with both limits at 0 shows a
        // busy animation instead of a value.
        m_progress->setMaximum(qMax(1, m_models[0]->rowCount()));
        m_progress->setValue(0);
        // With an empty editor nothing is sent and no message appears; the lists are just re-read.
        if (!SmsText2Send->toPlainText().isEmpty()) {
            // "0" selects the shared gateway and "1" the installation's own. Other values must
            // stop here, since the branch below treats whatever is not "0" as the own gateway.
            if (API_SMStype != s("0") && API_SMStype != s("1")) {
                message(SmsText::BadType);
                finish();
                return;
            }
            const InstallationSettings ini = InstallationSettings::load();
            std::unique_ptr<SmsGateway> gateway;
            if (API_SMStype == s("0"))
                gateway = std::make_unique<SharedSmsGateway>(ini.smsSharedGateway, SmsAccount{SMSSharedUsr, secret(s("SMSSharedPass"))},
                                                             smsHttpOptions(ini.smsCaFile));
            else
                gateway = std::make_unique<OwnSmsGateway>(ini.smsOwnGateway, SmsAccount{API_UserName, secret(s("SMSpass"))},
                                                          smsHttpOptions(ini.smsCaFile));
            SmsRunSettings st;
            st.userId = m_session.User_ID;
            st.username = m_session.Username;
            st.sender = m_session.Company_SMS_Name;
            st.defaultPrefix = SmsCountryCode;
            st.scheduled = scheduled;
            st.trace = debugchk->isChecked();
            st.central = m_module ? m_module->VorlaneSmsServer() : nullptr;
            st.centralAccount = m_session.Company_SMS_Customer_id;
            // The lambda holds references to the local gateway and settings, which works because
            // walk returns only after the run has ended.
            const SmsRunResult r = walk([&](const SmsProgress &progress) { return sendSmsQueue(m_db, *gateway, st, progress); });
            // walk has already told the reason of a stopped run, so success is reported only for
            // one that neither stopped nor was cut short by closing.
            if (!r.stopped() && !m_closing)
                message(SmsText::Done, s("Done"));
        }
    }
    finish();
    // Carries out the close that closeEvent put off; m_walking is false by now, so it is accepted.
    if (m_closing)
        close();
}

// Shared by sending and checking. It hands the run a progress callback, and a false answer from
// that callback asks the run to end. A DbError is turned into the result's error text, so it does
// not leave this method and the cleanup after the run still happens.
SmsRunResult TSms2Customers_form::walk(const std::function<SmsRunResult(const SmsProgress &)> &run)
{
    // The window stays usable: events are served after each row; closing it ends the walk.
    m_walking = true;
    SmsRunResult r;
    try {
        r = run([this](int done, int total) {
            // The maximum goes first because a progress bar ignores a value above it: with 3 left
            // from an earlier run, value 5 of 10 would be dropped.
            m_progress->setMaximum(qMax(1, total));
            m_progress->setValue(done);
            // Events are served before m_closing is read, so a close clicked during this row
            // already counts in this answer.
            QApplication::processEvents();
            return !m_closing;
        });
    } catch (const DbError &e) {
        r.error = e.message();
    }
    // Must be cleared before the caller calls close(), or closeEvent would put the close off
    // again.
    m_walking = false;
    if (r.stopped())
        message(r.error, s("Error"));
    return r;
}

// The shared gateway is used whatever API_SMStype holds; the type goes along only as a flag. There
// is no closing message after a complete check, the outcome shows in the re-read lists.
void TSms2Customers_form::checkClick()
{
    check->setEnabled(false);
    const InstallationSettings ini = InstallationSettings::load();
    const SharedSmsGateway gateway(ini.smsSharedGateway, {SMSSharedUsr, secret(s("SMSSharedPass"))}, smsHttpOptions(ini.smsCaFile));
    walk([&](const SmsProgress &progress) { return checkSmsQueue(m_db, gateway, API_SMStype == s("0"), m_session.User_ID, progress); });
    check->setEnabled(true);
    UpdateTables();
    if (m_closing)
        close();
}

// An answer other than yes leaves the queue untouched. The procedure gets only the user id, so
// neither the selection nor the current tab limits what is deleted.
void TSms2Customers_form::deleteClick()
{
    if (ShowMessageBox(s(" Διαγραφή μηνυμάτων"), s("Επιθυμείτε να συνεχίσετε  ;"), s("Βεβαιωθείτε οτι δεν υπάρχουν μηνύματα που δεν έχουν αποσταλεί."),
                       true, true, false, s("Attention"))
        != mrYes)
        return;
    proc::Sms2SendDeleteAll(m_db, {.User_id = m_session.User_ID});
    UpdateTables();
}

// Sends the ids of the selected rows as one XML text together with a command number: 0 from
// SetPending, 1 from ClearSMSid. On the message tab, or when no ids could be collected, it returns
// without a refresh.
void TSms2Customers_form::listCommand(int command)
{
    const int tab = m_tabs->currentIndex();
    DataGrid *grid = list(tab);
    QString xml;
    if (!grid || !SelectedIdsAsXml(grid, s("Sms2Send_id"), xml))
        return;
    try {
        proc::Sms2SendListCommand(m_db, {.User_id = m_session.User_ID, .Sms2Send_ids = xml, .Command = command});
    } catch (const DbError &) {
        message(s("Εντοπίστηκε σφάλμα συστήματος.\nΠαρακαλώ, προσπαθήστε ξανά."), s("Error"));
    }
    // Runs after a database error too, so the lists show what the queue really holds.
    UpdateTables();
}

void TSms2Customers_form::SetPending() { listCommand(0); }
void TSms2Customers_form::ClearSMSid() { listCommand(1); }

// Narrows the shown list only. The queue in the database is not changed, and the next UpdateTables
// brings the other rows back.
void TSms2Customers_form::limit()
{
    const int tab = m_tabs->currentIndex();
    DataGrid *grid = list(tab);
    if (!grid)
        return;
    const QList<int> chosen = grid->selectedRows();
    if (chosen.isEmpty()) {
        message(s("Δεν έχετε επιλέξει εγγραφές για επεξεργασία."));
        return;
    }
    GridTableModel *model = m_models[tab - 1];
    QList<QVariantList> kept;
    const int columns = model->columnCount();
    // The rows are copied out first, because setRows replaces the content that the selected row
    // numbers refer to.
    for (int r : chosen) {
        QVariantList row;
        for (int c = 0; c < columns; ++c)
            row << model->value(r, c);
        kept << row;
    }
    model->setRows(kept);
    // UpdateTables is not called here, as it would undo the narrowing, so the count is written by
    // hand.
    m_counts[tab - 1]->setText(s(" Αποτελέσματα :  %1").arg(model->rowCount()));
}

// The pending list carries the customer id, and a positive one is used directly: 57 opens customer
// 57. Otherwise the id is looked up from the queue row, restricted to this user's rows. Without a
// focused row or a customer nothing opens.
void TSms2Customers_form::openCard(DataGrid *grid)
{
    const int row = grid->focusedRow();
    if (row < 0)
        return;
    const qint64 customer = grid->value(row, s("Sms2Send_Customer_id")).toLongLong();
    const qint64 id = customer > 0 ? customer
                                   : m_db.scalar(s("SELECT Sms2Send_Customer_id FROM Sms2Send WHERE Sms2Send_id = :i AND Sms2Send_user_id = :u"),
                                                 {{s("i"), grid->value(row, s("Sms2Send_id"))}, {s("u"), m_session.User_ID}})
                                         .toLongLong();
    if (id <= 0)
        return;
    // The card is created by its registered name, so this form needs no dependency on its class; a
    // null result opens nothing.
    if (QWidget *card = FormRegistry::global().create(s("Tcustomers_edit_form"))) {
        FormWindows::showInArea(card, this);
        card->setProperty("CustomerType", 1);
        card->setProperty("Customer_id", id);
    }
}

KOVIRA_REGISTER_FORM(TSms2Customers_form);

} // namespace kovira
