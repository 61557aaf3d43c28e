#pragma once

// The contracts index: the criteria of its panel rendered to one bound condition over
// `CustomersContracts` joined with their customers. Contracts have no company or shop of their
// own: they are listed through their customer, of the session company and in the user's
// visible shops. In force means from the start day up to the end of the end day.

#include "core/model/criteria/Conditions.h"
#include "core/model/grid/GridColumn.h"
#include "core/model/grid/ServerModeModel.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace kovira {
class Dialect;
} // namespace kovira

namespace kovira::parties {

class ContractCriteria {
public:
    void setActive(criteria::Tri state) { m_active = state; }
    void setCopy(criteria::Tri state) { m_copy = state; }
    void setProduct(qint64 productId) { m_product = productId; } // 0: any
    void setType(const QVariant &typeId);                        // null: any
    // The value bounds as typed; empty when taken, else the message (the bounds stay).
    QString setValues(const QString &from, const QString &to);
    void setCreationDays(const QDate &from, const QDate &to);
    void setStartDays(const QDate &from, const QDate &to);
    void setEndDays(const QDate &from, const QDate &to);

    // The condition: the company and shops through the customer, then the criteria in
    // order, every value bound; `today` is the day the in-force rule is judged on, bound as
    // kContractDay (contractsSql reads it too).
    QString condition(const Dialect &dialect, qint64 company, const QString &visibleShops, const QDate &today, QVariantMap &binds) const;

private:
    criteria::Tri m_active = criteria::Tri::Grey;
    criteria::Tri m_copy = criteria::Tri::Grey;
    qint64 m_product = 0;
    criteria::Values m_values;
};

inline constexpr const char *kContractDay = "ct_day";

// In force on the bound day: the start day is not after it and the end day not before it,
// so a contract ending today is in force all day. One text for both engines (dates compare
// as dates; no date arithmetic in SQL).
QString contractInForce();

// The grid's columns: the contract's, its type's title and its customer's; read-only but for
// the contract's own columns, which quick editing writes.
QList<GridColumn> contractIndexColumns();
QStringList contractShownColumns();
QStringList contractWithdrawnColumns();
// The rows of the condition with isActive computed, newest start first.
QString contractsSql(const QString &condition);
// Where quick editing writes: the contract by its key, within the same company and shops.
GridEditTarget contractEditTarget(const Dialect &dialect, qint64 company, const QString &visibleShops);

} // namespace kovira::parties
