/*
 * Collects rows of optical characteristics in an editable table and writes them through
 * OpticalMatrix when the user inserts them. The caller runs prepare() for a fresh table and then
 * ShowMyModal(); insertClick() reads the table into MatrixRow values, stores them and closes the
 * dialog. appendRow() gives a row its full set of cells, and setRow() and row(), which translate
 * between cells and MatrixRow, rely on that. The flag m_filling is shared by the methods that
 * write cells, so that cellChanged() reacts to the user and not to the code.
 */
#include "documents/ui/imports/Tvoucher_grid_form.h"

#include "documents/ui/imports/ImportWidgets.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/GridServices.h"
#include "database/Database.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kovira {

using importui::button;

namespace {

// Reads a cell as the user may have typed it: "+1,25" becomes "1.25" and gives 1.25. A missing
// item, or text that is still not a number after this, gives 0.
double number(const QTableWidgetItem *item)
{
    if (!item)
        return 0;
    QString t = item->text().trimmed();
    t.replace(u',', u'.');
    t.remove(u'+');
    return t.toDouble(); // an empty cell reads as 0
}

QString signedText(double v) { return (v >= 0 ? QStringLiteral("+") : QString()) + QString::number(v, 'f', 2); }

// Storing and restoring pass the same section name; a changed name would no longer match layouts
// saved earlier.
const QString kLayoutSection = QStringLiteral("vouchersProducts_Grid");

} // namespace

// The order must match the header captions in build(): positions 1 and 7, the two ids, fall on the
// columns with empty captions that hold the "…" cells. A column added or moved in one place has to
// be added or moved in the other.
const QStringList &Tvoucher_grid_form::layoutFields()
{
    // The matrix table's columns, one per grid column, as the layout file names them.
    static const QStringList f{QStringLiteral("VoucherProduct_category_id"),    QStringLiteral("VoucherProduct_manufacturertype_id"),
                               QStringLiteral("VoucherProduct_manufacturertype_title"), QStringLiteral("VoucherProduct_sphere"),
                               QStringLiteral("VoucherProduct_cylinder"),       QStringLiteral("VoucherProduct_axis"),
                               QStringLiteral("VoucherProduct_add"),            QStringLiteral("VoucherProduct_color_id"),
                               QStringLiteral("VoucherProduct_color_title"),    QStringLiteral("VoucherProduct_kabylothta"),
                               QStringLiteral("VoucherProduct_KabylothtaText"), QStringLiteral("VoucherProduct_RL"),
                               QStringLiteral("VoucherProduct_diammetros"),     QStringLiteral("VoucherProduct_Quantity"),
                               QStringLiteral("VoucherProduct_productpriceLianikhs"), QStringLiteral("VoucherProduct_productpriceXodrikhs")};
    return f;
}

// The layout file is chosen by user name, so without a session nothing is stored or restored.
// prepare() passes mode 2 before the table is filled, insertClick() passes mode 1 before the
// dialog closes.
void Tvoucher_grid_form::storeRestoreLayout(int mode)
{
    if (m_session)
        StoreRestoreGridLayout(mode, tableLayoutFile(m_session->Username), vouchersProducts_Grid, layoutFields(), kLayoutSection);
}

