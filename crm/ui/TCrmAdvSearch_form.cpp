/*
 * Searches customers together with their CRM contacts by a page of filters, and lists the matches
 * in a grid that can be exported, printed, or used to open a customer or queue SMS. build()
 * registers each filter widget in m_filters under its control name; values() turns that map into
 * criteria, CrmSearch runs them, and the model shows the rows. The first show applies the
 * session's salesman restriction and restores the grid layout, which closing stores. Results and
 * grid tools are locked whenever the filter page is entered, so a new search is needed to reach
 * them.
 */
#include "crm/ui/TCrmAdvSearch_form.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridSelection.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/widgets/DateBox.h"
#include "crm/model/CrmSearch.h"
#include "crm/ui/CrmForms.h"
#include "crm/ui/Tcrm_form.h"
#include "core/model/util/Messages.h"
#include "database/DbError.h"
#include "parties/procedures/PartyMessages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace crm;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// Lists the values already in use in one Customers column, without nulls and empty texts. The text
// serves as both the item's data and its title, and that string data is how values() tells these
// lists from those holding ids. The column name is pasted into the statement and cannot be bound,
// so pass only a fixed name from the code.
QList<QPair<QVariant, QString>> distinctTexts(Database &db, const char *column)
{
    QList<QPair<QVariant, QString>> out;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT DISTINCT %1 FROM Customers WHERE %1 IS NOT NULL AND %1 <> '' ORDER BY %1").arg(QLatin1String(column)));
    while (q.next())
        out.append({q.value(0).toString(), q.value(0).toString()});
    // The query object belongs to the Database and is only borrowed here, so its result is
    // released before returning.
    q.finish();
    return out;
}

QList<GridColumn> resultColumns()
{
    auto col = [](const char *f, const char *c, ColumnType t = ColumnType::Text, bool visible = true) {
        GridColumn g(s(f), s(c), t);
        g.visible = visible;
        return g;
    };
    // Customer_id is hidden but needed: openCard and openCrm read it from the focused row.
    return {col("Customer_id", "Α.Α", ColumnType::Integer, false),
            col("Customer_Code", "Κωδικός", ColumnType::Text, false),
            col("Customer_Lastname", "Επώνυμο"),
            col("Customer_Firstname", "Όνομα"),
            col("Customer_City", "Πόλη"),
            col("Customer_District", "Περιοχή"),
            col("Customer_Address", "Διεύθυνση"),
            col("Customer_AddressNumber", "Αριθμός"),
            col("Customer_phone1", "Τηλέφωνο 1"),
            col("Customer_CellPhone", "Κινητό", ColumnType::Text, false),
            col("Customer_email", "E-mail", ColumnType::Text, false),
            col("Customer_DateofEntry", "Ημ. Καταχώρησης", ColumnType::Date),
            col("Customer_freefield1", "Πεδίο 1"),
            col("Customer_freefield2", "Πεδίο 2"),
            col("Customer_freefield3", "Πεδίο 3"),
            col("Customer_systhse", "Ποίος σύστησε"),
            col("CustomerGroup_title", "Ομάδα"),
            col("CustomerCrmApp_id", "Α.Α Επαφής", ColumnType::Integer, false),
            col("CustomerCrmApp_Date", "Ημ/νία", ColumnType::Date),
            col("CustomerCrmContact_Name", "Επαφή"),
            col("CustomerCrmAppType_Title", "Τρόπος"),
            col("Salesman_name", "CRM-Πωλητής"),
            col("CustomerCrmApp_Info", "CRM-Παρατηρήσεις"),
            col("CustomerCrmCat1_Title", "Κατηγορία 1"),
            col("CustomerCrmCat2_Title", "Κατηγορία 2"),
            col("CustomerCrmCat3_Title", "Κατηγορία 3"),
            col("CustomerCrmCat4_Title", "Κατηγορία 4"),
            col("CustomerCrmApp_NextAppDate", "Επόμενη Ημ/νία", ColumnType::Date),
            col("NextContact", "Επόμ.Επαφή με"),
            col("NextAppType", "Επόμενη Τρόπος"),
            col("CustomerCrmApp_NextApp_Info", "Επόμενη Παρατηρήσεις")};
}
} // namespace

// Takes the database and session of the running program. Session::current() is dereferenced, so a
// session must exist before the form is made this way.
TCrmAdvSearch_form::TCrmAdvSearch_form(QWidget *parent) : TCrmAdvSearch_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

