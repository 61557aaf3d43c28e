/*
 * Draws gift certificate codes from a replaceable source of random bytes and passes an issue's
 * progress to a listener. drawCode builds a code from two uniformBelow results, which come from
 * bytes of the source it is handed. The installed source is shared by the whole process behind a
 * mutex, while the progress callback is kept per thread, so an issue reports only to a listener
 * set on its own thread.
 */
#include "finance/procedures/GiftCertCodes.h"

#include "database/DbError.h"

#include <QMutex>
#include <QRegularExpression>

#include <openssl/rand.h>

#include <limits>

namespace kovira::giftcerts {

void SystemRandom::fill(unsigned char *out, int count)
{
    if (RAND_bytes(out, count) != 1)
        throw DbError(DbError::Kind::Procedure, QStringLiteral("Η γεννήτρια τυχαίων αριθμών δεν απάντησε· οι δωροεπιταγές δεν δημιουργήθηκαν."));
}

quint32 uniformBelow(RandomSource &source, quint32 n)
{
    // Values at or above the largest multiple of n would favour the low residues.
    const quint64 span = quint64(std::numeric_limits<quint32>::max()) + 1;
    // n must be above 0. For the 8999 numbers of a code half, 2^32 % 8999 is 5567, so the 5567
    // values from 4294961729 up are drawn again.
    const quint64 limit = span - span % n;
    for (;;) {
        unsigned char b[4];
        source.fill(b, 4);
        const quint64 v = quint64(b[0]) | quint64(b[1]) << 8 | quint64(b[2]) << 16 | quint64(b[3]) << 24;
        if (v < limit)
            return quint32(v % n);
    }
}

QString drawCode(RandomSource &source)
{
    constexpr quint32 count = kHighestNumber - kLowestNumber + 1;
    const quint32 first = kLowestNumber + uniformBelow(source, count);
    const quint32 second = kLowestNumber + uniformBelow(source, count);
    return QStringLiteral("%1-%2").arg(first).arg(second);
}

bool isIssuedCode(const QString &code)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})-([0-9]{4})$"));
    const QRegularExpressionMatch m = form.match(code);
    if (!m.hasMatch())
        return false;
    for (int i : {1, 2}) {
        const int n = m.captured(i).toInt();
        if (n < kLowestNumber || n > kHighestNumber)
            return false;
    }
    return true;
}

namespace {
QMutex sourceLock;
std::shared_ptr<RandomSource> &installed()
{
    static std::shared_ptr<RandomSource> s = std::make_shared<SystemRandom>();
    return s;
}
thread_local IssueProgress currentProgress;
} // namespace

void setRandomSource(std::shared_ptr<RandomSource> source)
{
    QMutexLocker lock(&sourceLock);
    installed() = source ? std::move(source) : std::make_shared<SystemRandom>();
}

std::shared_ptr<RandomSource> randomSource()
{
    // The caller gets its own shared pointer, so a source replaced during an issue stays alive
    // until that issue ends.
    QMutexLocker lock(&sourceLock);
    return installed();
}

// Scopes may nest on one thread; the destructor puts the outer callback back.
ScopedIssueProgress::ScopedIssueProgress(IssueProgress progress) : m_previous(std::move(currentProgress))
{
    currentProgress = std::move(progress);
}

ScopedIssueProgress::~ScopedIssueProgress() { currentProgress = std::move(m_previous); }

void reportIssueProgress(int done, int total)
{
    if (currentProgress)
        currentProgress(done, total);
}

} // namespace kovira::giftcerts
