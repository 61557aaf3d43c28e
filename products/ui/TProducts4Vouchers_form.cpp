/*
 * Turns the full product card into a reduced one for new ophthalmic and contact lenses. The base
 * constructor builds the whole card, then reduce() hides pages, buttons and the toolbar and limits
 * the categories; the opener may afterwards set the category with presetCategory().
 */
#include "products/ui/TProducts4Vouchers_form.h"

#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormRegistry.h"
#include "products/model/ProductDescriptions.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace kovira {

using namespace products;


TProducts4Vouchers_form::TProducts4Vouchers_form(QWidget *parent)
    : TProducts4Vouchers_form(DataModule::instance()->Varnholt(), currentCardSession(), parent)
{
}

// reduce() works on widgets the base class has built, so it comes last.
TProducts4Vouchers_form::TProducts4Vouchers_form(Database &db, CardSession session, QWidget *parent)
    : Tproducts_edit_form(db, session, true, parent)
{
    setObjectName(QStringLiteral("Products4Vouchers_form"));
    setProperty("formClass", QStringLiteral("TProducts4Vouchers_form"));
    setWindowTitle(QStringLiteral(" Προϊόντα"));
    reduce();
}

void TProducts4Vouchers_form::reduce()
{
    auto *heading = new QLabel(QStringLiteral("Δημιουργία Φακών Επαφής - Οφθαλμικών Φακών"));
    heading->setObjectName(QStringLiteral("Heading_lbl"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    // The heading goes above the rest of the card; with another kind of layout it is left out.
    if (auto *root = qobject_cast<QVBoxLayout *>(layout()))
        root->insertWidget(0, heading);
    m_toolbar->hide();
    // One page with the product's data and the group of its kind.
    for (int i = 1; i < m_pages->count(); ++i)
        if (!m_opticalPages.mid(0, 2).contains(m_pages->widget(i)))
            m_pages->setTabVisible(i, false);
    // Both loops start at 1, so the first page of each tab set stays visible.
    for (int i = 1; i < m_generalPages->count(); ++i)
        m_generalPages->setTabVisible(i, false);
    // The first two optical pages are taken by position: 0 is ophthalmic lenses, 1 contact lenses.
    m_pages->setTabText(m_pages->indexOf(m_opticalPages.at(0)), QStringLiteral("Τεχν. Χαρακτηριστικά Οφθαλμικών Φακών"));
    m_pages->setTabText(m_pages->indexOf(m_opticalPages.at(1)), QStringLiteral("Τεχν. Χαρακτηριστικά Φακών Επαφής"));
    // The optical pages start hidden, including the two the loop above passed over.
    for (int i = 0; i < m_opticalPages.size(); ++i)
        m_pages->setTabVisible(m_pages->indexOf(m_opticalPages.at(i)), false);
    // Only new, store and close; the card is opened on a new product.
    for (QAbstractButton *b : findChildren<QAbstractButton *>()) {
        const QString name = b->objectName();
        if (name == QLatin1String("delete_btn") || name == QLatin1String("refresh_btn") || name == QLatin1String("CopyProduct")
            || name == QLatin1String("RecalcProduct") || name == QLatin1String("StoragesTransactions_New_btn_1") || name == QLatin1String("Image"))
            b->hide();
    }
    restrictCategories({ProductDescriptions::OphthalmicLenses, ProductDescriptions::ContactLenses});
}

// Without a loaded row nothing happens. The value is written to the card first, because showCard()
// then displays what the card holds.
void TProducts4Vouchers_form::presetCategory(int category)
{
    if (!card().hasRow())
        return;
    card().setValue(QStringLiteral("product_productcategory_id"), category);
    showCard();
}

KOVIRA_REGISTER_FORM(TProducts4Vouchers_form);

} // namespace kovira