// Shows a checkable list of the columns. A tick takes effect on the table at once, so there is no
// OK or Cancel to apply or undo it.
void Tvoucher_grid_form::showColumnChooser()
{
    QDialog chooser(this);
    chooser.setObjectName(QStringLiteral("ColumnChooser"));
    chooser.setWindowTitle(QStringLiteral("Διαμόρφωση Στηλών"));
    auto *l = new QVBoxLayout(&chooser);
    auto *list = new QListWidget(&chooser);
    list->setObjectName(QStringLiteral("Columns_list"));
    l->addWidget(list);
    for (int c = 0; c < ColumnCount; ++c) {
        const QTableWidgetItem *h = vouchersProducts_Grid->horizontalHeaderItem(c);
        // The two "…" columns have no caption, so they get the same sign here instead of a blank
        // line.
        auto *item = new QListWidgetItem(h && !h->text().isEmpty() ? h->text() : QStringLiteral("…"), list);
        // The handler takes the column from this value and not from the position in the list.
        item->setData(Qt::UserRole, c);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(vouchersProducts_Grid->isColumnHidden(c) ? Qt::Unchecked : Qt::Checked);
    }
    // Connected after the list is filled, because setCheckState in the loop would otherwise emit
    // itemChanged and run the handler for entries still being built.
    connect(list, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *item) { vouchersProducts_Grid->setColumnHidden(item->data(Qt::UserRole).toInt(), item->checkState() != Qt::Checked); });
    // When the hook is set it receives the dialog in place of exec(), so no modal loop is started.
    if (columnChooserShown)
        columnChooserShown(chooser);
    else
        chooser.exec();
}

// Takes the program's own database and session, if there are any. With either missing the table
// still works, but the pickers stay unset and insertClick() refuses.
Tvoucher_grid_form::Tvoucher_grid_form(QWidget *parent) : QDialog(parent)
{
    importui::mainDatabase(m_db, m_session);
    build();
}

Tvoucher_grid_form::Tvoucher_grid_form(Database &db, Session &session, QWidget *parent) : QDialog(parent), m_db(&db), m_session(&session)
{
    build();
}

void Tvoucher_grid_form::build()
{
    setObjectName(QStringLiteral("voucher_grid_form"));
    setProperty("formClass", QStringLiteral("Tvoucher_grid_form"));
    setWindowTitle(QStringLiteral(" Καρτέλα Επεξεργασίας Προϊόντων Παραστατικού"));
    auto *layout = new QVBoxLayout(this);
    auto *h1 = new QLabel(QStringLiteral("Αυτόματη δημιουργία με τεχνικά χαρακτηριστικά"), this);
    auto *h2 = new QLabel(QStringLiteral("και εισαγωγή στο παραστατικό."), this);
    QFont bold = h1->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    h1->setFont(bold);
    h2->setFont(bold);
    layout->addWidget(h1);
    layout->addWidget(h2);
    vouchersProducts_Grid = new QTableWidget(0, ColumnCount, this);
    vouchersProducts_Grid->setObjectName(QStringLiteral("vouchersProducts_Grid"));
    vouchersProducts_Grid->setHorizontalHeaderLabels({QStringLiteral("Κατηγορία"), QString(), QStringLiteral("Τύπος Κατασκευαστή"), QStringLiteral("SPH"),
                                                      QStringLiteral("CYL"), QStringLiteral("AXIS"), QStringLiteral("ADD"), QString(),
                                                      QStringLiteral("Χρώμα"), QStringLiteral("Καμπυλότητα"), QStringLiteral("Λεκτικό Καμπ."),
                                                      QStringLiteral("R - L"), QStringLiteral("Διάμμετρος"), QStringLiteral("Ποσότητα"),
                                                      QStringLiteral("Λιανικής"), QStringLiteral("Χονδρικής")});
    // Dragging a header changes only the visual order. The column constants are logical indexes,
    // so reading and writing cells is not affected.
    vouchersProducts_Grid->horizontalHeader()->setSectionsMovable(true);
    vouchersProducts_Grid->setColumnWidth(TypeButton, 28);
    vouchersProducts_Grid->setColumnWidth(ColourButton, 28);
    vouchersProducts_Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(vouchersProducts_Grid, 1);
    auto *buttons = new QHBoxLayout;
    new_btn = button(this, "new_btn", QStringLiteral("Νέα Εγγραφή [Ins]"));
    delete_btn = button(this, "delete_btn", QStringLiteral("Διαγραφή"));
    insert_btn = button(this, "insert_btn", QStringLiteral("Εισαγωγή [F8]"));
    close_btn = button(this, "close_btn", QStringLiteral("Κλείσιμο [Esc]"));
    buttons->addWidget(new_btn);
    buttons->addWidget(delete_btn);
    buttons->addStretch();
    buttons->addWidget(insert_btn);
    buttons->addWidget(close_btn);
    layout->addLayout(buttons);

    // Loads categories 1 and 2 of the session's company, the two values that
    // chooseManufacturerType and chooseColour accept.
    if (m_db && m_session) {
        QSqlQuery &q = m_db->exec(QStringLiteral("SELECT productcategory_id, productcategory_title FROM ProductsCategories"
                                                 " WHERE productcategory_id IN (1, 2) AND productCategory_Company_ID = :c ORDER BY productcategory_id"),
                                  {{QStringLiteral("c"), m_session->Company_ID}});
        while (q.next())
            m_categories << qMakePair(q.value(0).toLongLong(), q.value(1).toString());
        // The pickers are replaceable members returning the chosen id. The choose methods treat 0
        // or less, or an unset picker, as nothing chosen.
        pickManufacturerType = [this](int category) -> qint64 { return MainLookups(*m_db, *m_session).ManufacturersDialog(category); };
        pickColour = [this](int category) -> qint64 {
            MainLookups lookups(*m_db, *m_session);
            // chooseColour lets through just categories 1 and 2, so the second branch stands for
            // 2.
            return category == 1 ? lookups.FakoiColorsDialog() : lookups.FakoiEpafhsColorsDialog();
        };
    }

    connect(new_btn, &QPushButton::clicked, this, &Tvoucher_grid_form::appendRow);
    connect(delete_btn, &QPushButton::clicked, this, &Tvoucher_grid_form::deleteRow);
    connect(insert_btn, &QPushButton::clicked, this, &Tvoucher_grid_form::insertClick);
    // 2 is the result for leaving without inserting; insertClick() closes with 1.
    connect(close_btn, &QPushButton::clicked, this, [this] { done(2); });
    connect(vouchersProducts_Grid, &QTableWidget::cellChanged, this, &Tvoucher_grid_form::cellChanged);
    // The "…" cells are ordinary table items, so a click on one of those two columns is what makes
    // it act as a button.
    connect(vouchersProducts_Grid, &QTableWidget::cellClicked, this, [this](int r, int c) {
        if (c == TypeButton)
            chooseManufacturerType(r);
        else if (c == ColourButton)
            chooseColour(r);
    });
    connect(vouchersProducts_Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Διαμόρφωση"), this, &Tvoucher_grid_form::showColumnChooser);
        // A scroll area reports the menu position in viewport coordinates; mapping from the table
        // itself would shift the menu by the size of the headers.
        menu.exec(vouchersProducts_Grid->viewport()->mapToGlobal(pos));
    });
    resize(1200, 480);
}

