// kovira-update: replaces the program with a verified new version once it has ended, and
// starts it again (admin/model/PackageSwap.h). Started by the program with an argument
// list, never through a shell.
#include "admin/model/PackageSwap.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    using namespace kovira::admin::update;
    SwapRequest request;
    if (!parseHelperArguments(app.arguments().mid(1), &request)) {
        std::fprintf(stderr, "%s\n", swapMessage(SwapResult::BadArguments).toLocal8Bit().constData());
        return 2;
    }
    const SwapResult result = swapProgram(request, [](const QString &program, const QStringList &arguments) {
        return QProcess::startDetached(program, arguments);
    });
    if (result != SwapResult::Started) {
        std::fprintf(stderr, "%s\n", swapMessage(result).toLocal8Bit().constData());
        // The program the user had stays startable.
        if (result != SwapResult::BadArguments && result != SwapResult::StartFailed)
            QProcess::startDetached(request.program, request.arguments);
        return 1;
    }
    return 0;
}
