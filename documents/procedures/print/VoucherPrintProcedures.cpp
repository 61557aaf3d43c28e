// What a printed document needs: one row per line carrying the header, party, company and
// fiscal columns (VoucherGet4Print), and the site's QR hook (Custom_VoucherQR).
#include "documents/procedures/print/VoucherPrintProcedures.h"
#include "documents/procedures/calc/RecalcProcedures.h"
#include "core/procedures/SessionProcedures.h"
#include "documents/procedures/print/NumToWords.h"
#include "documents/procedures/print/VoucherPrintData.h"
#include "reference/procedures/CompanyProcedures.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDateTime>

namespace kovira::print {

namespace {

// The Greek capital letter, used in the fiscal strings when the shop has no series set for the
// document's code.
const QString kAlpha = QStringLiteral("Α");

Money m(const QVariant &v) { return Money::fromVariant(v); }
// Null becomes empty text, so the joined strings below need no null checks of their own.
QString t(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

// Tries the stored value in three ways and prints only the time of day. A null or unreadable value
// gives an empty string, never an error.
QString timeText(const QVariant &v)
{
    if (v.isNull())
        return {};
    QDateTime dt = v.toDateTime();
    // 19 characters are the exact length of the format, so fractional seconds or a zone behind
    // them are cut off before the strict match.
    if (!dt.isValid())
        dt = QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(v.toString(), Qt::ISODate);
    return dt.isValid() ? dt.time().toString(QStringLiteral("HH:mm:ss")) : QString();
}

// The series of a code in the shop of a storage; empty when there is no setting.
QString seriesOf(Database &db, const QVariant &codeId, const QVariant &storageId)
{
    // The setting belongs to a shop, not to a storage, so the storage is first resolved to its
    // shop. Callers that need a letter replace an empty result with kAlpha themselves.
    return t(db.scalar(QStringLiteral("SELECT vcs.VoucherCodeShop_Series FROM ShopsStorages ss"
                                      " JOIN VouchersCodesShops vcs ON vcs.VoucherCodeShop_Shop_id = ss.storage_shop_id"
                                      " AND vcs.VoucherCodeShop_VoucherCode_id = :code WHERE ss.storage_ID = :storage"),
                       {{QStringLiteral("code"), codeId}, {QStringLiteral("storage"), storageId}}));
}

} // namespace

QString fiscalAmount(const Money &value)
{
    // Rounding comes before the zero test, so 0.004 is already zero when tested and prints as
    // "0.00".
    const Money r = value.round(2);
    return r.isZero() ? QStringLiteral("0.00") : r.toString(2);
}

// Reads what is stored and computes nothing, so the analysis must have been rebuilt before the
// call. Cells are matched to the names in out.columns by position, and VoucherGet4Print reads
// positions 1, 4 and 5, so the select, the names and that caller have to change together.
ResultSet voucherVats(Database &db, qint64 voucherId)
{
    // The rows `Voucher_ComputeVats` stored for the document: one analysis for the print,
    // the fiscal lines and the templates.
    QSqlQuery &q = db.exec(
        QStringLiteral("SELECT a.VoucherVat_VatState_id, a.VoucherVat_VatState_BasicType, vt.vatstate_title,"
                       " a.VoucherVat_Vatstate_Percentage, a.VoucherVat_NetValue, a.VoucherVat_VatValue"
                       " FROM VouchersVats a LEFT JOIN Vatstates vt ON vt.vatstate_id = a.VoucherVat_VatState_id"
                       " WHERE a.VoucherVat_Voucher_id = :v ORDER BY a.VoucherVat_Vatstate_Percentage, a.VoucherVat_VatState_id"),
        {{QStringLiteral("v"), voucherId}});
    ResultSet out;
    out.columns = {QStringLiteral("VoucherVat_VatState_id"), QStringLiteral("VoucherVat_VatState_BasicType"),
                   QStringLiteral("VoucherVat_VatState_Title"), QStringLiteral("VoucherVat_VatPercentage"),
                   QStringLiteral("VoucherVat_NetValue"), QStringLiteral("VoucherVat_VatValue")};
    // Net and VAT are rounded to two decimals here, the percentage is not. Totals built from these
    // rows are therefore sums of rounded category amounts.
    while (q.next())
        out.rows.append({q.value(0), q.value(1), q.value(2), m(q.value(3)).toVariant(), m(q.value(4)).round(2).toVariant(),
                         m(q.value(5)).round(2).toVariant()});
    return out;
}

ResultSet voucherCharges(Database &db, qint64 voucherId)
{
    // Charges hang on the document's static id and not on its row id, hence the join through
    // Vouchers to translate the id that was passed in.
    QSqlQuery &q = db.exec(QStringLiteral("SELECT c.vouchercharge_charge_id, c.vouchercharge_netvalue, c.vouchercharge_vatvalue,"
                                          " c.vouchercharge_finalprice FROM VouchersCharges c JOIN Vouchers v"
                                          " ON v.Voucher_StaticID = c.vouchercharge_voucherstatic_id WHERE v.Voucher_id = :v"
                                          " ORDER BY c.vouchercharge_id"),
                           {{QStringLiteral("v"), voucherId}});
    ResultSet out;
    out.columns = {QStringLiteral("Charge_Title"), QStringLiteral("vouchercharge_netvalue"), QStringLiteral("vouchercharge_vatvalue"),
                   QStringLiteral("vouchercharge_finalprice")};
    while (q.next()) // no charges table yet: the title is the charge's id as text
        out.rows.append({q.value(0).isNull() ? QVariant() : QVariant(q.value(0).toString()), q.value(1), q.value(2), q.value(3)});
    return out;
}

namespace {

// Tables of the joins that this database has; the titles of the others stay null.
const char *const kSelect =
    "SELECT v.*, d.*, vc.*, c.*, p.*, pl.*, %1, vt.*, va.*, b.*,"
    " j.job_title AS Job_title, pm.manufacturer_name AS manufacturer_name,"
    " pmt.ManufacturerType_Title AS ManufacturerType_Title, pmt.ManufacturerType_uniTitle AS ManufacturerType_uniTitle,"
    " me.measure_title AS measure_Title, s1.salesman_name AS Salesman_Name,"
    " pc.productcategory_title AS ProductCategory_Title, pc.productcategory_uniTitle AS ProductCategory_uniTitle,"
    " co.country_title AS Country_Title, ss.storage_title AS Storage_Title, pw.paymentway_title AS PaymentWay_Title,"
    " sw.shipmentways_title AS ShipmentWays_Title, va.VoucherAdd_InsurancePolicyCompany AS InsurancePolicy_Company,"
    " va.VoucherAdd_InsurancePolicy AS InsurancePolicy_Number, dy.doy_title AS Doy_title, dy2.doy_title AS Doy_title_1,"
    " s2.salesman_name AS Payman_Name, s2.salesman_code AS Payman_Code,"
    " vs.voucher_number AS k_rel_number, vsc.vouchercode_shortcut AS k_rel_shortcut, vs.voucher_date AS Sxetiko_Voucher_Date,"
    " vcs.VoucherCodeShop_RTM AS k_shop_rtm, vcs.VoucherCodeShop_Adhme AS k_shop_adhme, vcs.VoucherCodeShop_Series AS k_shop_series,"
    " sh.shop_code AS k_shop_code, ss2.storage_title AS Storage2Transfer_Title"
    " FROM VouchersDetails d"
    " LEFT JOIN Vouchers v ON v.Voucher_id = d.voucherdetail_voucher_id"
    " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
    " LEFT JOIN ShopsStorages ss ON ss.storage_ID = v.voucher_shopstorage_id"
    " LEFT JOIN ShopsStorages ss2 ON ss2.storage_ID = v.voucher_shopstorage2Transfer_id"
    " LEFT JOIN Shops sh ON sh.shop_id = ss.storage_shop_id"
    " LEFT JOIN VouchersCodesShops vcs ON vcs.VoucherCodeShop_VoucherCode_id = vc.vouchercode_id"
    "  AND vcs.VoucherCodeShop_Shop_id = ss.storage_shop_id"
    " LEFT JOIN Vouchers vs ON vs.Voucher_id = v.Voucher_sxetiko_id"
    " LEFT JOIN VouchersCodes vsc ON vsc.vouchercode_id = vs.voucher_vouchercode_id"
    " LEFT JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
    " LEFT JOIN Countries co ON co.country_id = c.Customer_country_id"
    " LEFT JOIN Jobs j ON j.job_id = c.Customer_job_id"
    " LEFT JOIN Doy dy ON dy.doy_id = c.Customer_doy_id"
    " LEFT JOIN Products p ON p.product_id = d.voucherdetail_product_id"
    " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
    " LEFT JOIN ProductsManufacturers pm ON pm.manufacturer_id = p.product_manufacturer_id"
    " LEFT JOIN ProductsManufacturersTypes pmt ON pmt.ManufacturerType_id = p.product_manufacturerType_id"
    " LEFT JOIN Measures me ON me.measure_id = d.voucherdetail_measures_id"
    " LEFT JOIN Salesmen s1 ON s1.salesman_id = v.voucher_salesman_id"
    " LEFT JOIN Salesmen s2 ON s2.salesman_id = v.voucher_payman_id"
    " LEFT JOIN Companies cm ON cm.company_id = v.Voucher_Company_ID"
    " LEFT JOIN Doy dy2 ON dy2.doy_id = cm.company_doy_id"
    " LEFT JOIN Vatstates vt ON vt.vatstate_id = v.voucher_vatstate_id"
    " LEFT JOIN PaymentWays pw ON pw.paymentway_id = v.voucher_paymentway_id"
    " LEFT JOIN ShipmentWays sw ON sw.shipmentway_id = v.voucher_shipmentway_id"
    " LEFT JOIN productsLots pl ON pl.ProductLot_id = d.voucherdetail_productLot_id"
    " LEFT JOIN VouchersAdds va ON va.VoucherAdd_VoucherStatic_id = v.Voucher_StaticID"
    " LEFT JOIN Branches b ON b.Branch_id = v.voucher_customer_branch_id"
    " WHERE d.voucherdetail_voucher_id = :v ORDER BY d.VoucherDetail_id";

} // namespace

} // namespace kovira::print

namespace kovira {
using namespace print;

// The default of the hook: it answers with an empty text. VoucherGet4Print calls it once per
// document and copies whatever @QR holds into the QR column of each line.
KOVIRA_DEFINE_PROCEDURE(Custom_VoucherQR, false,
                 [](ProcContext &ctx) {
                     ctx.setOutput(QStringLiteral("@QR"), QString());
                     return 1;
                 });

// Writes: it rebuilds the document's VAT analysis before reading it.
KOVIRA_DEFINE_PROCEDURE(VoucherGet4Print, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     qint64 voucher = ctx.integer(QStringLiteral("@Voucher_ID"));
                     Database &db = ctx.db();
                     // Only documents of the user's own company are printed.
                     const QVariant company = db.scalar(QStringLiteral("SELECT Voucher_Company_ID FROM Vouchers WHERE Voucher_id = :v"),
                                                        {{QStringLiteral("v"), voucher}});
                     // -1 stands for no document: the queries below run unchanged and find
                     // nothing, so the caller gets the column names without rows instead of an
                     // error. The test has to stay ahead of every read that uses the id. An id
                     // that does not exist gives an invalid company and passes through, with the
                     // same empty result.
                     if (company.isValid() && company.toLongLong() != reference::userCompany(ctx, user))
                         voucher = -1;
                     // The company's columns but its administrator code, which no print shows
                     // (nor may a user's server role read it).
                     QStringList companyColumns{QStringLiteral("cm.company_id")};
                     // The names are listed one by one in place of cm.*, so a company column
                     // reaches the templates only when companyColumns() names it.
                     for (const reference::CompanyColumn &c : reference::companyColumns())
                         companyColumns << QStringLiteral("cm.") + QLatin1String(c.name);
                     // The company list fills the %1 of kSelect. That select starts from
                     // VouchersDetails, so a document without lines returns no rows here, while a
                     // missing party, product or shop setting only leaves its own columns null
                     // because the other tables are left joined.
                     ResultSet rows = ctx.select(QString::fromLatin1(kSelect).arg(companyColumns.join(QStringLiteral(", "))),
                                                 {{QStringLiteral("v"), voucher}});
                     // The private columns the computed ones are made of, dropped at the end.
                     auto col = [&rows](const char *name) { return rows.column(QLatin1String(name)); };
                     // A negative index means the column is not in the result. It then reads as
                     // null, so an absent column prints empty and does not break the whole print.
                     auto at = [](const QVariantList &r, int c) { return c < 0 ? QVariant() : r.at(c); };

                     const ProcResult serialParam = proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = QStringLiteral("SerialNo_Enable")});
                     // Only the value "1", spaces aside, switches serial numbers on. With any
                     // other value the SerialNumber column stays null and the query below is not
                     // run.
                     const bool serials = serialParam.output(QStringLiteral("@Value1")).toString().trimmed() == QLatin1String("1");
                     QHash<qint64, QString> serialText;
                     if (serials && rows.rowCount() > 0) {
                         QSqlQuery &q = ctx.exec(QStringLiteral("SELECT s.VoucherSN_VoucherDetail_StaticID, s.VoucherSN_SerialNumber"
                                                                " FROM VouchersSNs s JOIN Vouchers v ON v.Voucher_StaticID = s.VoucherSN_Voucher_StaticID"
                                                                " WHERE v.Voucher_id = :v ORDER BY s.VoucherSN_VoucherDetail_StaticID, s.VoucherSN_id"),
                                                 {{QStringLiteral("v"), voucher}});
                         // Collects the serial numbers of each line under the line's static id.
                         // The query's order by VoucherSN_id carries over into the lists, so the
                         // joined text keeps that order: two serials A1 and A2 of one line become
                         // A1, a line break, A2.
                         QHash<qint64, QStringList> lists;
                         while (q.next())
                             lists[q.value(0).toLongLong()].append(t(q.value(1)));
                         for (auto it = lists.constBegin(); it != lists.constEnd(); ++it)
                             serialText.insert(it.key(), it.value().join(u'\n'));
                     }

