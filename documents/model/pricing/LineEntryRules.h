#pragma once

// The rules of the line grid's editable columns, without widgets or database: what a
// typed value becomes, whether the line is recalculated (forward or backward) and which
// follow-up runs; the merge of a repeated product into an existing line; the focus rule;
// the checks on entering the grid; and the typed product code. The grid and the session
// apply the outcome.

#include "core/types/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace kovira::docs::pricing {

enum class LineColumn { Quantity, Price, Discount, LineValue, Discount1, Measure, Description, NetValue };

// The line as the rules read it.
struct LineState {
    bool hasProduct = false;        // voucherdetail_product_id not null
    Money quantity;
    Money price;
    Money discount;                 // first discount %
    Money finalPrice;               // line value
    Money vatPercentage;
};

struct EntrySettings {
    int VoucherCustomer_Type = 1;                    // 1 sales, 2 purchases
    bool VoucherCode_OnValidateVatCalculate = false; // the calculate-on-validation flag
};

struct ColumnOutcome {
    bool cleared = false;        // a line without product: the cell is emptied, nothing else happens
    QVariant value;              // the value stored in the column (and shown)
    bool setProductBP = false;   // run the policy lookup (quantity)
    bool calculate = false;      // CalcRow
    bool backward = false;       // voucherdetail_calcFrom := 1 (else null)
    bool checkFreeQuantity = false;
    bool importValuesCheck = false;
};

// `text` is what the user typed (empty for an empty cell).
ColumnOutcome columnEdit(LineColumn column, const LineState &line, const QString &text, const EntrySettings &settings);

// "Έκπτ.1 %": the discount value and net value it sets directly (nullopt: only stored).
struct Discount1Values {
    Money discountValue;
    Money netValue;
};
std::optional<Discount1Values> discount1Values(const LineState &line, Money d1, const EntrySettings &settings);

// A typed product code: "." becomes "," when the session's Dot2Comma is set.
QString typedProductCode(const QString &text, bool dot2Comma);
// The refusal of a code that finds nothing.
QString noProductFoundText();
// A product whose VAT category has no rate in the document's VAT class.
QString noVatRateText(const QString &product);

// The merge of a repeated product: the 0-based row that already holds it among the
// product lines (rows 0 .. lastDetailRecord - 2), or nullopt (merge off, no product line,
// not found). The caller adds 1 to every line of the user holding the product.
std::optional<int> mergeRow(const QList<qint64> &rowProductIds, int lastDetailRecord, qint64 productId, bool mergeOn);
// `MergeSameProductLines` (or the form's check box) as stored: "1" is on.
bool mergeSetting(const QVariant &value);

// The focus rule: a row below the first free line moves to it (both 1-based).
int focusedRow(int newRow, int lastDetailRecord);

// The Enter key in the line grid. With "Αλλαγή Γραμμής" on, Enter goes to the next line;
// otherwise to the next cell of the line that takes input, and past the last one to the
// first cell of the next line. `editable(column)` tells whether a cell of the current line
// takes input; columns are the grid's visible columns in order. The focus rule then
// applies to the row reached.
struct GridCell {
    int row = 0;
    int column = 0;
    bool operator==(const GridCell &o) const { return row == o.row && column == o.column; }
};
GridCell nextCellOnEnter(GridCell from, int columnCount, bool goToNextLine, const std::function<bool(int column)> &editable);
// The user parameter `GoToNextLineOnEnter` (the default of "Αλλαγή Γραμμής"): "1" is on.
bool goToNextLineSetting(const QVariant &value);

// Entering the grid: the messages, in order, for a missing storage and VAT regime.
QStringList gridEnterMessages(bool storageEmpty, bool vatRegimeEmpty);

} // namespace kovira::docs::pricing
