/*
 * Shows one cheque at a time and lets the user create, change, store or delete it, and pass it on
 * as a party movement or a reminder. The loaded record lives in m_row; showRow() copies it to the
 * editors with m_filling raised, so that the change signals are not taken for typing. A real
 * change reaches edited(), which moves the card from Browsing to Editing, and setState() sets the
 * commands to suit. Storing gathers the editors and both party sides, calls the procedure and
 * reopens the stored cheque, which brings the card back to Browsing.
 */
#include "finance/ui/Tbills_edit_form.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "finance/ui/MasterCardTop.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/pick/procedures/PickLookups.h"
#include "core/pick/ui/Lookups.h"
#include "parties/procedures/CustomerSearchDecl.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/frame/RightsWidgets.h"
#include "database/DbError.h"
#include "finance/model/ChequeLists.h"
#include "finance/procedures/Cheques.h"
#include "finance/ui/ChequeWidgets.h"
#include "parties/model/DirectMovement.h"
#include "reference/procedures/NumberingDecl.h"
#include "core/ui/frame/FormFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace kovira {

using finance::CardState;
using finance::PartyItem;

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }

// The box may be made with no items: build() does so for all its lists, and loadLists() fills them
// afterwards.
QComboBox *lookup(QWidget *parent, const char *name, const lists::Items &items)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    fillLookup(c, items);
    return c;
}

// A null id, or one that is not in the list, selects the first entry. The id is searched as a
// 64-bit number, the type rowFromEditors() also reads back.
void choose(QComboBox *c, const QVariant &id)
{
    const int i = id.isNull() ? 0 : c->findData(id.toLongLong());
    c->setCurrentIndex(i < 0 ? 0 : i);
}

QVariant chosen(const QComboBox *c) { return c->currentData(); }

// Amounts are written by the same class that parses them in rowFromEditors() and recomputeTotal(),
// so a shown text can be read back.
QString amountText(const QVariant &v) { return parties::DirectMovement::amountText(Money::fromVariant(v)); }
} // namespace

Tbills_edit_form::Tbills_edit_form(QWidget *parent)
    : Tbills_edit_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// The order matters: the services are set before anything can report a message, build() makes the
// boxes that loadLists() fills, and loadRights() comes before SetEnabledProperty(), which combines
// the wanted commands with the rights.
Tbills_edit_form::Tbills_edit_form(Database &db, Session &session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("bills_edit_form"));
    setWindowTitle(u8(" Διαχείριση Αξιογράφων"));
    services.tell = [this](const QString &t) { messageDialog(this, t); };
    services.ask = [this](const QString &t) { return confirmDialog(this, t); };
    // Kind 1 opens the customers' lookup and any other kind the suppliers'. pickSide() does not
    // call this with kind 0. The result is the chosen party's id; zero or less counts as no
    // choice.
    services.pickParty = [this](int kind, const QString &text) {
        MainLookups l(m_db, m_session);
        return kind == 1 ? l.CustomersDialog(text) : l.SuppliersDialog(text);
    };
    services.pickBill = [this](const QString &text) { return MainLookups(m_db, m_session).BillsDialog(text); };
    build();
    loadLists();
    // The same loading is handed over as a callback, so the lists can be read again later without
    // building the window anew.
    FormFrame::rereadLookups(this, [this] { loadLists(); });
    loadRights();
    SetEnabledProperty(true, false, false, false);
}

void Tbills_edit_form::tell(const QString &text) const
{
    if (services.tell)
        services.tell(text);
}

// Without a service to ask with, the answer counts as No, so nothing is deleted unasked.
bool Tbills_edit_form::ask(const QString &text) const { return services.ask && services.ask(text); }

