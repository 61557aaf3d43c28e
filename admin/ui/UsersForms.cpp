/*
 * Builds the administration windows for users, user groups, the catalogue of rights and the action
 * log, and passes what is done in them to UserAdmin, UserGroups, RightsCatalogue and LogsModel.
 * The user card works on one UserCard in m_card: loadUser or NewUser_btnClick fills it, showCard
 * copies it to the widgets, and readCard copies the widgets back just before a store. Edits in the
 * grids and in the rights tree skip that path and are written one by one as they happen. A grid is
 * refilled by building a new model and putting it in place before the previous one is deleted.
 * Apart from the log, the database is asked for again on each action, so the methods have to cope
 * with getting none.
 */
#include "admin/ui/UsersForms.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/pick/ui/Lookups.h"
#include "core/model/session/Session.h"
#include "admin/model/LogsModel.h"
#include "admin/model/ParameterAdmin.h"
#include "admin/ui/AdminFormKit.h"
#include "core/model/lists/CompanyLists.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace adminkit;

namespace {

// Copies a result into a new grid model, picking the values by field name. The model's column
// numbers therefore follow the columns list and not the order of the query, and callers rely on
// that when they read the id with value(row, 0). The parent given here owns the model.
GridTableModel *tableModel(QObject *parent, const QList<GridColumn> &columns, const ResultSet &rows)
{
    auto *m = new GridTableModel(columns, parent);
    QList<QVariantList> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QVariantList row;
        // Hidden columns are copied as well, so a row's id can be read even when the user doesn't
        // see it.
        for (const GridColumn &c : columns)
            row << rows.value(r, c.field);
        out << row;
    }
    m->setRows(out);
    return m;
}

// Shorthand for a column description. The field name is taken as Latin-1, so it must be plain
// ASCII or Latin-1, while the caption is a QString and may be Greek.
GridColumn col(const char *field, const QString &caption, ColumnType type = ColumnType::Text, bool visible = true)
{
    GridColumn c(QString::fromLatin1(field), caption, type);
    c.visible = visible;
    return c;
}

// Makes a UserAdmin that acts as the logged-in user, within that user's company and program. It is
// made for each call, so it takes the session values of that moment.
UserAdmin adminFor(Database &db)
{
    const Session &s = session();
    return UserAdmin(db, s.User_ID, s.Company_ID, s.Program_ID);
}

} // namespace

// ---- users list -----------------------------------------------------------------------

TUsersShow_form::TUsersShow_form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("UsersShow_form"));
    setWindowTitle(QStringLiteral("Διαχείρηση Χρηστών"));
    auto *lay = new QVBoxLayout(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("UsersGrid"));
    lay->addWidget(m_grid);
    auto *row = new ButtonBar(this);
    auto *newBtn = row->add("New_btn", QStringLiteral("Νέα Εγγραφή"));
    auto *refresh = row->add("Refresh_btn", QStringLiteral("Ανανέωση"));
    m_restore = row->add("RestoreParameters_btn", QStringLiteral("Επαναφορά Παραμέτρων"));
    auto *del = row->add("DeleteParameters_btn", QStringLiteral("Διαγραφή Παραμέτρων"));
    lay->addLayout(row);
    connect(newBtn, &QPushButton::clicked, this, &TUsersShow_form::New_btnClick);
    connect(refresh, &QPushButton::clicked, this, &TUsersShow_form::Refresh_btnClick);
    connect(m_restore, &QPushButton::clicked, this, &TUsersShow_form::RestoreParameters_btnClick);
    connect(del, &QPushButton::clicked, this, &TUsersShow_form::DeleteParameters_btnClick);
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, &TUsersShow_form::GridDblClick);
    move(10, 10);
    // Fills the list at the end of construction, because the refresh needs m_grid to exist.
    Refresh_btnClick();
}

TUsersShow_form::~TUsersShow_form() = default;

// Reads the users again and swaps the grid's model. Without a database the rows are empty, but the
// model is still built, so the grid keeps its headings.
void TUsersShow_form::Refresh_btnClick()
{
    Database *d = db();
    const ResultSet rows = d ? adminFor(*d).list() : ResultSet{};
    GridTableModel *old = m_model;
    m_model = tableModel(this,
                         {col("Security_User_id", QStringLiteral("ID"), ColumnType::Integer, false),
                          col("Security_User_username", QStringLiteral("Username")),
                          col("Security_User_firstname", QStringLiteral("Όνομα")),
                          col("Security_User_lastname", QStringLiteral("Επώνυμο")),
                          col("shop_name", QStringLiteral("Κατάστημα")),
                          col("Security_usergroup_title", QStringLiteral("Ομάδα"))},
                         rows);
    // The grid must get the new model before the old one is deleted, otherwise its view would be
    // left for a moment with a model that is gone.
    m_grid->setModel(m_model);
    delete old;
}

