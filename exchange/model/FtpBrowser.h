#pragma once

// What the FTP windows do, without widgets: the connection settings read from the user's
// parameters, the current server folder and its sorted entries ("name" for a file, "/name"
// for a folder or link), and the saves, downloads and uploads with their questions asked
// through callbacks. The catalogue download windows and the web shop's file manager share it.
#include "exchange/model/FtpClient.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kovira {
class Database;
}

namespace kovira::exchange {

// The parameter codes of one server.
struct FtpParameterSet {
    const char *server;
    const char *port;       // nullptr: port 21
    const char *user;
    const char *password;   // a secret parameter
    static const FtpParameterSet &ulvar();
    static const FtpParameterSet &brimsar();
    static const FtpParameterSet &eshop();
};

struct FtpParameters {
    FtpSettings settings;
    QString error;   // Greek; the connection is not tried when set
};
// The user's values of the set (the password in clear from its secret parameter) and the
// installation's FTP settings for that server.
FtpParameters readFtpParameters(Database &db, qint64 user, const FtpParameterSet &set);

// The answer of the "file exists" question (the modal results of its buttons).
enum class FtpExists { Replace = 6, Resume = 7, Cancel = 2 };

class FtpBrowser {
public:
    struct Hooks {
        std::function<void(const QString &line)> log;
        std::function<void(qint64 done, qint64 total)> progress;
        std::function<void(const QString &text)> error;   // a failed step, Greek
    };
    explicit FtpBrowser(Hooks hooks);
    ~FtpBrowser();

    // Connects with the settings; false (the error told) when it failed.
    bool connect(const FtpSettings &settings);
    void disconnect();
    bool connected() const { return m_client && m_client->isOpen(); }
    FtpClient *client() const { return m_client.get(); }

    QString folder() const { return m_folder; }
    const QStringList &entries() const { return m_entries; }
    static bool isFolderEntry(const QString &entry) { return entry.startsWith(u'/'); }

    // Goes to an absolute folder (the "//" rule) and lists it; false when it failed (the
    // list keeps its last content).
    bool goTo(const QString &path);
    bool relist() { return goTo(m_folder); }
    bool openEntry(const QString &entry);   // a folder entry of the current folder
    bool toRoot();
    bool toParent();

    // A file of the current folder into localPath (replaced when it exists); false on failure.
    bool save(const QString &entry, const QString &localPath);
    // Every file entry of the current folder, last to first, into folder under its base name
    // only (an entry naming "/", "\" or ".." never writes outside); folders passed over. The
    // number saved; stops at the first failure.
    int saveAll(const QString &localFolder, bool *failed = nullptr);

    // The file manager's download: with the local file (or the part a cut transfer left)
    // there, ask decides; a resume whose local part is not smaller than the server's file
    // fetches it whole. False when cancelled or failed.
    bool download(const QString &entry, const QString &localPath, const std::function<FtpExists(const QString &name)> &ask);
    // Uploads the files in order to the current folder; a file the server has already is
    // asked about, and "Cancel" ends the whole upload. True when every file went.
    bool upload(const QStringList &localFiles, const std::function<FtpExists(const QString &name)> &ask);

    bool makeFolder(const QString &name);
    bool removeFolder(const QString &entry);
    bool removeFile(const QString &entry);
    bool rename(const QString &entry, const QString &newName);
    void abort();

private:
    bool check(const FtpResult &r);
    QString pathOf(const QString &entry) const;

    Hooks m_hooks;
    std::unique_ptr<FtpClient> m_client;
    QString m_folder = QStringLiteral("/");
    QStringList m_entries;
};

} // namespace kovira::exchange
