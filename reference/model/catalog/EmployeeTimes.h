#pragma once

// One employee time record (a number of hours on a day at a storage) and the search of
// the records of the company.
#include "database/Binds.h"
#include "reference/model/ReferenceScope.h"

#include <QDateTime>
#include <QSqlQuery>

namespace kovira {
class Database;
}

namespace kovira::reference::catalog {

struct TimeRecord {
    qint64 id = 0; // 0: a new record
    qint64 employeeId = 0;
    double hours = 0;
    QDateTime when; // the day and the time of day, in one field
    qint64 storageId = 0;
    QString comment;
};

// The Greek reason a record cannot be stored, in the order the entry window checks, or
// empty. Hours must be above 0: a negative count would be a reversed span of work.
QString timeRecordProblem(const TimeRecord &r);
QString noEmployeeText();
QString noHoursText();
QString negativeHoursText();
QString noStorageText();
QString noDateText();
QString commentTooLongText();

// Reads a record of the company (false: no such record).
bool loadTimeRecord(Database &db, const Scope &scope, qint64 id, TimeRecord &out);
// Stores the record (checked first; throws DbError with the reason when it is refused or
// not a record of the company, also when the employee or the storage is not the
// company's): a new one gets the server's time as its creation time, a changed one keeps
// it. Returns the record's id.
qint64 storeTimeRecord(Database &db, const Scope &scope, const TimeRecord &r);

struct TimeSearch {
    qint64 employeeId = 0; // 0: any
    QDate from, to;        // both filled, or no period condition
    qint64 storageId = 0;  // 0: any
};
// The columns of the results grid: storage, employee, day, time, month, year, hours,
// creation time, comment, with the record, employee and storage ids.
QSqlQuery &searchTimeRecords(Database &db, const Scope &scope, const TimeSearch &search);

// A changed start after the end moves the end to it, and the reverse.
void keepPeriodOrdered(QDate &from, QDate &to, bool startChanged);

} // namespace kovira::reference::catalog
