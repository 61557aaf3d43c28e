/*
 * Builds the entry window for a single stock movement and passes its contents to the model for
 * checking and storing. Enter in a field, or the button beside it, runs a picker. The chosen row
 * fills the boxes, while its id goes into a property of the form. Edits to quantity, price or
 * discount refresh the net value. On store, input() gathers boxes and properties into one value
 * that must pass the model's check before it is stored. Closing then refreshes the list that
 * opened the window, and a fresh window may take its place.
 */
#include "stock/ui/TDirectStorageTransaction_Form.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/DateLockDialogs.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/widgets/DateBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }

// Creates an editor with an object name, by which it can be found from outside through findChild.
// The name is read as Latin-1, so it must stay plain ASCII.
QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}
QPushButton *ellipsis(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(QStringLiteral("…"), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedWidth(28);
    // Without a focus policy the button is skipped by Tab and the arrow keys, and clicking it
    // leaves the cursor in the editor.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
// Puts editor and button into one widget so that a form row can hold both. The editor takes the
// spare width. The layout is a QHBoxLayout, which build() relies on when it adds the kind label to
// such a row.
QWidget *withButton(QWidget *parent, QWidget *editor, QPushButton *button)
{
    auto *w = new QWidget(parent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(editor, 1);
    h->addWidget(button);
    return w;
}
// Shows a stored price with eight decimals and a decimal comma: 12.5 becomes "12,50000000". Null
// gives an empty text, so an absent price does not look like a price of zero.
QString eightDecimals(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 8).replace(u'.', u',');
}
} // namespace

// Takes the database and session from the running program. The session pointer is dereferenced at
// once, so a current session must exist before the form is created this way.
TDirectStorageTransaction_Form::TDirectStorageTransaction_Form(QWidget *parent)
    : TDirectStorageTransaction_Form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TDirectStorageTransaction_Form::TDirectStorageTransaction_Form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_model(db, session)
{
    setObjectName(QStringLiteral("DirectStorageTransaction_Form"));
    setProperty("formClass", QStringLiteral("TDirectStorageTransaction_Form"));
    // The form deletes itself when closed, so it must be created with new and not be used by its
    // creator after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u8(" Νέα Κίνηση Αποθήκης"));
    // The chosen ids and the edit state live in properties, where 0 means nothing chosen.
    // Tran2Delete_ID counts only while Editing_StorageTransaction is true; see input().
    setProperty("var_product_id", 0);
    setProperty("var_transaction_id", 0);
    setProperty("var_customer_id", 0);
    setProperty("Editing_StorageTransaction", false);
    setProperty("Tran2Delete_ID", 0);
    // The picker lambdas share ownership of the lookups. openFresh() copies the pickers to the
    // next window, so the lookups must outlive this form and cannot be a plain member of it.
    auto lookups = std::make_shared<MainLookups>(db, session);
    m_pickers.product = [lookups](const QString &t) { return lookups->VoucherDetailsDialog(t); };
    m_pickers.kind = [lookups](const QString &t) { return lookups->TransactionStorageCodesDialog(t); };
    m_pickers.customer = [lookups](const QString &t) { return lookups->CustomersDialog(t); };
    m_pickers.supplier = [lookups](const QString &t) { return lookups->SuppliersDialog(t); };
    // Only the date lock dialogs are set here. With the tell callback left unset, tell() falls
    // back to a message box.
    m_dialogs.dateLock = standardDateLockDialogs(this);
    build();
}

// Creates the widgets first, then connects the signals and installs the key filter, since both
// need the finished widgets. The order of creation also sets the default order in which Tab and
// the arrow keys visit the fields.
void TDirectStorageTransaction_Form::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel2"));
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto *tabs = new QTabWidget(panel);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("TabSheet1"));
    tabs->addTab(page, u8("Στοιχεία Κίνησης"));
    panelLayout->addWidget(tabs);
    auto *form = new QFormLayout(page);

    m_code = lineEdit(page, "code_edit");
    auto *codeBtn = ellipsis(page, "code_btn");
    form->addRow(u8("Κωδικός :"), withButton(page, m_code, codeBtn));
    m_name = lineEdit(page, "name_edit");
    auto *nameBtn = ellipsis(page, "name_btn");
    form->addRow(u8("Περιγραφή :"), withButton(page, m_name, nameBtn));

    m_kind = lineEdit(page, "transaction");
    auto *kindBtn = ellipsis(page, "transaction_btn");
    m_kindLabel = new QLabel(page);
    m_kindLabel->setObjectName(QStringLiteral("transaction_lbl"));
    auto *kindRow = withButton(page, m_kind, kindBtn);
    // The cast holds because withButton() gives the row a QHBoxLayout. With stretch 2 against the
    // editor's 1, the description gets about two thirds of the spare width.
    static_cast<QHBoxLayout *>(kindRow->layout())->addWidget(m_kindLabel, 2);
    form->addRow(u8("Κωδ. Κίνησης Aποθ. :"), kindRow);

    auto *parties = new QWidget(page);
    auto *partiesColumn = new QVBoxLayout(parties);
    partiesColumn->setContentsMargins(0, 0, 0, 0);
    auto *checksRow = new QHBoxLayout;
    auto *partiesRow = new QHBoxLayout;
    partiesColumn->addLayout(checksRow);
    partiesColumn->addLayout(partiesRow);
    m_custCheck = new QCheckBox(u8("Πελάτης"), parties);
    m_custCheck->setObjectName(QStringLiteral("Cust_check"));
    m_supplierCheck = new QCheckBox(u8("Προμηθευτής"), parties);
    m_supplierCheck->setObjectName(QStringLiteral("supplier_check"));
    checksRow->addWidget(m_custCheck);
    checksRow->addWidget(m_supplierCheck);
    checksRow->addStretch();
    m_customerLabel = new QLabel(parties);
    m_customerLabel->setObjectName(QStringLiteral("customer_lbl"));
    m_customer = lineEdit(parties, "customer_edit");
    m_customerButton = ellipsis(parties, "customer_btn");
    partiesRow->addWidget(m_customerLabel);
    partiesRow->addWidget(m_customer, 1);
    partiesRow->addWidget(m_customerButton);
    form->addRow(QString(), parties);
    // The party row keeps its room while hidden, so ticking a party does not squeeze the
    // rows below it in a window already laid out.
    for (QWidget *w : {static_cast<QWidget *>(m_customerLabel), static_cast<QWidget *>(m_customer),
                       static_cast<QWidget *>(m_customerButton)}) {
        QSizePolicy keep = w->sizePolicy();
        // sizePolicy() returns a copy, so the changed policy has to be set back on the widget to
        // take effect.
        keep.setRetainSizeWhenHidden(true);
        w->setSizePolicy(keep);
        w->hide();
    }

    m_date = new DateBox(QDate::currentDate(), page);
    m_date->setObjectName(QStringLiteral("date_edit"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    form->addRow(u8(" Ημερομηνία  :"), m_date);
    m_storage = new QComboBox(page);
    m_storage->setObjectName(QStringLiteral("shopstorage"));
    for (const auto &item : lists::storages(m_db, m_session.Company_ID))
        m_storage->addItem(item.second, item.first);
    // A combo box selects its first item as soon as it is filled. Index -1 undoes that, so a
    // movement never takes a storage nobody chose; input() reports it as id 0.
    m_storage->setCurrentIndex(-1);
    form->addRow(u8("Αποθ.Χώρος :"), m_storage);
    m_number = lineEdit(page, "Voucher_Number");
    m_number->setMaxLength(50);
    form->addRow(u8("Παραστατικό :"), m_number);
    m_info = new QPlainTextEdit(page);
    m_info->setObjectName(QStringLiteral("info"));
    m_info->setFixedHeight(60);
    form->addRow(u8("Αιτιολογία :"), m_info);

    auto *totals = new QGroupBox(u8(" Σύνολα"), page);
    totals->setObjectName(QStringLiteral("GroupBox1"));
    auto *totalsForm = new QFormLayout(totals);
    m_quantity = lineEdit(totals, "quantity");
    m_price = lineEdit(totals, "price");
    m_discount = lineEdit(totals, "discount");
    m_discount->setPlaceholderText(QStringLiteral("0,00 %"));
    m_net = lineEdit(totals, "net");
    // The net value is only computed and shown. Being read-only and without focus, it is also left
    // out when moving through the fields by keyboard.
    m_net->setReadOnly(true);
    m_net->setFocusPolicy(Qt::NoFocus);
    totalsForm->addRow(u8("Ποσότητα :"), m_quantity);
    totalsForm->addRow(u8("Τιμή :"), m_price);
    totalsForm->addRow(u8("Έκπτωση :"), m_discount);
    totalsForm->addRow(u8("Καθαρή Αξία :"), m_net);
    form->addRow(totals);
    m_lastBuy = lineEdit(page, "LastPurchasePrice_edit");
    m_lastBuy->setReadOnly(true);
    m_lastBuy->setFocusPolicy(Qt::NoFocus);
    m_average = lineEdit(page, "AverageRegressive_edit");
    m_average->setReadOnly(true);
    m_average->setFocusPolicy(Qt::NoFocus);
    form->addRow(u8("Τελ.Τιμή Αγοράς :"), m_lastBuy);
    form->addRow(u8("Μέση Προοδευτική :"), m_average);
    layout->addWidget(panel);

    auto *buttons = new QHBoxLayout;
    m_valuation = new QPushButton(u8("Αποτίμηση"), this);
    m_valuation->setObjectName(QStringLiteral("ProductsValuation_btn"));
    m_store = new QPushButton(u8("Καταχώρηση"), this);
    m_store->setObjectName(QStringLiteral("store_btn"));
    m_store->setToolTip(u8("Αποθήκευση και εκτέλεση του παραστατικού"));
    m_close = new QPushButton(u8("Κλείσιμο"), this);
    m_close->setObjectName(QStringLiteral("close_btn"));
    buttons->addWidget(m_valuation);
    buttons->addStretch();
    buttons->addWidget(m_store);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);

    // The buttons pass "*" in place of the typed text, while Enter passes what is in the box. The
    // last argument tells pickProduct() which of the two happened, as a cancelled pick is treated
    // differently.
    connect(codeBtn, &QPushButton::clicked, this, [this] { pickProduct(QStringLiteral("*"), true, true); });
    connect(nameBtn, &QPushButton::clicked, this, [this] { pickProduct(QStringLiteral("*"), false, true); });
    connect(kindBtn, &QPushButton::clicked, this, [this] { pickKind(QStringLiteral("*"), false); });
    connect(m_customerButton, &QPushButton::clicked, this, [this] { pickParty(QStringLiteral("*"), false); });
    connect(m_custCheck, &QCheckBox::toggled, this, [this](bool on) { partyTicked(m_custCheck, on); });
    connect(m_supplierCheck, &QCheckBox::toggled, this, [this](bool on) { partyTicked(m_supplierCheck, on); });
    for (QLineEdit *e : {m_quantity, m_price, m_discount})
        connect(e, &QLineEdit::textChanged, this, &TDirectStorageTransaction_Form::recalc);
    // A stored value set by an opener shows like a computed one.
    connect(m_net, &QLineEdit::textChanged, this, [this](const QString &t) {
        // setText() triggers this handler again. The comparison ends the chain once the text
        // equals its formatted form, and an empty result leaves the box as it is.
        const QString shown = stock::DirectStockMovement::numberText(stock::DirectStockMovement::parseNumber(t));
        if (!shown.isEmpty() && shown != t)
            m_net->setText(shown);
    });
    connect(m_valuation, &QPushButton::clicked, this, &TDirectStorageTransaction_Form::openValuation);
    connect(m_store, &QPushButton::clicked, this, &TDirectStorageTransaction_Form::store_btnClick);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    // Only the widgets listed here get the key handling of eventFilter(). A new input field must
    // be added both here and to the Enter chain there.
    for (QWidget *w : std::initializer_list<QWidget *>{m_code, m_name, m_kind, m_custCheck, m_supplierCheck, m_customer, m_date, m_storage,
                                                       m_number, m_info, m_quantity, m_price, m_discount, m_store, m_close, m_valuation})
        w->installEventFilter(this);
    setFocusProxy(m_code);
}

