#pragma once

#include "core/ui/frame/ReportForm.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace kovira {

// The trial balance of the ledger accounts over a range of months of one year, at a grade.
class TReport_Account_IsozygioPeriods_form : public ReportForm {
    Q_OBJECT
public:
    explicit TReport_Account_IsozygioPeriods_form(QWidget *parent = nullptr);
    TReport_Account_IsozygioPeriods_form(Database &db, Session &session, QWidget *parent = nullptr);

    Params parameters() const override;

protected:
    QString procedureName() const override { return QStringLiteral("Report_IsozygioPeriodsAccount"); }
    void resetOwn() override;

private:
    QComboBox *m_grade = nullptr, *m_month1 = nullptr, *m_month2 = nullptr;
    QCheckBox *m_zero = nullptr, *m_temporary = nullptr;
    QSpinBox *m_year = nullptr;
};

} // namespace kovira
