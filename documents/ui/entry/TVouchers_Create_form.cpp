/*
 * Runs the window in which a sales or purchase document is entered, edited, converted or viewed.
 * The widgets mirror a DocumentSession: handlers write typed values into it, let it recompute,
 * then refresh the grid model and redraw header and totals from it. A launcher sets the side and
 * the form state first, then clicks FormInit or calls loadDocument; either creates the session on
 * first use. Storing validates, saves, runs the follow-up steps and closes, while closing unsaved
 * work asks first. The flag m_filling separates a redraw from a user's edit.
 */
#include "core/ui/frame/DateLockDialogs.h"
#include "documents/ui/entry/TVouchers_Create_form.h"
#include "documents/ui/settlement/ShowVoucherTransactions.h"

#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "stock/model/StockCheck.h"
#include "core/model/lists/CompanyLists.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/Procedure.h"
#include "documents/procedures/posting/VoucherCancel.h"
#include "documents/ui/launch/FormParts.h"
#include "documents/model/pricing/DocumentPricing.h"
#include "documents/model/pricing/LineEntryRules.h"
#include "documents/model/pricing/ProductCodeButtons.h"
#include "documents/model/save/AfterStore.h"
#include "core/ui/frame/FormFrame.h"
#include "documents/model/save/DocumentSaver.h"
#include "documents/model/save/PostingApproval.h"
#include "documents/model/session/DocumentSession.h"
#include "documents/model/session/EntryFormLock.h"
#include "core/ui/grid/ColumnChooser.h"
#include "core/ui/grid/GridExport.h"
#include "documents/ui/entry/VoucherDetailGrid.h"
#include "documents/ui/entry/VoucherLinesModel.h"
#include "documents/ui/print/TVoucherPrint_Form.h"
#include "documents/ui/followup/SideDialogs.h"
#include "documents/ui/imports/ImportDialogs.h"
#include "documents/ui/imports/TBarcodes4Voucher_form.h"
#include "documents/ui/imports/Tvoucher_grid_form.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "documents/ui/entry/TVoucherCreateCharges_form.h"
#include "documents/model/session/EntryCommands.h"
#include "documents/procedures/followup/FollowUpProcedures.h"
#include "core/ui/frame/FormWindows.h"
#include "parties/procedures/PartyMessages.h"
#include "parties/ui/Tcustomers_edit_form.h"
#include "products/ui/Tproducts_edit_form.h"
#include "core/ui/widgets/DateBox.h"
#include "core/model/util/Numbers.h"

#include <QAbstractButton>
#include <QAction>
#include <array>

#include <QApplication>
#include <QFileDialog>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLCDNumber>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace kovira;
using namespace kovira::docs;

KOVIRA_REGISTER_FORM(TVouchers_Create_form);

namespace {

// Starts read-only and right-aligned, which suits the computed totals. The two document discounts
// and the three manual valuation amounts come from here too and are unlocked by build afterwards.
QLineEdit *readOnlyEdit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

// The name becomes the object name, which is how findChild and launch::click address a button from
// another window. Renaming one therefore also means finding the places that look it up by text.
QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A one-line prompt with Greek buttons; nullopt when cancelled.
std::optional<QString> askText(QWidget *parent, const QString &title, const QString &label, QLineEdit::EchoMode echo, const QString &text = QString())
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextEchoMode(echo);
    dialog.setTextValue(text);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Άκυρο"));
    // Cancel gives nullopt while OK on an empty field gives an empty string, so a caller can tell
    // a refusal from a blank answer.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

// The user switch's prompt: the user's name and the masked secret code.
std::optional<std::pair<QString, QString>> askUserAndSecret(QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("UserSwitch_dialog"));
    dialog.setWindowTitle(QStringLiteral("Αλλαγή Χρήστη για Καταχώρηση Παραστατικού"));
    auto *form = new QFormLayout(&dialog);
    auto *name = new QLineEdit(&dialog);
    name->setObjectName(QStringLiteral("UserName_edit"));
    auto *secret = new QLineEdit(&dialog);
    secret->setObjectName(QStringLiteral("SecretPass_edit"));
    secret->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Χρήστης :"), name);
    form->addRow(QStringLiteral("Παρακαλώ εισάγετε μυστικό κωδικό χρήστη"), secret);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Άκυρο"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Both texts are handed over exactly as typed, without trimming.
    return std::make_pair(name->text(), secret->text());
}

// A typed amount: empty is 0; the validator lets only digits, one sign and one decimal mark in.
Money typedAmount(const QLineEdit *e)
{
    // The comma is turned into a point before parsing, so "12,50" and "12.50" give the same
    // amount. Text that does not parse counts as 0, like an empty field.
    QString t = e->text().trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const Money m = Money::fromString(t, &ok);
    return t.isEmpty() || !ok ? Money() : m;
}

// Amounts with the locale's decimal sign (the Greek comma).
QString moneyText(const QVariant &v) { return kovira::moneyEditText(Money::fromVariant(v)); }

} // namespace

namespace {

// Sees every key before the focused widget does, for the keys typed into one entry form
// (not into a dialog or another window it opened).
class EntryKeyPreview : public QObject {
public:
    explicit EntryKeyPreview(TVouchers_Create_form *form) : QObject(form), m_form(form) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter sits on the application, so events of every object pass through here.
        // Returning false lets an event go on unchanged; returning true further down keeps the key
        // from the focused widget.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        // A key that a widget does not accept is offered to its parents in turn and passes this
        // filter again for each. Letting through only the focused widget, or a window, keeps one
        // press from running its command several times.
        if (!w || !w->isWindow() && !w->hasFocus())
            return false;
        if (w != m_form && !(m_form->isAncestorOf(w) && w->window() == m_form->window()))
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        // A held key sends repeated pairs of release and press. The repeated releases are dropped,
        // so a command bound to the release runs once, when the key is really let go; repeated
        // presses still pass.
        if (k->isAutoRepeat() && event->type() == QEvent::KeyRelease)
            return false;
        return m_form->entryKey(k->key(), int(k->modifiers()), event->type() == QEvent::KeyRelease);
    }

private:
    TVouchers_Create_form *m_form;
};

} // namespace

// Takes the connection from the data module and the session from Session::current. If either is
// missing, ensureSession creates no DocumentSession and the handlers that test m_doc return
// without doing anything.
TVouchers_Create_form::TVouchers_Create_form(QWidget *parent)
    : ModuleForm(parent), m_db(DataModule::instance() && DataModule::instance()->hasMain() ? &DataModule::instance()->Varnholt() : nullptr),
      m_session(Session::current())
{
    build();
}

TVouchers_Create_form::TVouchers_Create_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(&db), m_session(&session)
{
    build();
}

TVouchers_Create_form::~TVouchers_Create_form()
{
    // The grid paints from the session's lines: the widgets go before the session does,
    // also when the form is deleted while shown (the main window closing).
    const QList<QWidget *> children = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(children);
    // build switched the launchers off and closeEvent switches them on again. A form deleted
    // without an accepted close skips closeEvent, so this line keeps the launchers from staying
    // disabled.
    EntryFormLock::setLaunchersEnabled(true);
}