TCrmAdvSearch_form::TCrmAdvSearch_form(Database &db, Session &session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(s("CrmAdvSearch_form"));
    setProperty("formClass", s("TCrmAdvSearch_form"));
    setWindowTitle(texts::crmSearchCaption());
    // Kept as a callable so that what follows queueing can be replaced; queueSms runs it.
    openSmsForm = [this] { openForm(s("TSms2Customers_form"), this); };
    build();
}

// The order matters: the filter page becomes tab 0 before the results page is added, the grid
// exists before its signals are connected, and the event filter goes on when the widgets are in
// place.
void TCrmAdvSearch_form::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    Excel_btn = new QPushButton(s("Εξαγωγή Πίνακα σε Excel"), this);
    Excel_btn->setObjectName(s("Excel_btn"));
    Print_btn = new QPushButton(s("Εκτύπωση Αποτελεσμάτων"), this);
    Print_btn->setObjectName(s("Print_btn"));
    Columns_btn = new QPushButton(s("Διαμόρφωση"), this);
    Columns_btn->setObjectName(s("Columns_btn"));
    tools->addWidget(Excel_btn);
    tools->addWidget(Print_btn);
    tools->addWidget(Columns_btn);
    tools->addStretch(1);
    layout->addLayout(tools);

    Pages = new QTabWidget(this);
    Pages->setObjectName(s("Pages"));
    auto *filters = new QWidget(Pages);
    auto *fl = new QHBoxLayout(filters);
    // Each helper adds one labelled row and files its widget in m_filters under the control name,
    // the same key the criteria use. A filter left out of the map would be neither searched nor
    // cleared. The widgets start without a parent and get one from the layout.
    auto text = [&](QGridLayout *g, int r, const char *caption, const char *control) {
        auto *e = new QLineEdit;
        e->setObjectName(s(control));
        g->addWidget(new QLabel(s(caption)), r, 0);
        g->addWidget(e, r, 1, 1, 3);
        m_filters.insert(s(control), e);
    };
    auto list = [&](QGridLayout *g, int r, const char *caption, const char *control, const QList<QPair<QVariant, QString>> &items) {
        auto *b = new QComboBox;
        b->setObjectName(s(control));
        // The first item is blank and carries an invalid QVariant, meaning no choice. Index 0 is
        // used as "empty" by showEvent, the Delete key and clearFilters, so this item must stay
        // first.
        b->addItem(QString(), QVariant());
        for (const auto &[id, title] : items)
            b->addItem(title, id);
        g->addWidget(new QLabel(s(caption)), r, 0);
        g->addWidget(b, r, 1, 1, 3);
        m_filters.insert(s(control), b);
    };
    // Both ends are filed separately, so clearFilters reaches them one by one, while values()
    // joins them again as a pair. A new range must therefore be added to the pairs there too.
    auto range = [&](QGridLayout *g, int r, const char *caption, const char *from, const char *to) {
        QDateEdit *a = newDateBox(nullptr, s(from)), *b = newDateBox(nullptr, s(to));
        g->addWidget(new QLabel(s(caption)), r, 0);
        g->addWidget(a, r, 1);
        g->addWidget(new QLabel(s("έως")), r, 2);
        g->addWidget(b, r, 3);
        m_filters.insert(s(from), a);
        m_filters.insert(s(to), b);
    };
    try {
        auto *customers = new QGroupBox(s(" Στοιχεία πελατών "), filters);
        auto *cg = new QGridLayout(customers);
        text(cg, 0, "Επώνυμο :", filter::lastname);
        text(cg, 1, "Όνομα :", filter::firstname);
        range(cg, 2, "Ημ.Καταχώρησης :", filter::entryFrom, filter::entryTo);
        text(cg, 3, "Τ.Κ. :", filter::zip);
        list(cg, 4, "Διεύθυνση :", filter::address, distinctTexts(m_db, "Customer_Address"));
        list(cg, 5, "Πόλη :", filter::city, distinctTexts(m_db, "Customer_City"));
        list(cg, 6, "Περιοχή :", filter::district, distinctTexts(m_db, "Customer_District"));
        list(cg, 7, "Επάγγελμα :", filter::job, lists::jobs(m_db));
        list(cg, 8, "Χώρα :", filter::country, lists::countries(m_db));
        list(cg, 9, "Ομάδα :", filter::group, lists::customerGroups(m_db, m_session.Company_ID));
        list(cg, 10, "Γεωγρ. Περιοχή :", filter::geocode, lists::geocodes(m_db));
        list(cg, 11, "Πωλητής :", filter::customerSalesman, lists::salesmen(m_db, m_session.Company_ID));
        cg->setRowStretch(12, 1);
        fl->addWidget(customers);
        auto *crmBox = new QGroupBox(s(" CRM "), filters);
        auto *rg = new QGridLayout(crmBox);
        rg->addWidget(new QLabel(s("Στοιχεία επικοινωνίας")), 0, 0, 1, 4);
        range(rg, 1, "Ημερομηνία :", filter::dateFrom, filter::dateTo);
        list(rg, 2, "Τρόπος επικ. :", filter::type, crmChoices(m_db, 0));
        list(rg, 3, "Πωλητής :", filter::salesman, lists::salesmen(m_db, m_session.Company_ID));
        text(rg, 4, "Κείμενο :", filter::text);
        rg->addWidget(new QLabel(s("Στοιχεία Επόμενης επικοινωνίας")), 5, 0, 1, 4);
        range(rg, 6, "Ημερομηνία :", filter::nextFrom, filter::nextTo);
        list(rg, 7, "Τρόπος επικ. :", filter::nextType, crmChoices(m_db, 0));
        text(rg, 8, "Κείμενο :", filter::nextText);
        rg->setRowStretch(9, 1);
        fl->addWidget(crmBox);
        auto *cats = new QGroupBox(s(" CRM Κατηγορίες "), filters);
        auto *kg = new QGridLayout(cats);
        const char *const controls[] = {filter::cat1, filter::cat2, filter::cat3, filter::cat4};
        // The second argument of crmChoices selects the list: 0 gives the contact types used above
        // and 1 to 4 the categories. For i = 0 the caption reads "Κατηγορία 1 :" and list 1 is
        // loaded.
        for (int i = 0; i < 4; ++i) {
            const QByteArray caption = "Κατηγορία " + QByteArray::number(i + 1) + " :";
            list(kg, i, caption.constData(), controls[i], crmChoices(m_db, i + 1));
        }
        kg->setRowStretch(4, 1);
        fl->addWidget(cats);
    } catch (const DbError &e) {
        tell(e.message());
    }
    Pages->addTab(filters, s("Φίλτρα"));

    // The results page has to come after the filters, because enableResults and search() address
    // it as tab 1.
    const SearchResultsPage results = searchResultsPage(this, Pages, resultColumns());
    m_grid = results.grid;
    m_model = results.model;
    Status_lbl = results.status;
    layout->addWidget(Pages, 1);

    const SearchButtons buttons = searchButtons(this, layout);
    Search_btn = buttons.search;
    Clear_btn = buttons.clear;
    Close_btn = buttons.close;

    connect(Search_btn, &QPushButton::clicked, this, &TCrmAdvSearch_form::search);
    connect(Clear_btn, &QPushButton::clicked, this, &TCrmAdvSearch_form::clearFilters);
    connectGridTools(this, m_grid, Excel_btn, Print_btn, Columns_btn);
    // Returning to the filters, by hand or by code, locks the old results until the next search
    // that finds something.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            enableResults(false);
    });
    // A double click opens the customer's CRM window; the card is reached through the context
    // menu.
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] { openCrm(); });
    resultsMenu(this, m_grid, [this](QMenu &menu) {
        QAction *sms = menu.addAction(s("Αποστολή SMS"));
        sms->setObjectName(s("Sms_popup"));
        connect(sms, &QAction::triggered, this, &TCrmAdvSearch_form::queueSms);
        QAction *card = menu.addAction(s("Διαχείριση πελάτη"));
        card->setObjectName(s("Card_popup"));
        connect(card, &QAction::triggered, this, &TCrmAdvSearch_form::openCard);
    });
    // Children created after this loop would not pass their keys through eventFilter.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    enableResults(false);
}

