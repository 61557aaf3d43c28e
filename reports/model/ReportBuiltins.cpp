#include "reports/model/ReportTemplate.h"

#include <QDir>
#include <QFile>

namespace kovira::report {

// The layouts a new workstation prints with until RTMs/ holds its own files of that name,
// compiled in from reports/resources/. The invoice and the envelope print the columns of
// VoucherGet4Print (the VAT analysis reads VouchersVats_pipe); the ledger lists print the
// rows of the movements browser and of the party statement; the movement receipt prints
// the row of SelectTransaction4Print.
QByteArray ReportTemplates::builtIn(const QString &name)
{
    // A layout of a second folder is built in under its file name.
    QString file;
    if (!split(name, nullptr, &file))
        return {};
    const QString n = file.toLower();
    if (!builtInNames().contains(n))
        return {};
    QFile f(QStringLiteral(":/reports/") + n);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Every layout under reports/resources/ travels in; the list is read from the resources so a
// new built-in needs no edit here.
QStringList ReportTemplates::builtInNames()
{
    QStringList names = QDir(QStringLiteral(":/reports")).entryList(QDir::Files, QDir::Name);
    for (QString &n : names)
        n = n.toLower();
    return names;
}

} // namespace kovira::report
