/*
 * Searches the company's bills by many criteria and shows the matches on a second page, where they
 * can be printed, exported, opened or marked as paid. refresh_btnClick drives the search: it
 * collects the editors into filters, has them turned into a condition, and puts a new server-side
 * model under the grid. The results page and its toolbar items are usable only between a search
 * that found rows and the return to the filter page. The issuer and the recipient are each held in
 * a Side, which keeps the picked party's kind and id beside its editors. Messages, questions and
 * the party dialogs go through the replaceable functions in services.
 */
#include "finance/ui/TBillsAdvSearch_form.h"

#include "core/model/grid/ServerModeModel.h"
#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "database/DbError.h"
#include "database/Dialect.h"
#include "finance/model/ChequeLists.h"
#include "finance/procedures/Cheques.h"
#include "finance/ui/ChequeWidgets.h"
#include "reports/model/ListPrint.h"
#include "reports/ui/ReportPrinter.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using finance::PartyItem;

namespace {
// The captions are Greek literals and must be read as UTF-8; the object names are plain ASCII and
// go through QLatin1String instead.
QString u8(const char *t) { return QString::fromUtf8(t); }
// The key of the grid's layout. The call on closing and the one after the first search must use
// the same key, or the user's columns would not come back.
const QString kLayout = QStringLiteral("BillsAdvSearch");

} // namespace

// Needs an existing DataModule and a current Session, since both are dereferenced here; the other
// constructor takes them from the caller.
TBillsAdvSearch_form::TBillsAdvSearch_form(QWidget *parent)
    : TBillsAdvSearch_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TBillsAdvSearch_form::TBillsAdvSearch_form(Database &db, Session &session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("BillsAdvSearch_form"));
    setWindowTitle(u8(" Ληξιάριο"));
    // Filled before build so that every handler finds them. A caller may replace or empty them:
    // the places that use them test for an empty function first, and an empty question counts as a
    // refusal.
    services.tell = [this](const QString &t) { messageDialog(this, t); };
    services.ask = [this](const QString &t) { return confirmDialog(this, t); };
    services.askMarkPaid = [] {
        return ShowMessageBox(u8(" Επεξεργασία προϊόντων"), finance::registerTexts::markQuestion(), finance::registerTexts::markDetail(), true,
                              true, false, QStringLiteral("Attention"))
            == mrYes;
    };
    // Kind 1 opens the customers and anything else the suppliers; pickSide lets only 1 and 2
    // through. The result is the party's id, and 0 or less is taken as nothing picked.
    services.pickParty = [this](int kind, const QString &text) {
        MainLookups l(m_db, m_session);
        return kind == 1 ? l.CustomersDialog(text) : l.SuppliersDialog(text);
    };
    build();
    loadLists();
    m_pages->setCurrentIndex(0);
    // Needed explicitly: the first page is already current after build, so setting index 0 emits
    // no currentChanged and its handler would not switch the results off.
    setResultsEnabled(false);
}

TBillsAdvSearch_form::~TBillsAdvSearch_form() = default;

// Returns null in two ways: with the error untouched when no search has given a model yet, and
// with the message filled when reading the rows fails. Callers tell the two apart by whether the
// error is empty.
std::unique_ptr<report::ReportDocument> TBillsAdvSearch_form::printDocument(QString *error) const
{
    if (!m_model)
        return nullptr;
    try {
        const auto rows = report::allRows(*m_model);
        report::ListPrint print;
        print.layout = QStringLiteral("bills_results.rtm");
        print.documentName = u8("Αποτελέσματα Αναζήτησης Αξιογράφων");
        return report::listDocument(*rows, print, {m_session.Company_Name, QString(), QDate::currentDate()}, error);
    } catch (const DbError &e) {
        if (error)
            *error = e.message();
        return nullptr;
    }
}

bool TBillsAdvSearch_form::printToPdf(const QString &path, QString *error) const
{
    // Without a model this gives false and leaves the error as the caller passed it, so an empty
    // error does not mean that the file was written.
    auto doc = printDocument(error);
    return doc && doc->exportPdf(path, error);
}

void TBillsAdvSearch_form::tell(const QString &text) const
{
    if (services.tell)
        services.tell(text);
}

