#pragma once

// Applies a command's resolved presets to the form it opened, and opens a form that way:
// the main menu's commands and the cards' tasks go through here.
#include "core/model/commands/FormPresets.h"

class QWidget;

namespace kovira {

void applyFormPresets(QWidget *form, const menu::FormPresets &presets);

// The presets' form created, shown in the area beside `area` and preset; null when the
// presets are refused or the form is not part of the program.
QWidget *openPresetForm(QWidget *area, const menu::FormPresets &presets);

} // namespace kovira
