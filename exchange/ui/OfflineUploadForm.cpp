/*
 * Shows the locally stored documents and movements still waiting to go online and posts them on
 * request, with one grid and one button for each kind. The first showing checks the settings file,
 * the session and the versions of both databases before it fills the grids; a refusal closes the
 * form. Each run reloads its list, hands it to OfflineUpload and repaints a row when the callback
 * gives its number. The Sync marks in the offline ini file decide whether the user may close the
 * form, and a close allowed by tryClose ends the program.
 */
#include "exchange/ui/OfflineUploadForm.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/Messages.h"
#include "core/model/util/Numbers.h"
#include "core/types/IniFile.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/DbError.h"
#include "exchange/model/OfflineRefresh.h"
#include "exchange/model/OfflineSettings.h"
#include "exchange/model/OfflineUpload.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira {

using namespace exchange;

namespace {

// For notices only: the answer of ShowMessageBox is dropped. Callers pass Error or Done as the
// icon where the default does not fit.
void tell(const QString &text, const QString &icon = QStringLiteral("Attention"))
{
    ShowMessageBox(QString(), text, QString(), false, false, true, icon);
}

// The table starts without rows, as the load methods set the row count before they paint. The
// order of the titles is the column order, so the cell lists in paintVoucher and paintTransaction
// must follow it.
QTableWidget *grid(QWidget *parent, const char *name, const QStringList &titles)
{
    auto *g = new QTableWidget(0, int(titles.size()), parent);
    g->setObjectName(QLatin1String(name));
    g->setHorizontalHeaderLabels(titles);
    // The cells are only a picture of the row lists. Nothing reads them back, so an edit here
    // would never reach the upload.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->hide();
    return g;
}

// The result text alone picks the colour: empty is light blue for a row still waiting, exactly
// "Done" is green, and any other text is taken as an error and painted red.
void paint(QTableWidget *g, int row, const QStringList &cells, const QString &result)
{
    const QColor colour = result.isEmpty() ? QColor(166, 202, 240) : result == QLatin1String("Done") ? QColor(0, 128, 0) : QColor(255, 0, 0);
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells[c]);
        item->setBackground(colour);
        if (!result.isEmpty())
            item->setForeground(Qt::white);
        // The table owns the item and deletes the one it held in this cell, so a row can be
        // painted again and again during a run.
        g->setItem(row, c, item);
    }
}

// Both helpers give an empty cell for a missing value: an invalid date formats to an empty string,
// and clock tests for it, as with a row whose posting has not begun.
QString day(const QVariant &v) { return v.toDate().toString(QStringLiteral("dd/MM/yyyy")); }
QString clock(const QDateTime &t) { return t.isValid() ? t.toString(QStringLiteral("HH:mm:ss")) : QString(); }

// The folder the error files go to; they are written only when it exists.
QString usesFolder() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Uses")); }

// True only when both marks read "0" after trimming. A missing key counts as "0" through the
// default, while any other text, such as "1" or "00", counts as set. The file is loaded at each
// call, so the answer follows what the runs have left in it.
bool flagsClear(const QString &ini)
{
    IniFile f;
    f.load(ini);
    return f.value(u"Sync", u"Vouchers", QStringLiteral("0")).trimmed() == QLatin1String("0")
           && f.value(u"Sync", u"CustomersTransactions", QStringLiteral("0")).trimmed() == QLatin1String("0");
}

} // namespace

