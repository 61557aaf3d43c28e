/*
 * Window for searching gift certificates, changing or deleting the found rows, and issuing new
 * ones in bulk. Criteria from the first tab go to m_list, whose model feeds the grid on the
 * results tab; that tab stays disabled until a search finds rows. A typed row is kept as pending
 * under m_lastRow and is stored by storePending, which runs before the operations that replace or
 * act on the rows. The bulk issue runs in a thread, m_run, and while it is set the window refuses
 * to close or to start another. Without a database or session m_list stays null and the window
 * opens empty.
 */
#include "finance/ui/TGiftsCerts_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "finance/procedures/GiftCerts.h"
#include "core/ui/frame/FormFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using criteria::dateEdit;
using criteria::dateOf;

namespace {

// Greek captions are UTF-8 bytes in the source and need this; object names are plain ASCII and go
// through QLatin1String.
QString u8(const char *t) { return QString::fromUtf8(t); }
// The same name is used to store and to restore the grid layout, so a change here loses touch with
// layouts already saved.
const QString kLayout = QStringLiteral("GiftsCerts");

QPushButton *button(QWidget *parent, QBoxLayout *l, const char *name, const char *text)
{
    QPushButton *b = namedButton(parent, QLatin1String(name), u8(text));
    l->addWidget(b);
    return b;
}

} // namespace

// Either pointer may end up null here; init() then makes no list.
TGiftsCerts_form::TGiftsCerts_form(QWidget *parent) : ModuleForm(parent)
{
    DataModule *dm = DataModule::instance();
    m_db = dm && dm->hasMain() ? &dm->Varnholt() : nullptr;
    m_session = Session::current();
    init();
}

// Keeps pointers to both arguments, so the database and the session must outlive the form.
TGiftsCerts_form::TGiftsCerts_form(Database &db, Session &session, QWidget *parent) : ModuleForm(parent), m_db(&db), m_session(&session)
{
    init();
}

// The signals are cut first so that no handler runs on a form being destroyed. The wait is needed
// because the thread object is a child of the form, and destroying a running QThread aborts the
// program.
TGiftsCerts_form::~TGiftsCerts_form()
{
    if (m_run) {
        m_run->disconnect(this);
        m_run->wait();
    }
    // m_list is a member and goes before the child widgets do, so the grid must let go of its
    // model first.
    if (m_grid)
        m_grid->setModel(nullptr);
}

void TGiftsCerts_form::init()
{
    setObjectName(QStringLiteral("GiftsCerts_form"));
    setWindowTitle(u8(" Διαχείριση Δωροεπιταγών"));
    dialogs.confirm = [this](const QString &q) {
        return ShowMessageBox(windowTitle(), q, QString(), true, true, false, QStringLiteral("Attention")) == mrYes;
    };
    dialogs.tell = [this](const QString &t) { ShowMessageBox(windowTitle(), windowTitle().trimmed(), t, false, false, true, QStringLiteral("Next")); };
    // The list has to exist before build(), which connects the grid and its signals to the list's
    // model.
    if (m_db && m_session)
        m_list = std::make_unique<giftcerts::GiftCertList>(*m_db, *m_session);
    build();
    if (m_list) {
        loadLookups();
        FormFrame::rereadLookups(this, [this] { loadLookups(); });
        loadRights();
    }
    m_pages->setCurrentIndex(0);
    // There is nothing to show before the first search; refresh_btnClick enables the tab.
    m_pages->setTabEnabled(1, false);
}

void TGiftsCerts_form::tell(const QString &text)
{
    if (dialogs.tell)
        dialogs.tell(text);
}

