/*
 * Reads and writes a customer's contact log: activities, contact persons, the choice lists behind
 * them and the customer record itself. Reads are scoped to the session's company, by a join to the
 * customer or a procedure parameter. Writes go through stored procedures, and for activities and
 * contacts one shared wrapper turns the return value or a database error into an id or a message.
 * A customer save takes the map loaded earlier, because the old code, the old tax number and
 * possibly the last name come from it. A new activity is prepared from the latest stored one and
 * written only when it is passed to the store call.
 */
#include "crm/model/CrmLog.h"

#include "core/model/session/Session.h"
#include "core/procedures/SessionProcedures.h"
#include "crm/procedures/CrmProcedures.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "parties/model/CustomerCard.h"
#include "parties/procedures/CustomerSearchDecl.h"
#include "parties/procedures/CustomerStore.h"
#include "parties/procedures/CustomerStoreDecl.h"

#include <QSqlQuery>

namespace kovira::crm {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// Zero and negative ids mean "not chosen" and are sent as NULL, so that no reference to a row 0 is
// stored.
QVariant idOrNull(qint64 id) { return id > 0 ? QVariant(id) : QVariant(); }
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }

} // namespace

// Lists 1 to 4 are the category tables; any other number gives the activity types. A table name
// cannot be a bound value, so the number is put into the text, and the range check limits it to
// the four tables. For list 2, each %1 becomes 2 and the query reads CustomersCrmCat2. Equal
// titles are ordered by id.
QList<QPair<QVariant, QString>> crmChoices(Database &db, int list)
{
    const QString sql = list >= 1 && list <= 4
                            ? QStringLiteral("SELECT CustomerCrmCat%1_id, CustomerCrmCat%1_Title FROM CustomersCrmCat%1 ORDER BY CustomerCrmCat%1_Title, CustomerCrmCat%1_id").arg(list)
                            : s("SELECT CustomerCrmAppType_id, CustomerCrmAppType_Title FROM CustomersCrmAppsTypes ORDER BY CustomerCrmAppType_Title, CustomerCrmAppType_id");
    QList<QPair<QVariant, QString>> out;
    QSqlQuery &q = db.exec(sql);
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    q.finish();
    return out;
}

// Colours by category id. Rows without a colour are left out, so a missing key means "no colour"
// and stays distinct from a stored 0. A list outside 1 to 4 gives an empty map without a query.
QHash<qint64, int> crmColours(Database &db, int list)
{
    QHash<qint64, int> out;
    if (list < 1 || list > 4)
        return out;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT CustomerCrmCat%1_id, CustomerCrmCat%1_Color FROM CustomersCrmCat%1 WHERE CustomerCrmCat%1_Color IS NOT NULL").arg(list));
    while (q.next())
        out.insert(q.value(0).toLongLong(), q.value(1).toInt());
    q.finish();
    return out;
}

// Runs a procedure call and reduces its result to one number: a positive return value is passed
// on, anything else becomes 0 with the reason in `why`. A DbError is caught here and its message
// used as the reason; other exceptions pass through. `why` may be null, and it is cleared first so
// that a text from an earlier attempt does not survive a success.
qint64 writeOutcome(const std::function<ProcResult()> &call, QString *why)
{
    if (why)
        why->clear();
    try {
        const ProcResult r = call();
        if (r.returnValue > 0)
            return r.returnValue;
        if (why)
            *why = refusalText(r.returnValue);
    } catch (const DbError &e) {
        if (why)
            *why = e.message();
    }
    return 0;
}

// An unlisted code that is zero or negative reads as "not found", so a failed write still has a
// text to show; an unlisted positive code is no refusal and gives an empty string.
QString refusalText(int code)
{
    switch (code) {
    case CrmNextBeforeDate: return texts::nextBeforeDate();
    case CrmForeignContact: return texts::foreignContact();
    case CrmNotFound: return texts::crmNotFound();
    case CrmNoDate: return texts::activityNoDate();
    case CrmInUse: return texts::contactInUse();
    case CrmNotAuthor: return texts::notAuthor();
    case CrmEmptyComment: return texts::emptyComment();
    default: return code > 0 ? QString() : texts::crmNotFound();
    }
}

