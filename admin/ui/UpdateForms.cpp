/*
 * Holds the updater dialog and the news window. The updater checks the network and fetches a
 * manifest, which unlocks its button; the click downloads the package, starts a helper process
 * with a swap request and then ends the program. Its network calls run on a worker thread while a
 * nested event loop keeps the window painting, and progress comes back to the widgets as queued
 * calls. The news window keeps its items in m_items, where the index is also the grid row, so
 * selecting a row is what shows an item. It marks items as seen in the main database and asks
 * closeCheck() before it lets itself be closed.
 */
#include "admin/ui/UpdateForms.h"

#include "admin/model/AdminSettings.h"
#include "admin/model/PackageSwap.h"
#include "admin/ui/AdminFormKit.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"

#include <QAbstractEventDispatcher>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <netdb.h>

namespace kovira {

using namespace adminkit;
namespace up = admin::update;
namespace nw = admin::news;

namespace {

// Runs work on a thread of its own while the window keeps painting.
template <typename F>
void offThread(F &&work)
{
    QEventLoop loop;
    QThread *thread = QThread::create(std::forward<F>(work));
    // Connected before the start so that a very short job cannot finish unnoticed. The signal
    // comes from the worker thread, so quit() is queued for this one and is handled inside exec()
    // even if the work ended before exec() began.
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // Mouse and key events are held back until a later loop takes them, so a click cannot start a
    // second job meanwhile. Painting, timers and queued calls go on. The function returns after
    // the work has ended, which is why callers may capture their locals by reference.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The finished signal is sent shortly before the thread has really ended, and destroying a
    // QThread that still runs aborts the program. So wait first, then delete.
    thread->wait();
    delete thread;
}

// QCoreApplication::exit() has no effect when no event loop is running, so in that case the
// process is ended directly.
void endProgram()
{
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
    else
        std::exit(0); // before the main loop runs (the start-up's prompt)
}

} // namespace

// ---------------------------------------------------------------- TUpdater_form

TUpdater_form::TUpdater_form(QWidget *parent)
    : QDialog(parent), startDetached([](const QString &p, const QStringList &a) { return QProcess::startDetached(p, a); }),
      quit(endProgram), programPath(QCoreApplication::applicationFilePath()), m_server(up::installedServer())
{
    setObjectName(QStringLiteral("Updater_form"));
    setWindowTitle(up::text::caption(m_server.site));
    setModal(true);
    auto *lay = new QVBoxLayout(this);
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("Label22"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    m_heading->setVisible(false);
    lay->addWidget(m_heading);
    auto *versions = new QGridLayout;
    m_oldCaption = new QLabel(up::text::currentVersion(), this);
    m_oldVersion = new QLabel(this);
    m_oldVersion->setObjectName(QStringLiteral("oldVersion"));
    m_newCaption = new QLabel(up::text::newVersion(), this);
    m_newVersion = new QLabel(this);
    m_newVersion->setObjectName(QStringLiteral("NewVersion"));
    m_oldVersion->setFont(bold);
    m_newVersion->setFont(bold);
    versions->addWidget(m_oldCaption, 0, 0);
    versions->addWidget(m_oldVersion, 0, 1);
    versions->addWidget(m_newCaption, 1, 0);
    versions->addWidget(m_newVersion, 1, 1);
    versions->setColumnStretch(1, 1);
    lay->addLayout(versions);
    m_label4 = new QLabel(up::text::afterUpdate(), this);
    m_label4->setObjectName(QStringLiteral("Label4"));
    m_label4->setWordWrap(true);
    m_label4->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lay->addWidget(m_label4);
    m_label5 = new QLabel(up::text::waiting(), this);
    m_label5->setObjectName(QStringLiteral("Label5"));
    m_label5->setWordWrap(true);
    lay->addWidget(m_label5);
    m_gauge = new QProgressBar(this);
    m_gauge->setObjectName(QStringLiteral("Gauge1"));
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    lay->addWidget(m_gauge);
    auto *counts = new QHBoxLayout;
    m_bytes = new QLabel(this);
    m_bytes->setObjectName(QStringLiteral("Label2"));
    m_speed = new QLabel(this);
    m_speed->setObjectName(QStringLiteral("Label3"));
    counts->addWidget(m_bytes, 1);
    counts->addWidget(m_speed, 1);
    lay->addLayout(counts);
    auto *buttons = new QHBoxLayout;
    m_update = new QPushButton(up::text::updateButton(), this);
    m_update->setObjectName(QStringLiteral("Update_btn"));
    // Stays disabled until check() has a manifest to work with.
    m_update->setEnabled(false);
    m_close = new QPushButton(up::text::closeButton(), this);
    m_close->setObjectName(QStringLiteral("close_btn"));
    buttons->addStretch(1);
    buttons->addWidget(m_update);
    buttons->addWidget(m_close);
    lay->addLayout(buttons);
    connect(m_update, &QPushButton::clicked, this, &TUpdater_form::updateClick);
    // reject() ends in done(), so the button follows the same rules as the other ways of closing
    // the dialog.
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    resize(640, 280);
}

TUpdater_form::~TUpdater_form() = default;

// Worked out from the session at each use, so the result follows the session instead of being
// fixed when the dialog opens.
bool TUpdater_form::announced() const
{
    const Session &s = session();
    return up::newerBuildAnnounced(s.online, s.Param_Update_BUILD, s.EXE_BUILD, s.Param_Update_BUILD_link);
}

void TUpdater_form::say(const QString &text, const QString &icon)
{
    lastMessage = text;
    tell(text, icon);
}

void TUpdater_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Guards against a second check when the dialog is hidden and shown again. The zero timer lets
    // this first show event finish before the check starts its network work.
    if (!m_checked) {
        m_checked = true;
        QTimer::singleShot(0, this, &TUpdater_form::check);
    }
}

void TUpdater_form::check()
{
    // Set here as well, so that a direct call made before the dialog is shown keeps showEvent()
    // from checking a second time.
    m_checked = true;
    const Session &s = session();
    m_oldVersion->setText(s.SQL_VERSION);
    // An empty DefaultPingCheck means no check, as for the background indicator.
    const QString host = s.DefaultPingCheck.trimmed();
    if (!host.isEmpty()) {
        up::Ping ping;
        offThread([&] { ping = up::pingCheck(host); });
        if (!ping.ok) {
            m_label5->setText(ping.message);
            // EAI_NONAME is the resolver's code for a name it does not know, which gets the milder
            // icon; other failures count as errors.
            say(ping.message, ping.code == EAI_NONAME ? QStringLiteral("Attention") : QStringLiteral("Error"));
            return;
        }
    }
    // This client just fetches the manifest. updateClick() makes another one with the public key
    // for the package itself.
    const up::UpdateClient client(m_server.fetch, programPath, {});
    up::UpdateClient::ManifestResult got;
    offThread([&] { got = client.fetchManifest(m_server.address, s.Program_ID); });
    // A message here means failure: the dialog shows it and the update button stays disabled.
    if (!got.message.isEmpty()) {
        m_label5->setText(got.message);
        say(got.message, QStringLiteral("Error"));
        return;
    }
    m_manifest = got.manifest;
    m_newVersion->setText(m_manifest.version);
    m_label5->setText(QString());
    m_update->setEnabled(true);
    // For an announced build the link takes the place of the explanatory text, and the two version
    // rows are hidden.
    if (announced()) {
        m_label4->setText(s.Param_Update_BUILD_link);
        m_heading->setText(up::text::newBuild());
        m_heading->setVisible(true);
        for (QLabel *l : {m_oldCaption, m_oldVersion, m_newCaption, m_newVersion})
            l->setVisible(false);
    }
}

void TUpdater_form::updateClick()
{
    if (m_busy)
        return;
    // Each failing exit below enables the button again so the user can retry. On success it stays
    // disabled, because the program is about to end.
    m_update->setEnabled(false);
    Session &s = session();
    // The region goes into the choice of package address further down, so the stored parameter is
    // read first. A null value keeps the region the session already has.
    if (DataModule *dm = DataModule::instance(); dm && dm->hasMain()) {
        const QVariant region = dm->GetParameter(QStringLiteral("Region")).value1;
        if (!region.isNull())
            s.Region = region.toString();
    }
    // Covers a call that comes without a successful check() before it.
    if (!m_manifest.ok) {
        say(up::text::noInternet());
        m_update->setEnabled(true);
        return;
    }
    const QString url = up::packageAddress(m_manifest.url, s.Region, announced(), s.Param_Update_BUILD_link);
    const AdminSettings settings = AdminSettings::load();
    const up::UpdateClient client(m_server.fetch, programPath, settings.publicKeyPem());
    m_busy = true;
    m_cancel = false;
    m_gauge->setValue(0);
    m_bytes->setText(up::bytesText(0));
    m_speed->clear();
    QElapsedTimer started;
    started.start();
    up::UpdateClient::Download d;
    offThread([&] {
        d = client.download(url, [this, &started](qint64 got, qint64 total) {
            // Measured on the worker thread, before the call is queued, so the time a call waits
            // for the window does not distort the speed.
            const qint64 ms = started.elapsed();
            // This callback runs on the worker thread, where widgets must not be touched.
            // invokeMethod() passes the block to the form's own thread, and the numbers are
            // captured by value because it runs later.
            QMetaObject::invokeMethod(this, [this, got, total, ms] {
                // An unknown total leaves the gauge alone and avoids a division by zero; the byte
                // count still moves on.
                if (total > 0) {
                    m_gauge->setRange(0, 1000);
                    // Counts in thousandths: 5,000,000 of 20,000,000 bytes gives 250. The product
                    // is formed in 64 bits, and the cast to int comes after the division, when the
                    // number is small again.
                    m_gauge->setValue(int(got * 1000 / total));
                }
                m_bytes->setText(up::bytesText(got));
                // An empty text means there is no speed to show yet, so the last one stays.
                if (const QString speed = up::speedText(got, ms); !speed.isEmpty())
                    m_speed->setText(speed);
            });
            return !m_cancel.load();
        });
    });
    m_busy = false;
    if (!d.ok) {
        say(d.message, QStringLiteral("Error"));
        m_update->setEnabled(true);
        return;
    }
    // Shows a full bar even when the total was unknown and the gauge never moved.
    m_gauge->setRange(0, 1);
    m_gauge->setValue(1);
    m_label5->setText(up::text::finished());

    up::SwapRequest swap;
    swap.program = QFileInfo(programPath).absoluteFilePath();
    swap.package = d.package;
    swap.signatureFile = d.signature;
    swap.publicKeyFile = settings.publicKeyFile;
    swap.waitPid = QCoreApplication::applicationPid();
    // The first argument is the program itself, which already travels in swap.program. Started as
    // "app --x", the program hands on just "--x".
    swap.arguments = QCoreApplication::arguments().mid(1);
    const QString helper = up::helperPath(programPath);
    // The tests run in this order so that nothing is started without an executable helper. Each
    // failure gives the same message and leaves the program running; quitting is reached only
    // after the helper has started.
    if (!QFileInfo(helper).isExecutable() || !startDetached || !startDetached(helper, up::helperArguments(swap))) {
        say(up::text::noHelper(), QStringLiteral("Error"));
        m_update->setEnabled(true);
        return;
    }
    if (quit)
        quit();
}

// QDialog leads accept() and reject() through done(), so the rules for closing stand here once.
// Returning without the base call keeps the dialog open.
void TUpdater_form::done(int result)
{
    if (m_busy) {
        // Closing during the download stops it; the form closes once it has.
        m_cancel = true;
        return;
    }
    QDialog::done(result);
    // With an announced build, closing the dialog ends the program too, after the dialog itself
    // has closed.
    if (announced() && quit)
        quit();
}

KOVIRA_REGISTER_FORM(TUpdater_form);

// ---------------------------------------------------------------- Tnews_form

Tnews_form::Tnews_form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("news_form"));
    setWindowTitle(nw::text::caption());
    auto *lay = new QVBoxLayout(this);
    auto *split = new QSplitter(Qt::Horizontal, this);
    m_grid = new QTableWidget(0, 2, split);
    m_grid->setObjectName(QStringLiteral("news_grid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Α.Α."), QStringLiteral("Ημερομηνία")});
    m_grid->verticalHeader()->setVisible(false);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    auto *right = new QWidget(split);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    m_text = new QTextBrowser(right);
    m_text->setObjectName(QStringLiteral("new_text"));
    // Otherwise a click on a link would make the browser load the target in place of the item's
    // text.
    m_text->setOpenLinks(false);
    rl->addWidget(m_text, 3);
    m_actionArea = new QWidget(right);
    auto *al = new QHBoxLayout(m_actionArea);
    al->setContentsMargins(0, 0, 0, 0);
    m_action = new QPushButton(m_actionArea);
    m_action->setObjectName(QStringLiteral("New_btn_1"));
    al->addWidget(m_action);
    al->addStretch(1);
    rl->addWidget(m_actionArea);
    m_output = new QPlainTextEdit(right);
    m_output->setObjectName(QStringLiteral("news_output"));
    m_output->setReadOnly(true);
    m_output->setVisible(false);
    rl->addWidget(m_output, 1);
    split->addWidget(m_grid);
    split->addWidget(right);
    split->setStretchFactor(1, 3);
    lay->addWidget(split, 1);

    auto *bar = new QHBoxLayout;
    // Rows run from the newest item to the oldest. The button named nextbtn goes one row down, to
    // an older item, and therefore carries the back arrow and the tooltip for the previous one;
    // prevbtn is the reverse.
    auto *next = new QPushButton(QStringLiteral("◀"), this);
    next->setObjectName(QStringLiteral("nextbtn"));
    next->setToolTip(QStringLiteral("Προηγούμενο νέο"));
    auto *prev = new QPushButton(QStringLiteral("▶"), this);
    prev->setObjectName(QStringLiteral("prevbtn"));
    prev->setToolTip(QStringLiteral("Επόμενο νέο"));
    auto *seen = new QPushButton(nw::text::seenAll(), this);
    seen->setObjectName(QStringLiteral("close_btn"));
    auto *close = new QPushButton(nw::text::close(), this);
    close->setObjectName(QStringLiteral("cxButton1"));
    bar->addWidget(next);
    bar->addWidget(prev);
    bar->addStretch(1);
    bar->addWidget(seen);
    bar->addWidget(close);
    lay->addLayout(bar);

    // The one place where a selection becomes a shown item. Code that wants another item sets the
    // current cell and leaves the rest to this signal.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row) { showItem(row); });
    connect(m_action, &QPushButton::clicked, this, &Tnews_form::runClick);
    connect(next, &QPushButton::clicked, this, &Tnews_form::nextClick);
    connect(prev, &QPushButton::clicked, this, &Tnews_form::prevClick);
    connect(seen, &QPushButton::clicked, this, &Tnews_form::seenAllClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Kept as a replaceable function. An answer other than mrYes means no, and runClick() takes an
    // empty function as no, too.
    confirmRun = [] {
        return ShowMessageBox(nw::text::runCaption(), nw::text::runBig(), nw::text::runSmall(), true, true, false,
                              QStringLiteral("Attention"))
            == mrYes;
    };
    resize(820, 520);
    // Connecting waits until the event loop runs, so the window is fully built before load() can
    // report a failure.
    QTimer::singleShot(0, this, &Tnews_form::load);
}

