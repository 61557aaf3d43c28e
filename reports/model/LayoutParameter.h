#pragma once

// A layout file named by a user's parameter, of the form "\RTMs\labels.rtm" (below the
// program folder, its first element the template folder), "RTMs/labels.rtm" or a bare file
// name. Only a file inside a template folder is taken: a value with "..", an absolute path,
// a drive, a network share or any other folder gives no layout, so a parameter never makes
// the program read or write a file elsewhere.
#include <QString>
#include <QStringList>

namespace kovira::report {

// The layout's name as ReportTemplates takes it ("labels.rtm", "PrescriptionRTM/x.rtm");
// empty for an empty or refused value.
QString layoutFromParameter(const QString &value);
// The *.rtm files (any case) of the workstation's RTMs folder, sorted, then the built-in
// layouts listed in `builtIns` that no file replaces.
QStringList layoutFiles(const QStringList &builtIns = {});

} // namespace kovira::report
