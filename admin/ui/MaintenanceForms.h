/*
 * Declares four module windows and one plain dialog for database upkeep and sign-in. Each keeps
 * pointers to its widgets, null until the constructor sets them, and has its click handlers
 * public, so other code can start the same work as the button. Widget classes are forward-declared
 * here, which spares includers their headers.
 */
#pragma once

// The maintenance forms: backup (full and the upgrade's small one), restore and the SQL
// query tool. Their work is admin/model's DatabaseBackup and ScriptRunner.
#include "core/ui/frame/ModuleForm.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace kovira {

class Tbackup_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Tbackup_form(QWidget *parent = nullptr);
    void storeClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();
    void loadHistory();
    void listFolder(QListWidget *list, const QString &folder, const QStringList &patterns);
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_file = nullptr, *m_second = nullptr, *m_folder = nullptr;
    QLineEdit *m_fiscalBackup = nullptr, *m_bakFolder = nullptr, *m_fiscalFolder = nullptr;
    QLabel *m_fiscalSource = nullptr;
    QCheckBox *m_createSecond = nullptr;
    QTableWidget *m_history = nullptr;
    QListWidget *m_databases = nullptr, *m_fiscalFiles = nullptr, *m_bakFiles = nullptr, *m_fiscalBackups = nullptr;
    QPushButton *m_store = nullptr;
    bool m_filled = false;
};

class TbackupSimple_form : public QDialog {
    Q_OBJECT
public:
    explicit TbackupSimple_form(QWidget *parent = nullptr);
    void storeClick();

private:
    QLineEdit *m_file = nullptr;
    QLabel *m_running = nullptr;
    QTimer *m_blink = nullptr;
    QPushButton *m_store = nullptr;
};

class Trestore_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Trestore_form(QWidget *parent = nullptr);
    void storeClick();
    // Hands out the live edit, not a copy of its text, so a caller can preset the path as well as
    // read it.
    QLineEdit *fileEdit() const { return m_file; }
    // After a restore whose data lack the session's user or company: back to the login (the
    // program starts again); tests watch it.
    std::function<void()> returnToLogin;

private:
    QLineEdit *m_file = nullptr;
    QPushButton *m_store = nullptr;
};

class TsqlQuery_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TsqlQuery_form(QWidget *parent = nullptr);
    void storeClick();
    QPlainTextEdit *memo() const { return m_memo; }

private:
    void listFiles();
    void showOutput(const QString &path);
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_folder = nullptr;
    QListWidget *m_files = nullptr;
    QPlainTextEdit *m_memo = nullptr;
    QCheckBox *m_profiler = nullptr;
    QPushButton *m_store = nullptr;
};

} // namespace kovira

// Stands outside the namespace on purpose: inside kovira it would declare a different class,
// kovira::QComboBox.
class QComboBox;

namespace kovira {
namespace admin {
class ServerSwitch;
}

class TSqlLogin_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TSqlLogin_form(QWidget *parent = nullptr);
    // Must be defined where ServerSwitch is a complete type. unique_ptr deletes through the full
    // type, so a destructor generated in this header would not compile for includers that know
    // just the forward declaration.
    ~TSqlLogin_form() override;
    void connectClick();
    void signInClick();

private:
    // Sole owner of the switch, which is destroyed together with the form.
    std::unique_ptr<admin::ServerSwitch> m_switch;
    QLineEdit *m_server = nullptr, *m_sqlUser = nullptr, *m_database = nullptr, *m_connection = nullptr;
    QLineEdit *m_username = nullptr, *m_password = nullptr;
    QComboBox *m_company = nullptr;
};

} // namespace kovira
