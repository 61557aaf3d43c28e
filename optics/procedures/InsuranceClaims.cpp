// The insurance documents list and the claims staging. Every value from outside is bound;
// a claim is reached through its document, so the acting company's checks hold for the
// staging tables that have no company column of their own.
#include "optics/procedures/InsuranceClaims.h"

#include "core/model/criteria/Conditions.h"
#include "database/Dialect.h"
#include "database/IdListMatch.h"
#include "parties/model/CareRecords.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>

namespace kovira::optics {

namespace {

// The literals are read as UTF-8 because the messages to the user are in Greek.
QString s(const char *t) { return QString::fromUtf8(t); }

} // namespace

// Names in one message all the fixed values that are blank after trimming, so an installation can
// be completed in one go. An empty result means that nothing is missing, and profileProblem tests
// for exactly that.
QString ClaimsProfile::missing() const
{
    QStringList names;
    const std::pair<const QString *, const char *> values[] = {
        {&companyCode, "CompanyCode"}, {&countryCode, "CountryCode"},     {&benType, "BenType"},
        {&benHead, "BenHead"},         {&diagnosisCode, "DiagnosisCode"}, {&diagnosisText, "DiagnosisText"},
    };
    for (const auto &[value, name] : values)
        if (value->trimmed().isEmpty())
            names << QString::fromLatin1(name);
    if (names.isEmpty())
        return {};
    return s("Λείπουν οι σταθερές τιμές των απαιτήσεων της εγκατάστασης (kovira.ini, ενότητα [Claims]): %1. "
             "Η εισαγωγή δεν μπορεί να προχωρήσει.")
        .arg(names.join(QStringLiteral(", ")));
}

// Splits an amount into n parts that add up to it exactly. The first n - 1 parts are the share
// rounded to two decimals and the last takes the remainder, so it can be a little larger or
// smaller: 100.00 over 3 gives 33.33, 33.33 and 33.34, while 200.00 over 3 gives 66.67, 66.67 and
// 66.66. An n below 1 gives an empty list.
QList<Money> spreadToCents(Money amount, int n)
{
    QList<Money> out;
    if (n < 1)
        return out;
    const Money share = (amount / qint64(n)).round(2);
    Money given;
    for (int i = 0; i < n - 1; ++i) {
        out << share;
        given += share;
    }
    out << amount - given;
    return out;
}

// An unknown sex gives an empty text, which writeClaim turns into a null in the header.
QString claimGender(const QVariant &sex)
{
    switch (parties::care::sexOf(sex)) {
    case parties::care::Sex::Man: return QStringLiteral("M");
    case parties::care::Sex::Woman: return QStringLiteral("F");
    case parties::care::Sex::Unknown: break;
    }
    return {};
}

// The tables that deleteClaims empties for a claim. A table that writeClaim fills must be listed
// here, or its old rows would survive when the document is staged again.
const QStringList &claimTables()
{
    static const QStringList t{s("DHSClaim_Header"), s("DHSService_Details"), s("DHS_Itemdetails"), s("DHSDiagnosis_Details"),
                               s("DHS_OpticalVitalSign")};
    return t;
}

// Each entry holds the list's number, its table, the table's row key and the columns that a
// correction may not change. The locked columns include the row's key and its link to the claim,
// because changing either would detach the row from its document. The header also locks
// ProRequestDate.
const QList<ClaimList> &claimLists()
{
    static const QList<ClaimList> lists{
        {0, s("DHSClaim_Header"), s("ProIdclaim"), {s("ProIdclaim"), s("ProRequestDate")}},
        {1, s("DHSService_Details"), s("ServiceID"), {s("ServiceID"), s("ProIdClaim")}},
        {2, s("DHS_Itemdetails"), s("SerialNo"), {s("SerialNo"), s("ProIdClaim")}},
        {3, s("DHSDiagnosis_Details"), s("DiagnosisID"), {s("DiagnosisID"), s("ProIdClaim")}},
        {4, s("DHS_OpticalVitalSign"), s("SerialNo"), {s("SerialNo"), s("ProIdClaim")}},
    };
    return lists;
}

// The statement stops before any WHERE. The caller appends its own conditions and may use the
// aliases v, va, c and st in them, so renaming an alias here breaks Vouchers_ViewInsurances.
QString insuranceListSelect()
{
    // ExistsInDhs counts the claim headers with this static id, so 0 means not staged. MIN picks
    // one branch code when an insurance has several for the shop, which keeps the subquery to a
    // single value. The inner joins leave out documents without an add row or a customer, while
    // the left joins keep those without a shop, policy or related document.
    return s("SELECT (SELECT COUNT(*) FROM DHSClaim_Header h WHERE h.ProIdclaim = v.Voucher_StaticID) AS ExistsInDhs,"
          " v.Voucher_id, v.Voucher_StaticID, va.VoucherAdd_Insurance_id AS Insurance_ID, ins.Insurance_Title,"
          " v.voucher_date AS Voucher_Date, ip.InsurancePolicy_Company, v.voucher_customer_name AS Voucher_Customer_name,"
          " va.VoucherAdd_MemberShipNo, ip.InsurancePolicy_Number,"
          " (SELECT MIN(bc.InsuranceBranchCode_Code) FROM InsurancesBranchesCodes bc WHERE bc.InsuranceBranchCode_Insurance_id = va.VoucherAdd_Insurance_id"
          " AND bc.InsuranceBranchCode_Shop_id = st.storage_shop_id) AS InsuranceBranchCode_Code,"
          " v.voucher_number AS Voucher_Number, vc.vouchercode_shortcut, sh.shop_code, v.Voucher_sxetiko_id,"
          " rc.vouchercode_shortcut AS related_shortcut, rv.voucher_number AS related_number,"
          " va.VoucherAdd_ApprovalAmount, v.voucher_ProductsNetValue AS Voucher_ProductsNetValue, v.voucher_totalvalue AS Voucher_TotalValue,"
          " pc.InsurancePolicyClass_PercentageOfInvoicePaidByCustomer, pc.InsurancePolicyClass_MaxOfInvoicePaidByCustomer,"
          " va.VoucherAdd_DeductableLimit, va.VoucherAdd_CustomerPayable, v.voucher_Customer_ID, v.voucher_voucherstate_id AS Voucher_VoucherState_id"
          " FROM VouchersAdds va"
          " JOIN Vouchers v ON v.Voucher_StaticID = va.VoucherAdd_VoucherStatic_id"
          " JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
          " LEFT JOIN ShopsStorages st ON st.storage_ID = v.voucher_shopstorage_id"
          " LEFT JOIN Shops sh ON sh.shop_id = st.storage_shop_id"
          " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
          " LEFT JOIN Vouchers rv ON rv.Voucher_id = v.Voucher_sxetiko_id"
          " LEFT JOIN VouchersCodes rc ON rc.vouchercode_id = rv.voucher_vouchercode_id"
          " LEFT JOIN Insurances ins ON ins.Insurance_id = va.VoucherAdd_Insurance_id"
          " LEFT JOIN InsurancesPolicies ip ON ip.InsurancePolicy_id = va.VoucherAdd_InsurancePolicy_id"
          " LEFT JOIN InsurancesPoliciesClasses pc ON pc.InsurancePolicyClass_id = va.VoucherAdd_InsurancePolicyClass_id");
}

// Searches by the list number, not by position. An unknown number gives null, which callers must
// test. The pointer stays valid after the call because the list is static and constant.
const ClaimList *claimList(int list)
{
    for (const ClaimList &l : claimLists())
        if (l.list == list)
            return &l;
    return nullptr;
}

namespace {

// The header spells the claim column ProIdclaim and the other tables ProIdClaim. Deletes and
// corrections ask here, so each statement uses its table's own spelling.
QString claimKeyColumn(const QString &table) { return table == QLatin1String("DHSClaim_Header") ? s("ProIdclaim") : s("ProIdClaim"); }

// The user's visible shops, digits only (an unreadable list keeps none).
QString visibleShopIds(ProcContext &ctx, qint64 user)
{
    // Each item is tested on its own, so an unreadable one is dropped and the others stay:
    // "3,abc,7" becomes "3,7".
    QStringList ids;
    for (const QString &item : reference::userVisibleShops(ctx, user).split(u',', Qt::SkipEmptyParts))
        if (IdList::isValid(item.trimmed()))
            ids << item.trimmed();
    return ids.join(u',');
}

// A null gives an empty text, not 0, so a document without a number reads "INV-" and not "INV-0".
QString numberText(const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toLongLong()); }

// "shortcut-number" of a document.
QString parastatiko(const QVariant &shortcut, const QVariant &number) { return shortcut.toString() + u'-' + numberText(number); }

// Cuts a text to the width of its column without a message. The test is for null, not for empty: a
// null stays null, while an empty text is written as empty. Values that must not be shortened are
// checked in lengthProblem instead.
QVariant textOrNull(const QString &text, int width)
{
    if (text.isNull())
        return QVariant(QMetaType::fromType<QString>());
    return text.left(width);
}

// A null becomes a null typed as date-time. A value that converts to a date-time keeps its time of
// day, and anything else is tried as a date at midnight.
QVariant dayOf(const QVariant &v)
{
    if (v.isNull())
        return QVariant(QMetaType::fromType<QDateTime>());
    const QDateTime t = v.toDateTime();
    return t.isValid() ? t : QDateTime(v.toDate(), QTime(0, 0));
}

// The nulls carry a type, so that the driver knows what kind of value it binds.
QVariant nullInt() { return QVariant(QMetaType::fromType<qint64>()); }
QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }
QVariant nullMoney() { return QVariant(QMetaType::fromType<QString>()); }

