#pragma once

#include "core/model/criteria/Conditions.h"
#include "core/model/grid/GridColumn.h"

#include <QVariantMap>

namespace kovira {
class Dialect;
} // namespace kovira

// The eye-history search: its twelve criteria by the filter page's control names (texts
// info, fysicalcondition, aitiaEpiskepshs, xrhshfarmakwn, sports: contained, every
// character literal; last_name, first_name: begin with, literal; wearinglast: the whole
// text as a pattern with the user's own "%" and "_"; day pairs HistoryDate and
// DateOfEntry) as one bound condition over an entry (alias h) and its customer (c).
namespace kovira::optics {

QString historyCondition(const Dialect &dialect, const criteria::Values &values, qint64 company, const QString &shops, QVariantMap &binds);
QString historySearchSql(const QString &condition);
QVariantMap historyValuesToMap(const criteria::Values &values);
criteria::Values historyValuesFromMap(const QVariantMap &map);

// The results grid: ten columns shown, three offered hidden, the keys hidden and not
// offered (historyKeyFields()).
QList<GridColumn> historyResultColumns();
QStringList historyKeyFields();

} // namespace kovira::optics
