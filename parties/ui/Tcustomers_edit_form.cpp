/*
 * Runs the card on which one customer or supplier is opened, typed, stored or deleted. build makes
 * the editors once and files them in m_editors by lower-case column name; user edits go into the
 * CustomerCard model, and toScreen copies the model back with m_loading set so that filling the
 * editors writes nothing. Opening, adding and refreshing share one order: change the model, reload
 * the child lists, redraw. setCustomerType swaps in a fresh model and refits captions, tabs and
 * task buttons. Branches and contacts are stored with the card; the other lists post their own
 * rows.
 */
#include "core/ui/frame/VoucherBrowserOpener.h"
#include "core/ui/frame/RightsWidgets.h"
#include "core/ui/frame/PartyTasks.h"
#include "core/ui/frame/PresetForms.h"
#include "parties/model/CustomerTasks.h"
#include "core/ui/frame/TaskForms.h"
#include "parties/procedures/CustomerRecalc.h"
#include "parties/procedures/PartyMessages.h"
#include "core/model/grid/IdLists.h"
#include "reference/ui/tables/BankForms.h"
#include "parties/ui/Tcustomers_edit_form.h"

#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/model/lists/CompanyLists.h"
#include "core/ui/frame/FormWindows.h"
#include "core/model/lists/ListChanges.h"
#include "admin/model/ParameterAdmin.h"
#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/GridModel.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "parties/model/TaxRegistry.h"
#include "parties/ui/CustomerCardPrintMenu.h"
#include "parties/ui/CustomerCareTabs.h"
#include "parties/ui/PartyListGrid.h"
#include "parties/ui/TCustomersPhones_form.h"
#include "parties/ui/TcustomerAFMGSIS_form.h"
#include "services/model/web/UrlOpener.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDateEdit>
#include <QScrollArea>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QDynamicPropertyChangeEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using namespace parties;
using State = CustomerCard::State;

namespace {

// Serves the two constructors that get only a parent widget. The others take the database and
// session from their caller, so a card can also run on a connection that is not the main one.
Database &mainDatabase()
{
    // Cards open only after login, when the main connection and the session exist.
    return DataModule::instance()->Varnholt();
}

// Matches a stored value with a list item whose type may differ: both sides are compared as text,
// so the number 3 from a list equals the text "3" from the record. The comparison is
// case-sensitive.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // Null equals only null. Without this test a null would turn into an empty string and match a
    // stored empty text.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

// Money and percent editors: typed with a comma or a dot; empty is null.
bool isNumericColumn(const QString &column)
{
    // The case is ignored because build passes names such as "Customer_discount" while m_editors
    // holds them in lower case.
    return column.compare(QLatin1String("Customer_discount"), Qt::CaseInsensitive) == 0
           || column.compare(QLatin1String("Customer_creditlimit"), Qt::CaseInsensitive) == 0;
}

// Dates the card shows; typed as dd/MM/yyyy. SQLite hands them back as text.
bool isDateColumn(const QString &column)
{
    // toScreen asks with the lower-case keys of m_editors and line with the mixed-case names,
    // hence the case-insensitive search below. A new date column must be added here, or its editor
    // will store raw text and get neither the date check nor the dd/MM/yyyy display.
    static const QStringList dates{QStringLiteral("Customer_dateofBirth"),       QStringLiteral("Customer_GDPRdate"),
                                   QStringLiteral("Customer_dateofEntry"),       QStringLiteral("Customer_dateofPay"),
                                   QStringLiteral("Customer_xrewsh_dateoflast"), QStringLiteral("Customer_pistwsh_dateoflast")};
    return dates.contains(column, Qt::CaseInsensitive);
}

// Reads a date from whichever form the record holds it in: a date, a date with time, or ISO text.
// Null and unreadable text both give an invalid QDate, so callers test isValid before they format
// it.
QDate dateOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Ten characters are the date part of an ISO text: "2024-05-31T10:20:00" is cut to
    // "2024-05-31", and the time is ignored.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// A typed date: empty is no date; `ok` is false for a text that is not one.
QVariant typedDate(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    *ok = true;
    // A cleared editor is a valid entry, so ok stays true and the result is a null of type date.
    // That lets the user remove a date, while a text that can't be read leaves the stored one
    // alone.
    if (t.isEmpty())
        return QVariant(QMetaType(QMetaType::QDate));
    // The formats are tried in order and the first that reads wins, the day standing before the
    // month except in the ISO form. "5/3/2024" fails the first format, which wants two digits, and
    // is read by the second as 5 March. The year needs four digits, so a half-typed date such as
    // "05/03/20" matches none of them.
    for (const QString &format : {QStringLiteral("dd/MM/yyyy"), QStringLiteral("d/M/yyyy"), QStringLiteral("dd-MM-yyyy"),
                                  QStringLiteral("d-M-yyyy"), QStringLiteral("dd.MM.yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(t, format);
        if (d.isValid())
            return d;
    }
    *ok = false;
    return {};
}

// Builds combo items whose stored value is the text itself, for columns that keep words and not
// ids.
QList<QPair<QVariant, QString>> textItems(const QStringList &texts)
{
    QList<QPair<QVariant, QString>> items;
    for (const QString &t : texts)
        items.append(qMakePair(QVariant(t), t));
    return items;
}

// The price levels a document takes for the customer; the text is what is stored.
QStringList priceLevels()
{
    // Four named levels are followed by twenty numbered ones padded to two digits, Τιμή01 to
    // Τιμή20, which makes 24 entries. Because the text itself is stored, changing the spelling or
    // the padding here would leave stored values without a matching item, and their combo would
    // show blank.
    QStringList levels{QStringLiteral("Λιανικής"), QStringLiteral("Χονδρικής"), QStringLiteral("Τελ.Τιμή"), QStringLiteral("Μηδενική")};
    for (int i = 1; i <= 20; ++i)
        levels << QStringLiteral("Τιμή%1").arg(i, 2, 10, QLatin1Char('0'));
    return levels;
}

} // namespace

// Opens the card on the customer side (type 1) with the main database and the current session,
// which must therefore exist before this runs.
Tcustomers_edit_form::Tcustomers_edit_form(QWidget *parent) : Tcustomers_edit_form(mainDatabase(), *Session::current(), 1, parent) {}

// The card model is made in the initialiser list because build already reads its noPartyLabel. The
// branch and contact lists are members of the form, so they outlive each card model that
// setCustomerType later creates.
Tcustomers_edit_form::Tcustomers_edit_form(Database &db, Session &session, int customerType, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_card(std::make_unique<CustomerCard>(db, session, customerType)),
      m_branches(db, session, parties::partyLists::branches()), m_contacts(db, session, parties::partyLists::contacts())
{
    setObjectName(QStringLiteral("customers_edit_form"));
    setProperty("formClass", QStringLiteral("Tcustomers_edit_form"));
    // build must come before setCustomerType, which works on the editors, tabs, grids and task
    // buttons that build creates.
    build();
    setCustomerType(customerType);
}

Tcustomers_edit_form::~Tcustomers_edit_form() = default;

QString Tcustomers_edit_form::caption() const { return partyCardCaption(m_card->customerType()); }

// Turns the card to the customer or supplier side. It can be called again on a built form: the
// widgets stay, and the model with whatever was typed in it is replaced.
void Tcustomers_edit_form::setCustomerType(int customerType)
{
    // Any type other than 2 becomes 1, so the rest of the class needs to tell just two cases
    // apart. The callbacks set up in build read m_card when they run and hold no pointer to the
    // old model, which is what makes this replacement possible.
    m_card = std::make_unique<CustomerCard>(m_db, m_session, customerType == 2 ? 2 : 1);
    // The new model knows nothing of the form's two lists until it gets them here. Its store
    // writes their rows too, so leaving this out would cut branches and contacts off from the
    // store.
    m_card->setChildLists(&m_branches, &m_contacts);
    setWindowTitle(caption());
    // The parameters are loaded before the code editor is set below, because UseOnlyGeneratedCodes
    // decides whether a code may be typed by hand.
    m_card->loadParameters();
    applySideEditors();
    applyPages();
    updateTasks();
    if (QWidget *code = m_editors.value(QStringLiteral("customer_code")))
        static_cast<QLineEdit *>(code)->setReadOnly(m_card->parameters().UseOnlyGeneratedCodes);
    // -1 stands for no party, as in reloadChildLists, and leaves the two lists without the rows of
    // the party shown before.
    m_branches.load(-1);
    m_contacts.load(-1);
    toScreen();
}

namespace {

// The supplier card's editors and their captions; the customer's other editors have no
// place on it.
const QHash<QString, QString> &supplierCaptions()
{
    // The keys are lower-case column names, as in m_editors. Being in this table is what puts an
    // editor on the supplier card. The house number has an empty caption on purpose: it stays on
    // the card, and the address caption above already names both.
    static const QHash<QString, QString> c = {
        {QStringLiteral("customer_code"), QStringLiteral("Κωδικός :")},
        {QStringLiteral("customer_lastname"), QStringLiteral("Επωνυμία :")},
        {QStringLiteral("customer_firstname"), QStringLiteral("Διακρ. Τίτλος :")},
        {QStringLiteral("customer_job_id"), QStringLiteral("Επάγγελμα :")},
        {QStringLiteral("customer_afm"), QStringLiteral("Α.Φ.Μ :")},
        {QStringLiteral("customer_category"), QStringLiteral("Κατηγορία :")},
        {QStringLiteral("customer_doy_id"), QStringLiteral("Δ.Ο.Υ :")},
        {QStringLiteral("customer_vatstate_id"), QStringLiteral("Φ.Π.Α :")},
        {QStringLiteral("customer_phone1"), QStringLiteral("Τηλέφωνο Ά :")},
        {QStringLiteral("customer_phone2"), QStringLiteral("Τηλέφωνο ΄Β :")},
        {QStringLiteral("customer_fax"), QStringLiteral("Fax :")},
        {QStringLiteral("customer_email"), QStringLiteral("E-mail :")},
        {QStringLiteral("customer_cellphone"), QStringLiteral("Κινητό :")},
        {QStringLiteral("customer_contact"), QStringLiteral("Υπεύθυνος Προμ. :")},
        {QStringLiteral("customer_web"), QStringLiteral("Web :")},
        {QStringLiteral("customer_address"), QStringLiteral("Διεύθυνση-Αριθ:")},
        {QStringLiteral("customer_addressnumber"), QString()},
        {QStringLiteral("customer_city"), QStringLiteral("Πόλη :")},
        {QStringLiteral("customer_geocode_id"), QStringLiteral("Γεωγρ. Περιοχή :")},
        {QStringLiteral("customer_country_id"), QStringLiteral("Χώρα :")},
        {QStringLiteral("customer_zipcode"), QStringLiteral("Τ.Κ :")},
        {QStringLiteral("customer_district"), QStringLiteral("Περιοχή :")},
        {QStringLiteral("customer_paymentway_id"), QStringLiteral("Τρόπος Πληρωμής :")},
        {QStringLiteral("customer_shipmentway_id"), QStringLiteral("Τρόπος Αποστολής :")},
        {QStringLiteral("customer_discount"), QStringLiteral("Έκπτωση :")},
        {QStringLiteral("customer_creditlimit"), QStringLiteral("Πιστωτικό Όριο :")},
        {QStringLiteral("customer_salesman_id"), QStringLiteral("Πωλητής :")},
        {QStringLiteral("customer_glcode"), QStringLiteral("Κωδ.Γεν.Λογ. :")},
        {QStringLiteral("customer_kepyo"), QStringLiteral("ΚΕΠΥΟ υπόχρεος :")},
        {QStringLiteral("customer_mhf"), QStringLiteral("ΜΗΦ υπόχρεος :")},
        {QStringLiteral("customer_vatregistration"), QStringLiteral("VAT REG. :")},
        {QStringLiteral("customer_reminder"), QStringLiteral("Σε παραστατικά:")},
        {QStringLiteral("customer_freefield1"), QStringLiteral("1ο Πεδίο :")},
        {QStringLiteral("customer_freefield2"), QStringLiteral("2ο Πεδίο :")},
        {QStringLiteral("customer_freefield3"), QStringLiteral("3ο Πεδίο :")},
        {QStringLiteral("customer_info"), QStringLiteral("Παρατηρήσεις :")},
        {QStringLiteral("customer_user_id"), QStringLiteral("Χρήστης :")},
    };
    return c;
}

} // namespace

// Fits the form rows to the side: on the supplier card it hides rows that supplierCaptions doesn't
// list and gives the rest the supplier's wording, and on the customer card it undoes both. It
// relies on m_customerCaptions and m_sideHidden, which keep what the earlier passes changed.
void Tcustomers_edit_form::applySideEditors()
{
    const bool suppliers = m_card->customerType() == 2;
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it) {
        QWidget *editor = it.value();
        // Some editors do not sit in a form layout, such as the two check boxes in the header,
        // which uses a horizontal one. They have no row or caption to change and are passed over.
        auto *form = editor->parentWidget() ? qobject_cast<QFormLayout *>(editor->parentWidget()->layout()) : nullptr;
        if (!form || form->indexOf(editor) < 0)
            continue;
        auto *label = qobject_cast<QLabel *>(form->labelForField(editor));
        // The caption is remembered on the first pass, before any supplier wording is written over
        // it. The contains test keeps later passes from saving a supplier caption as the
        // customer's one.
        if (label && !m_customerCaptions.contains(it.key()))
            m_customerCaptions.insert(it.key(), label->text());
        const auto supplier = supplierCaptions().constFind(it.key());
        const bool onCard = !suppliers || supplier != supplierCaptions().cend();
        // Only rows hidden here are shown again: the card hides others for its own reasons.
        if (!onCard) {
            form->setRowVisible(editor, false);
            m_sideHidden.insert(editor);
        } else if (m_sideHidden.remove(editor)) {
            form->setRowVisible(editor, true);
        }
        // For example customer_lastname shows "Επωνυμία :" on the supplier card and gets back the
        // caption build gave it when the card returns to customers. A row that is hidden on the
        // supplier side also keeps its customer caption.
        if (label)
            label->setText(suppliers && onCard ? *supplier : m_customerCaptions.value(it.key()));
    }
}

// Decides which tabs exist for this edition and side. It works in three steps: show what the
// edition offers, let the user's rights change that, then hide again what the edition or side must
// not have. The Page constants are tab indexes, so they have to follow the order in which build
// adds the tabs.
void Tcustomers_edit_form::applyPages()
{
    const int edition = m_session.Program_ID;
    const bool customers = m_card->customerType() == 1;
    // Starts from nothing shown between the services page and the last care page, so that tabs
    // left from the other side do not remain after a switch.
    for (int page = PageServices; page <= PageOpthalm21; ++page)
        m_pages->setTabVisible(page, false);
    if (customers && edition == 1)
        m_pages->setTabVisible(PageServices, true);
    else if (customers && edition == 2)
        for (int page = PagePrescriptions; page <= PageOpthalm21; ++page)
            m_pages->setTabVisible(page, page != PagePrescriptions || m_showPrescriptionTab);
    // Tab rights show or hide pages by index; the prescriptions page keeps what they say.
    m_card->loadRights();
    applyPageRights(m_card->rights(), m_pages);
    // What the rights left visible is read back here, before the care pages may be hidden below.
    // updateButtons uses the flag later to decide whether the prescriptions tab can be enabled.
    m_showPrescriptionTab = m_pages->isTabVisible(PagePrescriptions);
    // This repeats part of the choice above on purpose. applyPageRights works by index and may
    // show a page again that the edition or the supplier side doesn't have, so the limits are
    // applied once more after it.
    if (customers && edition == 2) {
        m_pages->setTabVisible(PageServices, false);
    } else {
        for (int page = PagePrescriptions; page <= PageOpthalm21; ++page)
            m_pages->setTabVisible(page, false);
        if (!customers)
            m_pages->setTabVisible(PageServices, false);
    }
    // The doctor is asked for only on customer cards of edition 2. The whole row is hidden, so its
    // caption goes with it.
    if (auto *form = qobject_cast<QFormLayout *>(m_doctor->parentWidget()->layout()))
        form->setRowVisible(m_doctor, customers && edition == 2);
    // A supplier's only lists are its branches and contacts.
    if (auto *inner = findChild<QTabWidget *>(QStringLiteral("Other_PageControl")))
        for (int i = 0; i < inner->count(); ++i)
            if (inner->widget(i)->objectName() != QLatin1String("Tasks_tab"))
                inner->setTabVisible(i, m_card->kind().careLists);
    // The page that was current may just have been hidden, so the card returns to the personal
    // page, which none of the steps above hides by itself.
    m_pages->setCurrentIndex(PagePersonal);
}

// Gives the contacts grid the branches as they now stand in m_branches, including rows not stored
// yet. It has to follow each change to the branches, or a contact would offer an old address or a
// removed branch.
void Tcustomers_edit_form::refreshBranchLookup()
{
    m_contacts.setLookup(QStringLiteral("BranchContact_Brach_id"), m_branches.branchItems(false, true));
    m_contactGrid->refill();
}

// Called by both the branch grid and the contact grid when their rows are to be posted. In the
// Editing and Inserting states nothing is written here: the rows wait in their lists until
// store_btnClick stores the card.
void Tcustomers_edit_form::postChildRows()
{
    // A stored party's rows go at once; a party being typed keeps them for its store.
    if (m_card->state() == State::Browsing) {
        // The card holds both lists through setChildLists, so its ordinary store writes their rows
        // as well. An empty message means success.
        const CardMessage msg = m_card->store();
        if (!msg.isEmpty())
            ShowMessageBox(msg.caption, msg.bigText, msg.smallText, false, false, true, QStringLiteral("Error"));
    }
    m_branchGrid->refill();
    refreshBranchLookup();
}

// Lets callers that know the form only as a QWidget drive it by setting properties. CustomerType
// must be set before Customer_id, because it replaces the card model and the party opened before
// would be gone. The event still goes on to the base class, which also sees other properties such
// as formClass.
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

// Creates a text editor, adds it to the page and binds it to a column. The page must have a
// QFormLayout, as the cast is not checked. The editor is filed under the lower-case column name,
// by which toScreen, loadLists and applySideEditors find it; a second editor for the same column
// would take the first one's place in the map.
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
        // A comma counts as the decimal point: "12,5" becomes 12.5 and is stored as a number. Text
        // that is still no number after that is stored as null, as is an empty editor.
        if (isNumericColumn(column)) {
            bool ok = false;
            const double d = QString(text).replace(u',', u'.').toDouble(&ok);
            v = ok ? QVariant(d) : QVariant();
        } else if (isDateColumn(column)) {
            // This runs on each keystroke, so a date is unreadable for most of the time it is
            // being typed. Until the text is complete the record keeps its earlier value, and
            // dateEditor deals with what is left when the user moves on.
            bool ok = false;
            v = typedDate(text, &ok);
            if (!ok)
                return; // checked when the editor is left
        }
        m_card->setValue(column, v);
        updateButtons();
    });
    if (isDateColumn(column))
        dateEditor(edit, column);
    return edit;
}

