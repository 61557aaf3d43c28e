// The statement's XML file: against a golden file and xmllint with the filing format's schema,
// under a locale whose decimal separator is a comma; amounts with the user's separator,
// unsigned, with the warning for a negative "normal" row; the unticked sections left out; the
// file's name from digits only.
#include "core/model/session/Login.h"
#include "finance/model/MonthlyStatement.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include "tests/support/Fixtures.h"

using namespace kovira;
using namespace kovira::finance;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
// Amounts are written as text with a point, so a row such as 360.12 reaches Money without passing
// through a double or through the Greek locale's comma.
Money m(const char *t) { return Money::fromString(s(t)); }

// One statement with every section filled, shared by the tests below. Its values are tied to their
// expectations: the tax number, year and month give 123456789_2024_3.xml, and a changed amount no
// longer fits the golden file.
Statement sample()
{
    Statement st;
    st.id = 1;
    st.afm = s("123456789");
    st.year = 2024;
    st.month = 3;
    st.branch = s("0");
    st.revenuesAction = s("replace");
    st.expensesAction = s("incremental");
    st.cashRegistersAction = s("replace");
    // The 1500.50 here is the amount userSeparator looks for, as 1500,5 and as 1500.5. The second
    // row is negative but a "credit", which negativeWarning expects to pass without a warning.
    st.revenues = {{s("111111111"), m("1500.50"), m("360.12"), 2, s("normal"), {}, QDate(2024, 3, 31)},
                   {s("222222222"), m("-100"), m("-24"), 1, s("credit"), {}, QDate(2024, 3, 15)}};
    st.expenses = {{s("444444444"), m("200"), m("48"), 1, s("normal"), s("1"), QDate(2024, 3, 7)}};
    st.cashRegisters = {{s("0"), m("20"), m("4.80"), 0, {}, {}, QDate(2024, 3, 1)}};
    // Other expenses are a flag and a single row, not a list. sectionsLeftOut needs the section
    // present before it can show that unticking removes it.
    st.hasOtherExpenses = true;
    st.otherExpenses = {{}, m("15"), m("3.60"), 0, {}, {}, QDate(2024, 3, 31)};
    return st;
}
} // namespace

