/*
 * Turns a layout name typed as a parameter into the form the template loader takes, and lists the
 * layouts to choose from. Both work on names only and open no layout.
 */
#include "reports/model/LayoutParameter.h"

#include "core/model/session/Workstation.h"
#include "reports/model/ReportTemplate.h"

#include <QCollator>
#include <QDir>

#include <algorithm>

namespace kovira::report {

QString layoutFromParameter(const QString &value)
{
    QString v = value.trimmed();
    // One leading backslash says "below the program folder"; two are a network share and a
    // leading slash a path of this machine.
    if (v.startsWith(u'\\'))
        v = v.mid(1);
    if (v.isEmpty() || v.startsWith(u'\\') || v.startsWith(u'/') || v.contains(u':'))
        return {};
    // Separators are unified before the prefix test, so "\RTMs\labels.rtm" becomes
    // "RTMs/labels.rtm" and then "labels.rtm". Any other folder stays in front of the file name.
    v.replace(u'\\', u'/');
    const QString folder = QStringLiteral("RTMs/");
    if (v.startsWith(folder, Qt::CaseInsensitive))
        v = v.mid(folder.size());
    QString dir, file;
    if (!ReportTemplates::split(v, &dir, &file))
        return {};
    return dir.compare(QStringLiteral("RTMs"), Qt::CaseInsensitive) == 0 ? file : dir + u'/' + file;
}

QStringList layoutFiles(const QStringList &builtIns)
{
    QDir dir(Workstation::path(QStringLiteral("RTMs")));
    QStringList files = dir.entryList({QStringLiteral("*.rtm"), QStringLiteral("*.RTM"), QStringLiteral("*.Rtm")}, QDir::Files);
    files.removeDuplicates();
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(files.begin(), files.end(), collator);
    // The comparison ignores case, so a file "Labels.RTM" keeps a built-in "labels.rtm" out.
    for (const QString &b : builtIns)
        if (!files.contains(b, Qt::CaseInsensitive))
            files << b;
    return files;
}

} // namespace kovira::report
