// Print data of a stored document (VoucherGet4Print), its template resolution and one
// whole print of the print dialog written to a PDF.
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "database/Procedure.h"
#include "documents/procedures/print/VoucherPrintData.h"
#include "documents/model/print/VoucherPrint.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "documents/ui/print/PrintDesigner.h"
#include "documents/ui/print/TVoucherPrint_Form.h"
#include "reports/model/ReportTemplate.h"
#include "reports/ui/TReportDesigner_form.h"
#include "tests/documents/UserParameters.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::test;

namespace {

// Builds a throwaway company with one document code, customer, product and two VAT rates, then
// checks what the print procedures, the print job and the print dialog make of documents stored in
// it. The fixture's setUp has to run before its other methods, because they use the ids it leaves
// in the fields. A test usually sets shop and user parameters first, stores a document with
// voucher(), and then reads its print rows or runs a job or dialog whose output hook takes the
// place of a printer. The workstation folder and the designer runner are global state, so tests
// that set them put them back.
struct PrintFixture {
    std::unique_ptr<TestDatabase> tdb;
    CompanyFixture a;
    qint64 code = 0, customer = 0, vat24 = 0, vat13 = 0, product = 0;
    Database &db() { return tdb->db(); }

    // Rebuilds everything from an empty database and overwrites the ids of the previous run. The
    // company comes first because the code, customer, VAT rates and product are stored under its
    // id.
    void setUp()
    {
        tdb = std::make_unique<TestDatabase>();
        a = makeCompany(db(), QStringLiteral("Εταιρεία Α"), QStringLiteral("A"));
        // The tax number set here is the one that print rows return as company_afm and that opens
        // both fiscal lines.
        db().exec(QStringLiteral("UPDATE Companies SET company_afm = '094014201', company_title = 'ΔΟΚΙΜΗ Α.Ε.' WHERE company_id = :c"),
                  {{QStringLiteral("c"), a.company}});
        // The GSIS code 173 reappears in the fiscal lines. The GSISToDo value of 1 prints their
        // amounts as stored; fiscalLines overwrites it with 0 and -1.
        code = insertId(db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut,"
                                             " vouchercode_description, vouchercode_GSIScode, vouchercode_GSISToDo)"
                                             " VALUES (:c, 1, 'ΤΔΑ', 'ΤΙΜΟΛΟΓΙΟ ΠΩΛΗΣΗΣ', '173', 1) RETURNING vouchercode_id"),
                        {{QStringLiteral("c"), a.company}});
        // The doubled quote is SQL escaping: the stored title has a single apostrophe, which also
        // checks that such a character survives into the print row.
        const qint64 doy = insertId(db(), QStringLiteral("INSERT INTO Doy (doy_title) VALUES ('Α'' ΠΕΙΡΑΙΑ') RETURNING doy_id"), {});
        customer = insertId(db(), QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname,"
                                                 " Customer_Firstname, Customer_AFM, Customer_doy_id, Customer_ReceiptCard)"
                                                 " VALUES (:c, 1, 'Π1', 'Παπαδόπουλος', 'Γιώργος', '123456783', :d, 'RC9') RETURNING Customer_id"),
                            {{QStringLiteral("c"), a.company}, {QStringLiteral("d"), doy}});
        // The percentage is bound as text and also forms the title, so vat("24", 1) stores a rate
        // of 24 with basic type 1.
        auto vat = [&](const char *pct, int type) {
            return insertId(db(), QStringLiteral("INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_percentage, vatstate_title, vatstate_basictype)"
                                                 " VALUES (:c, :p, :t, :b) RETURNING vatstate_id"),
                            {{QStringLiteral("c"), a.company}, {QStringLiteral("p"), QString::fromLatin1(pct)},
                             {QStringLiteral("t"), QStringLiteral("ΦΠΑ %1").arg(QLatin1String(pct))}, {QStringLiteral("b"), type}});
        };
        // Basic types 1 and 2 match the order of amounts in the fiscal lines: the 24 % net comes
        // first, the 13 % net second, and their VAT amounts follow in the same order.
        vat24 = vat("24", 1);
        vat13 = vat("13", 2);
        product = insertId(db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, 'P1', 'Ελαιόλαδο')"
                                                " RETURNING product_id"),
                           {{QStringLiteral("c"), a.company}});
    }

    // Replaces the code's shop row instead of adding another, so a test can call it freely and
    // still have one setting. A null QVariant is stored as NULL, which the template lookup treats
    // differently from an empty string, so callers must choose between them on purpose.
    void shopSetting(const QVariant &rtm, const QVariant &series)
    {
        db().exec(QStringLiteral("DELETE FROM VouchersCodesShops WHERE VoucherCodeShop_VoucherCode_id = :v"), {{QStringLiteral("v"), code}});
        db().exec(QStringLiteral("INSERT INTO VouchersCodesShops (VoucherCodeShop_VoucherCode_id, VoucherCodeShop_Shop_id, VoucherCodeShop_Company_ID,"
                                 " VoucherCodeShop_RTM, VoucherCodeShop_Series) VALUES (:v, :s, :c, :r, :se)"),
                  {{QStringLiteral("v"), code}, {QStringLiteral("s"), a.shop1}, {QStringLiteral("c"), a.company},
                   {QStringLiteral("r"), rtm}, {QStringLiteral("se"), series}});
    }

    // A stored document with `lines` lines of 2 × 10.00 at 24 % and one line of 1 × 5.00 at 13 %.
    qint64 voucher(int number, int lines, const QVariantMap &more = {}, qint64 staticId = 0)
    {
        // The header's net and VAT are its lines' sums, as a stored document has them.
        const int full = lines > 1 ? lines - 1 : lines, small = lines > 1 ? 1 : 0;
        // For three lines, full is 2 and small is 1: net 2 × 19.50 + 5.00 = 44.00 and VAT 2 × 4.68
        // + 0.65 = 10.01. A single line counts as full, and no lines give 0.00 for both.
        const QString net = QString::number(full * 19.50 + small * 5.00, 'f', 2);
        const QString vat = QString::number(full * 4.68 + small * 0.65, 'f', 2);
        // The total of 54.25 and the paid 4.25 are fixed whatever the number of lines, so the
        // total does not equal net plus VAT (54.01 for three lines). That gap lets a test tell a
        // figure taken from the header from one summed over the lines. The static id defaults to
        // ten times the number, so document 9 gets 90.
        QVariantMap values{{QStringLiteral("Voucher_Company_ID"), a.company},
                           {QStringLiteral("voucher_vouchercode_id"), code},
                           {QStringLiteral("voucher_number"), number},
                           {QStringLiteral("voucher_date"), QDate(2026, 12, 15)},
                           {QStringLiteral("voucher_time"), QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7))},
                           {QStringLiteral("voucher_shopstorage_id"), a.storage1},
                           {QStringLiteral("voucher_Customer_ID"), customer},
                           {QStringLiteral("voucher_vatstate_id"), vat24},
                           {QStringLiteral("voucher_totalvalue"), QStringLiteral("54.25")},
                           {QStringLiteral("voucher_netvalue"), net},
                           {QStringLiteral("voucher_vatvalue"), vat},
                           {QStringLiteral("Voucher_TotalValuePaid"), QStringLiteral("4.25")},
                           {QStringLiteral("Voucher_StaticID"), staticId ? staticId : number * 10}};
        // Inserting replaces an equal key, so a caller's value wins over the default. Keys are
        // case sensitive here: a column spelled with other capitals would be added beside the
        // default and be named twice in the INSERT.
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            values.insert(it.key(), it.value());
        QStringList cols, marks;
        Binds binds;
        // Column list, placeholders and binds are built in one pass, with the column name serving
        // as the placeholder name, so the three cannot fall out of step when a caller adds
        // columns.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            cols << it.key();
            marks << u':' + it.key();
            binds.add(it.key(), it.value());
        }
        const qint64 id = insertId(db(), QStringLiteral("INSERT INTO Vouchers (%1) VALUES (%2) RETURNING Voucher_id").arg(cols.join(u','), marks.join(u',')),
                                   binds);
        for (int i = 0; i < lines; ++i) {
            // The 13 % line exists only when there are at least two lines, the same split as full
            // and small above; changing one without the other would break the header sums.
            const bool last = i == lines - 1 && lines > 1;
            db().exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_quantity,"
                                     " voucherdetail_productprice, voucherdetail_discountvalue, voucherdetail_netvalue, voucherdetail_vatstate_id,"
                                     " voucherdetail_vatstate_percentage, voucherdetail_VatValue, voucherdetail_finalPrice, voucherdetail_convertedQ,"
                                     " VoucherDetail_StaticID) VALUES (:v, :p, :q, :pr, :d, :n, :vs, :vp, :vv, :f, 0, :st)"),
                      {{QStringLiteral("v"), id}, {QStringLiteral("p"), product},
                       {QStringLiteral("q"), last ? QStringLiteral("1") : QStringLiteral("2")},
                       {QStringLiteral("pr"), last ? QStringLiteral("5") : QStringLiteral("10")},
                       {QStringLiteral("d"), last ? QStringLiteral("0") : QStringLiteral("0.50")},
                       {QStringLiteral("n"), last ? QStringLiteral("5") : QStringLiteral("19.50")},
                       {QStringLiteral("vs"), last ? vat13 : vat24},
                       {QStringLiteral("vp"), last ? QStringLiteral("13") : QStringLiteral("24")},
                       {QStringLiteral("vv"), last ? QStringLiteral("0.65") : QStringLiteral("4.68")},
                       {QStringLiteral("f"), last ? QStringLiteral("5.65") : QStringLiteral("24.18")},
                       {QStringLiteral("st"), id * 100 + i}});
        }
        return id;
    }

    // The parameter belongs to one user of the company, so it takes effect for calls made as
    // a.user; this is why tests that run a job or dialog set Session.User_ID to the same user.
    void parameter(const QString &codeName, const QString &value) { setUserParameter(db(), a.company, a.user, codeName, value); }

    // Returns the first result set of the print procedure, which has one row per document line,
    // with the header's values repeated on every row.
    ResultSet print(qint64 voucherId)
    {
        const ProcResult r = db().call(QStringLiteral("VoucherGet4Print"), {{QStringLiteral("@User_id"), a.user}, {QStringLiteral("@Voucher_ID"), voucherId}});
        return r.resultSet(0);
    }
};