// Makes the widgets and their connections without reading the database. The object names are fixed
// handles by which widgets are found from outside, as CustomerUpdate_btnClick() does with another
// window, so a renamed one is no longer found.
void Tbills_edit_form::build()
{
    auto *root = new QVBoxLayout(this);
    const MasterCardTop top = addMasterCardTop(this, root, {QStringLiteral("copybill"), u8("Αντιγραφή")});
    m_addNewBar = top.addNew;
    m_deleteBar = top.remove;
    m_refreshBar = top.refresh;
    m_storeBar = top.store;
    m_copy = top.extra;
    m_search = top.search;
    QAction *closeBar = top.close;
    m_codeLbl = top.code;
    m_titleLbl = top.title;

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("cxPageControl1"));
    root->addWidget(m_pages, 1);

    // ---- Γενικά
    auto *general = new QWidget(m_pages);
    auto *gl = new QVBoxLayout(general);
    auto *box = new QGroupBox(u8(" Στοιχεία Αξιογράφου"), general);
    auto *grid = new QGridLayout(box);
    gl->addWidget(box);
    int row = 0;
    auto label = [&](const char *name, const char *text) {
        auto *l = new QLabel(u8(text), box);
        if (name)
            l->setObjectName(QLatin1String(name));
        return l;
    };
    m_code = new QLineEdit(box);
    m_code->setObjectName(QStringLiteral("code"));
    QAction *ellipsis = m_code->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    connect(ellipsis, &QAction::triggered, this, &Tbills_edit_form::proposeCode);
    m_codeLabel = label("Label34", "Κωδικός :");
    grid->addWidget(m_codeLabel, row, 0);
    grid->addWidget(m_code, row, 1);
    m_typeLabel = label("Label4", "Είδος :");
    grid->addWidget(m_typeLabel, row, 2);
    m_type = lookup(box, "billtype", {});
    grid->addWidget(m_type, row++, 3);
    grid->addWidget(label(nullptr, "Αριθμός :"), row, 0);
    m_number = new QLineEdit(box);
    m_number->setObjectName(QStringLiteral("number"));
    grid->addWidget(m_number, row, 1);
    m_stateLabel = label("Label23", "Κατάσταση :");
    grid->addWidget(m_stateLabel, row, 2);
    m_billState = lookup(box, "billstate", {});
    grid->addWidget(m_billState, row++, 3);
    grid->addWidget(label(nullptr, "Γκρουπ Υποκ/μάτων :"), row, 0);
    m_shopGroup = lookup(box, "shopgroup_lkp", {});
    grid->addWidget(m_shopGroup, row++, 1, 1, 3);
    // Builds one party row and its connections. The handlers keep a reference to the Side, so it
    // has to be a member of the window, as m_issuer and m_taker are, and not a local that ends
    // with build().
    auto sideRow = [&](Side &side, const char *caption, const char *kind, const char *code, const char *name) {
        grid->addWidget(label(nullptr, caption), row, 0);
        side.kind = new QComboBox(box);
        side.kind->setObjectName(QLatin1String(kind));
        side.kind->addItems(finance::cheque::partyItems());
        // Starts with no kind chosen, since adding items would leave the first one selected. It is
        // done before the signal is connected below, so kindChanged() does not run during the
        // build.
        side.kind->setCurrentIndex(-1);
        grid->addWidget(side.kind, row, 1);
        side.code = new QLineEdit(box);
        side.code->setObjectName(QLatin1String(code));
        side.code->setPlaceholderText(u8("Κωδικός"));
        side.name = new QLineEdit(box);
        side.name->setObjectName(QLatin1String(name));
        side.name->setPlaceholderText(u8("Επωνυμία"));
        grid->addWidget(side.code, row, 2);
        grid->addWidget(side.name, row++, 3);
        for (QLineEdit *e : {side.code, side.name}) {
            QAction *a = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
            const bool byName = e == side.name;
            connect(a, &QAction::triggered, this, [this, &side, byName] { pickSide(side, byName, false); });
            // Enter and the icon share one method; the last argument tells them apart, because
            // Enter is ignored until a kind has been chosen.
            connect(e, &QLineEdit::returnPressed, this, [this, &side, byName] { pickSide(side, byName, true); });
            connect(e, &QLineEdit::textEdited, this, &Tbills_edit_form::edited);
        }
        connect(side.kind, &QComboBox::currentIndexChanged, this, [this, &side] { kindChanged(side); });
    };
    sideRow(m_issuer, "Εκδόθηκε από :", "issuedby", "code_issuedBy", "name_issuedBy");
    sideRow(m_taker, "Ελήφθη από :", "takenby", "code_takenBy", "name_takenBy");
    grid->addWidget(label(nullptr, "Βρίσκεται εις :"), row, 0);
    m_whereIs = lookup(box, "Bill_WhereIS_combo", {});
    grid->addWidget(m_whereIs, row, 1);
    grid->addWidget(label(nullptr, "Τράπεζα"), row, 2);
    m_bank = lookup(box, "bank_id", {});
    grid->addWidget(m_bank, row++, 3);
    grid->addWidget(label(nullptr, "Τραπεζικός Λογ. :"), row, 0);
    m_account = lookup(box, "cxDBLookupComboBox1", {});
    grid->addWidget(m_account, row++, 1, 1, 3);
    auto *dates = new QGroupBox(u8(" Ημερομηνίες "), general);
    auto *dl = new QFormLayout(dates);
    m_issue = criteria::dateEdit(dates, QStringLiteral("issueDate"));
    m_expiry = criteria::dateEdit(dates, QStringLiteral("cxDBDateEdit1"));
    m_payment = criteria::dateEdit(dates, QStringLiteral("cxDBDateEdit2"));
    dl->addRow(u8("Έκδοσης :"), m_issue);
    dl->addRow(u8("Λήξης :"), m_expiry);
    dl->addRow(u8("Εξόφλησης :"), m_payment);
    gl->addWidget(dates);
    gl->addStretch();
    m_pages->addTab(general, u8("Γενικά"));

    // ---- Οικονομικά
    auto *money = new QWidget(m_pages);
    auto *ml = new QVBoxLayout(money);
    auto *amounts = new QGroupBox(u8(" Οικονομικά Στοιχεία "), money);
    auto *al = new QFormLayout(amounts);
    auto amount = [&](const char *name) {
        auto *e = new QLineEdit(amounts);
        e->setObjectName(QLatin1String(name));
        e->setAlignment(Qt::AlignRight);
        e->setText(amountText(QVariant()));
        return e;
    };
    m_value = amount("Value");
    m_interest = amount("Interest");
    m_sum = amount("Sum");
    al->addRow(u8("Πόσο :"), m_value);
    al->addRow(u8("Τόκος (%) :"), m_interest);
    al->addRow(u8("Σύνολο :"), m_sum);
    ml->addWidget(amounts);
    auto *notes = new QGroupBox(u8(" Παρατηρήσεις "), money);
    auto *nl = new QVBoxLayout(notes);
    m_info = new QPlainTextEdit(notes);
    m_info->setObjectName(QStringLiteral("info"));
    nl->addWidget(m_info);
    ml->addWidget(notes, 1);
    auto *actions = new QHBoxLayout;
    m_customerUpdate = namedButton(money, QStringLiteral("CustomerUpdate_btn"), u8("Κίνηση σε Πελ\\Προμ."));
    m_reminder = namedButton(money, QStringLiteral("Reminer_btn"), u8("Υπενθύμισε μου"));
    actions->addWidget(m_customerUpdate);
    actions->addWidget(m_reminder);
    actions->addStretch();
    ml->addLayout(actions);
    m_pages->addTab(money, u8("Οικονομικά"));

    auto *buttons = new ButtonBar(this);
    m_addNew = buttons->add(QStringLiteral("add_new"), u8("Νέα Καταχώρηση"));
    m_delete = buttons->add(QStringLiteral("delete_btn"), u8("Διαγραφή"));
    m_delete->setToolTip(u8("Διαγραφή επιλεγμένου Αξιογράφου"));
    m_refresh = buttons->add(QStringLiteral("refresh_btn"), u8("Ανανέωση"));
    m_store = buttons->add(QStringLiteral("store_btn"), u8("Αποθήκευση"));
    root->addLayout(buttons);
    // The close button is looked up by name and may be absent; the toolbar's close is connected to
    // it just when it is found.
    m_close = findChild<QPushButton *>(QStringLiteral("close_btn"));

    connect(m_addNew, &QPushButton::clicked, this, &Tbills_edit_form::add_newClick);
    connect(m_delete, &QPushButton::clicked, this, &Tbills_edit_form::delete_btnClick);
    connect(m_refresh, &QPushButton::clicked, this, &Tbills_edit_form::refresh_btnClick);
    connect(m_store, &QPushButton::clicked, this, &Tbills_edit_form::store_btnClick);
    // The toolbar commands click the buttons instead of calling the slots. A disabled button
    // ignores click(), so what a command may do is decided in one place.
    connect(m_addNewBar, &QAction::triggered, m_addNew, &QPushButton::click);
    connect(m_deleteBar, &QAction::triggered, m_delete, &QPushButton::click);
    connect(m_refreshBar, &QAction::triggered, m_refresh, &QPushButton::click);
    connect(m_storeBar, &QAction::triggered, m_store, &QPushButton::click);
    if (m_close)
        connect(closeBar, &QAction::triggered, m_close, &QPushButton::click);
    connect(m_customerUpdate, &QPushButton::clicked, this, &Tbills_edit_form::CustomerUpdate_btnClick);
    connect(m_search, &QLineEdit::returnPressed, this, &Tbills_edit_form::searchEntered);
    // The reminder window comes with its own work; until it is registered its command
    // stays visible and disabled. The copies open on a stored cheque.
    m_reminder->setEnabled(FormRegistry::global().has(QStringLiteral("TRemindersAppointments_form")));
    connect(m_reminder, &QPushButton::clicked, this, &Tbills_edit_form::reminderClick);
    m_copy->setEnabled(false);
    connect(m_copy, &QAction::triggered, this, [this] {
        // A new cheque has no stored record to copy, so this leaves at once. The caption joins the
        // two heading labels, for example "[A12] 5501", and is trimmed in case the number is
        // empty.
        if (billId() <= 0 || m_state == CardState::New)
            return;
        if (docs::SharedOpeners *o = docs::SharedOpeners::instance())
            o->CopyBill(int(billId()), (m_codeLbl->text() + QLatin1Char(' ') + m_titleLbl->text()).trimmed());
    });

    // textEdited fires for typing and not for setText(), so these fields stay quiet when filled by
    // code. The notes, boxes and dates below use signals that fire in both cases and depend on
    // m_filling to tell filling from editing.
    for (QLineEdit *e : {m_code, m_number})
        connect(e, &QLineEdit::textEdited, this, &Tbills_edit_form::edited);
    connect(m_info, &QPlainTextEdit::textChanged, this, &Tbills_edit_form::edited);
    for (QComboBox *c : {m_type, m_billState, m_shopGroup, m_whereIs, m_bank, m_account})
        connect(c, &QComboBox::currentIndexChanged, this, &Tbills_edit_form::edited);
    for (QDateEdit *d : {m_issue, m_expiry, m_payment})
        connect(d, &QDateEdit::dateChanged, this, &Tbills_edit_form::edited);
    // The total follows the amount and the interest once the editing of either is finished. It can
    // also be typed by hand, and then stands until the next recomputation.
    connect(m_value, &QLineEdit::editingFinished, this, [this] { recomputeTotal(true); });
    connect(m_interest, &QLineEdit::editingFinished, this, [this] { recomputeTotal(false); });
    connect(m_sum, &QLineEdit::textEdited, this, &Tbills_edit_form::edited);
    // Has to come after all the editors are made, because findChildren() sees just those that
    // exist now; an editor added later would not get the key handling of eventFilter().
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QDateEdit *>(w))
            w->installEventFilter(this);
}