// A prescription's number as the claims system reads it: two decimals, the same on both
// engines; empty stays null.
QVariant prescriptionText(const QVariant &v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty())
        return nullText();
    // A number such as 1.5 is written as "1.50". Text that Money cannot read is kept as it was
    // entered. Both are cut to 50 characters.
    bool ok = false;
    const Money m = Money::fromVariant(v, &ok);
    return ok ? QVariant(m.toString(2).left(50)) : QVariant(v.toString().left(50));
}

// The values are trimmed here, so the checks for blank and too long values see exactly what will
// be written. They are passed by position: @DiagnosisDesc must stay last, where it fills
// diagnosisText.
ClaimsProfile profileOf(ProcContext &ctx)
{
    return ClaimsProfile{ctx.text(s("@CompanyCode")).trimmed(), ctx.text(s("@CountryCode")).trimmed(), ctx.text(s("@BenType")).trimmed(),
                         ctx.text(s("@BenHead")).trimmed(),     ctx.text(s("@DiagnosisCode")).trimmed(),
                         ctx.text(s("@DiagnosisDesc")).trimmed()};
}

// The batch that claims are staged under. Its number and period are written to the header of each
// claim staged with it.
struct Batch {
    QString number;
    QDateTime start, end;
};

// A missing or unreadable date becomes an invalid QDateTime without an error here. checkBatchInput
// refuses it, so it must run before the batch is used.
Batch batchOf(ProcContext &ctx)
{
    return Batch{ctx.text(s("@BatchNo")).trimmed(), ctx.param(s("@BatchStartDate")).toDateTime(), ctx.param(s("@BatchEndDate")).toDateTime()};
}

// What staging writes of one document, read once.
struct ClaimSource {
    // While this is false, just staticId is filled in and the other members keep their defaults.
    bool found = false;
    // staticId is shared by the stored versions of a document and becomes the claim's key, while
    // voucherId names the one version that was read. A prescription of 0 means that the document
    // was not made from one.
    qint64 staticId = 0, voucherId = 0, prescription = 0;
    // The keys are column names in lower case, so a lookup has to lower its name as well.
    QVariantMap head; // the document, its customer, extra data, doctor and user
    ResultSet lines;
    QString invoiceNumber, parastatiko;
    Money approval, deductible;
    bool hasApproval = false;
};

