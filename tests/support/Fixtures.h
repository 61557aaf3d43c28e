#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace kovira::test {

// The path of a file under tests/fixtures. ctest names the folder (KOVIRA_FIXTURES); a test
// run by hand finds it above its own binary. Kept out of the compile line, so that a clone
// in another folder builds the same objects and hits the compiler cache.
inline QString fixture(const QString &relative)
{
    static const QString folder = [] {
        const QString named = qEnvironmentVariable("KOVIRA_FIXTURES");
        if (!named.isEmpty())
            return QDir::cleanPath(named);
        for (QDir dir(QCoreApplication::applicationDirPath());; ) {
            if (QFileInfo(dir.filePath(QStringLiteral("tests/fixtures"))).isDir())
                return dir.filePath(QStringLiteral("tests/fixtures"));
            if (!dir.cdUp())
                return QStringLiteral("tests/fixtures");
        }
    }();
    return folder + u'/' + relative;
}

} // namespace kovira::test
