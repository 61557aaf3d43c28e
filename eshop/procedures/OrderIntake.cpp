/*
 * Turns one web order's XML into a posted sales document, and undoes that document on request. The
 * XML is parsed into an Order, its lines are priced into temporary detail rows under one fixed
 * slot, and the document insert posts them with a header built here. EcomOrdersTaken ties the two
 * procedures together: the take-in claims an order's row first and writes the document's static id
 * into it last, and the delete removes it. A repeated take-in therefore answers with the existing
 * document.
 */
#include "eshop/procedures/OrderIntake.h"

#include "core/types/Money.h"
#include "database/Procedure.h"
#include "documents/procedures/posting/VoucherCancel.h"
#include "documents/procedures/posting/VoucherInsert.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDateTime>
#include <QXmlStreamReader>

namespace kovira {

using namespace eshop;

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// The one slot the take-in fills and posts, emptied first.
const QString kSlot = QStringLiteral("eshop-order");

// Once readOrder has passed a line, its quantity is above zero, its price zero or more and its VAT
// rate between 0 and 100. The price is net: VAT is added on top of it.
struct OrderLine {
    QString code;
    Money quantity, price, vatPercent;
};

// The date may be invalid and the reference empty; neither refuses the order. The customer code
// and the lines are never empty in an Order that readOrder returns.
struct Order {
    qint64 id = 0;
    QDate date;
    QString customerCode, reference;
    QList<OrderLine> lines;
};

// Blank and unparsable text both give nullopt, so a missing attribute can't pass for a zero.
std::optional<Money> amount(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const Money m = Money::fromString(t, &ok);
    if (!ok)
        return std::nullopt;
    return m;
}

// Reads the XML as a stream and gives nullopt at the first broken rule. Unknown elements inside
// the order are skipped, so the shop may send more than is read here.
std::optional<Order> readOrder(const QString &xml)
{
    QXmlStreamReader r(xml);
    Order o;
    bool inOrder = false, seenOrder = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto a = r.attributes();
            if (r.name() == u"Order" && !seenOrder) {
                inOrder = seenOrder = true;
                bool ok = false;
                o.id = a.value(QLatin1String("id")).toLongLong(&ok);
                if (!ok)
                    return std::nullopt;
                // Only the first ten characters count: "2024-03-05T10:15:00" gives 5 March 2024.
                // An unreadable date stays invalid, and the document then takes today's.
                o.date = QDate::fromString(a.value(QLatin1String("date")).left(10).toString(), Qt::ISODate);
                o.reference = a.value(QLatin1String("ref")).toString();
            } else if (!inOrder) {
                // An element outside the order, be it a wrapping root or something after the
                // closing tag, refuses the whole text.
                return std::nullopt;
            } else if (r.name() == u"Customer") {
                o.customerCode = a.value(QLatin1String("code")).toString().trimmed();
            } else if (r.name() == u"Line") {
                const auto q = amount(a.value(QLatin1String("quantity")).toString());
                const auto p = amount(a.value(QLatin1String("price")).toString());
                // An absent vat attribute means 0 percent, but one that is present and blank or
                // unreadable refuses the order.
                const auto v = a.hasAttribute(QLatin1String("vat")) ? amount(a.value(QLatin1String("vat")).toString()) : std::optional<Money>(Money());
                const QString code = a.value(QLatin1String("code")).toString().trimmed();
                // A free line (price 0) is accepted; a zero or negative quantity, as a return
                // would have, is not.
                if (!q || !p || !v || code.isEmpty() || *q <= Money() || *p < Money() || *v < Money() || *v > Money(100))
                    return std::nullopt;
                o.lines << OrderLine{code, *q, *p, *v};
            }
        } else if (r.isEndElement() && r.name() == u"Order") {
            inOrder = false;
        }
    }
    // Truncated or malformed XML also ends the loop, so the error must be tested here, or a
    // half-read order would pass as complete.
    if (r.hasError() || !seenOrder || o.customerCode.isEmpty() || o.lines.isEmpty())
        return std::nullopt;
    return o;
}

// The version in force of the company's document of a static id, 0 when none.
qint64 versionInForce(ProcContext &ctx, qint64 company, qint64 staticId)
{
    // MAX over no rows is NULL, which converts to 0. Null flags count as 0, so such a version is
    // still in force.
    return ctx.scalar(s("SELECT MAX(Voucher_id) FROM Vouchers WHERE Voucher_Company_ID = :c AND Voucher_StaticID = :s"
                        " AND COALESCE(Voucher_myMode, 0) = 0 AND COALESCE(Voucher_Canceled, 0) = 0"),
                      {{s("c"), company}, {s("s"), staticId}})
        .toLongLong();
}

