/*
 * Provides the card that edits one charge and the index that searches charges by filters and opens
 * the card on the focused row. The card keeps the stored row in a map with lower-case keys, fills
 * its editors from it, and moves between the empty, browsing, editing and new states. Each change
 * of state recomputes which commands are allowed, and the handlers for adding, storing and
 * deleting check that result again before they act. A successful store, a delete attempt, a
 * refresh and the cancel of an edit all end by reading the charge again, so the card shows what
 * the database holds. The index builds its filter editors by name, reads them back by those names,
 * and passes the values on to build the condition and the source.
 */
#include "finance/ui/TChargesForms.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/pick/procedures/PickLookups.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/frame/RightsWidgets.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "documents/procedures/charges/ChargeProcedures.h"
#include "finance/model/ChargeKinds.h"
#include "finance/ui/ChequeWidgets.h"
#include "finance/ui/MasterCardTop.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira {

using finance::CardState;

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
// Returns null when there is no data module or it has no main database, so the index can be built
// without a connection; buildFilters and openFocused check for this.
Database *mainDb() { return DataModule::instance() && DataModule::instance()->hasMain() ? &DataModule::instance()->Varnholt() : nullptr; }
// Selects the entry whose data equals the id, and falls back to the first entry for a null or
// unknown id. With a blank entry at 0 and ids 3 and 5 after it, 5 selects index 2, while 9 gives
// -1 from findData and so selects 0.
void choose(QComboBox *c, const QVariant &id)
{
    const int i = id.isNull() || !id.isValid() ? 0 : c->findData(id.toLongLong());
    c->setCurrentIndex(i < 0 ? 0 : i);
}
// Lower-cases the name to match the keys lowerKeys makes, so the letter case the database returns
// for a column does not matter. A column that is absent yields an invalid QVariant, which the
// callers turn into blank text, 0 or the first entry.
QVariant field(const QVariantMap &row, const char *name) { return row.value(QString::fromLatin1(name).toLower()); }
// Copies row r into a map; the caller must have checked that the row exists. Column names that
// differ only in case share one key, and the later column wins.
QVariantMap lowerKeys(const ResultSet &rs, int r)
{
    QVariantMap m;
    for (int c = 0; c < rs.columns.size(); ++c)
        m.insert(rs.columns.at(c).toLower(), rs.rows.at(r).at(c));
    return m;
}
} // namespace

// ---- card ------------------------------------------------------------------------------

Tcharges_edit_form::Tcharges_edit_form(QWidget *parent) : Tcharges_edit_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

// The order matters: the services are set before build and loadRights because both report database
// errors through services.tell, and the rights are loaded before setState because the allowed
// commands are worked out from them.
Tcharges_edit_form::Tcharges_edit_form(Database &db, Session &session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("charges_edit_form"));
    setWindowTitle(u8(" Διαχείριση Επιβαρύνσεων"));
    services.tell = [this](const QString &t) { messageDialog(this, t); };
    services.ask = [this](const QString &t) { return confirmDialog(this, t); };
    services.pickCharge = [this](const QString &text) { return MainLookups(m_db, m_session).ChargesDialog(text); };
    build();
    loadRights();
    setState(CardState::Empty);
    move(0, 0);
}

