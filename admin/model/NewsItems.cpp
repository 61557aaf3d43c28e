/*
 * Loads news items, records how far a user has read, decides whether the form may close and runs
 * an item's signed script. The items come from the news database, while the last seen ids and the
 * ExecutedNews rows live in the main one. loadItems() sets the executed flags that markSeen() and
 * runItem() read; closeCheck() refreshes them in the caller's list. An obligatory item that was
 * not run holds back both the last seen id and the closing.
 */
#include "admin/model/NewsItems.h"

#include "admin/model/DatabaseBackup.h"
#include "admin/model/ProgramUpdate.h"
#include "admin/model/ScriptRunner.h"
#include "admin/procedures/NewsProcedures.h"
#include "database/Procedure.h"
#include "database/Schema.h"

#include <QSet>

#include <algorithm>

namespace kovira::admin::news {

void createNewsSchema(Database &news)
{
    // The {{DATE}} and {{BLOB}} placeholders are rendered for the engine of the news connection.
    // IF NOT EXISTS makes a repeated call harmless, but it also leaves an existing table as it is,
    // so a column added here does not reach it.
    const QString script = QStringLiteral("CREATE TABLE IF NOT EXISTS News (\n"
                                          "    new_id INTEGER PRIMARY KEY,\n"
                                          "    new_date {{DATE}},\n"
                                          "    new_text TEXT,\n"
                                          "    new_obligatory INTEGER NOT NULL DEFAULT 0,\n"
                                          "    New_btn_1_Caption VARCHAR(200),\n"
                                          "    New_btn_1_Sql TEXT,\n"
                                          "    New_btn_2_Action VARCHAR(500),\n"
                                          "    new_signature {{BLOB}}\n"
                                          ");\n");
    news.execScript(Schema::render(script, int(news.engine())));
}

// Id 12 with the script "SELECT 1;" gives "12\nSELECT 1;". Whoever signs must build the same
// bytes: changing the separator or the number format here invalidates every signature already
// made.
QByteArray signedBytes(qint64 id, const QByteArray &script) { return QByteArray::number(id) + '\n' + script; }

qint64 lastSeen(Database &main, qint64 userId)
{
    return main.scalar(QStringLiteral("SELECT Security_User_LastNew_id FROM Security_Users WHERE Security_User_id = :u"),
                       {{QStringLiteral("u"), userId}})
        .toLongLong();
}

namespace {

// There is no filter by user: a run by one user marks the item as executed for all of them.
QSet<qint64> executedIds(Database &main)
{
    QSet<qint64> ids;
    QSqlQuery &q = main.exec(QStringLiteral("SELECT ExecutedNew_new_id FROM ExecutedNews"));
    while (q.next())
        ids.insert(q.value(0).toLongLong());
    q.finish();
    return ids;
}

// `where` is joined to the SQL as text, so it must be a fixed fragment that starts with " AND";
// values go through bindings. A limit of 0 reads all matching rows.
QList<Item> readItems(Database &news, const QString &where, qint64 last, int limit)
{
    QString sql = QStringLiteral("SELECT new_id, new_date, new_text, new_obligatory, New_btn_1_Caption, New_btn_1_Sql, New_btn_2_Action,"
                                 " new_signature FROM News WHERE new_id > :last") + where
                  + QStringLiteral(" ORDER BY new_id DESC");
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);
    QList<Item> out;
    QSqlQuery &q = news.exec(sql, {{QStringLiteral("last"), last}});
    while (q.next()) {
        Item i;
        i.id = q.value(0).toLongLong();
        i.date = q.value(1).toDate();
        i.text = q.value(2).toString();
        i.obligatory = q.value(3).toInt() != 0;
        i.caption = q.value(4).toString();
        i.script = q.value(5).toString().toUtf8();
        i.secondAction = q.value(6).toString();
        i.signature = q.value(7).toByteArray();
        out << i;
    }
    q.finish();
    return out;
}

} // namespace

// Two reads are merged. With last = 100, items 101 to 150 and an obligatory 105 not yet run, the
// first read gives 150 down to 131, the second adds 105, and the sort puts it at the end.
QList<Item> loadItems(Database &news, Database &main, qint64 last)
{
    QList<Item> items = readItems(news, {}, last, ItemsShown);
    const QSet<qint64> executed = executedIds(main);
    QSet<qint64> loaded;
    for (Item &i : items) {
        i.executed = executed.contains(i.id);
        loaded.insert(i.id);
    }
    // An obligatory item not yet run is always there, however many came after it.
    for (Item &i : readItems(news, QStringLiteral(" AND new_obligatory <> 0"), last, 0)) {
        // An obligatory item among the newest ones was already taken by the first read; without
        // this test it would appear twice.
        if (loaded.contains(i.id) || executed.contains(i.id))
            continue;
        items << i;
    }
    std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.id > b.id; });
    return items;
}