// Builds the widgets only and touches no database. That waits for showEvent, so the form can be
// created before the settings or the session are known to be usable.
TOfflineOnlineSyncVouchers_form::TOfflineOnlineSyncVouchers_form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("OfflineOnlineSyncVouchers_form"));
    setWindowTitle(QStringLiteral(" OFFLINE - ONLINE Συγχρονισμός παραστατικών - κινήσεων"));
    // close_btn is the way out: it tells whether the work is all online.
    setWindowFlags(windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
    auto *top = new QVBoxLayout(this);
    m_header.build(this, top);

    m_tabs = new QTabWidget(this);
    auto *vouchersTab = new QWidget;
    vouchersTab->setObjectName(QStringLiteral("Vouchers_tab"));
    auto *vl = new QVBoxLayout(vouchersTab);
    m_vouchers = grid(vouchersTab, "VouchersGrid",
                      {QStringLiteral("ID"), QStringLiteral("Αριθμός Παραστ."), QStringLiteral("CustomerCode"), QStringLiteral("Όνομα Πελάτη"),
                       QStringLiteral("NetValue"), QStringLiteral("VatValue"), QStringLiteral("Συνολική Αξία"), QStringLiteral("Ημερομηνία"),
                       QStringLiteral("StartTime"), QStringLiteral("EndTime"), QStringLiteral("Result")});
    // CustomerCode, NetValue and VatValue are filled by paintVoucher but kept out of sight. These
    // are positions in the title list above, so a column put in before them shifts the numbers.
    for (int hidden : {2, 4, 5})
        m_vouchers->setColumnHidden(hidden, true);
    vl->addWidget(m_vouchers);
    // No close button on the tab bars, which leaves the one on the bottom bar as the single way
    // out.
    auto *vbar = new ButtonBar(vouchersTab, ButtonBar::Close::None);
    ExecuteSyncVouchers = vbar->add(QStringLiteral("ExecuteSyncVouchers"), QStringLiteral("Συγχρονισμός Παραστατικών"));
    vl->addLayout(vbar);
    m_tabs->addTab(vouchersTab, QStringLiteral(" Παραστατικά Πωλήσεων/Αγορών"));

    auto *transactionsTab = new QWidget;
    transactionsTab->setObjectName(QStringLiteral("Transactions_tab"));
    auto *tl = new QVBoxLayout(transactionsTab);
    m_transactions = grid(transactionsTab, "TransactionsGrid",
                          {QStringLiteral("ID"), QStringLiteral("Αριθμός Κίνησης"), QStringLiteral("Κωδικός Κίνησης"), QStringLiteral("Περιγραφή Κίνησης"),
                           QStringLiteral("Συνολική Αξία"), QStringLiteral("Ημερομηνία"), QStringLiteral("Result")});
    tl->addWidget(m_transactions);
    auto *tbar = new ButtonBar(transactionsTab, ButtonBar::Close::None);
    ExecuteSyncTransactions = tbar->add(QStringLiteral("ExecuteSyncTransactions"), QStringLiteral("Συγχρονισμός όλων των κινήσεων"));
    tl->addLayout(tbar);
    m_tabs->addTab(transactionsTab, QStringLiteral(" Κινήσεις Πελατών/Προμηθευτών"));
    top->addWidget(m_tabs);

    // The bar's close_btn closes the form; closeEvent lets it go only with nothing pending.
    auto *bar = new ButtonBar(this);
    close_btn = bar->closeButton();
    top->addLayout(bar);
    connect(ExecuteSyncVouchers, &QPushButton::clicked, this, [this] { executeSyncVouchers(); });
    connect(ExecuteSyncTransactions, &QPushButton::clicked, this, [this] { executeSyncTransactions(); });
    // An accepted close destroys the form, and m_local with it. An ignored close leaves both
    // alive.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 560);
}

TOfflineOnlineSyncVouchers_form::~TOfflineOnlineSyncVouchers_form() = default;

// A form can be shown more than once, for example after being hidden. The flag is set before
// prepare runs, so neither a finished nor a failed preparation is repeated.
void TOfflineOnlineSyncVouchers_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    if (m_prepared)
        return;
    m_prepared = true;
    // Database errors are caught here so that none travels out through Qt's event handling. If
    // openLocal throws, m_local stays null and both runs return 0 at once.
    try {
        prepare();
    } catch (const DbError &e) {
        tell(e.message(), QStringLiteral("Error"));
    }
}

// Gives up on the form without ending the program: m_mayClose makes closeEvent skip tryClose,
// which would otherwise test the marks and leave the application.
void TOfflineOnlineSyncVouchers_form::refuse(const QString &text)
{
    tell(text);
    ExecuteSyncVouchers->setEnabled(false);
    ExecuteSyncTransactions->setEnabled(false);
    m_mayClose = true;
    // prepare runs inside showEvent, so the close waits for the event loop and the showing can
    // finish first.
    QTimer::singleShot(0, this, &QWidget::close);
}

