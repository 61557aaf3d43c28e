/*
 * Lets the user find customers by filters and then set or compute the bonus of the customers
 * found. The window has three tabs: filters (0), results (1) and tasks (2), the last two being
 * disabled until a search finds rows. A search collects the fields into a BonusSearchFilter, runs
 * BonusSearch and loads the grid model; applying a task sends the ids of the loaded rows to the
 * SetCustomersBonus procedure in one call and then reloads. The grid's Customer_id column links
 * these steps, and m_restriction can narrow the search to chosen rows.
 */
#include "crm/ui/BonusForms.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/widgets/DateBox.h"
#include "crm/model/CrmSearch.h"
#include "crm/procedures/CustomerBonus.h"
#include "crm/ui/CrmForms.h"
#include "crm/ui/Tcrm_form.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/Dialect.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace crm;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// Without a summary argument the column gets no total; resultColumns asks for sums on the balance
// and the turnover.
GridColumn column(const char *field, const char *caption, ColumnType type = ColumnType::Text, SummaryKind sum = SummaryKind::None)
{
    GridColumn g(s(field), s(caption), type);
    g.summary = sum;
    return g;
}

// The field names are the keys by which the grid finds its values, so they have to match the
// columns of the search result.
QList<GridColumn> resultColumns()
{
    QList<GridColumn> c{column("Customer_Code", "Κωδικός"),
                        column("Customer_Lastname", "Επώνυμο"),
                        column("Customer_Firstname", "Όνομα"),
                        column("Customer_AFM", "Α.Φ.Μ"),
                        column("Customer_sex", "Φύλο"),
                        column("Customer_Address", "Διεύθυνση"),
                        column("Customer_District", "Περιοχή"),
                        column("Customer_City", "Πόλη"),
                        column("Customer_Zipcode", "Τ.Κ."),
                        column("Customer_contact", "Υπεύθυνος"),
                        column("doy_title", "Δ.Ο.Υ"),
                        column("Customer_Phone1", "Τηλέφωνο 1"),
                        column("Customer_Phone2", "Τηλέφωνο 2"),
                        column("Customer_CellPhone", "Κινητό"),
                        column("Customer_email", "E-mail"),
                        column("Customer_Fax", "Fax"),
                        column("Customer_dateofBirth", "Ημ. Γέννησης", ColumnType::Date),
                        column("Customer_discount", "Έκπτωση", ColumnType::Decimal),
                        column("Customer_info", "Σημειώσεις"),
                        column("Customer_GLcode", "Κωδ. Λογιστικής"),
                        column("Customer_creditlimit", "Πιστωτικό Όριο", ColumnType::Money),
                        column("Customer_balance", "Υπόλοιπο", ColumnType::Money, SummaryKind::Sum),
                        column("Customer_sumTziros", "Τζίρος", ColumnType::Money, SummaryKind::Sum),
                        column("Customer_miktoKerdos", "Μικτό Κέρδος", ColumnType::Money),
                        column("Customer_VouchersCounter", "Πλήθος Παραστατικών", ColumnType::Integer),
                        column("Customer_VouchersSum", "Σύνολο Παραστατικών", ColumnType::Money),
                        column("Customer_pistwtikaCounter", "Πλήθος Πιστωτικών", ColumnType::Integer),
                        column("Customer_pistwtikaSum", "Σύνολο Πιστωτικών", ColumnType::Money),
                        column("Customer_plafon", "Πλαφόν", ColumnType::Money),
                        column("Customer_Bonus", "Τρέχον Bonus", ColumnType::Money),
                        column("Customer_BonusPaid", "Εξαργυρωμένα Bonus", ColumnType::Money)};
    GridColumn id(s("Customer_id"), s("Α.Α"), ColumnType::Integer);
    // Hidden from the user but still needed: opening a card, restricting the results and applying
    // a task all read the customer id from this column.
    id.visible = false;
    c.prepend(id);
    return c;
}

