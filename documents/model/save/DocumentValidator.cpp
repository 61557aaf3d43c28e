/*
 * Decides whether a document may be stored. validate recalculates it, then runs numbered checks in
 * a fixed order and returns at the first failure, so later checks can rely on what earlier ones
 * established. Line checks query the scratch tables by user and scratch key, while header, code
 * and customer checks read the session. Some failures can be overruled through the SaveDialogs
 * callbacks. An empty optional means that every check passed.
 */
#include "documents/model/save/DocumentValidator.h"
#include "documents/model/save/LineTracking.h"

#include "core/model/util/Numbers.h"
#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "documents/model/session/DocumentSession.h"
#include "reference/procedures/tables/InsurerGroups.h"

#include <QSqlQuery>

namespace kovira::docs {

namespace {

// Compares names without regard to case, since the map itself is case-sensitive. A missing column
// comes back as an invalid QVariant, which reads as 0 or as empty text.
QVariant codeField(const DocumentSession &s, const QString &name)
{
    const QVariantMap &c = s.code();
    for (auto it = c.constBegin(); it != c.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// Missing, NULL and 0 all mean off, so a column absent from the code's row leaves its check
// disabled.
bool codeFlag(const DocumentSession &s, const QString &name) { return codeField(s, name).toInt() != 0; }

// The same case-insensitive lookup over the customer's row, which is read below under differently
// cased names such as Customer_AFM and customer_Storage2Transfer.
QVariant customerField(const DocumentSession &s, const QString &name)
{
    const QVariantMap &c = s.customer();
    for (auto it = c.constBegin(); it != c.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// Invalid, NULL, 0 and non-numeric text all count as nothing chosen. A negative id counts as
// chosen.
bool isEmptyId(const QVariant &v) { return !v.isValid() || v.isNull() || v.toLongLong() == 0; }

// The values for the :user and :key placeholders that limit each scratch-table query to this
// document's rows. A query using other placeholder names has to add them itself.
Binds owner(const DocumentSession &s)
{
    return {{QStringLiteral("user"), s.session().User_ID}, {QStringLiteral("key"), s.scratchKey()}};
}

// Problem list, override message or refusal.
bool problemsAccepted(const SaveDialogs &dialogs, const ProblemList &list, const QString &override)
{
    // Without problem lines no dialog is opened and no override message shown.
    if (list.lines.isEmpty())
        return true;
    // An unset callback counts as a refusal, so a caller without dialogs cannot let problem lines
    // through. The override text appears only after the dialog has accepted the list.
    if (dialogs.problemList && dialogs.problemList(list)) {
        if (dialogs.tell)
            dialogs.tell(override);
        return true;
    }
    return false;
}

SaveRefusal refusal(SaveStep step, const QString &message) { return SaveRefusal{step, message}; }

} // namespace

// Some checks ask the user, so several dialogs may be answered before a later check still refuses.
// Exceptions are not caught here: an error from a query ends the validation and reaches the
// caller.
std::optional<SaveRefusal> DocumentValidator::validate(DocumentSession &s, const SaveInputs &in, const SaveDialogs &dialogs)
{
    Session &ses = s.session();
    Database &db = s.db();
    // Any customer type other than 1 is treated as a purchase, which skips the discount, stock,
    // insurance, customer-group and VAT-exemption checks.
    const bool sales = s.customerType() == 1;

    // 1. Everything recalculated.
    s.noUpdateDetailRecord = false;
    // Has to run before the checks, because they read the header totals and the scratch lines.
    // Otherwise stale amounts would be judged.
    s.UpdateDetailRecord();

    // 2. Line discounts over the limit.
    const Money maxDiscount = Money::fromVariant(ses.MaxDiscountPerLine.trimmed().isEmpty() ? QStringLiteral("0") : ses.MaxDiscountPerLine.trimmed());
    // A blank parameter becomes 0, and 0 switches the check off; it does not forbid discounts. A
    // non-zero UnlockDiscountF9 skips it as well.
    if (sales && maxDiscount.isPositive() && in.UnlockDiscountF9 == 0) {
        Binds b = owner(s);
        // The limit is rounded to two decimals and the comparison is strict: with a limit of 10, a
        // line at 10.00 passes and one at 10.01 is counted. Lines without a product, or whose
        // voucherdetail_BPused is not 0, are left out.
        b.add(QStringLiteral("max"), maxDiscount.round(2).toVariant());
        const int n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :user AND voucherdetail_session = :key"
                                               " AND voucherdetail_product_id > 0 AND voucherdetail_BPused = 0 AND voucherdetail_discountpercentage > :max"),
                                b)
                          .toInt();
        if (n > 0)
            return refusal(SaveStep::MaxDiscountPerLine,
                           QStringLiteral("Οι εκπτώσεις των γραμμών του παραστατικού υπερβαίνουν την μέγιστη!\rΠαράμετρος MaxDiscountPerLine=")
                               + ses.MaxDiscountPerLine);
    }

    // Read once and used by the stock, restriction, storage and production checks below.
    const qint64 storage = s.value(QStringLiteral("voucher_shopstorage_id")).toLongLong();

    // 3. Stock.
    if (sales && ses.VoucherFullQuantityCheckRestrict
        && codeField(s, QStringLiteral("StorageTransaction_flag3")).toString() == QLatin1String("+")) {
        // The two zeros are the insurer and the customer group, which have no part in a stock
        // problem.
        const ProblemList list{ProblemKind::Stock, stockProblemLines(db, ses.User_ID, s.scratchKey(), storage), storage, 0, 0};
        if (!problemsAccepted(dialogs, list,
                              QStringLiteral("Υπάρχουν προϊόντα στα οποία θα δημιουργηθούν αρνητικές ποσότητες\rαλλά θα αγνοηθούν λόγω κωδικού εποπτείας.")))
            return refusal(SaveStep::FullQuantity,
                           QStringLiteral("Η καταχώρηση δεν θα ολοκληρωθεί.\rθα δημιουργηθούν αρνητικές ποσότητες.\r#FullQuantityCheckRestrict"));
    }

    // 4. Insurance rules.
    if (sales && ses.Insurance_Enabled == 1) {
        // MAX over no rows is NULL, so COALESCE yields 0 for a document without insurance data,
        // and the rest of this check is skipped.
        const qint64 insurer = db.scalar(QStringLiteral("SELECT COALESCE(MAX(VoucherAdd_Insurance_id), 0) FROM VouchersAddsTemp"
                                                        " WHERE VoucherAdd_user_id = :user AND VoucherAdd_session = :key"),
                                         owner(s))
                                   .toLongLong();
        if (insurer > 0) {
            const qint64 group = tables::insurerCustomerGroup(db, insurer, ses.Company_ID);
            // Refused outright, with no dialog to overrule it: the restricted products are looked
            // up by group, so without one there is nothing to check against.
            if (group <= 0)
                return refusal(SaveStep::Insurance, QStringLiteral("Δεν έχει οριστεί συνδεόμενο Γκρούπ πελατών στην επιλεγμένη Ασφαλιστική εταιρία!\r\n"
                                                                   "Η διαδικασία θα τερματιστεί."));
            // Uses the same lookup as the customer-group check below, but with the insurer's group
            // instead of the customer's own. Both checks can run for one document.
            const ProblemList list{ProblemKind::Insurance, restrictionProblemLines(db, ses.User_ID, s.scratchKey(), group), storage, insurer, group};
            if (!problemsAccepted(dialogs, list,
                                  QStringLiteral("Υπάρχουν προϊόντα που δεν συμφωνούν με τους κανονισμούς Ασφάλειας που έχουμε επιλέξει\r\n"
                                                 "αλλά θα αγνοηθούν λόγω κωδικού εποπτείας.")))
                return refusal(SaveStep::Insurance,
                               QStringLiteral("Η καταχώρηση δεν θα ολοκληρωθεί.\rΥπάρχει ασυμφωνία Ασφαλιστικών Κανονισμών.\r#Insurance_Enabled"));
        }
    }

    // 5. Customer-group restrictions.
    if (sales && ses.CustomersGroupsRestrictions_Enabled == 1) {
        // A customer without a group gives 0 and passes, unlike an insurer without a group above.
        const qint64 group = customerField(s, QStringLiteral("Customer_CustomerGroup_id")).toLongLong();
        if (group > 0
            && !problemsAccepted(dialogs, ProblemList{ProblemKind::CustomerGroup, restrictionProblemLines(db, ses.User_ID, s.scratchKey(), group), storage, 0, group},
                                 QStringLiteral("Υπάρχουν προϊόντα που δεν συμφωνούν με τους κανονισμούς Περιορισμών που έχουμε επιλέξει\r"
                                                "αλλά θα αγνοηθούν λόγω κωδικού εποπτείας.")))
            return refusal(SaveStep::CustomerGroup,
                           QStringLiteral("Η καταχώρηση δεν θα ολοκληρωθεί.\rΥπάρχει ασυμφωνία Περιορισμών Γκρουπ Πελατών.\r#CustomerGroupsRestrictions_Enabled"));
    }

    // 6. Negative totals.
    const Money total = Money::fromVariant(s.value(QStringLiteral("voucher_totalvalue")));
    // Total and net are tested separately, so a negative net refuses even when the total is
    // positive. Zero passes here and is left to the zero-document check.
    const Money net = Money::fromVariant(s.value(QStringLiteral("voucher_netvalue")));
    if (total.isNegative() || net.isNegative())
        return refusal(SaveStep::NegativeTotals, QStringLiteral("Αρνητικές αξίες συνόλου παραστατικού, η καταχώρηση δεν θα εκτελεστεί."));

    // 7. Code, party and dates.
    const QDate date = s.value(QStringLiteral("voucher_date")).toDate();
    const QDate delivery = s.value(QStringLiteral("voucher_dateofdelivery")).toDate();
    // The typed code, its id and the loaded code row must all be there, since the text alone does
    // not prove that a code was loaded. Both dates must be valid because the next checks compare
    // their years: a gap of 2 passes, a gap of 3 is refused.
    if (in.voucherCodeText.trimmed().isEmpty() || isEmptyId(s.value(QStringLiteral("voucher_vouchercode_id"))) || s.code().isEmpty()
        || !s.hasCustomer() || !date.isValid() || !delivery.isValid())
        return refusal(SaveStep::RequiredData, QStringLiteral("Δεν έχουν συμπληρωθεί τα απαραίτητα στοιχεία"));

    // 8. Delivery year at most two years from the document's.
    if (qAbs(date.year() - delivery.year()) > 2)
        return refusal(SaveStep::DeliveryDate, QStringLiteral("Η ημερομηνία παράδοσης δεν είναι αποδεκτή."));

    // 9. Closed fiscal year.
    const bool periodOpen = CustomersPeriodOpen(db, date.year()) && ProductsPeriodOpen(db, date.year());
    // The year is that of the document date, not of the delivery date, and it must be open for
    // customers and for products alike.
    if (!periodOpen)
        return refusal(SaveStep::LockedYear, QStringLiteral("Η ημερομηνία της κίνησης αντιστοιχεί σε κλειδωμένη χρήση!\rΗ Καταχώρηση δεν θα εκτελεστεί."));

    // 10. Company change lock (the administrator code is checked against its hash).
    if (!CheckCompanyDateLock(db, ses, date, periodOpen, QStringLiteral("Η Καταχώρηση του παραστατικού δεν θα εκτελεστεί."), dialogs.dateLock))
        return refusal(SaveStep::DateLock, QString());

    // 11. Posting approval code.
    if (codeFlag(s, QStringLiteral("VoucherCodeShop_NeedAuthCode"))) {
        // With no way to ask for the code, the document is refused with a text instead of going
        // through unapproved.
        if (!dialogs.approvalCode)
            return refusal(SaveStep::ApprovalCode, QStringLiteral("Δεν είναι δυνατή η καταχώρηση.\rCheckUnlockVoucher"));
        if (!dialogs.approvalCode())
            return refusal(SaveStep::ApprovalCode, QString()); // the dialog told why, or the user cancelled it
    }

    // 12. Zero document.
    if (total.isZero() && codeFlag(s, QStringLiteral("VoucherCode_RestrictZeroVoucher")))
        return refusal(SaveStep::ZeroVoucher, QStringLiteral("Δεν επίτρέπεται καταχώρηση παραστατικού με μηδενική αξία."));

    // 13. Zero lines.
    if (codeFlag(s, QStringLiteral("VoucherCode_RestrictZeroLinesForVoucher"))) {
        // Stricter than the zero-document check: lines of 50.00 and 0.00 give a non-zero total but
        // are refused here. A NULL final price counts as zero, and rows without a product are
        // ignored.
        const int n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :user AND voucherdetail_session = :key"
                                               " AND voucherdetail_product_id > 0 AND COALESCE(voucherdetail_finalPrice, 0) = 0"),
                                owner(s))
                          .toInt();
        if (n > 0)
            return refusal(SaveStep::ZeroLines, QStringLiteral("Δεν επίτρέπεται καταχώρηση παραστατικού με γραμμές μηδενικής τελικής αξίας."));
    }

