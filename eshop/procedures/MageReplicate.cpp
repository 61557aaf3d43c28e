/*
 * Links slave sites to the master site and copies product details from one to the other, all
 * inside the mirror's own tables. Attributes and attribute sets get a mapping on the slave's row,
 * either set one at a time or matched automatically by code or title. The product copy then
 * translates each master set through those set mappings, so sets have to be mapped before products
 * are sent; attribute mappings play no part in that copy. Every procedure finds the master through
 * the same lookup, and the slave's role is checked before anything is written to its rows.
 */
#include "eshop/procedures/MageReplicate.h"

#include "database/Procedure.h"
#include "eshop/procedures/MageMirror.h"
#include "reference/procedures/ReferenceScope.h"

#include <QHash>
#include <QSet>

namespace kovira {

namespace eshop {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// The first master site; 0 when there is none.
qint64 masterSite(ProcContext &ctx)
{
    // MIN over no rows gives NULL, which toLongLong turns into 0. With master sites 3 and 7 the
    // answer is 3, so all procedures here agree on one master.
    return ctx.scalar(s("SELECT MIN(site_id) FROM Mage_Sites WHERE LOWER(TRIM(Site_sync_type)) = 'master'")).toLongLong();
}

bool isSlave(ProcContext &ctx, qint64 site)
{
    // Type text is compared trimmed and lower-cased, as in masterSite, so " Slave" counts. An
    // unknown site id gives a count of 0 and is not a slave.
    return ctx.scalar(s("SELECT COUNT(*) FROM Mage_Sites WHERE site_id = :s AND LOWER(TRIM(Site_sync_type)) = 'slave'"), {{s("s"), site}}).toInt() > 0;
}

// Letter case ignored, accents kept (the database collation's rule, the same on both engines).
QString caseKey(const QString &text) { return text.trimmed().toCaseFolded(); }

// The master's rows by their code (title), a key held twice failing the call.
QHash<QString, qint64> masterByKey(ProcContext &ctx, const QString &sql, qint64 master, const char *what)
{
    // The query must select the id first and the key second, and take the master site as :m.
    QHash<QString, qint64> byKey;
    const ResultSet rows = ctx.select(sql, {{s("m"), master}});
    for (const QVariantList &r : rows.rows) {
        const QString key = caseKey(r.at(1).toString());
        // Rows without a code or title are left out, so several blank ones do not count as
        // duplicates and a blank slave key finds no match.
        if (key.isEmpty())
            continue;
        // Keys are compared folded: "Color" and "color " clash, since a slave row could not tell
        // which of the two it means. The message shows the text as stored, only trimmed.
        if (byKey.contains(key))
            ctx.fail(s("Το Master site έχει δύο %1 «%2»: η αντιστοίχιση δεν έγινε.").arg(s(what), r.at(1).toString().trimmed()));
        byKey.insert(key, r.at(0).toLongLong());
    }
    return byKey;
}

// Maps every slave row whose key has a master row; returns the rows whose mapping changed.
int autoMap(ProcContext &ctx, const QString &slaveSql, const QString &update, const QHash<QString, qint64> &master, qint64 slave)
{
    // The slave query must give id, key and current mapping in that order, and the update must
    // take :m, :s and :e. A matching key overwrites a different mapping already there, while a row
    // without a match keeps what it has. Two slave rows with the same key both map to the one
    // master row.
    int changed = 0;
    const ResultSet rows = ctx.select(slaveSql, {{s("s"), slave}});
    for (const QVariantList &r : rows.rows) {
        const auto found = master.constFind(caseKey(r.at(1).toString()));
        if (found == master.constEnd())
            continue;
        // A row already pointing at the match is neither written nor counted, so a second run over
        // unchanged data returns 0. A null or 0 mapping is replaced.
        if (!r.at(2).isNull() && r.at(2).toString() == QString::number(found.value()))
            continue;
        ctx.exec(update, {{s("m"), found.value()}, {s("s"), slave}, {s("e"), r.at(0)}});
        ++changed;
    }
    return changed;
}

// The detail columns a slave takes from the master as they are.
const QStringList &copiedColumns()
{
    // The attribute set is missing here because its id differs per site and has to be translated.
    // The names go straight into the SQL text and serve as bind names too, so each must be a plain
    // column name.
    static const QStringList columns{
        s("detail_sync"), s("detail_visible"), s("detail_status_id"), s("detail_stocksenario_id"), s("detail_type"),
        s("detail_price_field"), s("detail_special_price_field"), s("detail_store_price_field"), s("detail_msrp_price_field"),
        s("detail_news_from_date"), s("detail_news_to_date"), s("detail_special_from_date"), s("detail_special_to_date"),
        s("detail_sync_group_prices"), s("detail_sync_tier_prices")};
    return columns;
}

} // namespace
} // namespace eshop