// Finds the user's default salesman and whether the choice is fixed to that one. The lock is
// looked up only when there is a default salesman, since without one there is nobody to fix the
// choice to.
SalesmanLock salesmanLock(Database &db, const Session &session)
{
    auto parameter = [&](const char *code) {
        return proc::SelectParameter(db, {.User_id = session.User_ID, .Parameter_Code = s(code), .Company_id = session.Company_ID, .Value1 = {}, .Value2 = {}, .Value3 = {}})
            .output(s("@Value1"))
            .toString()
            .trimmed();
    };
    SalesmanLock lock;
    // An empty or non-numeric parameter converts to 0 and so counts as no default salesman.
    lock.salesman = parameter("DefaultSalesman_id").toLongLong();
    if (lock.salesman <= 0) {
        lock.salesman = 0;
        return lock;
    }
    // Only the exact text "0" locks. A missing or empty parameter, or any other value, leaves the
    // salesman open to change.
    lock.locked = parameter("UnlockCRMSalesman") == QLatin1String("0");
    return lock;
}

// Fills an activity from a row keyed by column name. The keys are case-sensitive and must be
// spelled as here, unlike the lower-cased keys that customer() returns. A missing or NULL column
// becomes id 0, an invalid date or an empty text, which idOrNull and dateOrNull turn back into
// NULL on storing.
CrmActivity CrmActivity::fromRow(const QVariantMap &row)
{
    auto id = [&](const char *f) { return row.value(s(f)).toLongLong(); };
    CrmActivity a;
    a.id = id("CustomerCrmApp_id");
    a.customerId = id("CustomerCrmApp_Customer_id");
    a.date = row.value(s("CustomerCrmApp_Date")).toDate();
    a.typeId = id("CustomerCrmApp_CustomerCrmAppType_id");
    a.contactId = id("CustomerCrmApp_CustomerCrmContact_id");
    a.salesmanId = id("CustomerCrmApp_Salesman_id");
    // The array counts from 0 and the columns from 1: cat[0] holds Cat1 and cat[3] holds Cat4.
    for (int i = 0; i < 4; ++i)
        a.cat[i] = row.value(QStringLiteral("CustomerCrmApp_CustomerCrmCat%1_id").arg(i + 1)).toLongLong();
    a.info = row.value(s("CustomerCrmApp_Info")).toString();
    a.nextDate = row.value(s("CustomerCrmApp_NextAppDate")).toDate();
    a.nextTypeId = id("CustomerCrmApp_NextAppType_id");
    a.nextContactId = id("CustomerCrmApp_NextContact_id");
    a.nextInfo = row.value(s("CustomerCrmApp_NextApp_Info")).toString();
    return a;
}

CrmLog::CrmLog(Database &db, const Session &session) : m_db(db), m_session(session) {}

// The customer's record as a map, or an empty map when the id is not positive, no row comes back
// or the database raises an error. Callers therefore test for emptiness rather than catch DbError.
QVariantMap CrmLog::customer(qint64 customerId) const
{
    QVariantMap row;
    if (customerId <= 0)
        return row;
    try {
        const ProcResult r = proc::SelectCustomer(m_db, {.Company_ID = m_session.Company_ID, .User_ID = m_session.User_ID, .Customer_ID = int(customerId),
                                                         .Customer_Type = 1, .Customer_SearchString = QString(), .Search_Type = 0,
                                                         .Page_Offset = 0, .Page_Size = 0});
        if (r.resultSets.isEmpty() || r.resultSets.constFirst().rowCount() == 0)
            return row;
        const ResultSet &rs = r.resultSets.constFirst();
        // Lower-cased names make the keys independent of how the procedure spells its columns;
        // storeCustomer() looks them up in this form.
        for (int c = 0; c < rs.columns.size(); ++c)
            row.insert(rs.columns.at(c).toLower(), rs.rows.constFirst().at(c));
    } catch (const DbError &) {
        row.clear(); // another company's id: no record
    }
    return row;
}

