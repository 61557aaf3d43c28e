// The Opsys export reader: the number texts and the field lookup as tables of
// the file's cases, each under the C and the Greek locale; a two-job file read whole; the
// segment starts told apart; a bad value naming its line and leaving no jobs; the same file
// in Windows-1253 and in UTF-8 with a byte-order mark giving the same jobs.
#include "core/types/TextCodec.h"
#include "optics/model/OpsysFile.h"
#include "optics/procedures/OpsysImport.h"
#include "tests/optics/OpsysFixture.h"

#include <QLocale>
#include <QTest>

#include <clocale>

using namespace kovira;
using namespace kovira::optics;
using kovira::test::twoJobs;

namespace {

// Decodes a literal of this UTF-8 source. The Greek expectations need it, since a Latin-1 reading
// would turn each Greek letter into two wrong characters.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }
Money m(const char *text) { return Money::fromString(QString::fromLatin1(text)); }

// Runs `check` under the C locale and under the Greek one (Qt's default and the C library's
// numbers), where a reader that leant on the locale would read "," and "." differently.
template <typename F> void underBothLocales(F check)
{
    // The same check runs twice, and "C" and Greek disagree on exactly the two marks at stake: the
    // point is the decimal mark in the first and the comma in the second.
    for (const char *name : {"C", "el_GR.UTF-8"}) {
        // QLocale is given the name without its encoding: section() cuts "el_GR.UTF-8" at the
        // point to "el_GR", while "C" has no point and passes whole.
        QLocale::setDefault(QLocale(QString::fromLatin1(name).section(u'.', 0, 0)));
        // LC_NUMERIC is the category that strtod and printf take their decimal mark from, so the
        // other categories are left alone.
        std::setlocale(LC_NUMERIC, name);
        check();
    }
    // A failed QCOMPARE inside `check` returns from the lambda only, so these two lines still run
    // and the next test starts from C numbers.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace

class TestOpsysFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numbers_data()
    {
        // Picks the reader that numbers() calls. The `value` column is looked at only in rows
        // whose `ok` is true, so refused rows leave it empty.
        QTest::addColumn<QString>("kind"); // dioptres, tenths, whole
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("value");
        // The text carries no decimal mark: the last two of the four digits are hundredths, so
        // -0125 is -01.25.
        QTest::newRow("dioptres -0125") << "dioptres" << "-0125" << true << "-1.25";
        QTest::newRow("dioptres +0050") << "dioptres" << "+0050" << true << "0.5";
        QTest::newRow("dioptres -1075 over ten") << "dioptres" << "-1075" << true << "-10.75";
        // The sign's place may hold a digit instead. 00125 is still five characters and reads as
        // 001.25.
        QTest::newRow("dioptres unsigned five digits") << "dioptres" << "00125" << true << "1.25";
        QTest::newRow("dioptres spaces around") << "dioptres" << " -0125 " << true << "-1.25";
        QTest::newRow("dioptres empty") << "dioptres" << "" << false << "";
        QTest::newRow("dioptres with a comma") << "dioptres" << "-1,25" << false << "";
        QTest::newRow("dioptres with a point") << "dioptres" << "-1.25" << false << "";
        // Four characters are refused rather than padded, although -125 could be taken for -1.25.
        QTest::newRow("dioptres too short") << "dioptres" << "-125" << false << "";
        // Here the last of three digits is the tenth: 325 is 32.5, and 025 below is 2.5.
        QTest::newRow("tenths 325") << "tenths" << "325" << true << "32.5";
        QTest::newRow("tenths 180") << "tenths" << "180" << true << "18";
        QTest::newRow("tenths 025") << "tenths" << "025" << true << "2.5";
        QTest::newRow("tenths empty") << "tenths" << "" << false << "";
        QTest::newRow("tenths with a comma") << "tenths" << "32,5" << false << "";
        QTest::newRow("whole 090") << "whole" << "090" << true << "90";
        // Unlike the other two readers, an empty whole number is a value. Job 2 of the fixture
        // relies on it for its empty axis and diameter, while an empty sphere is an error.
        QTest::newRow("whole empty is 0") << "whole" << "" << true << "0";
        // The second character is the letter O, not a zero, so the text must be refused whole and
        // not read as 9.
        QTest::newRow("whole not a number") << "whole" << "9O" << false << "";
    }
    void numbers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, value);
        underBothLocales([&] {
            if (kind == QLatin1String("whole")) {
                const auto got = opsys::whole(text);
                QCOMPARE(got.has_value(), ok);
                // The line above has already tied has_value() to `ok`, so the optional is
                // dereferenced only when it holds a number.
                if (ok)
                    QCOMPARE(*got, value.toInt());
                // Leaves the lambda, not the test: underBothLocales goes on to the second locale.
                return;
            }
            const auto got = kind == QLatin1String("dioptres") ? opsys::dioptres(text) : opsys::tenths(text);
            QCOMPARE(got.has_value(), ok);
            if (ok)
                QCOMPARE(*got, Money::fromString(value));
        });
    }

    void fields_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("value");
        // The code is passed with its leading bar, and the value runs from the end of the code to
        // the next bar or the end of the line.
        QTest::newRow("to the next bar") << "SEGMENT1=|10-0125|11-0050" << "|10" << "-0125";
        QTest::newRow("the last field to the line's end") << "SEGMENT1=|10-0125|11-0050" << "|11" << "-0050";
        QTest::newRow("a repeated code takes the first") << "SEGMENT1=|10-0125|10-0300" << "|10" << "-0125";
        // The bar is part of the match, so the 10 directly after "=" is not found even though its
        // digits are there.
        QTest::newRow("right after = is not a field") << "SEGMENT1=10-0125|11-0050" << "|10" << "";
        QTest::newRow("missing") << "SEGMENT1=|11-0050" << "|12" << "";
        // An empty field and the missing one above give the same empty string. A caller of field()
        // can't tell them apart, so the number readers decide whether empty is allowed.
        QTest::newRow("empty value") << "SEGMENT1=|12|13025" << "|12" << "";
    }
    void fields()
    {
        QFETCH(QString, line);
        QFETCH(QString, code);
        QFETCH(QString, value);
        QCOMPARE(opsys::field(line, code), value);
    }

    void twoJobsReadWhole()
    {
        // The whole file is read under both locales too, so a number converted by some other route
        // than the three readers above would also show.
        underBothLocales([] {
            const opsys::ReadResult r = opsys::read(twoJobs());
            QVERIFY2(r.ok(), qPrintable(r.error));
            QCOMPARE(r.jobs.size(), 2);
            QCOMPARE(r.incomplete, 0);
            // Both are references into r.jobs, valid as long as `r` lives and its list isn't
            // changed.
            const opsys::Job &a = r.jobs.at(0), &b = r.jobs.at(1);
            QCOMPARE(a.line, 2);
            QCOMPARE(a.code, QStringLiteral("J-1001"));
            QCOMPARE(a.date, QDate(2021, 3, 15));
            QCOMPARE(a.right.sph, m("-1.25"));
            QCOMPARE(a.right.cyl, m("-0.5"));
            QCOMPARE(a.right.axis, 90);
            QCOMPARE(a.right.add, m("2.5"));
            QCOMPARE(a.right.diameter, 65);
            QCOMPARE(a.right.pd, m("32.5"));
            QCOMPARE(a.right.height, m("18"));
            QCOMPARE(a.left.sph, m("0.5"));
            QCOMPARE(a.left.axis, 180);
            QCOMPARE(a.left.diameter, 70);
            QCOMPARE(a.left.pd, m("31"));
            QCOMPARE(a.left.height, m("17.5"));
            QCOMPARE(a.lastName, s("Παπαδόπουλος"));
            QCOMPARE(a.firstName, s("Νίκος"));
            QCOMPARE(a.address, s("Οδός 1"));
            QCOMPARE(a.zipcode, QStringLiteral("10431"));
            QCOMPARE(a.city, s("Αθήνα"));
            QCOMPARE(a.phone1, QStringLiteral("2101234567"));
            QCOMPARE(a.phone2, QStringLiteral("6944000000"));
            const QString dashes(22, u'-');
            // Three blocks of six lines: right eye, left eye and frame, each a heading with 22
            // dashes and five texts. Empty texts keep their line, so the left eye's heading stays
            // the seventh line whatever the right eye holds, and the spaces around " κατεργασία "
            // are kept.
            QCOMPARE(a.info, QStringList({s("Δ.Ο ") + dashes, s("Φακός Α"), s(" κατεργασία "), {}, {}, {}, s("Α.Ο ") + dashes, s("Φακός Β"), {}, {},
                                          {}, s("τέλος"), s("ΣΤΟΙΧΕΙΑ ΣΚΕΛΕΤΟΥ ") + dashes, s("Σκελετός"), s("Μαύρο"), QStringLiteral("X"),
                                          QStringLiteral("Y"), QStringLiteral("Z")})
                                 .join(QStringLiteral("\r\n")));
            // Job 2 keeps nothing of job 1: its empty axis and diameter are 0, its missing
            // fields empty.
            QCOMPARE(b.code, QStringLiteral("J-1002"));
            QCOMPARE(b.date, QDate(2022, 1, 1));
            QCOMPARE(b.right.sph, m("2"));
            QCOMPARE(b.right.axis, 0);
            QCOMPARE(b.right.diameter, 0);
            QCOMPARE(b.left.axis, 45);
            QCOMPARE(b.lastName, s("Γεωργίου"));
            QVERIFY(b.address.isEmpty());
            QVERIFY(b.phone1.isEmpty());
            QVERIFY(b.info.contains(s("Κόκκινο")));
            QVERIFY(!b.info.contains(s("Φακός Α")));
        });
    }

    // "SEGMENT10=" and "SEGMENT12=" are not "SEGMENT1="; other segments and lines outside a
    // job are passed over; "SEGMENT99=9" does not close a job.
    void segmentStarts()
    {
        // Each line that must be passed over carries a value that would show if it were read:
        // -9999 before the job would give another sphere, and "oops" isn't a number, so taking
        // SEGMENT10 or SEGMENT12 for SEGMENT1 would end in an error.
        const opsys::ReadResult r = opsys::read(s("SEGMENT1=|10-9999\n"
                                                   "[A]\n"
                                                   "SEGMENT0=|1020230505\n"
                                                   "SEGMENT1=|10-0100|11-0000|12|13000|92\n"
                                                   "SEGMENT10=|10oops|04Frame\n"
                                                   "SEGMENT12=|10oops|04Name\n"
                                                   "SEGMENT11=|10garbage\n"
                                                   "SEGMENT99=9\n"
                                                   "SEGMENT99=99\n"));
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.jobs.size(), 1);
        QCOMPARE(r.jobs.at(0).right.sph, m("-1"));
        QCOMPARE(r.jobs.at(0).lastName, QStringLiteral("Name"));
        // The text gives one eye only. `read` must stay false for the other, which tells an eye
        // that was not given from one whose values are zero.
        QVERIFY(!r.jobs.at(0).left.read);
    }

    void incompleteJobs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<int>("incomplete");
        // Job A is counted as incomplete when [B] opens, and B when the text ends, which makes 2.
        QTest::newRow("no SEGMENT99=99 at all") << "[A]\nSEGMENT0=|1020230505\n[B]\nSEGMENT0=|1020230506\n" << 0 << 2;
        QTest::newRow("the second never closed") << "[A]\nSEGMENT99=99\n[B]\n" << 1 << 1;
        // Closing isn't enough: the job with empty brackets is closed but has no code, so it goes
        // to the incomplete count and only A becomes a job.
        QTest::newRow("a job without a code") << "[]\nSEGMENT99=99\n[A]\nSEGMENT99=99\n" << 1 << 1;
        // The second closing line finds no open job and must add to neither count.
        QTest::newRow("lines after SEGMENT99=99 import nothing") << "[A]\nSEGMENT99=99\nSEGMENT99=99\n\n" << 1 << 0;
        QTest::newRow("empty file") << "" << 0 << 0;
    }
    void incompleteJobs()
    {
        QFETCH(QString, text);
        QFETCH(int, jobs);
        QFETCH(int, incomplete);
        const opsys::ReadResult r = opsys::read(text);
        // Incomplete jobs are counted, not treated as an error, so the complete ones beside them
        // are kept.
        QVERIFY(r.ok());
        QCOMPARE(r.jobs.size(), jobs);
        QCOMPARE(r.incomplete, incomplete);
    }

    // A bad value anywhere names its line and leaves no job at all, job 1 included.
    void badValueNamesItsLine_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("named");
        QTest::newRow("sphere of job 2") << "|10+0200" << "|10+2,00" << 14 << "SPH";
        // An empty sphere stops the file, while an empty axis or diameter would have read as 0.
        QTest::newRow("empty sphere of job 2") << "|10+0200" << "|10" << 14 << "SPH";
        // After the code 10 the value 300 becomes 30, one digit short of the three that tenths
        // needs.
        QTest::newRow("distance of job 2") << "SEGMENT8=|10300" << "SEGMENT8=|1030" << 16 << "PD";
        // The good text shows that what follows the eight date digits is ignored: twoJobsReadWhole
        // gets 15 March 2021 despite the XYZ. The bad one has letters in the month's place.
        QTest::newRow("date of job 1") << "|1020210315XYZ" << "|102021AB15" << 3 << s("ημερομηνία");
        QTest::newRow("axis of job 1") << "|12090" << "|12x90" << 4 << "AXIS";
    }
    void badValueNamesItsLine()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, line);
        QFETCH(QString, named);
        QString text = twoJobs();
        // Guards the table against the fixture: if `from` were no longer in it, indexOf would give
        // -1 and the case would test nothing.
        QVERIFY(text.contains(from));
        // Replaces the first occurrence by position. Replacing by text would change each match and
        // could move the first error to another line.
        text.replace(text.indexOf(from), from.size(), to);
        const opsys::ReadResult r = opsys::read(text);
        QVERIFY(!r.ok());
        QCOMPARE(r.errorLine, line);
        // Three of the cases break job 2, when job 1 has already been read, so this shows that the
        // result is all or nothing.
        QVERIFY(r.jobs.isEmpty());
        QVERIFY2(r.error.contains(QStringLiteral("Γραμμή %1").arg(line)) && r.error.contains(named), qPrintable(r.error));
    }

    // The file's bytes: Windows-1253 by default, UTF-8 or UTF-16 by their byte-order marks.
    void encodings()
    {
        const QString text = twoJobs();
        const QByteArray cp1253 = TextCodec::encode(text, Codepage::Windows1253);
        // EF BB BF is the UTF-8 byte-order mark. The comparison with `text` below also proves that
        // decodeFile drops it.
        const QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        QByteArray utf16("\xFF\xFE");
        // FF FE marks little-endian UTF-16. The string's code units are copied as they lie in
        // memory, which agrees with the mark on a little-endian machine; each unit is two bytes,
        // hence size() * 2.
        utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        for (const QByteArray &bytes : {cp1253, utf8, utf16})
            QCOMPARE(opsys::decodeFile(bytes), text);
        const opsys::ReadResult a = opsys::read(opsys::decodeFile(cp1253)), b = opsys::read(opsys::decodeFile(utf8));
        // The counts are checked before the loop because at() with an index past the end asserts
        // and would end the whole test program.
        QCOMPARE(a.jobs.size(), 2);
        QCOMPARE(b.jobs.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(a.jobs.at(i).lastName, b.jobs.at(i).lastName);
            QCOMPARE(a.jobs.at(i).info, b.jobs.at(i).info);
            QCOMPARE(a.jobs.at(i).right.sph, b.jobs.at(i).right.sph);
            QCOMPARE(opsysJobValues(a.jobs.at(i)), opsysJobValues(b.jobs.at(i)));
        }
    }
};

// Nothing here needs a window, so the test runs on a QCoreApplication without a display.
QTEST_GUILESS_MAIN(TestOpsysFile)
#include "tst_opsys_file.moc"