// Adds the check on leaving to a date editor made by line. The typed value itself is already in
// the card by then, so a readable date needs nothing more here.
void Tcustomers_edit_form::dateEditor(QLineEdit *edit, const QString &column)
{
    edit->setPlaceholderText(QStringLiteral("ηη/μμ/εεεε"));
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, column] {
        // Read-only dates, such as the figures on the statistics page, are made by line too and
        // get this handler, but the user can't have typed in them.
        if (m_loading || edit->isReadOnly())
            return;
        bool ok = false;
        typedDate(edit->text(), &ok);
        if (ok)
            return;
        // Not a date: the record keeps its value and the editor shows it again.
        const QDate kept = dateOf(m_card->value(column));
        // The editor goes back to the stored date before the message appears, so screen and record
        // agree again while the box is open. If there was no date, the editor is emptied.
        edit->setText(kept.isValid() ? kept.toString(QStringLiteral("dd/MM/yyyy")) : QString());
        ShowMessageBox(caption(), QStringLiteral("Η ημερομηνία δεν είναι έγκυρη."), QStringLiteral("Πληκτρολογήστε την ως ηη/μμ/εεεε."), false,
                       false, true, QStringLiteral("Attention"));
    });
}

// Like line, for longer text. The signal used here also fires when the program sets the text, so
// the m_loading test is essential: without it toScreen would write each shown note back into the
// card as if it had been typed.
QPlainTextEdit *Tcustomers_edit_form::memo(QWidget *page, const QString &name, const QString &column, const QString &caption)
{
    auto *edit = new QPlainTextEdit(page);
    edit->setObjectName(name);
    edit->setProperty("dataField", column.toLower());
    // Tab moves on to the next editor instead of entering a tab character. Enter stays a line
    // break, which is why eventFilter leaves these editors out.
    edit->setTabChangesFocus(true);
    edit->setMaximumHeight(90);
    static_cast<QFormLayout *>(page->layout())->addRow(caption, edit);
    m_editors.insert(column.toLower(), edit);
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, column] {
        if (m_loading)
            return;
        m_card->setValue(column, edit->toPlainText());
        updateButtons();
    });
    return edit;
}

