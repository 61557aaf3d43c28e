/*
 * Builds a search window for customers or suppliers: criteria on one tab, found rows on the other.
 * A table of filters from partyFilters() drives the criteria page, the lists in its combos and the
 * reading of the input, so the three stay in step through the control names kept in m_controls. A
 * search turns the input into an SQL condition with bind values, loads it into an ordinary or a
 * server-mode grid model, and opens the results tab if rows were found. Printing, labels, SMS,
 * activation and cell editing then work on that model or on the stored condition. PartyType and
 * gridMode are read throughout to choose texts, queries and helpers.
 */
#include "parties/ui/TcustomersAdvSearch_form.h"

#include "core/model/criteria/SearchGrid.h"
#include "core/model/grid/BackgroundDataset.h"
#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/procedures/SessionProcedures.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/GridSelection.h"
#include "parties/procedures/CustomerIndexActions.h"
#include "parties/procedures/CustomerSearchDecl.h"
#include "parties/procedures/PartyMessages.h"
#include "parties/ui/Tcustomers_edit_form.h"
#include "reports/ui/ReportPrinter.h"
#include "reports/ui/TReportDesigner_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace parties;
using criteria::dateEdit;
using criteria::dateOf;

namespace {

// The leading blank belongs to the window title; ask() passes the same text a second time with the
// blank trimmed off.
QString captionOf(PartyType party)
{
    return party == PartyType::Supplier ? QStringLiteral(" Ευρετήριο Προμηθευτών") : QStringLiteral(" Ευρετήριο Πελατών");
}
// A date editor has no empty state, so this date stands for "no date chosen"; newClick() puts it
// back into the date criteria.
const QDate kNoDate = criteria::noFilterDate();

// Copies what the form needs out of the current session, so the form later works from its own
// copy. With no session open it returns a default-constructed value, and the grid mode is then not
// read from the database.
CustomerIndexSession sessionIndex()
{
    CustomerIndexSession s;
    if (const Session *session = Session::current()) {
        s.companyId = session->Company_ID;
        s.userId = session->User_ID;
        s.userName = session->Username;
        s.programId = session->Program_ID;
        s.offline = session->Offline;
        s.visibleShops = session->User_Shops2See_Ids.trimmed();
        s.region = session->Region;
        // Must come after the user and company ids have been copied, since it takes both from s
        // and not from the session.
        s.gridMode = criteria::searchGridMode(DataModule::instance()->Varnholt(), s.userId, s.companyId);
    }
    return s;
}

Database &mainDatabase() { return DataModule::instance()->Varnholt(); }

// Mode 1 means server mode and every other number means the ordinary grid. The same test, gridMode
// == 1, is repeated wherever a helper has a server variant, so a new mode would have to be handled
// in those places too.
CustomerGridMode gridMode(int mode) { return mode == 1 ? CustomerGridMode::Server : CustomerGridMode::Ordinary; }

// The criteria laid out in two columns: the customer's data, then the rest.
bool leftColumn(const QString &control)
{
    // A control that is not listed here goes to the right column. For a pair it is enough to list
    // the first name: "start_age" brings its upper bound along and "day" brings the month, because
    // both editors are placed in one row.
    static const QStringList left{QStringLiteral("code_edit"), QStringLiteral("afm"),     QStringLiteral("phone1"),
                                  QStringLiteral("cellphone"), QStringLiteral("name_edit"), QStringLiteral("first_name"),
                                  QStringLiteral("fatherName"), QStringLiteral("address"), QStringLiteral("zipcode"),
                                  QStringLiteral("city"),       QStringLiteral("district"), QStringLiteral("email"),
                                  QStringLiteral("facebook"),   QStringLiteral("systhse"),  QStringLiteral("sex"),
                                  QStringLiteral("start_age"),  QStringLiteral("day")};
    return left.contains(control);
}

} // namespace

// Takes the database and the session of the running program; the other constructors let the caller
// supply them.
TcustomersAdvSearch_form::TcustomersAdvSearch_form(QWidget *parent) : TcustomersAdvSearch_form(mainDatabase(), sessionIndex(), parent) {}

TcustomersAdvSearch_form::TcustomersAdvSearch_form(Database &db, CustomerIndexSession session, QWidget *parent)
    : TcustomersAdvSearch_form(db, std::move(session), PartyType::Customer, parent)
{
}

