/*
 * Screen for logging contacts with one customer: the customer's main data, the activity being
 * edited with its planned next contact, the contact persons and a history list. Opening a customer
 * loads its row into m_customer and its id into m_customerId, then fills the history and the
 * contacts; nearly every command checks that id first and treats 0 as no customer. Focusing a
 * history row loads that activity into m_current, the fields show it, and storing rebuilds it from
 * the fields on top of m_current. Saving an activity or the contacts also saves changed customer
 * fields. A second window at the end gathers the CRM code tables as tabs.
 */
#include "crm/ui/Tcrm_form.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/model/util/SystemUtils.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/widgets/DateBox.h"
#include "crm/ui/CrmForms.h"
#include "reference/ui/tables/CodeTableForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace crm;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// Refills a box and keeps the selection by id, not by position, because the new list may have
// another order or length. Row 0 is a blank entry with no data, so every filled box can express
// "nothing chosen". If the earlier id is gone, findData gives -1 and qMax turns it into the blank
// row.
void fill(QComboBox *box, const QList<QPair<QVariant, QString>> &items)
{
    // Must be read before clear(), which drops the current entry along with its data.
    const QVariant was = box->currentData();
    box->clear();
    box->addItem(QString(), QVariant());
    for (const auto &[id, title] : items)
        box->addItem(title, id);
    box->setCurrentIndex(qMax(0, box->findData(was)));
}

// Selects by id. Zero, negative and unknown ids all end on the blank row 0 that fill() puts first,
// so the caller needs no check of its own.
void choose(QComboBox *box, qint64 id)
{
    const int at = id > 0 ? box->findData(id) : 0;
    box->setCurrentIndex(at < 0 ? 0 : at);
}

// The blank row carries an invalid variant, which converts to 0. An id of 0 therefore means
// "nothing chosen" wherever a box is read back.
qint64 chosen(const QComboBox *box) { return box->currentData().toLongLong(); }

// The platform's colour value: red in the low byte.
QString colourStyle(const QVariant &value)
{
    // No colour gives an empty style sheet, which removes any earlier background from the label.
    // This is not the same as the value 0, which is a real colour: black.
    if (!value.isValid() || value.isNull())
        return QString();
    // Worked example: 33023 is 0x0080FF, so the low byte gives red 255, the next green 128 and the
    // third blue 0, an orange.
    const int v = value.toInt();
    return QStringLiteral("background: rgb(%1,%2,%3);").arg(v & 0xff).arg((v >> 8) & 0xff).arg((v >> 16) & 0xff);
}

// Collects the different non-empty values already used in one Customers column, sorted, as
// suggestions for an editable box. The column name is placed straight into the SQL because an
// identifier cannot be bound as a parameter, so pass only fixed names from the code, as
// fillLists() does.
QStringList distinctTexts(Database &db, const char *column)
{
    QStringList out;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT DISTINCT %1 FROM Customers WHERE %1 IS NOT NULL AND %1 <> '' ORDER BY %1").arg(QLatin1String(column)));
    while (q.next())
        out << q.value(0).toString();
    // The query is held by reference and belongs to the database object, so its result is released
    // here once the rows have been copied out.
    q.finish();
    return out;
}

// Columns of the history list. The activity id has to stay at index 0: the focus handler and
// storeActivity() both read it with value(row, 0).
QList<GridColumn> historyColumns()
{
    auto col = [](const char *f, const char *c, ColumnType t = ColumnType::Text) { return GridColumn(s(f), s(c), t); };
    GridColumn id = col("CustomerCrmApp_id", "Α.Α", ColumnType::Integer);
    // Hidden from the user but still in the model, where it links a grid row to its activity.
    id.visible = false;
    return {id,
            col("CustomerCrmApp_Date", "Ημερομηνία", ColumnType::Date),
            col("CustomerCrmAppType_Title", "Τύπος"),
            col("CustomerCrmContact_Name", "Επαφή"),
            col("salesman_name", "Πωλητής"),
            col("CustomerCrmCat1_Title", "Κατηγορία 1"),
            col("CustomerCrmCat2_Title", "Κατηγορία 2"),
            col("CustomerCrmCat3_Title", "Κατηγορία 3"),
            col("CustomerCrmCat4_Title", "Κατηγορία 4"),
            col("CustomerCrmApp_NextAppDate", "Ημ/νία Επόμ", ColumnType::Date),
            col("NextAppType", "Τύπος επ. επαφ."),
            col("NextContact", "Επόμενη Επαφή"),
            col("CustomerCrmApp_Info", "Παρατηρήσεις")};
}

// One order shared by three places: the five columns of Contacts_grid, the cells filled in
// reloadContacts() and the values text(0) to text(4) passed to CrmContact in storeContacts().
// Changing it here alone would store values under the wrong field.
const char *const kContactFields[] = {"CustomerCrmContact_Name", "CustomerCrmContact_Position", "CustomerCrmContact_phone1", "CustomerCrmContact_phone2",
                                      "CustomerCrmContact_InsidePhone"};
} // namespace

// Uses the application's own connection and the current session, which is dereferenced at once, so
// a session must exist before the form is created this way.
Tcrm_form::Tcrm_form(QWidget *parent) : Tcrm_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

// The form can also be built on a given database and session. build() has to come before
// fillLists(), which fills the boxes that build() creates.
Tcrm_form::Tcrm_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_log(db, session)
{
    setObjectName(s("crm_form"));
    setProperty("formClass", s("Tcrm_form"));
    setWindowTitle(texts::crmCaption());
    // Held in a member so that the way a mail link is opened can be replaced; mailClick() calls
    // only this.
    openMail = [](const QString &url) { return OpenMailtoUrl(url); };
    build();
    fillLists();
}

