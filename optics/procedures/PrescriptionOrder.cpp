/*
 * Turns a stored prescription into a sales document and finds the documents made from one.
 * orderLines maps each section's items to their product and price columns.
 * Transform_Prescription2Order creates the header, links it to the prescription, then walks that
 * list to place the chosen products as the user's scratch lines and ties them to the header.
 * SelectPrescriptionVoucher follows the same link back from the prescription. The header has to
 * exist first, as the link and the lines both need its id.
 */
#include "optics/procedures/PrescriptionOrder.h"

#include "core/types/Money.h"
#include "documents/procedures/copy/CopyProcedures.h"
#include "documents/procedures/imports/LineImports.h"
#include "documents/procedures/posting/PostingColumns.h"
#include "parties/procedures/CareColumns.h"
#include "parties/procedures/CareProcedures.h"
#include "parties/procedures/PartyRows.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDateTime>

namespace kovira::optics {

namespace care = parties::care;

const QList<OrderLine> &orderLines()
{
    static const QList<OrderLine> lines = [] {
        QList<OrderLine> out;
        for (const QString &section : care::prescriptionSections()) {
            // The amounts are taken by position: 0 is the right lens, 1 the left lens, 2 the frame
            // or solution, and the conversion below reads 4 as the discount percentage. A change
            // of order in moneyAmounts would misprice lines without an error.
            const QStringList money = care::moneyAmounts(section);
            const bool sun = section == QLatin1String("sun");
            // The sun section has a table of its own with another prefix: makran gives
            // "customerprescription_makran_productRight_id", sun gives
            // "CustomerPrescriptionSun_productRight_id".
            const QString p = sun ? QStringLiteral("CustomerPrescriptionSun_") : QStringLiteral("customerprescription_") + section + u'_';
            out.append({section, QStringLiteral("right"), p + QStringLiteral("productRight_id"), money.at(0)});
            out.append({section, QStringLiteral("left"), p + QStringLiteral("productLeft_id"), money.at(1)});
            // Contact lenses have no frame, so their third line is the cleaning solution, whose
            // column does not follow the prefix pattern and is written out in full.
            if (section == QLatin1String("fakoi"))
                out.append({section, QStringLiteral("solution"), QStringLiteral("customerPrescription_fakoi_solution_id"), money.at(2)});
            else
                out.append({section, QStringLiteral("frame"), p + QStringLiteral("skeletos_id"), money.at(2)});
        }
        return out;
    }();
    return lines;
}

namespace {

// A row of one table as a map (empty when there is none).
QVariantMap rowOf(ProcContext &ctx, const QString &sql, qint64 id)
{
    const ResultSet rs = ctx.select(sql, {{QStringLiteral("id"), id}});
    QVariantMap out;
    // Names are stored in lower case, so lookups do not depend on the case the database reports.
    // Every lookup has to lower its key as well, or it finds nothing.
    for (int c = 0; rs.rowCount() > 0 && c < rs.columns.size(); ++c)
        out.insert(rs.columns.at(c).toLower(), rs.rows.at(0).at(c));
    return out;
}

} // namespace
} // namespace kovira::optics

using namespace kovira;
using namespace kovira::optics;
using namespace kovira::parties;

