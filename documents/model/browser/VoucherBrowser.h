#pragma once

// The document browser without its widgets: the filters turned into the query's
// parameters, the type list, the date pairs, the menu of a row and the actions on the
// selected documents. The form `TVouchers_View_Form` shows it.
#include "core/types/Money.h"
#include "database/Database.h"
#include "documents/model/launch/LaunchPrompts.h"
#include "documents/procedures/browser/BrowserRules.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace kovira {
class Session;
}

namespace kovira::docs {
class DocumentLaunchers;
}

namespace kovira::docs::browser {

// What the filters hold; an empty text or a null id passes nothing (NULL).
struct Filters {
    QString partyCode, number, connected, barcode, membershipNo, poNumber, grn, shipmentNumber;
    QVariant voucherCode, whyMove, paymentWay, product, storage, status, state, user, salesman, insurance, policy, customerGroup,
        orderLevel;
    QDate date1, date2, delivery1, delivery2; // null: empty
    bool stateless = false;
    QString voucherCodes; // VoucherCodes_String
};

// The parameters of Vouchers_View for a search of one side (@Type 0), or for the check
// prints (@Type 1, one row per line).
Params viewParams(const Filters &f, int customerType, int userId, int companyId, int type = 0);

// VoucherCodes_String from the checked items, in list order: each item's text is looked up
// among the types (id, description), the first of a description wins; "12,15 " (the
// trailing comma turned into a blank); empty when none is checked.
QString voucherCodesString(const QStringList &checkedTexts, const QList<QPair<qint64, QString>> &types);

// The other date of a pair after one changed: the second never before the first.
void keepDatePair(QDate &first, QDate &second, bool firstChanged);

// The focused or a selected row, with the columns the actions read.
struct Row {
    qint64 voucherId = 0, staticId = 0, codeId = 0, customerId = 0, storageId = 0;
    QString code, parastatiko, customerCode, customerLastname, customerFirstname, customerName;
    bool canBeTransformed = false, taxMark = false, offline = false, cancelled = false;
    int status = 0, stateId = 0;
    QVariant createTransactions; // VoucherCode_VoucherCreateTransactions: null, 0 or 1
    QDate date;
    Money total;
    // What the prints read: the tax-device flags of the type and of its shop, the fiscal
    // signature (null: none) and whether the type signs, the shop's bonus and payment prints.
    bool adhme = false, shopAdhme = false, usesFhm = false, shopUsesFhm = false, shopPrintBonus = false,
         shopPrintPaymentTransactions = false;
    QVariant fhmCode;
};
Row rowFromRecord(const QVariantMap &record);

// Messages of the multiple checks (50 to 53), for conversion and for a new document.
QString convertCheckMessage(int code);
QString newFromOldCheckMessage(int code);

class BrowserActions {
public:
    BrowserActions(Database &db, Session &session, launch::Prompts prompts);

    // The user's four parameters, read when the browser is shown.
    void loadUserRules();
    const UserRules &userRules() const { return m_rules; }
    void setUserRules(const UserRules &rules) { m_rules = rules; }

    // The menu of a row in the browser of `side`.
    MenuRules menuFor(const Row &row, int side);

    // The launchers the actions open documents through (the main window's by default).
    std::function<DocumentLaunchers *()> launchers;
    // Asked for the company's administrator code; nullopt when cancelled.
    std::function<std::optional<QString>()> askAdminCode;
    // Whether an entry form may open; defaults to the one-form lock.
    std::function<bool()> entryFormFree;

    // Each returns true when the browser must search again. `sender` is the browser.
    bool view(const Row &row, int side, QObject *sender);
    bool edit(const Row &row, int side, QObject *sender);
    bool unlock(const Row &row);
    // The focused row is the old document; `selected` in the grid's order.
    bool convert(const QList<Row> &selected, const Row &focused, int side, QObject *sender);
    bool newFromCurrent(const QList<Row> &selected, const Row &focused, int newSide, QObject *sender);
    bool cancel(const QList<Row> &selected, int side, QObject *sender);
    bool giveBack(const QList<Row> &selected, int side, QObject *sender);
    bool remove(const Row &row);
    bool deletePayments(const Row &row);
    bool recalcPayments(const Row &row);
    bool openOrClosed(const Row &row);
    bool backorders(const Row &row);
    // "Εξοφλητικές Κινήσεις": the payments window (a later form) when the type allows it.
    bool payments(const Row &row, const std::function<int(const Row &)> &open);

    // The id list of the selection, "(12,15,20)".
    static QString idList(const QList<Row> &rows);

private:
    bool lockFree();
    DocumentLaunchers *l();

    Database &m_db;
    Session &m_session;
    launch::Prompts m_prompts;
    UserRules m_rules;
};

} // namespace kovira::docs::browser
