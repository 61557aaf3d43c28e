#pragma once

// Fills the lens comparison of a prescription: which section and eye it compares, the
// eye's sphere, cylinder and diameter as labels and as absolute values, and the cylinder
// band whose price column shows and which the price-list procedure is asked for.

#include <QLocale>
#include <QString>
#include <QVariantMap>

namespace kovira {

class Database;

// The fields of the comparison form the filler sets.
struct PrescriptionLensesState {
    int Prescription_id = 0;
    int makran_active = 0, mesaia_active = 0, plhsion_active = 0, fakoi_active = 0, polyestiaka_active = 0, sun_active = 0;
    double SPH_r = 0, SPH_l = 0, CYL_r = 0, CYL_l = 0;
    int DIAM_r = 0, DIAM_l = 0;
    int Right_Left = 0;
    QString caption = QStringLiteral(" Σύγκριση φακών βάση τιμοκαταλόγων");
    QString SPH_label = QStringLiteral("SPH : ");
    QString CYL_label = QStringLiteral("CYL : ");
    QString DIAM_Label = QStringLiteral("Διάμετρος : ");
    QString visiblePriceColumn; // "Cyl00" … "Cyl68", empty for none
    int CYLXX = 0;               // the band asked of SelectGlsPrices
};

struct LensSection {
    QString code;    // "makran_active" …
    QString caption; // the dialog's caption for it
    bool sun = false; // read from CustomersPrescriptionsSun
    QString sphere, cylinder, diameter; // column stems, completed by "r" or "l"
};

// The section of a code (exact case), or nullptr.
const LensSection *lensSection(const QString &code);

// The band of an absolute cylinder: its price column and @CYLXX; no column above 8.
void cylinderBand(double absCylinder, QString *column, int *cylxx);

// Fills the state from the section's row (column names any case; an empty row reads as
// nulls) for the eye (1 right, 2 left).
PrescriptionLensesState fillPrescriptionLenses(const QString &section, int prescriptionId, int rightLeft, const QVariantMap &row,
                                               const QLocale &locale = QLocale());

// The row of the section as the user may read it (SelectPrescriptionLensRow): the
// prescription, or for the sun section its sunglasses row; empty when there is none. Throws
// DbError, also for another company's prescription.
QVariantMap readPrescriptionRow(Database &db, int userId, const QString &section, int prescriptionId);

} // namespace kovira
