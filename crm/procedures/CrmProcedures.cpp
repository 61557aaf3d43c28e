/*
 * Implements the writes behind a customer's activities, contact persons and comment threads. The
 * Store procedures share one shape: read the parameters, refuse bad input before a write, then
 * insert when the id is 0 or less and update otherwise. Their result is one number, where a
 * positive value is the row's id and a negative one is a CrmRefusal. The update's WHERE also names
 * the owner (customer or author), so an id that belongs to someone else is not rewritten. The
 * delete procedures return the number of rows removed, or a refusal.
 */
#include "crm/procedures/CrmProcedures.h"

#include "core/procedures/SessionProcedures.h"
#include "database/Dialect.h"

#include <QDateTime>

namespace kovira {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// Null, 0 and negative ids all become a typed SQL NULL, so "nothing chosen" is stored in one way
// whichever form the caller sends.
QVariant nullableId(ProcContext &ctx, const char *name)
{
    const qint64 id = ctx.isNull(s(name)) ? 0 : ctx.integer(s(name));
    return id > 0 ? QVariant(id) : QVariant(QMetaType(QMetaType::LongLong));
}

// A missing or invalid date becomes a typed NULL; callers test isNull() on the result rather than
// the date itself.
QVariant nullableDate(ProcContext &ctx, const char *name)
{
    const QDate d = ctx.isNull(s(name)) ? QDate() : ctx.date(s(name));
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

// Reads @Value1 of one parameter for this user through SelectParameter. An absent value comes back
// as an empty string, so callers must treat empty as "not set".
QString parameterOf(ProcContext &ctx, qint64 user, const char *code)
{
    return proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = s(code), .Company_id = {}, .Value1 = {}, .Value2 = {}, .Value3 = {}})
        .output(s("@Value1"))
        .toString()
        .trimmed();
}

// The user's default salesman when UnlockCRMSalesman 0 locks him to it, else 0.
qint64 lockedSalesman(ProcContext &ctx, qint64 user)
{
    // A value that is not a number converts to 0 and counts as no default salesman. The lock then
    // needs exactly "0": with default salesman 7, "0" gives 7, while "1" or an unset parameter
    // gives 0, meaning not locked.
    const qint64 salesman = parameterOf(ctx, user, "DefaultSalesman_id").toLongLong();
    if (salesman <= 0)
        return 0;
    return parameterOf(ctx, user, "UnlockCRMSalesman") == QLatin1String("0") ? salesman : 0;
}

// A contact person given for an activity is one of the activity's customer.
bool contactOfCustomer(ProcContext &ctx, const QVariant &contact, qint64 customer)
{
    // Contacts are optional, so none given passes. Callers hand in the result of nullableId, which
    // has already turned 0 into null.
    if (contact.isNull())
        return true;
    return ctx.scalar(s("SELECT COUNT(*) FROM CustomersCrmContacts WHERE CustomerCrmContact_id = :k AND CustomerCrmContact_Customer_id = :c"),
                      {{s("k"), contact}, {s("c"), customer}})
               .toLongLong()
           == 1;
}
} // namespace

