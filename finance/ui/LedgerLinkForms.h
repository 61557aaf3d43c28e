/*
 * Declares one form that serves three ledger windows, told apart by the Kind given at
 * construction. Each subclass has a constructor that takes a database and a session and hands them
 * on with its own Kind. The form keeps references to both and holds its own row model, whose
 * contents callers reach through rows(). Refreshing, exporting and starting anew are slots.
 */
#pragma once

// The three ledger-link windows: the rows of their procedure in a grid and, on request,
// every row's line in a text file of the chosen code page.
#include "core/model/grid/GridModel.h"
#include "core/ui/frame/ModuleForm.h"

#include <functional>

class QComboBox;
class QDateEdit;
class QProgressBar;

namespace kovira {

class Database;
class DataGrid;
class Session;

class LedgerLinkForm : public ModuleForm {
    Q_OBJECT
public:
    enum class Kind { GeneralLedger, Accounts, RevenueBooks };
    LedgerLinkForm(Kind kind, Database &db, Session &session, QWidget *parent);

    GridTableModel &rows() { return m_rows; }
    QComboBox *exportTo() const { return m_exportTo; }
    QComboBox *exportType() const { return m_type; }
    QDateEdit *startDate() const { return m_start; }
    QDateEdit *endDate() const { return m_end; }
    // The file the export writes, from the dates now shown.
    QString fileName() const;

    // Public and assignable, so a caller can supply its own way of showing a message or choosing a
    // folder.
    std::function<void(const QString &)> tell;
    std::function<QString()> chooseFolder;

public Q_SLOTS:
    void refresh_btnClick();
    void exportClick();
    void newClick();

private:
    Kind m_kind;
    // Held by reference, so the database and the session must outlive the form.
    Database &m_db;
    Session &m_session;
    GridTableModel m_rows;
    QStringList m_lines;
    bool m_viewed = false;
    DataGrid *m_grid = nullptr;
    // Null until assigned, and the accessors above hand them out unchecked.
    QDateEdit *m_start = nullptr, *m_end = nullptr;
    QComboBox *m_software = nullptr, *m_storage = nullptr, *m_type = nullptr, *m_exportTo = nullptr;
    QProgressBar *m_progress = nullptr;
};

class TGLExport_form : public LedgerLinkForm {
    Q_OBJECT
public:
    explicit TGLExport_form(QWidget *parent = nullptr);
    TGLExport_form(Database &db, Session &session, QWidget *parent = nullptr) : LedgerLinkForm(Kind::GeneralLedger, db, session, parent) {}
};

class TGLExportCustomers_form : public LedgerLinkForm {
    Q_OBJECT
public:
    explicit TGLExportCustomers_form(QWidget *parent = nullptr);
    TGLExportCustomers_form(Database &db, Session &session, QWidget *parent = nullptr) : LedgerLinkForm(Kind::Accounts, db, session, parent) {}
};

class TGLExportEsodaEksoda_form : public LedgerLinkForm {
    Q_OBJECT
public:
    explicit TGLExportEsodaEksoda_form(QWidget *parent = nullptr);
    TGLExportEsodaEksoda_form(Database &db, Session &session, QWidget *parent = nullptr) : LedgerLinkForm(Kind::RevenueBooks, db, session, parent) {}
};

} // namespace kovira
