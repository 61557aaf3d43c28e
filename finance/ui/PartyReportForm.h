#pragma once

#include "core/ui/frame/ReportForm.h"

class QDateEdit;

namespace kovira {

// A report of the frame over one customer or supplier, or all of them: the frame's party
// group (its names typed too) and a date pair; a row opens the party's card.
class PartyReportForm : public ReportForm {
    Q_OBJECT
public:
    struct Shape {
        const char *date1, *date2, *dateCaption;
        bool keepOrder;      // the period rule of the frame
        bool ellipsisTyped;  // the ellipsis passes the typed text (else "*")
    };
    PartyReportForm(Database &db, Session &session, Texts texts, QList<GridColumn> columns, Shape shape, QWidget *parent = nullptr);

    QDate date1() const;
    QDate date2() const;
    void setDates(const QDate &a, const QDate &b);

protected:
    void resetOwn() override;
    void rowActivated(int row) override { openRow(row); }
    // A row double-clicked: the party's card on the row's party (override for others).
    virtual void openRow(int row);

private:
    QDateEdit *m_date1 = nullptr, *m_date2 = nullptr;
};

} // namespace kovira
