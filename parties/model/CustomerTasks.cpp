/*
 * Builds, for each side of the party card, the buttons that open another form together with the
 * preset steps that fill that form. tasksOf puts the lists together from small helpers that make
 * one step each, cardTasks keeps one finished list per side, and cardTask looks a button up in it
 * by name. No party data is read here: a Record step carries only the name of a column. Each list
 * ends with the refresh click, after the steps that set the filters.
 */
#include "parties/model/CustomerTasks.h"

#include "parties/procedures/PartyKind.h"

namespace kovira::parties {

using namespace menu;

namespace {

PresetOp op(PresetKind kind, const QString &target, QVariant value = {}, std::optional<Source> source = std::nullopt)
{
    return PresetOp{kind, target, std::move(value), source, false};
}
// The value slot holds a column name, not data: record("code1", "Customer_Code") pairs the target
// code1 with the record's Customer_Code.
PresetOp record(const char *part, const char *column)
{
    return op(PresetKind::Text, QString::fromLatin1(part), QString::fromLatin1(column), Source::Record);
}
// The target names are parameters because the statistics steps address the pair as date1 and
// date2, while the other lists use Date1 and Date2.
QList<PresetOp> emptyDates(const char *first = "Date1", const char *second = "Date2")
{
    return {op(PresetKind::Field, QString::fromLatin1(first), {}, Source::EmptyDate),
            op(PresetKind::Field, QString::fromLatin1(second), {}, Source::EmptyDate)};
}
PresetOp refresh() { return op(PresetKind::Click, QStringLiteral("refresh_btn")); }

QList<PresetCommand> tasksOf(const PartyKind &kind)
{
    // Any type other than 2 counts as the customer side, the same rule cardTasks uses to pick a
    // list.
    const int side = kind.type == 2 ? 2 : 1;
    const bool suppliers = side == 2;
    const QString browser = QStringLiteral("TVouchers_View_Form");
    // The document browser in the side's mode with the party and both dates empty.
    QList<PresetOp> documents{op(PresetKind::Value, QStringLiteral("CustomerType"), side),
                              op(PresetKind::Text, QStringLiteral("Label37"),
                                 suppliers ? QStringLiteral("Παραστατικά Προμηθευτών") : QStringLiteral("Παραστατικά Πελατών")),
                              op(PresetKind::Text, QStringLiteral("Label16"), suppliers ? QStringLiteral("Κωδ. Προμηθευτή :") : QStringLiteral("Κωδ. Πελάτη :")),
                              record("code1", "Customer_Code"), record("name_edit", "Customer_Lastname")};
    // The dates go in before the copies below are taken, so both order lists inherit them. The
    // refresh of this list is added only after the copying; added earlier, it would stand in the
    // copies ahead of their own order filters.
    documents << emptyDates();
    // Open orders: the first listed order type and state 1; all orders: every listed order
    // type ticked in the browser's type list.
    QList<PresetOp> openOrders = documents;
    openOrders << op(PresetKind::ListedVoucherCodes, QStringLiteral("voucherCode"), QVariantList{kind.orderCodesParameter, side, false})
               << op(PresetKind::Choice, QStringLiteral("status"), 1) << refresh();
    QList<PresetOp> allOrders = documents;
    allOrders << op(PresetKind::ListedVoucherCodes, QStringLiteral("VoucherCodes_list"), QVariantList{kind.orderCodesParameter, side, true})
              << refresh();
    documents << refresh();

    QList<PresetOp> unpaid{op(PresetKind::Value, QStringLiteral("CustomerType"), side), record("code1", "Customer_Code"),
                           record("customer_lastname", "Customer_Lastname"), record("Customer_FirstName", "Customer_Firstname")};
    unpaid << emptyDates() << refresh();

    const QString title = suppliers ? QStringLiteral("Στατιστικά Αγορών") : QStringLiteral("Στατιστικά Πωλήσεων");
    QList<PresetOp> statistics{op(PresetKind::Value, QStringLiteral("Pwlhsh_Agora"), side),
                               op(PresetKind::Value, QStringLiteral("Pwlhseis_Agores"), side),
                               op(PresetKind::UserParameter, QStringLiteral("Calendar"), kind.statisticsCalendarParameter),
                               op(PresetKind::Caption, QString(), title),
                               record("Customer_Code", "Customer_Code"),
                               record("customer_lastname", "Customer_Lastname"),
                               record("Customer_FirstName", "Customer_Firstname"),
                               op(PresetKind::Text, QStringLiteral("Label37"), title)};
    if (!suppliers)
        statistics << emptyDates("date1", "date2"); // the customer's statistics run over every date
    statistics << refresh();

    QList<PresetCommand> out;
    // Only suppliers get this task, so a customer card asking for Sales_Vouchers_View_btn receives
    // null from cardTask.
    if (suppliers)
        out << PresetCommand{QStringLiteral("Sales_Vouchers_View_btn"), browser, documents};
    out << PresetCommand{QStringLiteral("Sales_Vouchers_View_btn2"), browser, openOrders}
        << PresetCommand{QStringLiteral("Sales_Vouchers_View_btn1"), browser, allOrders}
        << PresetCommand{QStringLiteral("Sales_Report_Vouchers_FinalBalance_btn"), QStringLiteral("TReport_Vouchers_FinalBalance_Form"), unpaid}
        << PresetCommand{QStringLiteral("Sales_Report_Storage_statistika_btn"), QStringLiteral("TReport_Storage_statistika_form"), statistics};
    return out;
}

} // namespace

const QList<PresetCommand> &cardTasks(const PartyKind &kind)
{
    // Both lists are built on the first call and from partyKind, not from the argument, which only
    // selects between them. They are never changed afterwards, so references and pointers into
    // them stay valid.
    static const QList<PresetCommand> customers = tasksOf(partyKind(1));
    static const QList<PresetCommand> suppliers = tasksOf(partyKind(2));
    return kind.type == 2 ? suppliers : customers;
}

// The pointer leads into the static list, so the caller must not delete it. The name is compared
// exactly, including upper and lower case.
const PresetCommand *cardTask(const PartyKind &kind, const QString &item)
{
    for (const PresetCommand &task : cardTasks(kind))
        if (task.item == item)
            return &task;
    return nullptr;
}

} // namespace kovira::parties