// The single way out for messages: a callback in m_dialogs replaces the message box when one is
// set, so a caller can receive the texts without a window appearing.
void TDirectStorageTransaction_Form::tell(const QString &text)
{
    if (m_dialogs.tell)
        m_dialogs.tell(text);
    else
        ShowMessageBox(windowTitle(), text, QString(), false, false, true, QStringLiteral("Attention"));
}

// Works from the texts of the three boxes, so it can run after each keystroke. The result is for
// display: input() passes quantity, price and discount on, but not the net value.
void TDirectStorageTransaction_Form::recalc() { m_net->setText(stock::DirectStockMovement::numberText(stock::DirectStockMovement::netValue(m_quantity->text(), m_price->text(), m_discount->text()))); }

// Fills the boxes from a product row and remembers its id. An empty row changes nothing, so a
// failed lookup keeps the previous product. The price box is overwritten only when the model has a
// default price for the row, and that change recalculates the net value through textChanged.
void TDirectStorageTransaction_Form::showProduct(const QVariantMap &row)
{
    if (row.isEmpty())
        return;
    m_code->setText(row.value(QStringLiteral("product_code")).toString());
    m_name->setText(row.value(QStringLiteral("product_title")).toString());
    setProperty("var_product_id", row.value(QStringLiteral("product_id")).toLongLong());
    m_lastBuy->setText(eightDecimals(row.value(QStringLiteral("product_pricelastbuy"))));
    m_average->setText(eightDecimals(row.value(QStringLiteral("product_proodeftikhimport"))));
    if (const std::optional<Money> price = m_model.defaultPrice(row))
        m_price->setText(stock::DirectStockMovement::numberText(*price));
}

