/*
 * Decides which browser actions a document allows, from plain values and without touching the
 * database. readUserRules collects the user's texts through a callback, and menuRules starts with
 * everything allowed and takes entries away step by step. The order of its steps matters: the
 * offline session comes last and overwrites earlier results.
 */
#include "documents/procedures/browser/BrowserRules.h"

#include <QStringList>

namespace kovira::docs::browser {

// The two payment rights are not read here and stay false until the caller sets them.
UserRules readUserRules(const std::function<QString(const QString &code, const QString &value)> &read)
{
    const QString v1 = QStringLiteral("@Value1"), v2 = QStringLiteral("@Value2");
    UserRules u;
    u.deleteSales = read(QStringLiteral("DeleteSalesVouchers"), v1).trimmed();
    u.deleteBuys = read(QStringLiteral("DeleteBuysVouchers"), v1).trimmed();
    u.editSales = read(QStringLiteral("EditSalesVouchers"), v1).trimmed();
    u.editBuys = read(QStringLiteral("EditBuysVouchers"), v1).trimmed();
    u.alwaysEditSales = read(QStringLiteral("EditSalesVouchers"), v2).trimmed();
    u.alwaysEditBuys = read(QStringLiteral("EditBuysVouchers"), v2).trimmed();
    return u;
}

bool codeListed(const QString &list, const QString &code)
{
    const QString wanted = code.trimmed();
    // An empty code matches nothing, even in a list with an empty item such as "A,,B".
    if (wanted.isEmpty())
        return false;
    for (const QString &item : list.split(u','))
        if (item.trimmed() == wanted)
            return true;
    return false;
}

bool editAllowed(bool previous, const QString &editSwitch, const QString &alwaysCodes, const QString &code)
{
    // The list is asked first, so a listed code is editable even when the switch is "0" or
    // previous is false.
    if (codeListed(alwaysCodes, code))
        return true;
    return editSwitch.trimmed() == QLatin1String("0") ? false : previous;
}

MenuRules menuRules(const DocumentFacts &doc, const UserRules &user, bool sessionOffline)
{
    MenuRules m;
    const bool sales = doc.side != 2;
    const QString &del = sales ? user.deleteSales : user.deleteBuys;
    const QString &edit = sales ? user.editSales : user.editBuys;
    if (sales) {
        m.supplierStatement = false;
    } else {
        m.printPaymentTransactions = false;
        m.customerStatement = false;
        m.printBonus = false;
    }
    if (del == QLatin1String("0"))
        m.remove.enabled = false;
    m.edit.enabled = editAllowed(m.edit.enabled, edit, sales ? user.alwaysEditSales : user.alwaysEditBuys, doc.code);
    if (!(sales ? user.salesPayments : user.buysPayments))
        m.payments.visible = m.deletePayments.visible = false;
    m.convert.visible = doc.canBeTransformed && doc.status != 3;
    if (doc.transformed)
        m.remove.visible = false;
    if (doc.status == 3)
        m.edit.visible = m.deletePayments.visible = false;
    if (doc.taxMark)
        m.edit.enabled = false;
    // Offline, this replaces what the user's switches and the tax mark decided for edit and
    // delete. Their visible flags stay as they were, so a closed document still has no usable
    // edit.
    if (sessionOffline) {
        m.more.enabled = false;
        const bool on = doc.offlineDocument;
        m.edit.enabled = m.remove.enabled = on;
        m.payments.visible = m.deletePayments.visible = on;
    }
    return m;
}

} // namespace kovira::docs::browser
