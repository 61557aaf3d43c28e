/*
 * Edits customer groups and the two rule lists that belong to them, agreements and restrictions,
 * on top of ReferenceListForm. The groups form adds a password field whose text enters the table
 * only as a hash, and checks each changed row before the inherited storeRows() writes. Both rule
 * lists share GroupRulesForm, which waits until a typed cell has settled and then turns a product
 * code into a product or puts the old one back. Each concrete form finishes its wiring and
 * defaults before its first reload().
 */
#include "reference/ui/tables/GroupForms.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "reference/procedures/tables/TableRules.h"
#include "database/Procedure.h"
#include "reference/model/ReferenceLookups.h"
#include "reference/model/tables/GroupTables.h"
#include "reference/ui/links/LookupDelegate.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kovira {

using namespace reference;
using namespace reference::tables;

namespace {

// The field holding the hash; when it is empty, the group has no code.
const QString SupervisorCode = QStringLiteral("CustomerGroup_SupervisorCode");

} // namespace

// Forms opened through the registry get only a parent, so database and session are fetched here.
TcustomersGroups_form::TcustomersGroups_form(QWidget *parent) : TcustomersGroups_form(mainDatabase(), currentSession(), parent) {}

// The base class has already built grid, table and buttons; this adds the code field and puts its
// own delete and store in place of the inherited ones.
TcustomersGroups_form::TcustomersGroups_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, customerGroupsSpec(),
                        {QStringLiteral("customersGroups_form"), QStringLiteral(" Ομάδες Πελατών"),
                         QStringLiteral("Καρτέλα  Επεξεργασίας  Ομάδων Πελατών"), QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;"),
                         QString()},
                        parent)
{
    setObjectName(QStringLiteral("customersGroups_form"));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Κωδικός Εποπτείας"), this));
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("supervisorcode_txt"));
    m_code->setEchoMode(QLineEdit::Password);
    row->addWidget(m_code, 1);
    body()->addLayout(row);
    // editingFinished also fires when the user merely tabs through the field, which is blank even
    // if a code is set. The modified flag tells the cases apart: untouched leaves the stored code
    // alone, while text typed and erased again clears it. Resetting the flag keeps Enter followed
    // by loss of focus from setting the code twice.
    connect(m_code, &QLineEdit::editingFinished, this, [this] {
        if (m_code->isModified())
            setSupervisorCode(m_code->text());
        m_code->setModified(false);
    });
    connect(m_grid->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showCode(); });
    connect(m_table->model(), &QAbstractItemModel::modelReset, this, [this] { showCode(); });

    // The inherited slots must be disconnected first, or one click would run both versions: a
    // second delete, and a store that skips the checks in storeGroups().
    disconnect(m_delete, &QPushButton::clicked, this, &ReferenceListForm::deleteRow);
    connect(m_delete, &QPushButton::clicked, this, &TcustomersGroups_form::deleteGroup);
    disconnect(m_store, &QPushButton::clicked, this, &ReferenceListForm::storeRows);
    connect(m_store, &QPushButton::clicked, this, &TcustomersGroups_form::storeGroups);
    reload();
}

void TcustomersGroups_form::showCode()
{
    // The stored hash is never shown: the field only tells whether a code is set.
    const int row = m_grid->focusedRow();
    m_code->clear();
    // The dots have a fixed length and give away nothing about the code itself.
    m_code->setPlaceholderText(row >= 0 && !m_table->value(row, SupervisorCode).toString().isEmpty() ? QStringLiteral("••••••") : QString());
    m_code->setModified(false);
    // The store button's state decides whether editing is allowed; setSupervisorCode() tests the
    // same condition.
    m_code->setReadOnly(row < 0 || !m_store->isEnabled());
}

