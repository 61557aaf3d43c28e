/*
 * Drives one search window in two variants, measurements and tests, whose wording, id column and
 * layout section come from careSearchSide. Criteria on the first tab become a CareSearchFilter,
 * CareSearch::run fills the model, and the second tab opens only when a search brought rows. The
 * commands on the results take ids from the grid's focused or selected rows. Widgets are built in
 * the constructor, while the doctors and the grid layout wait for the first show.
 */
#include "crm/ui/CareSearchForms.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridSelection.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/widgets/DateBox.h"
#include "crm/model/CrmSearch.h"
#include "crm/ui/CrmForms.h"
#include "crm/ui/Tcrm_form.h"
#include "database/DbError.h"
#include "parties/procedures/CustomerIndexActions.h"
#include "parties/procedures/PartyMessages.h"
#include "parties/ui/CustomerCareTabs.h"
#include "parties/ui/Tcustomers_edit_form.h"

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
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace crm;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

GridColumn column(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool visible = true)
{
    GridColumn g(s(field), s(caption), type);
    g.visible = visible;
    return g;
}

// The id columns are hidden but still needed: openCard, queueSms and addToLabels read Customer_id,
// and openRecord also reads the record id through the column name in careSearchSide.
QList<GridColumn> resultColumns(CareSearchKind kind)
{
    if (kind == CareSearchKind::Measurements)
        return {column("CustomerMeasurement_id", "Α.Α", ColumnType::Integer, false),
                column("Customer_id", "Α.Α Πελάτη", ColumnType::Integer, false),
                column("CustomerOptici_Date", "Ημ. Οπτικής Οξύτητας", ColumnType::Date),
                column("Lyxnia_Date", "Ημ. Λυχνίας", ColumnType::Date),
                column("CustomerRC_Date", "Ημ. RC", ColumnType::Date),
                column("Customer_LastName", "Επίθετο"),
                column("Customer_FirstName", "Όνομα"),
                column("Customer_CellPhone", "Κινητό"),
                column("doctor_name", "Οπτομέτρης - Ιατρός", ColumnType::Text, false),
                column("Customer_FatherName", "Όνομα Πατρός", ColumnType::Text, false)};
    return {column("Customertest_id", "Α.Α", ColumnType::Integer, false),
            column("Customer_id", "Α.Α Πελάτη", ColumnType::Integer, false),
            column("Customertest_Date", "Ημερ. Δοκιμής", ColumnType::Date),
            column("Customer_LastName", "Επίθετο"),
            column("Customer_FirstName", "Όνομα"),
            column("Customer_DateofEntry", "Ημ. Εισ. Πελάτη", ColumnType::Date),
            column("Customer_CellPhone", "Κινητό")};
}
} // namespace

