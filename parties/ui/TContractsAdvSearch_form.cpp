/*
 * Searches the customers' contracts from a two-tab window, with criteria on the first tab and the
 * matches in a grid on the second. The criteria editors live in m_controls under their object
 * names; readCriteria turns them into a ContractCriteria, whose condition and bind values go into
 * the query, and the rows land in a fresh GridTableModel that showModel gives to the grid. The
 * results tab and its buttons open only after a search that found rows, and going back to the
 * first tab closes them again. While quick editing is on, an edited cell goes straight to the
 * database through cellEdited.
 */
#include "parties/ui/TContractsAdvSearch_form.h"

#include "core/model/grid/GridModel.h"
#include "core/model/grid/ServerModeModel.h"
#include "core/model/lists/CompanyLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/CriteriaEditors.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "products/procedures/ProductProceduresDecl.h"
#include "parties/ui/Tcustomers_edit_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace parties;
using criteria::dateEdit;
using criteria::dateOf;

namespace {

const QString kCaption = QStringLiteral(" Ευρετήριο Συμβάσεων");
// Names the grid's layout for both storing and restoring, so the two calls of layouts must use the
// same text.
const QString kView = QStringLiteral("ContractsAdvSearch");

// Copies the session's fields by value, so a window already open does not follow later changes of
// the session. With no current session the defaults of CustomerIndexSession stay.
CustomerIndexSession sessionIndex()
{
    CustomerIndexSession s;
    if (const Session *session = Session::current()) {
        s.companyId = session->Company_ID;
        s.userId = session->User_ID;
        s.userName = session->Username;
        s.programId = session->Program_ID;
        s.offline = session->Offline;
        s.visibleShops = session->User_Shops2See_Ids.trimmed();
    }
    return s;
}

Database &mainDatabase() { return DataModule::instance()->Varnholt(); }

// A three-state box whose click only switches between ticked and not ticked; clearing the
// criteria makes it undetermined again.
QCheckBox *twoWayTriBox(QWidget *parent, const QString &name, const QString &text)
{
    QCheckBox *c = criteria::triBox(parent, name, text);
    // A three-state QCheckBox steps from unticked to undetermined to ticked, so a click on an
    // unticked box would stop at undetermined; it is pushed on to ticked here. setCheckState does
    // not emit clicked, so newClick can still put the box back to undetermined.
    QObject::connect(c, &QCheckBox::clicked, c, [c] {
        if (c->checkState() == Qt::PartiallyChecked)
            c->setCheckState(Qt::Checked);
    });
    return c;
}

} // namespace

TContractsAdvSearch_form::TContractsAdvSearch_form(QWidget *parent) : TContractsAdvSearch_form(mainDatabase(), sessionIndex(), parent) {}

TContractsAdvSearch_form::TContractsAdvSearch_form(Database &db, CustomerIndexSession session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(std::move(session))
{
    setObjectName(QStringLiteral("TContractsAdvSearch_form"));
    setWindowTitle(kCaption);
    // Must be set before the contract types are loaded below, because a database error there is
    // reported through ask, which calls it.
    messageBox = [](const QString &c, const QString &b, const QString &s, bool y, bool n, bool cont, const QString &icon) {
        return ShowMessageBox(c, b, s, y, n, cont, icon);
    };
    // Takes the session current at the time of the lookup, not the copy in m_session. Without one
    // it returns 0, which lookupProduct handles like a cancelled choice.
    pickProduct = [this](const QString &text) -> qint64 {
        const Session *s = Session::current();
        if (!s)
            return 0;
        MainLookups lookups(m_db, *s);
        return lookups.ProductsDialog(text);
    };
    build();
    try {
        // The box is found by name, so build has to run first. Entry 0 is blank and carries an
        // invalid QVariant, meaning no type chosen; newClick and the Delete key go back to index 0
        // and rely on it being there. If the query fails, the message appears and the window still
        // opens.
        auto *types = qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("category")));
        types->addItem(QString(), QVariant());
        for (const auto &[id, title] : lists::contractTypes(m_db))
            types->addItem(title, id);
    } catch (const DbError &e) {
        ask(e.message());
    }
    m_pages->setCurrentIndex(0);
    m_pages->setTabEnabled(1, false);
    for (QPushButton *b : m_resultButtons)
        b->setEnabled(false);
}

