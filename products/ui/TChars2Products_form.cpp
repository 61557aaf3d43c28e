/*
 * Creates the colour and size variants of a parent product and lists or deletes the resulting
 * series. The user picks a parent, chooses a characteristic for each of two lists and ticks
 * values, looks over the combinations on the second tab and then has them created. The parent, the
 * value lists and the ticks live in m_series; the widgets show them and pass changes back by list
 * number (1 or 2) and row. m_filling is raised whenever code rather than the user changes the
 * combos or value grids, so their handlers stay quiet. The results tab opens only after a creation
 * has finished and closes again on return to either earlier tab.
 */
#include "products/ui/TChars2Products_form.h"

#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "products/ui/ProductCardServices.h"
#include "products/ui/ToolForms.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <tuple>

namespace kovira {

using namespace products;

namespace {
// Shown by the counters until a count has been made, so that "not run yet" differs from 0.
QString dashes() { return QStringLiteral("---"); }

GridColumn column(const char *field, const char *caption, int width, bool visible = true)
{
    return shownColumn(QString::fromLatin1(field), QString::fromUtf8(caption), ColumnType::Text, width, visible);
}
} // namespace

// Needs the data module and a current session to exist already, as both are dereferenced here.
TChars2Products_form::TChars2Products_form(QWidget *parent)
    : TChars2Products_form(DataModule::instance()->Varnholt(), *Session::current(), parent)
{
}

// The database and session are held by reference and must outlive the form. Both hooks are set
// before build and looked up only when used, so a caller may replace them after construction.
TChars2Products_form::TChars2Products_form(Database &db, Session &session, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_series(std::make_unique<VariantSeries>(db, session.Company_ID, session.User_ID))
{
    setObjectName(QStringLiteral("Chars2Products_form"));
    setProperty("formClass", QStringLiteral("TChars2Products_form"));
    setWindowTitle(VariantSeries::caption());
    parentProductsDialog = [this](const QString &text) -> qint64 {
        MainLookups lookups(m_db, m_session);
        return lookups.ParentProductsDialog(text);
    };
    openProduct = [this](qint64 id) { openProductCardFor(this, id); };
    build();
}

TChars2Products_form::~TChars2Products_form() = default;

void TChars2Products_form::build()
{
    auto *root = new QVBoxLayout(this);
    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    root->addWidget(m_tabs, 1);

    // "Φίλτρα"
    auto *filters = new QWidget;
    m_tabs->addTab(filters, QStringLiteral("Φίλτρα"));
    auto *fl = new QVBoxLayout(filters);
    auto *parentGroup = new QGroupBox(QStringLiteral(" Επιλογή Αρχικού Προϊόντος"));
    auto *pf = new QFormLayout(parentGroup);
    // The code and description boxes behave alike: the icon searches with "*", Enter with the text
    // typed in that box. Either way chooseParent fills both boxes.
    auto pickBox = [this](const char *name) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(name));
        QAction *pick = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        connect(pick, &QAction::triggered, this, [this] { chooseParent(QStringLiteral("*")); });
        connect(e, &QLineEdit::returnPressed, this, [this, e] { chooseParent(e->text()); });
        return e;
    };
    m_code = pickBox("code_edit");
    m_name = pickBox("name_edit");
    pf->addRow(QStringLiteral("Κωδικός :"), m_code);
    pf->addRow(QStringLiteral("Περιγραφή :"), m_name);
    fl->addWidget(parentGroup);

