#include "core/types/TextCodec.h"

#include <QDebug>

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <utility>
#include <vector>

namespace kovira::TextCodec {

namespace {

constexpr char32_t Replacement = 0xFFFD;

// True for the characters of the common case, ASCII and precomposed Greek: a text made of
// them only is in form C as it stands, so the costly normalisation can be skipped. Combining
// marks, the Greek singletons (U+0374, U+037E, U+0387) and anything outside those ranges
// send the text the full path.
inline bool plainlyComposed(char16_t u)
{
    return u < 0x0300 || (u >= 0x0370 && u <= 0x03FF && u != 0x0374 && u != 0x037E && u != 0x0387);
}

// One single-byte code page: byte → code point, and the sorted inverse for bytes 0x80..0xFF
// (bytes 0x00..0x7F are ASCII in both code pages; the table check below confirms it).
struct Table
{
    bool available = false;
    std::array<char32_t, 256> toUnicode{};
    std::vector<std::pair<char32_t, unsigned char>> fromUnicode; // sorted by code point
    std::vector<short> bmp; // the byte of every BMP code point, -1 when the page lacks it
    // Below U+0400: the byte ('?' when the page lacks it) of a character that is in form C
    // whatever surrounds it, -1 for one that needs normalisation (see plainlyComposed).
    std::array<short, 0x400> plain{};

    int byteOf(char32_t cp) const
    {
        if (cp < bmp.size())
            return bmp[cp];
        if (cp < 0x80 && toUnicode[cp] == cp)
            return int(cp);
        const auto it = std::lower_bound(fromUnicode.begin(), fromUnicode.end(), cp,
                                         [](const auto &e, char32_t v) { return e.first < v; });
        return it != fromUnicode.end() && it->first == cp ? it->second : -1;
    }
};

// Decodes every byte through iconv; a byte iconv rejects is undefined in the code page.
Table buildTable(const char *iconvName)
{
    Table t;
    for (int b = 0; b < 256; ++b)
        t.toUnicode[b] = b < 0x80 ? char32_t(b) : Replacement;
    iconv_t cd = iconv_open("UTF-32LE", iconvName);
    if (cd == iconv_t(-1)) {
        qWarning("kovira::TextCodec: iconv has no code page %s; non-ASCII text becomes '?'", iconvName);
        return t;
    }
    for (int b = 0; b < 256; ++b) {
        char in = char(b);
        unsigned char out[8] = {};
        char *inPtr = &in;
        char *outPtr = reinterpret_cast<char *>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr); // reset the state
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        if (rc == size_t(-1) || inLeft != 0 || sizeof out - outLeft != 4)
            continue; // undefined byte
        t.toUnicode[b] = char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16 | char32_t(out[3]) << 24;
    }
    iconv_close(cd);
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = t.toUnicode[b];
        if (cp != Replacement && !(b < 0x80 && cp == char32_t(b)))
            t.fromUnicode.emplace_back(cp, static_cast<unsigned char>(b));
    }
    std::sort(t.fromUnicode.begin(), t.fromUnicode.end());
    // If the same code point came from two bytes, the lower byte wins.
    t.fromUnicode.erase(std::unique(t.fromUnicode.begin(), t.fromUnicode.end(),
                                    [](const auto &a, const auto &b) { return a.first == b.first; }),
                        t.fromUnicode.end());
    t.bmp.assign(0x10000, -1);
    for (int b = 0; b < 0x80; ++b)
        if (t.toUnicode[b] == char32_t(b))
            t.bmp[b] = short(b);
    for (const auto &[cp, b] : t.fromUnicode)
        if (cp < 0x10000)
            t.bmp[cp] = short(b);
    for (char16_t u = 0; u < 0x400; ++u)
        t.plain[u] = !plainlyComposed(u) ? -1 : t.bmp[u] < 0 ? short('?') : t.bmp[u];
    t.available = true;
    return t;
}

const Table &table(Codepage codepage)
{
    static const Table cp1253 = buildTable("CP1253");
    static const Table cp737 = buildTable("CP737");
    return codepage == Codepage::CP737 ? cp737 : cp1253;
}

} // namespace

QByteArray encode(QStringView text, Codepage codepage)
{
    QByteArray out;
    encodeAppend(text, codepage, out);
    return out;
}

void encodeAppend(QStringView text, Codepage codepage, QByteArray &out)
{
    if (codepage == Codepage::Utf8) {
        out += text.toUtf8();
        return;
    }
    const Table &t = table(codepage);
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char *dst = out.data() + start;
    const short *bmp = t.bmp.empty() ? nullptr : t.bmp.data();
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    // One pass while every character is plainly composed; the first one that is not sends
    // the whole text through normalisation instead.
    if (t.available) {
        for (; p < end && *p < 0x400; ++p) {
            const short b = t.plain[*p];
            if (b < 0)
                break;
            *dst++ = char(b);
        }
        if (p == end)
            return;
    }
    const QString normal = text.toString().normalized(QString::NormalizationForm_C);
    out.resize(start + normal.size());
    dst = out.data() + start;
    p = QStringView(normal).utf16();
    end = p + normal.size();
    while (p < end) {
        char32_t cp = *p++;
        if (QChar::isHighSurrogate(cp) && p < end && QChar::isLowSurrogate(*p))
            cp = QChar::surrogateToUcs4(char16_t(cp), *p++);
        const int b = bmp && cp < 0x10000 ? bmp[cp] : t.byteOf(cp);
        *dst++ = b < 0 ? '?' : char(b);
    }
    out.truncate(dst - out.constData());
}

QString decode(QByteArrayView bytes, Codepage codepage)
{
    if (codepage == Codepage::Utf8)
        return QString::fromUtf8(bytes);
    const Table &t = table(codepage);
    QString out;
    out.resize(bytes.size());
    QChar *dst = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = QChar(char16_t(t.toUnicode[static_cast<unsigned char>(bytes[i])])); // all BMP
    return out;
}

bool isAvailable(Codepage codepage)
{
    return codepage == Codepage::Utf8 || table(codepage).available;
}

QString codepageName(Codepage codepage)
{
    switch (codepage) {
    case Codepage::Windows1253:
        return QStringLiteral("Windows-1253");
    case Codepage::CP737:
        return QStringLiteral("CP737");
    case Codepage::Utf8:
        break;
    }
    return QStringLiteral("UTF-8");
}

Codepage codepageFromName(QStringView name, bool *ok)
{
    QString n = name.trimmed().toString().toLower();
    n.remove(u'-');
    n.remove(u'_');
    n.remove(u' ');
    Codepage result = Codepage::Utf8;
    bool good = true;
    if (n == u"windows1253" || n == u"cp1253" || n == u"1253" || n == u"win1253" || n == u"ansi")
        result = Codepage::Windows1253;
    else if (n == u"cp737" || n == u"737" || n == u"ibm737" || n == u"dos737" || n == u"oem")
        result = Codepage::CP737;
    else if (n == u"utf8")
        result = Codepage::Utf8;
    else
        good = false;
    if (ok)
        *ok = good;
    return result;
}

} // namespace kovira::TextCodec
