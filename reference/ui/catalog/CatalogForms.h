#pragma once

// The catalogue's reference editors: manufacturers and their types, product categories,
// characteristics and the optical lookup lists.
#include "core/model/rights/Rights.h"
#include "core/ui/frame/ModuleForm.h"
#include "reference/model/ScopedTable.h"
#include "reference/ui/catalog/CatalogFormBase.h"
#include "reference/ui/ReferenceListForm.h"

#include <QList>

class QLabel;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class DataGrid;
class Session;

namespace reference::catalog {

// Shared pieces of the catalogue windows.
DataGrid *addGrid(QWidget *parent, const QString &name, GridDataModel *model, const QString &user);
bool askYesNo(const QString &caption, const QString &text);
void say(const QString &caption, const QString &text, const QString &icon = QStringLiteral("Done"));
// Opens a form by class name beside `opener` (in its MDI area when it has one); nullptr
// when no such form is registered.
QWidget *openBeside(QWidget *opener, const QString &formClass);

} // namespace reference::catalog

// The company's manufacturers and, on the second tab, the current manufacturer's types.
class Tmanufacturers_form : public reference::catalog::CatalogFormBase {
    Q_OBJECT
public:
    explicit Tmanufacturers_form(QWidget *parent = nullptr);
    Tmanufacturers_form(Database &db, Session &session, QWidget *parent = nullptr);

    reference::ScopedTable *manufacturers() const { return m_manufacturers; }
    reference::ScopedTable *types() const { return m_types; }
    DataGrid *manufacturersGrid() const { return m_manGrid; }
    DataGrid *typesGrid() const { return m_typeGrid; }
    QTabWidget *tabs() const { return m_tabs; }

public Q_SLOTS:
    void refresh_btnClick();
    void save_btnClick();
    void newManufacturer();
    void deleteManufacturer();
    void newType();
    void deleteType();
    // Shows the types of the focused manufacturer.
    void showTypes();
    // The cascade asked when a manufacturer's active box changes.
    void activeChanged(int row, bool active);
    // The lens price-list editor of the focused manufacturer (or type): null when the row
    // is not stored or the editor is not part of the program.
    QWidget *openPriceList(const QString &formClass, bool ofType);

private:
    void loadManufacturers();
    void applyEdition(int programId);
    void addPriceListMenus();

    reference::ScopedTable *m_manufacturers, *m_types;
    DataGrid *m_manGrid, *m_typeGrid;
    QTabWidget *m_tabs;
    QLabel *m_current;
    bool m_opening = true;
};

// The company's product categories; categories in use and the fixed ones 1 to 4 stay.
class TProductCategories_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit TProductCategories_form(QWidget *parent = nullptr);
    TProductCategories_form(Database &db, Session &session, QWidget *parent = nullptr);

public Q_SLOTS:
    void deleteCategory();

protected:
    void afterStore() override { reload(); }
};

// Basic characteristics, their groups (of the company) and each group's values.
class TChars_form : public reference::catalog::CatalogFormBase {
    Q_OBJECT
public:
    explicit TChars_form(QWidget *parent = nullptr);
    TChars_form(Database &db, Session &session, QWidget *parent = nullptr);

    reference::ScopedTable *basics() const { return m_basics; }
    reference::ScopedTable *groups() const { return m_groups; }
    reference::ScopedTable *details() const { return m_details; }
    DataGrid *basicsGrid() const { return m_basicGrid; }
    DataGrid *groupsGrid() const { return m_groupGrid; }
    QTabWidget *tabs() const { return m_tabs; }

public Q_SLOTS:
    bool save_btnClick();
    void refresh_btnClick();
    void newGroup();
    void deleteGroup();
    void newDetail();
    void deleteDetail();
    void basicChanged();
    void groupChanged();

private:
    reference::ScopedTable *m_basics, *m_groups, *m_details;
    DataGrid *m_basicGrid, *m_groupGrid, *m_detailGrid;
    QTabWidget *m_tabs;
};

// The thirteen optical lookup lists, one grid each under its group tab.
class TProductsTables_form : public reference::catalog::CatalogFormBase {
    Q_OBJECT
public:
    explicit TProductsTables_form(QWidget *parent = nullptr);
    TProductsTables_form(Database &db, Session &session, QWidget *parent = nullptr);

    int tableCount() const { return int(m_tables.size()); }
    reference::ScopedTable *table(int i) const { return m_tables.at(i); }
    DataGrid *grid(int i) const { return m_grids.at(i); }
    // The list of the visible inner tab, or -1.
    int currentTable() const;
    void showTable(int i);

public Q_SLOTS:
    void add_newClick();
    void delete_btnClick();
    bool store_btnClick();

private:
    QTabWidget *m_groups;
    QList<QTabWidget *> m_inner;
    QList<reference::ScopedTable *> m_tables;
    QList<DataGrid *> m_grids;
    QList<QPair<int, int>> m_where; // group tab, inner tab of each list
    bool m_offline = false;
};

} // namespace kovira