// One call reads all six lists for the session's company, so they come from the same reading.
void Tbills_edit_form::loadLists()
{
    const finance::ChequeLists l = finance::chequeLists(m_db, m_session.Company_ID);
    fillLookup(m_type, l.types);
    fillLookup(m_billState, l.states);
    fillLookup(m_whereIs, l.locations);
    fillLookup(m_bank, l.banks);
    fillLookup(m_account, l.accounts);
    fillLookup(m_shopGroup, l.shopGroups);
}

// On a database error the message is shown and the window stays open with whatever had been
// applied before the error.
void Tbills_edit_form::loadRights()
{
    try {
        m_rights.apply(LoadFormRights(m_db, m_session.User_ID, finance::chequeRightsForm()));
        applyPageRights(m_rights, m_pages);
        const auto p = DataModule::instance() ? DataModule::instance()->GetParameter(QStringLiteral("UseOnlyGeneratedCodes"))
                                              : DataModule::ParameterValues{};
        // Just the value "1" turns the setting on. The code can then not be typed and comes from a
        // proposal; with no DataModule the value is empty and typing stays possible.
        m_onlyGenerated = p.value1.toString() == QLatin1String("1");
        m_code->setReadOnly(m_onlyGenerated);
    } catch (const DbError &e) {
        tell(e.message());
    }
}

