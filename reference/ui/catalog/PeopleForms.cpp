/*
 * Builds six Qt forms: salesmen with their commission rates, one salesman's card, employees with
 * their groups, entry of one working-time record, search of such records, and branch search. The
 * editable forms keep rows in ScopedTable objects limited by the session's scope: a grid or the
 * card's line edits show the rows, a focus change reloads the dependent table, and store writes
 * pending edits back. The search forms load a read-only result model and lock their second tab
 * until a search finds rows. Forms open each other by class name through openBeside and hand over
 * ids by dynamic property or direct call. Database errors mostly end in a message box, and the
 * form stays open.
 */
#include "reference/ui/catalog/PeopleForms.h"
#include "core/ui/widgets/DateBox.h"
#include "reference/procedures/catalog/CatalogProcedures.h"

#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "reference/model/catalog/BranchSearch.h"
#include "reference/model/catalog/CatalogTables.h"
#include "reference/model/catalog/NamedColumnsModel.h"
#include "reference/ui/ReferenceListForm.h"
#include "reference/ui/catalog/CatalogForms.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace reference;
using namespace reference::catalog;

namespace {

// Both arguments are decoded as UTF-8 because the captions are Greek literals; a Latin-1 decode
// would garble them.
GridColumn textColumn(const char *field, const char *caption) { return GridColumn(QString::fromUtf8(field), QString::fromUtf8(caption)); }

// Maps shop id to shop name for the session's company. The grids use it to show names for stored
// ids, and the salesman card turns it into combo box rows.
Names shopNames(Database &db, const Session &s)
{
    return namesOf(db, QStringLiteral("SELECT shop_id, shop_name FROM Shops WHERE shop_company_id = :c"), {{QStringLiteral("c"), s.Company_ID}});
}

// Entry 0 is a blank text carrying id 0, so code that reads currentData() gets 0 for "nothing
// chosen". Ids are stored as qint64, the type selectId searches with. With no rows the box still
// holds the blank entry.
void fillBox(QComboBox *box, const QList<QPair<qint64, QString>> &rows)
{
    box->clear();
    box->addItem(QString(), QVariant(qint64(0)));
    for (const auto &[id, text] : rows)
        box->addItem(text, QVariant(id));
    box->setCurrentIndex(0);
}

// findData gives -1 for an id that is not in the box, and qMax turns that into index 0. With
// entries blank, 3 and 7, id 7 selects index 2, while id 9 falls back to index 0, the blank one.
void selectId(QComboBox *box, qint64 id) { box->setCurrentIndex(qMax(0, box->findData(QVariant(id)))); }

// The query must select the id first and the text second, since columns are read by position. The
// rows keep the order of the SQL's ORDER BY.
QList<QPair<qint64, QString>> rowsOf(Database &db, const QString &sql, const Binds &b)
{
    QList<QPair<qint64, QString>> rows;
    QSqlQuery &q = db.exec(sql, b);
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString()});
    // The query object is only borrowed from the Database by reference, so it is released here
    // once its rows are copied.
    q.finish();
    return rows;
}

QList<QPair<qint64, QString>> companyEmployees(Database &db, const Session &s)
{
    return rowsOf(db, QStringLiteral("SELECT Employee_id, Employee_LastName FROM Employees WHERE Employee_Company_id = :c ORDER BY Employee_LastName, Employee_id"),
                  {{QStringLiteral("c"), s.Company_ID}});
}

// Storages of the session's company whose shop is among the user's visible shops. A user without
// visible shops gets an empty list and no query is run.
QList<QPair<qint64, QString>> visibleStorages(Database &db, const Session &s)
{
    const Scope scope = Scope::fromSession(s);
    if (scope.visibleShops.isEmpty())
        return {};
    // The whole list of shop ids travels as the single bind :shops, and the dialect supplies the
    // source that the inner SELECT reads ids from. The bind names must match the placeholders in
    // the text, here c and shops.
    return rowsOf(db,
                  QStringLiteral("SELECT storage_ID, storage_title FROM ShopsStorages WHERE storage_Company_ID = :c AND storage_shop_id IN (SELECT id FROM ")
                      + db.dialect().idListSource(QStringLiteral(":shops")) + QStringLiteral(") ORDER BY storage_title"),
                  {{QStringLiteral("c"), s.Company_ID}, {QStringLiteral("shops"), scope.visibleShops}});
}

} // namespace

// ---- salesmen list ------------------------------------------------------------------------

Tsalesmen_form::Tsalesmen_form(QWidget *parent) : Tsalesmen_form(mainDatabase(), currentSession(), parent) {}

// Three tables work together here: m_salesmen is the master, and m_categories and m_types hold the
// commissions of the focused salesman. Each table is wrapped in a NamedColumnsModel that adds
// readable names next to the ids. The grids show the wrappers, but rows are read, stored and
// removed through the tables, so a focused grid row is used directly as a table row.
Tsalesmen_form::Tsalesmen_form(Database &db, Session &session, QWidget *parent)
    : CatalogFormBase(db, session, parent), m_salesmen(new ScopedTable(db, Scope::fromSession(session), salesmenSpec(), this)),
      m_categories(new ScopedTable(db, Scope::fromSession(session), categoryCommissionsSpec(), this)),
      m_types(new ScopedTable(db, Scope::fromSession(session), typeCommissionsSpec(), this))
{
    setObjectName(QStringLiteral("salesmen_form"));
    setWindowTitle(QStringLiteral("Πωλητές"));
    loadRights(QStringLiteral("Salesmen_Edit_Form"));
    const bool store = allowed(m_rights.Security_Store);
    m_salesView = new NamedColumnsModel(m_salesmen->model(), {{QStringLiteral("salesman_shop_id"), textColumn("shop_name", "Κατάστημα Εργασίας")}}, this);
    m_catView = new NamedColumnsModel(m_categories->model(),
                                      {{QStringLiteral("SalesmanCategoryCommission_Category_id"), textColumn("productcategory_title", "Κατηγορία")}}, this);
    // One id field feeds two display columns, manufacturer name and type title. That is why
    // loadNames fills two maps with the same ManufacturerType_id as key.
    m_typeView = new NamedColumnsModel(m_types->model(),
                                       {{QStringLiteral("SalesmanManufTypesCommission_ManufacturerType_id"), textColumn("manufacturer_name", "Κατασκευαστής")},
                                        {QStringLiteral("SalesmanManufTypesCommission_ManufacturerType_id"), textColumn("ManufacturerType_Title", "Τύπος Κατασκευαστή")}},
                                       this);
    auto *lay = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Αναζήτηση"), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Search_txt"));
    top->addWidget(m_search, 1);
    lay->addLayout(top);
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    m_grid = addGrid(tabs, QStringLiteral("SalesmenGrid"), m_salesView, session.Username);
    // The raw shop id stays in the model, where the name column is derived from it, but the user
    // sees shop_name in its place.
    m_grid->setColumnVisible(QStringLiteral("salesman_shop_id"), false);
    m_grid->moveColumn(QStringLiteral("shop_name"), 2);
    m_grid->setEditing(store);
    tabs->addTab(m_grid, QStringLiteral("Γενικά"));
    // Builds one commission tab and returns its grid, so both tabs share layout, rights and
    // wiring. Capturing by reference is fine for this lambda because it is called only while the
    // constructor runs; the click handler inside outlives it and therefore copies the table
    // pointer.
    auto commissionPage = [&](NamedColumnsModel *view, const char *name, const QString &caption, void (Tsalesmen_form::*fill)(),
                              void (Tsalesmen_form::*del)(), ScopedTable *t) {
        auto *w = new QWidget(tabs);
        auto *v = new QVBoxLayout(w);
        DataGrid *g = addGrid(w, QString::fromLatin1(name), view, session.Username);
        // Hides whichever field stands second in the source table's columns. The column order of
        // both commission specs therefore matters here: a field inserted before it would hide a
        // different column.
        g->setColumnVisible(view->source()->columns().at(1).field, false);
        g->setEditing(store);
        v->addWidget(g, 1);
        auto *row = new ButtonBar(this, ButtonBar::Close::None);
        // Button names come from the grid's name, for example CategoriesGrid_fill,
        // CategoriesGrid_delete and CategoriesGrid_post, which keeps the buttons of the two tabs
        // apart.
        const QByteArray prefix(name);
        QPushButton *f = row->add((prefix + "_fill").constData(), QStringLiteral("Φόρτωση Πίνακα"));
        QPushButton *d = row->add((prefix + "_delete").constData(), QStringLiteral("Διαγραφή"));
        QPushButton *s = row->add((prefix + "_post").constData(), QStringLiteral("Αποθήκευση"));
        f->setEnabled(store);
        d->setEnabled(allowed(m_rights.Security_Delete));
        s->setEnabled(store);
        connect(f, &QPushButton::clicked, this, fill);
        connect(d, &QPushButton::clicked, this, del);
        connect(s, &QPushButton::clicked, this, [this, t] {
            try {
                t->store();
            } catch (const DbError &e) {
                showError(e.message());
            }
        });
        row->addStretch();
        v->addLayout(row);
        tabs->addTab(w, caption);
        return g;
    };
    m_catGrid = commissionPage(m_catView, "CategoriesGrid", QStringLiteral("Προμήθειες ανά Κατηγορία"), &Tsalesmen_form::fillCategories,
                               &Tsalesmen_form::deleteCategoryCommission, m_categories);
    m_typeGrid = commissionPage(m_typeView, "TypesGrid", QStringLiteral("Προμήθειες ανά Τύπο Κατασκευαστή"), &Tsalesmen_form::fillTypes,
                                &Tsalesmen_form::deleteTypeCommission, m_types);
    lay->addWidget(tabs, 1);
    auto *bar = new ButtonBar(this);
    m_new = bar->add("add_new", QStringLiteral("Νέα Καταχώρηση"));
    QPushButton *edit = bar->add("edit_btn", QStringLiteral("Επεξεργασία"));
    m_delete = bar->add("delete_btn", QStringLiteral("Διαγραφή"));
    m_store = bar->add("store_btn", QStringLiteral("Αποθήκευση"));
    QPushButton *refresh = bar->add("refresh_btn", QStringLiteral("Ανανέωση"));
    lay->addLayout(bar);
    enableByRights(m_new, m_delete, m_store);
    connect(m_new, &QPushButton::clicked, this, &Tsalesmen_form::add_newClick);
    connect(edit, &QPushButton::clicked, this, &Tsalesmen_form::edit_btnClick);
    connect(m_delete, &QPushButton::clicked, this, &Tsalesmen_form::delete_btnClick);
    connect(m_store, &QPushButton::clicked, this, &Tsalesmen_form::store_btnClick);
    connect(refresh, &QPushButton::clicked, this, &Tsalesmen_form::refresh_btnClick);
    connect(m_search, &QLineEdit::returnPressed, this, &Tsalesmen_form::searchEnter);
    // A double click in a commission grid also opens the salesman's card, because edit_btnClick
    // takes its row from m_grid whichever grid was clicked.
    for (DataGrid *g : {m_grid, m_catGrid, m_typeGrid})
        connect(g->view(), &QAbstractItemView::doubleClicked, this, &Tsalesmen_form::edit_btnClick);
    // The handler goes through m_store, so it is connected after the buttons exist and before the
    // first load. It hangs on the view's current selection model; a Qt view gets a new one when
    // its model is replaced, and the connection would then have to be made again.
    connect(m_grid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (m_salesmen->hasChanges())
            store_btnClick(); // leaving a row posts it
        salesmanChanged();
    });
    loadNames();
    refresh_btnClick();
    move(0, 0);
}

