// A call's values are checked against the procedure's declaration before the body runs,
// alike on both engines: the bad values that reached the engines (an over-long code in a
// report, a date given as a number, a nested map, an integer past 32 bits, an over-long
// scratch key, a date past what SQLite's date functions reach, a number beyond Money) are
// refused with one Greek text naming the field and nothing written; an unknown acting user
// is refused before a scratch row names it; a broken NOT NULL or reference rule is told by
// its field.
#include "core/types/Money.h"
#include "database/ColumnLimits.h"
#include "database/ParamCheck.h"
#include "database/ProcedureRight.h"
#include "database/ProcScope.h"
#include "database/Procedure.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <limits>

using namespace kovira;
using namespace kovira::test;

namespace {

QString refused(const QString &text) { return text; }

const QString kUser = QStringLiteral("$user");       // replaced by the fixture's user
const QString kStorage = QStringLiteral("$storage"); // and its storage
const QString kCompany = QStringLiteral("$company");

} // namespace

class TestParamChecks : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    CompanyFixture m_f;
    Database &db() { return m_tdb->db(); }

    QVariant resolved(const QVariant &v) const
    {
        if (v == QVariant(kUser))
            return m_f.user;
        if (v == QVariant(kStorage))
            return m_f.storage1;
        if (v == QVariant(kCompany))
            return m_f.company;
        return v;
    }

    // What any of these calls could have written.
    QStringList written()
    {
        QStringList out;
        for (const char *sql : {"SELECT COUNT(*) FROM VouchersDetailsTemp", "SELECT COUNT(*) FROM VouchersAddsTemp", "SELECT COUNT(*) FROM Vouchers",
                                "SELECT COUNT(*) FROM VouchersTransfers", "SELECT COUNT(*) FROM StoragesTransactions",
                                "SELECT COUNT(*) FROM CompaniesUnlockDiscounts", "SELECT COUNT(*) FROM CompaniesUnlockVouchers",
                                "SELECT company_name FROM Companies ORDER BY company_id", "SELECT company_Up2ChangeDate FROM Companies ORDER BY company_id"})
            out << db().scalar(QString::fromUtf8(sql)).toString();
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_f = makeCompany(db(), QStringLiteral("Έλεγχοι"), QStringLiteral("E"));
    }

    void badValuesAreRefusedAlikeOnBothEngines_data()
    {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantMap>("params");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString longCode(50001, u'Κ');
        auto tooLong = [&](const char *field) { return refused(ColumnLimits::tooLongText(QString::fromLatin1(field), params::FreeTextLength)); };
        const int bad = InvalidParameterRefused;

        // A code of over 50,000 characters: SQLite's LIKE refused it with the statement's text.
        QTest::newRow("analysis day, long customer") << "Report_AnalysisDay" << QVariantMap{{"@User_ID", kUser}, {"@CustomerString", longCode}} << bad
                                                     << tooLong("CustomerString");
        QTest::newRow("balance to date, long code") << "Report_BalanceToDate" << QVariantMap{{"@User_id", kUser}, {"@Start_Customer_Code", longCode}}
                                                    << bad << tooLong("Start_Customer_Code");
        QTest::newRow("customer balances, long code")
            << "Report_IsozygioCustomer"
            << QVariantMap{{"@User_id", kUser}, {"@Start_Customer_Code", longCode}, {"@Start_Date", QDateTime(QDate(2026, 1, 1), QTime(0, 0))}} << bad
            << tooLong("Start_Customer_Code");
        for (const char *report : {"Report_IsozygioStorage", "Report_IsozygioStorageProfit", "Report_ProductsLack"})
            QTest::newRow(qPrintable(QStringLiteral("%1, long code").arg(QLatin1String(report))))
                << report << QVariantMap{{"@User_id", kUser}, {"@Start_Product_Code", longCode}} << bad << tooLong("Start_Product_Code");
        QTest::newRow("stock count, long code") << "Report_RealProductsApografh"
                                                << QVariantMap{{"@User_id", kUser}, {"@Storage_ID", kStorage}, {"@Start_Product_Code", longCode}}
                                                << bad << tooLong("Start_Product_Code");

        // A date given as a number: PostgreSQL answered with the statement, SQLite kept it.
        const QString asNumber = refused(params::dateAsNumberText(QStringLiteral("CompanyUnlockDiscount_Date"), QStringLiteral("20260101")));
        QTest::newRow("discount approval, date as number")
            << "CompaniesUnlockDiscounts_Check"
            << QVariantMap{{"@CompanyUnlockDiscount_Pass", "1234"}, {"@CompanyUnlockDiscount_User_id", kUser}, {"@CompanyUnlockDiscount_Date", 20260101}}
            << bad << asNumber;
        QTest::newRow("document approval, date as number")
            << "CompaniesUnlockVouchers_Check"
            << QVariantMap{{"@CompanyUnlockVoucher_Pass", "1234"}, {"@CompanyUnlockVoucher_User_id", kUser}, {"@CompanyUnlockVoucher_Date", 20260101}}
            << bad << refused(params::dateAsNumberText(QStringLiteral("CompanyUnlockVoucher_Date"), QStringLiteral("20260101")));
        QTest::newRow("company, date as number")
            << "SaveCompany"
            << QVariantMap{{"@User_id", kUser}, {"@Company_ID", kCompany}, {"@company_name", "Έλεγχοι"}, {"@company_Up2ChangeDate", 20260101}} << bad
            << refused(params::dateAsNumberText(QStringLiteral("company_Up2ChangeDate"), QStringLiteral("20260101")));
        QTest::newRow("transfer reception, date as number")
            << "VouchersTransfers_Store" << QVariantMap{{"@User_id", kUser}, {"@Voucher_StaticID", 0}, {"@VoucherTransfer_Date", 20260101.0}} << bad
            << refused(params::dateAsNumberText(QStringLiteral("VoucherTransfer_Date"), QStringLiteral("20260101")));
        QTest::newRow("date as digits in a text")
            << "VouchersTransfers_Store" << QVariantMap{{"@User_id", kUser}, {"@Voucher_StaticID", 0}, {"@VoucherTransfer_Date", "20260101"}} << bad
            << refused(params::dateAsNumberText(QStringLiteral("VoucherTransfer_Date"), QStringLiteral("20260101")));
        QTest::newRow("30 February") << "VouchersTransfers_Store"
                                     << QVariantMap{{"@User_id", kUser}, {"@Voucher_StaticID", 0}, {"@VoucherTransfer_Date", "2026-02-30"}} << bad
                                     << refused(ColumnLimits::invalidDateText(QStringLiteral("VoucherTransfer_Date"), QStringLiteral("2026-02-30")));
        // The dates both engines compute with.
        QTest::newRow("year 0001") << "Report_AnalysisDay" << QVariantMap{{"@User_ID", kUser}, {"@StartDate", "0001-01-01"}} << bad
                                   << refused(params::dateOutOfRangeText(QStringLiteral("StartDate"), QStringLiteral("0001-01-01")));
        QTest::newRow("31 December 9999, 23:59")
            << "Report_AnalysisDay" << QVariantMap{{"@User_ID", kUser}, {"@EndDate", QDateTime(QDate(9999, 12, 31), QTime(23, 59))}} << bad
            << refused(params::dateOutOfRangeText(QStringLiteral("EndDate"), QStringLiteral("9999-12-31 23:59")));
        QTest::newRow("a record's date as number")
            << "VoucherStoreNew" << QVariantMap{{"@User_ID", kUser}, {"@Values", QVariantMap{{"voucher_date", 20260101}}}} << bad
            << refused(params::dateAsNumberText(QStringLiteral("voucher_date"), QStringLiteral("20260101")));

        // A nested map where a record holds one value per field.
        QTest::newRow("nested map in a record")
            << "VoucherStoreNew" << QVariantMap{{"@User_ID", kUser}, {"@Values", QVariantMap{{"voucher_customer_id", QVariantMap{{"a", 1}}}}}} << bad
            << refused(params::notOneValueText(QStringLiteral("voucher_customer_id")));
        QTest::newRow("list in a text") << "Report_BalanceToDate"
                                        << QVariantMap{{"@User_id", kUser}, {"@Start_Customer_Code", QVariantList{1, 2}}} << bad
                                        << refused(params::notOneValueText(QStringLiteral("Start_Customer_Code")));

        // Integers past their declared 32 bits, numbers beyond Money.
        QTest::newRow("integer past 32 bits") << "VoucherClearDetailsTemp" << QVariantMap{{"@User_ID", kUser}, {"@BlankLines", qint64(1) << 33}}
                                              << bad << refused(ColumnLimits::outOfRangeText(QStringLiteral("BlankLines"), QStringLiteral("8589934592")));
        QTest::newRow("text in an integer") << "VoucherClearDetailsTemp" << QVariantMap{{"@User_ID", kUser}, {"@BlankLines", "τριάντα"}} << bad
                                            << refused(ColumnLimits::notANumberText(QStringLiteral("BlankLines"), QStringLiteral("τριάντα")));
        QTest::newRow("quantity beyond Money")
            << "SelectProductInCustomersGroupsAgreements"
            << QVariantMap{{"@User_id", kUser}, {"@CustomerGroup_id", 0}, {"@Product_id", 0}, {"@Quantity", 1e300}} << bad
            << refused(ColumnLimits::outOfRangeText(QStringLiteral("Quantity"), QVariant(1e300).toString()));
        QTest::newRow("quantity not a number")
            << "SelectProductInCustomersGroupsAgreements"
            << QVariantMap{{"@User_id", kUser}, {"@CustomerGroup_id", 0}, {"@Product_id", 0}, {"@Quantity", std::numeric_limits<double>::quiet_NaN()}}
            << bad << refused(ColumnLimits::outOfRangeText(QStringLiteral("Quantity"), QStringLiteral("nan")));
        // The scratch key is kept in the slot columns of 100 characters.
        QTest::newRow("scratch key of 101 characters") << "VoucherClearDetailsTemp"
                                                       << QVariantMap{{"@User_ID", kUser}, {"@Scratch_Key", QString(101, u'κ')}} << bad
                                                       << refused(ColumnLimits::tooLongText(QStringLiteral("Scratch_Key"), 100));

        // A user that does not exist: the scratch procedures wrote rows naming it (a broken
        // reference or NOT NULL rule with the statement's text).
        for (const char *proc : {"VoucherAddDetailsTemp", "VoucherClearDetailsTemp"})
            QTest::newRow(qPrintable(QStringLiteral("%1, unknown user").arg(QLatin1String(proc))))
                << proc << QVariantMap{{"@User_ID", 987654321}} << int(OwnerNotFoundRefused)
                << QStringLiteral("Η ενέργεια ακυρώθηκε: ο χρήστης με α/α 987654321 δεν βρέθηκε στην εταιρεία του χρήστη (%1). Δεν καταχωρήθηκε τίποτα.")
                       .arg(QLatin1String(proc));
        // A user that does not exist holds no right either: a writer that needs one is
        // refused for that before its ids are looked up.
        QTest::newRow("additional data, unknown user")
            << "VoucherAddsStore" << QVariantMap{{"@User_id", 987654321}, {"@Values", QVariantMap{}}} << int(RightRefused)
            << QStringLiteral("Δεν έχετε πρόσβαση σε αυτή την λειτουργία.");

        // What callers pass stays accepted: dates as dates, texts and numbers at their limits.
        QTest::newRow("date as ISO text") << "Report_AnalysisDay"
                                          << QVariantMap{{"@User_ID", kUser}, {"@StartDate", "2026-01-01"}, {"@EndDate", "2026-01-31 23:59:59"}} << 0
                                          << QString();
        QTest::newRow("dates at the limits")
            << "Report_AnalysisDay"
            << QVariantMap{{"@User_ID", kUser}, {"@StartDate", QDate(1900, 1, 1)}, {"@EndDate", QDateTime(QDate(9999, 12, 30), QTime(23, 59))}} << 0
            << QString();
        QTest::newRow("no date") << "Report_AnalysisDay" << QVariantMap{{"@User_ID", kUser}, {"@StartDate", QVariant()}, {"@EndDate", ""}} << 0
                                 << QString();
        QTest::newRow("code at the free text's length")
            << "Report_BalanceToDate" << QVariantMap{{"@User_id", kUser}, {"@Start_Customer_Code", QString(params::FreeTextLength, u'Κ')}} << 0
            << QString();
        QTest::newRow("scratch key of 100 characters")
            << "VoucherClearDetailsTemp" << QVariantMap{{"@User_ID", kUser}, {"@Scratch_Key", QString(100, u'κ')}, {"@BlankLines", "2"}} << 0 << QString();
        QTest::newRow("integer as text, quantity as Money")
            << "SelectProductInCustomersGroupsAgreements"
            << QVariantMap{{"@User_id", QString::number(0)}, {"@CustomerGroup_id", "0"}, {"@Product_id", 0}, {"@Quantity", QVariant::fromValue(Money(3))}}
            << 0 << QString();
    }

    void badValuesAreRefusedAlikeOnBothEngines()
    {
        QFETCH(QString, procedure);
        QFETCH(QVariantMap, params);
        QFETCH(int, code);
        QFETCH(QString, message);
        Params given;
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            given.insert(it.key(), resolved(it.value()));
        const QStringList before = written();
        int got = 0;
        QString text;
        try {
            db().call(procedure, given);
        } catch (const DbError &e) {
            got = e.code();
            text = e.message();
        }
        if (code == 0) {
            // Accepted by the layer: whatever the body answers, it is not the layer's refusal.
            QVERIFY2(got != InvalidParameterRefused && got != OwnerNotFoundRefused, qPrintable(text));
            QVERIFY(!db().inTransaction());
            db().exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u"), {{QStringLiteral("u"), m_f.user}});
            return;
        }
        QCOMPARE(got, code);
        QCOMPARE(text, message);
        QCOMPARE(written(), before);
    }

    // A computation that leaves Money's range ends as the layer's error, not as an
    // exception of the standard library.
    void moneyOverflowInABodyIsTheLayersError()
    {
        try {
            db().call(QStringLiteral("TestOverflow"));
            QFAIL("returned");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), InvalidParameterRefused);
            QVERIFY2(e.message().contains(QStringLiteral("εκτός ορίων")), qPrintable(e.message()));
        }
        QVERIFY(!db().inTransaction());
    }

    // The rule a statement breaks is told by its field, on both engines alike.
    void brokenRulesNameTheirField_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        const QString prefix = QStringLiteral("Η αλλαγή παραβιάζει κανόνα της βάσης δεδομένων: ");
        QTest::newRow("reference") << "INSERT INTO Shops (shop_company_id, shop_name) VALUES (987654, 'x')"
                                   << prefix + QStringLiteral("το πεδίο shop_company_id αναφέρεται σε εγγραφή που δεν υπάρχει.");
        QTest::newRow("not null") << "INSERT INTO VouchersDetailsTemp (voucherdetail_session) VALUES ('')"
                                  << prefix + QStringLiteral("το πεδίο voucherdetail_user_id είναι υποχρεωτικό και δεν δόθηκε τιμή.");
    }

    void brokenRulesNameTheirField()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        try {
            db().exec(sql);
            QFAIL("stored");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), message);
            QVERIFY(!e.isConnectionLost());
        }
    }

    void cleanupTestCase() { m_tdb.reset(); }
};

KOVIRA_PROCEDURE(TestOverflow, false, (QList<ParamSpec>{}), [](ProcContext &) {
    const Money big = Money::max();
    return int((big + Money(1)).toDouble());
});

KOVIRA_DB_TEST_MAIN(TestParamChecks)
#include "tdb_param_checks.moc"
