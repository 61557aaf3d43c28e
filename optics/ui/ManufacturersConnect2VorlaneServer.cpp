/*
 * Lets a user link a company's local manufacturers and types to those of a central catalogue, then
 * refresh the local data from it. On first show the window opens its own catalogue connection and
 * fills the local and central grids; a link typed in a local grid, or set by the connect button,
 * passes through typedLink, which checks and stores it. A run works in CatalogueRunThread on two
 * further connections and reports by signals, and finishRun collects its results once the thread
 * has ended. m_filter narrows the central grids, the automatic matching and the run; empty means
 * no limit.
 */
#include "optics/ui/ManufacturersConnect2VorlaneServer.h"

#include "core/model/rights/Rights.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "database/Database.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace optics;

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }
// Serves both as the window's object name and as the key under which the user's rights are loaded
// before a deletion, so the two must stay the same.
const char *kFormName = "TManufacturersConnect2VorlaneServer_form";
QString statsCaption() { return s(" Στατιστικά συγχρονισμού δεδομένων "); }

QTableWidget *grid(QWidget *parent, const char *name, const QStringList &headers, bool multi)
{
    auto *g = new QTableWidget(0, int(headers.size()), parent);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->hide();
    return g;
}

QTableWidgetItem *cell(const QVariant &v, bool editable = false)
{
    auto *item = new QTableWidgetItem(v.isNull() ? QString() : v.toString());
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// Expects the record's key in the first column of the query. The key is also kept as a number
// under Qt::UserRole, so that keyOf need not parse the displayed text. editable is the zero-based
// column the user may type in; -1 leaves the whole grid read-only.
void fill(QTableWidget *g, QSqlQuery &q, int columns, int editable = -1)
{
    g->setRowCount(0);
    while (q.next()) {
        const int row = g->rowCount();
        g->insertRow(row);
        for (int c = 0; c < columns; ++c)
            g->setItem(row, c, cell(q.value(c), c == editable));
        g->item(row, 0)->setData(Qt::UserRole, q.value(0).toLongLong());
    }
    g->resizeColumnsToContents();
}

// Returns 0 for a negative row or a missing cell, so 0 means no record.
qint64 keyOf(QTableWidget *g, int row)
{
    const QTableWidgetItem *item = row >= 0 ? g->item(row, 0) : nullptr;
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

QList<int> selectedRows(QTableWidget *g)
{
    QList<int> rows;
    for (const QModelIndex &i : g->selectionModel()->selectedRows())
        rows << i.row();
    return rows;
}
} // namespace

namespace optics {
CatalogueRunThread::CatalogueRunThread(ConnectionSettings local, ConnectionSettings central, qint64 company, QList<qint64> filter, bool prices,
                                       QObject *parent)
    : QThread(parent), m_local(std::move(local)), m_central(std::move(central)), m_company(company), m_filter(std::move(filter)), m_prices(prices)
{
    setObjectName(QStringLiteral("CatalogueRunThread"));
}

// Runs in the new thread and opens both connections there, because a Qt SQL connection may be used
// only in the thread that created it. A step that reports itself not done does not stop the ones
// after it; a DbError ends the run and leaves its text in failure, with the steps finished before
// it still in the list.
void CatalogueRunThread::run()
{
    try {
        auto local = Database::open(m_local);
        auto central = DataModule::openCatalogue(m_central);
        CatalogueSync sync(*local, *central, m_company);
        sync.filter = m_filter;
        // Every row would flood the window's queue; a few hundred updates show the same.
        qint64 every = 1;
        sync.onStep = [&](const QString &title, qint64 total) {
            // A total of 50000 gives 250, so 200 updates are sent; a total of 150 gives 0, which
            // the lower bound raises to 1, so each row is reported and the modulo below never
            // divides by zero.
            every = std::max<qint64>(1, total / 200);
            emit stepStarted(title, total);
        };
        sync.onProgress = [&](qint64 processed) {
            if (processed % every == 0)
                emit rowDone(processed);
        };
        // Records the result for finishRun and tells the window at once, so the check list follows
        // the run while the full list waits for its end.
        const auto step = [&](CatalogueStep st) {
            steps << st;
            emit stepEnded(st.title, st.done);
        };
        step(sync.manufacturers());
        step(sync.types());
        // Read after the types step, whose count of new types decides in finishRun whether the
        // user is offered the manufacturers form.
        insertedTypes = sync.insertedTypes();
        if (m_prices)
            for (GlsTable t : catalogueTables())
                step(sync.priceList(t));
    } catch (const DbError &e) {
        failure = DataModule::catalogueError(e);
    }
}
} // namespace optics

// Without a main database m_db stays null and the window is still built; showEvent then reports
// the missing connection and closes it.
TManufacturersConnect2VorlaneServer_form::TManufacturersConnect2VorlaneServer_form(QWidget *parent) : ModuleForm(parent)
{
    DataModule *dm = DataModule::instance();
    m_db = dm && dm->hasMain() ? &dm->Varnholt() : nullptr;
    m_session = Session::current();
    say = [this](const QString &text) { QMessageBox::information(this, windowTitle(), text); };
    build();
}

// Destroying a QThread that is still running aborts the program, so the destructor blocks until
// the run has ended. The thread has no parent, which leaves its deletion to this class.
TManufacturersConnect2VorlaneServer_form::~TManufacturersConnect2VorlaneServer_form()
{
    if (m_run) {
        m_run->wait();
        delete m_run;
    }
}

void TManufacturersConnect2VorlaneServer_form::build()
{
    setObjectName(QLatin1String(kFormName));
    setWindowTitle(s(" Συγχρονισμός Τιμοκαταλόγων με Vorlane Server"));
    // An accepted close also deletes the window, so a pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *main = new QVBoxLayout(this);
    auto *title = new QLabel(s(" Συγχρονισμός και σύνδεση κατασκευστών-τύπων με Vorlane Server"), this);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    title->setFont(f);
    main->addWidget(title);
    auto *note = new QLabel(s("Για να ανανεώνονται επιτυχώς οι κατασκευαστές, οι τύποι τους και οι τιμοκατάλογοι είναι απαραίτητο (μόνο την πρώτη φορά)"
                              " να συνδέσετε τους παλαιούς τύπους με αυτούς των Vorlane Servers."),
                            this);
    note->setWordWrap(true);
    main->addWidget(note);

    auto *lists = new QHBoxLayout;
    auto *localBox = new QGroupBox(s(" Δεδομένα Εγκατάστασης "), this);
    auto *lv = new QVBoxLayout(localBox);
    m_localTabs = new QTabWidget(localBox);
    m_localMakers = grid(m_localTabs, "ManufacturersTableView", {s("Α.Α."), s("Επωνυμία"), s("Α.Α SRV")}, false);
    // The link column comes last, at index 5 here and 2 in the manufacturers grid. Those numbers
    // recur in reloadLocal, the itemChanged handlers, typedLink and ConnectClick, and have to
    // change together with the headers.
    m_localTypes = grid(m_localTabs, "ManufacturersTypesTableView", {s("Α.Α."), s("Κατασκευαστής"), s("Τύπος"), s("Κατηγορία"), s("Δ.Δ."), s("Α.Α SRV")}, false);
    m_localTabs->addTab(m_localMakers, s("Κατασκευαστές"));
    m_localTabs->addTab(m_localTypes, s("Τύποι"));
    lv->addWidget(m_localTabs);
    m_clear = new QPushButton(s("Καθαρισμός Τιμοκαταλόγων ΟΦ"), localBox);
    m_clear->setObjectName(QStringLiteral("ClearAllLocalGls_btn"));
    lv->addWidget(m_clear);
    lists->addWidget(localBox);

    auto *centralBox = new QGroupBox(s(" Δεδομένα Vorlane Servers "), this);
    auto *cv = new QVBoxLayout(centralBox);
    m_centralTabs = new QTabWidget(centralBox);
    m_centralMakers = grid(m_centralTabs, "ManufacturersServerTableView", {s("Α.Α."), s("Επωνυμία")}, true);
    m_centralTypes = grid(m_centralTabs, "ManufacturersTypesServerTableView", {s("Α.Α."), s("Κατασκευαστής"), s("Τύπος"), s("Κατηγορία"), s("Δ.Δ.")}, false);
    m_centralMakers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_centralTypes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Both tab widgets hold manufacturers at index 0 and types at index 1. ConnectClick compares
    // the indexes and takes 1 for types, so the order must match on both sides.
    m_centralTabs->addTab(m_centralMakers, s("Κατασκευαστές"));
    m_centralTabs->addTab(m_centralTypes, s("Τύποι"));
    cv->addWidget(m_centralTabs);
    lists->addWidget(centralBox);
    main->addLayout(lists, 1);

    auto *linkBar = new QHBoxLayout;
    m_connect = new QPushButton(s("Σύνδεση επιλεγμένου Εγκατάστασης με Vorlane Server"), this);
    m_connect->setObjectName(QStringLiteral("Connect"));
    m_autoConnect = new QPushButton(s("Αυτόματο ταίριασμα Κατασκευαστών - Τύπων"), this);
    m_autoConnect->setObjectName(QStringLiteral("AutoConnect"));
    linkBar->addWidget(m_connect);
    linkBar->addWidget(m_autoConnect);
    linkBar->addStretch();
    main->addLayout(linkBar);

    m_stats = new QGroupBox(statsCaption(), this);
    auto *sv = new QHBoxLayout(m_stats);
    auto *counts = new QVBoxLayout;
    m_progress = new QProgressBar(m_stats);
    m_progress->setTextVisible(false);
    m_total = new QLabel(m_stats);
    m_done = new QLabel(m_stats);
    counts->addWidget(m_progress);
    counts->addWidget(m_total);
    counts->addWidget(m_done);
    counts->addStretch();
    sv->addLayout(counts, 1);
    m_checks = new QListWidget(m_stats);
    m_checks->setObjectName(QStringLiteral("CheckList"));
    m_checks->setFlow(QListView::TopToBottom);
    m_checks->setWrapping(true);
    m_checks->setResizeMode(QListView::Adjust);
    m_checks->setMinimumHeight(120);
    sv->addWidget(m_checks, 2);
    main->addWidget(m_stats);

    auto *bottom = new QHBoxLayout;
    m_updateAll = new QPushButton(s(" Εκκίνηση διαδικασίας συγχρονισμού δεδομένων"), this);
    m_updateAll->setObjectName(QStringLiteral("UpdateAll"));
    m_syncGls = new QCheckBox(s("Ανανέωση τιμοκαταλόγων φακών"), this);
    m_syncGls->setObjectName(QStringLiteral("SyncGls"));
    m_close = new QPushButton(s("Κλείσιμο"), this);
    m_close->setObjectName(QStringLiteral("close_btn"));
    bottom->addWidget(m_updateAll);
    bottom->addWidget(m_syncGls);
    bottom->addStretch();
    bottom->addWidget(m_close);
    main->addLayout(bottom);
    resetStats();

    connect(m_updateAll, &QPushButton::clicked, this, &TManufacturersConnect2VorlaneServer_form::UpdateAllClick);
    connect(m_clear, &QPushButton::clicked, this, &TManufacturersConnect2VorlaneServer_form::ClearAllLocalGls_btnClick);
    connect(m_connect, &QPushButton::clicked, this, &TManufacturersConnect2VorlaneServer_form::ConnectClick);
    connect(m_autoConnect, &QPushButton::clicked, this, &TManufacturersConnect2VorlaneServer_form::AutoConnectClick);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // Reacts only to the link column and only outside a reload. Text set by code counts as typed
    // too, and ConnectClick relies on that to store its link.
    connect(m_localMakers, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *i) {
        if (!m_filling && i->column() == 2)
            typedLink(m_localMakers, i->row(), false);
    });
    connect(m_localTypes, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *i) {
        if (!m_filling && i->column() == 5)
            typedLink(m_localTypes, i->row(), true);
    });
    m_centralMakers->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_centralMakers, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        QAction *limit = menu.addAction(s("Περιορισμός στα επιλεγμένα"));
        limit->setObjectName(QStringLiteral("limit"));
        limit->setToolTip(limit->text());
        QAction *all = menu.addAction(s("Εμφάνιση όλων"));
        all->setObjectName(QStringLiteral("all"));
        all->setToolTip(all->text());
        connect(limit, &QAction::triggered, this, &TManufacturersConnect2VorlaneServer_form::limitClick);
        connect(all, &QAction::triggered, this, &TManufacturersConnect2VorlaneServer_form::allClick);
        // For a scroll area the requested position is in viewport coordinates, hence the mapping
        // through the viewport. exec blocks until the menu closes, so the menu can live on the
        // stack.
        menu.exec(m_centralMakers->viewport()->mapToGlobal(at));
    });
    resize(1100, 720);
}

