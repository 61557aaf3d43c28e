#pragma once

// The sheet import windows: the sheet in a grid, the two check lists of the columns the sheet
// may carry and those a new row needs, the progress bar and the file buttons. One window
// class serves the four imports; each registers under its own name.

#include "core/ui/frame/ModuleForm.h"

#include <memory>

class QListWidget;
class QProgressBar;
class QPushButton;

namespace kovira {

class DataGrid;
class Database;
class Session;

namespace exchange {
class ImportSheet;
class SheetImport;
} // namespace exchange

class SheetImportForm : public ModuleForm {
    Q_OBJECT
public:
    enum class Kind { Customers, Transactions, ProductsGeneral, ProductsOptical };
    SheetImportForm(Kind kind, QWidget *parent = nullptr);
    SheetImportForm(Kind kind, Database &db, Session &session, QWidget *parent = nullptr);
    ~SheetImportForm() override;

    exchange::ImportSheet &sheet() const { return *m_sheet; }
    DataGrid *grid() const { return m_grid; }
    QListWidget *checkList() const { return m_update; }
    QListWidget *insertCheckList() const { return m_insert; }

    // The buttons' work, for the menu and for tests.
    bool openFile(const QString &path);
    bool saveFile(const QString &path);
    void runImport();
    void clearSheet();
    void createCodes();

private:
    void build();
    void fillCheckLists();
    void tick();
    void takeModel();

    Kind m_kind;
    Database &m_db;
    Session &m_session;
    std::unique_ptr<exchange::ImportSheet> m_sheet;
    std::unique_ptr<exchange::SheetImport> m_import;
    DataGrid *m_grid = nullptr;
    QListWidget *m_update = nullptr, *m_insert = nullptr;
    QProgressBar *m_progress = nullptr;
};

class TCustomersXLS_form : public SheetImportForm {
    Q_OBJECT
public:
    explicit TCustomersXLS_form(QWidget *parent = nullptr) : SheetImportForm(Kind::Customers, parent) {}
};

class TCustomersXLSCreateTransactions_form : public SheetImportForm {
    Q_OBJECT
public:
    explicit TCustomersXLSCreateTransactions_form(QWidget *parent = nullptr) : SheetImportForm(Kind::Transactions, parent) {}
};

class TDrasmereProductsXLS_form : public SheetImportForm {
    Q_OBJECT
public:
    explicit TDrasmereProductsXLS_form(QWidget *parent = nullptr) : SheetImportForm(Kind::ProductsGeneral, parent) {}
};

class TUlvarProductsXLS_form : public SheetImportForm {
    Q_OBJECT
public:
    explicit TUlvarProductsXLS_form(QWidget *parent = nullptr) : SheetImportForm(Kind::ProductsOptical, parent) {}
};

} // namespace kovira
