/*
 * Declares five report windows that fill in the hooks of a shared frame: procedureName() and
 * parameters() describe the call, validate() and prepareRun() come before it, and resetOwn() and
 * rowActivated() answer the user. Each class has two constructors, one for opening it with a
 * parent alone and one that takes the database and session explicitly. The widget pointers are
 * plain because the widgets have the window as their Qt parent and are deleted with it.
 */
#pragma once

// The stock analysis windows on the report frame: shortages, the stock trial balance, the
// profit margin, products not moved and the monthly movement (docs/stock.md).
#include "reports/ui/ListReportForm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;

namespace kovira {

class TReport_ProductsLack_form : public ListReportForm {
    Q_OBJECT
public:
    explicit TReport_ProductsLack_form(QWidget *parent = nullptr);
    TReport_ProductsLack_form(Database &db, Session &session, QWidget *parent = nullptr);
    // The grid's right-click menu; "Εισαγωγή σε παραστατικά" waits for the staging of
    // products for a document and is shown disabled until then.
    QMenu *rowMenu() const { return m_rowMenu; }

protected:
    QString procedureName() const override { return QStringLiteral("Report_ProductsLack"); }
    Params parameters() const override;
    void resetOwn() override;
    void rowActivated(int row) override;

private:
    // Created in the constructor with the window as parent; rowMenu() hands it out without giving
    // up ownership.
    QMenu *m_rowMenu = nullptr;
};

class TReport_Storage_Isozygio_form : public ListReportForm {
    Q_OBJECT
public:
    explicit TReport_Storage_Isozygio_form(QWidget *parent = nullptr);
    TReport_Storage_Isozygio_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    QString procedureName() const override { return QStringLiteral("Report_IsozygioStorage"); }
    Params parameters() const override;
    void rowActivated(int row) override;
};

// Derives from ReportForm directly, as it offers no list print.
class TReport_Storage_IsozygioProfit_form : public ReportForm {
    Q_OBJECT
public:
    explicit TReport_Storage_IsozygioProfit_form(QWidget *parent = nullptr);
    TReport_Storage_IsozygioProfit_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    QString procedureName() const override { return QStringLiteral("Report_IsozygioStorageProfit"); }
    Params parameters() const override;
    void resetOwn() override;
    void rowActivated(int row) override;

private:
    // The id of a journal is the item's data; the empty entry carries a null, which parameters()
    // turns into 0.
    QComboBox *m_sales = nullptr, *m_buys = nullptr;
    // Start and end of the cost period. They may hold emptyBoxDate(), which means no date and not
    // a real day.
    QDateEdit *m_cost1 = nullptr, *m_cost2 = nullptr;
    QCheckBox *m_calcImport = nullptr;
};

class TReport_Storage_NotMoved_form : public ListReportForm {
    Q_OBJECT
public:
    explicit TReport_Storage_NotMoved_form(QWidget *parent = nullptr);
    TReport_Storage_NotMoved_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    QString procedureName() const override { return QStringLiteral("Report_NotMovedStorage"); }
    // Fills in an empty start date before the parameters are read.
    void prepareRun() override;
    Params parameters() const override;
    void resetOwn() override;
    void rowActivated(int row) override;

private:
    QCheckBox *m_available = nullptr;
};

class TReport_Storage_MonthlyMovement_form : public ListReportForm {
    Q_OBJECT
public:
    explicit TReport_Storage_MonthlyMovement_form(QWidget *parent = nullptr);
    TReport_Storage_MonthlyMovement_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    QString procedureName() const override { return QStringLiteral("Report_MonthlyMovementStorage"); }
    // An empty text means that the year can be used.
    QString validate() const override;
    Params parameters() const override;
    void resetOwn() override;

private:
    QLineEdit *m_year = nullptr;
};

} // namespace kovira
