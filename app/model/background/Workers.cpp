/*
 * Runs the slow background checks on threads of their own, so that the window does not wait for
 * them. A worker gets its settings as copies, does one check in run() and reports by signal. Those
 * that need the database open a connection inside run(), since a Qt SQL connection may be used
 * only in the thread that created it. Caught failures become a signal or are dropped silently,
 * depending on the check.
 */
#include "app/model/background/Workers.h"

#include "app/model/background/BackgroundPolls.h"
#include "app/model/background/BackgroundRules.h"

#include <QFileInfo>

namespace kovira::background {

// Takes a worker created with new that deletes itself after finishing, so a pointer kept by the
// caller must not be used after that. The connection is made before start(), so that even a very
// short run is cleaned up.
void startWorker(QThread *worker)
{
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

std::unique_ptr<Database> openWorkerConnection(const ConnectionSettings &settings)
{
    // SQLite by default creates a missing file on opening, which would turn a lost database into
    // an empty one; hence the test beforehand.
    if (settings.engine == Engine::SQLite && !QFileInfo::exists(settings.database))
        throw DbError(DbError::Kind::Connection, QStringLiteral("Δεν βρέθηκε η βάση δεδομένων %1.").arg(settings.database));
    return Database::open(settings);
}

TPingQueryThread::TPingQueryThread(ConnectionSettings settings, QObject *parent) : QThread(parent), m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("TPingQueryThread"));
}

// Emits done in either case: an exception leaves ok at false.
void TPingQueryThread::run()
{
    bool ok = false;
    try {
        auto db = openWorkerConnection(m_settings);
        ok = db->scalar(QStringLiteral("SELECT '1'")).toString() == QLatin1String("1");
    } catch (const std::exception &) {
    }
    emit done(ok);
}

TCheckInternetConnectionThread::TCheckInternetConnectionThread(QString host, PingOptions options, QObject *parent)
    : QThread(parent), m_host(std::move(host)), m_options(options)
{
    setObjectName(QStringLiteral("TCheckInternetConnectionThread"));
}

// Exactly one signal is emitted for each outcome; a missing answer is reported with a time of 0.
void TCheckInternetConnectionThread::run()
{
    const PingResult r = pingHost(m_host, m_options);
    switch (r.outcome) {
    case PingResult::Outcome::Reply:
        emit answered(true, r.roundTripMs);
        break;
    case PingResult::Outcome::NoReply:
        emit answered(false, 0);
        break;
    case PingResult::Outcome::InvalidHost:
        emit invalidHost();
        break;
    case PingResult::Outcome::Error:
        emit failed(r.errorClass, r.message);
        break;
    }
}

TCheckNewsThread::TCheckNewsThread(ConnectionSettings main, ConnectionSettings news, int userId, QObject *parent)
    : QThread(parent), m_main(std::move(main)), m_news(std::move(news)), m_userId(userId)
{
    setObjectName(QStringLiteral("TCheckNewsThread"));
}

// The news database is opened first because only its failure is reported, through
// connectionFailed. A later failure, on either database, ends the thread without a signal.
void TCheckNewsThread::run()
{
    std::unique_ptr<Database> news;
    try {
        news = openWorkerConnection(m_news);
    } catch (const std::exception &) {
        emit connectionFailed();
        return;
    }
    try {
        auto db = openWorkerConnection(m_main);
        const qint64 last = db->scalar(QStringLiteral("SELECT Security_User_LastNew_id FROM Security_Users WHERE Security_User_id = :u"),
                                       {{QStringLiteral("u"), m_userId}})
                                .toLongLong(); // null reads as 0
        // With a last seen id of 40 and news 41 and 42 the count is 2. The stored id is not moved
        // forward here, so the same items are counted again next time.
        const qint64 count = news->scalar(QStringLiteral("SELECT COUNT(*) FROM News WHERE new_id > :last"),
                                          {{QStringLiteral("last"), last}})
                                 .toLongLong();
        emit newsCount(count);
    } catch (const std::exception &) {
    }
}

TBirthdayCheckThread::TBirthdayCheckThread(ConnectionSettings settings, int companyId, int userId, QString dateFormat, QObject *parent)
    : QThread(parent), m_settings(std::move(settings)), m_companyId(companyId), m_userId(userId), m_dateFormat(std::move(dateFormat))
{
    setObjectName(QStringLiteral("TBirthdayCheckThread"));
}

// The day is matched as month * 100 + day: 7 March is 307. A birthday on 29 February (229) is
// therefore counted only on that date.
qint64 TBirthdayCheckThread::countBirthdays(Database &db, int companyId, const QDate &day)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) AS BirthdayCount FROM Customers"
                                    " WHERE Customer_Company_ID = :company AND Customer_BirthMonthDay = :md"),
                     {{QStringLiteral("company"), companyId}, {QStringLiteral("md"), day.month() * 100 + day.day()}})
        .toLongLong();
}

void TBirthdayCheckThread::run()
{
    try {
        auto db = openWorkerConnection(m_settings);
        // The server's date, so that workstations with different clocks agree on the day.
        const QDate today = serverToday(*db);
        const QString todayText = today.toString(m_dateFormat);
        const ParameterValue p = readParameter(*db, m_userId, m_companyId, QStringLiteral("CheckCustomerBirthdays"));
        // todayText serves twice: it is compared with Value3 here and stored there below, which is
        // what blocks a second check on the same day.
        if (!birthdayCheckAllowed(p.value1, p.value2, p.value3, m_userId, todayText)) {
            emit skipped();
            return;
        }
        // Counted before the date is stored, so a failed count leaves the day open for another
        // try. The result is emitted last; if the update fails, no signal comes.
        const qint64 count = countBirthdays(*db, m_companyId, today);
        // Once a day whoever logs in: the date goes into the company's system row.
        db->exec(QStringLiteral("UPDATE Parameters SET parameter_Value3 = :d"
                                " WHERE parameter_code = 'CheckCustomerBirthdays' AND parameter_company_id = :company"),
                 {{QStringLiteral("d"), todayText}, {QStringLiteral("company"), m_companyId}});
        emit birthdayCount(count);
    } catch (const std::exception &) {
    }
}

} // namespace kovira::background
