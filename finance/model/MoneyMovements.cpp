/*
 * Checks, stores, lists, prints and deletes the movements of money accounts and bank accounts. An
 * entry passes its check function before its store function, because the store does not repeat the
 * checks and turns an unreadable amount into zero. A list is made of a condition, which fills the
 * caller's map of binds, and a source that takes that text and the same map; the print reads its
 * rows through such a source too. The store and delete procedures answer with codes that are
 * turned into the user's texts here.
 */
#include "finance/model/MoneyMovements.h"

#include "core/model/rights/PostingDate.h"
#include "core/model/session/Session.h"
#include "core/model/util/SystemUtils.h"
#include "core/procedures/SessionProcedures.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "finance/procedures/MoneyAccounts.h"
#include "finance/procedures/MoneyMovements.h"
#include "parties/model/DirectMovement.h"
#include "parties/procedures/ledger/BankMovements.h"
#include "reports/model/ReportDocument.h"
#include "reports/model/ReportTemplate.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kovira::finance {

namespace {

using criteria::Criterion;
using criteria::Shape;

// The Greek literals are UTF-8 bytes, so they need this conversion; fromLatin1 would garble them.
QString u8(const char *t) { return QString::fromUtf8(t); }

// Copies the first row into a map keyed by lower-case column name, so lookups must use lower case.
// No row gives an empty map, which the callers read as "not found". If two columns share a name
// the later one wins. The query belongs to the database object, so it is finished once its values
// are copied.
QVariantMap rowOf(QSqlQuery &q)
{
    QVariantMap out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out.insert(q.record().fieldName(i).toLower(), q.value(i));
    q.finish();
    return out;
}

std::optional<Money> typedAmount(const QString &text) { return parties::DirectMovement::parseAmount(text); }

// One grid column as plain literals: the field goes through fromLatin1 and must stay ASCII, while
// the caption goes through u8 and may be Greek.
struct Col {
    const char *field;
    const char *caption;
    ColumnType type;
};

// Builds a read-only grid source. `fromSql` must be something an alias can follow, here a select
// in parentheses. `key` must equal one of the fields exactly, case included, or no column is
// marked as not nullable. Each Money column gets a sum: in moneyMovementsSource that is
// LogariasmosTransaction_TotalValue alone.
ServerModeSource sourceOf(const QString &table, const QString &key, const QString &fromSql, const QList<Col> &cols, const QString &condition,
                          const QVariantMap &binds)
{
    ServerModeSource src;
    src.table = table;
    src.keyField = key;
    for (const Col &c : cols) {
        GridColumn g(QString::fromLatin1(c.field), u8(c.caption), c.type);
        g.readOnly = true;
        if (c.type == ColumnType::Money)
            g.summary = SummaryKind::Sum;
        if (g.field == key)
            g.nullable = false;
        src.columns << g;
    }
    // Named as the table, so the condition reads the joined row by its own column names.
    src.fromSql = fromSql + u' ' + table;
    src.condition = condition;
    src.binds = binds;
    return src;
}

} // namespace

// ---- money movement entry -----------------------------------------------------------

QString noAccountMessage() { return u8("Δεν έχετε επιλέξει λογαριασμό."); }
QString noValueMessage() { return u8("Δεν έχετε επιλέξει αξία κίνησης."); }
QString noKindMessage() { return u8("Δεν έχει επιλεγεί κωδικός κίνησης."); }
QString moneyStoredMessage() { return u8("Η δημιουργία της κίνησης ολοκληρώθηκε με επιτυχία."); }
QString moneyFailedMessage()
{
    return u8("Παρουσιάστηκε σφάλμα κατα την καταχώρηση της κίνησης.") + u'\n' + u8(" Παρακαλώ επικοινωνήστε με τον υπεύθυνο του συστήματος. (#45)");
}

// Reads an account through the procedure, for the session's company and user, into a map with
// lower-case keys. An empty map stands for three cases alike: no id, an id refused as foreign, and
// no row. checkMoneyMovement relies on this to give them one message.
QVariantMap moneyAccount(Database &db, const Session &session, qint64 id)
{
    if (id <= 0)
        return {};
    ProcResult r;
    try {
        r = proc::SelectLogariasmo(db, {.Company_ID = session.Company_ID, .User_ID = session.User_ID, .Logariasmos_ID = id, .Date = 2000,
                                        .ShopStorage_ID = QString(), .Search_Type = 0});
    } catch (const DbError &e) {
        // Only the refusal of a foreign id counts as "no account"; other database errors go on to
        // the caller, so that a failed connection is not reported as a missing account.
        if (e.code() != ForeignIdRefused)
            throw;
        return {};
    }
    QVariantMap out;
    if (r.resultSets.isEmpty() || r.resultSet().rowCount() < 1)
        return out;
    const ResultSet &rs = r.resultSet();
    for (int i = 0; i < rs.columns.size(); ++i)
        out.insert(rs.columns.at(i).toLower(), rs.rows.at(0).at(i));
    return out;
}

// Limited to the company and to type 4, so the id of a kind of another type or another company
// gives an empty map, just like an unknown id.
QVariantMap moneyKind(Database &db, qint64 company, qint64 id)
{
    return rowOf(db.exec(QStringLiteral("SELECT transaction_id, transaction_code, transaction_description FROM Transactions"
                                        " WHERE transaction_id = :k AND Transaction_Company_ID = :c AND transaction_type = 4"),
                         {{QStringLiteral("k"), id}, {QStringLiteral("c"), company}}));
}

