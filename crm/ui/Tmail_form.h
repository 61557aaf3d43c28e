#pragma once

// " Αποστολή E-Mail": the plain-text mail book of one party side (CustomerType 1 customers,
// 2 suppliers) of the session company, sent with the user's mail settings.

#include "core/ui/frame/ModuleForm.h"
#include "core/model/rights/Rights.h"
#include "crm/model/MailBook.h"

#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kovira {

class DataGrid;
class Database;
class GridTableModel;
class Session;

class Tmail_form : public ModuleForm {
    Q_OBJECT
    Q_PROPERTY(int CustomerType READ customerType WRITE setCustomerType)
public:
    explicit Tmail_form(QWidget *parent = nullptr);
    Tmail_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~Tmail_form() override;

    int customerType() const { return m_type; }
    void setCustomerType(int type);

    // The lookup of a party by typed text: the chosen id or 0 (the main window's dialogs).
    std::function<qint64(int type, const QString &text)> pickParty;
    // The sender; the SMTP sender with the user's settings when not set (tests give theirs).
    std::function<std::unique_ptr<crm::MailSender>()> makeSender;

    DataGrid *list() const { return m_grid; }
    QTabWidget *tabs() const { return m_tabs; }
    QComboBox *sizeBox() const { return m_size; }
    qint64 currentId() const { return m_row.id; }

    QLineEdit *mail_subject = nullptr;
    QLineEdit *mail_ToRecipients = nullptr;
    QLineEdit *mail_CCRecipients = nullptr;
    QPlainTextEdit *mail_text = nullptr;
    QLineEdit *code_edit = nullptr;
    QLineEdit *mail_customer_LastName = nullptr;
    QLineEdit *smtpserver = nullptr;
    QLineEdit *username = nullptr;

public slots:
    void newClick();
    void deleteClick();
    bool saveClick();
    void refreshClick();
    void sendClick();
    void chooseParty(const QString &text);

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void build();
    void showRow(const crm::MailRow &row);
    crm::MailRow edited() const;
    void focusId(qint64 id);
    void say(const QString &text, const QString &icon, const QString &small = {}) const;
    void applyRights();
    // The user may write this row: a new one with New, a stored one with Store.
    bool mayStore(const crm::MailRow &row) const;

    Database &m_db;
    Session &m_session;
    int m_type = 1;
    std::unique_ptr<crm::MailBook> m_book;
    crm::MailRow m_row;
    bool m_shown = false;
    bool m_sending = false;
    FormRights m_rights;
    QTabWidget *m_tabs = nullptr;
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
    QComboBox *m_size = nullptr;
    QPushButton *m_send = nullptr;
    QLineEdit *m_pop = nullptr;
    QLineEdit *m_password = nullptr;
};

} // namespace kovira
