/*
 * Declares report windows that share one pattern on top of ListReportForm. A form names its
 * database procedure in procedureName(), supplies the filter values in parameters(), and brings
 * its own extra views up to date in afterRows(); resetOwn() covers the controls that the subclass
 * adds to the base. Two of the forms also hold a side, sales or purchases, which has to be set
 * before the window shows. The salesmen's windows share a single base class and are told apart by
 * a flag given at construction.
 */
#pragma once

// The sales and purchase statistics windows on the report frame: the statistics with their
// pivot and chart pages, the statements in six layouts, the yearly statements by month with
// a chart per layout, and the salesmen's turnover and commissions (docs/stock.md).
#include "reports/ui/ListReportForm.h"

// Forward declarations are enough here because the classes are used just as pointers; a source
// file that calls into one of them has to include its full header.
class QCheckBox;
class QComboBox;
class QMenu;
class QSpinBox;
class QTabWidget;

namespace kovira {

class CustomPrint;
class PivotGrid;

class TReport_Storage_statistika_form : public ListReportForm {
    Q_OBJECT
    // 1 sales, 2 purchases: set by the opener before the window shows.
    Q_PROPERTY(int Pwlhsh_Agora READ side WRITE setSide)
    Q_PROPERTY(int Pwlhseis_Agores READ side WRITE setSide)
public:
    explicit TReport_Storage_statistika_form(QWidget *parent = nullptr);
    TReport_Storage_statistika_form(Database &db, Session &session, QWidget *parent = nullptr);

    int side() const { return m_side; }
    // Both properties write through this setter into the same m_side, so the last write wins
    // whichever name was used, and reading either gives the same value.
    void setSide(int side);
    PivotGrid *pivot() const { return m_pivot; }
    QWidget *chartPage() const { return m_chartPage; }
    QWidget *pivotPage() const { return m_pivotPage; }
    QWidget *chartView() const { return m_chart; }
    CustomPrint *customPrint() const { return m_custom; }
    QMenu *rowMenu() const { return m_rowMenu; }
    // Queues the distinct customers of the selected rows (after the question); true when queued.
    bool queueSms();
    // The pivot's result to a file by the session's XLSorXLSX (nothing for another value).
    bool exportPivotTo(const QString &path, QString *error = nullptr);

protected:
    QString procedureName() const override { return QStringLiteral("Report_Statistika_Storage"); }
    Params parameters() const override;
    void showEvent(QShowEvent *event) override;
    void afterRows() override;
    void resetOwn() override;

private:
    void pageChanged();
    void applySide();

    int m_side = 1;
    bool m_discovered = false;
    QComboBox *m_salesman = nullptr, *m_typeOf = nullptr;
    // These raw pointers start as null and the class declares no destructor, so the widgets depend
    // on Qt's parent ownership for their release. The accessors above hand them out without
    // passing on ownership.
    PivotGrid *m_pivot = nullptr;
    QWidget *m_pivotPage = nullptr, *m_chartPage = nullptr, *m_chart = nullptr;
    CustomPrint *m_custom = nullptr;
    QMenu *m_rowMenu = nullptr;
    QAction *m_sms = nullptr, *m_customerCard = nullptr, *m_supplierCard = nullptr;
    QAction *m_printPerCategory = nullptr;
    bool m_rowsPerParty = false;
};

class TReport_Storage_StatisticsFinancial_Form : public ListReportForm {
    Q_OBJECT
    Q_PROPERTY(int Pwlhsh_Agora READ side WRITE setSide)
public:
    explicit TReport_Storage_StatisticsFinancial_Form(QWidget *parent = nullptr);
    TReport_Storage_StatisticsFinancial_Form(Database &db, Session &session, QWidget *parent = nullptr);
    int side() const { return m_side; }
    // Anything other than 2 falls back to sales: 2 stays 2, while 0, 3 or -1 become 1. It just
    // stores the value and refreshes nothing, so a later change shows up where m_side is next
    // read.
    void setSide(int side) { m_side = side == 2 ? 2 : 1; }
    CustomPrint *customPrint() const { return m_custom; }
    GridTableModel *storageQuantities() const { return m_storagesModel; }
    // Follows m_side at the moment of the call, so a key fetched before setSide(2) is still
    // "sales_report" and has to be fetched again.
    QString searchKey() const { return m_side == 2 ? QStringLiteral("buys_report") : QStringLiteral("sales_report"); }

protected:
    QString procedureName() const override { return QStringLiteral("Report_Statistics_StorageFinancial"); }
    Params parameters() const override;
    void showEvent(QShowEvent *event) override;
    // Of the forms here, this alone steps in ahead of the rows. The result set comes by non-const
    // reference, so whatever is done to it here is seen by the code that carries on with the same
    // object.
    void beforeRows(ResultSet &rows) override;
    void afterRows() override;
    void resetOwn() override;

private:
    void layoutChanged();

