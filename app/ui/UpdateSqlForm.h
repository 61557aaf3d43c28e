#pragma once

#include <QDialog>

class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kovira {

class DatabaseUpgrade;

// The database upgrade form: shows the database's and the program's versions, and on
// "Αναβάθμιση" brings the database up to date with progress. The start-up ends the
// program afterwards.
class TUpdateSQL_Form : public QDialog {
    Q_OBJECT
public:
    explicit TUpdateSQL_Form(DatabaseUpgrade &upgrade, QWidget *parent = nullptr);
    QLineEdit *oldVersion = nullptr;
    QLineEdit *NewVersion = nullptr;

public slots:
    void Update_btnClick();

private:
    DatabaseUpgrade &m_upgrade;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_update = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace kovira
