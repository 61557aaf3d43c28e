#pragma once

// What the customer-communication windows share: opening another registered form beside
// them, the pop-ups' keys, the system's message box, and the grid of the users a reminder
// or a message is for.
#include "crm/model/ReminderBook.h"

#include <QString>
#include <QTableWidget>

#include <functional>

class QComboBox;
class QDateTimeEdit;
class QEvent;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QObject;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace kovira {
class ButtonBar;
class Database;
class Session;
class DataGrid;
class GridTableModel;
struct GridColumn;
} // namespace kovira

namespace kovira::crm {

// A new instance of a registered form, shown in the main window's area (freed on close);
// null when no form has the name.
QWidget *openForm(const QString &formClass, QWidget *opener);

// A pop-up's keys: Esc closes without acknowledging (before the frame, which would click
// close_btn) and Down/Up walk the controls. True when the key was taken.
bool popupKey(QWidget *form, QObject *watched, QEvent *event);

// The grid buttons of a search window on its results: export, the print titled with the
// window's caption, the column chooser.
void connectGridTools(QWidget *window, DataGrid *grid, QPushButton *excel, QPushButton *print, QPushButton *columns);
// The results page of a search, added to `pages` as "Αποτελέσματα": the read-only grid
// (several rows selectable) over the status line.
struct SearchResultsPage {
    DataGrid *grid = nullptr;
    GridTableModel *model = nullptr;
    QLabel *status = nullptr;
};
SearchResultsPage searchResultsPage(QWidget *form, QTabWidget *pages, const QList<GridColumn> &columns);
// "Προβολή", "Καθαρισμός Κριτηρίων" and "Κλείσιμο" (which closes the form) at the right of a
// row added to `layout`.
struct SearchButtons {
    QPushButton *search = nullptr, *clear = nullptr, *close = nullptr;
};
SearchButtons searchButtons(QWidget *form, QVBoxLayout *layout);
// The grid's right-button menu in place of its own, filled by `fill` each time it opens.
void resultsMenu(QWidget *form, DataGrid *grid, const std::function<void(QMenu &)> &fill);
// A search's results layout in the user's layout file under `section`: 1 stores, 2 restores.
void searchLayout(int mode, const Session &session, DataGrid *grid, const QString &section);
// After the SMS queue's question, the distinct customers of the selected rows queued for the
// session's company; true when they were (an error is told).
bool queueSelectedForSms(Database &db, const Session &session, DataGrid *grid);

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

// The box of a reminder's or a message's users: "+" adds an empty row and makes it current,
// "−" drops the current row.
struct AssigneeBox {
    QGroupBox *box = nullptr;
    QToolButton *insert = nullptr, *remove = nullptr;
    AssigneeGrid *grid = nullptr;
};
AssigneeBox assigneeBox(QWidget *parent, const QString &title);

// The frame of the windows that list a year's entries and edit one (messages, reminders):
// the button bar with "Έτος :" below it, the pages "Ιστορικό" (the grid, a row of buttons
// under it) and the entry page, whose first row is "Ημερομηνία Δημιουργίας :".
struct YearListFrame {
    QComboBox *year = nullptr;
    QTabWidget *pages = nullptr;
    DataGrid *list = nullptr;
    GridTableModel *model = nullptr;
    QWidget *listPage = nullptr;
    QHBoxLayout *listButtons = nullptr; // under the grid; ends in a stretch
    QWidget *entryPage = nullptr;
    QGridLayout *entry = nullptr;       // row 0 holds the date
    QDateTimeEdit *date = nullptr;
};
YearListFrame yearListFrame(QWidget *form, ButtonBar *bar, const QList<GridColumn> &columns, const QString &entryTitle);

// The users' box beside the entry page's fields (rows 0 to rows − 1, the last of them
// stretching), the fields and the box sharing the width.
AssigneeBox entryAssignees(const YearListFrame &frame, const QString &title, int rows);

// The year shown without the combo's change signal; the year typed or chosen.
void setYearQuietly(QComboBox *year, int value);
int yearOf(const QComboBox *year);

// Down/Up in a one-line editor walk the window's controls. True when the key was taken.
bool arrowWalksFields(QWidget *form, QObject *watched, QEvent *event);

} // namespace kovira::crm
