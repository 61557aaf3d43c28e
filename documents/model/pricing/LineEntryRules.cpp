/*
 * Turns what is typed into a line cell into the value to store and the follow-ups to run, without
 * touching a grid or database. `columnEdit` parses the text, brings it into range for its column
 * and sets flags that the caller acts on. `discount1Values` works out the amounts for the further
 * discount, which `columnEdit` merely passes on. The other functions settle row merging, focus,
 * Enter movement and message texts. No state is kept between calls.
 */
#include "documents/model/pricing/LineEntryRules.h"
#include "core/model/session/Session.h"

#include "documents/procedures/calc/LineCalc.h"

namespace kovira::docs::pricing {

namespace {

// A typed number; nullopt for an empty or unreadable cell.
std::optional<Money> typedNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const Money m = Money::fromString(t, &ok);
    // Nullopt leaves the fallback to the column: a quantity keeps its old value, a price becomes
    // zero.
    return ok ? std::optional<Money>(m) : std::nullopt;
}

// False just for purchases with the calculate-on-validation flag on; a typed line value does not
// ask this and calculates regardless.
bool recalcAfterEdit(const EntrySettings &s) { return s.VoucherCustomer_Type != 2 || !s.VoucherCode_OnValidateVatCalculate; }

} // namespace

ColumnOutcome columnEdit(LineColumn column, const LineState &line, const QString &text, const EntrySettings &settings)
{
    ColumnOutcome out;
    // `Discount1` passes even without a product, since its case stores the number and triggers no
    // calculation.
    if (!line.hasProduct && column != LineColumn::Discount1) {
        out.cleared = true;
        return out;
    }
    const std::optional<Money> typed = typedNumber(text);
    const bool sales = settings.VoucherCustomer_Type != 2;
    switch (column) {
    case LineColumn::Quantity: {
        Money q = typed.value_or(line.quantity);
        // Zero and negative quantities are refused by restoring the old one, yet the policy lookup
        // is still requested.
        if (!q.isPositive())
            q = line.quantity;
        out.value = q.toVariant();
        out.setProductBP = true;
        out.calculate = recalcAfterEdit(settings);
        out.checkFreeQuantity = sales;
        break;
    }
    case LineColumn::Price:
        out.value = typed.value_or(Money()).toVariant();
        out.calculate = recalcAfterEdit(settings);
        out.importValuesCheck = !sales;
        break;
    case LineColumn::Discount: {
        Money d = typed.value_or(Money());
        // Out of range means no discount, not the nearest limit: 120 gives 0, not 100.
        if (d > Money(100) || d.isNegative())
            d = Money();
        out.value = d.toVariant();
        out.calculate = recalcAfterEdit(settings);
        break;
    }
    case LineColumn::LineValue: {
        Money v = typed.value_or(line.finalPrice);
        if (v > line.finalPrice)
            v = line.finalPrice;
        // Net lines take the typed amount as net and store it with its VAT.
        if (!(sales && settings.VoucherCode_OnValidateVatCalculate))
            v = RoundValue(v * (Money(1) + line.vatPercentage / Money(100)), -2);
        out.value = v.toVariant();
        out.calculate = true;
        out.backward = true;
        break;
    }
    case LineColumn::Discount1:
        out.value = typed.value_or(Money()).toVariant();
        break;
    case LineColumn::Measure:
    case LineColumn::Description:
        if (!text.isEmpty())
            out.value = text; // empty: the column keeps its value
        break;
    case LineColumn::NetValue:
        break;
    }
    return out;
}

std::optional<Discount1Values> discount1Values(const LineState &line, Money d1, const EntrySettings &settings)
{
    const bool sales = settings.VoucherCustomer_Type != 2;
    const Money gross = line.quantity * line.price;
    if (settings.VoucherCode_OnValidateVatCalculate) {
        if (!sales)
            return std::nullopt;
        // The price includes VAT here, so it is taken out before the discount: gross 124 at 24%
        // gives net 100, and a 10% discount leaves 10 and 90. Four decimals are kept until the
        // final rounding.
        const Money net = mulDivRound(gross, Money(100), Money(100) + line.vatPercentage, 4);
        const Money dv = mulDivRound(line.discount, net, Money(100), 2);
        return Discount1Values{dv, RoundValue(net, -2) - dv};
    }
    const Money e = mulDivRound(line.discount, gross, Money(100), 2);
    // The second discount applies to what the first leaves: on gross 100 with 10% and 5%, e = 10,
    // f = 4.5, so the discount is 14.5 and the net 85.5.
    const Money f = mulDivRound(d1, gross - e, Money(100), 2);
    return Discount1Values{e + f, gross - (e + f)};
}

QString typedProductCode(const QString &text, bool dot2Comma)
{
    QString t = text;
    if (dot2Comma)
        t.replace(u'.', u',');
    return t;
}

QString noProductFoundText() { return QString::fromUtf8("Δεν βρέθηκαν προϊόντα με αυτά τα στοιχεία."); }

QString noVatRateText(const QString &product)
{
    return QString::fromUtf8("Το είδος «%1» δεν καταχωρήθηκε: η κατηγορία ΦΠΑ της κατηγορίας του δεν έχει συντελεστή στην κλάση ΦΠΑ"
                             " του παραστατικού.\rΣυμπληρώστε τον στις Κλάσεις Φ.Π.Α. ή αλλάξτε την κατηγορία του είδους.")
        .arg(product);
}

std::optional<int> mergeRow(const QList<qint64> &rowProductIds, int lastDetailRecord, qint64 productId, bool mergeOn)
{
    if (!mergeOn || lastDetailRecord < 2 || productId <= 0)
        return std::nullopt;
    // `lastDetailRecord` is the 1-based first free line, so 4 means product rows 0 to 2. The list
    // size caps it too, keeping `at` within bounds when fewer ids are passed.
    const int last = std::min<int>(lastDetailRecord - 2, int(rowProductIds.size()) - 1);
    for (int row = 0; row <= last; ++row)
        if (rowProductIds.at(row) == productId)
            return row;
    return std::nullopt;
}

bool mergeSetting(const QVariant &value) { return switchIsOn(value.toString()); }

int focusedRow(int newRow, int lastDetailRecord) { return newRow > lastDetailRecord ? lastDetailRecord : newRow; }

GridCell nextCellOnEnter(GridCell from, int columnCount, bool goToNextLine, const std::function<bool(int column)> &editable)
{
    // Without an `editable` callback every column counts as taking input.
    if (!goToNextLine)
        for (int c = from.column + 1; c < columnCount; ++c)
            if (!editable || editable(c))
                return GridCell{from.row, c};
    return GridCell{from.row + 1, 0};
}

bool goToNextLineSetting(const QVariant &value) { return switchIsOn(value.toString()); }

QStringList gridEnterMessages(bool storageEmpty, bool vatRegimeEmpty)
{
    QStringList out;
    if (storageEmpty)
        out << QString::fromUtf8("Πρέπει να συμπληρωθεί Αποθηκευτικός χώρος.");
    if (vatRegimeEmpty)
        out << QString::fromUtf8("Συμπληρώστε το καθεστώς Φ.Π.Α");
    return out;
}

} // namespace kovira::docs::pricing
