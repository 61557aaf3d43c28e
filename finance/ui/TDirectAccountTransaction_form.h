/*
 * Declares the window that edits one ledger entry held in a LedgerEntry object.
 * Set_AccountHeader_id() loads an entry into the widgets, store() and deleteEntry() act on it, and
 * CalcDetails() counts its totals.
 */
#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "finance/model/LedgerEntry.h"

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kovira {

class Database;
class DataGrid;
class Session;

// One general-ledger entry: header, lines and totals; stored only when balanced.
class TDirectAccountTransaction_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TDirectAccountTransaction_form(QWidget *parent = nullptr);
    TDirectAccountTransaction_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TDirectAccountTransaction_form() override;

    // The pointers given out here stay owned by the form and end with it.
    finance::LedgerEntry *entry() const { return m_entry.get(); }
    DataGrid *linesGrid() const { return m_grid; }
    // Disabling this panel blocks store() and F8; deleteEntry() looks only at its own button.
    QWidget *mainPanel() const { return m_panel; }
    QComboBox *voucherCodeBox() const { return m_code; }
    QComboBox *storageBox() const { return m_storage; }
    QDateEdit *dateEdit() const { return m_date; }

    // Yes/No questions (the message box unless a test replaces it).
    std::function<bool(const QString &question)> ask;

public Q_SLOTS:
    void Set_AccountHeader_id(int id);
    int Get_AccountHeader_id() const;
    void CalcDetails();
    // True only after the entry was stored; false covers a refusal, a database error and a
    // disabled button or panel.
    bool store();
    void deleteEntry();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showEntry();
    void readHeader();
    void tell(const QString &text, bool error);
    void keepOneEmptyLine();

    Database &m_db;
    Session &m_session;
    std::unique_ptr<finance::LedgerEntry> m_entry;
    QWidget *m_panel = nullptr;
    QComboBox *m_code = nullptr, *m_storage = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_title = nullptr, *m_number = nullptr, *m_calculated = nullptr, *m_realDate = nullptr, *m_headerId = nullptr;
    QLineEdit *m_debit = nullptr, *m_credit = nullptr;
    DataGrid *m_grid = nullptr;
    QPushButton *m_delete = nullptr, *m_store = nullptr, *m_close = nullptr;
    // Code that raises this must lower it again, also after an exception, or typing no longer
    // updates the totals.
    bool m_filling = false;
};

} // namespace kovira
