/*
 * Speaks FTP through one libcurl handle that is kept between calls, so later commands can reuse
 * the connection. Each operation calls prepare to reset the options and the per-call state, adds
 * its own options, and lets perform run the transfer and turn libcurl's code into an FtpResult
 * with a Greek message. Callbacks in Curl collect the server's replies, move file or listing bytes
 * and report progress; size reads its answer from those replies. TLS is demanded unless the
 * settings allow plain FTP, and the free functions handle paths, names, log lines and listings.
 */
#include "exchange/model/FtpClient.h"

#include "core/model/session/Settings.h"
#include "core/model/session/Workstation.h"
#include "core/types/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <curl/curl.h>

namespace kovira::exchange {

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// libcurl before 8.0 opens an active data connection without its TLS layer and waits on it
// for ever (curl issue 10666): with TLS the data connection is then passive.
bool activeTlsWorks()
{
    // Asks the library loaded at run time, not the headers used to build. The number holds one
    // byte each for major, minor and patch, so 7.88.1 is 0x075801 and stays below 0x080000.
    const curl_version_info_data *v = curl_version_info(CURLVERSION_NOW);
    return v && v->version_num >= 0x080000;
}

// FTP commands end at a line break, so a name holding one would be sent as two commands. The
// methods that put a path into a command text test it with this.
bool hasLineBreak(const QString &text) { return text.contains(u'\r') || text.contains(u'\n'); }

} // namespace

// ---- settings ---------------------------------------------------------------------------

