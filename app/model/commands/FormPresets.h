#pragma once

#include "app/model/commands/CommandTable.h"

#include <QDate>
#include <QMetaType>

#include <functional>
#include <optional>

class QObject;

namespace kovira {
class Session;
}

namespace kovira::menu {

// Where the values of a command's presets come from besides the session.
struct PresetSources {
    // A user parameter's Value1 by code (SelectParameter); unset: every parameter is empty.
    std::function<QString(const QString &code)> userParameter;
    // Descriptions of the document codes of a type the user may use, in the codes' order.
    std::function<QStringList(int type)> voucherCodes;
    // Descriptions of the company's codes that keep pending documents, in order.
    std::function<QStringList()> pendingVoucherCodes;
    QDate today;                    // invalid: the current date
    QObject *mainWindow = nullptr;  // Source::MainWindow
};

// What one command set in the form it opened: the binding's presets with every value
// resolved. A form reads it back with FormPresets::of(this), typically in its
// `applyPresets()` slot, for the parts it builds itself (grid columns, datasets).
//
// The steps are applied in this order of kinds: BusyWhileFilling parts disabled; Value;
// Caption; Text, Field, Visible, Enabled, ReadOnly, Checked, OnlyTab and Items in table
// order; Call; the form's applyPresets(); Click; BusyWhileFilling parts enabled; Focus.
struct FormPresets {
    QString item;
    QString formClass;
    QList<PresetOp> ops; // no Source and no UserParameter / VoucherCodes kinds left

    QVariant value(const QString &name) const;       // the last Value of that name, or invalid
    QString caption() const;                         // empty when the command sets none
    std::optional<QVariant> setting(PresetKind kind, const QString &part) const;
    QList<PresetOp> ofKind(PresetKind kind) const;

    // The presets stored on a form by the command that opened it (empty when none).
    static FormPresets of(const QObject *form);
    static constexpr const char *PropertyName = "kovira_presets";
};

// The binding's presets with session values, parameters and code lists filled in.
FormPresets resolvePresets(const CommandBinding &binding, const Session *session, const PresetSources &sources);

} // namespace kovira::menu

Q_DECLARE_METATYPE(kovira::menu::FormPresets)