    // 14. Lots of products kept by lot (order codes of the side and codes that do not check lots are exempt).
    if (VoucherCheckIfLotsAreMissing(s))
        return refusal(SaveStep::Lots, QStringLiteral("Υπάρχουν προϊόντα για τα οποία δεν έχετε επιλέξει παρτίδες.\rΕπιλέξτε παρτίδες και προσπαθήστε ξανά."));

    // 15. Required header fields.
    const struct {
        // Exactly 1 makes the field required; any other value leaves it optional.
        int enabled;
        // Header column holding the chosen id, where 0 or NULL counts as not chosen.
        const char *column;
        // Greek text, hence converted with fromUtf8 below; fromLatin1 would garble it.
        const char *message;
    } required[] = {
        {ses.Salesman_enable, "voucher_salesman_id", "Δεν έχει επιλεγεί πωλητής."},
        {ses.PaymentWay_enable, "voucher_paymentway_id", "Δεν έχει επιλεγεί τρόπος πληρωμής."},
        {ses.DeliveryWay_enable, "voucher_shipmentway_id", "Δεν έχει επιλεγεί τρόπος αποστολής."},
        {ses.Payman_enable, "voucher_payman_id", "Δεν έχει επιλεγεί εισπράκτορας."},
        {ses.WhyMove_enable, "voucher_whymove_id", "Δεν έχει επιλεγεί σκοπός διακίνησης."},
    };
    // The table's order decides which message is shown: with both salesman and payment way
    // missing, only the salesman is reported.
    for (const auto &r : required)
        if (r.enabled == 1 && isEmptyId(s.value(QString::fromLatin1(r.column))))
            return refusal(SaveStep::RequiredHeaderField, QString::fromUtf8(r.message));

