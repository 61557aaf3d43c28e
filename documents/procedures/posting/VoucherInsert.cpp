// VoucherInsert — the writer of every sales and purchase document.
//
//   VoucherInsert(@User_ID int, @Scratch_Key text = '', @Voucher_id int, @Type int = 1,
//                 out @ErrorMessage text) -> return value
//
// What the caller must have done first:
//   - posted the header row in Vouchers (company, code, storage, party, date, the totals
//     voucher_netvalue / vatvalue / totalvalue / expenses as recalculated, typed number for
//     purchases) and pass its Voucher_id; @Type 1 for a new document, 2 for an edit copy;
//   - left the document's lines, charges, additional data and serial numbers in the
//     scratch tables under (@User_ID, @Scratch_Key): VouchersDetailsTemp,
//     VouchersChargesTemp, VouchersAddsTemp, VouchersSNsTemp. Every scratch line of the
//     slot with a product belongs to this document; blank lines (product 0) are dropped.
//   - for an edit (@Type 2) call VoucherRepost instead: it cancels and deletes the stored
//     version and inserts the copy in one transaction, so a refusal keeps the stored one.
//
// Results (the text is in @ErrorMessage):
//    1  stored: numbered (new sales; purchases on auto-numbered codes), lines moved, party
//       ledger and stock posted, the slot's scratch rows emptied.
//   -34 "Error #34, NetValue <> SumOfDetails"      } the header and the slot's scratch lines,
//   -33 "Error #33, No Products to create voucher" } charges and additional data are deleted.
//   -32 "Error #32, Failed to insert vouchers details|charges|adds"  } nothing changed:
//   -36 "Error #36, VoucherInsert: … transaction failed"              } header and scratch stay.
// Any other failure (a header of another company, a header already stored, an engine
// error) is a DbError and changes nothing.
#include "documents/procedures/posting/PostingColumns.h"
#include "parties/procedures/ledger/LedgerPosting.h"
#include "reference/procedures/DocumentNumbering.h"
#include "stock/procedures/StockPosting.h"

