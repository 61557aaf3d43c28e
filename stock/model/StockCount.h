#pragma once

// The stock-count check without widgets: the preparation with its filters, counting by
// scan, typed quantity and a user's barcode list, the quantity check, the restriction to
// chosen products and the correction that leaves the counted quantities in the storage.
#include "core/model/rights/DateLock.h"
#include "database/Procedure.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kovira {
class Database;
class Session;
class Sound;
} // namespace kovira

namespace kovira::stock {

struct CountFilters {
    qint64 storageId = 0; // 0: none chosen
    QList<qint64> categories; // empty: every category
    qint64 supplierId = 0, manufacturerId = 0, manufacturerTypeId = 0;
    bool notZeroOnly = false; // "ποσότητα <> 0"
};

struct CountOutcome {
    int rows = -1;   // rows of the count; -1 when nothing ran
    QString message; // to tell; empty for none
};

// One grid row's identity and what the correction needs of it.
struct CountRow {
    qint64 productId = 0;
    QString code;
};

struct CorrectionOutcome {
    bool ran = false;   // false: refused before any row was posted
    int posted = 0;     // rows marked 1 by this run
    int failed = 0;     // rows marked −1 by this run
    int problemRows = 0; // rows of the count at −1 after the run, earlier runs' included
    QStringList failedCodes; // the codes of those rows
    QString message;    // the refusal, or the closing text
};

class StockCount {
public:
    StockCount(Database &db, const Session &session);

    Sound *sound = nullptr; // null: Sound::system()

    // The storages of the company in the user's report shops (id, title).
    QList<QPair<qint64, QString>> storages() const;
    // The user's default storage when it is one of `storages`, else 0.
    qint64 preselectedStorage() const;
    // The company's users with barcode rows: id and "name (rows)".
    QList<QPair<qint64, QString>> barcodeUsers() const;

    // A new count ("ΝΑΙ"): a missing storage is told before anything is deleted.
    CountOutcome prepare(const CountFilters &filters);
    // The count the user holds for the storage ("ΟΧΙ").
    CountOutcome reload(qint64 storageId);
    // The grid's rows of the user for the storage; after a check, ordered by the outcome.
    QSqlQuery &rows(qint64 storageId, bool byCheck);
    // One grid row (the scan repaints it alone); empty when not in the count.
    ResultSet row(qint64 productId, qint64 storageId);
    static QString gridSql();

    // One counted piece of a scanned product; 0 counted (short high beep), 1 not in the
    // count (long low beep and its message through `tell`).
    int scan(qint64 productId, qint64 storageId, const std::function<void(const QString &)> &tell);
    // A typed counted quantity; false when the text is not a number.
    bool setQuantity(qint64 productId, qint64 storageId, const QString &text);
    // A user's unused barcode rows into the count; the message to show.
    QString addBarcodes(qint64 barcodesUserId, qint64 storageId, bool gridOpen);
    // Keeps only the given products in the user's count (every storage); nothing for none.
    int restrictTo(const QList<qint64> &productIds);
    void check();

    // The correction at `date`: the posting-date guard once, the retail customer and the two
    // movement kinds, then every row in `order` in its own transaction. `progress` gets
    // the index and the number of rows before each row.
    CorrectionOutcome correct(qint64 storageId, const QDate &date, const QList<qint64> &order, const DateLockDialogs &dialogs,
                              const std::function<void(int, int)> &progress = {});

    static QString noStorageMessage();
    static QString noRowsMessage();
    static QString notInCountMessage();
    static QString barcodesAddedMessage();
    static QString barcodesNeedMessage();
    static QString noOpenCountMessage();

private:
    qint64 kindByParameter(const QString &parameter) const;
    Sound &snd() const;

    Database &m_db;
    const Session &m_session;
};

} // namespace kovira::stock
