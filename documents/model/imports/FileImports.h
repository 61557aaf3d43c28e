#pragma once

// The two file imports of the entry form and the staging of a grid's selected products,
// without widgets. Each fills the user's staging list; the list reaches the document at
// its next move (VouchersDetailsTempImportProductsToVouchers).
#include "core/types/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kovira {
class Database;
class SheetReader;
} // namespace kovira

namespace kovira::docs {

// ---- staging from a grid
// Whether quantity choice `k` of a caller's list takes the column's absolute value: in the
// five-choice stock list choices 3 and 4, in every other list of more than two choices
// every choice from 5 on.
bool isAbsoluteChoice(const QStringList &choices, int k);
QString noSelectionText();
QString noImportText();
QString clearStagedQuestion();

// ---- staging list
int stagedCount(Database &db, qint64 userId);
QString stagedNotEmptyWarning();
QString deleteAllQuestion();

// ---- the spreadsheet import
// One sheet row as the import procedure takes it: the texts of columns A to M, each
// followed by "##".
QString sheetLine(const SheetReader &sheet, int row);
struct SheetImport {
    int staged = 0;
    QStringList errors; // "ERROR : <code>  <line>", one per refused row
};
// Every row after the header, each as Custom_PelvaneVoucherImport takes it, in one call;
// `progress` (done, total) when the rows are in. The rows go in as one transaction: a
// refused row is reported and skipped, a database error ends the run with nothing staged
// or created and reaches the caller (DbError).
SheetImport importSheet(Database &db, qint64 userId, qint64 companyId, const SheetReader &sheet,
                        const std::function<void(int, int)> &progress = {});
// The same for rows already in the procedure's form (sheetLine).
SheetImport importLines(Database &db, qint64 userId, qint64 companyId, const QStringList &lines,
                        const std::function<void(int, int)> &progress = {});

// ---- the supplier invoice files
// Lines of 2 characters or fewer, and longer lines starting with "0", go to the parser;
// an empty line is skipped.
bool invoiceLinePasses(const QString &line);
// The file's lines as the workstation's 8-bit text (Windows-1253).
QStringList readInvoiceLines(const QString &path, QString *error);

struct InvoiceLine {
    qint64 productId = -1; // -1: the supplier's parser did not recognise it
    QString code = QStringLiteral("-");
    QString title, supplierBarcode, category, manufacturerType;
    Money price, quantity;
};

struct SupplierParser {
    QString name;      // "Safillo"
    QString caption;   // "- [ SAFILO HELLAS ]"
    QString procedure; // the parser of the supplier's file layout
};
const QList<SupplierParser> &supplierParsers();
// The message of a supplier whose file layout the program does not read yet; empty when
// its parser is there.
QString parserMissingText(const SupplierParser &parser);
// Each passing line through the supplier's parser. Nullopt with *error when the parser is
// missing (nothing read).
std::optional<QList<InvoiceLine>> parseInvoice(Database &db, qint64 userId, qint64 companyId, const SupplierParser &parser,
                                               const QStringList &lines, QString *error);
// Stages the recognised lines (product, quantity).
int stageInvoice(Database &db, qint64 userId, const QList<InvoiceLine> &lines);

} // namespace kovira::docs