void Tcharges_edit_form::build()
{
    auto *root = new QVBoxLayout(this);
    const MasterCardTop top = addMasterCardTop(this, root);
    m_addNewBar = top.addNew;
    m_deleteBar = top.remove;
    m_refreshBar = top.refresh;
    m_storeBar = top.store;
    m_search = top.search;
    m_codeLbl = top.code;
    m_titleLbl = top.title;

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("cxPageControl1"));
    root->addWidget(m_pages, 1);
    auto *general = new QWidget(m_pages);
    auto *gl = new QVBoxLayout(general);
    auto *box = new QGroupBox(u8(" Στοιχεία Επιβάρυνσης"), general);
    auto *grid = new QGridLayout(box);
    gl->addWidget(box);
    int row = 0;
    // Adds a caption and its editor as the next grid row. Labels of required fields are also
    // gathered in m_required, which boldLabels later switches between bold and normal.
    auto add = [&](const char *caption, QWidget *editor, bool required) {
        auto *l = new QLabel(u8(caption), box);
        grid->addWidget(l, row, 0);
        grid->addWidget(editor, row++, 1);
        if (required)
            m_required << l;
        return l;
    };
    // A width of 0 means no length limit is set here; a positive one caps what can be typed, such
    // as 200 characters for the title.
    auto edit = [&](const char *name, int width) {
        auto *e = new QLineEdit(box);
        e->setObjectName(QLatin1String(name));
        e->setProperty("dataField", QLatin1String(name));
        if (width > 0)
            e->setMaxLength(width);
        return e;
    };
    m_id = edit("Charge_id", 0);
    m_id->setReadOnly(true);
    add("AA :", m_id, true);
    m_title = edit("Charge_Title", 200);
    add("Περιγραφή :", m_title, true);
    m_way = new QComboBox(box);
    m_way->setObjectName(QStringLiteral("Charge_CalculationWay_id"));
    // The blank first entry carries no id, so it is what a new charge starts with and what choose
    // falls back to.
    m_way->addItem(QString(), QVariant());
    for (const auto &[id, text] : finance::chargeCalculationWays())
        m_way->addItem(text, id);
    add("Τρ. υπολογισμού :", m_way, true);
    m_vat = new QComboBox(box);
    m_vat->setObjectName(QStringLiteral("Charge_VatState_id"));
    add("Φ.Π.Α :", m_vat, true);
    m_tziros = new QCheckBox(box);
    m_tziros->setObjectName(QStringLiteral("Charge_Tziros"));
    add("Τζίρος :", m_tziros, false);
    auto *ledger = new QGroupBox(u8(" Λογιστική"), general);
    auto *lg = new QGridLayout(ledger);
    gl->addWidget(ledger);
    int lrow = 0;
    auto account = [&](const char *caption, const char *name) {
        auto *e = new QLineEdit(ledger);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(100);
        lg->addWidget(new QLabel(u8(caption), ledger), lrow, 0);
        lg->addWidget(e, lrow++, 1);
        return e;
    };
    m_buyGL = account("Αγορών :", "Charge_BuyGL");
    m_sellGL = account("Πωλήσεων :", "Charge_SellGL");
    m_buyVat = account("Φ.Π.Α Αγορών :", "Charge_BuyGL_Vat");
    m_sellVat = account("Φ.Π.Α. Πωλήσεων :", "Charge_SellGL_Vat");
    gl->addStretch();
    m_pages->addTab(general, u8("Γενικά"));

    auto *buttons = new ButtonBar(this);
    m_addNew = buttons->add(QStringLiteral("add_new"), u8("Νέα Καταχώρηση"));
    m_delete = buttons->add(QStringLiteral("delete_btn"), u8("Διαγραφή"));
    m_refresh = buttons->add(QStringLiteral("refresh_btn"), u8("Ανανέωση"));
    m_store = buttons->add(QStringLiteral("store_btn"), u8("Αποθήκευση"));
    root->addLayout(buttons);
    connect(m_addNew, &QPushButton::clicked, this, &Tcharges_edit_form::add_newClick);
    connect(m_delete, &QPushButton::clicked, this, &Tcharges_edit_form::delete_btnClick);
    connect(m_refresh, &QPushButton::clicked, this, &Tcharges_edit_form::refresh_btnClick);
    connect(m_store, &QPushButton::clicked, this, &Tcharges_edit_form::store_btnClick);
    // Toolbar actions click the matching button instead of calling the slot, so there is one path
    // for both, and a click on a disabled button does nothing.
    connect(m_addNewBar, &QAction::triggered, m_addNew, &QPushButton::click);
    connect(m_deleteBar, &QAction::triggered, m_delete, &QPushButton::click);
    connect(m_refreshBar, &QAction::triggered, m_refresh, &QPushButton::click);
    connect(m_storeBar, &QAction::triggered, m_store, &QPushButton::click);
    // The close button is not created in this method, so it is searched for by name and the
    // toolbar action stays unconnected if none is found.
    if (auto *close = findChild<QPushButton *>(QStringLiteral("close_btn")))
        connect(top.close, &QAction::triggered, close, &QPushButton::click);
    connect(m_search, &QLineEdit::returnPressed, this, &Tcharges_edit_form::searchEntered);

    try {
        // The VAT states are filled before the change signals are connected below, so filling the
        // box cannot be taken for an edit. If the read fails, the message is shown and the card is
        // still built.
        fillLookup(m_vat, lists::companyVatStates(m_db, m_session.Company_ID));
    } catch (const DbError &e) {
        services.tell(e.message());
    }
    // textEdited fires for typing and not for setText, but the combo and checkbox signals below
    // also fire when the code sets a value. That is why edited has to check m_filling.
    for (QLineEdit *e : {m_title, m_buyGL, m_sellGL, m_buyVat, m_sellVat})
        connect(e, &QLineEdit::textEdited, this, &Tcharges_edit_form::edited);
    for (QComboBox *c : {m_way, m_vat})
        connect(c, &QComboBox::currentIndexChanged, this, &Tcharges_edit_form::edited);
    connect(m_tziros, &QCheckBox::toggled, this, &Tcharges_edit_form::edited);
    // Must come after the editors are created, because findChildren returns just those that exist
    // at this moment. The filter lets eventFilter see keys pressed inside the fields.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QCheckBox *>(w))
            w->installEventFilter(this);
}

