// The document browser's actions on stored documents. Open or closed, converted
// quantities and the conversion test are worked out from the documents made of a document
// (docs/DOCUMENT_BROWSER.md).
#include "documents/procedures/browser/BrowserActions.h"
#include "core/procedures/LogProcedures.h"
#include "core/procedures/RightsProcedures.h"
#include "core/procedures/SessionProcedures.h"
#include "core/types/Money.h"
#include "database/Dialect.h"
#include "database/Isolation.h"
#include "documents/procedures/copy/DocumentCopy.h"
#include "documents/procedures/posting/PostingLocks.h"
#include "documents/procedures/posting/VoucherCancel.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDate>

namespace kovira {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

namespace docs::browser {

// Collects what menuRules needs to know about one document. The LEFT JOINs keep a document whose
// party or document code is missing; such a party counts as type 1.
DocumentFacts documentFacts(ProcContext &ctx, qint64 voucherId)
{
    DocumentFacts f;
    const ResultSet r = ctx.select(s("SELECT COALESCE(c.Customer_CustomerType, 1), vc.vouchercode_code, vc.vouchercode_CanBeTransformed,"
                                     " v.voucher_VoucherStatus_id, v.Voucher_MyData_Mark, v.voucher_offline, v.Voucher_StaticID"
                                     " FROM Vouchers v LEFT JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
                                     " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id WHERE v.Voucher_id = :v"),
                                   {{s("v"), voucherId}});
    // An unknown id returns the default facts, and the conversion test below is not run for it.
    if (r.rowCount() != 1)
        return f;
    const QVariantList &row = r.rows.at(0);
    // Only party type 2 gives side 2; every other value falls to side 1.
    f.side = row.at(0).toInt() == 2 ? 2 : 1;
    f.code = row.at(1).toString();
    f.canBeTransformed = row.at(2).toInt() == 1;
    f.status = row.at(3).toInt();
    // Any mark that is not blank counts, whatever its content.
    f.taxMark = !row.at(4).toString().trimmed().isEmpty();
    f.offlineDocument = row.at(5).toInt() == 1;
    // Runs for the acting user of the outer call, because the conversion test looks only at
    // documents of that user's company.
    f.transformed = proc::Voucher_isTransformed(ctx, {.User_id = ctx.integer(s("@User_id")), .Voucher_id = voucherId}).returnValue == 1;
    return f;
}

UserRules userRules(ProcContext &ctx, qint64 userId)
{
    // readUserRules supplies each parameter code and the name of the output to read; the lambda
    // fetches it for userId, which is passed in and need not be taken from the context.
    return readUserRules([&](const QString &code, const QString &value) {
        return proc::SelectParameter(ctx, {.User_id = userId, .Parameter_Code = code}).output(value).toString();
    });
}

bool mayEdit(ProcContext &ctx, qint64 userId, qint64 voucherId, bool offline)
{
    // Facts and rules are read anew on each call, so the answer follows the document as it is
    // stored now and not what a window showed earlier. mayDelete works the same way on the remove
    // entry.
    return menuRules(documentFacts(ctx, voucherId), userRules(ctx, userId), offline).edit.usable();
}

bool mayDelete(ProcContext &ctx, qint64 userId, qint64 voucherId, bool offline)
{
    return menuRules(documentFacts(ctx, voucherId), userRules(ctx, userId), offline).remove.usable();
}

} // namespace docs::browser

namespace {

using namespace docs::browser;

// Every stored version of the document named by its id or its static id.
QString versionsOf(ProcContext &ctx, qint64 idOrStatic)
{
    // A known Voucher_id leads to its static id. When no static id is found, or it is 0, the
    // number passed in is itself taken as the static id.
    const QVariant st = ctx.scalar(s("SELECT Voucher_StaticID FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), idOrStatic}});
    const qint64 staticId = st.isNull() || st.toLongLong() == 0 ? idOrStatic : st.toLongLong();
    // The id passed in stays in the list even if the query below does not return it, so the list
    // is never empty.
    QList<qint64> ids{idOrStatic};
    // Mode 1 rows are the copies that Voucher_Unlock deletes; they do not count as stored
    // versions.
    QSqlQuery &q = ctx.exec(s("SELECT Voucher_id FROM Vouchers WHERE Voucher_StaticID = :s AND Voucher_myMode <> 1"), {{s("s"), staticId}});
    while (q.next())
        if (!ids.contains(q.value(0).toLongLong()))
            ids << q.value(0).toLongLong();
    return IdList::join(ids);
}

// The company's documents of the acting user in the list, or nullopt when one is not.
std::optional<QList<qint64>> ownDocuments(ProcContext &ctx, const QString &list)
{
    const auto ids = docs::copy::parseIdList(list);
    // A list that cannot be parsed and an empty one get the same answer as a list with a document
    // of another company.
    if (!ids || ids->isEmpty())
        return std::nullopt;
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    // Repeated ids must go before the count, since COUNT(*) meets each document once. The list
    // 5,5,8 becomes 5,8, and two owned rows then match two ids; without this step 2 would be
    // compared with 3 and the list refused.
    const QString distinct = IdList::distinct(IdList::join(*ids));
    const qint64 own = ctx.scalar(s("SELECT COUNT(*) FROM Vouchers WHERE Voucher_Company_ID = :c AND Voucher_id IN (SELECT id FROM %1)")
                                      .arg(ctx.dialect().idListSource(s(":ids"))),
                                  {{s("c"), company}, {s("ids"), distinct}})
                              .toLongLong();
    // One id that is unknown or belongs to another company fails the whole list.
    if (own != IdList::split(distinct).size())
        return std::nullopt;
    return IdList::split(distinct);
}

// 0 when the listed documents agree on every column asked for, else the first column's code.
int firstDifference(ProcContext &ctx, const QList<qint64> &ids, const QList<QPair<const char *, int>> &checks)
{
    // The order of the checks decides which code is returned when several columns differ. The
    // column names go into the SQL text itself, so they must be literals from the code and never
    // input.
    for (const auto &[column, code] : checks) {
        // COUNT(DISTINCT) ignores nulls, so COALESCE is needed to see them: the values 4 and null
        // count as two, while 0 and null count as one.
        const qint64 n = ctx.scalar(s("SELECT COUNT(DISTINCT COALESCE(%1, 0)) FROM Vouchers WHERE Voucher_id IN (SELECT id FROM %2)")
                                        .arg(s(column), ctx.dialect().idListSource(s(":ids"))),
                                    {{s("ids"), IdList::join(ids)}})
                             .toLongLong();
        if (n > 1)
            return code;
    }
    return 0;
}

// Payments of the party linked to the document (not the document's own posting).
const char *kLinkedPayments = " FROM CustomersTransactions WHERE CustomerTransaction_SxetikoVoucher_id = :s"
                              " AND COALESCE(CustomerTransaction_Voucher_ID, 0) = 0 AND CustomerTransaction_Company_id = :c";

// Falls back to the id passed in only when the static id is null; unlike in versionsOf, a 0 is
// returned as it is.
qint64 staticOf(ProcContext &ctx, qint64 voucherId)
{
    const QVariant st = ctx.scalar(s("SELECT Voucher_StaticID FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), voucherId}});
    return st.isNull() ? voucherId : st.toLongLong();
}

} // namespace

// Converted when a stored, not cancelled document names one of its versions as its
// source, alone or in the list of a conversion of several.
KOVIRA_DEFINE_PROCEDURE(Voucher_isTransformed, false, [](ProcContext &ctx) -> int {
    // The document may have been stored again after it was converted, so its converter can name an
    // older version than the one asked about.
    const QString versions = versionsOf(ctx, ctx.integer(s("@Voucher_id")));
    const Dialect &d = ctx.dialect();
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    // Brings the stored list into a form where whole ids can be matched: "(12, 15)" becomes
    // ",12,15,". The commas at both ends keep a search for ",5," from matching 15.
    const QString listed = s("',' || REPLACE(REPLACE(REPLACE(w.voucher_sxetika_id, '(', ''), ')', ''), ' ', '') || ','");
    // A source id of -999 sends the test to the list column, any other value is compared directly.
    // The NOT IN keeps the document's own versions from counting as conversions of it. The same
    // list is bound three times under separate names, one for each subselect.
    const qint64 n = ctx.scalar(s("SELECT COUNT(*) FROM Vouchers w WHERE w.Voucher_Company_ID = :c AND w.Voucher_myMode <> 1"
                                  " AND COALESCE(w.Voucher_Canceled, 0) <> 1 AND w.Voucher_id NOT IN (SELECT id FROM %1)"
                                  " AND (w.Voucher_sxetiko_id IN (SELECT id FROM %2)"
                                  "  OR (w.Voucher_sxetiko_id = -999 AND EXISTS (SELECT 1 FROM %3 WHERE %4 LIKE '%,' || %5 || ',%')))")
                                    .arg(d.idListSource(s(":a"), s("a")), d.idListSource(s(":b"), s("b")), d.idListSource(s(":e"), s("e")), listed,
                                         d.castText(s("e.id"))),
                                {{s("c"), company}, {s("a"), versions}, {s("b"), versions}, {s("e"), versions}})
                         .toLongLong();
    return n > 0 ? 1 : 0;
});

KOVIRA_DEFINE_PROCEDURE(Vouchers_ConvertMultipleCheck, false, [](ProcContext &ctx) -> int {
    const auto ids = ownDocuments(ctx, ctx.text(s("@id")));
    if (!ids)
        return -1;
    // Returns 0 when the documents can be converted together. Two documents that differ in both
    // customer and VAT state give 51, because the customer is checked before the VAT state.
    return firstDifference(ctx, *ids, {{"voucher_vouchercode_id", 50}, {"voucher_Customer_ID", 51}, {"voucher_shopstorage_id", 52},
                                       {"voucher_vatstate_id", 53}});
});

KOVIRA_DEFINE_PROCEDURE(Vouchers_NewFromOldMultipleCheck, false, [](ProcContext &ctx) -> int {
    const auto ids = ownDocuments(ctx, ctx.text(s("@id")));
    if (!ids)
        return -1;
    // The document code is not compared here, so documents of different codes pass and 50 is never
    // returned.
    return firstDifference(ctx, *ids, {{"voucher_Customer_ID", 51}, {"voucher_shopstorage_id", 52}, {"voucher_vatstate_id", 53}});
});

KOVIRA_DEFINE_PROCEDURE(Voucher_DeleteSxetikaCustomersTransactions, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const qint64 staticId = ctx.integer(s("@Voucher_StaticID"));
    // Serves both the list of payments and the search for the current version below, so both
    // statements must keep to the names :s and :c.
    const Binds b{{s("s"), staticId}, {s("c"), company}};
    const ResultSet rows = ctx.select(s("SELECT CustomerTransaction_id, CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id,"
                                        " CustomerTransaction_Customer_ID, CustomerTransaction_TotalValue, CustomerTransaction_NetValue,"
                                        " CustomerTransaction_VatValue, CustomerTransaction_Date, CustomerTransaction_Info,"
                                        " CustomerTransaction_Salesman_id, CustomerTransaction_Offline")
                                          + QLatin1String(kLinkedPayments) + s(" ORDER BY CustomerTransaction_id"),
                                      b);
    // Any type other than 1 changes nothing and returns how many payments type 1 would take back.
    if (ctx.integer(s("@Type")) != 1)
        return int(rows.rowCount());
    // The parties of the movements taken back, in the postings' order, before any of them.
    QList<qint64> parties;
    for (const QVariantList &r : rows.rows)
        parties << r.at(3).toLongLong();
    // All parties are handed over in one call, before the first posting. Locking them one by one
    // in the loop would follow the order of the payments, and two runs that share parties could
    // then wait for each other.
    posting::lockPartiesAndProducts(ctx, parties, {}, {});
    for (const QVariantList &r : rows.rows) {
        ledger::LedgerMovement m;
        m.userId = user;
        // The movement is marked as a cancellation and carries the amounts as they were stored; no
        // sign is turned here.
        m.cancel = true;
        m.sxetikoVoucherId = staticId;
        m.kindId = r.at(1).toLongLong();
        m.storageId = r.at(2).toLongLong();
        m.customerId = r.at(3).toLongLong();
        m.total = Money::fromVariant(r.at(4));
        m.net = Money::fromVariant(r.at(5));
        m.vat = Money::fromVariant(r.at(6));
        m.date = ledger::toDate(r.at(7));
        m.info = r.at(8).toString();
        m.salesmanId = r.at(9).toLongLong();
        m.offline = r.at(10).toInt() == 1;
        QString message;
        // A result of 0 or less is a failed posting, and the ledger's own message is passed on.
        if (ledger::postMovement(ctx, m, &message) <= 0)
            ctx.fail(message);
        ctx.exec(s("DELETE FROM CustomersTransactions WHERE CustomerTransaction_id = :id"), {{s("id"), r.at(0)}});
    }
    // Looks for the newest version that is not a mode 1 copy. This has to come after the loop,
    // since the paid amount is summed from the payments that are left.
    const QVariant current = ctx.scalar(s("SELECT Voucher_id FROM Vouchers WHERE Voucher_StaticID = :s AND Voucher_myMode <> 1 AND Voucher_Company_ID = :c"
                                          " ORDER BY Voucher_id DESC")
                                            + ctx.dialect().limit(1),
                                        b);
    if (!current.isNull())
        proc::Voucher_RecalcTotalValuePaid(ctx, {.User_id = user, .Voucher_id = current.toLongLong()});
    return int(rows.rowCount());
});

// The paid amount is the sum of the payments linked to the document.
KOVIRA_DEFINE_PROCEDURE(Voucher_RecalcTotalValuePaid, true, [](ProcContext &ctx) -> int {
    const qint64 voucher = ctx.integer(s("@Voucher_id"));
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    // The amount is summed anew and not adjusted by a difference, so running this twice gives the
    // same figure. Payments hang on the static id and so count for every version, but only the
    // version passed in is updated.
    const Money paid = Money::fromVariant(
        ctx.scalar(s("SELECT SUM(CustomerTransaction_TotalValue)") + QLatin1String(kLinkedPayments), {{s("s"), staticOf(ctx, voucher)}, {s("c"), company}}));
    ctx.exec(s("UPDATE Vouchers SET Voucher_TotalValuePaid = :p WHERE Voucher_id = :v AND Voucher_Company_ID = :c"),
             {{s("p"), paid.toVariant()}, {s("v"), voucher}, {s("c"), company}});
    return 1;
});

// Closed (3) when the document has product lines and each is converted in full; open (1)
// otherwise. Returns the status set.
KOVIRA_DEFINE_PROCEDURE(Voucher_SetSxetikoUsed, true, [](ProcContext &ctx) -> int {
    const qint64 voucher = ctx.integer(s("@Voucher_ID"));
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    const Binds b{{s("v"), voucher}};
    // Lines without a product are left out of both counts, so they neither close a document nor
    // keep it open.
    const qint64 lines = ctx.scalar(s("SELECT COUNT(*) FROM VouchersDetails WHERE voucherdetail_voucher_id = :v AND COALESCE(voucherdetail_product_id, 0) <> 0"), b)
                             .toLongLong();
    // Reads the converted quantities as stored, so Voucher_RecalcConvertedQuantity has to run
    // first if conversions have changed. A null counts as nothing converted: a line of 10 is open
    // at null or 4 and done at 10.
    const qint64 open = ctx.scalar(s("SELECT COUNT(*) FROM VouchersDetails WHERE voucherdetail_voucher_id = :v AND COALESCE(voucherdetail_product_id, 0) <> 0"
                                     " AND COALESCE(voucherdetail_convertedQ, 0) < voucherdetail_quantity"),
                                   b)
                            .toLongLong();
    // The test for lines is needed because a document without product lines also has no open ones
    // and would otherwise be closed.
    const int status = lines > 0 && open == 0 ? 3 : 1;
    ctx.exec(s("UPDATE Vouchers SET voucher_VoucherStatus_id = :st WHERE Voucher_id = :v AND Voucher_Company_ID = :c"),
             {{s("st"), status}, {s("v"), voucher}, {s("c"), company}});
    return status;
});

// Each line's converted quantity is what the stored, not cancelled documents made of it
// carry of that line, at most the line's quantity.
KOVIRA_DEFINE_PROCEDURE(Voucher_RecalcConvertedQuantity, true, [](ProcContext &ctx) -> int {
    const qint64 voucher = ctx.integer(s("@Voucher_id"));
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    // The new lines point back through voucherdetail_oldStaticID to the static id of the source
    // line, and lines of the document itself are excluded. The sum is null for a line of which
    // nothing was made.
    const ResultSet lines = ctx.select(s("SELECT d.VoucherDetail_id, d.voucherdetail_quantity,"
                                         " (SELECT SUM(n.voucherdetail_quantity) FROM VouchersDetails n JOIN Vouchers w ON w.Voucher_id = n.voucherdetail_voucher_id"
                                         "  WHERE n.voucherdetail_oldStaticID = d.VoucherDetail_StaticID AND w.Voucher_myMode <> 1"
                                         "  AND COALESCE(w.Voucher_Canceled, 0) <> 1 AND w.Voucher_Company_ID = :c AND w.Voucher_id <> d.voucherdetail_voucher_id)"
                                         " FROM VouchersDetails d WHERE d.voucherdetail_voucher_id = :v AND COALESCE(d.voucherdetail_product_id, 0) <> 0"),
                                       {{s("c"), company}, {s("v"), voucher}});
    for (const QVariantList &l : lines.rows) {
        const Money quantity = Money::fromVariant(l.at(1));
        // The cap covers conversions that add up to more than the line: 7 and 5 made from a line
        // of 10 are stored as 10, not 12.
        const Money converted = qMin(Money::fromVariant(l.at(2)), quantity);
        ctx.exec(s("UPDATE VouchersDetails SET voucherdetail_convertedQ = :q WHERE VoucherDetail_id = :id"),
                 {{s("q"), converted.toVariant()}, {s("id"), l.at(0)}});
    }
    return 1;
});

// Nothing is written unless all of it is: a failed cancel or delete undoes the log row
// and the cancellation, so the document stays as it was. Its checks read the document's
// facts only; the cancel and the delete lock what they take back before they read it.
KOVIRA_PROCEDURE_ISOLATION(Voucher_DeleteFromBrowser, ReadCommitted);

// Four checks come before the log, the cancel and the delete: the document itself, the user's
// rules, the fiscal year and the company's date lock. Their order decides which refusal the caller
// sees when several apply.
KOVIRA_DEFINE_PROCEDURE(Voucher_DeleteFromBrowser, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 voucher = ctx.integer(s("@Voucher_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const ResultSet doc = ctx.select(s("SELECT v.voucher_date, COALESCE(vc.vouchercode_shortcut, '') || '-' || COALESCE(%1, ''),"
                                       " v.voucher_shopstorage_id, v.Voucher_StaticID FROM Vouchers v"
                                       " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                                       " WHERE v.Voucher_id = :v AND v.Voucher_Company_ID = :c AND v.Voucher_myMode <> 1")
                                         .arg(ctx.dialect().castText(s("v.voucher_number"))),
                                     {{s("v"), voucher}, {s("c"), company}});
    // An unknown document, one of another company and a mode 1 copy are all answered like a
    // missing right, so the caller cannot tell them apart.
    if (doc.rowCount() != 1)
        return ctx.refuse(NotAllowed);
    // The rule behind the menu entry is tested again here, because the document may have changed
    // since the menu was shown.
    if (!mayDelete(ctx, user, voucher, ctx.integer(s("@Offline")) == 1))
        return ctx.refuse(NotAllowed);
    const QDate date = ledger::toDate(doc.rows.at(0).at(0));
    // Either flag, customers or products, locks the whole year of the document's date. Unlike the
    // date lock below, no code opens it.
    const QVariant locked = ctx.scalar(s("SELECT COUNT(*) FROM FiscalPeriods WHERE FiscalPeriod_Year = :y"
                                         " AND (COALESCE(FiscalPeriod_CustomersLocked, 0) = 1 OR COALESCE(FiscalPeriod_ProductsLocked, 0) = 1)"),
                                       {{s("y"), date.year()}});
    if (locked.toLongLong() > 0)
        return ctx.refuse(LockedPeriod);
    const ResultSet lock = ctx.select(s("SELECT company_Up2ChangeDateActive, company_Up2ChangeDate FROM Companies WHERE company_id = :c"),
                                      {{s("c"), company}});
    if (lock.rowCount() == 1 && lock.rows.at(0).at(0).toInt() == 1) {
        const QDate until = ledger::toDate(lock.rows.at(0).at(1));
        // The last locked day is included: with a lock until 31 March, a document of 31 March
        // needs the admin code and one of 1 April does not. Without a valid date nothing is
        // locked.
        if (until.isValid() && date <= until) {
            const int status = proc::CheckCompanyAdminPass(ctx, {.User_id = user, .Company_id = company, .AdminPass = ctx.text(s("@AdminPass"))}).returnValue;
            // Only status 1 lets the delete go on; 0 is reported as the lock itself and any other
            // status as a wrong code.
            if (status == 0)
                return ctx.refuse(DateLocked);
            if (status != 1)
                return ctx.refuse(WrongAdminCode);
        }
    }
    const QVariantList &r = doc.rows.at(0);
    // Uses the row read at the start, so the entry names the document in full: shortcut INV and
    // number 15 give "Delete Vouchers=INV-15", followed by storage, id and static id.
    proc::InsertLog(ctx, {.User_id = user,
                          .Log_Description = s("Delete Vouchers=%1 Storage=%2 ID=%3 StaticID=%4")
                                                 .arg(r.at(1).toString(), r.at(2).toString(), QString::number(voucher), r.at(3).toString())});
    // The cancel must run while the document still exists, so it comes before the delete. For both
    // calls any result but 1 is a failure.
    if (proc::Voucher_Cancel(ctx, {.User_id = user, .Voucher_id = voucher}).returnValue != 1)
        return ctx.refuse(CancelFailed);
    if (proc::Voucher_Delete(ctx, {.User_id = user, .Voucher_id = voucher}).returnValue != 1)
        return ctx.refuse(DeleteFailed);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Voucher_Unlock, true, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    // Resolving the static id lets the caller pass the id of the stored document or of one of its
    // copies.
    const Binds b{{s("s"), staticOf(ctx, ctx.integer(s("@Voucher_id")))}, {s("c"), company}};
    // The count and both deletes share this condition, so the number returned is that of the
    // documents removed.
    const QString copies = s(" FROM Vouchers WHERE Voucher_StaticID = :s AND Voucher_myMode = 1 AND Voucher_Company_ID = :c");
    const qint64 n = ctx.scalar(s("SELECT COUNT(*)") + copies, b).toLongLong();
    // The lines go first, because they are found through the copies; once those are deleted the
    // subselect is empty and the lines would stay behind.
    ctx.exec(s("DELETE FROM VouchersDetails WHERE voucherdetail_voucher_id IN (SELECT Voucher_id") + copies + u')', b);
    ctx.exec(s("DELETE") + copies, b);
    return int(n);
});

} // namespace kovira