// The order of the last steps matters: build() creates the controls, fillLists() looks up the
// combos among them, and applyEdition() hides some of them. The body tells the two indexes apart
// by suppliers(), so m_party has to be set in the initializer list.
TcustomersAdvSearch_form::TcustomersAdvSearch_form(Database &db, CustomerIndexSession session, PartyType party, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(std::move(session)), m_party(party)
{
    setObjectName(suppliers() ? QStringLiteral("TSuppliersAdvSearch_form") : QStringLiteral("TcustomersAdvSearch_form"));
    setWindowTitle(captionOf(m_party));
    // The dialogs are held in replaceable function members, and this is their default. messageBox,
    // showPrint and designLayout are called without a test for being set, so whoever replaces them
    // must supply something callable; pickCustomer may be empty and then counts as "nothing
    // picked".
    messageBox = [](const QString &c, const QString &b, const QString &s, bool y, bool n, bool cont, const QString &icon) {
        return ShowMessageBox(c, b, s, y, n, cont, icon);
    };
    // Returns the chosen id. Without a session it returns 0, which lookupCustomer() handles like a
    // lookup that was left without a choice.
    pickCustomer = [this](const QString &text) -> qint64 {
        const Session *s = Session::current();
        if (!s)
            return 0;
        MainLookups lookups(m_db, *s);
        return suppliers() ? lookups.SuppliersDialog(text) : lookups.CustomersDialog(text);
    };
    showPrint = [this](CardPrint &p) {
        report::ReportDocument doc(p.layout, p.data, p.options);
        report::showPreview(doc, this);
    };
    designLayout = [this](const QString &file, const report::ReportTable &sample) { return TReportDesigner_form::design(file, sample, this); };
    build();
    fillLists();
    applyEdition();
    // Opened: the criteria shown, the results and their actions waiting for a search.
    m_pages->setCurrentIndex(0);
    // The first tab is already current after build(), so setCurrentIndex(0) emits no
    // currentChanged and the handler that normally locks the results does not run. The tab and its
    // buttons are therefore locked here by hand.
    m_pages->setTabEnabled(1, false);
    for (QPushButton *b : m_resultButtons)
        b->setEnabled(false);
}

TcustomersAdvSearch_form::~TcustomersAdvSearch_form()
{
    // m_model is a member and is destroyed before the child widgets, which go in the base class
    // destructor. Detaching it first keeps the grid from holding a pointer to a model that no
    // longer exists.
    if (m_grid)
        m_grid->setModel(nullptr);
    m_print.reset(); // cancels a fill still running and waits for its worker
}

// Looks among the registered criteria first and then among the child widgets by object name. The
// second step is what finds the labels, such as "doctor_lbl", which are not in m_controls. The
// result is null if neither knows the name.
QWidget *TcustomersAdvSearch_form::control(const QString &name) const
{
    if (QWidget *w = m_controls.value(name))
        return w;
    return findChild<QWidget *>(name);
}

// Name under which the grid layout is stored. Party and mode both enter into it, so the layouts do
// not overwrite one another: suppliers in mode 1 give "SuppliersAdvSearchServer", customers in
// another mode give "CustomersAdvSearch".
QString TcustomersAdvSearch_form::viewName() const
{
    const QString base = suppliers() ? QStringLiteral("SuppliersAdvSearch") : QStringLiteral("CustomersAdvSearch");
    return m_session.gridMode == 1 ? base + QStringLiteral("Server") : base;
}

// With yesNo set, the box offers yes and no with the "Attention" icon; otherwise it has a single
// continue button and the "Next" icon. The answer is returned as the box gives it, so a question
// has to be compared with mrYes.
int TcustomersAdvSearch_form::ask(const QString &text, bool yesNo)
{
    const QString caption = captionOf(m_party);
    return messageBox(caption, caption.trimmed(), text, yesNo, yesNo, !yesNo, yesNo ? QStringLiteral("Attention") : QStringLiteral("Next"));
}

// Creates both tabs and the bottom bar and connects their buttons. It must run once, before
// anything that uses m_pages, m_grid or m_controls.
void TcustomersAdvSearch_form::build()
{
    auto *root = new QVBoxLayout(this);
    auto *header = new QVBoxLayout;
    auto *h1 = new QLabel(QStringLiteral("Σύνθετη Αναζήτηση με Φίλτρα"), this);
    h1->setObjectName(QStringLiteral("Header_lbl"));
    QFont f = h1->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    h1->setFont(f);
    auto *h2 = new QLabel(suppliers() ? QStringLiteral("Προμηθευτών") : QStringLiteral("Πελατών"), this);
    h2->setObjectName(QStringLiteral("Header2_lbl"));
    header->addWidget(h1);
    header->addWidget(h2);
    root->addLayout(header);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    root->addWidget(m_pages, 1);

    auto *scroll = new QScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("Filtra_tab"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildCriteria());
    m_pages->addTab(scroll, QStringLiteral("Φίλτρα"));

    auto *results = new QWidget(m_pages);
    results->setObjectName(QStringLiteral("Results_tab"));
    auto *rl = new QVBoxLayout(results);
    auto *tools = new ButtonBar(results, ButtonBar::Close::None);
    QPushButton *excel = tools->add(QStringLiteral("Excel_btn"), QStringLiteral("Εξαγωγή Πίνακα σε Excel"));
    // The handlers in this toolbar capture this and read m_grid at the time of the click. That
    // matters because the grid is created further down; capturing the pointer by value here would
    // capture it before it is set.
    connect(excel, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_grid); });
    QPushButton *prints = tools->add(QStringLiteral("Prints_btn"), QStringLiteral("Εκτυπώσεις"));
    prints->setMenu(buildPrintsMenu(prints));
    QPushButton *printGrid = tools->add(QStringLiteral("PrintGrid_btn"), QStringLiteral("Εκτύπωση Αποτελεσμάτων"));
    connect(printGrid, &QPushButton::clicked, this, [this] { PrintGrid(m_grid, windowTitle()); });
    QPushButton *customize = tools->add(QStringLiteral("Customize_btn"), QStringLiteral("Διαμόρφωση"));
    connect(customize, &QPushButton::clicked, this, [this] {
        if (m_session.gridMode == 1)
            ShowColumnCustomizationServerMode(m_grid);
        else
            ShowColumnCustomization(m_grid);
    });
    // These buttons are locked and released together: locked by the constructor and on return to
    // the criteria, released by showResults(). The close button is left out of the list and so
    // stays usable.
    m_resultButtons << excel << prints << printGrid << customize;
    // m_edit exists for customers only and stays null for suppliers, which is why later code tests
    // it before use.
    if (!suppliers()) {
        m_edit = tools->add(QStringLiteral("Edit_btn"), QStringLiteral("Επεξεργασία"));
        m_edit->setCheckable(true);
        // clicked arrives after the button has already toggled, so isChecked() is the state the
        // user asks for. setQuickEdit() may refuse it and set the button back; setChecked() does
        // not emit clicked, so this does not call itself again.
        connect(m_edit, &QPushButton::clicked, this, [this] { setQuickEdit(m_edit->isChecked()); });
        m_resultButtons << m_edit;
    }
    connect(tools->add(QStringLiteral("Close_btn"), QStringLiteral("Κλείσιμο")), &QPushButton::clicked, this,
            &TcustomersAdvSearch_form::close_btnClick);
    tools->addStretch();
    rl->addLayout(tools);
    m_grid = new DataGrid(results);
    m_grid->setObjectName(suppliers() ? QStringLiteral("SuppliersAdvSearch_grid") : QStringLiteral("CustomersAdvSearch_grid"));
    m_grid->setUserName(m_session.userName);
    rl->addWidget(m_grid, 1);
    // The right button opens the actions on the selected customers, not the cell menu.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!m_model)
            return;
        QMenu *menu = rowMenu();
        // A scroll area reports this position in viewport coordinates, so the viewport has to do
        // the mapping; mapping from the view itself would shift the menu by the size of the
        // headers. exec() blocks until the menu closes, after which it can be handed to
        // deleteLater().
        menu->exec(m_grid->view()->viewport()->mapToGlobal(pos));
        menu->deleteLater();
    });
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] { openCard(); });
    m_count = new QLabel(results);
    m_count->setObjectName(QStringLiteral("ResultCount_pane"));
    rl->addWidget(m_count);
    m_pages->addTab(results, QStringLiteral("Αποτελέσματα"));
    // Handles the return to the criteria, index 0. The model and its rows are kept; what is
    // withdrawn is the access to them, until showResults() opens it again.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (i != 0)
            return;
        // Editing ends before the buttons are locked, so an open cell editor still posts its value
        // and the edit button does not stay pressed while disabled.
        if (m_edit && m_edit->isChecked())
            setQuickEdit(false);
        // Back on the criteria: the results wait for the next search that finds rows.
        m_pages->setTabEnabled(1, false);
        for (QPushButton *b : m_resultButtons)
            b->setEnabled(false);
    });

    auto *bar = new ButtonBar(this);
    connect(bar->add(QStringLiteral("new"), QStringLiteral("Καθαρισμός Κριτηρίων")), &QPushButton::clicked, this,
            &TcustomersAdvSearch_form::newClick);
    QPushButton *search = bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Προβολή"));
    search->setDefault(false);
    connect(search, &QPushButton::clicked, this, &TcustomersAdvSearch_form::refresh_btnClick);
    // Esc, which clicks "close_btn", does not close the supplier index.
    if (suppliers() && bar->closeButton())
        bar->closeButton()->setObjectName(QStringLiteral("Close2_btn"));
    root->addLayout(bar);
    resize(1100, 720);
}