// The documents of the acting company among the static ids, each read once: two statements
// for any number of them. A static id that is not the company's comes back not found.
QList<ClaimSource> readSources(ProcContext &ctx, const QList<qint64> &staticIds, qint64 company)
{
    // The result has one entry for each id given, in the order given, whether or not the document
    // is found. The map at leads from an id to its entry, so the ids must be distinct: with a
    // repeated id, only its last entry would be filled. staticIdsOf removes repeats for this
    // reason.
    QList<ClaimSource> out;
    QHash<qint64, int> at;
    for (qint64 id : staticIds) {
        at.insert(id, int(out.size()));
        ClaimSource src;
        src.staticId = id;
        out << src;
    }
    if (staticIds.isEmpty())
        return out;
    const Dialect &d = ctx.dialect();
    // The joins are all left joins, so a document without an insurance, doctor or customer row
    // still comes back with nulls in those columns. Within a static id the highest Voucher_id
    // comes first, and the loop below relies on this to pick the latest stored version.
    const ResultSet head = ctx.select(
        s("SELECT v.Voucher_StaticID, v.Voucher_id, v.voucher_date, v.voucher_customer_name, v.voucher_customer_code, v.voucher_number,"
          " v.voucher_User_ID, COALESCE(v.voucher_CreatedFromPrescription_id, 0) AS prescription_id,"
          " vc.vouchercode_shortcut, sh.shop_code,"
          " va.VoucherAdd_MemberShipNo, va.VoucherAdd_Doctor_id, va.VoucherAdd_InsurancePolicyCompany,"
          " va.VoucherAdd_InsurancePolicyClass, va.VoucherAdd_ApprovalAmount, va.VoucherAdd_DeductableAmount,"
          " va.VoucherAdd_DeductablePercentage, ip.InsurancePolicy_Number, doc.doctor_name,"
          " c.Customer_identityNumber, c.Customer_dateofBirth, c.Customer_sex, c.Customer_CellPhone, co.country_title,"
          " u.Security_User_username"
          " FROM Vouchers v"
          " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
          " LEFT JOIN ShopsStorages st ON st.storage_ID = v.voucher_shopstorage_id"
          " LEFT JOIN Shops sh ON sh.shop_id = st.storage_shop_id"
          " LEFT JOIN VouchersAdds va ON va.VoucherAdd_VoucherStatic_id = v.Voucher_StaticID"
          " LEFT JOIN InsurancesPolicies ip ON ip.InsurancePolicy_id = va.VoucherAdd_InsurancePolicy_id"
          " LEFT JOIN Doctors doc ON doc.doctor_id = va.VoucherAdd_Doctor_id"
          " LEFT JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
          " LEFT JOIN Countries co ON co.country_id = c.Customer_country_id"
          " LEFT JOIN Security_Users u ON u.Security_User_id = v.voucher_User_ID"
          " WHERE ")
            + inIdList(d, s("v.Voucher_StaticID"), s(":s")) + s(" AND v.Voucher_Company_ID = :c AND v.Voucher_myMode <> 1"
                                                              " ORDER BY v.Voucher_StaticID, v.Voucher_id DESC"),
        {{s("s"), IdList::join(staticIds)}, {s("c"), company}});
    // Leads from the Voucher_id of the version picked to its entry in out, for handing out the
    // lines further down.
    QHash<qint64, int> byVoucher;
    QList<qint64> vouchers;
    for (int r = 0; r < head.rowCount(); ++r) {
        // Reads the static id by position, so Voucher_StaticID has to stay the first column of the
        // select.
        ClaimSource &src = out[at.value(head.rows.at(r).at(0).toLongLong())];
        if (src.found)
            continue; // an older stored version of the same document
        src.found = true;
        // Column names are lowered because engines differ in the case they return: PostgreSQL
        // folds unquoted names to lower case.
        for (int i = 0; i < head.columns.size(); ++i)
            src.head.insert(head.columns.at(i).toLower(), head.rows.at(r).at(i));
        auto h = [&](const char *c) { return src.head.value(QString::fromLatin1(c).toLower()); };
        src.voucherId = h("Voucher_id").toLongLong();
        src.prescription = h("prescription_id").toLongLong();
        // Shop "A1", shortcut "INV" and number 125 give the parastatiko "INV-125" and the invoice
        // number "A1-INV-125".
        src.parastatiko = parastatiko(h("vouchercode_shortcut"), h("voucher_number"));
        src.invoiceNumber = h("shop_code").toString() + u'-' + src.parastatiko;
        const QVariant approval = h("VoucherAdd_ApprovalAmount");
        src.approval = Money::fromVariant(approval);
        // A null approval and a zero one both count as no approval. A negative amount counts as
        // one, and writeClaim handles it apart.
        src.hasApproval = !approval.isNull() && src.approval != Money();
        src.deductible = Money::fromVariant(h("VoucherAdd_DeductableAmount"));
        // Registers just the version picked, so the lines of older versions are not read.
        byVoucher.insert(src.voucherId, at.value(src.staticId));
        vouchers << src.voucherId;
    }
    if (vouchers.isEmpty())
        return out;
    // The lines of all the documents come in one statement. They are ordered by line id within a
    // document, so the split of the amounts falls on the same lines each time, the remainder on
    // the last.
    const ResultSet lines = ctx.select(s("SELECT l.voucherdetail_voucher_id, l.VoucherDetail_StaticID, l.voucherdetail_product_id, l.voucherdetail_productcode,"
                                         " l.voucherdetail_productdescription, l.voucherdetail_netvalue, l.voucherdetail_vatstate_percentage,"
                                         " l.voucherdetail_VatValue, p.product_productcategory_id, pc.productcategory_title"
                                         " FROM VouchersDetails l"
                                         " LEFT JOIN Products p ON p.product_id = l.voucherdetail_product_id"
                                         " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
                                         " WHERE ")
                                           + inIdList(d, s("l.voucherdetail_voucher_id"), s(":v")) + s(" ORDER BY l.voucherdetail_voucher_id, l.VoucherDetail_id"),
                                       {{s("v"), IdList::join(vouchers)}});
    // Each entry gets the column names, even one without lines, because writeClaim looks up line
    // values by name.
    for (ClaimSource &src : out)
        src.lines.columns = lines.columns;
    // Column 0 is the line's voucher id and must stay first in the select. The condition limits
    // the rows to vouchers registered above, so each one has its entry.
    for (const QVariantList &row : lines.rows)
        out[byVoucher.value(row.at(0).toLongLong())].lines.rows << row;
    return out;
}

// The first value that does not fit its column, as a Greek message naming the document;
// empty when all fit. Checked before anything of a batch is written.
QString lengthProblem(const ClaimSource &src, const Batch &batch)
{
    // The batch number, the invoice number and the customer's identity number are refused when
    // longer than 20 characters, not cut, since a shortened number would name something else.
    // Other texts of the header are cut by textOrNull.
    const QString document = s("Το παραστατικό %1 (StaticID %2)").arg(src.parastatiko).arg(src.staticId);
    if (batch.number.size() > 20)
        return s("Το Batch No «%1» είναι μεγαλύτερο από 20 χαρακτήρες. Δεν εισήχθη κανένα παραστατικό.").arg(batch.number);
    if (src.invoiceNumber.size() > 20)
        return s("%1: ο αριθμός τιμολογίου «%2» είναι μεγαλύτερος από 20 χαρακτήρες. Δεν εισήχθη κανένα παραστατικό.")
            .arg(document, src.invoiceNumber);
    // The key is written in lower case because readSources stores the names that way.
    const QString patientId = src.head.value(s("customer_identitynumber")).toString();
    if (patientId.size() > 20)
        return s("%1: ο αριθμός ταυτότητας του πελάτη «%2» είναι μεγαλύτερος από 20 χαρακτήρες. Δεν εισήχθη κανένα παραστατικό.")
            .arg(document, patientId);
    return {};
}

