/*
 * Runs a scanning session for a document: a scan is resolved to a product, and each piece is added
 * to a list in memory and to the user's text file, from which a later session can resume. Pieces
 * are also counted towards a box; a full or closed box plays a sound and prints the labels queued
 * for it. Finally apply() passes the joined barcodes to procedures that either replace or extend
 * the open document's lines. Questions, messages, printing and sound go through handlers that may
 * be unset.
 */
#include "documents/model/imports/BarcodeScan.h"

#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/Text.h"
#include "database/Database.h"
#include "documents/procedures/imports/LineImports.h"
#include "reports/model/LayoutParameter.h"
#include "reports/model/ReportTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace kovira::docs {

// ---------------------------------------------------------------- the scan file

BarcodeScanFile::BarcodeScanFile(const QString &userName) : m_path(pathFor(userName)) {}

QString BarcodeScanFile::pathFor(const QString &userName)
{
    return QDir(Workstation::usesFolder()).filePath(QStringLiteral("Barcodes_") + safeFilePart(userName) + QStringLiteral(".txt"));
}

bool BarcodeScanFile::exists() const { return QFileInfo::exists(m_path); }

QStringList BarcodeScanFile::read() const
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Blank lines between scans are kept; only the empty piece after the final break goes, so
    // "A\nB\n" gives A and B.
    QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    // The line break after the last scan starts no line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    return lines;
}

void BarcodeScanFile::append(const QString &line)
{
    // The file is opened and closed for each line, so a scan has been handed to the system before
    // the next one starts.
    QFile f(m_path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write(line.toUtf8() + '\n');
    f.flush();
}

void BarcodeScanFile::rewrite(const QStringList &lines)
{
    QFile f(m_path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    for (const QString &l : lines)
        f.write(l.toUtf8() + '\n');
}

void BarcodeScanFile::remove() { QFile::remove(m_path); }

// ---------------------------------------------------------------- the dialog's model

BarcodeScan::BarcodeScan(Database &db, Session &session) : m_db(db), m_session(session), m_file(session.Username) {}

void BarcodeScan::takeSavedScans(bool use)
{
    // Resuming replaces the list with the file's lines and leaves the file in place, so later
    // scans append to the same sequence. Declining deletes the file but does not touch the list.
    if (use)
        m_lines = m_file.read();
    else
        m_file.remove();
}

void BarcodeScan::setLines(const QStringList &lines)
{
    m_lines = lines;
    // The file is rewritten to match the edited list; otherwise a resumed session would bring back
    // the old lines.
    m_file.rewrite(m_lines);
}

qint64 BarcodeScan::lookup(const QString &text) const
{
    // The result is 0 when nothing matches and negative when several products do; scan() treats
    // both as not found.
    return proc::SelectProduct_idUsingBarcode(m_db, {.Company_id = m_session.Company_ID, .User_ID = m_session.User_ID, .Product_SearchString = text, .type = 0})
        .returnValue;
}

ProductStock BarcodeScan::stockOf(qint64 productId) const
{
    // The company is part of the condition, so an id from another company yields the default
    // amounts.
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT product_TotalQuantity, product_Waiting, product_blockedquantity, product_freeQuantity FROM Products"
                                            " WHERE product_id = :id AND product_company_id = :c"),
                             {{QStringLiteral("id"), productId}, {QStringLiteral("c"), m_session.Company_ID}});
    ProductStock s;
    if (q.next()) {
        s.total = Money::fromVariant(q.value(0));
        s.waiting = Money::fromVariant(q.value(1));
        s.blocked = Money::fromVariant(q.value(2));
        s.free = Money::fromVariant(q.value(3));
    }
    return s;
}

