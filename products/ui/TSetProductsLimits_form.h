#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "products/model/ProductLimitsTool.h"

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;
class Session;

// " Μαζική Καταχώρηση Ορίων": the products of the criteria with their limits per storage,
// and one limit written to all of them.
class TSetProductsLimits_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TSetProductsLimits_form(QWidget *parent = nullptr);
    TSetProductsLimits_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TSetProductsLimits_form() override;

    products::ProductLimitsTool &tool() { return *m_tool; }
    DataGrid *resultsGrid() const { return m_grid; }
    std::function<void(qint64 productId)> openProduct;

public slots:
    void ProjectionClick();
    void ClearClick();
    void RestrictClick();
    void StoreLimitsClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void fillLists();
    products::LimitsCriteria criteria() const;
    void run(const products::LimitsCriteria &criteria, bool first);
    void showRows(const ResultSet &rows);
    void actionChanged(int index);
    // The result grid's layout in the user's layout file; only a grid with columns is
    // stored, so a window closed before its first search keeps the stored layout.
    void storeLayout();
    void restoreLayout();

    Database &m_db;
    Session &m_session;
    std::unique_ptr<products::ProductLimitsTool> m_tool;
    products::LimitsCriteria m_last;
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_code = nullptr, *m_description = nullptr, *m_security = nullptr, *m_order = nullptr;
    QComboBox *m_category = nullptr, *m_supplier = nullptr, *m_manufacturer = nullptr, *m_type = nullptr, *m_model = nullptr;
    QComboBox *m_todo = nullptr, *m_storage = nullptr;
    QDateEdit *m_date1 = nullptr, *m_date2 = nullptr;
    QCheckBox *m_onlyLimits = nullptr;
    QLabel *m_count = nullptr, *m_securityLabel = nullptr, *m_orderLabel = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_storeLimits = nullptr, *m_stop = nullptr, *m_customize = nullptr;
    GridTableModel *m_model_ = nullptr;
    DataGrid *m_grid = nullptr;
    bool m_stopAsked = false;
};

} // namespace kovira
