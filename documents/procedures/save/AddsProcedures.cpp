/*
 * Writes the extra data kept beside a document, makes the insurer's payment line from two amounts,
 * and sets the workflow state of a list of documents. The procedures take the company from the
 * acting user, and a stored document must belong to it before its data changes. The store
 * procedure fills either the stored row or the user's scratch row, then hands a changed state to
 * the state procedure, so a state set from the form leaves the same history row as one set on a
 * list. The insurance procedure inserts a payment line and then calls the posting procedure for
 * that document.
 */
#include "documents/procedures/save/AddsProcedures.h"
#include "core/procedures/SessionProcedures.h"
#include "core/types/Money.h"
#include "database/Dialect.h"
#include "database/Procedure.h"
#include "documents/procedures/settlement/Settlement.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDate>
#include <QSqlQuery>

namespace kovira {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// SQLite has no FOR UPDATE clause, so the suffix is empty there; for another engine it is appended
// after the WHERE of a select.
QString rowLock(ProcContext &ctx) { return ctx.engine() == Engine::SQLite ? QString() : s(" FOR UPDATE"); }

// A policy in force: known, not expired (no date: never) and not switched off.
bool policyInForce(ProcContext &ctx, qint64 policy)
{
    // A missing inactive flag is read as 0, so such a policy counts as switched on. An unknown id
    // gives no row and is turned down below like a switched-off policy.
    const ResultSet r = ctx.select(s("SELECT InsurancePolicy_expirationDate, COALESCE(InsurancePolicy_Inactive, 0) FROM InsurancesPolicies"
                                     " WHERE InsurancePolicy_id = :p"),
                                   {{s("p"), policy}});
    if (r.rowCount() != 1 || r.rows.at(0).at(1).toInt() != 0)
        return false;
    const QVariant expires = r.rows.at(0).at(0);
    if (expires.isNull() || expires.toString().isEmpty())
        return true;
    // The date may arrive as text, so three readings are tried in order: the variant's own
    // conversion, the first 19 characters as an ISO date and time ("2031-05-20 08:30:00.000"
    // becomes "2031-05-20T08:30:00"), then the first ten as a date at midnight. Text that fits
    // none of them counts as not in force.
    QDateTime at = expires.toDateTime();
    if (!at.isValid())
        at = QDateTime::fromString(expires.toString().left(19).replace(u' ', u'T'), Qt::ISODate);
    if (!at.isValid())
        at = QDateTime(QDate::fromString(expires.toString().left(10), Qt::ISODate), QTime(0, 0));
    return at.isValid() && at > QDateTime::currentDateTime();
}

} // namespace

namespace docs {

// VoucherAddsStore pastes column names into its UPDATE, where a name cannot be bound, so this list
// decides which names may reach the SQL text. The user, session and static id columns are left out
// because the procedure sets them itself.
const QStringList &voucherAddsColumns()
{
    static const QStringList columns{
        s("VoucherAdd_Insurance_id"), s("VoucherAdd_MemberShipNo"), s("VoucherAdd_InsurancePolicy_id"), s("VoucherAdd_InsurancePolicyClass_id"),
        s("VoucherAdd_Doctor_id"), s("VoucherAdd_PONumber"), s("VoucherAdd_GRN"), s("VoucherAdd_Employee_id"), s("VoucherAdd_DeliveryNote"),
        s("VoucherAdd_ApprovalAmount"), s("VoucherAdd_DeductableAmount"), s("VoucherAdd_DeductablePercentage"), s("VoucherAdd_DeductableLimit"),
        s("VoucherAdd_CustomerPayable"), s("VoucherAdd_Info"), s("VoucherAdd_ApprovalCode"), s("VoucherAdd_InsurancePolicy"),
        s("VoucherAdd_InsurancePolicyClass"), s("VoucherAdd_InsurancePolicyCompany"), s("VoucherAdd_InsurancePolicyNetwork")};
    return columns;
}

} // namespace docs

