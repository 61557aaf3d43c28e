#pragma once

// The drive's folder tree, fetched once and kept for a run: finding a folder by name and
// finding or creating the folder of a scanned document do not go back to the drive for
// what is known already. Folders created through the tree are added to it.

#include "services/model/net/GoogleDrive.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kovira::net {

class DriveFolderTree {
public:
    explicit DriveFolderTree(GoogleDriveClient &client) : m_client(client) {}

    // Fetches the drive's root and all its folders again (RefreshCloudTree). Throws DriveError.
    void refresh();
    // refresh() unless already loaded.
    void ensureLoaded();
    bool isLoaded() const { return !m_rootId.isEmpty(); }
    QString rootId() const { return m_rootId; }

    QList<DriveItem> children(const QString &parentId) const;
    // The child folder of that name, without regard to case; null when none.
    DriveItem child(const QString &parentId, const QString &name) const;
    // FindTreeNodeByText: the first folder in depth-first order from the root whose name,
    // in upper case, equals the text in upper case; null when none.
    DriveItem findByText(const QString &text) const;
    // The child of that name, created on the drive when missing.
    DriveItem findOrCreate(const QString &parentId, const QString &name);

    // The folder names of a scanned document below the root: "VoucherScans", the storage,
    // "Sales" (kind 6) or "Buys" (kind 7), year-month without leading zeros. Empty for
    // another kind or an invalid date.
    static QStringList voucherScanPath(int kind, qint64 shopStorageId, const QDate &date);
    // GetVoucherScanFolder: the folder of that path, creating the levels that are missing.
    // Throws DriveError (also for a kind other than 6 or 7).
    DriveItem voucherScanFolder(int kind, qint64 shopStorageId, const QDate &date);

private:
    GoogleDriveClient &m_client;
    QString m_rootId;
    QHash<QString, QList<DriveItem>> m_children; // parent id → folders, in the drive's order
};

} // namespace kovira::net
