#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The lens and frame choosers of the prescription form: the six sections with their codes,
// numbers and lens kinds, the number the lens product procedure is given for an eye, and the
// chooser's caption.
namespace kovira::optics {

enum class LensEye { Right, Left };

struct LensSection {
    QString name;          // makran, mesaia, plhsion, polyestiaka, fakoi, sun
    QString code;          // the comparison's section code and the first frame's extras code; empty for contact lenses
    int number = 0;        // the right eye's @Type
    int category = 1;      // 1 spectacle lenses, 2 contact lenses
    QString typeParameter; // the procedure's manufacturer-type parameter of the section
};

const QList<LensSection> &lensSections();
const LensSection *lensSection(const QString &name);

// @Type of an eye: the section's number for the right eye, the number times ten plus one
// for the left.
int lensProcedureType(const LensSection &section, LensEye eye);

struct LensTarget {
    const LensSection *section = nullptr;
    LensEye eye = LensEye::Right;
};
// The section and eye an @Type names; none for a number no section has.
std::optional<LensTarget> lensTargetOfType(int type);

// The extras code of a frame (1 or 2) of a spectacle section: the code, with "1" for the second.
QString lensExtrasCode(const LensSection &section, int frame);

// A chooser's text: the manufacturer type's title and the product's title joined by "/"
// without spaces ("/title" for a product of no type).
QString lensCaption(const QString &typeTitle, const QString &productTitle);

// An eye value as the procedure takes it: empty, "-" or unreadable reads 0; a comma decimal
// reads as a point.
double eyeNumber(const QVariant &value);

} // namespace kovira::optics
