/*
 * Declares a window built around one current remark: its id selects the thread on display and the
 * target of a new comment. The slots behind the buttons can also be called from code, with save
 * reporting success.
 */
#pragma once

// The customer remarks manager ("Διαχείρηση Παρατηρήσεων"): the company's open remarks (or
// all) with their latest comment, the current remark's text and its thread of comments in
// their states' colours.
#include "core/ui/frame/ModuleForm.h"
#include "crm/model/RemarkBook.h"
#include "database/Procedure.h"

class QPushButton;
class QTableWidget;
class QTextEdit;

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;
class Session;

class TCustomerComments_Form : public ModuleForm {
    Q_OBJECT
public:
    explicit TCustomerComments_Form(QWidget *parent = nullptr);
    TCustomerComments_Form(Database &db, Session &session, QWidget *parent = nullptr);

    qint64 commentId() const { return m_remarkId; }
    DataGrid *remarks() const { return m_grid; }
    QTableWidget *thread() const { return Thread_grid; }

public slots:
    void reload();
    void showAll();
    void newComment();
    void deleteComment();
    bool save();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void build();
    void loadRemarks();
    void loadThread();
    void chooseRemark(int row);
    void layouts(int mode);

    // Held by reference, as is the session, so both must outlive the form.
    Database &m_db;
    Session &m_session;
    crm::RemarkBook m_book;
    // The rows as last loaded; save finds edits by comparing the grid with them row by row.
    ResultSet m_loaded;
    // 0 means that no remark is current.
    qint64 m_remarkId = 0;
    bool m_all = false;
    // Set by the first show, before its load.
    bool m_placed = false;
    // Id and title of each comment state, offered in the drop-down of a new comment row.
    QList<QPair<QVariant, QString>> m_states;

public:
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
    QTextEdit *Text_rich = nullptr;
    QTableWidget *Thread_grid = nullptr;
    QPushButton *Save_btn = nullptr, *Close_btn = nullptr, *NewComment_btn = nullptr, *DeleteComment_btn = nullptr, *ShowAll_btn = nullptr,
                *Reload_btn = nullptr, *Excel_btn = nullptr;
};

} // namespace kovira
