/*
 * Runs a scanning session for a document: each entered barcode goes to a `docs::BarcodeScan`, and
 * the form shows the outcome, the stock figures and the running counters. The scan object holds
 * the state, while the form copies its options into it before each scan and copies the counters
 * back afterwards. Dialogs, sound and label printing reach the scan object as callbacks and
 * interface pointers set in `build`, so they can be replaced from outside. Without a database and
 * session there is no scan object, and the scanning, printing and storing actions do nothing.
 * Storing ends the dialog with the result of `apply`.
 */
#include "documents/ui/imports/TBarcodes4Voucher_form.h"

#include "documents/ui/imports/ImportWidgets.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/Database.h"
#include "reports/model/ReportDocument.h"
#include "reports/model/ReportTemplate.h"
#include "reports/ui/ReportPrinter.h"
#include "reports/model/LayoutParameter.h"
#include "reports/ui/TReportDesigner_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace kovira {

using importui::button;

// Playback is detached, so scanning doesn't wait for the sound to finish. If the player program
// isn't found, the call does nothing.
void SystemBarcodeSound::play(const QString &file)
{
    // A fixed program with the file as its one argument: nothing goes through a shell.
    const QString player = QStandardPaths::findExecutable(QStringLiteral("aplay"));
    if (!player.isEmpty())
        QProcess::startDetached(player, {QStringLiteral("-q"), file});
}

// Builds the sheet first and prints it only if that succeeded, because the `||` stops at an empty
// `doc`. Both steps write to the same `error`, so one message box reports whichever of them
// failed.
void ReportBoxLabels::print(const QString &layout, const ResultSet &labels, const QString &box, const QString &customer)
{
    QString error;
    std::optional<report::ReportDocument> doc = docs::BarcodeScan::boxSheet(layout, labels, box, customer, &error);
    QPrinter printer;
    if (!doc || !report::printTo(*doc, &printer, &error))
        ShowMessageBox(QString(), error, QString(), false, false, true, QStringLiteral("Error"));
}

namespace {

QLineEdit *figure(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Builds a titled box of radio buttons and returns it, handing the button group back through
// `group`. Each button's id is its index in `items`; `scanTyped` and `applyClick` cast that id
// straight to an enum, so the order of the texts must match the enum values. `items` must not be
// empty, because the first button is checked without a test.
QGroupBox *choices(QWidget *parent, const QString &title, const QStringList &items, QButtonGroup *&group, const char *name)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QString::fromLatin1(name));
    auto *l = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items.at(i), box);
        r->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
        group->addButton(r, i);
        l->addWidget(r);
    }
    group->button(0)->setChecked(true);
    return box;
}

// Formats for display only, with two decimals and Greek separators: 1234.5 becomes "1.234,50".
QString qty(const Money &m) { return QLocale(QLocale::Greek, QLocale::Greece).toString(m.toDouble(), 'f', 2); }

} // namespace

TBarcodes4Voucher_form::TBarcodes4Voucher_form(QWidget *parent) : QDialog(parent)
{
    importui::mainDatabase(m_db, m_session);
    build();
}

TBarcodes4Voucher_form::TBarcodes4Voucher_form(Database &db, Session &session, QWidget *parent) : QDialog(parent), m_db(&db), m_session(&session)
{
    build();
}

TBarcodes4Voucher_form::~TBarcodes4Voucher_form() = default;