class TestMonthlyStatementXml : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A user whose decimal separator is a comma: the filing format takes it.
        QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
        // The C library keeps a numeric locale of its own, apart from QLocale's default, and
        // printf-style formatting follows this one.
        std::setlocale(LC_NUMERIC, "el_GR.UTF-8");
        // The tests that expect a comma prove nothing unless the default locale really has one, so
        // this is checked before they run.
        QCOMPARE(QLocale().decimalPoint(), s(","));
    }

    // Writes the sample to disk and compares it with the golden file, then lets xmllint judge the
    // same file against the schema. The comparison pins the exact output; the schema shows that
    // this output is acceptable at all.
    void golden()
    {
        QTemporaryDir dir;
        QString path, error;
        QVERIFY2(writeStatementXml(dir.path(), sample(), {}, &path, &error), qPrintable(error));
        QCOMPARE(path, dir.filePath(s("123456789_2024_3.xml")));
        QFile written(path), expected(kovira::test::fixture(QStringLiteral("finance/mhf_123456789_2024_3.xml")));
        QVERIFY(written.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        // A byte order mark gets a check of its own, ahead of the comparison, so that it fails
        // under its own line.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        // The comparison is on bytes, so indentation, line ends and the order of elements count
        // too.
        QCOMPARE(bytes, expected.readAll());
        const QString xmllint = QStandardPaths::findExecutable(s("xmllint"));
        // findExecutable returns an empty string when the tool is not found. The test then fails
        // instead of skipping, so the schema check cannot drop out unnoticed.
        if (xmllint.isEmpty())
            QFAIL("xmllint is missing: scripts/install-deps installs libxml2-utils");
        QProcess lint;
        lint.start(xmllint, {s("--noout"), s("--schema"), kovira::test::fixture(QStringLiteral("finance/mhf_filing.xsd")), path});
        // Also false when the process could not be started, so the exit code below belongs to a
        // finished run.
        QVERIFY(lint.waitForFinished());
        const QByteArray said = lint.readAllStandardError();
        QVERIFY2(lint.exitCode() == 0, said.constData());
        // xmllint gives its verdict on standard error, as the file's name followed by "validates".
        QVERIFY2(said.trimmed().endsWith("validates"), said.constData());
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("text");
        QTest::newRow("trailing zero dropped") << s("1500.50") << s(",") << s("1500,5");
        QTest::newRow("under a point") << s("1500.50") << s(".") << s("1500.5");
        QTest::newRow("whole") << s("1500") << s(",") << s("1500");
        QTest::newRow("negative unsigned") << s("-24.10") << s(",") << s("24,1");
        QTest::newRow("four decimals") << s("0.0125") << s(",") << s("0,0125");
        QTest::newRow("zero") << s("0") << s(",") << s("0");
        QTest::newRow("no grouping") << s("1234567.8") << s(",") << s("1234567,8");
    }
    void amounts()
    {
        QFETCH(QString, amount);
        QFETCH(QString, separator);
        // QTEST compares the result with the "text" column of the current row. The separator is a
        // string of one character, hence at(0).
        QTEST(xmlAmount(Money::fromString(amount), separator.at(0)), "text");
    }

    // The separator is the user's: the locale's, or the regional parameter that overrides it.
    void userSeparator()
    {
        QCOMPARE(statementDecimalSeparator(), QChar(u','));
        QVERIFY(QString::fromUtf8(statementXml(sample(), {})).contains(s("<amount>1500,5</amount>")));
        RegionalFormats &f = RegionalFormats::program();
        // The regional formats are one object for the whole program, so a copy is kept and put
        // back at the end.
        const RegionalFormats kept = f;
        f.decimalSeparator = u'.';
        // Set together with the decimal separator so that the two cannot be the same character.
        f.thousandSeparator = u',';
        QCOMPARE(statementDecimalSeparator(), QChar(u'.'));
        QVERIFY(QString::fromUtf8(statementXml(sample(), {})).contains(s("<amount>1500.5</amount>")));
        f = kept;
    }

    void sectionsLeftOut_data()
    {
        QTest::addColumn<int>("cleared"); // 0 revenues, 1 expenses, 2 retail, 3 other expenses
        QTest::addColumn<QString>("element");
        QTest::newRow("revenues") << 0 << s("<groupedRevenues");
        QTest::newRow("expenses") << 1 << s("<groupedExpenses");
        QTest::newRow("retail") << 2 << s("<groupedCashRegisters");
        QTest::newRow("other expenses") << 3 << s("<otherExpenses");
    }
    void sectionsLeftOut()
    {
        QFETCH(int, cleared);
        QFETCH(QString, element);
        StatementSections sections;
        // The order must follow the numbers of the "cleared" column: 2 clears cashRegisters, which
        // the row "retail" pairs with <groupedCashRegisters.
        bool *flags[] = {&sections.revenues, &sections.expenses, &sections.cashRegisters, &sections.otherExpenses};
        const QString all = QString::fromUtf8(statementXml(sample(), sections));
        // With all sections ticked the element must be there, or its absence below would prove
        // nothing.
        QVERIFY(all.contains(element));
        *flags[cleared] = false;
        const QString xml = QString::fromUtf8(statementXml(sample(), sections));
        QVERIFY(!xml.contains(element));
        for (const char *other : {"<groupedRevenues", "<groupedExpenses", "<groupedCashRegisters", "<otherExpenses"})
            if (s(other) != element)
                QVERIFY(xml.contains(s(other)));
    }

    void negativeWarning()
    {
        Statement st = sample();
        QVERIFY(negativeNormalRows(st, {}).isEmpty()); // a negative credit is what a credit is
        // The only expense is a "normal" row, so turning 200 into -200 makes it the one row to
        // warn about; the text must carry its tax number.
        st.expenses[0].amount = m("-200");
        const QStringList rows = negativeNormalRows(st, {});
        QCOMPARE(rows.size(), 1);
        QVERIFY(rows.first().contains(s("444444444")));
        StatementSections noExpenses;
        noExpenses.expenses = false;
        // The negative row is still in the statement, but a section that is not written gives no
        // warning.
        QVERIFY(negativeNormalRows(st, noExpenses).isEmpty());
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("afm");
        QTest::addColumn<QString>("name");
        QTest::newRow("digits") << s("123456789") << s("123456789_2024_3.xml");
        QTest::newRow("blanks around") << s(" 123456789 ") << s("123456789_2024_3.xml");
        QTest::newRow("a path") << s("../123") << QString();
        QTest::newRow("letters") << s("EL123456789") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void fileName()
    {
        QFETCH(QString, afm);
        QFETCH(QString, name);
        Statement st = sample();
        st.afm = afm;
        QString error;
        QCOMPARE(statementFileName(st, &error), name);
        // A refusal sets the error and a good name leaves it empty, so exactly one of the two is
        // filled.
        QCOMPARE(error.isEmpty(), !name.isEmpty());
        QTemporaryDir dir;
        QCOMPARE(writeStatementXml(dir.path(), st, {}, nullptr, &error), !name.isEmpty());
        // A refused name must leave the directory empty, and a good one leaves one file and no
        // temporary file beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), name.isEmpty() ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestMonthlyStatementXml)
#include "tst_monthly_statement_xml.moc"
