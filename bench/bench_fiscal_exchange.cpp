// The wait for the fiscal signature device: CPU time of an exchange whose device answers
// after 5 s, beside a plain 5 s sleep. Target: under 50 ms of CPU more than the sleep (the
// wait sleeps in the event loop; nothing spins).
#include "documents/model/print/FiscalExchange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>

using namespace kovira::print;

namespace {

double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

constexpr int AnswerAfterMs = 5000;
double g_sleepCpu = -1, g_exchangeCpu = -1;

void plainSleep(benchmark::State &state)
{
    for (auto _ : state) {
        const double before = cpuMs();
        QThread::msleep(AnswerAfterMs);
        g_sleepCpu = cpuMs() - before;
    }
    state.counters["cpu_ms"] = g_sleepCpu;
}

void exchange(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        const QString folder = dir.path();
        // The device answers once, 5 s after it was started, whatever it finds.
        QThread *device = QThread::create([folder] {
            QThread::msleep(AnswerAfterMs);
            QFile part(QDir(folder).filePath(QStringLiteral("input1.part")));
            if (part.open(QIODevice::WriteOnly)) {
                part.write("0\r\nBENCH\r\n");
                part.close();
                QFile::rename(part.fileName(), QDir(folder).filePath(QStringLiteral("input1.k77")));
            }
        });
        FiscalExchange e(folder, 1);
        e.timeoutMs = 60000;
        const double before = cpuMs();
        device->start();
        e.start({QStringLiteral("ΑΠΟΔΕΙΞΗ 1"), QStringLiteral("ΣΥΝΟΛΟ 1,00")});
        const FiscalExchange::Outcome outcome = e.wait();
        g_exchangeCpu = cpuMs() - before;
        device->wait();
        delete device;
        if (outcome != FiscalExchange::Outcome::Signed)
            state.SkipWithError("the exchange did not sign");
    }
    state.counters["cpu_ms"] = g_exchangeCpu;
}

} // namespace

BENCHMARK(plainSleep)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(exchange)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_sleepCpu >= 0 && g_exchangeCpu >= 0)
        std::printf("exchange CPU %.1f ms, sleep CPU %.1f ms, difference %.1f ms (target under 50 ms)\n", g_exchangeCpu, g_sleepCpu,
                    g_exchangeCpu - g_sleepCpu);
    return 0;
}
