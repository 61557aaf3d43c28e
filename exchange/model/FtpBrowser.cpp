/*
 * Carries out the folder and transfer steps of an FTP session on top of one FtpClient, with no
 * user interface of its own. readFtpParameters turns stored parameters into connection settings,
 * connect opens a client with them, and goTo sets the current folder and entry list that the other
 * steps build their paths from. Client results mostly pass through check, which hands an error
 * text to the hook and leaves a plain bool. Steps that change the server's content list the folder
 * again afterwards, so the entries follow what the server reports.
 */
#include "exchange/model/FtpBrowser.h"

#include "core/procedures/SessionProcedures.h"
#include "database/Database.h"
#include "database/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kovira::exchange {

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

const FtpParameterSet &FtpParameterSet::ulvar()
{
    static const FtpParameterSet set{"ftp_Server", "ftp_Port", "ftp_UserName", "ftp_Password"};
    return set;
}

const FtpParameterSet &FtpParameterSet::brimsar()
{
    static const FtpParameterSet set{"Brimsarftp_Server", "Brimsarftp_Port", "Brimsarftp_UserName", "Brimsarftp_Password"};
    return set;
}

// With no port code, readFtpParameters skips the port lookup and the port keeps the value that
// FtpSettings starts with.
const FtpParameterSet &FtpParameterSet::eshop()
{
    static const FtpParameterSet set{"EshopFTP_ip", nullptr, "EshopFTP_username", "EshopFTP_password"};
    return set;
}

// Fills the settings in steps and returns early with what it has. A database failure or a bad port
// comes back in p.error instead of an exception, so callers must look at error before connecting.
FtpParameters readFtpParameters(Database &db, qint64 user, const FtpParameterSet &set)
{
    FtpParameters p;
    auto value = [&](const char *code) {
        return proc::SelectParameter(db, {.User_id = user, .Parameter_Code = s(code)}).output(QStringLiteral("@Value1")).toString().trimmed();
    };
    try {
        p.settings.server = value(set.server);
        p.settings.user = value(set.user);
        if (set.port) {
            bool ok = false;
            const QString port = value(set.port);
            p.settings.port = port.toInt(&ok);
            // An empty or non-numeric text fails toInt, while "0" and "70000" parse but fall
            // outside 1 to 65535; each of them ends here with the parameter's code and value in
            // the message.
            if (!ok || p.settings.port <= 0 || p.settings.port > 65535) {
                p.error = s("Η θύρα του διακομιστή FTP (παράμετρος %1) δεν είναι έγκυρος αριθμός: «%2».").arg(s(set.port), port);
                return p;
            }
        }
        // Only the server's own name is needed to connect: the "-" of the file manager and an
        // empty setting stop before the password is read.
        if (p.settings.server.isEmpty() || p.settings.server == u"-")
            return p;
        // Not trimmed, unlike the other values, because blanks can be part of a password.
        p.settings.password = proc::SelectParameterSecret(db, {.User_id = user, .Parameter_Code = s(set.password)})
                                  .output(QStringLiteral("@Value1"))
                                  .toString();
    } catch (const DbError &e) {
        p.error = e.message();
        return p;
    }
    const FtpInstallation installation = FtpInstallation::load();
    p.settings.caFile = installation.caFile;
    p.settings.allowPlain = installation.plainAllowed(p.settings.server);
    return p;
}

FtpBrowser::FtpBrowser(Hooks hooks) : m_hooks(std::move(hooks)) {}

FtpBrowser::~FtpBrowser() = default;

// Reports a failed result once through the error hook and passes its ok flag on, so callers can
// simply return it.
bool FtpBrowser::check(const FtpResult &r)
{
    if (!r.ok && m_hooks.error)
        m_hooks.error(r.error);
    return r.ok;
}

// Replaces any earlier client. With an empty server name the new client exists but was never
// opened, so connected() is false and the other steps refuse to run.
bool FtpBrowser::connect(const FtpSettings &settings)
{
    FtpHooks h;
    h.log = m_hooks.log;
    h.progress = m_hooks.progress;
    m_client = std::make_unique<FtpClient>(settings, h);
    if (settings.server.trimmed().isEmpty()) {
        check({false, s("Δεν έχει οριστεί διακομιστής FTP στις παραμέτρους."), false, false});
        return false;
    }
    return check(m_client->open());
}

// The client object and m_folder stay; only the connection and the entries go.
void FtpBrowser::disconnect()
{
    if (m_client)
        m_client->close();
    m_entries.clear();
}

