/*
 * Turns the rows of an EDI query into a sheet to export and proposes a path for its file.
 * `ediSheet` splits the columns and keeps the first row's file name, shortcut and number;
 * `ediCaption` and `ediProposal` then build the window title and the path from those texts. Names
 * from the data pass through `safeFileName` before they join the folder.
 */
#include "documents/model/browser/EdiExport.h"

#include "core/model/session/Workstation.h"

#include <QDir>

namespace kovira::docs::browser {

bool isTechnicalEdiColumn(const QString &column)
{
    static const QStringList names{QStringLiteral("#FILENAME#"), QStringLiteral("Secret_VoucherCode_shortcut"),
                                   QStringLiteral("Secret_Voucher_number"), QStringLiteral("Voucher_id")};
    return names.contains(column, Qt::CaseInsensitive);
}

EdiSheet ediSheet(const ResultSet &rows)
{
    EdiSheet sheet;
    QList<int> keep;
    // Positions are collected once from the headings and then applied to each row, so values stay
    // under their columns wherever the technical ones stand.
    for (int i = 0; i < rows.columns.size(); ++i) {
        if (isTechnicalEdiColumn(rows.columns.at(i))) {
            sheet.technical << rows.columns.at(i);
        } else {
            keep << i;
            sheet.columns << rows.columns.at(i);
        }
    }
    for (const QVariantList &r : rows.rows) {
        QVariantList out;
        // `value` gives an empty variant when a row is shorter than the headings, where `at` would
        // be out of range.
        for (int i : std::as_const(keep))
            out << r.value(i);
        sheet.rows << out;
    }
    if (rows.rowCount() > 0) {
        sheet.fileName = rows.value(0, QStringLiteral("#FILENAME#")).toString().trimmed();
        sheet.shortcut = rows.value(0, QStringLiteral("Secret_VoucherCode_shortcut")).toString().trimmed();
        sheet.number = rows.value(0, QStringLiteral("Secret_Voucher_number")).toString().trimmed();
    }
    return sheet;
}

QString safeFileName(const QString &name)
{
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    QString out;
    for (const QChar c : name) {
        // Format characters are invisible marks, such as those that reverse the reading direction,
        // and could disguise a name.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            continue;
        out.append(reserved.contains(c) ? u'_' : c);
    }
    // One pass can leave a new pair behind, so it repeats: four dots become two, then one.
    while (out.contains(QStringLiteral("..")))
        out.replace(QStringLiteral(".."), QStringLiteral("."));
    // A leading dot would hide the file; trailing dots and blanks are dropped by some systems.
    while (!out.isEmpty() && (out.front() == u'.' || out.front().isSpace()))
        out.remove(0, 1);
    while (!out.isEmpty() && (out.back() == u'.' || out.back().isSpace()))
        out.chop(1);
    return out;
}

QString ediCaption(const EdiSheet &sheet)
{
    return QStringLiteral(" EDI παραστατικού") + QString(7, u' ') + sheet.shortcut + u'-' + sheet.number;
}

QString ediProposal(const EdiSheet &sheet, const QString &xlsOrXlsx, const QString &folder)
{
    // For example, `A?B.txt` becomes `A_B.txt`, loses its extension and gives `A_B.xlsx`. The
    // second cleaning removes a blank or dot that stood before the extension.
    QString base = safeFileName(sheet.fileName);
    // The name may come with the partner's text extension: the sheet gets its own.
    if (base.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive))
        base = safeFileName(base.chopped(4));
    if (base.isEmpty())
        base = safeFileName(sheet.shortcut + u'-' + sheet.number);
    if (base.isEmpty())
        base = QStringLiteral("EDI");
    // Only `xls`, in upper or lower case, selects the old format; other settings, an empty one
    // included, give `.xlsx`.
    const QString suffix = xlsOrXlsx.trimmed().toLower() == QLatin1String("xls") ? QStringLiteral(".xls") : QStringLiteral(".xlsx");
    return QDir(folder).filePath(base + suffix);
}

QString ediExportFolder() { return Workstation::path(QStringLiteral("EXPORT")); }

} // namespace kovira::docs::browser
