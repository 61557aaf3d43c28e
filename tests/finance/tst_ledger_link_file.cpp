// The ledger-link file writer: every Greek letter in both code pages against byte fixtures,
// CR LF, an empty export, the dated name, characters a page lacks, a failure half-way that
// leaves nothing under the final name (nor spoils the file already there), and the layout
// of a line from its fields.
#include "core/types/Money.h"
#include "finance/model/LedgerLinkFile.h"
#include "finance/procedures/LedgerLink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>
#include "tests/support/Fixtures.h"

using namespace kovira;
using namespace kovira::finance;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
const QStringList greek{s("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ"), s("αβγδεζηθικλμνξοπρσςτυφχψω"), s("άέήίόύώϊϋΆΈΉΊΌΎΏΪΫ"), s("Latin 0123456789;.,-/")};
} // namespace

class TestLedgerLinkFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codePages_data()
    {
        QTest::addColumn<QString>("exportTo");
        QTest::addColumn<QString>("fixture");
        QTest::newRow("DOS") << s("DOS") << s("link_greek_cp737.bin");
        QTest::newRow("WINDOWS") << s("WINDOWS") << s("link_greek_cp1253.bin");
    }
    void codePages()
    {
        QFETCH(QString, exportTo);
        QFETCH(QString, fixture);
        QTemporaryDir dir;
        QString path, error;
        int progress = -1;
        QVERIFY2(writeLinkFile(dir.path(), s("GLExportCustomers.txt"), greek, linkCodepage(exportTo), [&](int n) { progress = n; }, &path, &error),
                 qPrintable(error));
        QCOMPARE(readAll(path), readAll(kovira::test::fixture(QStringLiteral("finance/")) + fixture));
        QCOMPARE(progress, int(greek.size()));
    }

    void missingCharacters_data()
    {
        QTest::addColumn<QString>("exportTo");
        QTest::addColumn<QByteArray>("bytes");
        // CP737 lacks the dialytika with accent and the euro; neither page has Cyrillic.
        QTest::newRow("DOS") << s("DOS") << QByteArray("A??\x98?\r\n");
        QTest::newRow("WINDOWS") << s("WINDOWS") << QByteArray("A\xC0\x80\xE1?\r\n");
    }
    void missingCharacters()
    {
        QFETCH(QString, exportTo);
        QTEST(linkFileBytes({s("Aΐ€αж")}, linkCodepage(exportTo)), "bytes");
    }

    // Lines written a buffer at a time give the bytes of each line encoded alone, whatever
    // needs composing (a letter typed as base + accent, the Greek ano teleia, a character
    // outside the BMP) and wherever it falls against the buffer's end.
    void composedAcrossTheBuffer_data()
    {
        QTest::addColumn<QString>("odd");
        QTest::addColumn<QByteArray>("cp737");
        QTest::newRow("accent typed apart") << s("ο\u0301μως") << QByteArray("\xE6\xA3\xE0\xAA");
        QTest::newRow("ano teleia") << s("α\u0387β") << QByteArray("\x98\xFA\x99");
        QTest::newRow("outside the BMP") << s("x\U0001F600y") << QByteArray("x?y");
        QTest::newRow("plain") << s("Ωω") << QByteArray("\x97\xE0");
    }
    void composedAcrossTheBuffer()
    {
        QFETCH(QString, odd);
        QFETCH(QByteArray, cp737);
        QStringList lines;
        QByteArray expected;
        // Lines of 64 bytes with CR LF, so the writer's 256 KiB buffer fills after every
        // 4,096th line: the odd text stands in the lines on both sides of it and elsewhere.
        for (int i = 0; i < 12000; ++i) {
            const QByteArray number = QByteArray::number(i).rightJustified(6, '0');
            const bool withOdd = i % 7 == 0 || i % 4096 == 0 || i % 4096 == 4095;
            const int fill = 62 - 11 - (withOdd ? int(cp737.size()) : 0);
            lines << QString::fromLatin1(number) + s(";ΤΔΑ;") + (withOdd ? odd : QString()) + QString(fill, u'Ζ');
            expected += number + ";\x92\x83\x80;" + (withOdd ? cp737 : QByteArray()) + QByteArray(fill, '\x85') + "\r\n";
        }
        QTemporaryDir dir;
        QString path, error;
        QVERIFY2(writeLinkFile(dir.path(), s("GLExport.txt"), lines, Codepage::CP737, {}, &path, &error), qPrintable(error));
        const QByteArray file = readAll(path);
        QCOMPARE(file.size(), expected.size());
        QCOMPARE(file, expected);
        QCOMPARE(linkFileBytes(lines, Codepage::CP737), expected);
    }

    void emptyExport()
    {
        QTemporaryDir dir;
        QString path, error;
        QVERIFY(writeLinkFile(dir.path(), s("GLExportSuppliers.txt"), {}, Codepage::CP737, {}, &path, &error));
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFile(path).size(), 0);
    }

    void replacesAndNames()
    {
        const QString name = datedLinkFileName(s("GLExport"), QDate(2024, 3, 1), QDate(2024, 3, 31));
        QCOMPARE(name, s("GLExport01032024_31032024.txt"));
        QCOMPARE(datedLinkFileName(s("GLExportEsodaEksoda"), QDate(2025, 12, 1), QDate(2026, 1, 5)), s("GLExportEsodaEksoda01122025_05012026.txt"));
        QTemporaryDir dir;
        QString path, error;
        QVERIFY(writeLinkFile(dir.path(), name, {s("πρώτη"), s("δεύτερη")}, Codepage::Windows1253, {}, &path, &error));
        QVERIFY(writeLinkFile(dir.path(), name, {s("τρίτη")}, Codepage::Windows1253, {}, &path, &error));
        QCOMPARE(readAll(path), TextCodec::encode(s("τρίτη"), Codepage::Windows1253) + "\r\n");
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{name});
        QVERIFY(!writeLinkFile(dir.path(), s("../x.txt"), {}, Codepage::CP737, {}, &path, &error));
    }

    // The file system refuses the file past 64 KiB: the export fails, and neither a cut file
    // under the final name nor a temporary one is left; the earlier file stays as it was.
    void failureHalfWay()
    {
        QTemporaryDir dir;
        const QString name = s("GLExport01032024_31032024.txt");
        QString path, error;
        QVERIFY(writeLinkFile(dir.path(), name, {s("παλιό")}, Codepage::CP737, {}, &path, &error));
        const QByteArray old = readAll(path);
        QStringList lines;
        for (int i = 0; i < 20000; ++i)
            lines << s("%1;01/03/2024;ΤΔΑ %1;30.00.%1;Πελάτης λιανικής;100,00;0,00").arg(i);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        rlimit small = saved;
        small.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        int progress = 0;
        const bool ok = writeLinkFile(dir.path(), name, lines, Codepage::CP737, [&](int n) { progress = n; }, nullptr, &error);
        setrlimit(RLIMIT_FSIZE, &saved);
        QVERIFY(!ok);
        QVERIFY(!error.isEmpty());
        QCOMPARE(readAll(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
        Q_UNUSED(progress);
    }

    void lineLayout_data()
    {
        QTest::addColumn<QString>("spec"); // field:width:align:pad:format:separator, rows by '|'
        QTest::addColumn<QString>("line");
        QTest::newRow("separated") << s("date::L: :dd/MM/yyyy:;|Name::L:::;|Xrewsh::L::,:") << s("05/03/2024;Παπαδόπουλος Νίκος;1234,50");
        QTest::newRow("fixed widths") << s("GLCode:8:L: :::|Xrewsh:10:R:0:.:") << s("30.00.01") + s("0001234.50");
        QTest::newRow("cut to width") << s("Name:5:L: :::") << s("Παπαδ");
        QTest::newRow("other date format") << s("date::L: :yyyyMMdd:") << s("20240305");
        QTest::newRow("line end in a value") << s("VoucherNumber::L: :::") << s("Α 12");
    }
    void lineLayout()
    {
        QFETCH(QString, spec);
        QList<LayoutField> layout;
        for (const QString &row : spec.split(u'|')) {
            const QStringList p = row.split(u':');
            LayoutField f;
            f.field = p.value(0);
            f.width = p.value(1).toInt();
            f.align = p.value(2).isEmpty() ? u'L' : p.value(2).at(0);
            f.pad = p.value(3).isEmpty() ? u' ' : p.value(3).at(0);
            f.format = p.value(4);
            f.separator = p.value(5);
            layout << f;
        }
        const QVariantMap row{{s("date"), QDate(2024, 3, 5)},
                              {s("Name"), s("Παπαδόπουλος Νίκος")},
                              {s("GLCode"), s("30.00.01")},
                              {s("VoucherNumber"), s("Α\n12")},
                              {s("Xrewsh"), QVariant::fromValue(Money::fromString(s("1234.5")))}};
        QTEST(layoutLine(layout, row), "line");
    }
};

QTEST_GUILESS_MAIN(TestLedgerLinkFile)
#include "tst_ledger_link_file.moc"
