/*
 * Keeps the drive's folders in a hash from parent id to child folders, filled by one listing, so
 * that lookups need no network. voucherScanFolder() turns a document into folder names, loads the
 * tree if needed and walks down from the root, creating what is missing. The lookups load nothing
 * themselves, so refresh() or ensureLoaded() has to come first.
 */
#include "services/model/net/DriveFolders.h"

#include <QSet>

namespace kovira::net {

void DriveFolderTree::refresh()
{
    // Both requests come before the clear: if either throws, the tree held so far stays whole.
    const QString root = m_client.rootId();
    const QList<DriveItem> folders = m_client.listFolders();
    m_children.clear();
    for (const DriveItem &f : folders)
        m_children[f.parentId].append(f);
    m_rootId = root;
}

void DriveFolderTree::ensureLoaded()
{
    if (!isLoaded())
        refresh();
}

QList<DriveItem> DriveFolderTree::children(const QString &parentId) const { return m_children.value(parentId); }

DriveItem DriveFolderTree::child(const QString &parentId, const QString &name) const
{
    const QString wanted = name.toUpper();
    for (const DriveItem &f : m_children.value(parentId))
        if (f.name.toUpper() == wanted)
            return f;
    return {};
}

DriveItem DriveFolderTree::findByText(const QString &text) const
{
    if (m_rootId.isEmpty())
        return {};
    const QString wanted = text.toUpper();
    QSet<QString> seen; // a folder with several parents is walked once
    QList<DriveItem> stack;
    const QList<DriveItem> top = m_children.value(m_rootId);
    // Pushed in reverse so that the first child is popped first: top folders A and B, with C under
    // A, are visited A, C, B.
    for (auto it = top.crbegin(); it != top.crend(); ++it)
        stack.append(*it);
    while (!stack.isEmpty()) {
        const DriveItem f = stack.takeLast();
        if (seen.contains(f.id))
            continue;
        seen.insert(f.id);
        if (f.name.toUpper() == wanted)
            return f;
        const QList<DriveItem> kids = m_children.value(f.id);
        for (auto it = kids.crbegin(); it != kids.crend(); ++it)
            stack.append(*it);
    }
    return {};
}

DriveItem DriveFolderTree::findOrCreate(const QString &parentId, const QString &name)
{
    DriveItem found = child(parentId, name);
    if (!found.isNull())
        return found;
    DriveItem made = m_client.createFolder(name, parentId);
    made.parentId = parentId;
    m_children[parentId].append(made);
    return made;
}

QStringList DriveFolderTree::voucherScanPath(int kind, qint64 shopStorageId, const QDate &date)
{
    if ((kind != 6 && kind != 7) || !date.isValid())
        return {};
    // Kind 6, storage 2 and 5 March 2024 give VoucherScans/2/Sales/2024-3.
    return {QStringLiteral("VoucherScans"), QString::number(shopStorageId), kind == 6 ? QStringLiteral("Sales") : QStringLiteral("Buys"),
            QStringLiteral("%1-%2").arg(date.year()).arg(date.month())};
}

DriveItem DriveFolderTree::voucherScanFolder(int kind, qint64 shopStorageId, const QDate &date)
{
    const QStringList path = voucherScanPath(kind, shopStorageId, date);
    if (path.isEmpty())
        throw DriveError(QStringLiteral("Δεν υπάρχει φάκελος στο Google Drive για αυτό το παραστατικό."));
    ensureLoaded();
    QString parent = m_rootId;
    DriveItem folder;
    // Each level's id is the parent of the next. If a creation throws, the levels already made
    // stay in the tree and the next call goes on from them.
    for (const QString &name : path) {
        folder = findOrCreate(parent, name);
        parent = folder.id;
    }
    return folder;
}

} // namespace kovira::net
