#pragma once

#include "database/ProcedureDecl.h"

#include <QList>
#include <QString>
#include <QVariantMap>

// Ledger-link exports: the rows of a period (or the accounts) with the text of each file line
// in `Line`, laid out by the rows of GLExportLayouts.

namespace kovira {
class Database;
}

namespace kovira::finance {

struct LayoutField {
    QString field;
    int width = 0;
    QChar align = u'L';
    QChar pad = u' ';
    QString format;
    QString separator;
};

// The fields a layout may name for each file (anything else is refused when the layout is read).
QStringList layoutFieldNames(const QString &file);

// The layout of a file for one general-ledger software (other files: 0); a software without
// rows of its own takes the rows of 0. Throws DbError for a field the file does not offer.
QList<LayoutField> readLayout(Database &db, const QString &file, int software);

// One line from a row's values by field name: dates through the format, amounts with two
// decimals and the format's separator, widths cut or padded.
QString layoutLine(const QList<LayoutField> &layout, const QVariantMap &row);

} // namespace kovira::finance

// The party movements of a period: sales (@Type 1, customers) or purchases (2, suppliers),
// of one storage or all, with the line of the general-ledger software's layout (0 to 4).
KOVIRA_DECLARE_PROCEDURE(GLExport, Company,
                         (Company_ID, in, Int, Company, 0),
                         (User_ID, required, Int, ActingUser),
                         (Storage_id, in, Int, Storage, 0),
                         (StartDate, in, QDate, None, QDate()),
                         (EndDate, in, QDate, None, QDate()),
                         (Type, in, Int, None, 1),
                         (GLSoftware, in, Int, None, 0))

// The company's customers (@CustomerType 1) or suppliers (2), one line each.
KOVIRA_DECLARE_PROCEDURE(GLExportCustomers, Company,
                         (Company_ID, in, Int, Company, 0),
                         (User_ID, required, Int, ActingUser),
                         (CustomerType, in, Int, None, 1))

// The party movements of a period for revenue-and-expense books, with their net values.
KOVIRA_DECLARE_PROCEDURE(GLExportEsodaEksoda, Company,
                         (Company_ID, in, Int, Company, 0),
                         (User_ID, required, Int, ActingUser),
                         (Storage_id, in, Int, Storage, 0),
                         (StartDate, in, QDate, None, QDate()),
                         (EndDate, in, QDate, None, QDate()),
                         (Type, in, Int, None, 1))
