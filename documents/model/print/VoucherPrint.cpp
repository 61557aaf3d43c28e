/*
 * Prints a stored document or its envelope, as a laid-out report or as raw text lines. run()
 * resets the flags of the job, goes by VoucherType to printDocument() or printEnvelope(), and
 * marks the voucher printed when it was printed or signed. A new document may first pass through
 * the fiscal signing, whose failure stops the print. The free functions before the job choose
 * templates, printer and options from the values they are given. Steps return an outcome for
 * expected stops and throw for errors, which run() turns into the system-error text.
 */
#include "documents/model/print/VoucherPrint.h"
#include "core/types/TextCodec.h"
#include "documents/procedures/print/VoucherPrintProcedures.h"
#include "core/procedures/SessionProcedures.h"

#include "core/model/rights/Rights.h"
#include "core/model/session/Session.h"
#include "database/Procedure.h"
#include "documents/procedures/print/VoucherPrintData.h"
#include "reference/model/printing/PrintTemplate.h"
#include "reports/model/raw/RawPrinter.h"

namespace kovira::print {

namespace {
bool blank(const QVariant &v) { return v.isNull() || v.toString().trimmed().isEmpty(); }
} // namespace

QStringList pageTitles()
{
    return {QStringLiteral("ΓΙΑ ΤΟΝ ΠΕΛΑΤΗ"), QStringLiteral("ΓΙΑ ΤΟ ΛΟΓΙΣΤΗΡΙΟ"),
            QStringLiteral("ΓΙΑ ΤΗ ΔΟΥ ΤΟΥ ΑΓΟΡΑΣΤΗ (ΠΡΟΣΚΟΜΙΖΕΤΑΙ ΑΠΟ ΤΟΝ ΑΓΟΡΑΣΤΗ)"),
            QStringLiteral("ΓΙΑ ΤΗ ΔΟΥ ΤΟΥ ΑΓΟΡΑΣΤΗ (ΠΡΟΣΚΟΜΙΖΕΤΑΙ ΑΠΟ ΤΟΝ ΠΩΛΗΤΗ)"), QStringLiteral("ΣΤΕΛΕΧΟΣ")};
}

// The left joins keep the voucher's row even when its shop has no entry of its own, so only an
// unknown voucher gives an empty result here before the settings are looked at.
QString voucherRtmSetting(Database &db, qint64 voucherId)
{
    QSqlQuery &q = db.exec(QStringLiteral("SELECT vcs.VoucherCodeShop_RTM, vc.VoucherCode_RTM FROM Vouchers v"
                                          " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                                          " LEFT JOIN ShopsStorages ss ON ss.storage_ID = v.voucher_shopstorage_id"
                                          " LEFT JOIN VouchersCodesShops vcs ON vcs.VoucherCodeShop_VoucherCode_id = v.voucher_vouchercode_id"
                                          " AND vcs.VoucherCodeShop_Shop_id = ss.storage_shop_id WHERE v.Voucher_id = :v"),
                           {{QStringLiteral("v"), voucherId}});
    if (!q.next())
        return {};
    // The shop's setting wins unless blank. "Oute" stands in only for a null code setting; an
    // empty one is returned as empty.
    const QVariant shop = q.value(0), code = q.value(1);
    if (!blank(shop))
        return shop.toString();
    return code.isNull() ? QStringLiteral("Oute") : code.toString();
}

// Yields a list only when the setting contains a comma: "a.rtm, b.rtm," gives a.rtm and b.rtm,
// while "a.rtm" alone gives an empty list. Blank pieces are dropped.
QStringList multipleTemplates(const QString &setting)
{
    if (!setting.contains(u','))
        return {};
    QStringList out;
    for (const QString &piece : setting.split(u','))
        if (!piece.trimmed().isEmpty())
            out.append(piece.trimmed());
    return out;
}

// The first non-blank value wins: the user's choice, the shop, the document code, then
// invoice.rtm. With no choice, shop " s.rtm " and code "c.rtm" the result is s.rtm. A comma list
// is not split here, so the choice has to name the picked template. Whether the file exists is
// checked by printDocument().
QString documentTemplate(const QVariant &shopRtm, const QVariant &codeRtm, const QString &choice)
{
    if (!choice.trimmed().isEmpty())
        return choice.trimmed();
    if (!blank(shopRtm))
        return shopRtm.toString().trimmed();
    if (!blank(codeRtm))
        return codeRtm.toString().trimmed();
    return QStringLiteral("invoice.rtm");
}

QString envelopeTemplate(const QVariant &codeRtm)
{
    return blank(codeRtm) ? QStringLiteral("envelope.rtm") : codeRtm.toString().trimmed();
}

// Only the exact text "0" sets the flag, and then no name is given. Other text, an empty one
// included, is passed on as the printer name.
PrinterChoice printerChoice(const QString &defaultVoucherPrinter)
{
    if (defaultVoucherPrinter == QLatin1String("0"))
        return {true, QString()};
    return {false, defaultVoucherPrinter};
}

// Throws on null, empty or fractional text, so callers that allow a missing value must test for it
// first. " 3 " gives 3 and "2.5" throws. The range is not checked: "-1" comes back as -1.
int wholeNumber(const QVariant &value)
{
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument("not a whole number");
    return n;
}

// Raises only the Latin letters a to z: 'b' is 98 - 97 + 65 = 66, 'B'. Greek letters go on to the
// encoding as they are, and the line keeps its length, which a full upper-casing does not promise.
QByteArray rawPrinterLine(const QString &line, bool dosGreek)
{
    QString upper = line;
    for (QChar &c : upper)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return dosGreek ? report::ConvertLineForDosPrinter(upper) : TextCodec::encode(upper, Codepage::Windows1253);
}

report::ReportOptions documentOptions(const Session &session, int copies, const QString &documentName)
{
    report::ReportOptions o;
    o.copies = copies;
    o.copyTitles = pageTitles();
    o.footerOnlyLastPage = session.VoucherFooterOnlyLastPage;
    o.hiddenFields = UserRights::splitHiddenDataFields(session.Security_User_HiddenDataFields);
    o.documentName = documentName;
    o.author = session.Company_Name;
    return o;
}

// Changes the template in place, so it must run before the template is moved into a report. Only
// page header objects named in the table are touched; others keep the visibility the template
// gives them.
void showPrescriptionSections(report::ReportTemplate &tpl, const report::ReportTable &rows)
{
    static const char *const sections[][2] = {
        {"sub_makran", "CustomerPrescription_makran_active"},   {"sub_mesaia", "CustomerPrescription_mesaia_active"},
        {"sub_plhsion", "CustomerPrescription_plhsion_active"}, {"sub_polyestiaka", "CustomerPrescription_polyestiaka_active"},
        {"sub_fakoi", "CustomerPrescription_fakoi_active"},     {"sub_sun", "CustomerPrescription_sun_active"},
    };
    for (report::ReportObject *obj : tpl.objects(report::ReportBand::Kind::PageHeader))
        for (const auto &s : sections)
            if (obj->name.compare(QLatin1String(s[0]), Qt::CaseInsensitive) == 0) {
                // The first row decides for the whole print. Null hides the section, and so does
                // 0; "true" needs its own test because as text it converts to the number 0.
                const QVariant v = rows.value(0, QLatin1String(s[1]));
                obj->visible = !v.isNull() && (v.toString() == QLatin1String("true") || v.toInt() != 0);
            }
}

// A missing parameter gives a null value, which the callers' comparison with "1" treats as
// switched off. Each call asks the database again.
QVariant VoucherPrintJob::parameter(const QString &code)
{
    const ProcResult r = proc::SelectParameter(m_db, {.User_id = m_session.User_ID, .Parameter_Code = code});
    return r.output(QStringLiteral("@Value1"));
}

VoucherPrintJob::Outcome VoucherPrintJob::run()
{
    m_message.clear();
    // Both flags belong to one run; a leftover m_signed would mark the next voucher printed
    // without a print.
    m_copyTitleFailed = false;
    m_signed = false;
    try {
        Outcome outcome = Outcome::NotPrinted; // the tax-device export has its own dialog step
        if (VoucherType == Document)
            outcome = printDocument();
        else if (VoucherType == Envelope)
            outcome = printEnvelope();
        // Only a document that reached the printer (or its file), or that the fiscal device
        // signed (and printed), counts as printed.
        if (outcome == Outcome::Printed || m_signed)
            proc::Voucher_SetIsPrinted(m_db, {.User_id = m_session.User_ID, .Voucher_id = Voucher_id});
        return outcome;
    } catch (const std::exception &) {
        m_message = systemErrorText();
        // The signature is already issued, so the voucher is marked even though the print failed.
        // The inner catch keeps a second database error from escaping run(); the user already has
        // the message.
        if (m_signed) {
            try {
                proc::Voucher_SetIsPrinted(m_db, {.User_id = m_session.User_ID, .Voucher_id = Voucher_id});
            } catch (const std::exception &) {
            }
        }
        return Outcome::Failed;
    }
}

VoucherPrintJob::Outcome VoucherPrintJob::send(report::ReportDocument &doc)
{
    QString error;
    if (!output)
        throw std::runtime_error("no output");
    // False has two meanings, told apart by the error text: empty is a normal stop, anything else
    // is thrown and ends as Failed in run().
    if (output(doc, printerChoice(m_session.tmp_DefaultVoucherPrinter), &error))
        return Outcome::Printed;
    if (error.isEmpty())
        return Outcome::NotPrinted; // the user closed the printer's dialog or only looked
    throw std::runtime_error(error.toStdString());
}

VoucherPrintJob::Outcome VoucherPrintJob::printDocument()
{
    // The flag is tested first, so reprints do not ask for FHM_Enable.
    if (IS_New_Voucher && parameter(QStringLiteral("FHM_Enable")).toString().trimmed() == QLatin1String("1")) {
        IS_New_Voucher = false;
        if (UsesFhmSignature) {
            // A caller can supply its own exchange, for instance to show progress; otherwise
            // signVoucher() runs with no notify, and repeats after a device error go unannounced.
            const FiscalSigning signing = runFiscalExchange ? runFiscalExchange() : signVoucher(m_db, m_session, Voucher_id, {});
            if (!signing.signed_()) {
                // Printing it as if signed would hand out an unsigned document.
                m_message = signing.message.isEmpty() ? systemErrorText() : signing.message;
                // Failed without a message means file or reply trouble. A setup gap, such as a
                // missing folder, also has the outcome Failed but brings its own text, and is
                // therefore reported as NotSigned.
                return signing.outcome == FiscalExchange::Outcome::Failed && signing.message.isEmpty() ? Outcome::Failed : Outcome::NotSigned;
            }
            // From here on run() marks the voucher printed even if the print below is switched
            // off, cancelled or throws.
            m_signed = true;
        }
    }
    // Raw output uses the text template, so neither the report template nor the InvoiceLaserPrint
    // switch applies to it.
    if (RawOutput)
        return printRaw();
    // Read after the signing step, so the rows reflect what the database holds once that is over.
    const ProcResult data = proc::VoucherGet4Print(m_db, {.User_id = m_session.User_ID, .Voucher_ID = Voucher_id});
    const ResultSet &rows = data.resultSet(0);
    // Set before the switch is tested, so callers can read the chosen name even when the outcome
    // is NotPrinted.
    RTM2Print = documentTemplate(rows.value(0, QStringLiteral("VoucherCodeShop_RTM")), rows.value(0, QStringLiteral("VoucherCode_RTM")), RTMChoice);
    if (parameter(QStringLiteral("InvoiceLaserPrint")).toString().trimmed() != QLatin1String("1"))
        return Outcome::NotPrinted;
    if (!report::ReportTemplates::exists(RTM2Print)) {
        m_message = missingDocumentText();
        return Outcome::TemplateMissing;
    }
    report::ReportTemplate tpl;
    QString error;
    if (!report::ReportTemplates::load(RTM2Print, &tpl, &error))
        throw std::runtime_error(error.toStdString());
    // There is no default here, unlike TransactionCopies: a missing or malformed VoucherCopies
    // throws and the print fails.
    const int copies = wholeNumber(parameter(QStringLiteral("VoucherCopies")));
    SumTitle2Pick = copies;
    const QString name = rows.value(0, QStringLiteral("VoucherCode_shortcut")).toString() + u'-' + rows.value(0, QStringLiteral("Voucher_number")).toString();
    report::ReportData reportData;
    reportData.main = report::ReportTable::fromResultSet(rows);
    reportData.pipelines.insert(QStringLiteral("VouchersVats_pipe"), report::ReportTable::fromResultSet(voucherVats(m_db, Voucher_id)));
    reportData.pipelines.insert(QStringLiteral("VouchersCharges_pipe"), report::ReportTable::fromResultSet(voucherCharges(m_db, Voucher_id)));
    report::ReportDocument doc(std::move(tpl), std::move(reportData), documentOptions(m_session, copies, name));
    // The layout must come before copyTitleMissing() is read, and both before send(), so the flag
    // is set even when the output throws.
    doc.layout();
    m_copyTitleFailed = doc.copyTitleMissing();
    return send(doc);
}

// Follows the print's template rules but tests neither the switches nor the file, and leaves the
// rows unfiltered. A VoucherType other than Envelope is treated as a document, and database
// exceptions reach the caller.
DesignSubject VoucherPrintJob::designSubject()
{
    DesignSubject d;
    if (VoucherType == Envelope) {
        d.sample = report::ReportTable::fromResultSet(
            proc::VoucherGet4EnvelopePrint(m_db, {.User_id = m_session.User_ID, .Voucher_ID = Voucher_id}).resultSet(0));
        d.templateName = envelopeTemplate(d.sample.value(0, QStringLiteral("VoucherCode_RTM")));
    } else {
        d.sample = report::ReportTable::fromResultSet(proc::VoucherGet4Print(m_db, {.User_id = m_session.User_ID, .Voucher_ID = Voucher_id}).resultSet(0));
        d.templateName = documentTemplate(d.sample.value(0, QStringLiteral("VoucherCodeShop_RTM")), d.sample.value(0, QStringLiteral("VoucherCode_RTM")), RTMChoice);
    }
    return d;
}

VoucherPrintJob::Outcome VoucherPrintJob::printEnvelope()
{
    const ProcResult data = proc::VoucherGet4EnvelopePrint(m_db, {.User_id = m_session.User_ID, .Voucher_ID = Voucher_id});
    report::ReportTable rows = report::ReportTable::fromResultSet(data.resultSet(0));
    RTM2Print = envelopeTemplate(rows.value(0, QStringLiteral("VoucherCode_RTM")));
    // Name and template are taken before the filter, which may remove the first row or all of
    // them.
    const QString name = rows.value(0, QStringLiteral("VoucherCode_shortcut")).toString() + u'-' + rows.value(0, QStringLiteral("Voucher_number")).toString();
    // Keeps the rows with something left to convert: quantities 2, 0 and 1 leave the first and the
    // third.
    if (FilterNotConverted)
        rows = rows.filtered([](const report::ReportTable &t, int r) {
            return Money::fromVariant(t.value(r, QStringLiteral("Quantity2Convert"))).isPositive();
        });
    if (parameter(QStringLiteral("EnvelopeLaserPrint")).toString().trimmed() != QLatin1String("1"))
        return Outcome::NotPrinted;
    if (!report::ReportTemplates::exists(RTM2Print)) {
        m_message = missingEnvelopeText();
        return Outcome::TemplateMissing;
    }
    report::ReportTemplate tpl;
    QString error;
    if (!report::ReportTemplates::load(RTM2Print, &tpl, &error))
        throw std::runtime_error(error.toStdString());
    // Looks at the first row left after the filter, and has to come before tpl is moved into the
    // document.
    showPrescriptionSections(tpl, rows);
    const int copies = wholeNumber(parameter(QStringLiteral("EnvelopeCopies")));
    // Built by hand and not through documentOptions(): an envelope gets no copy titles, footer
    // setting or author.
    report::ReportOptions options;
    options.copies = copies;
    options.hiddenFields = UserRights::splitHiddenDataFields(m_session.Security_User_HiddenDataFields);
    options.documentName = name;
    report::ReportData reportData;
    reportData.main = rows;
    report::ReportDocument doc(std::move(tpl), std::move(reportData), options);
    return send(doc);
}

VoucherPrintJob::Outcome VoucherPrintJob::printRaw()
{
    // Rendered before the printer is opened, so a missing text template starts no print job.
    const QStringList lines = printing::renderVoucher(m_db, m_session.User_ID, Voucher_id);
    if (lines.isEmpty()) {
        m_message = noTextTemplateText();
        return Outcome::TemplateMissing;
    }
    report::RawPrinter printer;
    printer.PrinterName = RawPrinterName;
    printer.DeviceEntry = RawDeviceEntry;
    printer.DocumentTitle = QStringLiteral("Kovira %1").arg(Voucher_id);
    // Returned and not thrown, so the user sees the message naming the printer and not the general
    // system error.
    if (!printer.BeginDoc()) {
        m_message = rawPrinterText(printer.PrinterName);
        return Outcome::Failed;
    }
    for (const QString &line : lines) {
        // A job that fails partway is aborted before the throw, so it is not closed as if it were
        // complete.
        if (!printer.WriteLn(rawPrinterLine(line, RawDosGreek))) {
            printer.Abort();
            throw std::runtime_error("raw write failed");
        }
    }
    // The print counts only once the job has closed properly; a failure here leaves the voucher
    // unmarked unless it was signed.
    if (!printer.EndDoc())
        throw std::runtime_error("raw end failed");
    return Outcome::Printed;
}

} // namespace kovira::print