void TDirectStorageTransaction_Form::setProduct(int productId) { showProduct(m_model.product(productId)); }

// Runs the product picker and shows the product chosen. A missing picker counts as a cancelled
// pick, with id 0.
void TDirectStorageTransaction_Form::pickProduct(const QString &typed, bool fromCode, bool fromButton)
{
    QString text = typed;
    // Only typed text is converted: with Dot2Comma at 1, "10.5" is searched as "10,5".
    if (!fromButton && m_session.Dot2Comma == 1)
        text.replace(u'.', u',');
    const int id = m_pickers.product ? m_pickers.product(text) : 0;
    if (id > 0)
        showProduct(m_model.product(id));
    else if (!fromButton && !fromCode)
        showProduct(m_model.product(property("var_product_id").toLongLong())); // the current row again
    // From the code, focus goes on to the name, except after a cancelled button pick, where it
    // stays put. From the name it goes to the kind whether or not a product was chosen.
    if (fromCode && (id > 0 || !fromButton))
        m_name->setFocus();
    else if (!fromCode)
        m_kind->setFocus();
}

// The id, code and description change together and only when the model finds the row, so a
// cancelled pick keeps the earlier kind. Enter moves on to the party boxes in either case.
void TDirectStorageTransaction_Form::pickKind(const QString &text, bool fromEnter)
{
    const int id = m_pickers.kind ? m_pickers.kind(text) : 0;
    if (id > 0) {
        const QVariantMap k = m_model.kind(id);
        if (!k.isEmpty()) {
            setProperty("var_transaction_id", id);
            m_kind->setText(k.value(QStringLiteral("transaction_code")).toString());
            m_kindLabel->setText(k.value(QStringLiteral("transaction_description")).toString());
        }
    }
    if (fromEnter)
        m_custCheck->setFocus();
}

