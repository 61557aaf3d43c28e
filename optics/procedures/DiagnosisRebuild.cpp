/*
 * Registers a procedure that limits the work to the acting user's own company and leaves the
 * rewriting to optics::CreateDiagnwsh.
 */
#include "optics/procedures/DiagnosisRebuild.h"

#include "optics/model/Diagnosis.h"

using namespace kovira;

KOVIRA_DEFINE_PROCEDURE(CreateDiagnwsh, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    // The company comes from the user's row, never from a parameter; an id without a row makes the
    // comparison NULL and selects no prescriptions.
    const int rewritten = optics::CreateDiagnwsh(ctx, user,
                                                 QStringLiteral("CustomerPrescription_customer_id IN (SELECT c.Customer_id FROM Customers c"
                                                                " WHERE c.Customer_Company_ID = (SELECT u.Security_User_Company_ID FROM Security_Users u"
                                                                " WHERE u.Security_User_id = :user))"),
                                                 {{QStringLiteral("user"), user}});
    ctx.setOutput(QStringLiteral("@Rewritten"), rewritten);
    return 1;
});
