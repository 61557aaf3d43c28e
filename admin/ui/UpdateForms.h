#pragma once

// The program's update from the update server (TUpdater_form) and the maker's news items
// (Tnews_form). Their work is admin/model's UpdateServer, PackageSwap and NewsItems.
#include "admin/model/NewsItems.h"
#include "admin/model/UpdateServer.h"
#include "core/ui/frame/ModuleForm.h"

#include <QDialog>

#include <atomic>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTextBrowser;

namespace kovira {

class TUpdater_form : public QDialog {
    Q_OBJECT
public:
    explicit TUpdater_form(QWidget *parent = nullptr);
    ~TUpdater_form() override;

    // On show: the internet check and the manifest. Public for tests.
    void check();
    void updateClick();

    // Starts the helper with an argument list; tests watch it.
    std::function<bool(const QString &program, const QStringList &arguments)> startDetached;
    // Ends the program (after a started update, or on closing with a newer build announced).
    std::function<void()> quit;
    QString programPath;

    QLabel *versionLabel() const { return m_newVersion; }
    QLabel *statusLabel() const { return m_label5; }
    QPushButton *updateButton() const { return m_update; }
    QString lastMessage;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    bool announced() const;
    void say(const QString &text, const QString &icon = QStringLiteral("Attention"));

    admin::update::ServerConfig m_server;
    admin::update::Manifest m_manifest;
    bool m_checked = false;
    bool m_busy = false;
    std::atomic_bool m_cancel{false};
    QLabel *m_heading = nullptr, *m_oldCaption = nullptr, *m_oldVersion = nullptr, *m_newCaption = nullptr, *m_newVersion = nullptr;
    QLabel *m_label4 = nullptr, *m_label5 = nullptr, *m_bytes = nullptr, *m_speed = nullptr;
    QProgressBar *m_gauge = nullptr;
    QPushButton *m_update = nullptr, *m_close = nullptr;
};

class Tnews_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Tnews_form(QWidget *parent = nullptr);
    ~Tnews_form() override;

    void load();
    void showItem(int row);
    void runClick();
    void prevClick(); // the next newer item
    void nextClick(); // marks the current one, then the next older
    void seenAllClick();
    // Whether the form may close now (tells the user why not).
    bool mayClose();

    QTableWidget *grid() const { return m_grid; }
    QPushButton *actionButton() const { return m_action; }
    const QList<admin::news::Item> &items() const { return m_items; }
    int currentRow() const { return m_row; }
    // Answers the run's question; tests answer it themselves.
    std::function<bool()> confirmRun;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QList<admin::news::Item> m_items;
    int m_row = -1;
    bool m_connected = false;
    QTableWidget *m_grid = nullptr;
    QTextBrowser *m_text = nullptr;
    QWidget *m_actionArea = nullptr;
    QPushButton *m_action = nullptr;
    QPlainTextEdit *m_output = nullptr;
};

} // namespace kovira
