/*
 * Shows and edits one company on tabbed pages, with the CompanyCardModel in m_card holding the
 * values and the widgets mirroring them. An edit is passed to the card at once under its column
 * name, and showCard copies the card back into the widgets after a company is opened, started,
 * stored, refreshed or deleted. m_filling is true while showCard writes, so that the signals this
 * causes are not taken for typing. The three detail grids show lists taken from the card, bound
 * again by bindGrids. updateButtons then works out what can be used from the card's state, the
 * user's rights and the offline flag.
 */
#include "reference/ui/TCompanies_edit_form.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/model/lists/CompanyLists.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/widgets/DateBox.h"
#include "database/Database.h"
#include "core/types/Money.h"
#include "reference/model/ReferenceLookups.h"
#include "reference/ui/ReferenceListForm.h"
#include "reference/ui/catalog/CatalogForms.h"
#include "reference/ui/links/LookupDelegate.h"
#include "core/model/util/Numbers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira {

using namespace reference;

namespace {

const QString Caption = QStringLiteral(" Διαχείριση Εταιριών");
// These column names are also the object names of their widgets and the keys passed to the card,
// so the same constant has to be used in all of those places.
const QString LockDate = QStringLiteral("company_Up2ChangeDate");
const QString BonusPercentage = QStringLiteral("company_BonusPercentage");
const QString RewardWay = QStringLiteral("company_BonusLevelsUsePercentageOrValue");
const QString Info = QStringLiteral("company_info");
// The date editor's lowest date stands for "no date".
const QDate NoDate = emptyBoxDate();

// One line editor of a page. The column is read as Latin-1 and names both the card field and the
// widget; the label is read as UTF-8 and shown beside it.
struct Field {
    const char *column;
    const char *label;
};

// The array order is the order on screen. The constructor later inserts the tax office at a fixed
// row, so a field added among the first three would shift it.
const Field GeneralFields[] = {{"company_name", "Επωνυμία :"},
                               {"company_title", "Τίτλος :"},
                               {"company_afm", "Α.Φ.Μ :"},
                               {"company_Job", "Επάγγελμα :"},
                               {"company_city", "Πόλη :"},
                               {"company_address", "Διεύθυνση :"},
                               {"company_zipcode", "Τ.Κ :"},
                               {"company_phone1", "Τηλέφωνο 1 :"},
                               {"company_phone2", "Τηλέφωνο 2 :"},
                               {"company_fax", "Fax :"},
                               {"company_email", "E-mail :"},
                               {"company_website", "Website :"},
                               {"company_SMS_Code", "SMS Code [Vorlane Server] :"},
                               {"company_SMS_Name", "SMS Όνομα :"}};

const Field ContactFields[] = {{"company_manager", "Γενικός Διευθυντής :"}, {"company_manager_phone", "Τηλέφωνο :"},
                               {"company_manager_email", "E-mail :"},       {"company_sales", "Υπεύθυνος Πωλήσεων :"},
                               {"company_sales_phone", "Τηλέφωνο :"},       {"company_sales_email", "E-mail :"},
                               {"company_public", "Δημόσιες Σχέσεις :"},    {"company_public_phone", "Τηλέφωνο :"},
                               {"company_public_email", "E-mail :"}};

} // namespace

TCompanies_edit_form::TCompanies_edit_form(QWidget *parent) : TCompanies_edit_form(mainDatabase(), currentSession(), parent) {}