// Lets at most one of the two boxes stay ticked. Ticking the second does not switch over: it
// clears both, hides the party row and forgets the party, so the user chooses again.
void TDirectStorageTransaction_Form::partyTicked(QCheckBox *box, bool on)
{
    if (m_ticking || !on)
        return; // unticking changes nothing
    QCheckBox *other = box == m_custCheck ? m_supplierCheck : m_custCheck;
    if (other->isChecked()) {
        tell(u8("Επιλέξτε πελάτης ή προμηθευτής"));
        // setChecked() calls this slot again through toggled, before the remaining lines have run.
        // The flag makes those inner calls return at once.
        m_ticking = true;
        m_custCheck->setChecked(false);
        m_supplierCheck->setChecked(false);
        m_ticking = false;
        m_customer->clear();
        m_customer->hide();
        m_customerLabel->hide();
        m_customerButton->hide();
        setProperty("var_customer_id", 0);
        return;
    }
    m_customerLabel->setText(box == m_custCheck ? u8("Κωδικός Πελάτη") : u8("Κωδικός Προμηθευτή"));
    m_customerLabel->show();
    m_customer->show();
    m_customerButton->show();
    // An id picked as a customer means nothing for a supplier, so each accepted tick starts with
    // no party until a new pick.
    setProperty("var_customer_id", 0);
    m_customer->setFocus();
}

