/*
 * Builds the lens pickers as dialogs that leave their result in a grid model for the opener to
 * read. In the type picker, PrepareData fills the manufacturer and category boxes, a choice there
 * runs reloadTypes, and currentValue reads the focused row. The two link pickers share a base that
 * loads its rows whenever it is shown; each subclass supplies only its columns, its kind of offer
 * and whether Shift chooses. Choosing accepts and keeps the rows, while cancelling clears them and
 * drops the open flag, so the opener must check that flag or the dialog result first.
 */
#include "optics/ui/LensPickers.h"
#include "optics/procedures/LensPriceLists.h"

#include "core/ui/frame/FormFrame.h"
#include "core/model/lists/CompanyLists.h"
#include "core/ui/frame/ButtonBar.h"
#include "database/Database.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovira {

// These texts are data as well as labels: reloadTypes compares the chosen one with
// ManufacturerType_Category, so a changed spelling would no longer find rows stored under the old
// one.
QStringList lensTypeCategories(int types)
{
    if (types == 1)
        return {QStringLiteral("Οργανικά"), QStringLiteral("Κρύσταλλα"), QStringLiteral("Πολυεστιακά Οργανικά"),
                QStringLiteral("Πολυεστιακά Κρύσταλλα"), QStringLiteral("Διπλεστιακά"), QStringLiteral("Ηλίου")};
    if (types == 2)
        return {QStringLiteral("Διάφανος Υδρόφιλος Φ.Ε."), QStringLiteral("Έγχρωμος Υδρόφιλος Φ.Ε."), QStringLiteral("Ημίσκληρος Φ.Ε."),
                QStringLiteral("Υγρά Φ.Ε"), QStringLiteral("Δοκιμαστικό Σετ Φ.Ε")};
    return {};
}

// Twelve entries: the dash, six for type 1 and five for type 2. The dash is also the category
// add_newClick gives a new row.
QStringList allLensTypeCategories() { return QStringList{QStringLiteral("-")} + lensTypeCategories(1) + lensTypeCategories(2); }

namespace {

// Enter picks the row here, so no button takes it as the default.
QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    QPushButton *b = namedButton(parent, name, text);
    b->setAutoDefault(false);
    return b;
}

bool isEnter(QEvent *event)
{
    // The type has to be tested before the cast, since only key events are QKeyEvent objects.
    // Key_Return is the main key and Key_Enter the one on the keypad.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent *>(event)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

} // namespace

// ---- manufacturer type -------------------------------------------------------------

