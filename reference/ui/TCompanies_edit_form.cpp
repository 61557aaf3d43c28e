#include "reference/ui/TCompanies_edit_form.h"

#include "core/FormRegistry.h"
#include "core/MessageBox.h"
#include "core/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "reference/ui/ReferenceListForm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace reference;

namespace {

const QString Caption = QStringLiteral(" Διαχείριση Εταιριών");

struct Field {
    const char *column;
    const char *label;
};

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

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    lay->addWidget(m_pages, 1);

    auto editorsPage = [this](const Field *begin, const Field *end, const QString &title, QFormLayout *&form) {
        auto *page = new QWidget(m_pages);
        form = new QFormLayout(page);
        for (const Field *f = begin; f != end; ++f) {
            const QString column = QString::fromLatin1(f->column);
            auto *e = new QLineEdit(page);
            e->setObjectName(column);
            e->setProperty("dataField", column);
            auto *label = new QLabel(QString::fromUtf8(f->label), page);
            if (column == QLatin1String("company_name"))
                m_nameLabel = label;
            form->addRow(label, e);
            m_edits.insert(column, e);
            connect(e, &QLineEdit::textEdited, this, [this, column](const QString &t) {
                if (!m_filling)
                    m_card->setField(column, t);
            });
        }
        m_pages->addTab(page, title);
    };
    QFormLayout *general = nullptr, *contact = nullptr;
    editorsPage(std::begin(GeneralFields), std::end(GeneralFields), QStringLiteral("Γενικά"), general);
    auto *lockActive = new QCheckBox(QStringLiteral("Ενεργό"), this);
    lockActive->setObjectName(QStringLiteral("company_Up2ChangeDateActive"));
    lockActive->setProperty("dataField", lockActive->objectName());
    m_flags.insert(lockActive->objectName(), lockActive);
    connect(lockActive, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_card->setField(QStringLiteral("company_Up2ChangeDateActive"), on ? 1 : 0);
    });
    general->addRow(new QLabel(QStringLiteral("Κινήσεις μπορούν να δημιουργούνται - επεξεργάζονται μετά από :"), this), lockActive);
    // The administrator code is never shown: typing one replaces it.
    m_adminPass = new QLineEdit(this);
    m_adminPass->setObjectName(QStringLiteral("company_adminPass"));
    m_adminPass->setEchoMode(QLineEdit::Password);
    general->addRow(new QLabel(QStringLiteral("Κωδικός Administrator :"), this), m_adminPass);
    connect(m_adminPass, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!m_filling)
            m_card->setAdminCode(t);
    });
    editorsPage(std::begin(ContactFields), std::end(ContactFields), QStringLiteral("Επικοινωνία"), contact);

    auto gridPage = [this](const QString &title, const char *gridName, DataGrid *&grid, std::function<void()> onNew, std::function<void()> onDelete) {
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
        row->addStretch();
        v->addLayout(row);
        connect(add, &QPushButton::clicked, this, std::move(onNew));
        connect(del, &QPushButton::clicked, this, std::move(onDelete));
        m_detailButtons << add << del;
        m_pages->addTab(page, title);
    };
    gridPage(QStringLiteral("Τραπεζικοί Λογαριασμοί"), "CompaniesAccounts_grid", m_accounts,
             [this] {
                 ScopedTable *t = m_card->accounts();
                 m_accounts->setFocusedRow(t->insertRow());
             },
             [this] { deleteDetail(m_accounts, 0); });
    gridPage(QStringLiteral("Κωδ. Εκπτώσεων"), "CompaniesUnlockDiscounts_grid", m_discounts,
             [this] { addCode(CompanyCardModel::DiscountCodes); }, [this] { deleteDetail(m_discounts, 1); });
    gridPage(QStringLiteral(" Κωδ. Καταχώρησης"), "CompaniesUnlockVouchers_grid", m_entries,
             [this] { addCode(CompanyCardModel::EntryCodes); }, [this] { deleteDetail(m_entries, 2); });

    auto *buttons = new QHBoxLayout;
    auto button = [this, buttons](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    m_new = button("add_new", QStringLiteral("Νέα Καταχώρηση"));
    m_delete = button("delete_btn", QStringLiteral("Διαγραφή"));
    m_refresh = button("refresh_btn", QStringLiteral("Ανανέωση"));
    m_store = button("store_btn", QStringLiteral("Αποθήκευση"));
    m_store->setToolTip(QStringLiteral("Αποθήκευση Αλλαγών ενεργής καρτέλας"));
    buttons->addStretch();
    m_close = button("close_btn", QStringLiteral("Κλείσιμο"));
    lay->addLayout(buttons);
    connect(m_new, &QPushButton::clicked, this, &TCompanies_edit_form::newCompany);
    connect(m_delete, &QPushButton::clicked, this, &TCompanies_edit_form::deleteCompany);
    connect(m_refresh, &QPushButton::clicked, this, &TCompanies_edit_form::refresh);
    connect(m_store, &QPushButton::clicked, this, &TCompanies_edit_form::store);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    try {
        m_rights.apply(LoadFormRights(db, session.User_ID, QStringLiteral("Companies_edit_form")));
    } catch (const DbError &e) {
        tell(e.message(), QStringLiteral("Error"));
    }
    move(10, 10);
    showCard();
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
    const bool editing = FormRights::commandEnabled(m_card->state() == CompanyCardModel::State::Browsing, m_rights.Security_Store, m_session.Offline, true);
    for (DataGrid *g : {m_accounts, m_discounts, m_entries})
        g->setEditing(editing);
}

