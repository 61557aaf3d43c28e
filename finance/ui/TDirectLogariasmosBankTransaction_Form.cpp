/*
 * Enters or changes one movement on a company bank account, with an optional second account to
 * transfer to. Set_LogariasmosBankTransaction_id() reads a stored movement into the widgets,
 * input() gathers the widgets into one BankMovementInput, and store_btnClick() has that checked
 * and then stored by the finance functions. The lists are filled during construction, so an id set
 * afterwards finds its items there. An event filter on the widgets leads the keyboard from field
 * to field and on to the store button.
 */
#include "finance/ui/TDirectLogariasmosBankTransaction_Form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "finance/ui/EntryWidgets.h"
#include "parties/model/DirectMovement.h"
#include "parties/procedures/ledger/LedgerPosting.h"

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
#include <QSqlQuery>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kovira {

using namespace finance::entry;

namespace {
// The company's bank accounts as "description - bank - number".
void fillBankAccounts(QComboBox *box, Database &db, qint64 company)
{
    box->clear();
    // The blank entry has no data and therefore reads as id 0, no account. Clearing the form and
    // choose() both count on it being at index 0.
    box->addItem(QString(), QVariant());
    // The LEFT JOIN keeps an account whose bank row is missing; it is then listed without a bank
    // title. The id in the ORDER BY gives accounts with the same description a fixed order.
    QSqlQuery &q = db.exec(QStringLiteral("SELECT b.LogariasmosBank_id, b.LogariasmosBank_Description, k.bank_title, b.LogariasmosBank_Number"
                                          " FROM LogariasmoiBanks b LEFT JOIN Banks k ON k.bank_id = b.LogariasmosBank_Bank_id"
                                          " WHERE b.LogariasmosBank_Company_id = :c ORDER BY b.LogariasmosBank_Description, b.LogariasmosBank_id"),
                           {{QStringLiteral("c"), company}});
    while (q.next()) {
        QStringList parts{q.value(1).toString()};
        // Bank title and number go in only when they are not blank: description Main, no bank and
        // number 123 give "Main - 123".
        for (int i = 2; i < 4; ++i)
            if (!q.value(i).toString().trimmed().isEmpty())
                parts << q.value(i).toString();
        box->addItem(parts.join(QStringLiteral(" - ")), q.value(0).toLongLong());
    }
    // exec() hands out a reference to a query kept elsewhere, so no destructor ends it here and
    // its result has to be released by hand.
    q.finish();
}
} // namespace