using namespace eshop;

// Switches replication of one master attribute on or off. Switching on needs no check; switching
// off is refused while a slave row still maps to the attribute. The update is limited to the
// master's rows, and an entity id not found there ends in MageNoRow.
KOVIRA_DEFINE_PROCEDURE(Mage_StoreAttributeSync, true, [](ProcContext &ctx) -> int {
    const qint64 master = masterSite(ctx);
    const qint64 entity = ctx.integer(s("@Entity_id"));
    const bool on = ctx.integer(s("@attribute_sync")) != 0;
    if (!on) {
        // Any slave, not only the one a window shows: a mapping left pointing at an attribute
        // out of replication would copy nothing for it.
        const int used = ctx.scalar(s("SELECT COUNT(*) FROM Mage_Attributes a JOIN Mage_Sites t ON t.site_id = a.attribute_site_id"
                                      " WHERE LOWER(TRIM(t.Site_sync_type)) = 'slave' AND a.master_attribute_entity_id = :e"),
                                    {{s("e"), entity}})
                             .toInt();
        if (used > 0)
            return ctx.refuse(MageMappedRefused);
    }
    const int n = ctx.exec(s("UPDATE Mage_Attributes SET attribute_sync = :v WHERE attribute_site_id = :m AND attribute_entity_id = :e"),
                           {{s("v"), on ? 1 : 0}, {s("m"), master}, {s("e"), entity}})
                      .numRowsAffected();
    return n == 0 ? ctx.refuse(MageNoRow) : n;
});

KOVIRA_DEFINE_PROCEDURE(Mage_StoreSlaveAttributeMap, true, [](ProcContext &ctx) -> int {
    const qint64 site = ctx.integer(s("@Site_id"));
    if (!isSlave(ctx, site))
        return ctx.refuse(MageBadValue);
    // Null and 0 both mean no mapping, and this table stores that as 0.
    const qint64 target = ctx.isNull(s("@Master_Entity_id")) ? 0 : ctx.integer(s("@Master_Entity_id"));
    // Only a master attribute that is switched on for replication can be a target. This is the
    // other half of the check in Mage_StoreAttributeSync: together they keep mappings off
    // attributes that are out of replication.
    if (target != 0
        && ctx.scalar(s("SELECT COUNT(*) FROM Mage_Attributes WHERE attribute_site_id = :m AND attribute_entity_id = :e AND COALESCE(attribute_sync, 0) <> 0"),
                      {{s("m"), masterSite(ctx)}, {s("e"), target}})
                   .toInt()
               == 0)
        return ctx.refuse(MageBadValue);
    const int n = ctx.exec(s("UPDATE Mage_Attributes SET master_attribute_entity_id = :t WHERE attribute_site_id = :s AND attribute_entity_id = :e"),
                           {{s("t"), target}, {s("s"), site}, {s("e"), ctx.integer(s("@Entity_id"))}})
                      .numRowsAffected();
    return n == 0 ? ctx.refuse(MageNoRow) : n;
});

