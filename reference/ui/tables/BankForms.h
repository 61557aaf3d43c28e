#pragma once

#include "reference/ui/ReferenceListForm.h"

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

namespace kovira {

// The company's banks on the first page; the branches and the credit cards of the current
// bank on the other two. Each grid has its own menu (new, delete, cancel); store writes the
// banks, then the branches, then the cards.
class Tbanks_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit Tbanks_form(QWidget *parent = nullptr);
    Tbanks_form(Database &db, Session &session, QWidget *parent = nullptr);

    reference::ScopedTable *branches() const { return m_branches; }
    reference::ScopedTable *cards() const { return m_cards; }
    DataGrid *branchGrid() const { return m_branchGrid; }
    DataGrid *cardGrid() const { return m_cardGrid; }
    QMenu *bankMenu() const { return m_bankMenu; }
    QMenu *branchMenu() const { return m_branchMenu; }
    QMenu *cardMenu() const { return m_cardMenu; }
    qint64 currentBank() const { return m_bank; }

public Q_SLOTS:
    // Shows the focused bank and reopens its branches and cards.
    void bankChanged();
    void newBank();
    void deleteBank();
    void cancelBank();
    void newBranch();
    void deleteBranch();
    void cancelBranch();
    void newCard();
    void deleteCard();
    void cancelCard();
    bool storeAll();
    void refreshAll();

private:
    DataGrid *makeGrid(reference::ScopedTable *table, const QString &name);
    QMenu *makeMenu(DataGrid *grid, const QString &newText, const QString &deleteText, void (Tbanks_form::*onNew)(),
                    void (Tbanks_form::*onDelete)(), void (Tbanks_form::*onCancel)());
    // Asks, calls the list's delete procedure on Yes and reopens the list whatever the answer.
    void deleteFrom(reference::ScopedTable *table, DataGrid *grid, const QString &question);
    void reloadChildren();
    bool storeTable(reference::ScopedTable *table);

    reference::ScopedTable *m_branches;
    reference::ScopedTable *m_cards;
    DataGrid *m_branchGrid = nullptr;
    DataGrid *m_cardGrid = nullptr;
    QTabWidget *m_pages = nullptr;
    QLabel *m_bankLine = nullptr;
    QPushButton *m_refresh = nullptr;
    QMenu *m_bankMenu = nullptr, *m_branchMenu = nullptr, *m_cardMenu = nullptr;
    qint64 m_bank = 0;
};

// The bank accounts of one customer or supplier (or of all of them): the card that opens
// the form sets the header line and the customer; new accounts go to that customer, an
// existing account keeps its own.
class TBanksAccounts_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit TBanksAccounts_form(QWidget *parent = nullptr);
    TBanksAccounts_form(Database &db, Session &session, QWidget *parent = nullptr);

    // The opening protocol of the customer and supplier cards.
    void openFor(qint64 customerId, const QString &code, const QString &lastName, const QString &firstName);
    qint64 customer() const { return m_customer; }
    QString headerLine() const;

public Q_SLOTS:
    void showAll();
    void deleteAccount();
    bool storeAccounts();
    void exportToExcel();

private:
    void loadBanks();
    void bankRowChanged();

    QLabel *m_line = nullptr;
    QComboBox *m_bankBox = nullptr;
    QPushButton *m_all = nullptr;
    qint64 m_customer = 0;
    bool m_filling = false;
};

} // namespace kovira
