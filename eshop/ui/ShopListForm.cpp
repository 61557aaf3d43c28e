/*
 * Gives list forms a right-click menu, a way to open the focused row's edit page in the browser,
 * and a synchronisation offered on closing.
 */
#include "eshop/ui/ShopListForm.h"

#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "eshop/model/CaptionPages.h"
#include "services/model/web/UrlOpener.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QMenu>

namespace kovira {

void ShopListForm::popupOnRightButton()
{
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Cuts the grid's own handling of this signal, so a right click brings up one menu, the one
    // from popup().
    QObject::disconnect(m_grid->view(), SIGNAL(customContextMenuRequested(QPoint)), m_grid, nullptr);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_grid->view()->indexAt(at);
        // The clicked row becomes current first, so the menu acts on it; a click on empty space
        // keeps the focus.
        if (index.isValid())
            m_grid->view()->setCurrentIndex(index);
        if (QMenu *menu = popup())
            menu->popup(m_grid->view()->viewport()->mapToGlobal(at));
    });
}

bool ShopListForm::focusedStored() const
{
    const int row = m_grid->focusedRow();
    // A row not stored yet has no page: its id is the database's.
    return row >= 0 && !m_table->isNew(row) && !m_table->isDirty(row);
}

void ShopListForm::openPage(const eshop::CaptionPages &pages, const QString &field)
{
    if (!focusedStored())
        return;
    const QUrl url = pages.page(m_session.LinkForEshopEditPage, m_table->id(m_grid->focusedRow()), field);
    if (url.isEmpty()) {
        showError(QStringLiteral("Δεν έχει οριστεί η διεύθυνση της σελίδας επεξεργασίας του e-shop."));
        return;
    }
    web::UrlOpener::open(url);
}

void ShopListForm::closeEvent(QCloseEvent *e)
{
    if (!m_closing && syncOnClose) {
        // Set before the call, so another close event arriving meanwhile does not ask again.
        m_closing = true;
        syncOnClose(this, [this] {
            if (m_table->hasChanges())
                storeRows();
        });
    }
    ReferenceListForm::closeEvent(e);
}

} // namespace kovira