// The order matters: the settings name the local database, the session supplies the online one and
// the user, and the versions can be compared only once both are at hand. Marks are settled and
// rows loaded last, after all checks have passed. Every false return follows a call to refuse.
bool TOfflineOnlineSyncVouchers_form::prepare()
{
    const QString ini = Workstation::offlineIniPath();
    OfflineSettings s;
    if (!s.load(ini)) {
        refuse(QStringLiteral("Το αρχείο Offline.ini δεν υπάρχει."));
        return false;
    }
    DataModule *dm = DataModule::instance();
    Session *session = Session::current();
    if (!dm || !dm->hasMain() || !session || session->Offline) {
        refuse(QStringLiteral("Δεν υπάρχει διαθέσιμος Server για επικοινωνία με την Online Bάση."));
        return false;
    }
    // Borrowed from the data module, and never deleted here. The local database below is opened
    // for this form and owned by it.
    m_online = &dm->Varnholt();
    m_user = session->User_ID;
    m_local = OfflineRefresh::openLocal(s);
    // show also fills the header labels, so both versions are on screen when the refusal appears.
    if (!m_header.show(*m_online, *m_local, s)) {
        refuse(QStringLiteral("Οι εκδόσεις των Βάσεων Δεδομένων δεν είναι ίδιες."));
        return false;
    }
    // A mark left set with nothing of its kind pending would keep the form open for ever.
    OfflineUpload::settleFlags(*m_local, ini);
    loadVouchers();
    loadTransactions();
    return true;
}

// Grid row i always stands for m_voucherRows[i]. The list and the row count change together here,
// because the callback of a run addresses both with the same number.
void TOfflineOnlineSyncVouchers_form::loadVouchers()
{
    m_voucherRows = OfflineUpload(*m_online, *m_local, m_user).pendingVouchers();
    m_vouchers->setRowCount(int(m_voucherRows.size()));
    for (int i = 0; i < m_voucherRows.size(); ++i)
        paintVoucher(i);
    m_vouchers->resizeColumnsToContents();
}

void TOfflineOnlineSyncVouchers_form::loadTransactions()
{
    m_transactionRows = OfflineUpload(*m_online, *m_local, m_user).pendingTransactions();
    m_transactions->setRowCount(int(m_transactionRows.size()));
    for (int i = 0; i < m_transactionRows.size(); ++i)
        paintTransaction(i);
    m_transactions->resizeColumnsToContents();
}

// Eleven cells in the order of the grid's titles. The result goes in twice, as the text of the
// last column and as the value that picks the colour.
void TOfflineOnlineSyncVouchers_form::paintVoucher(int row)
{
    const UploadRow &r = m_voucherRows[row];
    paint(m_vouchers, row,
          {QString::number(r.localId), r.number, r.code, r.name, moneyText(r.net), moneyText(r.vat), moneyText(r.total), day(r.date), clock(r.started),
           clock(r.ended), r.result},
          r.result);
}

void TOfflineOnlineSyncVouchers_form::paintTransaction(int row)
{
    const UploadRow &r = m_transactionRows[row];
    paint(m_transactions, row, {QString::number(r.localId), r.number, r.code, r.name, moneyText(r.total), day(r.date), r.result}, r.result);
}

// With no errors a closing notice is all. Otherwise the lines go to listFile, provided a name was
// given and the Uses folder exists, and the notice with the error count follows in either case.
// Documents pass an empty name, as each failed one has its own file already.
void TOfflineOnlineSyncVouchers_form::reportErrors(int errors, const QString &listFile, const QStringList &lines)
{
    if (errors == 0) {
        tell(QStringLiteral("Τέλος διαδικασίας."), QStringLiteral("Done"));
        return;
    }
    if (!listFile.isEmpty() && QFileInfo(usesFolder()).isDir()) {
        QFile f(QDir(usesFolder()).filePath(listFile));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(lines.join(QStringLiteral("\r\n")).toUtf8());
    }
    tell(QStringLiteral("Υπήρξαν %1 σφάλματα, παρακαλώ επικοινωνήστε με τον Διαχειριστή Συστήματος.\r").arg(errors)
             + QDir::toNativeSeparators(usesFolder()),
         QStringLiteral("Error"));
}

