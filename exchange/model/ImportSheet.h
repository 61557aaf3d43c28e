#pragma once

// The sheet an import runs on: the texts and background colours of a SheetModel, which a
// window shows and the engine reads and writes headless. Row 0 is the header row.

#include "core/model/sheet/SheetModel.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace kovira::exchange {

// The colours of the import protocol (0x00BBGGRR).
inline constexpr quint32 Red = 255;
inline constexpr quint32 LightBlue = 15780518;
inline constexpr quint32 Teal = 8421376;
inline constexpr quint32 Green = 32768;

class ImportSheet : public QObject {
    Q_OBJECT
public:
    explicit ImportSheet(QObject *parent = nullptr);
    ~ImportSheet() override;

    // The file's first sheet, texts and solid backgrounds; false with a Greek message and
    // the sheet left as it was.
    bool load(const QString &path, QString *error = nullptr);
    // The cells row by row (row 0 the header).
    void setRows(const QList<QStringList> &rows);
    // Every cell and colour gone.
    void clear();
    // As .xlsx with the backgrounds; false with a Greek message (an existing file is kept).
    bool save(const QString &path, QString *error = nullptr) const;

    SheetModel *model() const { return m_model.get(); }

    // The rows and columns up to the last one holding a text.
    int usedRows() const;
    int usedColumns() const;
    QString text(int row, int column) const;
    void setText(int row, int column, const QString &text);
    quint32 backColor(int row, int column) const;
    void setBackColor(int row, int column, quint32 color);
    // Red with the reason it is red (shown over the cell); the reason goes with the colour.
    void markRed(int row, int column, const QString &reason);
    QString reason(int row, int column) const;
    // The reasons of the red cells, "B3: …", in row order (at most `limit`).
    QStringList reasons(int limit) const;
    // The block from (fromCol, fromRow) to (toCol, toRow), bounds included, repainted once.
    void colorRange(int fromCol, int fromRow, int toCol, int toRow, quint32 color);
    void clearColors();
    // Whether any cell of the used block is red (the hold).
    bool hasRed() const;
    // The last column whose row-1 text begins with "QUERY=" or "ERROR=", else the first
    // column after the used ones: an earlier run's result cells stay out of the data.
    int resultColumn() const;
    // The column whose header equals name (any case), or -1.
    int headerColumn(const QString &name) const;

Q_SIGNALS:
    // The model was replaced (a load, or the sheet grew wider): views take the new one.
    void modelReplaced(kovira::SheetModel *model);

private:
    void rebuild(const QList<QStringList> &rows, int columns);
    void ensureColumns(int columns);

    std::unique_ptr<SheetModel> m_model;
    QHash<QPoint, QString> m_reasons; // (column, row)
};

} // namespace kovira::exchange
