#pragma once

// The upload of scanned or printed document files to the company's cloud drive. The
// watched folder is the queue: a file leaves it when it was uploaded and recorded, or when
// its name cannot name a document (it is moved into NotCompatibleFiles). A file whose
// document is not found, is not one document but several, or whose upload failed, stays for
// the next run with a message; nothing about one file stops the run. The run never asks
// the user anything, so a timer may start it.

#include "services/model/net/DriveFolders.h"
#include "services/model/net/GoogleDrive.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kovira {
class Database;
}

namespace kovira::cloud {

enum class FileFate { Uploaded, MovedAside, NotFound, Ambiguous, Failed };

struct FileOutcome {
    QString fileName;     // as it was in the folder
    FileFate fate = FileFate::Failed;
    qint64 staticId = 0;
    QString uploadedName; // the name on the drive
    QString url;          // the drive's link to it
    QString message;      // what the user should know; empty for a plain upload
};

// A file name "<short code>-<number>[-anything].pdf".
struct VoucherFileName {
    bool valid = false;
    QString code;
    int number = 0;
    static VoucherFileName parse(const QString &fileName);
};

class DriveUploadRun {
public:
    static QString asideFolderName() { return QStringLiteral("NotCompatibleFiles"); }
    // The offer is made when uploads are on (rate above 0) and the folder holds 5 files or more.
    static constexpr int OfferThreshold = 5;
    static QStringList pdfFiles(const QString &folder);
    static bool shouldOffer(const QString &folder, int syncRateMinutes);
    // The name on the drive: the name without extension, a blank, the static id, the extension.
    static QString uploadName(const QString &fileName, qint64 staticId);

    DriveUploadRun(Database &db, net::GoogleDriveClient &drive, qint64 userId, qint64 companyId, QString folder);

    // SyncPane: "Syncing p of N" while a file is handled, empty after it.
    std::function<void(const QString &)> onStatus;
    // The progress pane: bytes of the file being sent; (0, 0) after it.
    std::function<void(qint64 position, qint64 total)> onProgress;

    // Uploads what the folder holds. Outcomes in the order the files were taken; when the
    // drive cannot be reached every file stays and connectionError() says why.
    QList<FileOutcome> run();
    QString connectionError() const { return m_connectionError; }
    // Requests for the drive's folder tree in this run (it is fetched once).
    int treeLoads() const { return m_treeLoads; }

    // The outcomes the user should read, one line each.
    static QStringList messages(const QList<FileOutcome> &outcomes);

private:
    FileOutcome handle(const QString &fileName, int position, int total);
    FileOutcome moveAside(const QString &fileName, const QString &why);

    Database &m_db;
    net::GoogleDriveClient &m_drive;
    net::DriveFolderTree m_tree;
    qint64 m_user = 0;
    qint64 m_company = 0;
    QString m_folder;
    QString m_connectionError;
    int m_treeLoads = 0;
};

} // namespace kovira::cloud
