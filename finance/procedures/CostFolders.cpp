/*
 * Stores, closes, reopens, deletes and lists cost folders, which gather purchase documents and
 * expenses to spread the expenses over the purchased lines. A folder is stored first;
 * CostFolder_Close then works from the stored rows, creates a costing document and fills its
 * temporary lines with the purchase lines multiplied by the factor. The folder counts as closed
 * only after CostFolder_SetClosed has recorded that document's static id, which
 * CostFolder_CancelClose later uses to cancel and delete it. Folders are looked up through the
 * acting user's company, and refusals carry a negative code with a Greek message.
 */
#include "finance/procedures/CostFolders.h"

#include "core/model/criteria/Conditions.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "documents/procedures/copy/CopyProcedures.h"
#include "documents/procedures/posting/PostingColumns.h"
#include "documents/procedures/posting/VoucherCancel.h"
#include "finance/procedures/CostFolderRules.h"
#include "finance/procedures/Refusal.h"
#include "reference/procedures/DocumentNumbering.h"
#include "reference/procedures/ReferenceScope.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

using namespace kovira;
using namespace kovira::finance;

namespace {

// The literals hold Greek text in UTF-8, hence fromUtf8. Taking a plain pointer also lets it
// convert the table and column names handed to deleteMissing.
QString s(const char *text) { return QString::fromUtf8(text); }

// Shared by the procedures that look a folder up; each pairs it with its own return code, such as
// -5 in CostFolder_Store and -6 in CostFolder_Close.
QString notFound() { return s("Ο φάκελος κοστολόγησης δεν βρέθηκε."); }

// A folder as the procedures check it; `found` only inside the acting user's company.
struct Folder {
    bool found = false;
    // `staticId` is the static id of the costing document: 0 from the insert until
    // CostFolder_SetClosed writes it, and 0 again after CostFolder_CancelClose.
    qint64 code = 0, storage = 0, staticId = 0;
    bool closed = false;
};

// The company is reached through the folder's document code, as the query takes it from
// VouchersCodes. A folder of another company therefore looks exactly like one that does not exist,
// and the caller answers both with the same message.
Folder readFolder(ProcContext &ctx, qint64 id, qint64 company)
{
    Folder f;
    QSqlQuery &q = ctx.exec(s("SELECT f.CostFolder_VoucherCode_id, f.CostFolder_ShopStorage_id, f.CostFolder_Voucher_StaticID, f.CostFolder_isClosed"
                              " FROM CostsFolders f JOIN VouchersCodes c ON c.vouchercode_id = f.CostFolder_VoucherCode_id"
                              " WHERE f.CostFolder_id = :f AND c.vouchercode_company_id = :co"),
                            {{s("f"), id}, {s("co"), company}});
    if (!q.next())
        return f;
    f.found = true;
    f.code = q.value(0).toLongLong();
    f.storage = q.value(1).toLongLong();
    f.staticId = q.value(2).toLongLong();
    // A NULL flag converts to 0 and so reads as open.
    f.closed = q.value(3).toInt() == 1;
    return f;
}

bool accountExists(ProcContext &ctx, qint64 account)
{
    return ctx.scalar(s("SELECT COUNT(*) FROM Accounts WHERE Account_id = :a"), {{s("a"), account}}).toLongLong() > 0;
}

// An id of 0 or below becomes a null variant, so the column gets NULL rather than a 0 that points
// at no account.
QVariant optionalId(qint64 id) { return id > 0 ? QVariant(id) : QVariant(); }
QVariant optionalDate(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }
// Written as text with four decimals, such as 12.5000, so the amount never passes through a
// double. An empty amount, for instance an expense's VAT, is stored as NULL.
QVariant money(const std::optional<Money> &m) { return m ? QVariant(m->toString(4)) : QVariant(); }

// The stored rows of a folder that are not in `kept` are deleted.
void deleteMissing(ProcContext &ctx, const char *table, const char *key, const char *folderColumn, qint64 folder, const QSet<qint64> &kept)
{
    // Table and column names cannot be bound as parameters, so they are put into the text; they
    // must stay literals from this code. Only the folder id is bound.
    const ResultSet stored = ctx.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :f").arg(s(key), s(table), s(folderColumn)), {{s("f"), folder}});
    for (const QVariantList &row : stored.rows)
        if (!kept.contains(row.at(0).toLongLong()))
            ctx.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(s(table), s(key)), {{s("id"), row.at(0)}});
}

// Updates a row of the folder when it has one, else inserts it; the row's id.
qint64 writeRow(ProcContext &ctx, qint64 id, const QString &update, const QString &insert, Binds binds)
{
    // The update's WHERE names both the row and the folder. If row 7 belongs to folder 3 while
    // folder 5 is being stored, no row is affected, and the data goes in as a new row of folder 5
    // instead of changing folder 3. The same happens when the row has been deleted in the
    // meantime.
    if (id > 0) {
        // The id is added to a copy, because the insert below has no :id placeholder and must get
        // the binds without it.
        Binds b = binds;
        b.add(s("id"), id);
        if (ctx.exec(update, b).numRowsAffected() > 0)
            return id;
    }
    return ctx.scalar(insert, binds).toLongLong();
}

