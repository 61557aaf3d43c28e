/*
 * Builds four catalogue windows: manufacturers with their types, product categories,
 * characteristics, and a set of optical lookup lists. Each keeps its rows in scoped tables shown
 * through grids; edits stay in the tables until a store call writes them, while deletes of stored
 * rows go to the database at once. Constructors load the rights first, since the buttons and grid
 * editing depend on them, then build the widgets, connect them and load the data. In the
 * master-detail windows the parent row's key is set as a fixed value on the child table before
 * that child is loaded, so parents must be loaded first.
 */
#include "reference/ui/catalog/CatalogForms.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "reference/model/catalog/CatalogTables.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace reference;
using namespace reference::catalog;

namespace reference::catalog {

// The object name and the user name are both in place by the time setModel runs. The grid belongs
// to the given parent, so callers keep the pointer without deleting it.
DataGrid *addGrid(QWidget *parent, const QString &name, GridDataModel *model, const QString &user)
{
    auto *g = new DataGrid(parent);
    g->setObjectName(name);
    g->setUserName(user);
    g->setModel(model);
    return g;
}

// Any result other than mrYes counts as a refusal, so closing the box without choosing cannot
// confirm a deletion.
bool askYesNo(const QString &caption, const QString &text) { return ShowMessageBox(caption, text, QString(), true, true, false, QStringLiteral("Next")) == mrYes; }

void say(const QString &caption, const QString &text, const QString &icon) { ShowMessageBox(caption, text, QString(), false, false, true, icon); }

// The form is created without a parent and then handed to FormWindows, which places it relative to
// the opener. The pointer is returned so that a caller such as openPriceList can still pass the
// new form its key.
QWidget *openBeside(QWidget *opener, const QString &formClass)
{
    QWidget *form = FormRegistry::global().create(formClass, nullptr);
    if (!form)
        return nullptr;
    FormWindows::showInArea(form, opener);
    return form;
}

} // namespace reference::catalog

namespace {

// Shared by the default for new rows and the cellEdited handler, so both speak of the same column.
const QString ManActive = QStringLiteral("manufacturer_isActive");

} // namespace

// ---- manufacturers ----------------------------------------------------------------------

Tmanufacturers_form::Tmanufacturers_form(QWidget *parent) : Tmanufacturers_form(mainDatabase(), currentSession(), parent) {}