TContractsAdvSearch_form::~TContractsAdvSearch_form()
{
    // The members, m_model among them, are destroyed before the QWidget base deletes the child
    // widgets. The grid outlives the model for that while, so it has to let go of it first.
    if (m_grid)
        m_grid->setModel(nullptr);
}

int TContractsAdvSearch_form::ask(const QString &text) { return messageBox(kCaption, kCaption.trimmed(), text, false, false, true, QStringLiteral("Next")); }

void TContractsAdvSearch_form::build()
{
    auto *root = new QVBoxLayout(this);
    auto *h1 = new QLabel(QStringLiteral("Σύνθετη Αναζήτηση με Φίλτρα"), this);
    h1->setObjectName(QStringLiteral("Header_lbl"));
    QFont f = h1->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    h1->setFont(f);
    auto *h2 = new QLabel(QStringLiteral("Συμβάσεων"), this);
    h2->setObjectName(QStringLiteral("Header2_lbl"));
    root->addWidget(h1);
    root->addWidget(h2);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    root->addWidget(m_pages, 1);
    m_pages->addTab(buildCriteria(), QStringLiteral("Φίλτρα"));

    auto *results = new QWidget(m_pages);
    results->setObjectName(QStringLiteral("Results_tab"));
    auto *rl = new QVBoxLayout(results);
    auto *tools = new ButtonBar(results, ButtonBar::Close::None);
    QPushButton *excel = tools->add(QStringLiteral("Excel_btn"), QStringLiteral("Εξαγωγή Πίνακα σε Excel"));
    connect(excel, &QPushButton::clicked, this, [this] { ExportGridToExcel(m_grid); });
    QPushButton *printGrid = tools->add(QStringLiteral("PrintGrid_btn"), QStringLiteral("Εκτύπωση Αποτελεσμάτων"));
    connect(printGrid, &QPushButton::clicked, this, [this] { PrintGrid(m_grid, windowTitle()); });
    m_edit = tools->add(QStringLiteral("Edit_btn"), QStringLiteral("Επεξεργασία"));
    m_edit->setCheckable(true);
    // clicked arrives after the checkable button has flipped, so isChecked is already the wanted
    // state. setQuickEdit may untick it again, and its setChecked does not emit clicked, so there
    // is no loop.
    connect(m_edit, &QPushButton::clicked, this, [this] { setQuickEdit(m_edit->isChecked()); });
    QPushButton *customize = tools->add(QStringLiteral("Customize_btn"), QStringLiteral("Διαμόρφωση"));
    connect(customize, &QPushButton::clicked, this, [this] { ShowColumnCustomization(m_grid); });
    m_resultButtons << excel << printGrid << m_edit << customize;
    // Not "close_btn": Esc does not close this window.
    connect(tools->add(QStringLiteral("Close_btn"), QStringLiteral("Κλείσιμο")), &QPushButton::clicked, this,
            &TContractsAdvSearch_form::close_btnClick);
    tools->addStretch();
    rl->addLayout(tools);
    m_grid = new DataGrid(results);
    m_grid->setObjectName(QStringLiteral("ContractsAdvSearch_grid"));
    m_grid->setUserName(m_session.userName);
    rl->addWidget(m_grid, 1);
    // In quick editing a double click belongs to the cell, so the customer's card opens only while
    // the edit button is not ticked.
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (!m_edit->isChecked())
            openCard();
    });
    m_count = new QLabel(results);
    m_count->setObjectName(QStringLiteral("ResultCount_pane"));
    rl->addWidget(m_count);
    m_pages->addTab(results, QStringLiteral("Αποτελέσματα"));
    // Returning to the criteria ends quick editing and locks the results until the next successful
    // search. The model stays in the grid, so its layout can still be stored when the window
    // closes.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (i != 0)
            return;
        if (m_edit->isChecked())
            setQuickEdit(false);
        m_pages->setTabEnabled(1, false);
        for (QPushButton *b : m_resultButtons)
            b->setEnabled(false);
    });

    auto *bar = new ButtonBar(this, ButtonBar::Close::None);
    connect(bar->add(QStringLiteral("new"), QStringLiteral("Καθαρισμός Κριτηρίων")), &QPushButton::clicked, this, &TContractsAdvSearch_form::newClick);
    connect(bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Προβολή")), &QPushButton::clicked, this,
            &TContractsAdvSearch_form::refresh_btnClick);
    connect(bar->add(QStringLiteral("Close2_btn"), QStringLiteral("Κλείσιμο")), &QPushButton::clicked, this,
            &TContractsAdvSearch_form::close_btnClick);
    bar->addStretch();
    root->addLayout(bar);
    resize(1000, 640);
}

