#include "documents/ui/entry/VoucherLinesModel.h"

#include "core/Session.h"
#include "documents/model/pricing/LineEntryRules.h"
#include "documents/model/session/DocumentSession.h"

namespace kovira::docs {

void VoucherLinesModel::setSession(DocumentSession *session)
{
    beginResetModel();
    m_session = session;
    endResetModel();
}

void VoucherLinesModel::refresh()
{
    beginResetModel();
    endResetModel();
}

int VoucherLinesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_session ? 0 : int(m_session->lines().size());
}

int VoucherLinesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant VoucherLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const captions[] = {"Κωδικός Είδους", "Περιγραφή", "Μ.Μ.", "Ποσότητα", "Τιμή Μονάδος",
                                           "Έκπτ.%", "Καθαρή Αξία", "ΦΠΑ", "Αξία γραμμής"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(captions[section]) : QVariant();
}

QVariant VoucherLinesModel::data(const QModelIndex &index, int role) const
{
    if (!m_session || !index.isValid() || index.row() >= m_session->lines().size())
        return {};
    const SessionLine &l = m_session->lines().at(index.row());
    const VoucherDetailLine &c = l.calc;
    if (role == Qt::TextAlignmentRole)
        return index.column() >= Quantity ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (!c.hasProduct())
        return index.column() == Description ? QVariant(l.description) : QVariant();
    switch (index.column()) {
    case Code: return l.productCode;
    case Description: return l.description;
    case Measure: return c.VoucherDetail_Measures_id > 0 ? QVariant(c.VoucherDetail_Measures_id) : QVariant();
    case Quantity: return c.VoucherDetail_Quantity.toString(2);
    case Price: return c.VoucherDetail_ProductPrice.toString(2);
    case Discount: return c.VoucherDetail_DiscountPercentage.toString(2);
    case NetValue: return c.VoucherDetail_NetValue.toString(2);
    case VatValue: return c.VoucherDetail_VatValue.toString(2);
    case FinalPrice: return c.VoucherDetail_FinalPrice.toString(2);
    default: return {};
    }
}

Qt::ItemFlags VoucherLinesModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (readOnly || !m_session || !index.isValid())
        return f;
    const bool product = m_session->lines().at(index.row()).calc.hasProduct();
    switch (index.column()) {
    case Code: return f | Qt::ItemIsEditable;
    case Description:
    case Quantity: return product ? f | Qt::ItemIsEditable : f;
    case Price: return product && !priceReadOnly ? f | Qt::ItemIsEditable : f;
    case Discount:
    case FinalPrice: return product && !discountReadOnly ? f | Qt::ItemIsEditable : f;
    default: return f;
    }
}

QString VoucherLinesModel::notANumberText() { return QString::fromUtf8("Η τιμή που πληκτρολογήσατε δεν είναι αριθμός."); }

bool VoucherLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_session || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const QString text = value.toString().trimmed();
    const SessionLine &line = m_session->lines().at(row);

    if (index.column() == Code) {
        if (text.isEmpty()) {
            m_session->clearLine(row);
        } else {
            const QString typed = pricing::typedProductCode(text, m_session->session().Dot2Comma == 1);
            if (m_session->enterLineProduct(row, typed, mergeLines) == DocumentSession::ProductEntry::NotFound) {
                emit productNotFound(row, typed);
                emit refused(row, pricing::noProductFoundText());
                return false;
            }
        }
        // A merge changes other rows as well.
        emit dataChanged(this->index(0, 0), this->index(rowCount() - 1, ColumnCount - 1));
        emit linesChanged();
        return true;
    }

    pricing::LineColumn column;
    switch (index.column()) {
    case Description: column = pricing::LineColumn::Description; break;
    case Quantity: column = pricing::LineColumn::Quantity; break;
    case Price: column = pricing::LineColumn::Price; break;
    case Discount: column = pricing::LineColumn::Discount; break;
    case FinalPrice: column = pricing::LineColumn::LineValue; break;
    default: return false;
    }
    // Numbers are typed with either decimal sign; anything else is refused rather than
    // read as an empty cell (which would zero a price or a discount).
    const QString number = QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
    if (column != pricing::LineColumn::Description && !text.isEmpty()) {
        bool ok = false;
        (void)Money::fromString(number, &ok);
        if (!ok) {
            emit refused(row, notANumberText());
            return false;
        }
    }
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
    if (out.cleared)
        return false;
    const Money amount = Money::fromVariant(out.value);
    switch (column) {
    case pricing::LineColumn::Description:
        if (out.value.isValid())
            m_session->setLineDescription(row, out.value.toString());
        break;
    case pricing::LineColumn::Quantity: m_session->setLineQuantity(row, amount, out.calculate); break;
    case pricing::LineColumn::Price: m_session->setLinePrice(row, amount, out.calculate); break;
    case pricing::LineColumn::Discount: m_session->setLineDiscount(row, amount, out.calculate); break;
    case pricing::LineColumn::LineValue: m_session->setLineValue(row, amount); break;
    default: return false;
    }
    emit dataChanged(this->index(row, 0), this->index(row, ColumnCount - 1));
    emit linesChanged();
    return true;
}

} // namespace kovira::docs
