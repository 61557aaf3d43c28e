#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace kovira {

class Database;
class Session;

namespace optics {

// One point field of the hearing form: its name, the ear (1 right, 2 left), the point's
// index X and the frequency caption above it.
struct AudiogramField {
    QString name;
    int ear = 0;
    int x = 0;
    QString frequency;
};
// The 22 point fields in screen and tab order: the right ear from 125 Hz to 8 kHz, then
// the left. The origin X 0 of each ear has no field.
const QList<AudiogramField> &audiogramFields();
const AudiogramField *audiogramField(const QString &name);
// The date of a stored date or date-time, which SQLite gives back as text.
QDate storedDate(const QVariant &value);
// A level as the field shows it: whole numbers without decimals, a comma otherwise.
QString levelText(double level);

// One hearing test as its form edits it, without widgets: the test row as SelectHearing
// returns it, its points read in one go, and which of the test's columns changed. A new
// test is created with its 24 points at once; each point is written the moment it is
// set, the test's own columns only by store().
class HearingRecord {
public:
    HearingRecord(Database &db, const Session &session);

    // The test `id` of the customer with its points; false when it is not readable.
    bool open(qint64 id, qint64 customer);
    // A new test of the customer, written at once with its points, then opened.
    bool create(qint64 customer);

    qint64 id() const { return m_id; }
    qint64 customer() const { return m_customer; }
    bool isOpen() const { return m_id > 0; }

    QVariant value(const QString &column) const;
    void setValue(const QString &column, const QVariant &value);
    bool isDirty() const { return m_dirty; }

    // The hearing aid: its id and title; an id of no product shows no title.
    void setProduct(qint64 product);
    QString productTitle() const { return m_productTitle; }

    // Writes the test's own columns; false with message() when refused (no date) or failed,
    // the edits kept.
    bool store();

    // The level of a point field as shown ("0" for a new point).
    QString pointText(const QString &field) const;
    // Writes a point field's typed text at once: empty is 0; false with message() when it
    // is not a number or the write is refused (the stored level stays).
    bool setPoint(const QString &field, const QString &text);
    // The stored level of one point, read again from the database (ear 1 or 2, X 0 to 11).
    QVariant pointValue(int ear, int x) const { return m_points.value(key(ear, x)); }

    // "[date] - last name first name"
    QString header() const;
    QString message() const { return m_message; }

private:
    static QString key(int ear, int x) { return QStringLiteral("%1:%2").arg(ear).arg(x); }
    bool loadPoints();

    Database &m_db;
    const Session &m_session;
    qint64 m_id = 0, m_customer = 0;
    QVariantMap m_row;
    QVariantMap m_points; // "ear:x" → level
    QString m_productTitle, m_message;
    bool m_dirty = false;
};

} // namespace optics
} // namespace kovira