// Builds the first tab. Each editor is entered in m_controls under its object name, and
// readCriteria, newClick, lookupProduct and eventFilter find it by that name or by its type, so a
// name changed here must be changed there too. The row counter moves on with the last widget
// placed in a row.
QWidget *TContractsAdvSearch_form::buildCriteria()
{
    auto *w = new QWidget;
    auto *outer = new QVBoxLayout(w);
    auto *box = new QGroupBox(QStringLiteral(" Κριτήρια "), w);
    auto *g = new QGridLayout(box);
    int row = 0;
    auto label = [&](const QString &text, const QString &name) {
        auto *l = new QLabel(text, box);
        l->setObjectName(name + QStringLiteral("_lbl"));
        return l;
    };
    auto next = [this](QLineEdit *e) { connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); }); };

    QCheckBox *active = twoWayTriBox(box, QStringLiteral("IsActive"), QStringLiteral("Ενεργή :"));
    QCheckBox *copy = twoWayTriBox(box, QStringLiteral("isCopy"), QStringLiteral("Αντίγραφο :"));
    g->addWidget(active, row, 1);
    g->addWidget(copy, row++, 3);
    m_controls.insert(active->objectName(), active);
    m_controls.insert(copy->objectName(), copy);

    auto *code = new QLineEdit(box);
    code->setObjectName(QStringLiteral("code_edit"));
    QAction *pick = code->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("code_edit_pick"));
    pick->setToolTip(QStringLiteral("Αναζήτηση είδους"));
    // The icon inside the box and the Return key start the same lookup, both with the text typed
    // so far.
    connect(pick, &QAction::triggered, this, &TContractsAdvSearch_form::lookupProduct);
    connect(code, &QLineEdit::returnPressed, this, &TContractsAdvSearch_form::lookupProduct);
    auto *title = new QLineEdit(box);
    title->setObjectName(QStringLiteral("product_title"));
    // Filled by lookupProduct and emptied by newClick; it is not for typing, so Tab passes over it
    // as well.
    title->setReadOnly(true);
    title->setFocusPolicy(Qt::NoFocus);
    g->addWidget(label(QStringLiteral("Κωδικός Προϊόντος :"), code->objectName()), row, 0);
    g->addWidget(code, row, 1);
    g->addWidget(label(QStringLiteral("Tίτλος :"), title->objectName()), row, 2);
    g->addWidget(title, row++, 3);
    m_controls.insert(code->objectName(), code);
    m_controls.insert(title->objectName(), title);

    auto *types = new QComboBox(box);
    types->setObjectName(QStringLiteral("category"));
    types->installEventFilter(this); // Delete clears the choice
    g->addWidget(label(QStringLiteral("Tύπος Σύμβασης :"), types->objectName()), row, 0);
    g->addWidget(types, row++, 1, 1, 3);
    m_controls.insert(types->objectName(), types);

    // The two names differ in the case of one letter, and the keys of m_controls are
    // case-sensitive, so readCriteria has to spell them exactly like this.
    const auto [v1, v2] = criteria::numberEditors(box, QStringLiteral("creditLimit1"), QStringLiteral("creditlimit2"));
    next(v1);
    next(v2);
    criteria::addPairRow(g, row++, label(QStringLiteral("Αξία από :"), v1->objectName()), v1, v2);
    m_controls.insert(v1->objectName(), v1);
    m_controls.insert(v2->objectName(), v2);

    const QList<std::tuple<const char *, const char *, const char *>> days{
        {"CreationDate1", "CreationDate2", "Ημ.Καταχώρησης :"}, {"StartDate1", "StartDate2", "Ημ.Έναρξης :"}, {"EndDate1", "EndDate2", "Ημ.Λήξης :"}};
    // The object names are plain ASCII and can be read as Latin-1, while the Greek captions are
    // UTF-8 bytes and need fromUtf8.
    for (const auto &[n1, n2, caption] : days) {
        QDateEdit *a = dateEdit(box, QLatin1String(n1));
        QDateEdit *b = dateEdit(box, QLatin1String(n2));
        // Only the entry dates are kept in order.
        if (QLatin1String(n1) == u"CreationDate1")
            criteria::pairDayEditors(a, b);
        criteria::addPairRow(g, row++, label(QString::fromUtf8(caption), QLatin1String(n1)), a, b);
        m_controls.insert(a->objectName(), a);
        m_controls.insert(b->objectName(), b);
    }
    outer->addWidget(box);
    outer->addStretch();
    return w;
}

