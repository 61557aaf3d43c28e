#pragma once

#include "reports/ui/ListReportForm.h"

#include <functional>

class QMenu;

namespace kovira {

// " Υπόλοιπα Παραστατικών": the documents of customers or suppliers that are not fully
// paid, with the days since their date and since their payment was due. A row opens its
// document or its settlement; a settlement closed with OK runs the report again.
class TReport_Vouchers_FinalBalance_Form : public ListReportForm {
    Q_OBJECT
public:
    explicit TReport_Vouchers_FinalBalance_Form(QWidget *parent = nullptr);
    TReport_Vouchers_FinalBalance_Form(Database &db, Session &session, QWidget *parent = nullptr);

    // The row menu as it opens on `row` of the results.
    QMenu *rowMenu(int row);
    // "Προβολή Παραστατικού" and "Εξοφλητικές Κινήσεις" on a row of the results.
    void showVoucher(int row);
    void settleVoucher(int row);

    // The settlement window of a document, modal: 1 when it closed with OK (the shared
    // settlement window unless a test replaces it).
    std::function<int(int voucherId, int staticId)> openSettlement;

protected:
    QString procedureName() const override { return QStringLiteral("Report_Vouchers_NotPaid"); }
    Params parameters() const override;
    void rowActivated(int row) override { showVoucher(row); }
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool mayCreateSettlements() const;
    bool m_placed = false;
};

} // namespace kovira
