#pragma once

// The template designer's logic: the list of templates, the current one in an edit buffer,
// and the dataset states the toolbar follows (browse, edit, insert).

#include "core/model/grid/GridModel.h"
#include "reference/model/ReferenceScope.h"
#include "reference/model/printing/PrintTemplate.h"

#include <QObject>

namespace kovira {
class Database;
}

namespace kovira::reference {

class PrintTemplateEditor : public QObject {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };
    enum class Text { Title, Description, Header, Details, Footer };

    PrintTemplateEditor(Database &db, Scope scope, QObject *parent = nullptr);

    // Template_ID and "Τίτλος Παραστατικού"; the texts stay in the buffer.
    GridTableModel *list() const { return m_list; }
    int load(); // throws DbError; keeps the current template when it is still there
    int rowCount() const { return m_list->rowCount(); }
    int current() const { return m_current; }
    qint64 currentId() const;
    // Makes a row current and reads it (changes not posted are dropped). Throws DbError.
    void setCurrent(int row);

    State state() const { return m_state; }
    const printing::PrintTemplate &buffer() const { return m_buffer; }
    // Typing: a browsed template goes into edit.
    void setText(Text which, const QString &value);
    void setRows(printing::Block block, int rows);

    void insert();
    // Writes the buffer; returns an error in Greek (nothing written) or an empty text.
    // Throws DbError.
    QString post();
    void cancel();
    // Through Delete_PrintTemplate: 1 deleted, -1 used by a document code, 0 none.
    int remove();

    // Previous / next: whether the user must be asked first (an edited, stored template).
    bool mustAsk() const { return m_state == State::Edit; }
    // Moves by delta after the answer (mrYes posts, anything else drops the changes; a new
    // template is posted). Returns an error of the post, else empty.
    QString move(int delta, int answer);

Q_SIGNALS:
    void changed(); // the buffer, the state or the current row changed

private:
    void read(qint64 id);
    void touch();

    Database &m_db;
    Scope m_scope;
    GridTableModel *m_list;
    int m_current = -1;
    State m_state = State::Browse;
    printing::PrintTemplate m_buffer;
};

} // namespace kovira::reference
