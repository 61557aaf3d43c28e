// The document browser's query, Vouchers_View, and TransalateParastatiko_to_StaticID.
//
// Every filter reaches the query bound. Text filters are LIKE patterns as typed: the
// user's % and _ are wildcards, a typed \ is literal; an id filter is a key or is not
// given ("", "%", and for storage, state and user "0"). Only the acting user's company
// is listed, and only documents whose storage belongs to a shop the user may see.
#include "documents/procedures/browser/VouchersView.h"
#include "core/pick/procedures/PickPaging.h"
#include "database/Dialect.h"
#include "reference/procedures/KindFlags.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDate>
#include <QRegularExpression>

namespace kovira {

namespace {

// Literals are read as UTF-8, which the Greek labels and weekday names below need.
QString s(const char *t) { return QString::fromUtf8(t); }

// The typed text as a LIKE pattern for ESCAPE '\': wildcards kept, a backslash literal.
QString typedPattern(const QString &text)
{
    // The query's ESCAPE character is the backslash, so a typed one is doubled to stand for
    // itself: a\b becomes a\\b. Without this it would take away the wildcard meaning of a % or _
    // that follows it.
    QString out = text;
    out.replace(u'\\', QStringLiteral("\\\\"));
    return out;
}

// One to 18 digits, no sign or blank. Eighteen digits fit in a qint64, so a text that passes here
// converts without overflow.
bool isKey(const QString &text)
{
    static const QRegularExpression key(QStringLiteral("^\\d{1,18}$"));
    return key.match(text).hasMatch();
}

// A given id filter, or nullopt when it is not given. A value that is neither is refused:
// the Greek label names the filter.
std::optional<qint64> idFilter(ProcContext &ctx, const char *param, bool zeroIsAny, const char *label)
{
    // Blanks around the value are dropped before any test, so a text of blanks counts as not
    // given.
    const QString text = ctx.text(s(param)).trimmed();
    // With zeroIsAny false, "0" is a real key and is searched for; with it true, "0" means no
    // filter.
    if (text.isEmpty() || text == QLatin1String("%") || (zeroIsAny && text == QLatin1String("0")))
        return std::nullopt;
    // The limit here is 10 characters, tighter than isKey's 18. "12%" and "-1" are refused too,
    // since an id filter takes digits alone.
    if (text.size() > 10 || !isKey(text))
        ctx.fail(QStringLiteral("Μη έγκυρη τιμή «%1» στο φίλτρο «%2».").arg(text, s(label)));
    return text.toLongLong();
}

// A date that is null or can't be read gives the fallback instead of an error, so the caller's
// range keeps a usable bound.
QDate dateOr(ProcContext &ctx, const char *param, QDate fallback)
{
    const QVariant v = ctx.param(s(param));
    if (v.isNull() || !v.isValid())
        return fallback;
    // A value with a time is cut to its day, so the ranges built from it start at midnight.
    const QDate d = v.toDateTime().isValid() ? v.toDateTime().date() : v.toDate();
    return d.isValid() ? d : fallback;
}

QString weekdayExpr(const Dialect &d, const QString &date)
{
    // Both engines number the days from 0 for Sunday to 6 for Saturday, so one CASE serves both.
    // The %w in the SQLite format is left alone by arg, which replaces numbered places such as %1.
    const QString dow = d.engine() == Engine::SQLite ? QStringLiteral("CAST(strftime('%w', %1) AS INTEGER)").arg(date)
                                                     : QStringLiteral("CAST(EXTRACT(DOW FROM %1) AS INTEGER)").arg(date);
    // There is no ELSE, so a document without a date gets NULL as its weekday.
    return s("CASE %1 WHEN 0 THEN 'Κυριακή' WHEN 1 THEN 'Δευτέρα' WHEN 2 THEN 'Τρίτη' WHEN 3 THEN 'Τετάρτη'"
             " WHEN 4 THEN 'Πέμπτη' WHEN 5 THEN 'Παρασκευή' WHEN 6 THEN 'Σάββατο' END")
        .arg(dow);
}

// The columns of one result row; with lines, the line's columns follow.
QString selectList(const Dialect &d)
{
    // Numbers are cast to text here because they are joined to shortcuts with || further down; the
    // related document's number comes from the alias rv.
    const QString number = d.castText(s("v.voucher_number"));
    const QString relatedNumber = d.castText(s("rv.voucher_number"));
    QStringList c;
    c << s("v.Voucher_id AS voucher_id, v.voucher_date, v.voucher_number, v.voucher_customer_code, v.voucher_customer_name,"
           " v.voucher_totalvalue, v.Voucher_TotalValuePaid AS voucher_totalvaluePaid, v.voucher_netvalue, v.voucher_netdiscountvalue,"
           " v.voucher_vatvalue, v.voucher_expenses, v.voucher_salesman_id, v.voucher_info, v.voucher_discount, v.voucher_time,"
           " v.voucher_User_ID AS voucher_user_id, v.voucher_vouchercode_id, v.voucher_customer_address, v.voucher_dateofdelivery,"
           " v.voucher_paymentway_id, v.voucher_voucherstate_id AS Voucher_VoucherState_id, v.voucher_order4main AS Voucher_Order4Main,"
           " v.voucher_FHM_Code, v.voucher_shopstorage_id, v.voucher_shopstorage2Transfer_id AS Voucher_shopstorage2Transfer_id,"
           " v.voucher_SumDetails, v.voucher_syndeomeno, v.Voucher_isPrinted AS voucher_isPrinted, v.Voucher_sxetiko_id,"
           " v.voucher_VoucherStatus_id AS Voucher_VoucherStatus_id, v.voucher_Customer_ID AS Voucher_Customer_id, v.voucher_vatstate_id,"
           " v.Voucher_StaticID, v.voucher_manualNetValue AS Voucher_manualNetValue, v.voucher_manualVatValue AS Voucher_manualVatValue,"
           " v.voucher_manualTotalValue AS Voucher_manualTotalValue, v.voucher_manualUse AS Voucher_manualUse,"
           " v.voucher_offline AS Voucher_offline, v.Voucher_NetCost, v.voucher_DestinationPlace AS voucher_destinationPlace,"
           " v.Voucher_MyData_Mark, v.Voucher_MyData_InvoiceUid, v.Voucher_MyData_ResponseCode, v.Voucher_MyData_SendDate,"
           " v.Voucher_MyData_CancelInvoice");
    // The party is an inner join, so these columns come from a real row. The job, country and
    // group titles at the end come from left joins and may be NULL.
    c << s("c.Customer_id AS customer_id, c.Customer_bank_id AS customer_bank_id, c.Customer_Code AS customer_code,"
           " c.Customer_Lastname AS customer_lastname, c.Customer_Firstname AS customer_firstname, c.Customer_AFM AS customer_afm,"
           " c.Customer_sex AS customer_sex, c.Customer_doctor_id AS customer_doctor_id,"
           " c.Customer_CustomerGroup_id AS customer_customergroup_id, c.Customer_District AS customer_district,"
           " c.Customer_City AS customer_city, c.Customer_Zipcode AS customer_zipcode, c.Customer_contact AS customer_contact,"
           " c.Customer_doy_id AS customer_doy_id, c.Customer_Phone1 AS customer_phone1, c.Customer_Phone2 AS customer_phone2,"
           " c.Customer_CellPhone AS customer_cellphone, c.Customer_email AS customer_email, c.Customer_Fax AS customer_fax,"
           " c.Customer_paymentway_id AS customer_paymentway_id, c.Customer_pricelist_id AS customer_pricelist_id,"
           " c.Customer_discount AS customer_discount, c.Customer_info AS customer_info, c.Customer_creditlimit AS customer_creditlimit,"
           " c.Customer_balance AS customer_balance, c.Customer_xrewsh_dateoflast AS customer_xrewsh_dateoflast,"
           " c.Customer_xrewsh_proodeftika AS customer_xrewsh_proodeftika, c.Customer_sumTziros AS customer_sumTziros,"
           " c.Customer_dateofPay AS customer_dateofPay, c.Customer_VouchersCounter AS customer_VouchersCounter,"
           " c.Customer_VouchersSum AS customer_VouchersSum, c.Customer_pistwsh_dateoflast AS customer_pistwsh_dateoflast,"
           " c.Customer_pistwsh_proodeftika AS customer_pistwsh_proodeftika, c.Customer_ekkremhBills AS customer_ekkremhBills,"
           " c.Customer_expiredBills AS customer_expiredBills, c.Customer_pistwtikaCounter AS customer_pistwtikaCounter,"
           " c.Customer_pistwtikaSum AS customer_pistwtikaSum, c.Customer_GLcode AS Customer_GLCode,"
           " c.Customer_freefield1 AS customer_freefield1, c.Customer_freefield2 AS customer_freefield2,"
           " c.Customer_freefield3 AS customer_freefield3, j.job_title AS job_Title, co.country_title AS Country_Title,"
           " co.country_shortcut AS Country_Shortcut, cg.CustomerGroup_title AS customergroup_title");
    // The VoucherCodeShop columns are the type's settings for the shop that owns the document's
    // storage. Without such a row three of them read 0, while VoucherCodeShop_PrintBonus stays
    // NULL.
    c << s("vc.vouchercode_shortcut, vc.vouchercode_description, vc.vouchercode_usesFHMsignature, vc.vouchercode_code AS VoucherCode_Code,"
           " vc.vouchercode_CanBeTransformed AS VoucherCode_CanbeTransformed, vc.VoucherCode_VoucherCreateTransactions,"
           " vc.vouchercode_id AS VoucherCode_id, vc.VoucherCode_Adhme,"
           " COALESCE(vcs.VoucherCodeShop_Adhme, 0) AS VoucherCodeShop_Adhme,"
           " COALESCE(vcs.VoucherCodeShop_PrintPaymentTransactions, 0) AS VoucherCodeShop_PrintPaymentTransactions,"
           " COALESCE(vcs.VoucherCodeShop_usesFHMsignature, 0) AS VoucherCodeShop_UsesFhmSignature, vcs.VoucherCodeShop_PrintBonus");
    // The two colours are cast to text so that COALESCE can fall back to an empty string of the
    // same type.
    c << s("st.storage_title, wm.Whymove_Title, su.Security_User_username, pw.paymentway_title AS PaymentWay_Title,"
           " sw.shipmentways_title AS ShipmentWays_Title, sm.salesman_name AS Salesman_name, pm.salesman_name AS Payman_name,"
           " vs.VoucherState_Title, COALESCE(%1, '') AS VoucherState_Color, COALESCE(%2, '') AS VoucherState_fontcolor,"
           " vst.VoucherStatus_Title AS Voucher_Status, cu.Currency_Shortcut, ins.Insurance_Title,"
           " va.VoucherAdd_InsurancePolicy AS InsurancePolicy_Number, va.VoucherAdd_InsurancePolicyCompany AS InsurancePolicy_Company")
             .arg(d.castText(s("vs.VoucherState_color")), d.castText(s("vs.VoucherState_fontcolor")));
    // Joined by static id, not by document id; all of these are NULL when the document has no
    // VouchersMores row.
    c << s("vm.VoucherMore_id, vm.VoucherMore_Voucher_StaticID, vm.VoucherMore_Memo, vm.VoucherMore_ShipmentNumber,"
           " vm.VoucherMore_ShipmentCheck, vm.VoucherMore_SMSCheck, vm.VoucherMore_BoxNumber, vm.VoucherMore_TotalWeight,"
           " vm.VoucherMore_ReceiverName, vm.VoucherMore_ReceiverEmail, vm.VoucherMore_BuyerName, vm.VoucherMore_ReceiverBranding,"
           " vm.VoucherMore_ReceiverAddress, vm.VoucherMore_ReceiverCity, vm.VoucherMore_ReceiverCountry_id, vm.VoucherMore_ReceiverZip,"
           " vm.VoucherMore_ReceiverPhoneNumber, vm.VoucherMore_FreeField1, vm.VoucherMore_FreeField2");
    // The titles the grid shows for the document's doctor, receiving storage and VAT state.
    c << s("doc.doctor_name AS VoucherAdd_Doctor_Title, st2.storage_title AS Storage2Transfer_Title, vt.vatstate_title AS VatState_Title");
    c << s("va.VoucherAdd_id, va.VoucherAdd_VoucherStatic_id, va.VoucherAdd_Insurance_id, va.VoucherAdd_MemberShipNo,"
           " va.VoucherAdd_InsurancePolicy_id, va.VoucherAdd_InsurancePolicyClass_id, va.VoucherAdd_Doctor_id, va.VoucherAdd_PONumber,"
           " va.VoucherAdd_GRN, va.VoucherAdd_Employee_id, va.VoucherAdd_DeliveryNote, va.VoucherAdd_ApprovalAmount,"
           " va.VoucherAdd_DeductableAmount, va.VoucherAdd_DeductablePercentage, va.VoucherAdd_DeductableLimit,"
           " va.VoucherAdd_CustomerPayable, va.VoucherAdd_Info, va.VoucherAdd_ApprovalCode, va.VoucherAdd_InsurancePolicy,"
           " va.VoucherAdd_InsurancePolicyClass, va.VoucherAdd_InsurancePolicyCompany, va.VoucherAdd_InsurancePolicyNetwork");
    // The label shown for a document: shortcut "ΤΔΑ" and number 12 give "ΤΔΑ-12". Each part has
    // its own COALESCE, because a NULL on either side of || would make the whole label NULL.
    c << s("COALESCE(vc.vouchercode_shortcut, '') || '-' || COALESCE(%1, '') AS Parastatiko").arg(number);
    c << weekdayExpr(d, s("v.voucher_date")) + s(" AS Voucher_WeekDay");
    // The label of the related document, built like Parastatiko. The value -999 is tested first
    // and shows "**"; an id with no matching document gives an empty text.
    c << s("CASE WHEN v.Voucher_sxetiko_id = -999 THEN '**' WHEN rv.Voucher_id IS NOT NULL"
           " THEN COALESCE(rc.vouchercode_shortcut, '') || '-' || COALESCE(%1, '') ELSE '' END AS Sxetiko")
             .arg(relatedNumber);
    // Set means cancelled: 1 from a cancel, or the id of the document that took it over.
    c << s("CASE WHEN COALESCE(v.Voucher_Canceled, 0) <> 0 THEN 1 ELSE 0 END AS Cancelled");
    // -1 for a document whose party kind takes turnover back or counts a credit note.
    c << s("CASE WHEN %1 OR %2 THEN -1 ELSE 1 END AS Voucher_Sign")
             .arg(kinds::flagIsSql(kinds::Turnover, u'-', s("pk")), kinds::flagIsSql(kinds::CountsCreditNote, u'+', s("pk")));
    // A missing amount counts as 0, so a net value of 100 with no recorded cost gives a profit of
    // 100.
    c << s("COALESCE(v.voucher_netvalue, 0) - COALESCE(v.Voucher_NetCost, 0) AS NetProfit");
    // What is left to pay: a total of 100 with 30 paid gives 70. There is no COALESCE here, so a
    // NULL in either amount gives NULL.
    c << s("v.voucher_totalvalue - v.Voucher_TotalValuePaid AS Ypoloipo");
    // Shop code and number, where the number is the document's own unless it has a related one. In
    // shop "01", document 12 gives "01-12"; if it is related to document 7, it gives "01-7".
    c << s("COALESCE(sh.shop_code, '') || '-' || CASE WHEN COALESCE(v.Voucher_sxetiko_id, 0) = 0 THEN %1 ELSE %2 END AS Reference")
             .arg(number, relatedNumber);
    return c.join(QStringLiteral(", "));
}

// The aliases are shared with selectList and with the conditions in Vouchers_View, so renaming one
// means changing all three. Customers and the storage are inner joins: a document without either
// is not listed. The other joins are left joins and keep the document. The order matters where a
// join uses an earlier alias: vcs needs st, rc needs rv, and ins and doc need va. A joined table
// that matched two rows would list the document twice.
const char *kJoins =
    " JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
    " JOIN ShopsStorages st ON st.storage_ID = v.voucher_shopstorage_id"
    " LEFT JOIN Shops sh ON sh.shop_id = st.storage_shop_id"
    " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
    " LEFT JOIN Transactions pk ON pk.transaction_id = vc.vouchercode_customerTransaction_id"
    " LEFT JOIN VouchersCodesShops vcs ON vcs.VoucherCodeShop_VoucherCode_id = v.voucher_vouchercode_id"
    "  AND vcs.VoucherCodeShop_Shop_id = st.storage_shop_id"
    " LEFT JOIN Jobs j ON j.job_id = c.Customer_job_id"
    " LEFT JOIN Countries co ON co.country_id = c.Customer_country_id"
    " LEFT JOIN CustomersGroups cg ON cg.CustomerGroup_id = c.Customer_CustomerGroup_id"
    " LEFT JOIN WhyMoves wm ON wm.Whymove_ID = v.voucher_whymove_id"
    " LEFT JOIN Security_Users su ON su.Security_User_id = v.voucher_User_ID"
    " LEFT JOIN PaymentWays pw ON pw.paymentway_id = v.voucher_paymentway_id"
    " LEFT JOIN ShipmentWays sw ON sw.shipmentway_id = v.voucher_shipmentway_id"
    " LEFT JOIN Salesmen sm ON sm.salesman_id = v.voucher_salesman_id"
    " LEFT JOIN Salesmen pm ON pm.salesman_id = v.voucher_payman_id"
    " LEFT JOIN VouchersStates vs ON vs.VoucherState_id = v.voucher_voucherstate_id"
    " LEFT JOIN VouchersStatus vst ON vst.VoucherStatus_id = v.voucher_VoucherStatus_id"
    " LEFT JOIN Currencies cu ON cu.Currency_id = v.Voucher_Currency_id"
    " LEFT JOIN VouchersMores vm ON vm.VoucherMore_Voucher_StaticID = v.Voucher_StaticID"
    " LEFT JOIN VouchersAdds va ON va.VoucherAdd_VoucherStatic_id = v.Voucher_StaticID"
    " LEFT JOIN Insurances ins ON ins.Insurance_id = va.VoucherAdd_Insurance_id"
    " LEFT JOIN Doctors doc ON doc.doctor_id = va.VoucherAdd_Doctor_id"
    " LEFT JOIN ShopsStorages st2 ON st2.storage_ID = v.voucher_shopstorage2Transfer_id"
    " LEFT JOIN Vatstates vt ON vt.vatstate_id = v.voucher_vatstate_id"
    " LEFT JOIN Vouchers rv ON rv.Voucher_id = v.Voucher_sxetiko_id"
    " LEFT JOIN VouchersCodes rc ON rc.vouchercode_id = rv.voucher_vouchercode_id";

// The visible shops of the user's record, digits only.
QString visibleShops(ProcContext &ctx, qint64 user, qint64 company)
{
    // The company is part of the lookup, so a user record of another company gives an empty list.
    const QString list = ctx.scalar(s("SELECT Security_User_Shops2See_Ids FROM Security_Users WHERE Security_User_id = :u"
                                      " AND Security_User_Company_ID = :c"),
                                    {{s("u"), user}, {s("c"), company}})
                             .toString();
    QStringList ids;
    // Items that are not plain keys are skipped without an error: "1, 2,x" becomes "1,2".
    for (const QString &item : list.split(u',', Qt::SkipEmptyParts))
        if (isKey(item.trimmed()))
            ids << item.trimmed();
    return ids.join(u',');
}

} // namespace

namespace docs::browser {
// The same columns and joins as Vouchers_View, ending after the joins so that a WHERE can follow.
// It carries no conditions: limits on company, shop, mode and hidden types are left to the code
// that uses it.
QString viewSelect(const Dialect &d) { return s("SELECT ") + selectList(d) + s(" FROM Vouchers v") + QLatin1String(kJoins); }
} // namespace docs::browser

// Builds the query from two collections that grow side by side: b holds the values and where holds
// the conditions that name them. A filter that is given adds to both, one that is not given adds
// to neither, and the conditions are joined with AND at the end.
KOVIRA_DEFINE_PROCEDURE(Vouchers_View, false, [](ProcContext &ctx) -> int {
    const Dialect &d = ctx.dialect();
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    // With @Type 1 the result has one row per document line instead of one per document.
    const bool withLines = ctx.integer(s("@Type")) == 1;

    Binds b;
    b.add(s("company"), company);
    b.add(s("side"), ctx.integer(s("@CustomerType")));
    b.add(s("user"), user);
    b.add(s("shops"), visibleShops(ctx, user, company));
    b.add(s("d1"), dateOr(ctx, "@Date1", QDate(1900, 1, 1)));
    // The end is the day after @Date2 and is compared with <, so documents at any time on the last
    // day are included. With @Date2 31 March the test is before 1 April. Without dates the range
    // runs from 1900 through 1 January 2222.
    b.add(s("d2"), dateOr(ctx, "@Date2", QDate(2222, 1, 1)).addDays(1));

    // These conditions hold for each call, whatever filters are given. A NULL voucher_myMode is
    // left out as well, since NULL <> 1 is not true. Security_VouchersCodes works as a block list:
    // a row for the user and type hides that type, and a user with no rows there sees all types
    // that pass the other conditions.
    QStringList where;
    where << s("v.Voucher_Company_ID = :company") << s("v.voucher_date >= :d1") << s("v.voucher_date < :d2")
          << s("v.Voucher_myMode <> 1") << s("v.Voucher_StaticID IS NOT NULL") << s("v.Voucher_id <> -1")
          << s("c.Customer_CustomerType = :side")
          << s("st.storage_shop_id IN (SELECT id FROM %1)").arg(d.idListSource(s(":shops")))
          << s("NOT EXISTS (SELECT 1 FROM Security_VouchersCodes b WHERE b.Security_VoucherCode_User_id = :user"
               " AND b.Security_VoucherCode_VoucherCode_id = v.voucher_vouchercode_id)");

    // One counter numbers the placeholders of both helpers, so each filter gets a name of its own,
    // such as p0, e1, p2.
    int n = 0;
    // Adds a LIKE condition with the value as the pattern. It adds no wildcards itself, so "12"
    // finds exactly 12 and "12%" also 120. With fold on, column and pattern go through the same
    // folding, or they could not be compared; numbers cast to text are passed with it off.
    auto pattern = [&](const QString &column, const QString &value, bool fold = true) {
        const QString key = QStringLiteral("p%1").arg(n++);
        b.add(key, typedPattern(value));
        where << (fold ? d.fold(column) + s(" LIKE ") + d.fold(u':' + key) : column + s(" LIKE :") + key) + s(" ESCAPE '\\'");
    };
    // A NULL column does not equal any id. A filter on a left-joined table therefore also drops
    // the documents that have no row there.
    auto equals = [&](const QString &column, qint64 id) {
        const QString key = QStringLiteral("e%1").arg(n++);
        b.add(key, id);
        where << column + s(" = :") + key;
    };
    auto textOf = [&](const char *param) { return ctx.text(s(param)); };

    // The code is searched by its beginning: typing "10" finds 10, 100 and 1045.
    if (const QString code = textOf("@Start_Customer_code"); !code.isEmpty())
        pattern(s("c.Customer_Code"), code + u'%');
    // One given bound is enough to switch on both conditions; the other bound takes its wide
    // default.
    if (!ctx.isNull(s("@DateOfDelivery1")) || !ctx.isNull(s("@DateOfDelivery2"))) {
        // A document without a delivery date is treated as due on 1 January 2000. A search with
        // only an end date after that day includes it, and a search starting in 2024 leaves it
        // out. The value is bound under two names, one for each place it is used.
        b.add(s("y2000"), QDate(2000, 1, 1));
        b.add(s("y2000b"), QDate(2000, 1, 1));
        b.add(s("dd1"), dateOr(ctx, "@DateOfDelivery1", QDate(1900, 1, 1)));
        b.add(s("dd2"), dateOr(ctx, "@DateOfDelivery2", QDate(2222, 1, 1)).addDays(1));
        where << s("COALESCE(v.voucher_dateofdelivery, :y2000) >= :dd1") << s("COALESCE(v.voucher_dateofdelivery, :y2000b) < :dd2");
    }
    // The pattern for the id filters below: an empty optional adds nothing. Zero is not "any"
    // here, so "0" looks for salesman id 0.
    if (const auto id = idFilter(ctx, "@Salesman_ID", false, "Πωλητής"))
        equals(s("v.voucher_salesman_id"), *id);
    // The text is searched anywhere in the document's own field or in the label of its related
    // document, so "12" finds "ΤΔΑ-12" and "ΤΔΑ-120". The test that rv exists is needed: without a
    // related document the label would be just "-", and typing "-" would then match all of those
    // documents.
    if (const QString text = textOf("@Voucher_syndeomeno"); !text.isEmpty()) {
        const QString key = QStringLiteral("p%1").arg(n++), key2 = QStringLiteral("p%1").arg(n++);
        const QString p = u'%' + typedPattern(text) + u'%';
        b.add(key, p);
        b.add(key2, p);
        where << s("(%1 LIKE %2 ESCAPE '\\' OR (rv.Voucher_id IS NOT NULL AND %3 LIKE %4 ESCAPE '\\'))")
                     .arg(d.fold(s("v.voucher_syndeomeno")), d.fold(u':' + key),
                          d.fold(s("COALESCE(rc.vouchercode_shortcut, '') || '-' || COALESCE(%1, '')").arg(d.castText(s("rv.voucher_number")))),
                          d.fold(u':' + key2));
    }
    if (const auto id = idFilter(ctx, "@VoucherCode_id", false, "Επιλογή Παραστατικού"))
        equals(s("v.voucher_vouchercode_id"), *id);
    // Filters on va leave out documents that have no VouchersAdds row.
    if (const auto id = idFilter(ctx, "@Insurance_ID", false, "Ασφαλιστική Εταιρεία"))
        equals(s("va.VoucherAdd_Insurance_id"), *id);
    if (const auto id = idFilter(ctx, "@InsurancePolicy_ID", false, "Πολιτική"))
        equals(s("va.VoucherAdd_InsurancePolicy_id"), *id);
    // Matched as a whole unless wildcards are typed. Even "%" narrows the list, because a NULL
    // membership number does not match it.
    if (const QString text = textOf("@MembershipNo"); !text.isEmpty())
        pattern(s("va.VoucherAdd_MemberShipNo"), text);
    if (const QString text = textOf("@PoNumber"); !text.isEmpty())
        pattern(s("va.VoucherAdd_PONumber"), text);
    if (const QString text = textOf("@GRN"); !text.isEmpty())
        pattern(s("va.VoucherAdd_GRN"), text);
    if (const QString text = textOf("@ShipmentNumber"); !text.isEmpty())
        pattern(s("vm.VoucherMore_ShipmentNumber"), text);
    if (const auto id = idFilter(ctx, "@CustomerGroup_id", false, "Ομάδα Πελάτη"))
        equals(s("c.Customer_CustomerGroup_id"), *id);
    if (const auto id = idFilter(ctx, "@WhyMove_ID", false, "Σκοπός Διακίνησης"))
        equals(s("v.voucher_whymove_id"), *id);
    if (const auto id = idFilter(ctx, "@PaymentWay_ID", false, "Τρόπος Πληρωμής"))
        equals(s("v.voucher_paymentway_id"), *id);
    if (const auto id = idFilter(ctx, "@ShopStorage_ID", true, "Αποθηκευτικός Χώρος"))
        equals(s("v.voucher_shopstorage_id"), *id);
    if (const auto id = idFilter(ctx, "@VoucherState_ID", true, "Κατάσταση Παρ."))
        equals(s("v.voucher_voucherstate_id"), *id);
    // Both NULL and 0 count as having no state. Together with a given @VoucherState_ID other than
    // zero the list is empty, as both conditions must hold.
    if (ctx.integer(s("@Stateless")) == 1)
        where << s("COALESCE(v.voucher_voucherstate_id, 0) = 0");
    if (const auto id = idFilter(ctx, "@Security_User_ID", true, "Όνομα Χρήστη"))
        equals(s("v.voucher_User_ID"), *id);
    // The barcode is compared with the static id as text, so typed wildcards work on it.
    if (const QString text = textOf("@barcode"); !text.isEmpty())
        pattern(d.castText(s("v.Voucher_StaticID")), text, false);
    if (const auto id = idFilter(ctx, "@VoucherStatus", false, "Κατάσταση"))
        equals(s("v.voucher_VoucherStatus_id"), *id);
    if (const QString text = textOf("@Voucher_number"); !text.isEmpty())
        pattern(d.castText(s("v.voucher_number")), text, false);
    // Zero is a real level here, and COALESCE lets "0" find documents whose level is NULL as well.
    if (const auto id = idFilter(ctx, "@Voucher_Order4Main", false, "Επίπεδο παραγγελίας"))
        equals(s("COALESCE(v.voucher_order4main, 0)"), *id);
    // "0" also means any product. EXISTS keeps a document to one row even if the product is on
    // several of its lines. With @Type 1 all lines of a matching document are returned, not just
    // those of the product.
    if (const auto id = idFilter(ctx, "@Product_ID", true, "Είδος")) {
        b.add(s("product"), *id);
        where << s("EXISTS (SELECT 1 FROM VouchersDetails pd WHERE pd.voucherdetail_voucher_id = v.Voucher_id"
                   " AND pd.voucherdetail_product_id = :product)");
    }
    // The checked types: any number of them, each a key; documents without a type stay.
    QString codes = ctx.text(s("@VoucherCodes_String")).trimmed();
    // A text made of nothing but commas ends up empty here and counts as no type filter.
    while (codes.endsWith(u','))
        codes.chop(1);
    if (!codes.isEmpty()) {
        QStringList ids;
        for (const QString &item : codes.split(u','))
            if (const QString t = item.trimmed(); !t.isEmpty()) {
                // One bad item refuses the whole list, unlike visibleShops, which skips it; an
                // empty item between two commas is passed over.
                if (!isKey(t))
                    ctx.fail(QStringLiteral("Μη έγκυρη λίστα τύπων παραστατικών."));
                ids << t;
            }
        // The parentheses around the condition keep its OR from escaping the ANDs of the other
        // conditions.
        b.add(s("codes"), IdList::distinct(ids.join(u',')));
        where << s("(v.voucher_vouchercode_id IN (SELECT id FROM %1) OR v.voucher_vouchercode_id = 0)").arg(d.idListSource(s(":codes")));
    }

    QString sql = s("SELECT ") + selectList(d);
    // The line's columns come after the document's. The alias l exists only when the join below is
    // added too, so the checks on withLines must stay in step.
    if (withLines)
        sql += s(", l.*");
    sql += s(" FROM Vouchers v") + QLatin1String(kJoins);
    // An inner join, so in this mode a document without lines is not listed.
    if (withLines)
        sql += s(" JOIN VouchersDetails l ON l.voucherdetail_voucher_id = v.Voucher_id");
    // The ids settle ties between documents of the same date and time. Without them the order
    // could change between two calls, and a page could repeat or miss a row.
    sql += s(" WHERE ") + where.join(QStringLiteral(" AND ")) + s(" ORDER BY v.voucher_date, v.voucher_time, v.Voucher_id");
    if (withLines)
        sql += s(", l.VoucherDetail_id");
    // The paging clause must come last, after the ORDER BY, so that it cuts the sorted list.
    sql += PickPaging::limitClause(ctx);
    // An empty list is not an error: the procedure still returns 1.
    ctx.returnRows(sql, b);
    return 1;
});

// "ΤΔΑ-12" → the static id of the company's sales document of that type and number, or
// -1. A shortcut may hold "-": the number is the last part. When several sales types of
// the company share the shortcut, or several documents carry the number (numbering runs
// per shop), the document that is not cancelled comes first, then the latest date, then
// the latest stored.
KOVIRA_DEFINE_PROCEDURE(TransalateParastatiko_to_StaticID, false, [](ProcContext &ctx) -> int {
    // Set before any check, so the early returns below leave the output at -1.
    ctx.setOutput(s("@Voucher_StaticID"), -1);
    const QStringList parts = ctx.text(s("@Parastatiko")).split(u'-');
    // A text without "-" splits into one part and can't hold both shortcut and number.
    if (parts.size() < 2)
        return -1;
    const QString number = parts.last().trimmed();
    // The remaining parts are put back together with their dashes: "Α-Β-7" gives shortcut "Α-Β"
    // and number 7.
    const QString shortcut = parts.mid(0, parts.size() - 1).join(u'-').trimmed();
    // The digits check keeps the conversion below from overflowing, and leading zeros don't
    // matter: "007" looks for number 7. A text such as "-12" has an empty shortcut and is not
    // found.
    if (!isKey(number) || shortcut.isEmpty())
        return -1;
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_ID")));
    // The shortcut is compared with =, so % and _ in it are plain characters here. The mode must
    // be exactly 0, which is narrower than the list's <> 1. Both the type and the document must
    // belong to the user's company.
    const QVariant found = ctx.scalar(s("SELECT v.Voucher_StaticID FROM Vouchers v JOIN VouchersCodes c ON c.vouchercode_id = v.voucher_vouchercode_id"
                                        " WHERE c.vouchercode_company_id = :c AND c.vouchercode_Type = 1 AND c.vouchercode_shortcut = :sc"
                                        " AND v.Voucher_Company_ID = :c2 AND v.voucher_number = :n AND v.Voucher_myMode = 0"
                                        " AND v.Voucher_StaticID IS NOT NULL"
                                        " ORDER BY CASE WHEN COALESCE(v.Voucher_Canceled, 0) <> 0 THEN 1 ELSE 0 END, v.voucher_date DESC, v.Voucher_id DESC")
                                          + ctx.dialect().limit(1),
                                      {{s("c"), company}, {s("sc"), shortcut}, {s("c2"), company}, {s("n"), number.toLongLong()}});
    // With no matching document the scalar is null and the result stays -1.
    const qint64 id = found.isNull() ? -1 : found.toLongLong();
    ctx.setOutput(s("@Voucher_StaticID"), id);
    return int(id);
});

} // namespace kovira
