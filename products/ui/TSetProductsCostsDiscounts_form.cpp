/*
 * Lets the user edit a table of discount rules in a grid and run the recalculation of acquisition
 * costs for a chosen year. The rules live in a CodeTable that supplies the grid's model;
 * inserting, storing and removing rows go through that table. A delegate asks CostRules whether
 * the rule under a cell is locked and blocks editing there. The first show event loads the rules
 * and the open years. The run button is enabled only if a year was found, and a finished run reads
 * the rules again.
 */
#include "products/ui/TSetProductsCostsDiscounts_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "products/ui/ToolForms.h"
#include "core/ui/grid/DataGrid.h"
#include "products/model/CostRules.h"
#include "reference/model/ReferenceScope.h"
#include "reference/ui/links/LookupDelegate.h"

#include <QComboBox>
#include <QGroupBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace products;
using namespace reference::tables;

namespace {

// A used rule is locked: no editor opens on it, and it is drawn grey with white text
// unless selected.
class LockedRulesDelegate : public reference::LookupDelegate {
public:
    LockedRulesDelegate(const CodeTable &rules, QObject *parent) : reference::LookupDelegate(parent), m_rules(rules) {}

    // The base class fills the option first, so that the lock colours can override it. Selected
    // rows keep their normal colours, which leaves the selection visible among locked rules.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        reference::LookupDelegate::initStyleOption(option, index);
        if (CostRules::isLocked(m_rules, rowOf(index)) && !(option->state & QStyle::State_Selected)) {
            option->backgroundBrush = QBrush(Qt::gray);
            option->palette.setColor(QPalette::Text, Qt::white);
        }
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Qt opens no editor when the delegate returns a null pointer.
        if (CostRules::isLocked(m_rules, rowOf(index)))
            return nullptr;
        return reference::LookupDelegate::createEditor(parent, option, index);
    }
    // Check box cells are toggled in this handler without an editor being created, so blocking
    // createEditor() alone would not be enough to lock a row.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index) override
    {
        if (CostRules::isLocked(m_rules, rowOf(index)))
            return false;
        return reference::LookupDelegate::editorEvent(event, model, option, index);
    }

private:
    // The grid's view sits over proxies: the model row is read back through the key.
    int rowOf(const QModelIndex &index) const
    {
        // The key is read from column 0 of the same view row, so it has to stay the first column
        // of the model. Searching by key finds the right rule even when the view is sorted: view
        // row 0 may be row 5 of the table.
        const QVariant key = index.sibling(index.row(), 0).data(Qt::EditRole);
        for (int r = 0; r < m_rules.rowCount(); ++r)
            if (m_rules.id(r) == key.toLongLong() && key.toLongLong() > 0)
                return r;
        return -1;
    }
    // Held by reference: the table belongs to the form and has to exist for as long as the
    // delegate is in use.
    const CodeTable &m_rules;
};

QString caption() { return CostRules::caption(); }

} // namespace

// Needs a DataModule instance and a current session, as both are dereferenced here.
TSetProductsCostsDiscounts_form::TSetProductsCostsDiscounts_form(QWidget *parent)
    : TSetProductsCostsDiscounts_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

TSetProductsCostsDiscounts_form::TSetProductsCostsDiscounts_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("SetProductsCostsDiscounts_form"));
    setProperty("formClass", QStringLiteral("TSetProductsCostsDiscounts_form"));
    setWindowTitle(caption());
    // Created before build(), which binds the grid to its model and reads its columns. As a child
    // of the form it is deleted with the form.
    m_rules = new CodeTable(db, reference::Scope::fromSession(session), CostRules::member(), this);
    // Has to be set before add_newClick() can insert a row that relies on the defaults.
    m_rules->rows()->setDefaults(CostRules::newRuleDefaults());
    build();
}

void TSetProductsCostsDiscounts_form::build()
{
    auto *root = new QVBoxLayout(this);
    root->addWidget(toolHeading(caption()));
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(m_tabs, 1);

    auto *work = new QWidget;
    m_tabs->addTab(work, QStringLiteral("Εργασίες"));
    auto *wl = new QVBoxLayout(work);
    auto *group = new QGroupBox(QStringLiteral(" Υπολογισμός νέων τιμών κτήσης"));
    auto *gf = new QFormLayout(group);
    m_basis = new QComboBox;
    m_basis->setObjectName(QStringLiteral("ToDo1"));
    m_basis->addItem(CostRules::basis());
    gf->addRow(QStringLiteral("Υπολογισμός Βάσει :"), m_basis);
    m_year = new QComboBox;
    m_year->setObjectName(QStringLiteral("Year"));
    gf->addRow(QStringLiteral("Έτος :"), m_year);
    m_run = namedButton(this, QStringLiteral("ToDo1btn"), QStringLiteral("Υπολογισμός τιμών κτήσης"));
    gf->addRow(m_run);
    wl->addWidget(group);
    wl->addStretch();
    connect(m_run, &QPushButton::clicked, this, &TSetProductsCostsDiscounts_form::ToDo1btnClick);

    auto *list = new QWidget;
    m_tabs->addTab(list, QStringLiteral("Αποτελέσματα"));
    auto *ll = new QVBoxLayout(list);
    m_grid = new DataGrid;
    m_grid->setObjectName(QStringLiteral("ProductsCostsDiscounts_grid"));
    m_grid->setModel(m_rules->model());
    m_grid->setEditing(true);
    m_grid->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *delegate = new LockedRulesDelegate(*m_rules, m_grid->view());
    // Lookup columns need their choices registered in the delegate under the field name; columns
    // of other kinds need nothing here.
    for (const CodeColumn &c : m_rules->member().columns)
        if (c.kind == EditorKind::Lookup)
            delegate->setItems(c.field, m_rules->choices(c));
    m_grid->view()->setItemDelegate(delegate);
    ll->addWidget(m_grid, 1);
    auto *rows = new ButtonBar(this, ButtonBar::Close::None);
    connect(rows->addNew(QStringLiteral("add_new")), &QPushButton::clicked, this, &TSetProductsCostsDiscounts_form::add_newClick);
    connect(rows->addStore(QStringLiteral("store_btn")), &QPushButton::clicked, this, &TSetProductsCostsDiscounts_form::store_btnClick);
    connect(rows->addDelete(QStringLiteral("delete_btn")), &QPushButton::clicked, this, &TSetProductsCostsDiscounts_form::delete_btnClick);
    connect(rows->add(QStringLiteral("refresh_btn"), QStringLiteral("Προβολή")), &QPushButton::clicked, this,
            &TSetProductsCostsDiscounts_form::refresh_btnClick);
    ll->addLayout(rows);

    auto *bar = new ButtonBar(this);
    bar->addExport(QStringLiteral("dxBarButton7"), m_grid);
    root->addLayout(bar);
}