// Creates one row for each filter of the party and registers the input widgets under the names
// that fillLists(), readCriteria() and newClick() use. The returned widget has no parent yet; the
// scroll area in build() takes ownership of it.
QWidget *TcustomersAdvSearch_form::buildCriteria()
{
    auto *w = new QWidget;
    auto *cols = new QHBoxLayout(w);
    auto *leftBox = new QGroupBox(suppliers() ? QStringLiteral(" Στοιχεία Προμηθευτή ") : QStringLiteral(" Στοιχεία Πελάτη "), w);
    auto *rightBox = new QGroupBox(QStringLiteral(" Λοιπά Κριτήρια "), w);
    auto *left = new QGridLayout(leftBox);
    auto *right = new QGridLayout(rightBox);
    QList<QWidget *> order;
    for (const CustomerFilter &flt : partyFilters(m_party)) {
        const QString name = QString::fromLatin1(flt.control);
        QGridLayout *g = leftColumn(name) ? left : right;
        QWidget *parent = g == left ? leftBox : rightBox;
        // An empty QGridLayout already reports one row, so the first criterion lands in row 1 and
        // row 0 stays empty. Each group counts its own rows, so the two columns grow
        // independently.
        const int row = g->rowCount();
        // The label is made before the kind is known. The kinds that show no label of their own
        // delete it again, before it has been put in a layout. Its name, the control's plus
        // "_lbl", is how applyEdition() finds it later.
        auto *label = new QLabel(QString::fromUtf8(flt.caption), parent);
        label->setObjectName(name + QStringLiteral("_lbl"));
        switch (flt.kind) {
        case CustomerFilterKind::Prefix: {
            auto *e = new QLineEdit(parent);
            e->setObjectName(name);
            g->addWidget(label, row, 0);
            g->addWidget(e, row, 1, 1, 3);
            m_controls.insert(name, e);
            order << e;
            // In these two boxes Enter starts a lookup, while in the other text boxes it moves to
            // the next field. fromCode remembers which box was used, since lookupCustomer() fills
            // and focuses differently for each.
            if (name == u"code_edit" || name == u"name_edit") {
                // Enter, or the box's button, opens the customer lookup with the typed text.
                QAction *pick = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
                pick->setObjectName(name + QStringLiteral("_pick"));
                pick->setToolTip(suppliers() ? QStringLiteral("Αναζήτηση προμηθευτή") : QStringLiteral("Αναζήτηση πελάτη"));
                const bool fromCode = name == u"code_edit";
                connect(pick, &QAction::triggered, this, [this, e, fromCode] { lookupCustomer(e, fromCode); });
                connect(e, &QLineEdit::returnPressed, this, [this, e, fromCode] { lookupCustomer(e, fromCode); });
            } else {
                connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
            }
            break;
        }
        case CustomerFilterKind::Lookup:
        case CustomerFilterKind::Sex:
        case CustomerFilterKind::Activity: {
            auto *c = new QComboBox(parent);
            c->setObjectName(name);
            // Sex gets a blank first entry, and activity gets none because its first entry is
            // itself the "all" choice. readCriteria() passes on the text for sex but the index for
            // activity, so the order of customerActivityItems() carries meaning. Lookup combos
            // stay empty here and are filled by fillLists().
            if (flt.kind == CustomerFilterKind::Sex) {
                c->addItem(QString());
                c->addItems(sexItems());
            } else if (flt.kind == CustomerFilterKind::Activity) {
                c->addItems(customerActivityItems());
            }
            g->addWidget(label, row, 0);
            g->addWidget(c, row, 1, 1, 3);
            m_controls.insert(name, c);
            order << c;
            break;
        }
        case CustomerFilterKind::Age:
        case CustomerFilterKind::Amount:
        case CustomerFilterKind::Dates: {
            // A range uses two editors, each registered under its own name. readCriteria() visits
            // the filter once, through the first name, and fetches the second by control2.
            const QString name2 = QString::fromLatin1(flt.control2);
            QWidget *a = nullptr, *b = nullptr;
            if (flt.kind == CustomerFilterKind::Dates) {
                auto *da = dateEdit(parent, name), *db = dateEdit(parent, name2);
                criteria::pairDayEditors(da, db);
                a = da;
                b = db;
            } else {
                const auto [ea, eb] = criteria::numberEditors(parent, name, name2);
                for (QLineEdit *e : {ea, eb})
                    connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
                a = ea;
                b = eb;
            }
            criteria::addPairRow(g, row, label, a, b);
            m_controls.insert(name, a);
            m_controls.insert(name2, b);
            order << a << b;
            break;
        }
        case CustomerFilterKind::Flag: {
            auto *c = new QCheckBox(QString::fromUtf8(flt.caption), parent);
            c->setObjectName(name);
            g->addWidget(c, row, 1, 1, 3);
            // The check box shows the caption itself, so a separate label would repeat it.
            delete label;
            m_controls.insert(name, c);
            order << c;
            break;
        }
        case CustomerFilterKind::Hearings:
            delete label; // in the additional-information group below
            break;
        case CustomerFilterKind::BirthDay: {
            auto *day = new QSpinBox(parent);
            day->setObjectName(name);
            // 0 is the "no day" value below the real days 1 to 31. The special text shows it as
            // blank, and it has to be a space because Qt takes an empty string to mean that no
            // special text is wanted.
            day->setRange(0, 31);
            day->setSpecialValueText(QStringLiteral(" "));
            day->setToolTip(QStringLiteral("Ημέρα"));
            auto *month = new QComboBox(parent);
            month->setObjectName(QStringLiteral("month"));
            // The blank entry at index 0 shifts the months by one, so with monthItems() in
            // calendar order the index equals the month number, for example 3 for March.
            // presetBirthday() and readCriteria() both depend on this.
            month->addItem(QString());
            month->addItems(monthItems());
            g->addWidget(label, row, 0);
            g->addWidget(day, row, 1);
            g->addWidget(month, row, 2, 1, 2);
            m_controls.insert(name, day);
            m_controls.insert(QStringLiteral("month"), month);
            order << day << month;
            break;
        }
        // The month combo was already created in the same row as the day, so this filter adds no
        // widget of its own.
        case CustomerFilterKind::BirthMonth:
            delete label;
            break;
        }
    }
    cols->addWidget(leftBox, 1);
    auto *rightCol = new QVBoxLayout;
    rightCol->addWidget(rightBox);
    if (suppliers()) {
        // No edition-dependent part in the supplier index; its few rows stay at the top.
        left->setRowStretch(left->rowCount(), 1);
        // rowCount() is one past the last row in use, so the stretch goes to an empty row that
        // takes up the spare height.
        right->setRowStretch(right->rowCount(), 1);
        rightCol->addStretch();
        cols->addLayout(rightCol, 1);
        return w;
    }
    m_more = new QGroupBox(QStringLiteral(" Πρόσθετες πληροφορίες "), w);
    m_more->setObjectName(QStringLiteral("More_group"));
    auto *ml = new QVBoxLayout(m_more);
    // The caption is taken from the filter table and the returned pointer is used at once, so the
    // table must keep an entry named "HasHearings".
    auto *hearings = new QCheckBox(QString::fromUtf8(findCustomerFilter(QStringLiteral("HasHearings"))->caption), m_more);
    hearings->setObjectName(QStringLiteral("HasHearings"));
    ml->addWidget(hearings);
    auto *prescriptions = new QPushButton(QStringLiteral("Αναζήτηση βάσει Συνταγών"), m_more);
    prescriptions->setObjectName(QStringLiteral("PrescriptionsSearch_btn"));
    // Enabled once the prescription search is registered; a new window, without parameters.
    prescriptions->setEnabled(FormRegistry::global().has(QStringLiteral("TcustomersPrescriptionsSearch_form")));
    connect(prescriptions, &QPushButton::clicked, this, [this] { openRegistered(QStringLiteral("TcustomersPrescriptionsSearch_form")); });
    ml->addWidget(prescriptions);
    // Registered like the controls made in the loop, so that readCriteria() reads it and
    // newClick() clears it.
    m_controls.insert(hearings->objectName(), hearings);
    rightCol->addWidget(m_more);
    rightCol->addStretch();
    cols->addLayout(rightCol, 1);
    return w;
}

