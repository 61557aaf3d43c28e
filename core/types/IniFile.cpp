/*
 * Keeps an INI file as a list of lines, each with its raw bytes, its line ending and what parsing
 * found in it. Lookups scan that list from the top, and edits rebuild the raw bytes of a single
 * line, insert lines or erase them. Writing joins the raw bytes and endings again, so comments,
 * spacing and unknown lines that no edit touched come out byte for byte. Loading resets the whole
 * state; a successful save clears the modified flag.
 */
#include "core/types/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kovira {

namespace {

// Leaves out the carriage return, so parseLine tests for that byte itself where it has to skip it.
bool isBlankByte(char c) { return c == ' ' || c == '\t'; }

// Section and key names match without regard to case or outer blanks: " Main " equals "main".
bool sameName(QStringView a, QStringView b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- reading ----------------------------------------------------------------------

IniFile::Line IniFile::parseLine(const QByteArray &raw, const QByteArray &ending) const
{
    // A line that fits none of the rules below goes back with its default kind, and its raw bytes
    // still reach the saved file.
    Line line;
    line.raw = raw;
    line.ending = ending;
    qsizetype begin = 0;
    const qsizetype size = raw.size();
    while (begin < size && (isBlankByte(raw[begin]) || raw[begin] == '\r'))
        ++begin;
    if (begin == size) {
        line.kind = Kind::Blank;
        return line;
    }
    const char first = raw[begin];
    if (first == ';' || first == '#') {
        line.kind = Kind::Comment;
        return line;
    }
    // Text after the closing bracket is not part of the name but stays in raw. Without a closing
    // bracket the line is not tried as a key either, so "[a=1" defines nothing.
    if (first == '[') {
        const qsizetype close = raw.indexOf(']', begin + 1);
        if (close > begin) {
            line.kind = Kind::Section;
            line.name = TextCodec::decode(QByteArrayView(raw).sliced(begin + 1, close - begin - 1), m_codepage).trimmed();
        }
        return line;
    }
    // The first equals sign splits the line, so a value may contain more of them.
    const qsizetype eq = raw.indexOf('=', begin);
    if (eq < 0)
        return line;
    const QString key = TextCodec::decode(QByteArrayView(raw).sliced(begin, eq - begin), m_codepage).trimmed();
    if (key.isEmpty())
        return line;
    line.kind = Kind::Key;
    line.name = key;
    // The value is kept as a byte range of raw, without its outer blanks. For "Key = a b " the
    // range is 6 to 9, which reads "a b"; a value of blanks only gives an empty range at the end
    // of the line.
    qsizetype vs = eq + 1;
    while (vs < size && isBlankByte(raw[vs]))
        ++vs;
    qsizetype ve = size;
    while (ve > vs && (isBlankByte(raw[ve - 1]) || raw[ve - 1] == '\r'))
        --ve;
    line.valueStart = vs;
    line.valueEnd = ve;
    return line;
}

// Splits the bytes into lines in such a way that toBytes gives back exactly the same bytes until
// something is changed.
void IniFile::loadBytes(const QByteArray &bytes, Codepage codepage)
{
    m_codepage = codepage;
    m_lines.clear();
    m_bom.clear();
    m_error.clear();
    m_modified = false;
    // Holds for input without a line break; otherwise the first ending found replaces it.
    m_newLine = "\r\n";
    qsizetype pos = 0;
    // The byte order mark is kept apart, as it would otherwise become part of the first line's
    // name or hide its bracket. toBytes puts it back in front.
    if (codepage == Codepage::Utf8 && bytes.startsWith("\xEF\xBB\xBF")) {
        m_bom = bytes.left(3);
        pos = 3;
    }
    bool endingFound = false;
    while (pos < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', pos);
        // An empty ending marks a last line without a break. Input that does end with a break gets
        // no extra empty line.
        if (nl < 0) {
            m_lines.push_back(parseLine(bytes.mid(pos), QByteArray()));
            break;
        }
        // The test against pos keeps the look-back inside the current line. With "a\r\n" at pos 0,
        // nl is 2 and the content ends at 1.
        const bool crlf = nl > pos && bytes[nl - 1] == '\r';
        const qsizetype contentEnd = crlf ? nl - 1 : nl;
        const QByteArray ending = crlf ? QByteArray("\r\n") : QByteArray("\n");
        if (!endingFound) {
            m_newLine = ending;
            endingFound = true;
        }
        m_lines.push_back(parseLine(bytes.mid(pos, contentEnd - pos), ending));
        pos = nl + 1;
    }
}

// A file that cannot be opened leaves an empty, unmodified object, not the earlier content.
bool IniFile::load(const QString &path, Codepage codepage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        loadBytes(QByteArray(), codepage);
        // Set after loadBytes, which clears the error.
        m_error = file.errorString();
        return false;
    }
    loadBytes(file.readAll(), codepage);
    return true;
}

// ---- writing ----------------------------------------------------------------------

QByteArray IniFile::toBytes() const
{
    QByteArray out = m_bom;
    for (const Line &line : m_lines) {
        out += line.raw;
        out += line.ending;
    }
    return out;
}

// The modified flag and the error are cleared only once the commit has succeeded, so after a
// failure the changes still count as unsaved.
bool IniFile::save(const QString &path) const
{
    // Asked before opening, because the direct write fallback may itself create the target.
    const bool fresh = !QFileInfo::exists(path);
    QSaveFile file(path);
    // Where no temporary file can be made beside the target, QSaveFile then writes to the target
    // itself instead of failing.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    // A new settings file is the owner's alone, whatever the umask; an existing one keeps its mode.
    if (fresh)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = toBytes();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = file.errorString();
        return false;
    }
    m_error.clear();
    m_modified = false;
    return true;
}

