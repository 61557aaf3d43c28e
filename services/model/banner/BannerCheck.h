#pragma once

#include "services/model/web/WebSettings.h"

#include <QDate>
#include <QImage>
#include <QString>

namespace kovira::banner {

// The maker's banner: a small feed says per edition until when a banner is active, where its
// picture is and where a click leads. Both come over HTTPS only, within size limits.
struct BannerSettings {
    QString server;  // https base address of the banner server; empty: no banner
    QString caFile;  // PEM authorities to trust; empty: the system's
    qint64 maxFeedBytes = 64 * 1024;
    qint64 maxImageBytes = 2 * 1024 * 1024;
    int maxImageSide = 2000; // pixels, either side
    int timeoutSeconds = 30;

    // <server>/files/KoviraBanners_GR.txt; empty when the server is not an https address.
    QString feedUrl() const;
    static BannerSettings fromWeb(const web::WebSettings &web);
};

// The files of the banner in the workstation's Temp folder.
namespace BannerFiles {
inline constexpr const char *Feed = "KoviraBanners_GR.tmp";
inline constexpr const char *OldFeed = "KoviraBanners_GR.tmpold";
inline constexpr const char *Image = "Banner.jpg";
inline constexpr const char *Checks = "Checks.ini";
} // namespace BannerFiles

enum class BannerOutcome {
    NotRun,         // no internet, or not the Greek region, or no banner server
    AlreadyChecked, // today's check is done
    FeedFailed,     // the feed did not come: nothing changed, the next start tries again
    Unchanged,      // the same feed as the run before: the banner shown stays
    BadFeed,        // the edition's date cannot be read (error holds the message)
    Expired,        // the banner's last day has passed (or the edition has none): hidden
    ImageFailed,    // the picture did not come or is not a valid JPEG: hidden
    Shown,          // the picture came and is shown
};

struct BannerResult {
    BannerOutcome outcome = BannerOutcome::NotRun;
    QImage image;       // Shown
    QString link;       // what a click opens (may be empty)
    QDate activeUntil;
    QString error;      // BadFeed: the message for the user; else what went wrong, for the log

    bool show() const { return outcome == BannerOutcome::Shown; }
    // The banner is hidden after this run.
    bool hide() const
    {
        return outcome == BannerOutcome::Expired || outcome == BannerOutcome::ImageFailed || outcome == BannerOutcome::BadFeed;
    }
};

struct BannerContext {
    bool internet = false; // InternetConnection
    QString region;        // the session's Region: only "1" fetches
    int programId = 1;     // the key of the feed
    QDate today;           // invalid: the current date
};

// The daily check, everything but the widget: it blocks on the network, so the caller runs
// it off the GUI thread. Files go to `tempFolder` (created when missing).
class BannerCheck {
public:
    BannerCheck(QString tempFolder, BannerSettings settings);

    BannerResult run(const BannerContext &context) const;

    // At start: the cached picture while its day has not passed (Shown), else Expired;
    // NotRun when there is no cached picture.
    static BannerResult cached(const QString &tempFolder, const QDate &today);

    // Dates of the files: "dd/MM/yyyy", read back day/month/year with "/".
    static QDate readDate(const QString &text);
    static QString writeDate(const QDate &date);
    // Same number of lines, each pair equal without regard to case.
    static bool sameLines(const QByteArray &a, const QByteArray &b);
    // The bytes as a JPEG picture within the side limit; null image and `error` otherwise.
    static QImage decodeJpeg(const QByteArray &bytes, int maxSide, QString *error);

private:
    QString file(const char *name) const;
    BannerResult fail(BannerOutcome outcome, const QString &error) const;

    QString m_folder;
    BannerSettings m_settings;
};

} // namespace kovira::banner