void TGiftsCerts_form::build()
{
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    QPushButton *excel = button(this, top, "ExportGridToExcel", "Εξαγωγή Πίνακα σε Excel");
    top->addStretch();
    QPushButton *topClose = button(this, top, "close_top_btn", "Κλείσιμο");
    root->addLayout(top);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    auto *filters = new QWidget;
    filters->setObjectName(QStringLiteral("Filters_tab"));
    auto *results = new QWidget;
    results->setObjectName(QStringLiteral("Results_tab"));
    auto *tasks = new QWidget;
    tasks->setObjectName(QStringLiteral("Tasks_tab"));
    m_pages->addTab(filters, u8("Φίλτρα"));
    m_pages->addTab(results, u8("Αποτελέσματα"));
    m_pages->addTab(tasks, u8("Εργασίες"));
    root->addWidget(m_pages, 1);

    // Registers each input under its object name. Other methods look inputs up by that text and
    // cast without a check, so a name or widget type changed here must be changed there too.
    // Filter and issue fields share the map, hence distinct names such as Title and NewTitle.
    auto named = [this](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        m_controls.insert(w->objectName(), w);
        return w;
    };

    // Filters.
    auto *fl = new QVBoxLayout(filters);
    auto *fg = new QGridLayout;
    fl->addLayout(fg);
    fl->addStretch();
    int row = 0;
    for (const auto &[name, caption] : {std::pair{"code", "Κωδικός :"}, std::pair{"Title", "Περιγραφή :"}}) {
        fg->addWidget(new QLabel(u8(caption), filters), row, 0);
        fg->addWidget(named(new QLineEdit(filters), name), row++, 1, 1, 3);
    }
    for (const auto &[name, caption] : {std::pair{"status_id", "Κατάσταση :"}, std::pair{"publisher_id", "Εκδότης :"}}) {
        fg->addWidget(new QLabel(u8(caption), filters), row, 0);
        QWidget *combo = named(new QComboBox(filters), name);
        combo->installEventFilter(this); // Delete clears the choice
        fg->addWidget(combo, row++, 1, 1, 3);
    }
    // The pair names end in 1 and 2 because refresh_btnClick builds them from the stem: CreateDate
    // gives CreateDate1 and CreateDate2.
    for (const auto &[a, b, caption] : {std::tuple{"CreateDate1", "CreateDate2", "Ημ.Δημιουργίας :"},
                                        std::tuple{"StartDate1", "StartDate2", "Ημ.Έναρξης :"}, std::tuple{"EndDate1", "EndDate2", "Ημ.Λήξης :"}}) {
        QDateEdit *da = dateEdit(filters, QLatin1String(a)), *db = dateEdit(filters, QLatin1String(b));
        criteria::pairDayEditors(da, db);
        m_controls.insert(da->objectName(), da);
        m_controls.insert(db->objectName(), db);
        criteria::addPairRow(fg, row++, new QLabel(u8(caption), filters), da, db);
    }

    // Results.
    auto *rl = new QVBoxLayout(results);
    m_grid = new DataGrid(results);
    m_grid->setObjectName(QStringLiteral("GiftsCerts_grid"));
    if (m_session)
        m_grid->setUserName(m_session->Username);
    if (m_list) {
        m_grid->setModel(m_list->model());
        m_grid->setEditing(!m_session->Offline);
    }
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("GiftsCerts_menu"));
    // loadRights finds the actions again by these object names, so a renamed action would no
    // longer follow the user's rights.
    auto action = [this](const char *name, const char *text, void (TGiftsCerts_form::*slot)()) {
        QAction *a = m_menu->addAction(u8(text));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action("limit", "Περιορισμός στα επιλεγμένα", &TGiftsCerts_form::limitClick);
    action("delete_btn", "Διαγραφή", &TGiftsCerts_form::deleteClick);
    m_menu->addSeparator();
    action("dxBarButton8", "Προς Εξόφληση", &TGiftsCerts_form::openClick);
    action("cancel_btn", "Ακύρωση", &TGiftsCerts_form::cancelClick);
    // The right button opens the window's row menu, not the grid's own.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
    // The position arrives in viewport coordinates, as for any scroll area, so it is mapped from
    // the viewport and not from the view.
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { m_menu->exec(m_grid->view()->viewport()->mapToGlobal(pos)); });
    rl->addWidget(m_grid, 1);
    m_count = new QLabel(results);
    m_count->setObjectName(QStringLiteral("StatusBar"));
    rl->addWidget(m_count);

    // Tasks: the mass issue.
    auto *tl = new QVBoxLayout(tasks);
    auto *box = new QGroupBox(u8(" Δημιουργία νέων Δωροεπιταγών"), tasks);
    box->setObjectName(QStringLiteral("Create_group"));
    auto *bg = new QGridLayout(box);
    auto *value = qobject_cast<QLineEdit *>(named(new QLineEdit(QStringLiteral("0"), box), "Value"));
    value->setAlignment(Qt::AlignRight);
    auto *counter = qobject_cast<QSpinBox *>(named(new QSpinBox(box), "Counter"));
    counter->setRange(0, 1000000);
    counter->setValue(0);
    bg->addWidget(new QLabel(u8("Αξίας :"), box), 0, 0);
    bg->addWidget(value, 0, 1);
    bg->addWidget(new QLabel(u8("Ποσότητα :"), box), 1, 0);
    bg->addWidget(counter, 1, 1);
    QDateEdit *start = dateEdit(box, QStringLiteral("StartDate")), *end = dateEdit(box, QStringLiteral("EndDate"));
    m_controls.insert(start->objectName(), start);
    m_controls.insert(end->objectName(), end);
    bg->addWidget(new QLabel(u8("Ημ.Έναρξης :"), box), 2, 0);
    bg->addWidget(start, 2, 1);
    bg->addWidget(new QLabel(u8("Ημ.Λήξης :"), box), 3, 0);
    bg->addWidget(end, 3, 1);
    bg->addWidget(new QLabel(u8("Εκδότης :"), box), 4, 0);
    bg->addWidget(named(new QComboBox(box), "newpublisher_id"), 4, 1);
    bg->addWidget(new QLabel(u8("Περιγραφή :"), box), 5, 0);
    bg->addWidget(named(new QLineEdit(box), "NewTitle"), 5, 1);
    m_create = new QPushButton(u8("Καταχώρηση"), box);
    m_create->setObjectName(QStringLiteral("Create_btn"));
    bg->addWidget(m_create, 6, 1, Qt::AlignRight);
    tl->addWidget(box);
    tl->addStretch();

    // Bottom bar.
    auto *bottom = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    // A range of 0 to 0 would show Qt's moving busy bar, so an idle bar gets 0 to 1.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    bottom->addWidget(m_progress, 1);
    QPushButton *clear = button(this, bottom, "new", "Καθαρισμός Κριτηρίων");
    QPushButton *refresh = button(this, bottom, "refresh_btn", "Προβολή");
    QPushButton *close = button(this, bottom, "close_btn", "Κλείσιμο");
    root->addLayout(bottom);

    connect(excel, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_grid); });
    connect(topClose, &QPushButton::clicked, this, &QWidget::close);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(clear, &QPushButton::clicked, this, &TGiftsCerts_form::newClick);
    connect(refresh, &QPushButton::clicked, this, &TGiftsCerts_form::refresh_btnClick);
    connect(m_create, &QPushButton::clicked, this, &TGiftsCerts_form::createClick);
    int previous = 0;
    // `previous` is copied into the mutable lambda and lives on there between calls; the local
    // variable only gives the start value. Leaving tab 1 stores the typed row and the layout, so
    // going from 1 to 0 stores and going from 0 to 1 does not.
    connect(m_pages, &QTabWidget::currentChanged, this, [this, previous](int index) mutable {
        if (previous == 1 && index != 1) {
            storePending();
            storeLayout();
        }
        previous = index;
    });
    if (m_list) {
        connect(m_list->model(), &GridDataModel::cellEdited, this, [this](int r) { m_list->edited(r); });
        // A typed row is stored when the focus leaves it.
        connect(m_grid, &DataGrid::focusedRowChanged, this, [this](int now) {
            if (now != m_lastRow)
                storePending();
            m_lastRow = now;
        });
    }
    resize(900, 600);
}