bool FtpInstallation::plainAllowed(const QString &server) const
{
    // The whole name must match, apart from case and outer blanks. An empty server name matches
    // nothing.
    const QString name = server.trimmed();
    for (const QString &p : plainServers)
        if (!name.isEmpty() && p.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

FtpInstallation FtpInstallation::load() { return loadFile(Workstation::path(InstallationSettings::fileName())); }

// A missing or unreadable file gives the default object: no CA file and no plain servers, so
// plainAllowed answers false.
FtpInstallation FtpInstallation::loadFile(const QString &path)
{
    FtpInstallation f;
    IniFile ini;
    if (!QFileInfo::exists(path) || !ini.load(path))
        return f;
    f.caFile = ini.value(u"Ftp", u"CaFile").trimmed();
    // Blank items are dropped: "a, ,b" gives "a" and "b".
    for (const QString &p : ini.value(u"Ftp", u"PlainServers").split(u',', Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            f.plainServers << p.trimmed();
    return f;
}

// ---- texts ------------------------------------------------------------------------------

QString ftpLogLine(const QString &line, bool sent)
{
    // The replacement has a fixed length, so the log doesn't show how long the user name or
    // password is.
    static const QString hidden(49, u'x');
    if (sent) {
        const QString head = line.left(4).toUpper();
        if (head == u"USER" || head == u"PASS")
            return hidden;
        return line.trimmed();
    }
    // Servers often repeat the user name in these two login replies, so they are hidden like the
    // commands.
    if (line.startsWith(u"331") || line.startsWith(u"230"))
        return hidden;
    return line;
}

// Keeps what follows the last separator of either kind: "../x/a.txt" and "x\a.txt" both give
// "a.txt". Names that can't be a file, such as "..", or that hold a line break or a null character
// give an empty string, which callers must treat as unusable.
QString ftpLocalName(const QString &entry)
{
    QString name = entry;
    name.replace(u'\\', u'/');
    name = name.mid(name.lastIndexOf(u'/') + 1);
    if (name.isEmpty() || name == u"." || name == u".." || hasLineBreak(name) || name.contains(QChar(0)))
        return {};
    return name;
}

// Drops exactly one slash from a double start: "//a" becomes "/a". Other paths, "/" included, come
// back unchanged.
QString ftpFolderPath(const QString &path)
{
    if (path.size() >= 2 && path.startsWith(u"//"))
        return path.mid(1);
    return path;
}

// Leading slashes of the name are removed, so a folder entry works as well as a file name: "/a"
// with "/b" gives "/a/b".
QString ftpJoin(const QString &folder, const QString &name)
{
    QString n = name;
    while (n.startsWith(u'/'))
        n.remove(0, 1);
    if (folder.isEmpty() || folder == u"/")
        return u'/' + n;
    return folder.endsWith(u'/') ? folder + n : folder + u'/' + n;
}

// Tries each line as a Unix listing first and then as a DOS one; a line that fits neither, such as
// "total 12", is skipped. For "-rw-r--r-- 1 u g 1234 Jan 01 00:00 a b.txt" the size is 1234 and
// the name "a b.txt", as the last group takes the rest of the line, blanks included.
QList<FtpEntry> parseFtpListing(const QByteArray &reply)
{
    // drwxr-xr-x 2 owner group 4096 Jan 01 00:00 name  |  lrwxrwxrwx … name -> target
    static const QRegularExpression unixLine(QStringLiteral(R"(^([-dlbcps])[-rwxsStTl+.@]{9}\S*\s+\d+\s+\S+\s+(?:\S+\s+)?(\d+)\s+\w{3}\s+\d{1,2}\s+(?:\d{4}|\d{1,2}:\d{2})\s(.*)$)"));
    // 01-02-24  10:30AM       <DIR>          name  |  01-02-24  10:30AM   1234 name
    static const QRegularExpression dosLine(QStringLiteral(R"(^\d{2}-\d{2}-\d{2,4}\s+\d{1,2}:\d{2}(?:[AaPp][Mm])?\s+(<DIR>|\d+)\s+(.*)$)"));
    QList<FtpEntry> entries;
    for (QByteArray raw : reply.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw);
        FtpEntry e;
        if (const auto m = unixLine.match(line); m.hasMatch()) {
            const QChar type = m.captured(1).at(0);
            // A link counts as a folder because the line doesn't say what kind of thing its target
            // is.
            e.folder = type == u'd' || type == u'l';
            e.size = m.captured(2).toLongLong();
            e.name = m.captured(3);
            // Cuts the target off, so "cur -> v1" is listed as "cur", the name that paths must
            // use.
            if (type == u'l')
                if (const qsizetype arrow = e.name.indexOf(QStringLiteral(" -> ")); arrow > 0)
                    e.name.truncate(arrow);
        } else if (const auto d = dosLine.match(line); d.hasMatch()) {
            e.folder = d.captured(1) == u"<DIR>";
            e.size = e.folder ? -1 : d.captured(1).toLongLong();
            e.name = d.captured(2);
        } else {
            continue;
        }
        if (e.name.isEmpty() || e.name == u"." || e.name == u"..")
            continue;
        entries << e;
    }
    return entries;
}

namespace FtpMessages {
QString done() { return s("Η διαδικασία ολοκληρώθηκε επιτυχώς."); }
QString plainNote(const QString &server)
{
    return s("Προσοχή: σύνδεση χωρίς κρυπτογράφηση (απλό FTP) με τον διακομιστή %1, όπως επιτρέπουν οι ρυθμίσεις της εγκατάστασης.").arg(server);
}
} // namespace FtpMessages

// ---- the client -------------------------------------------------------------------------

struct FtpClient::Curl {
    CURL *handle = nullptr;
    char error[CURL_ERROR_SIZE] = {0};
    FtpClient *owner = nullptr;
    QByteArray body;             // a listing
    QFile *out = nullptr;        // a download
    QFile *in = nullptr;         // an upload
    qint64 base = 0, whole = -1; // the file's bytes before this transfer, and all of them
    bool upload = false;
    QStringList replies;         // the lines received during the call
    // Set when the local file takes fewer bytes than offered, so that perform can name the local
    // file as the cause.
    bool writeFailed = false;

    ~Curl()
    {
        if (handle)
            curl_easy_cleanup(handle);
    }

    // Receives libcurl's verbose output, of which only the dialogue lines are used. The data isn't
    // null-terminated, so its size must be passed along. Server lines are stored unmasked in
    // replies for size and perform, while the log hook gets them through ftpLogLine, which masks
    // the login.
    static int debug(CURL *, curl_infotype type, char *data, size_t size, void *user)
    {
        auto *self = static_cast<Curl *>(user);
        if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
            return 0;
        const QString text = QString::fromUtf8(data, qsizetype(size));
        for (QString line : text.split(u'\n', Qt::SkipEmptyParts)) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (line.isEmpty())
                continue;
            if (type == CURLINFO_HEADER_IN)
                self->replies << line;
            if (self->owner->m_hooks.log)
                self->owner->m_hooks.log(ftpLogLine(line, type == CURLINFO_HEADER_OUT));
        }
        return 0;
    }

    // Bytes go to the open file of a download, or else to body. Returning less than was offered
    // makes libcurl stop the transfer with a write error.
    static size_t write(char *data, size_t size, size_t count, void *user)
    {
        auto *self = static_cast<Curl *>(user);
        const qint64 n = qint64(size * count);
        if (self->out) {
            if (self->out->write(data, n) != n) {
                self->writeFailed = true;
                return 0;
            }
            return size_t(n);
        }
        self->body.append(data, n);
        return size_t(n);
    }

    // Returning 0 tells libcurl that the upload's data has ended; a read error must return the
    // abort code instead, or a cut file would pass as complete.
    static size_t read(char *data, size_t size, size_t count, void *user)
    {
        auto *self = static_cast<Curl *>(user);
        const qint64 n = self->in ? self->in->read(data, qint64(size * count)) : 0;
        return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
    }

    // Counts the bytes present before this transfer: base 400, dlNow 100 and dlTotal 600 report
    // 500 of 1000. A known whole takes the place of that sum. Listings and commands report
    // nothing, but the abort flag is looked at in each case, and a non-zero return ends the
    // transfer.
    static int progress(void *user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow)
    {
        auto *self = static_cast<Curl *>(user);
        FtpClient *c = self->owner;
        if ((self->out || self->in) && c->m_hooks.progress) {
            const qint64 now = self->upload ? qint64(ulNow) : qint64(dlNow);
            const qint64 total = self->whole >= 0 ? self->whole : self->base + qint64(self->upload ? ulTotal : dlTotal);
            c->m_hooks.progress(self->base + now, total);
        }
        return c->m_abort ? 1 : 0;
    }
};

FtpClient::FtpClient(FtpSettings settings, FtpHooks hooks) : m_settings(std::move(settings)), m_hooks(std::move(hooks))
{
    // The function-local static runs libcurl's global setup once per process, and it must come
    // before the first curl_easy_init.
    static CurlGlobal global;
    m_curl = std::make_unique<Curl>();
    m_curl->owner = this;
    m_curl->handle = curl_easy_init();
}

FtpClient::~FtpClient() = default;

bool FtpClient::secure() const { return !m_settings.allowPlain; }

QByteArray FtpClient::loginUrl() const
{
    // Colon and brackets stay unencoded so that an IPv6 address such as [::1] remains a valid
    // host.
    return "ftp://" + QUrl::toPercentEncoding(m_settings.server.trimmed(), ":[]") + ':' + QByteArray::number(m_settings.port) + '/';
}

// For "/a b/c" the part after the port is "/%2Fa%20b/c". The parts are encoded one by one so that
// the slashes between them stay separators, and empty parts vanish, so "/a//b" equals "/a/b". The
// closing slash of a folder makes libcurl list it instead of fetching a file.
QByteArray FtpClient::url(const QString &path, bool folder) const
{
    // "%2F" makes the path absolute (from the server's root, not the login folder).
    QByteArray u = loginUrl() + "%2F";
    QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QByteArrayList encoded;
    for (const QString &p : parts)
        encoded << QUrl::toPercentEncoding(p);
    u += encoded.join('/');
    if (folder)
        u += '/';
    return u;
}

// Has to run before an operation sets its own options, since the reset wipes them. It also clears
// the replies, the file pointers and the abort flag, so nothing from the previous call reaches the
// next one. The temporary byte arrays are fine here because libcurl copies string options.
void FtpClient::prepare()
{
    CURL *c = m_curl->handle;
    curl_easy_reset(c); // the options only: the connection stays
    m_curl->error[0] = 0;
    m_curl->body.clear();
    m_curl->replies.clear();
    m_curl->out = nullptr;
    m_curl->in = nullptr;
    m_curl->base = 0;
    m_curl->whole = -1;
    m_curl->upload = false;
    m_curl->writeFailed = false;
    m_abort = false;
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, m_settings.user.toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, m_settings.password.toUtf8().constData());
    const bool tls = secure();
    // CURLUSESSL_ALL demands TLS for both the control and the data connection; a server that
    // declines ends the call with CURLE_USE_SSL_FAILED instead of going on in plain text.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(tls ? CURLUSESSL_ALL : CURLUSESSL_NONE));
    curl_easy_setopt(c, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl compare the certificate with the host name, in addition to the
    // chain check above.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!m_settings.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, m_settings.caFile.toLocal8Bit().constData());
    // Setting a port option switches to active mode, where the server connects back; "-" lets
    // libcurl pick the local address. Without it the mode is passive.
    if (m_settings.active && (!tls || activeTlsWorks()))
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    // One CWD with the full folder path replaces a CWD for each level.
    curl_easy_setopt(c, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
    // Binary mode keeps the bytes unchanged, which the resume offsets depend on.
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L); // to the debug function only, never to the terminal
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &Curl::debug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, m_curl.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Curl::write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, m_curl.get());
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Curl::progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, m_curl.get());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, m_curl->error);
    // The lower bounds matter because 0 has a special meaning to libcurl: here it would select the
    // built-in connect timeout, and for the low-speed time below it would switch the check off.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(qMax(1, m_settings.connectTimeoutSeconds)));
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(qMax(5, m_settings.stallSeconds)));
    curl_easy_setopt(c, CURLOPT_ACCEPTTIMEOUT_MS, long(qMax(5, m_settings.stallSeconds)) * 1000L);
    // Together with the time below, a transfer slower than 1 byte per second for that long ends as
    // a timeout, which perform reports as cut.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(qMax(5, m_settings.stallSeconds)));
    // Keeps libcurl from using signals for timeouts, which is needed when it may run outside the
    // main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
}

