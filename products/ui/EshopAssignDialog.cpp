/*
 * Builds and runs one modal dialog whose widgets, list query and stored procedure are picked by
 * switching on its kind. The constructor lays out an empty form. The caller then hands over the
 * product ids (or the category for the specification kind), calls reopen to fill the list, and
 * calls ShowMyModal. The buttons lead to store and remove, which send the kept ids and the chosen
 * row's id to a procedure and close with 1 on success; a refused input or a database error leaves
 * the dialog open. The product ids and the tied product live in function-level statics, so they
 * outlast the dialog object and are shared by dialogs of the same kind.
 */
#include "products/ui/EshopAssignDialog.h"

#include "core/model/grid/GridModel.h"
#include "core/model/grid/IdLists.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/pick/ui/Lookups.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "database/IdListMatch.h"
#include "products/procedures/EshopAssignments.h"
#include "products/procedures/ProductProceduresDecl.h"
#include "core/ui/widgets/DateBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kovira {

namespace {

using Kind = EshopAssignDialog::Kind;

// Turns a UTF-8 literal picked at run time into a QString; QStringLiteral accepts nothing but a
// literal written in place.
QString s(const char *t) { return QString::fromUtf8(t); }

struct KindInfo {
    const char *name;
    const char *caption;
};

// The enum value is the index into the table, so the rows must stay in the order of Kind: Parent
// is 3 and takes the fourth row. A kind added in the middle of the enum needs its row at the same
// place.
const KindInfo &info(Kind k)
{
    static const KindInfo all[] = {
        {"ROvud_ProductsTypes_Select_form", " Επιλογή Τύπου Προϊόντων Ecom"},
        {"ROvud_ProductsAvailabilities_Select_form", " Επιλογή Διαθεσιμότητας Προϊόντων Ecom"},
        {"ROvud_ProductsManufacturers_Select_form", " Επιλογή Κατασκευαστών Προϊόντων Ecom"},
        {"ROvud_ProductsParent_Select_form", " Επιλογή Οδηγού ομάδας προϊόντων Ecom"},
        {"ROvud_Spec_Select_form", " Επιλογή Χαρακτηριστικού"},
    };
    return all[int(k)];
}

// What the dialogs keep between openings, as the callers expect: the ids per kind and the
// product tied to a type.
QString &keptIds(Kind k)
{
    // One slot per Kind, again indexed by the enum value; a sixth kind needs a larger array. The
    // reference returned is written through by Set_Products_ids.
    static QString ids[5];
    return ids[int(k)];
}
qint64 &keptTied()
{
    // A single slot suffices because the type dialog alone ties a product; 0 means none.
    static qint64 tied = 0;
    return tied;
}

// The starting values of the type dialog's two dates, wide enough to act as an open period when
// the user leaves them alone.
const QDate kFrom(2000, 1, 1);
const QDate kTo(2222, 1, 1);

// While a procedure runs the pointer shows the hourglass.
struct BusyCursor {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Leaving that to
    // the destructor restores the pointer also when the procedure throws, and before the catch
    // block opens its message box.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The database is held by reference and must outlive the dialog. The two handlers are public
// std::function members given defaults here, so a caller can replace them after construction;
// build comes last and calls neither, it just connects signals.
EshopAssignDialog::EshopAssignDialog(Kind kind, Database &db, Who who, QWidget *parent) : QDialog(parent), m_kind(kind), m_db(db), m_who(who)
{
    setObjectName(QString::fromLatin1(info(kind).name));
    setWindowTitle(QString::fromUtf8(info(kind).caption));
    messageBox = [](const QString &c, const QString &b, const QString &d, bool y, bool n, bool cont, const QString &icon) {
        return ShowMessageBox(c, b, d, y, n, cont, icon);
    };
    // Without a current session the search gives 0, which lookUpProduct takes as nothing picked.
    pickProduct = [this](const QString &text) -> qint64 {
        const Session *session = Session::current();
        if (!session)
            return 0;
        MainLookups lookups(m_db, *session);
        return lookups.ProductsDialog(text);
    };
    build();
}

// The grid is a child widget, deleted by the base class after m_model has already been destroyed.
// Detaching the model first keeps the grid from holding a pointer to a freed object in between.
EshopAssignDialog::~EshopAssignDialog()
{
    if (m_grid)
        m_grid->setModel(nullptr);
}

// Searches by object name among the descendants and gives null when none matches, so the names set
// in build are part of what callers depend on.
QWidget *EshopAssignDialog::control(const QString &name) const { return findChild<QWidget *>(name); }

void EshopAssignDialog::build()
{
    auto *root = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    root->addLayout(form);
    // Exactly one of m_grid and m_choice is created, and the other stays null. chosenId and choose
    // tell the two layouts apart by that pointer, and the date and panel members exist for the
    // type kind alone.
    const bool grid = m_kind == Kind::Availability || m_kind == Kind::Manufacturer;
    if (grid) {
        m_grid = new DataGrid(this);
        m_grid->setObjectName(QStringLiteral("Grid"));
        root->addWidget(m_grid, 1);
        setFixedSize(760, 420);
    } else {
        m_choice = new QComboBox(this);
        m_choice->setMinimumWidth(280);
        const char *name = m_kind == Kind::Type ? "tpID" : m_kind == Kind::Parent ? "product_id" : "sp_ID";
        const char *label = m_kind == Kind::Type ? "Επιλογή τύπου :" : m_kind == Kind::Parent ? "Επιλογή Οδηγού :" : "Επιλογή χαρακτηριστικού :";
        m_choice->setObjectName(QString::fromLatin1(name));
        form->addRow(s(label), m_choice);
    }
    if (m_kind == Kind::Type) {
        m_date1 = new DateBox(kFrom, this);
        m_date2 = new DateBox(kTo, this);
        m_date1->setObjectName(QStringLiteral("Date1"));
        m_date2->setObjectName(QStringLiteral("Date2"));
        for (QDateEdit *d : {m_date1, m_date2}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            d->setMinimumDate(QDate(1900, 1, 1));
            d->setMaximumDate(QDate(9999, 12, 31));
        }
        // The pair stays ordered: moving one end past the other moves the other.
        connect(m_date1, &QDateEdit::dateChanged, this, [this](const QDate &d) {
            // The comparison is strict, which ends the exchange between the two handlers. With
            // 01/05 to 10/05, moving the start to 20/05 sets the end to 20/05; the end's handler
            // then finds the start not later than its own date and stops.
            if (m_date2->date() < d)
                m_date2->setDate(d);
        });
        connect(m_date2, &QDateEdit::dateChanged, this, [this](const QDate &d) {
            if (m_date1->date() > d)
                m_date1->setDate(d);
        });
        auto *dates = new QHBoxLayout;
        dates->addWidget(m_date1);
        dates->addWidget(new QLabel(QStringLiteral("έως"), this));
        dates->addWidget(m_date2);
        form->addRow(QStringLiteral("Ημερομηνίες :"), dates);
        m_panel = new QGroupBox(QStringLiteral(" Ο επιλεγμένος τύπος συνδέετε με προϊόν, επιλέξτε "), this);
        m_panel->setObjectName(QStringLiteral("MultipleProductsPanel"));
        auto *pl = new QFormLayout(m_panel);
        m_productTitle = new QLineEdit(m_panel);
        m_productTitle->setObjectName(QStringLiteral("product_title"));
        pl->addRow(QStringLiteral("Αναζήτηση :"), m_productTitle);
        root->addWidget(m_panel);
        m_panel->hide();
        connect(m_productTitle, &QLineEdit::returnPressed, this, &EshopAssignDialog::lookUpProduct);
        // textEdited fires for the user's typing and not for setText or clear, so filling in the
        // title of a found product does not pass through here.
        connect(m_productTitle, &QLineEdit::textEdited, this, [](const QString &t) {
            if (t.trimmed().isEmpty())
                keptTied() = 0;
        });
        // This signal also fires when code changes the index, which is why reopen blocks it while
        // it fills the list.
        connect(m_choice, &QComboBox::currentIndexChanged, this, &EshopAssignDialog::typeChosen);
    }
    if (!grid)
        root->setSizeConstraint(QLayout::SetFixedSize); // grows and shrinks with the panel
    auto *buttons = new QHBoxLayout;
    root->addLayout(buttons);
    m_store = new QPushButton(grid ? QStringLiteral("Εισαγωγή [F8]") : QStringLiteral("Εισαγωγή"), this);
    m_store->setObjectName(QStringLiteral("store"));
    buttons->addWidget(m_store);
    connect(m_store, &QPushButton::clicked, this, [this] { store(); });
    // The shortcut calls store directly instead of clicking the button, so it has to test the
    // enabled state itself to respect the focused-row rule below.
    if (grid)
        new QShortcut(QKeySequence(Qt::Key_F8), this, [this] {
            if (m_store->isEnabled())
                store();
        });
    // The specification kind just picks a value and has nothing to remove; m_delete stays null
    // there.
    if (m_kind != Kind::Spec) {
        m_delete = new QPushButton(QStringLiteral("Διαγραφή"), this);
        m_delete->setObjectName(QStringLiteral("delete_btn"));
        buttons->addWidget(m_delete);
        connect(m_delete, &QPushButton::clicked, this, [this] { remove(); });
    }
    buttons->addStretch();
    auto *close = new QPushButton(QStringLiteral("Κλείσιμο [Esc]"), this);
    close->setObjectName(QStringLiteral("close_btn"));
    buttons->addWidget(close);
    connect(close, &QPushButton::clicked, this, [this] { done(2); });
    if (grid) {
        // A row must be focused: sending none would clear every product's value unasked.
        m_store->setEnabled(false);
        connect(m_grid, &DataGrid::focusedRowChanged, this, [this](int row) { m_store->setEnabled(row >= 0); });
    }
}

// Writes the slot shared by the kind, not a member. A dialog opened without this call works on the
// ids left by the previous one of its kind.
void EshopAssignDialog::Set_Products_ids(const QString &xml) { keptIds(m_kind) = xml; }
QString EshopAssignDialog::Get_Products_ids() const { return keptIds(m_kind); }
void EshopAssignDialog::Set_ctID(const QString &ctId) { m_ctId = ctId; }
QString EshopAssignDialog::Get_ctID() const { return m_ctId; }
int EshopAssignDialog::listedCount() const { return m_listed; }
qint64 EshopAssignDialog::tiedProduct() const { return keptTied(); }

// Returns 0 when nothing is chosen, so callers treat ids of 0 or less as no choice. In the grid
// kinds the id is read from the focused row, under the key column of the kind.
qint64 EshopAssignDialog::chosenId() const
{
    if (m_grid) {
        const QVariant v = m_grid->focusedRow() >= 0 ? m_grid->focusedValue(m_kind == Kind::Availability ? QStringLiteral("avID") : QStringLiteral("mnfID"))
                                                     : QVariant();
        return v.toLongLong();
    }
    return m_choice && m_choice->currentIndex() >= 0 ? m_choice->currentData().toLongLong() : 0;
}

// In the combo an unknown id gives index -1 and clears the choice; in the grid it leaves the focus
// where it was. For the type kind a changed index also runs typeChosen, which drops the tied
// product. The grid loop does nothing before reopen has created a model.
void EshopAssignDialog::choose(qint64 id)
{
    if (m_choice) {
        m_choice->setCurrentIndex(m_choice->findData(id));
        return;
    }
    const QString key = m_kind == Kind::Availability ? QStringLiteral("avID") : QStringLiteral("mnfID");
    for (int r = 0; m_model && r < m_model->rowCount(); ++r)
        if (m_model->value(r, m_model->columnIndex(key)).toLongLong() == id)
            m_grid->setFocusedRow(r);
}

// Needed before the first showing, since the constructor leaves the list empty. It can be called
// again: each kind clears or replaces its old entries first.
void EshopAssignDialog::reopen(const QString &idList)
{
    const Binds company{{QStringLiteral("c"), m_who.companyId}};
    switch (m_kind) {
    case Kind::Type: {
        // A combo makes its first added item current and signals it, so typeChosen would run in
        // the middle of the fill. The signals are blocked and typeChosen is called once at the end
        // with no selection, which hides the panel and forgets the tied product.
        m_choice->blockSignals(true);
        m_choice->clear();
        // The label is the code, or the title where the code is NULL, and the sort is by that
        // label. A NULL multiple-products flag counts as 0.
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT tpID, COALESCE(tpCode, tpTitle), COALESCE(tpMultipleProducts, 0) FROM ProductsTypes_Ecom ORDER BY 2"));
        while (q.next()) {
            m_choice->addItem(q.value(1).toString(), q.value(0));
            // The second role holds whether the type must be tied to a product; typeChosen reads
            // it to show the panel.
            m_choice->setItemData(m_choice->count() - 1, q.value(2).toInt() == 1, Qt::UserRole + 1);
        }
        q.finish();
        m_choice->setCurrentIndex(-1);
        m_choice->blockSignals(false);
        typeChosen();
        break;
    }
    case Kind::Availability:
    case Kind::Manufacturer: {
        const bool av = m_kind == Kind::Availability;
        QList<GridColumn> cols;
        if (av)
            cols = {GridColumn(QStringLiteral("avID"), QStringLiteral("ΑΑ"), ColumnType::Integer),
                    GridColumn(QStringLiteral("Products"), QStringLiteral("Προϊόντα"), ColumnType::Integer),
                    GridColumn(QStringLiteral("avCode"), QStringLiteral("Κωδικός")), GridColumn(QStringLiteral("avTitle"), QStringLiteral("Τίτλος")),
                    GridColumn(QStringLiteral("avB2E"), QStringLiteral("B2E"), ColumnType::Bool),
                    GridColumn(QStringLiteral("avB2B"), QStringLiteral("B2B"), ColumnType::Bool),
                    GridColumn(QStringLiteral("avForBuy"), QStringLiteral("Για αγορές"), ColumnType::Bool),
                    GridColumn(QStringLiteral("avSmallDescription"), QStringLiteral("Μικρή Περιγραφή")),
                    GridColumn(QStringLiteral("avLargeDescription"), QStringLiteral("Μεγάλη Περιγραφή"))};
        else
            cols = {GridColumn(QStringLiteral("mnfID"), QStringLiteral("ΑΑ"), ColumnType::Integer),
                    GridColumn(QStringLiteral("Products"), QStringLiteral("Προϊόντα"), ColumnType::Integer),
                    GridColumn(QStringLiteral("mnfCode"), QStringLiteral("Κωδικός")), GridColumn(QStringLiteral("mnfB2E"), QStringLiteral("eshop"), ColumnType::Bool),
                    GridColumn(QStringLiteral("mnfB2B"), QStringLiteral("B2B"), ColumnType::Bool)};
        // The grid serves for choosing a row, not for editing the values.
        for (GridColumn &c : cols)
            c.readOnly = true;
        auto model = std::make_unique<GridTableModel>(cols);
        // The number of the company's products having each value, a missing one as 0.
        const QString sql = av ? QStringLiteral("SELECT a.*, (SELECT COUNT(*) FROM Products p WHERE p.product_company_id = :c"
                                                " AND COALESCE(p.product_avID, 0) = a.avID) AS Products FROM ProductsAvailabilities_Ecom a ORDER BY a.avSort, a.avID")
                               : QStringLiteral("SELECT m.*, (SELECT COUNT(*) FROM Products p WHERE p.product_company_id = :c"
                                                " AND COALESCE(p.product_mnfID, 0) = m.mnfID) AS Products FROM ProductsManufacturers_ecom m ORDER BY m.mnfSort, m.mnfID");
        QSqlQuery &q = m_db.exec(sql, company);
        model->load(q);
        q.finish();
        // The order matters: the grid gets the new model first, and the assignment to m_model then
        // frees the old one. Reversed, the grid would still point at the freed model.
        m_grid->setModel(model.get());
        m_model = std::move(model);
        // The button is set from the grid's state after the load, without counting on a focus
        // signal from the model change.
        m_store->setEnabled(m_grid->focusedRow() >= 0);
        break;
    }
    case Kind::Parent: {
        m_choice->clear();
        // Reset before the early exit, so an empty id list leaves no leader to choose and a count
        // of 0 instead of the previous listing's.
        m_listed = 0;
        const QString ids = commaListFromParenthesised(idList);
        if (ids.isEmpty())
            break;
        Binds binds{{QStringLiteral("c"), m_who.companyId}, {QStringLiteral("ids"), ids}};
        // Ids that belong to another company drop out here. The largest free quantity comes first
        // and the code breaks ties: A with 3, C with 12 and B with 12 list as B, C, A, and B is
        // preselected.
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT product_id, product_code, product_title, product_freeQuantity FROM Products"
                                                " WHERE product_company_id = :c AND ")
                                     + inIdList(m_db.dialect(), QStringLiteral("product_id"), QStringLiteral(":ids"))
                                     + QStringLiteral(" ORDER BY product_freeQuantity DESC, product_code"),
                                 binds);
        while (q.next()) {
            m_choice->addItem(q.value(1).toString(), q.value(0));
            m_choice->setItemData(m_choice->count() - 1, q.value(2).toString() + QStringLiteral(" · ") + q.value(3).toString(), Qt::ToolTipRole);
        }
        q.finish();
        // Counts the products found, not the ids passed in. store and remove compare it with the
        // number of products the procedure reports as changed.
        m_listed = m_choice->count();
        m_choice->setCurrentIndex(m_listed > 0 ? 0 : -1);
        break;
    }
    case Kind::Spec: {
        m_choice->clear();
        bool isId = false;
        // A text that is not a number, or the default "-1", leaves the list empty.
        const qint64 category = m_ctId.toLongLong(&isId);
        if (!isId || category <= 0)
            break;
        // The category's path, then the custom specifications of every category on it.
        const QVariant path = m_db.scalar(QStringLiteral("SELECT ctTreeIDs FROM ECOM_Categories WHERE \"ctID\" = :ct"), {{QStringLiteral("ct"), category}});
        QStringList onPath;
        // Parts that are not positive numbers are skipped and the others rewritten without blanks,
        // so "1, 7,x,12" becomes 1, 7, 12.
        for (const QString &part : path.toString().split(u',', Qt::SkipEmptyParts))
            if (bool ok = false; part.trimmed().toLongLong(&ok) > 0 && ok)
                onPath << QString::number(part.trimmed().toLongLong());
        // Covers a path that is empty or does not name the category itself: path "1,7" with
        // category 12 gives 1, 7, 12. The id list is therefore never empty when it reaches the
        // query.
        if (!onPath.contains(QString::number(category)))
            onPath << QString::number(category);
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT spID, spCode FROM ECOM_Specs WHERE spCustom = 1 AND ")
                                     + inIdList(m_db.dialect(), QStringLiteral("sp_ctID"), QStringLiteral(":ids"))
                                     + QStringLiteral(" ORDER BY spSort, spCode"),
                                 {{QStringLiteral("ids"), onPath.join(u',')}});
        while (q.next())
            m_choice->addItem(q.value(1).toString(), q.value(0));
        q.finish();
        // Adding items selected the first one; undoing that makes the user pick a specification
        // deliberately.
        m_choice->setCurrentIndex(-1);
        break;
    }
    }
}

