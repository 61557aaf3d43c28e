/*
 * Serves the offline copy of the database with two windows: one edits the ini file that says where
 * the two databases are, the other refreshes the local tables from the online ones. Both use the
 * path from Workstation::offlineIniPath(), so the refresh depends on what the editor has stored.
 * The refresh window prepares itself on its first show and closes again if the file, the main
 * connection or the check fails it. Otherwise it lists the tables, and a run updates that same
 * list while the grid is repainted from it.
 */
#include "exchange/ui/OfflineForms.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Workstation.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/DbError.h"
#include "exchange/model/OfflineRefresh.h"
#include "exchange/model/OfflineSettings.h"

#include <QApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira {

using namespace exchange;

namespace {
void tell(const QString &text, const QString &icon = QStringLiteral("Attention"))
{
    ShowMessageBox(QString(), text, QString(), false, false, true, icon);
}
} // namespace

// ---- the settings editor

TcreateOfflineIni_form::TcreateOfflineIni_form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("createOfflineIni_form"));
    setWindowTitle(QStringLiteral(" Δημιουργία Offline Αρχείου Ρυθμίσεων"));
    auto *top = new QVBoxLayout(this);
    auto *offline = new QGroupBox(QStringLiteral(" Offline Database "), this);
    auto *of = new QFormLayout(offline);
    offlineServer_edit = edit(QStringLiteral("offlineServer_edit"));
    offlineDatabase_edit = edit(QStringLiteral("offlineDatabase_edit"));
    offlinelinkedOnlineServer_edit = edit(QStringLiteral("offlinelinkedOnlineServer_edit"));
    offlineSyncEvery_edit = edit(QStringLiteral("offlineSyncEvery_edit"));
    // The validator limits what is typed, not what setText puts in, so a value from the file shows
    // as it is.
    offlineSyncEvery_edit->setValidator(new QIntValidator(0, 99999, offlineSyncEvery_edit));
    // Read-only: filled from the file for information and not among the values store() collects.
    // The two fields of the Sync group work the same way.
    offlineDatabaseLastSync_edit = edit(QStringLiteral("offlineDatabaseLastSync_edit"), true);
    of->addRow(QStringLiteral("Server :"), offlineServer_edit);
    of->addRow(QStringLiteral("Database :"), offlineDatabase_edit);
    of->addRow(QStringLiteral("Linked Server :"), offlinelinkedOnlineServer_edit);
    auto *every = new QHBoxLayout;
    every->addWidget(offlineSyncEvery_edit);
    every->addWidget(new QLabel(QStringLiteral("Days"), offline));
    of->addRow(QStringLiteral("Sync Every"), every);
    of->addRow(QStringLiteral("Latest Sync :"), offlineDatabaseLastSync_edit);
    top->addWidget(offline);

    auto *online = new QGroupBox(QStringLiteral(" Online database "), this);
    auto *onf = new QFormLayout(online);
    onlineServer_edit = edit(QStringLiteral("onlineServer_edit"));
    onlineDatabase_edit = edit(QStringLiteral("onlineDatabase_edit"));
    onlineCheckIntervalMin_edit = edit(QStringLiteral("onlineCheckIntervalMin_edit"));
    onlineCheckIntervalMin_edit->setValidator(new QIntValidator(0, 99999, onlineCheckIntervalMin_edit));
    onf->addRow(QStringLiteral("Server:"), onlineServer_edit);
    onf->addRow(QStringLiteral("Database :"), onlineDatabase_edit);
    onf->addRow(QStringLiteral("Έλεγχος online (min) :"), onlineCheckIntervalMin_edit);
    top->addWidget(online);

    auto *sync = new QGroupBox(QStringLiteral(" Sync "), this);
    auto *sf = new QFormLayout(sync);
    vouchers_edit = edit(QStringLiteral("vouchers_edit"), true);
    customerstransactions_edit = edit(QStringLiteral("customerstransactions_edit"), true);
    sf->addRow(QStringLiteral("Vouchers :"), vouchers_edit);
    sf->addRow(QStringLiteral("CustomersTransactions :"), customerstransactions_edit);
    top->addWidget(sync);

    auto *bar = new ButtonBar(this);
    // Closes only after a successful save, so that after an error the typed values are still
    // there.
    connect(bar->add(QStringLiteral("store"), QStringLiteral("Δημιουργία αρχείου offline.ini")), &QPushButton::clicked, this, [this] {
        if (store())
            close();
    });
    top->addLayout(bar);

    OfflineSettings s;
    // With no file to load the fields stay empty and nothing is reported, because this form is
    // also where the file is first made.
    if (s.load(Workstation::offlineIniPath())) {
        offlineServer_edit->setText(s.offlineServer);
        offlineDatabase_edit->setText(s.offlineDatabase);
        offlinelinkedOnlineServer_edit->setText(s.linkedServer);
        offlineSyncEvery_edit->setText(s.syncEveryDays);
        offlineDatabaseLastSync_edit->setText(s.latestSync);
        onlineServer_edit->setText(s.onlineServer);
        onlineDatabase_edit->setText(s.onlineDatabase);
        onlineCheckIntervalMin_edit->setText(s.checkIntervalMin);
        vouchers_edit->setText(s.vouchersFlag);
        customerstransactions_edit->setText(s.transactionsFlag);
    }
}

