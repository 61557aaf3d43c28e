#pragma once

// The monthly summary statement window: the statements list, the computation of the chosen
// one, its sections to review and edit, their spreadsheets and the XML file.
#include "core/ui/frame/ModuleForm.h"
#include "finance/model/MonthlyStatement.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kovira {

class Database;
class Session;
using finance::Statement;

class TReport_MHF_Form : public ModuleForm {
    Q_OBJECT
public:
    explicit TReport_MHF_Form(QWidget *parent = nullptr);
    TReport_MHF_Form(Database &db, Session &session, QWidget *parent = nullptr);

    QTableWidget *statements() const { return m_list; }
    // Messages, questions (true: Yes) and the folder dialog; tests replace them.
    std::function<void(const QString &)> tell;
    std::function<bool(const QString &)> ask;
    std::function<QString()> chooseFolder;

public Q_SLOTS:
    void add_newClick();
    void delete_btnClick();
    void store_btn1Click();
    void CalcClick() { compute(false); }
    void cxButton1Click() { compute(true); }
    void refresh_btnClick();
    void store_btnClick();
    void CreateXMLClick();

private:
    void loadList(qint64 focus = 0);
    qint64 focusedId() const;
    void compute(bool grouped);
    // The period boxes take the month of the statement on the list's row.
    void showStatementMonth(int row);
    Statement fromResults() const;
    void showSums();

    Database &m_db;
    Session &m_session;
    QTabWidget *m_pages = nullptr;
    QDateEdit *m_date1 = nullptr, *m_date2 = nullptr;
    QComboBox *m_storage = nullptr;
    QTableWidget *m_list = nullptr, *m_revenues = nullptr, *m_expenses = nullptr, *m_cash = nullptr;
    QLineEdit *m_otherAmount = nullptr, *m_otherTax = nullptr;
    QDateEdit *m_otherDate = nullptr;
    QLabel *m_head = nullptr, *m_revenueSums = nullptr, *m_expenseSums = nullptr;
    QPushButton *m_store = nullptr, *m_xml = nullptr;
    QCheckBox *m_esoda = nullptr, *m_eksoda = nullptr, *m_lianikes = nullptr, *m_dapanes = nullptr;
    Statement m_shown;
};

} // namespace kovira
