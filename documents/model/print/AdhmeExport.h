#pragma once

#include <QString>

namespace kovira {
class Database;
class Session;
}

namespace kovira::print {

// The hand-over of a stored document to a cash register with tax memory: the register's
// command text (VoucherGet4ADHMEPrint) written as one file into the folder its software
// reads, under the name the user's parameters give.
struct AdhmeResult {
    enum class Outcome {
        Written, // the file is in place and the document is marked printed
        Refused, // a parameter is missing or the export is switched off (message says which)
        Failed   // a write or database error: the system-error message
    };
    Outcome outcome = Outcome::Failed;
    QString message;
    QString path;
};

// folder + stem + (the user id when `insert` is "user_id") + suffix.
QString adhmeFileName(const QString &folder, const QString &stem, const QString &insert, const QString &suffix, qint64 userId);
// "1", "0", "True", "False" in any case; *ok false for anything else.
bool adhmeSwitch(const QString &text, bool *ok);

AdhmeResult exportAdhme(Database &db, const Session &session, qint64 voucherId, int type = 1);

} // namespace kovira::print
