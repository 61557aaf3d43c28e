/*
 * Reads the master and slave sites with their attributes and sets, stores which attributes are
 * synced and how a slave's entries map to the master's, and copies products to the slaves. Reads
 * go straight to the mirror tables; writes go through procedures whose return value decides the
 * outcome. For the single stores a positive value is success and the rest becomes a Greek text.
 * Automatic mapping returns the procedure's number itself, and the copy to slaves yields one
 * record per slave, which copyReport turns into lines.
 */
#include "eshop/model/MageReplicate.h"

#include "database/Database.h"
#include "database/DbError.h"
#include "eshop/procedures/MageMirror.h"
#include "eshop/procedures/MageReplicate.h"

#include <QSqlQuery>

namespace kovira::eshop {

namespace {
QString s(const char *text) { return QString::fromUtf8(text); }

// Takes the rows out of the query and finishes it before returning, so the callers loop over a
// finished result and not over an open cursor.
ResultSet read(Database &db, const QString &sql, const Binds &binds = {})
{
    QSqlQuery &q = db.exec(sql, binds);
    ResultSet rows = ResultSet::fromQuery(q);
    q.finish();
    return rows;
}

// Turns a procedure's code into the text for the user; a code without a case of its own gets the
// general "not stored" text.
QString refusal(int code)
{
    switch (code) {
    case MageMappedRefused:
        return replicate::InUse;
    case MageNoRow:
        return s("Η εγγραφή δεν βρέθηκε.");
    case MageBadValue:
        return s("Η επιλογή δεν είναι χαρακτηριστικό ή σετ του Master site.");
    default:
        return s("Η αποθήκευση δεν έγινε.");
    }
}
} // namespace

MageReplication::MageReplication(Database &db, Who who) : m_db(db), m_who(who) {}

// Should several sites be marked master, the lowest site_id is taken; with none, the default
// ReplicaSite comes back. Case and surrounding spaces in Site_sync_type do not matter, so " Master
// " matches.
ReplicaSite MageReplication::master() const
{
    const ResultSet r = read(m_db, s("SELECT site_id, site_title FROM Mage_Sites WHERE LOWER(TRIM(Site_sync_type)) = 'master' ORDER BY site_id"));
    if (r.rows.isEmpty())
        return {};
    return {r.rows.at(0).at(0).toLongLong(), r.rows.at(0).at(1).toString()};
}

QList<ReplicaSite> MageReplication::slaves() const
{
    QList<ReplicaSite> out;
    for (const QVariantList &r : read(m_db, s("SELECT site_id, site_title FROM Mage_Sites WHERE LOWER(TRIM(Site_sync_type)) = 'slave' ORDER BY site_title, site_id")).rows)
        out.append({r.at(0).toLongLong(), r.at(1).toString()});
    return out;
}

QList<ReplicaAttribute> MageReplication::attributes(qint64 site, bool syncedOnly) const
{
    QList<ReplicaAttribute> out;
    // COALESCE makes a null attribute_sync count as not synced, the same reading as toInt gives it
    // below.
    const QString sql = s("SELECT attribute_entity_id, attribute_code, attribute_type, attribute_required, attribute_scope, attribute_sync,"
                          " master_attribute_entity_id FROM Mage_Attributes WHERE attribute_site_id = :s")
                        + (syncedOnly ? s(" AND COALESCE(attribute_sync, 0) <> 0") : QString()) + s(" ORDER BY attribute_code, attribute_entity_id");
    // The values are appended in the struct's order, not the SELECT's: scope (4) goes before
    // required (3). A null master id becomes 0 here, which stands for unmapped.
    for (const QVariantList &r : read(m_db, sql, {{s("s"), site}}).rows)
        out.append({r.at(0).toLongLong(), r.at(1).toString(), r.at(2).toString(), r.at(4).toString(), r.at(3).toInt() != 0, r.at(5).toInt() != 0,
                    r.at(6).toLongLong()});
    return out;
}

QList<ReplicaSet> MageReplication::sets(qint64 site) const
{
    QList<ReplicaSet> out;
    // The master set stays a QVariant, so null remains distinct from a set whose id is 0;
    // attributes fold the two together.
    for (const QVariantList &r : read(m_db,
                                      s("SELECT attributeset_entity_id, attributeset_title, attributeset_is_default, master_attributeset_entity_id"
                                        " FROM Mage_AttributesSets WHERE attributeset_site_id = :s ORDER BY attributeset_title, attributeset_entity_id"),
                                      {{s("s"), site}})
                                     .rows)
        out.append({r.at(0).toLongLong(), r.at(1).toString(), r.at(2).toInt() != 0, r.at(3)});
    return out;
}

bool MageReplication::setSync(qint64 entity, bool on, QString *message)
{
    // The bool is sent as 1 or 0. The message pointer may be null here and in the other stores,
    // and then only the return value tells of the refusal.
    const int r = proc::Mage_StoreAttributeSync(m_db, {.User_id = m_who.user, .Entity_id = entity, .attribute_sync = on ? 1 : 0}).returnValue;
    if (r > 0)
        return true;
    if (message)
        *message = refusal(r);
    return false;
}

// A masterEntity of 0 is sent as null, which removes the mapping from the call: 57 goes as 57, 0
// as null.
bool MageReplication::mapAttribute(qint64 slave, qint64 entity, qint64 masterEntity, QString *message)
{
    const int r = proc::Mage_StoreSlaveAttributeMap(
                      m_db, {.User_id = m_who.user, .Site_id = slave, .Entity_id = entity, .Master_Entity_id = masterEntity ? QVariant(masterEntity) : QVariant()})
                      .returnValue;
    if (r > 0)
        return true;
    if (message)
        *message = refusal(r);
    return false;
}

// Unlike mapAttribute, this passes the master id on as given, so the caller sends a null QVariant
// for no master, and 0 stays 0.
bool MageReplication::mapSet(qint64 slave, qint64 entity, const QVariant &masterEntity, QString *message)
{
    const int r = proc::Mage_StoreSlaveAttributeSetMap(m_db, {.User_id = m_who.user, .Site_id = slave, .Entity_id = entity, .Master_Entity_id = masterEntity})
                      .returnValue;
    if (r > 0)
        return true;
    if (message)
        *message = refusal(r);
    return false;
}

// Returns the procedure's value unchanged. A DbError is caught and becomes -1 with the database's
// own text, whereas the single stores above let it propagate.
int MageReplication::autoMapAttributes(qint64 slave, QString *message)
{
    try {
        return proc::Mage_AutoMapAttributes(m_db, {.User_id = m_who.user, .Slave_Site_id = slave}).returnValue;
    } catch (const DbError &e) {
        if (message)
            *message = e.message();
        return -1;
    }
}

// Same handling as autoMapAttributes, for sets: the procedure's value, or -1 with the error text.
int MageReplication::autoMapSets(qint64 slave, QString *message)
{
    try {
        return proc::Mage_AutoMapAttributeSets(m_db, {.User_id = m_who.user, .Slave_Site_id = slave}).returnValue;
    } catch (const DbError &e) {
        if (message)
            *message = e.message();
        return -1;
    }
}

// Runs the slaves one after another in title order. A refused site is recorded and the loop goes
// on to the next, but a DbError is not caught and ends the whole run without a list.
QList<SlaveCopy> MageReplication::copyToSlaves()
{
    QList<SlaveCopy> out;
    for (const ReplicaSite &site : slaves()) {
        const ProcResult r = proc::Mage_Sync_ProductsToSlaves(m_db, {.User_id = m_who.user, .Slave_Site_id = site.id});
        SlaveCopy c;
        c.site = site;
        c.refused = r.returnValue == MageQueueWaiting;
        // A return value of 12 is 12 products copied; zero or a negative code counts as none, so
        // the report never shows a negative number.
        c.copied = r.returnValue > 0 ? r.returnValue : 0;
        c.skipped = r.output(s("@Skipped")).toInt();
        // The queue's count is read only for a refused site, the one case in which the report uses
        // it.
        c.waiting = c.refused ? r.output(s("@Queued")).toInt() : 0;
        out << c;
    }
    return out;
}

// One line per slave: a refused one tells how many actions still wait in its queue, the others how
// many products were copied and skipped. An empty list is taken to mean there are no slaves.
QString MageReplication::copyReport(const QList<SlaveCopy> &copies)
{
    if (copies.isEmpty())
        return s("Δεν υπάρχουν Slave sites.");
    QStringList lines;
    for (const SlaveCopy &c : copies) {
        if (c.refused)
            lines << s("%1: δεν έγινε, η ουρά του site έχει ακόμη %2 ενέργειες σε αναμονή.").arg(c.site.title).arg(c.waiting);
        else
            lines << s("%1: αντιγράφηκαν %2 προϊόντα, παραλείφθηκαν %3 χωρίς αντιστοίχιση σετ.").arg(c.site.title).arg(c.copied).arg(c.skipped);
    }
    return lines.join(u'\n');
}

} // namespace kovira::eshop
