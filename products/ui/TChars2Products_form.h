#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "products/model/VariantSeries.h"

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;
class Session;

// "Διαχείριση Σειρών Προϊόντων": the children of a parent product, one per ticked colour
// and size value.
class TChars2Products_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TChars2Products_form(QWidget *parent = nullptr);
    TChars2Products_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TChars2Products_form() override;

    products::VariantSeries &series() { return *m_series; }
    // The parent pick (the main window's parent-products list unless replaced).
    std::function<qint64(const QString &text)> parentProductsDialog;
    // Opens the product card of a row of the results (the main window's opener).
    std::function<void(qint64 productId)> openProduct;

    QListWidget *newProductsList() const { return m_preview; }
    DataGrid *resultsGrid() const { return m_results; }

public slots:
    void chooseParent(const QString &text);
    void projectionClick();
    void store_btnClick();
    void Delete_btnClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void fillCharLists();
    void showValues(int list);
    void takeTicks(int list);
    void showSeries();

    Database &m_db;
    Session &m_session;
    std::unique_ptr<products::VariantSeries> m_series;
    QTabWidget *m_tabs = nullptr;
    QLineEdit *m_code = nullptr, *m_name = nullptr;
    QGroupBox *m_charsGroup = nullptr, *m_projectionGroup = nullptr;
    QComboBox *m_char1 = nullptr, *m_char2 = nullptr;
    QTableWidget *m_values1 = nullptr, *m_values2 = nullptr;
    QListWidget *m_preview = nullptr;
    QLabel *m_newCount = nullptr, *m_createdCount = nullptr, *m_deletedCount = nullptr;
    QProgressBar *m_progress = nullptr;
    GridTableModel *m_resultsModel = nullptr;
    DataGrid *m_results = nullptr;
    bool m_filling = false;
};

} // namespace kovira