// Qt sends a show event again when a hidden window is shown once more, so m_opened limits the
// connecting and loading to the first one.
void TManufacturersConnect2VorlaneServer_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    // Without a session, or with Program_ID 1, the price list controls are hidden. UpdateAllClick
    // tests the visibility of the check box as well, so a hidden one can't add price lists to a
    // run.
    const bool full = m_session && m_session->Program_ID != 1;
    m_syncGls->setVisible(full);
    m_clear->setVisible(full);
    // A connection of the window's own: two windows open at once never share, nor close,
    // each other's.
    DataModule *dm = DataModule::instance();
    QString cause;
    try {
        if (m_db && m_session && dm)
            m_ownCentral = DataModule::openCatalogue(dm->catalogueSettings());
    } catch (const DbError &e) {
        cause = DataModule::catalogueError(e);
    }
    // Covers a failed connection as well as a missing main database, session or data module; only
    // the first has a cause to append to the message.
    if (!m_ownCentral) {
        say(s("Η σύνδεση με τον Vorlane Server δεν ολοκληρώθηκε,\nΠαρακαλώ ελέγξτε τις παραμέτρους και προσπαθήστε ξανά.")
            + (cause.isEmpty() ? QString() : QStringLiteral("\n\n") + cause));
        // Queued, so that the close, and the deletion that follows it, happen after this show
        // event has returned.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    m_central = m_ownCentral.get();
    reloadLocal();
    reloadCentral();
}

