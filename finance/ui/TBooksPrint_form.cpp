/*
 * Takes a book title and a page count, has a report document built for them and sends it to a
 * printer. The constructor lays out the widgets and connects the buttons; print_btnClick() then
 * runs count, document, device and output in that order and stops at the first step that yields
 * nothing. designClick() feeds the same page source to the report designer instead of a device.
 * Both read the title at the moment of the click, so nothing is cached between runs.
 */
#include "finance/ui/TBooksPrint_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "finance/model/BookPages.h"
#include "reports/ui/ReportPrinter.h"
#include "reports/ui/TReportDesigner_form.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <memory>

namespace kovira {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Both the data module instance and the current session are dereferenced at once, so they must
// exist before the form is created this way.
TBooksPrint_form::TBooksPrint_form(QWidget *parent) : TBooksPrint_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

TBooksPrint_form::TBooksPrint_form(Database &db, Session &session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(u8("BooksPrint_form"));
    setWindowTitle(u8(" Εκτύπωση Βιβλίων"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The factory hands over a new device on each call, and print_btnClick() takes ownership of
    // it; a replacement must also return a heap object that nobody else deletes.
    printer = [] { return new QPrinter(QPrinter::HighResolution); };
    auto *root = new QVBoxLayout(this);
    auto *head = new QLabel(u8("Καρτέλα  εκτύπωσης βιβλίων"), this);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    root->addWidget(head);
    root->addWidget(new QLabel(u8("Εμφανίζονται τα υπάρχοντα βιβλία προς εκτύπωση.\nΑλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές."), this));
    auto *form = new QFormLayout;
    m_title = new QComboBox(this);
    m_title->setObjectName(u8("Title"));
    m_title->setEditable(true);
    m_title->addItem(u8("ΒΙΒΛΙΟ ΑΠΟΓΡΑΦΩΝ"));
    m_title->setCurrentIndex(0);
    form->addRow(u8("Τίτλος :"), m_title);
    m_pages = new QSpinBox(this);
    m_pages->setObjectName(u8("pages"));
    // Zero stays in the range as the unset state, which print_btnClick() ignores without a
    // message; one run can ask for at most 1000 pages.
    m_pages->setRange(0, 1000);
    m_pages->setSpecialValueText(QString()); // 0 shows empty, as after Delete
    form->addRow(u8("Σελίδες :"), m_pages);
    root->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *design = new QPushButton(u8("…"), this);
    design->setObjectName(u8("design_btn"));
    design->setToolTip(u8("Διαμόρφωση Φόρμας Εκτύπωσης Βιβλίων"));
    auto *print = new QPushButton(u8("Εκτύπωση"), this);
    print->setObjectName(u8("print_btn"));
    auto *close = new QPushButton(u8("Κλείσιμο"), this);
    close->setObjectName(u8("close_btn"));
    buttons->addWidget(design);
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(close);
    root->addLayout(buttons);
    connect(print, &QPushButton::clicked, this, &TBooksPrint_form::print_btnClick);
    connect(design, &QPushButton::clicked, this, &TBooksPrint_form::designClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

void TBooksPrint_form::print_btnClick()
{
    const int n = m_pages->value();
    if (n <= 0)
        return;
    QString error;
    auto doc = finance::bookDocument(m_db, m_session.Company_ID, m_title->currentText().trimmed(), n, &error);
    if (!doc) {
        ShowMessageBox(windowTitle(), error, QString(), false, false, true, u8("Error"));
        return;
    }
    // A null device ends the run silently, whereas a failed document or a failed print shows its
    // error text.
    std::unique_ptr<QPrinter> device(printer());
    if (!device)
        return;
    device->setDocName(m_title->currentText().trimmed());
    // Straight to the printer, no preview; the pages are numbered 1 … N at every print.
    if (!report::printTo(*doc, device.get(), &error)) {
        ShowMessageBox(windowTitle(), error, QString(), false, false, true, u8("Error"));
        return;
    }
    // Reached only after a successful print, so a failed run leaves the previous count in place.
    m_printed = n;
}

void TBooksPrint_form::designClick()
{
    // One page is enough as sample data for the layout, so the designer opens even while the page
    // count is still 0.
    TReportDesigner_form::design(QString::fromLatin1(finance::BookLayout),
                                 finance::bookPages(m_db, m_session.Company_ID, m_title->currentText().trimmed(), 1), this);
}

KOVIRA_REGISTER_FORM(TBooksPrint_form);

} // namespace kovira
