#pragma once

// The code-table editors as data: one entry per table says what the one generic editor
// shows and how it writes, scopes and deletes. Table and column names here are constants
// of the code; nothing a user types reaches SQL as a name.
#include "core/model/grid/GridColumn.h"
#include "reference/procedures/tables/TableRules.h"
#include "reference/model/ScopedTable.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPoint>
#include <QString>

#include <functional>

namespace kovira::reference::tables {

enum class EditorKind { Text, Number, Money, Spin, Check, Colour, Memo, Lookup, Date };
enum class Placement { Designed, Centred, At };
enum class DeleteMode { Direct, Procedure };

struct CodeColumn {
    QString field;
    QString caption;
    EditorKind kind = EditorKind::Text;
    int decimals = 2;
    bool hidden = false;
    bool readOnly = false;
    // Read and shown, never written by the editor (a mark another process sets).
    bool shownOnly = false;
    // Lookup: fixed (stored value, text) pairs, or a query of (id, text) rows; ":company"
    // is bound to the session's company.
    QList<QPair<QVariant, QString>> choices;
    // Fixed choices that come from a setting, read each time the list opens.
    std::function<QList<QPair<QVariant, QString>>()> settingChoices;
    QString lookupSql;
    QString suffix; // " %" after percentages
    int width = 0;  // the grid column's width in pixels; 0: the grid's own
    // Memo: the caption of the box beside the grid that edits the current row's value
    // (the column's caption when empty).
    QString memoCaption;
    // The Greek reason a value cannot be stored, or empty; asked of every row before a store.
    std::function<QString(const QVariant &)> check;
};

struct CodeTableMember {
    QString formClass;
    QString command;  // the main-menu item, or empty (opened by the company card)
    QString caption;
    QString table;
    QString key;
    QString keyCaption;
    bool showKey = true;
    QString companyColumn; // empty: shared by every company
    QList<CodeColumn> columns; // after the key
    QString orderBy;
    DeleteMode deleteMode = DeleteMode::Direct;
    QString deleteProcedure, deleteKeyParam;
    QString question;      // empty: deletes without asking
    QString doneMessage;   // procedure deletes: shown on 1
    QString refusedMessage; // procedure deletes: shown otherwise (empty: nothing)
    QList<qint64> fixedIds; // rows the system relies on: the delete does nothing on them
    bool arrowKeys = false;
    Placement placement = Placement::Designed;
    QPoint position;
    QString newCaption = QStringLiteral("Νέα Καταχώρηση");
    // A stored row is changed only while it meets this condition (the program's own SQL);
    // a store of a row that no longer meets it is refused and writes nothing.
    QString updateCondition;
    // Rows of other tables that make a row "in use": a direct delete refuses it.
    QList<kovira::tables::UsageRef> usedBy;
    // Ranges that must neither be reversed nor overlap (bonus levels).
    QString rangeFrom, rangeTo;

    // The header band's title (the caption when empty) and explanation.
    QString heading, note;
    // The user's grid layout section (restored on show, stored on close); empty: none.
    QString layoutSection;
    bool exportGrid = false; // "Εξαγωγή Πίνακα σε Excel" on the button bar
    // Enter (also the Enter that ends a cell's typing) goes on to the next cell, at the end
    // of a row to the next row's first; a new row starts at its first cell to fill.
    bool enterMovesToNextCell = false;
    // The grid's right-button menu: each item opens the registered form `formClass` modally
    // on the focused stored row, its key given through the slot `keySlot(int)` (the form's
    // other int setters get 0); the rows are read again afterwards. Disabled while the form
    // is not registered.
    struct RowCommand {
        QString caption, formClass, keySlot;
        QStringList zeroSlots;
    };
    QList<RowCommand> rowCommands;
    QString header() const; // the explanation of the header band
};

// Every member, in menu order.
const QList<CodeTableMember> &codeTableMembers();
// The member of a form class (any case), or nullptr.
const CodeTableMember *codeTableMember(const QString &formClass);

// Lookup columns over the session company's product categories and manufacturers.
CodeColumn companyCategoryLookup(const QString &field, const QString &caption);
CodeColumn companyManufacturerLookup(const QString &field, const QString &caption);

QString deleteQuestion(); // "Είστε σίγουρος για τη διαγραφή της εγγραφής ;"
QString deleteDone();     // "Η διαγραφή ολοκληρώθηκε με επιτυχία."
QString deleteRefused();  // "Η διαγραφή δεν μπορεί να ολοκληρωθεί."
QString rowInUseText();   // the refusal of a direct delete of a row in use

// The rows of one member inside the session's company: edited in memory, stored by
// store() (validated first), deleted directly (unless in use) or through the member's
// procedure.
class CodeTable : public QObject {
    Q_OBJECT
public:
    CodeTable(Database &db, Scope scope, const CodeTableMember &member, QObject *parent = nullptr);

    const CodeTableMember &member() const { return m_member; }
    ScopedTable *rows() const { return m_rows; }
    GridTableModel *model() const { return m_rows->model(); }

    int load() { return m_rows->load(); }
    int rowCount() const { return m_rows->rowCount(); }
    QVariant value(int row, const QString &field) const { return m_rows->value(row, field); }
    void setValue(int row, const QString &field, const QVariant &v) { m_rows->setValue(row, field, v); }
    qint64 id(int row) const { return m_rows->id(row); }
    int insertRow() { return m_rows->insertRow(); }
    bool hasChanges() const { return m_rows->hasChanges(); }

    // The Greek reason the pending rows cannot be stored, or empty.
    QString validate() const;
    // Writes the pending rows; empty on success (nothing pending included), else the
    // message (nothing written).
    QString store();

    struct DeleteOutcome {
        bool deleted = false;
        QString message; // to show, or empty
    };
    // Deletes one row (pending changes of other rows are stored first).
    DeleteOutcome remove(int row);

    // Lookup rows of a column (fixed choices or its query in the company).
    QList<QPair<QVariant, QString>> choices(const CodeColumn &column) const;

private:
    Database &m_db;
    Scope m_scope;
    const CodeTableMember &m_member;
    ScopedTable *m_rows;
};

// The SMS text of the countries editor's help label.
QString smsRuleHelp();

} // namespace kovira::reference::tables
