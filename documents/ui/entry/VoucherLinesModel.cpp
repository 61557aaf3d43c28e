/*
 * Shows the lines of a document session as an editable table and passes cell edits on to that
 * session. For reading, data() formats what nativeValue() returns for the amounts, while
 * nativeValue() in turn asks data() for the measure's title. Typed edits enter through setData(),
 * which hands codes to setCode(), list columns to setLookupValue() and the rest to
 * pricing::columnEdit() before calling the session; enterProductById() places a product without
 * typed text. The lines stay in the session; kept here are the lookup lists, cancelled code texts,
 * extra quantities and the last edit's outcome. Without a session the table has no rows and edits
 * are turned away.
 */
#include "documents/ui/entry/VoucherLinesModel.h"

#include "core/model/session/Session.h"
#include "documents/model/pricing/LineEntryRules.h"
#include "documents/model/session/DocumentSession.h"

#include <QLocale>

#include <iterator>

namespace kovira::docs {

// The typed codes are keyed by line id and belong to the previous session's lines, so they are
// dropped inside the reset. The lookup lists are kept, so they need not be set again for the new
// session.
void VoucherLinesModel::setSession(DocumentSession *session)
{
    beginResetModel();
    m_session = session;
    m_typedCodes.clear();
    endResetModel();
}

// An empty reset is enough because rowCount() and data() read straight from the session. Views
// then ask for everything again, the row count included, but they also lose their current cell and
// selection.
void VoucherLinesModel::refresh()
{
    beginResetModel();
    endResetModel();
}

// A column that is not a lookup is ignored. The column is announced as changed because
// lookupTitle() shows a bare id until the list holding its title arrives.
void VoucherLinesModel::setLookup(int column, const Lookup &items)
{
    if (!isLookup(column))
        return;
    m_lookups.insert(column, items);
    // With no rows the last index would be row -1, which is not a valid index.
    if (rowCount() > 0)
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

// Returns a shared empty list for a column without one, so the result can be iterated without a
// check. A reference to a stored list should not be held across a setLookup() call, which may
// change the hash behind it.
const VoucherLinesModel::Lookup &VoucherLinesModel::lookup(int column) const
{
    static const Lookup none;
    const auto it = m_lookups.constFind(column);
    return it == m_lookups.constEnd() ? none : it.value();
}

QString VoucherLinesModel::lookupTitle(int column, qint64 id) const
{
    for (const auto &item : lookup(column))
        if (item.first == id)
            return item.second;
    // An id absent from the list is shown as its number, so a value that is set never looks like
    // an empty cell.
    return QString::number(id);
}

int VoucherLinesModel::lastDetailRecord() const { return m_session ? m_session->productLineCount() + 1 : 1; }

int VoucherLinesModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gives 0. The count includes free lines as well
    // as product lines, unlike lastDetailRecord().
    return parent.isValid() || !m_session ? 0 : int(m_session->lines().size());
}

int VoucherLinesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

namespace {
// One row of the column table: the field name used outside the grid, the Greek caption as UTF-8
// and the type. In data() the type decides the right alignment of amounts and which column gets a
// check box.
struct ColumnInfo {
    const char *field;
    const char *caption;
    ColumnType type;
};
// In the order of VoucherLinesModel::Column.
constexpr ColumnInfo kColumns[] = {
    {"voucherdetail_productcode", "Κωδικός Είδους", ColumnType::Text},
    {"voucherdetail_productdescription", "Περιγραφή", ColumnType::Text},
    {"voucherdetail_measures_id", "Μ.Μ.", ColumnType::Text},
    {"voucherdetail_quantity", "Ποσότητα", ColumnType::Money},
    {"voucherdetail_productprice", "Τιμή Μονάδος", ColumnType::Money},
    {"voucherdetail_discountpercentage", "Έκπτ.%", ColumnType::Money},
    {"voucherdetail_netvalue", "Καθαρή Αξία", ColumnType::Money},
    {"voucherdetail_vatvalue", "ΦΠΑ", ColumnType::Money},
    {"voucherdetail_finalprice", "Αξία γραμμής", ColumnType::Money},
    {"voucherdetail_vatstate_id", "Φ.Π.Α.", ColumnType::Text},
    {"voucherdetail_vatstate_percentage", "Φ.Π.Α. %", ColumnType::Money},
    {"voucherdetail_discountvalue", "Έκπτ.", ColumnType::Money},
    {"voucherdetail_expenses", "Έξοδα", ColumnType::Money},
    {"voucherdetail_comments", "Σχόλια", ColumnType::Text},
    {"voucherdetail_discountpercentage1", "Έκπτ.1 %", ColumnType::Money},
    {"voucherdetail_convertedq", "Τιμολ.Ποσότητα", ColumnType::Money},
    {"productlot_code", "Παρτίδα", ColumnType::Text},
    {"product_barcode", "Barcode", ColumnType::Text},
    {"voucherdetail_bpused", "Τιμ.Πολιτική", ColumnType::Bool},
    {"product_pricelastbuy", "Τελ. Τιμή Αγοράς", ColumnType::Money},
    {"voucherdetail_vatexclude_id", "Άρθρο ΦΠΑ", ColumnType::Text},
    {"product_waiting", "Αναμενόμενα", ColumnType::Money},
    {"product_blockedquantity", "Δεσμευμένα", ColumnType::Money},
    {"product_freequantity", "Ελεύθερα", ColumnType::Money},
    {"product_totalquantity", "Συνολικά", ColumnType::Money},
    {"product_pricelianikhs", "Τιμή Λιανικής", ColumnType::Money},
    {"product_pricexodrikhs", "Τιμή Χονδρικής", ColumnType::Money},
    {"prodstorage_waiting", "Αναμενόμενα Αποθήκης", ColumnType::Money},
    {"prodstorage_totalquantity", "Συνολικά Αποθήκης", ColumnType::Money},
    {"prodstorage_blockedquantity", "Δεσμευμένα Αποθήκης", ColumnType::Money},
    {"prodstorage_freequantity", "Ελεύθερα Αποθήκης", ColumnType::Money},
};
// Catches a missing or extra row only. Two rows in the wrong order still compile and would put
// captions, fields and types on the wrong columns, so a change to the enum has to be repeated here
// at the same position.
static_assert(std::size(kColumns) == VoucherLinesModel::ColumnCount);
} // namespace

// A column outside the enum gives a default GridColumn. The decimals chosen here match those
// data() uses for its text, so both show StorageTotal with 0 places and the other amounts with 2.
GridColumn VoucherLinesModel::gridColumn(int column)
{
    if (column < 0 || column >= ColumnCount)
        return {};
    GridColumn c(QString::fromLatin1(kColumns[column].field), QString::fromUtf8(kColumns[column].caption), kColumns[column].type);
    // The storage's total is shown as a whole number.
    c.decimals = column == StorageTotal ? 0 : 2;
    return c;
}

QVariant VoucherLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles go to the base class, which numbers the rows from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section >= 0 && section < ColumnCount ? QVariant(QString::fromUtf8(kColumns[section].caption)) : QVariant();
}

