/*
 * Lets the user filter products, lists the matches in a grid and hands the selected ids to a mass
 * insert or mass update dialog. The constructor sets replaceable hooks, builds the filter and
 * result tabs and then fills the lists; the filter editors are shared through m_controls, keyed by
 * control name. search() turns them into an IndexCriteria and puts a new server-mode model in the
 * grid. From there a double click opens one product, and the context menu goes through handOver()
 * to a dialog. The chosen document is kept apart from the editors in m_voucher, so it is read and
 * cleared separately.
 */
#include "eshop/ui/MageMassActionsForm.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridSelection.h"
#include "core/ui/grid/GridServices.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "eshop/model/MageMassSearch.h"
#include "eshop/ui/MageForms.h"
#include "eshop/ui/MageMassDetailsForms.h"
#include "products/ui/IndexFilterControls.h"
#include "products/ui/Tproducts_edit_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using namespace products;

namespace {

// The captions are Greek literals in UTF-8, which fromLatin1 would garble. The Latin-1 conversions
// elsewhere are for plain ASCII names of controls and objects.
QString s(const char *t) { return QString::fromUtf8(t); }

const char *const kCaption = " Magento Μαζικές Κινήσεις";
// Serves both as the grid's object name and as the name layouts() passes for its stored layout, so
// a changed value would no longer match a layout kept under the old one.
const char *const kGridView = "Mage_Products_AdvSearchDBTableView";

// The index's filters this form offers (the e-commerce guide, gifts, the lot and channel
// flags and Magento 2 belong to the product index only).
bool offered(const IndexFilter &f)
{
    // A filter is offered unless its control name stands here, so one newly added to
    // indexFilters() turns up in this form by itself. The match is exact and case-sensitive.
    static const QStringList not_here{QStringLiteral("eshopisActive"), QStringLiteral("b2bisActive"), QStringLiteral("LotIsActive"),
                                      QStringLiteral("hasGifts_chk"),  QStringLiteral("avID"),         QStringLiteral("mnfID"),
                                      QStringLiteral("tpID"),          QStringLiteral("parent_ecom"),  QStringLiteral("m2ProductsDetailsExists"),
                                      QStringLiteral("skeletoi_XrwmaSkeletos_text"), QStringLiteral("hliouXrwmaSkeletos_text"),
                                      QStringLiteral("hliouXrwmaFakou_text")};
    return !not_here.contains(QString::fromLatin1(f.control));
}

// The page is tested first, so a filter of "Επιπλέον" lands under " Magento" whatever its control
// is. Of the rest, "Lianikh1" goes to " Οικονομικά" and a control that is not in the list to "
// Στοιχεία Προϊόντος". The titles are also the keys of the groups map in buildPage(), so both
// places must spell them alike, leading space included.
QString groupOf(const IndexFilter &f)
{
    static const QStringList prices{QStringLiteral("pricelist"), QStringLiteral("vatstate"), QStringLiteral("Lianikh1"), QStringLiteral("Xodrikh1")};
    if (QString::fromUtf8(f.page) == u"Επιπλέον")
        return s(" Magento");
    return prices.contains(QString::fromLatin1(f.control)) ? s(" Οικονομικά") : s(" Στοιχεία Προϊόντος");
}

MassSearchSession currentSession()
{
    // Without a current session the fields keep their defaults; layouts() then has nothing to work
    // with if the user name is empty, and returns at once.
    MassSearchSession m;
    if (const Session *session = Session::current()) {
        m.companyId = session->Company_ID;
        m.userId = session->User_ID;
        m.userName = session->Username;
        m.programId = session->Program_ID;
    }
    return m;
}

} // namespace

TMageMassActions_Form::TMageMassActions_Form(QWidget *parent) : TMageMassActions_Form(DataModule::instance()->Varnholt(), currentSession(), parent)
{
}

