#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "finance/model/MoneyMovements.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kovira {

class Database;
class Session;

// One movement of a money account: new, shown, or changed (Editing) so that a store
// replaces the stored movement and its bank movement in one call.
class TDirectLogariasmosTransaction_Form : public ModuleForm {
    Q_OBJECT
public:
    explicit TDirectLogariasmosTransaction_Form(QWidget *parent = nullptr);
    TDirectLogariasmosTransaction_Form(Database &db, Session &session, QWidget *parent = nullptr);

    qint64 var_logariasmos_id = 0;
    qint64 var_transaction_id = 0;
    bool Editing = false;
    qint64 LogariasmosTransaction_id = 0;
    qint64 LogariasmosBankTransaction_id = 0;

    // The pick lists (the main window's dialogs by default): the chosen id, 0 none.
    std::function<int(const QString &text, const QString &year)> pickAccount;
    std::function<int(const QString &text)> pickKind;
    finance::EntryDialogs dialogs;

    // The stored movement in the fields; `edit` makes a store replace it. False when gone.
    bool loadMovement(qint64 id, bool edit);
    // The account chosen by id: code, title, description; false when not the company's.
    bool setAccount(qint64 id);
    void setKind(qint64 id);
    finance::MoneyMovementInput input() const;
    QWidget *inputPanel() const { return m_panel; }

public Q_SLOTS:
    void store_btnClick();
    void refresh_btnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void tell(const QString &text);
    void openFresh();

    Database &m_db;
    Session &m_session;
    QWidget *m_panel = nullptr;
    QLineEdit *m_code = nullptr, *m_name = nullptr, *m_description = nullptr, *m_kind = nullptr, *m_total = nullptr;
    QLabel *m_kindLabel = nullptr;
    QDateEdit *m_date = nullptr;
    QComboBox *m_storage = nullptr, *m_bank = nullptr;
    QPlainTextEdit *m_info = nullptr;
    QPushButton *m_store = nullptr, *m_refresh = nullptr, *m_close = nullptr;
};

} // namespace kovira
