#include "documents/ui/entry/VoucherLinesModel.h"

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

bool VoucherLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_session || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int row = index.row();
    const QString text = value.toString().trimmed();
    bool ok = true;
    const Money number = Money::fromString(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    switch (index.column()) {
    case Code:
        if (text.isEmpty()) {
            m_session->clearLine(row);
        } else if (!m_session->setLineProduct(row, text)) {
            emit productNotFound(row, text);
            return false;
        }
        break;
    case Description: m_session->setLineDescription(row, value.toString()); break;
    case Quantity:
        if (!ok)
            return false;
        m_session->setLineQuantity(row, number);
        break;
    case Price:
        if (!ok)
            return false;
        m_session->setLinePrice(row, number);
        break;
    case Discount:
        if (!ok)
            return false;
        m_session->setLineDiscount(row, number);
        break;
    case FinalPrice:
        if (!ok)
            return false;
        m_session->setLineValue(row, number);
        break;
    default: return false;
    }
    emit dataChanged(this->index(row, 0), this->index(row, ColumnCount - 1));
    emit linesChanged();
    return true;
}

} // namespace kovira::docs
