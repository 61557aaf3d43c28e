#include "parties/ui/Tcustomers_edit_form.h"

#include "core/DataModule.h"
#include "core/FormRegistry.h"
#include "core/MessageBox.h"
#include "core/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "parties/model/TaxRegistry.h"
#include "parties/ui/PartyListGrid.h"
#include "parties/ui/TCustomersPhones_form.h"
#include "parties/ui/TcustomerAFMGSIS_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDynamicPropertyChangeEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using namespace parties;
using State = CustomerCard::State;

namespace {

Database &mainDatabase()
{
    // Cards open only after login, when the main connection and the session exist.
    return DataModule::instance()->Varnholt();
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

// Money and percent editors: typed with a comma or a dot; empty is null.
bool isNumericColumn(const QString &column)
{
    return column.compare(QLatin1String("Customer_discount"), Qt::CaseInsensitive) == 0
           || column.compare(QLatin1String("Customer_creditlimit"), Qt::CaseInsensitive) == 0;
}

// Several matches of the toolbar search: the user picks one (0 when cancelled).
qint64 pickParty(QWidget *parent, const ResultSetView &rows)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("PickCustomer_dialog"));
    dialog.setWindowTitle(QStringLiteral(" Επιλογή"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("PickCustomer_list"));
    auto col = [&](const QString &name) {
        for (int c = 0; c < rows.columns.size(); ++c)
            if (rows.columns.at(c).compare(name, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    };
    const int id = col(QStringLiteral("Customer_id")), code = col(QStringLiteral("Customer_Code")),
              last = col(QStringLiteral("Customer_Lastname")), first = col(QStringLiteral("Customer_Firstname"));
    for (const QVariantList &r : rows.rows) {
        auto *item = new QListWidgetItem(QStringLiteral("[%1] %2 %3").arg(r.value(code).toString(), r.value(last).toString(),
                                                                          r.value(first).toString()),
                                         list);
        item->setData(Qt::UserRole, r.value(id));
    }
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return 0;
    return list->currentItem()->data(Qt::UserRole).toLongLong();
}

} // namespace

Tcustomers_edit_form::Tcustomers_edit_form(QWidget *parent) : Tcustomers_edit_form(mainDatabase(), *Session::current(), 1, parent) {}

Tcustomers_edit_form::Tcustomers_edit_form(Database &db, Session &session, int customerType, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_card(std::make_unique<CustomerCard>(db, session, customerType)),
      m_branches(db, session, PartyChildList::Kind::Branches), m_contacts(db, session, PartyChildList::Kind::Contacts)
{
    setObjectName(QStringLiteral("customers_edit_form"));
    setProperty("formClass", QStringLiteral("Tcustomers_edit_form"));
    build();
    setCustomerType(customerType);
}

Tcustomers_edit_form::~Tcustomers_edit_form() = default;

QString Tcustomers_edit_form::caption() const { return partyCardCaption(m_card->customerType()); }

void Tcustomers_edit_form::setCustomerType(int customerType)
{
    m_card = std::make_unique<CustomerCard>(m_db, m_session, customerType == 2 ? 2 : 1);
    setWindowTitle(caption());
    m_card->loadParameters();
    m_card->loadRights();
    if (QWidget *code = m_editors.value(QStringLiteral("customer_code")))
        static_cast<QLineEdit *>(code)->setReadOnly(m_card->parameters().UseOnlyGeneratedCodes);
    m_branches.load(-1);
    m_contacts.load(-1);
    toScreen();
}

bool Tcustomers_edit_form::event(QEvent *e)
{
    if (e->type() == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(e)->propertyName();
        if (name == "CustomerType")
            setCustomerType(property("CustomerType").toInt());
        else if (name == "Customer_id")
            openCustomer(property("Customer_id").toLongLong());
        else if (name == "NewCustomer" && property("NewCustomer").toBool())
            add_newClick();
    }
    return ModuleForm::event(e);
}

QLineEdit *Tcustomers_edit_form::line(QWidget *page, const QString &name, const QString &column, const QString &caption)
{
    auto *edit = new QLineEdit(page);
    edit->setObjectName(name);
    edit->setProperty("dataField", column.toLower());
    static_cast<QFormLayout *>(page->layout())->addRow(caption, edit);
    m_editors.insert(column.toLower(), edit);
    connect(edit, &QLineEdit::textEdited, this, [this, column](const QString &text) {
        if (m_loading)
            return;
        QVariant v = text;
        if (isNumericColumn(column)) {
            bool ok = false;
            const double d = QString(text).replace(u',', u'.').toDouble(&ok);
            v = ok ? QVariant(d) : QVariant();
        }
        m_card->setValue(column, v);
        updateButtons();
    });
    return edit;
}

QCheckBox *Tcustomers_edit_form::check(QWidget *page, const QString &name, const QString &column, const QString &caption)
{
    auto *box = new QCheckBox(caption, page);
    box->setObjectName(name);
    box->setProperty("dataField", column.toLower());
    if (auto *form = qobject_cast<QFormLayout *>(page->layout()))
        form->addRow(QString(), box);
    else
        page->layout()->addWidget(box);
    m_editors.insert(column.toLower(), box);
    connect(box, &QCheckBox::toggled, this, [this, column](bool on) {
        if (m_loading)
            return;
        m_card->setValue(column, on ? 1 : 0);
        updateButtons();
    });
    return box;
}

QComboBox *Tcustomers_edit_form::combo(QWidget *page, const QString &name, const QString &column, const QString &caption)
{
    auto *box = new QComboBox(page);
    box->setObjectName(name);
    box->setProperty("dataField", column.toLower());
    static_cast<QFormLayout *>(page->layout())->addRow(caption, box);
    m_editors.insert(column.toLower(), box);
    connect(box, &QComboBox::activated, this, [this, box, column](int index) {
        if (m_loading)
            return;
        m_card->setValue(column, box->itemData(index));
        updateButtons();
    });
    return box;
}

void Tcustomers_edit_form::fillCombo(QComboBox *box, const QList<QPair<QVariant, QString>> &items)
{
    box->clear();
    box->addItem(QString(), QVariant());
    for (const auto &item : items)
        box->addItem(item.second, item.first);
}

void Tcustomers_edit_form::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *header = new QHBoxLayout;
    m_code = new QLabel(QStringLiteral("-"), this);
    m_code->setObjectName(QStringLiteral("code_lbl"));
    m_title = new QLabel(QStringLiteral("-"), this);
    m_title->setObjectName(QStringLiteral("title_lbl"));
    header->addWidget(m_code);
    header->addWidget(m_title, 1);
    auto *headerPanel = new QWidget(this);
    headerPanel->setLayout(new QHBoxLayout);
    check(headerPanel, QStringLiteral("NotActive"), QStringLiteral("Customer_NotActive"), QStringLiteral("Μη Ενεργός"));
    check(headerPanel, QStringLiteral("ExistsInArchive"), QStringLiteral("Customer_ExistsInArchive"), QStringLiteral("Αρχείο/GDPR"));
    header->addWidget(headerPanel);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    auto page = [&](const QString &name, const QString &title) {
        auto *w = new QWidget(m_pages);
        w->setObjectName(name);
        w->setLayout(new QFormLayout);
        m_pages->addTab(w, title);
        return w;
    };
    QWidget *personal = page(QStringLiteral("personal_tab"), QStringLiteral("Προσωπικά"));
    QWidget *economics = page(QStringLiteral("Economics_tab"), QStringLiteral("Οικονομικά"));
    auto *branchTab = new QWidget(m_pages);
    branchTab->setObjectName(QStringLiteral("branch_tab"));
    m_pages->addTab(branchTab, QStringLiteral("Υποκαταστήματα"));
    QWidget *other = page(QStringLiteral("other_tab"), QStringLiteral("Λοιπά"));
    QWidget *stats = page(QStringLiteral("Statistics_tab"), QStringLiteral("Στατιστικά"));

    // Personal data.
    line(personal, QStringLiteral("code"), QStringLiteral("Customer_Code"), QStringLiteral("Κωδικός :"));
    auto *codeButton = new QToolButton(personal);
    codeButton->setObjectName(QStringLiteral("code_btn"));
    codeButton->setText(QStringLiteral("…"));
    static_cast<QFormLayout *>(personal->layout())->addRow(QString(), codeButton);
    connect(codeButton, &QToolButton::clicked, this, &Tcustomers_edit_form::codeButtonClick);
    const bool general = m_session.Program_ID != 2;
    line(personal, QStringLiteral("lastname"), QStringLiteral("Customer_Lastname"),
         general ? QStringLiteral("Επωνυμία :") : QStringLiteral("Επώνυμο :"));
    line(personal, QStringLiteral("firstname"), QStringLiteral("Customer_Firstname"),
         general ? QStringLiteral("Διακριτικός Τίτλος :") : QStringLiteral("Όνομα :"));
    auto *form = static_cast<QFormLayout *>(personal->layout());
    m_lastnameLabel = qobject_cast<QLabel *>(form->labelForField(m_editors.value(QStringLiteral("customer_lastname"))));
    m_firstnameLabel = qobject_cast<QLabel *>(form->labelForField(m_editors.value(QStringLiteral("customer_firstname"))));
    line(personal, QStringLiteral("fatherName"), QStringLiteral("Customer_fatherName"), QStringLiteral("Πατρώνυμο :"));
    line(personal, QStringLiteral("barcode"), QStringLiteral("Customer_barcode"), QStringLiteral("Barcode :"));
    QLineEdit *afm = line(personal, QStringLiteral("afm"), QStringLiteral("Customer_AFM"), QStringLiteral("Α.Φ.Μ :"));
    auto *afmButton = new QToolButton(personal);
    afmButton->setObjectName(QStringLiteral("afm_btn"));
    afmButton->setText(QStringLiteral("ΓΓΠΣ"));
    form->addRow(QString(), afmButton);
    connect(afmButton, &QToolButton::clicked, this, &Tcustomers_edit_form::afmButtonClick);
    connect(afm, &QLineEdit::editingFinished, this, [this, afm] {
        const QString warning = m_card->afmWarning(afm->text());
        if (!warning.isEmpty() && afm->isModified()) {
            afm->setModified(false);
            ShowMessageBox(caption(), warning, QString(), false, false, true, QStringLiteral("Attention"));
        }
    });
    combo(personal, QStringLiteral("doy"), QStringLiteral("Customer_doy_id"), QStringLiteral("Δ.Ο.Υ. :"));
    combo(personal, QStringLiteral("job"), QStringLiteral("Customer_job_id"), QStringLiteral("Επάγγελμα :"));
    fillCombo(combo(personal, QStringLiteral("sex"), QStringLiteral("Customer_sex"), QStringLiteral("Φύλο :")),
              {{QStringLiteral("ΑΝΔΡΑΣ"), QStringLiteral("ΑΝΔΡΑΣ")}, {QStringLiteral("ΓΥΝΑΙΚΑ"), QStringLiteral("ΓΥΝΑΙΚΑ")}});
    line(personal, QStringLiteral("systhse"), QStringLiteral("Customer_systhse"), QStringLiteral("Ποιός σας Σύστησε :"));
    line(personal, QStringLiteral("address"), QStringLiteral("Customer_Address"), QStringLiteral("Διεύθυνση :"));
    line(personal, QStringLiteral("addressNumber"), QStringLiteral("Customer_AddressNumber"), QStringLiteral("Αριθμός :"));
    line(personal, QStringLiteral("city"), QStringLiteral("Customer_City"), QStringLiteral("Πόλη :"));
    line(personal, QStringLiteral("zipcode"), QStringLiteral("Customer_Zipcode"), QStringLiteral("Τ.Κ. :"));
    line(personal, QStringLiteral("district"), QStringLiteral("Customer_District"), QStringLiteral("Περιοχή :"));
    auto *contact = new QGroupBox(QStringLiteral(" Επικοινωνία"), personal);
    contact->setObjectName(QStringLiteral("contact_group"));
    contact->setLayout(new QFormLayout);
    form->addRow(contact);
    line(contact, QStringLiteral("phone1"), QStringLiteral("Customer_phone1"), QStringLiteral("Τηλ 1 :"));
    line(contact, QStringLiteral("phone2"), QStringLiteral("Customer_phone2"), QStringLiteral("Τηλ 2 :"));
    line(contact, QStringLiteral("cellphone"), QStringLiteral("Customer_cellphone"), QStringLiteral("Κινητό :"));
    line(contact, QStringLiteral("fax"), QStringLiteral("Customer_fax"), QStringLiteral("Fax :"));
    line(contact, QStringLiteral("email"), QStringLiteral("Customer_email"), QStringLiteral("e-mail :"));
    line(contact, QStringLiteral("web"), QStringLiteral("Customer_web"), QStringLiteral("web :"));
    line(contact, QStringLiteral("contact"), QStringLiteral("Customer_contact"), QStringLiteral("Υπεύθυνος :"));
    check(contact, QStringLiteral("smsDisable"), QStringLiteral("Customer_smsDisable"), QStringLiteral("NO SMS"));
    check(contact, QStringLiteral("emailDisable"), QStringLiteral("Customer_emailDisable"), QStringLiteral("NO e-mail"));
    auto *phones = new QPushButton(QStringLiteral("Λίστα"), contact);
    phones->setObjectName(QStringLiteral("PhonesList_btn"));
    static_cast<QFormLayout *>(contact->layout())->addRow(QString(), phones);
    connect(phones, &QPushButton::clicked, this, &Tcustomers_edit_form::phonesListClick);

    // Economics.
    line(economics, QStringLiteral("discount"), QStringLiteral("Customer_discount"), QStringLiteral("Έκπτωση % :"));
    line(economics, QStringLiteral("creditlimit"), QStringLiteral("Customer_creditlimit"), QStringLiteral("Πιστωτικό Όριο :"));
    line(economics, QStringLiteral("GLcode"), QStringLiteral("Customer_GLcode"), QStringLiteral("Κωδικός Γ.Λ. :"));
    combo(economics, QStringLiteral("vatstate"), QStringLiteral("Customer_vatstate_id"), QStringLiteral("Καθεστώς ΦΠΑ :"));
    line(economics, QStringLiteral("DestinationPlace"), QStringLiteral("Customer_DestinationPlace"), QStringLiteral("Τόπος Προορισμού :"));
    line(economics, QStringLiteral("VatRegistration"), QStringLiteral("Customer_VatRegistration"), QStringLiteral("Αρ. Μητρώου ΦΠΑ :"));
    check(economics, QStringLiteral("noVatDiscount"), QStringLiteral("Customer_noVatDiscount"), QStringLiteral("Δεν έχει δικαίωμα έκπτωσης ΦΠΑ"));
    fillCombo(combo(economics, QStringLiteral("category"), QStringLiteral("Customer_category"), QStringLiteral("Κατηγορία :")),
              {{QStringLiteral("Φυσικό Πρόσωπο"), QStringLiteral("Φυσικό Πρόσωπο")}, {QStringLiteral("Νομικό Πρόσωπο"), QStringLiteral("Νομικό Πρόσωπο")}});
    line(economics, QStringLiteral("identityNumber"), QStringLiteral("Customer_identityNumber"), QStringLiteral("Αρ. Ταυτότητας :"));

    // Branches and contacts.
    auto *branchLayout = new QVBoxLayout(branchTab);
    auto *branchBox = new QGroupBox(QStringLiteral(" Στοιχεία Τιμολόγησης Υποκαταστημάτων"), branchTab);
    auto *contactBox = new QGroupBox(QStringLiteral(" Στοιχεία Επαφών"), branchTab);
    branchLayout->addWidget(branchBox);
    branchLayout->addWidget(contactBox);
    m_branchGrid = new PartyListGrid(m_branches, QStringLiteral("Branches"), branchBox);
    m_contactGrid = new PartyListGrid(m_contacts, QStringLiteral("BranchesContacts"), contactBox);
    (new QVBoxLayout(branchBox))->addWidget(m_branchGrid);
    (new QVBoxLayout(contactBox))->addWidget(m_contactGrid);
    m_branchGrid->insertRow = [this] { return m_branches.addRow(m_card->value(QStringLiteral("Customer_vatstate_id"))); };
    m_branchGrid->postRows = [this] {
        if (m_branches.post())
            m_branchGrid->refill();
    };
    m_contactGrid->postRows = [this] {
        if (m_contacts.post())
            m_contactGrid->refill();
    };
    m_branchGrid->deleteRow = [this](int row) {
        if (ShowMessageBox(caption(),
                           QStringLiteral("Είστε σίγουρος για τη διαγραφή του υποκαταστήματος ;\rΒεβαιωθήτε οτι δεν υπάρχουν επαφές "
                                          "συνδεδεμένες με το υποκατάστημα."),
                           QString(), true, true, false, QStringLiteral("Attention"))
                == mrYes
            && m_branches.remove(row)) {
            m_branchGrid->refill();
            ShowMessageBox(caption(), QStringLiteral("Η διαγραφή του υποκαταστήματος ολοκληρώθηκε με επιτυχία."), QString(), false, false,
                           true, QStringLiteral("Done"));
        }
    };
    m_contactGrid->deleteRow = [this](int row) {
        if (ShowMessageBox(caption(), QStringLiteral("Είστε σίγουρος για τη διαγραφή της επαφής ;"), QString(), true, true, false,
                           QStringLiteral("Attention"))
                == mrYes
            && m_contacts.remove(row)) {
            m_contactGrid->refill();
            ShowMessageBox(caption(), QStringLiteral("Η διαγραφή της επαφής ολοκληρώθηκε με επιτυχία."), QString(), false, false, true,
                           QStringLiteral("Done"));
        }
    };

    // Other.
    line(other, QStringLiteral("freefield1"), QStringLiteral("Customer_freefield1"), QStringLiteral("Ελεύθερο 1 :"));
    line(other, QStringLiteral("freefield2"), QStringLiteral("Customer_freefield2"), QStringLiteral("Ελεύθερο 2 :"));
    line(other, QStringLiteral("freefield3"), QStringLiteral("Customer_freefield3"), QStringLiteral("Ελεύθερο 3 :"));
    line(other, QStringLiteral("ssn"), QStringLiteral("Customer_ssn"), QStringLiteral("ΑΜΑ :"));
    line(other, QStringLiteral("amka"), QStringLiteral("Customer_amka"), QStringLiteral("ΑΜΚΑ :"));
    line(other, QStringLiteral("reminder"), QStringLiteral("Customer_reminder"), QStringLiteral("Σε παραστατικά:"));
    line(other, QStringLiteral("info"), QStringLiteral("Customer_info"), QStringLiteral("Παρατηρήσεις :"));

    // Statistics: kept by the ledger, never typed.
    line(stats, QStringLiteral("balance"), QStringLiteral("Customer_balance"), QStringLiteral("Υπόλοιπο :"))->setReadOnly(true);
    line(stats, QStringLiteral("dateofEntry"), QStringLiteral("Customer_dateofEntry"), QStringLiteral("Ημ/νία Καταχώρησης :"))->setReadOnly(true);

    // Buttons of the lower panel and their toolbar twins.
    auto *panel = new QHBoxLayout;
    auto action = [&](const QString &name, const QString &barName, const QString &text, void (Tcustomers_edit_form::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        panel->addWidget(b);
        auto *twin = new QPushButton(text, this);
        twin->setObjectName(barName);
        connect(twin, &QPushButton::clicked, b, &QPushButton::click);
        bar->addWidget(twin);
        m_actions.append(qMakePair(b, twin));
    };
    action(QStringLiteral("add_new"), QStringLiteral("add_new_bar"), QStringLiteral("Νέα Καταχώρηση"), &Tcustomers_edit_form::add_newClick);
    action(QStringLiteral("delete_btn"), QStringLiteral("delete_bar"), QStringLiteral("Διαγραφή"), &Tcustomers_edit_form::delete_btnClick);
    action(QStringLiteral("refresh_btn"), QStringLiteral("refresh_bar"), QStringLiteral("Ανανέωση"), &Tcustomers_edit_form::refresh_btnClick);
    action(QStringLiteral("store_btn"), QStringLiteral("store_bar"), QStringLiteral("Αποθήκευση"), &Tcustomers_edit_form::store_btnClick);
    auto *recalc = new QPushButton(QStringLiteral("Επαναϋπολογισμός"), this);
    recalc->setObjectName(QStringLiteral("recalc"));
    connect(recalc, &QPushButton::clicked, this, &Tcustomers_edit_form::recalcClick);
    panel->addWidget(recalc);
    auto *close = new QPushButton(QStringLiteral("Κλείσιμο"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    panel->addWidget(close);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Search_txt1"));
    connect(m_search, &QLineEdit::returnPressed, this, &Tcustomers_edit_form::Search_txt1Enter);
    bar->addWidget(m_search, 1);

    layout->addLayout(bar);
    layout->addLayout(header);
    layout->addWidget(m_pages, 1);
    layout->addLayout(panel);
    loadLists();
}

void Tcustomers_edit_form::loadLists()
{
    auto rows = [&](const QString &sql) {
        QList<QPair<QVariant, QString>> items;
        QSqlQuery &q = m_db.exec(sql);
        while (q.next())
            items.append(qMakePair(q.value(0), q.value(1).toString()));
        return items;
    };
    fillCombo(static_cast<QComboBox *>(m_editors.value(QStringLiteral("customer_doy_id"))),
              rows(QStringLiteral("SELECT doy_id, doy_title FROM Doy ORDER BY doy_title")));
    fillCombo(static_cast<QComboBox *>(m_editors.value(QStringLiteral("customer_job_id"))),
              rows(QStringLiteral("SELECT job_id, job_title FROM Jobs ORDER BY job_title")));
    const bool region2 = m_session.Region == QLatin1String("2");
    fillCombo(static_cast<QComboBox *>(m_editors.value(QStringLiteral("customer_vatstate_id"))),
              region2 ? QList<QPair<QVariant, QString>>{{3, QStringLiteral("REGULAR")}, {8, QStringLiteral("DECREASED")}, {10, QStringLiteral("ZERO")}}
                      : QList<QPair<QVariant, QString>>{{3, QStringLiteral("ΚΑΝΟΝΙΚΟΣ")},
                                                        {8, QStringLiteral("ΜΕΙΩΜΕΝΟΣ")},
                                                        {10, QStringLiteral("ΑΠΑΛΛΑΣΣΟΜΕΝΟΣ")}});
}

void Tcustomers_edit_form::toScreen()
{
    m_loading = true;
    for (auto it = m_editors.constBegin(); it != m_editors.constEnd(); ++it) {
        const QVariant v = m_card->value(it.key());
        if (auto *edit = qobject_cast<QLineEdit *>(it.value())) {
            edit->setText(v.typeId() == QMetaType::QDate ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : v.toString());
            edit->setModified(false);
        } else if (auto *box = qobject_cast<QCheckBox *>(it.value())) {
            box->setChecked(v.toInt() != 0 || v.toString() == QLatin1String("true"));
        } else if (auto *combo = qobject_cast<QComboBox *>(it.value())) {
            int index = 0;
            for (int i = 1; i < combo->count(); ++i)
                if (sameValue(combo->itemData(i), v))
                    index = i;
            combo->setCurrentIndex(index);
        }
    }
    const bool open = m_card->state() != State::Closed;
    m_code->setText(open ? m_card->codeLabel() : QStringLiteral("-"));
    m_title->setText(open ? m_card->titleLabel() : QStringLiteral("-"));
    m_branchGrid->refill();
    m_contactGrid->refill();
    m_loading = false;
    updateButtons();
}

void Tcustomers_edit_form::updateButtons()
{
    const State s = m_card->state();
    const FormRights &r = m_card->rights();
    const bool offline = m_session.Offline;
    const bool read = s == State::Browsing || s == State::Editing;
    const bool enabled[] = {m_card->canNew(), FormRights::commandEnabled(read, r.Security_Delete, offline, true), read,
                            m_card->canStore()};
    for (int i = 0; i < m_actions.size(); ++i) {
        m_actions[i].first->setEnabled(enabled[i]);
        m_actions[i].second->setEnabled(enabled[i]);
    }
    const bool changing = s == State::Editing || s == State::Inserting;
    const QString text = changing ? QStringLiteral("Ακύρωση") : QStringLiteral("Διαγραφή");
    m_actions[1].first->setText(text);
    m_actions[1].second->setText(text);
    m_actions[1].first->setToolTip(s == State::Inserting ? QStringLiteral("Ακύρωση νέου πελάτη")
                                   : changing            ? QStringLiteral("Ακύρωση αλλαγών πελάτη")
                                                         : QStringLiteral("Διαγραφή επιλεγμένου πελάτη"));
    QFont bold = m_code->font();
    bold.setBold(s == State::Inserting);
    for (QLabel *l : {m_lastnameLabel, m_firstnameLabel})
        if (l)
            l->setFont(bold);
}

void Tcustomers_edit_form::reloadChildLists()
{
    const qint64 id = m_card->state() == State::Closed || m_card->state() == State::Inserting ? -1 : m_card->customerId();
    m_branches.load(id);
    m_contacts.load(id);
}

void Tcustomers_edit_form::afterRead()
{
    reloadChildLists();
    toScreen();
    const QString reminder = m_card->reminderText();
    if (!reminder.isEmpty())
        ShowMessageBox(caption(), reminder, QString(), false, false, true, QStringLiteral("Attention"));
}

bool Tcustomers_edit_form::openCustomer(qint64 id)
{
    const bool found = m_card->load(id);
    if (found)
        afterRead();
    else {
        reloadChildLists();
        toScreen();
    }
    return found;
}

void Tcustomers_edit_form::add_newClick()
{
    m_card->addNew();
    reloadChildLists();
    m_pages->setCurrentIndex(0);
    toScreen();
    if (QWidget *code = m_editors.value(QStringLiteral("customer_code")))
        code->setFocus();
}

void Tcustomers_edit_form::store_btnClick()
{
    const bool wasOpen = m_card->state() != State::Closed;
    const CardMessage msg = m_card->store();
    if (!msg.isEmpty()) {
        ShowMessageBox(msg.caption, msg.bigText, msg.smallText, false, false, true, QStringLiteral("Error"));
        toScreen();
        return;
    }
    if (!wasOpen)
        return;
    // A new party's child rows typed before its first store belong to it now.
    m_contacts.adoptParty(m_card->customerId());
    m_branches.adoptParty(m_card->customerId());
    m_contacts.post();
    m_branches.post();
    toScreen();
}

void Tcustomers_edit_form::delete_btnClick()
{
    switch (m_card->state()) {
    case State::Closed:
        ShowMessageBox(caption(), QStringLiteral("Δεν έχετε επιλέξει πελάτη"), QString(), false, false, true, QStringLiteral("Attention"));
        break;
    case State::Editing:
    case State::Inserting:
        m_card->cancel();
        if (m_card->state() == State::Closed)
            reloadChildLists();
        toScreen();
        return;
    case State::Browsing:
        if (ShowMessageBox(caption(), QStringLiteral("Είστε σίγουρος για τη διαγραφή του πελάτη ;"), QString(), true, true, false,
                           QStringLiteral("Next"))
            != mrYes)
            break;
        switch (m_card->remove()) {
        case 1:
            ShowMessageBox(caption(), QStringLiteral("Η διαγραφή του πελάτη ολοκληρώθηκε με επιτυχία."), QString(), false, false, true,
                           QStringLiteral("Done"));
            break;
        case 2:
            ShowMessageBox(caption(), QStringLiteral("Ο πελάτης απενεργοποιήθηκε με επιτυχία λόγω ύπαρξης παραστατικών."), QString(),
                           false, false, true, QStringLiteral("Done"));
            break;
        default:
            break;
        }
        break;
    }
    refresh_btnClick();
}

void Tcustomers_edit_form::refresh_btnClick()
{
    m_card->refresh();
    reloadChildLists();
    toScreen();
}

void Tcustomers_edit_form::recalcClick()
{
    if (m_card->state() == State::Closed) {
        ShowMessageBox(caption(), QStringLiteral("Δεν έχετε επιλέξει πελάτη"), QString(), false, false, true, QStringLiteral("Attention"));
        return;
    }
    const Params p{{QStringLiteral("@User_id"), m_session.User_ID}, {QStringLiteral("@Customer_id"), m_card->customerId()}};
    try {
        m_db.call(QStringLiteral("Recalc_Customers"), p);
        m_db.call(QStringLiteral("Recalc_CustomersBalances"), p);
    } catch (const std::exception &e) {
        ShowMessageBox(caption(), QString::fromUtf8(e.what()), QString(), false, false, true, QStringLiteral("Error"));
    }
    refresh_btnClick();
}

void Tcustomers_edit_form::codeButtonClick()
{
    if (QWidget *code = m_editors.value(QStringLiteral("customer_code")))
        m_card->setValue(QStringLiteral("Customer_Code"), static_cast<QLineEdit *>(code)->text());
    if (m_card->codeButton())
        toScreen();
}

void Tcustomers_edit_form::afmButtonClick()
{
    const QString afm = m_card->value(QStringLiteral("Customer_AFM")).toString().trimmed();
    if (afm.isEmpty() || m_card->state() == State::Closed)
        return;
    const TaxRegistrySettings settings = TaxRegistrySettings::load(m_session);
    if (!settings.configured()) {
        ShowMessageBox(caption(), CustomerCard::registryNotConfiguredText(), QString(), false, false, true, QStringLiteral("Attention"));
        return;
    }
    QStringList reply;
    try {
        std::unique_ptr<TaxRegistryClient> client =
            registryClient ? registryClient() : std::make_unique<CurlTaxRegistryClient>(settings);
        reply = LookupAfmAtGsis(*client, afm);
    } catch (const TaxRegistryError &e) {
        ShowMessageBox(caption(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
        return;
    }
    const QString error = CustomerCard::registryErrorText(reply);
    if (!error.isEmpty()) {
        ShowMessageBox(caption(), error, QString(), false, false, true, QStringLiteral("Error"));
        return;
    }
    auto *dialog = new TcustomerAFMGSIS_form(this);
    dialog->Set_AFM(reply);
    if (dialog->ShowMyModal() != mrOk)
        return;
    m_card->applyRegistry(reply, [this](const QString &question) {
        return ShowMessageBox(caption(), question, QString(), true, true, false, QStringLiteral("Next")) == mrYes;
    });
    loadLists();
    toScreen();
}

void Tcustomers_edit_form::phonesListClick()
{
    if (m_card->state() == State::Closed || m_card->customerId() <= 0)
        return;
    auto *phones = new TCustomersPhones_form(m_db, m_session, parentWidget());
    phones->openFor(m_card->customerId(), u'[' + m_card->value(QStringLiteral("Customer_Code")).toString() + QStringLiteral("] - ")
                                              + m_card->value(QStringLiteral("Customer_Lastname")).toString() + u' '
                                              + m_card->value(QStringLiteral("Customer_Firstname")).toString());
    phones->show();
}

void Tcustomers_edit_form::Search_txt1Enter()
{
    m_card->GLOBAL_Search_txt = m_search->text();
    const qint64 id = FindCustomerBySearch(m_db, m_session, m_search->text(), m_card->customerType(),
                                           [this](const ResultSetView &rows) { return pickParty(this, rows); });
    if (id > 0)
        openCustomer(id);
    else
        m_search->setFocus();
}

Tsuppliers_edit_form::Tsuppliers_edit_form(QWidget *parent) : Tcustomers_edit_form(mainDatabase(), *Session::current(), 2, parent)
{
    setObjectName(QStringLiteral("suppliers_edit_form"));
    setProperty("formClass", QStringLiteral("Tsuppliers_edit_form"));
}

KOVIRA_REGISTER_FORM(Tcustomers_edit_form);
KOVIRA_REGISTER_FORM(Tsuppliers_edit_form);

} // namespace kovira
