/*
 * Turns spreadsheet rows and supplier invoice text into entries of one user's staging list. A
 * sheet row becomes one "##"-separated string, and the whole batch goes to a single procedure that
 * answers with the staged count and the refused rows. An invoice takes two steps: parseInvoice
 * sends each accepted line to the supplier's procedure and collects the results, then stageInvoice
 * writes the recognised ones in one transaction. Apart from constant tables nothing is kept
 * between calls; the user id passed in ties the steps together.
 */
#include "documents/model/imports/FileImports.h"

#include "core/model/sheet/SheetReader.h"
#include "core/types/TextCodec.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "documents/procedures/imports/LineImports.h"

#include <QFile>
#include <QFileInfo>

namespace kovira::docs {

bool isAbsoluteChoice(const QStringList &choices, int k)
{
    static const QStringList stock{QStringLiteral("ΠΟΣΟΤΗΤΑ = 1"), QStringLiteral("ΥΠΟΛΟΙΠΑ"), QStringLiteral("ΔΙΑΘΕΣΙΜΑ"),
                                   QStringLiteral("ΑΠΟΛΥΤΗ ΠΟΣΟΤΗΤΑ ΥΠΟΛΟΙΠΩΝ"), QStringLiteral("ΑΠΟΛΥΤΗ ΠΟΣΟΤΗΤΑ ΔΙΑΘΕΣΙΜΩΝ")};
    // This test has to come first: the stock list also has more than two choices, so its choice 3
    // would otherwise fall to the k >= 5 rule and give false. The match is on exact texts and
    // order, so a changed caption in a caller's list moves it to the general rule.
    if (choices == stock)
        return k == 3 || k == 4;
    return choices.size() > 2 && k >= 5;
}

QString noSelectionText() { return QStringLiteral("Δεν έχετε επιλέξει προϊόντα για εισαγωγή."); }
QString noImportText() { return QStringLiteral("Δεν θα εκτελεστεί εισαγωγή."); }
QString clearStagedQuestion() { return QStringLiteral("Καθαρισμός παλαιότερων προς εισαγωγή προϊόντων ?"); }
QString stagedNotEmptyWarning()
{
    return QStringLiteral("Ο πίνακας για εισαγωγή προϊόντων σε παραστατικό έχει εγγραφές. Θα χρειαστεί να καθαριστεί για να συνεχίσετε την εισαγωγή."
                          " Θα θέλατε να συνεχίσετε;");
}
QString deleteAllQuestion() { return QStringLiteral("Διαγραφή όλων των προϊόντων προς εισαγωγή."); }

int stagedCount(Database &db, qint64 userId)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ImportProductsToVouchers WHERE ImportProductToVoucher_user_id = :u"), {{QStringLiteral("u"), userId}})
        .toInt();
}

QString sheetLine(const SheetReader &sheet, int row)
{
    QString line;
    // The separator follows the last column too, so a row of empty cells still gives 26
    // characters, 13 times "##".
    for (int c = 0; c < 13; ++c)
        line += sheet.text(row, c) + QStringLiteral("##");
    return line;
}

SheetImport importLines(Database &db, qint64 userId, qint64 companyId, const QStringList &lines, const std::function<void(int, int)> &progress)
{
    SheetImport out;
    // One call and one commit for the whole sheet.
    const ProcResult r = proc::Custom_PelvaneVoucherImportLines(db, {.Company_id = companyId, .User_id = userId, .LINES = lines});
    out.staged = r.returnValue;
    // Column 0 of a refused row is its zero-based index in `lines`, column 1 the error code. For a
    // sheet, index 0 is therefore sheet row 1, the first after the header.
    for (const QVariantList &refused : r.resultSet().rows) {
        const int row = refused.at(0).toInt();
        // An index outside the list is skipped, as lines.at() requires a valid one.
        if (row >= 0 && row < lines.size())
            out.errors << QStringLiteral("ERROR : ") + QString::number(refused.at(1).toInt()) + QStringLiteral("  ") + lines.at(row);
    }
    // Called once, with done equal to total. An empty list reports (0, 0), so a receiver computing
    // a percentage must allow for a zero total.
    if (progress)
        progress(int(lines.size()), int(lines.size()));
    return out;
}

SheetImport importSheet(Database &db, qint64 userId, qint64 companyId, const SheetReader &sheet, const std::function<void(int, int)> &progress)
{
    QStringList lines;
    for (int row = 1; row < sheet.rowCount(); ++row)
        lines << sheetLine(sheet, row);
    return importLines(db, userId, companyId, lines, progress);
}

