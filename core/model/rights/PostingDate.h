#pragma once

#include "core/model/rights/DateLock.h"

#include <QDateTime>

namespace kovira {

enum class PostingAction { Store, Delete };

// "Η Καταχώρηση δεν θα εκτελεστεί." / "Η Διαγραφή δεν θα εκτελεστεί."
QString postingActionText(PostingAction action);
// The refusal of a date in a year whose stock is closed.
QString lockedStockYearMessage();

// The guard of a movement entered or deleted outside documents, before anything is
// written: the closed stock year first (when checkFiscalYear; no code passes it), then the
// company's change-lock date with its administrator code. Every code typed, right or wrong
// (a cancelled prompt counts as wrong), is written to the action log with the user, the
// movement's date and the action. True when the operation may go on.
bool CheckPostingDate(Database &db, const Session &session, const QDateTime &date, bool checkFiscalYear, PostingAction action,
                      const DateLockDialogs &dialogs);

} // namespace kovira