// Gives the first problem found with the fixed values, or an empty text when they can be written.
// Blank values are reported before widths are checked.
QString profileProblem(const ClaimsProfile &p)
{
    if (const QString m = p.missing(); !m.isEmpty())
        return m;
    // The widths the values must fit: 200 characters for the diagnosis text and 50 for the others.
    // A value of exactly that length still passes.
    const std::pair<const QString *, int> widths[] = {{&p.companyCode, 50},  {&p.countryCode, 50},   {&p.benType, 50},
                                                      {&p.benHead, 50},      {&p.diagnosisCode, 50}, {&p.diagnosisText, 200}};
    for (const auto &[value, width] : widths)
        if (value->size() > width)
            return s("Η σταθερή τιμή «%1» των απαιτήσεων (kovira.ini, [Claims]) είναι μεγαλύτερη από %2 χαρακτήρες.").arg(*value).arg(width);
    return {};
}

// Column and table names become part of the SQL text, so they must be literals from the code. Just
// the values are bound, under the marks v0, v1 and so on, which pair each column with its value by
// position.
void insertRow(ProcContext &ctx, const QString &table, const QList<std::pair<const char *, QVariant>> &values)
{
    QStringList cols, marks;
    Binds b;
    int i = 0;
    for (const auto &[column, value] : values) {
        cols << QString::fromLatin1(column);
        const QString key = QStringLiteral("v%1").arg(i++);
        marks << u':' + key;
        b.add(key, value);
    }
    ctx.exec(s("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u','), marks.join(u',')), b);
}

// Removes the claims from all the staging tables, so that staging a document again replaces its
// rows and does not add to them. It takes one statement per table, however many claims there are,
// and none for an empty list.
void deleteClaims(ProcContext &ctx, const QList<qint64> &claims)
{
    if (claims.isEmpty())
        return;
    for (const QString &table : claimTables())
        ctx.exec(s("DELETE FROM %1 WHERE %2").arg(table, inIdList(ctx.dialect(), claimKeyColumn(table), s(":c"))), {{s("c"), IdList::join(claims)}});
}

// The prescription's lens products of each eye: the lines that are those products are the
// eye's lens lines.
struct EyeProducts {
    // A product can be in both sets. writeClaim tests the right set first, so such a product is
    // labelled as right.
    QSet<qint64> right, left;
};

// Finds the products by the names of the prescription's columns. The names must already be in
// lower case, because the comparisons are case-sensitive; writeClaim lowers them when it fills the
// map.
EyeProducts eyeProducts(const QVariantMap &prescription)
{
    EyeProducts eyes;
    for (auto it = prescription.constBegin(); it != prescription.constEnd(); ++it) {
        const QString c = it.key();
        const qint64 id = it.value().toLongLong();
        // Empty columns read as 0 and are passed over, so the sets hold positive ids alone. A name
        // that ends in _typos or _typos1 is passed over even if it contains _product.
        if (id <= 0 || !c.contains(QLatin1String("_product")) || c.endsWith(QLatin1String("_typos")) || c.endsWith(QLatin1String("_typos1")))
            continue;
        // For example, the value 512 in a column whose name contains _productright_id puts product
        // 512 in the right set. Other product columns go to neither set.
        if (c.contains(QLatin1String("_productright_id")))
            eyes.right.insert(id);
        else if (c.contains(QLatin1String("_productleft_id")))
            eyes.left.insert(id);
    }
    return eyes;
}

// Writes one header, a service row and an item row for each line and, when a prescription is read,
// a diagnosis row and a vital-sign row. It neither checks lengths nor removes earlier rows, so the
// caller must have done both first.
void writeClaim(ProcContext &ctx, const ClaimSource &src, const Batch &batch, const ClaimsProfile &profile)
{
    // Lowers the name to match the keys of head. A name that is not there gives an invalid value,
    // which reads as null and not as an error.
    auto h = [&](const char *c) { return src.head.value(QString::fromLatin1(c).toLower()); };
    const qint64 claim = src.staticId;
    // One date serves as the request date, the invoice date and, on each line, both ends of the
    // treatment.
    const QVariant date = dayOf(h("voucher_date"));
    const QString user = h("Security_User_username").toString();
    const QVariant doctor = h("VoucherAdd_Doctor_id");
    const QString gender = claimGender(h("Customer_sex"));
    const QString identity = h("Customer_identityNumber").toString().trimmed();
    // The approved amount is written to both claimed columns without any conversion, and the net
    // total is that amount less the deductible: 300.00 approved with 50.00 deductible gives
    // 250.00. A blank identity number or an unknown gender is written as null, not as an empty
    // text.
    insertRow(ctx, s("DHSClaim_Header"),
              {{"ProIdclaim", claim},
               {"ProRequestDate", date},
               {"PatientName", textOrNull(h("voucher_customer_name").toString(), 100)},
               {"PatientNo", textOrNull(h("voucher_customer_code").toString(), 20)},
               {"MemberID", textOrNull(h("VoucherAdd_MemberShipNo").toString(), 50)},
               {"DoctorName", textOrNull(h("doctor_name").toString(), 500)},
               {"ClaimType", s("1")},
               {"ReferInd", 0},
               {"EmerInd", 0},
               {"CompanyCode", profile.companyCode},
               {"PolicyHolderName", textOrNull(h("VoucherAdd_InsurancePolicyCompany").toString(), 100)},
               {"PolicyHolderNo", textOrNull(h("InsurancePolicy_Number").toString(), 50)},
               {"Class", textOrNull(h("VoucherAdd_InsurancePolicyClass").toString(), 20)},
               {"InvoiceNumber", src.invoiceNumber},
               {"InvoiceDate", date},
               {"TreatmentCountryCode", profile.countryCode},
               {"ClaimedAmount", QVariant::fromValue(src.approval)},
               {"ClaimedAmountSAR", QVariant::fromValue(src.approval)},
               {"TotalNetAmount", QVariant::fromValue(src.approval - src.deductible)},
               {"TotalDiscount", QVariant::fromValue(Money())},
               {"TotalDeductible", QVariant::fromValue(src.deductible)},
               {"BenType", profile.benType},
               {"BenHead", profile.benHead},
               {"BatchNo", batch.number},
               {"BatchStartDate", batch.start},
               {"BatchEndDate", batch.end},
               {"PatientID", identity.isEmpty() ? nullText() : QVariant(identity)},
               {"DOB", dayOf(h("Customer_dateofBirth"))},
               {"Nationality", textOrNull(h("country_title").toString(), 100)},
               {"PatientGender", gender.isEmpty() ? nullText() : QVariant(gender)},
               {"VisitType", s("1")},
               {"UserID", h("voucher_User_ID").isNull() ? nullInt() : h("voucher_User_ID")},
               {"UserName", textOrNull(user, 100)},
               {"MobileNo", textOrNull(h("Customer_CellPhone").toString(), 20)},
               {"PMAUsername", textOrNull(user, 50)},
               {"DoctorCode", doctor.isNull() ? nullInt() : doctor}});

    // Stays empty when the document has no prescription or its row no longer exists. The claim is
    // then staged without lens labels, diagnosis and vital signs.
    QVariantMap prescription;
    if (src.prescription > 0) {
        const ResultSet p = ctx.select(s("SELECT * FROM CustomersPrescriptions WHERE CustomerPrescription_id = :p"), {{s("p"), src.prescription}});
        // Copies the single row by column name in lower case, which eyeProducts and the lookups
        // further down depend on.
        if (p.rowCount() > 0)
            for (int i = 0; i < p.columns.size(); ++i)
                prescription.insert(p.columns.at(i).toLower(), p.rows.first().at(i));
    }
    const EyeProducts eyes = eyeProducts(prescription);

    const int n = src.lines.rowCount();
    // A positive approval is spread over the lines together with the deductible. With 100.00
    // approved, 10.00 deductible and three lines, the claimed parts are 33.33, 33.33 and 33.34 and
    // the co-insurance parts 3.33, 3.33 and 3.34. Zero was turned away earlier, so the other case
    // is a negative approval, where a line claims its own net value.
    const bool spread = src.approval > Money();
    const QList<Money> claimed = spreadToCents(src.approval, n), coInsurance = spreadToCents(src.deductible, n);
    const QString reference = src.parastatiko.left(30);
    // This is the deductible's percentage, not an amount, and it is written unchanged on each
    // line.
    const QVariant copay = QVariant::fromValue(Money::fromVariant(h("VoucherAdd_DeductablePercentage")));
    for (int i = 0; i < n; ++i) {
        auto l = [&](const char *c) { return src.lines.value(i, QString::fromLatin1(c)); };
        // The line's static id is the key of both its service row and its item row, so the two can
        // be matched.
        const qint64 lineId = l("VoucherDetail_StaticID").toLongLong();
        const Money net = Money::fromVariant(l("voucherdetail_netvalue"));
        const qint64 product = l("voucherdetail_product_id").toLongLong();
        // Stays null for a line whose product is not a lens of the prescription. The title is cut
        // to 40 characters before the side is put in front, so the whole text has at most 46.
        QVariant category = nullText();
        const QString categoryTitle = l("productcategory_title").toString().left(40);
        if (product > 0 && eyes.right.contains(product))
            category = s("Right ") + categoryTitle;
        else if (product > 0 && eyes.left.contains(product))
            category = s("Left ") + categoryTitle;
        // Service rows carry the line's amounts and VAT. Money has to be wrapped with fromValue
        // because it is not one of the types a QVariant takes directly.
        insertRow(ctx, s("DHSService_Details"),
                  {{"ServiceID", lineId},
                   {"itemRefernce", reference},
                   {"TreatmentFromDate", date},
                   {"TreatmentToDate", date},
                   {"NumberOfIncidents", 1},
                   {"LineClaimedAmount", QVariant::fromValue(spread ? claimed.at(i) : net)},
                   {"CoInsurance", QVariant::fromValue(spread ? coInsurance.at(i) : src.deductible)},
                   {"CoPay", copay},
                   {"LineItemDiscount", QVariant::fromValue(Money())},
                   {"NetAmount", QVariant::fromValue(spread ? claimed.at(i) : net - src.deductible)},
                   {"ServiceCode", textOrNull(l("voucherdetail_productcode").toString(), 200)},
                   {"ServiceDescription", textOrNull(l("voucherdetail_productdescription").toString(), 1000)},
                   {"SubmissionReasonCode", 1},
                   {"TreatmentTypeIndicator", 4},
                   {"ServiceGategory", category},
                   {"ProIdClaim", claim},
                   {"VatIndicator", 0},
                   {"VatPercentage", QVariant::fromValue(Money::fromVariant(l("voucherdetail_vatstate_percentage")))},
                   {"PatientVatAmount", QVariant::fromValue(Money())},
                   {"NetVatAmount", QVariant::fromValue(Money::fromVariant(l("voucherdetail_VatValue")))}});
        // Category 3 is written as F and category 1 as L. Any other category leaves the indicator
        // null, and so does a line without a product, whose null category reads as 0.
        const qint64 kind = l("product_productcategory_id").toLongLong();
        // The product's description is cut to 50 characters here, while the service row of the
        // same line keeps up to 1000.
        insertRow(ctx, s("DHS_Itemdetails"),
                  {{"SerialNo", lineId},
                   {"ItemNumber", lineId},
                   {"RegularLenseType", 2},
                   {"LenseSpecification", textOrNull(l("voucherdetail_productdescription").toString(), 50)},
                   {"ContactLenses", s("D")},
                   {"Frame_LenseIndicator", kind == 3 ? QVariant(s("F")) : kind == 1 ? QVariant(s("L")) : nullText()},
                   {"NumberOfPairs", 1},
                   {"ItemReferenceNumber", QString::number(lineId)},
                   {"SubmissionReasonCode", 1},
                   {"ProIdClaim", claim},
                   {"ServiceRefNo", nullInt()}});
    }

    // The two rows below use the prescription's id as their key, so without a prescription there
    // is nothing to write them under.
    if (prescription.isEmpty())
        return;
    // The diagnosis code and text are the installation's fixed values. The prescription supplies
    // just the row's key.
    insertRow(ctx, s("DHSDiagnosis_Details"),
              {{"DiagnosisID", src.prescription}, {"DiagnosisCode", profile.diagnosisCode}, {"DiagnosisDesc", profile.diagnosisText}, {"ProIdClaim", claim}});
    // Takes a column name in any case and gives its value as text with two decimals, or null when
    // the column is absent or blank.
    auto p = [&](const QString &column) { return prescriptionText(prescription.value(column.toLower())); };
    // Builds the column name from its parts: "sphere", "makran" and 'r' read
    // customerperscription_sphere_makran_r. The prefix differs in spelling from the
    // customerprescription_ used for acuity and vertex, and both must stay as they are to find
    // their columns.
    auto eye = [&](const char *what, const char *section, char side) {
        return p(QStringLiteral("customerperscription_%1_%2_%3").arg(QLatin1String(what), QLatin1String(section)).arg(QLatin1Char(side)));
    };
    // Acuity is kept as trimmed text and does not go through prescriptionText, which would turn a
    // plain "8" into "8.00".
    auto acuity = [&](const char *section, char side) {
        const QVariant v = prescription.value(QStringLiteral("customerprescription_oksythta_%1_%2").arg(QLatin1String(section)).arg(QLatin1Char(side)));
        return v.isNull() || v.toString().trimmed().isEmpty() ? nullText() : QVariant(v.toString().trimmed().left(50));
    };
    // The makran columns fill the Distance fields and the plhsion columns the Near ones, for the
    // right eye first and then the left. A measurement that was not taken is written as null.
    insertRow(ctx, s("DHS_OpticalVitalSign"),
              {{"SerialNo", src.prescription},
               {"RightEyeSphere_Distance", eye("sphere", "makran", 'r')},
               {"RightEyeSphere_Near", eye("sphere", "plhsion", 'r')},
               {"RightEyeCylinder_Distance", eye("cylinder", "makran", 'r')},
               {"RightEyeCylinder_Near", eye("cylinder", "plhsion", 'r')},
               {"RightEyeAxis_Distance", eye("axis", "makran", 'r')},
               {"RightEyeAxis_Near", eye("axis", "plhsion", 'r')},
               {"RightEyePrism_Distance", eye("prism", "makran", 'r')},
               {"RightEyePrism_Near", eye("prism", "plhsion", 'r')},
               {"RightEye_VA_Distance", acuity("makran", 'r')},
               {"RightEye_VA_Near", acuity("plhsion", 'r')},
               {"RightEyePD_Distance", eye("pd", "makran", 'r')},
               {"RightEyePD_Near", eye("pd", "plhsion", 'r')},
               {"RightEyeBifocal", nullText()},
               {"LeftEyeSphere_Distance", eye("sphere", "makran", 'l')},
               {"LeftEyeSphere_Near", eye("sphere", "plhsion", 'l')},
               {"LeftEyeCylinder_Distance", eye("cylinder", "makran", 'l')},
               {"LeftEyeCylinder_Near", eye("cylinder", "plhsion", 'l')},
               {"LeftEyeAxis_Distance", eye("axis", "makran", 'l')},
               {"LeftEyeAxis_Near", eye("axis", "plhsion", 'l')},
               {"LeftEyePrism_Distance", eye("prism", "makran", 'l')},
               {"LeftEyePrism_Near", eye("prism", "plhsion", 'l')},
               {"LeftEye_VA_Distance", acuity("makran", 'l')},
               {"LeftEye_VA_Near", acuity("plhsion", 'l')},
               {"LeftEyePD_Distance", eye("pd", "makran", 'l')},
               {"LeftEyePD_Near", eye("pd", "plhsion", 'l')},
               {"LeftEyeBifocal", nullText()},
               {"Vertex", p(s("customerprescription_makran_vertex"))},
               {"ProIdClaim", claim}});
}

// Stages one read document; the checks of the profile and the lengths come first.
int stage(ProcContext &ctx, const ClaimSource &src, const Batch &batch, const ClaimsProfile &profile)
{
    // DHS_StageBatch passes its unapproved documents here without having checked their lengths or
    // removed their old rows. This test makes them come back with a result code and nothing
    // written.
    if (!src.hasApproval)
        return ClaimNoApproval;
    writeClaim(ctx, src, batch, profile);
    return ClaimStaged;
}

// Runs before any document is read, so bad input stops a procedure early. The code that follows a
// call to fail counts on it not returning.
void checkBatchInput(ProcContext &ctx, const Batch &batch, const ClaimsProfile &profile)
{
    if (batch.number.isEmpty() || !batch.start.isValid() || !batch.end.isValid())
        ctx.fail(s("Η εισαγωγή δεν μπορεί να προχωρήσει με κενές ημερομηνίες ή Batch Number στα φίλτρα."));
    if (const QString problem = profileProblem(profile); !problem.isEmpty())
        ctx.fail(problem);
}

// Reduces a date-time parameter to its day. A missing or unreadable value gives the fallback,
// without an error.
QDate dateOr(ProcContext &ctx, const char *param, QDate fallback)
{
    const QVariant v = ctx.param(s(param));
    if (v.isNull() || !v.isValid())
        return fallback;
    const QDate d = v.toDateTime().isValid() ? v.toDateTime().date() : v.toDate();
    return d.isValid() ? d : fallback;
}

// A blank parameter gives an empty list, which DHS_SelectClaims takes as no choice by id. A list
// that is not valid is refused as a whole.
QList<qint64> staticIdsOf(ProcContext &ctx, const char *param)
{
    const QString list = ctx.text(s(param)).trimmed();
    QList<qint64> ids;
    if (list.isEmpty())
        return ids;
    if (!IdList::isValid(list))
        ctx.fail(s("Μη έγκυρη λίστα παραστατικών."));
    // Drops repeats and keeps each id where it first appears: "5,3,5" gives 5 and 3. Results are
    // reported in this order.
    QSet<qint64> seen;
    for (const QString &item : list.split(u',', Qt::SkipEmptyParts)) {
        const qint64 id = item.trimmed().toLongLong();
        if (!seen.contains(id)) {
            seen.insert(id);
            ids << id;
        }
    }
    return ids;
}

} // namespace

} // namespace kovira::optics

