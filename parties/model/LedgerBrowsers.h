#pragma once

// The two ledger windows without their widgets: the movements browser (its filters as one
// bound query, the edit and delete rules of a row, the delete with its checks in order) and
// the party statement (the type list as ids, the edit rules of a row, the statement call).
#include "core/model/rights/DateLock.h"
#include "core/model/rights/Rights.h"
#include "core/types/Money.h"
#include "database/Database.h"
#include "database/Procedure.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace kovira {
class Session;
}

namespace kovira::parties {

// A date pair as the two boxes keep it: the from-date never after the to-date. After the
// from-date changed an earlier (or empty) to-date takes it; after the to-date changed a
// later from-date takes it.
void keepDatePair(QDate &from, QDate &to, bool fromChanged);

// ---- movements browser -------------------------------------------------------------

struct MovementFilters {
    QString code, name;   // code_edit, name_edit
    qint64 partyId = 0;   // var_Customer_ID: counts only with both boxes filled
    QString kindText;     // transaction_id's box
    qint64 kindId = 0;    // var_transaction_id: counts only with the box filled
    QDate date1, date2;   // transaction dates; null: empty
    QDate real1, real2;   // entry dates
    int origin = -1;      // -1 none, 0 "Παραστατικό", 1 "Εγγραφή"
    QString net1, net2, total1, total2; // as typed
    QVariant storage;     // null: any
};

struct BoundQuery {
    QString sql;
    Binds binds;
};

// The browser's query of one side for the session's user and company: every value bound,
// the visible shops as a bound id list, the kinds barred for the user left out. Amount
// bounds compare exactly as typed; a bound that does not read as a number is ignored.
BoundQuery movementsQuery(const Dialect &dialect, const MovementFilters &filters, int customerType, const Session &session);

// The columns of a browser row the menu and the delete read.
struct MovementRow {
    qint64 id = 0, voucherId = 0, customerId = 0, storageId = 0;
    int relatedStatus = 0; // the related document's state
    QDate date;
    bool offline = false;
};
MovementRow movementRowFrom(const QVariantMap &record); // column names in any case

struct MovementMenu {
    bool edit = false, remove = false;
};
// Edit and delete of a row: granted by the Store and Delete rights, never offline, never on
// a movement of a document or whose related document is in state 3.
MovementMenu movementMenu(const MovementRow &row, const FormRights &rights, bool offline);

struct DeleteDialogs {
    std::function<bool(const QString &)> confirm;
    std::function<void(const QString &)> tell;
    DateLockDialogs dateLock;
};

// The delete of the menu, its checks in order: the question, the fiscal year, the company's
// date lock, the log line, the procedure. True when it deleted (the browser searches again).
bool deleteMovement(Database &db, const Session &session, const MovementRow &row, const DeleteDialogs &dialogs);

QString deleteQuestion();
QString lockedYearMessage();
QString deleteFailedMessage();
QString noRowsMessage();

// ---- statement -------------------------------------------------------------------

// VoucherCodes_String from the ticked ids, in list order ("12,15 "; the last comma a blank).
QString voucherCodesString(const QList<qint64> &tickedIds);

// What the right-click menu of a statement row reads.
struct StatementRow {
    qint64 movementId = 0, voucherId = 0;
    QString voucherCode;
    bool voucherOffline = false, movementOffline = false;
};
StatementRow statementRowFrom(const QVariantMap &record);

struct StatementRules {
    QString editSales, editBuys;                 // EditSalesVouchers / EditBuysVouchers, Value1
    QString alwaysEditSales, alwaysEditBuys;     // their Value2: comma lists of type codes
    bool editCustomerMovements = false, editSupplierMovements = false;

    // The parameters and the two Store rights of the session's user.
    static StatementRules load(Database &db, const Session &session);
    // Whether "Επεξεργασία" is enabled on the row of a statement of `customerType`.
    bool canEdit(const StatementRow &row, int customerType, bool offline) const;
};

// The node of Security_Rights whose Store right allows editing the movements of the browser
// called `browserForm`: "form" replaced by "btn" in any case.
QString storeRightNode(const QString &browserForm);

// The statement of a party through Report_CustomerVouchers; null dates and an empty storage
// pass nothing.
ResultSet statement(Database &db, const Session &session, qint64 partyId, const QDate &from, const QDate &to, const QString &voucherCodes,
                    const QVariant &storage, bool analysis);

} // namespace kovira::parties
