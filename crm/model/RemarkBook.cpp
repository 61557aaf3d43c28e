/*
 * Lists the customer remarks of the session's company with their comment threads, and passes
 * changes on to procedures. The two reads return whole result sets, which keep the column names of
 * the SQL, so renaming an alias there changes what callers must ask for. Comment writes hand their
 * procedure call to writeOutcome() as a lambda, while storeRemark() turns a DbError into a message
 * itself.
 */
#include "crm/model/RemarkBook.h"

#include "core/model/session/Session.h"
#include "crm/model/CrmLog.h"
#include "crm/procedures/CrmProcedures.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "parties/procedures/CustomerListProcedures.h"

namespace kovira::crm {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
// Turns "nothing chosen" (0 or less) into a database null instead of a reference to a row with id
// 0.
QVariant idOrNull(qint64 id) { return id > 0 ? QVariant(id) : QVariant(); }

} // namespace

// Both arguments are kept as references, so the database and the session must outlive the book.
RemarkBook::RemarkBook(Database &db, const Session &session) : m_db(db), m_session(session) {}

ResultSet RemarkBook::remarks(bool all) const
{
    // The subquery picks one comment id per remark, the newest by time and then by id: of comments
    // 7 and 9 written at the same moment, 9 wins. Joining on that id keeps each remark to a single
    // row, and a remark without comments stays in with null Latest columns. COALESCE counts a null
    // progress as 0; without it, NULL <> 100 would not be true and those remarks would drop out of
    // the open list.
    return ResultSet::fromQuery(m_db.exec(
        s("SELECT r.*, c.Customer_Lastname AS customer_lastname, ld.CustomerCommentDetail_Text AS CustomerComment_LatestText,"
          " lt.CustomerCommentType_Title AS CustomerComment_LatestType, lu.Security_User_lastname AS CustomerComment_LatestUser"
          " FROM CustomersComments r JOIN Customers c ON c.Customer_id = r.CustomerComment_Customer_id"
          " LEFT JOIN CustomersCommentsDetails ld ON ld.CustomerCommentDetail_id = (SELECT d.CustomerCommentDetail_id FROM CustomersCommentsDetails d"
          "   WHERE d.CustomerCommentDetail_CustomerComment_id = r.CustomerComment_id"
          "   ORDER BY d.CustomerCommentDetail_DateTime DESC, d.CustomerCommentDetail_id DESC LIMIT 1)"
          " LEFT JOIN CustomersCommentsTypes lt ON lt.CustomerCommentType_id = ld.CustomerCommentDetail_CustomersTypes_id"
          " LEFT JOIN Security_Users lu ON lu.Security_User_id = ld.CustomerCommentDetail_User_id"
          " WHERE c.Customer_Company_ID = :co%1"
          " ORDER BY r.CustomerComment_Menu, r.CustomerComment_Form, r.CustomerComment_id")
            .arg(all ? QString() : s(" AND COALESCE(r.CustomerComment_Progress, 0) <> 100")),
        {{s("co"), m_session.Company_ID}}));
}

ResultSet RemarkBook::thread(qint64 remarkId) const
{
    // A comment is tied to a company only through its remark and that remark's customer, hence the
    // two inner joins. Type and user are LEFT JOINs, so a comment survives the loss of either. The
    // order uses the same keys as the subquery in remarks(), reversed, so the last row here is the
    // comment shown there as the latest.
    return ResultSet::fromQuery(
        m_db.exec(s("SELECT d.*, t.CustomerCommentType_Title, t.CustomerCommentType_Color, t.CustomerCommentType_FontColor,"
                    " u.Security_User_lastname AS CustomerCommentDetail_UserName"
                    " FROM CustomersCommentsDetails d JOIN CustomersComments r ON r.CustomerComment_id = d.CustomerCommentDetail_CustomerComment_id"
                    " JOIN Customers c ON c.Customer_id = r.CustomerComment_Customer_id"
                    " LEFT JOIN CustomersCommentsTypes t ON t.CustomerCommentType_id = d.CustomerCommentDetail_CustomersTypes_id"
                    " LEFT JOIN Security_Users u ON u.Security_User_id = d.CustomerCommentDetail_User_id"
                    " WHERE d.CustomerCommentDetail_CustomerComment_id = :r AND c.Customer_Company_ID = :co"
                    " ORDER BY d.CustomerCommentDetail_DateTime, d.CustomerCommentDetail_id"),
                  {{s("r"), remarkId}, {s("co"), m_session.Company_ID}}));
}

qint64 RemarkBook::addComment(qint64 remarkId, const QString &text, qint64 typeId, QString *why) const
{
    // Comment id 0 stands for a new comment, so both paths share one procedure call.
    return updateComment(0, remarkId, text, typeId, why);
}

qint64 RemarkBook::updateComment(qint64 commentId, qint64 remarkId, const QString &text, qint64 typeId, QString *why) const
{
    // The user and company are taken from the session and not from the caller. A typeId of 0 or
    // less is stored as no type.
    return writeOutcome(
        [&] {
            return proc::CustomerCommentDetailStore(m_db, {.User_id = m_session.User_ID,
                                                           .Company_id = m_session.Company_ID,
                                                           .CustomerCommentDetail_id = commentId,
                                                           .CustomerComment_id = remarkId,
                                                           .Text = text,
                                                           .Type_id = idOrNull(typeId)});
        },
        why);
}

bool RemarkBook::removeComment(qint64 commentId, QString *why) const
{
    // Only an outcome of exactly 1 counts as deleted. The procedure is given the user and the
    // comment id, but no company.
    return writeOutcome([&] { return proc::CustomerCommentDetailDelete(m_db, {.User_id = m_session.User_ID, .CustomerCommentDetail_id = commentId}); },
                          why)
           == 1;
}

bool RemarkBook::storeRemark(qint64 remarkId, qint64 customerId, const QVariantMap &values, QString *why) const
{
    // Cleared first so that a reason left from an earlier call cannot be read as belonging to this
    // one.
    if (why)
        why->clear();
    try {
        // The list name "Comments" directs the customer card's general row writer to the remarks.
        // Its result is not looked at: true means that no DbError was thrown. Exceptions of other
        // types pass through to the caller.
        proc::StoreCustomerListRow(m_db, {.User_id = m_session.User_ID,
                                          .List = s("Comments"),
                                          .Customer_id = customerId,
                                          .Row_id = remarkId,
                                          .Values = values,
                                          .Generate = 0,
                                          .New_Row_id = {},
                                          .Generated = {}});
        return true;
    } catch (const DbError &e) {
        if (why)
            *why = e.message();
        return false;
    }
}

} // namespace kovira::crm