    m_charsGroup = new QGroupBox(QStringLiteral(" Επιλογή Χαρακτηριστικών"));
    m_charsGroup->setObjectName(QStringLiteral("CharsGroup"));
    // Stays disabled until chooseParent has a parent, because characteristics are chosen for a
    // product.
    m_charsGroup->setEnabled(false);
    auto *cg = new QHBoxLayout(m_charsGroup);
    // Builds one half of the group: a characteristic combo, a tick-all button and a value grid.
    // The handlers capture the list number and combo by value because they outlive this function,
    // while the outer lambda may use references as it runs only here.
    auto side = [&](int list, const char *comboName, const char *label, const char *allName) {
        auto *box = new QVBoxLayout;
        auto *top = new QHBoxLayout;
        top->addWidget(new QLabel(QString::fromUtf8(label)));
        auto *combo = new QComboBox;
        combo->setObjectName(QString::fromLatin1(comboName));
        top->addWidget(combo, 1);
        auto *all = new QPushButton(QStringLiteral("✓"));
        all->setObjectName(QString::fromLatin1(allName));
        all->setToolTip(QStringLiteral("Επιλογή όλων"));
        top->addWidget(all);
        box->addLayout(top);
        auto *grid = new QTableWidget(0, 2);
        grid->setObjectName(QStringLiteral("CharsDetails%1_grid").arg(list));
        grid->setHorizontalHeaderLabels({QStringLiteral("Ενεργό"), QStringLiteral("Τίτλος")});
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->verticalHeader()->hide();
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        box->addWidget(grid, 1);
        cg->addLayout(box, 1);
        // A new characteristic goes to m_series first, and the grid is then redrawn from the
        // values it holds for that list.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, list, combo] {
            if (m_filling)
                return;
            m_series->setCharacteristic(list, combo->currentData().toLongLong());
            showValues(list);
        });
        connect(all, &QPushButton::clicked, this, [this, list] {
            m_series->tickAll(list);
            showValues(list);
        });
        // itemChanged also fires when code sets an item, hence the check of m_filling. Only column
        // 0 carries a tick; column 1 is the title.
        connect(grid, &QTableWidget::itemChanged, this, [this, list](QTableWidgetItem *item) {
            if (!m_filling && item->column() == 0)
                m_series->setTicked(list, item->row(), item->checkState() == Qt::Checked);
        });
        // Delete clears the choice; the list stays as it was.
        combo->installEventFilter(this);
        return std::make_pair(combo, grid);
    };
    std::tie(m_char1, m_values1) = side(1, "Char1", "Χρωματολόγιο :", "AllActive1");
    std::tie(m_char2, m_values2) = side(2, "Char2", "Μεγεθολόγιο :", "AllActive2");
    fl->addWidget(m_charsGroup, 1);
    auto *work = new QGroupBox(QStringLiteral(" Εργασία"));
    auto *wl = new QHBoxLayout(work);
    QPushButton *projection = namedButton(this, QStringLiteral("projection"), QStringLiteral("Δημιουργία Λίστας"));
    wl->addWidget(projection);
    wl->addStretch();
    fl->addWidget(work);
    connect(projection, &QPushButton::clicked, this, &TChars2Products_form::projectionClick);

    // "Νέα Προϊόντα"
    auto *fresh = new QWidget;
    m_tabs->addTab(fresh, QStringLiteral("Νέα Προϊόντα"));
    auto *nl = new QHBoxLayout(fresh);
    m_preview = new QListWidget;
    m_preview->setObjectName(QStringLiteral("NewProductsList"));
    nl->addWidget(m_preview, 2);
    m_projectionGroup = new QGroupBox(QStringLiteral(" Στατιστικά"));
    m_projectionGroup->setObjectName(QStringLiteral("ProjectionGroup"));
    // Create and Delete sit in this group, so neither can be pressed before a parent is chosen.
    m_projectionGroup->setEnabled(false);
    auto *sf = new QFormLayout(m_projectionGroup);
    auto counter = [](const char *name) {
        auto *l = new QLabel(dashes());
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    m_newCount = counter("NewProducts_lbl");
    m_createdCount = counter("CreatedCount_lbl");
    m_deletedCount = counter("deleted_lbl");
    sf->addRow(QStringLiteral("Συνδιασμοί προϊόντων :"), m_newCount);
    sf->addRow(QStringLiteral("Δημιουργήθηκαν :"), m_createdCount);
    sf->addRow(QStringLiteral("Διαγράφηκαν :"), m_deletedCount);
    QPushButton *store = namedButton(this, QStringLiteral("store_btn"), QStringLiteral("Δημιουργία"));
    QPushButton *remove = namedButton(this, QStringLiteral("Delete_btn"), QStringLiteral("Διαγραφή"));
    sf->addRow(store);
    sf->addRow(remove);
    nl->addWidget(m_projectionGroup, 1);
    connect(store, &QPushButton::clicked, this, &TChars2Products_form::store_btnClick);
    connect(remove, &QPushButton::clicked, this, &TChars2Products_form::Delete_btnClick);

    // "Αποτελέσματα"
    auto *results = new QWidget;
    results->setObjectName(QStringLiteral("Results_Tab"));
    m_tabs->addTab(results, QStringLiteral("Αποτελέσματα"));
    auto *rl = new QVBoxLayout(results);
    // product_id is hidden but needed by the double click below. colour_title and size_title are
    // filled in by showSeries from the value lists instead of being read from the series rows.
    m_resultsModel = new GridTableModel({column("product_id", "Α.Α.", 60, false), column("product_code", "Κωδικός", 120),
                                         column("colour_title", "ΧΡΩΜΑ", 100), column("size_title", "ΜΕΓΕΘΟΣ", 100),
                                         column("product_title", "Περιγραφή", 260), column("manufacturer_name", "Κατασκευαστής", 140),
                                         column("ManufacturerType_Title", "Τύπος Κατασκευαστή", 140),
                                         column("ManufacturerTypeModel_Title", "Μοντέλο", 120), column("product_typos", "Τύπος", 100),
                                         column("productcategory_title", "Κατηγορία", 120, false),
                                         column("vatstate_title", "Φ.Π.Α.", 80, false), column("supplier_name", "Προμηθευτής", 140, false)},
                                        this);
    m_results = new DataGrid;
    m_results->setObjectName(QStringLiteral("Results_grid"));
    m_results->setModel(m_resultsModel);
    rl->addWidget(m_results, 1);
    // The id is read from the focused row, and nothing opens when there is none or the hook is
    // empty.
    connect(m_results->view(), &QAbstractItemView::doubleClicked, this, [this] {
        const qint64 id = m_results->focusedValue(QStringLiteral("product_id")).toLongLong();
        if (id > 0 && openProduct)
            openProduct(id);
    });
    // Leaving the results closes their tab, since the parent or the ticks may change afterwards.
    // It takes another store_btnClick to open it again.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 0 || index == 1)
            m_tabs->setTabEnabled(2, false);
    });

    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    root->addWidget(m_progress);
    // Comes after the results grid because the export button is given that grid.
    auto *bar = new ButtonBar(this);
    bar->addExport(QStringLiteral("dxBarButton7"), m_results);
    root->addLayout(bar);
}

