#pragma once

// The phone-call log `TReport_Phonecalls_form` and the customer works report
// `TReport_CustomerWorks_form`: one report window with a table of their differences.
#include "core/ui/frame/ReportForm.h"

class QCheckBox;
class QComboBox;
class QLabel;

namespace kovira {

class CustomerActivityReport : public ReportForm {
    Q_OBJECT
public:
    // The side of the difference table.
    enum class Kind { Calls, Works };
    CustomerActivityReport(Database &db, Session &session, Kind kind, QWidget *parent = nullptr);

    // The footer's "Σύνολο Διάρκειας" as shown ("H:MM:SS"; empty without a duration).
    QString durationTotalText();

protected:
    QString validate() const override;
    QString procedureName() const override;
    Params parameters() const override;
    void afterRows() override;
    void resetOwn() override;
    void rowActivated(int row) override;

private:
    QVariant customerId() const;
    Kind m_kind;
    QComboBox *m_employee = nullptr, *m_type = nullptr;
    QCheckBox *m_toBePaid = nullptr;
    QLabel *m_total = nullptr;
};

class TReport_Phonecalls_form : public CustomerActivityReport {
    Q_OBJECT
public:
    explicit TReport_Phonecalls_form(QWidget *parent = nullptr);
};

class TReport_CustomerWorks_form : public CustomerActivityReport {
    Q_OBJECT
public:
    explicit TReport_CustomerWorks_form(QWidget *parent = nullptr);
};

} // namespace kovira
