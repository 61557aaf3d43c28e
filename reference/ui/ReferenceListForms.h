#pragma once

#include "reference/ui/ReferenceListForm.h"

class QCloseEvent;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace kovira {

// Shops of the logged-in company; every store brings the per-shop document-code rows up
// to date (the list's after-store procedure).
class Tshops_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit Tshops_form(QWidget *parent = nullptr);
    Tshops_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    void afterStore() override { reload(); }
    void refreshLookups() override;
};

// Shop groups, one list for every company.
class TshopsGroups_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit TshopsGroups_form(QWidget *parent = nullptr);
    TshopsGroups_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    void afterStore() override { reload(); }
};

// Storages of the company's visible shops, their remarks in a memo under the grid.
class Tstorages_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit Tstorages_form(QWidget *parent = nullptr);
    Tstorages_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    // A refused delete still reloads: the list shows what the database kept.
    void afterDelete(int result) override;
    void refreshLookups() override;

private:
    void showRemarks();
    QPlainTextEdit *m_info;
    int m_infoRow = -1;
};

// The document codes of one family (CustomerType 1 sales, 2 purchases, 1089 general
// ledger, 1282 cost folders), set by the command that opens the form.
class TVouchersDesign_Form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit TVouchersDesign_Form(QWidget *parent = nullptr);
    TVouchersDesign_Form(Database &db, Session &session, QWidget *parent = nullptr);
    int family() const { return m_family; }

public Q_SLOTS:
    void applyPresets();
    // "ΦΠΑ - Κατηγορίες Πρ.": the VAT links of the product categories for this family.
    QWidget *openCategoryLinks();

protected:
    void afterStore() override { reload(); }
    void afterDelete(int result) override;
    void refreshLookups() override;
    // A sales or purchase code without movement kinds would store documents that move
    // neither stock nor a ledger: the user is asked first.
    bool confirmStore() override;

private:
    int m_family = 0;
};

// The movement kinds of one sort (1 customers, 2 suppliers, 3 storage, 4 accounts); the
// command writes the sort into Label6. Customer and supplier kinds carry their
// general-ledger lines, listed under the kinds for the current kind.
class Ttransactions_edit_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit Ttransactions_edit_form(QWidget *parent = nullptr);
    Ttransactions_edit_form(Database &db, Session &session, QWidget *parent = nullptr);
    int kind() const { return m_kind; }
    reference::ScopedTable *accountsTable() const { return m_accounts; }
    DataGrid *accountsGrid() const { return m_accountsGrid; }
    // The right-click menus: of the kinds (customers only) and of the account lines
    // (customers and suppliers); null where the page has none.
    QMenu *kindsMenu() const;
    QMenu *accountsMenu() const;
    // Changes the close would ask about: an edited stored kind or any changed account line.
    bool hasUnsavedEdits() const;

public Q_SLOTS:
    void applyPresets();
    // "Αρίθμηση ανά κατάστημα" (customer kinds only): the per-shop numbering of the current
    // stored kind; null when there is none.
    QWidget *openShopNumbering();
    // "Ανανέωση": the kinds, the lookup lists and the account lines read again.
    void refresh();
    // The delete button: cancels the current kind's changes, or deletes the stored kind.
    void deleteKind();
    // A new account line under the current stored kind.
    void newAccountLine();
    // "Διαγραφή Άρθρου": cancels the current line's changes, or deletes the stored line.
    void deleteAccountLine();

protected:
    void afterDelete(int result) override;
    void afterStore() override;
    void refreshLookups() override;
    void updateButtons() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void showAccounts(bool force);
    QLabel *m_kindLabel;
    QPushButton *m_shopNumbering, *m_refresh, *m_newAccount;
    reference::ScopedTable *m_accounts;
    DataGrid *m_accountsGrid;
    reference::LookupDelegate *m_accountLookups;
    QMenu *m_kindsMenu, *m_accountsMenu;
    int m_kind = 0;
    qint64 m_accountsKind = -1;
    bool m_linesStored = true;
};

} // namespace kovira
