#pragma once

// The one FTP client of the program, on libcurl: the catalogue download windows and the web
// shop's file manager share it. One object is one logical connection (libcurl keeps the
// control connection between calls and opens it again when the server dropped it).
//
// Explicit FTPS (AUTH TLS, the data connections protected too) with the server's certificate
// verified is the rule; plain FTP only where the installation settings allow it for that
// server, and the log says so. The log is the commands sent and the lines received, the
// login lines (USER, PASS, 331, 230) written as 49 "x", so no password reaches it.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kovira::exchange {

// Where to connect and how. The password is the clear value of its secret parameter, read
// right before the connection.
struct FtpSettings {
    QString server;
    int port = 21;
    QString user;
    QString password;
    QString caFile;            // PEM file of the authorities to trust; empty: the system's
    bool allowPlain = false;   // the installation allows this server without TLS
    bool active = true;        // active data connections (the server connects back)
    int connectTimeoutSeconds = 15;
    int stallSeconds = 60;     // a transfer that moves no byte for this long is cut
};

// The installation's FTP settings, section [Ftp] of the workstation's kovira.ini:
//
//   [Ftp]  CaFile=                PEM file of the authorities trusted for FTPS; empty: the system's
//          PlainServers=a,b       servers reached by plain FTP (no TLS), names compared without case
struct FtpInstallation {
    QString caFile;
    QStringList plainServers;
    bool plainAllowed(const QString &server) const;
    static FtpInstallation load();
    static FtpInstallation loadFile(const QString &path);
};

// One entry of a folder listing.
struct FtpEntry {
    QString name;
    bool folder = false;  // a directory or a link
    qint64 size = -1;     // as the listing gave it; -1 when it did not
};

// The entries of a LIST reply (Unix "ls -l" lines and MS-DOS/IIS lines); "." and ".." and
// lines of neither form are left out.
QList<FtpEntry> parseFtpListing(const QByteArray &reply);
// A line of the log: the text itself, or 49 "x" for a USER or PASS command and a 331 or 230
// reply; commands trimmed.
QString ftpLogLine(const QString &line, bool sent);
// The local file name of a server entry: its last part after any "/" or "\"; empty for an
// entry that names no file of its own ("", ".", ".." or a name ending in a separator).
QString ftpLocalName(const QString &entry);
// A folder path as the windows go to it: a leading "//" loses one "/".
QString ftpFolderPath(const QString &path);
// The path of an entry of a folder ("/" + "a" is "/a", "/x" + "a" is "/x/a").
QString ftpJoin(const QString &folder, const QString &name);

struct FtpResult {
    bool ok = true;
    QString error;       // Greek, for the user; empty when ok
    bool aborted = false;
    bool cut = false;    // a transfer that ended before its last byte
    explicit operator bool() const { return ok; }
};

struct FtpHooks {
    std::function<void(const QString &line)> log;             // masked already
    std::function<void(qint64 done, qint64 total)> progress;  // bytes of the file, from its start
};

class FtpClient {
public:
    explicit FtpClient(FtpSettings settings, FtpHooks hooks = {});
    ~FtpClient();
    FtpClient(const FtpClient &) = delete;
    FtpClient &operator=(const FtpClient &) = delete;

    const FtpSettings &settings() const { return m_settings; }
    bool secure() const;   // the connection uses TLS

    // Logs in; the server's current folder after login is `entryPath()`.
    FtpResult open();
    void close();
    bool isOpen() const { return m_open; }
    QString entryPath() const { return m_entryPath; }

    // Folders are absolute paths ("/", "/a/b").
    FtpResult list(const QString &folder, QList<FtpEntry> *entries);
    // The size of a file; -1 with the result not ok when the server has no such file.
    FtpResult size(const QString &path, qint64 *bytes);
    bool exists(const QString &path);
    // Fetches the file into `localPath`. The bytes go first to localPath + ".part"; the file
    // takes its name only when the last byte came, so a cut transfer leaves the part (to resume)
    // and never a short file under the chosen name. From a position above 0 the transfer
    // continues the part (or the local file itself, moved to the part) from that byte.
    FtpResult download(const QString &path, const QString &localPath, qint64 from = 0);
    // Sends the local file from byte `from` (appending to the server's file above 0).
    FtpResult upload(const QString &localPath, const QString &path, qint64 from = 0);
    FtpResult makeFolder(const QString &path);
    FtpResult removeFolder(const QString &path);
    FtpResult remove(const QString &path);
    FtpResult rename(const QString &from, const QString &to);
    // Asks the running transfer to stop (from a progress hook or a button it lets through).
    void abort() { m_abort = true; }

    // The name of the part a download writes first.
    static QString partPath(const QString &localPath) { return localPath + QStringLiteral(".part"); }

private:
    struct Curl;
    FtpResult perform(const QString &what);
    FtpResult commands(const QString &folder, const QList<QByteArray> &lines);
    QByteArray url(const QString &path, bool folder) const;
    QByteArray loginUrl() const; // the login folder: no folder change
    void prepare();

    FtpSettings m_settings;
    FtpHooks m_hooks;
    std::unique_ptr<Curl> m_curl;
    bool m_open = false;
    bool m_abort = false;
    bool m_noted = false;
    QString m_entryPath;
};

namespace FtpMessages {
QString done();            // "Η διαδικασία ολοκληρώθηκε επιτυχώς."
QString plainNote(const QString &server);
} // namespace FtpMessages

} // namespace kovira::exchange
