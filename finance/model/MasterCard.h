#pragma once

// The state of a master card (cheque, money account, bank account) and which of its four
// commands are enabled: each is requested by the state, granted by the user's right and,
// for new, delete and store, refused offline.
#include "core/model/rights/Rights.h"

namespace kovira::finance {

enum class CardState {
    Empty,    // shown, nothing open
    Browsing, // one row open
    Editing,  // the open row changed
    New,      // a new row being entered
};

struct CardCommands {
    bool addNew = false;
    bool remove = false;
    bool refresh = false;
    bool store = false;
    bool operator==(const CardCommands &) const = default;
};

// SetEnabledProperty(new, delete, refresh, store): refresh follows its request alone.
CardCommands enabledCommands(bool newRequested, bool deleteRequested, bool refreshRequested, bool storeRequested,
                             const FormRights &rights, bool offline);
// The requests of a state: after show (1, 0, 0, 0); a new row (0, 0, 0, 1); a row open,
// changed or just stored (1, 1, 1, 1).
CardCommands enabledCommands(CardState state, const FormRights &rights, bool offline);

} // namespace kovira::finance