void TcustomersGroups_form::setSupervisorCode(const QString &typed)
{
    const int row = m_grid->focusedRow();
    if (row < 0 || !m_store->isEnabled())
        return;
    // An empty text becomes null, which removes the code. Anything else is hashed here, before it
    // reaches the row.
    m_table->setValue(row, SupervisorCode, typed.isEmpty() ? QVariant() : QVariant(supervisorCodeToStore(typed)));
}

// A row never stored exists only in the table and is simply cancelled. A stored one is deleted in
// the database by company and id, and the list is read again even after an error, so that it shows
// what is really there.
void TcustomersGroups_form::deleteGroup()
{
    const int row = m_grid->focusedRow();
    if (!m_delete->isEnabled() || row < 0)
        return;
    if (ShowMessageBox(m_texts.caption, m_texts.deleteQuestion, QString(), true, true, false, QStringLiteral("Next")) != mrYes)
        return;
    if (m_table->isNew(row)) {
        m_table->cancelRow(row);
    } else {
        try {
            deleteCustomerGroup(m_db, m_session.Company_ID, m_table->id(row));
        } catch (const DbError &e) {
            showError(e.message());
        }
        reload();
    }
    updateButtons();
}

// Checks all changed rows before anything is written. The first bad condition gets the focus and a
// message, and the return comes before storeRows(), so one faulty row holds back the valid ones
// too.
bool TcustomersGroups_form::storeGroups()
{
    if (!m_store->isEnabled())
        return false;
    for (int r = 0; r < m_table->rowCount(); ++r) {
        if (!m_table->isDirty(r))
            continue;
        const QString problem = kovira::tables::groupConditionProblem(m_table->value(r, QStringLiteral("CustomerGroup_SQL_Field")).toString(),
                                                                      m_table->value(r, QStringLiteral("CustomerGroup_SQL_Condition")).toString(),
                                                                      m_table->value(r, QStringLiteral("CustomerGroup_SQL_Value")).toString());
        if (!problem.isEmpty()) {
            m_grid->setFocusedRow(r);
            showError(problem);
            return false;
        }
        // Whatever reached the row, only a hash is written.
        const QString code = m_table->value(r, SupervisorCode).toString();
        // Hashing a hash would give a code that no longer matches what the user typed, so values
        // already in stored form are left alone. This also makes a second attempt harmless: a code
        // hashed before a later row failed its check is recognised and kept.
        if (!code.isEmpty() && !isStoredHash(code))
            m_table->setValue(r, SupervisorCode, supervisorCodeToStore(code));
    }
    return storeRows();
}

// ---- the rule lists -------------------------------------------------------------------

GroupRulesForm::GroupRulesForm(Database &db, Session &session, TableSpec spec, Texts texts, const QString &prefix, QWidget *parent)
    : ReferenceListForm(db, session, std::move(spec), std::move(texts), parent), m_prefix(prefix)
{
    m_header->hide();
    disconnect(m_delete, &QPushButton::clicked, this, &ReferenceListForm::deleteRow);
    connect(m_delete, &QPushButton::clicked, this, &GroupRulesForm::deleteRule);
    connect(m_table->model(), &GridDataModel::cellEdited, this, [this](int row, const QString &field, const QVariant &) {
        // Runs after the cell kept its value; a check may put it back.
        QMetaObject::invokeMethod(this, [this, row, field] { cellTyped(row, field); }, Qt::QueuedConnection);
    });
}

// Both lists have the same columns under different prefixes: "CustomerGroupAgreement_" and
// "Product_id" give "CustomerGroupAgreement_Product_id". This lets the shared code serve either
// table.
QString GroupRulesForm::column(const char *suffix) const { return m_prefix + QString::fromUtf8(suffix); }

void GroupRulesForm::refreshLookups()
{
    for (const auto &[field, items] : groupRuleLookups(m_db, m_session.Company_ID, m_prefix))
        m_lookups->setItems(field, items);
}

