/*
 * Lets the user view and edit one product's specification values, one tab per page of
 * ProductSpecValues, with edits gathered in that model until store() writes them. The shop
 * database is connected at the first show, and the model exists only after that succeeds; a
 * product id may be set before or after, since both paths end in refresh(). F2 leads through
 * eventFilter() and pickValue() to the chooseValue hook, and the answer is put into the grid cell,
 * so a picked value reaches the model by the same cellChanged route as a typed one.
 */
#include "eshop/ui/Rovud_ProductsSpecs_form.h"

#include "core/model/rights/Rights.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "database/DbError.h"
#include "eshop/ui/EshopWindows.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira {

using namespace eshop;

namespace {

const QString kCaption = QStringLiteral(" Χαρακτηριστικά προϊόντων eshop");

// Turns an empty field into the dash the header labels start with. QStringList::value() gives an
// empty string past the end, so a header list that is short or empty also shows dashes.
QString noNull(const QString &t) { return t.isEmpty() ? QStringLiteral("-") : t; }

} // namespace

// No query runs here: the caller sets language and specification first, then reopen() fills the
// table. A choice ends the dialog with 1 and the close button with 2, the codes ShowMyModal()
// works with.
Rovud_ProductsSpecsDistinctValuesSelect_form::Rovud_ProductsSpecsDistinctValuesSelect_form(Database &shop, QWidget *parent) : QDialog(parent), m_shop(shop)
{
    setObjectName(QStringLiteral("Rovud_ProductsSpecsDistinctValuesSelect_form"));
    setWindowTitle(QStringLiteral(" Επιλογή τιμής χαρακτηριστικού"));
    auto *root = new QVBoxLayout(this);
    m_values = new QTableWidget(0, 2, this);
    m_values->setObjectName(QStringLiteral("DistinctValues"));
    m_values->horizontalHeader()->hide();
    m_values->verticalHeader()->hide();
    m_values->horizontalHeader()->setStretchLastSection(true);
    m_values->setColumnWidth(0, 50);
    m_values->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_values->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_values->setSelectionMode(QAbstractItemView::SingleSelection);
    root->addWidget(m_values, 1);
    m_panel = new QGroupBox(QStringLiteral(" Νέα τιμή "), this);
    m_panel->setObjectName(QStringLiteral("NewSpecPanel"));
    auto *pl = new QVBoxLayout(m_panel);
    m_new = new QLineEdit(m_panel);
    m_new->setObjectName(QStringLiteral("newspecValue"));
    pl->addWidget(m_new);
    root->addWidget(m_panel);
    auto *bar = new ButtonBar(this, ButtonBar::Close::None);
    QPushButton *store = bar->add(QStringLiteral("store"), QStringLiteral("Εισαγωγή"));
    // As the default button it also takes Enter, which then counts as a choice just like a double
    // click.
    store->setDefault(true);
    bar->addStretch();
    QPushButton *close = bar->add(QStringLiteral("close_btn"), QStringLiteral("Κλείσιμο [Esc]"));
    root->addLayout(bar);
    connect(store, &QPushButton::clicked, this, [this] { done(1); });
    connect(m_values, &QTableWidget::cellDoubleClicked, this, [this] { done(1); });
    connect(close, &QPushButton::clicked, this, [this] { done(2); });
    resize(420, 380);
}

void Rovud_ProductsSpecsDistinctValuesSelect_form::setNewValuePanel(bool shown) { m_panel->setVisible(shown); }

// Replaces the table's content with the values of the language and specification last set, so it
// must be called after both setters; with 0 in either, the query runs for id 0.
void Rovud_ProductsSpecsDistinctValuesSelect_form::reopen()
{
    const QList<DistinctValue> rows = distinctSpecValues(m_shop, m_language, m_spec);
    m_values->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        m_values->setItem(i, 0, new QTableWidgetItem(QString::number(rows[i].rowId)));
        m_values->setItem(i, 1, new QTableWidgetItem(rows[i].value));
    }
    // Makes the first value current, so Enter can take it at once. With no rows nothing is current
    // and value() falls back to an empty string.
    if (!rows.isEmpty())
        m_values->setCurrentCell(0, 1);
}