void storeRows(ProcContext &ctx, qint64 folder, const QList<FolderPurchase> &purchases, const QList<FolderExpense> &expenses)
{
    // Collects the id of each row written, inserted ones included. deleteMissing runs after the
    // writes and would otherwise remove the new rows at once. With no rows passed the set is empty
    // and all stored rows of the folder go.
    QSet<qint64> kept;
    for (const FolderPurchase &p : purchases)
        kept << writeRow(ctx, p.id,
                         s("UPDATE CostsFolders2Cost SET CostFolder2Cost_Voucher_StaticID = :st, CostFolder2Cost_Voucher_Date = :d,"
                           " CostFolder2Cost_Parastatiko = :p, CostFolder2Cost_Supplier = :su, CostFolder2Cost_NetValue = :n,"
                           " CostFolder2Cost_CurrencyNetValue = :cn WHERE CostFolder2Cost_id = :id AND CostFolder2Cost_CostFolder_id = :f"),
                         s("INSERT INTO CostsFolders2Cost (CostFolder2Cost_CostFolder_id, CostFolder2Cost_Voucher_StaticID, CostFolder2Cost_Voucher_Date,"
                           " CostFolder2Cost_Parastatiko, CostFolder2Cost_Supplier, CostFolder2Cost_NetValue, CostFolder2Cost_CurrencyNetValue)"
                           " VALUES (:f, :st, :d, :p, :su, :n, :cn) RETURNING CostFolder2Cost_id"),
                         {{s("f"), folder},
                          {s("st"), p.staticId},
                          {s("d"), p.date},
                          {s("p"), p.parastatiko},
                          {s("su"), p.supplier},
                          {s("n"), money(p.net)},
                          {s("cn"), money(p.currencyNet)}});
    deleteMissing(ctx, "CostsFolders2Cost", "CostFolder2Cost_id", "CostFolder2Cost_CostFolder_id", folder, kept);
    // The ids of the two tables are independent, so purchase ids must not protect expense rows
    // that happen to have the same number.
    kept.clear();
    for (const FolderExpense &e : expenses)
        kept << writeRow(ctx, e.id,
                         s("UPDATE CostsFoldersExpenses SET CostFolderExpense_Title = :t, CostFolderExpense_Date = :d,"
                           " CostFolderExpense_CostFolderExpenseCategory_id = :c, CostFolderExpense_NetValue = :n, CostFolderExpense_VatValue = :v"
                           " WHERE CostFolderExpense_id = :id AND CostFolderExpense_CostFolder_id = :f"),
                         s("INSERT INTO CostsFoldersExpenses (CostFolderExpense_CostFolder_id, CostFolderExpense_Title, CostFolderExpense_Date,"
                           " CostFolderExpense_CostFolderExpenseCategory_id, CostFolderExpense_NetValue, CostFolderExpense_VatValue)"
                           " VALUES (:f, :t, :d, :c, :n, :v) RETURNING CostFolderExpense_id"),
                         {{s("f"), folder}, {s("t"), e.title}, {s("d"), e.date}, {s("c"), e.categoryId}, {s("n"), money(e.net)}, {s("v"), money(e.vat)}});
    deleteMissing(ctx, "CostsFoldersExpenses", "CostFolderExpense_id", "CostFolderExpense_CostFolder_id", folder, kept);
}

// The rows' documents must be the company's, their categories must exist.
QString unknownReference(ProcContext &ctx, qint64 company, const QList<FolderPurchase> &purchases, const QList<FolderExpense> &expenses)
{
    // Stops at the first unknown reference and returns its message; an empty string means
    // everything was found. Purchases are checked against the company, categories by id alone.
    for (const FolderPurchase &p : purchases)
        if (ctx.scalar(s("SELECT COUNT(*) FROM Vouchers WHERE Voucher_StaticID = :st AND Voucher_Company_ID = :co"), {{s("st"), p.staticId}, {s("co"), company}})
                .toLongLong()
            == 0)
            return s("Το παραστατικό %1 δεν βρέθηκε.").arg(p.parastatiko);
    for (const FolderExpense &e : expenses)
        if (ctx.scalar(s("SELECT COUNT(*) FROM CostsFoldersExpensesCategories WHERE CostFolderExpenseCategory_id = :c"), {{s("c"), e.categoryId}})
                .toLongLong()
            == 0)
            return s("Η κατηγορία εξόδων του «%1» δεν βρέθηκε.").arg(e.title);
    return QString();
}

} // namespace