Tnews_form::~Tnews_form()
{
    // At shutdown the data module may already be gone, hence the test.
    if (DataModule *dm = DataModule::instance())
        dm->DisconnectNewsServer();
}

void Tnews_form::load()
{
    DataModule *dm = DataModule::instance();
    Database *main = db();
    // The items go before the rows: if removing rows changes the current cell, showItem() finds an
    // empty list and just clears the text.
    m_items.clear();
    m_grid->setRowCount(0);
    // The order matters, because the server object is asked for after the connection has
    // succeeded. The result is remembered for mayClose(), which lets the window go when there was
    // no connection.
    m_connected = dm && main && dm->ConnectNewsServer() && dm->VorlaneNewsServer();
    if (!m_connected) {
        tell(nw::text::connectionFailed(), QStringLiteral("Error"));
        showItem(-1);
        return;
    }
    // A query that throws is treated like a failed connection, and m_connected is reset so that
    // the window can still be closed.
    try {
        m_items = nw::loadItems(*dm->VorlaneNewsServer(), *main, nw::lastSeen(*main, session().User_ID));
    } catch (const std::exception &) {
        m_connected = false;
        tell(nw::text::connectionFailed(), QStringLiteral("Error"));
        showItem(-1);
        return;
    }
    // Row r shows m_items[r], and the handlers use the row as an index. Sorting the grid by itself
    // would break that.
    m_grid->setRowCount(int(m_items.size()));
    for (int r = 0; r < m_items.size(); ++r) {
        m_grid->setItem(r, 0, new QTableWidgetItem(QString::number(m_items[r].id)));
        m_grid->setItem(r, 1, new QTableWidgetItem(m_items[r].date.toString(QStringLiteral("dd/MM/yyyy"))));
    }
    // The oldest of them first.
    if (!m_items.isEmpty())
        m_grid->setCurrentCell(int(m_items.size()) - 1, 0);
    else
        showItem(-1);
}

