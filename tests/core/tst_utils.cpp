// The shared text, number and system routines: their rules case by case, the trace files
// on real files, and the web and mail openers through Qt's real URL dispatch.

#include "core/ui/widgets/ListBoxText.h"
#include "core/model/util/Numbers.h"
#include "core/model/util/SystemUtils.h"
#include "core/model/util/Text.h"
#include "core/model/session/Workstation.h"
#include "core/types/TextCodec.h"
#include "tests/support/ModalDriver.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace kovira;
using kovira::test::ModalDriver;

namespace {

// A file that cannot be opened and an empty one both give an empty array, so tests that care about
// the difference ask QFile::exists as well.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Expected file contents go through the same code page as the trace files, because the comparisons
// are made on raw bytes.
QByteArray ansi(const QString &text) { return TextCodec::encode(text, Codepage::Windows1253); }

// Opening for writing is enough to create the file, and the destructor closes it. A failure aborts
// the run, since a missing file would make the later counts meaningless.
void touch(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot create %s", qPrintable(path));
}

// Receives the URLs Qt hands to the system for the schemes a test claims.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Qt calls this slot by the name "take" given to setUrlHandler, so a rename must reach those
    // strings too, and the compiler will not point them out.
    void take(const QUrl &url) { urls << url; }
};

} // namespace

// Qt Test runs init() and cleanup() around each test function, and around each data row of it. A
// test pairs with the slot of the same name ending in _data, which fills its table.
class TestUtils : public QObject {
    Q_OBJECT

private slots:
    // Every amount the program shows goes through one formatter: Greek separators whatever
    // the computer's locale, rounded half away from zero; editors get no grouping.
    void amountsInGreek_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("edited");
        QTest::newRow("zero") << "0" << 2 << "0,00" << "0,00";
        QTest::newRow("thousands") << "1234.5" << 2 << "1.234,50" << "1234,50";
        QTest::newRow("millions") << "1234567.891" << 2 << "1.234.567,89" << "1234567,89";
        QTest::newRow("negative") << "-0.5" << 2 << "-0,50" << "-0,50";
        // The amount starts as text, so 2.345 reaches Money without passing through a double, and
        // the half cent goes up to 2,35.
        QTest::newRow("half away from zero") << "2.345" << 2 << "2,35" << "2,35";
        // With no decimals the half goes up as well: 1234.5 becomes 1.235 on screen, where the dot
        // groups thousands, and 1235 in an editor.
        QTest::newRow("no decimals") << "1234.5" << 0 << "1.235" << "1235";
    }
    void amountsInGreek()
    {
        QFETCH(QString, value);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        QFETCH(QString, edited);
        // A default-constructed QLocale copies the current default, which is put back at the end
        // because the setting is shared by the whole process.
        const QLocale before;
        QLocale::setDefault(QLocale::c()); // a computer with a point
        const Money m = Money::fromString(value);
        QCOMPARE(moneyText(m, decimals), shown);
        QCOMPARE(moneyEditText(m, decimals), edited);
        QLocale::setDefault(before);
    }

    void init();
    void cleanup();

    // text
    void digitsOnlyKeepsUnicodeNumbers_data();
    void digitsOnlyKeepsUnicodeNumbers();
    void removeCharsIgnoresCaseOfLetters_data();
    void removeCharsIgnoresCaseOfLetters();
    void splitStringKeepsEmptyPieces_data();
    void splitStringKeepsEmptyPieces();
    void replaceTextCountsFromLeftAndNeverRescans_data();
    void replaceTextCountsFromLeftAndNeverRescans();
    void leftAndRightStrClampCount_data();
    void leftAndRightStrClampCount();
    void posFromCountsWithinThePart_data();
    void posFromCountsWithinThePart();
    void trimTrailingDropsControlsAndBlanksAtEndOnly_data();
    void trimTrailingDropsControlsAndBlanksAtEndOnly();
    void listBoxHasPrefix_data();
    void listBoxHasPrefix();
    void isIntegerAcceptsOnlySignedDecimal32Bit_data();
    void isIntegerAcceptsOnlySignedDecimal32Bit();
    void urlEncodeWritesUtf8Bytes_data();
    void urlEncodeWritesUtf8Bytes();
    void urlUnreservedCharsAreExactlyTheListedOnes();

    // numbers
    void roundValueRoundsMoneyToCents_data();
    void roundValueRoundsMoneyToCents();
    void checkAfm_data();
    void checkAfm();

    // system
    void sqlServerVersionNameMapsMajorVersion_data();
    void sqlServerVersionNameMapsMajorVersion();
    void exeVersionHasFourNumbers_data();
    void exeVersionHasFourNumbers();
    void countPdfFilesCountsOnlyPdfFilesDirectlyInFolder();
    void smsProfilerAppendsTrimmedAnsiLines();
    void sqlProfilerWritesOnlyWhileOn();
    void profilerFileNameStaysInsideUses();
    void profilerReportsFileThatCannotBeWritten();
    void openUrlInBrowserHandsOverWebAddresses_data();
    void openUrlInBrowserHandsOverWebAddresses();
    void openUrlInBrowserRefusesOtherAddresses_data();
    void openUrlInBrowserRefusesOtherAddresses();
    void openMailtoUrlAcceptsOnlyMailto();

