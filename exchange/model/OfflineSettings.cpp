/*
 * Moves the settings of Offline.ini between the file and a struct of plain texts. Loading keeps
 * numbers and dates as text; save checks the two whole-number fields before it touches the file.
 * Both save and writeLatestSync load the existing file first and then change keys in it, so the
 * rest of its content is carried along.
 */
#include "exchange/model/OfflineSettings.h"

#include "core/types/IniFile.h"

#include <QFileInfo>

namespace kovira::exchange {

namespace {
const QString offlineDb = QStringLiteral("Offline DB");
const QString onlineDb = QStringLiteral("Online DB");
const QString sync = QStringLiteral("Sync");

// Blanks around the number and a minus sign are accepted, so " 7 " and "-7" pass; an empty text,
// "7.5" or a value beyond 64 bits does not.
bool wholeNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}
} // namespace

bool OfflineSettings::load(const QString &path)
{
    *this = OfflineSettings();
    if (!QFileInfo::exists(path))
        return false;
    IniFile ini;
    if (!ini.load(path))
        return false;
    offlineServer = ini.value(offlineDb, u"offlineServer");
    offlineDatabase = ini.value(offlineDb, u"offlineDatabase");
    linkedServer = ini.value(offlineDb, u"offlineLinkedOnlineServer");
    syncEveryDays = ini.value(offlineDb, u"offlineSyncEvery#Days");
    latestSync = ini.value(offlineDb, u"offlineLatestSync");
    onlineServer = ini.value(onlineDb, u"onlineServer");
    onlineDatabase = ini.value(onlineDb, u"onlineDatabase");
    checkIntervalMin = ini.value(onlineDb, u"onlineCheckIntervalMin");
    vouchersFlag = ini.value(sync, u"Vouchers", QStringLiteral("0"));
    transactionsFlag = ini.value(sync, u"CustomersTransactions", QStringLiteral("0"));
    // Whatever the lookup gave back, a blank mark ends up as "0", so readers of the struct never
    // meet an empty flag after a load.
    if (vouchersFlag.trimmed().isEmpty())
        vouchersFlag = QStringLiteral("0");
    if (transactionsFlag.trimmed().isEmpty())
        transactionsFlag = QStringLiteral("0");
    return true;
}

bool OfflineSettings::save(const QString &path, QString *error) const
{
    if (!wholeNumber(syncEveryDays)) {
        *error = QStringLiteral("Οι ημέρες συγχρονισμού πρέπει να είναι ακέραιος αριθμός.");
        return false;
    }
    if (!wholeNumber(checkIntervalMin)) {
        *error = QStringLiteral("Ο έλεγχος online (min) πρέπει να είναι ακέραιος αριθμός.");
        return false;
    }
    IniFile ini;
    // A path with no file yet starts from an empty IniFile. A file that exists but cannot be read
    // stops the save, because writing then would drop its other content.
    if (QFileInfo::exists(path) && !ini.load(path)) {
        *error = ini.errorString();
        return false;
    }
    // The struct's own flags are passed over here: they date from the load, and the file may have
    // been marked since then.
    const auto keepFlag = [&](const QString &key) {
        const QString now = ini.value(sync, key).trimmed();
        return now.isEmpty() ? QStringLiteral("0") : now;
    };
    const QString vouchers = keepFlag(QStringLiteral("Vouchers"));
    const QString transactions = keepFlag(QStringLiteral("CustomersTransactions"));
    ini.setValue(offlineDb, u"offlineServer", offlineServer.trimmed());
    ini.setValue(offlineDb, u"offlineDatabase", offlineDatabase.trimmed());
    ini.setValue(offlineDb, u"offlineLinkedOnlineServer", linkedServer.trimmed());
    // Parsing and printing again gives one spelling, so " 007 " is stored as 7.
    ini.setValue(offlineDb, u"offlineSyncEvery#Days", QString::number(syncEveryDays.trimmed().toLongLong()));
    ini.setValue(offlineDb, u"offlineLatestSync", dateText(QDate(2015, 1, 1)));
    ini.setValue(onlineDb, u"onlineServer", onlineServer.trimmed());
    ini.setValue(onlineDb, u"onlineDatabase", onlineDatabase.trimmed());
    ini.setValue(onlineDb, u"onlineCheckIntervalMin", QString::number(checkIntervalMin.trimmed().toLongLong()));
    ini.setValue(sync, u"Vouchers", vouchers);
    ini.setValue(sync, u"CustomersTransactions", transactions);
    // save() writes a temporary file beside it and renames it over the old one.
    if (!ini.save(path)) {
        *error = ini.errorString();
        return false;
    }
    return true;
}

// Day and month carry no leading zero: 5 March 2024 gives "5/3/2024".
QString OfflineSettings::dateText(const QDate &date) { return date.toString(QStringLiteral("d/M/yyyy")); }

bool OfflineSettings::writeLatestSync(const QString &path, const QDate &date)
{
    // No file is created here, since it would hold a date and none of the servers.
    if (!QFileInfo::exists(path))
        return false;
    IniFile ini;
    if (!ini.load(path))
        return false;
    ini.setValue(offlineDb, u"offlineLatestSync", dateText(date));
    return ini.save(path);
}

} // namespace kovira::exchange