// Opens the form through the common form opener and loads the customer if an id is given; with 0
// the form opens without one. The result is null when the opener returns nothing or a form of
// another class, so callers must check it.
Tcrm_form *Tcrm_form::openFor(qint64 customerId, QWidget *opener)
{
    auto *form = qobject_cast<Tcrm_form *>(openForm(s("Tcrm_form"), opener));
    if (form && customerId > 0)
        form->openCustomer(customerId);
    return form;
}

// Creates the widgets, connects them and installs the key filter. It loads no lists and no
// customer; the connected handlers run later, when the boxes and grids are filled.
void Tcrm_form::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    layout->addLayout(top);

    // The search and the customer's own salesman.
    auto *searchBox = new QGroupBox(s(" Αναζήτηση "), this);
    auto *sl = new QGridLayout(searchBox);
    Search_txt = new QLineEdit(searchBox);
    Search_txt->setObjectName(s("Search_txt"));
    CustomerSalesman_cmb = new QComboBox(searchBox);
    CustomerSalesman_cmb->setObjectName(s("CustomerSalesman_cmb"));
    OpenCustomer_btn = new QPushButton(s("Άνοιγμα διαχείρισης πελάτη"), searchBox);
    OpenCustomer_btn->setObjectName(s("OpenCustomer_btn"));
    sl->addWidget(new QLabel(s("Αναζήτηση Πελάτη:"), searchBox), 0, 0);
    sl->addWidget(Search_txt, 0, 1);
    sl->addWidget(new QLabel(s("Πωλητής :"), searchBox), 1, 0);
    sl->addWidget(CustomerSalesman_cmb, 1, 1);
    sl->addWidget(OpenCustomer_btn, 2, 0, 1, 2);
    top->addWidget(searchBox);

    // The customer's main data.
    auto *data = new QGroupBox(s(" Στοιχεία πελάτη "), this);
    auto *dl = new QGridLayout(data);
    // Takes the member pointer by reference, sets it to the new edit and returns it, so a field
    // can be created and placed in the layout in one statement. combo below works the same way.
    auto line = [&](QLineEdit *&edit, const char *name, const char *field) {
        edit = new QLineEdit(data);
        edit->setObjectName(s(name));
        edit->setProperty("dataField", s(field));
        return edit;
    };
    auto combo = [&](QComboBox *&box, const char *name, bool editable) {
        box = new QComboBox(data);
        box->setObjectName(s(name));
        box->setEditable(editable);
        return box;
    };
    dl->addWidget(new QLabel(s("Κωδικός :"), data), 0, 0);
    dl->addWidget(line(Code_txt, "Code_txt", "Customer_Code"), 0, 1);
    // The code is only shown; storeCustomer() does not compare it, so an edit here would never be
    // saved.
    Code_txt->setReadOnly(true);
    dl->addWidget(new QLabel(s("Επώνυμο :"), data), 0, 2);
    dl->addWidget(line(LastName_txt, "LastName_txt", "Customer_Lastname"), 0, 3);
    dl->addWidget(new QLabel(s("Ομάδα :"), data), 1, 0);
    auto *groupRow = new QHBoxLayout;
    // Not editable, because the group is saved by its id. City and district below are editable:
    // they are saved as plain text, and a value missing from the list may be typed.
    groupRow->addWidget(combo(Group_cmb, "Group_cmb", false), 1);
    GroupColour_lbl = new QLabel(data);
    GroupColour_lbl->setObjectName(s("GroupColour_lbl"));
    GroupColour_lbl->setFixedWidth(24);
    groupRow->addWidget(GroupColour_lbl);
    dl->addLayout(groupRow, 1, 1);
    dl->addWidget(new QLabel(s("Όνομα :"), data), 1, 2);
    dl->addWidget(line(FirstName_txt, "FirstName_txt", "Customer_Firstname"), 1, 3);
    dl->addWidget(new QLabel(s("Διεύθυνση :"), data), 2, 0);
    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(line(Address_txt, "Address_txt", "Customer_Address"), 1);
    addressRow->addWidget(line(AddressNo_txt, "AddressNo_txt", "Customer_AddressNumber"));
    AddressNo_txt->setMaximumWidth(60);
    dl->addLayout(addressRow, 2, 1);
    dl->addWidget(new QLabel(s("Πόλη/ΤΚ :"), data), 2, 2);
    auto *cityRow = new QHBoxLayout;
    cityRow->addWidget(combo(City_cmb, "City_cmb", true), 1);
    cityRow->addWidget(line(Zip_txt, "Zip_txt", "Customer_ZipCode"));
    Zip_txt->setMaximumWidth(70);
    dl->addLayout(cityRow, 2, 3);
    dl->addWidget(new QLabel(s("Περιοχή :"), data), 3, 0);
    dl->addWidget(combo(District_cmb, "District_cmb", true), 3, 1);
    dl->addWidget(new QLabel(s("Τηλ/Fax :"), data), 3, 2);
    auto *phoneRow = new QHBoxLayout;
    phoneRow->addWidget(line(Phone1_txt, "Phone1_txt", "Customer_phone1"));
    phoneRow->addWidget(line(Phone2_txt, "Phone2_txt", "Customer_phone2"));
    dl->addLayout(phoneRow, 3, 3);
    dl->addWidget(new QLabel(s("E-mail :"), data), 4, 0);
    auto *mailRow = new QHBoxLayout;
    mailRow->addWidget(line(Email_txt, "Email_txt", "Customer_email"), 1);
    Mail_btn = new QPushButton(s("✉"), data);
    Mail_btn->setObjectName(s("Mail_btn"));
    Mail_btn->setToolTip(s("Αποστολή e-mail"));
    Mail_btn->setFixedWidth(30);
    mailRow->addWidget(Mail_btn);
    dl->addLayout(mailRow, 4, 1);
    dl->addWidget(new QLabel(s("Web :"), data), 4, 2);
    dl->addWidget(line(Web_txt, "Web_txt", "Customer_web"), 4, 3);
    CustomerStore_btn = new QPushButton(s("Αποθήκευση"), data);
    CustomerStore_btn->setObjectName(s("CustomerStore_btn"));
    dl->addWidget(CustomerStore_btn, 5, 3, Qt::AlignRight);
    top->addWidget(data, 1);

    // The current activity and the next contact; the contact persons.
    Pages = new QTabWidget(this);
    Pages->setObjectName(s("Pages"));
    auto *appPage = new QWidget(Pages);
    auto *al = new QVBoxLayout(appPage);
    auto *groups = new QHBoxLayout;
    auto *first = new QGroupBox(s(" 1. Επαφή "), appPage);
    auto *fl = new QGridLayout(first);
    AppDate_date = newDateBox(first, s("AppDate_date"));
    AppType_cmb = new QComboBox(first);
    AppType_cmb->setObjectName(s("AppType_cmb"));
    fl->addWidget(new QLabel(s("Ημ/νία :"), first), 0, 0);
    fl->addWidget(AppDate_date, 0, 1);
    fl->addWidget(new QLabel(s("Τρόπ. :"), first), 0, 2);
    fl->addWidget(AppType_cmb, 0, 3);
    for (int i = 0; i < 4; ++i) {
        Cat_cmb[i] = new QComboBox(first);
        Cat_cmb[i]->setObjectName(QStringLiteral("Cat%1_cmb").arg(i + 1));
        CatColour_lbl[i] = new QLabel(first);
        CatColour_lbl[i]->setObjectName(QStringLiteral("Cat%1Colour_lbl").arg(i + 1));
        CatColour_lbl[i]->setFixedWidth(24);
        // Lays the four categories out two by two under the date row: i = 0 gives row 1, column 0,
        // and i = 3 gives row 2, column 2. The box goes in the column right of its label.
        const int r = 1 + i / 2, c = (i % 2) * 2;
        fl->addWidget(new QLabel(QStringLiteral("Κατ. %1 :").arg(i + 1), first), r, c);
        auto *row = new QHBoxLayout;
        row->addWidget(Cat_cmb[i], 1);
        row->addWidget(CatColour_lbl[i]);
        fl->addLayout(row, r, c + 1);
        // Also fires when code changes the selection, so the colour labels follow while an
        // activity is being loaded, not just on a user's choice.
        connect(Cat_cmb[i], &QComboBox::currentIndexChanged, this, [this] { showColours(); });
    }
    Contact_cmb = new QComboBox(first);
    Contact_cmb->setObjectName(s("Contact_cmb"));
    Salesman_cmb = new QComboBox(first);
    Salesman_cmb->setObjectName(s("Salesman_cmb"));
    fl->addWidget(new QLabel(s("Επαφ.:"), first), 3, 0);
    fl->addWidget(Contact_cmb, 3, 1);
    fl->addWidget(new QLabel(s("Πωλ. :"), first), 3, 2);
    fl->addWidget(Salesman_cmb, 3, 3);
    Info_txt = new QPlainTextEdit(first);
    Info_txt->setObjectName(s("Info_txt"));
    fl->addWidget(Info_txt, 4, 0, 1, 4);
    groups->addWidget(first, 3);
    auto *second = new QGroupBox(s(" 2. Επόμενη επικοινωνία "), appPage);
    auto *nl = new QGridLayout(second);
    NextInfo_txt = new QPlainTextEdit(second);
    NextInfo_txt->setObjectName(s("NextInfo_txt"));
    NextDate_date = newDateBox(second, s("NextDate_date"));
    NextType_cmb = new QComboBox(second);
    NextType_cmb->setObjectName(s("NextType_cmb"));
    NextContact_cmb = new QComboBox(second);
    NextContact_cmb->setObjectName(s("NextContact_cmb"));
    nl->addWidget(NextInfo_txt, 0, 0, 1, 2);
    nl->addWidget(new QLabel(s("Ημ/νία :"), second), 1, 0);
    nl->addWidget(NextDate_date, 1, 1);
    nl->addWidget(new QLabel(s("Τρόπος επικ. :"), second), 2, 0);
    nl->addWidget(NextType_cmb, 2, 1);
    nl->addWidget(new QLabel(s("Με επαφή :"), second), 3, 0);
    nl->addWidget(NextContact_cmb, 3, 1);
    groups->addWidget(second, 2);
    al->addLayout(groups);
    // Builds a right-aligned row of buttons for a page. Each entry pairs the address of a member
    // pointer with an object name, and the caption comes from that name, so both pages share one
    // set of captions.
    auto buttons = [](QWidget *page, QBoxLayout *into, std::initializer_list<std::pair<QPushButton **, const char *>> list) {
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        for (const auto &[button, name] : list) {
            // A caption matches when its key followed by an underscore occurs in the name:
            // "ContactStore_btn" contains "Store_" and gets the same text as "Store_btn". A name
            // that matches no key would give a button without text.
            static const QHash<QString, QString> texts{{s("Close"), s("Κλείσιμο")}, {s("New"), s("Νέα Καταχώρηση")}, {s("Delete"), s("Διαγραφή")},
                                                       {s("Reload"), s("Ανανέωση")}, {s("Store"), s("Αποθήκευση")}};
            const QString n = s(name);
            QString text;
            for (auto it = texts.cbegin(); it != texts.cend(); ++it)
                if (n.contains(it.key() + u'_'))
                    text = it.value();
            *button = new QPushButton(text, page);
            (*button)->setObjectName(n);
            row->addWidget(*button);
        }
        into->addLayout(row);
    };
    buttons(appPage, al, {{&Close_btn, "Close_btn"}, {&New_btn, "New_btn"}, {&Delete_btn, "Delete_btn"}, {&Reload_btn, "Reload_btn"}, {&Store_btn, "Store_btn"}});
    Pages->addTab(appPage, s("Στοιχεία Επικοινωνίας"));

    auto *contactsPage = new QWidget(Pages);
    auto *cl = new QVBoxLayout(contactsPage);
    Contacts_grid = new QTableWidget(0, 5, contactsPage);
    Contacts_grid->setObjectName(s("Contacts_grid"));
    Contacts_grid->setHorizontalHeaderLabels({s("Όνομα"), s("Θέση"), s("Τηλέφωνο 1"), s("Τηλέφωνο 2"), s("Εσωτερικό")});
    Contacts_grid->horizontalHeader()->setStretchLastSection(true);
    Contacts_grid->verticalHeader()->hide();
    cl->addWidget(Contacts_grid, 1);
    buttons(contactsPage, cl,
            {{&ContactClose_btn, "ContactClose_btn"}, {&ContactNew_btn, "ContactNew_btn"}, {&ContactDelete_btn, "ContactDelete_btn"},
             {&ContactReload_btn, "ContactReload_btn"}, {&ContactStore_btn, "ContactStore_btn"}});
    Pages->addTab(contactsPage, s("Επαφές"));
    layout->addWidget(Pages);

    auto *historyBox = new QGroupBox(s(" Ιστορικό Επαφών "), this);
    auto *hl = new QVBoxLayout(historyBox);
    m_historyModel = new GridTableModel(historyColumns(), this);
    m_history = new DataGrid(historyBox);
    m_history->setObjectName(s("History_grid"));
    m_history->setModel(m_historyModel);
    hl->addWidget(m_history);
    layout->addWidget(historyBox, 1);

    // Loads the focused history row into the edit fields. The list model holds titles for type,
    // contact and categories, not their ids, so the activities are read again and the row is found
    // by its id.
    connect(m_history, &DataGrid::focusedRowChanged, this, [this](int row) {
        // The focused row can be -1 or past the end, for instance while the list is empty.
        if (row < 0 || row >= m_historyModel->rowCount())
            return;
        const qint64 id = m_historyModel->value(row, 0).toLongLong();
        const ResultSet rs = m_log.activities(m_customerId);
        for (int r = 0; r < rs.rowCount(); ++r)
            if (rs.value(r, s("CustomerCrmApp_id")).toLongLong() == id) {
                QVariantMap map;
                for (int c = 0; c < rs.columns.size(); ++c)
                    map.insert(rs.columns.at(c), rs.rows.at(r).at(c));
                // The result's names as the columns are declared (any case on PostgreSQL).
                QVariantMap named;
                for (const char *f : {"CustomerCrmApp_id", "CustomerCrmApp_Customer_id", "CustomerCrmApp_Date", "CustomerCrmApp_CustomerCrmAppType_id",
                                      "CustomerCrmApp_CustomerCrmContact_id", "CustomerCrmApp_Salesman_id", "CustomerCrmApp_CustomerCrmCat1_id",
                                      "CustomerCrmApp_CustomerCrmCat2_id", "CustomerCrmApp_CustomerCrmCat3_id", "CustomerCrmApp_CustomerCrmCat4_id",
                                      "CustomerCrmApp_Info", "CustomerCrmApp_NextAppDate", "CustomerCrmApp_NextAppType_id", "CustomerCrmApp_NextContact_id",
                                      "CustomerCrmApp_NextApp_Info"})
                    named.insert(s(f), rs.value(r, s(f)));
                // fromRow() gets a map keyed by the exact declared names, which is why the values
                // were first copied under those names.
                m_current = CrmActivity::fromRow(named);
                // The nameless GridColumn serves only for its Date conversion, so both dates go
                // through the same normalising as a date column before they reach the date boxes.
                m_current.date = GridColumn(QString(), QString(), ColumnType::Date).normalise(named.value(s("CustomerCrmApp_Date"))).toDate();
                m_current.nextDate = GridColumn(QString(), QString(), ColumnType::Date).normalise(named.value(s("CustomerCrmApp_NextAppDate"))).toDate();
                showActivity(m_current);
                return;
            }
    });
    connect(New_btn, &QPushButton::clicked, this, &Tcrm_form::newActivity);
    connect(Store_btn, &QPushButton::clicked, this, &Tcrm_form::storeActivity);
    connect(Delete_btn, &QPushButton::clicked, this, &Tcrm_form::deleteActivity);
    connect(Reload_btn, &QPushButton::clicked, this, &Tcrm_form::reloadActivities);
    connect(ContactNew_btn, &QPushButton::clicked, this, &Tcrm_form::newContact);
    connect(ContactStore_btn, &QPushButton::clicked, this, &Tcrm_form::storeContacts);
    connect(ContactDelete_btn, &QPushButton::clicked, this, &Tcrm_form::deleteContact);
    connect(ContactReload_btn, &QPushButton::clicked, this, &Tcrm_form::reloadContacts);
    connect(Close_btn, &QPushButton::clicked, this, &QWidget::close);
    connect(ContactClose_btn, &QPushButton::clicked, this, &QWidget::close);
    connect(CustomerStore_btn, &QPushButton::clicked, this, &Tcrm_form::storeCustomer);
    connect(Mail_btn, &QPushButton::clicked, this, &Tcrm_form::mailClick);
    connect(OpenCustomer_btn, &QPushButton::clicked, this, &Tcrm_form::openCard);
    // Runs on every change of the group box, so showing a customer recolours the label as well. On
    // the blank row the query runs with id 0.
    connect(Group_cmb, &QComboBox::currentIndexChanged, this, [this] {
        const QVariant colour = m_db.scalar(s("SELECT CustomerGroup_color FROM CustomersGroups WHERE CustomerGroup_id = :g"), {{s("g"), chosen(Group_cmb)}});
        GroupColour_lbl->setStyleSheet(colourStyle(colour));
    });
    // Has to stay at the end of build(): findChildren() returns only the widgets that exist now,
    // and one created later would miss the Enter and Escape handling.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

