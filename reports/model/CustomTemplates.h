#pragma once

// The custom prints an installation adds to a report window: layout files in RTMs/ found by
// a part of their name, their named objects filled before printing, and the rows handed to
// them under the one pipeline name they may read. A template never reads the database.

#include "reports/model/ReportDocument.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace kovira::report {

// The pipeline the custom prints of the statistics windows read their rows through.
inline constexpr const char *kStatisticsPipeline = "storageCalendar_pipe1";

// The first file of `folder` (listed by name) whose name contains `key`, case-sensitive;
// empty when none does. Only plain files directly inside the folder count.
QString findCustomTemplate(const QString &folder, const QString &key);
// Whether `folder` holds a file whose name contains `key`.
bool hasCustomTemplate(const QString &folder, const QString &key);
// The path of `fileName` inside `folder`, or empty when the name is not one plain file name
// ("..", separators, ':') or there is no such file.
QString customTemplatePath(const QString &folder, const QString &fileName);
// The workstation's RTMs folder.
QString customTemplateFolder();

// What the named objects show.
struct NamedTexts {
    QDate from, to;            // DateReport_pp: "from - to"
    QString customerName;      // pp_customername: last name, a blank, first name
    QString priceLevel;        // pp_customerdefaultprices: "Τιμή01" … "Τιμή20" or as stored
    QStringList priceCaptions; // the session's captions of price lists 1 … 20
};
// "Τιμή05" as the session's caption of price list 5; any other value unchanged.
QString priceLevelText(const QString &level, const QStringList &captions);
// Fills every object so named (any case, any band). False when the template has no
// DateReport_pp (the caller says "DateReport_pp missing" and prints all the same).
bool fillNamedObjects(ReportTemplate &tpl, const NamedTexts &texts);
// The names the designer offers for these templates.
QStringList namedObjectNames();

// The rows a custom print gets: the main rows and the same rows under kStatisticsPipeline;
// nothing else, so a subreport naming any other pipeline prints no rows.
ReportData customReportData(const ReportTable &rows);

} // namespace kovira::report
