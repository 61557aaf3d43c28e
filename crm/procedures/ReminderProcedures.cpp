/*
 * Stores, deletes and acknowledges reminders, and stores and deletes internal messages, each with
 * one row per recipient in a second table. The two store procedures follow the same order: the
 * recipient text is parsed, the input and the users' company are checked, the parent row is
 * inserted or updated, and writeAssignees then brings the recipient rows in line with the list.
 * The notified mark in those rows is the state the procedures share: storing sets it from the
 * list, while acknowledging sets it for one user and clears it for all when a new repetition
 * begins. Parent rows are looked up together with the acting user's company, so an id of another
 * company is treated like an unknown one.
 */
#include "crm/procedures/ReminderProcedures.h"

#include "database/Dialect.h"
#include "reference/procedures/ReferenceScope.h"

#include <QMap>

namespace kovira {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// "12,14:1" -> {12: false, 14: true}; nullopt when the text is not such a list.
std::optional<QMap<qint64, bool>> assignees(const QString &text)
{
    QMap<qint64, bool> users;
    // Empty parts are skipped, so "12,,14" is accepted and an empty text gives an empty map, not
    // nullopt. The callers answer the two cases differently.
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        const QStringList bits = part.trimmed().split(u':');
        bool ok = false;
        const qint64 id = bits.first().toLongLong(&ok);
        // Ids must be positive numbers, with one mark at most: "0", "abc" and "12:1:1" make the
        // whole list invalid.
        if (!ok || id <= 0 || bits.size() > 2)
            return std::nullopt;
        // Only "1" marks a user as notified; "12", "12:" and "12:0" all give false.
        const bool notified = bits.size() == 2 && bits.last().trimmed() == QLatin1String("1");
        // A user listed twice keeps one entry, and a mark in either place wins: "12:1,12" gives
        // {12: true}.
        users.insert(id, users.value(id) || notified);
    }
    return users;
}

// Every listed user of the company, or the call fails naming the first that is not.
void requireCompanyUsers(ProcContext &ctx, qint64 company, const QMap<qint64, bool> &users)
{
    // The map is ordered by id, so the user named in the message is the one with the smallest id
    // that fails. Both callers run this before their first write.
    for (auto it = users.cbegin(); it != users.cend(); ++it) {
        const bool ours = ctx.scalar(s("SELECT COUNT(*) FROM Security_Users WHERE Security_User_id = :u AND Security_User_Company_ID = :c"),
                                     {{s("u"), it.key()}, {s("c"), company}})
                              .toLongLong()
                          > 0;
        if (!ours)
            ctx.fail(s("Η ενέργεια ακυρώθηκε: ο χρήστης με α/α %1 δεν ανήκει στην εταιρεία. Δεν καταχωρήθηκε τίποτα.").arg(it.key()));
    }
}

// Rewrites the recipient rows of one parent to the list: rows of users no longer listed
// go, new users get a row, a kept row takes the list's mark when the list marks it.
void writeAssignees(ProcContext &ctx, const QString &table, const QString &prefix, const QString &parentColumn, qint64 parent,
                    const QMap<qint64, bool> &users, bool marksFromList)
{
    // The marks as stored now, compared below with the list so that only differences are written.
    // With 3 marked and 5 unmarked in the table, the list "5:1,7" deletes 3, marks 5 and inserts 7
    // unmarked. Table and column names are put into the SQL text, so they must be constants of the
    // code, as both callers pass them; the values go through binds.
    QMap<qint64, bool> present;
    {
        const ResultSet rows = ctx.select(s("SELECT %1_User_id, %1_notified FROM %2 WHERE %3 = :p").arg(prefix, table, parentColumn),
                                          {{s("p"), parent}});
        for (const auto &row : rows.rows)
            present.insert(row.value(0).toLongLong(), row.value(1).toInt() != 0);
    }
    for (auto it = present.cbegin(); it != present.cend(); ++it)
        if (!users.contains(it.key()))
            ctx.exec(s("DELETE FROM %1 WHERE %2 = :p AND %3_User_id = :u").arg(table, parentColumn, prefix),
                     {{s("p"), parent}, {s("u"), it.key()}});
    // With marksFromList a kept row follows the list in both directions: a marked user who is
    // listed without ":1" becomes unmarked again. Without it, kept rows are not touched, and the
    // list's marks count only for new rows.
    for (auto it = users.cbegin(); it != users.cend(); ++it) {
        if (!present.contains(it.key()))
            ctx.exec(s("INSERT INTO %1 (%2, %3_User_id, %3_notified) VALUES (:p, :u, :n)").arg(table, parentColumn, prefix),
                     {{s("p"), parent}, {s("u"), it.key()}, {s("n"), it.value() ? 1 : 0}});
        else if (marksFromList && present.value(it.key()) != it.value())
            ctx.exec(s("UPDATE %1 SET %3_notified = :n WHERE %2 = :p AND %3_User_id = :u").arg(table, parentColumn, prefix),
                     {{s("p"), parent}, {s("u"), it.key()}, {s("n"), it.value() ? 1 : 0}});
    }
}