// Fills the boxes whose contents do not depend on the customer. A database error is shown and ends
// the filling, which leaves the remaining boxes as they were; the form still opens.
void Tcrm_form::fillLists()
{
    try {
        // Read once for two boxes: the salesman of the customer and the salesman of the activity.
        const auto salesmen = lists::salesmen(m_db, m_session.Company_ID);
        fill(CustomerSalesman_cmb, salesmen);
        fill(Salesman_cmb, salesmen);
        fill(Group_cmb, lists::customerGroups(m_db, m_session.Company_ID));
        // Kind 0 holds the ways of contact, used for both this activity and the next one; kinds 1
        // to 4 are the four categories.
        fill(AppType_cmb, crmChoices(m_db, 0));
        fill(NextType_cmb, crmChoices(m_db, 0));
        for (int i = 0; i < 4; ++i)
            fill(Cat_cmb[i], crmChoices(m_db, i + 1));
        City_cmb->clear();
        City_cmb->addItems(distinctTexts(m_db, "Customer_City"));
        District_cmb->clear();
        District_cmb->addItems(distinctTexts(m_db, "Customer_District"));
        // Adding items to an empty box selects the first one. Without the reset to -1, the first
        // city and district would look like data before any customer is open.
        City_cmb->setCurrentIndex(-1);
        District_cmb->setCurrentIndex(-1);
    } catch (const DbError &e) {
        say(e.message());
    }
}

