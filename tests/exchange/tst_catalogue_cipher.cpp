// Enciphered supplier catalogues: the layout deciphered for plain lengths around the block
// and chunk sizes, full blocks cross-checked with the openssl command, the last short piece
// with the enciphered chaining value, a wrong passphrase and a file under 16 bytes refused,
// and the lines read from plain files in Windows-1253 or with a byte-order mark.
#include "app/model/commands/MenuTable.h"
#include "core/types/TextCodec.h"
#include "core/ui/frame/FormRegistry.h"
#include "exchange/model/CatalogueFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::exchange;

namespace {

const QString passphrase = QStringLiteral("Κατάλογος-2026-δοκιμή"); // 21 characters
const QByteArray salt = QByteArray::fromHex("0011223344556677");
const QByteArray vector = QByteArray::fromHex("8899aabbccddeeff");

QByteArray plainOf(int length)
{
    QByteArray p;
    p.reserve(length);
    for (int i = 0; i < length; ++i)
        p.append(char('A' + (i * 7 + i / 26) % 26));
    return p;
}

// The key as the layout defines it, computed apart from the code under test.
QByteArray keyOf(const QString &pass)
{
    QByteArray utf16;
    for (const QChar c : pass) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    return QCryptographicHash::hash(salt + utf16.left(pass.size()), QCryptographicHash::Sha512).left(24);
}

QByteArray openssl(const QStringList &args, const QByteArray &input)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

} // namespace

