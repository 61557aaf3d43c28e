/*
 * Checks, reads, writes and searches the hour records of one company. A record is first judged on
 * its own values, and a write then confirms inside one transaction that its employee and storage
 * belong to the company before inserting or updating. The day and the time of day form one value
 * in memory but two columns in the table: writing splits them, loading joins them again. Days are
 * written at midnight, and the period search relies on that. Every statement here binds the
 * company id from the scope.
 */
#include "reference/model/catalog/EmployeeTimes.h"

#include "core/model/grid/GridColumn.h"
#include "database/Database.h"

namespace kovira::reference::catalog {

QString noEmployeeText() { return QStringLiteral("Δεν έχετε επιλέξει Εργαζόμενο."); }
QString noHoursText() { return QStringLiteral("Δεν έχουν επιλεγεί Ώρες Εργασίας."); }
QString negativeHoursText() { return QStringLiteral("Οι Ώρες Εργασίας δεν μπορεί να είναι αρνητικές."); }
QString noStorageText() { return QStringLiteral("Δεν έχετε επιλέξει Αποθηκευτικό Χώρο."); }
QString noDateText() { return QStringLiteral("Δεν έχετε επιλέξει Ημερομηνία."); }
QString commentTooLongText() { return QStringLiteral("Τα Σχόλια δεν μπορεί να ξεπερνούν τους 300 χαρακτήρες."); }

// Returns the first problem only, so the order of the tests decides which text the user sees when
// several fields are wrong. It needs no database, and storeTimeRecord calls it before opening its
// transaction.
QString timeRecordProblem(const TimeRecord &r)
{
    if (r.employeeId <= 0)
        return noEmployeeText();
    // Hours are kept with two decimals: what rounds to 0 is no hours at all.
    if (qRound64(r.hours * 100) == 0)
        return noHoursText();
    // Reached only when the rounded count is not 0. -0.004 gives -0.4, rounds to 0 and is reported
    // as no hours, while -0.5 gives -50 and is reported here as negative.
    if (r.hours < 0)
        return negativeHoursText();
    if (r.storageId <= 0)
        return noStorageText();
    if (!r.when.isValid())
        return noDateText();
    if (r.comment.size() > 300)
        return commentTooLongText();
    return {};
}

// The company is part of the WHERE clause, so an id of another company gives false just like an
// unknown one. On false, out keeps what it held before the call.
bool loadTimeRecord(Database &db, const Scope &scope, qint64 id, TimeRecord &out)
{
    QSqlQuery &q = db.exec(QStringLiteral("SELECT EmployeeTransaction_Employee_id, EmployeeTransaction_Hours, EmployeeTransaction_Date,"
                                          " EmployeeTransaction_Time, EmployeeTransaction_Storage_id, EmployeeTransaction_Comment"
                                          " FROM EmployeesTransactions WHERE EmployeeTransaction_id = :id AND EmployeeTransaction_Company_id = :c"),
                           {{QStringLiteral("id"), id}, {QStringLiteral("c"), scope.companyId}});
    if (!q.next()) {
        // exec hands back a reference to a query this function does not own, so it is finished on
        // both ways out, here and after the last value is read.
        q.finish();
        return false;
    }
    // Starts from a fresh record, so nothing of the caller's earlier one survives.
    out = TimeRecord{};
    out.id = id;
    out.employeeId = q.value(0).toLongLong();
    out.hours = q.value(1).toDouble();
    // A column without a field name, made only for its normalise: both stamps pass through it
    // before they are read as date and time.
    const GridColumn stamp(QString(), QString(), ColumnType::DateTime);
    const QDate day = stamp.normalise(q.value(2)).toDateTime().date();
    const QTime time = stamp.normalise(q.value(3)).toDateTime().time();
    // Takes the day from one column and the time from the other, so the date part of the time
    // column is ignored. A valid day with an invalid time becomes midnight; an invalid day gives
    // an invalid stamp, which timeRecordProblem would refuse.
    out.when = QDateTime(day, time);
    out.storageId = q.value(4).toLongLong();
    out.comment = q.value(5).toString();
    q.finish();
    return true;
}

namespace {

// Stored days and search limits are both bound through this function, so they reach the database
// in the same form and stay comparable.
QVariant dbStamp(const QDateTime &t) { return QVariant(t); }

} // namespace

qint64 storeTimeRecord(Database &db, const Scope &scope, const TimeRecord &r)
{
    const QString problem = timeRecordProblem(r);
    if (!problem.isEmpty())
        throw DbError(DbError::Kind::Procedure, problem);
    qint64 id = r.id;
    // The ownership checks and the write share one transaction. The block captures by reference
    // because a new record's id has to reach the return statement after it.
    db.transaction(Database::Mode::Write, [&] {
        const bool employeeOk = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Employees WHERE Employee_id = :e AND Employee_Company_id = :c"),
                                          {{QStringLiteral("e"), r.employeeId}, {QStringLiteral("c"), scope.companyId}})
                                    .toInt()
                                == 1;
        const bool storageOk = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ShopsStorages WHERE storage_ID = :s AND storage_Company_ID = :c"),
                                         {{QStringLiteral("s"), r.storageId}, {QStringLiteral("c"), scope.companyId}})
                                   .toInt()
                               == 1;
        if (!employeeOk || !storageOk)
            throw DbError(DbError::Kind::Procedure, QStringLiteral("Ο εργαζόμενος ή ο αποθηκευτικός χώρος δεν ανήκει στην εταιρία."));
        const QDate day = r.when.date();
        // Month and year are derived from the same day that is stored, so the three columns agree
        // after each write. Hours are rounded to two decimals, the precision the check used: 7.456
        // gives 745.6, then 746, then 7.46.
        Binds b{{QStringLiteral("company"), scope.companyId},
                {QStringLiteral("user"), scope.userId},
                {QStringLiteral("storage"), r.storageId},
                {QStringLiteral("employee"), r.employeeId},
                {QStringLiteral("day"), dbStamp(QDateTime(day, QTime(0, 0)))},
                {QStringLiteral("time"), dbStamp(QDateTime(day, r.when.time()))},
                {QStringLiteral("month"), day.month()},
                {QStringLiteral("year"), day.year()},
                {QStringLiteral("hours"), qRound64(r.hours * 100) / 100.0},
                {QStringLiteral("comment"), r.comment}};
        if (id <= 0) {
            // The creation time comes from the database's own clock through the dialect, and the
            // new id comes back from the same statement, so no second query is needed to find it.
            id = db.scalar(QStringLiteral("INSERT INTO EmployeesTransactions (EmployeeTransaction_Company_id, EmployeeTransaction_User_id,"
                                          " EmployeeTransaction_Storage_id, EmployeeTransaction_Employee_id, EmployeeTransaction_Date,"
                                          " EmployeeTransaction_Time, EmployeeTransaction_Month, EmployeeTransaction_Year, EmployeeTransaction_Hours,"
                                          " EmployeeTransaction_RealDate, EmployeeTransaction_Comment) VALUES (:company, :user, :storage, :employee,"
                                          " :day, :time, :month, :year, :hours, ")
                               + db.dialect().now() + QStringLiteral(", :comment)") + db.dialect().returning(QStringLiteral("EmployeeTransaction_id")),
                           b)
                     .toLongLong();
        } else {
            b.add(QStringLiteral("id"), id);
            b.add(QStringLiteral("mine"), scope.companyId);
            // A record of another company is never overwritten.
            QSqlQuery &q = db.exec(QStringLiteral("UPDATE EmployeesTransactions SET EmployeeTransaction_Company_id = :company, EmployeeTransaction_User_id = :user,"
                                                  " EmployeeTransaction_Storage_id = :storage, EmployeeTransaction_Employee_id = :employee,"
                                                  " EmployeeTransaction_Date = :day, EmployeeTransaction_Time = :time, EmployeeTransaction_Month = :month,"
                                                  " EmployeeTransaction_Year = :year, EmployeeTransaction_Hours = :hours, EmployeeTransaction_Comment = :comment"
                                                  " WHERE EmployeeTransaction_id = :id AND EmployeeTransaction_Company_id = :mine"),
                                   b);
            // No matching row means the id is unknown or belongs to another company. Throwing here
            // keeps the caller from taking an update that changed nothing for a success.
            if (q.numRowsAffected() != 1)
                throw DbError(DbError::Kind::Procedure, QStringLiteral("Η εγγραφή δεν ανήκει στην εταιρία."));
        }
    });
    return id;
}