// The tab and the three tool buttons change together, so the grid can be exported, printed or
// customised only while its page can be reached.
void TCrmAdvSearch_form::enableResults(bool on)
{
    Pages->setTabEnabled(1, on);
    Excel_btn->setEnabled(on);
    Print_btn->setEnabled(on);
    Columns_btn->setEnabled(on);
}

// Does its work on the first show only; later show events leave the user's filters and page alone.
void TCrmAdvSearch_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // The restriction is kept in m_lock because clearFilters needs it again. A salesman above 0 is
    // preselected, and locked also stops the user from changing the choice.
    m_lock = salesmanLock(m_db, m_session);
    if (auto *box = qobject_cast<QComboBox *>(filter(filter::salesman))) {
        if (m_lock.salesman > 0) {
            // findData gives -1 when the salesman is not in the list, and the blank item is
            // selected then.
            const int at = box->findData(m_lock.salesman);
            box->setCurrentIndex(at < 0 ? 0 : at);
        }
        box->setEnabled(!m_lock.locked);
    }
    if (parentWidget())
        parentWidget()->move(0, 0);
    Pages->setCurrentIndex(0);
    layouts(2);
}

void TCrmAdvSearch_form::closeEvent(QCloseEvent *event)
{
    // Stored before the base class handles the close; mode 1 writes the layout that showEvent
    // restores with mode 2.
    layouts(1);
    ModuleForm::closeEvent(event);
}

