#pragma once

// The synchronisation window of the central lens catalogue: the company's local
// manufacturers and types beside the catalogue's, the links between them, and the run,
// which works in a thread of its own with its own connections.

#include "core/ui/frame/ModuleForm.h"
#include "optics/procedures/CatalogueSync.h"

#include <QThread>

#include <functional>

#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kovira {

class Database;
class Session;

namespace optics {
// One run: the steps on connections of its own; progress by queued signals.
class CatalogueRunThread : public QThread {
    Q_OBJECT
public:
    CatalogueRunThread(ConnectionSettings local, ConnectionSettings central, qint64 company, QList<qint64> filter, bool prices,
                       QObject *parent = nullptr);
    QList<CatalogueStep> steps;
    qint64 insertedTypes = 0;
    QString failure; // a connection that could not open

signals:
    void stepStarted(const QString &title, qint64 total);
    void rowDone(qint64 processed);
    void stepEnded(const QString &title, bool done);

protected:
    void run() override;

private:
    ConnectionSettings m_local, m_central;
    qint64 m_company;
    QList<qint64> m_filter;
    bool m_prices;
};
} // namespace optics

class TManufacturersConnect2VorlaneServer_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TManufacturersConnect2VorlaneServer_form(QWidget *parent = nullptr);
    ~TManufacturersConnect2VorlaneServer_form() override;

    QTableWidget *localManufacturers() const { return m_localMakers; }
    QTableWidget *localTypes() const { return m_localTypes; }
    QTableWidget *centralManufacturers() const { return m_centralMakers; }
    QTableWidget *centralTypes() const { return m_centralTypes; }
    QListWidget *checkList() const { return m_checks; }
    bool running() const { return m_run != nullptr; }
    // The plain messages (the platform's box unless replaced).
    std::function<void(const QString &text)> say;

public slots:
    void UpdateAllClick();
    void ClearAllLocalGls_btnClick();
    void ConnectClick();
    void AutoConnectClick();
    void limitClick();
    void allClick();

signals:
    void runFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void reloadLocal();
    void reloadCentral();
    void typedLink(QTableWidget *grid, int row, bool type);
    void setBusy(bool busy);
    void resetStats();
    void finishRun();

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    Database *m_central = nullptr;
    std::unique_ptr<Database> m_ownCentral;
    bool m_opened = false;
    bool m_filling = false;
    QList<qint64> m_filter;
    QTabWidget *m_localTabs = nullptr, *m_centralTabs = nullptr;
    QTableWidget *m_localMakers = nullptr, *m_localTypes = nullptr, *m_centralMakers = nullptr, *m_centralTypes = nullptr;
    QGroupBox *m_stats = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_total = nullptr, *m_done = nullptr;
    QListWidget *m_checks = nullptr;
    QPushButton *m_updateAll = nullptr, *m_clear = nullptr, *m_connect = nullptr, *m_autoConnect = nullptr, *m_close = nullptr;
    QCheckBox *m_syncGls = nullptr;
    optics::CatalogueRunThread *m_run = nullptr;
};

} // namespace kovira