KOVIRA_DEFINE_PROCEDURE(Mage_StoreSlaveAttributeSetMap, true, [](ProcContext &ctx) -> int {
    const qint64 site = ctx.integer(s("@Site_id"));
    if (!isSlave(ctx, site))
        return ctx.refuse(MageBadValue);
    // Left unset, the variant writes NULL, unlike the 0 used for attributes.
    // Mage_Sync_ProductsToSlaves relies on it: its IS NOT NULL filter drops the sets that have no
    // mapping.
    QVariant target;
    if (!ctx.isNull(s("@Master_Entity_id")) && ctx.integer(s("@Master_Entity_id")) != 0) {
        target = ctx.integer(s("@Master_Entity_id"));
        if (ctx.scalar(s("SELECT COUNT(*) FROM Mage_AttributesSets WHERE attributeset_site_id = :m AND attributeset_entity_id = :e"),
                       {{s("m"), masterSite(ctx)}, {s("e"), target}})
                .toInt()
            == 0)
            return ctx.refuse(MageBadValue);
    }
    const int n = ctx.exec(s("UPDATE Mage_AttributesSets SET master_attributeset_entity_id = :t WHERE attributeset_site_id = :s AND attributeset_entity_id = :e"),
                           {{s("t"), target}, {s("s"), site}, {s("e"), ctx.integer(s("@Entity_id"))}})
                      .numRowsAffected();
    return n == 0 ? ctx.refuse(MageNoRow) : n;
});

KOVIRA_DEFINE_PROCEDURE(Mage_AutoMapAttributes, true, [](ProcContext &ctx) -> int {
    const qint64 slave = ctx.integer(s("@Slave_Site_id"));
    const qint64 master = masterSite(ctx);
    // A site that is not a slave, or a missing master, counts as nothing to map and returns 0
    // rather than a refusal.
    if (!isSlave(ctx, slave) || master == 0)
        return 0;
    // Only replicated attributes are candidates, the same condition a mapping set by hand must
    // meet.
    const QHash<QString, qint64> byCode = masterByKey(
        ctx, s("SELECT attribute_entity_id, attribute_code FROM Mage_Attributes WHERE attribute_site_id = :m AND COALESCE(attribute_sync, 0) <> 0"), master,
        "χαρακτηριστικά με κωδικό");
    return autoMap(ctx, s("SELECT attribute_entity_id, attribute_code, master_attribute_entity_id FROM Mage_Attributes WHERE attribute_site_id = :s"),
                   s("UPDATE Mage_Attributes SET master_attribute_entity_id = :m WHERE attribute_site_id = :s AND attribute_entity_id = :e"), byCode, slave);
});

KOVIRA_DEFINE_PROCEDURE(Mage_AutoMapAttributeSets, true, [](ProcContext &ctx) -> int {
    const qint64 slave = ctx.integer(s("@Slave_Site_id"));
    const qint64 master = masterSite(ctx);
    if (!isSlave(ctx, slave) || master == 0)
        return 0;
    // Sets have no replication switch, so all of the master's titled sets are candidates and a
    // title held twice among them fails the call.
    const QHash<QString, qint64> byTitle = masterByKey(
        ctx, s("SELECT attributeset_entity_id, attributeset_title FROM Mage_AttributesSets WHERE attributeset_site_id = :m"), master, "σετ με τίτλο");
    return autoMap(ctx,
                   s("SELECT attributeset_entity_id, attributeset_title, master_attributeset_entity_id FROM Mage_AttributesSets WHERE attributeset_site_id = :s"),
                   s("UPDATE Mage_AttributesSets SET master_attributeset_entity_id = :m WHERE attributeset_site_id = :s AND attributeset_entity_id = :e"), byTitle,
                   slave);
});

