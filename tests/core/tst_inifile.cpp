// IniFile: byte-exact reading and writing of INI files that peers and users edit.

#include "core/types/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using kovira::Codepage;
using kovira::IniFile;
namespace TextCodec = kovira::TextCodec;

namespace {

// A file as users and peers leave it: comments of both kinds, blank lines, blanks around '=',
// a key with '#', values with '=' and ';', a line without '=', a section spelled twice.
const char *const fixture =
    "; Offline settings, edited by hand\n"
    "[Offline]\n"
    "Enabled=1\n"
    "offlineSyncEvery#Days = 7\n"
    "ConnectionString=Provider=SQLOLEDB;Data Source=srv\\SQL;Initial Catalog=kov;\n"
    "  LastUpload =2024-03-01 10:00;ok  \n"
    "\n"
    "# the shop of this workstation\n"
    "[ Shop ]\n"
    "Name=Κατάστημα Αθηνών\n"
    "Code=01\n"
    "garbage line without equals\n"
    "\n"
    "[offline]\n"
    "Enabled=0\n"
    "Extra=x\n";

// The sample with its LF line ends, as a new array for each call, so a test may change its copy.
QByteArray lf() { return QByteArray(fixture); }
// The same sample with CRLF line ends. It holds no CR of its own, so each LF becomes exactly one
// CRLF.
QByteArray crlf()
{
    QByteArray b = fixture;
    return b.replace("\n", "\r\n");
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable file gives a marker text, not an empty array: one row of the byte-identity
    // test expects an empty file and would otherwise pass with no file there.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

} // namespace

// Most tests load bytes, make a change and compare the complete output with the expected bytes, so
// an unwanted change anywhere in the file fails them. Changes stay in memory until toBytes or save
// is called; isModified tells whether there are any. Tests of files work in a temporary directory
// that is removed when its object goes out of scope.
class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void unchangedFileIsSavedByteIdentical_data();
    void unchangedFileIsSavedByteIdentical();
    void valuesAreFoundWithoutRegardToCase_data();
    void valuesAreFoundWithoutRegardToCase();
    void changingOneValueTouchesOnlyItsLine_data();
    void changingOneValueTouchesOnlyItsLine();
    void settingTheSameValueChangesNothing();
    void missingKeyIsAddedAtTheEndOfItsSection_data();
    void missingKeyIsAddedAtTheEndOfItsSection();
    void removeDeletesOnlyTheKeysLines();
    void removeSectionDeletesItsBlocks();
    void sectionsAndKeysListedInFileOrder();
    void windows1253FileReadAndWrittenInItsCodePage();
    void invalidKeysAreRefused();
    void missingFileIsCreatedOnSave();
};

// The rows are inputs that a parser could easily tidy up by accident; the bytes that go in must
// come out.
void TestIniFile::unchangedFileIsSavedByteIdentical_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Codepage>("codepage");

    QTest::newRow("LF") << lf() << Codepage::Utf8;
    QTest::newRow("CRLF") << crlf() << Codepage::Utf8;
    // Cuts the last LF, so the file ends in the middle of its last line. Saving must not add a
    // line break there.
    QTest::newRow("no line break at the end") << lf().chopped(1) << Codepage::Utf8;
    // The three byte order mark bytes must be written back, and must not be lost on loading.
    QTest::newRow("UTF-8 byte order mark") << QByteArray("\xEF\xBB\xBF") + crlf() << Codepage::Utf8;
    // Line ends differ within one file, so a single line end chosen for the whole file would not
    // reproduce it.
    QTest::newRow("mixed line endings") << QByteArray("[a]\r\nx=1\ny=2\r\n\n\r\n") << Codepage::Utf8;
    QTest::newRow("lone CR kept") << QByteArray("[a]\rb\nx=1\r\r\n") << Codepage::Utf8;
    // These bytes are not valid UTF-8. Decoding them to replacement characters and encoding again
    // would change them.
    QTest::newRow("invalid UTF-8 kept") << QByteArray("[a]\nx=\xFF\xFE\xC1\n") << Codepage::Utf8;
    // FF has no character in Windows-1253, so it is appended as a raw byte after encoding.
    QTest::newRow("Windows-1253") << TextCodec::encode(QString::fromUtf8(crlf()), Codepage::Windows1253) + "z=\xFF\r\n"
                                  << Codepage::Windows1253;
    QTest::newRow("CP737") << TextCodec::encode(QString::fromUtf8(lf()), Codepage::CP737) << Codepage::CP737;
    QTest::newRow("empty") << QByteArray() << Codepage::Utf8;
    QTest::newRow("blank lines only") << QByteArray("\n\n  \t\n") << Codepage::Utf8;
    // Shapes that are nearly valid: text after a header, tabs around a key, a bracket left open,
    // and a line with no key before its equals sign.
    QTest::newRow("tabs and odd brackets") << QByteArray("\t[s] ; note\n\tk\t=\tv ; not a comment\n[broken\n=novalue\n") << Codepage::Utf8;
}