using namespace kovira;
using namespace kovira::optics;

// Lists the insured customers' documents of the user's company. Rights and filters are applied in
// the SQL, while the document texts and the two shares of each net value are worked out here, row
// by row.
KOVIRA_DEFINE_PROCEDURE(Vouchers_ViewInsurances, false, [](ProcContext &ctx) -> int {
    const Dialect &d = ctx.dialect();
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    QVariantMap binds;
    // The builder collects the conditions and puts their values in binds, so b.sql() and binds
    // must go to the same select.
    criteria::ConditionBuilder b(d, binds, s("vi"));
    b.add(s("v.Voucher_Company_ID = ") + b.bind(company));
    b.add(s("v.Voucher_myMode <> 1"));
    b.add(s("v.Voucher_id <> -1"));
    b.add(s("c.Customer_CustomerType = 1"));
    b.add(s("va.VoucherAdd_Insurance_id IS NOT NULL"));
    // A date that is not given falls back to 1900 or 2222, which in practice leaves that side of
    // the period open.
    b.days(s("v.voucher_date"), dateOr(ctx, "@Date1", QDate(1900, 1, 1)), dateOr(ctx, "@Date2", QDate(2222, 1, 1)));
    // Security_VouchersCodes works here as a list of exclusions: a row for the user and a document
    // code hides the documents of that code, and no row leaves them visible.
    b.add(s("NOT EXISTS (SELECT 1 FROM Security_VouchersCodes x WHERE x.Security_VoucherCode_User_id = %1"
            " AND x.Security_VoucherCode_VoucherCode_id = v.voucher_vouchercode_id)")
              .arg(b.bind(user)));
    b.visibleShops(s("st.storage_shop_id"), visibleShopIds(ctx, user));
    // A null parameter leaves its filter out altogether, while 0 is a value like any other and is
    // compared.
    if (!ctx.isNull(s("@VoucherCode_id")))
        b.equals(s("v.voucher_vouchercode_id"), ctx.integer(s("@VoucherCode_id")));
    if (!ctx.isNull(s("@Insurance_ID")))
        b.equals(s("va.VoucherAdd_Insurance_id"), ctx.integer(s("@Insurance_ID")));
    // COALESCE lets a filter of 0 find the documents that have no state as well.
    if (!ctx.isNull(s("@VoucherState_ID")))
        b.equals(s("COALESCE(v.voucher_voucherstate_id, 0)"), ctx.integer(s("@VoucherState_ID")));
    if (!ctx.isNull(s("@Shop_ID")))
        b.equals(s("st.storage_shop_id"), ctx.integer(s("@Shop_ID")));
    QString codes = ctx.text(s("@VoucherCodes_String")).trimmed();
    // Commas at the end are removed before the check, so "3,5," is read as "3,5" and a text of
    // commas alone means no filter.
    while (codes.endsWith(u','))
        codes.chop(1);
    if (!codes.isEmpty()) {
        if (!IdList::isValid(codes))
            ctx.fail(s("Μη έγκυρη λίστα τύπων παραστατικών."));
        const QString key = b.bind(IdList::distinct(codes));
        // A document whose code is 0 passes whichever codes are asked for.
        b.add(s("(%1 OR v.voucher_vouchercode_id = 0)").arg(inIdList(d, s("v.voucher_vouchercode_id"), key)));
    }
    const ResultSet rows = ctx.select(insuranceListSelect() + s(" WHERE ") + b.sql(), binds);

    // The texts and the shares, worked out once per row in exact amounts.
    ResultSet out;
    // These columns are copied unchanged, in this order. Others of the select, such as shop_code
    // and related_number, just feed the texts below and are not returned.
    const QStringList shown{s("ExistsInDhs"), s("Voucher_id"), s("Voucher_StaticID"), s("Insurance_ID"), s("Insurance_Title"), s("Voucher_Date"),
                            s("InsurancePolicy_Company"), s("Voucher_Customer_name"), s("VoucherAdd_MemberShipNo"), s("InsurancePolicy_Number"),
                            s("InsuranceBranchCode_Code"), s("Voucher_Number"), s("VoucherAdd_ApprovalAmount"), s("Voucher_ProductsNetValue"),
                            s("Voucher_TotalValue"), s("InsurancePolicyClass_PercentageOfInvoicePaidByCustomer"),
                            s("InsurancePolicyClass_MaxOfInvoicePaidByCustomer"), s("VoucherAdd_DeductableLimit"), s("VoucherAdd_CustomerPayable"),
                            s("voucher_customer_id"), s("Voucher_VoucherState_id")};
    out.columns = shown;
    // The names added here must stay in step with the values appended at the end of each row
    // below, because a row is matched to its columns by position.
    out.columns << s("Parastatiko") << s("Sxetiko") << s("Reference") << s("calced5") << s("calced6") << s("calced7") << s("calced8")
                << s("calced9");
    // Positions are looked up once, not for each row. The lookup relies on column() ignoring case,
    // as the select spells voucher_Customer_ID with capitals.
    QList<int> at;
    for (const QString &c : shown)
        at << rows.column(c);
    const int shortcut = rows.column(s("vouchercode_shortcut")), number = rows.column(s("Voucher_Number")),
              shop = rows.column(s("shop_code")), related = rows.column(s("Voucher_sxetiko_id")),
              relShortcut = rows.column(s("related_shortcut")), relNumber = rows.column(s("related_number")),
              net = rows.column(s("Voucher_ProductsNetValue")), pct = rows.column(s("InsurancePolicyClass_PercentageOfInvoicePaidByCustomer"));
    out.rows.reserve(rows.rowCount());
    for (const QVariantList &r : rows.rows) {
        QVariantList row;
        row.reserve(out.columns.size());
        for (int i : at)
            row << r.at(i);
        const QString doc = parastatiko(r.at(shortcut), r.at(number));
        const qint64 rel = r.at(related).toLongLong();
        const bool hasRelated = !r.at(relNumber).isNull();
        QString sxetiko;
        // A related id of -999 is shown as two asterisks. Otherwise the text is that of the
        // related document, or empty when the join found none.
        if (rel == -999)
            sxetiko = s("**");
        else if (hasRelated)
            sxetiko = parastatiko(r.at(relShortcut), r.at(relNumber));
        // Uses the related document's number when there is one and the document's own number
        // otherwise: shop "A1" with number 125 and a related number 98 gives "A1-98".
        const QString reference = r.at(shop).toString() + u'-' + numberText(hasRelated ? r.at(relNumber) : r.at(number));
        const Money netValue = Money::fromVariant(r.at(net));
        // The percentage is the customer's part. A net value of 200.00 at 20 gives the customer
        // 40.00 and the insurer 160.00. The product is formed first and rounded at the end, so no
        // cents are lost on the way.
        const Money customer = (netValue * Money::fromVariant(r.at(pct)) / qint64(100)).round(2);
        const Money insurer = (netValue - netValue * Money::fromVariant(r.at(pct)) / qint64(100)).round(2);
        // Follows the order of the names added to out.columns: the customer's share fills calced5
        // and calced6, the insurer's calced7, and the last two hold a dash.
        row << doc << sxetiko << reference << QVariant::fromValue(customer) << QVariant::fromValue(customer) << QVariant::fromValue(insurer)
            << s("-") << s("-");
        out.rows << row;
    }
    ctx.returnRows(std::move(out));
    return 1;
});

