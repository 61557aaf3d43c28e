#pragma once

// A scanned copy (or any file) attached to one stored document: uploaded under the
// document's name into VoucherScans/<storage>/<Sales|Buys>/<year>-<month> on the company's
// drive and recorded in VouchersUploads. The user's file is sent from a copy and removed
// only once the upload and its row are both done, so a failure leaves it as it was.

#include "services/model/net/DriveFolders.h"
#include "services/model/net/GoogleDrive.h"

#include <QDate>
#include <QString>

#include <functional>

namespace kovira {
class Database;
}

namespace kovira::cloud {

// What the browser hands the dialogs about the document.
struct ScanTarget {
    int typeOf = 1;          // 1 sales (customers), 2 purchases (suppliers)
    qint64 staticId = 0;     // Voucher_StaticID
    qint64 storageId = 0;    // Voucher_ShopStorage_id
    QDate date;              // Voucher_Date
    QString scanFilename;    // "<Parastatiko> - <static id>"
};

struct ScanOutcome {
    bool ok = false;
    QString uploadedName; // the name on the drive and in VouchersUploads
    QString url;          // the drive's link to it
    QString message;      // why it failed, or what the user should still do
};

class VoucherScanUpload {
public:
    VoucherScanUpload(Database &db, net::GoogleDriveClient &drive, qint64 userId);

    // The document's label as a file name: path separators and control characters removed,
    // blanks at both ends trimmed.
    static QString safeName(const QString &label);
    // safeName(scanFilename) followed by the local file's extension.
    static QString driveName(const ScanTarget &target, const QString &localPath);

    // BuildFolderPathForScannedTransactions: the month folder, each missing level created
    // in order and kept in the tree, so the next upload of the month creates nothing.
    // Throws net::DriveError.
    net::DriveItem monthFolder(const ScanTarget &target);

    // freshTree: the drive's folders are read again first (else once, then kept).
    ScanOutcome upload(const ScanTarget &target, const QString &localPath, bool freshTree = false);

    // Bytes of the file being sent.
    std::function<void(qint64 position, qint64 total)> onProgress;
    net::DriveFolderTree &tree() { return m_tree; }

private:
    Database &m_db;
    net::GoogleDriveClient &m_drive;
    net::DriveFolderTree m_tree;
    qint64 m_user = 0;
};

// The drive's settings of the installation with the company's keys (parameter GDriveKeys);
// the application secret is read for the caller only, the session never holds it.
net::DriveSettings companyDriveSettings(Database &db, qint64 userId, const QString &clientId);

} // namespace kovira::cloud
