/*
 * Runs a list report of document balances on top of ListReportForm, which receives the column
 * list, the procedure parameters and the row handlers from here. The constructor adds the filters,
 * the print layout and a row menu; parameters() turns the filters into procedure arguments. From a
 * result row the user reaches showVoucher, or settleVoucher, which runs the report again after a
 * settlement that returned 1. The customer type in the filters decides which side's document opens
 * and which session right governs settlements, so both are read when needed and not stored.
 */
#include "documents/ui/balances/TReport_Vouchers_FinalBalance_Form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "documents/ui/settlement/ShowVoucherTransactions.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>

namespace kovira {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool visible = true, bool sum = false)
{
    // Field names are plain Latin text while the captions are Greek UTF-8 literals, hence the two
    // different decoders.
    GridColumn c(QString::fromLatin1(field), QString::fromUtf8(caption), type);
    c.visible = visible;
    c.readOnly = true;
    if (sum)
        c.summary = SummaryKind::Sum;
    return c;
}

// Amounts get a column total unless the caller says otherwise. The paid percentage uses col() with
// a Decimal type instead, because adding percentages up would give a meaningless figure.
GridColumn money(const char *field, const char *caption, bool sum = true) { return col(field, caption, ColumnType::Money, true, sum); }

QList<GridColumn> columns()
{
    // The hidden columns at the end have no caption because nobody sees them, yet Voucher_ID,
    // Voucher_StaticID and VoucherCode_VoucherCreateTransactions are the names showVoucher and
    // settleVoucher ask rowValue for. Renaming one means changing those calls too.
    return {col("voucher_date", "Ημερ/νία", ColumnType::Date),
            col("DaysOldFromDate", "Ημέρες καθυστέρηση", ColumnType::Integer),
            col("dayofpay", "Ημερ/νία Πληρωμής", ColumnType::Date),
            col("DaysOldFromPayment", "Καθ. από Ημ/νία πληρωμής", ColumnType::Integer),
            col("voucher_customer_name", "Επωνυμία"),
            col("Parastatiko", "Παραστατικό"),
            money("voucher_totalvalue", "Συνολική Αξία"),
            money("voucher_totalvaluePaid", "Εξοφλημένο"),
            money("Ypolipo", "Υπόλοιπο"),
            col("PaidPercentage", "Ποσοστό Εξόφλησης", ColumnType::Decimal),
            col("salesman_name", "Πωλητής"),
            col("vouchercode_description", "Περιγραφή"),
            col("voucher_customer_code", "Κωδικός"),
            col("voucher_customer_address", "Διεύθυνση"),
            money("voucher_expenses", "Έξοδα"),
            money("voucher_netvalue", "Καθαρ.Αξία"),
            money("voucher_discount", "Έκπτωση"),
            money("voucher_vatvalue", "Φ.Π.Α"),
            col("voucher_info", "Παρατηρήσεις"),
            col("Voucher_ID", "", ColumnType::Integer, false),
            col("Voucher_StaticID", "", ColumnType::Integer, false),
            col("VoucherCode_VoucherCreateTransactions", "", ColumnType::Bool, false),
            col("company_name", "", ColumnType::Text, false)};
}

} // namespace

// Takes the main database and the current session. Session::current() is dereferenced straight
// away, so a session must exist before the form is created this way.
TReport_Vouchers_FinalBalance_Form::TReport_Vouchers_FinalBalance_Form(QWidget *parent)
    : TReport_Vouchers_FinalBalance_Form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TReport_Vouchers_FinalBalance_Form::TReport_Vouchers_FinalBalance_Form(Database &db, Session &session, QWidget *parent)
    : ListReportForm(db, session,
                     {u8("TReport_Vouchers_FinalBalance_Form"), u8("Report_Vouchers_FinalBalance_Form"), u8(" Υπόλοιπα Παραστατικών"),
                      QString(), u8("Υπόλοιπα Παραστατικών"), u8("Report_Vouchers_FinalBalance")},
                     columns(), parent)
{
    // The default opens the real settlement window with this form as its parent. It is a
    // replaceable function, and settleVoucher checks that it is set before calling it.
    openSettlement = [this](int voucherId, int staticId) { return docs::ShowVoucherTransactions(voucherId, staticId, this); };
    // The period boxes must exist before the loop below can find and rename them. name[4] is the
    // digit at the end, so "date1" becomes "Date1" and "date2" becomes "Date2".
    addPeriod();
    // The names the openers fill and empty.
    for (const char *name : {"date1", "date2"})
        if (auto *d = findChild<QDateEdit *>(QLatin1String(name)))
            d->setObjectName(name[4] == '1' ? u8("Date1") : u8("Date2"));
    addParty(false, true);
    // The storage box must be added before the lookup that follows, which installs this form as
    // its event filter so that eventFilter() sees the Delete key pressed there.
    addSingleStorage();
    if (auto *storage = findChild<QComboBox *>(u8("storage")))
        storage->installEventFilter(this);

    m_print->setText(u8("Εκτύπωση λίστας"));
    // The button is hidden and also taken out of m_resultActions, so code that walks that list no
    // longer reaches it.
    m_customise->setVisible(false);
    m_resultActions.removeAll(m_customise);
    printAs(m_print, [] {
        report::ListPrint p;
        p.layout = u8("vouchersnotpaid_results.rtm");
        p.documentName = u8("VouchersNotPaid_Results");
        p.title = u8("Υπόλοιπα Παραστατικών");
        return p;
    });

    QAbstractItemView *view = grid()->view();
    // No click or key may start an editor, while whole rows can still be selected, several at a
    // time.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The report's row menu replaces the grid's own cell menu.
    disconnect(view, &QWidget::customContextMenuRequested, grid(), nullptr);
    // The position arrives in viewport coordinates, so it is mapped through the viewport and not
    // through the view, whose headers would shift the menu. Without a focused row there is nothing
    // to act on and no menu opens.
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &pos) {
        const int row = grid()->focusedRow();
        if (row < 0)
            return;
        QMenu *menu = rowMenu(row);
        // popup() returns at once, so the menu cannot be deleted here; it deletes itself on
        // closing. Otherwise each right click would leave one more menu under the form.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(view->viewport()->mapToGlobal(pos));
    });
}

