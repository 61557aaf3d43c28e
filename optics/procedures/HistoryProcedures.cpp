/*
 * Stores a customer's eye-history entries and keeps the list of default remark texts, as
 * procedures run on a ProcContext. An entry arrives as a map of column names and values. The
 * columns known to the history table's description are converted to their column's kind and
 * written in one INSERT or UPDATE. The default texts live in CustomersHistoryTextDefaults, where
 * storing a text and marking it as the default are separate steps, so an appended text starts
 * unmarked. Storing and marking a text refuse with 0 when no row has the given key.
 */
#include "optics/procedures/HistoryProcedures.h"

#include "optics/procedures/HistoryColumns.h"

#include <QDate>
#include <QDateTime>

namespace kovira::optics {
namespace {

namespace care = parties::care;

// A value as its column stores it: an empty text of a tick or date is no value, a tick 0 or 1.
QVariant stored(const care::CareColumn &c, const QVariant &v)
{
    // A missing value is still bound: a flag becomes 0, so its column gets no null from here, and
    // the other kinds get a null typed as text.
    if (!v.isValid() || v.isNull())
        return c.kind == care::Kind::Flag ? QVariant(0) : QVariant(QMetaType(QMetaType::QString));
    switch (c.kind) {
    case care::Kind::Flag:
        return v.toBool() ? 1 : 0;
    case care::Kind::DateTime:
    case care::Kind::Date: {
        // Text is cut to its first ten characters and read as an ISO date, so "2024-03-05T14:30"
        // is stored as 2024-03-05 at the start of the day. Text that does not parse, the empty one
        // included, becomes a null date-time.
        if (v.typeId() == QMetaType::QString) {
            const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
            return d.isValid() ? QVariant(d.startOfDay()) : QVariant(QMetaType(QMetaType::QDateTime));
        }
        // A plain date gains the start of its day. A value that is already a date-time passes
        // unchanged and keeps its time, even for a Date column.
        return v.typeId() == QMetaType::QDate ? QVariant(v.toDate().startOfDay()) : v;
    }
    default:
        return v.toString();
    }
}

} // namespace
} // namespace kovira::optics

using namespace kovira;
using namespace kovira::optics;