// Folder and entries change only after the listing succeeded, so a failed move leaves both
// describing the same, earlier folder. A path without a leading slash is taken from the root: "a"
// becomes "/a".
bool FtpBrowser::goTo(const QString &path)
{
    if (!connected())
        return false;
    QString p = ftpFolderPath(path);
    if (!p.startsWith(u'/'))
        p.prepend(u'/');
    QList<FtpEntry> listed;
    if (!check(m_client->list(p, &listed)))
        return false;
    m_folder = p;
    m_entries.clear();
    for (const FtpEntry &e : std::as_const(listed))
        m_entries << (e.folder ? u'/' + e.name : e.name);
    // The "/" mark takes part in the comparison and sorts before digits and letters, which puts
    // folders ahead of files with such names.
    std::sort(m_entries.begin(), m_entries.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return true;
}

bool FtpBrowser::openEntry(const QString &entry)
{
    if (!connected() || !isFolderEntry(entry))
        return false;
    // The folder followed by the entry ("/" + "/a" is "//a", which the "//" rule makes "/a").
    return goTo(m_folder + entry);
}

bool FtpBrowser::toRoot() { return connected() && goTo(QStringLiteral("/")); }

// Trailing slashes go first, then the last part: "/a/b/" becomes "/a/b" and then "/a". For "/a"
// the last slash is at 0, which gives the root, and the root's parent is the root itself.
bool FtpBrowser::toParent()
{
    if (!connected())
        return false;
    QString p = m_folder;
    while (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    const qsizetype slash = p.lastIndexOf(u'/');
    return goTo(slash <= 0 ? QStringLiteral("/") : p.left(slash));
}

QString FtpBrowser::pathOf(const QString &entry) const { return ftpJoin(m_folder, entry); }

bool FtpBrowser::save(const QString &entry, const QString &localPath)
{
    if (!connected() || entry.isEmpty() || isFolderEntry(entry))
        return false;
    // Asking for the size first gives the progress hook its total, and a file the server refuses
    // fails here before anything local is touched.
    qint64 size = -1;
    if (!check(m_client->size(pathOf(entry), &size)))
        return false;
    if (m_hooks.progress)
        m_hooks.progress(0, size);
    return check(m_client->download(pathOf(entry), localPath, 0));
}

int FtpBrowser::saveAll(const QString &localFolder, bool *failed)
{
    if (failed)
        *failed = false;
    int saved = 0;
    // The loop walks its own copy, so a hook that lists again during a transfer can't shift the
    // indexes.
    const QStringList entries = m_entries;
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const QString &entry = entries.at(i);
        const QString name = ftpLocalName(entry);
        // An entry without a usable local name is passed over and does not set failed.
        if (isFolderEntry(entry) || name.isEmpty())
            continue;
        if (!save(entry, QDir(localFolder).filePath(name))) {
            if (failed)
                *failed = true;
            break;
        }
        ++saved;
    }
    return saved;
}

bool FtpBrowser::download(const QString &entry, const QString &localPath, const std::function<FtpExists(const QString &)> &ask)
{
    if (!connected() || entry.isEmpty() || isFolderEntry(entry))
        return false;
    qint64 remote = -1;
    if (!check(m_client->size(pathOf(entry), &remote)))
        return false;
    const QString part = FtpClient::partPath(localPath);
    qint64 from = 0;
    if (QFileInfo::exists(localPath) || QFileInfo::exists(part)) {
        // Without a callback the answer is Cancel, so existing local data is not replaced unasked.
        const FtpExists answer = ask ? ask(QFileInfo(localPath).fileName()) : FtpExists::Cancel;
        if (answer == FtpExists::Cancel)
            return false;
        if (answer == FtpExists::Resume) {
            // FtpClient::download turns the local file into the part only when no part exists, so
            // a stale part has to go first.
            if (QFileInfo::exists(localPath))
                QFile::remove(part); // the chosen file is the part that counts
            const qint64 local = QFileInfo(QFileInfo::exists(localPath) ? localPath : part).size();
            // With 400 local bytes of 1000 the transfer starts at 400; with 1000 or more, or an
            // unknown remote size of -1, it starts at 0.
            from = local < remote ? local : 0;
        }
    }
    if (m_hooks.progress)
        m_hooks.progress(from, remote);
    return check(m_client->download(pathOf(entry), localPath, from));
}

bool FtpBrowser::upload(const QStringList &localFiles, const std::function<FtpExists(const QString &)> &ask)
{
    if (!connected())
        return false;
    for (const QString &file : localFiles) {
        const QFileInfo info(file);
        const QString remote = ftpJoin(m_folder, info.fileName());
        qint64 from = 0, remoteSize = -1;
        // The result skips check on purpose: a file that is not there yet makes the size command
        // fail, and that is the normal case for a new upload, not an error to show.
        if (m_client->size(remote, &remoteSize).ok && remoteSize >= 0) {
            const FtpExists answer = ask ? ask(info.fileName()) : FtpExists::Cancel;
            if (answer == FtpExists::Cancel)
                return false;
            if (answer == FtpExists::Resume)
                from = remoteSize < info.size() ? remoteSize : 0;
        }
        if (m_hooks.progress)
            m_hooks.progress(from, info.size());
        const bool sent = check(m_client->upload(file, remote, from));
        // Listing comes before the test of sent, so a part left by a broken upload shows up too.
        // The listing's own outcome does not change the return value.
        relist();
        if (!sent)
            return false;
    }
    return true;
}

bool FtpBrowser::makeFolder(const QString &name)
{
    if (!connected() || name.trimmed().isEmpty())
        return false;
    // The return value is the command's result, even when the listing after it fails.
    const bool made = check(m_client->makeFolder(pathOf(name.trimmed())));
    relist();
    return made;
}

bool FtpBrowser::removeFolder(const QString &entry)
{
    if (!connected() || !isFolderEntry(entry))
        return false;
    // The current folder followed by the entry text, which begins with "/".
    const bool removed = check(m_client->removeFolder(ftpFolderPath(m_folder == u"/" ? entry : m_folder + entry)));
    relist();
    return removed;
}

bool FtpBrowser::removeFile(const QString &entry)
{
    if (!connected() || entry.isEmpty() || isFolderEntry(entry))
        return false;
    const bool removed = check(m_client->remove(pathOf(entry)));
    relist();
    return removed;
}

bool FtpBrowser::rename(const QString &entry, const QString &newName)
{
    const QString name = newName.trimmed();
    // An unchanged name is refused without asking the server.
    if (!connected() || entry.isEmpty() || isFolderEntry(entry) || name.isEmpty() || name == entry)
        return false;
    const bool renamed = check(m_client->rename(pathOf(entry), pathOf(name)));
    relist();
    return renamed;
}

void FtpBrowser::abort()
{
    if (m_client)
        m_client->abort();
}

} // namespace kovira::exchange