// Creates a folder (@CostFolder_id 0) or updates one, and makes its rows equal to the lists
// passed. All refusals come before the first write. -1 stands both for a code of the wrong type
// and for missing header data, -2 for an unknown account, document or category, -3 for a bad
// amount, -5 for an unknown folder.
KOVIRA_DEFINE_PROCEDURE(CostFolder_Store, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    qint64 folder = ctx.integer(s("@CostFolder_id"));
    qint64 code = ctx.integer(s("@VoucherCode_id"));
    qint64 storage = ctx.integer(s("@ShopStorage_id"));
    if (folder > 0) {
        // A stored folder keeps its code, storage and number.
        const Folder f = readFolder(ctx, folder, company);
        if (!f.found)
            return refuseWith(ctx, -5, notFound());
        // From here on the stored values count, whatever the caller passed for them. The type
        // check of the other branch is for new folders only.
        code = f.code;
        storage = f.storage;
    } else if (code > 0
               && ctx.scalar(s("SELECT vouchercode_Type FROM VouchersCodes WHERE vouchercode_id = :c"), {{s("c"), code}}).toInt() != reference::CostFolders) {
        // A code of 0 or below does not reach this point; the completeness check further down
        // refuses it, also with -1.
        return refuseWith(ctx, -1, s("Ο κωδικός παραστατικού δεν είναι κωδικός φακέλων κοστολόγησης."));
    }
    // Two flags, since each conversion overwrites its own. One bad amount refuses the whole
    // folder, before incomplete rows are dropped, so a mistyped value is reported and not silently
    // lost with its row.
    bool purchasesOk = false, expensesOk = false;
    QList<FolderPurchase> purchases = purchasesFromVariant(ctx.param(s("@Purchases")).toList(), &purchasesOk);
    QList<FolderExpense> expenses = expensesFromVariant(ctx.param(s("@Expenses")).toList(), &expensesOk);
    if (!purchasesOk || !expensesOk)
        return refuseWith(ctx, -3, s("Ένα ποσό του φακέλου δεν είναι αριθμός."));
    // Called for its side effect of dropping incomplete rows; the sums are not needed here. It has
    // to come before the reference check, which would refuse a blank row for its document id 0. A
    // stored row that has become incomplete is left out as well, and storeRows then deletes it.
    calcDetails(purchases, expenses);

    const QDate date = ctx.date(s("@CostFolder_Date"));
    const qint64 account = ctx.integer(s("@CostFolder_Account_id"));
    const qint64 closeAccount = ctx.integer(s("@CostFolder_CloseAccount_id"));
    if (code <= 0 || storage <= 0 || !date.isValid() || account <= 0)
        return refuseWith(ctx, -1, s("Ελλιπή στοιχεία, η καταχώρηση δεν θα εκτελεστεί."));
    // The closing account is optional at this stage and is looked up only when one is given.
    if (!accountExists(ctx, account) || (closeAccount > 0 && !accountExists(ctx, closeAccount)))
        return refuseWith(ctx, -2, s("Ο λογαριασμός γενικής λογιστικής δεν βρέθηκε."));
    if (const QString unknown = unknownReference(ctx, company, purchases, expenses); !unknown.isEmpty())
        return refuseWith(ctx, -2, unknown);

    // The values both branches write. The update adds only the folder id to them, the insert adds
    // the code, storage, number, user and creation time that later stores leave alone.
    Binds header{{s("d"), date},
                 {s("t"), ctx.text(s("@CostFolder_Title"))},
                 {s("a"), account},
                 {s("ca"), optionalId(closeAccount)},
                 {s("cd"), optionalDate(ctx.date(s("@CostFolder_CloseDate")))}};
    if (folder > 0) {
        header.add(s("f"), folder);
        ctx.exec(s("UPDATE CostsFolders SET CostFolder_Date = :d, CostFolder_Title = :t, CostFolder_Account_id = :a, CostFolder_CloseAccount_id = :ca,"
                   " CostFolder_CloseDate = :cd WHERE CostFolder_id = :f"),
                 header);
        // The number is read back from the table, so the caller gets the one assigned at creation.
        ctx.setOutput(s("@CostFolder_number"), ctx.scalar(s("SELECT CostFolder_number FROM CostsFolders WHERE CostFolder_id = :f"), {{s("f"), folder}}));
    } else {
        // Numbering works with the shop, while the folder knows only its storage, so the shop is
        // looked up first.
        const qint64 shop = ctx.scalar(s("SELECT storage_shop_id FROM ShopsStorages WHERE storage_ID = :s"), {{s("s"), storage}}).toLongLong();
        // Taken only after every check has passed, so none of the refusals above draws a number.
        const std::optional<qint64> number = reference::takeVoucherNumber(ctx, company, user, code, shop);
        // The code below dereferences the number without another test and relies on fail() leaving
        // the procedure.
        if (!number)
            ctx.fail(s("Ο κωδικός παραστατικού δεν δίνει αριθμό."));
        header.add(s("vc"), code);
        header.add(s("st"), storage);
        header.add(s("n"), *number);
        header.add(s("u"), user);
        header.add(s("rd"), QDateTime::currentDateTime());
        // A new folder starts open and without a costing document: both the closed flag and the
        // static id are 0.
        folder = ctx.scalar(s("INSERT INTO CostsFolders (CostFolder_VoucherCode_id, CostFolder_number, CostFolder_ShopStorage_id, CostFolder_Date,"
                              " CostFolder_RealDate, CostFolder_User_id, CostFolder_Title, CostFolder_Account_id, CostFolder_CloseAccount_id,"
                              " CostFolder_CloseDate, CostFolder_isClosed, CostFolder_Voucher_StaticID)"
                              " VALUES (:vc, :n, :st, :d, :rd, :u, :t, :a, :ca, :cd, 0, 0) RETURNING CostFolder_id"),
                            header)
                     .toLongLong();
        ctx.setOutput(s("@CostFolder_number"), *number);
    }
    // Must follow the insert, because the rows of a new folder need the id it returned.
    storeRows(ctx, folder, purchases, expenses);
    ctx.setOutput(s("@NewCostFolder_id"), folder);
    return 1;
});