// Installs the event filter as part of making the field, so eventFilter sees its keys; a field
// made without this helper would miss cardKey.
QLineEdit *TcreateOfflineIni_form::edit(const QString &name, bool readOnly)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    e->installEventFilter(this);
    return e;
}

bool TcreateOfflineIni_form::eventFilter(QObject *watched, QEvent *event)
{
    if (cardKey(watched, event, nullptr))
        return true;
    return ModuleForm::eventFilter(watched, event);
}

// Collects the editable fields into a fresh settings object and saves it to the path the
// constructor loaded from. The result tells the click handler whether to close.
bool TcreateOfflineIni_form::store()
{
    OfflineSettings s;
    s.offlineServer = offlineServer_edit->text();
    s.offlineDatabase = offlineDatabase_edit->text();
    s.linkedServer = offlinelinkedOnlineServer_edit->text();
    s.syncEveryDays = offlineSyncEvery_edit->text();
    s.onlineServer = onlineServer_edit->text();
    s.onlineDatabase = onlineDatabase_edit->text();
    s.checkIntervalMin = onlineCheckIntervalMin_edit->text();
    QString error;
    if (!s.save(Workstation::offlineIniPath(), &error)) {
        tell(error);
        return false;
    }
    tell(QStringLiteral("Διαδικασία Ολοκληρώθηκε"), QStringLiteral("Done"));
    return true;
}

// ---- the databases' header

void OfflineDatabasesHeader::build(QWidget *form, QVBoxLayout *top)
{
    auto *head = new QFormLayout;
    // The labels belong to the form passed in, which deletes them; the header just keeps pointers.
    const auto label = [form](const char *name) {
        auto *l = new QLabel(form);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    onlinedb = label("onlinedb");
    onlineVersion = label("onlineVersion");
    offlinedb = label("offlinedb");
    offlineversion = label("offlineversion");
    head->addRow(QStringLiteral("Online :"), onlinedb);
    head->addRow(QStringLiteral("Έκδοση :"), onlineVersion);
    head->addRow(QStringLiteral("Offline :"), offlinedb);
    head->addRow(QStringLiteral("Έκδοση :"), offlineversion);
    top->addLayout(head);
}

// Returns whether the two version texts are equal; both are shown in either case. Server S and
// database D from the settings appear as [S].[D].
bool OfflineDatabasesHeader::show(Database &online, Database &local, const OfflineSettings &s)
{
    onlinedb->setText(QStringLiteral("[") + online.settings().describe() + u']');
    offlinedb->setText(QStringLiteral("[") + s.offlineServer + QStringLiteral("].[") + s.offlineDatabase + u']');
    const QString onlineText = OfflineRefresh::versionText(online), localText = OfflineRefresh::versionText(local);
    onlineVersion->setText(onlineText);
    offlineversion->setText(localText);
    return onlineText == localText;
}

// ---- the refresh

TOfflineOnlineSync_form::TOfflineOnlineSync_form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("OfflineOnlineSync_form"));
    setWindowTitle(QStringLiteral(" OFFLINE - ONLINE Συγχρονισμός πινάκων"));
    auto *top = new QVBoxLayout(this);
    m_header.build(this, top);
    m_grid = new QTableWidget(0, 7, this);
    m_grid->setObjectName(QStringLiteral("onlineTableView"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("Table"), QStringLiteral("Primary"), QStringLiteral("StartTime"), QStringLiteral("EndTime"),
                                       QStringLiteral("Result"), QStringLiteral("Deleted"), QStringLiteral("Updated")});
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    m_grid->verticalHeader()->hide();
    top->addWidget(m_grid);
    auto *bar = new ButtonBar(this);
    ExecuteSync = bar->add(QStringLiteral("ExecuteSync"), QStringLiteral("Συγχρονισμός όλων των πινάκων"));
    connect(ExecuteSync, &QPushButton::clicked, this, [this] { executeSync(); });
    top->addLayout(bar);
    resize(820, 560);
}

TOfflineOnlineSync_form::~TOfflineOnlineSync_form() = default;

// The flag is set before the work, so a failed prepare() is not repeated if the form is shown
// again. A DbError from it becomes a refusal here instead of passing out through Qt's event
// handling.
void TOfflineOnlineSync_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    if (m_prepared)
        return;
    m_prepared = true;
    try {
        prepare();
    } catch (const DbError &e) {
        refuse(e.message());
    }
}

