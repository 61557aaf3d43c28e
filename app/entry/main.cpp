#include "app/ui/MainWindow.h"
#include "app/ui/background/ApplicationEvents.h"
#include "app/ui/background/BackgroundServices.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/startup/Startup.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "core/ui/login/LoginForm.h"

#include <QApplication>
#include <QLocale>
#include <QTimer>

using namespace kovira;

int main(int argc, char *argv[])
{
    // Errors nobody caught reach the connection-loss recovery instead of ending the program.
    background::ApplicationEvents app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kovira"));
    QApplication::setOrganizationName(QStringLiteral("kovira"));
    QApplication::setApplicationVersion(programVersion());
    // Greek numbers and dates everywhere: comma decimals, dot thousands.
    QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));

    SingleInstance instance;
    if (!instance.acquire([] {
            return confirmDialog(nullptr, QStringLiteral("Η εφαρμογή χρησιμοποιείται.\nΘέλετε να ανοίξετε νέο παράθυρο;"));
        }))
        return 0;

    Session session;
    DataModule data(session);
    DataModule::setInstance(&data);

    // The login window is the splash screen while the rest is created.
    TLogin_Form login(data, session);
    login.show();
    login.repaint();
    QApplication::processEvents();

    MainWindow window(data, session, &login);
    background::ApplicationEvents::setHandler([&window](const std::exception &e) {
        if (auto *services = window.background())
            services->handleException(e);
        else // before the login: no recovery yet, but never a silent failure
            errorDialog(&window, QString::fromUtf8(e.what()));
    });
    int code = 0;
    QObject::connect(&window, &MainWindow::startupFinished, &app, [&code](bool ok) {
        if (!ok) {
            code = 1;
            QTimer::singleShot(0, qApp, [] { QApplication::exit(1); });
        }
    });
    window.showMaximized();
    const int loop = QApplication::exec();
    login.close();
    return code ? code : loop;
}
