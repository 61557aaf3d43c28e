/*
 * Shows two read-only histories in grids. The archive window hands a table description to a
 * ServerModeModel, and a double click there leads through the form registry to the product of the
 * focused row. The log window connects to the shop's database the first time it is shown, then
 * fills its grid through refresh, which its button calls again; without a connection it closes
 * itself. Both windows delete themselves on close and take their database or access as a
 * constructor argument, with a second constructor that supplies the session's own.
 */
#include "eshop/ui/LogForms.h"

#include "core/model/grid/GridModel.h"
#include "core/model/grid/ServerModeModel.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "database/DbError.h"
#include "eshop/procedures/ShopTables.h"
#include "eshop/ui/EshopWindows.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira {

using namespace eshop;

namespace {

const QString kArchiveCaption = QStringLiteral(" Ιστορικό Ενημερώσεων E-Shop");
const QString kLogCaption = QStringLiteral(" eshop - Ενημερώσεις");

GridColumn readOnly(const char *field, const char *caption, ColumnType type = ColumnType::Text, int width = 100)
{
    GridColumn c(QString::fromUtf8(field), QString::fromUtf8(caption), type);
    c.readOnly = true;
    c.width = width;
    return c;
}

ServerModeSource archiveSource()
{
    ServerModeSource s;
    s.table = QStringLiteral("Quillmart_Import_Actions_Archives");
    s.keyField = QStringLiteral("ID");
    s.columns = {readOnly("ID", "ID", ColumnType::Integer, 70),
                 readOnly("actionID", "actionID", ColumnType::Integer, 70),
                 readOnly("actionType", "actionType"),
                 readOnly("action_erpID", "action_erpID", ColumnType::Integer, 80),
                 readOnly("action_erpCode", "action_erpCode", ColumnType::Text, 120),
                 readOnly("action_eshopID", "action_eshopID", ColumnType::Integer, 80),
                 readOnly("actionData", "actionData", ColumnType::Text, 160),
                 readOnly("actionExecutionDate", "actionExecutionDate", ColumnType::DateTime, 140),
                 readOnly("actionResult", "actionResult", ColumnType::Text, 200),
                 readOnly("actionHasErrors", "actionHasErrors", ColumnType::Bool, 70),
                 readOnly("actionXML", "actionXML", ColumnType::Text, 200)};
    // ID is the key field named above, so it is the one column marked here as not nullable.
    s.columns[0].nullable = false;
    return s;
}

} // namespace

TQuillmart_Archive_form::TQuillmart_Archive_form(QWidget *parent) : TQuillmart_Archive_form(DataModule::instance()->Varnholt(), parent) {}

