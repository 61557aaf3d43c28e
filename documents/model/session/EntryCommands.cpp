/*
 * Turns key events into entry actions and places the tax line of a document. Key handling is a
 * lookup: entryKeyAction scans the table of entryKeyMap and applies the flags of the row it finds,
 * while entryKeysHelp builds its text separately, so a changed key needs both edited. placeTaxLine
 * works through the DocumentSession it is given: it takes existing tax lines off the header's net
 * value, picks a row, enters the tax product there, then sets quantity and price. Failures come
 * back as an outcome kind, with a message where there is one to show.
 */
#include "documents/model/session/EntryCommands.h"

#include "documents/model/session/DocumentSession.h"
#include "documents/procedures/calc/LineCalc.h"

#include <Qt>

namespace kovira::docs {

const QList<EntryKey> &entryKeyMap()
{
    using A = EntryAction;
    // The three flags are notInView, opticalOnly and onRelease, in that order. Esc, Insert and
    // Ctrl+L have the first one off, so they still answer in view state.
    static const QList<EntryKey> map{
        {Qt::Key_Escape, false, false, false, A::Close},
        {Qt::Key_F1, true, false, false, A::NewProduct},
        {Qt::Key_F2, true, true, false, A::ProductButton1},
        {Qt::Key_F3, true, true, false, A::ProductButton2},
        {Qt::Key_F4, true, true, false, A::ProductButton3},
        {Qt::Key_F5, true, false, false, A::LastProduct},
        {Qt::Key_F6, true, true, false, A::OpticalMatrix},
        {Qt::Key_F7, true, false, false, A::NewTransaction},
        {Qt::Key_F8, true, false, false, A::Store},
        {Qt::Key_F9, true, false, false, A::UnlockDiscounts},
        {Qt::Key_F10, true, false, false, A::ImportFromList},
        {Qt::Key_F11, true, false, false, A::SerialNumbers},
        {Qt::Key_Insert, false, false, false, A::Swallow},
        {Qt::Key_L, false, false, true, A::SelectLot},
    };
    return map;
}

EntryAction entryKeyAction(int key, int modifiers, bool release, int formState, int programId)
{
    for (const EntryKey &k : entryKeyMap()) {
        // A row answers to one edge of its key: F8 on release, or L on press, matches nothing and
        // falls through to None.
        if (k.key != key || k.onRelease != release)
            continue;
        // Ctrl+L only with Ctrl alone: Ctrl+Shift+L and a plain L do nothing.
        if (k.onRelease && (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != Qt::ControlModifier)
            return EntryAction::None;
        if (k.notInView && formState == 2)
            return EntryAction::None;
        if (k.opticalOnly && programId == 1)
            return EntryAction::None;
        return k.action;
    }
    return EntryAction::None;
}

QString entryKeysHelp(int programId)
{
    // %1 holds the place of the F6 line, so that it lands between F5 and F7; the general edition
    // fills it with nothing.
    const QString tail = QStringLiteral("F5: Επιλογή\n%1F7: Νέα Κίνηση Πελάτη\nF8: Καταχώρηση\nF9: Ενεργοποίηση εκπτώσεων\n"
                                        "F10: Εισαγωγή προϊόντων από λίστα\nF11: Σειριακοί Αριθμοί\nCtrl+L: Επιλογή Παρτίδας");
    if (programId == 1)
        return QStringLiteral("F1: Αποθήκη Νέα καταχώρηση\n") + tail.arg(QString());
    if (programId == 2 || programId == 3)
        return QStringLiteral("F1: Αποθήκη Νέα καταχώρηση\nF2: Δημιουργία Σκελετών ή Ηλίου\nF3: Δημιουργία Οφθαλμικών Φακών\n"
                              "F4: Δημιουργία Φακών Επαφής\n")
            + tail.arg(QStringLiteral("F6: Πίνακας Εισαγωγής Προϊόντων\n"));
    return {};
}

QString taxOffText() { return QStringLiteral("Ο υπολογισμός φόρου δεν είναι ενεργός. Παράμετρος: TaxPercentage"); }
QString taxNoProductText() { return QStringLiteral("Δεν υπάρχει προϊόν με τον κωδικό που έχει οριστεί στην παράμετρο: TaxProduct_code"); }

Money taxPercentageOf(const QString &value)
{
    // A decimal comma is accepted: "2,5" is read as 2.5.
    QString t = value.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const Money m = Money::fromString(t, &ok);
    return ok ? m : Money();
}

Money taxLinePrice(Money net, Money percentage) { return -mulDivRound(net, percentage, Money(100), 2); }

TaxLineOutcome placeTaxLine(DocumentSession &doc, Money percentage, const QString &taxProductCode)
{
    TaxLineOutcome out;
    // Text that taxPercentageOf could not read arrives here as 0, so it ends with the same message
    // as a tax that is switched off.
    if (!percentage.isPositive()) {
        out.message = taxOffText();
        return out;
    }
    const QString code = taxProductCode.trimmed();
    // The document's net value without the tax lines already on it.
    Money net = Money::fromVariant(doc.value(QStringLiteral("voucher_netvalue")));
    int taxRow = -1, freeRow = -1;
    const QList<SessionLine> &lines = doc.lines();
    for (int i = 0; i < lines.size(); ++i) {
        const SessionLine &l = lines.at(i);
        if (!l.calc.hasProduct()) {
            if (freeRow < 0)
                freeRow = i;
            continue;
        }
        if (!code.isEmpty() && l.productCode.compare(code, Qt::CaseInsensitive) == 0) {
            // A tax line's net value is negative, so subtracting it restores the base: with 970 in
            // the header and a tax line of −30, net becomes 1000, and 3 % gives −30 again.
            net -= l.calc.VoucherDetail_NetValue;
            if (taxRow < 0)
                taxRow = i;
        }
    }
    // The row already holding the tax product wins over a free one, which keeps a repeated command
    // on the same line.
    int row = taxRow >= 0 ? taxRow : freeRow;
    if (code.isEmpty()) {
        out.kind = TaxLineOutcome::NoProduct;
        out.message = taxNoProductText();
        return out;
    }
    if (row < 0) {
        doc.AddVouchersDetailsTemp(1);
        // The rows are searched again after the addition instead of assuming where the new one
        // went; if none is free, the outcome is Refused without a message.
        for (int i = 0; i < doc.lines().size(); ++i)
            if (!doc.lines().at(i).calc.hasProduct()) {
                row = i;
                break;
            }
        if (row < 0) {
            out.kind = TaxLineOutcome::Refused;
            return out;
        }
    }
    out.price = taxLinePrice(net, percentage);
    // Merge is off, so the product goes on this row instead of adding 1 to the quantity of lines
    // that already hold it.
    switch (doc.enterLineProduct(row, code, false)) {
    case DocumentSession::ProductEntry::NotFound:
        out.kind = TaxLineOutcome::NoProduct;
        out.message = taxNoProductText();
        return out;
    case DocumentSession::ProductEntry::Cancelled:
        out.kind = TaxLineOutcome::Cancelled;
        return out;
    case DocumentSession::ProductEntry::Refused:
        out.kind = TaxLineOutcome::Refused;
        out.message = doc.refusal();
        return out;
    case DocumentSession::ProductEntry::Filled:
    case DocumentSession::ProductEntry::Merged:
        break;
    }
    // The price is set last because entering the product fills in a price of its own and a
    // quantity change can re-read the price policy.
    doc.setLineQuantity(row, Money(1));
    doc.setLinePrice(row, out.price);
    out.kind = TaxLineOutcome::Placed;
    out.row = row;
    return out;
}

} // namespace kovira::docs
