/*
 * Reads, checks and displays typed prescription values, and works out which sections of a
 * prescription are in use. Both entry checks, axisEnabled and display read text through
 * parseNumber, so a comma decimal or a trailing unit means the same in all four. The remaining
 * rules go by column name: formatOf picks a format from parts of the name, lensReset finds the
 * lens beside a sphere or cylinder, and countedColumns names the columns sectionInUse looks for
 * before applySectionFlags writes the flags.
 */
#include "optics/model/PrescriptionRules.h"

#include "parties/procedures/CareColumns.h"

#include <QRegularExpression>

#include <cmath>

namespace kovira::optics::rules {

namespace care = parties::care;

QString multipleText() { return QStringLiteral("Παρακαλώ εισάγετε μέτρηση που είναι πολλαπλάσια του 0,25."); }
QString rangeText() { return QStringLiteral("Παρακαλώ εισάγετε μέτρηση ανάμεσα στις τιμές -40.00 και 40.00"); }
QString axisText() { return QStringLiteral("Παρακαλώ εισάγετε μια μέτρηση ανάμεσα στις τιμές 0 και 180"); }

QVariant parseNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    // One degree sign and then one percent sign is cut, with the blanks before it, so "90 °"
    // leaves "90". A text that is just a unit ends up empty and counts as no value.
    for (const QString &unit : {QStringLiteral("°"), QStringLiteral("%")})
        if (t.endsWith(unit))
            t = t.chopped(unit.size()).trimmed();
    *ok = true;
    if (t.isEmpty())
        return {};
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    if (!number.match(t).hasMatch()) {
        *ok = false;
        return {};
    }
    t.replace(u',', u'.');
    return t.toDouble(ok);
}

QString checkSphereCylinder(const QString &text)
{
    const QString t = text.trimmed();
    // The lone "-" has to be let through here, because parseNumber refuses it.
    if (t.isEmpty() || t == QLatin1String("-"))
        return {};
    bool ok = false;
    const double v = parseNumber(t, &ok).toDouble();
    if (!ok)
        return multipleText();
    if (v == 0)
        return {};
    // Tested before the step of 0.25, so 40.10, which breaks both rules, gets the range text.
    if (v < -40 || v > 40)
        return rangeText();
    // Works in whole hundredths to keep binary fractions out of the remainder: 1.25 gives 125 % 25
    // = 0 and passes, 1.30 gives 130 % 25 = 5 and is refused.
    if (std::llround(v * 100) % 25 != 0)
        return multipleText();
    return {};
}

QString checkAxis(const QString &text)
{
    bool ok = false;
    const QVariant v = parseNumber(text, &ok);
    // Empty text and unreadable text both give a null value; only ok tells them apart, and the
    // unreadable one goes on to the error below.
    if (ok && v.isNull())
        return {};
    const double d = v.toDouble();
    if (!ok || d != std::floor(d) || d < 0 || d > 180)
        return axisText();
    return {};
}

bool axisEnabled(const QVariant &cylinder)
{
    if (!cylinder.isValid() || cylinder.isNull() || cylinder.toString().trimmed().isEmpty())
        return false;
    bool ok = false;
    // Text takes the entry rules, so "-1,25" works as a cylinder; other types convert directly,
    // and a value that does not convert leaves the axis disabled.
    const double v = cylinder.typeId() == QMetaType::QString ? parseNumber(cylinder.toString(), &ok).toDouble() : cylinder.toDouble(&ok);
    return ok && v != 0 && v >= -30 && v <= 30;
}

Format formatOf(const QString &column)
{
    // The tests run from specific to general and the first match wins, so their order matters. An
    // ADD column with "text" in its name must be caught by the ADD test, and a name that matches
    // nothing shows as a decimal.
    const QString c = column.toLower();
    auto has = [&](const char *part) { return c.contains(QLatin1String(part)); };
    if (has("_sphere_") || has("_cylinder_"))
        return Format::Signed;
    if (has("_axis_"))
        return Format::Axis;
    if (has("_sh_fakoi_"))
        return Format::Water;
    if (has("_add") || has("polyestiaka_ad"))
        return c.contains(QLatin1String("text")) ? Format::Text : Format::Add;
    if (has("pantoscopic") || has("metopi") || has("satisfactiondegree"))
        return Format::Whole;
    if (has("_base_") || has("oksythta") || has("typos") || has("_code") || has("memo") || has("text") || has("_info"))
        return Format::Text;
    return Format::Decimal;
}

QString display(Format format, const QVariant &value)
{
    if (!value.isValid() || value.isNull() || value.toString().trimmed().isEmpty())
        return {};
    if (format == Format::Text)
        return value.toString();
    bool ok = false;
    double v = value.typeId() == QMetaType::QString ? parseNumber(value.toString(), &ok).toDouble() : value.toDouble(&ok);
    // Stored text that is not a number is shown as it stands instead of being lost.
    if (!ok)
        return value.toString();
    auto comma = [](double d, int decimals) {
        QString s = QString::number(d, 'f', decimals);
        if (s.startsWith(u'-') && s.mid(1).toDouble() == 0)
            s = s.mid(1); // no "-0,00"
        return s.replace(u'.', u',');
    };
    switch (format) {
    case Format::Signed: {
        const QString s = comma(v, 2);
        return s.startsWith(u'-') ? s : u'+' + s;
    }
    case Format::Axis:
        return QString::number(std::llround(v)) + QStringLiteral(" °");
    case Format::Add:
        return comma(std::fabs(v), 2);
    case Format::Water:
        return QString::number(std::llround(v)) + u'%';
    case Format::Whole:
        return QString::number(std::llround(v));
    default:
        return comma(v, 2);
    }
}

