/*
 * Records one movement of a customer or a supplier. Lookups, questions, messages, printing and the
 * linking of documents run through replaceable functions in services, while reading, checking,
 * numbering and storing are left to m_model. Choosing a party fills m_party and its figures, and
 * choosing a kind proposes a number for the selected storage. storeClick collects the fields into
 * a MovementInput, has it checked and stored, prints and links as the outcome demands, and then
 * closes, opening a fresh form first if the model wants more entries.
 */
#include "parties/ui/TDirectCustomerTransaction_Form.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/DateLockDialogs.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "parties/ui/TVoucher2Pay_form.h"
#include "core/ui/widgets/DateBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using parties::DirectMovement;
using parties::MovementInput;
using parties::MovementOutcome;

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }

// Refills a box and keeps the selected id if the new list still has it. With id 5 selected and new
// items 3 and 5, the entries are blank, 3, 5, so findData gives 2 and 5 stays selected; with item
// 3 alone it gives -1 and the blank entry 0 is taken. Clearing and adding emit
// currentIndexChanged, so handlers connected to the box run during the refill.
void fill(QComboBox *box, const lists::Items &items)
{
    const QVariant keep = box->currentData();
    box->clear();
    box->addItem(QString(), 0);
    for (const auto &i : items)
        box->addItem(i.second, i.first);
    const int at = box->findData(keep);
    box->setCurrentIndex(at < 0 ? 0 : at);
}
// The blank entry gives 0, and so does a box with no entries, so 0 stands for nothing chosen
// throughout this form.
qint64 idOf(const QComboBox *box) { return box->currentData().toLongLong(); }

QLineEdit *readOnlyEdit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}
} // namespace

// One printer shared by all these forms. It is a static inside the function, so it is constructed
// on the first call, whichever code asks for it first, and it stays empty until somebody assigns
// it.
std::function<void(int)> &TDirectCustomerTransaction_Form::transactionPrinter()
{
    static std::function<void(int)> printer;
    return printer;
}

