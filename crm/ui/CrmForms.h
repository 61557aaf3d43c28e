#pragma once

// What the customer-communication windows share: opening another registered form beside
// them, the pop-ups' keys, the system's message box, and the grid of the users a reminder
// or a message is for.
#include "crm/model/ReminderBook.h"

#include <QString>
#include <QTableWidget>

class QEvent;
class QGroupBox;
class QObject;
class QToolButton;
class QWidget;

namespace kovira::crm {

// A new instance of a registered form, shown in the main window's area (freed on close);
// null when no form has the name.
QWidget *openForm(const QString &formClass, QWidget *opener);

// A pop-up's keys: Esc closes without acknowledging (before the frame, which would click
// close_btn) and Down/Up walk the controls. True when the key was taken.
bool popupKey(QWidget *form, QObject *watched, QEvent *event);

// A plain message in the system's box.
void tell(const QString &text);
// Yes / No in the system's box; true for Yes.
bool askYesNo(const QString &caption, const QString &text);

// "Χρήστης" picked among the company's users, "Ειδοποιήθηκε" ticked or cleared by hand.
class AssigneeGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit AssigneeGrid(QWidget *parent = nullptr);
    // The company's users by last name (the pickers' lists, also of rows already there).
    void setUsers(const QList<QPair<qint64, QString>> &users);
    void addRow(qint64 userId, bool notified);
    void setAssignees(const QList<Assignee> &rows);
    QList<Assignee> assignees() const;

private:
    QList<QPair<qint64, QString>> m_users;
};

// The box of a reminder's or a message's users: "+" and "−" above the grid.
struct AssigneeBox {
    QGroupBox *box = nullptr;
    QToolButton *insert = nullptr, *remove = nullptr;
    AssigneeGrid *grid = nullptr;
};
AssigneeBox assigneeBox(QWidget *parent, const QString &title);

} // namespace kovira::crm
