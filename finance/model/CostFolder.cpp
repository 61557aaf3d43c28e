/*
 * Keeps one cost folder while it is edited: its header fields, a grid of purchases and a grid of
 * expenses, with the sums and the factor worked out from them. load fills everything from one
 * procedure call, store sends it back and loads again, and close, setClosed and cancelClose move
 * the folder between open and closed. The procedures answer 1 for success, and the methods that
 * change the folder return an empty text then. For editing, each grid ends in an empty row;
 * calcDetails removes it together with the incomplete ones, so keepOneEmptyRow has to follow.
 */
#include "finance/model/CostFolder.h"

#include "database/Database.h"
#include "database/Procedure.h"
#include "finance/procedures/CostFolders.h"

#include <QSqlQuery>

namespace kovira::finance {

namespace {

GridColumn hidden(const char *field, ColumnType type = ColumnType::Integer)
{
    GridColumn c(QString::fromLatin1(field), QString(), type);
    c.visible = false;
    return c;
}

GridColumn shown(const char *field, const char *caption, ColumnType type, bool readOnly = false, bool sum = false)
{
    GridColumn c(QString::fromLatin1(field), QString::fromUtf8(caption), type);
    c.readOnly = readOnly;
    if (sum)
        c.summary = SummaryKind::Sum;
    return c;
}

// Cells are addressed elsewhere by position, through constants such as PurchaseStaticId and
// PurchaseNet, so the order here must agree with them. The field names matter too: load looks each
// one up in the procedure's result. The same holds for the expense columns.
QList<GridColumn> purchaseColumns()
{
    return {hidden("CostFolder2Cost_id"),
            hidden("CostFolder2Cost_CostFolder_id"),
            hidden("CostFolder2Cost_Voucher_StaticID"),
            shown("CostFolder2Cost_Voucher_Date", "Ημ/νία", ColumnType::Date),
            shown("CostFolder2Cost_Parastatiko", "Παραστατικό", ColumnType::Text, true),
            shown("CostFolder2Cost_Supplier", "Προμηθευτής", ColumnType::Text, true),
            shown("CostFolder2Cost_NetValue", "Καθ. Αξία", ColumnType::Money, true, true),
            shown("CostFolder2Cost_CurrencyNetValue", "Καθ. Αξία Νόμισμα", ColumnType::Money, true, true)};
}

QList<GridColumn> expenseColumns()
{
    return {hidden("CostFolderExpense_id"),
            hidden("CostFolderExpense_CostFolder_id"),
            shown("CostFolderExpense_Title", "Τίτλος", ColumnType::Text),
            shown("CostFolderExpense_Date", "Ημ/νία", ColumnType::Date),
            shown("CostFolderExpense_CostFolderExpenseCategory_id", "Κατηγορία", ColumnType::Integer),
            shown("CostFolderExpense_NetValue", "Καθ. Αξία", ColumnType::Money, false, true),
            shown("CostFolderExpense_VatValue", "Αξία ΦΠΑ", ColumnType::Money, false, true)};
}

// Keeps "no amount" apart from zero: a null, blank or unreadable cell gives nullopt, while "0"
// gives an amount of zero.
std::optional<Money> amount(const QVariant &v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return std::nullopt;
    bool ok = false;
    const Money m = Money::fromVariant(v, &ok);
    return ok ? std::optional<Money>(m) : std::nullopt;
}

// Turns a database value into Money for the grid but leaves null as null, so an absent amount does
// not show as zero.
QVariant moneyCell(const QVariant &v) { return v.isNull() ? QVariant() : QVariant::fromValue(Money::fromVariant(v)); }

// Looks only at the columns from `from` on, so that the leading id columns do not decide whether
// the user has filled the row.
bool emptyRow(const GridTableModel &m, int row, int from)
{
    for (int c = from; c < m.columnCount(); ++c)
        if (!m.value(row, c).isNull() && !m.value(row, c).toString().isEmpty())
            return false;
    return true;
}

QString message(const ProcResult &r) { return r.returnValue == 1 ? QString() : r.outputs.value(QStringLiteral("@ErrorMessage")).toString(); }

} // namespace

CostFolder::CostFolder(Database &db, qint64 userId, qint64 companyId, QString scratchKey)
    : m_db(db), m_user(userId), m_company(companyId), m_scratchKey(std::move(scratchKey)), m_purchases(purchaseColumns()), m_expenses(expenseColumns())
{
    // Opens the grids as a whole; single columns stay locked through the readOnly flag given in
    // their definitions.
    m_purchases.setEditingEnabled(true);
    m_expenses.setEditingEnabled(true);
}

namespace {

QList<QPair<QVariant, QString>> pairs(QSqlQuery &q)
{
    QList<QPair<QVariant, QString>> out;
    while (q.next())
        out.append({q.value(0), q.value(1).toString()});
    return out;
}

} // namespace

QList<QPair<QVariant, QString>> CostFolder::accounts() const
{
    return pairs(m_db.exec(QStringLiteral("SELECT Account_id, Account_code FROM Accounts ORDER BY Account_code")));
}

QList<QPair<QVariant, QString>> CostFolder::categories() const
{
    return pairs(m_db.exec(QStringLiteral("SELECT CostFolderExpenseCategory_id, CostFolderExpenseCategory_Title FROM CostsFoldersExpensesCategories"
                                          " ORDER BY CostFolderExpenseCategory_Title, CostFolderExpenseCategory_id")));
}

// Only reads the number kept with the code and does not reserve it, so two windows may be shown
// the same one. No code chosen, or a code of another company, gives 0.
qint64 CostFolder::nextNumber(qint64 codeId) const
{
    if (codeId <= 0)
        return 0;
    return m_db.scalar(QStringLiteral("SELECT COALESCE(voucherCode_number, 0) FROM VouchersCodes WHERE vouchercode_id = :c AND vouchercode_company_id = :co"),
                       {{QStringLiteral("c"), codeId}, {QStringLiteral("co"), m_company}})
        .toLongLong();
}

// Serves for a stored folder and for a new one. The old contents are cleared first, so when the
// folder cannot be read the object ends as a new, empty one with m_id 0. Storage and date are not
// cleared with the rest; the new-folder branch near the end sets them.
void CostFolder::load(qint64 folderId, qint64 defaultStorage)
{
    m_id = 0;
    voucherCodeId = accountId = closeAccountId = number = userId = costStaticId = 0;
    title.clear();
    costDocument.clear();
    closeDate = QDate();
    realDate = QDateTime();
    closed = false;
    m_purchases.clear();
    m_expenses.clear();
    if (folderId > 0) {
        const ProcResult r = proc::CostFolder_Select(m_db, {.User_id = m_user, .CostFolder_id = folderId});
        const ResultSet &h = r.resultSet(0);
        // Both the success code and exactly one header row are required. m_id is set only here,
        // and the steps below use it to tell a loaded folder from a new one.
        if (r.returnValue == 1 && h.rowCount() == 1) {
            m_id = folderId;
            voucherCodeId = h.value(0, QStringLiteral("CostFolder_VoucherCode_id")).toLongLong();
            number = h.value(0, QStringLiteral("CostFolder_number")).toLongLong();
            storageId = h.value(0, QStringLiteral("CostFolder_ShopStorage_id")).toLongLong();
            date = h.value(0, QStringLiteral("CostFolder_Date")).toDate();
            realDate = h.value(0, QStringLiteral("CostFolder_RealDate")).toDateTime();
            userId = h.value(0, QStringLiteral("CostFolder_User_id")).toLongLong();
            title = h.value(0, QStringLiteral("CostFolder_Title")).toString();
            accountId = h.value(0, QStringLiteral("CostFolder_Account_id")).toLongLong();
            closeAccountId = h.value(0, QStringLiteral("CostFolder_CloseAccount_id")).toLongLong();
            closeDate = h.value(0, QStringLiteral("CostFolder_CloseDate")).toDate();
            closed = h.value(0, QStringLiteral("CostFolder_isClosed")).toInt() == 1;
            costStaticId = h.value(0, QStringLiteral("CostFolder_Voucher_StaticID")).toLongLong();
            costDocument = h.value(0, QStringLiteral("VoucherFromStaticID")).toString();
            QList<QVariantList> rows;
            // The procedure returns three results: the header, the purchases and the expenses.
            // Each row is built in the order of the grid's columns, so the order of the columns in
            // the result does not matter.
            const ResultSet &p = r.resultSet(1);
            for (int i = 0; i < p.rowCount(); ++i) {
                QVariantList row;
                for (const GridColumn &c : m_purchases.columns())
                    row << (c.type == ColumnType::Money ? moneyCell(p.value(i, c.field)) : p.value(i, c.field));
                rows << row;
            }
            m_purchases.setRows(rows);
            rows.clear();
            const ResultSet &e = r.resultSet(2);
            for (int i = 0; i < e.rowCount(); ++i) {
                QVariantList row;
                for (const GridColumn &c : m_expenses.columns())
                    row << (c.type == ColumnType::Money ? moneyCell(e.value(i, c.field)) : e.value(i, c.field));
                rows << row;
            }
            m_expenses.setRows(rows);
        }
    }
    // A new folder, or one that could not be loaded, starts in the caller's storage with today's
    // date.
    if (m_id <= 0) {
        storageId = defaultStorage;
        date = QDate::currentDate();
    }
    m_factorText.clear();
    m_sums = {};
    // Sums and factor are worked out from the rows just read rather than taken from the header.
    // This comes before the empty rows are added, as it would remove them again.
    if (m_id > 0)
        calcDetails();
    keepOneEmptyRow();
}

// Fills a purchase row from a voucher of this company. The voucher is found by its Voucher_id, but
// the row keeps its static id. With no such voucher or a row outside the grid, nothing is changed
// and false is returned.
bool CostFolder::pickDocument(int row, qint64 voucherId)
{
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT v.Voucher_StaticID, v.voucher_date, COALESCE(c.vouchercode_shortcut, c.vouchercode_code, '') || '-' ||"
                                            " CAST(v.voucher_number AS VARCHAR(12)), v.voucher_customer_name, v.voucher_netvalue,"
                                            " COALESCE(v.voucher_CurrencyNetvalue, 0), v.Voucher_id FROM Vouchers v"
                                            " LEFT JOIN VouchersCodes c ON c.vouchercode_id = v.voucher_vouchercode_id"
                                            " WHERE v.Voucher_id = :v AND v.Voucher_Company_ID = :co"),
                             {{QStringLiteral("v"), voucherId}, {QStringLiteral("co"), m_company}});
    if (!q.next() || row < 0 || row >= m_purchases.rowCount())
        return false;
    // A voucher without a static id is known by its own id: static id 0 or null with Voucher_id 57
    // stores 57.
    const qint64 staticId = q.value(0).toLongLong() > 0 ? q.value(0).toLongLong() : q.value(6).toLongLong();
    m_purchases.setValue(row, PurchaseStaticId, staticId);
    m_purchases.setValue(row, PurchaseDate, q.value(1));
    m_purchases.setValue(row, PurchaseParastatiko, q.value(2));
    m_purchases.setValue(row, PurchaseSupplier, q.value(3));
    m_purchases.setValue(row, PurchaseNet, moneyCell(q.value(4)));
    m_purchases.setValue(row, PurchaseCurrencyNet, moneyCell(q.value(5)));
    // If the filled row was the last, empty one, a new empty row is needed below it for the next
    // entry.
    keepOneEmptyRow();
    return true;
}

