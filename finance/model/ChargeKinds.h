#pragma once

// The charge kinds' card and index without widgets: the required fields in their order,
// the one entry of the way of calculation, and the index's criteria over Charges (one list
// shared by every company), each value bound.
#include "core/model/criteria/Conditions.h"
#include "core/model/grid/ServerModeModel.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace kovira {
class Dialect;
}

namespace kovira::finance {

// The ways of calculation (stored value, text).
QList<QPair<int, QString>> chargeCalculationWays();

// The message of the first required field left empty (description, way, VAT state), or empty.
QString chargeMissingField(const QString &title, const QVariant &calculationWay, const QVariant &vatState);

QString chargeDeleteQuestion();  // "Είστε σίγουρος για τη διαγραφή της Επιβάρυνσης;"
QString chargeDeletedText();     // "Η διαγραφή της επιβάρυνσης ολοκληρώθηκε με επιτυχία."
QString chargeInUseText();       // "Η συγκεκριμένη Επιβάρυνση χρησιμοποιείται σε παραστατικά …"
QString chargeNoneOpenText();    // "Δεν έχετε επιλέξει Επιβάρυνση."

// The index's criteria, by control name: id "Charge_id", "Charge_Title", way
// "Charge_CalculationWay_id", VAT "Charge_VatState_id", turnover "Charge_Tziros" (three
// states), the four accounts. With none, every kind with an id above 0.
const QList<criteria::Criterion> &chargeIndexCriteria();
QString chargeIndexCondition(const Dialect &dialect, const criteria::Values &values, QVariantMap &binds);
ServerModeSource chargeIndexSource(const QString &condition, const QVariantMap &binds);

} // namespace kovira::finance
