/*
 * Turns the filled CRM search filters into one parameterised SELECT and reads its rows into a
 * result set. The run method works out the salesman lock first, then has the statement method
 * build the SQL text and fill the bind map, and passes both to the database together. Column names
 * come from two fixed tables here, one for texts matched from their start and one for the criteria
 * the condition builder renders by itself. The table aliases in those lists (c for the customer, a
 * for the activity) must be the ones the statement uses.
 */
#include "crm/model/CrmSearch.h"

#include "core/model/session/Session.h"
#include "crm/model/CrmLog.h"
#include "database/Database.h"
#include "database/Dialect.h"
#include "database/GreekFold.h"
#include "parties/procedures/CustomerCrm.h"

namespace kovira::crm {

namespace {
using criteria::Criterion;
using criteria::Shape;
using criteria::TextMatch;

// The texts matched from their start, every typed character literal.
const QList<QPair<const char *, const char *>> &prefixTexts()
{
    // Each pair is a control name and its column. The column is pasted into the SQL text, so it
    // has to stay a constant of the code; what the user types goes in as a bind.
    static const QList<QPair<const char *, const char *>> list{{filter::lastname, "c.Customer_LastName"},
                                                               {filter::firstname, "c.Customer_FirstName"},
                                                               {filter::zip, "c.Customer_ZipCode"},
                                                               {filter::address, "c.Customer_Address"},
                                                               {filter::city, "c.Customer_City"},
                                                               {filter::district, "c.Customer_District"}};
    return list;
}
} // namespace

// The order inside an entry is first control, second control, shape and column. Days entries name
// two controls, the from and the to date; the others have one control and nullptr. The a. columns
// are tested on the joined latest activities, so an older activity with a matching text does not
// bring its customer into the list.
const QList<Criterion> &crmCriteria()
{
    static const QList<Criterion> list{
        {filter::entryFrom, filter::entryTo, Shape::Days, "c.Customer_DateofEntry"},
        {filter::job, nullptr, Shape::Equals, "c.Customer_job_ID"},
        {filter::country, nullptr, Shape::Equals, "c.Customer_Country_ID"},
        {filter::group, nullptr, Shape::Equals, "c.customer_customergroup_id"},
        {filter::geocode, nullptr, Shape::Equals, "c.customer_geocode_id"},
        {filter::customerSalesman, nullptr, Shape::Equals, "c.customer_salesman_id"},
        {filter::dateFrom, filter::dateTo, Shape::Days, "a.CustomerCrmApp_Date"},
        {filter::nextFrom, filter::nextTo, Shape::Days, "a.CustomerCrmApp_NextAppDate"},
        {filter::type, nullptr, Shape::Equals, "a.CustomerCrmApp_CustomerCrmAppType_id"},
        {filter::nextType, nullptr, Shape::Equals, "a.CustomerCrmApp_NextAppType_id"},
        {filter::salesman, nullptr, Shape::Equals, "a.CustomerCrmApp_Salesman_id"},
        {filter::text, nullptr, Shape::Text, "a.CustomerCrmApp_Info", TextMatch::Contains},
        {filter::nextText, nullptr, Shape::Text, "a.CustomerCrmApp_NextApp_Info", TextMatch::Contains},
        {filter::cat1, nullptr, Shape::Equals, "a.CustomerCrmApp_CustomerCrmCat1_id"},
        {filter::cat2, nullptr, Shape::Equals, "a.CustomerCrmApp_CustomerCrmCat2_id"},
        {filter::cat3, nullptr, Shape::Equals, "a.CustomerCrmApp_CustomerCrmCat3_id"},
        {filter::cat4, nullptr, Shape::Equals, "a.CustomerCrmApp_CustomerCrmCat4_id"},
    };
    return list;
}

// Builds the WHERE part first, because the builder adds its own values to binds on the way, and
// then sets the finished condition into the SELECT. The text and the map belong together and must
// be executed as a pair.
QString CrmSearch::statement(const Dialect &dialect, qint64 company, const QString &shops, const criteria::Values &values, qint64 lockedSalesman,
                             QVariantMap &binds)
{
    // A copy, since the lock may have to replace the salesman the caller filled in. With a lock of
    // 7 and a box showing 3, the search runs for 7; with 0 the box keeps its value.
    criteria::Values given = values;
    if (lockedSalesman > 0)
        given.setId(QString::fromLatin1(filter::salesman), lockedSalesman);
    criteria::ConditionBuilder b(dialect, binds, QStringLiteral("cs"));
    for (const auto &[control, column] : prefixTexts()) {
        // Column and typed text are both folded, so the comparison is between like forms. The
        // doubled backslash is a single one in the SQL, which LIKE takes as its escape character.
        // An empty box adds no condition.
        const QString typed = given.text(QString::fromLatin1(control));
        if (!typed.isEmpty())
            b.add(QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(dialect.fold(QString::fromLatin1(column)), b.bind(likePrefix(greekFold(typed)))));
    }
    b.add(crmCriteria(), given);
    b.visibleShops(QStringLiteral("c.Customer_Shop_id"), shops);
    // The name co is used twice, in the latest-activity join and in the WHERE part, and this one
    // bind serves both.
    binds.insert(QStringLiteral("co"), company);
    // The activity join stands first because the joins after it read columns of a. They are LEFT
    // joins, so a row without a category, contact or salesman still appears, with nulls there.
    // Contacts and types are joined twice, for the activity and for the next one, and the second
    // title gets an alias to keep the names apart in the result.
    return QStringLiteral(
               "SELECT c.*, g.*, a.*, k1.*, k2.*, k3.*, k4.*, ct.CustomerCrmContact_Name, nc.CustomerCrmContact_Name AS NextContact,"
               " ty.CustomerCrmAppType_Title, nt.CustomerCrmAppType_Title AS NextAppType, sm.salesman_name AS Salesman_name"
               " FROM Customers c%1"
               " LEFT JOIN CustomersCrmCat1 k1 ON k1.CustomerCrmCat1_id = a.CustomerCrmApp_CustomerCrmCat1_id"
               " LEFT JOIN CustomersCrmCat2 k2 ON k2.CustomerCrmCat2_id = a.CustomerCrmApp_CustomerCrmCat2_id"
               " LEFT JOIN CustomersCrmCat3 k3 ON k3.CustomerCrmCat3_id = a.CustomerCrmApp_CustomerCrmCat3_id"
               " LEFT JOIN CustomersCrmCat4 k4 ON k4.CustomerCrmCat4_id = a.CustomerCrmApp_CustomerCrmCat4_id"
               " LEFT JOIN CustomersCrmContacts ct ON ct.CustomerCrmContact_id = a.CustomerCrmApp_CustomerCrmContact_id"
               " LEFT JOIN CustomersCrmContacts nc ON nc.CustomerCrmContact_id = a.CustomerCrmApp_NextContact_id"
               " LEFT JOIN CustomersCrmAppsTypes ty ON ty.CustomerCrmAppType_id = a.CustomerCrmApp_CustomerCrmAppType_id"
               " LEFT JOIN CustomersCrmAppsTypes nt ON nt.CustomerCrmAppType_id = a.CustomerCrmApp_NextAppType_id"
               " LEFT JOIN Salesmen sm ON sm.salesman_id = a.CustomerCrmApp_Salesman_id"
               " LEFT JOIN CustomersGroups g ON g.CustomerGroup_id = c.customer_customergroup_id"
               " WHERE c.Customer_id > 0 AND c.Customer_Company_ID = :co AND c.Customer_CustomerType = 1 AND %2")
        .arg(parties::crmLatestJoin(QStringLiteral("c"), QStringLiteral(":co"), QStringLiteral("a")), b.sql());
}

// The company and the visible shops come from the session and not from the filter values, so
// nothing filled in the form can widen them.
ResultSet CrmSearch::run(Database &db, const Session &session, const criteria::Values &values)
{
    const SalesmanLock lock = salesmanLock(db, session);
    QVariantMap binds;
    const QString sql = statement(db.dialect(), session.Company_ID, session.User_Shops2See_Ids, values, lock.locked ? lock.salesman : 0, binds);
    return ResultSet::fromQuery(db.exec(sql, binds));
}

} // namespace kovira::crm
