#pragma once

// The upload of the work stored offline: the local documents and stand-alone movements
// still marked, each posted online once.

#include "core/ui/frame/ModuleForm.h"
#include "exchange/ui/OfflineForms.h"

#include <QList>

#include <memory>

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace kovira {

class Database;

namespace exchange {
struct UploadRow;
}

class TOfflineOnlineSyncVouchers_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TOfflineOnlineSyncVouchers_form(QWidget *parent = nullptr);
    ~TOfflineOnlineSyncVouchers_form() override;
    // The two runs' work; the number of rows that failed.
    int executeSyncVouchers();
    int executeSyncTransactions();
    // close_btn: false (the form stays) while a mark of the file is set; true ends the
    // program, which must start again to work online.
    bool tryClose();
    QTableWidget *vouchersGrid() const { return m_vouchers; }
    QTableWidget *transactionsGrid() const { return m_transactions; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool prepare();
    void refuse(const QString &text);
    void loadVouchers();
    void loadTransactions();
    void paintVoucher(int row);
    void paintTransaction(int row);
    void reportErrors(int errors, const QString &listFile, const QStringList &lines);

    bool m_prepared = false, m_mayClose = false;
    Database *m_online = nullptr;
    std::unique_ptr<Database> m_local;
    qint64 m_user = 0;
    QList<exchange::UploadRow> m_voucherRows, m_transactionRows;
    OfflineDatabasesHeader m_header;
    QTabWidget *m_tabs;
    QTableWidget *m_vouchers, *m_transactions;
    QPushButton *ExecuteSyncVouchers, *ExecuteSyncTransactions, *close_btn;
};

} // namespace kovira
