/*
 * Finds an extra print layout by a part of its file name and prepares it for printing. The lookup
 * gives a bare file name, which customTemplatePath turns into a full path after checking it. Once
 * a template is loaded, fillNamedObjects writes the period, customer and price texts into it, and
 * customReportData wraps the rows it prints. Nothing is kept between calls.
 */
#include "reports/model/CustomTemplates.h"

#include "core/model/session/Workstation.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kovira::report {

QString findCustomTemplate(const QString &folder, const QString &key)
{
    // Every name contains the empty string, so an empty key would match the first file; an empty
    // folder would make QDir list the current directory.
    if (key.isEmpty() || folder.isEmpty())
        return {};
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &f : files)
        if (f.contains(key, Qt::CaseSensitive))
            return f;
    return {};
}

bool hasCustomTemplate(const QString &folder, const QString &key) { return !findCustomTemplate(folder, key).isEmpty(); }

QString customTemplatePath(const QString &folder, const QString &fileName)
{
    if (!ReportTemplates::isSafeName(fileName) || folder.isEmpty())
        return {};
    const QDir dir(folder);
    // Both sides are compared with links resolved, so a template folder that is itself a link
    // still works while a linked file pointing out of it is refused.
    const QFileInfo info(dir.filePath(fileName.trimmed()));
    // The file must sit directly in the folder (no link leading elsewhere).
    if (!info.isFile() || QFileInfo(info.canonicalFilePath()).absolutePath() != QFileInfo(dir.canonicalPath()).absoluteFilePath())
        return {};
    return info.absoluteFilePath();
}

QString customTemplateFolder() { return Workstation::path(QStringLiteral("RTMs")); }

QString priceLevelText(const QString &level, const QStringList &captions)
{
    static const QRegularExpression re(QStringLiteral("^Τιμή(\\d\\d)$"));
    const QRegularExpressionMatch m = re.match(level.trimmed());
    if (!m.hasMatch())
        return level;
    // "Τιμή05" captures "05", giving 5 and captions.at(4). "Τιμή00", "Τιμή21" or a number beyond
    // the captions returns the level as it came, untrimmed.
    const int n = m.captured(1).toInt();
    if (n < 1 || n > 20 || n > captions.size())
        return level;
    return captions.at(n - 1);
}

namespace {
// Recursion reaches the objects inside bands that an object itself holds.
void forEachObject(QList<ReportBand> &bands, const std::function<void(ReportObject &)> &fn)
{
    for (ReportBand &b : bands)
        for (ReportObject &o : b.objects) {
            fn(o);
            if (o.bands)
                forEachObject(*o.bands, fn);
        }
}
} // namespace

bool fillNamedObjects(ReportTemplate &tpl, const NamedTexts &texts)
{
    bool dateFound = false;
    const QString period = texts.from.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" - ") + texts.to.toString(QStringLiteral("dd/MM/yyyy"));
    forEachObject(tpl.bands, [&](ReportObject &o) {
        const QString n = o.name.toLower();
        if (n == QLatin1String("datereport_pp")) {
            o.text = period;
            dateFound = true;
        } else if (n == QLatin1String("pp_customername")) {
            o.text = texts.customerName;
        } else if (n == QLatin1String("pp_customerdefaultprices")) {
            o.text = priceLevelText(texts.priceLevel, texts.priceCaptions);
        }
    });
    return dateFound;
}

QStringList namedObjectNames()
{
    return {QStringLiteral("DateReport_pp"), QStringLiteral("pp_customername"), QStringLiteral("pp_customerdefaultprices")};
}

ReportData customReportData(const ReportTable &rows)
{
    ReportData d;
    d.main = rows;
    d.pipelines.insert(QString::fromLatin1(kStatisticsPipeline).toLower(), rows);
    return d;
}

} // namespace kovira::report