// The first entry is blank and carries an invalid value, which filter() passes on as no choice.
// clearFilters relies on that entry being at index 0.
void fill(QComboBox *box, const lists::Items &items)
{
    box->clear();
    box->addItem(QString(), QVariant());
    for (const auto &[id, title] : items)
        box->addItem(title, id);
}
} // namespace

SetCustomersBonusForm::SetCustomersBonusForm(Database &db, Session &session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(s("SetCustomersBonus_form"));
    setProperty("formClass", s("TSetCustomersBonus_form"));
    setWindowTitle(texts::bonusCaption());
    build();
}

// Creates the widgets and connects them, without querying the database; the lookup lists are
// filled when the form is first shown.
void SetCustomersBonusForm::build()
{
    auto *layout = new QVBoxLayout(this);
    // Creates and names the button but does not place it; the caller adds it to a layout.
    auto button = [this](QPushButton *&b, const char *caption, const char *name) {
        b = new QPushButton(s(caption), this);
        b->setObjectName(s(name));
    };
    auto *tools = new QHBoxLayout;
    button(Excel_btn, "Εξαγωγή Πίνακα σε Excel", "Excel_btn");
    button(Columns_btn, "Διαμόρφωση", "Columns_btn");
    tools->addWidget(Excel_btn);
    tools->addWidget(Columns_btn);
    tools->addStretch(1);
    layout->addLayout(tools);

    Pages = new QTabWidget(this);
    Pages->setObjectName(s("Pages"));
    auto *filters = new QWidget(Pages);
    auto *fl = new QVBoxLayout(filters);
    auto *personal = new QGroupBox(s(" Προσωπικά "), filters);
    auto *pg = new QGridLayout(personal);
    // The helpers below capture this counter by reference and place their widgets on the current
    // row, so each ++row starts a new line of the form.
    int row = 0;
    auto label = [&](const char *caption, int col) { pg->addWidget(new QLabel(s(caption), personal), row, col); };
    // The label goes in the given column and the editor in the next one. The left half of the form
    // thus uses columns 0 and 1, the right half 3 and 4, with columns 2 and 5 left for the pick
    // buttons.
    auto text = [&](const char *caption, QLineEdit *&edit, const char *name, int col = 0) {
        edit = new QLineEdit(personal);
        edit->setObjectName(s(name));
        label(caption, col);
        pg->addWidget(edit, row, col + 1);
    };
    auto combo = [&](const char *caption, QComboBox *&box, const char *name, int col = 0) {
        box = new QComboBox(personal);
        box->setObjectName(s(name));
        // The blank entry is there from the start, so the box can be read as no choice even if its
        // list fails to load.
        box->addItem(QString(), QVariant());
        label(caption, col);
        pg->addWidget(box, row, col + 1);
    };
    auto searchButton = [&](QPushButton *&b, const char *name, int col) {
        b = new QPushButton(s("..."), personal);
        b->setObjectName(s(name));
        b->setMaximumWidth(32);
        pg->addWidget(b, row, col);
    };
    text("Κωδικός :", code, "code");
    searchButton(code_btn, "code_btn", 2);
    text("Επώνυμο :", last_name, "last_name", 3);
    searchButton(last_name_btn, "last_name_btn", 5);
    ++row;
    text("Όνομα :", first_name, "first_name");
    text("Α.Φ.Μ :", afm, "afm", 3);
    ++row;
    combo("Δ.Ο.Υ :", doy_lkp, "doy_lkp");
    combo("Φύλο :", sex_cmb, "sex_cmb", 3);
    // The text is stored as the item's data too, because filter() reads the data and not the
    // visible text.
    sex_cmb->addItem(s("Ανδρας"), s("Ανδρας"));
    sex_cmb->addItem(s("Γυναίκα"), s("Γυναίκα"));
    ++row;
    text("Τηλεφωνο 1 :", phone1, "phone1");
    text("Κινητό :", cellphone, "cellphone", 3);
    ++row;
    text("Ηλικία :", age_from, "age_from");
    text("έως", age_to, "age_to", 3);
    ++row;
    entry_from = criteria::dateEdit(personal, s("entry_from"));
    entry_to = criteria::dateEdit(personal, s("entry_to"));
    criteria::pairDayEditors(entry_from, entry_to);
    label("Ημ.Καταχώρησης :", 0);
    pg->addWidget(entry_from, row, 1);
    label("έως", 3);
    pg->addWidget(entry_to, row, 4);
    ++row;
    text("Ποιός Σύστησε :", systhse, "systhse");
    text("Διεύθυνση :", address, "address", 3);
    ++row;
    text("Πόλη :", city, "city");
    text("Περιοχή :", district, "district", 3);
    ++row;
    text("Τ.Κ. :", zip, "zip");
    text("Όνομα Πατρός :", father_name, "father_name", 3);
    ++row;
    combo("Επάγγελμα :", job_lkp, "job_lkp");
    combo("Ομάδα :", group_lkp, "group_lkp", 3);
    fl->addWidget(personal);
    fl->addStretch(1);
    Pages->addTab(filters, s("Φίλτρα"));

    // The results page has to be created between the two addTab calls, since enableResults, search
    // and the page-change handler address it as tab 1 and the tasks as tab 2.
    const SearchResultsPage results = searchResultsPage(this, Pages, resultColumns());
    m_grid = results.grid;
    m_model = results.model;
    Status_lbl = results.status;

    auto *work = new QWidget(Pages);
    auto *wl = new QVBoxLayout(work);
    auto *limits = new QGroupBox(s(" Καταχώρηση Ορίων Bonus "), work);
    auto *lg = new QGridLayout(limits);
    ToDo1 = new QComboBox(limits);
    ToDo1->setObjectName(s("ToDo1"));
    ToDo1->addItems({s("Νέο Bonus"), s("Νέο Εξαργυρωμένο Bonus"), s("Υπολογισμός Bonus από κινήσεις πελατών")});
    // Nothing is preselected, so apply does nothing until the user picks a task.
    ToDo1->setCurrentIndex(-1);
    lg->addWidget(new QLabel(s("Υπολογισμός Βάσει :"), limits), 0, 0);
    lg->addWidget(ToDo1, 0, 1, 1, 2);
    Bonus = new QLineEdit(limits);
    Bonus->setObjectName(s("Bonus"));
    BonusPaid = new QLineEdit(limits);
    BonusPaid->setObjectName(s("BonusPaid"));
    lg->addWidget(new QLabel(s("Νέο Bonus :"), limits), 1, 0);
    lg->addWidget(Bonus, 1, 1);
    lg->addWidget(new QLabel(s("Νέο εξαργυρωμένο Bonus :"), limits), 2, 0);
    lg->addWidget(BonusPaid, 2, 1);
    Start_Date = criteria::dateEdit(limits, s("Start_Date"));
    End_Date = criteria::dateEdit(limits, s("End_Date"));
    lg->addWidget(new QLabel(s("Εύρος κινήσεων :"), limits), 3, 0);
    lg->addWidget(Start_Date, 3, 1);
    lg->addWidget(End_Date, 3, 2);
    button(Apply_btn, "Καταχώρηση", "Apply_btn");
    lg->addWidget(Apply_btn, 4, 1);
    Progress = new QProgressBar(limits);
    Progress->setObjectName(s("Progress"));
    lg->addWidget(Progress, 5, 0, 1, 4);
    lg->setColumnStretch(3, 1);
    wl->addWidget(limits);
    wl->addStretch(1);
    Pages->addTab(work, s("Εργασίες"));
    layout->addWidget(Pages, 1);

    const SearchButtons buttons = searchButtons(this, layout);
    Search_btn = buttons.search;
    Clear_btn = buttons.clear;
    Close_btn = buttons.close;

    connect(Search_btn, &QPushButton::clicked, this, &SetCustomersBonusForm::search);
    connect(Clear_btn, &QPushButton::clicked, this, &SetCustomersBonusForm::clearFilters);
    connect(Apply_btn, &QPushButton::clicked, this, &SetCustomersBonusForm::apply);
    // The activated signal comes from a choice by the user and not from setCurrentIndex, which is
    // why the starting state is set by a direct call at the end of this method.
    connect(ToDo1, &QComboBox::activated, this, &SetCustomersBonusForm::chooseAction);
    connect(Excel_btn, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_grid); });
    connect(Columns_btn, &QPushButton::clicked, this, [this] { ShowColumnCustomization(m_grid); });
    // Enter in the field and its button do the same thing. The flag tells pickCustomer whether the
    // code or the last name started the search.
    connect(code, &QLineEdit::returnPressed, this, [this] { pickCustomer(code, true); });
    connect(code_btn, &QPushButton::clicked, this, [this] { pickCustomer(code, true); });
    connect(last_name, &QLineEdit::returnPressed, this, [this] { pickCustomer(last_name, false); });
    connect(last_name_btn, &QPushButton::clicked, this, [this] { pickCustomer(last_name, false); });
    int lastPage = 0;
    // The mutable lambda keeps its own copy of lastPage between signals. Going from tab 1 to tab 2
    // calls searchLayout, while going from 0 to 2 does not.
    connect(Pages, &QTabWidget::currentChanged, this, [this, lastPage](int page) mutable {
        if (lastPage == 1 && page != 1)
            searchLayout(1, m_session, m_grid, s("CustomersBonus"));
        lastPage = page;
    });
    // Opens the card of the focused row, using its hidden id.
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this,
            [this] { openCustomerCard(m_grid->focusedValue(s("Customer_id")).toLongLong(), this); });
    resultsMenu(this, m_grid, [this](QMenu &menu) {
        QAction *a = menu.addAction(s("Περιορισμός στα επιλεγμένα"));
        a->setObjectName(s("Restrict_popup"));
        connect(a, &QAction::triggered, this, &SetCustomersBonusForm::restrictToSelected);
    });
    // With no task chosen, this disables both amounts and both dates.
    chooseAction(-1);
    enableResults(false);
}