// Creates a check box bound to a column that stores 1 or 0. Its signal also fires when toScreen
// sets the box, so the m_loading test keeps a redraw from counting as an edit.
QCheckBox *Tcustomers_edit_form::check(QWidget *page, const QString &name, const QString &column, const QString &caption)
{
    auto *box = new QCheckBox(caption, page);
    box->setObjectName(name);
    box->setProperty("dataField", column.toLower());
    // In a form layout the box takes the field side of a row without a caption, as its text is its
    // own. The header panel has a horizontal layout, where it is just appended.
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

// Creates a list bound to a column. The value stored is the item's data, not its text, and the
// signal comes only from the user's choice, not from setCurrentIndex. Choosing the blank first row
// stores null, which clears the column.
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

// Refills a list behind a blank first row whose value is null. toScreen relies on that row being
// at index 0. Clearing also loses the current choice, so a refill has to be followed by toScreen
// to show the record's value again.
void Tcustomers_edit_form::fillCombo(QComboBox *box, const QList<QPair<QVariant, QString>> &items)
{
    box->clear();
    box->addItem(QString(), QVariant());
    for (const auto &item : items)
        box->addItem(item.second, item.first);
}

// Creates all the widgets and their connections, once, from the constructor. The order matters:
// tabs are added in the order of the Page constants, labels are looked up after their rows exist,
// and the event filter and loadLists come last because they go through the editors and lists made
// before them.
void Tcustomers_edit_form::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto *header = new QHBoxLayout;
    m_code = new QLabel(this);
    m_code->setObjectName(QStringLiteral("code_lbl"));
    m_title = new QLabel(m_card->noPartyLabel(), this);
    m_title->setObjectName(QStringLiteral("title_lbl"));
    header->addWidget(m_code);
    header->addWidget(m_title, 1);
    auto *headerPanel = new QWidget(this);
    headerPanel->setLayout(new QHBoxLayout);
    check(headerPanel, QStringLiteral("NotActive"), QStringLiteral("Customer_NotActive"), QStringLiteral("Μη Ενεργός"));
    check(headerPanel, QStringLiteral("ExistsInArchive"), QStringLiteral("Customer_ExistsInArchive"), QStringLiteral("Αρχείο/GDPR"));
    // The customer's group and its colour, as stored (the group is chosen on the personal tab).
    m_groupColor = new QLabel(headerPanel);
    m_groupColor->setObjectName(QStringLiteral("customergroup_color"));
    m_groupColor->setMinimumWidth(80);
    headerPanel->layout()->addWidget(m_groupColor);
    header->addWidget(headerPanel);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    // Each page scrolls when the card is smaller than its fields (a 1366×768 screen): every
    // field stays reachable.
    auto page = [&](const QString &name, const QString &title, bool scrolls = true) {
        // Both branches return the widget that carries the form layout, so callers can add rows
        // without knowing which kind of page they got. On a scrolling page the tab itself holds
        // the scroll area, named with "_scroll", and the returned widget lies inside it.
        if (!scrolls) {
            auto *w = new QWidget(m_pages);
            w->setObjectName(name);
            w->setLayout(new QFormLayout);
            m_pages->addTab(w, title);
            return w;
        }
        auto *scroll = new QScrollArea(m_pages);
        scroll->setObjectName(name + QStringLiteral("_scroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *w = new QWidget;
        w->setObjectName(name);
        w->setLayout(new QFormLayout);
        scroll->setWidget(w);
        m_pages->addTab(scroll, title);
        return w;
    };
    QWidget *personal = page(QStringLiteral("personal_tab"), QStringLiteral("Προσωπικά"));
    QWidget *economics = page(QStringLiteral("Economics_tab"), QStringLiteral("Οικονομικά"));
    auto *branchTab = new QWidget(m_pages);
    branchTab->setObjectName(QStringLiteral("branch_tab"));
    m_pages->addTab(branchTab, QStringLiteral("Υποκαταστήματα"));
    QWidget *other = page(QStringLiteral("other_tab"), QStringLiteral("Λοιπά"));
    QWidget *stats = page(QStringLiteral("Statistics_tab"), QStringLiteral("Στατιστικά"));
    // The care tabs of the optical edition; their lists are built by their own modules,
    // the card only shows, hides and enables the pages.
    auto *services = new QWidget(m_pages);
    services->setObjectName(QStringLiteral("Services_Tab"));
    m_pages->addTab(services, QStringLiteral("Παροχή"));
    // The care pages hold their own grids, which scroll themselves.
    QList<QWidget *> carePages{page(QStringLiteral("prescriptions_tab"), QStringLiteral("Συνταγές"), false),
                               page(QStringLiteral("Hearing_Tab"), QStringLiteral("Ακοομετρία"), false),
                               page(QStringLiteral("history_tab"), QStringLiteral("Ιστορικό"), false),
                               page(QStringLiteral("measurements_tab"), QStringLiteral("Μετρήσεις"), false),
                               page(QStringLiteral("tests_tab"), QStringLiteral("Δοκιμές"), false),
                               page(QStringLiteral("Opthalm21_tab"), QStringLiteral("21 Σημεία"), false)};
    // The care tabs reach the card only through these callbacks. They look up m_card at the moment
    // of the call, so they keep working after setCustomerType has replaced the model.
    CustomerCareTabs::Card careCard;
    careCard.customerId = [this] { return m_card->customerId(); };
    careCard.value = [this](const QString &column) { return m_card->value(column); };
    careCard.setValue = [this](const QString &column, const QVariant &value) {
        m_card->setValue(column, value);
        // The care tab changed the card behind the editors' backs, so they are redrawn to show the
        // new value.
        toScreen();
    };
    careCard.refresh = [this] { refresh_btnClick(); };
    careCard.caption = [this] { return caption(); };
    m_care = new CustomerCareTabs(m_db, m_session, this, carePages, std::move(careCard));

    // Personal data.
    line(personal, QStringLiteral("code"), QStringLiteral("Customer_Code"), QStringLiteral("Κωδικός :"));
    auto *codeButton = new QToolButton(personal);
    codeButton->setObjectName(QStringLiteral("code_btn"));
    codeButton->setText(QStringLiteral("…"));
    static_cast<QFormLayout *>(personal->layout())->addRow(QString(), codeButton);
    connect(codeButton, &QToolButton::clicked, this, &Tcustomers_edit_form::codeButtonClick);
    // Edition 2 labels the two name fields as surname and first name; the other editions use
    // company name and trading title. The columns behind them are the same.
    const bool general = m_session.Program_ID != 2;
    line(personal, QStringLiteral("lastname"), QStringLiteral("Customer_Lastname"),
         general ? QStringLiteral("Επωνυμία :") : QStringLiteral("Επώνυμο :"));
    line(personal, QStringLiteral("firstname"), QStringLiteral("Customer_Firstname"),
         general ? QStringLiteral("Διακριτικός Τίτλος :") : QStringLiteral("Όνομα :"));
    auto *form = static_cast<QFormLayout *>(personal->layout());
    // The two labels exist only after their rows were added, so they are fetched here.
    // updateButtons makes them bold while a new party is typed.
    m_lastnameLabel = qobject_cast<QLabel *>(form->labelForField(m_editors.value(QStringLiteral("customer_lastname"))));
    m_codeCaption = qobject_cast<QLabel *>(form->labelForField(m_editors.value(QStringLiteral("customer_code"))));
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
        // The warning is shown just for a number the user typed, not for one that toScreen loaded.
        // The flag is cleared before the box opens because the box takes the focus, which can fire
        // editingFinished again and would repeat the message.
        if (!warning.isEmpty() && afm->isModified()) {
            afm->setModified(false);
            ShowMessageBox(caption(), warning, QString(), false, false, true, QStringLiteral("Attention"));
        }
    });
    combo(personal, QStringLiteral("doy"), QStringLiteral("Customer_doy_id"), QStringLiteral("Δ.Ο.Υ. :"));
    combo(personal, QStringLiteral("job"), QStringLiteral("Customer_job_id"), QStringLiteral("Επάγγελμα :"));
    // The word itself is stored, so value and text are the same.
    fillCombo(combo(personal, QStringLiteral("sex"), QStringLiteral("Customer_sex"), QStringLiteral("Φύλο :")),
              {{QStringLiteral("ΑΝΔΡΑΣ"), QStringLiteral("ΑΝΔΡΑΣ")}, {QStringLiteral("ΓΥΝΑΙΚΑ"), QStringLiteral("ΓΥΝΑΙΚΑ")}});
    line(personal, QStringLiteral("dateofbirth"), QStringLiteral("Customer_dateofBirth"), QStringLiteral("Ημ/νία Γέννησης :"));
    combo(personal, QStringLiteral("customergroup"), QStringLiteral("Customer_CustomerGroup_id"), QStringLiteral("Ομάδα :"));
    line(personal, QStringLiteral("systhse"), QStringLiteral("Customer_systhse"), QStringLiteral("Ποιός σας Σύστησε :"));
    line(personal, QStringLiteral("address"), QStringLiteral("Customer_Address"), QStringLiteral("Διεύθυνση :"));
    line(personal, QStringLiteral("addressNumber"), QStringLiteral("Customer_AddressNumber"), QStringLiteral("Αριθμός :"));
    line(personal, QStringLiteral("city"), QStringLiteral("Customer_City"), QStringLiteral("Πόλη :"));
    line(personal, QStringLiteral("zipcode"), QStringLiteral("Customer_Zipcode"), QStringLiteral("Τ.Κ. :"));
    line(personal, QStringLiteral("district"), QStringLiteral("Customer_District"), QStringLiteral("Περιοχή :"));
    combo(personal, QStringLiteral("geocode"), QStringLiteral("Customer_geocode_id"), QStringLiteral("Γεωγρ. Περιοχή :"));
    combo(personal, QStringLiteral("country"), QStringLiteral("Customer_country_id"), QStringLiteral("Χώρα :"));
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
    line(contact, QStringLiteral("facebook"), QStringLiteral("Customer_facebook"), QStringLiteral("facebook :"));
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
    QComboBox *paymentWay = combo(economics, QStringLiteral("paymentway"), QStringLiteral("Customer_paymentway_id"), QStringLiteral("Τρόπος Πληρωμής :"));
    combo(economics, QStringLiteral("shipmentway"), QStringLiteral("Customer_shipmentway_id"), QStringLiteral("Τρόπος Αποστολής :"));
    combo(economics, QStringLiteral("vatstate"), QStringLiteral("Customer_vatstate_id"), QStringLiteral("Καθεστώς ΦΠΑ :"));
    fillCombo(combo(economics, QStringLiteral("VoucherDefaultPrices"), QStringLiteral("Customer_VoucherDefaultPrices"),
                    QStringLiteral("Τιμές Παραστατικών :")),
              textItems(priceLevels()));
    fillCombo(combo(economics, QStringLiteral("AfterDiscountVoucherDefaultPrices"), QStringLiteral("Customer_AfterDiscountVoucherDefaultPrices"),
                    QStringLiteral("Τιμές μετά την Έκπτωση :")),
              textItems(priceLevels()));
    line(economics, QStringLiteral("DestinationPlace"), QStringLiteral("Customer_DestinationPlace"), QStringLiteral("Τόπος Προορισμού :"));
    line(economics, QStringLiteral("ReceiptCard"), QStringLiteral("Customer_ReceiptCard"), QStringLiteral("Κάρτα Αποδείξεων :"));
    // The two obligations are coded the opposite way round.
    fillCombo(combo(economics, QStringLiteral("kepyo"), QStringLiteral("Customer_kepyo"), QStringLiteral("ΚΕΠΥΟ :")),
              {{1, QStringLiteral("Υπόχρεος")}, {0, QStringLiteral("Μη υπόχρεος")}});
    // Zero is a real answer here and differs from no answer: sameValue keeps null apart from 0, so
    // a record without a value shows the blank row and not "Υπόχρεος".
    fillCombo(combo(economics, QStringLiteral("MHF"), QStringLiteral("Customer_MHF"), QStringLiteral("ΜΗΦ :")),
              {{0, QStringLiteral("Υπόχρεος")}, {1, QStringLiteral("Μη υπόχρεος")}});
    line(economics, QStringLiteral("VatRegistration"), QStringLiteral("Customer_VatRegistration"), QStringLiteral("Αρ. Μητρώου ΦΠΑ :"));
    check(economics, QStringLiteral("noVatDiscount"), QStringLiteral("Customer_noVatDiscount"), QStringLiteral("Δεν έχει δικαίωμα έκπτωσης ΦΠΑ"));
    combo(economics, QStringLiteral("vatexclude"), QStringLiteral("Customer_vatexclude_id"), QStringLiteral("Απαλλαγή ΦΠΑ :"));
    fillCombo(combo(economics, QStringLiteral("category"), QStringLiteral("Customer_category"), QStringLiteral("Κατηγορία :")),
              {{QStringLiteral("Φυσικό Πρόσωπο"), QStringLiteral("Φυσικό Πρόσωπο")}, {QStringLiteral("Νομικό Πρόσωπο"), QStringLiteral("Νομικό Πρόσωπο")}});
    line(economics, QStringLiteral("identityNumber"), QStringLiteral("Customer_identityNumber"), QStringLiteral("Αρ. Ταυτότητας :"));
    line(economics, QStringLiteral("mothername"), QStringLiteral("Customer_MotherName"), QStringLiteral("Μητρώνυμο :"));
    line(economics, QStringLiteral("placeOfBirth"), QStringLiteral("Customer_placeOfBirth"), QStringLiteral("Τόπος Γέννησης :"));
    combo(economics, QStringLiteral("RegularProductCategory"), QStringLiteral("Customer_RegularProductCategory_id"),
          QStringLiteral("Κατηγορία Ειδών :"));
    combo(economics, QStringLiteral("RegularProductManufacturer"), QStringLiteral("Customer_RegularProductManufacturer_id"),
          QStringLiteral("Κατασκευαστής :"));
    combo(economics, QStringLiteral("RegularProductManufacturerType"), QStringLiteral("Customer_RegularProductManufacturerType_id"),
          QStringLiteral("Τύπος Κατασκευαστή :"));
    check(economics, QStringLiteral("Storage2Transfer"), QStringLiteral("Customer_Storage2Transfer"),
          QStringLiteral("Επιλογή αποθηκευτικού χώρου στις μεταφορές"));
    // Opening the economics page puts the cursor on the payment way, not on the first field of the
    // page.
    connect(m_pages, &QTabWidget::currentChanged, this, [paymentWay](int index) {
        if (index == PageEconomics)
            paymentWay->setFocus();
    });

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
    // A new branch row is given the customer's VAT state as the card holds it now, typed but not
    // yet stored values included.
    m_branchGrid->insertRow = [this] { return m_branches.addRow(m_card->value(QStringLiteral("Customer_vatstate_id"))); };
    m_branchGrid->postRows = [this] { postChildRows(); };
    // A contact can name a branch typed in the same sitting, before either is stored.
    m_branchGrid->cellChanged = [this](int, const QString &field) {
        // Of the branch columns, just the address makes the contacts' branch list refresh; edits
        // to the others leave it as it is.
        if (field.compare(QLatin1String("Branch_Address"), Qt::CaseInsensitive) == 0)
            refreshBranchLookup();
    };
    m_contactGrid->postRows = [this] { postChildRows(); };
    // Runs when a row of the branch grid is to be deleted. The question comes first, and the row
    // is removed only after a yes; when remove returns false nothing more happens. After a removal
    // the contacts' lookup is refreshed too, so that the deleted branch can no longer be chosen
    // there.
    m_branchGrid->deleteRow = [this](int row) {
        if (ShowMessageBox(caption(),
                           QStringLiteral("Είστε σίγουρος για τη διαγραφή του υποκαταστήματος ;\rΒεβαιωθήτε οτι δεν υπάρχουν επαφές "
                                          "συνδεδεμένες με το υποκατάστημα."),
                           QString(), true, true, false, QStringLiteral("Attention"))
                == mrYes
            && m_branches.remove(row)) {
            m_branchGrid->refill();
            refreshBranchLookup();
            ShowMessageBox(caption(), QStringLiteral("Η διαγραφή του υποκαταστήματος ολοκληρώθηκε με επιτυχία."), QString(), false, false,
                           true, QStringLiteral("Done"));
        }
    };
    // Works like the branch deletion above, but nothing else refers to a contact, so refilling its
    // own grid is enough.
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
    combo(other, QStringLiteral("tameio"), QStringLiteral("Customer_tameio_id"), QStringLiteral("Ταμείο :"));
    combo(other, QStringLiteral("salesman"), QStringLiteral("Customer_salesman_id"), QStringLiteral("Πωλητής :"));
    line(other, QStringLiteral("GDPRdate"), QStringLiteral("Customer_GDPRdate"), QStringLiteral("Ημ/νία GDPR :"));
    line(other, QStringLiteral("reminder"), QStringLiteral("Customer_reminder"), QStringLiteral("Σε παραστατικά:"));
    memo(other, QStringLiteral("info"), QStringLiteral("Customer_info"), QStringLiteral("Παρατηρήσεις :"));

    // E-commerce access; the passwords are typed masked and never shown.
    line(other, QStringLiteral("b2bUsername"), QStringLiteral("Customer_b2bUsername"), QStringLiteral("B2B Χρήστης :"));
    // The password echo mode does more than mask the typing: toScreen uses it to recognise these
    // editors and shows a row of dots as a placeholder in place of the value.
    line(other, QStringLiteral("b2bPassword"), QStringLiteral("Customer_b2bPassword"), QStringLiteral("B2B Κωδικός :"))
        ->setEchoMode(QLineEdit::Password);
    check(other, QStringLiteral("b2bisActive"), QStringLiteral("Customer_b2bisActive"), QStringLiteral("Ενεργός"));
    line(other, QStringLiteral("LinkID"), QStringLiteral("Customer_LinkID"), QStringLiteral("Link ID :"));
    line(other, QStringLiteral("eshopUsername"), QStringLiteral("Customer_eshopUsername"), QStringLiteral("eshop Χρήστης :"));
    line(other, QStringLiteral("eshopPassword"), QStringLiteral("Customer_eshopPassword"), QStringLiteral("eshop Κωδικός :"))
        ->setEchoMode(QLineEdit::Password);
    check(other, QStringLiteral("eshopisActive"), QStringLiteral("Customer_eshopisActive"), QStringLiteral("Ενεργός"));
    // Kept in a member because applyPages shows or hides this row by edition and side.
    m_doctor = combo(other, QStringLiteral("doctor"), QStringLiteral("Customer_doctor_id"), QStringLiteral("Ιατρός :"));
    // Runs after the fields above so that the tabs with the files, agreements, relatives and tasks
    // lie below them on the page.
    buildOtherLists(other);
    buildServices(services);

    // Statistics: kept by the ledger and the recalculation, never typed.
    const QList<QPair<QString, QString>> figures{
        {QStringLiteral("Customer_balance"), QStringLiteral("Υπόλοιπο :")},
        {QStringLiteral("Customer_openbalance"), QStringLiteral("Υπόλοιπο Έναρξης :")},
        {QStringLiteral("Customer_plafon"), QStringLiteral("Πλαφόν :")},
        {QStringLiteral("Customer_sumTziros"), QStringLiteral("Τζίρος :")},
        {QStringLiteral("Customer_miktoKerdos"), QStringLiteral("Μικτό Κέρδος :")},
        {QStringLiteral("Customer_dateofPay"), QStringLiteral("Ημ/νία Πληρωμής :")},
        {QStringLiteral("Customer_VouchersCounter"), QStringLiteral("Τιμολόγια Αριθ. :")},
        {QStringLiteral("Customer_VouchersSum"), QStringLiteral("Τιμολόγια Αξία :")},
        {QStringLiteral("Customer_pistwtikaCounter"), QStringLiteral("Πιστωτικά Αριθ. :")},
        {QStringLiteral("Customer_pistwtikaSum"), QStringLiteral("Πιστωτικά Αξία :")},
        {QStringLiteral("Customer_xrewsh_dateoflast"), QStringLiteral("Ημ/νία Τελ. Χρέωσης :")},
        {QStringLiteral("Customer_xrewsh_proodeftika"), QStringLiteral("Προοδευτική Χρέωση :")},
        {QStringLiteral("Customer_pistwsh_dateoflast"), QStringLiteral("Ημ/νία Τελ. Πίστωσης :")},
        {QStringLiteral("Customer_pistwsh_proodeftika"), QStringLiteral("Προοδευτική Πίστωση :")},
        {QStringLiteral("Customer_ekkremhBills"), QStringLiteral("Εκκρεμή Αξιόγραφα :")},
        {QStringLiteral("Customer_expiredBills"), QStringLiteral("Ληξιπρόθεσμα Αξιόγραφα :")},
        {QStringLiteral("Customer_Bonus"), QStringLiteral("Bonus :")},
        {QStringLiteral("Customer_BonusPaid"), QStringLiteral("Bonus Εξαργ. :")},
        {QStringLiteral("Customer_dateofEntry"), QStringLiteral("Ημ/νία Καταχώρησης :")},
    };
    for (const auto &f : figures) {
        // The object name is the column without its prefix of nine characters: "Customer_balance"
        // gives "balance".
        QString name = f.first.mid(9); // without "Customer_"
        // line also connects the handlers for typing, but a read-only editor lets none through, so
        // these figures are shown by toScreen and not written back.
        line(stats, name, f.first, f.second)->setReadOnly(true);
    }
    QComboBox *creator = combo(stats, QStringLiteral("User_ID"), QStringLiteral("Customer_User_ID"), QStringLiteral("Χρήστης :"));
    // Shows the stored user and can't be changed. It is a list and not a text field because the
    // record holds an id, which loadLists pairs with the user's name.
    creator->setEnabled(false);
    m_storageGrid = new DataGrid(stats);
    m_storageGrid->setObjectName(QStringLiteral("CustomersStorages_grid"));
    // The first argument of each column is the field name in the result of the storages query.
    // reloadChildLists reads the values by these names and in this order, so a misspelt name would
    // leave its column without its figures.
    m_storageModel = new GridTableModel(
        {GridColumn(QStringLiteral("storage_title"), QStringLiteral("Αποθηκευτικός Χώρος")),
         GridColumn(QStringLiteral("CustomerStorage_Customer_Balance"), QStringLiteral("Υπόλοιπο"), ColumnType::Money),
         GridColumn(QStringLiteral("CustomerStorage_Customer_SumTziros"), QStringLiteral("Τζίρος"), ColumnType::Money),
         GridColumn(QStringLiteral("CustomerStorage_Customer_VouchersCounter"), QStringLiteral("Τιμολόγια Αριθ."), ColumnType::Integer),
         GridColumn(QStringLiteral("CustomerStorage_Customer_VouchersSum"), QStringLiteral("Τιμολόγια Αξία"), ColumnType::Money),
         GridColumn(QStringLiteral("CustomerStorage_Customer_PistwtikaCounter"), QStringLiteral("Πιστωτικά Αριθ."), ColumnType::Integer),
         GridColumn(QStringLiteral("CustomerStorage_Customer_PistwtikaSum"), QStringLiteral("Πιστωτικά Αξία"), ColumnType::Money),
         GridColumn(QStringLiteral("CustomerStorage_Customer_Xrewsh_Proodeftika"), QStringLiteral("Προοδευτική Χρέωση"), ColumnType::Money),
         GridColumn(QStringLiteral("CustomerStorage_Customer_Xrewsh_DateofLast"), QStringLiteral("Ημ/νία Τελ. Χρέωσης"), ColumnType::Date),
         GridColumn(QStringLiteral("CustomerStorage_Customer_Pistwsh_Proodeftika"), QStringLiteral("Προοδευτική Πίστωση"), ColumnType::Money),
         GridColumn(QStringLiteral("CustomerStorage_Customer_Pistwsh_DateofLast"), QStringLiteral("Ημ/νία Τελ. Πίστωσης"), ColumnType::Date),
         GridColumn(QStringLiteral("CustomerStorage_Customer_EkkremhBills"), QStringLiteral("Εκκρεμή Αξιόγραφα"), ColumnType::Money),
         GridColumn(QStringLiteral("CustomerStorage_Customer_ExpiredBills"), QStringLiteral("Ληξιπρόθεσμα Αξιόγραφα"), ColumnType::Money)},
        m_storageGrid);
    m_storageGrid->setModel(m_storageModel);
    static_cast<QFormLayout *>(stats->layout())->addRow(m_storageGrid);

    // Buttons of the lower panel and their toolbar twins.
    auto *panel = new QHBoxLayout;
    // Makes one action with two buttons, one in the lower panel and one in the toolbar. The
    // toolbar one only clicks the other, so the slot is connected once. A click on a disabled
    // button does nothing, which is why updateButtons sets the state of both.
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
    // The order of these four calls fixes their index in m_actions: 0 new, 1 delete or cancel, 2
    // refresh, 3 store. updateButtons addresses them by these numbers, so an action added or moved
    // here must be matched there.
    action(QStringLiteral("add_new"), QStringLiteral("add_new_bar"), QStringLiteral("Νέα Καταχώρηση"), &Tcustomers_edit_form::add_newClick);
    action(QStringLiteral("delete_btn"), QStringLiteral("delete_bar"), QStringLiteral("Διαγραφή"), &Tcustomers_edit_form::delete_btnClick);
    action(QStringLiteral("refresh_btn"), QStringLiteral("refresh_bar"), QStringLiteral("Ανανέωση"), &Tcustomers_edit_form::refresh_btnClick);
    action(QStringLiteral("store_btn"), QStringLiteral("store_bar"), QStringLiteral("Αποθήκευση"), &Tcustomers_edit_form::store_btnClick);
    // This button and the two after it are not in m_actions, so updateButtons leaves them enabled.
    // Their handlers have to cope with a closed card themselves.
    auto *recalc = new QPushButton(QStringLiteral("Επαναϋπολογισμός"), this);
    recalc->setObjectName(QStringLiteral("recalc"));
    connect(recalc, &QPushButton::clicked, this, &Tcustomers_edit_form::recalcClick);
    panel->addWidget(recalc);
    auto *documents = new QPushButton(QStringLiteral("Παραστατικά"), this);
    documents->setObjectName(QStringLiteral("Sales_Vouchers_View_btn"));
    connect(documents, &QPushButton::clicked, this, &Tcustomers_edit_form::documentsClick);
    panel->addWidget(documents);
    auto *close = new QPushButton(QStringLiteral("Κλείσιμο"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    panel->addWidget(close);
    // The print menu gets functions and not values, since the party and its type change during the
    // life of the form.
    bar->addWidget(customerprints::menuButton(this, m_db, m_session, [this] { return m_card->customerId(); },
                                              [this] { refresh_btnClick(); }, [this] { return m_card->customerType(); }));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("Search_txt1"));
    connect(m_search, &QLineEdit::returnPressed, this, &Tcustomers_edit_form::Search_txt1Enter);
    bar->addWidget(m_search, 1);

    layout->addLayout(bar);
    layout->addLayout(header);
    layout->addWidget(m_pages, 1);
    layout->addLayout(panel);
    // Editors are watched for the keys that move between fields. The map must be complete by now:
    // an editor created after this loop would miss that handling.
    for (QWidget *editor : std::as_const(m_editors))
        editor->installEventFilter(this);
    m_search->installEventFilter(this);
    // Needs the combos and also the lists that buildOtherLists and buildServices have put into
    // m_lists.
    loadLists();
    // A list's table written in another window: the card offers the new rows at once.
    connect(&ListChanges::instance(), &ListChanges::changed, this, [this] {
        // Refilling the combos clears their choice, so toScreen has to follow. Values already in
        // the card are not lost by this, because the editors write to it as the user types.
        loadLists();
        toScreen();
    });
}

// Handles two things ahead of the watched widgets: a click into the search box and the keys that
// move from field to field. Returning true stops the event there; returning false or calling the
// base class lets the widget have it.
bool Tcustomers_edit_form::eventFilter(QObject *watched, QEvent *e)
{
    // A click brings back the text of the last search with the cursor at its end, ready to be
    // changed. The press is swallowed, because the editor would otherwise move the cursor to the
    // place that was clicked.
    if (watched == m_search && e->type() == QEvent::MouseButtonPress) {
        m_search->setFocus(Qt::MouseFocusReason);
        m_search->setText(m_card->GLOBAL_Search_txt);
        m_search->setCursorPosition(int(m_search->text().size()));
        return true;
    }
    // The search box is left out because Enter starts its search, and the memos because Enter and
    // the arrows belong to their text.
    if (e->type() == QEvent::KeyPress && watched != m_search && !qobject_cast<QPlainTextEdit *>(watched)) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // The keypad flag is masked out so that Enter on the numeric keypad counts as Enter
        // without a modifier. With Shift, Ctrl or Alt held the keys keep their usual meaning.
        const auto modifiers = static_cast<QKeyEvent *>(e)->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down || key == Qt::Key_Up)) {
            if (auto *box = qobject_cast<QComboBox *>(watched); box && box->view()->isVisible())
                return false; // an open list takes its own keys
            // Up goes to the previous field; Enter and Down go to the next. Since the key is
            // swallowed, the arrows do not change the choice of a closed combo that merely has the
            // focus.
            focusNextPrevChild(key != Qt::Key_Up);
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, e);
}