// Deletes an open folder with its rows. A closed one has a costing document attached and is
// refused with -2; it has to be reopened through CostFolder_CancelClose first.
KOVIRA_DEFINE_PROCEDURE(CostFolder_Delete, true, [](ProcContext &ctx) {
    const qint64 folder = ctx.integer(s("@CostFolder_id"));
    const Folder f = readFolder(ctx, folder, reference::userCompany(ctx, ctx.integer(s("@User_id"))));
    if (!f.found)
        return refuseWith(ctx, -1, notFound());
    if (f.closed)
        return refuseWith(ctx, -2, s("Ο φάκελος έχει κλείσει και δεν μπορείτε να τον διαγράψετε."));
    const Binds b{{s("f"), folder}};
    // The rows go before the header they refer to.
    ctx.exec(s("DELETE FROM CostsFolders2Cost WHERE CostFolder2Cost_CostFolder_id = :f"), b);
    ctx.exec(s("DELETE FROM CostsFoldersExpenses WHERE CostFolderExpense_CostFolder_id = :f"), b);
    ctx.exec(s("DELETE FROM CostsFolders WHERE CostFolder_id = :f"), b);
    return 1;
});

// Prepares the closing: checks the folder, saves the closing date and account, creates the costing
// document and fills its temporary lines. It does not set the closed flag; that is left to
// CostFolder_SetClosed, which needs the document's static id. -2 stands both for a missing costing
// code and for an unknown closing account, so only the message tells them apart.
KOVIRA_DEFINE_PROCEDURE(CostFolder_Close, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const qint64 folder = ctx.integer(s("@CostFolder_id"));
    const Folder f = readFolder(ctx, folder, company);
    if (!f.found)
        return refuseWith(ctx, -6, notFound());
    if (f.closed)
        return refuseWith(ctx, -1, s("Ο φάκελος έχει κλείσει."));
    // The folder's own document code names the code its costing document is created with.
    // CostFolder_SetClosed compares the document against this same setting.
    const qint64 costCode = ctx.scalar(s("SELECT VoucherCode_CostFolderVoucherCode_id FROM VouchersCodes WHERE vouchercode_id = :c"), {{s("c"), f.code}})
                                .toLongLong();
    if (costCode <= 0)
        return refuseWith(ctx, -2, s("Δεν έχετε ορίσει τύπο παραστατικού κοστολόγησης."));
    const QDate closeDate = ctx.date(s("@CostFolder_CloseDate"));
    if (!closeDate.isValid())
        return refuseWith(ctx, -3, s("Επιλεξτε ημερομηνία κλεισίματος."));
    const qint64 closeAccount = ctx.integer(s("@CostFolder_CloseAccount_id"));
    if (closeAccount > 0 && !accountExists(ctx, closeAccount))
        return refuseWith(ctx, -2, s("Ο λογαριασμός γενικής λογιστικής δεν βρέθηκε."));
    // Only the query for the parties takes these binds; the later ones have no company placeholder
    // and bind the folder alone.
    const Binds byFolder{{s("f"), folder}, {s("co"), company}};
    // Only the stored rows count: a folder is stored before it is closed.
    const ResultSet parties = ctx.select(s("SELECT DISTINCT v.voucher_Customer_ID FROM CostsFolders2Cost r"
                                           " JOIN Vouchers v ON v.Voucher_StaticID = r.CostFolder2Cost_Voucher_StaticID AND v.Voucher_Company_ID = :co"
                                           " AND COALESCE(v.Voucher_Canceled, 0) = 0 WHERE r.CostFolder2Cost_CostFolder_id = :f"),
                                         byFolder);
    // The new document is made out to a single party, so exactly one must remain. No row at all,
    // as in a folder without purchases or with only cancelled ones, and a party id of 0 or NULL
    // are refused here too.
    if (parties.rowCount() != 1 || parties.rows.at(0).at(0).toLongLong() <= 0)
        return refuseWith(ctx, -4, s("Τα παραστατικά προς κοστολόγηση ανήκουν σε διαφορετικούς προμηθευτές."));
    // The expenses are summed in a subquery; joining the two tables would repeat each expense for
    // every purchase row. COALESCE turns the NULL sum of an empty table into 0.
    const ResultSet sums = ctx.select(s("SELECT COALESCE(SUM(CostFolder2Cost_NetValue), 0), COALESCE(SUM(CostFolder2Cost_CurrencyNetValue), 0),"
                                        " (SELECT COALESCE(SUM(CostFolderExpense_NetValue), 0) FROM CostsFoldersExpenses WHERE CostFolderExpense_CostFolder_id = :f)"
                                        " FROM CostsFolders2Cost WHERE CostFolder2Cost_CostFolder_id = :f"),
                                      {{s("f"), folder}});
    // The columns are net, currency net, expenses, but the factor takes currency net, expenses,
    // net, hence the indexes 1, 2, 0. With net 1000, currency net 1200 and expenses 150 the factor
    // is 1350 / 1000 = 1.35.
    const std::optional<CostFactor> factor = CostFactor::of(Money::fromVariant(sums.rows.at(0).at(1)), Money::fromVariant(sums.rows.at(0).at(2)),
                                                            Money::fromVariant(sums.rows.at(0).at(0)));
    // Tested before the first write, as there is no factor to multiply the lines by.
    if (!factor)
        return refuseWith(ctx, -5, s("Η καθαρή αξία των παραστατικών προς κοστολόγηση είναι μηδέν· ο συντελεστής δεν υπολογίζεται και ο φάκελος δεν κλείνει."));

    // Replaces what was stored for both fields; without a closing account the column becomes NULL.
    // The closed flag stays 0.
    ctx.exec(s("UPDATE CostsFolders SET CostFolder_CloseDate = :d, CostFolder_CloseAccount_id = :a WHERE CostFolder_id = :f"),
             {{s("d"), closeDate}, {s("a"), optionalId(closeAccount)}, {s("f"), folder}});
    // The document is dated at midnight of the closing day and uses the folder's storage. The
    // scratch key must be the same one the line copies below get, since the temporary lines are
    // filed under it.
    const ProcResult made = proc::Voucher_CreateForCustomer(ctx, {.Company_ID = company,
                                                                  .User_id = user,
                                                                  .Scratch_Key = ctx.text(s("@Scratch_Key")),
                                                                  .Customer_id = parties.rows.at(0).at(0).toLongLong(),
                                                                  .Type = 4,
                                                                  .voucher_date = QDateTime(closeDate, QTime(0, 0)),
                                                                  .Voucher_Vouchercode_ID = costCode,
                                                                  .ShopStorage_id = f.storage,
                                                                  .Voucher_ID = 0});
    const qint64 voucher = made.output(s("@Voucher_ID")).toLongLong();
    // Either sign means there is no document the lines could be attached to.
    if (made.rolledBack || voucher <= 0)
        return refuseWith(ctx, -7, s("Δεν ήταν δυνατή η δημιουργία του παραστατικού κοστολόγησης."));
    // Ordered by row id, so the documents' lines are added in the order of the folder's rows.
    const ResultSet rows = ctx.select(s("SELECT CostFolder2Cost_Voucher_StaticID FROM CostsFolders2Cost WHERE CostFolder2Cost_CostFolder_id = :f"
                                        " AND CostFolder2Cost_Voucher_StaticID > 0 ORDER BY CostFolder2Cost_id"),
                                      {{s("f"), folder}});
    // One call for each purchase document, all into the same new document and with the same
    // factor. Twelve decimals match the NUMERIC(30,12) it is cast to and keep large values exact:
    // 30000 × 4/3 gives 40000.0000, while a factor cut to 1.333333 would give 39999.9900.
    for (const QVariantList &row : rows.rows)
        proc::Voucher_CreateForCustomerAddDetailsTemp4CostFolder(ctx, {.User_id = user,
                                                                       .Scratch_Key = ctx.text(s("@Scratch_Key")),
                                                                       .NewVoucher_ID = voucher,
                                                                       .CostFolder2Cost_Voucher_StaticID = row.at(0).toLongLong(),
                                                                       .factor = factor->toString(12)});
    ctx.setOutput(s("@NewVoucher_ID"), voucher);
    // The caller gets six decimals; the lines were calculated with twelve.
    ctx.setOutput(s("@Factor"), factor->toString(6));
    return 1;
});

