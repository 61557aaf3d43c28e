#pragma once

#include <QHBoxLayout>
#include <QString>

class QPushButton;
class QWidget;

namespace kovira {

class DataGrid;
class FormRights;

// A push button named for the rights and the form frame (type-1 prefixes, Esc on
// "close_btn"): every form keeps the object names it has always had.
QPushButton *namedButton(QWidget *parent, const QString &name, const QString &text);

// The button bar of the list and administration forms: the form's commands from the left,
// then "Κλείσιμο" (`close_btn`) alone at the right end, which closes the form. A bar
// without the close button is a plain row of commands. The buttons belong to the form once
// the bar is added to its layout.
class ButtonBar : public QHBoxLayout {
public:
    enum class Close { Shown, None };

    explicit ButtonBar(QWidget *form, Close close = Close::Shown, const QString &closeText = QStringLiteral("Κλείσιμο"));

    // A command after the ones added before it.
    QPushButton *add(const QString &name, const QString &text);
    // The standard commands of a list, under the form's own names.
    QPushButton *addNew(const QString &name, const QString &text = QStringLiteral("Νέα Καταχώρηση"));
    QPushButton *addDelete(const QString &name, const QString &text = QStringLiteral("Διαγραφή"));
    QPushButton *addStore(const QString &name, const QString &text = QStringLiteral("Αποθήκευση"));
    // Exports the grid as the user's spreadsheet format.
    QPushButton *addExport(const QString &name, DataGrid *grid, const QString &text = QStringLiteral("Εξαγωγή Πίνακα σε Excel"));

    QPushButton *newButton() const { return m_new; }
    QPushButton *deleteButton() const { return m_delete; }
    QPushButton *storeButton() const { return m_store; }
    QPushButton *closeButton() const { return m_close; }

    // New, delete and store by the form's type-2 rights and the offline rule; delete also
    // needs a row to delete.
    void enableByRights(const FormRights &rights, bool offline, bool hasRows = true) const;

private:
    QWidget *m_form;
    QPushButton *m_new = nullptr, *m_delete = nullptr, *m_store = nullptr, *m_close = nullptr;
    int m_commands = 0;
};

} // namespace kovira