// Deletes only this user's rows of the slot, leaving other sessions' unfinished documents alone.
// Rows left here from an earlier run would mix with the new order's.
void clearSlot(ProcContext &ctx, qint64 user)
{
    const Binds b{{s("u"), user}, {s("k"), kSlot}};
    ctx.exec(s("DELETE FROM VouchersDetailsTemp WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"), b);
    ctx.exec(s("DELETE FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u AND vouchercharge_session = :k"), b);
    ctx.exec(s("DELETE FROM VouchersAddsTemp WHERE VoucherAdd_user_id = :u AND VoucherAdd_session = :k"), b);
}

} // namespace

// The key row is inserted before anything is read for the document: a second take-in of
// the order waits for the first one's commit, then finds its row (on PostgreSQL the
// serialisable retry reads it).
KOVIRA_DEFINE_PROCEDURE(Kovira_Ecom_InsertOrder, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const qint64 orderId = ctx.integer(s("@Order_id"));
    const Binds key{{s("c"), company}, {s("o"), orderId}};
    const QVariant taken = ctx.scalar(s("SELECT EcomOrderTaken_StaticID FROM EcomOrdersTaken WHERE EcomOrderTaken_Company_ID = :c"
                                        " AND EcomOrderTaken_OrderID = :o"),
                                      key);
    // An invalid value means no row: the order was not taken in yet.
    if (taken.isValid()) {
        if (versionInForce(ctx, company, taken.toLongLong()) > 0)
            return int(taken.toLongLong());
        // Its document was deleted elsewhere: the order is taken in anew.
        ctx.exec(s("DELETE FROM EcomOrdersTaken WHERE EcomOrderTaken_Company_ID = :c AND EcomOrderTaken_OrderID = :o"), key);
    }
    // The static id is 0 until the document exists. A row already there makes the insert affect no
    // rows instead of failing.
    const int inserted = ctx.exec(s("INSERT INTO EcomOrdersTaken (EcomOrderTaken_Company_ID, EcomOrderTaken_OrderID, EcomOrderTaken_StaticID,"
                                    " EcomOrderTaken_User_ID, EcomOrderTaken_Date) VALUES (:c, :o, 0, :u, :t) ON CONFLICT DO NOTHING"),
                                  {{s("c"), company}, {s("o"), orderId}, {s("u"), user}, {s("t"), QDateTime::currentDateTime()}})
                             .numRowsAffected();
    if (inserted != 1)
        return int(ctx.scalar(s("SELECT EcomOrderTaken_StaticID FROM EcomOrdersTaken WHERE EcomOrderTaken_Company_ID = :c"
                                " AND EcomOrderTaken_OrderID = :o"),
                              key)
                       .toLongLong());

    // A refusal from here on keeps nothing, the key row included, so the order can be sent again.
    const std::optional<Order> order = readOrder(ctx.text(s("@OrderXML")));
    if (!order)
        return ctx.refuse(OrderMalformed);
    // Without this the key row of one order would point at the document of another.
    if (order->id != orderId)
        return ctx.refuse(OrderOtherOrder);
    const QVariant customer = ctx.scalar(s("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :c AND Customer_CustomerType = 1"
                                           " AND Customer_Code = :code"),
                                         {{s("c"), company}, {s("code"), order->customerCode}});
    // MIN returns a row even when no customer matches, so null is the real test. Of several
    // customers with one code, the lowest id is taken.
    if (customer.isNull() || !customer.isValid())
        return ctx.refuse(OrderCustomerUnknown);
    const qint64 code = ctx.integer(s("@VoucherCode_id"));
    const qint64 storage = ctx.integer(s("@Storage_id"));
    const bool salesCode = code > 0
                           && ctx.scalar(s("SELECT COUNT(*) FROM VouchersCodes WHERE vouchercode_id = :v AND vouchercode_company_id = :c AND vouchercode_Type = 1"),
                                         {{s("v"), code}, {s("c"), company}})
                                      .toInt()
                                  == 1;
    if (!salesCode || storage <= 0)
        return ctx.refuse(OrderNotConfigured);

    clearSlot(ctx, user);
    Money net, vat;
    for (const OrderLine &l : order->lines) {
        const ResultSet p = ctx.select(s("SELECT product_id, product_title FROM Products WHERE product_company_id = :c AND product_code = :code"),
                                       {{s("c"), company}, {s("code"), l.code}});
        // Unlike the customer's, a product code held by two products is refused too.
        if (p.rowCount() != 1)
            return ctx.refuse(OrderProductUnknown);
        // Rounding is per line, so the header totals equal the sums of the rows. 3 at 4.99 with 24
        // percent gives 14.97 net and 3.59 VAT; two such lines carry 7.18 VAT, where 24 percent of
        // 29.94 would round to 7.19.
        const Money lineNet = (l.quantity * l.price).round(2);
        const Money lineVat = (lineNet * l.vatPercent / Money(100)).round(2);
        net += lineNet;
        vat += lineVat;
        ctx.exec(s("INSERT INTO VouchersDetailsTemp (voucherdetail_voucher_id, voucherdetail_user_id, voucherdetail_session, voucherdetail_product_id,"
                   " voucherdetail_productcode, voucherdetail_productdescription, voucherdetail_quantity, voucherdetail_productprice,"
                   " voucherdetail_netvalue, voucherdetail_vatstate_percentage, voucherdetail_VatValue, voucherdetail_ProductVatValue,"
                   " voucherdetail_finalPrice) VALUES (0, :u, :k, :p, :code, :d, :q, :pr, :n, :vp, :v, :v2, :f)"),
                 {{s("u"), user}, {s("k"), kSlot}, {s("p"), p.rows.at(0).at(0)}, {s("code"), l.code}, {s("d"), p.rows.at(0).at(1)},
                  {s("q"), l.quantity.toVariant()}, {s("pr"), l.price.toVariant()}, {s("n"), lineNet.toVariant()},
                  {s("vp"), l.vatPercent.toVariant()}, {s("v"), lineVat.toVariant()}, {s("v2"), lineVat.toVariant()},
                  {s("f"), (lineNet + lineVat).toVariant()}});
    }
    // Columns and values pair by position, so an entry added to one list needs its partner at the
    // same place in the other, and its bind below.
    const QStringList columns{s("Voucher_Company_ID"), s("voucher_User_ID"), s("voucher_VoucherStatus_id"), s("voucher_time"),
                              s("voucher_vouchercode_id"), s("voucher_date"), s("voucher_shopstorage_id"), s("voucher_Customer_ID"),
                              s("voucher_netvalue"), s("voucher_vatvalue"), s("voucher_totalvalue"), s("voucher_info")};
    const QStringList values{s(":c"), s(":u"), s("1"), s(":t"), s(":code"), s(":d"), s(":st"), s(":p"), s(":net"), s(":vat"), s(":tot"), s(":info")};
    // The info text joins order id and reference: order 1042 with reference A-17 gives "e-shop
    // 1042 A-17", cut at 1000 characters.
    const Binds header{{s("c"), company},
                       {s("u"), user},
                       {s("t"), QDateTime::currentDateTime()},
                       {s("code"), code},
                       {s("d"), order->date.isValid() ? order->date : QDate::currentDate()},
                       {s("st"), storage},
                       {s("p"), customer},
                       {s("net"), net.toVariant()},
                       {s("vat"), vat.toVariant()},
                       {s("tot"), (net + vat).toVariant()},
                       {s("info"), (s("e-shop ") + QString::number(orderId) + (order->reference.isEmpty() ? QString() : u' ' + order->reference)).left(1000)}};
    qint64 voucher = 0;
    QVariant number;
    if (docs::insertNewVoucher(ctx, user, kSlot, columns, values, header, &voucher, &number) != 1)
        return ctx.refuse(OrderInsertRefused);
    // The key row stores the static id, not the voucher id, because versionInForce finds the
    // current version through it.
    const qint64 staticId = ctx.scalar(s("SELECT Voucher_StaticID FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), voucher}}).toLongLong();
    ctx.exec(s("UPDATE EcomOrdersTaken SET EcomOrderTaken_StaticID = :s WHERE EcomOrderTaken_Company_ID = :c AND EcomOrderTaken_OrderID = :o"),
             {{s("s"), staticId}, {s("c"), company}, {s("o"), orderId}});
    return int(staticId);
});

KOVIRA_DEFINE_PROCEDURE(Kovira_Ecom_DeleteOrderVoucher, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const qint64 staticId = ctx.integer(s("@StaticID"));
    // Looked up before the cancel, since versionInForce passes over cancelled versions.
    const qint64 version = staticId > 0 ? versionInForce(ctx, company, staticId) : 0;
    if (version <= 0)
        return ctx.refuse(OrderDocumentGone);
    if (posting::cancelVersion(ctx, user, version) != 1)
        return ctx.refuse(OrderCancelFailed);
    if (posting::deleteVersion(ctx, user, version, true) != 1)
        return ctx.refuse(OrderDeleteFailed);
    // Matching the static id as well spares a key row that points at another document. With the
    // row gone, the order can be taken in anew.
    ctx.exec(s("DELETE FROM EcomOrdersTaken WHERE EcomOrderTaken_Company_ID = :c AND EcomOrderTaken_OrderID = :o AND EcomOrderTaken_StaticID = :s"),
             {{s("c"), company}, {s("o"), ctx.integer(s("@Order_id"))}, {s("s"), staticId}});
    return 1;
});

} // namespace kovira
