#pragma once

// What a party card opens in the areas above it: the party's ledger statement and
// movements browser, a new movement, a new document. The main window installs them; a
// card shows a task without one disabled.
#include <QString>

#include <functional>

namespace kovira {

struct PartyTasks {
    std::function<void(int customerId, const QString &code, const QString &name)> transactions;
    std::function<void(int customerId)> voucherCard;
    std::function<void(int customerId, int customerType)> newMovement;
    std::function<void(int customerId, int customerType)> newDocument;
    std::function<void(int supplierId, const QString &code, const QString &name)> supplierTransactions;
    std::function<void(int supplierId)> supplierVoucherCard;
    // A new contact reminder for the party, for the current user; months 0 or more also
    // set its one-time date that many months after its start (-1: no one-time date).
    std::function<void(int partyId, int months)> newReminder;

    static PartyTasks &installed();
};

} // namespace kovira