// Second half of the closing: ties the costing document to the folder and sets the closed flag. It
// expects the document to be in Vouchers already, as it is looked up there by static id.
KOVIRA_DEFINE_PROCEDURE(CostFolder_SetClosed, true, [](ProcContext &ctx) {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    const qint64 folder = ctx.integer(s("@CostFolder_id"));
    const Folder f = readFolder(ctx, folder, company);
    if (!f.found)
        return refuseWith(ctx, -6, notFound());
    if (f.closed)
        return refuseWith(ctx, -1, s("Ο φάκελος έχει κλείσει."));
    const qint64 staticId = ctx.integer(s("@Voucher_StaticID"));
    // The folder's code is joined by its bound id, and the document must carry the costing code
    // set there. A count of 0 thus covers an unknown document, one of another company, one of a
    // different code, and a folder code with no costing code.
    if (ctx.scalar(s("SELECT COUNT(*) FROM Vouchers v JOIN VouchersCodes c ON c.vouchercode_id = :c"
                     " WHERE v.Voucher_StaticID = :st AND v.Voucher_Company_ID = :co AND v.voucher_vouchercode_id = c.VoucherCode_CostFolderVoucherCode_id"),
                   {{s("c"), f.code}, {s("st"), staticId}, {s("co"), company}})
            .toLongLong()
        == 0)
        return refuseWith(ctx, -2, s("Το παραστατικό δεν είναι παραστατικό κοστολόγησης του φακέλου."));
    // Both columns change together: CostFolder_CancelClose finds the document to undo through the
    // static id written here.
    ctx.exec(s("UPDATE CostsFolders SET CostFolder_isClosed = 1, CostFolder_Voucher_StaticID = :st WHERE CostFolder_id = :f"),
             {{s("st"), staticId}, {s("f"), folder}});
    return 1;
});

