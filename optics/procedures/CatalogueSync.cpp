/*
 * Copies a company's manufacturers, their types and the price-list tables from the central
 * database into the local one, and can link existing local rows to central ones by matching names.
 * Manufacturers go first, then types, then price lists, because each stage finds its owners
 * through central keys already stored in the local SRV_id columns. A step reads its central rows
 * completely, writes them in one local transaction and reports its outcome in a CatalogueStep.
 * Price lists are incremental: GlsSyncState remembers how far the company has read, and clearing
 * the catalogue also forgets that position.
 */
#include "optics/procedures/CatalogueSync.h"

#include "database/DbError.h"
#include "database/GreekFold.h"

#include <QHash>

namespace kovira::optics {

namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

QString doubleLinkText()
{
    return s("Υπάρχουν παραπάνω από μία εγγραφες συνδεδεμένες με την ίδια εγγραφή του Vorlane Server.\n"
             "Η διαδικασία θα σταματήσει, παρακαλώ διορθώστε τις κοινές εγγραφές.");
}

QString unlinkedManufacturerText()
{
    return s("Δεν υπάρχει σύνδεση κάποιου Κατασκευαστή με τον αντίστοιχο του στον Vorlane Server.\n"
             "Επιλέξτε ξανά συνδέσεις κατασκευαστών.");
}

// The date-time zero point an empty central stamp is written as.
QString zeroStamp() { return QStringLiteral("1899-12-30 00:00:00.000"); }

// A central stamp as text at the engine's full precision, in one shape on both engines so
// stamps compare as text.
QString stampText(const Database &central, const QString &column)
{
    return central.engine() == Engine::PostgreSQL ? QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS.US')").arg(column)
                                                  : QStringLiteral("CAST(%1 AS TEXT)").arg(column);
}

// The counterpart of stampText() for bound values: PostgreSQL needs the text cast before it can be
// compared with or stored in a timestamp column, while the other engine takes the text as it is.
// Pass the database the statement runs on, since the central and local engines may differ.
QString stampParam(const Database &db, const QString &param)
{
    return db.engine() == Engine::PostgreSQL ? QStringLiteral("CAST(%1 AS TIMESTAMP)").arg(param) : param;
}

// A NULL from the central side becomes 0, so the numeric columns written here do not receive NULL.
QVariant number(const QVariant &v) { return v.isNull() || !v.isValid() ? QVariant(0) : v; }
// An empty text, never a null one: the driver binds a null string as NULL.
QVariant text(const QVariant &v)
{
    const QString t = v.isNull() || !v.isValid() ? QString() : v.toString();
    return t.isNull() ? QVariant(QStringLiteral("")) : QVariant(t);
}
// Reduces a tick to exactly 0 or 1: NULL gives 0, and a nonzero value such as -1 gives 1.
QVariant flag(const QVariant &v) { return v.isNull() || !v.isValid() ? 0 : (v.toLongLong() != 0 ? 1 : 0); }

// Only integers are joined, so the result can be placed straight into an IN clause without binds.
// An empty list gives an empty text, and PostgreSQL rejects IN (), so callers leave the whole
// condition out in that case.
QString idList(const QList<qint64> &ids)
{
    QStringList out;
    for (qint64 id : ids)
        out << QString::number(id);
    return out.join(u',');
}

// Central key → local key of the company's linked manufacturers or types (the first when
// several).
QHash<qint64, qint64> linkedKeys(Database &local, qint64 company, bool types)
{
    const QString sql = types ? QStringLiteral("SELECT t.ManufacturerType_SRV_id, t.ManufacturerType_id FROM ProductsManufacturersTypes t"
                                               " JOIN ProductsManufacturers m ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id"
                                               " WHERE m.manufacturer_company_id = :c AND t.ManufacturerType_SRV_id IS NOT NULL"
                                               " ORDER BY t.ManufacturerType_id DESC")
                              : QStringLiteral("SELECT manufacturer_SRV_id, manufacturer_id FROM ProductsManufacturers"
                                               " WHERE manufacturer_company_id = :c AND manufacturer_SRV_id IS NOT NULL ORDER BY manufacturer_id DESC");
    QHash<qint64, qint64> map;
    // The descending order matters because insert() replaces an earlier entry. If local rows 12
    // and 5 both name central key 7, 12 arrives first and 5 overwrites it, leaving 7 → 5.
    QSqlQuery &q = local.exec(sql, {{QStringLiteral("c"), company}});
    while (q.next())
        map.insert(q.value(0).toLongLong(), q.value(1).toLongLong()); // lowest local key last, so it wins
    return map;
}

// How many of the company's local rows name each central key.
QHash<qint64, int> linkCounts(Database &local, qint64 company, bool types)
{
    const QString sql = types ? QStringLiteral("SELECT t.ManufacturerType_SRV_id, COUNT(*) FROM ProductsManufacturersTypes t"
                                               " JOIN ProductsManufacturers m ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id"
                                               " WHERE m.manufacturer_company_id = :c AND t.ManufacturerType_SRV_id IS NOT NULL GROUP BY t.ManufacturerType_SRV_id")
                              : QStringLiteral("SELECT manufacturer_SRV_id, COUNT(*) FROM ProductsManufacturers"
                                               " WHERE manufacturer_company_id = :c AND manufacturer_SRV_id IS NOT NULL GROUP BY manufacturer_SRV_id");
    QHash<qint64, int> counts;
    QSqlQuery &q = local.exec(sql, {{QStringLiteral("c"), company}});
    while (q.next())
        counts.insert(q.value(0).toLongLong(), q.value(1).toInt());
    return counts;
}

// One fetched row, its values in the order of the SELECT list. Callers address them by position,
// so a change to a column list must be carried through to the indexes used on its rows.
struct Row {
    QList<QVariant> values;
};

// Copies the whole result into memory, which gives the caller the total before any writing starts
// and lets the local transaction run without reading from the central database. columns must equal
// the number of selected columns.
QList<Row> readAll(QSqlQuery &q, int columns)
{
    QList<Row> rows;
    while (q.next()) {
        Row r;
        r.values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            r.values << q.value(i);
        rows << std::move(r);
    }
    return rows;
}

// The local copy of a central row's owner column: manufacturers carry a reference, so an
// unlinked one is written empty; types are plain keys, written 0.
QVariant ownerValue(const QHash<qint64, qint64> &map, const GlsTableSpec &t, const QVariant &central)
{
    // A central NULL converts to 0 and is looked up like any other key. The fallback for
    // manufacturers is a typed null, which binds as NULL.
    const auto it = map.constFind(central.toLongLong());
    if (it != map.constEnd())
        return *it;
    return t.ownerIsType ? QVariant(0) : QVariant(QMetaType(QMetaType::LongLong));
}

} // namespace

