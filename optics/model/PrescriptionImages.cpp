#include "optics/model/PrescriptionImages.h"

#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/Procedure.h"
#include "optics/procedures/PrescriptionImages.h"
#include "services/model/web/UrlOpener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kovira::optics::images {

namespace {

// One path component only: separators, a drive colon and a NUL are refused, and so is ".." at any
// position, which means "a..b.jpg" fails as well.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && !name.contains(QLatin1String("..")) && !name.contains(u'/') && !name.contains(u'\\')
           && !name.contains(u':') && !name.contains(QChar(0));
}

// The path is inside the root, after links are followed (a file need not exist yet: its folder is).
bool inside(const QString &root, const QString &path)
{
    // canonicalFilePath is empty for a folder that does not exist, so with a missing root nothing
    // counts as inside.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return false;
    const QFileInfo info(path);
    // A file that is not there yet has no canonical path, so its folder is resolved and the name
    // put back on. If the folder is missing too, the result is just "/name", which does not match
    // the root.
    const QString real = info.exists() ? info.canonicalFilePath() : QFileInfo(info.absolutePath()).canonicalFilePath() + u'/' + info.fileName();
    // The added slash keeps a sibling such as "/data/Images2" from passing as part of
    // "/data/Images".
    return real.startsWith(canonicalRoot + u'/');
}

} // namespace

QString missingFileMessage() { return QStringLiteral("Δεν υπάρχει αρχείο στην επιλεγμένη διαδρομή."); }

QString imagesRoot() { return Workstation::path(QStringLiteral("PrescriptionImages")); }

// Works by replacement, so "12/3" becomes "12_3" and "A..B" becomes "A_B". Two codes can therefore
// end in the same folder; the existence check in newPath still keeps their files apart.
QString safeFolderName(const QString &customerCode)
{
    QString out;
    for (QChar c : customerCode.trimmed())
        out += (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control || c == u'*' || c == u'?' || c == u'"' || c == u'<'
                || c == u'>' || c == u'|')
                   ? u'_'
                   : c;
    while (out.contains(QLatin1String("..")))
        out.replace(QLatin1String(".."), QLatin1String("_"));
    // A leading dot would make a hidden folder on Unix, so ".x" becomes "_x".
    while (out.startsWith(u'.'))
        out[0] = u'_';
    return out.trimmed().isEmpty() ? QStringLiteral("_") : out;
}

bool isSafeLocation(const QString &location)
{
    const QStringList parts = location.split(u'/');
    // A folder name must come out of safeFolderName unchanged, so only names that newPath could
    // have created are accepted.
    return parts.size() == 2 && isPlainName(parts.at(0)) && isPlainName(parts.at(1)) && safeFolderName(parts.at(0)) == parts.at(0);
}

QString resolve(const QString &location)
{
    if (!isSafeLocation(location))
        return {};
    const QString path = QDir(imagesRoot()).filePath(location);
    // The text check alone does not see links; inside follows them, so a folder linked to another
    // place gives an empty path here.
    return inside(imagesRoot(), path) ? path : QString();
}

// The date is the prescription's and the time is the clock's: 5 March 2024 saved at 14:07:09 gives
// "240305140709".
QString baseName(const QDate &date, const QTime &time) { return date.toString(QStringLiteral("yyMMdd")) + time.toString(QStringLiteral("HHmmss")); }

// Expects the ending without its dot, in either case; an empty ending is refused.
bool isImageSuffix(const QString &suffix)
{
    static const QStringList endings{"pdf", "jpg", "jpeg", "png", "gif", "bmp", "tif", "tiff", "webp"};
    return endings.contains(suffix.toLower());
}

PrescriptionImageStore::PrescriptionImageStore(Database &db, const Session &session)
    : m_db(db), m_session(session), m_clock([] { return QDateTime::currentDateTime(); })
{
}

// Returns false so that callers can record the message and leave in one statement.
bool PrescriptionImageStore::fail(const QString &message)
{
    m_message = message;
    return false;
}

