// TextCodec: Windows-1253 and CP737 round trips, bytes of the Greek letters, '?' for the rest.

#include "core/types/TextCodec.h"

#include <QTest>

using kovira::Codepage;
namespace TextCodec = kovira::TextCodec;

namespace {

// Every Greek letter of modern Greek: capitals and smalls, with tonos, with dialytika,
// with both, and final sigma.
QString greekLetters()
{
    // Gives 69 letters: 24 capitals, 25 smalls with ς, 14 with tonos, 4 with dialytika and 2 with
    // both. The code page tests draw on this one list, so a change here changes their rows too.
    QString s;
    for (char16_t c = 0x0391; c <= 0x03A9; ++c)
        if (c != 0x03A2) // no capital final sigma
            s += QChar(c);
    for (char16_t c = 0x03B1; c <= 0x03C9; ++c) // includes ς U+03C2
        s += QChar(c);
    s += QStringLiteral("ΆΈΉΊΌΎΏάέήίόύώ"); // tonos
    s += QStringLiteral("ΪΫϊϋ");           // dialytika
    s += QStringLiteral("ΐΰ");             // dialytika and tonos
    return s;
}

// Holds a real '?', the same character that stands for unencodable ones, so checks that look for
// '?' in the output must allow for it in the input.
const QString latinAndDigits = QStringLiteral("0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");

// Takes ints because values above 0x7F in a braced list of char would be a narrowing error where
// char is signed. The cast keeps the bit pattern, so 0xC1 becomes that byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

} // namespace

// Tests the encoder and decoder against each other and against fixed bytes. Round trips over
// letters, whole texts and every defined byte show that nothing is lost, while the byte tables
// catch what a round trip can't, two directions sharing the same mistake. Further slots cover the
// lossy cases: characters a page lacks, bytes a page leaves undefined, and accents given as
// separate marks. Most slots read a table from their `_data` partner; `initTestCase` runs first.
class TestTextCodec : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyGreekLetterRoundTrips_data();
    void everyGreekLetterRoundTrips();
    void greekLettersHaveTheCodePagesBytes_data();
    void greekLettersHaveTheCodePagesBytes();
    void wholeTextRoundTripsExactly_data();
    void wholeTextRoundTripsExactly();
    void everyDefinedByteRoundTrips_data();
    void everyDefinedByteRoundTrips();
    void unencodableCharactersBecomeOneQuestionMarkEach_data();
    void unencodableCharactersBecomeOneQuestionMarkEach();
    void decomposedAccentsAreEncodedPrecomposed();
    void undefinedBytesDecodeToReplacementCharacter();
    void emptyAndNulTextsSurvive();
    void codepageNamesParse_data();
    void codepageNamesParse();
};

void TestTextCodec::initTestCase()
{
    // Qt Test runs this slot before the others and skips them if it fails, so a missing codec
    // gives one clear failure instead of hundreds.
    QVERIFY(TextCodec::isAvailable(Codepage::Windows1253));
    QVERIFY(TextCodec::isAvailable(Codepage::CP737));
    QVERIFY(TextCodec::isAvailable(Codepage::Utf8));
}

void TestTextCodec::everyGreekLetterRoundTrips_data()
{
    QTest::addColumn<Codepage>("codepage");
    QTest::addColumn<QString>("letter");

    const QString letters = greekLetters();
    for (const QChar c : letters) {
        const QString letter(c);
        // The code point in the row name keeps look-alikes apart in the output: Greek Α appears as
        // U+0391, which a Latin A would not.
        const QByteArray name = QStringLiteral("U+%1 %2").arg(c.unicode(), 4, 16, QLatin1Char('0')).arg(letter).toUtf8();
        QTest::newRow(("1253 " + name).constData()) << Codepage::Windows1253 << letter;
        // CP737 has no letters with both dialytika and tonos.
        if (c != u'ΐ' && c != u'ΰ')
            QTest::newRow(("737 " + name).constData()) << Codepage::CP737 << letter;
        // UTF-8 gets every letter, including the two left out for CP737.
        QTest::newRow(("UTF-8 " + name).constData()) << Codepage::Utf8 << letter;
    }
}

void TestTextCodec::everyGreekLetterRoundTrips()
{
    QFETCH(Codepage, codepage);
    QFETCH(QString, letter);
    const QByteArray encoded = TextCodec::encode(letter, codepage);
    if (codepage != Codepage::Utf8) {
        // The length alone proves little, because an unencodable letter also gives one byte, the
        // '?'. The next check rules that out.
        QCOMPARE(encoded.size(), 1);
        QVERIFY(encoded != "?");
    }
    QCOMPARE(TextCodec::decode(encoded, codepage), letter);
}