// Creates an empty card and shows it before it has any user. The caller fills it through the
// returned pointer, with loadUser for an existing user or NewUser_btnClick for a new one.
TUsersManage_form *TUsersShow_form::openCard()
{
    auto *card = new TUsersManage_form;
    FormWindows::showInArea(card, this);
    return card;
}

// Opens the user of the focused row. The id comes from the hidden first column, looked up by field
// name, so moving columns in the list doesn't break it.
void TUsersShow_form::GridDblClick()
{
    const int row = m_grid->focusedRow();
    if (row < 0)
        return;
    openCard()->loadUser(m_grid->value(row, QStringLiteral("Security_User_id")).toLongLong());
}

void TUsersShow_form::New_btnClick() { openCard()->NewUser_btnClick(); }

void TUsersShow_form::RestoreParameters_btnClick()
{
    Database *d = db();
    // The database is tested first, so without one the user isn't even asked to confirm.
    if (!d || !ask(QStringLiteral("Είστε σίγουρος για την επαναφορά των αρχικών παραμέτρων ;")))
        return;
    // Disabled while the restore runs, so that a second click can't start it again before the
    // first has returned.
    m_restore->setEnabled(false);
    const int r = adminFor(*d).restoreAllParameters();
    m_restore->setEnabled(true);
    // Only 1 means success; any other result is shown as not allowed.
    tell(r == 1 ? ParameterAdmin::doneText() : ParameterAdmin::notAllowedText(), r == 1 ? QStringLiteral("Done") : QStringLiteral("Error"));
}

// Uses the same call as the card's button of this name, but with 0 where the card passes a user
// id, which stands for all users. Success is silent; only a result other than 1 brings up a
// message.
void TUsersShow_form::DeleteParameters_btnClick()
{
    Database *d = db();
    if (!d || !ask(QStringLiteral("Είστε σίγουρος για την διαγραφή όλων των παραμέτρων ;")))
        return;
    // Deleted and rebuilt from the templates together: nobody is left without parameters.
    if (adminFor(*d).deleteParameters(0) != 1)
        tell(ParameterAdmin::notAllowedText(), QStringLiteral("Error"));
}

// ---- user card ------------------------------------------------------------------------

namespace {
// One line edit of the personal page: the key names it in code, the label is what the user reads.
struct FieldSpec {
    const char *key;
    const char *label;
};
// The keys tie several places together: the constructor makes a field per entry and stores it in
// m_edits under the key, showCard fills it by key and readCard reads it by key. For example "city"
// gives the widget named city_edit. Removing or renaming a key here without changing readCard
// makes its lookup return a null pointer, which is then dereferenced. The order here is the order
// on the page and of the Enter key.
const FieldSpec personal[] = {
    {"lastname", "Επώνυμο :"}, {"firstname", "Όνομα :"},   {"address", "Διεύθυνση :"}, {"city", "Πόλη :"},
    {"zipcode", "Τ.Κ"},        {"district", "Περιοχή :"},  {"phone1", "Τηλεφωνο 1 :"}, {"cellphone", "Κινητό :"},
    {"fax", "Fax :"},          {"email", "E-mail :"},      {"username", "User Name :"}, {"password", "Password :"},
    {"secretpass", "Secret Pass :"}, {"lastNewId", "NEW ID"}, {"shops2See", "Σε δεδομένα :"}, {"shops2SeeReports", "Σε report :"},
    {"hidden", "Πεδία βάσης που δεν επιτρέπεται πρόσβαση"},
};
} // namespace