namespace kovira {
namespace {

const QString kError34 = QStringLiteral("Error #34, NetValue <> SumOfDetails");
const QString kError33 = QStringLiteral("Error #33, No Products to create voucher");
const QString kError32Details = QStringLiteral("Error #32, Failed to insert vouchers details");
const QString kError32Charges = QStringLiteral("Error #32, Failed to insert vouchers charges");
const QString kError32Adds = QStringLiteral("Error #32, Failed to insert vouchers adds");
const QString kError36Customer = QStringLiteral("Error #36, VoucherInsert: Customer transaction failed");
const QString kError36Storage = QStringLiteral("Error #36, VoucherInsert: Storage transaction failed");
const QString kError36Production = QStringLiteral("Error #36, VoucherInsert: Production Storage transaction failed");
const QString kProductionInfo = QStringLiteral("ΠΑΡΑΓΩΓΗ - Δημιουργήθηκε αυτόματα");

struct Slot {
    qint64 user;
    QString key;
    Binds binds() const { return {{QStringLiteral("u"), user}, {QStringLiteral("k"), key}}; }
};

void clearScratch(ProcContext &ctx, const Slot &slot, bool withSerials)
{
    ctx.exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"), slot.binds());
    ctx.exec(QStringLiteral("DELETE FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u AND vouchercharge_session = :k"), slot.binds());
    ctx.exec(QStringLiteral("DELETE FROM VouchersAddsTemp WHERE VoucherAdd_user_id = :u AND VoucherAdd_session = :k"), slot.binds());
    if (withSerials)
        ctx.exec(QStringLiteral("DELETE FROM VouchersSNsTemp WHERE VoucherSN_user_id = :u AND VoucherSN_session = :k"), slot.binds());
}

int refuseWith(ProcContext &ctx, int code, const QString &message)
{
    ctx.setOutput(QStringLiteral("@ErrorMessage"), message);
    return ctx.refuse(code);
}

} // namespace

KOVIRA_PROCEDURE(VoucherInsert, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_ID"), QMetaType::Int),
                                   in(QStringLiteral("@Scratch_Key"), QMetaType::QString, QString()),
                                   required(QStringLiteral("@Voucher_id"), QMetaType::Int),
                                   in(QStringLiteral("@Type"), QMetaType::Int, 1),
                                   out(QStringLiteral("@ErrorMessage"), QMetaType::QString)}),
                 [](ProcContext &ctx) {
                     const Slot slot{ctx.integer(QStringLiteral("@User_ID")), posting::slotKey(ctx.text(QStringLiteral("@Scratch_Key")))};
                     const qint64 voucherId = ctx.integer(QStringLiteral("@Voucher_id"));
                     const int type = int(ctx.integer(QStringLiteral("@Type")));
                     const Binds vb{{QStringLiteral("v"), voucherId}};

                     // 1. The header, its code, storage and party.
                     const ResultSet h = ctx.select(
                         QStringLiteral("SELECT v.Voucher_Company_ID, v.voucher_vouchercode_id, v.voucher_number, v.voucher_date,"
                                        " v.voucher_shopstorage_id, v.voucher_shopstorage2Transfer_id, v.voucher_Customer_ID, v.voucher_salesman_id,"
                                        " v.voucher_info, v.voucher_expenses, v.voucher_netvalue, v.voucher_vatvalue, v.voucher_totalvalue,"
                                        " v.Voucher_sxetiko_id, v.voucher_offline, v.voucher_offLineID, v.Voucher_StaticID, s.storage_shop_id,"
                                        " s.storage_Company_ID, u.Security_User_Company_ID,"
                                        " (SELECT COUNT(*) FROM VouchersDetails d WHERE d.voucherdetail_voucher_id = v.Voucher_id),"
                                        " c.vouchercode_Type, c.vouchercode_storageTransaction_id, c.vouchercode_customerTransaction_id,"
                                        " c.vouchercode_storageTransaction2transfer_id, c.vouchercode_storageTransaction2Production_id, c.vouchercode_id,"
                                        " p.Customer_balance, v.voucher_time"
                                        " FROM Vouchers v LEFT JOIN ShopsStorages s ON s.storage_ID = v.voucher_shopstorage_id"
                                        " LEFT JOIN Security_Users u ON u.Security_User_id = :u"
                                        " LEFT JOIN VouchersCodes c ON c.vouchercode_id = v.voucher_vouchercode_id AND c.vouchercode_company_id = v.Voucher_Company_ID"
                                        " LEFT JOIN Customers p ON p.Customer_id = v.voucher_Customer_ID WHERE v.Voucher_id = :v"),
                         {{QStringLiteral("u"), slot.user}, {QStringLiteral("v"), voucherId}});
                     if (h.rowCount() != 1)
                         ctx.fail(QStringLiteral("Το παραστατικό %1 δεν βρέθηκε.").arg(voucherId));
                     const QVariantList &hr = h.rows.at(0);
                     const qint64 company = hr.at(0).toLongLong();
                     if (hr.at(19).toLongLong() != company)
                         ctx.fail(QStringLiteral("Το παραστατικό %1 δεν ανήκει στην εταιρία του χρήστη.").arg(voucherId));
                     const qint64 codeId = hr.at(1).toLongLong();
                     const QDate date = ledger::toDate(hr.at(3));
                     const qint64 storageId = hr.at(4).toLongLong();
                     const qint64 transferStorageId = hr.at(5).toLongLong();
                     const qint64 customerId = hr.at(6).toLongLong();
                     const qint64 salesmanId = hr.at(7).toLongLong();
                     const QString info = hr.at(8).toString();
                     const Money expenses = Money::fromVariant(hr.at(9));
                     const Money net = Money::fromVariant(hr.at(10));
                     const Money vat = Money::fromVariant(hr.at(11));
                     const Money total = Money::fromVariant(hr.at(12));
                     qint64 sxetiko = hr.at(13).toLongLong();
                     const bool offline = hr.at(14).toInt() != 0;
                     const qint64 offlineId = hr.at(15).toLongLong();
                     qint64 staticId = hr.at(16).toLongLong();
                     const qint64 shopId = hr.at(17).toLongLong();
                     if (hr.at(17).isNull() || hr.at(18).toLongLong() != company)
                         ctx.fail(QStringLiteral("Ο αποθηκευτικός χώρος του παραστατικού %1 δεν ανήκει στην εταιρία.").arg(voucherId));
                     if (hr.at(20).toLongLong() > 0)
                         ctx.fail(QStringLiteral("Το παραστατικό %1 έχει ήδη καταχωρηθεί.").arg(voucherId));
                     if (hr.at(26).isNull())
                         ctx.fail(QStringLiteral("Ο τύπος παραστατικού %1 δεν ανήκει στην εταιρία.").arg(codeId));
                     const int family = hr.at(21).toInt();
                     const qint64 stockKindId = hr.at(22).toLongLong();
                     const qint64 customerKindId = hr.at(23).toLongLong();
                     const qint64 transferKindId = hr.at(24).toLongLong();
                     const qint64 productionKindId = hr.at(25).toLongLong();
                     const QVariant balanceBefore = hr.at(27);
                     // The document's date with its time of day, for the serial numbers.
                     const QDateTime dateTime(date, ledger::toTime(hr.at(28)));
                     QString number = hr.at(2).toString();

                     // 1-2. The slot's lines: how many carry a product, their net sum and cost.
                     const ResultSet sums = ctx.select(
                         QStringLiteral("SELECT SUM(CASE WHEN COALESCE(d.voucherdetail_product_id, 0) <> 0 THEN 1 ELSE 0 END),"
                                        " SUM(CASE WHEN COALESCE(d.voucherdetail_product_id, 0) <> 0 AND COALESCE(d.voucherdetail_IsExpense, 0) = 0"
                                        "  THEN d.voucherdetail_netvalue ELSE 0 END),"
                                        " SUM(CASE WHEN COALESCE(d.voucherdetail_product_id, 0) <> 0"
                                        "  THEN COALESCE(p.product_priceLastBuy, 0) * d.voucherdetail_quantity ELSE 0 END),"
                                        " (SELECT COUNT(*) FROM VouchersChargesTemp c WHERE c.vouchercharge_user_id = :u2 AND c.vouchercharge_session = :k2),"
                                        " (SELECT COUNT(*) FROM VouchersAddsTemp a WHERE a.VoucherAdd_user_id = :u3 AND a.VoucherAdd_session = :k3)"
                                        " FROM VouchersDetailsTemp d LEFT JOIN Products p ON p.product_id = d.voucherdetail_product_id"
                                        " WHERE d.voucherdetail_user_id = :u AND d.voucherdetail_session = :k"),
                         {{QStringLiteral("u"), slot.user}, {QStringLiteral("k"), slot.key}, {QStringLiteral("u2"), slot.user},
                          {QStringLiteral("k2"), slot.key}, {QStringLiteral("u3"), slot.user}, {QStringLiteral("k3"), slot.key}});
                     const qint64 productLines = sums.rows.at(0).at(0).toLongLong();
                     const Money sumOfDetails = Money::fromVariant(sums.rows.at(0).at(1)) + expenses;
                     const QVariant netCost = family == reference::Sales ? Money::fromVariant(sums.rows.at(0).at(2)).round(4).toVariant() : QVariant();

                     // 4-5. Refusals that discard the document: they keep their deletions.
                     if ((net - sumOfDetails).abs() > Money::fromRaw(300) || productLines == 0) {
                         clearScratch(ctx, slot, false);
                         ctx.exec(QStringLiteral("DELETE FROM Vouchers WHERE Voucher_id = :v"), vb);
                         const bool totals = (net - sumOfDetails).abs() > Money::fromRaw(300);
                         ctx.setOutput(QStringLiteral("@ErrorMessage"), totals ? kError34 : kError33);
                         return totals ? -34 : -33;
                     }

                     // 3. The static id; the row is a document now, not an edit copy.
                     if (staticId == 0)
                         staticId = voucherId;
                     ctx.exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = :s, Voucher_myMode = 0 WHERE Voucher_id = :v"),
                              {{QStringLiteral("s"), staticId}, {QStringLiteral("v"), voucherId}});

                     // 11. The number, from the counter of the code in the storage's shop.
                     if (type == 1 && offlineId == 0) {
                         if (const auto taken = reference::takeVoucherNumber(ctx, company, slot.user, codeId, shopId)) {
                             ctx.exec(QStringLiteral("UPDATE Vouchers SET voucher_number = :n, voucher_autoNumbered = 1 WHERE Voucher_id = :v"),
                                      {{QStringLiteral("n"), *taken}, {QStringLiteral("v"), voucherId}});
                             number = QString::number(*taken);
                         }
                     }

                     // 6. Lines.
                     const QString cols = posting::joined(posting::lineColumns());
                     const QSqlQuery &moved = ctx.exec(
                         QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_storage_id, %1,"
                                        " VoucherDetail_StaticID) SELECT :v, :u, :s, %1, VoucherDetail_StaticID FROM VouchersDetailsTemp"
                                        " WHERE voucherdetail_user_id = :u2 AND voucherdetail_session = :k"
                                        " AND COALESCE(voucherdetail_product_id, 0) <> 0 AND voucherdetail_quantity > 0 ORDER BY VoucherDetail_id")
                             .arg(cols),
                         {{QStringLiteral("v"), voucherId},
                          {QStringLiteral("u"), slot.user},
                          {QStringLiteral("s"), storageId},
                          {QStringLiteral("u2"), slot.user},
                          {QStringLiteral("k"), slot.key}});
                     if (moved.numRowsAffected() != productLines)
                         return refuseWith(ctx, -32, kError32Details);
                     ctx.exec(QStringLiteral("UPDATE VouchersDetails SET VoucherDetail_StaticID = VoucherDetail_id"
                                             " WHERE voucherdetail_voucher_id = :v AND COALESCE(VoucherDetail_StaticID, 0) = 0"),
                              vb);
                     ctx.exec(QStringLiteral("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"), slot.binds());

                     // 7. Charges, under the static id.
                     const Binds sb{{QStringLiteral("s"), staticId}};
                     const qint64 charges = sums.rows.at(0).at(3).toLongLong();
                     ctx.exec(QStringLiteral("DELETE FROM VouchersCharges WHERE vouchercharge_voucherstatic_id = :s"), sb);
                     if (charges > 0) {
                         const QString cc = posting::joined(posting::chargeColumns());
                         const QSqlQuery &q = ctx.exec(
                             QStringLiteral("INSERT INTO VouchersCharges (vouchercharge_user_id, vouchercharge_voucherstatic_id, %1)"
                                            " SELECT :u, :s, %1 FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u2 AND vouchercharge_session = :k"
                                            " ORDER BY vouchercharge_id")
                                 .arg(cc),
                             {{QStringLiteral("u"), slot.user}, {QStringLiteral("s"), staticId}, {QStringLiteral("u2"), slot.user}, {QStringLiteral("k"), slot.key}});
                         if (q.numRowsAffected() != charges)
                             return refuseWith(ctx, -32, kError32Charges);
                         ctx.exec(QStringLiteral("DELETE FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u AND vouchercharge_session = :k"), slot.binds());
                     }

                     // 8. Additional data.
                     const qint64 adds = sums.rows.at(0).at(4).toLongLong();
                     ctx.exec(QStringLiteral("DELETE FROM VouchersAdds WHERE VoucherAdd_VoucherStatic_id = :s"), sb);
                     if (adds > 0) {
                         const QString ac = posting::joined(posting::addColumns());
                         const QSqlQuery &q = ctx.exec(
                             QStringLiteral("INSERT INTO VouchersAdds (VoucherAdd_user_id, VoucherAdd_VoucherStatic_id, %1)"
                                            " SELECT :u, :s, %1 FROM VouchersAddsTemp WHERE VoucherAdd_user_id = :u2 AND VoucherAdd_session = :k")
                                 .arg(ac),
                             {{QStringLiteral("u"), slot.user}, {QStringLiteral("s"), staticId}, {QStringLiteral("u2"), slot.user}, {QStringLiteral("k"), slot.key}});
                         if (q.numRowsAffected() != adds)
                             return refuseWith(ctx, -32, kError32Adds);
                         ctx.exec(QStringLiteral("DELETE FROM VouchersAddsTemp WHERE VoucherAdd_user_id = :u AND VoucherAdd_session = :k"), slot.binds());
                     }

                     // 9. Serial numbers of the stored lines.
                     const ProcResult serials = ctx.call(QStringLiteral("SelectParameter"), {{QStringLiteral("@User_id"), slot.user},
                                                                                          {QStringLiteral("@Parameter_Code"), QStringLiteral("SerialNo_Enable")},
                                                                                          {QStringLiteral("@Company_id"), company}});
                     if (serials.output(QStringLiteral("@Value1")).toString().trimmed() == QLatin1String("1")) {
                         ctx.exec(QStringLiteral("DELETE FROM VouchersSNs WHERE VoucherSN_Voucher_StaticID = :s"), sb);
                         const QString sc = posting::joined(posting::snColumns());
                         ctx.exec(QStringLiteral("INSERT INTO VouchersSNs (VoucherSN_user_id, VoucherSN_VoucherDetail_StaticID, VoucherSN_Voucher_StaticID, VoucherSN_Date, %1)"
                                                 " SELECT :u, VoucherSN_VoucherDetail_StaticID, :s, :d, %1 FROM VouchersSNsTemp"
                                                 " WHERE VoucherSN_user_id = :u2 AND VoucherSN_session = :k AND VoucherSN_VoucherDetail_StaticID IN"
                                                 " (SELECT VoucherDetail_StaticID FROM VouchersDetails WHERE voucherdetail_voucher_id = :v)"
                                                 " ORDER BY VoucherSN_id")
                                      .arg(sc),
                                  {{QStringLiteral("u"), slot.user},
                                   {QStringLiteral("s"), staticId},
                                   {QStringLiteral("d"), dateTime},
                                   {QStringLiteral("u2"), slot.user},
                                   {QStringLiteral("k"), slot.key},
                                   {QStringLiteral("v"), voucherId}});
                         ctx.exec(QStringLiteral("DELETE FROM VouchersSNsTemp WHERE VoucherSN_user_id = :u AND VoucherSN_session = :k"), slot.binds());
                     }
                     // Without serial numbers switched on, what the user typed stays in the scratch rows.

                     // 10. A document converted from several relates to itself.
                     if (sxetiko == -999)
                         sxetiko = staticId;

                     // 12. The party's ledger.
                     if (customerKindId > 0) {
                         ledger::LedgerMovement m;
                         m.userId = slot.user;
                         m.voucherId = voucherId;
                         m.voucherNumber = number;
                         m.sxetikoVoucherId = sxetiko;
                         m.kindId = customerKindId;
                         m.storageId = storageId;
                         m.customerId = customerId;
                         m.total = total;
                         m.date = date;
                         m.net = net;
                         m.vat = vat;
                         m.info = info;
                         m.salesmanId = salesmanId;
                         m.offline = offline;
                         if (ledger::postMovement(ctx, m, nullptr) <= 0)
                             return refuseWith(ctx, -36, kError36Customer);
                     }

                     // 13. Stock: one movement per line, its transfer and its components.
                     stock::StockKind stockKind, transferKind, productionKind;
                     const bool hasStock = stockKindId > 0;
                     const bool hasTransfer = transferStorageId > 0 && transferKindId > 0;
                     const bool hasProduction = productionKindId > 0;
                     if (hasStock && (!stock::readKind(ctx, stockKindId, &stockKind) || stockKind.companyId != company))
                         return refuseWith(ctx, -36, kError36Storage);
                     if (hasTransfer && !stock::readKind(ctx, transferKindId, &transferKind))
                         return refuseWith(ctx, -36, kError36Storage);
                     if (hasProduction && !stock::readKind(ctx, productionKindId, &productionKind))
                         return refuseWith(ctx, -36, kError36Production);
                     if (hasStock || hasTransfer || hasProduction) {
                         const ResultSet lines = ctx.select(
                             QStringLiteral("SELECT VoucherDetail_id, voucherdetail_storage_id, voucherdetail_product_id, voucherdetail_productdescription,"
                                            " voucherdetail_quantity, voucherdetail_discountpercentage, voucherdetail_netvalue, voucherdetail_productprice,"
                                            " voucherdetail_vatstate_percentage, voucherdetail_finalPrice, voucherdetail_convertedQ, voucherdetail_productLot_id"
                                            " FROM VouchersDetails WHERE voucherdetail_voucher_id = :v ORDER BY VoucherDetail_id"),
                             vb);
                         for (const QVariantList &l : lines.rows) {
                             stock::StockMovement m;
                             m.userId = slot.user;
                             m.customerId = customerId;
                             m.voucherId = voucherId;
                             m.voucherNumber = number;
                             m.date = date;
                             m.info = info;
                             m.voucherDetailId = l.at(0).toLongLong();
                             m.storageId = l.at(1).toLongLong();
                             m.productId = l.at(2).toLongLong();
                             m.productDescription = l.at(3).toString();
                             m.quantity = Money::fromVariant(l.at(4));
                             m.discount = Money::fromVariant(l.at(5));
                             m.netValue = Money::fromVariant(l.at(6));
                             m.price = Money::fromVariant(l.at(7));
                             m.vatPercentage = Money::fromVariant(l.at(8));
                             m.finalPrice = Money::fromVariant(l.at(9));
                             m.convertedQ = Money::fromVariant(l.at(10));
                             m.lotId = l.at(11).toLongLong();
                             if (hasStock) {
                                 m.kindId = stockKindId;
                                 if (stock::postMovement(ctx, m, nullptr, &stockKind, m.storageId == storageId) <= 0)
                                     return refuseWith(ctx, -36, kError36Storage);
                             }
                             if (hasTransfer) {
                                 stock::StockMovement t = m;
                                 t.kindId = transferKindId;
                                 t.storageId = transferStorageId;
                                 if (stock::postMovement(ctx, t, nullptr, &transferKind) <= 0)
                                     return refuseWith(ctx, -36, kError36Storage);
                             }
                             if (hasProduction) {
                                 const ResultSet parts = ctx.select(
                                     QStringLiteral("SELECT ProductElement_RealProduct_id, ProductElement_Product_Description, ProductElement_Quantity"
                                                    " FROM ProductsElements WHERE ProductElement_Product_id = :p ORDER BY ProductElement_id"),
                                     {{QStringLiteral("p"), m.productId}});
                                 for (const QVariantList &p : parts.rows) {
                                     stock::StockMovement c;
                                     c.userId = slot.user;
                                     c.customerId = customerId;
                                     c.kindId = productionKindId;
                                     c.voucherId = voucherId;
                                     c.voucherNumber = number;
                                     c.date = date;
                                     c.info = kProductionInfo;
                                     c.voucherDetailId = m.voucherDetailId;
                                     c.storageId = m.storageId;
                                     c.productId = p.at(0).toLongLong();
                                     c.productDescription = p.at(1).toString();
                                     c.quantity = Money::fromVariant(p.at(2)) * m.quantity;
                                     if (stock::postMovement(ctx, c, nullptr, &productionKind) <= 0)
                                         return refuseWith(ctx, -36, kError36Production);
                                 }
                             }
                         }
                     }

                     // 14. The party's balance before and after, and the cost of the goods.
                     ctx.exec(QStringLiteral("UPDATE Vouchers SET Voucher_old_Customer_Balance = :o,"
                                             " Voucher_new_Customer_Balance = (SELECT Customer_balance FROM Customers WHERE Customer_id = :c),"
                                             " Voucher_NetCost = :cost WHERE Voucher_id = :v"),
                              {{QStringLiteral("o"), balanceBefore},
                               {QStringLiteral("c"), customerId},
                               {QStringLiteral("cost"), netCost},
                               {QStringLiteral("v"), voucherId}});
                     return 1;
                 });

} // namespace kovira
