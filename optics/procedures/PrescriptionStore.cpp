/*
 * Stores a prescription with the rows around it, and reads those rows back. The store does its
 * ownership, rights, slider and date checks first, then writes the prescription row, whose key the
 * dependent rows need, then those rows, the day's examination and trial, the extras and the
 * diagnosis text. Column maps pass through columnsOf, which admits described columns, and bound,
 * which turns them into SQL pieces with bound values. The two selects write nothing and answer a
 * user without access with empty result sets.
 */
#include "optics/procedures/PrescriptionStore.h"

#include "core/types/Money.h"
#include "optics/model/Diagnosis.h"
#include "optics/procedures/LensPriceLists.h"
#include "optics/procedures/PrescriptionClHistory.h"
#include "parties/procedures/CareColumns.h"
#include "parties/procedures/CareProcedures.h"
#include "parties/procedures/PartyRows.h"
#include "parties/model/CareRecords.h"

#include <QDateTime>

namespace kovira::optics {
namespace {

namespace care = parties::care;

// A value as its column stores it: an empty text is no value; amounts are exact.
QVariant stored(const care::CareColumn &c, const QVariant &v)
{
    // Leaves before the switch, where a missing flag would otherwise be stored as 0 instead of
    // NULL.
    if (!v.isValid() || v.isNull())
        return {};
    // Blank text becomes NULL just for kinds other than Text and Memo: "  " in a Money column is
    // stored as NULL, while in a Text column it stays as typed.
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty() && c.kind != care::Kind::Text && c.kind != care::Kind::Memo)
        return {};
    switch (c.kind) {
    case care::Kind::Money:
    case care::Kind::Ratio:
        return QVariant::fromValue(Money::fromVariant(v));
    case care::Kind::Flag:
        return v.toBool() ? 1 : 0;
    default:
        return v;
    }
}

// The described columns of a map, with their values as stored; the key, the pointer and
// the row version are the store's own. A column the table does not have fails the store.
QList<std::pair<QString, QVariant>> columnsOf(ProcContext &ctx, const care::CareTable &t, const QVariantMap &values)
{
    // The map iterates in key order, so the result, and the v0, v1 … marks made from it, follow
    // that order.
    QList<std::pair<QString, QVariant>> out;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // Names are compared without regard to case. Skipping the pointer keeps a map from moving
        // a row to another owner; the emptiness test is for tables that have no row version.
        if (it.key().compare(t.key, Qt::CaseInsensitive) == 0 || it.key().compare(t.pointer, Qt::CaseInsensitive) == 0
            || (!t.rowVersion.isEmpty() && it.key().compare(t.rowVersion, Qt::CaseInsensitive) == 0))
            continue;
        const care::CareColumn *c = t.column(it.key());
        // Column names go into the SQL text itself, so a name without a description must stop
        // here. The append below relies on fail not returning, as it dereferences c.
        if (!c)
            ctx.fail(QStringLiteral("Η στήλη %1 δεν υπάρχει στον πίνακα %2.").arg(it.key(), t.table));
        // Takes the description's spelling instead of the map's; StorePrescription later compares
        // these names exactly with the date field.
        out.append({c->name, stored(*c, it.value())});
    }
    return out;
}

// The columns bound as v0, v1 … : the names and marks of an INSERT, the assignments of an UPDATE.
struct Statement {
    // Parallel lists: entry i of each belongs to the same column.
    QStringList names, marks, sets;
};
// Adds the values to the caller's binds, so the caller's own marks must not look like v0, v1 …;
// those here are p or start with k_. For columns A and B it gives names A, B, marks :v0, :v1 and
// sets "A = :v0", "B = :v1".
Statement bound(const QList<std::pair<QString, QVariant>> &cols, Binds &b)
{
    Statement st;
    for (int i = 0; i < cols.size(); ++i) {
        const QString mark = QStringLiteral("v%1").arg(i);
        b.add(mark, cols.at(i).second);
        st.names << cols.at(i).first;
        st.marks << u':' + mark;
        st.sets << cols.at(i).first + QStringLiteral(" = :") + mark;
    }
    return st;
}

