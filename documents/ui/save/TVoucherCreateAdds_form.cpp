/*
 * Edits the additional data of one document in a dialog whose fields mirror the row held by
 * m_adds. The setters hand over the document's state and ids, and Set_Voucher_StaticID then fills
 * the lists and shows the row. After that, input goes from the widgets into m_adds and showRow
 * brings results back, while m_filling keeps a redraw from being taken for input. Calculating,
 * creating the insurer's payment and storing each call takeEdits first. Storing ends the dialog
 * with 1, the close button with 2.
 */
#include "documents/ui/save/TVoucherCreateAdds_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/model/util/Numbers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace kovira;
using namespace kovira::docs;

namespace {
QString s(const char *t) { return QString::fromUtf8(t); }

// These columns pass through Money both ways. The percentage is among them, so it is shown and
// typed like an amount. A column missing here is handled as plain text, and its comma would reach
// m_adds unchanged.
const char *const kMoneyColumns[] = {"VoucherAdd_ApprovalAmount", "VoucherAdd_DeductablePercentage", "VoucherAdd_DeductableLimit",
                                     "VoucherAdd_DeductableAmount", "VoucherAdd_CustomerPayable"};

bool isMoney(const QString &column)
{
    for (const char *c : kMoneyColumns)
        if (column == QLatin1String(c))
            return true;
    return false;
}

// Amounts are shown and typed with the Greek comma.
QString shown(const QString &column, const QVariant &v)
{
    // A missing amount stays an empty field; shown as a zero, it would be written back by
    // takeEdits as a real value.
    if (!v.isValid() || v.isNull() || v.toString().isEmpty())
        return QString();
    if (!isMoney(column))
        return v.toString();
    return moneyEditText(Money::fromVariant(v));
}

// Reads dots as thousands separators and the comma as the decimal sign: "1.234,56" becomes
// 1234.56, and "12.5" becomes 125. Empty text gives a null value, and so does a money text that
// Money cannot parse.
QVariant typed(const QString &column, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    if (!isMoney(column))
        return t;
    bool ok = false;
    const Money m = Money::fromString(QString(t).remove(u'.').replace(u',', u'.'), &ok);
    return ok ? m.toVariant() : QVariant();
}
} // namespace

// Needs a DataModule and a current session to exist, since both pointers are dereferenced here.
TVoucherCreateAdds_form::TVoucherCreateAdds_form(QWidget *parent)
    : TVoucherCreateAdds_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TVoucherCreateAdds_form::TVoucherCreateAdds_form(Database &db, Session &session, QWidget *parent)
    : QDialog(parent), m_db(db), m_session(session), m_adds(db, session)
{
    setObjectName(s("VoucherCreateAdds_form"));
    setProperty("formClass", s("TVoucherCreateAdds_form"));
    setWindowTitle(s(" Πρόσθετα Στοιχεία Παραστατικού"));
    // Both callbacks can be replaced after construction. askCreate may also be emptied, because
    // calc_btnClick tests it first, but tell is called directly and has to stay set.
    tell = [](const QString &t) { ShowMessageBox(QString(), t, QString(), false, false, true, s("Attention")); };
    askCreate = [] {
        return ShowMessageBox(VoucherAdds::createQuestionCaption(), s("Επιθυμείτε να συνεχίσετε  ;"), s("Θα δημιουργηθεί εξοφλητική κίνηση ασφαλιστικής."),
                              true, true, false, s("Attention"))
            == mrYes;
    };
    build();
}

// The column name doubles as the object name, and that is the whole binding: showRow and takeEdits
// use it as the key into m_adds, and stateChosen finds the approval amount by it. Finishing one
// edit writes back all the editable ones. The new widget has no parent until a layout of the
// dialog adopts it.
QLineEdit *TVoucherCreateAdds_form::edit(const char *column)
{
    auto *e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(column));
    e->setProperty("dataField", QString::fromLatin1(column));
    m_edits << e;
    connect(e, &QLineEdit::editingFinished, this, [this] { takeEdits(); });
    return e;
}