void Tvoucher_grid_form::say(const QString &text) { ShowMessageBox(QString(), text, QString(), false, false, true, QStringLiteral("Attention")); }

// Starts a new session of the dialog: layout restored, OpticalMatrix cleared, old rows dropped and
// one default row ready for typing. ShowMyModal() does none of this, so skipping the call would
// show the rows left from the last time.
void Tvoucher_grid_form::prepare()
{
    storeRestoreLayout(2);
    if (m_db && m_session)
        docs::OpticalMatrix(*m_db, *m_session).clear();
    vouchersProducts_Grid->setRowCount(0);
    appendRow();
}

// Gives 1 after an insert and 2 when the close button or Esc ended the dialog.
int Tvoucher_grid_form::ShowMyModal() { return exec(); }

int Tvoucher_grid_form::rowCount() const { return vouchersProducts_Grid->rowCount(); }

// Adds a row at the end with an item or a combo box in its cells. setRow() and row() use the items
// without a null check, so a new column needs its default here too.
void Tvoucher_grid_form::appendRow()
{
    const int r = vouchersProducts_Grid->rowCount();
    // setItem emits cellChanged; the flag keeps the quantity rule away from a row that is still
    // half built.
    m_filling = true;
    vouchersProducts_Grid->insertRow(r);
    auto *category = new QComboBox(vouchersProducts_Grid);
    // The title is what the user sees, the id goes into the item data, where row() reads it.
    for (const auto &c : std::as_const(m_categories))
        category->addItem(c.second, c.first);
    // With no database, or no such categories for the company, the bare numbers still give a
    // usable choice.
    if (category->count() == 0) {
        category->addItem(QStringLiteral("1"), 1);
        category->addItem(QStringLiteral("2"), 2);
    }
    vouchersProducts_Grid->setCellWidget(r, Category, category);
    auto *typeItem = new QTableWidgetItem(QStringLiteral("…"));
    // Enabled but not editable: the cell takes clicks, and the user cannot type over the sign.
    typeItem->setFlags(Qt::ItemIsEnabled);
    vouchersProducts_Grid->setItem(r, TypeButton, typeItem);
    auto *colourItem = new QTableWidgetItem(QStringLiteral("…"));
    colourItem->setFlags(Qt::ItemIsEnabled);
    vouchersProducts_Grid->setItem(r, ColourButton, colourItem);
    // These titles are filled by the pickers and cannot be typed. The chosen id is kept in the
    // item's UserRole; until a choice is made it reads back as 0.
    for (int c : {TypeTitle, ColourTitle}) {
        auto *item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        vouchersProducts_Grid->setItem(r, c, item);
    }
    // Values that can be negative show their sign from the start, in the form setRow() writes.
    for (int c : {Sphere, Cylinder, Curve})
        vouchersProducts_Grid->setItem(r, c, new QTableWidgetItem(signedText(0)));
    for (int c : {Add, Diameter})
        vouchersProducts_Grid->setItem(r, c, new QTableWidgetItem(QStringLiteral("0.00")));
    for (int c : {Axis, Quantity})
        vouchersProducts_Grid->setItem(r, c, new QTableWidgetItem(QStringLiteral("0")));
    for (int c : {Retail, Wholesale})
        vouchersProducts_Grid->setItem(r, c, new QTableWidgetItem(QStringLiteral("0.00")));
    auto *curveText = new QComboBox(vouchersProducts_Grid);
    // The blank first entry is the default and stands for no text, as it does in the side list
    // below.
    curveText->addItems({QString(), QStringLiteral("flat"), QStringLiteral("steep"), QStringLiteral("sag1"), QStringLiteral("sag2")});
    vouchersProducts_Grid->setCellWidget(r, CurveText, curveText);
    auto *side = new QComboBox(vouchersProducts_Grid);
    side->addItems({QString(), QStringLiteral("R"), QStringLiteral("L")});
    vouchersProducts_Grid->setCellWidget(r, Side, side);
    m_filling = false;
    vouchersProducts_Grid->setCurrentCell(r, Category);
    category->setFocus();
}