TUsersManage_form::TUsersManage_form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("UsersManage_form"));
    setWindowTitle(QStringLiteral("Διαχείριση Χρηστών"));
    auto *lay = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_header = new QLabel(this);
    m_names = new QLabel(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Search_edit"));
    top->addWidget(m_header);
    top->addWidget(m_names, 1);
    top->addWidget(m_search);
    lay->addLayout(top);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    auto *page1 = new QWidget;
    auto *form = new QFormLayout(page1);
    for (const FieldSpec &f : personal) {
        auto *e = new QLineEdit(page1);
        e->setObjectName(QStringLiteral("%1_edit").arg(QString::fromLatin1(f.key)));
        // These two are typed hidden. showCard has no value for them either, so a loaded user
        // shows them blank.
        if (QLatin1String(f.key) == QLatin1String("password") || QLatin1String(f.key) == QLatin1String("secretpass"))
            e->setEchoMode(QLineEdit::Password);
        // The labels are Greek text in char literals, so they are decoded as UTF-8, unlike the
        // keys.
        auto *label = new QLabel(QString::fromUtf8(f.label), page1);
        form->addRow(label, e);
        m_edits.insert(QString::fromLatin1(f.key), e);
        // Remembers the labels of the mandatory fields, which setRequiredBold makes bold for a new
        // user. The shop and group labels join them below.
        if (QLatin1String(f.key) == QLatin1String("username") || QLatin1String(f.key) == QLatin1String("password"))
            m_required << label;
        // Enter moves on to the next field, so a card can be typed in without the mouse or Tab.
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    }
    m_group = new QComboBox(page1);
    m_group->setObjectName(QStringLiteral("Group_combo"));
    m_shop = new QComboBox(page1);
    m_shop->setObjectName(QStringLiteral("Shop_combo"));
    auto *groupLabel = new QLabel(QStringLiteral("Ομάδα Χρήστη :"), page1);
    auto *shopLabel = new QLabel(QStringLiteral("Κατάστημα :"), page1);
    form->addRow(groupLabel, m_group);
    form->addRow(shopLabel, m_shop);
    m_required << shopLabel << groupLabel;
    m_info = new QPlainTextEdit(page1);
    form->addRow(new QLabel(QStringLiteral("Παρατηρήσεις"), page1), m_info);
    m_pages->addTab(page1, QStringLiteral("Προσωπικά"));

    auto *page2 = new QWidget;
    auto *pl = new QVBoxLayout(page2);
    m_paramGrid = new DataGrid(page2);
    m_paramGrid->setObjectName(QStringLiteral("ParametersGrid"));
    m_paramDescription = new QLabel(page2);
    m_paramDescription->setWordWrap(true);
    pl->addWidget(m_paramGrid);
    pl->addWidget(m_paramDescription);
    auto *prow = new QHBoxLayout;
    auto *restore = namedButton(page2, "RestoreParameters_btn", QStringLiteral("Επαναφορά Παραμέτρων"));
    auto *delParams = namedButton(page2, "DeleteParameters_btn", QStringLiteral("Διαγραφή Παραμέτρων"));
    auto *copyParams = namedButton(page2, "CopyParameters_btn", QStringLiteral("Αντιγραφή από Χρήστη"));
    for (QPushButton *b : {restore, delParams, copyParams})
        prow->addWidget(b);
    pl->addLayout(prow);
    m_pages->addTab(page2, QStringLiteral("Παράμετροι"));
    connect(restore, &QPushButton::clicked, this, &TUsersManage_form::RestoreParameters_btnClick);
    connect(delParams, &QPushButton::clicked, this, &TUsersManage_form::DeleteParameters_btnClick);
    connect(copyParams, &QPushButton::clicked, this, &TUsersManage_form::CopyParameters_btnClick);

    auto *page3 = new QWidget;
    auto *rl = new QVBoxLayout(page3);
    m_rights = new QTreeWidget(page3);
    m_rights->setObjectName(QStringLiteral("RightsTree"));
    m_rights->setHeaderLabels({QStringLiteral("Δικαίωμα"), QStringLiteral("Τιμή")});
    rl->addWidget(m_rights);
    auto *rrow = new QHBoxLayout;
    auto *copyRights = namedButton(page3, "CopyRights_btn", QStringLiteral("Αντιγραφή από Χρήστη"));
    auto *sizes = namedButton(page3, "DeleteFormSizes_btn", QStringLiteral("Διαγραφή μεγεθών φορμών"));
    rrow->addWidget(copyRights);
    rrow->addWidget(sizes);
    rl->addLayout(rrow);
    m_pages->addTab(page3, QStringLiteral("Δικαιώματα"));
    connect(copyRights, &QPushButton::clicked, this, &TUsersManage_form::CopyRights_btnClick);
    connect(sizes, &QPushButton::clicked, this, &TUsersManage_form::DeleteFormSizes_btnClick);
    // Stores a right as soon as its box is ticked or cleared; the Store button plays no part in
    // it. Changes made while loadRights fills the tree are ignored, as are those outside column 1,
    // where the check box sits, and those made without a stored user, since a right needs a user
    // id to belong to.
    connect(m_rights, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (m_loadingRights || column != 1 || !m_open || m_card.id <= 0)
            return;
        // The right's id was put in column 0 under Qt::UserRole by loadRights, while the check
        // state is in column 1.
        if (auto a = admin(); a && a->setRight(m_card.id, item->data(0, Qt::UserRole).toLongLong(), item->checkState(1) == Qt::Checked) != 1)
            tell(UserAdmin::storeMessage(UserAdmin::NotAllowed), QStringLiteral("Error"));
    });
    m_pages->addTab(new QWidget, QStringLiteral("Παραστατικά"));
    m_pages->addTab(new QWidget, QStringLiteral("Κινήσεις"));
    lay->addWidget(m_pages, 1);

    auto *buttons = new ButtonBar(this);
    m_new = buttons->add("NewUser_btn", QStringLiteral("Νέος χρήστης"));
    m_delete = buttons->add("DeleteUser_btn", QStringLiteral("Διαγραφή χρήστη"));
    m_store = buttons->add("Store_btn", QStringLiteral("Αποθήκευση"));
    m_refresh = buttons->add("Refresh_btn", QStringLiteral("Ανανέωση"));
    lay->addLayout(buttons);
    connect(m_new, &QPushButton::clicked, this, &TUsersManage_form::NewUser_btnClick);
    connect(m_delete, &QPushButton::clicked, this, &TUsersManage_form::DeleteUser_btnClick);
    connect(m_store, &QPushButton::clicked, this, &TUsersManage_form::Store_btnClick);
    connect(m_refresh, &QPushButton::clicked, this, &TUsersManage_form::Refresh_btnClick);
    // Enter in the search box opens the user picker with the typed text. A result that isn't
    // positive means no user was picked, and the card then stays as it was.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        Database *d = db();
        if (!d)
            return;
        const int id = MainLookups(*d, session()).UsersDialog(m_search->text());
        if (id > 0)
            loadUser(id);
    });

    // The choices are read once, when the card is built, and must be there before showCard runs,
    // because it selects the group and shop by id. Groups are read by position here, with the id
    // in column 0 and the title in column 1, so a change to the column order of that list would
    // break this.
    if (Database *d = db()) {
        for (const QVariantList &r : UserGroups(*d, session().Company_ID).list().rows)
            m_group->addItem(r.at(1).toString(), r.at(0));
        for (const auto &[id, name] : lists::shops(*d, session().Company_ID, lists::By::Title))
            m_shop->addItem(name, id);
    }
    move(0, 0);
    // A fresh card has no user yet, so New is the only button of the bar that is enabled.
    SetEnabledProperty(true, false, false, false);
}

