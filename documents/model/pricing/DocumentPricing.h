#pragma once

// Bringing outside data into a document being entered, without widgets: the party chosen
// for the header, and the product chosen for a line (description, VAT state under the
// document's VAT regime, unit price of the price level, catalogue discount, price
// policies and agreements). Results are plain structs whose maps are keyed by the
// columns of `Vouchers` / `VouchersDetailsTemp`; money values are `Money` in QVariant.
// The messages are the texts the form shows, in order; the questions are asked by the
// caller (yes/no message boxes) and their answers applied with `resolve`.
//
// Usage from the entry form's session:
//   PartyHeaderFill p = SetCustomersValues(customerRow, headerInput);  // a SelectCustomer row
//   PartyOutcome o = p.resolve([&](const PartyQuestion &q) { return askYesNo(q); });
//   LinePricer pricer(db, lineContext);                                // one per form
//   LineFill f = pricer.fillLine(pricer.productById(productId));      // the product's line values
//   ResetProductValues(line, chosen, settings); apply(f.line); then the quantity rule.
//
// `fillLine` runs, in order: product code, SetProductDescription, the product id and
// measure of ResetProductValues (whose resets the caller runs), SetVat, SetProductPrice
// and SetProductBP at quantity 1. The quantity rule of the grid runs `SetProductBP` again
// with the typed quantity.

#include "core/types/Money.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kovira {
class Database;
}

namespace kovira::docs::pricing {

// ---- The party into the header -------------------------------------------------------

// What the header holds when a party is chosen.
struct PartyHeaderInput {
    int VoucherCustomer_Type = 1;             // 1 sales, 2 purchases
    QVariant voucher_vatstate_id;             // the header's VAT regime
    QVariant voucher_salesman_id;
    QString VoucherCodeShop_Defaultprice;     // the price level in force
    bool VoucherCodeShop_ReverseShipment = false;
    bool ForceDefaultPriceInVoucher = false;  // parameter "1": the party's level without a question
    QString currencySymbol = QLocale().currencySymbol();
};

// One yes/no question (caption, main text, detail; icon "Attention") and what yes does.
struct PartyQuestion {
    QString caption;
    QString text;
    QString detail;
    QVariantMap headerOnYes;     // header columns set on yes
    QString defaultPriceOnYes;   // not empty: the price level taken on yes
    bool setAllVatOnYes = false; // yes: the VAT of every line is set again
    QString messageAfterYes;     // shown after a yes (empty: none)
};

struct PartyOutcome {
    QVariantMap header;          // every header column to set, in effect after the answers
    QString defaultPrice;        // the price level to put in force (empty: unchanged)
    bool setAllVat = false;
    QStringList messages;        // plain messages, in order
};

struct PartyHeaderFill {
    QString code_edit, name_edit, address_edit;
    QVariantMap header;              // set at once (party id, code, name, address, discount, ways, places …)
    QString bonus_lbl;               // empty: the party has no bonus figure
    QString balance_lbl;             // empty: no balance figure
    bool ExistsInArchive_visible = false; // shown and checked only for a party kept in the archive
    QString reminder;                // shown in a plain message when not empty
    QString defaultPrice;            // the party's level taken without a question (empty: none)
    qint64 customerGroupId = 0;      // the form's customer group
    qint64 Branch_Customer_id = 0;   // the branch list reopens on this party's branches
    QList<PartyQuestion> questions;  // in the order they are asked

