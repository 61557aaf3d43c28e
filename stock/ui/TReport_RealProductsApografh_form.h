#pragma once

// The stock-count check: prepare a count of one storage, count by scan, typed quantity and
// a user's barcode list, compare, and correct the storage to the counted quantities.
#include "core/ui/frame/ModuleForm.h"
#include "stock/model/StockCount.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kovira {

class DataGrid;
class GridTableModel;
class Session;

class TReport_RealProductsApografh_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TReport_RealProductsApografh_form(QWidget *parent = nullptr);
    TReport_RealProductsApografh_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TReport_RealProductsApografh_form() override;

    stock::StockCount *countModel() const { return m_count.get(); }
    DataGrid *grid() const { return m_grid; }
    // The lookup of a typed or scanned text (the main window's product lookup).
    std::function<int(const QString &)> pickProduct;
    // "Προβολή" with the answer of its question: true a new count, false a reload.
    void refresh(bool newCount);
    void codeEntered();
    void importFromBarcodes();
    void restrictToSelected();
    void quantityCheck();
    // The correction after its question was answered "ΝΑΙ".
    void correct();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void loadLists();
    void reopen();
    void repaintRow(qint64 productId);
    void storePending();
    qint64 storage() const;
    void setFound(bool found);
    void tell(const QString &text);

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    std::unique_ptr<stock::StockCount> m_count;
    GridTableModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    QComboBox *m_storage = nullptr, *m_supplier = nullptr, *m_manufacturer = nullptr, *m_type = nullptr, *m_users = nullptr;
    QListWidget *m_categories = nullptr;
    QCheckBox *m_notZero = nullptr, *m_autoRefresh = nullptr;
    QLineEdit *m_code = nullptr;
    QDateEdit *m_date = nullptr;
    QPushButton *m_correct = nullptr, *m_check = nullptr, *m_export = nullptr, *m_print = nullptr, *m_design = nullptr, *m_import = nullptr;
    bool m_open = false;     // a count grid is open
    bool m_byCheck = false;  // rows fetched ordered by the outcome since the first check
    bool m_layoutRestored = false;
};

} // namespace kovira
