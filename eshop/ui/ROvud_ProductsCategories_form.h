#pragma once

// The own web shop's category tree: the editor " Kovira - Κατηγορίες" and the modal
// picker " Επιλογή Κατηγορίας Προϊόντων Ecom" its callers open by name.
#include "core/ui/frame/ModuleForm.h"
#include "eshop/model/CategoryTreeEditor.h"

#include <QDialog>

#include <memory>

class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kovira {

class Database;
class Session;

class ROvud_ProductsCategories_form : public ModuleForm {
    Q_OBJECT
public:
    explicit ROvud_ProductsCategories_form(QWidget *parent = nullptr);
    ROvud_ProductsCategories_form(Database &db, eshop::Who who, eshop::Prompts prompts, QWidget *parent = nullptr);

    eshop::CategoryTreeEditor &editor() { return m_editor; }
    QTreeWidget *tree() const { return m_tree; }
    QTreeWidgetItem *item(qint64 id) const;
    qint64 focused() const;
    void focus(qint64 id);
    // The pop-up of the focused category (null when none is focused); its actions carry
    // the object names of the items.
    QMenu *popup();
    // The session's edit page address of the "web :" items.
    QString editPage;
    // The close's question and synchronisation; the window installs Rovud_Update_form's.
    std::function<bool(QWidget *form, const std::function<void()> &store)> syncOnClose;

public slots:
    void refresh();
    void store();
    void insertCategory(bool child);
    void deleteCategory();
    void moveProducts();
    void openCaptionPage(const QString &field);
    // The drop of `node` onto `target` (the tree's drag).
    bool dropOnto(qint64 node, qint64 target);

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void fill();
    void applyRights();

    Database &m_db;
    eshop::Who m_who;
    eshop::Prompts m_prompts;
    eshop::CategoryTreeEditor m_editor;
    QTreeWidget *m_tree = nullptr;
    QPushButton *m_store = nullptr;
    QMenu *m_menu = nullptr;
    bool m_filling = false;
    bool m_closing = false;
    bool m_canNew = false, m_canDelete = false, m_canStore = false;
};

class ROvud_ProductsCategories_Select_form : public QDialog {
    Q_OBJECT
public:
    explicit ROvud_ProductsCategories_Select_form(QWidget *parent = nullptr);
    ROvud_ProductsCategories_Select_form(Database &db, eshop::Who who, eshop::Prompts prompts, QWidget *parent = nullptr);

    Q_INVOKABLE void Set_Products_ids(const QString &ids) { eshop::CategoryPickState::held().productIds = ids; }
    Q_INVOKABLE QString Get_Products_ids() const { return eshop::CategoryPickState::held().productIds; }
    Q_INVOKABLE void Set_Type(int mode) { eshop::CategoryPickState::held().mode = mode; }
    Q_INVOKABLE int Get_Type() const { return eshop::CategoryPickState::held().mode; }
    Q_INVOKABLE void Set_CTID(int id) { eshop::CategoryPickState::held().pickedId = id; }
    Q_INVOKABLE int Get_CTID() const { return eshop::CategoryPickState::held().pickedId; }
    Q_INVOKABLE void Set_ctcpTitle(const QString &t) { eshop::CategoryPickState::held().pickedTitle = t; }
    Q_INVOKABLE QString Get_ctcpTitle() const { return eshop::CategoryPickState::held().pickedTitle; }
    // Reads the tree and shows the picker modally: 1 after a pick (and in mode 0 the
    // assignment), 2 when closed.
    Q_INVOKABLE int ShowMyModal();

    QTreeWidget *tree() const { return m_tree; }
    // Reads the tree again (the caller's "reopen").
    void reload();
    void focus(qint64 id);

public slots:
    void choose();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    ROvud_ProductsCategories_Select_form(Database *db, eshop::Who who, eshop::Prompts prompts, QWidget *parent);

    Database *m_db = nullptr;
    eshop::Who m_who;
    eshop::Prompts m_prompts;
    std::unique_ptr<eshop::CategoryTreeEditor> m_editor;
    QTreeWidget *m_tree = nullptr;
};

} // namespace kovira
