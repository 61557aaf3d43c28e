/*
 * Asks whether a transaction should be printed, and runs the print job or the layout designer for
 * the id the opener has set. Both constructors end in the same build; one takes the database and
 * session from the data module, the other from its caller. YES runs a TransactionPrintJob, keeps
 * its outcome and template name for the opener and closes, while the design button works on the
 * same id and leaves the dialog open. The id has to be set before either button is used, since
 * each click copies it into a new job.
 */
#include "documents/ui/print/TTransactionPrint_Form.h"
#include "documents/ui/print/PrintDesigner.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "documents/model/print/VoucherPrint.h"
#include "reports/ui/ReportPrinter.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

namespace {
// The Greek texts are plain char literals holding UTF-8, so they are decoded explicitly.
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

TTransactionPrint_Form::TTransactionPrint_Form(QWidget *parent) : QDialog(parent)
{
    DataModule *dm = DataModule::instance();
    // Without a main database both pointers stay null; the dialog still opens, and its buttons
    // answer with the system error text.
    if (dm && dm->hasMain()) {
        m_db = &dm->Varnholt();
        m_session = &dm->session();
    }
    build();
}

TTransactionPrint_Form::TTransactionPrint_Form(Database &db, const Session &session, QWidget *parent)
    : QDialog(parent), m_db(&db), m_session(&session)
{
    build();
}

void TTransactionPrint_Form::build()
{
    setObjectName(QStringLiteral("TransactionPrint_Form"));
    setProperty("formClass", QStringLiteral("TTransactionPrint_Form"));
    setWindowTitle(u8("Εκτύπωση Κίνησης"));
    auto *layout = new QVBoxLayout(this);
    auto *done = new QLabel(u8("Η καταχώρηση της κίνησης ολοκληρώθηκε"), this);
    auto *question = new QLabel(u8("Επιθυμείτε εκτύπωση ;"), this);
    QFont bold = done->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    done->setFont(bold);
    for (QLabel *l : {done, question}) {
        l->setAlignment(Qt::AlignCenter);
        layout->addWidget(l);
    }
    auto *buttons = new QHBoxLayout;
    cxButton3 = new QPushButton(QStringLiteral("…"), this);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    cxButton3->setToolTip(u8("Διαμόρφωση Φόρμας Εκτύπωσης Κινήσεων"));
    yes = new QPushButton(u8("ΝΑΙ"), this);
    yes->setObjectName(QStringLiteral("yes"));
    no = new QPushButton(u8("ΟΧΙ"), this);
    no->setObjectName(QStringLiteral("no"));
    auto *close = new QPushButton(this); // Esc
    close->setObjectName(QStringLiteral("close_btn"));
    close->hide();
    buttons->addWidget(cxButton3);
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(no);
    layout->addLayout(buttons);
    connect(yes, &QPushButton::clicked, this, &TTransactionPrint_Form::YesClick);
    connect(no, &QPushButton::clicked, this, &TTransactionPrint_Form::NoClick);
    connect(close, &QPushButton::clicked, this, &TTransactionPrint_Form::NoClick);
    connect(cxButton3, &QPushButton::clicked, this, &TTransactionPrint_Form::cxButton3Click);
    FormFrame::attach(this);
}

void TTransactionPrint_Form::openTransaction(int id) { CustomerTransaction_id = id; }

void TTransactionPrint_Form::message(const QString &text)
{
    if (showMessage)
        showMessage(text);
    else
        ShowMessageBox(windowTitle(), text, QString(), false, false, true, QStringLiteral("Attention"));
}

// Prints and closes. accept() follows a failed print too, so the dialog result only says that YES
// was chosen; lastOutcome() tells how the print went.
void TTransactionPrint_Form::YesClick()
{
    yes->setEnabled(false);
    if (!m_db || !m_session) {
        message(print::VoucherPrintJob::systemErrorText());
        accept();
        return;
    }
    print::TransactionPrintJob job(*m_db, *m_session);
    job.CustomerTransaction_id = CustomerTransaction_id;
    job.fallbackTemplate = fallbackTemplate;
    // A caller's output replaces the printer entirely; the lambda is used only when none was set.
    job.output = output ? output : [](report::ReportDocument &doc, QString *error) {
        // The template's own print settings apply; the copies go as one job.
        QPrinter printer(QPrinter::HighResolution);
        return report::printTo(doc, &printer, error);
    };
    m_outcome = job.run();
    RTM2Print = job.RTM2Print;
    // Only these two outcomes are told to the user; any other closes the dialog without a message.
    if (m_outcome == print::TransactionPrintJob::Outcome::TemplateMissing || m_outcome == print::TransactionPrintJob::Outcome::Failed)
        message(job.message());
    accept();
}

void TTransactionPrint_Form::NoClick() { reject(); }

// Opens the designer on the layout and sample rows the job would use for this transaction. Nothing
// is printed and the dialog stays open, so YES can follow.
void TTransactionPrint_Form::cxButton3Click()
{
    if (!m_db || !m_session) {
        message(print::VoucherPrintJob::systemErrorText());
        return;
    }
    print::TransactionPrintJob job(*m_db, *m_session);
    job.CustomerTransaction_id = CustomerTransaction_id;
    job.fallbackTemplate = fallbackTemplate;
    // Exceptions must not leave a slot, as Qt does not support throwing through signal delivery,
    // so they end as a message.
    try {
        const print::DesignSubject subject = job.designSubject();
        docs::designPrint(this, u8("Διαμόρφωση Φόρμας Κίνησης"), subject.templateName, subject.sample, [this](const QString &t) { message(t); });
    } catch (const std::exception &) {
        message(print::VoucherPrintJob::systemErrorText());
    }
}

int TTransactionPrint_Form::ShowMyModal() { return exec(); }

KOVIRA_REGISTER_FORM(TTransactionPrint_Form);

} // namespace kovira
