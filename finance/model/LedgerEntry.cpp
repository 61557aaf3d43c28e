/*
 * Holds one ledger entry, its header fields and its debit and credit lines, between the database
 * and its window. EntryLinesModel is the line grid and turns a typed account code into the
 * account's id, code and title. LedgerEntry loads header and lines, drops lines without an account
 * while summing, and stores or deletes through one procedure call each. A successful store ends in
 * load, so the object then holds what the database kept.
 */
#include "finance/model/LedgerEntry.h"

#include "database/Database.h"
#include "reference/model/ReferenceTables.h"
#include "finance/procedures/LedgerEntries.h"

#include <QSqlQuery>

namespace kovira::finance {

namespace {

// The order here is the order of the values in every row that setLines and LedgerEntry::load
// build, so a new column means changing all three.
QList<GridColumn> lineColumns()
{
    auto hidden = [](const char *field) {
        GridColumn c(QString::fromLatin1(field), QString(), ColumnType::Integer);
        c.visible = false;
        c.readOnly = true;
        return c;
    };
    GridColumn code(QStringLiteral("AccountCode"), QStringLiteral("Κωδικός"));
    code.width = 150;
    GridColumn title(QStringLiteral("AccountTitle"), QStringLiteral("Περιγραφή"));
    title.width = 250;
    GridColumn debit(QStringLiteral("Xrewsh"), QStringLiteral("Χρέωση"), ColumnType::Money);
    debit.summary = SummaryKind::Sum;
    GridColumn credit(QStringLiteral("Pistwsh"), QStringLiteral("Πίστωση"), ColumnType::Money);
    credit.summary = SummaryKind::Sum;
    return {hidden("TransactionAccount_id"), hidden("TransactionAccount_AccountHeader_id"), hidden("AccountTransaction_Account_id"),
            code, title, debit, credit};
}

// Keeps an empty cell apart from a zero: a null cell gives no amount, while a typed 0 gives a
// Money of 0. amountVariant is the way back.
std::optional<Money> amountOf(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return Money::fromVariant(v);
}

QVariant amountVariant(const std::optional<Money> &m) { return m ? QVariant::fromValue(*m) : QVariant(); }

} // namespace

EntryLinesModel::EntryLinesModel(Database &db, QObject *parent) : GridTableModel(lineColumns(), parent), m_db(db) {}

EntryLine EntryLinesModel::line(int row) const
{
    EntryLine l;
    l.accountId = value(row, AccountId).toLongLong();
    l.accountCode = value(row, AccountCode).toString();
    l.title = value(row, AccountTitle).toString();
    l.debit = amountOf(value(row, Debit));
    l.credit = amountOf(value(row, Credit));
    return l;
}

QList<EntryLine> EntryLinesModel::lines() const
{
    QList<EntryLine> out;
    for (int r = 0; r < rowCount(); ++r)
        out.append(line(r));
    return out;
}

// Replaces all rows. The first two cells, the line's own id and its header's id, stay empty, and
// an account id of 0 or less becomes an empty cell.
void EntryLinesModel::setLines(const QList<EntryLine> &lines)
{
    QList<QVariantList> rows;
    for (const EntryLine &l : lines)
        rows.append({QVariant(), QVariant(), l.accountId > 0 ? QVariant(l.accountId) : QVariant(), l.accountCode, l.title, amountVariant(l.debit),
                     amountVariant(l.credit)});
    setRows(rows);
}

// On an unknown code the row keeps its former account, and the text goes out both through refusal,
// if given, and through the accountRefused signal. The code is matched whole, after trimming.
bool EntryLinesModel::chooseAccount(int row, const QString &code, QString *refusal)
{
    const QString typed = code.trimmed();
    // Clearing the code also clears the id, so the line no longer counts as having an account. The
    // title stays as it is.
    if (typed.isEmpty()) {
        setValue(row, AccountCode, QVariant());
        setValue(row, AccountId, QVariant());
        return true;
    }
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT Account_id, Account_code, Account_Description FROM Accounts WHERE Account_code = :c"),
                             {{QStringLiteral("c"), typed}});
    if (!q.next()) {
        const QString text = reference::unknownAccountMessage(typed);
        if (refusal)
            *refusal = text;
        Q_EMIT accountRefused(text);
        return false;
    }
    // All three values are copied out before the first setValue, because q refers to a query the
    // database object hands out and not to a local one. The code is written as found in the table,
    // not as typed.
    const QVariant id = q.value(0), found = q.value(1), title = q.value(2);
    setValue(row, AccountId, id);
    setValue(row, AccountCode, found);
    setValue(row, AccountTitle, title);
    return true;
}

// Typing in the code column goes through the account lookup, so the id cannot drift from the code
// shown. Other columns take the base class's way.
bool EntryLinesModel::storeValue(int row, int column, const QVariant &value)
{
    if (column == AccountCode)
        return chooseAccount(row, value.toString());
    return GridTableModel::storeValue(row, column, value);
}

LedgerEntry::LedgerEntry(Database &db, qint64 userId, qint64 companyId) : m_db(db), m_user(userId), m_company(companyId), m_lines(db) {}

// Only reads the counter and does not advance it, so the number is a preview and reserves nothing.
qint64 LedgerEntry::nextNumber(qint64 codeId) const
{
    if (codeId <= 0)
        return 0;
    return m_db.scalar(QStringLiteral("SELECT COALESCE(voucherCode_number, 0) FROM VouchersCodes WHERE vouchercode_id = :c AND vouchercode_company_id = :co"),
                       {{QStringLiteral("c"), codeId}, {QStringLiteral("co"), m_company}})
        .toLongLong();
}