void Tbills_edit_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    // The zero timer puts the focus on the search box once the pending show events are done, so
    // they do not take it away again. Tying it to m_search drops the call if the box is destroyed
    // first.
    QTimer::singleShot(0, m_search, [this] { m_search->setFocus(); });
}

// Lets the card be walked through with the keyboard. Up and Down move between fields except in
// boxes, where they change the choice. Enter moves on from the boxes, the code and the number;
// elsewhere it passes through, because the search box and the party fields act on returnPressed.
// Returning true keeps the key from the widget itself.
bool Tbills_edit_form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Down && !qobject_cast<QComboBox *>(watched)) {
            focusNextChild();
            return true;
        }
        if (k->key() == Qt::Key_Up && !qobject_cast<QComboBox *>(watched)) {
            focusPreviousChild();
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (qobject_cast<QComboBox *>(watched) || watched == m_code || watched == m_number)) {
            focusNextChild();
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, event);
}

// The arguments are what the card's state would allow; enabledCommands() narrows them by the
// user's rights and the offline flag. Each answer goes to a button and its toolbar twin together,
// and m_commands keeps it for setState() to consult.
void Tbills_edit_form::SetEnabledProperty(bool n, bool d, bool r, bool s)
{
    m_commands = finance::enabledCommands(n, d, r, s, m_rights, m_session.Offline);
    m_addNew->setEnabled(m_commands.addNew);
    m_addNewBar->setEnabled(m_commands.addNew);
    m_delete->setEnabled(m_commands.remove);
    m_deleteBar->setEnabled(m_commands.remove);
    m_store->setEnabled(m_commands.store);
    m_storeBar->setEnabled(m_commands.store);
    m_refresh->setEnabled(m_commands.refresh);
    m_refreshBar->setEnabled(m_commands.refresh);
}

// The single place where the state changes, so captions, emphasis and commands agree with it. It
// does not touch the editors or m_row; callers do that themselves.
void Tbills_edit_form::setState(CardState state)
{
    m_state = state;
    const bool open = state != CardState::Empty;
    m_copy->setEnabled(open && state != CardState::New && FormRegistry::global().has(QStringLiteral("TCopyBills_Form")));
    // In these two states the delete button gives up the changes, as delete_btnClick() does, so
    // its caption and hint say cancel.
    if (state == CardState::Editing || state == CardState::New) {
        m_delete->setText(u8("Ακύρωση"));
        m_delete->setToolTip(state == CardState::New ? u8("Ακύρωση νέου Αξιογράφου") : u8("Ακύρωση αλλαγών Αξιογράφου"));
    } else {
        m_delete->setText(u8("Διαγραφή"));
        m_delete->setToolTip(u8("Διαγραφή επιλεγμένου Αξιογράφου"));
    }
    // Code, type and state are shown in bold while a new cheque is being entered and return to
    // normal weight in any other state.
    for (QLabel *l : {m_codeLabel, m_typeLabel, m_stateLabel}) {
        QFont f = l->font();
        f.setBold(state == CardState::New);
        l->setFont(f);
    }
    if (state == CardState::Empty)
        SetEnabledProperty(true, false, false, false);
    else if (state == CardState::New)
        SetEnabledProperty(false, false, false, true);
    else if (state == CardState::Browsing)
        SetEnabledProperty(true, true, true, true);
    // Editing keeps the commands as they were.
    if (state == CardState::Editing && m_commands.remove == false)
        m_delete->setEnabled(true);
    // A new cheque has no record to delete, so the call above asks for no delete command; the
    // button now means cancel and is enabled directly, without regard to the delete right.
    if (state == CardState::New)
        m_delete->setEnabled(true);
}

// The common end of all change signals. It has an effect just in Browsing: a new cheque stays New,
// an empty card stays Empty, and further changes in Editing alter nothing.
void Tbills_edit_form::edited()
{
    if (m_filling)
        return;
    if (m_state == CardState::Browsing)
        setState(CardState::Editing);
}

