// Rendering a 2 000-line document (the built-in invoice) to PDF: layout alone, one copy
// and three copies, beside a bare QPainter loop that draws the same text lines on the same
// pages. Peak memory (VmHWM) is printed at the end.
//   bench_report                       2 000 lines
//   KOVIRA_BENCH_ROWS=n bench_report   another document size
#include "reports/model/ReportDocument.h"
#include "reports/model/ReportTemplate.h"
#include "bench/BenchSupport.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace kovira;
using namespace kovira::report;

namespace {

// Number of document lines; main may replace it from the environment before any case runs, and the
// cases read it when they start.
int g_rows = 2000;
// Filled by the reporter during the run and read by main afterwards, keyed by the full run name
// such as "pdf_1_copy/real_time".
std::map<std::string, double> timings;
// Borrowed from main, where the folder is a local object; the PDF cases may run only while main is
// still inside its body.
QTemporaryDir *g_dir = nullptr;

// Builds rows in which the header values repeat on each line and the product fields differ. The 14
// values of a row must follow the order of the 14 column names, and barePainter relies on
// positions 5 to 11 being the product code up to the VAT percentage.
ReportData document(int lines)
{
    QStringList columns{QStringLiteral("company_title"), QStringLiteral("Customer_FullName"), QStringLiteral("customer_afm"),
                        QStringLiteral("voucher_number"), QStringLiteral("voucher_date"), QStringLiteral("product_code"),
                        QStringLiteral("Product_Description"), QStringLiteral("measure_Title"), QStringLiteral("voucherdetail_quantity"),
                        QStringLiteral("voucherdetail_productprice"), QStringLiteral("VoucherDetail_ValueAfterDiscount"),
                        QStringLiteral("voucherdetail_vatstate_percentage"), QStringLiteral("voucher_totalvalue"),
                        QStringLiteral("TotalInWords_GR")};
    QList<QVariantList> rows;
    rows.reserve(lines);
    for (int i = 0; i < lines; ++i)
        rows.append({QStringLiteral("ΕΜΠΟΡΙΚΗ ΔΟΚΙΜΗ Α.Ε."), QStringLiteral("Παπαδόπουλος Γιώργος"), QStringLiteral("123456783"), 4711,
                     QDate(2026, 12, 15), QStringLiteral("P%1").arg(i), QStringLiteral("Ελαιόλαδο παρθένο %1 lt").arg(i % 7),
                     QStringLiteral("ΤΕΜ"), QStringLiteral("3.000"), QStringLiteral("12.4500"), QStringLiteral("37.3500"),
                     QStringLiteral("24"), QStringLiteral("92640.00"), QStringLiteral("ενενήντα δύο χιλιάδες εξακόσια σαράντα ευρώ")});
    ReportData data;
    data.main = ReportTable(columns, rows);
    // The VAT row is a fixed text worked out for 2,000 lines: 2,000 × 37.35 = 74,700.00, and 24%
    // of that is 17,928.00. It does not follow another line count.
    data.pipelines.insert(QStringLiteral("VouchersVats_pipe"),
                          ReportTable({QStringLiteral("VoucherVat_NetValue"), QStringLiteral("VoucherVat_VatPercentage"), QStringLiteral("VoucherVat_VatValue")},
                                      {{QStringLiteral("74700.00"), 24, QStringLiteral("17928.00")}}));
    return data;
}

// Loads the template anew on each call. layoutOnly and toPdf call it inside their timed loops, so
// the load is part of their times.
ReportTemplate invoice()
{
    ReportTemplate t;
    ReportTemplates::load(QStringLiteral("invoice.rtm"), &t);
    return t;
}

void layoutOnly(benchmark::State &state)
{
    // Built before the loop, so making the test data is not timed.
    const ReportData data = document(g_rows);
    for (auto _ : state) {
        ReportDocument doc(invoice(), data);
        // Asking for the page count makes the layout's result used, so the compiler cannot drop
        // the work.
        benchmark::DoNotOptimize(doc.pageCount());
    }
}

void toPdf(benchmark::State &state, int copies)
{
    const ReportData data = document(g_rows);
    // Each pass writes to the same path, so the size read after the loop is that of the last file.
    const QString path = g_dir->filePath(QStringLiteral("bench.pdf"));
    int pages = 0;
    for (auto _ : state) {
        ReportOptions o;
        o.copies = copies;
        // Three titles are set for one copy as well as for three, so the two cases differ in the
        // copy count alone.
        o.copyTitles = {QStringLiteral("ΓΙΑ ΤΟΝ ΠΕΛΑΤΗ"), QStringLiteral("ΓΙΑ ΤΟ ΛΟΓΙΣΤΗΡΙΟ"), QStringLiteral("ΣΤΕΛΕΧΟΣ")};
        o.footerOnlyLastPage = true;
        ReportDocument doc(invoice(), data, o);
        if (!doc.exportPdf(path))
            state.SkipWithError("PDF not written");
        pages = doc.pageCount();
    }
    state.counters["pages"] = pages;
    state.counters["bytes"] = double(QFile(path).size());
}

// The same lines drawn straight with QPainter: one text per column, same pages.
void barePainter(benchmark::State &state)
{
    const ReportData data = document(g_rows);
    const ReportTable &t = data.main;
    const QString path = g_dir->filePath(QStringLiteral("bare.pdf"));
    for (auto _ : state) {
        QPdfWriter w(path);
        w.setResolution(300);
        w.setPageSize(QPageSize(QPageSize::A4));
        // Without margins the painter's origin is the corner of the sheet, so the millimetre
        // positions below count from the paper's edge.
        w.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&w);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        // Dots per millimetre, 300 / 25.4 ≈ 11.81. The 300 must equal the resolution set on the
        // writer, or the page is drawn at the wrong scale.
        const qreal mm = 300 / 25.4;
        qreal y = 84;
        for (int r = 0; r < t.rowCount(); ++r) {
            // Lines fill the band from 84 to 229 mm. The 32nd starts at 223.5 and ends at 228; a
            // 33rd would end at 232.5 and opens a new page. 2,000 lines thus take 63 pages.
            if (y + 4.5 > 229) {
                w.newPage();
                y = 84;
            }
            qreal x = 10;
            // The seven product columns of document(), 25 mm apart: the first starts at 10 mm and
            // the last ends at 185 mm, within the 210 mm of A4.
            for (int c : {5, 6, 7, 8, 9, 10, 11}) {
                p.drawText(QRectF(x * mm, y * mm, 25 * mm, 4.5 * mm), Qt::AlignLeft | Qt::AlignVCenter, t.value(r, c).toString());
                x += 25;
            }
            y += 4.5;
        }
        // Ends the painting inside the timed pass, so finishing the PDF is counted as it is for
        // the engine.
        p.end();
    }
}

