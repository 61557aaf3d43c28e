#pragma once

#include "parties/procedures/PartyListDescs.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kovira {
class Database;
class Session;
struct ResultSet;
} // namespace kovira

namespace kovira::parties {

// One child list of a party card, without widgets, driven by its description
// (PartyListDesc): the rows of its select procedure, typed changes kept per row until
// posted through the list's store procedure, deletes through its delete procedure.
class PartyChildList {
public:
    PartyChildList(Database &db, const Session &session, const PartyListDesc &desc);

    const PartyListDesc &desc() const { return *m_desc; }

    // Reads the party's rows (party <= 0: an empty list).
    void load(qint64 partyId);
    // Reads the party's rows of every list as load() does, the lists of the generic
    // procedures of one connection and user in a single call.
    static void loadAll(const QList<PartyChildList *> &lists, qint64 partyId);
    qint64 partyId() const { return m_party; }
    // After the first store of a new party: its unposted rows now belong to it.
    void adoptParty(qint64 partyId)
    {
        if (m_party <= 0)
            m_party = partyId;
    }
    // Lists with a date: the rows of a period (both days included), or of a year (0: all);
    // read again at once. A null period shows every date.
    void setPeriod(const QDate &from, const QDate &to);
    void setYear(int year);
    // The first year of the list's rows, this year when it has none.
    int firstYear() const;

    int rowCount() const { return int(m_rows.size()); }
    QVariant value(int row, const QString &field) const;
    qint64 rowId(int row) const;
    // A new row's provisional key (below 0) until it is posted, then 0: a new contact names
    // a new branch by it, and the store maps it to the branch written.
    qint64 provisionalKey(int row) const;
    // A new, unposted row with the list's starting values; a new branch starts with the
    // party's VAT regime.
    int addRow(const QVariant &partyVatState = {});
    void setValue(int row, const QString &field, const QVariant &value);
    // Why a typed value is refused (a call's end before its start), empty when it is taken.
    QString checkValue(int row, const QString &field, const QVariant &value) const;
    bool hasPending() const;
    // The next post of the row draws the list's generated value (the contract number of the
    // row's kind, a serial number, the reciprocal relative).
    void requestGenerate(int row);
    // Writes every changed or new row; false when the party has no id yet or a row was
    // refused (the rows already written stay written, a refused one stays pending with its
    // reason in lastRefusal()).
    bool post();
    QString lastRefusal() const { return m_refusal; }
    // What the last post drew ("1" for a reciprocal relative added), empty for nothing.
    QString lastGenerated() const { return m_generated; }
    // Deletes a posted row through the delete procedure; true on return value 1, after
    // which the list is read again. An unposted row is dropped.
    bool remove(int row);

    // The user's default employee, filled into a new call.
    void setDefaultEmployee(qint64 employee) { m_defaultEmployee = employee; }
    // A picked product into the row's product columns (code, title, id); false when the
    // product is not returned.
    bool pickProduct(int row, qint64 productId);
    // A picked customer into a relatives row (id, code, first name and last name).
    bool pickRelative(int row, qint64 customerId);
    // Whether a typed cell starts the product or the customer lookup.
    bool isProductLookupField(const QString &field) const;
    bool isRelativeLookupField(const QString &field) const;
    // The rows a post would write.
    QList<int> pendingRows() const;
    // Relatives: the question before the row is posted when its kind has a reciprocal kind
    // and the relative's card has no such row yet; empty for no question.
    QString reciprocalQuestion(int row, const QString &partyTitle) const;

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
    // The party's branches as a branch list: (Branch_id, Branch_Address), or with the
    // city before the address; `withPending` adds the new branches by provisional key.
    LookupItems branchItems(bool withCity = false, bool withPending = false) const;

private:
    struct Row {
        QVariantList values; // as read: a field at its slot (m_slots)
        qint64 id = 0;
        qint64 key = 0; // provisional, for a new row
        bool dirty = false;
        bool generate = false;
    };
    int fieldIndex(const QString &field) const;
    // Where a row keeps the field's value, -1 for no such field.
    int slot(const QString &field) const;
    // What load() asks the generic reader for: the list and its period or year.
    QVariantMap request() const;
    void fill(ResultSet &&rs);
    QString refusalText(int code) const;

    Database &m_db;
    const Session &m_session;
    const PartyListDesc *m_desc;
    qint64 m_party = 0;
    qint64 m_defaultEmployee = 0;
    qint64 m_lastKey = 0;
    QDate m_from, m_to;
    int m_year = 0;
    QList<Row> m_rows;
    // Each column's place in a row: its column of the last result read, or after them for
    // a column the result lacks; in column order before anything is read.
    QList<int> m_slots;
    int m_width = 0;
    QList<QPair<QString, LookupItems>> m_lookups;
    QString m_refusal, m_generated;
};

} // namespace kovira::parties