// Also serves to clear the card: with an empty m_row every value is null, which gives empty texts,
// the first entry of each box and the no-date mark. The kind boxes of the two parties are left to
// the callers.
void Tbills_edit_form::showRow()
{
    m_filling = true;
    auto v = [this](const char *c) { return m_row.value(QLatin1String(c)); };
    m_code->setText(v("bill_code").toString());
    m_number->setText(v("bill_number").toString());
    choose(m_type, v("bill_billtype_id"));
    choose(m_billState, v("bill_billstate_id"));
    choose(m_shopGroup, v("bill_ShopGroup_id"));
    choose(m_whereIs, v("bill_billwhereis_id"));
    choose(m_bank, v("bill_bank_id"));
    choose(m_account, v("bill_CompanyAccount_id"));
    // A date editor cannot be empty, so a missing date is shown as the criteria's no-filter date.
    auto day = [](QDateEdit *e, const QVariant &d) { e->setDate(d.toDate().isValid() ? d.toDate() : criteria::noFilterDate()); };
    day(m_issue, v("bill_dateofIssue"));
    day(m_expiry, v("bill_dateOfExpiry"));
    day(m_payment, v("bill_dateofPayment"));
    m_value->setText(amountText(v("bill_value")));
    m_interest->setText(amountText(v("bill_interest")));
    m_sum->setText(amountText(v("bill_sum")));
    m_info->setPlainText(v("bill_info").toString());
    m_issuer.code->setText(v("bill_issuedByCustomer_Code").toString());
    m_issuer.name->setText(v("bill_issuedByCustomer_Lastname").toString());
    m_taker.code->setText(v("bill_TakenByCustomer_Code").toString());
    m_taker.name->setText(v("bill_TakenByCustomer_LastName").toString());
    // The heading is taken from the editors, so it has to follow their filling.
    m_codeLbl->setText(QStringLiteral("[") + m_code->text() + u']');
    m_titleLbl->setText(m_number->text());
    m_filling = false;
}

// The counterpart of showRow() for the cheque's own fields. The parties are not included:
// partySide() gathers them and storeValues() joins the two. An amount that cannot be parsed is
// written as zero.
QVariantMap Tbills_edit_form::rowFromEditors() const
{
    QVariantMap r;
    auto amount = [](const QLineEdit *e) {
        const auto m = parties::DirectMovement::parseAmount(e->text());
        return (m ? *m : Money()).toVariant();
    };
    auto day = [](const QDateEdit *e) {
        const QDate d = criteria::dateOf(e);
        // Empty dates and choices become nulls that still carry their type, so "none" stays
        // distinct from a real date or an id of 0.
        return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
    };
    auto id = [](const QComboBox *c) { return c->currentData().isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(c->currentData().toLongLong()); };
    r.insert(QStringLiteral("bill_code"), m_code->text().trimmed());
    r.insert(QStringLiteral("bill_number"), m_number->text().trimmed());
    r.insert(QStringLiteral("bill_billtype_id"), id(m_type));
    r.insert(QStringLiteral("bill_billstate_id"), id(m_billState));
    r.insert(QStringLiteral("bill_ShopGroup_id"), id(m_shopGroup));
    r.insert(QStringLiteral("bill_billwhereis_id"), id(m_whereIs));
    r.insert(QStringLiteral("bill_bank_id"), id(m_bank));
    r.insert(QStringLiteral("bill_CompanyAccount_id"), id(m_account));
    r.insert(QStringLiteral("bill_dateofIssue"), day(m_issue));
    r.insert(QStringLiteral("bill_dateOfExpiry"), day(m_expiry));
    r.insert(QStringLiteral("bill_dateofPayment"), day(m_payment));
    r.insert(QStringLiteral("bill_value"), amount(m_value));
    r.insert(QStringLiteral("bill_interest"), amount(m_interest));
    r.insert(QStringLiteral("bill_sum"), amount(m_sum));
    r.insert(QStringLiteral("bill_info"), m_info->toPlainText());
    return r;
}

// Takes a snapshot of one side. With no kind chosen the index is -1 and is passed on as such, so
// the code receiving it has to accept that value.
finance::PartySide Tbills_edit_form::partySide(const Side &side) const
{
    finance::PartySide s;
    s.item = PartyItem(side.kind->currentIndex());
    s.rememberedId = side.remembered;
    s.code = side.code->text();
    s.name = side.name->text();
    return s;
}

// Reads the cheque afresh and replaces whatever the editors held, so unsaved changes are lost. A
// database error is told and then treated like a missing cheque: the card is cleared, the state
// becomes Empty and the result is false.
bool Tbills_edit_form::openBill(int Bill_ID)
{
    try {
        const ProcResult r = proc::SelectBill(m_db, {.Company_ID = m_session.Company_ID, .User_ID = m_session.User_ID, .Bill_ID = Bill_ID,
                                                     .Bill_SearchString = QString(), .Search_Type = 0});
        m_row = finance::billRow(r.resultSet());
    } catch (const DbError &e) {
        tell(e.message());
        m_row.clear();
    }
    if (m_row.isEmpty()) {
        setState(CardState::Empty);
        showRow();
        return false;
    }
    showRow();
    setState(CardState::Browsing);
    m_pages->setCurrentIndex(0);
    return true;
}

void Tbills_edit_form::searchEntered()
{
    // A missing service counts as nothing picked. In that case, and when the cheque cannot be
    // opened, the focus returns to the search box for another try.
    const int id = services.pickBill ? services.pickBill(m_search->text()) : 0;
    if (id > 0 && openBill(id)) {
        m_code->setFocus();
        return;
    }
    QTimer::singleShot(0, m_search, [this] { m_search->setFocus(); });
}