// Switches the two tabs and the two grid buttons together, as none of them is of use without rows.
void SetCustomersBonusForm::enableResults(bool on)
{
    Pages->setTabEnabled(1, on);
    Pages->setTabEnabled(2, on);
    Columns_btn->setEnabled(on);
    Excel_btn->setEnabled(on);
}

void SetCustomersBonusForm::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    // The rest runs on the first show alone; later shows keep the filters and the page as the user
    // left them.
    if (m_placed)
        return;
    // Set before the queries, so a failed load is reported once and not tried again at each show.
    m_placed = true;
    try {
        // Each list is read before fill clears its box. If the first query fails, the other two
        // are skipped and all three boxes keep their blank entry.
        fill(doy_lkp, lists::taxOffices(m_db));
        fill(job_lkp, lists::jobs(m_db));
        fill(group_lkp, lists::customerGroups(m_db, m_session.Company_ID));
    } catch (const DbError &e) {
        tell(e.message());
    }
    // It is the containing widget that is moved to the corner, not the form itself.
    if (parentWidget())
        parentWidget()->move(0, 0);
    Pages->setCurrentIndex(0);
    searchLayout(2, m_session, m_grid, s("CustomersBonus"));
}

void SetCustomersBonusForm::closeEvent(QCloseEvent *event)
{
    // Closing while the results are in front raises no page change, so the layout call is made
    // here as well.
    searchLayout(1, m_session, m_grid, s("CustomersBonus"));
    ModuleForm::closeEvent(event);
}