// Widgets come first, then the lookup lists and the rights, and showCard last, because showCard
// and the methods it calls touch nearly every widget member. A failed database read is reported
// and the form still opens.
TCompanies_edit_form::TCompanies_edit_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_card(new CompanyCardModel(db, Scope::fromSession(session), this))
{
    setObjectName(QStringLiteral("Companies_edit_form"));
    setWindowTitle(Caption);
    auto *lay = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Αναζήτηση:"), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search_txt"));
    top->addWidget(m_search, 1);
    m_captionLine = new QLabel(this);
    m_captionLine->setObjectName(QStringLiteral("header_lbl"));
    top->addWidget(m_captionLine, 2);
    lay->addLayout(top);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { search(m_search->text()); });
    // The user starts by looking a company up: the search box takes the focus a second
    // after the form opens, once.
    auto *focusTimer = new QTimer(m_search);
    focusTimer->setObjectName(QStringLiteral("SearchFocusTimer"));
    focusTimer->setSingleShot(true);
    connect(focusTimer, &QTimer::timeout, m_search, [this] { m_search->setFocus(Qt::OtherFocusReason); });
    focusTimer->start(1000);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    lay->addWidget(m_pages, 1);

    // Builds a page of line editors from a Field array and hands its layout back through the last
    // parameter, so the caller can add more rows. Each editor enters m_edits under its column,
    // which is all that showCard needs to fill it and updateButtons to lock it.
    auto editorsPage = [this](const Field *begin, const Field *end, const QString &title, QFormLayout *&form) {
        auto *page = new QWidget(m_pages);
        form = new QFormLayout(page);
        for (const Field *f = begin; f != end; ++f) {
            const QString column = QString::fromLatin1(f->column);
            auto *e = new QLineEdit(page);
            e->setObjectName(column);
            e->setProperty("dataField", column);
            auto *label = new QLabel(QString::fromUtf8(f->label), page);
            // The label of the name is kept because showCard makes it bold while a new company is
            // being entered.
            if (column == QLatin1String("company_name"))
                m_nameLabel = label;
            form->addRow(label, e);
            m_edits.insert(column, e);
            // The column is captured by value, since the loop variable is gone by the time the
            // user types.
            connect(e, &QLineEdit::textEdited, this, [this, column](const QString &t) {
                if (!m_filling)
                    m_card->setField(column, t);
            });
        }
        m_pages->addTab(page, title);
    };
    QFormLayout *general = nullptr, *contact = nullptr;
    editorsPage(std::begin(GeneralFields), std::end(GeneralFields), QStringLiteral("Γενικά"), general);
    // Pages are reached by index, so the order of the calls matters: 0 is the general page and 1
    // the contact page. search, newCompany and store also return to page 0.
    auto *generalPage = m_pages->widget(0);
    // Rows 0, 1 and 2 are name, title and Α.Φ.Μ, so index 3 puts the tax office right below the
    // Α.Φ.Μ. The empty item list leaves the box without entries; they are added further down, once
    // the tax offices have been read.
    general->insertRow(3, new QLabel(QStringLiteral("Δ.Ο.Υ :"), generalPage), addCombo(generalPage, QStringLiteral("company_doy_id"), {}));
    auto *lockRow = new QHBoxLayout;
    m_lockDate = newDateBox(generalPage, LockDate);
    m_lockDate->setProperty("dataField", LockDate);
    lockRow->addWidget(m_lockDate);
    // m_rowEditors gathers editors that are not in m_edits, m_flags or m_combos, so that
    // updateButtons can disable them as well when no company is open.
    m_rowEditors << m_lockDate;
    // The lowest date, or anything before it, goes to the card as a null date. showCard does the
    // reverse and shows NoDate for a null or invalid value.
    connect(m_lockDate, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_filling)
            m_card->setField(LockDate, d <= NoDate ? QVariant(QMetaType(QMetaType::QDate)) : QVariant(d));
    });
    addFlag(generalPage, lockRow, QStringLiteral("company_Up2ChangeDateActive"), QStringLiteral("Ενεργό"));
    general->addRow(new QLabel(QStringLiteral("Κινήσεις μπορούν να δημιουργούνται - επεξεργάζονται μετά από :"), this), lockRow);
    // The administrator code is never shown: typing one replaces it.
    m_adminPass = new QLineEdit(this);
    m_adminPass->setObjectName(QStringLiteral("company_adminPass"));
    m_adminPass->setEchoMode(QLineEdit::Password);
    general->addRow(new QLabel(QStringLiteral("Κωδικός Administrator :"), this), m_adminPass);
    // The code has its own setter and is not in m_edits, so showCard has no field to fill it from;
    // it empties the box and hints at a stored code with a placeholder.
    connect(m_adminPass, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!m_filling)
            m_card->setAdminCode(t);
    });
    // Changing a code in force takes that code, unless the user is an administrator.
    m_oldAdminPass = new QLineEdit(this);
    m_oldAdminPass->setObjectName(QStringLiteral("company_adminPassOld"));
    m_oldAdminPass->setEchoMode(QLineEdit::Password);
    m_oldAdminPassLabel = new QLabel(QStringLiteral("Τρέχων κωδικός Administrator :"), this);
    general->addRow(m_oldAdminPassLabel, m_oldAdminPass);
    connect(m_oldAdminPass, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!m_filling)
            m_card->setOldAdminCode(t);
    });
    auto *logos = new QHBoxLayout;
    logos->addWidget(logoBox(generalPage, QStringLiteral("company_LogoSmall"), QStringLiteral("Λογότυπο Μικρό [w:150 h:100]")));
    logos->addWidget(logoBox(generalPage, QStringLiteral("company_LogoBig"), QStringLiteral("Λογότυπο Μεγάλο")));
    general->addRow(logos);
    editorsPage(std::begin(ContactFields), std::end(ContactFields), QStringLiteral("Επικοινωνία"), contact);
    m_info = new QPlainTextEdit(m_pages->widget(1));
    m_info->setObjectName(Info);
    m_info->setProperty("dataField", Info);
    m_rowEditors << m_info;
    contact->addRow(new QLabel(QStringLiteral("Παρατηρήσεις"), m_pages->widget(1)), m_info);
    // textChanged also fires when showCard calls setPlainText. Without the m_filling test, merely
    // showing a company would write its remarks back as an edit.
    connect(m_info, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            m_card->setField(Info, m_info->toPlainText());
    });

    // Builds a tab with a grid and its buttons. The grid parameter refers to a member, which is
    // set in here; the two callbacks read that member only when a button is clicked, so it may
    // still be unset when they are passed in.
    auto gridPage = [this, &session](const QString &title, const char *gridName, DataGrid *&grid, std::function<void()> onNew,
                                     std::function<void()> onDelete, bool exportable) {
        auto *page = new QWidget(m_pages);
        auto *v = new QVBoxLayout(page);
        grid = new DataGrid(page);
        grid->setObjectName(QString::fromLatin1(gridName));
        v->addWidget(grid, 1);
        auto *row = new QHBoxLayout;
        auto *add = new QPushButton(QStringLiteral("Νέα Εγγραφή"), page);
        add->setObjectName(QString::fromLatin1(gridName) + QStringLiteral("_new"));
        auto *del = new QPushButton(QStringLiteral("Διαγραφή"), page);
        del->setObjectName(QString::fromLatin1(gridName) + QStringLiteral("_delete"));
        row->addWidget(add);
        row->addWidget(del);
        if (exportable) {
            grid->setSpreadsheetFormat(session.XLSorXLSX);
            auto *excel = new QPushButton(QStringLiteral("Εξαγωγή σε Excel"), page);
            excel->setObjectName(QString::fromLatin1(gridName) + QStringLiteral("_excel"));
            row->addWidget(excel);
            // The capture copies the pointer that grid holds at this moment, not the reference, so
            // it stays usable after the lambda has returned.
            connect(excel, &QPushButton::clicked, this, [grid] { ExportGridToExcel(grid); });
        }
        row->addStretch();
        v->addLayout(row);
        connect(add, &QPushButton::clicked, this, std::move(onNew));
        connect(del, &QPushButton::clicked, this, std::move(onDelete));
        // Only the new and delete buttons are listed here. The Excel button is not, so
        // updateButtons leaves it usable whatever the card's state.
        m_detailButtons << add << del;
        m_pages->addTab(page, title);
    };
    // The number given to deleteDetail selects the list: 0 for accounts, 1 for discount codes, 2
    // for entry codes. A new account is a row inserted into the table, while a new code is made by
    // the card through addCode.
    gridPage(QStringLiteral("Τραπεζικοί Λογαριασμοί"), "CompaniesAccounts_grid", m_accounts,
             [this] {
                 ScopedTable *t = m_card->accounts();
                 m_accounts->focusNewRow(t->insertRow());
             },
             [this] { deleteDetail(m_accounts, 0); }, false);
    gridPage(QStringLiteral("Κωδ. Εκπτώσεων"), "CompaniesUnlockDiscounts_grid", m_discounts,
             [this] { addCode(CompanyCardModel::DiscountCodes); }, [this] { deleteDetail(m_discounts, 1); }, true);
    gridPage(QStringLiteral(" Κωδ. Καταχώρησης"), "CompaniesUnlockVouchers_grid", m_entries,
             [this] { addCode(CompanyCardModel::EntryCodes); }, [this] { deleteDetail(m_entries, 2); }, true);
    m_pages->addTab(bonusPage(), QStringLiteral("Bonus"));
    // The banks of the accounts are those of the logged-in company, whatever the card shows.
    m_accountLookups = new LookupDelegate(m_accounts->view());
    m_accounts->view()->setItemDelegate(m_accountLookups);
    // Both lists share one try block: if the banks fail to load, the tax offices are not read
    // either.
    try {
        m_accountLookups->setItems(QStringLiteral("CompanyAccount_bank_id"), lists::banks(db, session.Company_ID));
        // The blank entry has to come first, because showCard selects index 0 for a null or
        // unknown tax office.
        m_combos.value(QStringLiteral("company_doy_id"))->addItem(QString(), QVariant());
        for (const auto &[id, title] : lists::taxOffices(db))
            m_combos.value(QStringLiteral("company_doy_id"))->addItem(title, id);
    } catch (const DbError &e) {
        tell(e.message(), QStringLiteral("Error"));
    }

    auto *buttons = new ButtonBar(this);
    m_new = buttons->addNew(QStringLiteral("add_new"));
    m_delete = buttons->addDelete(QStringLiteral("delete_btn"));
    m_refresh = buttons->add(QStringLiteral("refresh_btn"), QStringLiteral("Ανανέωση"));
    m_store = buttons->addStore(QStringLiteral("store_btn"));
    m_store->setToolTip(QStringLiteral("Αποθήκευση Αλλαγών ενεργής καρτέλας"));
    m_close = buttons->closeButton();
    lay->addLayout(buttons);
    connect(m_new, &QPushButton::clicked, this, &TCompanies_edit_form::newCompany);
    connect(m_delete, &QPushButton::clicked, this, &TCompanies_edit_form::deleteCompany);
    connect(m_refresh, &QPushButton::clicked, this, &TCompanies_edit_form::refresh);
    connect(m_store, &QPushButton::clicked, this, &TCompanies_edit_form::store);

    // If reading the rights throws, m_rights stays as it was constructed, and the buttons are
    // worked out from that.
    try {
        m_rights.apply(LoadFormRights(db, session.User_ID, QStringLiteral("Companies_edit_form")));
    } catch (const DbError &e) {
        tell(e.message(), QStringLiteral("Error"));
    }
    move(10, 10);
    showCard();
}