// Safe to repeat, since a row is added only when the grid has none or its last row holds
// something. Only the last row is examined; empty rows higher up are left alone.
void CostFolder::keepOneEmptyRow()
{
    if (m_purchases.rowCount() == 0 || !emptyRow(m_purchases, m_purchases.rowCount() - 1, PurchaseStaticId))
        m_purchases.appendRow(QVariantList(m_purchases.columnCount()));
    if (m_expenses.rowCount() == 0 || !emptyRow(m_expenses, m_expenses.rowCount() - 1, ExpenseTitle))
        m_expenses.appendRow(QVariantList(m_expenses.columnCount()));
}

// A snapshot of the grid as typed records, one for each row, so positions match those of the grid.
// Unfinished rows are included, with their missing amounts as nullopt; calcDetails drops them by
// complete().
QList<FolderPurchase> CostFolder::purchaseRows() const
{
    QList<FolderPurchase> out;
    for (int r = 0; r < m_purchases.rowCount(); ++r) {
        FolderPurchase p;
        p.id = m_purchases.value(r, PurchaseId).toLongLong();
        p.staticId = m_purchases.value(r, PurchaseStaticId).toLongLong();
        p.date = m_purchases.value(r, PurchaseDate).toDate();
        p.parastatiko = m_purchases.value(r, PurchaseParastatiko).toString();
        p.supplier = m_purchases.value(r, PurchaseSupplier).toString();
        p.net = amount(m_purchases.value(r, PurchaseNet));
        p.currencyNet = amount(m_purchases.value(r, PurchaseCurrencyNet));
        out << p;
    }
    return out;
}