// The company is tested on the account, so the account join is an inner one: a movement without
// its account is not found. The kind is a left join, so a movement whose kind is gone still loads,
// with null code and description.
QVariantMap moneyMovement(Database &db, qint64 company, qint64 id)
{
    return rowOf(db.exec(QStringLiteral("SELECT t.*, k.transaction_code, k.transaction_description FROM LogariasmoiTransactions t"
                                        " JOIN Logariasmoi l ON l.Logariasmos_id = t.LogariasmosTransaction_Logariasmos_ID"
                                        " LEFT JOIN Transactions k ON k.transaction_id = t.LogariasmosTransaction_Transaction_ID"
                                        " WHERE t.LogariasmosTransaction_id = :id AND l.Logariasmos_Company_ID = :c"),
                         {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}}));
}

// Only the value "1", with blanks around it ignored, keeps the window open; a null or empty value
// reads as no.
bool moneyEntryStaysOpen(Database &db, const Session &session)
{
    const ProcResult r = proc::SelectParameter(db, {.User_id = session.User_ID, .Parameter_Code = QStringLiteral("LogariasmoiTransactionStayOpen"),
                                                    .Company_id = session.Company_ID});
    return r.output(QStringLiteral("@Value1")).toString().trimmed() == QLatin1String("1");
}

// Tests date, account, value and kind in that order and stops at the first failure, so the user
// gets one message at a time and the returned step names the field at fault. None means the
// movement may go to storeMoneyMovement. `d.tell` may be unset; the step is returned all the same.
MoneyStep checkMoneyMovement(Database &db, const Session &session, const MoneyMovementInput &in, const EntryDialogs &d)
{
    auto fail = [&](MoneyStep step, const QString &text) {
        if (d.tell)
            d.tell(text);
        return step;
    };
    // Works on a copy because the caller's dialogs are const; a date guard without its own `tell`
    // speaks through that of the entry.
    DateLockDialogs lock = d.dateLock;
    if (!lock.tell)
        lock.tell = d.tell;
    // An empty date means today, by the same rule as in storeMoneyMovement, so the day that is
    // checked is chosen as the day that is stored.
    const QDate date = in.date.isValid() ? in.date : QDate::currentDate();
    // Money movements know no closed stock year: only the company's change-lock date.
    if (!CheckPostingDate(db, session, QDateTime(date, QTime(0, 0)), false, PostingAction::Store, lock))
        return MoneyStep::DateGuard;
    // A positive id is not enough: it may belong to another company or be gone, so the account is
    // read again. The id is tested first, which spares the procedure call when nothing was chosen.
    if (in.accountId <= 0 || moneyAccount(db, session, in.accountId).isEmpty())
        return fail(MoneyStep::Account, noAccountMessage());
    const std::optional<Money> v = typedAmount(in.value);
    // Refuses text that gives no amount and an amount of zero. The sign is not tested here, so a
    // negative amount that typedAmount accepts passes.
    if (!v || v->isZero())
        return fail(MoneyStep::Value, noValueMessage());
    // Both halves are needed: an id left beside an emptied code does not count as a chosen kind,
    // nor does a typed code without an id.
    if (in.kindCode.trimmed().isEmpty() || in.kindId <= 0)
        return fail(MoneyStep::Kind, noKindMessage());
    return MoneyStep::None;
}

// Stores a new or an edited movement through one procedure call; the edited movement's id travels
// as Tran2Delete_ID. Call it after checkMoneyMovement returned None: an amount that cannot be read
// would go in as zero here, and no message would say so.
EntryOutcome storeMoneyMovement(Database &db, const Session &session, const MoneyMovementInput &in)
{
    EntryOutcome out;
    // Read for the title that is stored with the movement. It stands outside the try, so a
    // database error here reaches the caller as an exception, while one from the update becomes a
    // message.
    const QVariantMap account = moneyAccount(db, session, in.accountId);
    try {
        // The note is cut to 1000 characters and the account's title to 400 before the call. An
        // empty date becomes today, and the time part is set to midnight.
        const ProcResult r = proc::LogariasmosUpdate(
            db, {.ReturnValue = 0,
                 .User_id = session.User_ID,
                 .Company_id = session.Company_ID,
                 .Logariasmos_id = in.accountId,
                 .LogariasmosTransaction_ID = in.kindId,
                 .LogariasmosTransaction_Date = QDateTime(in.date.isValid() ? in.date : QDate::currentDate(), QTime(0, 0)),
                 .LogariasmosTransaction_info = in.info.left(1000),
                 .LogariasmosTransaction_Title = account.value(QStringLiteral("logariasmos_title")).toString().left(400),
                 .LogariasmosTransaction_TotalValue = typedAmount(in.value).value_or(Money()).toString(4),
                 .LogariasmosTransaction_ShopStorage_id = in.storageId,
                 .DoNotWriteTransaction = false,
                 .LogariasmosBank_id = in.bankAccountId,
                 .LogariasmosBankTransaction_id = 0,
                 .Tran2Delete_ID = in.editedId});
        out.returnValue = r.returnValue;
    } catch (const DbError &e) {
        // Returns before `close` is worked out from a return value, with the database's own text
        // on a line below the general one.
        out.message = moneyFailedMessage() + u'\n' + e.message();
        return out;
    }
    // The code falls into three ranges: 1 closes with the success text, a code above 1 closes
    // without a text, and zero or less keeps the window open and explains. Among the last,
    // MoneyMovementMissing asks the user to repeat the action after the list is refreshed.
    if (out.returnValue == 1)
        out.message = moneyStoredMessage();
    else if (out.returnValue <= 0)
        out.message = out.returnValue == MoneyMovementMissing ? staleRowMessage() : moneyFailedMessage();
    out.close = out.returnValue > 0;
    return out;
}

// ---- bank movement entry ------------------------------------------------------------