TQuillmart_Archive_form::TQuillmart_Archive_form(Database &db, QWidget *parent) : ModuleForm(parent)
{
    setObjectName(QStringLiteral("Quillmart_Archive_form"));
    setProperty("formClass", QStringLiteral("TQuillmart_Archive_form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kArchiveCaption);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(headPanel(this, kArchiveCaption.trimmed(), QStringLiteral("Εμφανίζονται  οι καταχωρημένες ενημερώσεις του E-Shop.")));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("archive_grid"));
    m_model = new ServerModeModel(db, archiveSource(), this);
    m_grid->setModel(m_model);
    layout->addWidget(m_grid, 1);
    auto *bar = new ButtonBar(this);
    // Kept as the window has always had it; the server pages the list as it is scrolled.
    bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Ανανέωση"));
    layout->addLayout(bar);
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, &TQuillmart_Archive_form::openProduct);
    // Runs last because findChildren sees only the widgets that exist now; one added later would
    // not get the arrow-key handling.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

bool TQuillmart_Archive_form::eventFilter(QObject *watched, QEvent *e)
{
    // The list itself keeps its arrow keys for moving between rows. On another child, Down moves
    // the focus to the next widget and Up to the previous one, and returning true stops the key
    // there.
    if (e->type() == QEvent::KeyPress && watched != m_grid->view()) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            focusNextPrevChild(key == Qt::Key_Down);
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, e);
}

void TQuillmart_Archive_form::openProduct()
{
    // An empty or non-numeric value converts to 0, so a row that names no product opens nothing.
    const qint64 product = m_grid->focusedValue(QStringLiteral("action_erpID")).toLongLong();
    if (product <= 0)
        return;
    QWidget *card = FormRegistry::global().create(QStringLiteral("Tproducts_edit_form"));
    if (!card)
        return;
    FormWindows::showInArea(card, this);
    // Called by name, so this code needs no header of the card's class; the card must offer an
    // invokable openProduct taking a qint64. The argument type is matched as well, so both sides
    // must change together.
    QMetaObject::invokeMethod(card, "openProduct", Q_ARG(qint64, product));
}

// Needs a current session, because the session pointer is dereferenced to build the access.
Rovud_KOVIRA_to_ZONVEX_form::Rovud_KOVIRA_to_ZONVEX_form(QWidget *parent)
    : Rovud_KOVIRA_to_ZONVEX_form(sessionAccess(DataModule::instance()->Varnholt(), *Session::current(), DataModule::instance(), kLogCaption), parent)
{
}

Rovud_KOVIRA_to_ZONVEX_form::Rovud_KOVIRA_to_ZONVEX_form(ShopAccess access, QWidget *parent) : ModuleForm(parent), m_access(std::move(access))
{
    setObjectName(QStringLiteral("Rovud_KOVIRA_to_ZONVEX_form"));
    setProperty("formClass", QStringLiteral("Rovud_KOVIRA_to_ZONVEX_form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kLogCaption);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(headPanel(this, QStringLiteral(" Ενημερώσεις eshop/B2B"),
                                QStringLiteral("Εμφανίζονται οι Ενημερώσεις για το eshop/B2B\nΑλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές.")));
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("log_grid"));
    m_model = new GridTableModel({readOnly("ID", "Α.Α.", ColumnType::Integer, 70), readOnly("StoredProcedure", "Ενημέρωση", ColumnType::Text, 260),
                                  readOnly("StartDatetime", "Αρχή", ColumnType::DateTime, 150),
                                  readOnly("FinishDatetime", "Ολοκλήρωση", ColumnType::DateTime, 150)},
                                 this);
    m_grid->setModel(m_model);
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(m_grid, 1);
    auto *bar = new ButtonBar(this);
    connect(bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Ανανέωση")), &QPushButton::clicked, this, &Rovud_KOVIRA_to_ZONVEX_form::refresh);
    layout->addLayout(bar);
}

void Rovud_KOVIRA_to_ZONVEX_form::showEvent(QShowEvent *e)
{
    ModuleForm::showEvent(e);
    // A window can be shown again after being hidden; only the first showing connects and loads.
    if (m_shown)
        return;
    m_shown = true;
    m_shop = m_access.connect();
    if (!m_shop) {
        // Closing waits for the event loop, because the window deletes itself on close and is
        // still inside its own show event here.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    refresh();
}

void Rovud_KOVIRA_to_ZONVEX_form::refresh()
{
    if (!m_shop)
        return;
    try {
        const ResultSet rows = proc::Ecom_RunLog(*m_shop).resultSet();
        // The values are passed on by position, so the procedure's columns must come in the grid's
        // order: ID, StoredProcedure, StartDatetime, FinishDatetime.
        QList<QVariantList> out;
        for (const QVariantList &r : rows.rows)
            out << r;
        // Reached only after the whole read succeeded; a DbError leaves the earlier rows in the
        // grid.
        m_model->setRows(out);
    } catch (const DbError &e) {
        tell(kLogCaption, e.message(), QStringLiteral("Error"));
    }
}

KOVIRA_REGISTER_FORM(TQuillmart_Archive_form);
KOVIRA_REGISTER_FORM(Rovud_KOVIRA_to_ZONVEX_form);

} // namespace kovira
