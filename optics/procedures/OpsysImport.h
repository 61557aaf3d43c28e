#pragma once

#include "database/ProcedureDecl.h"
#include "optics/model/OpsysFile.h"

#include <QVariantMap>

// The jobs of one Opsys export file filed as prescriptions, all in one transaction through
// the prescription's store: all or nothing. @Jobs is a list of job maps (opsysJobValues).
// A job code already filed for one of the acting user's company's customers, or twice in
// the file, is skipped. The customer is found among the company's customers by folded last
// and first name and one of the job's phones equal to one of the customer's; else (or with
// no phone in the job) a customer is created with the code "OPSYS-" + job code. Returns 1;
// @Imported and @Skipped the counts. A refused store or customer fails the whole file.
KOVIRA_DECLARE_PROCEDURE(Opsys_ImportPrescriptions, Company,
                         (User_id, required, Int, ActingUser),
                         (Jobs, in, QVariantList, None, QVariantList()),
                         (Imported, out, Int, None),
                         (Skipped, out, Int, None))

namespace kovira::optics {

// A job of the reader as the procedure takes it (the parameters by name).
QVariantMap opsysJobValues(const opsys::Job &job);

} // namespace kovira::optics