void GroupRulesForm::cellTyped(int row, const QString &field)
{
    if (field.compare(column("Product_Code"), Qt::CaseInsensitive) == 0)
        pickProduct(row, m_table->value(row, field).toString());
}

// Keeps id, code and description of the product in step. An empty code clears all three, a found
// product fills all three, and a failed or abandoned search returns to the product the row held
// before.
void GroupRulesForm::pickProduct(int row, const QString &typed)
{
    // The row number dates from the edit, and the list may have become shorter since.
    if (row < 0 || row >= m_table->rowCount())
        return;
    const QString id = column("Product_id"), code = column("Product_Code"), title = column("Product_Description");
    auto clearProduct = [&] {
        m_table->setValue(row, id, QVariant());
        m_table->setValue(row, code, QVariant());
        m_table->setValue(row, title, QVariant());
    };
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        clearProduct();
        return;
    }
    try {
        // The pick protocol: one match at once, none said, several in the pick dialog.
        const int picked = MainLookups(m_db, m_session).ProductsDialog(text);
        // Stays empty when nothing was picked, so that no choice and a product that cannot be read
        // take the same branch below.
        ResultSet product;
        if (picked > 0)
            product = m_db.call(QStringLiteral("SelectProduct"), {{QStringLiteral("@Company_id"), m_session.Company_ID},
                                                                  {QStringLiteral("@User_ID"), m_session.User_ID},
                                                                  {QStringLiteral("@Product_ID"), picked},
                                                                  {QStringLiteral("@Product_SearchString"), QString()},
                                                                  {QStringLiteral("@Search_Type"), 0}})
                          .resultSet();
        if (product.rowCount() != 1) {
            // No choice: the code cell must not name a product the row does not hold.
            const QVariant held = m_table->value(row, id);
            if (held.isNull()) {
                clearProduct();
            } else {
                const ResultSet was = m_db.call(QStringLiteral("SelectProduct"), {{QStringLiteral("@Company_id"), m_session.Company_ID},
                                                                                   {QStringLiteral("@User_ID"), m_session.User_ID},
                                                                                   {QStringLiteral("@Product_ID"), held},
                                                                                   {QStringLiteral("@Product_SearchString"), QString()},
                                                                                   {QStringLiteral("@Search_Type"), 0}})
                                          .resultSet();
                if (was.rowCount() == 1)
                    m_table->setValue(row, code, was.value(0, QStringLiteral("product_code")));
                else
                    clearProduct();
            }
            return;
        }
        m_table->setValue(row, id, product.value(0, QStringLiteral("product_id")));
        m_table->setValue(row, code, product.value(0, QStringLiteral("product_code")));
        m_table->setValue(row, title, product.value(0, QStringLiteral("product_title")));
        // A rule for one product does not also name a category, manufacturer or type, so those are
        // emptied once a product is set.
        for (const char *key : {"ProductCategory_id", "Manufacturer_id", "ManufacturerType_id"})
            m_table->setValue(row, column(key), QVariant());
    } catch (const DbError &e) {
        showError(e.message());
    }
}

// Unlike deleteGroup(), hands new and stored rows alike to the table's remove(), then reads the
// list again whether or not it succeeded.
void GroupRulesForm::deleteRule()
{
    const int row = m_grid->focusedRow();
    if (!m_delete->isEnabled() || row < 0)
        return;
    if (ShowMessageBox(m_texts.caption, m_texts.deleteQuestion, QString(), true, true, false, QStringLiteral("Next")) != mrYes)
        return;
    try {
        m_table->remove(row);
    } catch (const DbError &e) {
        showError(e.message());
    }
    reload();
}

TcustomersGroupsAgreements_form::TcustomersGroupsAgreements_form(QWidget *parent)
    : TcustomersGroupsAgreements_form(mainDatabase(), currentSession(), parent)
{
}

