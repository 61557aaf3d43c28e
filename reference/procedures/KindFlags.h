#pragma once

// The effect flags of a movement kind (the sixteen `transaction_flagN` columns of
// Transactions), each "+", "-" or empty. Their meaning is stated here once; the posting
// code and every report read them through these names.
#include <QChar>
#include <QString>

namespace kovira::kinds {

// Storage kinds (type 3).
enum StockFlag { QuantityIn = 2, QuantityOut = 3, ValueIn = 4, ValueOut = 5 };
// Customer and supplier kinds (types 1 and 2).
enum PartyFlag { WritesLedgerRow = 0, Debit = 1, Credit = 2, CountsInvoice = 3, CountsCreditNote = 4, Turnover = 5 };

constexpr int FlagCount = 16;

// "transaction_flagN", after "alias." when one is given.
QString flagColumn(int n, const QString &alias = QString());
// The flag's sign as a number: 1 for "+", -1 for "-", 0 when empty (or no kind joined).
QString flagSignSql(int n, const QString &alias);
// The flag holds `sign` ("+" or "-").
QString flagIsSql(int n, QChar sign, const QString &alias);

// A stock kind's sides: a movement enters when flag 2 is "+" or flag 3 is "-", and leaves
// when flag 3 is "+" or flag 2 is "-"; a kind with both counts on both sides, one with
// neither on none.
bool stockEnters(QChar in, QChar out);
bool stockLeaves(QChar in, QChar out);
QString stockEntersSql(const QString &alias);
QString stockLeavesSql(const QString &alias);
// '+', '-' or a null QChar from a flag column's value.
QChar flagSign(const QVariant &value);

} // namespace kovira::kinds
