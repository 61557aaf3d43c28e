/*
 * Stores, deletes, marks as paid and copies cheques, the rows of Bills. Storing hands the request
 * to the shared storeMasterRecord with the description from chequeTable; the other three
 * procedures run their own SQL. These three check the user's right on the form named by
 * chequeRightsForm and limit their work to the company of the acting user. A refusal returns a
 * code whose meaning differs from one procedure to the next, so callers must read it per
 * procedure.
 */
#include "finance/procedures/Cheques.h"

#include "core/procedures/LogProcedures.h"
#include "database/Dialect.h"
#include "parties/procedures/CustomerStore.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira::finance {

// The one name under which cheque rights are looked up: chequeTable passes it on for storing,
// while the procedures below ask it for "Delete", "Store" or "New". Changing it moves all of these
// checks to another form.
QString chequeRightsForm() { return QStringLiteral("Bills_Edit_Form"); }

// The amount with its interest, given as a percentage of the value: 200 at 5 gives 200 + 200 * 5 /
// 100 = 210. The product is taken before the division, so the percentage itself is not divided
// first.
Money chequeSum(const Money &value, const Money &interestPercent)
{
    // Without interest the value goes back untouched, with no arithmetic on it.
    if (interestPercent == Money())
        return value;
    return value + value * interestPercent / 100;
}

// Describes Bills to the shared record store.
const MasterTable &chequeTable()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference. It is const and shared by all requests; nothing that belongs to one user or
    // company may go in.
    static const MasterTable t = [] {
        MasterTable m;
        m.table = QStringLiteral("Bills");
        m.key = QStringLiteral("bill_id");
        m.codeColumn = QStringLiteral("bill_code");
        m.companyColumn = QStringLiteral("bill_Company_ID");
        m.userColumn = QStringLiteral("bill_User_ID");
        m.shopColumn = QStringLiteral("Bill_Shop_id");
        // The key, company, user and shop columns are named in their own fields above and are not
        // repeated here. The code is in both places.
        m.columns = {QStringLiteral("bill_code"),
                     QStringLiteral("bill_number"),
                     QStringLiteral("bill_billtype_id"),
                     QStringLiteral("bill_billstate_id"),
                     QStringLiteral("bill_billwhereis_id"),
                     QStringLiteral("bill_bank_id"),
                     QStringLiteral("bill_CompanyAccount_id"),
                     QStringLiteral("bill_ShopGroup_id"),
                     QStringLiteral("bill_issuedByCustomer_id"),
                     QStringLiteral("bill_issuedByCustomer_Code"),
                     QStringLiteral("bill_issuedByCustomer_Lastname"),
                     QStringLiteral("bill_TakenByCustomer_id"),
                     QStringLiteral("bill_TakenByCustomer_Code"),
                     QStringLiteral("bill_TakenByCustomer_LastName"),
                     QStringLiteral("bill_dateofIssue"),
                     QStringLiteral("bill_dateOfExpiry"),
                     QStringLiteral("bill_dateofPayment"),
                     QStringLiteral("bill_value"),
                     QStringLiteral("bill_interest"),
                     QStringLiteral("bill_sum"),
                     QStringLiteral("bill_info")};
        m.rightsForm = chequeRightsForm();
        m.codeTakenText = QStringLiteral("Ο κωδικός υπάρχει ήδη σε άλλο αξιόγραφο της εταιρείας.");
        m.notFoundText = QStringLiteral("Το αξιόγραφο δεν βρέθηκε.");
        return m;
    }();
    return t;
}

} // namespace kovira::finance

using namespace kovira;

// One transaction: a refused store keeps nothing, not the code taken either.
KOVIRA_DEFINE_PROCEDURE(StoreBill, true,
                 [](ProcContext &ctx) {
                     finance::MasterStoreRequest r;
                     r.userId = ctx.integer(QStringLiteral("@User_id"));
                     r.id = ctx.integer(QStringLiteral("@Bill_id"));
                     r.values = ctx.param(QStringLiteral("@Values")).toMap();
                     r.proposedCode = ctx.text(QStringLiteral("@Proposed_Code")).trimmed();
                     r.codeId = ctx.integer(QStringLiteral("@CodeForNewBill"));
                     const finance::MasterStoreResult out = finance::storeMasterRecord(ctx, finance::chequeTable(), r);
                     // The outcome of a refused store becomes the procedure's own result code
                     // unchanged. The outputs are set only past this point, so the new id and code
                     // are given only for a cheque that was stored.
                     if (out.outcome != finance::MasterStored)
                         return ctx.refuse(out.outcome);
                     ctx.setOutput(QStringLiteral("@New_Bill_id"), out.id);
                     ctx.setOutput(QStringLiteral("@Bill_Code"), out.code);
                     return 1;
                 });

