#pragma once

// The user's SMS queue as the mass-SMS window works it: the three lists, the send walk
// through a gateway (one request at a time, each reply stored before the next row), the
// delivery check, and the central record of every message the shared gateway accepted.

#include "crm/model/SmsGateway.h"
#include "crm/model/SmsText.h"
#include "database/Procedure.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace kovira {
class Database;
}

namespace kovira::crm {

// The list of one state: "Pending", "Send" or "NotSend"; the pending list carries every
// column a personalisation field may name.
ResultSet smsQueueRows(Database &db, qint64 userId, const QString &status);
// The personalisation fields with their ending rules, in the tables' order. Throws DbError
// when a field names a column outside smsFieldColumns().
QList<SmsField> smsFields(Database &db);

// The company's account in the central SMS database: the id of the one account whose code
// is `smsCode`; nullopt when none (or the id is not positive).
std::optional<qint64> smsCentralAccount(Database &central, const QString &smsCode);
// Creates the central tables (Customers, SMS) where they are missing.
void createSmsCentralSchema(Database &central);

struct SmsRunSettings {
    qint64 userId = 0;
    QString username;        // the trace file's name
    QString sender;          // the company's SMS sender name
    QString defaultPrefix;   // for a recipient without a country code
    std::optional<QDateTime> scheduled;
    bool trace = false;      // the request lines, password masked, into the user's trace file
    Database *central = nullptr;
    qint64 centralAccount = 0;
};

struct SmsRunResult {
    int total = 0;
    int accepted = 0;
    int wrongNumbers = 0;
    int failed = 0;
    QString error; // the walk stopped: the row and the cause
    bool stopped() const { return !error.isEmpty(); }
};

// Called after each row with the rows done and the total; the window keeps itself usable
// here. Returning false stops the walk before the next row.
using SmsProgress = std::function<bool(int done, int total)>;

// Sends every pending row without a message id through `gateway`. Refuses a user without
// the window's send right, and an endpoint that is not https, before any send. A transport failure ends the walk: that row stays pending
// without an id, earlier rows keep what their replies gave.
SmsRunResult sendSmsQueue(Database &db, const SmsGateway &gateway, const SmsRunSettings &settings, const SmsProgress &progress = {});

// Asks the shared gateway for the delivery state of every pending row that was sent and
// stores it. With the own-account gateway chosen (`sharedChosen` false) nothing is asked and
// nothing changes.
SmsRunResult checkSmsQueue(Database &db, const SharedSmsGateway &gateway, bool sharedChosen, qint64 userId,
                           const SmsProgress &progress = {});

} // namespace kovira::crm