// Goes through the bytes twice: once in memory, then from one file to another. Loading alone must
// not mark the object as modified.
void TestIniFile::unchangedFileIsSavedByteIdentical()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Codepage, codepage);

    IniFile ini;
    ini.loadBytes(bytes, codepage);
    QCOMPARE(ini.toBytes(), bytes);
    QVERIFY(!ini.isModified());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath(QStringLiteral("in.ini"));
    // A different name from the input, so the comparison reads what save wrote and not the file
    // the test put there itself.
    const QString out = dir.filePath(QStringLiteral("out.ini"));
    {
        // The block closes the file at its end, which flushes the bytes before load opens the same
        // path.
        QFile f(in);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    IniFile fromFile;
    QVERIFY(fromFile.load(in, codepage));
    QVERIFY2(fromFile.save(out), qPrintable(fromFile.errorString()));
    QCOMPARE(readFile(out), bytes);
}

void TestIniFile::valuesAreFoundWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("exact spelling") << "Offline" << "Enabled" << "1";
    // Enabled is 1 under [Offline] and 0 under [offline]. Both blocks are one section, and the
    // first occurrence gives the value.
    QTest::newRow("other case, first block wins") << "OFFLINE" << "enabled" << "1";
    // A # inside a key is part of the key; it does not begin a comment there.
    QTest::newRow("key with #") << "offline" << "OFFLINESYNCEVERY#DAYS" << "7";
    // The line is split at its first equals sign; later ones, and semicolons, belong to the value.
    QTest::newRow("value with = and ;") << "Offline" << "ConnectionString"
                                        << "Provider=SQLOLEDB;Data Source=srv\\SQL;Initial Catalog=kov;";
    QTest::newRow("indented key, trimmed value") << "Offline" << "lastupload" << "2024-03-01 10:00;ok";
    QTest::newRow("blanks inside brackets") << "shop" << "name" << "Κατάστημα Αθηνών";
    // Extra stands in the second block alone, so the search must go on past the first block of
    // that name.
    QTest::newRow("key of the second block") << "Offline" << "Extra" << "x";
    QTest::newRow("missing key gives default") << "Shop" << "Phone" << "<default>";
    QTest::newRow("missing section gives default") << "Nowhere" << "Enabled" << "<default>";
    QTest::newRow("a line without = is no key") << "Shop" << "garbage line without equals" << "<default>";
    // The empty section name means the lines before the first header, which is where this comment
    // stands.
    QTest::newRow("a comment is no key") << "" << "; Offline settings, edited by hand" << "<default>";
}

void TestIniFile::valuesAreFoundWithoutRegardToCase()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // Both line ends must give the same values; a CR left at the end of a value would show up in
    // the CRLF round.
    for (const QByteArray &bytes : {lf(), crlf()}) {
        IniFile ini;
        ini.loadBytes(bytes);
        QCOMPARE(ini.value(section, key, QStringLiteral("<default>")), expected);
        // contains must agree with value: the default text occurs nowhere in the sample, so
        // getting it back means the key is missing.
        QCOMPARE(ini.contains(section, key), expected != u"<default>");
    }
}

// lineBefore and lineAfter are given without line ends; the test adds the one of the current
// round.
void TestIniFile::changingOneValueTouchesOnlyItsLine_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("lineBefore");
    QTest::addColumn<QByteArray>("lineAfter");

    QTest::newRow("plain") << "Offline" << "Enabled" << "0" << QByteArray("Enabled=1") << QByteArray("Enabled=0");
    // The lookup ignores case, yet the file keeps its own spelling of the key and the blanks
    // around the equals sign.
    QTest::newRow("key with #, blanks kept") << "OFFLINE" << "OfflineSyncEvery#Days" << "14"
                                             << QByteArray("offlineSyncEvery#Days = 7") << QByteArray("offlineSyncEvery#Days = 14");
    QTest::newRow("value with = and ;") << "offline" << "connectionstring" << "Provider=X;A=B;"
                                        << QByteArray("ConnectionString=Provider=SQLOLEDB;Data Source=srv\\SQL;Initial Catalog=kov;")
                                        << QByteArray("ConnectionString=Provider=X;A=B;");
    // Only the value between the blanks is replaced; the indent and the two trailing blanks stay.
    QTest::newRow("indented, trailing blanks kept") << "Offline" << "LastUpload" << "2025-01-01"
                                                    << QByteArray("  LastUpload =2024-03-01 10:00;ok  ")
                                                    << QByteArray("  LastUpload =2025-01-01  ");
    QTest::newRow("emptied") << "Offline" << "Enabled" << "" << QByteArray("Enabled=1") << QByteArray("Enabled=");
    QTest::newRow("Greek value") << "Shop" << "Name" << "Νέο Όνομα" << QByteArray("Name=Κατάστημα Αθηνών")
                                 << QByteArray("Name=Νέο Όνομα");
    // A line break inside a value would split the entry into two lines, so it is stored as a
    // blank: 0, break, 2 becomes 0 2.
    QTest::newRow("line break in value becomes blank") << "Shop" << "Code" << "0\n2" << QByteArray("Code=01")
                                                      << QByteArray("Code=0 2");
}