void Tcharges_edit_form::loadRights()
{
    try {
        m_rights.apply(LoadFormRights(m_db, m_session.User_ID, docs::chargesRightsForm()));
        applyPageRights(m_rights, m_pages);
    } catch (const DbError &e) {
        services.tell(e.message());
    }
    // Copied outside the try block, so after a failed read these members still agree with whatever
    // m_rights holds.
    Security_New = m_rights.Security_New;
    Security_Delete = m_rights.Security_Delete;
    Security_Store = m_rights.Security_Store;
}

void Tcharges_edit_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    // The search box takes the focus a second after the card opens, unless maximised.
    QTimer::singleShot(1000, m_search, [this] {
        // Tested when the timer fires, not when the card is shown, so a card maximised within that
        // second keeps its focus. The search box is also the timer's context object, so the call
        // is dropped if the box has been destroyed by then.
        if (!isMaximized() && !(parentWidget() && parentWidget()->isMaximized()))
            m_search->setFocus();
    });
}

bool Tcharges_edit_form::eventFilter(QObject *watched, QEvent *event)
{
    // A key that cardKey handles stops here and does not reach the field; everything else takes
    // the normal route.
    if (cardKey(watched, event, m_search))
        return true;
    return ModuleForm::eventFilter(watched, event);
}

// The one place where m_state and m_commands change together. Set the state through here, or the
// buttons, the toolbar and the checks in the click handlers will disagree. The rights and the
// offline flag take part in the result, so the same state can allow different commands for
// different users.
void Tcharges_edit_form::setState(CardState state)
{
    m_state = state;
    m_commands = finance::enabledCommands(state, m_rights, m_session.Offline);
    m_addNew->setEnabled(m_commands.addNew);
    m_addNewBar->setEnabled(m_commands.addNew);
    m_delete->setEnabled(m_commands.remove);
    m_deleteBar->setEnabled(m_commands.remove);
    m_store->setEnabled(m_commands.store);
    m_storeBar->setEnabled(m_commands.store);
    m_refresh->setEnabled(m_commands.refresh);
    m_refreshBar->setEnabled(m_commands.refresh);
    // The same button serves as cancel while there are unsaved changes; delete_btnClick makes the
    // matching choice from m_state.
    m_delete->setText(state == CardState::Editing || state == CardState::New ? u8("Ακύρωση") : u8("Διαγραφή"));
}

void Tcharges_edit_form::boldLabels(bool on)
{
    for (QLabel *l : m_required) {
        QFont f = l->font();
        f.setBold(on);
        l->setFont(f);
    }
}

// Fills the editors from m_row. With an empty row every lookup fails, so the texts become blank,
// the combos go to their first entry and the checkbox is cleared; add_newClick relies on this to
// get a clean card.
void Tcharges_edit_form::showRow()
{
    // Raised for the whole fill, because setting the combos and the checkbox emits the signals
    // that call edited. Without it, reloading a charge while browsing would switch the card to
    // editing.
    m_filling = true;
    m_id->setText(field(m_row, "Charge_id").toString());
    m_title->setText(field(m_row, "Charge_Title").toString());
    choose(m_way, field(m_row, "Charge_CalculationWay_id"));
    choose(m_vat, field(m_row, "Charge_VatState_id"));
    m_tziros->setChecked(field(m_row, "Charge_Tziros").toInt() == 1);
    m_buyGL->setText(field(m_row, "Charge_BuyGL").toString());
    m_sellGL->setText(field(m_row, "Charge_SellGL").toString());
    m_buyVat->setText(field(m_row, "Charge_BuyGL_Vat").toString());
    m_sellVat->setText(field(m_row, "Charge_SellGL_Vat").toString());
    // Charge 12 shows as [12]; an empty row gives a blank label instead of empty brackets.
    m_codeLbl->setText(m_row.isEmpty() ? QString() : QStringLiteral("[%1]").arg(m_id->text()));
    m_titleLbl->setText(m_title->text());
    m_filling = false;
}

