#pragma once

#include "products/model/ProductLots.h"

#include <QDialog>

class QPushButton;

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;
class Session;

// " Επιλογή παρτίδας προϊόντος": a document line picks one batch of its product, seeing
// each batch's remaining quantity in the document's storage and, for the focused batch,
// its quantities in every storage the user may see.
class TProductsLots_Select_form : public QDialog {
    Q_OBJECT
public:
    explicit TProductsLots_Select_form(QWidget *parent = nullptr);
    TProductsLots_Select_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TProductsLots_Select_form() override;

    // The shared product and pick (they outlive the dialog).
    static void Set_Product_id(qint64 id) { products::LotPick::Set_Product_id(id); }
    static qint64 Get_Product_id() { return products::LotPick::Get_Product_id(); }
    static void Set_ProductLot_id(qint64 id) { products::LotPick::Set_ProductLot_id(id); }
    static qint64 Get_ProductLot_id() { return products::LotPick::Get_ProductLot_id(); }

    // Opens the lists of Get_Product_id with the totals in `storageId`; the number of batches.
    int openLists(qint64 storageId);
    // 1 a batch was picked, 2 closed without a pick.
    int ShowMyModal();

    DataGrid *lotsGrid() const { return m_lotsGrid; }
    DataGrid *quantitiesGrid() const { return m_detailGrid; }
    const products::LotPickLists &lists() const { return m_lists; }

public slots:
    void insertClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void showDetail();

    Database &m_db;
    Session &m_session;
    products::LotPickLists m_lists;
    GridTableModel *m_lots = nullptr, *m_detail = nullptr;
    DataGrid *m_lotsGrid = nullptr, *m_detailGrid = nullptr;
};

} // namespace kovira