// The checks run in a fixed order (date, next date, contacts) and the first that fails decides the
// refusal; all of them come before the insert or update.
KOVIRA_DEFINE_PROCEDURE(CustomerCrmAppStore, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 customer = ctx.integer(s("@Customer_id"));
    const QVariant date = nullableDate(ctx, "@Date"), next = nullableDate(ctx, "@NextAppDate");
    if (date.isNull())
        return ctx.refuse(crm::CrmNoDate);
    // A next contact on the same day is allowed; only an earlier day is refused. The date check
    // above must come first, as this comparison needs a real date.
    if (!next.isNull() && next.toDate() < date.toDate())
        return ctx.refuse(crm::CrmNextBeforeDate);
    const QVariant contact = nullableId(ctx, "@Contact_id"), nextContact = nullableId(ctx, "@NextContact_id");
    if (!contactOfCustomer(ctx, contact, customer) || !contactOfCustomer(ctx, nextContact, customer))
        return ctx.refuse(crm::CrmForeignContact);
    const qint64 locked = lockedSalesman(ctx, user);
    // These binds serve both the insert and the update. The salesman is added later because the
    // two treat a locked user differently.
    Binds b{{s("cu"), customer},
            {s("d"), date},
            {s("ty"), nullableId(ctx, "@AppType_id")},
            {s("ct"), contact},
            {s("c1"), nullableId(ctx, "@Cat1_id")},
            {s("c2"), nullableId(ctx, "@Cat2_id")},
            {s("c3"), nullableId(ctx, "@Cat3_id")},
            {s("c4"), nullableId(ctx, "@Cat4_id")},
            {s("i"), ctx.text(s("@Info"))},
            {s("nd"), next},
            {s("nt"), nullableId(ctx, "@NextAppType_id")},
            {s("nc"), nextContact},
            {s("ni"), ctx.text(s("@NextApp_Info"))}};
    const qint64 id = ctx.integer(s("@CustomerCrmApp_id"));
    if (id <= 0) {
        // For a locked user the given @Salesman_id is ignored without a refusal: with a lock on 7,
        // a request for 9 is stored as 7.
        b.add(s("sm"), locked > 0 ? QVariant(locked) : nullableId(ctx, "@Salesman_id"));
        // The dialect's returning clause fills %1, which lets the insert itself yield the new id
        // as a scalar.
        return int(ctx.scalar(s("INSERT INTO CustomersCrmApps (CustomerCrmApp_Customer_id, CustomerCrmApp_Date, CustomerCrmApp_CustomerCrmAppType_id,"
                                " CustomerCrmApp_CustomerCrmContact_id, CustomerCrmApp_Salesman_id, CustomerCrmApp_CustomerCrmCat1_id,"
                                " CustomerCrmApp_CustomerCrmCat2_id, CustomerCrmApp_CustomerCrmCat3_id, CustomerCrmApp_CustomerCrmCat4_id,"
                                " CustomerCrmApp_Info, CustomerCrmApp_NextAppDate, CustomerCrmApp_NextAppType_id, CustomerCrmApp_NextContact_id,"
                                " CustomerCrmApp_NextApp_Info) VALUES (:cu, :d, :ty, :ct, :sm, :c1, :c2, :c3, :c4, :i, :nd, :nt, :nc, :ni)%1")
                                  .arg(ctx.dialect().returning(s("CustomerCrmApp_id"))),
                              b)
                       .toLongLong());
    }
    b.add(s("id"), id);
    // A locked user's edit leaves the salesman as it is.
    QString salesman;
    if (locked <= 0) {
        salesman = s(" CustomerCrmApp_Salesman_id = :sm,");
        b.add(s("sm"), nullableId(ctx, "@Salesman_id"));
    }
    // The customer is in the WHERE and not in the SET, so an edit cannot move an activity to
    // another customer. %1 holds the salesman assignment, or nothing for a locked user.
    const int changed = ctx.exec(s("UPDATE CustomersCrmApps SET CustomerCrmApp_Date = :d, CustomerCrmApp_CustomerCrmAppType_id = :ty,"
                                   " CustomerCrmApp_CustomerCrmContact_id = :ct,%1 CustomerCrmApp_CustomerCrmCat1_id = :c1,"
                                   " CustomerCrmApp_CustomerCrmCat2_id = :c2, CustomerCrmApp_CustomerCrmCat3_id = :c3, CustomerCrmApp_CustomerCrmCat4_id = :c4,"
                                   " CustomerCrmApp_Info = :i, CustomerCrmApp_NextAppDate = :nd, CustomerCrmApp_NextAppType_id = :nt,"
                                   " CustomerCrmApp_NextContact_id = :nc, CustomerCrmApp_NextApp_Info = :ni"
                                   " WHERE CustomerCrmApp_id = :id AND CustomerCrmApp_Customer_id = :cu")
                                     .arg(salesman),
                                 b)
                            .numRowsAffected();
    // No row changed means the id does not exist or belongs to another customer; both give the
    // same refusal.
    return changed == 1 ? int(id) : ctx.refuse(crm::CrmNotFound);
});

// An id without a row is no refusal here: nothing is deleted and the result is 0.
KOVIRA_DEFINE_PROCEDURE(Delete_CustomerCrmApp, true, [](ProcContext &ctx) -> int {
    return ctx.exec(s("DELETE FROM CustomersCrmApps WHERE CustomerCrmApp_id = :id"), {{s("id"), ctx.integer(s("@CustomerCrmApp_id"))}})
        .numRowsAffected();
});

// The texts are stored as given, with no check for an empty name. As with activities, the customer
// only selects the row on an update, so a contact person stays with his customer.
KOVIRA_DEFINE_PROCEDURE(CustomerCrmContactStore, true, [](ProcContext &ctx) -> int {
    const qint64 id = ctx.integer(s("@CustomerCrmContact_id"));
    Binds b{{s("cu"), ctx.integer(s("@Customer_id"))}, {s("n"), ctx.text(s("@Name"))},         {s("p"), ctx.text(s("@Position"))},
            {s("p1"), ctx.text(s("@Phone1"))},          {s("p2"), ctx.text(s("@Phone2"))}, {s("in"), ctx.text(s("@InsidePhone"))}};
    if (id <= 0)
        return int(ctx.scalar(s("INSERT INTO CustomersCrmContacts (CustomerCrmContact_Customer_id, CustomerCrmContact_Name, CustomerCrmContact_Position,"
                                " CustomerCrmContact_phone1, CustomerCrmContact_phone2, CustomerCrmContact_InsidePhone)"
                                " VALUES (:cu, :n, :p, :p1, :p2, :in)%1")
                                  .arg(ctx.dialect().returning(s("CustomerCrmContact_id"))),
                              b)
                       .toLongLong());
    b.add(s("id"), id);
    const int changed = ctx.exec(s("UPDATE CustomersCrmContacts SET CustomerCrmContact_Name = :n, CustomerCrmContact_Position = :p,"
                                   " CustomerCrmContact_phone1 = :p1, CustomerCrmContact_phone2 = :p2, CustomerCrmContact_InsidePhone = :in"
                                   " WHERE CustomerCrmContact_id = :id AND CustomerCrmContact_Customer_id = :cu"),
                                 b)
                            .numRowsAffected();
    return changed == 1 ? int(id) : ctx.refuse(crm::CrmNotFound);
});

