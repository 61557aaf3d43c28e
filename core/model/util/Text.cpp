/*
 * Stateless text routines working on UTF-16 units, with no shared data beyond constant tables.
 * Most build a new string in a single pass from left to right. Positions handed to callers are
 * 1-based with 0 for "not found", while the code inside works 0-based. UrlEncode leaves the choice
 * of bytes it keeps to IsUrlUnreservedChar.
 */
#include "core/model/util/Text.h"


#include <cstdint>

namespace kovira {

QString DigitsOnly(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // Numbers outside the basic plane (e.g. mathematical digits) count as well.
            const char32_t cp = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (QChar::isNumber(cp))
                out.append(text.mid(i, 2));
            // Steps over the low surrogate, so a pair is judged once as one character, whether it
            // was kept or not.
            ++i;
        } else if (c.isNumber()) {
            out.append(c);
        }
    }
    return out;
}

QString RemoveChars(const QString &text, const QString &chars)
{
    if (chars.isEmpty())
        return text;
    const QString folded = chars.toCaseFolded();
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Case folding maps Σ, σ and ς alike, so one entry removes all three.
        if (!folded.contains(c.toCaseFolded()))
            out.append(c);
    }
    return out;
}

QStringList SplitString(const QString &text, QChar delimiter)
{
    return text.split(delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

QString ReplaceText(const QString &text, const QString &find, const QString &replace, int count)
{
    if (find.isEmpty() || count < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    int done = 0;
    // A count of 0 has no upper bound, so the loop then ends only when no match is left. An empty
    // find must have been turned away before, as it would match at the same place for ever.
    while (count == 0 || done < count) {
        const qsizetype at = text.indexOf(find, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        out.append(QStringView(text).mid(from, at - from));
        out.append(replace);
        from = at + find.size();
        ++done;
    }
    out.append(QStringView(text).mid(from));
    return out;
}

QString LeftStr(const QString &text, int count)
{
    // QString::left returns the whole text for a negative count, so that case is caught here;
    // right() below behaves the same way.
    if (count <= 0)
        return QString();
    return text.left(count);
}

QString RightStr(const QString &text, int count)
{
    if (count <= 0)
        return QString();
    return text.right(count);
}

int PosFrom(int startIndex, const QString &text, const QString &subStr)
{
    if (subStr.isEmpty())
        return 0;
    const qsizetype start = startIndex < 1 ? 0 : qsizetype(startIndex) - 1;
    if (start >= text.size())
        return 0;
    const qsizetype at = text.indexOf(subStr, start, Qt::CaseSensitive);
    // Counted from the start position, not from the beginning of text: PosFrom(4, "abcabc", "c")
    // has start 3 and finds index 5, so it returns 3.
    return at < 0 ? 0 : int(at - start + 1);
}

QString TrimTrailing(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).unicode() <= 32)
        --end;
    return text.left(end);
}


bool IsInteger(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i == text.size())
        return false;
    // The magnitude may reach 2^31 only for a negative value.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c - u'0');
        // Checking after each digit keeps value far inside 64 bits however long the text is.
        // "-2147483648" passes, "2147483648" does not, and leading zeros do no harm.
        if (value > limit)
            return false;
    }
    return true;
}

bool IsUrlUnreservedChar(char byte)
{
    // Unsigned, so bytes of 128 and above do not compare as negative numbers.
    const auto c = static_cast<unsigned char>(byte);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
        return true;
    switch (c) {
    case '!':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '_':
    case '~': return true;
    default: return false;
    }
}

QString UrlEncode(const QString &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // Three bytes for each input byte is the worst case, when everything is escaped.
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (IsUrlUnreservedChar(ch)) {
            out.append(ch);
        } else if (b == ' ') {
            // A real "+" is not unreserved and becomes "%2B", so it stays distinct from a space.
            // "α β" gives "%CE%B1+%CE%B2".
            out.append('+');
        } else {
            out.append('%');
            out.append(hex[b >> 4]);
            out.append(hex[b & 0x0F]);
        }
    }
    return QString::fromLatin1(out);
}

QString safeFilePart(const QString &name)
{
    // "%" is escaped too, so an escape cannot be confused with the same characters in a name:
    // "a/b" gives "a%2Fb", while "a%2Fb" gives "a%252Fb".
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|%");
    QString out;
    for (QChar c : name) {
        if (c.unicode() < 0x20 || unsafe.contains(c))
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QChar(u'0')).toUpper();
        else
            out += c;
    }
    return out;
}

} // namespace kovira
