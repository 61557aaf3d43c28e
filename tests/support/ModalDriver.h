#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace kovira::test {

// Answers modal windows the code under test opens, by clicking real buttons: each time a
// modal window is shown (also the same window shown again), `onModal` is called with it
// once its event loop runs. Lives for the scope of a test.
class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::function<void(QWidget *)> onModal) : m_onModal(std::move(onModal))
    {
        qApp->installEventFilter(this);
    }
    ~ModalDriver() override { qApp->removeEventFilter(this); }
    int seen() const { return m_seen; }

    // Clicks the visible button of `w` named objectName (or, failing that, captioned text).
    static bool click(QWidget *w, const QString &nameOrText)
    {
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
            if ((b->objectName() == nameOrText || b->text() == nameOrText) && b->isVisible()) {
                QTimer::singleShot(0, b, &QAbstractButton::click);
                return true;
            }
        }
        return false;
    }

protected:
    bool eventFilter(QObject *obj, QEvent *event) override
    {
        if (event->type() == QEvent::Show && obj->isWidgetType()) {
            auto *w = static_cast<QWidget *>(obj);
            if (w->isWindow() && w->isModal()) {
                ++m_seen;
                QPointer<QWidget> guard(w);
                QTimer::singleShot(0, this, [this, guard] {
                    if (guard && guard->isVisible())
                        m_onModal(guard);
                });
            }
        }
        return false;
    }

private:
    std::function<void(QWidget *)> m_onModal;
    int m_seen = 0;
};

} // namespace kovira::test
