/*
 * Prepares the state of the lens comparison form from one prescription row. The row is read
 * through a stored procedure into a map keyed by column name, and the filler then picks the
 * section's columns for the chosen eye out of it. Labels are written from the signed values first;
 * only afterwards are the numbers made absolute and the cylinder matched to a price band. The
 * section table drives both the column names and the flag that is set, so its order matters.
 */
#include "optics/model/LensCompare.h"

#include "core/model/grid/IdLists.h"
#include "database/Database.h"
#include "optics/procedures/LensPriceLists.h"


#include <cmath>

namespace kovira {

namespace {

const QList<LensSection> &sections()
{
    // The order must match the flags array in fillPrescriptionLenses, which is indexed by position
    // here. The column stems are not spelled alike in all sections; they are compared with the
    // row's column names in everything but case, so changing a letter makes the value read as
    // null.
    static const QList<LensSection> s{
        {QStringLiteral("makran_active"), QStringLiteral(" Σύγκριση φακών βάση τιμοκαταλόγων - [ΜΑΚΡΑΝ]"), false,
         QStringLiteral("customerperscription_sphere_makran_"), QStringLiteral("customerperscription_cylinder_makran_"),
         QStringLiteral("customerperscription_dec_makran_")},
        {QStringLiteral("mesaia_active"), QStringLiteral(" Σύγκριση φακών βάση τιμοκαταλόγων - [ΜΕΣΑΙΑ]"), false,
         QStringLiteral("customerperscription_sphere_mesaia_"), QStringLiteral("customerperscription_cylinder_mesaia_"),
         QStringLiteral("customerperscription_dec_mesaia_")},
        {QStringLiteral("plhsion_active"), QStringLiteral(" Σύγκριση φακών βάση τιμοκαταλόγων - [ΠΛΗΣΙΟΝ]"), false,
         QStringLiteral("customerperscription_sphere_plhsion_"), QStringLiteral("customerperscription_cylinder_plhsion_"),
         QStringLiteral("customerperscription_dec_plhsion_")},
        {QStringLiteral("fakoi_active"), QStringLiteral(" Σύγκριση φακών βάση τιμοκαταλόγων - [ΦΑΚΟΙ - ΕΠΑΦΗΣ]"), false,
         QStringLiteral("customerperscription_sphere_fakoi_"), QStringLiteral("customerperscription_cylinder_fakoi_"),
         QStringLiteral("customerperscription_dec_fakoi_")},
        {QStringLiteral("polyestiaka_active"), QStringLiteral(" Σύγκριση φακών βάση τιμοκαταλόγων - [ΠΟΛΥΕΣΤΙΑΚΑ]"), false,
         QStringLiteral("customerprescription_sphere_polyestiaka_"), QStringLiteral("customerprescription_cylinder_polyestiaka_"),
         QStringLiteral("customerprescription_dec_polyestiaka_")},
        {QStringLiteral("sun_active"), QStringLiteral(" Σύγκριση φακών βάση τιμοκαταλόγων - [ΗΛΙΟΥ]"), true,
         QStringLiteral("CustomerPrescriptionSun_sphere_sun_"), QStringLiteral("CustomerPrescriptionSun_cylinder_sun_"),
         QStringLiteral("CustomerPrescriptionSun_dec_sun_")},
    };
    return s;
}

// QVariantMap looks keys up by exact case, so the row is scanned instead. A missing column returns
// an invalid QVariant, whose isNull is true, and callers thus treat it like a database null.
QVariant field(const QVariantMap &row, const QString &name)
{
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// What a numeric field shows: its shortest text in the workstation's format.
QString shown(const QVariant &v, const QLocale &locale) { return shortestNumberText(v.toDouble(), locale); }

} // namespace

const LensSection *lensSection(const QString &code)
{
    for (const LensSection &s : sections())
        if (s.code == code)
            return &s;
    return nullptr;
}

void cylinderBand(double c, QString *column, int *cylxx)
{
    struct Band {
        double upTo;
        const char *column;
        int value;
    };
    static const Band bands[] = {{0, "Cyl00", 0}, {2, "Cyl02", 2}, {4, "Cyl24", 4}, {6, "Cyl46", 6}, {8, "Cyl68", 8}};
    for (const Band &b : bands)
        if (c <= b.upTo) {
            *column = QString::fromLatin1(b.column);
            *cylxx = b.value;
            return;
        }
    column->clear();
}

PrescriptionLensesState fillPrescriptionLenses(const QString &section, int prescriptionId, int rightLeft, const QVariantMap &row,
                                               const QLocale &locale)
{
    PrescriptionLensesState s;
    s.Right_Left = rightLeft;
    s.Prescription_id = prescriptionId;
    if (const LensSection *sec = lensSection(section)) {
        int PrescriptionLensesState::*flags[] = {&PrescriptionLensesState::makran_active, &PrescriptionLensesState::mesaia_active,
                                                 &PrescriptionLensesState::plhsion_active, &PrescriptionLensesState::fakoi_active,
                                                 &PrescriptionLensesState::polyestiaka_active, &PrescriptionLensesState::sun_active};
        // The section's distance from the start of the table selects the flag: fakoi is at index
        // 3, so fakoi_active is set. This works because sec points into the same contiguous list.
        s.*flags[int(sec - &sections().first())] = 1;
        s.caption = sec->caption;
        // For any other eye number the flag and caption are still set, but the labels keep their
        // bare prefixes and the values stay 0.
        if (rightLeft == 1 || rightLeft == 2) {
            const QString eye = rightLeft == 1 ? QStringLiteral("r") : QStringLiteral("l");
            double &sph = rightLeft == 1 ? s.SPH_r : s.SPH_l;
            double &cyl = rightLeft == 1 ? s.CYL_r : s.CYL_l;
            int &diam = rightLeft == 1 ? s.DIAM_r : s.DIAM_l;
            const QVariant vs = field(row, sec->sphere + eye), vc = field(row, sec->cylinder + eye), vd = field(row, sec->diameter + eye);
            // The label keeps the sign, so a sphere of -1.25 is shown as negative even though
            // SPH_r ends up as 1.25.
            s.SPH_label += vs.isNull() ? QStringLiteral("0") : shown(vs, locale);
            sph = vs.isNull() ? 0 : vs.toDouble();
            s.CYL_label += vc.isNull() ? QStringLiteral("0") : shown(vc, locale);
            cyl = vc.isNull() ? 0 : vc.toDouble();
            // Unlike sphere and cylinder, a null diameter adds no "0" to its label. The stored
            // number is rounded to a whole one, 65.5 becoming 66.
            if (!vd.isNull()) {
                s.DIAM_Label += shown(vd, locale);
                diam = int(std::lround(vd.toDouble()));
            }
        }
    }
    s.SPH_r = std::fabs(s.SPH_r);
    s.SPH_l = std::fabs(s.SPH_l);
    s.CYL_r = std::fabs(s.CYL_r);
    s.CYL_l = std::fabs(s.CYL_l);
    // Must come after the fabs calls: a cylinder of -2.25 belongs in "Cyl24", but with its sign it
    // would match the first band. With an unknown section the cylinder is still 0, which selects
    // "Cyl00".
    if (rightLeft == 1 || rightLeft == 2)
        cylinderBand(rightLeft == 1 ? s.CYL_r : s.CYL_l, &s.visiblePriceColumn, &s.CYLXX);
    return s;
}

// Only the first row of the first result set is used. If two columns have exactly the same name,
// the later one overwrites the earlier. An empty map can go straight to fillPrescriptionLenses,
// where every field then reads as null.
QVariantMap readPrescriptionRow(Database &db, int userId, const QString &section, int prescriptionId)
{
    const ProcResult r = proc::SelectPrescriptionLensRow(db, {.User_id = userId, .Prescription_id = prescriptionId, .Type = section});
    QVariantMap row;
    if (!r.resultSets.isEmpty() && r.resultSet(0).rowCount() > 0) {
        const ResultSet &rs = r.resultSet(0);
        for (int i = 0; i < rs.columns.size(); ++i)
            row.insert(rs.columns.at(i), rs.rows.at(0).at(i));
    }
    return row;
}

} // namespace kovira