// Works in three stages: the widgets with their object names, then the signal connections, then
// the default dialog hooks. Tax_btn, ImportFromText and CheckSerials_check are created early and
// moved to the tasks page later, so that page must exist before the lines that re-parent them.
void TVouchers_Create_form::build()
{
    setObjectName(QStringLiteral("Vouchers_Create_form"));
    setWindowTitle(QStringLiteral(" Δημιουργία Παραστατικού"));
    // Switched off at construction, before the form is shown, so that a second entry form is not
    // opened meanwhile from a launcher that honours this lock.
    EntryFormLock::setLaunchersEnabled(false);

    auto *outer = new QVBoxLayout(this);
    // On a screen smaller than the form needs, every field and button is reached by scrolling.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("VoucherScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    VoucherPanel = new QWidget(scroll);
    VoucherPanel->setObjectName(QStringLiteral("VoucherPanel"));
    scroll->setWidget(VoucherPanel);
    outer->addWidget(scroll);
    auto *main = new QVBoxLayout(VoucherPanel);

    // Top bar.
    auto *top = new QHBoxLayout;
    Label12 = new QLabel(QStringLiteral("Νέο Παραστατικό"), VoucherPanel);
    Label12->setObjectName(QStringLiteral("Label12"));
    QFont big = Label12->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    Label12->setFont(big);
    digital_finalvalue = new QLCDNumber(12, VoucherPanel);
    digital_finalvalue->setObjectName(QStringLiteral("digital_finalvalue"));
    digital_finalvalue->setSegmentStyle(QLCDNumber::Flat);
    digital_finalvalue->setMinimumHeight(40);
    store = button("store", QStringLiteral("Καταχώρηση [F8]"), VoucherPanel);
    close_btn = button("close_btn", QStringLiteral("Κλείσιμο [Esc]"), VoucherPanel);
    refresh_btn = button("refresh_btn", QStringLiteral("Καθαρισμός"), VoucherPanel);
    payment_btn = button("payment_btn", QStringLiteral("Εξοφλητικές"), VoucherPanel);
    // Stays off while a new document is entered. loadDocument turns it on for a stored document
    // whose code takes settlement payments.
    payment_btn->setEnabled(false);
    Barcodes4Voucher = button("Barcodes4Voucher", QStringLiteral("Barcodes"), VoucherPanel);
    ImportFromText = button("ImportFromText", QStringLiteral("Εισαγωγή από αρχείο"), VoucherPanel);
    VoucherAdds_btn = button("VoucherAdds_btn", QStringLiteral("Επιπλέον"), VoucherPanel);
    Charges_btn = button("Charges_btn", QStringLiteral("Επιβαρύνσεις"), VoucherPanel);
    Tax_btn = button("Tax_btn", QStringLiteral("Υπολογισμός φόρου"), VoucherPanel);
    shortcuts_help = button("shortcuts_help", QStringLiteral("?"), VoucherPanel);
    shortcuts_help->setToolTip(QStringLiteral("Βοήθεια"));
    ImportValuesCheck = button("ImportValuesCheck", QStringLiteral("ImportValuesCheck"), VoucherPanel);
    ImportValuesCheck->hide();
    delete_ = button("delete_", QStringLiteral("Διαγραφή"), VoucherPanel);
    refresh_btn->hide();
    delete_->hide();
    // The e-invoicing indicator: which of the two shows depends on the chosen code.
    Mydata_Active = new QLabel(QStringLiteral("myDATA ✔"), VoucherPanel);
    Mydata_Active->setObjectName(QStringLiteral("Mydata_Active"));
    Mydata_Active->setStyleSheet(QStringLiteral("color: #1b7a1b; font-weight: bold;"));
    Mydata_NotActive = new QLabel(QStringLiteral("myDATA ✘"), VoucherPanel);
    Mydata_NotActive->setObjectName(QStringLiteral("Mydata_NotActive"));
    Mydata_NotActive->setStyleSheet(QStringLiteral("color: #9a9a9a;"));
    Mydata_Active->hide();
    Mydata_NotActive->hide();
    top->addWidget(Label12, 1);
    top->addWidget(Mydata_Active);
    top->addWidget(Mydata_NotActive);
    top->addWidget(digital_finalvalue);
    top->addWidget(Barcodes4Voucher);
    top->addWidget(payment_btn);
    top->addWidget(VoucherAdds_btn);
    top->addWidget(Charges_btn);
    top->addWidget(shortcuts_help);
    top->addWidget(store);
    top->addWidget(close_btn);
    top->addWidget(refresh_btn);
    top->addWidget(delete_);
    main->addLayout(top);

    // Party box.
    RzGroupBox1 = new QGroupBox(QStringLiteral("Στοιχεία Πελάτη"), VoucherPanel);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    // Two columns of fields: the whole form fits a 1366 x 768 screen.
    auto *party = new QGridLayout(RzGroupBox1);
    VoucherCode = new QComboBox(RzGroupBox1);
    VoucherCode->setObjectName(QStringLiteral("VoucherCode"));
    // A shortcut is typed (shown in upper case) or picked from the drop-down or the list.
    VoucherCode->setEditable(true);
    // Without this, Enter would add the typed text as a new entry. The entries carry the code's id
    // as item data and an added one would have none, so it could not be applied as a code.
    VoucherCode->setInsertPolicy(QComboBox::NoInsert);
    // A typed shortcut is looked up on Enter only; completing it would pick from the list.
    VoucherCode->setCompleter(nullptr);
    // The combo receives the keys and hands them to its line edit: Enter is taken here.
    VoucherCode->installEventFilter(this);
    VoucherCode->lineEdit()->installEventFilter(this);
    // textEdited comes from typing and not from setText, so rewriting the text here does not call
    // the handler again. setText moves the cursor to the end; restoring its position lets the user
    // type in the middle of the text.
    connect(VoucherCode->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &t) {
        const int at = VoucherCode->lineEdit()->cursorPosition();
        VoucherCode->lineEdit()->setText(t.toUpper());
        VoucherCode->lineEdit()->setCursorPosition(at);
    });
    VoucherCodeLookup_btn = button("VoucherCodeLookup_btn", QStringLiteral("..."), RzGroupBox1);
    auto *codeChoiceRow = new QHBoxLayout;
    codeChoiceRow->addWidget(VoucherCode, 1);
    codeChoiceRow->addWidget(VoucherCodeLookup_btn);
    VoucherNumber = readOnlyEdit("VoucherNumber", RzGroupBox1);
    date_edit = new DateBox(RzGroupBox1);
    date_edit->setObjectName(QStringLiteral("date_edit"));
    date_edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    date_edit->setCalendarPopup(true);
    date_ofDelivery = new DateBox(RzGroupBox1);
    date_ofDelivery->setObjectName(QStringLiteral("date_ofDelivery"));
    date_ofDelivery->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    date_ofDelivery->setCalendarPopup(true);
    code_edit = new QLineEdit(RzGroupBox1);
    code_edit->setObjectName(QStringLiteral("code_edit"));
    CustomerLookup_btn = button("CustomerLookup_btn", QStringLiteral("..."), RzGroupBox1);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(code_edit);
    codeRow->addWidget(CustomerLookup_btn);
    CustomerCard_btn = button("CustomerCard_btn", QStringLiteral("Καρτέλα"), RzGroupBox1);
    codeRow->addWidget(CustomerCard_btn);
    name_edit = new QLineEdit(RzGroupBox1);
    name_edit->setObjectName(QStringLiteral("name_edit"));
    name_edit->installEventFilter(this);
    address_edit = new QLineEdit(RzGroupBox1);
    address_edit->setObjectName(QStringLiteral("address_edit"));
    address_edit->setReadOnly(true);
    Branch = new QLineEdit(RzGroupBox1);
    Branch->setObjectName(QStringLiteral("Branch"));
    Branch->setReadOnly(true);
    BranchLookup_btn = button("BranchLookup_btn", QStringLiteral("..."), RzGroupBox1);
    auto *branchRow = new QHBoxLayout;
    branchRow->addWidget(Branch, 1);
    branchRow->addWidget(BranchLookup_btn);
    shopstorage = new QComboBox(RzGroupBox1);
    shopstorage->setObjectName(QStringLiteral("shopstorage"));
    vatstate_combo = new QComboBox(RzGroupBox1);
    vatstate_combo->setObjectName(QStringLiteral("vatstate_combo"));
    paymentway = new QComboBox(RzGroupBox1);
    paymentway->setObjectName(QStringLiteral("paymentway"));
    salesman = new QComboBox(RzGroupBox1);
    salesman->setObjectName(QStringLiteral("salesman"));
    payman = new QComboBox(RzGroupBox1);
    payman->setObjectName(QStringLiteral("payman"));
    info = new QLineEdit(RzGroupBox1);
    info->setObjectName(QStringLiteral("info"));
    // VouchersInfosbtnPropertiesButtonClick reads this limit back through maxLength to cut a
    // picked text, so the two ways of filling the comment share one number.
    info->setMaxLength(1000);
    VouchersInfosbtn = button("VouchersInfosbtn", QStringLiteral("..."), RzGroupBox1);
    auto *infoRow = new QHBoxLayout;
    infoRow->addWidget(info, 1);
    infoRow->addWidget(VouchersInfosbtn);
    // These fields hand their Enter key to eventFilter, which moves the focus to the next field. A
    // field left out of the list would keep its own handling of Enter.
    for (QWidget *w : {static_cast<QWidget *>(VoucherNumber), static_cast<QWidget *>(date_edit), static_cast<QWidget *>(date_ofDelivery),
                       static_cast<QWidget *>(salesman), static_cast<QWidget *>(payman)})
        w->installEventFilter(this);
    // Three columns of five: the document, the party, the people and the terms; the lines
    // keep their room on a 1366 x 768 screen.
    const QList<QPair<QString, QObject *>> partyRows{
        {QStringLiteral("Παραστατικό"), codeChoiceRow},
        {QStringLiteral("Αριθμός"), VoucherNumber},
        {QStringLiteral("Ημερομηνία"), date_edit},
        {QStringLiteral("Ημ. Παράδοσης"), date_ofDelivery},
        {QStringLiteral("Αποθ. Χώρος"), shopstorage},
        {QStringLiteral("Κωδικός"), codeRow},
        {QStringLiteral("Επωνυμία"), name_edit},
        {QStringLiteral("Διεύθυνση"), address_edit},
        {QStringLiteral("Υποκατάστημα"), branchRow},
        {QStringLiteral("Καθεστώς ΦΠΑ"), vatstate_combo},
        {QStringLiteral("Πωλητής"), salesman},
        {QStringLiteral("Εισπράκτορας"), payman},
        {QStringLiteral("Τρόπος Πληρωμής"), paymentway},
        {QStringLiteral("Σχόλια"), infoRow},
    };
    // Entry i goes to row i % 5 in the column pair i / 5. Entry 7, the address, gets row 2 with
    // its label in column 2 and its field in column 3. Fourteen entries fill two pairs and leave
    // the last cell of the third pair free.
    const int partyHalf = 5;
    for (int i = 0; i < partyRows.size(); ++i) {
        auto *label = new QLabel(partyRows[i].first, RzGroupBox1);
        const int row = i % partyHalf, column = (i / partyHalf) * 2;
        party->addWidget(label, row, column);
        if (auto *w = qobject_cast<QWidget *>(partyRows[i].second)) {
            label->setBuddy(w);
            party->addWidget(w, row, column + 1);
        } else {
            // The table holds widgets and layouts, so whatever is not a QWidget must be a QLayout;
            // an entry of another kind would break this cast. The label's buddy is the first
            // widget in the row, the one the user types in or chooses from.
            auto *l = static_cast<QLayout *>(partyRows[i].second);
            if (l->count() > 0 && l->itemAt(0)->widget())
                label->setBuddy(l->itemAt(0)->widget());
            party->addLayout(l, row, column + 1);
        }
    }
    party->setColumnStretch(1, 1);
    party->setColumnStretch(3, 1);
    party->setColumnStretch(5, 1);
    // The party box and, behind it, the storage page.
    auto *headerTabs = new QTabWidget(VoucherPanel);
    headerTabs->setObjectName(QStringLiteral("HeaderTabs"));
    headerTabs->addTab(RzGroupBox1, QStringLiteral("Στοιχεία"));
    auto *storagePage = new QWidget(headerTabs);
    storagePage->setObjectName(QStringLiteral("StorageTab"));
    auto *storageRows = new QFormLayout(storagePage);
    shopstorage2Transfer_id = new QComboBox(storagePage);
    shopstorage2Transfer_id->setObjectName(QStringLiteral("shopstorage2Transfer_id"));
    storageRows->addRow(QStringLiteral("ενδοδιακίνηση σε Αποθ.Χώρο :"), shopstorage2Transfer_id);
    DefaultPrices_lbl = new QLabel(storagePage);
    DefaultPrices_lbl->setObjectName(QStringLiteral("DefaultPrices_lbl"));
    storageRows->addRow(QStringLiteral("Επίπεδο τιμών :"), DefaultPrices_lbl);
    cstgroupid = readOnlyEdit("cstgroupid", storagePage);
    insid = readOnlyEdit("insid", storagePage);
    insgroupid = readOnlyEdit("insgroupid", storagePage);
    storageRows->addRow(QStringLiteral("Ομάδα πελάτη :"), cstgroupid);
    storageRows->addRow(QStringLiteral("Ασφάλεια :"), insid);
    storageRows->addRow(QStringLiteral("Ομάδα από Ασφάλεια :"), insgroupid);
    headerTabs->addTab(storagePage, QStringLiteral("Αποθήκη"));
    auto *tasksPage = new QWidget(headerTabs);
    tasksPage->setObjectName(QStringLiteral("TasksTab"));
    auto *tasksRows = new QHBoxLayout(tasksPage);
    tasksRows->setAlignment(Qt::AlignTop);
    GetQuantities_btn = button("GetQuantities_btn", QStringLiteral("Εμφάνιση επιπλέων στηλών"), tasksPage);
    // The functions: tax, import from a file, the extra columns and the serials check.
    Tax_btn->setParent(tasksPage);
    ImportFromText->setParent(tasksPage);
    tasksRows->addWidget(Tax_btn);
    tasksRows->addWidget(ImportFromText);
    tasksRows->addWidget(GetQuantities_btn);
    tasksRows->addStretch();
    headerTabs->addTab(tasksPage, QStringLiteral("Εργασίες"));
    // The currency page: the manual valuation and whether the document was entered offline.
    auto *currencyPage = new QWidget(headerTabs);
    currencyPage->setObjectName(QStringLiteral("CurrencyTab"));
    auto *currencyRows = new QVBoxLayout(currencyPage);
    headerTabs->addTab(currencyPage, QStringLiteral("Αποτίμηση"));
    main->addWidget(headerTabs);

    // Lines.
    RzGroupBox2 = new QGroupBox(QStringLiteral(" Προϊόντα "), VoucherPanel);
    RzGroupBox2->setObjectName(QStringLiteral("RzGroupBox2"));
    auto *linesBox = new QVBoxLayout(RzGroupBox2);
    voucherDetail_Grid = new VoucherDetailGrid(RzGroupBox2);
    voucherDetail_Grid->setObjectName(QStringLiteral("voucherDetail_Grid"));
    m_model = new VoucherLinesModel(this);
    voucherDetail_Grid->setLinesModel(m_model);
    voucherDetail_Grid->needMoreLines = [this] { AddVouchersDetailsTemp(10); };
    voucherDetail_Grid->horizontalHeader()->setSectionResizeMode(VoucherLinesModel::Description, QHeaderView::Stretch);
    voucherDetail_Grid->verticalHeader()->setDefaultSectionSize(22);
    voucherDetail_Grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    linesBox->addWidget(voucherDetail_Grid);
    Balloon_lbl = new QLabel(RzGroupBox2);
    Balloon_lbl->setObjectName(QStringLiteral("Balloon_lbl"));
    Balloon_lbl->setWordWrap(true);
    Balloon_lbl->hide();
    linesBox->addWidget(Balloon_lbl);
    auto *lineButtons = new QHBoxLayout;
    // The launchers click these while VoucherPanel is disabled: they live outside it.
    FormInit = button("FormInit", QStringLiteral("FormInit"), this);
    FormInit->hide();
    RefreshVouchersDetailsTemp = button("RefreshVouchersDetailsTemp", QString(), this);
    RefreshVouchersDetailsTemp->hide();
    UpdateDetailRecord = button("UpdateDetailRecord", QStringLiteral("Επαναϋπολογισμός"), this);
    auto *addLines = button("AddLines_btn", QStringLiteral("Πρόσθεση 10 γραμμών"), RzGroupBox2);
    NoUpdateDetailRecord = new QCheckBox(QStringLiteral("ΟΧΙ υπολογισμός αξιών σε κάθε γραμμή"), RzGroupBox2);
    NoUpdateDetailRecord->setObjectName(QStringLiteral("NoUpdateDetailRecord"));
    CheckSerials_check = new QCheckBox(QStringLiteral("Έλεγχος ορθότητας σειριακών"), RzGroupBox2);
    CheckSerials_check->setObjectName(QStringLiteral("CheckSerials_check"));
    MergeLines_Check = new QCheckBox(QStringLiteral("Σύμπτηξη γραμμών σε περίπτωση εισαγωγής ίδιων προϊόντων"), RzGroupBox2);
    MergeLines_Check->setObjectName(QStringLiteral("MergeLines_Check"));
    GoToNextLineOnEnter_Check = new QCheckBox(QStringLiteral("Αλλαγή Γραμμής"), RzGroupBox2);
    GoToNextLineOnEnter_Check->setObjectName(QStringLiteral("GoToNextLineOnEnter_Check"));
    lineButtons->addWidget(addLines);
    lineButtons->addWidget(GoToNextLineOnEnter_Check);
    lineButtons->addWidget(NoUpdateDetailRecord);
    lineButtons->addWidget(MergeLines_Check);
    CheckSerials_check->setParent(tasksPage);
    // The last item of the row is the stretch. Inserting at count - 1 puts the check box in front
    // of it, so it stays next to the buttons instead of at the far right.
    tasksRows->insertWidget(tasksRows->count() - 1, CheckSerials_check);
    lineButtons->addStretch();
    linesBox->addLayout(lineButtons);
    main->addWidget(RzGroupBox2, 1);

    // Totals.
    RzGroupBox3 = new QGroupBox(QStringLiteral(" Υπολογισμός Αξιών "), VoucherPanel);
    RzGroupBox3->setObjectName(QStringLiteral("RzGroupBox3"));
    auto *totals = new QGridLayout(RzGroupBox3);
    // The two discount fields are opened for typing here; applyDiscountRights then decides, from
    // the side, the user's rights and the unlock, whether they stay open.
    VoucherDiscount_Percentage = readOnlyEdit("VoucherDiscount_Percentage", RzGroupBox3);
    VoucherDiscount_Percentage->setReadOnly(false);
    VoucherDiscount_Value = readOnlyEdit("VoucherDiscount_Value", RzGroupBox3);
    VoucherDiscount_Value->setReadOnly(false);
    Voucher_expenses = readOnlyEdit("Voucher_expenses", RzGroupBox3);
    SumDetails = readOnlyEdit("SumDetails", RzGroupBox3);
    Voucher_ExpensesVatValue = readOnlyEdit("Voucher_ExpensesVatValue", RzGroupBox3);
    Voucher_ProductsNetValue = readOnlyEdit("Voucher_ProductsNetValue", RzGroupBox3);
    Voucher_ProductsVatValue = readOnlyEdit("Voucher_ProductsVatValue", RzGroupBox3);
    FinalSum = readOnlyEdit("FinalSum", RzGroupBox3);
    VatValue = readOnlyEdit("VatValue", RzGroupBox3);
    FinalValue = readOnlyEdit("FinalValue", RzGroupBox3);
    FHM_Code = readOnlyEdit("FHM_Code", RzGroupBox3);
    const QList<QPair<QString, QLineEdit *>> cells{
        {QStringLiteral("Έκπτωση (%) :"), VoucherDiscount_Percentage}, {QStringLiteral("Έκπτωση :"), VoucherDiscount_Value},
        {QStringLiteral("Ποσότητα"), SumDetails},                   {QStringLiteral("Επιβαρύνσεις"), Voucher_expenses},
        {QStringLiteral("ΦΠΑ Επιβαρύνσεων"), Voucher_ExpensesVatValue}, {QStringLiteral("Καθαρή Αξία Ειδών"), Voucher_ProductsNetValue},
        {QStringLiteral("ΦΠΑ Ειδών"), Voucher_ProductsVatValue},     {QStringLiteral("Καθαρή Αξία"), FinalSum},
        {QStringLiteral("ΦΠΑ"), VatValue},                           {QStringLiteral("Τελική Αξία"), FinalValue}};
    // Two rows of five: the totals stay in view on a 1366 x 768 screen.
    for (int i = 0; i < cells.size(); ++i) {
        auto *label = new QLabel(cells[i].first, RzGroupBox3);
        label->setBuddy(cells[i].second);
        // Fills downwards, two entries to a column pair: entry 5, the net value of the products,
        // goes to row 1 with its label in column 4 and its field in column 5.
        totals->addWidget(label, i % 2, (i / 2) * 2);
        totals->addWidget(cells[i].second, i % 2, (i / 2) * 2 + 1);
    }
    totals->addWidget(new QLabel(QStringLiteral("ΦΟΡΟΛΟΓΙΚΗ ΣΗΜΑΝΣΗ :"), RzGroupBox3), 2, 0);
    totals->addWidget(FHM_Code, 2, 1, 1, 9);
    main->addWidget(RzGroupBox3);
    ManualValuation_box = new QGroupBox(QStringLiteral("Χειροκίνητη Αποτίμηση"), currencyPage);
    ManualValuation_box->setObjectName(QStringLiteral("ManualValuation_box"));
    auto *manual = new QHBoxLayout(ManualValuation_box);
    voucher_manualuse = new QCheckBox(QStringLiteral("Χρήση χειροκίνητων αποτιμήσεων για υπολογισμό ΜΥΦ"), ManualValuation_box);
    voucher_manualuse->setObjectName(QStringLiteral("voucher_manualuse"));
    manual->addWidget(voucher_manualuse);
    voucher_manualNetValue = readOnlyEdit("voucher_manualNetValue", ManualValuation_box);
    voucher_manualVatValue = readOnlyEdit("voucher_manualVatValue", ManualValuation_box);
    voucher_manualTotalValue = readOnlyEdit("voucher_manualTotalValue", ManualValuation_box);
    for (const auto &[label, edit] : {std::pair{"Καθαρή", voucher_manualNetValue}, std::pair{"ΦΠΑ", voucher_manualVatValue},
                                      std::pair{"Σύνολο", voucher_manualTotalValue}}) {
        edit->setReadOnly(false);
        manual->addWidget(new QLabel(QString::fromUtf8(label), ManualValuation_box));
        manual->addWidget(edit);
    }
    currencyRows->addWidget(ManualValuation_box);
    cxDBCheckBox1 = new QCheckBox(QStringLiteral("Εκτός Σύνδεσης"), currencyPage);
    cxDBCheckBox1->setObjectName(QStringLiteral("cxDBCheckBox1"));
    cxDBCheckBox1->setProperty("dataField", QStringLiteral("voucher_offline"));
    // Shown, never changed: the document was entered offline.
    cxDBCheckBox1->setAttribute(Qt::WA_TransparentForMouseEvents);
    cxDBCheckBox1->setFocusPolicy(Qt::NoFocus);
    currencyRows->addWidget(cxDBCheckBox1);
    currencyRows->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(UpdateDetailRecord);
    bottom->addStretch();
    bottom->addWidget(FormInit);
    bottom->addWidget(RefreshVouchersDetailsTemp);
    outer->addLayout(bottom);

    connect(FormInit, &QPushButton::clicked, this, &TVouchers_Create_form::FormInitClick);
    connect(UpdateDetailRecord, &QPushButton::clicked, this, &TVouchers_Create_form::UpdateDetailRecordClick);
    connect(store, &QPushButton::clicked, this, &TVouchers_Create_form::storeClick);
    connect(close_btn, &QPushButton::clicked, this, &TVouchers_Create_form::close_btnClick);
    connect(payment_btn, &QPushButton::clicked, this, &TVouchers_Create_form::payment_btnClick);
    connect(VoucherAdds_btn, &QPushButton::clicked, this, &TVouchers_Create_form::VoucherAdds_btnClick);
    connect(Charges_btn, &QPushButton::clicked, this, &TVouchers_Create_form::Charges_btnClick);
    connect(Tax_btn, &QPushButton::clicked, this, &TVouchers_Create_form::Tax_btnClick);
    connect(shortcuts_help, &QPushButton::clicked, this, &TVouchers_Create_form::shortcuts_helpClick);
    // The form previews every key of its widgets (the key map).
    qApp->installEventFilter(new EntryKeyPreview(this));
    connect(ImportValuesCheck, &QPushButton::clicked, this, [this] { ImportValuesCheckClick(); });
    // A new document has no stored lines, so 0 is passed in place of an id. In the other states
    // the lines are read again for the document the session holds. Launchers click this hidden
    // button, which is why it also redraws the grid and the totals.
    connect(RefreshVouchersDetailsTemp, &QPushButton::clicked, this, [this] {
        if (m_doc)
            m_doc->reloadLines(VoucherFormState == StateNew ? 0 : m_doc->voucherId());
        m_model->refresh();
        showTotals();
    });
    connect(addLines, &QPushButton::clicked, this, [this] { AddVouchersDetailsTemp(10); });
    connect(GetQuantities_btn, &QPushButton::clicked, this, &TVouchers_Create_form::GetQuantities_btnClick);
    // Button 0 of a lot cell chooses a lot and another button clears the choice. The row comes
    // with the signal, because the clicked line need not be the focused one.
    connect(voucherDetail_Grid, &VoucherDetailGrid::lotButtonClicked, this, [this](int row, int button) {
        if (button == 0)
            SelectLotClick(row);
        else
            DeselectLotClick(row);
    });
    // activated is raised by the user's choice and not by setCurrentIndex, so filling the list or
    // showing the header does not apply a code again.
    connect(VoucherCode, &QComboBox::activated, this, &TVouchers_Create_form::codeChosen);
    connect(CustomerCard_btn, &QPushButton::clicked, this, &TVouchers_Create_form::code_editCardButtonClick);
    // A chosen VAT regime sends the user on to the lines.
    connect(vatstate_combo, &QComboBox::activated, this, [this] {
        voucherDetail_Grid->setFocus(Qt::OtherFocusReason);
        voucherDetail_Grid->focusCodeCell(voucherDetail_Grid->entryRow());
    });
    connect(VouchersInfosbtn, &QPushButton::clicked, this, &TVouchers_Create_form::VouchersInfosbtnPropertiesButtonClick);
    connect(voucher_manualuse, &QCheckBox::toggled, this, &TVouchers_Create_form::voucher_manualusePropertiesChange);
    for (QLineEdit *e : {voucher_manualNetValue, voucher_manualVatValue, voucher_manualTotalValue}) {
        // Accepts an optional minus, up to twelve digits and up to two decimals after a comma or a
        // point. An empty field passes as well, and typedAmount reads it as 0.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?\\d{0,12}([.,]\\d{0,2})?$")), e));
        // One handler serves the three fields and picks the header column from the object name, so
        // those names must stay equal to the columns they are compared with.
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (!m_filling && m_doc)
                m_doc->setValue(e->objectName() == QLatin1String("voucher_manualNetValue")   ? QStringLiteral("voucher_manualNetValue")
                                : e->objectName() == QLatin1String("voucher_manualVatValue") ? QStringLiteral("voucher_manualVatValue")
                                                                                             : QStringLiteral("voucher_manualTotalValue"),
                                typedAmount(e).toVariant());
        });
    }
    connect(VoucherCodeLookup_btn, &QPushButton::clicked, this, &TVouchers_Create_form::VoucherCodePropertiesButtonClick);
    connect(BranchLookup_btn, &QPushButton::clicked, this, &TVouchers_Create_form::BranchPropertiesButtonClick);
    // A positive number is stored as it is; an empty field or 0 stores a typed null, so the header
    // tells "no number" from a number 0. On a purchase an empty field is also reported, as the
    // supplier's number has to be typed.
    connect(VoucherNumber, &QLineEdit::editingFinished, this, [this] {
        if (m_filling || !m_doc || VoucherNumber->isReadOnly())
            return;
        bool ok = false;
        const qint64 n = VoucherNumber->text().trimmed().toLongLong(&ok);
        m_doc->setValue(QStringLiteral("voucher_number"), ok && n > 0 ? QVariant(n) : QVariant(QMetaType(QMetaType::LongLong)));
        if (VoucherCustomer_Type == 2 && !ok)
            say(QStringLiteral("Ο Αριθμός Παραστατικού δεν μπορεί να είναι άδειος."));
    });
    VoucherNumber->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,9}$")), VoucherNumber));
    // Leaving the header box for another part of the form.
    connect(qApp, &QApplication::focusChanged, RzGroupBox1, [this](QWidget *old, QWidget *now) {
        // Counts as leaving when the focus goes from inside the box to another part of this form.
        // Switching to another program gives a null new widget, and a dialog lies outside the
        // form, so neither starts the check for a repeated purchase number.
        if (old && RzGroupBox1->isAncestorOf(old) && now && isAncestorOf(now) && !RzGroupBox1->isAncestorOf(now))
            checkSamePurchaseNumber();
    });
    connect(code_edit, &QLineEdit::editingFinished, this, &TVouchers_Create_form::partyCodeEntered);
    connect(CustomerLookup_btn, &QPushButton::clicked, this, &TVouchers_Create_form::lookupParty);
    connect(NoUpdateDetailRecord, &QCheckBox::toggled, this, [this](bool on) {
        if (m_doc)
            m_doc->noUpdateDetailRecord = on;
    });
    // A change in one of these lists writes the whole header through headerEdited. showHeader and
    // fillCombos also raise this signal, and m_filling makes headerEdited ignore those.
    for (QComboBox *c : {shopstorage, vatstate_combo, paymentway, salesman, payman, shopstorage2Transfer_id})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { headerEdited(); });
    connect(date_edit, &QDateEdit::dateChanged, this, [this] { headerEdited(); });
    connect(date_ofDelivery, &QDateEdit::dateChanged, this, [this] { headerEdited(); });
    connect(info, &QLineEdit::editingFinished, this, [this] { headerEdited(); });
    // Amounts with a comma or a point, two decimals; an empty editor counts as 0.
    auto *amounts = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?\\d{0,12}([.,]\\d{0,2})?$")), this);
    VoucherDiscount_Percentage->setValidator(amounts);
    VoucherDiscount_Value->setValidator(amounts);
    // Only a typed change applies: leaving the editor unchanged keeps the lines as they are.
    connect(VoucherDiscount_Percentage, &QLineEdit::editingFinished, this, [this] {
        // showTotals sets the text again, which clears the modified flag. Enter moves the focus
        // and can raise editingFinished a second time; with the flag cleared the discount is not
        // applied twice.
        if (VoucherDiscount_Percentage->isModified())
            discountPercentageEntered();
    });
    connect(VoucherDiscount_Value, &QLineEdit::editingFinished, this, [this] {
        if (VoucherDiscount_Value->isModified())
            discountValueEntered();
    });
    connect(VoucherDiscount_Percentage, &QLineEdit::returnPressed, this, [this] {
        VoucherDiscount_Value->setFocus(Qt::TabFocusReason);
        VoucherDiscount_Value->selectAll();
    });
    // Enter in the last amounts goes straight to the store button, so a document can be finished
    // from the keyboard with one more key.
    for (QLineEdit *e : {VoucherDiscount_Value, Voucher_expenses, Voucher_ProductsNetValue, Voucher_ProductsVatValue})
        connect(e, &QLineEdit::returnPressed, this, [this] { store->setFocus(Qt::TabFocusReason); });
    connect(m_model, &VoucherLinesModel::linesChanged, this, &TVouchers_Create_form::showTotals);
    m_model->lineFilled = [this](int row) { ImportValuesCheckClick(row); };
    connect(m_model, &VoucherLinesModel::refused, this, [this](int, const QString &message) { say(message, false); });
    connect(MergeLines_Check, &QCheckBox::toggled, this, [this](bool on) { m_model->mergeLines = on; });
    for (QCheckBox *box : {GoToNextLineOnEnter_Check, NoUpdateDetailRecord, MergeLines_Check, CheckSerials_check})
        connect(box, &QCheckBox::toggled, this, &TVouchers_Create_form::GoToNextLineOnEnter_CheckPropertiesEditValueChanged);
    // The grid model moves the last used line as products are entered. The copy kept here is what
    // the barcode and matrix dialogs receive as their starting point, so it has to follow each
    // change of the lines.
    connect(m_model, &VoucherLinesModel::linesChanged, this, [this] { LastDetailRecord = m_model->lastDetailRecord(); });
    connect(voucherDetail_Grid, &VoucherDetailGrid::codeButtonClicked, this,
            [this](int button) { cxGrid1DBTableView1voucherdetail_productcodePropertiesButtonClick(voucherDetail_Grid, button); });
    // Entering the grid from another editor of the form (not coming back from a dialog).
    connect(qApp, &QApplication::focusChanged, voucherDetail_Grid, [this](QWidget *old, QWidget *now) {
        // The cell editors and the viewport are children of the grid, so moving between a cell and
        // its editor is not an entry. The old widget must belong to this form; coming back from a
        // dialog therefore raises no second warning.
        auto inGrid = [this](QWidget *w) { return w && (w == voucherDetail_Grid || voucherDetail_Grid->isAncestorOf(w)); };
        if (!m_inGridEnter && inGrid(now) && !inGrid(old) && old && isAncestorOf(old))
            voucherDetail_GridEnter();
    });
    // The model calls through the form's own hook at the moment of use, so replacing
    // checkFreeQuantity after construction takes effect without touching the model.
    m_model->checkFreeQuantity = [this](qint64 product, qint64 storage, Money quantity) {
        if (checkFreeQuantity)
            checkFreeQuantity(product, storage, quantity.toDouble());
    };


    // The menu must exist before the grid's context menu signal is connected, because the handler
    // sets captions on its actions.
    buildLineMenu();
    voucherDetail_Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(voucherDetail_Grid, &QWidget::customContextMenuRequested, this, &TVouchers_Create_form::voucherDetail_GridMouseDown);

    connect(Barcodes4Voucher, &QPushButton::clicked, this, &TVouchers_Create_form::Barcodes4VoucherClick);
    connect(ImportFromText, &QPushButton::clicked, this, &TVouchers_Create_form::ImportFromTextClick);


    // From here on the questions and pickers are set as replaceable hooks, each with its standard
    // dialog. Handlers call them through the member, so a caller can put another function in place
    // after construction; where a question hook is empty, the discard, clear, branch and
    // repeated-number checks take that as a no.
    askRecoverLines = [this] {
        return ShowMessageBox(QStringLiteral(" Υπάρχει ανοικτό παραστατικό"), QStringLiteral("Επιθυμείτε να φορτωθούν τα στοιχεία ;"),
                              QStringLiteral("Υπάρχει παραστατικό στο οποίο δεν έχει ολοκληρωθεί η καταχώρηση."), true, true, false,
                              QStringLiteral("Attention"))
               == mrYes;
    };
    askDiscard = [] {
        return ShowMessageBox(QStringLiteral(" Έλεγχος κλεισίματος παραστατικού"), QStringLiteral("Ακύρωση ;"),
                              QStringLiteral("Όλες οι αλλαγές θα ακυρωθούν."), true, true, false, QStringLiteral("Attention"))
               == mrYes;
    };
    askClearLines = [] {
        return ShowMessageBox(QStringLiteral(" Καθαρισμός γραμμών παραστατικού"), QStringLiteral("Επιθυμείτε να καθαριστούν όλα τα προϊόντα ;"),
                              QStringLiteral("Δεν είναι δυνατή η επαναφορά."), true, true, false, QStringLiteral("Attention"))
               == mrYes;
    };
    tell = [this](const QString &text, bool error) {
        ShowMessageBox(windowTitle(), text, QString(), false, false, true, error ? QStringLiteral("Error") : QStringLiteral("Attention"));
    };
    saveDialogs.dateLock = standardDateLockDialogs(this);
    saveDialogs.tell = [this](const QString &text) { say(text); };
    saveDialogs.storageViolation = [] {
        return ShowMessageBox(QStringLiteral(" Χρήση αποθηκευτικού χώρου"), QStringLiteral("Πιθανή φορολογική παράβαση. Συνέχεια ;"),
                              QStringLiteral("Χρησιμοποιείτε διαφορετικό από τον προκαθορισμένο αποθ. χώρο."), true, true, false,
                              QStringLiteral("Attention"))
               == mrYes;
    };
    // The typed code is hidden with the password echo, as is the discount code below. A cancelled
    // prompt reaches the approval as nullopt and not as an empty code.
    approvalDialogs.askCode = [this] {
        return askText(this, QStringLiteral("Εισάγετε αναγνωριστικό"), QStringLiteral("Κωδικός Καταχώρησης"), QLineEdit::Password);
    };
    approvalDialogs.tell = [this](const QString &text) { say(text); };
    discountDialogs.askCode = [this] {
        return askText(this, QStringLiteral("Εισάγετε αναγνωριστικό"), QStringLiteral("Κωδικός Εκπτώσεων"), QLineEdit::Password);
    };
    discountDialogs.tell = [this](const QString &text) { say(text); };
    userSwitchDialogs.askUser = [this] { return askUserAndSecret(this); };
    // Side 2 opens the list of purchase codes and the other side the list of sales codes. Both are
    // given the connected code and its type. Callers treat a result of 0 or less as no choice.
    pickVoucherCode = [this]() -> qint64 {
        MainLookups lookups(*m_db, *m_session);
        return VoucherCustomer_Type == 2 ? lookups.VoucherCodesBuysDialog(QStringLiteral("*"), VoucherCode_id_Connected, VoucherCode_Type_Connected)
                                         : lookups.VoucherCodesSalesDialog(QStringLiteral("*"), VoucherCode_id_Connected, VoucherCode_Type_Connected);
    };
    pickBranch = [this](qint64 customer) -> qint64 { return MainLookups(*m_db, *m_session).BranchesDialog(int(customer)); };
    askBranchChange = [] {
        return ShowMessageBox(QString(), QStringLiteral("Πρόκειται να αλλάξουν τα στοιχεία τιμολόγησης, βάση του υποκαταστήματος.\rΕιστε σίγουρος;"),
                              QString(), true, true, false, QStringLiteral("Confirmation"))
               == mrYes;
    };
    askVatChange = [] {
        return ShowMessageBox(QStringLiteral(" Αλλαγή κλάσης ΦΠΑ"), QStringLiteral("Συνέχεια ;"),
                              QStringLiteral("Θα χρησιμοποιηθεί η κλάση ΦΠΑ του επιλεγμένου υποκαταστήματος."), true, true, false,
                              QStringLiteral("Attention"))
               == mrYes;
    };
    askSameVoucher = [] {
        return ShowMessageBox(QStringLiteral(" Έλεγχος αρίθμισης παραστατικού"), QStringLiteral("Επιθυμείτε να συνεχίσετε την καταχώρηση ;"),
                              QStringLiteral("Υπάρχει καταχωρημένο παραστατικό του επιλεγμένου προμηθευτή με ίδια αρίθμιση."), true, true, false,
                              QStringLiteral("Attention"))
               == mrYes;
    };
    // Used for offline numbering: the current number is put in the field as a suggestion, and
    // cancelling gives nullopt instead of that number.
    numberingDialogs.askNumber = [this](const QString &current) {
        return askText(this, QStringLiteral("Αρίθμηση Παραστατικού"),
                       QStringLiteral("Παρακαλείστε να δείτε τον αριθμό του τελευταίου εκτυπωμένου παραστατικού"
                                      " και να εισάγετε τον αριθμό που είναι τώρα να τυπωθεί."),
                       QLineEdit::Normal, current);
    };
    numberingDialogs.tell = [this](const QString &text) { say(text); };
    pickParty = [this](const QString &text) -> qint64 {
        MainLookups lookups(*m_db, *m_session);
        return VoucherCustomer_Type == 2 ? lookups.SuppliersDialog(text) : lookups.CustomersDialog(text);
    };
    openPartyCard = [this](const QString &cls, qint64 id) {
        launch::OpenContext ctx = openContext();
        ctx.inform = [this](const QString &text) { say(text); };
        // The cards work on the main connection of the logged-in program.
        if (!DataModule::instance() || !DataModule::instance()->hasMain()) {
            say(launch::notAvailableMessage(cls));
            return;
        }
        // The cast gives null when no window was opened and also when the window is of another
        // type. In both cases the party is simply not loaded into it.
        if (auto *card = qobject_cast<kovira::Tcustomers_edit_form *>(launch::openChild(ctx, cls)))
            card->openCustomer(id);
    };
    pickReason = [this] { return MainLookups(*m_db, *m_session).VouchersInfosDialog(); };
    userSwitchDialogs.tell = [this](const QString &text) { say(text); };
    // The validator asks for the approval through this hook, so the code check of
    // CheckUnlockVoucher runs in the middle of the save, before the document is written.
    saveDialogs.approvalCode = [this] { return CheckUnlockVoucher(); };
    installTrackingDialogs();
    afterStore = [this](qint64 voucherId) { runFollowUp(voucherId); };
    // Looks for the menu action by its object name in the top-level windows and triggers the first
    // enabled one. It captures nothing of this form on purpose: closeEvent copies it into a timer
    // that runs when the form may already be gone.
    openNextDocument = [](const QString &command) {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (QAction *a = top->findChild<QAction *>(command); a && a->isEnabled()) {
                a->trigger();
                return;
            }
    };
    showPrintDialog = [](TVoucherPrint_Form &dialog) { dialog.exec(); };
    // Answers 0, meaning no product, when there is no connection or session or nothing was picked.
    // The callers test for a positive id before they touch the line.
    pickProduct = [this](const QString &typed) -> qint64 {
        if (!m_db || !m_session)
            return 0;
        MainLookups lookups(*m_db, *m_session);
        return lookups.VoucherDetailsDialog(typed);
    };
    checkFreeQuantity = [this](qint64 product, qint64 storage, double quantity) {
        // Only where the stock procedure is part of the program; its answer only warns.
        if (!m_db || !m_session || !ProcedureRegistry::global().find(QString::fromLatin1(StockCheck::Procedure)))
            return;
        StockCheck(*m_db, *m_session).CheckFreeQuantity(int(product), int(storage), quantity);
    };
    resize(1100, 720);
}

