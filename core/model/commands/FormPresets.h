#pragma once

// What a command sets in the form it opens, as data: the main menu's command table and the
// cards' tasks both describe their forms' presets with these steps, resolved and applied
// by one mechanism (resolvePresets here, applyFormPresets and openPresetForm in the frame).
#include <QDate>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <utility>

class QObject;

namespace kovira {
class Session;
}

namespace kovira::menu {

// Values that come from the session, the day the command runs or the record it runs for.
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
    Record,                 // a column of the opener's record (value: the column name)
    EmptyDate,              // an empty date; the step is left out when the user may not change dates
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
    // A choice among the entries the form fills itself, made after its applyPresets(): in a
    // pick list the entry of that data; in a check list every entry whose text is listed
    // (value: QStringList) is ticked.
    Choice,
    // The document types a user parameter lists by code (value: {parameter code, document
    // type, all}), resolved into a Choice: the first type's id, or with `all` every type's
    // description. None found refuses the command with the parameter's message.
    ListedVoucherCodes,
};

struct PresetOp {
    PresetKind kind = PresetKind::Value;
    QString target;          // property, part or method name
    QVariant value;          // literal value
    std::optional<Source> source; // when set, the value comes from here
    bool onlyWhenSet = false; // UserParameter: an empty value leaves the designed one
};

// A form class and what opening it sets, by the item (menu entry or task button) that opens it.
struct PresetCommand {
    QString item;
    QString form;
    QList<PresetOp> presets;
};

// Where the values of a command's presets come from besides the session.
struct PresetSources {
    // A user parameter's Value1 by code (SelectParameter); unset: every parameter is empty.
    std::function<QString(const QString &code)> userParameter;
    // Descriptions of the document codes of a type the user may use, in the codes' order.
    std::function<QStringList(int type)> voucherCodes;
    // Descriptions of the company's codes that keep pending documents, in order.
    std::function<QStringList()> pendingVoucherCodes;
    // The document types (id, description) of a type whose codes a user parameter lists.
    std::function<QList<std::pair<qint64, QString>>(const QString &parameter, int type)> listedVoucherCodes;
    // A column of the record the command runs for (Source::Record).
    std::function<QVariant(const QString &column)> record;
    QDate today;                    // invalid: the current date
    QObject *mainWindow = nullptr;  // Source::MainWindow
};

// What one command set in the form it opened: the binding's presets with every value
// resolved. A form reads it back with FormPresets::of(this), typically in its
// `applyPresets()` slot, for the parts it builds itself (grid columns, datasets).
//
// The steps are applied in this order of kinds: BusyWhileFilling parts disabled; Value;
// Caption; Text, Field, Visible, Enabled, ReadOnly, Checked, OnlyTab and Items in table
// order; Call; the form's applyPresets(); Choice; Click; BusyWhileFilling parts enabled;
// Focus.
struct FormPresets {
    QString item;
    QString formClass;
    QList<PresetOp> ops; // no Source and no UserParameter / VoucherCodes kinds left
    QString refusal;     // set: the command opens nothing and says this

    QVariant value(const QString &name) const;       // the last Value of that name, or invalid
    QString caption() const;                         // empty when the command sets none
    std::optional<QVariant> setting(PresetKind kind, const QString &part) const;
    QList<PresetOp> ofKind(PresetKind kind) const;

    // The presets stored on a form by the command that opened it (empty when none).
    static FormPresets of(const QObject *form);
    static constexpr const char *PropertyName = "kovira_presets";
};

// The command's presets with session values, parameters and code lists filled in.
FormPresets resolvePresets(const PresetCommand &command, const Session *session, const PresetSources &sources);

// "Η παράμετρος … δεν έχει οριστεί σωστά."
QString parameterNotSetRight(const QString &parameter);

} // namespace kovira::menu

Q_DECLARE_METATYPE(kovira::menu::FormPresets)
