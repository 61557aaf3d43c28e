#pragma once

// The barcode list of a user without widgets: a scan resolved to one product of the
// company and stored as one row per piece, the result label, the user's lists, deleting
// one row or the user's own list; and the lookups of the barcode search dialog.
#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

class QSqlQuery;

namespace kovira {
class Database;
class Session;
class Sound;
} // namespace kovira

namespace kovira::docs {

struct BarcodeScanResult {
    int product = 0;  // > 0 the product, 0 none, -1 more than one; nothing typed leaves it 0
    QString label;    // the result label's text; empty when nothing was typed
    QString colour;   // "green", "red", "yellow"
    int stored = 0;   // rows stored
};

class BarcodeList {
public:
    enum Search { AllBarcodes = 0, MainBarcodeOnly = 1 };
    enum QuantityChoice { EveryScanOne = 0, AskQuantity = 1 };

    BarcodeList(Database &db, const Session &session);

    Sound *sound = nullptr; // null: Sound::system()
    // "Εισάγετε ποσότητα" / "ποσότητα = ": the typed text, nullopt when cancelled.
    std::function<std::optional<QString>()> askQuantity;

    // One scan: resolved by SelectProduct_idUsingBarcode, stored, labelled and sounded.
    // The quantity is asked again until it is a whole number; Cancel stores nothing.
    BarcodeScanResult scan(const QString &text, Search search, QuantityChoice choice);

    int count() const;
    // The user's most recent `records` rows, newest first.
    QSqlQuery &latest(int records);
    // The user's rows not added to a count, by user name and product code.
    QSqlQuery &problems();
    // The user's row `barcodeId` (never another user's); the rows deleted.
    int deleteOne(qint64 barcodeId);
    // Every row of the user; the rows deleted.
    int clear();

    static QString caption(const QString &userName, int userId);

private:
    Database &m_db;
    const Session &m_session;
};

// A product scan as the barcode search dialog passes it on: with the setting "1" the last
// character goes and a "0" comes first ("5201234567890" → "0520123456789").
QString barCodeAddZeroRemoveLast(const QString &text, const QString &setting);

// The company's customers (any side) whose barcode is the text, and the company's products
// with the text as one of their barcodes, exactly; the text is bound, "%" and "_" mean themselves.
QList<qint64> customersByBarcode(Database &db, qint64 company, const QString &text);
QList<qint64> productsByBarcode(Database &db, qint64 company, const QString &text);

} // namespace kovira::docs