void TestTextCodec::greekLettersHaveTheCodePagesBytes_data()
{
    QTest::addColumn<Codepage>("codepage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");

    const Codepage w = Codepage::Windows1253;
    // The bytes follow Unicode at a fixed distance, 0x0391 to 0xC1 and so on. The gap at 0xD2
    // matches the unassigned U+03A2, so Ρ is 0xD1 and Σ is 0xD3.
    QTest::newRow("1253 capitals Α..Ω") << w << QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ")
                                       << bytes({0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xCB, 0xCC,
                                                 0xCD, 0xCE, 0xCF, 0xD0, 0xD1, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9});
    // Here ς comes before σ, as in Unicode: 0xF2, then 0xF3. CP737 has them the other way round.
    QTest::newRow("1253 smalls α..ω with ς") << w << QStringLiteral("αβγδεζηθικλμνξοπρςστυφχψω")
                                            << bytes({0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED,
                                                      0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9});
    QTest::newRow("1253 tonos") << w << QStringLiteral("ΆΈΉΊΌΎΏάέήίόύώ")
                               << bytes({0xA2, 0xB8, 0xB9, 0xBA, 0xBC, 0xBE, 0xBF, 0xDC, 0xDD, 0xDE, 0xDF, 0xFC, 0xFD, 0xFE});
    // The last two letters, with both marks, don't follow the others: ΐ is 0xC0 and ΰ is 0xE0,
    // just before the plain capitals and smalls.
    QTest::newRow("1253 dialytika") << w << QStringLiteral("ΪΫϊϋΐΰ") << bytes({0xDA, 0xDB, 0xFA, 0xFB, 0xC0, 0xE0});
    QTest::newRow("1253 euro, accents") << w << QStringLiteral("€΅΄") << bytes({0x80, 0xA1, 0xB4});

    const Codepage d = Codepage::CP737;
    QTest::newRow("737 capitals Α..Ω") << d << QStringLiteral("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ")
                                      << bytes({0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B,
                                                0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97});
    // The text is ordered by byte, so σ (0xA9) comes before ς (0xAA). The run breaks after ψ at
    // 0xAF, and ω stands alone at 0xE0, beyond the box-drawing characters.
    QTest::newRow("737 smalls α..ω with ς") << d << QStringLiteral("αβγδεζηθικλμνξοπρσςτυφχψω")
                                           << bytes({0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4,
                                                     0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xE0});
    // The jumps from 0xE3 to 0xE5 and from 0xE7 to 0xE9 are the places of ϊ and ϋ, checked in the
    // next row.
    QTest::newRow("737 tonos") << d << QStringLiteral("άέήίόύώΆΈΉΊΌΎΏ")
                              << bytes({0xE1, 0xE2, 0xE3, 0xE5, 0xE6, 0xE7, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0});
    QTest::newRow("737 dialytika") << d << QStringLiteral("ϊϋΪΫ") << bytes({0xE4, 0xE8, 0xF4, 0xF5});
    QTest::newRow("737 box drawing") << d << QStringLiteral("│─┌┐└┘") << bytes({0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9});

    // Two bytes for each letter: U+0391 gives CE 91 and U+03AC gives CE AC.
    QTest::newRow("UTF-8 alpha") << Codepage::Utf8 << QStringLiteral("Αά") << QByteArray("\xCE\x91\xCE\xAC");
}

void TestTextCodec::greekLettersHaveTheCodePagesBytes()
{
    QFETCH(Codepage, codepage);
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    // Each direction is compared with the fixed bytes on its own, so a swapped pair of letters
    // fails here even if encoder and decoder agree on it.
    QCOMPARE(TextCodec::encode(text, codepage), encoded);
    QCOMPARE(TextCodec::decode(encoded, codepage), text);
}