TMageMassActions_Form::TMageMassActions_Form(Database &db, MassSearchSession session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(std::move(session))
{
    setObjectName(QStringLiteral("TMageMassActions_Form"));
    setWindowTitle(s(kCaption));
    // The hooks are set before build() and fillLists(), because both call say() when a query
    // throws, and calling an empty std::function would throw in its turn. As members they can be
    // swapped, so the form's logic can run without message boxes.
    confirm = [](const QString &small) {
        return ShowMessageBox(s(" Επεξεργασία προϊόντων"), s("Επιθυμείτε να συνεχίσετε  ;"), small, true, true, false, QStringLiteral("Attention"))
               == mrYes;
    };
    say = [](const QString &t) { ShowMessageBox(s(kCaption), messageLines(t), QString(), false, false, true, QStringLiteral("Attention")); };
    createDialog = [](bool update) -> MageMassDetailsDialog * {
        if (update)
            return new TMageDetailsMassUpdate_Form;
        return new TMageDetailsMassInsert_Form;
    };
    // The card gets this form's own database and ids, so it works for the same company and user as
    // the search did.
    openProduct = [this](qint64 id) {
        auto *card = new Tproducts_edit_form(m_db, CardSession{m_session.companyId, m_session.userId, m_session.programId, false});
        card->openProduct(id);
        FormWindows::showInArea(card, this);
    };
    build();
    fillLists();
    // The site of id 1 when there is one, else the first.
    const int one = m_site->findData(1LL);
    // The items carry their ids as qlonglong, so the search uses 1LL. With sites 2 and 5
    // findData() gives -1 and the count is 2, so index 0, site 2, is taken; with no site at all
    // the index is -1.
    m_site->setCurrentIndex(one >= 0 ? one : (m_site->count() > 0 ? 0 : -1));
    m_pages->setCurrentIndex(0);
    // Tab 1 holds the results. It stays closed, and the column button disabled, until a search has
    // found rows.
    m_pages->setTabEnabled(1, false);
    m_customise->setEnabled(false);
}

TMageMassActions_Form::~TMageMassActions_Form() = default;

// With no site selected currentData() is an invalid QVariant, so the result is 0.
qint64 TMageMassActions_Form::site() const { return m_site->currentData().toLongLong(); }

void TMageMassActions_Form::build()
{
    auto *top = new QVBoxLayout(this);
    auto *header = new QLabel(s("Ευρετήριο προϊόντων για μαζικές ενημερώσεις και εισαγωγής στο e-shop."), this);
    header->setObjectName(QStringLiteral("Header_lbl"));
    top->addWidget(header);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    top->addWidget(m_pages, 1);

    auto *filters = new QWidget;
    auto *fl = new QVBoxLayout(filters);
    m_filterPages = new QTabWidget(filters);
    m_filterPages->setObjectName(QStringLiteral("FilterPages"));
    fl->addWidget(m_filterPages, 1);
    const EditionLayout edition = editionLayout(m_session.programId);
    // "Γενικά" goes in first and is exempt from the edition test below, so it is the first tab of
    // each edition; m_site is made on it, and the constructor relies on that. "Επιπλέον" gets no
    // tab, because buildPage() folds its filters into the general page. The others follow in the
    // order in which indexFilters() first names them.
    QStringList pages{s("Γενικά")};
    for (const IndexFilter &f : indexFilters()) {
        const QString page = QString::fromUtf8(f.page);
        if (page != u"Επιπλέον" && !pages.contains(page))
            pages << page;
    }
    for (const QString &page : pages) {
        // A page of another edition is not built: its filters never apply there.
        if (page != u"Γενικά" && !edition.tabs.contains(page))
            continue;
        m_filterPages->addTab(buildPage(page), page);
    }
    m_pages->addTab(filters, s("Φίλτρα"));

    auto *results = new QWidget;
    auto *rl = new QVBoxLayout(results);
    m_status = new QLabel(results);
    m_status->setObjectName(QStringLiteral("Status_pane"));
    rl->addWidget(m_status);
    m_grid = new DataGrid(results);
    m_grid->setObjectName(QString::fromLatin1(kGridView));
    m_grid->setUserName(m_session.userName);
    rl->addWidget(m_grid, 1);
    m_pages->addTab(results, s("Αποτελέσματα"));
    // An invalid or null id is turned away here, since toLongLong() would make 0 of it and a card
    // for product 0 would be asked for.
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        const QVariant id = m_grid->focusedValue(QStringLiteral("product_id"));
        if (id.isValid() && !id.isNull() && openProduct)
            openProduct(id.toLongLong());
    });
    // Cuts the grid's own handling of this signal, so that a right click opens only the menu
    // connected next. Other connections of the view stay.
    disconnect(m_grid->view(), &QWidget::customContextMenuRequested, m_grid, nullptr);
    connect(m_grid->view(), &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (!m_model)
            return;
        QMenu menu(this);
        QAction *insert = menu.addAction(s("Αρχικοποίηση Magento"));
        insert->setObjectName(QStringLiteral("MassInsert_popup"));
        QAction *update = menu.addAction(s("Ενημέρωση Magento"));
        update->setObjectName(QStringLiteral("MassUpdate_popup"));
        // exec() blocks until the menu closes and returns nullptr when it is dismissed, which
        // equals neither action. The position comes in viewport coordinates, hence the mapping
        // through viewport().
        QAction *chosen = menu.exec(m_grid->view()->viewport()->mapToGlobal(pos));
        if (chosen == insert || chosen == update)
            if (MageMassDetailsDialog *d = handOver(chosen == update))
                FormWindows::showInArea(d, nullptr);
    });

    auto *buttons = new QHBoxLayout;
    // Each call appends to the row at once, so the order of the calls is the order on screen; the
    // stretch added before the last call pushes the close button to the far end.
    auto button = [&](const char *name, const char *text) {
        auto *b = new QPushButton(s(text), this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    connect(button("Search_btn", "Προβολή"), &QPushButton::clicked, this, &TMageMassActions_Form::search);
    connect(button("new", "Καθαρισμός Κριτηρίων"), &QPushButton::clicked, this, &TMageMassActions_Form::clearCriteria);
    m_customise = button("Customise_btn", "Διαμόρφωση");
    // columnChooser() may return no dialog, so the pointer is tested before it is shown.
    connect(m_customise, &QPushButton::clicked, this, [this] {
        if (QDialog *d = m_grid->columnChooser())
            d->show();
    });
    buttons->addStretch();
    QPushButton *close = button("close_btn", "Κλείσιμο");
    close->setShortcut(Qt::Key_Escape);
    // The layout is dealt with before close(), because closeEvent() takes the model out of the
    // grid.
    connect(close, &QPushButton::clicked, this, [this] {
        layouts(1);
        this->close();
    });
    top->addLayout(buttons);
    resize(1100, 720);
}

// Lays one page out in two columns. The general page has several titled groups, while any other
// page puts its filters into a single box on the left, since its own name is the only group title
// it passes.
QWidget *TMageMassActions_Form::buildPage(const QString &page)
{
    auto *w = new QWidget;
    auto *cols = new QHBoxLayout(w);
    auto *left = new QVBoxLayout, *right = new QVBoxLayout;
    QHash<QString, QGridLayout *> groups;
    // Returns the grid for a title and makes its box on first use, so filters with the same title
    // share a box. On the general page just the product details go to the left column, the other
    // groups to the right.
    auto groupGrid = [&](const QString &title) {
        if (QGridLayout *g = groups.value(title))
            return g;
        auto *box = new QGroupBox(page == u"Γενικά" ? title : s(" Τεχν. Χαρακτηριστικά"), w);
        auto *g = new QGridLayout(box);
        groups.insert(title, g);
        (title == u" Στοιχεία Προϊόντος" || page != u"Γενικά" ? left : right)->addWidget(box);
        return g;
    };
    const bool general = page == u"Γενικά";
    if (general) {
        // The groups are made ahead of the filters, so their order does not depend on which filter
        // comes first: on the right the financial group, the documents, then Magento.
        // buildMagento() puts the site in row 0 of its group, so it too has to run before the
        // filters are added.
        groupGrid(s(" Στοιχεία Προϊόντος"));
        groupGrid(s(" Οικονομικά"));
        right->addWidget(buildDocuments(w));
        QGridLayout *mage = groupGrid(s(" Magento"));
        buildMagento(mage->parentWidget());
    }
    for (const IndexFilter &f : indexFilters()) {
        // The general page takes the filters of "Γενικά" and "Επιπλέον", any other page only those
        // that name it. Filters refused by offered() get no editor, and so no entry in m_controls
        // from here.
        const QString fpage = QString::fromUtf8(f.page);
        if (!offered(f) || (general ? fpage != u"Γενικά" && fpage != u"Επιπλέον" : fpage != page))
            continue;
        addFilter(f, w, groupGrid(general ? groupOf(f) : page));
    }
    if (general) {
        // Availability: a quantity compared with a whole number.
        QGridLayout *g = groups.value(s(" Magento"));
        // The lookup finds the Magento grid because the first general branch has made it; coming
        // after the loop, the row is added behind the filters.
        addAvailabilityRow(g->parentWidget(), g, m_controls);
    }
    left->addStretch();
    right->addStretch();
    cols->addLayout(left, 1);
    cols->addLayout(right, 1);
    return w;
}

void TMageMassActions_Form::addFilter(const IndexFilter &f, QWidget *parent, QGridLayout *g)
{
    // The group box the layout sits on becomes the parent of the editors; the page itself is used
    // only for a layout that is on no widget.
    QWidget *box = g->parentWidget() ? g->parentWidget() : parent;
    if (f.kind != IndexFilterKind::MageCategories) {
        addFilterEditor(f, box, g, m_controls);
        return;
    }
    // The category list with its picker at the end of the row.
    addFilterEditor(f, box, g, m_controls, 2);
    auto *pick = new QToolButton(box);
    pick->setObjectName(QStringLiteral("categories_btn"));
    pick->setText(QStringLiteral("…"));
    connect(pick, &QToolButton::clicked, this, &TMageMassActions_Form::pickCategories);
    // rowCount() is read after the editor was added, so the button joins the editor's row: with 6
    // rows it goes to row 5, column 3.
    g->addWidget(pick, g->rowCount() - 1, 3);
}

// The box must already have a QGridLayout, as groupGrid() gives it. The site box is kept in m_site
// and not in m_controls, so clearCriteria() leaves the chosen site alone.
QWidget *TMageMassActions_Form::buildMagento(QWidget *box)
{
    auto *g = qobject_cast<QGridLayout *>(box->layout());
    m_site = new QComboBox(box);
    m_site->setObjectName(QStringLiteral("Site1_Edit"));
    g->addWidget(new QLabel(s("Site :"), box), 0, 0);
    g->addWidget(m_site, 0, 1, 1, 3);
    // A failed read is reported and the form still opens, with whatever sites were added before
    // the error.
    try {
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT site_id, site_title FROM Mage_Sites ORDER BY site_id"));
        while (q.next())
            m_site->addItem(q.value(1).toString(), q.value(0).toLongLong());
        q.finish();
    } catch (const DbError &e) {
        say(e.message());
    }
    return box;
}

QWidget *TMageMassActions_Form::buildDocuments(QWidget *parent)
{
    // documentsBox() makes the widgets and is given m_controls. The two buttons are found by
    // object name, so the names here must match those it sets. The number passed on is 2 for the
    // purchases button and 1 for the sales button.
    QGroupBox *box = documentsBox(m_controls);
    box->setParent(parent);
    connect(box->findChild<QPushButton *>(QStringLiteral("BuysSelect")), &QPushButton::clicked, this, [this] { pickDocument(2); });
    connect(box->findChild<QPushButton *>(QStringLiteral("SalesSelect")), &QPushButton::clicked, this, [this] { pickDocument(1); });
    return box;
}

void TMageMassActions_Form::fillLists()
{
    try {
        for (const IndexFilter &f : indexFilters()) {
            // The cast gives nullptr both for a filter with no editor on this form and for an
            // editor that is no combo box. A combo whose filter names no list keeps the items it
            // has.
            auto *combo = qobject_cast<QComboBox *>(m_controls.value(QString::fromLatin1(f.control)));
            if (!combo || QString::fromLatin1(f.list).isEmpty())
                continue;
            // Signals are held back while the combo is emptied and refilled, so nothing connected
            // to it reacts to the steps in between.
            const QSignalBlocker block(combo);
            combo->clear();
            // The blank first item, with no id, stands for no choice; clearCriteria() returns to
            // it through index 0.
            combo->addItem(QString(), QVariant());
            for (const auto &[id, title] : filterListItems(m_db, m_session.companyId, f))
                combo->addItem(title, id);
        }
    } catch (const DbError &e) {
        say(e.message());
    }
}

// Both dates have to be set, since they go to the lookup as dd/MM/yyyy text to bound the documents
// offered. The lookup also needs a live Session, which m_session cannot stand in for, so without
// one nothing happens.
void TMageMassActions_Form::pickDocument(int partyType)
{
    const QDate d1 = dateOf(m_controls.value(QStringLiteral("Date1")));
    const QDate d2 = dateOf(m_controls.value(QStringLiteral("Date2")));
    if (!d1.isValid() || !d2.isValid()) {
        say(s("Πρέπει να επιλέξετε ημερομηνίες παραστατικών."));
        return;
    }
    const Session *session = Session::current();
    if (!session)
        return;
    MainLookups lookups(m_db, *session);
    const int picked = lookups.Vouchers4EtiketesDialog(QString(), partyType, d1.toString(QStringLiteral("dd/MM/yyyy")),
                                                       d2.toString(QStringLiteral("dd/MM/yyyy")));
    auto *sel = qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("SelVoucher")));
    // Closed without a choice: the document is forgotten, and its text with it.
    m_voucher = picked > 0 ? picked : 0;
    sel->setText(m_voucher > 0 ? documentCaption(m_db, m_session.companyId, m_voucher) : QString());
}