QList<ImageRow> PrescriptionImageStore::list(qint64 prescription)
{
    QList<ImageRow> out;
    // An unsaved prescription has no id yet, so the database is not asked.
    if (prescription <= 0)
        return out;
    const ProcResult r = proc::SelectPrescriptionImages(m_db, {.User_id = m_session.User_ID, .Prescription_id = prescription});
    if (r.resultSets.isEmpty())
        return out;
    const ResultSet &rows = r.resultSets.first();
    for (int i = 0; i < rows.rowCount(); ++i)
        out << ImageRow{rows.value(i, QStringLiteral("CustomerPrescriptionImage_id")).toLongLong(),
                        rows.value(i, QStringLiteral("CustomerPrescriptionImage_Location")).toString(),
                        rows.value(i, QStringLiteral("CustomerPrescriptionImage_Info")).toString()};
    return out;
}

QString PrescriptionImageStore::newPath(const ImageTarget &target, const QString &suffix)
{
    const QString folder = safeFolderName(target.customerCode);
    const QString dir = QDir(imagesRoot()).filePath(folder);
    // The "/x" stands for a file in the new folder: inside then resolves the folder itself and
    // catches one that is a link leading out of the root.
    if (!QDir().mkpath(dir) || !inside(imagesRoot(), dir + QStringLiteral("/x"))) {
        fail(QStringLiteral("Δεν ήταν δυνατή η δημιουργία του φακέλου %1.").arg(QDir::toNativeSeparators(dir)));
        return {};
    }
    const QString base = baseName(target.prescriptionDate, m_clock().time());
    // A second page in the same second takes a counter, so no page of a scan is dropped.
    for (int n = 1; n < 1000; ++n) {
        // The first try is the bare name, the second "240305140709_2.jpg", and so on up to 999.
        // The name is only tested, not reserved; the caller creates the file.
        const QString name = (n == 1 ? base : base + QStringLiteral("_%1").arg(n)) + u'.' + suffix.toLower();
        const QString path = QDir(dir).filePath(name);
        if (!QFileInfo::exists(path))
            return path;
    }
    fail(QStringLiteral("Υπάρχει αρχείο με ίδιο όνομα, η αποθήκευση δεν ολοκληρώθηκε!"));
    return {};
}

bool PrescriptionImageStore::writeRow(const ImageTarget &target, const QString &path, QString *location)
{
    // Only the last folder and the file name are stored, the two-part form isSafeLocation demands,
    // so the images root can move without touching the rows.
    const QString relative = QFileInfo(QFileInfo(path).absolutePath()).fileName() + u'/' + QFileInfo(path).fileName();
    try {
        // Image_id 0 goes with a new image, whereas setInfo passes the id of an existing row.
        const ProcResult r = proc::StorePrescriptionImage(m_db, {.User_id = m_session.User_ID, .Prescription_id = target.prescription, .Image_id = 0,
                                                                 .Location = relative, .Info = QString()});
        if (r.returnValue != ImageDone) {
            // The file was written before the row, so a refusal has to take it away again or it
            // would stay without a row.
            QFile::remove(path);
            return fail(r.returnValue == ImageNoRight ? QStringLiteral("Δεν έχετε δικαίωμα αποθήκευσης της συνταγής.")
                                                      : QStringLiteral("Η εικόνα δεν καταχωρήθηκε."));
        }
    } catch (const DbError &e) {
        QFile::remove(path);
        return fail(e.message());
    }
    if (location)
        *location = relative;
    m_message.clear();
    return true;
}

