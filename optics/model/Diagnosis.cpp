/*
 * Builds the diagnosis line and the remarks of prescriptions inside the database. CreateDiagnwsh
 * reads the user's Region, picks a set of words and turns every section into two SQL expressions,
 * one for each text. Those are joined into one UPDATE, so the flags, codes and memos are evaluated
 * per row by the engine and no prescription is loaded here.
 */
#include "optics/model/Diagnosis.h"

#include "core/procedures/SessionProcedures.h"
#include "parties/procedures/CareColumns.h"

namespace kovira::optics {
namespace {

namespace care = parties::care;

// A constant of this file as an SQL literal.
QString literal(const QString &text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

// A section key that matches no branch gets the sunglasses word, so a new section needs a branch
// of its own.
QString wordOf(const DiagnosisWords &w, const QString &section)
{
    if (section == QLatin1String("makran"))
        return w.makran;
    if (section == QLatin1String("mesaia"))
        return w.mesaia;
    if (section == QLatin1String("plhsion"))
        return w.plhsion;
    if (section == QLatin1String("polyestiaka"))
        return w.polyestiaka;
    if (section == QLatin1String("fakoi"))
        return w.fakoi;
    return w.sun;
}

} // namespace

const DiagnosisWords &diagnosisWords(const QString &region)
{
    static const DiagnosisWords greek{QStringLiteral("Μακράν"), QStringLiteral("Μεσαία"),      QStringLiteral("Πλησίον"), QStringLiteral("Πολυεστιακά"),
                                      QStringLiteral("Φακοί Επαφής"), QStringLiteral("Ηλίου"), QStringLiteral("Opsys")};
    static const DiagnosisWords english{QStringLiteral("Far"),            QStringLiteral("Medium"),     QStringLiteral("Near"), QStringLiteral("Multifocal"),
                                        QStringLiteral("Contact Lenses"), QStringLiteral("Sunglasses"), QStringLiteral("Opsys")};
    // The code is trimmed before the comparison, so " 2 " also selects English.
    return region.trimmed() == u"2" ? english : greek;
}

int CreateDiagnwsh(ProcContext &ctx, qint64 user, const QString &where, const Binds &binds)
{
    const QString region =
        proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = QStringLiteral("Region"), .Company_id = {}, .Value1 = {}, .Value2 = {}, .Value3 = {}})
            .output(QStringLiteral("@Value1"))
            .toString();
    const DiagnosisWords &w = diagnosisWords(region);
    const care::CareTable &sun = care::prescriptionsSun();
    QStringList line, remarks;
    for (const QString &section : care::prescriptionSections()) {
        const QString active = care::sectionFlag(section) + QStringLiteral(" = 1");
        QString word = literal(wordOf(w, section));
        // From here the distance word is a nested CASE instead of a quoted literal, because
        // whether a code exists differs from row to row.
        if (section == QLatin1String("makran"))
            word = QStringLiteral("CASE WHEN COALESCE(customerprescription_opsysCode, '') <> '' THEN %1 ELSE %2 END").arg(literal(w.opsys), word);
        // The ELSE '' matters: a NULL operand would make the whole || chain NULL. With only
        // distance and sun active, the English line becomes " Far/ Sunglasses/ ".
        line << QStringLiteral("CASE WHEN %1 THEN %2 || '/ ' ELSE '' END").arg(active, word);
        // The sun memo is kept in a table of its own, hence the correlated subquery. Where it
        // finds no row it yields NULL, which the COALESCE below turns into an empty remark.
        const QString memo = section == QLatin1String("sun")
                                 ? QStringLiteral("(SELECT s.CustomerPrescriptionSun_memo_Sun FROM %1 s WHERE s.%2 = CustomersPrescriptions.CustomerPrescription_id)").arg(sun.table, sun.pointer)
                                 : QStringLiteral("customerprescription_%1_memo").arg(section);
        remarks << QStringLiteral("CASE WHEN %1 THEN COALESCE(%2, '') || '/  ' ELSE '' END").arg(active, memo);
    }
    // The row's own columns, unqualified, and its sunglasses row by the table's name: one
    // statement on both engines.
    const QString sql = QStringLiteral("UPDATE CustomersPrescriptions SET customerprescription_Diagnwsh = ' ' || %1,"
                                       " customerprescription_DiagnwshMemo = ' ' || %2 WHERE %3")
                            .arg(line.join(QStringLiteral(" || ")), remarks.join(QStringLiteral(" || ")), where);
    return ctx.exec(sql, binds).numRowsAffected();
}

} // namespace kovira::optics