// Saves only the changed fields. `loaded` must be a map from customer(), with lower-case keys,
// while `changes` uses the store's own spelling such as Customer_Lastname. Returns an empty string
// on success, otherwise the text to show, whether the store refused or the database raised an
// error.
QString CrmLog::storeCustomer(qint64 customerId, const QVariantMap &loaded, const QVariantMap &changes) const
{
    QVariantMap values = changes;
    if (!values.contains(s("Customer_Lastname")))
        values.insert(s("Customer_Lastname"), loaded.value(s("customer_lastname"))); // the store asks for it
    try {
        const ProcResult r = proc::StoreCustomer(
            m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID, .Customer_id = int(customerId), .Customer_CustomerType = 1,
                   .Values = values, .OldCode = loaded.value(s("customer_code")).toString(), .OldAFM = loaded.value(s("customer_afm")).toString(),
                   .TakeCode = false, .TemporaryCode = QString(), .CodeForNewCustomer = 0, .UniqueAFMEnforced = m_session.UniqueAFMEnforced,
                   .UniqueAFMEnforcedPerShopGroup = m_session.UniqueAFMEnforcedPerShopGroup, .NewCustomerRequiredFields = QString(),
                   .StoreRecord = true, .Branches = {}, .Contacts = {}, .New_Customer_id = {}, .Customer_Code = {}, .Refusal_Field = {}});
        if (r.returnValue == parties::StoreOk)
            return {};
        return parties::storeRefusalMessage(r.returnValue, r.output(s("@Refusal_Field")).toString(), 1).bigText;
    } catch (const DbError &e) {
        return e.message();
    }
}

// A customer's activities, newest first. The join to Customers ties the result to the session's
// company, so another company's customer id gives no rows. The lookups are LEFT JOINs because
// category, type, contact and salesman may each be unset, and an inner join would drop such an
// activity. Types and contacts are joined twice, for the activity and for its follow-up, and the
// second title and name get aliases to keep the columns apart. Within one date the higher id comes
// first, and fresh() relies on that order.
ResultSet CrmLog::activities(qint64 customerId) const
{
    return ResultSet::fromQuery(m_db.exec(
        s("SELECT a.*, k1.CustomerCrmCat1_Title, k1.CustomerCrmCat1_Color, k2.CustomerCrmCat2_Title, k2.CustomerCrmCat2_Color,"
          " k3.CustomerCrmCat3_Title, k3.CustomerCrmCat3_Color, k4.CustomerCrmCat4_Title, k4.CustomerCrmCat4_Color,"
          " ty.CustomerCrmAppType_Title, nt.CustomerCrmAppType_Title AS NextAppType, ct.CustomerCrmContact_Name,"
          " nc.CustomerCrmContact_Name AS NextContact, sm.salesman_name"
          " FROM CustomersCrmApps a JOIN Customers c ON c.Customer_id = a.CustomerCrmApp_Customer_id"
          " LEFT JOIN CustomersCrmCat1 k1 ON k1.CustomerCrmCat1_id = a.CustomerCrmApp_CustomerCrmCat1_id"
          " LEFT JOIN CustomersCrmCat2 k2 ON k2.CustomerCrmCat2_id = a.CustomerCrmApp_CustomerCrmCat2_id"
          " LEFT JOIN CustomersCrmCat3 k3 ON k3.CustomerCrmCat3_id = a.CustomerCrmApp_CustomerCrmCat3_id"
          " LEFT JOIN CustomersCrmCat4 k4 ON k4.CustomerCrmCat4_id = a.CustomerCrmApp_CustomerCrmCat4_id"
          " LEFT JOIN CustomersCrmAppsTypes ty ON ty.CustomerCrmAppType_id = a.CustomerCrmApp_CustomerCrmAppType_id"
          " LEFT JOIN CustomersCrmAppsTypes nt ON nt.CustomerCrmAppType_id = a.CustomerCrmApp_NextAppType_id"
          " LEFT JOIN CustomersCrmContacts ct ON ct.CustomerCrmContact_id = a.CustomerCrmApp_CustomerCrmContact_id"
          " LEFT JOIN CustomersCrmContacts nc ON nc.CustomerCrmContact_id = a.CustomerCrmApp_NextContact_id"
          " LEFT JOIN Salesmen sm ON sm.salesman_id = a.CustomerCrmApp_Salesman_id"
          " WHERE a.CustomerCrmApp_Customer_id = :cu AND c.Customer_Company_ID = :co"
          " ORDER BY a.CustomerCrmApp_Date DESC, a.CustomerCrmApp_id DESC"),
        {{s("cu"), customerId}, {s("co"), m_session.Company_ID}}));
}

