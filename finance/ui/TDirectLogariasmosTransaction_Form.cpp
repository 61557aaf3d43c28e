/*
 * Entry window for one movement of a money account: a new one, a stored one to look at, or a
 * stored one to change. The pick lists return ids, setAccount and setKind turn an id into visible
 * text plus a remembered id, and input() gathers those ids with the other fields. store_btnClick
 * passes the result through checkMoneyMovement and then storeMoneyMovement, and closes the window
 * when the outcome says so. loadMovement selects entries in combo boxes that build() fills, so it
 * can only follow construction. The event filter moves the focus by keyboard.
 */
#include "finance/ui/TDirectLogariasmosTransaction_Form.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/DateLockDialogs.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "database/DbError.h"
#include "finance/ui/EntryWidgets.h"
#include "parties/model/DirectMovement.h"
#include "core/ui/widgets/DateBox.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace finance::entry;

// Both the DataModule and the current session are dereferenced at once, so they must exist before
// the form is made this way.
TDirectLogariasmosTransaction_Form::TDirectLogariasmosTransaction_Form(QWidget *parent)
    : TDirectLogariasmosTransaction_Form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TDirectLogariasmosTransaction_Form::TDirectLogariasmosTransaction_Form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("DirectLogariasmosTransaction_Form"));
    setProperty("formClass", QStringLiteral("TDirectLogariasmosTransaction_Form"));
    // Closing also deletes the form, so it must be created with new, and a pointer to it is stale
    // once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u8(" Δημιουργία Εγγραφών Λογαριασμών"));
    pickAccount = [this](const QString &t, const QString &year) { return MainLookups(m_db, m_session).LogariasmoiDialog(t, year); };
    pickKind = [this](const QString &t) { return MainLookups(m_db, m_session).TransactionLogariasmoiCodesDialog(t); };
    dialogs.dateLock = standardDateLockDialogs(this);
    build();
    move(30, 30);
}

