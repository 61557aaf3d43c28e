#pragma once

// Gift certificates: the mass issue, the edits of the certificates window, the state
// changes and the delete over a list of selected ids, and the deletes of the publishers'
// and states' lists. The certificate tables are shared by all companies.
#include "database/ProcedureDecl.h"

#include <QString>

namespace kovira::giftcerts {

// The window's name in the rights tables: "New" issues, "Store" edits and changes states,
// "Delete" deletes.
QString rightsForm();

// States the system relies on.
constexpr int kOpen = 1;
constexpr int kRedeemed = 2;
constexpr int kCancelled = 3;

// Return values of the procedures below.
constexpr int kIncomplete = -1; // a field missing or zero, a bad list, a value not above 0
constexpr int kNoRight = -2;
constexpr int kFixedState = -3;
constexpr int kInUse = -4;
constexpr int kIsRedeemed = -5; // a redeemed certificate keeps what its payment booked

// Consecutive draws that all hit taken codes before the issue gives up: far beyond any real
// collision run in a space of 80,982,001 codes, it only stops a broken source from spinning.
constexpr int kMaxDrawsPerCode = 100000;

} // namespace kovira::giftcerts

// Issues @Counter certificates of @Value in one transaction, in state 1, created today,
// each with a fresh code that no certificate carries (the unique index catches a taken one
// and the code is drawn again). 1 and @Created; kIncomplete (nothing written) when the
// count, the value, a date, the publisher or the title is missing; kNoRight.
KOVIRA_DECLARE_PROCEDURE(GiftsCertsCreate, Shared,
                         (User_id, required, Int, ActingUser),
                         (Counter, required, Int, None),
                         (Value, required, QString, None),
                         (StartDate, required, QDate, None),
                         (EndDate, required, QDate, None),
                         (GiftCertPublisher_id, required, Int, None),
                         (Title, required, QString, None),
                         (Created, out, Int, None, 0))

// The in-place edit of one certificate: value (above 0), title and dates. 1; 0 when the
// certificate is gone; kIncomplete for a value not above 0; kIsRedeemed; kNoRight.
KOVIRA_DECLARE_PROCEDURE(GiftCertUpdate, Shared,
                         (User_id, required, Int, ActingUser),
                         (GiftCert_id, required, Int, None),
                         (Value, required, QString, None),
                         (Title, in, QString, None, QString()),
                         (StartDate, in, QDate, None, QVariant()),
                         (EndDate, in, QDate, None, QVariant()))

// Sets @GiftCertStatus_id (1 or 3) on the listed certificates ("12,7,9") that are not
// redeemed; one log line. 1 and @Changed; kIncomplete for another state or a bad list;
// kNoRight.
KOVIRA_DECLARE_PROCEDURE(GiftsCertsSetStatus, Shared,
                         (User_id, required, Int, ActingUser),
                         (GiftCert_ids, required, QString, None),
                         (GiftCertStatus_id, required, Int, None),
                         (Changed, out, Int, None, 0))

// Deletes the listed certificates except those a customer movement or a document's
// payment names; one log line. 1, @Deleted and @Skipped; kIncomplete for a bad list;
// kNoRight.
KOVIRA_DECLARE_PROCEDURE(GiftsCertsDelete, Shared,
                         (User_id, required, Int, ActingUser),
                         (GiftCert_ids, required, QString, None),
                         (Deleted, out, Int, None, 0),
                         (Skipped, out, Int, None, 0))

// The lists' deletes: 1 deleted; kInUse while a certificate names the row; kFixedState for
// states 1 to 3.
KOVIRA_DECLARE_PROCEDURE(Delete_GiftCertPublisher, Shared,
                         (User_id, required, Int, ActingUser),
                         (GiftCertPublisher_id, required, Int, None))
KOVIRA_DECLARE_PROCEDURE(Delete_GiftCertStatus, Shared,
                         (User_id, required, Int, ActingUser),
                         (GiftCertStatus_id, required, Int, None))