// Values are looked up by line id, and each list must follow the enum from FirstQuantityColumn on.
// The session's reload count is stored with them, so nativeValue() can tell when they no longer
// belong to the lines as read.
void VoucherLinesModel::setLineQuantities(const QHash<qint64, QVariantList> &values)
{
    m_quantities = values;
    m_quantitiesReload = m_session ? m_session->linesReloads() : -1;
    if (rowCount() > 0)
        emit dataChanged(index(0, FirstQuantityColumn), index(rowCount() - 1, ColumnCount - 1));
}

// Gives the unformatted value, or an invalid one for a row out of range. A line without a product
// yields its description and nothing else, so a code text kept from a cancelled pick does not come
// out here although data() shows it.
QVariant VoucherLinesModel::nativeValue(int row, int column) const
{
    if (!m_session || row < 0 || row >= m_session->lines().size())
        return {};
    const SessionLine &l = m_session->lines().at(row);
    const VoucherDetailLine &c = l.calc;
    if (!c.hasProduct())
        return column == Description ? QVariant(l.description) : QVariant();
    if (column >= FirstQuantityColumn && column < ColumnCount) {
        // After the session has read its lines again these cells stay empty until
        // setLineQuantities() is called with new values.
        if (m_quantitiesReload != m_session->linesReloads())
            return {};
        // The position in the list is the distance from the first quantity column: Free is two
        // after Waiting, so it reads element 2. An unknown line id or a list that is too short
        // gives an invalid value instead of failing.
        return m_quantities.value(c.VoucherDetail_id).value(column - FirstQuantityColumn);
    }
    switch (column) {
    case Code: return l.productCode;
    case Description: return l.description;
    // Goes through data() to get the title instead of the id. This does not loop, because data()
    // handles Measure itself and calls nativeValue() only from its default branch.
    case Measure: return data(index(row, Measure), Qt::DisplayRole);
    case Quantity: return c.VoucherDetail_Quantity.toVariant();
    case Price: return c.VoucherDetail_ProductPrice.toVariant();
    case Discount: return c.VoucherDetail_DiscountPercentage.toVariant();
    case NetValue: return c.VoucherDetail_NetValue.toVariant();
    case VatValue: return c.VoucherDetail_VatValue.toVariant();
    case FinalPrice: return c.VoucherDetail_FinalPrice.toVariant();
    case Discount1: return c.VoucherDetail_DiscountPercentage1.toVariant();
    case VatPercentage: return c.VoucherDetail_VatState_Percentage.toVariant();
    case DiscountValue: return c.VoucherDetail_DiscountValue.toVariant();
    case Expenses: return c.VoucherDetail_Expenses.toVariant();
    case Lot: return l.lotCode;
    case VatState: return c.VoucherDetail_VatState_id > 0 ? QVariant(lookupTitle(VatState, c.VoucherDetail_VatState_id)) : QVariant();
    case Comments: return l.comments;
    case ConvertedQ: return l.convertedQ.toVariant();
    case Barcode: return l.productBarcode;
    case BpUsed: return l.bpUsed;
    case PriceLastBuy: return l.productPriceLastBuy.toVariant();
    case VatExclude: return l.vatExcludeId > 0 ? QVariant(lookupTitle(VatExclude, l.vatExcludeId)) : QVariant();
    default: return {};
    }
}

