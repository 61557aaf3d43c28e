#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace kovira {

class DatabaseUpgrade;

// The database upgrade form: offers a backup first, shows the database's and the program's
// versions, and on "Αναβάθμιση" brings the database up to date (the scripts, then the
// follow-up steps) with progress, stores the program in the database for the other
// workstations when they take new versions from it, and keeps what it did in
// UpdateScripts/UpdateOutput.txt of the workstation folder. The start-up ends the program
// afterwards.
class TUpdateSQL_Form : public QDialog {
    Q_OBJECT
public:
    explicit TUpdateSQL_Form(DatabaseUpgrade &upgrade, QWidget *parent = nullptr);
    QLineEdit *oldVersion = nullptr;
    QLineEdit *NewVersion = nullptr;

    // The file that keeps what the upgrade did.
    static QString outputFile();

public slots:
    void Update_btnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void keepOutput(const QStringList &lines) const;

    DatabaseUpgrade &m_upgrade;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_update = nullptr;
    QPushButton *m_close = nullptr;
    QCheckBox *m_backup = nullptr, *m_schema = nullptr, *m_parameters = nullptr, *m_scripts = nullptr, *m_storeExe = nullptr;
    QLabel *m_running = nullptr;
    QTimer *m_blink = nullptr;
    bool m_offered = false;
};

} // namespace kovira
