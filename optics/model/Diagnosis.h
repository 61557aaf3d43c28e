#pragma once

#include "database/Procedure.h"

#include <QString>

// The diagnosis line and its remarks of a prescription, composed from its sections: for each
// active section, in the order distance, middle, near, multifocal, contact lenses, sun, its
// word and "/ " go to the line and its remarks with "/" and two spaces to the remarks, both
// after a single space. A distance section imported from Opsys (it has an Opsys code) reads
// "Opsys". The words follow the Region parameter: "2" English, anything else Greek.
namespace kovira::optics {

struct DiagnosisWords {
    QString makran, mesaia, plhsion, polyestiaka, fakoi, sun, opsys;
};
const DiagnosisWords &diagnosisWords(const QString &region);

// Rewrites both texts of the prescriptions that `where` keeps (a condition over
// CustomersPrescriptions, its values in `binds`), in one statement, by the rule above with
// the words of `user`'s Region. Returns the number of prescriptions rewritten.
int CreateDiagnwsh(ProcContext &ctx, qint64 user, const QString &where, const Binds &binds);

} // namespace kovira::optics
