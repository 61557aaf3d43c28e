/*
 * Carries out header operations of a document entry that need the database: numbering, a branch's
 * address, party search, a count of equal purchase numbers and the insurer of the scratch data.
 * The functions keep no state of their own; they read the header, code and party held by the
 * DocumentSession, and offlineNumbering and applyBranch write their results back into its header.
 * Questions to the user go through callbacks, which may be unset. A code or party has to be chosen
 * in the session first, otherwise the functions that depend on it return early or with a neutral
 * result.
 */
#include "documents/model/session/HeaderControls.h"

#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "documents/model/save/AfterStore.h"
#include "documents/model/session/DocumentSession.h"
#include "parties/procedures/CustomerSearchDecl.h"
#include "reference/procedures/VoucherCodesProcedures.h"
#include "reference/procedures/tables/InsurerGroups.h"

#include <QSqlQuery>

namespace kovira::docs {

// Read from the code row the session already holds, not afresh from the database, so a counter
// moved since that row was loaded does not show here.
qint64 HeaderControls::codeCounter(const DocumentSession &s) { return rowValue(s.code(), "VoucherCodeShop_number").toLongLong(); }

qint64 HeaderControls::offlineNumbering(DocumentSession &s, const NumberingDialogs &dialogs)
{
    const QVariant shown = s.value(QStringLiteral("voucher_number"));
    // A positive number already in the header wins; a missing, null, zero or negative one gives
    // way to the code's counter.
    const qint64 current = shown.isValid() && !shown.isNull() && shown.toLongLong() > 0 ? shown.toLongLong() : codeCounter(s);
    // Stored before anything is asked, so the header carries the number even when the user cancels
    // or no dialog is set.
    if (current > 0)
        s.setValue(QStringLiteral("voucher_number"), current);
    if (!dialogs.askNumber || s.code().isEmpty())
        return current;
    for (;;) {
        const std::optional<QString> answer = dialogs.askNumber(QString::number(current));
        if (!answer)
            return current; // Cancel answers the shown number
        bool ok = false;
        const qint64 n = answer->trimmed().toLongLong(&ok);
        // Text that is not a whole number, the empty answer included, ends the dialog with the
        // current number; it is not asked again.
        if (!ok) {
            if (dialogs.tell)
                dialogs.tell(QStringLiteral("Το \"%1\" δεν είναι έγκυρος ακέραιος αριθμός.").arg(answer->trimmed()));
            return current;
        }
        if (n == current)
            return current;
        // With 120 shown, an answer of 125 moves the counter in the database to 125 and then puts
        // 125 in the header; 118 gets the message below and the question again, still proposing
        // 120.
        if (n > current) {
            proc::VoucherCodesShops_MoveNumber(s.db(), {.User_id = s.session().User_ID,
                                                        .VoucherCode_id = rowValue(s.code(), "vouchercode_id").toLongLong(),
                                                        .Number = n});
            s.setValue(QStringLiteral("voucher_number"), n);
            return n;
        }
        if (dialogs.tell)
            dialogs.tell(QStringLiteral("Αυτό το παραστατικό έχει εκτυπωθεί ήδη, παρακαλώ σιγουρευτείτε και ξαναδοκιμάστε."));
    }
}

bool HeaderControls::applyBranch(DocumentSession &s, qint64 branchId, const std::function<bool()> &askVatChange)
{
    const qint64 party = rowValue(s.customer(), "Customer_id").toLongLong();
    if (party <= 0 || branchId <= 0)
        return false;
    // The conditions tie the branch to the session's party and company, so a branch of another
    // party finds no row and the header stays untouched.
    QSqlQuery &q = s.db().exec(QStringLiteral("SELECT b.Branch_Address, b.Branch_District, b.Branch_City, b.Branch_zipcode, b.Branch_vatstate_id"
                                              " FROM Branches b JOIN Customers c ON c.Customer_id = b.Branch_Customer_id"
                                              " WHERE b.Branch_id = :b AND b.Branch_Customer_id = :p AND c.Customer_Company_ID = :c"),
                               {{QStringLiteral("b"), branchId}, {QStringLiteral("p"), party}, {QStringLiteral("c"), s.session().Company_ID}});
    if (!q.next())
        return false;
    // The row is copied out before askVatChange runs, because q refers to a query object owned
    // elsewhere that other database work could reuse.
    const QString address = q.value(0).toString(), district = q.value(1).toString(), city = q.value(2).toString(), zip = q.value(3).toString();
    const qint64 vat = q.value(4).toLongLong();
    s.setValue(QStringLiteral("voucher_customer_branch_id"), branchId);
    // The header's VAT regime changes only if the branch has one (null reads as 0), it differs,
    // and the callback agrees. Declining, or having no callback, still lets the address below be
    // applied.
    if (vat > 0 && vat != s.value(QStringLiteral("voucher_vatstate_id")).toLongLong() && askVatChange && askVatChange())
        s.setValue(QStringLiteral("voucher_vatstate_id"), vat);
    s.setValue(QStringLiteral("voucher_customer_address"), address);
    s.setValue(QStringLiteral("voucher_customer_district"), district);
    s.setValue(QStringLiteral("voucher_customer_city"), city);
    s.setValue(QStringLiteral("voucher_customer_zipcode"), zip);
    // City and address are joined and cut to 200 characters. For customer type 1 the branch is
    // where the goods go, for other types where they are loaded.
    const QString place = (city + QLatin1Char(' ') + address).left(200);
    s.setValue(s.customerType() == 1 ? QStringLiteral("voucher_DestinationPlace") : QStringLiteral("voucher_loadingPlace"), place);
    return true;
}

QList<qint64> HeaderControls::partiesByText(const DocumentSession &s, const QString &text)
{
    QList<qint64> ids;
    if (text.trimmed().isEmpty())
        return ids;
    const ProcResult r = proc::SelectCustomer(s.db(), {.Company_ID = s.session().Company_ID, .User_ID = s.session().User_ID,
                                                       .Customer_Type = s.customerType(), .Customer_SearchString = text.trimmed(), .Search_Type = 1});
    const ResultSet &rs = r.resultSet(0);
    // The id column is located by name, ignoring case, so the procedure may order its columns
    // freely; without such a column the list is empty.
    for (int c = 0; c < rs.columns.size(); ++c)
        if (rs.columns.at(c).compare(QLatin1String("Customer_id"), Qt::CaseInsensitive) == 0) {
            for (const QVariantList &row : rs.rows)
                ids << row.at(c).toLongLong();
            return ids;
        }
    return ids;
}

int HeaderControls::samePurchaseNumberCount(const DocumentSession &s)
{
    const QVariant number = s.value(QStringLiteral("voucher_number"));
    const qint64 code = s.value(QStringLiteral("voucher_vouchercode_id")).toLongLong();
    const qint64 party = s.value(QStringLiteral("voucher_Customer_ID")).toLongLong();
    // A count needs number, code and party together. If one is missing the result is 0 without a
    // query, so 0 does not prove that the number is unused.
    if (number.isNull() || !number.isValid() || number.toString().trimmed().isEmpty() || code <= 0 || party <= 0)
        return 0;
    // The document's own id is left out, otherwise an already stored document being edited would
    // count itself.
    return s.db()
        .scalar(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE voucher_number = :n AND voucher_vouchercode_id = :v"
                               " AND voucher_Customer_ID = :p AND Voucher_Company_ID = :c AND Voucher_myMode = 0 AND Voucher_id <> :self"),
                {{QStringLiteral("n"), number.toLongLong()},
                 {QStringLiteral("v"), code},
                 {QStringLiteral("p"), party},
                 {QStringLiteral("c"), s.session().Company_ID},
                 {QStringLiteral("self"), s.voucherId()}})
        .toInt();
}

HeaderControls::ScratchInsurance HeaderControls::GetInsurance_id(const DocumentSession &s)
{
    ScratchInsurance out;
    // The aggregate yields a row even when the slot has no scratch data, giving 0; if several rows
    // carry an insurer, the highest id is taken.
    out.insuranceId = s.db()
                          .scalar(QStringLiteral("SELECT COALESCE(MAX(VoucherAdd_Insurance_id), 0) FROM VouchersAddsTemp"
                                                 " WHERE VoucherAdd_user_id = :user AND VoucherAdd_session = :key"),
                                  {{QStringLiteral("user"), s.session().User_ID}, {QStringLiteral("key"), s.scratchKey()}})
                          .toLongLong();
    out.customerGroupId = tables::insurerCustomerGroup(s.db(), out.insuranceId, s.session().Company_ID);
    return out;
}

} // namespace kovira::docs