bool PrescriptionImageStore::importFile(const ImageTarget &target, const QString &source, QString *location)
{
    if (target.prescription <= 0)
        return fail(QStringLiteral("Η συνταγή δεν έχει αποθηκευτεί."));
    const QFileInfo from(source);
    if (!from.isFile())
        return fail(missingFileMessage());
    // The real ending, checked: "photo.jpeg" stays ".jpeg"; a program is refused.
    const QString suffix = QFileInfo(from.canonicalFilePath()).suffix();
    // Both the link's name and its target are checked: a "photo.jpg" that links to "tool.exe" has
    // the real ending "exe" and is refused.
    if (!isImageSuffix(suffix) || !isImageSuffix(from.suffix()) || !web::UrlOpener::isUserFile(source))
        return fail(QStringLiteral("Επιτρέπονται μόνο εικόνες και αρχεία PDF."));
    const QString path = newPath(target, suffix);
    if (path.isEmpty())
        return false;
    if (!QFile::copy(from.canonicalFilePath(), path)) {
        // Clears away a partly written copy, which would otherwise occupy the name with no row
        // behind it.
        QFile::remove(path);
        return fail(QStringLiteral("Η αντιγραφή του αρχείου απέτυχε: %1").arg(QDir::toNativeSeparators(path)));
    }
    return writeRow(target, path, location);
}

bool PrescriptionImageStore::savePage(const ImageTarget &target, const QImage &page, QString *location)
{
    if (target.prescription <= 0)
        return fail(QStringLiteral("Η συνταγή δεν έχει αποθηκευτεί."));
    if (page.isNull())
        return fail(QStringLiteral("Error"));
    const QString path = newPath(target, QStringLiteral("bmp"));
    // newPath has already recorded the message, so it is not overwritten here.
    if (path.isEmpty())
        return false;
    if (!page.save(path, "BMP")) {
        QFile::remove(path);
        return fail(QStringLiteral("Η αποθήκευση της εικόνας απέτυχε: %1").arg(QDir::toNativeSeparators(path)));
    }
    return writeRow(target, path, location);
}

bool PrescriptionImageStore::setInfo(qint64 prescription, qint64 image, const QString &info)
{
    try {
        const ProcResult r = proc::StorePrescriptionImage(m_db, {.User_id = m_session.User_ID, .Prescription_id = prescription, .Image_id = image,
                                                                 .Location = QString(), .Info = info});
        if (r.returnValue != ImageDone)
            return fail(QStringLiteral("Η παρατήρηση δεν αποθηκεύτηκε."));
    } catch (const DbError &e) {
        return fail(e.message());
    }
    return true;
}

bool PrescriptionImageStore::remove(qint64 image, const QString &location)
{
    const QString path = resolve(location);
    if (path.isEmpty())
        return fail(QStringLiteral("Η διαδρομή της εικόνας είναι εκτός του φακέλου εικόνων."));
    if (!QFileInfo(path).isFile())
        return fail(missingFileMessage());
    // The file is set aside first and put back when the row stays, so both go or neither.
    const QString aside = path + QStringLiteral(".deleting");
    // QFile::rename does not overwrite, so a leftover ".deleting" file from an earlier attempt
    // would block this one.
    QFile::remove(aside);
    if (!QFile::rename(path, aside))
        return fail(QStringLiteral("Το αρχείο δεν διαγράφεται: %1").arg(QDir::toNativeSeparators(path)));
    try {
        const ProcResult r = proc::DeletePrescriptionImage(m_db, {.User_id = m_session.User_ID, .Image_id = image});
        if (r.returnValue != ImageDone) {
            // The row stayed, so the file returns to the name that the row still points to.
            QFile::rename(aside, path);
            return fail(QStringLiteral("Δεν έχετε δικαίωμα αποθήκευσης της συνταγής."));
        }
    } catch (const DbError &e) {
        QFile::rename(aside, path);
        return fail(e.message());
    }
    // Only now is the row gone, so the file can be deleted for good.
    QFile::remove(aside);
    return true;
}

bool PrescriptionImageStore::open(const QString &location)
{
    const QString path = resolve(location);
    if (path.isEmpty())
        return fail(QStringLiteral("Η διαδρομή της εικόνας είναι εκτός του φακέλου εικόνων."));
    if (!QFileInfo(path).isFile())
        return fail(missingFileMessage());
    if (!web::UrlOpener::openUserFile(path))
        return fail(QStringLiteral("Το αρχείο δεν ανοίγει."));
    return true;
}

} // namespace kovira::optics::images
