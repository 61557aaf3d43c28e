#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace kovira::test {

// Answers modal windows the code under test opens, by clicking real buttons: each time a
// modal widget appears, `onModal` is called with it. Lives for the scope of a test.
class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::function<void(QWidget *)> onModal) : m_onModal(std::move(onModal))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || w == m_last)
                return;
            m_last = w;
            ++m_seen;
            m_onModal(w);
        });
        m_timer.start();
    }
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

private:
    std::function<void(QWidget *)> m_onModal;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    int m_seen = 0;
};

} // namespace kovira::test