QVariant VoucherLinesModel::data(const QModelIndex &index, int role) const
{
    if (!m_session || !index.isValid() || index.row() >= m_session->lines().size())
        return {};
    const SessionLine &l = m_session->lines().at(index.row());
    const VoucherDetailLine &c = l.calc;
    if (index.column() >= ColumnCount)
        return {};
    const ColumnType type = kColumns[index.column()].type;
    if (role == Qt::TextAlignmentRole)
        return type == ColumnType::Money ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    // The check box is the whole display of BpUsed, which is why its text further down is empty.
    // Lines without a product get no box.
    if (role == Qt::CheckStateRole)
        return type == ColumnType::Bool && c.hasProduct() ? QVariant(l.bpUsed ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (!c.hasProduct()) {
        // The text of a cancelled pick answers both the display and the edit role, so reopening
        // the cell starts from what was typed.
        if (index.column() == Code)
            return m_typedCodes.value(c.VoucherDetail_id);
        return index.column() == Description ? QVariant(l.description) : QVariant();
    }
    switch (index.column()) {
    case Code: return l.productCode;
    case Description: return l.description;
    case Measure:
    case VatState:
    case VatExclude: {
        const qint64 id = index.column() == Measure    ? c.VoucherDetail_Measures_id
                        : index.column() == VatState ? c.VoucherDetail_VatState_id
                                                     : l.vatExcludeId;
        if (id <= 0)
            return {};
        // The editor works with the id and the display with the title. setData() compares against
        // the edit role, so an unchanged lookup cell is recognised by its id.
        return role == Qt::EditRole ? QVariant(id) : QVariant(lookupTitle(index.column(), id));
    }
    case Lot: return l.lotCode;
    case Comments: return l.comments;
    case Barcode: return l.productBarcode;
    case BpUsed: return {};
    default: {
        // The remaining columns are amounts. They give the same text for display and editing,
        // which lets setData() recognise an untouched cell by comparing strings.
        const QVariant v = nativeValue(index.row(), index.column());
        if (v.isNull() || !v.isValid())
            return {};
        QString text = Money::fromVariant(v).toString(index.column() == StorageTotal ? 0 : 2);
        // The point is swapped for the locale's sign, so 12.50 reads 12,50 where the locale uses a
        // comma; setData() turns a comma back into a point.
        return text.replace(u'.', QLocale().decimalPoint());
    }
    }
}

// Decides what setData() accepts, since it checks these flags first. The code cell is open on free
// lines too, because that is where a product is entered, while most other inputs wait for a
// product. discountReadOnly locks the line value together with the discount.
Qt::ItemFlags VoucherLinesModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (readOnly || !m_session || !index.isValid())
        return f;
    // The row is not checked here, so the index must belong to the current lines.
    const bool product = m_session->lines().at(index.row()).calc.hasProduct();
    switch (index.column()) {
    case Code: return f | Qt::ItemIsEditable;
    case Description:
    case Measure:
    case Quantity:
    case VatState:
    case Comments:
    case VatExclude: return product ? f | Qt::ItemIsEditable : f;
    case Price: return product && !priceReadOnly ? f | Qt::ItemIsEditable : f;
    case Discount:
    case FinalPrice: return product && !discountReadOnly ? f | Qt::ItemIsEditable : f;
    case Discount1: return discount1ReadOnly ? f : f | Qt::ItemIsEditable;
    // Its editor carries the two buttons; the code itself is never typed.
    case Lot: return product ? f | Qt::ItemIsEditable : f;
    default: return f;
    }
}

