// The document totals procedures on the real engine: the recalculation of one program
// window's scratch lines, their totals, and the VAT analysis of a stored document.
#include "database/Procedure.h"
#include "documents/procedures/calc/DetailsTempLines.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace kovira;
using namespace kovira::docs;
using namespace kovira::test;

namespace {

// Runs the stored procedures for document totals against a real test database and checks both the
// result sets they return and the rows they leave behind. Every test starts from a new database
// holding two companies and three VAT states, inserts its own products and lines through the small
// helpers, calls a procedure, then compares exact decimal amounts. Scratch lines are keyed by user
// and session slot, so the tests also place lines under a neighbouring slot or another user and
// expect them to stay out of the result. The last test works on a stored document and its VAT rows
// rather than on scratch lines.
Money m(const char *text) { return Money::fromString(QString::fromLatin1(text)); }
// Amounts are written as text because a value such as 7.37 has no exact binary form; a double here
// could shift the half-cent cases these tests depend on.
QVariant mv(const char *text) { return QVariant::fromValue(m(text)); }

// The session key that recalc() sends, so a line must be inserted under it to be recalculated;
// "ws1/2" later plays a second window of the same user.
const QString Slot = QStringLiteral("ws1/1");

} // namespace

// Qt Test runs init() before and cleanup() after each test slot, so no rows or ids carry over from
// one test to the next. The ids kept in the fields belong to the current database and are refilled
// by init().
class TestRecalcProcedures : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> tdb;
    // The main company; its id goes into the VAT states, voucher codes and products, and its user
    // owns the scratch lines unless a test says otherwise.
    CompanyFixture a;
    // Only the user of the second company is kept, for checks that one user's lines do not reach
    // another's totals.
    qint64 otherUser = 0;
    qint64 vat10 = 0, vat24 = 0, vat13 = 0;

    // Valid only between init() and cleanup(), since tdb is null outside a running test.
    Database &db() { return tdb->db(); }

    // The basic type given here comes back in the VAT analysis: 1 for the 24% state and 3 for the
    // 13% one.
    qint64 vatState(const char *pct, int basicType)
    {
        return insertId(db(), QStringLiteral("INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_percentage, vatstate_title, vatstate_basictype)"
                                             " VALUES (:c, :p, :t, :b) RETURNING vatstate_id"),
                        {{QStringLiteral("c"), a.company}, {QStringLiteral("p"), mv(pct)},
                         {QStringLiteral("t"), QStringLiteral("ΦΠΑ %1").arg(QLatin1String(pct))}, {QStringLiteral("b"), basicType}});
    }
    // With gross set, the entered price already contains VAT: 0.5 x 7.37 stays 3.685 as the final
    // price. Without it VAT is added on top, so 1 x 10 at 24% totals 12.40.
    qint64 voucherCode(bool gross, bool levy)
    {
        return insertId(db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type,"
                                             " VoucherCode_OnValidateVatCalculate, VoucherCode_Eisfora) VALUES (:c, 1, :g, :l) RETURNING vouchercode_id"),
                        {{QStringLiteral("c"), a.company}, {QStringLiteral("g"), gross ? 1 : 0}, {QStringLiteral("l"), levy ? 1 : 0}});
    }
    // Leaving out the levy binds an invalid QVariant, which is stored as NULL; the levy test
    // expects such a product to give zero expenses.
    qint64 product(const QString &code, const QVariant &levy = {})
    {
        return insertId(db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_eisfora) VALUES (:c, :code, :l)"
                                             " RETURNING product_id"),
                        {{QStringLiteral("c"), a.company}, {QStringLiteral("code"), code}, {QStringLiteral("l"), levy}});
    }
    // Inserts only the inputs of a line; the computed columns are left for the procedure to fill.
    // Product 0 makes a blank line, and voucher -1 stands for a line not tied to a stored
    // document. The VAT percentage and the VAT state id are separate inputs, so a line can carry a
    // rate with state id 0.
    qint64 scratchLine(qint64 user, const QString &slot, qint64 productId, const char *qty, const char *price, const char *vatPct,
                       qint64 vatState = 0, qint64 voucher = -1)
    {
        return insertId(db(), QStringLiteral("INSERT INTO VouchersDetailsTemp (voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_session,"
                                             " voucherdetail_product_id, voucherdetail_quantity, voucherdetail_productprice,"
                                             " voucherdetail_vatstate_percentage, voucherdetail_vatstate_id)"
                                             " VALUES (:v, :u, :s, :p, :q, :pr, :pct, :vs) RETURNING VoucherDetail_id"),
                        {{QStringLiteral("v"), voucher}, {QStringLiteral("u"), user}, {QStringLiteral("s"), slot},
                         {QStringLiteral("p"), productId}, {QStringLiteral("q"), mv(qty)}, {QStringLiteral("pr"), mv(price)},
                         {QStringLiteral("pct"), mv(vatPct)}, {QStringLiteral("vs"), vatState}});
    }
    // Reads the stored row again, so a check sees what the procedure wrote and not just what it
    // returned. The name is pasted into the SQL because a column name cannot be a bound parameter.
    Money column(qint64 lineId, const QString &name)
    {
        // The column name is one of this test's own, never outside input.
        return Money::fromVariant(db().scalar(QStringLiteral("SELECT %1 FROM VouchersDetailsTemp WHERE VoucherDetail_id = :id").arg(name),
                                              {{QStringLiteral("id"), lineId}}));
    }
    // A user of 0 means the main company's user. The slot is fixed, so lines under other slots can
    // only change if the procedure ignores its key.
    ProcResult recalc(qint64 code, const char *discount = "0", int party = 1, qint64 user = 0)
    {
        return db().call(QStringLiteral("Voucher_RecalcDetailsTemp"),
                         {{QStringLiteral("@User_id"), user ? user : a.user}, {QStringLiteral("@Scratch_Key"), Slot},
                          {QStringLiteral("@VoucherCode_id"), code}, {QStringLiteral("@VoucherCustomer_Type"), party},
                          {QStringLiteral("@Voucher_discount"), mv(discount)}});
    }
    // Takes the first row by column name. Both totals procedures use the same names, which lets
    // one loop compare their results.
    static Money total(const ProcResult &r, const char *name) { return Money::fromVariant(r.resultSet().value(0, QString::fromLatin1(name))); }