bool TContractsAdvSearch_form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == m_controls.value(QStringLiteral("category"))) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete) {
            // Index 0 is the blank entry added by the constructor. Returning true keeps the key
            // from the combo box itself.
            qobject_cast<QComboBox *>(watched)->setCurrentIndex(0);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return ModuleForm::eventFilter(watched, event);
}

// Replaces the chosen product. The id, the code and the title change together, and only once the
// product has been read: a cancelled lookup, an empty result or a database error leaves the
// earlier choice in place.
void TContractsAdvSearch_form::lookupProduct()
{
    auto *code = qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("code_edit")));
    const qint64 id = pickProduct ? pickProduct(code->text()) : 0;
    if (id <= 0)
        return; // a cancelled lookup changes nothing
    try {
        // Reads the product by its id, with an empty search text, to get the code and title to
        // show.
        const ProcResult r = proc::SelectProduct(m_db, {.Company_id = m_session.companyId, .User_ID = m_session.userId, .Product_ID = id,
                                                        .Product_SearchString = QString(), .Search_Type = 0});
        if (r.resultSets.isEmpty() || r.resultSets.constFirst().rowCount() == 0)
            return;
        const ResultSet &row = r.resultSets.constFirst();
        m_productId = id;
        code->setText(row.value(0, QStringLiteral("Product_Code")).toString());
        qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("product_title")))->setText(row.value(0, QStringLiteral("Product_Title")).toString());
    } catch (const DbError &e) {
        ask(e.message());
    }
}

// Returns an empty string when the criteria are usable, or else the message to show. On a bad
// value it returns before the dates are set, so the caller must not search with a half-filled c.
QString TContractsAdvSearch_form::readCriteria(ContractCriteria &c) const
{
    // Starts from empty criteria, so nothing is left over from whatever the caller passed in.
    c = ContractCriteria();
    c.setActive(criteria::triOf(m_controls.value(QStringLiteral("IsActive"))));
    c.setCopy(criteria::triOf(m_controls.value(QStringLiteral("isCopy"))));
    // The product last chosen through the lookup, while its code box is not empty.
    if (!qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("code_edit")))->text().trimmed().isEmpty())
        c.setProduct(m_productId);
    c.setType(qobject_cast<QComboBox *>(m_controls.value(QStringLiteral("category")))->currentData());
    const QString bad = c.setValues(qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("creditLimit1")))->text(),
                                    qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("creditlimit2")))->text());
    if (!bad.isEmpty())
        return bad;
    auto day = [this](const char *n) { return dateOf(m_controls.value(QLatin1String(n))); };
    c.setCreationDays(day("CreationDate1"), day("CreationDate2"));
    c.setStartDays(day("StartDate1"), day("StartDate2"));
    c.setEndDays(day("EndDate1"), day("EndDate2"));
    return QString();
}

