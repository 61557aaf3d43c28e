#pragma once

// " Kovira - Διαθεσιμότητες": the own web shop's availability options with the company's
// products counted per option, the delete through its guard, the web pages of an option's
// texts and the synchronisation offered on close.
#include "eshop/ui/ShopListForm.h"

namespace kovira {

class ROvud_ProductsAvailabilities_form : public ShopListForm {
    Q_OBJECT
public:
    explicit ROvud_ProductsAvailabilities_form(QWidget *parent = nullptr);
    ROvud_ProductsAvailabilities_form(Database &db, Session &session, QWidget *parent = nullptr);

    // The pop-up of the focused row (null on an empty list or a row not yet stored).
    QMenu *popup() override;
    void openCaptionPage(const QString &field);

protected:
    void afterDelete(int result) override;
    void afterStore() override { reload(); }

private:
    QMenu *m_menu = nullptr;
};

} // namespace kovira