void TManufacturersConnect2VorlaneServer_form::closeEvent(QCloseEvent *event)
{
    if (m_run) {
        event->ignore(); // the run's transaction ends with its step; closing waits for it
        return;
    }
    // m_central only points into m_ownCentral, so it is cleared before the connection it refers to
    // is destroyed.
    m_central = nullptr;
    m_ownCentral.reset();
    ModuleForm::closeEvent(event);
}

// Escape goes through close() and so through closeEvent, which still refuses while a run is
// active. Down and Up move the focus to the next and previous control, but only when the focused
// control has not used the key itself.
void TManufacturersConnect2VorlaneServer_form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        focusNextPrevChild(event->key() == Qt::Key_Down);
        return;
    }
    ModuleForm::keyPressEvent(event);
}

void TManufacturersConnect2VorlaneServer_form::reloadLocal()
{
    if (!m_db || !m_session)
        return;
    // While this is set the itemChanged handlers ignore changes; otherwise the values loaded into
    // the link columns would be taken for typed ones, checked against the catalogue and written
    // back.
    m_filling = true;
    const Binds co{{QStringLiteral("c"), m_session->Company_ID}};
    fill(m_localMakers,
         m_db->exec(QStringLiteral("SELECT manufacturer_id, manufacturer_name, manufacturer_SRV_id FROM ProductsManufacturers"
                                   " WHERE manufacturer_company_id = :c ORDER BY manufacturer_name"),
                    co),
         3, 2);
    fill(m_localTypes,
         m_db->exec(QStringLiteral("SELECT t.ManufacturerType_id, m.manufacturer_name, t.ManufacturerType_Title, t.ManufacturerType_Category,"
                                   " t.ManufacturerType_diathlash, t.ManufacturerType_SRV_id FROM ProductsManufacturersTypes t JOIN ProductsManufacturers m"
                                   " ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id WHERE m.manufacturer_company_id = :c"
                                   " ORDER BY m.manufacturer_name, t.ManufacturerType_Title"),
                    co),
         6, 5);
    m_filling = false;
}