TUsersManage_form::~TUsersManage_form() = default;

// Gives the helper for user data, or null without a database, so each caller must test it before
// use. The caller owns the object and it lasts for one action.
std::unique_ptr<UserAdmin> TUsersManage_form::admin() const
{
    Database *d = db();
    if (!d)
        return nullptr;
    const Session &s = session();
    return std::make_unique<UserAdmin>(*d, s.User_ID, s.Company_ID, s.Program_ID);
}

// Sets the four buttons to match the state of the card. With no user just New is on; with a loaded
// user all four are; while a new user is typed, New and Refresh are off and Delete stays on,
// because it then serves as cancel.
void TUsersManage_form::SetEnabledProperty(bool newOn, bool deleteOn, bool refreshOn, bool storeOn)
{
    m_new->setEnabled(newOn);
    m_delete->setEnabled(deleteOn);
    m_refresh->setEnabled(refreshOn);
    m_store->setEnabled(storeOn);
}

// Changes only the weight: the label's own font is copied, altered and set again, so its family
// and size are kept.
void TUsersManage_form::setRequiredBold(bool bold)
{
    for (QLabel *l : m_required) {
        QFont f = l->font();
        f.setBold(bold);
        l->setFont(f);
    }
}

// Makes the given user the card's current one and refreshes all that depends on it: fields,
// buttons, rights and parameters. Whatever was typed and not stored is lost. If the user can't be
// read, m_card becomes an empty card, so no data of the previous user stays behind in it.
void TUsersManage_form::loadUser(qint64 id)
{
    auto a = admin();
    const ResultSet rows = a ? a->user(id) : ResultSet{};
    m_open = true;
    m_isNew = false;
    m_card = rows.rowCount() ? UserCard::fromRow(rows, 0) : UserCard{};
    // Must come before loadRights, which reads this user's rights for the tree. A positive id also
    // proves that a is not null, since without it there are no rows and the card is empty.
    if (m_card.id > 0)
        a->completeRights(m_card.id);
    showCard();
    setRequiredBold(false);
    // Undoes the cancel wording that NewUser_btnClick gives this button.
    m_delete->setText(QStringLiteral("Διαγραφή χρήστη"));
    m_delete->setToolTip(QStringLiteral("Διαγραφή επιλεγμένου χρήστη"));
    SetEnabledProperty(true, true, true, true);
    loadRights();
    loadParameters();
}

// Copies m_card into the widgets. A key of m_edits that is not in the table gets an empty text, so
// a field added to the personal list stays blank until it is added here too.
void TUsersManage_form::showCard()
{
    const UserCard &c = m_card;
    const QHash<QString, QString> values{{QStringLiteral("lastname"), c.lastname}, {QStringLiteral("firstname"), c.firstname},
                                         {QStringLiteral("address"), c.address},   {QStringLiteral("city"), c.city},
                                         {QStringLiteral("zipcode"), c.zipcode},   {QStringLiteral("district"), c.district},
                                         {QStringLiteral("phone1"), c.phone1},     {QStringLiteral("cellphone"), c.cellphone},
                                         {QStringLiteral("fax"), c.fax},           {QStringLiteral("email"), c.email},
                                         {QStringLiteral("username"), c.username}, {QStringLiteral("lastNewId"), c.lastNewId},
                                         {QStringLiteral("shops2See"), c.shops2See}, {QStringLiteral("shops2SeeReports"), c.shops2SeeReports},
                                         {QStringLiteral("hidden"), c.hiddenDataFields}};
    for (auto it = m_edits.begin(); it != m_edits.end(); ++it)
        it.value()->setText(values.value(it.key())); // password fields start empty
    m_info->setPlainText(c.info);
    // findData gives -1 for an id that isn't among the choices, and index -1 leaves the box with
    // nothing selected. readCard then turns the missing data into 0. So a group id of 9 that isn't
    // in the list is shown as blank and read back as 0.
    m_group->setCurrentIndex(m_group->findData(c.groupId));
    m_shop->setCurrentIndex(m_shop->findData(c.shopId));
    m_header->setText(c.id > 0 ? QStringLiteral("[") + c.username + QStringLiteral("]") : QString());
    m_names->setText(c.id > 0 ? c.lastname + QStringLiteral("  ") + c.firstname : QString());
}

