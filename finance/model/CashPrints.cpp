/*
 * Assembles two cash printouts, the day analysis and the Z report, from a layout and result sets.
 * For the day analysis, the layout's bands decide which sections exist and the request decides
 * which are kept; the procedure runs once for each kept section band and again for the cash
 * summary. The Z report takes its rows ready-made and prefers a layout found in the RTMs folder
 * over the built-in one.
 */
#include "finance/model/CashPrints.h"

#include "core/model/session/Workstation.h"
#include "database/Database.h"
#include "finance/procedures/CashReports.h"
#include "reports/model/ListPrint.h"
#include "reports/model/ReportTemplate.h"

#include <QDir>
#include <QFileInfo>

namespace kovira::finance {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
// A valid day is passed as its first moment, the end day included; an invalid one becomes null.
QVariant day(const QDate &d) { return d.isValid() ? QVariant(d.startOfDay()) : QVariant(); }
} // namespace

// Section 7 comes right after 3, and the cash summary, 0, is last. The document below follows the
// band order of its layout, not this list.
const QList<int> &dayAnalysisOrder()
{
    static const QList<int> order{1, 2, 3, 7, 4, 5, 6, 8, 9, 10, 11, 12, 0};
    return order;
}

std::unique_ptr<report::ReportDocument> dayAnalysisDocument(Database &db, const DayAnalysisRequest &r, QString *error)
{
    report::ReportTemplate tpl;
    if (!report::ReportTemplates::load(QStringLiteral("analysisday.rtm"), &tpl, error))
        return nullptr;
    report::ReportData data;
    const QString storage = r.storage.isNull() ? QString() : r.storage.toString();
    // The section number is passed as the procedure's type, and the first result set holds the
    // section's rows.
    const auto run = [&](int type) {
        return proc::Report_AnalysisDay(db, {.User_ID = r.user,
                                             .CustomerString = r.customer,
                                             .StartDate = day(r.start),
                                             .EndDate = day(r.end),
                                             .ShopStorage_ID = storage,
                                             .Type = type})
            .resultSet(0);
    };
    // An unticked section's band goes, so the ones after it close up.
    QList<report::ReportBand> kept;
    for (const report::ReportBand &band : std::as_const(tpl.bands)) {
        // Stays -1 for a band that belongs to no section; such a band is kept whatever is ticked.
        int section = -1;
        for (const report::ReportObject &o : band.objects) {
            // The prefix is 11 characters long, so "AnalysisDay7" gives section 7.
            if (o.kind == report::ReportObject::Kind::SubReport && o.name.startsWith(QLatin1String("AnalysisDay")))
                section = o.name.mid(11).toInt();
            if (o.name.compare(QLatin1String("Section0"), Qt::CaseInsensitive) == 0)
                section = 0;
        }
        if (section > 0 && !r.sections.contains(section))
            continue;
        if (section == 0 && !r.sections.contains(0))
            continue;
        // Reached only for a ticked section, so the procedure is not run for the others. The data
        // is stored under the same name pattern as the subreport.
        if (section > 0)
            data.pipelines.insert(QStringLiteral("AnalysisDay%1").arg(section), report::ReportTable::fromResultSet(run(section)));
        kept << band;
    }
    tpl.bands = kept;
    // The report runs over the one row of the cash summary (zeros when it is not ticked).
    ResultSet summary = r.sections.contains(0) ? run(0) : ResultSet();
    // Anything but exactly one row, an unticked summary included, is replaced by a single row with
    // a zero RealCash. Otherwise two totals are appended, names and values in the same order:
    // RealCash 100 and ProjectedCash 20 give a TotalMoney of 120.
    if (summary.rowCount() == 1) {
        const auto m = [&](const char *c) { return Money::fromVariant(summary.value(0, QString::fromLatin1(c))); };
        summary.columns << QStringLiteral("TotalMoney") << QStringLiteral("CashAndCards");
        summary.rows[0] << (m("RealCash") + m("ProjectedCash")).toVariant() << (m("CashIn") + m("CreditCards")).toVariant();
    } else {
        summary.columns = {QStringLiteral("RealCash")};
        summary.rows = {QVariantList{Money().toVariant()}};
    }
    data.main = report::ReportTable::fromResultSet(summary);
    report::setHeadTexts(tpl, {r.companyName, u8("Από :  ") + r.start.toString(QStringLiteral("dd/MM/yyyy")) + u8("  έως:  ")
                                                  + r.end.toString(QStringLiteral("dd/MM/yyyy")),
                               r.printed.isValid() ? r.printed : QDate::currentDate()});
    report::setObjectText(tpl, QStringLiteral("ReportTitle"), u8("Αναλυτική Κατάσταση Ημέρας  Αποθ.Χώρος: ") + r.storageText);
    report::ReportOptions options;
    options.documentName = u8("Εκτύπωση Ανάλυσης Ημέρας");
    return std::make_unique<report::ReportDocument>(std::move(tpl), std::move(data), options);
}

// Names are compared without case, so ZREPORT.RTM is found on a case-sensitive file system too.
// The result is empty when no file matches.
QString zReportFile(const QString &folder)
{
    const QDir dir(folder);
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files))
        if (fi.fileName().compare(QLatin1String("Zreport.rtm"), Qt::CaseInsensitive) == 0)
            return fi.absoluteFilePath();
    return QString();
}

// A layout file that exists but fails to load gives null and an error, with no fallback to the
// built-in one. fromFile is set before loading, so it is filled in on that failure as well.
std::unique_ptr<report::ReportDocument> zReportDocument(const ResultSet &z, const QString &companyName, QString *error, bool *fromFile)
{
    report::ReportTemplate tpl;
    const QString file = zReportFile(Workstation::path(QStringLiteral("RTMs")));
    if (fromFile)
        *fromFile = !file.isEmpty();
    const bool ok = file.isEmpty() ? report::ReportTemplate::parse(report::ReportTemplates::builtIn(QStringLiteral("zreport.rtm")), &tpl, error)
                                   : report::ReportTemplate::fromFile(file, &tpl, error);
    if (!ok)
        return nullptr;
    report::setObjectText(tpl, QStringLiteral("CompanyName"), companyName);
    report::ReportData data;
    data.main = report::ReportTable::fromResultSet(z);
    report::ReportOptions options;
    options.documentName = u8("ΑΝΑΦΟΡΑ Ζ");
    return std::make_unique<report::ReportDocument>(std::move(tpl), std::move(data), options);
}

} // namespace kovira::finance
