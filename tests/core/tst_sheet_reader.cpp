// The spreadsheet reader on small files made once: the cell texts of an .xlsx (shared and
// inline strings, a formula's value, a date, an empty column) and of an .xls through
// FreeXL, and files it must refuse.
#include "core/model/sheet/SheetReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "tests/support/Fixtures.h"

using namespace kovira;

// Opens small workbooks with a fresh `SheetReader` per data row and compares the text of single
// cells, addressed by a zero-based row and a column letter that `columnIndex` turns into a number.
// One table drives both file formats, so they must give the same texts for the same cells. Other
// slots check that a refused file leaves an error and no rows, and that column letters and indexes
// convert both ways.
class TestSheetReader : public QObject {
    Q_OBJECT

    static QString fixture(const QString &name) { return kovira::test::fixture(QStringLiteral("documents/")) + name; }

private Q_SLOTS:
    void cellsReadAsTheirTexts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        for (const char *file : {"invoice_lines.xlsx", "invoice_lines.xls"}) {
            const QString f = QString::fromLatin1(file);
            // The part from the dot on, such as ".xls: ", goes before each row name, so the two
            // formats' rows stay distinct in the test output.
            const QByteArray tag = QByteArray(file).mid(QByteArray(file).indexOf('.')) + ": ";
            QTest::newRow(tag + "header") << f << 0 << "C" << "Κωδικός";
            QTest::newRow(tag + "text code") << f << 1 << "C" << "NEW-1";
            QTest::newRow(tag + "text with markup characters") << f << 1 << "E" << "Σκελετός Νέος & Φακός";
            // This cell holds text that looks like a number, so its thousands point must survive.
            // A real number, as in the decimal row below, is written with a comma and no grouping.
            QTest::newRow(tag + "Greek number kept as typed") << f << 1 << "G" << "1.234,5";
            QTest::newRow(tag + "a whole number") << f << 1 << "I" << "5";
            QTest::newRow(tag + "a decimal number, Greek comma") << f << 2 << "H" << "10,5";
            QTest::newRow(tag + "an empty column") << f << 1 << "J" << "";
            QTest::newRow(tag + "a date") << f << 3 << "F" << "15/03/2023";
            // The sheet has four rows, so row index 9 lies outside it; the reader answers with an
            // empty text there.
            QTest::newRow(tag + "beyond the last row") << f << 9 << "A" << "";
        }
        QTest::newRow("xlsx: a formula's value") << "invoice_lines.xlsx" << 1 << "K" << "12962,25";
        QTest::newRow("xlsx: a text formula") << "invoice_lines.xlsx" << 1 << "L" << "ok";
        QTest::newRow("xlsx: an inline string") << "invoice_lines.xlsx" << 2 << "E" << "Σκελετός Νέος";
    }
    void cellsReadAsTheirTexts()
    {
        QFETCH(QString, file);
        QFETCH(int, row);
        QFETCH(QString, column);
        QFETCH(QString, text);
        SheetReader sheet;
        QString error;
        QVERIFY2(sheet.open(fixture(file), &error), qPrintable(error));
        // The header counts as a row: index 0 is the header and 1 to 3 are the data.
        QCOMPARE(sheet.rowCount(), 4);
        QCOMPARE(sheet.text(row, SheetReader::columnIndex(column)), text);
    }

    void badFilesAreRefused_data()
    {
        // The bytes are used only when the fixture name is empty; otherwise the named fixture is
        // opened as it is.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("fixtureName");
        QTest::newRow("a cut zip") << QByteArray() << "corrupt.xlsx";
        QTest::newRow("plain text") << QByteArray("A;B;C\n1;2;3\n") << "";
        QTest::newRow("an empty file") << QByteArray("") << "";
        // Only the opening bytes are those of a compound file, so recognising the signature can't
        // be enough to accept it.
        QTest::newRow("a compound file that is no workbook") << QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, '\0') << "";
    }
    void badFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, fixtureName);
        QTemporaryDir dir;
        QString path = fixtureName.isEmpty() ? dir.filePath(QStringLiteral("x.xlsx")) : fixture(fixtureName);
        if (fixtureName.isEmpty()) {
            // The inner block closes the file, and so writes out its bytes, before the reader
            // opens the same path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        SheetReader sheet;
        QString error;
        QVERIFY(!sheet.open(path, &error));
        // The message is meant for Greek users; "δεν" is the Greek "not", and looking for it alone
        // leaves the rest of the wording free.
        QVERIFY(error.contains(QStringLiteral("δεν")));
        QCOMPARE(sheet.rowCount(), 0);
        // The same reader is used again after a refusal, this time with a path that doesn't exist.
        QVERIFY(!sheet.open(dir.filePath(QStringLiteral("missing.xlsx")), &error));
    }

    void columnNamesRoundTrip_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::newRow("A") << 0 << "A";
        QTest::newRow("M") << 12 << "M";
        QTest::newRow("Z") << 25 << "Z";
        // Letters count from 1 with no zero digit, and the index is one less: AA is 1 × 26 + 1 =
        // 27, so index 26. XFD is 24 × 676 + 6 × 26 + 4 = 16384, so index 16383.
        QTest::newRow("AA") << 26 << "AA";
        QTest::newRow("AZ") << 51 << "AZ";
        QTest::newRow("XFD") << 16383 << "XFD";
    }
    void columnNamesRoundTrip()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QCOMPARE(SheetReader::columnName(index), name);
        QCOMPARE(SheetReader::columnIndex(name), index);
    }
};

QTEST_GUILESS_MAIN(TestSheetReader)
#include "tst_sheet_reader.moc"