// Copies the widgets into m_card, the reverse of showCard. It writes into the existing card and
// doesn't replace it, because the id and the active flag have no widget here and must keep the
// values they got from loadUser or NewUser_btnClick.
void TUsersManage_form::readCard()
{
    UserCard &c = m_card;
    auto t = [this](const char *k) { return m_edits.value(QString::fromLatin1(k))->text(); };
    c.lastname = t("lastname");
    c.firstname = t("firstname");
    c.address = t("address");
    c.city = t("city");
    c.zipcode = t("zipcode");
    c.district = t("district");
    c.phone1 = t("phone1");
    c.cellphone = t("cellphone");
    c.fax = t("fax");
    c.email = t("email");
    c.username = t("username");
    c.password = t("password");
    c.secretpass = t("secretpass");
    c.lastNewId = t("lastNewId");
    c.shops2See = t("shops2See");
    c.shops2SeeReports = t("shops2SeeReports");
    c.hiddenDataFields = t("hidden");
    c.info = m_info->toPlainText();
    c.groupId = m_group->currentData().toLongLong();
    c.shopId = m_shop->currentData().toLongLong();
}

// Starts an empty card for a new user; nothing is written until Store. The card is active and
// preset to group 2, which the user can change in the box. Delete is relabelled as cancel and, as
// m_isNew is set, only closes the form.
void TUsersManage_form::NewUser_btnClick()
{
    m_open = true;
    m_isNew = true;
    m_card = UserCard{};
    m_card.active = true;
    m_card.groupId = 2;
    showCard();
    m_delete->setText(QStringLiteral("Ακύρωση αλλαγών"));
    m_delete->setToolTip(QStringLiteral("Ακύρωση νέου χρήστη"));
    // The personal page has to be in front before the focus is set, since the user name field is
    // on it.
    m_pages->setCurrentIndex(0);
    m_edits.value(QStringLiteral("username"))->setFocus();
    SetEnabledProperty(false, true, false, true);
    setRequiredBold(true);
}

// Takes over the typed values and stores them, for new and existing users alike. After a refusal
// nothing is reloaded and m_isNew keeps its value, so the user can correct the fields and try
// again, and Delete still means cancel for a new user.
void TUsersManage_form::Store_btnClick()
{
    auto a = admin();
    if (!a)
        return;
    readCard();
    const int code = a->store(m_card);
    if (code != UserAdmin::Stored) {
        tell(UserAdmin::storeMessage(code), QStringLiteral("Attention"));
        return; // the typed data stays in the card
    }
    m_edits.value(QStringLiteral("password"))->clear();
    m_edits.value(QStringLiteral("secretpass"))->clear();
    // Loads the user again by the id the card now holds, so the form shows what was really stored.
    // For a new user this also ends the new state: the bold labels, the cancel wording and the
    // disabled buttons go back to normal.
    loadUser(m_card.id);
}

void TUsersManage_form::DeleteUser_btnClick()
{
    if (!m_open) {
        tell(QStringLiteral("Δεν έχετε επιλέξει χρήστη"), QStringLiteral("Attention"));
        return;
    }
    // A new user isn't in the database yet, so there is nothing to delete or to confirm.
    if (m_isNew) {
        close();
        return;
    }
    if (ask(QStringLiteral("Είστε σίγουρος για τη διαγραφή του χρήστη ;"))) {
        if (auto a = admin()) {
            // The result code is turned into a text for the user; an empty text means there is
            // nothing to report.
            const QString text = UserAdmin::deleteMessage(a->deleteUser(m_card.id));
            if (!text.isEmpty())
                tell(text);
        }
    }
    close();
}

// Reads the stored user again, which drops unsaved typing. For a card without a stored user it
// does nothing.
void TUsersManage_form::Refresh_btnClick()
{
    if (m_card.id > 0)
        loadUser(m_card.id);
}

