#pragma once

#include <QSize>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace kovira {

// Where module forms are shown: inside the main window's MDI area, sized to fit it.
class FormWindows {
public:
    // The main window's MDI area, where every module form opens; null without one.
    static void setMdiArea(QMdiArea *area);
    static QMdiArea *mdiArea();
    // Shows a form inside the MDI area: the opener's area (the opener may be the area
    // itself), else the main window's. Without an area the form is shown as it is.
    // Returns the sub-window, or null.
    static QMdiSubWindow *showInArea(QWidget *form, QWidget *opener = nullptr);
    // The size a form without a remembered size opens at: its own size when it was given
    // one, else at least 80 % of the area (and never less than its layout needs).
    static QSize openingSize(QSize current, bool resized, QSize hint, QSize area);
    // Moves and, when it must, shrinks a sub-window so that it lies inside its area.
    static void fitInArea(QMdiSubWindow *sub);
    // The sub-window a form is shown in, or null.
    static QMdiSubWindow *subWindowOf(const QWidget *form);
    // Gives a form its size; inside a sub-window the sub-window is sized around it.
    static void applySize(QWidget *form, QSize size);
    // The size a form opens at without a remembered one (see openingSize); the form's own
    // size outside a sub-window.
    static QSize firstSize(QWidget *form);
};

} // namespace kovira
