#pragma once

// The small widgets the money and bank movement windows build alike.
#include <QString>

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::finance::entry {

inline QString u8(const char *t) { return QString::fromUtf8(t); }
QLineEdit *lineEdit(QWidget *parent, const char *name);
// The "…" button beside a picker's editor.
QPushButton *ellipsis(QWidget *parent, const char *name);
QWidget *withButton(QWidget *parent, QWidget *editor, QPushButton *button);
// The two-line bold header ("Διαχείριση Κινήσεων" / "Λογαριασμών").
QWidget *heading(QWidget *parent, const char *first, const char *second);
// The company's storages in the user's visible shops, the user's document storage chosen;
// with LockStorages the list cannot be changed.
void fillStorages(QComboBox *box, Database &db, const Session &session);
// The shared money account categories by title, after an empty entry.
void fillCategories(QComboBox *box, Database &db);

// "Καταχώρηση", "Καθαρισμός πεδίων" and "Κλείσιμο" at the right of the entry windows.
struct EntryButtons {
    QPushButton *store = nullptr, *refresh = nullptr, *close = nullptr;
};
EntryButtons addEntryButtons(QWidget *window, QBoxLayout *layout);

} // namespace kovira::finance::entry
