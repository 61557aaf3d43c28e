/*
 * Common base for windows that search and edit records, holding the rights that gate their buttons
 * and building their results page. A derived form calls loadRights before enableByRights, since
 * the buttons are set from m_rights as it stands at that moment. addResultsPage hands back the
 * count label that showFound later fills.
 */
#include "reference/ui/catalog/CatalogFormBase.h"

#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "reference/model/catalog/BranchSearch.h"
#include "reference/ui/catalog/CatalogForms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira::reference::catalog {

CatalogFormBase::CatalogFormBase(Database &db, Session &session, QWidget *parent) : ModuleForm(parent), m_db(db), m_session(session) {}

void CatalogFormBase::loadRights(const QString &key)
{
    // If LoadFormRights throws, apply is never reached, so m_rights keeps its previous values and
    // the window stays open.
    try {
        m_rights.apply(LoadFormRights(m_db, m_session.User_ID, key));
    } catch (const DbError &e) {
        say(key, e.message(), QStringLiteral("Error"));
    }
}

bool CatalogFormBase::allowed(bool granted) const { return FormRights::commandEnabled(true, granted, m_session.Offline, true); }

void CatalogFormBase::enableByRights(QPushButton *add, QPushButton *del, QPushButton *store) const
{
    add->setEnabled(allowed(m_rights.Security_New));
    del->setEnabled(allowed(m_rights.Security_Delete));
    store->setEnabled(allowed(m_rights.Security_Store));
}

void CatalogFormBase::showError(const QString &text) const { say(windowTitle(), text, QStringLiteral("Error")); }

void CatalogFormBase::addTitle(QBoxLayout *lay, const QString &text)
{
    auto *title = new QLabel(text, this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    lay->addWidget(title);
}

QVBoxLayout *CatalogFormBase::addResultsPage(QTabWidget *tabs, GridTableModel *results, DataGrid *&grid, QLabel *&count)
{
    auto *page = new QWidget(tabs);
    auto *rv = new QVBoxLayout(page);
    // grid and count are references to the caller's pointers, so both are set before this returns.
    grid = addGrid(page, QStringLiteral("ResultsGrid"), results, m_session.Username);
    rv->addWidget(grid, 1);
    count = new QLabel(page);
    count->setObjectName(QStringLiteral("count_lbl"));
    rv->addWidget(count);
    tabs->addTab(page, QStringLiteral("Αποτελέσματα"));
    return rv;
}

bool CatalogFormBase::showFound(QTabWidget *tabs, QLabel *count, int n)
{
    // With no rows the tabs and the label stay untouched, so an earlier count remains.
    if (n == 0) {
        say(windowTitle(), noRowsText(), QStringLiteral("Attention"));
        return false;
    }
    // Index 1 is fixed, so the results page must be the second tab added.
    tabs->setTabEnabled(1, true);
    tabs->setCurrentIndex(1);
    count->setText(QStringLiteral(" Αποτελέσματα :  ") + QString::number(n));
    return true;
}

} // namespace kovira::reference::catalog
