#pragma once

// The grids of the product card's child lists: stock per storage, limits per storage,
// components and related products, each reread for the shown product and written row by
// row through products::ProductChildLists.
#include "products/model/ProductChildLists.h"

#include <QObject>

#include <functional>

class QComboBox;
class QPushButton;
class QWidget;

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;

class ProductListPages : public QObject {
    Q_OBJECT
public:
    ProductListPages(Database &db, qint64 companyId, qint64 userId, bool dot2Comma, QObject *parent = nullptr);

    // The pick of a product by typed text (ProductsDialog): its id, 0 for none.
    std::function<qint64(const QString &text)> productsDialog;

    QWidget *stockGroup();
    QWidget *limitsGroup();
    QWidget *elementsGroup();
    QWidget *similarsPage();

    void setProduct(qint64 productId);
    products::ProductChildLists &lists() { return m_lists; }
    DataGrid *stockGrid() const { return m_stockGrid; }
    DataGrid *limitsGrid() const { return m_limitsGrid; }
    DataGrid *elementsGrid() const { return m_elementsGrid; }
    DataGrid *similarsGrid() const { return m_similarsGrid; }

    void newLimit();
    void deleteLimit();
    void newElement();
    void deleteElement();
    void newSimilar();
    void deleteSimilar();

private:
    void reloadStock();
    void reloadLimits();
    void reloadElements();
    void reloadSimilars();
    void similarFocused();
    static void fill(GridTableModel *model, const ResultSet &rows, bool *filling);

    Database &m_db;
    qint64 m_company;
    bool m_dot2Comma;
    products::ProductChildLists m_lists;
    ResultSet m_limitRows, m_elementRows, m_similarRows;
    GridTableModel *m_stock = nullptr, *m_limits = nullptr, *m_elements = nullptr, *m_similars = nullptr;
    DataGrid *m_stockGrid = nullptr, *m_limitsGrid = nullptr, *m_elementsGrid = nullptr, *m_similarsGrid = nullptr;
    QComboBox *m_limitStorage = nullptr;
    QPushButton *m_similarDelete = nullptr;
    bool m_filling = false;
};

} // namespace kovira
