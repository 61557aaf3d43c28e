/*
 * Decides which addresses and files may leave the program, and finds the installed help. Each
 * opening method first applies its own rule, then passes the URL to the sink if one is set,
 * otherwise to the system through QDesktopServices. The help rule depends on
 * HelpInstall::folder(), which looks at the disk on each call. The sink and the fixed help folder
 * are shared by the whole process and guarded by one mutex.
 */
#include "services/model/web/UrlOpener.h"

#include "core/model/session/Workstation.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStringList>

namespace kovira::web {

namespace {

// Guards both g_sink and g_helpFolder. It is not recursive, so code holding it must not call a
// method that locks it again.
QMutex g_mutex;
UrlOpener::Sink g_sink;
QString g_helpFolder;

// Files a browser would offer to download and run: never handed over.
bool isProgramFile(const QString &path)
{
    static const QStringList endings{".exe", ".msi", ".bat", ".cmd", ".com", ".scr", ".pif", ".ps1", ".vbs",
                                     ".jar", ".sh",  ".run", ".deb", ".rpm", ".appimage", ".dmg", ".pkg"};
    const QString lower = path.toLower();
    for (const QString &end : endings)
        if (lower.endsWith(end))
            return true;
    return false;
}

QString helpFolderOf(const QString &dir)
{
    if (dir.isEmpty())
        return {};
    const QFileInfo index(QDir(dir).filePath(QStringLiteral("index.html")));
    // A folder counts as help only if it holds index.html. The canonical form returned is what
    // isHelpFile compares real paths with.
    if (!index.isFile())
        return {};
    return QFileInfo(dir).canonicalFilePath();
}

} // namespace

bool UrlOpener::isWebPage(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    // Only the path is tested, so a host ending in .com passes, while /files/Setup.EXE is refused
    // whatever query follows it.
    return !isProgramFile(url.path());
}

bool UrlOpener::isHelpFile(const QUrl &url)
{
    // A file URL with a host names another machine, so it is refused.
    if (!url.isValid() || url.scheme() != QLatin1String("file") || !url.host().isEmpty())
        return false;
    const QString folder = HelpInstall::folder();
    if (folder.isEmpty())
        return false;
    const QFileInfo file(url.toLocalFile());
    if (!file.isFile())
        return false;
    // The real path decides: "..", links out of the folder and other files are refused.
    const QString real = file.canonicalFilePath();
    // The added slash keeps neighbours out: with the folder /opt/help, /opt/help2/a.html does not
    // match.
    return real.startsWith(folder + QLatin1Char('/'));
}

QUrl UrlOpener::parse(const QString &address)
{
    const QString typed = address.trimmed();
    if (typed.isEmpty())
        return {};
    const QUrl url(typed, QUrl::StrictMode);
    return isAllowed(url) ? url : QUrl();
}

bool UrlOpener::open(const QUrl &url)
{
    if (!isAllowed(url))
        return false;
    // The sink is copied under the lock and called after its release, so a sink may itself call
    // setSink without a deadlock.
    Sink sink;
    {
        QMutexLocker lock(&g_mutex);
        sink = g_sink;
    }
    return sink ? sink(url) : QDesktopServices::openUrl(url);
}

bool UrlOpener::openAddress(const QString &address)
{
    const QUrl url = parse(address);
    return !url.isEmpty() && open(url);
}

bool UrlOpener::isMailLink(const QUrl &url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("mailto") || !url.host().isEmpty() || url.hasFragment())
        return false;
    // The addresses as written: each one name@domain, nothing that could be read as
    // another header, a line or a second target.
    const QString addresses = url.path(QUrl::FullyDecoded);
    if (addresses.isEmpty())
        return false;
    for (const QString &address : addresses.split(u',')) {
        const QString a = address.trimmed();
        const qsizetype at = a.indexOf(u'@');
        // Refuses a missing or leading @, a second one and one at the end: in "ann@" it stands at
        // 3, the last index of a size of 4.
        if (at <= 0 || at != a.lastIndexOf(u'@') || at == a.size() - 1)
            return false;
        for (const QChar c : a)
            if (c.isSpace() || c.category() == QChar::Other_Control || QStringLiteral("<>()[]\\;:\"?&").contains(c))
                return false;
    }
    return true;
}

bool UrlOpener::openMail(const QUrl &url)
{
    if (!isMailLink(url))
        return false;
    Sink sink;
    {
        QMutexLocker lock(&g_mutex);
        sink = g_sink;
    }
    return sink ? sink(url) : QDesktopServices::openUrl(url);
}

bool UrlOpener::isUserFile(const QString &path)
{
    // Documents and pictures only: an allow-list, so a new kind of script is refused too.
    static const QStringList endings{"pdf", "txt", "csv", "rtf", "doc", "docx", "odt", "xls", "xlsx", "ods", "ppt", "pptx", "odp",
                                     "jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff", "webp"};
    const QFileInfo file(path.trimmed());
    if (path.trimmed().isEmpty() || !file.isFile())
        return false;
    // The real file decides: a link named like a document may point to a program.
    const QFileInfo real(file.canonicalFilePath());
    // Both names must pass: report.pdf linking to tool.sh is refused, and so is tool.sh linking to
    // report.pdf. Only the last ending counts, so a.pdf.exe is an exe.
    return endings.contains(real.suffix().toLower()) && endings.contains(file.suffix().toLower());
}

bool UrlOpener::openUserFile(const QString &path)
{
    if (!isUserFile(path))
        return false;
    // Opens the real path that isUserFile judged, not the link.
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path.trimmed()).canonicalFilePath());
    Sink sink;
    {
        QMutexLocker lock(&g_mutex);
        sink = g_sink;
    }
    return sink ? sink(url) : QDesktopServices::openUrl(url);
}

void UrlOpener::setSink(Sink sink)
{
    QMutexLocker lock(&g_mutex);
    g_sink = std::move(sink);
}

QStringList HelpInstall::candidates()
{
    QStringList out{Workstation::path(QStringLiteral("help"))};
    // The executable's folder is known only once the application object exists; before that the
    // workstation folder is the sole candidate.
    if (QCoreApplication::instance())
        out << QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../share/kovira/help"));
    return out;
}

QString HelpInstall::folder()
{
    QString fixed;
    {
        QMutexLocker lock(&g_mutex);
        fixed = g_helpFolder;
    }
    // A fixed folder without index.html gives an empty result; the candidates are not tried in its
    // place.
    if (!fixed.isEmpty())
        return helpFolderOf(fixed);
    for (const QString &dir : candidates())
        if (const QString found = helpFolderOf(dir); !found.isEmpty())
            return found;
    return {};
}

QUrl HelpInstall::contents()
{
    const QString dir = folder();
    return dir.isEmpty() ? QUrl() : QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("index.html")));
}

QUrl HelpInstall::search()
{
    const QString dir = folder();
    if (dir.isEmpty())
        return {};
    const QString page = QDir(dir).filePath(QStringLiteral("search.html"));
    // Falls back to the contents page when the help has no search page.
    return QFileInfo(page).isFile() ? QUrl::fromLocalFile(page) : contents();
}

void HelpInstall::setFolder(const QString &folder)
{
    QMutexLocker lock(&g_mutex);
    g_helpFolder = folder;
}

} // namespace kovira::web