bool invoiceLinePasses(const QString &line)
{
    if (line.isEmpty())
        return false;
    // The length is measured without surrounding blanks, the "0" is looked for in the untrimmed
    // line: "15 " passes by length, "05312" by its zero, "15312" fails. at(0) relies on the empty
    // check above.
    return line.trimmed().size() <= 2 || line.at(0) == u'0';
}

QStringList readInvoiceLines(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Το αρχείο «%1» δεν ανοίγει.").arg(QFileInfo(path).fileName());
        return {};
    }
    QStringList lines = TextCodec::decode(f.readAll(), Codepage::Windows1253).split(u'\n');
    // Files with CR LF endings keep the CR after the split. Left there, a blank line would be
    // "\r", which is not empty and trims to nothing, so invoiceLinePasses would send it to the
    // parser.
    for (QString &l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return lines;
}

const QList<SupplierParser> &supplierParsers()
{
    static const QList<SupplierParser> parsers{
        {QStringLiteral("Safillo"), QStringLiteral("- [ SAFILO HELLAS ]"), QStringLiteral("SAFILO_TimologioImport")},
        {QStringLiteral("Luxottica"), QStringLiteral("- [ LUXOTTICA HELLAS ]"), QStringLiteral("LUXOTTICA_TimologioImport")}};
    return parsers;
}

QString parserMissingText(const SupplierParser &parser)
{
    if (ProcedureRegistry::global().find(parser.procedure))
        return {};
    QString supplier = parser.caption;
    // "- [ SAFILO HELLAS ]" becomes "SAFILO HELLAS" for the message.
    supplier.remove(QStringLiteral("- [ ")).remove(QStringLiteral(" ]"));
    return QStringLiteral("Η μορφή των αρχείων τιμολογίων του προμηθευτή %1 δεν έχει οριστεί στο πρόγραμμα: το αρχείο δεν διαβάστηκε"
                          " και δεν εισήχθη κανένα προϊόν.")
        .arg(supplier);
}

std::optional<QList<InvoiceLine>> parseInvoice(Database &db, qint64 userId, qint64 companyId, const SupplierParser &parser,
                                               const QStringList &lines, QString *error)
{
    // Checked before the first line, so the caller can tell a missing parser (nullopt) from an
    // invoice with no passing lines (an empty list).
    const QString missing = parserMissingText(parser);
    if (!missing.isEmpty()) {
        if (error)
            *error = missing;
        return std::nullopt;
    }
    QList<InvoiceLine> out;
    for (const QString &line : lines) {
        if (!invoiceLinePasses(line))
            continue;
        const ProcResult r = db.call(parser.procedure, {{QStringLiteral("@User_id"), userId},
                                                        {QStringLiteral("@Company_id"), companyId},
                                                        {QStringLiteral("@Line"), line.left(7000)}});
        InvoiceLine l;
        // A positive return value is the product id; zero or below marks the line as unrecognised.
        // Such a line still joins the result with its title, price and quantity, and stageInvoice
        // later leaves it out.
        const bool known = r.returnValue > 0;
        l.productId = known ? r.returnValue : -1;
        const QString code = r.output(QStringLiteral("@ReturnProduct_code")).toString();
        l.code = known ? code : QStringLiteral("-");
        l.title = r.output(QStringLiteral("@ReturnProduct_Title")).toString();
        l.price = Money::fromVariant(r.output(QStringLiteral("@ReturnProduct_Price")));
        l.quantity = Money::fromVariant(r.output(QStringLiteral("@ReturnProduct_Quantity")));
        l.supplierBarcode = r.output(QStringLiteral("@ReturnProduct_SupplierBarCode")).toString();
        l.category = r.output(QStringLiteral("@ReturnProduct_Category")).toString();
        // Taken from the parser's raw code, not from l.code, so an unrecognised line does not get
        // "-" here. A code "ABC123" gives "ABC".
        l.manufacturerType = code.left(3);
        out << l;
    }
    return out;
}

int stageInvoice(Database &db, qint64 userId, const QList<InvoiceLine> &lines)
{
    int n = 0;
    db.transaction(Database::Mode::Write, [&] {
        for (const InvoiceLine &l : lines) {
            // Unrecognised lines carry -1 and are not counted, so the result can be smaller than
            // the list. A product on two lines is inserted twice, once per line.
            if (l.productId <= 0)
                continue;
            proc::InsertImportProductToVoucher(db, {.User_ID = userId, .Product_ID = l.productId, .Product_Quantity = l.quantity.toDouble()});
            ++n;
        }
    });
    return n;
}

} // namespace kovira::docs
