/*
 * Holds one history entry in memory as a row of column values, reads it from and writes it to
 * stored procedures, and manages the default remark texts. open() or startNew() must succeed
 * first: both read the customer, fill the row and then apply the sex rule, after which edits go
 * through setValue() and reach the database only with store(). Database errors caught here become
 * message() and a false or zero result. HistoryDefaults works on its own, except that startNew()
 * asks it for the initial remarks.
 */
#include "optics/model/HistoryRecord.h"

#include "optics/model/HearingRecord.h"

#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "optics/procedures/HistoryColumns.h"
#include "optics/procedures/HistoryProcedures.h"
#include "parties/model/CareRecords.h"
#include "parties/procedures/CareProcedures.h"

#include <QDate>
#include <QDateTime>

namespace kovira::optics {

namespace care = parties::care;

HistoryRecord::HistoryRecord(Database &db, const Session &session) : m_db(db), m_session(session) {}

// Runs before the callers touch the row or the ids, and assigns nothing when the customer is
// missing, so an open() that returns false leaves the previously loaded entry as it was.
bool HistoryRecord::readCustomer(const ResultSet &customer)
{
    if (customer.rowCount() == 0) {
        m_message = QStringLiteral("Ο πελάτης δεν βρέθηκε.");
        return false;
    }
    m_lastName = customer.value(0, QStringLiteral("customer_lastname")).toString();
    m_firstName = customer.value(0, QStringLiteral("customer_firstname")).toString();
    // Only a value read as Man closes the question; a customer with no recorded sex may still
    // answer it.
    m_pregnancyAllowed = care::sexOf(customer.value(0, QStringLiteral("customer_sex"))) != care::Sex::Man;
    return true;
}

// Writes straight into the row instead of through setValue(), which would refuse the column for a
// man and would also mark the entry as changed merely by opening it. Needs m_pregnancyAllowed from
// readCustomer(), so it runs last.
void HistoryRecord::applySex()
{
    if (!m_pregnancyAllowed)
        care::setValueOf(m_row, historyPregnancy(), 0);
}

bool HistoryRecord::open(qint64 id, qint64 customer)
{
    m_message.clear();
    ProcResult r;
    try {
        r = proc::SelectHistory(m_db, {.User_ID = m_session.User_ID, .History_ID = id, .Customer_ID = customer});
    } catch (const DbError &e) {
        m_message = e.message();
        return false;
    }
    const ResultSet &rs = r.resultSet(0);
    if (rs.rowCount() == 0) {
        m_message = QStringLiteral("Το ιστορικό δεν βρέθηκε.");
        return false;
    }
    if (!readCustomer(r.resultSet(1)))
        return false;
    m_row.clear();
    // Columns unknown to the history table are dropped, and the rest are keyed by the table's own
    // spelling of the name, not the one the result set came back with.
    for (int i = 0; i < rs.columns.size(); ++i)
        if (historyTable().column(rs.columns.at(i)))
            m_row.insert(historyTable().column(rs.columns.at(i))->name, rs.rows.at(0).at(i));
    m_id = id;
    m_customer = customer;
    m_dirty = false;
    m_open = true;
    applySex();
    return true;
}

bool HistoryRecord::startNew(qint64 customer)
{
    m_message.clear();
    ProcResult r;
    try {
        // Only the customer, result set 1, is used from this call; the entry's own result set is
        // ignored because the row is built below.
        r = proc::SelectHistory(m_db, {.User_ID = m_session.User_ID, .History_ID = -1, .Customer_ID = customer});
    } catch (const DbError &e) {
        m_message = e.message();
        return false;
    }
    if (!readCustomer(r.resultSet(1)))
        return false;
    m_row.clear();
    m_row.insert(QStringLiteral("history_date"), QDate::currentDate().startOfDay());
    m_row.insert(QStringLiteral("history_info"), HistoryDefaults(m_db, m_session).defaultText());
    // Zero makes isNew() true and is also the id that store() sends for an entry without a stored
    // row.
    m_id = 0;
    m_customer = customer;
    m_dirty = true; // a new entry is pending until it is stored
    m_open = true;
    applySex();
    return true;
}

QVariant HistoryRecord::value(const QString &column) const { return care::valueOf(m_row, column); }

void HistoryRecord::setValue(const QString &column, const QVariant &value)
{
    if (column.compare(historyPregnancy(), Qt::CaseInsensitive) == 0 && !m_pregnancyAllowed)
        return;
    const QVariant was = care::valueOf(m_row, column);
    // A typed null can compare equal to its type's default value, so nullness is compared too. A
    // column not yet in the row is written even when the new value is empty, which gives it a
    // place in the row.
    if (was == value && was.isNull() == value.isNull() && was.isValid())
        return;
    care::setValueOf(m_row, column, value);
    m_dirty = true;
}

void HistoryRecord::setOperation(bool done)
{
    // The details are emptied on ticking as well as on unticking, so answers from an earlier
    // choice cannot stay behind. Going through setValue() marks the entry changed only if
    // something really differs.
    setValue(historyOperation(), done ? 1 : 0);
    for (const QString &c : historyOperationDetails())
        setValue(c, QString());
}

bool HistoryRecord::store()
{
    m_message.clear();
    try {
        const ProcResult r = proc::StoreHistory(m_db, {.User_ID = m_session.User_ID, .Customer_ID = m_customer, .History_ID = m_id, .History = m_row,
                                                      .New_History_ID = QVariant()});
        const qint64 id = r.output(QStringLiteral("@New_History_ID")).toLongLong();
        // Success needs both the return value 1 and a positive id. On any failure m_id and m_dirty
        // keep their values, so the same edits can be stored again.
        if (r.returnValue != 1 || id <= 0) {
            m_message = QStringLiteral("Το ιστορικό δεν αποθηκεύτηκε.");
            return false;
        }
        m_id = id;
    } catch (const DbError &e) {
        m_message = e.message();
        return false;
    }
    m_dirty = false;
    return true;
}

bool HistoryRecord::remove()
{
    m_message.clear();
    // An entry that was never stored has nothing to delete: the result is false with an empty
    // message.
    if (m_id <= 0)
        return false;
    try {
        const ProcResult r = proc::DeleteHistory(m_db, {.User_id = m_session.User_ID, .History_id = m_id});
        if (r.returnValue == 1)
            return true;
    } catch (const DbError &e) {
        m_message = e.message();
        return false;
    }
    m_message = QStringLiteral("Το ιστορικό δεν διαγράφηκε: δεν βρέθηκε στους πελάτες της εταιρίας σας.");
    return false;
}

QString HistoryRecord::header() const
{
    const QDate date = storedDate(value(QStringLiteral("history_date")));
    // A new entry shows no date until it is stored.
    const QString d = !isNew() && date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    // An unstored entry gives "[] - " followed by the names, since the brackets stay even without
    // a date.
    return u'[' + d + QStringLiteral("] - ") + m_lastName + u' ' + m_firstName;
}

ResultSet HistoryDefaults::rows() const { return proc::SelectHistoryDefaults(m_db, {.User_ID = m_session.User_ID, .Default_Only = 0}).resultSet(0); }

// Takes the first row the procedure returns when asked for default texts only, and gives an empty
// string when there is none.
QString HistoryDefaults::defaultText() const
{
    const ResultSet rs = proc::SelectHistoryDefaults(m_db, {.User_ID = m_session.User_ID, .Default_Only = 1}).resultSet(0);
    return rs.rowCount() > 0 ? rs.value(0, QStringLiteral("CustomerHistoryTextDefault_Memo")).toString() : QString();
}

// Default_ID 0 asks for a new text, where setMemo() passes an existing key to the same procedure.
// Returns the new key, or 0 with message() set after a database error.
qint64 HistoryDefaults::add(const QString &memo)
{
    m_message.clear();
    try {
        const ProcResult r = proc::StoreHistoryDefault(m_db, {.User_ID = m_session.User_ID, .Default_ID = 0, .Memo = memo, .New_Default_ID = QVariant()});
        return r.output(QStringLiteral("@New_Default_ID")).toLongLong();
    } catch (const DbError &e) {
        m_message = e.message();
        return 0;
    }
}

bool HistoryDefaults::setMemo(qint64 id, const QString &memo)
{
    m_message.clear();
    try {
        if (proc::StoreHistoryDefault(m_db, {.User_ID = m_session.User_ID, .Default_ID = id, .Memo = memo, .New_Default_ID = QVariant()}).returnValue == 1)
            return true;
        m_message = QStringLiteral("Η εγγραφή δεν βρέθηκε.");
    } catch (const DbError &e) {
        m_message = e.message();
    }
    return false;
}

bool HistoryDefaults::setDefault(qint64 id, bool on)
{
    m_message.clear();
    // Another user's setting at the same moment can meet the index on the server; the rule
    // then runs once more over what is stored now.
    for (int attempt = 0;; ++attempt) {
        try {
            const ProcResult r = proc::SetHistoryDefault(m_db, {.User_ID = m_session.User_ID, .Default_ID = id, .IsDefault = on ? 1 : 0});
            if (r.returnValue == 1)
                return true;
            m_message = QStringLiteral("Η εγγραφή δεν βρέθηκε.");
            return false;
        } catch (const DbError &e) {
            // Attempts 0 and 1 swallow the error and loop again; the third failure, attempt 2,
            // reports it. A return value other than 1 is an answer rather than a collision, so it
            // ends the loop at once.
            if (attempt >= 2) {
                m_message = e.message();
                return false;
            }
        }
    }
}

bool HistoryDefaults::remove(qint64 id)
{
    m_message.clear();
    try {
        return proc::DeleteHistoryDefault(m_db, {.User_ID = m_session.User_ID, .Default_ID = id}).returnValue == 1;
    } catch (const DbError &e) {
        m_message = e.message();
        return false;
    }
}

} // namespace kovira::optics