QList<FolderExpense> CostFolder::expenseRows() const
{
    QList<FolderExpense> out;
    for (int r = 0; r < m_expenses.rowCount(); ++r) {
        FolderExpense e;
        e.id = m_expenses.value(r, ExpenseId).toLongLong();
        e.title = m_expenses.value(r, ExpenseTitle).toString();
        e.date = m_expenses.value(r, ExpenseDate).toDate();
        e.categoryId = m_expenses.value(r, ExpenseCategory).toLongLong();
        e.net = amount(m_expenses.value(r, ExpenseNet));
        e.vat = amount(m_expenses.value(r, ExpenseVat));
        out << e;
    }
    return out;
}

// Changes the grids as well as the sums: rows that are not complete are taken out for good, the
// empty entry row among them. A caller that leaves the folder open for editing must call
// keepOneEmptyRow afterwards.
FolderSums CostFolder::calcDetails()
{
    // Goes from the last row up, so removing one does not shift those still to be checked. With
    // rows 0 to 3 and row 2 removed, rows 1 and 0 keep their numbers. The records are read again
    // at each step and so match the grid after a removal.
    for (int r = m_purchases.rowCount() - 1; r >= 0; --r)
        if (!purchaseRows().at(r).complete())
            m_purchases.removeRows(r, 1);
    for (int r = m_expenses.rowCount() - 1; r >= 0; --r)
        if (!expenseRows().at(r).complete())
            m_expenses.removeRows(r, 1);
    QList<FolderPurchase> p = purchaseRows();
    QList<FolderExpense> e = expenseRows();
    // The qualifier is needed: without it the name would mean this method, which hides the free
    // function that does the sums.
    m_sums = finance::calcDetails(p, e);
    // No net sum, no factor: an earlier factor would no longer be true.
    m_factorText = m_sums.factor ? m_sums.factor->toString(6) : QString();
    return m_sums;
}