// Fills the combos whose filter names a list. One try block surrounds the whole loop: if a read
// fails, the message appears once and the combos not yet reached stay empty, which reads as "no
// choice" because currentData() of an empty combo is an invalid QVariant.
void TcustomersAdvSearch_form::fillLists()
{
    const qint64 c = m_session.companyId;
    try {
        for (const CustomerFilter &flt : partyFilters(m_party)) {
            auto *combo = qobject_cast<QComboBox *>(m_controls.value(QString::fromLatin1(flt.control)));
            const QString list = QString::fromLatin1(flt.list);
            if (!combo || list.isEmpty())
                continue;
            // A combo skipped here has no entries at all, and its current data is the same invalid
            // value as that of the blank choice, so it adds no lookup value to a search.
            if (flt.opticalOnly && m_session.programId != 2)
                continue; // doctors and insurance funds are read in edition 2 only
            // A list name without a branch below leaves this empty, and the combo then offers the
            // blank choice alone.
            lists::Items items;
            if (list == u"taxOffices")
                items = lists::taxOffices(m_db);
            else if (list == u"paymentWays")
                items = lists::paymentWays(m_db, c, lists::By::Title);
            else if (list == u"shipmentWays")
                items = lists::shipmentWays(m_db, c);
            else if (list == u"jobs")
                items = lists::jobs(m_db);
            else if (list == u"countries")
                items = lists::countries(m_db);
            else if (list == u"customerGroups")
                items = lists::customerGroups(m_db, c);
            else if (list == u"geocodes")
                items = lists::geocodes(m_db);
            else if (list == u"doctors")
                items = lists::doctors(m_db, c);
            else if (list == u"insuranceFunds")
                items = lists::insuranceFunds(m_db);
            // Clearing and refilling changes the current index; the blocker keeps those changes
            // from being signalled as if the user had made a choice.
            const QSignalBlocker block(combo);
            combo->clear();
            // The blank entry must come first: newClick() returns to index 0, and readCriteria()
            // hands this entry's invalid QVariant to setLookup(). The entries after it carry the
            // record id as data and the title as text.
            combo->addItem(QString(), QVariant());
            for (const auto &[id, title] : items)
                combo->addItem(title, id);
        }
    } catch (const DbError &e) {
        ask(e.message(), false);
    }
}

// The additional group and the doctor and insurance fund rows are shown for customers in edition 2
// and hidden otherwise. The null tests are needed because the supplier index has no such group and
// a filter table need not contain these two controls.
void TcustomersAdvSearch_form::applyEdition()
{
    const bool optical = m_session.programId == 2 && !suppliers();
    if (m_more)
        m_more->setVisible(optical);
    for (const QString &n : {QStringLiteral("doctor"), QStringLiteral("tameio")})
        for (QWidget *w : {control(n), control(n + QStringLiteral("_lbl"))})
            if (w)
                w->setVisible(optical);
}

// Sets the default look of a newly shown model in three steps: visibility by the list of shown
// columns, then the withdrawn fields, then the order. Withdrawing comes after showing, so a field
// that is in both lists ends up hidden.
void TcustomersAdvSearch_form::applyColumnStates(CustomerGridMode mode)
{
    if (!m_model)
        return;
    const QStringList shown = suppliers() ? supplierShownColumns() : customerShownColumns(mode);
    for (const GridColumn &c : m_model->columns())
        m_grid->setColumnVisible(c.field, shown.contains(c.field, Qt::CaseInsensitive));
    // Customer_id is hidden from the supplier grid but must remain among the model's columns,
    // because opening a card and collecting the selected ids both ask for it by name.
    const QStringList withdrawn = suppliers() ? QStringList{QStringLiteral("Customer_id")} : customerWithdrawnColumns(m_session.programId);
    for (const QString &f : withdrawn)
        m_grid->hideDataField(f);
    // Columns are placed from left to right, so a later move lands to the right of those already
    // in position and does not disturb them. Three shown fields go to 0, 1 and 2, and the
    // remaining columns end up after them.
    for (int i = 0; i < shown.size(); ++i)
        m_grid->moveColumn(shown.at(i), i);
}

// Returns an empty string on success, otherwise the message for the first input that was rejected.
// In that case c is filled only up to that point and must not be used for a search;
// refresh_btnClick() stops there.
QString TcustomersAdvSearch_form::readCriteria(CustomerCriteria &c) const
{
    // Starts from fresh criteria, so nothing set in c by an earlier reading survives.
    c = CustomerCriteria(m_session.programId, m_party);
    auto text = [this](const QString &n) {
        auto *e = qobject_cast<QLineEdit *>(m_controls.value(n));
        return e ? e->text() : QString();
    };
    for (const CustomerFilter &flt : partyFilters(m_party)) {
        const QString name = QString::fromLatin1(flt.control);
        // A filter can lack a control, as the hearings filter would in the supplier index, where
        // the group holding its check box is not built. Such a filter is passed over and sets
        // nothing.
        QWidget *w = m_controls.value(name);
        if (!w)
            continue;
        switch (flt.kind) {
        case CustomerFilterKind::Prefix: c.setText(name, text(name)); break;
        case CustomerFilterKind::Lookup: c.setLookup(name, qobject_cast<QComboBox *>(w)->currentData()); break;
        case CustomerFilterKind::Sex: c.setSex(qobject_cast<QComboBox *>(w)->currentText()); break;
        case CustomerFilterKind::Age: {
            // Both ends go in as typed text, and setAges() decides whether they are acceptable; a
            // non-empty answer is the message to show. The credit limits below work the same way.
            const QString msg = c.setAges(text(name), text(QString::fromLatin1(flt.control2)));
            if (!msg.isEmpty())
                return msg;
            break;
        }
        case CustomerFilterKind::Amount: {
            const QString msg = c.setCreditLimits(text(name), text(QString::fromLatin1(flt.control2)));
            if (!msg.isEmpty())
                return msg;
            break;
        }
        case CustomerFilterKind::Dates: c.setEntryDates(dateOf(w), dateOf(m_controls.value(QString::fromLatin1(flt.control2)))); break;
        case CustomerFilterKind::Flag: c.setFlag(name, qobject_cast<QCheckBox *>(w)->isChecked()); break;
        case CustomerFilterKind::Activity: c.setActivity(qobject_cast<QComboBox *>(w)->currentIndex()); break;
        case CustomerFilterKind::Hearings: c.setHasHearings(qobject_cast<QCheckBox *>(w)->isChecked()); break;
        case CustomerFilterKind::BirthDay: c.setBirthDay(qobject_cast<QSpinBox *>(w)->value()); break;
        case CustomerFilterKind::BirthMonth: break;
        }
    }
    // The month is read after the loop, since its filter kind does nothing there. Index 0 is the
    // blank entry, so a month that was not chosen arrives as 0.
    if (auto *month = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("month"))))
        c.setBirthMonth(month->currentIndex());
    return QString();
}