// This order is shared by run(), the count and the clearing, so a table added here takes part in
// all three; it also needs a title in catalogueStepTitle().
QList<GlsTable> catalogueTables()
{
    return {GlsTable::Prices, GlsTable::Categories, GlsTable::CategoriesConnect, GlsTable::Adds, GlsTable::AddsConnect};
}

QString catalogueStepTitle(GlsTable table)
{
    switch (table) {
    case GlsTable::Prices: return s("ΤΙΜΟΚΑΤΑΛΟΓΟΙ");
    case GlsTable::Categories: return s("ΚΑΤΗΓΟΡΙΕΣ");
    case GlsTable::CategoriesConnect: return s("ΚΑΤΗΓΟΡΙΕΣ  ΣΥΝΔΕΣΗ");
    case GlsTable::Adds: return s("ΠΡΟΣΘΕΤΕΣ ΑΞΙΕΣ");
    case GlsTable::AddsConnect: return s("ΠΡΟΣΘΕΤΕΣ ΑΞΙΕΣ  ΣΥΝΔΕΣΗ");
    }
    return {};
}

CatalogueSync::CatalogueSync(Database &local, Database &central, qint64 company) : m_local(local), m_central(central), m_company(company) {}

// Called once per row, skipped price rows included, while the local write transaction is still
// open. A slow onProgress handler therefore keeps that transaction open longer.
void CatalogueSync::advance(CatalogueStep &step)
{
    ++step.processed;
    if (onProgress)
        onProgress(step.processed);
}