KOVIRA_DEFINE_PROCEDURE(Mage_Sync_ProductsToSlaves, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 slave = ctx.integer(s("@Slave_Site_id"));
    const qint64 master = masterSite(ctx);
    if (master == 0 || !isSlave(ctx, slave))
        return ctx.refuse(MageBadValue);
    // Counted in the transaction that queues: of two workstations one passes.
    const int waiting = ctx.scalar(s("SELECT COUNT(*) FROM Mage_Import_Actions WHERE action_site_id = :s"), {{s("s"), slave}}).toInt();
    // Set before the refusal so that the caller can show how many actions are still waiting for
    // this slave. Other sites' actions do not count.
    ctx.setOutput(s("@Queued"), waiting);
    if (waiting > 0)
        return ctx.refuse(MageQueueWaiting);

    // The slave's set of each master set (the lowest id when two slave sets map to one).
    QHash<qint64, qint64> setOf;
    for (const QVariantList &r : ctx.select(s("SELECT master_attributeset_entity_id, MIN(attributeset_entity_id) FROM Mage_AttributesSets"
                                              " WHERE attributeset_site_id = :s AND master_attributeset_entity_id IS NOT NULL GROUP BY master_attributeset_entity_id"),
                                            {{s("s"), slave}})
                                     .rows)
        setOf.insert(r.at(0).toLongLong(), r.at(1).toLongLong());
    // Products that already have a details row on the slave; this decides between update and
    // insert below.
    QSet<qint64> onSlave;
    for (const QVariantList &r : ctx.select(s("SELECT detail_product_id FROM Mage_productsDetails WHERE detail_site_id = :s"), {{s("s"), slave}}).rows)
        onSlave.insert(r.at(0).toLongLong());

    const QStringList &columns = copiedColumns();
    // The product id and the set come first, so copied column i is found at index 2 + i. The join
    // to Products keeps the copy to the acting user's company, as the details table has no company
    // column.
    const ResultSet rows = ctx.select(s("SELECT d.detail_product_id, d.detail_attributeset_entity_id, d.") + columns.join(s(", d."))
                                          + s(" FROM Mage_productsDetails d JOIN Products p ON p.product_id = d.detail_product_id"
                                              " WHERE d.detail_site_id = :m AND p.product_company_id = :c ORDER BY d.detail_product_id"),
                                      {{s("m"), master}, {s("c"), reference::userCompany(ctx, user)}});
    // Each column yields a pair such as "detail_sync = :detail_sync". Update and insert use the
    // same bind names, so one set of binds fits either statement.
    QStringList sets, binds;
    for (const QString &c : columns) {
        sets << c + s(" = :") + c;
        binds << s(":") + c;
    }
    const QString update = s("UPDATE Mage_productsDetails SET detail_attributeset_entity_id = :set, ") + sets.join(s(", "))
                           + s(" WHERE detail_product_id = :p AND detail_site_id = :s");
    const QString insert = s("INSERT INTO Mage_productsDetails (detail_product_id, detail_site_id, detail_attributeset_entity_id, ") + columns.join(s(", "))
                           + s(") VALUES (:p, :s, :set, ") + binds.join(s(", ")) + u')';
    int copied = 0, skipped = 0;
    for (const QVariantList &r : rows.rows) {
        QVariant set;
        // A product without a set on the master is still copied, and its set on the slave becomes
        // NULL. One whose set has no counterpart on the slave is skipped whole, leaving any slave
        // row as it was. With 10 master rows, 2 of them in unmapped sets, 8 are copied and
        // @Skipped is 2.
        if (!r.at(1).isNull()) {
            const auto found = setOf.constFind(r.at(1).toLongLong());
            if (found == setOf.constEnd()) {
                ++skipped;
                continue;
            }
            set = found.value();
        }
        const qint64 product = r.at(0).toLongLong();
        Binds b{{s("p"), product}, {s("s"), slave}, {s("set"), set}};
        for (int i = 0; i < columns.size(); ++i)
            b.add(columns.at(i), r.at(2 + i));
        ctx.exec(onSlave.contains(product) ? update : insert, b);
        ++copied;
    }
    ctx.setOutput(s("@Skipped"), skipped);
    // Queued after the rows are written, with the number copied as text, and queued even when that
    // is 0. Until this row leaves the queue, another call for the same slave is refused.
    ctx.exec(s("INSERT INTO Mage_Import_Actions (actionType, action_site_id, actionData, actionCreated) VALUES ('SyncProducts', :s, :d, :n)"),
             {{s("s"), slave}, {s("d"), QString::number(copied)}, {s("n"), QDateTime::currentDateTime()}});
    // Replaces the 0 set earlier: on success @Queued is the one action just added, on refusal the
    // number found waiting.
    ctx.setOutput(s("@Queued"), 1);
    return copied;
});

} // namespace kovira