class TestCatalogueCipher : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void vectors_data()
    {
        QTest::addColumn<int>("length");
        for (int n : {0, 7, 8, 8192, 8197, 20000})
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void vectors()
    {
        QFETCH(int, length);
        const QByteArray plain = plainOf(length);
        const QByteArray file = encipherCatalogue(plain, passphrase, salt, vector);
        QCOMPARE(file.size(), 16 + length);
        QCOMPARE(file.left(16), salt + vector);
        const QByteArray cipher = file.mid(16);
        const int whole = length / 8 * 8;
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("no openssl command");
        const QString key = QString::fromLatin1(keyOf(passphrase).toHex());
        // Full blocks: plain Triple DES CBC, chaining carried over the 8,192-byte chunks.
        if (whole > 0)
            QCOMPARE(openssl({QStringLiteral("enc"), QStringLiteral("-d"), QStringLiteral("-des-ede3-cbc"), QStringLiteral("-nopad"), QStringLiteral("-K"), key,
                              QStringLiteral("-iv"), QString::fromLatin1(vector.toHex())},
                             cipher.left(whole)),
                     plain.left(whole));
        // The short last piece: XOR with the enciphered last cipher block (or the vector).
        if (whole < length) {
            const QByteArray chain = whole > 0 ? cipher.mid(whole - 8, 8) : vector;
            const QByteArray stream = openssl({QStringLiteral("enc"), QStringLiteral("-des-ede3"), QStringLiteral("-nopad"), QStringLiteral("-K"), key}, chain);
            QCOMPARE(stream.size(), 8);
            QByteArray piece = cipher.mid(whole);
            for (int i = 0; i < piece.size(); ++i)
                piece[i] = char(piece[i] ^ stream[i]);
            QCOMPARE(piece, plain.mid(whole));
        }
        const std::optional<QByteArray> back = decipherCatalogue(file, passphrase);
        QVERIFY(back);
        QCOMPARE(*back, plain);
    }

    // A wrong passphrase and a file under 16 bytes give no lines and a reason; a right one the lines.
    void readingEncipheredFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<int>("lines");
        const QByteArray text = QByteArray("AM\tM1\tC1\t50\t100,00\t200,00\r\n").repeated(300);
        QTest::newRow("right passphrase") << encipherCatalogue(text, passphrase, salt, vector) << passphrase << 300;
        QTest::newRow("wrong passphrase") << encipherCatalogue(text, passphrase, salt, vector) << QStringLiteral("Κατάλογοσ-2026-δοκιμή") << -1;
        // Only the first N bytes of the UTF-16LE passphrase count: its second half does not change the key.
        QTest::newRow("second half differs") << encipherCatalogue(text, passphrase, salt, vector) << QStringLiteral("Κατάλογος-2026-ΔΟΚΙΜΗ") << 300;
        QTest::newRow("15 bytes") << encipherCatalogue(text, passphrase, salt, vector).left(15) << passphrase << -1;
        QTest::newRow("no passphrase set") << encipherCatalogue(text, passphrase, salt, vector) << QString() << -1;
    }
    void readingEncipheredFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, pass);
        QFETCH(int, lines);
        const QString path = dir.filePath(QStringLiteral("catalogue.mns"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        const CatalogueText read = readCatalogueFile(path, pass);
        if (lines < 0) {
            QVERIFY(read.lines.isEmpty());
            QVERIFY(!read.error.isEmpty());
        } else {
            QVERIFY2(read.error.isEmpty(), qPrintable(read.error));
            QCOMPARE(read.lines.size(), lines);
            QCOMPARE(read.lines.first(), QStringLiteral("AM\tM1\tC1\t50\t100,00\t200,00"));
        }
        // Nothing deciphered is left beside the program or in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("catalogue.mns")});
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QString greek = QStringLiteral("ΟΡΑΣΕΩΣ\tΓυαλιά ηλίου");
        const QStringList two{greek, QStringLiteral("second")};
        QTest::newRow("Windows-1253") << "a.txt" << TextCodec::encode(greek + QStringLiteral("\r\nsecond\r\n"), Codepage::Windows1253) << two;
        QTest::newRow("UTF-8 with a mark") << "b.txt" << QByteArray("\xEF\xBB\xBF") + (greek + QStringLiteral("\nsecond")).toUtf8() << two;
        QByteArray utf16("\xFF\xFE");
        const QString both = greek + QStringLiteral("\rsecond\r\n");
        utf16.append(reinterpret_cast<const char *>(both.utf16()), both.size() * 2);
        QTest::newRow("UTF-16 with a mark, CR ends") << "c.txt" << utf16 << two;
        QTest::newRow("empty lines kept inside") << "d.txt" << QByteArray("a\n\nb\n") << QStringList{"a", "", "b"};
        QTest::newRow("capital extension refused") << "e.TXT" << QByteArray("a\n") << QStringList{};
    }
    void plainText()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const CatalogueText read = readCatalogueFile(f.fileName(), passphrase);
        QCOMPARE(read.lines, lines);
        if (lines.isEmpty())
            QCOMPARE(read.error, CatalogueMessages::wrongFile());
    }

    void captions_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1") << 1 << "Εισαγωγή Αρχείου Προϊόντων - [ LUXOTTICA HELLAS ]";
        QTest::newRow("45 has no blank before ]") << 45 << "Εισαγωγή Αρχείου Προϊόντων - [ NATURE HELLAS]";
        QTest::newRow("51") << 51 << "Εισαγωγή Αρχείου Προϊόντων - [ SPEKTRA HELLAS]";
        QTest::newRow("80") << 80 << "Εισαγωγή Αρχείου Προϊόντων - [ BAUSCH + LOMB ]";
        QTest::newRow("unknown") << 42 << "Εισαγωγή Αρχείου Προϊόντων ";
    }
    void captions()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QCOMPARE(catalogueCaption(kind), caption);
        QCOMPARE(catalogueKinds().size(), 51);
    }

    // Every supplier item of the menu names a kind the window knows, and the window is there to open.
    void everyMenuItemHasItsKind()
    {
        QVERIFY(FormRegistry::global().has(QStringLiteral("TUlvarSkeletoiImportFromFile_Form")));
        QCOMPARE(menu::catalogueImports().size(), catalogueKinds().size());
        for (const menu::CatalogueImport &imp : menu::catalogueImports()) {
            const CatalogueKind *k = catalogueKind(imp.format);
            QVERIFY2(k, imp.item);
            QVERIFY2(QString::fromUtf8(k->supplier).contains(QString::fromUtf8(imp.label).left(4), Qt::CaseInsensitive), imp.item);
        }
    }
};

QTEST_GUILESS_MAIN(TestCatalogueCipher)
#include "tst_catalogue_cipher.moc"