    int m_side = 1;
    bool m_discovered = false;
    QComboBox *m_layout = nullptr, *m_salesman = nullptr;
    QCheckBox *m_ignoreSalesman = nullptr, *m_quantities = nullptr;
    CustomPrint *m_custom = nullptr;
    QWidget *m_storagesPage = nullptr;
    DataGrid *m_storagesGrid = nullptr;
    GridTableModel *m_storagesModel = nullptr;
};

class TReport_Storage_YearlyStatisticsFinancial_Form : public ListReportForm {
    Q_OBJECT
public:
    explicit TReport_Storage_YearlyStatisticsFinancial_Form(QWidget *parent = nullptr);
    TReport_Storage_YearlyStatisticsFinancial_Form(Database &db, Session &session, QWidget *parent = nullptr);
    // Callers get the spin boxes themselves, not copies of the years, so setting a value through
    // them changes the form's own input.
    QSpinBox *year1() const { return m_year1; }
    QSpinBox *year2() const { return m_year2; }
    QWidget *chartView() const { return m_chart; }

protected:
    QString procedureName() const override { return QStringLiteral("Report_Statistics_YearlyStorageFinancial"); }
    Params parameters() const override;
    void afterRows() override;
    void resetOwn() override;
    void rowActivated(int row) override;

private:
    void layoutChanged();
    QComboBox *m_layout = nullptr;
    QSpinBox *m_year1 = nullptr, *m_year2 = nullptr;
    QWidget *m_chart = nullptr, *m_chartPage = nullptr;
};

// The turnover and the commissions windows: the same procedure at its three levels.
class SalesmenReportForm : public ListReportForm {
    Q_OBJECT
public:
    SalesmenReportForm(Database &db, Session &session, bool commissions, QWidget *parent);
    // Dereferences a pointer that starts as null, so the model must exist before the first call;
    // the same holds for types().
    GridTableModel &categories() { return *m_categories; }
    GridTableModel &types() { return *m_types; }
    QWidget *chartView() const { return m_chart; }

protected:
    QString procedureName() const override { return QStringLiteral("Report_SalesmenTzirosCommisions"); }
    Params parameters() const override;
    void afterRows() override;
    void resetOwn() override;
    void rowActivated(int row) override;

private:
    // The level is chosen by the argument, not by another procedure, since procedureName() returns
    // one name for the main rows, the categories and the types alike.
    Params levelParameters(int type) const;
    // Has no default, unlike the pointers below, so a constructor added later must initialise it
    // too.
    bool m_commissions;
    QComboBox *m_salesman = nullptr, *m_category = nullptr;
    GridTableModel *m_categories = nullptr, *m_types = nullptr;
    QWidget *m_chart = nullptr;
};

// Adds no state or overrides; what sets it apart from its sibling is what its constructors pass to
// the base. Q_OBJECT gives it a class name of its own in Qt's meta-object system.
class TReport_Salesmen_Tziros_form : public SalesmenReportForm {
    Q_OBJECT
public:
    explicit TReport_Salesmen_Tziros_form(QWidget *parent = nullptr);
    TReport_Salesmen_Tziros_form(Database &db, Session &session, QWidget *parent = nullptr);
};

class TReport_Salesmen_Commission_form : public SalesmenReportForm {
    Q_OBJECT
public:
    explicit TReport_Salesmen_Commission_form(QWidget *parent = nullptr);
    TReport_Salesmen_Commission_form(Database &db, Session &session, QWidget *parent = nullptr);
};

} // namespace kovira
