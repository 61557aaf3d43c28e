/*
 * Reads the mail settings, builds a complete MIME message in memory and sends it over SMTP with
 * libcurl. SmtpMailSender::send checks sender, recipients and server, has buildMailSource put the
 * message together, and then lets curl pull the bytes through readUpload. Outcomes are texts for
 * the user: an empty string means sent, and a failed transfer is worded by mailError. mailPicture,
 * mailAddresses and mailAddressOf are small converters that the template and log code can share
 * with the sender.
 */
#include "crm/model/MailService.h"

#include "core/procedures/SessionProcedures.h"
#include "database/Database.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>

#include <curl/curl.h>

namespace kovira::crm {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// Control characters fail the test too, so a text holding a line break is encoded by
// encodedHeaderText instead of entering a header as it is. Empty text passes.
bool plainAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Base64 in lines of 76 characters.
QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray b = data.toBase64();
    QByteArray out;
    // Each 76 characters gain 2 for CRLF, which is one per 38, and the last 2 cover a short final
    // line: 100 characters need 4 more, and 100 / 38 + 2 is 4.
    out.reserve(b.size() + b.size() / 38 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + "\r\n";
    return out;
}

// The single parts are all base64, whose alphabet has no underscore, so this line cannot turn up
// inside their bodies. The level keeps the boundaries of nested multiparts apart, besides the
// random number.
QByteArray boundary(int level)
{
    return "=_kovira_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16) + "_" + QByteArray::number(level);
}

// One MIME part: its headers and body (both with CRLF lines).
struct Part {
    QByteArray headers;
    QByteArray body;
    // The headers already end in CRLF, so this one makes the empty line that separates them from
    // the body.
    QByteArray bytes() const { return headers + "\r\n" + body; }
};

Part textPart(const QByteArray &type, const QString &text)
{
    QString crlf = text;
    // CRLF is first reduced to LF; expanding straight away would turn CRLF into CR CR LF.
    crlf.replace(s("\r\n"), s("\n")).replace(u'\n', s("\r\n"));
    return {"Content-Type: " + type + "; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n", base64Lines(crlf.toUtf8())};
}

Part multipart(const QByteArray &type, const QList<Part> &parts, int level)
{
    const QByteArray b = boundary(level);
    QByteArray body;
    for (const Part &p : parts)
        body += "--" + b + "\r\n" + p.bytes() + "\r\n";
    // The two dashes after the boundary mark the end of the list of parts; without them a reader
    // would expect another part.
    body += "--" + b + "--\r\n";
    return {"Content-Type: " + type + ";\r\n boundary=\"" + b + "\"\r\n", body};
}

QByteArray quotedName(const QString &name)
{
    if (plainAscii(name)) {
        QString n = name;
        // Quotes and backslashes are dropped because buildMailSource sets the result between
        // double quotes, where they would end the name early or escape the next character.
        n.remove(u'"').remove(u'\\');
        return n.toLatin1();
    }
    return encodedHeaderText(name);
}

// An address header of "Name <address>" entries, names encoded.
QByteArray addressHeader(const QStringList &list)
{
    QList<QByteArray> items;
    for (const QString &entry : list) {
        const QString address = mailAddressOf(entry);
        const qsizetype lt = entry.indexOf(u'<');
        // With "<" at the very start there is no name, and the bare address is written alone.
        const QString name = lt > 0 ? entry.left(lt).trimmed().remove(u'"') : QString();
        items << (name.isEmpty() ? address.toUtf8() : quotedName(name) + " <" + address.toUtf8() + ">");
    }
    // The space after CRLF makes each further entry a continuation of the same header line.
    return items.join(",\r\n ");
}

QByteArray rfc5322Date(const QDateTime &when)
{
    // The offset is in minutes and is written as hours and minutes: 180 gives 300 and so +0300,
    // while -210 gives 330 and so -0330. The C locale keeps day and month names English whatever
    // the system's language.
    const int offset = when.offsetFromUtc() / 60;
    return QLocale::c().toString(when, s("ddd, dd MMM yyyy HH:mm:ss ")).toLatin1() + (offset >= 0 ? "+" : "-")
        + QByteArray::number(qAbs(offset) / 60 * 100 + qAbs(offset) % 60).rightJustified(4, '0');
}

// The HTML's references to its pictures point at their parts.
QString boundPictures(QString html, const QList<MailPicture> &pictures)
{
    for (const MailPicture &p : pictures) {
        // The name is escaped because its dot would otherwise match any character. The pattern
        // takes in both quotes, so image1.png does not match inside another name.
        const QString name = QRegularExpression::escape(p.name);
        // The part's Content-ID in buildMailSource is formed the same way, name and "@kovira"; the
        // two must change together or the pictures are no longer found.
        html.replace(QRegularExpression(s("(src\\s*=\\s*)([\"'])%1\\2").arg(name), QRegularExpression::CaseInsensitiveOption),
                     s("\\1\\2cid:%1@kovira\\2").arg(p.name));
    }
    return html;
}

// The curl code is judged first where it settles the cause, then the server's reply code, then how
// far the sending got, and last curl's own text. The order matters, since a later test is wider
// than an earlier one.
QString mailError(CURLcode rc, long reply, const QString &detail, const MailSettings &settings, bool sentData, bool connected)
{
    const QString where = s("%1:%2").arg(settings.server).arg(settings.port);
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return s("Δεν ήταν δυνατή η σύνδεση με τον διακομιστή αλληλογραφίας %1. Ελέγξτε τον διακομιστή και τη θύρα.").arg(where);
    case CURLE_OPERATION_TIMEDOUT:
        // A time-out has three readings: never connected, connected to something that sent no
        // reply, or a stall in mid-dialogue, which goes on to the tests below.
        if (!connected)
            return s("Δεν ήταν δυνατή η σύνδεση με τον διακομιστή αλληλογραφίας %1. Ελέγξτε τον διακομιστή και τη θύρα.").arg(where);
        if (reply == 0 && !sentData)
            return s("Ο διακομιστής στη θύρα %1 δεν απαντά ως διακομιστής αλληλογραφίας (SMTP). Το μήνυμα δεν στάλθηκε.").arg(where);
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
        return s("Το πιστοποιητικό του διακομιστή αλληλογραφίας %1 δεν είναι έμπιστο. Το μήνυμα δεν στάλθηκε.").arg(where);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_USE_SSL_FAILED:
        return s("Η ασφαλής σύνδεση (TLS) με τον διακομιστή αλληλογραφίας %1 δεν ολοκληρώθηκε. Το μήνυμα δεν στάλθηκε.").arg(where);
    case CURLE_LOGIN_DENIED:
        return s("Ο διακομιστής αλληλογραφίας δεν δέχτηκε το όνομα χρήστη ή τον κωδικό. Το μήνυμα δεν στάλθηκε.");
    case CURLE_WEIRD_SERVER_REPLY:
        return s("Ο διακομιστής στη θύρα %1 δεν απαντά ως διακομιστής αλληλογραφίας (SMTP). Το μήνυμα δεν στάλθηκε.").arg(where);
    default: break;
    }
    // Tested before the general 5xx case, which would hide it. The advice depends on the TLS mode,
    // because send offers a login only over TLS.
    if (reply == 530 || reply == 538 || (reply >= 500 && detail.contains(s("5.7.0"))))
        return settings.security != MailTls::None ? s("Ο διακομιστής αλληλογραφίας ζητά σύνδεση με όνομα χρήστη και κωδικό. Συμπληρώστε τα στις παραμέτρους αλληλογραφίας.")
                            : s("Ο διακομιστής αλληλογραφίας ζητά σύνδεση με κωδικό, που δεν στέλνεται χωρίς κρυπτογράφηση."
                                " Ενεργοποιήστε το TLS στις παραμέτρους αλληλογραφίας (Mail_SSLTLS).");
    if (reply >= 500 && reply < 600)
        return s("Ο διακομιστής αλληλογραφίας δεν δέχτηκε τον παραλήπτη ή το μήνυμα (%1). Το μήνυμα δεν στάλθηκε.").arg(reply);
    // Once data has gone out or the connection broke, it is unknown whether the server took the
    // message, so the text speaks of a missing confirmation and not of a refusal.
    if (sentData || rc == CURLE_GOT_NOTHING || rc == CURLE_RECV_ERROR || rc == CURLE_SEND_ERROR)
        return s("Η σύνδεση με τον διακομιστή αλληλογραφίας διακόπηκε πριν επιβεβαιωθεί η αποστολή. Το μήνυμα δεν καταχωρήθηκε ως απεσταλμένο.");
    return s("Η αποστολή του μηνύματος απέτυχε: %1").arg(detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : detail);
}

