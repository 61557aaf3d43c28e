/*
 * Talks to the drive over blocking HTTP calls and looks after the access token they need. File and
 * folder operations go through call(), which connects when no token is held, adds the bearer
 * header and repeats a request once after a 401; callJson() adds JSON encoding and turns failures
 * into DriveError. connect() tries the token in memory, then the token file, then the refresh
 * token, and last the browser's consent. Both ways of getting a new token end in takeToken(),
 * which updates the shared token members and the file. The connection methods report failure by
 * false and m_lastError, whereas the drive operations throw.
 */
#include "services/model/net/GoogleDrive.h"

#include "core/model/session/Settings.h"
#include "core/model/session/Workstation.h"
#include "core/types/IniFile.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

#include <sys/stat.h>

namespace kovira::net {

namespace {

// The literals are UTF-8 because many of the messages are Greek; reading them as Latin-1 would
// garble them.
QString s(const char *text) { return QString::fromUtf8(text); }

// Random bytes from the system generator as URL-safe text. The buffer is filled in 32-bit words,
// so the byte count must be a multiple of 4, or the last bytes stay uninitialised. 24 bytes give
// 32 characters, 48 bytes give 64.
QByteArray randomToken(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QString quoted(const QString &value)
{
    // A literal inside a Drive query: backslash and quote escaped.
    QString v = value;
    // The backslash has to go first: done second, it would double the backslashes just put before
    // the quotes. The value a'b becomes 'a\'b' with its outer quotes.
    v.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + v + u'\'';
}

// Encodes an id for use as one path segment, so a slash or question mark in it cannot change the
// address.
QString pathPart(const QString &id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

// The callers append paths that begin with a slash, so a configured ".../v3/" would otherwise give
// ".../v3//files".
QString trimSlash(QString url)
{
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

// Finds the most telling text in a failed reply. The drive API sends "error" as an object with a
// message, while the token endpoint sends "error" as a plain string, with an optional
// "error_description". Reading a string as an object yields an empty one, so each attempt simply
// falls through to the next, and a body that is not JSON ends at the general HTTP text.
QString replyMessage(const HttpResult &r)
{
    if (!r.transferred())
        return r.error;
    const QJsonObject o = QJsonDocument::fromJson(r.body).object();
    QString detail = o.value(u"error").toObject().value(u"message").toString();
    if (detail.isEmpty())
        detail = o.value(u"error_description").toString();
    if (detail.isEmpty())
        detail = o.value(u"error").toString();
    return detail.isEmpty() ? r.errorText() : QStringLiteral("HTTP %1: %2").arg(r.status).arg(detail);
}

} // namespace

DriveSettings DriveSettings::fromIni(const QString &path)
{
    DriveSettings d;
    IniFile ini;
    if (!QFileInfo::exists(path) || !ini.load(path))
        return d;
    // An absent or blank key leaves the target untouched, which is how the defaults of the struct
    // survive.
    auto text = [&](const char *key, QString &target) {
        const QString v = ini.value(u"GDrive", QString::fromLatin1(key)).trimmed();
        if (!v.isEmpty())
            target = v;
    };
    text("AuthUrl", d.authUrl);
    text("TokenUrl", d.tokenUrl);
    text("ApiUrl", d.apiUrl);
    text("UploadUrl", d.uploadUrl);
    text("Scope", d.scope);
    text("CaFile", d.caFile);
    d.shareWithLink = ini.value(u"GDrive", u"ShareWithLink").trimmed() == u"1";
    bool ok = false;
    const qint64 from = ini.value(u"GDrive", u"ResumableFrom").toLongLong(&ok);
    // Text that is no number, zero and negative values all keep the default; the same holds for
    // AuthTimeout below.
    if (ok && from > 0)
        d.resumableFrom = from;
    const int wait = ini.value(u"GDrive", u"AuthTimeout").toInt(&ok);
    if (ok && wait > 0)
        d.authTimeoutSeconds = wait;
    d.authUrl = trimSlash(d.authUrl);
    d.apiUrl = trimSlash(d.apiUrl);
    d.uploadUrl = trimSlash(d.uploadUrl);
    return d;
}

DriveSettings DriveSettings::load() { return fromIni(Workstation::path(InstallationSettings::fileName())); }

QString DriveSettings::tokenPath() const { return tokenFile.isEmpty() ? Workstation::path(tokenFileName()) : tokenFile; }

DriveItem DriveItem::fromJson(const QJsonObject &o)
{
    DriveItem item;
    item.id = o.value(u"id").toString();
    item.name = o.value(u"name").toString();
    item.mimeType = o.value(u"mimeType").toString();
    item.webViewLink = o.value(u"webViewLink").toString();
    // Only the first parent is kept. An item whose reply names no parent has an empty parentId.
    const QJsonArray parents = o.value(u"parents").toArray();
    if (!parents.isEmpty())
        item.parentId = parents.first().toString();
    return item;
}

GoogleDriveClient::GoogleDriveClient(DriveSettings settings) : m_settings(std::move(settings))
{
    openBrowser = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
}

HttpOptions GoogleDriveClient::options() const
{
    HttpOptions o;
    o.caFile = m_settings.caFile;
    o.timeoutSeconds = m_settings.timeoutSeconds;
    o.maxReplyBytes = 16 * 1024 * 1024;
    return o;
}

// Replaces the token file in one step: QSaveFile writes a temporary file and renames it on commit.
// On any failure the temporary file is dropped and an earlier token file stays as it was. `error`
// may be null.
bool GoogleDriveClient::writeTokenFile(const QString &path, const QJsonObject &token, QString *error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // The temporary file is narrowed before a byte is written, so the token is never
    // readable by others, not even for a moment.
    const mode_t old = ::umask(077);
    // The umask belongs to the whole process, so it is put back right after the open, before
    // anything else creates a file with it.
    const bool opened = file.open(QIODevice::WriteOnly);
    ::umask(old);
    if (!opened || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.write(QJsonDocument(token).toJson(QJsonDocument::Compact));
    // commit() also fails when the write before it failed, so the result of write() needs no check
    // of its own.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// Takes over the reply of the token endpoint, for a refresh as well as for a new consent. The
// members change only when the reply is good and holds an access token. A token that could not be
// saved still counts as success but leaves a text in m_lastError, so callers must go by the return
// value and not by that text.
bool GoogleDriveClient::takeToken(const HttpResult &reply, bool keepRefresh)
{
    const QJsonObject o = QJsonDocument::fromJson(reply.body).object();
    const QString access = o.value(u"access_token").toString();
    if (!reply.ok() || access.isEmpty()) {
        m_lastError = s("Η σύνδεση με το Google Drive απέτυχε: ") + replyMessage(reply);
        return false;
    }
    m_accessToken = access;
    const QString refreshToken = o.value(u"refresh_token").toString();
    // A refresh reply often leaves out the refresh token, and the one in hand must then be kept
    // (keepRefresh true). After a new consent the old one is replaced even by nothing, since it
    // belongs to the earlier grant.
    if (!refreshToken.isEmpty() || !keepRefresh)
        m_refreshToken = refreshToken;
    // The lifetime comes in seconds; 3600 is assumed when the reply does not give it.
    const int expiresIn = o.value(u"expires_in").toInt(3600);
    m_expiresAt = QDateTime::currentDateTimeUtc().addSecs(expiresIn);
    // The expiry is in UTC, which ISODate marks with a Z, so connect() reads back the same instant
    // whatever the local time zone.
    QJsonObject stored{{QStringLiteral("access_token"), m_accessToken},
                       {QStringLiteral("refresh_token"), m_refreshToken},
                       {QStringLiteral("expires_at"), m_expiresAt.toString(Qt::ISODate)}};
    QString error;
    if (!writeTokenFile(m_settings.tokenPath(), stored, &error)) {
        // The session goes on with the token in memory; the next start asks again.
        m_lastError = s("Το κλειδί του Google Drive δεν αποθηκεύτηκε: ") + error;
    }
    return true;
}

// Goes from the cheapest source to the dearest and stops at the first that works. Any failed
// refresh, including one caused by the network, leads on to authorize() and so to the browser.
bool GoogleDriveClient::connect()
{
    m_lastError.clear();
    // The 60 seconds keep a token from running out between this check and its use: one that
    // expires at 12:00:00 is no longer accepted from 11:59:00 on.
    if (!m_accessToken.isEmpty() && m_expiresAt > QDateTime::currentDateTimeUtc().addSecs(60))
        return true;
    QFile file(m_settings.tokenPath());
    // The file is read only while no refresh token is in memory; after that the members are the
    // newer copy, because takeToken() sets them before it writes the file.
    if (m_refreshToken.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        m_accessToken = o.value(u"access_token").toString();
        m_refreshToken = o.value(u"refresh_token").toString();
        m_expiresAt = QDateTime::fromString(o.value(u"expires_at").toString(), Qt::ISODate);
        file.close();
        if (!m_accessToken.isEmpty() && m_expiresAt > QDateTime::currentDateTimeUtc().addSecs(60))
            return true;
    }
    if (!m_refreshToken.isEmpty() && refresh())
        return true;
    return authorize();
}

// Forgets the local copies only; the grant on the Google account is not revoked here. The next
// connect() finds neither token nor file and asks for consent again.
void GoogleDriveClient::disconnect()
{
    m_accessToken.clear();
    m_refreshToken.clear();
    m_expiresAt = {};
    QFile::remove(m_settings.tokenPath());
}

bool GoogleDriveClient::refresh()
{
    HttpClient http(options());
    const HttpResult r = http.post(m_settings.tokenUrl,
                                   HttpClient::formBody({{s("grant_type"), s("refresh_token")},
                                                         {s("refresh_token"), m_refreshToken},
                                                         {s("client_id"), m_settings.clientId},
                                                         {s("client_secret"), m_settings.clientSecret}}),
                                   {{"Content-Type", "application/x-www-form-urlencoded"}});
    if (takeToken(r, true))
        return true;
    // With the access token cleared, the next call() goes through connect() again instead of
    // sending a token that no longer works. The refresh token outlives a network failure or a
    // server error, so it can be tried again later.
    m_accessToken.clear();
    if (r.transferred() && r.status == 400) // revoked or expired: a new consent is needed
        m_refreshToken.clear();
    return false;
}

// Runs the consent in the browser and waits for its answer in a local event loop, then trades the
// code for tokens. The listener has to be up before the address is built, because its port is part
// of the redirect address.
bool GoogleDriveClient::authorize()
{
    if (m_settings.clientId.isEmpty()) {
        m_lastError = s("Δεν έχουν οριστεί τα κλειδιά του Google Drive (παράμετρος GDriveKeys).");
        return false;
    }
    QTcpServer listener;
    // Port 0 lets the system choose a free port; LocalHost keeps the listener off the network.
    if (!listener.listen(QHostAddress::LocalHost, 0)) {
        m_lastError = s("Δεν ήταν δυνατή η αναμονή της απάντησης του Google: ") + listener.errorString();
        return false;
    }
    const QString redirect = QStringLiteral("http://127.0.0.1:%1/").arg(listener.serverPort());
    // The state ties the answer to this request. The verifier stays here until the exchange, and
    // only its SHA-256 goes through the browser, so a code is of no use without it. Its 64
    // characters lie within the 43 to 128 that PKCE allows.
    const QString state = QString::fromLatin1(randomToken(24));
    const QByteArray verifier = randomToken(48);
    const QString challenge = QString::fromLatin1(
        QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    QUrl url(m_settings.authUrl);
    QUrlQuery q;
    q.addQueryItem(s("response_type"), s("code"));
    q.addQueryItem(s("client_id"), m_settings.clientId);
    q.addQueryItem(s("redirect_uri"), redirect);
    q.addQueryItem(s("scope"), m_settings.scope);
    q.addQueryItem(s("state"), state);
    q.addQueryItem(s("code_challenge"), challenge);
    q.addQueryItem(s("code_challenge_method"), s("S256"));
    // Offline access together with a forced consent makes Google hand out a refresh token even
    // when the user has agreed before; without it, the browser would be needed each time the
    // access token ran out.
    q.addQueryItem(s("access_type"), s("offline"));
    q.addQueryItem(s("prompt"), s("consent"));
    url.setQuery(q);

    QString code;
    QString failure;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        failure = s("Δεν δόθηκε άδεια πρόσβασης στο Google Drive εγκαίρως.");
        loop.quit();
    });
    QObject::connect(&listener, &QTcpServer::newConnection, &loop, [&] {
        // A browser may open several connections, so each socket gets its own buffer. It is shared
        // with the handler because the request can arrive in pieces, long after this loop has
        // ended.
        while (QTcpSocket *socket = listener.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket, buffer] {
                buffer->append(socket->readAll());
                // A request of more than 16384 bytes is cut off, so the buffer cannot grow without
                // limit.
                if (buffer->size() > 16384) {
                    socket->abort();
                    return;
                }
                if (!buffer->contains("\r\n\r\n"))
                    return;
                // The request line looks like "GET /?state=...&code=... HTTP/1.1", so the target
                // is its second word. value() gives an empty array for a shorter line, which then
                // ends in the 404 branch.
                const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
                const QUrl target(QString::fromLatin1(first.value(1)));
                const QUrlQuery params(target);
                QByteArray page;
                int status = 200;
                if (first.value(0) != "GET" || target.path() != u"/" || !params.hasQueryItem(s("state"))) {
                    status = 404; // the browser's own requests (favicon …): not the answer
                } else if (params.queryItemValue(s("state")) != state) {
                    // Neither this case nor the 404 sets code or failure, so the wait goes on and
                    // a stray request cannot end the sign-in.
                    status = 400;
                    page = "Invalid request.";
                } else if (params.hasQueryItem(s("error"))) {
                    failure = s("Το Google αρνήθηκε την πρόσβαση: ") + params.queryItemValue(s("error"), QUrl::FullyDecoded);
                    page = "Access was not granted. You may close this window.";
                } else {
                    code = params.queryItemValue(s("code"), QUrl::FullyDecoded);
                    page = "Kovira may now use the drive. You may close this window.";
                }
                socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
                              + QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
                socket->disconnectFromHost();
                if (!code.isEmpty() || !failure.isEmpty())
                    QTimer::singleShot(0, &loop, &QEventLoop::quit);
            });
        }
    });
    // The clock starts before the browser is opened, so the user's whole time on the consent page
    // counts towards it.
    timeout.start(m_settings.authTimeoutSeconds * 1000);
    if (!openBrowser || !openBrowser(url)) {
        m_lastError = s("Δεν ήταν δυνατό να ανοίξει ο φυλλομετρητής για τη σύνδεση με το Google Drive.");
        return false;
    }
    // The answer may already have come in if openBrowser processed events itself. The quit meant
    // for the loop would then be spent before exec(), and the wait would last until the timeout.
    if (code.isEmpty() && failure.isEmpty())
        loop.exec();
    listener.close();
    if (code.isEmpty()) {
        m_lastError = failure.isEmpty() ? s("Δεν δόθηκε άδεια πρόσβασης στο Google Drive.") : failure;
        return false;
    }
    HttpClient http(options());
    // The redirect address must be the very one sent with the consent request, and the plain
    // verifier must match the challenge, or the server refuses the code.
    const HttpResult r = http.post(m_settings.tokenUrl,
                                   HttpClient::formBody({{s("grant_type"), s("authorization_code")},
                                                         {s("code"), code},
                                                         {s("redirect_uri"), redirect},
                                                         {s("client_id"), m_settings.clientId},
                                                         {s("client_secret"), m_settings.clientSecret},
                                                         {s("code_verifier"), QString::fromLatin1(verifier)}}),
                                   {{"Content-Type", "application/x-www-form-urlencoded"}});
    return takeToken(r, false);
}

// Sends one request with the current token. An HTTP error status is returned, not thrown, so
// callers must check ok(); only a failed connect() throws. The expiry is not looked at here: a
// token that has run out shows as a 401.
HttpResult GoogleDriveClient::call(const QByteArray &method, const QString &url, const QByteArray &body, HttpHeaders headers,
                                   const QString &progressName)
{
    if (m_accessToken.isEmpty() && !connect())
        throw DriveError(m_lastError);
    HttpOptions o = options();
    if (!progressName.isEmpty() && onProgress) {
        o.progress = [this, progressName](qint64 sent, qint64 sendTotal, qint64, qint64) {
            // Progress is passed on only when the size to send is known, and only for calls that
            // were given a name, which here are those that carry file contents.
            if (sendTotal > 0)
                onProgress(progressName, sent, sendTotal);
            return true;
        };
    }
    HttpClient http(o);
    // Builds the headers afresh on each run: the second run picks up the refreshed token, and the
    // first run's Authorization header is not sent along with it.
    auto send = [&] {
        HttpHeaders all = headers;
        all.append({"Authorization", "Bearer " + m_accessToken.toLatin1()});
        return http.send(method, url, body, all);
    };
    HttpResult r = send();
    // An access token that ran out meanwhile: refreshed once, the call repeated.
    if (r.transferred() && r.status == 401 && !m_refreshToken.isEmpty() && refresh())
        r = send();
    return r;
}

// `what` names the operation and starts each error message. The body is ignored for GET.
QJsonObject GoogleDriveClient::callJson(const QByteArray &method, const QString &url, const QJsonObject &body, const QString &what)
{
    HttpHeaders headers;
    QByteArray payload;
    if (method != "GET") {
        headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=UTF-8")));
        payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    const HttpResult r = call(method, url, payload, headers);
    if (!r.ok())
        throw DriveError(what + s(": ") + replyMessage(r));
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(r.body, &pe);
    // A deletion may be answered with an empty body, which is no valid JSON, so only the other
    // methods must return an object.
    if (method != "DELETE" && (pe.error != QJsonParseError::NoError || !doc.isObject()))
        throw DriveError(what + s(": μη αναμενόμενη απάντηση."));
    return doc.object();
}

// "root" is an alias that requests accept, while the parents of the listed folders carry the real
// id. DriveFolderTree needs that id to find the top level among its keys.
QString GoogleDriveClient::rootId()
{
    const QJsonObject o = callJson("GET", m_settings.apiUrl + s("/files/root?fields=id"), {}, s("Ο κεντρικός φάκελος του Google Drive"));
    const QString id = o.value(u"id").toString();
    if (id.isEmpty())
        throw DriveError(s("Ο κεντρικός φάκελος του Google Drive δεν βρέθηκε."));
    return id;
}

// Collects the files of all pages: the first request has an empty token, each later one the token
// from the page before, until none is returned. An exception from a page passes straight through,
// so the pages read before it are not returned as if complete. The guard ends the loop even if the
// server keeps handing out tokens.
static QList<DriveItem> listPaged(GoogleDriveClient &client, const std::function<QJsonObject(const QString &)> &page)
{
    Q_UNUSED(client);
    QList<DriveItem> items;
    QString token;
    for (int guard = 0; guard < 10000; ++guard) {
        const QJsonObject o = page(token);
        for (const QJsonValue &v : o.value(u"files").toArray())
            items.append(DriveItem::fromJson(v.toObject()));
        token = o.value(u"nextPageToken").toString();
        if (token.isEmpty())
            break;
    }
    return items;
}

QList<DriveItem> GoogleDriveClient::listFolders()
{
    return listPaged(*this, [this](const QString &token) {
        QUrlQuery q;
        q.addQueryItem(s("q"), s("mimeType = '%1' and trashed = false").arg(DriveItem::folderMimeType()));
        // The reply holds only the fields asked for. Without nextPageToken the listing would stop
        // after the first page, and without parents the tree could not be built.
        q.addQueryItem(s("fields"), s("nextPageToken,files(id,name,mimeType,parents)"));
        q.addQueryItem(s("pageSize"), s("1000"));
        q.addQueryItem(s("spaces"), s("drive"));
        if (!token.isEmpty())
            q.addQueryItem(s("pageToken"), token);
        return callJson("GET", m_settings.apiUrl + s("/files?") + q.toString(QUrl::FullyEncoded), {}, s("Οι φάκελοι του Google Drive"));
    });
}

QList<DriveItem> GoogleDriveClient::listChildren(const QString &parentId)
{
    return listPaged(*this, [this, parentId](const QString &token) {
        QUrlQuery q;
        q.addQueryItem(s("q"), s("%1 in parents and trashed = false").arg(quoted(parentId)));
        q.addQueryItem(s("fields"), s("nextPageToken,files(id,name,mimeType,parents,webViewLink)"));
        q.addQueryItem(s("pageSize"), s("1000"));
        if (!token.isEmpty())
            q.addQueryItem(s("pageToken"), token);
        return callJson("GET", m_settings.apiUrl + s("/files?") + q.toString(QUrl::FullyEncoded), {}, s("Τα περιεχόμενα φακέλου του Google Drive"));
    });
}

DriveItem GoogleDriveClient::createFolder(const QString &name, const QString &parentId)
{
    const QJsonObject meta{{s("name"), name}, {s("mimeType"), DriveItem::folderMimeType()}, {s("parents"), QJsonArray{parentId}}};
    DriveItem item = DriveItem::fromJson(
        callJson("POST", m_settings.apiUrl + s("/files?fields=id,name,mimeType,parents"), meta, s("Δημιουργία φακέλου «%1»").arg(name)));
    if (item.isNull())
        throw DriveError(s("Δημιουργία φακέλου «%1»: μη αναμενόμενη απάντηση.").arg(name));
    // Gaps in the reply are filled from the request, so the folder can be filed in the tree like a
    // listed one.
    if (item.name.isEmpty())
        item.name = name;
    if (item.parentId.isEmpty())
        item.parentId = parentId;
    item.mimeType = DriveItem::folderMimeType();
    return item;
}

// Reads the whole file into memory, then sends it in one multipart request or, from resumableFrom
// bytes on, through an upload session. With the default, 5242879 bytes go up as multipart and
// 5242880 as resumable.
DriveItem GoogleDriveClient::upload(const QString &localPath, const QString &name, const QString &parentId, const QString &mimeType)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly))
        throw DriveError(s("Το αρχείο «%1» δεν διαβάζεται: %2").arg(QFileInfo(localPath).fileName(), file.errorString()));
    const QByteArray data = file.readAll();
    file.close();
    const QJsonObject meta{{s("name"), name}, {s("parents"), QJsonArray{parentId}}};
    DriveItem item;
    if (data.size() >= m_settings.resumableFrom) {
        item = uploadResumable(data, meta, name, mimeType);
    } else {
        // The boundary must not occur in the file's own bytes, or the server would cut the part
        // short there; 24 random bytes rule that out in practice.
        const QByteArray boundary = "kovira-" + randomToken(24);
        QByteArray body;
        // The order is fixed for multipart/related uploads: first the metadata as JSON, then the
        // contents, then the boundary closed by two more dashes.
        body += "--" + boundary + "\r\nContent-Type: application/json; charset=UTF-8\r\n\r\n";
        body += QJsonDocument(meta).toJson(QJsonDocument::Compact);
        body += "\r\n--" + boundary + "\r\nContent-Type: " + mimeType.toLatin1() + "\r\n\r\n";
        body += data;
        body += "\r\n--" + boundary + "--\r\n";
        const HttpResult r = call("POST", m_settings.uploadUrl + s("/files?uploadType=multipart&fields=id,name,mimeType,parents,webViewLink"), body,
                                  {{"Content-Type", "multipart/related; boundary=" + boundary}}, name);
        if (!r.ok())
            throw DriveError(s("Η αποστολή του «%1» απέτυχε: %2").arg(name, replyMessage(r)));
        // A reply that does not parse gives an item without an id, which the null check below
        // turns into an error.
        item = DriveItem::fromJson(QJsonDocument::fromJson(r.body).object());
    }
    if (item.isNull())
        throw DriveError(s("Η αποστολή του «%1» απέτυχε: μη αναμενόμενη απάντηση.").arg(name));
    if (item.webViewLink.isEmpty()) {
        const QJsonObject o = callJson("GET", m_settings.apiUrl + s("/files/") + pathPart(item.id) + s("?fields=webViewLink"), {},
                                       s("Ο σύνδεσμος του «%1»").arg(name));
        item.webViewLink = o.value(u"webViewLink").toString();
    }
    return item;
}

// Works in two steps: a POST with the metadata and the announced size opens a session, then one
// PUT to the address in its Location header carries all the bytes. Only the PUT is given the name,
// so progress counts the contents alone.
DriveItem GoogleDriveClient::uploadResumable(const QByteArray &data, const QJsonObject &meta, const QString &name, const QString &mimeType)
{
    const HttpResult start = call("POST", m_settings.uploadUrl + s("/files?uploadType=resumable&fields=id,name,mimeType,parents,webViewLink"),
                                  QJsonDocument(meta).toJson(QJsonDocument::Compact),
                                  {{"Content-Type", "application/json; charset=UTF-8"},
                                   {"X-Upload-Content-Type", mimeType.toLatin1()},
                                   {"X-Upload-Content-Length", QByteArray::number(data.size())}});
    if (!start.ok())
        throw DriveError(s("Η αποστολή του «%1» απέτυχε: %2").arg(name, replyMessage(start)));
    // The session address must be the upload server's own: the token goes there.
    const QUrl session(QString::fromLatin1(start.header("Location")));
    const QUrl base(m_settings.uploadUrl);
    // A missing Location header gives an empty, invalid address and is refused too. port() is -1
    // when the address names none, so the port must be written in both addresses or in neither.
    if (!session.isValid() || session.scheme() != base.scheme() || session.host() != base.host() || session.port() != base.port())
        throw DriveError(s("Η αποστολή του «%1» απέτυχε: μη αποδεκτή διεύθυνση αποστολής.").arg(name));
    const HttpResult r = call("PUT", session.toString(QUrl::FullyEncoded), data, {{"Content-Type", mimeType.toLatin1()}}, name);
    if (!r.ok())
        throw DriveError(s("Η αποστολή του «%1» απέτυχε: %2").arg(name, replyMessage(r)));
    return DriveItem::fromJson(QJsonDocument::fromJson(r.body).object());
}

// Adds a reader permission for anyone. The reply is not needed, as callJson() throws when the
// request fails.
void GoogleDriveClient::shareWithAnyone(const QString &fileId)
{
    callJson("POST", m_settings.apiUrl + s("/files/") + pathPart(fileId) + s("/permissions?fields=id"),
             QJsonObject{{s("role"), s("reader")}, {s("type"), s("anyone")}}, s("Η κοινή χρήση του αρχείου"));
}

// Uses call() directly because a successful deletion has no JSON to read. The drive's delete
// request does not go through the trash, so the file cannot be restored from there.
void GoogleDriveClient::remove(const QString &fileId)
{
    const HttpResult r = call("DELETE", m_settings.apiUrl + s("/files/") + pathPart(fileId), {}, {});
    if (!r.ok())
        throw DriveError(s("Η διαγραφή από το Google Drive απέτυχε: ") + replyMessage(r));
}

} // namespace kovira::net