// Looks up a customer from the typed text and copies his details into the filters. A cancelled or
// empty choice leaves them unchanged; the search itself is not started.
void SetCustomersBonusForm::pickCustomer(QLineEdit *typed, bool byCode)
{
    MainLookups lookups(m_db, m_session);
    const int id = lookups.CustomersDialog(typed->text());
    typed->selectAll();
    if (id <= 0)
        return;
    try {
        // The chosen id is read again under the company and customer type conditions, so a
        // customer outside them changes no filter.
        const ResultSet r = ResultSet::fromQuery(
            m_db.exec(s("SELECT Customer_Code, Customer_Lastname, Customer_Firstname FROM Customers"
                        " WHERE Customer_id = :id AND Customer_Company_ID = :co AND Customer_CustomerType = 1"),
                      {{s("id"), id}, {s("co"), m_session.Company_ID}}));
        if (r.rowCount() != 1)
            return;
        code->setText(r.rows.at(0).at(0).toString());
        last_name->setText(r.rows.at(0).at(1).toString());
        // The first name is filled in when the search began from the code. Begun from the last
        // name, it is left alone and gets the focus, so the user can type it.
        if (byCode)
            first_name->setText(r.rows.at(0).at(2).toString());
        (byCode ? last_name : first_name)->setFocus();
    } catch (const DbError &e) {
        tell(e.message());
    }
}

