/*
 * Builds and runs the editing window for one insurer: its main fields, its logo and agreement
 * file, and its child lists on further tabs. The InsurersCard holds the record, its state and the
 * list models, while the form passes typed values to it and redraws from it. Typing goes through
 * edited() to the card and then showState(); loading, storing and cancelling change the card first
 * and then call showCard(), which refills the boxes and ends in showState(). While the boxes are
 * being filled, m_filling keeps those changes from going back as user edits. Steps that would drop
 * unstored changes first ask mayLeave().
 */
#include "optics/ui/InsurersForm.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/RightsWidgets.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "database/DbError.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace kovira {

using optics::InsurerList;
using optics::InsurersCard;
namespace InsurerText = optics::InsurerText;

namespace {
// Decodes the literal as UTF-8, which the Greek captions need; a Latin-1 conversion would garble
// them.
QString u8(const char *t) { return QString::fromUtf8(t); }

// The card's text fields in the order of the tab "Γενικά".
const QList<std::pair<const char *, const char *>> &cardFields()
{
    // Built once, on the first call. build() walks this list to create the rows, so its order is
    // the order on screen, except that the provider code is placed earlier and the password row is
    // slipped in after Insurance_username.
    static const QList<std::pair<const char *, const char *>> f{
        {"Insurance_ProviderCode", "Κωδικός Παρόχου :"},       {"Insurance_Title", "Τίτλος :"},
        {"Insurance_Website", "Ιστοσελίδα :"},                 {"Insurance_ApprovalWebsite", "Ιστοσελίδα Έγκρισης :"},
        {"Insurance_ApprovalFax1", "Fax Έγκρισης 1 :"},        {"Insurance_ApprovalFax2", "Fax Έγκρισης 2 :"},
        {"Insurance_TollFreeNumber", "Αριθμός χωρίς Χρέωση :"}, {"Insurance_username", "Ον. Χρήστη :"},
        {"Insurance_BillingAddress", "Διεύθυνση :"}};
    return f;
}
} // namespace

// Dereferences the current session, so a session has to exist before the form is created this way.
Tinsurances_edit_form::Tinsurances_edit_form(QWidget *parent) : Tinsurances_edit_form(DataModule::instance()->Varnholt(), *Session::current(), parent) {}

// The card is made before build() because build() hands the card's list models to the grids. The
// rights are loaded after build(), when there are tabs to show or hide.
Tinsurances_edit_form::Tinsurances_edit_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_card(std::make_unique<InsurersCard>(db, session))
{
    setObjectName(QStringLiteral("insurances_edit_form"));
    setWindowTitle(u8(" Διαχείριση Ασφαλειών"));
    // The dialogs are kept as replaceable callbacks. They are set before build(), which already
    // calls services.tell if the customer groups can't be read.
    services.tell = [this](const QString &t) { messageDialog(this, t); };
    services.ask = [this](const QString &t) { return confirmDialog(this, t); };
    services.checkFailed = [](const QString &big, const QString &small) {
        ShowMessageBox(InsurerText::CheckCaption, big, small, false, false, true, QStringLiteral("Error"));
    };
    services.pickInsurer = [this](const QString &text) { return MainLookups(m_db, m_session).InsurancesDialog(text); };
    services.chooseFile = [this](const QString &start) {
        return QFileDialog::getOpenFileName(this, u8("Αρχείο Συμφωνίας"), start);
    };
    m_card->setProductChooser([this](const QString &text) { return qint64(MainLookups(m_db, m_session).ProductsDialog(text)); });
    build();
    // A database error here is reported and the window still opens; the tabs then follow whatever
    // pageVisible() answers.
    try {
        m_card->loadRights();
    } catch (const DbError &e) {
        services.tell(e.message());
    }
    for (int page = 0; page < m_pages->count(); ++page)
        m_pages->setTabVisible(page, m_card->pageVisible(page));
    connect(m_card.get(), &InsurersCard::refused, this, [this](const QString &m) { services.tell(m); });
    showCard();
    move(0, 0);
}

Tinsurances_edit_form::~Tinsurances_edit_form() = default;

