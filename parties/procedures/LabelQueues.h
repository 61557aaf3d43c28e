#pragma once

// The two label queues, products (Labels) and customers (CustomersLabels), are one
// mechanism over two tables: a row per item with its number of labels, kept per shop until
// someone deletes it, so every user of a shop sees and prints the same queue. What differs
// is only the table and its columns, below; the procedures of each queue are thin callers.
#include "database/Procedure.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace kovira::labels {

struct QueueTable {
    QString table, key, item, quantity, shop;
    // Rows with this column set belong to one window (the barcode dialog of a document),
    // not to the shop's queue; empty when the table has no such rows.
    QString windowKey;
    // The item's table, key and company column: only the company's items are queued.
    QString itemTable, itemKey, itemCompany;
};

const QueueTable &productQueue();
const QueueTable &customerQueue();

// The most labels one queue row prints.
constexpr qint64 kMaxLabelsPerRow = 10000;

struct QueuedItem {
    qint64 id = 0;
    qint64 quantity = 1;
};

// A quantity as a number of labels: a fractional part counts as one more label (2.3 pieces
// need three), nothing below zero, at most kMaxLabelsPerRow. "2,5" and "2.5" are the same;
// nullopt for text that is not a number.
std::optional<qint64> wholeLabels(const QString &quantity);
std::optional<qint64> wholeLabels(const QVariant &quantity);

// The items of an XML id list in order, repeats kept (one product twice is two rows); an
// item's value after "###" is its quantity (made whole), a missing one is 1. nullopt when
// the text is not such a list or a quantity is not a number (an empty one is 0).
std::optional<QList<QueuedItem>> itemsFromXml(const QString &xml);

// The condition on the queue's rows (alias `alias`) that keeps the shop's queue; binds :qshop.
QString shopRows(const QueueTable &t, const QString &alias, qint64 shop, Binds &binds);

// Queues the items in order into the shop's queue, leaving out those not in `allowed`.
// Returns the rows written.
int insertRows(ProcContext &ctx, const QueueTable &t, qint64 shop, const QList<QueuedItem> &items, const QSet<qint64> &allowed);
// The company's items among `items` (one statement).
QSet<qint64> companyItems(ProcContext &ctx, const QueueTable &t, qint64 company, const QList<QueuedItem> &items);

// One row of the user's shop queue: its new quantity, or deleted. False when the row is not
// in that queue (another shop's, a window's, or gone).
bool setQuantity(ProcContext &ctx, const QueueTable &t, qint64 shop, qint64 row, qint64 quantity);
bool deleteRow(ProcContext &ctx, const QueueTable &t, qint64 shop, qint64 row);

// The rows a label sheet prints: `offset` empty rows (labels already used on the sheet, at
// most kMaxLabelsOffset), then each queued row as many times as its quantity (column
// `quantityColumn`, left out of the result); a quantity of 0 prints nothing.
ResultSet expand(const ResultSet &queued, int quantityColumn, qint64 offset);

} // namespace kovira::labels
