#pragma once

// The current stock balances window (table, pivot and chart of the balance-table
// procedure) and the inventory statement with its five modes, the certified print and the
// free stock-taking print (docs/stock.md).
#include "reports/ui/ListReportForm.h"
#include "stock/model/InventoryStatement.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QMenu;

namespace kovira {

class PivotGrid;

// Before a run: with products flagged for recalculation and the recalculation window
// registered, the question; "ΝΑΙ" opens the window and starts its product recalculation.
void offerRecalculation(Database &db, const Session &session, QWidget *opener);

class TReport_ProductsYpolipa_form : public ListReportForm {
    Q_OBJECT
public:
    explicit TReport_ProductsYpolipa_form(QWidget *parent = nullptr);
    TReport_ProductsYpolipa_form(Database &db, Session &session, QWidget *parent = nullptr);

    PivotGrid *pivot() const { return m_pivot; }
    QWidget *pivotPage() const { return m_pivotPage; }
    QWidget *chartPage() const { return m_chartPage; }
    QWidget *chartView() const { return m_chart; }
    QComboBox *balanceChoice() const { return m_type; }

protected:
    QString procedureName() const override { return QStringLiteral("Report_ProductsYpolipa_UseBalances"); }
    Params parameters() const override;
    QString validate() const override;
    void prepareRun() override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void afterRows() override;
    void resetOwn() override;
    void rowActivated(int row) override;

private:
    void pageChanged();

    bool m_shown = false;
    QComboBox *m_type = nullptr, *m_startYear = nullptr, *m_startMonth = nullptr, *m_endYear = nullptr, *m_endMonth = nullptr;
    PivotGrid *m_pivot = nullptr;
    QWidget *m_pivotPage = nullptr, *m_chartPage = nullptr, *m_chart = nullptr;
};

class TReport_ProductsApografh_form : public ListReportForm {
    Q_OBJECT
public:
    explicit TReport_ProductsApografh_form(QWidget *parent = nullptr);
    TReport_ProductsApografh_form(Database &db, Session &session, QWidget *parent = nullptr);

    // The options as the boxes hold them now.
    stock::InventoryOptions options() const;
    // "Θεωρημένη Απογραφή": the refusal shown, or empty when the print was shown.
    QString finalApografhClick();
    // The certified print of the shown rows to PDF, after the same checks.
    bool printCertifiedToPdf(const QString &path, QString *error);
    // "Εκτύπωση" and "Διαμόρφωση Εκτύπωσης": the free print's file (RTMs/StockTaking.rtm).
    void printUsingRtmClick();
    void designRtmClick();
    // "Εκτύπωση ετικετών": the selected rows' products with their total as whole pieces
    // (none below 0), or the refusal in *refusal.
    QList<QPair<qint64, int>> labelItems(QString *refusal);
    QAction *labelsAction() const { return m_labels; }
    QAction *stagingAction() const { return m_staging; }
    QComboBox *modeBox() const { return m_mode; }

protected:
    QString procedureName() const override;
    Params parameters() const override;
    QString validate() const override;
    void prepareRun() override;
    void showEvent(QShowEvent *event) override;
    void beforeRows(ResultSet &rows) override;
    void afterRows() override;
    void resetOwn() override;
    void rowActivated(int row) override;
    // Each view keeps its layout in a section of its own.
    QString layoutSection() const override;

private:
    void modeChanged();
    void costOptionToggled();
    void priceBasisToggled();
    void applyView();
    // The columns no stored layout decides: the storage column by the grouping, the frame
    // and sunglass attributes withheld in the general edition.
    void applyFixedColumns();

    bool m_shown = false, m_applying = false;
    int m_runMode = -1;
    QDateEdit *m_date1 = nullptr, *m_date2 = nullptr, *m_newDate1 = nullptr, *m_newDate2 = nullptr;
    QCheckBox *m_grouped = nullptr, *m_lastPrice = nullptr, *m_averagePrice = nullptr, *m_useCosts = nullptr, *m_useValuations = nullptr;
    QComboBox *m_type = nullptr, *m_mode = nullptr, *m_valuationYear = nullptr, *m_valuationMonth = nullptr, *m_valuationKind = nullptr;
    QComboBox *m_startYear = nullptr, *m_startMonth = nullptr, *m_endYear = nullptr, *m_endMonth = nullptr, *m_year = nullptr;
    QGroupBox *m_dateGroup = nullptr, *m_salesGroup = nullptr, *m_monthGroup = nullptr;
    QAction *m_final = nullptr, *m_certified = nullptr, *m_freePrint = nullptr, *m_labels = nullptr, *m_staging = nullptr;
    QMenu *m_rowMenu = nullptr;
    // The optical editions' code lists behind the attribute columns: id to title per column.
    QHash<QString, QHash<qint64, QString>> m_attributeTitles;
};

} // namespace kovira
