#pragma once

// The central record of sent SMS as the two history windows read it: the index over a
// range of at most seven days and the search by party and dates, both kept to the
// company's account; and the parties of chosen messages, for their queueing again.

#include "database/Procedure.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace kovira {
class Database;
class DataModule;
class Session;
} // namespace kovira

namespace kovira::crm {

// Connects the data module to the central SMS database and finds the company's account
// (its code read afresh from the company row), which it stores in the session. nullopt when
// the database cannot be reached or holds no account for the code.
std::optional<qint64> openSmsCentral(Database &db, Session &session, DataModule *module);

// The index's refusal of a range in Greek, or empty: both dates are needed and they may be
// at most 7 days apart (the 1st to the 8th is accepted).
QString smsIndexRangeProblem(const QDate &from, const QDate &to);

// The index rows, columns SMS_smsid, SMS_KoviraCustomer_Name, SMS_phone, SMS_text,
// SMS_status, SMS_Date, SMS_payed, SMS_HttpResponse, SMS_KoviraCustomer_id; both days
// included, newest first. Throws DbError with the range's refusal.
ResultSet smsIndexRows(Database &central, qint64 account, const QDate &from, const QDate &to);

struct SmsSearch {
    qint64 account = 0;
    QDate from, to;     // used when both are valid, both days included, no limit on the range
    qint64 customer = 0; // the party in the company's own database; 0: every party
};
// The search rows, columns SMS_Date, SMS_KoviraCustomer_Name, SMS_phone, SMS_text,
// SMS_HttpResponse, SMS_status, SMS_payed, SMS_KoviraCustomer_id, newest first.
ResultSet smsSearchRows(Database &central, const SmsSearch &search);

// The distinct positive party ids among `ids`, in their first order.
QStringList distinctSmsParties(const QList<QVariant> &ids);

} // namespace kovira::crm