// Fills the id-to-name maps behind the display columns. It runs at start and again after a
// commission fill, so that rows for categories or types added in the meantime find their names. A
// failing query ends the method, and the maps after it keep what they had.
void Tsalesmen_form::loadNames()
{
    try {
        m_salesView->setNames(QStringLiteral("shop_name"), shopNames(m_db, m_session));
        const Binds c{{QStringLiteral("c"), m_session.Company_ID}};
        m_catView->setNames(QStringLiteral("productcategory_title"),
                            namesOf(m_db, QStringLiteral("SELECT productcategory_id, productcategory_title FROM ProductsCategories WHERE productCategory_Company_ID = :c"), c));
        // Shared tail of the two queries below. The company condition is applied to the
        // manufacturer, which is reached through the join. A type 12 called "B" of manufacturer
        // "A" thus yields 12 to "A" in the first map and 12 to "B" in the second.
        const QString types = QStringLiteral("FROM ProductsManufacturersTypes t JOIN ProductsManufacturers m ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id"
                                             " WHERE m.manufacturer_company_id = :c");
        m_typeView->setNames(QStringLiteral("manufacturer_name"), namesOf(m_db, QStringLiteral("SELECT t.ManufacturerType_id, m.manufacturer_name ") + types, c));
        m_typeView->setNames(QStringLiteral("ManufacturerType_Title"), namesOf(m_db, QStringLiteral("SELECT t.ManufacturerType_id, t.ManufacturerType_Title ") + types, c));
    } catch (const DbError &e) {
        showError(e.message());
    }
}

// Reloads the list from the database and applies the last search again in memory. It is the single
// reload path, used by the button, the search box, the delete command and the constructor.
void Tsalesmen_form::refresh_btnClick()
{
    try {
        m_salesmen->load();
        if (!m_searchText.isEmpty()) {
            // The last search stays the list's condition.
            const QString typed = m_searchText;
            // Counts down because removing a row shifts the rows after it; the indexes still to be
            // visited stay valid. Counting up would skip the row that moves into the gap.
            for (int r = m_salesmen->rowCount() - 1; r >= 0; --r) {
                const QString name = m_salesmen->value(r, QStringLiteral("salesman_name")).toString();
                const QString code = m_salesmen->value(r, QStringLiteral("salesman_code")).toString();
                // A row stays if its name starts with the typed text or its code equals it, in
                // both cases ignoring case. Typing "pap" keeps the name "Papas" and the code
                // "PAP", but a row with code "PAP1" stays only if its name matches.
                if (!name.startsWith(typed, Qt::CaseInsensitive) && code.compare(typed, Qt::CaseInsensitive) != 0)
                    m_salesmen->model()->removeRows(r, 1);
            }
        }
    } catch (const DbError &e) {
        showError(e.message());
    }
    // Focus moves to the first row only when no row has it, so a refresh does not throw away an
    // existing focus.
    if (m_salesmen->rowCount() > 0 && m_grid->focusedRow() < 0)
        m_grid->setFocusedRow(0);
    // Called explicitly because the focus may not have changed, or the list may be empty, and then
    // the row-change signal cannot be relied on to update the commission tables.
    salesmanChanged();
}

// The trimmed text is kept in m_searchText, so later refreshes use it even if the box has been
// edited since. Enter on an empty box removes the condition and brings the full list back.
void Tsalesmen_form::searchEnter()
{
    m_searchText = m_search->text().trimmed();
    refresh_btnClick();
    if (m_salesmen->rowCount() == 0)
        say(windowTitle(), noRowsText(), QStringLiteral("Attention"));
}

