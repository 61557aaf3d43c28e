#pragma once

#include "reports/ui/ListReportForm.h"

class QListWidget;

namespace kovira {

// The pending document lines of one side ("Εκκρεμή Παραστατικά Πωλήσεων / Αγορών") on the
// report frame: the document-code check list comes from the opener's preset (the
// company's pending codes, by description); a run with nothing ticked ticks every code.
class TReport_Vouchers_ProductsNotInVouchers_Form : public ListReportForm {
    Q_OBJECT
public:
    explicit TReport_Vouchers_ProductsNotInVouchers_Form(QWidget *parent = nullptr);
    TReport_Vouchers_ProductsNotInVouchers_Form(Database &db, Session &session, QWidget *parent = nullptr);

    // The ids of the ticked codes in list order, each from the first of the company's codes
    // with the item's description ("3,5 "-style list without the blank).
    QString voucherCodesString() const;
    QListWidget *codeList() const { return m_codes; }

protected:
    QString procedureName() const override { return QStringLiteral("Report_PendingVouchers"); }
    void prepareRun() override;
    Params parameters() const override;
    void rowActivated(int row) override;

private:
    QListWidget *m_codes = nullptr;
};

} // namespace kovira