// Customer type 2 is checked against the purchases right, any other type against the sales right.
// It is worked out on each call, so a changed filter counts immediately.
bool TReport_Vouchers_FinalBalance_Form::mayCreateSettlements() const
{
    return customerType() == 2 ? m_session.Buys_VoucherCreateTranscations : m_session.Sales_VoucherCreateTranscations;
}

// Builds a new menu for one row and hands it to the caller, who must see to its deletion. The row
// number is captured by value, so the entries keep acting on that row even if the focus moves. The
// print and Excel actions are merely shown here: adding an existing action to a menu does not give
// the menu ownership of it.
QMenu *TReport_Vouchers_FinalBalance_Form::rowMenu(int row)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(u8("PopupMenu1"));
    menu->addAction(m_print);
    menu->addAction(m_printGrid);
    menu->addAction(m_excel);
    menu->addSeparator();
    QAction *show = menu->addAction(u8("Προβολή Παραστατικού"));
    show->setObjectName(u8("ShowVoucher_btn"));
    connect(show, &QAction::triggered, this, [this, row] { showVoucher(row); });
    QAction *settle = menu->addAction(u8("Εξοφλητικές Κινήσεις"));
    settle->setObjectName(u8("VoucherCreateTransactions_btn"));
    settle->setVisible(mayCreateSettlements());
    connect(settle, &QAction::triggered, this, [this, row] { settleVoucher(row); });
    menu->addSeparator();
    QAction *close = menu->addAction(u8("Κλείσιμο"));
    close->setObjectName(u8("close_barbtn"));
    connect(close, &QAction::triggered, this, &QWidget::close);
    return menu;
}

void TReport_Vouchers_FinalBalance_Form::showVoucher(int row)
{
    openDocument(rowValue(row, u8("Voucher_ID")).toLongLong(), customerType());
}

// The checks run from the cheapest to the window itself: the user's right, then the document
// type's setting, then the settlement. Nothing is changed or refreshed when one of them stops it.
void TReport_Vouchers_FinalBalance_Form::settleVoucher(int row)
{
    // Hidden without the right; a key or a test reaching here is refused the same way.
    if (!mayCreateSettlements())
        return;
    // The flag has three states. Null means nobody has configured this document type, and the user
    // is told so; false ends quietly; true goes on to the settlement window.
    const QVariant allowed = rowValue(row, u8("VoucherCode_VoucherCreateTransactions"));
    if (allowed.isNull()) {
        tell(u8("Δεν έχει οριστεί αν θα εμφανίζεται φόρμα εξοφλητικών κινήσεων,\nγια τον συγκεκριμένο τύπο παραστατικού."));
        return;
    }
    if (!allowed.toBool() || !openSettlement)
        return;
    // A result of 1 means the window closed with OK, so the balances on screen may be out of date
    // and the report runs again. Any other result leaves the rows as they are.
    if (openSettlement(rowValue(row, u8("Voucher_ID")).toInt(), rowValue(row, u8("Voucher_StaticID")).toInt()) == 1)
        refresh_btnClick();
}

// Converts the filters into the procedure's named arguments. An empty filter goes as a null value,
// not as zero or an empty date. A chosen day is sent as the start of that day, and the storage id
// is sent as text, so storage 12 goes as "12".
Params TReport_Vouchers_FinalBalance_Form::parameters() const
{
    const QVariant storage = storageId();
    return {{u8("@Company_id"), m_session.Company_ID},
            {u8("@CustomerType"), customerType()},
            {u8("@Customer_id"), 0},
            {u8("@Customer_code"), partyCode()},
            {u8("@Start_Date"), startDate().isValid() ? QVariant(startDate().startOfDay()) : QVariant()},
            {u8("@End_Date"), endDate().isValid() ? QVariant(endDate().startOfDay()) : QVariant()},
            {u8("@ShopStorage_ID"), storage.isNull() ? QVariant() : QVariant(QString::number(storage.toLongLong()))},
            {u8("@type"), 1}};
}

void TReport_Vouchers_FinalBalance_Form::showEvent(QShowEvent *event)
{
    ListReportForm::showEvent(event);
    // The window opens at the top-left corner of the work area, once.
    if (!m_placed) {
        // Set on the first show, so that hiding and showing the window later keeps the place the
        // user gave it. It is the surrounding sub-window that moves; moving the form would only
        // shift it inside its frame.
        m_placed = true;
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->move(0, 0);
    }
}

// Watches the storage box for the Delete key; other events, and Delete on anything that is not a
// combo box, go on to the base class.
bool TReport_Vouchers_FinalBalance_Form::eventFilter(QObject *watched, QEvent *event)
{
    // Delete clears the storage, unless the user's reports are locked to one.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        if (auto *storage = qobject_cast<QComboBox *>(watched)) {
            if (m_session.LockStoragesForReport != 1)
                storage->setCurrentIndex(0);
            // The key is consumed even when the storage is locked, so the box gets no chance to
            // react to it in its own way.
            return true;
        }
    }
    return ListReportForm::eventFilter(watched, event);
}

KOVIRA_REGISTER_FORM(TReport_Vouchers_FinalBalance_Form);

} // namespace kovira
