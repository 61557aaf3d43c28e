#pragma once

// Offline.ini: where the local copy of the online database lives, how often it is refreshed,
// and the upload marks of work stored offline. Read and written through the byte-exact INI
// class, so lines the editor does not know stay as they are.

#include <QDate>
#include <QString>

namespace kovira::exchange {

struct OfflineSettings {
    QString offlineServer, offlineDatabase, linkedServer, syncEveryDays, latestSync;
    QString onlineServer, onlineDatabase, checkIntervalMin;
    QString vouchersFlag = QStringLiteral("0"), transactionsFlag = QStringLiteral("0");

    // Every field from the file; false (fields left empty, flags "0") when there is none.
    bool load(const QString &path);

    // The editor's store: the fields' texts, the refresh clock restarted ("1/1/2015") and the
    // upload marks as they stand in the file (a new file gets "0"): resetting them would hide
    // work that still waits for upload. The file is replaced whole or not at all. False with a
    // message for the user when a whole number is not one or the file cannot be written.
    bool save(const QString &path, QString *error) const;

    // The date the start-up compares with the interval, as the file writes it.
    static QString dateText(const QDate &date);
    // Writes the date of a clean refresh into an existing file; false when it cannot.
    static bool writeLatestSync(const QString &path, const QDate &date);
};

} // namespace kovira::exchange
