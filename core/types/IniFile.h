#pragma once

// A byte-exact INI file for files that peers and users edit (Offline.ini and the like):
// QSettings rewrites keys, sorts and re-escapes, so it is not used for them.
//
// Every line is kept as the bytes it was read as, with its own line ending; save() writes
// back byte for byte whatever was not changed. A changed value rewrites only the value part
// of its line (the key, its spelling and the blanks around '=' stay).
//
// Reading rules (those of the Windows profile functions):
//   - "[Name]" starts a section; the name is what stands between '[' and the first ']', trimmed.
//   - "key=value": the key is what stands before the first '=', trimmed; the value is the rest
//     of the line, trimmed (so a value may hold '=' and ';': there are no inline comments).
//   - A line whose first non-blank character is ';' or '#' is a comment; blank lines and any
//     other line are kept and ignored. Keys may hold '#' ("offlineSyncEvery#Days").
//   - Keys before the first section belong to the section "" (empty name).
//   - Sections and keys are found without regard to case; when a section or key appears
//     twice, the first one counts (searching the blocks of a section in file order).
//   - A UTF-8 byte order mark at the start is kept and not taken as part of the first line.

#include "core/types/TextCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace kovira {

class IniFile
{
public:
    IniFile() = default;
    explicit IniFile(Codepage codepage) : m_codepage(codepage) {}

    // Reads the file; false (with errorString()) when it cannot be read, leaving an empty
    // file in that code page, so that setValue and save can create it.
    bool load(const QString &path, Codepage codepage = Codepage::Utf8);
    void loadBytes(const QByteArray &bytes, Codepage codepage = Codepage::Utf8);

    // The whole file as bytes, and written to a file (atomically, through a temporary file).
    QByteArray toBytes() const;
    bool save(const QString &path) const;
    QString errorString() const { return m_error; }

    Codepage codepage() const { return m_codepage; }
    // The line ending of lines this class adds: the first one found in the file, else CRLF.
    QByteArray lineEnding() const { return m_newLine; }
    void setLineEnding(const QByteArray &ending) { m_newLine = ending; }
    // True after a successful setValue / remove that changed something, until load or save.
    bool isModified() const { return m_modified; }

    bool contains(QStringView section, QStringView key) const;
    bool containsSection(QStringView section) const;
    QString value(QStringView section, QStringView key, const QString &defaultValue = QString()) const;

    // Changes the value of the key's line only; a missing key is added after the last key (or
    // other non-blank, non-comment line) of the first block of the section, so before the blank
    // lines and comments that close it; a missing section is added at the end of the file. A value
    // equal to the current one changes nothing. Line breaks in the value become blanks.
    // False, with nothing changed, for an empty key or one that holds '=', '[' at its start,
    // a line break, or starts with ';' / '#', and for a section name with ']' or a line break.
    bool setValue(QStringView section, QStringView key, const QString &value);
    // Removes every line of the key in the section; false when there was none.
    bool remove(QStringView section, QStringView key);
    // Removes every block of the section: its header and lines up to its last key; the blank
    // lines and comments that close a block stay (they head what follows). False when absent.
    bool removeSection(QStringView section);

    // Section names in file order, each once (as first spelled); the "" section of keys
    // before the first header is not listed.
    QStringList sections() const;
    // Keys of the section in file order, each once (as first spelled).
    QStringList keys(QStringView section) const;

private:
    enum class Kind { Other, Blank, Comment, Section, Key };
    struct Line
    {
        QByteArray raw;       // the bytes of the line without its ending (and without a BOM)
        QByteArray ending;    // "\r\n", "\n" or "" (the last line of a file without one)
        Kind kind = Kind::Other;
        QString name;         // section name or key
        qsizetype valueStart = 0; // Key: byte offset in raw where the value begins
        qsizetype valueEnd = 0;   // Key: byte offset in raw where the value ends (trailing blanks after)
    };

    Line parseLine(const QByteArray &raw, const QByteArray &ending) const;
    // Index of the first key line of the section, or -1.
    qsizetype findKey(QStringView section, QStringView key) const;
    void appendLine(size_t at, const QByteArray &raw);

    std::vector<Line> m_lines;
    QByteArray m_bom;
    QByteArray m_newLine = "\r\n";
    Codepage m_codepage = Codepage::Utf8;
    mutable QString m_error;
    mutable bool m_modified = false;
};

} // namespace kovira
