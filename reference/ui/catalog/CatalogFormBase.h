#pragma once

// The frame the catalogue and staff windows share: the database and session they work
// on, the user's rights on the form, and the heading, command bar and results page they
// are all laid out with.
#include "core/model/rights/Rights.h"
#include "core/ui/frame/ModuleForm.h"

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;
class Session;

namespace reference::catalog {

class CatalogFormBase : public ModuleForm {
    Q_OBJECT
protected:
    CatalogFormBase(Database &db, Session &session, QWidget *parent);

    // The user's rights on the form `key`; a failure is shown with the key as caption.
    void loadRights(const QString &key);
    // A command the rights grant, unless the offline mode forbids it.
    bool allowed(bool granted) const;
    // "New", "Delete" and "Store" buttons enabled as the rights allow.
    void enableByRights(QPushButton *add, QPushButton *del, QPushButton *store) const;
    void showError(const QString &text) const;

    // The bold heading at the top of the window.
    void addTitle(QBoxLayout *lay, const QString &text);
    // The "Αποτελέσματα" page of a search: the grid "ResultsGrid" over `results` and the
    // count label under it. Returns the page's layout for more rows.
    QVBoxLayout *addResultsPage(QTabWidget *tabs, GridTableModel *results, DataGrid *&grid, QLabel *&count);
    // After a search found `n` rows: none is said, else the results page opens with the count.
    bool showFound(QTabWidget *tabs, QLabel *count, int n);

    Database &m_db;
    Session &m_session;
    FormRights m_rights;
};

} // namespace reference::catalog

} // namespace kovira
