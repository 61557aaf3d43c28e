#pragma once

// The money and bank movement entries and their two managers without widgets: the checks
// of a store in their order, the stores, the managers' criteria on the condition builder,
// the row actions, the link refusals and the deletes with their messages.

#include "core/model/criteria/Conditions.h"
#include "core/model/grid/ServerModeModel.h"
#include "core/model/rights/DateLock.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace kovira {
class Database;
class Session;
namespace report {
class ReportDocument;
}
} // namespace kovira

namespace kovira::finance {

struct EntryDialogs {
    std::function<void(const QString &)> tell;
    DateLockDialogs dateLock;
};

struct EntryOutcome {
    int returnValue = 0; // the procedure's; 1 stored
    QString message;     // to show; empty for none
    bool close = false;  // stored: the window closes
};

// ---- money movement entry -----------------------------------------------------------

struct MoneyMovementInput {
    qint64 accountId = 0; // var_logariasmos_id; 0 none chosen
    qint64 kindId = 0;    // var_transaction_id
    QString kindCode;     // the kind box's text
    QDate date;
    qint64 storageId = 0;
    QString info;
    QString value;        // as typed
    qint64 bankAccountId = 0; // 0: none (NULL)
    qint64 editedId = 0;      // LogariasmosTransaction_id when Editing, else 0
};

enum class MoneyStep { None, DateGuard, Account, Value, Kind };

// An account as the window shows it (SelectLogariasmo, lower-cased columns); empty when not
// one of the company's.
QVariantMap moneyAccount(Database &db, const Session &session, qint64 id);
// A money-account kind (type 4) of the company: transaction_id, _code, _description.
QVariantMap moneyKind(Database &db, qint64 company, qint64 id);
// A stored movement with its kind's code and description (lower-cased); empty when gone.
QVariantMap moneyMovement(Database &db, qint64 company, qint64 id);
// Whether LogariasmoiTransactionStayOpen opens a fresh window after a store.
bool moneyEntryStaysOpen(Database &db, const Session &session);

// The posting-date guard (without the closed stock year), then the account, the value and
// the kind; the first that fails tells its message and returns its step.
MoneyStep checkMoneyMovement(Database &db, const Session &session, const MoneyMovementInput &in, const EntryDialogs &dialogs);
// One call: a change replaces the movement in the same transaction.
EntryOutcome storeMoneyMovement(Database &db, const Session &session, const MoneyMovementInput &in);

QString noAccountMessage();    // "Δεν έχετε επιλέξει λογαριασμό."
QString noValueMessage();      // "Δεν έχετε επιλέξει αξία κίνησης."
QString noKindMessage();       // "Δεν έχει επιλεγεί κωδικός κίνησης."
QString moneyStoredMessage();  // "Η δημιουργία της κίνησης ολοκληρώθηκε με επιτυχία."
QString moneyFailedMessage();  // "Παρουσιάστηκε σφάλμα κατα την καταχώρηση της κίνησης. …(#45)"

// ---- bank movement entry ------------------------------------------------------------

struct BankMovementInput {
    qint64 id = 0; // LogariasmosBankTransaction_id: 0 new
    qint64 accountId = 0;
    QDate date;
    QTime time;
    qint64 storageId = 0;
    qint64 transferId = 0; // 0: no transfer
    QString info;
    QString value; // as typed, signed
};

enum class BankStep { None, Account, Value, Storage, Date };

// The movement with TransferedBank_id (the receiving row's account for a paying side, else
// null), lower-cased; empty when it is not the company's.
QVariantMap bankMovement(Database &db, qint64 company, qint64 id);
BankStep checkBankMovement(const BankMovementInput &in, const std::function<void(const QString &)> &tell);
EntryOutcome storeBankMovement(Database &db, const Session &session, const BankMovementInput &in);

QString noBankAccountMessage(); // "Δεν έχετε επιλέξει Τραπεζικό Λογαριασμό."
QString noStorageMessage();     // "Δεν έχετε επιλέξει Αποθηκευτικό Χώρο."
QString noDateMessage();        // "Δεν έχετε επιλέξει Ημερομηνία."
QString bankStoredMessage();    // "Η καταχώρηση ολοκληρώθηκε επιτυχώς."

// ---- the managers -------------------------------------------------------------------

// Money movements: var_logariasmos_id, var_transaction_id, Category, storage (ids),
// TransactionDate1/2, RealDate1/2 (days), TotalValue1/2 (amounts).
const QList<criteria::Criterion> &moneyMovementCriteria();
// The company, the criteria, the accounts of the user's visible shops, never a kind barred
// for the user.
QString moneyMovementsCondition(const Dialect &dialect, const criteria::Values &values, const Session &session, QVariantMap &binds);
ServerModeSource moneyMovementsSource(const QString &condition, const QVariantMap &binds);
QStringList moneyMovementShownColumns();

// Bank movements: var_logariasmos_id, bankName_edit, storage (ids), TransactionDate1/2,
// RealDate1/2 (days), TotalValue1/2 (amounts).
const QList<criteria::Criterion> &bankMovementCriteria();
// The company, the criteria, the storages of the user's visible shops.
QString bankMovementsCondition(const Dialect &dialect, const criteria::Values &values, const Session &session, QVariantMap &binds);
ServerModeSource bankMovementsSource(const QString &condition, const QVariantMap &binds);
QStringList bankMovementShownColumns();

// ---- the account searches -----------------------------------------------------------

// Money accounts of the company in the user's visible shops: code_edit (code begins with
// the text), category (id); with the shop's name and the category's title.
const QList<criteria::Criterion> &moneyAccountSearchCriteria();
QString moneyAccountSearchCondition(const Dialect &dialect, const criteria::Values &values, const Session &session, QVariantMap &binds);
ServerModeSource moneyAccountSearchSource(const QString &condition, const QVariantMap &binds);
// Bank accounts of the company: code_edit (code begins with the text); with the bank, the
// ledger account and `Poso`, the balance of all its movements.
QString bankAccountSearchCondition(const Dialect &dialect, const criteria::Values &values, const Session &session, QVariantMap &binds);
ServerModeSource bankAccountSearchSource(const QString &condition, const QVariantMap &binds);

// ---- the managers' prints ------------------------------------------------------------

enum class MovementsPrint { MoneyAnalytic, MoneyByCategory, BankAnalytic, BankByNumber };
// The print over every row of a manager's search (its source), in the print's order, with
// the company's name; null (and *error) when its layout cannot be read.
std::unique_ptr<report::ReportDocument> movementsPrint(Database &db, MovementsPrint which, const ServerModeSource &source, const QString &companyName,
                                                       QString *error = nullptr);

// "Διαγραφή Κίνησης" and "Επεξεργασία Κίνησης": the Delete and Store rights, never offline.
struct RowActions {
    bool remove = false, edit = false;
};
RowActions rowActions(bool securityDelete, bool securityStore, bool offline);

// The stale-row check: whether the movement is still there.
bool moneyMovementExists(Database &db, qint64 company, qint64 id);
bool bankMovementExists(Database &db, qint64 company, qint64 id);

// The refusal of a change or a delete of a bank movement another movement owns (a
// BankMovementOutcome); empty for none.
QString bankChangeRefusal(int owner);
QString bankDeleteRefusal(int outcome);

struct ManagerDialogs {
    std::function<bool(const QString &question)> confirm;
    std::function<void(const QString &text)> tell;
    DateLockDialogs dateLock;
};

// The row as the delete reads it.
struct ManagedRow {
    qint64 id = 0;
    qint64 storageId = 0;
    QDate date;
};

// The question, the posting-date guard (delete wording, without the closed stock year),
// the log line, the procedure; a failure is told. True when the list is to be read again.
bool deleteMoneyMovement(Database &db, const Session &session, const ManagedRow &row, const ManagerDialogs &dialogs);
// The question, the log line, the procedure, then "Η διαγραφή ολοκληρώθηκε." or the
// refusal; true when it was asked (the list is read again after success and refusal).
bool deleteBankMovement(Database &db, const Session &session, const ManagedRow &row, const ManagerDialogs &dialogs);

QString deleteQuestion();  // "Η επιλεγμένη κίνηση πρόκειται να διαγραφεί. Συνέχεια ;"
QString staleRowMessage(); // "H λίστα θα ανανεωθεί, επαναλάβατε την ενέργεια μετά την ανανέωση."
QString noRowsMessage();   // "Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"
QString deletedMessage();  // "Η διαγραφή ολοκληρώθηκε."

} // namespace kovira::finance
