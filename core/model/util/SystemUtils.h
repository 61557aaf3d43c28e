#pragma once

// System and database routines the forms share: the action log, the trace files under
// Uses/, versions, PDF counting and opening web pages or mail messages. What a routine
// needs from the session (user id, user name, the trace switch) is passed to it.

#include <QString>

#include <stdexcept>

namespace kovira {

class Database;

// A trace file could not be written; the message is the user's, in Greek.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One row in Logs for userId, stamped with the server's time, through the procedure
// InsertLog. A description longer than the column (4000) is cut. Returns the row's id.
// Database errors reach the caller as DbError.
qint64 WriteLog(Database &db, int userId, const QString &description);

// The trace files of a user, in the workstation's Uses folder. A user name is made safe
// for a file name first (path separators and the characters a file name may not hold
// become "_"), so it can never point outside that folder.
QString SmsProfilerPath(const QString &username);
QString SqlProfilerPath(const QString &username);

// Appends line, without leading and trailing blanks and control characters, as one line
// (Windows-1253, CR LF) to Uses/SMSProfiler_<username>.txt. Throws FileError.
void WriteSmsProfiler(const QString &username, const QString &line);
// While the SQL trace is on (the session's SQL_Profiler is 1), appends the trimmed line
// and a line of 64 "-" to Uses/Profiler_<username>.txt; otherwise does nothing. Line
// breaks inside a command are written as CR LF. Throws FileError.
void WriteSqlProfiler(bool profilerOn, const QString &username, const QString &line);

// The marketing year of a Microsoft SQL Server product version ("9.00.1399" → "2005"),
// by the part before the first ".": 8 "2000", 9 "2005", 10 "2008", 11 "2012", 12 "2014",
// anything else "N/A".
QString SqlServerVersionName(const QString &productVersion);
// The connected server's product version text ("15.4", "3.40.1").
QString GetSqlServerVersion(Database &db);
// SqlServerVersionName of the connected server: "N/A" on the engines the system runs on
// now, which callers treat as "no SQL Server tools".
QString GetSqlServerVersionName(Database &db);

// The program's version as "major.minor.release.build" (missing parts as 0), from the
// application version the program entry sets; empty when none is set.
QString GetExeVersion();

// Files (not folders) named *.pdf, in any case, directly in folder; 0 when there is none
// or the folder does not exist.
int CountPdfFiles(const QString &folder);

// Opens an http or https address in the system's browser (an address without a scheme is
// taken as http). Width and height are the wished window size; the system's browser
// chooses its own. Any other kind of address is refused. Failure or refusal is told in
// an error message box; returns whether the page was handed over.
bool OpenUrlInBrowser(const QString &url, int width = 800, int height = 600);
// Hands a "mailto:" address to the system's mail client; other addresses are refused.
// Failure or refusal is told in an error message box.
bool OpenMailtoUrl(const QString &url);

} // namespace kovira
