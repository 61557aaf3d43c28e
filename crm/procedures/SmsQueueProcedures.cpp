/*
 * Changes the rows of Sms2Send that belong to the acting user: their text, their state, the
 * recorded outcome of a send, or their removal. Each write has the user id in its WHERE clause, so
 * a row id taken from another queue matches nothing and adds nothing to the returned count.
 * Setting the text also asks smsSendGranted first.
 */
#include "crm/procedures/SmsQueueProcedures.h"

#include "database/Dialect.h"

namespace kovira {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// A right is matched by its own component name and its parent's, so a right of the same name under
// another window does not count. Names are compared without regard to case, and duplicate grants
// do no harm because any count above zero passes.
bool crm::smsSendGranted(Database &db, qint64 userId)
{
    return db.scalar(s("SELECT COUNT(*) FROM Security_usersRights ur"
                       " JOIN Security_Rights r ON r.Security_Right_id = ur.Security_UserRight_Right_id"
                       " JOIN Security_Rights p ON p.Security_Right_id = r.Security_Right_Parent_id"
                       " WHERE ur.Security_UserRight_User_id = :u AND ur.Security_UserRight_value = 1"
                       " AND LOWER(p.Security_Right_component) = LOWER(:form) AND LOWER(r.Security_Right_component) = LOWER(:right)"),
                     {{s("u"), userId}, {s("form"), crm::SmsFormKey}, {s("right"), crm::SmsSendRight}})
               .toLongLong()
           > 0;
}

KOVIRA_DEFINE_PROCEDURE(Sms2SendSetText, true, [](ProcContext &ctx) -> int {
    if (!crm::smsSendGranted(ctx.db(), ctx.integer(s("@User_id"))))
        return ctx.refuse(-2);
    // The status is lowered before comparing, so the 'Pending' written by Sms2SendListCommand
    // matches here.
    return ctx.exec(s("UPDATE Sms2Send SET Sms2Send_text = :t WHERE Sms2Send_user_id = :u AND LOWER(Sms2Send_status) = 'pending'"),
                    {{s("t"), ctx.text(s("@Text"))}, {s("u"), ctx.integer(s("@User_id"))}})
        .numRowsAffected();
});

KOVIRA_DEFINE_PROCEDURE(Sms2SendListCommand, true, [](ProcContext &ctx) -> int {
    // The ids are dereferenced further down, so this relies on ctx.fail not returning.
    const auto ids = IdList::idsFromXml(ctx.text(s("@Sms2Send_ids")));
    if (!ids)
        ctx.fail(s("Μη έγκυρη λίστα εγγραφών."));
    const qint64 command = ctx.integer(s("@Command"));
    // The SET clause comes from fixed text chosen by the command number, and an unknown command is
    // refused before a row is touched.
    QString set;
    if (command == 0)
        set = s("Sms2Send_status = 'Pending'");
    else if (command == 1)
        set = s("Sms2Send_SMSID = NULL");
    else
        return ctx.refuse(-1);
    int changed = 0;
    // One UPDATE per id, with the affected rows added up: three ids of which one belongs to
    // another user give 2.
    for (qint64 id : *ids)
        changed += ctx.exec(s("UPDATE Sms2Send SET %1 WHERE Sms2Send_id = :id AND Sms2Send_user_id = :u").arg(set),
                            {{s("id"), id}, {s("u"), ctx.integer(s("@User_id"))}})
                       .numRowsAffected();
    return changed;
});

KOVIRA_DEFINE_PROCEDURE(Sms2SendDeleteAll, true, [](ProcContext &ctx) -> int {
    return ctx.exec(s("DELETE FROM Sms2Send WHERE Sms2Send_user_id = :u"), {{s("u"), ctx.integer(s("@User_id"))}}).numRowsAffected();
});

KOVIRA_DEFINE_PROCEDURE(Sms2SendRecord, true, [](ProcContext &ctx) -> int {
    // Pairs each parameter with its column. Column names reach the SQL from this table alone,
    // while the values are bound.
    static const char *columns[][2] = {{"@SMSID", "Sms2Send_SMSID"},
                                       {"@HttpResponse", "Sms2Send_HttpResponse"},
                                       {"@Type", "Sms2Send_Type"},
                                       {"@Status", "Sms2Send_status"},
                                       {"@Phone", "Sms2Send_ManipulatedCellPhone"}};
    QStringList sets;
    Binds b{{s("id"), ctx.integer(s("@Sms2Send_id"))}, {s("u"), ctx.integer(s("@User_id"))}};
    int n = 0;
    for (const auto &c : columns) {
        // A skipped parameter uses no bind number. With just @Status and @Phone given, the clause
        // is "Sms2Send_status = :v0, Sms2Send_ManipulatedCellPhone = :v1".
        if (ctx.isNull(s(c[0])))
            continue;
        const QString bind = s("v%1").arg(n++);
        sets << s("%1 = :%2").arg(s(c[1]), bind);
        b.add(bind, ctx.text(s(c[0])));
    }
    // With nothing to store the SET clause would be empty and the SQL invalid, so 0 is returned
    // even when the row exists.
    if (sets.isEmpty())
        return 0;
    return ctx.exec(s("UPDATE Sms2Send SET %1 WHERE Sms2Send_id = :id AND Sms2Send_user_id = :u").arg(sets.join(s(", "))), b)
        .numRowsAffected();
});

} // namespace kovira