void TDirectStorageTransaction_Form::pickParty(const QString &text, bool fromEnter)
{
    // The ticked box decides both the picker and the type given to the model, 1 for customer and 2
    // for supplier. With neither ticked there is nothing to search.
    const int type = m_custCheck->isChecked() ? 1 : m_supplierCheck->isChecked() ? 2 : 0;
    if (type == 0)
        return;
    const auto &picker = type == 1 ? m_pickers.customer : m_pickers.supplier;
    const int id = picker ? picker(text) : 0;
    // On Enter a cancelled pick leaves no party chosen.
    if (id <= 0 && !fromEnter)
        return;
    const QVariantMap row = m_model.party(id, type);
    // An empty row sets the id to 0 but leaves the typed code in the box. Focus then stays there
    // too, so the code can be corrected; only a party found on Enter moves on to the storage.
    setProperty("var_customer_id", row.isEmpty() ? 0 : row.value(QStringLiteral("customer_id")).toLongLong());
    if (!row.isEmpty())
        m_customer->setText(row.value(QStringLiteral("customer_code")).toString());
    if (fromEnter && !row.isEmpty())
        m_storage->setFocus();
}

void TDirectStorageTransaction_Form::openValuation()
{
    const qint64 id = property("var_product_id").toLongLong();
    if (id <= 0)
        return;
    // The valuation window is created by class name and its methods are called by name, so this
    // code does not depend on its header. The registry may return null, which is reported to the
    // user.
    QWidget *form = FormRegistry::global().create(QStringLiteral("TProductsValuations_form"), nullptr);
    if (!form) {
        tell(u8("Η φόρμα TProductsValuations_form δεν είναι ακόμη διαθέσιμη."));
        return;
    }
    // The window is created without a parent, so closing it is what frees it.
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMetaObject::invokeMethod(form, "Set_Product_id", Q_ARG(int, int(id)));
    // Code and name are taken from the boxes as they stand: code A12 and name Lens give "[A12]  -
    // Lens".
    QMetaObject::invokeMethod(form, "Set_Product_Title", Q_ARG(QString, QStringLiteral("[") + m_code->text() + QStringLiteral("]  -  ") + m_name->text()));
    FormWindows::showInArea(form, this);
}

// Ids come from the last pick and texts from the boxes, so typing over a code without picking
// again leaves its id unchanged. Numbers are passed as typed; parsing them is left to the model.
stock::StockMovementInput TDirectStorageTransaction_Form::input() const
{
    stock::StockMovementInput in;
    in.productId = property("var_product_id").toLongLong();
    in.productDescription = m_name->text();
    in.kindId = property("var_transaction_id").toLongLong();
    in.kindCode = m_kind->text();
    // Unticking a box keeps the stored party id, so the boxes are asked here as well. Without a
    // tick the movement has no party.
    in.partyId = (m_custCheck->isChecked() || m_supplierCheck->isChecked()) ? property("var_customer_id").toLongLong() : 0;
    in.storageId = m_storage->currentIndex() >= 0 ? m_storage->currentData().toLongLong() : 0;
    in.date = m_date->date();
    in.number = m_number->text();
    in.info = m_info->toPlainText();
    in.quantity = m_quantity->text();
    in.price = m_price->text();
    in.discount = m_discount->text();
    // An id of 0 stands for a new movement. The id of the edited one is passed only while the edit
    // flag is set.
    in.editedId = property("Editing_StorageTransaction").toBool() ? property("Tran2Delete_ID").toLongLong() : 0;
    return in;
}

void TDirectStorageTransaction_Form::store_btnClick()
{
    recalc();
    // Check and store can show dialogs, and the disabled button keeps a second click from starting
    // another store meanwhile. Each path that leaves the window open must enable it again.
    m_store->setEnabled(false);
    // The callback goes into a copy on purpose. Placed in m_dialogs.tell it would be called by
    // tell(), which it calls itself, without end.
    stock::StockMovementDialogs dialogs = m_dialogs;
    if (!dialogs.tell)
        dialogs.tell = [this](const QString &t) { tell(t); };
    // One snapshot serves both check and store, so what is stored is exactly what was checked.
    const stock::StockMovementInput in = input();
    if (m_model.check(in, dialogs) != stock::StockStep::None) {
        m_store->setEnabled(true);
        return;
    }
    const stock::StockStoreOutcome out = m_model.store(in);
    if (!out.message.isEmpty())
        tell(out.message);
    if (!out.close) {
        m_store->setEnabled(true);
        return;
    }
    // The next window is opened before this one closes, because openFresh() still reads this
    // form's parent, pickers and session.
    if (m_model.stayOpen())
        openFresh();
    close();
}

