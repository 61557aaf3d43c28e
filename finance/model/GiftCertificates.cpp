/*
 * Works the gift certificate window's logic against the database. The free functions build the
 * search condition, the list query, the grid columns and the message texts, and turn typed amounts
 * into the form the procedures take. GiftCertList keeps one condition with its binds, and a
 * search, a selection or a reload all end in the same read, which refills the grid and forgets
 * pending edits. Typed rows are remembered by certificate id in a dirty set until storeRow sends
 * them. IssueRun makes the mass issue on its own thread and reports back by signals alone.
 */
#include "finance/model/GiftCertificates.h"

#include "core/model/session/Session.h"
#include "core/types/Money.h"
#include "database/DbError.h"
#include "finance/procedures/GiftCertCodes.h"
#include "finance/procedures/GiftCerts.h"

#include <QSqlQuery>

namespace kovira::giftcerts {

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// The first two texts of an entry are keys into the values map, the last is the column it tests. A
// Days entry names two keys, one for each end of the range. The list is static, so the returned
// reference stays valid for the whole run.
const QList<criteria::Criterion> &searchCriteria()
{
    using criteria::Shape;
    static const QList<criteria::Criterion> list{
        {"code", nullptr, Shape::Text, "g.GiftCert_Code"},
        {"Title", nullptr, Shape::Text, "g.GiftCert_Title"},
        {"status_id", nullptr, Shape::Equals, "g.GiftCert_GiftCertStatus_id"},
        {"publisher_id", nullptr, Shape::Equals, "g.GiftCert_GiftCertPublisher_id"},
        {"CreateDate1", "CreateDate2", Shape::Days, "g.GiftCert_CreateDate"},
        {"StartDate1", "StartDate2", Shape::Days, "g.GiftCert_StartDate"},
        {"EndDate1", "EndDate2", Shape::Days, "g.GiftCert_EndDate"},
    };
    return list;
}

QString searchCondition(const Dialect &dialect, const criteria::Values &values, QVariantMap &binds)
{
    criteria::ConditionBuilder b(dialect, binds, QStringLiteral("gc"));
    // This test leaves out the row with id -1. It also keeps the condition from being empty when
    // no filter is filled, as listSql puts it straight after WHERE.
    b.add(QStringLiteral("g.GiftCert_id <> -1"));
    b.add(searchCriteria(), values);
    return b.sql();
}

// The condition is pasted in as SQL, so values must reach it as bind names and not as text. The
// LEFT JOINs keep a certificate whose status or publisher has no matching row; its title is then
// NULL.
QString listSql(const QString &condition)
{
    return QStringLiteral("SELECT g.GiftCert_id, g.GiftCert_Code, g.GiftCert_Title, g.GiftCert_GiftCertStatus_id, g.GiftCert_GiftCertPublisher_id,"
                          " g.GiftCert_CreateDate, g.GiftCert_StartDate, g.GiftCert_EndDate, g.GiftCert_Value,"
                          " st.GiftCertStatus_Title, p.GiftCertPublisher_Title"
                          " FROM GiftsCerts g"
                          " LEFT JOIN GiftsCertsStatus st ON st.GiftCertStatus_id = g.GiftCert_GiftCertStatus_id"
                          " LEFT JOIN GiftsCertsPublishers p ON p.GiftCertPublisher_id = g.GiftCert_GiftCertPublisher_id"
                          " WHERE %1 ORDER BY g.GiftCert_id")
        .arg(condition);
}

// Field names must match the column names of listSql, because storeRow reads a stored row back by
// them. The four editable columns are the same four values that storeRow sends.
QList<GridColumn> listColumns()
{
    auto col = [](const char *field, const char *caption, ColumnType type, bool editable) {
        GridColumn c(QString::fromLatin1(field), s(caption), type);
        c.readOnly = !editable;
        return c;
    };
    QList<GridColumn> list{col("GiftCert_CreateDate", "Ημ.Δημιουργίας", ColumnType::Date, false),
                           col("GiftCertStatus_Title", "Κατάσταση", ColumnType::Text, false),
                           col("GiftCert_Value", "Αξία", ColumnType::Money, true),
                           col("GiftCert_Code", "Κωδικός", ColumnType::Text, false),
                           col("GiftCert_Title", "Τίτλος", ColumnType::Text, true),
                           col("GiftCert_StartDate", "Ημ.Έναρξης", ColumnType::Date, true),
                           col("GiftCert_EndDate", "Ημ.Λήξης", ColumnType::Date, true),
                           col("GiftCertPublisher_Title", "Εκδότης", ColumnType::Text, false),
                           col("GiftCert_id", "", ColumnType::Integer, false),
                           col("GiftCert_GiftCertStatus_id", "", ColumnType::Integer, false)};
    // Hiding goes by position: the certificate id and the status id have to stay the last two
    // entries. The id column is needed though unseen, since id() reads the row's key from it.
    list[list.size() - 2].visible = false;
    list.last().visible = false;
    return list;
}

QString incompleteMessage() { return s("Για να προχωρήσει η δημιουργία πρέπει να συμπληρώσετε όλα τα πεδία!"); }
QString noSelectionMessage() { return s("Δεν έχετε επιλέξει δωροεπιταγές."); }
QString noRowsMessage() { return s("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"); }
QString noRightMessage() { return s("Δεν έχετε δικαίωμα για αυτή την ενέργεια."); }
QString offlineMessage() { return s("Η ενέργεια δεν επιτρέπεται όταν ο σταθμός εργάζεται offline."); }
QString valueMessage() { return s("Η αξία της δωροεπιταγής πρέπει να είναι μεγαλύτερη από το μηδέν."); }
QString redeemedMessage() { return s("Η δωροεπιταγή έχει εξοφληθεί· τα στοιχεία της δεν αλλάζουν."); }
QString deleteQuestion() { return s("Οι επιλεγμένες δωροεπιταγές πρόκειται να διαγραφούν. Συνέχεια ;"); }
QString skippedMessage(int deleted, int skipped)
{
    return s("Διαγράφηκαν %1 δωροεπιταγές. Δεν διαγράφηκαν %2, γιατί έχουν χρησιμοποιηθεί σε κίνηση πελάτη ή σε εξόφληση παραστατικού.")
        .arg(deleted)
        .arg(skipped);
}
QString countText(int rows) { return s("Αποτελέσματα : %1").arg(rows); }

// Rounds before testing the sign, so an amount such as 0.004, which becomes 0.00, counts as not
// positive. Text that is no number gives the same empty result, and issueComplete relies on that.
QString valueText(const QString &typed)
{
    bool ok = false;
    const Money m = Money::fromString(typed.trimmed(), &ok);
    if (!ok || !m.round(2).isPositive())
        return {};
    return m.round(2).toString(2);
}

// valueText decides here too, so a value accepted by this check is the one that issue sends. A
// title of blanks counts as empty.
bool issueComplete(const IssueRequest &r)
{
    return r.counter > 0 && !valueText(r.value).isEmpty() && r.startDate.isValid() && r.endDate.isValid() && r.publisherId > 0
           && !r.title.trimmed().isEmpty();
}

// Does not repeat the check of issueComplete: an unusable value goes to the procedure as an empty
// text. A DbError passes through to the caller, and *created is then left as it was.
int issue(Database &db, qint64 userId, const IssueRequest &r, int *created)
{
    const ProcResult res = proc::GiftsCertsCreate(db, {.User_id = userId,
                                                      .Counter = r.counter,
                                                      .Value = valueText(r.value),
                                                      .StartDate = r.startDate,
                                                      .EndDate = r.endDate,
                                                      .GiftCertPublisher_id = r.publisherId,
                                                      .Title = r.title.trimmed()});
    if (created)
        *created = res.output(QStringLiteral("@Created")).toInt();
    return res.returnValue;
}

// Takes connection settings and not an open Database, because a Qt SQL connection may only be used
// in the thread that opened it. The request is a copy, so the window may change its fields during
// the run.
IssueRun::IssueRun(ConnectionSettings settings, qint64 userId, IssueRequest request, QObject *parent)
    : QThread(parent), m_settings(std::move(settings)), m_userId(userId), m_request(std::move(request))
{
}

void IssueRun::run()
{
    // An exception that left run() would end the whole program, so both handlers turn it into the
    // failed signal.
    try {
        // Opened here and not in the constructor, which runs in the creating thread. It is
        // declared before the progress object and so outlives it.
        const std::unique_ptr<Database> db = Database::open(m_settings);
        // About one signal per step of a 30-step bar, however large the batch.
        const int step = std::max(1, m_request.counter / 30);
        // With 100 certificates the step is 3, so signals go out at 3, 6 and so on to 99, and the
        // second test adds the final 100. Below 30 the division gives 0, and the max keeps the
        // modulo from dividing by zero.
        ScopedIssueProgress progress([this, step](int done, int total) {
            if (done % step == 0 || done == total)
                emit progressed(done, total);
        });
        int created = 0;
        const int rv = issue(*db, m_userId, m_request, &created);
        // A refusal by the procedure arrives here as well, so the receiver must look at the return
        // value before it reports success.
        emit finishedIssue(rv, created);
    } catch (const DbError &e) {
        emit failed(e.message());
    } catch (const std::exception &e) {
        emit failed(QString::fromUtf8(e.what()));
    }
}

// ---- the list ------------------------------------------------------------------------

GiftCertList::GiftCertList(Database &db, const Session &session) : m_db(db), m_session(session), m_model(listColumns())
{
    // Offline is read once here for the grid, while storeRow and the actions test it again on each
    // call. The session is held by reference and must outlive the list.
    m_model.setEditingEnabled(!session.Offline);
}

// An unknown row gives 0, as an invalid QVariant converts to 0; edited and storeRow skip such a
// key.
qint64 GiftCertList::id(int row) const { return value(row, QStringLiteral("GiftCert_id")).toLongLong(); }

QVariant GiftCertList::value(int row, const QString &field) const
{
    const int c = m_model.columnIndex(field);
    return row >= 0 && row < m_model.rowCount() && c >= 0 ? m_model.value(row, c) : QVariant();
}

// Edits not yet stored are lost here, so a typed row has to go through storeRow before anything
// that reads the list again. The dirty set is cleared only after the load: if the query throws,
// the marks stay.
int GiftCertList::read()
{
    QSqlQuery &q = m_db.exec(listSql(m_condition), Binds(m_binds));
    const int n = m_model.load(q);
    q.finish();
    m_dirty.clear();
    return n;
}

int GiftCertList::search(const criteria::Values &values)
{
    QVariantMap binds;
    const QString condition = searchCondition(m_db.dialect(), values, binds);
    // Condition and binds are replaced together, because reload runs them again as a pair.
    m_condition = condition;
    m_binds = binds;
    return read();
}

int GiftCertList::restrictTo(const QList<qint64> &ids)
{
    QVariantMap binds;
    criteria::ConditionBuilder b(m_db.dialect(), binds, QStringLiteral("gs"));
    // An empty selection never gets here; a list that is not one keeps no rows.
    b.allowedIds(QStringLiteral("g.GiftCert_id"), IdList::join(ids));
    m_condition = b.sql();
    m_binds = binds;
    return read();
}

int GiftCertList::reload() { return read(); }

// Marks the certificate's id and not the row number, so the mark does not depend on the row's
// position.
void GiftCertList::edited(int row)
{
    if (const qint64 key = id(row); key > 0)
        m_dirty.insert(key);
}

QString GiftCertList::storeRow(int row)
{
    const qint64 key = id(row);
    if (key <= 0 || !m_dirty.contains(key))
        return {};
    // The mark goes before the call, so a refused row is not sent again until it is edited again.
    m_dirty.remove(key);
    if (m_session.Offline)
        return offlineMessage();
    const Money value = Money::fromVariant(this->value(row, QStringLiteral("GiftCert_Value")));
    int rv = 0;
    QString message;
    try {
        // A value that is zero or negative is sent as an empty text, and the kIncomplete answer is
        // what brings up valueMessage.
        rv = proc::GiftCertUpdate(m_db, {.User_id = m_session.User_ID,
                                         .GiftCert_id = key,
                                         .Value = value.isPositive() ? value.round(2).toString(2) : QString(),
                                         .Title = this->value(row, QStringLiteral("GiftCert_Title")).toString(),
                                         .StartDate = this->value(row, QStringLiteral("GiftCert_StartDate")).toDate(),
                                         .EndDate = this->value(row, QStringLiteral("GiftCert_EndDate")).toDate()})
                 .returnValue;
    } catch (const DbError &e) {
        message = e.message();
    }
    if (rv == 1)
        return {};
    // A database error keeps its own text; otherwise the return value picks the message, with
    // noRowsMessage for codes not named here.
    if (message.isEmpty())
        message = rv == kIncomplete ? valueMessage() : rv == kNoRight ? noRightMessage() : rv == kIsRedeemed ? redeemedMessage() : noRowsMessage();
    // The row shows again what is stored.
    const ResultSet stored = ResultSet::fromQuery(m_db.exec(listSql(QStringLiteral("g.GiftCert_id = :id")), {{QStringLiteral("id"), key}}));
    // When the certificate is no longer found, the typed values stay in the grid.
    if (stored.rowCount() == 1)
        for (int c = 0; c < m_model.columnCount(); ++c)
            m_model.setValue(row, c, stored.value(0, m_model.column(c).field));
    return message;
}

// Returns true for a refusal even when no tell callback is set, so callers must stop on the result
// and not on the message.
bool GiftCertList::refusedUpfront(const QList<qint64> &ids, const Dialogs &dialogs) const
{
    QString why;
    if (ids.isEmpty())
        why = noSelectionMessage();
    else if (m_session.Offline)
        why = offlineMessage();
    if (why.isEmpty())
        return false;
    if (dialogs.tell)
        dialogs.tell(why);
    return true;
}

// The user's right is judged by the procedure and not here. A return value other than 1 leaves the
// list as it was.
int GiftCertList::setStatus(const QList<qint64> &ids, int status, const Dialogs &dialogs)
{
    if (refusedUpfront(ids, dialogs))
        return -1;
    try {
        const ProcResult r = proc::GiftsCertsSetStatus(m_db, {.User_id = m_session.User_ID, .GiftCert_ids = IdList::join(ids), .GiftCertStatus_id = status});
        if (r.returnValue != 1) {
            if (dialogs.tell)
                dialogs.tell(r.returnValue == kNoRight ? noRightMessage() : noSelectionMessage());
            return -1;
        }
        reload();
        return r.output(QStringLiteral("@Changed")).toInt();
    } catch (const DbError &e) {
        if (dialogs.tell)
            dialogs.tell(e.message());
        return -1;
    }
}

int GiftCertList::remove(const QList<qint64> &ids, const Dialogs &dialogs)
{
    if (refusedUpfront(ids, dialogs))
        return -1;
    // Without a confirm callback the delete goes ahead unasked.
    if (dialogs.confirm && !dialogs.confirm(deleteQuestion()))
        return -1;
    try {
        const ProcResult r = proc::GiftsCertsDelete(m_db, {.User_id = m_session.User_ID, .GiftCert_ids = IdList::join(ids)});
        if (r.returnValue != 1) {
            if (dialogs.tell)
                dialogs.tell(r.returnValue == kNoRight ? noRightMessage() : noSelectionMessage());
            return -1;
        }
        const int deleted = r.output(QStringLiteral("@Deleted")).toInt();
        const int skipped = r.output(QStringLiteral("@Skipped")).toInt();
        // The list is read again before the message, so it is already current when the text shows.
        // If 3 certificates are chosen and all are skipped, the user is told and the result is 0,
        // not -1.
        reload();
        if (skipped > 0 && dialogs.tell)
            dialogs.tell(skippedMessage(deleted, skipped));
        return deleted;
    } catch (const DbError &e) {
        if (dialogs.tell)
            dialogs.tell(e.message());
        return -1;
    }
}

} // namespace kovira::giftcerts