// ---- lookup -----------------------------------------------------------------------

qsizetype IniFile::findKey(QStringView section, QStringView key) const
{
    // Starts empty, so keys above the first header belong to the empty section name. The first
    // match wins, also across repeated blocks of one section.
    QString current;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Kind::Section)
            current = line.name;
        else if (line.kind == Kind::Key && sameName(current, section) && sameName(line.name, key))
            return qsizetype(i);
    }
    return -1;
}

bool IniFile::contains(QStringView section, QStringView key) const
{
    return findKey(section, key) >= 0;
}

// The empty section has no header; it exists only if a key stands above the first header.
bool IniFile::containsSection(QStringView section) const
{
    if (section.trimmed().isEmpty()) {
        for (const Line &line : m_lines) {
            if (line.kind == Kind::Section)
                return false;
            if (line.kind == Kind::Key)
                return true;
        }
        return false;
    }
    for (const Line &line : m_lines)
        if (line.kind == Kind::Section && sameName(line.name, section))
            return true;
    return false;
}

// The default is for a missing key only: a key with nothing after its equals sign gives empty
// text.
QString IniFile::value(QStringView section, QStringView key, const QString &defaultValue) const
{
    const qsizetype i = findKey(section, key);
    if (i < 0)
        return defaultValue;
    const Line &line = m_lines[size_t(i)];
    return TextCodec::decode(QByteArrayView(line.raw).sliced(line.valueStart, line.valueEnd - line.valueStart), m_codepage);
}

// Lists each name once, in file order and in its first spelling. Keys above the first header add
// no entry.
QStringList IniFile::sections() const
{
    QStringList names;
    for (const Line &line : m_lines) {
        if (line.kind != Kind::Section)
            continue;
        bool seen = false;
        for (const QString &n : names)
            seen = seen || sameName(n, line.name);
        if (!seen)
            names.append(line.name);
    }
    return names;
}

// Collects from all blocks of the section, so a key repeated in a later block is listed once.
QStringList IniFile::keys(QStringView section) const
{
    QStringList names;
    QString current;
    for (const Line &line : m_lines) {
        if (line.kind == Kind::Section) {
            current = line.name;
        } else if (line.kind == Kind::Key && sameName(current, section)) {
            bool seen = false;
            for (const QString &n : names)
                seen = seen || sameName(n, line.name);
            if (!seen)
                names.append(line.name);
        }
    }
    return names;
}

// ---- changes ----------------------------------------------------------------------

void IniFile::appendLine(size_t at, const QByteArray &raw)
{
    QByteArray ending = m_newLine;
    if (at > 0 && m_lines[at - 1].ending.isEmpty()) {
        // Inserting after the last line of a file that ends without a line break: that line
        // gets one, and the new last line keeps the file's habit of ending without.
        m_lines[at - 1].ending = m_newLine;
        ending.clear();
    }
    // Parsing the new line makes it visible to lookups at once. The insertion shifts later indexes
    // and may invalidate references into m_lines.
    m_lines.insert(m_lines.begin() + qsizetype(at), parseLine(raw, ending));
}