void TVouchers_Create_form::offerPrint(qint64 voucherId)
{
    // An id of 0 or less means nothing was stored, so there is nothing to print.
    if (!m_doc || voucherId <= 0)
        return;
    for (const PrintRequest &r : printRequests(m_doc->code(), VoucherFormState == StateEdit))
        printOne(voucherId, r);
}

void TVouchers_Create_form::printOne(qint64 voucherId, const PrintRequest &r)
{
    if (!m_doc || voucherId <= 0)
        return;
    QString label;
    // The column names are compared without regard to case, since the engine decides how it spells
    // them in the result; a direct lookup by key could miss the column and leave the label without
    // its shortcut.
    for (auto it = m_doc->code().constBegin(); it != m_doc->code().constEnd(); ++it)
        if (it.key().compare(QLatin1String("vouchercode_shortcut"), Qt::CaseInsensitive) == 0)
            label = it.value().toString();
    // The label joins shortcut and number: a code ABC with number 125 gives "ABC-125".
    label += QLatin1Char('-') + m_doc->value(QStringLiteral("voucher_number")).toString();
    // One dialog per print; each closes before the next opens.
    VoucherPrintDialog(r.isNew, r.usesFhmSignature, voucherId, r.voucherType, label, this, {m_db, m_session, showPrintDialog});
}

