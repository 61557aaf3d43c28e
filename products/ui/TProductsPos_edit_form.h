#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "products/model/ProductsPosTree.h"

#include <functional>
#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace kovira {

class Database;
class Session;

// " Προϊόντα POS": the session user's tree of quick-sale buttons, and its copy to every
// user of the company.
class TProductsPos_edit_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TProductsPos_edit_form(QWidget *parent = nullptr);
    TProductsPos_edit_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TProductsPos_edit_form() override;

    products::ProductsPosTree &tree() { return *m_tree; }
    QTreeWidget *mainTree() const { return m_main; }
    QTreeWidget *titlesTree() const { return m_titles; }
    // The product pick for "Συνδεόμενο Προϊόν" (the main window's products list unless
    // replaced) and the picture file pick.
    std::function<qint64(const QString &text)> productsDialog;
    std::function<QString()> pictureFile;

    // A node dropped on another (-1: on the empty area, to the top level); false when the
    // move is refused.
    bool dropNode(qint64 node, qint64 newParent);
    // Reads a picture file into the focused node; false (and a message) when refused.
    bool setPicture(const QString &path);
    // Delete in the picture column clears the focused node's picture.
    void clearPicture();

public slots:
    void refresh();
    void newClick();
    void deleteClick();
    void storeClick();
    void copyToUsersClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void fill();
    void edited(QTreeWidgetItem *item, int column);
    qint64 focusedId() const;

    Database &m_db;
    Session &m_session;
    std::unique_ptr<products::ProductsPosTree> m_tree;
    QTreeWidget *m_main = nullptr, *m_titles = nullptr;
    bool m_filling = false;
    bool m_loaded = false;
};

} // namespace kovira
