/*
 * Carries out a request and reply over files in a shared folder, and signs a stored document by
 * that means. start() takes the lock and calls attempt(), which writes the request and arms the
 * watcher, the poll and the deadline; check() notices the reply, and after a settling delay
 * readReply() either ends the exchange or calls attempt() again. An exchange that has begun ends
 * in finish(), which frees the lock and emits finished(). m_running and m_replySeen make late
 * timer and watcher events harmless. signVoucher() drives all this synchronously through run() and
 * stores the signature.
 */
#include "documents/model/print/FiscalExchange.h"

#include "core/model/session/Session.h"
#include "core/procedures/SessionProcedures.h"
#include "core/types/TextCodec.h"
#include "database/Procedure.h"
#include "documents/procedures/print/FiscalProcedures.h"
#include "documents/procedures/print/VoucherPrintProcedures.h"
#include "reference/model/printing/PrintTemplate.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QPointer>
#include <QSaveFile>

namespace kovira::print {

FiscalExchange::FiscalExchange(const QString &folder, qint64 userId, QObject *parent) : QObject(parent), m_folder(folder), m_userId(userId)
{
    m_poll.setTimerType(Qt::CoarseTimer);
    m_deadline.setSingleShot(true);
    m_settle.setSingleShot(true);
    // Watcher and poll may both report the same reply; check() lets only the first through.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FiscalExchange::check);
    connect(&m_poll, &QTimer::timeout, this, &FiscalExchange::check);
    connect(&m_settle, &QTimer::timeout, this, &FiscalExchange::readReply);
    // Once the reply is seen the deadline no longer counts, so a reply arriving just before it
    // still gets its settling time. The text shows whole seconds: 60000 ms reads as 60.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_running && !m_replySeen)
            finish(Outcome::NoReply, noReplyText(timeoutMs / 1000));
    });
}

// Defined here because the header only forward-declares QLockFile, and unique_ptr needs the
// complete type to delete it.
FiscalExchange::~FiscalExchange() = default;

// The user id keeps users of one folder apart: user 7 has input7.txt, input7.k77 and input7.lock.
QString FiscalExchange::requestPath() const { return QDir(m_folder).filePath(QStringLiteral("input%1.txt").arg(m_userId)); }
QString FiscalExchange::replyPath() const { return QDir(m_folder).filePath(QStringLiteral("input%1.k77").arg(m_userId)); }

QString FiscalExchange::retryText(int errorCode)
{
    return QStringLiteral("Παρουσιάστηκε σφάλμα στη σήμανση \rΘα εκτελεστεί επανεκτύπωση...  Error: ") + QString::number(errorCode);
}

QString FiscalExchange::noReplyText(int seconds)
{
    return QStringLiteral("Ο φορολογικός μηχανισμός δεν απάντησε μέσα σε %1 δευτερόλεπτα.\rΤο παραστατικό δεν σημάνθηκε και δεν εκτυπώθηκε.")
        .arg(seconds);
}

QString FiscalExchange::deviceErrorText(int errorCode, int attempts)
{
    return QStringLiteral("Ο φορολογικός μηχανισμός απάντησε με σφάλμα %1 σε %2 προσπάθειες.\rΤο παραστατικό δεν σημάνθηκε και δεν εκτυπώθηκε.")
        .arg(errorCode)
        .arg(attempts);
}

QString FiscalExchange::busyText()
{
    return QStringLiteral("Εκτελείται ήδη σήμανση παραστατικού για τον χρήστη αυτόν.\rΠεριμένετε να ολοκληρωθεί και προσπαθήστε ξανά.");
}

void FiscalExchange::start(const QStringList &lines)
{
    if (m_running) {
        // The running exchange goes on; only this request is refused.
        m_message = busyText();
        Q_EMIT finished(Outcome::Busy);
        return;
    }
    m_lines = lines;
    m_signature.clear();
    m_message.clear();
    m_errorCode = 0;
    m_attempts = 0;
    m_running = true;
    // One exchange per user and folder, across the programs that share the folder too.
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral("input%1.lock").arg(m_userId)));
    // Zero turns off ageing of the lock. With the defaults three attempts of 60 s can hold it for
    // minutes, well beyond the 30 s after which QLockFile would otherwise take it for stale.
    m_lock->setStaleLockTime(0);
    // Does not wait. LockFailedError means somebody else holds the lock; other errors, such as a
    // folder that cannot be written, become Failed with an empty message, for which the caller
    // supplies the text.
    if (!m_lock->tryLock(0)) {
        const bool held = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        finish(held ? Outcome::Busy : Outcome::Failed, held ? busyText() : QString());
        return;
    }
    attempt();
}

void FiscalExchange::attempt()
{
    ++m_attempts;
    // Cleared for each attempt, otherwise check() would ignore the reply to a repeated request.
    m_replySeen = false;
    // A reply left from an earlier request must not answer this one.
    if (QFileInfo::exists(replyPath()) && !QFile::remove(replyPath())) {
        finish(Outcome::Failed, QString());
        return;
    }
    QByteArray bytes;
    for (const QString &l : m_lines)
        bytes += TextCodec::encode(l, Codepage::Windows1253) + "\r\n";
    // Written whole under another name and renamed, so the driver never reads half a document.
    QSaveFile request(requestPath());
    if (!request.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || request.write(bytes) != bytes.size() || !request.commit()) {
        finish(Outcome::Failed, QString());
        return;
    }
    // On a repeat the folder is still watched, since only finish() removes it. A reply that lands
    // before the watch is set is caught by the poll.
    if (!m_watcher.directories().contains(m_folder))
        m_watcher.addPath(m_folder);
    m_poll.start(pollMs);
    // Restarts with every attempt, so the whole exchange may last up to maxAttempts times
    // timeoutMs.
    m_deadline.start(timeoutMs);
}