LensReset lensReset(const QString &valueColumn)
{
    // Rebuilds each sphere and cylinder column name and compares it without regard to case. The
    // right sphere of makran gives customerprescription_makran_productRight_id and its _Typos
    // column; the second frame's columns, which end in 1, are not touched.
    for (const QString &section : care::prescriptionSections())
        for (const QString &kind : {QStringLiteral("sphere"), QStringLiteral("cylinder")})
            for (QChar eye : {u'r', u'l'})
                if (care::eyeColumn(section, kind, eye).compare(valueColumn, Qt::CaseInsensitive) == 0) {
                    const QString side = eye == u'r' ? QStringLiteral("Right") : QStringLiteral("Left");
                    const QString prefix = section == QLatin1String("sun") ? QStringLiteral("CustomerPrescriptionSun_")
                                                                          : QStringLiteral("customerprescription_%1_").arg(section);
                    return {prefix + QStringLiteral("product%1_id").arg(side), prefix + QStringLiteral("product%1_Typos").arg(side)};
                }
    return {};
}

QVariant average(const QVariant &a, const QVariant &b)
{
    bool okA = false, okB = false;
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    if (a.isNull() || b.isNull() || !okA || !okB)
        return {};
    return (x + y) / 2;
}

// Starts from sixteen columns, eight kinds for two eyes, and adds what the section has of its own.
// The sun and fakoi sections return early, so they get no second frame, and fakoi no acuities.
// Only the sun section looks at atLoad.
QStringList countedColumns(const QString &section, bool atLoad)
{
    QStringList cols;
    // The eight kinds of the grid's first sixteen editors.
    for (const char *kind : {"sphere", "cylinder", "axis", "sh", "prism", "base", "dec", "pd"})
        for (QChar eye : {u'r', u'l'})
            cols << care::eyeColumn(section, QLatin1String(kind), eye);
    const QString pre = QStringLiteral("customerprescription_");
    auto choosers = [&](const QString &prefix, const QString &frame) {
        cols << prefix + QStringLiteral("productRight_Typos") + frame << prefix + QStringLiteral("productLeft_Typos") + frame
             << prefix + QStringLiteral("skeletos_code") + frame;
    };
    auto acuity = [&] {
        for (QChar eye : {u'r', u'l'})
            cols << care::eyeColumn(section, QStringLiteral("Oksythta"), eye);
    };
    if (section == QLatin1String("sun")) {
        const QString p = QStringLiteral("CustomerPrescriptionSun_");
        cols << p + QStringLiteral("Add_r") << p + QStringLiteral("Add_l") << p + QStringLiteral("memo_Sun") << p + QStringLiteral("productRight_Typos");
        if (atLoad)
            acuity();
        return cols;
    }
    const QString sp = pre + section + u'_';
    if (section == QLatin1String("fakoi")) {
        cols << QStringLiteral("customerperscription_fakoi_kabylothta_r") << QStringLiteral("customerperscription_fakoi_kabylothta_l")
             << sp + QStringLiteral("memo") << sp + QStringLiteral("KabylothtaText_r") << sp + QStringLiteral("KabylothtaText_l")
             << QStringLiteral("customerperscription_pd_fakoi_r1") << QStringLiteral("customerperscription_pd_fakoi_l1")
             << pre + QStringLiteral("Add_fakoiText_r") << pre + QStringLiteral("Add_fakoiText_l") << sp + QStringLiteral("Solution_Typos");
        return cols;
    }
    cols << sp + QStringLiteral("memo");
    choosers(sp, QString());
    choosers(sp, QStringLiteral("1"));
    acuity();
    if (section == QLatin1String("polyestiaka")) {
        cols << pre + QStringLiteral("polyestiaka_AD") << pre + QStringLiteral("Pd_polyestiaka_r1") << pre + QStringLiteral("Pd_polyestiaka_l1")
             << sp + QStringLiteral("pantoscopic") << sp + QStringLiteral("metopi") << sp + QStringLiteral("vertex")
             << pre + QStringLiteral("ipseo_polyestiaka_r") << pre + QStringLiteral("ipseo_polyestiaka_l");
    }
    return cols;
}

bool sectionInUse(const QString &section, const QVariantMap &row, bool atLoad)
{
    // QVariantMap keys are case-sensitive while column names may differ in case, so the whole row
    // is scanned for each column instead of using a lookup.
    for (const QString &c : countedColumns(section, atLoad))
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            if (it.key().compare(c, Qt::CaseInsensitive) == 0 && it.value().isValid() && !it.value().isNull()
                && !it.value().toString().trimmed().isEmpty())
                return true;
    return false;
}

void applySectionFlags(QVariantMap &prescription, const QVariantMap *sun)
{
    for (const QString &section : care::prescriptionSections()) {
        if (section == QLatin1String("sun") && !sun)
            continue;
        // The flag is written as 0 as well as 1, so emptying a section also clears its flag. The
        // sun flag is computed from the sunglasses row but stored in the prescription row.
        const bool inUse = sectionInUse(section, section == QLatin1String("sun") ? *sun : prescription);
        prescription.insert(care::sectionFlag(section), inUse ? 1 : 0);
    }
}

} // namespace kovira::optics::rules