QString noBankAccountMessage() { return u8("Δεν έχετε επιλέξει Τραπεζικό Λογαριασμό."); }
QString noStorageMessage() { return u8("Δεν έχετε επιλέξει Αποθηκευτικό Χώρο."); }
QString noDateMessage() { return u8("Δεν έχετε επιλέξει Ημερομηνία."); }
QString bankStoredMessage() { return u8("Η καταχώρηση ολοκληρώθηκε επιτυχώς."); }

// Joins the table to itself to find the other side of a transfer. If movement 20 has 21 in its
// Logariasmo2Transfer, TransferedBank_id is the bank account of movement 21. The "> 0" test
// belongs in the join: moved to the WHERE it would drop the movements that are not transfers,
// which now load with a null TransferedBank_id.
QVariantMap bankMovement(Database &db, qint64 company, qint64 id)
{
    return rowOf(db.exec(QStringLiteral("SELECT t.*, r.LogariasmosBankTransaction_LogariasmosBank_id AS TransferedBank_id FROM LogariasmoiBanksTransactions t"
                                        " LEFT JOIN LogariasmoiBanksTransactions r ON r.LogariasmosBankTransaction_id = t.LogariasmosBankTransaction_Logariasmo2Transfer"
                                        " AND t.LogariasmosBankTransaction_Logariasmo2Transfer > 0"
                                        " WHERE t.LogariasmosBankTransaction_id = :id AND t.LogariasmosBankTransaction_company_id = :c"),
                         {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}}));
}

// Looks at the input alone, without the database, in the order account, value, storage, date.
// Unlike a money movement, an empty date is refused rather than read as today, and
// storeBankMovement counts on that.
BankStep checkBankMovement(const BankMovementInput &in, const std::function<void(const QString &)> &tell)
{
    auto fail = [&](BankStep step, const QString &text) {
        if (tell)
            tell(text);
        return step;
    };
    if (in.accountId <= 0)
        return fail(BankStep::Account, noBankAccountMessage());
    const std::optional<Money> v = typedAmount(in.value);
    if (!v || v->isZero())
        return fail(BankStep::Value, noValueMessage());
    if (in.storageId <= 0)
        return fail(BankStep::Storage, noStorageMessage());
    if (!in.date.isValid())
        return fail(BankStep::Date, noDateMessage());
    return BankStep::None;
}

// Updates when the input has an id and inserts otherwise. Call it after checkBankMovement returned
// None, since the account, storage and date go to the procedure as they stand.
EntryOutcome storeBankMovement(Database &db, const Session &session, const BankMovementInput &in)
{
    EntryOutcome out;
    const QString value = typedAmount(in.value).value_or(Money()).toString(4);
    // No fallback to today here: the date must already be valid.
    const QDateTime date(in.date, QTime(0, 0));
    // A missing time becomes the current one. The text has a fixed width with leading zeros, so
    // five past nine is 09:05:00.
    const QString time = (in.time.isValid() ? in.time : QTime::currentTime()).toString(QStringLiteral("HH:mm:ss"));
    try {
        if (in.id > 0) {
            out.returnValue = proc::UpdateLogariasmosBankTransaction(db, {.LogariasmosBankTransaction_id = in.id,
                                                                          .Company_id = session.Company_ID,
                                                                          .User_id = session.User_ID,
                                                                          .Storage_id = in.storageId,
                                                                          .Total_Value = value,
                                                                          .LogariasmosBank_id = in.accountId,
                                                                          .CreationDate = date,
                                                                          .CreationTime = time,
                                                                          .Comment = in.info.left(300),
                                                                          .Logariasmo2Transfer = in.transferId})
                                  .returnValue;
        } else {
            // Same values as the update, without a movement id; the zero at the end says that no
            // customer movement created this one.
            out.returnValue = proc::InsertLogariasmosBankTransaction(db, {.Company_id = session.Company_ID,
                                                                          .User_id = session.User_ID,
                                                                          .Storage_id = in.storageId,
                                                                          .Total_Value = value,
                                                                          .LogariasmosBank_id = in.accountId,
                                                                          .CreationDate = date,
                                                                          .CreationTime = time,
                                                                          .Comment = in.info.left(300),
                                                                          .Logariasmo2Transfer = in.transferId,
                                                                          .CreatedFromCustomerTransaction_id = 0})
                                  .returnValue;
        }
    } catch (const DbError &e) {
        // The database's own text is shown alone, and the return comes before `close` can be set,
        // so the entry is not reported as done.
        out.message = e.message();
        return out;
    }
    // Only 1 closes the window. bankChangeRefusal is asked after the codes that have their own
    // text here; its empty answer means that the code names no owning movement, and the last
    // branch then supplies the text.
    if (out.returnValue == 1) {
        out.message = bankStoredMessage();
        out.close = true;
    } else if (out.returnValue == BankMovementNoRight) {
        out.message = u8("Δεν έχετε δικαίωμα αλλαγής κινήσεων τραπεζικών λογαριασμών.");
    } else if (out.returnValue == BankMovementMissing) {
        out.message = staleRowMessage();
    } else if (const QString refusal = bankChangeRefusal(out.returnValue); !refusal.isEmpty()) {
        out.message = refusal;
    } else {
        out.message = noValueMessage();
    }
    return out;
}

// ---- the managers -------------------------------------------------------------------