// Refilling puts each box back on its blank first item, so a choice made earlier is lost. On a
// database error the boxes not yet reached keep their old items.
void TGiftsCerts_form::loadLookups()
{
    try {
        auto fill = [this](const char *name, const QString &sql) {
            auto *combo = qobject_cast<QComboBox *>(m_controls.value(QLatin1String(name)));
            combo->clear();
            combo->addItem(QString(), QVariant());
            QSqlQuery &q = m_db->exec(sql);
            while (q.next())
                combo->addItem(q.value(1).toString(), q.value(0).toLongLong());
            // Releases the result before the next fill runs its own query on the same database.
            q.finish();
            combo->setCurrentIndex(0);
        };
        const QString states = QStringLiteral("SELECT GiftCertStatus_id, GiftCertStatus_Title FROM GiftsCertsStatus ORDER BY GiftCertStatus_id");
        const QString publishers = QStringLiteral("SELECT GiftCertPublisher_id, GiftCertPublisher_Title FROM GiftsCertsPublishers ORDER BY GiftCertPublisher_Title");
        fill("status_id", states);
        fill("publisher_id", publishers);
        fill("newpublisher_id", publishers);
    } catch (const DbError &e) {
        tell(e.message());
    }
}

// If the rights cannot be read, the error is shown and the commands are still set, from whatever
// m_rights holds. The action that limits the rows is left alone, as it changes no stored data.
void TGiftsCerts_form::loadRights()
{
    try {
        m_rights.apply(LoadFormRights(*m_db, m_session->User_ID, giftcerts::rightsForm()));
    } catch (const DbError &e) {
        tell(e.message());
    }
    const bool offline = m_session->Offline;
    m_create->setEnabled(FormRights::commandEnabled(true, m_rights.Security_New, offline, false));
    for (QAction *a : m_menu->actions()) {
        if (a->objectName() == u"delete_btn")
            a->setEnabled(FormRights::commandEnabled(true, m_rights.Security_Delete, offline, true));
        else if (a->objectName() == u"dxBarButton8" || a->objectName() == u"cancel_btn")
            a->setEnabled(FormRights::commandEnabled(true, m_rights.Security_Store, offline, true));
    }
    m_grid->setEditing(FormRights::commandEnabled(true, m_rights.Security_Store, offline, true));
}