                     // VAT analysis by basic type for the fiscal lines.
                     if (rows.rowCount() > 0)
                         proc::Voucher_ComputeVats(ctx, {.User_id = user, .Voucher_id = voucher});
                     // Totals per basic type for the fiscal strings: types 1, 2 and 3 fill A, B
                     // and C with net and VAT, type 10 fills E with net only. Other types enter
                     // none of these totals.
                     Money netA, netB, netC, netE, vatA, vatB, vatC;
                     // Must come after Voucher_ComputeVats, since voucherVats only reads the
                     // stored rows and would otherwise return the previous analysis.
                     for (const QVariantList &r : voucherVats(db, voucher).rows) {
                         const int type = r.at(1).toInt();
                         const Money net = m(r.at(4)), vat = m(r.at(5));
                         if (type == 1) { netA += net; vatA += vat; }
                         else if (type == 2) { netB += net; vatB += vat; }
                         else if (type == 3) { netC += net; vatC += vat; }
                         else if (type == 10) netE += net;
                     }
                     const QString companyAfm = t(ctx.scalar(QStringLiteral("SELECT company_afm FROM Companies WHERE company_id = 1")));
                     // Asked once, outside the row loop, because the text belongs to the document
                     // and is the same on all of its lines.
                     const ProcResult qr = proc::Custom_VoucherQR(ctx, {.User_id = user, .Voucher_id = voucher});
                     const QString qrText = t(qr.output(QStringLiteral("@QR")));

