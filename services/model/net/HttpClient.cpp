/*
 * Sends one HTTP request through libcurl and gathers the reply into an HttpResult. The verb
 * methods hand their arguments to send, which checks the address, sets up a fresh curl handle and
 * blocks until the transfer ends. Meanwhile libcurl calls back into onBody, onHeader and
 * onProgress, which share one Transfer on the stack of send; its fields then move into the result.
 * A refused address or failed transfer comes back as text in the error field.
 */
#include "services/model/net/HttpClient.h"

#include <QUrl>

#include <curl/curl.h>

#include <memory>

namespace kovira::net {

namespace {

// The static instance in send runs libcurl's process-wide set-up once, before the first easy
// handle is created.
struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// State of a single transfer, which the callbacks reach through a void pointer. The flags keep the
// reason a callback stopped it, so that send can choose the right error text.
struct Transfer {
    const HttpOptions *options = nullptr;
    QByteArray body;
    HttpHeaders headers;
    bool tooLarge = false;
    bool aborted = false;
};

size_t onBody(char *data, size_t size, size_t count, void *target)
{
    auto *t = static_cast<Transfer *>(target);
    const size_t n = size * count;
    // Tested before appending, so the body stays within the limit: with a limit of 10 and 8 bytes
    // held, a chunk of 2 is kept and a chunk of 3 is dropped whole. Zero or less means no limit.
    if (t->options->maxReplyBytes > 0 && t->body.size() + qint64(n) > t->options->maxReplyBytes) {
        t->tooLarge = true;
        return 0; // makes libcurl stop with a write error
    }
    t->body.append(data, qsizetype(n));
    return n;
}

size_t onHeader(char *data, size_t size, size_t count, void *target)
{
    auto *t = static_cast<Transfer *>(target);
    const size_t n = size * count;
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        t->headers.clear(); // a new reply (after 100 Continue or the like) starts over
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        // Splits at the first colon, so a value such as a URL keeps its own. The blank line that
        // ends the headers has no colon and is skipped.
        t->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return n;
}

int onProgress(void *target, curl_off_t receiveTotal, curl_off_t received, curl_off_t sendTotal, curl_off_t sent)
{
    auto *t = static_cast<Transfer *>(target);
    // libcurl passes the receive counts first while the caller's function takes the send counts
    // first, so the pairs change places here.
    if (t->options->progress && !t->options->progress(qint64(sent), qint64(sendTotal), qint64(received), qint64(receiveTotal))) {
        t->aborted = true;
        return 1;
    }
    return 0;
}

} // namespace

// A repeated name such as Set-Cookie yields just its first value here; a caller that needs the
// others must walk headers.
QByteArray HttpResult::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

// The transfer error wins over the status, because a transfer can fail after its status arrived: a
// 200 reply cut short shows the error, a complete 404 shows "HTTP 404".
QString HttpResult::errorText() const
{
    if (!error.isEmpty())
        return error;
    if (status < 200 || status >= 300)
        return QStringLiteral("HTTP %1").arg(status);
    return {};
}

HttpClient::HttpClient(HttpOptions options) : m_options(std::move(options)) {}

HttpResult HttpClient::get(const QString &url, const HttpHeaders &headers) const { return send("GET", url, {}, headers); }
HttpResult HttpClient::post(const QString &url, const QByteArray &body, const HttpHeaders &headers) const
{
    return send("POST", url, body, headers);
}
HttpResult HttpClient::put(const QString &url, const QByteArray &body, const HttpHeaders &headers) const
{
    return send("PUT", url, body, headers);
}
HttpResult HttpClient::patch(const QString &url, const QByteArray &body, const HttpHeaders &headers) const
{
    return send("PATCH", url, body, headers);
}

QByteArray HttpClient::formBody(const QList<QPair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &f : fields) {
        // Each pair adds at least "=", so out is empty only before the first one. The pairs (a b,
        // 1&2) and (c, empty) give "a%20b=1%262&c=".
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
    }
    return out;
}