// Creates the widgets and their connections. Tabs are added in a fixed order, Γενικά at 0, Επαφές
// at 1, Πολιτικές at 2 and so on, and pageVisible() is asked by that index, so inserting or moving
// a tab changes which right applies to it.
void Tinsurances_edit_form::build()
{
    auto *root = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    root->addWidget(bar);
    auto action = [bar](const char *name, const char *text) {
        QAction *a = bar->addAction(u8(text));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    m_addNewBar = action("add_new_bar", "Νέα Καταχώρηση");
    m_deleteBar = action("delete_btn_bar", "Διαγραφή");
    m_refreshBar = action("refresh_bar", "Ανανέωση");
    m_storeBar = action("store_btn_bar", "Αποθήκευση");
    bar->addSeparator();
    m_logoBar = action("photo_bar", "Φωτογραφία");
    m_agreementBar = action("agreement_bar", "Αρχείο Συμφωνίας");
    bar->addSeparator();
    bar->addWidget(new QLabel(u8("Αναζήτηση:"), bar));
    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("Search_txt"));
    m_search->setMaximumWidth(220);
    bar->addWidget(m_search);
    QAction *closeBar = action("close_bar", "Κλείσιμο");

    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("header_lbl"));
    QFont big = m_header->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 3);
    m_header->setFont(big);
    root->addWidget(m_header);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("cxPageControl1"));
    root->addWidget(m_pages, 1);

    // Γενικά
    auto *general = new QWidget(m_pages);
    auto *gh = new QHBoxLayout(general);
    auto *box = new QGroupBox(u8(" Στοιχεία Ασφάλειας"), general);
    auto *grid = new QGridLayout(box);
    gh->addWidget(box, 1);
    int row = 0;
    auto *id = new QLineEdit(box);
    id->setObjectName(QStringLiteral("Insurance_id"));
    id->setReadOnly(true);
    m_codeLbl = new QLabel(u8("Κωδικός :"), box);
    grid->addWidget(m_codeLbl, row, 0);
    grid->addWidget(id, row++, 1);
    // The id box joins m_edits so that showCard() fills it. It isn't an editable field, so
    // edited() and showState() skip it by name.
    m_edits << std::pair{QStringLiteral("Insurance_id"), id};
    // Each call takes the next grid row through the shared row counter. The field name doubles as
    // the object name, which add_newClick() uses to find the provider code box. The label is
    // returned for callers that need to restyle it. textEdited fires on typing but not on
    // setText(), so filling the box from the card doesn't count as an edit.
    auto addEdit = [&](const char *field, const char *caption) {
        auto *e = new QLineEdit(box);
        e->setObjectName(QLatin1String(field));
        e->setProperty("dataField", QLatin1String(field));
        auto *l = new QLabel(u8(caption), box);
        grid->addWidget(l, row, 0);
        grid->addWidget(e, row++, 1);
        m_edits << std::pair{QLatin1String(field), e};
        connect(e, &QLineEdit::textEdited, this, &Tinsurances_edit_form::edited);
        return l;
    };
    addEdit("Insurance_ProviderCode", "Κωδικός Παρόχου :");
    m_group = new QComboBox(box);
    m_group->setObjectName(QStringLiteral("Insurance_CustomerGroup_id"));
    // Index 0 is the blank entry with no value, meaning no group; showCard() falls back to it.
    m_group->addItem(QString(), QVariant());
    try {
        for (const auto &[gid, title] : lists::customerGroups(m_db, m_session.Company_ID))
            m_group->addItem(title, gid);
    } catch (const DbError &e) {
        services.tell(e.message());
    }
    grid->addWidget(new QLabel(u8("Γκρουπ Πελατών :"), box), row, 0);
    grid->addWidget(m_group, row++, 1);
    // Connected after the items are added. Adding the first item changes the current index, which
    // would otherwise call edited() while the window is half built. Unlike textEdited, this signal
    // also fires on changes made by code, which is why edited() checks m_filling.
    connect(m_group, &QComboBox::currentIndexChanged, this, &Tinsurances_edit_form::edited);
    for (const auto &[field, caption] : cardFields()) {
        // Already added above the group box, so it must not get a second row.
        if (qstrcmp(field, "Insurance_ProviderCode") == 0)
            continue;
        QLabel *l = addEdit(field, caption);
        if (qstrcmp(field, "Insurance_Title") == 0)
            m_titleLbl = l;
        if (qstrcmp(field, "Insurance_username") == 0) {
            // The password: typed only, never read back into the box.
            m_password = new QLineEdit(box);
            m_password->setObjectName(QStringLiteral("Insurance_password"));
            m_password->setEchoMode(QLineEdit::Password);
            m_showPassword = new QPushButton(u8("Προβολή"), box);
            m_showPassword->setObjectName(QStringLiteral("showPassword_btn"));
            m_clearPassword = new QPushButton(u8("Διαγραφή Κωδικού"), box);
            m_clearPassword->setObjectName(QStringLiteral("clearPassword_btn"));
            auto *pw = new QHBoxLayout;
            pw->addWidget(m_password, 1);
            pw->addWidget(m_showPassword);
            pw->addWidget(m_clearPassword);
            grid->addWidget(new QLabel(u8("Κωδ. Χρήστη :"), box), row, 0);
            grid->addLayout(pw, row++, 1);
            m_passwordState = new QLabel(box);
            m_passwordState->setObjectName(QStringLiteral("passwordState_lbl"));
            m_passwordState->setWordWrap(true);
            grid->addWidget(m_passwordState, row++, 1);
            // The password isn't in m_edits, so it reaches the card here and not through edited().
            // This ends in showState() because showCard() would empty the box while the user is
            // typing.
            connect(m_password, &QLineEdit::textEdited, this, [this](const QString &t) {
                if (!m_filling)
                    m_card->setTypedPassword(t);
                showState();
            });
            // Clearing the box by code doesn't emit textEdited, so the card has to be told
            // separately.
            connect(m_clearPassword, &QPushButton::clicked, this, [this] {
                m_password->clear();
                m_card->clearPassword();
                showCard();
            });
            // Either the password or the reason it can't be shown comes back, and one message
            // shows whichever it is.
            connect(m_showPassword, &QPushButton::clicked, this, [this] {
                QString problem;
                const std::optional<QString> p = m_card->revealPassword(&problem);
                services.tell(p ? u8("Κωδ. Χρήστη: ") + *p : problem);
            });
        }
    }
    // Works like the password: kept out of m_edits, sent to the card as typed and cleared through
    // its own button, but with no button to show it.
    m_supervisor = new QLineEdit(box);
    m_supervisor->setObjectName(QStringLiteral("Insurance_SupervisorCode"));
    m_supervisor->setEchoMode(QLineEdit::Password);
    m_clearSupervisor = new QPushButton(u8("Διαγραφή Κωδικού Εποπτείας"), box);
    m_clearSupervisor->setObjectName(QStringLiteral("clearSupervisor_btn"));
    auto *sv = new QHBoxLayout;
    sv->addWidget(m_supervisor, 1);
    sv->addWidget(m_clearSupervisor);
    grid->addWidget(new QLabel(u8("Κωδικός Εποπτείας :"), box), row, 0);
    grid->addLayout(sv, row++, 1);
    connect(m_supervisor, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!m_filling)
            m_card->setTypedSupervisorCode(t);
        showState();
    });
    connect(m_clearSupervisor, &QPushButton::clicked, this, [this] {
        m_supervisor->clear();
        m_card->clearSupervisorCode();
        showCard();
    });
    // By now row is one past the last used row, so the spare height goes below the fields and they
    // stay together at the top.
    grid->setRowStretch(row, 1);
    m_logo = new QLabel(general);
    m_logo->setObjectName(QStringLiteral("Insurance_Logo"));
    m_logo->setFixedSize(220, 160);
    m_logo->setFrameShape(QFrame::Box);
    m_logo->setAlignment(Qt::AlignCenter);
    // A QLabel has no click signal, so eventFilter() turns the mouse release into logoClick().
    m_logo->installEventFilter(this);
    gh->addWidget(m_logo, 0, Qt::AlignTop);
    m_pages->addTab(general, u8("Γενικά"));

    listPage(InsurerList::Contacts, u8("Επαφές"));
    // Πολιτικές: the policies above, the focused policy's classes below.
    {
        auto *page = new QWidget(m_pages);
        auto *v = new QVBoxLayout(page);
        for (InsurerList l : {InsurerList::Policies, InsurerList::Classes}) {
            auto *g = new QGroupBox(l == InsurerList::Policies ? u8(" Πολιτικές ") : u8(" Κλάσεις Πολιτικών"), page);
            auto *gv = new QVBoxLayout(g);
            listControls(g, gv, l, l == InsurerList::Policies ? QStringLiteral("Policies") : QStringLiteral("Classes"));
            v->addWidget(g, 1);
        }
        // The classes shown belong to the focused policy, so the card is told first and
        // showState() then decides again whether the classes can be used.
        connect(m_grids.value(int(InsurerList::Policies)), &DataGrid::focusedRowChanged, this, [this](int r) {
            m_card->focusPolicy(r);
            showState();
        });
        m_pages->addTab(page, u8("Πολιτικές"));
    }
    listPage(InsurerList::Subs, u8("Υπο-Εταιρείες"));
    listPage(InsurerList::Contracts, u8("Συμβόλαια"));
    // Created without a parent; listControls() gives it one when it places it beside the list's
    // buttons.
    auto *import = new QPushButton(u8("Εισαγωγή Καταστημάτων"));
    import->setObjectName(QStringLiteral("ImportShops_btn"));
    connect(import, &QPushButton::clicked, this, &Tinsurances_edit_form::importShopsClick);
    listPage(InsurerList::BranchCodes, u8("Κωδικοί Καταστημάτων"), import);
    listPage(InsurerList::Dispatched, u8("Απεσταλμένα Αρχεία"));

    auto *buttons = new ButtonBar(this);
    m_addNew = buttons->add(QStringLiteral("add_new"), u8("Νέα Καταχώρηση"));
    m_delete = buttons->add(QStringLiteral("delete_btn"), u8("Διαγραφή"));
    m_refresh = buttons->add(QStringLiteral("refresh_btn"), u8("Ανανέωση"));
    m_store = buttons->add(QStringLiteral("store_btn"), u8("Αποθήκευση"));
    root->addLayout(buttons);
    connect(m_addNew, &QPushButton::clicked, this, &Tinsurances_edit_form::add_newClick);
    connect(m_delete, &QPushButton::clicked, this, &Tinsurances_edit_form::delete_btnClick);
    connect(m_refresh, &QPushButton::clicked, this, &Tinsurances_edit_form::refresh_btnClick);
    connect(m_store, &QPushButton::clicked, this, &Tinsurances_edit_form::store_btnClick);
    // The toolbar actions click the matching buttons instead of calling the slots, and click()
    // does nothing on a disabled button, so both routes obey the same enabled state.
    connect(m_addNewBar, &QAction::triggered, m_addNew, &QPushButton::click);
    connect(m_deleteBar, &QAction::triggered, m_delete, &QPushButton::click);
    connect(m_refreshBar, &QAction::triggered, m_refresh, &QPushButton::click);
    connect(m_storeBar, &QAction::triggered, m_store, &QPushButton::click);
    connect(m_logoBar, &QAction::triggered, this, &Tinsurances_edit_form::logoClick);
    connect(m_agreementBar, &QAction::triggered, this, &Tinsurances_edit_form::agreementClick);
    connect(closeBar, &QAction::triggered, this, &QWidget::close);
    connect(m_search, &QLineEdit::returnPressed, this, &Tinsurances_edit_form::searchEntered);
    // The filter gives the search box its clear and restore behaviour; on the boxes below it
    // passes key presses on to cardKey().
    m_search->installEventFilter(this);
    for (const auto &[field, e] : std::as_const(m_edits))
        e->installEventFilter(this);
    m_group->installEventFilter(this);
}

