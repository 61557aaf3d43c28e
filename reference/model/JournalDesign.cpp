/*
 * Keeps the journals of one sort, and the lines of the journal being shown, in two ScopedTable
 * grids whose table and column names come from KindInfo. load() reads the headers and passes the
 * first one to showLinesOf(), which sets m_shown; addLine() works on that journal. Adding a line
 * or removing a stored row writes to the database at once and then rereads the grid, so row
 * numbers taken before such a call may no longer fit.
 */
#include "reference/model/JournalDesign.h"

#include "core/model/lists/ListChanges.h"
#include "database/Database.h"

namespace kovira::reference {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

TableSpec headerSpec(const journals::KindInfo &k)
{
    TableSpec t;
    t.table = k.headerTable;
    t.key = k.key();
    t.companyColumn = k.companyColumn();
    GridColumn key(k.key(), QStringLiteral("A.A"), ColumnType::Integer);
    key.readOnly = true;
    key.width = 50;
    GridColumn title(k.titleColumn(), u8("Τίτλος Ημερολογίου"));
    title.width = 260;
    t.columns = {key, title};
    t.writeColumns = {k.titleColumn()};
    return t;
}

// Lines have no company column of their own: the company is reached through the journal, from
// lineJournal() to the header key and its company column. removeLine() follows the same path in
// its SQL.
TableSpec lineSpec(const journals::KindInfo &k)
{
    TableSpec t;
    t.table = k.lineTable;
    t.key = k.lineKey();
    t.parentTable = k.headerTable;
    t.parentLink = k.lineJournal();
    t.parentKey = k.key();
    t.parentCompanyColumn = k.companyColumn();
    GridColumn key(k.lineKey(), QStringLiteral("A.A"), ColumnType::Integer);
    key.visible = false;
    GridColumn journal(k.lineJournal(), QString(), ColumnType::Integer);
    journal.visible = false;
    GridColumn kind(k.lineTransaction(), QString(), ColumnType::Integer);
    kind.visible = false;
    t.columns = {key, journal, kind};
    t.writeColumns = {k.lineJournal(), k.lineTransaction()};
    if (k.hasSign) {
        GridColumn sign(k.lineSign(), u8("Πρόσημο"));
        sign.width = 60;
        t.columns << sign;
        t.writeColumns << k.lineSign();
    }
    GridColumn code(QStringLiteral("transaction_code"), QStringLiteral("Κ.Κ."));
    code.width = 80;
    // Code and description are looked up in Transactions through the line's kind id and neither is
    // in writeColumns, so a renamed kind shows its new text on old lines too.
    t.addExpression(code, QStringLiteral("SELECT transaction_code FROM Transactions WHERE transaction_id = ") + k.lineTransaction());
    GridColumn text(QStringLiteral("transaction_description"), u8("Περιγραφή Κίνησης"));
    text.width = 260;
    t.addExpression(text, QStringLiteral("SELECT transaction_description FROM Transactions WHERE transaction_id = ") + k.lineTransaction());
    t.orderBy = k.lineKey();
    return t;
}

} // namespace

// m_scope and m_info are declared before the two tables and so are ready when these are built; the
// scope parameter has been moved from by then, so use m_scope.
JournalDesign::JournalDesign(Database &db, Scope scope, journals::Kind kind)
    : m_db(db), m_scope(std::move(scope)), m_info(journals::kindInfo(kind)),
      m_headers(std::make_unique<ScopedTable>(db, m_scope, headerSpec(m_info))),
      m_lines(std::make_unique<ScopedTable>(db, m_scope, lineSpec(m_info)))
{
}

int JournalDesign::load()
{
    const int n = m_headers->load();
    showLinesOf(n > 0 ? 0 : -1);
    return n;
}

void JournalDesign::showLinesOf(int headerRow)
{
    // Any row outside the grid, such as -1, gives 0, which also makes addLine() refuse.
    m_shown = headerRow >= 0 && headerRow < m_headers->rowCount() ? m_headers->id(headerRow) : 0;
    // A journal not yet stored shows no lines: 0 is no journal's id.
    m_lines->setFixed(m_info.lineJournal(), m_shown);
    m_lines->load();
}

bool JournalDesign::addLine(qint64 transactionId)
{
    if (m_shown <= 0 || transactionId <= 0)
        return false;
    const QVariant ok = m_db.scalar(QStringLiteral("SELECT 1 FROM Transactions WHERE transaction_id = :t AND Transaction_Company_ID = :c"
                                                   " AND transaction_type = :type"),
                                    {{QStringLiteral("t"), transactionId}, {QStringLiteral("c"), m_scope.companyId}, {QStringLiteral("type"), m_info.transactionType}});
    if (!ok.isValid())
        return false;
    // Only the kind is set here; the journal is the one showLinesOf() fixed.
    const int row = m_lines->insertRow();
    m_lines->setValue(row, m_info.lineTransaction(), transactionId);
    try {
        m_lines->store();
    } catch (...) {
        // A failed store must not leave the unsaved line in the grid; the error still reaches the
        // caller.
        m_lines->cancelRow(row);
        throw;
    }
    m_lines->load();
    return true;
}

bool JournalDesign::removeJournal(int headerRow)
{
    if (headerRow < 0 || headerRow >= m_headers->rowCount())
        return false;
    if (m_headers->isNew(headerRow)) {
        m_headers->cancelRow(headerRow);
        return true;
    }
    const qint64 id = m_headers->id(headerRow);
    bool removed = false;
    m_db.transaction(Database::Mode::Write, [&] {
        const Binds binds{{QStringLiteral("id"), id}, {QStringLiteral("c"), m_scope.companyId}};
        // The company is checked inside the write transaction, because the delete of the lines
        // below filters by journal id alone.
        removed = m_db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :id AND %3 = :c").arg(m_info.headerTable, m_info.key(), m_info.companyColumn()), binds)
                      .isValid();
        if (!removed)
            return;
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(m_info.lineTable, m_info.lineJournal()), {{QStringLiteral("id"), id}});
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :id AND %3 = :c").arg(m_info.headerTable, m_info.key(), m_info.companyColumn()), binds);
    });
    if (!removed)
        return false;
    ListChanges::tableChanged(m_info.headerTable);
    load();
    return true;
}

bool JournalDesign::removeLine(int lineRow)
{
    if (lineRow < 0 || lineRow >= m_lines->rowCount())
        return false;
    if (m_lines->isNew(lineRow)) {
        m_lines->cancelRow(lineRow);
        return true;
    }
    const qint64 id = m_lines->id(lineRow);
    QSqlQuery &q = m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :id AND %3 IN (SELECT %4 FROM %5 WHERE %6 = :c)")
                                 .arg(m_info.lineTable, m_info.lineKey(), m_info.lineJournal(), m_info.key(), m_info.headerTable, m_info.companyColumn()),
                             {{QStringLiteral("id"), id}, {QStringLiteral("c"), m_scope.companyId}});
    // Read before the reload runs more queries; 0 means the line was already gone or belongs to
    // another company's journal.
    const bool done = q.numRowsAffected() == 1;
    m_lines->load();
    return done;
}

} // namespace kovira::reference