// Runs the prepared handle and returns a default FtpResult on success. On failure the switch picks
// a text by libcurl's code, and two later checks may replace it; their order matters, as the last
// one wins. The argument what is only the name shown in messages.
FtpResult FtpClient::perform(const QString &what)
{
    FtpResult r;
    CURL *c = m_curl->handle;
    if (!c) {
        r.ok = false;
        r.error = s("Δεν ήταν δυνατή η έναρξη της σύνδεσης FTP.");
        return r;
    }
    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK)
        return r;
    r.ok = false;
    const QString server = m_settings.server.trimmed();
    // The last line received is usually the server's refusal, so some messages quote it in
    // brackets.
    const QString reply = m_curl->replies.isEmpty() ? QString() : m_curl->replies.last();
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
        r.error = s("Δεν βρέθηκε ο διακομιστής FTP %1.").arg(server);
        break;
    case CURLE_COULDNT_CONNECT:
        r.error = s("Δεν ήταν δυνατή η σύνδεση με τον διακομιστή FTP %1 (θύρα %2).").arg(server).arg(m_settings.port);
        break;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
        r.error = s("Ο διακομιστής %1 δεν απαντά ως διακομιστής FTP.").arg(server);
        break;
    case CURLE_LOGIN_DENIED:
        r.error = s("Ο διακομιστής FTP %1 δεν δέχτηκε το όνομα χρήστη και τον κωδικό. Ελέγξτε τις παραμέτρους σύνδεσης.").arg(server);
        break;
    case CURLE_USE_SSL_FAILED:
        r.error = s("Ο διακομιστής FTP %1 δεν δέχεται ασφαλή σύνδεση (TLS). Η σύνδεση δεν έγινε, ώστε ο κωδικός να μη σταλεί χωρίς κρυπτογράφηση.").arg(server);
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
#if LIBCURL_VERSION_NUM < 0x073e00
    // From 7.62.0 on this name has the same value as the case above, and a duplicate case label
    // would not compile.
    case CURLE_SSL_CACERT:
#endif
        r.error = s("Το πιστοποιητικό του διακομιστή FTP %1 δεν είναι έμπιστο. Η σύνδεση διακόπηκε.").arg(server);
        break;
    case CURLE_SSL_CONNECT_ERROR:
        r.error = s("Η ασφαλής σύνδεση (TLS) με τον διακομιστή FTP %1 δεν ολοκληρώθηκε.").arg(server);
        break;
    case CURLE_REMOTE_FILE_NOT_FOUND:
        r.error = s("Δεν βρέθηκε στον διακομιστή: %1").arg(what);
        break;
    case CURLE_REMOTE_ACCESS_DENIED:
        r.error = s("Ο διακομιστής δεν επιτρέπει την πρόσβαση: %1%2").arg(what, reply.isEmpty() ? QString() : s(" (") + reply + u')');
        break;
    case CURLE_ABORTED_BY_CALLBACK:
        r.aborted = true;
        r.error = s("Η μεταφορά ακυρώθηκε.");
        break;
    case CURLE_QUOTE_ERROR:
        r.error = s("Ο διακομιστής FTP δεν εκτέλεσε την εντολή: %1%2").arg(what, reply.isEmpty() ? QString() : s(" (") + reply + u')');
        break;
    case CURLE_UPLOAD_FAILED:
        r.error = s("Ο διακομιστής FTP δεν δέχτηκε το αρχείο %1%2").arg(what, reply.isEmpty() ? QString() : s(" (") + reply + u')');
        break;
    case CURLE_WRITE_ERROR:
        r.error = s("Δεν ήταν δυνατή η εγγραφή του τοπικού αρχείου για το %1.").arg(what);
        break;
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_CANT_GET_HOST:
        r.error = s("Ο διακομιστής FTP %1 δεν άνοιξε τη σύνδεση δεδομένων.").arg(server);
        break;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_COULDNT_RETR_FILE:
        // These codes mean that the exchange broke off, as opposed to a refusal such as a denied
        // login, so cut is set for the caller.
        r.cut = true;
        r.error = s("Η μεταφορά του %1 διακόπηκε πριν ολοκληρωθεί.").arg(what);
        break;
    default:
        r.error = s("Σφάλμα FTP στο %1: %2").arg(what, QString::fromUtf8(m_curl->error[0] ? m_curl->error : curl_easy_strerror(rc)));
        break;
    }
    // Connected, but not one line of the dialogue was an FTP reply: no FTP server listens there.
    static const QRegularExpression ftpReply(QStringLiteral("^\\d{3}( |-|$)"));
    // A reply starts with three digits and then a blank, a dash or the line's end: "220 ready" and
    // "220-Welcome" count, "HTTP/1.1 400" does not. The codes excluded below are those where
    // silence has another explanation: no connection was made, or the caller stopped it.
    const bool anyReply = std::any_of(m_curl->replies.cbegin(), m_curl->replies.cend(), [](const QString &l) { return ftpReply.match(l).hasMatch(); });
    if (!anyReply && rc != CURLE_COULDNT_CONNECT && rc != CURLE_COULDNT_RESOLVE_HOST && rc != CURLE_ABORTED_BY_CALLBACK) {
        r.cut = false;
        r.error = s("Ο διακομιστής %1 δεν απαντά ως διακομιστής FTP.").arg(server);
    }
    // Comes last so that a failed local write is named as the cause whatever was chosen above.
    if (m_curl->writeFailed)
        r.error = s("Δεν ήταν δυνατή η εγγραφή του τοπικού αρχείου για το %1.").arg(what);
    return r;
}