// Reopens a closed folder: cancels its costing document, deletes it and only then clears the flag.
// The three steps belong together, so a failure in one of the first two returns before the folder
// is changed.
KOVIRA_DEFINE_PROCEDURE(CostFolder_CancelClose, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const qint64 folder = ctx.integer(s("@CostFolder_id"));
    const Folder f = readFolder(ctx, folder, company);
    if (!f.found)
        return refuseWith(ctx, -6, notFound());
    if (!f.closed)
        return refuseWith(ctx, -1, s("Ο φάκελος δεν έχει κλείσει."));
    // The %1 is filled with the name of the step that failed, so the user can pass it on.
    const QString failed = s("Παρουσιάστηκε σφάλμα στην διαγραφή του παραστατικού. [%1]\nΠαρακαλώ επικοινωνήστε με τον υπεύθυνο του συστήματος.");
    // The first version the engine gives in id order, of the company only.
    const qint64 voucher = ctx.scalar(s("SELECT MIN(Voucher_id) FROM Vouchers WHERE Voucher_StaticID = :st AND Voucher_Company_ID = :co"),
                                      {{s("st"), f.staticId}, {s("co"), company}})
                               .toLongLong();
    // Cancelling comes first and deleting second; any result other than 1 counts as a failure.
    if (proc::Voucher_Cancel(ctx, {.User_id = user, .Voucher_id = voucher}).returnValue != 1)
        return refuseWith(ctx, -2, failed.arg(s("VoucherCancel")));
    // A refused delete takes the cancellation back with it: the folder stays closed with
    // a document that is still valid.
    if (proc::Voucher_Delete(ctx, {.User_id = user, .Voucher_id = voucher}).returnValue != 1)
        return refuseWith(ctx, -3, failed.arg(s("VoucherDelete")));
    // The static id goes back to 0 along with the flag, so the folder no longer points at the
    // deleted document. The closing date and account keep their last values.
    ctx.exec(s("UPDATE CostsFolders SET CostFolder_isClosed = 0, CostFolder_Voucher_StaticID = 0 WHERE CostFolder_id = :f"), {{s("f"), folder}});
    return 1;
});

