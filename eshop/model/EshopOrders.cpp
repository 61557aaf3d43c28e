/*
 * Carries a web order across two databases: listed from the shop, turned into a document on the
 * main database, later looked up, opened or deleted there. The shop's order holds a link number,
 * and resolve turns it into the Voucher_id in force; documentToOpen and deleteDocument both go
 * through it and fall back to offerReset when it finds nothing. Take-in and delete work on the
 * main database first and change the shop's link after it, so the link a caller loaded is out of
 * date once either has succeeded.
 */
#include "eshop/model/EshopOrders.h"

#include "eshop/procedures/OrderIntake.h"
#include "eshop/procedures/ShopTables.h"
#include "services/procedures/CloudProcedures.h"

namespace kovira::eshop {

QString texts::result(int value) { return QStringLiteral("Η διαδικασία εκτελέστηκε με αποτέλεσμα: \nResult = %1").arg(value); }
QString texts::ids(qint64 link, qint64 voucher) { return QStringLiteral("%1   %2").arg(link).arg(voucher); }

int rowsOfRange(int item) { return item == 0 ? 10 : item == 1 ? 100 : 0; }

ResultSet EshopOrders::load(int rangeItem) const
{
    Database *shop = m_access.connect();
    if (!shop)
        return {};
    return proc::Ecom_OrdersList(*shop, {.Top = rowsOfRange(rangeItem)}).resultSet();
}

int EshopOrders::takeIn(qint64 orderId, qint64 link) const
{
    if (link > 0)
        return 0;
    // Checked before anything is written: ownShop also refuses another company's shop, so its
    // order cannot become a document of this one.
    Database *shop = m_access.ownShop();
    if (!shop)
        return 0;
    const ProcResult xml = proc::Ecom_OrderXml(*shop, {.orderID = orderId, .OrderXML = {}});
    if (xml.returnValue != 1) {
        m_access.say(texts::OrderMissing);
        return 0;
    }
    const Who &who = m_access.who();
    const int rc = proc::Kovira_Ecom_InsertOrder(m_access.main(), {.User_id = who.user,
                                                                   .Company_id = who.company,
                                                                   .Order_id = orderId,
                                                                   .OrderXML = xml.output(QStringLiteral("@OrderXML")).toString(),
                                                                   .VoucherCode_id = voucherCode,
                                                                   .Storage_id = storage})
                       .returnValue;
    m_access.say(texts::result(rc));
    // The code is written whatever it is: a positive one links, another leaves it open.
    if (proc::Ecom_SetOrderLink(*shop, {.orderID = orderId, .voucherID = rc}).returnValue != 1 && rc > 0)
        m_access.say(texts::LinkedElsewhere);
    return rc;
}

qint64 EshopOrders::resolve(qint64 link) const
{
    if (link <= 0)
        return 0;
    const ResultSet rows = proc::GetVoucherByStaticID(m_access.main(), {.User_ID = m_access.who().user, .StaticID = link}).resultSet();
    qint64 found = 0;
    for (int i = 0; i < rows.rowCount(); ++i) {
        if (rows.value(i, QStringLiteral("Voucher_Canceled")).toInt() != 0)
            continue;
        // When several rows come back, cancelled ones are skipped and the highest id left wins:
        // rows 40 (cancelled), 12 and 31 give 31.
        found = qMax(found, rows.value(i, QStringLiteral("Voucher_id")).toLongLong());
    }
    return found;
}

void EshopOrders::offerReset(Database &shop, qint64 orderId, qint64 link) const
{
    if (m_access.ask(texts::DocumentGone))
        proc::Ecom_ResetOrderLink(shop, {.orderID = orderId, .voucherID = link});
}

qint64 EshopOrders::documentToOpen(qint64 orderId, qint64 link) const
{
    const qint64 voucher = resolve(link);
    // Said before the link is tested, so an order without a document still shows its numbers, 0
    // and 0 for a link of 0.
    m_access.say(texts::ids(link, voucher));
    if (link <= 0)
        return 0;
    if (voucher <= 0) {
        if (Database *shop = m_access.ownShop())
            offerReset(*shop, orderId, link);
        return 0;
    }
    return voucher;
}

bool EshopOrders::deleteDocument(qint64 orderId, qint64 link) const
{
    if (link <= 0)
        return false;
    if (!m_access.ask(texts::DeleteQuestion))
        return false;
    // The shop is reached before the main database is touched; otherwise the document could be
    // deleted while its link could not be reset.
    Database *shop = m_access.ownShop();
    if (!shop)
        return false;
    const qint64 voucher = resolve(link);
    m_access.say(texts::ids(link, voucher));
    if (voucher <= 0) {
        offerReset(*shop, orderId, link);
        return false;
    }
    const Who &who = m_access.who();
    const int rc = proc::Kovira_Ecom_DeleteOrderVoucher(m_access.main(), {.User_id = who.user, .Company_id = who.company, .Order_id = orderId, .StaticID = link})
                       .returnValue;
    if (rc == OrderCancelFailed || rc == OrderDocumentGone) {
        m_access.say(texts::CancelFailed);
        return false;
    }
    if (rc != 1) {
        m_access.say(texts::DeleteFailed);
        return false;
    }
    m_access.say(texts::Deleted);
    // The result is not looked at: the document is already deleted, and that alone decides the
    // return value.
    proc::Ecom_ResetOrderLink(*shop, {.orderID = orderId, .voucherID = link});
    return true;
}

} // namespace kovira::eshop
