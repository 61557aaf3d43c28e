#include "reports/model/ReportTemplate.h"

#include <QFile>

namespace kovira::report {

// The layouts a new workstation prints with until RTMs/ holds its own files of that name,
// compiled in from reports/resources/. The invoice and the envelope print the columns of
// VoucherGet4Print (the VAT analysis reads VouchersVats_pipe); the ledger lists print the
// rows of the movements browser and of the party statement; the movement receipt prints
// the row of SelectTransaction4Print.
QByteArray ReportTemplates::builtIn(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (!builtInNames().contains(n))
        return {};
    QFile f(QStringLiteral(":/reports/") + n);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QStringList ReportTemplates::builtInNames()
{
    return {QStringLiteral("invoice.rtm"),           QStringLiteral("envelope.rtm"),
            QStringLiteral("customers_results.rtm"), QStringLiteral("suppliers_results.rtm"),
            QStringLiteral("vouchers_results.rtm"),  QStringLiteral("report_customervouchersdetails.rtm"),
            QStringLiteral("stock_card.rtm"),        QStringLiteral("transaction.rtm"),
            QStringLiteral("storages_results.rtm"),  QStringLiteral("party_ledger.rtm"),
            QStringLiteral("party_balances.rtm")};
}

} // namespace kovira::report