// Sets the birthday criteria without starting a search. 5 March gives day 5 and month index 3. An
// invalid date gives 0 for both, which is the blank state of the two controls.
void TcustomersAdvSearch_form::presetBirthday(const QDate &day)
{
    if (auto *d = qobject_cast<QSpinBox *>(m_controls.value(QStringLiteral("day"))))
        d->setValue(day.day());
    if (auto *m = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("month"))))
        m->setCurrentIndex(day.month());
}

// Opens the picker with the typed text, reads the chosen party through the stored procedure and
// copies its code and names into the criteria. It does not search; the values become filters once
// the user asks for the results. The code, name and first name boxes must exist for both parties,
// since they are used without a null test.
void TcustomersAdvSearch_form::lookupCustomer(QLineEdit *box, bool fromCode)
{
    const qint64 id = pickCustomer ? pickCustomer(box->text()) : 0;
    // Nothing was picked: the typed text stays and is selected, so that the next key replaces it.
    if (id <= 0) {
        box->selectAll();
        return;
    }
    try {
        // The numeric value of PartyType goes to the procedure as Customer_Type, so renumbering
        // the enum would change which records it is asked for.
        const ProcResult r = proc::SelectCustomer(m_db, {.Company_ID = m_session.companyId, .User_ID = m_session.userId, .Customer_ID = id,
                                                         .Customer_Type = int(m_party), .Customer_SearchString = QString(), .Search_Type = 0});
        if (r.resultSets.isEmpty() || r.resultSets.constFirst().rowCount() == 0) {
            box->selectAll();
            return;
        }
        const ResultSet &row = r.resultSets.constFirst();
        qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("code_edit")))->setText(row.value(0, QStringLiteral("Customer_code")).toString());
        qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("name_edit")))->setText(row.value(0, QStringLiteral("Customer_lastname")).toString());
        // For a customer picked from the name box, the first name is left alone and the focus then
        // moves there. Starting from the code fills it as well and moves the focus to the name.
        if (fromCode || suppliers())
            qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("first_name")))
                ->setText(row.value(0, QStringLiteral("Customer_Firstname")).toString());
        m_controls.value(fromCode ? QStringLiteral("name_edit") : QStringLiteral("first_name"))->setFocus();
    } catch (const DbError &e) {
        ask(e.message(), false);
    }
}

// Replaces the model behind the grid and takes ownership of it; nullptr empties the grid. Editing
// is ended and the old layout stored first, because both still need the old model and its columns.
void TcustomersAdvSearch_form::showModel(std::unique_ptr<GridDataModel> model)
{
    if (m_edit && m_edit->isChecked())
        setQuickEdit(false);
    layouts(1);
    // The grid must switch to the new model before the assignment below, which destroys the old
    // one. In the opposite order the grid would briefly point to a deleted model.
    m_grid->setModel(model.get());
    m_model = std::move(model);
    if (m_model) {
        // The ordinary grid's edits are written here; the server-mode model writes its own.
        if (!m_model->isServerMode() && !suppliers())
            connect(m_model.get(), &GridDataModel::cellEdited, this, &TcustomersAdvSearch_form::cellEdited);
        // The view is told which value was refused and for which column. If the field is not among
        // the columns, its raw name is used in place of a title.
        connect(m_model.get(), &GridDataModel::cellRefused, this, [this](int, const QString &field, const QVariant &typed, const QString &) {
            const int col = m_model ? m_model->columnIndex(field) : -1;
            const QString caption = col >= 0 ? m_model->column(col).title() : field;
            ask(QStringLiteral("Το «%1» δεν είναι έγκυρη τιμή για τη στήλη «%2». Η εγγραφή έμεινε όπως ήταν.").arg(typed.toString(), caption), false);
        });
        // The defaults go first and the user's stored layout second, so that what the user
        // arranged wins over the standard order and visibility.
        applyColumnStates(gridMode(m_session.gridMode));
        layouts(2);
    }
}

// Mode 1 stores the grid layout and mode 2 restores it. Without a model there are no columns to
// describe, and without a user name there is no file to use, so both cases do nothing.
void TcustomersAdvSearch_form::layouts(int mode)
{
    if (!m_model || m_session.userName.isEmpty())
        return;
    const QString file = tableLayoutFile(m_session.userName);
    if (m_session.gridMode == 1)
        StoreRestoreServerModeGridLayout(mode, file, m_grid, viewName());
    else
        StoreRestoreGridLayout(mode, file, m_grid, viewName());
    // A stored layout may mark a withdrawn field as visible, so the hidden fields are enforced
    // again after restoring.
    if (mode == 2)
        m_grid->reapplyHiddenFields();
}