void TBillsAdvSearch_form::build()
{
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(u8("Σύνθετη Αναζήτηση με Φίλτρα") + QStringLiteral(" — ") + u8("Αξιογράφων"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    root->addWidget(title);
    auto *bar = new QToolBar(this);
    root->addWidget(bar);
    auto button = [this](QToolBar *b, const char *name, const char *text) {
        auto *p = new QPushButton(u8(text), this);
        p->setObjectName(QLatin1String(name));
        p->setFlat(true);
        b->addWidget(p);
        return p;
    };
    QPushButton *excel = button(bar, "Excel_btn", "Εξαγωγή Πίνακα σε Excel");
    auto *prints = new QToolButton(this);
    prints->setObjectName(QStringLiteral("Print_btn"));
    prints->setText(u8("Εκτυπώσεις"));
    prints->setPopupMode(QToolButton::InstantPopup);
    auto *printMenu = new QMenu(prints);
    QAction *detailed = printMenu->addAction(u8("Αναλυτική Εκτύπωση"));
    detailed->setObjectName(QStringLiteral("dxBarButton5"));
    prints->setMenu(printMenu);
    bar->addWidget(prints);
    QPushButton *printGrid = button(bar, "PrintGrid_btn", "Εκτύπωση Αποτελεσμάτων");
    QPushButton *customise = button(bar, "Customise_btn", "Διαμόρφωση");
    // setResultsEnabled switches these together with the results tab; a new toolbar item that
    // works on the results belongs in this list too.
    m_resultItems = {excel, prints, printGrid, customise};
    connect(detailed, &QAction::triggered, this, [this] {
        QString error;
        // The document is built before the grid is disabled, so a failure returns with the grid
        // still usable. An empty error means there is nothing to print, and nothing is said.
        auto doc = printDocument(&error);
        if (!doc) {
            if (!error.isEmpty())
                tell(error);
            return;
        }
        // The results cannot change under the print.
        m_grid->setEnabled(false);
        report::showPreview(*doc, this);
        m_grid->setEnabled(true);
    });

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    auto *filtersPage = new QWidget;
    auto *resultsPage = new QWidget;
    m_pages->addTab(filtersPage, u8("Φίλτρα"));
    m_pages->addTab(resultsPage, u8("Αποτελέσματα"));
    root->addWidget(m_pages, 1);

    auto *cols = new QHBoxLayout(filtersPage);
    auto *box = new QGroupBox(filtersPage);
    auto *g = new QGridLayout(box);
    auto *main = new QVBoxLayout;
    main->addWidget(box);
    main->addStretch();
    cols->addLayout(main, 1);
    // Each grid line ends with row++ inside its last addWidget, so the order of these statements
    // is the layout. Code and number take row 0, type and state 1, the shop group 2, the issuer 3,
    // the recipient 4, location and bank 5, the account 6.
    int row = 0;
    auto line = [box](const char *name) {
        auto *e = new QLineEdit(box);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto combo = [box](const char *name) {
        auto *c = new QComboBox(box);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    auto label = [box](const char *t) { return new QLabel(u8(t), box); };
    m_code = line("code_edit");
    m_number = line("bill_number");
    g->addWidget(label("Κωδικός :"), row, 0);
    g->addWidget(m_code, row, 1);
    g->addWidget(label("Αριθμός :"), row, 2);
    g->addWidget(m_number, row++, 3);
    m_type = combo("billtype_id");
    m_state = combo("billstate_id");
    g->addWidget(label("Είδος :"), row, 0);
    g->addWidget(m_type, row, 1);
    g->addWidget(label("Κατάσταση :"), row, 2);
    g->addWidget(m_state, row++, 3);
    m_shopGroup = combo("shopGroup_id");
    g->addWidget(label("Γκρουπ Καταστ. :"), row, 0);
    g->addWidget(m_shopGroup, row++, 1, 1, 3);
    // Builds one party line and wires it to its Side. The handlers keep a reference to that Side
    // after this lambda has returned, so only a member such as m_issuer or m_taker may be passed,
    // never a local.
    auto sideRow = [&](Side &side, const char *caption, const char *kind, const char *code, const char *name, bool issuer) {
        g->addWidget(label(caption), row, 0);
        side.kind = combo(kind);
        side.kind->addItems(finance::cheque::partyItems());
        // Filling an empty combo selects its first item, so the choice is taken back to none. This
        // happens before the signal is connected below; kindChanged would otherwise run while the
        // code and name editors do not exist yet.
        side.kind->setCurrentIndex(-1);
        g->addWidget(side.kind, row, 1);
        side.code = line(code);
        side.code->setPlaceholderText(u8("Κωδικός :"));
        side.name = line(name);
        side.name->setPlaceholderText(u8("Επωνυμία :"));
        g->addWidget(side.code, row, 2);
        g->addWidget(side.name, row++, 3);
        for (QLineEdit *e : {side.code, side.name}) {
            QAction *a = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
            const bool byName = e == side.name;
            // The icon and the Enter key both lead to pickSide and differ only in byEnter, which
            // changes what is required beforehand and what is passed on to pickedParty.
            connect(a, &QAction::triggered, this, [this, &side, byName, issuer] { pickSide(side, byName, false, issuer); });
            connect(e, &QLineEdit::returnPressed, this, [this, &side, byName, issuer] { pickSide(side, byName, true, issuer); });
        }
        connect(side.kind, &QComboBox::currentIndexChanged, this, [this, &side, issuer] { kindChanged(side, issuer); });
    };
    sideRow(m_issuer, "Εκδόθηκε Από :", "issuedBy", "code_issuedBy", "name_issuedBy", true);
    sideRow(m_taker, "Ελήφθη Από :", "takenBy", "code_takenBy", "name_takenBy", false);
    m_whereIs = combo("Bill_WhereIS_combo");
    m_bank = combo("bank_id");
    g->addWidget(label("Βρίσκεται εις :"), row, 0);
    g->addWidget(m_whereIs, row, 1);
    g->addWidget(label("Τράπεζα :"), row, 2);
    g->addWidget(m_bank, row++, 3);
    m_account = combo("bill_CompanyAccount_id");
    g->addWidget(label("Τραπεζικός Λογ. :"), row, 0);
    g->addWidget(m_account, row++, 1, 1, 3);

    auto *side = new QVBoxLayout;
    cols->addLayout(side);
    auto *dates = new QGroupBox(u8(" Ημερομηνίες "), filtersPage);
    auto *dg = new QGridLayout(dates);
    // The last two parameters are references to pointers, so the created editors land directly in
    // the members that filters and newClick read.
    auto pair = [&](int r, const char *caption, const char *a, const char *b, QDateEdit *&first, QDateEdit *&second) {
        first = criteria::dateEdit(dates, QLatin1String(a));
        second = criteria::dateEdit(dates, QLatin1String(b));
        criteria::pairDayEditors(first, second);
        criteria::addPairRow(dg, r, new QLabel(u8(caption), dates), first, second);
    };
    pair(0, "Έκδοσης :", "start_dateofissue", "end_dateofissue", m_issue1, m_issue2);
    pair(1, "Λήξης :", "start_dateOfExpiry", "end_dateOfExpiry", m_expiry1, m_expiry2);
    pair(2, "Εξόφλησης :", "start_dateofpayment", "end_dateofpayment", m_payment1, m_payment2);
    side->addWidget(dates);
    auto *sums = new QGroupBox(u8(" Ποσά "), filtersPage);
    auto *sg = new QGridLayout(sums);
    const auto [s1, s2] = criteria::numberEditors(sums, QStringLiteral("start_sum"), QStringLiteral("end_sum"));
    m_sum1 = s1;
    m_sum2 = s2;
    criteria::addPairRow(sg, 0, new QLabel(u8("Συνολική Αξία :"), sums), m_sum1, m_sum2);
    side->addWidget(sums);
    side->addStretch();

    auto *rl = new QVBoxLayout(resultsPage);
    m_grid = new DataGrid(resultsPage);
    m_grid->setObjectName(QStringLiteral("Bills_AdvSearch"));
    m_grid->setUserName(m_session.Username);
    rl->addWidget(m_grid, 1);
    m_count = new QLabel(resultsPage);
    m_count->setObjectName(QStringLiteral("RzPanel1"));
    rl->addWidget(m_count);

    auto *buttons = new QHBoxLayout;
    auto bottom = [this, buttons](const char *name, const char *text) {
        auto *p = new QPushButton(u8(text), this);
        p->setObjectName(QLatin1String(name));
        buttons->addWidget(p);
        return p;
    };
    QPushButton *refresh = bottom("refresh_btn", "Προβολή");
    QPushButton *clear = bottom("new", "Καθαρισμός Κριτηρίων");
    buttons->addStretch();
    QPushButton *close = bottom("close_btn", "Κλείσιμο");
    root->addLayout(buttons);

    connect(refresh, &QPushButton::clicked, this, &TBillsAdvSearch_form::refresh_btnClick);
    connect(clear, &QPushButton::clicked, this, &TBillsAdvSearch_form::newClick);
    connect(close, &QPushButton::clicked, this, [this] {
        // Without a model the grid has never received its columns, or has lost them after a
        // refused search, so there is no layout worth keeping.
        if (m_model)
            StoreRestoreServerModeGridLayout(1, tableLayoutFile(m_session.Username), m_grid, kLayout);
        QWidget::close();
    });
    connect(excel, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_grid); });
    connect(printGrid, &QPushButton::clicked, this, [this] { PrintGrid(m_grid, windowTitle()); });
    connect(customise, &QPushButton::clicked, this, [this] { ShowColumnCustomizationServerMode(m_grid); });
    // Going back to the filters closes the results until the next successful search, so rows are
    // not reached from there while the criteria above them are being changed.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0)
            setResultsEnabled(false);
    });
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        const qint64 id = m_grid->value(m_grid->focusedRow(), QStringLiteral("bill_id")).toLongLong();
        if (id <= 0)
            return;
        // The bill window is known here only by its registered name, and openBill only by name and
        // int argument. Renaming either, or changing the argument type, still compiles but the
        // bill no longer opens.
        QWidget *card = FormRegistry::global().create(QStringLiteral("Tbills_edit_form"));
        if (!card)
            return;
        FormWindows::showInArea(card, this);
        QMetaObject::invokeMethod(card, "openBill", Q_ARG(int, int(id)));
    });
    // The right button opens the register's own menu, not the grid's cell menu.
    m_grid->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    // Removes only the connections whose receiver is the grid; with them in place, one right click
    // would open two menus in turn.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        QAction *paid = menu.addAction(u8("Μετατροπή σε εξοφλημένα"));
        paid->setObjectName(QStringLiteral("dxBarButton7"));
        paid->setEnabled(!m_session.Offline);
        // exec gives null when the menu is dismissed, which never equals the action. Offline the
        // item is disabled and cannot be chosen, and markPaid passes the offline state to the
        // procedure as well.
        if (menu.exec(m_grid->view()->viewport()->mapToGlobal(at)) == paid)
            markPaid();
    });
}

