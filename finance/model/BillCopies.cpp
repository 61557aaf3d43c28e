/*
 * Keeps one user's draft cheques as an in-memory list and moves them to and from the BillsCopy
 * table. Rows come in through load() or insert(), and a row handed out for editing is marked
 * dirty. store() then writes the dirty ones in one write transaction, and copy() posts them before
 * it calls the procedure that creates the cheques. The statements on BillsCopy carry the user's
 * id, so the drafts of other users stay untouched.
 */
#include "finance/model/BillCopies.h"

#include "database/Database.h"
#include "finance/procedures/Cheques.h"

#include <QSqlQuery>

namespace kovira::finance {

QString deleteAllCopiesQuestion() { return QStringLiteral("Είστε σίγουρος για τη διαγραφή των εγγραφών ;"); }
QString copiesCreatedText(int count) { return QStringLiteral("Αριθμός αξιογράφων που δημιουργήθηκαν :  %1").arg(count); }

namespace {
// An invalid date is bound as a null that still has the date type.
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }
// load() turns a null id into 0, and this turns 0 back into null, so an unset state or place
// survives a load and store unchanged.
QVariant idOrNull(qint64 id) { return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong)); }
// The statement must select the id first and the title second. The query object is held by
// reference, not owned here, so finish() ends its result before the list is returned.
QList<QPair<qint64, QString>> pairs(Database &db, const QString &sql)
{
    QList<QPair<qint64, QString>> out;
    QSqlQuery &q = db.exec(sql);
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    q.finish();
    return out;
}
} // namespace

BillCopies::BillCopies(Database &db, qint64 userId) : m_db(db), m_user(userId) {}

// Replaces the list, so edits that were not stored are lost.
void BillCopies::load()
{
    m_rows.clear();
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT bill_id, bill_number, bill_billstate_id, bill_billwhereis_id, bill_dateofIssue, bill_dateofexpiry,"
                                            " bill_dateofPayment, bill_value, bill_info FROM BillsCopy WHERE bill_user_id = :u ORDER BY bill_id"),
                             {{QStringLiteral("u"), m_user}});
    while (q.next()) {
        BillCopyRow r;
        r.id = q.value(0).toLongLong();
        r.number = q.value(1).toString();
        r.stateId = q.value(2).toLongLong();
        r.whereIsId = q.value(3).toLongLong();
        r.issue = q.value(4).toDate();
        r.expiry = q.value(5).toDate();
        r.payment = q.value(6).toDate();
        r.value = Money::fromVariant(q.value(7));
        r.info = q.value(8).toString();
        m_rows << r;
    }
    q.finish();
}

// Returns the index of the new row. It starts dirty, so store() posts it even if nothing is typed
// into it.
int BillCopies::insert()
{
    BillCopyRow r;
    r.dirty = true;
    m_rows << r;
    return int(m_rows.size()) - 1;
}

void BillCopies::store()
{
    m_db.transaction(Database::Mode::Write, [&] {
        for (BillCopyRow &r : m_rows) {
            if (!r.dirty)
                continue;
            // One set of binds serves both statements below. The number is trimmed, becomes null
            // when blank and is cut to 100 characters; the value is rounded to 2 decimals.
            const Binds b{{QStringLiteral("u"), m_user},
                          {QStringLiteral("n"), r.number.trimmed().isEmpty() ? QVariant() : QVariant(r.number.trimmed().left(100))},
                          {QStringLiteral("st"), idOrNull(r.stateId)},
                          {QStringLiteral("w"), idOrNull(r.whereIsId)},
                          {QStringLiteral("di"), dateOrNull(r.issue)},
                          {QStringLiteral("de"), dateOrNull(r.expiry)},
                          {QStringLiteral("dp"), dateOrNull(r.payment)},
                          {QStringLiteral("v"), r.value.round(2).toVariant()},
                          {QStringLiteral("i"), r.info.left(4000)},
                          {QStringLiteral("id"), r.id}};
            // The insert has to use the id bind too, hence its WHERE :id = 0, which holds for a
            // new row. The returned id is kept in the row, so a later store() updates it and does
            // not insert it twice.
            if (r.id > 0)
                m_db.exec(QStringLiteral("UPDATE BillsCopy SET bill_number = :n, bill_billstate_id = :st, bill_billwhereis_id = :w, bill_dateofIssue = :di,"
                                         " bill_dateofexpiry = :de, bill_dateofPayment = :dp, bill_value = :v, bill_info = :i"
                                         " WHERE bill_id = :id AND bill_user_id = :u"),
                          b);
            else
                r.id = m_db.scalar(QStringLiteral("INSERT INTO BillsCopy (bill_user_id, bill_number, bill_billstate_id, bill_billwhereis_id, bill_dateofIssue,"
                                                  " bill_dateofexpiry, bill_dateofPayment, bill_value, bill_info)"
                                                  " SELECT :u, :n, :st, :w, :di, :de, :dp, :v, :i WHERE :id = 0 RETURNING bill_id"),
                                   b)
                           .toLongLong();
            r.dirty = false;
        }
    });
}

// The reload also drops rows that were not posted yet.
void BillCopies::deleteAll()
{
    m_db.exec(QStringLiteral("DELETE FROM BillsCopy WHERE bill_user_id = :u"), {{QStringLiteral("u"), m_user}});
    load();
}

// Adds the rows in memory, unposted ones included, with values not yet rounded.
Money BillCopies::sum() const
{
    Money s;
    for (const BillCopyRow &r : m_rows)
        s += r.value;
    return s;
}

// The procedure is given the user and the source cheque but no rows, so pending edits must be in
// the table before the call.
int BillCopies::copy(qint64 billId)
{
    store();
    return proc::Bills2Copy(m_db, {.User_id = m_user, .CopyFrom_Bill_id = billId}).returnValue;
}

QList<QPair<qint64, QString>> BillCopies::states() const
{
    return pairs(m_db, QStringLiteral("SELECT billstate_id, billstate_title FROM BillsStates ORDER BY billstate_id"));
}

QList<QPair<qint64, QString>> BillCopies::locations() const
{
    return pairs(m_db, QStringLiteral("SELECT billwhereis_id, billwhereis_title FROM BillsWhereIs ORDER BY billwhereis_title, billwhereis_id"));
}

} // namespace kovira::finance