// The purchase lines are copied whole; their price, discount, net and final values are
// multiplied by the factor and rounded to four decimals. The entry form recalculates VAT
// and totals when it loads them.
KOVIRA_DEFINE_PROCEDURE(Voucher_CreateForCustomerAddDetailsTemp4CostFolder, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const qint64 target = ctx.integer(s("@NewVoucher_ID"));
    // Several versions can share a static id; the lowest id that is not cancelled is taken. When
    // there is none, MIN gives NULL, which converts to 0 and is refused below.
    const qint64 source = ctx.scalar(s("SELECT MIN(Voucher_id) FROM Vouchers WHERE Voucher_StaticID = :st AND Voucher_Company_ID = :co"
                                       " AND COALESCE(Voucher_Canceled, 0) = 0"),
                                     {{s("st"), ctx.integer(s("@CostFolder2Cost_Voucher_StaticID"))}, {s("co"), company}})
                              .toLongLong();
    // The target is checked as well, so lines are not added to a document of another company.
    if (source <= 0 || ctx.scalar(s("SELECT COUNT(*) FROM Vouchers WHERE Voucher_id = :v AND Voucher_Company_ID = :co"), {{s("v"), target}, {s("co"), company}})
                               .toLongLong()
                           == 0)
        return ctx.refuse(-1);
    // Accepts what CostFactor::toString produces, such as 1.350000000000 or -0.5. A decimal comma,
    // an exponent or an empty text does not match and ends the procedure before the database has
    // to cast it.
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (!decimal.match(ctx.text(s("@factor"))).hasMatch())
        ctx.fail(s("Ο συντελεστής κοστολόγησης δεν είναι αριθμός."));
    // The amounts to be scaled. The final price belongs with them but is not listed, since it is
    // left out of the column list and added by name in the statement.
    static const QStringList valued{s("voucherdetail_productprice"), s("voucherdetail_discountvalue"), s("voucherdetail_netvalue")};
    // Quantity and convertedQ are named at the front and therefore excluded from the list that
    // follows; a column named twice would make the insert fail.
    const QStringList columns = QStringList{s("voucherdetail_storage_id"), s("voucherdetail_quantity"), s("voucherdetail_convertedQ")}
                                + posting::lineColumnsWithout({"voucherdetail_quantity", "voucherdetail_finalPrice", "voucherdetail_convertedQ"});
    // Runs parallel to `columns`: one expression per column in the same order, because the insert
    // matches them by position. With factor 1.35 a price of 10 becomes 13.5000 while a quantity of
    // 2 stays 2; convertedQ starts at 0.
    QStringList values;
    for (const QString &c : columns) {
        if (c == QLatin1String("voucherdetail_convertedQ"))
            values << s("0");
        else if (valued.contains(c))
            values << QStringLiteral("ROUND(d.%1 * CAST(:f AS NUMERIC(30,12)), 4)").arg(c);
        else
            values << s("d.") + c;
    }
    // Copies and scales in one statement. Lines without a product are skipped. The rows are filed
    // under the target document, the user and the slot key, which keeps them apart from other
    // temporary lines.
    ctx.exec(QStringLiteral("INSERT INTO VouchersDetailsTemp (voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_session, %1, voucherdetail_finalPrice)"
                            " SELECT :t, :u, :k, %2, ROUND(d.voucherdetail_finalPrice * CAST(:f AS NUMERIC(30,12)), 4) FROM VouchersDetails d"
                            " WHERE d.voucherdetail_voucher_id = :src AND COALESCE(d.voucherdetail_product_id, 0) <> 0 ORDER BY d.VoucherDetail_id")
                 .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
             {{s("t"), target}, {s("u"), user}, {s("k"), posting::slotKey(ctx.text(s("@Scratch_Key")))}, {s("src"), source}, {s("f"), ctx.text(s("@factor"))}});
    return 1;
});

// Returns three result sets in a fixed order: the header, the purchase rows and the expense rows.
// The result is 1 for a folder of the user's company and 0 otherwise.
KOVIRA_DEFINE_PROCEDURE(CostFolder_Select, false, [](ProcContext &ctx) {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    const Binds b{{s("f"), ctx.integer(s("@CostFolder_id"))}, {s("co"), company}};
    // Versions of a document share its static id, so the subquery groups by it and keeps one text;
    // a plain join would repeat the header for each version. The text is the code and number, such
    // as AB-12, or empty while no costing document is set.
    ctx.returnRows(s("SELECT f.*, COALESCE(v.Parastatiko, '') AS VoucherFromStaticID FROM CostsFolders f"
                     " JOIN VouchersCodes c ON c.vouchercode_id = f.CostFolder_VoucherCode_id"
                     " LEFT JOIN (SELECT x.Voucher_StaticID, MIN(COALESCE(xc.vouchercode_shortcut, xc.vouchercode_code, '') || '-'"
                     " || CAST(x.voucher_number AS VARCHAR(12))) AS Parastatiko FROM Vouchers x"
                     " JOIN VouchersCodes xc ON xc.vouchercode_id = x.voucher_vouchercode_id WHERE x.Voucher_Company_ID = :co GROUP BY x.Voucher_StaticID) v"
                     " ON v.Voucher_StaticID = f.CostFolder_Voucher_StaticID AND f.CostFolder_Voucher_StaticID > 0"
                     " WHERE f.CostFolder_id = :f AND c.vouchercode_company_id = :co"),
                   b);
    // Asked separately because the row tables are read by folder id alone and would otherwise show
    // the rows of another company's folder.
    const bool found = ctx.select(s("SELECT 1 FROM CostsFolders f JOIN VouchersCodes c ON c.vouchercode_id = f.CostFolder_VoucherCode_id"
                                    " WHERE f.CostFolder_id = :f AND c.vouchercode_company_id = :co"),
                                  b)
                           .rowCount()
                       > 0;
    // -1 matches no folder, so the two sets below come back empty but are still returned, and the
    // caller can count on three.
    const Binds mine{{s("f"), found ? ctx.integer(s("@CostFolder_id")) : -1}};
    ctx.returnRows(s("SELECT * FROM CostsFolders2Cost WHERE CostFolder2Cost_CostFolder_id = :f ORDER BY CostFolder2Cost_id"), mine);
    ctx.returnRows(s("SELECT * FROM CostsFoldersExpenses WHERE CostFolderExpense_CostFolder_id = :f ORDER BY CostFolderExpense_id"), mine);
    return found ? 1 : 0;
});