void TMageMassActions_Form::pickCategories()
{
    auto *edit = qobject_cast<QLineEdit *>(m_controls.value(QStringLiteral("categories_edit")));
    TMage_ProductsCategories_Select_form picker(m_db);
    picker.Set_Products_ids(QString()); // no product: the picker only chooses
    picker.Set_SiteID(int(site()));
    picker.Set_CategoriesString(edit->text().trimmed());
    // Any other result leaves the edit as it was, so closing the picker does not lose the earlier
    // list.
    if (picker.ShowMyModal() == 1)
        edit->setText(picker.Get_CategoriesString());
}

// Returns an empty string on success, else the message to show, in which case the criteria are
// only partly filled and must not be used. The document comes from m_voucher because its edit
// holds just a caption; 0 means none.
QString TMageMassActions_Form::readCriteria(IndexCriteria &c) const
{
    const QString bad = readFilterControls(m_controls, c);
    if (!bad.isEmpty())
        return bad;
    c.setDocument(m_voucher);
    readAvailability(m_controls, c);
    return QString();
}

void TMageMassActions_Form::search()
{
    IndexCriteria c(m_session.programId);
    const QString bad = readCriteria(c);
    if (!bad.isEmpty()) {
        say(bad);
        return;
    }
    try {
        // The new model stays in a local unique_ptr until it is ready. If something throws before
        // the grid is touched, it is destroyed here and the earlier results remain in place.
        auto model = std::make_unique<ServerModeModel>(m_db, eshop::massSearchSource(m_db.dialect(), m_session.companyId, site(), c));
        // Connected before rowCount(), so that a fetch failing during the count is reported too.
        connect(model.get(), &ServerModeModel::fetchFailed, this, [this](const QString &m) { say(m); });
        const int rows = model->rowCount();
        // Runs while the grid still shows the old model; mode 2 follows once the new one is in. On
        // the first search m_model is empty, so this call does nothing.
        layouts(1);
        // The grid must switch first: the assignment on the next line destroys the old model,
        // which the grid would otherwise still be using.
        m_grid->setModel(model.get());
        m_model = std::move(model);
        layouts(2);
        if (rows == 0) {
            say(s("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"));
            return;
        }
        m_pages->setTabEnabled(1, true);
        m_customise->setEnabled(true);
        m_pages->setCurrentIndex(1);
        m_status->setText(s(" Αποτελέσματα :  ") + QString::number(rows));
    } catch (const DbError &e) {
        say(e.message());
    }
}

