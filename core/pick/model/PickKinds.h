#pragma once

// The numbered kinds of the pick dialog, as data: which lookup procedure a kind runs,
// which grid view shows its rows, which field comes back, and which view's layout the
// user's layout file keeps. One dialog class serves all of them.

#include "core/model/grid/GridColumn.h"

#include <QList>
#include <QString>

namespace kovira {

struct PickKind {
    int kind = 0;
    QString procedure;     // the lookup procedure, called by name
    QString view;          // grid view ("tv_SelectCustomer"), also the layout section
    QString returnedField; // the field whose value the dialog returns (any case)
    bool keepsLayout = true; // the view's layout is restored and stored in the user's file
    QString title;          // what the "not available" message names
};

// Kinds 1 to 36; nullptr for any other number.
const PickKind *pickKind(int kind);
const QList<PickKind> &pickKinds();

// A kind of an add-on or a test fixture, numbered above 36 with a view of its own;
// kinds 1 to 36 cannot be replaced.
bool registerPickKind(const PickKind &kind, const QList<GridColumn> &columns);

// The columns of a grid view, in display order; empty for an unknown view.
QList<GridColumn> pickViewColumns(const QString &view);
QStringList pickViewNames();

// The messages of the pick protocol.
namespace PickText {
inline const QString NoRecords = QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια");
inline const QString NoDriveRecord = QStringLiteral(
    "Κάποιο αρχείο προς Συγχρονισμό στο Google Drive δεν αντιστοιχεί με κάποιο κωδικό Παραστατικού.\r\nΕπιδιορθώστε και ξαναπροσπαθήστε.");
inline const QString SystemError = QStringLiteral("Εντοπίστηκε σφάλμα συστήματος.\r\nΠαρακαλώ, προσπαθήστε ξανά.");
inline const QString TooManyRows = QStringLiteral(
    "Τα αποτελέσματα ξεπερνούν τα 100, εαν δεν εμφανίζεται η εγγραφή που επιθυμείτε, παρακαλώ αναζητήστε με σαφέστερα κριτήρια.");
// A kind whose lookup procedure this installation does not have yet.
QString notAvailable(const PickKind &kind);
} // namespace PickText

} // namespace kovira