void TBarcodes4Voucher_form::build()
{
    setObjectName(QStringLiteral("Barcodes4Voucher_form"));
    setProperty("formClass", QStringLiteral("TBarcodes4Voucher_form"));
    setWindowTitle(QStringLiteral(" Barcodes"));
    // The scan object exists only when both pointers are set, which is why the other methods test
    // `m_scan` before using it.
    if (m_db && m_session) {
        m_scan = std::make_unique<docs::BarcodeScan>(*m_db, *m_session);
        // These defaults are members of the form, and `setSound` and `setLabelPrinter` can replace
        // them after construction.
        m_scan->sound = &m_systemSound;
        m_scan->labels = &m_reportLabels;
        // Cancelling returns no value at all, which keeps it distinct from pressing OK on an empty
        // text.
        m_scan->askQuantity = [this]() -> std::optional<QString> {
            bool ok = false;
            const QString t = QInputDialog::getText(this, QStringLiteral("Εισάγετε ποσότητα"), QStringLiteral("ποσότητα = "), QLineEdit::Normal,
                                                    QString(), &ok);
            return ok ? std::optional<QString>(t) : std::nullopt;
        };
        m_scan->pickProduct = [this](const QString &text) -> qint64 { return MainLookups(*m_db, *m_session).ProductsDialog(text); };
        m_scan->confirm = [](const QString &text) {
            return ShowMessageBox(QString(), text, QString(), true, true, false, QStringLiteral("Attention")) == mrYes;
        };
        m_scan->tell = [](const QString &text) { ShowMessageBox(QString(), text, QString(), false, false, true, QStringLiteral("Attention")); };
    }
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    barcode_edit = new QLineEdit(this);
    barcode_edit->setObjectName(QStringLiteral("barcode_edit"));
    QFont big = barcode_edit->font();
    big.setPointSize(big.pointSize() + 4);
    barcode_edit->setFont(big);
    left->addWidget(barcode_edit);
    BarcodeCheck_label = new QLabel(this);
    BarcodeCheck_label->setObjectName(QStringLiteral("BarcodeCheck_label"));
    QFont bold = big;
    bold.setBold(true);
    BarcodeCheck_label->setFont(bold);
    left->addWidget(BarcodeCheck_label);
    barcodes = new QPlainTextEdit(this);
    barcodes->setObjectName(QStringLiteral("barcodes"));
    barcodes->setReadOnly(true);
    left->addWidget(barcodes, 1);
    auto *counters = new QGridLayout;
    counter_edit = new QLineEdit(QStringLiteral("0"), this);
    counter_edit->setObjectName(QStringLiteral("counter_edit"));
    box_edit = new QLineEdit(QStringLiteral("1"), this);
    box_edit->setObjectName(QStringLiteral("box_edit"));
    counters->addWidget(new QLabel(QStringLiteral("Μετρητής :"), this), 0, 0);
    counters->addWidget(counter_edit, 0, 1);
    counters->addWidget(new QLabel(QStringLiteral("Κουτί :"), this), 1, 0);
    counters->addWidget(box_edit, 1, 1);
    // `button` turns auto-default off, so Enter in the barcode box starts a scan without also
    // pressing one of the dialog's buttons.
    print_btn = button(this, "print_btn", QStringLiteral("Εκτύπωση"));
    design_btn = button(this, "design_btn", QStringLiteral("..."));
    design_btn->setToolTip(QStringLiteral("Διαμόρφωση Φόρμας Εκτύπωσης"));
    counters->addWidget(print_btn, 2, 0);
    counters->addWidget(design_btn, 2, 1);
    left->addLayout(counters);
    layout->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    right->addWidget(choices(this, QStringLiteral(" Επιλογές τρόπου αναζήτησης βάση Barcode"),
                             {QStringLiteral("Απλή αναζήτηση με το barcode."), QStringLiteral("Έξυπνη αναζήτηση.")}, search_group, "search_group"));
    right->addWidget(choices(this, QStringLiteral(" Επιλογές συμπλήρωσης ποσότητας "),
                             {QStringLiteral("Όσα barcode εισάγουμε είναι οι ποσότητες."), QStringLiteral("Μετά την εισαγωγή ενός barcode επιλογή ποσότητας.")},
                             quantity_group, "quantity_group"));
    right->addWidget(choices(this, QStringLiteral(" Επιλογές χρησιμοποίησης των Barcodes"),
                             {QStringLiteral("Αντικατάσταση των barcode του παραστατικού και διαγραφή των barcode που δεν ταιριάζουν."),
                              QStringLiteral("Προσθήκη των barcode στο ανοικτό παραστατικό με προεπιλεγμένες τιμές βάσει του επιπέδου τιμών του παραστατικού.")},
                             use_group, "use_group"));
    auto *notifyRow = new QHBoxLayout;
    notify_check = new QCheckBox(QStringLiteral(" Ειδοποίηση ανα :"), this);
    notify_check->setObjectName(QStringLiteral("notify_check"));
    notify_check->setChecked(true);
    perBox_spin = new QSpinBox(this);
    perBox_spin->setObjectName(QStringLiteral("perBox_spin"));
    perBox_spin->setRange(0, 100000);
    perBox_spin->setValue(10);
    notifyRow->addWidget(notify_check);
    notifyRow->addWidget(perBox_spin);
    right->addLayout(notifyRow);
    auto *stock = new QGroupBox(QStringLiteral(" Ποσότητες "), this);
    auto *sl = new QGridLayout(stock);
    total_edit = figure(stock, "total_edit");
    waiting_edit = figure(stock, "waiting_edit");
    blocked_edit = figure(stock, "blocked_edit");
    free_edit = figure(stock, "free_edit");
    freeWaiting_edit = figure(stock, "freeWaiting_edit");
    // The row order here gives the order on screen; `scanTyped` fills each field by its own
    // pointer, so rows can be moved freely.
    const QList<QPair<QString, QLineEdit *>> rows{{QStringLiteral("Υπόλοιπο :"), total_edit},
                                                  {QStringLiteral("Αναμενόμενα :"), waiting_edit},
                                                  {QStringLiteral("Δεσμευμένα :"), blocked_edit},
                                                  {QStringLiteral("Διαθέσιμα :"), free_edit},
                                                  {QStringLiteral("Διαθέσιμα + Αναμενόμενα"), freeWaiting_edit}};
    for (int i = 0; i < rows.size(); ++i) {
        sl->addWidget(new QLabel(rows.at(i).first, stock), i, 0);
        sl->addWidget(rows.at(i).second, i, 1);
    }
    right->addWidget(stock);
    right->addStretch();
    auto *buttons = new QHBoxLayout;
    store_btn = button(this, "store_btn", QStringLiteral("Καταχώρηση [F8]"));
    close_btn = button(this, "close_btn", QStringLiteral("Κλείσιμο [ESC]"));
    buttons->addWidget(store_btn);
    buttons->addWidget(close_btn);
    right->addLayout(buttons);
    layout->addLayout(right);

    connect(barcode_edit, &QLineEdit::returnPressed, this, &TBarcodes4Voucher_form::scanTyped);
    connect(store_btn, &QPushButton::clicked, this, &TBarcodes4Voucher_form::applyClick);
    // The ESC key clicks this button as well, so both ways of closing return 2 from `exec`, and
    // not the 0 that `QDialog::reject` would give.
    connect(close_btn, &QPushButton::clicked, this, [this] { done(2); });
    connect(print_btn, &QPushButton::clicked, this, &TBarcodes4Voucher_form::printClick);
    connect(design_btn, &QPushButton::clicked, this, [this] {
        if (!m_scan || !m_session)
            return;
        // The designer takes the layout by its name in the template folder.
        const QString name = report::layoutFromParameter(m_session->Barcode4VoucherLabelsReportFile);
        if (name.isEmpty())
            return;
        // The designer is modal, so it can be deleted as soon as `exec` returns. As a child of
        // this form it would otherwise stay alive until the form itself is destroyed.
        auto *designer = new TReportDesigner_form(name, report::ReportTable(), this);
        designer->setWindowTitle(QStringLiteral("Διαμόρφωση Φόρμας Barcode"));
        designer->exec();
        delete designer;
    });
    // `editingFinished` comes from the user leaving the field or pressing Enter, not from
    // `setText`, so `syncCounters` doesn't trigger these handlers. Text that isn't a number sets
    // the counter to 0.
    connect(counter_edit, &QLineEdit::editingFinished, this, [this] {
        if (m_scan)
            m_scan->counter = counter_edit->text().toInt();
    });
    connect(box_edit, &QLineEdit::editingFinished, this, [this] {
        // The box number never goes below 1: "0", "-3" or "abc" all give 1. The field keeps what
        // was typed until `syncCounters` next rewrites it.
        if (m_scan)
            m_scan->box = qMax(1, box_edit->text().toInt());
    });
    resize(900, 560);
}

