/*
 * Sends bytes to a printer unrendered, through one of three backends chosen by the printer name.
 * BeginDoc picks the backend and climbs the levels, Write passes bytes on only at level 3, and
 * EndDoc or Abort comes down and drops the backend, so the next document chooses anew from
 * PrinterName. Between calls a backend exists exactly while m_level is above 0. The text helpers
 * encode to a one-byte code page first and then share the byte path.
 */
#include "reports/model/raw/RawPrinter.h"

#include "core/types/TextCodec.h"

#include <QFile>
#include <QTcpSocket>
#include <QUrl>

#include <cups/cups.h>

namespace kovira::report {

namespace {

// A CUPS queue, the job sent raw so the queue's filters leave the bytes alone.
class CupsBackend : public RawBackend {
public:
    explicit CupsBackend(QString name) : m_name(std::move(name)) {}
    ~CupsBackend() override
    {
        // A job number still held here was never finished, so the job is cancelled and not left
        // half sent in the queue.
        if (m_job)
            abortDocument();
    }
    bool openPrinter() override
    {
        cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, m_name.toUtf8().constData(), nullptr);
        if (!dest)
            return false;
        cupsFreeDests(1, dest);
        return true;
    }
    bool startDocument(const QString &title) override
    {
        const QByteArray name = m_name.toUtf8(), doc = title.toUtf8();
        m_job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), doc.constData(), 0, nullptr);
        // Zero is the one value for "no job", which abortDocument and the destructor test.
        if (m_job <= 0) {
            m_job = 0;
            return false;
        }
        // The job already exists at this point, so a refused document has to cancel it or an empty
        // job would stay behind. The final 1 marks this as the job's last document.
        if (cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), m_job, doc.constData(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
            abortDocument();
            return false;
        }
        return true;
    }
    qint64 write(const char *data, qint64 count) override
    {
        // CUPS answers with a status, not a length, so the result is all or nothing: count or 0.
        return cupsWriteRequestData(CUPS_HTTP_DEFAULT, data, size_t(count)) == HTTP_STATUS_CONTINUE ? count : 0;
    }
    bool endDocument() override
    {
        const bool ok = cupsFinishDocument(CUPS_HTTP_DEFAULT, m_name.toUtf8().constData()) == IPP_STATUS_OK;
        m_job = 0;
        return ok;
    }
    bool abortDocument() override
    {
        // m_job is cleared before the cancel, so a second abort finds 0 and succeeds without
        // touching the queue.
        const int job = m_job;
        m_job = 0;
        return job == 0 || cupsCancelJob(m_name.toUtf8().constData(), job) != 0;
    }
    void closePrinter() override {}

private:
    QString m_name;
    int m_job = 0;
};

// A file (a device node such as /dev/usb/lp0 too); an abandoned document is removed
// when the file was made for it.
class FileBackend : public RawBackend {
public:
    explicit FileBackend(const QString &path) : m_file(path) {}
    bool openPrinter() override { return true; }
    bool startDocument(const QString &) override
    {
        // Has to be asked before open, which creates the file; afterwards abortDocument could not
        // tell a new file from one, or a device node, that was there before.
        m_created = !m_file.exists();
        return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
    }
    qint64 write(const char *data, qint64 count) override { return qMax<qint64>(0, m_file.write(data, count)); }
    bool endDocument() override
    {
        const bool ok = m_file.flush() && m_file.error() == QFile::NoError;
        m_file.close();
        return ok;
    }
    bool abortDocument() override
    {
        m_file.close();
        if (m_created)
            m_file.remove();
        return true;
    }
    void closePrinter() override {}

private:
    QFile m_file;
    bool m_created = false;
};

// A printer's own port (JetDirect, 9100): the bytes as they are, over one connection.
class SocketBackend : public RawBackend {
public:
    SocketBackend(QString host, quint16 port) : m_host(std::move(host)), m_port(port) {}
    bool openPrinter() override
    {
        m_socket.connectToHost(m_host, m_port);
        return m_socket.waitForConnected(TimeoutMs);
    }
    bool startDocument(const QString &) override { return m_socket.state() == QAbstractSocket::ConnectedState; }
    qint64 write(const char *data, qint64 count) override
    {
        const qint64 n = m_socket.write(data, count);
        // Waits until the socket's buffer is empty, so a returned count means bytes handed to the
        // system and not merely queued here. The timeout holds for each wait, not the whole write,
        // and after one the result is 0 even if a part has gone out.
        while (n > 0 && m_socket.bytesToWrite() > 0)
            if (!m_socket.waitForBytesWritten(TimeoutMs))
                return 0;
        return qMax<qint64>(0, n);
    }
    bool endDocument() override { return m_socket.state() == QAbstractSocket::ConnectedState && m_socket.bytesToWrite() == 0; }
    bool abortDocument() override
    {
        m_socket.abort();
        return true;
    }
    void closePrinter() override
    {
        if (m_socket.state() == QAbstractSocket::ConnectedState) {
            // With nothing left to send the socket can be unconnected as soon as this returns, and
            // then there is nothing to wait for.
            m_socket.disconnectFromHost();
            if (m_socket.state() != QAbstractSocket::UnconnectedState)
                m_socket.waitForDisconnected(TimeoutMs);
        }
    }

private:
    static constexpr int TimeoutMs = 10000;
    QString m_host;
    quint16 m_port;
    QTcpSocket m_socket;
};

} // namespace