BarcodeScan::Scan BarcodeScan::scan(const QString &typed)
{
    Scan out;
    if (typed.isEmpty())
        return out;
    out.barcode = typed;
    qint64 id = lookup(typed);
    if (search == SmartSearch && id > 0) {
        // The lookup opens with the title up to its first "/": the product's family.
        const QString title = m_db.scalar(QStringLiteral("SELECT product_title FROM Products WHERE product_id = :id"), {{QStringLiteral("id"), id}}).toString();
        const qsizetype slash = title.indexOf(u'/');
        // A title "ABC/12" gives the family "ABC/", slash included; a title without a slash gives
        // an empty text.
        const QString family = slash < 0 ? QString() : title.left(slash + 1);
        // The picked product replaces the one looked up, and its own barcode is what gets listed.
        // Without a handler the id becomes 0 and the scan ends as not found.
        id = pickProduct ? pickProduct(family) : 0;
        if (id > 0)
            out.barcode = m_db.scalar(QStringLiteral("SELECT Product_BarCode FROM Products WHERE product_id = :id AND product_company_id = :c"),
                                      {{QStringLiteral("id"), id}, {QStringLiteral("c"), m_session.Company_ID}})
                              .toString();
    }
    // Covers no match, several matches and a cancelled pick; the result still carries the typed
    // barcode.
    if (id < 1)
        return out;
    out.found = true;
    out.productId = id;
    out.stock = stockOf(id);
    if (quantityChoice == EveryScanOne) {
        perScan(id, out.barcode);
        out.added = 1;
        return out;
    }
    for (;;) {
        const std::optional<QString> answer = askQuantity ? askQuantity() : std::nullopt;
        // Cancel still reports the product and its stock, with added left at 0.
        if (!answer)
            return out;
        if (!IsInteger(answer->trimmed()))
            continue; // asked again until the answer is a whole number
        const int n = answer->trimmed().toInt();
        // Each piece passes through perScan() separately, so an answer of 5 can fill a box partway
        // and start counting the next one. Zero or a negative number adds nothing.
        for (int i = 0; i < n; ++i)
            perScan(id, out.barcode);
        out.added = qMax(0, n);
        return out;
    }
}

void BarcodeScan::perScan(qint64 productId, const QString &barcode)
{
    m_lines << barcode;
    m_file.append(barcode);
    ++counter;
    // The label is queued before boxCheck(), so the piece that fills a box is printed with that
    // box.
    if (!labelLayout().isEmpty())
        proc::LabelsQueueProduct(m_db, {.User_ID = m_session.User_ID, .Scratch_Key = m_session.ScratchKey, .Product_id = productId, .Quantity = 1});
    boxCheck();
}

void BarcodeScan::boxCheck()
{
    // With 12 scans per box, the twelfth piece finishes the box and counting restarts at 0. A box
    // size of 0 turns this off, and without notify the counter keeps rising.
    if (counter == scansPerBox && scansPerBox > 0 && notify) {
        finishBox();
        counter = 0;
    }
}

void BarcodeScan::finishBox()
{
    const QString wav = soundFile();
    // The sound does not depend on a label layout; without a layout the box still beeps, but
    // nothing is printed and the box number stays.
    if (sound && !wav.isEmpty())
        sound->play(wav);
    const QString layout = labelLayout();
    if (!layout.isEmpty()) {
        // The queued labels are fetched and printed before they are cleared. The box number rises
        // after printing, so the sheet bears the number of the box just filled, and the cleared
        // queue keeps these labels off the next sheet.
        const ProcResult rows = proc::Labels2Print(m_db, {.User_ID = m_session.User_ID, .Offset = 0, .Scratch_Key = m_session.ScratchKey});
        if (labels)
            labels->print(layout, rows.resultSets.isEmpty() ? ResultSet() : rows.resultSet(0), QString::number(box), customerName);
        ++box;
        clearLabels();
    }
}

void BarcodeScan::closeBox()
{
    // A box that has just been filled automatically leaves the counter at 0, so closing does not
    // print it a second time.
    if (counter <= 0)
        return;
    finishBox();
    counter = 0;
}

