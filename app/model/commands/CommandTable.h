#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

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

// Values that come from the session or the day the command runs.
enum class Source {
    Today,
    CurrentYear,
    CompanyId,
    UserId,
    ShopStorageForVouchers,
    DefaultSalesman,
    Offline,
    TransactionLockDate,    // the parameter is "1"
    TransactionLockStorage, // the parameter is "1"
    MainWindow,             // the window that opened the form
};

// One step of what a command sets in the form it opened, applied in table order by kind
// (see FormPresets for the order of the kinds).
enum class PresetKind {
    Value,            // a public field of the form (a property): CustomerType, VoucherFormState …
    Caption,          // the window caption
    Text,             // the text of a named part: label, group box, button, grid column …
    Field,            // the value of a named input: date, storage, salesman …
    Visible,          // shows or hides a named part
    Enabled,          // enables or disables a named part
    ReadOnly,         // makes a named input read-only (or not)
    Checked,          // ticks or clears a named check box
    Call,             // a set method of the form with one integer argument
    Click,            // clicks a named (often hidden) button of the form
    Focus,            // the part that gets the focus at the end
    OnlyTab,          // shows the named tab page and hides the other pages of its tab widget
    BusyWhileFilling, // a part kept disabled while the presets are applied
    UserParameter,    // a Value read from a user parameter (value: the parameter code)
    VoucherCodes,     // the allowed document codes of a type into a check list (value: type)
    PendingVoucherCodes, // the company's pending-document codes into a check list
    Items,            // resolved entries of a check list (value: QStringList)
};

struct PresetOp {
    PresetKind kind = PresetKind::Value;
    QString target;          // property, part or method name
    QVariant value;          // literal value
    std::optional<Source> source; // when set, the value comes from here
    bool onlyWhenSet = false; // UserParameter: an empty value leaves the designed one
};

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