QString VoucherLinesModel::notANumberText() { return QString::fromUtf8("Η τιμή που πληκτρολογήσατε δεν είναι αριθμός."); }

// Does nothing when no hook is set or the session's customer type is 2. It reads the quantity from
// the session, so it has to run after the new quantity has been stored.
void VoucherLinesModel::freeQuantityCheck(int row)
{
    if (!checkFreeQuantity || m_session->customerType() == 2)
        return;
    const VoucherDetailLine &c = m_session->lines().at(row).calc;
    if (c.hasProduct())
        checkFreeQuantity(c.VoucherDetail_Product_id, m_session->value(QStringLiteral("voucher_shopstorage_id")).toLongLong(),
                          c.VoucherDetail_Quantity);
}

// Enters, replaces or clears the product of a line from its code text. An empty text deletes a
// product line, and on a free line just forgets the kept text. Otherwise the session looks up the
// code, and m_lastEdit records which outcome it reported.
bool VoucherLinesModel::setCode(int row, const QString &text)
{
    // Id and product state are read before the session is called, because deleting or entering a
    // product changes the lines.
    const qint64 lineId = m_session->lines().at(row).calc.VoucherDetail_id;
    const bool hadProduct = m_session->lines().at(row).calc.hasProduct();
    if (text.isEmpty()) {
        m_typedCodes.remove(lineId);
        m_lastEdit = EditResult::Stored;
        if (hadProduct) {
            // The line goes; the rows below move up.
            beginRemoveRows({}, row, row);
            // rowCount() reads the session directly, so the line has to leave it between the begin
            // and end calls for the view's count to agree.
            m_session->deleteLine(row);
            endRemoveRows();
            m_lastEdit = EditResult::Deleted;
            emit linesChanged();
            return true;
        }
    } else {
        const QString typed = pricing::typedProductCode(text, m_session->session().Dot2Comma == 1);
        // Kept even when the entry is then refused or cancelled, so lastTyped() gives the code as
        // it was looked up, not the raw text.
        m_lastTyped = typed;
        switch (m_session->enterLineProduct(row, typed, mergeLines)) {
        case DocumentSession::ProductEntry::NotFound:
            m_lastEdit = EditResult::Refused;
            emit productNotFound(row, typed);
            emit refused(row, pricing::noProductFoundText());
            return false;
        case DocumentSession::ProductEntry::Refused:
            m_lastEdit = EditResult::Refused;
            emit refused(row, m_session->refusal());
            return false;
        case DocumentSession::ProductEntry::Cancelled:
            // Nothing picked: a free line keeps the typed text, a product line its product.
            m_lastEdit = EditResult::Cancelled;
            if (!hadProduct)
                m_typedCodes.insert(lineId, typed);
            // The cell is repainted although false is returned, so it shows the kept text or the
            // old product code again.
            emit dataChanged(index(row, Code), index(row, Code));
            return false;
        case DocumentSession::ProductEntry::Merged:
            m_lastEdit = EditResult::Merged;
            break;
        case DocumentSession::ProductEntry::Filled:
            m_lastEdit = EditResult::Filled;
            // The kept text is dropped, or it could reappear if this line id were later shown
            // without a product.
            m_typedCodes.remove(lineId);
            freeQuantityCheck(row); // the quantity 1 goes through the quantity rule
            // Runs after the outcome is recorded but before the views are told, so the hook can
            // already read the filled line from the session.
            if (lineFilled)
                lineFilled(row);
            break;
        }
    }
    // A merge changes other rows as well.
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    emit linesChanged();
    return true;
}