// The placing, the salesman lock and the grid layout are done on the first show only. m_placed
// keeps a later show from moving the window or undoing the user's column changes.
void Tcrm_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    if (parentWidget())
        parentWidget()->move(0, 0);
    m_lock = salesmanLock(m_db, m_session);
    // A disabled box still returns its selection, so editedActivity() goes on reading the salesman
    // that showActivity() put there.
    Salesman_cmb->setEnabled(!m_lock.locked);
    layouts(2);
}

// The layout is handled while the grid is still intact, before the base class takes over the
// close.
void Tcrm_form::closeEvent(QCloseEvent *event)
{
    layouts(1);
    ModuleForm::closeEvent(event);
}

// Called with mode 2 on the first show and mode 1 on close, against a layout file that depends on
// the user name. Without a user name there is no such file to use, so nothing happens.
void Tcrm_form::layouts(int mode)
{
    if (m_session.Username.isEmpty())
        return;
    StoreRestoreGridLayout(mode, tableLayoutFile(m_session.Username), m_history, s("Crm"));
    // Only after a layout has been read back, since that can change which columns are visible.
    if (mode == 2)
        m_history->reapplyHiddenFields();
}

// Keyboard rules for all widgets of the form. Returning true swallows the key, so the widget
// itself never sees it; other keys go on to the base class.
bool Tcrm_form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Must be tested before the general case below: the search box is a QLineEdit too, and
            // Enter there would otherwise just move the focus.
            if (watched == Search_txt) {
                searchCustomer();
                return true;
            }
            // Enter moves on in the single-line fields, never in the notes.
            if (qobject_cast<QLineEdit *>(watched) || qobject_cast<QComboBox *>(watched) || qobject_cast<QDateEdit *>(watched)) {
                focusNextChild();
                return true;
            }
        }
    }
    return ModuleForm::eventFilter(watched, event);
}