// Takes the fields as they stand, without checking them. Ages stay as text, and reload has them
// checked before the query.
BonusSearchFilter SetCustomersBonusForm::filter() const
{
    BonusSearchFilter f;
    f.code = code->text();
    f.lastName = last_name->text();
    f.firstName = first_name->text();
    f.afm = afm->text();
    f.sex = sex_cmb->currentData().toString();
    f.phone1 = phone1->text();
    f.cellPhone = cellphone->text();
    f.referrer = systhse->text();
    f.address = address->text();
    f.city = city->text();
    f.district = district->text();
    f.zip = zip->text();
    f.fatherName = father_name->text();
    f.doy = doy_lkp->currentData();
    f.job = job_lkp->currentData();
    f.group = group_lkp->currentData();
    f.ageFrom = age_from->text();
    f.ageTo = age_to->text();
    f.entryFrom = boxDate(entry_from);
    f.entryTo = boxDate(entry_to);
    return f;
}

bool SetCustomersBonusForm::reload()
{
    const BonusSearchFilter f = filter();
    QString message;
    int from = 0, to = 0;
    // Ages are checked before anything else changes, so a bad one leaves the current results in
    // place and puts the cursor in the first age field.
    if (!BonusSearch::ages(f, &from, &to, &message)) {
        tell(message);
        age_from->setFocus();
        return false;
    }
    // The form is disabled during the query, and both the success and the DbError path reach the
    // line that enables it again.
    setEnabled(false);
    bool ok = true;
    try {
        m_model->loadResult(BonusSearch::run(m_db, m_session, f, m_restriction));
    } catch (const DbError &e) {
        // Old rows are dropped on failure so they cannot be taken for the result of the new
        // filters; the status then counts 0 rows.
        m_model->clear();
        tell(e.message());
        ok = false;
    }
    setEnabled(true);
    Status_lbl->setText(texts::crmResults(m_model->rowCount()));
    return ok;
}

// Returns true if at least one row was found. A failed reload has already told the user why, so
// nothing more is shown for it.
bool SetCustomersBonusForm::search()
{
    if (!reload())
        return false;
    if (m_model->rowCount() == 0) {
        tell(texts::crmNothingFound());
        // The filters must come to the front before the other tabs are disabled, because Qt moves
        // to another tab by itself when the current one is disabled.
        Pages->setCurrentIndex(0);
        enableResults(false);
        return false;
    }
    enableResults(true);
    Pages->setCurrentIndex(1);
    return true;
}

void SetCustomersBonusForm::clearFilters()
{
    Pages->setCurrentIndex(0);
    for (QLineEdit *e : {code, last_name, afm, phone1, first_name, age_from, age_to, cellphone, zip, address, city, district, systhse})
        e->clear();
    sex_cmb->setCurrentIndex(0);
    doy_lkp->setCurrentIndex(0);
    group_lkp->setCurrentIndex(0);
}

