/*
 * Asks a stored procedure how a typed quantity affects a storage's stock and turns the answer into
 * up to three warnings. CheckFreeQuantity runs the whole path: ask calls the procedure, warnings
 * picks the texts by the session's switches, and each is then shown in turn. The marks -1, -2 and
 * -3 link the steps, being sent in as start values and compared again in warnings.
 */
#include "stock/model/StockCheck.h"

#include "core/model/grid/IdLists.h"
#include "core/model/util/Messages.h"
#include "core/model/session/Session.h"
#include "database/Procedure.h"

#include <cmath>

namespace kovira {

FreeQuantityAnswer StockCheck::ask(int productId, int shopStorageId, double quantity)
{
    const ProcResult r = m_db.call(procedure, {{QStringLiteral("@User_id"), m_session.User_ID},
                                               {QStringLiteral("@Product_id"), productId},
                                               {QStringLiteral("@ShopStorage_id"), shopStorageId},
                                               {QStringLiteral("@VoucherDetail_Quantity"), int(std::lround(quantity))},
                                               {QStringLiteral("@free"), -1},
                                               {QStringLiteral("@Order"), -2},
                                               {QStringLiteral("@Security"), -3}});
    FreeQuantityAnswer a;
    // In-out parameters the procedure leaves alone keep the values they went in with.
    auto answer = [&](const char *name, int initial) {
        const QVariant v = r.output(QString::fromLatin1(name));
        return v.isValid() && !v.isNull() ? v.toInt() : initial;
    };
    a.free = answer("@free", -1);
    a.order = answer("@Order", -2);
    a.security = answer("@Security", -3);
    // Without a returned row the three quantities stay null, while the marks still count.
    if (!r.resultSets.isEmpty() && r.resultSets.first().rowCount() > 0) {
        const ResultSet &rs = r.resultSets.first();
        a.freeQuantity = rs.value(0, QStringLiteral("prodStorage_freeQuantity"));
        a.orderLimit = rs.value(0, QStringLiteral("Final_OrderLimit"));
        a.securityLimit = rs.value(0, QStringLiteral("Final_SecurityLimit"));
    }
    return a;
}

// The three tests are independent, so one quantity can bring several warnings. The new balance
// uses the quantity as typed, not the rounded one sent by ask: 10 free less 2.5 shows 7.5, though
// the procedure was asked about 3.
QList<StockWarning> StockCheck::warnings(const Session &session, const FreeQuantityAnswer &a, double quantity, const QLocale &locale)
{
    // A null limit is printed as empty text, so it does not look like a real limit of 0.
    auto number = [&](const QVariant &v) { return v.isNull() ? QString() : shortestNumberText(v.toDouble(), locale); };
    const QString balance = shortestNumberText(a.freeQuantity.toDouble() - quantity, locale);
    QList<StockWarning> out;
    if (a.free == -1 && session.FullQuantityCheck)
        out << StockWarning{QStringLiteral(" Έλεγχος ποσοτήτων"), QStringLiteral("Θα εμφανιστούν αρνητικές ποσότητες."),
                            QStringLiteral("Διαθέσιμη Ποσότητα: ") + number(a.freeQuantity) + QStringLiteral("  Νέο Υπόλοιπο: ") + balance};
    if (a.order == -2 && session.OrderQuantityCheck)
        out << StockWarning{QStringLiteral(" Έλεγχος Ορίου Αναπαραγγελίας"), QStringLiteral("Θα εμφανιστούν εκκρεμότητες προς παραγγελία."),
                            QStringLiteral("Όριο Αναπαραγγελίας: ") + number(a.orderLimit) + QStringLiteral("  Νέο Υπόλοιπο: ") + balance};
    if (a.security == -3 && session.SecurityQuantityCheck)
        out << StockWarning{QStringLiteral(" Έλεγχος Ορίου Ασφαλείας"), QStringLiteral("Θα εμφανιστούν εκκρεμότητες λόγο ορίου ασφαλείας."),
                            QStringLiteral("Όριο Ασφαλείας: ") + number(a.securityLimit) + QStringLiteral("  Νέο Υπόλοιπο: ") + balance};
    return out;
}

// A handler set in show replaces the message box entirely. The answer is fetched once, before the
// first warning, so all boxes describe the same state of the stock.
void StockCheck::CheckFreeQuantity(int ProductId, int ShopStorageId, double Quantity)
{
    const FreeQuantityAnswer a = ask(ProductId, ShopStorageId, Quantity);
    for (const StockWarning &w : warnings(m_session, a, Quantity)) {
        if (show)
            show(w);
        else
            ShowMessageBox(w.caption, w.bigText, w.smallText, false, false, true, QStringLiteral("Error"));
    }
}

} // namespace kovira