// Packs the steps after a store as callbacks for DocumentSession::runFollowUp; building the set
// runs none of them. Most of them capture this form, so the set must not be kept longer than the
// form lives.
FollowUpActions TVouchers_Create_form::followUpActions()
{
    FollowUpActions a;
    a.purchaseReminder = [this](const QString &title, const QString &info, qint64 user2Remind) {
        proc::CreateMessage(*m_db, {.User_id = m_session->User_ID, .Company_id = m_session->Company_ID,
                                    .Shop_id = m_session->User_Shop_Id.toLongLong(), .User2Remind = user2Remind, .Title = title, .info = info});
    };
    a.userSwitch = [this] { ChangeUserFromPass(); };
    a.settlement = [this](qint64 staticId, qint64 voucherId) { ShowVoucherTransactions(int(voucherId), int(staticId), this); };
    a.changeDue = [this](Money due) {
        TVoucherResta_form dialog(this);
        // The dialog is a local object. If it deleted itself on closing, the end of the block
        // would destroy it a second time.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.Set_Voucher_Ypoloipo(due.toDouble());
        dialog.ShowMyModal();
    };
    a.extraData = [](qint64 staticId) {
        // Without a shared opener the step is passed over silently; the same test guards the other
        // steps that need it.
        if (SharedOpeners *o = SharedOpeners::instance())
            o->ShowVouchersMores(int(staticId));
    };
    // Prints the document just stored. storeClick sets m_storedId before it starts the follow-up,
    // and with the old value 0 printOne would return without printing.
    a.print = [this](const PrintRequest &r) { printOne(m_storedId, r); };
    a.transactionPrint = [](qint64 id) {
        if (SharedOpeners *o = SharedOpeners::instance())
            o->TransactionPrintDialog(int(id));
    };
    a.email = [](qint64 emailStored, qint64 customer, qint64 voucher, qint64 staticId) {
        if (SharedOpeners *o = SharedOpeners::instance())
            o->ComposeStoredEmail(int(emailStored), int(customer), int(voucher), int(staticId), 0);
    };
    a.bonus = [](qint64 staticId) {
        if (SharedOpeners *o = SharedOpeners::instance())
            o->ShowPrintBonus(int(staticId));
    };
    a.smsReminder = [this] { RemindSMS(); };
    a.costFolder = [this](qint64 staticId) {
        // The cost folder takes the document, closes and saves itself.
        QObject *folder = Vouchers_Create_SenderForm.data();
        if (!folder)
            return;
        // Both values have to be in the folder before its store button is clicked, because the
        // click saves what the folder holds at that moment.
        launch::setValue(folder, QStringLiteral("CostFolder_isClosed"), 1);
        launch::setValue(folder, QStringLiteral("CostFolder_Voucher_StaticID"), staticId);
        launch::click(folder, QStringLiteral("store_btn"));
    };
    return a;
}

// Works on a document that is already stored, so no failure here may undo or block the save. It
// collects where the document came from, then hands the callbacks to the session, which runs the
// steps.
void TVouchers_Create_form::runFollowUp(qint64 voucherId)
{
    if (!m_doc || voucherId <= 0)
        return;
    FollowUpOpening opening;
    // The older document's static id is passed on only for a connection of type 1 and not while
    // editing. In the other cases the opening keeps its default value.
    if (VoucherFormState != StateEdit && VoucherCode_Type_Connected == 1)
        opening.takeOverStaticId = VoucherNewFromOldStaticID;
    // The opener is recognised by its object name. The pointer is tested first, because that
    // window may have been closed while the document was being entered.
    opening.fromCostFolder = Vouchers_Create_SenderForm && Vouchers_Create_SenderForm->objectName() == QLatin1String("BuysCostFolder_Create_Form");
    try {
        m_doc->runFollowUp(voucherId, opening, followUpActions());
    } catch (const std::exception &e) {
        // The document is stored; a failed step is told and the form still closes.
        say(QString::fromUtf8(e.what()), true);
    }
}

void TVouchers_Create_form::say(const QString &text, bool error)
{
    // An empty hook makes the message disappear without an error, so a caller that replaces tell
    // decides itself whether messages are shown.
    if (tell)
        tell(text, error);
}

void TVouchers_Create_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    // Showing the form starts the check for a repeated purchase number afresh, so a match found
    // before does not silence the question.
    CheckSameVoucher = 0;
    EntryFormLock::setLaunchersEnabled(false);
    FHM_Code->setReadOnly(true);
}

void TVouchers_Create_form::applyPresets()
{
    // The menu's presets: the side may come as VoucherCode_Type as well.
    const QVariant type = property("VoucherCode_Type");
    // A missing property or a value of 0 leaves the side as it was. This has to run before
    // ensureSession, which hands the side to the session's constructor and does nothing on later
    // calls.
    if (type.isValid() && type.toInt() > 0)
        VoucherCustomer_Type = type.toInt();
}

// Creates the DocumentSession once and fills everything that depends on the side. Side and state
// must be preset before the first call. The hooks are connected before the codes are loaded, and
// the lists are filled before showHeader runs, because it selects entries by their ids.
void TVouchers_Create_form::ensureSession()
{
    if (m_doc || !m_db || !m_session)
        return;
    m_doc = std::make_unique<DocumentSession>(*m_db, *m_session, VoucherCustomer_Type, VoucherFormState);
    // Goes through the form's hook at call time. With an empty hook the unfinished lines are
    // recovered, so no typed work is dropped without a question.
    m_doc->askRecoverLines = [this] { return askRecoverLines ? askRecoverLines() : true; };
    m_doc->lineMessage = [this](const QString &text) { say(text); };
    m_doc->lineBalloon = [this](const pricing::Balloon &b) { showBalloon(b); };
    // Reads the member when a price is needed. showHeader updates it from the chosen code, so
    // after a change of code the next pricing uses the new level.
    m_doc->priceLevel = [this] { return VoucherCodeShop_Defaultprice; };
    m_doc->pickProduct = [this](const QString &typed) { return pickProduct ? pickProduct(typed) : qint64(0); };
    // The model keeps a plain pointer to the session, so the widgets that paint from it must be
    // gone before the session is destroyed; the destructor sees to that order.
    m_model->setSession(m_doc.get());
    fillLineLookups();
    m_doc->loadCodes();
    fillCodes();
    fillCombos();
    RzGroupBox1->setTitle(VoucherCustomer_Type == 2 ? QStringLiteral("Στοιχεία Προμηθευτή") : QStringLiteral("Στοιχεία Πελάτη"));
}

void TVouchers_Create_form::fillCodes()
{
    // Clearing and adding entries changes the combo's index. The flag marks that as filling and
    // not as a choice by the user.
    m_filling = true;
    VoucherCode->clear();
    // A blank entry with id 0 comes first, so index 0 means "no code". showHeader falls back to it
    // when the header's id is not in the list.
    VoucherCode->addItem(QString(), 0);
    for (const QVariantMap &c : m_doc->codes()) {
        QString shortcut, description;
        qint64 id = 0;
        for (auto it = c.constBegin(); it != c.constEnd(); ++it) {
            if (it.key().compare(QLatin1String("vouchercode_shortcut"), Qt::CaseInsensitive) == 0)
                shortcut = it.value().toString();
            else if (it.key().compare(QLatin1String("vouchercode_description"), Qt::CaseInsensitive) == 0)
                description = it.value().toString();
            else if (it.key().compare(QLatin1String("vouchercode_id"), Qt::CaseInsensitive) == 0)
                id = it.value().toLongLong();
        }
        VoucherCode->addItem(shortcut, id);
        // The list shows the short form, and the description appears as a tooltip on the entry.
        VoucherCode->setItemData(VoucherCode->count() - 1, description, Qt::ToolTipRole);
    }
    m_filling = false;
}

void TVouchers_Create_form::fillCombos()
{
    // clear and addItem raise currentIndexChanged. Without the flag headerEdited would run in the
    // middle and overwrite the session's header with the blanks of lists that are not filled yet.
    m_filling = true;
    // Puts a blank entry with id 0 in front of the titles. headerEdited turns a choice of 0 into
    // null, so the blank is how a user empties such a field.
    auto fill = [](QComboBox *box, const lists::Items &items) {
        box->clear();
        box->addItem(QString(), 0);
        for (const auto &[id, title] : items)
            box->addItem(title, id);
    };
    const qint64 company = m_session->Company_ID;
    fill(shopstorage, lists::storages(*m_db, company));
    fill(shopstorage2Transfer_id, lists::storages(*m_db, company));
    fill(vatstate_combo, lists::companyVatStates(*m_db, company));
    fill(paymentway, lists::paymentWays(*m_db, company, lists::By::Id));
    // The salesman and the collector come from the company's salesmen.
    const lists::Items people = lists::salesmen(*m_db, company);
    fill(salesman, people);
    fill(payman, people);
    m_filling = false;
}

// Opens the form on the state and side set by the launcher. The session prepares the document
// first, then the user's options set the check boxes and locks, and at the end the grid and the
// header are drawn from the session. A second click repeats this on the same session.
void TVouchers_Create_form::FormInitClick()
{
    ensureSession();
    if (!m_doc)
        return;
    DoFocusedRecordChanged = true;
    DetailPostFlag = true;
    // The session may have been created earlier under another state, as ensureSession passes it
    // only once; setting it again here brings the two in line before formInit reads it.
    m_doc->setState(VoucherFormState);
    // Users whose session locks the date or the storage see the values but cannot change them.
    date_edit->setReadOnly(m_session->VoucherLockDate);
    shopstorage->setEnabled(!m_session->VoucherLockStorage);
    m_doc->formInit();
    LastDetailRecord = m_doc->LastDetailRecord();
    // Runs after formInit and before the refresh, so the grid is drawn with the right columns open
    // for typing.
    applyDiscountRights();
    NoUpdateDetailRecord->setChecked(m_session->DoNotUpdateDetailRecord);
    MergeLines_Check->setChecked(m_session->MergeSameProductLines);
    m_model->mergeLines = MergeLines_Check->isChecked();
    GoToNextLineOnEnter_Check->setChecked(m_session->GoToNextLineOnEnter);
    GoToNextLineOnEnter_CheckPropertiesEditValueChanged();
    voucherDetail_Grid->doFocusedRecordChanged = true;
    // With serial numbers enabled, the check starts from the option of the document's side: sales
    // on side 1, purchases otherwise. With them disabled the box keeps its state.
    if (m_session->SerialNo_Enable)
        CheckSerials_check->setChecked(VoucherCustomer_Type == 1 ? m_session->SerialNo_forSales : m_session->SerialNo_forBuys);
    delete_->hide();
    refresh_btn->hide();
    m_model->refresh();
    showHeader();
    voucherDetail_Grid->setCurrentIndex(m_model->index(0, 0));
    // The focus goes to the code when one still has to be chosen. An edited document keeps its
    // code, so there the focus is left alone.
    if (VoucherFormState == StateNew || VoucherFormState == StateNewFromOld || VoucherFormState == StateConversion)
        VoucherCode->setFocus();
}

namespace {
// The code's VoucherCode_VoucherCreateTransactions, whatever case the engine gave its name.
int takesPayments(const QVariantMap &code)
{
    for (auto i = code.constBegin(); i != code.constEnd(); ++i)
        if (i.key().compare(QLatin1String("VoucherCode_VoucherCreateTransactions"), Qt::CaseInsensitive) == 0)
            return i.value().toInt();
    return 0;
}
} // namespace

// Shows a stored document for viewing or editing, and returns false when there is no session or
// the header cannot be read. The header is loaded first because the ids of the code and the party
// are taken from it; a caller should not show the form after false.
bool TVouchers_Create_form::loadDocument(qint64 voucherId)
{
    ensureSession();
    if (!m_doc || !m_doc->loadHeader(voucherId))
        return false;
    m_doc->setState(VoucherFormState);
    m_doc->reloadLines(voucherId);
    m_doc->SetLastDetailRecord();
    m_doc->selectCodeById(m_doc->value(QStringLiteral("voucher_vouchercode_id")).toLongLong());
    m_doc->setCustomerById(m_doc->value(QStringLiteral("voucher_Customer_ID")).toLongLong());
    // Viewing disables the header, the storage page and the totals as whole boxes. The grid itself
    // stays enabled and only its model is made read-only, so the lines can still be scrolled and
    // their menu opened.
    if (VoucherFormState == StateView) {
        store->hide();
        m_model->readOnly = true;
        RzGroupBox1->setEnabled(false);
        // The parent of this combo is the storage page, so the whole page is disabled through it.
        shopstorage2Transfer_id->parentWidget()->setEnabled(false);
        RzGroupBox3->setEnabled(false);
        ManualValuation_box->setEnabled(false);
    }
    // The code and the party of a stored document stay as they were; its other fields and its
    // lines can be changed.
    if (VoucherFormState == StateEdit) {
        VoucherCode->setEnabled(false);
        code_edit->setEnabled(false);
        CustomerLookup_btn->setEnabled(false);
    }
    // A stored document of a code that takes settlement payments.
    payment_btn->setEnabled(takesPayments(m_doc->code()) == 1);
    m_model->refresh();
    showHeader();
    return true;
}


void TVouchers_Create_form::payment_btnClick()
{
    // Repeats the test that enables the button, and then also needs a stored id: a document not
    // yet saved has no payments to settle.
    if (!m_doc || takesPayments(m_doc->code()) != 1)
        return;
    const qint64 id = m_doc->value(QStringLiteral("Voucher_id")).toLongLong();
    if (id <= 0)
        return;
    docs::ShowVoucherTransactions(int(id), m_doc->value(QStringLiteral("Voucher_StaticID")).toInt(), this);
}

