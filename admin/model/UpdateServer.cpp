/*
 * Checks that a host name resolves, reads the version manifest, works out the package's address
 * and downloads the package with its signature. UpdateClient does the transfers through the Fetch
 * it was given and writes to disk only after the signature and the package's content have passed.
 * The free functions are the steps around it: they build addresses, parse the manifest and format
 * progress texts. The installed server configuration is the one piece of shared state, guarded by
 * a mutex.
 */
#include "admin/model/UpdateServer.h"

#include "admin/model/PackageSwap.h"
#include "admin/model/ProgramUpdate.h"
#include "core/types/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QSaveFile>

#include <netdb.h>
#include <sys/socket.h>

namespace kovira::admin::update {

namespace {

QMutex serverLock;
// A function-local static is built on first use, so installServer may be called from another
// file's static initialiser. Callers hold serverLock while they use the reference.
ServerConfig &serverSlot()
{
    static ServerConfig config;
    return config;
}

} // namespace

void installServer(ServerConfig config)
{
    QMutexLocker lock(&serverLock);
    serverSlot() = std::move(config);
}

ServerConfig installedServer()
{
    QMutexLocker lock(&serverLock);
    // The copy is made before the lock is released, so the caller can run its fetch without
    // holding the mutex.
    return serverSlot();
}

QString pingMessage(int code)
{
    if (code == 0)
        return {};
    // The name does not exist: the parameter is wrong. Anything else (no answer, a
    // failing resolver, no network) is the connection's.
    if (code == EAI_NONAME)
        return text::badPingHost();
    return text::noInternet();
}

Ping pingCheck(const QString &host)
{
    Ping p;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps getaddrinfo from listing each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray name = host.trimmed().toUtf8();
    // An empty host is reported as EAI_NONAME without asking the resolver, so pingMessage blames
    // the parameter and not the connection. No connection to the host is opened; resolving the
    // name is the whole check.
    p.code = name.isEmpty() ? EAI_NONAME : getaddrinfo(name.constData(), nullptr, &hints, &found);
    if (found)
        freeaddrinfo(found);
    p.ok = p.code == 0;
    p.message = pingMessage(p.code);
    return p;
}

Manifest readManifest(const QByteArray &bytes, int edition)
{
    Manifest m;
    IniFile ini;
    ini.loadBytes(bytes);
    const QString key = QString::number(edition);
    // Both entries must exist for the edition; with one missing, the manifest goes back with ok
    // false and its texts empty.
    if (!ini.contains(u"CurrentVersions", key) || !ini.contains(u"DownloadURL", key))
        return m;
    m.version = ini.value(u"CurrentVersions", key).trimmed().remove(u'.');
    m.url = ini.value(u"DownloadURL", key).trimmed();
    m.ok = !m.version.isEmpty() && !m.url.isEmpty();
    return m;
}

QString manifestAddress(const QString &server)
{
    const QString s = server.trimmed();
    if (s.isEmpty())
        return {};
    return (s.endsWith(u'/') ? s : s + u'/') + QStringLiteral("files/CurrVer.txt");
}

bool newerBuildAnnounced(const QString &online, const QString &announcedBuild, const QString &runningBuild,
                         const QString &announcedLink)
{
    // Builds are compared for difference, not order, so any announced build whose text is not the
    // running one's counts.
    return online == QLatin1String("1") && announcedBuild != runningBuild && !announcedLink.isEmpty();
}

QString packageAddress(const QString &manifestUrl, const QString &region, bool announced, const QString &announcedLink)
{
    QString url = announced ? announcedLink : manifestUrl;
    url.replace(QStringLiteral("http://www."), QStringLiteral("http://"));
    if (region.trimmed() == QLatin1String("2")) {
        // The search is case-sensitive and changes only the first match: "Setup.exe" becomes
        // "Setup_en.exe", while an address without ".exe" stays as it is.
        const qsizetype at = url.indexOf(QStringLiteral(".exe"));
        if (at >= 0)
            url.replace(at, 4, QStringLiteral("_en.exe"));
    }
    return url.trimmed();
}

namespace {

// "#,###": grouped digits, nothing at all for 0.
QString grouped(qint64 n)
{
    if (n == 0)
        return {};
    QLocale c(QLocale::C);
    // The C locale leaves group separators out by default; resetting the options turns 1234567
    // into "1,234,567".
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(n); // C groups with ","
}

} // namespace

QString bytesText(qint64 bytes) { return QStringLiteral("Bytes : ") + grouped(bytes); }

QString speedText(qint64 bytes, qint64 elapsedMs)
{
    if (elapsedMs <= 0)
        return {};
    // Whole-number division: 1500000 bytes in 2000 ms give 750000, shown as "750,000", and
    // anything below one byte per second becomes 0 and shows no text.
    const qint64 speed = bytes * 1000 / elapsedMs;
    if (speed <= 0)
        return {};
    return QStringLiteral("Ταχύτητα : ") + grouped(speed) + QStringLiteral(" Byte/Sec");
}

UpdateClient::UpdateClient(Fetch fetch, QString programPath, QByteArray publicKeyPem)
    : m_fetch(std::move(fetch)), m_program(QFileInfo(programPath).absoluteFilePath()), m_key(std::move(publicKeyPem))
{
}

// m_program was made absolute in the constructor, so a later change of working directory does not
// move this folder. For /opt/app/prog the package path is /opt/app/Temp/New_Version_prog.
QString UpdateClient::tempFolder() const { return QFileInfo(m_program).absolutePath() + QStringLiteral("/Temp"); }
QString UpdateClient::packagePath() const { return tempFolder() + QStringLiteral("/New_Version_") + QFileInfo(m_program).fileName(); }

UpdateClient::ManifestResult UpdateClient::fetchManifest(const QString &server, int edition) const
{
    ManifestResult out;
    // The failure text is set first and cleared only once the manifest has been read, so every
    // early return already carries it.
    out.message = text::manifestFailed();
    const QString address = manifestAddress(server);
    if (address.isEmpty() || !m_fetch)
        return out;
    const FetchReply reply = m_fetch(address, maxManifestBytes, {});
    if (!reply.ok())
        return out;
    out.manifest = readManifest(reply.body, edition);
    if (out.manifest.ok)
        out.message.clear();
    return out;
}

UpdateClient::Download UpdateClient::download(const QString &url, const Progress &progress) const
{
    Download out;
    // Leaves out.ok false, so each early return needs only its message.
    const auto fail = [&out](const QString &message) {
        out.message = message;
        return out;
    };
    // An earlier package never stays to be taken for this one.
    QFile::remove(packagePath());
    QFile::remove(signaturePath());
    if (!SignatureVerifier::isUsableKey(m_key))
        return fail(text::noKey());
    if (!m_fetch || url.isEmpty())
        return fail(text::noInternet());
    const FetchReply package = m_fetch(url, maxPackageBytes, progress);
    // A stopped or oversized transfer is tested before ok(), so that it gets its own message and
    // not the one about the connection.
    if (package.aborted)
        return fail(text::cancelled());
    if (package.tooLarge)
        return fail(text::tooLarge());
    if (!package.ok())
        return fail(text::noInternet());
    const FetchReply signature = m_fetch(url + QStringLiteral(".sig"), 16 * 1024, {});
    // Held in memory until it verifies: a foreign or broken file never reaches the disk.
    if (!signature.ok() || !SignatureVerifier::verify(m_key, package.body, signature.body))
        return fail(text::notSigned());
    if (!isPackage(package.body))
        return fail(text::notAPackage());
    if (!packageIsSafe(package.body))
        return fail(text::unsafePackage());

    if (!QDir().mkpath(tempFolder()))
        return fail(text::writeFailed());
    // The package is committed before its signature. If either write fails both files are removed,
    // so a package is not left behind without its signature.
    for (const auto &[path, bytes] : {std::pair{packagePath(), package.body}, std::pair{signaturePath(), signature.body}}) {
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
            QFile::remove(packagePath());
            QFile::remove(signaturePath());
            return fail(text::writeFailed());
        }
    }
    out.ok = true;
    out.package = packagePath();
    out.signature = signaturePath();
    return out;
}

} // namespace kovira::admin::update
