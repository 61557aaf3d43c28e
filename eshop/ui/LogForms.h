#pragma once

// The two histories of the synchronisation: the connector's archive of executed actions
// (paged on the server by its key; a double click opens the product card) and the web
// shop's log of synchronisation runs.
#include "core/ui/frame/ModuleForm.h"
#include "eshop/model/EshopShop.h"

namespace kovira {

class DataGrid;
class GridTableModel;
class ServerModeModel;
class Session;

class TQuillmart_Archive_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TQuillmart_Archive_form(QWidget *parent = nullptr);
    TQuillmart_Archive_form(Database &db, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    ServerModeModel *model() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void openProduct();
    DataGrid *m_grid = nullptr;
    ServerModeModel *m_model = nullptr;
};

class Rovud_KOVIRA_to_ZONVEX_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Rovud_KOVIRA_to_ZONVEX_form(QWidget *parent = nullptr);
    Rovud_KOVIRA_to_ZONVEX_form(eshop::ShopAccess access, QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }

public slots:
    void refresh();

protected:
    void showEvent(QShowEvent *e) override;

private:
    eshop::ShopAccess m_access;
    Database *m_shop = nullptr;
    bool m_shown = false;
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
};

} // namespace kovira
