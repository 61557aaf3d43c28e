/*
 * Shows the import cost folders in a grid and ties the new, view, edit and delete actions to it.
 * The base form gets the columns, the numbering kind and the action list through its constructor,
 * while this class supplies the handlers. New, view and edit go through one opener that places a
 * folder window in the same area and then loads the folder. Delete works from the focused row,
 * calls the delete procedure itself and reloads the list once that succeeds.
 */
#include "finance/ui/TBuysCostFolder_View_form.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "finance/ui/FinanceFormParts.h"
#include "database/DbError.h"
#include "finance/procedures/CostFolders.h"
#include "finance/ui/TBuysCostFolder_Create_Form.h"
#include "reference/procedures/DocumentNumbering.h"

#include <QComboBox>
#include <QFormLayout>
#include <QMenu>
#include <QPushButton>

namespace kovira {

namespace {

// Field names here must match the columns of the list's result, and deleteFolder looks up
// CostFolder_isClosed by the same name.
QList<GridColumn> folderColumns()
{
    auto c = [](const char *field, const char *caption, ColumnType type = ColumnType::Text) {
        return GridColumn(QString::fromLatin1(field), QString::fromUtf8(caption), type);
    };
    // Builds a column that is carried in the grid without being shown, so it gets an empty
    // caption.
    auto hidden = [](const char *field) {
        GridColumn g(QString::fromLatin1(field), QString(), ColumnType::Integer);
        g.visible = false;
        return g;
    };
    return {hidden("CostFolder_id"),
            c("CostFolder_Date", "Ημερομηνία", ColumnType::Date),
            c("Parastatiko", "Παραστατικό"),
            c("AC1_Account_Code", "Κωδ. Γεν λογιστικής"),
            c("Storage_Title", "Αποθ. χώρος"),
            c("CostFolder_isClosed", "Κλείσιμο", ColumnType::Integer),
            c("AC2_CloseAccount_Code", "Κλείσιμο Κωδ. Γεν λογιστικής"),
            c("CostFolder_CloseDate", "Κλείσιμο Ημ/νία", ColumnType::Date),
            c("Security_User_username", "Χρήστης"),
            c("CostFolder_RealDate", "Πραγμ. Ημ/νία", ColumnType::DateTime),
            hidden("CostFolder_number")};
}

} // namespace

// Needs the data module and a current session to exist already, since both are dereferenced before
// the body runs.
TBuysCostFolder_View_form::TBuysCostFolder_View_form(QWidget *parent)
    : TBuysCostFolder_View_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TBuysCostFolder_View_form::TBuysCostFolder_View_form(Database &db, Session &session, QWidget *parent)
    : HeaderManagerForm(db, session,
                 {QStringLiteral("TBuysCostFolder_View_form"), QStringLiteral("BuysCostFolder_View_form"), QStringLiteral(" Φάκελοι εισαγωγών"),
                  QStringLiteral("Διαχείρηση Φακέλων κοστολόγησης"), QStringLiteral("Φακέλων κοστολόγησης")},
                        folderColumns(), reference::CostFolders, QStringLiteral("CostFolder_VoucherCode_id"), QStringLiteral("CostsFolders_grid"),
                        {
                         {QStringLiteral("Νέο Άρθρο"), "add_new", [this] { newFolder(); }},
                         {QStringLiteral("Προβολή Φακέλου"), "ShowTransaction", [this] { showFolder(); }},
                         {QStringLiteral("Επεξεργασία Φακέλου"), "Edit_btn", [this] { editFolder(); }},
                         {QStringLiteral("Διαγραφή Φακέλου"), "delete_btn", [this] { deleteFolder(); }}},
                        parent)
{
}

// "Καθαρισμός Κριτηρίων" keeps the code filter, and the storage when storages are locked.
void TBuysCostFolder_View_form::resetOwn()
{
    // Either flag at 1 keeps the storage filter; an invalid QVariant clears it only when neither
    // is set.
    if (m_session.LockStorages != 1 && m_session.LockStoragesForReport != 1)
        setStorageId(QVariant());
}


TBuysCostFolder_Create_Form *TBuysCostFolder_View_form::openFolder(qint64 id, bool view)
{
    // The new window is placed first and the folder loaded last, so when view is set the panel is
    // already view-only before the data arrives. An id of 0 stands for a new folder, as newFolder
    // passes it.
    auto *form = new TBuysCostFolder_Create_Form(m_db, m_session);
    FormWindows::showInArea(form, this);
    if (view)
        finance::parts::viewOnly(form, form->mainPanel());
    form->Set_CostFolder_id(int(id));
    return form;
}

TBuysCostFolder_Create_Form *TBuysCostFolder_View_form::newFolder() { return openFolder(0, false); }

TBuysCostFolder_Create_Form *TBuysCostFolder_View_form::showFolder()
{
    // With no usable row focused the id is not positive, and the caller gets a null pointer
    // instead of a window.
    const qint64 id = focusedId();
    return id > 0 ? openFolder(id, true) : nullptr;
}

TBuysCostFolder_Create_Form *TBuysCostFolder_View_form::editFolder()
{
    const qint64 id = focusedId();
    return id > 0 ? openFolder(id, false) : nullptr;
}

void TBuysCostFolder_View_form::deleteFolder()
{
    const int row = grid()->focusedRow();
    if (row < 0)
        return;
    // The closed flag comes from the rows already loaded, so a closed folder is turned away
    // without a question or a database call.
    if (results().value(row, results().columnIndex(QStringLiteral("CostFolder_isClosed"))).toInt() == 1) {
        tell(QStringLiteral("Ο φάκελος έχει κλεισει και δεν μπορείτε να τον διαγράψετε."));
        return;
    }
    if (!ask(QStringLiteral("Ο φάκελος κοστολόγησης πρόκειται να διαγραφεί. Συνέχεια ;")))
        return;
    try {
        const ProcResult r = proc::CostFolder_Delete(m_db, {.User_id = m_session.User_ID, .CostFolder_id = focusedId()});
        // The procedure reports success as 1; for other values its own @ErrorMessage is shown and
        // the list stays as it was.
        if (r.returnValue != 1) {
            tell(r.outputs.value(QStringLiteral("@ErrorMessage")).toString());
            return;
        }
    } catch (const DbError &e) {
        tell(e.message());
        return;
    }
    tell(QStringLiteral("Η διαγραφή ολοκληρώθηκε."));
    refresh_btnClick();
}

KOVIRA_REGISTER_FORM(TBuysCostFolder_View_form);

} // namespace kovira