void TestTextCodec::wholeTextRoundTripsExactly_data()
{
    QTest::addColumn<Codepage>("codepage");
    QTest::addColumn<QString>("text");

    QString cp737Letters = greekLetters();
    // With these two left in, CP737 would write '?' for them and the text could not come back.
    cp737Letters.remove(u'ΐ').remove(u'ΰ');
    QTest::newRow("1253 letters, digits, Latin, euro")
        << Codepage::Windows1253 << greekLetters() + latinAndDigits + QStringLiteral("€ «Καλημέρα» – ‘ok’ …\r\n\t");
    QTest::newRow("1253 sentence") << Codepage::Windows1253
                                   << QStringLiteral("ΤΙΜΟΛΟΓΙΟ ΠΩΛΗΣΗΣ: Αθήνα, Πειραιώς 12· ΦΠΑ 24%, σύνολο 1.234,56 €");
    QTest::newRow("737 letters, digits, Latin") << Codepage::CP737 << cp737Letters + latinAndDigits;
    QTest::newRow("737 receipt") << Codepage::CP737 << QStringLiteral("ΑΠΟΔΕΙΞΗ ΛΙΑΝΙΚΗΣ  Σύνολο: 12,50\r\n");
    // Only UTF-8 can carry the Chinese characters and the emoji, which is a surrogate pair in the
    // QString.
    QTest::newRow("UTF-8 everything") << Codepage::Utf8 << greekLetters() + latinAndDigits + QStringLiteral("€ 日本 😀");
}

void TestTextCodec::wholeTextRoundTripsExactly()
{
    QFETCH(Codepage, codepage);
    QFETCH(QString, text);
    const QByteArray encoded = TextCodec::encode(text, codepage);
    // A '?' in the output is a fault only when the text had none. For the texts with
    // `latinAndDigits` this check can't tell, and the final decode does the work.
    QVERIFY(!encoded.contains('?') || text.contains(u'?'));
    // One byte for each UTF-16 unit holds because the texts used with the two single-byte pages
    // have no surrogate pairs. UTF-8 needs more than one byte for a Greek letter.
    if (codepage != Codepage::Utf8)
        QCOMPARE(encoded.size(), text.size());
    QCOMPARE(TextCodec::decode(encoded, codepage), text);
}

void TestTextCodec::everyDefinedByteRoundTrips_data()
{
    QTest::addColumn<Codepage>("codepage");
    QTest::addColumn<QByteArray>("all");

    QByteArray all737;
    for (int b = 0; b < 256; ++b)
        all737.append(char(b));
    QByteArray all1253;
    // Leaves out 17 byte values, so 256 - 17 = 239 remain. These bytes decode to U+FFFD and could
    // not be encoded back to themselves.
    const QByteArray undefined1253 = bytes({0x81, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x98, 0x9A, 0x9C, 0x9D, 0x9E, 0x9F, 0xAA, 0xD2, 0xFF});
    for (int b = 0; b < 256; ++b)
        if (!undefined1253.contains(char(b)))
            all1253.append(char(b));
    QTest::newRow("CP737: all 256 bytes") << Codepage::CP737 << all737;
    QTest::newRow("Windows-1253: the 239 defined bytes") << Codepage::Windows1253 << all1253;
}

void TestTextCodec::everyDefinedByteRoundTrips()
{
    QFETCH(Codepage, codepage);
    QFETCH(QByteArray, all);
    const QString text = TextCodec::decode(all, codepage);
    // One character for each byte, control bytes and NUL included.
    QCOMPARE(text.size(), all.size());
    QVERIFY(!text.contains(QChar::ReplacementCharacter));
    // Getting the same bytes back also proves that no two of them decode to the same character.
    QCOMPARE(TextCodec::encode(text, codepage), all);
}

void TestTextCodec::unencodableCharactersBecomeOneQuestionMarkEach_data()
{
    QTest::addColumn<Codepage>("codepage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoded");

    QTest::newRow("1253 Chinese") << Codepage::Windows1253 << QStringLiteral("a日本b") << QByteArray("a??b");
    // The emoji takes two UTF-16 units but must give a single '?', so the encoder has to count
    // characters, not units.
    QTest::newRow("1253 emoji is one character") << Codepage::Windows1253 << QStringLiteral("1😀2") << QByteArray("1?2");
    // Half a pair is not a character, yet it costs only itself: one '?' and the following x is
    // kept.
    QTest::newRow("1253 lone surrogate") << Codepage::Windows1253 << QString(QChar(0xD800)) + u'x' << QByteArray("?x");
    QTest::newRow("1253 Cyrillic") << Codepage::Windows1253 << QStringLiteral("Жά") << QByteArray("?\xDC");
    // The euro sign depends on the page: Windows-1253 has it at 0x80, CP737 doesn't have it.
    QTest::newRow("737 euro") << Codepage::CP737 << QStringLiteral("5€") << QByteArray("5?");
    QTest::newRow("737 dialytika and tonos") << Codepage::CP737 << QStringLiteral("ΐΰα") << QByteArray("??\x98");
    QTest::newRow("737 Latin accents") << Codepage::CP737 << QStringLiteral("café") << QByteArray("caf?");
    // A letter with a breathing mark is not reduced to a plain α; what the page lacks becomes '?'.
    QTest::newRow("1253 Greek extended (polytonic)") << Codepage::Windows1253 << QStringLiteral("ἀ") << QByteArray("?");
}

