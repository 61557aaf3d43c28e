#pragma once

#include "core/types/Money.h"

#include <QString>

// Writing a sphero-cylindrical prescription with the opposite sign of cylinder, for the two
// calculator windows. Exact decimals of two places; nothing is read or stored.
namespace kovira::optics {

struct Dioptres {
    Money sphere, cylinder;
    int axis = 0;
};

enum class TranspositionWindow {
    Spectacles,   // a prescription of 0 / 0 is left as it was
    ContactLenses // every prescription is turned
};

struct Transposition {
    enum Outcome { Turned, Unchanged, Refused };
    Outcome outcome = Unchanged;
    Dioptres result;       // when Turned
    bool compound = false; // sphere and cylinder of opposite signs: may be charged as compound lenses
    QString error;         // when Refused: the entry rules' text
};

// The axis turns by 90 within 0–180 (90 gives 180, 91 gives 1). An axis outside 0–180 is
// refused: turning it would hand back a plausible-looking but meaningless axis.
Transposition transpose(TranspositionWindow window, const Dioptres &in);

// The warning of a compound result, as the windows show it.
QString compoundCaption(); // " Έλεγχος μετατροπής διοπτριών"
QString compoundText();    // "Σύνθετος αστιγματισμός."
QString compoundDetail();  // "Ενδέχετε να χρεωθείτε σαν σύνθετα στην κατασκευή των ο.φ."

} // namespace kovira::optics