// A step that stopped wrote nothing: its transaction rolled back or never began.
void CatalogueSync::settle(CatalogueStep &step)
{
    step.done = step.reason.isEmpty();
    if (!step.done)
        step.inserted = step.updated = step.skipped = 0;
}

// The leading space and the unqualified column name are relied on by types(), which rewrites "
// Manufacturer_id" to " m.Manufacturer_id" for its join. Changing this text without that
// replacement would leave the column ambiguous or unqualified there.
QString CatalogueSync::manufacturerScope() const
{
    return filter.isEmpty() ? QString() : QStringLiteral(" AND Manufacturer_id IN (%1)").arg(idList(filter));
}

QList<CatalogueStep> CatalogueSync::run(bool prices)
{
    // The braces evaluate left to right, so manufacturers() has finished before types() starts. A
    // stopped step does not end the run: the later ones still execute, using whatever links exist
    // locally, and the caller finds each outcome in the returned list.
    QList<CatalogueStep> steps{manufacturers(), types()};
    if (prices)
        for (GlsTable t : catalogueTables())
            steps << priceList(t);
    return steps;
}

CatalogueStep CatalogueSync::manufacturers()
{
    CatalogueStep step{.title = s("ΚΑΤΑΣΚΕΥΑΣΤΕΣ")};
    try {
        QSqlQuery &q = m_central.exec(QStringLiteral("SELECT Manufacturer_id, Manufacturer_name, Manufacturer_isActive FROM ProductsManufacturers"
                                                     " WHERE Manufacturer_Company_ID = :c")
                                          + manufacturerScope() + QStringLiteral(" ORDER BY Manufacturer_id"),
                                      {{QStringLiteral("c"), m_company}});
        // The rows are taken out before the local transaction opens, so a failure of the central
        // query is reported without a local write having begun.
        const QList<Row> rows = readAll(q, 3);
        step.total = rows.size();
        if (onStep)
            onStep(step.title, step.total);
        m_local.transaction(Database::Mode::Write, [&] {
            // The counters start again inside the body, so that if the transaction body were run
            // more than once only the last pass would be counted.
            step.processed = step.inserted = step.updated = 0;
            const QHash<qint64, int> counts = linkCounts(m_local, m_company, false);
            // The whole list is checked before the first write. Returning from the body is a
            // normal end and not an error, so a check placed among the updates could leave part of
            // the rows written.
            for (const Row &r : rows)
                if (counts.value(r.values[0].toLongLong()) > 1) {
                    step.reason = doubleLinkText();
                    return;
                }
            const QHash<qint64, qint64> linked = linkedKeys(m_local, m_company, false);
            for (const Row &r : rows) {
                const Binds b{{QStringLiteral("n"), text(r.values[1])}, {QStringLiteral("a"), flag(r.values[2])}};
                // A linked row is overwritten with the central name and active flag, under its own
                // local key. An unlinked one is inserted with the central key in
                // manufacturer_SRV_id, so the next run finds it and updates it instead of adding
                // it again.
                if (const auto it = linked.constFind(r.values[0].toLongLong()); it != linked.constEnd()) {
                    Binds u = b;
                    u.add(QStringLiteral("id"), *it);
                    m_local.exec(QStringLiteral("UPDATE ProductsManufacturers SET manufacturer_name = :n, manufacturer_isActive = :a WHERE manufacturer_id = :id"), u);
                    ++step.updated;
                } else {
                    Binds i = b;
                    i.add(QStringLiteral("srv"), r.values[0].toLongLong());
                    i.add(QStringLiteral("c"), m_company);
                    m_local.exec(QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name, manufacturer_SRV_id, manufacturer_isActive)"
                                                " VALUES (:c, :n, :srv, :a)"),
                                 i);
                    ++step.inserted;
                }
                advance(step);
            }
        });
    } catch (const DbError &e) {
        // The error's message becomes the reason, so settle() marks the step as stopped and the
        // exception does not reach run().
        step.reason = e.message();
    }
    settle(step);
    return step;
}

