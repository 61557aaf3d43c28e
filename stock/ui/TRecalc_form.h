#pragma once

// The recalculation window: the company's balances rebuilt from the movements, the records
// flagged for recalculation computed again one at a time with a progress bar, the
// clean-ups of left-over rows, the fiscal years and their locks, the monthly stock
// valuation with its prices, the cost of the sales documents and the stored grid layouts.
#include "core/ui/frame/ModuleForm.h"
#include "database/Procedure.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace kovira {

class Database;
class Session;

class TRecalc_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TRecalc_form(QWidget *parent = nullptr);
    TRecalc_form(Database &db, const Session &session, QWidget *parent = nullptr);

    QPushButton *productsButton() const { return m_products; }
    QPushButton *customersButton() const { return m_customers; }
    QProgressBar *productsBar() const { return m_productsBar; }
    QProgressBar *customersBar() const { return m_customersBar; }
    QTabWidget *pages() const { return m_pages; }
    QTableWidget *yearsGrid() const { return m_years; }
    QTableWidget *monthsGrid() const { return m_months; }
    QSpinBox *valuationYear() const { return m_valuationYear; }
    QLabel *progressLabel() const { return m_progressLabel; }
    // Messages and questions (the platform's message box unless a test replaces them).
    std::function<void(const QString &text)> tell;
    std::function<bool(const QString &text)> ask;
    // How old a working copy or a slot's scratch lines must be before a clean-up takes them.
    int staleMinutes = 24 * 60;

public Q_SLOTS:
    void Recalc_productsClick();
    void Recalc_CustomersClick();
    void Valuation_btnClick();
    void ValuationValues_btnClick();
    void deleteallClick();
    void CreateFiscalPeriods_btnClick();
    void deleteGRD_btnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // One per-record run: the ids flagged, each through its two procedures.
    struct Run {
        const char *table, *idColumn, *companyColumn, *flagColumn, *recalc, *balances, *idParam, *caption;
        QPushButton *button;
        QProgressBar *bar;
    };
    void runFlagged(const Run &run);
    void showCounts();
    Run productsRun() const;
    Run customersRun() const;
    // A single call: the form disabled, the procedure run, its log row, the message.
    void runSingle(const QString &procedure, const QString &logName, const Params &extra,
                   const std::function<QString(const ProcResult &)> &done = {});
    bool holdsRecalcRight();
    void loadYears();
    void loadMonths();
    QString priceKinds() const;
    bool checkSelection();
    QWidget *calculationsPage();
    QWidget *yearsPage();
    QWidget *valuationPage();

    Database &m_db;
    const Session &m_session;
    QTabWidget *m_pages = nullptr;
    QPushButton *m_products = nullptr, *m_customers = nullptr;
    QProgressBar *m_productsBar = nullptr, *m_customersBar = nullptr;
    QComboBox *m_costYears = nullptr, *m_netCostYears = nullptr;
    QTableWidget *m_years = nullptr, *m_months = nullptr;
    QSpinBox *m_valuationYear = nullptr;
    QCheckBox *m_kinds[4] = {};
    QComboBox *m_standardCost = nullptr;
    QProgressBar *m_valuationBar = nullptr;
    QLabel *m_progressLabel = nullptr;
    bool m_loadingYears = false;
};

} // namespace kovira