// Copies the session's header into the widgets, in that direction only. m_filling is up for the
// whole copy, so the change signals it causes do not write half-drawn values back. It runs after
// each choice of code, party or branch, and ends with the totals.
void TVouchers_Create_form::showHeader()
{
    if (!m_doc)
        return;
    m_filling = true;
    const QVariantMap &h = m_doc->header();
    // An id missing from the list gives -1 and shows the blank entry. After a failed choice the
    // header holds 0, which is the data of that blank entry.
    const int codeIndex = VoucherCode->findData(h.value(QStringLiteral("voucher_vouchercode_id")).toLongLong());
    VoucherCode->setCurrentIndex(codeIndex < 0 ? 0 : codeIndex);
    VoucherCode_id = h.value(QStringLiteral("voucher_vouchercode_id")).toInt();
    QString description;
    // One pass over the code's row collects the title and refreshes two members, one of which is
    // the price level handed to the session when it prices a line.
    for (auto it = m_doc->code().constBegin(); it != m_doc->code().constEnd(); ++it) {
        if (it.key().compare(QLatin1String("vouchercode_description"), Qt::CaseInsensitive) == 0)
            description = it.value().toString();
        else if (it.key().compare(QLatin1String("VoucherCodeShop_DefaultPrice"), Qt::CaseInsensitive) == 0)
            VoucherCodeShop_Defaultprice = it.value().toString();
        else if (it.key().compare(QLatin1String("StorageTransaction_flag3"), Qt::CaseInsensitive) == 0)
            ForStorage_flag3 = it.value().toString();
    }
    Label12->setText(description.isEmpty() ? QStringLiteral("Νέο Παραστατικό") : description);
    const QVariant number = h.value(QStringLiteral("voucher_number"));
    // A document without a number shows an empty field; converting the null directly would show a
    // misleading 0 for some types.
    VoucherNumber->setText(number.isNull() || !number.isValid() ? QString() : number.toString());
    date_edit->setDate(h.value(QStringLiteral("voucher_date")).toDate());
    date_ofDelivery->setDate(h.value(QStringLiteral("voucher_dateofdelivery")).toDate());
    code_edit->setText(h.value(QStringLiteral("voucher_customer_code")).toString());
    name_edit->setText(h.value(QStringLiteral("voucher_customer_name")).toString());
    address_edit->setText(h.value(QStringLiteral("voucher_customer_address")).toString());
    // The field shows the address when a branch is set, because the header's address is then the
    // branch's. With a branch id of 0 it stays empty, although the address field above is filled.
    Branch->setText(h.value(QStringLiteral("voucher_customer_branch_id")).toLongLong() > 0 ? h.value(QStringLiteral("voucher_customer_address")).toString()
                                                                                         : QString());
    // The name doubles as a search field, so it is open for typing only while the party can still
    // be chosen.
    name_edit->setReadOnly(VoucherFormState == StateView || VoucherFormState == StateEdit);
    voucher_manualuse->setChecked(h.value(QStringLiteral("voucher_manualUse")).toInt() == 1);
    voucher_manualNetValue->setText(moneyText(h.value(QStringLiteral("voucher_manualNetValue"))));
    voucher_manualVatValue->setText(moneyText(h.value(QStringLiteral("voucher_manualVatValue"))));
    voucher_manualTotalValue->setText(moneyText(h.value(QStringLiteral("voucher_manualTotalValue"))));
    // Called while m_filling is up, so it enables or clears the three amounts on screen without
    // writing anything to the session.
    voucher_manualusePropertiesChange();
    cxDBCheckBox1->setChecked(h.value(QStringLiteral("voucher_offline")).toInt() == 1);
    MyDataLogo();
    // A purchase carries the supplier's number; a sale takes its number from the counter.
    VoucherNumber->setReadOnly(VoucherCustomer_Type != 2 || VoucherFormState == StateView);
    info->setText(h.value(QStringLiteral("voucher_info")).toString());
    // Selects by id and falls back to the blank entry at index 0 when the id is null, 0 or no
    // longer in the list.
    auto pick = [](QComboBox *box, const QVariant &v) {
        const int i = box->findData(v.toLongLong());
        box->setCurrentIndex(i < 0 ? 0 : i);
    };
    pick(shopstorage, h.value(QStringLiteral("voucher_shopstorage_id")));
    pick(vatstate_combo, h.value(QStringLiteral("voucher_vatstate_id")));
    pick(paymentway, h.value(QStringLiteral("voucher_paymentway_id")));
    pick(salesman, h.value(QStringLiteral("voucher_salesman_id")));
    pick(payman, h.value(QStringLiteral("voucher_payman_id")));
    pick(shopstorage2Transfer_id, h.value(QStringLiteral("voucher_shopstorage2Transfer_id")));
    // The destination storage only for a code that receives into it.
    shopstorage2Transfer_id->setEnabled(m_doc->takesTransferDestination());
    DefaultPrices_lbl->setText(m_doc->pricingContext().VoucherCodeShop_Defaultprice);
    ShowMyInsuranceAndGroups();
    FHM_Code->setText(h.value(QStringLiteral("voucher_FHM_Code")).toString());
    m_filling = false;
    showTotals();
}

// Copies the amounts from the header; nothing is calculated here. A handler that changes lines
// must therefore let the session recompute before it calls this. Setting the texts also clears
// their modified flags, on which the discount fields rely.
void TVouchers_Create_form::showTotals()
{
    if (!m_doc)
        return;
    // Typed lines are unsaved work: a reconnection after a lost connection keeps the form.
    setAttribute(Qt::WA_WindowModified, VoucherFormState != 2 && m_doc->productLineCount() > 0);
    const QVariantMap &h = m_doc->header();
    VoucherDiscount_Percentage->setText(moneyText(h.value(QStringLiteral("voucher_discount"))));
    VoucherDiscount_Value->setText(moneyText(h.value(QStringLiteral("voucher_netdiscountvalue"))));
    Voucher_expenses->setText(moneyText(h.value(QStringLiteral("voucher_expenses"))));
    SumDetails->setText(moneyText(h.value(QStringLiteral("voucher_SumDetails"))));
    Voucher_ExpensesVatValue->setText(moneyText(h.value(QStringLiteral("voucher_expensesVatValue"))));
    Voucher_ProductsNetValue->setText(moneyText(h.value(QStringLiteral("voucher_ProductsNetValue"))));
    Voucher_ProductsVatValue->setText(moneyText(h.value(QStringLiteral("voucher_ProductsVatValue"))));
    FinalSum->setText(moneyText(h.value(QStringLiteral("voucher_netvalue"))));
    VatValue->setText(moneyText(h.value(QStringLiteral("voucher_vatvalue"))));
    FinalValue->setText(moneyText(h.value(QStringLiteral("voucher_totalvalue"))));
    digital_finalvalue->display(moneyText(h.value(QStringLiteral("voucher_totalvalue"))));
}

// Writes the header fields from the widgets to the session in one go, whichever of them changed.
// Handlers also call it before work that reads the header, because a text still being typed has
// not raised editingFinished yet. It does nothing while showHeader is filling the widgets.
void TVouchers_Create_form::headerEdited()
{
    if (m_filling || !m_doc)
        return;
    m_doc->setValue(QStringLiteral("voucher_date"), date_edit->date());
    m_doc->setValue(QStringLiteral("voucher_dateofdelivery"), date_ofDelivery->date());
    // The blank entry, with data 0, becomes a typed null, so the header says "not chosen" instead
    // of pointing to a record with id 0.
    auto id = [](QComboBox *box) { return box->currentData().toLongLong() > 0 ? box->currentData() : QVariant(QMetaType(QMetaType::LongLong)); };
    m_doc->setValue(QStringLiteral("voucher_shopstorage_id"), id(shopstorage));
    m_doc->setValue(QStringLiteral("voucher_vatstate_id"), id(vatstate_combo));
    m_doc->setValue(QStringLiteral("voucher_paymentway_id"), id(paymentway));
    m_doc->setValue(QStringLiteral("voucher_salesman_id"), id(salesman));
    m_doc->setValue(QStringLiteral("voucher_payman_id"), id(payman));
    m_doc->setValue(QStringLiteral("voucher_shopstorage2Transfer_id"), id(shopstorage2Transfer_id));
    m_doc->setValue(QStringLiteral("voucher_info"), info->text());
}

void TVouchers_Create_form::codeChosen(int index)
{
    if (m_filling || !m_doc)
        return;
    // Picked in the drop-down: as from the list.
    applyCode(VoucherCode->itemData(index).toLongLong(), true);
}

// Applies a code and redraws the header, also when that fails. A pick from the list goes through
// chooseCode and a typed shortcut through selectCodeById. The lines are recalculated before the
// redraw, since they are computed under the document's code.
void TVouchers_Create_form::applyCode(qint64 id, bool fromList)
{
    const bool chosen = id > 0 && (fromList ? m_doc->chooseCode(id) : m_doc->selectCodeById(id));
    if (chosen) {
        VoucherCode_id = int(id);
        m_doc->UpdateDetailRecord();
        m_model->refresh();
    } else {
        // Clears the code after a refusal or an id of 0; showHeader then selects the blank entry,
        // so the screen does not keep a code the session did not accept.
        m_doc->setValue(QStringLiteral("voucher_vouchercode_id"), 0);
    }
    showHeader();
}

// Turns Enter into the way through the header: number, date, party code, then after the party the
// salesman or the delivery date, and from the collector or the delivery date into the lines.
// Returning true ends the event here, so the widget's own reaction to Enter does not follow. Other
// keys go to the base class.
bool TVouchers_Create_form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return ModuleForm::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return ModuleForm::eventFilter(watched, event);
    // The header's keyboard order.
    if (watched == VoucherCode || watched == VoucherCode->lineEdit()) {
        // Both the combo and its line edit are watched, as either can receive the key. Returning
        // true after the first keeps the same press from looking the code up twice.
        VoucherCodeEntered();
        return true;
    }
    if (watched == VoucherNumber) {
        // A sale's number comes from the counter at the store: nothing to type there.
        if (!VoucherNumber->text().trimmed().isEmpty() || VoucherNumber->isReadOnly())
            date_edit->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == date_edit) {
        // Enter on the date leads to the party's code, from where partyChosen carries the focus
        // on.
        code_edit->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == name_edit) {
        name_editKeyDown();
        return true;
    }
    if (watched == salesman) {
        payman->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == date_ofDelivery || watched == payman) {
        // The header is complete at this point, so the lines are recalculated and redrawn before
        // the user starts typing in them.
        if (m_doc) {
            m_doc->UpdateDetailRecord();
            m_model->refresh();
            showTotals();
        }
        voucherDetail_Grid->setFocus(Qt::TabFocusReason);
        voucherDetail_Grid->focusCodeCell(voucherDetail_Grid->entryRow());
        return true;
    }
    return ModuleForm::eventFilter(watched, event);
}

// Enter in the code field. A known shortcut is applied at once; an empty or unknown one opens the
// list. The code of an edited document is fixed, so there Enter does nothing.
void TVouchers_Create_form::VoucherCodeEntered()
{
    if (!m_doc || VoucherFormState == StateView)
        return;
    const QString typed = VoucherCode->currentText().trimmed().toUpper();
    const bool isNew = VoucherFormState != StateEdit;
    // The shortcut is looked up in upper case, the form in which the field shows it. On success
    // the session already holds the code, and its id is read back from the header for applyCode.
    if (isNew && !typed.isEmpty() && m_doc->selectCodeByShortcut(typed)) {
        applyCode(m_doc->value(QStringLiteral("voucher_vouchercode_id")).toLongLong(), false);
        VoucherNumber->setFocus(Qt::OtherFocusReason);
        VoucherNumber->selectAll();
        return;
    }
    if (!isNew)
        return;
    const qint64 picked = pickVoucherCode ? pickVoucherCode() : 0;
    if (picked <= 0) {
        // Nothing was picked: redrawing the header replaces the unknown text with the code the
        // session still has.
        showHeader();
        return;
    }
    applyCode(picked, true);
    // Working offline, the user is asked for the number to print. The header is shown again
    // afterwards, because the answer may have changed the number.
    if (m_session->Offline && m_doc->hasCode()) {
        HeaderControls::offlineNumbering(*m_doc, numberingDialogs);
        showHeader();
    }
    VoucherNumber->setFocus(Qt::OtherFocusReason);
    VoucherNumber->selectAll();
}

void TVouchers_Create_form::VoucherCodePropertiesButtonClick()
{
    if (!m_doc || VoucherFormState == StateView || VoucherFormState == StateEdit)
        return;
    const qint64 picked = pickVoucherCode ? pickVoucherCode() : 0;
    // A cancelled list leaves the document's code and the text in the field untouched.
    if (picked > 0)
        applyCode(picked, true);
}

void TVouchers_Create_form::BranchPropertiesButtonClick()
{
    if (!m_doc || VoucherFormState == StateView)
        return;
    // Branches belong to a party, so without one there is no list to show.
    if (!m_doc->hasCustomer()) {
        say(VoucherCustomer_Type == 2 ? QStringLiteral("Πρέπει να επιλεγεί Προμηθευτής.") : QStringLiteral("Πρέπει να επιλεγεί Πελάτης."));
        return;
    }
    const qint64 customer = m_doc->value(QStringLiteral("voucher_Customer_ID")).toLongLong();
    const qint64 branch = pickBranch ? pickBranch(customer) : 0;
    // An empty question hook counts as a refusal, so billing details are not replaced without a
    // yes.
    if (branch <= 0 || !(askBranchChange && askBranchChange()))
        return;
    // Puts the values on screen into the session first. applyBranch changes some of them and
    // showHeader redraws them all, so an edit still waiting in a widget would otherwise be lost.
    headerEdited();
    if (HeaderControls::applyBranch(*m_doc, branch, askVatChange))
        showHeader();
}

// Warns when the chosen supplier already has a purchase with this number. It runs whenever the
// focus leaves the header box, until a match is found; CheckSameVoucher then stops further
// questions until the form is shown again.
void TVouchers_Create_form::checkSamePurchaseNumber()
{
    if (!m_doc || VoucherCustomer_Type != 2 || CheckSameVoucher == 1 || !m_doc->hasCustomer())
        return;
    // Left out while editing or viewing, where the stored document itself could be the one that
    // matches.
    if (VoucherFormState != StateNew && VoucherFormState != StateNewFromOld && VoucherFormState != StateConversion && VoucherFormState != StatePrefilled)
        return;
    if (HeaderControls::samePurchaseNumberCount(*m_doc) == 0)
        return;
    CheckSameVoucher = 1;
    // A refusal closes the form, but only after control returns to the event loop: this runs
    // inside a focus change, and closing at once would remove widgets Qt is still working with.
    if (!(askSameVoucher && askSameVoucher()))
        QTimer::singleShot(0, this, &TVouchers_Create_form::close_btnClick);
}

void TVouchers_Create_form::partyCodeEntered()
{
    if (m_filling || !m_doc)
        return;
    const QString typed = code_edit->text().trimmed();
    // Leaving the field without a change must do nothing, because loading the party again would
    // reset values the user has altered since. An emptied field does not remove the party either.
    if (typed.isEmpty() || typed == m_doc->value(QStringLiteral("voucher_customer_code")).toString())
        return;
    // A code that matches no party opens the lookup, which uses the typed text as its search.
    if (!m_doc->setCustomerByCode(typed)) {
        lookupParty();
        return;
    }
    SetCustomersValues();
    partyChosen();
}

void TVouchers_Create_form::lookupParty()
{
    if (!m_doc)
        return;
    MainLookups lookups(*m_db, *m_session);
    const QString search = code_edit->text().trimmed();
    // The list depends on the side: suppliers for purchases, customers otherwise. A result of 0 or
    // less, or an id the session does not accept, leaves the party as it was.
    const int id = VoucherCustomer_Type == 2 ? lookups.SuppliersDialog(search) : lookups.CustomersDialog(search);
    if (id > 0 && m_doc->setCustomerById(id)) {
        SetCustomersValues();
        partyChosen();
    }
}

void TVouchers_Create_form::partyChosen()
{
    // The header goes on with the salesman where the installation keeps one, else with the
    // delivery date.
    if (m_session && m_session->Salesman_enable == 1)
        salesman->setFocus(Qt::TabFocusReason);
    else
        date_ofDelivery->setFocus(Qt::TabFocusReason);
}