// Builds the tree from flat rows in two passes. The first makes an item per row and notes its
// parent's id; the second hangs the items together. Rows may thus come in any order: with right 5
// under parent 3 listed before right 3 itself, item 3 is already known when 5 is attached.
void TUsersManage_form::loadRights()
{
    // Keeps the itemChanged handler from writing back to the database what is only being loaded.
    // It must be cleared again at the end, or the user's own ticks would be ignored.
    m_loadingRights = true;
    m_rights->clear();
    auto a = admin();
    const ResultSet rows = a && m_card.id > 0 ? a->rightsTree(m_card.id) : ResultSet{};
    QHash<qint64, QTreeWidgetItem *> items;
    QList<QPair<qint64, QTreeWidgetItem *>> pending;
    for (int r = 0; r < rows.rowCount(); ++r) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, rows.value(r, QStringLiteral("Security_Right_title")).toString());
        item->setData(0, Qt::UserRole, rows.value(r, QStringLiteral("Security_Right_id")));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(1, rows.value(r, QStringLiteral("Security_UserRight_value")).toInt() ? Qt::Checked : Qt::Unchecked);
        items.insert(rows.value(r, QStringLiteral("Security_Right_id")).toLongLong(), item);
        pending << qMakePair(rows.value(r, QStringLiteral("Security_Right_Parent_id")).toLongLong(), item);
    }
    // An item whose parent id matches no row goes to the top level, so it remains visible. Either
    // way the tree takes ownership of the item.
    for (const auto &[parent, item] : pending) {
        if (QTreeWidgetItem *p = items.value(parent))
            p->addChild(item);
        else
            m_rights->addTopLevelItem(item);
    }
    m_loadingRights = false;
}

// Fills the parameter grid for the card's user. The code below uses column numbers from this list:
// 0 is the id, 1 the code, 2 the title, 3 to 5 the three values and 6 the hidden description.
// Adding or moving a column means changing those numbers too.
void TUsersManage_form::loadParameters()
{
    auto a = admin();
    const ResultSet rows = a ? a->parameters(m_card.id > 0 ? m_card.id : -1) : ResultSet{};
    const QList<GridColumn> columns{col("Security_UserParameter_id", QString(), ColumnType::Integer, false),
                                    col("Security_UserParameter_Code", QStringLiteral("Κωδικός")),
                                    col("parameter_title", QStringLiteral("Τίτλος")),
                                    col("Security_UserParameter_Value1", QStringLiteral("Τιμή #1")),
                                    col("Security_UserParameter_Value2", QStringLiteral("Τιμή #2")),
                                    col("Security_UserParameter_Value3", QStringLiteral("Τιμή #3")),
                                    col("parameter_Description", QString(), ColumnType::Text, false)};
    auto *model = new MaskedParameterModel(columns, QStringLiteral("Security_UserParameter_Code"),
                                           {QStringLiteral("Security_UserParameter_Value1"), QStringLiteral("Security_UserParameter_Value2"),
                                            QStringLiteral("Security_UserParameter_Value3")},
                                           this);
    QList<QVariantList> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QVariantList row;
        for (const GridColumn &c : columns)
            row << rows.value(r, c.field);
        out << row;
    }
    model->setRows(out);
    // Locks the id, the code and the title, so that only the three values can be edited.
    for (int c = 0; c < 3; ++c)
        model->setColumnLocked(c, true);
    model->setEditingEnabled(true);
    // Writes a parameter as soon as a cell is edited. All three values are sent, even if just one
    // of them changed. The captured model pointer stays valid, because the model is itself the
    // sender and the connection ends with it.
    connect(model, &GridDataModel::cellEdited, this, [this, model](int row, const QString &, const QVariant &) {
        auto adm = admin();
        if (!adm)
            return;
        const int r = adm->storeParameter(model->value(row, 0).toLongLong(), model->value(row, 3).toString(),
                                          model->value(row, 4).toString(), model->value(row, 5).toString());
        // 1 is success and 4 means a value is too long; the rest is reported as not allowed.
        if (r != 1)
            tell(r == 4 ? ParameterAdmin::tooLongText() : ParameterAdmin::notAllowedText(), QStringLiteral("Error"));
    });
    m_paramGrid->setModel(model);
    delete m_params;
    m_params = model;
    // Has to be connected after setModel, because a Qt view gets a new selection model along with
    // each new model, and a connection to the earlier one would no longer fire. The handler reads
    // m_params, which by now points to the new model.
    connect(m_paramGrid->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        const int row = m_paramGrid->focusedRow();
        m_paramDescription->setText(row >= 0 ? m_params->value(row, 6).toString() : QString());
    });
}

// Brings the user's parameters up to date and shows the result. Unlike the button on the users
// list, it asks no question first.
void TUsersManage_form::RestoreParameters_btnClick()
{
    if (auto a = admin(); a && m_card.id > 0) {
        a->updateParameters(m_card.id);
        loadParameters();
    }
}

void TUsersManage_form::DeleteParameters_btnClick()
{
    auto a = admin();
    if (!a || m_card.id <= 0 || !ask(QStringLiteral("Είστε σίγουρος για την διαγραφή των παραμέτρων ;")))
        return;
    if (a->deleteParameters(m_card.id) != 1)
        tell(ParameterAdmin::notAllowedText(), QStringLiteral("Error"));
    loadParameters();
}

// Lets the user choose the one to copy from. Without a database it gives 0, which callers treat
// like a cancelled choice because they go on only with a positive id.
qint64 TUsersManage_form::pickUser()
{
    Database *d = db();
    return d ? MainLookups(*d, session()).UsersDialog(QString()) : 0;
}

