#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "finance/model/CostFolder.h"

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace kovira {

class Database;
class DataGrid;
class Session;

// One import cost folder: its purchase and expense documents, the factor, the closing that
// makes the cost document and its cancellation.
class TBuysCostFolder_Create_Form : public ModuleForm {
    Q_OBJECT
public:
    explicit TBuysCostFolder_Create_Form(QWidget *parent = nullptr);
    TBuysCostFolder_Create_Form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TBuysCostFolder_Create_Form() override;

    finance::CostFolder *folder() const { return m_folder.get(); }
    QWidget *mainPanel() const { return m_panel; }
    DataGrid *purchasesGrid() const { return m_purchases; }
    DataGrid *expensesGrid() const { return m_expenses; }
    QComboBox *voucherCodeBox() const { return m_code; }
    QComboBox *accountBox() const { return m_account; }
    QComboBox *closeAccountBox() const { return m_closeAccount; }
    QDateEdit *closeDateEdit() const { return m_closeDate; }
    QString factorText() const;

    // Yes/No questions, messages, the document picker (party side, day) and the opening of
    // the cost document in the entry window; the platform's unless a test replaces them.
    std::function<bool(const QString &question)> ask;
    std::function<void(const QString &text)> tell;
    std::function<int(int customerType, const QDate &day)> pickVoucher;
    std::function<bool(qint64 voucherId)> openCostDocument;
    // Whether a document entry window is open.
    std::function<bool()> entryWindowOpen;

public Q_SLOTS:
    void Set_CostFolder_id(int id);
    int Get_CostFolder_id() const;
    void calcDetails();
    bool store();
    void deleteFolder();
    void closeFolder();
    void cancelClose();
    // The picker of the purchase row's document.
    void pickDocument(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showFolder();
    void readHeader();
    void showSums();

    Database &m_db;
    Session &m_session;
    std::unique_ptr<finance::CostFolder> m_folder;
    QWidget *m_panel = nullptr;
    QComboBox *m_code = nullptr, *m_storage = nullptr, *m_account = nullptr, *m_closeAccount = nullptr;
    QDateEdit *m_date = nullptr, *m_closeDate = nullptr;
    QLineEdit *m_title = nullptr, *m_number = nullptr, *m_realDate = nullptr, *m_isClosed = nullptr, *m_costDocument = nullptr;
    QLineEdit *m_staticId = nullptr, *m_userId = nullptr, *m_folderId = nullptr;
    QLabel *m_sumCurrency = nullptr, *m_sumExpenses = nullptr, *m_sumNet = nullptr, *m_factor = nullptr;
    DataGrid *m_purchases = nullptr, *m_expenses = nullptr;
    QPushButton *m_delete = nullptr, *m_store = nullptr, *m_closeCost = nullptr, *m_cancelClose = nullptr, *m_close = nullptr;
    bool m_filling = false;
};

} // namespace kovira