    // Asks the questions in order and gathers what takes effect.
    PartyOutcome resolve(const std::function<bool(const PartyQuestion &)> &ask) const;
};

// `SetCustomersValues`: the header values a party (a `SelectCustomer` row) gives.
PartyHeaderFill SetCustomersValues(const QVariantMap &customer, const PartyHeaderInput &input);

// The party typed into the code edit (`code_editKeyDown`): the rows of `SelectCustomer`
// by text for the side; `message` is set when none matches.
struct PartyLookup {
    QList<QVariantMap> rows;
    QString message;
};
PartyLookup findParty(Database &db, qint64 companyId, qint64 userId, int customerType, const QString &text);
QVariantMap partyById(Database &db, qint64 companyId, qint64 userId, qint64 customerId); // empty when not the company's

// ---- The product into a line ---------------------------------------------------------

// The header and document-code values the line steps read.
struct LinePricingContext {
    qint64 Company_ID = 0;
    qint64 User_ID = 0;
    int VoucherCustomer_Type = 1;                 // 1 sales, 2 purchases
    qint64 VoucherCode_id = 0;                    // 0: no code chosen
    QVariant VoucherCode_ProductDescription_id;   // the code's description rule (empty: the user's default)
    QVariant VoucherProductDescriptionDefault;    // user parameter, as a number
    bool VoucherCode_VatCalculate = false;        // catalogue prices include VAT
    bool VoucherCode_Bps = false;                 // price policies apply
    QString VoucherCodeShop_Defaultprice;         // the price level in force
    qint64 voucher_vatstate_id = 0;               // the VAT regime
    qint64 Customer_id = 0;                       // 0: no party looked up yet
    qint64 CustomerGroup_id = 0;                  // the form's customer group
    qint64 InsurerGroup_id = 0;                   // the insurer's customer group (0: none)
    Money VoucherDiscount_Percentage;             // the document discount
    QString currencySymbol = QLocale().currencySymbol();
};

// A balloon hint on the tray icon (10 seconds).
struct Balloon {
    QString title;
    QString text;
    bool error = false;
    int seconds = 10;
};

struct LineFill {
    bool found = false;          // false: no such product, nothing else is set
    QVariantMap product;         // the `SelectProduct4Voucher` row
    QVariantMap line;            // VouchersDetailsTemp columns to set
    QStringList messages;        // plain messages, in order
    QList<Balloon> balloons;
    int policyReturn = 0;        // `Voucher_ProductBPs` return (0 when not run)
    bool addArticle39Note = false; // put article39Note() in front of the header's Voucher_Info (once per form)
};

// The note the header's notes take when a code/category VAT link applied.
QString article39Note();
QString withArticle39Note(const QString &voucherInfo);

// Description rule of the line (1 to 6; other numbers: nullopt, the description stays).
std::optional<QString> productDescription(int rule, const QVariantMap &product);

class LinePricer {
public:
    LinePricer(Database &db, LinePricingContext context);

    LinePricingContext &context() { return m_context; }
    const LinePricingContext &context() const { return m_context; }

    // `SelectProduct4Voucher`: by text (search type 1) and by id (search type 0).
    QList<QVariantMap> findProducts(const QString &text);
    QVariantMap productById(qint64 productId);

    // The whole fill of a line from a product row; `found` false for an empty row.
    LineFill fillLine(const QVariantMap &product);
    // `AddToVouchersDetailTempFromSelectProductFIXEDPRICE`: the given unit price, then the
    // policy and the VAT (in that order, without the price level).
    LineFill fillLineFixedPrice(const QVariantMap &product, Money price);

    // The single steps, on a line's values (`line` is read and written).
    void SetProductDescription(const QVariantMap &product, QVariantMap &line, QStringList &messages) const;
    void SetVat(qint64 productId, QVariantMap &line, QStringList &messages, bool *addArticle39Note = nullptr);
    bool SetProductPrice(const QVariantMap &product, QVariantMap &line, QStringList &messages) const; // false: no price level
    int SetProductBP(const QVariantMap &product, QVariantMap &line, Money quantity, QList<Balloon> &balloons);

    bool article39Noted() const { return m_article39Noted; }

private:
    // The start both fills share: the product, its code and description, a quantity of 1
    // and no discount or policy. False when the product has no id.
    bool beginLine(const QVariantMap &product, LineFill &f) const;

    Database &m_db;
    LinePricingContext m_context;
    bool m_article39Noted = false;
};

} // namespace kovira::docs::pricing
