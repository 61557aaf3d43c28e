/*
 * Shows the stored valuation rows of one product in a grid under a bold title. The constructor
 * builds the widgets but loads no rows; the opener then sets the title and the product id in two
 * independent calls, and the id call is the one that reads the rows for the session's company.
 * Escape ends in the same click as the close button.
 */
#include "stock/ui/TProductsValuations_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

TProductsValuations_form::TProductsValuations_form(QWidget *parent)
    : TProductsValuations_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TProductsValuations_form::TProductsValuations_form(Database &db, const Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("ProductsValuations_form"));
    setProperty("formClass", QStringLiteral("TProductsValuations_form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" Αποτίμηση προϊόντος"));
    setProperty("Product_id", 0);
    auto *layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("product_label"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("ProductsValuations_grid"));
    m_grid->setModel(&m_rows);
    layout->addWidget(m_grid, 1);
    auto *buttons = new ButtonBar(this);
    m_close = buttons->closeButton();
    layout->addLayout(buttons);
    // The form and the grid are both watched because a key press goes first to the widget that has
    // the focus.
    installEventFilter(this);
    m_grid->installEventFilter(this);
}

void TProductsValuations_form::Set_Product_id(int Product_id)
{
    // The property repeats the id of the loaded rows, so it can be read by name.
    setProperty("Product_id", Product_id);
    m_rows.load(m_db, m_session.Company_ID, Product_id);
}

void TProductsValuations_form::Set_Product_Title(const QString &Title) { m_title->setText(Title); }

bool TProductsValuations_form::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true stops the key press here, so neither the grid nor the base form handles it as
    // well.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        m_close->click();
        return true;
    }
    return ModuleForm::eventFilter(watched, event);
}

KOVIRA_REGISTER_FORM(TProductsValuations_form);

} // namespace kovira
