#pragma once

// The maker's news items, read from the news database over a connection of its own: which
// a user has not seen, marking them seen, and running an item's script against the main
// database. A script runs only when its signature verifies against the installation's
// public key, over the exact bytes that run (held in memory, never re-read from a file);
// its ExecutedNews row is written in the script's own transaction.

#include "database/Database.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace kovira::admin::news {

// The menu item whose grant allows running an item's script.
inline constexpr char RunRight[] = "News";

namespace text {
inline QString caption() { return QStringLiteral(" Νέα - Kovira Ulvar news services - "); }
inline QString connectionFailed()
{
    return QStringLiteral("Η σύνδεση με τον Vorlane NEWS Server δεν ολοκληρώθηκε,\rΠαρακαλώ ελέγξτε τις παραμέτρους και προσπαθήστε ξανά.");
}
inline QString runCaption() { return QStringLiteral(" Εκτέλεση εντολών επιλεγμένου ΝΕΟΥ"); }
inline QString runBig() { return QStringLiteral("Θα εκτελεστούν οι εντολές που περιγράφονται στο επιλεγμένο νέο."); }
inline QString runSmall() { return QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"); }
inline QString executedPrefix() { return QStringLiteral("EXECUTED - "); }
inline QString scriptError() { return QStringLiteral("ERROR_CONTACT_VORLANE"); }
inline QString notSigned()
{
    return QStringLiteral("Οι εντολές του νέου δεν εκτελέστηκαν: η ψηφιακή υπογραφή τους δεν επαληθεύτηκε.");
}
inline QString alreadyExecuted() { return QStringLiteral("Οι εντολές του νέου έχουν ήδη εκτελεστεί."); }
inline QString noRight() { return QStringLiteral("Δεν έχετε δικαίωμα για αυτή τη διαδικασία."); }
inline QString runFailed() { return QStringLiteral("Οι εντολές του νέου δεν εκτελέστηκαν."); }
inline QString obligatoryLeft() { return QStringLiteral("Υπάρχουν νέα τα οποία είναι απαραίτητο να εκτελεστούν για να συνεχίσετε."); }
inline QString markFirst()
{
    return QStringLiteral("Εαν έχετε φτάσει στην τελευταία ενημέρωση : Επιλέξτε \"Ενημερώθηκα\" και επειτα επιλέξτε \"Κλείσιμο\"\n"
                          "Αλλιώς με το δεξιά βελάκι πλοηγηθείτε στα νέα του Kovira Ulvar.");
}
inline QString seenAll() { return QStringLiteral("Ενημερώθηκα για όλα"); }
inline QString close() { return QStringLiteral("Κλείσιμο"); }
} // namespace text

// Creates the news database's table where it is missing.
void createNewsSchema(Database &news);

struct Item {
    qint64 id = 0;
    QDate date;
    QString text; // rich text
    bool obligatory = false;
    QString caption;      // New_btn_1_Caption
    QByteArray script;    // New_btn_1_Sql as UTF-8: the bytes signed and run
    QString secondAction; // New_btn_2_Action: shows the button even without a script
    QByteArray signature;
    bool executed = false; // ExecutedNews has its row

    bool hasAction() const { return !script.isEmpty() || !secondAction.trimmed().isEmpty(); }
    QString buttonCaption() const { return executed ? text::executedPrefix() + caption : caption; }
};

// What an item's signature covers: its id, a line break, and its script's bytes (a signed
// script cannot be moved to another item).
QByteArray signedBytes(qint64 id, const QByteArray &script);

// The user's last seen item (empty counts as 0).
qint64 lastSeen(Database &main, qint64 userId);

// The 20 newest items above lastSeen, newest first, and every obligatory item above it not
// yet executed, wherever it stands; the form shows the last row (the oldest) first.
QList<Item> loadItems(Database &news, Database &main, qint64 lastSeenId);
inline constexpr int ItemsShown = 20;

// Marks the item seen: the user's last seen id moves to it, but never past an obligatory
// item of `items` that is not executed. Returns the id stored.
qint64 markSeen(Database &main, qint64 userId, qint64 itemId, const QList<Item> &items);

// Whether the form may close: not while an obligatory item above the user's last seen id is
// not executed (executions read again, so another user's run counts), nor before the user
// marked the newest loaded item.
enum class CloseCheck { Close, ObligatoryLeft, MarkFirst };
CloseCheck closeCheck(Database &main, qint64 userId, QList<Item> &items);

struct RunOutcome {
    enum class Kind { Executed, NoRight, NotSigned, ScriptError, AlreadyExecuted, Failed };
    Kind kind = Kind::Failed;
    QString message;
    QString output;
};

// Runs the item's script: the right, then the signature over the exact bytes, then the run
// from memory with the ExecutedNews row in its transaction. A line starting "VORLANE_ERROR"
// (a row or a notice) undoes the run and records nothing.
RunOutcome runItem(Database &main, qint64 userId, const Item &item, const QByteArray &publicKeyPem, const QString &password = {});

// The output has a line that begins with "VORLANE_ERROR" (a server notice's severity aside).
bool reportsFailure(const QString &output);

} // namespace kovira::admin::news
