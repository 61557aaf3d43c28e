#pragma once

// The replication window without its widgets: the master and slave sites, their attributes
// and sets, the flags and mappings stored through the replication procedures, "Auto Sync"
// and the copy of the products to the slaves, each answered with a Greek text.
#include "eshop/model/EshopShop.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace kovira {
class Database;
} // namespace kovira

namespace kovira::eshop {

namespace replicate {
inline const QString InUse = QStringLiteral("Το συγκεκριμένο Attribute χρησιμοποιείται από κάποιο site, δεν γίνεται να απενεργοποιηθεί.");
inline const QString SyncQuestion = QStringLiteral("Να αντιγραφούν τα στοιχεία e-shop των προϊόντων από το Master site σε κάθε Slave site;");
} // namespace replicate

struct ReplicaSite {
    qint64 id = 0;
    QString title;
};

struct ReplicaAttribute {
    qint64 entity = 0;
    QString code, type, scope;
    bool required = false, sync = false;
    qint64 master = 0; // a slave's mapping (0: none)
};

struct ReplicaSet {
    qint64 entity = 0;
    QString title;
    bool isDefault = false;
    QVariant master; // a slave's mapping (null: none)
};

struct SlaveCopy {
    ReplicaSite site;
    int copied = 0, skipped = 0;
    bool refused = false; // the slave's queue still waits
    int waiting = 0;
};

class MageReplication {
public:
    MageReplication(Database &db, Who who);

    ReplicaSite master() const; // id 0 when no site is the master
    QList<ReplicaSite> slaves() const;
    QList<ReplicaAttribute> attributes(qint64 site, bool syncedOnly = false) const;
    QList<ReplicaSet> sets(qint64 site) const;

    // Each false with *message set (Greek) when refused; database errors propagate.
    bool setSync(qint64 entity, bool on, QString *message);
    bool mapAttribute(qint64 slave, qint64 entity, qint64 masterEntity, QString *message);
    bool mapSet(qint64 slave, qint64 entity, const QVariant &masterEntity, QString *message);
    // The rows whose mapping changed; -1 with *message when the batch was refused.
    int autoMapAttributes(qint64 slave, QString *message);
    int autoMapSets(qint64 slave, QString *message);
    // One transaction per slave; the counts of each.
    QList<SlaveCopy> copyToSlaves();
    static QString copyReport(const QList<SlaveCopy> &copies);

private:
    Database &m_db;
    Who m_who;
};

} // namespace kovira::eshop
