/*
 * Sends the PDF files of one folder to the cloud drive and ties each to its voucher in the
 * database. The run connects first, then takes the files in name order: a name that does not parse
 * goes to the aside folder, the others are looked up, uploaded, recorded and only then deleted
 * locally. Drive and database errors of a single file become its outcome, so the loop goes on to
 * the next. The files share one drive client and one folder tree, and the run borrows the client's
 * progress callback and gives it back at the end.
 */
#include "services/model/cloud/DriveUpload.h"
#include "services/procedures/CloudProcedures.h"

#include "database/Database.h"
#include "database/DbError.h"
#include "database/Procedure.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kovira::cloud {

namespace {
// The messages are Greek literals in UTF-8, which a Latin-1 conversion would garble.
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

// "ABC-0012-copy.pdf" gives code ABC and number 12; text after the second hyphen is ignored. The
// code itself cannot hold a hyphen: in "A-B-5" the second part is "B", which is no number, so the
// name is invalid.
VoucherFileName VoucherFileName::parse(const QString &fileName)
{
    VoucherFileName n;
    // Only the last extension is dropped, so "ABC-12.3.pdf" leaves "12.3" as the number and does
    // not parse.
    const QString base = QFileInfo(fileName).completeBaseName();
    const QStringList parts = base.split(u'-');
    if (parts.size() < 2)
        return n;
    bool ok = false;
    const int number = parts.at(1).trimmed().toInt(&ok);
    if (!ok || parts.at(0).trimmed().isEmpty())
        return n;
    n.valid = true;
    n.code = parts.at(0).trimmed();
    n.number = number;
    return n;
}

QStringList DriveUploadRun::pdfFiles(const QString &folder)
{
    // An empty path would make QDir list the program's working directory.
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    // The name filter ignores case, so "SCAN.PDF" is found too. Subfolders are not entered, which
    // keeps files moved aside from being taken again.
    return dir.entryList({s("*.pdf")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

bool DriveUploadRun::shouldOffer(const QString &folder, int syncRateMinutes)
{
    // A rate of 0 answers without reading the folder. Files with unusable names count as well: 4
    // PDFs give false, 5 give true.
    return syncRateMinutes > 0 && pdfFiles(folder).size() >= OfferThreshold;
}

// "ABC-12.pdf" with static id 345 becomes "ABC-12 345.pdf".
QString DriveUploadRun::uploadName(const QString &fileName, qint64 staticId)
{
    const QFileInfo info(fileName);
    const QString suffix = info.suffix();
    return info.completeBaseName() + u' ' + QString::number(staticId) + (suffix.isEmpty() ? QString() : u'.' + suffix);
}

// Database and drive client are kept by reference and must outlive this object.
DriveUploadRun::DriveUploadRun(Database &db, net::GoogleDriveClient &drive, qint64 userId, qint64 companyId, QString folder)
    : m_db(db), m_drive(drive), m_tree(drive), m_user(userId), m_company(companyId), m_folder(std::move(folder))
{
}

QList<FileOutcome> DriveUploadRun::run()
{
    QList<FileOutcome> outcomes;
    m_connectionError.clear();
    const QStringList files = pdfFiles(m_folder);
    if (files.isEmpty())
        return outcomes;
    // A first failure to connect is often a passing one: one more try.
    if (!m_drive.connect() && !m_drive.connect()) {
        m_connectionError = m_drive.lastError();
        return outcomes;
    }
    // Saved only after the early returns above, which therefore have nothing to restore.
    auto previous = m_drive.onProgress;
    // The lambda holds this object's address, so it must not stay in the client, which may live
    // longer than the run.
    m_drive.onProgress = [this](const QString &, qint64 position, qint64 total) {
        if (onProgress)
            onProgress(position, total);
    };
    // The status counts only the files that name a document.
    const int total = int(std::count_if(files.cbegin(), files.cend(), [](const QString &n) { return VoucherFileName::parse(n).valid; }));
    int position = 0;
    // The position rises only for names that parse, to match the total: with one unusable name
    // among three files the status shows 1 of 2, then 2 of 2.
    for (const QString &name : files) {
        FileOutcome outcome;
        if (!VoucherFileName::parse(name).valid)
            outcome = moveAside(name, s("το όνομα δεν έχει τη μορφή Κωδικός-Αριθμός"));
        else
            outcome = handle(name, ++position, total);
        outcomes.append(outcome);
        if (onProgress)
            onProgress(0, 0);
        if (onStatus)
            onStatus(QString());
    }
    m_drive.onProgress = previous;
    return outcomes;
}

FileOutcome DriveUploadRun::moveAside(const QString &fileName, const QString &why)
{
    FileOutcome o;
    o.fileName = fileName;
    QDir dir(m_folder);
    const QString aside = dir.filePath(asideFolderName());
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(aside)) {
        o.fate = FileFate::Failed;
        o.message = s("Το αρχείο «%1» δεν μεταφέρθηκε στο %2: ο φάκελος δεν δημιουργείται.").arg(fileName, asideFolderName());
        return o;
    }
    // A file of the same name moved aside before is kept: this one gets a number.
    const QFileInfo info(fileName);
    QString target = QDir(aside).filePath(fileName);
    // Numbering starts at 2: if "scan.pdf" is taken, "scan (2).pdf" is tried, then "scan (3).pdf",
    // until a name is free.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(aside).filePath(s("%1 (%2)%3").arg(info.completeBaseName()).arg(n).arg(info.suffix().isEmpty() ? QString() : u'.' + info.suffix()));
    if (!QFile::rename(dir.filePath(fileName), target)) {
        o.fate = FileFate::Failed;
        o.message = s("Το αρχείο «%1» δεν μεταφέρθηκε στο %2.").arg(fileName, asideFolderName());
        return o;
    }
    o.fate = FileFate::MovedAside;
    o.message = s("Το αρχείο «%1» μεταφέρθηκε στο %2: %3.").arg(fileName, QDir::toNativeSeparators(target), why);
    return o;
}

FileOutcome DriveUploadRun::handle(const QString &fileName, int position, int total)
{
    FileOutcome o;
    o.fileName = fileName;
    if (onStatus)
        onStatus(s("Syncing %1 of %2").arg(position).arg(total));
    const VoucherFileName parsed = VoucherFileName::parse(fileName);
    try {
        const ProcResult found = proc::Vouchers4GDrive(m_db, {.User_ID = m_user, .Company_ID = m_company, .Vouchercode_Shortcut = parsed.code, .Voucher_Number = parsed.number});
        // A reply without any result set is treated like one without rows, that is, as not found.
        const ResultSet rows = found.resultSets.isEmpty() ? ResultSet{} : found.resultSet(0);
        if (rows.rowCount() == 0) {
            o.fate = FileFate::NotFound;
            o.message = s("Δεν βρέθηκε παραστατικό %1 με αριθμό %2 για το αρχείο «%3»· παραμένει στον φάκελο.")
                            .arg(parsed.code).arg(parsed.number).arg(fileName);
            return o;
        }
        // With several matches nothing tells which voucher is meant, so the file is left for the
        // user instead of being attached to the first row.
        if (rows.rowCount() > 1) {
            o.fate = FileFate::Ambiguous;
            o.message = s("Βρέθηκαν %1 παραστατικά %2 με αριθμό %3 για το αρχείο «%4»· παραμένει στον φάκελο.")
                            .arg(rows.rowCount()).arg(parsed.code).arg(parsed.number).arg(fileName);
            return o;
        }
        o.staticId = rows.value(0, s("voucher_StaticID")).toLongLong();
        // The database type is shifted to the drive's folder kind: 1 becomes 6 and 2 becomes 7.
        const int kind = rows.value(0, s("VoucherCode_Type")).toInt() + 5;
        const qint64 storage = rows.value(0, s("voucher_shopstorage_id")).toLongLong();
        const QDate date = rows.value(0, s("voucher_date")).toDate();
        o.uploadedName = uploadName(fileName, o.staticId);

        // Fetched only when the first file with exactly one voucher needs it, then reused for the
        // files after it. The counter rises before the request, so a failed one counts too.
        if (!m_tree.isLoaded()) {
            ++m_treeLoads;
            m_tree.refresh();
        }
        const net::DriveItem folder = m_tree.voucherScanFolder(kind, storage, date);
        // The local file keeps its name until the upload is recorded: a failure leaves it
        // as it was, for the next run.
        const net::DriveItem item = m_drive.upload(QDir(m_folder).filePath(fileName), o.uploadedName, folder.id);
        // From here the drive holds a copy. An error in sharing or recording must pass through the
        // inner handler, which removes that copy before the error is reported.
        try {
            if (m_drive.settings().shareWithLink)
                m_drive.shareWithAnyone(item.id);
            const ProcResult stored = proc::InsertVouchersUploads(m_db, {.User_ID = m_user, .StaticID = o.staticId, .Filename = o.uploadedName, .URL = item.webViewLink});
            // Any return value but 1 means the upload was not recorded; throwing inside this block
            // triggers the same removal.
            if (stored.returnValue != 1)
                throw net::DriveError(s("η αποστολή δεν καταχωρήθηκε στο παραστατικό"));
        } catch (...) {
            // Not recorded: the drive's copy goes, so the next run does not leave a twin.
            try {
                // A failure to remove is swallowed, so that the rethrow below reports the error
                // that caused the removal.
                m_drive.remove(item.id);
            } catch (const net::DriveError &) {
            }
            throw;
        }
        o.url = item.webViewLink;
        o.fate = FileFate::Uploaded;
        // The deletion comes last. If it fails the fate stays Uploaded, since the voucher already
        // has its link, and only the message tells the user.
        if (!QFile::remove(QDir(m_folder).filePath(fileName)))
            o.message = s("Το αρχείο «%1» ανέβηκε αλλά δεν διαγράφηκε από τον φάκελο· διαγράψτε το, για να μην ξανασταλεί.").arg(fileName);
    } catch (const net::DriveError &e) {
        o.fate = FileFate::Failed;
        o.message = s("Το αρχείο «%1» δεν ανέβηκε (%2)· θα ξαναδοκιμαστεί την επόμενη φορά.").arg(fileName, e.message());
    } catch (const DbError &e) {
        o.fate = FileFate::Failed;
        o.message = s("Το αρχείο «%1» δεν ανέβηκε (%2)· θα ξαναδοκιμαστεί την επόμενη φορά.").arg(fileName, e.message());
    }
    return o;
}

// Keeps the order of the outcomes; a plain upload has an empty message and adds no line.
QStringList DriveUploadRun::messages(const QList<FileOutcome> &outcomes)
{
    QStringList lines;
    for (const FileOutcome &o : outcomes)
        if (!o.message.isEmpty())
            lines << o.message;
    return lines;
}

} // namespace kovira::cloud