void TSetProductsCostsDiscounts_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    // Later show events leave the chosen tab, the rules and the year as the user had them.
    if (m_loaded)
        return;
    m_loaded = true;
    // The parent is a QMdiSubWindow only when the form sits in an MDI area; otherwise the cast
    // gives null and the position is left alone.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->move(0, 0);
    m_tabs->setCurrentIndex(0);
    load();
}

void TSetProductsCostsDiscounts_form::load()
{
    try {
        // The rules are read before the years. If that fails on the first show, the year box is
        // still empty and the run button ends up disabled below.
        m_rules->load();
        m_year->clear();
        for (int y : CostRules::openYears(m_db))
            m_year->addItem(QString::number(y), y);
    } catch (const DbError &e) {
        ShowMessageBox(caption(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
    }
    m_year->setCurrentIndex(m_year->count() > 0 ? 0 : -1);
    // No open year, no run.
    m_run->setEnabled(m_year->count() > 0);
}

void TSetProductsCostsDiscounts_form::add_newClick()
{
    // The grid is on tab 1, which is brought to the front so that the user sees the new row
    // receiving the focus.
    m_tabs->setCurrentIndex(1);
    m_grid->setFocusedRow(m_rules->insertRow());
}

void TSetProductsCostsDiscounts_form::store_btnClick()
{
    // store() reports by its return text, where empty means success. Nothing is reloaded here, so
    // after a problem the user can correct the rows and store again.
    const QString problem = m_rules->store();
    if (!problem.isEmpty())
        ShowMessageBox(caption(), problem, QString(), false, false, true, QStringLiteral("Error"));
}

// Removes the focused row alone, even when the selection spans several rows.
void TSetProductsCostsDiscounts_form::delete_btnClick()
{
    const int row = m_grid->focusedRow();
    if (row < 0 || row >= m_rules->rowCount())
        return;
    if (ShowMessageBox(caption(), deleteQuestion(), QString(), true, true, false, QStringLiteral("Attention")) == mrYes) {
        const CodeTable::DeleteOutcome out = m_rules->remove(row);
        // A message is shown only if the row was not deleted and the table gave a reason.
        if (!out.message.isEmpty() && !out.deleted)
            ShowMessageBox(caption(), out.message, QString(), false, false, true, QStringLiteral("Error"));
    }
    refresh_btnClick();
}

void TSetProductsCostsDiscounts_form::refresh_btnClick()
{
    try {
        m_rules->load();
    } catch (const DbError &e) {
        ShowMessageBox(caption(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
    }
}

void TSetProductsCostsDiscounts_form::ToDo1btnClick()
{
    if (m_year->currentIndex() < 0) {
        ShowMessageBox(caption(), CostRules::noYearText(), QString(), false, false, true, QStringLiteral("Attention"));
        return;
    }
    // The form is disabled during the run so that it takes no second click or edit. Each way out
    // has to enable it again, and does so before its message box opens.
    setEnabled(false);
    int result = 0;
    try {
        result = CostRules::recalculate(m_db, m_session.User_ID, m_year->currentData().toInt());
    } catch (const DbError &e) {
        setEnabled(true);
        ShowMessageBox(caption(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
        return;
    }
    setEnabled(true);
    // A negative result gets the same message as an empty year box, and the rules are not read
    // again.
    if (result < 0) {
        ShowMessageBox(caption(), CostRules::noYearText(), QString(), false, false, true, QStringLiteral("Attention"));
        return;
    }
    ShowMessageBox(caption(), CostRules::doneText(), QString(), false, false, true, QStringLiteral("Done"));
    // Shows the rules as they stand after the run, including any lock that CostRules now reports
    // for them.
    refresh_btnClick();
}

KOVIRA_REGISTER_FORM(TSetProductsCostsDiscounts_form);

} // namespace kovira