// Inserts the row or updates the one there is: the sunglasses and money rows, at most one
// per prescription.
void storeChild(ProcContext &ctx, const care::CareTable &t, qint64 prescription, const QVariantMap &values)
{
    // Without this an empty map would insert a row holding nothing but its pointer.
    if (values.isEmpty())
        return;
    const auto cols = columnsOf(ctx, t, values);
    Binds b{{QStringLiteral("p"), prescription}};
    const Statement st = bound(cols, b);
    const QStringList names = QStringList{t.pointer} + st.names, marks = QStringList{QStringLiteral(":p")} + st.marks, sets = st.sets;
    // Looks the row up by its prescription, not by a key in the map, which columnsOf drops anyway.
    const QVariant there = ctx.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :p").arg(t.key, t.table, t.pointer), b);
    if (there.isValid() && !there.isNull()) {
        // A map with nothing but skipped columns leaves no assignments, and an UPDATE with an
        // empty SET would not parse.
        if (!sets.isEmpty())
            ctx.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :p").arg(t.table, sets.join(QStringLiteral(", ")), t.pointer), b);
    } else {
        ctx.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))), b);
    }
}

// A stored date as a date and time (the engines give a date time or its text).
QDateTime dateTimeOf(const QVariant &v)
{
    // Tries three readings in turn: the variant's own conversion, the first 19 characters (the
    // length of 2024-03-05T10:20:30, so fractions fall away), then the first 10 as a date at
    // midnight. If none fits, the result is invalid.
    QDateTime dt = v.toDateTime();
    if (!dt.isValid())
        dt = QDateTime::fromString(v.toString().left(19), Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(v.toString().left(10), Qt::ISODate), QTime(0, 0));
    return dt;
}

// A row of the customer's day written with the prescription: inserted (id 0) or updated;
// an update that matches no row of the customer fails the store.
void storeDayRow(ProcContext &ctx, const care::CareTable &t, qint64 customer, qint64 id, const QVariantMap &values)
{
    const auto cols = columnsOf(ctx, t, values);
    Binds b{{QStringLiteral("k_customer"), customer}};
    const Statement st = bound(cols, b);
    // The key alone does not select the row: the customer must match too. RETURNING gives one row
    // per updated row, so an empty result means that nothing matched.
    if (id > 0) {
        b.add(QStringLiteral("k_id"), id);
        if (!st.sets.isEmpty()
            && ctx.select(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :k_id AND %4 = :k_customer RETURNING %3").arg(t.table, st.sets.join(QStringLiteral(", ")), t.key, t.pointer), b)
                       .rowCount()
                   == 0)
            ctx.fail(QStringLiteral("Η εγγραφή της ημέρας δεν βρέθηκε. Δεν καταχωρήθηκε τίποτα."));
        return;
    }
    ctx.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                 .arg(t.table, (QStringList{t.pointer} + st.names).join(QStringLiteral(", ")), (QStringList{QStringLiteral(":k_customer")} + st.marks).join(QStringLiteral(", "))),
             b);
}

// The examination of the prescription's day: an examination date left empty takes the
// prescription's date when a value of it is filled.
void storeMeasurement(ProcContext &ctx, qint64 customer, const QVariant &prescriptionDate, QVariantMap values)
{
    const care::CareTable &t = care::measurements();
    // The key is read here because columnsOf leaves it out of the columns; 0 or an absent key
    // leads to an insert.
    const qint64 id = care::valueOf(values, t.key).toLongLong();
    // Changes this function's own copy of the map, taken by value.
    care::dateExaminations(values, dateTimeOf(prescriptionDate));
    storeDayRow(ctx, t, customer, id, values);
}