// Makes a check box for a 0/1 column. toggled fires for setChecked too, so the m_filling test is
// what keeps showCard from writing to the card. On the way back only the value 1 shows as ticked;
// null, 0 or 2 show as clear.
void TCompanies_edit_form::addFlag(QWidget *page, QLayout *layout, const QString &column, const QString &text)
{
    auto *box = new QCheckBox(text, page);
    box->setObjectName(column);
    box->setProperty("dataField", column);
    layout->addWidget(box);
    m_flags.insert(column, box);
    connect(box, &QCheckBox::toggled, this, [this, column](bool on) {
        if (!m_filling)
            m_card->setField(column, on ? 1 : 0);
    });
}

// Makes a combo box whose entries carry the stored value as item data. A list that is not empty
// gets a blank entry with null data in front, so choosing it writes null to the card.
QComboBox *TCompanies_edit_form::addCombo(QWidget *page, const QString &column, const QList<QPair<QVariant, QString>> &items)
{
    auto *box = new QComboBox(page);
    box->setObjectName(column);
    box->setProperty("dataField", column);
    if (!items.isEmpty()) {
        box->addItem(QString(), QVariant());
        for (const auto &[value, text] : items)
            box->addItem(text, value);
    }
    m_combos.insert(column, box);
    // Connected after the items are in, because adding the first one moves the index from -1 to 0
    // and would already fire this signal.
    connect(box, &QComboBox::currentIndexChanged, this, [this, column, box](int) {
        if (!m_filling)
            m_card->setField(column, box->currentData());
    });
    return box;
}