private:
    // Owns the temporary folder of the running test. Releasing it deletes the folder with the
    // trace files in it.
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestUtils::init()
{
    // A workstation folder of each test's own: no trace file carries over.
    m_home = std::make_unique<QTemporaryDir>();
    // A failure here makes Qt Test skip the test function, so no test runs without its folder.
    QVERIFY(m_home->isValid());
    Workstation::setFolder(m_home->path());
}

void TestUtils::cleanup()
{
    // The workstation setting is cleared before the folder goes, so that it does not keep pointing
    // at a deleted path.
    Workstation::setFolder(QString());
    m_home.reset();
}

// ---- text -------------------------------------------------------------------------------

void TestUtils::digitsOnlyKeepsUnicodeNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("tax number with label") << "ΑΦΜ: 099-123 456" << "099123456";
    QTest::newRow("phone") << "+30 (210) 555-1234" << "302105551234";
    QTest::newRow("no digits") << "Αθήνα" << "";
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("x٣٤y") << QString::fromUtf8("٣٤");
    // The rule is wider than the digits 0 to 9: superscripts and fractions are Unicode numbers too
    // and stay in the result.
    QTest::newRow("superscript and fraction") << QString::fromUtf8("m² ½") << QString::fromUtf8("²½");
    // This digit takes two UTF-16 units, so the text has to be read by code point; testing each
    // QChar alone would drop it.
    QTest::newRow("digit outside the basic plane") << QString::fromUtf8("a\U0001D7D9b") << QString::fromUtf8("\U0001D7D9");
}

void TestUtils::digitsOnlyKeepsUnicodeNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(DigitsOnly(text), expected);
}

void TestUtils::removeCharsIgnoresCaseOfLetters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty text") << "" << "abc" << "";
    QTest::newRow("no chars") << "abc" << "" << "abc";
    QTest::newRow("separators") << "1.234,56" << ".," << "123456";
    QTest::newRow("lower removes upper") << "BaNaNa" << "a" << "BNN";
    QTest::newRow("upper removes lower") << "banana" << "N" << "baaa";
    // Capital, small and final sigma count as one letter, so three characters go: "Σύστημας"
    // becomes "ύτημα".
    QTest::newRow("greek sigma in all forms") << "Σύστημας" << "σ" << "ύτημα";
    // Case is ignored but accents are not: the plain α at the end of each word stays.
    QTest::newRow("greek accented capital") << "Άλφα άλφα" << "ά" << "λφα λφα";
    QTest::newRow("every char removed") << "aaa" << "A" << "";
}

void TestUtils::removeCharsIgnoresCaseOfLetters()
{
    QFETCH(QString, text);
    QFETCH(QString, chars);
    QFETCH(QString, expected);
    QCOMPARE(RemoveChars(text, chars), expected);
}

void TestUtils::splitStringKeepsEmptyPieces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QStringList>("expected");
    // The number of pieces is the number of delimiters plus one, so a delimiter at the end yields
    // an empty last piece.
    QTest::newRow("empty last piece") << "a,b," << "," << QStringList{"a", "b", ""};
    QTest::newRow("no delimiter") << "abc" << "," << QStringList{"abc"};
    // Empty text gives one empty piece, not an empty list, so a first piece exists here too.
    QTest::newRow("empty text") << "" << "," << QStringList{""};
    QTest::newRow("only delimiter") << ";" << ";" << QStringList{"", ""};
    QTest::newRow("empty middle piece") << "12;;7" << ";" << QStringList{"12", "", "7"};
    QTest::newRow("other delimiter untouched") << "a,b;c" << ";" << QStringList{"a,b", "c"};
}

void TestUtils::splitStringKeepsEmptyPieces()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(QStringList, expected);
    // The function takes a single character while the table holds strings, so each row needs a
    // delimiter that is not empty.
    QCOMPARE(SplitString(text, delimiter.at(0)), expected);
}

