#pragma once

// The prescription form's printing: the "Εκτύπωση" and "Εκτύπωση σε Κάρτα" menus, the
// remarks switch "Εκτυπ. Παρατ." and the card designers of " Πλαστ. Κάρτες", put on the form
// by one call. Each print runs its steps (Store, Refresh, the "Ηλίου" tab) first; a refused
// Store stops it.

#include "optics/model/PrescriptionPrints.h"

#include <functional>

class QBoxLayout;
class QFormLayout;

namespace kovira {

class Tprescription_edit_form;

namespace optics {

// Tests replace the preview (the document that would be shown) and the designer.
using PreviewHook = std::function<void(report::ReportDocument &doc)>;
using DesignHook = std::function<void(const QString &templateFile, const report::ReportTable &sample)>;
void setPrintHooks(PreviewHook preview, DesignHook design);

// The menus on the toolbar and the card designers on the general page.
void installPrescriptionPrints(Tprescription_edit_form *form, QBoxLayout *toolbar, QFormLayout *generalPage);
// Store, as its button runs it; false when it was refused (it said why).
bool storePrescription(Tprescription_edit_form *form);
// One print by its layout name, as its menu item runs it; false when it printed nothing.
bool runPrescriptionPrint(Tprescription_edit_form *form, const QString &layout);
// The designer of a custom or card layout.
void designPrescriptionPrint(Tprescription_edit_form *form, const QString &layout);

} // namespace optics
} // namespace kovira
