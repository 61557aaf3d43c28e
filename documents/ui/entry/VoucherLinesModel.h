#pragma once

#include <QAbstractTableModel>

namespace kovira::docs {

class DocumentSession;

// The scratch lines of a document session as the line grid shows them. Edits go to the
// session, which prices the line, writes it and refreshes the totals.
class VoucherLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Code, Description, Measure, Quantity, Price, Discount, NetValue, VatValue, FinalPrice, ColumnCount };

    explicit VoucherLinesModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void setSession(DocumentSession *session);
    void refresh();
    bool readOnly = false;
    bool priceReadOnly = false;
    bool discountReadOnly = false;
    // A product already on the document adds to its line instead of filling a new one.
    bool mergeLines = false;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The refusal of a numeric cell that holds no number.
    static QString notANumberText();

signals:
    void productNotFound(int row, const QString &typed);
    // A typed value the line does not take; the line is left as it was.
    void refused(int row, const QString &message);
    void linesChanged();

private:
    DocumentSession *m_session = nullptr;
};

} // namespace kovira::docs