void TCompanies_edit_form::showCard()
{
    m_filling = true;
    for (auto it = m_edits.constBegin(); it != m_edits.constEnd(); ++it)
        it.value()->setText(m_card->field(it.key()).toString());
    for (auto it = m_flags.constBegin(); it != m_flags.constEnd(); ++it)
        it.value()->setChecked(m_card->field(it.key()).toInt() == 1);
    m_adminPass->clear();
    m_adminPass->setPlaceholderText(m_card->hasAdminCode() ? QStringLiteral("••••") : QString());
    m_filling = false;
    m_captionLine->setText(m_card->captionLine());
    const bool inserting = m_card->state() == CompanyCardModel::State::Inserting;
    QFont f = m_nameLabel->font();
    f.setBold(inserting);
    m_nameLabel->setFont(f);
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
    m_delete->setEnabled(state == CompanyCardModel::State::Inserting
                         || FormRights::commandEnabled(!empty, m_rights.Security_Delete, offline, true));
    m_store->setEnabled(FormRights::commandEnabled(!empty, m_rights.Security_Store, offline, true));
    m_refresh->setEnabled(state == CompanyCardModel::State::Browsing);
    for (QLineEdit *e : std::as_const(m_edits))
        e->setReadOnly(empty);
    m_adminPass->setReadOnly(empty);
    for (QPushButton *b : std::as_const(m_detailButtons))
        b->setEnabled(state == CompanyCardModel::State::Browsing && m_store->isEnabled());
}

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
        if (m_card->deleteCompany() != 1)
            tell(QStringLiteral("Η εταιρία δεν μπορεί να διαγραφεί."), QStringLiteral("Attention"));
    } catch (const DbError &e) {
        tell(e.message(), QStringLiteral("Error"));
    }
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
        updateButtons();
        return false;
    }
    showCard();
    return true;
}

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
    if (rv == 1)
        tell(QStringLiteral("Η διαγραφή της εγγραφής ολοκληρώθηκε με επιτυχία."), QStringLiteral("Done"));
    else if (which != 0)
        tell(QStringLiteral("Η εγγραφή έχει χρησιμοποιηθεί και δεν είναι δυνατή η διαγραφή."), QStringLiteral("Attention"));
    bindGrids();
}

KOVIRA_REGISTER_FORM(TCompanies_edit_form);

} // namespace kovira
