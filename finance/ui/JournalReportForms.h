#pragma once

// The journal report windows: the stock journal's lines, and the customer or supplier
// journal's movements with their document types and (customers) the Z report.
#include "reports/ui/ListReportForm.h"

class QLabel;

namespace kovira {

class TReport_Storage_Calendar_form : public ListReportForm {
    Q_OBJECT
public:
    explicit TReport_Storage_Calendar_form(QWidget *parent = nullptr);
    TReport_Storage_Calendar_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    QString procedureName() const override { return QStringLiteral("Report_CalendarStorage"); }
    Params parameters() const override;
    QString validate() const override;
};

class TReport_Customer_Calendar_form : public ListReportForm {
    Q_OBJECT
public:
    explicit TReport_Customer_Calendar_form(QWidget *parent = nullptr);
    TReport_Customer_Calendar_form(Database &db, Session &session, QWidget *parent = nullptr);

    GridTableModel &documentTypes() { return m_types; }
    const ResultSet &zFigures() const { return m_z; }
    // The Z print of the last run to a PDF file (the preview's content), then the counter
    // question; false, with the reason, when there is nothing to print.
    bool printZ(const QString &pdfPath = QString(), QString *error = nullptr);
    // The counter question (a Yes/No box unless a test replaces it).
    std::function<bool()> confirmCounter;

protected:
    QString procedureName() const override { return QStringLiteral("Report_CalendarCustomer"); }
    Params parameters() const override;
    QString validate() const override;
    void beforeRows(ResultSet &rows) override;
    void sideChanged() override;

private:
    Params typeParams(int type) const;
    void runZ();
    void showZ();
    GridTableModel m_types;
    ResultSet m_z;
    QWidget *m_zTab = nullptr;
    QList<QLabel *> m_zValues;
};

} // namespace kovira