void TBillsAdvSearch_form::loadLists()
{
    const finance::ChequeLists l = finance::chequeLists(m_db, m_session.Company_ID);
    fillLookup(m_type, l.types);
    fillLookup(m_state, l.states);
    fillLookup(m_whereIs, l.locations);
    fillLookup(m_bank, l.banks);
    fillLookup(m_account, l.accounts);
    fillLookup(m_shopGroup, l.shopGroups);
}

QDate TBillsAdvSearch_form::startExpiry() const { return criteria::dateOf(m_expiry1); }
// An invalid date stands for no limit and becomes the editor's no-filter date, the same value
// newClick sets.
void TBillsAdvSearch_form::setStartExpiry(const QDate &d) { m_expiry1->setDate(d.isValid() ? d : criteria::noFilterDate()); }
QDate TBillsAdvSearch_form::endExpiry() const { return criteria::dateOf(m_expiry2); }
void TBillsAdvSearch_form::setEndExpiry(const QDate &d) { m_expiry2->setDate(d.isValid() ? d : criteria::noFilterDate()); }
int TBillsAdvSearch_form::issuedBy() const { return m_issuer.kind->currentIndex(); }
void TBillsAdvSearch_form::setIssuedBy(int index) { m_issuer.kind->setCurrentIndex(index); }
// The state list starts with its empty item: index 0 of the property is the first state.
int TBillsAdvSearch_form::billstateIndex() const { return m_state->currentIndex() - 1; }
// Shifts by one for the empty item and falls back to it when the index is too high. With four
// items, that is the empty one and three states, index 2 selects item 3, while index 3 would need
// item 4 and selects item 0. Index -1 also gives item 0.
void TBillsAdvSearch_form::setBillstateIndex(int index) { m_state->setCurrentIndex(index + 1 < m_state->count() ? index + 1 : 0); }