// Prepares a new card in m_row, from blank or from the last cheque's values, without writing a
// cheque. An error while reading the proposal or those values is told, and the entry still opens
// with what was obtained.
void Tbills_edit_form::add_newClick()
{
    m_row.clear();
    m_proposed.clear();
    const DataModule *dm = DataModule::instance();
    const qint64 codeId = dm ? dm->GetParameter(QStringLiteral("CodeForNewBill")).value1.toLongLong() : 0;
    try {
        // A numbering id of zero or less means no numbering is set for cheques; the code then
        // starts empty and is not proposed.
        if (codeId > 0) {
            const ProcResult r = proc::Return_Code(m_db, {.User_id = m_session.User_ID, .Code_id = codeId, .Code_BeginWith = QString(), .Type = 0});
            m_proposed = r.output(QStringLiteral("@Code")).toString();
        }
        if (dm && dm->GetParameter(QStringLiteral("LastBillValues")).value1.toString() == QLatin1String("1")) {
            const ProcResult last = proc::SelectBill(m_db, {.Company_ID = m_session.Company_ID, .User_ID = m_session.User_ID, .Bill_ID = -1,
                                                            .Bill_SearchString = QString(), .Search_Type = 2});
            m_row = finance::lastValuesCopy(finance::billRow(last.resultSet()));
        }
    } catch (const DbError &e) {
        tell(e.message());
    }
    // Placed after the copy of the last values, so that the proposal, even an empty one, replaces
    // any code that came with them.
    m_row.insert(QStringLiteral("bill_code"), m_proposed);
    m_filling = true;
    // Clearing a kind runs kindChanged(), which rewrites that side's code and name. This has to
    // happen before showRow(), or the names copied from the last cheque would be wiped.
    for (Side *s : {&m_issuer, &m_taker}) {
        s->kind->setCurrentIndex(-1);
        s->remembered = 0;
    }
    m_filling = false;
    showRow();
    // The ids are taken over after the sides were reset to 0 above; a blank start has no such
    // columns and leaves them at 0.
    m_issuer.remembered = m_row.value(QStringLiteral("bill_issuedByCustomer_id")).toLongLong();
    m_taker.remembered = m_row.value(QStringLiteral("bill_TakenByCustomer_id")).toLongLong();
    // The row is going to be a new cheque, so it must not keep the id of the one it was copied
    // from.
    m_row.remove(QStringLiteral("bill_id"));
    m_pages->setCurrentIndex(0);
    setState(CardState::New);
    m_code->setFocus();
}

// Writes the card when it is New or Editing and does nothing otherwise. Callers find out whether
// it worked by looking at m_state afterwards: success reopens the cheque in Browsing, while a
// refusal or an error leaves the state and the typed values as they were.
void Tbills_edit_form::store_btnClick()
{
    if (m_state != CardState::New && m_state != CardState::Editing)
        return;
    const QVariantMap values = finance::storeValues(rowFromEditors(), partySide(m_issuer), partySide(m_taker));
    const DataModule *dm = DataModule::instance();
    const qint64 codeId = dm ? dm->GetParameter(QStringLiteral("CodeForNewBill")).value1.toLongLong() : 0;
    try {
        // Id 0 stands for a new cheque, while a changed one passes its own id. The proposed code
        // goes along just for a new cheque, beside the code the user may have typed over it.
        const ProcResult r = proc::StoreBill(m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID,
                                                    .Bill_id = m_state == CardState::New ? 0 : int(billId()), .Values = values,
                                                    .Proposed_Code = m_state == CardState::New ? m_proposed : QString(),
                                                    .CodeForNewBill = int(codeId)});
        if (r.returnValue != finance::MasterStored) {
            tell(finance::masterOutcomeText(finance::chequeTable(), r.returnValue));
            return;
        }
        // Reopens by the id the procedure returns, so a new cheque gets its id and the card shows
        // what was really stored.
        openBill(r.output(QStringLiteral("@New_Bill_id")).toInt());
    } catch (const DbError &e) {
        // A broken unique rule is told as a code already taken; other errors keep the database's
        // own message.
        tell(finance::isUniqueViolation(e) ? finance::chequeTable().codeTakenText : e.message());
    }
}

void Tbills_edit_form::reminderClick()
{
    docs::SharedOpeners *o = docs::SharedOpeners::instance();
    if (!o || (o->menuItemShown && !o->menuItemShown(QStringLiteral("RemindersAppointments_btn"))))
        return;
    // The reminder is to rest on stored values, so pending changes are saved first. If the state
    // has not moved, storing was refused and no reminder is opened.
    if (m_state == CardState::New || m_state == CardState::Editing) {
        store_btnClick();
        if (m_state == CardState::New || m_state == CardState::Editing)
            return; // not stored: the refusal was told
    }
    // The window is handled as a plain widget and its methods are called by name at run time. The
    // compiler does not check those names or argument types, so a renamed slot simply stops being
    // called.
    QWidget *form = o->OpenNewReminder(0, 1, m_session.User_ID);
    if (!form)
        return;
    // The party is left for the user to pick.
    QMetaObject::invokeMethod(form, "setStartDate", Q_ARG(QDate, QDate::currentDate()));
    // The reminder starts today and falls due on the cheque's expiry date.
    QMetaObject::invokeMethod(form, "setRemindDate", Q_ARG(QDate, m_expiry->date()));
    QMetaObject::invokeMethod(form, "setTimes", Q_ARG(int, 1));
    QMetaObject::invokeMethod(form, "setInfo", Q_ARG(QString, finance::cheque::reminderText(m_bank->currentText(), m_expiry->date(), m_issuer.name->text(),
                                                                                           m_taker.name->text(), m_value->text())));
    QMetaObject::invokeMethod(form, "focusLastName");
}

