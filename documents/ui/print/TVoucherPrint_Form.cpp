/*
 * Runs the voucher print dialog from opening to close for a document, an envelope or an ΑΔΗΜΕ
 * export. VoucherPrintDialog fills the form's fields, prepares its texts and then shows it; the
 * first show settles what the user is offered and may start the export by itself. YES gathers the
 * choices into a VoucherPrintJob, which gets callbacks into the form for the fiscal exchange and
 * for output to printer, preview or PDF. The fields must be set before the show, because
 * activation reads them once.
 */
#include "reports/ui/ReportPrinter.h"
#include "documents/ui/print/TVoucherPrint_Form.h"

#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/model/session/Settings.h"
#include "documents/model/print/AdhmeExport.h"
#include "documents/ui/print/PrintDesigner.h"
#include "core/model/session/Workstation.h"
#include "reports/model/raw/RawPrinter.h"
#include "reports/ui/TPrint_Template_Form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kovira {

namespace {

// The document to the printer: by name without a dialog, or through the print dialog.
bool toPrinter(report::ReportDocument &doc, const print::PrinterChoice &choice, QString *error, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    if (choice.showDialog) {
        // The dialog writes the user's printer and settings into this same QPrinter, which is then
        // printed to.
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false; // the user's choice: not printed, and no error to show
    } else {
        printer.setPrinterName(choice.printerName);
    }
    return report::printTo(doc, &printer, error);
}

// The document as PDF\<shortcut>-<number>.PDF under the workstation folder, opened after.
bool toPdf(report::ReportDocument &doc, QString *error)
{
    const QString folder = Workstation::path(QStringLiteral("PDF"));
    // mkpath also succeeds when the folder already exists, so it can run before each export.
    QDir().mkpath(folder);
    QString name = doc.options().documentName;
    // A slash in the document name would be taken as a folder separator: "A/B-15" becomes
    // "A_B-15", saved as "A_B-15.PDF".
    name.replace(u'/', u'_').replace(u'\\', u'_');
    const QString path = QDir(folder).filePath(name + QStringLiteral(".PDF"));
    if (!doc.exportPdf(path, error))
        return false;
    // Without a PDF viewer the user is told where the file is.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowMessageBox(QStringLiteral("Εκτύπωση σε PDF"), QStringLiteral("Το παραστατικό αποθηκεύτηκε σε αρχείο PDF."),
                       QDir::toNativeSeparators(path), false, false, true, QStringLiteral("Done"));
    // The file is written by now, so the export counts as done even when no viewer opened it.
    return true;
}

} // namespace