QVariant nullableId(ProcContext &ctx, const char *name)
{
    // Null, 0 and negative ids all become a typed SQL null, so "none chosen" is stored in one way.
    const qint64 id = ctx.isNull(s(name)) ? 0 : ctx.integer(s(name));
    return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong));
}

QVariant nullableDate(ProcContext &ctx, const char *name)
{
    const QVariant v = ctx.param(s(name));
    // The null is given the date-time type, whatever type the parameter's own null had.
    return v.isNull() ? QVariant(QMetaType(QMetaType::QDateTime)) : v;
}
} // namespace

KOVIRA_DEFINE_PROCEDURE(ReminderStore, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const auto users = assignees(ctx.text(s("@Users")));
    // The code below dereferences `users`, so it relies on fail not returning.
    if (!users)
        ctx.fail(s("Μη έγκυρη λίστα χρηστών."));
    if (users->isEmpty())
        return ctx.refuse(crm::NoAssignees);
    const qint64 times = ctx.integer(s("@times"));
    const qint64 snooze = ctx.integer(s("@DaysSnooze"));
    // A repetition is in force only with the flag set and at least one day of snooze; the flag
    // with 0 days does not count as one.
    const bool repeating = ctx.flag(s("@remindme")) && snooze > 0;
    // The count must start at 1 or more, because ReminderAcknowledge lowers it and removes the
    // reminder when it reaches 0.
    if (times < 1 || snooze < 0)
        return ctx.refuse(crm::BadRepetition);
    // A repetition and a fixed remind date exclude each other; with the flag off or 0 days the
    // date is accepted.
    if (repeating && !ctx.isNull(s("@RemindDate")))
        return ctx.refuse(crm::BothWays);
    requireCompanyUsers(ctx, company, *users);
    qint64 id = ctx.integer(s("@ReminderAppointment_id"));
    // The binds common to INSERT and UPDATE. Each branch copies them and adds the one name that
    // only its own statement uses.
    const Binds values{{s("c"), company},
                       {s("cu"), nullableId(ctx, "@Customer_id")},
                       {s("ds"), nullableDate(ctx, "@DateStart")},
                       {s("rd"), nullableDate(ctx, "@RemindDate")},
                       {s("t"), times},
                       {s("z"), snooze},
                       {s("m"), ctx.flag(s("@remindme")) ? 1 : 0},
                       {s("i"), ctx.text(s("@info"))}};
    if (id <= 0) {
        Binds b = values;
        b.add(s("sh"), nullableId(ctx, "@Shop_id"));
        // The clause from the dialect makes the INSERT return the new key, which the recipient
        // rows below need as their parent.
        id = ctx.scalar(s("INSERT INTO RemindersAppointments (ReminderAppointment_Company_ID, ReminderAppointment_Shop_id,"
                          " ReminderAppointment_Customer_id, ReminderAppointment_DateStart, ReminderAppointment_RemindDate,"
                          " ReminderAppointment_times, ReminderAppointment_DaysSnooze, ReminderAppointment_remindme, ReminderAppointment_info)"
                          " VALUES (:c, :sh, :cu, :ds, :rd, :t, :z, :m, :i)%1")
                            .arg(ctx.dialect().returning(s("ReminderAppointment_id"))),
                        b)
                 .toLongLong();
    } else {
        Binds b = values;
        b.add(s("id"), id);
        // The shop is not among the columns set: it is given at the insert and later saves leave
        // it as it was.
        const int changed = ctx.exec(s("UPDATE RemindersAppointments SET ReminderAppointment_Customer_id = :cu, ReminderAppointment_DateStart = :ds,"
                                       " ReminderAppointment_RemindDate = :rd, ReminderAppointment_times = :t, ReminderAppointment_DaysSnooze = :z,"
                                       " ReminderAppointment_remindme = :m, ReminderAppointment_info = :i"
                                       " WHERE ReminderAppointment_id = :id AND ReminderAppointment_Company_ID = :c"),
                                     b)
                                .numRowsAffected();
        // Tested before the recipients are written, so that no rows are attached to a reminder
        // that is not the company's.
        if (changed != 1)
            return ctx.refuse(crm::NotFound);
    }
    writeAssignees(ctx, s("RemindersAppointmentsUsers"), s("ReminderAppointmentUser"), s("ReminderAppointmentUser_ReminderAppointment_id"),
                   id, *users, true);
    return int(id);
});