// Reads the stored cheque again and drops unsaved changes; without a stored id there is nothing to
// read and the card stays as it is.
void Tbills_edit_form::refresh_btnClick()
{
    const qint64 id = billId();
    if (id > 0)
        openBill(int(id));
}

// One button with four results: a message when nothing is open, dropping a new entry, undoing
// changes, and deleting. Deletion is reached just from Browsing, after the question is answered
// Yes.
void Tbills_edit_form::delete_btnClick()
{
    if (m_state == CardState::Empty) {
        tell(finance::cheque::noChequeText());
        return;
    }
    if (m_state == CardState::New) {
        m_row.clear();
        showRow();
        setState(CardState::Empty);
        return;
    }
    if (m_state == CardState::Editing) {
        // Changes are undone by reading the stored cheque again, which also returns the card to
        // Browsing.
        openBill(int(billId()));
        return;
    }
    if (!ask(finance::cheque::deleteQuestion()))
        return;
    try {
        const ProcResult r = proc::Delete_Bill(m_db, {.User_id = m_session.User_ID, .Bill_id = int(billId())});
        // The value 1 means deleted; any other is turned into the text that explains the refusal,
        // and both sides keep their fields.
        if (r.returnValue == 1) {
            tell(finance::cheque::deletedText());
            m_filling = true;
            // The kind is reset first because kindChanged() sets the texts and the enabled state
            // itself; clearing and enabling afterwards has the last word.
            for (Side *s : {&m_issuer, &m_taker}) {
                s->kind->setCurrentIndex(-1);
                s->code->clear();
                s->name->clear();
                s->code->setEnabled(true);
                s->name->setEnabled(true);
                s->remembered = 0;
            }
            m_filling = false;
        } else {
            tell(finance::cheque::deleteRefusedText(r.returnValue));
        }
    } catch (const DbError &e) {
        tell(e.message());
    }
    // Serves both results: after a deletion the id is no longer found and the card becomes Empty,
    // while after a refusal the cheque is shown again from the database.
    if (!openBill(int(billId())))
        m_row.clear();
}

// partyEdits() decides for the chosen kind whether the code and name can be typed in, how they
// look and what text they start with; whatever stood there is replaced.
void Tbills_edit_form::kindChanged(Side &side)
{
    const finance::PartyEdits e = finance::partyEdits(PartyItem(side.kind->currentIndex()), true);
    // The flag is put back to its earlier value and not simply to false, because add_newClick()
    // and delete_btnClick() change the kind while they are filling themselves.
    const bool wasFilling = m_filling;
    m_filling = true;
    for (QLineEdit *ed : {side.code, side.name}) {
        ed->setReadOnly(e.readOnly);
        ed->setEnabled(e.enabled);
        ed->setText(e.text);
        ed->setBackgroundRole(e.greyed ? QPalette::Window : QPalette::Base);
        ed->setAutoFillBackground(e.greyed);
    }
    m_filling = wasFilling;
    // An index of -1 comes from clearing the side and does not count as a change of the cheque.
    if (side.kind->currentIndex() >= 0)
        edited();
}

void Tbills_edit_form::pickSide(Side &side, bool byName, bool byEnter)
{
    if (byEnter && side.kind->currentIndex() < 0)
        return;
    // Kind 0 is an item with no party list behind it, so there is nothing to look up.
    const int kind = finance::sideKind(PartyItem(side.kind->currentIndex()));
    if (kind == 0 || !services.pickParty)
        return;
    QLineEdit *edit = byName ? side.name : side.code;
    const int id = services.pickParty(kind, side.code->text());
    // Nothing was picked: the fields stay as they are and the text is selected, ready to be typed
    // over.
    if (id <= 0) {
        edit->selectAll();
        return;
    }
    try {
        const auto party = finance::pickedParty(m_db, m_session, id, kind, byEnter ? QString() : edit->text());
        if (!party)
            return;
        // The code, name and remembered id are replaced together, since partySide() passes all
        // three on. setText() does not raise textEdited, so edited() has to be called here.
        side.code->setText(party->code);
        side.name->setText(party->name);
        side.remembered = party->rememberedId;
        edited();
    } catch (const DbError &e) {
        tell(e.message());
    }
}

// Works the total out from both amounts, whichever was changed. An unreadable value counts as
// zero, while an unreadable interest is passed as null, that is, as not given.
void Tbills_edit_form::recomputeTotal(bool valueChanged)
{
    Q_UNUSED(valueChanged)
    if (m_state == CardState::Empty)
        return;
    const auto v = parties::DirectMovement::parseAmount(m_value->text());
    const auto i = parties::DirectMovement::parseAmount(m_interest->text());
    const QString total = amountText(finance::chequeTotal((v ? *v : Money()).toVariant(), i ? (*i).toVariant() : QVariant()).toVariant());
    // Leaving a field with the same total must not turn a card that is merely being viewed into
    // one being edited.
    if (total == m_sum->text())
        return;
    m_sum->setText(total);
    edited();
}