void EshopAssignDialog::typeChosen()
{
    // Choosing a type forgets the product chosen for the previous one.
    keptTied() = 0;
    m_productTitle->clear();
    const bool multiple = m_choice->currentIndex() >= 0 && m_choice->currentData(Qt::UserRole + 1).toBool();
    // isVisibleTo tells whether the panel would show once the dialog does. isVisible is false for
    // as long as the dialog is hidden, which would mislead this test when reopen runs before
    // ShowMyModal.
    if (multiple == m_panel->isVisibleTo(this))
        return;
    m_panel->setVisible(multiple);
    adjustSize();
}

// Runs on Enter in the search box. The tied product changes when the text is blank or when a
// picked product has been read back; a cancelled search, an empty result or a database error keeps
// the earlier one.
void EshopAssignDialog::lookUpProduct()
{
    QString text = m_productTitle->text();
    if (text.trimmed().isEmpty()) {
        keptTied() = 0;
        return;
    }
    // With the option on, "12.5" is searched as "12,5".
    if (m_who.dot2Comma)
        text.replace(u'.', u',');
    const qint64 picked = pickProduct ? pickProduct(text) : 0;
    if (picked <= 0)
        return;
    try {
        // Reads the picked product by id, with no search text, to show its title in place of what
        // was typed.
        const ProcResult r = proc::SelectProduct(m_db, {.Company_id = m_who.companyId, .User_ID = m_who.userId, .Product_ID = picked,
                                                        .Product_SearchString = QString(), .Search_Type = 0});
        if (r.resultSets.isEmpty() || r.resultSet(0).rowCount() == 0)
            return;
        m_productTitle->setText(r.resultSet(0).value(0, QStringLiteral("product_title")).toString());
        keptTied() = picked;
    } catch (const DbError &e) {
        say(e.message(), QStringLiteral("Error"));
    }
}