TcustomersGroupsAgreements_form::TcustomersGroupsAgreements_form(Database &db, Session &session, QWidget *parent)
    : GroupRulesForm(db, session, groupAgreementsSpec(),
                     {QStringLiteral("customersGroupsAgreements_form"), QStringLiteral(" Συμφωνίες Ομάδων Πελατών"), QString(),
                      QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;"), QString()},
                     QStringLiteral("CustomerGroupAgreement_"), parent)
{
    setObjectName(QStringLiteral("customersGroupsAgreements_form"));
    // New agreements start active. The defaults are set before the first reload().
    m_table->setDefaults({{QStringLiteral("CustomerGroupAgreement_isActive"), true}});
    reload();
}

// Runs the shared product handling, then keeps a chain: a manufacturer needs a category, and a
// type needs both. A value entered too early is taken out with a message, while emptying a cell is
// silent and also empties what depends on it.
void TcustomersGroupsAgreements_form::cellTyped(int row, const QString &field)
{
    GroupRulesForm::cellTyped(row, field);
    const QString category = column("ProductCategory_id"), manufacturer = column("Manufacturer_id"), type = column("ManufacturerType_id");
    // Null and 0 both count as no choice, and so does text that is not a number, since it converts
    // to 0.
    auto empty = [this, row](const QString &f) { return m_table->value(row, f).isNull() || m_table->value(row, f).toLongLong() == 0; };
    if (field.compare(category, Qt::CaseInsensitive) == 0) {
        if (empty(category)) {
            // Turns a chosen 0 into null, so the row keeps one form of "none". Changing to another
            // category leaves manufacturer and type as they are.
            m_table->setValue(row, category, QVariant());
            m_table->setValue(row, manufacturer, QVariant());
            m_table->setValue(row, type, QVariant());
        }
    } else if (field.compare(manufacturer, Qt::CaseInsensitive) == 0) {
        // With manufacturer 5 and no category, the message appears and both manufacturer and type
        // become null. With the manufacturer itself emptied, only the type goes with it and
        // nothing is said.
        if (empty(manufacturer) || empty(category)) {
            if (!empty(manufacturer))
                showError(manufacturerNeedsCategory());
            m_table->setValue(row, manufacturer, QVariant());
            m_table->setValue(row, type, QVariant());
        }
    } else if (field.compare(type, Qt::CaseInsensitive) == 0) {
        if (empty(type) || empty(category) || empty(manufacturer)) {
            if (!empty(type))
                showError(typeNeedsCategoryAndManufacturer());
            m_table->setValue(row, type, QVariant());
        }
    }
}

TcustomersGroupsRestrictions_form::TcustomersGroupsRestrictions_form(QWidget *parent)
    : TcustomersGroupsRestrictions_form(mainDatabase(), currentSession(), parent)
{
}

TcustomersGroupsRestrictions_form::TcustomersGroupsRestrictions_form(Database &db, Session &session, QWidget *parent)
    : GroupRulesForm(db, session, groupRestrictionsSpec(),
                     {QStringLiteral("customersGroupsRestrictions_form"), QStringLiteral(" Περιορισμοί Ομάδων Πελατών"), QString(),
                      QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;"), QString()},
                     QStringLiteral("CustomerGroupRestriction_"), parent)
{
    setObjectName(QStringLiteral("customersGroupsRestrictions_form"));
    // New restrictions start active and with type -1, set before the first reload() as for the
    // agreements.
    m_table->setDefaults({{QStringLiteral("CustomerGroupRestriction_isActive"), true}, {QStringLiteral("CustomerGroupRestriction_Type"), -1}});
    m_lookups->setStrikeOutWhenOff(QStringLiteral("CustomerGroupRestriction_isActive"));
    reload();
}

KOVIRA_REGISTER_FORM(TcustomersGroups_form);
KOVIRA_REGISTER_FORM(TcustomersGroupsAgreements_form);
KOVIRA_REGISTER_FORM(TcustomersGroupsRestrictions_form);

} // namespace kovira
