/*
 * Keeps a list of print templates and an edit buffer in step through three states: browse, edit
 * and insert. load and setCurrent fill the buffer from the database and return to browse, setText
 * and setRows change it and start an edit, and post writes it and reads the stored row back. Row
 * changes pass through setCurrent, which drops whatever was not posted, so a caller that wants to
 * keep changes must post first. Listeners follow the one signal, changed().
 */
#include "reference/model/printing/PrintTemplateEditor.h"
#include "reference/procedures/printing/PrintTemplateProcedures.h"

#include "core/model/util/Messages.h"
#include "database/Database.h"

#include <QSqlQuery>

namespace kovira::reference {

namespace {

// The literals hold Greek text, so they are decoded as UTF-8.
QString s(const char *text) { return QString::fromUtf8(text); }

} // namespace

// The list is a child of this object and is filled by load(), not here. Its two columns follow the
// order of the SELECTs below, and column 0 must stay the id because currentId reads it from there.
PrintTemplateEditor::PrintTemplateEditor(Database &db, Scope scope, QObject *parent)
    : QObject(parent), m_db(db), m_scope(std::move(scope)),
      m_list(new GridTableModel({GridColumn(s("Template_ID"), s("Template_ID"), ColumnType::Integer),
                                 GridColumn(s("Template_Title"), s("Τίτλος Παραστατικού"))},
                                this))
{
}

qint64 PrintTemplateEditor::currentId() const
{
    return m_current >= 0 && m_current < m_list->rowCount() ? m_list->value(m_current, 0).toLongLong() : 0;
}

int PrintTemplateEditor::load()
{
    // The id is taken before the list is reloaded, since m_current is an index into the old rows.
    // During an insert nothing is kept and the first row becomes current.
    const qint64 keep = m_state == State::Insert ? 0 : currentId();
    QSqlQuery &q = m_db.exec(s("SELECT Template_ID, Template_Title FROM Print_Templates ORDER BY Template_ID"));
    const int n = m_list->load(q);
    int row = n > 0 ? 0 : -1;
    for (int r = 0; r < n; ++r)
        if (m_list->value(r, 0).toLongLong() == keep)
            row = r;
    setCurrent(row);
    return n;
}

void PrintTemplateEditor::read(qint64 id)
{
    // Without an id the buffer is emptied, so the texts of the previous template do not stay on
    // show.
    m_buffer = id > 0 ? printing::loadTemplate(m_db, id) : printing::PrintTemplate{};
}

void PrintTemplateEditor::setCurrent(int row)
{
    // A row outside the list becomes -1; currentId then gives 0 and read clears the buffer.
    m_current = row >= 0 && row < m_list->rowCount() ? row : -1;
    m_state = State::Browse;
    read(currentId());
    Q_EMIT changed();
}

void PrintTemplateEditor::touch()
{
    // Only a browsed template moves to edit. An insert stays an insert, because post chooses
    // between INSERT and UPDATE by this state.
    if (m_state == State::Browse) {
        if (m_current < 0)
            return; // nothing to edit
        m_state = State::Edit;
    }
    Q_EMIT changed();
}

void PrintTemplateEditor::setText(Text which, const QString &value)
{
    // Checked before the buffer is written: touch would refuse the edit as well, but by then the
    // text would already have changed.
    if (m_state == State::Browse && m_current < 0)
        return;
    QString *target = nullptr;
    switch (which) {
    case Text::Title: target = &m_buffer.title; break;
    case Text::Description: target = &m_buffer.description; break;
    case Text::Header: target = &m_buffer.header; break;
    case Text::Details: target = &m_buffer.details; break;
    case Text::Footer: target = &m_buffer.footer; break;
    }
    // Setting the same text again neither starts an edit nor emits changed().
    if (*target == value)
        return;
    *target = value;
    touch();
}

void PrintTemplateEditor::setRows(printing::Block block, int rows)
{
    // The same guards as in setText. A negative count is accepted into the buffer here and refused
    // by post.
    if (m_state == State::Browse && m_current < 0)
        return;
    int &target = block == printing::Block::Header ? m_buffer.headerRows : block == printing::Block::Details ? m_buffer.detailsRows : m_buffer.footerRows;
    if (target == rows)
        return;
    target = rows;
    touch();
}

void PrintTemplateEditor::insert()
{
    // m_current is left alone, so cancel can return to the template that was shown before.
    m_buffer = printing::PrintTemplate{};
    m_state = State::Insert;
    Q_EMIT changed();
}

QString PrintTemplateEditor::post()
{
    if (m_state == State::Browse)
        return {};
    // The checks run before any SQL, so a refused post leaves both state and buffer as they were.
    // The title is trimmed for this test only; the stored text keeps its blanks.
    if (m_buffer.title.trimmed().isEmpty())
        return s("Συμπληρώστε τον τίτλο του παραστατικού.");
    if (m_buffer.title.size() > 100)
        return s("Ο τίτλος του παραστατικού δεν μπορεί να ξεπερνά τους 100 χαρακτήρες.");
    if (m_buffer.headerRows < 0 || m_buffer.detailsRows < 0 || m_buffer.footerRows < 0)
        return s("Ο αριθμός γραμμών δεν μπορεί να είναι αρνητικός.");
    const Binds binds{{s("t"), m_buffer.title},       {s("d"), m_buffer.description}, {s("h"), m_buffer.header},
                      {s("l"), m_buffer.details},     {s("f"), m_buffer.footer},      {s("hr"), m_buffer.headerRows},
                      {s("dr"), m_buffer.detailsRows}, {s("fr"), m_buffer.footerRows}};
    qint64 id = m_buffer.id;
    if (m_state == State::Insert) {
        // RETURNING hands back the new id in the same statement, which is needed below to find the
        // row in the reloaded list.
        id = m_db.scalar(s("INSERT INTO Print_Templates (Template_Title, Template_Description, Template_Header, Template_Details,"
                           " Template_Footer, Template_HeaderRows, Template_DetailsRows, Template_FooterRows)"
                           " VALUES (:t, :d, :h, :l, :f, :hr, :dr, :fr) RETURNING Template_ID"),
                         binds)
                 .toLongLong();
    } else {
        // The id is added to a copy because the INSERT has no :id placeholder. Both statements
        // write Print_Templates alone; the template's fields are not saved here.
        Binds b = binds;
        b.add(s("id"), id);
        m_db.exec(s("UPDATE Print_Templates SET Template_Title = :t, Template_Description = :d, Template_Header = :h,"
                    " Template_Details = :l, Template_Footer = :f, Template_HeaderRows = :hr, Template_DetailsRows = :dr,"
                    " Template_FooterRows = :fr WHERE Template_ID = :id"),
                  b);
    }
    m_state = State::Browse;
    m_buffer.id = id;
    QSqlQuery &q = m_db.exec(s("SELECT Template_ID, Template_Title FROM Print_Templates ORDER BY Template_ID"));
    // The list is read again since the title may have changed or a row been added. The row is then
    // looked up by id, as its index may differ from before.
    m_list->load(q);
    int row = -1;
    for (int r = 0; r < m_list->rowCount(); ++r)
        if (m_list->value(r, 0).toLongLong() == id)
            row = r;
    setCurrent(row);
    return {};
}

void PrintTemplateEditor::cancel()
{
    if (m_state == State::Browse)
        return;
    // Reading the current row again restores the stored texts and returns to browse, after an edit
    // as after an insert.
    setCurrent(m_current);
}

int PrintTemplateEditor::remove()
{
    if (m_state == State::Insert) {
        // A template that was never posted has no row to delete, so dropping the buffer counts as
        // deleted.
        cancel();
        return 1;
    }
    const qint64 id = currentId();
    if (id <= 0)
        return 0;
    const int rv = proc::Delete_PrintTemplate(m_db, {.User_id = m_scope.userId, .Template_ID = id}).returnValue;
    // The index is saved because load makes the first row current once the deleted id is gone.
    // Deleting index 4 of five rows then selects index 3, and an emptied list gives -1. After a
    // refusal, load itself has kept the same template current.
    const int row = m_current;
    m_state = State::Browse;
    load();
    if (rv == 1)
        setCurrent(qMin(row, m_list->rowCount() - 1));
    return rv;
}

QString PrintTemplateEditor::move(int delta, int answer)
{
    // A new template is posted whatever the answer, an edited one only on mrYes. If the post
    // fails, the move stops and the buffer stays open for correction.
    if (m_state == State::Insert || (m_state == State::Edit && answer == mrYes)) {
        if (QString error = post(); !error.isEmpty())
            return error;
    }
    // m_current is read after the post, which may have moved it to the new row, so delta counts
    // from the template just saved.
    const int target = m_current + delta;
    if (target < 0 || target >= m_list->rowCount()) {
        setCurrent(m_current); // at the first or last: the changes are still dropped
        return {};
    }
    setCurrent(target);
    return {};
}

} // namespace kovira::reference