// Fills both central grids with the same limit, so the types shown belong to the manufacturers
// shown. A database error is reported here and not passed on to the caller.
void TManufacturersConnect2VorlaneServer_form::reloadCentral()
{
    if (!m_central || !m_session)
        return;
    QStringList ids;
    for (qint64 id : m_filter)
        ids << QString::number(id);
    // The ids are whole numbers turned into text, so they can stand in the SQL directly: 4 and 9
    // give IN (4,9). With no ids the condition is left out, because an empty IN list is not valid
    // in common SQL dialects.
    const QString scope = ids.isEmpty() ? QString() : QStringLiteral(" AND m.Manufacturer_id IN (%1)").arg(ids.join(u','));
    const Binds co{{QStringLiteral("c"), m_session->Company_ID}};
    try {
        fill(m_centralMakers,
             m_central->exec(QStringLiteral("SELECT m.Manufacturer_id, m.Manufacturer_name FROM ProductsManufacturers m WHERE m.Manufacturer_Company_ID = :c") + scope
                                 + QStringLiteral(" ORDER BY m.Manufacturer_name"),
                             co),
             2);
        fill(m_centralTypes,
             m_central->exec(QStringLiteral("SELECT t.ManufacturerType_id, m.Manufacturer_name, t.ManufacturerType_Title, t.ManufacturerType_Category,"
                                            " t.ManufacturerType_Diathlash FROM ProductsManufacturersTypes t JOIN ProductsManufacturers m"
                                            " ON m.Manufacturer_id = t.ManufacturerType_ProductManufacturer_id WHERE m.Manufacturer_Company_ID = :c")
                                 + scope + QStringLiteral(" ORDER BY m.Manufacturer_name, t.ManufacturerType_Title"),
                             co),
             5);
    } catch (const DbError &e) {
        say(e.message());
    }
}

