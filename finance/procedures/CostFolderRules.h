#pragma once

#include "core/types/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace kovira::finance {

// A purchase document of a cost folder as its grid row holds it; the values were copied
// from the document when it was picked.
struct FolderPurchase {
    qint64 id = 0;       // the stored row; 0 for a row not stored yet
    qint64 staticId = 0; // the document's static id
    QDate date;
    QString parastatiko;
    QString supplier;
    std::optional<Money> net;
    std::optional<Money> currencyNet;

    // Date, document, party and both values: a row lacking any of them is dropped.
    bool complete() const;
};

// An expense document of a cost folder; the VAT may be empty.
struct FolderExpense {
    qint64 id = 0;
    QString title;
    QDate date;
    qint64 categoryId = 0;
    std::optional<Money> net;
    std::optional<Money> vat;

    bool complete() const;
};

// The cost factor (currency net + expenses) / net, kept as its exact fraction.
class CostFactor {
public:
    // No factor when the net sum is 0.
    static std::optional<CostFactor> of(Money currencyNet, Money expenses, Money net);

    // Rounded half away from zero to `decimals` places (at most 12), with a point.
    QString toString(int decimals = 6) const;
    // `value` × factor rounded to Money's four decimals.
    Money apply(Money value) const;

private:
    Money m_numerator, m_denominator;
};

struct FolderSums {
    Money net;
    Money currencyNet;
    Money expenses;
    std::optional<CostFactor> factor; // empty when the net sum is 0
};

// Drops every incomplete row, wherever it stands, and sums what is left.
FolderSums calcDetails(QList<FolderPurchase> &purchases, QList<FolderExpense> &expenses);

// The rows as the store procedure takes them (lists of maps) and back; an amount that is
// not a number makes `ok` false.
QVariantList purchasesToVariant(const QList<FolderPurchase> &rows);
QList<FolderPurchase> purchasesFromVariant(const QVariantList &list, bool *ok = nullptr);
QVariantList expensesToVariant(const QList<FolderExpense> &rows);
QList<FolderExpense> expensesFromVariant(const QVariantList &list, bool *ok = nullptr);

} // namespace kovira::finance
