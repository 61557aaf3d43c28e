#pragma once

// The report windows of the customer and supplier ledgers, each one class for both sides
// (the opener sets CustomerType): analytic and general ledger, trial balance, statistics,
// balance ageing, turnover, balances and parties not moved.
#include "finance/model/PartyReportPrints.h"
#include "reports/ui/ListReportForm.h"

#include <memory>

class QButtonGroup;
class QCheckBox;
class QMenu;
class QSpinBox;

namespace kovira {

namespace report {
class ReportDocument;
}
class BarChart;

// What the party reports share: the side's name column, the month and year choice, and
// the party card of a row.
class LedgerReportForm : public ListReportForm {
    Q_OBJECT
public:
    LedgerReportForm(Database &db, Session &session, Texts texts, QList<GridColumn> columns, QWidget *parent);

    // The chosen month 1…12 (0: none) and year.
    int month() const;
    void setMonth(int month);
    int year() const;
    void setYear(int year);

protected:
    void sideChanged() override;
    // "date1" with the twelve months (none chosen or the current one) and "Year".
    void addMonthYear(const QString &label, bool currentMonth);
    // The party card of the row, by the row's side or else the window's.
    void openRowParty(int row);
    QString nameCaption() const;
    // "Υπόλοιπα Παραστατικών" of a row: the unpaid-documents report on the row's party, run.
    void addUnpaidAction(QMenu *menu, int row);
    // The right button on the results opens the menu `build` makes (none: nothing).
    void menuOnRows(const std::function<QMenu *()> &build);
    // A result action that is not built yet (its window or print): shown, never enabled.
    void notBuilt(QAction *action);
    // "Εκτύπωση αποτελεσμάτων": the rows printed as `make` describes them, previewed first.
    void printAs(std::function<finance::ListPrint()> make) { ListReportForm::printAs(m_print, std::move(make)); }
    // The month chosen, as its name, and the year: the prints' titles.
    QString monthYear() const;