// The trial of the prescription's day: its customer is the prescription's and its date
// always the prescription's.
void storeTrial(ProcContext &ctx, qint64 customer, const QVariant &prescriptionDate, QVariantMap values)
{
    const care::CareTable &t = care::trials();
    const qint64 id = care::valueOf(values, t.key).toLongLong();
    // Replaces whatever date the map holds, and stores the day without a time.
    care::setValueOf(values, t.dateField, dateTimeOf(prescriptionDate).date());
    storeDayRow(ctx, t, customer, id, values);
}

} // namespace
} // namespace kovira::optics

using namespace kovira;
using namespace kovira::optics;
using namespace kovira::parties;

KOVIRA_DEFINE_PROCEDURE(StorePrescription, true, [](ProcContext &ctx) {
    const care::CareTable &t = care::prescriptions();
    const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
    const qint64 customer = ctx.integer(QStringLiteral("@Customer_ID"));
    // A negative id counts as 0, so -1 and 0 both mean a new prescription.
    const qint64 id = qMax<qint64>(0, ctx.integer(QStringLiteral("@Prescription_ID")));
    // Both outputs are set before the first refusal, so a refused call hands back the id and
    // version it came with.
    ctx.setOutput(QStringLiteral("@New_Prescription_ID"), id);
    ctx.setOutput(QStringLiteral("@New_RowVersion"), ctx.integer(QStringLiteral("@RowVersion")));
    if (!rows::partyOfUser(ctx, user, customer))
        return ctx.refuse(PrescriptionNotFound);
    // A prescription of another customer gets the same refusal as one that does not exist.
    if (id > 0
        && rows::ownerOf(ctx, t.table, t.key, t.pointer, id) != customer)
        return ctx.refuse(PrescriptionNotFound);
    // Store is needed in both cases; an insert needs New on top of it.
    if (!mayPrescription(ctx, user, QStringLiteral("Store")) || (id == 0 && !mayPrescription(ctx, user, QStringLiteral("New"))))
        return ctx.refuse(PrescriptionNoRight);
    const QVariantMap measurement = ctx.param(QStringLiteral("@Measurement")).toMap(), trial = ctx.param(QStringLiteral("@Trial")).toMap();
    // A day row named by key must belong to this customer; rows with no key or 0 are new and skip
    // the lookup. The t of this loop hides the prescriptions table outside it.
    for (const auto &[t, row] : {std::pair{&care::measurements(), &measurement}, std::pair{&care::trials(), &trial}})
        if (const qint64 of = care::valueOf(*row, t->key).toLongLong(); of > 0 && rows::ownerOf(ctx, t->table, t->key, t->pointer, of) != customer)
            return ctx.refuse(PrescriptionNotFound); // a row of another customer

    const QVariantMap history = ctx.param(QStringLiteral("@ClHistory")).toMap();
    // Checked ahead of the first write, so a position out of range stops the store while nothing
    // has changed.
    for (auto it = history.constBegin(); it != history.constEnd(); ++it)
        if (const QString error = clTrackBarError(it.key(), it.value()); !error.isEmpty())
            ctx.fail(error);

    const auto cols = columnsOf(ctx, t, ctx.param(QStringLiteral("@Prescription")).toMap());
    QVariant date;
    // Tells a date that was sent empty from one that was not sent. An update that clears the date
    // must be refused below, not fall back to the stored date.
    bool dateGiven = false;
    for (const auto &[name, value] : cols)
        if (name == t.dateField) {
            date = value;
            dateGiven = true;
        }
    // An update that leaves the date out still needs it, to date the day's examination and trial.
    if (!dateGiven && id > 0)
        date = ctx.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(t.dateField, t.table, t.key), {{QStringLiteral("id"), id}});
    if (!date.isValid() || date.isNull() || date.toString().trimmed().isEmpty())
        return ctx.refuse(PrescriptionNoDate);

    Binds b{{QStringLiteral("k_customer"), customer}};
    const Statement st = bound(cols, b);
    QStringList names = QStringList{t.pointer} + st.names, marks = QStringList{QStringLiteral(":k_customer")} + st.marks;
    // The pointer is assigned the customer it already has, which keeps the SET list filled even
    // when the map brings no columns.
    const QStringList sets = QStringList{t.pointer + QStringLiteral(" = :k_customer")} + st.sets;
    qint64 prescription = id;
    // Matches the literal 1 that the INSERT writes as row version; an update replaces it with the
    // number its row returns.
    qint64 version = 1;
    if (id == 0) {
        // The acting user is recorded on a new prescription unless the map names this column
        // itself; a second mention would make the INSERT invalid.
        if (!names.contains(QStringLiteral("customerprescription_user_id"))) {
            names << QStringLiteral("customerprescription_user_id");
            marks << QStringLiteral(":k_user");
            b.add(QStringLiteral("k_user"), user);
        }
        const ResultSet made = ctx.select(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, 1) RETURNING %5, %3")
                                              .arg(t.table, names.join(QStringLiteral(", ")), t.rowVersion, marks.join(QStringLiteral(", ")), t.key),
                                          b);
        prescription = made.rows.at(0).at(0).toLongLong();
    } else {
        b.add(QStringLiteral("k_id"), id);
        b.add(QStringLiteral("k_version"), ctx.integer(QStringLiteral("@RowVersion")));
        // The version test and its increase are one statement, so two stores cannot both pass. If
        // two users read version 4, the first update makes it 5 and the second, still asking for
        // 4, changes no row and is refused.
        const ResultSet changed = ctx.select(QStringLiteral("UPDATE %1 SET %2, %3 = %3 + 1 WHERE %4 = :k_id AND %3 = :k_version RETURNING %3")
                                                 .arg(t.table, sets.join(QStringLiteral(", ")), t.rowVersion, t.key),
                                             b);
        if (changed.rowCount() == 0)
            return ctx.refuse(PrescriptionChanged);
        version = changed.rows.at(0).at(0).toLongLong();
    }
    // The rows that hang on the prescription and the day's examination and trial, in one
    // transaction with it.
    storeChild(ctx, care::prescriptionsSun(), prescription, ctx.param(QStringLiteral("@Sun")).toMap());
    storeChild(ctx, care::prescriptionMoney(), prescription, ctx.param(QStringLiteral("@Money")).toMap());
    // The history is a child row like the other two, so it shares their insert-or-update path.
    storeChild(ctx, clHistory(), prescription, history);
    if (!measurement.isEmpty())
        storeMeasurement(ctx, customer, date, measurement);
    // The guard matters: storeTrial adds a date to the map, so an empty one would otherwise insert
    // a trial with just that date.
    if (!trial.isEmpty())
        storeTrial(ctx, customer, date, trial);
    const QVariantMap adds = ctx.param(QStringLiteral("@Adds")).toMap();
    // The prescription is part of the condition, so an extra's id from another prescription
    // deletes nothing.
    for (const QVariant &gone : adds.value(QStringLiteral("delete")).toList())
        ctx.exec(QStringLiteral("DELETE FROM CustomersPrescriptionsAdds WHERE CustomerPrescriptionAdd_id = :a"
                                " AND CustomerPrescriptionAdd_CustomerPrescription_id = :p"),
                 {{QStringLiteral("a"), gone.toLongLong()}, {QStringLiteral("p"), prescription}});
    for (const QVariant &chosen : adds.value(QStringLiteral("add")).toList()) {
        const QVariantMap c = chosen.toMap();
        const qint64 type = c.value(QStringLiteral("ManufacturerType_id")).toLongLong();
        // The lens type comes from the caller's map and is checked per extra. A failure here comes
        // after earlier writes and relies on the transaction to undo them.
        if (!typeOfUser(ctx, user, type))
            ctx.fail(QStringLiteral("Ο τύπος φακού %1 δεν ανήκει στην εταιρεία του χρήστη. Δεν καταχωρήθηκε τίποτα.").arg(type));
        recordExtras(ctx, prescription, c.value(QStringLiteral("GlsAdds")).toString(), type, c.value(QStringLiteral("tmp")).toString());
    }
    // Runs after the writes, so the text is made from the values just stored; the condition limits
    // it to this one prescription.
    optics::CreateDiagnwsh(ctx, user, QStringLiteral("CustomerPrescription_id = :p"), {{QStringLiteral("p"), prescription}});
    // Success replaces the values set at the start: a new prescription reports its key and version
    // 1.
    ctx.setOutput(QStringLiteral("@New_Prescription_ID"), prescription);
    ctx.setOutput(QStringLiteral("@New_RowVersion"), version);
    return int(PrescriptionDone);
});