// Lets a caller that does not know this class load a customer by setting the dynamic property
// "Customer_id". Zero or a value that is not a number is ignored, and the event still goes on to
// the base class.
bool Tcrm_form::event(QEvent *event)
{
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == QByteArrayLiteral("Customer_id")) {
        const qint64 id = property("Customer_id").toLongLong();
        if (id > 0)
            openCustomer(id);
    }
    return ModuleForm::event(event);
}

void Tcrm_form::say(const QString &text) { tell(text); }

// Turns the search text into a customer id, through pickCustomer when one is set and otherwise
// through the lookup dialog, and opens that customer on the first page with the cursor on the
// date.
void Tcrm_form::searchCustomer()
{
    qint64 id = 0;
    if (pickCustomer) {
        id = pickCustomer(Search_txt->text());
    } else {
        MainLookups lookups(m_db, m_session);
        id = lookups.CustomersDialog(Search_txt->text());
    }
    // Nothing was picked: the customer on screen stays, and the text is selected so that typing
    // replaces it.
    if (id <= 0) {
        Search_txt->setFocus();
        Search_txt->selectAll();
        return;
    }
    openCustomer(id);
    Pages->setCurrentIndex(0);
    AppDate_date->setFocus();
}

// Makes the given customer the current one. An id with no row behind it sets m_customerId to 0,
// which switches the commands off, and blanks the customer fields.
void Tcrm_form::openCustomer(qint64 customerId)
{
    m_customer = m_log.customer(customerId);
    // Set before the reloads below, which read the id from the member and refuse to work on 0.
    m_customerId = m_customer.isEmpty() ? 0 : customerId;
    showCustomer();
    if (m_customerId <= 0)
        return;
    reloadActivities();
    reloadContacts();
}