// Stores the link now shown in the given row of a local grid, or puts the stored one back if the
// text is no number or names no catalogue record of the company. row must be an existing row,
// since its link cell is read without a check.
void TManufacturersConnect2VorlaneServer_form::typedLink(QTableWidget *g, int row, bool type)
{
    const qint64 id = keyOf(g, row);
    const QString text = g->item(row, type ? 5 : 2)->text().trimmed();
    bool ok = true;
    // Empty text, like a typed 0, removes the link. Text such as 12a also converts to 0, but
    // clears ok and is therefore refused below instead of removing the link.
    const qint64 srv = text.isEmpty() ? 0 : text.toLongLong(&ok);
    if (!ok || (srv != 0 && !(m_central && centralKeyExists(*m_central, m_session->Company_ID, type, srv)))) {
        say(s("Δεν υπάρχει εγγραφή του Vorlane Server με Α.Α. %1.").arg(text));
        reloadLocal();
        return;
    }
    // A typed null makes the column NULL; binding the 0 itself would store a link to a record
    // numbered 0.
    const QVariant value = srv == 0 ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(srv);
    const Binds b{{QStringLiteral("s"), value}, {QStringLiteral("id"), id}, {QStringLiteral("c"), m_session->Company_ID}};
    // The company is part of both conditions, so a row of another company is never changed. A type
    // is matched to its company through its manufacturer, hence the subquery.
    if (type)
        m_db->exec(QStringLiteral("UPDATE ProductsManufacturersTypes SET ManufacturerType_SRV_id = :s WHERE ManufacturerType_id = :id"
                                  " AND ManufacturerType_ProductManufacturer_id IN (SELECT manufacturer_id FROM ProductsManufacturers WHERE manufacturer_company_id = :c)"),
                   b);
    else
        m_db->exec(QStringLiteral("UPDATE ProductsManufacturers SET manufacturer_SRV_id = :s WHERE manufacturer_id = :id AND manufacturer_company_id = :c"), b);
}

