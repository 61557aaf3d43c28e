#pragma once

// The port a server a test started writes to its port file once it listens: waited for
// while the process runs (about ten seconds at most); 0 when it never came.

#include <QFile>
#include <QProcess>
#include <QString>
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

} // namespace kovira::test
