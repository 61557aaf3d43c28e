#pragma once

// The customer remarks of a company, headless: the open remarks (or all) with their latest
// comment's text, state and author, one remark's comment thread with the states' colours,
// the comments' writes and the remark's own edits (through the card's list writer).
#include "database/Procedure.h"

#include <QString>
#include <QVariantMap>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::crm {

namespace texts {
inline QString remarksCaption() { return QStringLiteral("Διαχείρηση Παρατηρήσεων"); }
inline QString deleteCommentQuestion() { return QStringLiteral("Είστε σίγουροι πως θέλετε να διαγράψετε αυτό το σχόλιο;"); }
inline QString stateDeleted() { return QStringLiteral("Η Κατάσταση διαγράφηκε με επιτυχία."); }
} // namespace texts

class RemarkBook {
public:
    RemarkBook(Database &db, const Session &session);

    // The remarks of the company's customers by menu and form; `all` includes the completed
    // (progress 100). Derived: CustomerComment_LatestText, _LatestType (the state's title),
    // _LatestUser (the author's last name), customer_lastname.
    ResultSet remarks(bool all) const;
    // One remark's comments by time (ties by id), with the state's title and colours and the
    // author's last name; none for a remark of another company.
    ResultSet thread(qint64 remarkId) const;

    // A new comment of the session user, now; its id, or 0 with the reason in *why.
    qint64 addComment(qint64 remarkId, const QString &text, qint64 typeId, QString *why = nullptr) const;
    // The session user's own comment rewritten.
    qint64 updateComment(qint64 commentId, qint64 remarkId, const QString &text, qint64 typeId, QString *why = nullptr) const;
    bool removeComment(qint64 commentId, QString *why = nullptr) const;
    // The remark's editable columns (as the customer card writes them).
    bool storeRemark(qint64 remarkId, qint64 customerId, const QVariantMap &values, QString *why = nullptr) const;

private:
    Database &m_db;
    const Session &m_session;
};

} // namespace kovira::crm