void TManufacturersConnect2VorlaneServer_form::resetStats()
{
    m_total->setText(s("Συνολικές Εγγραφές : 0"));
    m_done->setText(s("Επεξεργασμένες Εγγραφές : 0"));
    // A range of 0 to 0 would turn the bar into Qt's moving busy indicator, so an idle bar gets a
    // maximum of 1.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
}

// The tab widgets are disabled too, which blocks typed links and the filter menu during a run. The
// window frame can still ask to close, and closeEvent handles that.
void TManufacturersConnect2VorlaneServer_form::setBusy(bool busy)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_updateAll, m_clear, m_connect, m_autoConnect, m_close, m_syncGls, m_localTabs, m_centralTabs})
        w->setEnabled(!busy);
}

void TManufacturersConnect2VorlaneServer_form::UpdateAllClick()
{
    if (m_run || !m_central)
        return;
    if (ShowMessageBox(s(" Συγχρονισμός με Vorlane Server"), s("Επιθυμείτε να ξεκινήσει ο συγχρονισμός;"),
                       s("Θα ανανεωθούν οι κατασκευαστές και οι τύποι τους από τον Vorlane Server."), true, true, false, QStringLiteral("Next"))
        != mrYes)
        return;
    setBusy(true);
    // The thread gets copies of the settings and opens its own connections from them, so the
    // window's two stay in this thread. A non-null m_run marks the run as active for closeEvent,
    // running() and the buttons until finishRun clears it.
    m_run = new CatalogueRunThread(m_db->settings(), m_central->settings(), m_session->Company_ID, m_filter, m_syncGls->isChecked() && m_syncGls->isVisible());
    // The signals are emitted in the worker thread while the window lives in the GUI thread, so Qt
    // queues these handlers and they may touch widgets.
    connect(m_run, &CatalogueRunThread::stepStarted, this, [this](const QString &title, qint64 total) {
        auto *item = new QListWidgetItem(title, m_checks);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // Double spaces are reduced in a copy only; the list item keeps the exact title, which the
        // stepEnded handler compares.
        m_stats->setTitle(QStringLiteral(" Στατιστικά συγχρονισμού δεδομένων [%1]").arg(QString(title).replace(QStringLiteral("  "), QStringLiteral(" "))));
        m_total->setText(s("Συνολικές Εγγραφές : ") + QString::number(total));
        // A step with no rows still gets a maximum of 1, which avoids the busy indicator.
        m_progress->setRange(0, int(std::max<qint64>(total, 1)));
        m_progress->setValue(0);
    });
    connect(m_run, &CatalogueRunThread::rowDone, this, [this](qint64 n) {
        m_done->setText(s("Επεξεργασμένες Εγγραφές : ") + QString::number(n));
        m_progress->setValue(int(n));
    });
    connect(m_run, &CatalogueRunThread::stepEnded, this, [this](const QString &title, bool done) {
        // Only the newest item can belong to the step that just ended. If that step never
        // announced itself, the title differs and the item of an earlier step keeps its state.
        if (m_checks->count() > 0 && m_checks->item(m_checks->count() - 1)->text() == title)
            m_checks->item(m_checks->count() - 1)->setCheckState(done ? Qt::Checked : Qt::Unchecked);
        resetStats();
    });
    // Queued behind the progress signals already sent to this window, so the last stepEnded is
    // handled before finishRun deletes the thread object.
    connect(m_run, &QThread::finished, this, &TManufacturersConnect2VorlaneServer_form::finishRun, Qt::QueuedConnection);
    m_run->start();
}