// Runs the search. Bad input, a declined question, an empty result and a database error all return
// early, so showResults() at the end is reached only with rows in the grid. An empty result or a
// refusal also clears the previous rows, while bad input leaves them as they were.
void TcustomersAdvSearch_form::refresh_btnClick()
{
    CustomerCriteria c;
    const QString bad = readCriteria(c);
    if (!bad.isEmpty()) {
        ask(bad, false);
        return;
    }
    const Dialect &d = m_db.dialect();
    const CustomerGridMode mode = gridMode(m_session.gridMode);
    try {
        QVariantMap binds;
        const QString cond = c.condition(d, m_session.companyId, m_session.visibleShops, mode, binds);
        Customer_SearchString = u' ' + cond;
        // The condition and its bind values form a pair and must be replaced together, since the
        // text refers to the values. printZipLabels() runs them again later for its own query.
        m_condition = cond;
        m_binds = binds;
        if (mode == CustomerGridMode::Ordinary) {
            // The question comes up in the ordinary grid only, and only when no filter is set,
            // because that grid loads the complete result into memory. Anything but yes counts as
            // a refusal.
            if (!c.hasFilters(d)
                && ask(QStringLiteral("Δεν έχετε επιλέξει φίλτρα και η αναζήτηση θα φέρει όλους τους καταχωρημένους %1, είστε σίγουροι ότι "
                                      "θέλετε να συνεχίσετε; Η αναζήτηση χωρίς φίλτρα μπορεί να αργήσει ή και να δημιουργήσει ανεπιθύμητη "
                                      "συμπεριφορά του προγράμματος.")
                           .arg(suppliers() ? QStringLiteral("προμηθευτές") : QStringLiteral("πελάτες")),
                       true)
                       != mrYes) {
                showModel(nullptr);
                return;
            }
            // The rows are read into the model before finish() releases the statement, so the grid
            // no longer depends on the query when it is shown.
            auto model = std::make_unique<GridTableModel>(suppliers() ? supplierIndexColumns(mode) : customerIndexColumns());
            QSqlQuery &q = m_db.exec(suppliers() ? supplierDataSetSql(cond) : customerDataSetSql(cond), binds);
            model->load(q);
            q.finish();
            if (model->rowCount() == 0) {
                showModel(nullptr);
                ask(QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"), false);
                return;
            }
            showModel(std::move(model));
        } else {
            // The print dataset of this search, from the same condition, on a connection of
            // its own; the one of the previous search is cancelled and freed.
            m_print.reset();
            if (suppliers())
                m_print = BackgroundDataset::start(m_db.settings(), supplierDataSetSql(cond), binds, supplierIndexColumns(mode),
                                                   QStringLiteral("Customer_id"));
            else
                m_print = BackgroundDataset::start(m_db.settings(), customerDataSetSql(cond), binds, customerIndexColumns(),
                                                   QStringLiteral("Customer_id"));
            ServerModeSource source = suppliers() ? supplierServerSource(cond, binds) : customerServerSource(d, cond, binds);
            // Without an edit target the server-mode source keeps its default; one is assigned for
            // customers while online, and for neither suppliers nor an offline session.
            if (!suppliers() && !m_session.offline)
                source.edit = customerEditTarget(d, m_session.companyId, m_session.visibleShops);
            auto model = std::make_unique<ServerModeModel>(m_db, source);
            model->setPatternRules(PatternRules::Typed);
            // Connected before the first rowCount(), so that a failure signalled during that very
            // first count already reaches the user.
            connect(model.get(), &ServerModeModel::fetchFailed, this, [this](const QString &m) { ask(m, false); });
            if (model->rowCount() == 0) {
                // The print data belongs to this search, so it is dropped together with the empty
                // result.
                m_print.reset();
                showModel(nullptr);
                ask(QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"), false);
                return;
            }
            showModel(std::move(model));
        }
    } catch (const DbError &e) {
        ask(e.message(), false);
        return;
    }
    showResults();
}

void TcustomersAdvSearch_form::showResults()
{
    m_pages->setTabEnabled(1, true);
    m_pages->setCurrentIndex(1);
    for (QPushButton *b : m_resultButtons)
        b->setEnabled(true);
    // Has to follow the loop above, which enables the edit button along with the others; offline
    // it is disabled again.
    if (m_edit)
        m_edit->setEnabled(!m_session.offline);
    // Counts the rows that pass the grid's own filter, which can be fewer than the search
    // returned.
    m_count->setText(QStringLiteral(" Αποτελέσματα :  ") + QString::number(m_grid->filteredRowCount()));
}

// Returns the print rows of the last server-mode search, waiting for them if they are still being
// read. Null means there is nothing to print: no search yet, cancelled by the user, or failed, in
// which case the error has already been shown.
std::shared_ptr<BackgroundDataset> TcustomersAdvSearch_form::readyPrintDataset()
{
    // This is a shared copy on purpose: processEvents() below can run other handlers, and one that
    // resets m_print would otherwise destroy the dataset while the loop is using it.
    std::shared_ptr<BackgroundDataset> set = m_print;
    if (!set)
        return nullptr;
    if (set->isFilling()) {
        QProgressDialog busy(QStringLiteral("Ετοιμάζονται τα δεδομένα της εκτύπωσης…"), QStringLiteral("Ακύρωση"), 0, 0, this);
        busy.setWindowTitle(captionOf(m_party));
        busy.setWindowModality(Qt::WindowModal);
        busy.setMinimumDuration(300);
        // Waits in slices of 50 milliseconds and handles events in between, so the row count moves
        // and the cancel button responds. The 0 to 0 range makes the bar show activity without a
        // percentage, as the total is not known.
        while (!set->wait(50)) {
            busy.setLabelText(QStringLiteral("Ετοιμάζονται τα δεδομένα της εκτύπωσης… (%L1 εγγραφές)").arg(set->rowsRead()));
            QApplication::processEvents();
            if (busy.wasCanceled())
                return nullptr; // the fill goes on: a later print may still use it
        }
    }
    if (set->state() == BackgroundDataset::State::Failed) {
        ask(QStringLiteral("Τα δεδομένα της εκτύπωσης δεν διαβάστηκαν: ") + set->error(), false);
        return nullptr;
    }
    // A dataset that has stopped without being ready or failed yields null without a message.
    return set->state() == BackgroundDataset::State::Ready ? set : nullptr;
}

void TcustomersAdvSearch_form::newClick()
{
    // If the results were showing, this triggers the tab handler from build(), which ends editing
    // and locks the results before the criteria are cleared.
    m_pages->setCurrentIndex(0);
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it) {
        QWidget *w = it.value();
        // Every kind of control goes back to its own "no filter" state: empty text, unchecked,
        // kNoDate, 0 or the first entry. A new kind of control in m_controls needs a branch here,
        // or it keeps its value.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setChecked(false);
        else if (auto *dd = qobject_cast<QDateEdit *>(w))
            dd->setDate(kNoDate);
        else if (auto *s = qobject_cast<QSpinBox *>(w))
            s->setValue(0);
        else if (auto *b = qobject_cast<QComboBox *>(w))
            b->setCurrentIndex(0); // "Όλοι" for the active choice, no choice for the rest
    }
}

void TcustomersAdvSearch_form::close_btnClick() { close(); }

// ---- actions on the results ------------------------------------------------------

QMenu *TcustomersAdvSearch_form::buildPrintsMenu(QWidget *owner)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("Prints_menu"));
    // Creates the entry, names it and connects it in one step. The target menu is a parameter
    // because the customer version also fills two submenus, while the supplier menu is flat.
    auto add = [this](QMenu *to, const char *name, const QString &text, std::function<void()> slot) {
        QAction *a = to->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, std::move(slot));
        return a;
    };
    add(menu, "PrintResults_btn", QStringLiteral("Αναλυτική Εκτύπωση"), [this] { printResults(); });
    if (suppliers()) {
        add(menu, "LabelsQueue_btn", QStringLiteral("Προσθήκη σε Διαχείριση Ετικετών"), [this] { addToLabels(); });
        add(menu, "Labels2_btn", QStringLiteral("Εκτύπωση Ετικετών (2 στήλες)"), [this] { printZipLabels(2); });
        add(menu, "Labels3_btn", QStringLiteral("Εκτύπωση Ετικετών (3 στήλες)"), [this] { printZipLabels(3); });
        return menu;
    }
    add(menu, "LabelsQueue_btn", QStringLiteral("Προσθήκη σε διαχείριση ετικετών"), [this] { addToLabels(); });
    QMenu *labels = menu->addMenu(QStringLiteral("Εκτύπωση Ετικετών"));
    labels->setObjectName(QStringLiteral("LabelsPrint_menu"));
    add(labels, "Labels2_btn", QStringLiteral("Ετικέτες ανά Τ.Κ (2 στήλες)"), [this] { printZipLabels(2); });
    add(labels, "Labels3_btn", QStringLiteral("Ετικέτες ανά Τ.Κ (3 στήλες)"), [this] { printZipLabels(3); });
    QMenu *design = menu->addMenu(QStringLiteral("Διαμόρφωση Ετικετών"));
    design->setObjectName(QStringLiteral("LabelsDesign_menu"));
    add(design, "Design2_btn", QStringLiteral("Ετικέτες ανά Τ.Κ (2 στήλες)"), [this] { designZipLabels(2); });
    add(design, "Design3_btn", QStringLiteral("Ετικέτες ανά Τ.Κ (3 στήλες)"), [this] { designZipLabels(3); });
    return menu;
}

