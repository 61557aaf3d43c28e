#pragma once

// One print of a party ledger movement ("Εκτύπωση Κίνησης"), without widgets: the
// movement's print row, the template by the movement's kind in the shop of its storage,
// the user's copies, and the report handed to an output.
#include "reports/model/ReportDocument.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::print {

// What a print dialog's designer edits: the layout the dialog prints and the rows it
// prints it over, as the designer's sample.
struct DesignSubject {
    QString templateName;
    report::ReportTable sample;
};

// The shop's template for the kind when it names a file that is there, else `fallback`
// when that is there; empty when neither is. `exists` tells whether a template name can be
// loaded (ReportTemplates::exists unless a caller says otherwise).
QString transactionTemplate(const QVariant &shopRtm, const QString &fallback, const std::function<bool(const QString &)> &exists);

class TransactionPrintJob {
public:
    enum class Outcome { Printed, NotPrinted, TemplateMissing, Failed };

    TransactionPrintJob(Database &db, const Session &session) : m_db(db), m_session(session) {}

    qint64 CustomerTransaction_id = 0;
    QString fallbackTemplate = QStringLiteral("transaction.rtm");
    QString RTM2Print; // set by run()

    // Prints the report (the document's options carry the copies and the job name); false
    // and *error when it fails, false and no error when the user cancelled.
    std::function<bool(report::ReportDocument &, QString *error)> output;

    Outcome run();
    QString message() const { return m_message; }

    // The movement's print row (SelectTransaction4Print).
    report::ReportTable data() const;
    // The template run() prints (the fallback when none is there yet) over the movement's row.
    DesignSubject designSubject() const;
    // "<kind description> [<movement number>]": the caption's tail and the job's name.
    static QString jobName(const report::ReportTable &row);

    static QString missingTemplateText() { return QStringLiteral("Δεν βρέθηκε το αρχείο εκτύπωσης κινήσεων."); }

private:
    Database &m_db;
    const Session &m_session;
    QString m_message;
};

} // namespace kovira::print