KOVIRA_DEFINE_PROCEDURE(Transform_Prescription2Order, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 id = ctx.integer(QStringLiteral("@Prescription_id"));
    ctx.setOutput(QStringLiteral("@Voucher_ID"), 0);
    const qint64 company = reference::userCompany(ctx, user);
    // The company passed in has to be the user's own; it is compared and not simply trusted, since
    // the header is created under it.
    if (company <= 0 || company != ctx.integer(QStringLiteral("@Company_ID")))
        return ctx.refuse(PrescriptionNotFound);
    const care::CareTable &t = care::prescriptions();
    // An id of 0 or less is not looked up at all. Otherwise the owner is the prescription's
    // customer, who has to belong to the user's company and becomes the customer of the document.
    const qint64 customer = id > 0 ? rows::ownerOf(ctx, t.table, t.key, t.pointer, id) : 0;
    if (customer <= 0 || !rows::partyOfUser(ctx, user, customer))
        return ctx.refuse(PrescriptionNotFound);

    // One key serves the header, the placed lines and the final update. With the raw parameter in
    // one of them, the update could miss the lines.
    const QString key = posting::slotKey(ctx.text(QStringLiteral("@Scratch_Key")));
    const ProcResult made = proc::Voucher_CreateForCustomer(ctx, {.Company_ID = company,
                                                                  .User_id = user,
                                                                  .Scratch_Key = key,
                                                                  .Customer_id = customer,
                                                                  .Type = 0,
                                                                  .voucher_date = QDateTime(QDate::currentDate(), QTime::currentTime()),
                                                                  .Voucher_Vouchercode_ID = 0,
                                                                  .ShopStorage_id = ctx.integer(QStringLiteral("@ShopStorage_id")),
                                                                  .Voucher_ID = 0});
    const qint64 voucher = made.output(QStringLiteral("@Voucher_ID")).toLongLong();
    // Without a header there is nothing to hang the lines on, so every result but a positive id
    // with return value 1 ends the conversion.
    if (made.rolledBack || made.returnValue != 1 || voucher <= 0)
        ctx.fail(QStringLiteral("Δεν ήταν δυνατή η δημιουργία του παραστατικού της συνταγής."));
    // This link is what SelectPrescriptionVoucher searches by.
    ctx.exec(QStringLiteral("UPDATE Vouchers SET voucher_CreatedFromPrescription_id = :p WHERE Voucher_id = :v"),
             {{QStringLiteral("p"), id}, {QStringLiteral("v"), voucher}});

    // The chosen products of the sections in use, priced as the money page agreed them.
    const QVariantMap row = rowOf(ctx, QStringLiteral("SELECT * FROM CustomersPrescriptions WHERE CustomerPrescription_id = :id"), id);
    // The sun products and the agreed prices are in tables of their own. Without a sun row the map
    // is empty, its products read as 0 and the loop skips them.
    const QVariantMap sun = rowOf(ctx, QStringLiteral("SELECT * FROM CustomersPrescriptionsSun WHERE CustomerPrescriptionSun_CustomerPrescription_id = :id"), id);
    const QVariantMap money = rowOf(ctx, QStringLiteral("SELECT * FROM CustomersPrescriptionsEconomics WHERE CustomerPrescription_id = :id"), id);
    QList<docs::PlacedProduct> items;
    for (const OrderLine &l : orderLines()) {
        // The flag is read from the main row for every section, sun included. A product left in a
        // section that is not in use gives no line.
        if (row.value(care::sectionFlag(l.section).toLower()).toInt() != 1)
            continue;
        const qint64 product = (l.section == QLatin1String("sun") ? sun : row).value(l.productColumn.toLower()).toLongLong();
        // An item that was not chosen is passed over: a section with both lenses and no frame
        // gives two lines.
        if (product <= 0)
            continue;
        // The percentage belongs to the section, so its right, left and third lines all carry the
        // same one, while each has its own price.
        const Money percentage = Money::fromVariant(money.value(care::moneyAmounts(l.section).at(4).toLower()));
        items.append({product, Money(1), Money::fromVariant(money.value(l.priceColumn.toLower())), percentage, QString()});
    }
    docs::placeInEmptyLines(ctx, user, key, items, true);
    // Has to come after the placing, since it reaches the lines by user and key and only finds
    // those already there.
    ctx.exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_voucher_id = :v WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"),
             {{QStringLiteral("v"), voucher}, {QStringLiteral("u"), user}, {QStringLiteral("k"), key}});
    ctx.setOutput(QStringLiteral("@Voucher_ID"), voucher);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(SelectPrescriptionVoucher, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
    const care::CareTable &t = care::prescriptions();
    const qint64 id = ctx.integer(QStringLiteral("@Prescription_ID"));
    ctx.setOutput(QStringLiteral("@Voucher_ID"), 0);
    ctx.setOutput(QStringLiteral("@Count"), 0);
    const qint64 customer = id > 0 ? rows::ownerOf(ctx, t.table, t.key, t.pointer, id) : 0;
    // A refusal gives 0, while a readable prescription without documents gives 1 with both outputs
    // 0.
    if (customer <= 0 || !rows::partyOfUser(ctx, user, customer) || !mayPrescription(ctx, user, QString()))
        return ctx.refuse(PrescriptionNotFound);
    // An aggregate without GROUP BY gives exactly one row, so rows.at(0) exists even with no
    // documents; MAX is then NULL and becomes 0. Documents 12 and 15 give @Voucher_ID 15 and
    // @Count 2. A NULL Voucher_myMode counts as 0, so such headers are included.
    const ResultSet rs = ctx.select(QStringLiteral("SELECT MAX(Voucher_id), COUNT(*) FROM Vouchers WHERE voucher_CreatedFromPrescription_id = :p"
                                                   " AND Voucher_Company_ID = :c AND COALESCE(Voucher_myMode, 0) = 0"),
                                    {{QStringLiteral("p"), id}, {QStringLiteral("c"), reference::userCompany(ctx, user)}});
    ctx.setOutput(QStringLiteral("@Voucher_ID"), rs.rows.at(0).at(0).toLongLong());
    ctx.setOutput(QStringLiteral("@Count"), rs.rows.at(0).at(1).toLongLong());
    return 1;
});
