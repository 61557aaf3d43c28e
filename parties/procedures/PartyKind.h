#pragma once

#include <QString>

namespace kovira::parties {

// What sets a customer (type 1) and a supplier (type 2) apart on the one party card: the
// store procedure, the card model and the form read these settings instead of testing the
// type themselves.
struct PartyKind {
    int type = 1;
    QString formName;          // the rights key of the card
    QString cardCaption;       // " Διαχείριση Πελατών"
    QString checkCaption;      // caption of the store refusals
    QString noun;              // "πελάτης"
    QString nounOf;            // "πελάτη"
    QString codeParameter;     // the user's numbering of new codes
    bool dotDelimitsPrefix;    // a "." ends the code prefix when no "-" does
    bool afmRequired;          // a store without a tax number is refused
    bool restampEntryDate;     // every stored change moves Customer_dateofEntry to today
    bool requiredFieldsParameter; // NewCustomerRequiredFields applies
    bool reminderOnOpen;       // the reminder text is shown when a record is read
    bool careLists;            // child lists beyond branches and contacts
    bool defaultPlace;         // a new record takes the default country and city
    QString afmInGroupText;
    QString afmTakenText;
    QString noPartyText;       // a task or command without a loaded party
    QString noPartyHeader;     // the header while none is open
    QString orderCodesParameter; // the user's order document codes of the order tasks
    QString statisticsCalendarParameter;
};

// The kind of a party type; anything but 2 is a customer.
const PartyKind &partyKind(int customerType);

} // namespace kovira::parties
