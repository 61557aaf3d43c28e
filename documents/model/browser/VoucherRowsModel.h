#pragma once

// The browser's result rows as a grid model: its columns with their captions and sums,
// the state's colours on a row and a struck-out font for a cancelled document, and each
// row's whole record for the actions.
#include "core/model/grid/GridModel.h"
#include "database/Procedure.h"
#include "documents/model/browser/VoucherBrowser.h"

namespace kovira::docs::browser {

// The grid's columns: the ones shown first, then those the column chooser offers.
QList<GridColumn> browserColumns();
// The columns the footer sums: each document adds its values signed by its kind (a credit
// note takes away), a cancelled document adds nothing.
QStringList summedColumns();
// The internal columns, never shown nor offered.
QStringList internalColumns();

// The order board's level of a document (0, 1, 2) as the browser's column shows it.
QString orderLevelText(const QVariant &level);

// A Delphi colour number (0x00BBGGRR) as a colour.
QColor delphiColor(qint64 value);

class VoucherRowsModel : public GridTableModel {
    Q_OBJECT
public:
    explicit VoucherRowsModel(QObject *parent = nullptr);

    void setResult(const ResultSet &rows);
    QVariantMap record(int row) const;
    Row rowAt(int row) const { return rowFromRecord(record(row)); }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant summand(int row, int column) const override;

private:
    struct Look {
        QString background, foreground;
        bool cancelled = false;
        int sign = 1;
    };
    ResultSet m_result;
    QList<Look> m_looks;
};

// The side's document types the user may see (barred ones left out, a shortcut needed),
// in the types' order: id and description.
QList<QPair<qint64, QString>> sideTypes(Database &db, qint64 company, qint64 user, int side);
// The storages of the shops the user may see, by title.
QList<QPair<QVariant, QString>> visibleStorages(Database &db, qint64 company, const QString &visibleShops);
QList<QPair<QVariant, QString>> statuses(Database &db);
QList<QPair<QVariant, QString>> states(Database &db);
QList<QPair<QVariant, QString>> insurers(Database &db);

} // namespace kovira::docs::browser
