/*
 * Turns a card's state into four requests and passes them through the rights and offline filter of
 * the first overload, so both overloads follow one rule.
 */
#include "finance/model/MasterCard.h"

namespace kovira::finance {

CardCommands enabledCommands(bool n, bool d, bool r, bool s, const FormRights &rights, bool offline)
{
    CardCommands c;
    c.addNew = FormRights::commandEnabled(n, rights.Security_New, offline, true);
    c.remove = FormRights::commandEnabled(d, rights.Security_Delete, offline, true);
    c.store = FormRights::commandEnabled(s, rights.Security_Store, offline, true);
    c.refresh = r;
    return c;
}

CardCommands enabledCommands(CardState state, const FormRights &rights, bool offline)
{
    switch (state) {
    case CardState::Empty:
        return enabledCommands(true, false, false, false, rights, offline);
    case CardState::New:
        return enabledCommands(false, false, false, true, rights, offline);
    // An open row requests the same commands changed or unchanged, so both states share the return
    // below the switch.
    case CardState::Browsing:
    case CardState::Editing:
        break;
    }
    return enabledCommands(true, true, true, true, rights, offline);
}

} // namespace kovira::finance