// Follows the same path as a typed code but without code lookup or productNotFound. Besides Filled
// and Merged it can return Refused, after emitting the session's message. None means a
// precondition failed, such as a read-only grid or an id of 0, or that the session reported
// another outcome.
VoucherLinesModel::EditResult VoucherLinesModel::enterProductById(int row, qint64 productId, bool merge)
{
    m_lastEdit = EditResult::None;
    if (!m_session || readOnly || row < 0 || row >= rowCount() || productId <= 0)
        return m_lastEdit;
    const qint64 lineId = m_session->lines().at(row).calc.VoucherDetail_id;
    switch (m_session->enterLineProductById(row, productId, merge)) {
    case DocumentSession::ProductEntry::Filled:
        m_lastEdit = EditResult::Filled;
        m_typedCodes.remove(lineId);
        freeQuantityCheck(row);
        if (lineFilled)
            lineFilled(row);
        break;
    case DocumentSession::ProductEntry::Merged: m_lastEdit = EditResult::Merged; break;
    case DocumentSession::ProductEntry::Refused:
        m_lastEdit = EditResult::Refused;
        emit refused(row, m_session->refusal());
        return m_lastEdit;
    default: return m_lastEdit;
    }
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    emit linesChanged();
    return m_lastEdit;
}

// Takes either an id or a title. With the list (1, A) and (2, B), the text b becomes id 2, while 9
// is not in the list and returns false. Such a failure emits no refusal and leaves the last edit
// at None.
bool VoucherLinesModel::setLookupValue(int row, int column, const QVariant &value)
{
    const QString text = value.toString().trimmed();
    if (text.isEmpty() || text == QLatin1String("0")) {
        // An exclusion article may be taken off; a measure or a VAT state stays.
        if (column != VatExclude)
            return true;
        m_session->setLineVatExclude(row, 0);
    } else {
        const Lookup &items = lookup(column);
        bool ok = false;
        // Number first, title second: a text that reads as a number is taken as an id and is not
        // compared with the titles.
        qint64 id = value.toLongLong(&ok);
        if (!ok)
            for (const auto &item : items)
                if (item.second.compare(text, Qt::CaseInsensitive) == 0)
                    id = item.first, ok = true;
        // With no list loaded there is nothing to check against, so a positive id is accepted; a
        // title then still fails because it cannot be turned into an id.
        bool known = items.isEmpty();
        for (const auto &item : items)
            known = known || item.first == id;
        if (!ok || id <= 0 || !known)
            return false;
        if (column == Measure) {
            m_session->setLineMeasure(row, id);
        } else if (column == VatExclude) {
            m_session->setLineVatExclude(row, id);
        } else if (!m_session->setLineVatState(row, id)) {
            return false;
        }
    }
    m_lastEdit = EditResult::Stored;
    if (column == VatState) {
        // The line is calculated again and the totals follow.
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        emit linesChanged();
    } else {
        // A measure or exclusion article repaints its own row and does not emit linesChanged().
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    }
    return true;
}