QString BarcodeScan::labelLayoutFile() const
{
    // Only a file of the template folder: a parameter never names a file elsewhere.
    const QString name = report::layoutFromParameter(m_session.Barcode4VoucherLabelsReportFile);
    if (name.isEmpty())
        return {};
    const QString path = report::ReportTemplates::filePath(name);
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

QString BarcodeScan::labelLayout() const
{
    const QString name = report::layoutFromParameter(m_session.Barcode4VoucherLabelsReportFile);
    if (name.isEmpty())
        return {};
    // A file in the template folder takes precedence. Without one, the name is accepted only if it
    // is the built-in box layout, compared without regard to case; any other name gives an empty
    // result, which turns label queueing and printing off.
    if (!labelLayoutFile().isEmpty())
        return name;
    return name.compare(builtInBoxLayout(), Qt::CaseInsensitive) == 0 && !report::ReportTemplates::builtIn(name).isEmpty() ? name : QString();
}

std::optional<report::ReportDocument> BarcodeScan::boxSheet(const QString &layout, const ResultSet &labels, const QString &box, const QString &customer,
                                                            QString *error)
{
    report::ReportTemplate tpl;
    if (!report::ReportTemplates::load(layout, &tpl, error))
        return std::nullopt;
    // The two label objects are optional: a template lacking either one is still filled with the
    // rows and returned.
    if (report::ReportObject *o = tpl.object(QStringLiteral("Box_label")))
        o->text = box;
    if (report::ReportObject *o = tpl.object(QStringLiteral("Customer_label")))
        o->text = customer;
    report::ReportData data;
    data.main = report::ReportTable::fromResultSet(labels);
    return report::ReportDocument(std::move(tpl), std::move(data));
}

QString BarcodeScan::soundFile() const
{
    const QString path = QDir(Workstation::usesFolder()).filePath(QStringLiteral("BarcodesBeep.wav"));
    return QFileInfo::exists(path) ? path : QString();
}

void BarcodeScan::clearLabels() { proc::LabelsClear(m_db, {.User_ID = m_session.User_ID, .Scratch_Key = m_session.ScratchKey}); }

int BarcodeScan::apply(FinalUse use)
{
    const QString list = joined();
    if (use == ReplaceLines) {
        // The check runs before anything is replaced, so a refusal returns 2 with the document's
        // lines untouched.
        const ProcResult check = proc::VouchersCheckDetailsTempBarcodes(m_db, {.User_id = m_session.User_ID, .Scratch_Key = m_session.ScratchKey, .Barcodes = list});
        const QString problem = check.output(QStringLiteral("@Barcodes_Problem")).toString();
        const QString missing = check.output(QStringLiteral("@Barcodes_NotInOpenVoucher")).toString();
        QString question;
        // Unknown barcodes take precedence: when both lists are filled, only they are asked about.
        if (!problem.isEmpty())
            question = QStringLiteral("Βρέθηκαν barcode που δεν είναι καταχωρημένα στο σύστημα.\rΕπιθυμείτε το σύστημα να αγνοήσει τα barcode και να συνεχίσει την καταχώρηση ;\r")
                       + problem;
        else if (!missing.isEmpty())
            question = QStringLiteral("Βρέθηκαν barcode που δεν περιέχονται στο ανοικτό παραστατικό.\rΕπιθυμείτε το σύστημα να συνεχίσει την καταχώρηση ;\r") + missing;
        // A missing confirm handler counts as a refusal, but with no question to ask the
        // replacement goes ahead.
        if (!question.isEmpty() && !(confirm && confirm(question)))
            return 2;
        const ProcResult r = proc::VouchersDetailsTempBarcodes(m_db, {.User_id = m_session.User_ID, .Scratch_Key = m_session.ScratchKey, .Barcodes = list, .Type = 0});
        lastDetailRecord -= r.output(QStringLiteral("@RowsDeleted")).toInt();
        return 1;
    }
    const ProcResult r = proc::VouchersDetailsTempBarcodes(m_db, {.User_id = m_session.User_ID, .Scratch_Key = m_session.ScratchKey, .Barcodes = list, .Type = 1});
    if (r.returnValue == -1 && tell)
        tell(documentFullText());
    // The count follows the rows the procedure reports as added, even after the message that the
    // document is full; replacing subtracts the rows deleted instead.
    lastDetailRecord += r.output(QStringLiteral("@RowsAdded")).toInt();
    return 1;
}

} // namespace kovira::docs
