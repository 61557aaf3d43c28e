#pragma once

// What the own shop's list editors share on the reference list frame: the pop-up on the
// right button, the web page of one text of a stored row, and the synchronisation offered
// on close (a pending edit stored on Yes).
#include "reference/ui/ReferenceListForm.h"

#include <functional>

class QMenu;

namespace kovira {

namespace eshop {
struct CaptionPages;
}

class ShopListForm : public reference::ReferenceListForm {
    Q_OBJECT
public:
    using ReferenceListForm::ReferenceListForm;

    // The pop-up of the focused row (null when there is none to offer).
    virtual QMenu *popup() = 0;
    // The close's question and synchronisation; the window installs Rovud_Update_form's.
    std::function<bool(QWidget *form, const std::function<void()> &store)> syncOnClose;

protected:
    // Wires the grid's right button to popup(), the row under the mouse focused first.
    void popupOnRightButton();
    // The page of `field` of the focused row; nothing on a row not stored.
    void openPage(const eshop::CaptionPages &pages, const QString &field);
    bool focusedStored() const;
    void closeEvent(QCloseEvent *e) override;

private:
    bool m_closing = false;
};

} // namespace kovira