QWidget *Tinsurances_edit_form::listPage(InsurerList l, const QString &caption, QWidget *extra)
{
    auto *page = new QWidget(m_pages);
    // The tag prefixes the object names and holds the list's numeric value, so renumbering
    // InsurerList renames these widgets.
    listControls(page, new QVBoxLayout(page), l, QStringLiteral("list%1_").arg(int(l)), extra);
    m_pages->addTab(page, caption);
    return page;
}

// A list's navigator (Insert, Delete, Post) over its grid. Every delete is the list's
// routine: asked, then its procedure (the grid's own delete key does nothing).
void Tinsurances_edit_form::listControls(QWidget *box, QVBoxLayout *layout, InsurerList l, const QString &tag, QWidget *extra)
{
    auto *nav = new QHBoxLayout;
    auto *ins = new QPushButton(u8("Εισαγωγή"), box);
    auto *del = new QPushButton(u8("Διαγραφή"), box);
    auto *post = new QPushButton(u8("Καταχώρηση"), box);
    ins->setObjectName(tag + QStringLiteral("Insert_btn"));
    del->setObjectName(tag + QStringLiteral("Delete_btn"));
    post->setObjectName(tag + QStringLiteral("Post_btn"));
    nav->addWidget(ins);
    nav->addWidget(del);
    nav->addWidget(post);
    // The extra button is reparented to this box, so it is enabled, disabled and deleted together
    // with the list.
    if (extra) {
        extra->setParent(box);
        nav->addWidget(extra);
    }
    nav->addStretch();
    layout->addLayout(nav);
    auto *dg = new DataGrid(box);
    // Avoids a doubled underscore: the tag "list3_" gives "list3_grid", while "Policies" gives
    // "Policies_grid".
    dg->setObjectName(tag + (tag.endsWith(u'_') ? QStringLiteral("grid") : QStringLiteral("_grid")));
    // The grid works directly on the card's model, so list rows don't pass through edited().
    // showState() learns of them from hasPendingRows().
    dg->setModel(m_card->list(l));
    dg->setEditing(true);
    layout->addWidget(dg, 1);
    m_grids.insert(int(l), dg);
    m_listBoxes.insert(int(l), box);
    connect(ins, &QPushButton::clicked, this, [this, l, dg] {
        // A negative result means no row was added, and the focus stays where it is.
        const int r = m_card->addRow(l);
        if (r >= 0)
            dg->setFocusedRow(r);
    });
    connect(del, &QPushButton::clicked, this, [this, l, dg] {
        const int r = dg->focusedRow();
        // With no focused row the question isn't asked at all.
        if (r < 0 || !services.ask(optics::childDeleteQuestion(l)))
            return;
        const int rv = m_card->deleteRow(l, r);
        // The routine's result code is turned into a text per list; an empty text means there is
        // nothing to report.
        if (const QString m = optics::childDeleteMessage(l, rv); !m.isEmpty())
            services.tell(m);
        showState();
    });
    // There is no store per list: this runs the store of the whole card, with its enabled check
    // and messages.
    connect(post, &QPushButton::clicked, this, &Tinsurances_edit_form::store_btnClick);
}

