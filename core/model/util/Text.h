#pragma once

// Small text helpers every form uses. All accept any text, the empty one included, and
// keep no state. Positions and counts are in UTF-16 characters, as QString's.

#include <QByteArray>
#include <QString>
#include <QStringList>


namespace kovira {

// The characters of text that are numbers in the Unicode sense (Nd, Nl, No), in order;
// for ordinary text the digits 0-9.
QString DigitsOnly(const QString &text);

// text without any occurrence of the characters of chars; letters match regardless of
// case (Greek final sigma included).
QString RemoveChars(const QString &text, const QString &chars);

// The pieces between delimiters, the one after the last delimiter included: "a,b," gives
// "a", "b", ""; "abc" gives "abc"; "" gives one empty piece.
QStringList SplitString(const QString &text, QChar delimiter);

// text with the first count occurrences of find (all when count is 0) replaced, from left
// to right; replaced text is never searched again. An empty find, or a negative count,
// changes nothing. Matching is exact, case included.
QString ReplaceText(const QString &text, const QString &find, const QString &replace, int count = 0);

// The first / last count characters; the whole text when shorter, empty when count <= 0.
QString LeftStr(const QString &text, int count);
QString RightStr(const QString &text, int count);

// 1-based position of subStr within the part of text that begins at startIndex (1-based),
// counted within that part; 0 when absent, when subStr is empty or startIndex is past the
// end. A startIndex below 1 counts as 1.
int PosFrom(int startIndex, const QString &text, const QString &subStr);

// text without its trailing characters of code 32 or below.
QString TrimTrailing(const QString &text);

// True when text is an optional sign followed by decimal digits 0-9 whose value fits a
// 32-bit signed integer. Blanks, hexadecimal and other forms are not integers.
bool IsInteger(const QString &text);

// For a URL query: the UTF-8 bytes of text, unreserved ones kept, a space as "+", every
// other byte as "%" and two upper-case hexadecimal digits.
QString UrlEncode(const QString &text);

// A user or other name as part of a file name: "/", "\\", ":", "*", "?", '"', "<", ">", "|",
// "%" and control characters as "%" and two hexadecimal digits, so no name leaves its folder.
QString safeFilePart(const QString &name);

// 0-9, A-Z, a-z and ! ' ( ) * - . _ ~
bool IsUrlUnreservedChar(char byte);

} // namespace kovira
