/*
 * Edits the rows of ECOM_Specs in a grid, on top of ShopListForm, which is given the table
 * description and the texts built here. The public constructor adds two callbacks, the question on
 * close and the category picker; the other constructor leaves both for its caller to set. A
 * category chosen from the pop-up goes into the focused row and waits there for a store. A delete
 * first stores pending edits, finds its row again by id, and ends with the list read again.
 */
#include "eshop/ui/ROvud_Specs_form.h"

#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "eshop/model/CaptionPages.h"
#include "eshop/model/ProductSpecs.h"
#include "eshop/ui/ROvud_ProductsCategories_form.h"
#include "eshop/ui/Rovud_Update_form.h"
#include "reference/ui/links/LookupDelegate.h"
#include "services/model/web/UrlOpener.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>

namespace kovira {

using namespace reference;

namespace {

const QString kCaption = QStringLiteral(" Kovira - Χαρακτηριστικά");

GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool readOnly = false)
{
    GridColumn c(QString::fromUtf8(field), QString::fromUtf8(caption), type);
    c.readOnly = readOnly;
    return c;
}

// spID is shown read-only and is left out of writeColumns, so a store never sends it as a value; a
// new grid column has to be named in both lists before it can be written. The order falls back on
// spID, which keeps rows with an equal spSort in a steady sequence.
TableSpec specsSpec()
{
    TableSpec s;
    s.table = QStringLiteral("ECOM_Specs");
    s.key = QStringLiteral("spID");
    GridColumn category = col("sp_ctID", "Κατηγορία eshop", ColumnType::Integer);
    category.width = 220;
    GridColumn code = col("spCode", "Κωδικός");
    code.width = 220;
    s.columns = {col("spID", "ΑΑ", ColumnType::Integer, true), col("spSort", "Σειρά", ColumnType::Integer), category, code,
                 col("spSearch", "Αναζήτηση με", ColumnType::Bool), col("spB2E", "B2E", ColumnType::Bool), col("spB2B", "B2B", ColumnType::Bool)};
    s.writeColumns = {QStringLiteral("spSort"), QStringLiteral("sp_ctID"), QStringLiteral("spCode"), QStringLiteral("spSearch"), QStringLiteral("spB2E"),
                      QStringLiteral("spB2B")};
    s.orderBy = QStringLiteral("spSort, spID");
    s.deleteProcedure = QStringLiteral("DeleteEcom_Specs");
    s.deleteKeyParam = QStringLiteral("@spID");
    return s;
}

ReferenceListForm::Texts texts()
{
    return {QStringLiteral("ROvud_Specs_form"), kCaption,
            QStringLiteral(" Kovira Χαρακτηριστικά e-shop / B2B\nΕμφανίζονται τα χαρακτηριστικά των προϊόντων του Kovira e-shop / B2B.\n"
                           "Αλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές."),
            QStringLiteral("Είστε σίγουρος για τη διαγραφή της επιλεγμένης εγγραφής ;"), QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία."), QString()};
}

} // namespace

// Both callbacks are installed here and not in the constructor it delegates to. A form built from
// an explicit database and session therefore opens no picker until pickCategory is set, and
// setCategory does nothing while it is empty.
ROvud_Specs_form::ROvud_Specs_form(QWidget *parent) : ROvud_Specs_form(mainDatabase(), currentSession(), parent)
{
    syncOnClose = [](QWidget *form, const std::function<void()> &store) {
        return Rovud_Update_form::syncOnClose(form, QStringLiteral("Kovira_Ecom_Specs_btn"), store);
    };
    pickCategory = [this]() -> qint64 {
        ROvud_ProductsCategories_Select_form picker;
        // The picker's setters write to CategoryPickState::held() and not to the dialog, so the
        // ids and the mode are set before each showing; otherwise values left by an earlier caller
        // would still apply.
        picker.Set_Products_ids(QString());
        picker.Set_Type(1);
        // A result other than 1 means that nothing was picked. It is turned into 0, which
        // setCategory ignores, so an id still held from an earlier pick is not used.
        if (picker.ShowMyModal() != 1)
            return 0;
        return picker.Get_CTID();
    };
}

ROvud_Specs_form::ROvud_Specs_form(Database &db, Session &session, QWidget *parent) : ShopListForm(db, session, specsSpec(), texts(), parent)
{
    setObjectName(QStringLiteral("ROvud_Specs_form"));
    setProperty("formClass", QStringLiteral("ROvud_Specs_form"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_new->setToolTip(QStringLiteral("Δημιουργία Νέας Εγγραφής"));
    m_store->setToolTip(QStringLiteral("Αποθήκευση Αλλαγών ενεργής καρτέλας"));
    m_delete->setToolTip(QStringLiteral("Διαγραφή επιλεγμένου"));
    // The base slot is taken off the button so that a click runs this class's deleteRow alone.
    // That one calls the base delete itself, and with both connected one click would ask twice.
    disconnect(m_delete, &QPushButton::clicked, this, &ReferenceListForm::deleteRow);
    connect(m_delete, &QPushButton::clicked, this, &ROvud_Specs_form::deleteRow);
    QPushButton *refresh = m_bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Ανανέωση"));
    refresh->setToolTip(QStringLiteral("Ανανέωση της καρτέλας"));
    connect(refresh, &QPushButton::clicked, this, &ReferenceListForm::reload);
    popupOnRightButton();
    resize(900, 480);
    reload();
}

// Pairs each category id with its title for the sp_ctID column: the id remains the cell's value
// and the title is what the user reads.
void ROvud_Specs_form::refreshLookups()
{
    LookupItems items;
    for (const auto &[id, title] : eshop::specCategories(m_db))
        items << qMakePair(QVariant(id), title);
    m_lookups->setItems(QStringLiteral("sp_ctID"), items);
}

// The base handles the result first. A result of -1 stands for a specification that still has
// products linked to it, and gets its own message.
void ROvud_Specs_form::afterDelete(int result)
{
    ReferenceListForm::afterDelete(result);
    if (result == -1)
        ShowMessageBox(m_texts.caption, QStringLiteral("Η διαγραφή δεν μπορεί να ολοκληρωθεί γιατί υπάρχουν προϊόντα συνδεδεμένα."), QString(), false, false,
                       true, QStringLiteral("Error"));
}

void ROvud_Specs_form::deleteRow()
{
    // The list is read again after the delete: an edit not stored yet is stored first (as
    // leaving its row would), or nothing is deleted.
    if (m_table->hasChanges()) {
        const int focused = m_grid->focusedRow();
        // The id is kept because storing reads the list again through afterStore, and a changed
        // spSort can move the row: id 17 at row 2 may come back at row 0. A new row, or no focus,
        // gives 0, which matches no row below.
        const qint64 id = focused >= 0 && !m_table->isNew(focused) ? m_table->id(focused) : 0;
        if (!storeRows())
            return;
        int row = -1;
        for (int r = 0; r < m_table->rowCount() && row < 0; ++r)
            if (id > 0 && m_table->id(r) == id)
                row = r;
        if (row < 0)
            return; // the focused row was a new one: nothing stored yet to delete
        // The base delete works on the focused row, so the focus has to be back on the remembered
        // id before it is called.
        m_grid->setFocusedRow(row);
    }
    ReferenceListForm::deleteRow();
    reload();
}

QMenu *ROvud_Specs_form::popup()
{
    if (m_grid->focusedRow() < 0)
        return nullptr;
    if (!m_menu) {
        m_menu = new QMenu(this);
        QAction *category = m_menu->addAction(QStringLiteral("Ορισμός Κατηγορίας Ecom"));
        category->setObjectName(QStringLiteral("SetCt_id"));
        category->setEnabled(m_rights.Security_Store);
        connect(category, &QAction::triggered, this, &ROvud_Specs_form::setCategory);
        const eshop::CaptionField &title = eshop::specCaptionPages().fields.first();
        QAction *page = m_menu->addAction(title.caption);
        page->setObjectName(title.action);
        connect(page, &QAction::triggered, this, &ROvud_Specs_form::openTitlePage);
    }
    // The menu is built once and reused, but whether the focused row is stored changes from call
    // to call, so this state is set each time. It relies on the title page being the last action
    // added.
    m_menu->actions().last()->setEnabled(focusedStored());
    return m_menu;
}

// The row is taken before the picker opens, and a result of 0 leaves its category as it was; the
// picker cannot be used to clear one.
void ROvud_Specs_form::setCategory()
{
    const int row = m_grid->focusedRow();
    if (row < 0 || !pickCategory)
        return;
    const qint64 picked = pickCategory();
    if (picked > 0)
        m_table->setValue(row, QStringLiteral("sp_ctID"), picked);
}

void ROvud_Specs_form::openTitlePage() { openPage(eshop::specCaptionPages(), eshop::specCaptionPages().fields.first().field); }

KOVIRA_REGISTER_FORM(ROvud_Specs_form);

} // namespace kovira