TSelectManufacturerType_Form::TSelectManufacturerType_Form(Database &db, QWidget *parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("SelectManufacturerType_Form"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    Manufacturers_Lookup = new QComboBox(this);
    Manufacturers_Lookup->setObjectName(QStringLiteral("Manufacturers_Lookup"));
    cxComboBox1 = new QComboBox(this);
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    // Editable, so part of a category can be typed and used by reloadTypes as a prefix; NoInsert
    // keeps such fragments from becoming list entries.
    cxComboBox1->setEditable(true);
    cxComboBox1->setInsertPolicy(QComboBox::NoInsert);

    QList<GridColumn> cols{GridColumn(QStringLiteral("ManufacturerType_id"), {}, ColumnType::Integer),
                           GridColumn(QStringLiteral("ManufacturerType_ProductManufacturer_id"), {}, ColumnType::Integer),
                           GridColumn(QStringLiteral("ManufacturerType_Title"), QStringLiteral("Ονομασία Τύπου")),
                           GridColumn(QStringLiteral("ManufacturerType_Category"), QStringLiteral("Κατηγορία"))};
    // The ids are hidden and locked but stay in the model: currentValue can read them, and
    // store_btnClick recognises a new row by its null id.
    cols[0].visible = cols[1].visible = false;
    cols[0].readOnly = cols[1].readOnly = true;
    m_types = new GridTableModel(cols, this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setModel(m_types);
    m_grid->view()->setSelectionMode(QAbstractItemView::SingleSelection);
    // The filter sees key presses before the view handles them, which is how Enter and Esc become
    // choose and cancel while the grid has the focus.
    m_grid->view()->installEventFilter(this);
    // While a new row is being typed, a double-click must not close the dialog.
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (!m_adding)
            accept();
    });

    add_new = button(this, QStringLiteral("add_new"), QStringLiteral("+"));
    add_new->setToolTip(QStringLiteral("Δημιουργία νέας εγγραφής"));
    store_btn = button(this, QStringLiteral("store_btn"), QStringLiteral("✓"));
    store_btn->setToolTip(QStringLiteral("Αποθήκευση Αλλαγών"));
    cxTextEdit1 = new QLineEdit(this);
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    auto *choose = button(this, QStringLiteral("Select_btn"), QStringLiteral("Επιλογή [Enter]"));
    auto *cancel = button(this, QStringLiteral("Return_btn"), QStringLiteral("Επιστροφή [Esc]"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Κατασκευαστής :"), this));
    top->addWidget(Manufacturers_Lookup, 1);
    top->addWidget(new QLabel(QStringLiteral("Κατηγορία :"), this));
    top->addWidget(cxComboBox1, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(add_new);
    bottom->addWidget(store_btn);
    bottom->addWidget(new QLabel(QStringLiteral("Αναζήτηση Τύπου :"), this));
    bottom->addWidget(cxTextEdit1, 1);
    bottom->addWidget(choose);
    bottom->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(609, 446);

    // activated comes only from a user's choice, not from code, so PrepareData and ClearChoices
    // can change the box without running the query.
    connect(Manufacturers_Lookup, &QComboBox::activated, this, [this] {
        reloadTypes();
        cxComboBox1->setFocus();
    });
    // The focus moves to the grid even when no manufacturer is chosen; only the reload is skipped
    // then.
    connect(cxComboBox1, &QComboBox::textActivated, this, [this](const QString &text) {
        if (!text.isEmpty() && Manufacturers_Lookup->currentIndex() >= 0)
            reloadTypes();
        m_grid->view()->setFocus();
    });
    // In an editable combo box the inner line edit receives the typing, so the filter has to sit
    // there and not on the box.
    cxComboBox1->lineEdit()->installEventFilter(this);
    // textEdited is not emitted by setText, so writing the capitals back does not call this again.
    // Typing "ab" leaves "AB" in the box and filters on titles containing "AB"; an empty box
    // removes the filter.
    connect(cxTextEdit1, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text)
            cxTextEdit1->setText(upper);
        if (upper.isEmpty())
            m_grid->setConditions({});
        else
            m_grid->setConditions({FilterCondition{QStringLiteral("ManufacturerType_Title"), FilterOp::Contains, upper}});
    });
    connect(add_new, &QPushButton::clicked, this, &TSelectManufacturerType_Form::add_newClick);
    connect(store_btn, &QPushButton::clicked, this, &TSelectManufacturerType_Form::store_btnClick);
    connect(choose, &QPushButton::clicked, this, &TSelectManufacturerType_Form::chooseClick);
    connect(cancel, &QPushButton::clicked, this, &TSelectManufacturerType_Form::cancelClick);
}

void TSelectManufacturerType_Form::PrepareData()
{
    // Clearing first keeps a repeated call from doubling the entries. Qt makes the first item
    // added to an empty box current, so an opener that wants no preselection calls ClearChoices
    // after this, not before.
    Manufacturers_Lookup->clear();
    for (const auto &[id, name] : lists::activeManufacturers(m_db, MyCompany))
        Manufacturers_Lookup->addItem(name, id);
    cxComboBox1->clear();
    cxComboBox1->addItems(lensTypeCategories(MyTypes));
    // Reopens the list after an earlier cancel. If that cancel emptied it, currentValue gives 0
    // until reloadTypes brings rows.
    m_typesOpen = true;
}

void TSelectManufacturerType_Form::ClearChoices()
{
    Manufacturers_Lookup->setCurrentIndex(-1);
    cxComboBox1->setCurrentIndex(-1);
    // reloadTypes reads the text of this box and not its index, so the text is what must end up
    // empty.
    cxComboBox1->setEditText(QString());
}

void TSelectManufacturerType_Form::reloadTypes()
{
    // Without a manufacturer the rows already shown stay as they are.
    if (Manufacturers_Lookup->currentIndex() < 0)
        return;
    const QString category = cxComboBox1->currentText();
    // The tests on m in the WHERE clause drop types without a matching manufacturer, despite the
    // LEFT JOIN, and the company test yields no rows for another company's manufacturer. The
    // category is a prefix: "Πολυεστιακά" finds both the "Οργανικά" and the "Κρύσταλλα" variety. A
    // null category never matches LIKE.
    QSqlQuery &q = m_db.exec(
        QStringLiteral("SELECT t.ManufacturerType_id, t.ManufacturerType_ProductManufacturer_id, t.ManufacturerType_Title,"
                       " t.ManufacturerType_Category FROM ProductsManufacturersTypes t"
                       " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id"
                       " WHERE t.ManufacturerType_isActive = 1 AND m.Manufacturer_isActive = 1"
                       " AND t.ManufacturerType_ProductManufacturer_id = :m AND m.Manufacturer_company_id = :c"
                       " AND t.ManufacturerType_Category LIKE :cat ESCAPE '\\' ORDER BY t.ManufacturerType_Title"),
        {{QStringLiteral("m"), Manufacturers_Lookup->currentData()}, {QStringLiteral("c"), MyCompany},
         {QStringLiteral("cat"), likePrefix(category)}});
    m_types->load(q);
    // exec returns a reference to a query that lives on after this method, so its result is
    // released here, and only after load has read the rows.
    q.finish();
    m_typesOpen = true;
    // Focusing the first row lets Enter choose at once.
    if (m_types->rowCount() > 0)
        m_grid->setFocusedRow(0);
}

int TSelectManufacturerType_Form::currentValue(const QString &field) const
{
    const int row = m_grid->focusedRow();
    const int col = m_types->columnIndex(field);
    // A closed list, a focus outside the rows and an unknown field name all give 0, so a misspelt
    // field looks just like no choice.
    if (!m_typesOpen || row < 0 || row >= m_types->rowCount() || col < 0)
        return 0;
    return m_types->value(row, col).toInt();
}

void TSelectManufacturerType_Form::add_newClick()
{
    if (Manufacturers_Lookup->currentIndex() < 0)
        return;
    // The null id marks the row as not yet stored. Further clicks may add more such rows; one
    // store writes them all.
    m_types->appendRow({QVariant(), Manufacturers_Lookup->currentData(), QString(), QStringLiteral("-")});
    // From here until the store, Enter and double-click no longer choose, so typing in the grid
    // cannot close the dialog.
    m_adding = true;
    m_grid->setEditing(true);
    // Rows count from 0: with three rows before the append there are four now, and the focus goes
    // to row 3.
    m_grid->setFocusedRow(m_types->rowCount() - 1);
}

void TSelectManufacturerType_Form::store_btnClick()
{
    if (m_adding) {
        const int idCol = m_types->columnIndex(QStringLiteral("ManufacturerType_id"));
        // One write transaction spans the whole loop, so the new types are inserted together.
        m_db.transaction(Database::Mode::Write, [&] {
            for (int r = 0; r < m_types->rowCount(); ++r) {
                // A row with an id is already in the table. With ids 7, 9 and null, only the third
                // row is inserted.
                if (!m_types->value(r, idCol).isNull())
                    continue;
                // The dialect's clause makes the INSERT hand back the generated key, which scalar
                // returns; it has to stay at the end of the statement.
                const QVariant id = m_db.scalar(
                    QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title,"
                                   " ManufacturerType_Category, ManufacturerType_isActive) VALUES (:m, :t, :cat, 1)")
                        + m_db.dialect().returning(QStringLiteral("ManufacturerType_id")),
                    {{QStringLiteral("m"), Manufacturers_Lookup->currentData()},
                     {QStringLiteral("t"), m_types->value(r, m_types->columnIndex(QStringLiteral("ManufacturerType_Title")))},
                     {QStringLiteral("cat"), m_types->value(r, m_types->columnIndex(QStringLiteral("ManufacturerType_Category")))}});
                // With its id filled in, the row counts as stored: a later store skips it and
                // currentValue can return its id.
                m_types->setValue(r, idCol, id);
            }
        });
    }
    m_adding = false;
    m_grid->setEditing(false);
}

