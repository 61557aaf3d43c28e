#pragma once

// The document being entered, without widgets: the header (one row of `Vouchers`, by
// column name), the scratch lines of (user, scratch key), the chosen code and party,
// the state, the line calculation and totals, and the close paths. The entry form and
// the launchers drive it; tests drive it directly.
//
// Opening protocol for launchers (states 2–6), in this order:
//   DocumentSession s(db, session, side, state);
//   s.loadCodes();                        // SelectVoucherCodes for the side
//   <fill the scratch tables, e.g. Voucher_Edit>, then s.loadHeader(voucherId)
//   s.reloadLines(voucherId);             // the document's scratch lines
//   s.setLastDetailRecord(rowNumber);     // or SetLastDetailRecord()
//   s.selectCodeById(header voucher_vouchercode_id); s.setCustomerById(header voucher_Customer_ID)
//   s.formInit();                          // or the form's FormInit button
// State 1 only needs formInit(): it appends the header and recovers or clears the lines.

#include "core/types/Money.h"
#include "documents/procedures/calc/DocumentRecalc.h"
#include "documents/procedures/calc/LineCalc.h"
#include "documents/model/pricing/DocumentPricing.h"
#include "documents/model/save/AfterStore.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::docs {

enum VoucherFormStates { StateNew = 1, StateView = 2, StateEdit = 3, StateNewFromOld = 4, StateConversion = 5, StatePrefilled = 6 };

// One scratch line: the pricing columns plus what the grid shows.
struct SessionLine {
    VoucherDetailLine calc;
    QString productCode;
    QString description;
    qint64 staticId = 0;
    qint64 voucherId = -1;
    qint64 lotId = 0;
    QString lotCode; // the lot's code (`ProductLot_Code`), empty without a lot
    qint64 vatExcludeId = 0; // the VAT exclusion article (`VatExcludes`), 0: none
    bool bpUsed = false;
    QString comments;
    Money convertedQ;        // the invoiced quantity, as stored
    QString productBarcode;  // the product's own, read with the line
    Money productPriceLastBuy;
    bool dirty = false; // changed since read or written
};

// What picking a product for a line gives (the pricing engine or a plain read of Products).
struct ProductForLine {
    qint64 Product_ID = 0;
    QString code;
    QString description;
    qint64 measuresId = 0;
    qint64 vatStateId = 0;
    Money vatPercentage;
    qint64 vatExcludeId = 0;
    QString barcode;
    Money priceLastBuy;
    Money price;
    Money discount;
    bool isExpense = false;
    bool bpUsed = false;
    std::optional<Money> eisfora;
    QStringList messages; // what the pricing has to tell about this product, in order
    QList<pricing::Balloon> balloons; // the non-modal notices of the discounts and policies
};

class DocumentSession {
public:
    // Finds the product typed into a line (code or barcode) for this document; nullopt: none.
    using ProductFinder = std::function<std::optional<ProductForLine>(DocumentSession &, const QString &typed)>;

    DocumentSession(Database &db, Session &session, int customerType, int state = StateNew);