// Builds the preview with its load and clear buttons. The label goes into m_logos under its
// column, where showLogos finds it, and its fixed 150 by 100 size is also the box that the picture
// is scaled to.
QWidget *TCompanies_edit_form::logoBox(QWidget *page, const QString &column, const QString &title)
{
    auto *box = new QGroupBox(title, page);
    auto *v = new QVBoxLayout(box);
    auto *picture = new QLabel(box);
    picture->setObjectName(column);
    picture->setProperty("dataField", column);
    picture->setFixedSize(150, 100);
    picture->setAlignment(Qt::AlignCenter);
    picture->setFrameShape(QFrame::StyledPanel);
    v->addWidget(picture);
    m_logos.insert(column, picture);
    auto *row = new QHBoxLayout;
    auto *load = new QPushButton(QStringLiteral("Φόρτωση"), box);
    load->setObjectName(column + QStringLiteral("_load"));
    auto *clear = new QPushButton(QStringLiteral("Καθαρισμός"), box);
    clear->setObjectName(column + QStringLiteral("_clear"));
    row->addWidget(load);
    row->addWidget(clear);
    v->addLayout(row);
    m_rowEditors << load << clear;
    connect(load, &QPushButton::clicked, this, [this, column] {
        // The path is empty when the user cancels the dialog, and then the current logo stays.
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Επιλογή εικόνας"), QString(),
                                                          QStringLiteral("Εικόνες (*.png *.jpg *.jpeg *.bmp *.gif)"));
        if (!path.isEmpty())
            loadLogo(column, path);
    });
    connect(clear, &QPushButton::clicked, this, [this, column] { clearLogo(column); });
    return box;
}