void TVouchers_Create_form::name_editKeyDown()
{
    if (!m_doc || VoucherFormState == StateView || VoucherFormState == StateEdit)
        return;
    const QString typed = name_edit->text().trimmed();
    const QList<qint64> found = HeaderControls::partiesByText(*m_doc, typed);
    // A single match is taken without a question. With several, the picker opens on the same text;
    // with none, the user is told and the text is selected, ready to be typed over.
    qint64 id = found.size() == 1 ? found.first() : 0;
    if (found.isEmpty()) {
        say(QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα στοιχεία."));
        name_edit->selectAll();
        return;
    }
    if (found.size() > 1) {
        id = pickParty ? pickParty(typed) : 0;
        name_edit->selectAll();
    }
    if (id > 0 && m_doc->setCustomerById(id)) {
        SetCustomersValues();
        partyChosen();
    }
}

void TVouchers_Create_form::code_editCardButtonClick()
{
    if (!m_doc || !m_doc->hasCustomer() || !openPartyCard)
        return;
    openPartyCard(VoucherCustomer_Type == 2 ? QStringLiteral("Tsuppliers_edit_form") : QStringLiteral("Tcustomers_edit_form"),
                  m_doc->value(QStringLiteral("voucher_Customer_ID")).toLongLong());
}

// Fills the comment from the list of stored texts. An empty answer leaves the present comment
// alone.
void TVouchers_Create_form::VouchersInfosbtnPropertiesButtonClick()
{
    if (!m_doc || VoucherFormState == StateView)
        return;
    const QString text = pickReason ? pickReason() : QString();
    if (text.isEmpty())
        return;
    info->setText(text.left(info->maxLength()));
    // setText does not raise editingFinished, so the session has to be given the new comment here.
    m_doc->setValue(QStringLiteral("voucher_info"), info->text());
}

// Shows one of two labels, or neither. Both stay hidden unless the document is a sale, the region
// is "1" and the service is enabled; then the flag of the chosen code picks the label. With no
// code chosen yet, a sale there shows the inactive one.
void TVouchers_Create_form::MyDataLogo()
{
    const bool applies = m_session && VoucherCustomer_Type == 1 && m_session->Region == QLatin1String("1") && m_session->AADEMYDATA_Enabled == 1;
    const bool active = applies && m_doc && rowFlag(m_doc->code(), "VoucherCodeShop_MyData");
    Mydata_Active->setVisible(applies && active);
    Mydata_NotActive->setVisible(applies && !active);
}

// Ties the three amounts to the check box. Unchecking disables them and sets them to zero, on
// screen and in the session, so no earlier amount stays behind under a document that no longer
// uses it.
void TVouchers_Create_form::voucher_manualusePropertiesChange()
{
    const bool on = voucher_manualuse->isChecked();
    for (QLineEdit *e : {voucher_manualNetValue, voucher_manualVatValue, voucher_manualTotalValue}) {
        e->setEnabled(on);
        if (!on)
            e->setText(moneyText(Money().toVariant()));
    }
    // Stops here while the header is being shown: the widgets are set, but the session already
    // holds these values.
    if (m_filling || !m_doc)
        return;
    m_doc->setValue(QStringLiteral("voucher_manualUse"), on ? 1 : 0);
    if (!on)
        for (const char *c : {"voucher_manualNetValue", "voucher_manualVatValue", "voucher_manualTotalValue"})
            m_doc->setValue(QString::fromLatin1(c), Money().toVariant());
}

void TVouchers_Create_form::ShowMyInsuranceAndGroups()
{
    // The header is shown again after every party or code choice: read the titles only when
    // one of the three ids changed.
    const std::array<int, 3> ids{myCustomer_CustomerGroup_id, myVoucherAdd_Insurance_id, myInsurance_CustomerGroup_id};
    // The ids are compared as one set, so repeated redraws cost no query.
    if (ids == m_shownGroupIds)
        return;
    m_shownGroupIds = ids;
    // An id of 0 or less gives an empty title without a query. The company is part of the
    // condition, so a group of another company is not shown.
    const auto group = [this](int id) {
        return id > 0 ? m_db->scalar(QStringLiteral("SELECT CustomerGroup_title FROM CustomersGroups WHERE CustomerGroup_id = :i AND CustomerGroup_company_id = :c"),
                                     {{QStringLiteral("i"), id}, {QStringLiteral("c"), m_session->Company_ID}})
                              .toString()
                        : QString();
    };
    cstgroupid->setText(group(myCustomer_CustomerGroup_id));
    // The insurers are one list for every company.
    insid->setText(myVoucherAdd_Insurance_id > 0 ? m_db->scalar(QStringLiteral("SELECT Insurance_Title FROM Insurances WHERE Insurance_id = :i"),
                                                                {{QStringLiteral("i"), myVoucherAdd_Insurance_id}})
                                                       .toString()
                                                 : QString());
    insgroupid->setText(group(myInsurance_CustomerGroup_id));
}

// Completes the choice of a party: the session copies the party's values into the header, the ids
// of group and insurer are gathered, and the header is shown last because it prints the titles for
// those ids. The party must already be set in the session.
void TVouchers_Create_form::SetCustomersValues()
{
    if (!m_doc)
        return;
    m_doc->SetCustomersValues();
    for (auto it = m_doc->customer().constBegin(); it != m_doc->customer().constEnd(); ++it)
        if (it.key().compare(QLatin1String("Customer_CustomerGroup_id"), Qt::CaseInsensitive) == 0)
            myCustomer_CustomerGroup_id = it.value().toInt();
    if (VoucherFormState != StateView) {
        // The insurer of the additional data, which a re-opened or recovered document keeps.
        const HeaderControls::ScratchInsurance insurance = HeaderControls::GetInsurance_id(*m_doc);
        myVoucherAdd_Insurance_id = int(insurance.insuranceId);
        myInsurance_CustomerGroup_id = int(insurance.customerGroupId);
    }
    showHeader();
}

void TVouchers_Create_form::LoadOrCreateVouchersDetailsTemp()
{
    ensureSession();
    if (!m_doc)
        return;
    m_doc->LoadOrCreateVouchersDetailsTemp();
    LastDetailRecord = m_doc->LastDetailRecord();
    m_model->refresh();
    showTotals();
}

int TVouchers_Create_form::SetLastDetailRecord()
{
    if (m_doc)
        LastDetailRecord = m_doc->SetLastDetailRecord();
    return LastDetailRecord;
}

// The grid also calls this when it runs out of lines, ten at a time. The focus is kept, so typing
// goes on in the cell where it was.
void TVouchers_Create_form::AddVouchersDetailsTemp(int howMany)
{
    if (!m_doc)
        return;
    m_doc->AddVouchersDetailsTemp(howMany);
    refreshLinesKeepingFocus();
}

void TVouchers_Create_form::refreshLinesKeepingFocus()
{
    // A plain index still holds its row and column after the refresh, though it must not be used
    // with the model again. A new index is made from those two numbers.
    const QModelIndex current = voucherDetail_Grid->currentIndex();
    m_model->refresh();
    if (current.isValid())
        voucherDetail_Grid->setCurrentIndex(m_model->index(current.row(), current.column()));
}

void TVouchers_Create_form::fillLineLookups()
{
    // Turns the list items into pairs of a numeric id and a title, the form the grid model expects
    // for its drop-down cells.
    const auto ids = [](const lists::Items &items) {
        VoucherLinesModel::Lookup out;
        for (const auto &[id, title] : items)
            out.append({id.toLongLong(), title});
        return out;
    };
    m_model->setLookup(VoucherLinesModel::Measure, ids(lists::measures(*m_db, m_session->Company_ID)));
    m_model->setLookup(VoucherLinesModel::VatState, ids(lists::companyVatStates(*m_db, m_session->Company_ID)));
    m_model->setLookup(VoucherLinesModel::VatExclude, ids(lists::vatExcludes(*m_db, lists::By::Code)));
}

void TVouchers_Create_form::MoveToNextRow() { voucherDetail_Grid->MoveToNextRow(); }

void TVouchers_Create_form::GoToNextLineOnEnter_CheckPropertiesEditValueChanged()
{
    voucherDetail_Grid->goToNextLineOnEnter = GoToNextLineOnEnter_Check->isChecked();
}

void TVouchers_Create_form::Voucher_NoDupsDetailsTempClick()
{
    if (!m_doc || VoucherFormState == StateView)
        return;
    // Merging removes lines, so the number of the last used line is read again before anything new
    // is added.
    m_doc->mergeDuplicateLines();
    LastDetailRecord = m_doc->LastDetailRecord();
    m_model->refresh();
    showTotals();
}

void TVouchers_Create_form::ClearVouchersDetailsTempClick()
{
    if (!m_doc || VoucherFormState == StateView)
        return;
    // The deletion cannot be taken back, so an empty hook counts as a no.
    if (!askClearLines || !askClearLines())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lowered around changes that touch many lines at once and raised again afterwards, here as in
    // lineAction.
    DetailPostFlag = false;
    m_doc->clearAllLines();
    DetailPostFlag = true;
    m_model->refresh();
    QApplication::restoreOverrideCursor();
    // With the products gone, the next one goes to the first line, and the cursor is placed on its
    // code cell.
    LastDetailRecord = 1;
    showTotals();
    voucherDetail_Grid->setCurrentIndex(m_model->index(0, VoucherLinesModel::Code));
}

// Prefers the visible tray icon named Reminder of a top-level window, if the system supports such
// messages. Otherwise the notice appears in a label under the lines, red for an error, for the
// same number of seconds.
void TVouchers_Create_form::showBalloon(const pricing::Balloon &balloon)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *tray = w->findChild<QSystemTrayIcon *>(QStringLiteral("Reminder"));
        if (tray && tray->isVisible() && QSystemTrayIcon::supportsMessages()) {
            // The tray expects milliseconds: a notice of 5 seconds is passed as 5000.
            tray->showMessage(balloon.title, balloon.text, balloon.error ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information,
                              balloon.seconds * 1000);
            return;
        }
    }
    // The texts use a carriage return between lines, which the label would not show as a break, so
    // each becomes a newline.
    const QString shown = balloon.title + QLatin1Char('\n') + QString(balloon.text).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    Balloon_lbl->setText(shown);
    Balloon_lbl->setStyleSheet(balloon.error ? QStringLiteral("color: #b00000;") : QString());
    Balloon_lbl->show();
    // Gone after its time, unless a newer notice replaced it.
    QTimer::singleShot(balloon.seconds * 1000, Balloon_lbl, [label = Balloon_lbl, shown] {
        if (label->text() == shown) {
            label->clear();
            label->hide();
        }
    });
}

// Warns about a missing storage or VAT regime before lines are typed, since both take part in
// their calculation. If both are missing, the two messages follow each other and the focus ends on
// the VAT list.
void TVouchers_Create_form::voucherDetail_GridEnter()
{
    if (!m_doc || m_inGridEnter)
        return;
    // The messages and setFocus move the focus themselves. The flag keeps those moves from being
    // taken for another entry into the grid.
    m_inGridEnter = true;
    const bool storageEmpty = shopstorage->currentData().toLongLong() <= 0;
    const bool vatEmpty = vatstate_combo->currentData().toLongLong() <= 0;
    if (storageEmpty) {
        say(pricing::gridEnterMessages(true, false).value(0));
        shopstorage->setFocus(Qt::OtherFocusReason);
    }
    if (vatEmpty) {
        say(pricing::gridEnterMessages(false, true).value(0));
        vatstate_combo->setFocus(Qt::OtherFocusReason);
    }
    m_inGridEnter = false;
}

// Puts a product into a line as if its code had been typed, with or without merging into an equal
// line. The last used line is read again before the grid moves on, because a merge and a new line
// leave different values.
void TVouchers_Create_form::placeProductById(int row, qint64 productId, bool merge)
{
    if (row < 0 || productId <= 0)
        return;
    if (m_model->enterProductById(row, productId, merge) == VoucherLinesModel::EditResult::None)
        return;
    LastDetailRecord = m_model->lastDetailRecord();
    voucherDetail_Grid->afterProductPlaced();
}

launch::OpenContext TVouchers_Create_form::openContext()
{
    // The windows this form opens go where it lives: the main window's area.
    launch::OpenContext ctx;
    // Climbs the parents until an MDI area is found. A form that lives outside one leaves mdi null
    // and uses its own window as the main window.
    for (QWidget *w = parentWidget(); w && !ctx.mdi; w = w->parentWidget())
        ctx.mdi = qobject_cast<QMdiArea *>(w);
    ctx.mainWindow = ctx.mdi ? ctx.mdi->window() : window();
    return ctx;
}

// Opens the product card that belongs to the button and prepares it for a new product. For frames
// the card's categories are restricted before the new record starts; for the other buttons the
// record is started first and the category and remembered values are then set in it.
void TVouchers_Create_form::openProductCard(int button)
{
    launch::OpenContext ctx = openContext();
    ctx.inform = [this](const QString &text) { say(text); };
    // The cards work on the main connection of the logged-in program.
    if (!DataModule::instance() || !DataModule::instance()->hasMain()) {
        say(launch::notAvailableMessage(pricing::cardForButton(button)));
        return;
    }
    QWidget *card = launch::openChild(ctx, pricing::cardForButton(button));
    if (!card)
        return;
    const QList<qint64> categories = pricing::categoriesForButton(button);
    if (button == pricing::FramesButton) {
        if (auto *products = qobject_cast<kovira::Tproducts_edit_form *>(card))
            products->restrictCategories(categories);
        launch::click(card, QStringLiteral("add_new"));
    } else {
        // The values below belong to the new record, so it has to be opened before they are set.
        launch::click(card, QStringLiteral("add_new"));
        // The lens card takes its category whatever its list holds.
        if (!launch::invoke(card, "presetCategory", {categories.value(0)}))
            launch::setValue(card, QStringLiteral("product_productCategory_id"), categories.value(0));
        // For users with this option, the values of their last product are copied into the new
        // one, which saves typing when a series of similar products is entered.
        if (pricing::lastProductValuesOn(*m_db, m_session->User_ID)) {
            const QVariantMap last = pricing::lastProductValues(*m_db, m_session->Company_ID, m_session->User_ID);
            for (auto it = last.constBegin(); it != last.constEnd(); ++it)
                launch::setValue(card, it.key(), it.value());
        }
    }
    // The card was opened to enter one product, so the buttons for starting another, deleting and
    // refreshing are hidden. They are hidden after add_new has been clicked.
    for (const QString &name : {QStringLiteral("add_new"), QStringLiteral("delete_btn"), QStringLiteral("refresh_btn")})
        launch::setVisible(card, name, false);
}

// Serves the buttons of the code cell and the shortcut keys alike. The indices from frames to
// contact lenses open a card, the pick button opens the product list, and the last button places
// the product this user created most recently. Other indices do nothing.
void TVouchers_Create_form::cxGrid1DBTableView1voucherdetail_productcodePropertiesButtonClick(QObject *Sender, int AButtonIndex)
{
    Q_UNUSED(Sender);
    if (!m_doc || !m_db || !m_session || VoucherFormState == StateView || m_model->readOnly)
        return;
    // The test relies on the card buttons having consecutive numbers from FramesButton to
    // ContactLensesButton; a new card button has to be added inside that range.
    if (AButtonIndex >= pricing::FramesButton && AButtonIndex <= pricing::ContactLensesButton) {
        openProductCard(AButtonIndex);
        return;
    }
    if (AButtonIndex != pricing::PickButton && AButtonIndex != pricing::LastProductButton)
        return;
    // What the code cell held is dropped: the product comes from the button.
    voucherDetail_Grid->cancelEdit();
    const int row = voucherDetail_Grid->entryRow();
    if (row < 0)
        return;
    // The product goes into the entry row, which need not be the line the cursor is on.
    if (voucherDetail_Grid->currentIndex().row() != row)
        voucherDetail_Grid->setCurrentIndex(m_model->index(row, VoucherLinesModel::Code));
    // With all edit triggers on, moving the cursor can open an editor in the new cell. It is
    // closed again, so that its old text is not written over the product.
    voucherDetail_Grid->cancelEdit();
    if (AButtonIndex == pricing::PickButton) {
        // The whole list; the picked product fills the focused line without the merge.
        const qint64 id = pickProduct ? pickProduct(QStringLiteral("*")) : 0;
        placeProductById(row, id, false);
    } else {
        // The product created last follows the merge option, unlike a picked one: with the option
        // on, a product that is already in the document can go to its existing line.
        placeProductById(row, pricing::lastCreatedProduct(*m_db, m_session->Company_ID, m_session->User_ID), MergeLines_Check->isChecked());
    }
}

void TVouchers_Create_form::UpdateDetailRecordClick()
{
    if (!m_doc)
        return;
    m_doc->UpdateDetailRecord();
    m_model->refresh();
    showTotals();
}

// Saves the document in a fixed order: write pending edits, validate, store, run the follow-up,
// close. A refusal or a failed store returns to the open form with the lines intact and the button
// enabled. Once the store has succeeded the form closes, even if a follow-up step fails.
void TVouchers_Create_form::storeClick()
{
    if (!m_doc || VoucherFormState == StateView)
        return;
    // Keeps a second click or key press from starting another store while dialogs are open; the
    // store key tests this same state.
    store->setEnabled(false);
    if (QWidget *editor = voucherDetail_Grid->indexWidget(voucherDetail_Grid->currentIndex()))
        Q_UNUSED(editor);
    voucherDetail_Grid->setCurrentIndex(voucherDetail_Grid->currentIndex()); // commits an open cell editor
    // The store key does not move the focus, so a header field may still hold text that has not
    // reached the session.
    headerEdited();
    // Unchecking the box also clears noUpdateDetailRecord in the session through its toggled
    // signal, so the lines are not stored with their calculation switched off.
    NoUpdateDetailRecord->setChecked(false);
    SaveInputs inputs;
    inputs.voucherCodeText = VoucherCode->currentText();
    inputs.UnlockDiscountF9 = UnlockDiscountF9;
    inputs.CheckSerials = CheckSerials_check->isChecked();
    // Validation may ask questions and change the document, so the grid and totals are redrawn
    // before the outcome is looked at.
    const std::optional<SaveRefusal> refusal = DocumentValidator::validate(*m_doc, inputs, saveDialogs);
    m_model->refresh();
    showTotals();
    if (refusal) {
        // An empty message means the save stops without another notice, as after a question the
        // user has answered with no.
        if (!refusal->message.isEmpty())
            say(refusal->message);
        store->setEnabled(true);
        return;
    }
    VoucherPanel->setEnabled(false);
    ShowLoadingPanel(this, processingText());
    // An edit is stored against the id of the old document, VoucherOldID; the other states create
    // a new one. The panel is disabled meanwhile, which also blocks the shortcut keys handled on
    // key-down.
    const StoreOutcome outcome = VoucherFormState == StateEdit ? DocumentSaver::storeEdit(*m_doc, VoucherOldID) : DocumentSaver::storeNew(*m_doc);
    if (!outcome.ok()) {
        HideLoadingPanel(this);
        // The store is one transaction: nothing of the document was kept, the lines stay.
        say(outcome.message, true);
        VoucherPanel->setEnabled(true);
        store->setEnabled(true);
        return;
    }
    // These values have to be set before the follow-up. Printing and the change of user work on
    // m_storedId, and the label of a print reads the number from the session.
    m_storedId = outcome.voucherId;
    StoreBtnPressed = 1;
    m_doc->setValue(QStringLiteral("Voucher_id"), outcome.voucherId);
    m_doc->setValue(QStringLiteral("voucher_number"), outcome.number);
    VoucherNumber->setText(QString::number(outcome.number));
    if (afterStore)
        afterStore(outcome.voucherId);
    HideLoadingPanel(this);
    // Tells closeEvent that no question is needed, as the work is stored.
    m_closingConfirmed = true;
    close();
}

