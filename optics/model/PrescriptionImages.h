#pragma once

// The files of a prescription's images: PrescriptionImages/<customer code>/ in the workstation
// folder, named from the prescription's date and the time ("yymmddhhmmss", a counter after a
// second name in the same second), stored relative to that folder and resolved inside it.
// A row is written only after its file; a failed copy leaves neither.

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace kovira {

class Database;
class Session;

namespace optics::images {

// The images folder (PrescriptionImages in the workstation folder).
QString imagesRoot();
// The customer's code as one folder name: no "..", separators, drive letters or control
// characters; empty becomes "_".
QString safeFolderName(const QString &customerCode);
// A stored location: "<folder>/<file>", both plain names, nothing absolute.
bool isSafeLocation(const QString &location);
// The full path of a location, inside the images root; empty when it would lie outside it.
QString resolve(const QString &location);
// "yymmddhhmmss" of the prescription's date and the time.
QString baseName(const QDate &prescriptionDate, const QTime &time);
// The endings a prescription image may have: pictures and PDF.
bool isImageSuffix(const QString &suffix);

struct ImageRow {
    qint64 id = 0;
    QString location;
    QString info;
};

// What an image is filed under.
struct ImageTarget {
    qint64 prescription = 0;
    QString customerCode;
    QDate prescriptionDate;
};

class PrescriptionImageStore {
public:
    PrescriptionImageStore(Database &db, const Session &session);

    // The clock the names take their time from (tests set their own).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    QList<ImageRow> list(qint64 prescription);
    // A copy of the chosen file; true with the new row's location. On failure nothing is left
    // and message() says why.
    bool importFile(const ImageTarget &target, const QString &source, QString *location = nullptr);
    // A scanned page, written as a bitmap.
    bool savePage(const ImageTarget &target, const QImage &page, QString *location = nullptr);
    bool setInfo(qint64 prescription, qint64 image, const QString &info);
    // The file and its row together; a missing file keeps the row.
    bool remove(qint64 image, const QString &location);
    // Opens the file through the system's opener; only a file inside the images root.
    bool open(const QString &location);
    QString message() const { return m_message; }

private:
    // A free file name for the target in its folder (created when missing); empty on failure.
    QString newPath(const ImageTarget &target, const QString &suffix);
    bool writeRow(const ImageTarget &target, const QString &path, QString *location);
    bool fail(const QString &message);

    Database &m_db;
    const Session &m_session;
    std::function<QDateTime()> m_clock;
    QString m_message;
};

// The messages of the images.
QString missingFileMessage();

} // namespace optics::images
} // namespace kovira
