#pragma once

#include "core/types/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace kovira::finance {

// One line of a ledger entry as it is typed: the account by its code, an optional debit and
// an optional credit (an empty cell counts as 0).
struct EntryLine {
    qint64 accountId = 0;
    QString accountCode;
    QString title;
    std::optional<Money> debit;
    std::optional<Money> credit;

    bool hasAccount() const { return accountId > 0 && !accountCode.trimmed().isEmpty(); }
};

struct EntryTotals {
    Money debit;
    Money credit;
};

// Removes every line without an account (wherever it stands) and sums what is left.
EntryTotals calcDetails(QList<EntryLine> &lines);

enum class EntryRefusal { None = 0, Incomplete = -1, Unbalanced = -2, NoLines = -3 };

// The checks of a store in their order: header filled, debit equal to credit to the last
// decimal, at least one line. `lines` must have passed calcDetails.
EntryRefusal checkEntry(qint64 storageId, qint64 voucherCodeId, const QDate &date, const QList<EntryLine> &lines, const EntryTotals &totals);
QString refusalText(EntryRefusal refusal);

// An optional amount as the store procedures pass it (text of four decimals, null for
// none) and back; an empty text is none, a text that is not a number gives false.
QVariant amountText(const std::optional<Money> &m);
bool amountFromText(const QVariant &v, std::optional<Money> &out);

// The lines as the store procedure takes them (a list of maps) and back.
QVariantList linesToVariant(const QList<EntryLine> &lines);
// Amounts that are not numbers make `ok` false.
QList<EntryLine> linesFromVariant(const QVariantList &list, bool *ok = nullptr);

} // namespace kovira::finance
