#pragma once

#include "finance/model/ChartOfAccounts.h"
#include "reference/ui/ReferenceListForm.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace kovira {

// The chart of accounts: the list tab and the edit tab of the focused account, whose basic
// data stay locked once ledger lines name it.
class TAccounts_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit TAccounts_form(QWidget *parent = nullptr);
    TAccounts_form(Database &db, Session &session, QWidget *parent = nullptr);

    QTabWidget *pages() const { return m_pages; }
    QGroupBox *basicData() const { return m_basic; }
    QComboBox *typeChooser() const { return m_type; }
    const finance::AccountTypeTree &kinds() const { return m_kinds; }

public Q_SLOTS:
    void refresh();
    void showEditPage();
    void deleteAccount();

protected:
    void refreshLookups() override;
    void afterStore() override;
    void updateButtons() override;

private:
    // Fills the editors from the focused row and decides the movement lock.
    void showFocused();
    void writeBack(const QString &field, const QVariant &value);

    finance::AccountTypeTree m_kinds;
    QTabWidget *m_pages = nullptr;
    QGroupBox *m_basic = nullptr;
    QLineEdit *m_code = nullptr, *m_description = nullptr, *m_id = nullptr;
    QComboBox *m_type = nullptr;
    QPlainTextEdit *m_info = nullptr;
    QPushButton *m_refresh = nullptr;
    int m_editRow = -1; // the row the editors write to; -1 while they are filled
};

// The ledger journals, edited in the list; a journal that document codes point to stays.
class TAccounts_Calendars_edit_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit TAccounts_Calendars_edit_form(QWidget *parent = nullptr);
    TAccounts_Calendars_edit_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    void afterDelete(int result) override;
};

} // namespace kovira
