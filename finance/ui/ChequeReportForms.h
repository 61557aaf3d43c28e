#pragma once

#include "finance/ui/PartyReportForm.h"

class QComboBox;

namespace kovira {

// " Αξιόγραφα κατά Πελάτη" / " Αξιόγραφα κατά Προμηθευτή": the cheques of one party.
class TReport_Customers_Bills_form : public PartyReportForm {
    Q_OBJECT
public:
    explicit TReport_Customers_Bills_form(QWidget *parent = nullptr);
    TReport_Customers_Bills_form(Database &db, Session &session, QWidget *parent = nullptr);
    // The print: the grid's columns as they are shown, to a PDF file.
    bool printToPdf(const QString &path, QString *error = nullptr);

protected:
    QString validate() const override;
    QString procedureName() const override { return QStringLiteral("Report_Bills_Customer"); }
    Params parameters() const override;
    void openRow(int row) override;
};

// " Αναμενόμενες Πληρωμές": documents by their expected payment day.
class TReport_Customer_PaymentDay_form : public PartyReportForm {
    Q_OBJECT
public:
    explicit TReport_Customer_PaymentDay_form(QWidget *parent = nullptr);
    TReport_Customer_PaymentDay_form(Database &db, Session &session, QWidget *parent = nullptr);
    // "Εκτύπωση αποτελεσμάτων" to a PDF file.
    bool printToPdf(const QString &path, QString *error = nullptr);

protected:
    QString procedureName() const override { return QStringLiteral("Report_PaymentDay"); }
    Params parameters() const override;
};

// " Διατακτικές": credit movements of customers of insurance funds.
class TReport_Customer_Diatactics_form : public PartyReportForm {
    Q_OBJECT
public:
    explicit TReport_Customer_Diatactics_form(QWidget *parent = nullptr);
    TReport_Customer_Diatactics_form(Database &db, Session &session, QWidget *parent = nullptr);
    QComboBox *fund() const { return m_fund; }
    // "Εκτύπωση αποτελεσμάτων" to a PDF file; nothing for suppliers.
    bool printToPdf(const QString &path, QString *error = nullptr);

protected:
    QString procedureName() const override { return QStringLiteral("Report_CustomersDiatactics"); }
    Params parameters() const override;
    void resetOwn() override;

private:
    QComboBox *m_fund = nullptr;
};

} // namespace kovira