                     // Document sums.
                     const int cQty = col("voucherdetail_quantity"), cPrice = col("voucherdetail_productprice"),
                               cDisc = col("voucherdetail_discountvalue"), cFinal = col("voucherdetail_finalPrice"),
                               cVatPct = col("voucherdetail_vatstate_percentage");
                     // These sums need a pass of their own before the output is built, because
                     // each line's row repeats the totals of the whole document.
                     Money sumBefore, sumAfter, sumFinal, discWithVat;
                     for (const QVariantList &r : rows.rows) {
                         // Example: price 50, quantity 2, discount 10 and VAT 24 give gross 100,
                         // 90 after discount, and a discount with VAT of 10 × (1 + 24 × 0.01) =
                         // 12.40.
                         const Money gross = m(at(r, cPrice)) * m(at(r, cQty));
                         sumBefore += gross;
                         sumAfter += gross - m(at(r, cDisc));
                         sumFinal += m(at(r, cFinal));
                         discWithVat += m(at(r, cDisc)) * (Money(1) + m(at(r, cVatPct)) * Money::fromRaw(100)); // × 0.01
                     }

                     // Names of the computed columns, in the order in which the row loop appends
                     // their values. The two lists are tied only by position, so a name added,
                     // removed or moved here needs the same change in the chain of values below.
                     const QStringList added{
                         QStringLiteral("Sxetiko"), QStringLiteral("Parastatiko"), QStringLiteral("Customer_FullName"),
                         QStringLiteral("New_Voucher_Time"), QStringLiteral("Ypolipo"), QStringLiteral("Product_Description"),
                         QStringLiteral("VoucherDetail_ValueBeforeDiscount"), QStringLiteral("VoucherDetail_ValueAfterDiscount"),
                         QStringLiteral("Voucher_ExpensesVat"), QStringLiteral("Sum_VoucherDetail_ValueBeforeDiscount"),
                         QStringLiteral("Sum_VoucherDetail_ValueAfterDiscount"), QStringLiteral("Sum_VoucherDetail_ValueAfterDiscount_withvat"),
                         QStringLiteral("voucher_discountvalue_withvat"), QStringLiteral("VoucherDetail_FinalDiscountPercentage"),
                         QStringLiteral("VoucherCodeShop_RTM"), QStringLiteral("VoucherCodeShop_Adhme"), QStringLiteral("Quantity2Convert"),
                         QStringLiteral("SerialNumber"), QStringLiteral("VoucherCodeShop_Series"), QStringLiteral("CASIOgsis"),
                         QStringLiteral("ICSgsis"), QStringLiteral("Reference"), QStringLiteral("ReceiverCountry"), QStringLiteral("QR"),
                         QStringLiteral("Whymove_Title"), QStringLiteral("Insurance_Title"),
                         QStringLiteral("TotalInWords_GR"), QStringLiteral("TotalInWords_EN")};