void TGiftsCerts_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    // Done on the first show only; later shows keep the window's position and the chosen filter
    // values.
    if (!m_placed) {
        m_placed = true;
        move(0, 0);
        // The lists may have changed in their editors since the window was made.
        if (m_list)
            loadLookups();
    }
}

void TGiftsCerts_form::closeEvent(QCloseEvent *event)
{
    if (m_run) {
        event->ignore(); // the batch finishes or fails as one
        return;
    }
    // The focus may still be on a typed row, and no row change will come to store it.
    storePending();
    // The layout is stored here only when the results tab is in front; otherwise the tab change
    // has already done it, or the grid was never shown.
    if (m_pages->currentIndex() == 1)
        storeLayout();
    ModuleForm::closeEvent(event);
}

bool TGiftsCerts_form::eventFilter(QObject *watched, QEvent *event)
{
    // Takes the key from the combo box and selects the blank item, which means no restriction. The
    // filter is installed on the two criteria boxes, not on the publisher of the issue.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
        if (auto *combo = qobject_cast<QComboBox *>(watched)) {
            combo->setCurrentIndex(0);
            return true;
        }
    return ModuleForm::eventFilter(watched, event);
}

void TGiftsCerts_form::storeLayout()
{
    // The layout file is chosen by user name, so without one nothing is stored.
    if (m_session && !m_session->Username.isEmpty())
        StoreRestoreGridLayout(1, tableLayoutFile(m_session->Username), m_grid, kLayout);
}

void TGiftsCerts_form::showCount() { m_count->setText(giftcerts::countText(m_list ? m_list->rowCount() : 0)); }