void Tbills_edit_form::proposeCode()
{
    if (m_state == CardState::Empty)
        return;
    try {
        // The first two characters already typed serve as the prefix: from "AB123" the request is
        // for a code that begins with "AB". An empty field asks without a prefix.
        const ProcResult r = proc::Return_Code(m_db, {.User_id = m_session.User_ID, .Code_id = 0, .Code_BeginWith = m_code->text().left(2), .Type = 0});
        const QString code = r.output(QStringLiteral("@Code")).toString();
        tell(code);
        // An empty answer keeps the code that is there. Otherwise the new one replaces it, and
        // edited() is called by hand because setText() does not report typing.
        if (!code.isEmpty()) {
            m_code->setText(code);
            edited();
        }
    } catch (const DbError &e) {
        tell(e.message());
    }
}

// Opens a new party movement filled from the cheque. The amounts and party ids come from m_row and
// not from the editors, so the cheque has to be stored and reread first; if the state is not
// Browsing after that, the work stops.
void Tbills_edit_form::CustomerUpdate_btnClick()
{
    if (m_state == CardState::Empty)
        return;
    if (m_state != CardState::Browsing) {
        store_btnClick();
        if (m_state != CardState::Browsing)
            return;
    }
    const qint64 company = m_session.Company_ID;
    // Both parties' types are found first, because chequeHandOver() needs the two of them to
    // settle whose movement is opened, or to give a message why none is.
    const int issuerType = finance::partyTypeFor(m_db, company, m_row.value(QStringLiteral("bill_issuedByCustomer_id")).toLongLong(), m_issuer.code->text());
    const int takerType = finance::partyTypeFor(m_db, company, m_row.value(QStringLiteral("bill_TakenByCustomer_id")).toLongLong(), m_taker.code->text());
    const finance::HandOver h = finance::chequeHandOver(m_row, issuerType, takerType, m_issuer.code->text(), m_issuer.name->text(),
                                                        m_taker.name->text(), m_bank->currentText());
    if (!h.message.isEmpty()) {
        tell(h.message);
        return;
    }
    if (!h.opens())
        return;
    // The entry window is made by its registered name, so this code does not depend on its class;
    // if it is not registered, nothing opens.
    QWidget *form = FormRegistry::global().create(QStringLiteral("TDirectCustomerTransaction_Form"));
    if (!form)
        return;
    form->setProperty("CustomerType", h.partyType);
    form->setWindowTitle(h.partyType == 1 ? u8(" Νέα Κίνηση Πελάτη") : u8(" Νεα Κίνηση Προμηθευτή"));
    // Fields are found by object name, and one that the window does not have is passed over in
    // silence.
    auto set = [form](const char *name, const QString &text) {
        if (auto *e = form->findChild<QLineEdit *>(QLatin1String(name)))
            e->setText(text);
    };
    set("net", parties::DirectMovement::amountText(h.net));
    set("vat", parties::DirectMovement::amountText(h.vat));
    set("sum", parties::DirectMovement::amountText(h.sum));
    set("Voucher_Number", h.number);
    if (auto *info = form->findChild<QPlainTextEdit *>(QStringLiteral("info")))
        info->setPlainText(h.info);
    else
        set("info", h.info);
    if (auto *b = form->findChild<QPushButton *>(QStringLiteral("Vouchers2Pay_btn")))
        b->hide();
    // The entry's defaults, as the menu's new movement gets them.
    auto pick = [form](const char *name, int id) {
        // An id of zero or less means no default and leaves the box alone. An id missing from the
        // list gives -1 from findData(), which qMax turns into 0, the first entry.
        if (auto *c = form->findChild<QComboBox *>(QLatin1String(name)); c && id > 0)
            c->setCurrentIndex(qMax(0, c->findData(qint64(id))));
    };
    pick("shopstorage", m_session.ShopStorageForVouchers);
    pick("salesman_id", m_session.DefaultSalesman_id);
    // The session's locks hold here too: the storage and the date show their defaults but cannot
    // be changed while locked.
    if (auto *c = form->findChild<QComboBox *>(QStringLiteral("shopstorage")))
        c->setEnabled(!m_session.TransactionLockStorage);
    if (auto *d = form->findChild<QDateEdit *>(QStringLiteral("date_edit")))
        d->setReadOnly(m_session.TransactionLockDate);
    if (auto *o = form->findChild<QCheckBox *>(QStringLiteral("Offline_chkbox")))
        o->setChecked(m_session.Offline);
    // The window is shown before the party is searched for, so it stays open, with the amounts
    // filled in, even when no party is found or the search fails.
    FormWindows::showInArea(form, this);
    QMetaObject::invokeMethod(form, "TransactionLookup", Q_ARG(QString, QStringLiteral("*")));
    try {
        // The party is searched by the text and type from the hand-over, with no id given. If
        // several match, the first row is the one loaded below.
        const ProcResult r = proc::SelectCustomer(m_db, {.Company_ID = m_session.Company_ID, .User_ID = m_session.User_ID, .Customer_ID = 0,
                                                         .Customer_Type = h.partyType, .Customer_SearchString = h.searchText, .Search_Type = 1});
        if (r.resultSet().rowCount() == 0) {
            tell(u8("Δεν βρέθηκαν εγγραφές με αυτά τα στοιχεία."));
            return;
        }
        QMetaObject::invokeMethod(form, "loadCustomer", Q_ARG(int, r.resultSet().value(0, QStringLiteral("Customer_id")).toInt()));
    } catch (const DbError &e) {
        tell(e.message());
    }
}

KOVIRA_REGISTER_FORM(Tbills_edit_form);

} // namespace kovira