// Runs the search. The new rows go into a model of their own, and showModel is reached only when
// there are some, so a bad criterion, a failed query or an empty result leaves the earlier rows in
// the grid.
void TContractsAdvSearch_form::refresh_btnClick()
{
    ContractCriteria c;
    const QString bad = readCriteria(c);
    if (!bad.isEmpty()) {
        ask(bad);
        return;
    }
    try {
        QVariantMap binds;
        // The condition text and the values in binds are made together and belong together:
        // contractsSql gets the text and exec gets the values.
        const QString cond = c.condition(m_db.dialect(), m_session.companyId, m_session.visibleShops,
                                         today.isValid() ? today : QDate::currentDate(), binds);
        // Set before the query runs, so it also holds the condition of a search that failed or
        // found nothing.
        Contracts_SearchString = u' ' + cond;
        auto model = std::make_unique<GridTableModel>(contractIndexColumns());
        QSqlQuery &q = m_db.exec(contractsSql(cond), binds);
        model->load(q);
        // The rows are in the model by now, so the statement can give up its result set.
        q.finish();
        if (model->rowCount() == 0) {
            // The tabs stay as they were.
            ask(QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"));
            return;
        }
        showModel(std::move(model));
    } catch (const DbError &e) {
        ask(e.message());
        return;
    }
    m_pages->setTabEnabled(1, true);
    m_pages->setCurrentIndex(1);
    for (QPushButton *b : m_resultButtons)
        b->setEnabled(true);
    // The loop above has just enabled all the result buttons, so this has to follow it: an offline
    // session may look at the rows but not edit them.
    m_edit->setEnabled(!m_session.offline);
    m_count->setText(QStringLiteral(" Αποτελέσματα :  ") + QString::number(m_grid->filteredRowCount()));
}

// Swaps the grid over to new rows. The layout of the old rows is stored first, the default columns
// are set up next, and the stored layout is restored last so that it wins over the defaults.
void TContractsAdvSearch_form::showModel(std::unique_ptr<GridTableModel> model)
{
    // Ends editing while the old model is still in the grid, so an open editor posts its value to
    // the row it belongs to.
    if (m_edit->isChecked())
        setQuickEdit(false);
    layouts(1);
    // The grid gets the new model before m_model is reassigned, because the assignment destroys
    // the old one and the grid must no longer point to it.
    m_grid->setModel(model.get());
    m_model = std::move(model);
    if (!m_model)
        return;
    // Connected anew for each search, since the connections of the previous model vanished with
    // it.
    connect(m_model.get(), &GridDataModel::cellEdited, this, &TContractsAdvSearch_form::cellEdited);
    connect(m_model.get(), &GridDataModel::cellRefused, this, [this](int, const QString &field, const QVariant &typed, const QString &) {
        // The message names the column by its title; a field that is not in the model is shown by
        // its field name.
        const int col = m_model ? m_model->columnIndex(field) : -1;
        const QString caption = col >= 0 ? m_model->column(col).title() : field;
        ask(QStringLiteral("Το «%1» δεν είναι έγκυρη τιμή για τη στήλη «%2». Η εγγραφή έμεινε όπως ήταν.").arg(typed.toString(), caption));
    });
    const QStringList shown = contractShownColumns();
    for (const GridColumn &col : m_model->columns())
        m_grid->setColumnVisible(col.field, shown.contains(col.field));
    for (const QString &field : contractWithdrawnColumns())
        m_grid->hideDataField(field);
    // Puts the shown columns at positions 0, 1, 2 and so on, in the order of contractShownColumns.
    for (int i = 0; i < shown.size(); ++i)
        m_grid->moveColumn(shown.at(i), i);
    layouts(2);
}

// Mode 1 stores the grid's layout and mode 2 restores it, per user. Before the first successful
// search there is no model, so nothing is done and the stored layout is not overwritten by that of
// an empty grid.
void TContractsAdvSearch_form::layouts(int mode)
{
    if (!m_model || m_session.userName.isEmpty())
        return;
    StoreRestoreGridLayout(mode, tableLayoutFile(m_session.userName), m_grid, kView);
    // A restored layout could bring back columns that showModel withdrew with hideDataField, so
    // they are hidden once more.
    if (mode == 2)
        m_grid->reapplyHiddenFields();
}

// Switches editing and keeps the button's tick and caption in step with it. A request to turn it
// on without a model or in an offline session is treated as turning it off, so callers need not
// check.
void TContractsAdvSearch_form::setQuickEdit(bool on)
{
    if (!m_model || m_session.offline)
        on = false;
    m_edit->setChecked(on);
    m_edit->setText(on ? QStringLiteral("Αποθήκευση") : QStringLiteral("Επεξεργασία"));
    // An editor still open posts its value when it loses the focus.
    if (QWidget *editor = QApplication::focusWidget(); !on && editor && m_grid->view()->isAncestorOf(editor))
        m_grid->view()->setFocus();
    // Comes after the focus change above, so that an editor still open posts its value while the
    // grid accepts edits.
    m_grid->setEditing(on);
}

// Writes one edited cell to its contract, found by CustomerContract_id within the session's
// company and visible shops.
void TContractsAdvSearch_form::cellEdited(int row, const QString &field, const QVariant &value)
{
    if (!m_model)
        return;
    const QVariant key = m_model->value(row, m_model->columnIndex(QStringLiteral("CustomerContract_id")));
    int changed = 0;
    try {
        changed = writeGridCell(m_db, contractEditTarget(m_db.dialect(), m_session.companyId, m_session.visibleShops), field, key, value);
    } catch (const DbError &e) {
        ask(QStringLiteral("Η αλλαγή δεν αποθηκεύτηκε: ") + e.message());
        return;
    } catch (const std::invalid_argument &) {
        // A refusal by exception is counted as no row changed, so it ends in the same message as a
        // contract that was not found.
        changed = 0;
    }
    // Exactly one row must have changed; any other count is reported.
    if (changed != 1)
        ask(QStringLiteral("Η αλλαγή δεν αποθηκεύτηκε: η σύμβαση δεν βρέθηκε."));
}

// Opens the customer of the focused contract. With no model the id is 0, and an empty value
// converts to 0 as well, so nothing opens.
void TContractsAdvSearch_form::openCard()
{
    const qint64 id = m_model ? m_grid->focusedValue(QStringLiteral("CustomerContract_Customer_id")).toLongLong() : 0;
    if (id <= 0 || !FormRegistry::global().has(QStringLiteral("Tcustomers_edit_form")))
        return;
    QWidget *card = FormRegistry::global().create(QStringLiteral("Tcustomers_edit_form"));
    if (!card)
        return;
    FormWindows::showInArea(card, this);
    if (auto *c = qobject_cast<Tcustomers_edit_form *>(card))
        c->openCustomer(id);
}

void TContractsAdvSearch_form::newClick()
{
    // Leaving the results tab this way runs the currentChanged handler, which ends quick editing
    // and locks the results.
    m_pages->setCurrentIndex(0);
    // Each kind of editor has its own value for no filter: empty text, undetermined, noFilterDate
    // or the blank entry.
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it) {
        QWidget *w = it.value();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *c = qobject_cast<QCheckBox *>(w))
            c->setCheckState(Qt::PartiallyChecked);
        else if (auto *d = qobject_cast<QDateEdit *>(w))
            d->setDate(criteria::noFilterDate());
        else if (auto *b = qobject_cast<QComboBox *>(w))
            b->setCurrentIndex(0);
    }
    // Forgets the product along with its code and title, so a code typed later does not bring back
    // the old id.
    m_productId = 0;
}

void TContractsAdvSearch_form::close_btnClick() { close(); }

void TContractsAdvSearch_form::closeEvent(QCloseEvent *event)
{
    // Stores the layout while the grid still has its model; the destructor takes the model away.
    layouts(1);
    ModuleForm::closeEvent(event);
}

KOVIRA_REGISTER_FORM(TContractsAdvSearch_form);

} // namespace kovira
