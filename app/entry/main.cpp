#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kovira"));
    QApplication::setOrganizationName(QStringLiteral("kovira"));
    kovira::MainWindow window;
    window.show();
    return QApplication::exec();
}
