#pragma once

// Which of the document browser's actions a document allows, for the menu and for the
// procedures that edit and delete, so the two never disagree.
#include <QString>

#include <functional>

namespace kovira::docs::browser {

// The focused document, as the browser's row (or the database) shows it.
struct DocumentFacts {
    int side = 1; // 1 sales, 2 purchases: the browser's side
    QString code; // VoucherCode_Code of its type
    bool canBeTransformed = false;
    int status = 0;            // 3: closed
    bool taxMark = false;      // the tax platform's mark is set
    bool offlineDocument = false;
    bool transformed = false;  // already converted into another document
};

// The user's four parameters as the browser reads them (Value1; "0" disables) and the two
// always-edit lists (Value2: comma lists of type codes), with the session's payment rights.
struct UserRules {
    QString deleteSales, deleteBuys, editSales, editBuys;
    QString alwaysEditSales, alwaysEditBuys;
    bool salesPayments = false, buysPayments = false;
};

struct Entry {
    bool visible = true;
    bool enabled = true;
    bool usable() const { return visible && enabled; }
};

struct MenuRules {
    Entry convert, edit, remove, payments, deletePayments, more;
    bool customerStatement = true, supplierStatement = true, printPaymentTransactions = true, printBonus = true;
};

// The six texts read through `read(parameter code, "@Value1" or "@Value2")`, trimmed.
UserRules readUserRules(const std::function<QString(const QString &code, const QString &value)> &read);

// True when `code` is one of the comma-separated codes of `list`, matched whole (blanks
// around an item ignored): "ΤΙΜ" does not match "ΤΙΜ1".
bool codeListed(const QString &list, const QString &code);
// Whether a document of `code` may be edited, the one rule of the browser and the order
// board: off when the user's switch is "0", on again when the always-editable list names
// the code (each compared trimmed); else `previous`.
bool editAllowed(bool previous, const QString &editSwitch, const QString &alwaysCodes, const QString &code);

// The menu's entries for the document in the browser of its side.
MenuRules menuRules(const DocumentFacts &doc, const UserRules &user, bool sessionOffline);

} // namespace kovira::docs::browser