std::unique_ptr<RawBackend> rawBackendFor(const QString &printerName)
{
    if (printerName.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(printerName);
        // The fallback cuts the five characters of "file:" when the name does not read as a local
        // file URL.
        const QString path = url.isLocalFile() ? url.toLocalFile() : printerName.mid(5);
        return std::make_unique<FileBackend>(path);
    }
    if (printerName.startsWith(QLatin1String("socket://"), Qt::CaseInsensitive)) {
        const QUrl url(printerName);
        return std::make_unique<SocketBackend>(url.host(), quint16(url.port(9100)));
    }
    return std::make_unique<CupsBackend>(printerName);
}

QString DefaultPrinterName(const QString &deviceEntry)
{
    // Only leading characters up to code 32 go: "  desk,drv,port" gives "desk", while a blank
    // before the comma would stay in the name.
    qsizetype i = 0;
    while (i < deviceEntry.size() && deviceEntry.at(i).unicode() <= 32)
        ++i;
    const QString rest = deviceEntry.mid(i);
    const qsizetype comma = rest.indexOf(u',');
    return comma < 0 ? rest : rest.left(comma);
}

QString cupsDefaultPrinter()
{
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest)
        return {};
    const QString name = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

QByteArray ConvertLineForDosPrinter(const QString &line)
{
    QString plain = line;
    // The two strings run in parallel: ή at index 2 of the first becomes η at index 2 of the
    // second, so both must keep the same length and order. Accented capitals and letters with a
    // dialytika are not listed and reach the encoder unchanged.
    static const QString accented = QStringLiteral("άέήίόύώ"), bare = QStringLiteral("αεηιουω");
    for (QChar &c : plain) {
        const qsizetype k = accented.indexOf(c);
        if (k >= 0)
            c = bare.at(k);
    }
    return TextCodec::encode(plain, Codepage::CP737);
}

RawPrinter::~RawPrinter()
{
    if (m_level > 0)
        Abort();
}

bool RawPrinter::SetToDefaultPrinter()
{
    const QString configured = DefaultPrinterName(DeviceEntry);
    PrinterName = configured.isEmpty() ? cupsDefaultPrinter() : configured;
    return !PrinterName.isEmpty();
}

bool RawPrinter::BeginDoc()
{
    // Each step tests the level it starts from. After a failed startDocument the next call finds
    // level 1 and retries with the printer still open; a call at level 3 changes nothing and
    // returns true.
    if (m_level == 0) {
        if (PrinterName.isEmpty())
            SetToDefaultPrinter();
        if (PrinterName.isEmpty())
            return false;
        m_backend = rawBackendFor(PrinterName);
        if (!m_backend->openPrinter()) {
            m_backend.reset();
            return false;
        }
        m_level = 1;
    }
    if (m_level == 1) {
        if (!m_backend->startDocument(DocumentTitle))
            return false;
        m_level = 2;
    }
    if (m_level == 2)
        m_level = 3; // pages are the printer's own (form feeds)
    return m_level == 3;
}

bool RawPrinter::closeFromOne()
{
    if (m_level == 1) {
        m_backend->closePrinter();
        m_backend.reset();
        m_level = 0;
    }
    return m_level == 0;
}

bool RawPrinter::EndDoc()
{
    if (m_level == 3)
        m_level = 2;
    if (m_level == 2) {
        // On failure the level stays at 2 and the backend is kept, so a later EndDoc or Abort can
        // still come down.
        if (!m_backend->endDocument())
            return false;
        m_level = 1;
    }
    return closeFromOne();
}

bool RawPrinter::Abort()
{
    // Levels 2 and 3 both hold a started document. The backend's answer is ignored, so Abort
    // reaches level 0 either way.
    if (m_level > 1) {
        m_backend->abortDocument();
        m_level = 1;
    }
    return closeFromOne();
}

qint64 RawPrinter::Write(const char *buffer, qint64 count)
{
    if (m_level != 3 || count <= 0)
        return 0;
    return m_backend->write(buffer, count);
}

bool RawPrinter::WriteStr(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return true;
    return Write(bytes.constData(), bytes.size()) == bytes.size();
}

bool RawPrinter::WriteStr(const QString &text) { return WriteStr(TextCodec::encode(text, Codepage::Windows1253)); }
bool RawPrinter::WriteLn(const QByteArray &line) { return WriteStr(line + "\n\r"); }
bool RawPrinter::WriteLn(const QString &line) { return WriteLn(TextCodec::encode(line, Codepage::Windows1253)); }
bool RawPrinter::NextPage() { return WriteStr(QByteArray("\f")); }
bool RawPrinter::CR() { return WriteStr(QByteArray("\r")); }
bool RawPrinter::LF() { return WriteStr(QByteArray("\n")); }

} // namespace kovira::report
