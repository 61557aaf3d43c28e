#pragma once

#include <QDate>
#include <QString>

#include <functional>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::background {

// The monthly notice of the company's own cheques that fell due in the previous month.
class ChequeNotice {
public:
    struct Hooks {
        std::function<void(const QString &)> inform;
        std::function<bool(const QString &)> ask; // true: Yes
        // The cheque search for the month: from its first to its last day.
        std::function<void(const QDate &from, const QDate &to)> openSearch;
        std::function<QDate()> today; // default: the server's date
    };
    enum class Outcome { NotAllowed, OutsideDays, AlreadyChecked, NoneFound, Declined, Opened };

    ChequeNotice(Database &db, const Session &session, Hooks hooks);

    // `CheckExpiredBills`: the parameter test, then the check.
    Outcome CheckExpiredBills();
    // `CheckUnpaidChecks` on the given day.
    Outcome CheckUnpaidChecks(const QDate &today);

    // Unpaid own cheques of the company expiring in the month of `month`.
    qint64 countUnpaid(const QDate &month);
    bool alreadyChecked(const QDate &month);
    void markChecked(const QDate &month);

private:
    Database &m_db;
    const Session &m_session;
    Hooks m_hooks;
};

} // namespace kovira::background
