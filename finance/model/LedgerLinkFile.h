#pragma once

// The ledger-link text files: each line in the chosen code page followed by CR LF, written
// under a temporary name in the target folder and renamed when every line is written, so a
// failed export never leaves a cut file under the final name (nor replaces the old one).

#include "core/types/TextCodec.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace kovira::finance {

// "DOS" writes CP737, "WINDOWS" Windows-1253; a character the page lacks becomes '?'.
Codepage linkCodepage(const QString &exportTo);

// "<prefix><start>_<end>.txt" with the dates as the window shows them (day/month/year) and
// every "/" removed: GLExport01032024_31032024.txt.
QString datedLinkFileName(const QString &prefix, const QDate &start, const QDate &end);

// The bytes of the whole file.
QByteArray linkFileBytes(const QStringList &lines, Codepage codepage);

// Writes the lines into folder/name; progress gets the count of lines written so far.
bool writeLinkFile(const QString &folder, const QString &name, const QStringList &lines, Codepage codepage,
                   const std::function<void(int)> &progress, QString *path, QString *error);

} // namespace kovira::finance
