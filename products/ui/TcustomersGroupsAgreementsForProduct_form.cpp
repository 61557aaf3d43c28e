/*
 * Narrows the shared group rules form to the rows of a single product. Set_Product_id() checks the
 * id against the session company, fixes the product column to it and reloads, while the code and
 * title feed the header label and the defaults for new rows. The constructor fixes the column to 0
 * before its first reload, so the window starts empty and stays so until an id is accepted. A
 * refused id leads back to that same empty state.
 */
#include "products/ui/TcustomersGroupsAgreementsForProduct_form.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "reference/model/tables/GroupTables.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

using namespace reference;
using namespace reference::tables;

namespace {

const char *const kProduct = "CustomerGroupAgreement_Product_id";

} // namespace

TcustomersGroupsAgreementsForProduct_form::TcustomersGroupsAgreementsForProduct_form(QWidget *parent)
    : TcustomersGroupsAgreementsForProduct_form(mainDatabase(), currentSession(), parent)
{
}

TcustomersGroupsAgreementsForProduct_form::TcustomersGroupsAgreementsForProduct_form(Database &db, Session &session, QWidget *parent)
    : GroupRulesForm(db, session, groupAgreementsSpec(),
                     // The same rows as the group agreements: the same rights.
                     {QStringLiteral("customersGroupsAgreements_form"), QStringLiteral(" Συμφωνίες Ομάδων Πελατών για επιλεγμένο προϊόν"),
                      QString(), QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;"), QString()},
                     QStringLiteral("CustomerGroupAgreement_"), parent)
{
    setObjectName(QStringLiteral("customersGroupsAgreementsForProduct_form"));
    auto *title = new QLabel(QStringLiteral("Καρτέλα  Επεξεργασίας συμφωνιών Ομάδων Πελατών"), this);
    title->setObjectName(QStringLiteral("Header_lbl"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *note = new QLabel(QStringLiteral("Εμφανίζονται τα στοιχεία των καταχωρημένων συμφωνιών.\nΑλλαγές μπορεί να επηρεάσουν υπάρχουσες εγγραφές."), this);
    m_productLabel = new QLabel(this);
    m_productLabel->setObjectName(QStringLiteral("Product_lbl"));
    m_productLabel->setFont(bold);
    // The positions 0, 1 and 2 put the labels above what the base form has already laid out. The
    // cast gives null for another kind of layout, and the insertion is then skipped.
    if (auto *root = qobject_cast<QVBoxLayout *>(layout())) {
        root->insertWidget(0, title);
        root->insertWidget(1, note);
        root->insertWidget(2, m_productLabel);
    }
    // The rows are the product's own: which product, category or line is not edited here.
    for (const char *hidden : {"CustomerGroupAgreement_id", "CustomerGroupAgreement_Product_Code", "CustomerGroupAgreement_Product_Description",
                               "CustomerGroupAgreement_ProductCategory_id", "CustomerGroupAgreement_Manufacturer_id",
                               "CustomerGroupAgreement_ManufacturerType_id"})
        m_grid->setColumnVisible(QLatin1String(hidden), false);
    // No product yet: no rows.
    m_table->setFixed(QLatin1String(kProduct), 0);
    setDefaults();
    reload();
}

// Sends the three defaults together from the members, so that setting the code alone still carries
// the current title, and the other way round.
void TcustomersGroupsAgreementsForProduct_form::setDefaults()
{
    m_table->setDefaults({{QStringLiteral("CustomerGroupAgreement_isActive"), true},
                          {QStringLiteral("CustomerGroupAgreement_Product_Code"), m_code},
                          {QStringLiteral("CustomerGroupAgreement_Product_Description"), m_title}});
}

void TcustomersGroupsAgreementsForProduct_form::Set_Product_id(qint64 id)
{
    // Only a product of the session company takes rows here.
    const bool own = id > 0
        && m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Products WHERE product_id = :id AND product_company_id = :c"),
                       {{QStringLiteral("id"), id}, {QStringLiteral("c"), m_session.Company_ID}})
                   .toLongLong()
               == 1;
    // A refused id becomes 0 rather than keeping the previous product. With id 57 belonging to
    // another company the count is 0, so Get_Product_id() answers 0 and New goes off. The fixed
    // value has to be set before reload(), which reads the rows through it.
    m_productId = own ? id : 0;
    m_table->setFixed(QLatin1String(kProduct), m_productId);
    reload();
    updateButtons();
}

void TcustomersGroupsAgreementsForProduct_form::Set_Product_Code(const QString &code)
{
    m_code = code;
    setDefaults();
    updateLabel();
}

void TcustomersGroupsAgreementsForProduct_form::Set_Product_Title(const QString &title)
{
    m_title = title;
    setDefaults();
    updateLabel();
}

void TcustomersGroupsAgreementsForProduct_form::updateButtons()
{
    // The base form decides first and this override only takes New away. In the opposite order the
    // base could switch it on again without a product.
    GroupRulesForm::updateButtons();
    if (m_productId <= 0)
        m_new->setEnabled(false);
}

void TcustomersGroupsAgreementsForProduct_form::updateLabel()
{
    // Code A12 with title Lamp reads "[A12]  Lamp".
    m_productLabel->setText(u'[' + m_code + QStringLiteral("]  ") + m_title);
}

KOVIRA_REGISTER_FORM(TcustomersGroupsAgreementsForProduct_form);

} // namespace kovira