void TVoucherCreateAdds_form::build()
{
    auto *root = new QVBoxLayout(this);
    m_document = new QLabel(this);
    m_document->setObjectName(s("Document_lbl"));
    m_party = new QLabel(this);
    m_party->setObjectName(s("Party_lbl"));
    QFont bold = m_document->font();
    bold.setBold(true);
    m_document->setFont(bold);
    m_party->setFont(bold);
    root->addWidget(m_document);
    root->addWidget(m_party);

    m_tabs = new QTabWidget(this);
    auto *data = new QWidget;
    data->setObjectName(s("Data_tab"));
    auto *cols = new QHBoxLayout(data);
    auto *left = new QFormLayout;
    auto *right = new QFormLayout;
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);

    m_insurer = new QComboBox;
    m_insurer->setObjectName(s("Insurance_lookup"));
    left->addRow(s("Ασφαλιστική Εταιρεία :"), m_insurer);
    left->addRow(s("Αρ. Μέλους :"), edit("VoucherAdd_MemberShipNo"));
    m_doctor = new QComboBox;
    m_doctor->setObjectName(s("Doctor_lookup"));
    left->addRow(s("Γιατρός :"), m_doctor);
    m_policy = new QComboBox;
    m_policy->setObjectName(s("InsurancePolicy_lookup"));
    auto *policyRow = new QHBoxLayout;
    policyRow->addWidget(m_policy, 1);
    policyRow->addWidget(edit("VoucherAdd_InsurancePolicy"), 1);
    left->addRow(s("Πολιτική :"), policyRow);
    m_policyCompany = new QLabel;
    m_policyCompany->setObjectName(s("InsurancePolicyCompany_lbl"));
    auto *companyRow = new QHBoxLayout;
    companyRow->addWidget(m_policyCompany, 1);
    companyRow->addWidget(edit("VoucherAdd_InsurancePolicyCompany"), 1);
    left->addRow(s("Εταιρεία :"), companyRow);
    m_class = new QLabel;
    m_class->setObjectName(s("InsurancePolicyClass_lbl"));
    auto *classRow = new QHBoxLayout;
    classRow->addWidget(m_class, 1);
    classRow->addWidget(edit("VoucherAdd_InsurancePolicyClass"), 1);
    left->addRow(s("Κλάση Πολιτικής :"), classRow);
    left->addRow(s("Δίκτυο :"), edit("VoucherAdd_InsurancePolicyNetwork"));
    left->addRow(s("PO Number :"), edit("VoucherAdd_PONumber"));
    left->addRow(s("GRN :"), edit("VoucherAdd_GRN"));
    left->addRow(s("Σημείωση Αποστολής :"), edit("VoucherAdd_DeliveryNote"));
    left->addRow(s("Υπάλληλος :"), edit("VoucherAdd_Employee_id"));
    left->addRow(s("Σημείωση :"), edit("VoucherAdd_Info"));

    m_state = new QComboBox;
    m_state->setObjectName(s("VoucherState_lookup"));
    right->addRow(s("Επιλογή κατάστασης :"), m_state);
    right->addRow(s("Ποσό Έγκρισης :"), edit("VoucherAdd_ApprovalAmount"));
    right->addRow(s("Κωδ. Έγκρισης :"), edit("VoucherAdd_ApprovalCode"));
    right->addRow(s("Εκπίπτων Ποσοστό :"), edit("VoucherAdd_DeductablePercentage"));
    right->addRow(s("Εκπίπτων Όριο :"), edit("VoucherAdd_DeductableLimit"));
    right->addRow(s("Εκπίπτων Ποσό :"), edit("VoucherAdd_DeductableAmount"));
    QLineEdit *payable = edit("VoucherAdd_CustomerPayable");
    // Being read only also keeps this field out of takeEdits, so the payable amount held by m_adds
    // is not overwritten from its displayed text.
    payable->setReadOnly(true);
    right->addRow(s("Πληρωτέο Ποσό από Πελάτη :"), payable);
    auto *calc = new QPushButton(s("Υπολογισμός"));
    calc->setObjectName(s("calc_btn"));
    auto *create = new QPushButton(s("Δημ. Κίνησης"));
    create->setObjectName(s("CreateInsuranceTransaction"));
    auto *actions = new QHBoxLayout;
    actions->addWidget(calc);
    actions->addWidget(create);
    right->addRow(actions);
    m_tabs->addTab(data, s("Στοιχεία"));
    root->addWidget(m_tabs, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_store = new QPushButton(s("Εισαγωγή [F8]"));
    m_store->setObjectName(s("store"));
    auto *close = new QPushButton(s("Κλείσιμο [Esc]"));
    close->setObjectName(s("close_btn"));
    buttons->addWidget(m_store);
    buttons->addWidget(close);
    root->addLayout(buttons);
    // Without this, Enter in one of the line edits would press a button of the dialog.
    for (QPushButton *b : {calc, create, m_store, close})
        b->setAutoDefault(false);

    connect(m_store, &QPushButton::clicked, this, &TVoucherCreateAdds_form::storeClick);
    connect(close, &QPushButton::clicked, this, &TVoucherCreateAdds_form::close_btnClick);
    connect(calc, &QPushButton::clicked, this, &TVoucherCreateAdds_form::calc_btnClick);
    connect(create, &QPushButton::clicked, this, &TVoucherCreateAdds_form::CreateInsuranceTransactionClick);
    // The policies depend on the insurer, so their list is rebuilt once m_adds has the new one.
    // That leaves the blank policy selected without a call to choosePolicy, as the list is filled
    // under m_filling.
    connect(m_insurer, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        m_adds.chooseInsurer(m_insurer->currentData().toLongLong());
        fillPolicies();
    });
    connect(m_policy, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        // Typed text has to reach m_adds first, because showRow rewrites every field from there
        // and would drop what was not yet taken.
        takeEdits();
        m_adds.choosePolicy(m_policy->currentData().toLongLong());
        showRow();
    });
    // The blank entry carries id 0, which is written as null and not as a doctor numbered 0.
    connect(m_doctor, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            m_adds.setValue(s("VoucherAdd_Doctor_id"), m_doctor->currentData().toLongLong() > 0 ? m_doctor->currentData() : QVariant());
    });
    connect(m_state, &QComboBox::currentIndexChanged, this, &TVoucherCreateAdds_form::stateChosen);
    resize(900, 520);
}