KOVIRA_DEFINE_PROCEDURE(CustomerCrmContactDelete, true, [](ProcContext &ctx) -> int {
    const Binds b{{s("id"), ctx.integer(s("@CustomerCrmContact_id"))}};
    // A contact person can be named by an activity in two places, as its contact and as its next
    // contact. Both are counted, since deleting him would leave either one pointing at a missing
    // row.
    if (ctx.scalar(s("SELECT COUNT(*) FROM CustomersCrmApps WHERE CustomerCrmApp_CustomerCrmContact_id = :id OR CustomerCrmApp_NextContact_id = :id"), b)
            .toLongLong()
        > 0)
        return ctx.refuse(crm::CrmInUse);
    return ctx.exec(s("DELETE FROM CustomersCrmContacts WHERE CustomerCrmContact_id = :id"), b).numRowsAffected();
});

// The acting user becomes the author on insert. An edit changes the text and type only; author,
// time and thread stay as first stored.
KOVIRA_DEFINE_PROCEDURE(CustomerCommentDetailStore, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const QString text = ctx.text(s("@Text"));
    // Trimming serves the test alone: a comment of blanks is refused, but an accepted text keeps
    // its outer blanks.
    if (text.trimmed().isEmpty())
        return ctx.refuse(crm::CrmEmptyComment);
    const qint64 id = ctx.integer(s("@CustomerCommentDetail_id"));
    Binds b{{s("r"), ctx.integer(s("@CustomerComment_id"))}, {s("u"), user}, {s("t"), text}, {s("ty"), nullableId(ctx, "@Type_id")}};
    if (id <= 0) {
        // Milliseconds dropped: both engines keep the same time and two comments of one
        // second are told apart by their ids.
        const QDateTime now = QDateTime::currentDateTime();
        b.add(s("at"), QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second())));
        return int(ctx.scalar(s("INSERT INTO CustomersCommentsDetails (CustomerCommentDetail_CustomerComment_id, CustomerCommentDetail_User_id,"
                                " CustomerCommentDetail_Text, CustomerCommentDetail_CustomersTypes_id, CustomerCommentDetail_DateTime)"
                                " VALUES (:r, :u, :t, :ty, :at)%1")
                                  .arg(ctx.dialect().returning(s("CustomerCommentDetail_id"))),
                              b)
                       .toLongLong());
    }
    b.add(s("id"), id);
    // The author is read first so that the two refusals can be told apart. If user 3 wrote comment
    // 40, user 5 gets CrmNotAuthor (-6), while asking for 40 under another remark gives
    // CrmNotFound (-3).
    const QVariant author = ctx.scalar(s("SELECT CustomerCommentDetail_User_id FROM CustomersCommentsDetails"
                                         " WHERE CustomerCommentDetail_id = :id AND CustomerCommentDetail_CustomerComment_id = :r"),
                                       b);
    if (!author.isValid() || author.isNull())
        return ctx.refuse(crm::CrmNotFound);
    if (author.toLongLong() != user)
        return ctx.refuse(crm::CrmNotAuthor);
    // The WHERE repeats the author, so the write itself stays bound to the acting user's own
    // comment.
    ctx.exec(s("UPDATE CustomersCommentsDetails SET CustomerCommentDetail_Text = :t, CustomerCommentDetail_CustomersTypes_id = :ty"
               " WHERE CustomerCommentDetail_id = :id AND CustomerCommentDetail_User_id = :u"),
             b);
    return int(id);
});

// A comment that is gone gives 0, where the Store procedure would refuse with CrmNotFound, so
// deleting twice is not an error. A row without an author also gives 0 and stays in place.
KOVIRA_DEFINE_PROCEDURE(CustomerCommentDetailDelete, true, [](ProcContext &ctx) -> int {
    const Binds b{{s("id"), ctx.integer(s("@CustomerCommentDetail_id"))}};
    const QVariant author = ctx.scalar(s("SELECT CustomerCommentDetail_User_id FROM CustomersCommentsDetails WHERE CustomerCommentDetail_id = :id"), b);
    if (!author.isValid() || author.isNull())
        return 0;
    // Must come before the DELETE, whose WHERE names only the comment id.
    if (author.toLongLong() != ctx.integer(s("@User_id")))
        return ctx.refuse(crm::CrmNotAuthor);
    return ctx.exec(s("DELETE FROM CustomersCommentsDetails WHERE CustomerCommentDetail_id = :id"), b).numRowsAffected();
});

} // namespace kovira