// Builds all the controls for all the voucher types; what does not apply at first is created
// hidden and revealed later by activate, offerTextPrinter or VoucherPrintDialog.
TVoucherPrint_Form::TVoucherPrint_Form(QWidget *parent)
    : ModuleForm(parent, Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TVoucherPrint_Form"));
    auto *layout = new QVBoxLayout(this);
    question = new QLabel(this);
    question->setObjectName(QStringLiteral("Label6"));
    question->setAlignment(Qt::AlignCenter);
    layout->addWidget(question);

    FilterNotConverted = new QCheckBox(QStringLiteral("Εκτύπωση προϊόντων με υπόλοιπο προς τιμολόγηση."), this);
    FilterNotConverted->setObjectName(QStringLiteral("FilterNotConverted"));
    FilterNotConverted->hide();
    layout->addWidget(FilterNotConverted);

    radio_printType = new QGroupBox(this);
    radio_printType->setObjectName(QStringLiteral("radio_printType"));
    auto *radios = new QHBoxLayout(radio_printType);
    radio_printer = new QRadioButton(QStringLiteral("Εκτυπωτής"), radio_printType);
    radio_preview = new QRadioButton(QStringLiteral("Προεπισκόπηση"), radio_printType);
    radio_preview->setObjectName(QStringLiteral("radio_preview"));
    radio_pdf = new QRadioButton(QStringLiteral("PDF"), radio_printType);
    radio_printer->setObjectName(QStringLiteral("radio_printer"));
    radio_pdf->setObjectName(QStringLiteral("radio_pdf"));
    radio_text = new QRadioButton(QStringLiteral("Εκτυπωτής κειμένου"), radio_printType);
    radio_text->setObjectName(QStringLiteral("radio_text"));
    radio_text->hide();
    // The radios share one parent and so exclude each other. The printer is the starting choice,
    // and it also holds for an envelope, where the whole group is hidden.
    radio_printer->setChecked(true);
    radios->addWidget(radio_printer);
    radios->addWidget(radio_preview);
    radios->addWidget(radio_pdf);
    radios->addWidget(radio_text);
    layout->addWidget(radio_printType);

    MultipleRTMS_panel = new QWidget(this);
    MultipleRTMS_panel->setObjectName(QStringLiteral("MultipleRTMS_panel"));
    auto *panel = new QVBoxLayout(MultipleRTMS_panel);
    auto *panelText = new QLabel(QStringLiteral("Εντοπίστηκαν πολλαπλά .RTM για τον συγκεκριμένο τύπου παραστατικού, παρακαλώ επιλέξτε ένα."),
                                 MultipleRTMS_panel);
    panelText->setWordWrap(true);
    panel->addWidget(panelText);
    RTM_combo = new QComboBox(MultipleRTMS_panel);
    RTM_combo->setObjectName(QStringLiteral("RTM_combo"));
    panel->addWidget(RTM_combo);
    Yes_btn = new QPushButton(QStringLiteral("OK"), MultipleRTMS_panel);
    Yes_btn->setObjectName(QStringLiteral("Yes_btn"));
    panel->addWidget(Yes_btn);
    MultipleRTMS_panel->hide();
    layout->addWidget(MultipleRTMS_panel);

    auto *buttons = new QHBoxLayout;
    yes = new QPushButton(QStringLiteral("ΝΑΙ"), this);
    yes->setObjectName(QStringLiteral("yes"));
    no = new QPushButton(QStringLiteral("ΟΧΙ"), this);
    no->setObjectName(QStringLiteral("no"));
    cxButton3 = new QPushButton(QStringLiteral("…"), this);
    cxButton3->setObjectName(QStringLiteral("cxButton3"));
    cxButton3->setToolTip(QStringLiteral("Διαμόρφωση Φόρμας Εκτύπωσης Παραστατικών"));
    // This button and the next are never shown here; code calls click() on them, which works on a
    // hidden button as long as it is enabled.
    FHM_Button = new QPushButton(this);
    FHM_Button->setObjectName(QStringLiteral("FHM_Button"));
    FHM_Button->hide();
    ADHME_AutoPrintButton = new QPushButton(this);
    ADHME_AutoPrintButton->setObjectName(QStringLiteral("ADHME_AutoPrintButton"));
    ADHME_AutoPrintButton->hide();
    auto *close = new QPushButton(this); // Esc
    close->setObjectName(QStringLiteral("close_btn"));
    close->hide();
    buttons->addWidget(cxButton3);
    buttons->addStretch();
    buttons->addWidget(yes);
    buttons->addWidget(no);
    layout->addLayout(buttons);

    connect(yes, &QPushButton::clicked, this, &TVoucherPrint_Form::yesClick);
    connect(no, &QPushButton::clicked, this, &TVoucherPrint_Form::noClick);
    connect(close, &QPushButton::clicked, this, &TVoucherPrint_Form::noClick);
    connect(cxButton3, &QPushButton::clicked, this, &TVoucherPrint_Form::cxButton3Click);
    connect(Yes_btn, &QPushButton::clicked, this, &TVoucherPrint_Form::Yes_btnClick);
    connect(ADHME_AutoPrintButton, &QPushButton::clicked, this, &TVoucherPrint_Form::ADHME_AutoPrintButtonClick);
    connect(FHM_Button, &QPushButton::clicked, this, &TVoucherPrint_Form::FHM_ButtonClick);
    // Clearing the combo gives index -1, which disables OK until a layout is selected again.
    connect(RTM_combo, &QComboBox::currentIndexChanged, this, [this](int index) { Yes_btn->setEnabled(index >= 0); });
}

// Shows or withdraws the text printer choice and keeps the device settings that yesClick later
// hands to the job.
void TVoucherPrint_Form::offerTextPrinter(bool offer, const QString &device, bool dosGreek)
{
    radio_text->setVisible(offer);
    // A hidden radio must not stay checked, or the user would see no selected output; the choice
    // falls back to the printer.
    if (!offer && radio_text->isChecked())
        radio_printer->setChecked(true);
    m_rawDevice = device;
    m_rawDosGreek = dosGreek;
    PrinterName = report::DefaultPrinterName(device);
    PrinterConversion = dosGreek ? 1 : 0;
}

void TVoucherPrint_Form::closeEvent(QCloseEvent *event)
{
    // While the fiscal exchange runs, its callback and result still use this form, so a close
    // request is refused until FHM_ButtonClick clears the flag.
    if (m_exchanging) {
        event->ignore();
        return;
    }
    ModuleForm::closeEvent(event);
}