const QList<Criterion> &moneyMovementCriteria()
{
    // Each entry ties one input of the search window, or a from/to pair, to a column; the second
    // name is empty for a single value. The columns must be among those the select in
    // moneyMovementsSource yields: Logariasmos_category_id, for one, comes from the joined account
    // and not from the movement.
    static const QList<Criterion> c{
        {"var_logariasmos_id", "", Shape::Equals, "LogariasmosTransaction_Logariasmos_ID"},
        {"var_transaction_id", "", Shape::Equals, "LogariasmosTransaction_Transaction_ID"},
        {"TransactionDate1", "TransactionDate2", Shape::Days, "LogariasmosTransaction_Date"},
        {"RealDate1", "RealDate2", Shape::Days, "LogariasmosTransaction_RealDate"},
        {"TotalValue1", "TotalValue2", Shape::Range, "LogariasmosTransaction_TotalValue"},
        {"Category", "", Shape::Equals, "Logariasmos_category_id"},
        {"storage", "", Shape::Equals, "LogariasmosTransaction_ShopStorage_id"},
    };
    return c;
}

// Builds the filter text and puts its values into `binds` along the way, so text and map belong
// together and must both go to moneyMovementsSource. The company comes first and does not depend
// on what the user typed.
QString moneyMovementsCondition(const Dialect &d, const criteria::Values &values, const Session &session, QVariantMap &binds)
{
    criteria::ConditionBuilder b(d, binds, QStringLiteral("mm"));
    b.add(QStringLiteral("Logariasmos_Company_ID = ") + b.bind(session.Company_ID));
    b.add(moneyMovementCriteria(), values);
    // A movement is visible by the shop of its account, not by the shop of its storage.
    b.visibleShops(QStringLiteral("Logariasmos_Shop_id"), session.User_Shops2See_Ids);
    // Hides the kinds listed for the user in SecurityTransactions. If user 7 has a row there for
    // kind 12, movements of kind 12 drop out of that user's list; a user without rows keeps all
    // kinds, and a movement without a kind stays too. The inner select names the outer row as
    // LogariasmoiTransactions, which works only because sourceOf gives the joined select that
    // alias.
    b.add(QStringLiteral("NOT EXISTS (SELECT 1 FROM SecurityTransactions bt WHERE bt.SecurityTransaction_User_id = %1"
                         " AND bt.SecurityTransaction_Transaction_id = LogariasmoiTransactions.LogariasmosTransaction_Transaction_ID)")
              .arg(b.bind(session.User_ID)));
    return b.sql();
}

ServerModeSource moneyMovementsSource(const QString &condition, const QVariantMap &binds)
{
    using T = ColumnType;
    // Columns with an empty caption are ids carried along with the row; moneyMovementShownColumns
    // leaves them out.
    static const QList<Col> cols{
        {"LogariasmosTransaction_id", "", T::Integer},
        {"LogariasmosTransaction_Date", "Ημερομηνία", T::Date},
        {"transaction_description", "Κίνηση", T::Text},
        {"storage_title", "Αποθ.Χώρος", T::Text},
        {"LogariasmosCategory_title", "Κατηγορία", T::Text},
        {"Logariasmos_code", "Κωδικός", T::Text},
        {"Logariasmos_title", "Τίτλος", T::Text},
        {"LogariasmosTransaction_TotalValue", "Συνολική Αξία", T::Money},
        {"LogariasmosTransaction_info", "Παρατηρήσεις", T::Text},
        {"LogariasmosTransaction_RealDate", "Πραγμ.Ημ/νία", T::DateTime},
        {"Security_User_username", "Χρήστης", T::Text},
        {"Logariasmos_description", "Περιγραφή", T::Text},
        {"LogariasmosBank_Description", "Τραπεζικός Λογαριασμός", T::Text},
        {"LogariasmosTransaction_Transaction_ID", "", T::Integer},
        {"LogariasmosTransaction_Logariasmos_ID", "", T::Integer},
        {"LogariasmosTransaction_ShopStorage_id", "", T::Integer},
        {"LogariasmosTransaction_LogariasmosBankTransaction_id", "", T::Integer},
    };
    // The select yields more than the grid's columns: the account's company, shop and category are
    // there because the condition is applied outside the parentheses and can see only what the
    // select returns. Dropping one of them breaks moneyMovementsCondition. The left joins keep a
    // movement in the list when its kind, storage, user or bank account is missing.
    return sourceOf(QStringLiteral("LogariasmoiTransactions"), QStringLiteral("LogariasmosTransaction_id"),
                    QStringLiteral("(SELECT t.*, k.transaction_code, k.transaction_description, l.Logariasmos_code, l.Logariasmos_title,"
                                   " l.Logariasmos_description, l.Logariasmos_category_id, l.Logariasmos_Shop_id, l.Logariasmos_Company_ID,"
                                   " c.LogariasmosCategory_title, st.storage_title, u.Security_User_username, b.LogariasmosBank_Description"
                                   " FROM LogariasmoiTransactions t"
                                   " LEFT JOIN Transactions k ON k.transaction_id = t.LogariasmosTransaction_Transaction_ID"
                                   " LEFT JOIN Logariasmoi l ON l.Logariasmos_id = t.LogariasmosTransaction_Logariasmos_ID"
                                   " LEFT JOIN LogariasmoiCategories c ON c.LogariasmosCategory_id = l.Logariasmos_category_id"
                                   " LEFT JOIN ShopsStorages st ON st.storage_ID = t.LogariasmosTransaction_ShopStorage_id"
                                   " LEFT JOIN Security_Users u ON u.Security_User_id = t.LogariasmosTransaction_User_id"
                                   " LEFT JOIN LogariasmoiBanks b ON b.LogariasmosBank_id = t.LogariasmosTransaction_LogariasmosBank_id)"),
                    cols, condition, binds);
}