// Both tables are children of the form and live as long as it does. The order of the body matters:
// rights before the pages that read them, grids before applyEdition and addPriceListMenus, and the
// first load at the end, when the label and both grids that showTypes uses exist.
Tmanufacturers_form::Tmanufacturers_form(Database &db, Session &session, QWidget *parent)
    : CatalogFormBase(db, session, parent), m_manufacturers(new ScopedTable(db, Scope::fromSession(session), manufacturersSpec(), this)),
      m_types(new ScopedTable(db, Scope::fromSession(session), manufacturerTypesSpec(), this))
{
    setObjectName(QStringLiteral("manufacturers_form"));
    setWindowTitle(QStringLiteral(" Κατασκευαστές"));
    loadRights(QStringLiteral("manufacturers_form"));
    m_manufacturers->setDefaults({{ManActive, true}});
    m_types->setDefaults({{QStringLiteral("ManufacturerType_isActive"), true}, {QStringLiteral("ManufacturerType_Category"), QStringLiteral("-")}});

    auto *lay = new QVBoxLayout(this);
    addTitle(lay, QStringLiteral("Καρτέλα  Επεξεργασίας  Κατασκευαστών"));
    lay->addWidget(new QLabel(QStringLiteral("Εμφανίζονται  τα ονόματα των καταχωρημένων Κατασκευαστών.\n"
                                             "Αλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές. Με δεξί κλίκ έχετε πρόσβαση στο μενού."),
                              this));
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("ΚΑΤΑΣΚΕΥΑΣΤΗΣ :"), this));
    m_current = new QLabel(this);
    m_current->setObjectName(QStringLiteral("manufacturer_lbl"));
    head->addWidget(m_current, 1);
    lay->addLayout(head);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    // Builds one tab for either table; the two member pointers supply that tab's own add and
    // delete slots. The lambda captures the constructor's locals by reference, so it must not
    // outlive the constructor.
    auto page = [&](const QString &caption, ScopedTable *t, const char *gridName, void (Tmanufacturers_form::*add)(),
                    void (Tmanufacturers_form::*del)()) {
        auto *w = new QWidget(m_tabs);
        auto *v = new QVBoxLayout(w);
        DataGrid *g = addGrid(w, QString::fromLatin1(gridName), t->model(), session.Username);
        // Editing follows the store right, because save_btnClick refuses to write without it and
        // typed changes could not be kept.
        g->setEditing(allowed(m_rights.Security_Store));
        v->addWidget(g, 1);
        auto *row = new ButtonBar(this, ButtonBar::Close::None);
        // The grid name doubles as the prefix of the button names: "Types" gives "Types_new",
        // "Types_delete" and "Types_store". Renaming a grid therefore renames its buttons too.
        const QByteArray prefix(gridName);
        QPushButton *n = row->add((prefix + "_new").constData(), QStringLiteral("Νέα Καταχώρηση"));
        QPushButton *d = row->add((prefix + "_delete").constData(), QStringLiteral("Διαγραφή"));
        QPushButton *s = row->add((prefix + "_store").constData(), QStringLiteral("Αποθήκευση"));
        enableByRights(n, d, s);
        connect(n, &QPushButton::clicked, this, add);
        connect(d, &QPushButton::clicked, this, del);
        // The store button of either tab runs the same slot as the bar's save button, so each of
        // them writes both tables and not just the visible one.
        connect(s, &QPushButton::clicked, this, &Tmanufacturers_form::save_btnClick);
        row->addStretch();
        v->addLayout(row);
        m_tabs->addTab(w, caption);
        return g;
    };
    m_manGrid = page(QStringLiteral("Κατασκευαστές"), m_manufacturers, "Manufacturers", &Tmanufacturers_form::newManufacturer,
                     &Tmanufacturers_form::deleteManufacturer);
    m_typeGrid = page(QStringLiteral("Τύποι"), m_types, "Types", &Tmanufacturers_form::newType, &Tmanufacturers_form::deleteType);
    lay->addWidget(m_tabs, 1);

    auto *bar = new ButtonBar(this);
    QPushButton *save = bar->add("save_btn", QStringLiteral("Αποθήκευση"));
    save->setEnabled(allowed(m_rights.Security_Store));
    QPushButton *refresh = bar->add("refresh_btn", QStringLiteral("Ανανέωση"));
    QPushButton *server = bar->add("Connect2Server_btn", QStringLiteral("Σύνδεση με Vorlane Server"));
    // Without a registered form of this class openBeside would return nullptr and the click would
    // do nothing, so the button is disabled instead.
    server->setEnabled(FormRegistry::global().has(QStringLiteral("TManufacturersConnect2VorlaneServer_form")));
    lay->addLayout(bar);
    connect(save, &QPushButton::clicked, this, &Tmanufacturers_form::save_btnClick);
    connect(refresh, &QPushButton::clicked, this, &Tmanufacturers_form::refresh_btnClick);
    connect(server, &QPushButton::clicked, this, [this] { openBeside(this, QStringLiteral("TManufacturersConnect2VorlaneServer_form")); });
    // Moving the focus among the manufacturers does not reload the types by itself here; opening
    // the second tab does, so the list matches the manufacturer focused at that moment.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1)
            showTypes();
    });
    // The question is queued rather than asked here, so the message box opens only after the edit
    // signal has returned to the model. With the form as context object, a pending call is dropped
    // if the form is destroyed first.
    connect(m_manufacturers->model(), &GridDataModel::cellEdited, this, [this](int row, const QString &field, const QVariant &v) {
        if (field.compare(ManActive, Qt::CaseInsensitive) == 0 && !m_manufacturers->isNew(row))
            QMetaObject::invokeMethod(this, [this, row, v] { activeChanged(row, v.toBool()); }, Qt::QueuedConnection);
    });

    // Needs both grids, because it hides and sizes their columns.
    applyEdition(session.Program_ID);
    addPriceListMenus();
    loadManufacturers();
    m_opening = false;
    move(0, 0);
}

// The pop-up menus of the two lists open the lens price-list editors (optics) by class
// name, for the focused manufacturer or type: fields, caption suffix, then its rows.
void Tmanufacturers_form::addPriceListMenus()
{
    // The last member tells openPriceList whether to pass a type key as well. The strings are
    // literals, so the plain pointers stay valid.
    struct Entry {
        DataGrid *grid;
        const char *text, *formClass;
        bool type;
    };
    const Entry entries[] = {{m_manGrid, "Πρόσθετες Αξίες Κατασκευαστή", "TGlsAdds_form", false},
                             {m_manGrid, "Κατηγορίες Κατασκευαστή", "TGlsCategories_form", false},
                             {m_typeGrid, "Πρόσθετες Αξίες Τύπου", "TGlsAddsConnect_form", true},
                             {m_typeGrid, "Κατηγορίες Τύπου", "TGlsCategoriesConnect_form", true},
                             {m_typeGrid, "Τιμές", "TGlsPrices_form", true}};
    for (const Entry &e : entries) {
        const QString formClass = QString::fromLatin1(e.formClass);
        auto *action = new QAction(QString::fromUtf8(e.text), e.grid);
        // The action takes its name from the form it opens, for example "TGlsPrices_form_item". It
        // is disabled when that form is not registered.
        action->setObjectName(formClass + QStringLiteral("_item"));
        action->setEnabled(FormRegistry::global().has(formClass));
        e.grid->view()->addAction(action);
        // Copied out of the entry because the lambda runs long after the local array is gone;
        // formClass is captured by value for the same reason.
        const bool type = e.type;
        connect(action, &QAction::triggered, this, [this, formClass, type] { openPriceList(formClass, type); });
    }
    // With this policy Qt builds the context menu from the view's own actions, so adding an action
    // above is enough to make it appear.
    for (DataGrid *g : {m_manGrid, m_typeGrid})
        g->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
}

