/*
 * Builds the frame shared by the list editors and runs their add, delete, store and reload actions
 * on one scoped table. The constructor reads the rights but no rows: a derived class adds its
 * widgets first and then starts the first reload itself. Each action takes its button's enabled
 * state as the permission to go on, so updateButtons has to run after a change of rights or row
 * count. Derived forms hook in through refreshLookups, confirmStore, afterDelete and afterStore.
 */
#include "reference/ui/ReferenceListForm.h"

#include "core/model/session/DataModule.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "reference/ui/links/LookupDelegate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira::reference {

Database &mainDatabase() { return DataModule::instance()->Varnholt(); }
// Dereferences the current session, so one must exist before a form is built through its short
// constructor.
Session &currentSession() { return *Session::current(); }

ReferenceListForm::ReferenceListForm(Database &db, Session &session, TableSpec spec, Texts texts, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_texts(std::move(texts)),
      m_table(new ScopedTable(db, Scope::fromSession(session), std::move(spec), this))
{
    // The texts parameter was moved from in the initialiser list; from here on only m_texts holds
    // the strings.
    setWindowTitle(m_texts.caption);
    auto *lay = new QVBoxLayout(this);
    m_header = new QLabel(m_texts.header, this);
    m_header->setObjectName(QStringLiteral("header_lbl"));
    QFont f = m_header->font();
    f.setBold(true);
    m_header->setFont(f);
    lay->addWidget(m_header);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setUserName(session.Username);
    m_grid->setModel(m_table->model());
    m_lookups = new LookupDelegate(m_grid->view());
    m_grid->view()->setItemDelegate(m_lookups);
    lay->addWidget(m_grid, 1);
    m_body = new QVBoxLayout;
    lay->addLayout(m_body);

    m_bar = new ButtonBar(this);
    m_new = m_bar->addNew(QStringLiteral("add_new"));
    m_delete = m_bar->addDelete(QStringLiteral("delete_btn"));
    m_store = m_bar->addStore(QStringLiteral("store_btn"));
    m_close = m_bar->closeButton();
    lay->addLayout(m_bar);
    m_delete->setVisible(!m_texts.deleteQuestion.isEmpty());
    connect(m_new, &QPushButton::clicked, this, &ReferenceListForm::newRow);
    connect(m_delete, &QPushButton::clicked, this, &ReferenceListForm::deleteRow);
    connect(m_store, &QPushButton::clicked, this, &ReferenceListForm::storeRows);

    try {
        // If the rights cannot be read, the error is shown, m_rights keeps its initial values and
        // the form still opens.
        m_rights.apply(LoadFormRights(db, session.User_ID, m_texts.formKey));
    } catch (const DbError &e) {
        showError(e.message());
    }
    // A virtual call inside a constructor runs this class's version. That matters here, because an
    // override may use widgets that the derived constructor has not created yet.
    updateButtons();
    move(10, 10);
}

void ReferenceListForm::updateButtons()
{
    m_bar->enableByRights(m_rights, m_session.Offline, m_table->rowCount() > 0);
    // Typing into the list is storing it: without the right the grid stays read-only.
    m_grid->setEditing(m_store->isEnabled());
}

void ReferenceListForm::showError(const QString &text) const
{
    ShowMessageBox(m_texts.caption, text, QString(), false, false, true, QStringLiteral("Error"));
}

void ReferenceListForm::reload()
{
    try {
        // The lookup lists are read before the rows. If they fail, the load is skipped and the
        // rows already in the table stay.
        refreshLookups();
        m_table->load();
    } catch (const DbError &e) {
        showError(e.message());
    }
    updateButtons();
}

void ReferenceListForm::newRow()
{
    if (!m_new->isEnabled())
        return;
    const int row = m_table->insertRow();
    m_grid->focusNewRow(row);
    // The row count feeds the button states: going from 0 rows to 1 changes that input from false
    // to true.
    updateButtons();
}

void ReferenceListForm::deleteRow()
{
    const int row = m_grid->focusedRow();
    if (!m_delete->isEnabled() || row < 0)
        return;
    if (ShowMessageBox(m_texts.caption, m_texts.deleteQuestion, QString(), true, true, false, QStringLiteral("Next")) != mrYes)
        return;
    int result = 0;
    try {
        result = m_table->remove(row);
    } catch (const DbError &e) {
        showError(e.message());
        // After an error afterDelete is not called, so derived forms neither report nor reload.
        return;
    }
    afterDelete(result);
    updateButtons();
}

void ReferenceListForm::afterDelete(int result)
{
    // Any other answer, or an empty text for this one, passes without a message.
    if (result == 1 && !m_texts.deleteDone.isEmpty())
        ShowMessageBox(m_texts.caption, m_texts.deleteDone, QString(), false, false, true, QStringLiteral("Done"));
    else if (result == 2 && !m_texts.deleteRefused.isEmpty())
        ShowMessageBox(m_texts.caption, m_texts.deleteRefused, QString(), false, false, true, QStringLiteral("Error"));
}

bool ReferenceListForm::storeRows()
{
    if (!m_store->isEnabled())
        return false;
    if (!confirmStore())
        return false;
    try {
        m_table->store();
    } catch (const DbError &e) {
        // The rows keep their typed values so the user can correct them.
        showError(e.message());
        return false;
    }
    // Runs only once the rows are written. A failure inside an override does not change the true
    // returned below, so a form that stores more there must keep its own record of the outcome.
    afterStore();
    updateButtons();
    return true;
}

} // namespace kovira::reference