// Connects and logs in without moving data. The outcome is kept in m_open.
FtpResult FtpClient::open()
{
    prepare();
    CURL *c = m_curl->handle;
    // The flag keeps the plain-text notice to once per client, even when it is opened again.
    if (!secure() && !m_noted && m_hooks.log) {
        m_hooks.log(FtpMessages::plainNote(m_settings.server.trimmed()));
        m_noted = true;
    }
    // The login folder itself: no folder change, no listing.
    const QByteArray u = loginUrl();
    curl_easy_setopt(c, CURLOPT_URL, u.constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    FtpResult r = perform(m_settings.server.trimmed());
    m_open = r.ok;
    if (r.ok) {
        char *entry = nullptr;
        // The string belongs to libcurl and may be null, so it is copied at once.
        curl_easy_getinfo(c, CURLINFO_FTP_ENTRY_PATH, &entry);
        m_entryPath = entry ? QString::fromUtf8(entry) : QString();
    }
    return r;
}

void FtpClient::close()
{
    // A fresh handle drops the connection (QUIT is sent by libcurl when it closes).
    if (m_curl->handle)
        curl_easy_cleanup(m_curl->handle);
    // The new handle lets the same client be opened again, and Curl's destructor then frees this
    // one.
    m_curl->handle = curl_easy_init();
    m_open = false;
}

// On failure the caller's list is left untouched.
FtpResult FtpClient::list(const QString &folder, QList<FtpEntry> *entries)
{
    prepare();
    const QByteArray u = url(folder, true);
    curl_easy_setopt(m_curl->handle, CURLOPT_URL, u.constData());
    FtpResult r = perform(folder);
    if (r.ok && entries)
        *entries = parseFtpListing(m_curl->body);
    return r;
}

// Runs raw FTP commands in the order given. libcurl stops at the first one the server refuses, so
// later lines can depend on earlier ones.
FtpResult FtpClient::commands(const QString &what, const QList<QByteArray> &lines)
{
    prepare();
    curl_slist *list = nullptr;
    for (const QByteArray &l : lines)
        list = curl_slist_append(list, l.constData());
    // libcurl copies the strings into the list but keeps only a pointer to the list itself, so it
    // must outlive perform; the owner frees it on return.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> held(list, &curl_slist_free_all);
    // The login folder, nothing fetched: only the commands run (their paths are absolute).
    const QByteArray u = loginUrl();
    curl_easy_setopt(m_curl->handle, CURLOPT_URL, u.constData());
    curl_easy_setopt(m_curl->handle, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_curl->handle, CURLOPT_QUOTE, held.get());
    return perform(what);
}

namespace {
// Builds the failure without contacting the server. Line breaks become blanks to keep the message
// on one line.
FtpResult refusedName(const QString &path)
{
    FtpResult r;
    r.ok = false;
    r.error = s("Μη αποδεκτό όνομα αρχείου: %1").arg(QString(path).replace(u'\r', u' ').replace(u'\n', u' '));
    return r;
}
} // namespace

// *bytes is -1 unless a size was read, so callers should look at it even when the result is ok.
FtpResult FtpClient::size(const QString &path, qint64 *bytes)
{
    if (bytes)
        *bytes = -1;
    if (hasLineBreak(path))
        return refusedName(path);
    // Binary type is set first because servers may refuse SIZE in text mode or count differently
    // there.
    FtpResult r = commands(path, {"TYPE I", "SIZE " + path.toUtf8()});
    if (!r.ok)
        return r;
    static const QRegularExpression sizeReply(QStringLiteral("^213\\s+(\\d+)"));
    // The answer arrives as a dialogue line, not as data, so it is taken from the collected
    // replies: "213 1234" gives 1234.
    for (const QString &line : std::as_const(m_curl->replies))
        if (const auto m = sizeReply.match(line); m.hasMatch() && bytes)
            *bytes = m.captured(1).toLongLong();
    return r;
}

// True needs a size from the server; a failed command of whatever cause gives false.
bool FtpClient::exists(const QString &path)
{
    qint64 bytes = -1;
    return size(path, &bytes).ok && bytes >= 0;
}

// Writes into the part file and gives it the final name only after the whole transfer succeeded,
// so an interrupted fetch does not pass for a finished file. With from above 0 it appends to an
// existing part, or first turns the local file into one.
FtpResult FtpClient::download(const QString &path, const QString &localPath, qint64 from)
{
    const QString part = partPath(localPath);
    if (from > 0 && !QFileInfo::exists(part) && QFileInfo::exists(localPath))
        QFile::rename(localPath, part);
    QFile file(part);
    // Tested again after the rename: if there is still no part, the transfer starts from nothing.
    const bool resume = from > 0 && QFileInfo::exists(part);
    if (!file.open(resume ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
        FtpResult r;
        r.ok = false;
        r.error = s("Δεν ήταν δυνατή η δημιουργία του τοπικού αρχείου %1.").arg(QDir::toNativeSeparators(localPath));
        return r;
    }
    // The offset is the part's real size, not from, so the server's first byte lands exactly where
    // the append begins.
    const qint64 start = resume ? file.size() : 0;
    prepare();
    const QByteArray u = url(path, false);
    curl_easy_setopt(m_curl->handle, CURLOPT_URL, u.constData());
    curl_easy_setopt(m_curl->handle, CURLOPT_RESUME_FROM_LARGE, curl_off_t(start));
    m_curl->out = &file;
    m_curl->base = start;
    FtpResult r = perform(path);
    // The file is a local object, so the pointer must not outlive this call.
    m_curl->out = nullptr;
    file.close();
    if (!r.ok) {
        // An empty part is useless for a resume and is deleted; one with data stays for the next
        // attempt.
        if (file.size() == 0)
            QFile::remove(part);
        return r;
    }
    // QFile::rename doesn't overwrite, so the old file has to go first.
    QFile::remove(localPath);
    if (!QFile::rename(part, localPath)) {
        r.ok = false;
        r.error = s("Δεν ήταν δυνατή η εγγραφή του τοπικού αρχείου %1.").arg(QDir::toNativeSeparators(localPath));
    }
    return r;
}

// Sends the local file from offset from. For 1000 bytes and from 300 it seeks to 300, announces
// 700 bytes and appends, while progress runs from 300 to 1000. With from 0 the server's file is
// replaced.
FtpResult FtpClient::upload(const QString &localPath, const QString &path, qint64 from)
{
    if (hasLineBreak(path))
        return refusedName(path);
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly) || (from > 0 && !file.seek(from))) {
        FtpResult r;
        r.ok = false;
        r.error = s("Δεν ήταν δυνατή η ανάγνωση του αρχείου %1.").arg(QDir::toNativeSeparators(localPath));
        return r;
    }
    prepare();
    const QByteArray u = url(path, false);
    CURL *c = m_curl->handle;
    curl_easy_setopt(c, CURLOPT_URL, u.constData());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_APPEND, from > 0 ? 1L : 0L);
    // Only the bytes still to be sent are announced, since reading starts after the seek.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size() - qMax<qint64>(0, from)));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &Curl::read);
    curl_easy_setopt(c, CURLOPT_READDATA, m_curl.get());
    m_curl->in = &file;
    m_curl->upload = true;
    m_curl->base = qMax<qint64>(0, from);
    m_curl->whole = file.size();
    // Messages name the local file rather than the server path.
    FtpResult r = perform(QFileInfo(localPath).fileName());
    m_curl->in = nullptr;
    return r;
}

FtpResult FtpClient::makeFolder(const QString &path)
{
    if (hasLineBreak(path))
        return refusedName(path);
    // The path must be absolute, because commands run in the login folder and not in the browser's
    // current one.
    return commands(path, {"MKD " + path.toUtf8()});
}

FtpResult FtpClient::removeFolder(const QString &path)
{
    if (hasLineBreak(path))
        return refusedName(path);
    return commands(path, {"RMD " + path.toUtf8()});
}

FtpResult FtpClient::remove(const QString &path)
{
    if (hasLineBreak(path))
        return refusedName(path);
    return commands(path, {"DELE " + path.toUtf8()});
}

// The two commands form one rename and must follow each other on the same connection; if the
// server refuses the first, the second isn't sent.
FtpResult FtpClient::rename(const QString &from, const QString &to)
{
    if (hasLineBreak(from) || hasLineBreak(to))
        return refusedName(hasLineBreak(from) ? from : to);
    return commands(from, {"RNFR " + from.toUtf8(), "RNTO " + to.toUtf8()});
}

} // namespace kovira::exchange
