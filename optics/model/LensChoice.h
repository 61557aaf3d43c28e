#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The lens and frame choosers of the prescription form: the six sections with their codes,
// numbers and lens kinds, the number the lens product procedure is given for an eye, and the
// chooser's caption.
namespace kovira {
class Database;
}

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

// One chooser of the form: a lens of an eye, a frame or the contact-lens solution, with the
// product column it writes and the text column that keeps its caption.
enum class ChooserKind { Lens, Frame, Solution };
struct Chooser {
    QString section;
    int frame = 1; // 1 or 2; contact lenses 1
    ChooserKind kind = ChooserKind::Lens;
    LensEye eye = LensEye::Right;
    QString keyColumn, textColumn;
    bool sunRow() const { return section == QLatin1String("sun"); }
};
// Every chooser in the order the texts are filled on load: for makran, mesaia, plhsion,
// polyestiaka in turn frame 1 right lens, left lens, frame, then frame 2; then the contact
// lenses' right, left and solution; then the sunglasses row's two frames.
const QList<Chooser> &choosers();
const Chooser *chooserOf(const QString &keyColumn);
// The right lens chooser's left twin (same section and frame); null for any other.
const Chooser *leftTwin(const Chooser &right);

// The search text of a lens chooser: the typed text ("." read as "," when Dot2Comma is on),
// or, with an empty box, the eye's shown sphere and cylinder joined by "/".
QString lensSearchText(const QString &typed, const QString &sphereShown, const QString &cylinderShown, bool dot2comma);

// The captions of products in one query: key → "type/title" ("/title" without a type); a
// key of no product of the company maps to "/". Keys 0 or less are left out.
QHash<qint64, QString> lensCaptions(Database &db, qint64 company, const QList<qint64> &keys);

// An eye value as the procedure takes it: empty, "-" or unreadable reads 0; a comma decimal
// reads as a point.
double eyeNumber(const QVariant &value);

} // namespace kovira::optics