void TestUtils::replaceTextCountsFromLeftAndNeverRescans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("replace");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    // A count of 0 means no limit. A positive count stops after that many replacements from the
    // left, as the next rows show.
    QTest::newRow("all") << "1.234.567" << "." << "," << 0 << "1,234,567";
    QTest::newRow("first only") << "1.234.567" << "." << "," << 1 << "1,234.567";
    QTest::newRow("first two") << "a.b.c.d" << "." << "-" << 2 << "a-b-c.d";
    QTest::newRow("count above occurrences") << "a.b" << "." << "-" << 5 << "a-b";
    // The search goes on after the inserted text. The three letters a of "banana" are doubled once
    // each; scanning the result again would never end.
    QTest::newRow("replacement holds find") << "banana" << "a" << "aa" << 0 << "baanaanaa";
    QTest::newRow("empty replace deletes") << "1.234.567" << "." << "" << 0 << "1234567";
    QTest::newRow("longer find") << "ΤΙΜ-001 ΤΙΜ-002" << "ΤΙΜ" << "ΤΔΑ" << 0 << "ΤΔΑ-001 ΤΔΑ-002";
    // A match uses up its characters: positions 1-2 and 3-4 match, giving "bb", and the overlap at
    // 2-3 is not considered.
    QTest::newRow("non-overlapping from left") << "aaaa" << "aa" << "b" << 0 << "bb";
    QTest::newRow("exact case") << "Aa" << "a" << "x" << 0 << "Ax";
    QTest::newRow("absent") << "abc" << "z" << "y" << 0 << "abc";
    QTest::newRow("empty text") << "" << "a" << "b" << 0 << "";
    QTest::newRow("empty find changes nothing") << "abc" << "" << "x" << 0 << "abc";
    // Negative is not the same as 0: it replaces nothing instead of everything.
    QTest::newRow("negative count changes nothing") << "a.b" << "." << "," << -1 << "a.b";
}

void TestUtils::replaceTextCountsFromLeftAndNeverRescans()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, replace);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceText(text, find, replace, count), expected);
}

void TestUtils::leftAndRightStrClampCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::newRow("inside") << "abcdef" << 3 << "abc" << "def";
    QTest::newRow("whole length") << "abc" << 3 << "abc" << "abc";
    // A count beyond the length returns the whole text from either side, with no padding; zero and
    // negative counts below return an empty one.
    QTest::newRow("longer than text") << "ab" << 5 << "ab" << "ab";
    QTest::newRow("zero") << "abc" << 0 << "" << "";
    QTest::newRow("negative") << "abc" << -2 << "" << "";
    QTest::newRow("empty text") << "" << 2 << "" << "";
    QTest::newRow("greek") << "Θεσσαλονίκη" << 4 << "Θεσσ" << "νίκη";
}

void TestUtils::leftAndRightStrClampCount()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QCOMPARE(LeftStr(text, count), left);
    QCOMPARE(RightStr(text, count), right);
}

void TestUtils::posFromCountsWithinThePart_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sub");
    QTest::addColumn<int>("expected");
    QTest::newRow("from the start") << 1 << "abcabc" << "c" << 3;
    // Positions start at 1 and are counted from the start position, not from the whole text. From
    // 4 the part is "abc", so c is at 3, although it is the sixth character overall.
    QTest::newRow("second occurrence, counted in part") << 4 << "abcabc" << "c" << 3;
    QTest::newRow("found at part start") << 4 << "abcabc" << "a" << 1;
    QTest::newRow("absent after start") << 5 << "abcabc" << "a" << 0;
    QTest::newRow("start past the end") << 7 << "abcabc" << "a" << 0;
    // A start below 1 behaves as 1, so b in "abc" is found at 2.
    QTest::newRow("start below one") << 0 << "abc" << "b" << 2;
    // From position 2 the part is "θήνα Αθήνα"; four letters and a blank come before the match,
    // hence 6.
    QTest::newRow("longer substring") << 2 << "Αθήνα Αθήνα" << "Αθή" << 6;
    // Zero stands for "not found", and an empty substring counts as not found.
    QTest::newRow("empty substring") << 1 << "abc" << "" << 0;
    QTest::newRow("empty text") << 1 << "" << "a" << 0;
    QTest::newRow("exact case") << 1 << "ABC" << "b" << 0;
}

void TestUtils::posFromCountsWithinThePart()
{
    QFETCH(int, start);
    QFETCH(QString, text);
    QFETCH(QString, sub);
    QFETCH(int, expected);
    QCOMPARE(PosFrom(start, text, sub), expected);
}

void TestUtils::trimTrailingDropsControlsAndBlanksAtEndOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks and line end") << "abc  \t\r\n" << "abc";
    QTest::newRow("leading kept") << "  abc " << "  abc";
    QTest::newRow("control char") << QStringLiteral("abc\x01\x1f") << "abc";
    QTest::newRow("inner kept") << "a b" << "a b";
    QTest::newRow("only blanks") << " \t " << "";
    QTest::newRow("empty") << "" << "";
    // The no-break space has code 160 and stays, although Qt counts it as white space.
    // QString::trimmed() would remove it, so it cannot replace this routine.
    QTest::newRow("no-break space is not below 33") << QStringLiteral("abc\u00a0") << QStringLiteral("abc\u00a0");
}

