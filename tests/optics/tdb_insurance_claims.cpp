// The insurance documents list and the claims staging on both engines: the shares of the
// lines, the values of the five tables read back with plain SQL as the claims system reads
// them, a batch that stages nothing, two connections on one claim, the list's filters, the
// corrections, and two companies.
#include "database/DbError.h"
#include "database/Procedure.h"
#include "optics/procedures/InsuranceClaims.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <atomic>
#include <thread>

using namespace kovira;
using namespace kovira::optics;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
// Amounts are written as decimal text, so a value such as 33.33 does not pass through a
// floating-point number on its way into Money.
Money m(const char *t) { return Money::fromString(QString::fromLatin1(t)); }
} // namespace

// The companies, insurer, policy and products are made once; the tests then store their own
// documents and stage them. A claim is keyed by the static id of its document, so most checks
// select by that id and ignore what earlier tests left behind. Some still depend on order: Qt Test
// runs the slots as declared, and corrections expects that company B has staged nothing yet.
class TestInsuranceClaims : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    test::CompanyFixture a, b;
    // lens and frame are both products of lensCategory, with the codes LENS-R and LENS-L;
    // prescriptionRows uses them as the right and the left lens.
    qint64 codeA = 0, codeB = 0, insurer = 0, policy = 0, klass = 0, customerA = 0, customerB = 0, lens = 0, frame = 0, lensCategory = 0;
    // The counters run on through all tests and both companies, so no two documents share a static
    // id or a number, and no two lines share a line id.
    qint64 nextStatic = 5000, nextLine = 90000, nextNumber = 1;
    Database &db() { return m_tdb->db(); }
    qint64 count(const QString &sql, const Binds &binds = {}) { return db().scalar(sql, binds).toLongLong(); }

    // The settings that are the same for every claim of the run. headerValues and prescriptionRows
    // read these values back from the claim tables, so a change here has to be made there too.
    static Params profile()
    {
        return {{s("@CompanyCode"), s("BUPA")}, {s("@CountryCode"), s("KSA")},       {s("@BenType"), s("OPT")},
                {s("@BenHead"), s("OPTICAL")},  {s("@DiagnosisCode"), s("H52.0")}, {s("@DiagnosisDesc"), s("HYPERMETROPIA")}};
    }
    // Stages a list of documents in one call and returns one result row per document; the callers
    // read the rows in the order of the ids they passed. With no connection given, it uses the
    // fixture's own.
    ProcResult stage(qint64 user, const QList<qint64> &ids, const QString &batch = s("B-1"), Database *on = nullptr)
    {
        Params p = profile();
        p.insert(s("@User_id"), user);
        p.insert(s("@Voucher_StaticIDs"), IdList::join(ids));
        p.insert(s("@BatchNo"), batch);
        // The batch covers January 2026, and document() dates its documents on the 15th of that
        // month.
        p.insert(s("@BatchStartDate"), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        p.insert(s("@BatchEndDate"), QDateTime(QDate(2026, 1, 31), QTime(0, 0)));
        return (on ? *on : db()).call(s("DHS_StageBatch"), p);
    }
    // The shortcut is what shows up later in the invoice number and in the list's document column,
    // so both companies can use the same one and still have separate ids.
    qint64 code(qint64 company, const QString &shortcut)
    {
        return test::insertId(db(), s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_description, vouchercode_shortcut, vouchercode_Type)"
                                      " VALUES (:c, :d, :s, 1) RETURNING vouchercode_id"),
                              {{s("c"), company}, {s("d"), s("Απόδειξη ") + shortcut}, {s("s"), shortcut}});
    }
    // sex is passed through as given, since gender() feeds it spellings that must not be
    // recognised. The identity and phone numbers are fixed because headerValues expects them in
    // the claim.
    qint64 customer(const test::CompanyFixture &f, const QString &code, const QVariant &sex)
    {
        return test::addParty(db(), f.company, f.shop1, 1,
                              {{s("Customer_Code"), code}, {s("Customer_Lastname"), s("Παπαδόπουλος")}, {s("Customer_sex"), sex},
                               {s("Customer_identityNumber"), s("AB123456")}, {s("Customer_CellPhone"), s("6971234567")}});
    }
    // A stored sales document with its lines (net values) and its extra data; returns the static id.
    qint64 document(const test::CompanyFixture &f, qint64 codeId, qint64 cust, const QList<Money> &lines, const QVariant &approval,
                    const QVariant &deductible = QVariant(), qint64 prescription = 0, qint64 storage = 0, QList<qint64> products = {},
                    const QVariant &insurance = QVariant::fromValue(qint64(-1)))
    {
        // The static id links the extra data and the claim to the document, while the generated
        // Voucher_id links only the lines. The function returns the static id because the
        // procedures ask for that one.
        const qint64 st = nextStatic++;
        // The sum of the lines is stored both as the net value and as the total, so the document
        // total carries no VAT although the lines do.
        Money net;
        for (const Money &l : lines)
            net += l;
        // A storage of 0 means the company's first storage, and a prescription of 0 is bound as a
        // typed null, so the document refers to no prescription at all.
        const qint64 v = test::insertId(
            db(),
            s("INSERT INTO Vouchers (Voucher_StaticID, Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date, voucher_shopstorage_id,"
              " voucher_Customer_ID, voucher_customer_code, voucher_customer_name, voucher_ProductsNetValue, voucher_totalvalue, voucher_User_ID,"
              " voucher_CreatedFromPrescription_id) VALUES (:st, :c, :code, :n, :d, :sto, :cu, 'C1', :name, :net, :net2, :u, :p) RETURNING Voucher_id"),
            {{s("st"), st}, {s("c"), f.company}, {s("code"), codeId}, {s("n"), nextNumber++}, {s("d"), QDate(2026, 1, 15)},
             {s("sto"), storage ? storage : f.storage1}, {s("cu"), cust}, {s("name"), s("Παπαδόπουλος Γιάννης")},
             {s("net"), QVariant::fromValue(net)}, {s("net2"), QVariant::fromValue(net)}, {s("u"), f.user},
             {s("p"), prescription ? QVariant(prescription) : QVariant(QMetaType::fromType<qint64>())}});
        // A line beyond the end of products gets product 0, which is how a test makes a line
        // without a product. VAT is 24 % rounded to cents: a net value of 33.33 gives 7.9992,
        // stored as 8.00.
        for (int i = 0; i < lines.size(); ++i)
            db().exec(s("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_productcode,"
                        " voucherdetail_productdescription, voucherdetail_netvalue, voucherdetail_vatstate_percentage, voucherdetail_VatValue,"
                        " VoucherDetail_StaticID) VALUES (:v, :p, :k, :t, :n, 24, :vat, :ls)"),
                      {{s("v"), v}, {s("p"), i < products.size() ? products.at(i) : 0}, {s("k"), QStringLiteral("P%1").arg(i)},
                       {s("t"), QStringLiteral("Είδος %1").arg(i)}, {s("n"), QVariant::fromValue(lines.at(i))},
                       {s("vat"), QVariant::fromValue((lines.at(i) * m("0.24")).round(2))}, {s("ls"), nextLine++}});
        // The default -1 stands for the fixture's insurer. An invalid QVariant converts to 0, not
        // -1, so it is passed on and stored as null: that is how listFilters makes an uninsured
        // document.
        const QVariant ins = insurance.toLongLong() == -1 ? QVariant(insurer) : insurance;
        // The 20 stored here as the deductible percentage differs on purpose of the checks from
        // the 15 of the policy class: the list's share in listFilters works out only with 15. A
        // missing approval or deductible is bound as a typed null, which is not the same case as
        // zero.
        db().exec(s("INSERT INTO VouchersAdds (VoucherAdd_VoucherStatic_id, VoucherAdd_Insurance_id, VoucherAdd_MemberShipNo, VoucherAdd_InsurancePolicy_id,"
                    " VoucherAdd_InsurancePolicyClass_id, VoucherAdd_ApprovalAmount, VoucherAdd_DeductableAmount, VoucherAdd_DeductablePercentage,"
                    " VoucherAdd_InsurancePolicyCompany, VoucherAdd_InsurancePolicyClass)"
                    " VALUES (:s, :i, 'M-77', :p, :k, :a, :d, 20, 'Εργοδότης ΑΕ', 'GOLD')"),
                  {{s("s"), st}, {s("i"), ins}, {s("p"), policy}, {s("k"), klass},
                   {s("a"), approval.isValid() ? approval : QVariant(QMetaType::fromType<QString>())},
                   {s("d"), deductible.isValid() ? deductible : QVariant(QMetaType::fromType<QString>())}});
        return st;
    }
    // Without extra parameters this is the full list the user may see; a test adds one filter at a
    // time and looks for its own documents in the result.
    ResultSet list(qint64 user, const Params &extra = {})
    {
        Params p = extra;
        p.insert(s("@User_id"), user);
        return db().call(s("Vouchers_ViewInsurances"), p).resultSet();
    }
    // Returns -1 when the document is not listed. The tests use that as the proof of absence,
    // because the list also holds documents of earlier tests.
    static int rowOf(const ResultSet &rows, qint64 staticId)
    {
        for (int i = 0; i < rows.rowCount(); ++i)
            if (rows.value(i, s("Voucher_StaticID")).toLongLong() == staticId)
                return i;
        return -1;
    }
    // Reads one amount per line of a claim. The order by ServiceID matters: the remainder of a
    // split falls on the last line, so unordered rows could not be compared with the expected
    // lists. The names are put into the SQL text and must be literals.
    QList<Money> column(const char *col, const char *table, qint64 claim)
    {
        QList<Money> out;
        QSqlQuery &q = db().exec(QStringLiteral("SELECT %1 FROM %2 WHERE ProIdClaim = :c ORDER BY ServiceID").arg(QLatin1String(col), QLatin1String(table)),
                                 {{s("c"), claim}});
        while (q.next())
            out << Money::fromVariant(q.value(0));
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        a = test::makeCompany(db(), s("Εταιρεία Α"), s("A"));
        b = test::makeCompany(db(), s("Εταιρεία Β"), s("B"));
        // Both users get the same rights, so when company B is refused later, the reason is the
        // company and not a missing right.
        for (qint64 u : {a.user, b.user})
            test::grantFormRights(db(), u, insuranceDocumentsFormName(), {s("Store"), s("Delete")});
        // The shortcut is the same in both companies, so a document type can be told apart by its
        // id alone.
        codeA = code(a.company, s("ΑΠ"));
        codeB = code(b.company, s("ΑΠ"));
        // The insurer is not tied to a company: documents of A and B both point to it, and
        // twoCompanies therefore cannot pass through a difference of insurer.
        insurer = test::insertId(db(), s("INSERT INTO Insurances (Insurance_Title) VALUES ('Bupa Arabia') RETURNING Insurance_id"), {});
        policy = test::insertId(db(), s("INSERT INTO InsurancesPolicies (InsurancePolicy_Insurance_id, InsurancePolicy_Number, InsurancePolicy_Company)"
                                        " VALUES (:i, 'POL-1', 'Εργοδότης ΑΕ') RETURNING InsurancePolicy_id"),
                                 {{s("i"), insurer}});
        // The customer pays 15 %, up to 100. The amounts in listFilters stay far below that limit,
        // so the percentage alone decides the share there.
        klass = test::insertId(db(), s("INSERT INTO InsurancesPoliciesClasses (InsurancePolicyClass_InsurancePolicy_id, InsurancePolicyClass_Title,"
                                       " InsurancePolicyClass_PercentageOfInvoicePaidByCustomer, InsurancePolicyClass_MaxOfInvoicePaidByCustomer)"
                                       " VALUES (:p, 'GOLD', 15, 100) RETURNING InsurancePolicyClass_id"),
                               {{s("p"), policy}});
        // Only shop 1 gets a branch code; listFilters relies on shop 2 having none.
        db().exec(s("INSERT INTO InsurancesBranchesCodes (InsuranceBranchCode_Insurance_id, InsuranceBranchCode_Shop_id, InsuranceBranchCode_Code)"
                    " VALUES (:i, :s, 'BR-A1')"),
                  {{s("i"), insurer}, {s("s"), a.shop1}});
        customerA = customer(a, s("C1"), s("ΑΝΔΡΑΣ"));
        customerB = customer(b, s("C1"), s("ΓΥΝΑΙΚΑ"));
        // The title is part of an expected value: prescriptionRows looks for it after "Right" and
        // "Left".
        lensCategory = test::insertId(db(), s("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, 'Φακοί')"
                                              " RETURNING productcategory_id"),
                                      {{s("c"), a.company}});
        auto product = [&](const char *code) {
            return test::insertId(db(), s("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id)"
                                          " VALUES (:c, :k, :k, :g) RETURNING product_id"),
                                  {{s("c"), a.company}, {s("k"), QString::fromLatin1(code)}, {s("g"), lensCategory}});
        };
        lens = product("LENS-R");
        frame = product("LENS-L");
    }

    // ---- The shares of the lines ------------------------------------------------------------

    void shares_data()
    {
        // claimed is the approval split over the lines, coInsurance is the deductible split the
        // same way, and headerNet is the approval less the deductible. An empty deductible stands
        // for null.
        QTest::addColumn<QString>("approval");
        QTest::addColumn<QString>("deductible");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QStringList>("claimed");
        QTest::addColumn<QStringList>("coInsurance");
        QTest::addColumn<QString>("headerNet");
        // 100.00 / 3 rounds to 33.33; two such shares make 66.66, and the last line takes the
        // remaining 33.34. The header keeps 100.00 - 30.00 = 70.00.
        QTest::newRow("three lines, the remainder on the last") << "100.00" << "30.00" << 3 << QStringList{"33.33", "33.33", "33.34"}
                                                                << QStringList{"10.00", "10.00", "10.00"} << "70.00";
        // The approval divides evenly while the deductible does not: 3.33 + 3.33 leaves 3.34 for
        // the last line, so each amount has its own remainder.
        QTest::newRow("deductible with a remainder") << "90.00" << "10.00" << 3 << QStringList{"30.00", "30.00", "30.00"}
                                                     << QStringList{"3.33", "3.33", "3.34"} << "80.00";
        QTest::newRow("one line takes it all") << "55.55" << "" << 1 << QStringList{"55.55"} << QStringList{"0.00"} << "55.55";
        // 0.02 / 3 is 0.0067 and rounds up to 0.01; two shares use up the amount and the last gets
        // 0.00. 0.01 / 3 rounds down to 0.00, so there the last line takes the whole cent. Cutting
        // off instead of rounding would give 0.00, 0.00 and 0.02 for the approval.
        QTest::newRow("two thirds of a cent") << "0.02" << "0.01" << 3 << QStringList{"0.01", "0.01", "0.00"} << QStringList{"0.00", "0.00", "0.01"}
                                              << "0.01";
    }
    void shares()
    {
        QFETCH(QString, approval);
        QFETCH(QString, deductible);
        QFETCH(int, lines);
        QFETCH(QStringList, claimed);
        QFETCH(QStringList, coInsurance);
        QFETCH(QString, headerNet);
        // Every line is worth 50 whatever the approval is. In the row with one line the approval
        // of 55.55 is above that, and the claim still takes it in full.
        QList<Money> nets;
        for (int i = 0; i < lines; ++i)
            nets << m("50");
        const qint64 id = document(a, codeA, customerA, nets, QVariant::fromValue(Money::fromString(approval)),
                                   deductible.isEmpty() ? QVariant() : QVariant::fromValue(Money::fromString(deductible)));
        const ProcResult r = stage(a.user, {id});
        // Checked before the amounts, so a refused document is reported as such and not as an
        // empty list of shares.
        QCOMPARE(r.resultSet().value(0, s("Result")).toInt(), int(ClaimStaged));
        QStringList gotClaimed, gotNet, gotCo;
        for (const Money &x : column("LineClaimedAmount", "DHSService_Details", id))
            gotClaimed << x.toString(2);
        for (const Money &x : column("NetAmount", "DHSService_Details", id))
            gotNet << x.toString(2);
        for (const Money &x : column("CoInsurance", "DHSService_Details", id))
            gotCo << x.toString(2);
        QCOMPARE(gotClaimed, claimed);
        // The net amount of a line equals its claimed amount: the deductible stands beside it in
        // CoInsurance and is taken off only in the header total.
        QCOMPARE(gotNet, claimed);
        QCOMPARE(gotCo, coInsurance);
        QCOMPARE(Money::fromVariant(db().scalar(s("SELECT TotalNetAmount FROM DHSClaim_Header WHERE ProIdclaim = :c"), {{s("c"), id}})).toString(2),
                 headerNet);
    }

    void spreadAddsUp()
    {
        // Covers counts that do not divide 100.00. With seven parts the share is 14.29, six of
        // them make 85.74, and the last is 14.26, so the remainder can also make the last part
        // smaller.
        for (int n = 1; n <= 9; ++n) {
            const QList<Money> parts = spreadToCents(m("100.00"), n);
            Money sum;
            for (const Money &p : parts)
                sum += p;
            QCOMPARE(parts.size(), n);
            QCOMPARE(sum, m("100.00"));
        }
        // No lines means no shares, not a division by zero.
        QVERIFY(spreadToCents(m("1"), 0).isEmpty());
    }

    // ---- What a claim holds -------------------------------------------------------------------

    void noApprovalIsListed_data()
    {
        // Zero and null have to end the same way, although document() stores them as different
        // values.
        QTest::addColumn<QVariant>("approval");
        QTest::newRow("zero") << QVariant::fromValue(Money());
        QTest::newRow("null") << QVariant();
    }
    void noApprovalIsListed()
    {
        QFETCH(QVariant, approval);
        const qint64 none = document(a, codeA, customerA, {m("10")}, approval);
        const qint64 some = document(a, codeA, customerA, {m("10")}, QVariant::fromValue(m("10")));
        // The document without approval comes first, so the second row also shows that the batch
        // goes on after it. Such a document is reported in its row and raises no error, unlike the
        // cases in overLongInvoiceStagesNothing.
        const ResultSet r = stage(a.user, {none, some}).resultSet();
        QCOMPARE(r.rowCount(), 2);
        QCOMPARE(r.value(0, s("Result")).toInt(), int(ClaimNoApproval));
        QCOMPARE(r.value(1, s("Result")).toInt(), int(ClaimStaged));
        QCOMPARE(count(s("SELECT COUNT(*) FROM DHSClaim_Header WHERE ProIdclaim = :c"), {{s("c"), none}}), 0);
        QCOMPARE(count(s("SELECT COUNT(*) FROM DHSService_Details WHERE ProIdClaim = :c"), {{s("c"), none}}), 0);
        // The list tells from ExistsInDhs whether a document has a claim, so the flag has to
        // follow what was really stored.
        const ResultSet rows = list(a.user);
        QCOMPARE(rows.value(rowOf(rows, none), s("ExistsInDhs")).toInt(), 0);
        QCOMPARE(rows.value(rowOf(rows, some), s("ExistsInDhs")).toInt(), 1);
    }

    void stagingTwiceKeepsOneClaim()
    {
        const qint64 id = document(a, codeA, customerA, {m("10"), m("20")}, QVariant::fromValue(m("25")));
        stage(a.user, {id});
        // Changed with plain SQL, as a mark on the first claim that the second staging has to
        // remove.
        db().exec(s("UPDATE DHSClaim_Header SET PatientName = 'διορθωμένο' WHERE ProIdclaim = :c"), {{s("c"), id}});
        stage(a.user, {id}, s("B-2"));
        // The document has two lines, so a second staging that added to the first would leave two
        // headers and four rows in each line table.
        QCOMPARE(count(s("SELECT COUNT(*) FROM DHSClaim_Header WHERE ProIdclaim = :c"), {{s("c"), id}}), 1);
        for (const char *t : {"DHSService_Details", "DHS_Itemdetails"})
            QCOMPARE(count(s("SELECT COUNT(*) FROM %1 WHERE ProIdClaim = :c").arg(QLatin1String(t)), {{s("c"), id}}), 2);
        // The second staging replaced the claim, corrections included.
        QCOMPARE(db().scalar(s("SELECT BatchNo FROM DHSClaim_Header WHERE ProIdclaim = :c"), {{s("c"), id}}).toString(), s("B-2"));
        QCOMPARE(db().scalar(s("SELECT PatientName FROM DHSClaim_Header WHERE ProIdclaim = :c"), {{s("c"), id}}).toString(),
                 s("Παπαδόπουλος Γιάννης"));
    }

    void gender_data()
    {
        // An empty code stands for null in the claim. Greek words count with or without accent and
        // in either case, the English words too; an empty or unknown text must give no gender
        // rather than a default one.
        QTest::addColumn<QString>("sex");
        QTest::addColumn<QString>("code");
        QTest::newRow("ΑΝΔΡΑΣ") << s("ΑΝΔΡΑΣ") << "M";
        QTest::newRow("ΓΥΝΑΙΚΑ") << s("ΓΥΝΑΙΚΑ") << "F";
        QTest::newRow("Άνδρας") << s("Άνδρας") << "M";
        QTest::newRow("MALE") << "MALE" << "M";
        QTest::newRow("female") << "female" << "F";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("other") << "X" << "";
    }
    void gender()
    {
        QFETCH(QString, sex);
        QFETCH(QString, code);
        // The sex is part of the customer code, so each data row has a customer code of its own.
        const qint64 cust = customer(a, s("G") + sex, sex);
        const qint64 id = document(a, codeA, cust, {m("10")}, QVariant::fromValue(m("10")));
        stage(a.user, {id});
        const QVariant got = db().scalar(s("SELECT PatientGender FROM DHSClaim_Header WHERE ProIdclaim = :c"), {{s("c"), id}});
        // Null is checked apart, because a null also turns into an empty text and would pass the
        // next comparison together with an empty string. The trim there accepts a value padded
        // with blanks.
        QCOMPARE(got.isNull(), code.isEmpty());
        QCOMPARE(got.toString().trimmed(), code);
    }

    void headerValues()
    {
        // The deductible of 2 is there for the last check: ClaimedAmount stays at the approved 10
        // and is not reduced to 8.
        const qint64 id = document(a, codeA, customerA, {m("10")}, QVariant::fromValue(m("10")), QVariant::fromValue(m("2")));
        stage(a.user, {id});
        QSqlQuery &q = db().exec(s("SELECT InvoiceNumber, CompanyCode, TreatmentCountryCode, BenType, BenHead, MemberID, PolicyHolderNo, Class,"
                                   " PatientID, MobileNo, UserName, ClaimType, VisitType, BatchNo, ClaimedAmount FROM DHSClaim_Header WHERE ProIdclaim = :c"),
                                 {{s("c"), id}});
        QVERIFY(q.next());
        // The number comes from a counter shared by all tests, so it is read back and not written
        // into the expected text.
        const qint64 number = db().scalar(s("SELECT voucher_number FROM Vouchers WHERE Voucher_StaticID = :c"), {{s("c"), id}}).toLongLong();
        // The invoice number is made of the shop code, the shortcut of the document type and the
        // document number; overLongInvoiceStagesNothing depends on the same make-up.
        QCOMPARE(q.value(0).toString(), QStringLiteral("A1-ΑΠ-%1").arg(number));
        QCOMPARE(q.value(1).toString(), s("BUPA"));
        QCOMPARE(q.value(2).toString(), s("KSA"));
        QCOMPARE(q.value(3).toString(), s("OPT"));
        QCOMPARE(q.value(4).toString(), s("OPTICAL"));
        QCOMPARE(q.value(5).toString(), s("M-77"));
        // This number is held by the policy row and not by the document, so it is reached through
        // the policy id in the document's extra data.
        QCOMPARE(q.value(6).toString(), s("POL-1"));
        QCOMPARE(q.value(7).toString(), s("GOLD"));
        QCOMPARE(q.value(8).toString(), s("AB123456"));
        QCOMPARE(q.value(9).toString(), s("6971234567"));
        QCOMPARE(q.value(10).toString(), s("admin_A"));
        QCOMPARE(q.value(11).toString(), s("1"));
        QCOMPARE(q.value(12).toString(), s("1"));
        QCOMPARE(q.value(13).toString(), s("B-1"));
        QCOMPARE(Money::fromVariant(q.value(14)), m("10"));
    }

    void prescriptionRows()
    {
        // Right and left, distance and near get different values, and some columns are left out,
        // so a value copied from the neighbouring column shows up in the checks below.
        const qint64 presc = test::insertId(
            db(),
            s("INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id, customerperscription_sphere_makran_r, customerperscription_cylinder_makran_l,"
              " customerperscription_cylinder_makran_r, customerperscription_sh_makran_r, customerprescription_Oksythta_makran_r,"
              " customerprescription_Oksythta_plhsion_l, customerprescription_makran_vertex, customerprescription_makran_productRight_id,"
              " customerprescription_makran_productLeft_id) VALUES (:c, 1.5, -1.25, -0.5, 18, '10/10', '8/10', 12, :r, :l)"
              " RETURNING CustomerPrescription_id"),
            {{s("c"), customerA}, {s("r"), lens}, {s("l"), frame}});
        // The first two lines carry the right and the left lens of the prescription, the third has
        // no product; the three expected categories further down follow this order.
        const qint64 id = document(a, codeA, customerA, {m("40"), m("40"), m("20")}, QVariant::fromValue(m("90")), QVariant(), presc, 0,
                                   {lens, frame, 0});
        // Staged in the same call but without a prescription, to show that the diagnosis and eye
        // rows come from the prescription and not from the batch.
        const qint64 plain = document(a, codeA, customerA, {m("40")}, QVariant::fromValue(m("40")));
        stage(a.user, {id, plain});
        QSqlQuery &d = db().exec(s("SELECT DiagnosisID, DiagnosisCode, DiagnosisDesc FROM DHSDiagnosis_Details WHERE ProIdClaim = :c"), {{s("c"), id}});
        QVERIFY(d.next());
        // The id of the prescription serves as the diagnosis id, and as SerialNo in the eye values
        // below.
        QCOMPARE(d.value(0).toLongLong(), presc);
        QCOMPARE(d.value(1).toString(), s("H52.0"));
        QCOMPARE(d.value(2).toString(), s("HYPERMETROPIA"));
        QSqlQuery &o = db().exec(s("SELECT SerialNo, RightEyeSphere_Distance, LeftEyeCylinder_Distance, RightEyeCylinder_Distance,"
                                   " RightEye_VA_Distance, LeftEye_VA_Near, Vertex, LeftEyeSphere_Near FROM DHS_OpticalVitalSign WHERE ProIdClaim = :c"),
                                 {{s("c"), id}});
        QVERIFY(o.next());
        QCOMPARE(o.value(0).toLongLong(), presc);
        // The values are stored as text with two decimals, so 1.5 reads "1.50" and 12 reads
        // "12.00".
        QCOMPARE(o.value(1).toString(), s("1.50"));
        QCOMPARE(o.value(2).toString(), s("-1.25"));
        QCOMPARE(o.value(3).toString(), s("-0.50"));
        QCOMPARE(o.value(4).toString(), s("10/10")); // the acuity, not the fitting height 18
        QCOMPARE(o.value(5).toString(), s("8/10"));
        QCOMPARE(o.value(6).toString(), s("12.00"));
        // The near sphere was never filled: it has to stay null, since 0.00 would be a measured
        // value.
        QVERIFY(o.value(7).isNull());
        QSqlQuery &g = db().exec(s("SELECT ServiceGategory FROM DHSService_Details WHERE ProIdClaim = :c ORDER BY ServiceID"), {{s("c"), id}});
        QStringList categories;
        while (g.next())
            categories << (g.value(0).isNull() ? s("<null>") : g.value(0).toString());
        // The side comes from comparing the line's product with the two lenses of the
        // prescription, and the rest is the title of the product's category. Both products share
        // one category, so only that comparison tells them apart.
        QCOMPARE(categories, (QStringList{s("Right Φακοί"), s("Left Φακοί"), s("<null>")}));
        for (const char *t : {"DHSDiagnosis_Details", "DHS_OpticalVitalSign"})
            QCOMPARE(count(s("SELECT COUNT(*) FROM %1 WHERE ProIdClaim = :c").arg(QLatin1String(t)), {{s("c"), plain}}), 0);
    }

    // ---- A batch that stages nothing -----------------------------------------------------------

    void overLongInvoiceStagesNothing()
    {
        // This shop code has 18 characters; with "-ΑΠ-" and at least one digit the invoice number
        // reaches 23 or more, over the limit of 20 that the message names.
        const qint64 shop = test::insertId(db(), s("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'ΚΕΝΤΡΙΚΟ-ΚΑΤΑΣΤΗΜΑ', 'Κεντρικό')"
                                                   " RETURNING shop_id"),
                                           {{s("c"), a.company}});
        // A document belongs to a shop through its storage, so the long code gets into the invoice
        // number only by way of this row.
        const qint64 storage = test::insertId(db(), s("INSERT INTO ShopsStorages (storage_Company_ID, storage_shop_id, storage_title) VALUES (:c, :s, 'Κ')"
                                                      " RETURNING storage_ID"),
                                              {{s("c"), a.company}, {s("s"), shop}});
        // The good document is placed first in the batch: if its claim were kept when the second
        // one fails, the count below would find it.
        const qint64 fits = document(a, codeA, customerA, {m("10")}, QVariant::fromValue(m("10")));
        const qint64 tooLong = document(a, codeA, customerA, {m("10")}, QVariant::fromValue(m("10")), QVariant(), 0, storage);
        try {
            // QFAIL inside the try ends the test by returning, so the catch sees only errors of
            // the call itself.
            stage(a.user, {fits, tooLong});
            QFAIL("a batch with an over-long invoice number was staged");
        } catch (const DbError &e) {
            // The message has to name the document, since the user has staged many at once and
            // must find the one to change.
            QVERIFY2(e.message().contains(QStringLiteral("StaticID %1").arg(tooLong)), qPrintable(e.message()));
            QVERIFY(e.message().contains(s("20 χαρακτήρες")));
        }
        for (qint64 id : {fits, tooLong})
            QCOMPARE(count(s("SELECT COUNT(*) FROM DHSClaim_Header WHERE ProIdclaim = :c"), {{s("c"), id}}), 0);
        try {
            // The batch number has 21 characters, while the document is the one that fits, so only
            // the batch number can be the cause of the refusal.
            stage(a.user, {fits}, s("BATCH-NUMBER-OF-21-CH"));
            QFAIL("an over-long batch number was staged");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(s("Batch No")), qPrintable(e.message()));
        }
        QCOMPARE(count(s("SELECT COUNT(*) FROM DHSClaim_Header WHERE ProIdclaim = :c"), {{s("c"), fits}}), 0);
    }

    void missingProfileStagesNothing()
    {
        const qint64 id = document(a, codeA, customerA, {m("10")}, QVariant::fromValue(m("10")));
        try {
            // Called directly because stage() would add the whole profile; here only the company
            // code is given. The invalid QTime() makes QDateTime use midnight, as in the other
            // calls.
            db().call(s("DHS_StageBatch"), {{s("@User_id"), a.user},
                                            {s("@Voucher_StaticIDs"), QString::number(id)},
                                            {s("@BatchNo"), s("B-1")},
                                            {s("@BatchStartDate"), QDateTime(QDate(2026, 1, 1), QTime())},
                                            {s("@BatchEndDate"), QDateTime(QDate(2026, 1, 31), QTime())},
                                            {s("@CompanyCode"), s("BUPA")}});
            QFAIL("staged without a profile");
        } catch (const DbError &e) {
            // The message has to name both a missing setting and the file where it belongs,
            // because the user can do nothing about it in the window.
            QVERIFY2(e.message().contains(s("BenType")) && e.message().contains(s("kovira.ini")), qPrintable(e.message()));
        }
        // An empty profile reports its gaps by itself, so they can be known before any call to the
        // database.
        QCOMPARE(ClaimsProfile{}.missing().isEmpty(), false);
        QCOMPARE(count(s("SELECT COUNT(*) FROM DHSClaim_Header WHERE ProIdclaim = :c"), {{s("c"), id}}), 0);
    }

    // ---- Two connections ----------------------------------------------------------------------

    void twoConnectionsLeaveOneClaim()
    {
        // Both threads stage this one document again and again, each time replacing what the other
        // has just written.
        const qint64 id = document(a, codeA, customerA, {m("10"), m("15")}, QVariant::fromValue(m("20")));
        // Raised from both threads, hence atomic; it is compared only after both have ended, so
        // the test macros run on the main thread alone.
        std::atomic<int> failures{0};
        auto run = [&] {
            // Each thread opens its own connection, because Qt allows a connection to be used only
            // in the thread that created it.
            std::unique_ptr<Database> own = m_tdb->connect();
            // Fifty rounds in each thread give the two replacements many chances to overlap; a
            // single call could pass by luck of timing.
            for (int i = 0; i < 50; ++i) {
                try {
                    Params p = profile();
                    p.insert(s("@User_id"), a.user);
                    p.insert(s("@Voucher_StaticID"), id);
                    p.insert(s("@BatchNo"), s("B-1"));
                    p.insert(s("@BatchStartDate"), QDateTime(QDate(2026, 1, 1), QTime()));
                    p.insert(s("@BatchEndDate"), QDateTime(QDate(2026, 1, 31), QTime()));
                    own->call(s("DHS_FillTablesWithOneVoucher"), p);
                } catch (const DbError &) {
                    // The error is counted here because an exception leaving the function of a
                    // std::thread ends the whole program.
                    ++failures;
                }
            }
        };
        std::thread x(run), y(run);
        // The threads use locals of this function by reference, so both must have ended before it
        // returns.
        x.join();
        y.join();
        // Neither connection may be turned away: the one that comes second has to wait and then
        // replace the claim, not fail on a lock or a duplicate key.
        QCOMPARE(failures.load(), 0);
        QCOMPARE(count(s("SELECT COUNT(*) FROM DHSClaim_Header WHERE ProIdclaim = :c"), {{s("c"), id}}), 1);
        // Two rows for the two lines; four would mean that both replacements had left their lines
        // in place.
        QCOMPARE(count(s("SELECT COUNT(*) FROM DHSService_Details WHERE ProIdClaim = :c"), {{s("c"), id}}), 2);
    }

    // ---- The list -------------------------------------------------------------------------------

    void listFilters()
    {
        // Three documents for the filters: one of the insurer in shop 1, one with a null insurer,
        // and one in the second storage, which belongs to shop 2.
        const qint64 insured = document(a, codeA, customerA, {m("33.33")}, QVariant::fromValue(m("20")));
        const qint64 uninsured = document(a, codeA, customerA, {m("10")}, QVariant(), QVariant(), 0, 0, {}, QVariant());
        const qint64 otherShop = document(a, codeA, customerA, {m("10")}, QVariant::fromValue(m("5")), QVariant(), 0, a.storage2);
        const ResultSet all = list(a.user);
        QVERIFY(rowOf(all, insured) >= 0);
        // A document without an insurer is not part of this list, even when no filter is set.
        QCOMPARE(rowOf(all, uninsured), -1);
        const int row = rowOf(all, insured);
        QCOMPARE(all.value(row, s("InsuranceBranchCode_Code")).toString(), s("BR-A1"));
        // Shop 2 has no branch code with this insurer: the document has to stay in the list with a
        // null there and not drop out.
        QVERIFY(all.value(rowOf(all, otherShop), s("InsuranceBranchCode_Code")).isNull());
        // 33.33 × 15 % = 4.9995: the customer's share 5.00, the insurer's 28.33.
        QCOMPARE(Money::fromVariant(all.value(row, s("calced5"))), m("5.00"));
        QCOMPARE(Money::fromVariant(all.value(row, s("calced7"))), m("28.33"));
        // The two columns start differently: Parastatiko with the shortcut of the document type,
        // Reference with the code of the shop.
        QCOMPARE(all.value(row, s("Parastatiko")).toString().left(3), s("ΑΠ-"));
        QVERIFY(all.value(row, s("Reference")).toString().startsWith(s("A1-")));
        const ResultSet shop2 = list(a.user, {{s("@Shop_ID"), a.shop2}});
        QCOMPARE(rowOf(shop2, insured), -1);
        QVERIFY(rowOf(shop2, otherShop) >= 0);
        // An id no insurer has. The whole list has to be empty, including the documents of earlier
        // tests.
        const ResultSet otherInsurer = list(a.user, {{s("@Insurance_ID"), insurer + 1000}});
        QCOMPARE(otherInsurer.rowCount(), 0);
        // The blank after the id is deliberate input: a list of types that ends with a separator
        // is still accepted.
        const ResultSet codes = list(a.user, {{s("@VoucherCodes_String"), QStringLiteral("%1 ").arg(codeA)}});
        QVERIFY(rowOf(codes, insured) >= 0);
        const ResultSet dates = list(a.user, {{s("@Date1"), QDateTime(QDate(2026, 1, 15), QTime(0, 0))},
                                              {s("@Date2"), QDateTime(QDate(2026, 1, 15), QTime(0, 0))}});
        QVERIFY(rowOf(dates, insured) >= 0); // the "to" day whole
        // A quote or a "%" is not a list of types: refused, never part of the statement.
        for (const QString &bad : {s("1' OR '1'='1"), s("%")})
            QVERIFY_THROWS_EXCEPTION(DbError, list(a.user, {{s("@VoucherCodes_String"), bad}}));
    }

    // ---- Corrections and delete ----------------------------------------------------------------

    void corrections()
    {
        const qint64 id = document(a, codeA, customerA, {m("10"), m("10")}, QVariant::fromValue(m("20")));
        stage(a.user, {id});
        // Corrects one row of this claim and returns the number of rows changed. List 0 is the
        // header, where the row id is 0, and list 1 the service lines, where it is the ServiceID.
        auto correct = [&](qint64 user, int list, qint64 row, const QVariantMap &values) {
            return db()
                .call(s("DHS_CorrectClaim"), {{s("@User_id"), user}, {s("@Voucher_StaticID"), id}, {s("@List"), list}, {s("@Row_id"), row}, {s("@Values"), values}})
                .returnValue;
        };
        QCOMPARE(correct(a.user, 0, 0, {{s("PatientName"), s("Διόρθωση")}}), 1);
        QCOMPARE(db().scalar(s("SELECT PatientName FROM DHSClaim_Header WHERE ProIdclaim = :c"), {{s("c"), id}}).toString(), s("Διόρθωση"));
        // The claim has two lines and only the first is corrected; the count of 1 below shows that
        // the other kept its code.
        const qint64 line = db().scalar(s("SELECT MIN(ServiceID) FROM DHSService_Details WHERE ProIdClaim = :c"), {{s("c"), id}}).toLongLong();
        QCOMPARE(correct(a.user, 1, line, {{s("ServiceCode"), s("NEW")}}), 1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM DHSService_Details WHERE ProIdClaim = :c AND ServiceCode = 'NEW'"), {{s("c"), id}}), 1);
        // A row that does not exist is no error: the call changes nothing and returns 0.
        QCOMPARE(correct(a.user, 1, 123456789, {{s("ServiceCode"), s("NEW")}}), 0);
        // The key that ties the tables together and the request date are closed to corrections, so
        // a claim cannot be moved to another document.
        for (const char *locked : {"ProIdclaim", "ProRequestDate"})
            QVERIFY_THROWS_EXCEPTION(DbError, correct(a.user, 0, 0, {{QString::fromLatin1(locked), 1}}));
        // The name of a column comes from the caller and cannot be bound like a value, so a name
        // that carries a piece of a statement has to be refused.
        QVERIFY_THROWS_EXCEPTION(DbError, correct(a.user, 0, 0, {{s("PatientName = 'x', MSVRef"), s("x")}}));
        // Company B neither corrects, lists, reads nor deletes company A's claim.
        QVERIFY_THROWS_EXCEPTION(DbError, correct(b.user, 0, 0, {{s("PatientName"), s("B")}}));
        // Holds because company B has staged nothing so far. twoCompanies does so and therefore
        // has to stay declared after this test.
        QCOMPARE(db().call(s("DHS_SelectClaims"), {{s("@User_id"), b.user}}).resultSet().rowCount(), 0);
        QVERIFY(db().call(s("DHS_SelectClaims"), {{s("@User_id"), a.user}}).resultSet().rowCount() > 0);
        QVERIFY_THROWS_EXCEPTION(DbError, db().call(s("DHS_SelectClaimDetails"), {{s("@User_id"), b.user}, {s("@Voucher_StaticID"), id}, {s("@List"), 1}}));
        QVERIFY_THROWS_EXCEPTION(DbError, db().call(s("DHS_DeleteOneVoucher"), {{s("@User_id"), b.user}, {s("@Voucher_StaticID"), id}}));
        // Read with plain SQL after B's refused delete, to show that the claim is still there and
        // was not removed before the error.
        QCOMPARE(count(s("SELECT COUNT(*) FROM DHSClaim_Header WHERE ProIdclaim = :c"), {{s("c"), id}}), 1);
        QCOMPARE(db().call(s("DHS_SelectClaimDetails"), {{s("@User_id"), a.user}, {s("@Voucher_StaticID"), id}, {s("@List"), 2}}).resultSet().rowCount(), 2);
        QCOMPARE(db().call(s("DHS_DeleteOneVoucher"), {{s("@User_id"), a.user}, {s("@Voucher_StaticID"), id}}).returnValue, 1);
        // The delete has to clear every claim table. The header spells its key "ProIdclaim" and
        // the others "ProIdClaim", and the query keeps each spelling.
        for (const QString &t : claimTables())
            QCOMPARE(count(s("SELECT COUNT(*) FROM %1 WHERE %2 = :c").arg(t, t == s("DHSClaim_Header") ? s("ProIdclaim") : s("ProIdClaim")), {{s("c"), id}}), 0);
    }

    void twoCompanies()
    {
        const qint64 ofA = document(a, codeA, customerA, {m("10")}, QVariant::fromValue(m("10")));
        const qint64 ofB = document(b, codeB, customerB, {m("10")}, QVariant::fromValue(m("10")));
        const ResultSet listedByB = list(b.user);
        QCOMPARE(rowOf(listedByB, ofA), -1);
        QVERIFY(rowOf(listedByB, ofB) >= 0);
        // The same foreign document is tried in two ways: the procedure for one document throws,
        // while the batch reports ClaimOtherCompany in its row and still stages B's own document.
        Params p = profile();
        p.insert(s("@User_id"), b.user);
        p.insert(s("@Voucher_StaticID"), ofA);
        p.insert(s("@BatchNo"), s("B-1"));
        p.insert(s("@BatchStartDate"), QDateTime(QDate(2026, 1, 1), QTime()));
        p.insert(s("@BatchEndDate"), QDateTime(QDate(2026, 1, 31), QTime()));
        QVERIFY_THROWS_EXCEPTION(DbError, db().call(s("DHS_FillTablesWithOneVoucher"), p));
        const ResultSet batch = stage(b.user, {ofA, ofB}).resultSet();
        QCOMPARE(batch.value(0, s("Result")).toInt(), int(ClaimOtherCompany));
        QCOMPARE(batch.value(1, s("Result")).toInt(), int(ClaimStaged));
        // Company A's document must have no claim at all after both tries, neither a header nor
        // lines.
        QCOMPARE(count(s("SELECT COUNT(*) FROM DHSClaim_Header WHERE ProIdclaim = :c"), {{s("c"), ofA}}), 0);
        QCOMPARE(count(s("SELECT COUNT(*) FROM DHSService_Details WHERE ProIdClaim = :c"), {{s("c"), ofA}}), 0);
        // A's document codes are not B's to filter by.
        QVERIFY_THROWS_EXCEPTION(DbError, list(b.user, {{s("@VoucherCodes_String"), QString::number(codeA)}}));
    }

    void stagingNeedsTheRight()
    {
        const qint64 id = document(a, codeA, customerA, {m("10")}, QVariant::fromValue(m("10")));
        // Takes both rights from a user who otherwise could stage this document, so the missing
        // right is the only reason for the refusal.
        test::grantFormRights(db(), a.user, insuranceDocumentsFormName(), {});
        QVERIFY_THROWS_EXCEPTION(DbError, stage(a.user, {id}));
        // Given back because the user is shared by the whole class, and a test added after this
        // one would be refused without them.
        test::grantFormRights(db(), a.user, insuranceDocumentsFormName(), {s("Store"), s("Delete")});
        // The refusal has to come before anything is written, so no header may be left behind.
        QCOMPARE(count(s("SELECT COUNT(*) FROM DHSClaim_Header WHERE ProIdclaim = :c"), {{s("c"), id}}), 0);
    }
};

KOVIRA_DB_TEST_MAIN(TestInsuranceClaims)
#include "tdb_insurance_claims.moc"
