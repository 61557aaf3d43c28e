/*
 * Shows a banner picture over the main window and keeps it current. A result reaches apply() in
 * one of two ways: directly from the cache through showCached, or from a worker thread started by
 * DownloadImageBanner, whose finished signal brings it back to the GUI thread. apply() then
 * updates the picture, the link and the session's copy of that link. While the picture is visible,
 * an event filter on the window calls place() again after layout changes.
 */
#include "services/ui/banner/BannerImage.h"

#include "core/model/session/Session.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "core/model/session/Workstation.h"
#include "services/model/web/UrlOpener.h"

#include <QDockWidget>
#include <QEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QStatusBar>
#include <QStyle>
#include <QThread>

#include <memory>

namespace kovira::banner {

BannerImage::BannerImage(QMainWindow *window, Session *session)
    : QLabel(window), m_window(window), m_session(session)
{
    setObjectName(QStringLiteral("BannerImage"));
    setCursor(Qt::PointingHandCursor);
    setScaledContents(false);
    // A child widget appears together with its window unless it was hidden explicitly, so this
    // keeps the empty label away until apply() has a picture.
    hide();
    m_settings = BannerSettings::fromWeb(web::WebSettings::load());
    m_folder = Workstation::path(QStringLiteral("Temp"));
    if (m_window)
        m_window->installEventFilter(this);
}

BannerImage::~BannerImage()
{
    if (m_thread) {
        // The transfer has a time limit of its own: this wait ends.
        m_thread->wait();
        // Deleted directly, because the finished handler that would call deleteLater is dropped
        // with this object. The wait has to come first: destroying a QThread that still runs
        // aborts the program.
        delete m_thread;
    }
}

void BannerImage::showCached(const QDate &today) { apply(BannerCheck::cached(m_folder, today)); }

void BannerImage::apply(const BannerResult &result)
{
    switch (result.outcome) {
    case BannerOutcome::Shown:
        m_link = result.link;
        setPixmap(QPixmap::fromImage(result.image));
        resize(result.image.size());
        place();
        show();
        raise();
        break;
    case BannerOutcome::Expired:
    case BannerOutcome::ImageFailed:
        m_link = result.link;
        hide();
        break;
    case BannerOutcome::BadFeed:
        // m_link keeps its earlier value here, and that is what the session gets below.
        hide();
        if (m_errorSink)
            m_errorSink(result.error);
        else
            errorDialog(m_window, result.error);
        break;
    default: return; // nothing changed
    }
    if (m_session)
        m_session->BannerLink = m_link;
}

void BannerImage::place()
{
    if (!m_window)
        return;
    // Coordinates are the window's own. With the navigation bar at x 0, 220 wide, a splitter of 4,
    // the bottom bar at y 700 and a picture 90 high, the label goes to (224, 610).
    int left = 0;
    if (auto *nav = m_window->findChild<QDockWidget *>(QStringLiteral("nbMain")); nav && nav->isVisible())
        left = nav->x() + nav->width() + m_window->style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, m_window);
    int bottom = m_window->height();
    if (QStatusBar *bar = m_window->findChild<QStatusBar *>(); bar && bar->isVisible())
        bottom = bar->y();
    move(left, bottom - height());
}

bool BannerImage::DownloadImageBanner()
{
    if (m_thread)
        return false;
    BannerContext context;
    if (m_session) {
        context.internet = m_session->InternetConnection;
        context.region = m_session->Region;
        context.programId = m_session->Program_ID;
    }
    const BannerCheck check(m_folder, m_settings);
    auto result = std::make_shared<BannerResult>();
    // The worker uses only its copies of the check and the context, read from the session
    // beforehand, and the shared result, which lives until both lambdas are gone.
    m_thread = QThread::create([check, context, result] { *result = check.run(context); });
    m_thread->setObjectName(QStringLiteral("BannerCheck"));
    connect(m_thread, &QThread::finished, this, [this, result] {
        m_thread->deleteLater();
        // Cleared before checked is emitted, so a receiver may start the next run.
        m_thread = nullptr;
        apply(*result);
        emit checked(result->outcome);
    });
    m_thread->start();
    return true;
}

void BannerImage::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    // Only a web page: the feed comes from outside.
    const QUrl url = web::UrlOpener::parse(m_link);
    if (web::UrlOpener::isWebPage(url))
        web::UrlOpener::open(url);
}

bool BannerImage::eventFilter(QObject *watched, QEvent *event)
{
    // The window's layout moves the bottom bar after this filter has seen the event.
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest) && isVisible())
        QMetaObject::invokeMethod(this, &BannerImage::place, Qt::QueuedConnection);
    return QLabel::eventFilter(watched, event);
}

} // namespace kovira::banner
