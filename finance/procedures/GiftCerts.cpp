/*
 * Issues gift certificates, edits them, changes their state and deletes them, and deletes entries
 * of the publishers' and states' lists. The four certificate procedures check their arguments
 * first, then the user's right on the window, and only then write. A redeemed certificate is kept
 * from edits and state changes by conditions inside the UPDATE statements themselves. The two
 * operations over a list of ids share idList for reading the selection and log for recording it.
 */
#include "finance/procedures/GiftCerts.h"

#include "core/procedures/LogProcedures.h"
#include "core/types/Money.h"
#include "finance/procedures/GiftCertCodes.h"
#include "products/procedures/ProductProcedures.h"

#include <QSqlQuery>

namespace kovira::giftcerts {

QString rightsForm() { return QStringLiteral("GiftsCerts_form"); }

namespace {

bool may(ProcContext &ctx, const char *component)
{
    return products::hasFormRight(ctx, ctx.integer(QStringLiteral("@User_id")), rightsForm(), QString::fromLatin1(component));
}

// A positive amount of at most two decimals, or an invalid Money.
bool positiveValue(const QString &text, Money *value)
{
    // The test is made on the rounded amount, so 0.004 becomes 0.00 and is refused. On false,
    // *value is left as it was.
    bool ok = false;
    const Money m = Money::fromString(text.trimmed(), &ok);
    if (!ok || !m.round(2).isPositive())
        return false;
    *value = m.round(2);
    return true;
}

// An omitted date becomes a null that still has the type QDate, so the bind stores NULL and not an
// invalid date.
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

// The selected ids, each once; empty for a list that is not one.
QString idList(ProcContext &ctx)
{
    const QString list = ctx.text(QStringLiteral("@GiftCert_ids")).trimmed();
    // Both callers answer an empty result with kIncomplete, so a malformed list never reaches the
    // SQL.
    if (list.isEmpty() || !IdList::isValid(list))
        return {};
    return IdList::distinct(list);
}

void log(ProcContext &ctx, const QString &what, const QString &ids)
{
    // The log column holds 4000 characters; a long selection is cut with its count kept.
    QString text = QStringLiteral("%1 GiftsCerts=%2 (%3)").arg(what, ids).arg(IdList::split(ids).size());
    if (text.size() > 4000)
        text = text.left(3990) + QStringLiteral("…");
    proc::InsertLog(ctx, {.User_id = ctx.integer(QStringLiteral("@User_id")), .Log_Description = text});
}

} // namespace

} // namespace kovira::giftcerts

