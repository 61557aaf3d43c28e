/*
 * Turns the lines of a ledger entry between maps and EntryLine values and decides whether the
 * entry may be stored. calcDetails first drops the lines without an account and sums the two
 * sides; checkEntry then judges the header, the balance and the line count from that result. The
 * order matters, since the totals have to belong to the cleaned list. Nothing here reads the
 * database or keeps state between calls.
 */
#include "finance/procedures/LedgerEntryRules.h"

#include <QVariantMap>

namespace kovira::finance {

namespace {

const QString AccountId = QStringLiteral("Account_id");
const QString AccountCode = QStringLiteral("Account_Code");
const QString Title = QStringLiteral("Title");
const QString Debit = QStringLiteral("Xrewsh");
const QString Credit = QStringLiteral("Pistwsh");

} // namespace

QVariant amountText(const std::optional<Money> &m) { return m ? QVariant(m->toString(4)) : QVariant(); }

bool amountFromText(const QVariant &v, std::optional<Money> &out)
{
    // Null, empty and blank text mean no amount, which counts as success; out is cleared so that
    // an old value cannot survive.
    if (v.isNull() || v.toString().trimmed().isEmpty()) {
        out.reset();
        return true;
    }
    bool ok = false;
    const Money m = Money::fromString(v.toString().trimmed(), &ok);
    if (ok)
        out = m;
    return ok;
}

EntryTotals calcDetails(QList<EntryLine> &lines)
{
    lines.removeIf([](const EntryLine &l) { return !l.hasAccount(); });
    EntryTotals t;
    for (const EntryLine &l : lines) {
        t.debit += l.debit.value_or(Money());
        t.credit += l.credit.value_or(Money());
    }
    return t;
}

EntryRefusal checkEntry(qint64 storageId, qint64 voucherCodeId, const QDate &date, const QList<EntryLine> &lines, const EntryTotals &totals)
{
    if (storageId <= 0 || voucherCodeId <= 0 || !date.isValid())
        return EntryRefusal::Incomplete;
    // An entry with no lines left has 0 on both sides, so it passes this test and is refused by
    // the next one.
    if (totals.debit != totals.credit)
        return EntryRefusal::Unbalanced;
    if (lines.isEmpty())
        return EntryRefusal::NoLines;
    return EntryRefusal::None;
}

QString refusalText(EntryRefusal refusal)
{
    switch (refusal) {
    case EntryRefusal::Incomplete:
        return QStringLiteral("Ελλιπή στοιχεία, η καταχώρηση δεν θα εκτελεστεί.");
    case EntryRefusal::Unbalanced:
        return QStringLiteral("Το άρθρο δεν ειναι ισοσκελισμένο, η καταχώρηση δεν θα εκτελεστεί.");
    case EntryRefusal::NoLines:
        return QStringLiteral("Δεν έχετε εισάγει κινήσεις, η καταχώρηση δεν θα εκτελεστεί.");
    case EntryRefusal::None:
        break;
    }
    return QString();
}

QVariantList linesToVariant(const QList<EntryLine> &lines)
{
    QVariantList out;
    for (const EntryLine &l : lines)
        out.append(QVariantMap{{AccountId, l.accountId}, {AccountCode, l.accountCode}, {Title, l.title},
                               {Debit, amountText(l.debit)}, {Credit, amountText(l.credit)}});
    return out;
}

QList<EntryLine> linesFromVariant(const QVariantList &list, bool *ok)
{
    bool all = true;
    QList<EntryLine> out;
    for (const QVariant &v : list) {
        const QVariantMap m = v.toMap();
        EntryLine l;
        // A map without Account_id gives 0 here, and calcDetails would drop such a line, so the id
        // has to be filled in before that call.
        l.accountId = m.value(AccountId).toLongLong();
        l.accountCode = m.value(AccountCode).toString();
        l.title = m.value(Title).toString();
        // The parse stands before the && so that it runs even after an earlier failure; the other
        // way round, later amounts would stay unread.
        all = amountFromText(m.value(Debit), l.debit) && all;
        all = amountFromText(m.value(Credit), l.credit) && all;
        out.append(l);
    }
    if (ok)
        *ok = all;
    return out;
}

} // namespace kovira::finance