void Tcrm_form::showCustomer()
{
    // The keys of m_customer are in lower case, so each name is lowered before the lookup. A
    // missing or null value comes back as empty text, and as id 0 for the two boxes filled by id.
    auto v = [&](const char *f) { return m_customer.value(QString::fromLatin1(f).toLower()).toString(); };
    Code_txt->setText(v("Customer_Code"));
    LastName_txt->setText(v("Customer_Lastname"));
    FirstName_txt->setText(v("Customer_Firstname"));
    Address_txt->setText(v("Customer_Address"));
    AddressNo_txt->setText(v("Customer_AddressNumber"));
    Zip_txt->setText(v("Customer_ZipCode"));
    City_cmb->setCurrentText(v("Customer_City"));
    District_cmb->setCurrentText(v("Customer_District"));
    Phone1_txt->setText(v("Customer_phone1"));
    Phone2_txt->setText(v("Customer_phone2"));
    Email_txt->setText(v("Customer_email"));
    Web_txt->setText(v("Customer_web"));
    choose(Group_cmb, v("customer_customergroup_id").toLongLong());
    choose(CustomerSalesman_cmb, v("customer_salesman_id").toLongLong());
    if (!m_customer.isEmpty())
        setWindowTitle(texts::crmCaption() + QStringLiteral(" - ") + v("Customer_Lastname"));
}

// Reads the history again. Rows are shown by focusing the first one, which leaves the filling of
// the fields to the focus handler; an empty history gives a fresh activity dated today instead.
void Tcrm_form::reloadActivities()
{
    if (m_customerId <= 0) {
        say(texts::chooseCustomerForReload());
        return;
    }
    try {
        m_historyModel->loadResult(m_log.activities(m_customerId));
        if (m_historyModel->rowCount() > 0)
            m_history->setFocusedRow(0);
        else
            showActivity(m_log.fresh(m_customerId, today()));
    } catch (const DbError &e) {
        say(e.message());
    }
}

// Rebuilds the contacts grid and both contact boxes from the log. Rows that were added but not
// stored disappear, because the grid is emptied first.
void Tcrm_form::reloadContacts()
{
    if (m_customerId <= 0) {
        say(texts::chooseCustomerForReload());
        return;
    }
    const ResultSet rs = m_log.contacts(m_customerId);
    Contacts_grid->setRowCount(0);
    QList<QPair<QVariant, QString>> names;
    for (int r = 0; r < rs.rowCount(); ++r) {
        Contacts_grid->insertRow(r);
        for (int c = 0; c < 5; ++c)
            Contacts_grid->setItem(r, c, new QTableWidgetItem(rs.value(r, s(kContactFields[c])).toString()));
        const qint64 id = rs.value(r, s("CustomerCrmContact_id")).toLongLong();
        // The contact's id travels in the first cell's user data. storeContacts() and
        // deleteContact() find the stored contact through it, so the first cell of a row must not
        // be replaced without copying it.
        Contacts_grid->item(r, 0)->setData(Qt::UserRole, id);
        names.append({id, rs.value(r, s("CustomerCrmContact_Name")).toString()});
    }
    // Both selections are noted before the refill and put back by id afterwards; a contact that no
    // longer exists leaves its box blank.
    const qint64 contact = chosen(Contact_cmb), next = chosen(NextContact_cmb);
    fill(Contact_cmb, names);
    fill(NextContact_cmb, names);
    choose(Contact_cmb, contact);
    choose(NextContact_cmb, next);
}

// Puts an activity into the fields and keeps a copy in m_current, which supplies the id for
// storing and deleting.
void Tcrm_form::showActivity(const CrmActivity &a)
{
    m_current = a;
    setBoxDate(AppDate_date, a.date);
    choose(AppType_cmb, a.typeId);
    for (int i = 0; i < 4; ++i)
        choose(Cat_cmb[i], a.cat[i]);
    choose(Contact_cmb, a.contactId);
    choose(Salesman_cmb, a.salesmanId);
    Info_txt->setPlainText(a.info);
    NextInfo_txt->setPlainText(a.nextInfo);
    setBoxDate(NextDate_date, a.nextDate);
    choose(NextType_cmb, a.nextTypeId);
    choose(NextContact_cmb, a.nextContactId);
    // The boxes signal only when their index really changes, so the colours are set once more here
    // for the case where none did.
    showColours();
}