void Tnews_form::showItem(int row)
{
    m_row = row;
    // Output belongs to the run that made it, so it disappears with each change of item.
    m_output->clear();
    m_output->setVisible(false);
    if (row < 0 || row >= m_items.size()) {
        m_text->clear();
        m_actionArea->setVisible(false);
        return;
    }
    const nw::Item &item = m_items.at(row);
    m_text->setHtml(item.text);
    m_actionArea->setVisible(item.hasAction());
    QFont f = m_action->font();
    f.setBold(true);
    // The struck-out caption marks a script that has already been run.
    f.setStrikeOut(item.executed);
    m_action->setFont(f);
    m_action->setText(item.buttonCaption());
}

void Tnews_form::runClick()
{
    if (m_row < 0 || m_row >= m_items.size())
        return;
    // A reference, because the executed flag is set on the stored item further down; showItem()
    // and later clicks read it from there.
    nw::Item &item = m_items[m_row];
    if (item.executed || item.script.isEmpty())
        return;
    if (!confirmRun || !confirmRun())
        return;
    Database *main = db();
    if (!main)
        return;
    const nw::RunOutcome r = nw::runItem(*main, session().User_ID, item, AdminSettings::load().publicKeyPem(), session().SQLPassword);
    if (!r.output.isEmpty()) {
        m_output->setPlainText(r.output);
        m_output->setVisible(true);
    }
    // A script found to have been run already is marked like one run just now, so the next click
    // stops at the test above.
    if (r.kind == nw::RunOutcome::Kind::Executed || r.kind == nw::RunOutcome::Kind::AlreadyExecuted) {
        item.executed = true;
        // showItem() redraws the button but also clears the output, so the text is saved before
        // the call and put back after it.
        const QString output = m_output->toPlainText();
        showItem(m_row);
        if (!output.isEmpty()) {
            m_output->setPlainText(output);
            m_output->setVisible(true);
        }
    }
    tell(r.message, r.kind == nw::RunOutcome::Kind::Executed ? QStringLiteral("Done") : QStringLiteral("Attention"));
}