// Built anew for each right click, so the CRM entry reflects whether its window is registered at
// that moment. The caller shows the menu and disposes of it.
QMenu *TcustomersAdvSearch_form::rowMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("Results_popup"));
    auto add = [this, menu](const char *name, const QString &text, bool enabled, std::function<void()> slot) {
        QAction *a = menu->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, std::move(slot));
    };
    add("SMS_btn", QStringLiteral("Αποστολή SMS"), true, [this] { sendSms(); });
    if (suppliers()) {
        add("LabelsQueue_popup", QStringLiteral("Προσθήκη σε Διαχείριση Ετικετών"), true, [this] { addToLabels(); });
        return menu;
    }
    add("Crm_btn", QStringLiteral("CRM πελάτη"), FormRegistry::global().has(QStringLiteral("Tcrm_form")), [this] { openCrm(); });
    add("Activate_btn", QStringLiteral("Ενεργοποίηση"), true, [this] { setActive(true); });
    add("Deactivate_btn", QStringLiteral("Απενεργοποίηση"), true, [this] { setActive(false); });
    add("LabelsQueue_popup", QStringLiteral("Προσθήκη σε διαχείριση ετικετών"), true, [this] { addToLabels(); });
    return menu;
}

// Opens the card of the focused row. With no model, no valid id or no registered card class it
// does nothing.
void TcustomersAdvSearch_form::openCard()
{
    const qint64 id = m_model ? m_grid->focusedValue(QStringLiteral("Customer_id")).toLongLong() : 0;
    const QString cardClass = suppliers() ? QStringLiteral("Tsuppliers_edit_form") : QStringLiteral("Tcustomers_edit_form");
    if (id <= 0 || !FormRegistry::global().has(cardClass))
        return;
    QWidget *card = FormRegistry::global().create(cardClass);
    if (!card)
        return;
    FormWindows::showInArea(card, this);
    // The card is shown first and then given its id. The cast succeeds for the customer card and
    // for classes derived from it; a card of another class would open without a record.
    if (auto *c = qobject_cast<Tcustomers_edit_form *>(card))
        c->openCustomer(id);
}

// Opens a window by its registered class name. An unknown name, or a factory that returns null, is
// passed over without a message.
void TcustomersAdvSearch_form::openRegistered(const QString &className)
{
    if (QWidget *w = FormRegistry::global().has(className) ? FormRegistry::global().create(className) : nullptr)
        FormWindows::showInArea(w, this);
}

void TcustomersAdvSearch_form::openCrm()
{
    if (suppliers())
        return;
    const qint64 id = m_model ? m_grid->focusedValue(QStringLiteral("Customer_id")).toLongLong() : 0;
    if (id <= 0 || !FormRegistry::global().has(QStringLiteral("Tcrm_form")))
        return;
    QWidget *crm = FormRegistry::global().create(QStringLiteral("Tcrm_form"));
    if (!crm)
        return;
    FormWindows::showInArea(crm, this);
    // The CRM window reopens its customer by the id it is given.
    QMetaObject::invokeMethod(crm, "openCustomer", Q_ARG(qint64, id));
}

// Asks for confirmation, then hands the selected ids to the database as XML in a single call. The
// SMS window opens only after that call has succeeded, so it does not appear when nothing was
// added.
void TcustomersAdvSearch_form::sendSms()
{
    if (!m_model)
        return;
    if (messageBox(QStringLiteral(" Εισαγωγή μηνυμάτων [SMS]"), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"),
                   suppliers() ? QStringLiteral("Θα προσθέσετε τους επιλεγμένους προμηθευτές για αποστολή SMS.")
                               : QStringLiteral("Θα προσθέσετε τους επιλεγμένους πελάτες για αποστολή SMS."),
                   true, true, false, QStringLiteral("Attention"))
        != mrYes)
        return;
    if (m_grid->selectedRows().isEmpty()) {
        ask(QStringLiteral("Δεν έχετε επιλέξει εγγραφές για επεξεργασία."), false);
        return;
    }
    QString xml;
    const bool any = m_session.gridMode == 1 ? SelectedIdsAsXmlServerMode(m_grid, QStringLiteral("Customer_id"), xml)
                                             : SelectedIdsAsXml(m_grid, QStringLiteral("Customer_id"), xml);
    if (!any)
        return;
    try {
        proc::Sms2SendInsert(m_db, {.User_id = m_session.userId, .Company_id = m_session.companyId, .Customer_id = xml});
    } catch (const DbError &e) {
        ask(e.message(), false);
        return;
    }
    openRegistered(QStringLiteral("TSms2Customers_form"));
}

// Returns the selected ids as one string. An empty string tells the caller to stop; if no row was
// selected, the user has already been told.
QString TcustomersAdvSearch_form::selectedIdList()
{
    if (m_grid->selectedRows().isEmpty()) {
        ask(QStringLiteral("Δεν έχετε επιλέξει εγγραφές για επεξεργασία."), false);
        return QString();
    }
    QString list;
    const bool any = m_session.gridMode == 1 ? SelectedIdsAsListServerMode(m_grid, QStringLiteral("Customer_id"), list)
                                             : SelectedIdsAsList(m_grid, QStringLiteral("Customer_id"), list);
    return any ? list : QString();
}

// Returns the procedure's return value, or -1 if nothing was done: no results, the supplier index,
// a refusal, no selection or a database error.
int TcustomersAdvSearch_form::setActive(bool active)
{
    if (!m_model || suppliers()) // suppliers are not activated from their index
        return -1;
    if (messageBox(QStringLiteral(" Επεξεργασία πελατών"), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"),
                   active ? QStringLiteral("Οι επιλεγμένοι πελάτες θα ενεργοποιηθούν.") : QStringLiteral("Οι επιλεγμένοι πελάτες θα απενεργοποιηθούν."),
                   true, true, false, QStringLiteral("Attention"))
        != mrYes)
        return -1;
    const QString list = selectedIdList();
    if (list.isEmpty())
        return -1;
    try {
        // The procedure's switch is stated in the negative, so activating sends 0 and deactivating
        // sends 1.
        const ProcResult r = proc::SetCustomerNotActive(m_db, {.User_id = m_session.userId, .Customer_id = list, .ToDo = active ? 0 : 1});
        return r.returnValue;
    } catch (const DbError &e) {
        ask(QStringLiteral("Οι πελάτες δεν ενημερώθηκαν: ") + e.message(), false);
        return -1;
    }
}