                     // Lives outside the loop: it is filled on the first line and then reused for
                     // the others, so the cancelled document is queried once.
                     QString cancelText;
                     QList<QVariantList> outRows;
                     outRows.reserve(rows.rowCount());
                     for (int i = 0; i < rows.rowCount(); ++i) {
                         const QVariantList &r = rows.rows.at(i);
                         // The related document prints in one of three ways: the stored id -999
                         // gives "**", a related document that was found gives its shortcut-number
                         // such as "AB-7", and otherwise the text stays empty.
                         const QVariant sx = at(r, col("Voucher_sxetiko_id"));
                         const QString shortcut = t(at(r, col("vouchercode_shortcut")));
                         const QString number = t(at(r, col("voucher_number")));
                         QString sxetiko;
                         if (!sx.isNull() && sx.toString().trimmed() == QLatin1String("-999"))
                             sxetiko = QStringLiteral("**");
                         else if (!at(r, col("k_rel_number")).isNull() || !at(r, col("k_rel_shortcut")).isNull())
                             sxetiko = t(at(r, col("k_rel_shortcut"))) + u'-' + t(at(r, col("k_rel_number")));
                         const QVariant last = at(r, col("Customer_Lastname"));
                         // Without a last name the whole name is null, even if a first name
                         // exists. Without a first name the last name keeps its trailing space.
                         const QVariant fullName = last.isNull() ? QVariant() : QVariant(last.toString() + u' ' + t(at(r, col("Customer_Firstname"))));
                         const Money total = m(at(r, col("voucher_totalvalue")));
                         const Money qty = m(at(r, cQty)), price = m(at(r, cPrice)), gross = price * qty;
                         const Money headerVat = m(at(r, col("vatstate_percentage")));
                         // Normally the line's stored percentage. When the code has
                         // VoucherCode_OnValidateVatCalculate set to 1, it is worked out from the
                         // final price: gross 100 and final 80 give (100 - 80) × 100 / 100 = 20. A
                         // zero gross gives null, which avoids dividing by zero.
                         QVariant finalDisc = at(r, col("voucherdetail_discountpercentage"));
                         if (at(r, col("VoucherCode_OnValidateVatCalculate")).toInt() == 1)
                             finalDisc = gross.isZero() ? QVariant() : ((gross - m(at(r, cFinal))) * Money(100) / gross).toVariant();
                         const QString series = t(at(r, col("k_shop_series")));
                         // Multiplier from the document's code, applied to each amount of the
                         // fiscal strings. A null or 0 turns all of them into "0.00", and a
                         // negative value reverses their sign. The ordinary columns of the row are
                         // not affected.
                         const qint64 gsisToDo = at(r, col("vouchercode_GSISToDo")).toLongLong();
                         auto amt = [gsisToDo](const Money &a) { return fiscalAmount(a * gsisToDo); };

                         // The cancelled document is a property of the header, which is repeated
                         // on each line, so the first line is enough to find it.
                         if (i == 0) {
                             const qint64 canceled = at(r, col("Voucher_Canceled")).toLongLong();
                             if (canceled > 0) {
                                 // Voucher_Canceled is matched against the static id, not the row
                                 // id. Several rows may carry that static id, and the descending
                                 // order with a limit of one picks the highest row id.
                                 const ResultSet c = ctx.select(QStringLiteral("SELECT vc.vouchercode_GSIScode, v.voucher_number, v.voucher_vouchercode_id,"
                                                                               " v.voucher_shopstorage_id FROM Vouchers v LEFT JOIN VouchersCodes vc"
                                                                               " ON vc.vouchercode_id = v.voucher_vouchercode_id WHERE v.Voucher_StaticID = :s"
                                                                               " ORDER BY v.Voucher_id DESC") + ctx.dialect().limit(1),
                                                                {{QStringLiteral("s"), canceled}});
                                 if (c.rowCount() > 0) {
                                     const QString cs = seriesOf(db, c.rows.at(0).at(2), c.rows.at(0).at(3));
                                     // Builds "#" + code + "#" + number + "#" + series, for
                                     // example "#173#12#Α" for a document whose shop has no
                                     // series. If the cancelled document is not found, the text
                                     // stays empty and nothing is added to the fiscal string.
                                     cancelText = u'#' + t(c.rows.at(0).at(0)) + u'#' + t(c.rows.at(0).at(1)) + u'#' + (cs.isEmpty() ? kAlpha : cs);
                                 }
                             }
                         }
                         // The fallback letter goes into the fiscal strings only. The
                         // VoucherCodeShop_Series column receives the series as it was read, empty
                         // if there is none.
                         const QString fiscalSeries = series.isEmpty() ? kAlpha : series;
                         const QString afm = t(at(r, col("Customer_AFM"))), card = t(at(r, col("Customer_ReceiptCard"))),
                                       gsis = t(at(r, col("vouchercode_GSIScode")));
                         // The amount block shared by both fiscal strings: five nets, five VATs,
                         // the document total and a closing 0. The fourth net and the fourth VAT
                         // are fixed at zero, and E has the last net place. With a multiplier of
                         // 1, net A 100, VAT A 24, net E 50 and total 174 it reads
                         // "100.00;0.00;0.00;0.00;50.00;24.00;0.00;0.00;0.00;174.00;0;".
                         const QString amounts = amt(netA) + u';' + amt(netB) + u';' + amt(netC) + u';' + amt(Money()) + u';' + amt(netE)
                             + u';' + amt(vatA) + u';' + amt(vatB) + u';' + amt(vatC) + u';' + amt(Money()) + u';' + amt(total) + u';'
                             + u'0' + u';';
                         // Fields are told apart by position, so an empty tax number or card still
                         // keeps its semicolon. The cancel text follows the series directly, with
                         // no semicolon between them, and so stays inside the same field.
                         const QString casio = QStringLiteral("<%SL") + companyAfm + u';' + afm + u';' + u';' + card + QStringLiteral(";;;;;")
                             + gsis + u';' + fiscalSeries + cancelText + u';' + number + u';' + amounts + u'>';
                         // Same data in another frame and with other empty places: the card
                         // follows the customer's number at once, and the cancel text is not
                         // included.
                         const QString ics = QStringLiteral("[<]") + companyAfm + u';' + afm + u';' + card + QStringLiteral(";;") + gsis + u';'
                             + fiscalSeries + u';' + number + u';' + amounts + QStringLiteral("[>]");
                         const bool hasRelated = !sx.isNull() && sx.toLongLong() != 0;
                         // Shop code, a dash and a number: the related document's number when this
                         // one has a link, its own otherwise. Shop 01 with own number 15 and
                         // related number 9 gives "01-9".
                         const QString reference = t(at(r, col("k_shop_code"))) + u'-' + (hasRelated ? t(at(r, col("k_rel_number"))) : number);
                         // Key into serialText, which was filled by the static id of the line. A
                         // line without serial numbers finds nothing there and gets an empty text.
                         const qint64 detailStatic = at(r, col("VoucherDetail_StaticID")).toLongLong();

                         QVariantList o;
                         o.reserve(rows.columns.size() + added.size());
                         o << r;
                         // Values in the exact order of the names in added. Line amounts go out
                         // unrounded, while the four document sums are rounded to two decimals
                         // only now, after adding up. The VAT on expenses uses the header's rate:
                         // 50 at 24 gives 12. ReceiverCountry, Whymove_Title and Insurance_Title
                         // have no source here and are filled with null to hold their places.
                         o << sxetiko << QVariant(shortcut + u'-' + number) << fullName << timeText(at(r, col("voucher_time")))
                           << (total - m(at(r, col("Voucher_TotalValuePaid")))).toVariant() << at(r, col("product_title"))
                           << gross.toVariant() << (gross - m(at(r, cDisc))).toVariant()
                           << (m(at(r, col("voucher_expenses"))) * headerVat / Money(100)).toVariant()
                           << sumBefore.round(2).toVariant() << sumAfter.round(2).toVariant() << sumFinal.round(2).toVariant()
                           << discWithVat.round(2).toVariant() << finalDisc << t(at(r, col("k_shop_rtm")))
                           << (at(r, col("k_shop_adhme")).isNull() ? 0 : at(r, col("k_shop_adhme")).toInt())
                           << (qty - m(at(r, col("voucherdetail_convertedQ")))).toVariant()
                           << (serials ? QVariant(serialText.value(detailStatic)) : QVariant()) << series << casio << ics << reference
                           << QVariant() << qrText << QVariant() << QVariant() << fnNum_ToWords(total, 1) << fnNum_ToWords(total, 2);
                         outRows.append(std::move(o));
                     }
                     ResultSet out;
                     // Each output row is the selected row followed by the computed values, so the
                     // names are joined in the same order.
                     out.columns = rows.columns + added;
                     out.rows = std::move(outRows);
                     // The private k_ columns stay out of the templates' way.
                     for (int c = int(out.columns.size()) - 1; c >= 0; --c)
                         if (out.columns.at(c).startsWith(QLatin1String("k_"))) {
                             // The loop runs from the last column to the first, so a removal never
                             // shifts a column still to be checked. The same index is taken out of
                             // each row at once, which keeps cells under their names. The test is
                             // on the prefix alone, so any column given a name starting with k_
                             // disappears from the print.
                             out.columns.removeAt(c);
                             for (QVariantList &row : out.rows)
                                 row.removeAt(c);
                         }
                     ctx.returnRows(std::move(out));
                     return 1;
                 });

} // namespace kovira