KOVIRA_DEFINE_PROCEDURE(StoreHistory, true, [](ProcContext &ctx) {
    const care::CareTable &t = historyTable();
    const QVariantMap in = ctx.param(QStringLiteral("@History")).toMap();
    QStringList names, marks, sets;
    Binds b;
    // names and marks grow in step for the INSERT, sets serves the UPDATE. A skipped key adds to
    // none of them, so numbering by names.size() gives v0, v1, v2 without gaps. The SQL takes the
    // column's name from the description, not the caller's key.
    for (auto it = in.constBegin(); it != in.constEnd(); ++it) {
        const care::CareColumn *c = t.column(it.key());
        if (!c)
            continue; // the customer's names and anything else read with the entry
        const QString mark = QStringLiteral("v%1").arg(names.size());
        b.add(mark, stored(*c, it.value()));
        names << c->name;
        marks << u':' + mark;
        sets << c->name + QStringLiteral(" = :") + mark;
    }
    const qint64 customer = ctx.integer(QStringLiteral("@Customer_ID"));
    b.add(QStringLiteral("p"), customer);
    qint64 id = ctx.integer(QStringLiteral("@History_ID"));
    // The customer and the user go last in both lists, because VALUES are matched to columns by
    // position. They also keep the statement valid when @History holds no known column.
    if (id <= 0) {
        b.add(QStringLiteral("u"), ctx.integer(QStringLiteral("@User_ID")));
        names << t.pointer << QStringLiteral("history_user_id");
        marks << QStringLiteral(":p") << QStringLiteral(":u");
        id = ctx.scalar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4").arg(t.table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), t.key), b)
                 .toLongLong();
    } else {
        b.add(QStringLiteral("id"), id);
        // Setting the customer again keeps the SET list from being empty when @History names no
        // known column.
        sets << t.pointer + QStringLiteral(" = :p");
        ctx.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :id").arg(t.table, sets.join(QStringLiteral(", ")), t.key), b);
    }
    ctx.setOutput(QStringLiteral("@New_History_ID"), id);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(SelectHistoryDefaults, false, [](ProcContext &ctx) {
    ctx.returnRows(QStringLiteral("SELECT CustomerHistoryTextDefault_id, CustomerHistoryTextDefault_Memo, CustomerHistoryTextDefault_Default"
                                  " FROM CustomersHistoryTextDefaults%1 ORDER BY CustomerHistoryTextDefault_id")
                       .arg(ctx.integer(QStringLiteral("@Default_Only")) == 1 ? QStringLiteral(" WHERE CustomerHistoryTextDefault_Default = 1") : QString()));
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(StoreHistoryDefault, true, [](ProcContext &ctx) {
    qint64 id = ctx.integer(QStringLiteral("@Default_ID"));
    const Binds b{{QStringLiteral("m"), ctx.text(QStringLiteral("@Memo"))}, {QStringLiteral("id"), id}};
    // RETURNING lets one statement both write and answer: the insert gives the new key, and a null
    // from the update means that no row has this key.
    if (id <= 0)
        id = ctx.scalar(QStringLiteral("INSERT INTO CustomersHistoryTextDefaults (CustomerHistoryTextDefault_Memo, CustomerHistoryTextDefault_Default)"
                                       " VALUES (:m, 0) RETURNING CustomerHistoryTextDefault_id"),
                        b)
                 .toLongLong();
    else if (ctx.scalar(QStringLiteral("UPDATE CustomersHistoryTextDefaults SET CustomerHistoryTextDefault_Memo = :m WHERE CustomerHistoryTextDefault_id = :id"
                                       " RETURNING CustomerHistoryTextDefault_id"),
                        b)
                 .isNull())
        return ctx.refuse(0);
    ctx.setOutput(QStringLiteral("@New_Default_ID"), id);
    return 1;
});

// Setters wait for one another on the server (the rows are locked in key order first), so
// two users setting different rows at once leave the later one's; the unique index keeps
// it to one in any case. The clearing comes before the setting: the index is checked row
// by row.
KOVIRA_DEFINE_PROCEDURE(SetHistoryDefault, true, [](ProcContext &ctx) {
    const qint64 id = ctx.integer(QStringLiteral("@Default_ID"));
    const Binds b{{QStringLiteral("id"), id}};
    // Clearing touches just the named row, so it needs neither the locks nor the sweep over the
    // other rows below.
    if (ctx.integer(QStringLiteral("@IsDefault")) != 1)
        return ctx.scalar(QStringLiteral("UPDATE CustomersHistoryTextDefaults SET CustomerHistoryTextDefault_Default = 0 WHERE CustomerHistoryTextDefault_id = :id"
                                         " RETURNING CustomerHistoryTextDefault_id"),
                          b)
                       .isNull()
                   ? ctx.refuse(0)
                   : 1;
    // The rows are selected for their locks, not their contents, so the result is closed at once.
    // The locks last until the transaction ends.
    if (ctx.db().engine() == Engine::PostgreSQL)
        ctx.exec(QStringLiteral("SELECT CustomerHistoryTextDefault_id FROM CustomersHistoryTextDefaults ORDER BY CustomerHistoryTextDefault_id FOR UPDATE"))
            .finish();
    ctx.exec(QStringLiteral("UPDATE CustomersHistoryTextDefaults SET CustomerHistoryTextDefault_Default = 0"
                            " WHERE CustomerHistoryTextDefault_Default = 1 AND CustomerHistoryTextDefault_id <> :id"),
             b);
    return ctx.scalar(QStringLiteral("UPDATE CustomersHistoryTextDefaults SET CustomerHistoryTextDefault_Default = 1 WHERE CustomerHistoryTextDefault_id = :id"
                                     " RETURNING CustomerHistoryTextDefault_id"),
                      b)
                   .isNull()
               ? ctx.refuse(0)
               : 1;
});

// Deleting a key that does not exist changes nothing and still answers 1, unlike the two
// procedures above, which refuse.
KOVIRA_DEFINE_PROCEDURE(DeleteHistoryDefault, true, [](ProcContext &ctx) {
    ctx.exec(QStringLiteral("DELETE FROM CustomersHistoryTextDefaults WHERE CustomerHistoryTextDefault_id = :id"),
             {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Default_ID"))}});
    return 1;
});