private slots:
    void init()
    {
        tdb = std::make_unique<TestDatabase>();
        // The company must exist before the VAT states below, because vatState() stores a.company
        // in each row.
        a = makeCompany(db(), QStringLiteral("Εταιρεία Α"), QStringLiteral("A"));
        otherUser = makeCompany(db(), QStringLiteral("Εταιρεία Β"), QStringLiteral("B")).user;
        vat10 = vatState("10", 2);
        vat24 = vatState("24", 1);
        vat13 = vatState("13", 3);
    }
    void cleanup() { tdb.reset(); }

    void recalculatesOnlyThisWindowsLines()
    {
        const qint64 code = voucherCode(true, false);
        const qint64 p = product(QStringLiteral("P1"));
        const qint64 l1 = scratchLine(a.user, Slot, p, "0.5", "7.37", "10", vat10);
        scratchLine(a.user, Slot, p, "0.5", "7.37", "10", vat10);
        scratchLine(a.user, Slot, p, "0.5", "7.37", "10", vat10);
        scratchLine(a.user, Slot, 0, "0", "0", "0"); // blank
        // One line differs only by slot and the next only by user, so each half of the key is
        // tested on its own.
        const qint64 otherWindow = scratchLine(a.user, QStringLiteral("ws1/2"), p, "1", "10", "24");
        const qint64 otherUsers = scratchLine(otherUser, Slot, p, "1", "10", "24");

        const ProcResult r = recalc(code);
        QCOMPARE(r.returnValue, 1);
        // The window holds four lines, but the blank one is not counted as written.
        QCOMPARE(r.output(QStringLiteral("@LinesWritten")).toInt(), 3);
        // Each line has 0.335 of exact VAT, which rounds to 0.34, and three of those make 1.02.
        // The exact sum 1.005 rounds to 1.01, so one cent has to come off a line.
        QCOMPARE(total(r, "ProductsVatValue"), m("1.01"));
        // The cent taken from the first line's VAT moves to its net value: 3.36 + 3.35 + 3.35.
        QCOMPARE(total(r, "ProductsNetValue"), m("10.06"));
        // The total is net plus VAT, 10.06 + 1.01, and not the sum of the final prices, which is
        // 11.055.
        QCOMPARE(total(r, "TotalValue"), m("11.07"));
        QCOMPARE(total(r, "Quantity"), m("1.5"));
        QCOMPARE(r.resultSet().value(0, QStringLiteral("VatRemains")).toInt(), 0);
        // The first line gave its cent and kept its value; the exact VAT keeps its fraction.
        QCOMPARE(column(l1, QStringLiteral("voucherdetail_VatValue")), m("0.33"));
        QCOMPARE(column(l1, QStringLiteral("voucherdetail_netvalue")), m("3.36"));
        QCOMPARE(column(l1, QStringLiteral("voucherdetail_finalPrice")), m("3.685"));
        QCOMPARE(column(l1, QStringLiteral("voucherdetail_ProductVatValueFloat")), m("0.335"));
        QCOMPARE(column(otherWindow, QStringLiteral("voucherdetail_finalPrice")), Money());
        QCOMPARE(column(otherUsers, QStringLiteral("voucherdetail_finalPrice")), Money());

        // The totals procedure reads the same lines back; nothing changes a second time.
        const ProcResult sum = db().call(QStringLiteral("Voucher_SumDetailsTemp"),
                                         {{QStringLiteral("@User_id"), a.user}, {QStringLiteral("@Scratch_Key"), Slot},
                                          {QStringLiteral("@VoucherCode_OnValidateVatCalculate"), true}});
        QCOMPARE(sum.resultSet().rowCount(), 1);
        for (const char *c : {"Quantity", "DiscountValue", "ExpensesNetValue", "ExpensesVatValue", "ProductsNetValue", "ProductsVatValue",
                              "ProductsExpensesNetValue", "ProductsExpensesVatValue", "TotalValue"})
            QCOMPARE(total(sum, c), total(r, c));
        QCOMPARE(sum.resultSet().value(0, QStringLiteral("VatRemains")).toInt(), 0);
        QCOMPARE(sum.resultSet().value(0, QStringLiteral("HasNulls")).toInt(), 0);
        // Repeating the call on settled lines must write nothing and must not take a second cent.
        const ProcResult again = recalc(code);
        QCOMPARE(again.output(QStringLiteral("@LinesWritten")).toInt(), 0);
        QCOMPARE(total(again, "TotalValue"), m("11.07"));
    }

    void sumsBeforeRecalculationReportVatRemains()
    {
        // Lines priced by hand with 0.34 VAT each on 0.335: the procedure asks for one cent back.
        const qint64 p = product(QStringLiteral("P1"));
        for (int i = 0; i < 3; ++i) {
            const qint64 id = scratchLine(a.user, Slot, p, "0.5", "7.37", "10", vat10);
            db().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_netvalue = :n, voucherdetail_ProductVatValue = :v,"
                                     " voucherdetail_VatValue = :v2, voucherdetail_ProductVatValueFloat = :x, voucherdetail_finalPrice = :f"
                                     " WHERE VoucherDetail_id = :id"),
                      {{QStringLiteral("n"), mv("3.35")}, {QStringLiteral("v"), mv("0.34")}, {QStringLiteral("v2"), mv("0.34")},
                       {QStringLiteral("x"), mv("0.335")}, {QStringLiteral("f"), mv("3.685")}, {QStringLiteral("id"), id}});
        }
        const ProcResult sum = db().call(QStringLiteral("Voucher_SumDetailsTemp"), {{QStringLiteral("@User_id"), a.user}, {QStringLiteral("@Scratch_Key"), Slot}});
        // The stored VAT adds up to 1.02 against 1.01 from the exact values, so one cent remains
        // to be given back. The total below already shows the corrected 1.01, although no line was
        // changed by a recalculation.
        QCOMPARE(sum.resultSet().value(0, QStringLiteral("VatRemains")).toInt(), 1);
        QCOMPARE(total(sum, "ProductsExpensesVatValue"), m("1.01"));
    }

    void userWithoutLinesGetsZeros()
    {
        const qint64 p = product(QStringLiteral("P1"));
        // This scratch line belongs to document 55, which lets the filter below be tried with a
        // matching and a different id.
        scratchLine(a.user, Slot, p, "1", "10", "24", vat24, 55);
        scratchLine(a.user, Slot, 0, "0", "0", "0");
        recalc(voucherCode(false, false));
        // Merges the extra parameters into the user and slot, so each call differs only by the
        // optional document filter.
        auto sum = [&](const Params &extra) {
            Params params{{QStringLiteral("@User_id"), a.user}, {QStringLiteral("@Scratch_Key"), Slot}};
            params.insert(extra);
            return db().call(QStringLiteral("Voucher_SumDetailsTemp"), params);
        };
        QCOMPARE(total(sum({}), "TotalValue"), m("12.40"));
        QCOMPARE(total(sum({{QStringLiteral("@Voucher_id"), 55}}), "TotalValue"), m("12.40"));
        const ProcResult otherDoc = sum({{QStringLiteral("@Voucher_id"), 56}});
        // A filter that matches no line still returns one row, filled with zeros, so callers can
        // read row 0 without checking for an empty result.
        QCOMPARE(otherDoc.resultSet().rowCount(), 1);
        QCOMPARE(total(otherDoc, "TotalValue"), Money());
        const ProcResult nobody = db().call(QStringLiteral("Voucher_SumDetailsTemp"), {{QStringLiteral("@User_id"), otherUser}});
        QCOMPARE(total(nobody, "TotalValue"), Money());
        QCOMPARE(total(nobody, "Quantity"), Money());
    }

    void levyComesFromTheProduct()
    {
        const qint64 withLevy = product(QStringLiteral("L1"), mv("0.5"));
        const qint64 without = product(QStringLiteral("L2"));
        const qint64 l1 = scratchLine(a.user, Slot, withLevy, "2", "1", "24", vat24);
        const qint64 l2 = scratchLine(a.user, Slot, without, "1", "1", "24", vat24);
        // The levy is 0.5 per unit: 2 units give 1.00 of expenses and 0.24 VAT on them. The first
        // line's VAT is then 0.48 on the goods plus 0.24, which is 0.72.
        const ProcResult r = recalc(voucherCode(false, true), "0", 2);
        QCOMPARE(column(l1, QStringLiteral("voucherdetail_expenses")), m("1.00"));
        QCOMPARE(column(l1, QStringLiteral("voucherdetail_ExpensesVatValue")), m("0.24"));
        QCOMPARE(column(l1, QStringLiteral("voucherdetail_VatValue")), m("0.72"));
        QCOMPARE(column(l2, QStringLiteral("voucherdetail_expenses")), Money());
        QCOMPARE(total(r, "ExpensesNetValue"), m("1.00"));
        QCOMPARE(total(r, "ExpensesVatValue"), m("0.24"));
        // Goods 2.00 + 1.00 plus the levy 1.00; the VAT is 0.72 + 0.24, giving 4.96 in total.
        QCOMPARE(total(r, "ProductsExpensesNetValue"), m("4.00"));
        QCOMPARE(total(r, "ProductsExpensesVatValue"), m("0.96"));
        QCOMPARE(total(r, "TotalValue"), m("4.96"));
    }

    void documentDiscountAndBadDiscount()
    {
        const qint64 p = product(QStringLiteral("P1"));
        const qint64 l = scratchLine(a.user, Slot, p, "3", "10", "24", vat24);
        const ProcResult r = recalc(voucherCode(false, false), "5");
        // The document discount is written into the line itself, and 5% of 3 x 10 gives the 1.50
        // below.
        QCOMPARE(column(l, QStringLiteral("voucherdetail_discountpercentage1")), m("5"));
        QCOMPARE(total(r, "DiscountValue"), m("1.50"));
        bool failed = false;
        try {
            // The discount is a word instead of a number; the call must raise DbError and leave
            // the 5% from the earlier call in place.
            db().call(QStringLiteral("Voucher_RecalcDetailsTemp"), {{QStringLiteral("@User_id"), a.user}, {QStringLiteral("@Scratch_Key"), Slot},
                                                                     {QStringLiteral("@Voucher_discount"), QStringLiteral("πέντε")}});
        } catch (const DbError &) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(column(l, QStringLiteral("voucherdetail_discountpercentage1")), m("5")); // nothing written
    }

    void computeVatsRebuildsTheAnalysis()
    {
        // The header amounts differ slightly from what the lines add up to: 310.50 against 310.00
        // net, and 62.31 against 62.30 VAT. The analysis has to match the header.
        const qint64 voucher = insertId(db(), QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_netvalue, voucher_vatvalue)"
                                                             " VALUES (:c, :n, :v) RETURNING Voucher_id"),
                                        {{QStringLiteral("c"), a.company}, {QStringLiteral("n"), mv("310.50")}, {QStringLiteral("v"), mv("62.31")}});
        auto line = [&](qint64 product, const char *net, const char *pct, qint64 vs, bool expense, const char *levy) {
            db().exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_netvalue,"
                                     " voucherdetail_vatstate_percentage, voucherdetail_vatstate_id, voucherdetail_IsExpense, voucherdetail_expenses)"
                                     " VALUES (:v, :p, :n, :pct, :vs, :e, :l)"),
                      {{QStringLiteral("v"), voucher}, {QStringLiteral("p"), product}, {QStringLiteral("n"), mv(net)},
                       {QStringLiteral("pct"), mv(pct)}, {QStringLiteral("vs"), vs}, {QStringLiteral("e"), expense ? 1 : 0},
                       {QStringLiteral("l"), mv(levy)}});
        };
        const qint64 p = product(QStringLiteral("P1"));
        line(p, "150", "24", vat24, false, "0");
        line(p, "50", "24", vat24, false, "0");
        line(p, "100", "13", vat13, false, "10");
        // An expense line stays out of the analysis, as does the line without a product after it;
        // otherwise the 24% net would not be 200.00.
        line(p, "77", "24", vat24, true, "0");
        line(0, "999", "24", vat24, false, "0"); // not a product line

        for (int run = 0; run < 2; ++run) { // a second run replaces the rows
            QCOMPARE(db().call(QStringLiteral("Voucher_ComputeVats"), {{QStringLiteral("@Voucher_id"), voucher}}).returnValue, 1);
            QSqlQuery &q = db().exec(QStringLiteral("SELECT VoucherVat_Vatstate_Percentage, VoucherVat_VatState_id, VoucherVat_NetValue,"
                                                    " VoucherVat_VatValue, VoucherVat_VatState_BasicType FROM VouchersVats"
                                                    " WHERE VoucherVat_Voucher_id = :v ORDER BY VoucherVat_Vatstate_Percentage"),
                                     {{QStringLiteral("v"), voucher}});
            QStringList got;
            // Each row becomes one string, so a single comparison covers row count, order and
            // values. The state id is shown as 13 or 24 because real ids depend on the database.
            while (q.next())
                got << QStringLiteral("%1 %2 %3 %4 %5")
                           .arg(Money::fromVariant(q.value(0)).toString(0), QString::number(q.value(1).toLongLong() == vat13 ? 13 : 24),
                                Money::fromVariant(q.value(2)).toString(2), Money::fromVariant(q.value(3)).toString(2))
                           .arg(q.value(4).toInt());
            // The 24% row is 150 + 50 with 48.00 VAT. The 13% row starts as 100 plus the levy of
            // 10 with 14.30 VAT, then takes the differences from the header, 0.50 net and 0.01
            // VAT.
            QCOMPARE(got, (QStringList{QStringLiteral("13 13 110.50 14.31 3"), QStringLiteral("24 24 200.00 48.00 1")}));
        }
        // An id that matches no document is reported through the return value, 0 instead of 1, and
        // not by an exception.
        QCOMPARE(db().call(QStringLiteral("Voucher_ComputeVats"), {{QStringLiteral("@Voucher_id"), voucher + 1000}}).returnValue, 0);
    }
};

// The moc include has to follow the class, because Q_OBJECT is used in a source file and the
// generated code needs the full definition.
KOVIRA_DB_TEST_MAIN(TestRecalcProcedures)
#include "tdb_recalc.moc"