namespace kovira {

using namespace giftcerts;

// Certificates are inserted one by one, because each needs its own code and the table decides
// whether that code is free. The publisher is looked up before the right is checked, so an unknown
// publisher gives kIncomplete even to a user without the right.
KOVIRA_DEFINE_PROCEDURE(GiftsCertsCreate, true, [](ProcContext &ctx) {
    const int counter = int(ctx.integer(QStringLiteral("@Counter")));
    const QDate start = ctx.date(QStringLiteral("@StartDate")), end = ctx.date(QStringLiteral("@EndDate"));
    const qint64 publisher = ctx.integer(QStringLiteral("@GiftCertPublisher_id"));
    const QString title = ctx.text(QStringLiteral("@Title")).trimmed();
    Money value;
    if (counter <= 0 || !positiveValue(ctx.text(QStringLiteral("@Value")), &value) || !start.isValid() || !end.isValid() || publisher <= 0
        || title.isEmpty())
        return ctx.refuse(kIncomplete);
    if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM GiftsCertsPublishers WHERE GiftCertPublisher_id = :p"), {{QStringLiteral("p"), publisher}})
            .toLongLong()
        != 1)
        return ctx.refuse(kIncomplete);
    if (!may(ctx, "New"))
        return ctx.refuse(kNoRight);

    const std::shared_ptr<RandomSource> source = randomSource();
    // A taken code ends as zero affected rows instead of an error, and the draw loop tests exactly
    // that. The literal state 1 is kOpen.
    const QString insert = QStringLiteral("INSERT INTO GiftsCerts (GiftCert_Code, GiftCert_Title, GiftCert_GiftCertStatus_id,"
                                          " GiftCert_GiftCertPublisher_id, GiftCert_CreateDate, GiftCert_StartDate, GiftCert_EndDate,"
                                          " GiftCert_Value) VALUES (:c, :t, 1, :p, :d, :s, :e, :v) ON CONFLICT (GiftCert_Code) DO NOTHING");
    const QString shortTitle = title.left(200);
    const QDate today = QDate::currentDate();
    const QVariant amount = value.toVariant();
    // done grows only after a stored row, so the loop ends with exactly counter certificates. The
    // draw count starts again at 0 for each certificate.
    for (int done = 0; done < counter;) {
        int draws = 0;
        for (;;) {
            // The binds are built inside the loop so that every attempt carries a newly drawn
            // code.
            const Binds binds{{QStringLiteral("c"), drawCode(*source)}, {QStringLiteral("t"), shortTitle}, {QStringLiteral("p"), publisher},
                              {QStringLiteral("d"), today},                {QStringLiteral("s"), start},      {QStringLiteral("e"), end},
                              {QStringLiteral("v"), amount}};
            if (ctx.exec(insert, binds).numRowsAffected() == 1)
                break;
            // The loop has no exit of its own here and counts on fail not returning.
            if (++draws >= kMaxDrawsPerCode)
                ctx.fail(QStringLiteral("Δεν βρέθηκε ελεύθερος κωδικός δωροεπιταγής· οι δωροεπιταγές δεν δημιουργήθηκαν."));
        }
        // The count is raised before the report, so a listener to an issue of 3 gets 1, 2 and 3 of
        // 3.
        reportIssueProgress(++done, counter);
    }
    ctx.setOutput(QStringLiteral("@Created"), counter);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(GiftCertUpdate, true, [](ProcContext &ctx) {
    Money value;
    if (!positiveValue(ctx.text(QStringLiteral("@Value")), &value))
        return ctx.refuse(kIncomplete);
    if (!may(ctx, "Store"))
        return ctx.refuse(kNoRight);
    const qint64 id = ctx.integer(QStringLiteral("@GiftCert_id"));
    // The state is read first only to tell the outcomes apart: no row gives 0, a redeemed
    // certificate kIsRedeemed.
    const QVariant state = ctx.scalar(QStringLiteral("SELECT GiftCert_GiftCertStatus_id FROM GiftsCerts WHERE GiftCert_id = :id"), {{QStringLiteral("id"), id}});
    if (!state.isValid())
        return 0;
    if (state.toInt() == kRedeemed)
        return ctx.refuse(kIsRedeemed);
    // The condition on state 2 is repeated here because a payment may redeem the certificate after
    // the read above. The update then touches no row and the result is 0. The title is cut to 200
    // characters, as at the issue.
    QSqlQuery &q = ctx.exec(QStringLiteral("UPDATE GiftsCerts SET GiftCert_Value = :v, GiftCert_Title = :t, GiftCert_StartDate = :s,"
                                           " GiftCert_EndDate = :e WHERE GiftCert_id = :id AND GiftCert_GiftCertStatus_id <> 2"),
                            {{QStringLiteral("v"), value.toVariant()},
                             {QStringLiteral("t"), ctx.text(QStringLiteral("@Title")).left(200)},
                             {QStringLiteral("s"), dateOrNull(ctx.date(QStringLiteral("@StartDate")))},
                             {QStringLiteral("e"), dateOrNull(ctx.date(QStringLiteral("@EndDate")))},
                             {QStringLiteral("id"), id}});
    return q.numRowsAffected() == 1 ? 1 : 0;
});

KOVIRA_DEFINE_PROCEDURE(GiftsCertsSetStatus, true, [](ProcContext &ctx) {
    const int status = int(ctx.integer(QStringLiteral("@GiftCertStatus_id")));
    const QString ids = idList(ctx);
    // State 2 cannot be set by hand, so only 1 and 3 pass.
    if ((status != kOpen && status != kCancelled) || ids.isEmpty())
        return ctx.refuse(kIncomplete);
    if (!may(ctx, "Store"))
        return ctx.refuse(kNoRight);
    // Redemption alone moves a certificate out of state 2.
    QSqlQuery &q = ctx.exec(QStringLiteral("UPDATE GiftsCerts SET GiftCert_GiftCertStatus_id = :s WHERE GiftCert_GiftCertStatus_id <> 2"
                                           " AND GiftCert_id IN (SELECT id FROM %1)")
                                .arg(ctx.db().dialect().idListSource(QStringLiteral(":ids"))),
                            {{QStringLiteral("s"), status}, {QStringLiteral("ids"), ids}});
    // q is a reference handed out by ctx, so the count is taken before log sends more work through
    // the same ctx. The log names the requested ids, including those the update left alone.
    const int changed = q.numRowsAffected();
    log(ctx, QStringLiteral("Status=%1").arg(status), ids);
    ctx.setOutput(QStringLiteral("@Changed"), changed);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(GiftsCertsDelete, true, [](ProcContext &ctx) {
    const QString ids = idList(ctx);
    if (ids.isEmpty())
        return ctx.refuse(kIncomplete);
    if (!may(ctx, "Delete"))
        return ctx.refuse(kNoRight);
    const QString source = ctx.db().dialect().idListSource(QStringLiteral(":ids"));
    const Binds b{{QStringLiteral("ids"), ids}};
    // Counted before the delete so that @Skipped means certificates that exist but were kept. For
    // 12,7,9 with 9 already gone and 7 named by a payment, existing is 2, deleted 1 and skipped 1;
    // the missing 9 is in neither figure.
    const int existing = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM GiftsCerts WHERE GiftCert_id IN (SELECT id FROM %1)").arg(source), b).toInt();
    // Both references are tested in the statement itself, so a certificate in use is passed over
    // while the others in the list still go.
    QSqlQuery &q = ctx.exec(QStringLiteral("DELETE FROM GiftsCerts WHERE GiftCert_id IN (SELECT id FROM %1)"
                                           " AND NOT EXISTS (SELECT 1 FROM CustomersTransactions t WHERE t.CustomerTransaction_GiftCert_id = GiftsCerts.GiftCert_id)"
                                           " AND NOT EXISTS (SELECT 1 FROM VouchersCreateGiftsCerts l"
                                           " WHERE l.VoucherCreateGiftCert_GiftCert_id = GiftsCerts.GiftCert_id)")
                                .arg(source),
                            b);
    const int deleted = q.numRowsAffected();
    log(ctx, QStringLiteral("Delete"), ids);
    ctx.setOutput(QStringLiteral("@Deleted"), deleted);
    ctx.setOutput(QStringLiteral("@Skipped"), existing - deleted);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Delete_GiftCertPublisher, true, [](ProcContext &ctx) {
    const Binds b{{QStringLiteral("p"), ctx.integer(QStringLiteral("@GiftCertPublisher_id"))}};
    if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM GiftsCerts WHERE GiftCert_GiftCertPublisher_id = :p"), b).toLongLong() > 0)
        return ctx.refuse(kInUse);
    // The number of deleted rows is not looked at, so an id that does not exist also returns 1.
    ctx.exec(QStringLiteral("DELETE FROM GiftsCertsPublishers WHERE GiftCertPublisher_id = :p"), b);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Delete_GiftCertStatus, true, [](ProcContext &ctx) {
    const qint64 id = ctx.integer(QStringLiteral("@GiftCertStatus_id"));
    // The range test relies on the three fixed states being consecutive numbers, 1 to 3. It comes
    // before the use count, so these states are refused even when no certificate has them.
    if (id >= kOpen && id <= kCancelled)
        return ctx.refuse(kFixedState);
    const Binds b{{QStringLiteral("s"), id}};
    if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM GiftsCerts WHERE GiftCert_GiftCertStatus_id = :s"), b).toLongLong() > 0)
        return ctx.refuse(kInUse);
    ctx.exec(QStringLiteral("DELETE FROM GiftsCertsStatus WHERE GiftCertStatus_id = :s"), b);
    return 1;
});

} // namespace kovira