// The close waits for the event loop because this is reached from showEvent, and the show has to
// finish first.
void TOfflineOnlineSync_form::refuse(const QString &text)
{
    tell(text);
    ExecuteSync->setEnabled(false);
    QTimer::singleShot(0, this, &QWidget::close);
}

// The order matters: the settings say which local database to open, and the check needs both
// databases. A false return means refuse() has already told the user and set the close going.
bool TOfflineOnlineSync_form::prepare()
{
    const QString ini = Workstation::offlineIniPath();
    OfflineSettings s;
    if (!s.load(ini)) {
        refuse(QStringLiteral("Το αρχείο Offline.ini δεν υπάρχει."));
        return false;
    }
    DataModule *dm = DataModule::instance();
    if (!dm || !dm->hasMain()) {
        refuse(QStringLiteral("Δεν υπάρχει διαθέσιμος Server για επικοινωνία με την Online Bάση."));
        return false;
    }
    // The online database belongs to the data module and is only pointed to here.
    m_online = &dm->Varnholt();
    m_local = OfflineRefresh::openLocal(s);
    // Comes before the check, so the names and versions are filled in when a refusal message
    // appears.
    m_header.show(*m_online, *m_local, s);
    OfflineRefresh refresh(*m_online, *m_local);
    if (const auto refusal = refresh.check(ini); refusal != OfflineRefresh::Refusal::None) {
        refuse(OfflineRefresh::text(refusal));
        return false;
    }
    // Row i of the grid is entry i of m_tables. paintRow and the run's callback rely on this, so
    // neither side may be sorted or filtered alone.
    m_tables = refresh.tables();
    m_grid->setRowCount(int(m_tables.size()));
    for (int i = 0; i < m_tables.size(); ++i)
        paintRow(i);
    m_grid->resizeColumnsToContents();
    return true;
}

// An empty result marks a table not yet run: light blue, with the counts blank rather than 0.
// "Done" gives green and another result red, both with white text, so a finished table with 3
// deleted and 12 updated shows those numbers on green.
void TOfflineOnlineSync_form::paintRow(int row)
{
    const RefreshTable &t = m_tables[row];
    const QStringList cells{t.name,
                            t.key,
                            t.started.isValid() ? t.started.toString(QStringLiteral("HH:mm:ss")) : QString(),
                            t.ended.isValid() ? t.ended.toString(QStringLiteral("HH:mm:ss")) : QString(),
                            t.result,
                            t.result.isEmpty() ? QString() : QString::number(t.deleted),
                            t.result.isEmpty() ? QString() : QString::number(t.updated)};
    const QColor colour = t.result.isEmpty() ? QColor(166, 202, 240) : t.result == QLatin1String("Done") ? QColor(0, 128, 0) : QColor(255, 0, 0);
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells[c]);
        item->setBackground(colour);
        if (!t.result.isEmpty())
            item->setForeground(Qt::white);
        // The table owns its items and deletes the one it replaces, so a row can be painted
        // repeatedly.
        m_grid->setItem(row, c, item);
    }
}

// Returns the error count from run(). 0 also comes back when nothing was run, because a database
// is not open or the check refused, so it does not prove a refresh took place.
int TOfflineOnlineSync_form::executeSync()
{
    if (!m_online || !m_local)
        return 0;
    const QString ini = Workstation::offlineIniPath();
    OfflineRefresh refresh(*m_online, *m_local);
    // Offline work may have been stored since the form opened.
    if (const auto refusal = refresh.check(ini); refusal != OfflineRefresh::Refusal::None) {
        tell(OfflineRefresh::text(refusal));
        return 0;
    }
    ExecuteSync->setEnabled(false);
    // run() works on m_tables itself and passes the row, so paintRow finds the current values
    // there. processEvents lets the window repaint during the blocking run, while clicks and keys
    // are held back; with the button off, no second run starts inside this one.
    const int errors = refresh.run(m_tables, ini, [this](int row) {
        paintRow(row);
        m_grid->selectRow(row);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    for (int i = 0; i < m_tables.size(); ++i)
        paintRow(i);
    ExecuteSync->setEnabled(true);
    if (errors > 0)
        tell(QStringLiteral("Υπήρξαν %1 σφάλματα, παρακαλώ επικοινωνήστε με τον Διαχειριστή Συστήματος.").arg(errors), QStringLiteral("Error"));
    // Follows the error message too, so a run with 2 errors shows two boxes.
    tell(QStringLiteral("Τέλος διαδικασίας."), QStringLiteral("Done"));
    return errors;
}

KOVIRA_REGISTER_FORM(TcreateOfflineIni_form);
KOVIRA_REGISTER_FORM(TOfflineOnlineSync_form);

} // namespace kovira
