#pragma once

// The supplier catalogue file import window: the files of a folder, the price options, the
// run's progress and the history of the kind's imported files. The run itself is
// exchange::CatalogueImport; the menu tells the window its supplier kind with Set_SP.
#include "core/ui/frame/ModuleForm.h"

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace kovira {

class DataGrid;
class Database;
class GridTableModel;
class Session;

namespace exchange {
class CatalogueImport;
}

class TUlvarSkeletoiImportFromFile_Form : public ModuleForm {
    Q_OBJECT
public:
    explicit TUlvarSkeletoiImportFromFile_Form(QWidget *parent = nullptr);
    TUlvarSkeletoiImportFromFile_Form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TUlvarSkeletoiImportFromFile_Form() override;

    // The supplier kind: caption, line procedure and history. An unknown kind chooses none.
    Q_INVOKABLE void Set_SP(int kind);
    int kind() const { return m_kind; }

    // The buttons' work, for the menu and for tests.
    void listFiles(const QString &folder);
    void runImport();
    void showHistory(bool allKinds = false);
    void deleteHistoryRow();

    QLineEdit *folderField() const { return m_folder; }
    QTreeWidget *fileList() const { return m_files; }
    QListWidget *options() const { return m_options; }
    QListWidget *processed() const { return m_processed; }
    QProgressBar *progress() const { return m_progress; }
    DataGrid *historyGrid() const { return m_history; }
    exchange::CatalogueImport *engine() const { return m_import.get(); }

private:
    void build();
    void optionChanged(QListWidgetItem *item);
    void tell(const QString &text);

    Database &m_db;
    Session &m_session;
    int m_kind = 0;
    std::unique_ptr<exchange::CatalogueImport> m_import;
    QLineEdit *m_folder = nullptr;
    QTreeWidget *m_files = nullptr;
    QListWidget *m_options = nullptr, *m_processed = nullptr;
    QListWidgetItem *m_both = nullptr, *m_wholesale = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_total = nullptr, *m_done = nullptr;
    QPushButton *m_run = nullptr;
    DataGrid *m_history = nullptr;
    GridTableModel *m_historyModel = nullptr;
    bool m_allKinds = false;
};

} // namespace kovira