// Replaces the default set in `build`. The form keeps no copy of the object, so it must stay alive
// as long as scans can use it.
void TBarcodes4Voucher_form::setSound(docs::BarcodeSound *sound)
{
    if (m_scan)
        m_scan->sound = sound;
}

void TBarcodes4Voucher_form::setLabelPrinter(docs::BoxLabelPrinter *printer)
{
    if (m_scan)
        m_scan->labels = printer;
}

// The number is kept in the scan object and not in the form, so without one it is dropped and the
// getter returns 0.
void TBarcodes4Voucher_form::Set_lastDetailRecord2Grid(int n)
{
    if (m_scan)
        m_scan->lastDetailRecord = n;
}

int TBarcodes4Voucher_form::Get_lastDetailRecord2Grid() const { return m_scan ? m_scan->lastDetailRecord : 0; }

void TBarcodes4Voucher_form::Set_Voucher_CustomerName(const QString &name)
{
    if (m_scan)
        m_scan->customerName = name;
}

QString TBarcodes4Voucher_form::Get_Voucher_CustomerName() const { return m_scan ? m_scan->customerName : QString(); }

// Sets only the spin box, which limits the value to 0 to 100000; the scan object receives it at
// the start of the next scan.
void TBarcodes4Voucher_form::setScansPerBox(int n) { perBox_spin->setValue(n); }

int TBarcodes4Voucher_form::ShowMyModal() { return exec(); }