void TestUtils::trimTrailingDropsControlsAndBlanksAtEndOnly()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TrimTrailing(text), expected);
}

void TestUtils::listBoxHasPrefix_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    const QStringList towns{"Αθήνα", "Πάτρα", "Ηράκλειο"};
    QTest::newRow("empty list") << QStringList{} << "Α" << false;
    QTest::newRow("empty text") << towns << "" << false;
    QTest::newRow("prefix of second item") << towns << "Πάτ" << true;
    QTest::newRow("whole item") << towns << "Ηράκλειο" << true;
    QTest::newRow("longer than item") << towns << "Πάτρας" << false;
    // The text occurs in "Αθήνα" but not at its start, so a plain substring search would wrongly
    // answer true.
    QTest::newRow("inside an item only") << towns << "θήν" << false;
    // Case matters here, unlike in RemoveChars.
    QTest::newRow("other case") << towns << "πάτ" << false;
}

void TestUtils::listBoxHasPrefix()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QListWidget list;
    list.addItems(items);
    QCOMPARE(ListBoxHasPrefix(&list, text), expected);
    // Repeated with every row: a null list gives false whatever the text is.
    QCOMPARE(ListBoxHasPrefix(nullptr, text), false);
}

void TestUtils::isIntegerAcceptsOnlySignedDecimal32Bit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("plain") << "123" << true;
    QTest::newRow("negative") << "-123" << true;
    QTest::newRow("plus sign") << "+5" << true;
    // Longer than any 32-bit number yet worth 1, so the range has to be judged by value and not by
    // the number of characters.
    QTest::newRow("leading zeros") << "0000000000000000000001" << true;
    QTest::newRow("max") << "2147483647" << true;
    QTest::newRow("max plus one") << "2147483648" << false;
    // The negative side reaches one further than the positive one: 2147483648 fails without the
    // sign and passes with it.
    QTest::newRow("min") << "-2147483648" << true;
    QTest::newRow("min minus one") << "-2147483649" << false;
    QTest::newRow("very long") << "99999999999999999999999999" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("sign only") << "-" << false;
    QTest::newRow("two signs") << "--1" << false;
    // Blanks on either side make the text invalid, so a conversion that skips them is not enough
    // by itself.
    QTest::newRow("leading blank") << " 12" << false;
    QTest::newRow("trailing blank") << "12 " << false;
    QTest::newRow("decimal") << "1.5" << false;
    QTest::newRow("decimal comma") << "1,5" << false;
    QTest::newRow("hexadecimal") << "0x1F" << false;
    QTest::newRow("pascal hexadecimal") << "$1F" << false;
    QTest::newRow("exponent") << "1e3" << false;
    // Arabic-Indic digits are refused here although DigitsOnly keeps them, so text that went
    // through DigitsOnly may still fail this check.
    QTest::newRow("non-latin digits") << QString::fromUtf8("١٢") << false;
}

void TestUtils::isIntegerAcceptsOnlySignedDecimal32Bit()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsInteger(text), expected);
}

void TestUtils::urlEncodeWritesUtf8Bytes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The first letter is the Greek capital alpha, not a Latin A. It takes two bytes in UTF-8, CE
    // and 91, each written as its own escape, and the blank becomes a plus.
    QTest::newRow("greek alpha, space, b") << "Α b" << "%CE%91+b";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("unreserved kept") << "aZ09!'()*-._~" << "aZ09!'()*-._~";
    QTest::newRow("query characters") << "a&b=c/d?e#f" << "a%26b%3Dc%2Fd%3Fe%23f";
    // Since a plus stands for a blank, a real plus has to be escaped as %2B or the two could not
    // be told apart.
    QTest::newRow("percent and plus") << "100% +1" << "100%25+%2B1";
    QTest::newRow("control and line break") << "a\r\nb" << "a%0D%0Ab";
    QTest::newRow("greek word") << "Γεια" << "%CE%93%CE%B5%CE%B9%CE%B1";
    // One character held as two UTF-16 units must come out as a single four-byte sequence.
    // Encoding the two halves separately would give different bytes.
    QTest::newRow("four-byte character") << QString::fromUtf8("\U0001F600") << "%F0%9F%98%80";
}

void TestUtils::urlEncodeWritesUtf8Bytes()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(UrlEncode(text), expected);
}

