/*
 * Builds a window that lists transfers expected at one storage in one year and lets the user edit
 * and store their receptions. The storage, the year and the current tab are the inputs of
 * refresh_btnClick, which has the TransferReceptions member fill m_rows, the model the grid shows.
 * Storing takes the focused row of the first tab back through the same member, and its outcome
 * decides whether the list is read again. The first show loads the list, and a tab change or the
 * refresh button loads it again.
 */
#include "stock/ui/TReport_VouchersTransfers_Form.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/ReportForm.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "database/DbError.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace kovira {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Dereferences both the data module and the current session at once, so a logged-in session and an
// open main database must exist before the form is made this way.
TReport_VouchersTransfers_Form::TReport_VouchersTransfers_Form(QWidget *parent)
    : TReport_VouchersTransfers_Form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TReport_VouchersTransfers_Form::TReport_VouchersTransfers_Form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_receptions(db, session), m_rows(stock::TransferReceptions::columns())
{
    setObjectName(QStringLiteral("Report_VouchersTransfers_Form"));
    setProperty("formClass", QStringLiteral("TReport_VouchersTransfers_Form"));
    // Closing the window deletes the form, so a pointer kept by its opener goes stale after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u8("Αναμενόμενες Ενδοδιακινήσεις"));
    tell = [this](const QString &t) { ShowMessageBox(windowTitle(), t, QString(), false, false, true, QStringLiteral("Attention")); };
    // An answer other than Yes, such as closing the box, counts as No, and No makes store_btnClick
    // reload the list.
    askYes = [this](const QString &q) { return ShowMessageBox(windowTitle(), q, QString(), true, true, false, QStringLiteral("Question")) == mrYes; };

    auto *root = new QVBoxLayout(this);
    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    QAction *excel = toolbar->addAction(u8("Εξαγωγή Πίνακα σε Excel"));
    excel->setObjectName(QStringLiteral("Excel_btn"));
    QAction *closeAction = toolbar->addAction(u8("Κλείσιμο"));
    closeAction->setObjectName(QStringLiteral("dxBarButton3"));
    root->addWidget(toolbar);
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(u8("Εκτυπώσεις"), this));
    header->addStretch();
    auto *title = new QLabel(u8("Αναμενόμενες Ενδοδιακινήσεις"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title);
    root->addLayout(header);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("PageControl"));
    m_tabs->addTab(u8("Ανοιχτά"));
    m_tabs->addTab(u8("Κλειστά"));
    m_tabs->addTab(u8("Όλα"));
    root->addWidget(m_tabs);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("Transfers_grid"));
    m_grid->setModel(&m_rows);
    m_grid->setUserName(m_session.Username);
    root->addWidget(m_grid, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(u8("Αναμενόμενες Ενδοδιακινήσεις προς :"), this));
    m_storage = new QComboBox(this);
    m_storage->setObjectName(QStringLiteral("storage"));
    // With LockStorages at 1 there is no blank row, so the user cannot go back to an unset
    // storage. In that case index 0 is the first real storage, which is also what setStorage falls
    // back to.
    if (m_session.LockStorages != 1)
        m_storage->addItem(QString(), QVariant());
    for (const auto &[id, t] : lists::storagesOfShops(m_db, m_session.Company_ID, m_session.User_Shops2SeeReports_Ids))
        m_storage->addItem(t, id);
    // Needs the items above in place, because it searches them for the session's storage id.
    setStorage(qint64(m_session.ShopStorageForVouchers));
    bottom->addWidget(m_storage);
    m_year = new QComboBox(this);
    m_year->setObjectName(QStringLiteral("date1"));
    for (int y = 2000; y <= 2030; ++y)
        m_year->addItem(QString::number(y), y);
    // The list starts at 2000, so 2024 stands at index 24. A year outside the list is not found
    // (-1), and qMax turns that into index 0.
    m_year->setCurrentIndex(qMax(0, m_year->findData(QDate::currentDate().year())));
    bottom->addWidget(m_year);
    auto *refresh = new QPushButton(u8("Ανανέωση"), this);
    refresh->setObjectName(QStringLiteral("refresh_btn"));
    refresh->setToolTip(u8("Προβολή"));
    bottom->addWidget(refresh);
    m_store = new QPushButton(u8("Αποθήκευση"), this);
    m_store->setObjectName(QStringLiteral("store_btn"));
    m_store->setToolTip(u8("Αποθήκευση Αλλαγών ενεργής καρτέλας"));
    bottom->addWidget(m_store);
    bottom->addStretch();
    auto *close = new QPushButton(u8("Κλείσιμο"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    bottom->addWidget(close);
    root->addLayout(bottom);

    connect(refresh, &QPushButton::clicked, this, &TReport_VouchersTransfers_Form::refresh_btnClick);
    connect(m_store, &QPushButton::clicked, this, &TReport_VouchersTransfers_Form::store_btnClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(closeAction, &QAction::triggered, close, &QPushButton::click);
    connect(excel, &QAction::triggered, this, [this] { ExportGridToExcel(m_grid); });
    // Connected after the tabs are added: QTabBar emits currentChanged when its first tab arrives,
    // and a refresh at that moment would run before the grid, the storage box and the year box
    // exist.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { refresh_btnClick(); });
    auto *menu = new QMenu(this);
    QAction *show = menu->addAction(u8("Προβολή Παραστατικού"));
    show->setObjectName(QStringLiteral("ShowVoucher_btn"));
    connect(show, &QAction::triggered, this, [this] {
        const int row = m_grid->focusedRow();
        // Without a focused row the id is an empty QVariant, which reads as 0 and fails the check
        // below, so the viewer is not called.
        const QVariant id = row < 0 ? QVariant() : m_rows.value(row, m_rows.columnIndex(QStringLiteral("Voucher_id")));
        if (const auto &viewer = ReportForm::documentViewer(); viewer && id.toLongLong() > 0)
            viewer(id.toLongLong(), 1, this);
    });
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu, and with it the way to open a document, is offered on the first tab alone; on the
    // other two a right click does nothing.
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &at) {
        if (m_tabs->currentIndex() == 0)
            menu->popup(m_grid->view()->viewport()->mapToGlobal(at));
    });
}

