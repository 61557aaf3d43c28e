#pragma once

// The offline settings editor and the refresh of the local copy.

#include "core/ui/frame/ModuleForm.h"

#include <QList>

#include <memory>

class QLabel;
class QLineEdit;
class QVBoxLayout;
class QPushButton;
class QTableWidget;

namespace kovira {

class Database;

namespace exchange {
struct OfflineSettings;
struct RefreshTable;
}

// The two databases and their versions, as the refresh and the upload windows show them.
struct OfflineDatabasesHeader {
    QLabel *onlinedb = nullptr, *onlineVersion = nullptr, *offlinedb = nullptr, *offlineversion = nullptr;
    void build(QWidget *form, QVBoxLayout *top);
    // Names both databases and shows their versions; true when the versions agree.
    bool show(Database &online, Database &local, const exchange::OfflineSettings &settings);
};

class TcreateOfflineIni_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TcreateOfflineIni_form(QWidget *parent = nullptr);
    // The store button's work; false when the file was not written.
    bool store();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *edit(const QString &name, bool readOnly = false);
    QLineEdit *offlineServer_edit, *offlineDatabase_edit, *offlinelinkedOnlineServer_edit, *offlineSyncEvery_edit,
        *offlineDatabaseLastSync_edit, *onlineServer_edit, *onlineDatabase_edit, *onlineCheckIntervalMin_edit, *vouchers_edit,
        *customerstransactions_edit;
};

class TOfflineOnlineSync_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TOfflineOnlineSync_form(QWidget *parent = nullptr);
    ~TOfflineOnlineSync_form() override;
    // ExecuteSync: every listed table in turn; the number of tables that failed.
    int executeSync();
    QTableWidget *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool prepare();
    void paintRow(int row);
    void refuse(const QString &text);

    bool m_prepared = false;
    Database *m_online = nullptr;
    std::unique_ptr<Database> m_local;
    QList<exchange::RefreshTable> m_tables;
    OfflineDatabasesHeader m_header;
    QTableWidget *m_grid;
    QPushButton *ExecuteSync;
};

} // namespace kovira
