#pragma once

#include "database/ProcedureDecl.h"

#include <QList>
#include <QString>
#include <QStringList>

// The synchronisation of the main database's rows to the web shop. Each action reads the
// acting company's rows here (Kovira_Ecom_SourceRows) and writes them into one table of the
// shop, by the id of the row here; a run is opened and closed on the main database.

// Opens a run of @Action for the company: refused with SyncRunOpen while another run of the
// company is open (a run without its end), and, with @CheckQueue, with SyncQueueWaiting
// (the count in @Queued) while the connector's queue Quillmart_Import_Actions holds rows.
// Returns the run's id.
KOVIRA_DECLARE_PROCEDURE(Kovira_Ecom_RunOpen, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, required, Int, Company),
                         (Action, required, QString, None),
                         (CheckQueue, in, Int, None, 0),
                         (Queued, out, Int, None))
// Ends run @Run_id of the company. Returns 1, 0 when it was not open.
KOVIRA_DECLARE_PROCEDURE(Kovira_Ecom_RunClose, Company,
                         (User_id, required, Int, ActingUser),
                         (Run_id, required, Int, None))
// Ends every open run of the company, whatever started it. Returns how many.
KOVIRA_DECLARE_PROCEDURE(Kovira_Ecom_Unlock, Company,
                         (User_id, required, Int, ActingUser))
// The company's rows action @Action sends, in the order of its shop columns.
KOVIRA_DECLARE_PROCEDURE(Kovira_Ecom_SourceRows, Company,
                         (User_id, required, Int, ActingUser),
                         (Action, required, QString, None))

namespace kovira::eshop {

enum SyncRunCode {
    SyncRunOpen = -1,      // another run of the company has not ended
    SyncQueueWaiting = -2, // the connector's queue still holds actions
};

// One synchronisation action: where its rows come from (`source`, :c the company) and the
// shop table they go to. `keys` and `columns` name the shop's columns in the order of the
// source's select list; `updateOnly`: rows the shop lacks are not added.
struct SyncAction {
    QString procedure;
    QString source;
    QString table;
    QStringList keys;
    QStringList columns;
    bool updateOnly = false;
    bool checkQueue = false; // refused while the connector's queue holds actions
};

const QList<SyncAction> &syncActions();
// The rows waiting in a connector's queue table, -1 when the database has no such table
// (no queue is not an empty queue). The one guard of the own shop's and Magento's runs.
int queuedActions(Database &db, const QString &table);
const SyncAction *syncAction(const QString &procedure);

QString s(const char *text); // UTF-8 text

} // namespace kovira::eshop
