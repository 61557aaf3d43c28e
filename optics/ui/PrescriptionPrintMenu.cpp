/*
 * Builds the print menus, the remarks switch and the card designer buttons from the table
 * allPrints(), and runs or designs one print by its layout name. The menu items hold just the form
 * and that name, so the print is looked up again at each click. A print runs its steps, loads its
 * layout and then previews a document made from a snapshot of the record. Designing runs no steps:
 * it makes sure of the template file and opens the designer with sample rows. Two hooks shared by
 * all forms, when set, take the place of the preview and the designer.
 */
#include "optics/ui/PrescriptionPrintMenu.h"

#include "core/model/util/Messages.h"
#include "optics/ui/Tprescription_edit_form.h"
#include "reports/ui/ReportPrinter.h"
#include "reports/ui/TReportDesigner_form.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace kovira::optics {

using namespace prints;

namespace {

// Both are empty until setPrintHooks() is called; an empty std::function tests false, and the real
// preview and designer are used.
PreviewHook g_preview;
DesignHook g_design;

// The object name ties the check box made in installPrescriptionPrints() to its lookup in
// remarksShown().
const char *kRemarks = "PrintMemos";

void say(const QString &text) { ShowMessageBox(QStringLiteral(" Συνταγή"), text, QString(), false, false, true, QStringLiteral("Information")); }

// Takes the text the combo box shows at this moment, not a value from the record; without the box
// it is empty.
QString doctorText(Tprescription_edit_form *form)
{
    const auto *c = form->findChild<QComboBox *>(QStringLiteral("customerprescription_doctor_id"));
    return c ? c->currentText() : QString();
}

// A form without the switch prints its remarks.
bool remarksShown(Tprescription_edit_form *form)
{
    const auto *box = form->findChild<QCheckBox *>(QLatin1String(kRemarks));
    return !box || box->isChecked();
}

// Found by its caption, so renaming the tab must be matched here. Without such a tab the current
// one stays.
void selectSunTab(Tprescription_edit_form *form)
{
    QTabWidget *tabs = form->tabs();
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == QStringLiteral("Ηλίου"))
            tabs->setCurrentIndex(i);
}

// The steps before a print, in order; false when Store was refused (it said why).
bool runSteps(Tprescription_edit_form *form, int steps)
{
    // The steps are bit flags, so one print can ask for several. Store comes first: when it is
    // refused, neither the refresh nor the change of tab takes place.
    if ((steps & StoreStep) && !storePrescription(form))
        return false;
    if (steps & RefreshStep)
        form->refreshbtnClick();
    if (steps & SunTabStep)
        selectSunTab(form);
    return true;
}

// The menu owns the action and is also the context of the connection, so both end with it.
QAction *item(QMenu *menu, const QString &text, const QString &name, const std::function<void()> &run)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(name);
    QObject::connect(a, &QAction::triggered, menu, run);
    return a;
}

} // namespace

// The outcome is read from the record itself: after a successful Store it is neither new nor
// dirty.
bool storePrescription(Tprescription_edit_form *form)
{
    form->store_btnClick();
    return !form->record().isNew() && !form->record().isDirty();
}

// Passing empty functions brings back the real preview and designer.
void setPrintHooks(PreviewHook preview, DesignHook design)
{
    g_preview = std::move(preview);
    g_design = std::move(design);
}

// An unknown layout name returns false without a message, as does a refused Store, which has
// already given its own.
bool runPrescriptionPrint(Tprescription_edit_form *form, const QString &layout)
{
    const PrintInfo *print = findPrint(layout);
    if (!print || !runSteps(form, print->steps))
        return false;
    report::ReportTemplate t;
    QString error;
    // Read after the steps, with the switch as it stands now, so a change to it counts from the
    // next print on.
    if (!layoutFor(*print, remarksShown(form), &t, &error)) {
        say(error);
        return false;
    }
    // The report reads a copy of the rows: the form's editors are not touched while it runs.
    report::ReportDocument doc(t, printData(snapshot(form->record(), doctorText(form))), printOptions(*print));
    if (g_preview)
        g_preview(doc);
    else
        report::showPreview(doc, form);
    // True means that the document reached the preview, not that the user sent it to paper.
    return true;
}

void designPrescriptionPrint(Tprescription_edit_form *form, const QString &layout)
{
    const PrintInfo *print = findPrint(layout);
    if (!print)
        return;
    QString error;
    // The template file must be there before the designer is given its name.
    if (!ensureTemplateFile(*print, &error)) {
        say(error);
        return;
    }
    // Cards are designed without data; the custom layouts over the open prescription.
    const report::ReportTable sample = print->family == Family::Card ? printData({}).main : printData(snapshot(form->record(), doctorText(form))).main;
    if (g_design)
        g_design(print->templateFile, sample);
    else
        TReportDesigner_form::design(print->templateFile, sample, form);
}

