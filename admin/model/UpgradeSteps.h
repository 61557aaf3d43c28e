#pragma once

// The follow-up steps of a database upgrade, run after the schema scripts (installed into
// DatabaseUpgrade when this library loads). Each step runs in one transaction with the row
// that records it (UpgradeSteps, by step and target version), so it runs once per upgrade
// and a second run changes nothing. The steps and the versions they run from are listed in
// docs/maintenance.md.

#include "database/Database.h"

#include <QString>
#include <QStringList>

namespace kovira::admin::upgrade {

// The database versions (four digits) up to which the old fiscal years are locked.
inline constexpr int LockFiscalYearsBelow = 1300;
inline constexpr int LastLockedFiscalYear = 2017;

// Runs the steps not yet recorded for toVersion; returns one line per step it ran.
QStringList runFollowUpSteps(Database &db, const QString &fromVersion, const QString &toVersion);

} // namespace kovira::admin::upgrade