// Goes through all 256 byte values, so a character added to or dropped from the routine's set
// fails here even if no encoding row uses it.
void TestUtils::urlUnreservedCharsAreExactlyTheListedOnes()
{
    const QByteArray listed = "!'()*-._~";
    for (int b = 0; b < 256; ++b) {
        // Where char is signed, bytes from 128 up turn negative. The ranges below are therefore
        // tested on the int, and the char is used for the call and the lookup.
        const char c = char(b);
        const bool expected = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
                              (b > 0 && listed.contains(c));
        QVERIFY2(IsUrlUnreservedChar(c) == expected, qPrintable(QStringLiteral("byte %1").arg(b)));
    }
}

// ---- numbers ----------------------------------------------------------------------------

void TestUtils::roundValueRoundsMoneyToCents_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("expected");
    // The second argument is a power of ten: -2 rounds to cents, -1 to tenths, 2 to hundreds.
    // Neither 2.345 nor 2.35 has an exact double, yet the half must still go up.
    QTest::newRow("half up stored below") << 2.345 << -2 << 2.35;
    QTest::newRow("below half") << 2.344 << -2 << 2.34;
    QTest::newRow("negative half away from zero") << -2.345 << -2 << -2.35;
    QTest::newRow("negative half cent") << -0.005 << -2 << -0.01;
    QTest::newRow("whole unchanged") << 7.0 << -2 << 7.0;
    // A whole number comes back as it is even when tens are asked for: 12345 does not become
    // 12350. The next row has a fraction, so 1250.5 is rounded to 1300.
    QTest::newRow("whole unchanged at tens") << 12345.0 << 1 << 12345.0;
    QTest::newRow("hundreds") << 1250.5 << 2 << 1300.0;
    QTest::newRow("above 2^20") << 2000000.345 << -2 << 2000000.35;
    QTest::newRow("tenths") << 0.05 << -1 << 0.1;
}

void TestUtils::roundValueRoundsMoneyToCents()
{
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(double, expected);
    // QCOMPARE on doubles tolerates a small difference. Seventeen significant digits tell any two
    // doubles apart, so the result must be the very double that the expected literal gives.
    QCOMPARE(QString::number(RoundValue(value, digits), 'g', 17), QString::number(expected, 'g', 17));
}

void TestUtils::checkAfm_data()
{
    QTest::addColumn<QString>("afm");
    QTest::addColumn<int>("expected");
    // An empty number passes, so a caller that requires one has to test for that separately.
    QTest::newRow("empty passes") << "" << 1;
    // The first eight digits are weighted 256, 128 and so on down to 2. Here 9 x 128 + 4 x 2 =
    // 1160, which leaves 5 when divided by 11, and 5 is the last digit.
    QTest::newRow("valid nine digits") << "090000045" << 1;
    QTest::newRow("another valid") << "123456783" << 1;
    QTest::newRow("wrong check digit") << "090000046" << -1;
    // Read with a zero in front, the weighted sum is 494, which leaves 10 when divided by 11. Ten
    // does not fit in one digit, so the check digit is 0.
    QTest::newRow("remainder ten gives zero (eight)") << "12345670" << 1;
    QTest::newRow("remainder ten is not one") << "12345671" << -1;
    // Eight digits stand for nine with the leading zero left out: the sum is 1 x 2 = 2, which
    // matches the last digit. The next row writes the zero and must agree.
    QTest::newRow("eight digits as with leading zero") << "00000012" << 1;
    QTest::newRow("same with the zero written") << "000000012" << 1;
    QTest::newRow("eight digits wrong check") << "00000013" << -1;
    // The sum is 0 and so is the check digit, so the number passes on arithmetic alone; there is
    // no special case against it.
    QTest::newRow("all zeros") << "000000000" << 1;
    QTest::newRow("ten digits") << "0900000450" << -1;
    QTest::newRow("seven digits") << "1234567" << -1;
    QTest::newRow("letter inside") << "09000A045" << -1;
    QTest::newRow("letter as check") << "09000004X" << -1;
    QTest::newRow("blank inside") << "0900 0045" << -1;
    // Nine characters that Unicode calls digits still fail, since just 0 to 9 are accepted.
    QTest::newRow("non-latin digits") << QString::fromUtf8("٠٩٠٠٠٠٠٤٥") << -1;
}

void TestUtils::checkAfm()
{
    QFETCH(QString, afm);
    QFETCH(int, expected);
    QCOMPARE(CheckAfm(afm), expected);
}

// ---- system -----------------------------------------------------------------------------

void TestUtils::sqlServerVersionNameMapsMajorVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("8") << "8.00.2039" << "2000";
    QTest::newRow("9") << "9.00.5000.00" << "2005";
    // The number before the first dot decides; the 50 after it makes no difference.
    QTest::newRow("10") << "10.50.1600.1" << "2008";
    QTest::newRow("11") << "11.0.2100.60" << "2012";
    QTest::newRow("12") << "12.0.2000.8" << "2014";
    QTest::newRow("no dot") << "12" << "2014";
    // Majors outside 8 to 12 give "N/A", above the range as well as below it. A new name in the
    // routine needs its row changed here.
    QTest::newRow("13") << "13.0.5026.0" << "N/A";
    QTest::newRow("7") << "7.00.623" << "N/A";
    QTest::newRow("empty") << "" << "N/A";
    QTest::newRow("not a number") << "abc.1" << "N/A";
}