// Only the data page and the store button follow editable(), so the window can still be closed.
// Disabling the button does not stop the F8 key, which is why keyPressEvent and storeClick test
// editable() themselves.
void TVoucherCreateAdds_form::Set_VoucherFormState(int state)
{
    m_adds.Set_VoucherFormState(state);
    const bool editable = m_adds.editable();
    m_tabs->widget(0)->setEnabled(editable);
    m_store->setEnabled(editable);
}

void TVoucherCreateAdds_form::Set_Voucher_id(qint64 id)
{
    m_adds.Set_Voucher_id(id);
    m_state->setEnabled(m_adds.stateChoosable());
}

void TVoucherCreateAdds_form::Set_VoucherState_id(qint64 id) { m_adds.Set_VoucherState_id(id); }

// The order of steps matters: the lists are filled under m_filling, fillPolicies then needs the
// row's insurer, and showRow needs all the lists filled to find its selections in them.
void TVoucherCreateAdds_form::Set_Voucher_StaticID(qint64 staticId)
{
    m_adds.Set_Voucher_StaticID(staticId);
    m_filling = true;
    m_insurer->clear();
    m_insurer->addItem(QString(), 0);
    for (const auto &[id, title] : m_adds.insurers())
        m_insurer->addItem(title, id);
    m_doctor->clear();
    m_doctor->addItem(QString(), 0);
    for (const auto &[id, name] : m_adds.doctors())
        m_doctor->addItem(name, id);
    m_state->clear();
    m_state->addItem(QString(), 0);
    for (const auto &[id, title] : m_adds.states())
        m_state->addItem(title, id);
    // A state that is not in the list gives -1 from findData, which qMax turns into 0, the blank
    // entry.
    m_state->setCurrentIndex(qMax(0, m_state->findData(m_adds.openingState())));
    m_filling = false;
    fillPolicies();
    showRow();
    stateChosen();
    // A document without an insurer can still be given one when insurerChangeable() refuses
    // changes. The test is made at loading only, so choosing an insurer does not lock the box at
    // once.
    m_insurer->setEnabled(m_adds.insurerChangeable() || m_adds.value(s("VoucherAdd_Insurance_id")).toLongLong() <= 0);
}

void TVoucherCreateAdds_form::Set_Voucher_Customer_ID(qint64 id) { m_adds.Set_Voucher_Customer_ID(id); }
void TVoucherCreateAdds_form::Set_Voucher_TotalValue(Money total) { m_adds.Set_Voucher_TotalValue(total); }

void TVoucherCreateAdds_form::setHeaderTexts(const QString &document, const QString &party)
{
    m_document->setText(document);
    m_party->setText(party);
}

