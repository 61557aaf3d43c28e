#pragma once

#include "reference/ui/ReferenceListForm.h"

class QLabel;
class QPlainTextEdit;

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

protected:
    void afterStore() override { reload(); }

private:
    int m_family = 0;
};

// The movement kinds of one sort (1 customers, 2 suppliers, 3 storage, 4 accounts); the
// command writes the sort into Label6.
class Ttransactions_edit_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit Ttransactions_edit_form(QWidget *parent = nullptr);
    Ttransactions_edit_form(Database &db, Session &session, QWidget *parent = nullptr);
    int kind() const { return m_kind; }

public Q_SLOTS:
    void applyPresets();

protected:
    void afterStore() override { reload(); }

private:
    QLabel *m_kindLabel;
    int m_kind = 0;
};

} // namespace kovira