// State shared between send and readUpload: at counts the bytes already given to curl, and stopped
// tells a cancel by the progress callback from other failures.
struct Upload {
    QByteArray data;
    qsizetype at = 0;
    const std::function<bool(qint64, qint64)> *progress = nullptr;
    bool stopped = false;
};

// Curl calls this again and again; it hands over what fits, or what is left. With 40000 bytes and
// room for 16384, the calls give 16384, 16384 and 7232, and then 0, which ends the upload.
size_t readUpload(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const qsizetype n = qMin<qsizetype>(qsizetype(size * count), u->data.size() - u->at);
    memcpy(buffer, u->data.constData() + u->at, size_t(n));
    u->at += n;
    // Progress gets the bytes handed over and the total; a false answer aborts the transfer.
    if (u->progress && *u->progress && !(*u->progress)(u->at, u->data.size())) {
        u->stopped = true;
        return CURL_READFUNC_ABORT;
    }
    return size_t(n);
}

// Set up through a static inside send, so curl's global initialisation runs once, at the first
// sending.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

MailTls mailTlsMode(bool tlsOn, int port)
{
    if (!tlsOn)
        return MailTls::None;
    // Port 25 opens in plain text and switches to TLS by command; other ports, 465 for example,
    // speak TLS from the first byte.
    return port == 25 ? MailTls::StartTls : MailTls::Immediate;
}

