/*
 * Builds the main window around an empty MDI area that fills its centre.
 */
#include "app/MainWindow.h"

#include <QMdiArea>
#include <QStatusBar>

namespace kovira {

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TMain_Form"));
    setWindowTitle(QStringLiteral("Kovira"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(m_mdi);
    // The first call creates the status bar, so the result can be dropped.
    statusBar();
    resize(1200, 800);
}

} // namespace kovira