void TBarcodes4Voucher_form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // `m_asked` limits the rest to the first showing. Hiding and showing the form again must
    // neither reset the box number nor repeat the question about saved scans.
    if (m_asked || !m_scan)
        return;
    m_asked = true;
    m_scan->box = 1;
    box_edit->setText(QStringLiteral("1"));
    if (m_scan->hasSavedScans()) {
        const bool use = ShowMessageBox(QStringLiteral(" Έλεγχος Barcodes"), QStringLiteral("Χρησιμοποίηση παλαιών barcodes ;"),
                                        QStringLiteral("Βρέθηκαν barcodes, θέλετε να χρησιμοποιηθούν ?"), true, true, false, QStringLiteral("Next"))
                         == mrYes;
        // Called for either answer, since the scan object has to be told about a refusal too. The
        // list is then redrawn from what it holds.
        m_scan->takeSavedScans(use);
        barcodes->setPlainText(m_scan->lines().join(u'\n'));
    }
    barcode_edit->setFocus();
}

// Callers must have checked `m_scan`, as it is used here without a test.
void TBarcodes4Voucher_form::syncCounters()
{
    counter_edit->setText(QString::number(m_scan->counter));
    box_edit->setText(QString::number(m_scan->box));
}

// Handles one barcode from the input box. The options are read from the controls each time, so a
// change made between two scans applies from the next one without any signal handling. After a
// scan that finds nothing, only the label changes: the stock figures, the list and the counters
// still show the last successful scan.
void TBarcodes4Voucher_form::scanTyped()
{
    if (!m_scan || barcode_edit->text().isEmpty())
        return;
    // The button ids become enum values by position, as numbered in `choices`.
    m_scan->search = docs::BarcodeScan::Search(search_group->checkedId());
    m_scan->quantityChoice = docs::BarcodeScan::QuantityChoice(quantity_group->checkedId());
    m_scan->notify = notify_check->isChecked();
    m_scan->scansPerBox = perBox_spin->value();
    const docs::BarcodeScan::Scan s = m_scan->scan(barcode_edit->text());
    if (!s.found) {
        BarcodeCheck_label->setText(docs::BarcodeScan::notFoundText());
        BarcodeCheck_label->setStyleSheet(QStringLiteral("color: red;"));
    } else {
        total_edit->setText(qty(s.stock.total));
        waiting_edit->setText(qty(s.stock.waiting));
        blocked_edit->setText(qty(s.stock.blocked));
        free_edit->setText(qty(s.stock.free));
        freeWaiting_edit->setText(qty(s.stock.freePlusWaiting()));
        barcodes->setPlainText(m_scan->lines().join(u'\n'));
        BarcodeCheck_label->setText(docs::BarcodeScan::foundText());
        BarcodeCheck_label->setStyleSheet(QStringLiteral("color: green;"));
        syncCounters();
    }
    // Emptied on success and on failure alike, so the next barcode isn't appended to the previous
    // one.
    barcode_edit->clear();
    barcode_edit->setFocus();
}

void TBarcodes4Voucher_form::printClick()
{
    if (!m_scan)
        return;
    if (ShowMessageBox(QStringLiteral(" Έλεγχος Εκτύπωσης ετικετών"), QStringLiteral("Εκτύπωση ;"),
                       QStringLiteral("Το ανοιχτό κουτί θα κλέισει και θα εκτυπωθούν οι τρέχουσες ετικέτες."), true, true, false, QStringLiteral("Next"))
        != mrYes)
        return;
    // Closing the box can change the counter and the box number inside the scan object, so the
    // fields are refreshed right after it.
    m_scan->closeBox();
    syncCounters();
}

void TBarcodes4Voucher_form::applyClick()
{
    if (!m_scan)
        return;
    // F8 works by clicking this button, and `click` does nothing on a disabled one. Disabling it
    // therefore keeps both the mouse and the key from starting a second `apply` while the first is
    // running, for example while it shows a message box.
    store_btn->setEnabled(false);
    const int result = m_scan->apply(docs::BarcodeScan::FinalUse(use_group->checkedId()));
    store_btn->setEnabled(true);
    // The result of `apply` becomes the return value of `exec`, and so of `ShowMyModal`.
    done(result);
}

// Both keys go through their buttons and not directly to the handlers, so a disabled button also
// disables its key. Returning before the base class matters for ESC, because `QDialog` would
// reject the dialog itself with a different result code.
void TBarcodes4Voucher_form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F8) {
        store_btn->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close_btn->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kovira

using namespace kovira;
KOVIRA_REGISTER_FORM(TBarcodes4Voucher_form);