// currentRow() is -1 when no cell is current. Removing the last row is allowed; insertClick() then
// reports that there is nothing to insert.
void Tvoucher_grid_form::deleteRow()
{
    const int r = vouchersProducts_Grid->currentRow();
    if (r >= 0)
        vouchersProducts_Grid->removeRow(r);
}

// Writes a MatrixRow into row `r`, which must already exist through appendRow(). The other cells
// are filled with m_filling on; the quantity goes last with it off, so a value set by code is
// checked like a typed one.
void Tvoucher_grid_form::setRow(int r, const docs::MatrixRow &v)
{
    m_filling = true;
    // findData gives -1 for a category that is not in the list; qMax turns that into 0, the first
    // entry.
    if (auto *c = qobject_cast<QComboBox *>(vouchersProducts_Grid->cellWidget(r, Category)))
        c->setCurrentIndex(qMax(0, c->findData(v.category)));
    vouchersProducts_Grid->item(r, TypeTitle)->setData(Qt::UserRole, v.manufacturerType);
    vouchersProducts_Grid->item(r, TypeTitle)->setText(v.manufacturerTypeTitle);
    vouchersProducts_Grid->item(r, ColourTitle)->setData(Qt::UserRole, v.colour);
    vouchersProducts_Grid->item(r, ColourTitle)->setText(v.colourTitle);
    vouchersProducts_Grid->item(r, Sphere)->setText(signedText(v.sphere));
    vouchersProducts_Grid->item(r, Cylinder)->setText(signedText(v.cylinder));
    vouchersProducts_Grid->item(r, Axis)->setText(QString::number(v.axis, 'f', 0));
    vouchersProducts_Grid->item(r, Add)->setText(QString::number(v.add, 'f', 2));
    vouchersProducts_Grid->item(r, Curve)->setText(signedText(v.curve));
    vouchersProducts_Grid->item(r, Diameter)->setText(QString::number(v.diameter, 'f', 2));
    vouchersProducts_Grid->item(r, Retail)->setText(v.retail.round(2).toString());
    vouchersProducts_Grid->item(r, Wholesale)->setText(v.wholesale.round(2).toString());
    // The combo boxes are not editable, so a text outside their entries leaves the current choice
    // unchanged.
    if (auto *c = qobject_cast<QComboBox *>(vouchersProducts_Grid->cellWidget(r, CurveText)))
        c->setCurrentText(v.curveText);
    if (auto *c = qobject_cast<QComboBox *>(vouchersProducts_Grid->cellWidget(r, Side)))
        c->setCurrentText(v.side);
    m_filling = false;
    vouchersProducts_Grid->item(r, Quantity)->setText(QString::number(v.quantity)); // through the quantity rule
}