// Returns 1 when the cheque is deleted, 0 when the user lacks the Delete right and -1 when his
// company has no such cheque. The right is checked first, so a user without it gets 0 whether or
// not the cheque exists.
KOVIRA_DEFINE_PROCEDURE(Delete_Bill, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = reference::userCompany(ctx, user);
                     const Binds b{{QStringLiteral("id"), ctx.integer(QStringLiteral("@Bill_id"))}, {QStringLiteral("c"), company}};
                     if (!parties::holdsFormRight(ctx, user, finance::chequeRightsForm(), QStringLiteral("Delete")))
                         return ctx.refuse(0);
                     // A DELETE that matches no row is not an error in SQL, so the count is what
                     // tells a wrong id from a real deletion. Both statements share the same binds
                     // and must keep the same condition.
                     if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Bills WHERE bill_id = :id AND bill_Company_ID = :c"), b).toLongLong() == 0)
                         return ctx.refuse(-1);
                     ctx.exec(QStringLiteral("DELETE FROM Bills WHERE bill_id = :id AND bill_Company_ID = :c"), b);
                     return 1;
                 });

// Sets a list of cheques to the paid state in one UPDATE. The checks run in a fixed order and the
// first that fails decides the code: -1 for an offline call, -2 for an empty or malformed list, 0
// for a missing Store right. An offline call with a bad list thus gives -1.
KOVIRA_DEFINE_PROCEDURE(BillsMarkPaid, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const QString list = ctx.text(QStringLiteral("@Bill_ids")).trimmed();
                     // Set before the checks, so that the output has a value on the early exits
                     // too.
                     ctx.setOutput(QStringLiteral("@Marked"), 0);
                     if (ctx.flag(QStringLiteral("@Offline")))
                         return ctx.refuse(-1);
                     if (list.isEmpty() || !IdList::isValid(list))
                         return ctx.refuse(-2);
                     if (!parties::holdsFormRight(ctx, user, finance::chequeRightsForm(), QStringLiteral("Store")))
                         return ctx.refuse(0);
                     const qint64 company = reference::userCompany(ctx, user);
                     const Dialect &d = ctx.dialect();
                     // Ids of another company match nothing and are passed over without an error,
                     // so the count can be lower than the list: of 4, 4 and 9, with 9 belonging to
                     // another company, only cheque 4 is updated. The current state is not tested,
                     // so a cheque already paid is written again.
                     const qint64 n = ctx.exec(QStringLiteral("UPDATE Bills SET bill_billstate_id = :paid WHERE bill_Company_ID = :c"
                                                              " AND bill_id IN (SELECT id FROM %1)")
                                                   .arg(d.idListSource(QStringLiteral(":ids"))),
                                               {{QStringLiteral("paid"), finance::BillPaid},
                                                {QStringLiteral("c"), company},
                                                {QStringLiteral("ids"), IdList::distinct(list)}})
                                          .numRowsAffected();
                     ctx.setOutput(QStringLiteral("@Marked"), n);
                     // The log line carries the number of rows updated, not the length of the
                     // list, and is written even when that number is 0.
                     proc::InsertLog(ctx, {.User_id = user,
                                           .Log_Description = QStringLiteral("Μετατροπή %1 αξιογράφων σε εξοφλημένα").arg(n)});
                     return 1;
                 });