// Translates a button's object name into the class name of the form it opens. Any other name gives
// an empty string, so a new levels button in bonusPage needs a line here too.
QString TCompanies_edit_form::bonusFormOf(const QString &button)
{
    if (button == QLatin1String("BonusGroups_btn"))
        return QStringLiteral("TcustomersGroups_form");
    if (button == QLatin1String("BonusLevels_btn"))
        return QStringLiteral("TBonusLevelsPerTziros_form");
    if (button == QLatin1String("BonusLevelsPerReceipt_btn"))
        return QStringLiteral("TBonusLevelsPerReceipt_form");
    if (button == QLatin1String("BonusPerCategories_btn"))
        return QStringLiteral("TProductCategories_form");
    return {};
}

// Returns the page without adding it as a tab; the constructor does that, after the pages that are
// reached by index.
QWidget *TCompanies_edit_form::bonusPage()
{
    auto *page = new QWidget(m_pages);
    auto *v = new QVBoxLayout(page);
    auto levelsButton = [this, page](QHBoxLayout *row, const char *name) {
        auto *b = new QPushButton(QStringLiteral("Bonus επίπεδα"), page);
        b->setObjectName(QString::fromLatin1(name));
        row->addStretch();
        row->addWidget(b);
        const QString form = bonusFormOf(b->objectName());
        connect(b, &QPushButton::clicked, this, [this, form] { catalog::openBeside(this, form); });
    };

    auto *groups = new QHBoxLayout;
    addFlag(page, groups, QStringLiteral("company_BonusIsActive"), QStringLiteral("Ποσοστό επί των πωλήσεων / Κατηγορίες πελατών :"));
    auto *percentage = new QLineEdit(page);
    percentage->setObjectName(BonusPercentage);
    percentage->setProperty("dataField", BonusPercentage);
    percentage->setMaximumWidth(80);
    // This editor is made by hand but still joins m_edits, so it is filled and locked with the
    // others. showCard then replaces its raw text with the money format.
    m_edits.insert(BonusPercentage, percentage);
    connect(percentage, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!m_filling)
            m_card->setField(BonusPercentage, t);
    });
    groups->addWidget(percentage);
    groups->addWidget(new QLabel(QStringLiteral("%"), page));
    groups->addWidget(addCombo(page, QStringLiteral("Company_bonusIsActiveCalcOnValue"), bonusBaseItems()));
    levelsButton(groups, "BonusGroups_btn");
    v->addLayout(groups);

    auto *levels = new QHBoxLayout;
    addFlag(page, levels, QStringLiteral("company_BonusLevelsIsActive"), QStringLiteral("Χρήση επιπέδων BONUS / ετήσιος κυλιόμενος τζίρος πελάτη :"));
    levelsButton(levels, "BonusLevels_btn");
    v->addLayout(levels);
    auto *reward = new QGroupBox(QStringLiteral(" Επιλογές επιβράβευσης πελάτη "), page);
    auto *rv = new QVBoxLayout(reward);
    // The button ids 0 and 1 are the very values stored in the column, so the order of the two
    // texts below must not change.
    m_rewardWay = new QButtonGroup(this);
    const char *ways[] = {"Μετατροπή ποσοστού της αξίας της απόδειξης ανάλογα με το επίπεδο τζίρου του πελάτη",
                          "Επιβράβευση του πελάτη όταν επιτυγχάνεται ο στόχος τζίρου"};
    for (int id = 0; id < 2; ++id) {
        auto *radio = new QRadioButton(QString::fromUtf8(ways[id]), reward);
        radio->setObjectName(RewardWay + QString::number(id));
        rv->addWidget(radio);
        m_rewardWay->addButton(radio, id);
        m_rowEditors << radio;
    }
    // Moving from the first choice to the second fires twice, with (0, false) and (1, true). Only
    // the button going on is written, so the card gets 1.
    connect(m_rewardWay, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on && !m_filling)
            m_card->setField(RewardWay, id);
    });
    v->addWidget(reward);

    auto *receipt = new QHBoxLayout;
    addFlag(page, receipt, QStringLiteral("company_BonusLevelsPerReceiptIsActive"), QStringLiteral("Χρήση επιπέδων BONUS / αξία απόδειξης :"));
    levelsButton(receipt, "BonusLevelsPerReceipt_btn");
    v->addLayout(receipt);

    auto *categories = new QHBoxLayout;
    addFlag(page, categories, QStringLiteral("company_BonusPerCategoriesIsActive"), QStringLiteral("Ποσοστό επί των πωλήσεων / Κατηγορίες προϊόντων :"));
    categories->addWidget(addCombo(page, QStringLiteral("company_BonusPerCategoriesCalcOnValue"), bonusBaseItems()));
    levelsButton(categories, "BonusPerCategories_btn");
    v->addLayout(categories);
    v->addStretch();
    return page;
}