// Reads the widgets back into a MatrixRow. The ids come from UserRole, not from the visible
// titles, and the quantity is cut to a whole number: "2,7" is read as 2.
docs::MatrixRow Tvoucher_grid_form::row(int r) const
{
    docs::MatrixRow v;
    if (auto *c = qobject_cast<QComboBox *>(vouchersProducts_Grid->cellWidget(r, Category)))
        v.category = c->currentData().toInt();
    v.manufacturerType = vouchersProducts_Grid->item(r, TypeTitle)->data(Qt::UserRole).toLongLong();
    v.manufacturerTypeTitle = vouchersProducts_Grid->item(r, TypeTitle)->text();
    v.colour = vouchersProducts_Grid->item(r, ColourTitle)->data(Qt::UserRole).toInt();
    v.colourTitle = vouchersProducts_Grid->item(r, ColourTitle)->text();
    v.sphere = number(vouchersProducts_Grid->item(r, Sphere));
    v.cylinder = number(vouchersProducts_Grid->item(r, Cylinder));
    v.axis = number(vouchersProducts_Grid->item(r, Axis));
    v.add = number(vouchersProducts_Grid->item(r, Add));
    v.curve = number(vouchersProducts_Grid->item(r, Curve));
    v.diameter = number(vouchersProducts_Grid->item(r, Diameter));
    v.quantity = int(number(vouchersProducts_Grid->item(r, Quantity)));
    v.retail = Money::fromDouble(number(vouchersProducts_Grid->item(r, Retail)));
    v.wholesale = Money::fromDouble(number(vouchersProducts_Grid->item(r, Wholesale)));
    if (auto *c = qobject_cast<QComboBox *>(vouchersProducts_Grid->cellWidget(r, CurveText)))
        v.curveText = c->currentText();
    if (auto *c = qobject_cast<QComboBox *>(vouchersProducts_Grid->cellWidget(r, Side)))
        v.side = c->currentText();
    return v;
}

// Applies the quantity rule to a cell the user has edited. Other columns pass unchecked, and an
// accepted quantity keeps the text as typed.
void Tvoucher_grid_form::cellChanged(int r, int c)
{
    if (m_filling || c != Quantity)
        return;
    bool refused = false;
    const int q = docs::OpticalMatrix::checkedQuantity(int(number(vouchersProducts_Grid->item(r, c))), &refused);
    if (refused) {
        // Writing the corrected value emits cellChanged again; the flag stops the method from
        // entering itself. The cell is corrected before the message, so the user sees the new
        // value behind it.
        m_filling = true;
        vouchersProducts_Grid->item(r, c)->setText(QString::number(q));
        m_filling = false;
        say(docs::OpticalMatrix::negativeQuantityText());
    }
}

