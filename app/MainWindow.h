/*
 * Main window that lends out its MDI area; the pointer dies with the window.
 */
#pragma once

#include <QMainWindow>

class QMdiArea;

namespace kovira {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    QMdiArea *mdiArea() const { return m_mdi; }

private:
    QMdiArea *m_mdi = nullptr;
};

} // namespace kovira
