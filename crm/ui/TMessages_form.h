#pragma once

// " Μηνύματα": the year's internal messages of the company's visible shops, newest first,
// and the edit page of one message with its recipients. Whoever saves a message becomes
// its author; a message is never stored without a recipient.
#include "core/model/rights/Rights.h"
#include "core/ui/frame/ModuleForm.h"
#include "crm/model/MessageBook.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;

namespace kovira {
class DataGrid;
class Database;
class GridTableModel;
class Session;
} // namespace kovira

namespace kovira::crm {

class AssigneeGrid;

class TMessages_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TMessages_form(QWidget *parent = nullptr);
    TMessages_form(Database &db, Session &session, QWidget *parent = nullptr);

    void setYear(int year);
    int year() const;
    const QList<MessageEntry> &rows() const { return m_rows; }
    const MessageEntry &current() const { return m_entry; }

    QComboBox *Year = nullptr;
    QTabWidget *PageControl = nullptr;
    DataGrid *list = nullptr;
    QPushButton *add_new = nullptr, *delete_btn = nullptr, *store_btn = nullptr, *close_btn = nullptr, *delete_btn1 = nullptr;
    QDateTimeEdit *date_edit = nullptr;
    QLineEdit *Title = nullptr;
    QTextEdit *info = nullptr;
    AssigneeGrid *users = nullptr;
    QToolButton *userInsert = nullptr, *userDelete = nullptr;

public slots:
    void reload();
    void add_newClick();
    bool store_btnClick();
    void delete_btnClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void rowFocused(int row);
    void showEntry(const MessageEntry &entry);

    Database &m_db;
    Session &m_session;
    MessageBook m_book;
    GridTableModel *m_model = nullptr;
    QList<MessageEntry> m_rows;
    MessageEntry m_entry;
    FormRights m_rights;
    bool m_shown = false;
};

} // namespace kovira::crm