void Tcrm_form::showColours()
{
    for (int i = 0; i < 4; ++i) {
        const QHash<qint64, int> colours = crmColours(m_db, i + 1);
        const qint64 id = chosen(Cat_cmb[i]);
        // contains() is tested because value() returns 0 for an unknown id, which colourStyle()
        // would draw as black. Blank or uncoloured categories get an empty style instead.
        CatColour_lbl[i]->setStyleSheet(colours.contains(id) ? colourStyle(colours.value(id)) : QString());
    }
}

// Starts from m_current so that the id, and whatever else the form does not show, is carried
// through to the store; the fields then overwrite the rest. The customer is always the one now
// open.
CrmActivity Tcrm_form::editedActivity() const
{
    CrmActivity a = m_current;
    a.customerId = m_customerId;
    a.date = boxDate(AppDate_date);
    a.typeId = chosen(AppType_cmb);
    for (int i = 0; i < 4; ++i)
        a.cat[i] = chosen(Cat_cmb[i]);
    a.contactId = chosen(Contact_cmb);
    a.salesmanId = chosen(Salesman_cmb);
    a.info = Info_txt->toPlainText();
    a.nextInfo = NextInfo_txt->toPlainText();
    a.nextDate = boxDate(NextDate_date);
    a.nextTypeId = chosen(NextType_cmb);
    a.nextContactId = chosen(NextContact_cmb);
    return a;
}

// Replaces whatever is in the fields with a fresh activity for today, including edits that were
// not stored.
void Tcrm_form::newActivity()
{
    if (m_customerId <= 0) {
        say(texts::chooseCustomerForNew());
        return;
    }
    showActivity(m_log.fresh(m_customerId, today()));
    AppDate_date->setFocus();
}

// Stores the activity, then any changed customer fields, and reads the history again. A result of
// 0 or less from the log means it was refused, with the reason in why. Returns true only when both
// saves succeed.
bool Tcrm_form::storeActivity()
{
    if (m_customerId <= 0)
        return false;
    QString why;
    const qint64 id = m_log.store(editedActivity(), &why);
    if (id <= 0) {
        say(why);
        return false;
    }
    if (!storeCustomer())
        return false;
    reloadActivities();
    // The reload puts the focus on the first row; this moves it to the activity just stored, found
    // by its id in column 0, wherever the list's order has placed it.
    for (int r = 0; r < m_historyModel->rowCount(); ++r)
        if (m_historyModel->value(r, 0).toLongLong() == id)
            m_history->setFocusedRow(r);
    return true;
}

void Tcrm_form::deleteActivity()
{
    // An activity with no positive id is not in the log yet, so there is nothing to delete and no
    // question is asked.
    if (m_customerId <= 0 || m_current.id <= 0)
        return;
    if (!askYesNo(texts::crmCaption().trimmed(), texts::deleteActivityQuestion()))
        return;
    QString why;
    if (m_log.removeActivity(m_current.id, &why))
        reloadActivities();
    else if (!why.isEmpty())
        say(why);
}

// Adds an empty row and starts editing its name. The row exists only in the grid until
// storeContacts() sends it to the log.
void Tcrm_form::newContact()
{
    if (m_customerId <= 0) {
        say(texts::chooseCustomerForNew());
        return;
    }
    const int r = Contacts_grid->rowCount();
    Contacts_grid->insertRow(r);
    for (int c = 0; c < 5; ++c)
        Contacts_grid->setItem(r, c, new QTableWidgetItem);
    // Id 0 marks the row as not stored yet; deleteContact() relies on it to leave the log alone.
    Contacts_grid->item(r, 0)->setData(Qt::UserRole, 0);
    Contacts_grid->setCurrentCell(r, 0);
    Contacts_grid->editItem(Contacts_grid->item(r, 0));
}

// Sends every row of the grid to the log, changed or not, then saves the customer's own changes
// too, whose result it returns.
bool Tcrm_form::storeContacts()
{
    if (m_customerId <= 0)
        return false;
    for (int r = 0; r < Contacts_grid->rowCount(); ++r) {
        // A cell may have no item, which counts as empty text; the row's id is guarded in the same
        // way and falls to 0.
        auto text = [&](int c) { return Contacts_grid->item(r, c) ? Contacts_grid->item(r, c)->text() : QString(); };
        CrmContact c{Contacts_grid->item(r, 0) ? Contacts_grid->item(r, 0)->data(Qt::UserRole).toLongLong() : 0, m_customerId, text(0), text(1), text(2),
                     text(3), text(4)};
        QString why;
        if (m_log.store(c, &why) <= 0) {
            say(why);
            return false;
        }
    }
    // The rows are rebuilt from the log, so contacts that were new now carry their real ids in
    // place of 0.
    reloadContacts();
    return storeCustomer();
}

// Deletes the contact of the current row after a question. A row with id 0 was never stored, so
// the log is not called and the reload alone removes it from the grid.
void Tcrm_form::deleteContact()
{
    const int r = Contacts_grid->currentRow();
    if (m_customerId <= 0 || r < 0)
        return;
    const qint64 id = Contacts_grid->item(r, 0) ? Contacts_grid->item(r, 0)->data(Qt::UserRole).toLongLong() : 0;
    if (!askYesNo(texts::crmCaption().trimmed(), texts::deleteActivityQuestion()))
        return;
    QString why;
    if (id > 0 && !m_log.removeContact(id, &why)) {
        say(why);
        return;
    }
    reloadContacts();
}