void TChars2Products_form::showEvent(QShowEvent *event)
{
    ModuleForm::showEvent(event);
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->move(0, 0);
    // fillCharLists leaves at least the blank entry, so a count of 0 means the lists were never
    // filled. Showing the form again therefore keeps the chosen characteristics.
    if (m_char1->count() == 0)
        fillCharLists();
    // The first tab is selected before the results tab is disabled, because disabling the current
    // tab would let QTabWidget choose another one. The explicit call is needed as well: if tab 0
    // is already current, no currentChanged arrives to do it.
    m_tabs->setCurrentIndex(0);
    m_tabs->setTabEnabled(2, false);
}

// Delete on a characteristic combo selects the blank first entry. With m_filling raised the
// combo's handler returns early, so m_series keeps its characteristic and values. Returning true
// keeps the key from the combo itself.
bool TChars2Products_form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete
        && (watched == m_char1 || watched == m_char2)) {
        m_filling = true;
        static_cast<QComboBox *>(watched)->setCurrentIndex(0);
        m_filling = false;
        return true;
    }
    return ModuleForm::eventFilter(watched, event);
}

// Index 0 is a blank entry with id 0, which eventFilter relies on to clear a choice. Adding the
// first item makes it current and emits a signal, so without the guard filling would already set a
// characteristic.
void TChars2Products_form::fillCharLists()
{
    m_filling = true;
    for (auto [combo, kind] : {std::make_pair(m_char1, 1), std::make_pair(m_char2, 2)}) {
        combo->clear();
        combo->addItem(QString(), 0);
        for (const auto &c : m_series->characteristics(kind))
            combo->addItem(c.second, c.first);
    }
    m_filling = false;
}