// False means the names cannot be written as INI text and nothing changed; true also covers a
// value that was already there.
bool IniFile::setValue(QStringView section, QStringView key, const QString &value)
{
    const QStringView k = key.trimmed();
    const QStringView s = section.trimmed();
    // Such a key would not read back as itself: "a=b" would become key "a", and a leading bracket,
    // semicolon or hash would make a header or comment.
    if (k.isEmpty() || k.contains(u'=') || k.contains(u'\n') || k.contains(u'\r') || k.startsWith(u'[')
        || k.startsWith(u';') || k.startsWith(u'#'))
        return false;
    // The first closing bracket ends a header name, so "a]b" would read back as "a".
    if (s.contains(u']') || s.contains(u'\n') || s.contains(u'\r'))
        return false;
    QString v = value;
    // A value has to stay on one line. Each break character becomes its own space, so "\r\n" turns
    // into two.
    v.replace(u'\r', u' ').replace(u'\n', u' ');

    const qsizetype found = findKey(s, k);
    if (found >= 0) {
        Line &line = m_lines[size_t(found)];
        const QByteArray encoded = TextCodec::encode(v, m_codepage);
        if (line.raw.mid(line.valueStart, line.valueEnd - line.valueStart) == encoded)
            return true; // the same bytes: the line stays as it is
        // Only the value bytes are replaced: setting "c" on "Key = a b " gives "Key = c ", with
        // spelling and spacing kept. The line is parsed again because its value range has moved.
        const QByteArray raw = line.raw.left(line.valueStart) + encoded + line.raw.mid(line.valueEnd);
        line = parseLine(raw, line.ending);
        m_modified = true;
        return true;
    }

    const QByteArray keyLine = TextCodec::encode(k.toString(), m_codepage) + '=' + TextCodec::encode(v, m_codepage);
    // The first block of the section: after its last key (or right after its header).
    qsizetype insertAt = -1;
    QString current;
    bool inSection = s.isEmpty();
    if (inSection)
        insertAt = 0;
    // With [A], x=1, a blank line and [B], a new key for A gets position 1 after the header, then
    // 2 after x=1, and the scan stops at [B]. The key lands above the blank line.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Kind::Section) {
            if (inSection)
                break; // the end of the first block
            if (sameName(line.name, s)) {
                inSection = true;
                insertAt = qsizetype(i) + 1;
            }
        } else if (inSection && (line.kind == Kind::Key || line.kind == Kind::Other)) {
            insertAt = qsizetype(i) + 1; // before the blank lines and comments that end the block
        }
    }
    if (insertAt >= 0) {
        appendLine(size_t(insertAt), keyLine);
    } else {
        // Not reached for the empty section, whose position starts at 0. If the file lacks a final
        // break, the first call gives one to the old last line, the second gives one to the
        // header, and the key line ends without.
        appendLine(m_lines.size(), '[' + TextCodec::encode(s.toString(), m_codepage) + ']');
        appendLine(m_lines.size(), keyLine);
    }
    m_modified = true;
    return true;
}

// Removes all matches in all blocks, whereas setValue changes only the first; a leftover duplicate
// would otherwise surface as the value.
bool IniFile::remove(QStringView section, QStringView key)
{
    bool removed = false;
    QString current;
    for (size_t i = 0; i < m_lines.size();) {
        const Line &line = m_lines[i];
        if (line.kind == Kind::Section)
            current = line.name;
        if (line.kind == Kind::Key && sameName(current, section) && sameName(line.name, key)) {
            const bool wasLast = i + 1 == m_lines.size();
            // Copied because the erase below ends the life of what line refers to. The index then
            // stays put, as the next line has moved into it.
            const QByteArray ending = line.ending;
            m_lines.erase(m_lines.begin() + qsizetype(i));
            if (wasLast && i > 0 && ending.isEmpty())
                m_lines[i - 1].ending.clear(); // keep "no line break at the end"
            removed = true;
            continue;
        }
        ++i;
    }
    m_modified = m_modified || removed;
    return removed;
}

bool IniFile::removeSection(QStringView section)
{
    // Without a header there is no block to cut, so only the keys go and comments stay. remove
    // stands first in the expression so that it runs for each key even after one has succeeded.
    if (section.trimmed().isEmpty()) {
        bool removed = false;
        for (const QString &k : keys(section))
            removed = remove(section, k) || removed;
        return removed;
    }
    // Each block goes from its header to its last key (or other non-blank, non-comment line);
    // the blank lines and comments after that stay, as they head what follows.
    bool removed = false;
    // Read before anything is erased, as the line that shows it may be among those removed.
    const bool hadFinalBreak = m_lines.empty() || !m_lines.back().ending.isEmpty();
    for (size_t i = 0; i < m_lines.size();) {
        if (m_lines[i].kind != Kind::Section || !sameName(m_lines[i].name, section)) {
            ++i;
            continue;
        }
        // Starting at the header means a block without keys loses just that line. For [A], x=1, a
        // comment and [B], last becomes 1 and the comment survives above [B].
        size_t last = i;
        for (size_t j = i + 1; j < m_lines.size() && m_lines[j].kind != Kind::Section; ++j)
            if (m_lines[j].kind == Kind::Key || m_lines[j].kind == Kind::Other)
                last = j;
        m_lines.erase(m_lines.begin() + qsizetype(i), m_lines.begin() + qsizetype(last) + 1);
        removed = true; // the line now at i is looked at next
    }
    if (removed && !hadFinalBreak && !m_lines.empty())
        m_lines.back().ending.clear();
    // An earlier unsaved change keeps the flag set even when nothing was removed here.
    m_modified = m_modified || removed;
    return removed;
}

} // namespace kovira
