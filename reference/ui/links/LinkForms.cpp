/*
 * Runs the editors for links between voucher codes, for links from voucher codes to product
 * categories, and for the EDI voucher layout. The two link editors share one base that holds the
 * table, grid, lookups and buttons. Each passes in a spec, fills its own lookup columns and
 * finishes its constructor with a first reload. After that, a confirmed delete or a successful
 * store goes back through the same reload, so the grid shows what the database holds. The EDI
 * editor builds on a different base and puts a row check in front of that base's store.
 */
#include "reference/ui/links/LinkForms.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/model/lists/CompanyLists.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "reference/ui/links/LookupDelegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace kovira {

using namespace reference;

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }
const QString DeleteQuestion = QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;");

} // namespace

namespace reference {

// Builds the widgets but loads no rows. Loading needs refreshLookups, which the derived forms
// supply and which a virtual call from here could not reach, so each derived constructor calls
// reload itself. If the rights cannot be read, the error is shown and the form still opens with
// m_rights as it was initialised.
LinkListForm::LinkListForm(Database &db, Session &session, LinkSpec spec, const QString &formKey, const QString &caption, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_caption(caption),
      m_table(new LinkTable(db, Scope::fromSession(session), std::move(spec), this))
{
    setWindowTitle(caption);
    auto *lay = new QVBoxLayout(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(s("grid"));
    m_grid->setUserName(session.Username);
    m_grid->setModel(m_table->model());
    m_lookups = new LookupDelegate(m_grid->view());
    m_grid->view()->setItemDelegate(m_lookups);
    lay->addWidget(m_grid, 1);
    m_bar = new ButtonBar(this);
    m_new = m_bar->addNew(s("add_new"), s("Νέος Συνδυασμός"));
    m_delete = m_bar->addDelete(s("delete_btn"));
    m_store = m_bar->addStore(s("store_btn"));
    m_close = m_bar->closeButton();
    lay->addLayout(m_bar);
    connect(m_new, &QPushButton::clicked, this, &LinkListForm::newRow);
    connect(m_delete, &QPushButton::clicked, this, &LinkListForm::deleteRow);
    connect(m_store, &QPushButton::clicked, this, &LinkListForm::storeRows);
    try {
        m_rights.apply(LoadFormRights(db, session.User_ID, formKey));
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void LinkListForm::showError(const QString &text) const
{
    ShowMessageBox(m_caption, text, QString(), false, false, true, s("Error"));
}

void LinkListForm::updateButtons()
{
    m_bar->enableByRights(m_rights, m_session.Offline, m_table->rowCount() > 0);
    // Cells are editable only while the store button is enabled, so nobody can type changes that
    // they could not store.
    m_grid->setEditing(m_store->isEnabled());
}

// Switches the list to a voucher family and reads it again. The family is set first because the
// lookups are queried by m_table->family(). A DbError from the lookups skips the row load.
void LinkListForm::reload(int family)
{
    m_table->setFamily(family);
    try {
        refreshLookups();
        m_table->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
    // Stands outside the try so that the buttons match the rows held even after a failed load.
    updateButtons();
}

void LinkListForm::newRow()
{
    // The slot can also be called without a click, so it checks the button state itself.
    if (!m_new->isEnabled())
        return;
    m_grid->focusNewRow(m_table->insertRow());
    // The first row added to an empty list changes the row count from 0 to 1, which is one of the
    // inputs for enabling the buttons.
    updateButtons();
}

void LinkListForm::deleteRow()
{
    // A negative row means that nothing is focused. The row is read before the question and used
    // after it.
    const int row = m_grid->focusedRow();
    if (!m_delete->isEnabled() || row < 0)
        return;
    if (ShowMessageBox(m_caption, DeleteQuestion, QString(), true, true, false, s("Next")) != mrYes)
        return;
    try {
        m_table->remove(row);
    } catch (const DbError &e) {
        showError(e.message());
    }
    // The list shows whether the row went.
    reload(m_table->family());
}

// Returns true only when the table reports no error text and throws no DbError. Both failures
// return before the reload, so the rows stay on screen as typed and can be corrected.
bool LinkListForm::storeRows()
{
    if (!m_store->isEnabled())
        return false;
    try {
        if (const QString error = m_table->store(); !error.isEmpty()) {
            showError(error);
            return false;
        }
    } catch (const DbError &e) {
        showError(e.message());
        return false;
    }
    reload(m_table->family());
    return true;
}

} // namespace reference

TVouchersCodesConnect_Form::TVouchersCodesConnect_Form(QWidget *parent) : TVouchersCodesConnect_Form(mainDatabase(), currentSession(), parent) {}

TVouchersCodesConnect_Form::TVouchersCodesConnect_Form(Database &db, Session &session, QWidget *parent)
    : LinkListForm(db, session, codeLinksSpec(), s("VouchersCodesConnect_Form"), s(" Επεξεργασία Συνδυασμών Παραστατικών"), parent)
{
    setObjectName(s("VouchersCodesConnect_Form"));
    m_pages = new QTabBar(this);
    m_pages->setObjectName(s("PageControl1"));
    m_pages->addTab(s("Πωλήσεις"));
    m_pages->addTab(s("Αγορές"));
    // The cast relies on the base constructor having installed a QVBoxLayout. Position 0 puts the
    // tabs above the grid.
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_pages);
    // Tab index 1 loads family 2, and any other index loads family 1. The connection is made after
    // the tabs are added because adding the first tab already emits currentChanged, which would
    // load the list an extra time.
    connect(m_pages, &QTabBar::currentChanged, this, [this](int index) { reload(index == 1 ? 2 : 1); });
    reload(1);
}

void TVouchersCodesConnect_Form::refreshLookups()
{
    // Both ends of a link take their choices from the same list, so a code is offered only with
    // codes of the family on the current tab.
    const LookupItems codes = lists::voucherCodes(m_db, m_session.Company_ID, m_table->family());
    m_lookups->setItems(s("VoucherCodeConnect_VoucherCode_id"), codes);
    m_lookups->setItems(s("VoucherCodeConnect_VoucherCode_idConnected"), codes);
    m_lookups->setItems(s("VoucherCodeConnect_Type"), linkTypeItems());
}

TVouchersCodesConnectProductCategories_Form::TVouchersCodesConnectProductCategories_Form(QWidget *parent)
    : TVouchersCodesConnectProductCategories_Form(mainDatabase(), currentSession(), parent)
{
}

TVouchersCodesConnectProductCategories_Form::TVouchersCodesConnectProductCategories_Form(Database &db, Session &session, QWidget *parent)
    : LinkListForm(db, session, categoryLinksSpec(), s("VouchersCodesConnectProductCategories_Form"),
                   s(" Επεξεργασία Συνδυασμών Παραστατικών με Κατηγορίες ειδών"), parent)
{
    setObjectName(s("VouchersCodesConnectProductCategories_Form"));
    // This form has no tabs, so the family stays 1, and later reloads pass the same value back in.
    reload(1);
}

void TVouchersCodesConnectProductCategories_Form::refreshLookups()
{
    m_lookups->setItems(s("VoucherCodesConnectProductCategories_VoucherCode_id"), lists::voucherCodes(m_db, m_session.Company_ID, m_table->family()));
    m_lookups->setItems(s("VoucherCodesConnectProductCategories_ProductCategory_id"), lists::productCategories(m_db, m_session.Company_ID, lists::By::Title));
    m_lookups->setItems(s("VoucherCodesConnectProductCategories_VatstateBasicType"), vatCategoryItems());
    m_lookups->setItems(s("VoucherCodesConnectProductCategories_VatExclude_id"), lists::vatExcludes(m_db, lists::By::Id));
}

TEDIVouchers_form::TEDIVouchers_form(QWidget *parent) : TEDIVouchers_form(mainDatabase(), currentSession(), parent) {}

TEDIVouchers_form::TEDIVouchers_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, ediLayoutSpec(),
                        {s("EDIVouchers_form"), s(" EDI Παραστατικών παραμετροποίηση"), QString(), DeleteQuestion, QString()}, parent)
{
    setObjectName(s("EDIVouchers_form"));
    m_header->hide();
    m_lookups->setItems(s("EDIVoucher_Select"), ediFieldItems());
    // A failure here leaves the type column without its lookup items, but the form still goes on
    // to load its rows.
    try {
        m_lookups->setItems(s("EDIVoucher_EDIVoucherType_id"), lists::ediVoucherTypes(db));
    } catch (const DbError &e) {
        showError(e.message());
    }
    // Storing checks the rows against the vocabulary first.
    disconnect(m_store, &QPushButton::clicked, this, nullptr);
    // With the earlier clicked connections to this form dropped, a click runs only this slot,
    // which calls storeRows itself once the check passes.
    connect(m_store, &QPushButton::clicked, this, &TEDIVouchers_form::checkAndStore);
    reload();
}

// Checks only the changed rows and stops at the first bad one, before anything is stored. With
// rows 1 and 3 changed and row 3 bad, row 1 passes, row 3 gets the focus and its message, and
// neither is stored.
bool TEDIVouchers_form::checkAndStore()
{
    for (int r = 0; r < m_table->rowCount(); ++r) {
        if (!m_table->isDirty(r))
            continue;
        const QString error = checkEdiRow(m_table->value(r, s("EDIVoucher_EDIVoucherType_id")), m_table->value(r, s("EDIVoucher_Select")),
                                          m_table->value(r, s("EDIVoucher_SelectAs")));
        if (!error.isEmpty()) {
            m_grid->setFocusedRow(r);
            showError(error);
            return false;
        }
    }
    return storeRows();
}

// The row index is ignored because the whole list is read again.
void TEDIVouchers_form::afterDelete(int) { reload(); }

KOVIRA_REGISTER_FORM(TVouchersCodesConnect_Form);
KOVIRA_REGISTER_FORM(TVouchersCodesConnectProductCategories_Form);
KOVIRA_REGISTER_FORM(TEDIVouchers_form);

} // namespace kovira