void installPrescriptionPrints(Tprescription_edit_form *form, QBoxLayout *toolbar, QFormLayout *generalPage)
{
    // After the form's own commands, before the stretch.
    int at = toolbar->count();
    // Finds the first spacer. With four buttons and a stretch at index 4, the two menu buttons and
    // the check box go to 4, 5 and 6 and the stretch moves to 7. Without a spacer they are
    // appended.
    for (int i = 0; i < toolbar->count(); ++i)
        if (toolbar->itemAt(i)->spacerItem()) {
            at = i;
            break;
        }
    // Makes a button with its menu and returns the menu, which the button owns. Each insertion
    // advances `at`, so the order of the calls is the order on the toolbar.
    auto menuButton = [&](const char *name, const QString &caption) {
        auto *b = new QToolButton(form);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(b);
        menu->setObjectName(QLatin1String(name) + QStringLiteral("_menu"));
        b->setMenu(menu);
        toolbar->insertWidget(at++, b);
        return menu;
    };
    // These return the click handlers. The layout name is captured by value because the handlers
    // outlive the loops that make them.
    auto print = [form](const QString &layout) { return [form, layout] { runPrescriptionPrint(form, layout); }; };
    auto design = [form](const QString &layout) { return [form, layout] { designPrescriptionPrint(form, layout); }; };

    QMenu *menu = menuButton("Print_btn", QStringLiteral("Εκτύπωση"));
    QMenu *custom = new QMenu(QStringLiteral("Custom Εκτυπώσεις"), menu);
    QMenu *designs = new QMenu(QStringLiteral("Διαμόρφωση Custom Εκτυπώσεων"), menu);
    QMenu *cards = menuButton("CardPrint_btn", QStringLiteral("Εκτύπωση σε Κάρτα"));
    for (const PrintInfo &p : allPrints()) {
        // Opsys is held back here and added as the last item, below the two submenus.
        if (p.family == Family::BuiltIn && p.subject != QLatin1String("opsys"))
            item(menu, p.command, p.layout, print(p.layout));
        if (p.family == Family::Custom) {
            item(custom, p.command, p.layout, print(p.layout));
            // The prefix keeps this item's object name apart from the print item's, which is the
            // bare layout name.
            item(designs, p.subject == QLatin1String("whole") ? QStringLiteral("Συνολική Εικόνα") : p.command, QStringLiteral("Design_") + p.layout,
                 design(p.layout));
        }
    }
    // The outer loop over the sections groups the cards by section; within one they keep the
    // table's order.
    for (const QString &section : cardSections())
        for (const PrintInfo &p : allPrints())
            if (p.family == Family::Card && p.subject == section)
                item(cards, p.command, p.layout, print(p.layout));
    menu->addMenu(custom);
    menu->addMenu(designs);
    item(menu, QStringLiteral("Opsys"), QStringLiteral("Opsys"), print(QStringLiteral("Opsys")));

    auto *remarks = new QCheckBox(QStringLiteral("Εκτυπ. Παρατ."), form);
    remarks->setObjectName(QLatin1String(kRemarks));
    remarks->setToolTip(QStringLiteral("Εμφάνιση κειμένου παρατηρήσεων στην Εκτύπωση."));
    remarks->setChecked(true);
    toolbar->insertWidget(at++, remarks);

    // A null page leaves out the designer buttons; the menus are already in place.
    if (generalPage) {
        auto *group = new QGroupBox(QStringLiteral(" Πλαστ. Κάρτες"), form);
        group->setObjectName(QStringLiteral("CardDesigners"));
        auto *row = new QHBoxLayout(group);
        // This list sets the order of the buttons, and a card whose subject is not in it gets
        // none.
        for (const char *section : {"makran", "fakoi", "plhsion", "polyestiaka", "mesaia", "sun"})
            for (const PrintInfo &p : allPrints())
                if (p.family == Family::Card && p.subject == QLatin1String(section)) {
                    auto *b = new QPushButton(p.command, group);
                    b->setObjectName(QStringLiteral("Design_") + p.layout);
                    b->setToolTip(QStringLiteral("Διαμόρφωση Κάρτας"));
                    b->setAutoDefault(false);
                    QObject::connect(b, &QPushButton::clicked, form, design(p.layout));
                    row->addWidget(b);
                }
        generalPage->addRow(group);
    }
}

} // namespace kovira::optics