void TCrmAdvSearch_form::layouts(int mode) { searchLayout(mode, m_session, m_grid, s("CrmAdvSearch")); }

// Handles keys for the child widgets: Escape closes from anywhere in the form, and within the
// filters Enter moves on as Tab would. Outside the filter page Enter keeps its usual effect.
bool TCrmAdvSearch_form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
        const bool inFilter = Pages->widget(0)->isAncestorOf(qobject_cast<QWidget *>(watched));
        if (inFilter && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            focusNextChild();
            return true;
        }
        if (key == Qt::Key_Delete)
            if (auto *box = qobject_cast<QComboBox *>(watched); box && inFilter && box->isEnabled()) {
                box->setCurrentIndex(0);
                return true;
            }
    }
    return ModuleForm::eventFilter(watched, event);
}

// Reads the filter widgets into criteria keyed by control name. Line edits give text; date boxes
// match neither cast in the loop and are read afterwards in pairs.
criteria::Values TCrmAdvSearch_form::values() const
{
    criteria::Values v;
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        if (auto *e = qobject_cast<QLineEdit *>(it.value()))
            v.setText(it.key(), e->text());
        else if (auto *b = qobject_cast<QComboBox *>(it.value()))
            b->currentData().typeId() == QMetaType::QString ? v.setText(it.key(), b->currentData().toString()) : v.setId(it.key(), b->currentData());
    }
    const QList<QPair<const char *, const char *>> pairs{{filter::entryFrom, filter::entryTo},
                                                         {filter::dateFrom, filter::dateTo},
                                                         {filter::nextFrom, filter::nextTo}};
    // Both ends of a range are handed over in one call, under the name of the first.
    for (const auto &[from, to] : pairs)
        v.setDays(s(from), boxDate(qobject_cast<QDateEdit *>(filter(from))), boxDate(qobject_cast<QDateEdit *>(filter(to))));
    return v;
}

// Returns true only when rows were found and shown. If the query throws, loadResult is not reached
// and the grid keeps its former rows.
bool TCrmAdvSearch_form::search()
{
    try {
        const ResultSet rs = CrmSearch::run(m_db, m_session, values());
        m_model->loadResult(rs);
    } catch (const DbError &e) {
        tell(e.message());
        return false;
    }
    if (m_model->rowCount() == 0) {
        tell(texts::crmNothingFound());
        Pages->setCurrentIndex(0);
        // Needed besides the page change: when page 0 is already current, currentChanged is not
        // emitted and the results would stay open.
        enableResults(false);
        return false;
    }
    enableResults(true);
    Pages->setCurrentIndex(1);
    enableResults(true);
    Status_lbl->setText(texts::crmResults(m_model->rowCount()));
    return true;
}

// Empties the filters and returns to their page, which locks the results if they were showing. The
// rows already in the model are not removed.
void TCrmAdvSearch_form::clearFilters()
{
    Pages->setCurrentIndex(0);
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        if (auto *e = qobject_cast<QLineEdit *>(it.value()))
            e->clear();
        else if (auto *d = qobject_cast<QDateEdit *>(it.value()))
            setBoxDate(d, QDate());
        else if (auto *b = qobject_cast<QComboBox *>(it.value())) {
            // The salesman of the session is put back rather than cleared, even when the box is
            // not locked. With a salesman of 4 the box returns to the item whose data is 4, or to
            // the blank one if the list lacks it; other lists go to index 0.
            const bool keep = it.key() == QLatin1String(filter::salesman) && m_lock.salesman > 0;
            const int at = keep ? b->findData(m_lock.salesman) : 0;
            b->setCurrentIndex(at < 0 ? 0 : at);
        }
    }
}

// The SMS window opens only when the selected rows were really queued.
void TCrmAdvSearch_form::queueSms()
{
    if (queueSelectedForSms(m_db, m_session, m_grid))
        openSmsForm();
}

void TCrmAdvSearch_form::openCard() { openCustomerCard(m_grid->focusedValue(s("Customer_id")).toLongLong(), this); }

// A missing or non-numeric id converts to 0, and then nothing is opened.
void TCrmAdvSearch_form::openCrm()
{
    const qint64 id = m_grid->focusedValue(s("Customer_id")).toLongLong();
    if (id > 0)
        Tcrm_form::openFor(id, this);
}

// Makes the form available by its class name, as openForm does for the SMS window above.
KOVIRA_REGISTER_FORM(TCrmAdvSearch_form);

} // namespace kovira
