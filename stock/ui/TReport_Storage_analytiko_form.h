#pragma once

#include "core/ui/frame/ReportForm.h"

namespace kovira {

// The stock card of one product ("Καρτέλα Ειδών-Αναλυτικό Καθολικό") on the report frame.
class TReport_Storage_analytiko_form : public ReportForm {
    Q_OBJECT
public:
    explicit TReport_Storage_analytiko_form(QWidget *parent = nullptr);
    TReport_Storage_analytiko_form(Database &db, Session &session, QWidget *parent = nullptr);

    // The product card's opener: the product chosen and the card run.
    Q_INVOKABLE void Set_Product_id(int Product_id);
    // The print as PDF and the grid as xls, for the toolbar and for tests; false with
    // *error on failure.
    bool printToPdf(const QString &path, QString *error = nullptr);
    bool exportXls(const QString &path, QString *error = nullptr);

protected:
    QString validate() const override;
    QString procedureName() const override { return QStringLiteral("Report_AnalytikoStorage"); }
    Params parameters() const override;

private:
    void print();
    void exportAsked();
};

} // namespace kovira
