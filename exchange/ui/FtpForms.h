#pragma once

// The FTP windows: the twin catalogue download windows (one class, the second name with the
// second server's parameters), the web shop's file manager TFtpForm and its question
// TFileExistsDialog. The work is exchange::FtpBrowser's; the windows show and ask.
#include "core/ui/frame/ModuleForm.h"
#include "exchange/model/FtpBrowser.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace kovira {

class Database;
class Session;

// "Το αρχείο που επιλέξατε υπάρχει": replace (6), resume (7) or cancel (2).
class TFileExistsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFileExistsDialog(const QString &fileName, QWidget *parent = nullptr);
    static int ShowFileDialog(const QString &fileName, QWidget *parent = nullptr);
};

// The parts both kinds of window have: the entry list, the log, the progress bar and the
// browser; the buttons a transfer turns off.
class FtpWindow : public ModuleForm {
    Q_OBJECT
public:
    exchange::FtpBrowser &browser() { return *m_browser; }
    QListWidget *entryList() const { return m_list; }
    QPlainTextEdit *logView() const { return m_log; }
    QProgressBar *progressBar() const { return m_progress; }
    QString focusedEntry() const;
    void focusEntry(const QString &entry);
    void abortTransfer() { m_browser->abort(); }

protected:
    FtpWindow(Database &db, Session &session, QWidget *parent);
    void buildCommon(const QString &logTitle, const QString &listTitle);
    void showEntries();
    void busy(bool on);
    void tell(const QString &text, const QString &icon);
    void showEvent(QShowEvent *event) override;
    virtual void shown() = 0;

    Database &m_db;
    Session &m_session;
    std::unique_ptr<exchange::FtpBrowser> m_browser;
    QListWidget *m_list = nullptr;
    QPlainTextEdit *m_log = nullptr;
    QProgressBar *m_progress = nullptr;
    QList<QPushButton *> m_transferOff; // off while a transfer runs
    bool m_shown = false;
};

class TUlvarProductsImportFiles_Form : public FtpWindow {
    Q_OBJECT
public:
    explicit TUlvarProductsImportFiles_Form(QWidget *parent = nullptr);
    TUlvarProductsImportFiles_Form(Database &db, Session &session, const exchange::FtpParameterSet &set, QWidget *parent = nullptr);
    ~TUlvarProductsImportFiles_Form() override;

    // The buttons' work (the dialogs' answers given), for the window and for tests.
    void connectServer();
    void goUp();
    void openFocused();
    bool saveFocused(const QString &localPath);
    int saveAllTo(const QString &localFolder);
    void disconnectServer();

protected:
    void shown() override;

private:
    void build();
    void updateCaption();
    const exchange::FtpParameterSet &m_set;
};

class TBrimsarProductsImportFiles_Form : public TUlvarProductsImportFiles_Form {
    Q_OBJECT
public:
    explicit TBrimsarProductsImportFiles_Form(QWidget *parent = nullptr);
    TBrimsarProductsImportFiles_Form(Database &db, Session &session, QWidget *parent = nullptr);
};

class TFtpForm : public FtpWindow {
    Q_OBJECT
public:
    explicit TFtpForm(QWidget *parent = nullptr);
    TFtpForm(Database &db, Session &session, QWidget *parent = nullptr);
    ~TFtpForm() override;

    // The buttons' work, the dialogs' answers given (the file-exists question is asked).
    // Reads the three parameters into the panel (on show, before connecting).
    void loadParameters();
    void connectServer();
    void goUp();
    void openFocused();
    bool downloadFocused(const QString &localPath);
    bool uploadFiles(const QStringList &files);
    bool makeFolder(const QString &name);
    bool removeFocusedFolder();
    bool deleteFocusedFile();
    bool renameFocused(const QString &newName);

    QLineEdit *hostField() const { return m_host; }
    QLineEdit *startDirField() const { return m_startDir; }
    QLineEdit *portField() const { return m_port; }

protected:
    void shown() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void updateCaption();
    exchange::FtpParameters m_parameters;
    bool m_everConnected = false;
    QLineEdit *m_host = nullptr, *m_user = nullptr, *m_password = nullptr, *m_port = nullptr, *m_startDir = nullptr;
};

} // namespace kovira
