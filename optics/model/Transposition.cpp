/*
 * Turns a prescription into its equivalent with the opposite cylinder sign and supplies the texts
 * that warn of a compound result.
 */
#include "optics/model/Transposition.h"

#include "optics/model/PrescriptionRules.h"

namespace kovira::optics {

Transposition transpose(TranspositionWindow window, const Dioptres &in)
{
    Transposition t;
    if (in.axis < 0 || in.axis > 180) {
        t.outcome = Transposition::Refused;
        t.error = rules::axisText();
        return t;
    }
    const Money sphere = in.sphere.round(2), cylinder = in.cylinder.round(2);
    // Tested after rounding, so 0.004 counts as zero; the default outcome, Unchanged, goes back.
    if (window == TranspositionWindow::Spectacles && sphere.isZero() && cylinder.isZero())
        return t;
    t.outcome = Transposition::Turned;
    // For example +2.00 / -0.50 at 100 becomes +1.50 / +0.50 at 10, which is not compound.
    t.result.sphere = sphere + cylinder;
    t.result.cylinder = -cylinder;
    t.result.axis = in.axis + 90 > 180 ? in.axis - 90 : in.axis + 90;
    t.compound = (t.result.sphere.isNegative() && t.result.cylinder.isPositive())
        || (t.result.sphere.isPositive() && t.result.cylinder.isNegative());
    return t;
}

QString compoundCaption() { return QStringLiteral(" Έλεγχος μετατροπής διοπτριών"); }
QString compoundText() { return QStringLiteral("Σύνθετος αστιγματισμός."); }
QString compoundDetail() { return QStringLiteral("Ενδέχετε να χρεωθείτε σαν σύνθετα στην κατασκευή των ο.φ."); }

} // namespace kovira::optics