QString CostFolder::store()
{
    // Must come before the rows are read for the call, so that incomplete rows and the empty one
    // are not sent to the database.
    calcDetails();
    const ProcResult r = proc::CostFolder_Store(m_db, {.User_id = m_user,
                                                       .CostFolder_id = m_id,
                                                       .VoucherCode_id = voucherCodeId,
                                                       .ShopStorage_id = storageId,
                                                       .CostFolder_Date = date,
                                                       .CostFolder_Title = title,
                                                       .CostFolder_Account_id = accountId,
                                                       .CostFolder_CloseAccount_id = closeAccountId,
                                                       .CostFolder_CloseDate = closeDate,
                                                       .Purchases = purchasesToVariant(purchaseRows()),
                                                       .Expenses = expensesToVariant(expenseRows())});
    // On a refusal the typed header and the complete rows stay as they are, so the user can
    // correct them and store again. Only the empty rows have to be put back.
    if (r.returnValue != 1) {
        keepOneEmptyRow();
        return message(r);
    }
    // Reads the folder back under the id the procedure returned, so a new folder gets its m_id and
    // the rows get their stored ids.
    load(r.output(QStringLiteral("@NewCostFolder_id")).toLongLong());
    return QString();
}

QString CostFolder::remove()
{
    // A folder that was never stored has nothing to delete, and the empty text counts as success.
    if (m_id <= 0)
        return QString();
    const ProcResult r = proc::CostFolder_Delete(m_db, {.User_id = m_user, .CostFolder_id = m_id});
    // Only the id is forgotten; the fields and grids keep their contents until the next load.
    if (r.returnValue == 1)
        m_id = 0;
    return message(r);
}

// Asks the procedure for the closing voucher under this window's scratch key and hands its id to
// the caller. It does not mark the folder closed; that is done by setClosed, which needs the
// voucher's static id. The call sends the folder's id, closing date and closing account but no
// rows, so changed rows must be stored beforehand.
QString CostFolder::close(qint64 *voucherId)
{
    // Cleared before any return, so the caller finds 0 whenever no voucher was made.
    if (voucherId)
        *voucherId = 0;
    if (closed)
        return QStringLiteral("Ο φάκελος έχει κλείσει.");
    calcDetails();
    keepOneEmptyRow();
    const ProcResult r = proc::CostFolder_Close(m_db, {.User_id = m_user,
                                                       .Scratch_Key = m_scratchKey,
                                                       .CostFolder_id = m_id,
                                                       .CostFolder_CloseDate = closeDate,
                                                       .CostFolder_CloseAccount_id = closeAccountId});
    if (r.returnValue == 1 && voucherId)
        *voucherId = r.output(QStringLiteral("@NewVoucher_ID")).toLongLong();
    return message(r);
}

QString CostFolder::setClosed(qint64 staticId)
{
    const ProcResult r = proc::CostFolder_SetClosed(m_db, {.User_id = m_user, .CostFolder_id = m_id, .Voucher_StaticID = staticId});
    // The state held here follows the database: it changes only once the procedure has accepted
    // the closing, so a refusal leaves the folder open.
    if (r.returnValue == 1) {
        closed = true;
        costStaticId = staticId;
    }
    return message(r);
}

QString CostFolder::cancelClose()
{
    const ProcResult r = proc::CostFolder_CancelClose(m_db, {.User_id = m_user, .CostFolder_id = m_id});
    // Undoes what setClosed recorded and also clears the cost document's text, which belongs to
    // the voucher no longer linked. On a refusal all three stay.
    if (r.returnValue == 1) {
        closed = false;
        costStaticId = 0;
        costDocument.clear();
    }
    return message(r);
}

} // namespace kovira::finance