// Peak resident memory of the process in kB, read from the Linux status file; -1 where that file
// cannot be opened or has no such line.
long peakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM:   123456 kB" loses its six-character label, is trimmed to "123456 kB"
    // and gives 123456. readAll is used because files under /proc do not report a useful size.
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // or display already set by the caller is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // renders without a screen
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    // Unset, non-numeric, zero and negative values all fail this test and keep the default.
    if (qEnvironmentVariableIntValue("KOVIRA_BENCH_ROWS") > 0)
        g_rows = qEnvironmentVariableIntValue("KOVIRA_BENCH_ROWS");
    // The high-water mark never falls, so this earlier value shows how much of the final peak was
    // already there before the cases ran.
    const long before = peakKb();
    // UseRealTime measures wall-clock time and adds "/real_time" to the run name; the lookups
    // after the run depend on both the name and that suffix.
    benchmark::RegisterBenchmark("layout", layoutOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("pdf_1_copy", [](benchmark::State &s) { toPdf(s, 1); })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("pdf_3_copies", [](benchmark::State &s) { toPdf(s, 3); })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("bare_painter", barePainter)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A case left out by a command-line filter is missing here, and operator[] then yields 0; the
    // test below skips the comparison instead of dividing by it.
    const double one = timings["pdf_1_copy/real_time"], bare = timings["bare_painter/real_time"];
    if (one > 0 && bare > 0)
        std::printf("%d lines: one copy to PDF %.1f ms, bare painter %.1f ms (engine / bare %.2f)\n", g_rows, one / 1e6, bare / 1e6, one / bare);
    std::printf("peak memory: %ld kB (%ld kB before the runs)\n", peakKb(), before);
    benchmark::Shutdown();
    return 0;
}