// Sets the texts and the printing defaults. VoucherType and session must be set first, since both
// are read here. PrinterName is provisional: offerTextPrinter overwrites it when a document's
// activation loads the device settings. The suffix is appended as given, so " - 15" yields
// "Εκτύπωση Φακέλου - 15" for an envelope.
void TVoucherPrint_Form::PrepareVoucherPrint(const QString &suffix)
{
    // The raw printer's default name and the fiscal device's printer of the workstation.
    const Session *s = session ? session : Session::current();
    PrinterName = QStringLiteral("Epson");
    FHMPrinterName = s ? s->tmp_PrinterName : QString();
    SumTitle2Pick = 0;
    Title2Pick = 0;
    PageTitlesArray = print::pageTitles();
    QString caption, text;
    switch (VoucherType) {
    case print::Envelope:
        caption = QStringLiteral("Εκτύπωση Φακέλου");
        text = QStringLiteral("Επιθυμείτε εκτύπωση του φακέλου ;");
        break;
    case print::Adhme:
        caption = QStringLiteral("Εκτύπωση ΑΔΗΜΕ");
        text = QStringLiteral("Επιθυμείτε εκτύπωση σε ΑΔΗΜΕ ;");
        break;
    default:
        caption = QStringLiteral("Εκτύπωση Παραστατικού");
        text = QStringLiteral("Επιθυμείτε εκτύπωση του παραστατικού ;");
        break;
    }
    setWindowTitle(caption + suffix);
    question->setText(text);
}