// Policy and doctor are checked for both kinds of row, before either is touched. An id of 0 or
// below means none was chosen and skips its check.
KOVIRA_DEFINE_PROCEDURE(VoucherAddsStore, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const qint64 staticId = ctx.integer(s("@Voucher_StaticID"));
    const bool stored = ctx.integer(s("@Stored")) == 1;
    const QVariantMap given = ctx.param(s("@Values")).toMap();
    // Keys match without regard to case but are stored in the list's spelling, and a key outside
    // the list is dropped. A column the form did not send is absent here, so the UPDATE leaves its
    // old value in place.
    QVariantMap values;
    for (const QString &column : docs::voucherAddsColumns())
        for (auto it = given.constBegin(); it != given.constEnd(); ++it)
            if (it.key().compare(column, Qt::CaseInsensitive) == 0)
                values.insert(column, it.value());

    // 1. A chosen policy must be in force before anything is written.
    if (const qint64 policy = values.value(s("VoucherAdd_InsurancePolicy_id")).toLongLong(); policy > 0 && !policyInForce(ctx, policy))
        return ctx.refuse(-1);
    // The doctor list is the company's.
    if (const qint64 doctor = values.value(s("VoucherAdd_Doctor_id")).toLongLong(); doctor > 0
        && ctx.scalar(s("SELECT COUNT(*) FROM Doctors WHERE doctor_id = :d AND doctor_company_id = :c"), {{s("d"), doctor}, {s("c"), company}})
                   .toInt()
            == 0)
        return ctx.refuse(-2);

    // 2. The row.
    Binds b;
    QStringList sets;
    // Turns the values into SET pieces with numbered binds: the first two become :v0 and :v1, from
    // the list's size before each is added. It reads the values when called, so a column must be
    // removed before the call, not after.
    auto assign = [&] {
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            const QString key = s("v") + QString::number(sets.size());
            sets << it.key() + s(" = :") + key;
            // An empty string or invalid value is written as NULL and so clears the column; a
            // numeric 0 is kept.
            const bool blank = !it.value().isValid() || (it.value().typeId() == QMetaType::QString && it.value().toString().isEmpty());
            b.add(key, blank ? QVariant() : it.value());
        }
    };
    if (stored) {
        // The UPDATE below selects by static id alone, so this check is what ties the row to the
        // user's company.
        if (staticId <= 0
            || ctx.scalar(s("SELECT COUNT(*) FROM Vouchers WHERE Voucher_StaticID = :s AND Voucher_Company_ID = :c"), {{s("s"), staticId}, {s("c"), company}})
                       .toInt()
                == 0)
            return ctx.refuse(-2);
        const qint64 existing = ctx.scalar(s("SELECT COALESCE(MAX(VoucherAdd_id), 0) FROM VouchersAdds WHERE VoucherAdd_VoucherStatic_id = :s"),
                                           {{s("s"), staticId}})
                                    .toLongLong();
        // A bare row is inserted first so that the same UPDATE serves a new and an existing row.
        // On this first write the insurer is still among the values.
        if (existing == 0)
            ctx.exec(s("INSERT INTO VouchersAdds (VoucherAdd_VoucherStatic_id) VALUES (:s)"), {{s("s"), staticId}});
        else
            values.remove(s("VoucherAdd_Insurance_id")); // the insurer of a stored document stays as it was given
        assign();
        // Added on every call, so the SET list is never empty even when the form sent no known
        // column.
        sets << s("VoucherAdd_user_id = :u");
        b.add(s("u"), user);
        b.add(s("static"), staticId);
        ctx.exec(s("UPDATE VouchersAdds SET ") + sets.join(s(", ")) + s(" WHERE VoucherAdd_VoucherStatic_id = :static"), b);
    } else {
        // User and scratch key together identify the row, so drafts with different keys stay
        // apart. The first call creates it and later ones update it.
        const Binds owner{{s("u"), user}, {s("k"), ctx.text(s("@Scratch_Key"))}};
        if (ctx.scalar(s("SELECT COUNT(*) FROM VouchersAddsTemp WHERE VoucherAdd_user_id = :u AND VoucherAdd_session = :k"), owner).toInt() == 0)
            ctx.exec(s("INSERT INTO VouchersAddsTemp (VoucherAdd_user_id, VoucherAdd_session) VALUES (:u, :k)"), owner);
        assign();
        sets << s("VoucherAdd_VoucherStatic_id = :static");
        // A document without a static id yet is linked as NULL, not 0.
        b.add(s("static"), staticId > 0 ? QVariant(staticId) : QVariant());
        b.add(s("u"), user);
        b.add(s("k"), ctx.text(s("@Scratch_Key")));
        ctx.exec(s("UPDATE VouchersAddsTemp SET ") + sets.join(s(", ")) + s(" WHERE VoucherAdd_user_id = :u AND VoucherAdd_session = :k"), b);
    }

    // 3. The state, when another one was chosen for a stored document.
    const qint64 voucher = ctx.integer(s("@Voucher_id"));
    const qint64 state = ctx.integer(s("@VoucherState_id"));
    // Applies after either branch. A document opened in state 2 and left there gets no history
    // row; moved to 4, it is passed on as a list of one.
    if (voucher > 0 && state != ctx.integer(s("@OpeningState_id")))
        proc::UpdateVouchers_VouchersStates(ctx, {.User_ID = int(user),
                                                  .Vouchers_Ids = QString::fromLatin1(IdList::XmlHeader) + s("<REC ID=\"%1\" />").arg(voucher)
                                                      + QString::fromLatin1(IdList::XmlFooter),
                                                  .VoucherState_ID = int(state)});
    return 1;
});