// Takes a snapshot of the editors and checks nothing: the sums go over as typed text, and
// refresh_btnClick stops if registerQuery reports an error. A party combo without a choice has
// index -1, which is cast to PartyItem as it is.
finance::RegisterFilters TBillsAdvSearch_form::filters() const
{
    finance::RegisterFilters f;
    f.code = m_code->text();
    f.number = m_number->text();
    f.billtype = m_type->currentData();
    f.billstate = m_state->currentData();
    f.shopGroup = m_shopGroup->currentData();
    f.whereIs = m_whereIs->currentData();
    f.bank = m_bank->currentData();
    f.account = m_account->currentData();
    f.issuerItem = PartyItem(m_issuer.kind->currentIndex());
    f.issuerCode = m_issuer.code->text();
    f.issuerId = m_issuer.id;
    f.takerItem = PartyItem(m_taker.kind->currentIndex());
    f.takerCode = m_taker.code->text();
    f.takerId = m_taker.id;
    f.issue1 = criteria::dateOf(m_issue1);
    f.issue2 = criteria::dateOf(m_issue2);
    f.expiry1 = criteria::dateOf(m_expiry1);
    f.expiry2 = criteria::dateOf(m_expiry2);
    f.payment1 = criteria::dateOf(m_payment1);
    f.payment2 = criteria::dateOf(m_payment2);
    f.sum1 = m_sum1->text();
    f.sum2 = m_sum2->text();
    return f;
}

