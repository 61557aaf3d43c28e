#pragma once

#include "core/ui/frame/ReportForm.h"

class QDateEdit;

namespace kovira {

// " Στατιστικά Πωλητών / Συνταγών": Report_SalesmenPrescriptions on the report frame, one row
// per salesman with the count of prescriptions and its breakdown by section beside it, over
// a window of prescription dates (locked to today for a user who cannot change dates) and of
// the customers' entry dates.
class TReport_SalesmenPrescriptions_form : public ReportForm {
    Q_OBJECT
public:
    explicit TReport_SalesmenPrescriptions_form(QWidget *parent = nullptr);
    TReport_SalesmenPrescriptions_form(Database &db, Session &session, QWidget *parent = nullptr);

    QDateEdit *entryFrom() const { return m_entry1; }
    QDateEdit *entryTo() const { return m_entry2; }

protected:
    QString procedureName() const override;
    Params parameters() const override;
    void resetOwn() override;

private:
    QDateEdit *m_entry1 = nullptr, *m_entry2 = nullptr;
};

} // namespace kovira
