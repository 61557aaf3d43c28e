/*
 * Uploads one file for a given document, naming it after the document instead of the local file.
 * After the local checks it connects if needed, finds the folder for the document's kind, storage
 * and date, sends a temporary copy, records the link in the database and last deletes the user's
 * file. Drive and database errors end up as the message of the outcome. The folder tree is kept
 * between calls on the same object. A separate function assembles the drive settings with the
 * company's client credentials.
 */
#include "services/model/cloud/ScanUpload.h"

#include "admin/model/ParameterAdmin.h"
#include "database/Database.h"
#include "services/procedures/CloudProcedures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace kovira::cloud {

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

VoucherScanUpload::VoucherScanUpload(Database &db, net::GoogleDriveClient &drive, qint64 userId)
    : m_db(db), m_drive(drive), m_tree(drive), m_user(userId)
{
}

// Slashes, control characters and invisible format characters are dropped, not replaced: "ABC/12"
// becomes "ABC12".
QString VoucherScanUpload::safeName(const QString &label)
{
    QString out;
    out.reserve(label.size());
    for (const QChar c : label) {
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            continue;
        out.append(c);
    }
    // Trimmed at the end because dropping characters can expose blanks: "ABC /" first becomes "ABC
    // " and then "ABC".
    return out.trimmed();
}

// Only the extension comes from the local file: label "ABC 12" and "scan.jpg" give "ABC 12.jpg".
QString VoucherScanUpload::driveName(const ScanTarget &target, const QString &localPath)
{
    const QString suffix = QFileInfo(localPath).suffix();
    return safeName(target.scanFilename) + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

net::DriveItem VoucherScanUpload::monthFolder(const ScanTarget &target)
{
    // Only types 1 and 2 have a folder. upload() calls this inside its try block, so the refusal
    // reaches the user as a message before anything is sent.
    if (target.typeOf != 1 && target.typeOf != 2)
        throw net::DriveError(s("Δεν υπάρχει φάκελος στο Google Drive για αυτό το παραστατικό."));
    // The drive's kinds: 6 sales, 7 purchases.
    return m_tree.voucherScanFolder(target.typeOf + 5, target.storageId, target.date);
}

ScanOutcome VoucherScanUpload::upload(const ScanTarget &target, const QString &localPath, bool freshTree)
{
    ScanOutcome o;
    const QFileInfo local(localPath);
    if (!local.isFile()) {
        o.message = s("Το αρχείο «%1» δεν βρέθηκε.").arg(QDir::toNativeSeparators(localPath));
        return o;
    }
    o.uploadedName = driveName(target, localPath);
    // The bare label is tested, since the drive name would not be empty: a label of slashes with a
    // PDF gives ".pdf".
    if (safeName(target.scanFilename).isEmpty()) {
        o.message = s("Το παραστατικό δεν έχει όνομα για το αρχείο.");
        return o;
    }
    // The copy is what goes up; the user's file is not touched until all is done.
    QTemporaryDir work;
    // The temporary folder and the copy in it are deleted when this object goes out of scope, on
    // the early return as well. An invalid folder leaves the path empty, which the next test
    // reports as unreadable.
    const QString copy = work.isValid() ? QDir(work.path()).filePath(s("upload.") + local.suffix()) : QString();
    if (copy.isEmpty() || !QFile::copy(localPath, copy)) {
        o.message = s("Το αρχείο «%1» δεν διαβάζεται.").arg(local.fileName());
        return o;
    }
    // Borrowed for this upload and put back after the handlers below, whether it worked or ended
    // in a drive or database error.
    auto previous = m_drive.onProgress;
    m_drive.onProgress = [this](const QString &, qint64 position, qint64 total) {
        if (onProgress)
            onProgress(position, total);
    };
    try {
        // An existing connection is reused. A failed connect is turned into an exception so that
        // it takes the same path as the other drive errors.
        if (!m_drive.isConnected() && !m_drive.connect())
            throw net::DriveError(m_drive.lastError());
        // The caller can force a reload, for instance when folders were changed on the drive since
        // the tree was fetched.
        if (freshTree || !m_tree.isLoaded())
            m_tree.refresh();
        const net::DriveItem folder = monthFolder(target);
        const net::DriveItem item = m_drive.upload(copy, o.uploadedName, folder.id,
                                                   local.suffix().compare(s("pdf"), Qt::CaseInsensitive) == 0
                                                       ? s("application/pdf")
                                                       : s("application/octet-stream"));
        // Once the copy is on the drive, a failure to share or record it must remove it again
        // before the error goes on.
        try {
            if (m_drive.settings().shareWithLink)
                m_drive.shareWithAnyone(item.id);
            const ProcResult stored = proc::InsertVouchersUploads(
                m_db, {.User_ID = m_user, .StaticID = target.staticId, .Filename = o.uploadedName, .URL = item.webViewLink});
            if (stored.returnValue != 1)
                throw net::DriveError(s("η αποστολή δεν καταχωρήθηκε στο παραστατικό"));
        } catch (...) {
            // Not recorded: the drive's copy goes too, so nothing is left half-done.
            try {
                m_drive.remove(item.id);
            } catch (const net::DriveError &) {
            }
            // Passes on the first error, not one from the removal, to the handlers below.
            throw;
        }
        // Set only after the database has the link. If the deletion below fails, success stands
        // with a message, so callers must test this flag and not whether the message is empty.
        o.ok = true;
        o.url = item.webViewLink;
        if (!QFile::remove(localPath))
            o.message = s("Το αρχείο «%1» ανέβηκε αλλά δεν διαγράφηκε από τον φάκελό του.").arg(local.fileName());
    } catch (const net::DriveError &e) {
        o.message = s("Το αρχείο «%1» δεν ανέβηκε στο Google Drive (%2).").arg(local.fileName(), e.message());
    } catch (const DbError &e) {
        o.message = s("Το αρχείο «%1» δεν ανέβηκε στο Google Drive (%2).").arg(local.fileName(), e.message());
    }
    m_drive.onProgress = previous;
    if (onProgress)
        onProgress(0, 0);
    return o;
}

// The client id comes from the caller and the secret from the database; both replace what the
// loaded settings held, and the other settings stay as loaded.
net::DriveSettings companyDriveSettings(Database &db, qint64 userId, const QString &clientId)
{
    net::DriveSettings d = net::DriveSettings::load();
    d.clientId = clientId;
    d.clientSecret = ParameterSecrets::value(db, int(userId), s("GDriveKeys"), 2);
    return d;
}

} // namespace kovira::cloud
