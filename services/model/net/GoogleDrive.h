#pragma once

// A small Google Drive (REST v3) client: OAuth 2 for an installed program (the browser is
// sent to the consent page and comes back to a one-shot listener on 127.0.0.1, with state
// and PKCE checked), the token kept in the workstation folder readable by its owner only,
// folders listed and created, files uploaded (multipart, or resumable for large files) and
// shared. Synchronous: each call returns when the drive has answered.

#include "services/model/net/HttpClient.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <stdexcept>

namespace kovira::net {

class DriveError : public std::runtime_error {
public:
    explicit DriveError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The drive's endpoints and the installation's choices, from the section [GDrive] of the
// installation settings (kovira.ini):
//   AuthUrl=, TokenUrl=, ApiUrl=, UploadUrl=   the endpoints (defaults: Google's)
//   CaFile=                                    extra authorities to trust (PEM)
//   ShareWithLink=0                            1: uploaded files readable by anyone with the link
//   ResumableFrom=5242880                      files of this size or more go up resumable
//   Scope=https://www.googleapis.com/auth/drive
//   AuthTimeout=300                            seconds to wait for the browser's consent
// The client id and secret are the company's (parameter GDriveKeys, Session::GDriveKey/Secret).
struct DriveSettings {
    QString authUrl = QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth");
    QString tokenUrl = QStringLiteral("https://oauth2.googleapis.com/token");
    QString apiUrl = QStringLiteral("https://www.googleapis.com/drive/v3");
    QString uploadUrl = QStringLiteral("https://www.googleapis.com/upload/drive/v3");
    QString scope = QStringLiteral("https://www.googleapis.com/auth/drive");
    QString caFile;
    bool shareWithLink = false;
    qint64 resumableFrom = 5 * 1024 * 1024;
    int authTimeoutSeconds = 300;
    int timeoutSeconds = 300;
    QString clientId;
    QString clientSecret;
    QString tokenFile; // empty: tokenFileName() in the workstation folder

    static QString tokenFileName() { return QStringLiteral("GDriveToken.json"); }
    // The section [GDrive] of that INI file (a missing file or key keeps the default).
    static DriveSettings fromIni(const QString &path);
    // Of the workstation's installation settings.
    static DriveSettings load();
    QString tokenPath() const;
};

struct DriveItem {
    QString id;
    QString name;
    QString parentId;
    QString mimeType;
    QString webViewLink;
    bool isFolder() const { return mimeType == folderMimeType(); }
    bool isNull() const { return id.isEmpty(); }
    static QString folderMimeType() { return QStringLiteral("application/vnd.google-apps.folder"); }
    static DriveItem fromJson(const QJsonObject &o);
};

class GoogleDriveClient {
public:
    explicit GoogleDriveClient(DriveSettings settings);

    const DriveSettings &settings() const { return m_settings; }

    // A usable access token: the stored one, refreshed when it expired, else the browser's
    // consent. False with lastError() when none could be had.
    bool connect();
    bool isConnected() const { return !m_accessToken.isEmpty(); }
    QString lastError() const { return m_lastError; }
    // Forgets the token, in memory and on disk.
    void disconnect();

    // Throw DriveError on failure.
    QString rootId();
    QList<DriveItem> listFolders();                       // every folder of the drive, not trashed
    QList<DriveItem> listChildren(const QString &parentId); // files and folders under one folder
    DriveItem createFolder(const QString &name, const QString &parentId);
    // Uploads the local file under `name` into the folder; the item has its web-view link.
    DriveItem upload(const QString &localPath, const QString &name, const QString &parentId,
                     const QString &mimeType = QStringLiteral("application/pdf"));
    // Readable by anyone who has the link (only called when the installation asks for it).
    void shareWithAnyone(const QString &fileId);
    void remove(const QString &fileId);

    // Upload progress: file name, bytes sent, bytes to send.
    std::function<void(const QString &name, qint64 position, qint64 total)> onProgress;
    // How the consent page is opened; default QDesktopServices::openUrl.
    std::function<bool(const QUrl &)> openBrowser;

    // Writes the token JSON so that only the owner may read it (0600), atomically.
    static bool writeTokenFile(const QString &path, const QJsonObject &token, QString *error);

private:
    bool authorize();
    bool refresh();
    bool takeToken(const HttpResult &reply, bool keepRefresh);
    HttpResult call(const QByteArray &method, const QString &url, const QByteArray &body, HttpHeaders headers,
                    const QString &progressName = {});
    QJsonObject callJson(const QByteArray &method, const QString &url, const QJsonObject &body, const QString &what);
    HttpOptions options() const;
    DriveItem uploadResumable(const QByteArray &data, const QJsonObject &meta, const QString &name, const QString &mimeType);

    DriveSettings m_settings;
    QString m_accessToken;
    QString m_refreshToken;
    QDateTime m_expiresAt;
    QString m_lastError;
};

} // namespace kovira::net
