// Writing a ledger-link file of 100,000 Greek lines with the code-page conversion, beside a
// bare write of the same bytes: plainly, and as the link file is written (under a temporary
// name in the folder, renamed at the end), which is the same question. Target: within 2×.
// The summary gives the medians of every timed write, so repetitions
// (--benchmark_repetitions=5 --benchmark_enable_random_interleaving) steady the ratio on a
// loaded machine.
#include "finance/model/LedgerLinkFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kovira;
using namespace kovira::finance;

namespace {

constexpr int Lines = 100000;
std::vector<double> g_bare, g_safe, g_link; // ms of each write

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

const QStringList &lines()
{
    static const QStringList l = [] {
        QStringList out;
        out.reserve(Lines);
        for (int i = 0; i < Lines; ++i)
            out << QStringLiteral("%1/03/2024;ΤΔΑ %2;30.00.%3;70.00;Παπαδόπουλος Νίκος Ε.Π.Ε.;%4,00;0,00")
                       .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                       .arg(i)
                       .arg(i % 1000, 3, 10, QLatin1Char('0'))
                       .arg(i % 5000);
        return out;
    }();
    return l;
}

// The converted bytes written plainly, or (`safe`) under a temporary name renamed at the end.
void writeBytes(benchmark::State &state, bool safe, std::vector<double> &ms)
{
    const QByteArray bytes = linkFileBytes(lines(), Codepage::CP737);
    QTemporaryDir dir;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (safe) {
            QSaveFile f(dir.filePath(QStringLiteral("safe.txt")));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            f.commit();
        } else {
            QFile f(dir.filePath(QStringLiteral("bare.txt")));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            f.close();
        }
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
}
void bareWrite(benchmark::State &state) { writeBytes(state, false, g_bare); }
void safeWrite(benchmark::State &state) { writeBytes(state, true, g_safe); }

void linkWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QString error;
        writeLinkFile(dir.path(), QStringLiteral("GLExport01032024_31032024.txt"), lines(), Codepage::CP737, {}, nullptr, &error);
        g_link.push_back(double(t.nsecsElapsed()) / 1e6);
    }
}

} // namespace

BENCHMARK(bareWrite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(safeWrite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(linkWrite)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double bare = median(g_bare), safe = median(g_safe), link = median(g_link);
    std::printf("ledger-link file, %d lines, medians of %zu writes: bare %.1f ms, bare through a temporary file %.1f ms,"
                " with conversion %.1f ms; ratio %.2f to the bare, %.2f to the same safe write (target ≤ 2)\n",
                Lines, g_link.size(), bare, safe, link, bare > 0 ? link / bare : 0.0, safe > 0 ? link / safe : 0.0);
    return 0;
}
