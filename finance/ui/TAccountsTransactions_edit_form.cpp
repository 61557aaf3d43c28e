/*
 * Shows the general ledger's accounting entries in a grid and lets the user add, view, change or
 * delete one. HeaderManagerForm supplies the window and the list; the code here hands it the
 * columns, the document kind and the four actions. Adding, viewing and editing all pass through
 * openEntry, which shows an entry window and then gives it the id, while deleting calls a
 * procedure and reloads the list only after success. The three opening methods return the window,
 * so a caller can go on working with it.
 */
#include "finance/ui/TAccountsTransactions_edit_form.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "finance/ui/FinanceFormParts.h"
#include "database/DbError.h"
#include "finance/procedures/LedgerEntries.h"
#include "finance/ui/TDirectAccountTransaction_form.h"
#include "reference/procedures/DocumentNumbering.h"

#include <QComboBox>
#include <QFormLayout>
#include <QMenu>
#include <QPushButton>

namespace kovira {

namespace {

QList<GridColumn> headerColumns()
{
    // Text is the default type, and a Money column also gets a sum, so debit and credit are
    // totalled without further code.
    auto c = [](const char *field, const char *caption, ColumnType type = ColumnType::Text) {
        GridColumn g(QString::fromLatin1(field), QString::fromUtf8(caption), type);
        if (type == ColumnType::Money)
            g.summary = SummaryKind::Sum;
        return g;
    };
    GridColumn id(QStringLiteral("AccountHeader_id"), QString(), ColumnType::Integer);
    id.visible = false;
    // Has no caption and stays hidden; deleteEntry looks up the same field name in the results to
    // decide whether the entry may go.
    GridColumn journal(QStringLiteral("AccountHeader_NumberForCalendar"), QString(), ColumnType::Integer);
    journal.visible = false;
    return {id,
            c("AccountHeader_Date", "Ημερομηνία", ColumnType::Date),
            c("Parastatiko", "Παραστατικό"),
            c("vouchercode_description", "Παραστατικό"),
            c("AccountHeader_Xrewsh", "Χρέωση", ColumnType::Money),
            c("AccountHeader_Pistwsh", "Πίστωση", ColumnType::Money),
            c("AccountHeader_Number", "Αριθμός", ColumnType::Integer),
            c("AccountHeader_isCalculated", "Υπολογισμός", ColumnType::Integer),
            c("AccountHeader_Title", "Αιτιολογία"),
            c("AccountHeader_RealDate", "Πραγμ. Ημερομηνία", ColumnType::DateTime),
            c("storage_title", "Αποθ. Χώρος"),
            c("Security_User_username", "Χρήστης"),
            journal};
}

} // namespace

TAccountsTransactions_edit_form::TAccountsTransactions_edit_form(QWidget *parent)
    : TAccountsTransactions_edit_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// The handlers capture this while the base class is still being constructed, so the base may store
// them but must not call them before construction is over.
TAccountsTransactions_edit_form::TAccountsTransactions_edit_form(Database &db, Session &session, QWidget *parent)
    : HeaderManagerForm(db, session,
                 {QStringLiteral("TAccountsTransactions_edit_form"), QStringLiteral("AccountsTransactions_edit_form"),
                  QStringLiteral(" Διαχείριση Άρθρων Λογιστκής"), QStringLiteral("Διαχείρηση Άρθρων"), QStringLiteral("Λογιστικης")},
                        headerColumns(), reference::GeneralLedger, QStringLiteral("AccountHeader_VoucherCode_id"), QStringLiteral("AccountsHeaders_grid"),
                        {
                         {QStringLiteral("Νέο Άρθρο"), "add_new", [this] { newEntry(); }},
                         {QStringLiteral("Προβολή Άρθρου"), "ShowTransaction", [this] { showEntry(); }},
                         {QStringLiteral("Επεξεργασία Άρθρου"), "Edit_btn", [this] { editEntry(); }},
                         {QStringLiteral("Διαγραφή Άρθρου"), "delete_btn", [this] { deleteEntry(); }}},
                        parent)
{
}


// Id 0 stands for a new entry and is passed on like any other. The id is set last, once the window
// is in place and, for viewing, already restricted.
TDirectAccountTransaction_form *TAccountsTransactions_edit_form::openEntry(qint64 id, bool view)
{
    auto *form = new TDirectAccountTransaction_form(m_db, m_session);
    FormWindows::showInArea(form, this);
    if (view)
        finance::parts::viewOnly(form, form->mainPanel());
    form->Set_AccountHeader_id(int(id));
    return form;
}

TDirectAccountTransaction_form *TAccountsTransactions_edit_form::newEntry() { return openEntry(0, false); }

// Returns null and opens nothing when no row with a positive id is focused; callers must allow for
// that.
TDirectAccountTransaction_form *TAccountsTransactions_edit_form::showEntry()
{
    const qint64 id = focusedId();
    return id > 0 ? openEntry(id, true) : nullptr;
}

TDirectAccountTransaction_form *TAccountsTransactions_edit_form::editEntry()
{
    const qint64 id = focusedId();
    return id > 0 ? openEntry(id, false) : nullptr;
}

// The journal number is checked before the question, so the user is not asked about an entry that
// must stay. A number such as 57 stops here; an empty value converts to 0 and goes on.
void TAccountsTransactions_edit_form::deleteEntry()
{
    const int row = grid()->focusedRow();
    if (row < 0)
        return;
    if (results().value(row, results().columnIndex(QStringLiteral("AccountHeader_NumberForCalendar"))).toLongLong() > 0) {
        tell(QStringLiteral("Το άρθρο έχει πάρει αριθμό ημερολογίου και δεν μπορείτε να τον διαγράψετε."));
        return;
    }
    if (!ask(QStringLiteral("Το επιλεγμένο άρθρο πρόκειται να διαγραφεί. Συνέχεια ;")))
        return;
    try {
        // Only a return value of 1 counts as deleted. Any other brings its reason in
        // @ErrorMessage, and a database failure arrives as DbError; both leave before the refresh,
        // so the list stays as it was.
        const ProcResult r = proc::AccountHeader_Delete(m_db, {.User_id = m_session.User_ID, .AccountHeader_id = focusedId()});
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

KOVIRA_REGISTER_FORM(TAccountsTransactions_edit_form);

} // namespace kovira
