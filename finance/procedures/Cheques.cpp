#include "finance/procedures/Cheques.h"

#include "core/procedures/LogProcedures.h"
#include "database/Dialect.h"
#include "parties/procedures/CustomerStore.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira::finance {

QString chequeRightsForm() { return QStringLiteral("Bills_Edit_Form"); }

const MasterTable &chequeTable()
{
    static const MasterTable t = [] {
        MasterTable m;
        m.table = QStringLiteral("Bills");
        m.key = QStringLiteral("bill_id");
        m.codeColumn = QStringLiteral("bill_code");
        m.companyColumn = QStringLiteral("bill_Company_ID");
        m.userColumn = QStringLiteral("bill_User_ID");
        m.shopColumn = QStringLiteral("Bill_Shop_id");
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
                     if (out.outcome != finance::MasterStored)
                         return ctx.refuse(out.outcome);
                     ctx.setOutput(QStringLiteral("@New_Bill_id"), out.id);
                     ctx.setOutput(QStringLiteral("@Bill_Code"), out.code);
                     return 1;
                 });

KOVIRA_DEFINE_PROCEDURE(Delete_Bill, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = reference::userCompany(ctx, user);
                     const Binds b{{QStringLiteral("id"), ctx.integer(QStringLiteral("@Bill_id"))}, {QStringLiteral("c"), company}};
                     if (!parties::holdsFormRight(ctx, user, finance::chequeRightsForm(), QStringLiteral("Delete")))
                         return ctx.refuse(0);
                     if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Bills WHERE bill_id = :id AND bill_Company_ID = :c"), b).toLongLong() == 0)
                         return ctx.refuse(-1);
                     ctx.exec(QStringLiteral("DELETE FROM Bills WHERE bill_id = :id AND bill_Company_ID = :c"), b);
                     return 1;
                 });

KOVIRA_DEFINE_PROCEDURE(BillsMarkPaid, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const QString list = ctx.text(QStringLiteral("@Bill_ids")).trimmed();
                     ctx.setOutput(QStringLiteral("@Marked"), 0);
                     if (ctx.flag(QStringLiteral("@Offline")))
                         return ctx.refuse(-1);
                     if (list.isEmpty() || !IdList::isValid(list))
                         return ctx.refuse(-2);
                     if (!parties::holdsFormRight(ctx, user, finance::chequeRightsForm(), QStringLiteral("Store")))
                         return ctx.refuse(0);
                     const qint64 company = reference::userCompany(ctx, user);
                     const Dialect &d = ctx.dialect();
                     const qint64 n = ctx.exec(QStringLiteral("UPDATE Bills SET bill_billstate_id = :paid WHERE bill_Company_ID = :c"
                                                              " AND bill_id IN (SELECT id FROM %1)")
                                                   .arg(d.idListSource(QStringLiteral(":ids"))),
                                               {{QStringLiteral("paid"), finance::BillPaid},
                                                {QStringLiteral("c"), company},
                                                {QStringLiteral("ids"), IdList::distinct(list)}})
                                          .numRowsAffected();
                     ctx.setOutput(QStringLiteral("@Marked"), n);
                     proc::InsertLog(ctx, {.User_id = user,
                                           .Log_Description = QStringLiteral("Μετατροπή %1 αξιογράφων σε εξοφλημένα").arg(n)});
                     return 1;
                 });