    Database &db() const { return m_db; }
    Session &session() const { return m_session; }
    QString scratchKey() const;
    int customerType() const { return m_customerType; }
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }

    // ---- header (column names of `Vouchers`, as in the table)
    const QVariantMap &header() const { return m_header; }
    QVariant value(const QString &column) const { return m_header.value(column); }
    void setValue(const QString &column, const QVariant &value) { m_header.insert(column, value); }
    void newHeader();                // the new-header defaults
    bool loadHeader(qint64 voucherId); // a stored or prepared row; false when missing
    qint64 voucherId() const { return m_header.value(QStringLiteral("Voucher_id")).toLongLong(); }

    // ---- document codes (SelectVoucherCodes rows) and the chosen one
    void loadCodes();
    const QList<QVariantMap> &codes() const { return m_codes; }
    // Selected: the header takes the code; a code without a receiving movement kind clears
    // the destination storage.
    bool selectCodeById(qint64 vouchercodeId);
    // The chosen code moves stock to another storage (it has a receiving movement kind): the
    // destination storage is offered.
    bool takesTransferDestination() const;
    // A code picked from the list: selected, and the header takes its payment way and
    // reason of movement (a code found by its shortcut keeps the header's).
    bool chooseCode(qint64 vouchercodeId);
    bool selectCodeByShortcut(const QString &shortcut);
    const QVariantMap &code() const { return m_code; } // empty until chosen
    bool hasCode() const { return !m_code.isEmpty(); }
    LineCalcSettings calcSettings() const;

    // ---- party (a row of `Customers`)
    bool setCustomerById(qint64 customerId);
    bool setCustomerByCode(const QString &code); // of the document's side
    void SetCustomersValues();                   // copies the party into the header
    const QVariantMap &customer() const { return m_customer; }
    bool hasCustomer() const { return !m_customer.isEmpty(); }

    // ---- scratch lines
    // Asked once per program session when unfinished lines are found: true keeps them.
    std::function<bool()> askRecoverLines;
    void LoadOrCreateVouchersDetailsTemp();
    void reloadLines(qint64 voucherFilter = 0); // 0: every line of the slot
    int SetLastDetailRecord();
    void setLastDetailRecord(int n) { m_lastDetailRecord = n; }
    int LastDetailRecord() const { return m_lastDetailRecord; }
    void AddVouchersDetailsTemp(int howMany);
    const QList<SessionLine> &lines() const { return m_lines; }
    int productLineCount() const;
    // Counts the reloads of the lines from the scratch table (values kept beside the lines
    // only, such as the extra stock columns, are stale once it moves).
    int linesReloads() const { return m_linesReloads; }
    // The extra stock and price columns of the line grid, for every product line in one
    // read, by line id (`VoucherDetail_id`): the product's waiting, blocked, free and total
    // quantities, its retail and wholesale price, then its waiting, total, blocked and free
    // quantities in `storageId` (null when the product has no row for that storage).
    QHash<qint64, QVariantList> lineQuantities(qint64 storageId) const;

    // Editing a line (row = index in lines()). Each recomputes the line and the totals
    // unless `noUpdateDetailRecord` is set, and writes the line to the scratch table.
    ProductFinder productFinder; // the document pricing (SelectProduct4Voucher) when present, else Products
    // Shown for the pricing's messages of a chosen product (unset: not shown).
    std::function<void(const QString &)> lineMessage;
    // Shown for the notices of a line's discounts and policies, at the fill and after a
    // quantity re-reads the policy (unset: not shown).
    std::function<void(const pricing::Balloon &)> lineBalloon;
    // The price level in force when the form holds one (the party's own level may replace
    // the code's); unset or empty: the chosen code's level in the user's shop.
    std::function<QString()> priceLevel;
    bool setLineProduct(int row, const QString &typed);
    // A code typed into a line. With `merge` set, a product some product line already
    // holds adds 1 to the quantity of every line holding it, and the typed line stays as
    // it was; otherwise the line is filled as by setLineProduct.
    // Cancelled: several products matched and none was picked; the line is left as it was.
    // Refused: the product cannot go on a line as things stand (refusal() says why).
    enum class ProductEntry { NotFound, Filled, Merged, Cancelled, Refused };
    QString refusal() const { return m_refusal; }
    ProductEntry enterLineProduct(int row, const QString &typed, bool merge);
    // A product chosen by id (a pick list, the user's last product), with the same merge.
    ProductEntry enterLineProductById(int row, qint64 productId, bool merge);
    // Several products match a typed text: the id the user picks among them (0: none).
    // Unset: none is picked.
    std::function<qint64(const QString &typed)> pickProduct;
    void increaseProductQuantity(qint64 productId);
    // Lines holding the same product (and lot) become one carrying the summed quantity;
    // the lines are read again and the document recalculated.
    // Then the default prices are applied to every line (setAllPrices).
    void mergeDuplicateLines();
    // "Εφαρμογή Προεπίλ. Τιμών σε όλα": every product line takes the price of the level in
    // force and its discounts and policies again, is calculated forward and written; the
    // document is recalculated once. Without a price level the prices stay as they are.
    void setAllPrices();
    // The line menu's price and VAT actions, on one line (`only`) or on every product line,
    // each with one recalculation of the document at the end:
    // DefaultPrices "Εφαρμογή Προεπίλ. Τιμών": the level's price, then the policies;
    // PricePolicy "Εφαρμογή Τιμ.Πολιτικής": the policies only; Vat "Υπολογισμός ΦΠΑ": the
    // VAT state under the header's regime, the calculation direction kept.
    enum class LinePricing { DefaultPrices, PricePolicy, Vat };
    void repriceLines(std::optional<int> only, LinePricing what);
    // After lines came in from outside the grid (scanned barcodes, the staging list, the
    // optical matrix): the lines are read again and every product line takes its product's
    // description, VAT state under the header's regime and, unless `keepPrices`, the price
    // of the level in force with its policies for the line's quantity; the header's document
    // discount becomes its second discount (none on a negative price). One recalculation.
    // `keepDescriptions` keeps the descriptions the lines came with.
    void afterLineImport(bool keepPrices, bool keepDescriptions = false);
    void SetAllAfterBarcodes() { afterLineImport(false); }
    void SetAllAfterImport() { afterLineImport(true); }
    // "Προηγ. Τιμή συναλλασόμενου σε όλα": each product line the party bought (or sold us)
    // before takes its last price; none without a party. Returns the lines changed.
    int setAllLastPrices();
    // The six information captions of the line menu for a line's product ("Διαθέσιμα" …
    // padded to 16, then " [ value ] "); empty values for a free line.
    QStringList lineInfoCaptions(int row) const;
    // The pricing of this document's lines: code, party, regime and price level in force.
    pricing::LinePricingContext pricingContext() const;
    // `calculate` false stores the value only (a purchase code that calculates on
    // validation); the document recalculation picks it up later.
    void setLineQuantity(int row, Money q, bool calculate = true);
    void setLinePrice(int row, Money p, bool calculate = true);
    void setLineDiscount(int row, Money d, bool calculate = true);
    void setLineValue(int row, Money finalPrice); // typed line value: computed backward
    void setLineDescription(int row, const QString &text);
    void setLineMeasure(int row, qint64 measureId); // stored only, nothing recalculated
    void setLineComments(int row, const QString &text); // stored only
    // A VAT state of the company chosen for the line: the line takes its percentage and is
    // calculated again (its direction kept). False for a state the company does not have.
    bool setLineVatState(int row, qint64 vatStateId);
    void setLineVatExclude(int row, qint64 vatExcludeId); // 0: none; stored only
    // The line's lot (0: none), stored only; false when the lot is not one of the line's product.
    bool setLineLot(int row, qint64 lotId);
    // The second discount typed into a line, with the discount value and net value it sets
    // directly (none: only stored). The line is not recalculated; the totals sum the lines.
    void setLineDiscount1(int row, Money d1, std::optional<std::pair<Money, Money>> discountAndNet);
    void clearLine(int row);
    // "Καθαρισμός Προϊόντων παραστατικού": every line of the slot blanked (the rows stay as
    // free lines) with the serial numbers typed for them, the lines read again and the
    // document recalculated to zero totals.
    void clearAllLines();
    // A line whose code was cleared: the scratch row goes (with its serial numbers) and the
    // document is recalculated. A free line stays as it is.
    void deleteLine(int row);
    bool noUpdateDetailRecord = false;

    // ---- document discount (the lines' second discount)
    // The percentage typed into "Έκπτωση (%) :": empty, below 0 or above 100 count as 0.
    // Every product line takes it as its second discount (a negative-price line takes none)
    // and is calculated forward; the document is recalculated once.
    void setDocumentDiscount(std::optional<Money> percentage);
    // The amount typed into "Έκπτωση :" (empty: 0). The lines' own discounts are cleared and
    // the amount becomes the percentage of the undiscounted base (the total of a sale whose
    // prices include VAT, otherwise the net value; a base of 0 gives 0 %), rounded to cents,
    // which is then applied as above. Returns that percentage.
    Money setDocumentDiscountAmount(std::optional<Money> amount);

    // Recalculates every line, spreads the VAT cents the lines' rounding misses, sets the
    // header totals and writes changed lines.
    void UpdateDetailRecord();
    // The header totals after a change: the whole recalculation, or with
    // `noUpdateDetailRecord` only the sum of the lines as they are.
    void recalcTotals();

    // ---- initialisation and closing
    void formInit(); // FormInit for the session part: state 1 appends the header and recovers lines
    void clearScratch(); // the user's lines (blank ones left), charges, additional data, serial numbers
    void deleteScratch(); // every scratch row of the slot (view close, confirmed close)
    // The confirmed close: scratch rows deleted, then the state's own clean-up (edit copy,
    // prepared header). Returns the clean-up's return value (1 when none was needed).
    int closeDiscarding();
    void closeView();

    // ---- after a successful store
    // What line imports collected for the purchase reminder.
    QString reminderInfo;
    // Runs the follow-up of the stored document `voucherId`: each step whose condition holds,
    // in order, through `actions` (Marks through the server procedure when unset). After
    // the settlement the document's paid total is recalculated from the payments linked to
    // it, and the change due reads that. Returns the steps that ran, by
    // stepName (prints as "print:<kind>").
    QStringList runFollowUp(qint64 voucherId, const FollowUpOpening &opening, const FollowUpActions &actions);

    // The built-in product finder (a read of Products), for swapping back.
    static std::optional<ProductForLine> productFromTable(DocumentSession &s, const QString &typed);
    // The document pricing: the product by code or barcode, its line values (description,
    // VAT state under the header's regime, price of the level in force, catalogue
    // discount, price policies). Without a price level in force (no code chosen yet) the
    // unit price is the product's catalogue price of the document's side.
    static std::optional<ProductForLine> productFromPricing(DocumentSession &s, const QString &typed);
    static std::optional<ProductForLine> productFromPricingById(DocumentSession &s, qint64 productId);

private:
    void fillLine(int row, const ProductForLine &p);
    ProductEntry placeProduct(int row, const ProductForLine &p, bool merge);
    void applyQuantityPolicy(int row, Money quantity);
    void writeLine(int row);
    void recalcLine(int row);
    void recalcDocument(bool reprice);
    void setHeaderTotals(const VoucherTotals &totals);
    SessionLine readLine(const QVariantMap &row) const;

    Database &m_db;
    Session &m_session;
    int m_customerType;
    int m_state;
    QVariantMap m_header;
    QList<QVariantMap> m_codes;
    QVariantMap m_code;
    QVariantMap m_customer;
    QList<SessionLine> m_lines;
    int m_lastDetailRecord = 1;
    int m_linesReloads = 0;
    bool m_pickCancelled = false;
    QString m_refusal;
};

} // namespace kovira::docs
