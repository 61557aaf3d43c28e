#pragma once

// The main window's cloud upload (hidden button syncGDrive, started by SyncTimer): the
// offer, and the run with its text in SyncPane and the file's progress in the progress pane.

#include "services/model/cloud/DriveUpload.h"
#include "services/model/net/GoogleDrive.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QWidget;

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::cloud {

class GDriveSync : public QObject {
    Q_OBJECT
public:
    GDriveSync(Database &db, Session &session, QWidget *window);
    ~GDriveSync() override;

    QPointer<QLabel> syncPane;
    QPointer<QProgressBar> progress;
    // Sets SyncTimer's interval (the answer "Αργότερα" brings the offer back sooner).
    std::function<void(int milliseconds)> setTimerInterval;
    // The question; default: the information dialog with "Ναί", "Όχι", "Αργότερα".
    // Returns mrYes, mrNo or mrCancel.
    std::function<int()> ask;
    // The list of files that need attention after a run; default: a message box.
    std::function<void(const QStringList &)> report;
    // The drive's settings; default: DriveSettings::load() with the company's keys.
    std::function<net::DriveSettings()> settings;

    bool isRunning() const { return m_running; }
    QList<FileOutcome> lastOutcomes() const { return m_last; }

public slots:
    void syncGDriveClick();
    // The upload itself, without the offer.
    void upload();

private:
    Database &m_db;
    Session &m_session;
    QPointer<QWidget> m_window;
    std::unique_ptr<net::GoogleDriveClient> m_drive;
    QList<FileOutcome> m_last;
    bool m_running = false;
};

} // namespace kovira::cloud
