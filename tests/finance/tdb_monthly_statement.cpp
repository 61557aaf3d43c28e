// The monthly summary statement computed from a small month of documents: per party and
// merged by VAT number, a period without documents, no period (the statement's month), one
// storage, a negative multiplier, manual values, parties outside the obligation, edit copies,
// a locked statement, and two companies sharing the one list of statements, each computed
// from its own documents only. The month's XML file, written by the program, is read back by
// xmllint against the filing format's schema and by a stream reader against hand sums.
#include "database/DbError.h"
#include "database/Procedure.h"
#include "finance/model/MonthlyStatement.h"
#include "finance/procedures/MonthlyStatement.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

using namespace kovira;
using namespace kovira::finance;

namespace {
// Turns a UTF-8 literal into a QString. The SQL, the bind names and the Greek texts all pass
// through it, so this source has to stay saved as UTF-8.
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Builds one database in initTestCase and runs the statement procedures over it, comparing what
// loadStatement or the written file gives back with sums worked out by hand. The slots share that
// database and the two statements, and nothing is rolled back between them. A test therefore
// computes the shared statement it reads, or inserts one of its own, before it checks. A document
// added in initTestCase changes the expected rows of several tests at once.
class TestMonthlyStatement : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    test::CompanyFixture m_a, m_b;
    // Ids of the two statements made in initTestCase. compute, twoCompanies and the XML test
    // recompute the first one, so its rows are those of the latest run.
    qint64 m_statementA = 0, m_statementB = 0;

    Database &db() { return m_tdb->db(); }