// Works out every enabled state and caption from the card again and keeps nothing of its own, so
// it can be called after any change. It leaves the contents of the edit boxes alone, unlike
// showCard().
void Tinsurances_edit_form::showState()
{
    const InsurersCard::Actions a = m_card->actions();
    m_addNew->setEnabled(a.add);
    m_addNewBar->setEnabled(a.add);
    m_delete->setEnabled(a.remove);
    m_deleteBar->setEnabled(a.remove);
    m_refresh->setEnabled(a.refresh);
    m_refreshBar->setEnabled(a.refresh);
    const bool pending = m_card->hasPendingRows();
    // List rows can wait to be stored while the card itself has nothing to store. With a.store
    // false but rows pending, the button is still enabled if the user has the store right and the
    // session isn't offline.
    m_store->setEnabled(a.store || (pending && m_card->rights().Security_Store && !m_session.Offline));
    m_storeBar->setEnabled(m_store->isEnabled());
    const InsurersCard::State st = m_card->state();
    const bool changing = st == InsurersCard::State::Editing || st == InsurersCard::State::New;
    // One button has two roles: it cancels while a record is being edited or added and deletes
    // otherwise. delete_btnClick() branches on the same two states, so keep them in step.
    m_delete->setText(changing ? u8("Ακύρωση") : u8("Διαγραφή"));
    m_delete->setToolTip(st == InsurersCard::State::New       ? u8("Ακύρωση νέας ασφάλειας")
                         : st == InsurersCard::State::Editing ? u8("Ακύρωση αλλαγών ασφάλειας")
                                                               : u8("Διαγραφή επιλεγμένης ασφάλειας"));
    const bool loaded = st != InsurersCard::State::Empty;
    m_logoBar->setEnabled(loaded);
    // Narrower than the logo: a new insurer can get a logo, but no agreement file until it leaves
    // the New state.
    m_agreementBar->setEnabled(st == InsurersCard::State::Browsing || st == InsurersCard::State::Editing);
    // The classes need both a usable policy and enabled child pages; the other lists need just the
    // latter.
    for (auto it = m_listBoxes.constBegin(); it != m_listBoxes.constEnd(); ++it)
        it.value()->setEnabled(it.key() == int(InsurerList::Classes) ? m_card->classesEnabled() && m_card->childPagesEnabled()
                                                                      : m_card->childPagesEnabled());
    // Starts at 1 so that the Γενικά tab stays reachable whatever the card's state.
    for (int page = 1; page < m_pages->count(); ++page)
        m_pages->setTabEnabled(page, m_card->childPagesEnabled());
    for (QWidget *w : std::initializer_list<QWidget *>{m_group, m_password, m_supervisor, m_clearPassword, m_clearSupervisor})
        w->setEnabled(loaded);
    for (const auto &[field, e] : std::as_const(m_edits))
        if (field != QLatin1String("Insurance_id"))
            e->setEnabled(loaded);
    m_showPassword->setEnabled(m_card->hasStoredPassword() && m_card->mayShowPassword() && st != InsurersCard::State::New);
    QString pw;
    if (m_card->hasStoredPassword())
        pw = u8("Έχει αποθηκευτεί κωδικός χρήστη· αφήστε το πεδίο κενό για να τον κρατήσετε.");
    if (m_card->hasStoredSupervisorCode())
        pw += (pw.isEmpty() ? QString() : u8(" ")) + u8("Έχει οριστεί κωδικός εποπτείας.");
    m_passwordState->setText(pw);
    // The code and title captions turn bold for a new insurer and go back to normal in the other
    // states.
    for (QLabel *l : {m_codeLbl, m_titleLbl}) {
        QFont f = l->font();
        f.setBold(st == InsurersCard::State::New);
        l->setFont(f);
    }
}