void TUsersManage_form::CopyRights_btnClick()
{
    auto a = admin();
    if (!a || m_card.id <= 0)
        return;
    const qint64 from = pickUser();
    if (from <= 0)
        return;
    // The card's user comes first as the one who receives, the picked user second as the source.
    // Swapping them would overwrite the wrong user's rights. copyParameters takes them in the same
    // order.
    if (a->copyRights(m_card.id, from) == 1)
        tell(QStringLiteral("Η αντιγραφή δικαιωμάτων ολοκληρώθηκε!"));
    else
        tell(ParameterAdmin::notAllowedText(), QStringLiteral("Error"));
    // Read again after success and failure alike, so the tree shows what is stored.
    loadRights();
}

void TUsersManage_form::CopyParameters_btnClick()
{
    auto a = admin();
    if (!a || m_card.id <= 0)
        return;
    const qint64 from = pickUser();
    if (from <= 0)
        return;
    if (a->copyParameters(m_card.id, from) == 1)
        tell(QStringLiteral("Η αντιγραφή παραμέτρων ολοκληρώθηκε!"));
    else
        tell(ParameterAdmin::notAllowedText(), QStringLiteral("Error"));
    loadParameters();
}

void TUsersManage_form::DeleteFormSizes_btnClick()
{
    if (!m_open || m_card.id <= 0) {
        tell(QStringLiteral("Δεν υπάρχει επιλεγμένος χρήστης."), QStringLiteral("Attention"));
        return;
    }
    if (!ask(QStringLiteral("Είστε σίγουρος για την διαγραφή των μεγεθών για τις φόρμες ;")))
        return;
    if (auto a = admin(); a && a->deleteFormSizes(m_card.id) == 1)
        tell(QStringLiteral("Η διαδικασία ολοκληρώθηκε."));
    else
        tell(ParameterAdmin::notAllowedText(), QStringLiteral("Error"));
}

// ---- user groups ----------------------------------------------------------------------

TUsersGroups_form::TUsersGroups_form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("UsersGroups_form"));
    setWindowTitle(QStringLiteral("Ομάδες Χρηστών"));
    auto *lay = new QVBoxLayout(this);
    m_grid = new DataGrid(this);
    lay->addWidget(m_grid);
    auto *row = new ButtonBar(this);
    auto *n = row->addNew("New_btn");
    auto *d = row->addDelete("Delete_btn");
    auto *s = row->addStore("Store_btn");
    lay->addLayout(row);
    connect(n, &QPushButton::clicked, this, &TUsersGroups_form::New_btnClick);
    connect(d, &QPushButton::clicked, this, &TUsersGroups_form::Delete_btnClick);
    connect(s, &QPushButton::clicked, this, &TUsersGroups_form::Store_btnClick);
    reload();
}

TUsersGroups_form::~TUsersGroups_form() = default;

// Reads the groups and swaps the model, as the users list does. The id column is locked because it
// is the key that rename and remove use; the title is editable, and each edit is stored at once
// through the handler.
void TUsersGroups_form::reload()
{
    Database *d = db();
    GridTableModel *old = m_model;
    m_model = tableModel(this, {col("Security_usergroup_id", QStringLiteral("A.A"), ColumnType::Integer), col("Security_usergroup_title", QStringLiteral("Ομάδα"))},
                         d ? UserGroups(*d, session().Company_ID).list() : ResultSet{});
    m_model->setColumnLocked(0, true);
    m_model->setEditingEnabled(true);
    connect(m_model, &GridDataModel::cellEdited, this, [this](int row, const QString &, const QVariant &value) {
        if (Database *db2 = db())
            UserGroups(*db2, session().Company_ID).rename(m_model->value(row, 0).toLongLong(), value.toString());
    });
    m_grid->setModel(m_model);
    delete old;
}

// Adds a group with a ready-made title and reloads, so that the new row appears and the user can
// rename it in the grid.
void TUsersGroups_form::New_btnClick()
{
    if (Database *d = db()) {
        UserGroups(*d, session().Company_ID).add(QStringLiteral("Νέα ομάδα"));
        reload();
    }
}

void TUsersGroups_form::Delete_btnClick()
{
    Database *d = db();
    const int row = m_grid->focusedRow();
    if (!d || row < 0 || !ask(QStringLiteral("Είστε σίγουρος για τη διαγραφή της ομάδας ;")))
        return;
    // A database error here is taken to mean that users still belong to the group, and is told to
    // the user in those words. The list is reloaded in both cases.
    try {
        UserGroups(*d, session().Company_ID).remove(m_model->value(row, 0).toLongLong());
    } catch (const DbError &) {
        tell(QStringLiteral("Η ομάδα χρησιμοποιείται από χρήστες και δεν μπορεί να διαγραφεί."), QStringLiteral("Error"));
    }
    reload();
}