// The names must match fields of moneyMovementsSource. LogariasmosBank_Description has a caption
// there but is left out of this set.
QStringList moneyMovementShownColumns()
{
    return {QStringLiteral("LogariasmosTransaction_Date"), QStringLiteral("transaction_description"), QStringLiteral("storage_title"),
            QStringLiteral("LogariasmosCategory_title"),   QStringLiteral("Logariasmos_code"),        QStringLiteral("Logariasmos_title"),
            QStringLiteral("LogariasmosTransaction_TotalValue"), QStringLiteral("LogariasmosTransaction_info"),
            QStringLiteral("LogariasmosTransaction_RealDate"), QStringLiteral("Security_User_username"), QStringLiteral("Logariasmos_description")};
}

const QList<Criterion> &bankMovementCriteria()
{
    // LogariasmosBank_Bank_id belongs to the bank account, so the search by bank works only
    // through the join in bankMovementsSource.
    static const QList<Criterion> c{
        {"var_logariasmos_id", "", Shape::Equals, "LogariasmosBankTransaction_LogariasmosBank_id"},
        {"bankName_edit", "", Shape::Equals, "LogariasmosBank_Bank_id"},
        {"TransactionDate1", "TransactionDate2", Shape::Days, "LogariasmosBankTransaction_Date"},
        {"RealDate1", "RealDate2", Shape::Days, "LogariasmosBankTransaction_RealDate"},
        {"TotalValue1", "TotalValue2", Shape::Range, "LogariasmosBankTransaction_value"},
        {"storage", "", Shape::Equals, "LogariasmosBankTransaction_Storage_id"},
    };
    return c;
}

// Here the company stands on the movement itself, while the visible shops are matched against the
// shop of the movement's storage, since a bank movement has no money account to take a shop from.
// As with the money movements, `binds` must travel with the returned text.
QString bankMovementsCondition(const Dialect &d, const criteria::Values &values, const Session &session, QVariantMap &binds)
{
    criteria::ConditionBuilder b(d, binds, QStringLiteral("bm"));
    b.add(QStringLiteral("LogariasmosBankTransaction_company_id = ") + b.bind(session.Company_ID));
    b.add(bankMovementCriteria(), values);
    b.visibleShops(QStringLiteral("storage_shop_id"), session.User_Shops2See_Ids);
    return b.sql();
}

ServerModeSource bankMovementsSource(const QString &condition, const QVariantMap &binds)
{
    using T = ColumnType;
    static const QList<Col> cols{
        {"LogariasmosBankTransaction_id", "", T::Integer},
        {"LogariasmosBank_Code", "Κωδικός Τραπ Λογαρισμού", T::Text},
        {"bank_title", "Τράπεζα", T::Text},
        {"LogariasmosBankTransaction_RealDate", "Πραγμ. Ημερομ.", T::DateTime},
        {"LogariasmosBankTransaction_Date", "Ημερομηνία", T::Date},
        {"LogariasmosBankTransaction_Time", "Ώρα", T::Text},
        {"storage_title", "Αποθήκη", T::Text},
        {"LogariasmosBankTransaction_value", "Ποσό", T::Money},
        {"LogariasmosBank_IBAN", "ΙΒΑΝ", T::Text},
        {"LogariasmosBank_Dikaiouxos", "Δικαιούχος", T::Text},
        {"LogariasmosBank_Number", "Αριθμός Λογαριασμού", T::Text},
        {"LogariasmosBank_Description", "Περιγραφή Λογαριασμού", T::Text},
        {"LogariasmosBankTransaction_Comment", "Σχόλιο", T::Text},
        {"CreatedFrom", "Δημιουργήθηκε από", T::Text},
        {"LogariasmosBankTransaction_LogariasmosBank_id", "", T::Integer},
        {"LogariasmosBankTransaction_Storage_id", "", T::Integer},
        {"LogariasmosBankTransaction_Logariasmo2Transfer", "", T::Integer},
    };
    // CreatedFrom joins the kind and the voucher number of the customer movement behind the row:
    // kind "Receipt" and number "15" give "Receipt - 15". Without such a movement it is empty. The
    // COALESCE calls are needed because a null joined with || makes the whole text null; with the
    // kind missing the result is " - 15". storage_shop_id is selected for the condition alone.
    return sourceOf(QStringLiteral("LogariasmoiBanksTransactions"), QStringLiteral("LogariasmosBankTransaction_id"),
                    QStringLiteral("(SELECT t.*, a.LogariasmosBank_Code, a.LogariasmosBank_Bank_id, a.LogariasmosBank_IBAN, a.LogariasmosBank_Dikaiouxos,"
                                   " a.LogariasmosBank_Number, a.LogariasmosBank_Description, k.bank_title, st.storage_title, st.storage_shop_id,"
                                   " CASE WHEN ct.CustomerTransaction_id IS NULL THEN '' ELSE COALESCE(x.transaction_description, '') || ' - '"
                                   " || COALESCE(ct.CustomerTransaction_VoucherNumber, '') END AS CreatedFrom"
                                   " FROM LogariasmoiBanksTransactions t"
                                   " LEFT JOIN LogariasmoiBanks a ON a.LogariasmosBank_id = t.LogariasmosBankTransaction_LogariasmosBank_id"
                                   " LEFT JOIN Banks k ON k.bank_id = a.LogariasmosBank_Bank_id"
                                   " LEFT JOIN ShopsStorages st ON st.storage_ID = t.LogariasmosBankTransaction_Storage_id"
                                   " LEFT JOIN CustomersTransactions ct ON ct.CustomerTransaction_id = t.LogariasmosBankTransaction_CreatedFromCustomerTransaction_id"
                                   " LEFT JOIN Transactions x ON x.transaction_id = ct.CustomerTransaction_Transaction_ID)"),
                    cols, condition, binds);
}