void TestUtils::sqlServerVersionNameMapsMajorVersion()
{
    QFETCH(QString, version);
    QFETCH(QString, expected);
    QCOMPARE(SqlServerVersionName(version), expected);
}

void TestUtils::exeVersionHasFourNumbers_data()
{
    QTest::addColumn<QString>("applicationVersion");
    QTest::addColumn<QString>("expected");
    QTest::newRow("four parts") << "14.0.0.85" << "14.0.0.85";
    // Missing parts are filled with zeros and, in the rows below, parts after the fourth are cut
    // off.
    QTest::newRow("three parts") << "1.0.0" << "1.0.0.0";
    QTest::newRow("one part") << "2" << "2.0.0.0";
    QTest::newRow("more parts") << "1.2.3.4.5" << "1.2.3.4";
    // Reading stops where the numbers stop: "1.2" is kept, the suffix dropped, and two zeros are
    // added.
    QTest::newRow("suffix") << "1.2-beta" << "1.2.0.0";
    QTest::newRow("none") << "" << "";
    QTest::newRow("not a version") << "beta" << "";
}

void TestUtils::exeVersionHasFourNumbers()
{
    QFETCH(QString, applicationVersion);
    QFETCH(QString, expected);
    const QString saved = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(applicationVersion);
    const QString got = GetExeVersion();
    // The version belongs to the whole process, so it is restored before the comparison: a failing
    // QCOMPARE returns at once and would leave the row's value behind.
    QCoreApplication::setApplicationVersion(saved);
    QCOMPARE(got, expected);
}

void TestUtils::countPdfFilesCountsOnlyPdfFilesDirectlyInFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir d(dir.path());
    // Three of these six count: a.pdf, B.PDF and .hidden.pdf. Case and a leading dot do not
    // matter, but the name has to end in the extension, so "c.pdf.txt" and plain "pdf" are left
    // out.
    for (const char *name : {"a.pdf", "B.PDF", ".hidden.pdf", "c.pdf.txt", "d.txt", "pdf"})
        touch(d.filePath(QString::fromLatin1(name)));
    // A folder with a matching name must not be counted as a file.
    QVERIFY(d.mkpath(QStringLiteral("folder.pdf")));
    QVERIFY(d.mkpath(QStringLiteral("sub")));
    // Counted when "sub" itself is asked for, but not from the folder above, which shows that the
    // search does not descend.
    touch(d.filePath(QStringLiteral("sub/deep.pdf")));

    QCOMPARE(CountPdfFiles(dir.path()), 3);
    QCOMPARE(CountPdfFiles(d.filePath(QStringLiteral("sub"))), 1);
    QCOMPARE(CountPdfFiles(d.filePath(QStringLiteral("missing"))), 0);
    QTemporaryDir empty;
    QCOMPARE(CountPdfFiles(empty.path()), 0);

    // An empty folder name is no folder, never the current one.
    const QString cwd = QDir::currentPath();
    // The current folder now holds three PDF files, so treating the empty name as the current
    // folder would give 3 instead of 0.
    QVERIFY(QDir::setCurrent(dir.path()));
    const int fromEmpty = CountPdfFiles(QString());
    // Moves back before the check, because the temporary folder is about to be deleted and a
    // failing check would leave at once.
    QDir::setCurrent(cwd);
    QCOMPARE(fromEmpty, 0);
}

void TestUtils::smsProfilerAppendsTrimmedAnsiLines()
{
    const QString path = QDir(m_home->path()).filePath(QStringLiteral("Uses/SMSProfiler_Μαρία.txt"));
    QCOMPARE(SmsProfilerPath(QStringLiteral("Μαρία")), path);
    // Asking for the path does not create the file; the first write does.
    QVERIFY(!QFile::exists(path));

    WriteSmsProfiler(QStringLiteral("Μαρία"), QStringLiteral("  \tΑποστολή σε 6912345678: ΟΚ \r\n"));
    WriteSmsProfiler(QStringLiteral("Μαρία"), QStringLiteral("δεύτερη"));
    // Empty text still appends a line end, which is why the expected bytes close with two of them.
    WriteSmsProfiler(QStringLiteral("Μαρία"), QString());
    // Blanks, tabs and line ends are trimmed on both sides of each text and one CR LF is added.
    // The bytes are Windows-1253, not UTF-8.
    QCOMPARE(readAll(path), ansi(QStringLiteral("Αποστολή σε 6912345678: ΟΚ\r\nδεύτερη\r\n\r\n")));

    // Another user writes a file of his own.
    WriteSmsProfiler(QStringLiteral("nikos"), QStringLiteral("x"));
    QCOMPARE(readAll(SmsProfilerPath(QStringLiteral("nikos"))), QByteArray("x\r\n"));
}

