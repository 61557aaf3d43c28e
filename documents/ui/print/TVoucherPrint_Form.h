#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "documents/model/print/VoucherPrint.h"

#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

namespace kovira {

class Database;

// "Επιθυμείτε εκτύπωση του παραστατικού ;": prints a stored document, its envelope or its
// tax-device export. The opener sets the fields, calls PrepareVoucherPrint and exec().
class TVoucherPrint_Form : public ModuleForm {
    Q_OBJECT
    // Openers set the fields by name.
    Q_PROPERTY(int VoucherType MEMBER VoucherType)
    Q_PROPERTY(qint64 Voucher_id MEMBER Voucher_id)
    Q_PROPERTY(bool IS_New_Voucher MEMBER IS_New_Voucher)
    Q_PROPERTY(bool UsesFhmSignature MEMBER UsesFhmSignature)
    Q_PROPERTY(bool CloseTheForm MEMBER CloseTheForm)
    Q_PROPERTY(QString RTM2Print MEMBER RTM2Print)
    Q_PROPERTY(QString ErrorCode MEMBER ErrorCode)
    Q_PROPERTY(int PrinterConversion MEMBER PrinterConversion)
    Q_PROPERTY(int SumTitle2Pick MEMBER SumTitle2Pick)
    Q_PROPERTY(int Title2Pick MEMBER Title2Pick)
    Q_PROPERTY(QStringList PageTitlesArray MEMBER PageTitlesArray)
    Q_PROPERTY(QString PrinterName MEMBER PrinterName)
    Q_PROPERTY(QString FHMPrinterName MEMBER FHMPrinterName)
public:
    explicit TVoucherPrint_Form(QWidget *parent = nullptr);

    int VoucherType = print::Document;
    qint64 Voucher_id = 0;
    bool IS_New_Voucher = false;
    bool UsesFhmSignature = false;
    bool CloseTheForm = false;
    QString RTM2Print;
    QString ErrorCode;
    int PrinterConversion = 0;
    int SumTitle2Pick = 0;
    int Title2Pick = 0;
    QStringList PageTitlesArray;
    QString PrinterName, FHMPrinterName; // the two raw printers

    QLabel *question = nullptr;
    QPushButton *yes = nullptr, *no = nullptr, *cxButton3 = nullptr, *FHM_Button = nullptr, *ADHME_AutoPrintButton = nullptr;
    QCheckBox *FilterNotConverted = nullptr;
    QWidget *MultipleRTMS_panel = nullptr;
    QComboBox *RTM_combo = nullptr;
    QPushButton *Yes_btn = nullptr;
    QGroupBox *radio_printType = nullptr;
    QRadioButton *radio_printer = nullptr, *radio_preview = nullptr, *radio_pdf = nullptr; // where a document goes
    QRadioButton *radio_text = nullptr; // the text printer, offered when the installation asks for it

    // Caption and question by kind, copy titles, counters reset.
    void PrepareVoucherPrint(const QString &suffix);
    // Shows the dialog modally until it closes.
    void exec();

    // The database and session the dialog works on (the main ones unless a caller sets them).
    Database *db = nullptr;
    const Session *session = nullptr;
    // Replaces the printer, for callers that print elsewhere (tests write a PDF).
    std::function<bool(report::ReportDocument &, const print::PrinterChoice &, QString *error)> output;
    // Messages the dialog shows (a test answers them without a window).
    std::function<void(const QString &)> showMessage;
    // The fiscal exchange's waits (tests shorten them).
    print::FiscalOptions fiscalOptions;
    // The last exchange of FHM_Button.
    print::FiscalSigning lastSigning() const { return m_signing; }
    // Offers the text printer (the installation setting, read when the dialog is made).
    void offerTextPrinter(bool offer, const QString &device, bool dosGreek);

public slots:
    void yesClick();
    void noClick();
    void cxButton3Click();
    void Yes_btnClick();
    void ADHME_AutoPrintButtonClick();
    // One exchange with the fiscal signature device for the dialog's document.
    void FHM_ButtonClick();
    // The opener's step for the tax-device export: the document and the kind of text.
    void openAdhmePrint(int userId, int voucherId, int type);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void activate();
    void message(const QString &text);
    void exportAdhme(Database &database, const Session &s);
    bool m_activated = false;
    bool m_exchanging = false; // the dialog stays open while the device is awaited
    print::FiscalSigning m_signing;
    int m_adhmeType = 1;
    QString m_rawDevice;
    bool m_rawDosGreek = true;
};

// Where the one opener below finds its data and how it shows the dialog.
struct VoucherPrintOpening {
    Database *db = nullptr;          // the main connection when null
    const Session *session = nullptr; // the logged-in session when null
    std::function<void(TVoucherPrint_Form &)> show; // exec() when empty (tests answer the dialog)
};

// The one opener of the document print dialog (main window, browser, order windows, the entry
// form after a save): made, set for the document (type, id, fiscal flag; types 1 and 2 take
// `isNew`; the envelope hides the printer choice and offers FilterNotConverted; the
// tax-device export opens its data), captioned by type with " - " and the label when there
// is one, shown modally and freed.
void VoucherPrintDialog(bool isNew, bool usesFhmSignature, qint64 voucherId, int voucherType, const QString &label,
                        QWidget *parent = nullptr, const VoucherPrintOpening &opening = {});

} // namespace kovira