// Exactly the columns that have a caption in bankMovementsSource, in the same order; a new
// captioned column has to be added in both places to be shown.
QStringList bankMovementShownColumns()
{
    return {QStringLiteral("LogariasmosBank_Code"),        QStringLiteral("bank_title"),
            QStringLiteral("LogariasmosBankTransaction_RealDate"), QStringLiteral("LogariasmosBankTransaction_Date"),
            QStringLiteral("LogariasmosBankTransaction_Time"), QStringLiteral("storage_title"),
            QStringLiteral("LogariasmosBankTransaction_value"), QStringLiteral("LogariasmosBank_IBAN"),
            QStringLiteral("LogariasmosBank_Dikaiouxos"),  QStringLiteral("LogariasmosBank_Number"),
            QStringLiteral("LogariasmosBank_Description"), QStringLiteral("LogariasmosBankTransaction_Comment"),
            QStringLiteral("CreatedFrom")};
}

const QList<Criterion> &moneyAccountSearchCriteria()
{
    static const QList<Criterion> c{
        {"code_edit", "", Shape::Text, "Logariasmos_code"},
        {"category", "", Shape::Equals, "Logariasmos_category_id"},
    };
    return c;
}

// Follows the pattern of the movement lists: the company first, then what was typed, then the
// shops the user may see, matched against the account's own shop.
QString moneyAccountSearchCondition(const Dialect &d, const criteria::Values &values, const Session &session, QVariantMap &binds)
{
    criteria::ConditionBuilder b(d, binds, QStringLiteral("ma"));
    b.add(QStringLiteral("Logariasmos_Company_ID = ") + b.bind(session.Company_ID));
    b.add(moneyAccountSearchCriteria(), values);
    b.visibleShops(QStringLiteral("Logariasmos_Shop_id"), session.User_Shops2See_Ids);
    return b.sql();
}

ServerModeSource moneyAccountSearchSource(const QString &condition, const QVariantMap &binds)
{
    using T = ColumnType;
    // The debit and credit totals and the last dates are read as stored on the account; nothing is
    // added up from its movements here. Being Money columns, the two totals get a sum under the
    // grid.
    static const QList<Col> cols{
        {"Logariasmos_id", "", T::Integer},
        {"shop_name", "Αποθήκη", T::Text},
        {"Logariasmos_code", "Κωδικός", T::Text},
        {"Logariasmos_title", "Όνομα", T::Text},
        {"Logariasmos_description", "Περιγραφή", T::Text},
        {"LogariasmosCategory_title", "Κατηγορία", T::Text},
        {"Logariasmos_dateOfLastPistwsh", "Ημερ. Τελευτ. Πίστωσης", T::Date},
        {"Logariasmos_dateOfLastXrewsh", "Ημερ. Τελευτ. Χρέωσης", T::Date},
        {"Logariasmos_Sum_Xrewsh", "Σύνολο Χρέωσης", T::Money},
        {"Logariasmos_Sum_Pistwsh", "Σύνολο Πίστωσης", T::Money},
    };
    // The shop's name stands under "Αποθήκη": an account belongs to a shop, not a storage.
    return sourceOf(QStringLiteral("Logariasmoi"), QStringLiteral("Logariasmos_id"),
                    QStringLiteral("(SELECT l.*, sh.shop_name, c.LogariasmosCategory_title FROM Logariasmoi l"
                                   " LEFT JOIN Shops sh ON sh.shop_id = l.Logariasmos_Shop_id"
                                   " LEFT JOIN LogariasmoiCategories c ON c.LogariasmosCategory_id = l.Logariasmos_category_id)"),
                    cols, condition, binds);
}

// Has a single criterion, so it is written in place instead of in a list. The accounts are limited
// by company only; no shop filter is applied.
QString bankAccountSearchCondition(const Dialect &d, const criteria::Values &values, const Session &session, QVariantMap &binds)
{
    criteria::ConditionBuilder b(d, binds, QStringLiteral("ba"));
    b.add(QStringLiteral("LogariasmosBank_Company_id = ") + b.bind(session.Company_ID));
    b.add(Criterion{"code_edit", "", Shape::Text, "LogariasmosBank_Code"}, values);
    return b.sql();
}

ServerModeSource bankAccountSearchSource(const QString &condition, const QVariantMap &binds)
{
    using T = ColumnType;
    static const QList<Col> cols{
        {"LogariasmosBank_id", "", T::Integer},
        {"bank_title", "Τράπεζα", T::Text},
        {"LogariasmosBank_IBAN", "IBAN", T::Text},
        {"LogariasmosBank_Code", "Κωδικός", T::Text},
        {"LogariasmosBank_Dikaiouxos", "Όνομα Δικαιούχου", T::Text},
        {"LogariasmosBank_Number", "Αρ. Λογαριασμού", T::Text},
        {"LogariasmosBank_Description", "Περιγραφή", T::Text},
        {"Poso", "Ποσό", T::Money},
        {"Account_code", "Λογαριασμός ΓΛ", T::Text},
        {"Account_Description", "Λογαριασμός ΓΛ Περιγραφή", T::Text},
    };
    // Poso adds up the account's bank movements with their stored signs: 100 and -30 give 70. It
    // is a select per account rather than a join, so each account stays one row however many
    // movements it has, and COALESCE turns the null sum of an account without movements into 0.
    return sourceOf(QStringLiteral("LogariasmoiBanks"), QStringLiteral("LogariasmosBank_id"),
                    QStringLiteral("(SELECT b.*, k.bank_title, a.Account_code, a.Account_Description,"
                                   " (SELECT COALESCE(SUM(m.LogariasmosBankTransaction_value), 0) FROM LogariasmoiBanksTransactions m"
                                   " WHERE m.LogariasmosBankTransaction_LogariasmosBank_id = b.LogariasmosBank_id) AS Poso"
                                   " FROM LogariasmoiBanks b LEFT JOIN Banks k ON k.bank_id = b.LogariasmosBank_Bank_id"
                                   " LEFT JOIN Accounts a ON a.Account_id = b.LogariasmosBank_Account_id)"),
                    cols, condition, binds);
}

