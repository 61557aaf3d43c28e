#pragma once

// " Kovira - Διαθεσιμότητες": the own web shop's availability options with the company's
// products counted per option, the delete through its guard, the web pages of an option's
// texts and the synchronisation offered on close.
#include "reference/ui/ReferenceListForm.h"

#include <functional>

class QMenu;

namespace kovira {

class ROvud_ProductsAvailabilities_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit ROvud_ProductsAvailabilities_form(QWidget *parent = nullptr);
    ROvud_ProductsAvailabilities_form(Database &db, Session &session, QWidget *parent = nullptr);

    // The pop-up of the focused row (null on an empty list or a row not yet stored).
    QMenu *popup();
    void openCaptionPage(const QString &field);
    // The close's question and synchronisation; the window installs Rovud_Update_form's.
    std::function<bool(QWidget *form, const std::function<void()> &store)> syncOnClose;

protected:
    void afterDelete(int result) override;
    void afterStore() override { reload(); }
    void closeEvent(QCloseEvent *e) override;

private:
    QMenu *m_menu = nullptr;
    bool m_closing = false;
};

} // namespace kovira