// The data module and a current session must both exist before the form is made this way.
TDirectLogariasmosBankTransaction_Form::TDirectLogariasmosBankTransaction_Form(QWidget *parent)
    : TDirectLogariasmosBankTransaction_Form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TDirectLogariasmosBankTransaction_Form::TDirectLogariasmosBankTransaction_Form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("DirectLogariasmosBankTransaction_Form"));
    setProperty("formClass", QStringLiteral("TDirectLogariasmosBankTransaction_Form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u8("Δημιουργία Εγγραφής "));
    build();
    move(30, 30);
    // Has to follow build(), which creates the box.
    m_account->setFocus();
}

void TDirectLogariasmosBankTransaction_Form::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading(this, "Διαχείριση Κινήσεων", "Τραπεζικών Λογαριασμών"));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Panel2"));
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto *tabs = new QTabWidget(m_panel);
    auto *page = new QWidget(tabs);
    tabs->addTab(page, u8("Στοιχεία Κίνησης"));
    panelLayout->addWidget(tabs);
    auto *v = new QVBoxLayout(page);
    auto *caption = new QLabel(u8("Χρεωπιστωτική Κίνηση"), page);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    v->addWidget(caption);
    auto *form = new QFormLayout;
    v->addLayout(form);

    m_account = new QComboBox(page);
    m_account->setObjectName(QStringLiteral("name_edit"));
    form->addRow(u8("Τραπεζικός Λογαριασμός :"), m_account);
    m_date = criteria::dateEdit(page, QStringLiteral("date_edit"));
    m_date->setDate(QDate::currentDate());
    m_time = new QTimeEdit(QTime::currentTime(), page);
    m_time->setObjectName(QStringLiteral("time_edit"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto *when = new QWidget(page);
    when->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *wl = new QHBoxLayout(when);
    wl->setContentsMargins(0, 0, 0, 0);
    wl->addWidget(m_date, 1);
    wl->addWidget(m_time);
    form->addRow(u8("Ημερομηνία :"), when);
    m_storage = new QComboBox(page);
    m_storage->setObjectName(QStringLiteral("shopstorage"));
    form->addRow(u8("Αποθ.Χώρος :"), m_storage);
    m_transfer = new QComboBox(page);
    m_transfer->setObjectName(QStringLiteral("Logariasmos2Transfer"));
    form->addRow(u8("Προς Τραπ. Λογαριασμό :"), m_transfer);
    m_info = new QPlainTextEdit(page);
    m_info->setObjectName(QStringLiteral("info"));
    m_info->setFixedHeight(60);
    form->addRow(u8("Σχόλια :"), m_info);
    m_value = lineEdit(page, "Value_edit");
    m_value->setPlaceholderText(QStringLiteral("0,00"));
    form->addRow(u8("Αξία :"), m_value);
    v->addStretch();
    layout->addWidget(m_panel);

    const EntryButtons buttons = addEntryButtons(this, layout);
    m_store = buttons.store;
    m_refresh = buttons.refresh;
    m_close = buttons.close;

    // If a query fails, the user is told and the form still opens, with the lists after that point
    // left unfilled.
    try {
        fillBankAccounts(m_account, m_db, m_session.Company_ID);
        fillBankAccounts(m_transfer, m_db, m_session.Company_ID);
        fillStorages(m_storage, m_db, m_session);
    } catch (const DbError &e) {
        tell(e.message());
    }
    // The remarks hold at most 290 characters.
    connect(m_info, &QPlainTextEdit::textChanged, this, [this] {
        // With 300 characters the last 10 of the whole text go, wherever the new ones were typed.
        // setPlainText() fires textChanged again, but that second run sees 290 and stops there. It
        // also puts the cursor at the start, so the cursor is moved back to the end.
        const QString t = m_info->toPlainText();
        if (t.size() > 290) {
            m_info->setPlainText(t.left(290));
            m_info->moveCursor(QTextCursor::End);
        }
    });
    connect(m_store, &QPushButton::clicked, this, &TDirectLogariasmosBankTransaction_Form::store_btnClick);
    connect(m_refresh, &QPushButton::clicked, this, &TDirectLogariasmosBankTransaction_Form::refresh_btnClick);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    // Key presses on these widgets pass through eventFilter() before the widget itself sees them.
    for (QWidget *w : std::initializer_list<QWidget *>{m_account, m_date, m_time, m_storage, m_transfer, m_info, m_value, m_store, m_close})
        w->installEventFilter(this);
    setFocusProxy(m_account);
}

void TDirectLogariasmosBankTransaction_Form::tell(const QString &text)
{
    // When tellUser is set it replaces the message box, so messages can be taken without a dialog.
    if (tellUser)
        tellUser(text);
    else
        ShowMessageBox(windowTitle(), text, QString(), false, false, true, QStringLiteral("Attention"));
}

void TDirectLogariasmosBankTransaction_Form::Set_LogariasmosBankTransaction_id(int id)
{
    m_id = id;
    // An id of 0 or less means a new movement, and the fields stay as they are.
    if (id <= 0)
        return;
    QVariantMap row;
    try {
        row = finance::bankMovement(m_db, m_session.Company_ID, id);
    } catch (const DbError &e) {
        tell(e.message());
    }
    // Reached when no movement was found and also when the read failed. The id goes back to 0 so
    // that input() does not pass on one whose values were not loaded.
    if (row.isEmpty()) {
        m_id = 0;
        return;
    }
    auto choose = [](QComboBox *box, const QVariant &v) {
        // A null or unlisted id gives -1, which then falls back to item 0 if that is a blank entry
        // without data, and otherwise to no selection. A movement without a transfer thus shows
        // the blank target account.
        const int i = v.isNull() ? -1 : box->findData(v.toLongLong());
        box->setCurrentIndex(i >= 0 ? i : (box->count() > 0 && !box->itemData(0).isValid() ? 0 : -1));
    };
    choose(m_account, row.value(QStringLiteral("logariasmosbanktransaction_logariasmosbank_id")));
    m_value->setText(parties::DirectMovement::amountText(Money::fromVariant(row.value(QStringLiteral("logariasmosbanktransaction_value")))));
    m_date->setDate(ledger::toDate(row.value(QStringLiteral("logariasmosbanktransaction_date"))));
    // Text that is not in this format gives an invalid time, which the editor ignores, keeping the
    // time it had.
    m_time->setTime(QTime::fromString(row.value(QStringLiteral("logariasmosbanktransaction_time")).toString(), QStringLiteral("HH:mm:ss")));
    choose(m_storage, row.value(QStringLiteral("logariasmosbanktransaction_storage_id")));
    m_info->setPlainText(row.value(QStringLiteral("logariasmosbanktransaction_comment")).toString());
    choose(m_transfer, row.value(QStringLiteral("transferedbank_id")));
}

finance::BankMovementInput TDirectLogariasmosBankTransaction_Form::input() const
{
    finance::BankMovementInput in;
    in.id = m_id;
    in.accountId = m_account->currentData().toLongLong();
    in.date = criteria::dateOf(m_date);
    in.time = m_time->time();
    // No selected storage is passed on as 0, just as the blank entry gives 0 for the two accounts.
    in.storageId = m_storage->currentIndex() >= 0 ? m_storage->currentData().toLongLong() : 0;
    in.transferId = m_transfer->currentData().toLongLong();
    in.info = m_info->toPlainText();
    // The amount goes on as typed; it is not turned into a number here.
    in.value = m_value->text();
    return in;
}

void TDirectLogariasmosBankTransaction_Form::store_btnClick()
{
    const finance::BankMovementInput in = input();
    // The check speaks to the user through the callback and returns the step it stopped at. Only
    // None lets the movement go on to be stored.
    if (finance::checkBankMovement(in, [this](const QString &t) { tell(t); }) != finance::BankStep::None)
        return;
    const finance::EntryOutcome out = finance::storeBankMovement(m_db, m_session, in);
    // Message and closing are independent: the outcome may bring a message and leave the form
    // open, with the input still in place for another try.
    if (!out.message.isEmpty())
        tell(out.message);
    // Closing comes last because it also deletes the form.
    if (out.close)
        close();
}

void TDirectLogariasmosBankTransaction_Form::refresh_btnClick()
{
    // m_id is not touched, so a store after clearing a loaded movement still carries its id.
    m_date->setDate(criteria::noFilterDate());
    m_time->setTime(QTime(0, 0));
    m_account->setCurrentIndex(0);
    m_value->clear();
    m_info->clear();
    // Unlike the account box, this one is left with no selection at all, which input() reads as
    // storage 0.
    m_storage->setCurrentIndex(-1);
}

bool TDirectLogariasmosBankTransaction_Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return ModuleForm::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Tested before the other keys, so Escape closes the form from each of the filtered widgets.
    // Returning true keeps the key from reaching the widget as well.
    if (key->key() == Qt::Key_Escape) {
        m_close->click();
        return true;
    }
    // Delete takes the transfer back by going to the blank entry at index 0.
    if (watched == m_transfer && key->key() == Qt::Key_Delete) {
        m_transfer->setCurrentIndex(0);
        return true;
    }
    // Up and Down move the focus only from the amount and these two buttons. In the lists, the
    // date, the time and the remarks the arrows keep their usual work, so they are passed on.
    if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && (watched == m_value || watched == m_store || watched == m_close)) {
        focusNextPrevChild(key->key() == Qt::Key_Down);
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return ModuleForm::eventFilter(watched, event);
    // Enter moves on as Tab does, with exceptions. From the remarks it goes to the amount, so it
    // adds no new line there; from the amount it goes to the store button, where a second Enter
    // clicks it and stores.
    if (watched == m_info)
        m_value->setFocus();
    else if (watched == m_value)
        m_store->setFocus();
    else if (auto *b = qobject_cast<QAbstractButton *>(watched))
        b->click();
    else
        focusNextPrevChild(true);
    return true;
}

KOVIRA_REGISTER_FORM(TDirectLogariasmosBankTransaction_Form);

} // namespace kovira