// Reads one charge by id, with an empty search string, and brings the editors, labels and state in
// line with the result. A missing row and a database error both leave an empty card and return
// false. Unsaved input is overwritten, which is what makes this method usable as the cancel of an
// edit.
bool Tcharges_edit_form::openCharge(int id)
{
    try {
        const ProcResult r = proc::SelectCharge(m_db, {.Company_ID = m_session.Company_ID, .User_ID = m_session.User_ID, .Charge_ID = id,
                                                       .Charge_SearchString = QString(), .Search_Type = 0});
        // The check for an empty list of result sets comes first, so resultSet() and row 0 are not
        // touched when nothing came back.
        m_row = r.resultSets.isEmpty() || r.resultSet().rowCount() < 1 ? QVariantMap() : lowerKeys(r.resultSet(), 0);
    } catch (const DbError &e) {
        services.tell(e.message());
        m_row.clear();
    }
    showRow();
    // The bold captions belong to a new charge; any load ends that, including the one after a
    // store.
    boldLabels(false);
    setState(m_row.isEmpty() ? CardState::Empty : CardState::Browsing);
    return !m_row.isEmpty();
}

void Tcharges_edit_form::searchEntered()
{
    // An unset picker counts as no choice. An id of 0 or less leaves the open card untouched,
    // whereas a positive id that cannot be loaded empties it.
    const int id = services.pickCharge ? services.pickCharge(m_search->text()) : 0;
    if (id <= 0 || !openCharge(id))
        return;
    m_pages->setCurrentIndex(0);
    m_title->setFocus();
}

void Tcharges_edit_form::add_newClick()
{
    // Checked here as well as on the button, since the slot can be reached without a click.
    if (!m_commands.addNew)
        return;
    // The row is cleared before showRow so that the editors become blank. Nothing is written to
    // the database at this point; the charge gets its id when it is stored.
    m_row.clear();
    showRow();
    setState(CardState::New);
    boldLabels(true);
    m_title->setFocus();
}

void Tcharges_edit_form::edited()
{
    // Only browsing turns into editing. A new card must stay new, because store_btnClick uses that
    // state to send id 0, and later keystrokes in an edit need no further change.
    if (m_filling || m_state != CardState::Browsing)
        return;
    setState(CardState::Editing);
}

void Tcharges_edit_form::store_btnClick()
{
    if (!m_commands.store)
        return;
    // Title, calculation way and VAT state are checked before the call; the returned text is the
    // message itself, and an empty one means that nothing is missing. On a refusal the card keeps
    // its state and what was typed.
    const QString missing = finance::chargeMissingField(m_title->text(), m_way->currentData(), m_vat->currentData());
    if (!missing.isEmpty()) {
        services.tell(missing);
        return;
    }
    try {
        // Id 0 asks for a new charge, so the state decides between insert and update, not the
        // contents of the id field.
        const ProcResult r = proc::StoreCharge(m_db, {.User_id = m_session.User_ID,
                                                      .Charge_id = m_state == CardState::New ? 0 : chargeId(),
                                                      .Charge_Title = m_title->text(),
                                                      .Charge_CalculationWay_id = m_way->currentData(),
                                                      .Charge_VatState_id = m_vat->currentData(),
                                                      .Charge_Tziros = m_tziros->isChecked(),
                                                      .Charge_BuyGL = m_buyGL->text(),
                                                      .Charge_SellGL = m_sellGL->text(),
                                                      .Charge_BuyGL_Vat = m_buyVat->text(),
                                                      .Charge_SellGL_Vat = m_sellVat->text(),
                                                      .Offline = m_session.Offline,
                                                      .New_Charge_id = 0});
        // On failure the method leaves before the reload, so the input stays in the card and can
        // be stored again.
        if (r.returnValue != 1) {
            services.tell(u8("Η αποθήκευση δεν ολοκληρώθηκε."));
            return;
        }
        // The id to reopen comes from the procedure's output, which is how a charge just added
        // gets its number on the card. The reload also takes the state from new or editing back to
        // browsing.
        openCharge(int(r.output(QStringLiteral("@New_Charge_id")).toLongLong()));
    } catch (const DbError &e) {
        services.tell(e.message());
    }
}