CustomerCareSearch::CustomerCareSearch(Database &db, Session &session, CareSearchKind kind, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_kind(kind)
{
    const CareSearchSide &side = careSearchSide(kind);
    setObjectName(s(side.formName));
    setProperty("formClass", s(side.formClass));
    setWindowTitle(side.caption);
    openWindow = [this](const QString &formClass) { return openForm(formClass, this); };
    build();
}

// The filters must go in as tab 0 and the results after them as tab 1, because search,
// enableResults and eventFilter address the tabs by these indexes. m_kind has to be set before
// this runs.
void CustomerCareSearch::build()
{
    const bool measurements = m_kind == CareSearchKind::Measurements;
    auto *layout = new QVBoxLayout(this);
    auto *tools = new QHBoxLayout;
    auto button = [this](QPushButton *&b, const char *caption, const char *name) {
        b = new QPushButton(s(caption), this);
        b->setObjectName(s(name));
    };
    button(Excel_btn, "Εξαγωγή Πίνακα σε Excel", "Excel_btn");
    button(Print_btn, "Εκτύπωση Αποτελεσμάτων", "Print_btn");
    button(Columns_btn, "Διαμόρφωση", "Columns_btn");
    tools->addWidget(Excel_btn);
    tools->addWidget(Print_btn);
    tools->addWidget(Columns_btn);
    tools->addStretch(1);
    layout->addLayout(tools);

    Pages = new QTabWidget(this);
    Pages->setObjectName(s("Pages"));
    auto *filters = new QWidget(Pages);
    auto *fl = new QVBoxLayout(filters);
    auto *general = new QGroupBox(s(" Γενικά "), filters);
    auto *gg = new QGridLayout(general);
    Date1 = criteria::dateEdit(general, s(measurements ? "MeasurementDate1" : "TestDate1"));
    Date2 = criteria::dateEdit(general, s(measurements ? "MeasurementDate2" : "TestDate2"));
    criteria::pairDayEditors(Date1, Date2);
    criteria::addPairRow(gg, 0, new QLabel(s(" Ημερομηνία :"), general), Date1, Date2);
    fl->addWidget(general);
    auto *personal = new QGroupBox(s(" Προσωπικά "), filters);
    auto *pg = new QGridLayout(personal);
    auto text = [&](int row, const char *caption, QLineEdit *&edit, const char *name) {
        edit = new QLineEdit(personal);
        edit->setObjectName(s(name));
        pg->addWidget(new QLabel(s(caption), personal), row, 0);
        pg->addWidget(edit, row, 1);
    };
    text(0, "Επώνυμο :", last_name, "last_name");
    text(1, "Όνομα :", first_name, "first_name");
    text(2, "Κινητό :", cellphone, "cellphone");
    fl->addWidget(personal);
    // Only measurements have the doctor criterion. For tests doc_lkp stays null, so code that uses
    // it has to test it first.
    if (measurements) {
        auto *rx = new QGroupBox(s(" Συνταγή "), filters);
        auto *rg = new QGridLayout(rx);
        doc_lkp = new QComboBox(rx);
        doc_lkp->setObjectName(s("doc_lkp"));
        doc_lkp->addItem(QString(), QVariant());
        rg->addWidget(new QLabel(s("Οπτομέτρης - Γιατρός :"), rx), 0, 0);
        rg->addWidget(doc_lkp, 0, 1);
        fl->addWidget(rx);
    }
    fl->addStretch(1);
    Pages->addTab(filters, s("Φίλτρα"));

    const SearchResultsPage results = searchResultsPage(this, Pages, resultColumns(m_kind));
    m_grid = results.grid;
    m_model = results.model;
    Status_lbl = results.status;
    layout->addWidget(Pages, 1);

    const SearchButtons buttons = searchButtons(this, layout);
    Search_btn = buttons.search;
    Clear_btn = buttons.clear;
    Close_btn = buttons.close;

    connect(Search_btn, &QPushButton::clicked, this, &CustomerCareSearch::search);
    connect(Clear_btn, &QPushButton::clicked, this, &CustomerCareSearch::clearFilters);
    connectGridTools(this, m_grid, Excel_btn, Print_btn, Columns_btn);
    // Going back to the filters closes the results tab and its tools until the next search with
    // rows, since the criteria may have changed.
    connect(Pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0)
            enableResults(false);
    });
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] { openRecord(); });
    resultsMenu(this, m_grid, [this](QMenu &menu) {
        auto item = [&](const QString &caption, const char *name, auto slot) {
            QAction *a = menu.addAction(caption);
            a->setObjectName(s(name));
            connect(a, &QAction::triggered, this, slot);
        };
        item(s("Εμφάνιση Πελάτη"), "Card_popup", &CustomerCareSearch::openCard);
        item(s(careSearchSide(m_kind).openCommand), "Record_popup", &CustomerCareSearch::openRecord);
        item(s("Αποστολή SMS"), "Sms_popup", &CustomerCareSearch::queueSms);
        item(s("Προσθήκη σε Διαχείριση Ετικετών"), "Labels_popup", &CustomerCareSearch::addToLabels);
    });
    // This comes after the widgets are built because findChildren sees just those that exist now;
    // a control added later would miss the key handling in eventFilter.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    enableResults(false);
}

void CustomerCareSearch::enableResults(bool on)
{
    Pages->setTabEnabled(1, on);
    Excel_btn->setEnabled(on);
    Print_btn->setEnabled(on);
    Columns_btn->setEnabled(on);
}

// Qt sends a show event each time a hidden window reappears, so m_placed limits the setup to the
// first one. Otherwise the doctors would be appended to doc_lkp again.
void CustomerCareSearch::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    if (doc_lkp) {
        try {
            for (const auto &[id, name] : CareSearch::doctors(m_db, m_session.Company_ID))
                doc_lkp->addItem(name, id);
        } catch (const DbError &e) {
            tell(e.message());
        }
    }
    if (parentWidget())
        parentWidget()->move(0, 0);
    Pages->setCurrentIndex(0);
    layouts(2);
}

void CustomerCareSearch::closeEvent(QCloseEvent *event)
{
    layouts(1);
    ModuleForm::closeEvent(event);
}

// Show passes mode 2 and close passes mode 1. Both must use the same section name, or they would
// work on different stored layouts.
void CustomerCareSearch::layouts(int mode) { searchLayout(mode, m_session, m_grid, s(careSearchSide(m_kind).layoutSection)); }

// Sees keys before the child widgets do, and true keeps the key from them. Escape closes the
// window, while Enter and the arrows move the focus only inside the filters, so the grid keeps its
// own navigation.
bool CustomerCareSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
        const bool inFilter = Pages->widget(0)->isAncestorOf(qobject_cast<QWidget *>(watched));
        // A combo box keeps Up and Down for changing its value and gives up just Enter. From
        // last_name, Down goes on to first_name and Up goes back, and in a date editor the arrows
        // leave the field instead of stepping the date.
        if (inFilter && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down || key == Qt::Key_Up)
            && !(qobject_cast<QComboBox *>(watched) && key != Qt::Key_Return && key != Qt::Key_Enter)) {
            focusNextPrevChild(key != Qt::Key_Up);
            return true;
        }
        if (key == Qt::Key_Delete && watched == doc_lkp) {
            doc_lkp->setCurrentIndex(0);
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, event);
}

