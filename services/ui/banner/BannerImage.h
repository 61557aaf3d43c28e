#pragma once

#include "services/model/banner/BannerCheck.h"

#include <QLabel>
#include <QPointer>

#include <functional>

class QMainWindow;
class QThread;

namespace kovira {
class Session;
}

namespace kovira::banner {

// The main window's banner picture `BannerImage`, at the lower left: its left edge at the
// navigation bar (`nbMain`) and its splitter, its bottom on the bottom bar. It shows the
// cached picture at start and runs the daily check off the GUI thread; a click opens the
// banner's link when it is a web page (http or https).
class BannerImage : public QLabel {
    Q_OBJECT
public:
    // Settings from the workstation's kovira.ini, files in its Temp folder.
    BannerImage(QMainWindow *window, Session *session);
    ~BannerImage() override;

    void setSettings(const BannerSettings &settings) { m_settings = settings; }
    void setTempFolder(const QString &folder) { m_folder = folder; }
    // Where an unreadable feed is reported; default: the error dialog over the window.
    void setErrorSink(std::function<void(const QString &)> sink) { m_errorSink = std::move(sink); }

    // At start: the cached picture while still valid; the session's BannerLink follows it.
    void showCached(const QDate &today = {});
    // Shows or hides the picture for a run's result, on the GUI thread.
    void apply(const BannerResult &result);
    QString link() const { return m_link; }
    bool isRunning() const { return m_thread != nullptr; }
    // Moves the picture to its place over the window.
    void place();

public slots:
    // The daily check (the hidden button the banner timer clicks); false, and nothing
    // started, while a run is still going on.
    bool DownloadImageBanner();

signals:
    // A run ended and its result is applied.
    void checked(kovira::banner::BannerOutcome outcome);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMainWindow *m_window;
    Session *m_session;
    BannerSettings m_settings;
    QString m_folder;
    QString m_link;
    QThread *m_thread = nullptr;
    std::function<void(const QString &)> m_errorSink;
};

} // namespace kovira::banner
