/*
 * Writes the action log and the per-user trace files, reads version texts, counts PDFs and hands
 * web and mail addresses to the desktop. The two trace writers share one path: the line is
 * trimmed, its line breaks are unified, and appendToFile encodes and appends it, throwing
 * FileError when that fails. The two openers check the address first and report a refusal or
 * failure in a message box through showError, returning false instead of throwing. No session
 * state is kept here, so callers pass the user and the trace switch each time.
 */
#include "core/model/util/SystemUtils.h"
#include "core/procedures/LogProcedures.h"

#include "core/model/util/Messages.h"
#include "core/model/session/Workstation.h"
#include "core/types/TextCodec.h"
#include "database/Procedure.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace kovira {

namespace {

// Leading and trailing characters of code 32 or below go, as the trace lines always did.
QString trimControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QString safeFileNamePart(const QString &name)
{
    // Each forbidden character becomes one "_", so different names can share a file: "a/b" and
    // "a:b" both give "a_b".
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString out = name;
    for (QChar &c : out) {
        if (c.unicode() < 32 || forbidden.contains(c))
            c = u'_';
    }
    return out;
}

// Every line break becomes CR LF, the files' line end.
QString crlf(QString text)
{
    // The order matters: all breaks are first reduced to a single LF, then widened. "a\r\nb\rc"
    // becomes "a\nb\nc" and then "a\r\nb\r\nc"; without the first step an existing CR LF would end
    // up as two line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

void appendToFile(const QString &path, const QString &text)
{
    QFile file(path);
    // Built only at the moment of failure, so errorString() describes the step that has just
    // failed.
    const auto failed = [&] {
        return FileError(QStringLiteral("Δεν ήταν δυνατή η εγγραφή στο αρχείο «%1»: %2")
                             .arg(QDir::toNativeSeparators(path), file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw failed();
    // The count is checked against the encoded bytes, not the characters of text. QFile buffers
    // its writes, so an error such as a full disk may show only at flush(), which is why that
    // result is checked too.
    const QByteArray bytes = TextCodec::encode(text, Codepage::Windows1253);
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw failed();
}

QString shortForMessage(const QString &text)
{
    // The limit includes the ellipsis: a text of 61 characters is shown as its first 59 or fewer
    // plus "…", never more than 60 in all.
    constexpr qsizetype max = 60;
    return text.size() <= max ? text : text.left(max - 1) + QChar(0x2026);
}

void showError(const QString &headline, const QString &explanation)
{
    ShowMessageBox(QStringLiteral("Σφάλμα"), headline, explanation, false, false, true, QStringLiteral("Error"));
}

} // namespace

qint64 WriteLog(Database &db, int userId, const QString &description)
{
    // The id comes back through the procedure's output @Log_id; a value that is not a number would
    // give 0.
    const ProcResult r = proc::InsertLog(db, {.User_id = userId, .Log_Description = description});
    return r.output(QStringLiteral("@Log_id")).toLongLong();
}

QString SmsProfilerPath(const QString &username)
{
    return QDir(Workstation::usesFolder()).filePath(QStringLiteral("SMSProfiler_%1.txt").arg(safeFileNamePart(username)));
}

QString SqlProfilerPath(const QString &username)
{
    return QDir(Workstation::usesFolder()).filePath(QStringLiteral("Profiler_%1.txt").arg(safeFileNamePart(username)));
}

void WriteSmsProfiler(const QString &username, const QString &line)
{
    // Trimming comes before the CR LF is added, since trimControls would take the line end away as
    // well.
    appendToFile(SmsProfilerPath(username), crlf(trimControls(line)) + QStringLiteral("\r\n"));
}

void WriteSqlProfiler(bool profilerOn, const QString &username, const QString &line)
{
    if (!profilerOn)
        return;
    // The trace names the user's data: readable by its owner only.
    const QString path = SqlProfilerPath(username);
    // The file is created with owner-only rights before anything is written to it. A failure here
    // is not reported at this point: appendToFile opens the same path next and throws if it
    // cannot.
    if (!QFileInfo::exists(path)) {
        QFile created(path);
        if (created.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            created.close();
    }
    // The rights given at creation do not touch a file that already exists, so they are set again
    // on each write.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    appendToFile(path,
                 crlf(trimControls(line)) + QStringLiteral("\r\n") + QString(64, u'-') + QStringLiteral("\r\n"));
}

QString SqlServerVersionName(const QString &productVersion)
{
    const QString major = productVersion.section(u'.', 0, 0).trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,4}$"));
    // At most four digits are let through, so toInt() below cannot overflow; an empty or
    // non-numeric part gives "N/A".
    if (!digits.match(major).hasMatch())
        return QStringLiteral("N/A");
    switch (major.toInt()) {
    case 8: return QStringLiteral("2000");
    case 9: return QStringLiteral("2005");
    case 10: return QStringLiteral("2008");
    case 11: return QStringLiteral("2012");
    case 12: return QStringLiteral("2014");
    default: return QStringLiteral("N/A");
    }
}

QString GetSqlServerVersion(Database &db)
{
    // Any engine other than SQLite is asked in PostgreSQL's way.
    const QString sql = db.engine() == Engine::SQLite ? QStringLiteral("SELECT sqlite_version()")
                                                      : QStringLiteral("SELECT current_setting('server_version')");
    // PostgreSQL may add the build after a blank ("15.4 (Debian 15.4-1)").
    return db.scalar(sql).toString().section(u' ', 0, 0);
}

QString GetSqlServerVersionName(Database &db)
{
    // Only a Microsoft SQL Server version has a year here; the engines the system runs on
    // are not one, and their numbers must not be read as one (PostgreSQL 12 is not
    // SQL Server 2014). The server is still asked, so a lost connection is reported.
    (void)GetSqlServerVersion(db);
    return QStringLiteral("N/A");
}

QString GetExeVersion()
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch m = re.match(QCoreApplication::applicationVersion());
    if (!m.hasMatch())
        return QString();
    QStringList parts;
    for (int i = 1; i <= 4; ++i) {
        // The round trip through a number drops leading zeros; a group that did not take part in
        // the match is empty and counts as 0.
        const QString p = m.captured(i);
        parts << (p.isEmpty() ? QStringLiteral("0") : QString::number(p.toULongLong()));
    }
    return parts.join(u'.');
}

int CountPdfFiles(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return 0; // never the current folder by accident
    const QDir dir(folder);
    if (!dir.exists())
        return 0;
    // Name filters ignore case unless QDir::CaseSensitive is given, so "A.PDF" counts. Hidden and
    // system files are counted too.
    return int(dir.entryList({QStringLiteral("*.pdf")}, QDir::Files | QDir::Hidden | QDir::System).size());
}

bool OpenUrlInBrowser(const QString &url, int width, int height)
{
    Q_UNUSED(width);
    Q_UNUSED(height);
    const QString typed = url.trimmed();
    // fromUserInput adds http to a bare "example.com" but may also yield other schemes, such as
    // file for a local path, so the scheme is checked on the result and not on the typed text.
    const QUrl target = QUrl::fromUserInput(typed);
    const QString scheme = target.scheme();
    if (typed.isEmpty() || !target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        showError(QStringLiteral("Μη έγκυρη διεύθυνση ιστοσελίδας"),
                  QStringLiteral("Η διεύθυνση «%1» δεν ανοίγει στο πρόγραμμα περιήγησης (μόνο http ή https).")
                      .arg(shortForMessage(typed)));
        return false;
    }
    // True means only that the desktop accepted the address, not that the page loaded.
    if (!QDesktopServices::openUrl(target)) {
        showError(QStringLiteral("Δεν ήταν δυνατό να ανοίξει η σελίδα"),
                  QStringLiteral("Δεν βρέθηκε πρόγραμμα περιήγησης για τη διεύθυνση «%1».").arg(shortForMessage(typed)));
        return false;
    }
    return true;
}

bool OpenMailtoUrl(const QString &url)
{
    const QString typed = url.trimmed();
    // Parsed without guessing a scheme: a bare "name@host" has none and is refused below. The path
    // holds the recipient, so "mailto:" alone or with only a subject is refused as well.
    const QUrl target(typed, QUrl::TolerantMode);
    if (typed.isEmpty() || !target.isValid() || target.scheme() != QLatin1String("mailto") || target.path().isEmpty()) {
        showError(QStringLiteral("Μη έγκυρη διεύθυνση ηλεκτρονικού ταχυδρομείου"),
                  QStringLiteral("Η διεύθυνση «%1» δεν είναι διεύθυνση αλληλογραφίας (mailto:).").arg(shortForMessage(typed)));
        return false;
    }
    if (!QDesktopServices::openUrl(target)) {
        showError(QStringLiteral("Δεν ήταν δυνατό να ανοίξει το μήνυμα"),
                  QStringLiteral("Δεν βρέθηκε πρόγραμμα ηλεκτρονικού ταχυδρομείου για τη διεύθυνση «%1».")
                      .arg(shortForMessage(typed)));
        return false;
    }
    return true;
}

} // namespace kovira
