#pragma once

// The save's problem lists (stock, insurer and customer-group rules) as one dialog: the
// offending lines, read-only, and the supervisor code that may let the save go on. The
// code is checked on the server; the dialog never sees a stored code.
#include "documents/model/save/ProblemLists.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kovira {
class Database;
class DataGrid;
class GridTableModel;
class Session;
} // namespace kovira

namespace kovira::docs {

class ProblemListDialog : public QDialog {
    Q_OBJECT
public:
    ProblemListDialog(Database &db, Session &session, const ProblemList &list, const QString &header, QWidget *parent = nullptr);

    // 1 a valid supervisor code was typed, 2 otherwise.
    int ShowMyModal();
    // How a refused code is told (the system message box by default).
    std::function<void(const QString &)> tell;

    DataGrid *grid() const { return m_grid; }
    QLineEdit *codeEdit() const { return m_code; }

public slots:
    void checkClick();

private:
    Database &m_db;
    Session &m_session;
    ProblemList m_list;
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
    QLineEdit *m_code = nullptr;
};

// The header of the lists: code text - number     -     storage text.
QString problemListHeader(const QString &codeText, const QString &number, const QString &storageText);

} // namespace kovira::docs