void Tcharges_edit_form::delete_btnClick()
{
    // Tested before the command check so that a delete with nothing open gets an explanation
    // instead of being silently ignored.
    if (m_state == CardState::Empty) {
        services.tell(finance::chargeNoneOpenText());
        return;
    }
    if (m_state == CardState::Editing || m_state == CardState::New) {
        // The cancel: the stored values back, nothing written.
        if (m_state == CardState::New && m_row.isEmpty()) {
            showRow();
            boldLabels(false);
            setState(CardState::Empty);
        } else {
            // An edit is undone by reading the charge again, so the card gets the current database
            // values, which may differ from those shown before the edit.
            openCharge(int(chargeId()));
        }
        return;
    }
    // The question is put after the permission check, so a user who may not delete is not asked at
    // all.
    if (!m_commands.remove || !services.ask(finance::chargeDeleteQuestion()))
        return;
    try {
        const ProcResult r = proc::Delete_Charge(m_db, {.User_id = m_session.User_ID, .Charge_id = chargeId(), .Offline = m_session.Offline});
        services.tell(r.returnValue == 1 ? finance::chargeDeletedText() : finance::chargeInUseText());
    } catch (const DbError &e) {
        services.tell(e.message());
    }
    // Runs whatever the outcome. If the charge is gone the read finds no row and the card becomes
    // empty; if it was refused as in use, the card shows it again.
    openCharge(int(chargeId()));
}

void Tcharges_edit_form::refresh_btnClick()
{
    // Without a stored charge there is nothing to read again, so a new or empty card is left as it
    // is.
    if (chargeId() > 0)
        openCharge(int(chargeId()));
}

// ---- index -----------------------------------------------------------------------------

TChargesAdvSearch_form::TChargesAdvSearch_form(QWidget *parent) : MovementsManagerForm(mainDb(), Session::current(), parent)
{
    init(QStringLiteral("ChargesAdvSearch_form"), u8(" Ευρετήριο Επιβαρύνσεων"), "Σύνθετη Αναζήτηση με Φίλτρα", "Επιβαρύνσεων");
    nameSearchButton();
}

TChargesAdvSearch_form::TChargesAdvSearch_form(Database &db, Session &session, QWidget *parent) : MovementsManagerForm(&db, &session, parent)
{
    init(QStringLiteral("ChargesAdvSearch_form"), u8(" Ευρετήριο Επιβαρύνσεων"), "Σύνθετη Αναζήτηση με Φίλτρα", "Επιβαρύνσεων");
    nameSearchButton();
}

// Must run after init, which is where the button is expected to be made; if it is not found,
// nothing is renamed.
void TChargesAdvSearch_form::nameSearchButton()
{
    if (auto *b = findChild<QPushButton *>(QStringLiteral("refresh_btn")))
        b->setText(u8("Προβολή"));
}

// Lays out the filter editors. The names given to line and combo are the keys that readValues and
// resetFilters use, so a renamed or added filter has to be changed in all three places.
void TChargesAdvSearch_form::buildFilters(QWidget *page)
{
    auto *cols = new QHBoxLayout(page);
    auto *box = new QGroupBox(u8(" Στοιχεία Επιβάρυνσης"), page);
    auto *g = new QGridLayout(box);
    int row = 0;
    auto put = [&](const char *caption, QWidget *w) {
        g->addWidget(new QLabel(u8(caption), box), row, 0);
        g->addWidget(w, row++, 1);
    };
    put("AA :", line(box, "Charge_id"));
    put("Περιγραφή :", line(box, "Charge_Title"));
    QComboBox *way = combo(box, "Charge_CalculationWay_id");
    // The blank entry without an id lets the user search across all calculation ways.
    way->addItem(QString(), QVariant());
    for (const auto &[id, text] : finance::chargeCalculationWays())
        way->addItem(text, id);
    put("Τρ. υπολογισμού :", way);
    QComboBox *vat = combo(box, "Charge_VatState_id");
    put("Φ.Π.Α :", vat);
    m_tziros = criteria::triBox(box, QStringLiteral("Charge_Tziros"), QString());
    put("Τζίρος :", m_tziros);
    put("Αγορών :", line(box, "Charge_BuyGL"));
    put("Πωλήσεων :", line(box, "Charge_SellGL"));
    put("Φ.Π.Α Αγορών :", line(box, "Charge_BuyGL_Vat"));
    put("Φ.Π.Α. Πωλήσεων :", line(box, "Charge_SellGL_Vat"));
    cols->addWidget(box, 1);
    cols->addStretch(1);
    // The editors exist even without a connection; the VAT box then simply does not get its list.
    // A failed read is reported and the page remains usable.
    if (m_db && m_session) {
        try {
            fillLookup(vat, lists::companyVatStates(*m_db, m_session->Company_ID));
        } catch (const DbError &e) {
            tell(e.message());
        }
    }
}