// Takes over the results, releases the thread and tells the user how the run went. Each path ends
// with runFinished, emitted after the message has been answered.
void TManufacturersConnect2VorlaneServer_form::finishRun()
{
    CatalogueRunThread *run = m_run;
    m_run = nullptr;
    // finished is emitted shortly before the thread really ends; wait() closes that gap, so the
    // results can be read without a lock and the object deleted.
    run->wait();
    const QList<CatalogueStep> steps = run->steps;
    const qint64 inserted = run->insertedTypes;
    const QString failure = run->failure;
    delete run;
    setBusy(false);
    resetStats();
    m_stats->setTitle(statsCaption());
    // Reloaded even after a failure, since steps that ended before it may already have changed
    // local rows.
    reloadLocal();
    if (!failure.isEmpty()) {
        say(failure);
        emit runFinished();
        return;
    }
    QStringList done, stopped;
    for (const CatalogueStep &st : steps) {
        // Rows left alone because they belong to another company are added to the title of a
        // finished step; a stopped step is listed with its reason instead.
        if (st.done)
            done << (st.skipped > 0 ? s("%1 (%2 εγγραφές άλλης εταιρείας δεν άλλαξαν)").arg(st.title).arg(st.skipped) : st.title);
        else
            stopped << st.title + QStringLiteral(": ") + messageLines(st.reason);
    }
    const QString detail = s("Ολοκληρώθηκαν: ") + done.join(QStringLiteral(", "))
                           + (stopped.isEmpty() ? QString() : s("\nΣταμάτησαν:\n") + stopped.join(u'\n'));
    // A stopped step takes precedence over new types: the error box is shown and the manufacturers
    // form is not offered, even if inserted is above 0.
    if (!stopped.isEmpty()) {
        ShowMessageBox(s(" Συγχρονισμός Ελλιπής"), s("Κάποια βήματα δεν ολοκληρώθηκαν."), detail, false, false, true, QStringLiteral("Error"));
    } else if (inserted == 0) {
        ShowMessageBox(s(" Συγχρονισμός Επιτυχής"), s("Η διαδικασία ολοκληρώθηκε επιτυχώς,"),
                       s("Οι νέες εγγραφές δημιουργήθηκαν και οι παλαιότερες ανανεώθηκαν όπου κρίθηκε αναγκαίο.\n") + detail, false, false, true,
                       QStringLiteral("Done"));
    } else if (ShowMessageBox(s(" Συγχρονισμός Επιτυχής - ΝΕΟΙ ΤΥΠΟΙ"), s("Μπορείτε να δείτε τους νέους τύπους."), s("Επιλέξτε [Ναι] για καρτέλα Κατασκευαστών"),
                              true, true, false, QStringLiteral("Attention"))
               == mrYes) {
        if (QWidget *form = FormRegistry::global().create(QStringLiteral("Tmanufacturers_form"), nullptr))
            FormWindows::showInArea(form, this);
    }
    emit runFinished();
}

void TManufacturersConnect2VorlaneServer_form::ClearAllLocalGls_btnClick()
{
    if (m_run || !m_db || !m_session)
        return;
    FormRights rights;
    // The rights are read from the database at each click, before anything is counted or asked, so
    // a change to them takes effect without reopening the window.
    rights.apply(LoadFormRights(*m_db, m_session->User_ID, QLatin1String(kFormName)));
    if (!rights.Security_Delete) {
        say(s("Δεν έχετε δικαίωμα για αυτή την ενέργεια."));
        return;
    }
    // Counted before the question so that the user sees how many rows the deletion concerns.
    const qint64 n = countCatalogueRows(*m_db, m_session->Company_ID);
    if (ShowMessageBox(s(" Διαγραφή τοπικών τιμοκαταλόγων"), s("Η διαδικασία είναι μη αναστρέψιμη."),
                       s("Θα διαγραφούν %1 εγγραφές τιμοκαταλόγων.\nθα πρέπει να εκτελέσετε συγχρονισμό δεδομένων μετά το πέρας της διαγραφής.").arg(n), true,
                       true, false, QStringLiteral("Next"))
        != mrYes)
        return;
    try {
        clearCatalogueRows(*m_db, m_session->Company_ID);
    } catch (const DbError &e) {
        say(e.message());
    }
}