    QComboBox *m_month = nullptr;
    QSpinBox *m_year = nullptr;
    QStringList m_nameColumns{QStringLiteral("customer_lastname")};
};

class TReport_Customers_analytiko_form : public LedgerReportForm {
    Q_OBJECT
public:
    explicit TReport_Customers_analytiko_form(QWidget *parent = nullptr);
    TReport_Customers_analytiko_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    QString validate() const override;
    QString procedureName() const override { return QStringLiteral("Report_AnalytikoCustomer"); }
    Params parameters() const override;
    void resetOwn() override;

private:
};

class TReport_Customers_geniko_form : public LedgerReportForm {
    Q_OBJECT
public:
    explicit TReport_Customers_geniko_form(QWidget *parent = nullptr);
    TReport_Customers_geniko_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    TReport_Customers_geniko_form(Database &db, Session &session, Texts texts, QList<GridColumn> columns, bool journal, QWidget *parent);
    void prepareRun() override;
    QString procedureName() const override { return QStringLiteral("Report_GenikoCustomer"); }
    Params parameters() const override;
    void resetOwn() override;
};

class TReport_Customers_Isozygio_form : public TReport_Customers_geniko_form {
    Q_OBJECT
public:
    explicit TReport_Customers_Isozygio_form(QWidget *parent = nullptr);
    TReport_Customers_Isozygio_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    QString procedureName() const override { return QStringLiteral("Report_IsozygioCustomer"); }
    Params parameters() const override;
};

class TReport_Customers_statistika_form : public LedgerReportForm {
    Q_OBJECT
public:
    explicit TReport_Customers_statistika_form(QWidget *parent = nullptr);
    TReport_Customers_statistika_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    QString procedureName() const override { return QStringLiteral("Report_Statistika_Customer"); }
    Params parameters() const override;
    void resetOwn() override;
    void rowActivated(int row) override { openRowParty(row); }
    void sideChanged() override;

private:
    QComboBox *m_fund = nullptr, *m_doctor = nullptr;
    QWidget *m_insurance = nullptr;
};

class TReport_Customers_BalanceToDate_form : public LedgerReportForm {
    Q_OBJECT
public:
    explicit TReport_Customers_BalanceToDate_form(QWidget *parent = nullptr);
    TReport_Customers_BalanceToDate_form(Database &db, Session &session, QWidget *parent = nullptr);
    QMenu *rowMenu();

protected:
    void prepareRun() override;
    QString procedureName() const override { return QStringLiteral("Report_BalanceToDate"); }
    Params parameters() const override;
    void resetOwn() override;
    void rowActivated(int row) override { openRowParty(row); }
    void afterRows() override;

private:
    QComboBox *m_kind = nullptr;
    QCheckBox *m_grouped = nullptr;
};

class TReport_Customer_TopTziros_form : public LedgerReportForm {
    Q_OBJECT
public:
    explicit TReport_Customer_TopTziros_form(QWidget *parent = nullptr);
    TReport_Customer_TopTziros_form(Database &db, Session &session, QWidget *parent = nullptr);
    // The display option 0…4 (cxRadioGroup1).
    int option() const;
    void setOption(int option);
    BarChart *chart() const { return m_chart; }

protected:
    QString procedureName() const override { return QStringLiteral("Report_TopTzirosCustomer"); }
    Params parameters() const override;
    void resetOwn() override;
    void rowActivated(int row) override { openRowParty(row); }
    void beforeRows(ResultSet &rows) override;
    void afterRows() override;
    void sideChanged() override;
    // Each of the three views keeps its own layout.
    QString layoutSection() const override;

private:
    void showView(int type);
    void leaveView(int type);
    int m_view = 0; // 0 per party, 1 per month, 2 per year
    bool m_restoreView = false;
    QButtonGroup *m_options = nullptr;
    QComboBox *m_salesman = nullptr;
    BarChart *m_chart = nullptr;
    QWidget *m_chartTab = nullptr;
    int m_ranOption = 0;
    int m_startYear = 0;
};

class TReport_Customer_Balance_form : public LedgerReportForm {
    Q_OBJECT
public:
    explicit TReport_Customer_Balance_form(QWidget *parent = nullptr);
    TReport_Customer_Balance_form(Database &db, Session &session, QWidget *parent = nullptr);
    // The three prints: 0 by balance, 1 by salesman, 2 by name. Each runs the report again
    // in its order with the filters of the last run, then prints.
    bool printToPdf(int order, const QString &path, QString *error = nullptr);
    BarChart *chart() const { return m_chart; }
    // The row menu of the focused row (tests open it without a click).
    QMenu *rowMenu();
    // The overall balances of the shown rows, each party once.
    Money partiesBalance() const;

protected:
    void prepareRun() override;
    QString procedureName() const override { return QStringLiteral("Report_BalanceCustomer"); }
    Params parameters() const override;
    void resetOwn() override;
    void rowActivated(int row) override { openRowParty(row); }
    void afterRows() override;
    void sideChanged() override;

private:
    bool runOrdered(int order);
    std::unique_ptr<report::ReportDocument> document(int order, QString *error);
    void print(int order);
    QComboBox *m_kind = nullptr, *m_salesman = nullptr;
    QCheckBox *m_maxActive = nullptr;
    QSpinBox *m_max = nullptr;
    QButtonGroup *m_options = nullptr;
    BarChart *m_chart = nullptr;
    QWidget *m_chartTab = nullptr;
    Params m_lastRun;
    int m_order = 0;
};

class TReport_Customer_NotMoved_form : public LedgerReportForm {
    Q_OBJECT
public:
    explicit TReport_Customer_NotMoved_form(QWidget *parent = nullptr);
    TReport_Customer_NotMoved_form(Database &db, Session &session, QWidget *parent = nullptr);
    QDate notMovedStart() const;
    QDate notMovedEnd() const;
    void setNotMoved(const QDate &start, const QDate &end);
    void setMoved(const QDate &start, const QDate &end);
    // Queues the distinct parties of the selected rows for SMS; false (nothing queued) with
    // no selection. The confirmation is the caller's.
    bool queueSms();
    QMenu *rowMenu();

protected:
    QString procedureName() const override { return QStringLiteral("Report_NotMovedCustomer"); }
    Params parameters() const override;
    void resetOwn() override;
    void rowActivated(int row) override { openRowParty(row); }

private:
    void smsAsked();
    QDateEdit *m_nm1 = nullptr, *m_nm2 = nullptr, *m_m1 = nullptr, *m_m2 = nullptr;
    QComboBox *m_salesman = nullptr, *m_group = nullptr;
};

} // namespace kovira