    // 16. A storage other than the default.
    if (ses.PossibleShopStorageViolation == 1 && storage != ses.ShopStorageForVouchers
        && !(dialogs.storageViolation && dialogs.storageViolation()))
        return refusal(SaveStep::StorageViolation, QStringLiteral("Η διαδικασία καταχώρησης θα διακοπεί."));

    // 17. Serial numbers.
    if (ses.SerialNo_Enable && in.CheckSerials
        && (sales ? ses.SerialNo_forSales : ses.SerialNo_forBuys)) {
        // The extra names carry the same user and key for the subqueries. Each placeholder name in
        // the SQL needs its own entry here.
        Binds b = owner(s);
        b.add(QStringLiteral("user2"), ses.User_ID);
        b.add(QStringLiteral("key2"), s.scratchKey());
        b.add(QStringLiteral("user3"), ses.User_ID);
        b.add(QStringLiteral("key3"), s.scratchKey());
        // Lists lines of products with Product_SerialNo 1 or 2 that have no serial numbers, a
        // count other than the quantity, or a number belonging to another product. Quantity 3 with
        // 2 numbers is listed. The NOT EXISTS part is not redundant: at quantity 0 without numbers
        // the counts agree, yet the line is still listed.
        QSqlQuery &q = db.exec(
            QStringLiteral("SELECT d.voucherdetail_productcode FROM VouchersDetailsTemp d JOIN Products p ON p.product_id = d.voucherdetail_product_id"
                           " WHERE d.voucherdetail_user_id = :user AND d.voucherdetail_session = :key AND p.Product_SerialNo IN (1, 2)"
                           " AND (NOT EXISTS (SELECT 1 FROM VouchersSNsTemp n WHERE n.VoucherSN_user_id = :user3 AND n.VoucherSN_session = :key3"
                           "        AND n.VoucherSN_VoucherDetail_StaticID = d.VoucherDetail_StaticID)"
                           "   OR (SELECT COUNT(*) FROM VouchersSNsTemp n WHERE n.VoucherSN_user_id = :user2 AND n.VoucherSN_session = :key2"
                           "        AND n.VoucherSN_VoucherDetail_StaticID = d.VoucherDetail_StaticID) <> d.voucherdetail_quantity"
                           "   OR EXISTS (SELECT 1 FROM VouchersSNsTemp n WHERE n.VoucherSN_user_id = :user2 AND n.VoucherSN_session = :key2"
                           "        AND n.VoucherSN_VoucherDetail_StaticID = d.VoucherDetail_StaticID AND n.VoucherSN_Product_id <> d.voucherdetail_product_id))"
                           " ORDER BY d.VoucherDetail_id"),
            b);
        // All offending lines are collected so that one message covers them. A product code
        // appears once for each of its lines.
        QStringList codes;
        while (q.next())
            codes << q.value(0).toString();
        if (!codes.isEmpty())
            return refusal(SaveStep::Serials, QStringLiteral("Εντοπίστηκε διαφορά στους Σειριακούς Αριθμούς:\n\n") + codes.join(QLatin1Char('\n')));
    }

