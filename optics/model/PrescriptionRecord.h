#pragma once

#include "core/types/Money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace kovira {

class Database;
class Session;

namespace optics {

// One prescription as its form edits it, without widgets: the prescription row (as
// SelectPrescription returns it), its sunglasses row (loaded when its tab is entered) and
// its money row, which of them changed, the entry rules at the store, and the one store
// that writes them, with the examination of its day, or nothing. A refused or failed store keeps every edit.
// One lens extra of a section and frame as the form lists it; id 0 until it is stored.
struct PrescriptionExtra {
    qint64 id = 0;
    qint64 addId = 0; // GlsAdds.GlAdd_id
    QString title;
    QVariant price, percentage;
};

class PrescriptionRecord {
public:
    PrescriptionRecord(Database &db, const Session &session);

    // The stored prescription `id` and its money row; false when it is not readable.
    bool open(qint64 id);
    // A new prescription of the customer: dated today, the user and the user's shop, and
    // a money row of zeros. Nothing is written until store().
    void startNew(qint64 customer);

    qint64 id() const { return m_id; }
    qint64 customer() const { return m_customer; }
    bool isNew() const { return m_id <= 0; }

    QVariant value(const QString &column) const;
    // A typed value: a retyped sphere or cylinder also clears that eye's first-frame lens.
    void setValue(const QString &column, const QVariant &value);

    // Loads the sunglasses row, or begins a pending one; loading alone changes nothing.
    void loadSun();
    bool sunLoaded() const { return m_sunLoaded; }
    QVariant sunValue(const QString &column) const;
    void setSunValue(const QString &column, const QVariant &value);

    QVariant moneyValue(const QString &column) const;
    void typeMoney(const QString &section, const QString &column, Money amount);
    void typePercentage(const QString &section, Money percentage);
    void setMoneyText(const QString &column, const QString &text);

    // The extras of an extras code ("makran_active" … "sun_active1"), stored and chosen.
    QList<PrescriptionExtra> extras(const QString &code) const;
    // The offers of a lens type chosen for the code (@GlsAdds "(3,7)"), with what the type's
    // offers hold (rows of SelectGlsOffers); written by the store. An offer the code lists
    // already is not added twice.
    void chooseExtras(const QString &code, qint64 manufacturerType, const QList<PrescriptionExtra> &offers);
    // Takes the index'th extra of the code off (a stored one is deleted by the store).
    void removeExtra(const QString &code, int index);

    // The customer's examinations of the prescription's day (SelectPrescriptionMeasurements),
    // loaded when their tab is entered: none, one (edited here and written by the store) or
    // several (the card's list shows them; none is edited here).
    enum class Measurements { None, One, Several };
    Measurements loadMeasurements();
    bool measurementsLoaded() const { return m_measurementsLoaded; }
    Measurements measurements() const { return m_measurements; }
    // Begins an examination of the prescription's day when there is none; the store writes
    // it, its dates those of the prescription where a value of them is filled.
    void startMeasurement();
    QVariant measurementValue(const QString &column) const;
    // A value of the one examination (of the begun one); ignored with several.
    void setMeasurementValue(const QString &column, const QVariant &value);
    // Deletes the one stored examination (a begun one is dropped), then reads the day again;
    // false with the reason in message() when the delete is refused.
    bool deleteMeasurement();

    // Whether any row Store writes holds unsaved changes.
    bool isDirty() const { return m_rowDirty || m_sunDirty || m_moneyDirty || m_extrasDirty || m_measurementDirty; }

    // Writes the three rows in one call; true on success (then reloaded). On a refusal or
    // a database error the edits stay and message() says why.
    bool store();
    QString message() const { return m_message; }

    // "[date] - last name first name"
    QString header() const;

private:
    Database &m_db;
    const Session &m_session;
    qint64 m_id = 0, m_customer = 0;
    QVariantMap m_row, m_sun, m_money, m_measurement;
    Measurements m_measurements = Measurements::None;
    bool m_measurementsLoaded = false, m_measurementDirty = false;
    void forgetMeasurements();
    bool m_sunLoaded = false, m_moneyStored = false;
    bool m_rowDirty = false, m_sunDirty = false, m_moneyDirty = false, m_extrasDirty = false;
    struct Chosen {
        QString code;
        qint64 type = 0;
        PrescriptionExtra extra;
    };
    QHash<QString, QList<PrescriptionExtra>> m_storedExtras; // by code
    QList<Chosen> m_chosenExtras;
    QList<qint64> m_deletedExtras;
    void loadExtras();
    QString m_message;
};

} // namespace optics
} // namespace kovira
