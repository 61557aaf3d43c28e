#pragma once

// The entry form's keyboard and its document commands, without widgets: the key map as a
// table (key, condition, action), the help text of each edition and the tax line.
#include "core/types/Money.h"

#include <QList>
#include <QString>

namespace kovira::docs {

class DocumentSession;

enum class EntryAction {
    None,
    Swallow,          // the key is eaten (Insert: the grid never inserts a line with it)
    Close,            // Esc: the close button
    NewProduct,       // F1: the product card on a new product
    ProductButton1,   // F2: a new frame or sunglasses product
    ProductButton2,   // F3: a new ophthalmic lens
    ProductButton3,   // F4: a new contact lens
    LastProduct,      // F5: the product this user created last
    OpticalMatrix,    // F6
    NewTransaction,   // F7: a customer or supplier movement by the document's side
    Store,            // F8
    UnlockDiscounts,  // F9
    ImportFromList,   // F10
    SerialNumbers,    // F11
    SelectLot,        // Ctrl+L, on release
};

struct EntryKey {
    int key;            // Qt::Key
    bool notInView;     // nothing in view state
    bool opticalOnly;   // nothing in the general edition (Program_ID 1)
    bool onRelease;     // handled when the key is released (Ctrl alone held)
    EntryAction action;
};

// The key map, one row per key.
const QList<EntryKey> &entryKeyMap();

// The action of a key event. `modifiers` is a Qt::KeyboardModifiers value; only Ctrl+L
// looks at them. `formState` 2 is view; `programId` 1 the general edition.
EntryAction entryKeyAction(int key, int modifiers, bool release, int formState, int programId);

// The help text of the bottom bar's "Βοήθεια" for an edition (empty: nothing is shown).
QString entryKeysHelp(int programId);

// The tax line.
QString taxOffText();       // "Ο υπολογισμός φόρου δεν είναι ενεργός. Παράμετρος: TaxPercentage"
QString taxNoProductText(); // "Δεν υπάρχει προϊόν με τον κωδικό που έχει οριστεί στην παράμετρο: TaxProduct_code"

// A typed parameter value as a percentage (empty or not a number: 0).
Money taxPercentageOf(const QString &value);
// −RV(net × percentage ÷ 100).
Money taxLinePrice(Money net, Money percentage);

struct TaxLineOutcome {
    enum Kind { Off, NoProduct, Cancelled, Refused, Placed } kind = Off;
    int row = -1;
    Money price;
    QString message; // to show, or empty
};

// The tax line of the document: the price is computed from the document's net value
// without its tax lines, so pressing again replaces the tax line rather than taxing the tax.
// It goes on the line that already holds the tax product, else on the first free line
// (one added when none is free); never over another product.
TaxLineOutcome placeTaxLine(DocumentSession &doc, Money percentage, const QString &taxProductCode);

} // namespace kovira::docs
