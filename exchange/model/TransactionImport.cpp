/*
 * Turns a sheet of customer movements into customer transactions, one procedure call for each data
 * row. The validation checks every required column, resolves the customer, voucher, movement and
 * storage cells to database ids, and writes those ids over the typed texts once no cell is red.
 * The row pass then reads the same cells as ids, dates and amounts, so it depends on a validation
 * that left nothing red. A row that fails gets its reason and a red colour, and the rows after it
 * still run.
 */
#include "exchange/model/TransactionImport.h"

#include "database/Database.h"
#include "database/DbError.h"
#include "documents/procedures/browser/VouchersView.h"
#include "exchange/procedures/ExchangeProcedures.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>

namespace kovira::exchange {

namespace {

// These names are matched against the header row without regard to case. The validation also picks
// the check of a column by comparing with them, so a new required column needs its own branch
// there.
const QString CustomerCode = QStringLiteral("Customer_code");
const QString Related = QStringLiteral("RelatedVoucher");
const QString Date = QStringLiteral("Date");
const QString Kind = QStringLiteral("Transaction_code");
const QString Storage = QStringLiteral("ShopStorage_id");
const QString Net = QStringLiteral("NetValue");
const QString Info = QStringLiteral("Info");
const QString Vat = QStringLiteral("VatValue");

} // namespace

// The pattern checks only digits and slashes; QDate decides whether the day exists. "5/3/2024"
// gives 5 March 2024, while "31/2/2024" fits the pattern and still comes back invalid.
QDate sheetDate(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = shape.match(text.trimmed());
    return m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
}

QStringList TransactionImport::allowedColumns() const { return {Info, Vat}; }

QStringList TransactionImport::insertColumns() const { return {CustomerCode, Related, Date, Kind, Storage, Net}; }

// Returns false only for missing columns. Red cells leave the result true, so the caller must ask
// the sheet for red cells before it starts the rows.
bool TransactionImport::validate(QString *message)
{
    m_sheet.clearColors();
    const int rows = m_sheet.usedRows();
    const int columns = m_sheet.resultColumn();
    Database &db = *m_env.db;
    QStringList missing;
    // The ids wait here because a sheet with a red cell must keep the texts the user typed. In the
    // key x is the column and y the row, and the write-back below unpacks it the same way.
    QHash<QPoint, QString> converted; // (column, row) -> id
    for (const QString &name : insertColumns()) {
        int c = -1;
        for (int i = 0; i < columns && c < 0; ++i)
            if (m_sheet.text(0, i).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                c = i;
        // A missing column skips only its own cells; the other columns are still checked, so one
        // pass reports as much as it can.
        if (c < 0) {
            missing << name;
            continue;
        }
        for (int r = 1; r < rows; ++r) {
            const QString t = m_sheet.text(r, c).trimmed();
            if (t.isEmpty()) {
                m_sheet.markRed(r, c, QStringLiteral("Κενή τιμή."));
                continue;
            }
            auto one = [&](const QString &sql, const Binds &b, const QString &none, const QString &many) {
                // Two rows are enough to tell the three cases apart: none, exactly one, or an
                // ambiguous code.
                QSqlQuery &q = db.exec(sql + db.dialect().limit(2), b);
                QStringList ids;
                while (q.next())
                    ids << q.value(0).toString();
                if (ids.size() == 1)
                    converted.insert(QPoint(c, r), ids.first());
                else
                    m_sheet.markRed(r, c, ids.isEmpty() ? none : many);
            };
            try {
                if (name == CustomerCode) {
                    one(QStringLiteral("SELECT Customer_id FROM Customers WHERE Customer_Code = :code AND Customer_Company_ID = :c AND Customer_CustomerType = 1"),
                        {{QStringLiteral("code"), t}, {QStringLiteral("c"), m_env.companyId}}, QStringLiteral("Ο πελάτης δεν βρέθηκε."),
                        QStringLiteral("Υπάρχουν περισσότεροι πελάτες με αυτόν τον κωδικό."));
                } else if (name == Related) {
                    const ProcResult res = proc::TransalateParastatiko_to_StaticID(db, {.User_ID = m_env.userId, .Parastatiko = t, .Voucher_StaticID = -1});
                    const qint64 id = res.output(QStringLiteral("@Voucher_StaticID")).toLongLong();
                    if (id > 0)
                        converted.insert(QPoint(c, r), QString::number(id));
                    else
                        m_sheet.markRed(r, c, QStringLiteral("Το σχετικό παραστατικό δεν βρέθηκε (γράφεται συντόμευση-αριθμός, π.χ. ΤΔΑ-15)."));
                } else if (name == Date) {
                    // Date and amount are only checked and keep their text, because runRows()
                    // parses the cells again.
                    if (!sheetDate(t).isValid())
                        m_sheet.markRed(r, c, QStringLiteral("Η ημερομηνία γράφεται ηη/μμ/εεεε."));
                } else if (name == Kind) {
                    one(QStringLiteral("SELECT transaction_id FROM Transactions WHERE transaction_code = :code AND transaction_type = 1"
                                       " AND Transaction_Company_ID = :c"),
                        {{QStringLiteral("code"), t}, {QStringLiteral("c"), m_env.companyId}}, QStringLiteral("Η κίνηση πελατών δεν βρέθηκε."),
                        QStringLiteral("Υπάρχουν περισσότερες κινήσεις με αυτόν τον κωδικό."));
                } else if (name == Storage) {
                    // The flag matters: a text that is no number converts to 0 and would otherwise
                    // be searched as storage 0.
                    bool ok = false;
                    const qint64 id = t.toLongLong(&ok);
                    if (!ok)
                        m_sheet.markRed(r, c, QStringLiteral("Ο αποθηκευτικός χώρος γράφεται με τον αριθμό του."));
                    else
                        one(QStringLiteral("SELECT storage_ID FROM ShopsStorages WHERE storage_ID = :s AND storage_Company_ID = :c"),
                            {{QStringLiteral("s"), id}, {QStringLiteral("c"), m_env.companyId}}, QStringLiteral("Ο αποθηκευτικός χώρος δεν βρέθηκε."),
                            QString());
                } else if (name == Net) {
                    if (!greekNumber(t))
                        m_sheet.markRed(r, c, QStringLiteral("Το ποσό γράφεται π.χ. 1.234,50."));
                }
            } catch (const DbError &e) {
                // A database error reddens just the cell that caused it, and the checks go on with
                // the next row.
                m_sheet.markRed(r, c, e.message());
            }
        }
    }
    // The optional VAT is an amount too.
    for (int i = 0; i < columns; ++i)
        if (m_sheet.text(0, i).trimmed().compare(Vat, Qt::CaseInsensitive) == 0)
            for (int r = 1; r < rows; ++r)
                if (const QString t = m_sheet.text(r, i).trimmed(); !t.isEmpty() && !greekNumber(t))
                    m_sheet.markRed(r, i, QStringLiteral("Το ποσό γράφεται π.χ. 1.234,50."));
    if (!missing.isEmpty()) {
        QStringList lines;
        for (const QString &name : std::as_const(missing)) {
            lines << QStringLiteral("Δεν εντοπίστηκαν όλα τα απαραίτητα πεδία για να γίνει καταχώρηση.") + QStringLiteral(" (") + name + u')';
            if (m_prompts.message)
                m_prompts.message(lines.last());
        }
        *message = lines.join(u'\n') + u'\n' + holdMessage();
        return false;
    }
    // The found ids go into the cells only when every cell is good.
    if (!m_sheet.hasRed())
        for (auto it = converted.cbegin(); it != converted.cend(); ++it)
            m_sheet.setText(it.key().y(), it.key().x(), it.value());
    return true;
}

bool TransactionImport::checkHeader(QString *)
{
    // The columns of the two lists are ticked; other headers are ignored.
    for (const QString &h : headers())
        if (allowedColumns().contains(h, Qt::CaseInsensitive) || insertColumns().contains(h, Qt::CaseInsensitive))
            tick(h);
    return true;
}

RunEnd TransactionImport::runRows(RunOutcome &out)
{
    Database &db = *m_env.db;
    const bool hasVat = column(Vat) >= 0, hasInfo = column(Info) >= 0;
    for (int r = 1; r < m_rows; ++r) {
        // The outcome is written one column to the right of the result column, and the row's
        // colour runs from column 0 up to it.
        const int cell1 = m_result + 1;
        try {
            // The optional is dereferenced without a test, which holds only because the validation
            // reddens an amount greekNumber() cannot read. "1.234,50" becomes 1234.5 here.
            const double net = *greekNumber(cell(r, Net));
            // A sheet without the VAT column and a row with an empty VAT cell both post a VAT of
            // 0.
            const double vat = hasVat && !cell(r, Vat).isEmpty() ? greekNumber(cell(r, Vat)).value_or(0) : 0;
            const ProcResult res = proc::ExchangeCustomerTransaction(
                db, {.User_id = m_env.userId, .Customer_ID = cell(r, CustomerCode).toLongLong(), .CustomerTransaction_ID = cell(r, Kind).toLongLong(),
                     .ShopStorage_id = cell(r, Storage).toLongLong(), .SxetikoVoucher_ID = cell(r, Related).toLongLong(),
                     .Voucher_Date = QDateTime(sheetDate(cell(r, Date)), QTime(0, 0)), .Voucher_NetValue = net, .Voucher_VatValue = vat,
                     .Voucher_Info = hasInfo ? cell(r, Info) : QString(), .OneNumbering = m_env.oneNumbering});
            // Only a return value of 1 counts as a posted movement; any other value is shown as
            // the error code, with the procedure's own message when it gave one.
            if (res.returnValue == 1) {
                m_sheet.setText(r, cell1, QStringLiteral("RESULT=CustomerTransactionId=") + res.output(QStringLiteral("@CustomerTransaction_id")).toString());
                m_sheet.colorRange(0, r, cell1, r, LightBlue);
                ++out.counts.inserted;
            } else {
                QString text = QStringLiteral("ERROR=ErrorCode=%1").arg(res.returnValue);
                if (const QString why = res.output(QStringLiteral("@ErrorMessage")).toString(); !why.isEmpty())
                    text += QStringLiteral(" ") + why;
                m_sheet.setText(r, cell1, text);
                m_sheet.colorRange(0, r, cell1, r, Red);
                ++out.counts.problems;
            }
        } catch (const DbError &e) {
            m_sheet.setText(r, cell1, QStringLiteral("ERROR=Exception=DbError/") + e.message());
            m_sheet.colorRange(0, r, cell1, r, Red);
            ++out.counts.problems;
        }
        step(r);
    }
    // The run counts as completed even when rows failed; the problem counter tells how many did.
    return RunEnd::Completed;
}

} // namespace kovira::exchange