void Tnews_form::prevClick()
{
    // Row 0, the newest item, has nothing above it, so the selection stays.
    if (m_row > 0)
        m_grid->setCurrentCell(m_row - 1, 0);
}

void Tnews_form::nextClick()
{
    Database *main = db();
    if (!main || m_row < 0 || m_row >= m_items.size())
        return;
    // Marks first and moves afterwards, because changing the cell changes m_row. The last row is
    // marked too, although there is no row to go on to.
    nw::markSeen(*main, session().User_ID, m_items[m_row].id, m_items);
    if (m_row + 1 < m_items.size())
        m_grid->setCurrentCell(m_row + 1, 0);
}

void Tnews_form::seenAllClick()
{
    Database *main = db();
    if (!main || m_row < 0 || m_row >= m_items.size())
        return;
    nw::markSeen(*main, session().User_ID, m_items[m_row].id, m_items);
}

// Decides whether the window may close and tells the user when it may not. Without a news
// connection or a database there is nothing to check, so it may.
bool Tnews_form::mayClose()
{
    Database *main = db();
    if (!m_connected || !main)
        return true;
    const int row = m_row;
    switch (nw::closeCheck(*main, session().User_ID, m_items)) {
    case nw::CloseCheck::Close:
        return true;
    case nw::CloseCheck::ObligatoryLeft:
        tell(nw::text::obligatoryLeft(), QStringLiteral("Attention"));
        break;
    case nw::CloseCheck::MarkFirst:
        tell(nw::text::markFirst(), QStringLiteral("Attention"));
        break;
    }
    // Selects again the row noted before the check, so the user is back at the same item after the
    // message.
    if (row >= 0)
        m_grid->setCurrentCell(row, 0);
    return false;
}

void Tnews_form::closeEvent(QCloseEvent *event)
{
    // close() sends a close event too, so the form's own button and the window frame both pass
    // through this check. Ignoring the event keeps the window open.
    if (!mayClose()) {
        event->ignore();
        return;
    }
    ModuleForm::closeEvent(event);
}

KOVIRA_REGISTER_FORM(Tnews_form);

} // namespace kovira
