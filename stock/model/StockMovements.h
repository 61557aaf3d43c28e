#pragma once

// The stock movements manager without its widgets: its criteria as data on the condition
// builder (one bound condition over StoragesTransactions that the server-mode grid pages),
// the enabled actions of a row, and the delete of the selected movements with its checks in
// order.

#include "core/model/criteria/Conditions.h"
#include "core/model/grid/ServerModeModel.h"
#include "core/model/rights/DateLock.h"
#include "database/Procedure.h"
#include "reports/model/ReportDocument.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace kovira {
class Database;
class Dialect;
class Session;
} // namespace kovira

namespace kovira::stock {

// The window's name in the rights tables.
QString movementsRightsForm();

// The criteria over the movement's own columns, by the window's control names:
// var_product_id, var_transaction_id, var_customer_id (ids), TransactionDate1/2,
// RealDate1/2 (days), Quantity1/2, Value1/2, TotalValue1/2 (amounts), storage (id).
const QList<criteria::Criterion> &movementCriteria();
// The criteria over the movement's product: Category, manufacturer, manufacturerType (ids)
// and, in the optical edition, ModelSkeletos_edit, ColorSkeletos_edit, ModelHliou_edit,
// ColorHliou_edit (LIKE patterns with the user's wildcards).
QList<criteria::Criterion> movementProductCriteria(int programId);

struct MovementSearch {
    criteria::Values values;
    int origin = -1;     // trans_type: -1 nothing chosen, 0 "Παραστατικό", 1 "Εγγραφή"
    QString storageList; // the ids of the window's storage list
    int programId = 1;
};

// The filled conditions, joined with AND, over StoragesTransactions: the company, the
// criteria, the storage chosen or else the storage list (an empty list keeps nothing), and
// never a movement code barred for the user.
QString movementsCondition(const Dialect &dialect, const MovementSearch &search, qint64 company, qint64 userId, QVariantMap &binds);

// The result grid's source: the movements by id, `Type` computed beside them; the titles
// (product, movement code, party, document, storage …) read for each page by its keys.
ServerModeSource movementsSource(const Dialect &dialect, const QString &condition, const QVariantMap &binds);
// The found movements as the per-product print lists them, by date and id: the whole result,
// not the grid's pages.
ResultSet movementsPrintRows(Database &db, const QString &condition, const QVariantMap &binds);
// "Αναλυτική Κατάσταση Κινήσεων" over those rows; null (and *error) without its layout.
std::unique_ptr<report::ReportDocument> movementsReport(const ResultSet &rows, const QString &companyName, QString *error = nullptr);
// The columns shown at first, in order; the rest wait in the column chooser.
QStringList movementShownColumns();
// The columns neither shown nor offered (the keys).
QStringList movementWithdrawnColumns();

// "Διαγραφή Κίνησης" and "Επεξεργασία Κίνησης" of a row: the Delete and Store rights, never
// offline, never on a movement made by a document.
struct MovementActions {
    bool remove = false, edit = false;
};
MovementActions movementActions(bool securityDelete, bool securityStore, bool offline, qint64 voucherId);

// One selected row as the delete reads it.
struct SelectedMovement {
    qint64 id = 0;
    qint64 voucherId = 0;
    qint64 storageId = 0;
    QDate date;
};
// The rows of the grid's model, by their column names.
SelectedMovement selectedMovementFrom(const QVariantMap &record);

struct DeleteDialogs {
    std::function<bool(const QString &question)> confirm;
    std::function<void(const QString &text)> tell;
    DateLockDialogs dateLock;
};

struct DeleteOutcome {
    bool asked = false;     // the question was answered yes
    bool completed = false; // every row handled: the window searches again
    int deleted = 0;
};

// The delete of the selected rows in selection order: one question; a movement made by a
// document passed over; per movement the posting-date guard (the closed year and the
// company's lock, the delete wording), the log line, the procedure. A refused guard or a
// failed delete stops there: the movements deleted before stay deleted, the rest stay.
DeleteOutcome deleteMovements(Database &db, const Session &session, const QList<SelectedMovement> &rows, const DeleteDialogs &dialogs);

// Whether the movement is still there (the stale-row check).
bool movementExists(Database &db, qint64 company, qint64 id);

QString deleteOneQuestion();
QString deleteManyQuestion();
QString deleteFailedMessage();
QString staleRowMessage();
QString noRowsMessage();

} // namespace kovira::stock
