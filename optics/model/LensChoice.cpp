/*
 * Describes the prescription form's lens sections and choosers as two fixed tables, and turns
 * product ids into the captions the form shows. Both tables are function-local statics built on
 * first use, and the lookups scan them and return pointers into them, so a caller may keep such a
 * pointer but must not free it. The procedure number of an eye is computed from the section table
 * and decoded by trying the same computation, which keeps the two directions in step. Only the
 * caption lookup touches the database.
 */
#include "optics/model/LensChoice.h"

#include "database/Database.h"

#include <QSqlQuery>

namespace kovira::optics {

const QList<LensSection> &lensSections()
{
    // The numbers 1 to 6 serve the right eyes and give 11, 21, 31, 41, 51 and 61 for the left, so
    // no two types collide. A new section needs a number that keeps this true, because
    // lensTargetOfType returns the first match.
    static const QList<LensSection> sections{
        {QStringLiteral("makran"), QStringLiteral("makran_active"), 1, 1, QStringLiteral("@Makran_ManufacturerType_id")},
        {QStringLiteral("mesaia"), QStringLiteral("mesaia_active"), 2, 1, QStringLiteral("@Mesaia_ManufacturerType_id")},
        {QStringLiteral("plhsion"), QStringLiteral("plhsion_active"), 3, 1, QStringLiteral("@Plhsion_ManufacturerType_id")},
        {QStringLiteral("polyestiaka"), QStringLiteral("polyestiaka_active"), 4, 1, QStringLiteral("@Polyestiaka_ManufacturerType_id")},
        {QStringLiteral("fakoi"), QString(), 5, 2, QStringLiteral("@Fakoi_ManufacturerType_id")},
        {QStringLiteral("sun"), QStringLiteral("sun_active"), 6, 1, QStringLiteral("@Sun_ManufacturerType_id")},
    };
    return sections;
}

const LensSection *lensSection(const QString &name)
{
    for (const LensSection &s : lensSections())
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

int lensProcedureType(const LensSection &section, LensEye eye) { return eye == LensEye::Right ? section.number : section.number * 10 + 1; }

// Inverts lensProcedureType by computing both numbers of each section and comparing: 4 gives
// polyestiaka's right eye, 41 its left, and 7 matches nothing.
std::optional<LensTarget> lensTargetOfType(int type)
{
    for (const LensSection &s : lensSections()) {
        if (type == lensProcedureType(s, LensEye::Right))
            return LensTarget{&s, LensEye::Right};
        if (type == lensProcedureType(s, LensEye::Left))
            return LensTarget{&s, LensEye::Left};
    }
    return std::nullopt;
}

// For makran, frame 2 gives "makran_active1"; any other frame number gives the plain
// "makran_active". The empty code is tested first so that contact lenses never yield a bare "1".
QString lensExtrasCode(const LensSection &section, int frame)
{
    if (section.code.isEmpty())
        return {};
    return frame == 2 ? section.code + u'1' : section.code;
}

QString lensCaption(const QString &typeTitle, const QString &productTitle) { return typeTitle + u'/' + productTitle; }

const QList<Chooser> &choosers()
{
    static const QList<Chooser> all = [] {
        QList<Chooser> out;
        // Appends six choosers for one section: right lens, left lens and frame, for frame 1 and
        // then frame 2. The order of these calls is therefore the order of the whole list. The
        // frame chooser carries LensEye::Right only to fill the field, so its eye must not be read
        // without checking its kind.
        auto frames = [&](const QString &section) {
            const bool sun = section == QLatin1String("sun");
            // The section name belongs to the column prefix except for sun, whose columns have
            // their own. Makran's second right lens becomes
            // "customerprescription_makran_productRight_id1", while the first sun one is
            // "CustomerPrescriptionSun_productRight_id".
            const QString p = sun ? QStringLiteral("CustomerPrescriptionSun_") : QStringLiteral("customerprescription_") + section + u'_';
            for (int frame : {1, 2}) {
                const QString f = frame == 2 ? QStringLiteral("1") : QString();
                out.append({section, frame, ChooserKind::Lens, LensEye::Right, p + QStringLiteral("productRight_id") + f, p + QStringLiteral("productRight_Typos") + f});
                out.append({section, frame, ChooserKind::Lens, LensEye::Left, p + QStringLiteral("productLeft_id") + f, p + QStringLiteral("productLeft_Typos") + f});
                out.append({section, frame, ChooserKind::Frame, LensEye::Right, p + QStringLiteral("skeletos_id") + f, p + QStringLiteral("skeletos_code") + f});
            }
        };
        for (const char *section : {"makran", "mesaia", "plhsion", "polyestiaka"})
            frames(QLatin1String(section));
        const QString p = QStringLiteral("customerprescription_fakoi_");
        out.append({QStringLiteral("fakoi"), 1, ChooserKind::Lens, LensEye::Right, p + QStringLiteral("productRight_id"), p + QStringLiteral("productRight_Typos")});
        out.append({QStringLiteral("fakoi"), 1, ChooserKind::Lens, LensEye::Left, p + QStringLiteral("productLeft_id"), p + QStringLiteral("productLeft_Typos")});
        // This key column has a capital P where the neighbouring ones have a small one; chooserOf
        // ignores case, so either spelling finds it.
        out.append({QStringLiteral("fakoi"), 1, ChooserKind::Solution, LensEye::Right, QStringLiteral("customerPrescription_fakoi_solution_id"),
                    p + QStringLiteral("Solution_Typos")});
        frames(QStringLiteral("sun"));
        return out;
    }();
    return all;
}

const Chooser *chooserOf(const QString &keyColumn)
{
    for (const Chooser &c : choosers())
        if (c.keyColumn.compare(keyColumn, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The kind is tested as well as the eye, since frame and solution choosers are also marked Right
// and would otherwise be given a left lens as twin.
const Chooser *leftTwin(const Chooser &right)
{
    if (right.kind != ChooserKind::Lens || right.eye != LensEye::Right)
        return nullptr;
    for (const Chooser &c : choosers())
        if (c.section == right.section && c.frame == right.frame && c.kind == ChooserKind::Lens && c.eye == LensEye::Left)
            return &c;
    return nullptr;
}

// With nothing typed, sphere "-1,25" and cylinder "0" give "-1,25/0". The shown values are passed
// on as they are; dot2comma affects typed text only.
QString lensSearchText(const QString &typed, const QString &sphereShown, const QString &cylinderShown, bool dot2comma)
{
    QString text = typed;
    if (dot2comma)
        text.replace(u'.', u',');
    return text.isEmpty() ? sphereShown + u'/' + cylinderShown : text;
}

// Gives each distinct positive key its own bind name, so keys 5, 5, 0, 9 produce "IN (:k0, :k1)"
// with 5 and 9 bound.
QHash<qint64, QString> lensCaptions(Database &db, qint64 company, const QList<qint64> &keys)
{
    QHash<qint64, QString> out;
    QStringList marks;
    Binds b{{QStringLiteral("c"), company}};
    for (qint64 key : keys) {
        if (key <= 0 || out.contains(key))
            continue;
        // Seeding the entry does two jobs: it lets the contains test above drop repeated keys, and
        // it leaves "/" for a key the query returns no row for.
        out.insert(key, QStringLiteral("/"));
        const QString mark = QStringLiteral("k%1").arg(marks.size());
        marks << u':' + mark;
        b.add(mark, key);
    }
    // With no usable key the list would be "IN ()", which is not valid standard SQL, so the query
    // is skipped.
    if (marks.isEmpty())
        return out;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT p.product_id, COALESCE(t.ManufacturerType_Title, ''), COALESCE(p.product_title, '') FROM Products p"
                                          " LEFT JOIN ProductsManufacturersTypes t ON t.ManufacturerType_id = p.Product_ManufacturerType_id"
                                          " WHERE p.product_company_id = :c AND p.product_id IN (%1)")
                               .arg(marks.join(QStringLiteral(", "))),
                           b);
    // Replaces the seeded "/" of each product found. The left join keeps products without a type,
    // and COALESCE turns their missing title into an empty text.
    while (q.next())
        out.insert(q.value(0).toLongLong(), lensCaption(q.value(1).toString(), q.value(2).toString()));
    q.finish();
    return out;
}

// Text is trimmed and read with a point as decimal: " -1,25 " gives -1.25. "1.234,5" becomes
// "1.234.5", which does not parse and so gives 0.
double eyeNumber(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    if (value.typeId() != QMetaType::QString)
        return value.toDouble();
    bool ok = false;
    const double v = value.toString().trimmed().replace(u',', u'.').toDouble(&ok);
    return ok ? v : 0;
}

} // namespace kovira::optics
