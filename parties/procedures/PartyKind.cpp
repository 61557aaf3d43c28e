/*
 * Holds the two settings records behind the shared party card, one for customers and one for
 * suppliers, and picks between them by type number. Both are built once and handed out by const
 * reference, so callers share the same objects and cannot alter them. A difference between the two
 * kinds is therefore a changed value here, not another test of the type in the calling code.
 */
#include "parties/procedures/PartyKind.h"

namespace kovira::parties {

// The reference points at a function-local static, so a caller may keep it for the life of the
// program.
const PartyKind &partyKind(int customerType)
{
    // Designated initializers must follow the member order of PartyKind. The bool members have no
    // default there, so one left out here would silently become false.
    static const PartyKind customer{
        .type = 1,
        .formName = QStringLiteral("Customers_Edit_Form"),
        .cardCaption = QStringLiteral(" Διαχείριση Πελατών"),
        .checkCaption = QStringLiteral(" Έλεγχος στοιχείων πελάτη"),
        .noun = QStringLiteral("πελάτης"),
        .nounOf = QStringLiteral("πελάτη"),
        .codeParameter = QStringLiteral("CodeForNewCustomer"),
        .dotDelimitsPrefix = true,
        .afmRequired = false,
        .restampEntryDate = false,
        .requiredFieldsParameter = true,
        .reminderOnOpen = true,
        .careLists = true,
        .defaultPlace = true,
        .afmInGroupText = QStringLiteral("Υπάρχει ήδη πελάτης [για το GROUP καταστημάτων] με το ΑΦΜ που διαλέξατε, η καταχώρηση δεν ήταν δυνατή."),
        .afmTakenText = QStringLiteral("Υπάρχει ήδη πελάτης με το ΑΦΜ που διαλέξατε, η καταχώρηση δεν ήταν δυνατή."),
        .noPartyText = QStringLiteral("Δεν έχετε επιλέξει πελάτη"),
        .noPartyHeader = QStringLiteral("Δεν έχει επιλεγεί πελάτης"),
        .orderCodesParameter = QStringLiteral("DefaultSalesOrderVoucherCode_code"),
        .statisticsCalendarParameter = QStringLiteral("StorageStatistics_Sales_Calendar"),
    };
    // The switches are the reverse of the customer's, one by one, so a new switch needs a
    // deliberate value in both records.
    static const PartyKind supplier{
        .type = 2,
        .formName = QStringLiteral("Suppliers_Edit_Form"),
        .cardCaption = QStringLiteral(" Διαχείριση Προμηθευτών"),
        .checkCaption = QStringLiteral(" Έλεγχος στοιχείων προμηθευτή"),
        .noun = QStringLiteral("προμηθευτής"),
        .nounOf = QStringLiteral("προμηθευτή"),
        .codeParameter = QStringLiteral("CodeForNewSupplier"),
        .dotDelimitsPrefix = false,
        .afmRequired = true,
        .restampEntryDate = true,
        .requiredFieldsParameter = false,
        .reminderOnOpen = false,
        .careLists = false,
        .defaultPlace = false,
        .afmInGroupText = QStringLiteral("Υπάρχει ήδη προμηθευτής [για το GROUP καταστημάτων] με το ΑΦΜ που διαλέξατε, η καταχώρηση δεν ήταν δυνατή."),
        // The supplier's own text names a customer as well.
        .afmTakenText = QStringLiteral("Υπάρχει ήδη πελάτης με το ΑΦΜ που διαλέξατε, η καταχώρηση δεν ήταν δυνατή."),
        .noPartyText = QStringLiteral("Δεν έχετε επιλέξει προμηθευτή"),
        .noPartyHeader = QStringLiteral("Δεν έχει επιλεγεί προμηθευτής"),
        .orderCodesParameter = QStringLiteral("DefaultBuysOrderVoucherCode_code"),
        .statisticsCalendarParameter = QStringLiteral("StorageStatistics_Buys_Calendar"),
    };
    // There is no failure result: 2 gives the supplier, while 1, 0 or -3 all give the customer.
    return customerType == 2 ? supplier : customer;
}

} // namespace kovira::parties
