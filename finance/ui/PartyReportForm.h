#pragma once

#include "core/ui/frame/ReportForm.h"

class QDateEdit;
class QLabel;
class QLineEdit;

namespace kovira {

// A report of the frame over one customer or supplier, or all of them: the party code
// with its picker, the names the picker fills and a date pair; a row opens a window.
class PartyReportForm : public ReportForm {
    Q_OBJECT
    Q_PROPERTY(int CustomerType READ customerType WRITE setCustomerType)
public:
    struct Shape {
        const char *date1, *date2, *dateCaption;
        bool keepOrder;      // the period rule of the frame
        bool ellipsisTyped;  // the ellipsis passes the typed text (else "*")
    };
    PartyReportForm(Database &db, Session &session, Texts texts, QList<GridColumn> columns, Shape shape, QWidget *parent = nullptr);

    int customerType() const { return m_type; }
    void setCustomerType(int type) { m_type = type == 2 ? 2 : 1; }
    QString partyCode() const;
    QString partyLastName() const;
    QDate date1() const;
    QDate date2() const;
    void setDates(const QDate &a, const QDate &b);

    std::function<int(int kind, const QString &text)> pickParty;

protected:
    void resetOwn() override;
    QFormLayout *partyBox() const { return m_box; }
    // A row double-clicked: the customer card on the row's party (override for others).
    virtual void openRow(int row);
    QVariant rowValue(int row, const QString &field) const;

private:
    void pick(const QString &text);

    int m_type = 1;
    QFormLayout *m_box = nullptr;
    QLineEdit *m_code = nullptr, *m_lastName = nullptr, *m_firstName = nullptr;
    QDateEdit *m_date1 = nullptr, *m_date2 = nullptr;
};

} // namespace kovira
