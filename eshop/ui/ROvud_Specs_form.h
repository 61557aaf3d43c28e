#pragma once

// " Kovira - Χαρακτηριστικά": the own web shop's specifications, each attached to a
// category of the tree, edited in place; the delete through its guard, the category from
// the picker, the web page of the title and the synchronisation offered on close.
#include "eshop/ui/ShopListForm.h"

#include <functional>

namespace kovira {

class ROvud_Specs_form : public ShopListForm {
    Q_OBJECT
public:
    explicit ROvud_Specs_form(QWidget *parent = nullptr);
    ROvud_Specs_form(Database &db, Session &session, QWidget *parent = nullptr);

    // The delete, after which the list is read again whatever the answer (No included).
    void deleteRow();
    // The pop-up of the focused specification (null on an empty list).
    QMenu *popup() override;
    // "Ορισμός Κατηγορίας Ecom": the picked category is put on the focused row, unsaved.
    void setCategory();
    void openTitlePage();
    // The category picker in mode 1: the picked id, 0 when closed. The window opens
    // ROvud_ProductsCategories_Select_form.
    std::function<qint64()> pickCategory;

protected:
    void afterDelete(int result) override;
    void afterStore() override { reload(); }
    void refreshLookups() override;

private:
    QMenu *m_menu = nullptr;
};

} // namespace kovira
