#pragma once

// The VAT, listing and card-commission windows on the report frame (docs/finance.md).
#include "core/ui/grid/ChartHelper.h"
#include "reports/ui/ListReportForm.h"

#include <functional>

class QComboBox;
class QLineEdit;
class QPrinter;

namespace kovira {

class TReport_FPA_Form : public ReportForm {
    Q_OBJECT
public:
    explicit TReport_FPA_Form(QWidget *parent = nullptr);
    TReport_FPA_Form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    QString procedureName() const override { return QStringLiteral("Report_FPA"); }
    Params parameters() const override;
    void resetOwn() override;

private:
    QComboBox *m_customers = nullptr, *m_suppliers = nullptr;
};

class TReport_Kepyo_Form : public ReportForm {
    Q_OBJECT
public:
    explicit TReport_Kepyo_Form(QWidget *parent = nullptr);
    TReport_Kepyo_Form(Database &db, Session &session, QWidget *parent = nullptr);
    // The shown rows as a spreadsheet of data rows only (no heading, no totals).
    bool exportListing(const QString &file, QString *error = nullptr);

protected:
    QString procedureName() const override { return QStringLiteral("Report_Kepyo"); }
    Params parameters() const override;
    void resetOwn() override;

private:
    QLineEdit *m_overNet = nullptr;
    QComboBox *m_basis = nullptr;
};

class TReport_CreditCardCommisions_form : public ListReportForm {
    Q_OBJECT
public:
    explicit TReport_CreditCardCommisions_form(QWidget *parent = nullptr);
    TReport_CreditCardCommisions_form(Database &db, Session &session, QWidget *parent = nullptr);
    // The chart page: a column of the total commission per card, bound to the result while
    // the page is shown; what it shows, and the printer the grid print uses on that page (a
    // print dialog unless a caller sets one).
    QWidget *chart() const { return m_chart; }
    const ChartData &chartData() const { return m_chartData; }
    std::function<QPrinter *()> chartPrinter;

protected:
    QString procedureName() const override { return QStringLiteral("Report_CreditCardCommisions"); }
    Params parameters() const override;
    void afterRows() override;

private:
    void bindChart();
    void printChart();
    QWidget *m_chartTab = nullptr;
    QWidget *m_chart = nullptr;
    ChartData m_chartData;
};

} // namespace kovira