CatalogueStep CatalogueSync::types()
{
    CatalogueStep step{.title = s("ΤΥΠΟΙ ΚΑΤΑΣΚΕΥΑΣΤΩΝ")};
    // Cleared at the start and set again only after settle(), so a stopped step leaves 0 here and
    // not the number of inserts that were rolled back.
    m_insertedTypes = 0;
    try {
        QSqlQuery &q = m_central.exec(
            QStringLiteral("SELECT t.ManufacturerType_id, t.ManufacturerType_ProductManufacturer_id, t.ManufacturerType_Title, t.ManufacturerType_Category,"
                           " t.ManufacturerType_Shortcut, t.ManufacturerType_Diathlash, t.ManufacturerType_isActive FROM ProductsManufacturersTypes t"
                           " JOIN ProductsManufacturers m ON m.Manufacturer_id = t.ManufacturerType_ProductManufacturer_id WHERE m.Manufacturer_Company_ID = :c")
                + QString(manufacturerScope()).replace(QLatin1String(" Manufacturer_id"), QLatin1String(" m.Manufacturer_id"))
                + QStringLiteral(" ORDER BY t.ManufacturerType_id"),
            {{QStringLiteral("c"), m_company}});
        const QList<Row> rows = readAll(q, 7);
        step.total = rows.size();
        if (onStep)
            onStep(step.title, step.total);
        m_local.transaction(Database::Mode::Write, [&] {
            step.processed = step.inserted = step.updated = 0;
            const QHash<qint64, int> counts = linkCounts(m_local, m_company, true);
            // Read inside this transaction and after manufacturers() has finished, so
            // manufacturers inserted by the same run are already present.
            const QHash<qint64, qint64> manufacturers = linkedKeys(m_local, m_company, false);
            for (const Row &r : rows) {
                if (counts.value(r.values[0].toLongLong()) > 1) {
                    step.reason = doubleLinkText();
                    return;
                }
                // Only a type that has to be inserted needs a linked manufacturer, since the
                // update below leaves the owner column alone. A type already linked locally passes
                // even when its manufacturer has no link; a new one stops the step before anything
                // is written.
                if (!counts.contains(r.values[0].toLongLong()) && !manufacturers.contains(r.values[1].toLongLong())) {
                    step.reason = unlinkedManufacturerText();
                    return;
                }
            }
            const QHash<qint64, qint64> linked = linkedKeys(m_local, m_company, true);
            for (const Row &r : rows) {
                Binds b{{QStringLiteral("t"), text(r.values[2])},
                        {QStringLiteral("cat"), text(r.values[3])},
                        {QStringLiteral("sc"), text(r.values[4])},
                        {QStringLiteral("d"), number(r.values[5])},
                        {QStringLiteral("a"), flag(r.values[6])}};
                if (const auto it = linked.constFind(r.values[0].toLongLong()); it != linked.constEnd()) {
                    b.add(QStringLiteral("id"), *it);
                    m_local.exec(QStringLiteral("UPDATE ProductsManufacturersTypes SET ManufacturerType_Title = :t, ManufacturerType_Category = :cat,"
                                                " ManufacturerType_ShortCut = :sc, ManufacturerType_diathlash = :d, ManufacturerType_isActive = :a"
                                                " WHERE ManufacturerType_id = :id"),
                                 b);
                    ++step.updated;
                } else {
                    // The lookup cannot miss: the check above has already stopped the step for an
                    // unlinked type whose manufacturer is unknown.
                    b.add(QStringLiteral("m"), manufacturers.value(r.values[1].toLongLong()));
                    b.add(QStringLiteral("srv"), r.values[0].toLongLong());
                    m_local.exec(QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_SRV_id,"
                                                " ManufacturerType_Title, ManufacturerType_Category, ManufacturerType_ShortCut, ManufacturerType_diathlash,"
                                                " ManufacturerType_isActive) VALUES (:m, :srv, :t, :cat, :sc, :d, :a)"),
                                 b);
                    ++step.inserted;
                }
                advance(step);
            }
        });
    } catch (const DbError &e) {
        step.reason = e.message();
    }
    settle(step);
    m_insertedTypes = step.inserted;
    return step;
}