// Shows the form and returns only once it is closed, as a dialog's exec would, though this is a
// ModuleForm with no result to return.
void TVoucherPrint_Form::exec()
{
    // Modality has to be set before show(); Qt does not apply a change to a window that is already
    // visible.
    setWindowModality(Qt::ApplicationModal);
    QPointer<TVoucherPrint_Form> self(this); // the frame may free the form when it closes
    // A tool window gets no place of its own from the window manager: over the window it
    // was asked from, not in the screen's corner.
    if (QWidget *over = parentWidget() ? parentWidget()->window() : nullptr) {
        // The size must be final before centring. With the parent's frame centred on (960, 540)
        // and a 400 by 200 form, rect().center() is (199, 99) and the form moves to (761, 441).
        adjustSize();
        move(over->frameGeometry().center() - rect().center());
    }
    show();
    QEventLoop loop;
    // The pointer is tested first because handling an event may delete the form. WaitForMoreEvents
    // sleeps between events instead of spinning, and a minimised window still counts as visible,
    // so the loop goes on.
    while (self && self->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

void TVoucherPrint_Form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    // Show events can come again, for example after a restore; a second activation would reset the
    // chosen layout or start the export again.
    if (!m_activated) {
        m_activated = true;
        activate();
    }
}

void TVoucherPrint_Form::paintEvent(QPaintEvent *event)
{
    ModuleForm::paintEvent(event);
    // yes is disabled while yesClick works, so a paint in the middle of a job does not close the
    // form. The close is queued because hiding a widget from inside its own paint event is not
    // sound.
    if (CloseTheForm && yes->isEnabled())
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

// Settles the first view by type: a document may get the text printer and the layout choice, an
// ΑΔΗΜΕ export goes to its automatic start, and an envelope is left as prepared.
void TVoucherPrint_Form::activate()
{
    // The installation's settings are read only when no caller has already offered a text printer
    // or named a device.
    if (VoucherType == print::Document && !radio_text->isVisible() && m_rawDevice.isEmpty()) {
        const InstallationSettings settings = InstallationSettings::load();
        offerTextPrinter(settings.rawPrinterEnabled, settings.rawPrinterDevice, settings.rawPrinterDosGreek);
    }
    if (VoucherType == print::Adhme) {
        radio_printType->hide(); // the register takes a file: no printer, preview or PDF
        ADHME_AutoPrintButton->click();
        return;
    }
    if (VoucherType != print::Document)
        return;
    Database *database = db ? db : (DataModule::instance() ? &DataModule::instance()->Varnholt() : nullptr);
    if (!database)
        return;
    try {
        const QStringList pieces = print::multipleTemplates(print::voucherRtmSetting(*database, Voucher_id));
        // An empty list means there is nothing to choose between, so the plain question stays and
        // the combo remains empty.
        if (pieces.isEmpty())
            return;
        RTM_combo->clear();
        RTM_combo->addItems(pieces);
        RTM_combo->setCurrentIndex(0);
        Yes_btn->setEnabled(RTM_combo->currentIndex() >= 0);
        MultipleRTMS_panel->show();
        // The layout has to be settled first: the question and its answers give way to the panel
        // until Yes_btnClick brings them back.
        question->hide();
        yes->hide();
        no->hide();
    } catch (const std::exception &) {
        message(print::VoucherPrintJob::systemErrorText());
    }
}

// Only swaps the views back. The selection stays in the combo, where yesClick and cxButton3Click
// read it.
void TVoucherPrint_Form::Yes_btnClick()
{
    MultipleRTMS_panel->hide();
    question->show();
    yes->show();
    no->show();
}

void TVoucherPrint_Form::ADHME_AutoPrintButtonClick()
{
    const Session *s = session ? session : Session::current();
    if (s && s->ADHME_AutoPrint) {
        // click() runs yesClick to its end before returning, so the export is over and close() has
        // been called when the flag is set. The flag makes paintEvent close the form if it is
        // still painted after that.
        yes->click();
        CloseTheForm = true;
    }
}

void TVoucherPrint_Form::message(const QString &text)
{
    if (showMessage)
        showMessage(text);
    else
        ShowMessageBox(windowTitle(), text, QString(), false, false, true, QStringLiteral("Attention"));
}

// Has the voucher signed and leaves the result in m_signing, where the job's callback picks it up.
void TVoucherPrint_Form::FHM_ButtonClick()
{
    Database *database = db ? db : (DataModule::instance() && DataModule::instance()->hasMain() ? &DataModule::instance()->Varnholt() : nullptr);
    const Session *s = session ? session : Session::current();
    // Cleared before any early return, so an earlier signature can never be handed out for this
    // request.
    m_signing = {};
    if (!database || !s)
        return;
    // The dialog says what it waits for; its buttons rest until the device answers.
    m_exchanging = true;
    const QString asked = question->text();
    question->setText(QStringLiteral("Αναμονή απάντησης από τον φορολογικό μηχανισμό…"));
    // yes is not in the list: yesClick has already disabled it and enables it again itself.
    const QList<QWidget *> resting{no, cxButton3, radio_printType, FilterNotConverted, MultipleRTMS_panel};
    for (QWidget *w : resting)
        w->setEnabled(false);
    try {
        m_signing = print::signVoucher(*database, *s, Voucher_id, [this](const QString &m) { message(m); }, fiscalOptions);
    } catch (const std::exception &) {
        // A failed exchange yields an empty result, not an exception, so the lines below still
        // give the dialog back its buttons and text.
        m_signing = {};
    }
    for (QWidget *w : resting)
        w->setEnabled(true);
    question->setText(asked);
    m_exchanging = false;
}

// Exports the voucher and shows whatever text the result carries; an empty message means nothing
// is shown.
void TVoucherPrint_Form::exportAdhme(Database &database, const Session &s)
{
    const print::AdhmeResult r = print::exportAdhme(database, s, Voucher_id, m_adhmeType);
    if (!r.message.isEmpty())
        message(r.message);
}

// Carries out the chosen print or export and closes the form, whatever the outcome.
void TVoucherPrint_Form::yesClick()
{
    // Message boxes and print dialogs run their own event loops, so the button is disabled to keep
    // a second click from starting another job. Each exit enables it again before closing.
    yes->setEnabled(false);
    Database *database = db ? db : (DataModule::instance() && DataModule::instance()->hasMain() ? &DataModule::instance()->Varnholt() : nullptr);
    const Session *s = session ? session : Session::current();
    if (!database || !s) {
        message(print::VoucherPrintJob::systemErrorText());
        yes->setEnabled(true);
        close();
        return;
    }
    // An ΑΔΗΜΕ export is no print job: it leaves before any layout, printer or signature choice is
    // read.
    if (VoucherType == print::Adhme) {
        exportAdhme(*database, *s);
        yes->setEnabled(true);
        close();
        return;
    }
    print::VoucherPrintJob job(*database, *s);
    job.VoucherType = VoucherType;
    job.Voucher_id = Voucher_id;
    job.IS_New_Voucher = IS_New_Voucher;
    job.UsesFhmSignature = UsesFhmSignature;
    job.FilterNotConverted = FilterNotConverted->isChecked();
    // The combo has entries only when activate found several layouts; otherwise RTMChoice keeps
    // the job's own default.
    if (RTM_combo->count() > 0)
        job.RTMChoice = RTM_combo->currentText();
    // The click is delivered directly, so FHM_ButtonClick has finished and m_signing holds this
    // exchange's result when it is returned.
    job.runFiscalExchange = [this] {
        FHM_Button->click();
        return m_signing;
    };
    // isVisible() is also false when the surrounding group is hidden, so an envelope never takes
    // the raw route.
    job.RawOutput = radio_text->isVisible() && radio_text->isChecked();
    job.RawPrinterName = PrinterName;
    job.RawDeviceEntry = m_rawDevice;
    job.RawDosGreek = m_rawDosGreek;
    // Both choices are copied before the run, so the output does not depend on the radios once the
    // job has started.
    const bool pdf = radio_pdf->isChecked();
    const bool preview = radio_preview->isChecked();
    job.output = output ? output : [this, pdf, preview](report::ReportDocument &doc, const print::PrinterChoice &choice, QString *error) {
        if (preview)
            return report::showPreview(doc, this);
        return pdf ? toPdf(doc, error) : toPrinter(doc, choice, error, this);
    };
    const auto outcome = job.run();
    // The job may change these while running; they are copied back so that the opener can read
    // them from the form.
    IS_New_Voucher = job.IS_New_Voucher;
    RTM2Print = job.RTM2Print;
    SumTitle2Pick = job.SumTitle2Pick;
    // A failed copy title is reported apart from the outcome, so it can be told even when no other
    // error is, or ahead of the job's own message.
    if (job.copyTitleFailed())
        message(print::VoucherPrintJob::pageStartErrorText());
    if (outcome == print::VoucherPrintJob::Outcome::TemplateMissing || outcome == print::VoucherPrintJob::Outcome::Failed
        || outcome == print::VoucherPrintJob::Outcome::NotSigned)
        message(job.message());
    yes->setEnabled(true);
    close();
}

void TVoucherPrint_Form::noClick() { close(); }

// Sets what an ΑΔΗΜΕ export works on. It must come before the show, as activation may export at
// once.
void TVoucherPrint_Form::openAdhmePrint(int userId, int voucherId, int type)
{
    Q_UNUSED(userId); // the session's user exports: the layer checks the document is of its company
    Voucher_id = voucherId;
    m_adhmeType = type;
}

// Opens the designer on the layout this voucher would use. The button stays available while the
// layout panel is open, and then the entry currently selected in the combo is the one designed.
void TVoucherPrint_Form::cxButton3Click()
{
    Database *database = db ? db : (DataModule::instance() && DataModule::instance()->hasMain() ? &DataModule::instance()->Varnholt() : nullptr);
    const Session *s = session ? session : Session::current();
    if (!database || !s) {
        message(print::VoucherPrintJob::systemErrorText());
        return;
    }
    print::VoucherPrintJob job(*database, *s);
    job.VoucherType = VoucherType;
    job.Voucher_id = Voucher_id;
    if (RTM_combo->count() > 0)
        job.RTMChoice = RTM_combo->currentText();
    try {
        const print::DesignSubject subject = job.designSubject();
        docs::designPrint(this, QStringLiteral("Διαμόρφωση Φόρμας Παραστατικού"), subject.templateName, subject.sample,
                          [this](const QString &t) { message(t); });
    } catch (const std::exception &) {
        message(print::VoucherPrintJob::systemErrorText());
    }
}

// Opens the dialog for one voucher and returns when it is done. The fields come first, then
// PrepareVoucherPrint, which reads the type and session, and the show last, since it triggers
// activation.
void VoucherPrintDialog(bool isNew, bool usesFhmSignature, qint64 voucherId, int voucherType, const QString &label, QWidget *parent,
                        const VoucherPrintOpening &opening)
{
    // A guarded pointer, because the form may be freed while it is shown; it then turns null and
    // the deletion at the end is skipped.
    QPointer<TVoucherPrint_Form> form = new TVoucherPrint_Form(parent);
    form->db = opening.db;
    form->session = opening.session;
    form->VoucherType = voucherType;
    form->Voucher_id = voucherId;
    form->UsesFhmSignature = usesFhmSignature;
    // For other types the flag keeps the form's default, whatever isNew says.
    if (voucherType == print::Document || voucherType == print::Envelope)
        form->IS_New_Voucher = isNew;
    // An envelope offers no choice of output; in its place the user may limit it to products with
    // a balance still to be invoiced.
    if (voucherType == print::Envelope) {
        form->radio_printType->hide();
        form->FilterNotConverted->show();
    }
    if (voucherType == print::Adhme) {
        const Session *s = opening.session ? opening.session : Session::current();
        form->openAdhmePrint(s ? s->User_ID : 0, int(voucherId), 1);
    }
    form->PrepareVoucherPrint(label.isEmpty() ? QString() : QStringLiteral(" - ") + label);
    if (opening.show)
        opening.show(*form);
    else
        form->exec();
    // Deletion is deferred to the event loop, so handlers of the form that are still running can
    // finish first.
    if (form)
        form->deleteLater();
}

KOVIRA_REGISTER_FORM(TVoucherPrint_Form);

} // namespace kovira
