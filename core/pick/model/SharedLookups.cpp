/*
 * Keeps one dataset for each shared list name, so that forms can bind to the same rows. The
 * constructor creates the datasets and gives them their SQL, bound to the session's company where
 * the query needs it, but reads nothing. open() runs one list and openAll() runs them in the order
 * of names(). The VAT regimes are the exception: their SQL is chosen in open(), from a region
 * parameter read from the database. When a table change is announced, the open lists that read
 * that table go through open() again.
 */
#include "core/pick/model/SharedLookups.h"

#include "core/model/session/Session.h"
#include "core/model/lists/ListChanges.h"
#include "database/Database.h"

namespace kovira {

namespace {
// The dynamic property under which a dataset carries its own SQL text, so the change handler can
// work out which tables the list reads.
constexpr char ListSqlProperty[] = "kovira_listSql";
} // namespace

namespace {
const QString VatRegimes = QStringLiteral("VatStates_kathestwta");
const QString ShopsStorages = QStringLiteral("shopsStorages");
} // namespace

// The order matters: openAll() follows it and stops at the first failure, so a list that fails
// keeps the ones after it from being opened. Each name given to set() in the constructor has to be
// in this list.
const QStringList &SharedLookups::names()
{
    static const QStringList list = {
        QStringLiteral("companies"),      VatRegimes,
        QStringLiteral("WhyMoves"),       QStringLiteral("vatstates_query"),
        QStringLiteral("shipmentways_query"), QStringLiteral("paymentways_query"),
        QStringLiteral("salesmen_query"), QStringLiteral("measures_query"),
        ShopsStorages,                    QStringLiteral("shopsStorages2transfer"),
        QStringLiteral("Branches"),       QStringLiteral("Systhse"),
        QStringLiteral("Currencies"),     QStringLiteral("VatExcludes"),
        QStringLiteral("Insurances"),     QStringLiteral("CustomersGroups"),
        QStringLiteral("Users"),
    };
    return list;
}

SharedLookups::SharedLookups(Database &db, const Session &session, QObject *parent) : QObject(parent)
{
    // The datasets are children of this object and are destroyed with it; m_lists holds plain
    // pointers to them. They start without SQL.
    auto make = [&](const QString &name) {
        auto *d = new LookupDataset(&db, QString(), {}, this);
        d->setObjectName(name);
        m_lists.insert(name, d);
        return d;
    };
    for (const QString &name : names())
        make(name);

    // The company is copied once. A later change of the session's company does not reach these
    // queries, so it takes a new SharedLookups.
    const qint64 company = session.Company_ID;
    const Binds byCompany = {{QStringLiteral("company"), company}};
    // The name must already have a dataset, since the looked-up pointer is used without a test.
    // SQL and property are set together so that the change handler judges the same text the
    // dataset runs. VatRegimes is not set here because its text is not known until open().
    auto set = [&](const QString &name, const QString &sql, const Binds &binds = {}) {
        m_lists.value(name)->setSql(sql, binds);
        m_lists.value(name)->setProperty(ListSqlProperty, sql); // the tables it reads
    };

    set(QStringLiteral("companies"), QStringLiteral("SELECT company_name, company_title FROM Companies WHERE company_id = :company"),
        byCompany);
    set(QStringLiteral("WhyMoves"), QStringLiteral("SELECT * FROM WhyMoves"));
    set(QStringLiteral("vatstates_query"),
        QStringLiteral("SELECT * FROM vatstates WHERE vatstate_company_id = :company AND vatstate_type IN (0, 1)"), byCompany);
    set(QStringLiteral("shipmentways_query"), QStringLiteral("SELECT * FROM shipmentways WHERE shipmentway_company_id = :company"),
        byCompany);
    set(QStringLiteral("paymentways_query"), QStringLiteral("SELECT * FROM paymentways WHERE paymentway_company_id = :company"),
        byCompany);
    // The salesmen of the user's own shop first, each group in Salesman_order.
    set(QStringLiteral("salesmen_query"),
        QStringLiteral("SELECT * FROM salesmen WHERE salesman_company_id = :company"
                       " AND (Salesman_shop_id = :shop OR Salesman_shop_id <> :shop2)"
                       " ORDER BY CASE WHEN Salesman_shop_id = :shop3 THEN 0 ELSE 1 END, Salesman_order"),
        {{QStringLiteral("company"), company},
         {QStringLiteral("shop"), session.User_Shop_Id.toLongLong()},
         {QStringLiteral("shop2"), session.User_Shop_Id.toLongLong()},
         {QStringLiteral("shop3"), session.User_Shop_Id.toLongLong()}});
    set(QStringLiteral("measures_query"), QStringLiteral("SELECT * FROM measures WHERE measure_company_id = :company"), byCompany);
    // The storages of the visible shops; the list is bound, never spliced, and a list that
    // is empty or not digits and commas shows no storage.
    const QString visible = session.User_Shops2See_Ids.trimmed();
    // A list such as "3,7" is bound as one text under :ids, and the dialect's list source turns it
    // into rows for the IN. The other branch is still a valid query on the same table, so the list
    // opens with its usual columns and no rows. shopsStorages2transfer below ignores this
    // restriction and takes the storages of the whole company.
    if (!visible.isEmpty() && IdList::isValid(visible))
        set(ShopsStorages,
            QStringLiteral("SELECT * FROM ShopsStorages WHERE storage_Company_ID = :company AND storage_shop_id IN (SELECT id FROM ")
                + db.dialect().idListSource(QStringLiteral(":ids")) + QStringLiteral(") ORDER BY storage_ID"),
            {{QStringLiteral("company"), company}, {QStringLiteral("ids"), visible}});
    else
        set(ShopsStorages, QStringLiteral("SELECT * FROM ShopsStorages WHERE 1 = 0"));
    set(QStringLiteral("shopsStorages2transfer"),
        QStringLiteral("SELECT * FROM ShopsStorages WHERE storage_Company_ID = :company ORDER BY storage_ID"), byCompany);
    set(QStringLiteral("Branches"), QStringLiteral("SELECT * FROM Branches"));
    set(QStringLiteral("Systhse"), QStringLiteral("SELECT DISTINCT Customer_systhse AS Customer_systhse FROM Customers"));
    set(QStringLiteral("Currencies"), QStringLiteral("SELECT * FROM Currencies"));
    set(QStringLiteral("VatExcludes"), QStringLiteral("SELECT * FROM VatExcludes"));
    set(QStringLiteral("Insurances"), QStringLiteral("SELECT Insurance_id, Insurance_title FROM Insurances"));
    set(QStringLiteral("CustomersGroups"), QStringLiteral("SELECT CustomerGroup_id, CustomerGroup_title FROM CustomersGroups"));
    // Users of the session's company only.
    set(QStringLiteral("Users"),
        QStringLiteral("SELECT Security_User_id, Security_User_Username FROM Security_Users"
                       " WHERE Security_User_Company_ID = :company ORDER BY Security_User_id"),
        byCompany);
    // open() needs both members for the region query, so they must be set before a list is opened.
    m_db = &db;
    m_company = company;
    // A list whose table was written elsewhere is read again: every form bound to it sees
    // the new rows.
    connect(&ListChanges::instance(), &ListChanges::changed, this, [this](const QString &table) {
        // The loop goes on after a match because several lists can read one table: ShopsStorages
        // feeds both shopsStorages and shopsStorages2transfer. open() adds and removes no entries,
        // so the iterator stays valid.
        for (auto it = m_lists.constBegin(); it != m_lists.constEnd(); ++it) {
            // A list that has not been opened is skipped, as it has no stale rows and its first
            // open() will read the current ones.
            if (!it.value()->isOpen() || !ListChanges::reads(it.value()->property(ListSqlProperty).toString(), table))
                continue;
            // The exception is caught for each list separately, so a failure in one does not keep
            // the others from being refreshed.
            try {
                open(it.key());
            } catch (const DbError &) {
                // The list keeps its rows; a double-click reads it again.
            }
        }
    });
}

void SharedLookups::open(const QString &name)
{
    // Names are matched in their exact spelling. An unknown one throws instead of being ignored.
    LookupDataset *d = m_lists.value(name);
    if (!d)
        throw DbError(DbError::Kind::Statement, QStringLiteral("Άγνωστη λίστα: ") + name);
    // The region is queried at each open, so a changed parameter takes effect the next time this
    // list is read. Among several matching rows the one with the lowest parameter_id counts.
    if (name == VatRegimes) {
        // The regimes depend on the region of the installation: Greek or English titles.
        const QString region = m_db->scalar(QStringLiteral("SELECT parameter_Value1 FROM Parameters WHERE parameter_code LIKE 'Region'"
                                                           " AND parameter_company_id = :company ORDER BY parameter_id")
                                                + m_db->dialect().limit(1),
                                            {{QStringLiteral("company"), m_company}})
                                   .toString()
                                   .trimmed();
        // The row follows the region and the column follows the id: the three titles belong to the
        // ids 3, 8 and 10 in that order. Region "2" picks row 1 and so gives 3 REGULAR, 8
        // DECREASED and 10 ZERO.
        const char *titles[2][3] = {{"ΚΑΝΟΝΙΚΟΣ", "ΜΕΙΩΜΕΝΟΣ", "ΑΠΑΛΛΑΣΣΟΜΕΝΟΣ"}, {"REGULAR", "DECREASED", "ZERO"}};
        int set = region == QLatin1String("1") ? 0 : region == QLatin1String("2") ? 1 : -1;
        // A missing parameter or another region ends here, before setSql, so the dataset keeps the
        // SQL it had.
        if (set < 0)
            throw DbError(DbError::Kind::Statement, QStringLiteral("no result set for region '%1'").arg(region));
        d->setSql(QStringLiteral("SELECT 3 AS Vatstate_id, :t1 AS vatstate_title UNION ALL SELECT 8, :t2 UNION ALL SELECT 10, :t3"),
                  {{QStringLiteral("t1"), QString::fromUtf8(titles[set][0])},
                   {QStringLiteral("t2"), QString::fromUtf8(titles[set][1])},
                   {QStringLiteral("t3"), QString::fromUtf8(titles[set][2])}});
    }
    // The same call serves the first read and later ones, so open() can be repeated on a list that
    // is already open.
    d->reopen();
}

// An empty result means that every list was opened. Otherwise the text describes the first
// failure; the lists before it stay open and the later ones are not tried.
QString SharedLookups::openAll()
{
    for (const QString &name : names()) {
        try {
            open(name);
        } catch (const DbError &e) {
            return QStringLiteral("Init_AllQueries failed DbError ") + e.message();
        } catch (const std::exception &e) {
            return QStringLiteral("Init_AllQueries failed Exception ") + QString::fromUtf8(e.what());
        }
    }
    return {};
}

} // namespace kovira