int Rovud_ProductsSpecsDistinctValuesSelect_form::ShowMyModal()
{
    // Centres the dialog over the window active before it opens. With that window's centre at
    // (800, 500) and a dialog of 420 by 380, rect().center() is (209, 189), so the top left corner
    // goes to (591, 311).
    if (QWidget *main = QApplication::activeWindow())
        move(main->geometry().center() - rect().center());
    const int r = exec();
    // Esc ends a QDialog through reject(), which yields 0; folding everything but 1 into 2 leaves
    // callers two results to handle.
    return r == 1 ? 1 : 2;
}

QString Rovud_ProductsSpecsDistinctValuesSelect_form::value() const
{
    // A typed value wins over the focused row. The panel is tested with isHidden(), which tells
    // whether it was hidden explicitly; isVisible() would be false for a shown panel too once the
    // dialog has closed, and that is when callers read the value.
    const QString typed = m_new->text().trimmed();
    if (!m_panel->isHidden() && !typed.isEmpty())
        return typed;
    const QTableWidgetItem *i = m_values->currentRow() >= 0 ? m_values->item(m_values->currentRow(), 1) : nullptr;
    return i ? i->text() : QString();
}

// Takes the databases and session from the running application, so both must exist before the form
// is made. The two hooks are filled in only here; a form made with the other constructor has them
// empty until its owner sets them, and pickValue() and search() then return at once.
Rovud_ProductsSpecs_form::Rovud_ProductsSpecs_form(QWidget *parent)
    : Rovud_ProductsSpecs_form(DataModule::instance()->Varnholt(), *Session::current(),
                               sessionAccess(DataModule::instance()->Varnholt(), *Session::current(), DataModule::instance(), kCaption), parent)
{
    // Reports 2, as if closed, while the shop is not connected. The new-value panel is hidden, so
    // the result comes from the listed values, and *value is written only on 1.
    chooseValue = [this](qint64 language, qint64 spec, QString *value) {
        if (!m_shop)
            return 2;
        Rovud_ProductsSpecsDistinctValuesSelect_form picker(*m_shop);
        picker.Set_LngID(int(language));
        picker.Set_spID(int(spec));
        picker.setNewValuePanel(false);
        picker.reopen();
        const int r = picker.ShowMyModal();
        if (r == 1)
            *value = picker.value();
        return r;
    };
    findProduct = [this](const QString &text) -> qint64 { return MainLookups(m_main, m_session).ProductsEshopDialog(text); };
}