// Prints the rows that `source` describes, so its condition and binds decide what appears, just as
// in the list. Returns null, with the reason from the template loader, when the template cannot be
// loaded. `which` must fit the source: the money variants read columns that the bank source lacks,
// and the reverse.
std::unique_ptr<report::ReportDocument> movementsPrint(Database &db, MovementsPrint which, const ServerModeSource &source, const QString &companyName,
                                                       QString *error)
{
    const bool bank = which == MovementsPrint::BankAnalytic || which == MovementsPrint::BankByNumber;
    const char *file = which == MovementsPrint::MoneyAnalytic   ? "money_movements_results.rtm"
                       : which == MovementsPrint::MoneyByCategory ? "money_movements_grouped.rtm"
                       : which == MovementsPrint::BankAnalytic    ? "bank_movements_results.rtm"
                                                                  : "bank_movements_grouped.rtm";
    // The grouped variants sort by category title or account number first, so that the rows of a
    // group stand together. The id comes last to give movements of the same day a fixed order.
    const QString order = which == MovementsPrint::MoneyAnalytic   ? QStringLiteral("LogariasmosTransaction_Date, LogariasmosTransaction_id")
                          : which == MovementsPrint::MoneyByCategory ? QStringLiteral("LogariasmosCategory_title, LogariasmosTransaction_Date, LogariasmosTransaction_id")
                          : which == MovementsPrint::BankAnalytic    ? QStringLiteral("LogariasmosBankTransaction_Date, LogariasmosBankTransaction_id")
                                                                     : QStringLiteral("LogariasmosBank_Number, LogariasmosBankTransaction_Date, LogariasmosBankTransaction_id");
    // This one list sets the select, the order of the values in each row and the first column
    // names of the report table, so a change here reaches all three. The names must also be what
    // the templates expect.
    const QStringList fields = bank ? QStringList{QStringLiteral("LogariasmosBankTransaction_Date"), QStringLiteral("LogariasmosBank_Number"),
                                                  QStringLiteral("LogariasmosBank_IBAN"), QStringLiteral("bank_title"),
                                                  QStringLiteral("LogariasmosBankTransaction_Comment"), QStringLiteral("LogariasmosBankTransaction_value")}
                                    : QStringList{QStringLiteral("LogariasmosTransaction_Date"), QStringLiteral("LogariasmosCategory_title"),
                                                  QStringLiteral("Logariasmos_title"), QStringLiteral("transaction_description"),
                                                  QStringLiteral("LogariasmosTransaction_info"), QStringLiteral("LogariasmosTransaction_TotalValue")};
    report::ReportTemplate tpl;
    // Loaded before the query, so a template that fails costs no reading of rows.
    if (!report::ReportTemplates::load(QString::fromLatin1(file), &tpl, error))
        return nullptr;
    // An empty condition becomes "1 = 1", because the WHERE is always written and needs something
    // after it. The column names come from the constant lists above, while the values of the
    // condition are passed as binds.
    QSqlQuery &q = db.exec(QStringLiteral("SELECT ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + source.fromItem()
                               + QStringLiteral(" WHERE ") + (source.condition.isEmpty() ? QStringLiteral("1 = 1") : source.condition)
                               + QStringLiteral(" ORDER BY ") + order,
                           Binds(source.binds));
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < fields.size(); ++i)
            row << q.value(i);
        // Title, company and row number are repeated on each row, in the order of the three names
        // added to the table below. The size is read before the row is appended, so the first row
        // gets number 1.
        row << (bank ? u8("Αναλυτική Κατάσταση Κινήσεων Τραπεζικών Λογαριασμών") : u8("Αναλυτική Κατάσταση Κινήσεων Λογαριασμών")) << companyName
            << int(rows.size()) + 1;
        rows << row;
    }
    q.finish();
    report::ReportData d;
    // The three added names must keep the order in which their values were appended to each row;
    // otherwise the titles and the number would land in each other's columns.
    d.main = report::ReportTable(fields + QStringList{QStringLiteral("Report_Title"), QStringLiteral("Company_Title"), QStringLiteral("RowNo")}, rows);
    report::ReportOptions options;
    options.documentName = u8("Εκτύπωση Κινήσεων");
    return std::make_unique<report::ReportDocument>(tpl, d, options);
}

// The result is filled by position, delete first and then store; offline, both are off whatever
// the rights are.
RowActions rowActions(bool securityDelete, bool securityStore, bool offline)
{
    return {securityDelete && !offline, securityStore && !offline};
}

// Goes through moneyMovement, so a movement whose account belongs to another company counts as not
// existing.
bool moneyMovementExists(Database &db, qint64 company, qint64 id) { return !moneyMovement(db, company, id).isEmpty(); }

// Asks for a constant instead of the row: the value is valid only when a movement with this id
// exists in the company.
bool bankMovementExists(Database &db, qint64 company, qint64 id)
{
    return db
        .scalar(QStringLiteral("SELECT 1 FROM LogariasmoiBanksTransactions WHERE LogariasmosBankTransaction_id = :id AND LogariasmosBankTransaction_company_id = :c"),
                {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}})
        .isValid();
}