void FiscalExchange::check()
{
    if (!m_running || m_replySeen || !QFileInfo::exists(replyPath()))
        return;
    // Set before the delay so that further folder changes do not restart the settling timer.
    m_replySeen = true;
    m_poll.stop();
    m_settle.start(settleMs);
}

void FiscalExchange::readReply()
{
    if (!m_running)
        return;
    QFile reply(replyPath());
    const bool opened = reply.open(QIODevice::ReadOnly);
    const QByteArray bytes = opened ? reply.readAll() : QByteArray();
    const bool readOk = opened && reply.error() == QFile::NoError;
    reply.close();
    // Removed whether or not it could be read, and after the close, because Windows does not
    // delete a file that is open in this way.
    QFile::remove(replyPath());
    if (!readOk) {
        finish(Outcome::Failed, QString());
        return;
    }
    // Splitting at LF leaves the CR, which the trim removes: "0", CR LF, "ABC", CR LF gives "0",
    // "ABC" and an empty last line, hence code 0 and signature ABC.
    QStringList lines = TextCodec::decode(bytes, Codepage::Windows1253).split(u'\n');
    for (QString &l : lines)
        l = l.trimmed();
    bool ok = false;
    const int code = lines.value(0).toInt(&ok);
    // An empty reply ends here too: its first line is empty and does not convert, so it is not
    // taken for code 0.
    if (!ok) {
        finish(Outcome::Failed, QString());
        return;
    }
    m_errorCode = code;
    m_signature = lines.value(1);
    if (code != 0) {
        m_signature.clear(); // only a signed reply carries a signature worth keeping
        // m_attempts already counts the attempt just answered, so with a limit of 3 the third
        // error ends the exchange.
        if (m_attempts >= maxAttempts) {
            finish(Outcome::DeviceError, deviceErrorText(code, m_attempts));
            return;
        }
        // notify is the caller's code and may delete this object or end the exchange. self must be
        // tested before m_running, which is read through this. While notify runs m_replySeen is
        // still true, so the old deadline cannot end the exchange.
        QPointer<FiscalExchange> self(this);
        if (notify)
            notify(retryText(code));
        if (self && m_running)
            attempt();
        return;
    }
    if (m_signature.isEmpty())
        finish(Outcome::NoSignature, noSignatureText());
    else
        finish(Outcome::Signed, QString());
}

void FiscalExchange::finish(Outcome outcome, const QString &message)
{
    m_poll.stop();
    m_deadline.stop();
    m_settle.stop();
    // Empty when the exchange failed before the watch was set; removePaths() warns about an empty
    // list.
    if (!m_watcher.directories().isEmpty())
        m_watcher.removePaths(m_watcher.directories());
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
    m_running = false;
    m_outcome = outcome;
    m_message = message;
    // Emitted last: the lock is free, m_running is false and the outcome is stored, so a slot can
    // read the result or start again.
    Q_EMIT finished(outcome);
}

FiscalExchange::Outcome FiscalExchange::wait()
{
    // start() may have finished already, with its signal emitted before the loop exists; entering
    // the loop then would wait for a signal that does not come.
    if (!m_running)
        return m_outcome;
    QEventLoop loop;
    connect(this, &FiscalExchange::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return m_outcome;
}

// Setup gaps (no folder parameter, no such folder, no template) return early with the default
// outcome Failed and a message, before an exchange is created. Database exceptions pass through to
// the caller.
FiscalSigning signVoucher(Database &db, const Session &session, qint64 voucherId, const std::function<void(const QString &)> &notify,
                          const FiscalOptions &options)
{
    FiscalSigning result;
    const ProcResult p = proc::SelectParameter(db, {.User_id = session.User_ID, .Parameter_Code = QStringLiteral("FHM_Directory")});
    const QString folder = p.output(QStringLiteral("@Value1")).toString().trimmed();
    if (folder.isEmpty()) {
        result.message = QStringLiteral("Η παράμετρος FHM_Directory δεν έχει οριστεί σωστά.");
        return result;
    }
    if (!QFileInfo(folder).isDir()) {
        result.message = QStringLiteral("Δεν υπάρχει ο φάκελος :    ") + folder;
        return result;
    }
    // The device's layout is always the text template 1.
    const printing::PrintTemplate tpl = printing::loadTemplate(db, 1);
    if (tpl.id == 0) {
        result.message = QStringLiteral("Δεν βρέθηκε η φόρμα εκτύπωσης κειμένου 1 του φορολογικού μηχανισμού.");
        return result;
    }
    const ProcResult data = proc::VoucherGet4Print(db, {.User_id = session.User_ID, .Voucher_ID = voucherId});
    FiscalExchange exchange(folder, session.User_ID);
    // Set before run(), because the first attempt starts its timers and writes its request inside
    // it.
    exchange.timeoutMs = options.timeoutMs;
    exchange.settleMs = options.settleMs;
    exchange.maxAttempts = options.maxAttempts;
    exchange.notify = notify;
    result.outcome = exchange.run(printing::render(tpl, data.resultSet(0)));
    result.message = exchange.message();
    if (result.outcome == FiscalExchange::Outcome::Signed) {
        result.signature = exchange.signature();
        proc::VoucherUpdate_FHM_Code(db, {.User_id = session.User_ID, .Voucher_ID = voucherId, .FHM_Code = result.signature});
    }
    return result;
}

} // namespace kovira::print
