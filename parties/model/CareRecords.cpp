/*
 * Applies the care-card rules to rows held as column-to-value maps, with no widgets or database
 * calls of its own. Dating and copying read through valueOf, let isFilled decide what counts as a
 * value, and write through setValueOf, so a column's letter case never matters to them. The value
 * lists tell the dating which columns belong to which examination. The age, sex and audiogram
 * helpers stand apart and keep no state.
 */
#include "parties/model/CareRecords.h"

#include "database/GreekFold.h"
#include "parties/procedures/CareColumns.h"

namespace kovira::parties::care {

// Blank text counts as empty, but a zero is filled because its text is "0".
bool isFilled(const QVariant &v) { return v.isValid() && !v.isNull() && !v.toString().trimmed().isEmpty(); }

QVariant valueOf(const QVariantMap &row, const QString &column)
{
    // QVariantMap keys are case-sensitive, so the map is scanned instead of looked up; a missing
    // column gives an invalid QVariant, which isFilled takes as empty.
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

void setValueOf(QVariantMap &row, const QString &column, const QVariant &value)
{
    // The value goes under the spelling already in the row. A plain insert with another case would
    // leave two entries for one column, and valueOf would return whichever sorts first.
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    row.insert(column, value);
}

QStringList acuityValues()
{
    QStringList v;
    for (const char *name : {"noglasses", "oldglasses", "glasses", "oldfakoi", "fakoi"})
        for (const char *eye : {"r", "l", "rl"})
            v << QStringLiteral("customeroptici_%1_%2").arg(QLatin1String(name), QLatin1String(eye));
    return v;
}

QStringList keratometryValues()
{
    QStringList v;
    // The group text must match exactly, its leading space included, or the list comes out empty
    // and the keratometry date is never set.
    for (const CareColumn &c : measurements().columns)
        if (c.group == QStringLiteral(" Μέτρηση Κερατοειδούς (RC)") && c.name.compare(QLatin1String("customerrc_date"), Qt::CaseInsensitive) != 0)
            v << c.name;
    return v;
}

QStringList slitLampFindings()
{
    QStringList v;
    for (const CareColumn &c : measurements().columns)
        if (c.name.startsWith(QLatin1String("lyxnia_")) && c.name != QLatin1String("lyxnia_date") && !c.name.contains(QLatin1String("fotopiki"))
            && !c.name.contains(QLatin1String("skotopiki")))
            v << c.name;
    return v;
}

QStringList dateExaminations(QVariantMap &row, const QDateTime &now)
{
    QStringList set;
    const std::pair<QString, QStringList> exams[] = {{QStringLiteral("customeroptici_date"), acuityValues()},
                                                     {QStringLiteral("customerrc_date"), keratometryValues()},
                                                     {QStringLiteral("lyxnia_date"), slitLampFindings()}};
    for (const auto &[date, values] : exams) {
        // Each examination is judged alone, so one row can receive up to three dates, all with the
        // same `now`.
        if (isFilled(valueOf(row, date)))
            continue;
        for (const QString &v : values)
            if (isFilled(valueOf(row, v))) {
                setValueOf(row, date, now);
                set << date;
                // One filled value is enough; going on would list the same date again.
                break;
            }
    }
    return set;
}

QStringList copyToNewLenses(QVariantMap &row, const QString &source)
{
    // The refraction's far PD is spelled REFPDFar; the two sources here have none of that.
    QStringList written;
    const QString o = QStringLiteral("customeroptici_");
    QList<std::pair<QString, QString>> pairs;
    // The right eye has no suffix here and the left has "_l": customeroptici_oldSPH goes to
    // customeroptici_newSPH, customeroptici_oldSPH_l to customeroptici_newSPH_l. The PD columns
    // mark both eyes, hence their own loop.
    for (const char *v : {"SPH", "CYL", "AXIS", "ADD"}) {
        pairs.append({o + source + QLatin1String(v), o + QStringLiteral("new") + QLatin1String(v)});
        pairs.append({o + source + QLatin1String(v) + QStringLiteral("_l"), o + QStringLiteral("new") + QLatin1String(v) + QStringLiteral("_l")});
    }
    for (const char *v : {"PDFar_r", "PDFar_l", "PDNear_r", "PDNear_l"})
        pairs.append({o + source + QLatin1String(v), o + QStringLiteral("new") + QLatin1String(v)});
    for (const auto &[from, to] : pairs) {
        const QVariant value = valueOf(row, from);
        if (!isFilled(value))
            continue;
        setValueOf(row, to, value);
        written << to;
    }
    return written;
}

QString ageText(const QDate &birth, const QDate &today)
{
    if (!birth.isValid())
        return {};
    // Only the years are subtracted: born in December 2000 and seen in January 2024 reads 24.
    return QStringLiteral("Ηλικία:") + QStringLiteral("  ") + QString::number(today.year() - birth.year()) + u' ' + QStringLiteral("ετών");
}

Sex sexOf(const QVariant &sex)
{
    const QString folded = greekFold(sex.toString().trimmed());
    for (const QString &man : {QStringLiteral("Άνδρας"), QStringLiteral("MALE")})
        if (folded == greekFold(man))
            return Sex::Man;
    for (const QString &woman : {QStringLiteral("Γυναίκα"), QStringLiteral("FEMALE")})
        if (folded == greekFold(woman))
            return Sex::Woman;
    return Sex::Unknown;
}

// An unknown or empty sex is not male.
bool isMale(const QVariant &sex) { return sexOf(sex) == Sex::Man; }

QString audiogramEditor(int ear, int point)
{
    if (point < 1 || point > 11 || (ear != 1 && ear != 2))
        return {};
    // Points 1 to 8 are a1..a8 for the right ear and a9..a16 for the left. Points 9 to 11 continue
    // at a19..a21 and a22..a24, so left point 10 is 21 + 10 - 8 = a23.
    if (point <= 8)
        return QStringLiteral("a%1").arg((ear == 1 ? 0 : 8) + point);
    return QStringLiteral("a%1").arg((ear == 1 ? 18 : 21) + point - 8);
}

QHash<QString, QString> audiogramTexts(const ResultSet &points)
{
    QHash<QString, QString> texts;
    for (int i = 0; i < points.rowCount(); ++i) {
        // A missing ear or point converts to 0, which audiogramEditor rejects, so such a row is
        // skipped.
        const QString editor = audiogramEditor(points.value(i, QStringLiteral("CustomerHearingGrid_RL")).toInt(),
                                               points.value(i, QStringLiteral("CustomerHearingGrid_X")).toInt());
        const QVariant y = points.value(i, QStringLiteral("CustomerHearingGrid_Y"));
        if (editor.isEmpty() || y.isNull())
            continue;
        // A level as typed: whole numbers without decimals.
        const double level = y.toDouble();
        // 40.0 becomes "40" and 42.5 stays "42.5"; a repeated point keeps the text of its last
        // row.
        texts.insert(editor, level == double(qint64(level)) ? QString::number(qint64(level)) : QString::number(level));
    }
    return texts;
}

} // namespace kovira::parties::care
