/*
 * Decides whether the acting user of a procedure call may run it, and keeps what it read for the
 * next decision. Declarations are collected by name at start-up; planOf turns one into the grant
 * keys that suffice and the parameter that holds the user, and grantsFor reads the user's own
 * keys, so the check is a set lookup. RightsCheck wraps a call and counts it, so that nested calls
 * skip the check. Plans, grants and counts are per thread, while one shared generation number
 * marks grants as stale across threads.
 */
#include "database/ProcedureRight.h"

#include "database/CompanyScope.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/Procedure.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <atomic>
#include <unordered_map>

namespace kovira {

namespace {

// A local static, because the registrars in other source files run in no fixed order and the first
// one must already find the table built.
QHash<QString, ProcedureRight> &declarations()
{
    static QHash<QString, ProcedureRight> all; // keyed by the lower-cased name, filled at start-up
    return all;
}

// Bumped whenever rights may have changed; a connection's grants read before are stale.
std::atomic<quint64> generation{1};

// What the check of a procedure's calls needs, found once per thread.
struct RightPlan {
    QString name;
    const ProcedureRight *right = nullptr;
    QString actingParam; // the declared name of the ActingUser parameter, empty when none
    QStringList keys;    // the grants that each suffice, as grantKey spells them
};

QString grantKey(int type, const QString &parent, const QString &component)
{
    // Both sides of a comparison go through here, which makes it case-insensitive. Type 1 ignores
    // the parent ("1|usersshow_btn"); any other type gives "2|customers_edit_form|store".
    return type == 1 ? QStringLiteral("1|") + component.toLower() : QStringLiteral("2|%1|%2").arg(parent.toLower(), component.toLower());
}

const RightPlan &planOf(const Procedure &proc)
{
    // Keyed by address, so the name is compared too in case another procedure now lives there.
    // References to map elements survive later insertions, so a returned plan stays usable.
    thread_local std::unordered_map<const Procedure *, RightPlan> plans;
    const auto it = plans.find(&proc);
    if (it != plans.end() && it->second.name == proc.name)
        return it->second;
    RightPlan plan;
    plan.name = proc.name;
    plan.right = procedureRight(proc.name);
    // Of two acting-user parameters (a target user and the one acting), the one named acting.
    if (const ProcedureScope *scope = procedureScope(proc.name))
        for (const ParamSpec &p : proc.params)
            if (scope->kinds.value(p.name.toLower(), IdKind::None) == IdKind::ActingUser
                && (plan.actingParam.isEmpty() || p.name.contains(QLatin1String("acting"), Qt::CaseInsensitive)))
                plan.actingParam = p.name;
    if (plan.right)
        plan.keys = grantKeys(*plan.right);
    return plans[&proc] = std::move(plan);
}

// The true grants of each user a connection has acted for, as grantKey spells them.
struct Grants {
    quint64 generation = 0;
    QHash<qint64, QSet<QString>> byUser;
};
thread_local std::unordered_map<const Database *, Grants> grantsOf;

const QSet<QString> &grantsFor(Database &db, qint64 user)
{
    Grants &g = grantsOf[&db];
    // Read before the query: if rights change while it runs, these grants keep the older number
    // and are read again next time. A new entry has 0 and the counter starts at 1, so first use is
    // stale as well.
    const quint64 now = generation.load(std::memory_order_acquire);
    if (g.generation != now) {
        g.byUser.clear();
        g.generation = now;
    }
    if (auto it = g.byUser.constFind(user); it != g.byUser.constEnd())
        return *it;
    QSet<QString> granted;
    // The LEFT JOIN keeps items that have no parent. Column 1 is the item and column 2 its parent,
    // the reverse of grantKey's order.
    QSqlQuery &q = db.exec(QStringLiteral("SELECT r.Security_Right_Type, r.Security_Right_component, p.Security_Right_component"
                                          " FROM Security_usersRights ur"
                                          " JOIN Security_Rights r ON r.Security_Right_id = ur.Security_UserRight_Right_id"
                                          " LEFT JOIN Security_Rights p ON p.Security_Right_id = r.Security_Right_Parent_id"
                                          " WHERE ur.Security_UserRight_User_id = :u AND ur.Security_UserRight_value = 1"),
                           {{QStringLiteral("u"), user}});
    while (q.next())
        granted.insert(grantKey(q.value(0).toInt(), q.value(2).toString(), q.value(1).toString()));
    q.finish();
    // A user without grants is kept as an empty set, so repeated refusals cost no further query.
    return g.byUser[user] = std::move(granted);
}

[[noreturn]] void refuse(const Procedure &proc)
{
    Q_UNUSED(proc);
    throw DbError(DbError::Kind::Procedure, rightRefusedMessage(), RightRefused);
}

} // namespace

QString rightRefusedMessage() { return QStringLiteral("Δεν έχετε πρόσβαση σε αυτή την λειτουργία."); }

void declareProcedureRight(const QString &procedure, ProcedureRight right) { declarations().insert(procedure.toLower(), std::move(right)); }

const ProcedureRight *procedureRight(const QString &procedure)
{
    const auto &all = declarations();
    auto it = all.constFind(procedure.toLower());
    return it == all.constEnd() ? nullptr : &*it;
}

QStringList proceduresWithRights() { return declarations().keys(); }

QStringList grantKeys(const ProcedureRight &right)
{
    // AnyUser leaves the list empty, so callers must handle that kind before they look for a key.
    QStringList keys;
    if (right.kind == ProcedureRight::Kind::Administrator)
        keys << grantKey(1, {}, QString::fromLatin1(AdministratorRightComponent));
    else if (right.kind == ProcedureRight::Kind::Action)
        for (const QString &action : right.actions)
            keys << grantKey(2, action.section(u'/', 0, 0), action.section(u'/', 1));
    return keys;
}

bool holdsRight(Database &db, qint64 user, const ProcedureRight &right)
{
    if (right.kind == ProcedureRight::Kind::AnyUser)
        return user > 0;
    if (user <= 0)
        return false;
    const QSet<QString> &granted = grantsFor(db, user);
    for (const QString &key : grantKeys(right))
        if (granted.contains(key))
            return true;
    return false;
}

void checkProcedureRight(Database &db, const Procedure &proc, const QVariantMap &values)
{
    const RightPlan &plan = planOf(proc);
    if (!plan.right || plan.right->kind == ProcedureRight::Kind::AnyUser)
        return;
    // A right is a user's: a procedure that names no acting user cannot hold one.
    if (plan.actingParam.isEmpty())
        refuse(proc);
    // A missing or null value converts to 0 and is refused below.
    const qint64 user = values.value(plan.actingParam).toLongLong();
    if (user <= 0)
        refuse(proc);
    const QSet<QString> &granted = grantsFor(db, user);
    for (const QString &key : plan.keys)
        if (granted.contains(key))
            return;
    refuse(proc);
}

bool changesRights(const Procedure &proc)
{
    const RightPlan &plan = planOf(proc);
    return plan.right && plan.right->kind == ProcedureRight::Kind::Administrator;
}

void rightsChanged() { generation.fetch_add(1, std::memory_order_acq_rel); }

// Without this, a new Database at the same address could find the old one's grants. It clears the
// calling thread's entry only.
void forgetRights(const Database *db) { grantsOf.erase(db); }

namespace {
thread_local std::unordered_map<const Database *, int> runningCalls;
} // namespace

RightsCheck::RightsCheck(Database &db, const Procedure &proc, const QVariantMap &values) : m_db(db)
{
    int &running = runningCalls[&db];
    if (running == 0) {
        try {
            checkProcedureRight(db, proc, values);
        } catch (const DbError &e) {
            const RightPlan &plan = planOf(proc);
            if (e.code() != RightRefused || !plan.right || !plan.right->returnsCode)
                throw;
            ProcResult r;
            r.returnValue = plan.right->refusalCode;
            r.rolledBack = true;
            r.refusedForRight = true;
            // Output parameters get the value passed in, except @ReturnValue, which carries the
            // refusal code.
            for (const ParamSpec &p : proc.params)
                if (p.direction != ParamSpec::In)
                    r.outputs.insert(p.name, p.name.compare(QLatin1String("@ReturnValue"), Qt::CaseInsensitive) == 0
                                                 ? QVariant(plan.right->refusalCode)
                                                 : values.value(p.name));
            m_refusal = std::move(r);
            return;
        }
        m_changes = changesRights(proc);
    }
    // Reached only when the call may go on; after a throw or a refusal nothing was counted, so the
    // destructor has nothing to undo.
    ++running;
    m_counted = true;
}

RightsCheck::~RightsCheck()
{
    if (m_counted) {
        const auto it = runningCalls.find(&m_db);
        if (it != runningCalls.end() && --it->second <= 0)
            runningCalls.erase(it);
    }
    // Set for outermost calls only, and acted on even if the body threw; an unneeded re-read does
    // no harm.
    if (m_changes)
        rightsChanged();
}

} // namespace kovira