// Each pending obligatory item at or below the target pulls it to just under itself, so the lowest
// one decides whatever the order of the list. With itemId 9 and items 8 and 5 pending, the target
// goes 9, 7, 4.
qint64 markSeen(Database &main, qint64 userId, qint64 itemId, const QList<Item> &items)
{
    qint64 target = itemId;
    for (const Item &i : items)
        if (i.obligatory && !i.executed && i.id <= target)
            target = i.id - 1;
    const qint64 current = lastSeen(main, userId);
    // The last seen id does not move back: marking an older item leaves the stored id alone.
    if (target <= current)
        return current;
    proc::MarkNewsSeen(main, {.User_id = userId, .New_id = target});
    // Read again, so the caller gets what the database holds and not what was asked for.
    return lastSeen(main, userId);
}

CloseCheck closeCheck(Database &main, qint64 userId, QList<Item> &items)
{
    const QSet<qint64> executed = executedIds(main);
    const qint64 last = lastSeen(main, userId);
    for (Item &i : items) {
        i.executed = executed.contains(i.id);
        // The early return leaves the flags of the items after this one as they were.
        if (i.obligatory && !i.executed && i.id > last)
            return CloseCheck::ObligatoryLeft;
    }
    // Counts on the newest item being first, as loadItems() sorts them. With 30 first and a last
    // seen id of 28, the user must still mark.
    if (!items.isEmpty() && last < items.first().id)
        return CloseCheck::MarkFirst;
    return CloseCheck::Close;
}

bool reportsFailure(const QString &output)
{
    for (const QString &raw : output.split(u'\n')) {
        QString line = raw.trimmed();
        // A server notice comes as "NOTICE:  text".
        const qsizetype colon = line.indexOf(QLatin1String(":  "));
        // The severity is dropped only when it is upper case and has no space: "NOTICE:
        // VORLANE_ERROR 5" becomes "VORLANE_ERROR 5", while "Note:  VORLANE_ERROR 5" stays whole
        // and is not a failure.
        if (colon > 0 && line.left(colon).toUpper() == line.left(colon) && !line.left(colon).contains(u' '))
            line = line.mid(colon + 3).trimmed();
        // The raw line is tested too, because "VORLANE_ERROR:  text" itself looks like a severity
        // and has just been cut down to "text".
        if (line.startsWith(QLatin1String("VORLANE_ERROR")) || raw.startsWith(QLatin1String("VORLANE_ERROR")))
            return true;
    }
    return false;
}

RunOutcome runItem(Database &main, qint64 userId, const Item &item, const QByteArray &publicKeyPem, const QString &password)
{
    RunOutcome out;
    const auto done = [&out](RunOutcome::Kind kind, const QString &message) {
        out.kind = kind;
        out.message = message;
        return out;
    };
    if (!backup::hasMenuRight(main, userId, QString::fromLatin1(RunRight)))
        return done(RunOutcome::Kind::NoRight, text::noRight());
    // A quick answer from the loaded flag, which may be out of date; the claim made with the run
    // settles it below.
    if (item.executed)
        return done(RunOutcome::Kind::AlreadyExecuted, text::alreadyExecuted());
    // The bytes checked are the bytes run: one copy, in memory.
    const QByteArray bytes = item.script;
    // An item with only a second action has no script and ends here as well, although hasAction()
    // is true for it.
    if (bytes.isEmpty() || !SignatureVerifier::verify(publicKeyPem, signedBytes(item.id, bytes), item.signature))
        return done(RunOutcome::Kind::NotSigned, text::notSigned());

    ScriptClaim claim;
    claim.sql = QStringLiteral("INSERT INTO ExecutedNews (ExecutedNew_new_id, ExecutedNew_user_id, ExecutedNew_Date) VALUES (?, ?, ?)");
    claim.values = {QString::number(item.id), QString::number(userId), QDate::currentDate().toString(Qt::ISODate)};
    const ScriptRun run = ScriptRunner(main.settings(), password)
                              .runClaimed(QString::fromUtf8(bytes), claim, [](const QString &output) { return !reportsFailure(output); });
    // Set before the checks below, so every outcome from here on carries the script's output.
    out.output = run.output;
    if (!run.claimed)
        return done(RunOutcome::Kind::AlreadyExecuted, text::alreadyExecuted());
    // Tested before the general failure, so a script that reported an error gets its own message
    // and not the one for Failed.
    if (reportsFailure(run.output))
        return done(RunOutcome::Kind::ScriptError, text::scriptError());
    if (!run.ran || !run.ok || !run.committed)
        return done(RunOutcome::Kind::Failed, text::runFailed());
    return done(RunOutcome::Kind::Executed, text::runCaption());
}

} // namespace kovira::admin::news