// Unlike manufacturers and types, price rows keep the central key as their local key, so no SRV_id
// column is involved. Keys below LocalKeyBase are treated as central copies, and rows at or above
// it are neither read, cleared nor counted here. An unlinked owner does not stop this step;
// ownerValue() supplies the substitute.
CatalogueStep CatalogueSync::priceList(GlsTable table)
{
    const GlsTableSpec &t = glsTable(table);
    CatalogueStep step{.title = catalogueStepTitle(table)};
    const Binds state{{QStringLiteral("c"), m_company}, {QStringLiteral("t"), t.name}};
    try {
        // What the company last took of this table: the highest central key and the
        // newest central stamp, at the central engine's precision.
        qint64 lastKey = 0;
        QString lastStamp;
        {
            QSqlQuery &q = m_local.exec(QStringLiteral("SELECT GlSyncState_Key, GlSyncState_Stamp FROM GlsSyncState"
                                                       " WHERE GlSyncState_Company_id = :c AND GlSyncState_Table = :t"),
                                        state);
            if (q.next()) {
                lastKey = q.value(0).toLongLong();
                lastStamp = q.value(1).toString();
            }
        }
        QString sql = QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %1 < :base")
                          .arg(t.key, t.owner, t.columns.join(QStringLiteral(", ")), stampText(m_central, t.stamp), t.name);
        Binds binds{{QStringLiteral("base"), LocalKeyBase}};
        // Without stored state the whole central range is read. With key 500 stored, row 501 comes
        // because of its key, while row 20 comes only if its stamp is newer than the stored one. A
        // row with a NULL stamp can qualify by key alone, as the comparison with NULL does not
        // hold.
        if (lastKey > 0 || !lastStamp.isEmpty()) {
            sql += QStringLiteral(" AND (%1 > :k OR %2 > %3)").arg(t.key, t.stamp, stampParam(m_central, QStringLiteral(":s")));
            binds.add(QStringLiteral("k"), lastKey);
            // State saved with a key but without a stamp compares against the zero point, so a row
            // that has since received a later stamp is still picked up.
            binds.add(QStringLiteral("s"), lastStamp.isEmpty() ? zeroStamp() : lastStamp);
        }
        sql += QStringLiteral(" ORDER BY ") + t.key;
        // Key, owner and stamp make three, plus the table's own columns. The stamp is selected
        // last, so it sits at index width - 1.
        const int width = 3 + int(t.columns.size());
        const QList<Row> rows = readAll(m_central.execStreamed(sql, binds), width);
        step.total = rows.size();
        if (onStep)
            onStep(step.title, step.total);

        // Finds which company holds the local row with a given key. The LEFT JOINs keep a row
        // whose owner is empty or unknown, and COALESCE turns it into 0; no result at all means
        // that the key is not stored yet.
        const QString ownerCompany =
            t.ownerIsType ? QStringLiteral("SELECT COALESCE(m.manufacturer_company_id, 0) FROM %1 g LEFT JOIN ProductsManufacturersTypes ty"
                                           " ON ty.ManufacturerType_id = g.%3 LEFT JOIN ProductsManufacturers m"
                                           " ON m.manufacturer_id = ty.ManufacturerType_ProductManufacturer_id WHERE g.%2 = :k")
                                .arg(t.name, t.key, t.owner)
                          : QStringLiteral("SELECT COALESCE(m.manufacturer_company_id, 0) FROM %1 g LEFT JOIN ProductsManufacturers m"
                                           " ON m.manufacturer_id = g.%3 WHERE g.%2 = :k")
                                .arg(t.name, t.key, t.owner);
        // This order mirrors the central SELECT, so parameter :v0 is the key, :v1 the owner, :v2
        // onwards the table's columns and the last one the stamp. With four columns the stamp is
        // :v6. Names, parameters and row indexes must stay aligned.
        QStringList names{t.key, t.owner};
        names << t.columns << t.stamp;
        QStringList params, sets;
        for (int i = 0; i < names.size(); ++i) {
            const QString p = QStringLiteral(":v%1").arg(i);
            params << (i == names.size() - 1 ? stampParam(m_local, p) : p);
            // The key is left out of the SET list because it identifies the row in the WHERE
            // clause.
            if (i > 0)
                sets << names[i] + QStringLiteral(" = ") + params.last();
        }
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.name, names.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
        const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :v0").arg(t.name, sets.join(QStringLiteral(", ")), t.key);

        m_local.transaction(Database::Mode::Write, [&] {
            step.processed = step.inserted = step.updated = step.skipped = 0;
            const QHash<qint64, qint64> owners = linkedKeys(m_local, m_company, t.ownerIsType);
            qint64 maxKey = lastKey;
            // Both marks start from the stored values, so a run that returns no rows saves the old
            // position again and never moves it back.
            QString maxStamp = lastStamp;
            for (const Row &r : rows) {
                const qint64 key = r.values[0].toLongLong();
                Binds b;
                b.add(QStringLiteral("v0"), key);
                b.add(QStringLiteral("v1"), ownerValue(owners, t, r.values[1]));
                for (int i = 0; i < t.columns.size(); ++i) {
                    const QVariant &v = r.values[2 + i];
                    // The column's name decides how a NULL is written: an empty text for names
                    // ending in _Title, 0 for the others. A text column with another ending would
                    // take the numeric path.
                    const bool isText = t.columns[i].endsWith(QLatin1String("_Title"));
                    b.add(QStringLiteral("v%1").arg(2 + i), isText ? text(v) : number(v));
                }
                // A NULL stamp is stored locally as the zero point but is kept out of maxStamp
                // below, so it does not become the saved position.
                const QString stamp = r.values[width - 1].isNull() ? zeroStamp() : r.values[width - 1].toString();
                b.add(QStringLiteral("v%1").arg(width - 1), stamp);
                // The rows are sorted by key, yet the maximum is still needed: a run that brings
                // only changed old rows ends on a key below the stored one.
                maxKey = std::max(maxKey, key);
                if (!r.values[width - 1].isNull() && stamp > maxStamp)
                    maxStamp = stamp;

                const QVariant holder = m_local.scalar(ownerCompany, {{QStringLiteral("k"), key}});
                if (!holder.isValid()) {
                    m_local.exec(insert, b);
                    ++step.inserted;
                } else if (holder.toLongLong() == 0 || holder.toLongLong() == m_company) {
                    m_local.exec(update, b);
                    ++step.updated;
                } else {
                    ++step.skipped; // another company's copy of that central row
                }
                advance(step);
            }
            // Inserting explicit keys does not advance a PostgreSQL sequence, so it is set to the
            // highest key below LocalKeyBase. Keys from the base upwards are excluded, or one of
            // them would pull the sequence into their range. The names are lowered because
            // pg_get_serial_sequence takes the column name literally, while unquoted names are
            // stored in lower case.
            if (step.inserted > 0 && m_local.engine() == Engine::PostgreSQL)
                m_local.exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), m) FROM (SELECT MAX(%2) AS m FROM %1 WHERE %2 < :base) x"
                                            " WHERE m IS NOT NULL")
                                 .arg(t.name.toLower(), t.key.toLower()),
                             {{QStringLiteral("base"), LocalKeyBase}});
            // The position is replaced in the same transaction as the rows. If anything fails,
            // both roll back together and the next run reads the same rows again.
            m_local.exec(QStringLiteral("DELETE FROM GlsSyncState WHERE GlSyncState_Company_id = :c AND GlSyncState_Table = :t"), state);
            Binds put = state;
            put.add(QStringLiteral("k"), maxKey);
            put.add(QStringLiteral("s"), maxStamp.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(maxStamp));
            m_local.exec(QStringLiteral("INSERT INTO GlsSyncState (GlSyncState_Company_id, GlSyncState_Table, GlSyncState_Key, GlSyncState_Stamp)"
                                        " VALUES (:c, :t, :k, :s)"),
                         put);
        });
    } catch (const DbError &e) {
        step.reason = e.message();
    }
    settle(step);
    return step;
}