QString TVouchers_Create_form::processingText() { return QStringLiteral("Το Kovira επεξεργάζεται όλες τις πληροφορίες"); }

// On sales, price and discount columns are open to users who have the right, or to anyone once the
// discounts are unlocked; on purchases they are open. For example, a sale by a user with only the
// price right opens the price and locks the discount. The discount1 column stays locked on both
// sides until the unlock.
void TVouchers_Create_form::applyDiscountRights()
{
    // Sales only; an accepted discount code keeps everything open for this document.
    const bool sales = VoucherCustomer_Type == 1;
    const bool unlocked = UnlockDiscountF9 == 1;
    m_model->priceReadOnly = sales && !unlocked && !m_session->Voucher_Sale_EditProductPrice;
    m_model->discountReadOnly = sales && !unlocked && !m_session->Voucher_Sale_EditProductDiscount;
    m_model->discount1ReadOnly = !unlocked;
    // The two document discounts are also locked while viewing, whichever side the document is on.
    const bool sumReadOnly = VoucherFormState == StateView || (sales && !unlocked && !m_session->Voucher_Sale_EditSumDiscount);
    VoucherDiscount_Percentage->setReadOnly(sumReadOnly);
    VoucherDiscount_Value->setReadOnly(sumReadOnly);
}

void TVouchers_Create_form::discountPercentageEntered() { documentDiscountEntered(false); }

void TVouchers_Create_form::discountValueEntered() { documentDiscountEntered(true); }

// Applies the document discount from whichever field was typed, as an amount or as a percentage.
// The session works out the other one, and showTotals puts both on screen.
void TVouchers_Create_form::documentDiscountEntered(bool amount)
{
    if (!m_doc || VoucherFormState == StateView)
        return;
    DetailPostFlag = false;
    if (amount)
        m_doc->setDocumentDiscountAmount(typedAmount(VoucherDiscount_Value));
    else
        m_doc->setDocumentDiscount(typedAmount(VoucherDiscount_Percentage));
    DetailPostFlag = true;
    m_model->refresh();
    showTotals();
}

// Asks for a discount code, on sales only. Granted means the session's document was changed, so
// lines and totals are redrawn and the focus goes to the store button. Unlocked changes no amounts
// but opens the price and discount columns for typing in this document.
void TVouchers_Create_form::CheckPassToEnableDiscounts()
{
    if (!m_doc || VoucherFormState == StateView || VoucherCustomer_Type != 1)
        return;
    headerEdited();
    DetailPostFlag = false;
    const DiscountUnlock r = DiscountApproval::CheckPassToEnableDiscounts(*m_doc, discountDialogs);
    DetailPostFlag = true;
    if (r.outcome == DiscountUnlock::Granted) {
        m_model->refresh();
        showTotals();
        store->setFocus(Qt::OtherFocusReason);
    } else if (r.outcome == DiscountUnlock::Unlocked) {
        // The mark also goes into the save inputs, so the validator knows that the discounts were
        // unlocked.
        UnlockDiscountF9 = 1;
        applyDiscountRights();
        m_model->refresh();
    }
}

void TVouchers_Create_form::ChangeUserFromPass()
{
    // Works on the stored document, so it does nothing before a store has set m_storedId.
    if (!m_db || !m_session || m_storedId <= 0)
        return;
    UserSwitch::ChangeUserFromPass(*m_db, *m_session, m_storedId, userSwitchDialogs);
}

// Creates the context menu of the lines. Items are given object names because prepareLineMenu
// finds them again by name, to hide them while viewing or to set their captions.
void TVouchers_Create_form::buildLineMenu()
{
    popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("popup"));
    auto item = [](QMenu *menu, const char *name, const QString &caption) {
        QAction *a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // These six begin without text. prepareLineMenu fills them with figures of the clicked line,
    // and it repeats the names in the same order.
    for (const char *name : {"free", "blocked", "waiting", "paraggelia", "security", "priceLastBuy"})
        item(popup, name, QString());
    popup->addSeparator();
    QMenu *prices = popup->addMenu(QStringLiteral("Τιμολογιακές πολιτικές"));
    prices->setObjectName(QStringLiteral("PricesMenu"));
    connect(item(prices, "Voucher_SetLastPrice", QStringLiteral("Προηγ. Τιμή συναλλασόμενου σε όλα")), &QAction::triggered, this,
            &TVouchers_Create_form::Voucher_SetLastPriceClick);
    prices->addSeparator();
    connect(item(prices, "ExecuteBP_btn", QStringLiteral("Εφαρμογή Τιμ.Πολιτικής σε επιλεγμένο")), &QAction::triggered, this,
            &TVouchers_Create_form::ExecuteBP_btnClick);
    connect(item(prices, "ExecuteBPAll_btn", QStringLiteral("Εφαρμογή Τιμ.Πολιτικής σε όλα")), &QAction::triggered, this,
            &TVouchers_Create_form::ExecuteBPAll_btnClick);
    prices->addSeparator();
    connect(item(prices, "SetPrices_btn", QStringLiteral("Εφαρμογή Προεπίλ. Τιμών σε επιλεγμένο")), &QAction::triggered, this,
            &TVouchers_Create_form::SetPrices_btnClick);
    connect(item(prices, "SetAllPrices_btn", QStringLiteral("Εφαρμογή Προεπίλ. Τιμών σε όλα")), &QAction::triggered, this,
            &TVouchers_Create_form::SetAllPrices_btnClick);
    QMenu *tasks = popup->addMenu(QStringLiteral("Εργασίες Παραστατικού"));
    tasks->setObjectName(QStringLiteral("VoucherTasksMenu"));
    connect(item(tasks, "ImportProductsToVouchers", QStringLiteral("Εισαγωγή προϊόντων από λίστα")), &QAction::triggered, this,
            &TVouchers_Create_form::ImportProductsToVouchersClick);
    connect(item(tasks, "Voucher_NoDupsDetailsTemp", QStringLiteral("Σύμπτυξη ποσοτήτων γραμμών")), &QAction::triggered, this,
            &TVouchers_Create_form::Voucher_NoDupsDetailsTempClick);
    connect(item(tasks, "SetAllVat", QStringLiteral("Υπολογισμός ΦΠΑ")), &QAction::triggered, this, &TVouchers_Create_form::SetAllVatClick);
    connect(item(tasks, "ClearVouchersDetailsTemp", QStringLiteral("Καθαρισμός Προϊόντων παραστατικού")), &QAction::triggered, this,
            &TVouchers_Create_form::ClearVouchersDetailsTempClick);
    connect(item(tasks, "AddDetailTempbtn", QStringLiteral("Πρόσθεση 10 γραμμών")), &QAction::triggered, this, [this] { AddVouchersDetailsTemp(10); });
    connect(item(tasks, "Export2Excel", QStringLiteral("Εξαγωγή σε Excel")), &QAction::triggered, this, &TVouchers_Create_form::Export2ExcelClick);
    connect(item(tasks, "Customise_btn", QStringLiteral("Διαμόρφωση")), &QAction::triggered, this, &TVouchers_Create_form::Customise_btnClick);
    QMenu *product = popup->addMenu(QStringLiteral("Εργασίες επιλεγμένου προϊόντος"));
    product->setObjectName(QStringLiteral("ProductTasksMenu"));
    connect(item(product, "productEdit", QStringLiteral("Διαχείριση Είδους")), &QAction::triggered, this, &TVouchers_Create_form::productEditClick);
    connect(item(product, "ProcicesSold_btn", QStringLiteral("Προηγούμενες Τιμές")), &QAction::triggered, this,
            &TVouchers_Create_form::ProcicesSold_btnClick);
    connect(item(product, "RelatedProducts_btn", QStringLiteral("Συσχετιζόμενα Προϊόντα")), &QAction::triggered, this,
            &TVouchers_Create_form::RelatedProducts_btnClick);
    product->addSeparator();
    // The row is read when the item is chosen and not when the menu is built, so the action works
    // on the line that was last clicked.
    connect(item(product, "SelectLot", QStringLiteral("Επιλογή Παρτίδας")), &QAction::triggered, this, [this] { SelectLotClick(m_menuRow); });
    connect(item(product, "DeselectLot", QStringLiteral("Αποεπιλογή Παρτίδας")), &QAction::triggered, this, [this] { DeselectLotClick(m_menuRow); });
    connect(item(product, "NewLot", QStringLiteral("Νέα παρτίδα")), &QAction::triggered, this, [this] { NewLotClick(m_menuRow); });
    product->addSeparator();
    QAction *serials = item(product, "SerialNoBtn", QStringLiteral("Σειριακοί Αριθμοί"));
    connect(serials, &QAction::triggered, this, [this] { SerialNoBtnClick(m_menuRow); });
}

// Called before the menu opens. It remembers the row for the items that act on one line and fills
// the six information items from the session.
void TVouchers_Create_form::prepareLineMenu(int row)
{
    if (!m_doc)
        return;
    m_menuRow = row;
    // A viewed document offers no price, VAT, clearing or add-lines items.
    if (VoucherFormState == StateView)
        for (const char *name : {"ExecuteBP_btn", "ExecuteBPAll_btn", "SetPrices_btn", "SetAllPrices_btn", "SetAllVat", "ClearVouchersDetailsTemp",
                                 "AddDetailTempbtn"})
            if (QAction *a = popup->findChild<QAction *>(QString::fromLatin1(name), Qt::FindChildrenRecursively))
                a->setVisible(false);
    // Captions and names are matched by position, so both lists must keep one order. A missing
    // caption leaves its item empty instead of failing.
    const QStringList captions = m_doc->lineInfoCaptions(row);
    const char *const names[] = {"free", "blocked", "waiting", "paraggelia", "security", "priceLastBuy"};
    for (int i = 0; i < 6; ++i)
        if (QAction *a = popup->findChild<QAction *>(QString::fromLatin1(names[i])))
            a->setText(captions.value(i));
}

void TVouchers_Create_form::voucherDetail_GridMouseDown(const QPoint &pos)
{
    // A click below the last line has no row of its own, so the menu then works on the focused
    // line.
    const QModelIndex at = voucherDetail_Grid->indexAt(pos);
    prepareLineMenu(at.isValid() ? at.row() : voucherDetail_Grid->currentIndex().row());
    popup->popup(voucherDetail_Grid->viewport()->mapToGlobal(pos));
}

// Frames work that changes lines from the menu: it stops painting, shows the wait cursor, runs the
// work with line calculation on, restores the user's setting and redraws once. It does nothing
// while viewing, so the callers need no test of their own.
void TVouchers_Create_form::lineAction(int row, const std::function<void()> &work)
{
    if (!m_doc || VoucherFormState == StateView)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    voucherDetail_Grid->setUpdatesEnabled(false);
    DetailPostFlag = false;
    // The user may have switched off calculation per line. A command such as repricing needs it,
    // so it is switched on for the work and the user's choice is put back afterwards.
    const bool noUpdate = m_doc->noUpdateDetailRecord;
    m_doc->noUpdateDetailRecord = false;
    Q_UNUSED(row);
    work();
    m_doc->noUpdateDetailRecord = noUpdate;
    DetailPostFlag = true;
    refreshLinesKeepingFocus();
    voucherDetail_Grid->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    showTotals();
}

void TVouchers_Create_form::Voucher_SetLastPriceClick()
{
    // The last prices are those of the chosen party, so without one there is nothing to look up.
    if (m_doc && m_doc->hasCustomer())
        lineAction(-1, [this] { m_doc->setAllLastPrices(); });
}

void TVouchers_Create_form::ExecuteBP_btnClick()
{
    // Prefers the line the menu was opened on. When that is negative, the focused line is used.
    const int row = m_menuRow >= 0 ? m_menuRow : voucherDetail_Grid->currentIndex().row();
    lineAction(row, [this, row] { m_doc->repriceLines(row, DocumentSession::LinePricing::PricePolicy); });
}

void TVouchers_Create_form::ExecuteBPAll_btnClick()
{
    // Passing no row means that all the lines are repriced.
    lineAction(-1, [this] { m_doc->repriceLines(std::nullopt, DocumentSession::LinePricing::PricePolicy); });
}

void TVouchers_Create_form::SetPrices_btnClick()
{
    const int row = m_menuRow >= 0 ? m_menuRow : voucherDetail_Grid->currentIndex().row();
    lineAction(row, [this, row] { m_doc->repriceLines(row, DocumentSession::LinePricing::DefaultPrices); });
}

void TVouchers_Create_form::SetAllPrices_btnClick()
{
    lineAction(-1, [this] { m_doc->setAllPrices(); });
}

void TVouchers_Create_form::Export2ExcelClick()
{
    ExportGridToExcel(this, *voucherDetail_Grid, m_session ? m_session->XLSorXLSX : QString());
}

void TVouchers_Create_form::Customise_btnClick() { ShowColumnCustomization(voucherDetail_Grid->columnChooser()); }

void TVouchers_Create_form::GetQuantities_btnClick()
{
    if (!m_doc)
        return;
    // The quantities are read for the storage chosen in the header, so the choice on screen is
    // written to the session first.
    headerEdited(); // the storage shown in the header
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DetailPostFlag = false;
    voucherDetail_Grid->setUpdatesEnabled(false);
    // The Waiting column stands for the whole group: if it is hidden, the extra columns are shown
    // together, and a later click only reads the figures again.
    if (voucherDetail_Grid->isColumnHidden(VoucherLinesModel::Waiting))
        for (int c = VoucherLinesModel::FirstQuantityColumn; c < VoucherLinesModel::ColumnCount; ++c)
            voucherDetail_Grid->showLineColumn(c);
    try {
        m_model->setLineQuantities(m_doc->lineQuantities(m_doc->value(QStringLiteral("voucher_shopstorage_id")).toLongLong()));
    } catch (const DbError &) {
        // The columns stay empty; nothing else depends on them.
    }
    voucherDetail_Grid->setUpdatesEnabled(true);
    DetailPostFlag = true;
    QApplication::restoreOverrideCursor();
}

void TVouchers_Create_form::SetAllVatClick()
{
    // The VAT of the lines follows the regime in the header, so the value on screen has to be in
    // the session before they are recalculated.
    headerEdited();
    lineAction(-1, [this] { m_doc->repriceLines(std::nullopt, DocumentSession::LinePricing::Vat); });
}

namespace {
// Answers 0 without a session, for a row outside the lines and for a line with no product. The
// callers can then test one number before they use the row.
qint64 lineProduct(DocumentSession *doc, int row)
{
    return doc && row >= 0 && row < doc->lines().size() ? doc->lines().at(row).calc.VoucherDetail_Product_id : 0;
}
} // namespace

void TVouchers_Create_form::productEditClick()
{
    // The product is that of the line the menu was opened on, so an empty line opens no card.
    const qint64 product = lineProduct(m_doc.get(), m_menuRow);
    if (product <= 0)
        return;
    launch::OpenContext ctx = openContext();
    ctx.inform = [this](const QString &text) { say(text); };
    if (auto *card = qobject_cast<kovira::Tproducts_edit_form *>(launch::openChild(ctx, QStringLiteral("Tproducts_edit_form"))))
        card->openProduct(product);
}

void TVouchers_Create_form::ProcicesSold_btnClick()
{
    const qint64 product = lineProduct(m_doc.get(), m_menuRow);
    if (product <= 0 || !m_db || !m_session)
        return;
    // Created without a parent, since showChild places it among the windows of the main area. The
    // party and product are loaded before it is shown.
    auto *prices = new TPricesSold_form(*m_db, *m_session);
    prices->openFor(m_doc->value(QStringLiteral("voucher_Customer_ID")).toLongLong(), product, m_doc->lines().at(m_menuRow).description);
    launch::OpenContext ctx = openContext();
    launch::showChild(ctx, prices);
}

void TVouchers_Create_form::RelatedProducts_btnClick()
{
    const qint64 product = lineProduct(m_doc.get(), m_menuRow);
    // Only for a document with a code or a party.
    if (product <= 0 || (!m_doc->hasCode() && m_doc->value(QStringLiteral("voucher_customer_name")).toString().isEmpty()))
        return;
    if (SharedOpeners *o = SharedOpeners::instance())
        o->ShowRelatedProducts(int(product));
}

// ---------------------------------------------------------------- lines from outside the grid

bool TVouchers_Create_form::readyForImport()
{
    // Refuses silently while viewing or without a session, where there is nothing the user could
    // correct.
    if (!m_doc || !m_db || !m_session || VoucherFormState == StateView)
        return false;
    // Imported lines are priced for a code and a party, so both have to be chosen before lines
    // come in.
    if (!m_doc->hasCode() || m_doc->value(QStringLiteral("voucher_customer_name")).toString().trimmed().isEmpty()) {
        say(QStringLiteral("Πρέπει να έχει επιλεγεί τύπος παραστατικού και συναλλασόμενος."));
        return false;
    }
    return true;
}

