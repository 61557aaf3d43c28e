#pragma once

// The copies of a cheque the user prepares (BillsCopy, one row per new cheque, only the
// user's rows), and the run that creates them.
#include "core/types/Money.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace kovira {
class Database;
}

namespace kovira::finance {

struct BillCopyRow {
    qint64 id = 0; // 0: not posted yet
    QString number;
    qint64 stateId = 0, whereIsId = 0;
    QDate issue, expiry, payment;
    Money value;
    QString info;
    bool dirty = false;
};

class BillCopies {
public:
    BillCopies(Database &db, qint64 userId);

    void load();
    const QList<BillCopyRow> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    BillCopyRow &row(int r) { m_rows[r].dirty = true; return m_rows[r]; }
    int insert(); // "Νέα Καταχώρηση"
    void store(); // posts the pending rows, stamped with the user
    void deleteAll();
    Money sum() const;
    // "Εισαγωγή": the pending rows posted, then the copies of `billId` created; the count.
    int copy(qint64 billId);

    QList<QPair<qint64, QString>> states() const;
    QList<QPair<qint64, QString>> locations() const;

private:
    Database &m_db;
    qint64 m_user;
    QList<BillCopyRow> m_rows;
};

QString deleteAllCopiesQuestion(); // "Είστε σίγουρος για τη διαγραφή των εγγραφών ;"
QString copiesCreatedText(int count); // "Αριθμός αξιογράφων που δημιουργήθηκαν : " + count

} // namespace kovira::finance