void EshopAssignDialog::say(const QString &text, const QString &icon) { messageBox(windowTitle(), text, QString(), false, false, true, icon); }

int EshopAssignDialog::ShowMyModal()
{
    // Looked up before exec, while the caller's window is still the active one, so the dialog
    // opens centred over it. With no active window the position is left alone.
    if (QWidget *main = QApplication::activeWindow(); main && main != this)
        move(main->frameGeometry().center() - rect().center());
    ApplyUserRights(this);
    const int r = exec();
    // Esc and the window's close button end a QDialog with 0, which is folded into 2 so that
    // callers see just two results.
    return r == 1 ? 1 : 2;
}

// Gives true only together with closing on result 1. A missing choice in the kinds that assign, or
// a database error, returns false with the dialog still open.
bool EshopAssignDialog::store()
{
    const QString ids = keptIds(m_kind);
    bool ok = false;
    switch (m_kind) {
    case Kind::Type: {
        if (m_choice->currentIndex() < 0) {
            say(QStringLiteral("Δεν έχετε επιλέξει τύπο, βάση του οποίου θα ενεργοποιηθούν τα προϊόντα."));
            return false;
        }
        // A shown panel means the chosen type works with a tied product, so one is demanded before
        // the procedure runs.
        if (m_panel->isVisibleTo(this) && keptTied() <= 0) {
            say(QStringLiteral("Δεν έχετε επιλέξει προϊόν."));
            return false;
        }
        const qint64 tied = keptTied();
        try {
            BusyCursor busy;
            // Type is 2 with a tied product and 1 without; remove sends the same numbers negated.
            // Both dates go as the start of their day, so an end of 31/12/2030 is sent as 00:00 on
            // that day.
            proc::UpdateProductsTypesConnect(m_db, {.User_ID = m_who.userId, .Products_Ids = ids, .ForMultipleProduct_id = tied,
                                                    .tpID = m_choice->currentData().toLongLong(), .StartDate = QVariant(m_date1->date().startOfDay()),
                                                    .EndDate = QVariant(m_date2->date().startOfDay()), .Type = tied > 0 ? 2 : 1});
            ok = true;
        } catch (const DbError &e) {
            say(e.message(), QStringLiteral("Error"));
            return false;
        }
        say(QStringLiteral("Η εισαγωγή ολοκληρώθηκε επιτυχώς."));
        break;
    }
    case Kind::Availability:
    case Kind::Manufacturer: {
        // Repeats the button's rule for direct calls: without a row chosenId gives 0, the value
        // remove sends to clear the attribute.
        if (m_grid->focusedRow() < 0)
            return false;
        try {
            BusyCursor busy;
            if (m_kind == Kind::Availability)
                proc::UpdateProductsSetProduct_avID(m_db, {.User_ID = m_who.userId, .Products_Ids = ids, .avID = chosenId()});
            else
                proc::UpdateProductsSetProduct_mnfID(m_db, {.User_ID = m_who.userId, .Products_Ids = ids, .mnfID = chosenId()});
            ok = true;
        } catch (const DbError &e) {
            say(e.message(), QStringLiteral("Error"));
            return false;
        }
        break;
    }
    case Kind::Parent: {
        if (chosenId() <= 0) {
            say(QStringLiteral("Δεν έχετε επιλέξει οδηγό, βάση του οποίου θα ενεργοποιηθούν τα προϊόντα."));
            return false;
        }
        int changed = 0;
        try {
            BusyCursor busy;
            changed = proc::UpdateProductsParent(m_db, {.User_ID = m_who.userId, .Products_Ids = ids, .Parent_ecom = chosenId(), .Type = 1}).returnValue;
            ok = true;
        } catch (const DbError &e) {
            say(e.message(), QStringLiteral("Error"));
            return false;
        }
        // With 3 products listed and 5 reported changed, the user first reads why there are more,
        // then the usual success message.
        if (changed > m_listed)
            say(QStringLiteral("Ενημερώθηκαν περισσότερα προϊόντα από τα επιλεγμένα,\nλόγω ύπαρξης πολλαπλών παιδιών.\nΗ διαδικασία ολοκληρώθηκε επιτυχώς !"));
        say(QStringLiteral("Η εισαγωγή ολοκληρώθηκε επιτυχώς."));
        break;
    }
    case Kind::Spec:
        // No procedure runs for this kind; the caller reads the pick from chosenId after the
        // dialog closes. Without a pick the dialog still closes, with 2.
        done(chosenId() > 0 ? 1 : 2);
        return chosenId() > 0;
    }
    if (ok)
        done(1);
    return ok;
}