// Completes lines that a dialog has written, under one redraw. The two flags go on to the session:
// barcodes pass false and false, a list filled from a text import passes true for the prices, and
// the optical matrix passes true for the descriptions.
void TVouchers_Create_form::afterImportedLines(bool keepPrices, bool keepDescriptions)
{
    lineAction(-1, [&] { m_doc->afterLineImport(keepPrices, keepDescriptions); });
    LastDetailRecord = m_doc->LastDetailRecord();
}

void TVouchers_Create_form::SetAllAfterBarcodes() { afterImportedLines(false, false); }

void TVouchers_Create_form::SetAllAfterImport() { afterImportedLines(true, false); }

void TVouchers_Create_form::Barcodes4VoucherClick()
{
    if (!readyForImport())
        return;
    try {
        TBarcodes4Voucher_form dialog(*m_db, *m_session, this);
        // The dialog is told the last used line, so it adds after the lines already typed; the new
        // value is read back after it closes with 1.
        dialog.Set_lastDetailRecord2Grid(LastDetailRecord);
        dialog.setWindowTitle(dialog.windowTitle() + QStringLiteral(" : ") + VoucherCode->currentText() + QStringLiteral(" - ") + VoucherNumber->text());
        dialog.setScansPerBox(m_session->VoucherBeepAtBarcodes);
        dialog.Set_Voucher_CustomerName(m_doc->value(QStringLiteral("voucher_customer_name")).toString());
        // Labels left from an earlier scan are removed before the user starts.
        dialog.scanModel()->clearLabels();
        if (dialog.ShowMyModal() != 1) {
            say(QStringLiteral("Δεν έγιναν αλλαγές"));
            return;
        }
        LastDetailRecord = dialog.Get_lastDetailRecord2Grid();
        SetAllAfterBarcodes();
    } catch (const DbError &) {
        say(QStringLiteral("Παρουσίαστηκε σφάλμα κατά την εισαγωγή των barcodes."), true);
        // The error may come after some lines were written, so the grid is redrawn to show what is
        // really there.
        m_model->refresh();
    }
}

void TVouchers_Create_form::ImportProductsToVouchersClick()
{
    if (!readyForImport())
        return;
    SharedOpeners *o = SharedOpeners::instance();
    std::unique_ptr<SharedOpeners> own;
    // When the program has no shared opener, a local one is created and kept by own until this
    // function ends, so the pointer o stays valid for the call.
    if (!o) {
        own = std::make_unique<SharedOpeners>(*m_db, *m_session, openContext());
        o = own.get();
    }
    if (o->ShowImportProductsToVoucherFill(true) <= 0)
        return;
    // Lines that came from a text import keep their prices, while others are priced again. The
    // flag is cleared afterwards so it does not affect the next import.
    if (ImportFromTextFlag)
        SetAllAfterImport();
    else
        SetAllAfterBarcodes();
    ImportFromTextFlag = false;
}

void TVouchers_Create_form::ImportFromTextClick()
{
    if (!m_doc || !m_db || !m_session || VoucherFormState == StateView)
        return;
    // The program's number decides which import window is offered. For other numbers only the
    // focus moves back to the header.
    if (m_session->Program_ID == 1) {
        TImportDrasmereProductsTimologio_Form dialog(*m_db, *m_session, this);
        if (dialog.ShowMyModal() == 1) {
            ImportFromTextFlag = true;
            SetAllAfterBarcodes();
        }
    } else if (m_session->Program_ID == 2) {
        // The hook allows a file to be given without the file dialog; an empty path means the user
        // cancelled.
        const QString path = pickInvoiceFile ? pickInvoiceFile() : QFileDialog::getOpenFileName(this);
        if (path.isEmpty())
            return;
        TImportUlvarProductsTimologio_Form dialog(*m_db, *m_session, path, this);
        if (dialog.ShowMyModal() == 1)
            SetAllAfterBarcodes();
    }
    RzGroupBox1->setFocus();
}

// Opens the matrix for entering many products at once; it is not offered when Program_ID is 1. The
// code, side, VAT regime and last line must be set before prepare, which builds the dialog from
// them.
void TVouchers_Create_form::ShowVoucherGrid()
{
    if (!m_doc || !m_db || !m_session || VoucherFormState == StateView || m_session->Program_ID == 1)
        return;
    Tvoucher_grid_form dialog(*m_db, *m_session, this);
    dialog.grid_voucherCode_id = m_doc->code().value(QStringLiteral("vouchercode_id")).toLongLong();
    dialog.Grid_VoucherCustomer_Type = VoucherCustomer_Type;
    dialog.grid_vatstate_combo = m_doc->value(QStringLiteral("voucher_vatstate_id")).toLongLong();
    dialog.Set_lastDetailRecord2Grid(LastDetailRecord);
    dialog.prepare();
    // Lowered while the dialog is writing lines and raised again after it, whatever its result.
    DoFocusedRecordChanged = false;
    if (dialog.ShowMyModal() == 1)
        afterImportedLines(false, true);
    else
        say(docs::OpticalMatrix::notInsertedText());
    DoFocusedRecordChanged = true;
}

bool TVouchers_Create_form::CheckUnlockVoucher()
{
    return m_doc && PostingApproval::CheckUnlockVoucher(*m_doc, approvalDialogs);
}

// Closes the form from its button, its key or the window frame. Viewing closes without a question;
// in the other states the user must agree to lose the changes, and a no returns to the form as it
// was. Without a session there is nothing to discard.
void TVouchers_Create_form::close_btnClick()
{
    // Disabled while the question is open, so another close or edit cannot start behind it. Both
    // are enabled again if the user stays.
    VoucherPanel->setEnabled(false);
    close_btn->setEnabled(false);
    if (!m_doc) {
        m_closingConfirmed = true;
        close();
        return;
    }
    if (VoucherFormState == StateView) {
        m_doc->closeView();
    } else {
        if (!(askDiscard && askDiscard())) {
            VoucherPanel->setEnabled(true);
            close_btn->setEnabled(true);
            return;
        }
        // Drops the session's unfinished lines. It runs after the yes and before the window goes
        // away.
        m_doc->closeDiscarding();
        // The cost document a folder's closing made goes with the window: the folder stays open.
        if (Vouchers_Create_SenderForm && Vouchers_Create_SenderForm->objectName() == QLatin1String("BuysCostFolder_Create_Form")
            && VoucherFormState == StateNew && m_doc->voucherId() > 0 && m_session)
            proc::Voucher_Delete(m_doc->db(), {.User_id = m_session->User_ID, .Voucher_id = m_doc->voucherId()});
    }
    // Must be set before close, because closeEvent would otherwise ignore the event and come back
    // here, asking again.
    m_closingConfirmed = true;
    close();
}

// Lets the window close only when the close was confirmed, the document was stored or no session
// exists. Other attempts are redirected to close_btnClick, which asks and then calls close again.
// After an accepted close it enables the launchers, may start the next document and refreshes the
// opener.
void TVouchers_Create_form::closeEvent(QCloseEvent *event)
{
    if (!m_closingConfirmed && m_doc && StoreBtnPressed == 0) {
        // Closed by the window frame: the same as the close button.
        event->ignore();
        close_btnClick();
        return;
    }
    ModuleForm::closeEvent(event);
    // The base class can still refuse. The launchers then stay disabled, because the form stays
    // open.
    if (!event->isAccepted())
        return;
    EntryFormLock::setLaunchersEnabled(true);
    // The command for the next document is worked out only after a store. A cancelled document
    // gives an empty command and nothing is opened.
    const QString next = StoreBtnPressed == 1 && m_session
        ? stayOpenCommand(m_session->VoucherStayOpen, VoucherFormState, VoucherCustomer_Type, code_edit->text().trimmed(), m_session->RetailCustomer_code)
        : QString();
    // Waits for the event loop, so this form has finished closing before the next one is created.
    // The hook and the command are copied, since the form may no longer exist by then.
    if (!next.isEmpty() && openNextDocument)
        QTimer::singleShot(0, qApp, [open = openNextDocument, next] { open(next); });
    if (VoucherFormState != StateView && Vouchers_Create_SenderForm) {
        // The opener offers its refresh as a hidden button found by name. A window without one is
        // left alone, and viewing changes nothing that would need a refresh.
        if (auto *refresh = Vouchers_Create_SenderForm->findChild<QAbstractButton *>(QStringLiteral("Hidden_Refresh_btn")))
            refresh->click();
    }
}

// ---------------------------------------------------------------- key map and commands

bool TVouchers_Create_form::entryKey(int key, int modifiers, bool release)
{
    // With no session the key map falls back to program 1.
    const int program = m_session ? m_session->Program_ID : 1;
    // The mapping of keys to actions lives in entryKeyAction, which also sees the state of the
    // form, so a key can be free while viewing and taken while editing. Here the action is only
    // carried out. The return value tells the preview whether to keep the key from the focused
    // widget.
    const EntryAction action = entryKeyAction(key, modifiers, release, VoucherFormState, program);
    if (action == EntryAction::None)
        return false;
    // The keys handled on key-down act only while the main panel is enabled.
    if (!release && action != EntryAction::Swallow && !VoucherPanel->isEnabled())
        return false;
    // The product keys press the same buttons as the mouse does in the code cell, so the numbers 1
    // to 4 below have to match the button indices tested in that handler.
    const auto grid = [this](int button) { cxGrid1DBTableView1voucherdetail_productcodePropertiesButtonClick(voucherDetail_Grid, button); };
    switch (action) {
    case EntryAction::None:
    // The key is consumed without a command, so the focused widget does not act on it either.
    case EntryAction::Swallow: break;
    case EntryAction::Close: close_btn->click(); break;
    case EntryAction::NewProduct: CreateNewProduct(); break;
    case EntryAction::ProductButton1: grid(1); break;
    case EntryAction::ProductButton2: grid(2); break;
    case EntryAction::ProductButton3: grid(3); break;
    case EntryAction::LastProduct: grid(4); break;
    case EntryAction::OpticalMatrix: ShowVoucherGrid(); break;
    case EntryAction::NewTransaction:
        if (m_doc && m_doc->hasCustomer())
            if (SharedOpeners *o = SharedOpeners::instance())
                o->OpenDirectCustomerTransaction(m_doc->value(QStringLiteral("voucher_Customer_ID")).toInt(), VoucherCustomer_Type);
        break;
    case EntryAction::Store:
        // loadDocument hides the button while viewing and storeClick disables it while storing, so
        // these two tests keep the key from doing what the button cannot.
        if (store->isVisible() && store->isEnabled())
            storeClick();
        break;
    case EntryAction::UnlockDiscounts: CheckPassToEnableDiscounts(); break;
    case EntryAction::ImportFromList: ImportProductsToVouchersClick(); break;
    case EntryAction::SerialNumbers: SerialNoBtnClick(); break;
    case EntryAction::SelectLot: SelectLotClick(); break;
    }
    return true;
}

void TVouchers_Create_form::CreateNewProduct()
{
    launch::OpenContext ctx = openContext();
    ctx.inform = [this](const QString &text) { say(text); };
    if (!DataModule::instance() || !DataModule::instance()->hasMain()) {
        say(launch::notAvailableMessage(QStringLiteral("Tproducts_edit_form")));
        return;
    }
    QWidget *card = launch::openChild(ctx, QStringLiteral("Tproducts_edit_form"));
    if (!card)
        return;
    // The new record is opened first; the buttons are hidden afterwards, as the card is meant for
    // this one product.
    launch::click(card, QStringLiteral("add_new"));
    for (const QString &name : {QStringLiteral("add_new"), QStringLiteral("delete_btn"), QStringLiteral("refresh_btn")})
        launch::setVisible(card, name, false);
}

void TVouchers_Create_form::shortcuts_helpClick()
{
    const QString text = entryKeysHelp(m_session ? m_session->Program_ID : 1);
    if (!text.isEmpty())
        QMessageBox::information(this, windowTitle(), text);
}

// Adds a line for the tax, with a percentage and a product code taken from the program's
// parameters. The session calculates and places the line; this method reports its message and
// redraws.
void TVouchers_Create_form::Tax_btnClick()
{
    if (!m_doc || VoucherFormState == StateView)
        return;
    // The hook takes precedence when set; otherwise the value is read from the data module, and
    // without one the parameter counts as empty.
    const auto param = [this](const QString &name) {
        if (readParameter)
            return readParameter(name);
        return DataModule::instance() ? DataModule::instance()->GetParameter(name).value1.toString() : QString();
    };
    const Money percentage = taxPercentageOf(param(QStringLiteral("TaxPercentage")));
    // A percentage of zero or below, including a missing parameter, means that the tax is switched
    // off. The user is told and no line is added.
    if (!percentage.isPositive()) {
        say(taxOffText());
        return;
    }
    TaxProduct_code = param(QStringLiteral("TaxProduct_code"));
    try {
        const TaxLineOutcome out = placeTaxLine(*m_doc, percentage, TaxProduct_code);
        if (!out.message.isEmpty())
            say(out.message);
        m_model->refresh();
        showTotals();
    } catch (const DbError &e) {
        say(e.message(), true);
    }
}

// Opens the dialog of extra charges on this document and recalculates the totals after it. While
// viewing, the dialog opens read-only and the totals stay as they are.
void TVouchers_Create_form::Charges_btnClick()
{
    if (!m_doc || !m_db || !m_session)
        return;
    auto *dialog = new TVoucherCreateCharges_form(*m_db, *m_session, this);
    // The dialog is deleted by hand below. Without this line it could delete itself on closing,
    // and the later delete would hit freed memory.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->Set_Voucher_StaticID(m_doc->value(QStringLiteral("Voucher_StaticID")).toInt());
    dialog->Set_VoucherFormState(VoucherFormState);
    QString shortcut;
    for (auto it = m_doc->code().constBegin(); it != m_doc->code().constEnd(); ++it)
        if (it.key().compare(QLatin1String("vouchercode_shortcut"), Qt::CaseInsensitive) == 0)
            shortcut = it.value().toString();
    dialog->voucher_lbl->setText(shortcut + QLatin1Char('-') + m_doc->value(QStringLiteral("voucher_number")).toString());
    dialog->voucherCustomer_lbl->setText(name_edit->text());
    const int result = showChargesDialog ? showChargesDialog(*dialog) : dialog->ShowMyModal();
    delete dialog;
    // Closing counts as well as storing, because the charges are written while they are typed and
    // may differ even when the user did not press store.
    if ((result == 1 || result == 2) && VoucherFormState != StateView) {
        try {
            m_doc->recalcTotals();
        } catch (const DbError &e) {
            say(e.message(), true);
        }
        m_model->refresh();
        showTotals();
    }
}

// Puts the document's party on the list for text messages and opens the window that sends them. It
// needs a chosen party with a mobile number, and the user has to agree before anything is written.
void TVouchers_Create_form::RemindSMS()
{
    if (!m_doc || !m_doc->hasCustomer() || !m_db || !m_session)
        return;
    QString mobile;
    const QVariantMap &c = m_doc->customer();
    for (auto it = c.constBegin(); it != c.constEnd(); ++it)
        if (it.key().compare(QLatin1String("customer_cellphone"), Qt::CaseInsensitive) == 0)
            mobile = it.value().toString().trimmed();
    // Without a number the user gets a short notice, through the hook if one is set and otherwise
    // through showBalloon, and the follow-up goes on.
    if (mobile.isEmpty()) {
        const QString title = QStringLiteral("Αποστολή SMS σε πελάτη παραστατικού");
        const QString text = QStringLiteral("Ο επιλεγμένος πελάτης δεν έχει καταχωρημένο Κινητό τηλέφωνο.");
        if (trayBalloon) {
            trayBalloon(title, text);
            return;
        }
        pricing::Balloon b;
        b.title = title;
        b.text = text;
        showBalloon(b);
        return;
    }
    const bool yes = askSmsReminder ? askSmsReminder()
                                    : ShowMessageBox(QStringLiteral(" Εισαγωγή μηνυμάτων [SMS]"), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"),
                                                     QStringLiteral("Θα προσθέσετε τον επιλεγμένο πελάτη για αποστολή SMS."), true, true, false,
                                                     QStringLiteral("Attention"))
                                          == mrYes;
    if (!yes)
        return;
    try {
        proc::Sms2SendReplace(*m_db, {.User_id = m_session->User_ID, .Customer_id = m_doc->value(QStringLiteral("voucher_Customer_ID")).toLongLong()});
    } catch (const DbError &e) {
        say(e.message(), true);
        // The window is not opened after a failed write, as the party would be missing from its
        // list.
        return;
    }
    if (openSmsWindow) {
        openSmsWindow();
        return;
    }
    // The window is created by its registered name. If the registry returns nothing, the step ends
    // here with the party already added to the list.
    if (QWidget *w = FormRegistry::global().create(QStringLiteral("TSms2Customers_form")))
        FormWindows::showInArea(w, this);
}