// Stages one document in place of its earlier claim. The checks all come before the delete, so a
// refused or unapproved document leaves the rows already staged as they were.
KOVIRA_DEFINE_PROCEDURE(DHS_FillTablesWithOneVoucher, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const Batch batch = batchOf(ctx);
    const ClaimsProfile profile = profileOf(ctx);
    checkBatchInput(ctx, batch, profile);
    // readSources gives one entry for each id, so first() exists even when the document is not
    // found.
    const ClaimSource src = readSources(ctx, {ctx.integer(s("@Voucher_StaticID"))}, company).first();
    if (!src.found)
        ctx.fail(s("Το παραστατικό δεν βρέθηκε στην εταιρεία σας."));
    // Tested before the lengths, so an unapproved document gets its result code and not an error
    // about a number that would not be written.
    if (!src.hasApproval)
        return ClaimNoApproval;
    if (const QString problem = lengthProblem(src, batch); !problem.isEmpty())
        ctx.fail(problem);
    deleteClaims(ctx, {src.staticId});
    return stage(ctx, src, batch, profile);
});

// Answers 1 even when the document had nothing staged.
KOVIRA_DEFINE_PROCEDURE(DHS_DeleteOneVoucher, true, [](ProcContext &ctx) -> int {
    deleteClaims(ctx, {ctx.integer(s("@Voucher_StaticID"))});
    return 1;
});