// Builds the window without connecting to the shop, which waits for showEvent(). Closing the
// window deletes it, so no pointer to it may be used after that.
Rovud_ProductsSpecs_form::Rovud_ProductsSpecs_form(Database &main, Session &session, ShopAccess access, QWidget *parent)
    : ModuleForm(parent), m_main(main), m_session(session), m_access(std::move(access))
{
    setObjectName(QStringLiteral("Rovud_ProductsSpecs_form"));
    setProperty("formClass", QStringLiteral("Rovud_ProductsSpecs_form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    auto *head = new QLabel(QStringLiteral("Εμφανίζονται τα χαρακτηριστικά του επιλεγμένου προϊόντος\nΑλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές."), this);
    layout->addWidget(head);
    auto *form = new QFormLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("product_code"));
    QAction *ellipsis = m_search->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    connect(ellipsis, &QAction::triggered, this, &Rovud_ProductsSpecs_form::search);
    connect(m_search, &QLineEdit::returnPressed, this, &Rovud_ProductsSpecs_form::search);
    form->addRow(QStringLiteral("Αναζήτηση eshop προϊόντος :"), m_search);
    const char *names[] = {"code_lbl", "title_lbl", "manufacturer_lbl", "manufacturerType_lbl", "category_lbl"};
    const char *labels[] = {"Κωδικός :", "Περιγραφή :", "Κατασκευαστής :", "Τύπος :", "Κατηγορία :"};
    // The names, captions and m_header share one index, which is also the position in the list
    // from specProductHeader(); reordering one means reordering them all.
    for (int i = 0; i < 5; ++i) {
        auto *l = new QLabel(QStringLiteral("-"), this);
        l->setObjectName(QString::fromLatin1(names[i]));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_header << l;
        form->addRow(QString::fromUtf8(labels[i]), l);
    }
    layout->addLayout(form);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pages"));
    layout->addWidget(m_pages, 1);
    layout->addWidget(new QLabel(QStringLiteral("Πατήστε F2 για επιλογή από λίστα."), this));
    auto *bar = new ButtonBar(this);
    QPushButton *storeBtn = bar->add(QStringLiteral("store_btn"), QStringLiteral("Αποθήκευση"));
    QPushButton *refreshBtn = bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Ανανέωση"));
    layout->addLayout(bar);
    connect(storeBtn, &QPushButton::clicked, this, &Rovud_ProductsSpecs_form::store);
    connect(refreshBtn, &QPushButton::clicked, this, &Rovud_ProductsSpecs_form::refresh);
    FormRights rights;
    // Rights are looked up by object name, so setObjectName() has to come before this.
    rights.apply(LoadFormRights(m_main, m_session.User_ID, objectName()));
    storeBtn->setEnabled(rights.Security_Store);
    resize(620, 520);
}

Rovud_ProductsSpecs_form::~Rovud_ProductsSpecs_form() = default;

void Rovud_ProductsSpecs_form::showEvent(QShowEvent *e)
{
    ModuleForm::showEvent(e);
    // Show events come again, for instance after a minimised window is restored. The flag keeps
    // the connection and the model from being made anew, which would drop edits held in the old
    // model.
    if (m_shown)
        return;
    m_shown = true;
    // Without the shop the window says so and closes, having written nothing.
    m_shop = m_access.connect();
    if (!m_shop) {
        // The close waits for the event loop, so the window is not closed from inside its own show
        // event. With this as context, the timer is dropped if the window is destroyed earlier.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    m_values = std::make_unique<ProductSpecValues>(*m_shop);
    // Loads a product that was set before the window was shown. With none set, refresh() is
    // skipped so that opening the window does not bring up its message about a missing product.
    if (m_product > 0)
        refresh();
}

// The header comes from the main database and is filled at once; the pages need the shop and wait
// for the model. Before the first show only the id is kept, and showEvent() loads the pages later.
void Rovud_ProductsSpecs_form::Set_product_id(int id)
{
    m_product = id;
    const QStringList header = specProductHeader(m_main, m_session.Company_ID, id);
    for (int i = 0; i < m_header.size(); ++i)
        m_header[i]->setText(noNull(header.value(i)));
    if (m_values)
        refresh();
}

// Gives null for an index without a tab, including the -1 that currentIndex() returns when there
// are none.
QTableWidget *Rovud_ProductsSpecs_form::page(int i) const { return qobject_cast<QTableWidget *>(m_pages->widget(i)); }

void Rovud_ProductsSpecs_form::refresh()
{
    if (!m_values)
        return;
    if (m_product <= 0) {
        m_access.say(texts::SpecsNoProduct);
        return;
    }
    // Starts as Done, so after a database error only that error is told and no message about
    // synchronisation follows it.
    ProductSpecValues::Refresh r = ProductSpecValues::Refresh::Done;
    try {
        r = m_values->refresh(m_product);
    } catch (const DbError &e) {
        m_access.say(e.message());
    }
    // Runs after a failed read too, so the tabs match whatever the model holds by then.
    fillPages();
    if (r == ProductSpecValues::Refresh::Unsynced)
        m_access.say(texts::SpecsUnsynced);
    if (m_pages->count() > 0)
        m_pages->setCurrentIndex(0);
}

// Rebuilds all tabs from the model. Tab p stands for pages()[p] and grid row r for its rows[r];
// the edit handler and pickValue() both rely on these matching positions.
void Rovud_ProductsSpecs_form::fillPages()
{
    m_filling = true;
    while (m_pages->count() > 0) {
        QWidget *w = m_pages->widget(0);
        // removeTab() takes the page out without destroying it, hence the delete that follows.
        m_pages->removeTab(0);
        delete w;
    }
    for (int p = 0; p < m_values->pages().size(); ++p) {
        const SpecPage &sp = m_values->pages()[p];
        auto *grid = new QTableWidget(int(sp.rows.size()), 2, m_pages);
        grid->setObjectName(QStringLiteral("grid_%1").arg(sp.language));
        grid->setHorizontalHeaderLabels({QStringLiteral("Χαρακτηριστικό"), QStringLiteral("Τιμή")});
        grid->setColumnWidth(0, 160);
        grid->setColumnWidth(1, 360);
        grid->verticalHeader()->hide();
        grid->setWordWrap(true);
        // Sorting would move grid rows away from the model rows they stand for, and edits would
        // land on the wrong specification.
        grid->setSortingEnabled(false);
        for (int r = 0; r < sp.rows.size(); ++r) {
            auto *code = new QTableWidgetItem(sp.rows[r].code);
            code->setFlags(code->flags() & ~Qt::ItemIsEditable);
            grid->setItem(r, 0, code);
            grid->setItem(r, 1, new QTableWidgetItem(sp.rows[r].value));
        }
        grid->resizeRowsToContents();
        // The filter sees F2 before the table does; otherwise the key could open the cell editor
        // instead of the picker.
        grid->installEventFilter(this);
        // Passes an edit on by position: text entered in the second tab's fourth row becomes
        // setValue(1, 3, text). Changes made in code emit cellChanged as well, which pickValue()
        // needs and m_filling holds back during a rebuild.
        connect(grid, &QTableWidget::cellChanged, this, [this, p, grid](int row, int column) {
            if (m_filling || column != 1)
                return;
            m_values->setValue(p, row, grid->item(row, 1)->text());
        });
        m_pages->addTab(grid, sp.title);
    }
    m_filling = false;
}

// Does nothing until the shop has been reached, since there is no model before that. A database
// error is told and the window stays open.
void Rovud_ProductsSpecs_form::store()
{
    if (!m_values)
        return;
    try {
        m_values->store();
    } catch (const DbError &e) {
        m_access.say(e.message());
    }
}

void Rovud_ProductsSpecs_form::pickValue()
{
    QTableWidget *grid = page(m_pages->currentIndex());
    const int p = m_pages->currentIndex();
    // Without tabs p is -1, but then page() gives null and the first test returns, so p is not
    // negative when it indexes the pages below.
    if (!grid || !m_values || p >= m_values->pages().size() || grid->currentRow() < 0 || !chooseValue)
        return;
    const SpecValueRow &row = m_values->pages()[p].rows[grid->currentRow()];
    QString value;
    // Anything but 1 leaves the cell as it was.
    if (chooseValue(row.language, row.spec, &value) != 1) {
        m_access.say(texts::SpecsNoValueChosen);
        return;
    }
    grid->item(grid->currentRow(), 1)->setText(value); // noted as an edit, written on Store
}

void Rovud_ProductsSpecs_form::search()
{
    if (!findProduct)
        return;
    // With Dot2Comma at 1, "12.5" is looked up as "12,5"; the replacement works on a copy, so the
    // field keeps what was typed. A result of 0 keeps the present product.
    const qint64 id = findProduct(m_session.Dot2Comma == 1 ? QString(m_search->text()).replace(u'.', u',') : m_search->text());
    if (id > 0)
        Set_product_id(int(id));
}

bool Rovud_ProductsSpecs_form::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F2 && qobject_cast<QTableWidget *>(o)) {
        pickValue();
        return true;
    }
    return ModuleForm::eventFilter(o, e);
}

KOVIRA_REGISTER_FORM(Rovud_ProductsSpecs_form);

} // namespace kovira