namespace {
// The rows of one table that belong to the company's manufacturers or types, copies of the
// central catalogue only.
QString companyRows(const GlsTableSpec &t)
{
    const QString owner = t.ownerIsType ? QStringLiteral("SELECT ty.ManufacturerType_id FROM ProductsManufacturersTypes ty JOIN ProductsManufacturers m"
                                                         " ON m.manufacturer_id = ty.ManufacturerType_ProductManufacturer_id WHERE m.manufacturer_company_id = :c")
                                        : QStringLiteral("SELECT manufacturer_id FROM ProductsManufacturers WHERE manufacturer_company_id = :c");
    return QStringLiteral("FROM %1 WHERE %2 < :base AND %3 IN (%4)").arg(t.name, t.key, t.owner, owner);
}
} // namespace

qint64 countCatalogueRows(Database &local, qint64 company)
{
    qint64 n = 0;
    for (GlsTable table : catalogueTables())
        n += local.scalar(QStringLiteral("SELECT COUNT(*) ") + companyRows(glsTable(table)), {{QStringLiteral("c"), company}, {QStringLiteral("base"), LocalKeyBase}})
                 .toLongLong();
    return n;
}

qint64 clearCatalogueRows(Database &local, qint64 company)
{
    qint64 deleted = 0;
    local.transaction(Database::Mode::Write, [&] {
        deleted = 0;
        // Becomes false as soon as one table still holds a row of whatever kind, be it another
        // company's copy, a row without owner or one with a key from LocalKeyBase upwards. Key
        // generation is reset only when all the tables are empty.
        bool empty = true;
        for (GlsTable table : catalogueTables()) {
            const GlsTableSpec &t = glsTable(table);
            deleted += local.exec(QStringLiteral("DELETE ") + companyRows(t), {{QStringLiteral("c"), company}, {QStringLiteral("base"), LocalKeyBase}})
                           .numRowsAffected();
            empty = empty && !local.scalar(QStringLiteral("SELECT 1 FROM %1 %2").arg(t.name, local.dialect().limit(1))).isValid();
        }
        // Without this the next price-list step would ask only for rows newer than the old
        // position, and the rows just deleted would not return.
        local.exec(QStringLiteral("DELETE FROM GlsSyncState WHERE GlSyncState_Company_id = :c"), {{QStringLiteral("c"), company}});
        if (!empty)
            return;
        for (GlsTable table : catalogueTables()) {
            const GlsTableSpec &t = glsTable(table);
            // The tables are already empty here, so TRUNCATE serves only to restart the identity.
            // SQLite keeps its AUTOINCREMENT counters in sqlite_sequence, where removing the
            // table's entry has the same effect.
            if (local.engine() == Engine::PostgreSQL)
                local.exec(QStringLiteral("TRUNCATE %1 RESTART IDENTITY").arg(t.name));
            else
                local.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = :n"), {{QStringLiteral("n"), t.name}});
        }
    });
    return deleted;
}

