#pragma once

#include "core/types/Money.h"
#include "database/Procedure.h"

#include <QDate>
#include <QString>

namespace kovira::posting {

// One stored version of a document as cancel, delete and re-post need it.
struct Version {
    bool found = false;
    qint64 company = 0, staticId = 0, codeId = 0, storageId = 0, customerId = 0, salesmanId = 0, sxetiko = 0;
    QDate date;
    Money net, vat, total;
    QString info;
    bool offline = false, canceled = false, posted = false;
};

// The version, checked to be of the acting user's company (fails otherwise); found is false
// when there is no such row.
Version readVersion(ProcContext &ctx, qint64 user, qint64 voucherId);

} // namespace kovira::posting