// Reads the choices for the combos and for the lookup columns of the grids. It runs at build time,
// after a change in one of the lists and after a tax registry reply was applied. It leaves the
// combos on their blank row, so callers on a live card call toScreen next.
void Tcustomers_edit_form::loadLists()
{
    const qint64 company = m_session.Company_ID;
    // The tax offices are read once and used twice, for the customer's own field here and for the
    // branches further down.
    const lists::Items doy = lists::taxOffices(m_db);
    fillCombo(static_cast<QComboBox *>(m_editors.value(QStringLiteral("customer_doy_id"))), doy);
    fillCombo(static_cast<QComboBox *>(m_editors.value(QStringLiteral("customer_job_id"))), lists::jobs(m_db));
    fillCombo(static_cast<QComboBox *>(m_editors.value(QStringLiteral("customer_doctor_id"))), lists::doctors(m_db, company));
    fillCombo(static_cast<QComboBox *>(m_editors.value(QStringLiteral("customer_user_id"))), lists::users(m_db, company, lists::By::Title));
    // Looks the combo up by the lower-case form of the column name and skips the column when there
    // is no such combo, whereas the four lists above are cast without a check and need their
    // editors to exist.
    auto fill = [&](const char *column, const lists::Items &items) {
        if (auto *box = qobject_cast<QComboBox *>(m_editors.value(QString::fromLatin1(column).toLower())))
            fillCombo(box, items);
    };
    fill("Customer_geocode_id", lists::geocodes(m_db));
    fill("Customer_country_id", lists::countries(m_db));
    fill("Customer_tameio_id", lists::insuranceFunds(m_db));
    fill("Customer_vatexclude_id", lists::vatExcludes(m_db, lists::By::Code));
    fill("Customer_CustomerGroup_id", lists::customerGroups(m_db, company));
    fill("Customer_paymentway_id", lists::paymentWays(m_db, company, lists::By::Title));
    fill("Customer_shipmentway_id", lists::shipmentWays(m_db, company));
    fill("Customer_salesman_id", lists::salesmen(m_db, company));
    fill("Customer_RegularProductCategory_id", lists::productCategories(m_db, company, lists::By::Title));
    fill("Customer_RegularProductManufacturer_id", lists::manufacturers(m_db, company));
    fill("Customer_RegularProductManufacturerType_id", lists::manufacturerTypes(m_db, company));
    // Who referred the customer: typed freely, offered from the texts already used.
    if (auto *referrer = qobject_cast<QLineEdit *>(m_editors.value(QStringLiteral("customer_systhse")))) {
        auto *completer = new QCompleter(lists::referrers(m_db, company), referrer);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        // On the first run there is no completer yet, and deleting null does nothing. Later runs
        // drop the earlier one here before the new one, with the texts used by then, takes its
        // place.
        delete referrer->completer();
        referrer->setCompleter(completer);
    }
    // The VAT states depend on the session's region and are not asked from the database. Customer
    // and branches share the same items.
    const lists::Items vat = lists::vatStates(m_session.Region);
    fillCombo(static_cast<QComboBox *>(m_editors.value(QStringLiteral("customer_vatstate_id"))), vat);
    m_branches.setLookup(QStringLiteral("Branch_vatstate_id"), vat);
    m_branches.setLookup(QStringLiteral("Branch_doy_id"), doy);
    cardListLookups();
}

