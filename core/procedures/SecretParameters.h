#pragma once

// Parameters that hold passwords and keys of outside services. Ordinary reads (the
// session's parameter table, one parameter, the administration list) show them masked;
// only SelectParameterSecret, called right before the outgoing call that needs the clear
// value, returns it. A mask sent back by the administration list keeps the stored value.
#include "database/Procedure.h"
#include "database/ProcedureRight.h"

#include <QStringList>

namespace kovira::secrets {

inline const QStringList &parameterCodes()
{
    static const QStringList codes{QStringLiteral("GSISPassword"),       QStringLiteral("GDriveKeys"),          QStringLiteral("Mail_Password"),
                                   QStringLiteral("SMSpass"),            QStringLiteral("SMSSharedPass"),       QStringLiteral("EshopFTP_password"),   QStringLiteral("Brimsarftp_Password"),
                                   QStringLiteral("Tranzila_TranzilaPW"), QStringLiteral("ftp_Password")};
    return codes;
}

inline bool isSecretParameter(const QString &code) { return parameterCodes().contains(code.trimmed(), Qt::CaseInsensitive); }

// Who may have a secret in clear besides the administrator: a user holding the right of the
// command that sends it to its service. A secret no command of a clerk sends (mail, SMS and
// FTP passwords) goes to the administrator only.
inline ProcedureRight secretRight(const QString &code)
{
    const QString c = code.trimmed().toLower();
    if (c == QLatin1String("gsispassword")) // the tax-registry look-up of the party card
        return {ProcedureRight::Kind::Action,
                {QStringLiteral("Customers_Edit_Form/New"), QStringLiteral("Customers_Edit_Form/Store"),
                 QStringLiteral("Suppliers_Edit_Form/New"), QStringLiteral("Suppliers_Edit_Form/Store")},
                {}};
    if (c == QLatin1String("tranzila_tranzilapw")) // the card charge of a document's settlement
        return {ProcedureRight::Kind::Action,
                {QStringLiteral("Sales_Vouchers_View_btn/New"), QStringLiteral("Sales_Vouchers_View_btn/Store"),
                 QStringLiteral("Sales_Vouchers_View_btn/Sales_VoucherCreateTranscations")},
                {}};
    if (c == QLatin1String("gdrivekeys")) // the upload of a scanned file of a document or a party
        return {ProcedureRight::Kind::Action,
                {QStringLiteral("Sales_Vouchers_View_btn/Store"), QStringLiteral("Buys_Vouchers_View_btn/Store"),
                 QStringLiteral("Customers_Edit_Form/Store"), QStringLiteral("Suppliers_Edit_Form/Store")},
                {}};
    return {ProcedureRight::Kind::Administrator, {}, {}};
}

inline QString mask() { return QStringLiteral("••••••••"); }

inline QVariant masked(const QVariant &value)
{
    return value.isNull() || value.toString().isEmpty() ? value : QVariant(mask());
}

// Masks the value columns of the rows whose code column names a secret parameter.
inline void maskRows(ResultSet &rows, const QString &codeColumn, const QStringList &valueColumns)
{
    const int code = rows.column(codeColumn);
    if (code < 0)
        return;
    QList<int> values;
    for (const QString &v : valueColumns)
        if (const int c = rows.column(v); c >= 0)
            values << c;
    for (QVariantList &row : rows.rows)
        if (isSecretParameter(row.at(code).toString()))
            for (int c : std::as_const(values))
                row[c] = masked(row.at(c));
}

} // namespace kovira::secrets