HttpResult HttpClient::send(const QByteArray &method, const QString &url, const QByteArray &body, const HttpHeaders &headers) const
{
    static CurlGlobal global;
    HttpResult result;
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || !(scheme == u"https" || (m_options.allowPlainHttp && scheme == u"http"))) {
        // User info and query are left out, so a password or token in the address does not reach
        // the message.
        result.error = QStringLiteral("Μη αποδεκτή διεύθυνση: %1").arg(parsed.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
        return result;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        result.error = QStringLiteral("Δεν ήταν δυνατή η έναρξη της σύνδεσης.");
        return result;
    }
    CURL *c = curl.get();
    Transfer t;
    t.options = &m_options;
    char error[CURL_ERROR_SIZE] = {0};

    curl_slist *list = nullptr;
    bool hasExpect = false;
    for (const auto &h : headers) {
        if (h.first.compare("Expect", Qt::CaseInsensitive) == 0)
            hasExpect = true;
        // A header line never carries a line break of its own.
        const QByteArray line = QByteArray(h.first).replace('\r', "").replace('\n', "") + ": "
                                + QByteArray(h.second).replace('\r', "").replace('\n', "");
        // libcurl copies the string, so line may go out of scope, but it does not copy the list
        // itself: headerList has to live until the transfer is over.
        list = curl_slist_append(list, line.constData());
    }
    if (!hasExpect)
        list = curl_slist_append(list, "Expect:"); // no 100-continue round trip before a body
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(list, &curl_slist_free_all);

    const QByteArray urlBytes = parsed.toEncoded();
    const QByteArray ca = m_options.caFile.toLocal8Bit();
    curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
    // Holds libcurl to the same schemes as the check above.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, m_options.allowPlainHttp ? "https,http" : "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Sets the lowest version accepted, not the only one.
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(c, CURLOPT_USERAGENT, m_options.userAgent.constData());
    const QByteArray verb = method.toUpper();
    if (verb == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else if (verb == "HEAD") {
        curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    } else {
        // POST, PUT, PATCH, DELETE and the rest share the POST set-up, and a custom verb then
        // replaces just the word in the request line. libcurl labels such a body
        // application/x-www-form-urlencoded unless the headers carry a Content-Type, so a JSON
        // caller must pass one.
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // The bytes are not copied; body must stay unchanged until the transfer ends. The explicit
        // size lets it contain zero bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        if (verb != "POST")
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, verb.constData());
    }
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    // Without this libcurl leaves progress reporting off and would not call onProgress.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    // Stops early when the server announces too long a reply; onBody covers replies whose length
    // is not known beforehand.
    if (m_options.maxReplyBytes > 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(m_options.maxReplyBytes));
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(qMax(0, m_options.timeoutSeconds)));
    // At least 1, because libcurl reads 0 as its own default connect timeout rather than as no
    // wait.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(qMax(1, m_options.connectTimeoutSeconds)));
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);

    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Filled in even after a failure, so status, headers and a partial body may stand beside an
    // error.
    result.status = int(status);
    result.headers = std::move(t.headers);
    result.body = std::move(t.body);
    result.aborted = t.aborted;
    // Either guard may have fired: the flag comes from onBody, the code from the announced length.
    result.tooLarge = t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED;
    if (rc != CURLE_OK) {
        if (result.tooLarge)
            result.error = QStringLiteral("Η απάντηση ξεπερνά το όριο των %1 bytes.").arg(m_options.maxReplyBytes);
        else if (result.aborted)
            result.error = QStringLiteral("Η μεταφορά διακόπηκε.");
        else
            result.error = QString::fromUtf8(error[0] ? error : curl_easy_strerror(rc));
        // The text must not stay empty after a failure, since transferred() and ok() take an empty
        // error as success.
        if (result.error.isEmpty())
            result.error = QStringLiteral("curl error %1").arg(int(rc));
    }
    return result;
}

} // namespace kovira::net