void TestUtils::sqlProfilerWritesOnlyWhileOn()
{
    const QString path = SqlProfilerPath(QStringLiteral("admin"));
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Profiler_admin.txt"));

    WriteSqlProfiler(false, QStringLiteral("admin"), QStringLiteral("SELECT 1"));
    QVERIFY(!QFile::exists(path));

    // Each statement is followed by a line of 64 dashes, so statements of several lines can be
    // told apart in the file.
    const QByteArray rule = QByteArray(64, '-') + "\r\n";
    // The bare line feed inside the statement must come out as CR LF, while the blanks and the
    // line end around it are trimmed.
    WriteSqlProfiler(true, QStringLiteral("admin"), QStringLiteral("  SELECT * FROM Customers\nWHERE Customer_lastname = 'Παπάς'\r\n"));
    QCOMPARE(readAll(path), ansi(QStringLiteral("SELECT * FROM Customers\r\nWHERE Customer_lastname = 'Παπάς'\r\n")) + rule);

    // Switching off leaves the file as it is: "SELECT 2" must be absent from the final contents,
    // and the next write appends after the first statement.
    WriteSqlProfiler(false, QStringLiteral("admin"), QStringLiteral("SELECT 2"));
    WriteSqlProfiler(true, QStringLiteral("admin"), QStringLiteral("SELECT 3"));
    QCOMPARE(readAll(path), ansi(QStringLiteral("SELECT * FROM Customers\r\nWHERE Customer_lastname = 'Παπάς'\r\n")) + rule +
                                "SELECT 3\r\n" + rule);
}

void TestUtils::profilerFileNameStaysInsideUses()
{
    const QString uses = QDir(m_home->path()).filePath(QStringLiteral("Uses"));
    // User names become part of a file name, so these hold what could lead out of the folder:
    // parent steps, both kinds of slash and a colon.
    for (const QString &name : {QStringLiteral("../../evil"), QStringLiteral("a/b\\c:d"), QStringLiteral("..")}) {
        const QString path = SqlProfilerPath(name);
        QCOMPARE(QFileInfo(path).absolutePath(), uses);
        WriteSqlProfiler(true, name, QStringLiteral("x"));
        // The cleaned name must also be usable, so a file has to appear at the very path that was
        // reported.
        QVERIFY(QFile::exists(path));
    }
    // Each slash turns into an underscore and the dots stay. Without separators the dots are
    // ordinary characters of one file name.
    QCOMPARE(QFileInfo(SqlProfilerPath(QStringLiteral("../../evil"))).fileName(), QStringLiteral("Profiler_.._.._evil.txt"));
    QVERIFY(!QFile::exists(QDir(m_home->path()).filePath(QStringLiteral("../evil.txt"))));
}

void TestUtils::profilerReportsFileThatCannotBeWritten()
{
    // A folder where the file should be: the write must fail loudly, not silently.
    QVERIFY(QDir().mkpath(SmsProfilerPath(QStringLiteral("blocked"))));
    // Without this flag the test would also pass when nothing is thrown, since the check on the
    // message sits inside the catch.
    bool thrown = false;
    try {
        WriteSmsProfiler(QStringLiteral("blocked"), QStringLiteral("line"));
    } catch (const FileError &e) {
        thrown = true;
        // Just the start of the message is fixed; what follows it may change without breaking the
        // test.
        QVERIFY(e.message().startsWith(QStringLiteral("Δεν ήταν δυνατή η εγγραφή στο αρχείο")));
    }
    QVERIFY(thrown);
    // The same obstacle for the SQL trace, which has to fail with the same exception type.
    QVERIFY(QDir().mkpath(SqlProfilerPath(QStringLiteral("blocked"))));
    QVERIFY_THROWS_EXCEPTION(FileError, WriteSqlProfiler(true, QStringLiteral("blocked"), QStringLiteral("x")));
    // Off, nothing is touched, so nothing fails.
    WriteSqlProfiler(false, QStringLiteral("blocked"), QStringLiteral("x"));
}

void TestUtils::openUrlInBrowserHandsOverWebAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QUrl>("expected");
    QTest::newRow("https with query") << "https://pay.example.gr/card?order=12&sum=10.50"
                                      << QUrl(QStringLiteral("https://pay.example.gr/card?order=12&sum=10.50"));
    QTest::newRow("http") << "http://example.gr/" << QUrl(QStringLiteral("http://example.gr/"));
    // An address without a scheme gets http, not https.
    QTest::newRow("without scheme") << "www.example.gr" << QUrl(QStringLiteral("http://www.example.gr"));
    QTest::newRow("blanks around") << "  https://example.gr  " << QUrl(QStringLiteral("https://example.gr"));
}