// Opens an empty window for the next movement, with today's date and the session's storage preset.
// The session's locks on date and storage are applied here, not in the constructor.
void TDirectStorageTransaction_Form::openFresh()
{
    auto *fresh = new TDirectStorageTransaction_Form(m_db, m_session);
    fresh->m_pickers = m_pickers;
    fresh->m_dialogs = m_dialogs;
    fresh->setWindowTitle(u8(" Δημιουργία Κίνησης Αποθήκης"));
    fresh->m_date->setDate(QDate::currentDate());
    // findData() gives -1 when the session's storage is not in the list, which leaves the box
    // without a choice.
    fresh->m_storage->setCurrentIndex(fresh->m_storage->findData(m_session.ShopStorageForVouchers));
    fresh->m_date->setReadOnly(m_session.TransactionLockDate);
    fresh->m_storage->setEnabled(!m_session.TransactionLockStorage);
    FormWindows::showInArea(fresh, parentWidget() ? parentWidget() : this);
}

// Handles keys for the widgets registered in build(). Escape closes from any of them, the arrows
// walk through the fields, and Enter runs a picker or goes to the next field. Returning true
// swallows the key, so the widget itself never sees it.
bool TDirectStorageTransaction_Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return ModuleForm::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (key->key() == Qt::Key_Escape) {
        m_close->click();
        return true;
    }
    if (watched == m_storage && key->key() == Qt::Key_Delete) {
        // The list has no blank entry, so Delete is the way back to no storage.
        m_storage->setCurrentIndex(-1);
        return true;
    }
    // Arrows choose inside the date and the storage list; elsewhere they move between fields.
    if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && watched != m_date && watched != m_storage && watched != m_info) {
        focusNextPrevChild(key->key() == Qt::Key_Down);
        return true;
    }
    if (!enter)
        return ModuleForm::eventFilter(watched, event);
    // This order differs from the layout: Enter goes from date to number, then storage, then info.
    // In the info box Enter also moves on and does not start a new line. On a party box it goes to
    // the party code if that is visible, otherwise to the date, and does not tick the box.
    if (watched == m_code)
        pickProduct(m_code->text(), true, false);
    else if (watched == m_name)
        pickProduct(m_name->text(), false, false);
    else if (watched == m_kind)
        pickKind(m_kind->text(), true);
    else if (watched == m_customer)
        pickParty(m_customer->text(), true);
    else if (watched == m_custCheck || watched == m_supplierCheck)
        (m_customer->isVisible() ? static_cast<QWidget *>(m_customer) : m_date)->setFocus();
    else if (watched == m_date)
        m_number->setFocus();
    else if (watched == m_number)
        m_storage->setFocus();
    else if (watched == m_storage)
        m_info->setFocus();
    else if (watched == m_info)
        m_quantity->setFocus();
    else if (watched == m_quantity)
        m_price->setFocus();
    else if (watched == m_price)
        m_discount->setFocus();
    else if (watched == m_discount)
        m_store->setFocus();
    else if (auto *b = qobject_cast<QAbstractButton *>(watched))
        b->click();
    else
        return ModuleForm::eventFilter(watched, event);
    return true;
}

void TDirectStorageTransaction_Form::closeEvent(QCloseEvent *event)
{
    // The list that opened an edit reads its rows again.
    if (auto *sender = property("MySenderForm").value<QObject *>())
        if (auto *refresh = sender->findChild<QAbstractButton *>(QStringLiteral("Hidden_Refresh_btn")))
            refresh->click();
    // The refresh above runs at each close, stored or not. After a store the new data is already
    // written, since store_btnClick() closes the window last.
    ModuleForm::closeEvent(event);
}

KOVIRA_REGISTER_FORM(TDirectStorageTransaction_Form);

} // namespace kovira
