// The expected-payments and payment-orders prints over the rows a report window holds,
// printed to PDF and read back: the period and company in the head, the customers' title,
// the payment orders grouped by fund with a running number over the whole print, each
// fund's credit and the grand total.
#include "core/model/grid/GridModel.h"
#include "finance/model/PartyReportPrints.h"
#include "tests/support/PdfText.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::finance;

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

// The type defaults to text, so the date, money and integer columns are the ones that name theirs.
// Field names go through Latin-1 and must stay plain ASCII.
GridColumn col(const char *field, ColumnType type = ColumnType::Text) { return GridColumn(QString::fromLatin1(field), QString(), type); }

// Puts a Money into the cell, not its text, so the amounts reach the print as exact decimals
// without passing through a double.
QVariant money(const char *text) { return QVariant::fromValue(Money::fromString(QString::fromLatin1(text))); }

// Spaces collapsed, so columns laid out apart still read as one line.
QString squeezed(const QString &text) { return QString(text).replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" ")); }

} // namespace

// Each test builds a model, turns it into a document, and searches the text that printed() reads
// back from the PDF. The checks therefore cover what lands on the page, in reading order.
class TestChequePrints : public QObject {
    Q_OBJECT

    QString printed(const std::unique_ptr<report::ReportDocument> &doc, const QString &error)
    {
        // A failed document gives an empty text, which makes the caller's first check fail, with
        // the reason in the log. The error is taken by reference, so it holds what building the
        // document wrote while the arguments were evaluated.
        if (!doc) {
            qWarning() << error;
            return {};
        }
        // The directory and the PDF in it are deleted when this object goes out of scope; the text
        // has been read by then, as the return value is formed first.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
        QString e;
        if (!doc->exportPdf(pdf, &e)) {
            qWarning() << e;
            return {};
        }
        return test::pdfText(pdf);
    }

private Q_SLOTS:
    void expectedPayments()
    {
        // The cells below are matched to these columns by position, so a column added or moved
        // here needs the same change in each row.
        GridTableModel rows({col("voucher_date", ColumnType::Date), col("Parastatiko"), col("voucher_customer_code"), col("voucher_customer_name"),
                             col("customer_phone1"), col("paymentway_title"), col("dayofpay", ColumnType::Date),
                             col("voucher_totalvalue", ColumnType::Money), col("voucher_totalvaluePaid", ColumnType::Money),
                             col("Ypolipo", ColumnType::Money)});
        // The second customer has no phone. The totals checked at the end are 124.00 + 1000.50 =
        // 1124.50, paid 24.00 + 0.00 = 24.00 and open 100.00 + 1000.50 = 1100.50.
        rows.setRows({{QDate(2026, 4, 1), u8("ΤΔΑ-17"), u8("Π001"), u8("Παπαδόπουλος"), u8("2101234567"), u8("Πίστωση 30"), QDate(2026, 5, 1),
                       money("124.00"), money("24.00"), money("100.00")},
                      {QDate(2026, 4, 3), u8("ΤΔΑ-18"), u8("Π002"), u8("Γεωργίου"), QString(), u8("Πίστωση 60"), QDate(2026, 6, 2),
                       money("1000.50"), money("0.00"), money("1000.50")}});
        QString error;
        const QString text = squeezed(printed(paymentDayDocument(rows, {u8("Κοβίρα Α.Ε."), u8("Από: 01/04/2026  Μέχρι: 30/06/2026"),
                                                                         QDate(2026, 7, 1)}, &error), error));
        QVERIFY2(text.contains(u8("Αναμενόμενες Πληρωμές Πελατών")), qPrintable(text));
        QVERIFY(text.contains(u8("Κοβίρα Α.Ε.")));
        // The period was passed with two spaces between the dates; squeezed() leaves one.
        QVERIFY(text.contains(u8("Από: 01/04/2026 Μέχρι: 30/06/2026")));
        QVERIFY(text.contains(u8("Ημερομηνία Εκτύπωσης: 01/07/26")));
        // The print has its own column order, customer first and then the document, unlike the
        // model's. Decimal comma and decimal point are both accepted.
        QVERIFY(text.contains(u8("Π001 Παπαδόπουλος 2101234567 01/04/2026 ΤΔΑ-17 01/05/2026 Πίστωση 30 124,00 24,00 100,00"))
                || text.contains(u8("Π001 Παπαδόπουλος 2101234567 01/04/2026 ΤΔΑ-17 01/05/2026 Πίστωση 30 124.00 24.00 100.00")));
        QVERIFY(text.contains(u8("Σύνολα: 1.124,50 24,00 1.100,50")) || text.contains(u8("Σύνολα: 1,124.50 24.00 1,100.50")));
    }