// A NULL column and an empty string both come back as an empty QString, so tests that care about
// the difference check isNull() on the value itself.
QString text(const ResultSet &rs, int row, const char *column) { return rs.value(row, QLatin1String(column)).toString(); }
// Formats to two decimals so that an expectation does not depend on the scale the database
// returns: 20 and 20.0000 both read as 20.00.
QString money(const ResultSet &rs, int row, const char *column) { return Money::fromVariant(rs.value(row, QLatin1String(column))).toString(2); }

// Extracts the text page by page with the external pdftotext tool, where "-" sends the output to
// stdout. An empty list means the tool did not start, took over a minute or reported an error.
QStringList pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    // pdftotext ends each page with a form feed, so splitting leaves an empty piece after the last
    // page; it is dropped to keep the list size equal to the page count.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    // The -layout option pads columns with runs of spaces and line breaks. Folding each run into
    // one space lets a test search for a phrase however it was spaced on the page.
    for (QString &page : pages)
        page.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    return pages;
}

} // namespace

// Each test works on the shared fixture f, which is rebuilt around it, so tests leave no rows to
// one another.
class TestPrint : public QObject {
    Q_OBJECT
    PrintFixture f;

    // The dialog kept after closing, on this database and session, for one document.
    void kept(TVoucherPrint_Form &form, Session &session, qint64 voucher)
    {
        // Callers of this helper keep the form on the stack; deleting it on close would free
        // memory that does not come from the heap.
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.db = &f.db();
        form.session = &session;
        form.Voucher_id = voucher;
    }

private slots:
    // Qt Test calls init and cleanup around each data row, not just each function, so document
    // numbers and static ids can be reused from row to row.
    void init() { f.setUp(); }
    void cleanup() { f.tdb.reset(); }