// The list is read again first, so the run starts from what is pending now and not from what the
// grid showed. With nothing pending it returns 0 without a notice.
int TOfflineOnlineSyncVouchers_form::executeSyncVouchers()
{
    if (!m_online || !m_local)
        return 0;
    ExecuteSyncVouchers->setEnabled(false);
    int errors = 0;
    try {
        loadVouchers();
        if (!m_voucherRows.isEmpty()) {
            OfflineUpload upload(*m_online, *m_local, m_user);
            // The run writes its results into the form's own list, so the callback needs only the
            // row number to repaint from it.
            errors = upload.runVouchers(m_voucherRows, Workstation::offlineIniPath(), [this](int row) {
                paintVoucher(row);
                m_vouchers->selectRow(row);
                // Lets the window repaint during the run while clicks and keys wait, so the user
                // cannot start the other run in the middle of this one.
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
            // One file per failed document, as the administrator looks them up.
            if (QFileInfo(usesFolder()).isDir())
                for (const UploadRow &r : std::as_const(m_voucherRows))
                    if (r.result != QLatin1String("Done")) {
                        // A failed document with local ID 57 gives SyncErrorVoucher_57.txt,
                        // holding the result text alone. A later failure of the same document
                        // overwrites it.
                        QFile f(QDir(usesFolder()).filePath(QStringLiteral("SyncErrorVoucher_%1.txt").arg(r.localId)));
                        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                            f.write(r.result.toUtf8());
                    }
            reportErrors(errors, QString(), {});
        }
    } catch (const DbError &e) {
        tell(e.message(), QStringLiteral("Error"));
    }
    ExecuteSyncVouchers->setEnabled(true);
    return errors;
}

// Runs like executeSyncVouchers, but all failed movements share one file instead of having one
// each.
int TOfflineOnlineSyncVouchers_form::executeSyncTransactions()
{
    if (!m_online || !m_local)
        return 0;
    ExecuteSyncTransactions->setEnabled(false);
    int errors = 0;
    try {
        loadTransactions();
        if (!m_transactionRows.isEmpty()) {
            OfflineUpload upload(*m_online, *m_local, m_user);
            errors = upload.runTransactions(m_transactionRows, Workstation::offlineIniPath(), [this](int row) {
                paintTransaction(row);
                m_transactions->selectRow(row);
                QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
            // Three lines for each failure. For ID 12 with the result "timeout" they are
            // "Exception at Transaction_ID = 12", "Error= timeout" and an empty line as separator.
            QStringList lines;
            for (const UploadRow &r : std::as_const(m_transactionRows))
                if (r.result != QLatin1String("Done"))
                    lines << QStringLiteral("Exception at Transaction_ID = %1").arg(r.localId) << QStringLiteral("Error= ") + r.result << QString();
            // Day, month, hour and minute make the name: 5 March at 14:07 gives
            // SyncTransactionsErrors0503#1407.txt. A second failing run within the same minute
            // replaces the file.
            reportErrors(errors, QStringLiteral("SyncTransactionsErrors%1.txt").arg(QDateTime::currentDateTime().toString(QStringLiteral("ddMM#hhmm"))),
                         lines);
        }
    } catch (const DbError &e) {
        tell(e.message(), QStringLiteral("Error"));
    }
    ExecuteSyncTransactions->setEnabled(true);
    return errors;
}

// Without the ini file the answer is false and no notice appears. With a mark still set the user
// is told that the work is unfinished.
bool TOfflineOnlineSyncVouchers_form::tryClose()
{
    const QString ini = Workstation::offlineIniPath();
    if (!QFileInfo::exists(ini))
        return false;
    if (!flagsClear(ini)) {
        tell(QStringLiteral("Η διαδικασία συγχρονισμού δεν έχει ολοκληρωθεί."));
        return false;
    }
    tell(QStringLiteral("Ο συγχρονισμός ολοκληρώθηκε, επανεκινήστε το Kovira."), QStringLiteral("Done"));
    // Set before the exit is queued, so a further close event passes without a second notice.
    m_mayClose = true;
    // Out of the event loop: the main window's question about unsaved forms is not this one's.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    return true;
}

// m_mayClose is tested first, so a close ordered by refuse never reaches tryClose and the program
// keeps running.
void TOfflineOnlineSyncVouchers_form::closeEvent(QCloseEvent *event)
{
    if (m_mayClose || tryClose()) {
        ModuleForm::closeEvent(event);
        return;
    }
    event->ignore();
}

KOVIRA_REGISTER_FORM(TOfflineOnlineSyncVouchers_form);

} // namespace kovira
