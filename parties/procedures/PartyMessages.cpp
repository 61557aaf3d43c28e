/*
 * Fills two queues: internal messages to a user and SMS waiting to be sent to parties. Both
 * procedures take the company from the acting user's own record through reference::userCompany,
 * not from the @Company_id parameter. Neither sends anything itself; they only insert rows for
 * later processing.
 */
#include "parties/procedures/PartyMessages.h"

#include "database/Dialect.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

KOVIRA_DEFINE_PROCEDURE(CreateMessage, true, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    const qint64 to = ctx.integer(s("@User2Remind"));
    // Checked before the first insert, so a refusal leaves no message without a recipient.
    if (to <= 0)
        return ctx.refuse(-1);
    // A shop of 0, the parameter's default, becomes a typed null, so the message is stored without
    // a shop instead of pointing to shop 0.
    const QVariant shop = ctx.integer(s("@Shop_id")) > 0 ? QVariant(ctx.integer(s("@Shop_id"))) : QVariant(QMetaType(QMetaType::LongLong));
    const QVariant id = ctx.scalar(s("INSERT INTO Messages (Message_Company_ID, Message_Shop_id, Message_User_id, Message_Date, Message_Title, Message_info)"
                                     " VALUES (:c, :sh, :u, %1, :t, :i)%2")
                                       .arg(ctx.dialect().now(), ctx.dialect().returning(s("Message_id"))),
                                   {{s("c"), company}, {s("sh"), shop}, {s("u"), ctx.integer(s("@User_id"))},
                                    {s("t"), ctx.text(s("@Title"))}, {s("i"), ctx.text(s("@info"))}});
    // Needs the id returned by the first insert. The message row names the sender, this one the
    // recipient, with the notified flag starting at 0.
    ctx.exec(s("INSERT INTO MessagesUsers (MessageUser_Message_id, MessageUser_User_id, MessageUser_notified) VALUES (:m, :u, 0)"),
             {{s("m"), id}, {s("u"), to}});
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Sms2SendInsert, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    // A list that cannot be parsed gives no value at all, and the loop dereferences ids, so this
    // relies on ctx.fail not returning.
    const auto ids = IdList::idsFromXml(ctx.text(s("@Customer_id")));
    if (!ids)
        ctx.fail(s("Μη έγκυρη λίστα συναλλασσομένων."));
    int added = 0;
    int skipped = 0;
    for (qint64 id : *ids) {
        const Binds b{{s("u"), user}, {s("c"), company}, {s("cu"), id}};
        // A party of another company, one that refuses SMS, or one already queued.
        const bool willing = ctx.scalar(s("SELECT COUNT(*) FROM Customers WHERE Customer_id = :cu AND Customer_Company_ID = :c"
                                          " AND COALESCE(Customer_smsDisable, 0) = 0"),
                                        {{s("cu"), id}, {s("c"), company}})
                                 .toLongLong() > 0;
        // The status is not looked at, so an entry that is no longer pending also blocks a new
        // one. Only this user's queue counts; another user may queue the same party.
        if (!willing || ctx.scalar(s("SELECT COUNT(*) FROM Sms2Send WHERE Sms2Send_user_id = :u AND Sms2Send_Customer_id = :cu"),
                                   {{s("u"), user}, {s("cu"), id}})
                                .toLongLong() > 0) {
            ++skipped;
            continue;
        }
        ctx.exec(s("INSERT INTO Sms2Send (Sms2Send_user_id, Sms2Send_Company_id, Sms2Send_Customer_id, Sms2Send_Date, Sms2Send_status)"
                   " VALUES (:u, :c, :cu, %1, 'Pending')")
                     .arg(ctx.dialect().now()),
                 b);
        ++added;
    }
    // Each id raises exactly one counter: of 5, 8 and 9 with 8 refusing SMS, two are added and one
    // skipped.
    ctx.setOutput(s("@Skipped"), skipped);
    return added;
});

} // namespace kovira