// Lists the folders of the user's company, limited to the shops the user may see and narrowed by
// code, date range and storage. The conditions and their values are collected side by side: the
// builder supplies the SQL text and `binds` goes to the query with it.
KOVIRA_DEFINE_PROCEDURE(CostsFolders_List, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(s("@User_id"));
    QVariantMap binds;
    criteria::ConditionBuilder where(ctx.dialect(), binds, QStringLiteral("cf"));
    where.equals(s("c.vouchercode_company_id"), reference::userCompany(ctx, user));
    where.visibleShops(s("st.storage_shop_id"),
                       ctx.scalar(s("SELECT Security_User_Shops2See_Ids FROM Security_Users WHERE Security_User_id = :u"), {{s("u"), user}}).toString());
    // An id of 0 or below is handed on as a null variant instead of a number to compare with; the
    // storage below is treated the same way.
    const qint64 code = ctx.integer(s("@VoucherCode_id"));
    where.equals(s("f.CostFolder_VoucherCode_id"), code > 0 ? QVariant(code) : QVariant());
    where.days(s("f.CostFolder_Date"), ctx.date(s("@Date1")), ctx.date(s("@Date2")));
    const qint64 storage = ctx.integer(s("@ShopStorage_id"));
    where.equals(s("f.CostFolder_ShopStorage_id"), storage > 0 ? QVariant(storage) : QVariant());
    // Code and storage are inner joins, as the company and shop conditions rest on them. User and
    // accounts are left joins, so a folder without a closing account is still listed. Accounts is
    // joined twice, once for each account column. The id after the date keeps folders of the same
    // day in a stable order.
    ctx.returnRows(s("SELECT f.CostFolder_id, f.CostFolder_Date, COALESCE(c.vouchercode_shortcut, c.vouchercode_code, '') || '-' ||"
                     " CAST(f.CostFolder_number AS VARCHAR(12)) AS Parastatiko, a1.Account_code AS AC1_Account_Code, st.storage_title AS Storage_Title,"
                     " f.CostFolder_isClosed, a2.Account_code AS AC2_CloseAccount_Code, f.CostFolder_CloseDate, u.Security_User_username,"
                     " f.CostFolder_RealDate, f.CostFolder_number, f.CostFolder_VoucherCode_id, f.CostFolder_ShopStorage_id, f.CostFolder_Title,"
                     " f.CostFolder_Voucher_StaticID"
                     " FROM CostsFolders f JOIN VouchersCodes c ON c.vouchercode_id = f.CostFolder_VoucherCode_id"
                     " JOIN ShopsStorages st ON st.storage_ID = f.CostFolder_ShopStorage_id"
                     " LEFT JOIN Security_Users u ON u.Security_User_id = f.CostFolder_User_id"
                     " LEFT JOIN Accounts a1 ON a1.Account_id = f.CostFolder_Account_id"
                     " LEFT JOIN Accounts a2 ON a2.Account_id = f.CostFolder_CloseAccount_id WHERE ")
                       + where.sql() + s(" ORDER BY f.CostFolder_Date, f.CostFolder_id"),
                   binds);
    return 1;
});

// Deletes an expense category that no expense uses. The count covers the expenses of all folders,
// whatever their company. 0 means either that the category is in use or that there was no such row
// to delete.
KOVIRA_DEFINE_PROCEDURE(DeleteCostsFoldersExpensesCategories, true, [](ProcContext &ctx) {
    const Binds b{{s("c"), ctx.integer(s("@CostFolderExpenseCategory_id"))}};
    if (ctx.scalar(s("SELECT COUNT(*) FROM CostsFoldersExpenses WHERE CostFolderExpense_CostFolderExpenseCategory_id = :c"), b).toLongLong() > 0)
        return ctx.refuse(0);
    return ctx.exec(s("DELETE FROM CostsFoldersExpensesCategories WHERE CostFolderExpenseCategory_id = :c"), b).numRowsAffected() > 0 ? 1 : 0;
});
