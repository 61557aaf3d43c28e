#include "reports/model/ReportTemplate.h"

#include <QFile>

namespace kovira::report {

// The layouts a new workstation prints with until RTMs/ holds its own files of that name,
// compiled in from reports/resources/. Fields are the columns of VoucherGet4Print; the VAT
// analysis reads VouchersVats_pipe.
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

QStringList ReportTemplates::builtInNames() { return {QStringLiteral("invoice.rtm"), QStringLiteral("envelope.rtm"), QStringLiteral("stock_card.rtm")}; }

} // namespace kovira::report