QWidget *Tmanufacturers_form::openPriceList(const QString &formClass, bool ofType)
{
    // As the lists show them: the focused row, else the first.
    const auto current = [](DataGrid *g, ScopedTable *t) { return g->focusedRow() >= 0 ? g->focusedRow() : (t->rowCount() > 0 ? 0 : -1); };
    // Both rows are worked out even for a manufacturer editor, but the type row is checked only
    // when ofType is set. With row 3 focused the result is 3, with no focus in a filled list it is
    // 0, and in an empty list it is -1.
    const int man = current(m_manGrid, m_manufacturers), type = current(m_typeGrid, m_types);
    if (man < 0 || m_manufacturers->isNew(man) || (ofType && (type < 0 || m_types->isNew(type))))
        return nullptr; // a row not stored yet has no key to open
    const int manufacturer = m_manufacturers->value(man, QStringLiteral("manufacturer_id")).toInt();
    // An editor opened for a whole manufacturer gets 0 as the type key.
    const int typeId = ofType ? m_types->value(type, QStringLiteral("ManufacturerType_id")).toInt() : 0;
    const QString name = ofType ? m_types->value(type, QStringLiteral("ManufacturerType_Title")).toString()
                                : m_manufacturers->value(man, QStringLiteral("manufacturer_name")).toString();
    QWidget *form = openBeside(this, formClass);
    // openFor is looked up by name at run time, so this code needs no header of the editors. A
    // form opened this way must declare it as a slot or invokable taking (int, int, QString); a
    // different signature is not found, and the compiler will not notice.
    if (form)
        QMetaObject::invokeMethod(form, "openFor", Q_ARG(int, manufacturer), Q_ARG(int, typeId), Q_ARG(QString, name));
    return form;
}

// Decides by program id which columns show. Id 2 shows all six listed type columns and the
// manufacturer discount, id 3 shows only the category column of the six, and other ids show none
// of them. Id 1 also widens the title column to 540.
void Tmanufacturers_form::applyEdition(int programId)
{
    // The category must stay first in this list, because the loop below picks it out with
    // optical.first() for program 3.
    const QStringList optical{QStringLiteral("ManufacturerType_Category"), QStringLiteral("ManufacturerType_diathlash"),
                              QStringLiteral("ManufacturerType_MarkupXodrikhsSole"), QStringLiteral("ManufacturerType_MarkupLiakikhsSole"),
                              QStringLiteral("ManufacturerType_MarkupXodrikhsVista"), QStringLiteral("ManufacturerType_MarkupLiakikhsVista")};
    for (const QString &f : optical)
        m_typeGrid->setColumnVisible(f, programId == 2 || (programId == 3 && f == optical.first()));
    m_manGrid->setColumnVisible(QStringLiteral("manufacturer_Discount"), programId == 2);
    if (programId == 1)
        m_typeGrid->setColumnWidth(QStringLiteral("ManufacturerType_Title"), 540);
}