void TSelectManufacturerType_Form::chooseClick()
{
    // clear() does not emit textEdited, so the filter has to be lifted separately; otherwise the
    // next opening would show an empty search box over a narrowed list.
    cxTextEdit1->clear();
    m_grid->setConditions({});
    accept();
}

void TSelectManufacturerType_Form::cancelClick()
{
    // The manufacturers go too, so PrepareData has to run again before the dialog is next used.
    Manufacturers_Lookup->clear();
    m_types->clear();
    m_typesOpen = false;
    reject();
}

bool TSelectManufacturerType_Form::eventFilter(QObject *watched, QEvent *event)
{
    // During adding, Enter falls through to the view, where it belongs to the cell being edited.
    if (watched == m_grid->view() && isEnter(event) && !m_adding) {
        chooseClick();
        return true;
    }
    // Only an empty box sends Enter straight to the grid; with text in it, the key goes on to the
    // combo box.
    if (watched == cxComboBox1->lineEdit() && isEnter(event) && cxComboBox1->currentText().isEmpty()) {
        m_grid->view()->setFocus();
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        cancelClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- link pickers ------------------------------------------------------------------

LensLinkPicker::LensLinkPicker(Database &db, bool multi, QWidget *parent) : QDialog(parent), m_db(db)
{
    // The grid gets no model here, and m_links stays null until the subclass constructor creates
    // it with its own columns. offersKind is pure virtual and cannot be called from this
    // constructor either.
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->view()->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // A click on any cell takes the whole row, so a selection stands for links and not for single
    // fields.
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->view()->installEventFilter(this);
    connect(m_grid->view(), &QAbstractItemView::doubleClicked, this, &LensLinkPicker::chooseClick);
    auto *choose = button(this, QStringLiteral("Select_btn"), QStringLiteral("Επιλογή [Enter]"));
    auto *cancel = button(this, QStringLiteral("Return_btn"), QStringLiteral("Επιστροφή [Esc]"));
    connect(choose, &QPushButton::clicked, this, &LensLinkPicker::chooseClick);
    connect(cancel, &QPushButton::clicked, this, &LensLinkPicker::cancelClick);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(choose);
    bottom->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
}

void LensLinkPicker::loadLinks()
{
    // Both ids start at 0 and must be set by the opener before the picker shows. The subclass
    // decides the kind: 4 for categories, 2 for add-ons.
    const ProcResult r = proc::SelectGlsOffers(m_db, {.User_id = User_id, .ManufacturerType_id = ManufacturerType_id, .Kind = offersKind()});
    m_links->loadResult(r.resultSet(0));
    // Set only after the rows are loaded, so a failed read does not mark the list as open.
    m_open = true;
    // The first row is the one chosen by Enter, also in the several-rows picker.
    if (m_links->rowCount() > 0) {
        m_grid->selectRows({0});
        m_grid->setFocusedRow(0);
    }
}

void LensLinkPicker::chooseClick() { accept(); }

void LensLinkPicker::cancelClick()
{
    // Rows and flag go together, leaving no link to be taken for a choice; the next show loads
    // them afresh.
    m_links->clear();
    m_open = false;
    reject();
}

void LensLinkPicker::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ApplyUserRights(this);
    RestoreFormSize(this);
    // Runs on each show event, so a reused picker reads the links of the type set last and starts
    // again from the first row.
    loadLinks();
    m_grid->view()->setFocus();
}

bool LensLinkPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->view() && isEnter(event)) {
        chooseClick();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(event)->key();
        if (k == Qt::Key_Escape) {
            cancelClick();
            return true;
        }
        // Pressing Shift alone is enough, as the key arrives as its own press. The add-ons picker
        // keeps this off because Shift extends a selection of several rows there.
        if (k == Qt::Key_Shift && shiftChooses()) {
            chooseClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TSelectGlsCategoriesConnect_Form::TSelectGlsCategoriesConnect_Form(Database &db, QWidget *parent) : LensLinkPicker(db, false, parent)
{
    setObjectName(QStringLiteral("SelectGlsCategoriesConnect_Form"));
    QList<GridColumn> cols{GridColumn(QStringLiteral("GlCategoryConnect_id"), {}, ColumnType::Integer),
                           GridColumn(QStringLiteral("GlCategoryConnect_GlCategory_id"), {}, ColumnType::Integer),
                           GridColumn(QStringLiteral("GlCategoryConnect_manufacturerType_id"), {}, ColumnType::Integer),
                           GridColumn(QStringLiteral("GlCategory_Title"), QStringLiteral("Κατηγορία"))};
    // Hidden columns remain readable through links(), which is where an opener finds the ids of
    // the chosen category.
    cols[0].visible = cols[1].visible = cols[2].visible = false;
    m_links = new GridTableModel(cols, this);
    m_grid->setModel(m_links);
    m_grid->view()->setToolTip(QStringLiteral("Αν πατήσετε το SHIFT γίνετε επιλογή του τελευταία επιλεγμένου τύπου [γκρί]."));
    resize(262, 446);
}

TSelectGlsAddsConnect_Form::TSelectGlsAddsConnect_Form(Database &db, QWidget *parent) : LensLinkPicker(db, true, parent)
{
    setObjectName(QStringLiteral("SelectGlsAddsConnect_Form"));
    QList<GridColumn> cols{GridColumn(QStringLiteral("GlAddConnect_GlAdd_id"), {}, ColumnType::Integer),
                           GridColumn(QStringLiteral("GlAddConnect_manufacturerType_id"), {}, ColumnType::Integer),
                           GridColumn(QStringLiteral("GlAddConnect_id"), {}, ColumnType::Integer),
                           GridColumn(QStringLiteral("GlAdd_Title"), QStringLiteral("Περιγραφή")),
                           GridColumn(QStringLiteral("GlAddConnect_price"), QStringLiteral("Αξία"), ColumnType::Money),
                           GridColumn(QStringLiteral("GlAddConnect_percentage"), QStringLiteral("Ποσοστό"), ColumnType::Decimal)};
    // The ids stand in another order than in the category picker: the link's own id is third here
    // and first there. Look columns up by name, not by a shared position.
    cols[0].visible = cols[1].visible = cols[2].visible = false;
    m_links = new GridTableModel(cols, this);
    m_grid->setModel(m_links);
    resize(372, 446);
}

} // namespace kovira