// Stages many documents under one batch. Unapproved documents and those not found are skipped and
// reported in the result, but a single value that is too long fails the whole batch.
KOVIRA_DEFINE_PROCEDURE(DHS_StageBatch, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const Batch batch = batchOf(ctx);
    const ClaimsProfile profile = profileOf(ctx);
    checkBatchInput(ctx, batch, profile);
    const QList<qint64> ids = staticIdsOf(ctx, "@Voucher_StaticIDs");
    // Every document is read and checked before anything is written.
    const QList<ClaimSource> sources = readSources(ctx, ids, company);
    // Holds the ids that will be written. Their old rows alone are deleted, so a skipped document
    // keeps what was staged for it before.
    QList<qint64> staged;
    for (const ClaimSource &src : sources)
        if (src.found && src.hasApproval) {
            // Stops at the first value that does not fit. Nothing has been deleted or inserted at
            // this point, which is what the message tells the user.
            if (const QString problem = lengthProblem(src, batch); !problem.isEmpty())
                ctx.fail(problem);
            staged << src.staticId;
        }
    deleteClaims(ctx, staged);
    ResultSet out;
    out.columns = {s("Voucher_StaticID"), s("Parastatiko"), s("Result")};
    // Gives one row for each id in the order asked. An id that exists nowhere also gets
    // ClaimOtherCompany, because the search covers the acting company alone and cannot tell the
    // two cases apart.
    for (const ClaimSource &src : sources) {
        const int result = src.found ? stage(ctx, src, batch, profile) : ClaimOtherCompany;
        out.rows << QVariantList{src.staticId, src.found ? QVariant(src.parastatiko) : QVariant(QString()), result};
    }
    ctx.returnRows(std::move(out));
    return 1;
});

