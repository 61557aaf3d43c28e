/*
 * Prints one ledger movement: reads its row, picks the template, builds the report and passes it
 * to the output callback. run() throws for internal errors and catches them itself, so callers see
 * only an outcome and a message. designSubject() shares data() and the template choice with run()
 * but prints nothing, and leaves its exceptions to the caller.
 */
#include "documents/model/print/TransactionPrint.h"

#include "core/model/session/Session.h"
#include "core/procedures/SessionProcedures.h"
#include "database/Procedure.h"
#include "documents/model/print/VoucherPrint.h"
#include "documents/procedures/print/TransactionPrintProcedures.h"
#include "reports/model/ReportTemplate.h"

#include <stdexcept>

namespace kovira::print {

// Null and blank shop values count alike, and an empty name is not passed to exists. " shop.rtm "
// is tried as "shop.rtm"; if that file is missing the fallback is tried, untrimmed.
QString transactionTemplate(const QVariant &shopRtm, const QString &fallback, const std::function<bool(const QString &)> &exists)
{
    const QString own = shopRtm.isNull() ? QString() : shopRtm.toString().trimmed();
    if (!own.isEmpty() && exists(own))
        return own;
    if (!fallback.isEmpty() && exists(fallback))
        return fallback;
    return {};
}

report::ReportTable TransactionPrintJob::data() const
{
    const ProcResult r = proc::SelectTransaction4Print(m_db, {.User_id = m_session.User_ID, .CustomerTransaction_id = CustomerTransaction_id});
    return report::ReportTable::fromResultSet(r.resultSet(0));
}

DesignSubject TransactionPrintJob::designSubject() const
{
    DesignSubject d;
    d.sample = data();
    d.templateName = transactionTemplate(d.sample.value(0, QStringLiteral("TransactionShop_RTM")), fallbackTemplate,
                                         [](const QString &name) { return report::ReportTemplates::exists(name); });
    // run() stops when neither file is there, but the designer still needs a name to work under.
    if (d.templateName.isEmpty())
        d.templateName = fallbackTemplate;
    return d;
}

// Uses the first row only. A description of "Receipt" and number 12 give "Receipt [12]".
QString TransactionPrintJob::jobName(const report::ReportTable &row)
{
    return row.value(0, QStringLiteral("transaction_description")).toString() + QStringLiteral(" [")
           + row.value(0, QStringLiteral("CustomerTransaction_VoucherNumber")).toString() + QStringLiteral("]");
}

TransactionPrintJob::Outcome TransactionPrintJob::run()
{
    m_message.clear();
    try {
        const report::ReportTable rows = data();
        // Without a row there is nothing to name or lay out, so an unknown movement ends as Failed
        // and not as a blank print.
        if (rows.rowCount() == 0)
            throw std::runtime_error("no movement");
        RTM2Print = transactionTemplate(rows.value(0, QStringLiteral("TransactionShop_RTM")), fallbackTemplate,
                                        [](const QString &name) { return report::ReportTemplates::exists(name); });
        if (RTM2Print.isEmpty()) {
            m_message = missingTemplateText();
            return Outcome::TemplateMissing;
        }
        report::ReportTemplate tpl;
        QString error;
        // A template that exists can still fail to load; the reason goes to the log through the
        // catch below, while the user gets the general text.
        if (!report::ReportTemplates::load(RTM2Print, &tpl, &error))
            throw std::runtime_error(error.toStdString());
        const ProcResult copies = proc::SelectParameter(m_db, {.User_id = m_session.User_ID, .Parameter_Code = QStringLiteral("TransactionCopies")});
        const QVariant value = copies.output(QStringLiteral("@Value1"));
        // Zero and negative settings are raised to one copy: "0" and "-2" both print once, "3"
        // prints three times. "abc" makes wholeNumber throw and the print fails.
        report::ReportOptions options;
        // No setting prints once; a setting that is not a whole number is an error.
        options.copies = value.isNull() || value.toString().trimmed().isEmpty() ? 1 : qMax(1, wholeNumber(value));
        options.documentName = jobName(rows);
        options.author = m_session.Company_Name;
        report::ReportData reportData;
        reportData.main = rows;
        // tpl and reportData are moved into the document and must not be used afterwards; rows was
        // copied and stays usable.
        report::ReportDocument doc(std::move(tpl), std::move(reportData), options);
        if (!output)
            throw std::runtime_error("no output");
        if (output(doc, &error))
            return Outcome::Printed;
        // False without an error text is a cancelled print, so m_message stays empty.
        if (error.isEmpty())
            return Outcome::NotPrinted;
        throw std::runtime_error(error.toStdString());
    } catch (const std::exception &e) {
        qWarning("movement print: %s", e.what());
        m_message = VoucherPrintJob::systemErrorText();
        return Outcome::Failed;
    }
}

} // namespace kovira::print