// Narrows the results to the selected rows. With nothing selected, an earlier restriction stays as
// it was.
void SetCustomersBonusForm::restrictToSelected()
{
    QList<qint64> ids;
    for (int row : m_grid->selectedRows())
        ids << m_grid->value(row, s("Customer_id")).toLongLong();
    if (ids.isEmpty())
        return;
    // Kept in a member so that later reloads pass it on too, including the one that follows a
    // task. The filters still apply alongside it.
    m_restriction = IdList::join(ids);
    reload();
}

// Enables just the inputs the chosen task uses and puts the cursor in the first of them; any index
// outside 0 to 2 disables them all.
void SetCustomersBonusForm::chooseAction(int index)
{
    Bonus->setEnabled(index == 0);
    BonusPaid->setEnabled(index == 1);
    Start_Date->setEnabled(index == 2);
    End_Date->setEnabled(index == 2);
    if (index == 0)
        Bonus->setFocus();
    else if (index == 1)
        BonusPaid->setFocus();
    else if (index == 2) {
        const QDate today = QDate::currentDate();
        // The range starts out as the last twelve months, overwriting earlier dates each time this
        // task is picked. Qt shortens a day the month lacks: 29 February 2024 gives 28 February
        // 2023.
        setBoxDate(Start_Date, today.addMonths(-12));
        setBoxDate(End_Date, today);
        Start_Date->setFocus();
    }
}

// Returns the procedure's own result, or -1 when no task is chosen, there are no rows, the user
// declines or the call fails with a DbError.
int SetCustomersBonusForm::apply()
{
    const int rows = m_model->rowCount();
    // The maximum is kept at 1 or more because a range of 0 to 0 would make Qt show an endless
    // busy bar.
    Progress->setRange(0, qMax(1, rows));
    Progress->setValue(0);
    const int todo = ToDo1->currentIndex();
    if (todo < 0 || rows == 0)
        return -1;
    if (!askYesNo(texts::bonusCaption(), texts::bonusQuestion(rows)))
        return -1;
    // The task covers each row loaded, not the selection; restrictToSelected is the way to work on
    // fewer customers.
    QList<qint64> ids;
    for (int r = 0; r < rows; ++r)
        ids << m_grid->value(r, s("Customer_id")).toLongLong();
    // An empty date box is sent as null. A filled one is sent as midnight of its day, which is
    // what QDateTime makes of an invalid time.
    auto day = [](const QDateEdit *box) { return boxDate(box).isValid() ? QVariant(QDateTime(boxDate(box), QTime())) : QVariant(); };
    Apply_btn->setEnabled(false);
    int changed = -1;
    try {
        changed = m_db.call(s("SetCustomersBonus"), {{s("@User_id"), m_session.User_ID},
                                                      {s("@Customer_ids"), IdList::join(ids)},
                                                      {s("@newBonus"), Bonus->text()},
                                                      {s("@newBonusPaid"), BonusPaid->text()},
                                                      {s("@Start_Date"), day(Start_Date)},
                                                      {s("@End_Date"), day(End_Date)},
                                                      {s("@ToDo"), todo}})
                      .returnValue;
        // One call handles all the customers, so the bar goes straight from empty to full.
        Progress->setValue(Progress->maximum());
    } catch (const DbError &e) {
        tell(e.message());
    }
    Apply_btn->setEnabled(true);
    // Zero is a successful call as well and still refreshes the grid; -1 leaves it untouched.
    if (changed >= 0)
        reload(); // the bonus columns show the new values
    return changed;
}

// Gives the form registry a constructor that needs just a parent, taking the database from
// DataModule and the user from the current session. The session pointer is dereferenced here, so a
// session must exist before the form is created.
TSetCustomersBonus_form::TSetCustomersBonus_form(QWidget *parent)
    : SetCustomersBonusForm(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

KOVIRA_REGISTER_FORM(TSetCustomersBonus_form);

} // namespace kovira
