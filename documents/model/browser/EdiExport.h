#pragma once

// A document's EDI rows as the export window shows and writes them: the technical
// columns of VoucherGet4EDI kept apart (never shown, never exported), the file name it
// proposes made safe, in the folder EXPORT of the workstation.
#include "database/Procedure.h"

#include <QString>
#include <QStringList>

namespace kovira::docs::browser {

struct EdiSheet {
    QStringList technical;  // the technical columns present, in their order
    QStringList columns;    // the export columns, in the procedure's order
    QList<QVariantList> rows; // the export columns' values
    QString fileName;       // #FILENAME# of the first row (empty when none)
    QString shortcut;       // Secret_VoucherCode_shortcut
    QString number;         // Secret_Voucher_number
};

// Technical columns by name, whatever their number and place.
bool isTechnicalEdiColumn(const QString &column);
EdiSheet ediSheet(const ResultSet &rows);

// A name for a file in one folder: no path separators, no "..", no control or
// reserved characters, no blanks or dots at the ends; empty when nothing is left.
QString safeFileName(const QString &name);
// " EDI παραστατικού" + seven blanks + shortcut + "-" + number.
QString ediCaption(const EdiSheet &sheet);
// <folder>/<#FILENAME# or shortcut-number, made safe>.<xls|xlsx by the setting>.
QString ediProposal(const EdiSheet &sheet, const QString &xlsOrXlsx, const QString &folder);
// EXPORT in the workstation folder.
QString ediExportFolder();

} // namespace kovira::docs::browser