// Without an insurer the list holds just its blank entry and is disabled. The guard is cleared at
// the end, not restored to its former value, so a caller that has set m_filling itself loses it
// here.
void TVoucherCreateAdds_form::fillPolicies()
{
    m_filling = true;
    const qint64 insurer = m_adds.value(s("VoucherAdd_Insurance_id")).toLongLong();
    m_policy->clear();
    m_policy->addItem(QString(), 0);
    if (insurer > 0)
        for (const VoucherAdds::Policy &p : m_adds.policies(insurer))
            m_policy->addItem(p.number, p.id);
    m_policy->setEnabled(insurer > 0);
    m_filling = false;
}

// Expects the lists to be filled already; an id they lack selects the blank entry. The company and
// class labels are looked up from the chosen policy, while the edit beside each shows the row's
// own column.
void TVoucherCreateAdds_form::showRow()
{
    m_filling = true;
    for (QLineEdit *e : std::as_const(m_edits))
        e->setText(shown(e->objectName(), m_adds.value(e->objectName())));
    m_insurer->setCurrentIndex(qMax(0, m_insurer->findData(m_adds.value(s("VoucherAdd_Insurance_id")).toLongLong())));
    m_doctor->setCurrentIndex(qMax(0, m_doctor->findData(m_adds.value(s("VoucherAdd_Doctor_id")).toLongLong())));
    const qint64 policy = m_adds.value(s("VoucherAdd_InsurancePolicy_id")).toLongLong();
    m_policy->setCurrentIndex(qMax(0, m_policy->findData(policy)));
    QString company;
    for (const VoucherAdds::Policy &p : m_adds.policies(m_adds.value(s("VoucherAdd_Insurance_id")).toLongLong()))
        if (p.id == policy)
            company = p.company;
    m_policyCompany->setText(company);
    const std::optional<VoucherAdds::PolicyClass> c = policy > 0 ? m_adds.policyClass(policy) : std::nullopt;
    m_class->setText(c ? s("%1  (%2 / %3 %)")
                             .arg(c->title, moneyText(c->maxPaidByCustomer), moneyText(c->percentagePaidByCustomer))
                       : QString());
    m_filling = false;
}

// Called before each action as well as on editingFinished, because F8 can arrive while the field
// being typed in still has the focus and has not reported its text.
void TVoucherCreateAdds_form::takeEdits()
{
    if (m_filling)
        return;
    for (QLineEdit *e : std::as_const(m_edits))
        if (!e->isReadOnly())
            m_adds.setValue(e->objectName(), typed(e->objectName(), e->text()));
}

// Connected without the m_filling guard, so it also runs while the list is being filled; it
// changes no data, only whether the approval amount can be typed. The chosen state itself goes to
// m_adds in storeClick.
void TVoucherCreateAdds_form::stateChosen()
{
    if (QLineEdit *a = findChild<QLineEdit *>(s("VoucherAdd_ApprovalAmount")))
        a->setEnabled(m_adds.approvalEditable(m_state->currentData().toLongLong()));
}

// A refusal is told and ends the step before any question. Otherwise the row is redrawn first, so
// the calculated amounts are on screen while the user decides about the payment.
void TVoucherCreateAdds_form::calc_btnClick()
{
    takeEdits();
    if (const std::optional<QString> refused = m_adds.calculate()) {
        tell(*refused);
        return;
    }
    showRow();
    if (askCreate && askCreate())
        CreateInsuranceTransactionClick();
}

void TVoucherCreateAdds_form::CreateInsuranceTransactionClick()
{
    takeEdits();
    tell(m_adds.createInsuranceTransaction());
}

// A refusal leaves the window open with the typed data in place; only a successful store ends the
// dialog.
void TVoucherCreateAdds_form::storeClick()
{
    if (!m_adds.editable())
        return;
    takeEdits();
    if (const std::optional<QString> refused = m_adds.store(m_state->currentData().toLongLong())) {
        tell(*refused);
        return;
    }
    done(1);
}

void TVoucherCreateAdds_form::close_btnClick() { done(2); }

int TVoucherCreateAdds_form::ShowMyModal()
{
    ApplyUserRights(this);
    return exec();
}

// Escape is taken here so that the dialog ends with 2; QDialog's own handling would reject it with
// 0.
void TVoucherCreateAdds_form::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F8 && m_adds.editable()) {
        storeClick();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close_btnClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

KOVIRA_REGISTER_FORM(TVoucherCreateAdds_form);