void TestTextCodec::unencodableCharactersBecomeOneQuestionMarkEach()
{
    QFETCH(Codepage, codepage);
    QFETCH(QString, text);
    QFETCH(QByteArray, encoded);
    // Only encoding is checked, since a '?' can't be turned back into the character it replaced.
    QCOMPARE(TextCodec::encode(text, codepage), encoded);
}

void TestTextCodec::decomposedAccentsAreEncodedPrecomposed()
{
    // α + combining acute, Ι + combining diaeresis, ι + diaeresis + acute.
    const QString decomposed = QStringLiteral("α\u0301Ι\u0308ι\u0308\u0301");
    // Seven UTF-16 units become three bytes: ά is 0xDC, Ϊ is 0xDA and ΐ, from a letter and two
    // marks, is 0xC0. Without composing first, the separate marks would have no byte of their own.
    QCOMPARE(TextCodec::encode(decomposed, Codepage::Windows1253), bytes({0xDC, 0xDA, 0xC0}));
    // The Greek ano teleia and question mark become the code page's middle dot and ';'.
    QCOMPARE(TextCodec::encode(QStringLiteral("\u0387\u037E"), Codepage::Windows1253), bytes({0xB7, ';'}));
    // The same middle dot has another byte in CP737, 0xFA instead of 0xB7.
    QCOMPARE(TextCodec::encode(QStringLiteral("\u0387"), Codepage::CP737), bytes({0xFA}));
}

void TestTextCodec::undefinedBytesDecodeToReplacementCharacter()
{
    // Each undefined byte gives its own U+FFFD, so the length stays at six and the letters around
    // them keep their places.
    const QString text = TextCodec::decode(bytes({'A', 0x81, 0xAA, 0xD2, 0xFF, 'B'}), Codepage::Windows1253);
    QCOMPARE(text, QStringLiteral("A\uFFFD\uFFFD\uFFFD\uFFFDB"));
    // The way back is lossy: U+FFFD has no byte in the page, so four '?' come out instead of the
    // original bytes.
    QCOMPARE(TextCodec::encode(text, Codepage::Windows1253), QByteArray("A????B"));
}

void TestTextCodec::emptyAndNulTextsSurvive()
{
    for (const Codepage cp : {Codepage::Windows1253, Codepage::CP737, Codepage::Utf8}) {
        QCOMPARE(TextCodec::encode(QString(), cp), QByteArray());
        QCOMPARE(TextCodec::decode(QByteArray(), cp), QString());
        // The length is given because the constructor would otherwise stop at the NUL and keep
        // only "a".
        const QByteArray withNul("a\0b", 3);
        QCOMPARE(TextCodec::decode(withNul, cp).size(), 3);
        QCOMPARE(TextCodec::encode(TextCodec::decode(withNul, cp), cp), withNul);
    }
}

void TestTextCodec::codepageNamesParse_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<Codepage>("codepage");

    QTest::newRow("Windows-1253") << "Windows-1253" << true << Codepage::Windows1253;
    QTest::newRow("cp1253") << "cp1253" << true << Codepage::Windows1253;
    // Blanks around the name are ignored, and the bare number is enough.
    QTest::newRow("1253") << " 1253 " << true << Codepage::Windows1253;
    QTest::newRow("CP737") << "CP737" << true << Codepage::CP737;
    QTest::newRow("ibm-737") << "ibm-737" << true << Codepage::CP737;
    QTest::newRow("utf-8") << "utf-8" << true << Codepage::Utf8;
    // An unknown name still returns a usable value, UTF-8, so only the flag tells a caller that
    // the name was not recognised.
    QTest::newRow("unknown") << "latin1" << false << Codepage::Utf8;
}

void TestTextCodec::codepageNamesParse()
{
    QFETCH(QString, name);
    QFETCH(bool, ok);
    QFETCH(Codepage, codepage);
    // Starts as the opposite of the expected flag, so the test fails if the function never writes
    // it.
    bool gotOk = !ok;
    QCOMPARE(TextCodec::codepageFromName(name, &gotOk), codepage);
    QCOMPARE(gotOk, ok);
    // Only for recognised names: the name the codec gives a page must itself be accepted when
    // parsed again.
    if (ok)
        QCOMPARE(TextCodec::codepageFromName(TextCodec::codepageName(codepage)), codepage);
}

QTEST_GUILESS_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
