#include "optics/model/LensChoice.h"

namespace kovira::optics {

const QList<LensSection> &lensSections()
{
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

QString lensExtrasCode(const LensSection &section, int frame)
{
    if (section.code.isEmpty())
        return {};
    return frame == 2 ? section.code + u'1' : section.code;
}

QString lensCaption(const QString &typeTitle, const QString &productTitle) { return typeTitle + u'/' + productTitle; }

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
