#pragma once

#include "core/types/Money.h"

#include <QDate>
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

    // The customer's rows of the prescription's day (SelectPrescriptionDay), read together
    // when a tab of them is entered: the examinations and the trials, each none, one or
    // several; the one or the first of several is edited here and written by the store.
    enum class DayTable { Measurement, Trial };
    enum class DayRows { None, One, Several };
    void loadDay();
    void reloadDay(); // the day read again, its edits dropped
    bool dayLoaded() const { return m_dayLoaded; }
    DayRows dayRows(DayTable table) const { return m_day[int(table)].rows; }
    // Begins a row of the day when there is none, its dates the prescription's; the store
    // writes it even empty, a trial's date always the prescription's.
    void startDayRow(DayTable table);
    QVariant dayValue(DayTable table, const QString &column) const;
    // A value of the row shown (the one, the first of several, the begun one); ignored with none.
    void setDayValue(DayTable table, const QString &column, const QVariant &value);
    // Deletes the row shown (a begun one is dropped), then reads the day again; false
    // with the reason in message() when the delete is refused.
    bool deleteDayRow(DayTable table);
    // The stored prescription's date is being moved off a day that has examinations or
    // trials: the store detaches them from it.
    bool detachesDay() const;

    // The prescription's contact-lens history, loaded when its page is entered: none or its
    // one row. A begun row is written by the store, even empty.
    void loadClHistory();
    bool clHistoryLoaded() const { return m_clLoaded; }
    bool hasClHistory() const { return m_clShown; }
    void startClHistory();
    QVariant clHistoryValue(const QString &column) const;
    void setClHistoryValue(const QString &column, const QVariant &value); // ignored with none
    // Deletes the stored history (a begun one is dropped); false with message() when refused.
    bool deleteClHistory();

    // Whether any row Store writes holds unsaved changes.
    bool isDirty() const { return m_rowDirty || m_sunDirty || m_moneyDirty || m_extrasDirty || m_day[0].dirty || m_day[1].dirty || m_clDirty; }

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
    QVariantMap m_row, m_sun, m_money;
    struct Day {
        QVariantMap row;
        DayRows rows = DayRows::None;
        bool dirty = false;
    };
    Day m_day[2]; // by DayTable
    bool m_dayLoaded = false;
    QVariantMap m_cl; // the contact-lens history
    bool m_clLoaded = false, m_clShown = false, m_clDirty = false;
    QDate m_storedDay; // the stored prescription's day
    void forgetDay();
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
