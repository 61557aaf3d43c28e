#pragma once

#include "core/model/session/Login.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kovira {

class DataModule;

// The login window: first the splash while the program starts, then the modal login.
// The rules live in LoginService; this window types, clicks and shows.
class TLogin_Form : public QDialog {
    Q_OBJECT
public:
    TLogin_Form(DataModule &data, Session &session, QWidget *parent = nullptr);

    int Program_ID = 1;
    QString App_Name;
    // Stores the edition and takes its title; always true.
    bool SetProgram_ID(int Prog_ID);

    // The `Companies` list; the start-up reopens it just before the modal login. The
    // picker can be changed only when the database has more than one company.
    void openCompanies();
    // The modal login: resets the attempts, presets the company and waits. True when the
    // user logged in (GOOD_LOGIN).
    bool runModal();
    // The program must end (three failures, no parameters, wrong clock, exit).
    bool programEnded() const { return m_ended; }

    LoginService &service() { return m_service; }
    QLineEdit *usernameEdit() const { return m_username; }
    QLineEdit *passwordEdit() const { return m_password; }
    QComboBox *companyLookup() const { return m_company; }

public slots:
    void enter_btnClick();
    void cxButton1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormShow();

    DataModule &m_data;
    Session &m_session;
    LoginService m_service;
    QLabel *m_title = nullptr;
    QLineEdit *m_username = nullptr;
    QLineEdit *m_password = nullptr;
    QComboBox *m_company = nullptr;
    QPushButton *m_enter = nullptr;
    QPushButton *m_exit = nullptr;
    bool m_companiesOpen = false;
    bool m_ended = false;
    int m_presetCompany = 1;
};

} // namespace kovira