MailSettings readMailSettings(Database &db, qint64 userId, QString *problem)
{
    const auto value = [&](const char *code) {
        return proc::SelectParameter(db, {.User_id = userId, .Parameter_Code = s(code), .Company_id = 0, .Value1 = {}, .Value2 = {}, .Value3 = {}})
            .output(s("@Value1"))
            .toString()
            .trimmed();
    };
    MailSettings m;
    m.server = value("Mail_SMTPserver");
    m.user = value("Mail_User");
    m.from = value("Mail_From");
    m.tls = value("Mail_SSLTLS") == s("1");
    const QString port = value("Mail_Port");
    bool ok = true;
    // An empty port means 25. Text that is no number, or a number outside 1 to 65535, is reported
    // through problem while m.port keeps its default, so the caller has to look at problem before
    // using the result.
    const int n = port.isEmpty() ? 25 : port.toInt(&ok);
    if (!ok || n <= 0 || n > 65535) {
        if (problem)
            *problem = s("Η θύρα αλληλογραφίας «%1» δεν είναι αριθμός θύρας (Mail_Port).").arg(port);
    } else {
        m.port = n;
    }
    // This needs the port and so follows its reading.
    m.security = mailTlsMode(m.tls, m.port);
    // Unlike the other values the password is not trimmed, as spaces at its ends may belong to it.
    m.password = proc::SelectParameterSecret(db, {.User_id = userId, .Parameter_Code = s("Mail_Password"), .Value1 = {}, .Value2 = {}, .Value3 = {}})
                     .output(s("@Value1"))
                     .toString();
    return m;
}

std::optional<MailPicture> mailPicture(const QByteArray &data, int number)
{
    QBuffer in;
    in.setData(data);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in);
    // The format is read from the data, not from a name. Empty or unknown data has none and gives
    // no picture.
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty())
        return std::nullopt;
    // JPEG, PNG and GIF go through byte for byte, so nothing is lost and a GIF keeps its
    // animation. Other formats that Qt can read are turned into JPEG below.
    if (format == "jpeg" || format == "jpg")
        return MailPicture{s("image%1.jpg").arg(number), data, "image/jpeg"};
    if (format == "png" || format == "gif")
        return MailPicture{s("image%1.%2").arg(number).arg(QString::fromLatin1(format)), data, "image/" + format};
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // Pictures with transparency go onto white, as a reader shows them.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QImage src = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < src.height(); ++y)
            for (int x = 0; x < src.width(); ++x) {
                const QRgb p = src.pixel(x, y), w = qRgb(255, 255, 255);
                const int a = qAlpha(p);
                // JPEG has no transparency, so each channel is mixed with white by its alpha:
                // black at alpha 128 gives (0 * 128 + 255 * 127) / 255 = 127, alpha 255 keeps the
                // colour and alpha 0 gives white.
                flat.setPixel(x, y, qRgb((qRed(p) * a + qRed(w) * (255 - a)) / 255, (qGreen(p) * a + qGreen(w) * (255 - a)) / 255,
                                         (qBlue(p) * a + qBlue(w) * (255 - a)) / 255));
            }
    }
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    if (!flat.save(&out, "JPEG", 90))
        return std::nullopt;
    return MailPicture{s("image%1.jpg").arg(number), jpeg, "image/jpeg"};
}