// Links one local record to one central record of the same kind. With different tabs open, or
// without exactly one row selected on each side, it returns without a message.
void TManufacturersConnect2VorlaneServer_form::ConnectClick()
{
    const bool types = m_localTabs->currentIndex() == 1;
    if (m_localTabs->currentIndex() != m_centralTabs->currentIndex())
        return;
    QTableWidget *local = types ? m_localTypes : m_localMakers;
    QTableWidget *central = types ? m_centralTypes : m_centralMakers;
    const QList<int> l = selectedRows(local), c = selectedRows(central);
    // The central manufacturers grid allows several rows to be selected, for the filter menu, so
    // the count has to be checked here.
    if (l.size() != 1 || c.size() != 1)
        return;
    if (ShowMessageBox(s(" Σύνδεση με Vorlane Server"), s("Επιθυμείτε να συνεχίσετε  ;"), s("Θα συνδεθεί η επιλεγμένη εγγραφή με την αντίστοιχη του Server."), true,
                       true, false, QStringLiteral("Attention"))
        != mrYes)
        return;
    // setText raises itemChanged before it returns, so typedLink has checked and stored the link
    // by the time the grid is reloaded below.
    local->item(l.first(), types ? 5 : 2)->setText(QString::number(keyOf(central, c.first()))); // stored by typedLink
    reloadLocal();
}

void TManufacturersConnect2VorlaneServer_form::AutoConnectClick()
{
    if (!m_central)
        return;
    if (ShowMessageBox(s(" Αυτόματη Σύνδεση με Vorlane Server"), s("Επιθυμείτε να συνεχίσετε  ;"),
                       s("Θα συνδεθούν αυτόματα οι εγγραφές με τις αντίστοιχες του Server."), true, true, false, QStringLiteral("Attention"))
        == mrYes) {
        try {
            // The current filter applies here as well, so after a limit only the chosen catalogue
            // manufacturers are offered for matching. Ambiguous records come back as a list, shown
            // after the new links are on screen.
            const AutoMatch r = autoMatchCatalogue(*m_db, *m_central, m_session->Company_ID, m_filter);
            reloadLocal();
            if (!r.ambiguous.isEmpty())
                say(s("Δεν συνδέθηκαν, γιατί ταιριάζουν σε περισσότερες από μία εγγραφές της εγκατάστασης:\n") + r.ambiguous.join(u'\n'));
        } catch (const DbError &e) {
            say(e.message());
        }
    }
    m_stats->setTitle(statsCaption());
}

// Replaces the filter with the selected manufacturers and does not add to it. The choice affects
// more than the display: the next run and the automatic matching use the same list.
void TManufacturersConnect2VorlaneServer_form::limitClick()
{
    QList<qint64> chosen;
    for (int row : selectedRows(m_centralMakers))
        chosen << keyOf(m_centralMakers, row);
    // An empty filter means all manufacturers, so accepting an empty selection would widen the
    // scope instead of narrowing it.
    if (chosen.isEmpty()) {
        say(s("Δεν έχετε επιλέξει κατασκευαστές."));
        return;
    }
    m_filter = chosen;
    reloadCentral();
}

void TManufacturersConnect2VorlaneServer_form::allClick()
{
    m_filter.clear();
    reloadCentral();
}

KOVIRA_REGISTER_FORM(TManufacturersConnect2VorlaneServer_form);

} // namespace kovira
