#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

#include "core/model/commands/FormPresets.h"

namespace kovira::menu {

// How a command opens what it opens.
enum class Opening {
    Form,         // a new instance of the form class on each click, with its presets
    KeptForm,     // one instance kept for the whole program, shown modally on each use
    NewDocument,  // the document-entry form, refused while one is open
    OnlineOnly,   // a form that is refused while working on the offline database
    ByEdition,    // the form of the running edition (none: nothing to open)
    Launcher,     // a launcher or shared opener of the main window, set as a hook
    ClickIfShown, // runs another menu item's command when that item is shown
    CloseWindow,  // closes the main window
    Url,          // opens a web page or a help page through the UrlOpener (target: its address)
};

// The addresses the Url commands open (see WebAddresses).
namespace Address {
inline constexpr const char *MakerSite = "MakerSite";
inline constexpr const char *SupportPage = "SupportPage";
inline constexpr const char *NewFeatures = "NewFeatures";       // the running version's document
inline constexpr const char *TrainingVideos = "TrainingVideos";
inline constexpr const char *InsuranceFunds = "InsuranceFunds"; // only once a banner link is known
inline constexpr const char *HelpContents = "HelpContents";
inline constexpr const char *HelpSearch = "HelpSearch";
} // namespace Address

struct CommandBinding {
    QString item;            // the menu or navigation item
    Opening opening = Opening::Form;
    QString form;            // form class (Form, KeptForm, NewDocument, OnlineOnly)
    QStringList editionForms; // ByEdition: form of edition 1, 2, … (empty: none)
    QString target;          // Launcher: hook name; ClickIfShown: the item clicked; Url: the address
    QList<PresetOp> presets;
};

// Every command of the menu bar and the navigation bar, in menu order.
const QList<CommandBinding> &commandTable();
const CommandBinding *findCommand(const QString &item);
// The form class a binding opens in an edition (empty when it opens none).
QString formFor(const CommandBinding &binding, int programId);
// The binding's presets with session values, parameters and code lists filled in, for the
// form it opens in the session's edition.
FormPresets resolvePresets(const CommandBinding &binding, const Session *session, const PresetSources &sources);
// The launcher hooks the table names, sorted.
QStringList launcherNames();

// Messages of the commands.
namespace Messages {
QString activeDocumentForm(); // "Υπάρχει ενεργή φόρμα παραστατικού."
QString documentPrepareError();
QString syncNeedsOnline();
QString pageNotOpened(const QString &address); // no browser or help viewer took it
} // namespace Messages

} // namespace kovira::menu
