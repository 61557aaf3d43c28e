/*
 * Lists scanners and acquires page images through the SANE library. Both entry points take a
 * process-wide lock and open a library session for the length of the call, so they block one
 * another across threads. An acquisition opens the device, collects the bytes of each page,
 * converts them to a QImage and hands that to the caller's callback. Flatbeds give one page, while
 * a source that names a feeder goes on until it runs out or the page limit is reached.
 */
#include "optics/model/PrescriptionImageScanner.h"

#include <QByteArray>
#include <QMutex>

#include <sane/sane.h>
#include <sane/saneopts.h>

namespace kovira::optics {

namespace {

// SANE's init and exit are process-wide: one acquisition or listing at a time.
QMutex g_sane;

// sane_exit runs only if sane_init succeeded, on whichever path the caller leaves.
struct SaneSession {
    bool ok = false;
    SaneSession()
    {
        SANE_Int version = 0;
        ok = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }
    ~SaneSession()
    {
        if (ok)
            sane_exit();
    }
};

QString statusText(SANE_Status s) { return QString::fromUtf8(sane_strstatus(s)); }

// A page of the parameters' format as an image: gray or RGB, 8 bits, or line art.
QImage toImage(const SANE_Parameters &p, const QByteArray &data)
{
    // SANE reports -1 lines when the height is not known in advance, so it is derived from the
    // data: 25000 bytes at 100 per line are 250 rows.
    const int w = p.pixels_per_line, h = p.lines > 0 ? p.lines : (p.bytes_per_line > 0 ? int(data.size() / p.bytes_per_line) : 0);
    // Data shorter than the full page gives a null image, which keeps the row copies below from
    // reading past the buffer.
    if (w <= 0 || h <= 0 || data.size() < qsizetype(p.bytes_per_line) * h)
        return {};
    if (p.format == SANE_FRAME_GRAY && p.depth == 8) {
        QImage img(w, h, QImage::Format_Grayscale8);
        // Rows are copied one by one because QImage pads its scan lines to four bytes, while SANE
        // has its own bytes_per_line.
        for (int y = 0; y < h; ++y)
            memcpy(img.scanLine(y), data.constData() + qsizetype(y) * p.bytes_per_line, size_t(w));
        return img;
    }
    if (p.format == SANE_FRAME_GRAY && p.depth == 1) {
        QImage img(w, h, QImage::Format_Grayscale8);
        for (int y = 0; y < h; ++y) {
            const uchar *row = reinterpret_cast<const uchar *>(data.constData()) + qsizetype(y) * p.bytes_per_line;
            uchar *out = img.scanLine(y);
            // Pixels are packed with the highest bit first: x = 10 is in byte 1 under mask 0x20.
            for (int x = 0; x < w; ++x)
                out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0 : 255; // 1 is black
        }
        return img;
    }
    if (p.format == SANE_FRAME_RGB && p.depth == 8) {
        QImage img(w, h, QImage::Format_RGB888);
        for (int y = 0; y < h; ++y)
            memcpy(img.scanLine(y), data.constData() + qsizetype(y) * p.bytes_per_line, size_t(w) * 3);
        return img;
    }
    // Other formats, such as 16-bit samples or separate colour frames, give a null image, which
    // acquire reports as a failed scan.
    return {};
}

// The source option names a feeder: pages go on until it is empty.
bool usesFeeder(SANE_Handle h)
{
    // Option 0 holds the number of options, so the search starts at 1; a null descriptor marks the
    // end of the list.
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(h, i);
        if (!d)
            return false;
        if (d->name && QByteArray(d->name) == SANE_NAME_SCAN_SOURCE && d->type == SANE_TYPE_STRING && d->size > 0) {
            QByteArray value(d->size, '\0');
            if (sane_control_option(h, i, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
                return false;
            const QString v = QString::fromUtf8(value.constData()).toLower();
            return v.contains(QLatin1String("feeder")) || v.contains(QLatin1String("adf"));
        }
    }
}

} // namespace

QString noSourceMessage() { return QStringLiteral("Could not open data source!"); }

QStringList SaneScanner::devices(QString *error)
{
    // The lock is declared before the session, so it is released after it and sane_exit still runs
    // under the mutex.
    QMutexLocker lock(&g_sane);
    SaneSession sane;
    if (!sane.ok) {
        if (error)
            *error = QStringLiteral("Δεν ήταν δυνατή η έναρξη της βιβλιοθήκης σαρωτών.");
        return {};
    }
    const SANE_Device **list = nullptr;
    QStringList out;
    // SANE_TRUE limits the list to devices attached locally. The list belongs to SANE, so the
    // names are copied before the session ends. If the listing itself fails, the result is empty
    // and error is left untouched.
    if (sane_get_devices(&list, SANE_TRUE) == SANE_STATUS_GOOD && list)
        for (int i = 0; list[i]; ++i)
            out << QString::fromUtf8(list[i]->name);
    return out;
}

bool SaneScanner::acquire(const QString &device, const std::function<void(const QImage &)> &page, int maxPages, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    QMutexLocker lock(&g_sane);
    SaneSession sane;
    if (!sane.ok || device.trimmed().isEmpty())
        return fail(noSourceMessage());
    SANE_Handle h = nullptr;
    if (sane_open(device.toUtf8().constData(), &h) != SANE_STATUS_GOOD || !h)
        return fail(noSourceMessage());
    const bool feeder = usesFeeder(h);
    int pages = 0;
    bool ok = true;
    for (;;) {
        SANE_Status s = sane_start(h);
        // Running out of documents is the normal end after at least one page; on the first page it
        // is reported as a failure.
        if (s == SANE_STATUS_NO_DOCS && pages > 0)
            break; // the feeder is empty
        if (s != SANE_STATUS_GOOD) {
            ok = fail(QStringLiteral("Η σάρωση απέτυχε: %1").arg(statusText(s)));
            break;
        }
        SANE_Parameters p{};
        QByteArray data;
        // Asked after sane_start, because before it SANE's parameters are only an estimate.
        bool frameOk = sane_get_parameters(h, &p) == SANE_STATUS_GOOD;
        QByteArray buffer(64 * 1024, '\0');
        // A read may return fewer bytes than asked for, so data is gathered until SANE reports the
        // end of the frame.
        while (frameOk) {
            SANE_Int len = 0;
            s = sane_read(h, reinterpret_cast<SANE_Byte *>(buffer.data()), SANE_Int(buffer.size()), &len);
            if (s == SANE_STATUS_EOF)
                break;
            if (s != SANE_STATUS_GOOD) {
                frameOk = false;
                break;
            }
            data.append(buffer.constData(), len);
        }
        const QImage image = frameOk ? toImage(p, data) : QImage();
        if (image.isNull()) {
            sane_cancel(h);
            ok = fail(QStringLiteral("Η σάρωση απέτυχε: %1").arg(frameOk ? QStringLiteral("μη αναγνωρίσιμη μορφή εικόνας") : statusText(s)));
            break;
        }
        // The callback runs with the lock and the device still held. It must not call devices or
        // acquire itself, as the mutex is not recursive and would deadlock. Pages handed over here
        // are not withdrawn if a later one fails and the call returns false.
        page(image);
        ++pages;
        // A maxPages of 0 or less means no limit for a feeder.
        if (!feeder || (maxPages > 0 && pages >= maxPages))
            break;
    }
    sane_cancel(h);
    sane_close(h);
    return ok;
}

} // namespace kovira::optics