// The types are refreshed even when the load fails, so the label and the second tab still follow
// whatever rows the manufacturer table holds.
void Tmanufacturers_form::loadManufacturers()
{
    try {
        m_manufacturers->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
    showTypes();
}

// Works on the focused manufacturer, or on the first row when none is focused. Sets the heading
// label to the name in brackets, then points the types table at that manufacturer and reloads it;
// the key must be set before load, or the previous manufacturer's types would come back.
void Tmanufacturers_form::showTypes()
{
    const int row = m_manGrid->focusedRow() >= 0 ? m_manGrid->focusedRow() : (m_manufacturers->rowCount() > 0 ? 0 : -1);
    // Key 0 stands for no manufacturer when the list is empty.
    const qint64 id = row >= 0 ? m_manufacturers->id(row) : 0;
    m_current->setText(row >= 0 ? QStringLiteral("[ ") + m_manufacturers->value(row, QStringLiteral("manufacturer_name")).toString() + QStringLiteral(" ]")
                                : QString());
    // A company without manufacturers shows no types (never every company's).
    m_types->setFixed(QStringLiteral("ManufacturerType_ProductManufacturer_id"), id);
    try {
        m_types->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
}

// loadManufacturers already refreshes the types, so returning to the first tab needs no further
// load.
void Tmanufacturers_form::refresh_btnClick()
{
    loadManufacturers();
    m_tabs->setCurrentIndex(0);
}

// The right is checked again here because the slot is public and can be called without the button.
// Manufacturers are stored before types; if the first store throws, the second is not attempted.
void Tmanufacturers_form::save_btnClick()
{
    if (!allowed(m_rights.Security_Store))
        return;
    try {
        m_manufacturers->store();
        m_types->store();
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void Tmanufacturers_form::newManufacturer()
{
    // The first tab is brought forward before the new row gets the focus, so the user sees the row
    // being filled in.
    m_tabs->setCurrentIndex(0);
    m_manGrid->focusNewRow(m_manufacturers->insertRow());
}

// Unlike showTypes, this does not fall back to the first row: a manufacturer must really be
// focused. The new row goes into the table that showTypes has fixed to a manufacturer.
void Tmanufacturers_form::newType()
{
    const int row = m_manGrid->focusedRow();
    if (row < 0 || m_manufacturers->isNew(row))
        return; // a type needs a stored manufacturer
    m_typeGrid->focusNewRow(m_types->insertRow());
}

void Tmanufacturers_form::deleteManufacturer()
{
    const int row = m_manGrid->focusedRow();
    if (row < 0)
        return;
    if (askYesNo(windowTitle(), QStringLiteral("Είστε σίγουρος για τη διαγραφή του Κατασκευαστή ;"))) {
        try {
            // Exactly 1 from remove counts as deleted. Any other result is reported as a refusal
            // because of linked products, with the advice to deactivate the manufacturer instead;
            // database failures arrive as DbError and are shown separately.
            if (m_manufacturers->remove(row) == 1)
                say(windowTitle(), QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία."));
            else
                ShowMessageBox(windowTitle(), QStringLiteral("Η διαγραφή δεν θα ολοκληρωθεί γιατί υπάρχουν προϊόντα συνδεμένα."),
                               QStringLiteral("Αν δεν επιθυμείτε να εμφανίζεται στις αναζητήσεις ο επιλεγμένος κατασκευαστής μπορείτε να τον "
                                              "απενεργοποιείσετε."),
                               false, false, true, QStringLiteral("Attention"));
        } catch (const DbError &e) {
            showError(e.message());
        }
    }
    // Runs whatever the answer or the outcome was, so the list and the dependent types are read
    // afresh even after a refusal.
    loadManufacturers();
}

// Follows deleteManufacturer, but reloads only the types at the end, leaving the manufacturer list
// and its focus alone.
void Tmanufacturers_form::deleteType()
{
    const int row = m_typeGrid->focusedRow();
    if (row < 0)
        return;
    if (askYesNo(windowTitle(), QStringLiteral("Είστε σίγουρος για τη διαγραφή του Τύπου Κατασκευαστή ;"))) {
        try {
            if (m_types->remove(row) == 1)
                say(windowTitle(), QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία."));
            else
                ShowMessageBox(windowTitle(), QStringLiteral("Η διαγραφή δεν θα ολοκληρωθεί γιατί υπάρχουν προϊόντα συνδεμένα."),
                               QStringLiteral("Αν δεν επιθυμείτε να εμφανίζεται στις αναζητήσεις ο επιλεγμένος τύπος κατασκευαστή μπορείτε να τον "
                                              "απενεργοποιείσετε."),
                               false, false, true, QStringLiteral("Attention"));
        } catch (const DbError &e) {
            showError(e.message());
        }
    }
    showTypes();
}

// Runs from the event queue after an active box was edited, and applies the same state to the
// manufacturer's types if the user agrees. The manufacturer's own flag is not written here.
void Tmanufacturers_form::activeChanged(int row, bool active)
{
    // The row number was captured when the edit happened, and the list may have become shorter
    // before this queued call ran.
    if (row < 0 || row >= m_manufacturers->rowCount())
        return;
    const QString question = active ? QStringLiteral("Θα θέλατε να ενεργοποιήσετε και τους Τύπους Κατασκευαστή;")
                                    : QStringLiteral("Θα θέλατε να απενεργοποιήσετε και τους Τύπους Κατασκευαστή;");
    if (ShowMessageBox(windowTitle(), question, QString(), true, true, false, QStringLiteral("Attention")) != mrYes)
        return;
    try {
        setManufacturerTypesActive(m_db, m_manufacturers->scope(), m_manufacturers->id(row), active);
    } catch (const DbError &e) {
        showError(e.message());
        return;
    }
    // The types were changed directly in the database, so the table must be read again to show
    // their new state.
    showTypes();
    say(windowTitle(), QStringLiteral("Η Διαδικασία Ολοκληρώθηκε."));
}

// ---- product categories -------------------------------------------------------------------

TProductCategories_form::TProductCategories_form(QWidget *parent) : TProductCategories_form(mainDatabase(), currentSession(), parent) {}

// The base class builds the list window from the table description and the texts given here; this
// class adds a default value and its own delete rule.
TProductCategories_form::TProductCategories_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, productCategoriesSpec(),
                        {QStringLiteral("ProductCategories_form"), QStringLiteral(" Κατηγορίες Προϊόντων"),
                         QStringLiteral("Καρτέλα  Κατηγοριών  Προϊόντων\nΕμφανίζονται  οι καταχωρημένες κατηγορίες προϊόντων. Αλλαγές μπορεί να "
                                        "επηρεάσουν υπαρχουσες εγγραφές."),
                         QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;"), QString()},
                        parent)
{
    setObjectName(QStringLiteral("ProductCategories_form"));
    m_table->setDefaults({{QStringLiteral("productcategory_VatstateBasicType"), 3}});
    // The base class has already connected the button to its own delete. Without this disconnect
    // one click would run both handlers, and the base one would bypass the checks in
    // deleteCategory.
    disconnect(m_delete, &QPushButton::clicked, this, &ReferenceListForm::deleteRow);
    connect(m_delete, &QPushButton::clicked, this, &TProductCategories_form::deleteCategory);
    reload();
}

// The checks run in a fixed order: button state and focus, the question, an unsaved row, a fixed
// category, linked products, and only then the delete. Refusals return early without a reload,
// while a delete or a database error ends in one.
void TProductCategories_form::deleteCategory()
{
    const int row = m_grid->focusedRow();
    // The button's enabled state stands in for the delete right, since the slot can also be called
    // directly.
    if (!m_delete->isEnabled() || row < 0)
        return;
    if (!askYesNo(m_texts.caption, m_texts.deleteQuestion))
        return;
    // An unsaved row exists only in the table, so it is dropped there and the database is not
    // touched.
    if (m_table->isNew(row)) {
        m_table->cancelRow(row);
        updateButtons();
        return;
    }
    const qint64 id = m_table->id(row);
    try {
        if (isFixedProductCategory(id)) {
            showError(fixedCategoryText());
            return;
        }
        // The count is limited to the table's own scope. A single linked product is enough to keep
        // the category.
        if (productsInCategory(m_db, m_table->scope(), id) > 0) {
            showError(QStringLiteral("Η διαγραφή δεν θα ολοκληρωθεί γιατί υπάρχουν προϊόντα συνδεμένα."));
            return;
        }
        deleteScopedRow(m_db, *m_table, id);
    } catch (const DbError &e) {
        showError(e.message());
    }
    reload();
}

// ---- characteristics ------------------------------------------------------------------------

TChars_form::TChars_form(QWidget *parent) : TChars_form(mainDatabase(), currentSession(), parent) {}

// Three tables form a chain: a basic characteristic selects its groups and a group selects its
// details. basicChanged and groupChanged move the selection down this chain, and both stop rather
// than discard unsaved rows.
TChars_form::TChars_form(Database &db, Session &session, QWidget *parent)
    : CatalogFormBase(db, session, parent), m_basics(new ScopedTable(db, Scope::fromSession(session), charsBasicsSpec(), this)),
      m_groups(new ScopedTable(db, Scope::fromSession(session), charsSpec(), this)),
      m_details(new ScopedTable(db, Scope::fromSession(session), charsDetailsSpec(), this))
{
    setObjectName(QStringLiteral("Chars_form"));
    setWindowTitle(QStringLiteral(" Χαρακτηριστικά"));
    loadRights(QStringLiteral("Chars_form"));
    m_details->setDefaults({{QStringLiteral("CharDetail_isActive"), true}});
    const bool store = allowed(m_rights.Security_Store);

    auto *lay = new QVBoxLayout(this);
    addTitle(lay, QStringLiteral("Καρτέλα  Επεξεργασίας  Χαρακτηριστικών"));
    lay->addWidget(new QLabel(QStringLiteral("Εμφανίζονται  τα ονόματα των καταχωρημένων Χαρακτηριστικών.\n"
                                             "Αλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές. Με δεξί κλίκ έχετε πρόσβαση στο μενού."),
                              this));
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    // Buttons and handlers are matched by position, so the two lists must have the same length and
    // order; the first button calls the first handler.
    auto page = [&](const QString &caption, ScopedTable *t, const char *name, std::initializer_list<std::pair<const char *, QString>> buttons,
                    QList<void (TChars_form::*)()> handlers) {
        auto *w = new QWidget(m_tabs);
        auto *v = new QVBoxLayout(w);
        DataGrid *g = addGrid(w, QString::fromLatin1(name), t->model(), session.Username);
        // The basic characteristics are read-only here whatever the rights are, and their page
        // gets no buttons either.
        g->setEditing(store && t != m_basics);
        v->addWidget(g, 1);
        auto *row = new ButtonBar(this, ButtonBar::Close::None);
        int i = 0;
        for (const auto &[bname, text] : buttons) {
            QPushButton *b = row->add(bname, text);
            // Buttons need the store right unless their name ends in "cancel"; "NewGroup_btn", for
            // example, is disabled without it.
            b->setEnabled(store || QByteArray(bname).endsWith("cancel"));
            connect(b, &QPushButton::clicked, this, handlers.at(i++));
        }
        row->addStretch();
        v->addLayout(row);
        m_tabs->addTab(w, caption);
        return g;
    };
    m_basicGrid = page(QStringLiteral("Χαρακτηριστικά"), m_basics, "Basics", {}, {});
    m_groupGrid = page(QStringLiteral("Ομαδοποίηση"), m_groups, "Groups",
                       {{"NewGroup_btn", QStringLiteral("Νέα Ομαδοποίηση")}, {"DeleteGroup_btn", QStringLiteral("Διαγραφή Ομάδας")}},
                       {&TChars_form::newGroup, &TChars_form::deleteGroup});
    m_detailGrid = page(QStringLiteral("Ανάλυση"), m_details, "Details",
                        {{"NewDetail_btn", QStringLiteral("Νέα Εγγραφή")}, {"DeleteDetail_btn", QStringLiteral("Διαγραφή Εγγραφή")}},
                        {&TChars_form::newDetail, &TChars_form::deleteDetail});
    lay->addWidget(m_tabs, 1);
    auto *bar = new ButtonBar(this);
    QPushButton *save = bar->add("save_btn", QStringLiteral("Αποθήκευση"));
    save->setEnabled(store);
    QPushButton *refresh = bar->add("refresh_btn", QStringLiteral("Ανανέωση"));
    lay->addLayout(bar);
    connect(save, &QPushButton::clicked, this, &TChars_form::save_btnClick);
    connect(refresh, &QPushButton::clicked, this, &TChars_form::refresh_btnClick);
    // Pending edits are stored before the reloads, because basicChanged and groupChanged do
    // nothing while their table has unsaved changes. The details tab is locked on tab 0 and opened
    // on tab 1, so the user reaches it by way of the groups.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int i) {
        save_btnClick();
        m_tabs->setTabEnabled(2, i != 0);
        if (i == 1)
            basicChanged();
        if (i == 2)
            groupChanged();
    });
    // A Qt view gets a new selection model whenever its model is set, so these connections must
    // follow addGrid. Setting another model on the view later would leave them attached to the old
    // one.
    connect(m_basicGrid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { basicChanged(); });
    connect(m_groupGrid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { groupChanged(); });
    // The handler above runs only on a tab change, so the starting state has to be set by hand.
    m_tabs->setTabEnabled(2, false);
    refresh_btnClick();
    move(0, 0);
}

void TChars_form::basicChanged()
{
    // Loading another characteristic's groups would lose edits not yet stored, so the list stays
    // where it is until they are saved.
    if (m_groups->hasChanges())
        return;
    const int row = m_basicGrid->focusedRow() >= 0 ? m_basicGrid->focusedRow() : (m_basics->rowCount() > 0 ? 0 : -1);
    // With no basic characteristic the key is 0. No check for an unsaved row is needed, as this
    // window offers no way to add one to the basics.
    m_groups->setFixed(QStringLiteral("Char_CharBasic_id"), row >= 0 ? m_basics->id(row) : 0);
    try {
        m_groups->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
    // The groups have just been replaced, so the details must follow, also when the load failed.
    groupChanged();
}

void TChars_form::groupChanged()
{
    if (m_details->hasChanges())
        return;
    const int row = m_groupGrid->focusedRow() >= 0 ? m_groupGrid->focusedRow() : (m_groups->rowCount() > 0 ? 0 : -1);
    // An unsaved group has no key yet and is treated like no group at all. A focused stored group
    // with id 15 fixes the details to 15; an unsaved one or an empty list fixes them to 0.
    m_details->setFixed(QStringLiteral("CharDetail_char_id"), row >= 0 && !m_groups->isNew(row) ? m_groups->id(row) : 0);
    try {
        m_details->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
}

// Groups go first because details refer to them through CharDetail_char_id. The return value tells
// a caller whether both stores went through; after a failed group store the details are not
// attempted.
bool TChars_form::save_btnClick()
{
    try {
        m_groups->store();
        m_details->store();
    } catch (const DbError &e) {
        showError(e.message());
        return false;
    }
    return true;
}

// Only the basics are loaded directly; groups and details follow through basicChanged, which
// leaves them untouched while the groups hold unsaved changes.
void TChars_form::refresh_btnClick()
{
    try {
        m_basics->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
    basicChanged();
}

void TChars_form::newGroup()
{
    // A row count is enough here, because basicChanged falls back to the first characteristic when
    // none is focused, so the groups have a parent as soon as one exists.
    if (m_basics->rowCount() == 0)
        return;
    m_groupGrid->focusNewRow(m_groups->insertRow());
}

// A detail needs a focused, stored group, because groupChanged fixes the details to key 0 for an
// unsaved one.
void TChars_form::newDetail()
{
    const int g = m_groupGrid->focusedRow();
    if (g < 0 || m_groups->isNew(g))
        return;
    m_detailGrid->focusNewRow(m_details->insertRow());
}

void TChars_form::deleteGroup()
{
    const int row = m_groupGrid->focusedRow();
    if (row < 0 || !askYesNo(windowTitle(), QStringLiteral("Είστε σίγουρος για τη διαγραφή της Ομάδας Χαρακτηριστικών ;")))
        return;
    try {
        // For a stored group the comma operator runs two deletes in order: first its details, so
        // that none is left pointing at a missing group, then the group itself. The result of the
        // first is dropped and the second decides whether success is reported. The subquery limits
        // the details to groups of this company.
        if (m_groups->isNew(row) || (m_db.exec(QStringLiteral("DELETE FROM CharsDetails WHERE CharDetail_char_id = :g AND CharDetail_char_id IN"
                                                              " (SELECT char_id FROM Chars WHERE Char_Company_ID = :c)"),
                                               {{QStringLiteral("g"), m_groups->id(row)}, {QStringLiteral("c"), m_groups->scope().companyId}}),
                                     deleteScopedRow(m_db, *m_groups, m_groups->id(row))))
            say(windowTitle(), QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία."));
    } catch (const DbError &e) {
        showError(e.message());
    }
    basicChanged();
}

void TChars_form::deleteDetail()
{
    const int row = m_detailGrid->focusedRow();
    if (row < 0 || !askYesNo(windowTitle(), QStringLiteral("Είστε σίγουρος για τη διαγραφή της Εγγραφής ;")))
        return;
    try {
        if (m_details->isNew(row) || deleteScopedRow(m_db, *m_details, m_details->id(row)))
            say(windowTitle(), QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία."));
    } catch (const DbError &e) {
        showError(e.message());
    }
    groupChanged();
}

// ---- optical lookup lists -------------------------------------------------------------------

TProductsTables_form::TProductsTables_form(QWidget *parent) : TProductsTables_form(mainDatabase(), currentSession(), parent) {}

// Creates one table and one grid for each entry of opticalTables, placing the grid on an inner tab
// under the tab of its group. Nothing else adds tabs, so positions recorded here stay valid for
// currentTable and showTable.
TProductsTables_form::TProductsTables_form(Database &db, Session &session, QWidget *parent) : CatalogFormBase(db, session, parent)
{
    setObjectName(QStringLiteral("ProductsTables_form"));
    setWindowTitle(QStringLiteral(" Πίνακες Προϊόντων"));
    loadRights(QStringLiteral("ProductsTables_form"));
    // Kept because the button handlers pass it to commandEnabled long after the constructor has
    // ended.
    m_offline = session.Offline;
    auto *lay = new QVBoxLayout(this);
    addTitle(lay, QStringLiteral("Διαχείριση Βοηθητικών Πινάκων Προϊόντων"));
    lay->addWidget(new QLabel(QStringLiteral("Εμφανίζονται τα πεδία που χρησιμοποιούνται στα προϊόντα.\nΑλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές."), this));
    m_groups = new QTabWidget(this);
    m_groups->setObjectName(QStringLiteral("PageControl1"));
    const bool store = allowed(m_rights.Security_Store);
    const Scope scope = Scope::fromSession(session);
    for (const OpticalTable &t : opticalTables()) {
        int g = -1;
        // Groups are recognised by their caption, so entries with the same group text share one
        // outer tab even when they are not next to each other.
        for (int i = 0; i < m_groups->count(); ++i)
            if (m_groups->tabText(i) == t.group)
                g = i;
        if (g < 0) {
            // The inner widget is appended in the same step as its outer tab, which keeps the
            // index in m_inner equal to the outer tab index.
            m_inner << new QTabWidget(m_groups);
            g = m_groups->addTab(m_inner.last(), t.group);
        }
        auto *table = new ScopedTable(db, scope, t.spec, this);
        DataGrid *grid = addGrid(m_inner.at(g), t.spec.table, table->model(), session.Username);
        grid->setEditing(store);
        const int inner = m_inner.at(g)->addTab(grid, t.tab);
        // These three lists grow together, so one index names the table, its grid and its place.
        // Entries in groups A, A and B are recorded as (0,0), (0,1) and (1,0).
        m_tables << table;
        m_grids << grid;
        m_where << qMakePair(g, inner);
        // Errors are caught per list, so one that cannot be read is reported and the rest are
        // still built and loaded.
        try {
            table->load();
        } catch (const DbError &e) {
            say(windowTitle(), e.message(), QStringLiteral("Error"));
        }
    }
    // Each group first shows its last list but the lenses, which open on "Είδος".
    for (int g = 1; g < m_inner.size(); ++g)
        m_inner.at(g)->setCurrentIndex(m_inner.at(g)->count() - 1);
    lay->addWidget(m_groups, 1);
    auto *bar = new ButtonBar(this);
    QPushButton *n = bar->add("add_new", QStringLiteral("Νέα Καταχώρηση"));
    QPushButton *d = bar->add("delete_btn", QStringLiteral("Διαγραφή"));
    QPushButton *s = bar->add("store_btn", QStringLiteral("Αποθήκευση"));
    lay->addLayout(bar);
    enableByRights(n, d, s);
    connect(n, &QPushButton::clicked, this, &TProductsTables_form::add_newClick);
    connect(d, &QPushButton::clicked, this, &TProductsTables_form::delete_btnClick);
    connect(s, &QPushButton::clicked, this, &TProductsTables_form::store_btnClick);
}

// Turns the visible pair of tabs back into a list index by searching m_where. With places (0,0),
// (0,1) and (1,0), outer tab 1 with inner tab 0 gives 2.
int TProductsTables_form::currentTable() const
{
    const int g = m_groups->currentIndex();
    if (g < 0 || g >= m_inner.size())
        return -1;
    const int inner = m_inner.at(g)->currentIndex();
    for (int i = 0; i < m_where.size(); ++i)
        if (m_where.at(i) == qMakePair(g, inner))
            return i;
    return -1;
}

// The reverse of currentTable; an index outside the lists is ignored. Both levels are set, since
// each group remembers its own inner tab.
void TProductsTables_form::showTable(int i)
{
    if (i < 0 || i >= m_where.size())
        return;
    m_groups->setCurrentIndex(m_where.at(i).first);
    m_inner.at(m_where.at(i).first)->setCurrentIndex(m_where.at(i).second);
}

void TProductsTables_form::add_newClick()
{
    const int i = currentTable();
    // The right and the offline state are checked again here, because the slot is public and does
    // not rely on the button being disabled.
    if (i < 0 || !FormRights::commandEnabled(true, m_rights.Security_New, m_offline, true))
        return;
    m_grids.at(i)->focusNewRow(m_tables.at(i)->insertRow());
}

void TProductsTables_form::delete_btnClick()
{
    const int i = currentTable();
    if (i < 0 || !FormRights::commandEnabled(true, m_rights.Security_Delete, m_offline, true))
        return;
    const int row = m_grids.at(i)->focusedRow();
    if (row < 0)
        return;
    // A shared list: one confirmation before a row every company uses goes.
    if (!askYesNo(windowTitle(), QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;")))
        return;
    ScopedTable *t = m_tables.at(i);
    try {
        // An unsaved row is only taken out of the table. A stored one is deleted from the database
        // at once, and then this list alone is reloaded.
        if (t->isNew(row))
            t->cancelRow(row);
        else {
            deleteScopedRow(m_db, *t, t->id(row));
            t->load();
        }
    } catch (const DbError &e) {
        say(windowTitle(), e.message(), QStringLiteral("Error"));
    }
}

// Stores the lists of all tabs, not just the visible one. It stops at the first failure, by which
// time the lists before it have been stored; false also means that the store command was not
// allowed.
bool TProductsTables_form::store_btnClick()
{
    if (!FormRights::commandEnabled(true, m_rights.Security_Store, m_offline, true))
        return false;
    // as_const keeps the loop from detaching the shared Qt list, which would copy it for no
    // purpose.
    for (ScopedTable *t : std::as_const(m_tables)) {
        try {
            t->store();
        } catch (const DbError &e) {
            say(windowTitle(), e.message(), QStringLiteral("Error"));
            return false;
        }
    }
    return true;
}

KOVIRA_REGISTER_FORM(Tmanufacturers_form);
KOVIRA_REGISTER_FORM(TProductCategories_form);
KOVIRA_REGISTER_FORM(TChars_form);
KOVIRA_REGISTER_FORM(TProductsTables_form);

} // namespace kovira
