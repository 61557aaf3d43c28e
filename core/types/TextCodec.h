#pragma once

// Code pages of Greek peers: Windows-1253 (files, text exports) and CP737 (Greek DOS: raw
// printers, fiscal devices, old exchange formats), besides UTF-8.
//
// The two single-byte tables are read once from glibc's iconv ("CP1253", "CP737") and kept;
// encoding and decoding then work on the tables, so they are fast and thread-safe.
// Encoding never fails and never shortens: every character (code point) that the code page
// lacks becomes one '?'. Text is put in Unicode normalisation form C first, so a letter typed
// as base + combining accent ("α" + U+0301) is encoded as the precomposed "ά" and the
// compatibility forms of Greek punctuation land on the code page's own (U+0387 → '·').
// Decoding maps a byte the code page leaves undefined (CP1253's 0x81, 0xAA, 0xD2, 0xFF …)
// to U+FFFD.

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QString>
#include <QStringView>

namespace kovira {

enum class Codepage { Windows1253, CP737, Utf8 };

namespace TextCodec {

QByteArray encode(QStringView text, Codepage codepage);
// The same bytes appended to out (one buffer for many pieces, no copy per piece).
void encodeAppend(QStringView text, Codepage codepage, QByteArray &out);
QString decode(QByteArrayView bytes, Codepage codepage);

// True when the code page's table could be read from iconv (always on glibc systems with
// the gconv modules). When it could not, encode gives '?' and decode U+FFFD for every
// non-ASCII character, and a warning is logged once.
bool isAvailable(Codepage codepage);

// Names as settings and formats spell them: "Windows-1253", "CP737", "UTF-8".
QString codepageName(Codepage codepage);
// Accepts those names and the usual aliases ("cp1253", "windows1253", "1253", "737",
// "ibm737", "utf8" …), case-insensitively. Unknown names: *ok false and Utf8.
Codepage codepageFromName(QStringView name, bool *ok = nullptr);

} // namespace TextCodec
} // namespace kovira

Q_DECLARE_METATYPE(kovira::Codepage)