// Refusals come in a fixed order: document, already created, approval amount, deductible, payment
// way. With several problems the first one is reported, so an existing line gives -3 even when the
// amounts are blank.
KOVIRA_DEFINE_PROCEDURE(VoucherCreateInsuranceTransaction, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const qint64 voucher = ctx.integer(s("@Voucher_id"));
    // The document's row is held for the call: a second workstation waits, then counts ours.
    const ResultSet doc = ctx.select(s("SELECT Voucher_StaticID FROM Vouchers WHERE Voucher_id = :v AND Voucher_Company_ID = :c") + rowLock(ctx),
                                     {{s("v"), voucher}, {s("c"), company}});
    // 0 stands for no matching document as well as for one without a static id; both end in -2.
    const qint64 staticId = doc.rowCount() == 1 ? doc.rows.at(0).at(0).toLongLong() : 0;
    if (staticId <= 0)
        return ctx.refuse(-2);
    // The parameter is text, and blank or non-numeric text converts to 0. That is treated as no
    // way set, but reported only after the amounts are checked.
    const qint64 way =
        proc::SelectParameter(ctx, {.User_id = int(user), .Parameter_Code = s("VoucherInsurancePaymentWay"), .Company_id = int(company)})
            .output(s("@Value1"))
            .toString()
            .trimmed()
            .toLongLong();
    // Movements of the way's kind related to the document, or the way's line already typed.
    const int done = way <= 0 ? 0
                              : ctx.scalar(s("SELECT (SELECT COUNT(*) FROM CustomersTransactions t JOIN PaymentWays p ON p.paymentway_id = :w"
                                             "   AND p.paymentway_company_id = :c AND t.CustomerTransaction_Transaction_ID = p.PaymentWay_CustomerTransaction_id"
                                             "  WHERE t.CustomerTransaction_SxetikoVoucher_id = :s AND t.CustomerTransaction_Company_id = :c2)"
                                             " + (SELECT COUNT(*) FROM VouchersCreateTransactions l WHERE l.VoucherCreateTransaction_Voucher_StaticID = :s2"
                                             "   AND l.VoucherCreateTransaction_PaymentWay_ID = :w2)"),
                                           {{s("w"), way}, {s("c"), company}, {s("s"), staticId}, {s("c2"), company}, {s("s2"), staticId}, {s("w2"), way}})
                                    .toInt();
    // Movements are matched by the transaction kind of the payment way, so one made through
    // another way of the same kind counts too.
    if (done > 0)
        return ctx.refuse(-3);
    bool ok = false;
    const Money approval = Money::fromString(ctx.text(s("@ApprovalAmount")).trimmed(), &ok);
    // Blank is tested apart from the parse result, so an empty field is refused whatever the
    // parser makes of it, while a typed 0 is an amount.
    if (ctx.text(s("@ApprovalAmount")).trimmed().isEmpty() || !ok)
        return ctx.refuse(-4);
    const Money deductible = Money::fromString(ctx.text(s("@DeductableAmount")).trimmed(), &ok);
    if (ctx.text(s("@DeductableAmount")).trimmed().isEmpty() || !ok)
        return ctx.refuse(-5);
    if (way <= 0)
        return ctx.refuse(-6);
    // For example, an approval of 1200.50 less a deductible of 200.25 gives a line of 1000.25.
    const Money value = (approval - deductible).round(2);
    ctx.exec(s("INSERT INTO VouchersCreateTransactions (VoucherCreateTransaction_Voucher_StaticID, VoucherCreateTransaction_PaymentWay_ID,"
               " VoucherCreateTransaction_date, VoucherCreateTransaction_dose, VoucherCreateTransaction_DoseValue, VoucherCreateTransaction_SumValue,"
               " VoucherCreateTransaction_Info) VALUES (:s, :w, :d, 1, :v, :v2, :i)"),
             {{s("s"), staticId},
              {s("w"), way},
              {s("d"), QDate::currentDate()},
              {s("v"), value.toVariant()},
              {s("v2"), value.toVariant()},
              {s("i"), s("Αυτόματα Δημιουργημένη Κίνηση Ασφάλειας")}});
    // The call receives no amount, only the user and document, so the line must be inserted before
    // it. Any negative result is reported as -1, and the refusal drops that line as well.
    const ProcResult posted = proc::VoucherCreateTransactions(ctx, {.User_id = int(user), .Voucher_id = int(voucher)});
    if (posted.returnValue < 0)
        return ctx.refuse(-1);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(UpdateVouchers_VouchersStates, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_ID"));
    const qint64 company = reference::userCompany(ctx, user);
    // A list that cannot be read is refused as a whole, before any document changes.
    const std::optional<QList<qint64>> ids = IdList::idsFromXml(ctx.text(s("@Vouchers_Ids")));
    if (!ids)
        return ctx.refuse(-1);
    const qint64 state = ctx.integer(s("@VoucherState_ID"));
    int changed = 0;
    for (qint64 id : *ids) {
        const ResultSet r = ctx.select(s("SELECT Voucher_StaticID FROM Vouchers WHERE Voucher_id = :v AND Voucher_Company_ID = :c"),
                                       {{s("v"), id}, {s("c"), company}});
        if (r.rowCount() != 1)
            continue; // another company's or an unknown document is left alone
        // A document without a static id is recorded in the history under its own id.
        const qint64 staticId = r.rows.at(0).at(0).toLongLong() > 0 ? r.rows.at(0).at(0).toLongLong() : id;
        // A state of 0 or below clears the column to NULL.
        ctx.exec(s("UPDATE Vouchers SET voucher_voucherstate_id = :st WHERE Voucher_id = :v AND Voucher_Company_ID = :c"),
                 {{s("st"), state > 0 ? QVariant(state) : QVariant()}, {s("v"), id}, {s("c"), company}});
        // The time is an SQL expression of the current dialect, so it is placed in the text and
        // not bound.
        ctx.exec(s("INSERT INTO VouchersStatesChanges (VoucherStateChange_Voucher_StaticID, VoucherStateChange_VoucherState_id,"
                   " VoucherStateChange_User_id, VoucherStateChange_ReadDate) VALUES (:st, :s, :u, %1)")
                     .arg(ctx.dialect().now()),
                 {{s("st"), staticId}, {s("s"), state}, {s("u"), user}});
        // The current state is not compared, so a document already in the chosen state is logged
        // and counted too.
        ++changed;
    }
    return changed;
});

} // namespace kovira