// Data that is empty, refused by logoProblem or impossible to decode leaves the label blank. Other
// pictures keep their proportions inside 150 by 100: one of 600 by 200 is shown as 150 by 50.
void TCompanies_edit_form::showLogos()
{
    for (auto it = m_logos.constBegin(); it != m_logos.constEnd(); ++it) {
        QPixmap pixmap;
        const QByteArray bytes = m_card->field(it.key()).toByteArray();
        if (!bytes.isEmpty() && CompanyCardModel::logoProblem(bytes).isEmpty())
            pixmap.loadFromData(bytes);
        if (pixmap.isNull())
            it.value()->clear();
        else
            it.value()->setPixmap(pixmap.scaled(it.value()->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

// The card reads and checks the file and answers with a text, empty when it accepted the picture.
// On a refusal the text is shown and the preview is left as it was.
bool TCompanies_edit_form::loadLogo(const QString &column, const QString &path)
{
    const QString problem = m_card->loadLogoFile(column, path);
    if (!problem.isEmpty()) {
        tell(problem, QStringLiteral("Attention"));
        return false;
    }
    showLogos();
    return true;
}

void TCompanies_edit_form::clearLogo(const QString &column)
{
    m_card->clearLogo(column);
    showLogos();
}

void TCompanies_edit_form::tell(const QString &text, const QString &icon) const
{
    ShowMessageBox(Caption, text, QString(), false, false, true, icon);
}

void TCompanies_edit_form::bindGrids()
{
    // The model makes fresh detail lists each time a company opens.
    m_accounts->setModel(m_card->accounts()->model());
    m_discounts->setModel(m_card->discountCodes()->model());
    m_entries->setModel(m_card->entryCodes()->model());
    // Editing in the grids depends on the Store right and on the Browsing state, not merely on a
    // card being open. updateButtons holds the new and delete buttons to the same state.
    const bool editing = FormRights::commandEnabled(m_card->state() == CompanyCardModel::State::Browsing, m_rights.Security_Store, m_session.Offline, true);
    for (DataGrid *g : {m_accounts, m_discounts, m_entries})
        g->setEditing(editing);
}

void TCompanies_edit_form::showCard()
{
    // Stays set until every editor is filled, since setChecked, setCurrentIndex, setDate and
    // setPlainText all fire the signals that write to the card.
    m_filling = true;
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it)
        it.value()->setText(m_card->field(it.key()).toString());
    // The loop above has put in the raw value. It is replaced only when it parses as money; a
    // null, empty or unreadable value keeps the raw text.
    if (const QVariant p = m_card->field(BonusPercentage); !p.isNull() && !p.toString().isEmpty()) {
        bool ok = false;
        const Money m = Money::fromVariant(p, &ok);
        if (ok)
            m_edits.value(BonusPercentage)->setText(moneyEditText(m));
    }
    for (auto it = m_flags.constBegin(); it != m_flags.constEnd(); ++it)
        it.value()->setChecked(m_card->field(it.key()).toInt() == 1);
    for (auto it = m_combos.constBegin(); it != m_combos.constEnd(); ++it) {
        const QVariant v = m_card->field(it.key());
        // Null selects the blank entry at once. If the stored id is 7 and no entry has it,
        // findData returns -1 and the blank is shown as well, but the card keeps the 7 because
        // m_filling is set.
        int at = v.isNull() ? 0 : it.value()->findData(v.toLongLong());
        it.value()->setCurrentIndex(at < 0 ? 0 : at);
    }
    const QDate lock = m_card->field(LockDate).toDate();
    m_lockDate->setDate(lock.isValid() ? lock : NoDate);
    m_info->setPlainText(m_card->field(Info).toString());
    const QVariant way = m_card->field(RewardWay);
    // An exclusive group does not let its checked button be cleared. Exclusivity is lifted for the
    // loop so that a null value can leave both choices off.
    m_rewardWay->setExclusive(false);
    for (QAbstractButton *b : m_rewardWay->buttons())
        b->setChecked(!way.isNull() && m_rewardWay->id(b) == way.toInt());
    m_rewardWay->setExclusive(true);
    showLogos();
    m_adminPass->clear();
    // The placeholder has four dots whatever the code's length, so it tells only that a code
    // exists. The box for the current code is shown just in that case.
    m_adminPass->setPlaceholderText(m_card->hasAdminCode() ? QStringLiteral("••••") : QString());
    m_oldAdminPass->clear();
    m_oldAdminPass->setVisible(m_card->hasAdminCode());
    m_oldAdminPassLabel->setVisible(m_card->hasAdminCode());
    m_filling = false;
    m_captionLine->setText(m_card->captionLine());
    const bool inserting = m_card->state() == CompanyCardModel::State::Inserting;
    QFont f = m_nameLabel->font();
    f.setBold(inserting);
    m_nameLabel->setFont(f);
    // While a new company is being entered, the delete button works as its cancel button.
    if (inserting) {
        m_delete->setText(QStringLiteral("Ακύρωση αλλαγών"));
        m_delete->setToolTip(QStringLiteral("Ακύρωση νέας εταιρίας"));
    } else {
        m_delete->setText(QStringLiteral("Διαγραφή"));
        m_delete->setToolTip(QStringLiteral("Διαγραφή επιλεγμένης εταιρίας"));
    }
    bindGrids();
    updateButtons();
}

void TCompanies_edit_form::updateButtons()
{
    const bool offline = m_session.Offline;
    const auto state = m_card->state();
    const bool empty = state == CompanyCardModel::State::Empty;
    m_new->setEnabled(FormRights::commandEnabled(state != CompanyCardModel::State::Inserting, m_rights.Security_New, offline, true));
    // Giving up a new company needs neither the Delete right nor a connection, so the Inserting
    // state is tested before the rights.
    m_delete->setEnabled(state == CompanyCardModel::State::Inserting
                         || FormRights::commandEnabled(!empty, m_rights.Security_Delete, offline, true));
    m_store->setEnabled(FormRights::commandEnabled(!empty, m_rights.Security_Store, offline, true));
    m_refresh->setEnabled(state == CompanyCardModel::State::Browsing);
    // Line editors become read-only instead of disabled when no company is open; check boxes,
    // combos and the rest are disabled.
    for (QLineEdit *e : std::as_const(m_edits))
        e->setReadOnly(empty);
    m_adminPass->setReadOnly(empty);
    m_oldAdminPass->setReadOnly(empty);
    for (QCheckBox *b : std::as_const(m_flags))
        b->setEnabled(!empty);
    for (QComboBox *b : std::as_const(m_combos))
        b->setEnabled(!empty);
    for (QWidget *w : std::as_const(m_rowEditors))
        w->setEnabled(!empty);
    // Reads the state just given to m_store, so this loop has to stay below the line that sets it.
    for (QPushButton *b : std::as_const(m_detailButtons))
        b->setEnabled(state == CompanyCardModel::State::Browsing && m_store->isEnabled());
}

// Opens a company by number or by name. Typing 12 tries id 12; other text is matched, ignoring
// case, as a part of the session's company name and gives that company's id, or 0 if it does not
// match. A blank text or a company that cannot be opened returns false without a message and
// leaves the card's display as it was.
bool TCompanies_edit_form::search(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool numeric = false;
    qint64 id = t.toLongLong(&numeric);
    // Only the logged-in company can be opened, so a name finds at most that one.
    if (!numeric)
        id = m_session.Company_Name.contains(t, Qt::CaseInsensitive) ? m_session.Company_ID : 0;
    try {
        if (id <= 0 || !m_card->open(id))
            return false;
    } catch (const DbError &e) {
        tell(e.message(), QStringLiteral("Error"));
        return false;
    }
    m_pages->setCurrentIndex(0);
    showCard();
    return true;
}

void TCompanies_edit_form::newCompany()
{
    // The button's state holds the rights check, so testing it here applies the same rule when the
    // slot is called by other code. deleteCompany and store do likewise.
    if (!m_new->isEnabled())
        return;
    m_card->startNew();
    m_pages->setCurrentIndex(0);
    showCard();
    m_edits.value(QStringLiteral("company_name"))->setFocus();
}

void TCompanies_edit_form::deleteCompany()
{
    if (!m_delete->isEnabled())
        return;
    if (ShowMessageBox(Caption, QStringLiteral("Είστε σίγουρος για τη διαγραφή της εταιρίας ;"), QString(), true, true, false, QStringLiteral("Next")) != mrYes)
        return;
    try {
        // A result of 1 passes without a message, NotAllowed has its own text, and any other value
        // is reported as a company that cannot be deleted.
        const int rv = m_card->deleteCompany();
        if (rv == CompanyCardModel::NotAllowed)
            tell(QStringLiteral("Εταιρία διαγράφει μόνο ο διαχειριστής."), QStringLiteral("Attention"));
        else if (rv != 1)
            tell(QStringLiteral("Η εταιρία δεν μπορεί να διαγραφεί."), QStringLiteral("Attention"));
    } catch (const DbError &e) {
        tell(e.message(), QStringLiteral("Error"));
    }
    // Runs after a refusal or an error too, so the form always ends up showing what the card now
    // holds.
    showCard();
}

void TCompanies_edit_form::refresh()
{
    try {
        m_card->reopen();
    } catch (const DbError &e) {
        tell(e.message(), QStringLiteral("Error"));
    }
    showCard();
}

// The card answers with an empty text on success and a reason otherwise. A DbError is turned into
// such a reason, so both kinds of failure take the same path and return false.
bool TCompanies_edit_form::store()
{
    if (!m_store->isEnabled())
        return false;
    m_pages->setCurrentIndex(0);
    QString refusal;
    try {
        refusal = m_card->store();
    } catch (const DbError &e) {
        refusal = e.message();
    }
    if (!refusal.isEmpty()) {
        // The typed values stay on the card for the user to correct.
        tell(refusal, QStringLiteral("Attention"));
        // showCard is not called here: it would empty both code boxes, and the user would have to
        // type the codes again.
        updateButtons();
        return false;
    }
    showCard();
    return true;
}

// The card creates the code and returns its row, which then gets the focus in the grid of that
// kind. A negative row means there is nothing to focus.
void TCompanies_edit_form::addCode(CompanyCardModel::CodeKind kind)
{
    int row = -1;
    try {
        row = m_card->addCode(kind);
    } catch (const DbError &e) {
        tell(e.message(), QStringLiteral("Error"));
        return;
    }
    if (row >= 0)
        (kind == CompanyCardModel::DiscountCodes ? m_discounts : m_entries)->setFocusedRow(row);
}

// Deletes the focused row of one detail list after a Yes. The grid supplies the row and the number
// picks the list, so a caller must pass a pair that belongs together.
void TCompanies_edit_form::deleteDetail(DataGrid *grid, int which)
{
    const int row = grid->focusedRow();
    if (row < 0)
        return;
    if (ShowMessageBox(Caption, QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;"), QString(), true, true, false, QStringLiteral("Next")) != mrYes)
        return;
    int rv = 0;
    try {
        rv = which == 0 ? m_card->deleteAccount(row)
                        : m_card->deleteCode(which == 1 ? CompanyCardModel::DiscountCodes : CompanyCardModel::EntryCodes, row);
    } catch (const DbError &e) {
        tell(e.message(), QStringLiteral("Error"));
        return;
    }
    // Only 1 counts as deleted. For the two code lists any other result is reported as a code
    // already in use; for accounts it passes without a message.
    if (rv == 1)
        tell(QStringLiteral("Η διαγραφή της εγγραφής ολοκληρώθηκε με επιτυχία."), QStringLiteral("Done"));
    else if (which != 0)
        tell(QStringLiteral("Η εγγραφή έχει χρησιμοποιηθεί και δεν είναι δυνατή η διαγραφή."), QStringLiteral("Attention"));
    // The grids are bound again whether or not the row was deleted; only a DbError leaves earlier.
    bindGrids();
}

KOVIRA_REGISTER_FORM(TCompanies_edit_form);

} // namespace kovira