void TGiftsCerts_form::refresh_btnClick()
{
    if (!m_list)
        return;
    // The search replaces the rows, so a typed row has to be stored while its index still means
    // the same row.
    storePending();
    criteria::Values v;
    auto text = [this](const char *n) { return qobject_cast<QLineEdit *>(m_controls.value(QLatin1String(n)))->text(); };
    // The blank item yields an empty QVariant, not 0.
    auto id = [this](const char *n) { return qobject_cast<QComboBox *>(m_controls.value(QLatin1String(n)))->currentData(); };
    v.setText(QStringLiteral("code"), text("code"));
    v.setText(QStringLiteral("Title"), text("Title"));
    v.setId(QStringLiteral("status_id"), id("status_id"));
    v.setId(QStringLiteral("publisher_id"), id("publisher_id"));
    for (const char *d : {"CreateDate", "StartDate", "EndDate"}) {
        const QString a = QLatin1String(d) + u'1', b = QLatin1String(d) + u'2';
        // Both days are filed under the first name of the pair: the range from CreateDate1 to
        // CreateDate2 has the key CreateDate1.
        v.setDays(a, dateOf(m_controls.value(a)), dateOf(m_controls.value(b)));
    }
    // Blocks input while the search runs. Each way out enables the window again, and before a
    // message is shown.
    setEnabled(false);
    int rows = 0;
    try {
        rows = m_list->search(v);
    } catch (const DbError &e) {
        setEnabled(true);
        tell(e.message());
        return;
    }
    // The old index would now point at some other row, so no row counts as pending until the focus
    // moves.
    m_lastRow = -1;
    showCount();
    if (rows == 0) {
        setEnabled(true);
        tell(giftcerts::noRowsMessage());
        return;
    }
    m_pages->setTabEnabled(1, true);
    // The tab must be enabled before it is selected, since Qt does not switch to a disabled tab by
    // index.
    m_pages->setCurrentIndex(1);
    // The saved layout is applied once per window, after the first search with rows; later
    // searches keep what the user has changed since. The two id columns are hidden last because
    // the restored layout may show them.
    if (!m_layoutRestored && m_session && !m_session->Username.isEmpty()) {
        m_layoutRestored = true;
        StoreRestoreGridLayout(2, tableLayoutFile(m_session->Username), m_grid, kLayout);
        m_grid->reapplyHiddenFields();
        for (const char *hidden : {"GiftCert_id", "GiftCert_GiftCertStatus_id"})
            m_grid->setColumnVisible(QLatin1String(hidden), false);
    }
    setEnabled(true);
}

// Resets the criteria only; found rows and the issue fields stay. When the results tab was in
// front, the change to tab 0 first stores the typed row and the layout.
void TGiftsCerts_form::newClick()
{
    m_pages->setCurrentIndex(0);
    for (const char *n : {"code", "Title"})
        qobject_cast<QLineEdit *>(m_controls.value(QLatin1String(n)))->clear();
    for (const char *n : {"status_id", "publisher_id"})
        qobject_cast<QComboBox *>(m_controls.value(QLatin1String(n)))->setCurrentIndex(0);
    for (const char *n : {"CreateDate1", "CreateDate2", "StartDate1", "StartDate2", "EndDate1", "EndDate2"})
        setBoxDate(qobject_cast<QDateEdit *>(m_controls.value(QLatin1String(n))), QDate());
}

