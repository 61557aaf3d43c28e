#pragma once

// Bytes straight to a character printer (dot matrix, the fiscal device's queue), past any
// page rendering: a CUPS queue taking the job as application/vnd.cups-raw, a file, or a
// printer's own port over TCP (9100). The printer name chooses: "file:/path",
// "socket://host[:port]", else a CUPS queue.
//
// The levels: 0 closed, 1 printer open, 2 document started, 3 page started. BeginDoc
// climbs as far as it can and a later call resumes where a step failed; EndDoc and Abort
// come down. Writes at any level but 3 are dropped. Failures show only in the results.

#include <QByteArray>
#include <QString>

#include <memory>

namespace kovira::report {

// One way of reaching a printer; RawPrinter drives it level by level.
class RawBackend {
public:
    virtual ~RawBackend() = default;
    virtual bool openPrinter() = 0;
    virtual bool startDocument(const QString &title) = 0;
    virtual qint64 write(const char *data, qint64 count) = 0;
    virtual bool endDocument() = 0;
    virtual bool abortDocument() = 0;
    virtual void closePrinter() = 0;
};

// The backend a printer name asks for.
std::unique_ptr<RawBackend> rawBackendFor(const QString &printerName);

// The printer name of a device entry "name,driver,port": leading blanks and control
// characters dropped, the text before the first comma (all of it without one).
QString DefaultPrinterName(const QString &deviceEntry);
// The default CUPS destination; empty when there is none or no CUPS server answers.
QString cupsDefaultPrinter();

// A Greek line for printers that know only the DOS Greek code page (737): the accented
// lower-case letters lose their accent (ά → α …) and the line is encoded in CP737; a
// character the code page lacks becomes '?'.
QByteArray ConvertLineForDosPrinter(const QString &line);

class RawPrinter {
public:
    RawPrinter() = default;
    ~RawPrinter();
    RawPrinter(const RawPrinter &) = delete;
    RawPrinter &operator=(const RawPrinter &) = delete;

    QString PrinterName;
    QString DocumentTitle;
    // The configured device entry ("name,driver,port" or a plain name) that
    // SetToDefaultPrinter prefers to the CUPS default.
    QString DeviceEntry;

    int level() const { return m_level; }

    bool SetToDefaultPrinter();
    bool BeginDoc();
    bool EndDoc();
    bool Abort();

    // At level 3: the bytes written; elsewhere nothing and 0.
    qint64 Write(const char *buffer, qint64 count);
    // A text as Windows-1253 bytes (a character it lacks as '?'); bytes as they are.
    bool WriteStr(const QString &text);
    bool WriteStr(const QByteArray &bytes);
    // The line, then LF and CR.
    bool WriteLn(const QString &line);
    bool WriteLn(const QByteArray &line);
    bool NextPage(); // form feed
    bool CR();
    bool LF();

private:
    bool closeFromOne(); // level 1 → 0
    std::unique_ptr<RawBackend> m_backend;
    int m_level = 0;
};

} // namespace kovira::report
