/*
 * Tells whether two text files hold the same lines, case aside. Both files are read whole, decoded
 * and split before anything is compared, so an unreadable second file throws whatever the first
 * one holds.
 */
#include "core/model/sheet/CompareTextFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace kovira {

namespace {

QStringList readLines(const QString &path, Codepage codepage)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw TextFileError(QStringLiteral("Το αρχείο «%1» δεν διαβάζεται: %2")
                                .arg(path, file.error() == QFileDevice::NoError ? QStringLiteral("δεν υπάρχει") : file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TextFileError(QStringLiteral("Το αρχείο «%1» δεν διαβάζεται: %2").arg(path, file.errorString()));
    if (codepage == Codepage::Utf8 && bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // Tested after the BOM is gone, so a file of nothing but a BOM has no lines.
    if (bytes.isEmpty())
        return {};
    QStringList lines = TextCodec::decode(bytes, codepage).split(u'\n');
    // "a\n" splits into "a" and an empty text, which goes. Only one is dropped, so "a\n\n" still
    // counts two lines.
    if (lines.last().isEmpty())
        lines.removeLast(); // the break that ends the last line
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

} // namespace

int CompareTextFiles(const QString &fileName1, const QString &fileName2, Codepage codepage)
{
    const QStringList a = readLines(fileName1, codepage);
    const QStringList b = readLines(fileName2, codepage);
    if (a.size() != b.size())
        return -1;
    // The equal sizes checked above keep b.at(i) in range.
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i).toCaseFolded() != b.at(i).toCaseFolded())
            return -1;
    return 1;
}

} // namespace kovira