void TDirectLogariasmosTransaction_Form::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(this, "Διαχείριση Κινήσεων", "Λογαριασμών"));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel2"));
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto *tabs = new QTabWidget(m_panel);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("TabSheet1"));
    tabs->addTab(page, u8("Στοιχεία Κίνησης"));
    panelLayout->addWidget(tabs);
    auto *pageLayout = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    pageLayout->addLayout(form);
    pageLayout->addStretch();

    m_code = lineEdit(page, "code_edit");
    QPushButton *codeBtn = ellipsis(page, "code_btn");
    form->addRow(u8("Κωδικός :"), withButton(page, m_code, codeBtn));
    m_name = lineEdit(page, "name_edit");
    QPushButton *nameBtn = ellipsis(page, "name_btn");
    form->addRow(u8("Τίτλος :"), withButton(page, m_name, nameBtn));
    m_description = lineEdit(page, "description_edit");
    form->addRow(u8("Περιγραφή :"), m_description);
    m_date = new DateBox(QDate::currentDate(), page);
    m_date->setObjectName(QStringLiteral("date_edit"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    form->addRow(u8("Ημερομηνία :"), m_date);
    m_kind = lineEdit(page, "transaction");
    QPushButton *kindBtn = ellipsis(page, "transaction_btn");
    m_kindLabel = new QLabel(page);
    m_kindLabel->setObjectName(QStringLiteral("transaction_lbl"));
    QWidget *kindRow = withButton(page, m_kind, kindBtn);
    static_cast<QHBoxLayout *>(kindRow->layout())->addWidget(m_kindLabel, 2);
    form->addRow(u8("Κωδ. Κίνησης Λογ. :"), kindRow);
    m_storage = new QComboBox(page);
    m_storage->setObjectName(QStringLiteral("shopstorage"));
    form->addRow(u8("Αποθ.Χώρος :"), m_storage);
    m_info = new QPlainTextEdit(page);
    m_info->setObjectName(QStringLiteral("info"));
    m_info->setFixedHeight(60);
    form->addRow(u8("Αιτιολογία :"), m_info);
    m_total = lineEdit(page, "total");
    m_total->setPlaceholderText(QStringLiteral("0,00"));
    form->addRow(u8("Καθαρή Αξία"), m_total);
    m_bank = new QComboBox(page);
    m_bank->setObjectName(QStringLiteral("LogariasmosBank"));
    form->addRow(u8("Τραπεζικός Λογαρ. :"), m_bank);
    layout->addWidget(m_panel);

    const EntryButtons buttons = addEntryButtons(this, layout);
    m_store = buttons.store;
    m_refresh = buttons.refresh;
    m_close = buttons.close;

    // A database error is shown and the window still opens, with whatever items were added before
    // it.
    try {
        fillStorages(m_storage, m_db, m_session);
        // The blank first item carries no id, so input() reads it as bank account 0. The Delete
        // key and loadMovement both rely on it being at index 0.
        m_bank->addItem(QString(), QVariant());
        for (const auto &[id, title] : lists::bankAccounts(m_db, m_session.Company_ID))
            m_bank->addItem(title, id);
    } catch (const DbError &e) {
        tell(e.message());
    }

    // The picker is read at the moment of the click, so one assigned after construction is used
    // too. The focus moves on only when an account was chosen and loaded; after a cancel it stays
    // where it was.
    auto pickAccountFrom = [this](const QString &text, QWidget *next) {
        const int id = pickAccount ? pickAccount(text, QStringLiteral("2000")) : 0;
        if (id > 0 && setAccount(id))
            next->setFocus();
    };
    connect(codeBtn, &QPushButton::clicked, this, [=, this] { pickAccountFrom(QStringLiteral("*"), m_name); });
    connect(nameBtn, &QPushButton::clicked, this, [=, this] { pickAccountFrom(QStringLiteral("*"), m_date); });
    connect(m_code, &QLineEdit::returnPressed, this, [=, this] { pickAccountFrom(m_code->text(), m_name); });
    connect(m_name, &QLineEdit::returnPressed, this, [=, this] { pickAccountFrom(m_name->text(), m_date); });
    connect(m_description, &QLineEdit::returnPressed, this, [=, this] { pickAccountFrom(m_name->text(), m_date); });
    // Unlike the account pick, the focus moves on even when nothing was chosen, and the earlier
    // kind then stays.
    auto pickKindFrom = [this](const QString &text, QWidget *next) {
        const int id = pickKind ? pickKind(text) : 0;
        if (id > 0)
            setKind(id);
        next->setFocus();
    };
    connect(kindBtn, &QPushButton::clicked, this, [=, this] { pickKindFrom(QStringLiteral("*"), m_total); });
    connect(m_kind, &QLineEdit::returnPressed, this, [=, this] { pickKindFrom(m_kind->text(), m_info); });
    connect(m_store, &QPushButton::clicked, this, &TDirectLogariasmosTransaction_Form::store_btnClick);
    connect(m_refresh, &QPushButton::clicked, this, &TDirectLogariasmosTransaction_Form::refresh_btnClick);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // The store and close buttons are in the list so that Enter clicks them and Escape works from
    // them as well.
    for (QWidget *w : std::initializer_list<QWidget *>{m_code, m_name, m_description, m_date, m_kind, m_storage, m_info, m_total, m_bank, m_store, m_close})
        w->installEventFilter(this);
    setFocusProxy(m_code);
}

void TDirectLogariasmosTransaction_Form::tell(const QString &text)
{
    if (dialogs.tell)
        dialogs.tell(text);
    else
        ShowMessageBox(windowTitle(), text, QString(), false, false, true, QStringLiteral("Attention"));
}

// Fields and var_logariasmos_id are written together, after the row is known to exist. On an error
// or an unknown id the form keeps its former account and the result is false.
bool TDirectLogariasmosTransaction_Form::setAccount(qint64 id)
{
    QVariantMap row;
    try {
        row = finance::moneyAccount(m_db, m_session, id);
    } catch (const DbError &e) {
        tell(e.message());
    }
    if (row.isEmpty())
        return false;
    m_code->setText(row.value(QStringLiteral("logariasmos_code")).toString());
    m_name->setText(row.value(QStringLiteral("logariasmos_title")).toString());
    m_description->setText(row.value(QStringLiteral("logariasmos_description")).toString());
    var_logariasmos_id = row.value(QStringLiteral("logariasmos_id")).toLongLong();
    return true;
}

// An id without a row changes nothing: the former code, label and var_transaction_id stay
// together.
void TDirectLogariasmosTransaction_Form::setKind(qint64 id)
{
    const QVariantMap k = finance::moneyKind(m_db, m_session.Company_ID, id);
    if (k.isEmpty())
        return;
    var_transaction_id = id;
    m_kind->setText(k.value(QStringLiteral("transaction_code")).toString());
    m_kindLabel->setText(k.value(QStringLiteral("transaction_description")).toString());
}

// Returns false before touching a field when the movement is not found. Otherwise it fills the
// form and then splits: with `edit` the next store replaces the movement, without it the panel is
// disabled and the store button hidden, which leaves closing.
bool TDirectLogariasmosTransaction_Form::loadMovement(qint64 id, bool edit)
{
    const QVariantMap row = finance::moneyMovement(m_db, m_session.Company_ID, id);
    if (row.isEmpty())
        return false;
    setWindowTitle(u8(" Προβολή Εγγραφών Λογαριασμών"));
    setAccount(row.value(QStringLiteral("logariasmostransaction_logariasmos_id")).toLongLong());
    var_transaction_id = row.value(QStringLiteral("logariasmostransaction_transaction_id")).toLongLong();
    m_kind->setText(row.value(QStringLiteral("transaction_code")).toString());
    m_kindLabel->setText(row.value(QStringLiteral("transaction_description")).toString());
    const QVariant day = row.value(QStringLiteral("logariasmostransaction_date"));
    // A value that does not convert to a date and time is read from the first ten characters of
    // its text, so one beginning 2024-03-05 gives 5 March 2024 whatever follows.
    m_date->setDate(day.toDateTime().isValid() ? day.toDateTime().date() : QDate::fromString(day.toString().left(10), Qt::ISODate));
    m_total->setText(parties::DirectMovement::amountText(Money::fromVariant(row.value(QStringLiteral("logariasmostransaction_totalvalue")))));
    m_info->setPlainText(row.value(QStringLiteral("logariasmostransaction_info")).toString());
    // A storage that is not in the list gives index -1, which shows no choice and makes input()
    // return storage 0.
    m_storage->setCurrentIndex(m_storage->findData(row.value(QStringLiteral("logariasmostransaction_shopstorage_id")).toLongLong()));
    // A movement without a bank account, or with one not in the list, falls back to the blank item
    // instead of index -1.
    const int bank = m_bank->findData(row.value(QStringLiteral("logariasmostransaction_logariasmosbank_id")).toLongLong());
    m_bank->setCurrentIndex(bank >= 0 ? bank : 0);
    m_date->setReadOnly(m_session.TransactionLockDate);
    m_storage->setEnabled(!m_session.TransactionLockStorage);
    // Its click would blank the account and kind of the loaded movement.
    m_refresh->hide();
    if (edit) {
        Editing = true;
        LogariasmosTransaction_id = id;
        LogariasmosBankTransaction_id = row.value(QStringLiteral("logariasmostransaction_logariasmosbanktransaction_id")).toLongLong();
    } else {
        m_panel->setEnabled(false);
        m_store->hide();
    }
    return true;
}

// Account and kind come from the remembered ids, not from the text in their fields. The amount is
// passed on as typed, without conversion here.
finance::MoneyMovementInput TDirectLogariasmosTransaction_Form::input() const
{
    finance::MoneyMovementInput in;
    in.accountId = var_logariasmos_id;
    in.kindId = var_transaction_id;
    in.kindCode = m_kind->text();
    in.date = m_date->date();
    in.storageId = m_storage->currentIndex() >= 0 ? m_storage->currentData().toLongLong() : 0;
    in.info = m_info->toPlainText();
    in.value = m_total->text();
    in.bankAccountId = m_bank->currentData().toLongLong();
    // Zero means a new movement. After loadMovement(57, true) this is 57; after loadMovement(57,
    // false) Editing is still false and it stays 0.
    in.editedId = Editing ? LogariasmosTransaction_id : 0;
    return in;
}

// The button is disabled for the whole check and store, so a second click cannot start another
// store; each way out below enables it again.
void TDirectLogariasmosTransaction_Form::store_btnClick()
{
    m_store->setEnabled(false);
    // Works on a copy, so that filling in a missing tell for the check leaves the form's own
    // dialogs unchanged.
    finance::EntryDialogs d = dialogs;
    if (!d.tell)
        d.tell = [this](const QString &t) { tell(t); };
    const finance::MoneyMovementInput in = input();
    try {
        // Any step other than None stops the store, and the window stays open with the entries as
        // they are.
        if (finance::checkMoneyMovement(m_db, m_session, in, d) != finance::MoneyStep::None) {
            m_store->setEnabled(true);
            return;
        }
    } catch (const DbError &e) {
        tell(e.message());
        m_store->setEnabled(true);
        return;
    }
    // Uses the same `in` that was checked, so what is stored does not depend on later changes in
    // the fields.
    const finance::EntryOutcome out = finance::storeMoneyMovement(m_db, m_session, in);
    if (!out.message.isEmpty())
        tell(out.message);
    m_store->setEnabled(true);
    // A message and a close can come together; without close the user keeps the entries and can
    // try again.
    if (!out.close)
        return;
    bool fresh = false;
    try {
        fresh = out.returnValue == 1 && finance::moneyEntryStaysOpen(m_db, m_session);
    } catch (const DbError &) {
        fresh = false; // stored: a missing parameter only means no fresh window
    }
    // Comes before close(), because openFresh still reads this window's parent and members.
    if (fresh)
        openFresh();
    close();
}

// Clears the account and the kind, while date, storage, reason, amount and bank account stay. The
// ids must go to 0 with the texts, or input() would still send the old account and kind behind
// empty fields.
void TDirectLogariasmosTransaction_Form::refresh_btnClick()
{
    for (QLineEdit *e : {m_code, m_name, m_description, m_kind})
        e->clear();
    m_kindLabel->clear();
    var_logariasmos_id = 0;
    var_transaction_id = 0;
}

void TDirectLogariasmosTransaction_Form::openFresh()
{
    auto *next = new TDirectLogariasmosTransaction_Form(m_db, m_session);
    next->pickAccount = pickAccount;
    next->pickKind = pickKind;
    next->dialogs = dialogs;
    // The constructor does not apply the session's locks on date and storage, so they are set here
    // for the new window.
    next->m_date->setReadOnly(m_session.TransactionLockDate);
    next->m_storage->setEnabled(!m_session.TransactionLockStorage);
    FormWindows::showInArea(next, parentWidget() ? parentWidget() : this);
}

// Returning true swallows the key; whatever is not handled here goes on to ModuleForm. Escape is
// tested first, so it closes from each watched field.
bool TDirectLogariasmosTransaction_Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return ModuleForm::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Escape) {
        m_close->click();
        return true;
    }
    if (watched == m_bank && key->key() == Qt::Key_Delete) {
        m_bank->setCurrentIndex(0);
        return true;
    }
    // Up and Down walk between fields, except in the date, the two combo boxes and the reason,
    // where the arrows change the value or move the cursor.
    if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && watched != m_date && watched != m_storage && watched != m_bank && watched != m_info) {
        focusNextPrevChild(key->key() == Qt::Key_Down);
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return ModuleForm::eventFilter(watched, event);
    // Enter leads from date to kind and from reason to amount, so it adds no line break to the
    // reason. From the amount it goes to the store button, where a second Enter clicks it.
    if (watched == m_date)
        m_kind->setFocus();
    else if (watched == m_info)
        m_total->setFocus();
    else if (watched == m_total)
        m_store->setFocus();
    else if (auto *b = qobject_cast<QAbstractButton *>(watched))
        b->click();
    else
        return ModuleForm::eventFilter(watched, event); // the line edits' own Enter picks
    return true;
}

KOVIRA_REGISTER_FORM(TDirectLogariasmosTransaction_Form);

} // namespace kovira