void TReport_VouchersTransfers_Form::setStorage(const QVariant &id)
{
    // A null or unknown id gives -1 and so selects index 0: the blank row when the storage is
    // free, the first storage when it is locked.
    const int i = id.isNull() ? -1 : m_storage->findData(id.toLongLong());
    m_storage->setCurrentIndex(i >= 0 ? i : 0);
}

void TReport_VouchersTransfers_Form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    // Loads once, at the first show; a window that is hidden and shown again keeps its rows and
    // unsaved edits.
    if (!m_shown) {
        m_shown = true;
        refresh_btnClick();
    }
}

void TReport_VouchersTransfers_Form::refresh_btnClick()
{
    // Must stay in the order of the tabs added in the constructor, because the tab index picks the
    // kind: tab 1 gives Closed.
    static const stock::TransferReceptions::Kind kinds[] = {stock::TransferReceptions::Open, stock::TransferReceptions::Closed,
                                                            stock::TransferReceptions::All};
    const int tab = qBound(0, m_tabs->currentIndex(), 2);
    QString message;
    try {
        // A returned text and a caught DbError end up in the same variable, so the user gets at
        // most one message, and the editing state below is set in both cases.
        message = m_receptions.refresh(m_rows, m_storage->currentData(), m_year->currentData().toInt(), kinds[tab]);
    } catch (const DbError &e) {
        message = e.message();
    }
    if (!message.isEmpty())
        tell(message);
    // Only the open receptions are edited.
    m_grid->setEditing(tab == 0);
    m_store->setEnabled(tab == 0);
}

void TReport_VouchersTransfers_Form::store_btnClick()
{
    // The slot is public and can be called without the button, so the tab is checked here as well
    // as through the button's enabled state.
    if (m_tabs->currentIndex() != 0)
        return;
    const int row = m_grid->focusedRow();
    const stock::TransferReceptions::Outcome outcome = m_receptions.store(m_rows, row);
    switch (outcome.result) {
    case stock::TransferReceptions::Stored::Missing:
        // Yes keeps the row as edited; No gives back what is stored.
        if (!askYes(stock::TransferReceptions::missingFieldsQuestion()))
            refresh_btnClick();
        break;
    case stock::TransferReceptions::Stored::Failed:
        // The row stays as edited, so nothing typed is lost.
        tell(outcome.message);
        break;
    // Reading the list again replaces the edited row with what is now stored. The same is done
    // when there was no row to store.
    case stock::TransferReceptions::Stored::Written:
    case stock::TransferReceptions::Stored::NoRow:
        refresh_btnClick();
        break;
    }
}

KOVIRA_REGISTER_FORM(TReport_VouchersTransfers_Form);

} // namespace kovira