// Shows the card model in the editors, the header and the branch and contact grids, then updates
// the buttons. The model is the only source: text that is not in it, such as a half-typed date, is
// replaced. It may be called at any time after build, whatever the card's state.
void Tcustomers_edit_form::toScreen()
{
    // Check boxes and memos report changes made by the program just like those of the user. While
    // this flag is set their handlers return at once, so a redraw doesn't write into the card.
    m_loading = true;
    for (auto it = m_editors.constBegin(); it != m_editors.constEnd(); ++it) {
        const QVariant v = m_card->value(it.key());
        if (auto *edit = qobject_cast<QLineEdit *>(it.value())) {
            if (edit->echoMode() == QLineEdit::Password) {
                // A stored password is kept, not shown: typing replaces it.
                edit->clear();
                // The dots tell the user that a password is stored without showing it or its
                // length; their number is fixed.
                edit->setPlaceholderText(v.toString().isEmpty() ? QString() : QStringLiteral("••••••"));
            } else if (isDateColumn(it.key()) || v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
                const QDate d = dateOf(v);
                edit->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
            } else {
                edit->setText(v.toString());
            }
            // What was set here is not the user's typing. The tax number check asks isModified and
            // would otherwise warn about a number that was merely loaded.
            edit->setModified(false);
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(it.value())) {
            text->setPlainText(v.toString());
        } else if (auto *box = qobject_cast<QCheckBox *>(it.value())) {
            // The value may come as a number, a boolean or a text. toInt handles 1 and true, but
            // the text "true" converts to 0, so it is tested by itself. Null shows as not checked.
            box->setChecked(v.toInt() != 0 || v.toString() == QLatin1String("true"));
        } else if (auto *combo = qobject_cast<QComboBox *>(it.value())) {
            // The search starts at 1 because row 0 is the blank one, which stays chosen when
            // nothing matches. An id that is missing from the list therefore shows blank, while
            // the card keeps its value: setCurrentIndex does not trigger the combo's handler.
            int index = 0;
            for (int i = 1; i < combo->count(); ++i)
                if (sameValue(combo->itemData(i), v))
                    index = i;
            combo->setCurrentIndex(index);
        }
    }
    const bool open = m_card->state() != State::Closed;
    m_code->setText(open ? m_card->codeLabel() : QString());
    m_title->setText(open ? m_card->titleLabel() : m_card->noPartyLabel());
    groupColorToScreen();
    m_branchGrid->refill();
    m_contactGrid->refill();
    // The flag is lowered only after the last widget has been filled. A return added above this
    // line would leave it set, and from then on the editors would ignore what the user types.
    m_loading = false;
    updateButtons();
}