void TChars2Products_form::chooseParent(const QString &text)
{
    const qint64 id = parentProductsDialog ? parentProductsDialog(text) : 0;
    // A cancelled pick or a parent that m_series does not accept leaves the form as it was,
    // including an earlier parent.
    if (id <= 0 || !m_series->choose(id))
        return;
    m_code->setText(m_series->parentCode());
    m_name->setText(m_series->parentTitle());
    m_charsGroup->setEnabled(true);
    m_projectionGroup->setEnabled(true);
    if (m_char1->count() == 0)
        fillCharLists();
    // Both grids are redrawn from m_series, so they show the values it holds after the new choice.
    m_char1->setFocus();
    showValues(1);
    showValues(2);
}

// Grid row r always stands for value r of the list, and setTicked is called with that row number.
// Sorting or filtering the grid would therefore tick the wrong values.
void TChars2Products_form::showValues(int list)
{
    QTableWidget *grid = list == 1 ? m_values1 : m_values2;
    m_filling = true;
    const QList<CharValue> &values = m_series->values(list);
    grid->setRowCount(int(values.size()));
    for (int r = 0; r < values.size(); ++r) {
        auto *tick = new QTableWidgetItem;
        // Without the selectable and editable flags a cell can only be ticked, not marked or typed
        // over.
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        tick->setCheckState(values.at(r).ticked ? Qt::Checked : Qt::Unchecked);
        grid->setItem(r, 0, tick);
        auto *title = new QTableWidgetItem(values.at(r).title);
        title->setFlags(Qt::ItemIsEnabled);
        grid->setItem(r, 1, title);
    }
    m_filling = false;
}

// Copies the whole tick column into m_series, so a preview starts from what the grid shows even if
// a single change was not passed on.
void TChars2Products_form::takeTicks(int list)
{
    QTableWidget *grid = list == 1 ? m_values1 : m_values2;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (QTableWidgetItem *tick = grid->item(r, 0))
            m_series->setTicked(list, r, tick->checkState() == Qt::Checked);
}

void TChars2Products_form::projectionClick()
{
    takeTicks(1);
    takeTicks(2);
    const Preview p = m_series->preview();
    // Stops before any widget is touched, so an earlier preview and its count stay in place and
    // the tab does not change.
    if (!p.ready) {
        ShowMessageBox(VariantSeries::caption(), VariantSeries::noCharsText(), QString(), false, false, true, QStringLiteral("Attention"));
        return;
    }
    m_newCount->setText(QString::number(p.combinations));
    // A QProgressBar with minimum and maximum both 0 turns into a busy indicator, so 0
    // combinations still gives a maximum of 1.
    m_progress->setMaximum(qMax(1, p.combinations));
    m_progress->setValue(0);
    m_preview->clear();
    for (const PreviewGroup &g : p.groups) {
        auto *heading = new QListWidgetItem(g.title);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        // Headings are enabled for display only, with no tick box and no selection.
        heading->setFlags(Qt::ItemIsEnabled);
        m_preview->addItem(heading);
        for (const PreviewPair &pair : g.pairs) {
            auto *item = new QListWidgetItem(QStringLiteral("    ") + pair.caption);
            // A pair that already exists is greyed out and unticked; a new one is enabled and
            // starts ticked.
            item->setFlags(pair.exists ? Qt::NoItemFlags : (Qt::ItemIsEnabled | Qt::ItemIsUserCheckable));
            item->setCheckState(pair.exists ? Qt::Unchecked : Qt::Checked);
            m_preview->addItem(item);
        }
    }
    // If the tab changes here, the currentChanged handler also closes the results tab, which is
    // why store_btnClick enables it only at its end.
    m_tabs->setCurrentIndex(1);
}