void TBillsAdvSearch_form::setResultsEnabled(bool on)
{
    m_pages->setTabEnabled(1, on);
    for (QWidget *w : std::as_const(m_resultItems))
        w->setEnabled(on);
}

// Passes three gates before anything is shown: the criteria must be valid, a search without
// filters must be confirmed, and there must be at least one row. Only the refused confirmation
// empties the grid; the other two leave the earlier results in place.
void TBillsAdvSearch_form::refresh_btnClick()
{
    const finance::RegisterQuery q = finance::registerQuery(m_db.dialect(), filters(), m_session.Company_ID, m_session.User_Shops2See_Ids);
    if (!q.error.isEmpty()) {
        tell(q.error);
        return;
    }
    if (!q.filtered && !(services.ask && services.ask(finance::registerTexts::noFilters()))) {
        // The grid lets go of the model before it is destroyed; the other order would leave it
        // pointing at freed memory for a moment.
        m_grid->setModel(nullptr);
        m_model.reset();
        return;
    }
    try {
        // Held locally until it proves to have rows, so an empty result or an exception discards
        // the new model and leaves m_model alone. The failure signal is connected before the first
        // sort and count so that their errors are reported too.
        auto model = std::make_unique<ServerModeModel>(m_db, finance::registerSource(m_db.dialect(), q.condition, q.binds));
        connect(model.get(), &ServerModeModel::fetchFailed, this, [this](const QString &m) { tell(m); });
        const int number = finance::registerShownColumns().indexOf(QStringLiteral("bill_number"));
        model->sort(number, Qt::AscendingOrder);
        if (model->rowCount() == 0) {
            tell(finance::registerTexts::noRows());
            return;
        }
        // The grid must move to the new model first, because the assignment to m_model destroys
        // the one it was showing.
        m_grid->setModel(model.get());
        m_model = std::move(model);
        // Runs once per window, at the first search that finds rows, so later searches keep the
        // columns as the user has arranged them. The defaults come first, visibility and then
        // position, with the n-th shown field moved to place n; the stored layout is applied last
        // so that it wins over them.
        if (!m_layoutRestored) {
            m_layoutRestored = true;
            const QStringList shown = finance::registerShownColumns();
            for (const QString &fld : m_grid->fields())
                m_grid->setColumnVisible(fld, shown.contains(fld, Qt::CaseInsensitive));
            for (int i = 0; i < shown.size(); ++i)
                m_grid->moveColumn(shown.at(i), i);
            for (const char *hidden : {"bill_id", "bill_issuedByCustomer_id", "bill_TakenByCustomer_id"})
                m_grid->hideDataField(QString::fromLatin1(hidden).toLower());
            StoreRestoreServerModeGridLayout(2, tableLayoutFile(m_session.Username), m_grid, kLayout);
        }
        setResultsEnabled(true);
        m_pages->setCurrentIndex(1);
        m_count->setText(u8(" Αποτελέσματα :  ") + QString::number(m_model->rowCount()));
    } catch (const DbError &e) {
        tell(e.message());
    }
}

