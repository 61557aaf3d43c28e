#include "reference/ui/ReferenceListForms.h"

#include "core/FormRegistry.h"
#include "core/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "reference/model/ReferenceTables.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

using namespace reference;

namespace {

const QString StorageInfo = QStringLiteral("storage_info");

} // namespace

Tshops_form::Tshops_form(QWidget *parent) : Tshops_form(mainDatabase(), currentSession(), parent) {}

Tshops_form::Tshops_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, shopsSpec(),
                        {QStringLiteral("shops_form"), QStringLiteral("Διαχείριση Υποκαταστημάτων"),
                         QStringLiteral("Καρτέλα  Επεξεργασίας  Καταστημάτων"),
                         QStringLiteral("Είστε σίγουρος για τη διαγραφή του επιλεγμένου υποκαταστήματος ;"),
                         QStringLiteral("Η διαγραφή του υποκαταστήματος ολοκληρώθηκε με επιτυχία.")},
                        parent)
{
    setObjectName(QStringLiteral("shops_form"));
    auto *company = new QLabel(QStringLiteral("Εταιρία : ") + session.Company_Name, this);
    company->setObjectName(QStringLiteral("company_lbl"));
    body()->addWidget(company);
    reload();
}

TshopsGroups_form::TshopsGroups_form(QWidget *parent) : TshopsGroups_form(mainDatabase(), currentSession(), parent) {}

TshopsGroups_form::TshopsGroups_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, shopGroupsSpec(),
                        {QStringLiteral("shopsGroups_form"), QStringLiteral("Διαχείριση Group Υποκαταστημάτων"), QString(),
                         QStringLiteral("Είστε σίγουρος για τη διαγραφή του επιλεγμένου Group υποκαταστημάτων ;"),
                         QStringLiteral("Η διαγραφή του Group υποκαταστημάτων ολοκληρώθηκε με επιτυχία.")},
                        parent)
{
    setObjectName(QStringLiteral("shopsGroups_form"));
    m_header->hide();
    reload();
}

Tstorages_form::Tstorages_form(QWidget *parent) : Tstorages_form(mainDatabase(), currentSession(), parent) {}

Tstorages_form::Tstorages_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, storagesSpec(),
                        {QStringLiteral("storages_form"), QStringLiteral(" Διαχείριση Αποθηκευτικών Χώρων"), QString(),
                         QStringLiteral("Είστε σίγουρος για τη διαγραφή του επιλεγμένου αποθηκευτικού χώρου ;"),
                         QStringLiteral("Η διαγραφή του αποθηκευτικού χώρου ολοκληρώθηκε με επιτυχία.")},
                        parent)
{
    setObjectName(QStringLiteral("storages_form"));
    m_header->hide();
    body()->addWidget(new QLabel(QStringLiteral(" Παρατηρήσεις"), this));
    m_info = new QPlainTextEdit(this);
    m_info->setObjectName(QStringLiteral("storage_info"));
    m_info->setProperty("dataField", StorageInfo);
    m_info->setMaximumHeight(80);
    body()->addWidget(m_info);
    connect(m_info, &QPlainTextEdit::textChanged, this, [this] {
        if (m_infoRow >= 0 && m_infoRow < m_table->rowCount() && m_table->value(m_infoRow, StorageInfo).toString() != m_info->toPlainText())
            m_table->setValue(m_infoRow, StorageInfo, m_info->toPlainText());
    });
    connect(m_grid->view(), &QAbstractItemView::pressed, this, [this] { showRemarks(); });
    connect(m_table->model(), &QAbstractItemModel::modelReset, this, [this] { showRemarks(); });
    reload();
}

void Tstorages_form::showRemarks()
{
    m_infoRow = -1; // no write-back while the memo is filled
    const int row = m_grid->focusedRow();
    m_info->setPlainText(row >= 0 ? m_table->value(row, StorageInfo).toString() : QString());
    m_info->setReadOnly(row < 0 || !m_store->isEnabled());
    m_infoRow = row;
}

void Tstorages_form::afterDelete(int result)
{
    ReferenceListForm::afterDelete(result);
    reload();
}

TVouchersDesign_Form::TVouchersDesign_Form(QWidget *parent) : TVouchersDesign_Form(mainDatabase(), currentSession(), parent) {}

TVouchersDesign_Form::TVouchersDesign_Form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, voucherCodesSpec(),
                        {QStringLiteral("VouchersDesign_Form"), QStringLiteral("  Σχεδίαση Παραστατικών"), QString(),
                         QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;"),
                         QStringLiteral("Η διαγραφή της εγγραφής ολοκληρώθηκε με επιτυχία.")},
                        parent)
{
    setObjectName(QStringLiteral("VouchersDesign_Form"));
    m_header->hide();
    applyPresets();
}

void TVouchersDesign_Form::applyPresets()
{
    // The family comes as a Value preset; a form opened without one lists sales codes.
    const int family = property("CustomerType").isValid() ? property("CustomerType").toInt() : 1;
    if (family == m_family)
        return;
    m_family = family;
    m_table->setFixed(QStringLiteral("vouchercode_Type"), family);
    m_table->setDefaults({{QStringLiteral("VoucherCode_isActive"), true}});
    reload();
}

Ttransactions_edit_form::Ttransactions_edit_form(QWidget *parent) : Ttransactions_edit_form(mainDatabase(), currentSession(), parent) {}

Ttransactions_edit_form::Ttransactions_edit_form(Database &db, Session &session, QWidget *parent)
    : ReferenceListForm(db, session, transactionsSpec(),
                        {QStringLiteral("transactions_edit_form"), QStringLiteral(" Σχεδιασμός Κινήσεων"), QString(),
                         QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;"),
                         QStringLiteral("Η διαγραφή της εγγραφής ολοκληρώθηκε με επιτυχία.")},
                        parent)
{
    setObjectName(QStringLiteral("transactions_edit_form"));
    m_header->hide();
    m_kindLabel = new QLabel(QStringLiteral("3"), this);
    m_kindLabel->setObjectName(QStringLiteral("Label6"));
    m_kindLabel->hide();
    body()->addWidget(m_kindLabel);
    applyPresets();
}

void Ttransactions_edit_form::applyPresets()
{
    bool ok = false;
    int kind = m_kindLabel->text().trimmed().toInt(&ok);
    if (!ok || kind < 1 || kind > 4)
        kind = 3;
    if (kind == m_kind)
        return;
    m_kind = kind;
    m_table->setFixed(QStringLiteral("transaction_type"), kind);
    reload();
}

KOVIRA_REGISTER_FORM(Tshops_form);
KOVIRA_REGISTER_FORM(TshopsGroups_form);
KOVIRA_REGISTER_FORM(Tstorages_form);
KOVIRA_REGISTER_FORM(TVouchersDesign_Form);
KOVIRA_REGISTER_FORM(Ttransactions_edit_form);

} // namespace kovira
