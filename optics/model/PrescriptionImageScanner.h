#pragma once

// The scanner behind the prescription's "Εικόνες" tab: the list of devices, and an acquisition
// that hands over one image per page. The SANE one runs on the caller's thread; the window
// runs it on a worker so it does not freeze.

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

namespace kovira::optics {

class ImageScanner {
public:
    virtual ~ImageScanner() = default;
    // The devices' names; empty (with *error when the library failed) when there is none.
    virtual QStringList devices(QString *error = nullptr) = 0;
    // Scans from the device: every page through `page`, at most `maxPages` (0: until the
    // feeder is empty; a flatbed gives one). False and *error (Greek) when the device cannot be
    // opened or a page fails; pages handed over before stay handed over.
    virtual bool acquire(const QString &device, const std::function<void(const QImage &)> &page, int maxPages = 0, QString *error = nullptr) = 0;
};

// Scanners through SANE (the system's scanner library and its backends).
class SaneScanner : public ImageScanner {
public:
    QStringList devices(QString *error = nullptr) override;
    bool acquire(const QString &device, const std::function<void(const QImage &)> &page, int maxPages = 0, QString *error = nullptr) override;
};

// The message when no device opens.
QString noSourceMessage();

} // namespace kovira::optics