    // Makes a document code and returns its id. The type picks the statement section: 1 revenues,
    // 3 expenses, 4 retail, 5 other expenses. The value multiplies a document's sums, so -1 turns
    // 10.00 into -10.00, and the note is carried into the statement row.
    qint64 code(qint64 company, int type, int value, int count, const char *note)
    {
        return db().scalar(s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, vouchercode_description,"
                             " VoucherCode_MHFType, VoucherCode_MHFValue, VoucherCode_MHFCount, VoucherCode_MHFNote)"
                             " VALUES (:c, 1, 'Κ', 'Κωδικός', :t, :v, :n, :note) RETURNING vouchercode_id"),
                           {{s("c"), company}, {s("t"), type}, {s("v"), value}, {s("n"), count}, {s("note"), s(note)}})
            .toLongLong();
    }
    // Makes a party of type 1 (customer here) or 2 (supplier here) and returns its id. Without a
    // flag the column is stored as NULL, which the expected rows treat like 0: the party counts as
    // within the obligation.
    qint64 party(qint64 company, int type, const char *afm, QVariant flag = {})
    {
        return db().scalar(s("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Lastname, Customer_AFM, Customer_MHF)"
                             " VALUES (:c, :t, 'Συναλλασσόμενος', :a, :f) RETURNING Customer_id"),
                           {{s("c"), company}, {s("t"), type}, {s("a"), s(afm)}, {s("f"), flag}})
            .toLongLong();
    }
    // Inserts one 2026 document, in March unless told otherwise. A manual net value also switches
    // voucher_manualUse on, so give the manual VAT with it or that column stays NULL. myMode 1
    // marks an edit copy, which the statement must leave out.
    void doc(qint64 company, qint64 code, qint64 party, qint64 storage, int day, const char *net, const char *vat, int myMode = 0,
             const char *manualNet = nullptr, const char *manualVat = nullptr, int month = 3)
    {
        db().exec(s("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_Customer_ID, voucher_shopstorage_id, voucher_date,"
                    " voucher_netvalue, voucher_vatvalue, Voucher_myMode, voucher_manualUse, voucher_manualNetValue, voucher_manualVatValue)"
                    " VALUES (:c, :code, :p, :st, :d, :n, :v, :mode, :mu, :mn, :mv)"),
                  {{s("c"), company},
                   {s("code"), code},
                   {s("p"), party},
                   {s("st"), storage},
                   {s("d"), QDate(2026, month, day)},
                   {s("n"), Money::fromString(s(net)).toVariant()},
                   {s("v"), Money::fromString(s(vat)).toVariant()},
                   {s("mode"), myMode},
                   {s("mu"), manualNet ? 1 : 0},
                   {s("mn"), manualNet ? Money::fromString(s(manualNet)).toVariant() : QVariant()},
                   {s("mv"), manualVat ? Money::fromString(s(manualVat)).toVariant() : QVariant()}});
    }
    // Adds an empty statement for March 2026 and returns its id. The row names no company: whose
    // documents fill it is settled by the user passed to computeStatement.
    qint64 statement(const char *afm, bool locked = false)
    {
        return db().scalar(s("INSERT INTO MHF (MHF_afm, MHF_Year, MHF_Month, MHF_Branch, MHF_Locked) VALUES (:a, 2026, 3, '0', :l) RETURNING MHF_id"),
                           {{s("a"), s(afm)}, {s("l"), locked ? 1 : 0}})
            .toLongLong();
    }

    // Flattens rows into strings such as "111111111|140.00|33.60|2|normal|2026-03-15", so a failed
    // comparison shows the whole row. One row type serves the four sections, and the two switches
    // add the fields that only some of them have. Row order is kept, so the expected lists also
    // fix the order in which loadStatement returns rows.
    static QStringList texts(const QList<StatementRow> &rows, bool invoices, bool nonObl)
    {
        QStringList out;
        for (const StatementRow &r : rows) {
            QStringList f{r.afm, r.amount.toString(2), r.tax.toString(2)};
            if (invoices)
                f << QString::number(r.invoices) << r.note;
            if (nonObl)
                f << r.nonObl;
            // The date comes last in each section, after the optional fields.
            f << r.date.toString(s("yyyy-MM-dd"));
            out << f.join(u'|');
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Must come first: db() dereferences this pointer, and the inserts below go through it.
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(db(), s("Άλφα"), s("A"));
        m_b = test::makeCompany(db(), s("Βήτα"), s("B"));
        const qint64 invoice = code(m_a.company, 1, 1, 1, "normal");
        // Multiplier and count are both -1, yet the expected row reads "-10.00|-2.40|1|credit":
        // the sums carry the sign, the number of invoices does not.
        const qint64 credit = code(m_a.company, 1, -1, -1, "credit");
        const qint64 purchase = code(m_a.company, 3, 1, 1, "normal");
        const qint64 retail = code(m_a.company, 4, 1, 1, "normal");
        const qint64 expense = code(m_a.company, 5, 1, 1, "normal");
        const qint64 outside = code(m_a.company, 2, 1, 1, "normal"); // a section the statement does not know
        // c1 and c2 are two customers with one VAT number, one flagged 0 and the other NULL. They
        // give two rows per party and a single row when merged.
        const qint64 c1 = party(m_a.company, 1, "111111111", 0);
        const qint64 c2 = party(m_a.company, 1, "111111111");
        // Flagged 1, outside the obligation. Such a customer gets no revenue row at all, whereas
        // the supplier flagged the same way below stays in the expenses with nonObl 1.
        const qint64 c3 = party(m_a.company, 1, "333333333", 1);
        const qint64 s1 = party(m_a.company, 2, "444444444");
        const qint64 s2 = party(m_a.company, 2, "555555555", 1);
        // With the manual document of the 15th this makes c1's normal row: 100 + 40 = 140 net, 24
        // + 9.60 = 33.60 VAT, two invoices, dated by the later one.
        doc(m_a.company, invoice, c1, m_a.storage1, 5, "100", "24");
        doc(m_a.company, invoice, c2, m_a.storage1, 10, "50", "12");
        doc(m_a.company, credit, c1, m_a.storage1, 12, "10", "2.40");
        // Dated the 6th, inside the March periods tested, so a lost check of the customer's flag
        // would show as an extra 70.00 row.
        doc(m_a.company, invoice, c3, m_a.storage1, 6, "70", "16.80");
        // An edit copy with a large sum: were it counted, c1's 140.00 would become 1139.00.
        doc(m_a.company, invoice, c1, m_a.storage1, 20, "999", "239.76", 1);
        // The manual 40 and 9.60 take the place of 500 and 120. Using the ordinary values would
        // give c1 600.00 instead of 140.00.
        doc(m_a.company, invoice, c1, m_a.storage1, 15, "500", "120", 0, "40", "9.60");
        doc(m_a.company, outside, c1, m_a.storage1, 16, "11", "2.64");
        doc(m_a.company, purchase, s1, m_a.storage1, 7, "200", "48");
        doc(m_a.company, purchase, s1, m_a.storage1, 8, "888", "213.12", 1);
        // Falls on the last day of the "period up to the 9th" case, so that case also proves the
        // end date is included.
        doc(m_a.company, purchase, s2, m_a.storage1, 9, "30", "7.20");
        // Retail sales are the sole documents in the second storage, which is why the "one
        // storage" case finds nothing for the other three sections.
        doc(m_a.company, retail, c1, m_a.storage2, 11, "20", "4.80");
        doc(m_a.company, retail, c2, m_a.storage2, 21, "5", "1.20", 1);
        // Same supplier as the purchases, but the code's type sends it to the other expenses. The
        // section follows the code, not the party.
        doc(m_a.company, expense, s1, m_a.storage1, 13, "15", "3.60");
        // The month before: outside the statement's month, so never in a run without dates.
        doc(m_a.company, invoice, c1, m_a.storage1, 20, "300", "72", 0, nullptr, nullptr, 2);
        // Retail of the month before: if it slipped in, the March retail sum would read 28.00
        // instead of 20.00.
        doc(m_a.company, retail, c1, m_a.storage2, 27, "8", "1.92", 0, nullptr, nullptr, 2);
        // The other company: same VAT numbers, its own documents.
        const qint64 invoiceB = code(m_b.company, 1, 1, 1, "normal");
        const qint64 purchaseB = code(m_b.company, 3, 1, 1, "normal");
        // Shares a VAT number with c1 and c2 on purpose. If companies were mixed, the first
        // company's merged row would be 890.00 rather than 190.00.
        doc(m_b.company, invoiceB, party(m_b.company, 1, "111111111"), m_b.storage1, 14, "700", "168");
        doc(m_b.company, purchaseB, party(m_b.company, 2, "444444444"), m_b.storage1, 14, "300", "72");
        // This VAT number belongs to none of the parties, so where it appears in an expected row,
        // that row is the filler of a section without documents.
        m_statementA = statement("999999999");
        m_statementB = statement("888888888");
    }

    void compute_data()
    {
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<int>("storage"); // 0 every storage, 2 the second
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("revenues");
        QTest::addColumn<QStringList>("expenses");
        QTest::addColumn<QStringList>("retail");
        QTest::addColumn<QStringList>("other");
        // Both purchases fall between the 7th and the 9th, so the cases whose period covers those
        // days share this list. The field before the date is nonObl: 0 for the first supplier, 1
        // for the flagged one.
        const QStringList expensesMarch{s("444444444|200.00|48.00|1|normal|0|2026-03-07"), s("555555555|30.00|7.20|1|normal|1|2026-03-09")};
        // Shows the three date rules: a revenue or expense row takes its latest document's date,
        // retail takes the first day of the period, and other expenses take the last.
        QTest::newRow("per party") << false << 0 << QDate(2026, 3, 1) << QDate(2026, 3, 31)
                                   << QStringList{s("111111111|-10.00|-2.40|1|credit|2026-03-12"), s("111111111|140.00|33.60|2|normal|2026-03-15"),
                                                  s("111111111|50.00|12.00|1|normal|2026-03-10")}
                                   << expensesMarch << QStringList{s("0|20.00|4.80|2026-03-01")} << QStringList{s("|15.00|3.60|2026-03-31")};
        // c1 and c2 become one row: 140 + 50 = 190.00, 33.60 + 12 = 45.60, 2 + 1 = 3 invoices,
        // latest date the 15th. The credit note keeps its own row even for the same VAT number.
        QTest::newRow("merged by VAT number")
            << true << 0 << QDate(2026, 3, 1) << QDate(2026, 3, 31)
            << QStringList{s("111111111|-10.00|-2.40|1|credit|2026-03-12"), s("111111111|190.00|45.60|3|normal|2026-03-15")} << expensesMarch
            << QStringList{s("0|20.00|4.80|2026-03-01")} << QStringList{s("|15.00|3.60|2026-03-31")};
        // A section without documents is not left empty. Revenues and expenses get a zero row
        // under the statement's own VAT number with one invoice, and retail and other expenses get
        // a zero row too.
        QTest::newRow("empty period") << false << 0 << QDate(2026, 4, 1) << QDate(2026, 4, 30)
                                      << QStringList{s("999999999|0.00|0.00|1|normal|2026-04-30")}
                                      << QStringList{s("999999999|0.00|0.00|1|normal|0|2026-04-30")} << QStringList{s("0|0.00|0.00|2026-04-01")}
                                      << QStringList{s("|0.00|0.00|2026-04-30")};
        // No period is the statement's month (March), not every date: February stays out.
        QTest::newRow("no period: the statement's month")
            << false << 0 << QDate() << QDate()
            << QStringList{s("111111111|-10.00|-2.40|1|credit|2026-03-12"), s("111111111|140.00|33.60|2|normal|2026-03-15"),
                           s("111111111|50.00|12.00|1|normal|2026-03-10")}
            << expensesMarch << QStringList{s("0|20.00|4.80|2026-03-01")} << QStringList{s("|15.00|3.60|2026-03-31")};
        // Starts on the day of c2's invoice, which is still counted, so the start date is
        // inclusive. c1 keeps just the manual 40.00, since the 100.00 of the 5th is out, and both
        // purchases fall away.
        QTest::newRow("only a start: to the month's end")
            << false << 0 << QDate(2026, 3, 10) << QDate()
            << QStringList{s("111111111|-10.00|-2.40|1|credit|2026-03-12"), s("111111111|40.00|9.60|1|normal|2026-03-15"),
                           s("111111111|50.00|12.00|1|normal|2026-03-10")}
            << QStringList{s("999999999|0.00|0.00|1|normal|0|2026-03-31")} << QStringList{s("0|20.00|4.80|2026-03-10")}
            << QStringList{s("|15.00|3.60|2026-03-31")};
        QTest::newRow("one storage") << false << 2 << QDate(2026, 3, 1) << QDate(2026, 3, 31)
                                     << QStringList{s("999999999|0.00|0.00|1|normal|2026-03-31")}
                                     << QStringList{s("999999999|0.00|0.00|1|normal|0|2026-03-31")} << QStringList{s("0|20.00|4.80|2026-03-01")}
                                     << QStringList{s("|0.00|0.00|2026-03-31")};
        // Of c1's documents only the 100.00 of the 5th is in range. The zero rows follow the
        // period asked for, not the month: other expenses are dated the 9th, not the 31st.
        QTest::newRow("period up to the 9th") << false << 0 << QDate(2026, 3, 1) << QDate(2026, 3, 9)
                                              << QStringList{s("111111111|100.00|24.00|1|normal|2026-03-05")} << expensesMarch
                                              << QStringList{s("0|0.00|0.00|2026-03-01")} << QStringList{s("|0.00|0.00|2026-03-09")};
    }
    void compute()
    {
        QFETCH(bool, grouped);
        QFETCH(int, storage);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // Each data row recomputes the same statement, so a run has to replace the rows of the one
        // before; leftovers would show up in the exact lists below. Storage 0 means no limit by
        // storage, and the result 1 means the statement was computed.
        QCOMPARE(computeStatement(db(), m_a.user, from, to, storage == 2 ? m_a.storage2 : 0, m_statementA, grouped), 1);
        const Statement st = loadStatement(db(), m_statementA);
        QTEST(texts(st.revenues, true, false), "revenues");
        QTEST(texts(st.expenses, true, true), "expenses");
        QTEST(texts(st.cashRegisters, false, false), "retail");
        // Holds for the empty cases as well, because a computed statement gets its other expenses
        // row even when the sums are zero.
        QVERIFY(st.hasOtherExpenses);
        // This section is a single row, not a list, so it is wrapped in one to go through the same
        // formatting.
        QTEST(texts({st.otherExpenses}, false, false), "other");
    }

    // Each company's statement from its own documents; both stay in the one list.
    void twoCompanies()
    {
        // The second company is computed first and read only after the first company's run, so the
        // checks also show that a later run leaves the other statement's rows alone.
        QCOMPARE(computeStatement(db(), m_b.user, QDate(2026, 3, 1), QDate(2026, 3, 31), 0, m_statementB, false), 1);
        QCOMPARE(computeStatement(db(), m_a.user, QDate(2026, 3, 1), QDate(2026, 3, 31), 0, m_statementA, true), 1);
        const Statement b = loadStatement(db(), m_statementB);
        QCOMPARE(texts(b.revenues, true, false), QStringList{s("111111111|700.00|168.00|1|normal|2026-03-14")});
        QCOMPARE(texts(b.expenses, true, true), QStringList{s("444444444|300.00|72.00|1|normal|0|2026-03-14")});
        QCOMPARE(texts(b.cashRegisters, false, false), QStringList{s("0|0.00|0.00|2026-03-01")});
        const Statement a = loadStatement(db(), m_statementA);
        QCOMPARE(a.revenues.size(), 2);
        // The credit note's row comes first, so index 1 is the merged row of normal invoices: 100
        // + 40 + 50, with nothing of the other company's 700.
        QCOMPARE(a.revenues.at(1).amount.toString(2), s("190.00"));
        QCOMPARE(db().scalar(s("SELECT COUNT(*) FROM MHF WHERE MHF_id IN (:a, :b)"), {{s("a"), m_statementA}, {s("b"), m_statementB}}).toInt(), 2);
    }

    // The company is the acting user's: another company or its storage is refused, nothing written.
    void foreignCompanyRefused_data()
    {
        QTest::addColumn<bool>("byStorage");
        QTest::newRow("company") << false;
        QTest::newRow("storage") << true;
    }
    // Asks as the first company's user for the second company's data, once by naming the company
    // and once by giving only its storage. Both ways must raise DbError.
    void foreignCompanyRefused()
    {
        QFETCH(bool, byStorage);
        // Counted over the whole table, not one statement, so a row added under any statement id
        // would change the number.
        const int before = db().scalar(s("SELECT COUNT(*) FROM MHFGroupedRevenues")).toInt();
        try {
            if (byStorage)
                proc::Report_MHF(db(), {.User_id = m_a.user, .Storage_ID = m_b.storage1, .MHF_id = m_statementB, .Type = 1});
            else
                proc::Report_MHF(db(), {.User_id = m_a.user, .Company_id = m_b.company, .MHF_id = m_statementB, .Type = 1});
            QFAIL("the other company was accepted");
        } catch (const DbError &) {
        }
        QCOMPARE(db().scalar(s("SELECT COUNT(*) FROM MHFGroupedRevenues")).toInt(), before);
    }

    // A statement without a valid month and no period: refused with a message, nothing run
    // over every date, nothing written.
    void noMonthNoPeriodRefused()
    {
        // Month 13 makes the statement's own month unusable, so there is nothing to fall back on
        // when no dates are given.
        const qint64 odd = db().scalar(s("INSERT INTO MHF (MHF_afm, MHF_Year, MHF_Month, MHF_Branch, MHF_Locked) VALUES ('555555555', 2026, 13, '0', 0)"
                                         " RETURNING MHF_id"))
                               .toLongLong();
        try {
            computeStatement(db(), m_a.user, QDate(), QDate(), 0, odd, false);
            QFAIL("a statement without a month ran without a period");
        } catch (const DbError &e) {
            // Checks the wording, which speaks of a date range, so that a DbError raised for some
            // other reason does not pass as this refusal.
            QVERIFY2(e.message().contains(s("εύρος ημερομηνιών")), qPrintable(e.message()));
        }
        const Statement st = loadStatement(db(), odd);
        // No rows at all, which differs from a computed period without documents: that one would
        // have left zero rows in each section.
        QVERIFY(st.revenues.isEmpty() && st.expenses.isEmpty() && st.cashRegisters.isEmpty() && !st.hasOtherExpenses);
        // The same statement computes once dates are given, so the invalid month matters only when
        // the period has to be taken from it.
        QCOMPARE(computeStatement(db(), m_a.user, QDate(2026, 3, 1), QDate(2026, 3, 31), 0, odd, false), 1);
    }

    // The month's file as the program writes it (no period given, merged by VAT number, with
    // a credit note and retail sales), under a user whose decimal separator is a comma: read
    // back by xmllint against the filing format's schema and by a stream reader, element by
    // element, against the month's hand sums.
    void xmlOfTheMonthReadBack()
    {
        QCOMPARE(computeStatement(db(), m_a.user, QDate(), QDate(), 0, m_statementA, true), 1);
        // Gives one section a different action, so the file must show "incremental" for expenses
        // while revenues and retail still say "replace". A single action written for all sections
        // would fail.
        db().exec(s("UPDATE MHF SET MHFGroupedExpenses_Action = 'incremental' WHERE MHF_id = :m"), {{s("m"), m_statementA}});
        // A default-constructed QLocale copies the current default, kept here so that it can be
        // put back after the file is written.
        const QLocale kept;
        QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
        QTemporaryDir dir;
        QString path, error;
        // The result is held in a variable and checked after the locale is restored. A failing
        // QVERIFY2 returns from the function at once and would leave the Greek locale set for the
        // tests that follow.
        const bool written = writeStatementXml(dir.path(), loadStatement(db(), m_statementA), {}, &path, &error);
        QLocale::setDefault(kept);
        QVERIFY2(written, qPrintable(error));
        // The name is built from VAT number, year and month, with the month not padded to two
        // digits.
        QCOMPARE(QFileInfo(path).fileName(), s("999999999_2026_3.xml"));

        const QString xmllint = QStandardPaths::findExecutable(s("xmllint"));
        // A missing tool fails the test instead of skipping it, so the schema check cannot drop
        // out unnoticed.
        if (xmllint.isEmpty())
            QFAIL("xmllint is missing: scripts/install-deps installs libxml2-utils");
        QProcess lint;
        lint.start(xmllint, {s("--noout"), s("--schema"), test::fixture(s("finance/mhf_filing.xsd")), path});
        QVERIFY(lint.waitForFinished());
        // xmllint reports its verdict on standard error, for success as well: a valid file ends
        // with "validates". The text also serves as the failure message.
        const QByteArray said = lint.readAllStandardError();
        QVERIFY2(lint.exitCode() == 0 && said.trimmed().endsWith("validates"), said.constData());

        // Every element in document order: its path and its text (attributes as @name).
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        // "open" is the stack of elements the reader is inside, and joined with slashes it gives
        // the current path. "read" collects the findings in document order.
        QStringList read, open;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement()) {
                open << xml.name().toString();
                // Attributes are recorded as soon as the element starts, so they stand before its
                // text and its children in the expected list.
                for (const QXmlStreamAttribute &a : xml.attributes())
                    read << s("%1@%2=%3").arg(open.join(u'/'), a.name().toString(), a.value().toString());
            } else if (xml.isCharacters() && !xml.isWhitespace()) {
                // Whitespace between elements is skipped, so indentation does not matter. An
                // element with neither text nor attributes, such as the outer "packages", leaves
                // no entry of its own.
                read << s("%1=%2").arg(open.join(u'/'), xml.text().toString());
            } else if (xml.isEndElement()) {
                open.removeLast();
            }
        }
        // atEnd() is also true after a parse error, so without this check a broken file would look
        // like one that merely ended early.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // Path shared by the entries inside the package. The sums below have a decimal comma and
        // no trailing zeros because of the locale set above: 45.60 is written as 45,6 and 10.00 as
        // 10.
        const QString p = s("packages/package/");
        const QStringList expected{
            s("packages/package@actor_afm=999999999"), s("packages/package@month=3"), s("packages/package@year=2026"), s("packages/package@branch=0"),
            p + s("groupedRevenues@action=replace"),
            // The credit note: its sums unsigned.
            p + s("groupedRevenues/revenue/afm=111111111"), p + s("groupedRevenues/revenue/amount=10"), p + s("groupedRevenues/revenue/tax=2,4"),
            p + s("groupedRevenues/revenue/invoices=1"), p + s("groupedRevenues/revenue/note=credit"), p + s("groupedRevenues/revenue/date=2026-03-12"),
            // 100 + 50 + 40 (manual values); the edit copy and February left out.
            p + s("groupedRevenues/revenue/afm=111111111"), p + s("groupedRevenues/revenue/amount=190"), p + s("groupedRevenues/revenue/tax=45,6"),
            p + s("groupedRevenues/revenue/invoices=3"), p + s("groupedRevenues/revenue/note=normal"), p + s("groupedRevenues/revenue/date=2026-03-15"),
            p + s("groupedExpenses@action=incremental"),
            p + s("groupedExpenses/expense/afm=444444444"), p + s("groupedExpenses/expense/amount=200"), p + s("groupedExpenses/expense/tax=48"),
            p + s("groupedExpenses/expense/invoices=1"), p + s("groupedExpenses/expense/note=normal"), p + s("groupedExpenses/expense/nonObl=0"),
            p + s("groupedExpenses/expense/date=2026-03-07"),
            p + s("groupedExpenses/expense/afm=555555555"), p + s("groupedExpenses/expense/amount=30"), p + s("groupedExpenses/expense/tax=7,2"),
            p + s("groupedExpenses/expense/invoices=1"), p + s("groupedExpenses/expense/note=normal"), p + s("groupedExpenses/expense/nonObl=1"),
            p + s("groupedExpenses/expense/date=2026-03-09"),
            p + s("groupedCashRegisters@action=replace"),
            p + s("groupedCashRegisters/cashregister/cashreg_id=0"), p + s("groupedCashRegisters/cashregister/amount=20"),
            p + s("groupedCashRegisters/cashregister/tax=4,8"), p + s("groupedCashRegisters/cashregister/date=2026-03-01"),
            p + s("otherExpenses/amount=15"), p + s("otherExpenses/tax=3,6"), p + s("otherExpenses/date=2026-03-31")};
        // Compares whole lists, so a missing, extra or misplaced element fails as well as a wrong
        // value.
        QCOMPARE(read, expected);
    }

    // A locked statement is turned away with -1 rather than an exception. It has never been
    // computed, so even one zero row afterwards would mean the run had written to it.
    void lockedNotRecomputed()
    {
        const qint64 locked = statement("777777777", true);
        QCOMPARE(computeStatement(db(), m_a.user, QDate(2026, 3, 1), QDate(2026, 3, 31), 0, locked, false), -1);
        const Statement st = loadStatement(db(), locked);
        QVERIFY(st.revenues.isEmpty() && st.expenses.isEmpty() && st.cashRegisters.isEmpty() && !st.hasOtherExpenses);
    }

    // Computing first puts rows into the four section tables, so the zero counts afterwards show
    // that the delete removed them and did not just find them empty.
    void deleteWithSections()
    {
        const qint64 doomed = statement("666666666");
        QCOMPARE(computeStatement(db(), m_a.user, QDate(2026, 3, 1), QDate(2026, 3, 31), 0, doomed, false), 1);
        QCOMPARE(proc::Delete_MHF(db(), {.User_id = m_a.user, .MHF_id = doomed}).returnValue, 1);
        // Loading an id that no longer exists gives a statement whose id is 0, not an error.
        QCOMPARE(loadStatement(db(), doomed).id, 0);
        for (const char *sql : {"SELECT COUNT(*) FROM MHFGroupedRevenues WHERE MHFGroupedRevenues_MHF_id = :m",
                                "SELECT COUNT(*) FROM MHFGroupedExpenses WHERE MHFGroupedExpenses_MHF_id = :m",
                                "SELECT COUNT(*) FROM MHFGroupedCashRegisters WHERE MHFGroupedCashRegisters_MHF_id = :m",
                                "SELECT COUNT(*) FROM MHFOtherExpenses WHERE MHFOtherExpenses_MHF_id = :m"})
            QCOMPARE(db().scalar(s(sql), {{s("m"), doomed}}).toInt(), 0);
        // Deleting again returns 0 where the first call returned 1, so a caller can tell that
        // nothing was there to delete.
        QCOMPARE(proc::Delete_MHF(db(), {.User_id = m_a.user, .MHF_id = doomed}).returnValue, 0);
    }
};

// Supplies the program's main for this test class. The .moc include after it is needed because the
// Q_OBJECT class is declared in a .cpp file, where its generated code has to be pulled in by hand.
KOVIRA_DB_TEST_MAIN(TestMonthlyStatement)
#include "tdb_monthly_statement.moc"