// Ties both commission tables to the focused salesman and reloads them. The fixed values have to
// be set before the loads that depend on them. With no focused row the id is 0, so the previous
// salesman's rates are not reloaded.
void Tsalesmen_form::salesmanChanged()
{
    const int row = m_grid->focusedRow();
    const qint64 id = row >= 0 ? m_salesmen->id(row) : 0;
    m_categories->setFixed(QStringLiteral("SalesmanCategoryCommission_Salesman_id"), id);
    m_types->setFixed(QStringLiteral("SalesmanManufTypesCommission_Salesman_id"), id);
    try {
        m_categories->load();
        m_types->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
}

// Returns true only when the check passed and the store went through. The button's state is tested
// here because the method is also called on a row change, where no click has checked the store
// right.
bool Tsalesmen_form::store_btnClick()
{
    if (!m_store->isEnabled())
        return false;
    try {
        // The rules are checked over the whole table, not just the focused row, and a non-empty
        // text is both the refusal and the message shown.
        const QString problem = salesmenProblem(m_db, m_salesmen->scope(), *m_salesmen);
        if (!problem.isEmpty()) {
            showError(problem);
            return false;
        }
        m_salesmen->store();
    } catch (const DbError &e) {
        showError(e.message());
        return false;
    }
    return true;
}

void Tsalesmen_form::delete_btnClick()
{
    const int row = m_grid->focusedRow();
    // The question comes last in the chain, so a user without the delete right or without a
    // focused row is not asked.
    if (!m_delete->isEnabled() || row < 0 || !askYesNo(windowTitle(), QStringLiteral("Είστε σίγουρος για τη διαγραφή του πωλητή ;")))
        return;
    try {
        // Exactly 1 means the salesman was deleted. Another result is reported as linked records
        // standing in the way, which is different from a database error, handled below.
        if (m_salesmen->remove(row) == 1)
            say(windowTitle(), QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία."));
        else
            say(windowTitle(), QStringLiteral("Η διαγραφή δεν ολοκληρώθηκε καθώς υπάρχουν συνδεδεμένες εγγραφές."), QStringLiteral("Attention"));
    } catch (const DbError &e) {
        showError(e.message());
    }
    refresh_btnClick();
}

// The card is known here only as a QWidget, so its method is called by name. A rename in the card
// would not fail to compile; the call would just find nothing at run time.
void Tsalesmen_form::add_newClick()
{
    if (QWidget *card = openBeside(this, QStringLiteral("Tsalesmen_edit_form")))
        QMetaObject::invokeMethod(card, "add_newClick");
}

void Tsalesmen_form::edit_btnClick()
{
    const int row = m_grid->focusedRow();
    if (row < 0)
        return;
    // Setting the dynamic property is the message to the card: Qt sends it a DynamicPropertyChange
    // event, which Tsalesmen_edit_form::event turns into openSalesman. The property name must be
    // the same in both places.
    if (QWidget *card = openBeside(this, QStringLiteral("Tsalesmen_edit_form")))
        card->setProperty("Salesman_id", m_salesmen->id(row));
}

// Has commission rows prepared in the database for the focused salesman, then shows them. The
// names are read again before the rows, and the load needs no new setFixed because salesmanChanged
// has already tied the table to this salesman.
void Tsalesmen_form::fillCategories()
{
    const int row = m_grid->focusedRow();
    if (row < 0)
        return;
    try {
        fillCategoryCommissions(m_db, m_salesmen->scope(), m_salesmen->id(row));
        loadNames();
        m_categories->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
}

// Same steps as fillCategories, for manufacturer types.
void Tsalesmen_form::fillTypes()
{
    const int row = m_grid->focusedRow();
    if (row < 0)
        return;
    try {
        fillTypeCommissions(m_db, m_salesmen->scope(), m_salesmen->id(row));
        loadNames();
        m_types->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
}

namespace {

// Shared by both commission tabs; the form is passed for the title of its messages. The grid must
// be the one showing the given table, since its focused row is used as the table's row. The reload
// and the success message depend on remove reporting exactly one row.
void deleteCommission(QWidget *form, ScopedTable *t, DataGrid *g)
{
    const int row = g->focusedRow();
    if (row < 0 || !askYesNo(form->windowTitle(), QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;")))
        return;
    try {
        if (t->remove(row) == 1) {
            say(form->windowTitle(), QStringLiteral("Η διαγραφή της εγγραφής ολοκληρώθηκε με επιτυχία."));
            t->load();
        }
    } catch (const DbError &e) {
        say(form->windowTitle(), e.message(), QStringLiteral("Error"));
    }
}

} // namespace

void Tsalesmen_form::deleteCategoryCommission() { deleteCommission(this, m_categories, m_catGrid); }
void Tsalesmen_form::deleteTypeCommission() { deleteCommission(this, m_types, m_typeGrid); }

// ---- salesman card ------------------------------------------------------------------------

Tsalesmen_edit_form::Tsalesmen_edit_form(QWidget *parent) : Tsalesmen_edit_form(mainDatabase(), currentSession(), parent) {}

// The card uses the same salesmenSpec as the list but works on row 0 alone. Its line edits are not
// bound to a model: toScreen copies the row into them, and the handlers below copy each user edit
// back.
Tsalesmen_edit_form::Tsalesmen_edit_form(Database &db, Session &session, QWidget *parent)
    : CatalogFormBase(db, session, parent), m_table(new ScopedTable(db, Scope::fromSession(session), salesmenSpec(), this))
{
    setObjectName(QStringLiteral("salesmen_edit_form"));
    setWindowTitle(QStringLiteral("Επεξεργασία Πωλητών"));
    loadRights(QStringLiteral("Salesmen_Edit_Form"));
    // A new salesman starts in the user's own shop.
    m_table->setDefaults({{QStringLiteral("salesman_shop_id"), session.User_Shop_Id.toLongLong()}});
    auto *lay = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    const std::pair<const char *, const char *> fields[] = {
        {"salesman_code", "Κωδικός :"},       {"salesman_name", "Ονοματεπώνυμο :"}, {"salesman_maritalstatus", "Οικ.Κατάσταση :"},
        {"salesman_address", "Διεύθυνση :"},  {"salesman_city", "Πόλη :"},           {"salesman_zipcode", "Τ.Κ :"},
        {"salesman_afm", "Α.Φ.Μ :"},          {"salesman_phone1", "Τηλεφωνο 1 :"},   {"salesman_phone2", "Τηλεφωνο 2 :"},
        {"salesman_cellphone", "Κινητό :"},   {"salesman_fax", "Fax :"},             {"salesman_email", "E-mail :"},
        {"salesman_commission", "Προμήθεια :"}, {"salesman_info", "Παρατηρήσεις :"}};
    // One line edit per field, in display order. The object name is derived from the field, for
    // example salesman_city_txt, and m_edits keeps the pairs that toScreen and editor() go
    // through.
    for (const auto &[field, caption] : fields) {
        auto *e = new QLineEdit(this);
        const QString f = QString::fromUtf8(field);
        e->setObjectName(f + QStringLiteral("_txt"));
        e->setProperty("dataField", f.toLower());
        form->addRow(QString::fromUtf8(caption), e);
        m_edits.append({f, e});
        // textEdited fires for typing, not for setText, and m_filling guards against writes while
        // the row is being shown. The field name is captured by value because the handler outlives
        // the loop.
        connect(e, &QLineEdit::textEdited, this, [this, f](const QString &text) {
            if (m_filling || m_table->rowCount() == 0)
                return;
            // A cleared box is stored as null, not as an empty string.
            m_table->setValue(0, f, text.isEmpty() ? QVariant() : QVariant(text));
            // Once a stored row has edits, the delete button becomes a cancel button.
            // delete_btnClick makes the same distinction by asking whether the row is dirty, and
            // toScreen puts the normal caption back.
            if (!m_table->isNew(0)) {
                m_delete->setText(QStringLiteral("Ακύρωση"));
                m_delete->setToolTip(QStringLiteral("Ακύρωση αλλαγών πωλητή"));
            }
        });
    }
    m_shop = new QComboBox(this);
    m_shop->setObjectName(QStringLiteral("salesman_shop_id_cmb"));
    QList<QPair<qint64, QString>> shops;
    const Names names = shopNames(db, session);
    for (auto it = names.constBegin(); it != names.constEnd(); ++it)
        shops.append({it.key(), it.value()});
    // Pairs compare by their first member, so the shops are listed in order of id, not of name.
    std::sort(shops.begin(), shops.end());
    fillBox(m_shop, shops);
    // Row 2 places the shop right after code and name, which the loop has already added as rows 0
    // and 1.
    form->insertRow(2, QStringLiteral("Κατάστημα :"), m_shop);
    // activated fires when the user picks an entry, not when selectId changes the index from code,
    // so showing a row does not write to it.
    connect(m_shop, &QComboBox::activated, this, [this] {
        if (!m_filling && m_table->rowCount() > 0)
            m_table->setValue(0, QStringLiteral("salesman_shop_id"), m_shop->currentData());
    });
    lay->addLayout(form);
    auto *bar = new ButtonBar(this);
    m_new = bar->add("add_new", QStringLiteral("Νέα Καταχώρηση"));
    m_delete = bar->add("delete_btn", QStringLiteral("Διαγραφή"));
    m_store = bar->add("store_btn", QStringLiteral("Αποθήκευση"));
    lay->addLayout(bar);
    connect(m_new, &QPushButton::clicked, this, &Tsalesmen_edit_form::add_newClick);
    connect(m_delete, &QPushButton::clicked, this, &Tsalesmen_edit_form::delete_btnClick);
    connect(m_store, &QPushButton::clicked, this, &Tsalesmen_edit_form::store_btnClick);
    // No id has been fixed at this point, so this loads what the scope allows and the card shows
    // row 0 until openSalesman or add_newClick narrows the table.
    try {
        m_table->load();
    } catch (const DbError &e) {
        say(windowTitle(), e.message(), QStringLiteral("Error"));
    }
    toScreen();
    updateButtons();
    move(0, 0);
}

// Finds the line edit of a field, ignoring case. It returns null for a field without one, such as
// salesman_shop_id, which has the combo box.
QLineEdit *Tsalesmen_edit_form::editor(const QString &field) const
{
    for (const auto &[f, e] : m_edits)
        if (f.compare(field, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

// Receives the id that the list sets as a dynamic property. The type test must come first, because
// the cast is valid only for that event type. The event still goes on to the base class.
bool Tsalesmen_edit_form::event(QEvent *e)
{
    if (e->type() == QEvent::DynamicPropertyChange && static_cast<QDynamicPropertyChangeEvent *>(e)->propertyName() == "Salesman_id")
        openSalesman(property("Salesman_id").toLongLong());
    return ModuleForm::event(e);
}

// Narrows the table to one salesman and shows it, lifting the lock that a delete or cancel leaves
// behind. It returns false when no row with that id could be loaded, and the fields are then
// blank.
bool Tsalesmen_edit_form::openSalesman(qint64 id)
{
    m_table->setFixed(QStringLiteral("salesman_id"), id);
    try {
        m_table->load();
    } catch (const DbError &e) {
        say(windowTitle(), e.message(), QStringLiteral("Error"));
    }
    m_locked = false;
    toScreen();
    updateButtons();
    return m_table->rowCount() > 0;
}

// Copies row 0 to the screen, or blanks when there is no row. m_filling stays set for the whole
// copy so that the edit handlers do not take it for user input.
void Tsalesmen_edit_form::toScreen()
{
    m_filling = true;
    const bool has = m_table->rowCount() > 0;
    for (const auto &[f, e] : m_edits) {
        const QVariant v = has ? m_table->value(0, f) : QVariant();
        // The commission is shown with two decimals and a point, so 12.5 appears as 12.50; other
        // values appear as their plain text, and null as an empty box.
        e->setText(v.isNull() ? QString() : (f == QLatin1String("salesman_commission") ? QString::number(v.toDouble(), 'f', 2) : v.toString()));
    }
    selectId(m_shop, has ? m_table->value(0, QStringLiteral("salesman_shop_id")).toLongLong() : 0);
    const bool pendingNew = has && m_table->isNew(0);
    // Code, name and tax number are bold while the row is new and not yet stored. A repaint after
    // the store sets them back to normal weight.
    for (const char *f : {"salesman_code", "salesman_name", "salesman_afm"})
        if (QLineEdit *e = editor(QString::fromLatin1(f))) {
            QFont font = e->font();
            font.setBold(pendingNew);
            e->setFont(font);
        }
    // Each repaint ends the cancel state of the button, which the next edit of a stored row sets
    // again.
    m_delete->setText(QStringLiteral("Διαγραφή"));
    m_delete->setToolTip(QStringLiteral("Διαγραφή επιλεγμένου πωλητή"));
    m_filling = false;
}

// m_locked is set when delete_btnClick finishes and cleared by openSalesman or a successful store.
// Until then New and Delete stay off whatever the rights say, while Store follows its right alone.
void Tsalesmen_edit_form::updateButtons()
{
    m_new->setEnabled(!m_locked && allowed(m_rights.Security_New));
    m_delete->setEnabled(!m_locked && allowed(m_rights.Security_Delete));
    m_store->setEnabled(allowed(m_rights.Security_Store));
}

void Tsalesmen_edit_form::add_newClick()
{
    if (!m_new->isEnabled())
        return;
    // The card shows one row: the new one.
    m_table->setFixed(QStringLiteral("salesman_id"), 0);
    m_table->load();
    // Id 0 was fixed just to empty the table. It is released before the insert, so no id is fixed
    // while the new row is pending; store_btnClick fixes the real one later.
    m_table->clearFixed();
    m_table->insertRow();
    toScreen();
    if (QLineEdit *code = editor(QStringLiteral("salesman_code")))
        code->setFocus();
}

// Turns the commission text into a number, checks the row, stores it and ties the card to the
// stored salesman. It returns false with the edits still in place when a step refuses.
bool Tsalesmen_edit_form::store_btnClick()
{
    if (!m_store->isEnabled() || m_table->rowCount() == 0)
        return false;
    const QString commission = editor(QStringLiteral("salesman_commission"))->text().trimmed();
    if (m_table->isDirty(0) && !commission.isEmpty()) {
        bool ok = false;
        // Comma and point both count as the decimal sign, whatever the system locale: "12,5" and
        // "12.5" both give 12.5. A thousands separator is refused, since "1.234,5" becomes
        // "1.234.5", which is not a number. An empty box skips this, as the edit handler has
        // already stored null.
        const double v = QLocale::c().toDouble(QString(commission).replace(u',', u'.'), &ok);
        if (!ok) {
            say(windowTitle(), QStringLiteral("Η Προμήθεια πρέπει να είναι αριθμός."), QStringLiteral("Error"));
            return false;
        }
        m_table->setValue(0, QStringLiteral("salesman_commission"), v);
    }
    try {
        const QString problem = salesmenProblem(m_db, m_table->scope(), *m_table);
        if (!problem.isEmpty()) {
            say(windowTitle(), problem, QStringLiteral("Error"));
            return false;
        }
        m_table->store();
    } catch (const DbError &e) {
        say(windowTitle(), e.message(), QStringLiteral("Error"));
        return false;
    }
    // A new row has its real id only after the store. Fixing it here makes later loads return this
    // salesman. The repaint that follows drops the bold font and the cancel caption.
    m_table->setFixed(QStringLiteral("salesman_id"), m_table->id(0));
    m_locked = false;
    toScreen();
    updateButtons();
    return true;
}

// The button has two jobs. With pending edits it discards them without asking; otherwise it asks
// and deletes the salesman.
void Tsalesmen_edit_form::delete_btnClick()
{
    if (!m_delete->isEnabled() || m_table->rowCount() == 0)
        return;
    if (m_table->isDirty(0)) {
        m_table->cancelRow(0);
    } else {
        // Answering no returns before the lock, so the card stays usable as it was.
        if (!askYesNo(windowTitle(), QStringLiteral("Είστε σίγουρος για τη διαγραφή του πωλητή ;")))
            return;
        try {
            if (m_table->remove(0) == 1)
                say(windowTitle(), QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία."));
            else
                say(windowTitle(), QStringLiteral("Η διαγραφή δεν ολοκληρώθηκε καθώς υπάρχουν συνδεδεμένες εγγραφές."), QStringLiteral("Attention"));
        } catch (const DbError &e) {
            say(windowTitle(), e.message(), QStringLiteral("Error"));
        }
    }
    // Reached after a cancel, a delete, a refused delete or a database error. New and Delete stay
    // off until a salesman is opened or stored.
    m_locked = true;
    toScreen();
    updateButtons();
}

// ---- employees ----------------------------------------------------------------------------

TEmployees_form::TEmployees_form(QWidget *parent) : TEmployees_form(mainDatabase(), currentSession(), parent) {}

// Master and detail on one page: m_employees above, and the group links of the focused employee in
// m_groups below. Both are editable when the user may store, and one store button writes both.
TEmployees_form::TEmployees_form(Database &db, Session &session, QWidget *parent)
    : CatalogFormBase(db, session, parent), m_employees(new ScopedTable(db, Scope::fromSession(session), employeesSpec(), this)),
      m_groups(new ScopedTable(db, Scope::fromSession(session), employeeGroupsSpec(), this))
{
    setObjectName(QStringLiteral("Employees_form"));
    setWindowTitle(QStringLiteral("Διαχείριση Εργαζομένων"));
    loadRights(QStringLiteral("Employees_Form"));
    const bool store = allowed(m_rights.Security_Store);
    // Values for an inserted employee: active, and working in the user's own shop.
    m_employees->setDefaults({{QStringLiteral("Employee_isActive"), true}, {QStringLiteral("Employee_Shop_id"), session.User_Shop_Id.toLongLong()}});
    m_empView = new NamedColumnsModel(m_employees->model(), {{QStringLiteral("Employee_Shop_id"), textColumn("shop_name", "Κατάστημα")}}, this);
    m_groupView = new NamedColumnsModel(m_groups->model(), {{QStringLiteral("EmployeeGroupConnect_Group_id"), textColumn("EmployeeGroup_Title", "Ομάδα")}}, this);
    auto *lay = new QVBoxLayout(this);
    m_grid = addGrid(this, QStringLiteral("EmployeesGrid"), m_empView, session.Username);
    m_grid->setEditing(store);
    lay->addWidget(m_grid, 2);
    m_groupGrid = addGrid(this, QStringLiteral("GroupsGrid"), m_groupView, session.Username);
    m_groupGrid->setEditing(store);
    lay->addWidget(m_groupGrid, 1);
    auto *nav = new ButtonBar(this, ButtonBar::Close::None);
    QPushButton *gi = nav->add("GroupInsert_btn", QStringLiteral("+"));
    QPushButton *gd = nav->add("GroupDelete_btn", QStringLiteral("-"));
    // Both group buttons follow the store right; the delete right applies to employees.
    gi->setEnabled(store);
    gd->setEnabled(store);
    nav->addStretch();
    lay->addLayout(nav);
    connect(gi, &QPushButton::clicked, this, &TEmployees_form::newGroupRow);
    connect(gd, &QPushButton::clicked, this, &TEmployees_form::deleteGroupRow);
    auto *bar = new ButtonBar(this);
    m_new = bar->add("add_new", QStringLiteral("Νέα Καταχώρηση"));
    m_delete = bar->add("delete_btn", QStringLiteral("Διαγραφή"));
    m_store = bar->add("store_btn", QStringLiteral("Αποθήκευση"));
    QPushButton *refresh = bar->add("refresh_btn", QStringLiteral("Ανανέωση"));
    lay->addLayout(bar);
    enableByRights(m_new, m_delete, m_store);
    connect(m_new, &QPushButton::clicked, this, &TEmployees_form::add_newClick);
    connect(m_delete, &QPushButton::clicked, this, &TEmployees_form::delete_btnClick);
    connect(m_store, &QPushButton::clicked, this, &TEmployees_form::store_btnClick);
    connect(refresh, &QPushButton::clicked, this, &TEmployees_form::refresh_btnClick);
    connect(m_grid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { employeeChanged(); });
    try {
        m_empView->setNames(QStringLiteral("shop_name"), shopNames(db, session));
        m_groupView->setNames(QStringLiteral("EmployeeGroup_Title"), namesOf(db, QStringLiteral("SELECT EmployeeGroup_id, EmployeeGroup_Title FROM EmployeesGroups")));
    } catch (const DbError &e) {
        showError(e.message());
    }
    refresh_btnClick();
    move(0, 0);
}

// Puts the focus on the first row after a reload. employeeChanged is called directly because a
// focus already on row 0 gives no row-change signal, and an empty list has to update the groups
// too.
void TEmployees_form::refresh_btnClick()
{
    try {
        m_employees->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
    if (m_employees->rowCount() > 0)
        m_grid->setFocusedRow(0);
    employeeChanged();
}

void TEmployees_form::employeeChanged()
{
    const int row = m_grid->focusedRow();
    // A new, unstored employee leaves the groups of the last stored one on screen.
    if (row >= 0 && m_employees->isNew(row))
        return;
    // With no focused employee the id is 0. The value must be fixed before the load, and it is
    // also what ties m_groups to an employee for newGroupRow.
    m_groups->setFixed(QStringLiteral("EmployeeGroupConnect_Employee_id"), row >= 0 ? m_employees->id(row) : 0);
    try {
        m_groups->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
}

bool TEmployees_form::store_btnClick()
{
    if (!m_store->isEnabled())
        return false;
    try {
        // Employees go first, and an error there skips the groups, which then stay pending.
        m_employees->store();
        m_groups->store();
    } catch (const DbError &e) {
        showError(e.message());
        return false;
    }
    return true;
}

void TEmployees_form::add_newClick()
{
    if (m_new->isEnabled())
        m_grid->focusNewRow(m_employees->insertRow());
}

void TEmployees_form::delete_btnClick()
{
    const int row = m_grid->focusedRow();
    if (!m_delete->isEnabled() || row < 0 || !askYesNo(windowTitle(), QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;")))
        return;
    try {
        m_employees->remove(row);
    } catch (const DbError &e) {
        showError(e.message());
    }
    // Runs after a failed delete as well, so the grid shows what the database really holds.
    refresh_btnClick();
}

// The row is inserted without naming an employee; the setFixed in employeeChanged is the one place
// that ties m_groups to one. A new employee has no stored id to link to, and the grid still shows
// the groups of the previous one, so the insert is refused until the employee is stored.
void TEmployees_form::newGroupRow()
{
    const int row = m_grid->focusedRow();
    if (row < 0 || m_employees->isNew(row))
        return;
    m_groupGrid->focusNewRow(m_groups->insertRow());
}

// A group row that was never stored is just cancelled. A stored one is deleted from the database
// at once, without waiting for the store button, and the table is reloaded if the delete reports
// success.
void TEmployees_form::deleteGroupRow()
{
    const int row = m_groupGrid->focusedRow();
    if (row < 0)
        return;
    try {
        if (m_groups->isNew(row))
            m_groups->cancelRow(row);
        else if (deleteScopedRow(m_db, *m_groups, m_groups->id(row)))
            m_groups->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
}

// ---- time record entry ----------------------------------------------------------------------

TDirectEmployeeTransaction_Form::TDirectEmployeeTransaction_Form(QWidget *parent)
    : TDirectEmployeeTransaction_Form(mainDatabase(), currentSession(), parent)
{
    // Opened from the menu: the user's default employee is chosen first.
    if (DataModule *dm = DataModule::instance()) {
        try {
            // The delegated constructor has already filled the employee box, so the default can be
            // found in it. A default that is not among the company's employees leaves the blank
            // entry selected.
            const qint64 def = dm->GetParameter(QStringLiteral("DefaultEmployee_ID")).value1.toLongLong();
            if (def > 0)
                selectId(m_employee, def);
        } catch (const DbError &) {
            // no parameter: no default
        }
    }
}

// Builds an empty entry form. The two boxes must be filled before setRecord is used, because
// selectId can only choose ids that are already in them.
TDirectEmployeeTransaction_Form::TDirectEmployeeTransaction_Form(Database &db, Session &session, QWidget *parent)
    : CatalogFormBase(db, session, parent)
{
    setObjectName(QStringLiteral("DirectEmployeeTransaction_Form"));
    setWindowTitle(QStringLiteral("Δημιουργία Εγγραφής"));
    auto *lay = new QVBoxLayout(this);
    addTitle(lay, QStringLiteral("Κίνηση Ωρών Εργαζομένου"));
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("edit_panel"));
    auto *form = new QFormLayout(m_panel);
    m_employee = new QComboBox(m_panel);
    m_employee->setObjectName(QStringLiteral("Employee_cmb"));
    m_hours = new QDoubleSpinBox(m_panel);
    m_hours->setObjectName(QStringLiteral("Hours_txt"));
    m_hours->setDecimals(2);
    // Negative hours are accepted, down to -9999.
    m_hours->setRange(-9999, 9999);
    m_date = new DateTimeBox(m_panel);
    m_date->setObjectName(QStringLiteral("Date_txt"));
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    // A date box always holds some value, so its minimum stands for "no date". setDateTime writes
    // that value and record() reads it back as empty.
    allowEmptyDate(m_date);
    m_storage = new QComboBox(m_panel);
    m_storage->setObjectName(QStringLiteral("Storage_cmb"));
    m_comment = new QPlainTextEdit(m_panel);
    m_comment->setObjectName(QStringLiteral("Comment_txt"));
    form->addRow(QStringLiteral("Όνομα Εργαζομένου :"), m_employee);
    form->addRow(QStringLiteral("Ώρες :"), m_hours);
    form->addRow(QStringLiteral("Ημερομηνία :"), m_date);
    form->addRow(QStringLiteral("Αποθ.Χώρος :"), m_storage);
    form->addRow(QStringLiteral("Σχόλια :"), m_comment);
    lay->addWidget(m_panel);
    auto *bar = new ButtonBar(this);
    m_storeBtn = bar->add("store_btn", QStringLiteral("Καταχώρηση"));
    QPushButton *clear = bar->add("delete_btn", QStringLiteral("Καθαρισμός πεδίων"));
    lay->addLayout(bar);
    connect(m_storeBtn, &QPushButton::clicked, this, &TDirectEmployeeTransaction_Form::store_btnClick);
    connect(clear, &QPushButton::clicked, this, &TDirectEmployeeTransaction_Form::delete_btnClick);
    try {
        fillBox(m_employee, companyEmployees(db, session));
        fillBox(m_storage, visibleStorages(db, session));
    } catch (const DbError &e) {
        say(windowTitle(), e.message(), QStringLiteral("Error"));
    }
    setDateTime({});
    m_employee->setFocus();
    move(30, 30);
}

// An invalid date-time shows as empty by way of the minimum; setDateTime({}) is how the other
// methods clear the field.
void TDirectEmployeeTransaction_Form::setDateTime(const QDateTime &when)
{
    m_date->setDateTime(when.isValid() ? when : m_date->minimumDateTime());
}

// Collects the screen into a TimeRecord, the reverse of setRecord. A blank combo entry gives id 0,
// the minimum date gives an invalid QDateTime, and m_id is 0 when no stored record is open.
TimeRecord TDirectEmployeeTransaction_Form::record() const
{
    TimeRecord r;
    r.id = m_id;
    r.employeeId = m_employee->currentData().toLongLong();
    r.hours = m_hours->value();
    r.when = m_date->dateTime() == m_date->minimumDateTime() ? QDateTime() : m_date->dateTime();
    r.storageId = m_storage->currentData().toLongLong();
    r.comment = m_comment->toPlainText();
    return r;
}

// Fills the fields only. m_id is left alone, so the caller has to set it to match the record.
void TDirectEmployeeTransaction_Form::setRecord(const TimeRecord &r)
{
    selectId(m_employee, r.employeeId);
    m_hours->setValue(r.hours);
    setDateTime(r.when);
    selectId(m_storage, r.storageId);
    m_comment->setPlainText(r.comment);
}

// Opens a stored record, or a blank one for id 0. A record that is not found within the session's
// scope, or a failing load, is treated as id 0 too, so m_id does not point at a record that is not
// on screen.
void TDirectEmployeeTransaction_Form::Set_EmployeeTransaction_id(qint64 id)
{
    TimeRecord r;
    try {
        if (id > 0 && !loadTimeRecord(m_db, Scope::fromSession(m_session), id, r))
            id = 0;
    } catch (const DbError &e) {
        say(windowTitle(), e.message(), QStringLiteral("Error"));
        id = 0;
    }
    m_id = id;
    // A failed load may have left values in r, so the blank form starts from a fresh record.
    if (id == 0)
        r = TimeRecord{};
    setRecord(r);
}

// Disabling the panel disables every field inside it. Values can still be set from code, so this
// may be called before the record is loaded, as openEntry does. The disabled button also makes
// store_btnClick return false.
void TDirectEmployeeTransaction_Form::setViewOnly()
{
    m_panel->setEnabled(false);
    m_storeBtn->setEnabled(false);
}

bool TDirectEmployeeTransaction_Form::store_btnClick()
{
    if (!m_storeBtn->isEnabled())
        return false;
    const TimeRecord r = record();
    const QString problem = timeRecordProblem(r);
    if (!problem.isEmpty()) {
        say(windowTitle(), problem, QStringLiteral("Attention"));
        return false;
    }
    try {
        // The returned id becomes the form's record.
        m_id = storeTimeRecord(m_db, Scope::fromSession(m_session), r);
    } catch (const DbError &e) {
        say(windowTitle(), e.message(), QStringLiteral("Error"));
        return false;
    }
    say(windowTitle(), QStringLiteral("Η καταχώρηση ολοκληρώθηκε επιτυχώς."));
    close();
    return true;
}

// Clears the fields and deletes nothing, despite the button's name. m_id stays, so a store
// afterwards still refers to the record that was open.
void TDirectEmployeeTransaction_Form::delete_btnClick()
{
    setDateTime({});
    m_employee->setCurrentIndex(0);
    m_hours->setValue(0);
    m_comment->clear();
    m_storage->setCurrentIndex(0);
}

// ---- time record list -------------------------------------------------------------------------

TEmployeesTransactions_edit_form::TEmployeesTransactions_edit_form(QWidget *parent)
    : TEmployeesTransactions_edit_form(mainDatabase(), currentSession(), parent)
{
}

// A filter tab and a results tab over one GridTableModel. Opening and deleting records works from
// the focused result row by way of its hidden id column.
TEmployeesTransactions_edit_form::TEmployeesTransactions_edit_form(Database &db, Session &session, QWidget *parent)
    : CatalogFormBase(db, session, parent)
{
    setObjectName(QStringLiteral("EmployeesTransactions_edit_form"));
    setWindowTitle(QStringLiteral("Διαχείριση Κινήσεων Εργαζομένων"));
    const auto dt = ColumnType::DateTime;
    QList<GridColumn> cols{textColumn("storage_title", "Αποθήκη"),
                           textColumn("Employee_LastName", "Εργαζόμενος"),
                           GridColumn(QStringLiteral("EmployeeTransaction_Date"), QStringLiteral("Ημερομηνία"), ColumnType::Date),
                           GridColumn(QStringLiteral("EmployeeTransaction_Time"), QStringLiteral("Ώρα"), dt),
                           GridColumn(QStringLiteral("EmployeeTransaction_Month"), QStringLiteral("Μήνας"), ColumnType::Integer),
                           GridColumn(QStringLiteral("EmployeeTransaction_Year"), QStringLiteral("Χρόνος"), ColumnType::Integer),
                           GridColumn(QStringLiteral("EmployeeTransaction_Hours"), QStringLiteral("Ώρες εργασίας"), ColumnType::Decimal),
                           GridColumn(QStringLiteral("EmployeeTransaction_RealDate"), QStringLiteral("Ημερομηνία Δημιουργίας"), dt),
                           textColumn("EmployeeTransaction_Comment", "Σχόλια"),
                           GridColumn(QStringLiteral("EmployeeTransaction_id"), QString(), ColumnType::Integer)};
    // The record id must stay the last column for this line. It is hidden from the user, while
    // openEntry and deleteRecord look it up by name.
    cols.last().visible = false;
    // Index 6 is the hours column, counting from 0 at the storage title. Inserting a column before
    // it means changing this number.
    cols[6].summary = SummaryKind::Sum;
    m_results = new GridTableModel(cols, this);
    auto *lay = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    auto *filters = new QWidget(m_tabs);
    auto *form = new QFormLayout(filters);
    m_employee = new QComboBox(filters);
    m_employee->setObjectName(QStringLiteral("Employee_cmb"));
    m_from = new DateBox(filters);
    m_from->setObjectName(QStringLiteral("DateFrom_txt"));
    m_to = new DateBox(filters);
    m_to->setObjectName(QStringLiteral("DateTo_txt"));
    for (QDateEdit *d : {m_from, m_to}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        allowEmptyDate(d);
    }
    m_storage = new QComboBox(filters);
    m_storage->setObjectName(QStringLiteral("Storage_cmb"));
    m_group = new QCheckBox(QStringLiteral("Εμφάνιση αθροίσματος εργαζομένων ανά αποθήκη"), filters);
    m_group->setObjectName(QStringLiteral("GroupBy_chk"));
    form->addRow(QStringLiteral("Εργαζόμενος :"), m_employee);
    auto *period = new QHBoxLayout;
    period->addWidget(m_from);
    period->addWidget(new QLabel(QStringLiteral("έως"), filters));
    period->addWidget(m_to);
    form->addRow(QStringLiteral("Ημερομηνία :"), period);
    form->addRow(QStringLiteral("Αποθηκευτικός Χώρος :"), m_storage);
    form->addRow(m_group);
    m_tabs->addTab(filters, QStringLiteral("Φίλτρα"));
    // Also sets m_grid and m_count, so the connections to the grid must come after it.
    QVBoxLayout *rv = addResultsPage(m_tabs, m_results, m_grid, m_count);
    auto *menu = new ButtonBar(this, ButtonBar::Close::None);
    QPushButton *n = menu->add("NewRecord_btn", QStringLiteral("Νέα Κίνηση"));
    QPushButton *v = menu->add("ViewRecord_btn", QStringLiteral("Προβολή Κίνησης"));
    QPushButton *e = menu->add("EditRecord_btn", QStringLiteral("Επεξεργασία Κίνησης"));
    QPushButton *d = menu->add("DeleteRecord_btn", QStringLiteral("Διαγραφή Κίνησης"));
    rv->addLayout(menu);
    // The results tab stays closed until a search; going back to the filters closes it again, so
    // old results are not shown beside changed criteria.
    m_tabs->setTabEnabled(1, false);
    lay->addWidget(m_tabs, 1);
    auto *bar = new ButtonBar(this);
    QPushButton *search = bar->add("refresh_btn", QStringLiteral("Αναζήτηση"));
    QPushButton *clear = bar->add("new", QStringLiteral("Καθαρισμός Κριτηρίων"));
    lay->addLayout(bar);
    connect(search, &QPushButton::clicked, this, &TEmployeesTransactions_edit_form::refresh_btnClick);
    connect(clear, &QPushButton::clicked, this, &TEmployeesTransactions_edit_form::new_btnClick);
    connect(n, &QPushButton::clicked, this, &TEmployeesTransactions_edit_form::newRecord);
    connect(v, &QPushButton::clicked, this, &TEmployeesTransactions_edit_form::viewRecord);
    connect(e, &QPushButton::clicked, this, &TEmployeesTransactions_edit_form::editRecord);
    connect(d, &QPushButton::clicked, this, &TEmployeesTransactions_edit_form::deleteRecord);
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, &TEmployeesTransactions_edit_form::viewRecord);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0)
            m_tabs->setTabEnabled(1, false);
    });
    // Groups by storage first and by employee within it, which puts each employee's rows together
    // per storage. Switching it off passes an empty list and removes the grouping.
    connect(m_group, &QCheckBox::toggled, this, [this](bool on) {
        m_grid->setGroupFields(on ? QStringList{QStringLiteral("storage_title"), QStringLiteral("Employee_LastName")} : QStringList());
    });
    // Keeps the period in order when its start is edited; the flag tells keepPeriodOrdered which
    // end the user changed, and only the other end is written back. An empty end, held as the
    // minimum date, means an open period and is left alone. Writing m_to fires the handler below,
    // and setting a date box to the date it already has emits no further signal.
    connect(m_from, &QDateEdit::dateChanged, this, [this] {
        QDate f = m_from->date(), t = m_to->date();
        if (f == m_from->minimumDate() || t == m_to->minimumDate())
            return;
        keepPeriodOrdered(f, t, true);
        m_to->setDate(t);
    });
    connect(m_to, &QDateEdit::dateChanged, this, [this] {
        QDate f = m_from->date(), t = m_to->date();
        if (f == m_from->minimumDate() || t == m_to->minimumDate())
            return;
        keepPeriodOrdered(f, t, false);
        m_from->setDate(f);
    });
    try {
        fillBox(m_employee, companyEmployees(db, session));
        fillBox(m_storage, visibleStorages(db, session));
        selectId(m_storage, session.ShopStorageForVouchers);
        // A user limited to his storages always searches one of them.
        if (session.LockStorages == 1 && m_storage->count() > 1) {
            // Removes the blank entry, but only if a real storage remains. The selection is then
            // made again, because the fallback index 0 now means a real storage: with storages 4
            // and 9, a default of 9 selects index 1 and a default of 5 falls back to storage 4.
            m_storage->removeItem(0);
            selectId(m_storage, session.ShopStorageForVouchers);
        }
    } catch (const DbError &ex) {
        say(windowTitle(), ex.message(), QStringLiteral("Error"));
    }
    m_from->setDate(QDate::currentDate());
    move(0, 0);
}

// Once the start is at its minimum, both dateChanged handlers return early, so clearing one end
// does not push the other back.
void TEmployeesTransactions_edit_form::clearDates()
{
    m_from->setDate(m_from->minimumDate());
    m_to->setDate(m_to->minimumDate());
}

// Returns the number of records shown, or 0 after an error or when nothing was found. An empty
// date box leaves its end of the search period unset, and id 0 from a blank combo entry is passed
// on as it is.
int TEmployeesTransactions_edit_form::refresh_btnClick()
{
    TimeSearch s;
    s.employeeId = m_employee->currentData().toLongLong();
    if (m_from->date() != m_from->minimumDate())
        s.from = m_from->date();
    if (m_to->date() != m_to->minimumDate())
        s.to = m_to->date();
    s.storageId = m_storage->currentData().toLongLong();
    int n = 0;
    try {
        n = m_results->load(searchTimeRecords(m_db, Scope::fromSession(m_session), s));
    } catch (const DbError &e) {
        say(windowTitle(), e.message(), QStringLiteral("Error"));
        return 0;
    }
    return showFound(m_tabs, m_count, n) ? n : 0;
}

void TEmployeesTransactions_edit_form::new_btnClick()
{
    // Going to the filter tab also closes the results tab through the currentChanged handler.
    m_tabs->setCurrentIndex(0);
    m_employee->setCurrentIndex(0);
    clearDates();
    // For a user locked to his storages index 0 may be a real storage, not the blank one, so his
    // choice is kept.
    if (m_session.LockStorages != 1)
        m_storage->setCurrentIndex(0);
}

// Opens the entry form for a new record (1), for editing (2) or for viewing (3). Only a new record
// can do without a focused row. It returns null when there is no row or the opened form is not the
// expected type.
QWidget *TEmployeesTransactions_edit_form::openEntry(int how)
{
    const int row = m_grid->focusedRow();
    if (how != 1 && row < 0)
        return nullptr;
    auto *entry = qobject_cast<TDirectEmployeeTransaction_Form *>(openBeside(this, QStringLiteral("TDirectEmployeeTransaction_Form")));
    if (!entry)
        return nullptr;
    if (how == 1) {
        // The order matters: opening id 0 resets all fields, the date included, so the current
        // time has to be set afterwards.
        entry->Set_EmployeeTransaction_id(0);
        entry->setDateTime(QDateTime::currentDateTime());
        return entry;
    }
    if (how == 3)
        entry->setViewOnly();
    // The id comes from the hidden column of the focused row, so this works however the visible
    // columns are arranged.
    entry->Set_EmployeeTransaction_id(m_results->value(row, m_results->columnIndex(QStringLiteral("EmployeeTransaction_id"))).toLongLong());
    return entry;
}

QWidget *TEmployeesTransactions_edit_form::newRecord() { return openEntry(1); }
QWidget *TEmployeesTransactions_edit_form::editRecord() { return openEntry(2); }
QWidget *TEmployeesTransactions_edit_form::viewRecord() { return openEntry(3); }

// Deletes through the stored procedure, which also receives the user's id. On an error the list
// stays as it is; on success the search runs again with the criteria still in the filters.
void TEmployeesTransactions_edit_form::deleteRecord()
{
    const int row = m_grid->focusedRow();
    if (row < 0 || !askYesNo(windowTitle(), QStringLiteral("Η επιλεγμένη εγγραφή πρόκειται να διαγραφεί. Συνέχεια ;")))
        return;
    try {
        proc::Delete_EmployeesTransactions(m_db, {.User_id = m_session.User_ID, .EmployeeTransaction_id = m_results->value(row, m_results->columnIndex(QStringLiteral("EmployeeTransaction_id")))});
    } catch (const DbError &e) {
        say(windowTitle(), e.message(), QStringLiteral("Error"));
        return;
    }
    say(windowTitle(), QStringLiteral("Η διαγραφή ολοκληρώθηκε."));
    refresh_btnClick();
}

// ---- branch search ----------------------------------------------------------------------------

namespace {
// Name under which the results grid's layout is kept. The constructor and closeEvent must use the
// same one, or a saved layout would not be found again.
const QString BranchView = QStringLiteral("YpokatastimataAdvSearch");
}

TYpokatastimataAdvSearch_form::TYpokatastimataAdvSearch_form(QWidget *parent) : TYpokatastimataAdvSearch_form(mainDatabase(), currentSession(), parent) {}

// Four text filters, a results tab and three commands that act on the results grid. The commands
// and the results tab are off until a search finds rows.
TYpokatastimataAdvSearch_form::TYpokatastimataAdvSearch_form(Database &db, Session &session, QWidget *parent)
    : CatalogFormBase(db, session, parent), m_results(new GridTableModel(branchResultColumns(), this))
{
    setObjectName(QStringLiteral("YpokatastimataAdvSearch_form"));
    setWindowTitle(QStringLiteral("Ευρετήριο Υποκαταστημάτων"));
    auto *lay = new QVBoxLayout(this);
    addTitle(lay, QStringLiteral("Σύνθετη Αναζήτηση με Φίλτρα"));
    lay->addWidget(new QLabel(QStringLiteral("Υποκαταστημάτων"), this));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    auto *filters = new QWidget(m_tabs);
    auto *fl = new QVBoxLayout(filters);
    auto *groupBox = new QWidget(filters);
    auto *form = new QFormLayout(groupBox);
    fl->addWidget(new QLabel(QStringLiteral("Προσωπικά"), filters));
    // The order is a contract with refresh_btnClick, which reads m_filters by position: address,
    // district, city, postal code.
    const std::pair<const char *, const char *> names[] = {
        {"Address_txt", "Διεύθυνση :"}, {"District_txt", "Περιοχή :"}, {"City_txt", "Πόλη :"}, {"Zip_txt", "Τ.Κ. :"}};
    for (const auto &[name, caption] : names) {
        auto *e = new QLineEdit(groupBox);
        e->setObjectName(QString::fromLatin1(name));
        form->addRow(QString::fromUtf8(caption), e);
        m_filters << e;
        connect(e, &QLineEdit::returnPressed, this, &TYpokatastimataAdvSearch_form::refresh_btnClick);
    }
    fl->addWidget(groupBox);
    fl->addStretch();
    m_tabs->addTab(filters, QStringLiteral("Φίλτρα"));
    addResultsPage(m_tabs, m_results, m_grid, m_count);
    lay->addWidget(m_tabs, 1);
    auto *bar = new ButtonBar(this);
    QPushButton *search = bar->add("refresh_btn", QStringLiteral("Προβολή"));
    QPushButton *clear = bar->add("new", QStringLiteral("Καθαρισμός Κριτηρίων"));
    QPushButton *excel = bar->add("Excel_btn", QStringLiteral("Εξαγωγή Πίνακα σε Excel"));
    QPushButton *print = bar->add("Print_btn", QStringLiteral("Εκτύπωση Αποτελεσμάτων"));
    QPushButton *columns = bar->add("Columns_btn", QStringLiteral("Διαμόρφωση"));
    lay->addLayout(bar);
    m_resultCommands = {excel, print, columns};
    connect(search, &QPushButton::clicked, this, &TYpokatastimataAdvSearch_form::refresh_btnClick);
    connect(clear, &QPushButton::clicked, this, &TYpokatastimataAdvSearch_form::new_btnClick);
    connect(columns, &QPushButton::clicked, this, [this] { ShowColumnCustomization(m_grid); });
    connect(excel, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_grid); });
    connect(print, &QPushButton::clicked, this, [this] { PrintGrid(m_grid, windowTitle()); });
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] { openRow(m_grid->focusedRow()); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0) {
            m_tabs->setTabEnabled(1, false);
            for (QPushButton *b : std::as_const(m_resultCommands))
                b->setEnabled(false);
        }
    });
    // The starting state is set by hand, because the filter tab is already current when the
    // handler above is connected and no change signal comes for it.
    m_tabs->setTabEnabled(1, false);
    for (QPushButton *b : std::as_const(m_resultCommands))
        b->setEnabled(false);
    // Needs the grid that addResultsPage has set. closeEvent makes the matching call with the same
    // file and name.
    StoreRestoreGridLayout(2, tableLayoutFile(session.Username), m_grid, BranchView);
    move(0, 0);
}

int TYpokatastimataAdvSearch_form::refresh_btnClick()
{
    // The braces fill BranchCriteria by position, so the field order there and the order of the
    // filters must agree.
    BranchCriteria c{m_filters.at(0)->text(), m_filters.at(1)->text(), m_filters.at(2)->text(), m_filters.at(3)->text()};
    int n = 0;
    try {
        n = m_results->load(searchBranches(m_db, Scope::fromSession(m_session), c));
    } catch (const DbError &e) {
        say(windowTitle(), e.message(), QStringLiteral("Error"));
        return 0;
    }
    // An empty result leaves the export, print and column commands as they were; they are enabled
    // only when there are rows.
    if (!showFound(m_tabs, m_count, n))
        return 0;
    for (QPushButton *b : std::as_const(m_resultCommands))
        b->setEnabled(true);
    return n;
}

// Changing to the filter tab first also closes the results tab and disables its commands through
// the currentChanged handler.
void TYpokatastimataAdvSearch_form::new_btnClick()
{
    m_tabs->setCurrentIndex(0);
    for (QLineEdit *e : std::as_const(m_filters))
        e->clear();
}

// Opens the card of the customer that the branch in this row belongs to. The range check covers a
// double click with no focused row, which gives -1. The card is known only as a QWidget, so its
// values are handed over as named properties.
QWidget *TYpokatastimataAdvSearch_form::openRow(int row)
{
    if (row < 0 || row >= m_results->rowCount())
        return nullptr;
    const qint64 customer = m_results->value(row, m_results->columnIndex(QStringLiteral("Branch_Customer_id"))).toLongLong();
    QWidget *card = openBeside(this, QStringLiteral("Tcustomers_edit_form"));
    if (!card)
        return nullptr;
    card->setProperty("CustomerType", 1);
    card->setProperty("Customer_id", customer);
    return card;
}

void TYpokatastimataAdvSearch_form::closeEvent(QCloseEvent *event)
{
    // The layout is stored where the user's layout files live; without the folder nothing
    // is written (and nothing asked).
    const QString file = tableLayoutFile(m_session.Username);
    // The test is for the folder, not the file, so a first layout can be written where no file
    // exists yet.
    if (QFileInfo(file).dir().exists())
        StoreRestoreGridLayout(1, file, m_grid, BranchView);
    // Called whether or not a layout was stored, since the base class still has to handle the
    // closing.
    ModuleForm::closeEvent(event);
}

// Forms are opened by class name as text, for example "Tsalesmen_edit_form" in add_newClick and
// "TDirectEmployeeTransaction_Form" in openEntry. Renaming a class means changing those strings as
// well.
KOVIRA_REGISTER_FORM(Tsalesmen_form);
KOVIRA_REGISTER_FORM(Tsalesmen_edit_form);
KOVIRA_REGISTER_FORM(TEmployees_form);
KOVIRA_REGISTER_FORM(TDirectEmployeeTransaction_Form);
KOVIRA_REGISTER_FORM(TEmployeesTransactions_edit_form);
KOVIRA_REGISTER_FORM(TYpokatastimataAdvSearch_form);

} // namespace kovira