void TestIniFile::changingOneValueTouchesOnlyItsLine()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, lineBefore);
    QFETCH(QByteArray, lineAfter);
    for (const QByteArray &eol : {QByteArray("\n"), QByteArray("\r\n")}) {
        const QByteArray original = QByteArray(fixture).replace("\n", eol);
        QByteArray expected = original;
        // Searching with the line end attached makes sure that the text found runs to the end of
        // its line. The first match is taken, as setValue changes the first block.
        const qsizetype at = expected.indexOf(lineBefore + eol);
        QVERIFY(at >= 0);
        // Replaces just the length of the old line without its line end, so the line end stays as
        // it was.
        expected.replace(at, lineBefore.size(), lineAfter);

        IniFile ini;
        ini.loadBytes(original);
        QVERIFY(ini.setValue(section, key, value));
        QVERIFY(ini.isModified());
        QCOMPARE(ini.toBytes(), expected);
        // The value read back is the one stored: line breaks turned to blanks and outer blanks
        // trimmed.
        QCOMPARE(ini.value(section, key), QString(value).replace(u'\n', u' ').trimmed());
    }
}

// The sample already holds 7 for this key. setValue returns true because the value is accepted,
// but nothing is marked modified and no byte changes, not even the key's spelling.
void TestIniFile::settingTheSameValueChangesNothing()
{
    IniFile ini;
    ini.loadBytes(crlf());
    QVERIFY(ini.setValue(QStringLiteral("offline"), QStringLiteral("offlinesyncevery#days"), QStringLiteral("7")));
    QVERIFY(!ini.isModified());
    QCOMPARE(ini.toBytes(), crlf());
}

void TestIniFile::missingKeyIsAddedAtTheEndOfItsSection_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    // A and a are the same section. The new key goes into the first block, directly after its last
    // entry, so the blank line still separates it from the next header.
    QTest::newRow("to the first block, before its blank line")
        << QByteArray("[A]\nx=1\n\n[B]\ny=2\n[a]\nz=3\n") << "a" << "New" << "v"
        << QByteArray("[A]\nx=1\nNew=v\n\n[B]\ny=2\n[a]\nz=3\n");
    // A comment right above a header stays with that header. The value begins with an equals sign,
    // which gives k==; and still reads back as =; because the first sign splits the line.
    QTest::newRow("before the comment that heads the next section")
        << QByteArray("[A]\r\nx=1\r\n; about B\r\n[B]\r\n") << "A" << "k" << "=;"
        << QByteArray("[A]\r\nx=1\r\nk==;\r\n; about B\r\n[B]\r\n");
    // The line without an equals sign counts as content of the section, so the key goes after it
    // but before the blank line.
    QTest::newRow("after a line without =")
        << QByteArray("[S]\nk=v\njunk\n\n") << "S" << "n" << "1" << QByteArray("[S]\nk=v\njunk\nn=1\n\n");
    QTest::newRow("to an empty section, after its header")
        << QByteArray("[S]\n\n[T]\n") << "s" << "n" << "1" << QByteArray("[S]\nn=1\n\n[T]\n");
    QTest::newRow("to the last section, CRLF kept")
        << QByteArray("[A]\r\nx=1\r\n") << "A" << "y" << "2" << QByteArray("[A]\r\nx=1\r\ny=2\r\n");
    // The old last line gets a line break and the new one gets none, so the file still ends
    // without one.
    QTest::newRow("to the last line of a file without final line break")
        << QByteArray("[A]\nx=1") << "A" << "y" << "2" << QByteArray("[A]\nx=1\ny=2");
    // The new section is put at the end with no blank line before it, using the line end already
    // in the file.
    QTest::newRow("missing section appended, CRLF kept")
        << QByteArray("[A]\r\nx=1\r\n") << "Σύνδεση" << "Server" << "host:5432"
        << QByteArray("[A]\r\nx=1\r\n[Σύνδεση]\r\nServer=host:5432\r\n");
    QTest::newRow("missing section appended, LF kept")
        << QByteArray("; only a comment\n") << "B" << "k" << "v" << QByteArray("; only a comment\n[B]\nk=v\n");
    QTest::newRow("missing section after a file without final line break")
        << QByteArray("[A]\nx=1") << "B" << "k" << "v" << QByteArray("[A]\nx=1\n[B]\nk=v");
    // With an empty section name the key goes after the entries at the top and before the first
    // header; placed later it would belong to S.
    QTest::newRow("key before the first section")
        << QByteArray("g=0\n[S]\nk=v\n") << "" << "h" << "1" << QByteArray("g=0\nh=1\n[S]\nk=v\n");
    // There is no line end to copy from an empty file, so CRLF is used.
    QTest::newRow("empty file gets CRLF lines")
        << QByteArray() << "S" << "k" << "v" << QByteArray("[S]\r\nk=v\r\n");
}