// Cleans the typed text, lets the pricing rules judge it, then stores the result through the
// setter for that column. The last edit is cleared first, so None afterwards means that nothing
// was stored or refused.
bool VoucherLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_session || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    m_lastEdit = EditResult::None;
    const int row = index.row();
    const QString text = value.toString().trimmed();
    const SessionLine &line = m_session->lines().at(row);

    // Leaving a cell as it was changes nothing (no new pricing, no merge).
    if (line.calc.hasProduct() && text == data(index, Qt::EditRole).toString().trimmed())
        return true;
    // Free lines skip the comparison above, so confirming a kept code text again repeats the
    // lookup after a cancelled pick.
    if (index.column() == Code)
        return setCode(row, text);
    if (index.column() == Lot)
        return false;
    if (isLookup(index.column()))
        return setLookupValue(row, index.column(), value);
    if (index.column() == Comments) {
        // The comment is stored with its outer spaces, although the comparison above ignores them:
        // adding just a trailing space counts as no change.
        m_session->setLineComments(row, value.toString());
        m_lastEdit = EditResult::Stored;
        // The parameter named index hides the member function, hence this->.
        emit dataChanged(this->index(row, Comments), this->index(row, Comments));
        return true;
    }

    pricing::LineColumn column;
    switch (index.column()) {
    case Description: column = pricing::LineColumn::Description; break;
    case Quantity: column = pricing::LineColumn::Quantity; break;
    case Price: column = pricing::LineColumn::Price; break;
    case Discount: column = pricing::LineColumn::Discount; break;
    case FinalPrice: column = pricing::LineColumn::LineValue; break;
    case Discount1: column = pricing::LineColumn::Discount1; break;
    default: return false;
    }
    // Numbers are typed with either decimal sign; anything else is refused rather than
    // read as an empty cell (which would zero a price or a discount).
    const QString number = QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
    // An empty text is not refused here; it goes on to columnEdit(), which decides what clearing
    // that column means. For typed numbers a comma has already become a point, so 12,5 is tested
    // as 12.5.
    if (column != pricing::LineColumn::Description && !text.isEmpty()) {
        bool ok = false;
        (void)Money::fromString(number, &ok);
        if (!ok) {
            m_lastEdit = EditResult::Refused;
            emit refused(row, notANumberText());
            return false;
        }
    }
    // The rules work on a copy of the line's values taken before the edit; the line itself changes
    // only in the session calls below.
    pricing::LineState state;
    state.hasProduct = line.calc.hasProduct();
    state.quantity = line.calc.VoucherDetail_Quantity;
    state.price = line.calc.VoucherDetail_ProductPrice;
    state.discount = line.calc.VoucherDetail_DiscountPercentage;
    state.finalPrice = line.calc.VoucherDetail_FinalPrice;
    state.vatPercentage = line.calc.VoucherDetail_VatState_Percentage;
    const LineCalcSettings calc = m_session->calcSettings();
    pricing::EntrySettings settings;
    settings.VoucherCustomer_Type = calc.VoucherCustomer_Type;
    settings.VoucherCode_OnValidateVatCalculate = calc.VoucherCode_OnValidateVatCalculate;
    const pricing::ColumnOutcome out =
        pricing::columnEdit(column, state, column == pricing::LineColumn::Description ? value.toString() : number, settings);
    // The edit ends here with nothing stored and no signal, and the last edit stays None.
    if (out.cleared)
        return false;
    const Money amount = Money::fromVariant(out.value);
    switch (column) {
    case pricing::LineColumn::Description:
        if (out.value.isValid())
            m_session->setLineDescription(row, out.value.toString());
        break;
    case pricing::LineColumn::Quantity:
        m_session->setLineQuantity(row, amount, out.calculate);
        // Comes after setLineQuantity() because the check reads the quantity back from the
        // session.
        if (out.checkFreeQuantity)
            freeQuantityCheck(row);
        break;
    case pricing::LineColumn::Price: m_session->setLinePrice(row, amount, out.calculate); break;
    case pricing::LineColumn::Discount: m_session->setLineDiscount(row, amount, out.calculate); break;
    case pricing::LineColumn::LineValue: m_session->setLineValue(row, amount); break;
    case pricing::LineColumn::Discount1: {
        // The discount and net values are worked out from the state before the edit. When the rule
        // gives none, the session receives the percentage with an empty optional.
        const std::optional<pricing::Discount1Values> v = pricing::discount1Values(state, amount, settings);
        m_session->setLineDiscount1(row, amount, v ? std::optional<std::pair<Money, Money>>({v->discountValue, v->netValue}) : std::nullopt);
        break;
    }
    default: return false;
    }
    m_lastEdit = EditResult::Stored;
    // The whole row is announced, since one amount can change the others on the line, and
    // linesChanged() then lets listeners follow.
    emit dataChanged(this->index(row, 0), this->index(row, ColumnCount - 1));
    emit linesChanged();
    return true;
}

} // namespace kovira::docs
