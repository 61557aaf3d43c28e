#pragma once

#include "core/model/rights/Rights.h"
#include "core/ui/frame/ModuleForm.h"
#include "reference/model/links/LinkTables.h"
#include "reference/ui/ReferenceListForm.h"

class QPushButton;
class QTabBar;

namespace kovira {

class ButtonBar;
class Database;
class DataGrid;
class Session;

namespace reference {

class LookupDelegate;

// The frame of the two link lists: one grid over a LinkTable of one family and the
// buttons "Νέος Συνδυασμός", "Διαγραφή", "Αποθήκευση", "Κλείσιμο" (Esc), which follow the
// form's type-2 rights and the offline rule.
class LinkListForm : public ModuleForm {
    Q_OBJECT
public:
    LinkListForm(Database &db, Session &session, LinkSpec spec, const QString &formKey, const QString &caption, QWidget *parent);

    LinkTable *table() const { return m_table; }
    DataGrid *grid() const { return m_grid; }
    LookupDelegate *lookups() const { return m_lookups; }

    // Reads the list again for a family (1 sales, 2 purchases); errors are shown.
    void reload(int family);

public Q_SLOTS:
    void newRow();
    void deleteRow();
    bool storeRows();

protected:
    void showError(const QString &text) const;
    void updateButtons();
    virtual void refreshLookups() {}

    Database &m_db;
    Session &m_session;
    QString m_caption;
    LinkTable *m_table;
    DataGrid *m_grid;
    LookupDelegate *m_lookups;
    ButtonBar *m_bar;
    QPushButton *m_new, *m_delete, *m_store, *m_close;
    FormRights m_rights;
};

} // namespace reference

// Which document code cancels, converts or returns which: pages "Πωλήσεις" and "Αγορές".
class TVouchersCodesConnect_Form : public reference::LinkListForm {
    Q_OBJECT
public:
    explicit TVouchersCodesConnect_Form(QWidget *parent = nullptr);
    TVouchersCodesConnect_Form(Database &db, Session &session, QWidget *parent = nullptr);

    QTabBar *pages() const { return m_pages; }

protected:
    void refreshLookups() override;

private:
    QTabBar *m_pages;
};

// Per document code and product category, the VAT category and exemption article. The
// opener sets the family (the design form's); without one it lists sales codes.
class TVouchersCodesConnectProductCategories_Form : public reference::LinkListForm {
    Q_OBJECT
public:
    explicit TVouchersCodesConnectProductCategories_Form(QWidget *parent = nullptr);
    TVouchersCodesConnectProductCategories_Form(Database &db, Session &session, QWidget *parent = nullptr);

    void setFamily(int family) { reload(family); }

protected:
    void refreshLookups() override;
};

// The column layouts of the EDI exports: each row names a field of the fixed EDI
// vocabulary, chosen from a list.
class TEDIVouchers_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit TEDIVouchers_form(QWidget *parent = nullptr);
    TEDIVouchers_form(Database &db, Session &session, QWidget *parent = nullptr);

public Q_SLOTS:
    // Checks every row against the vocabulary, then stores.
    bool checkAndStore();

protected:
    void afterDelete(int result) override;
};

} // namespace kovira
