#pragma once

// The prescription form's printouts: the built-in prints, the custom prints and the plastic
// cards, each a layout built here. A custom print and a card use their template file in the
// workstation's PrescriptionRTM/ when it exists (one that does not read is an error and
// nothing prints); the designers write the built-in layout to that file first and open the
// report designer on it. A print reads a snapshot of the form's rows, never the form.

#include "optics/model/PrescriptionRecord.h"
#include "reports/model/ReportDocument.h"
#include "reports/model/ReportTemplate.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace kovira::optics::prints {

enum class Family { BuiltIn, Custom, Card };

// What the form runs before a print, in this order.
enum Step { NoStep = 0, StoreStep = 1, RefreshStep = 2, SunTabStep = 4 };

struct PrintInfo {
    QString layout;   // the layout's name ("makran", "Custom_Makran", "MakranCardPrint_report" …)
    Family family = Family::BuiltIn;
    QString subject;  // "whole", "opsys" or a section: makran, sun, fakoi, plhsion, polyestiaka, mesaia
    QString command;  // the menu item's text
    int steps = NoStep;
    bool doctor = true;      // prints "Οπτομέτρης : " and the doctor
    QString templateFile;    // "PrescriptionRTM/<file>", empty for the built-in prints
};

// The 22 printouts, in the order of the form's menus.
const QList<PrintInfo> &allPrints();
const PrintInfo *findPrint(const QString &layout);
// The section subjects in the order of the card menu and the card designers.
QStringList cardSections();

// The layout built into the program. `remarks` shows the remarks texts of the built-in prints
// (the other families always show theirs).
report::ReportTemplate builtInLayout(const PrintInfo &print, bool remarks = true);
// The layout a print uses: its template file when there is one (false and *error, Greek, when
// it does not read), else the built-in one.
bool layoutFor(const PrintInfo &print, bool remarks, report::ReportTemplate *out, QString *error = nullptr);
// The template file written from the built-in layout when there is none yet, so the designer
// opens on it; false and *error when it cannot be written.
bool ensureTemplateFile(const PrintInfo &print, QString *error = nullptr);
report::ReportOptions printOptions(const PrintInfo &print);

// The rows a print reads, copied from the form.
struct PrintInput {
    QVariantMap row;   // the prescription as SelectPrescription (@Type 2) returns it
    QVariantMap sun;   // the sunglasses row; empty until the "Ηλίου" tab was entered
    QHash<QString, QList<PrescriptionExtra>> extras; // by extras code ("makran_active", "makran_active1" …)
    QString doctor;    // the doctor chooser's text
};
PrintInput snapshot(const PrescriptionRecord &record, const QString &doctor);

// "Lastname  Firstname  -  [dd/MM/yyyy]"
QString titleLine(const QVariantMap &row);
// The one data row (with Print_Title, Print_Doctor and Print_CardDate added) and the extras
// pipelines Adds_<section> and Adds_<section>1.
report::ReportData printData(const PrintInput &input);

} // namespace kovira::optics::prints