KOVIRA_DEFINE_PROCEDURE(ReminderDelete, true, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    const Binds b{{s("id"), ctx.integer(s("@ReminderAppointment_id"))}, {s("c"), company}};
    // The recipients go first, because their subquery finds the reminder, and with it the company,
    // through the parent row. With the parent deleted first it would match nothing and the
    // recipient rows would stay behind.
    ctx.exec(s("DELETE FROM RemindersAppointmentsUsers WHERE ReminderAppointmentUser_ReminderAppointment_id IN"
               " (SELECT ReminderAppointment_id FROM RemindersAppointments WHERE ReminderAppointment_id = :id AND ReminderAppointment_Company_ID = :c)"),
             b);
    // Returns the number of reminders deleted, which is 0 for an unknown id or one of another
    // company.
    return ctx.exec(s("DELETE FROM RemindersAppointments WHERE ReminderAppointment_id = :id AND ReminderAppointment_Company_ID = :c"), b)
        .numRowsAffected();
});

KOVIRA_DEFINE_PROCEDURE(ReminderAcknowledge, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const qint64 id = ctx.integer(s("@ReminderAppointment_id"));
    // The reminder's row first: two assignees acknowledging at once queue here, so the
    // second sees the first one's mark and the count is lowered once.
    const QString lock = ctx.engine() == Engine::SQLite ? QString() : s(" FOR UPDATE");
    // SQLite has no FOR UPDATE and lets only one connection write at a time. This is also the one
    // place where the company is checked; the statements after it go by the id alone.
    const ResultSet reminder = ctx.select(s("SELECT ReminderAppointment_times FROM RemindersAppointments"
                                            " WHERE ReminderAppointment_id = :id AND ReminderAppointment_Company_ID = :c")
                                              + lock,
                                          {{s("id"), id}, {s("c"), company}});
    if (reminder.rows.isEmpty())
        return crm::AckNothing; // gone meanwhile: nothing to write
    const Binds ru{{s("id"), id}, {s("u"), user}};
    // The user's own row is the test of whether the reminder is his: with no such row nothing is
    // marked and nothing else changes.
    const int marked = ctx.exec(s("UPDATE RemindersAppointmentsUsers SET ReminderAppointmentUser_notified = 1"
                                  " WHERE ReminderAppointmentUser_ReminderAppointment_id = :id AND ReminderAppointmentUser_User_id = :u"),
                                ru)
                           .numRowsAffected();
    if (marked == 0)
        return crm::AckNothing; // not his reminder
    // Counted after the user's own mark, so 0 means he was the last. Acknowledging again while
    // others are still waiting ends at AckMarked and does not lower the count.
    const qint64 waiting = ctx.scalar(s("SELECT COUNT(*) FROM RemindersAppointmentsUsers WHERE ReminderAppointmentUser_ReminderAppointment_id = :id"
                                        " AND ReminderAppointmentUser_notified = 0"),
                                      {{s("id"), id}})
                               .toLongLong();
    if (waiting > 0)
        return crm::AckMarked;
    // Uses the count read with the reminder's row above. With 2 times and two users, the first
    // gets AckMarked; the second brings `left` to 1, so the reminder stays for another round. When
    // both have marked it again, `left` is 0 and the reminder is deleted.
    const qint64 left = reminder.rows.first().value(0).toLongLong() - 1;
    if (left <= 0) {
        ctx.exec(s("DELETE FROM RemindersAppointmentsUsers WHERE ReminderAppointmentUser_ReminderAppointment_id = :id"), {{s("id"), id}});
        ctx.exec(s("DELETE FROM RemindersAppointments WHERE ReminderAppointment_id = :id"), {{s("id"), id}});
        return crm::AckSpent;
    }
    // Moves one repetition from the remaining count to the done count.
    ctx.exec(s("UPDATE RemindersAppointments SET ReminderAppointment_times = :t, ReminderAppointment_done = ReminderAppointment_done + 1"
               " WHERE ReminderAppointment_id = :id"),
             {{s("t"), left}, {s("id"), id}});
    // The marks are cleared for everyone, as the next repetition must again be acknowledged by
    // each of them. If they stayed, the next single acknowledgement would find nobody waiting and
    // use up a repetition.
    ctx.exec(s("UPDATE RemindersAppointmentsUsers SET ReminderAppointmentUser_notified = 0 WHERE ReminderAppointmentUser_ReminderAppointment_id = :id"),
             {{s("id"), id}});
    return crm::AckRepetitionDone;
});