// Runs of separators count as one and blank pieces are dropped, so "a; b,,c" gives a, b and c.
// Order and duplicates are kept.
QStringList mailAddresses(const QString &text)
{
    QStringList out;
    for (const QString &a : text.split(QRegularExpression(s("[\\r\\n,;]+")), Qt::SkipEmptyParts))
        if (const QString t = a.trimmed(); !t.isEmpty())
            out << t;
    return out;
}

QString mailAddressOf(const QString &text)
{
    // "Ann <x>" gives x. Without a "<" followed by a ">" the whole text, trimmed, is the address.
    const qsizetype lt = text.indexOf(u'<'), gt = text.lastIndexOf(u'>');
    return (lt >= 0 && gt > lt ? text.mid(lt + 1, gt - lt - 1) : text).trimmed();
}

QByteArray encodedHeaderText(const QString &text)
{
    if (plainAscii(text))
        return text.toLatin1();
    // Words of at most 45 bytes of UTF-8 (60 of base64), never splitting a character.
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two QChars; converted one by one, the halves
        // would not give valid UTF-8.
        qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray c = text.mid(i, len).toUtf8();
        i += len - 1;
        // The word is closed before it would pass 45 bytes. Greek letters take 2 bytes each, so 22
        // of them make 44 and the next letter starts a new word.
        if (chunk.size() + c.size() > 45) {
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += c;
    }
    if (!chunk.isEmpty())
        words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
    // Readers drop the white space between neighbouring encoded words, so the folding adds no gap
    // to the text.
    return words.join("\r\n ");
}

// The nesting from outside in is mixed with the attachments, alternative with plain text and HTML,
// and related with the HTML and its pictures; a layer without need is left out. Either data holds
// the whole message or problem says why there is none.
MailSource buildMailSource(const MailMessage &m)
{
    MailSource out;
    // Attachments first: a file that cannot be read stops here, before any connection.
    QList<Part> files;
    QMimeDatabase types;
    for (const QString &path : m.attachments) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            out.problem = s("Δεν ήταν δυνατή η ανάγνωση του συνημμένου «%1». Το μήνυμα δεν στάλθηκε.").arg(path);
            return out;
        }
        const QString name = QFileInfo(path).fileName();
        // Peeking leaves the read position alone, so readAll still returns the file from its first
        // byte.
        const QByteArray type = types.mimeTypeForFileNameAndData(name, f.peek(4096)).name().toLatin1();
        const QByteArray data = f.readAll();
        const QByteArray quoted = quotedName(name);
        files << Part{"Content-Type: " + (type.isEmpty() ? QByteArray("application/octet-stream") : type) + "; name=\"" + quoted
                          + "\"\r\nContent-Transfer-Encoding: base64\r\nContent-Disposition: attachment; filename=\"" + quoted + "\"\r\n",
                      base64Lines(data)};
    }
    Part html = textPart("text/html", boundPictures(m.html, m.pictures));
    if (!m.pictures.isEmpty()) {
        QList<Part> related{html};
        for (const MailPicture &p : m.pictures)
            related << Part{"Content-Type: " + p.contentType + "; name=\"" + p.name.toLatin1() + "\"\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <"
                                + p.name.toLatin1() + "@kovira>\r\nContent-Location: " + p.name.toLatin1()
                                + "\r\nContent-Disposition: inline; filename=\"" + p.name.toLatin1() + "\"\r\n",
                            base64Lines(p.data)};
        html = multipart("multipart/related; type=\"text/html\"", related, 2);
    }
    // A message without HTML is its plain text alone.
    Part body = m.html.isEmpty() && m.pictures.isEmpty() ? textPart("text/plain", m.text)
                                                          : multipart("multipart/alternative", {textPart("text/plain", m.text), html}, 1);
    if (!files.isEmpty())
        body = multipart("multipart/mixed", QList<Part>{body} + files, 0);

    // The bcc list gets no header here; its addresses reach the server only as envelope recipients
    // in send.
    QByteArray head;
    head += "From: " + addressHeader({m.from}) + "\r\n";
    if (!m.to.isEmpty())
        head += "To: " + addressHeader(m.to) + "\r\n";
    if (!m.cc.isEmpty())
        head += "Cc: " + addressHeader(m.cc) + "\r\n";
    if (!m.replyTo.trimmed().isEmpty())
        head += "Reply-To: " + addressHeader({m.replyTo}) + "\r\n";
    head += "Subject: " + encodedHeaderText(m.subject) + "\r\n";
    head += "Date: " + rfc5322Date(QDateTime::currentDateTime()) + "\r\n";
    // The sender's domain ends the Message-ID, with "kovira" standing in when the address has
    // none. Time and a random number together keep two messages apart.
    const QString domain = mailAddressOf(m.from).section(u'@', 1);
    head += "Message-ID: <" + QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + "."
        + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + "@" + (domain.isEmpty() ? QByteArray("kovira") : domain.toUtf8()) + ">\r\n";
    head += "MIME-Version: 1.0\r\nX-Mailer: Kovira\r\n";
    // The head must not end in an empty line: the body's own headers continue it, and bytes() adds
    // the line that closes them.
    out.data = head + body.bytes();
    return out;
}

