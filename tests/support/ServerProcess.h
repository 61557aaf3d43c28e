#pragma once

// A test's server started as a Python fixture that writes its port to a file once it
// listens: the port waited for while the process runs (about ten seconds at most), 0 when
// it never came; and the server ended.

#include "tests/support/Fixtures.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

namespace kovira::test {

inline quint16 waitForPortFile(const QProcess &process, const QString &portFile)
{
    for (int i = 0; i < 200; ++i) {
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly)) {
            const quint16 port = quint16(f.readAll().trimmed().toUInt());
            if (port > 0)
                return port; // an empty file is one still being written
        }
        if (process.state() == QProcess::NotRunning)
            return 0;
        QThread::msleep(50);
    }
    return 0;
}

// Starts tests/fixtures/<script> with the arguments; the port it wrote to portFile, or 0.
inline quint16 startFixtureServer(QProcess &process, const QString &script, const QStringList &arguments, const QString &portFile)
{
    QFile::remove(portFile);
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{fixture(script)} + arguments);
    if (!process.waitForStarted(10000))
        return 0;
    return waitForPortFile(process, portFile);
}

inline void stopFixtureServer(QProcess &process)
{
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace kovira::test
