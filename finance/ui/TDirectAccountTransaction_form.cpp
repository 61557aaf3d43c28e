/*
 * Edits one general-ledger entry: a header, a grid of debit and credit lines, and their totals.
 * The LedgerEntry object holds the data and its line model feeds the grid directly, while header
 * fields are copied out by showEntry() and back by readHeader(). Set_AccountHeader_id() fills the
 * lists, loads the entry and shows it, so it has to come before the user's work. A store reads the
 * header, lets the entry store itself, then reports a refusal or shows the entry afresh. m_filling
 * marks changes made by code, so that the change handlers skip them.
 */
#include "finance/ui/TDirectAccountTransaction_form.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "database/DbError.h"
#include "finance/ui/FinanceFormParts.h"
#include "reference/procedures/DocumentNumbering.h"
#include "core/ui/widgets/DateBox.h"
#include "core/model/util/Numbers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

namespace {

// Makes a field that only displays: read-only, and without focus so that Tab passes it by. One
// name serves as the object name and as the dataField property.
QLineEdit *shown(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setProperty("dataField", QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

using finance::parts::choose;
using finance::parts::fill;

// The data module and a current session must both exist before the form is made this way.
TDirectAccountTransaction_form::TDirectAccountTransaction_form(QWidget *parent)
    : TDirectAccountTransaction_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// The entry is made before the body runs because the grid takes its model from it. Database and
// session are kept by reference and must outlive the form.
TDirectAccountTransaction_form::TDirectAccountTransaction_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_entry(std::make_unique<finance::LedgerEntry>(db, session.User_ID, session.Company_ID))
{
    setObjectName(QStringLiteral("DirectAccountTransaction_form"));
    setProperty("formClass", QStringLiteral("TDirectAccountTransaction_form"));
    // Closing also deletes the form, so a caller must not use its pointer after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" Νέο Άρθρο Λογιστικής"));
    ask = [this](const QString &q) { return ShowMessageBox(windowTitle(), q, QString(), true, true, false, QStringLiteral("Question")) == mrYes; };

    auto *root = new QVBoxLayout(this);
    auto *header = new QLabel(QStringLiteral("Καταχώρηση Άρθρων Λογιστικής"), this);
    header->setObjectName(QStringLiteral("header_lbl"));
    QFont f = header->font();
    f.setBold(true);
    header->setFont(f);
    root->addWidget(header);

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("Main_panel"));
    auto *panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(0, 0, 0, 0);
    auto *group = new QGroupBox(QStringLiteral(" Άρθρο "), m_panel);
    auto *form = new QFormLayout(group);
    m_code = new QComboBox(group);
    m_code->setObjectName(QStringLiteral("AccountHeader_VoucherCode_id"));
    m_storage = new QComboBox(group);
    m_storage->setObjectName(QStringLiteral("AccountHeader_ShopStorage_id"));
    m_date = new DateBox(group);
    m_date->setObjectName(QStringLiteral("AccountHeader_Date"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_title = new QLineEdit(group);
    m_title->setObjectName(QStringLiteral("AccountHeader_Title"));
    m_title->setProperty("dataField", QStringLiteral("AccountHeader_Title"));
    m_number = shown(group, "AccountHeader_Number");
    m_calculated = shown(group, "AccountHeader_isCalculated");
    m_realDate = shown(group, "AccountHeader_RealDate");
    m_headerId = shown(group, "AccountHeaderID");
    m_headerId->hide();
    form->addRow(QStringLiteral("Παραστατικό :"), m_code);
    form->addRow(QStringLiteral("Αποθ. Χώρος :"), m_storage);
    form->addRow(QStringLiteral("Ημερομηνία :"), m_date);
    form->addRow(QStringLiteral("Αιτιολογία :"), m_title);
    form->addRow(QStringLiteral("Αριθμός :"), m_number);
    form->addRow(QStringLiteral("Υπολογισμός :"), m_calculated);
    form->addRow(QStringLiteral("Ημερ.Καταχ. :"), m_realDate);
    panel->addWidget(group);

    m_grid = new DataGrid(m_panel);
    m_grid->setObjectName(QStringLiteral("Lines_grid"));
    m_grid->setUserName(session.Username);
    m_grid->setModel(m_entry->lines());
    m_grid->setEditing(true);
    panel->addWidget(m_grid, 1);

    auto *totals = new QGroupBox(QStringLiteral(" Σύνολα "), m_panel);
    auto *tl = new QHBoxLayout(totals);
    m_debit = shown(totals, "AccountHeader_Xrewsh");
    m_credit = shown(totals, "AccountHeader_Pistwsh");
    tl->addWidget(new QLabel(QStringLiteral("Χρέωση"), totals));
    tl->addWidget(m_debit);
    tl->addWidget(new QLabel(QStringLiteral("Πίστωση"), totals));
    tl->addWidget(m_credit);
    panel->addWidget(totals);
    root->addWidget(m_panel, 1);

    auto *bar = new ButtonBar(this);
    m_delete = bar->addDelete(QStringLiteral("delete_btn"));
    m_delete->setToolTip(QStringLiteral("Διαγραφή επιλεγμένου"));
    m_store = bar->addStore(QStringLiteral("store_btn"), QStringLiteral("Καταχώρηση [F8]"));
    m_close = bar->closeButton();
    m_close->setText(QStringLiteral("Κλείσιμο [Esc]"));
    root->addLayout(bar);
    // Stays hidden; code can find it by its object name and click it to run CalcDetails().
    auto *calc = new QPushButton(QStringLiteral("CalcDetails"), this);
    calc->setObjectName(QStringLiteral("CalcDetails"));
    calc->hide();
    connect(calc, &QPushButton::clicked, this, &TDirectAccountTransaction_form::CalcDetails);
    connect(m_store, &QPushButton::clicked, this, &TDirectAccountTransaction_form::store);
    connect(m_delete, &QPushButton::clicked, this, &TDirectAccountTransaction_form::deleteEntry);

    // Choosing a code on a new entry shows the next number for that code. The text is for display,
    // as readHeader() does not take it back, and a stored entry keeps the number it has.
    connect(m_code, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling || !m_entry->isNew())
            return;
        try {
            m_number->setText(QString::number(m_entry->nextNumber(m_code->currentData().toLongLong())));
        } catch (const DbError &e) {
            tell(e.message(), true);
        }
    });
    connect(m_entry->lines(), &finance::EntryLinesModel::accountRefused, this, [this](const QString &text) { tell(text, true); });
    connect(m_entry->lines(), &QAbstractItemModel::dataChanged, this, [this] {
        if (m_filling)
            return;
        keepOneEmptyLine();
        // The totals follow the typing; lines without an account go only at CalcDetails.
        QList<finance::EntryLine> lines = m_entry->lines()->lines();
        const finance::EntryTotals t = finance::calcDetails(lines);
        m_debit->setText(moneyText(t.debit));
        m_credit->setText(moneyText(t.credit));
    });
    move(10, 10);
}

TDirectAccountTransaction_form::~TDirectAccountTransaction_form() = default;

void TDirectAccountTransaction_form::tell(const QString &text, bool error)
{
    ShowMessageBox(windowTitle(), text, QString(), false, false, true, error ? QStringLiteral("Error") : QStringLiteral("Done"));
}

// Moving past the last line gives a new one: the grid always ends with an empty line.
void TDirectAccountTransaction_form::keepOneEmptyLine()
{
    finance::EntryLinesModel *m = m_entry->lines();
    // With no rows, last is -1 and the first test appends without reading a line. A last line with
    // no account but a debit of 10 counts as used and gets a new one below it; with no account and
    // both amounts zero it already is the empty line.
    const int last = m->rowCount() - 1;
    if (last < 0 || m->line(last).hasAccount() || m->line(last).debit || m->line(last).credit)
        m->appendEmpty();
}

void TDirectAccountTransaction_form::Set_AccountHeader_id(int id)
{
    // Filling the boxes moves their current index. Without the flag, the code handler would ask
    // the database for the next number of a code that nobody chose.
    m_filling = true;
    try {
        // The lists are filled before the entry is shown because choose() can only pick an item
        // that is already there.
        fill(m_code, lists::voucherCodes(m_db, m_session.Company_ID, reference::GeneralLedger));
        fill(m_storage, lists::storagesOfShops(m_db, m_session.Company_ID, m_session.User_Shops2See_Ids));
        m_entry->load(id, m_session.ShopStorageForVouchers);
    } catch (const DbError &e) {
        // The flag must come down on this path too, or the handlers would stay silent for good.
        // showEntry() is skipped, so the fields keep what they had.
        m_filling = false;
        tell(e.message(), true);
        return;
    }
    m_filling = false;
    showEntry();
}

int TDirectAccountTransaction_form::Get_AccountHeader_id() const { return int(m_entry->id()); }

void TDirectAccountTransaction_form::showEntry()
{
    m_filling = true;
    const finance::LedgerEntry &e = *m_entry;
    choose(m_code, e.voucherCodeId);
    choose(m_storage, e.storageId);
    // An entry without a date is shown with today's, and readHeader() carries that date into the
    // entry at the next store.
    m_date->setDate(e.date.isValid() ? e.date : QDate::currentDate());
    m_title->setText(e.title);
    // A new entry shows 0 here until the user changes the voucher code.
    m_number->setText(QString::number(e.isNew() ? 0 : e.number));
    m_calculated->setText(QString::number(e.isCalculated));
    m_realDate->setText(e.realDate.isValid() ? e.realDate.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString());
    m_headerId->setText(e.isNew() ? QString() : QString::number(e.id()));
    // A stored entry keeps its code and storage.
    m_code->setEnabled(e.isNew());
    m_storage->setEnabled(e.isNew());
    m_debit->setText(moneyText(e.totals().debit));
    m_credit->setText(moneyText(e.totals().credit));
    m_filling = false;
    // A new entry gets an empty line only if its last one is in use; a stored entry gets one added
    // without that test, unless the panel is disabled and no line could be typed.
    if (e.isNew())
        keepOneEmptyLine();
    else if (m_panel->isEnabled())
        m_entry->lines()->appendEmpty();
}

void TDirectAccountTransaction_form::readHeader()
{
    // A box with nothing selected has no data, so its id is read as 0. Number, totals and
    // registration date are not read back because their fields are read-only.
    finance::LedgerEntry &e = *m_entry;
    e.voucherCodeId = m_code->currentData().toLongLong();
    e.storageId = m_storage->currentData().toLongLong();
    e.date = m_date->date();
    e.title = m_title->text();
}

void TDirectAccountTransaction_form::CalcDetails()
{
    // This works on the entry's own lines, not on a copy. The flag keeps the dataChanged handler
    // from adding an empty line or writing totals in the middle of it.
    m_filling = true;
    const finance::EntryTotals t = m_entry->calcDetails();
    m_filling = false;
    m_debit->setText(moneyText(t.debit));
    m_credit->setText(moneyText(t.credit));
}

bool TDirectAccountTransaction_form::store()
{
    // The slot can be called directly, without the button, so it has to test for itself whether
    // storing is allowed.
    if (!m_store->isEnabled() || !m_panel->isEnabled())
        return false;
    readHeader();
    QString refusal;
    m_filling = true;
    try {
        // A broken rule comes back as a text and a database failure as a DbError; an empty text
        // means the entry was stored.
        refusal = m_entry->store();
    } catch (const DbError &e) {
        m_filling = false;
        tell(e.message(), true);
        return false;
    }
    m_filling = false;
    if (!refusal.isEmpty()) {
        // The user goes on editing after a refusal, so the totals and the empty last line are put
        // right before the message appears.
        CalcDetails();
        keepOneEmptyLine();
        tell(refusal, true);
        return false;
    }
    // The entry is shown again because storing can settle its number and id; once it is no longer
    // new, its code and storage are locked as well.
    showEntry();
    tell(QStringLiteral("Η καταχώρηση ολοκληρώθηκε επιτυχώς."), false);
    return true;
}

void TDirectAccountTransaction_form::deleteEntry()
{
    // A new entry has nothing in the database to remove.
    if (!m_delete->isEnabled() || m_entry->isNew())
        return;
    if (!ask(QStringLiteral("Το επιλεγμένο άρθρο πρόκειται να διαγραφεί. Συνέχεια ;")))
        return;
    QString refusal;
    try {
        refusal = m_entry->remove();
    } catch (const DbError &e) {
        tell(e.message(), true);
        return;
    }
    // A refused or failed deletion leaves the form open with the entry still in it.
    if (!refusal.isEmpty()) {
        tell(refusal, true);
        return;
    }
    tell(QStringLiteral("Η διαγραφή ολοκληρώθηκε."), false);
    close();
}

void TDirectAccountTransaction_form::keyPressEvent(QKeyEvent *event)
{
    // click() does nothing on a disabled button, so the keys obey the same limits as the mouse. A
    // key arrives here only if the focused widget left it unhandled.
    if (event->key() == Qt::Key_F8 && m_panel->isEnabled()) {
        m_store->click();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_close->click();
        return;
    }
    ModuleForm::keyPressEvent(event);
}

KOVIRA_REGISTER_FORM(TDirectAccountTransaction_form);

} // namespace kovira