void TBillsAdvSearch_form::newClick()
{
    // Coming from the results, this also disables them through currentChanged. The model stays in
    // the grid but cannot be reached until the next search.
    m_pages->setCurrentIndex(0);
    m_code->clear();
    m_number->clear();
    for (QComboBox *c : {m_type, m_state, m_whereIs, m_account, m_shopGroup, m_bank})
        c->setCurrentIndex(0);
    for (Side *s : {&m_issuer, &m_taker}) {
        // Changing the index runs kindChanged at once, which rewrites both texts, the read-only
        // state and the type. The explicit resets must therefore follow it, and they are needed
        // anyway, since an index that is already -1 emits no signal.
        s->kind->setCurrentIndex(-1);
        s->code->clear();
        s->name->clear();
        s->code->setReadOnly(false);
        s->name->setReadOnly(false);
        s->id = 0;
        s->type = 0;
    }
    for (QDateEdit *d : {m_issue1, m_issue2, m_expiry1, m_expiry2, m_payment1, m_payment2})
        d->setDate(criteria::noFilterDate());
    m_sum1->clear();
    m_sum2->clear();
}

// Follows the kind combo, whether the user or the code changes it. The chosen item decides the
// text of both editors and whether they can be typed in, and side.type becomes the kind that
// pickSide later searches by.
void TBillsAdvSearch_form::kindChanged(Side &side, bool issuer)
{
    const PartyItem item = PartyItem(side.kind->currentIndex());
    const finance::PartyEdits e = finance::partyEdits(item, false);
    side.type = finance::sideKind(item);
    for (QLineEdit *ed : {side.code, side.name}) {
        ed->setReadOnly(e.readOnly);
        ed->setText(e.text);
    }
    if (issuer && (item == PartyItem::Customer || item == PartyItem::Supplier))
        side.id = 0;
}

// Opens the dialog for the side's remembered kind and writes the picked party into both editors
// and the id. A type other than 1 or 2 has no dialog, so the call ends quietly.
void TBillsAdvSearch_form::pickSide(Side &side, bool byName, bool byEnter, bool issuer)
{
    // Enter on the issuer side goes by the remembered kind alone; the recipient's needs a
    // chosen item.
    if (byEnter && !issuer && side.kind->currentIndex() < 0)
        return;
    if ((side.type != 1 && side.type != 2) || !services.pickParty)
        return;
    QLineEdit *edit = byName ? side.name : side.code;
    const int id = services.pickParty(side.type, side.code->text());
    if (id <= 0) {
        // Nothing was picked: the text stays but is selected, so the next key typed replaces it.
        edit->selectAll();
        return;
    }
    try {
        // Enter passes an empty text where the icon passes what the field holds. If no party comes
        // back, the side keeps its former code, name and id.
        const auto party = finance::pickedParty(m_db, m_session, id, side.type, byEnter ? QString() : edit->text());
        if (!party)
            return;
        side.code->setText(party->code);
        side.name->setText(party->name);
        side.id = party->rememberedId;
    } catch (const DbError &e) {
        tell(e.message());
    }
}

// Asks first and looks at the selection afterwards. Rows without a positive bill id are skipped,
// so selected rows with ids 12, 0 and 15 send 12 and 15, joined into a single call.
void TBillsAdvSearch_form::markPaid()
{
    if (!services.askMarkPaid || !services.askMarkPaid())
        return;
    QList<qint64> ids;
    for (int r : m_grid->selectedRows())
        if (const qint64 id = m_grid->value(r, QStringLiteral("bill_id")).toLongLong(); id > 0)
            ids << id;
    if (ids.isEmpty()) {
        tell(u8("Δεν έχετε επιλέξει εγγραφές για επεξεργασία."));
        return;
    }
    try {
        const ProcResult r = proc::BillsMarkPaid(m_db, {.User_id = m_session.User_ID, .Bill_ids = IdList::join(ids), .Offline = m_session.Offline});
        // The procedure answers with codes, not exceptions, for refusals: 0 when the user lacks
        // the right and -1 when working offline. DbError covers failures of the call itself.
        if (r.returnValue == 0)
            tell(u8("Δεν έχετε δικαίωμα αλλαγής αξιογράφων."));
        else if (r.returnValue == -1)
            tell(u8("Η ενέργεια δεν επιτρέπεται σε λειτουργία εκτός σύνδεσης."));
    } catch (const DbError &e) {
        tell(e.message());
    }
}

KOVIRA_REGISTER_FORM(TBillsAdvSearch_form);

} // namespace kovira
