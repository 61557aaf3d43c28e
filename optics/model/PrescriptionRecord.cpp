/*
 * Keeps one prescription as editable column maps: its main row, the sunglasses and money rows, the
 * extras, the customer's examination rows of the same day and the ClHistory row. open or startNew
 * resets the whole state, the setters change the maps and raise a dirty flag per part, and store
 * passes the parts to one procedure call and then opens the result again. The sunglasses, day and
 * ClHistory rows are read on demand, each with a loaded flag that later calls depend on. The text
 * of a refused or failed write is left in m_message.
 */
#include "optics/model/PrescriptionRecord.h"

#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/Procedure.h"
#include "optics/model/PrescriptionMoney.h"
#include "optics/model/PrescriptionRules.h"
#include "optics/procedures/LensPriceLists.h"
#include "optics/procedures/PrescriptionClHistory.h"
#include "optics/procedures/PrescriptionStore.h"
#include "parties/procedures/CareColumns.h"
#include "parties/procedures/CareProcedures.h"

#include <QDate>
#include <QSqlQuery>

namespace kovira::optics {

namespace care = parties::care;

namespace {

// Takes the first row only and drops later ones. An empty result gives an empty map, which callers
// test with isEmpty to learn that no row exists.
QVariantMap rowOf(const ResultSet &rs)
{
    QVariantMap m;
    if (rs.rowCount() == 0)
        return m;
    for (int i = 0; i < rs.columns.size(); ++i)
        m.insert(rs.columns.at(i), rs.rows.at(0).at(i));
    return m;
}

// The value of a column named in any case; the map keeps the spelling it was given.
QVariant find(const QVariantMap &m, const QString &column)
{
    // QVariantMap compares keys by exact case, so a plain lookup would miss a column that a query
    // returned in another spelling; hence the scan.
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    // An absent column gives an invalid QVariant, which reads on as 0 or as empty text.
    return {};
}

// Overwrites under the spelling already in the map. Inserting directly could leave two spellings
// of one column side by side, and find would return only the first of them.
void put(QVariantMap &m, const QString &column, const QVariant &value)
{
    for (auto it = m.begin(); it != m.end(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    m.insert(column, value);
}

// Only the table's own columns go to the store (the select adds names and texts).
QVariantMap described(const care::CareTable &t, const QVariantMap &row)
{
    // The result uses the table's own spelling of each name. A column missing from the row stays
    // missing here; it is not added as null.
    QVariantMap out;
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (const care::CareColumn *c = t.column(it.key()))
            out.insert(c->name, it.value());
    return out;
}

const care::CareTable &dayTable(PrescriptionRecord::DayTable t) { return t == PrescriptionRecord::DayTable::Measurement ? care::measurements() : care::trials(); }

// Accepts a date value or ISO text. The first 19 characters cover yyyy-MM-ddThh:mm:ss and cut off
// fractions of a second; the first 10 cover a bare yyyy-MM-dd. When none of the attempts parses,
// the returned QDate is invalid.
QDate dayOf(const QVariant &date)
{
    QDateTime day = date.toDateTime();
    if (!day.isValid())
        day = QDateTime::fromString(date.toString().left(19), Qt::ISODate);
    if (!day.isValid())
        return QDate::fromString(date.toString().left(10), Qt::ISODate);
    return day.date();
}

} // namespace

PrescriptionRecord::PrescriptionRecord(Database &db, const Session &session) : m_db(db), m_session(session) {}

// Loads a stored prescription and discards all unsaved edits. The check comes before any member
// but m_message is changed, so a failed open leaves the earlier prescription in place.
bool PrescriptionRecord::open(qint64 id)
{
    const ProcResult r = proc::SelectPrescription(m_db, {.User_ID = m_session.User_ID, .Customer_ID = 0, .Prescription_ID = id, .Type = 2});
    // A return value of 1 with no row is also a failure and is reported as not found.
    if (r.returnValue != 1 || r.resultSet(0).rowCount() == 0) {
        m_message = parties::prescriptionMessage(r.returnValue == 1 ? parties::PrescriptionNotFound : r.returnValue);
        return false;
    }
    m_row = rowOf(r.resultSet(0));
    m_id = id;
    m_customer = find(m_row, QStringLiteral("CustomerPrescription_customer_id")).toLongLong();
    m_storedDay = dayOf(find(m_row, QStringLiteral("customerprescription_date")));
    // Result set 0 holds the sunglasses row, 1 the money row and 2 the ClHistory row. Only the
    // money is taken here; loadSun and loadClHistory run the same procedure again when their rows
    // are needed.
    const ProcResult rows = proc::SelectPrescriptionRows(m_db, {.User_ID = m_session.User_ID, .Prescription_ID = id});
    m_money = rowOf(rows.resultSet(1));
    // Remembers whether the database has a money row, so that store can also write a filled row
    // that is not stored yet.
    m_moneyStored = !m_money.isEmpty();
    m_sun.clear();
    m_sunLoaded = m_rowDirty = m_sunDirty = m_moneyDirty = false;
    forgetDay();
    m_cl.clear();
    m_clLoaded = m_clShown = m_clDirty = false;
    loadExtras();
    m_message.clear();
    return true;
}

// Drops unsaved choices and deletions before reading, so m_id must be set first. For a new
// prescription (id 0) it only clears.
void PrescriptionRecord::loadExtras()
{
    m_storedExtras.clear();
    m_chosenExtras.clear();
    m_deletedExtras.clear();
    m_extrasDirty = false;
    if (m_id <= 0)
        return;
    const ProcResult r = proc::SelectPrescriptionAdds(m_db, {.User_id = m_session.User_ID, .Prescription_id = m_id});
    const ResultSet &rs = r.resultSet(0);
    const int key = rs.column(QStringLiteral("CustomerPrescriptionAdd_id"));
    for (const QVariantList &row : rs.rows)
        for (const ExtrasColumns &c : extrasColumns()) {
            // A row belongs to the one section and frame whose extra is set.
            const qint64 add = row.value(rs.column(c.id)).toLongLong();
            // A null column converts to 0 as well, so the search goes on to the next section's
            // column.
            if (add == 0)
                continue;
            m_storedExtras[c.code] << PrescriptionExtra{row.value(key).toLongLong(), add, row.value(rs.column(c.title)).toString(),
                                                        row.value(rs.column(c.price)), row.value(rs.column(c.percentage))};
            break;
        }
}

// Stored extras not marked for deletion come first, then the new choices in the order they were
// made. removeExtra takes its index from this combined list, so both must keep the same order.
QList<PrescriptionExtra> PrescriptionRecord::extras(const QString &code) const
{
    QList<PrescriptionExtra> out;
    for (const PrescriptionExtra &e : m_storedExtras.value(code))
        if (!m_deletedExtras.contains(e.id))
            out << e;
    for (const Chosen &c : m_chosenExtras)
        if (c.code == code)
            out << c.extra;
    return out;
}

// Adds the offers whose extra is not shown yet under this code. With 4 and 7 shown, the offers 7,
// 9, 9 add a single 9. An unknown code changes nothing.
void PrescriptionRecord::chooseExtras(const QString &code, qint64 manufacturerType, const QList<PrescriptionExtra> &offers)
{
    if (!extrasColumnsOf(code))
        return;
    QList<qint64> listed;
    for (const PrescriptionExtra &e : extras(code))
        listed << e.addId;
    for (const PrescriptionExtra &o : offers) {
        if (o.addId <= 0 || listed.contains(o.addId))
            continue;
        listed << o.addId;
        PrescriptionExtra e = o;
        // Id 0 marks an extra that has no stored row; removeExtra uses it to choose between
        // recording a deletion and dropping the choice.
        e.id = 0;
        m_chosenExtras << Chosen{code, manufacturerType, e};
        m_extrasDirty = true;
    }
}

// A stored extra is only noted for deletion and leaves the database at the next store. Choosing it
// again before then adds a new entry while the old row's deletion stays noted.
void PrescriptionRecord::removeExtra(const QString &code, int index)
{
    const QList<PrescriptionExtra> shown = extras(code);
    if (index < 0 || index >= shown.size())
        return;
    const PrescriptionExtra e = shown.at(index);
    if (e.id > 0) {
        m_deletedExtras << e.id;
    } else {
        // chooseExtras refuses duplicates within a code, so code and addId together identify one
        // choice.
        for (int i = 0; i < m_chosenExtras.size(); ++i)
            if (m_chosenExtras.at(i).code == code && m_chosenExtras.at(i).extra.addId == e.addId) {
                m_chosenExtras.removeAt(i);
                break;
            }
    }
    m_extrasDirty = true;
}

// Prepares an unsaved prescription for the customer, dated today and carrying the session's user
// and shop. It writes nothing; the id stays 0 until store succeeds.
void PrescriptionRecord::startNew(qint64 customer)
{
    m_id = 0;
    m_storedDay = QDate();
    m_customer = customer;
    m_row = {{QStringLiteral("CustomerPrescription_customer_id"), customer},
             {QStringLiteral("customerprescription_user_id"), m_session.User_ID},
             {QStringLiteral("customerprescription_date"), QDate::currentDate().startOfDay()},
             {QStringLiteral("customerPrescription_shop_id"), m_session.User_Shop_Id.toLongLong()}};
    // The names normally come with SelectPrescription, which is not run here, and header needs
    // them. An unknown customer leaves both columns present but without a value.
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT Customer_Lastname, Customer_Firstname FROM Customers WHERE Customer_id = :c"),
                             {{QStringLiteral("c"), customer}});
    const bool found = q.next();
    m_row.insert(QStringLiteral("Customer_Lastname"), found ? q.value(0) : QVariant());
    m_row.insert(QStringLiteral("Customer_Firstname"), found ? q.value(1) : QVariant());
    q.finish();
    m_money = money::newRow();
    m_moneyStored = false;
    m_sun.clear();
    m_sunLoaded = m_sunDirty = false;
    forgetDay();
    m_cl.clear();
    m_clLoaded = m_clShown = m_clDirty = false;
    loadExtras();
    // A new prescription is unsaved from the start, its money row with it.
    m_rowDirty = m_moneyDirty = true;
    m_message.clear();
}

QVariant PrescriptionRecord::value(const QString &column) const { return find(m_row, column); }

// Marks the row dirty even when the value is the same as before. A new date also drops the cached
// day rows, unless one of them has edits.
void PrescriptionRecord::setValue(const QString &column, const QVariant &value)
{
    put(m_row, column, value);
    // Another day has other examinations; an edited one stays until the store.
    if (column.compare(QLatin1String("customerprescription_date"), Qt::CaseInsensitive) == 0 && !m_day[0].dirty && !m_day[1].dirty)
        forgetDay();
    // Some columns have a dependent lens key and text. Changing such a column sets the key to 0
    // and empties the text, so the earlier lens does not stay beside the new value. The two go
    // through put, so they start no further reset.
    const rules::LensReset reset = rules::lensReset(column);
    if (!reset.key.isEmpty()) {
        put(m_row, reset.key, 0);
        put(m_row, reset.text, QString());
    }
    m_rowDirty = true;
}

// Reads the row once. A new prescription has nothing to read, yet it counts as loaded with an
// empty row.
void PrescriptionRecord::loadSun()
{
    if (m_sunLoaded)
        return;
    if (m_id > 0) {
        const ProcResult rows = proc::SelectPrescriptionRows(m_db, {.User_ID = m_session.User_ID, .Prescription_ID = m_id});
        m_sun = rowOf(rows.resultSet(0));
    }
    m_sunLoaded = true;
}

QVariant PrescriptionRecord::sunValue(const QString &column) const { return find(m_sun, column); }

void PrescriptionRecord::setSunValue(const QString &column, const QVariant &value)
{
    // Load before editing: a later load would replace m_sun and lose the value.
    loadSun();
    put(m_sun, column, value);
    const rules::LensReset reset = rules::lensReset(column);
    if (!reset.key.isEmpty()) {
        put(m_sun, reset.key, 0);
        put(m_sun, reset.text, QString());
    }
    m_sunDirty = true;
}

QVariant PrescriptionRecord::moneyValue(const QString &column) const { return find(m_money, column); }

void PrescriptionRecord::typeMoney(const QString &section, const QString &column, Money amount)
{
    if (m_money.isEmpty())
        m_money = money::newRow(); // the first typed value creates the row
    money::typeAmount(m_money, section, column, amount);
    m_moneyDirty = true;
}

void PrescriptionRecord::typePercentage(const QString &section, Money percentage)
{
    if (m_money.isEmpty())
        m_money = money::newRow();
    money::typePercentage(m_money, section, percentage);
    m_moneyDirty = true;
}

void PrescriptionRecord::setMoneyText(const QString &column, const QString &text)
{
    if (m_money.isEmpty())
        m_money = money::newRow();
    put(m_money, column, text);
    m_moneyDirty = true;
}


// Throws away edits as well as rows; the next loadDay reads again for the date then in the form.
void PrescriptionRecord::forgetDay()
{
    for (Day &d : m_day)
        d = Day();
    m_dayLoaded = false;
}

void PrescriptionRecord::reloadDay()
{
    forgetDay();
    loadDay();
}

// Unlike loadSun it reads on every call and so drops unsaved edits. The row counts as shown
// exactly when a stored one was found.
void PrescriptionRecord::loadClHistory()
{
    m_cl.clear();
    m_clDirty = false;
    if (m_id > 0)
        m_cl = rowOf(proc::SelectPrescriptionRows(m_db, {.User_ID = m_session.User_ID, .Prescription_ID = m_id}).resultSet(2));
    m_clShown = !m_cl.isEmpty();
    m_clLoaded = true;
}

// Looks for a stored row first, so that an empty one is not begun over it. A begun row is shown
// and dirty while its map is still empty.
void PrescriptionRecord::startClHistory()
{
    if (!m_clLoaded)
        loadClHistory();
    if (m_clShown)
        return;
    m_cl.clear();
    m_clShown = m_clDirty = true;
}

QVariant PrescriptionRecord::clHistoryValue(const QString &column) const { return find(m_cl, column); }

// Ignored until a row was found or begun, so an edit cannot create one by itself.
void PrescriptionRecord::setClHistoryValue(const QString &column, const QVariant &value)
{
    if (!m_clShown)
        return;
    put(m_cl, column, value);
    m_clDirty = true;
}

bool PrescriptionRecord::deleteClHistory()
{
    if (!m_clShown)
        return false;
    // A begun row has no key value yet, so nothing is deleted in the database and the reload below
    // simply drops it.
    if (!find(m_cl, clHistory().key).isNull() && find(m_cl, clHistory().key).isValid()) {
        try {
            if (proc::DeletePrescriptionClHistory(m_db, {.User_ID = m_session.User_ID, .Prescription_ID = m_id}).returnValue != 1) {
                m_message = parties::prescriptionMessage(parties::PrescriptionNotFound);
                return false;
            }
        } catch (const DbError &e) {
            m_message = e.message();
            return false;
        }
    }
    loadClHistory();
    return true;
}

void PrescriptionRecord::loadDay()
{
    if (m_dayLoaded)
        return;
    // Asks for the date now in the form, which may differ from the stored one.
    const ProcResult r = proc::SelectPrescriptionDay(m_db, {.User_ID = m_session.User_ID, .Customer_ID = m_customer, .Day = dayOf(value(QStringLiteral("customerprescription_date")))});
    // The index t means the same in the result sets, in m_day and in DayTable: 0 for measurements,
    // 1 for trials.
    for (int t = 0; t < 2; ++t) {
        const ResultSet &rs = r.resultSet(t);
        m_day[t].rows = rs.rowCount() == 0 ? DayRows::None : rs.rowCount() == 1 ? DayRows::One : DayRows::Several;
        m_day[t].row = rowOf(rs); // the first of several
        m_day[t].dirty = false;
    }
    m_dayLoaded = true;
}

// Begins an empty row when the day has none; an existing row is left as it is.
void PrescriptionRecord::startDayRow(DayTable table)
{
    loadDay();
    Day &d = m_day[int(table)];
    if (d.rows != DayRows::None)
        return;
    // A begun examination carries the prescription's date in its three dates, a trial in its one.
    const QVariant date = value(QStringLiteral("customerprescription_date"));
    // Key 0 marks a row not stored yet; deleteDayRow then skips the database.
    d.row = {{dayTable(table).key, 0}};
    if (table == DayTable::Measurement)
        for (const char *c : {"customeroptici_date", "customerrc_date", "lyxnia_date"})
            d.row.insert(QLatin1String(c), dayOf(date).startOfDay());
    else
        d.row.insert(care::trials().dateField, dayOf(date));
    d.rows = DayRows::One;
    d.dirty = true;
}

QVariant PrescriptionRecord::dayValue(DayTable table, const QString &column) const { return find(m_day[int(table)].row, column); }

// Needs loadDay first and a row to edit. When the day has several rows, the edit goes to the
// first, the one loadDay kept.
void PrescriptionRecord::setDayValue(DayTable table, const QString &column, const QVariant &value)
{
    Day &d = m_day[int(table)];
    if (!m_dayLoaded || d.rows == DayRows::None)
        return;
    put(d.row, column, value);
    d.dirty = true;
}

bool PrescriptionRecord::deleteDayRow(DayTable table)
{
    Day &d = m_day[int(table)];
    if (!m_dayLoaded || d.rows == DayRows::None)
        return false;
    const qint64 id = find(d.row, dayTable(table).key).toLongLong();
    if (id > 0) {
        try {
            const ProcResult r = table == DayTable::Measurement ? proc::DeleteMeasurement(m_db, {.User_id = m_session.User_ID, .Measurement_id = id})
                                                                : proc::DeleteCustomerTest(m_db, {.User_id = m_session.User_ID, .Test_id = id});
            if (r.returnValue != 1) {
                m_message = parties::prescriptionMessage(parties::PrescriptionNotFound);
                return false;
            }
        } catch (const DbError &e) {
            m_message = e.message();
            return false;
        }
    }
    // The other table's edits stay.
    const int other = 1 - int(table);
    // Copied before reloadDay, which clears both tables. A copy without edits is not put back, so
    // that table shows what was just read.
    const Day kept = m_day[other];
    reloadDay();
    if (kept.dirty)
        m_day[other] = kept;
    return true;
}

// True when the date was moved away from the stored day and that old day has a measurement or a
// trial. It queries the old day itself, because m_day follows the date in the form.
bool PrescriptionRecord::detachesDay() const
{
    if (m_id <= 0 || !m_storedDay.isValid() || dayOf(value(QStringLiteral("customerprescription_date"))) == m_storedDay)
        return false;
    const ProcResult r = proc::SelectPrescriptionDay(m_db, {.User_ID = m_session.User_ID, .Customer_ID = m_customer, .Day = m_storedDay});
    return r.resultSet(0).rowCount() > 0 || r.resultSet(1).rowCount() > 0;
}

// Parts without changes go as empty maps, while the main row is sent every time. On success
// everything is read again, which clears the dirty flags and brings the new id.
bool PrescriptionRecord::store()
{
    const QVariant date = value(QStringLiteral("customerprescription_date"));
    if (!date.isValid() || date.isNull() || date.toString().trimmed().isEmpty()) {
        m_message = parties::prescriptionMessage(parties::PrescriptionNoDate);
        return false;
    }
    QVariantMap row = described(care::prescriptions(), m_row);
    // A null pointer says the sunglasses row was not read, which is different from one that was
    // read and is empty.
    rules::applySectionFlags(row, m_sunLoaded ? &m_sun : nullptr);
    const QVariantMap sun = m_sunDirty ? described(care::prescriptionsSun(), m_sun) : QVariantMap();
    // Money is sent when it was edited, or when it is filled but has no stored row.
    const QVariantMap moneyRow = m_moneyDirty || (!m_moneyStored && !m_money.isEmpty()) ? described(care::prescriptionMoney(), m_money) : QVariantMap();
    QVariantList added, deleted;
    // The extra's id travels as text in brackets: 12 becomes "(12)".
    for (const Chosen &c : m_chosenExtras)
        added << QVariantMap{{QStringLiteral("tmp"), c.code},
                             {QStringLiteral("GlsAdds"), QStringLiteral("(%1)").arg(c.extra.addId)},
                             {QStringLiteral("ManufacturerType_id"), c.type}};
    for (qint64 id : m_deletedExtras)
        deleted << id;
    const QVariantMap adds = added.isEmpty() && deleted.isEmpty()
                                 ? QVariantMap()
                                 : QVariantMap{{QStringLiteral("add"), added}, {QStringLiteral("delete"), deleted}};
    QVariantMap day[2];
    for (int t = 0; t < 2; ++t)
        if (m_day[t].dirty) {
            const care::CareTable &table = dayTable(DayTable(t));
            day[t] = described(table, m_day[t].row);
            // Sets the key as a number whatever the row held, 0 for a begun examination.
            day[t].insert(table.key, find(m_day[t].row, table.key).toLongLong());
        }
    // An empty map here means no change, so a begun row without values gets one null column to set
    // it apart.
    QVariantMap history;
    if (m_clDirty) {
        history = described(clHistory(), m_cl);
        if (history.isEmpty()) // a begun row is written empty
            history.insert(clHistory().columns.first().name, QVariant());
    }
    try {
        // RowVersion goes back as it was read; a new prescription has none and sends 0, as it does
        // for its id.
        const ProcResult r = proc::StorePrescription(m_db, {.User_ID = m_session.User_ID,
                                                             .Customer_ID = m_customer,
                                                             .Prescription_ID = m_id,
                                                             .RowVersion = value(QStringLiteral("customerprescription_RowVersion")).toLongLong(),
                                                             .Prescription = row,
                                                             .Sun = sun,
                                                             .Money = moneyRow,
                                                             .Adds = adds,
                                                             .Measurement = day[0],
                                                             .Trial = day[1],
                                                             .ClHistory = history});
        if (r.returnValue != parties::PrescriptionDone) {
            m_message = parties::prescriptionMessage(r.returnValue);
            return false;
        }
        // open resets these flags, so they are copied first; the parts that were in use are then
        // loaded again.
        const bool sunWasLoaded = m_sunLoaded, dayWasLoaded = m_dayLoaded, clWasLoaded = m_clLoaded;
        if (!open(r.output(QStringLiteral("@New_Prescription_ID")).toLongLong()))
            return false;
        if (sunWasLoaded)
            loadSun();
        if (dayWasLoaded)
            loadDay();
        if (clWasLoaded)
            loadClHistory();
        return true;
    } catch (const DbError &e) {
        m_message = e.message();
        return false;
    }
}

QString PrescriptionRecord::header() const
{
    const QVariant date = value(QStringLiteral("customerprescription_date"));
    QDateTime dt = date.toDateTime();
    if (!dt.isValid())
        dt = QDateTime::fromString(date.toString(), Qt::ISODate);
    // Text that does not parse as a date is shown as it stands. The result reads "[dd/MM/yyyy] -
    // Lastname Firstname".
    const QString d = dt.isValid() ? dt.date().toString(QStringLiteral("dd/MM/yyyy")) : date.toString();
    return u'[' + d + QStringLiteral("] - ") + value(QStringLiteral("Customer_Lastname")).toString() + u' '
           + value(QStringLiteral("Customer_Firstname")).toString();
}

} // namespace kovira::optics
