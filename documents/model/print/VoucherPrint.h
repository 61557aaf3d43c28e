#pragma once

#include "documents/model/print/FiscalExchange.h"
#include "documents/model/print/TransactionPrint.h"
#include "reports/model/ReportDocument.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <stdexcept>

namespace kovira {
class Database;
class Session;
}

namespace kovira::print {

// The three outputs of the print dialog.
enum VoucherType { Document = 1, Envelope = 2, Adhme = 3 };

// The copy titles, copy 1 to 5.
QStringList pageTitles();

// The template setting of a document (`VoucherRTM_query`): the code's setting in the shop
// of the document's storage; when that is empty, the code's own; when that is null, "Oute".
QString voucherRtmSetting(Database &db, qint64 voucherId);
// The pieces of a setting that lists several templates ("a.rtm, b.rtm"); empty when the
// setting names one template (no comma).
QStringList multipleTemplates(const QString &setting);
// The document template: the shop setting, else the code setting (each when neither null
// nor empty), else "invoice.rtm"; a choice from the several-templates list wins.
QString documentTemplate(const QVariant &shopRtm, const QVariant &codeRtm, const QString &choice = {});
// The envelope template: the code setting when neither null nor empty, else "envelope.rtm".
QString envelopeTemplate(const QVariant &codeRtm);

// Where the report goes: the default document printer by name without the print dialog,
// or (setting "0") the print dialog.
struct PrinterChoice {
    bool showDialog = true;
    QString printerName;
};
PrinterChoice printerChoice(const QString &defaultVoucherPrinter);

// A parameter value that must be a whole number (copies); std::invalid_argument otherwise.
int wholeNumber(const QVariant &value);

// A line as the dialog's text printers take it: latin a-z upper-cased (the printers'
// own fonts), then in the DOS Greek code page or Windows-1253.
QByteArray rawPrinterLine(const QString &line, bool dosGreek);

// The options every document print gets from the session: copy titles, the last-page
// footer rule, the user's hidden fields.
report::ReportOptions documentOptions(const Session &session, int copies, const QString &documentName);

// The envelope's prescription sections, as header objects named after them.
void showPrescriptionSections(report::ReportTemplate &tpl, const report::ReportTable &rows);

// One print of the dialog (its "yes"), without widgets: reads the parameters, resolves and
// loads the template, fills the report and hands it to `output`.
class VoucherPrintJob {
public:
    enum class Outcome {
        Printed,          // the report went to the output: the document is marked printed
        NotPrinted,       // the laser-print parameter is not 1, or the user cancelled: not marked
        TemplateMissing,  // the template file is not there (message() says which)
        NotSigned,        // the fiscal device did not sign it: nothing printed (message() says why)
        Failed            // any error: the system-error message
    };

    VoucherPrintJob(Database &db, const Session &session) : m_db(db), m_session(session) {}

    int VoucherType = Document;
    qint64 Voucher_id = 0;
    bool IS_New_Voucher = false;
    bool UsesFhmSignature = false;
    bool FilterNotConverted = false;
    QString RTMChoice; // the entry chosen in RTM_combo, when the setting lists several
    QString RTM2Print; // set by run()
    int SumTitle2Pick = 0;
    // The text printer in place of the report: the document's text template sent raw.
    bool RawOutput = false;
    QString RawPrinterName; // empty: the default printer
    QString RawDeviceEntry; // the configured "name,driver,port" the default comes from
    bool RawDosGreek = true; // Greek in code page 737, else Windows-1253

    // Called once before anything is printed when the fiscal exchange is due (the dialog's
    // FHM_Button); without it the job signs through signVoucher itself.
    std::function<FiscalSigning()> runFiscalExchange;
    // Prints the report; false and *error when it fails, false and no error when the user
    // cancelled or only looked at it. Tests write a PDF instead.
    std::function<bool(report::ReportDocument &, const PrinterChoice &, QString *error)> output;

    Outcome run();
    QString message() const { return m_message; }
    bool copyTitleFailed() const { return m_copyTitleFailed; }
    // The document's (or envelope's) template this job prints, over the document's print rows.
    DesignSubject designSubject();

    static QString missingDocumentText() { return QStringLiteral("Δεν βρέθηκε το αρχείο εκτύπωσης του παραστατικού."); }
    static QString missingEnvelopeText() { return QStringLiteral("Δεν βρέθηκε το αρχείο εκτύπωσης του φακέλου."); }
    static QString noTextTemplateText() { return QStringLiteral("Ο κωδικός του παραστατικού δεν έχει φόρμα εκτύπωσης κειμένου."); }
    static QString rawPrinterText(const QString &name)
    {
        return QStringLiteral("Ο εκτυπωτής κειμένου «%1» δεν είναι διαθέσιμος.").arg(name);
    }
    static QString systemErrorText() { return QStringLiteral("Εντοπίστηκε σφάλμα συστήματος.\rΠαρακαλώ, προσπαθήστε ξανά."); }
    static QString pageStartErrorText()
    {
        return QStringLiteral("Error on ppReport_VoucherStartPage\rThere should be a text field with name: VoucherFooterOnlyLastPage");
    }

private:
    QVariant parameter(const QString &code);
    Outcome printDocument();
    Outcome printEnvelope();
    Outcome printRaw();
    Outcome send(report::ReportDocument &doc);

    Database &m_db;
    const Session &m_session;
    QString m_message;
    bool m_copyTitleFailed = false;
    bool m_signed = false;
};

} // namespace kovira::print