    // 18. Zero VAT without an exemption reason (e-invoiced sales).
    if (sales && ses.Region == QLatin1String("1") && ses.AADEMYDATA_Enabled == 1 && codeFlag(s, QStringLiteral("VoucherCodeShop_MyData"))) {
        // NULL and 0 are treated alike for both columns: a line without a VAT percentage needs an
        // exemption reason just like one at 0%. A line with any other percentage is not listed,
        // whatever its reason.
        QSqlQuery &q = db.exec(QStringLiteral("SELECT voucherdetail_productcode, voucherdetail_productdescription FROM VouchersDetailsTemp"
                                              " WHERE voucherdetail_user_id = :user AND voucherdetail_session = :key AND voucherdetail_product_id > 0"
                                              " AND COALESCE(voucherdetail_vatstate_percentage, 0) = 0 AND COALESCE(voucherdetail_vatexclude_id, 0) = 0"
                                              " ORDER BY VoucherDetail_id"),
                               owner(s));
        QStringList lines;
        while (q.next())
            lines << q.value(0).toString() + QStringLiteral("  ") + q.value(1).toString();
        if (!lines.isEmpty())
            return refusal(SaveStep::VatExcludes, QStringLiteral("Υπάρχουν προϊόντα με 0% ΦΠΑ χωρίς να έχει επιλεγεί ο λόγος εξαίρεσης του φόρου.\n\n")
                                                      + lines.join(QLatin1Char('\n')));
    }