namespace kovira {
using namespace print;

// Marks a stored document as printed (the browser shows it).
KOVIRA_DEFINE_PROCEDURE(Voucher_SetIsPrinted, true,
                 [](ProcContext &ctx) {
                     // Sets a fixed value, so repeating the call for a reprint changes nothing
                     // further. The result is 1 whether or not a row had that id.
                     ctx.exec(QStringLiteral("UPDATE Vouchers SET Voucher_isPrinted = 1 WHERE Voucher_id = :v"),
                              {{QStringLiteral("v"), ctx.integer(QStringLiteral("@Voucher_id"))}});
                     return 1;
                 });

// The envelope of a document: one row per line (one row for a document without lines)
// with the code's template, the party's address and the company as sender. The
// prescription flags stay false until the party's prescriptions are kept.
KOVIRA_DEFINE_PROCEDURE(VoucherGet4EnvelopePrint, false,
                 [](ProcContext &ctx) {
                     // The first five columns have fixed places: k_qty and k_conv must stay at
                     // positions 3 and 4, where the code below reads them and cuts them out.
                     // Address, city and zip code each prefer the document's own value and fall
                     // back to the party's card separately, so one envelope can mix both sources.
                     // Only null falls back.
                     ResultSet rows = ctx.select(
                         QStringLiteral("SELECT vc.VoucherCode_RTM, vc.vouchercode_shortcut AS VoucherCode_shortcut, v.voucher_number AS Voucher_number,"
                                        " d.voucherdetail_quantity AS k_qty, d.voucherdetail_convertedQ AS k_conv, d.voucherdetail_productcode,"
                                        " d.voucherdetail_productdescription, c.Customer_Code, c.Customer_Lastname, c.Customer_Firstname,"
                                        " COALESCE(v.voucher_customer_address, c.Customer_Address) AS customer_address,"
                                        " COALESCE(v.voucher_customer_city, c.Customer_City) AS customer_city,"
                                        " COALESCE(v.voucher_customer_zipcode, c.Customer_Zipcode) AS customer_zipcode,"
                                        " c.Customer_Phone1, cm.company_title, cm.company_address, cm.company_city, cm.company_zipcode"
                                        " FROM Vouchers v LEFT JOIN VouchersDetails d ON d.voucherdetail_voucher_id = v.Voucher_id"
                                        " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                                        " LEFT JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
                                        " LEFT JOIN Companies cm ON cm.company_id = v.Voucher_Company_ID"
                                        " WHERE v.Voucher_id = :v ORDER BY d.VoucherDetail_id"),
                         {{QStringLiteral("v"), ctx.integer(QStringLiteral("@Voucher_ID"))}});
                     ResultSet out;
                     // Leaves out positions 3 and 4, the two quantities needed only for
                     // Quantity2Convert. The rows below are cut in the same way, and both cuts
                     // must stay alike.
                     out.columns = rows.columns.mid(0, 3) + rows.columns.mid(5)
                         + QStringList{QStringLiteral("Quantity2Convert"), QStringLiteral("Customer_FullName"), QStringLiteral("Parastatiko"),
                                       QStringLiteral("CustomerPrescription_makran_active"), QStringLiteral("CustomerPrescription_mesaia_active"),
                                       QStringLiteral("CustomerPrescription_plhsion_active"), QStringLiteral("CustomerPrescription_polyestiaka_active"),
                                       QStringLiteral("CustomerPrescription_fakoi_active"), QStringLiteral("CustomerPrescription_sun_active")};
                     for (const QVariantList &r : rows.rows) {
                         QVariantList o = r.mid(0, 3) + r.mid(5);
                         // Looked up in rows and read from the uncut row r. In the output the same
                         // column sits two places further left.
                         const QVariant last = r.at(rows.column(QStringLiteral("Customer_Lastname")));
                         // Follows the order of the added names: quantity still to convert (10
                         // ordered and 4 converted give 6), full name or null without a last name,
                         // shortcut-number, then one false for each of the six prescription
                         // columns.
                         o << (m(r.at(3)) - m(r.at(4))).toVariant()
                           << (last.isNull() ? QVariant() : QVariant(last.toString() + u' ' + t(r.at(rows.column(QStringLiteral("Customer_Firstname"))))))
                           << QVariant(t(r.at(1)) + u'-' + t(r.at(2))) << false << false << false << false << false << false;
                         out.rows.append(o);
                     }
                     ctx.returnRows(std::move(out));
                     return 1;
                 });

} // namespace kovira
