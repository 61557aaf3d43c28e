// The ledger-link procedures over a small month of party movements: the default layout of
// each file, the side, one storage, a software without a layout of its own, a second layout
// added as rows that changes the lines without code, a layout naming an unknown field, and
// the other company's movements left out.
#include "database/DbError.h"
#include "database/Procedure.h"
#include "finance/procedures/LedgerLink.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;

namespace {
// Decodes as UTF-8 because many literals hold Greek text, in the SQL as well as in the expected
// lines.
QString s(const char *t) { return QString::fromUtf8(t); }
// Reduces a result to its text: the "Line" column of the first result set, in row order, so a
// compare checks the order of the lines as well as their content.
QStringList lines(const ProcResult &r)
{
    QStringList out;
    const ResultSet &rows = r.resultSets.value(0);
    for (int i = 0; i < rows.rowCount(); ++i)
        out << rows.value(i, s("Line")).toString();
    return out;
}
} // namespace

// The slots share one database, filled once by initTestCase, and the layout rows that later slots
// add stay in it. Software 1 and 4 get rows that way; 3 must remain without rows, because
// generalLedger uses it to reach the default layout.
class TestLedgerLink : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    // Company A holds the movements under test; company B holds one movement that must not show up
    // for A's user.
    test::CompanyFixture m_a, m_b;

    // Valid once initTestCase has created the database, since it dereferences m_tdb.
    Database &db() { return m_tdb->db(); }
    // For inserts ending in RETURNING: the scalar that comes back is the new row's id.
    qint64 id(const char *sql, const Binds &b) { return db().scalar(s(sql), b).toLongLong(); }
    // Type 1 is a customer and 2 a supplier, as the rows of accounts_data show. The account in gl
    // is the one the export prints for the party, and the first name may be empty.
    qint64 party(qint64 company, int type, const char *code, const char *last, const char *first, const char *gl, const char *afm)
    {
        return id("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname, Customer_Firstname,"
                  " Customer_GLcode, Customer_AFM) VALUES (:c, :t, :code, :l, :f, :g, :a) RETURNING Customer_id",
                  {{s("c"), company}, {s("t"), type}, {s("code"), s(code)}, {s("l"), s(last)}, {s("f"), s(first)}, {s("g"), s(gl)}, {s("a"), s(afm)}});
    }
    // The account given here is printed as the movement's counterpart: 70.00 for the sales and
    // 20.00 for the purchase.
    qint64 kind(qint64 company, int type, const char *acc)
    {
        return id("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_description, transaction_accCode)"
                  " VALUES (:c, :t, 'Κίνηση', :a) RETURNING transaction_id",
                  {{s("c"), company}, {s("t"), type}, {s("a"), s(acc)}});
    }
    // The debit goes to XrewshValue, the credit to PistwshValue and the net to NetValue. The
    // general ledger prints the first two and the revenue books print the net, so the three
    // amounts differ where a mix-up should show. A voucher of 0 means the movement has none.
    void movement(qint64 company, qint64 customer, int type, qint64 kind, qint64 storage, const QDate &date, const char *number, const char *debit,
                  const char *credit, const char *net, qint64 voucher = 0)
    {
        db().exec(s("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date, CustomerTransaction_Customer_ID,"
                    " CustomerTransaction_CustomerType, CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id,"
                    " CustomerTransaction_Voucher_ID, CustomerTransaction_VoucherNumber, CustomerTransaction_XrewshValue,"
                    " CustomerTransaction_PistwshValue, CustomerTransaction_NetValue)"
                    " VALUES (:c, :d, :p, :t, :k, :st, :v, :n, :x, :y, :net)"),
                  {{s("c"), company},
                   {s("d"), date},
                   {s("p"), customer},
                   {s("t"), type},
                   {s("k"), kind},
                   {s("st"), storage},
                   {s("v"), voucher},
                   {s("n"), s(number)},
                   {s("x"), Money::fromString(s(debit)).toVariant()},
                   {s("y"), Money::fromString(s(credit)).toVariant()},
                   {s("net"), Money::fromString(s(net)).toVariant()}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(db(), s("Άλφα"), s("A"));
        m_b = test::makeCompany(db(), s("Βήτα"), s("B"));
        const qint64 c1 = party(m_a.company, 1, "Π001", "Παπαδόπουλος", "Νίκος", "30.00.001", "111111111");
        const qint64 s1 = party(m_a.company, 2, "Π900", "Εταιρεία Ω", "", "50.00.001", "444444444");
        const qint64 sale = kind(m_a.company, 1, "70.00"), purchase = kind(m_a.company, 2, "20.00");
        // The voucher's code has an account of its own, 71.00, distinct from the 70.00 of the
        // movement kind, so revenueBooks can tell which of the two each column prints.
        const qint64 code = id("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, vouchercode_accCode)"
                               " VALUES (:c, 1, 'ΤΔΑ', '71.00') RETURNING vouchercode_id",
                               {{s("c"), m_a.company}});
        const qint64 voucher = id("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_Customer_ID, voucher_date)"
                                  " VALUES (:c, :code, :p, :d) RETURNING Voucher_id",
                                  {{s("c"), m_a.company}, {s("code"), code}, {s("p"), c1}, {s("d"), QDate(2024, 3, 5)}});
        // The one movement with a voucher: debit 124 and net 100, so gross and net cannot be
        // confused.
        movement(m_a.company, c1, 1, sale, m_a.storage1, QDate(2024, 3, 5), "ΤΔΑ 1", "124", "0", "100", voucher);
        // Differs from the first sale in three ways that the tests use: it lies in the second
        // storage, it is a credit, and it has no voucher.
        movement(m_a.company, c1, 1, sale, m_a.storage2, QDate(2024, 3, 20), "ΑΠΥ 2", "0", "50", "0");
        movement(m_a.company, s1, 2, purchase, m_a.storage1, QDate(2024, 3, 7), "ΤΔΑ 9", "0", "248", "200");
        // Falls after 31 March, so the month's exports must leave it out.
        movement(m_a.company, c1, 1, sale, m_a.storage1, QDate(2024, 4, 2), "ΤΔΑ 3", "10", "0", "8");
        const qint64 cb = party(m_b.company, 1, "Β001", "Άλλος", "Πελάτης", "30.00.777", "222222222");
        // Same date and number as A's first sale; the amount 777 and account 30.00.777 make a leak
        // between companies visible at once.
        movement(m_b.company, cb, 1, kind(m_b.company, 1, "70.00"), m_b.storage1, QDate(2024, 3, 5), "ΤΔΑ 1", "777", "0", "777");
    }

    void generalLedger_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("storage"); // 0 all, 2 the second
        QTest::addColumn<int>("software");
        QTest::addColumn<QStringList>("expected");
        // The default layout joins its fields with semicolons: date, number, party's account,
        // kind's account, name, debit, credit. Amounts have two decimals after a comma.
        const QString first = s("05/03/2024;ΤΔΑ 1;30.00.001;70.00;Παπαδόπουλος Νίκος;124,00;0,00");
        const QString second = s("20/03/2024;ΑΠΥ 2;30.00.001;70.00;Παπαδόπουλος Νίκος;0,00;50,00");
        QTest::newRow("sales") << 1 << 0 << 0 << QStringList{first, second};
        QTest::newRow("sales of one storage") << 1 << 2 << 0 << QStringList{second};
        // The supplier has no first name, and the expected name ends without a trailing space.
        QTest::newRow("purchases") << 2 << 0 << 0 << QStringList{s("07/03/2024;ΤΔΑ 9;50.00.001;20.00;Εταιρεία Ω;0,00;248,00")};
        // Software 3 has no rows in GLExportLayouts, so the lines must equal those of software 0.
        QTest::newRow("software without a layout of its own") << 1 << 0 << 3 << QStringList{first, second};
    }
    void generalLedger()
    {
        QFETCH(int, type);
        QFETCH(int, storage);
        QFETCH(int, software);
        // The data column is a flag rather than an id: any value but 0 selects A's second storage,
        // and 0 is passed on as no storage filter.
        const ProcResult r = proc::GLExport(db(), {.User_ID = m_a.user,
                                                   .Storage_id = storage ? m_a.storage2 : 0,
                                                   .StartDate = QDate(2024, 3, 1),
                                                   .EndDate = QDate(2024, 3, 31),
                                                   .Type = type,
                                                   .GLSoftware = software});
        QTEST(lines(r), "expected");
        const ResultSet &rows = r.resultSets.value(0);
        // The counter column numbers the rows from 1 without gaps, in the order they are returned.
        for (int i = 0; i < rows.rowCount(); ++i)
            QCOMPARE(rows.value(i, s("counter")).toInt(), i + 1);
    }

    // A second software's layout is rows of the table: its lines change, the default's do not.
    void layoutAsData()
    {
        // Each row describes one field of the line: its position, source field, width, alignment,
        // padding character and format.
        const char *insert = "INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field,"
                             " GLExportLayout_Width, GLExportLayout_Align, GLExportLayout_Pad, GLExportLayout_Format) VALUES ('GLExport', 1, :p, :f, :w, :a, :pad, :fmt)";
        // Left-aligned in 12 characters: "30.00.001" has 9, so three spaces follow it.
        db().exec(s(insert), {{s("p"), 1}, {s("f"), s("GLCode")}, {s("w"), 12}, {s("a"), s("L")}, {s("pad"), s(" ")}, {s("fmt"), QVariant()}});
        // Width 0 leaves the value at its own length, here the eight digits of 20240305.
        db().exec(s(insert), {{s("p"), 2}, {s("f"), s("date")}, {s("w"), 0}, {s("a"), s("L")}, {s("pad"), s(" ")}, {s("fmt"), s("yyyyMMdd")}});
        // Right-aligned in 12 and padded with zeros, with "." as the decimal mark: 124 becomes
        // "124.00", six characters, preceded by six zeros.
        db().exec(s(insert), {{s("p"), 3}, {s("f"), s("Xrewsh")}, {s("w"), 12}, {s("a"), s("R")}, {s("pad"), s("0")}, {s("fmt"), s(".")}});
        auto run = [&](int software) {
            return lines(proc::GLExport(db(), {.User_ID = m_a.user,
                                               .StartDate = QDate(2024, 3, 1),
                                               .EndDate = QDate(2024, 3, 31),
                                               .Type = 1,
                                               .GLSoftware = software}));
        };
        // The three fields follow each other without a separator, so the widths alone tell where
        // one ends.
        QCOMPARE(run(1), (QStringList{s("30.00.001   20240305000000124.00"), s("30.00.001   20240320000000000.00")}));
        QCOMPARE(run(0).value(0), s("05/03/2024;ΤΔΑ 1;30.00.001;70.00;Παπαδόπουλος Νίκος;124,00;0,00"));
    }

    void unknownFieldRefused()
    {
        // The field text is SQL rather than a field name. The export has to refuse it with a
        // DbError instead of putting it into a query. Software 4 keeps this row out of the layouts
        // the other tests read.
        db().exec(s("INSERT INTO GLExportLayouts (GLExportLayout_File, GLExportLayout_Software, GLExportLayout_Position, GLExportLayout_Field)"
                    " VALUES ('GLExport', 4, 1, 'Customer_id FROM Users --')"));
        QVERIFY_THROWS_EXCEPTION(DbError, proc::GLExport(db(), {.User_ID = m_a.user, .GLSoftware = 4}));
    }

    void revenueBooks()
    {
        const ProcResult r = proc::GLExportEsodaEksoda(db(), {.User_ID = m_a.user, .StartDate = QDate(2024, 3, 1), .EndDate = QDate(2024, 3, 31), .Type = 1});
        // The third field is the account of the voucher's code: 71.00 for the first sale and empty
        // for the second, which has no voucher. The last field is the net value, 100,00 where the
        // general ledger showed 124,00.
        QCOMPARE(lines(r), (QStringList{s("05/03/2024;ΤΔΑ 1;71.00;30.00.001;70.00;Παπαδόπουλος Νίκος;100,00"),
                                        s("20/03/2024;ΑΠΥ 2;;30.00.001;70.00;Παπαδόπουλος Νίκος;0,00")}));
        QCOMPARE(r.resultSets.value(0).value(1, s("Row_Counter")).toInt(), 2);
    }

    void accounts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("line");
        // Fields are padded with spaces to fixed widths: account 20, code 15, name 40 and tax
        // number 12. "Π001" is thus followed by 11 spaces, and the three trailing spaces of the
        // last field belong to the line.
        QTest::newRow("customers") << 1 << s("30.00.001           Π001           Παπαδόπουλος Νίκος                      111111111   ");
        QTest::newRow("suppliers") << 2 << s("50.00.001           Π900           Εταιρεία Ω                              444444444   ");
    }
    void accounts()
    {
        QFETCH(int, type);
        QFETCH(QString, line);
        const ProcResult r = proc::GLExportCustomers(db(), {.User_ID = m_a.user, .CustomerType = type});
        // Company A has one party of each type. A second row among the customers would mean that
        // B's customer had been listed.
        QCOMPARE(r.resultSets.value(0).rowCount(), 1);
        QCOMPARE(r.resultSets.value(0).value(0, s("LINE")).toString(), line);
    }

    void otherCompany()
    {
        QCOMPARE(lines(proc::GLExport(db(), {.User_ID = m_b.user, .StartDate = QDate(2024, 3, 1), .EndDate = QDate(2024, 3, 31), .Type = 1})),
                 QStringList{s("05/03/2024;ΤΔΑ 1;30.00.777;70.00;Άλλος Πελάτης;777,00;0,00")});
        // A storage or company that is not the user's own raises an error; an empty result would
        // not pass here.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::GLExport(db(), {.User_ID = m_a.user, .Storage_id = m_b.storage1}));
        QVERIFY_THROWS_EXCEPTION(DbError, proc::GLExportCustomers(db(), {.Company_ID = m_b.company, .User_ID = m_a.user}));
    }
};

KOVIRA_DB_TEST_MAIN(TestLedgerLink)
#include "tdb_ledger_link.moc"
