#pragma once

// The party card's tasks that open another area's form already filtered to the loaded
// party, as data of the command table's kind: the form and what it is preset with.
#include "core/model/commands/FormPresets.h"

namespace kovira::parties {

struct PartyKind;

// The task of that button on a card of the kind's side; null when it opens no form by
// presets (it runs code of its own, or the side has no such task).
const menu::PresetCommand *cardTask(const PartyKind &kind, const QString &item);
// Every such task of the kind's side.
const QList<menu::PresetCommand> &cardTasks(const PartyKind &kind);

} // namespace kovira::parties
