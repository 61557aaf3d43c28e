// The party ledger: one movement of a customer's or supplier's account by the flags of its
// kind, and the loyalty bonus it earns.
#include "parties/procedures/ledger/LedgerPosting.h"

namespace kovira {
namespace {

using ledger::LedgerMovement;

// Builds the parameter list VoucherCustomerUpdate is registered with. Only the user, the kind, the
// storage and the party are required. Each other input falls back to 0, false, empty text or a
// null date, the same values an untouched LedgerMovement holds, so an omitted argument and an
// unset field mean the same to postMovement. The body below reads the parameters by these names,
// so a rename has to be made in both places.
QList<ParamSpec> customerUpdateParams()
{
    return {inOut(QStringLiteral("@ReturnValue"), QMetaType::Int, 0),
            required(QStringLiteral("@User_id"), QMetaType::Int),
            in(QStringLiteral("@Cancel"), QMetaType::Bool, false),
            in(QStringLiteral("@Voucher_ID"), QMetaType::Int, 0),
            in(QStringLiteral("@Voucher_Number"), QMetaType::QString, QString()),
            in(QStringLiteral("@SxetikoVoucher_ID"), QMetaType::Int, 0),
            required(QStringLiteral("@CustomerTransaction_ID"), QMetaType::Int),
            required(QStringLiteral("@CustomerTransaction_ShopStorage_id"), QMetaType::Int),
            required(QStringLiteral("@Customer_ID"), QMetaType::Int),
            in(QStringLiteral("@Voucher_TotalValue"), QMetaType::Double, 0),
            in(QStringLiteral("@Voucher_Date"), QMetaType::QDateTime, QVariant()),
            in(QStringLiteral("@Voucher_NetValue"), QMetaType::Double, 0),
            in(QStringLiteral("@Voucher_VatValue"), QMetaType::Double, 0),
            in(QStringLiteral("@Voucher_Info"), QMetaType::QString, QString()),
            in(QStringLiteral("@Bank_id"), QMetaType::Int, 0),
            in(QStringLiteral("@BankCreditCard_id"), QMetaType::Int, 0),
            in(QStringLiteral("@BankCreditCardNumber"), QMetaType::QString, QString()),
            in(QStringLiteral("@Salesman_id"), QMetaType::Int, 0),
            in(QStringLiteral("@DoNotWriteTransaction"), QMetaType::Bool, false),
            in(QStringLiteral("@GiftCert_id"), QMetaType::Int, 0),
            in(QStringLiteral("@LogariasmosBank_id"), QMetaType::Int, 0),
            in(QStringLiteral("@LogariasmosBankTransaction_id"), QMetaType::Int, 0),
            in(QStringLiteral("@Offline"), QMetaType::Bool, false),
            out(QStringLiteral("@ErrorMessage"), QMetaType::QString)};
}

} // namespace

// Returns @ReturnValue: the new movement's id when a row was written, 1 otherwise; -1 (an
// unknown party, kind or storage) and -46 (the row could not be written) undo the call.
KOVIRA_PROCEDURE(VoucherCustomerUpdate, true, customerUpdateParams(), [](ProcContext &ctx) {
    // Only the fields that have a parameter are filled. freshDocument, reversedTransactionId,
    // partyRow, partyLocked and batch keep their defaults, so postMovement reads the party's row
    // itself and writes its own rows instead of leaving them to a batch.
    LedgerMovement m;
    m.userId = ctx.integer(QStringLiteral("@User_id"));
    m.cancel = ctx.flag(QStringLiteral("@Cancel"));
    m.voucherId = ctx.integer(QStringLiteral("@Voucher_ID"));
    m.voucherNumber = ctx.text(QStringLiteral("@Voucher_Number"));
    m.sxetikoVoucherId = ctx.integer(QStringLiteral("@SxetikoVoucher_ID"));
    // Despite its name, this parameter carries the kind (a Transactions row), not the id of a
    // movement; the id of the new movement comes back in @ReturnValue.
    m.kindId = ctx.integer(QStringLiteral("@CustomerTransaction_ID"));
    m.storageId = ctx.integer(QStringLiteral("@CustomerTransaction_ShopStorage_id"));
    m.customerId = ctx.integer(QStringLiteral("@Customer_ID"));
    m.total = ctx.money(QStringLiteral("@Voucher_TotalValue"));
    // The date goes on as toDate gives it: unlike VoucherCustomerGetBonus, this procedure puts no
    // default in place of a missing one.
    m.date = ledger::toDate(ctx.param(QStringLiteral("@Voucher_Date")));
    m.net = ctx.money(QStringLiteral("@Voucher_NetValue"));
    m.vat = ctx.money(QStringLiteral("@Voucher_VatValue"));
    m.info = ctx.text(QStringLiteral("@Voucher_Info"));
    m.bankId = ctx.integer(QStringLiteral("@Bank_id"));
    m.creditCardId = ctx.integer(QStringLiteral("@BankCreditCard_id"));
    m.creditCardNumber = ctx.text(QStringLiteral("@BankCreditCardNumber"));
    m.salesmanId = ctx.integer(QStringLiteral("@Salesman_id"));
    m.doNotWriteTransaction = ctx.flag(QStringLiteral("@DoNotWriteTransaction"));
    m.giftCertId = ctx.integer(QStringLiteral("@GiftCert_id"));
    m.bankAccountId = ctx.integer(QStringLiteral("@LogariasmosBank_id"));
    m.bankAccountTransactionId = ctx.integer(QStringLiteral("@LogariasmosBankTransaction_id"));
    m.offline = ctx.flag(QStringLiteral("@Offline"));
    QString message;
    const qint64 rv = ledger::postMovement(ctx, m, &message);
    ctx.setOutput(QStringLiteral("@ReturnValue"), rv);
    // Success is a row id or 1, so everything from 0 down is a failure, -48 for the gift
    // certificate included. The outputs are set before refuse, which has to be the returned value
    // because the movement may be partly written by then.
    if (rv <= 0) {
        ctx.setOutput(QStringLiteral("@ErrorMessage"), message);
        return ctx.refuse(int(rv));
    }
    // The id is not the procedure's own result: for a new movement 5012, @ReturnValue is 5012 and
    // the call still returns 1.
    return 1;
});

// The parentheses around the parameter list are needed: without them the preprocessor would take
// the commas between the braces as separators of macro arguments.
KOVIRA_PROCEDURE(VoucherCustomerGetBonus, false,
                 (QList<ParamSpec>{required(QStringLiteral("@Company_ID"), QMetaType::Int),
                                   required(QStringLiteral("@Customer_ID"), QMetaType::Int),
                                   in(QStringLiteral("@Voucher_ID"), QMetaType::Int, 0),
                                   in(QStringLiteral("@Voucher_Date"), QMetaType::QDateTime, QVariant()),
                                   in(QStringLiteral("@Voucher_NetValue"), QMetaType::Double, 0),
                                   in(QStringLiteral("@Voucher_TotalValue"), QMetaType::Double, 0),
                                   out(QStringLiteral("@Bonus"), QMetaType::Double)}),
                 [](ProcContext &ctx) {
                     QDate date = ledger::toDate(ctx.param(QStringLiteral("@Voucher_Date")));
                     // A call without a usable date is worked out as of today, so customerBonus
                     // gets a valid date in either case.
                     if (!date.isValid())
                         date = QDate::currentDate();
                     Money bonus;
                     // The three ids share one type, and so do the two amounts; a swapped pair
                     // would still compile. The order is company, party, document, and net before
                     // total.
                     const int rv = ledger::customerBonus(ctx, ctx.integer(QStringLiteral("@Company_ID")), ctx.integer(QStringLiteral("@Customer_ID")),
                                                          ctx.integer(QStringLiteral("@Voucher_ID")), date,
                                                          ctx.money(QStringLiteral("@Voucher_NetValue")),
                                                          ctx.money(QStringLiteral("@Voucher_TotalValue")), &bonus);
                     // @Bonus is set on both outcomes. A result of -1 means only that nothing was
                     // earned (bonus 0), so it is returned as it is, without refuse.
                     ctx.setOutput(QStringLiteral("@Bonus"), bonus.toVariant());
                     return rv;
                 });

} // namespace kovira
