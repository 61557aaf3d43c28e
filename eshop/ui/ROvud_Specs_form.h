#pragma once

// " Kovira - Χαρακτηριστικά": the own web shop's specifications, each attached to a
// category of the tree, edited in place; the delete through its guard, the category from
// the picker, the web page of the title and the synchronisation offered on close.
#include "reference/ui/ReferenceListForm.h"

#include <functional>

class QMenu;

namespace kovira {

class ROvud_Specs_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit ROvud_Specs_form(QWidget *parent = nullptr);
    ROvud_Specs_form(Database &db, Session &session, QWidget *parent = nullptr);

    // The delete, after which the list is read again whatever the answer (No included).
    void deleteRow();
    // The pop-up of the focused specification (null on an empty list).
    QMenu *popup();
    // "Ορισμός Κατηγορίας Ecom": the picked category is put on the focused row, unsaved.
    void setCategory();
    void openTitlePage();
    // The category picker in mode 1: the picked id, 0 when closed. The window opens
    // ROvud_ProductsCategories_Select_form.
    std::function<qint64()> pickCategory;
    // The close's question and synchronisation; the window installs Rovud_Update_form's.
    std::function<bool(QWidget *form, const std::function<void()> &store)> syncOnClose;

protected:
    void afterDelete(int result) override;
    void afterStore() override { reload(); }
    void refreshLookups() override;
    void closeEvent(QCloseEvent *e) override;

private:
    QMenu *m_menu = nullptr;
    bool m_closing = false;
};

} // namespace kovira