    void paymentOrdersByFund()
    {
        GridTableModel rows({col("CustomerTransaction_Date", ColumnType::Date), col("customer_code"), col("customer_lastname"),
                             col("customer_firstname"), col("transaction_description"), col("CustomerTransaction_VoucherNumber"),
                             col("tameio_title"), col("CustomerTransaction_PistwshValue", ColumnType::Money),
                             col("customer_tameio_id", ColumnType::Integer)});
        // The rows of one fund stand next to each other: two for fund 3, then one for fund 7.
        rows.setRows({{QDate(2026, 4, 1), u8("Κ1"), u8("Αλεξίου"), u8("Άννα"), u8("Είσπραξη"), u8("11"), u8("ΕΦΚΑ"), money("10.00"), 3},
                      {QDate(2026, 4, 2), u8("Κ2"), u8("Βασιλείου"), u8("Βάσω"), u8("Είσπραξη"), u8("12"), u8("ΕΦΚΑ"), money("20.00"), 3},
                      {QDate(2026, 4, 3), u8("Κ3"), u8("Γεωργίου"), u8("Γιώργος"), u8("Είσπραξη"), u8("13"), u8("ΟΠΑΔ"), money("5.50"), 7}});
        QString error;
        const QString text = squeezed(printed(diatacticsDocument(rows, {u8("Κοβίρα Α.Ε."), u8("Από: 01/04/2026  Μέχρι: 30/04/2026"),
                                                                         QDate(2026, 5, 1)}, &error), error));
        QVERIFY2(text.contains(u8("Διατακτικές Ταμείων - Συνεταιρισμών")), qPrintable(text));
        // indexOf() gives -1 for a missing heading, so the check below proves that both funds are
        // there and in the order of the rows.
        const int first = text.indexOf(u8("Ταμείο ΕΦΚΑ")), second = text.indexOf(u8("Ταμείο ΟΠΑΔ"));
        QVERIFY2(first >= 0 && second > first, qPrintable(text));
        // The number runs on across the funds.
        QVERIFY(text.indexOf(u8("1 Κ1 Αλεξίου")) > first);
        // A count restarted for each fund would print 1 in front of Κ3, the first row of the
        // second fund.
        QVERIFY(text.indexOf(u8("3 Κ3 Γεωργίου")) > second);
        // Cut from the first heading up to the second, so the 30.00 (10.00 + 20.00) must stand
        // under its own fund and cannot be matched elsewhere in the print.
        const QString fundA = text.mid(first, second - first);
        QVERIFY2(fundA.contains(u8("Σύνολο Ταμείου: 30,00")) || fundA.contains(u8("Σύνολο Ταμείου: 30.00")), qPrintable(fundA));
        QVERIFY(text.mid(second).contains(u8("Σύνολο Ταμείου: 5,50")) || text.mid(second).contains(u8("Σύνολο Ταμείου: 5.50")));
        // 30.00 + 5.50 over the two funds.
        QVERIFY(text.contains(u8("Γενικό Σύνολο: 35,50")) || text.contains(u8("Γενικό Σύνολο: 35.50")));
    }
};

// Laying out text for the PDF needs Qt's fonts, and those need a GUI application, so the guiless
// main will not do here.
QTEST_MAIN(TestChequePrints)
#include "tst_cheque_prints.moc"