// One try block surrounds the kinds, so a DbError from any of the procedures shows its message and
// leaves the dialog open. The kinds that return early skip the closing done(1) as well.
bool EshopAssignDialog::remove()
{
    const QString ids = keptIds(m_kind);
    try {
        switch (m_kind) {
        case Kind::Type: {
            if (m_choice->currentIndex() < 0) {
                say(QStringLiteral("Δεν έχετε επιλέξει τύπο, βάση του οποίου θα απενεργοποιηθούν τα προϊόντα."));
                return false;
            }
            if (m_panel->isVisibleTo(this) && keptTied() <= 0) {
                say(QStringLiteral("Δεν έχετε επιλέξει προϊόν."));
                return false;
            }
            const qint64 tied = keptTied();
            BusyCursor busy;
            proc::UpdateProductsTypesConnect(m_db, {.User_ID = m_who.userId, .Products_Ids = ids, .ForMultipleProduct_id = tied,
                                                    .tpID = m_choice->currentData().toLongLong(), .StartDate = QVariant(m_date1->date().startOfDay()),
                                                    .EndDate = QVariant(m_date2->date().startOfDay()), .Type = tied > 0 ? -2 : -1});
            say(QStringLiteral("Η διαγραφή ολοκληρώθηκε επιτυχώς."));
            break;
        }
        case Kind::Availability: {
            BusyCursor busy;
            // Writes 0 for the selected products whatever row is focused, which is why the delete
            // button needs no focused row.
            proc::UpdateProductsSetProduct_avID(m_db, {.User_ID = m_who.userId, .Products_Ids = ids, .avID = 0});
            break;
        }
        case Kind::Manufacturer: {
            BusyCursor busy;
            proc::UpdateProductsSetProduct_mnfID(m_db, {.User_ID = m_who.userId, .Products_Ids = ids, .mnfID = 0});
            break;
        }
        case Kind::Parent: {
            // The one removal that asks first; an answer other than yes changes nothing and keeps
            // the dialog open.
            if (messageBox(QStringLiteral(" Διαγραφή ομάδας"), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"),
                           QStringLiteral("Τα επιλεγμένα προϊόντα δεν θα έχουν οδηγό."), true, true, false, QStringLiteral("Attention"))
                != mrYes)
                return false;
            int changed = 0;
            {
                // The inner block ends the hourglass before the messages below appear.
                BusyCursor busy;
                changed = proc::UpdateProductsParent(m_db, {.User_ID = m_who.userId, .Products_Ids = ids, .Parent_ecom = chosenId(), .Type = -1})
                              .returnValue;
            }
            if (changed > m_listed)
                say(QStringLiteral("Ενημερώθηκαν περισσότερα προϊόντα από τα επιλεγμένα,\nλόγω ύπαρξης πολλαπλών παιδιών.\nΗ διαδικασία ολοκληρώθηκε επιτυχώς !"));
            say(QStringLiteral("Η διαγραφή ολοκληρώθηκε επιτυχώς."));
            break;
        }
        // There is no delete button for this kind, so only a direct call gets here, and it does
        // nothing.
        case Kind::Spec:
            return false;
        }
    } catch (const DbError &e) {
        say(e.message(), QStringLiteral("Error"));
        return false;
    }
    done(1);
    return true;
}

} // namespace kovira