// Texts are passed as typed, without trimming. The blank doctor row yields an invalid QVariant,
// and for tests the doctor member keeps its default.
CareSearchFilter CustomerCareSearch::filter() const
{
    CareSearchFilter f;
    f.from = boxDate(Date1);
    f.to = boxDate(Date2);
    f.lastName = last_name->text();
    f.firstName = first_name->text();
    f.cellPhone = cellphone->text();
    if (doc_lkp)
        f.doctor = doc_lkp->currentData();
    return f;
}

// Returns true only when rows came back, and then shows them. Otherwise the user ends on the
// filters. A DbError also empties the model, so rows of an earlier search don't pass for the
// result of the failed one.
bool CustomerCareSearch::search()
{
    setEnabled(false);
    bool found = false;
    try {
        m_model->loadResult(CareSearch::run(m_db, m_session, m_kind, filter()));
        found = m_model->rowCount() > 0;
    } catch (const DbError &e) {
        m_model->clear();
        tell(e.message());
    }
    setEnabled(true);
    Status_lbl->setText(texts::crmResults(m_model->rowCount()));
    if (!found) {
        if (m_model->rowCount() == 0)
            tell(texts::crmNothingFound());
        Pages->setCurrentIndex(0);
        // Needed besides the handler in build: currentChanged fires only when the index changes,
        // and a search started from the filters is already at 0.
        enableResults(false);
        return false;
    }
    enableResults(true);
    Pages->setCurrentIndex(1);
    enableResults(true);
    return true;
}

// Resets the criteria but leaves the found rows in the model. When called from the results, the
// switch to tab 0 also disables that tab through currentChanged.
void CustomerCareSearch::clearFilters()
{
    Pages->setCurrentIndex(0);
    setBoxDate(Date1, QDate());
    setBoxDate(Date2, QDate());
    last_name->clear();
    first_name->clear();
    cellphone->clear();
    if (doc_lkp)
        doc_lkp->setCurrentIndex(0);
}

void CustomerCareSearch::queueSms()
{
    if (queueSelectedForSms(m_db, m_session, m_grid))
        openWindow(s("TSms2Customers_form"));
}

// Returns the procedure's return value, or -1 when there are no rows, no selection, no ids or a
// DbError. The label window opens only after the insert went through.
int CustomerCareSearch::addToLabels()
{
    QString xml;
    if (m_model->rowCount() == 0 || m_grid->selectedRows().isEmpty() || !SelectedDistinctIdsAsXml(m_grid, s("Customer_id"), xml)) {
        tell(texts::noCustomersForLabels());
        return -1;
    }
    int queued = 0;
    try {
        queued = proc::CustomersLabelsInsert(m_db, {.User_id = m_session.User_ID, .Customer_id = xml}).returnValue;
    } catch (const DbError &e) {
        tell(s("Οι ετικέτες δεν προστέθηκαν: ") + e.message());
        return -1;
    }
    openWindow(s("TCustomersLabels_Form"));
    return queued;
}

void CustomerCareSearch::openCard() { openCustomerCard(m_grid->focusedValue(s("Customer_id")).toLongLong(), this); }

// Works on the focused row, not the selection. Null means an id was missing or no card could be
// opened. A card whose record was not found is still returned, after the message, so a non-null
// result alone doesn't prove success.
QWidget *CustomerCareSearch::openRecord()
{
    const qint64 customer = m_grid->focusedValue(s("Customer_id")).toLongLong();
    const qint64 record = m_grid->focusedValue(s(careSearchSide(m_kind).idColumn)).toLongLong();
    if (customer <= 0 || record <= 0)
        return nullptr;
    auto *card = qobject_cast<Tcustomers_edit_form *>(openWindow(s("Tcustomers_edit_form")));
    if (!card)
        return nullptr;
    card->setProperty("CustomerType", 1);
    // The order matters: care() is asked for only after openCustomer succeeded, and showRecord is
    // called only on a non-null care().
    if (!card->openCustomer(customer) || !card->care() || !card->care()->showRecord(m_kind == CareSearchKind::Measurements, record)) {
        tell(s("Η εγγραφή δεν βρέθηκε."));
        return card;
    }
    return card;
}

// The registry creates a form from a parent alone, so the database and session come from shared
// objects. Session::current() is dereferenced here and must exist before the window is created.
TcustomersMeasurementsSearch_form::TcustomersMeasurementsSearch_form(QWidget *parent)
    : CustomerCareSearch(DataModule::instance()->Varnholt(), *Session::current(), CareSearchKind::Measurements, parent)
{
}

TcustomersTestSearch_form::TcustomersTestSearch_form(QWidget *parent)
    : CustomerCareSearch(DataModule::instance()->Varnholt(), *Session::current(), CareSearchKind::Tests, parent)
{
}

KOVIRA_REGISTER_FORM(TcustomersMeasurementsSearch_form);
KOVIRA_REGISTER_FORM(TcustomersTestSearch_form);

} // namespace kovira
