#pragma once

#include "core/ui/frame/ReportForm.h"

class QComboBox;
class QMenu;

namespace kovira {

class TDirectAccountTransaction_form;

// The entries manager: the company's ledger entries by code, days and storage; each row
// opens in the entry window to view or change, or is deleted unless it has its journal
// number.
class TAccountsTransactions_edit_form : public ReportForm {
    Q_OBJECT
public:
    explicit TAccountsTransactions_edit_form(QWidget *parent = nullptr);
    TAccountsTransactions_edit_form(Database &db, Session &session, QWidget *parent = nullptr);

    QComboBox *voucherCodeBox() const { return m_code; }
    Params parameters() const override;

    // Yes/No questions (the message box unless a test replaces it).
    std::function<bool(const QString &question)> ask;

public Q_SLOTS:
    TDirectAccountTransaction_form *newEntry();
    TDirectAccountTransaction_form *showEntry();
    TDirectAccountTransaction_form *editEntry();
    void deleteEntry();

protected:
    QString procedureName() const override { return QStringLiteral("AccountsHeaders_List"); }

private:
    qint64 focusedId() const;
    TDirectAccountTransaction_form *openEntry(qint64 id, bool view);

    QComboBox *m_code = nullptr;
    QMenu *m_rowMenu = nullptr;
};

} // namespace kovira