// Returns claim headers of the acting company's documents, chosen either by static id or by
// document date.
KOVIRA_DEFINE_PROCEDURE(DHS_SelectClaims, false, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    QVariantMap binds;
    criteria::ConditionBuilder b(ctx.dialect(), binds, s("cl"));
    b.add(s("v.Voucher_Company_ID = ") + b.bind(company));
    b.add(s("v.Voucher_myMode <> 1"));
    const QList<qint64> ids = staticIdsOf(ctx, "@Voucher_StaticIDs");
    // Ids given by the caller take the place of the period, and the dates are then not looked at.
    if (!ids.isEmpty()) {
        QStringList list;
        for (qint64 id : ids)
            list << QString::number(id);
        b.ids(s("v.Voucher_StaticID"), list.join(u','));
    } else {
        b.days(s("v.voucher_date"), dateOr(ctx, "@Date1", QDate(1900, 1, 1)), dateOr(ctx, "@Date2", QDate(2222, 1, 1)));
    }
    // EXISTS is used in place of a join, so a document stored in several versions still gives its
    // claim once.
    ctx.returnRows(s("SELECT h.* FROM DHSClaim_Header h WHERE EXISTS (SELECT 1 FROM Vouchers v WHERE v.Voucher_StaticID = h.ProIdclaim AND ")
                       + b.sql() + s(") ORDER BY h.ProIdclaim"),
                   binds);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(DHS_SelectClaimDetails, false, [](ProcContext &ctx) -> int {
    const ClaimList *list = claimList(int(ctx.integer(s("@List"))));
    // List 0 is refused here because the header is read through DHS_SelectClaims. The lists that
    // remain all spell their claim column ProIdClaim, as the statement below does.
    if (!list || list->list == 0)
        ctx.fail(s("Άγνωστη λίστα απαίτησης."));
    // The layer has checked that the claim's document is the acting company's.
    ctx.returnRows(s("SELECT * FROM %1 WHERE ProIdClaim = :c ORDER BY %2").arg(list->table, list->key),
                   {{s("c"), ctx.integer(s("@Voucher_StaticID"))}});
    return 1;
});

// Changes columns of one staged row. Each name is checked before the UPDATE is run, so one unknown
// or locked column leaves the row as it was.
KOVIRA_DEFINE_PROCEDURE(DHS_CorrectClaim, true, [](ProcContext &ctx) -> int {
    const ClaimList *list = claimList(int(ctx.integer(s("@List"))));
    if (!list)
        ctx.fail(s("Άγνωστη λίστα απαίτησης."));
    const qint64 claim = ctx.integer(s("@Voucher_StaticID"));
    // Only the table's own columns, read from the catalogue of the table, may be named.
    const ResultSet shape = ctx.select(s("SELECT * FROM %1 WHERE 1 = 0").arg(list->table));
    const QVariantMap values = ctx.param(s("@Values")).toMap();
    QStringList sets;
    Binds b;
    int i = 0;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int column = shape.column(it.key());
        if (column < 0)
            ctx.fail(s("Άγνωστη στήλη «%1».").arg(it.key()));
        // The SQL receives the name as the table spells it. The caller's key serves just to find
        // it.
        const QString name = shape.columns.at(column);
        bool locked = false;
        // Compared without regard to case, so writing "serviceid" does not get round the lock on
        // ServiceID.
        for (const QString &c : list->readOnly)
            locked = locked || c.compare(name, Qt::CaseInsensitive) == 0;
        if (locked)
            ctx.fail(s("Η στήλη «%1» δεν αλλάζει.").arg(name));
        const QString key = QStringLiteral("v%1").arg(i++);
        sets << name + s(" = :") + key;
        b.add(key, it.value());
    }
    // With no values there is nothing to change and the answer is 1. An UPDATE with an empty SET
    // list would not be valid SQL.
    if (sets.isEmpty())
        return 1;
    b.add(s("claim"), claim);
    QString where = claimKeyColumn(list->table) + s(" = :claim");
    // A header is found by its claim alone. In the other lists the row key is added to the claim
    // and does not replace it, so a row id that belongs to another claim matches nothing.
    if (list->list != 0) {
        where += s(" AND %1 = :row").arg(list->key);
        b.add(s("row"), ctx.integer(s("@Row_id")));
    }
    const int changed = ctx.exec(s("UPDATE %1 SET %2 WHERE %3").arg(list->table, sets.join(QStringLiteral(", ")), where), b).numRowsAffected();
    // Answers 0 when no row matched, for instance when the claim is not staged or the row is not
    // part of it.
    return changed > 0 ? 1 : 0;
});