void TestIniFile::missingKeyIsAddedAtTheEndOfItsSection()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);
    IniFile ini;
    ini.loadBytes(original);
    QVERIFY(ini.setValue(section, key, value));
    QCOMPARE(ini.toBytes(), expected);
    QCOMPARE(ini.value(section, key), value);
    // Reading the result back finds the same.
    IniFile again;
    again.loadBytes(ini.toBytes());
    QCOMPARE(again.value(section, key), value);
}

// Removes the key from both blocks in one call. Removing just the first would make the 0 of the
// second block the new value.
void TestIniFile::removeDeletesOnlyTheKeysLines()
{
    IniFile ini;
    ini.loadBytes(crlf());
    QVERIFY(ini.remove(QStringLiteral("OFFLINE"), QStringLiteral("enabled")));
    QByteArray expected = crlf();
    expected.replace("Enabled=1\r\n", "").replace("Enabled=0\r\n", "");
    QCOMPARE(ini.toBytes(), expected);
    QVERIFY(!ini.contains(QStringLiteral("Offline"), QStringLiteral("Enabled")));
    // Nothing is left to remove, which is reported as false.
    QVERIFY(!ini.remove(QStringLiteral("Offline"), QStringLiteral("Enabled")));
    QVERIFY(!ini.remove(QStringLiteral("Shop"), QStringLiteral("Extra"))); // Extra is in [offline]

    IniFile tail;
    // Removing a last line that has no line break also takes the break before it, so the file
    // again ends without one.
    tail.loadBytes("[A]\nx=1\ny=2");
    QVERIFY(tail.remove(QStringLiteral("A"), QStringLiteral("y")));
    QCOMPARE(tail.toBytes(), QByteArray("[A]\nx=1"));
}

// Both offline blocks go. The comment above the first header stays, since it stands before the
// block, and so do the blank line and the comment that lead to the Shop header.
void TestIniFile::removeSectionDeletesItsBlocks()
{
    IniFile ini;
    ini.loadBytes(lf());
    QVERIFY(ini.removeSection(QStringLiteral("offline")));
    QCOMPARE(ini.toBytes(), QByteArray("; Offline settings, edited by hand\n"
                                       "\n"
                                       "# the shop of this workstation\n"
                                       "[ Shop ]\n"
                                       "Name=Κατάστημα Αθηνών\n"
                                       "Code=01\n"
                                       "garbage line without equals\n"
                                       "\n"));
    QCOMPARE(ini.sections(), QStringList{QStringLiteral("Shop")});
    QVERIFY(!ini.removeSection(QStringLiteral("Offline")));
}

void TestIniFile::sectionsAndKeysListedInFileOrder()
{
    IniFile ini;
    // Puts one key before the first header, which makes the nameless section non-empty.
    ini.loadBytes("top=1\n" + lf());
    // The nameless section is not listed, and the two offline blocks appear once in the spelling
    // of the first. The extra parentheses keep the commas in the braces from being read as macro
    // arguments.
    QCOMPARE(ini.sections(), (QStringList{QStringLiteral("Offline"), QStringLiteral("Shop")}));
    // Keys of both blocks are joined: Enabled appears once, and Extra comes from the second block.
    QCOMPARE(ini.keys(QStringLiteral("offline")),
             (QStringList{QStringLiteral("Enabled"), QStringLiteral("offlineSyncEvery#Days"), QStringLiteral("ConnectionString"),
                          QStringLiteral("LastUpload"), QStringLiteral("Extra")}));
    QCOMPARE(ini.keys(QStringLiteral("SHOP")), (QStringList{QStringLiteral("Name"), QStringLiteral("Code")}));
    QCOMPARE(ini.keys(QString()), QStringList{QStringLiteral("top")});
    QCOMPARE(ini.keys(QStringLiteral("none")), QStringList());
    QVERIFY(ini.containsSection(QStringLiteral("shop")));
    QVERIFY(ini.containsSection(QString()));
    QVERIFY(!ini.containsSection(QStringLiteral("none")));
}