// Puts each editor in its no-filter state: a check box goes to partially checked, because
// unchecked is itself a criterion, and a date to noFilterDate(). The results are kept; only the
// filter tab comes to the front.
void TMageMassActions_Form::clearCriteria()
{
    m_pages->setCurrentIndex(0);
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it) {
        QWidget *w = it.value();
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->clear();
        else if (auto *d = qobject_cast<QDateEdit *>(w))
            d->setDate(noFilterDate());
        else if (auto *b = qobject_cast<QCheckBox *>(w))
            b->setCheckState(Qt::PartiallyChecked);
        else if (auto *sp = qobject_cast<QSpinBox *>(w))
            sp->setValue(0);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            c->setCurrentIndex(0);
    }
    // The loop empties the document's caption like any other line edit, so the id behind it has to
    // go as well, or the next search would still filter by it.
    m_voucher = 0;
}

// Returns a dialog that has its ids and site but is not yet shown; showing it is up to the caller.
// nullptr means there was no model, the user declined, no ids were selected or createDialog gave
// nothing. The model is tested first, so without results the question is not even asked.
MageMassDetailsDialog *TMageMassActions_Form::handOver(bool update)
{
    if (!m_model || !confirm(update ? s("Τα επιλεγμένα προϊόντα θα ενημερωθούν στο Magento.") : s("Τα επιλεγμένα προϊόντα θα ενεργοποιηθούν στο Magento.")))
        return nullptr;
    QString list;
    // An empty list is refused as well as a failed call, so a dialog is never made without
    // products.
    if (!SelectedIdsAsListServerMode(m_grid, QStringLiteral("product_id"), list) || list.isEmpty())
        return nullptr;
    MageMassDetailsDialog *d = createDialog(update);
    if (!d)
        return nullptr;
    d->SetFProduct_ids(list);
    // The site is read now, not when the search ran, so a site changed in between is the one the
    // dialog gets.
    d->setSite(int(site()));
    return d;
}

// Mode 1 is passed before a model leaves the grid, mode 2 after a new one has come in. Without a
// model or a user name there is nothing to do, as the layout file is chosen by user name.
void TMageMassActions_Form::layouts(int mode)
{
    if (!m_model || m_session.userName.isEmpty())
        return;
    StoreRestoreServerModeGridLayout(mode, tableLayoutFile(m_session.userName), m_grid, QString::fromLatin1(kGridView));
}

// Only the grid's link is cut here; m_model keeps the model itself until it is replaced or the
// form is destroyed.
void TMageMassActions_Form::closeEvent(QCloseEvent *event)
{
    // The grid lets go of the model before it goes.
    m_grid->setModel(nullptr);
    ModuleForm::closeEvent(event);
}

KOVIRA_REGISTER_FORM(TMageMassActions_Form);

} // namespace kovira