// Tells why a bank movement that belongs to another movement cannot be edited on its own, and
// where to change it. Other codes give an empty text, which storeBankMovement reads as "not an
// owner code".
QString bankChangeRefusal(int owner)
{
    switch (owner) {
    case BankMovementOfMoneyMovement:
        return u8("Η επεξεργασία δεν είναι εφικτή γιατί συνδέεται με Κίνηση Λογαριασμού. Για τροποποιήσεις απευθυνθείτε στην Κίνηση Λογαριασμού.");
    case BankMovementOfPartyMovement:
        return u8("Η επεξεργασία δεν είναι εφικτή γιατί συνδέεται με Κίνηση Πελατών/Προμηθευτών. Για τροποποιήσεις απευθυνθείτε στην Κίνηση "
                  "Πελατών/Προμηθευτών.");
    case BankMovementReceivingSide:
        return u8("Η επεξεργασία δεν είναι εφικτή γιατί συνδέεται με Κίνηση Τραπεζικού Λογαριασμού. Για τροποποιήσεις απευθυνθείτε στην "
                  "αντίστοιχη Κίνηση Τραπεζικού Λογαριασμού.");
    }
    return {};
}

// Empty for 1 alone. Unlike bankChangeRefusal, an unknown code gets a general text, so a failed
// delete is never silent.
QString bankDeleteRefusal(int outcome)
{
    switch (outcome) {
    case 1:
        return {};
    case BankMovementNoRight:
        return u8("Δεν έχετε δικαίωμα διαγραφής κινήσεων.");
    case BankMovementMissing:
        return staleRowMessage();
    case BankMovementOfMoneyMovement:
        return u8("Η διαγραφή δεν πραγματοποιήθηκε γιατί συνδέεται με Κίνηση Λογαριασμού. Για τροποποιήσεις απευθυνθείτε στην Κίνηση Λογαριασμού.");
    case BankMovementOfPartyMovement:
        return u8("Η διαγραφή δεν πραγματοποιήθηκε γιατί συνδέεται με Κίνηση Πελατών/Προμηθευτών. Για τροποποιήσεις απευθυνθείτε στην Κίνηση "
                  "Πελατών/Προμηθευτών.");
    case BankMovementReceivingSide:
        return u8("Η διαγραφή δεν πραγματοποιήθηκε γιατί συνδέεται με Κίνηση Τραπεζικού Λογαριασμού. Για τροποποιήσεις απευθυνθείτε στην "
                  "αντίστοιχη Κίνηση Τραπεζικού Λογαριασμού.");
    }
    return u8("Η διαγραφή δεν ολοκληρώθηκε.");
}

QString deleteQuestion() { return u8("Η επιλεγμένη κίνηση πρόκειται να διαγραφεί. Συνέχεια ;"); }
QString staleRowMessage() { return u8("H λίστα θα ανανεωθεί, επαναλάβατε την ενέργεια μετά την ανανέωση."); }
QString noRowsMessage() { return u8("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"); }
QString deletedMessage() { return u8("Η διαγραφή ολοκληρώθηκε."); }

// The result says whether the delete was attempted, not whether it succeeded: false when there is
// no id, the user declined or the date was refused, true after the procedure was called, even if
// it failed. `confirm` and `tell` are called without a test, so the caller must set both. A
// successful delete shows no message.
bool deleteMoneyMovement(Database &db, const Session &session, const ManagedRow &row, const ManagerDialogs &dialogs)
{
    if (row.id <= 0 || !dialogs.confirm(deleteQuestion()))
        return false;
    DateLockDialogs lock = dialogs.dateLock;
    if (!lock.tell)
        lock.tell = dialogs.tell;
    // Checks the movement's own date, not today's, so a movement in a locked period is held back;
    // today stands in only when the row has no valid date.
    if (!CheckPostingDate(db, session, QDateTime(row.date.isValid() ? row.date : QDate::currentDate(), QTime(0, 0)), false, PostingAction::Delete, lock))
        return false;
    // Logged before the call, so an attempt that is refused or fails leaves its trace too.
    WriteLog(db, int(session.User_ID), QStringLiteral("Delete LogariasmoiTransactions=%1 Storage=%2").arg(row.id).arg(row.storageId));
    int rv = 0;
    QString error;
    try {
        rv = proc::DeleteLogariasmoTransaction(db, {.User_id = session.User_ID, .LogariasmosTransaction_id = row.id}).returnValue;
    } catch (const DbError &e) {
        error = e.message();
    }
    // After an exception `rv` is still 0, which is also the code for a missing right, so the error
    // text has to be tested first.
    if (rv != 1)
        dialogs.tell(!error.isEmpty()                 ? error
                     : rv == MoneyMovementMissing     ? staleRowMessage()
                     : rv == 0                        ? u8("Δεν έχετε δικαίωμα διαγραφής κινήσεων.")
                                                      : u8("Η διαγραφή δεν ολοκληρώθηκε."));
    return true;
}

// As with the money movements, true means attempted and false that there was no id or the user
// declined. No posting date is checked in between, and success is announced here. A movement owned
// by another one is refused by the procedure's code, which bankDeleteRefusal puts into words.
bool deleteBankMovement(Database &db, const Session &session, const ManagedRow &row, const ManagerDialogs &dialogs)
{
    if (row.id <= 0 || !dialogs.confirm(deleteQuestion()))
        return false;
    WriteLog(db, int(session.User_ID), QStringLiteral("Delete LogariasmoiBanksTransactions=%1 Storage=%2").arg(row.id).arg(row.storageId));
    int rv = 0;
    try {
        rv = proc::Delete_LogariasmoiBanksTransactions(db, {.User_id = session.User_ID, .LogariasmosBankTransaction_id = row.id}).returnValue;
    } catch (const DbError &e) {
        // Returns at once, because `rv` is still 0 and would add a second message that does not
        // fit the error.
        dialogs.tell(e.message());
        return true;
    }
    dialogs.tell(rv == 1 ? deletedMessage() : bankDeleteRefusal(rv));
    return true;
}

} // namespace kovira::finance