    // The header alone is stored here. Since the print rows follow the lines, a document without
    // lines yields an empty result and not a lone header row.
    void documentWithoutLinesGivesNoRows() { QCOMPARE(f.print(f.voucher(1, 0)).rowCount(), 0); }

    // Uses two lines at 24 % and one at 13 %, so header values must repeat unchanged on all three
    // rows while line values differ between row 0 and row 2.
    void everyLineCarriesHeaderComputedColumnsAndDocumentSums()
    {
        f.shopSetting(QStringLiteral("shop.rtm"), QStringLiteral("Β"));
        const ResultSet rs = f.print(f.voucher(7, 3));
        QCOMPARE(rs.rowCount(), 3);
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(text(rs, r, "Parastatiko"), QStringLiteral("ΤΔΑ-7"));
            QCOMPARE(text(rs, r, "Customer_FullName"), QStringLiteral("Παπαδόπουλος Γιώργος"));
            QCOMPARE(text(rs, r, "New_Voucher_Time"), QStringLiteral("09:05:07"));
            // The balance comes from the stored header: 54.25 − 4.25 = 50.00.
            QCOMPARE(money(rs, r, "Ypolipo"), QStringLiteral("50.00"));
            QCOMPARE(text(rs, r, "Doy_title"), QStringLiteral("Α' ΠΕΙΡΑΙΑ"));
            QCOMPARE(text(rs, r, "company_afm"), QStringLiteral("094014201"));
            QCOMPARE(text(rs, r, "Product_Description"), QStringLiteral("Ελαιόλαδο"));
            QCOMPARE(text(rs, r, "VoucherCodeShop_RTM"), QStringLiteral("shop.rtm"));
            QCOMPARE(text(rs, r, "VoucherCodeShop_Series"), QStringLiteral("Β"));
            // Without a related document the reference is the document's own, A1-7;
            // relatedDocument shows it switching to the related one's number.
            QCOMPARE(text(rs, r, "Reference"), QStringLiteral("A1-7"));
            QCOMPARE(text(rs, r, "Sxetiko"), QString());
            // Before discount the lines add up to 20 + 20 + 5 = 45.00, after it to 19.50 + 19.50 +
            // 5 = 44.00, and with VAT to 24.18 + 24.18 + 5.65 = 54.01. Both discounts are on 24 %
            // lines, so 1.00 becomes 1.24 with VAT.
            QCOMPARE(money(rs, r, "Sum_VoucherDetail_ValueBeforeDiscount"), QStringLiteral("45.00"));
            QCOMPARE(money(rs, r, "Sum_VoucherDetail_ValueAfterDiscount"), QStringLiteral("44.00"));
            QCOMPARE(money(rs, r, "Sum_VoucherDetail_ValueAfterDiscount_withvat"), QStringLiteral("54.01"));
            QCOMPARE(money(rs, r, "voucher_discountvalue_withvat"), QStringLiteral("1.24"));
            // The words spell the header's 54.25 and not the line sum of 54.01.
            QCOMPARE(text(rs, r, "TotalInWords_GR"), QStringLiteral("πενήντα τέσσερα ευρώ και είκοσι πέντε λεπτά"));
            QCOMPARE(text(rs, r, "TotalInWords_EN"), QStringLiteral("fifty-four euros and twenty-five cents"));
            // NULL and not empty, because no SerialNo_Enable parameter is stored in this test.
            QVERIFY(rs.value(r, QStringLiteral("SerialNumber")).isNull());
            QCOMPARE(rs.value(r, QStringLiteral("QR")).toString(), QString());
        }
        QCOMPARE(money(rs, 0, "VoucherDetail_ValueBeforeDiscount"), QStringLiteral("20.00"));
        QCOMPARE(money(rs, 0, "VoucherDetail_ValueAfterDiscount"), QStringLiteral("19.50"));
        // Quantity minus converted quantity: 2 − 0.
        QCOMPARE(money(rs, 0, "Quantity2Convert"), QStringLiteral("2.00"));
        QCOMPARE(money(rs, 2, "VoucherDetail_ValueBeforeDiscount"), QStringLiteral("5.00"));
        // A negative index means the column is absent; k_shop_rtm must not be among the columns
        // that reach a report.
        QVERIFY(rs.column(QStringLiteral("k_shop_rtm")) < 0);
        // One row per VAT rate used in the document, 24 % and 13 %, not one per line.
        QCOMPARE(print::voucherVats(f.db(), rs.value(0, QStringLiteral("Voucher_id")).toLongLong()).rowCount(), 2);
    }

    // The line's list value is 2 × 10 = 20, so a final price of 15 gives a discount of 1 − 15 / 20
    // = 25 %. With the quantity set to 0 there is no list value to divide by, and the column must
    // be NULL.
    void finalDiscountPercentageFromFinalPriceWhenTheCodeCalculatesVat()
    {
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_OnValidateVatCalculate = 1 WHERE vouchercode_id = :c"), {{QStringLiteral("c"), f.code}});
        const qint64 v = f.voucher(8, 1);
        f.db().exec(QStringLiteral("UPDATE VouchersDetails SET voucherdetail_finalPrice = 15 WHERE voucherdetail_voucher_id = :v"), {{QStringLiteral("v"), v}});
        QCOMPARE(money(f.print(v), 0, "VoucherDetail_FinalDiscountPercentage"), QStringLiteral("25.00"));
        f.db().exec(QStringLiteral("UPDATE VouchersDetails SET voucherdetail_quantity = 0 WHERE voucherdetail_voucher_id = :v"), {{QStringLiteral("v"), v}});
        QVERIFY(f.print(v).value(0, QStringLiteral("VoucherDetail_FinalDiscountPercentage")).isNull());
    }

    void serialNumbers_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("listed");
        QTest::newRow("enabled") << "1" << true;
        QTest::newRow("disabled") << "0" << false;
        // An empty setting stands for a parameter that is not stored at all, which must behave
        // like "0".
        QTest::newRow("no parameter") << "" << false;
    }
    void serialNumbers()
    {
        QFETCH(QString, setting);
        QFETCH(bool, listed);
        if (!setting.isEmpty())
            f.parameter(QStringLiteral("SerialNo_Enable"), setting);
        const qint64 v = f.voucher(9, 2);
        // The fixture's default static id for document 9 (9 × 10); it has to follow the number
        // passed to voucher() just above.
        const qint64 staticId = 90;
        // The three numbers are tied to the first line through its static id, v * 100 + 0, and to
        // the document through 90. The second line gets none.
        for (const char *sn : {"SN-A", "SN-B", "SN-C"})
            f.db().exec(QStringLiteral("INSERT INTO VouchersSNs (VoucherSN_VoucherDetail_StaticID, VoucherSN_Voucher_StaticID, VoucherSN_SerialNumber)"
                                       " VALUES (:d, :s, :n)"),
                        {{QStringLiteral("d"), v * 100}, {QStringLiteral("s"), staticId}, {QStringLiteral("n"), QString::fromLatin1(sn)}});
        const ResultSet rs = f.print(v);
        // When enabled, the numbers of a line are joined with line feeds in one column and a line
        // without any reads as empty. When disabled, the column is NULL even though the numbers
        // are stored.
        if (listed) {
            QCOMPARE(text(rs, 0, "SerialNumber"), QStringLiteral("SN-A\nSN-B\nSN-C"));
            QCOMPARE(text(rs, 1, "SerialNumber"), QString());
        } else {
            QVERIFY(rs.value(0, QStringLiteral("SerialNumber")).isNull());
        }
    }

    // GSISToDo acts as a factor on the amounts: 1 keeps them, 0 clears them and -1 negates them.
    // For three lines the nets are 39.00 and 5.00 and the VAT 9.36 and 0.65, followed by the
    // header total 54.25. Negated amounts that are zero must still print as 0.00, without a minus
    // sign.
    void fiscalLines_data()
    {
        QTest::addColumn<int>("toDo");
        QTest::addColumn<QVariant>("series");
        QTest::addColumn<QString>("casio");
        QTest::addColumn<QString>("ics");
        QTest::newRow("as stored") << 1 << QVariant(QStringLiteral("Β"))
                                   << "<%SL094014201;123456783;;RC9;;;;;173;Β;11;39.00;5.00;0.00;0.00;0.00;9.36;0.65;0.00;0.00;54.25;0;>"
                                   << "[<]094014201;123456783;RC9;;173;Β;11;39.00;5.00;0.00;0.00;0.00;9.36;0.65;0.00;0.00;54.25;0;[>]";
        QTest::newRow("not sent: zeros") << 0 << QVariant(QStringLiteral("Β"))
                                         << "<%SL094014201;123456783;;RC9;;;;;173;Β;11;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0;>"
                                         << "[<]094014201;123456783;RC9;;173;Β;11;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0.00;0;[>]";
        // With no shop series both lines fall back to the Greek capital Α, while the series column
        // of the print row itself stays empty, as the last check of the test expects.
        QTest::newRow("negated, shop without series") << -1 << QVariant()
                                                      << "<%SL094014201;123456783;;RC9;;;;;173;Α;11;-39.00;-5.00;0.00;0.00;0.00;-9.36;-0.65;0.00;0.00;-54.25;0;>"
                                                      << "[<]094014201;123456783;RC9;;173;Α;11;-39.00;-5.00;0.00;0.00;0.00;-9.36;-0.65;0.00;0.00;-54.25;0;[>]";
    }
    void fiscalLines()
    {
        QFETCH(int, toDo);
        QFETCH(QVariant, series);
        QFETCH(QString, casio);
        QFETCH(QString, ics);
        // The company tax number is company 1's: make it that company.
        QCOMPARE(f.a.company, 1);
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_GSISToDo = :t WHERE vouchercode_id = :c"),
                    {{QStringLiteral("t"), toDo}, {QStringLiteral("c"), f.code}});
        // The series is set before printing because both lines take it from the shop row; the
        // template stays NULL, as it plays no part here.
        f.shopSetting(QVariant(), series);
        const ResultSet rs = f.print(f.voucher(11, 3));
        QCOMPARE(text(rs, 0, "CASIOgsis"), casio);
        QCOMPARE(text(rs, 0, "ICSgsis"), ics);
        QCOMPARE(text(rs, 0, "VoucherCodeShop_Series"), series.toString());
    }

    // Voucher_Canceled refers to the cancelled document by its static id, 555, not by Voucher_id.
    // The CASIO line then extends the series field to series#code#number#series, here Γ#173#20#Γ,
    // while the ICS line must not contain the # separator.
    void cancellingDocumentNamesTheCancelledOneOnlyInTheCasioLine()
    {
        f.shopSetting(QVariant(), QStringLiteral("Γ"));
        f.voucher(20, 1, {}, 555);
        const ResultSet rs = f.print(f.voucher(21, 1, {{QStringLiteral("Voucher_Canceled"), 555}}));
        QVERIFY(text(rs, 0, "CASIOgsis").contains(QStringLiteral(";173;Γ#173#20#Γ;21;")));
        QVERIFY(!text(rs, 0, "ICSgsis").contains(u'#'));
    }

    void relatedDocument_data()
    {
        QTest::addColumn<bool>("star");
        QTest::newRow("-999 prints stars") << true;
        QTest::newRow("a related document") << false;
    }
    void relatedDocument()
    {
        QFETCH(bool, star);
        const qint64 rel = f.voucher(30, 1);
        // Voucher_sxetiko_id holds the related document's Voucher_id, unlike the cancelling link,
        // which uses the static id. The value -999 is a marker and matches no stored document; it
        // prints as two stars.
        const ResultSet rs = f.print(f.voucher(31, 1, {{QStringLiteral("Voucher_sxetiko_id"), star ? -999 : rel}}));
        QCOMPARE(text(rs, 0, "Sxetiko"), star ? QStringLiteral("**") : QStringLiteral("ΤΔΑ-30"));
        // With a real related document, the reference and the related date must come from document
        // 30 and not from 31, the one being printed.
        if (!star) {
            QCOMPARE(text(rs, 0, "Reference"), QStringLiteral("A1-30"));
            QCOMPARE(rs.value(0, QStringLiteral("Sxetiko_Voucher_Date")).toDate(), QDate(2026, 12, 15));
        }
    }

    // The shop's template comes before the code's, and an empty shop value counts as not set. With
    // both NULL the setting reads "Oute", whereas an empty code value stays empty; either way
    // invoice.rtm is printed. The choices column is filled only when the setting names several
    // files.
    void templateSetting_data()
    {
        QTest::addColumn<QVariant>("shop");
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("printed");
        const QVariant null;
        QTest::newRow("two shop templates") << QVariant(QStringLiteral("a.rtm, b.rtm")) << QVariant(QStringLiteral("c.rtm"))
                                            << "a.rtm, b.rtm" << QStringList{"a.rtm", "b.rtm"} << "a.rtm";
        QTest::newRow("shop template") << QVariant(QStringLiteral("a.rtm")) << QVariant(QStringLiteral("c.rtm")) << "a.rtm" << QStringList{} << "a.rtm";
        QTest::newRow("empty shop: code's") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral("c.rtm")) << "c.rtm" << QStringList{} << "c.rtm";
        QTest::newRow("nothing set: Oute") << null << null << "Oute" << QStringList{} << "invoice.rtm";
        QTest::newRow("empty code") << null << QVariant(QStringLiteral("")) << "" << QStringList{} << "invoice.rtm";
    }
    void templateSetting()
    {
        QFETCH(QVariant, shop);
        QFETCH(QVariant, code);
        QFETCH(QString, setting);
        QFETCH(QStringList, choices);
        QFETCH(QString, printed);
        f.shopSetting(shop, QVariant());
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_RTM = :r WHERE vouchercode_id = :c"),
                    {{QStringLiteral("r"), code}, {QStringLiteral("c"), f.code}});
        const qint64 v = f.voucher(40, 1);
        // Checks the resolved setting first; a mismatch ends the test here, so the next step can
        // split the expected text and be sure it is the real one.
        QCOMPARE(print::voucherRtmSetting(f.db(), v), setting);
        QCOMPARE(print::multipleTemplates(setting), choices);
        const ResultSet rs = f.print(v);
        // value(0) gives an empty string when there is no list, which leaves documentTemplate to
        // decide from the two settings. For "a.rtm, b.rtm" it is the first name with the spaces
        // trimmed.
        const QString choice = choices.value(0);
        QCOMPARE(print::documentTemplate(rs.value(0, QStringLiteral("VoucherCodeShop_RTM")), rs.value(0, QStringLiteral("VoucherCode_RTM")), choice),
                 printed);
    }

    // "0" is the marker for asking the user, and other text is taken as a printer name. An empty
    // name therefore does not open the dialog but means the default printer.
    void printerChoice_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("0: the print dialog") << "0" << true;
        QTest::newRow("a name: that printer") << "HP LaserJet" << false;
        QTest::newRow("empty: default printer, no dialog") << "" << false;
    }
    void printerChoice()
    {
        QFETCH(QString, setting);
        QFETCH(bool, dialog);
        const print::PrinterChoice c = print::printerChoice(setting);
        QCOMPARE(c.showDialog, dialog);
        QCOMPARE(c.printerName, dialog ? QString() : setting);
    }

    // Each row varies one condition of the same 40-line document: laser printing switched off, a
    // template that cannot be found, a copy count that is not a number, or an output that is
    // cancelled or fails. A template path that leaves the RTMs folder gets the same answer as a
    // missing file.
    void printJob_data()
    {
        QTest::addColumn<QString>("laser");
        QTest::addColumn<QString>("copies");
        QTest::addColumn<QVariant>("shopRtm");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("answer"); // what the output does: "pdf", "cancel" (dialog closed), "fail"
        using O = print::VoucherPrintJob::Outcome;
        QTest::newRow("three copies") << "1" << "3" << QVariant() << int(O::Printed) << QString() << "pdf";
        QTest::newRow("laser print off") << "0" << "3" << QVariant() << int(O::NotPrinted) << QString() << "pdf";
        QTest::newRow("template file missing") << "1" << "3" << QVariant(QStringLiteral("nofile.rtm")) << int(O::TemplateMissing)
                                               << QStringLiteral("Δεν βρέθηκε το αρχείο εκτύπωσης του παραστατικού.") << "pdf";
        QTest::newRow("template outside RTMs") << "1" << "3" << QVariant(QStringLiteral("../sql.dat")) << int(O::TemplateMissing)
                                               << QStringLiteral("Δεν βρέθηκε το αρχείο εκτύπωσης του παραστατικού.") << "pdf";
        QTest::newRow("copies not a number") << "1" << "δύο" << QVariant() << int(O::Failed) << QStringLiteral("Εντοπίστηκε σφάλμα συστήματος.\rΠαρακαλώ, προσπαθήστε ξανά.") << "pdf";
        QTest::newRow("printer dialog cancelled") << "1" << "1" << QVariant() << int(O::NotPrinted) << QString() << "cancel";
        QTest::newRow("printer fails") << "1" << "1" << QVariant() << int(O::Failed) << QStringLiteral("Εντοπίστηκε σφάλμα συστήματος.\rΠαρακαλώ, προσπαθήστε ξανά.") << "fail";
    }
    void printJob()
    {
        QFETCH(QString, laser);
        QFETCH(QString, copies);
        QFETCH(QVariant, shopRtm);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QFETCH(QString, answer);
        QTemporaryDir home;
        // Templates are looked up under this folder. It is empty here, so the default invoice.rtm
        // comes from the built-in copy and nofile.rtm is found nowhere.
        Workstation::setFolder(home.path());
        f.shopSetting(shopRtm, QStringLiteral("Α"));
        f.parameter(QStringLiteral("InvoiceLaserPrint"), laser);
        f.parameter(QStringLiteral("VoucherCopies"), copies);
        // Forty lines are enough to push each copy onto a second page, which the footer checks
        // below depend on.
        const qint64 v = f.voucher(50, 40);
        Session session;
        session.User_ID = int(f.a.user);
        // Keeps the totals off the first page of each copy, so their place in the PDF can be
        // checked.
        session.VoucherFooterOnlyLastPage = true;
        // "0" asks for the print dialog; the output below returns false unless the job passes that
        // choice on.
        session.tmp_DefaultVoucherPrinter = QStringLiteral("0");
        print::VoucherPrintJob job(f.db(), session);
        job.Voucher_id = v;
        const QString pdf = QDir(home.path()).filePath(QStringLiteral("out.pdf"));
        int outputs = 0;
        // Stands in for the printer. Returning false with no error text means the user cancelled
        // and gives NotPrinted; false with an error text gives Failed. The success case exports a
        // real PDF so the pages can be read back.
        job.output = [&](report::ReportDocument &doc, const print::PrinterChoice &choice, QString *error) {
            ++outputs;
            if (!choice.showDialog)
                return false;
            if (answer == QLatin1String("cancel"))
                return false;
            if (answer == QLatin1String("fail")) {
                *error = QStringLiteral("printer offline");
                return false;
            }
            return doc.exportPdf(pdf, error);
        };
        QCOMPARE(int(job.run()), outcome);
        QCOMPARE(job.message(), message);
        // The output is called once for the whole job, not once per copy. It is not reached at all
        // when laser printing is off, the template is missing or the copy count cannot be read;
        // those are the rows whose answer is "pdf" but whose outcome is not Printed.
        QCOMPARE(outputs, outcome == int(print::VoucherPrintJob::Outcome::Printed) || answer != QLatin1String("pdf") ? 1 : 0);
        const QVariant printed = f.db().scalar(QStringLiteral("SELECT Voucher_isPrinted FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}});
        // Marked printed only when the report reached its output.
        QCOMPARE(printed.toInt(), outcome == int(print::VoucherPrintJob::Outcome::Printed) ? 1 : 0);
        if (outcome == int(print::VoucherPrintJob::Outcome::Printed)) {
            QCOMPARE(job.RTM2Print, QStringLiteral("invoice.rtm"));
            QCOMPARE(job.SumTitle2Pick, 3);
            // Checked separately, since pdfPages also returns an empty list when the tool is
            // absent and the failure would look like a wrong page count.
            QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(), "pdftotext (poppler-utils) is missing: run scripts/install-deps");
            {
                const QStringList pages = pdfPages(pdf);
                // Three copies of two pages each: pages 0 and 1 are the first copy, and page 2
                // starts the second, which carries a different copy title.
                QCOMPARE(pages.size(), 6);
                QVERIFY(pages.at(0).contains(QStringLiteral("ΓΙΑ ΤΟΝ ΠΕΛΑΤΗ")));
                QVERIFY(pages.at(2).contains(QStringLiteral("ΓΙΑ ΤΟ ΛΟΓΙΣΤΗΡΙΟ")));
                // The footer must be missing from the first page of the copy and present on its
                // last.
                QVERIFY(!pages.at(0).contains(QStringLiteral("ΤΕΛΙΚΗ ΑΞΙΑ")));
                QVERIFY(pages.at(1).contains(QStringLiteral("ΤΕΛΙΚΗ ΑΞΙΑ")));
                // The printed total is the header's 54.25 with a decimal comma, although the forty
                // lines come to 765.50 net.
                QVERIFY(pages.at(1).contains(QStringLiteral("54,25")));
                QVERIFY(pages.at(1).contains(QStringLiteral("πενήντα τέσσερα ευρώ")));
                QVERIFY(pages.at(1).contains(QStringLiteral("123456783")));
            }
        }
        Workstation::setFolder(QString());
    }

    // A pick of -1 leaves the combo on its first entry. The lists are written once with and once
    // without a space after the comma, and both must split into the same two names.
    void dialogOffersTheTemplatesOfASettingThatListsSeveral_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("pick");
        QTest::addColumn<QString>("printed");
        QTest::newRow("two listed, second picked") << "a.rtm,b.rtm" << 1 << "b.rtm";
        QTest::newRow("two listed, first kept") << "a.rtm, b.rtm" << -1 << "a.rtm";
        QTest::newRow("one named: no panel") << "b.rtm" << -1 << "b.rtm";
    }
    void dialogOffersTheTemplatesOfASettingThatListsSeveral()
    {
        QFETCH(QString, setting);
        QFETCH(int, pick);
        QFETCH(QString, printed);
        QTemporaryDir home;
        Workstation::setFolder(home.path());
        QDir(home.path()).mkpath(QStringLiteral("RTMs"));
        for (const char *name : {"a.rtm", "b.rtm"}) {
            QFile file(QDir(home.path()).filePath(QStringLiteral("RTMs/") + QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Both files are copies of the built-in invoice with the quoted layout name replaced
            // by the file name, so the name seen in the output hook shows which file was really
            // loaded.
            file.write(report::ReportTemplates::builtIn(QStringLiteral("invoice.rtm")).replace("\"invoice\"", QByteArray("\"") + name + "\""));
        }
        f.shopSetting(setting, QVariant());
        f.parameter(QStringLiteral("InvoiceLaserPrint"), QStringLiteral("1"));
        f.parameter(QStringLiteral("VoucherCopies"), QStringLiteral("1"));
        Session session;
        session.User_ID = int(f.a.user);
        session.tmp_DefaultVoucherPrinter = QStringLiteral("0");
        auto *form = new TVoucherPrint_Form;
        // The checks after the print still read the form, and closing must not delete it; the test
        // deletes it itself at the end.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->db = &f.db();
        form->session = &session;
        // Set by property name, so the compiler does not check the spelling: Qt would take an
        // unknown name as a new dynamic property and the form would not see the value.
        form->setProperty("Voucher_id", f.voucher(70, 2));
        form->setProperty("VoucherType", 1);
        QStringList messages;
        form->showMessage = [&](const QString &m) { messages << m; };
        QString layout;
        // Records the layout while the report document is at hand and reports success, so nothing
        // is sent to a printer.
        form->output = [&](report::ReportDocument &doc, const print::PrinterChoice &, QString *) {
            layout = doc.layoutTemplate().name;
            return true;
        };
        // The text passed in is appended to the window title as it stands, so the caller supplies
        // the leading separator.
        form->PrepareVoucherPrint(QStringLiteral(" - ΤΔΑ-70"));
        QCOMPARE(form->windowTitle(), QStringLiteral("Εκτύπωση Παραστατικού - ΤΔΑ-70"));
        QCOMPARE(form->question->text(), QStringLiteral("Επιθυμείτε εκτύπωση του παραστατικού ;"));
        QCOMPARE(form->PageTitlesArray.size(), 5);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("Label6")), form->question);
        // isVisible() is true only for widgets whose window is shown, so the form has to be shown
        // before the panel can be checked.
        form->show();
        const bool several = setting.contains(u',');
        QCOMPARE(form->MultipleRTMS_panel->isVisible(), several);
        // With several templates the user chooses first: yes stays hidden until Yes_btn confirms
        // the choice, which hides the panel and brings yes up. With one template the panel never
        // appears and yes can be clicked directly.
        if (several) {
            QCOMPARE(form->RTM_combo->count(), 2);
            QCOMPARE(form->RTM_combo->currentIndex(), 0);
            QVERIFY(form->Yes_btn->isEnabled());
            QVERIFY(!form->yes->isVisible());
            if (pick >= 0)
                form->RTM_combo->setCurrentIndex(pick);
            form->Yes_btn->click();
            QVERIFY(!form->MultipleRTMS_panel->isVisible());
            QVERIFY(form->yes->isVisible());
        }
        form->yes->click();
        QCOMPARE(messages, QStringList());
        QCOMPARE(form->RTM2Print, printed);
        QCOMPARE(layout, printed);
        // A successful print closes the form, and yes is enabled again so that the same form could
        // be used for another print.
        QVERIFY(!form->isVisible());
        QVERIFY(form->yes->isEnabled());
        delete form;
        Workstation::setFolder(QString());
    }

    void dialogShowsTheMissingTemplateMessage()
    {
        QTemporaryDir home;
        Workstation::setFolder(home.path());
        f.shopSetting(QStringLiteral("nofile.rtm"), QVariant());
        f.parameter(QStringLiteral("InvoiceLaserPrint"), QStringLiteral("1"));
        Session session;
        session.User_ID = int(f.a.user);
        TVoucherPrint_Form form;
        kept(form, session, f.voucher(71, 1));
        QStringList messages;
        form.showMessage = [&](const QString &m) { messages << m; };
        // The output would succeed if it were called, so the single message expected below can
        // come only from the template lookup.
        form.output = [](report::ReportDocument &, const print::PrinterChoice &, QString *) { return true; };
        form.yesClick();
        QCOMPARE(messages, QStringList{QStringLiteral("Δεν βρέθηκε το αρχείο εκτύπωσης του παραστατικού.")});
        Workstation::setFolder(QString());
    }

    // The design button opens the designer on the template this dialog prints, the
    // document's print rows as its sample; a template that is not there is told.
    void designButtonOpensTheDesignerOnThePrintedTemplate_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("shopRtm");
        QTest::addColumn<QString>("designed"); // empty: not opened
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("document, built-in default") << 1 << QString() << "invoice.rtm" << QStringList();
        QTest::newRow("document, the shop's file") << 1 << "mine.rtm" << "mine.rtm" << QStringList();
        QTest::newRow("envelope") << 2 << QString() << "envelope.rtm" << QStringList();
        QTest::newRow("document, a file that is not there") << 1 << "nofile.rtm" << QString()
                                                              << QStringList{QStringLiteral("Δεν βρέθηκε το αρχείο εκτύπωσης: nofile.rtm")};
    }
    void designButtonOpensTheDesignerOnThePrintedTemplate()
    {
        QFETCH(int, type);
        QFETCH(QString, shopRtm);
        QFETCH(QString, designed);
        QFETCH(QStringList, messages);
        QTemporaryDir home;
        Workstation::setFolder(home.path());
        QDir(home.path()).mkpath(QStringLiteral("RTMs"));
        {
            // The inner block closes the file, and so flushes it, before the dialog reads it. The
            // content is the unchanged built-in invoice: this test recognises the template by its
            // file name and not by its layout name.
            QFile file(QDir(home.path()).filePath(QStringLiteral("RTMs/mine.rtm")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(report::ReportTemplates::builtIn(QStringLiteral("invoice.rtm")));
        }
        f.shopSetting(shopRtm.isEmpty() ? QVariant() : QVariant(shopRtm), QVariant());
        Session session;
        session.User_ID = int(f.a.user);
        TVoucherPrint_Form form;
        kept(form, session, f.voucher(72, 3));
        form.VoucherType = type;
        QStringList told;
        form.showMessage = [&](const QString &m) { told << m; };
        QString title, file;
        // Despite its name this holds the number of entries in the designer's field list, not a
        // number of rows; -1 means the designer was not opened.
        int sampleRows = -1;
        // Runs in place of the designer's modal loop, which would otherwise block the test. What
        // is needed is copied out here, while the designer is known to exist, and Rejected ends it
        // like a cancelled dialog.
        docs::designerRunner() = [&](TReportDesigner_form &d) {
            title = d.windowTitle();
            file = d.design().fileName();
            sampleRows = d.findChild<QComboBox *>(QStringLiteral("Field_combo"))->count();
            return int(QDialog::Rejected);
        };
        // The runner captures local variables by reference and is stored globally, so it has to go
        // before they do. A guard does this even when a failed check returns early, and being
        // declared after those locals it runs before they are destroyed.
        auto reset = qScopeGuard([] {
            docs::designerRunner() = nullptr;
            Workstation::setFolder(QString());
        });
        form.cxButton3->click();
        QCOMPARE(told, messages);
        // For the missing file the designer never opens, so file keeps its empty initial value and
        // matches the empty expectation.
        QCOMPARE(file, designed);
        if (!designed.isEmpty()) {
            QCOMPARE(title, QStringLiteral("Διαμόρφωση Φόρμας Παραστατικού"));
            QVERIFY2(sampleRows > 10, "the document's print columns are offered as fields");
        }
    }

    // The print dialog has one opener: the main window's, the browser's and the entry form's
    // come to the same dialog, set and captioned by type.
    void everyOpenerPreparesTheDialogAlike_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("printerChoice");
        QTest::addColumn<bool>("newKept");
        QTest::newRow("document just stored") << 1 << true << "ΤΔΑ-7" << "Εκτύπωση Παραστατικού - ΤΔΑ-7" << true << true;
        QTest::newRow("document without a label") << 1 << false << "" << "Εκτύπωση Παραστατικού" << true << false;
        QTest::newRow("envelope") << 2 << true << "ΤΔΑ-7" << "Εκτύπωση Φακέλου - ΤΔΑ-7" << false << true;
        QTest::newRow("tax-device export") << 3 << true << "ΤΔΑ-7" << "Εκτύπωση ΑΔΗΜΕ - ΤΔΑ-7" << true << false;
    }
    void everyOpenerPreparesTheDialogAlike()
    {
        QFETCH(int, type);
        QFETCH(bool, isNew);
        QFETCH(QString, label);
        QFETCH(QString, title);
        QFETCH(bool, printerChoice);
        QFETCH(bool, newKept);
        Session session;
        session.User_ID = int(f.a.user);
        session.tmp_PrinterName = QStringLiteral("FHM-1");
        const qint64 v = f.voucher(73, 1);
        // Turns the state of the dialog into a list of strings, so one comparison covers it and a
        // failure names the position that differs. isHidden() reads the widget's own flag and so
        // does not depend on the dialog being on screen.
        auto snapshot = [&](TVoucherPrint_Form &d) {
            auto t = [](bool on, const char *yes, const char *no) { return QString::fromUtf8(on ? yes : no); };
            return QStringList{d.windowTitle(), QString::number(d.VoucherType), QString::number(d.Voucher_id), t(d.IS_New_Voucher, "new", "old"),
                               t(d.UsesFhmSignature, "signed", "unsigned"), t(d.radio_printType->isHidden(), "no choice", "choice"),
                               t(d.FilterNotConverted->isHidden(), "no filter", "filter"), d.FHMPrinterName, QString::number(d.PageTitlesArray.size())};
        };
        // "signed" is constant because both calls pass true as the second argument, and FHM-1 has
        // to arrive from the session's printer name. The filter for unconverted lines belongs to
        // type 2 alone.
        const QStringList expected{title, QString::number(type), QString::number(v), QLatin1String(newKept ? "new" : "old"), QStringLiteral("signed"),
                                   QLatin1String(printerChoice ? "choice" : "no choice"), QLatin1String(type == 2 ? "filter" : "no filter"),
                                   QStringLiteral("FHM-1"), QStringLiteral("5")};
        QStringList direct, shared;
        // The same arguments go through the plain function and then through SharedOpeners, each
        // with a hook that takes the snapshot. Comparing both with one expectation keeps the two
        // routes from drifting apart.
        VoucherPrintDialog(isNew, true, v, type, label, nullptr, {&f.db(), &session, [&](TVoucherPrint_Form &d) { direct = snapshot(d); }});
        QCOMPARE(direct, expected);
        launch::OpenContext ctx;
        docs::SharedOpeners openers(f.db(), session, ctx);
        openers.showPrintDialog = [&](TVoucherPrint_Form &d) { shared = snapshot(d); };
        QCOMPARE(openers.VoucherPrintDialog(isNew, true, int(v), type, label), 0);
        QCOMPARE(shared, expected);
    }

    void envelopeFiltersLinesWithNothingToConvert()
    {
        QTemporaryDir home;
        Workstation::setFolder(home.path());
        f.parameter(QStringLiteral("EnvelopeLaserPrint"), QStringLiteral("1"));
        f.parameter(QStringLiteral("EnvelopeCopies"), QStringLiteral("1"));
        const qint64 v = f.voucher(60, 3);
        // Marks the line priced 5 as fully converted, leaving 1 − 1 = 0 to convert; the two lines
        // priced 10 keep their 2.
        f.db().exec(QStringLiteral("UPDATE VouchersDetails SET voucherdetail_convertedQ = voucherdetail_quantity WHERE voucherdetail_voucher_id = :v"
                                   " AND voucherdetail_productprice = 5"),
                    {{QStringLiteral("v"), v}});
        Session session;
        session.User_ID = int(f.a.user);
        // Runs the same stored document twice with a new job each time, so the difference of one
        // row (3, then 2) can come only from the filter.
        for (bool filter : {false, true}) {
            print::VoucherPrintJob job(f.db(), session);
            job.VoucherType = print::Envelope;
            job.Voucher_id = v;
            job.FilterNotConverted = filter;
            int rows = -1;
            QString layoutName;
            job.output = [&](report::ReportDocument &doc, const print::PrinterChoice &, QString *) {
                rows = doc.data().main.rowCount();
                layoutName = doc.layoutTemplate().name;
                return true;
            };
            QCOMPARE(int(job.run()), int(print::VoucherPrintJob::Outcome::Printed));
            QCOMPARE(job.RTM2Print, QStringLiteral("envelope.rtm"));
            QCOMPARE(rows, filter ? 2 : 3);
            // The built-in layout calls itself "envelope", without the extension that RTM2Print
            // carries.
            QCOMPARE(layoutName, QStringLiteral("envelope"));
        }
        // The procedure itself still returns all three lines, one of them with nothing left to
        // convert; dropping that one is the job's work and not the query's.
        const ProcResult r = f.db().call(QStringLiteral("VoucherGet4EnvelopePrint"), {{QStringLiteral("@User_id"), f.a.user}, {QStringLiteral("@Voucher_ID"), v}});
        QCOMPARE(r.resultSet(0).rowCount(), 3);
        int positive = 0;
        for (int i = 0; i < 3; ++i)
            positive += Money::fromVariant(r.resultSet(0).value(i, QStringLiteral("Quantity2Convert"))).isPositive() ? 1 : 0;
        QCOMPARE(positive, 2);
        Workstation::setFolder(QString());
    }
};

// The moc file included next is needed because the Q_OBJECT class is declared in a .cpp, where the
// build does not compile its meta-object code separately.
KOVIRA_DB_TEST_MAIN(TestPrint)
#include "tdb_print.moc"