// Does nothing unless both lists are open in m_series. The preview is run again first, so ticks
// changed since the last one are taken over and the count on screen matches.
void TChars2Products_form::store_btnClick()
{
    if (!m_series->isOpen(1) || !m_series->isOpen(2))
        return;
    projectionClick();
    m_progress->setValue(0);
    // The form is disabled during the run so that no second creation or change of ticks can be
    // started from it. Both the DbError branch and the normal path enable it again, the former
    // before its message appears.
    setEnabled(false);
    int created = 0;
    try {
        // The bar takes its maximum from the total that create reports, which replaces the one set
        // by the preview.
        created = m_series->create([this](int done, int total) {
            m_progress->setMaximum(qMax(1, total));
            m_progress->setValue(done);
        });
    } catch (const DbError &e) {
        setEnabled(true);
        ShowMessageBox(VariantSeries::caption(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
        return;
    }
    setEnabled(true);
    m_createdCount->setText(QString::number(created));
    // The grids are redrawn first so that they agree with m_series after the run. The results are
    // then loaded before their tab is enabled; the user stays on the preview and opens them when
    // wanted.
    showValues(1);
    showValues(2);
    showSeries();
    m_tabs->setTabEnabled(2, true);
}

void TChars2Products_form::Delete_btnClick()
{
    // Any answer but Yes, including a closed box, ends here with nothing deleted.
    if (ShowMessageBox(VariantSeries::caption(), VariantSeries::deleteQuestion(), QString(), true, true, false, QStringLiteral("Attention")) != mrYes)
        return;
    int deleted = 0;
    try {
        deleted = m_series->deleteSeries();
    } catch (const DbError &e) {
        ShowMessageBox(VariantSeries::caption(), e.message(), QString(), false, false, true, QStringLiteral("Error"));
        return;
    }
    // When nothing was deleted there is no message, and the counter keeps its last value.
    if (deleted <= 0)
        return;
    ShowMessageBox(VariantSeries::caption(), VariantSeries::deletedText(), QString(), false, false, true, QStringLiteral("Done"));
    m_deletedCount->setText(QString::number(deleted));
}

// Turns the two value ids of each product into titles using the lists now in m_series. If list 1
// holds 5 = Red, a product with product_CharDetail1_id 5 shows Red; an id absent from the list
// gives an empty cell, as QHash::value returns an empty string.
void TChars2Products_form::showSeries()
{
    const ResultSet rows = m_series->series();
    QHash<qint64, QString> colours, sizes;
    for (const CharValue &v : m_series->values(1))
        colours.insert(v.id, v.title);
    for (const CharValue &v : m_series->values(2))
        sizes.insert(v.id, v.title);
    QList<QVariantList> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QVariantList row;
        // Cells follow the model's column order. The two title columns come from the maps, the
        // others straight from the result by field name, so a plain new column needs only its
        // entry in build and a matching field in the series.
        for (const GridColumn &c : m_resultsModel->columns()) {
            if (c.field == QLatin1String("colour_title"))
                row << colours.value(rows.value(r, QStringLiteral("product_CharDetail1_id")).toLongLong());
            else if (c.field == QLatin1String("size_title"))
                row << sizes.value(rows.value(r, QStringLiteral("product_CharDetail2_id")).toLongLong());
            else
                row << rows.value(r, c.field);
        }
        out << row;
    }
    m_resultsModel->setRows(out);
}

KOVIRA_REGISTER_FORM(TChars2Products_form);

} // namespace kovira
