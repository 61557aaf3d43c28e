/*
 * Lists the states a target offers and sets or clears one on a set of rows, using the table,
 * column and procedure names in the target's TargetInfo. The rows are not passed to store or
 * clear: write takes them from a static list per target, so setIds must have run for that target
 * first.
 */
#include "documents/model/states/StateChoice.h"
#include "core/model/session/Session.h"

#include <QHash>

namespace kovira::docs::states {

namespace {

QHash<int, QString> &lists()
{
    // Shared by all StateChoice objects; a target that was never set reads as an empty string.
    static QHash<int, QString> l;
    return l;
}

} // namespace

bool isZeroList(const QString &xml)
{
    const auto ids = IdList::idsFromXml(xml);
    return ids && ids->size() == 1 && ids->first() == 0;
}

StateChoice::StateChoice(Database &db, const Session &session, Target target) : m_db(db), m_session(session), m_info(states::info(target)) {}

void StateChoice::setIds(Target target, const QString &xml) { lists().insert(int(target), xml); }
QString StateChoice::ids(Target target) { return lists().value(int(target)); }

QList<QPair<qint64, QString>> StateChoice::states() const
{
    QList<QPair<qint64, QString>> out;
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4, %1").arg(m_info.stateKey, m_info.stateTitle, m_info.statesTable, m_info.stateOrder));
    while (q.next())
        out << qMakePair(q.value(0).toLongLong(), q.value(1).toString());
    q.finish();
    return out;
}

void StateChoice::write(const QVariant &state, const QString &remark)
{
    Params p{{m_info.updateUser, m_session.User_ID}, {m_info.updateIds, ids(m_info.target)}, {m_info.updateState, state}};
    if (m_info.hasRemark)
        p.insert(m_info.updateRemark, remark);
    m_db.call(m_info.updateProcedure, p);
}

bool StateChoice::store(qint64 state, const QString &remark)
{
    if (state <= 0)
        return false;
    // Only the line target skips the write on a zero list, and the result is still true because a
    // state was given.
    if (!(m_info.target == Target::Line && isZeroList(ids(m_info.target))))
        write(state, remark);
    return true;
}

void StateChoice::clear(const QString &remark)
{
    if (m_info.target == Target::Line && isZeroList(ids(m_info.target)))
        return;
    // A null variant of type int, which is not the same as state 0.
    write(QVariant(QMetaType::fromType<int>()), remark);
}

ResultSet StateChoice::history(qint64 staticId) const
{
    return m_db.call(m_info.historyProcedure, {{QStringLiteral("@User_id"), m_session.User_ID}, {m_info.historyParam, staticId}}).resultSet(0);
}

} // namespace kovira::docs::states
