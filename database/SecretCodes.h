#pragma once

// The parameters that hold passwords and keys of outside services, and who may have each in
// clear: the procedures check it, and on PostgreSQL the server keeps the rows from every
// user's role that may not (ServerRoles).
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

} // namespace kovira::secrets
