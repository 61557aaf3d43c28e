#pragma once

#include "app/model/background/Reachability.h"
#include "database/Database.h"

#include <QString>
#include <QThread>

namespace kovira::background {

// The short-lived workers of the main window. Each opens a connection of its own from the
// main connection's settings (one connection per thread), never touches the main
// window's objects, and hands its result to the main thread through queued signals:
// the thread object lives on the main thread, so a receiver there runs the slot in its
// own event loop. Start one with startWorker(), which frees it when it ends.
void startWorker(QThread *worker);

// Opens a worker's connection; SQLite files that are gone are not created.
std::unique_ptr<Database> openWorkerConnection(const ConnectionSettings &settings);

// Keep-alive: "SELECT '1'" on its own connection; nothing is reported, a failure ends it.
class TPingQueryThread : public QThread {
    Q_OBJECT
public:
    explicit TPingQueryThread(ConnectionSettings settings, QObject *parent = nullptr);

signals:
    void done(bool ok);

protected:
    void run() override;

private:
    ConnectionSettings m_settings;
};

// The internet indicator: one echo request to `DefaultPingCheck`.
class TCheckInternetConnectionThread : public QThread {
    Q_OBJECT
public:
    explicit TCheckInternetConnectionThread(QString host, PingOptions options = {}, QObject *parent = nullptr);

signals:
    void answered(bool reply, qint64 roundTripMs);
    void invalidHost();
    void failed(const QString &errorClass, const QString &message);

protected:
    void run() override;

private:
    QString m_host;
    PingOptions m_options;
};

// The news count on the news database, above the user's last read news id.
class TCheckNewsThread : public QThread {
    Q_OBJECT
public:
    TCheckNewsThread(ConnectionSettings main, ConnectionSettings news, int userId, QObject *parent = nullptr);

signals:
    void newsCount(qint64 count);
    void connectionFailed();

protected:
    void run() override;

private:
    ConnectionSettings m_main, m_news;
    int m_userId;
};

// The daily birthday count of the session's company.
class TBirthdayCheckThread : public QThread {
    Q_OBJECT
public:
    // `dateFormat`: the session's short date pattern (Qt notation), read on the main thread.
    TBirthdayCheckThread(ConnectionSettings settings, int companyId, int userId, QString dateFormat, QObject *parent = nullptr);

    // The count for one day, by the stored month-day of birth (an index look-up).
    static qint64 countBirthdays(Database &db, int companyId, const QDate &day);

signals:
    void birthdayCount(qint64 count);
    void skipped();

protected:
    void run() override;

private:
    ConnectionSettings m_settings;
    int m_companyId;
    int m_userId;
    QString m_dateFormat;
};

} // namespace kovira::background