// Edits are stored by the cellEdited handler, so there is no pending batch to write here. This
// only moves the focus to the grid's view.
void TUsersGroups_form::Store_btnClick() { m_grid->view()->setFocus(); }

// ---- rights catalogue -----------------------------------------------------------------

TSecurity_Rights_form::TSecurity_Rights_form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("Security_Rights_form"));
    setWindowTitle(QStringLiteral("Δικαιώματα Χρηστών"));
    auto *lay = new QVBoxLayout(this);
    m_grid = new DataGrid(this);
    lay->addWidget(m_grid);
    auto *row = new ButtonBar(this);
    auto *n = row->addNew("New_btn");
    auto *d = row->addDelete("Delete_btn");
    auto *s = row->addStore("Store_btn");
    lay->addLayout(row);
    connect(n, &QPushButton::clicked, this, &TSecurity_Rights_form::New_btnClick);
    connect(d, &QPushButton::clicked, this, &TSecurity_Rights_form::Delete_btnClick);
    connect(s, &QPushButton::clicked, this, &TSecurity_Rights_form::Store_btnClick);
    reload();
}

TSecurity_Rights_form::~TSecurity_Rights_form() = default;

// Reads the catalogue and swaps the model. It differs from the groups in that a rename can be
// refused with a code, and then the grid has to go back to the stored title.
void TSecurity_Rights_form::reload()
{
    Database *d = db();
    ResultSet rows;
    if (d)
        rows = RightsCatalogue(*d, session().User_ID).list();
    GridTableModel *old = m_model;
    m_model = tableModel(this, {col("Security_Right_id", QStringLiteral("Α.Α"), ColumnType::Integer), col("Security_Right_title", QStringLiteral("Τίτλος"))}, rows);
    m_model->setColumnLocked(0, true);
    m_model->setEditingEnabled(true);
    connect(m_model, &GridDataModel::cellEdited, this, [this](int row, const QString &, const QVariant &value) {
        Database *db2 = db();
        if (!db2)
            return;
        const int rc = RightsCatalogue(*db2, session().User_ID).rename(m_model->value(row, 0).toLongLong(), value.toString());
        if (rc != RightsCatalogue::Stored) {
            tell(RightsCatalogue::message(rc), QStringLiteral("Error"));
            // Queued on purpose: reload deletes the model whose cellEdited signal is being handled
            // at this moment. A direct call would destroy it while its own code is still running;
            // queued, it runs once control is back in the event loop.
            QMetaObject::invokeMethod(this, &TSecurity_Rights_form::reload, Qt::QueuedConnection); // back to what is stored
        }
    });
    m_grid->setModel(m_model);
    delete old;
}

// The catalogue creates the entry itself, without a title from here, and the user then renames it
// in the grid. After a refusal the message is shown and the list is read again all the same.
void TSecurity_Rights_form::New_btnClick()
{
    if (Database *d = db()) {
        const int rc = RightsCatalogue(*d, session().User_ID).add();
        if (rc != RightsCatalogue::Stored)
            tell(RightsCatalogue::message(rc), QStringLiteral("Error"));
        reload();
    }
}

void TSecurity_Rights_form::Delete_btnClick()
{
    Database *d = db();
    const int row = m_grid->focusedRow();
    // The tests run from left to right, so the question appears only when there is a database and
    // a focused row.
    if (!d || row < 0 || !ask(QStringLiteral("Είστε σίγουρος για τη διαγραφή του δικαιώματος ;")))
        return;
    // The grants of the item go with it.
    const int rc = RightsCatalogue(*d, session().User_ID).remove(m_model->value(row, 0).toLongLong());
    if (rc != RightsCatalogue::Stored)
        tell(RightsCatalogue::message(rc), QStringLiteral("Error"));
    reload();
}

// As with the groups, titles are written when a cell is edited, so this only moves the focus.
void TSecurity_Rights_form::Store_btnClick() { m_grid->view()->setFocus(); }

// ---- action log -----------------------------------------------------------------------

Tuserslogs_form::Tuserslogs_form(QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("userslogs_form"));
    setWindowTitle(LogsModel::caption());
    auto *lay = new QVBoxLayout(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("LogsGrid"));
    lay->addWidget(m_grid);
    lay->addLayout(new ButtonBar(this));
    // The log model is created once and has no refresh here. It keeps to the session's company and
    // belongs to the form; without a database the grid simply has no model.
    if (Database *d = db()) {
        m_model = new LogsModel(*d, session().Company_ID, this);
        m_grid->setModel(m_model);
    }
    // One whole row at a time can be selected.
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
}

Tuserslogs_form::~Tuserslogs_form() = default;

KOVIRA_REGISTER_FORM(TUsersShow_form);
KOVIRA_REGISTER_FORM(TUsersManage_form);
KOVIRA_REGISTER_FORM(TUsersGroups_form);
KOVIRA_REGISTER_FORM(TSecurity_Rights_form);
KOVIRA_REGISTER_FORM(Tuserslogs_form);

} // namespace kovira