TDirectCustomerTransaction_Form::TDirectCustomerTransaction_Form(QWidget *parent)
    : TDirectCustomerTransaction_Form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TDirectCustomerTransaction_Form::TDirectCustomerTransaction_Form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_model(db, session)
{
    setObjectName(QStringLiteral("DirectCustomerTransaction_Form"));
    setProperty("formClass", QStringLiteral("TDirectCustomerTransaction_Form"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Type 2 opens the suppliers' dialog, any other type the customers'. The kinds of movement
    // below are split the same way.
    services.party = [this](int type, const QString &text) {
        MainLookups l(m_db, m_session);
        return type == 2 ? l.SuppliersDialog(text) : l.CustomersDialog(text);
    };
    services.kind = [this](int type, const QString &text) {
        MainLookups l(m_db, m_session);
        return type == 2 ? l.TransactionSuppliersCodesDialog(text) : l.TransactionCustomersCodesDialog(text);
    };
    services.unpaidDocument = [this](int type, qint64 party) { return MainLookups(m_db, m_session).VouchersNotPaidDialog(QString(), type, int(party)); };
    services.ask = [this](const QString &q) { return ShowMessageBox(windowTitle(), q, QString(), true, true, false, QStringLiteral("Next")) == mrYes; };
    services.tell = [this](const QString &t) { ShowMessageBox(windowTitle(), t, QString(), false, false, true, QStringLiteral("Attention")); };
    services.print = [this](int id) {
        // The printer is looked up at each call, so one assigned after this form was built is used
        // too. Without one the user is told instead.
        if (transactionPrinter())
            transactionPrinter()(id);
        else
            services.tell(u8("Η φόρμα TTransactionPrint_Form δεν είναι ακόμη διαθέσιμη."));
    };
    services.links = [this](qint64 party, int type, qint64 movement, bool readOnly) {
        TVoucher2Pay_form dialog(m_db, m_session, this);
        dialog.Set_Customer_id(int(party));
        dialog.Set_CustomerType(type);
        dialog.Set_CustomerTransaction_id(int(movement));
        // For viewing, the button panel is hidden and the grid disabled before the dialog starts
        // its modal run. Both are found by object name, so the names must match those inside the
        // dialog.
        if (readOnly) {
            dialog.findChild<QWidget *>(QStringLiteral("ButtonsPanel"))->hide();
            dialog.findChild<QWidget *>(QStringLiteral("Vouchers2Pay_Grid"))->setEnabled(false);
        }
        dialog.ShowMyModal();
    };
    services.dateLock = standardDateLockDialogs(this);
    // build creates the widgets that the next steps write to: loadLists fills the combo boxes and
    // setCustomerType sets the heading.
    build();
    loadLists();
    setCustomerType(1);
    m_code->setFocus();
}

TDirectCustomerTransaction_Form::~TDirectCustomerTransaction_Form() = default;

void TDirectCustomerTransaction_Form::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(u8("Διαχείριση Κινήσεων "), this);
    title->setObjectName(QStringLiteral("Label36"));
    m_header = new QLabel(u8("Πελάτη"), this);
    m_header->setObjectName(QStringLiteral("Label37"));
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    title->setFont(big);
    m_header->setFont(big);
    top->addWidget(title);
    top->addWidget(m_header);
    top->addStretch();
    m_offline = new QCheckBox(u8("Εκτός Σύνδεσης"), this);
    m_offline->setObjectName(QStringLiteral("Offline_chkbox"));
    // The box only displays a state. Ignoring the mouse and the focus keeps the user from changing
    // it without the greyed look of a disabled box.
    m_offline->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_offline->setFocusPolicy(Qt::NoFocus);
    m_archive = new QCheckBox(u8("Αρχείο"), this);
    m_archive->setObjectName(QStringLiteral("ExistsInArchive_check"));
    m_archive->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_archive->setFocusPolicy(Qt::NoFocus);
    m_archive->hide();
    top->addWidget(m_archive);
    top->addWidget(m_offline);
    layout->addLayout(top);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel2"));
    auto *g = new QGridLayout(m_panel);
    g->setContentsMargins(0, 0, 0, 0);
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(m_panel);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto combo = [this](const char *name) {
        auto *c = new QComboBox(m_panel);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    // Puts a small lookup button beside an edit. The button takes no focus, so Tab goes from field
    // to field; it is returned with the layout because the connections are made further down.
    auto withButton = [this](QLineEdit *e, const char *button) {
        auto *box = new QHBoxLayout;
        box->setSpacing(2);
        box->addWidget(e);
        auto *b = new QToolButton(m_panel);
        b->setObjectName(QString::fromLatin1(button));
        b->setText(QStringLiteral("…"));
        b->setFocusPolicy(Qt::NoFocus);
        box->addWidget(b);
        return std::make_pair(box, b);
    };
    auto label = [this](const QString &text) { return new QLabel(text, m_panel); };

    m_code = edit("code_edit");
    m_name = edit("name_edit");
    m_kind = edit("transaction");
    m_kindLabel = readOnlyEdit("transaction_lbl", m_panel);
    m_kindLabel->setFrame(false);
    m_number = edit("Voucher_Number");
    m_related = edit("sxetiko_voucher");
    m_info = edit("info");
    m_date = new DateBox(m_panel);
    m_date->setObjectName(QStringLiteral("date_edit"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("d/M/yyyy"));
    m_date->setDate(QDate::currentDate());
    m_time = readOnlyEdit("time", m_panel);
    m_time->setEnabled(false);
    m_storage = combo("shopstorage");
    m_salesman = combo("salesman_id");
    m_bankAccount = combo("LogariasmosBank");
    m_bank = combo("Bank");
    m_card = combo("BankCreditCard");
    m_cardNumber = edit("BankCreditCardNumber");
    m_net = edit("net");
    m_vat = edit("vat");
    m_sum = edit("sum");
    // The total is not typed: recomputeSum derives it from the net and VAT boxes.
    m_sum->setEnabled(false);
    for (QLineEdit *e : {m_net, m_vat, m_sum})
        e->setAlignment(Qt::AlignRight);

    auto [codeBox, codeBtn] = withButton(m_code, "code_btn");
    auto [nameBox, nameBtn] = withButton(m_name, "name_btn");
    auto [kindBox, kindBtn] = withButton(m_kind, "transaction_btn");
    auto [relatedBox, relatedBtn] = withButton(m_related, "sxetiko_voucher_btn");
    int r = 0;
    g->addWidget(label(u8("Κωδικός")), r, 0);
    g->addLayout(codeBox, r, 1);
    g->addWidget(label(u8("Ονοματεπώνυμο")), r, 2);
    g->addLayout(nameBox, r, 3, 1, 3);
    ++r;
    g->addWidget(label(u8("Κίνηση")), r, 0);
    g->addLayout(kindBox, r, 1);
    g->addWidget(m_kindLabel, r, 2, 1, 4);
    ++r;
    g->addWidget(label(u8("Αριθμός")), r, 0);
    g->addWidget(m_number, r, 1);
    g->addWidget(label(u8("Σχετικό Παραστατικό")), r, 2);
    g->addLayout(relatedBox, r, 3);
    ++r;
    g->addWidget(label(u8("Ημερομηνία")), r, 0);
    g->addWidget(m_date, r, 1);
    g->addWidget(label(u8("Ώρα")), r, 2);
    g->addWidget(m_time, r, 3);
    ++r;
    g->addWidget(label(u8("Αποθηκευτικός Χώρος")), r, 0);
    g->addWidget(m_storage, r, 1);
    g->addWidget(label(u8("Πωλητής")), r, 2);
    g->addWidget(m_salesman, r, 3);
    ++r;
    g->addWidget(label(u8("Λογαριασμός Τράπεζας")), r, 0);
    g->addWidget(m_bankAccount, r, 1);
    g->addWidget(label(u8("Τράπεζα")), r, 2);
    g->addWidget(m_bank, r, 3);
    ++r;
    g->addWidget(label(u8("Τύπος Κάρτας")), r, 0);
    g->addWidget(m_card, r, 1);
    g->addWidget(label(u8("Στοιχεία Κάρτας")), r, 2);
    g->addWidget(m_cardNumber, r, 3);
    ++r;
    g->addWidget(label(u8("Καθαρή Αξία")), r, 0);
    g->addWidget(m_net, r, 1);
    g->addWidget(label(u8("Αξία ΦΠΑ")), r, 2);
    g->addWidget(m_vat, r, 3);
    ++r;
    g->addWidget(label(u8("Συνολική Αξία")), r, 0);
    g->addWidget(m_sum, r, 1);
    ++r;
    g->addWidget(label(u8("Σημειώσεις")), r, 0);
    g->addWidget(m_info, r, 1, 1, 5);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    layout->addWidget(m_panel);

    auto *stats = new QGroupBox(u8("Στοιχεία Συναλλασσομένου"), this);
    stats->setObjectName(QStringLiteral("StatisticsPanel"));
    auto *sg = new QGridLayout(stats);
    m_balance = readOnlyEdit("customer_balance", stats);
    m_expired = readOnlyEdit("customer_expiredBills", stats);
    m_pending = readOnlyEdit("customer_ekkremhBills", stats);
    m_turnover = readOnlyEdit("customer_sumTziros", stats);
    const QList<QPair<QString, QLineEdit *>> figures{{u8("Υπόλοιπο"), m_balance}, {u8("Ληξιπρόθεσμες Αξίες"), m_expired},
                                                      {u8("Αξίες σε Εκκρεμότητα"), m_pending}, {u8("Τζίρος"), m_turnover}};
    // Lays the figures out two to a row, each as a label and a box. For i = 3 the row is 3 / 2 =
    // 1, the label is in column 2 and the box in column 3.
    for (int i = 0; i < figures.size(); ++i) {
        sg->addWidget(new QLabel(figures.at(i).first, stats), i / 2, (i % 2) * 2);
        figures.at(i).second->setAlignment(Qt::AlignRight);
        sg->addWidget(figures.at(i).second, i / 2, (i % 2) * 2 + 1);
    }
    layout->addWidget(stats);

    auto *buttons = new QHBoxLayout;
    m_links = new QPushButton(u8("Παραστατικά"), this);
    m_links->setObjectName(QStringLiteral("Vouchers2Pay_btn"));
    m_store = new QPushButton(u8("Καταχώρηση"), this);
    m_store->setObjectName(QStringLiteral("store"));
    m_close = new QPushButton(u8("Κλείσιμο"), this);
    m_close->setObjectName(QStringLiteral("close_btn"));
    buttons->addWidget(m_links);
    buttons->addStretch();
    buttons->addWidget(m_store);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(m_store, &QPushButton::clicked, this, &TDirectCustomerTransaction_Form::storeClick);
    connect(m_close, &QPushButton::clicked, this, &TDirectCustomerTransaction_Form::close_btnClick);
    connect(m_links, &QPushButton::clicked, this, &TDirectCustomerTransaction_Form::Vouchers2Pay_btnClick);
    connect(relatedBtn, &QToolButton::clicked, this, &TDirectCustomerTransaction_Form::sxetiko_voucherClick);
    // The first argument picks the name box over the code box, the second tells Return from the
    // button; partyLookup treats a cancelled lookup differently for each.
    connect(codeBtn, &QToolButton::clicked, this, [this] { partyLookup(false, false); });
    connect(nameBtn, &QToolButton::clicked, this, [this] { partyLookup(true, false); });
    connect(m_code, &QLineEdit::returnPressed, this, [this] { partyLookup(false, true); });
    connect(m_name, &QLineEdit::returnPressed, this, [this] { partyLookup(true, true); });
    // The button passes a star instead of the typed text, while Return searches for what was typed
    // and, if a kind was taken, goes on to the number.
    connect(kindBtn, &QToolButton::clicked, this, [this] { TransactionLookup(QStringLiteral("*")); });
    connect(m_kind, &QLineEdit::returnPressed, this, [this] {
        if (TransactionLookup(m_kind->text()))
            m_number->setFocus();
    });
    connect(m_net, &QLineEdit::textChanged, this, &TDirectCustomerTransaction_Form::recomputeSum);
    connect(m_vat, &QLineEdit::textChanged, this, &TDirectCustomerTransaction_Form::recomputeSum);
    connect(m_storage, &QComboBox::currentIndexChanged, this, [this] {
        // A new movement is numbered again for the new shop; a stored one keeps its number.
        const bool viewing = m_store->isHidden() || m_store->property("kovira_hidden").toBool();
        // Without a chosen kind there is nothing to number, which also keeps the first fill of the
        // storage box quiet.
        if (!m_editing && !viewing && m_kindId > 0)
            TransactionNumber();
    });
    connect(m_bank, &QComboBox::currentIndexChanged, this, &TDirectCustomerTransaction_Form::loadCards);
    // m_code, m_name and m_kind are left out on purpose: the filter swallows Return, and their
    // returnPressed lookups would never start.
    for (QWidget *w : std::initializer_list<QWidget *>{m_date, m_number, m_related, m_info, m_net, m_vat, m_storage, m_salesman, m_bankAccount})
        w->installEventFilter(this);
}

void TDirectCustomerTransaction_Form::loadLists()
{
    const qint64 c = m_session.Company_ID;
    fill(m_salesman, lists::salesmen(m_db, c));
    fill(m_bank, lists::banks(m_db, c));
    fill(m_storage, lists::storages(m_db, c));
    fill(m_bankAccount, lists::bankAccounts(m_db, c));
    loadCards();
}

// Offers the cards of the selected bank, or just the blank entry when no bank is chosen. Runs on
// each change of bank; a selected card survives only if the new list has it.
void TDirectCustomerTransaction_Form::loadCards()
{
    const qint64 bank = idOf(m_bank);
    fill(m_card, bank > 0 ? lists::bankCreditCards(m_db, m_session.Company_ID, bank) : lists::Items{});
}

// Any type other than 2 becomes 1, so the rest of the form can rely on m_type being one of the
// two. It should be set before a party is loaded, because parties are read by id and type.
void TDirectCustomerTransaction_Form::setCustomerType(int type)
{
    m_type = type == 2 ? 2 : 1;
    m_header->setText(m_type == 2 ? u8("Προμηθευτή") : u8("Πελάτη"));
}

void TDirectCustomerTransaction_Form::setTempCustomer(int id)
{
    // Kept even if the party is not found below, since Vouchers2Pay_btnClick passes this id on.
    m_tempCustomer = id;
    // The stored movement's party: its figures and its id for the store of an edit.
    const QVariantMap p = m_model.party(id, m_type);
    if (!p.isEmpty()) {
        m_party = p;
        SetCustomersValues();
    }
}

// Unlike setTempCustomer, this replaces m_party even when the id is not found; it then returns
// false and leaves the boxes as they are.
bool TDirectCustomerTransaction_Form::loadCustomer(int id)
{
    m_party = m_model.party(id, m_type);
    if (m_party.isEmpty())
        return false;
    SetCustomersValues();
    return true;
}

void TDirectCustomerTransaction_Form::SetCustomersValues()
{
    // The map's keys are in lower case, so the column names are lowered before the lookup; a name
    // missing from the map gives an invalid value, shown as empty text or counted as 0.
    auto v = [this](const char *c) { return m_party.value(QString::fromLatin1(c).toLower()); };
    m_code->setText(v("Customer_code").toString());
    m_name->setText(v("Customer_lastname").toString() + u' ' + v("Customer_Firstname").toString());
    // The party's own salesman is preselected. If it has none, or one that is not in the list, the
    // current selection stays.
    if (!v("customer_salesman_id").isNull() && v("customer_salesman_id").toLongLong() > 0) {
        const int at = m_salesman->findData(v("customer_salesman_id").toLongLong());
        if (at >= 0)
            m_salesman->setCurrentIndex(at);
    }
    const bool archived = v("Customer_ExistsInArchive").toInt() != 0;
    m_archive->setVisible(archived);
    m_archive->setChecked(archived);
    m_balance->setText(DirectMovement::amountText(Money::fromVariant(v("Customer_balance"))));
    m_expired->setText(DirectMovement::amountText(Money::fromVariant(v("customer_expiredBills"))));
    m_pending->setText(DirectMovement::amountText(Money::fromVariant(v("customer_ekkremhBills"))));
    m_turnover->setText(DirectMovement::amountText(Money::fromVariant(v("customer_sumTziros"))));
}

// Finds a party from the text of one of the two boxes. With the button, a cancelled lookup keeps
// the party and selects the text for retyping. With Return, a party found through the code box
// sends the focus to the date, while through the name box the focus stays.
void TDirectCustomerTransaction_Form::partyLookup(bool byName, bool byEnter)
{
    QLineEdit *box = byName ? m_name : m_code;
    const int id = services.party(m_type, box->text());
    if (!byEnter) {
        if (id <= 0) {
            box->selectAll();
            return;
        }
        loadCustomer(id);
        return;
    }
    // Enter reloads the party with what the lookup returned, even nothing.
    m_party = m_model.party(id, m_type);
    if (m_party.isEmpty())
        return;
    SetCustomersValues();
    if (!byName)
        m_date->setFocus();
}

// Takes over a kind only when it was both chosen and read; otherwise the earlier kind and number
// stay and the result is false. A new kind gets a new number at once, because the number depends
// on it.
bool TDirectCustomerTransaction_Form::TransactionLookup(const QString &search)
{
    const int id = services.kind(m_type, search);
    if (id <= 0)
        return false;
    const QVariantMap k = m_model.kind(id, m_type);
    if (k.isEmpty())
        return false;
    m_kindId = id;
    m_kind->setText(k.value(QStringLiteral("transaction_code")).toString());
    m_kindLabel->setText(k.value(QStringLiteral("transaction_description")).toString());
    TransactionNumber();
    return true;
}

// Proposes a number for the chosen kind and storage, replacing whatever is in the number box. Both
// are needed.
void TDirectCustomerTransaction_Form::TransactionNumber()
{
    if (idOf(m_storage) <= 0) {
        // The message about the missing storage waits until a party code is filled in, so choosing
        // a kind on a blank form raises no message.
        if (!m_code->text().trimmed().isEmpty())
            services.tell(DirectMovement::noStorageMessage());
        return;
    }
    if (m_kindId <= 0)
        return;
    // The proposal is remembered apart from the box, and input passes both on, so the model can
    // tell a typed number from the proposed one.
    m_proposed = m_model.proposeNumber(m_kindId, idOf(m_storage));
    m_number->setText(m_proposed);
}

void TDirectCustomerTransaction_Form::recomputeSum() { m_sum->setText(DirectMovement::amountText(DirectMovement::sum(m_net->text(), m_vat->text()))); }

// Gathers the form into one value for check and store. The amounts go over as typed text, and the
// displayed total is not included.
MovementInput TDirectCustomerTransaction_Form::input() const
{
    MovementInput in;
    in.customerType = m_type;
    in.partyId = partyId();
    in.kindId = m_kindId;
    in.kindCode = m_kind->text();
    in.storageId = idOf(m_storage);
    in.salesmanId = idOf(m_salesman);
    in.number = m_number->text();
    in.proposedNumber = m_proposed;
    in.relatedText = m_related->text();
    in.info = m_info->text();
    in.date = m_date->date();
    in.net = m_net->text();
    in.vat = m_vat->text();
    in.bankAccountId = idOf(m_bankAccount);
    in.bankId = idOf(m_bank);
    in.cardId = idOf(m_card);
    in.cardNumber = m_cardNumber->text();
    // 0 stands for a new movement; while editing, it is the id of the stored movement.
    in.editedId = m_editing ? m_tran2Delete : 0;
    return in;
}

void TDirectCustomerTransaction_Form::storeClick()
{
    if (m_store->isHidden())
        return; // a view never stores
    // Checks, printing and linking can open dialogs that keep handling events, so the button is
    // disabled to stop a second click from storing the movement twice.
    m_store->setEnabled(false);
    // Enables the button again on whichever path the function is left, early returns and
    // exceptions included. After close the button still exists at this point, because Qt deletes a
    // WA_DeleteOnClose widget later, from the event loop.
    struct Enable {
        QPushButton *b;
        ~Enable() { b->setEnabled(true); }
    } enable{m_store};
    recomputeSum();
    const MovementInput in = input();
    // check reports its own findings through the two functions it is given, so here it is enough
    // to stop at any step other than None.
    if (m_model.check(in, {services.tell, services.dateLock}) != parties::MovementStep::None)
        return;
    const MovementOutcome out = m_model.store(in);
    if (!out.ok) {
        services.tell(out.message);
        return;
    }
    // A store can succeed and still return id 0. Printing and linking need an id, so both are
    // skipped and the user is told why.
    if (out.id == 0) {
        services.tell(u8("Η κίνηση καταχωρήθηκε χωρίς εγγραφή στην καρτέλα του συναλλασσομένου: δεν εκτυπώνεται και δεν συνδέεται με παραστατικά."));
    } else {
        if (out.print)
            services.print(int(out.id));
        if (out.settles)
            services.links(partyId(), m_type, out.id, false);
    }
    // Comes before close because the fresh form takes its type, window title and parent from this
    // one.
    if (m_model.stayOpen(m_type))
        openFresh();
    close();
}

// Opens an empty form for the next movement of the same type. The party, the kind and the amounts
// are not carried over.
void TDirectCustomerTransaction_Form::openFresh()
{
    auto *form = new TDirectCustomerTransaction_Form(m_db, m_session, parentWidget());
    form->services = services;
    form->setCustomerType(m_type);
    form->setWindowTitle(m_type == 2 ? u8(" Δημιουργία Κίνησης Προμηθευτή") : u8(" Δημιουργία Κίνησης Πελάτη"));
    form->m_date->setDate(QDate::currentDate());
    // Preselects the session's storage for vouchers; if the list does not have it, the selection
    // stays as loadLists left it.
    const int at = form->m_storage->findData(qint64(m_session.ShopStorageForVouchers));
    if (at >= 0)
        form->m_storage->setCurrentIndex(at);
    // A movement not yet stored has no links to show.
    form->m_links->hide();
    // The session's locks keep the user from changing the date and the storage; the values set
    // above remain.
    if (m_session.TransactionLockDate)
        form->m_date->setReadOnly(true);
    if (m_session.TransactionLockStorage)
        form->m_storage->setEnabled(false);
    FormWindows::showInArea(form, this);
}

void TDirectCustomerTransaction_Form::close_btnClick() { close(); }

// Shows the links of the stored movement, not of what is now in the boxes, and read-only.
void TDirectCustomerTransaction_Form::Vouchers2Pay_btnClick() { services.links(m_tempCustomer, m_tempType, m_tempTransaction, true); }

void TDirectCustomerTransaction_Form::sxetiko_voucherClick()
{
    if (m_code->text().trimmed().isEmpty()) {
        services.tell(u8("Δεν έχετε επιλέξει συναλλασόμενο."));
        return;
    }
    // The list of unpaid documents depends on the party, which is why an empty code box was turned
    // away above.
    const int id = services.unpaidDocument(m_type, partyId());
    if (id <= 0)
        return; // a cancelled lookup changes nothing
    m_sxetiko = id;
    m_related->setText(QString::number(id));
    // On yes, the unpaid amount goes into the net box, and its textChanged signal recomputes the
    // total. The VAT box is not touched.
    if (services.ask(u8("Να αντικατασταθεί η αξία της κίνησης με την ανεξόφλητη αξία του σχετικού παραστατικού ;")))
        m_net->setText(DirectMovement::amountText(m_model.unpaid(id)));
}

void TDirectCustomerTransaction_Form::closeEvent(QCloseEvent *event)
{
    // Refreshes the list this form was opened from, if there is one. storeClick ends in close, so
    // a newly stored movement passes through here too.
    if (auto *sender = qobject_cast<QWidget *>(m_sender))
        FormFrame::RefreshCallingList(sender);
    ModuleForm::closeEvent(event);
}

void TDirectCustomerTransaction_Form::keyPressEvent(QKeyEvent *event)
{
    // Receives the arrow keys that the focused control did not use itself; the controls with the
    // event filter never let a plain arrow get this far.
    if (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) {
        focusNextPrevChild(event->key() == Qt::Key_Down);
        return;
    }
    ModuleForm::keyPressEvent(event);
}

bool TDirectCustomerTransaction_Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextPrevChild(true);
            return true;
        }
        // Up and Down move between the controls, also out of a combo box or a date.
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
            focusNextPrevChild(key == Qt::Key_Down);
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, event);
}

KOVIRA_REGISTER_FORM(TDirectCustomerTransaction_Form);

} // namespace kovira