ResultSet CrmLog::contacts(qint64 customerId) const
{
    return ResultSet::fromQuery(m_db.exec(s("SELECT k.* FROM CustomersCrmContacts k JOIN Customers c ON c.Customer_id = k.CustomerCrmContact_Customer_id"
                                            " WHERE k.CustomerCrmContact_Customer_id = :cu AND c.Customer_Company_ID = :co ORDER BY k.CustomerCrmContact_id"),
                                          {{s("cu"), customerId}, {s("co"), m_session.Company_ID}}));
}

// Prepares a new activity without writing it: dated `today`, with the categories of the customer's
// latest activity and the user's default salesman.
CrmActivity CrmLog::fresh(qint64 customerId, const QDate &today) const
{
    CrmActivity a;
    a.customerId = customerId;
    a.date = today;
    const ResultSet latest = activities(customerId);
    // Row 0 is the latest activity, by the order of activities(). If its categories are 3, NULL,
    // 7, NULL, the new one starts with 3, 0, 7, 0, and store() sends the zeros as NULL again.
    if (latest.rowCount() > 0)
        for (int i = 0; i < 4; ++i)
            a.cat[i] = latest.value(0, QStringLiteral("CustomerCrmApp_CustomerCrmCat%1_id").arg(i + 1)).toLongLong();
    a.salesmanId = salesmanLock(m_db, m_session).salesman;
    return a;
}

// The activity's own id and the customer's id are passed unchanged, while unset references and
// dates go as NULL. The lambda captures by reference, which holds because writeOutcome() calls it
// before returning. The result is the procedure's positive value, or 0 with the reason in `why`.
qint64 CrmLog::store(const CrmActivity &a, QString *why) const
{
    return writeOutcome(
        [&] {
            return proc::CustomerCrmAppStore(m_db, {.User_id = m_session.User_ID,
                                                    .Company_id = m_session.Company_ID,
                                                    .CustomerCrmApp_id = a.id,
                                                    .Customer_id = a.customerId,
                                                    .Date = dateOrNull(a.date),
                                                    .AppType_id = idOrNull(a.typeId),
                                                    .Contact_id = idOrNull(a.contactId),
                                                    .Salesman_id = idOrNull(a.salesmanId),
                                                    .Cat1_id = idOrNull(a.cat[0]),
                                                    .Cat2_id = idOrNull(a.cat[1]),
                                                    .Cat3_id = idOrNull(a.cat[2]),
                                                    .Cat4_id = idOrNull(a.cat[3]),
                                                    .Info = a.info,
                                                    .NextAppDate = dateOrNull(a.nextDate),
                                                    .NextAppType_id = idOrNull(a.nextTypeId),
                                                    .NextContact_id = idOrNull(a.nextContactId),
                                                    .NextApp_Info = a.nextInfo});
        },
        why);
}

// Same outcome as for an activity: a positive value, or 0 with the reason in `why`. The texts are
// handed over as they are, with no trimming or check here.
qint64 CrmLog::store(const CrmContact &c, QString *why) const
{
    return writeOutcome(
        [&] {
            return proc::CustomerCrmContactStore(m_db, {.User_id = m_session.User_ID,
                                                        .Company_id = m_session.Company_ID,
                                                        .CustomerCrmContact_id = c.id,
                                                        .Customer_id = c.customerId,
                                                        .Name = c.name,
                                                        .Position = c.position,
                                                        .Phone1 = c.phone1,
                                                        .Phone2 = c.phone2,
                                                        .InsidePhone = c.insidePhone});
        },
        why);
}

// True only when the procedure returns exactly 1, so here the return value is a success mark and
// not an id as in store(). A refusal or a DbError arrives as 0 and gives false, with the text in
// `why`.
bool CrmLog::removeActivity(qint64 id, QString *why) const
{
    if (why)
        why->clear();
    return writeOutcome([&] { return proc::Delete_CustomerCrmApp(m_db, {.User_id = m_session.User_ID, .CustomerCrmApp_id = id}); }, why) == 1;
}

// Follows the same rule as removeActivity(): 1 means removed, and a refusal leaves its text in
// `why`.
bool CrmLog::removeContact(qint64 id, QString *why) const
{
    if (why)
        why->clear();
    return writeOutcome([&] { return proc::CustomerCrmContactDelete(m_db, {.User_id = m_session.User_ID, .CustomerCrmContact_id = id}); }, why) == 1;
}

} // namespace kovira::crm
