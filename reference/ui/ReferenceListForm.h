#pragma once

#include "core/model/rights/Rights.h"
#include "core/ui/frame/ModuleForm.h"
#include "reference/model/ScopedTable.h"

#include <QPointer>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kovira {

class ButtonBar;
class Database;
class DataGrid;
class Session;

namespace reference {

class LookupDelegate;

// The common frame of the company-setup lists: a header, one editable grid over one
// ScopedTable and the standard button bar "Νέα Καταχώρηση", "Διαγραφή", "Αποθήκευση",
// "Κλείσιμο".
// New, delete and store follow the form's type-2 rights and the offline rule.
class ReferenceListForm : public ModuleForm {
    Q_OBJECT
public:
    struct Texts {
        QString formKey;        // the rights key of the form
        QString caption;
        QString header;
        QString deleteQuestion; // empty: the delete button is not offered
        QString deleteDone;
        QString deleteRefused;  // shown when the delete procedure answers 2 (the row is in use)
    };

    ReferenceListForm(Database &db, Session &session, TableSpec spec, Texts texts, QWidget *parent = nullptr);

    ScopedTable *table() const { return m_table; }
    DataGrid *grid() const { return m_grid; }
    const FormRights &rights() const { return m_rights; }
    // The lookup columns of the grid: ids stored, names shown and chosen from a list.
    LookupDelegate *lookups() const { return m_lookups; }

    // Reads the lookup lists and the rows again; database errors are shown.
    void reload();

public Q_SLOTS:
    void newRow();
    void deleteRow();
    bool storeRows();

protected:
    // What the list does after a delete answered by the procedure (1: deleted).
    virtual void afterDelete(int result);
    virtual void afterStore() {}
    // Asked before the rows are written; false keeps them unsaved.
    virtual bool confirmStore() { return true; }
    // Fills the lookup lists of the grid (before each reload); may throw DbError.
    virtual void refreshLookups() {}
    // Extra widgets go between the grid and the buttons.
    QVBoxLayout *body() const { return m_body; }
    void showError(const QString &text) const;
    virtual void updateButtons();

    Database &m_db;
    Session &m_session;
    Texts m_texts;
    ScopedTable *m_table;
    DataGrid *m_grid;
    QLabel *m_header;
    ButtonBar *m_bar;
    QPushButton *m_new, *m_delete, *m_store, *m_close;
    FormRights m_rights;
    LookupDelegate *m_lookups;

private:
    QVBoxLayout *m_body;
};

// The running program's main connection and session (forms open only after login).
Database &mainDatabase();
Session &currentSession();

} // namespace reference
} // namespace kovira
