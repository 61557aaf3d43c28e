// The trial balance by periods over a small chart (the worked example of the finance notes):
// grades roll sub-accounts up, the month range, the zero-balance switch, temporary entries,
// one storage, and nothing of the other company.
#include "database/Procedure.h"
#include "finance/procedures/LedgerEntries.h"
#include "finance/procedures/LedgerEntryRules.h"
#include "finance/procedures/TrialBalance.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::finance;

// Posts a handful of two-line entries for two companies through the store procedure, then reads
// the trial balance back under different grades, month ranges and switches. Both companies post to
// the same account codes, so a leak between them would show up in the sums. initTestCase must
// finish before the report tests run, as they share its entries and change nothing. The grade key
// function is also checked on its own, without the database.
class TestTrialBalance : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    test::CompanyFixture m_a, m_b;
    qint64 m_codeA = 0, m_codeB = 0, m_collection = 0;

    Database &db() { return m_tdb->db(); }

    // Stores an entry that debits one account and credits another with the same amount, and
    // returns the new header id. A return value other than 1 aborts the whole run through qFatal,
    // since later expectations would be meaningless with an entry missing.
    qint64 entry(const test::CompanyFixture &f, qint64 code, qint64 storage, const QDate &date, const QString &debitCode, const QString &creditCode,
                 const char *amount)
    {
        EntryLine d, c;
        d.accountCode = debitCode;
        d.debit = Money::fromString(QString::fromLatin1(amount));
        c.accountCode = creditCode;
        // Copying the debit keeps the two sides equal, so the entry balances by construction.
        c.credit = d.debit;
        const ProcResult r = proc::AccountHeader_Store(db(), {.User_id = f.user,
                                                              .VoucherCode_id = code,
                                                              .ShopStorage_id = storage,
                                                              .AccountHeader_Date = date,
                                                              .Lines = linesToVariant({d, c})});
        if (r.returnValue != 1)
            qFatal("entry refused: %s", qPrintable(r.outputs.value(QStringLiteral("@ErrorMessage")).toString()));
        return r.outputs.value(QStringLiteral("@NewAccountHeader_id")).toLongLong();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(db(), QStringLiteral("Άλφα"), QStringLiteral("A"));
        m_b = test::makeCompany(db(), QStringLiteral("Βήτα"), QStringLiteral("B"));
        // Each company needs its own voucher code, because entry() posts under a code created for
        // the company of its user.
        auto code = [&](qint64 company) {
            return db().scalar(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_code, vouchercode_description)"
                                              " VALUES (:c, 1089, 'ΑΡΘ', 'Άρθρο') RETURNING vouchercode_id"),
                               {{QStringLiteral("c"), company}})
                .toLongLong();
        };
        m_codeA = code(m_a.company);
        m_codeB = code(m_b.company);
        // Two choices here are deliberate inputs to the cases below. There is no account 70.00, so
        // at grade 2 that row has a code but no description; and 54.00 has no entries, so it
        // appears only when zero balances are asked for. The accounts are inserted without a
        // company.
        const QList<QPair<const char *, const char *>> chart = {
            {"30", "Πελάτες"},           {"30.00", "Πελάτες εσωτερικού"}, {"30.00.001", "Πελάτης Α"},
            {"30.00.002", "Πελάτης Β"},  {"38", "Χρηματικά διαθέσιμα"},   {"38.00", "Ταμείο"},
            {"38.00.000", "Ταμείο κεντρικό"}, {"54.00", "ΦΠΑ"},          {"70", "Πωλήσεις εμπορευμάτων"},
            {"70.00.000", "Πωλήσεις χονδρικές"}};
        for (const auto &[c, t] : chart)
            db().exec(QStringLiteral("INSERT INTO Accounts (Account_code, Account_Description) VALUES (:c, :t)"),
                      {{QStringLiteral("c"), QString::fromUtf8(c)}, {QStringLiteral("t"), QString::fromUtf8(t)}});
        const QDate march(2026, 3, 5), april(2026, 4, 2);
        entry(m_a, m_codeA, m_a.storage1, march, QStringLiteral("30.00.001"), QStringLiteral("70.00.000"), "1000");
        // The only entry in the second storage, and therefore the whole content of the one-storage
        // case.
        entry(m_a, m_codeA, m_a.storage2, march, QStringLiteral("30.00.002"), QStringLiteral("70.00.000"), "500");
        // Dated 25 March, so it still falls within the March-only cases.
        m_collection = entry(m_a, m_codeA, m_a.storage1, march.addDays(20), QStringLiteral("38.00.000"), QStringLiteral("30.00.001"), "400");
        // Clears the 500 that customer 30.00.002 owed since March; over both months that account
        // ends at zero.
        entry(m_a, m_codeA, m_a.storage1, april, QStringLiteral("38.00.000"), QStringLiteral("30.00.002"), "500");
        // The second company's entry. Were it included, account 38 would show 1177 instead of 400
        // in March.
        entry(m_b, m_codeB, m_b.storage1, march, QStringLiteral("38.00.000"), QStringLiteral("70.00.000"), "777");
        // The collection receives its journal number: its totals move from temporary to final.
        proc::AccountHeaderInsert(db(), {.User_ID = m_a.user, .AccountHeader_id = m_collection, .Type = -1});
        db().exec(QStringLiteral("UPDATE AccountsHeaders SET AccountHeader_NumberForCalendar = 1 WHERE AccountHeader_id = :h"),
                  {{QStringLiteral("h"), m_collection}});
        proc::AccountHeaderInsert(db(), {.User_ID = m_a.user, .AccountHeader_id = m_collection, .Type = 1});
    }

    void balance_data()
    {
        QTest::addColumn<int>("grade");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("zero");
        QTest::addColumn<bool>("temporary");
        QTest::addColumn<int>("storage"); // 0 none, 2 the second storage
        QTest::addColumn<QStringList>("rows");
        // Receivables are debited 1000 + 500 = 1500 and credited 400 by the collection. Both
        // columns show gross movements, not the net difference.
        QTest::newRow("grade 1, March") << 1 << 3 << 3 << false << true << 0
                                        << QStringList{"30 - Πελάτες|1500.00|400.00", "38 - Χρηματικά διαθέσιμα|400.00|0.00",
                                                       "70 - Πωλήσεις εμπορευμάτων|0.00|1500.00"};
        // The last row is the bare code 70.00, since the chart has no such account to supply a
        // description.
        QTest::newRow("grade 2, March") << 2 << 3 << 3 << false << true << 0
                                        << QStringList{"30.00 - Πελάτες εσωτερικού|1500.00|400.00", "38.00 - Ταμείο|400.00|0.00", "70.00|0.00|1500.00"};
        // Customer 30.00.002 has 500 on both sides, a balance of zero, so its row is left out
        // although it had movements. The cash desk collects 400 + 500 = 900.
        QTest::newRow("grade 3, March and April") << 3 << 3 << 4 << false << true << 0
                                                  << QStringList{"30.00.001 - Πελάτης Α|1000.00|400.00", "38.00.000 - Ταμείο κεντρικό|900.00|0.00",
                                                                 "70.00.000 - Πωλήσεις χονδρικές|0.00|1500.00"};
        // Same months one grade higher: the credits of both customers roll up to 400 + 500 = 900,
        // and the unused 54.00 now appears with zeros.
        QTest::newRow("grade 2, zero balances too") << 2 << 3 << 4 << true << true << 0
                                                    << QStringList{"30.00 - Πελάτες εσωτερικού|1500.00|900.00", "38.00 - Ταμείο|900.00|0.00",
                                                                   "54.00 - ΦΠΑ|0.00|0.00", "70.00|0.00|1500.00"};
        // Only the collection has a journal number, so just its 400 remains on each side and
        // account 70 disappears.
        QTest::newRow("final entries only") << 1 << 1 << 12 << false << false << 0
                                            << QStringList{"30 - Πελάτες|0.00|400.00", "38 - Χρηματικά διαθέσιμα|400.00|0.00"};
        QTest::newRow("one storage") << 1 << 1 << 12 << false << true << 2
                                     << QStringList{"30 - Πελάτες|500.00|0.00", "70 - Πωλήσεις εμπορευμάτων|0.00|500.00"};
        // A reversed month range is no error: the result set must still arrive with its columns,
        // only without rows.
        QTest::newRow("start after end") << 1 << 4 << 3 << false << true << 0 << QStringList{};
        QTest::newRow("another year") << 1 << 1 << 12 << false << true << 0 << QStringList{};
    }
    void balance()
    {
        QFETCH(int, grade);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, zero);
        QFETCH(bool, temporary);
        QFETCH(int, storage);
        QFETCH(QStringList, rows);
        // The year is picked by the name of the data row rather than by a column, so renaming that
        // row means changing this text as well.
        const bool otherYear = QByteArray(QTest::currentDataTag()) == "another year";
        // The storage is passed as text, and a null variant stands for no storage filter.
        const ProcResult r = proc::Report_IsozygioPeriodsAccount(db(), {.User_id = m_a.user,
                                                                        .Company_id = m_a.company,
                                                                        .Account_Grade = grade,
                                                                        .ZeroAccounts = zero,
                                                                        .TemporaryTransactions = temporary,
                                                                        .StartMonth = from,
                                                                        .EndMonth = to,
                                                                        .Year = otherYear ? 2025 : 2026,
                                                                        .ShopStorage_id = storage ? QVariant(QString::number(m_a.storage2)) : QVariant()});
        QCOMPARE(r.resultSets.size(), 1);
        const ResultSet &set = r.resultSets.first();
        // Names and order are checked before the rows are read, because the loop below addresses
        // the cells by position.
        QCOMPARE(set.columns, (QStringList{"COLUMN1", "Periodou_Xrewsh", "Periodou_Pistwsh"}));
        QStringList got;
        for (const QVariantList &row : set.rows)
            got << QStringLiteral("%1|%2|%3").arg(row.at(0).toString(), Money::fromVariant(row.at(1)).toString(2), Money::fromVariant(row.at(2)).toString(2));
        QCOMPARE(got, rows);
    }

    // The key is the first segments of a dotted code, as many as the grade says. Grade 2 of
    // 38.00.001 gives 38.00, which is how sub-accounts come together in one row.
    void gradeKeys_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("grade");
        QTest::addColumn<QString>("key");
        QTest::newRow("first segment") << "38.00.001" << 1 << "38";
        QTest::newRow("two segments") << "38.00.001" << 2 << "38.00";
        QTest::newRow("whole code") << "38.00.001" << 3 << "38.00.001";
        // A grade beyond the number of segments returns the code as it is, without padding.
        QTest::newRow("shorter than the grade") << "38" << 4 << "38";
        QTest::newRow("spaces trimmed") << " 38.00 " << 1 << "38";
    }
    void gradeKeys()
    {
        QFETCH(QString, code);
        QFETCH(int, grade);
        QFETCH(QString, key);
        QCOMPARE(gradeKey(code, grade), key);
    }

    // A storage that is not a number is refused, never put into the statement.
    void storageNotANumber()
    {
        // The text begins with a valid number on purpose: a check that read only the leading
        // digits would accept it as storage 1.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::Report_IsozygioPeriodsAccount(db(), {.User_id = m_a.user, .Year = 2026, .ShopStorage_id = QStringLiteral("1 OR 1=1")}));
    }
};

KOVIRA_DB_TEST_MAIN(TestTrialBalance)
#include "tdb_trial_balance.moc"