void Tcustomers_edit_form::groupColorToScreen()
{
    // The group's colour is stored as 0x00BBGGRR.
    const QVariant title = m_card->value(QStringLiteral("CustomerGroup_title"));
    const QVariant color = m_card->value(QStringLiteral("CustomerGroup_color"));
    m_groupColor->setText(title.toString());
    // Without a colour the style is emptied, or the label would keep the colour of the party shown
    // before.
    if (color.isNull() || color.toString().isEmpty()) {
        m_groupColor->setStyleSheet(QString());
        return;
    }
    // The lowest byte is red: the stored value 255 is 0x0000FF and gives red 255, green 0, blue 0,
    // so "#ff0000", while 16711680 is 0xFF0000 and gives the blue "#0000ff".
    const qint64 c = color.toLongLong();
    const QColor q(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    m_groupColor->setStyleSheet(QStringLiteral("background-color: %1;").arg(q.name()));
}

// Derives the state of the tabs and the four actions from the card's state and the user's rights.
// It keeps no state of its own, so it is called after each change to the card, also while the user
// types.
void Tcustomers_edit_form::updateButtons()
{
    const State s = m_card->state();
    const FormRights &r = m_card->rights();
    // The care tabs open only with a stored customer; the prescriptions only by right.
    const bool loaded = s == State::Browsing || s == State::Editing;
    // The tabs stay visible but can't be opened while no stored customer is loaded, since care
    // records need an existing customer id. For prescriptions the right read in applyPages must
    // allow it too.
    for (int page = PagePrescriptions; page <= PageOpthalm21; ++page)
        m_pages->setTabEnabled(page, loaded && (page != PagePrescriptions || m_showPrescriptionTab));
    const bool offline = m_session.Offline;
    const bool read = s == State::Browsing || s == State::Editing;
    // A new record being typed offers only its store: another "new" would drop it.
    const bool enabled[] = {s != State::Inserting && m_card->canNew(), FormRights::commandEnabled(read, r.Security_Delete, offline, true), read,
                            m_card->canStore()};
    // The array is matched to m_actions by position, and the loop runs over m_actions. A fifth
    // action therefore needs a fifth entry above, or the loop would read past the end of the
    // array.
    for (int i = 0; i < m_actions.size(); ++i) {
        m_actions[i].first->setEnabled(enabled[i]);
        m_actions[i].second->setEnabled(enabled[i]);
    }
    const bool changing = s == State::Editing || s == State::Inserting;
    const QString text = changing ? QStringLiteral("Ακύρωση") : QStringLiteral("Διαγραφή");
    // While something is being typed the delete button reads "Ακύρωση". delete_btnClick looks at
    // the same state when pressed, so caption and effect change together.
    m_actions[1].first->setText(text);
    m_actions[1].second->setText(text);
    const QString &noun = m_card->kind().nounOf;
    m_actions[1].first->setToolTip(s == State::Inserting ? QStringLiteral("Ακύρωση νέου ") + noun
                                   : changing            ? QStringLiteral("Ακύρωση αλλαγών ") + noun
                                                         : QStringLiteral("Διαγραφή επιλεγμένου ") + noun);
    // The font is taken from the header label and made bold or normal in each call, so the
    // emphasis also goes away once the new party is stored or cancelled.
    QFont bold = m_code->font();
    bold.setBold(s == State::Inserting);
    // "Κωδικός :" and the surname stand out while a new customer is typed.
    for (QLabel *l : {m_codeCaption, m_lastnameLabel})
        if (l)
            l->setFont(bold);
}

// Loads everything that hangs on the party: branches, contacts, the lists of m_lists, the care
// records and the figures per storage. It takes the party from the card, so the card must have
// been loaded, emptied or set to a new record before this is called.
void Tcustomers_edit_form::reloadChildLists()
{
    // A party being typed has no stored rows yet, so it is treated like a closed card: -1 empties
    // the lists and no rows of the party before can be taken for its own.
    const qint64 id = m_card->state() == State::Closed || m_card->state() == State::Inserting ? -1 : m_card->customerId();
    m_branches.load(id);
    m_contacts.load(id);
    // The contacts and products name a branch by id, so their lookups are rebuilt once the
    // branches of this party are loaded. Done earlier, they would still offer the previous party's
    // branches.
    m_contacts.setLookup(QStringLiteral("BranchContact_Brach_id"), m_branches.branchItems(false, true));
    if (PartyChildList *products = cardList(partyLists::products()))
        products->setLookup(QStringLiteral("CustomerProduct_Branch_id"), m_branches.branchItems(true));
    QList<PartyChildList *> lists;
    for (CardList &l : m_lists)
        lists << l.list.get();
    // The lists are collected first and loaded with a single call. The grids are refilled
    // afterwards, because they show what the lists hold.
    PartyChildList::loadAll(lists, id);
    for (CardList &l : m_lists)
        l.grid->refill();
    // Follows the loading of the lists, since the first year offered comes from the works just
    // read.
    fillWorksYears();
    // The care records exist only for customers of the optical edition.
    m_care->load(m_session.Program_ID == 2 && m_card->customerType() == 1 ? id : -1);
    // Cleared first, so a closed card, a new record or a customer without storages shows an empty
    // grid and not the figures of the customer before.
    m_storageModel->clear();
    if (id > 0) {
        const ProcResult r = proc::SelectCustomerStorages(m_db, {.User_id = m_session.User_ID, .Customer_id = id});
        if (!r.resultSets.isEmpty()) {
            const ResultSet &rs = r.resultSet(0);
            QList<QVariantList> rows;
            for (int i = 0; i < rs.rowCount(); ++i) {
                QVariantList row;
                // The values are picked by field name in the order of the grid's columns, so the
                // order of columns in the query result does not matter.
                for (const GridColumn &c : m_storageModel->columns())
                    row << rs.value(i, c.field);
                rows << row;
            }
            m_storageModel->setRows(rows);
        }
    }
}

// The steps after a party was opened. The reminder comes last because the message box waits for an
// answer, and the user should see the filled card behind it. refresh_btnClick does not come
// through here, so refreshing doesn't repeat the reminder.
void Tcustomers_edit_form::afterRead()
{
    reloadChildLists();
    toScreen();
    const QString reminder = m_card->reminderText();
    if (!reminder.isEmpty())
        ShowMessageBox(caption(), reminder, QString(), false, false, true, QStringLiteral("Attention"));
}

// Opens the party with this id and returns whether it was found. If it was not, the lists and the
// screen are still brought in line with the card's state after the attempt, so no mix of two
// parties remains.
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

// addNew comes first, as the two calls that depend on the state follow it: reloadChildLists then
// empties the lists, and toScreen shows what the new record holds. The first page is opened
// because it has the code field that gets the focus.
void Tcustomers_edit_form::add_newClick()
{
    m_card->addNew();
    reloadChildLists();
    m_pages->setCurrentIndex(0);
    toScreen();
    if (QWidget *code = m_editors.value(QStringLiteral("customer_code")))
        code->setFocus();
}

// Stores the card, then the lists that need its id. When the card's store fails nothing else is
// posted, the message is shown and the typed values stay in the card for another try.
void Tcustomers_edit_form::store_btnClick()
{
    // Read before the store. Pressing the button on a closed card may bring a message, but has
    // nothing to post afterwards.
    const bool wasOpen = m_card->state() != State::Closed;
    const CardMessage msg = m_card->store();
    if (!msg.isEmpty()) {
        ShowMessageBox(msg.caption, msg.bigText, msg.smallText, false, false, true, QStringLiteral("Error"));
        toScreen();
        return;
    }
    if (!wasOpen)
        return;
    // Branches and contacts went with the store; the other lists post after it.
    m_branchGrid->refill();
    refreshBranchLookup();
    // A party stored for the first time has just got its id. adoptParty hands that id to each list
    // so that rows typed before the store can be posted under it; lists without waiting rows are
    // left alone.
    for (CardList &l : m_lists) {
        l.list->adoptParty(m_card->customerId());
        if (l.list->hasPending())
            postCardList(*l.list, l.grid);
    }
    if (m_session.Program_ID == 2 && m_card->customerType() == 1) {
        // A new customer's first store: its records from now on.
        if (m_care->customer() != m_card->customerId())
            m_care->load(m_card->customerId());
        else
            m_care->postPending();
    }
    toScreen();
}

// One button for two actions, chosen by the card's state: it cancels while something is being
// typed and deletes a stored party after a question. Except after a cancel, it ends with a
// refresh, also when the user answers no.
void Tcustomers_edit_form::delete_btnClick()
{
    const parties::PartyKind &kind = m_card->kind();
    switch (m_card->state()) {
    case State::Closed:
        ShowMessageBox(caption(), m_card->customerType() == 2 ? QStringLiteral("Δεν έχετε επιλέξει Προμηθευτή") : kind.noPartyText,
                       QString(), false, false, true, QStringLiteral("Attention"));
        break;
    case State::Editing:
    case State::Inserting:
        // Cancelling a new record can leave the card closed, and then the lists are emptied as
        // well. Otherwise they stay as they are and only the editors return to the card's values.
        // The early return skips the refresh at the end.
        m_card->cancel();
        if (m_card->state() == State::Closed)
            reloadChildLists();
        toScreen();
        return;
    case State::Browsing:
        if (ShowMessageBox(caption(), QStringLiteral("Είστε σίγουρος για τη διαγραφή του %1 ;").arg(kind.nounOf), QString(), true, true, false,
                           QStringLiteral("Next"))
            != mrYes)
            break;
        // The result tells what happened: 1 means the party was deleted, 2 that it was only made
        // inactive because documents refer to it. Other results bring no message here, and the
        // refresh below shows the state that was reached.
        switch (m_card->remove()) {
        case 1:
            ShowMessageBox(caption(), QStringLiteral("Η διαγραφή του %1 ολοκληρώθηκε με επιτυχία.").arg(kind.nounOf), QString(), false, false, true,
                           QStringLiteral("Done"));
            break;
        case 2:
            ShowMessageBox(caption(), QStringLiteral("Ο %1 απενεργοποιήθηκε με επιτυχία λόγω ύπαρξης παραστατικών.").arg(kind.noun), QString(),
                           false, false, true, QStringLiteral("Done"));
            break;
        default:
            break;
        }
        break;
    }
    refresh_btnClick();
}

// Reads the party again through the card and then redraws the lists and the editors.
// delete_btnClick and recalcClick end with it, and the care tabs and the print menu call it back
// as well.
void Tcustomers_edit_form::refresh_btnClick()
{
    m_card->refresh();
    reloadChildLists();
    toScreen();
}

// Recalculates the stored figures of one party in the database and shows the result. The figures
// are not worked out here; the statistics page gets them from the refresh.
void Tcustomers_edit_form::recalcClick()
{
    if (m_card->state() == State::Closed) {
        ShowMessageBox(caption(), m_card->kind().noPartyText, QString(), false, false, true, QStringLiteral("Attention"));
        return;
    }
    const Params p{{QStringLiteral("@User_id"), m_session.User_ID}, {QStringLiteral("@Customer_id"), m_card->customerId()}};
    try {
        // Both procedures take the same two parameters and run one after the other. If the first
        // throws, the second is skipped. The refresh follows in both cases, so the card shows
        // whatever the database then holds.
        m_db.call(QStringLiteral("Recalc_Customers"), p);
        m_db.call(QStringLiteral("Recalc_CustomersBalances"), p);
    } catch (const std::exception &e) {
        ShowMessageBox(caption(), QString::fromUtf8(e.what()), QString(), false, false, true, QStringLiteral("Error"));
    }
    refresh_btnClick();
}

void Tcustomers_edit_form::codeButtonClick()
{
    // The text in the editor is put into the card first, so that codeButton works on the code the
    // user sees.
    if (QWidget *code = m_editors.value(QStringLiteral("customer_code")))
        m_card->setValue(QStringLiteral("Customer_Code"), static_cast<QLineEdit *>(code)->text());
    if (m_card->codeButton())
        toScreen();
}

// Fetches the data of a tax number from the registry and offers to put them on the card. Each step
// can end it: no number or no card, missing settings, a failed call, an error in the reply, or the
// user declining in the dialog. The card is not touched before the dialog was accepted.
void Tcustomers_edit_form::afmButtonClick()
{
    const QString afm = m_card->value(QStringLiteral("Customer_AFM")).toString().trimmed();
    if (afm.isEmpty() || m_card->state() == State::Closed)
        return;
    TaxRegistrySettings settings = TaxRegistrySettings::load(m_session);
    if (!settings.configured()) {
        ShowMessageBox(caption(), CustomerCard::registryNotConfiguredText(), QString(), false, false, true, QStringLiteral("Attention"));
        return;
    }
    QStringList reply;
    try {
        // The password is read for this call only; the session never holds it.
        settings.password = ParameterSecrets::value(m_db, m_session.User_ID, QStringLiteral("GSISPassword"), 1);
        // When registryClient is set it supplies the client, so the lookup can run without the
        // network; otherwise the real one is made from the settings. Either way the pointer frees
        // it at the end of the block.
        std::unique_ptr<TaxRegistryClient> client =
            registryClient ? registryClient() : std::make_unique<CurlTaxRegistryClient>(settings);
        reply = LookupAfmAtGsis(*client, afm);
    } catch (const TaxRegistryError &e) {
        ShowMessageBox(caption(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
        return;
    }
    // A call that succeeded can still bring an error in its reply. An empty text means the reply
    // holds usable data.
    const QString error = CustomerCard::registryErrorText(reply);
    if (!error.isEmpty()) {
        ShowMessageBox(caption(), error, QString(), false, false, true, QStringLiteral("Error"));
        return;
    }
    auto *dialog = new TcustomerAFMGSIS_form(this);
    dialog->Set_AFM(reply);
    if (dialog->ShowMyModal() != mrOk)
        return;
    // The card decides which values to take and calls the function back when it needs a yes or no,
    // so the model itself needs no message box.
    m_card->applyRegistry(reply, [this](const QString &question) {
        return ShowMessageBox(caption(), question, QString(), true, true, false, QStringLiteral("Next")) == mrYes;
    });
    // The lists are read again before the redraw, so that a value the card has just taken can be
    // found in its combo; a value missing from the list would show blank.
    loadLists();
    toScreen();
}

// Opens the phone list of a stored party. The heading is put together as code and name, for
// example "[123] - Lastname Firstname". A party not stored yet has no id, and then nothing opens.
void Tcustomers_edit_form::phonesListClick()
{
    if (m_card->state() == State::Closed || m_card->customerId() <= 0)
        return;
    auto *phones = new TCustomersPhones_form(m_db, m_session);
    phones->openFor(m_card->customerId(), u'[' + m_card->value(QStringLiteral("Customer_Code")).toString() + QStringLiteral("] - ")
                                              + m_card->value(QStringLiteral("Customer_Lastname")).toString() + u' '
                                              + m_card->value(QStringLiteral("Customer_Firstname")).toString());
    FormWindows::showInArea(phones, this);
}

void Tcustomers_edit_form::Search_txt1Enter()
{
    // Kept in the card so that eventFilter can put it back when the user clicks into the search
    // box again.
    m_card->GLOBAL_Search_txt = m_search->text();
    // The main window's lookup: one match opens at once, several go to the pick dialog.
    MainLookups lookups(m_db, m_session);
    const qint64 id = m_card->customerType() == 2 ? lookups.SuppliersDialog(m_search->text()) : lookups.CustomersDialog(m_search->text());
    // A result of 0 or less means nothing was chosen. The focus is then set through the event
    // queue, after the handling of the current key press and of any closing dialog is over, so
    // that it isn't taken away again.
    if (id > 0)
        openCustomer(id);
    else
        QMetaObject::invokeMethod(m_search, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
}

Tsuppliers_edit_form::Tsuppliers_edit_form(QWidget *parent) : Tsuppliers_edit_form(mainDatabase(), *Session::current(), parent) {}

// The supplier card is the same form built with type 2; the base constructor does all the work.
Tsuppliers_edit_form::Tsuppliers_edit_form(Database &db, Session &session, QWidget *parent) : Tcustomers_edit_form(db, session, 2, parent)
{
    // The base constructor has already set the customer names, so these lines must run after it to
    // replace them.
    setObjectName(QStringLiteral("suppliers_edit_form"));
    setProperty("formClass", QStringLiteral("Tsuppliers_edit_form"));
}

KOVIRA_REGISTER_FORM(Tcustomers_edit_form);
KOVIRA_REGISTER_FORM(Tsuppliers_edit_form);

// Opens the list of documents for the party on the card. The list is narrowed by the party's code
// and name, not by its id, though the id still decides whether the party is stored at all.
void Tcustomers_edit_form::documentsClick()
{
    const int side = m_card->customerType() == 2 ? 2 : 1;
    if (m_card->state() == State::Closed || m_card->customerId() <= 0) {
        ShowMessageBox(QString(), side == 2 ? QStringLiteral("Δεν έχετε επιλέξει προμηθευτή.") : QStringLiteral("Δεν έχετε επιλέξει πελάτη."), QString(),
                       false, false, true, QStringLiteral("Information"));
        return;
    }
    openVoucherBrowser(this, side, m_card->value(QStringLiteral("Customer_Code")).toString(),
                       m_card->value(QStringLiteral("Customer_Lastname")).toString());
}


// ---- the card's lists --------------------------------------------------------------

parties::PartyChildList *Tcustomers_edit_form::cardList(const PartyListDesc &desc) const
{
    // A list is recognised by the address of its description, not by its content. This works as
    // long as functions such as partyLists::works() return a reference to the same object each
    // time. The result is null when no such list was added to the card.
    for (const CardList &l : m_lists)
        if (&l.list->desc() == &desc)
            return l.list.get();
    return nullptr;
}

// The same search for the grid that shows the list. Callers below use the result without a test,
// which is fine for lists that buildServices has added itself.
PartyListGrid *Tcustomers_edit_form::cardListGrid(const PartyListDesc &desc) const
{
    for (const CardList &l : m_lists)
        if (&l.list->desc() == &desc)
            return l.grid;
    return nullptr;
}

// Creates a list of the given kind with its grid, connects the two to the card's messages and
// posting, and files them in m_lists. From then on reloadChildLists, store_btnClick and
// cardListLookups include it without further code.
PartyListGrid *Tcustomers_edit_form::addCardList(QWidget *parent, const PartyListDesc &desc, const QString &name)
{
    auto list = std::make_unique<PartyChildList>(m_db, m_session, desc);
    // The functions below keep this reference. The list lives on the heap and m_lists owns it
    // through a pointer, so the reference stays good when the list is moved in at the end and when
    // m_lists grows.
    PartyChildList &l = *list;
    auto *grid = new PartyListGrid(l, name, parent);
    if (!parent->layout())
        new QVBoxLayout(parent);
    parent->layout()->addWidget(grid);
    grid->insertRow = [this, &l] {
        // Only the calls list has a default employee. If the parameter can't be read, the employee
        // stays 0 and the row is added all the same: a missing default should not stop the user
        // from noting a call.
        if (&l.desc() == &partyLists::calls()) {
            // The user's default employee, read each time: the parameter may have changed.
            qint64 employee = 0;
            if (DataModule *dm = DataModule::instance()) {
                try {
                    employee = dm->GetParameter(QStringLiteral("DefaultEmployee_ID")).value1.toLongLong();
                } catch (const DbError &) {
                }
            }
            l.setDefaultEmployee(employee);
        }
        return l.addRow();
    };
    // Asks with the question of the list's own description and reports with its own text. A
    // refused removal ends quietly and leaves the row in the grid.
    grid->deleteRow = [this, &l, grid](int row) {
        if (ShowMessageBox(caption(), l.desc().confirmText, QString(), true, true, false, QStringLiteral("Attention")) != mrYes)
            return;
        if (!l.remove(row))
            return;
        grid->refill();
        ShowMessageBox(caption(), l.desc().doneText, QString(), false, false, true, QStringLiteral("Done"));
    };
    grid->postRows = [this, &l, grid] { postCardList(l, grid); };
    grid->cellChanged = [this, &l, grid](int row, const QString &field) { cardListCellChanged(l, grid, row, field); };
    m_lists.push_back({std::move(list), grid});
    return grid;
}

// Writes the waiting rows of one list and shows the outcome. It is used by the grids, by the
// buttons that ask for a new number and by store_btnClick for the rows typed before the party was
// stored.
void Tcustomers_edit_form::postCardList(PartyChildList &list, PartyListGrid *grid)
{
    if (&list.desc() == &partyLists::relatives()) {
        const QString title = m_card->value(QStringLiteral("Customer_Lastname")).toString() + u' '
                              + m_card->value(QStringLiteral("Customer_Firstname")).toString();
        // The questions must come before post: a yes marks the row through requestGenerate, and
        // post then acts on that mark. An empty question means there is nothing to ask for this
        // row, and a no just posts the relative itself.
        for (int row : list.pendingRows()) {
            const QString question = list.reciprocalQuestion(row, title);
            if (!question.isEmpty() && ShowMessageBox(caption(), question, QString(), true, true, false, QStringLiteral("Next")) == mrYes)
                list.requestGenerate(row);
        }
    }
    const bool ok = list.post();
    // The grid is filled again whether the post worked or not, so it shows the rows as the list
    // now holds them. An error box appears only when the list gives a reason for refusing.
    grid->refill();
    if (!ok && !list.lastRefusal().isEmpty())
        ShowMessageBox(caption(), list.lastRefusal(), QString(), false, false, true, QStringLiteral("Error"));
    else if (&list.desc() == &partyLists::relatives() && list.lastGenerated() == QLatin1String("1"))
        ShowMessageBox(caption(), QStringLiteral("Η εγγραφή προστέθηκε με επιτυχία."), QString(), false, false, true, QStringLiteral("Done"));
}

// Turns text typed in a product or relative column into a real record: the typed text starts a
// lookup, and the chosen id fills the row. Other columns and empty text need nothing.
void Tcustomers_edit_form::cardListCellChanged(PartyChildList &list, PartyListGrid *grid, int row, const QString &field)
{
    const bool product = list.isProductLookupField(field), relative = list.isRelativeLookupField(field);
    if (!product && !relative)
        return;
    // The text is copied now because the lookup runs later from the event queue. The form is the
    // receiver of that queued call, so the call is dropped if the form is destroyed first, and the
    // list it refers to lives as long as the form.
    const QString typed = list.value(row, field).toString();
    if (typed.trimmed().isEmpty())
        return;
    // After the editor has closed: the pick dialog is modal.
    QMetaObject::invokeMethod(
        this,
        [this, &list, grid, row, typed, product] {
            MainLookups lookups(m_db, m_session);
            const int id = product ? lookups.ProductsDialog(typed) : lookups.CustomersDialog(typed);
            if (id <= 0)
                return; // cancelled: the typed text stays
            // The list fills the fields of the row from the id; the grid is refilled only when it
            // reports that it did.
            if (product ? list.pickProduct(row, id) : list.pickRelative(row, id))
                grid->refill();
        },
        Qt::QueuedConnection);
}

// Gives the grids' lookup columns their choices. Called at the end of loadLists, so they follow
// the same list changes as the combos of the card.
void Tcustomers_edit_form::cardListLookups()
{
    const qint64 company = m_session.Company_ID;
    // A list that was not added to the card is skipped, so the calls below need not know which
    // ones exist.
    auto set = [&](const PartyListDesc &d, const char *field, const lists::Items &items) {
        if (PartyChildList *l = cardList(d))
            l->setLookup(QString::fromLatin1(field), items);
    };
    // Read once because both the works and the calls choose an employee.
    const lists::Items employees = lists::employees(m_db, company);
    set(partyLists::contracts(), "CustomerContract_Type_id", lists::contractTypes(m_db));
    set(partyLists::works(), "CustomerWork_Employee_id", employees);
    set(partyLists::works(), "CustomerWork_Type_id", lists::workTypes(m_db));
    set(partyLists::comments(), "CustomerComment_Version_id", lists::commentVersions(m_db));
    set(partyLists::calls(), "CustomerCall_Employee_id", employees);
    set(partyLists::agreements(), "CustomerAgreement_ProductCategory_id", lists::productCategories(m_db, company, lists::By::Title));
    set(partyLists::agreements(), "CustomerAgreement_Manufacturer_id", lists::manufacturers(m_db, company));
    set(partyLists::agreements(), "CustomerAgreement_ManufacturerType_id", lists::manufacturerTypes(m_db, company));
    set(partyLists::relatives(), "CustomerRelative_Relationship_id", lists::relationships(m_db));
    // The rows hold ids and the grids show texts, so they are drawn again with the new items.
    for (CardList &l : m_lists)
        l.grid->refill();
}

// Offers the years of the works list, from its first year to the current one, after an entry for
// all of them that carries 0. With a first year of 2021 and the current year 2024 the list has
// five entries. The earlier choice is kept by its text; if it is no longer offered, the first
// entry is taken.
void Tcustomers_edit_form::fillWorksYears()
{
    if (!m_worksYear)
        return;
    PartyChildList *works = cardList(partyLists::works());
    const QString kept = m_worksYear->currentText();
    m_worksYear->clear();
    m_worksYear->addItem(QStringLiteral("ΟΛΕΣ"), 0);
    const int last = QDate::currentDate().year();
    for (int y = works ? works->firstYear() : last; y <= last; ++y)
        m_worksYear->addItem(QString::number(y), y);
    const int at = m_worksYear->findText(kept);
    m_worksYear->setCurrentIndex(at < 0 ? 0 : at);
}

// Builds the services page: an inner set of tabs with the lists for contracts, products, works,
// comments and calls, plus the extra buttons and menus of the first two.
void Tcustomers_edit_form::buildServices(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    auto *inner = new QTabWidget(page);
    inner->setObjectName(QStringLiteral("Services_PageControl"));
    layout->addWidget(inner);
    // Each tab gets a vertical layout of its own, into which addCardList puts the grid. On the
    // works tab the row with the year goes in before the grid and so stays above it.
    auto tab = [&](const QString &name, const QString &title) {
        auto *w = new QWidget(inner);
        w->setObjectName(name);
        new QVBoxLayout(w);
        inner->addTab(w, title);
        return w;
    };
    QWidget *contractsTab = tab(QStringLiteral("Contracts_tab"), QStringLiteral("Συμβάσεις"));
    QWidget *productsTab = tab(QStringLiteral("Products_tab"), QStringLiteral("Προϊόντα"));
    QWidget *worksTab = tab(QStringLiteral("Works_tab"), QStringLiteral("Εργασίες"));
    QWidget *commentsTab = tab(QStringLiteral("Comments_tab"), QStringLiteral(" Παρατηρήσεις"));
    QWidget *callsTab = tab(QStringLiteral("Calls_tab"), QStringLiteral("Τηλέφωνα"));

    PartyListGrid *contracts = addCardList(contractsTab, partyLists::contracts(), QStringLiteral("CustomersContracts"));
    PartyListGrid *products = addCardList(productsTab, partyLists::products(), QStringLiteral("CustomersProducts"));
    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel(QStringLiteral("Έτος :"), worksTab));
    m_worksYear = new QComboBox(worksTab);
    m_worksYear->setObjectName(QStringLiteral("date1"));
    yearRow->addWidget(m_worksYear);
    yearRow->addStretch();
    static_cast<QVBoxLayout *>(worksTab->layout())->addLayout(yearRow);
    addCardList(worksTab, partyLists::works(), QStringLiteral("CustomersWorks"));
    addCardList(commentsTab, partyLists::comments(), QStringLiteral("CustomersComments"));
    addCardList(callsTab, partyLists::calls(), QStringLiteral("CustomersCalls"));

    // Reacts only to a choice made by the user, not to fillWorksYears refilling the box. The year
    // goes to the list, which decides what to show; 0 stands for all years.
    connect(m_worksYear, &QComboBox::activated, this, [this](int index) {
        PartyChildList *works = cardList(partyLists::works());
        if (!works || m_worksYear->itemText(index).isEmpty())
            return;
        works->setYear(m_worksYear->itemData(index).toInt());
        cardListGrid(partyLists::works())->refill();
    });

    // The contract's number and the product's serial are taken by the store at once.
    QPushButton *number = contracts->addButton(QStringLiteral("_number"), QStringLiteral("Νέος αριθμός"));
    connect(number, &QPushButton::clicked, this, [this, contracts] {
        const int row = contracts->focusedRow();
        if (row < 0)
            return;
        if (ShowMessageBox(QStringLiteral(" Αλλαγή Αριθμού Σύμβασης"), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"),
                           QStringLiteral("Ο νεός αριθμός σύμβασης θα είναι ο επόμενος διαθέσιμος."), true, true, false,
                           QStringLiteral("Attention"))
            != mrYes)
            return;
        // The new number is not made here. The row is marked, and posting the list at once lets
        // the store give out the next one, so two users do not choose the same number on screen.
        contracts->list().requestGenerate(row);
        postCardList(contracts->list(), contracts);
    });
    QPushButton *serial = products->addButton(QStringLiteral("_serial"), QStringLiteral("Νέο SerialNo"));
    // Works like the contract number above: confirm, mark the focused row, post the list. Without
    // a focused row the button does nothing.
    connect(serial, &QPushButton::clicked, this, [this, products] {
        const int row = products->focusedRow();
        if (row < 0)
            return;
        if (ShowMessageBox(caption(), QStringLiteral("Είστε σίγουρος για τη αλλαγή του SerialNo ;"), QString(), true, true, false,
                           QStringLiteral("Attention"))
            != mrYes)
            return;
        products->list().requestGenerate(row);
        postCardList(products->list(), products);
    });

    // Right button: the list's own menu.
    auto menuOn = [this](PartyListGrid *grid, std::function<void(QMenu &)> fill) {
        QAbstractItemView *view = grid->grid()->view();
        // The grid connects a menu of its own to this signal. That connection is removed first, or
        // both menus would open on one right click.
        disconnect(view, &QWidget::customContextMenuRequested, grid->grid(), nullptr);
        connect(view, &QWidget::customContextMenuRequested, this, [view, fill](const QPoint &pos) {
            // The menu is built anew for each click, so its entries can follow the row that has
            // the focus at that moment. exec waits until the menu closes, and the actions run
            // before the menu goes out of scope.
            QMenu menu(view);
            fill(menu);
            menu.exec(view->viewport()->mapToGlobal(pos));
        });
    };
    menuOn(contracts, [this, contracts](QMenu &menu) {
        const int row = contracts->focusedRow();
        // The id is 0 without a focused row and for a contract that isn't stored yet. Printing
        // reads the stored contract, so it is offered only for an id above 0.
        const qint64 contractId = row >= 0 ? contracts->list().value(row, QStringLiteral("CustomerContract_id")).toLongLong() : 0;
        QAction *print = menu.addAction(QStringLiteral("Εκτύπωση Σύμβασης"));
        print->setObjectName(QStringLiteral("ContractPrint"));
        print->setEnabled(contractId > 0);
        connect(print, &QAction::triggered, this, [this, contractId] { customerprints::printContract(this, m_db, m_session, contractId); });
        QAction *limit = menu.addAction(QStringLiteral("Περιορισμός στα όρια σύμβασης"));
        limit->setObjectName(QStringLiteral("SelectForContractDates"));
        limit->setEnabled(row >= 0);
        connect(limit, &QAction::triggered, this, [this, contracts, row] {
            // The dates are read as text and cut to the ten characters of the ISO date, as in
            // dateOf; an empty or unreadable one gives an invalid QDate.
            const QDate from = QDate::fromString(contracts->list().value(row, QStringLiteral("CustomerContract_StartDate")).toString().left(10), Qt::ISODate);
            const QDate to = QDate::fromString(contracts->list().value(row, QStringLiteral("CustomerContract_EndDate")).toString().left(10), Qt::ISODate);
            cardList(partyLists::works())->setPeriod(from, to);
            cardList(partyLists::comments())->setPeriod(from, to);
            cardList(partyLists::calls())->load(m_card->customerId());
            for (const PartyListDesc *d : {&partyLists::works(), &partyLists::comments(), &partyLists::calls()})
                cardListGrid(*d)->refill();
        });
    });
    menuOn(products, [this, products](QMenu &menu) {
        const int row = products->focusedRow();
        // A label is printed for a stored product row, so an unsaved row, which has id 0, leaves
        // the entry disabled. Designing the label needs no row and stays available.
        const qint64 productRow = row >= 0 ? products->list().value(row, QStringLiteral("CustomerProduct_id")).toLongLong() : 0;
        QAction *label = menu.addAction(QStringLiteral("Εκτύπωση ετικέτας CD"));
        label->setObjectName(QStringLiteral("serailsPrint"));
        label->setEnabled(productRow > 0);
        connect(label, &QAction::triggered, this, [this, productRow] { customerprints::printProductLabel(this, m_db, m_session, productRow); });
        QAction *design = menu.addAction(QStringLiteral("Διαμόρφωση ετικέτας CD"));
        design->setObjectName(QStringLiteral("dxBarButton4"));
        connect(design, &QAction::triggered, this, [this] { customerprints::designProductLabel(this); });
    });
}

// Builds the lower part of the "Λοιπά" page: inner tabs for files, agreements, relatives and the
// usual tasks.
void Tcustomers_edit_form::buildOtherLists(QWidget *page)
{
    auto *inner = new QTabWidget(page);
    // applyPages finds this widget by its name to hide its tabs on the supplier card, and tells
    // the tasks tab apart by its name as well.
    inner->setObjectName(QStringLiteral("Other_PageControl"));
    inner->setMinimumHeight(240);
    static_cast<QFormLayout *>(page->layout())->addRow(inner);
    auto tab = [&](const QString &name, const QString &title) {
        auto *w = new QWidget(inner);
        w->setObjectName(name);
        new QVBoxLayout(w);
        inner->addTab(w, title);
        return w;
    };
    QWidget *filesTab = tab(QStringLiteral("Files_tab"), QStringLiteral(" Αρχεία"));
    QWidget *agreementsTab = tab(QStringLiteral("Agreements_tab"), QStringLiteral(" Συμφωνίες"));
    QWidget *relativesTab = tab(QStringLiteral("Relatives_tab"), QStringLiteral("Συγγενείς"));
    buildTasks(tab(QStringLiteral("Tasks_tab"), QStringLiteral(" Εργασίες")));
    // The box has no layout yet; addCardList adds one to a parent that lacks it.
    auto *group = new QGroupBox(QStringLiteral(" Ειδικές συμφωνίες"), agreementsTab);
    agreementsTab->layout()->addWidget(group);

    PartyListGrid *files = addCardList(filesTab, partyLists::files(), QStringLiteral("CustomersFiles"));
    addCardList(group, partyLists::agreements(), QStringLiteral("CustomersAgreements"));
    addCardList(relativesTab, partyLists::relatives(), QStringLiteral("CustomersRelatives"));

    QPushButton *choose = files->addButton(QStringLiteral("_file"), QStringLiteral(" αρχείο "));
    connect(choose, &QPushButton::clicked, this, [this, files] {
        const int row = files->focusedRow();
        if (row < 0)
            return;
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Επιλογή αρχείου"), QDir::homePath());
        if (path.isEmpty())
            return;
        // The path is written into the list and then shown. Refilling the grid can lose the focus,
        // so the row is focused again and the next button still acts on the same file.
        files->list().setValue(row, QStringLiteral("CustomerFile_Location"), QDir::toNativeSeparators(path));
        files->refill();
        files->grid()->setFocusedRow(row);
    });
    QPushButton *open = files->addButton(QStringLiteral("_open"), QStringLiteral(" άνοιγμα "));
    connect(open, &QPushButton::clicked, this, [this, files] {
        const int row = files->focusedRow();
        const QString path = files->list().value(row, QStringLiteral("CustomerFile_Location")).toString();
        // A missing row, an empty path and a path that is no existing file all lead to the same
        // message. A folder does not count as a file.
        if (row < 0 || path.trimmed().isEmpty() || !QFileInfo(path.trimmed()).isFile()) {
            ShowMessageBox(caption(), QStringLiteral("Δεν υπάρχει αρχείο στην επιλεγμένη διαδρομή."), QString(), false, false, true,
                           QStringLiteral("Attention"));
            return;
        }
        // A file that exists may still not open, because openUserFile takes documents and images
        // and not programs or scripts; the user is told so.
        if (!web::UrlOpener::openUserFile(path))
            ShowMessageBox(caption(), QStringLiteral("Το αρχείο δεν ανοίγει από το πρόγραμμα."),
                           QStringLiteral("Ανοίγουν μόνο έγγραφα και εικόνες· προγράμματα και σενάρια εντολών όχι."), false, false, true,
                           QStringLiteral("Attention"));
    });
}

// Builds the buttons that start work elsewhere for the party on the card. Each is put together
// from small functions: what to run, what to do without a party, and when it is available. These
// read the card when called, so the buttons stay right after a change of party or side;
// updateTasks sets their texts and states.
void Tcustomers_edit_form::buildTasks(QWidget *page)
{
    auto *group = new QGroupBox(QStringLiteral(" Συνήθεις εργασίες"), page);
    page->layout()->addWidget(group);
    auto *grid = new QGridLayout(group);
    const PartyTasks &hooks = PartyTasks::installed();
    auto loaded = [this] { return m_card->state() != State::Closed && m_card->customerId() > 0; };
    // A task of the party: said when none is loaded (the message ends with a full stop where
    // the card's wording has one).
    auto withParty = [this, loaded](bool fullStop, std::function<void(int)> run) {
        // The returned function checks the party at the click and then passes its id on. The
        // button therefore stays enabled on an empty card and explains itself instead of being
        // grey.
        return [this, loaded, fullStop, run] {
            if (!loaded()) {
                ShowMessageBox(caption(), m_card->kind().noPartyText + (fullStop ? QStringLiteral(".") : QString()), QString(), false,
                               false, true, QStringLiteral("Information"));
                return;
            }
            run(int(m_card->customerId()));
        };
    };
    // A task that does nothing without a party.
    auto quietly = [loaded](std::function<void()> run) {
        return [loaded, run] {
            if (loaded())
                run();
        };
    };
    // Gives back a test and not an answer, since the card can change sides after the button was
    // made. The helpers after it follow the same pattern and can be combined.
    auto side = [this](int type) { return [this, type] { return m_card->customerType() == type; }; };
    auto customerSide = side(1), supplierSide = side(2);
    auto registered = [](const char *cls) { return [cls] { return FormRegistry::global().has(QString::fromLatin1(cls)); }; };
    auto both = [](std::function<bool()> a, std::function<bool()> b) { return [a, b] { return a() && b(); }; };
    auto add = [&](const char *name, const char *customerText, const char *supplierText, std::function<void()> run,
                   std::function<bool()> ready) {
        // A null text means the task doesn't exist on that side. At least one of the two must be
        // given, as the button takes its first caption from here.
        auto *b = new QPushButton(QString::fromUtf8(customerText ? customerText : supplierText), group);
        b->setObjectName(QString::fromLatin1(name));
        // The number of tasks so far gives the place, three to a row: the first three fill row 0,
        // and the fourth, with n = 3, goes to row 1, column 0. A button hidden on one side keeps
        // its cell.
        const int n = int(m_tasks.size());
        grid->addWidget(b, n / 3, n % 3);
        if (run)
            connect(b, &QPushButton::clicked, this, run);
        // A task without a readiness test counts as not available and stays disabled.
        m_tasks.append({b, customerText ? QString::fromUtf8(customerText) : QString(), supplierText ? QString::fromUtf8(supplierText) : QString(),
                        ready ? ready : std::function<bool()>([] { return false; })});
    };
    auto code = [this] { return m_card->value(QStringLiteral("Customer_Code")).toString(); };
    auto lastname = [this] { return m_card->value(QStringLiteral("Customer_Lastname")).toString(); };
    add("Report_CustomerVouchers_btn", "Καρτέλα πελάτη", "Καρτέλα προμηθευτή", withParty(true, [this](int id) {
            const PartyTasks &h = PartyTasks::installed();
            // The function is looked up again at the click and tested before it is called. The
            // readiness test below makes the same choice between customer and supplier, so the two
            // must be changed together.
            if (const auto &open = m_card->customerType() == 2 ? h.supplierVoucherCard : h.voucherCard)
                open(id);
        }),
        [this, &hooks] { return bool(m_card->customerType() == 2 ? hooks.supplierVoucherCard : hooks.voucherCard); });
    add("CustomersTransactions_edit_btn", "Διαχείριση κινήσεων", "Διαχείριση κινήσεων", withParty(false, [this, code, lastname](int id) {
            const PartyTasks &h = PartyTasks::installed();
            if (const auto &open = m_card->customerType() == 2 ? h.supplierTransactions : h.transactions)
                open(id, code(), lastname());
        }),
        [this, &hooks] { return bool(m_card->customerType() == 2 ? hooks.supplierTransactions : hooks.transactions); });
    add("DirectCustomerTransaction_New_btn", "Νέα κίνηση πελάτη", "Νέα κίνηση προμηθευτή", withParty(false, [this](int id) {
            if (const auto &open = PartyTasks::installed().newMovement)
                open(id, m_card->customerType());
        }),
        [customerSide, supplierSide, &hooks] { return (customerSide() || supplierSide()) && bool(hooks.newMovement); });
    add("Sales_Vouchers_create_btn", "Νέο παραστατικό", nullptr, withParty(false, [this](int id) {
            if (const auto &open = PartyTasks::installed().newDocument)
                open(id, m_card->customerType());
        }),
        [customerSide, &hooks] { return customerSide() && bool(hooks.newDocument); });
    // The customer's documents are the panel's "Παραστατικά" button.
    // The tasks that open another area's form preset with the party, from the card's task table.
    auto preset = [this](const char *item) { return [this, item] { presetTask(QString::fromLatin1(item)); }; };
    // The item name is the key under which presetTask finds the command in the card's task table,
    // so it must stay the same as the name there.
    add("Sales_Vouchers_View_btn", nullptr, "Παραστατικά προμηθευτών", withParty(true, [preset](int) { preset("Sales_Vouchers_View_btn")(); }),
        both(supplierSide, registered("TVouchers_View_Form")));
    add("Sales_Vouchers_View_btn2", "Ανοιχτές παραγγελίες", "Ανοιχτές παραγγελίες",
        withParty(true, [preset](int) { preset("Sales_Vouchers_View_btn2")(); }), registered("TVouchers_View_Form"));
    add("Sales_Vouchers_View_btn1", "Όλες οι παραγγελίες", "Όλες οι παραγγελίες",
        withParty(true, [preset](int) { preset("Sales_Vouchers_View_btn1")(); }), registered("TVouchers_View_Form"));
    add("Sales_Report_Vouchers_FinalBalance_btn", "Ανεξόφλητα παραστατικά", "Ανεξόφλητα παραστατικά",
        withParty(true, [preset](int) { preset("Sales_Report_Vouchers_FinalBalance_btn")(); }), registered("TReport_Vouchers_FinalBalance_Form"));
    add("Sales_Report_Storage_statistika_btn", "Στατιστικά πωλήσεων", "Στατιστικά αγορών", quietly(preset("Sales_Report_Storage_statistika_btn")),
        registered("TReport_Storage_statistika_form"));
    add("Sms2Customers_btn", "Sms", "SMS", quietly([this] { smsClick(); }), registered("TSms2Customers_form"));
    add("dxBarButton10", "CRM", nullptr, withParty(false, [this](int id) {
            // The CRM log opens on the card's customer.
            if (QWidget *crm = openTaskForm(QStringLiteral("Tcrm_form")))
                QMetaObject::invokeMethod(crm, "openCustomer", Q_ARG(qint64, qint64(id)));
        }),
        both(customerSide, registered("Tcrm_form")));
    add("remindme", "Υπενθύμισε μου", "Υπενθύμισε μου", withParty(false, [](int id) {
            if (const auto &open = PartyTasks::installed().newReminder)
                open(id, -1);
        }),
        [&hooks] { return bool(hooks.newReminder); });
    add("banks_btn", "Τραπεζικοί λογαριασμοί", "Τραπεζικοί λογαριασμοί", quietly([this] { banksClick(); }), registered("TBanksAccounts_form"));
    // Refers to the button added just above; a task added between the two lines would get this
    // tooltip instead.
    m_tasks.last().button->setToolTip(QStringLiteral("Διαχείρηση τραπεζικών λογαριασμών"));
}

// Fits the task buttons to the side of the card. An empty text hides the button. Enabled means
// that the function or form behind the task is there, not that a party is loaded, which is checked
// at the click. setCustomerType calls this, as the side is what the texts and tests depend on.
void Tcustomers_edit_form::updateTasks()
{
    const bool suppliers = m_card->customerType() == 2;
    for (const CardTask &task : std::as_const(m_tasks)) {
        const QString &text = suppliers ? task.supplierText : task.customerText;
        task.button->setVisible(!text.isEmpty());
        if (!text.isEmpty())
            task.button->setText(text);
        task.button->setEnabled(!text.isEmpty() && task.ready());
    }
}

QWidget *Tcustomers_edit_form::openTaskForm(const QString &formClass) { return openFormBeside(this, formClass); }

// Opens another area's form already filled in for this party and returns it, or null when the task
// is unknown for this kind of party or was refused.
QWidget *Tcustomers_edit_form::presetTask(const QString &item)
{
    const menu::PresetCommand *task = parties::cardTask(m_card->kind(), item);
    if (!task)
        return nullptr;
    // The resolver gets its data through these functions: the user's parameters, the voucher codes
    // listed in a parameter and the columns of the record shown. So it needs no knowledge of the
    // card, and values typed but not yet stored count too.
    menu::PresetSources sources;
    sources.userParameter = [this](const QString &code) { return m_card->userParameter(code).toString(); };
    sources.listedVoucherCodes = [this](const QString &parameter, int type) { return m_card->listedVoucherCodes(parameter, type); };
    sources.record = [this](const QString &column) { return m_card->value(column); };
    const menu::FormPresets presets = menu::resolvePresets(*task, &m_session, sources);
    // A refusal is a reason to stop, for example something the presets need that can't be
    // resolved. It is shown, and no form opens half filled.
    if (!presets.refusal.isEmpty()) {
        ShowMessageBox(caption(), presets.refusal, QString(), false, false, true, QStringLiteral("Error"));
        return nullptr;
    }
    return openPresetForm(this, presets);
}

// Adds the party to the waiting SMS after a confirmation and then opens the SMS form. The button
// is wrapped in quietly, so a stored party is on the card when this runs.
void Tcustomers_edit_form::smsClick()
{
    if (ShowMessageBox(QStringLiteral(" Εισαγωγή μηνυμάτων [SMS]"), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"),
                       QStringLiteral("Θα προσθέσετε τον επιλεγμένο %1 για αποστολή SMS.").arg(m_card->kind().nounOf), true, true, false,
                       QStringLiteral("Attention"))
        != mrYes)
        return;
    // The procedure takes a list of customers as XML, so the single id is wrapped in a list of
    // one. The insert comes before the form opens, so the entry is already there for it to read.
    proc::Sms2SendInsert(m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID,
                                .Customer_id = idListXml({QString::number(m_card->customerId())})});
    openTaskForm(QStringLiteral("TSms2Customers_form"));
}

// Opens the bank accounts form on this party. If the form could not be opened or is of another
// class, the cast gives null and nothing more happens.
void Tcustomers_edit_form::banksClick()
{
    if (auto *form = qobject_cast<TBanksAccounts_form *>(openTaskForm(QStringLiteral("TBanksAccounts_form"))))
        form->openFor(m_card->customerId(), m_card->value(QStringLiteral("Customer_Code")).toString(),
                      m_card->value(QStringLiteral("Customer_Lastname")).toString(),
                      m_card->value(QStringLiteral("Customer_Firstname")).toString());
}

} // namespace kovira
