#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "finance/model/MoneyMovements.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace kovira {

class Database;
class Session;

// One movement of a company bank account, or a transfer to another: new, shown, or changed
// through the update procedure (LogariasmosBankTransaction_id above 0).
class TDirectLogariasmosBankTransaction_Form : public ModuleForm {
    Q_OBJECT
public:
    explicit TDirectLogariasmosBankTransaction_Form(QWidget *parent = nullptr);
    TDirectLogariasmosBankTransaction_Form(Database &db, Session &session, QWidget *parent = nullptr);

    std::function<void(const QString &)> tellUser; // the message box unless a test replaces it

    Q_INVOKABLE int Get_LogariasmosBankTransaction_id() const { return int(m_id); }
    // Loads movement `id`; 0 leaves a new movement.
    Q_INVOKABLE void Set_LogariasmosBankTransaction_id(int id);
    finance::BankMovementInput input() const;
    QWidget *inputPanel() const { return m_panel; }

public Q_SLOTS:
    void store_btnClick();
    void refresh_btnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void tell(const QString &text);

    Database &m_db;
    Session &m_session;
    qint64 m_id = 0;
    QWidget *m_panel = nullptr;
    QComboBox *m_account = nullptr, *m_storage = nullptr, *m_transfer = nullptr;
    QDateEdit *m_date = nullptr;
    QTimeEdit *m_time = nullptr;
    QPlainTextEdit *m_info = nullptr;
    QLineEdit *m_value = nullptr;
    QPushButton *m_store = nullptr, *m_refresh = nullptr, *m_close = nullptr;
};

} // namespace kovira