KOVIRA_DEFINE_PROCEDURE(SelectPrescriptionRows, false, [](ProcContext &ctx) {
    const care::CareTable &t = care::prescriptions();
    const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
    const qint64 id = ctx.integer(QStringLiteral("@Prescription_ID"));
    // Access goes through the prescription's owner: the customer must be the user's, and the user
    // must hold the form's right.
    const bool mine = rows::partyOfUser(ctx, user, rows::ownerOf(ctx, t.table, t.key, t.pointer, id)) && mayPrescription(ctx, user, QString());
    // The access flag is part of each query, so a caller without access still gets three result
    // sets in the same order, with no rows.
    for (const care::CareTable *child : {&care::prescriptionsSun(), &care::prescriptionMoney(), &clHistory()})
        ctx.returnRows(QStringLiteral("SELECT * FROM %1 WHERE %2 = :id AND 1 = :mine").arg(child->table, child->pointer),
                       {{QStringLiteral("id"), id}, {QStringLiteral("mine"), mine ? 1 : 0}});
    return mine ? 1 : 0;
});

KOVIRA_DEFINE_PROCEDURE(SelectPrescriptionDay, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
    const qint64 customer = ctx.integer(QStringLiteral("@Customer_ID"));
    const QDate day = ctx.isNull(QStringLiteral("@Day")) ? QDate() : ctx.date(QStringLiteral("@Day"));
    // A null @Day becomes an invalid date and counts as no access. The binds then take customer -1
    // and a fixed one-day range, so both queries still run with valid values.
    const bool mine = rows::partyOfUser(ctx, user, customer) && mayPrescription(ctx, user, QString()) && day.isValid();
    // Each date as a range of the day, so the (customer, date) indexes serve it. The bounds
    // are dates: a stored date and a stored date and time compare with them alike.
    const Binds b{{QStringLiteral("c"), mine ? customer : -1},
                  {QStringLiteral("d"), mine ? day : QDate(2000, 1, 1)},
                  {QStringLiteral("n"), mine ? day.addDays(1) : QDate(2000, 1, 2)}};
    // Joins one half-open range per date column with OR; callers put the result in brackets
    // because it follows an AND. For 5 March the range is >= 5 March and < 6 March, so a time of
    // 23:59 still falls in it.
    auto ranges = [](std::initializer_list<const char *> dates) {
        QStringList out;
        for (const char *date : dates)
            out << QStringLiteral("(%1 >= :d AND %1 < :n)").arg(QLatin1String(date));
        return out.join(QStringLiteral(" OR "));
    };
    // One matching date of the three is enough, and a row with several matches still comes back
    // once.
    ctx.returnRows(QStringLiteral("SELECT * FROM CustomersMeasurements WHERE CustomerMeasurement_Customer_ID = :c AND (%1) ORDER BY CustomerMeasurement_ID")
                       .arg(ranges({"customeroptici_date", "customerrc_date", "lyxnia_date"})),
                   b);
    ctx.returnRows(QStringLiteral("SELECT * FROM customersTests WHERE Customertest_Customer_ID = :c AND (%1) ORDER BY customertest_id").arg(ranges({"customertest_date"})), b);
    return mine ? 1 : 0;
});
