#pragma once

#include "core/model/grid/GridColumn.h"
#include "core/types/Money.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPair>

#include <functional>

namespace kovira::docs {

class DocumentSession;

// The scratch lines of a document session as the line grid shows them. Edits go to the
// session, which prices the line, writes it and refreshes the totals.
class VoucherLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The visible columns in grid order, then the hidden ones the user may show: the line's
    // own, the lot (with its two buttons), the product's barcode and last purchase price, and
    // the extra stock and price columns filled on demand (setLineQuantities).
    enum Column {
        Code, Description, Measure, Quantity, Price, Discount, NetValue, VatValue, FinalPrice,
        VatState, VatPercentage, DiscountValue, Expenses, Comments, Discount1, ConvertedQ, Lot,
        Barcode, BpUsed, PriceLastBuy, VatExclude,
        Waiting, Blocked, Free, Total, PriceRetail, PriceWholesale, StorageWaiting, StorageTotal, StorageBlocked, StorageFree,
        ColumnCount
    };
    static constexpr int VisibleColumnCount = FinalPrice + 1;
    static constexpr int FirstQuantityColumn = Waiting;

    // What the last edit of a cell did, for the grid's focus.
    enum class EditResult { None, Stored, Refused, Filled, Merged, Cancelled, Deleted };

    explicit VoucherLinesModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void setSession(DocumentSession *session);
    void refresh();
    bool readOnly = false;
    bool priceReadOnly = false;
    bool discountReadOnly = false;
    // "Έκπτ.1 %" takes input only once a discount code unlocked the line columns.
    bool discount1ReadOnly = true;
    // A product already on the document adds to its line instead of filling a new one.
    bool mergeLines = false;
    // The stock warnings of a sales line's quantity (product, header storage, quantity).
    std::function<void(qint64 productId, qint64 storageId, Money quantity)> checkFreeQuantity;
    // A line just filled from a product (typed, scanned or picked): the purchase price warnings.
    std::function<void(int row)> lineFilled;

    // A column as the export and the column chooser know it (field, caption, type).
    static GridColumn gridColumn(int column);
    // A cell in its native type (Money for amounts), for the export.
    QVariant nativeValue(int row, int column) const;
    // The extra stock and price columns, by line id (DocumentSession::lineQuantities); they
    // stay until the session reads its lines again.
    void setLineQuantities(const QHash<qint64, QVariantList> &values);

    // The lists of the lookup columns (id, title): "Μ.Μ." the measures, "Φ.Π.Α." the
    // company's VAT states, "Άρθρο ΦΠΑ" the VAT exclusion articles.
    using Lookup = QList<QPair<qint64, QString>>;
    static bool isLookup(int column) { return column == Measure || column == VatState || column == VatExclude; }
    void setLookup(int column, const Lookup &items);
    const Lookup &lookup(int column) const;
    void setMeasures(const Lookup &measures) { setLookup(Measure, measures); }
    const Lookup &measures() const { return lookup(Measure); }

    // The 1-based position of the first free line (product lines plus one).
    int lastDetailRecord() const;
    EditResult lastEdit() const { return m_lastEdit; }
    void resetLastEdit() { m_lastEdit = EditResult::None; }
    QString lastTyped() const { return m_lastTyped; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // A product chosen by id (a pick list, the user's last product) into a line, with the
    // merge of a repeated product when `merge` is set: Filled, Merged, or None when
    // nothing was placed.
    EditResult enterProductById(int row, qint64 productId, bool merge);

    // The refusal of a numeric cell that holds no number.
    static QString notANumberText();

signals:
    void productNotFound(int row, const QString &typed);
    // A typed value the line does not take; the line is left as it was.
    void refused(int row, const QString &message);
    void linesChanged();

private:
    bool setCode(int row, const QString &text);
    bool setLookupValue(int row, int column, const QVariant &value);
    QString lookupTitle(int column, qint64 id) const;
    void freeQuantityCheck(int row);

    DocumentSession *m_session = nullptr;
    QHash<int, Lookup> m_lookups;
    // Text typed into the code cell of a free line whose pick was cancelled.
    QHash<qint64, QString> m_typedCodes;
    QHash<qint64, QVariantList> m_quantities;
    int m_quantitiesReload = -1; // the session's reload count the quantities belong to
    EditResult m_lastEdit = EditResult::None;
    QString m_lastTyped;
};

} // namespace kovira::docs
