#pragma once

#include "finance/ui/HeaderManagerForm.h"

class QComboBox;
class QMenu;

namespace kovira {

class TDirectAccountTransaction_form;

// The entries manager: the company's ledger entries by code, days and storage; each row
// opens in the entry window to view or change, or is deleted unless it has its journal
// number.
class TAccountsTransactions_edit_form : public HeaderManagerForm {
    Q_OBJECT
public:
    explicit TAccountsTransactions_edit_form(QWidget *parent = nullptr);
    TAccountsTransactions_edit_form(Database &db, Session &session, QWidget *parent = nullptr);



public Q_SLOTS:
    TDirectAccountTransaction_form *newEntry();
    TDirectAccountTransaction_form *showEntry();
    TDirectAccountTransaction_form *editEntry();
    void deleteEntry();

protected:
    QString procedureName() const override { return QStringLiteral("AccountsHeaders_List"); }

private:
    TDirectAccountTransaction_form *openEntry(qint64 id, bool view);

};

} // namespace kovira
