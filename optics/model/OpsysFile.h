#pragma once

#include "core/types/Money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The reader of the Opsys lab program's export file: pure functions, no locale.
//
// Lines: "[code]" opens a job (its values start empty, never another job's), a line starting
// "SEGMENT<n>=" carries fields "|<two-digit code><value>", the line "SEGMENT99=99" ends the
// job, anything else is passed over. Segments are told by their exact starts, so
// "SEGMENT10=" is never "SEGMENT1=". The whole file is read and checked before a caller
// writes anything: a bad number stops the read with its line named.
namespace kovira::optics::opsys {

// The value of the first "|" + code of a line (the line taken with a "|" appended), up to
// the next "|"; empty when the code is missing. `code` is like "|10".
QString field(QStringView line, QStringView code);

// "-0125" → -1.25 (a sign and four digits, two of them decimals); nullopt for anything else.
std::optional<Money> dioptres(QStringView text);
// "325" → 32.5 (three digits, one of them a decimal); nullopt for anything else.
std::optional<Money> tenths(QStringView text);
// A whole number; an empty text is 0; nullopt for anything else.
std::optional<int> whole(QStringView text);
// The first eight characters as yyyyMMdd; an invalid QDate for anything else.
QDate jobDate(QStringView text);

struct Eye {
    Money sph, cyl, add;
    int axis = 0, diameter = 0;
    Money pd, height;
    bool read = false; // its segment was in the job
};

struct Job {
    int line = 0; // the job's "[" line, from 1
    QString code, lastName, firstName, address, zipcode, city, phone1, phone2;
    QDate date;
    Eye right, left;
    QString info; // the information text: the eyes' lens lines and the frame's, CR LF between
};

struct ReadResult {
    QList<Job> jobs;       // the complete jobs, in file order
    int incomplete = 0;    // jobs opened and never closed by "SEGMENT99=99"
    int errorLine = 0;     // 0 when the file reads; else the line of the first bad value
    QString error;         // the Greek message naming that line and value
    bool ok() const { return errorLine == 0; }
};

// The file's bytes as text: UTF-8 or UTF-16 when a byte-order mark says so, else Windows-1253.
QString decodeFile(const QByteArray &bytes);
// Every job of the text; on a bad value no jobs (the caller imports nothing).
ReadResult read(const QString &text);

} // namespace kovira::optics::opsys
