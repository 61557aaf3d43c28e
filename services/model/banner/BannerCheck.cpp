/*
 * Decides whether a picture banner is shown, from a text feed and a JPEG whose addresses must both
 * be https. The check sets the previous feed aside, downloads the new one and stops when the two
 * are alike; otherwise it looks up the entry of the program id, fetches and decodes the picture,
 * and last writes the day, link and expiry to the checks file. The cached lookup uses no network:
 * it rebuilds a result from the picture and checks file an earlier check left. The two therefore
 * share their state through the folder, and file names, section and date format must stay the same
 * on both sides.
 */
#include "services/model/banner/BannerCheck.h"

#include "services/model/net/HttpClient.h"
#include "core/types/IniFile.h"
#include "core/types/TextCodec.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QUrl>

namespace kovira::banner {

namespace {

// Written by run() and read back by cached(); under another name, existing files would look as if
// no check had been made.
constexpr char16_t kSection[] = u"DailyChecks";

// QUrl lowercases the scheme, so "HTTPS" passes too. Strict mode refuses malformed text instead of
// repairing it, and the host test refuses a bare scheme.
bool isHttpsAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a short
    // write leaves the earlier file as it was.
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

QByteArray readFile(const QString &path)
{
    // A file that cannot be opened gives the same empty bytes as an empty file; decodeJpeg() then
    // refuses them for lack of a start marker.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QString BannerSettings::feedUrl() const
{
    QString base = server.trimmed();
    // Trailing slashes go first, so the path joined below starts with exactly one: a base ending
    // in "//" loses both.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!isHttpsAddress(base))
        return {};
    return base + QStringLiteral("/files/KoviraBanners_GR.txt");
}

BannerSettings BannerSettings::fromWeb(const web::WebSettings &web)
{
    BannerSettings s;
    s.server = web.bannerServer;
    s.caFile = web.caFile;
    return s;
}

BannerCheck::BannerCheck(QString tempFolder, BannerSettings settings)
    : m_folder(std::move(tempFolder)), m_settings(std::move(settings))
{
}

QString BannerCheck::file(const char *name) const { return QDir(m_folder).filePath(QString::fromLatin1(name)); }

// Accepts one or two digit days and months, with blanks around the parts: "5/3/2024" is 5 March
// 2024. Anything else gives an invalid date, which callers test with isValid().
QDate BannerCheck::readDate(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool okDay = false, okMonth = false, okYear = false;
    const int day = parts[0].trimmed().toInt(&okDay);
    const int month = parts[1].trimmed().toInt(&okMonth);
    const int year = parts[2].trimmed().toInt(&okYear);
    // The year must have four characters, so "05/03/24" is refused rather than read as the year
    // 24.
    if (!okDay || !okMonth || !okYear || parts[2].trimmed().size() != 4)
        return {};
    // Numbers that parse may still name no day: 31/02/2024 ends here as an invalid date.
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

// An invalid date becomes empty text, which readDate() turns back into an invalid date, so "no
// expiry" survives the checks file.
QString BannerCheck::writeDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

bool BannerCheck::sameLines(const QByteArray &a, const QByteArray &b)
{
    auto lines = [](const QByteArray &bytes) {
        QStringList out = TextCodec::decode(bytes, Codepage::Windows1253).split(QLatin1Char('\n'));
        // Drops the CR that splitting at LF leaves, so a feed with CRLF line ends equals the same
        // feed with LF. A final line end still counts, as it adds an empty last line.
        for (QString &line : out)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        return out;
    };
    const QStringList left = lines(a), right = lines(b);
    if (left.size() != right.size())
        return false;
    for (qsizetype i = 0; i < left.size(); ++i)
        if (left[i].compare(right[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

QImage BannerCheck::decodeJpeg(const QByteArray &bytes, int maxSide, QString *error)
{
    // Gives each refusal the same form, a null image plus the reason; callers may pass a null
    // error pointer. On success the error text is not touched.
    auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    // A cut transfer decodes to a grey tail without an error: the end marker must be there.
    QByteArray body = bytes;
    // Servers may pad the end: FF D9 0D 0A is cut to FF D9 before the marker test. Only this copy
    // is trimmed, not the caller's bytes.
    while (!body.isEmpty() && (body.back() == '\0' || body.back() == '\n' || body.back() == '\r' || body.back() == ' '))
        body.chop(1);
    if (!body.startsWith("\xFF\xD8\xFF") || !body.endsWith("\xFF\xD9"))
        return refuse(QStringLiteral("not a complete JPEG picture"));
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Holds the reader to the JPEG format named above instead of letting it pick a decoder from
    // the content.
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead())
        return refuse(QStringLiteral("not a JPEG picture: ") + reader.errorString());
    // The size comes from the header, before the pixels are decoded, so an oversized picture is
    // refused without allocating its memory. The limit itself is allowed: with 2000, a side of
    // 2000 passes and 2001 does not.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxSide || size.height() > maxSide)
        return refuse(QStringLiteral("picture size %1x%2 outside the limit").arg(size.width()).arg(size.height()));
    QImage image = reader.read();
    if (image.isNull())
        return refuse(QStringLiteral("the picture cannot be decoded: ") + reader.errorString());
    return image;
}

// Builds a fresh result, so link and date found so far are lost unless the caller copies them
// back, as the bad date branch does with the link.
BannerResult BannerCheck::fail(BannerOutcome outcome, const QString &error) const
{
    // The new feed is dropped so that the next start does not take it as already seen.
    QFile::remove(file(BannerFiles::Feed));
    BannerResult r;
    r.outcome = outcome;
    r.error = error;
    return r;
}

BannerResult BannerCheck::run(const BannerContext &context) const
{
    BannerResult result;
    const QString feedUrl = m_settings.feedUrl();
    // These tests come before any file is touched; the result keeps its default NotRun outcome.
    if (!context.internet || context.region != QLatin1String("1") || feedUrl.isEmpty() || m_folder.isEmpty())
        return result;
    const QDate today = context.today.isValid() ? context.today : QDate::currentDate();
    if (!QDir().mkpath(m_folder))
        return result;

    const QString checksPath = file(BannerFiles::Checks);
    IniFile checks(Codepage::Windows1253);
    if (QFileInfo::exists(checksPath))
        checks.load(checksPath, Codepage::Windows1253);
    QDate last = readDate(checks.value(kSection, u"BannerCheck"));
    // With no readable date, yesterday stands in, so the comparison below lets the check go on.
    if (!last.isValid())
        last = today.addDays(-1);
    // A recorded date later than today also counts as checked, for example after the clock was set
    // back.
    if (last >= today) {
        result.outcome = BannerOutcome::AlreadyChecked;
        return result;
    }

    const QString feedPath = file(BannerFiles::Feed), oldPath = file(BannerFiles::OldFeed);
    // QFile::rename does not overwrite, so the older copy must go before the last feed can take
    // its name.
    QFile::remove(oldPath);
    if (QFileInfo::exists(feedPath))
        QFile::rename(feedPath, oldPath);

    net::HttpOptions options;
    options.caFile = m_settings.caFile;
    options.timeoutSeconds = m_settings.timeoutSeconds;
    // Connecting gets at most 15 seconds of the whole time: 30 gives 15, while 10 stays 10.
    options.connectTimeoutSeconds = qMin(15, m_settings.timeoutSeconds);
    options.maxReplyBytes = m_settings.maxFeedBytes;
    const net::HttpResult feedReply = net::HttpClient(options).get(feedUrl);
    if (!feedReply.ok()) {
        result.outcome = BannerOutcome::FeedFailed;
        result.error = feedReply.errorText();
        return result;
    }
    if (!writeFile(feedPath, feedReply.body)) {
        result.outcome = BannerOutcome::FeedFailed;
        result.error = QStringLiteral("cannot write ") + feedPath;
        return result;
    }
    // Without a previous feed there is nothing to compare and the run goes on; that is also the
    // case after fail() has removed it.
    if (QFileInfo::exists(oldPath) && sameLines(readFile(oldPath), feedReply.body)) {
        result.outcome = BannerOutcome::Unchanged;
        return result;
    }

    IniFile feed;
    feed.loadBytes(feedReply.body, Codepage::Windows1253);
    // The feed has one section per kind of value, and the program id is the key in each.
    const QString key = QString::number(context.programId);
    const QString dateText = feed.value(u"ActiveDateUntil", key).trimmed();
    result.link = feed.value(u"BannerLink", key).trimmed();
    if (!dateText.isEmpty()) {
        result.activeUntil = readDate(dateText);
        if (!result.activeUntil.isValid()) {
            BannerResult bad = fail(BannerOutcome::BadFeed,
                                    QStringLiteral("Η ημερομηνία λήξης «%1» του banner δεν είναι έγκυρη ημερομηνία (ηη/μμ/εεεε).")
                                        .arg(dateText.left(40)));
            bad.link = result.link;
            return bad;
        }
    }

    // An edition the feed does not name has no banner: hidden, and the day counts as checked.
    if (!result.activeUntil.isValid() || today > result.activeUntil) {
        // The last day is included: a banner active until 31/12 is still shown on 31/12 and
        // expires on 1/1.
        result.outcome = BannerOutcome::Expired;
    } else {
        const QString imageUrl = feed.value(u"DownloadURL", key).trimmed();
        if (!isHttpsAddress(imageUrl))
            return fail(BannerOutcome::ImageFailed, QStringLiteral("the picture address is not https"));
        // The same options serve the picture with their larger reply limit, so a new client is
        // built from them.
        options.maxReplyBytes = m_settings.maxImageBytes;
        const net::HttpResult imageReply = net::HttpClient(options).get(imageUrl);
        if (!imageReply.ok())
            return fail(BannerOutcome::ImageFailed, imageReply.errorText());
        QString why;
        QImage image = decodeJpeg(imageReply.body, m_settings.maxImageSide, &why);
        if (image.isNull())
            return fail(BannerOutcome::ImageFailed, why);
        // Written only after decoding succeeded, so a bad download does not replace the cached
        // picture. The bytes are stored as received, not encoded again.
        if (!writeFile(file(BannerFiles::Image), imageReply.body))
            return fail(BannerOutcome::ImageFailed, QStringLiteral("cannot write the picture"));
        result.outcome = BannerOutcome::Shown;
        result.image = std::move(image);
    }

    // Comes after the picture is stored: the failures above return earlier, so the day is not
    // marked as checked and a later start can try again.
    checks.setValue(kSection, u"BannerCheck", writeDate(today));
    checks.setValue(kSection, u"BannerLink", result.link);
    checks.setValue(kSection, u"BannerActiveUntil", writeDate(result.activeUntil));
    if (!checks.save(checksPath))
        result.error = checks.errorString(); // shown today; the next start checks again
    return result;
}

// Needs the date in the checks file as well as the picture: with that date absent or unreadable
// the result is Expired, even if the picture is good.
BannerResult BannerCheck::cached(const QString &tempFolder, const QDate &today)
{
    BannerResult result;
    const QDir dir(tempFolder);
    const QString imagePath = dir.filePath(QString::fromLatin1(BannerFiles::Image));
    if (tempFolder.isEmpty() || !QFileInfo(imagePath).isFile())
        return result;
    IniFile checks(Codepage::Windows1253);
    checks.load(dir.filePath(QString::fromLatin1(BannerFiles::Checks)), Codepage::Windows1253);
    result.link = checks.value(kSection, u"BannerLink").trimmed();
    result.activeUntil = readDate(checks.value(kSection, u"BannerActiveUntil"));
    const QDate day = today.isValid() ? today : QDate::currentDate();
    if (!result.activeUntil.isValid() || day > result.activeUntil) {
        result.outcome = BannerOutcome::Expired;
        return result;
    }
    // The default limits apply here, since this static method receives no settings.
    const BannerSettings limits;
    // The size on disk is tested before the file is read into memory.
    if (QFileInfo(imagePath).size() > limits.maxImageBytes) {
        result.outcome = BannerOutcome::ImageFailed;
        return result;
    }
    QString why;
    result.image = decodeJpeg(readFile(imagePath), limits.maxImageSide, &why);
    result.outcome = result.image.isNull() ? BannerOutcome::ImageFailed : BannerOutcome::Shown;
    result.error = why;
    return result;
}

} // namespace kovira::banner
