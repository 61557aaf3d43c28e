#pragma once

// The upload of work stored offline: each local document and stand-alone movement posted
// online through one procedure in one transaction, keyed by this copy's id and the local
// static id, so a repeated upload (after a crash or a dropped connection) finds the first
// one and posts nothing. The local mark is cleared after the online commit.

#include "core/types/Money.h"
#include "database/Database.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace kovira::exchange {

struct UploadRow {
    qint64 localId = 0;
    QString number;   // documents: code short name "-" number; movements: the number
    QString name;     // the customer, or the movement kind's description
    QString code;     // documents: the customer code; movements: the kind's code
    Money net, vat, total;
    QVariant date;
    QDateTime started, ended;
    QString result;   // "" before the run, "Done" or the error
};

class OfflineUpload {
public:
    // `user`: the online user the upload acts for.
    OfflineUpload(Database &online, Database &local, qint64 user);

    // This local copy's id, made on first use; renewed by a clean refresh, which may hand
    // out local ids again.
    static QString workstation(Database &local);
    static void renewWorkstation(Database &local);

    QList<UploadRow> pendingVouchers();
    QList<UploadRow> pendingTransactions();

    // One row: true with "Done", or false with the error in row.result.
    bool uploadVoucher(UploadRow &row);
    bool uploadTransaction(UploadRow &row);

    // Every row in turn (progress(index) before and after each); the upload marks of the
    // file then follow what is still pending. Returns the number of rows that failed.
    int runVouchers(QList<UploadRow> &rows, const QString &iniPath, const std::function<void(int)> &progress = {});
    int runTransactions(QList<UploadRow> &rows, const QString &iniPath, const std::function<void(int)> &progress = {});

    // A mark of the file goes back to "0" when nothing of its kind is pending locally.
    static void settleFlags(Database &local, const QString &iniPath);
    static qint64 pendingVoucherCount(Database &local);
    static qint64 pendingTransactionCount(Database &local);

private:
    int runRows(QList<UploadRow> &rows, const QString &iniPath, const std::function<void(int)> &progress, bool (OfflineUpload::*one)(UploadRow &));

    Database &m_online;
    Database &m_local;
    qint64 m_user;
    QString m_workstation;
};

} // namespace kovira::exchange