KOVIRA_DEFINE_PROCEDURE(MessageStore, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const auto users = assignees(ctx.text(s("@Users")));
    if (!users)
        ctx.fail(s("Μη έγκυρη λίστα χρηστών."));
    // A valid but empty list gets a refusal code, unlike the malformed one above, which fails with
    // a message.
    if (users->isEmpty())
        return ctx.refuse(crm::NoAssignees);
    requireCompanyUsers(ctx, company, *users);
    qint64 id = ctx.integer(s("@Message_id"));
    // The user is part of the common binds because both statements write him as the author.
    const Binds values{{s("c"), company},
                       {s("u"), user},
                       {s("d"), nullableDate(ctx, "@Message_Date")},
                       {s("t"), ctx.text(s("@Message_Title"))},
                       {s("i"), ctx.text(s("@Message_info"))}};
    if (id <= 0) {
        Binds b = values;
        b.add(s("sh"), nullableId(ctx, "@Shop_id"));
        // As with reminders, the shop is written at the insert alone, and the returned key becomes
        // the parent of the recipient rows.
        id = ctx.scalar(s("INSERT INTO Messages (Message_Company_ID, Message_Shop_id, Message_User_id, Message_Date, Message_Title, Message_info)"
                          " VALUES (:c, :sh, :u, :d, :t, :i)%1")
                            .arg(ctx.dialect().returning(s("Message_id"))),
                        b)
                 .toLongLong();
    } else {
        Binds b = values;
        b.add(s("id"), id);
        // The one who saves it becomes its author.
        const int changed = ctx.exec(s("UPDATE Messages SET Message_User_id = :u, Message_Date = :d, Message_Title = :t, Message_info = :i"
                                       " WHERE Message_id = :id AND Message_Company_ID = :c"),
                                     b)
                                .numRowsAffected();
        if (changed != 1)
            return ctx.refuse(crm::NotFound);
    }
    // The marks come from the list here too: a recipient who is to stay marked after an edit must
    // be sent with ":1", otherwise his row goes back to unmarked.
    writeAssignees(ctx, s("MessagesUsers"), s("MessageUser"), s("MessageUser_Message_id"), id, *users, true);
    return int(id);
});

KOVIRA_DEFINE_PROCEDURE(MessageDelete, true, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    const Binds b{{s("id"), ctx.integer(s("@Message_id"))}, {s("c"), company}};
    // The recipients must go while the message still exists, since the subquery checks the company
    // through it.
    ctx.exec(s("DELETE FROM MessagesUsers WHERE MessageUser_Message_id IN"
               " (SELECT Message_id FROM Messages WHERE Message_id = :id AND Message_Company_ID = :c)"),
             b);
    // The result is the count of messages deleted, 0 when the id is not one of the company's.
    return ctx.exec(s("DELETE FROM Messages WHERE Message_id = :id AND Message_Company_ID = :c"), b).numRowsAffected();
});

} // namespace kovira