void TestIniFile::windows1253FileReadAndWrittenInItsCodePage()
{
    const QByteArray original = TextCodec::encode(QStringLiteral("[Κατάστημα]\r\nΌνομα=Αθήνα\r\nΦΠΑ=24\r\n"), Codepage::Windows1253);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Offline.ini"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(original);
    }
    IniFile ini;
    QVERIFY(ini.load(path, Codepage::Windows1253));
    QCOMPARE(ini.codepage(), Codepage::Windows1253);
    // Ignoring case has to work for Greek letters as well, accented ones included.
    QCOMPARE(ini.value(QStringLiteral("ΚΑΤΆΣΤΗΜΑ"), QStringLiteral("όνομα")), QStringLiteral("Αθήνα"));
    QVERIFY(ini.setValue(QStringLiteral("κατάστημα"), QStringLiteral("Όνομα"), QStringLiteral("Θεσσαλονίκη €")));
    // The new key goes after the last line of the section, while the changed one above keeps its
    // place.
    QVERIFY(ini.setValue(QStringLiteral("Κατάστημα"), QStringLiteral("Πόλη"), QStringLiteral("Πειραιάς")));
    // Saves over the file it was loaded from. A successful save also clears the modified flag, as
    // checked at the end.
    QVERIFY(ini.save(path));
    QCOMPARE(readFile(path),
             TextCodec::encode(QStringLiteral("[Κατάστημα]\r\nΌνομα=Θεσσαλονίκη €\r\nΦΠΑ=24\r\nΠόλη=Πειραιάς\r\n"),
                               Codepage::Windows1253));
    QVERIFY(!ini.isModified());
}

// Refuses names that could not be read back as given. The seven calls return false and leave both
// the bytes and the modified flag untouched.
void TestIniFile::invalidKeysAreRefused()
{
    IniFile ini;
    ini.loadBytes(lf());
    const QString s = QStringLiteral("Offline");
    QVERIFY(!ini.setValue(s, QString(), QStringLiteral("v")));
    QVERIFY(!ini.setValue(s, QStringLiteral("  "), QStringLiteral("v")));
    // Written out, this would be a=b=v, which reads back as key a with value b=v.
    QVERIFY(!ini.setValue(s, QStringLiteral("a=b"), QStringLiteral("v")));
    QVERIFY(!ini.setValue(s, QStringLiteral("a\nb"), QStringLiteral("v")));
    // At the start of a line this would look like a section header, and the next one like a
    // comment.
    QVERIFY(!ini.setValue(s, QStringLiteral("[x]"), QStringLiteral("v")));
    QVERIFY(!ini.setValue(s, QStringLiteral(";x"), QStringLiteral("v")));
    // The closing bracket would end the section name too early when the header is read.
    QVERIFY(!ini.setValue(QStringLiteral("a]b"), QStringLiteral("k"), QStringLiteral("v")));
    QVERIFY(!ini.isModified());
    QCOMPARE(ini.toBytes(), lf());
}

// A failed load leaves an empty object that can still be used: values give their default, and keys
// can be set and saved.
void TestIniFile::missingFileIsCreatedOnSave()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("new.ini"));
    IniFile ini;
    QVERIFY(!ini.load(path, Codepage::Windows1253));
    QVERIFY(!ini.errorString().isEmpty());
    QCOMPARE(ini.value(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("d")), QStringLiteral("d"));
    QVERIFY(ini.setValue(QStringLiteral("Σ"), QStringLiteral("k"), QStringLiteral("ά")));
    QVERIFY(ini.save(path));
    // D3 and DC are Σ and ά in Windows-1253, so the code page given to the failed load is still
    // the one used for saving. The lines end in CRLF, as for an empty file.
    QCOMPARE(readFile(path), QByteArray("[\xD3]\r\nk=\xDC\r\n"));
    // save does not create missing folders; it returns false and sets an error text.
    QVERIFY(!ini.save(dir.filePath(QStringLiteral("no/such/folder/x.ini"))));
    QVERIFY(!ini.errorString().isEmpty());
}

// No window is used here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
