/*
 * Names ledger-link exports, encodes their lines and puts them on disk. linkFileBytes and
 * writeLinkFile both go through appendLine, so the in-memory and written forms hold the same bytes
 * for the same lines.
 */
#include "finance/model/LedgerLinkFile.h"

#include <QDir>
#include <QSaveFile>

namespace kovira::finance {

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }
constexpr qsizetype ChunkBytes = 256 * 1024;
} // namespace

Codepage linkCodepage(const QString &exportTo)
{
    return exportTo.trimmed().compare(s("WINDOWS"), Qt::CaseInsensitive) == 0 ? Codepage::Windows1253 : Codepage::CP737;
}

QString datedLinkFileName(const QString &prefix, const QDate &start, const QDate &end)
{
    const QString pattern = s("dd/MM/yyyy");
    return prefix + start.toString(pattern).remove(u'/') + u'_' + end.toString(pattern).remove(u'/') + s(".txt");
}

namespace {
// One line and its CR LF (the same bytes in every page), straight into the buffer.
void appendLine(QByteArray &out, const QString &line, Codepage codepage)
{
    TextCodec::encodeAppend(line, codepage, out);
    out.append("\r\n", 2);
}
} // namespace

QByteArray linkFileBytes(const QStringList &lines, Codepage codepage)
{
    QByteArray out;
    for (const QString &line : lines)
        appendLine(out, line, codepage);
    return out;
}

bool writeLinkFile(const QString &folder, const QString &name, const QStringList &lines, Codepage codepage,
                   const std::function<void(int)> &progress, QString *path, QString *error)
{
    // Gives each refusal one exit: the text is handed over only if the caller asked for it, and
    // the result is false.
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The name must be a bare file name; a separator or a dot entry would lead the target away
    // from the folder.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == s("..") || name == s("."))
        return failed(s("Το όνομα αρχείου «%1» δεν είναι αποδεκτό.").arg(name));
    const QString target = QDir(folder).filePath(name);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return failed(s("Το αρχείο «%1» δεν δημιουργήθηκε: %2").arg(target, file.errorString()));
    // Each line is encoded into one byte buffer, written out a chunk at a time.
    QByteArray chunk;
    // A flush comes only after the line that crosses ChunkBytes, so the buffer overshoots; the
    // extra 4096 bytes take that line without regrowing.
    chunk.reserve(ChunkBytes + 4096);
    int written = 0;
    auto flush = [&] {
        if (chunk.isEmpty())
            return true;
        if (file.write(chunk) != chunk.size())
            return false;
        chunk.resize(0); // keeps the room
        if (progress)
            progress(written);
        return true;
    };
    for (const QString &line : lines) {
        appendLine(chunk, line, codepage);
        ++written;
        if (chunk.size() >= ChunkBytes && !flush()) {
            file.cancelWriting();
            return failed(s("Η εγγραφή στο αρχείο «%1» απέτυχε: %2").arg(target, file.errorString()));
        }
    }
    // Writes the rest below ChunkBytes. With no lines flush succeeds at once and the commit leaves
    // an empty file.
    if (!flush() || !file.commit()) {
        // The reason is read before the cancel, which could change the file's error state.
        const QString why = file.errorString();
        file.cancelWriting();
        return failed(s("Η εγγραφή στο αρχείο «%1» απέτυχε: %2").arg(target, why));
    }
    if (progress)
        progress(written);
    if (path)
        *path = target;
    return true;
}

} // namespace kovira::finance