// Compares the fields with m_customer, the row as last read, and sends only the differences. With
// no differences it returns true without calling the log, so the other store commands can call it
// freely.
bool Tcrm_form::storeCustomer()
{
    if (m_customerId <= 0)
        return false;
    // Only what was changed goes to the store.
    QVariantMap changes;
    const auto compare = [&](const char *field, const QString &now) {
        // A null column reads as empty text, so a field that was null and is still empty does not
        // count as changed.
        if (m_customer.value(QString::fromLatin1(field).toLower()).toString() != now)
            changes.insert(s(field), now);
    };
    compare("Customer_Lastname", LastName_txt->text());
    compare("Customer_Firstname", FirstName_txt->text());
    compare("Customer_Address", Address_txt->text());
    compare("Customer_AddressNumber", AddressNo_txt->text());
    compare("Customer_ZipCode", Zip_txt->text());
    compare("Customer_City", City_cmb->currentText());
    compare("Customer_District", District_cmb->currentText());
    compare("Customer_phone1", Phone1_txt->text());
    compare("Customer_phone2", Phone2_txt->text());
    compare("Customer_email", Email_txt->text());
    compare("Customer_web", Web_txt->text());
    // Ids are compared as numbers, with null and blank both 0. Example: stored group 5 and the
    // blank row chosen gives 5 against 0, a change, and a null is sent rather than the id 0.
    const auto compareId = [&](const char *field, const QComboBox *box) {
        if (m_customer.value(QString::fromLatin1(field).toLower()).toLongLong() != chosen(box))
            changes.insert(s(field), chosen(box) > 0 ? QVariant(chosen(box)) : QVariant());
    };
    compareId("customer_customergroup_id", Group_cmb);
    compareId("customer_salesman_id", CustomerSalesman_cmb);
    if (changes.isEmpty())
        return true;
    const QString why = m_log.storeCustomer(m_customerId, m_customer, changes);
    if (!why.isEmpty()) {
        say(why);
        return false;
    }
    // The row just saved becomes the new basis for comparison; with the old one, the next save
    // would send the same changes again.
    m_customer = m_log.customer(m_customerId);
    return true;
}

// Uses the address from the customer row as last read, not the text in the field, so a newly typed
// address takes effect only after storing. A null or blank address does nothing.
void Tcrm_form::mailClick()
{
    if (m_customerId <= 0)
        return;
    const QVariant mail = m_customer.value(s("customer_email"));
    if (!mail.isValid() || mail.isNull() || mail.toString().trimmed().isEmpty())
        return;
    openMail(QStringLiteral("mailto:") + mail.toString().trimmed());
}

// Opens the customer card by its registered name, without depending on its class. If no such form
// is registered, or no customer is given, nothing happens. The card gets its type and then its
// customer as properties, after it is shown.
void openCustomerCard(qint64 customerId, QWidget *opener)
{
    if (customerId <= 0)
        return;
    if (QWidget *card = FormRegistry::global().has(s("Tcustomers_edit_form")) ? FormRegistry::global().create(s("Tcustomers_edit_form")) : nullptr) {
        FormWindows::showInArea(card, opener);
        card->setProperty("CustomerType", 1);
        card->setProperty("Customer_id", customerId);
    }
}

void Tcrm_form::openCard() { openCustomerCard(m_customerId, this); }

KOVIRA_REGISTER_FORM(Tcrm_form);

// ---- the CRM tables -----------------------------------------------------------------------

TCrmTables_form::TCrmTables_form(QWidget *parent) : TCrmTables_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

// Gathers five code tables in one window: four categories on inner tabs and the ways of contact on
// an outer tab. Each page is a complete CodeTableForm that embed() adapts to life inside a tab.
TCrmTables_form::TCrmTables_form(Database &db, Session &session, QWidget *parent) : ModuleForm(parent)
{
    setObjectName(s("CrmTables_form"));
    setProperty("formClass", s("TCrmTables_form"));
    setWindowTitle(s(" Πίνακες CRM"));
    auto *layout = new QVBoxLayout(this);
    auto *pages = new QTabWidget(this);
    pages->setObjectName(s("PageControl"));
    auto *categories = new QTabWidget(pages);
    categories->setObjectName(s("Categories"));
    auto embed = [&](const char *member) {
        auto *form = new CodeTableForm(s(member), db, session);
        // Clears any window flags, so the form acts as an ordinary child inside the tab rather
        // than as a window of its own.
        form->setWindowFlags(Qt::Widget);
        // One window: its own close button closes the whole window.
        if (auto *close = form->findChild<QPushButton *>(s("close_btn"))) {
            // Drops all earlier connections of the button before the new one is made; otherwise a
            // click would also run the page's own close handling.
            close->disconnect();
            connect(close, &QPushButton::clicked, this, &QWidget::close);
        }
        // The page's header is hidden because the tab title already names the table.
        if (auto *band = form->findChild<QWidget *>(s("header_panel")))
            band->hide();
        return form;
    };
    for (int n = 1; n <= 4; ++n) {
        // The name is built per category, "TCrmCat2_form" for n = 2, and kept in a variable so
        // that the pointer from constData() stays valid during the call to embed().
        const QByteArray member = "TCrmCat" + QByteArray::number(n) + "_form";
        categories->addTab(embed(member.constData()), QStringLiteral("Κατηγορία %1").arg(n));
    }
    pages->addTab(categories, s("Κατηγορίες"));
    pages->addTab(embed("TCrmAppsTypes_form"), s("Τρόποι επικοινωνίας"));
    layout->addWidget(pages);
    resize(640, 480);
}

KOVIRA_REGISTER_FORM(TCrmTables_form);

} // namespace kovira
