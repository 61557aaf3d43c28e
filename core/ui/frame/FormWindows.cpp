/*
 * Puts module forms into MDI sub-windows and works out their sizes. showInArea looks for an area
 * by climbing from the opener, falls back to the shared g_mdi, and notes the form's own size in a
 * dynamic property before the sub-window's layout can change it. firstSize later reads that
 * property and lets openingSize decide, while applySize adds the sub-window's frame around the
 * form's size. With no area at all, a form is shown and sized as a window of its own.
 */
#include "core/ui/frame/FormWindows.h"

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kovira {

namespace {

// A QPointer becomes null by itself when the area is destroyed, so showInArea then shows forms on
// their own.
QPointer<QMdiArea> g_mdi;

// The size a form was given before it went into a sub-window (the sub-window's layout
// resizes it to its own hint); invalid when it was never given one.
constexpr char DesignSizeProperty[] = "kovira_designSize";

// Title bar and borders of a sub-window around its form.
QSize subWindowFrame(QMdiSubWindow *sub)
{
    QMargins m = sub->contentsMargins();
    if (sub->layout())
        m += sub->layout()->contentsMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
}

} // namespace

void FormWindows::setMdiArea(QMdiArea *area) { g_mdi = area; }

QMdiArea *FormWindows::mdiArea() { return g_mdi; }

QMdiSubWindow *FormWindows::subWindowOf(const QWidget *form)
{
    return form ? qobject_cast<QMdiSubWindow *>(form->parentWidget()) : nullptr;
}

QSize FormWindows::openingSize(QSize current, bool resized, QSize hint, QSize area)
{
    if (resized || !area.isValid())
        return current;
    // An area of 1000 x 700 gives 800 x 560; with a hint of 900 x 400 the result is 900 x 560, as
    // expandedTo takes the larger value of each dimension.
    return QSize(area.width() * 8 / 10, area.height() * 8 / 10).expandedTo(hint);
}

QSize FormWindows::firstSize(QWidget *form)
{
    QMdiSubWindow *sub = subWindowOf(form);
    if (!sub)
        return form->size();
    const QSize design = form->property(DesignSizeProperty).toSize();
    const QSize area = sub->mdiArea() ? sub->mdiArea()->viewport()->size() - subWindowFrame(sub) : QSize();
    return openingSize(design.isValid() ? design : form->size(), design.isValid(), form->sizeHint(), area);
}

void FormWindows::applySize(QWidget *form, QSize size)
{
    if (QMdiSubWindow *sub = subWindowOf(form)) {
        if (!sub->isMaximized() && !sub->isMinimized())
            sub->resize(size.expandedTo(form->minimumSizeHint()) + subWindowFrame(sub));
        fitInArea(sub);
    } else {
        form->resize(size);
    }
}

void FormWindows::fitInArea(QMdiSubWindow *sub)
{
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (!area || sub->isMaximized() || sub->isMinimized())
        return;
    const QSize room = area->viewport()->size();
    const QSize size = sub->size().boundedTo(room);
    if (size != sub->size())
        sub->resize(size);
    // The inner qMax keeps the upper bound from falling below 0, which qBound requires. In a room
    // 800 wide, a window 600 wide at x = 300 moves to 200.
    const QPoint pos(qBound(0, sub->x(), qMax(0, room.width() - sub->width())),
                     qBound(0, sub->y(), qMax(0, room.height() - sub->height())));
    if (pos != sub->pos())
        sub->move(pos);
}

QMdiSubWindow *FormWindows::showInArea(QWidget *form, QWidget *opener)
{
    if (!form)
        return nullptr;
    QMdiArea *area = nullptr;
    for (QWidget *w = opener; w && !area; w = w->parentWidget()) {
        if (auto *a = qobject_cast<QMdiArea *>(w))
            area = a;
        else if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
            area = sub->mdiArea();
    }
    if (!area)
        area = g_mdi;
    if (!area) {
        form->show();
        return nullptr;
    }
    form->setProperty(DesignSizeProperty, form->testAttribute(Qt::WA_Resized) ? form->size() : QSize());
    QMdiSubWindow *sub = area->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    sub->show();
    fitInArea(sub);
    area->setActiveSubWindow(sub);
    // The area may still place the window (cascading beside the others): fit it once more
    // after that.
    QTimer::singleShot(0, sub, [sub] { fitInArea(sub); });
    return sub;
}

} // namespace kovira
