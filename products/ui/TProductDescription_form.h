#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "products/model/ProductDescriptionTemplates.h"

#include <functional>
#include <memory>

class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;

// The description-template editor " Στοιχεία δημιουργίας περιγραφής προϊόντων": the
// rows of the description (type 1) and of the alternative description (type 2), their
// order and active mark. A thin widget over two products::ProductDescriptionTemplates.
class TProductDescription_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TProductDescription_form(QWidget *parent = nullptr);
    TProductDescription_form(Database &db, qint64 userId, QWidget *parent = nullptr);
    ~TProductDescription_form() override;

    products::ProductDescriptionTemplates &list(int type) { return type == 1 ? *m_list1 : *m_list2; }
    DataGrid *grid(int type) const { return type == 1 ? m_grid1 : m_grid2; }

    // The message box (caption, big text, yes/no question) → modal result; ShowMessageBox
    // unless replaced.
    std::function<int(const QString &, const QString &, bool)> messageBox;

public slots:
    // Posts the pending changes of both lists; false when a store was refused (its
    // message shown, the changes kept).
    bool Save_btnClick();
    void close_btnClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    DataGrid *makeGrid(GridTableModel *&model, int type);
    void fill(int type);
    void reopen();

    Database &m_db;
    std::unique_ptr<products::ProductDescriptionTemplates> m_list1, m_list2;
    QTabWidget *m_pages = nullptr;
    DataGrid *m_grid1 = nullptr, *m_grid2 = nullptr;
    GridTableModel *m_model1 = nullptr, *m_model2 = nullptr;
    QPushButton *m_save = nullptr, *m_close = nullptr;
    bool m_filling = false;
    bool m_closing = false;
};

} // namespace kovira