// Links rows by name and inserts nothing. A central row with exactly one local match gets its key
// written there; with several it is listed as ambiguous, and with none it is passed over silently.
// Links of unmatched local rows stay as they are. No DbError is caught here, so the caller has to
// handle it.
AutoMatch autoMatchCatalogue(Database &local, Database &central, qint64 company, const QList<qint64> &filter)
{
    AutoMatch out;
    const QString scope = filter.isEmpty() ? QString() : QStringLiteral(" AND m.Manufacturer_id IN (%1)").arg(idList(filter));
    QList<Row> centralMakers = readAll(central.exec(QStringLiteral("SELECT m.Manufacturer_id, m.Manufacturer_name FROM ProductsManufacturers m"
                                                                   " WHERE m.Manufacturer_Company_ID = :c")
                                                        + scope + QStringLiteral(" ORDER BY m.Manufacturer_id"),
                                                    {{QStringLiteral("c"), company}}),
                                       2);
    QList<Row> centralTypes = readAll(
        central.exec(QStringLiteral("SELECT t.ManufacturerType_id, t.ManufacturerType_ProductManufacturer_id, t.ManufacturerType_Title, t.ManufacturerType_Shortcut"
                                    " FROM ProductsManufacturersTypes t JOIN ProductsManufacturers m ON m.Manufacturer_id = t.ManufacturerType_ProductManufacturer_id"
                                    " WHERE m.Manufacturer_Company_ID = :c")
                         + scope + QStringLiteral(" ORDER BY t.ManufacturerType_id"),
                     {{QStringLiteral("c"), company}}),
        4);
    // A NULL text stays apart from an empty one.
    const auto key = [](const QVariant &v) { return v.isNull() ? QStringLiteral("\x01") : greekFold(v.toString().trimmed()); };
    local.transaction(Database::Mode::Write, [&] {
        out = AutoMatch{};
        QHash<QString, QList<qint64>> makers;
        QSqlQuery &q = local.exec(QStringLiteral("SELECT manufacturer_id, manufacturer_name FROM ProductsManufacturers WHERE manufacturer_company_id = :c"
                                                 " ORDER BY manufacturer_id"),
                                  {{QStringLiteral("c"), company}});
        while (q.next())
            makers[key(q.value(1))] << q.value(0).toLongLong();
        for (const Row &r : centralMakers) {
            const QList<qint64> found = makers.value(key(r.values[1]));
            if (found.size() > 1)
                out.ambiguous << r.values[1].toString();
            if (found.size() != 1)
                continue;
            local.exec(QStringLiteral("UPDATE ProductsManufacturers SET manufacturer_SRV_id = :s WHERE manufacturer_id = :id"),
                       {{QStringLiteral("s"), r.values[0].toLongLong()}, {QStringLiteral("id"), found.first()}});
            ++out.manufacturers;
        }
        // Types after the manufacturers, so they see the links just written.
        QHash<QString, QList<qint64>> types;
        QSqlQuery &tq = local.exec(QStringLiteral("SELECT t.ManufacturerType_id, m.manufacturer_SRV_id, t.ManufacturerType_Title, t.ManufacturerType_ShortCut"
                                                  " FROM ProductsManufacturersTypes t JOIN ProductsManufacturers m ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id"
                                                  " WHERE m.manufacturer_company_id = :c AND m.manufacturer_SRV_id IS NOT NULL ORDER BY t.ManufacturerType_id"),
                                   {{QStringLiteral("c"), company}});
        while (tq.next())
            types[QString::number(tq.value(1).toLongLong()) + u'\x02' + key(tq.value(2)) + u'\x02' + key(tq.value(3))] << tq.value(0).toLongLong();
        for (const Row &r : centralTypes) {
            const QList<qint64> found = types.value(QString::number(r.values[1].toLongLong()) + u'\x02' + key(r.values[2]) + u'\x02' + key(r.values[3]));
            if (found.size() > 1)
                out.ambiguous << r.values[2].toString();
            if (found.size() != 1)
                continue;
            local.exec(QStringLiteral("UPDATE ProductsManufacturersTypes SET ManufacturerType_SRV_id = :s WHERE ManufacturerType_id = :id"),
                       {{QStringLiteral("s"), r.values[0].toLongLong()}, {QStringLiteral("id"), found.first()}});
            ++out.types;
        }
    });
    return out;
}

// The manufacturer's company is part of the condition, so a key that exists centrally under
// another company gives false. A type is checked through the manufacturer it belongs to.
bool centralKeyExists(Database &central, qint64 company, bool type, qint64 key)
{
    const QString sql = type ? QStringLiteral("SELECT 1 FROM ProductsManufacturersTypes t JOIN ProductsManufacturers m ON m.Manufacturer_id = t.ManufacturerType_ProductManufacturer_id"
                                              " WHERE t.ManufacturerType_id = :k AND m.Manufacturer_Company_ID = :c")
                             : QStringLiteral("SELECT 1 FROM ProductsManufacturers WHERE Manufacturer_id = :k AND Manufacturer_Company_ID = :c");
    return central.scalar(sql, {{QStringLiteral("k"), key}, {QStringLiteral("c"), company}}).isValid();
}

} // namespace kovira::optics
