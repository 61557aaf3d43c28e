/*
 * Runs the import of a sheet in stages and leaves the storing of rows to the derived class. run
 * reads the headers, has them checked, validates the lookup columns and calls runRows if no cell
 * is red. Validation replaces names by the ids of the lookup tables, so the sheet itself carries
 * the resolved values from one stage to the next; a cell that cannot be resolved turns red and
 * holds the run. Derived classes convert cells with rowValues and report through refuseRow,
 * beginStatement, rowDone and rowFailed, which write to the two columns after the data and keep
 * the problem count.
 */
#include "exchange/model/SheetImport.h"

#include "core/model/sheet/SheetReader.h"
#include "database/ColumnLimits.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "exchange/procedures/ExchangeProcedures.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>

namespace kovira::exchange {

QString holdMessage()
{
    return QStringLiteral("Υπάρχουν τιμές σε πεδία που δεν ανταποκρίνονται σε αντίστοιχες τιμές της βάσης. Παρακαλώ διορθώστε και ξαναδοκιμάστε.");
}

QString unknownFieldMessage(const QString &header)
{
    return QStringLiteral("Άγνωστο πεδίο βάσης! Συμβουλευτείτε τον πίνακα πεδίων.") + u' ' + header;
}

QString RunOutcome::summary() const
{
    return QStringLiteral("Σύνολο γραμμών : %1\r\rΕγγραφές που ενημερώθηκαν : %2\rΝέες εγγραφές : %3\r\rΠροβληματικές γραμμές : %4")
        .arg(counts.rows)
        .arg(counts.updated)
        .arg(counts.inserted)
        .arg(counts.problems);
}

std::optional<double> greekNumber(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^[-+]?(\\d+|\\d{1,3}(\\.\\d{3})+)(,\\d+)?$"));
    const QString t = text.trimmed();
    if (!shape.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The dots must go before the comma becomes one, or the decimal point would be removed with
    // them.
    const double v = QString(t).remove(u'.').replace(u',', u'.').toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// Converts a cell by the kind of its database column. Returns nothing, with the reason in error,
// when the text does not fit the kind.
std::optional<QVariant> cellValue(const QString &table, const QString &column, const QString &text, QString *error)
{
    const std::optional<ColumnLimit> limit = ColumnLimits::schema().find(table, column);
    const QString t = text.trimmed();
    // A column without a known limit and a blank cell pass through unchanged, spaces included.
    if (!limit || t.isEmpty())
        return QVariant(text);
    switch (limit->kind) {
    case ColumnLimit::Kind::Int16:
    case ColumnLimit::Kind::Int32:
    case ColumnLimit::Kind::Int64: {
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (ok)
            return QVariant(v);
        // Yes/No columns may be typed as words.
        if (t.compare(QStringLiteral("Ναι"), Qt::CaseInsensitive) == 0)
            return QVariant(1);
        if (t.compare(QStringLiteral("Όχι"), Qt::CaseInsensitive) == 0)
            return QVariant(0);
        *error = QStringLiteral("Η τιμή «%1» του πεδίου %2 δεν είναι ακέραιος αριθμός.").arg(t, column);
        return std::nullopt;
    }
    case ColumnLimit::Kind::Decimal:
        // The parse just proves the shape. The value stays a string, "1.234,50" becoming
        // "1234.50", so the typed digits do not pass through a rounded double.
        if (const std::optional<double> v = greekNumber(t))
            return QVariant(QString(t).remove(u'.').replace(u',', u'.'));
        *error = QStringLiteral("Η τιμή «%1» του πεδίου %2 δεν είναι αριθμός (π.χ. 1.234,50).").arg(t, column);
        return std::nullopt;
    case ColumnLimit::Kind::Date:
    case ColumnLimit::Kind::DateTime: {
        // Typed as day/month/year and handed on in ISO order, year first.
        const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            return QVariant(d.toString(Qt::ISODate));
        *error = QStringLiteral("Η τιμή «%1» του πεδίου %2 δεν είναι ημερομηνία (ηη/μμ/εεεε).").arg(t, column);
        return std::nullopt;
    }
    default:
        return QVariant(text);
    }
}

SheetImport::SheetImport(ImportSheet &sheet, ImportEnv env, ImportPrompts prompts)
    : m_sheet(sheet), m_env(env), m_prompts(std::move(prompts))
{
}

SheetImport::~SheetImport() = default;

// The first header of that name, ignoring case, or -1. Callers also compare the indexes to learn
// which column stands further left.
int SheetImport::column(const QString &name) const
{
    for (int c = 0; c < m_headers.size(); ++c)
        if (m_headers.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// An absent column and a blank cell both give an empty string; a caller that must tell them apart
// asks column() first.
QString SheetImport::cell(int row, const QString &name) const
{
    const int c = column(name);
    return c < 0 ? QString() : m_sheet.text(row, c).trimmed();
}

// The stages must keep this order: runRows depends on the headers, on the ids written by
// validation and on m_counts. Values the user agrees to add are inserted while validating, so a
// sheet held for another cell may already have extended a lookup list.
RunOutcome SheetImport::run()
{
    RunOutcome out;
    // Without a confirmRun prompt the run starts unasked.
    if (m_prompts.confirmRun && !m_prompts.confirmRun())
        return out;
    // The ticks are this run's: an earlier file's columns never count as present.
    m_ticked.clear();
    m_rows = m_sheet.usedRows();
    if (m_rows == 0 || m_sheet.usedColumns() == 0) {
        out.end = RunEnd::Empty;
        return out;
    }
    readHeaders();
    QString message;
    // The header first: a sheet that cannot run adds nothing to the lookup lists either.
    if (!checkHeader(&message)) {
        out.end = RunEnd::Held;
        out.message = message;
        return out;
    }
    // validate returns true even with red cells; it fails just for faults that carry their own
    // message. That is why hasRed is asked separately, and why an empty message below means red
    // cells, explained by up to five of their reasons.
    if (!validate(&message) || m_sheet.hasRed()) {
        out.end = RunEnd::Held;
        out.message = message.isEmpty() ? holdMessage() : message;
        if (message.isEmpty()) {
            const QStringList reasons = m_sheet.reasons(5);
            if (!reasons.isEmpty())
                out.message += QStringLiteral("\n\n") + reasons.join(u'\n');
        }
        return out;
    }
    // colorRange takes the column before the row, the reverse of setText and markRed.
    m_sheet.colorRange(0, 0, m_result, 0, LightBlue);
    // The header row is not counted: 101 used rows make 100 records.
    out.counts.rows = m_rows - 1;
    // Points into this call's outcome while the rows run, so that refuseRow and rowFailed can
    // count problems; both skip the count when it is null.
    m_counts = &out.counts;
    if (m_prompts.progress)
        m_prompts.progress(1, m_rows);
    out.end = runRows(out);
    m_counts = nullptr;
    return out;
}

// Columns from m_result on belong to the reports, so a second run over the same sheet does not
// take them for fields.
void SheetImport::readHeaders()
{
    m_result = m_sheet.resultColumn();
    m_headers.clear();
    for (int c = 0; c < m_result; ++c)
        m_headers << m_sheet.text(0, c).trimmed();
}

// A header passes if it is in either list of the derived class, ignoring case. A blank header is
// looked up like the others.
bool SheetImport::checkHeader(QString *message)
{
    const QStringList allowed = allowedColumns();
    const QStringList insert = insertColumns();
    auto inList = [](const QStringList &list, const QString &name) {
        for (const QString &n : list)
            if (n.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (const QString &h : std::as_const(m_headers)) {
        if (!inList(allowed, h) && !inList(insert, h)) {
            *message = unknownFieldMessage(h);
            return false;
        }
        m_ticked.insert(h.toLower());
    }
    return true;
}

bool SheetImport::beforeLookups(QString *) { return true; }

// Colours and remembered answers go first. An old red mark would hold a sheet whose cell has since
// been corrected, and an old refusal would hide a value added to the table meanwhile. The headers
// are read again, so this also works without run().
bool SheetImport::validate(QString *message)
{
    m_sheet.clearColors();
    m_cache.clear();
    readHeaders();
    if (!beforeLookups(message))
        return false;
    return validateLookups(message);
}

// Resolves the lookup columns from left to right, so that a parent's id is in its cell before a
// child to its right needs it. Returns true even when cells turned red.
bool SheetImport::validateLookups(QString *message)
{
    const LookupRows lookups = readLookups(*m_env.db, masterTable());
    const int rows = m_sheet.usedRows();
    // A row the schema does not know stops the validation: its column stays red.
    for (const auto &refused : lookups.refused) {
        const int c = column(refused.first);
        // A refused lookup matters just when the sheet uses its column.
        if (c < 0)
            continue;
        for (int r = 1; r < rows; ++r)
            m_sheet.markRed(r, c, refused.second);
        *message = refused.second;
        return false;
    }
    int present = 0;
    for (const Lookup &l : lookups.rows)
        present += column(l.field) >= 0 ? 1 : 0;
    int done = 0;
    // Three lookup columns over 101 used rows make 300 steps. The minimum of 1 keeps the total
    // above zero for a sheet without lookups.
    const int total = qMax(1, present * (rows - 1));
    for (int c = 0; c < m_headers.size(); ++c) {
        const Lookup *lookup = nullptr;
        for (const Lookup &l : lookups.rows)
            if (l.field.compare(m_headers.at(c), Qt::CaseInsensitive) == 0)
                lookup = &l;
        if (!lookup)
            continue;
        const Lookup *parentLookup = nullptr;
        for (const Lookup &l : lookups.rows)
            if (!lookup->parentField.isEmpty() && l.field.compare(lookup->parentField, Qt::CaseInsensitive) == 0)
                parentLookup = &l;
        const int parentColumn = lookup->parentField.isEmpty() ? -1 : column(lookup->parentField);
        for (int r = 1; r < rows; ++r) {
            resolve(r, c, *lookup, parentLookup, parentColumn);
            if (m_prompts.progress)
                m_prompts.progress(++done, total);
        }
    }
    return true;
}

// Leaves the cell with an id that exists in the lookup table, or red with a reason. The order is:
// remembered answer, number taken as an id, text matched by name, and last the offer to add it.
void SheetImport::resolve(int row, int col, const Lookup &lookup, const Lookup *parentLookup, int parentColumn)
{
    const QString text = m_sheet.text(row, col).trimmed();
    if (text.isEmpty()) {
        // A lookup column must be filled in each row, also where the row would merely update a
        // record.
        m_sheet.markRed(row, col, QStringLiteral("Κενή τιμή."));
        return;
    }
    qint64 parent = 0;
    const bool withParent = !lookup.parent.isEmpty() && parentColumn >= 0;
    if (withParent) {
        bool ok = false;
        parent = m_sheet.text(row, parentColumn).trimmed().toLongLong(&ok);
        // The parent's text may be a number and still be wrong, as an id that was not found; the
        // red mark is what tells.
        if (!ok || m_sheet.backColor(row, parentColumn) == Red) {
            m_sheet.markRed(row, col, QStringLiteral("Ο κατασκευαστής της γραμμής δεν βρέθηκε."));
            return;
        }
    }
    // The parent is part of the key because one name can exist under two parents: under 12 and
    // under 15 it has two ids. Without a parent column the part is 0.
    const QString key = lookup.field.toLower() + u'|' + QString::number(parent) + u'|' + text;
    if (m_cacheLookups) {
        const auto it = m_cache.constFind(key);
        if (it != m_cache.cend()) {
            // An empty id marks a remembered refusal, with its reason as the second value.
            if (it->first.isEmpty())
                m_sheet.markRed(row, col, it->second);
            else if (it->first != text)
                m_sheet.setText(row, col, it->first);
            return;
        }
    }
    // An id, or the reason the text is red.
    auto remember = [&](const QString &id) {
        // The reason is read back from the cell, so markRed must come before remember for a
        // refusal.
        if (m_cacheLookups)
            m_cache.insert(key, {id, id.isEmpty() ? m_sheet.reason(row, col) : QString()});
    };
    Binds binds;
    const QString scope = lookupScope(lookup, parentLookup, withParent, binds, m_env.companyId, parent);
    bool isNumber = false;
    const qint64 number = text.toLongLong(&isNumber);
    Database &db = *m_env.db;
    // Digits are taken as an id and not searched as a name, so an entry named "52" cannot be
    // reached by its name.
    if (isNumber) {
        binds.add(QStringLiteral("id"), number);
        const qint64 n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :id AND %3").arg(lookup.table, lookup.identity, scope), binds)
                             .toLongLong();
        if (n != 1) {
            m_sheet.markRed(row, col, QStringLiteral("Δεν υπάρχει εγγραφή με κωδικό %1 στον βοηθητικό πίνακα.").arg(number));
            remember(QString());
        } else {
            remember(text);
        }
        return;
    }
    binds.add(QStringLiteral("t"), text);
    // Two rows suffice to tell a unique name from a duplicate one.
    QSqlQuery &q = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :t AND %4").arg(lookup.identity, lookup.table, lookup.match, scope)
                               + db.dialect().limit(2),
                           binds);
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    if (ids.size() == 1) {
        m_sheet.setText(row, col, ids.first());
        remember(ids.first());
        return;
    }
    if (ids.size() > 1) {
        const QString why = QStringLiteral("Υπάρχει διπλή εγγραφή στον βοηθητικό πίνακα.\rΓια την τιμή :") + text;
        m_sheet.markRed(row, col, why);
        remember(QString());
        if (m_prompts.message)
            m_prompts.message(why);
        return;
    }
    // mayAdd comes first, so the user is not asked about a table that may not grow. A refusal is
    // remembered, and with the cache on the same text is not asked about again in later rows.
    if (!mayAdd(lookup) || !m_prompts.addValue || !m_prompts.addValue(text)) {
        m_sheet.markRed(row, col, QStringLiteral("Η τιμή «%1» δεν υπάρχει στον βοηθητικό πίνακα.").arg(text));
        remember(QString());
        return;
    }
    qint64 under = parent;
    // The new value needs a parent the sheet does not give, so the user picks one; 0 or less means
    // none was picked. That outcome is not remembered, so the next row with the same text asks
    // again.
    if (!lookup.parent.isEmpty() && !withParent) {
        under = m_prompts.pickManufacturer ? m_prompts.pickManufacturer() : 0;
        if (under <= 0) {
            m_sheet.markRed(row, col, QStringLiteral("Δεν επιλέχθηκε κατασκευαστής για τον νέο τύπο."));
            return;
        }
    }
    try {
        const ProcResult r = proc::ExchangeLookupInsert(db, {.User_id = m_env.userId, .MasterTable = masterTable(), .Field = lookup.field,
                                                             .Value = text, .Parent_id = under});
        // A failed insert is not remembered either, here or in the catch below, so a later row
        // with this text tries anew.
        if (r.returnValue != 1) {
            m_sheet.markRed(row, col, QStringLiteral("Η τιμή «%1» δεν καταχωρήθηκε στον βοηθητικό πίνακα.").arg(text));
            return;
        }
        const QString id = r.output(QStringLiteral("@New_id")).toString();
        m_sheet.setText(row, col, id);
        remember(id);
    } catch (const DbError &e) {
        m_sheet.markRed(row, col, e.message());
    }
}

// Asked before the user is offered to add a missing value; false turns the cell red instead.
bool SheetImport::mayAdd(const Lookup &lookup) const
{
    // Shops are the company's structure: never made from a sheet.
    return lookup.table.compare(QLatin1String("Shops"), Qt::CaseInsensitive) != 0;
}

// For a row turned away before it is stored, or whose reason should replace the statement text. It
// counts a problem, as rowFailed does, so a row must go through just one of the two.
void SheetImport::refuseRow(int row, const QString &reason, const QString &result)
{
    m_sheet.setText(row, m_result, QStringLiteral("ERROR= ") + reason);
    m_sheet.setText(row, m_result + 1, result);
    m_sheet.colorRange(0, row, m_result + 1, row, Red);
    if (m_counts)
        ++m_counts->problems;
}

void SheetImport::beginStatement(int row, const QString &statement) { m_sheet.setText(row, m_result, QStringLiteral("QUERY=") + statement); }

void SheetImport::rowDone(int row, const QString &word, quint32 color)
{
    m_sheet.setText(row, m_result + 1, QStringLiteral("RESULT=") + word);
    m_sheet.colorRange(0, row, m_result + 1, row, color);
}

// Writes to the second report column alone, so the text left by beginStatement stays beside the
// error.
void SheetImport::rowFailed(int row, const QString &message)
{
    m_sheet.setText(row, m_result + 1, QStringLiteral("RESULT=ERROR : ") + message);
    m_sheet.colorRange(0, row, m_result + 1, row, Red);
    if (m_counts)
        ++m_counts->problems;
}

// The header counts as the first step, hence row + 1: the last row reports the full total.
void SheetImport::step(int row)
{
    if (m_prompts.progress)
        m_prompts.progress(row + 1, m_rows);
}

// Collects the row's converted cells by column. The names in skip must be lower-case. On false the
// row is already refused and counted, and values may be partly filled, so the caller should drop
// them.
bool SheetImport::rowValues(int row, const QString &table, const QSet<QString> &skip, QVariantMap *values, bool keepEmpty)
{
    for (int c = 0; c < m_headers.size(); ++c) {
        const QString name = m_headers.at(c);
        if (skip.contains(name.toLower()))
            continue;
        const QString text = m_sheet.text(row, c);
        // An empty cell leaves the stored value as it was.
        if (text.trimmed().isEmpty() && !keepEmpty)
            continue;
        QString error;
        const std::optional<QVariant> v = cellValue(table, name, text, &error);
        if (!v) {
            refuseRow(row, error);
            return false;
        }
        // The key keeps the header's spelling, and QVariantMap keys are case-sensitive. A caller
        // that adds a column by name must know that the sheet lacks it, or the map could hold it
        // twice.
        values->insert(name, *v);
    }
    return true;
}

} // namespace kovira::exchange