// Refills every box from the card. Both secret boxes are emptied each time, so call showState()
// instead where typed text has to stay.
void Tinsurances_edit_form::showCard()
{
    // Must be set before the group box is touched, since setting its index emits the signal that
    // leads to edited(), which would write half-filled boxes back to the card.
    m_filling = true;
    const InsurersCard::State st = m_card->state();
    for (const auto &[field, e] : std::as_const(m_edits)) {
        // A new record shows the id it is expected to get, a loaded one its own id, and an id of 0
        // or less leaves the box blank.
        if (field == QLatin1String("Insurance_id"))
            e->setText(st == InsurersCard::State::New ? QString::number(m_card->predictedId())
                                                      : (m_card->id() > 0 ? QString::number(m_card->id()) : QString()));
        else
            e->setText(m_card->field(field).toString());
    }
    const QVariant g = m_card->field(QStringLiteral("Insurance_CustomerGroup_id"));
    // A null group selects the blank entry. An id missing from the list makes findData() return
    // -1, which the next line also turns into 0. With groups 4 and 7 listed, 7 gives index 2 and 9
    // gives index 0.
    const int gi = g.isNull() ? 0 : m_group->findData(g.toLongLong());
    m_group->setCurrentIndex(gi < 0 ? 0 : gi);
    m_password->clear();
    m_supervisor->clear();
    QPixmap logo;
    // Fails for empty bytes as well as for unreadable ones, so both cases show the placeholder
    // text, or nothing when no insurer is loaded.
    if (!logo.loadFromData(m_card->field(QStringLiteral("Insurance_Logo")).toByteArray()))
        m_logo->setText(st == InsurersCard::State::Empty ? QString() : u8("(λογότυπο)"));
    else
        m_logo->setPixmap(logo.scaled(m_logo->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_header->setText(m_card->header());
    // Lowered before showState(), once the last box is filled; from here on changes count as the
    // user's again.
    m_filling = false;
    showState();
}

// Sends all the boxes and the group to the card on each change, not just the one that was touched.
// The two secrets have their own handlers.
void Tinsurances_edit_form::edited()
{
    if (m_filling)
        return;
    for (const auto &[field, e] : std::as_const(m_edits))
        if (field != QLatin1String("Insurance_id"))
            m_card->setField(field, e->text());
    m_card->setField(QStringLiteral("Insurance_CustomerGroup_id"), m_group->currentData());
    showState();
}

// True means the caller may go on: either nothing is unstored or the user agreed. It discards
// nothing itself; that is left to the caller's next step.
bool Tinsurances_edit_form::mayLeave()
{
    return !m_card->hasUnstoredChanges() || services.ask(InsurerText::Unsaved);
}

// Returns false if the user stays, the load fails or the database reports an error. After any load
// attempt the card is redrawn, so the boxes match what the card now holds.
bool Tinsurances_edit_form::openInsurer(qint64 id)
{
    if (!mayLeave())
        return false;
    bool ok = false;
    try {
        ok = m_card->load(id);
    } catch (const DbError &e) {
        services.tell(e.message());
    }
    showCard();
    return ok;
}

void Tinsurances_edit_form::searchEntered()
{
    QString text = m_search->text();
    // With this setting on, "12.5" is searched as "12,5".
    if (m_session.Dot2Comma == 1)
        text.replace(u'.', u',');
    // Remembered because eventFilter() empties the box when it gets the focus; a click then brings
    // this text back.
    m_search->setProperty("lastSearch", text);
    const int id = services.pickInsurer ? services.pickInsurer(text) : 0;
    // The first tab is selected only if the insurer really opened; a cancelled lookup or a refusal
    // to leave keeps the current tab.
    if (id > 0 && openInsurer(id))
        m_pages->setCurrentIndex(0);
}

void Tinsurances_edit_form::add_newClick()
{
    if (!m_card->actions().add || !mayLeave())
        return;
    try {
        m_card->beginNew();
    } catch (const DbError &e) {
        services.tell(e.message());
    }
    m_pages->setCurrentIndex(0);
    showCard();
    // Found by the object name that build() took from the field name.
    if (auto *e = findChild<QLineEdit *>(QStringLiteral("Insurance_ProviderCode")))
        e->setFocus();
}

void Tinsurances_edit_form::store_btnClick()
{
    // The lists' post buttons also call this slot and aren't tied to the store button's state, so
    // the check is needed here.
    if (!m_store->isEnabled())
        return;
    try {
        const optics::InsurerMessage m = m_card->store();
        // These three codes are failed input checks and get the message box with separate headline
        // and detail. Other failures are shown as one text, with the detail on a second line if
        // there is one. Success shows no message.
        if (m.code == optics::InsurerNoTitle || m.code == optics::InsurerNoGroup || m.code == optics::InsurerDuplicateTitle)
            services.checkFailed(m.big, m.small);
        else if (!m.ok())
            services.tell(m.small.isEmpty() ? m.big : m.big + u8("\n") + m.small);
    } catch (const DbError &e) {
        services.tell(e.message());
    }
    showCard();
}

void Tinsurances_edit_form::delete_btnClick()
{
    const InsurersCard::State st = m_card->state();
    // While the button reads Ακύρωση it cancels the edit, without a question, and must return
    // before the delete below.
    if (st == InsurersCard::State::Editing || st == InsurersCard::State::New) {
        m_card->cancel();
        showCard();
        return;
    }
    // The question comes last, so the user isn't asked about a delete that the state or the rights
    // rule out.
    if (st != InsurersCard::State::Browsing || !m_card->actions().remove || !services.ask(InsurerText::ConfirmDelete))
        return;
    try {
        const int rv = m_card->deleteInsurer();
        // 1 means deleted and 0 means the insurer is still in use; other results show no message
        // here.
        if (rv == 1)
            services.tell(InsurerText::Deleted);
        else if (rv == 0)
            services.tell(InsurerText::InUse);
    } catch (const DbError &e) {
        services.tell(e.message());
    }
    showCard();
}

void Tinsurances_edit_form::refresh_btnClick()
{
    if (!mayLeave())
        return;
    try {
        m_card->refresh();
    } catch (const DbError &e) {
        services.tell(e.message());
    }
    showCard();
}

void Tinsurances_edit_form::importShopsClick()
{
    try {
        m_card->importShops();
    } catch (const DbError &e) {
        services.tell(e.message());
    }
    // Calls showState() and not showCard(), so a password typed but not yet stored stays in its
    // box.
    showState();
}

void Tinsurances_edit_form::logoClick()
{
    if (m_card->state() == InsurersCard::State::Empty)
        return;
    const QString path = QFileDialog::getOpenFileName(this, u8("Φωτογραφία"), QString(), u8("Εικόνες (*.png *.jpg *.jpeg *.bmp *.gif)"));
    if (path.isEmpty())
        return;
    if (const QString problem = m_card->setLogoFile(path); !problem.isEmpty())
        services.tell(problem);
    showCard();
    // Has to follow showCard(): until that has lowered m_filling, edited() would return without
    // doing anything.
    edited();
}

void Tinsurances_edit_form::agreementClick()
{
    const InsurersCard::State st = m_card->state();
    if (st != InsurersCard::State::Browsing && st != InsurersCard::State::Editing)
        return;
    const QString stored = m_card->field(QStringLiteral("Insurance_AgreementFilePath")).toString();
    // With no path stored yet, the save dialog just supplies a name to record; no file is created
    // or opened here.
    if (stored.isEmpty()) {
        const QString named = QFileDialog::getSaveFileName(this, u8("Αρχείο Συμφωνίας"));
        if (!named.isEmpty())
            m_card->setField(QStringLiteral("Insurance_AgreementFilePath"), named);
        showState();
        return;
    }
    // A missing callback counts as a cancelled dialog.
    const QString chosen = services.chooseFile ? services.chooseFile(stored) : QString();
    if (chosen.isEmpty())
        return;
    // Checked before the field is set, so a rejected file leaves the stored path as it was.
    if (const QString problem = InsurersCard::agreementProblem(chosen); !problem.isEmpty()) {
        services.tell(problem);
        return;
    }
    m_card->setField(QStringLiteral("Insurance_AgreementFilePath"), chosen);
    if (const QString problem = m_card->openAgreement(); !problem.isEmpty())
        services.tell(problem);
    showState();
}

void Tinsurances_edit_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    // Page rights after the frame's, with "Συμβόλαια" hidden unless a row shows it.
    for (int page = 0; page < m_pages->count(); ++page)
        m_pages->setTabVisible(page, m_card->pageVisible(page));
    // The search box is the timer's context, so the call is dropped if the window is destroyed
    // within that second.
    QTimer::singleShot(1000, m_search, [this] { m_search->setFocus(); });
}

void Tinsurances_edit_form::closeEvent(QCloseEvent *event)
{
    // With m_closing set the question is skipped. Ignoring the event keeps the window open with
    // its changes.
    if (!m_closing && !mayLeave()) {
        event->ignore();
        return;
    }
    ModuleForm::closeEvent(event);
}

// Returning true swallows the event. The two search box cases don't return, so the box still
// handles the focus and the click itself.
bool Tinsurances_edit_form::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_logo && event->type() == QEvent::MouseButtonRelease) {
        logoClick();
        return true;
    }
    if (watched == m_search && event->type() == QEvent::FocusIn) {
        m_search->clear();
    }
    // A click into the unfocused box first brings FocusIn, which empties it; the release then
    // finds it empty and puts the last search back, cursor at the end. If text has been typed
    // since, it is left alone.
    if (watched == m_search && event->type() == QEvent::MouseButtonRelease && m_search->text().isEmpty()) {
        m_search->setText(m_search->property("lastSearch").toString());
        m_search->end(false);
    }
    if (event->type() == QEvent::KeyPress && watched == m_logo && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        m_card->clearLogo();
        showCard();
        return true;
    }
    // Tried after the cases above; true means the key was used up and must not reach the box as
    // well.
    if (cardKey(watched, event, m_search))
        return true;
    return ModuleForm::eventFilter(watched, event);
}

KOVIRA_REGISTER_FORM(Tinsurances_edit_form);

} // namespace kovira