// Copies the filters into v and returns an error text, or an empty string when they are
// acceptable.
QString TChargesAdvSearch_form::readValues(criteria::Values &v) const
{
    const QString id = text("Charge_id").trimmed();
    // A blank id sets no id filter. Otherwise the whole trimmed text must be a number: " 12 "
    // gives 12, while "12a" returns the message before anything has been put into v.
    if (!id.isEmpty()) {
        bool ok = false;
        const qint64 n = id.toLongLong(&ok);
        if (!ok)
            return u8("Το πεδίο AA δέχεται μόνο αριθμό.");
        v.setId(QStringLiteral("Charge_id"), n);
    }
    for (const char *name : {"Charge_Title", "Charge_BuyGL", "Charge_SellGL", "Charge_BuyGL_Vat", "Charge_SellGL_Vat"})
        v.setText(QLatin1String(name), text(name).trimmed());
    v.setId(QStringLiteral("Charge_CalculationWay_id"), comboId("Charge_CalculationWay_id"));
    v.setId(QStringLiteral("Charge_VatState_id"), comboId("Charge_VatState_id"));
    // The checkbox has three states, so it is stored as a three-way value; a plain yes/no could
    // not tell an unchecked box from one left undecided.
    v.setTri(QStringLiteral("Charge_Tziros"), criteria::triOf(m_tziros));
    return {};
}

QString TChargesAdvSearch_form::condition(const criteria::Values &values, QVariantMap &binds) const
{
    return finance::chargeIndexCondition(m_db->dialect(), values, binds);
}

ServerModeSource TChargesAdvSearch_form::source(const QString &condition, const QVariantMap &binds) const
{
    return finance::chargeIndexSource(condition, binds);
}

QStringList TChargesAdvSearch_form::shownColumns() const
{
    return {QStringLiteral("Charge_id"),    QStringLiteral("Charge_Title"),  QStringLiteral("CalculationWay_title"),
            QStringLiteral("vatstate_title"), QStringLiteral("Charge_Tziros"), QStringLiteral("Charge_BuyGL"),
            QStringLiteral("Charge_SellGL"), QStringLiteral("Charge_BuyGL_Vat"), QStringLiteral("Charge_SellGL_Vat"),
            QStringLiteral("Charge_BuyGL_Vat_id"), QStringLiteral("Charge_SellGL_Vat_id")};
}

void TChargesAdvSearch_form::resetFilters()
{
    clearFilters({QStringLiteral("Charge_id"), QStringLiteral("Charge_Title"), QStringLiteral("Charge_CalculationWay_id"),
                  QStringLiteral("Charge_VatState_id"), QStringLiteral("Charge_BuyGL"), QStringLiteral("Charge_SellGL"),
                  QStringLiteral("Charge_BuyGL_Vat"), QStringLiteral("Charge_SellGL_Vat")},
                 false);
    // Reset on its own because it is not among the names passed to clearFilters. Partially checked
    // is its undecided state, while unchecked would be a choice of its own.
    if (m_tziros)
        m_tziros->setCheckState(Qt::PartiallyChecked);
}

QWidget *TChargesAdvSearch_form::openFocused()
{
    // Without a focused row the key converts to 0, so no card is opened and null is returned.
    const qint64 id = focused(keyField()).toLongLong();
    if (id <= 0 || !m_db || !m_session)
        return nullptr;
    auto *card = new Tcharges_edit_form(*m_db, *m_session);
    // The charge is loaded before the card is shown, so it appears already filled. The result is
    // not checked: a row that can no longer be read still opens a card, in the empty state.
    card->openCharge(int(id));
    FormWindows::showInArea(card, this);
    return card;
}

KOVIRA_REGISTER_FORM(Tcharges_edit_form);
KOVIRA_REGISTER_FORM(TChargesAdvSearch_form);

} // namespace kovira