MailSender::~MailSender() = default;

SmtpMailSender::SmtpMailSender(MailSettings settings) : m_settings(std::move(settings)) {}

QString SmtpMailSender::send(const MailMessage &message)
{
    static CurlGlobal global;
    const QString from = mailAddressOf(message.from);
    QStringList recipients;
    // The envelope takes the bare addresses of all three lists; an address listed twice stays
    // twice.
    for (const QStringList *list : {&message.to, &message.cc, &message.bcc})
        for (const QString &a : *list)
            recipients << mailAddressOf(a);
    if (from.isEmpty())
        return s("Δεν έχει οριστεί διεύθυνση αποστολέα (Mail_From).");
    if (recipients.isEmpty())
        return s("Συμπληρώστε τουλάχιστον έναν παραλήπτη.");
    if (m_settings.server.trimmed().isEmpty())
        return s("Δεν έχει οριστεί διακομιστής αλληλογραφίας (Mail_SMTPserver).");

    const MailSource source = buildMailSource(message);
    if (!source.problem.isEmpty())
        return source.problem;

    // The handle frees itself on each return path, and the reset further down ends it earlier.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
    CURL *c = handle.get();
    if (!c)
        return s("Η αποστολή του μηνύματος απέτυχε: το πρόγραμμα δεν μπόρεσε να ετοιμάσει τη σύνδεση.");
    const MailTls tls = m_settings.security;
    const QByteArray url = (tls == MailTls::Immediate ? "smtps://" : "smtp://") + m_settings.server.trimmed().toUtf8() + ":"
        + QByteArray::number(m_settings.port);
    const QByteArray fromBytes = "<" + from.toUtf8() + ">", ca = m_settings.caFile.toLocal8Bit();
    const QByteArray user = m_settings.user.toUtf8(), password = m_settings.password.toUtf8();
    curl_slist *rcpt = nullptr;
    for (const QString &r : std::as_const(recipients))
        rcpt = curl_slist_append(rcpt, ("<" + r.toUtf8() + ">").constData());
    // Curl does not copy this list, the upload state or the error buffer, so they must outlive the
    // transfer; the handle is reset before they go out of scope.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> rcptList(rcpt, &curl_slist_free_all);
    Upload upload{source.data, 0, &progress};
    char error[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // With TLS wanted, a server that does not offer it makes the transfer fail instead of going on
    // in plain text.
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(tls == MailTls::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 asks that the certificate's name match the server's name.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    // The password goes only over TLS: without it no login is tried at all.
    if (tls != MailTls::None && !user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, fromBytes.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcptList.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(source.data.size()));
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    // At least one second is set, because 0 would bring back curl's own default.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(qMax(1, m_settings.timeoutSeconds)));
    // A dialogue that stalls for the time-out ends.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Together with the limit of 1 byte per second this ends a silent transfer; 0 would switch the
    // check off.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(qMax(1, m_settings.timeoutSeconds)));
    // Time-outs work without signals, which curl needs when it runs in a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);

    const CURLcode rc = curl_easy_perform(c);
    long reply = 0;
    // Both values have to be read before the handle is reset. The reply stays 0 when the server
    // sent none, and the connect time stays 0 when no connection was made; mailError tells the
    // time-outs apart by them.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
    curl_off_t connectedAt = 0;
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connectedAt);
    handle.reset(); // the connection closes here, whatever happened
    if (rc == CURLE_OK)
        return {};
    // A cancel also reaches curl as a failure, so it is tested before mailError words the result.
    if (upload.stopped)
        return s("Η αποστολή διακόπηκε. Το μήνυμα δεν στάλθηκε.");
    return mailError(rc, reply, QString::fromUtf8(error), m_settings, upload.at > 0, connectedAt > 0);
}

} // namespace kovira::crm