void TestUtils::openUrlInBrowserHandsOverWebAddresses()
{
    QFETCH(QString, url);
    QFETCH(QUrl, expected);
    UrlCatcher catcher;
    // A registered handler takes the place of the system browser, so nothing opens on the machine
    // and the address can be inspected.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "take");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "take");
    // No message box is expected here. Should one appear, the driver closes it, so the test fails
    // on the count below instead of waiting for a click.
    ModalDriver driver([](QWidget *w) { ModalDriver::click(w, QStringLiteral("ok_btn")); });
    const bool opened = OpenUrlInBrowser(url, 900, 700);
    // The handlers go before the checks. The catcher is a local object and a failing check returns
    // at once, which would leave Qt holding a pointer to a destroyed receiver.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QVERIFY(opened);
    QCOMPARE(driver.seen(), 0);
    QCOMPARE(catcher.urls, QList<QUrl>{expected});
}

void TestUtils::openUrlInBrowserRefusesOtherAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("empty") << "";
    QTest::newRow("local file") << "file:///etc/passwd";
    QTest::newRow("local path") << "/etc/passwd";
    QTest::newRow("script") << "javascript:alert(1)";
    QTest::newRow("ftp") << "ftp://example.gr/file";
    // A well-formed mail address is refused as well: it has a routine of its own, OpenMailtoUrl.
    QTest::newRow("mailto") << "mailto:info@example.gr";
}

void TestUtils::openUrlInBrowserRefusesOtherAddresses()
{
    QFETCH(QString, url);
    UrlCatcher catcher;
    // The refused schemes are claimed too, so an address that slipped through would be recorded by
    // the catcher and not opened by the system.
    for (const char *scheme : {"http", "https", "file", "ftp", "mailto", "javascript"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "take");
    QString picture;
    ModalDriver driver([&](QWidget *w) {
        // The box is told apart by its picture: the visible label whose name ends in "_img" is
        // noted. This has to happen before the click, which closes the box.
        for (auto *l : w->findChildren<QLabel *>())
            if (l->objectName().endsWith(QStringLiteral("_img")) && l->isVisible())
                picture = l->objectName();
        ModalDriver::click(w, QStringLiteral("ok_btn"));
    });
    const bool opened = OpenUrlInBrowser(url, 800, 600);
    for (const char *scheme : {"http", "https", "file", "ftp", "mailto", "javascript"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    QVERIFY(!opened);
    QCOMPARE(catcher.urls, QList<QUrl>{});
    // One refusal shows exactly one box, and the next check wants it to be the error kind.
    QCOMPARE(driver.seen(), 1);
    QCOMPARE(picture, QStringLiteral("Error_img"));
}

void TestUtils::openMailtoUrlAcceptsOnlyMailto()
{
    UrlCatcher catcher;
    for (const char *scheme : {"mailto", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "take");
    // Counts the message boxes over all four calls; each one is closed straight away so that the
    // next call can run.
    int boxes = 0;
    ModalDriver driver([&](QWidget *w) {
        ++boxes;
        ModalDriver::click(w, QStringLiteral("ok_btn"));
    });
    const QString mail = QStringLiteral("mailto:info@example.gr?subject=%CE%93%CE%B5%CE%B9%CE%B1");
    const bool sent = OpenMailtoUrl(mail);
    const bool web = OpenMailtoUrl(QStringLiteral("https://example.gr"));
    const bool file = OpenMailtoUrl(QStringLiteral("file:///etc/passwd"));
    // The right scheme is not enough: without an address after it the call is refused.
    const bool bare = OpenMailtoUrl(QStringLiteral("mailto:"));
    for (const char *scheme : {"mailto", "https", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));

    QVERIFY(sent);
    QVERIFY(!web);
    QVERIFY(!file);
    QVERIFY(!bare);
    // Three refused calls, one box each; the accepted one shows none.
    QCOMPARE(boxes, 3);
    // Only the accepted address reached a handler, although https and file were claimed as well.
    QCOMPARE(catcher.urls.size(), 1);
    QCOMPARE(catcher.urls.value(0).scheme(), QStringLiteral("mailto"));
    QCOMPARE(catcher.urls.value(0).path(), QStringLiteral("info@example.gr"));
    // The escapes must survive the hand-over and decode to the Greek word once, so encoding the
    // address a second time on the way would show up here.
    QCOMPARE(catcher.urls.value(0).query(QUrl::FullyDecoded), QStringLiteral("subject=Γεια"));
}

QTEST_MAIN(TestUtils)
#include "tst_utils.moc"
