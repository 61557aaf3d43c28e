/*
 * Offers to upload waiting files to Google Drive and runs the upload on the GUI thread.
 * syncGDriveClick decides whether to ask and passes a yes on to upload(), which builds a run over
 * a kept client, shows its progress and reports what failed. Both share m_running, which is needed
 * because the dialog and the progress callbacks let timer events in while a call is still open.
 */
#include "services/ui/cloud/GDriveSync.h"

#include "services/model/cloud/ScanUpload.h"

#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "database/Database.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

namespace kovira::cloud {

namespace {
// Any change of the installation's settings or the company's keys needs a new client: one
// kept from before would go on with the old endpoints or sharing.
bool sameSettings(const net::DriveSettings &a, const net::DriveSettings &b)
{
    return a.authUrl == b.authUrl && a.tokenUrl == b.tokenUrl && a.apiUrl == b.apiUrl && a.uploadUrl == b.uploadUrl
        && a.scope == b.scope && a.caFile == b.caFile && a.shareWithLink == b.shareWithLink && a.resumableFrom == b.resumableFrom
        && a.authTimeoutSeconds == b.authTimeoutSeconds && a.timeoutSeconds == b.timeoutSeconds && a.clientId == b.clientId
        && a.clientSecret == b.clientSecret && a.tokenFile == b.tokenFile;
}
} // namespace

GDriveSync::GDriveSync(Database &db, Session &session, QWidget *window) : QObject(window), m_db(db), m_session(session), m_window(window)
{
    setObjectName(QStringLiteral("syncGDrive"));
    ask = [] {
        return MessageDlgCaptions(QStringLiteral("Υπάρχουν αρχεία για συγχρονισμό στο Google Drive, θα θέλατε να γίνει τώρα;"),
                                  QMessageBox::Information, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                  {QStringLiteral("Ναί"), QStringLiteral("Όχι"), QStringLiteral("Αργότερα")});
    };
    report = [](const QStringList &lines) {
        ShowMessageBox(QStringLiteral("Google Drive"), QStringLiteral("Αρχεία που δεν ανέβηκαν στο Google Drive"),
                       lines.join(u'\n'), false, false, true, QStringLiteral("Attention"));
    };
    // Read at the moment of the call, so each upload sees the user and key the session holds then.
    settings = [this] { return companyDriveSettings(m_db, m_session.User_ID, m_session.GDriveKey); };
}

GDriveSync::~GDriveSync() = default;

void GDriveSync::syncGDriveClick()
{
    // A second timer tick while the question or a run is open does nothing.
    if (m_running || !DriveUploadRun::shouldOffer(m_session.GDriveFolderSetting, m_session.GDriveSyncRate))
        return;
    m_running = true;
    const int answer = ask ? ask() : mrNo;
    // Cleared before upload(), which would otherwise take the open question for a run and return
    // at once.
    m_running = false;
    // Only the "later" answer changes the timer, and only for a delay above zero; after a no the
    // interval stays as it is.
    if (answer == mrCancel) {
        if (setTimerInterval && m_session.GDriveRefusalDelay > 0)
            setTimerInterval(m_session.GDriveRefusalDelay);
        return;
    }
    if (answer == mrYes)
        upload();
}

void GDriveSync::upload()
{
    if (m_running)
        return;
    m_running = true;
    const net::DriveSettings s = settings();
    // The client is kept between runs as long as the settings compare equal.
    if (!m_drive || !sameSettings(m_drive->settings(), s))
        m_drive = std::make_unique<net::GoogleDriveClient>(s);
    DriveUploadRun run(m_db, *m_drive, m_session.User_ID, m_session.Company_ID, m_session.GDriveFolderSetting);
    run.onStatus = [this](const QString &text) {
        if (syncPane)
            syncPane->setText(text);
        // Repaints the text while the run holds the GUI thread; clicks and keys wait until it is
        // over.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    run.onProgress = [this](qint64 position, qint64 total) {
        if (!progress)
            return;
        progress->setVisible(total > 0);
        progress->setRange(0, 1000);
        // Scaled to thousandths because byte counts can exceed the int range of the bar:
        // 2,500,000,000 of 10,000,000,000 bytes gives 250. A total of zero hides the bar and
        // avoids the division.
        progress->setValue(total > 0 ? int(position * 1000 / total) : 0);
    };
    m_last = run.run();
    m_running = false;
    QStringList lines = DriveUploadRun::messages(m_last);
    // A connection error goes on top of the messages for the single files.
    if (!run.connectionError().isEmpty())
        lines.prepend(run.connectionError());
    if (!lines.isEmpty() && report)
        report(lines);
}

} // namespace kovira::cloud
