/*
 * Runs two list editors over company-scoped tables, one for codes and one for the detail rows of a
 * single code. Both share a base that replaces the inherited delete handler with one that cancels
 * an unsaved row or hands a stored one to removeStored, then reloads. The details form adds a
 * combo box: the chosen id becomes the fixed link value of its table, and the following reload
 * lists the rows under it. That link has to be set before each reload, since the reload itself
 * takes no id.
 */
#include "reference/ui/CodesForms.h"

#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "reference/model/ReferenceTables.h"
#include "reference/model/forms/CodesDelete.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

using namespace reference;

namespace {

// Shared by both forms; being non-empty, it also keeps the delete button visible, because the base
// form hides the button when there is no question to ask.
const QString DeleteQuestion = QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;");
const QString CodeLink = QStringLiteral("CodeDetail_Code_ID");

} // namespace

namespace reference {

CodesListForm::CodesListForm(Database &db, Session &session, TableSpec spec, Texts texts, QWidget *parent)
    : ReferenceListForm(db, session, std::move(spec), std::move(texts), parent)
{
    // The base constructor has already connected deleteRow. Without this disconnect one click
    // would run both handlers and ask the question twice.
    disconnect(m_delete, &QPushButton::clicked, this, &ReferenceListForm::deleteRow);
    connect(m_delete, &QPushButton::clicked, this, &CodesListForm::deleteSelected);
}

void CodesListForm::deleteSelected()
{
    const int row = m_grid->focusedRow();
    // The slot is public and can be called without the button, so the button's enabled state is
    // tested again as the permission to delete.
    if (!m_delete->isEnabled() || row < 0 || row >= m_table->rowCount())
        return;
    if (ShowMessageBox(m_texts.caption, m_texts.deleteQuestion, QString(), true, true, false, QStringLiteral("Next")) != mrYes)
        return;
    // A new row has nothing stored behind it, so removeStored is skipped. No reload follows
    // either, which leaves values typed into other rows alone.
    if (m_table->isNew(row)) {
        m_table->cancelRow(row);
        updateButtons();
        return;
    }
    try {
        // Any answer other than 1 ends here without a message and without a reload.
        if (removeStored(m_table->id(row)) != 1)
            return;
    } catch (const DbError &e) {
        showError(e.message());
        return;
    }
    reload();
}

} // namespace reference

Tcodes_form::Tcodes_form(QWidget *parent) : Tcodes_form(mainDatabase(), currentSession(), parent) {}

Tcodes_form::Tcodes_form(Database &db, Session &session, QWidget *parent)
    : CodesListForm(db, session, codesSpec(),
                    {QStringLiteral("codes_form"), QStringLiteral(" Επεξεργασία Κωδικών"), QStringLiteral("Καρτέλα  Επεξεργασίας Κωδικών"),
                     DeleteQuestion, QString()},
                    parent)
{
    setObjectName(QStringLiteral("codes_form"));
    auto *legend = new QLabel(QStringLiteral("* Τύπος  -> 1: Πελάτες    2: Προμηθευτές    3: Αποθήκη    4: Αξιόγραφα    5:Λογαριασμών"), this);
    legend->setObjectName(QStringLiteral("legend_lbl"));
    body()->addWidget(legend);
    reload();
}

int Tcodes_form::removeStored(qint64 id) { return deleteCode(m_db, m_table->scope().companyId, id); }

TcodesDetails_form::TcodesDetails_form(QWidget *parent) : TcodesDetails_form(mainDatabase(), currentSession(), parent) {}

TcodesDetails_form::TcodesDetails_form(Database &db, Session &session, QWidget *parent)
    : CodesListForm(db, session, codesDetailsSpec(),
                    {QStringLiteral("codesDetails_form"), QStringLiteral(" Σχεδιασμός Κωδικών"), QStringLiteral("Καρτέλα  Σχεδιασμού  Κωδικών"),
                     DeleteQuestion, QString()},
                    parent)
{
    setObjectName(QStringLiteral("codesDetails_form"));
    m_header->setToolTip(QStringLiteral("Κατηγορία"));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Κωδικός"), this));
    m_codes = new QComboBox(this);
    m_codes->setObjectName(QStringLiteral("code_lookup"));
    row->addWidget(m_codes, 1);
    body()->addLayout(row);
    // A new segment needs a chosen template.
    disconnect(m_new, &QPushButton::clicked, this, &ReferenceListForm::newRow);
    connect(m_new, &QPushButton::clicked, this, &TcodesDetails_form::addSegment);
    fillCodes();
    // The activated signal comes only from a choice by the user, so the setCurrentIndex calls in
    // fillCodes and selectCode do not lead back into selectCode.
    connect(m_codes, &QComboBox::activated, this, [this](int index) { selectCode(m_codes->itemData(index).toLongLong()); });
    // Nothing is listed until a template is chosen.
    m_table->setFixed(CodeLink, 0);
    reload();
}

void TcodesDetails_form::fillCodes()
{
    m_codes->clear();
    try {
        const LookupRows rows = lookupRows(m_db, QStringLiteral("SELECT Code_ID, Code_Title FROM codes WHERE Code_Company_ID = :c ORDER BY Code_Title, Code_ID"),
                                           {{QStringLiteral("c"), m_table->scope().companyId}});
        // The title is what the user sees; the id travels as item data, which is what findData and
        // the activated handler work with.
        for (const auto &r : rows)
            m_codes->addItem(r.second, r.first);
    } catch (const DbError &e) {
        showError(e.message());
    }
    // Restores the earlier choice after a refill. If m_codeId is not among the items, findData
    // gives -1 and the combo box shows no choice.
    m_codes->setCurrentIndex(m_codes->findData(m_codeId));
}

void TcodesDetails_form::selectCode(qint64 codeId)
{
    const int index = m_codes->findData(codeId);
    // An id missing from the combo box is turned into 0. With only 12 and 31 listed, a request for
    // 57 gives index -1, m_codeId 0 and a link value of 0.
    m_codeId = index >= 0 ? codeId : 0;
    m_codes->setCurrentIndex(index);
    m_table->setFixed(CodeLink, m_codeId);
    reload();
}

void TcodesDetails_form::addSegment()
{
    // Without a chosen code the click does nothing and shows no message; newRow still applies its
    // own test of the New button.
    if (m_codeId > 0)
        newRow();
}

int TcodesDetails_form::removeStored(qint64 id) { return deleteCodeDetail(m_db, m_table->scope().companyId, id); }

KOVIRA_REGISTER_FORM(Tcodes_form);
KOVIRA_REGISTER_FORM(TcodesDetails_form);

} // namespace kovira