// Starts the bulk issue and returns at once; the outcome arrives through the signals connected
// below. A second call during a run does nothing.
void TGiftsCerts_form::createClick()
{
    if (!m_list || m_run)
        return;
    storePending();
    giftcerts::IssueRequest r;
    r.value = qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("Value")))->text();
    r.counter = qobject_cast<QSpinBox *>(m_controls.value(QStringLiteral("Counter")))->value();
    r.startDate = dateOf(m_controls.value(QStringLiteral("StartDate")));
    r.endDate = dateOf(m_controls.value(QStringLiteral("EndDate")));
    r.publisherId = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("newpublisher_id")))->currentData().toLongLong();
    r.title = qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("NewTitle")))->text();
    if (!giftcerts::issueComplete(r)) {
        tell(giftcerts::incompleteMessage());
        return;
    }
    // One step per certificate: with a counter of 250 the bar is full when progressed reports 250.
    m_progress->setRange(0, r.counter);
    m_progress->setValue(0);
    m_create->setEnabled(false);
    // The thread gets the connection settings and not m_db, as a Qt SQL connection must not be
    // used from a thread other than its own. The request is filled from the widgets beforehand, so
    // run() need not touch them.
    m_run = new giftcerts::IssueRun(m_db->settings(), m_session->User_ID, r, this);
    connect(m_run, &giftcerts::IssueRun::progressed, this, [this](int done, int) { m_progress->setValue(done); });
    // Shared ending for success and failure. It is captured by value in both handlers, because
    // this local is gone by the time they run.
    auto finish = [this] {
        m_create->setEnabled(true);
        // The run's signals come from inside run(): let it return before the object goes,
        // or a form closed at once destroys a thread that is still running.
        m_run->wait();
        m_run->deleteLater();
        // Lets the window close and another issue start again.
        m_run = nullptr;
        try {
            // The new certificates may match the current search, so the rows are read again.
            m_list->reload();
        } catch (const DbError &e) {
            tell(e.message());
        }
        showCount();
    };
    connect(m_run, &giftcerts::IssueRun::finishedIssue, this, [this, finish](int rv, int) {
        // Runs before any message, so the thread is already finished and released while the
        // message box is open.
        finish();
        if (rv == giftcerts::kIncomplete)
            tell(giftcerts::incompleteMessage());
        else if (rv == giftcerts::kNoRight)
            tell(giftcerts::noRightMessage());
    });
    connect(m_run, &giftcerts::IssueRun::failed, this, [this, finish](const QString &message) {
        finish();
        m_progress->setValue(0);
        tell(message);
    });
    m_run->start();
}

// Translates grid rows to certificate ids and drops rows without a positive id. The result is
// empty when there is no list.
QList<qint64> TGiftsCerts_form::selectedIds() const
{
    QList<qint64> ids;
    if (!m_list)
        return ids;
    for (int r : m_grid->selectedRows())
        if (const qint64 id = m_list->id(r); id > 0)
            ids << id;
    return ids;
}

void TGiftsCerts_form::storePending()
{
    // Does nothing unless m_lastRow is a valid row with unsaved changes, so it can be called at
    // any time. The problem text comes back empty on success; otherwise it is shown and the caller
    // carries on.
    if (m_list && m_lastRow >= 0 && m_lastRow < m_list->rowCount() && m_list->isDirty(m_lastRow))
        if (const QString problem = m_list->storeRow(m_lastRow); !problem.isEmpty())
            tell(problem);
}

// Forgets the last row, as the action may have removed or reordered rows and the index could then
// name a different certificate.
void TGiftsCerts_form::afterAction()
{
    m_lastRow = -1;
    showCount();
}

// Narrows the list to the selected rows. Without a selection it stops at a message, because
// nothing would be left to show.
void TGiftsCerts_form::limitClick()
{
    storePending();
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty()) {
        tell(giftcerts::noSelectionMessage());
        return;
    }
    try {
        m_list->restrictTo(ids);
    } catch (const DbError &e) {
        tell(e.message());
    }
    afterAction();
}

void TGiftsCerts_form::deleteClick()
{
    // Comes before selectedIds() so that the typed changes are stored while the rows are still in
    // place; the two status commands below keep the same order.
    storePending();
    m_list->remove(selectedIds(), dialogs);
    afterAction();
}

void TGiftsCerts_form::openClick()
{
    storePending();
    m_list->setStatus(selectedIds(), giftcerts::kOpen, dialogs);
    afterAction();
}

void TGiftsCerts_form::cancelClick()
{
    storePending();
    m_list->setStatus(selectedIds(), giftcerts::kCancelled, dialogs);
    afterAction();
}

KOVIRA_REGISTER_FORM(TGiftsCerts_form);

} // namespace kovira
