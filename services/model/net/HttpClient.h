#pragma once

// A small synchronous HTTP client on libcurl, for the few outside services the program
// talks to (cloud drive, banner feed). One call, one request; nothing is shared between calls.
//
//   kovira::net::HttpOptions options;
//   options.caFile = settingsCaFile;              // empty: the system's authorities
//   options.maxReplyBytes = 512 * 1024;           // a longer reply fails (tooLarge)
//   options.progress = [](qint64 sent, qint64 sendTotal, qint64 got, qint64 gotTotal) { return true; };
//   kovira::net::HttpClient http(options);
//   const kovira::net::HttpResult r = http.get(url, {{"Authorization", "Bearer " + token}});
//   if (!r.ok())                                   // transport error or status outside 2xx
//       showError(r.errorText());
//   use(r.body, r.header("Content-Type"));
//
// TLS is always verified (peer and host name); only https URLs are accepted unless
// allowPlainHttp is set. Redirects are not followed: a 3xx comes back as it is.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace kovira::net {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpOptions {
    QString caFile;                      // PEM file of the authorities to trust; empty: the system's
    int connectTimeoutSeconds = 15;
    int timeoutSeconds = 120;            // whole transfer; 0: none
    qint64 maxReplyBytes = 32 * 1024 * 1024;
    bool allowPlainHttp = false;
    QByteArray userAgent = "Kovira";
    // Called during the transfer with bytes sent/to send and received/to receive (0 when
    // unknown); returning false aborts it (aborted, with an error text).
    std::function<bool(qint64 sent, qint64 sendTotal, qint64 received, qint64 receiveTotal)> progress;
};

struct HttpResult {
    int status = 0;          // HTTP status of the final reply; 0 when none came
    HttpHeaders headers;     // of the final reply, in order, names as sent
    QByteArray body;
    QString error;           // libcurl's error text; empty when the transfer completed
    bool tooLarge = false;   // the reply passed maxReplyBytes (error is set too)
    bool aborted = false;    // the progress callback stopped it (error is set too)

    bool transferred() const { return error.isEmpty(); }
    bool ok() const { return error.isEmpty() && status >= 200 && status < 300; }
    // First header of that name, without regard to case; empty when absent.
    QByteArray header(const QByteArray &name) const;
    // The error, or "HTTP <status>" for a completed transfer with a status outside 2xx.
    QString errorText() const;
};

class HttpClient {
public:
    explicit HttpClient(HttpOptions options = {});

    const HttpOptions &options() const { return m_options; }
    HttpOptions &options() { return m_options; }

    HttpResult get(const QString &url, const HttpHeaders &headers = {}) const;
    HttpResult post(const QString &url, const QByteArray &body, const HttpHeaders &headers = {}) const;
    HttpResult put(const QString &url, const QByteArray &body, const HttpHeaders &headers = {}) const;
    HttpResult patch(const QString &url, const QByteArray &body, const HttpHeaders &headers = {}) const;
    // Any method ("DELETE" …); a body is sent when the method is not GET/HEAD.
    HttpResult send(const QByteArray &method, const QString &url, const QByteArray &body = {},
                    const HttpHeaders &headers = {}) const;

    // application/x-www-form-urlencoded body of the pairs, each part percent-encoded.
    static QByteArray formBody(const QList<QPair<QString, QString>> &fields);

private:
    HttpOptions m_options;
};

} // namespace kovira::net
