#pragma once

#include "database/Procedure.h"

#include <QString>
#include <QVariantMap>

namespace kovira {

class Database;
class Session;

namespace optics {

// One eye-history entry as its form edits it, without widgets: the entry row (SelectHistory),
// its customer, which columns changed, the rules of the operation question and of the
// pregnancy question, and the store. A new entry starts from today and the default text and
// is written only by store().
class HistoryRecord {
public:
    HistoryRecord(Database &db, const Session &session);

    // The stored entry `id` of the customer; false when it is not readable.
    bool open(qint64 id, qint64 customer);
    // A new entry of the customer: today, the default remarks; nothing written.
    bool startNew(qint64 customer);

    qint64 id() const { return m_id; }
    qint64 customer() const { return m_customer; }
    bool isNew() const { return m_id <= 0; }
    bool isOpen() const { return m_open; }

    QVariant value(const QString &column) const;
    void setValue(const QString &column, const QVariant &value);
    bool isDirty() const { return m_dirty; }
    const QVariantMap &row() const { return m_row; }

    // The eye operation ticked or not: its year and kind are emptied either way.
    void setOperation(bool done);
    // Whether the pregnancy question may be answered: not for a man (answered no).
    bool pregnancyAllowed() const { return m_pregnancyAllowed; }

    // Writes the entry; false with message() on a failure, the edits kept.
    bool store();
    // Deletes the stored entry; false with message() when it was refused.
    bool remove();

    // "[date] - last name first name"
    QString header() const;
    QString lastName() const { return m_lastName; }
    QString firstName() const { return m_firstName; }
    QString message() const { return m_message; }

private:
    bool readCustomer(const ResultSet &customer);
    void applySex();

    Database &m_db;
    const Session &m_session;
    qint64 m_id = 0, m_customer = 0;
    QVariantMap m_row;
    QString m_lastName, m_firstName, m_message;
    bool m_dirty = false, m_open = false, m_pregnancyAllowed = true;
};

// The default texts of a new entry's remarks, shared by all companies.
class HistoryDefaults {
public:
    HistoryDefaults(Database &db, const Session &session) : m_db(db), m_session(session) {}
    // Every text by its key: CustomerHistoryTextDefault_id, _Memo, _Default.
    ResultSet rows() const;
    // The text a new entry starts with: the first default one, empty when there is none.
    QString defaultText() const;
    qint64 add(const QString &memo);
    bool setMemo(qint64 id, const QString &memo);
    // Makes the row the one default, or clears it; false with message() on failure.
    bool setDefault(qint64 id, bool on);
    bool remove(qint64 id);
    QString message() const { return m_message; }

private:
    Database &m_db;
    const Session &m_session;
    QString m_message;
};

} // namespace optics
} // namespace kovira