// Asks for a type that fits the row's category, so the category has to be chosen first. Each
// refusal shows its own message and leaves the cell as it was.
void Tvoucher_grid_form::chooseManufacturerType(int r)
{
    const int category = row(r).category;
    if (category != 1 && category != 2) {
        say(QStringLiteral("Δεν έχετε διαλέξει Κατηγορία Προϊόντος"));
        return;
    }
    const qint64 id = pickManufacturerType ? pickManufacturerType(category) : 0;
    if (id <= 0) {
        say(QStringLiteral("Δεν έχετε διαλέξει Τύπο Κατασκευαστή"));
        return;
    }
    QString title;
    if (m_db)
        title = m_db->scalar(QStringLiteral("SELECT ManufacturerType_Title FROM ProductsManufacturersTypes WHERE ManufacturerType_id = :id"),
                             {{QStringLiteral("id"), id}})
                    .toString();
    // Id and title are set together: row() returns both, and the visible title alone would not say
    // which type was picked. Without a database the title is empty but the id is still kept.
    vouchersProducts_Grid->item(r, TypeTitle)->setData(Qt::UserRole, id);
    vouchersProducts_Grid->item(r, TypeTitle)->setText(title);
}

// Works like the type choice, but the category decides twice: which dialog the picker opens and
// which colour table supplies the title. The two must agree, as the same id can mean different
// colours in the two tables.
void Tvoucher_grid_form::chooseColour(int r)
{
    const int category = row(r).category;
    if (category != 1 && category != 2) {
        say(QStringLiteral("Δεν έχετε διαλέξει Κατηγορία Προϊόντος"));
        return;
    }
    const qint64 id = pickColour ? pickColour(category) : 0;
    if (id <= 0) {
        say(QStringLiteral("Δεν έχετε διαλέξει Χρώμα"));
        return;
    }
    QString title;
    if (m_db)
        title = m_db->scalar(category == 1 ? QStringLiteral("SELECT Fakoi_Color_Title FROM ProductsFakoi_Color WHERE Fakoi_Color_id = :id")
                                           : QStringLiteral("SELECT fakoiEpafhs_Color_title FROM ProductsFakoiEpafhs_Color WHERE fakoiEpafhs_Color_id = :id"),
                             {{QStringLiteral("id"), id}})
                    .toString();
    vouchersProducts_Grid->item(r, ColourTitle)->setData(Qt::UserRole, id);
    vouchersProducts_Grid->item(r, ColourTitle)->setText(title);
}

// Returns true only when the rows were handed over and the dialog was closed; without a database
// and session it returns false with no message.
bool Tvoucher_grid_form::insertClick()
{
    if (!m_db || !m_session)
        return false;
    // Done before the check for rows, so the column layout is kept even when there is nothing to
    // insert.
    storeRestoreLayout(1);
    if (rowCount() == 0) {
        say(docs::OpticalMatrix::noRowsText());
        return false;
    }
    QList<docs::MatrixRow> rows;
    for (int r = 0; r < rowCount(); ++r)
        rows << row(r);
    const int written = docs::OpticalMatrix(*m_db, *m_session).insert(rows);
    // Advances by the number insert() reports, not by the rows sent: from 12, with 3 reported, it
    // becomes 15.
    m_lastDetailRecord += written;
    done(1);
    return true;
}

// The keys click the buttons instead of calling the slots, so a disabled button also disables its
// key.
void Tvoucher_grid_form::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F8:
        insert_btn->click();
        return;
    // Handled before QDialog sees it: its own Esc handling would reject the dialog with result 0
    // instead of the 2 callers get from the close button.
    case Qt::Key_Escape:
        close_btn->click();
        return;
    case Qt::Key_Insert:
        new_btn->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace kovira

using namespace kovira;
KOVIRA_REGISTER_FORM(Tvoucher_grid_form);
