#pragma once

// The VAT, listing and card-commission windows on the report frame (docs/finance.md).
#include "reports/ui/ListReportForm.h"

class QComboBox;
class QLineEdit;
class QTableWidget;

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
    // The chart page's table of commissions per card (the column chart comes with the
    // statistics' chart helper).
    QTableWidget *chart() const { return m_chart; }

protected:
    QString procedureName() const override { return QStringLiteral("Report_CreditCardCommisions"); }
    Params parameters() const override;
    void afterRows() override;

private:
    void bindChart();
    QTableWidget *m_chart = nullptr;
};

} // namespace kovira
