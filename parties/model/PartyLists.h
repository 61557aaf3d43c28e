#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::parties {

// One child list of a party card (branches, branch contacts, further phones), without
// widgets: the rows of its select procedure, typed changes kept per row until posted
// through the list's store procedure, deletes through its delete procedure.
class PartyChildList {
public:
    enum class Kind { Branches, Contacts, Phones };

    PartyChildList(Database &db, const Session &session, Kind kind);

    Kind kind() const { return m_kind; }
    // The columns the grid shows, in order, with their captions.
    static QStringList fields(Kind kind);
    static QStringList captions(Kind kind);
    static QString keyField(Kind kind);

    // Reads the party's rows (party <= 0: an empty list).
    void load(qint64 partyId);
    qint64 partyId() const { return m_party; }
    // After the first store of a new party: its unposted rows now belong to it.
    void adoptParty(qint64 partyId)
    {
        if (m_party <= 0)
            m_party = partyId;
    }
    int rowCount() const { return int(m_rows.size()); }
    QVariant value(int row, const QString &field) const;
    qint64 rowId(int row) const;
    // A new, unposted row; a new branch starts with the party's VAT regime.
    int addRow(const QVariant &partyVatState = {});
    void setValue(int row, const QString &field, const QVariant &value);
    bool hasPending() const;
    // Writes every changed or new row; false when the party has no id yet or a row was
    // refused (the rows already written stay written).
    bool post();
    // Deletes a posted row through the delete procedure; true on return value 1, after
    // which the list is read again. An unposted row is dropped.
    bool remove(int row);

    // Id columns shown by a name picked from a list (the tax office, the VAT regime, the
    // contact's branch): the (id, name) pairs of one field.
    using LookupItems = QList<QPair<QVariant, QString>>;
    void setLookup(const QString &field, const LookupItems &items);
    // The pairs of a lookup field, or null for a plain field.
    const LookupItems *lookup(const QString &field) const;
    // The text a cell shows: the name of a lookup field's id (empty for none, the id
    // itself when the list does not hold it), the value of any other field.
    QString displayText(int row, const QString &field) const;
    static QString lookupText(const LookupItems &items, const QVariant &id);
    // The party's branches as the contacts' branch list: (Branch_id, Branch_Address).
    LookupItems branchItems() const;

private:
    struct Row {
        QVariantList values; // by fields(kind)
        qint64 id = 0;
        bool dirty = false;
    };
    Database &m_db;
    const Session &m_session;
    Kind m_kind;
    qint64 m_party = 0;
    QList<Row> m_rows;
    QList<QPair<QString, LookupItems>> m_lookups;
};

} // namespace kovira::parties
