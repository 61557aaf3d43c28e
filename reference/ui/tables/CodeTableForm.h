#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "reference/model/tables/CodeTables.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kovira {

class Database;
class DataGrid;
class Session;

// The one code-table editor: a header band, the grid of the member's table and the
// buttons "add_new", "delete_btn", "store_btn", "close_btn". Each member is a class of its
// own name (what the menu and the rights know) that only names its entry.
class CodeTableForm : public ModuleForm {
    Q_OBJECT
public:
    CodeTableForm(const QString &formClass, QWidget *parent = nullptr);
    CodeTableForm(const QString &formClass, Database &db, const Session &session, QWidget *parent = nullptr);

    reference::tables::CodeTable &table() { return *m_table; }
    DataGrid *grid() const { return m_grid; }

public slots:
    void add_newClick();
    void delete_btnClick();
    void store_btnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    // A memo column's box under the grid, editing the focused row's value.
    void addMemo(QVBoxLayout *layout, const reference::tables::CodeColumn &column);
    void place();
    // The member's grid layout: 1 store, 2 restore.
    void layouts(int mode);
    bool storeOrSay();
    void runRowCommand(const reference::tables::CodeTableMember::RowCommand &command, int row);

    reference::tables::CodeTable *m_table = nullptr;
    DataGrid *m_grid = nullptr;
    bool m_placed = false;
};

} // namespace kovira
