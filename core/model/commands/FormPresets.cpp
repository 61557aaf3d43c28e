/*
 * Turns a command's preset steps into steps with plain values, and answers questions about the
 * result. resolvePresets walks the steps in table order, reads the session and the callbacks of
 * PresetSources, and either appends each step, drops it or refuses the whole command. The finished
 * FormPresets travels on the form as a dynamic property, from which of() reads it back. The lookup
 * methods scan ops and let the last matching step win, so a later step in a table overrides an
 * earlier one.
 */
#include "core/model/commands/FormPresets.h"

#include "core/model/session/Session.h"

#include <QObject>

namespace kovira::menu {

QVariant FormPresets::value(const QString &name) const
{
    QVariant out;
    for (const PresetOp &op : ops)
        if (op.kind == PresetKind::Value && op.target == name)
            out = op.value;
    return out;
}

QString FormPresets::caption() const
{
    QString out;
    for (const PresetOp &op : ops)
        if (op.kind == PresetKind::Caption)
            out = op.value.toString();
    return out;
}

// An empty optional means that no step names this part. A step whose value is an invalid QVariant
// still gives a filled optional, so callers can tell the two apart.
std::optional<QVariant> FormPresets::setting(PresetKind kind, const QString &part) const
{
    std::optional<QVariant> out;
    for (const PresetOp &op : ops)
        if (op.kind == kind && op.target == part)
            out = op.value;
    return out;
}

QList<PresetOp> FormPresets::ofKind(PresetKind kind) const
{
    QList<PresetOp> out;
    for (const PresetOp &op : ops)
        if (op.kind == kind)
            out << op;
    return out;
}

FormPresets FormPresets::of(const QObject *form)
{
    if (!form)
        return {};
    // On a form without the property this converts an invalid QVariant, which gives a default
    // FormPresets with no steps.
    return form->property(PropertyName).value<FormPresets>();
}

namespace {

QVariant sourceValue(Source source, const Session *session, const PresetSources &sources)
{
    // A day given in sources replaces the clock for both Today and CurrentYear.
    const QDate today = sources.today.isValid() ? sources.today : QDate::currentDate();
    switch (source) {
    case Source::Today: return today;
    case Source::CurrentYear: return QString::number(today.year());
    // Without a session the ids resolve to 0 and the flags further down to false, so the step
    // still has a value of the expected type.
    case Source::CompanyId: return session ? session->Company_ID : 0;
    case Source::UserId: return session ? session->User_ID : 0;
    case Source::ShopStorageForVouchers: return session ? session->ShopStorageForVouchers : 0;
    case Source::DefaultSalesman: return session ? session->DefaultSalesman_id : 0;
    case Source::Offline: return session && session->Offline;
    case Source::TransactionLockDate: return session && session->TransactionLockDate;
    case Source::TransactionLockStorage: return session && session->TransactionLockStorage;
    case Source::MainWindow: return QVariant::fromValue(sources.mainWindow);
    case Source::Record: return {}; // read by the caller, which knows the column
    case Source::EmptyDate: return QDate();
    }
    return {};
}

// Used for steps marked onlyWhenSet. False and empty text count as unset, but a number never does:
// an id of 0 is still passed to the form.
bool isUnset(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    if (v.typeId() == QMetaType::Bool)
        return !v.toBool();
    if (v.typeId() == QMetaType::QString)
        return v.toString().isEmpty();
    return false;
}

} // namespace

QString parameterNotSetRight(const QString &parameter)
{
    return QStringLiteral("Η παράμετρος %1 δεν έχει οριστεί σωστά.").arg(parameter);
}

FormPresets resolvePresets(const PresetCommand &command, const Session *session, const PresetSources &sources)
{
    FormPresets out;
    out.item = command.item;
    out.formClass = command.form;
    // Each step is copied, because the cases below rewrite its kind and value while the command's
    // own table must stay as it is for the next opening.
    for (PresetOp op : command.presets) {
        switch (op.kind) {
        case PresetKind::UserParameter: {
            const QString value = sources.userParameter ? sources.userParameter(op.value.toString()) : QString();
            // Dropping the step keeps what the form was designed with. Without onlyWhenSet the
            // empty text is passed on and overwrites it.
            if (op.onlyWhenSet && value.isEmpty())
                continue;
            op.kind = PresetKind::Value;
            op.value = value;
            break;
        }
        case PresetKind::VoucherCodes: {
            const int type = op.value.toInt();
            // One step becomes two: type 5 gives the Value VoucherCodes_type = 5, then an Items
            // step on the original target. The Value is added even when no code list can be
            // supplied.
            PresetOp kind{PresetKind::Value, QStringLiteral("VoucherCodes_type"), type, std::nullopt, false};
            out.ops << kind;
            if (!sources.voucherCodes)
                continue;
            op.kind = PresetKind::Items;
            op.value = sources.voucherCodes(type);
            break;
        }
        case PresetKind::PendingVoucherCodes: {
            PresetOp kind{PresetKind::Value, QStringLiteral("VoucherCodes_pending"), true, std::nullopt, false};
            out.ops << kind;
            if (!sources.pendingVoucherCodes)
                continue;
            op.kind = PresetKind::Items;
            op.value = sources.pendingVoucherCodes();
            break;
        }
        case PresetKind::ListedVoucherCodes: {
            // With found types (7, "A") and (9, "B"), a false third entry gives the Choice 7 and a
            // true one gives the texts "A" and "B".
            const QVariantList spec = op.value.toList();
            const QString parameter = spec.value(0).toString();
            const auto found = sources.listedVoucherCodes ? sources.listedVoucherCodes(parameter, spec.value(1).toInt())
                                                          : QList<std::pair<qint64, QString>>();
            if (found.isEmpty()) {
                out.refusal = parameterNotSetRight(parameter);
                // Steps resolved so far are thrown away, so a refused command carries only its
                // item, form class and message.
                out.ops.clear();
                return out;
            }
            op.kind = PresetKind::Choice;
            if (spec.value(2).toBool()) {
                QStringList texts;
                for (const auto &type : found)
                    texts << type.second;
                op.value = texts;
            } else {
                op.value = found.first().first;
            }
            break;
        }
        default:
            if (op.source == Source::EmptyDate && session && session->CannotChangeDate)
                continue; // the dates stay as the form has them
            if (op.source == Source::Record) {
                // The value holds the column name before this line and the column's content after
                // it.
                op.value = sources.record ? sources.record(op.value.toString()) : QVariant();
                op.source.reset();
            } else if (op.source) {
                op.value = sourceValue(*op.source, session, sources);
                // With the source cleared, the step looks like one written with a literal value,
                // which is what the applying code expects.
                op.source.reset();
                if (op.onlyWhenSet && isUnset(op.value))
                    continue;
            }
            break;
        }
        // The condition has been dealt with by now, so no step in the result carries it.
        op.onlyWhenSet = false;
        out.ops << op;
    }
    return out;
}

} // namespace kovira::menu
