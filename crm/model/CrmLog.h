#pragma once

// The CRM log of one customer, headless: his activities (newest first, with the categories'
// colours and the names shown), his contact persons, the starting values of a new activity,
// the stores and deletes through their procedures with the refusals in Greek, and the
// default-salesman lock the form and the search share.
#include "database/Procedure.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::crm {

namespace texts {
inline QString crmCaption() { return QStringLiteral(" CRM Module"); }
inline QString chooseCustomerForNew() { return QStringLiteral("Πρέπει να επιλέξτε πελάτη για να προχωρήσει η καταχώρηση."); }
inline QString chooseCustomerForReload() { return QStringLiteral("Πρέπει να επιλέξτε πελάτη για να προχωρήσει η ανανέωση."); }
inline QString deleteActivityQuestion() { return QStringLiteral("Είστε σίγουρος για τη διαγραφή της Επαφής ;"); }
inline QString nextBeforeDate() { return QStringLiteral("Η ημερομηνία της επόμενης επικοινωνίας είναι πριν από την ημερομηνία της επαφής. Δεν καταχωρήθηκε τίποτα."); }
inline QString foreignContact() { return QStringLiteral("Το πρόσωπο επαφής δεν ανήκει σε αυτόν τον πελάτη. Δεν καταχωρήθηκε τίποτα."); }
inline QString crmNotFound() { return QStringLiteral("Η εγγραφή δεν βρέθηκε· ίσως διαγράφηκε από άλλο χρήστη."); }
inline QString activityNoDate() { return QStringLiteral("Συμπληρώστε την ημερομηνία της επαφής."); }
inline QString contactInUse() { return QStringLiteral("Η επαφή δεν μπορεί να διαγραφεί: υπάρχουν καταχωρήσεις CRM που την αναφέρουν."); }
inline QString notAuthor() { return QStringLiteral("Μπορείτε να διαγράψετε ή να αλλάξετε μόνο τα δικά σας σχόλια."); }
inline QString emptyComment() { return QStringLiteral("Συμπληρώστε το κείμενο του σχολίου."); }
} // namespace texts

// The shared lists of the CRM as (id, title) by title: a category list 1 to 4, or 0 the ways
// of communication; a category's colours as (id, colour).
QList<QPair<QVariant, QString>> crmChoices(Database &db, int list);
QHash<qint64, int> crmColours(Database &db, int list);

// The Greek text of a CRM write's refusal code (CrmRefusal), empty for a success.
QString refusalText(int code);
// A CRM write's outcome: its positive return value, or 0 with the reason in *why (a
// refusal's text, or the database's own message for a company check or a value that does
// not fit).
qint64 writeOutcome(const std::function<ProcResult()> &call, QString *why);

// The user's default salesman, and whether UnlockCRMSalesman 0 keeps him to it.
struct SalesmanLock {
    qint64 salesman = 0;
    bool locked = false;
};
SalesmanLock salesmanLock(Database &db, const Session &session);

// An activity as the form edits it (ids 0 for none).
struct CrmActivity {
    qint64 id = 0;
    qint64 customerId = 0;
    QDate date;
    qint64 typeId = 0, contactId = 0, salesmanId = 0;
    qint64 cat[4] = {0, 0, 0, 0};
    QString info;
    QDate nextDate;
    qint64 nextTypeId = 0, nextContactId = 0;
    QString nextInfo;

    static CrmActivity fromRow(const QVariantMap &row);
};

struct CrmContact {
    qint64 id = 0;
    qint64 customerId = 0;
    QString name, position, phone1, phone2, insidePhone;
};

class CrmLog {
public:
    CrmLog(Database &db, const Session &session);

    // The customer's record (SelectCustomer), empty when not of the company.
    QVariantMap customer(qint64 customerId) const;
    // The customer's edited main data written through the card's store and its checks;
    // empty on success, else the Greek reason (nothing written).
    QString storeCustomer(qint64 customerId, const QVariantMap &loaded, const QVariantMap &changes) const;

    // The customer's activities, newest first (ties: the later entered first), each row
    // with the four categories' titles and colours, the ways', contacts' and salesman's names.
    ResultSet activities(qint64 customerId) const;
    ResultSet contacts(qint64 customerId) const;

    // A new activity: today, the categories of the latest activity, the default salesman.
    CrmActivity fresh(qint64 customerId, const QDate &today) const;

    // Stores; returns the id, or 0 with the Greek reason in *why (nothing written).
    qint64 store(const CrmActivity &a, QString *why = nullptr) const;
    qint64 store(const CrmContact &c, QString *why = nullptr) const;
    // Deletes; true when deleted, else the reason (empty when there was nothing to delete).
    bool removeActivity(qint64 id, QString *why = nullptr) const;
    bool removeContact(qint64 id, QString *why = nullptr) const;

private:
    Database &m_db;
    const Session &m_session;
};

} // namespace kovira::crm
