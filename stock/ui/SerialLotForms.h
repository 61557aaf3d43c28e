/*
 * Two report windows on ReportForm, each naming its procedure and supplying that procedure's
 * parameters. The serial-number window also resets filters of its own, while the lots window
 * reacts to an activated row.
 */
#pragma once

// The serial-number journal and the lots report on the report frame.
#include "core/ui/frame/ReportForm.h"

class QLineEdit;
class QRadioButton;

namespace kovira {

class TReport_SNs_form : public ReportForm {
    Q_OBJECT
public:
    explicit TReport_SNs_form(QWidget *parent = nullptr);
    TReport_SNs_form(Database &db, Session &session, QWidget *parent = nullptr);
    qint64 partyId() const { return m_partyId; }

protected:
    QString procedureName() const override { return QStringLiteral("Report_SNs"); }
    Params parameters() const override;
    void resetOwn() override;

private:
    QLineEdit *m_serial = nullptr;
    QRadioButton *m_customers = nullptr, *m_suppliers = nullptr;
    // Zero until a party is set; partyId() hands the value out unchanged, so callers must expect
    // 0.
    qint64 m_partyId = 0;
};

class TReport_Lots_form : public ReportForm {
    Q_OBJECT
public:
    explicit TReport_Lots_form(QWidget *parent = nullptr);
    TReport_Lots_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    QString procedureName() const override { return QStringLiteral("Report_Lots"); }
    Params parameters() const override;
    void rowActivated(int row) override;
};

} // namespace kovira