// The query is returned open, and the caller reads the rows from it by position, so the column
// order is part of the contract. Left joins keep a record in the list even when its storage or
// employee row is gone; that name is then null.
QSqlQuery &searchTimeRecords(Database &db, const Scope &scope, const TimeSearch &search)
{
    QString sql = QStringLiteral("SELECT s.storage_title, e.Employee_LastName, t.EmployeeTransaction_Date, t.EmployeeTransaction_Time,"
                                 " t.EmployeeTransaction_Month, t.EmployeeTransaction_Year, t.EmployeeTransaction_Hours, t.EmployeeTransaction_RealDate,"
                                 " t.EmployeeTransaction_Comment, t.EmployeeTransaction_id, t.EmployeeTransaction_Employee_id, t.EmployeeTransaction_Storage_id"
                                 " FROM EmployeesTransactions t LEFT JOIN ShopsStorages s ON s.storage_ID = t.EmployeeTransaction_Storage_id"
                                 " LEFT JOIN Employees e ON e.Employee_id = t.EmployeeTransaction_Employee_id"
                                 " WHERE t.EmployeeTransaction_Company_id = :c");
    Binds b{{QStringLiteral("c"), scope.companyId}};
    // A placeholder is bound only together with the condition that uses it, so the binds match the
    // final text.
    if (search.employeeId > 0) {
        sql += QStringLiteral(" AND t.EmployeeTransaction_Employee_id = :e");
        b.add(QStringLiteral("e"), search.employeeId);
    }
    if (search.from.isValid() && search.to.isValid()) {
        // Days are stored at midnight: the end day is included up to its last moment.
        sql += QStringLiteral(" AND t.EmployeeTransaction_Date >= :from AND t.EmployeeTransaction_Date < :until");
        // From 1 March to 3 March becomes >= 1 March 00:00 and < 4 March 00:00, which takes in all
        // three days.
        b.add(QStringLiteral("from"), dbStamp(QDateTime(search.from, QTime(0, 0))));
        b.add(QStringLiteral("until"), dbStamp(QDateTime(search.to.addDays(1), QTime(0, 0))));
    }
    if (search.storageId > 0) {
        sql += QStringLiteral(" AND t.EmployeeTransaction_Storage_id = :s");
        b.add(QStringLiteral("s"), search.storageId);
    }
    // Records of the same day follow their ids, which gives a fixed order whatever their time of
    // day.
    sql += QStringLiteral(" ORDER BY t.EmployeeTransaction_Date, t.EmployeeTransaction_id");
    return db.exec(sql, b);
}

void keepPeriodOrdered(QDate &from, QDate &to, bool startChanged)
{
    // A period with an empty end is left alone, and equal dates are a valid period of one day.
    if (!from.isValid() || !to.isValid() || from <= to)
        return;
    // The date just changed wins. With 10 May to 5 May, a changed start gives 10 May to 10 May,
    // and a changed end gives 5 May to 5 May.
    if (startChanged)
        to = from;
    else
        from = to;
}

} // namespace kovira::reference::catalog