    // 19. A party loaded.
    if (!s.hasCustomer())
        return refusal(SaveStep::NoParty, sales ? QStringLiteral("Δεν έχει επιλεγεί πελάτης.") : QStringLiteral("Δεν έχει επιλεγεί προμηθευτής."));

    // 20. Tax number.
    if (codeFlag(s, QStringLiteral("VoucherCode_AFMcheck")) && customerField(s, QStringLiteral("Customer_AFM")).toString().trimmed().isEmpty())
        return refusal(SaveStep::Afm, QStringLiteral("Το ΑΦΜ του επιλεγμένου συναλλασόμενου είναι κενό,\rη καταχώρηση δεν θα εκτελεστεί."));

    // 21. Raw materials of a production code.
    if (codeField(s, QStringLiteral("vouchercode_storageTransaction2Production_id")).toLongLong() > 0) {
        // Three cases: NULL or a missing column only tells the user that the setting was not
        // chosen and carries on, 0 skips the check silently, and any other number runs it. This is
        // why codeFlag is not used, as it would merge the first two.
        const QVariant check = codeField(s, QStringLiteral("VoucherCode_CheckProductElementsQuantities"));
        if (check.isNull() || !check.isValid()) {
            if (dialogs.tell)
                dialogs.tell(QStringLiteral("Δεν έχετε επιλέξει: \rΣχεδιασμός Παραστατικών -> Αρ.Παραστατικών Πωλήσεων -> Παραγωγή Έλεγχος Ποσοτήτων"));
        } else if (check.toInt() != 0) {
            // A switched-on check that cannot run must not let the document through unchecked.
            if (!ProcedureRegistry::global().find(QStringLiteral("VouchersDetailsTempCheckProduction")))
                return refusal(SaveStep::Production, QStringLiteral("Ο έλεγχος ποσοτήτων πρώτων υλών της παραγωγής δεν είναι διαθέσιμος.\r"
                                                                    "Η καταχώρηση δεν θα εκτελεστεί."));
            // The procedure receives the user and scratch key instead of the lines, together with
            // the storage to check against.
            const ProcResult r = db.call(QStringLiteral("VouchersDetailsTempCheckProduction"),
                                         {{QStringLiteral("@User_id"), ses.User_ID}, {QStringLiteral("@Scratch_Key"), s.scratchKey()},
                                          {QStringLiteral("@ShopStorage_id"), storage}});
            // Only -1 is treated as a shortage; any other return value lets the validation
            // continue.
            if (r.returnValue == -1) {
                if (!dialogs.productionShortage)
                    return refusal(SaveStep::Production, QStringLiteral("Δεν επαρκούν οι ποσότητες των πρώτων υλών της παραγωγής.\r"
                                                                        "Η καταχώρηση δεν θα εκτελεστεί."));
                // The dialog shows the shortage but cannot overrule it. The refusal that follows
                // has no text, so the user is not told twice.
                dialogs.productionShortage(storage);
                return refusal(SaveStep::Production, QString());
            }
        }
    }

    // 22. Transfer storage of a party that needs one.
    if (customerField(s, QStringLiteral("customer_Storage2Transfer")).toInt() != 0 && isEmptyId(s.value(QStringLiteral("voucher_shopstorage2Transfer_id"))))
        return refusal(SaveStep::TransferStorage, QStringLiteral("Επιλέξτε αποθηκευτικό χώρο για μεταφορά των ποσοτήτων."));

    // Nothing has been stored at this point; the empty result only tells the caller that it may go
    // on to store.
    return std::nullopt;
}

} // namespace kovira::docs