// Queues labels for the selected rows and then opens the labels window. It returns the procedure's
// return value, or -1 if there was no selection or the call failed. Having no model is reported
// the same way as an empty selection.
int TcustomersAdvSearch_form::addToLabels()
{
    if (!m_model || m_grid->selectedRows().isEmpty()) {
        ask(suppliers() ? QStringLiteral("Δεν έχετε επιλέξει προμηθευτές για εκτύπωση.") : QStringLiteral("Δεν έχετε επιλέξει πελάτες για εκτύπωση."),
            false);
        return -1;
    }
    QString xml;
    const bool any = m_session.gridMode == 1 ? SelectedIdsAsXmlServerMode(m_grid, QStringLiteral("Customer_id"), xml)
                                             : SelectedIdsAsXml(m_grid, QStringLiteral("Customer_id"), xml);
    if (!any)
        return -1;
    int queued = 0;
    try {
        queued = proc::CustomersLabelsInsert(m_db, {.User_id = m_session.userId, .Customer_id = xml}).returnValue;
    } catch (const DbError &e) {
        ask(QStringLiteral("Οι ετικέτες δεν προστέθηκαν: ") + e.message(), false);
        return -1;
    }
    openRegistered(QStringLiteral("TCustomersLabels_Form"));
    return queued;
}

// Gives the rows to print. The ordinary grid lends its own model and leaves holder untouched; in
// server mode the rows come from the background dataset and holder owns them. The pointer is
// therefore valid only while holder lives, or until the grid gets another model.
const GridDataModel *TcustomersAdvSearch_form::printRows(std::unique_ptr<GridTableModel> &holder)
{
    if (!m_model)
        return nullptr;
    if (m_session.gridMode != 1)
        return m_model.get();
    const std::shared_ptr<BackgroundDataset> set = readyPrintDataset();
    if (!set)
        return nullptr;
    holder = set->toModel();
    return holder.get();
}

// Suppliers are printed from the rows already found. For customers the stored condition is run
// again through a query of its own, so the labels cover the whole search and not just the selected
// rows. Before the first search the condition is empty and nothing happens.
void TcustomersAdvSearch_form::printZipLabels(int columns)
{
    if (m_condition.isEmpty())
        return;
    if (suppliers()) {
        // The results as they are, in their order, without a further condition.
        std::unique_ptr<GridTableModel> holder;
        const GridDataModel *rows = printRows(holder);
        if (!rows)
            return;
        const Session *s = Session::current();
        CardPrint p = supplierLabelsPrint(columns, reportRows(*rows), s ? s->Company_Name : QString());
        if (!p.ok()) {
            ask(p.error, false);
            return;
        }
        showPrint(p);
        return;
    }
    try {
        std::unique_ptr<GridTableModel> rows = readZipLabelRows(m_db, m_condition, m_binds);
        const Session *s = Session::current();
        // The print is built before the rows may be moved into the grid below, because afterwards
        // this pointer is empty.
        CardPrint p = zipLabelsPrint(columns, reportRows(*rows), s ? s->Company_Name : QString());
        if (!p.ok()) {
            ask(p.error, false);
            return;
        }
        // The ordinary grid shows what was printed, until the next search.
        if (m_session.gridMode != 1 && rows->rowCount() > 0) {
            // Not done in mode 1: there the layout, selection and print helpers are chosen by
            // gridMode and expect a server model, so an ordinary one must not take its place.
            showModel(std::move(rows));
            m_count->setText(QStringLiteral(" Αποτελέσματα :  ") + QString::number(m_grid->filteredRowCount()));
        }
        showPrint(p);
    } catch (const DbError &e) {
        ask(e.message(), false);
    }
}

void TcustomersAdvSearch_form::printResults()
{
    // Declared here so that in server mode the rows stay alive until the print has been built and
    // shown.
    std::unique_ptr<GridTableModel> fromPrint;
    const GridDataModel *rows = printRows(fromPrint);
    if (!rows)
        return;
    const Session *s = Session::current();
    const QString company = s ? s->Company_Name : QString();
    CardPrint p = suppliers() ? supplierResultsPrint(reportRows(*rows), company) : resultsPrint(reportRows(*rows), company);
    if (!p.ok()) {
        ask(p.error, false);
        return;
    }
    showPrint(p);
}

// Turns cell editing on or off and keeps the button, its text and the grid in agreement. It is
// also called with false before the model changes and on return to the criteria.
void TcustomersAdvSearch_form::setQuickEdit(bool on)
{
    if (!m_edit)
        return;
    // A request to start editing is refused without a model or offline. Setting the button from on
    // then undoes the toggle the click has already made.
    if (!m_model || m_session.offline)
        on = false;
    m_edit->setChecked(on);
    m_edit->setText(on ? QStringLiteral("Αποθήκευση") : QStringLiteral("Επεξεργασία"));
    // An editor still open posts its value when it loses the focus.
    if (QWidget *editor = QApplication::focusWidget(); !on && editor && m_grid->view()->isAncestorOf(editor))
        m_grid->view()->setFocus();
    // Comes after the focus change, so that the value it posts arrives while the grid is still in
    // editing mode.
    m_grid->setEditing(on);
}

// Writes one changed cell of the ordinary grid straight to the database, identifying the customer
// by the Customer_id in the same row. The edit target also receives the company and the visible
// shops. A server-mode model returns at once because it writes its own changes.
void TcustomersAdvSearch_form::cellEdited(int row, const QString &field, const QVariant &value)
{
    if (!m_model || m_model->isServerMode())
        return;
    const QVariant key = m_model->value(row, m_model->columnIndex(QStringLiteral("Customer_id")));
    int changed = 0;
    try {
        changed = writeGridCell(m_db, customerEditTarget(m_db.dialect(), m_session.companyId, m_session.visibleShops), field, key, value);
    } catch (const DbError &e) {
        ask(QStringLiteral("Η αλλαγή δεν αποθηκεύτηκε: ") + e.message(), false);
        return;
    } catch (const std::invalid_argument &) {
        // A rejected argument is treated like a write that reached no record, so the message below
        // covers both.
        changed = 0;
    }
    // One cell belongs to one customer, so exactly one changed record counts as success.
    if (changed != 1)
        ask(QStringLiteral("Η αλλαγή δεν αποθηκεύτηκε: ο πελάτης δεν βρέθηκε."), false);
}

void TcustomersAdvSearch_form::designZipLabels(int columns)
{
    if (!suppliers()) // the supplier labels are built in
        designLayout(zipLabelLayout(columns), zipLabelSample());
}

void TcustomersAdvSearch_form::closeEvent(QCloseEvent *event)
{
    // Stored first, while the grid still has its model and columns.
    layouts(1);
    // A fill still running is cancelled; the window waits for its worker to stop.
    m_print.reset();
    ModuleForm::closeEvent(event);
}

KOVIRA_REGISTER_FORM(TcustomersAdvSearch_form);

TSuppliersAdvSearch_form::TSuppliersAdvSearch_form(QWidget *parent) : TSuppliersAdvSearch_form(mainDatabase(), sessionIndex(), parent) {}

// The supplier index differs from the customer index only in the party it passes on. The shared
// constructor already runs build(), when overrides of this class would not yet be in effect, so
// differences in construction have to go through m_party.
TSuppliersAdvSearch_form::TSuppliersAdvSearch_form(Database &db, CustomerIndexSession session, QWidget *parent)
    : TcustomersAdvSearch_form(db, std::move(session), PartyType::Supplier, parent)
{
}

KOVIRA_REGISTER_FORM(TSuppliersAdvSearch_form);

} // namespace kovira