// An id that is not found, or whose voucher code belongs to another company, leads to a new entry
// just as 0 does. Callers can tell by the id, which is then 0.
void LedgerEntry::load(qint64 headerId, qint64 defaultStorage)
{
    // Storage and date are not reset here because both paths below set them.
    m_id = 0;
    voucherCodeId = 0;
    title.clear();
    number = 0;
    isCalculated = 0;
    realDate = QDateTime();
    userId = 0;
    numberedInJournal = false;
    if (headerId > 0) {
        QSqlQuery &h = m_db.exec(QStringLiteral("SELECT h.AccountHeader_id, h.AccountHeader_ShopStorage_id, h.AccountHeader_VoucherCode_id, h.AccountHeader_Number,"
                                                " h.AccountHeader_Title, h.AccountHeader_Date, h.AccountHeader_RealDate, h.AccountHeader_User_id,"
                                                " h.AccountHeader_isCalculated, h.AccountHeader_NumberForCalendar"
                                                " FROM AccountsHeaders h JOIN VouchersCodes c ON c.vouchercode_id = h.AccountHeader_VoucherCode_id"
                                                " WHERE h.AccountHeader_id = :h AND c.vouchercode_company_id = :co"),
                                 {{QStringLiteral("h"), headerId}, {QStringLiteral("co"), m_company}});
        if (h.next()) {
            m_id = h.value(0).toLongLong();
            storageId = h.value(1).toLongLong();
            voucherCodeId = h.value(2).toLongLong();
            number = h.value(3).toLongLong();
            title = h.value(4).toString();
            date = h.value(5).toDate();
            realDate = h.value(6).toDateTime();
            userId = h.value(7).toLongLong();
            isCalculated = h.value(8).toInt();
            numberedInJournal = h.value(9).toLongLong() > 0;
        }
    }
    // A new entry starts with one empty line, ready for typing, and with cleared totals.
    if (m_id <= 0) {
        storageId = defaultStorage;
        date = QDate::currentDate();
        m_lines.clear();
        m_lines.appendEmpty();
        m_totals = {};
        return;
    }
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT AccountTransaction_id, AccountTransaction_AccountHeader_id, AccountTransaction_Account_id,"
                                            " AccountTransaction_Account_Code, AccountTransaction_Title, AccountTransaction_Xrewsh, AccountTransaction_Pistwsh"
                                            " FROM AccountsTransactions WHERE AccountTransaction_AccountHeader_id = :h ORDER BY AccountTransaction_id"),
                             {{QStringLiteral("h"), m_id}});
    QList<QVariantList> rows;
    // Both amounts are wrapped as Money even when the column is NULL, so a loaded line has a value
    // on each side, unlike a typed line with one side left empty.
    while (q.next())
        rows.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), QVariant::fromValue(Money::fromVariant(q.value(5))),
                     QVariant::fromValue(Money::fromVariant(q.value(6)))});
    m_lines.setRows(rows);
    calcDetails();
}

// The totals come from a copy of the lines; the grid is then cleaned separately. Calling this
// while the user still types removes the lines that have no account yet.
EntryTotals LedgerEntry::calcDetails()
{
    QList<EntryLine> kept = m_lines.lines();
    m_totals = finance::calcDetails(kept);
    // Runs from the last row up, since removing a row shifts those after it. With rows 0 to 3 and
    // 1 and 2 empty, row 2 goes first and row 1 keeps its place.
    for (int r = m_lines.rowCount() - 1; r >= 0; --r)
        if (!m_lines.line(r).hasAccount())
            m_lines.removeRows(r, 1);
    return m_totals;
}

QString LedgerEntry::store()
{
    // The lines sent are a copy put through the same finance::calcDetails as the totals. The grid
    // is cleaned before the call, so its lines without an account are gone even when the store is
    // refused.
    QList<EntryLine> kept = m_lines.lines();
    calcDetails();
    finance::calcDetails(kept);
    const ProcResult r = proc::AccountHeader_Store(m_db, {.User_id = m_user,
                                                          .AccountHeader_id = m_id,
                                                          .VoucherCode_id = voucherCodeId,
                                                          .ShopStorage_id = storageId,
                                                          .AccountHeader_Date = date,
                                                          .AccountHeader_Title = title,
                                                          .Lines = linesToVariant(kept)});
    if (r.returnValue != 1)
        return r.outputs.value(QStringLiteral("@ErrorMessage")).toString();
    // Reads the entry back under the id the procedure returned, which fills in the number, user
    // and real date.
    load(r.outputs.value(QStringLiteral("@NewAccountHeader_id")).toLongLong());
    return QString();
}

// An entry that was never stored has nothing to delete and counts as done. After a delete only the
// id is reset; the header fields and lines stay until the next load.
QString LedgerEntry::remove()
{
    if (m_id <= 0)
        return QString();
    const ProcResult r = proc::AccountHeader_Delete(m_db, {.User_id = m_user, .AccountHeader_id = m_id});
    if (r.returnValue != 1)
        return r.outputs.value(QStringLiteral("@ErrorMessage")).toString();
    m_id = 0;
    return QString();
}

} // namespace kovira::finance
