#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QLockFile;

namespace kovira {
class Database;
class Session;
}

namespace kovira::print {

// One exchange with the fiscal signature device's driver through its folder: the laid-out
// document goes to input<user>.txt (Windows-1253, CR LF), the driver answers in
// input<user>.k77 (line 1 the error code, 0 = signed; line 2 the signature). The reply is
// awaited through a folder watcher with a slow poll beside it (network folders do not
// always report changes) and a deadline; nothing spins while it waits.
class FiscalExchange : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Signed,      // error code 0 and a signature
        NoReply,     // nothing within the deadline
        DeviceError, // an error code other than 0 on every attempt
        NoSignature, // error code 0 with an empty signature
        Busy,        // an exchange of the same user in the same folder is running
        Failed       // unreadable or malformed reply, unwritable folder
    };
    Q_ENUM(Outcome)

    FiscalExchange(const QString &folder, qint64 userId, QObject *parent = nullptr);
    ~FiscalExchange() override;

    int timeoutMs = 60000;  // per attempt
    int pollMs = 250;       // the poll beside the watcher
    int settleMs = 500;     // from seeing the reply to reading it: the driver may still write
    int maxAttempts = 3;    // attempts while the device answers with an error
    // Shown before an attempt is repeated after an error reply.
    std::function<void(const QString &)> notify;

    QString requestPath() const;
    QString replyPath() const;

    // Starts the exchange; finished() follows (at once when it cannot start).
    void start(const QStringList &lines);
    // Waits in an event loop of its own, the windows kept painting, until finished.
    Outcome wait();
    Outcome run(const QStringList &lines)
    {
        start(lines);
        return wait();
    }

    bool isRunning() const { return m_running; }
    Outcome outcome() const { return m_outcome; }
    QString signature() const { return m_signature; }
    int errorCode() const { return m_errorCode; }
    int attempts() const { return m_attempts; }
    QString message() const { return m_message; }

    static QString retryText(int errorCode);
    static QString noSignatureText() { return QStringLiteral("Παρουσιάστηκε πρόβλημα στη σήμανση του παραστατικού"); }
    static QString noReplyText(int seconds);
    static QString deviceErrorText(int errorCode, int attempts);
    static QString busyText();

Q_SIGNALS:
    void finished(kovira::print::FiscalExchange::Outcome outcome);

private:
    void attempt();
    void check();
    void readReply();
    void finish(Outcome outcome, const QString &message);

    QString m_folder;
    qint64 m_userId;
    QStringList m_lines;
    QFileSystemWatcher m_watcher;
    QTimer m_poll, m_deadline, m_settle;
    std::unique_ptr<QLockFile> m_lock;
    bool m_running = false, m_replySeen = false;
    Outcome m_outcome = Outcome::Failed;
    QString m_signature, m_message;
    int m_errorCode = 0, m_attempts = 0;
};

// The signing of a stored document: template 1 laid out over its print data, exchanged
// through the user's FHM_Directory, the signature stored on error code 0 only.
struct FiscalSigning {
    FiscalExchange::Outcome outcome = FiscalExchange::Outcome::Failed;
    QString message; // what the user is told; empty when signed
    QString signature;
    bool signed_() const { return outcome == FiscalExchange::Outcome::Signed; }
};

struct FiscalOptions {
    int timeoutMs = 60000;
    int settleMs = 500;
    int maxAttempts = 3;
};

FiscalSigning signVoucher(Database &db, const Session &session, qint64 voucherId, const std::function<void(const QString &)> &notify,
                          const FiscalOptions &options = {});

} // namespace kovira::print