// Makes one new cheque for each row the user has in BillsCopy. Number, state, place, dates, value
// and info come from that row; the parties, bank, type, shop and interest come from the source
// cheque. Returns how many were created, which is 0 when the user has no rows, or -1 without the
// New right.
KOVIRA_DEFINE_PROCEDURE(Bills2Copy, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const qint64 source = ctx.integer(QStringLiteral("@CopyFrom_Bill_id"));
    if (!parties::holdsFormRight(ctx, user, finance::chequeRightsForm(), QStringLiteral("New")))
        return ctx.refuse(-1);
    // This is the only place where the source is checked against the company. The insert below
    // finds it by id alone, so it must not run before this check.
    const ResultSet src = ctx.select(QStringLiteral("SELECT bill_code, bill_interest FROM Bills WHERE bill_id = :id AND bill_Company_ID = :c"),
                                     {{QStringLiteral("id"), source}, {QStringLiteral("c"), company}});
    // The next lines read row 0 of this result, so they count on fail ending the procedure.
    if (src.rowCount() != 1)
        ctx.fail(QStringLiteral("Το αξιόγραφο δεν βρέθηκε."));
    const QString baseCode = src.value(0, QStringLiteral("bill_code")).toString();
    const Money interest = Money::fromVariant(src.value(0, QStringLiteral("bill_interest")));

    // The columns taken from the source as they are.
    static const QStringList kept{QStringLiteral("bill_billtype_id"),
                                  QStringLiteral("bill_bank_id"),
                                  QStringLiteral("bill_CompanyAccount_id"),
                                  QStringLiteral("bill_ShopGroup_id"),
                                  QStringLiteral("Bill_Shop_id"),
                                  QStringLiteral("bill_issuedByCustomer_id"),
                                  QStringLiteral("bill_issuedByCustomer_Code"),
                                  QStringLiteral("bill_issuedByCustomer_Lastname"),
                                  QStringLiteral("bill_TakenByCustomer_id"),
                                  QStringLiteral("bill_TakenByCustomer_Code"),
                                  QStringLiteral("bill_TakenByCustomer_LastName"),
                                  QStringLiteral("bill_interest")};
    // The kept columns fill %1 twice, in the column list and in the SELECT list, so both have the
    // same order. A column added to `kept` must not also be named in the fixed part, or the INSERT
    // would list it twice.
    const QString insert = QStringLiteral("INSERT INTO Bills (bill_Company_ID, bill_User_ID, bill_code, bill_number, bill_billstate_id,"
                                          " bill_billwhereis_id, bill_dateofIssue, bill_dateOfExpiry, bill_dateofPayment, bill_value, bill_sum,"
                                          " bill_info, %1)"
                                          " SELECT :c, :u, :code, :n, :st, :w, :di, :de, :dp, :v, :sum, :info, %1 FROM Bills WHERE bill_id = :src")
                               .arg(kept.join(QStringLiteral(", ")));
    // The rows are picked by user only and are read here, not removed. Their order by bill_id
    // decides which copy gets the lower suffix.
    const ResultSet copies = ctx.select(QStringLiteral("SELECT bill_number, bill_billstate_id, bill_billwhereis_id, bill_dateofIssue,"
                                                       " bill_dateofexpiry, bill_dateofPayment, bill_value, bill_info"
                                                       " FROM BillsCopy WHERE bill_user_id = :u ORDER BY bill_id"),
                                        {{QStringLiteral("u"), user}});
    // The suffix is kept across copies, so each search goes on from the last number tried instead
    // of starting again at 1.
    int created = 0, suffix = 0;
    for (int r = 0; r < copies.rowCount(); ++r) {
        // A fresh code per copy: the source's and a running suffix no cheque of the company has.
        QString code;
        // With source code A7 and A7-1 already taken, the first copy tries A7-1, then takes A7-2,
        // and the second starts at A7-3. The count is limited to the company, so the same code in
        // another company does not block it.
        do {
            code = QStringLiteral("%1-%2").arg(baseCode).arg(++suffix);
        } while (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Bills WHERE bill_Company_ID = :c AND bill_code = :code"),
                            {{QStringLiteral("c"), company}, {QStringLiteral("code"), code}})
                     .toLongLong()
                 > 0);
        const Money value = Money::fromVariant(copies.value(r, QStringLiteral("bill_value")));
        // The sum is worked out anew because the copy has its own value, while the interest is the
        // source's, the same one the SELECT copies into the new row. A copy of 300 from a source
        // at 10 percent is stored with the sum 330.
        ctx.exec(insert, {{QStringLiteral("c"), company},
                          {QStringLiteral("u"), user},
                          {QStringLiteral("code"), code},
                          {QStringLiteral("n"), copies.value(r, QStringLiteral("bill_number"))},
                          {QStringLiteral("st"), copies.value(r, QStringLiteral("bill_billstate_id"))},
                          {QStringLiteral("w"), copies.value(r, QStringLiteral("bill_billwhereis_id"))},
                          {QStringLiteral("di"), copies.value(r, QStringLiteral("bill_dateofIssue"))},
                          {QStringLiteral("de"), copies.value(r, QStringLiteral("bill_dateofexpiry"))},
                          {QStringLiteral("dp"), copies.value(r, QStringLiteral("bill_dateofPayment"))},
                          {QStringLiteral("v"), value.toVariant()},
                          {QStringLiteral("sum"), finance::chequeSum(value, interest).toVariant()},
                          {QStringLiteral("info"), copies.value(r, QStringLiteral("bill_info"))},
                          {QStringLiteral("src"), source}});
        ++created;
    }
    return created;
});
