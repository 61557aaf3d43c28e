#pragma once

// The cash-desk report windows: the day analysis (its print is its output), the mass day
// analysis, the cash flow in its two variants and the total debits and credits.
#include "reports/ui/ListReportForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kovira {

class TReport_AnalysisDay_form : public ReportForm {
    Q_OBJECT
public:
    explicit TReport_AnalysisDay_form(QWidget *parent = nullptr);
    TReport_AnalysisDay_form(Database &db, Session &session, QWidget *parent = nullptr);

    // The ticked sections' print to a PDF file; false, with the reason, when refused.
    bool printToPdf(const QString &path, QString *error = nullptr);
    // The section boxes by section number.
    QCheckBox *sectionBox(int section) const;

public Q_SLOTS:
    void printClick();

protected:
    QString procedureName() const override { return QStringLiteral("Report_AnalysisDay"); }
    Params parameters() const override { return {}; }

private:
    QString refusal() const;
    QList<QCheckBox *> m_sections; // by section number
};

class TReport_AllTameioAnalysis_form : public ListReportForm {
    Q_OBJECT
public:
    explicit TReport_AllTameioAnalysis_form(QWidget *parent = nullptr);
    TReport_AllTameioAnalysis_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    QString procedureName() const override { return QStringLiteral("Report_AllTameioAnalysis"); }
    Params parameters() const override;
};

// The three journal boxes and lookups the cash flow and the total debits and credits share.
class CashJournalsForm : public ListReportForm {
    Q_OBJECT
public:
    CashJournalsForm(Database &db, Session &session, Texts texts, QList<GridColumn> columns, QWidget *parent);

    QVariant journal(int which) const; // 0 customers, 1 suppliers, 2 money accounts: the id sent (0 when unticked)

protected:
    void addJournals();
    void resetOwn() override;
    QString storageText() const;
    QString periodText() const;
    QCheckBox *m_use[3] = {nullptr, nullptr, nullptr};
    QComboBox *m_lookup[3] = {nullptr, nullptr, nullptr};
};

class TReport_Tameio_form : public CashJournalsForm {
    Q_OBJECT
public:
    explicit TReport_Tameio_form(QWidget *parent = nullptr);
    TReport_Tameio_form(Database &db, Session &session, QWidget *parent = nullptr);

    // The chosen party (0: none) and its side.
    qint64 partyId() const { return m_party; }
    void setParty(int side, qint64 id);

protected:
    QString procedureName() const override { return QStringLiteral("Report_Tameio"); }
    Params parameters() const override;
    QString validate() const override;
    void beforeRows(ResultSet &rows) override;
    void resetOwn() override;

private:
    void pick(int side, bool typed);
    QLineEdit *m_code[2] = {nullptr, nullptr}, *m_name[2] = {nullptr, nullptr};
    QLineEdit *m_balance = nullptr, *m_year = nullptr, *m_total = nullptr;
    qint64 m_party = 0;
};

class TReport_AllTransactions_form : public CashJournalsForm {
    Q_OBJECT
public:
    explicit TReport_AllTransactions_form(QWidget *parent = nullptr);
    TReport_AllTransactions_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    QString procedureName() const override { return QStringLiteral("Report_TameioAll"); }
    Params parameters() const override;
};

} // namespace kovira
