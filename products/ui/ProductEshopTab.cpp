/*
 * Runs the web-shop page of the product card: three lists of type links, a grid of specifications,
 * and buttons that open other forms or web pages or write to the database. showProduct sets the
 * current product and category and reloads the lists; the database writes and the opening of forms
 * stop early unless m_product is above 0. Index 0, 1 or 2 stands for plain types, linked products
 * or linked categories in each array of grids, models, type boxes and SQL conditions, so these
 * must keep one order. Adding or deleting a link ends in reloadLinks, which rereads the rows from
 * the database.
 */
#include "products/ui/ProductEshopTab.h"

#include "core/model/grid/GridModel.h"
#include "core/model/grid/IdLists.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"
#include "database/DbError.h"
#include "database/IdListMatch.h"
#include "database/Procedure.h"
#include "products/model/EshopCardLinks.h"
#include "services/model/web/UrlOpener.h"
#include "core/ui/widgets/DateBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kovira {

using namespace products;

namespace {

// Keys of the form registry. showProduct asks for each of them and disables the matching controls
// when the form is not registered.
const QString kMagentoTables = QStringLiteral("TMageDetailTables_form");
const QString kSpecsForm = QStringLiteral("Rovud_ProductsSpecs_form");
const QString kCategoryPicker = QStringLiteral("ROvud_ProductsCategories_Select_form");

// The link rows of each list: plain types, linked products, linked categories.
const char *const kLinkCondition[3] = {" AND COALESCE(prtp_conn_prID, 0) = 0 AND COALESCE(prtp_conn_ctID, 0) = 0",
                                       " AND COALESCE(prtp_conn_prID, 0) <> 0", " AND COALESCE(prtp_conn_ctID, 0) <> 0"};

} // namespace

// Installs the default helper functions, builds the widgets and ends with an empty product.
// pickProduct gets no default here, and pickLinkProduct does nothing until it is set.
ProductEshopTab::ProductEshopTab(Database &db, qint64 companyId, QWidget *parent) : QWidget(parent), m_db(db), m_company(companyId)
{
    setObjectName(QStringLiteral("EshopDetails"));
    // Without a DataModule the three values stay empty, and the callers build their addresses from
    // that.
    parameter = [](const QString &code) {
        Parameter p;
        if (DataModule *dm = DataModule::instance()) {
            const DataModule::ParameterValues v = dm->GetParameter(code);
            p = {v.value1.toString(), v.value2.toString(), v.value3.toString()};
        }
        return p;
    };
    pickCategory = [](qint64 product) -> std::optional<PickedCategory> {
        // The web-shop category picker returns its choice only (type 1).
        std::unique_ptr<QWidget> picker(FormRegistry::global().create(kCategoryPicker));
        if (!picker)
            return std::nullopt;
        // The product and the type have to be set before the modal call, which returns only when
        // the user has closed the picker.
        QMetaObject::invokeMethod(picker.get(), "Set_Products_ids", Q_ARG(QString, IdAsXml(QString::number(product))));
        QMetaObject::invokeMethod(picker.get(), "Set_Type", Q_ARG(int, 1));
        // Starts at 0 so that a form without a ShowMyModal method counts as cancelled; only 1
        // means that a category was chosen.
        int result = 0;
        QMetaObject::invokeMethod(picker.get(), "ShowMyModal", Q_RETURN_ARG(int, result));
        if (result != 1)
            return std::nullopt;
        // The choice is copied out while the picker still lives; the unique_ptr deletes the form
        // on leaving the function.
        PickedCategory c;
        QMetaObject::invokeMethod(picker.get(), "Get_CTID", Q_RETURN_ARG(int, c.id));
        QMetaObject::invokeMethod(picker.get(), "Get_ctcpTitle", Q_RETURN_ARG(QString, c.title));
        return c;
    };
    say = [](const QString &text) { ShowMessageBox(QStringLiteral(" Διαχείριση Ειδών"), text, QString(), false, false, true, QStringLiteral("Next")); };
    // Only an explicit yes gives true; another way of closing the box counts as a refusal.
    confirm = [](const QString &text) {
        return ShowMessageBox(QStringLiteral(" Διαχείριση Ειδών"), text, QString(), true, true, false, QStringLiteral("Attention")) == mrYes;
    };

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    // Appends each button to the row as it is made, so the order of the calls below is the order
    // on screen.
    auto button = [&](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    connect(button("eshop_product_text", QStringLiteral("Επεξεργασία περιγραφών")), &QPushButton::clicked, this, [this] { openTextsPage(); });
    m_magento = button("cxButton2", QStringLiteral("Πίνακες Magento"));
    connect(m_magento, &QPushButton::clicked, this, [this] {
        if (m_product <= 0)
            return;
        if (QWidget *w = FormRegistry::global().create(kMagentoTables)) {
            // The method is found by its name and argument types, so the id is passed as int to
            // match. Both values are set before the form is shown, so it appears with its product
            // already known.
            QMetaObject::invokeMethod(w, "Set_Product_id", Q_ARG(int, int(m_product)));
            QMetaObject::invokeMethod(w, "Set_Product_code", Q_ARG(QString, m_code));
            FormWindows::showInArea(w, this);
        }
    });
    QPushButton *touch = button("cxButton1", QStringLiteral("Ενημέρωση Προϊόντος"));
    connect(touch, &QPushButton::clicked, this, [this] {
        if (m_product <= 0)
            return;
        // MIN picks a single row: with stock rows 12, 15 and 20 only row 12 is stamped. The join
        // ties the product to the company; if the product is another company's or has no stock
        // row, the subquery gives NULL, the update touches nothing and no error is raised.
        try {
            // The product's first stock row, marked as changed.
            m_db.exec(QStringLiteral("UPDATE ProductsStorages SET prodStorage_dateofchange = ") + m_db.dialect().now()
                          + QStringLiteral(" WHERE prodStorage_id = (SELECT MIN(ps.prodStorage_id) FROM ProductsStorages ps JOIN Products p"
                                           " ON p.product_id = ps.prodStorage_product_id WHERE ps.prodStorage_product_id = :p AND p.product_company_id = :c)"),
                      {{QStringLiteral("p"), m_product}, {QStringLiteral("c"), m_company}});
            say(QStringLiteral("Η ενημέρωση ολοκληρώθηκε. [ProductsStorages]"));
        } catch (const DbError &e) {
            say(e.message());
        }
    });
    m_specsForm = button("ProductsSpecs", QStringLiteral("Επεξεργασία χαρακτηριστικών"));
    connect(m_specsForm, &QPushButton::clicked, this, [this] {
        if (m_product <= 0)
            return;
        if (QWidget *w = FormRegistry::global().create(kSpecsForm)) {
            QMetaObject::invokeMethod(w, "Set_product_id", Q_ARG(int, int(m_product)));
            FormWindows::showInArea(w, this);
        }
    });
    // The product to every Magento site whose details ask for it; called by name, the
    // mirror's procedures belong to the e-shop area.
    QPushButton *sync = button("Sync_btn", QStringLiteral("Συγχρονισμός"));
    connect(sync, &QPushButton::clicked, this, [this] {
        if (m_product <= 0)
            return;
        try {
            // The user id is 0 when nobody is logged in. The procedure's return value goes into
            // the message as it is, without being judged here.
            const ProcResult r = m_db.call(QStringLiteral("Mage_Sync_Product"),
                                           {{QStringLiteral("@User_id"), Session::current() ? Session::current()->User_ID : 0},
                                            {QStringLiteral("@param_product_id"), m_product},
                                            {QStringLiteral("@param_product_code"), m_code},
                                            {QStringLiteral("@param_actionType"), QString()}});
            say(QStringLiteral("Το προϊόν θα ενημερωθεί σύντομα, παρακαλώ περιμένετε ...\nResult :%1").arg(r.returnValue));
        } catch (const DbError &e) {
            say(e.message());
        }
    });
    buttons->addStretch();
    root->addLayout(buttons);

    m_inner = new QTabWidget(this);
    m_inner->setObjectName(QStringLiteral("EshopPages"));
    root->addWidget(m_inner, 1);
    const char *titles[3] = {"Τύποι προϊόντος", "Συνδεόμενα προϊόντα", "Συνδεόμενες Κατηγορίες"};
    // The first entry is null because list 0 shows two dates instead of a linked text and never
    // reads it.
    const char *other[3] = {nullptr, "Προϊόν", "Κατηγορία"};
    auto *linksPage = new QWidget(m_inner);
    auto *ll = new QHBoxLayout(linksPage);
    // Object names count from 1 while the index counts from 0: TypesConnect1_grid is list 0. The
    // click handlers below capture i by value because the loop variable is gone by the time they
    // run.
    for (int i = 0; i < 3; ++i) {
        auto *group = new QGroupBox(QString::fromUtf8(titles[i]), linksPage);
        auto *gl = new QVBoxLayout(group);
        m_grids[i] = new DataGrid(group);
        m_grids[i]->setObjectName(QStringLiteral("TypesConnect%1_grid").arg(i + 1));
        gl->addWidget(m_grids[i]);
        ll->addWidget(group);
        QList<GridColumn> cols{GridColumn(QStringLiteral("tpCode"), QStringLiteral("Τύπος"))};
        if (i == 0)
            cols << GridColumn(QStringLiteral("prtpStartDate"), QStringLiteral("Ημερομηνία από"), ColumnType::Date)
                 << GridColumn(QStringLiteral("prtpExpiryDate"), QStringLiteral("Ημερομηνία εως"), ColumnType::Date);
        else
            cols << GridColumn(QStringLiteral("prtp_Text"), QString::fromUtf8(other[i]));
        cols << GridColumn(QStringLiteral("prtp_tpID"), QStringLiteral("ΑΑ Τύπου"), ColumnType::Integer);
        for (GridColumn &c : cols)
            c.readOnly = true;
        m_models[i] = std::make_unique<GridTableModel>(cols);
        m_grids[i]->setModel(m_models[i].get());
        // Hidden but required: deleteLink reads the type's key from this column of the focused
        // row.
        m_grids[i]->setColumnVisible(QStringLiteral("prtp_tpID"), false);
        // The row to add: its type (of the list's kind) and, for the first two lists, its
        // period or its product; a category link needs the web-shop category picker.
        auto *add = new QHBoxLayout;
        m_newType[i] = new QComboBox(group);
        m_newType[i]->setObjectName(QStringLiteral("NewType%1").arg(i + 1));
        add->addWidget(m_newType[i], 1);
        if (i == 0) {
            // The same two dates that addLink writes for the other lists, which have no date
            // editors.
            m_from = new DateBox(QDate(2000, 1, 1), group);
            m_to = new DateBox(QDate(2222, 1, 1), group);
            for (QDateEdit *d : {m_from, m_to}) {
                d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
                d->setCalendarPopup(true);
                add->addWidget(d);
            }
        } else if (i == 1) {
            m_linkText = new QLineEdit(group);
            m_linkText->setObjectName(QStringLiteral("LinkProduct"));
            m_linkText->setPlaceholderText(QStringLiteral("Προϊόν"));
            connect(m_linkText, &QLineEdit::editingFinished, this, &ProductEshopTab::pickLinkProduct);
            // textEdited reports typing only, not setText, so the text that pickLinkProduct writes
            // keeps its id, while a later keystroke drops it. The id therefore never outlives a
            // text the user has changed.
            connect(m_linkText, &QLineEdit::textEdited, this, [this] { m_linkProduct = 0; });
            add->addWidget(m_linkText, 1);
        } else {
            m_categoryText = new QLineEdit(group);
            m_categoryText->setObjectName(QStringLiteral("LinkCategory"));
            m_categoryText->setPlaceholderText(QStringLiteral("Κατηγορία"));
            connect(m_categoryText, &QLineEdit::editingFinished, this, &ProductEshopTab::pickLinkCategory);
            // Same rule as for the product: typing makes the chosen category invalid, the picker's
            // own setText does not.
            connect(m_categoryText, &QLineEdit::textEdited, this, [this] { m_linkCategory = 0; });
            add->addWidget(m_categoryText, 1);
        }
        auto *plus = new QPushButton(QStringLiteral("Προσθήκη"), group);
        plus->setObjectName(QStringLiteral("AddLink%1").arg(i + 1));
        m_add[i] = plus;
        connect(plus, &QPushButton::clicked, this, [this, i] { addLink(i); });
        add->addWidget(plus);
        auto *minus = new QPushButton(QStringLiteral("Διαγραφή"), group);
        minus->setObjectName(QStringLiteral("DeleteLink%1").arg(i + 1));
        connect(minus, &QPushButton::clicked, this, [this, i] { deleteLink(i); });
        add->addWidget(minus);
        gl->addLayout(add);
    }
    m_inner->addTab(linksPage, QStringLiteral("Γενικά"));

    m_specsPage = new QWidget(m_inner);
    m_specsPage->setObjectName(QStringLiteral("Specs_tab"));
    auto *sl = new QVBoxLayout(m_specsPage);
    sl->addWidget(new QLabel(QStringLiteral("Εμφανίζονται μόνο τα χαρακτηριστικά που ταιριάζουν με την επιλεγμένη eshop Κατηγορία του προϊόντος"), m_specsPage));
    m_specs = new DataGrid(m_specsPage);
    m_specs->setObjectName(QStringLiteral("Specs_grid"));
    QList<GridColumn> specCols{GridColumn(QStringLiteral("ctTitle"), QStringLiteral("Κατηγορία")), GridColumn(QStringLiteral("spCode"), QStringLiteral("Χαρακτηριστικό")),
                               GridColumn(QStringLiteral("spID"), QStringLiteral("ΑΑ"), ColumnType::Integer)};
    for (GridColumn &c : specCols)
        c.readOnly = true;
    m_specsModel = std::make_unique<GridTableModel>(specCols);
    m_specs->setModel(m_specsModel.get());
    sl->addWidget(m_specs, 1);
    auto *value = new QPushButton(QStringLiteral("web : Περιγραφή χαρακτηριστικού"), m_specsPage);
    value->setObjectName(QStringLiteral("Update_spcpValue"));
    connect(value, &QPushButton::clicked, this, [this] { openSpecValuePage(); });
    sl->addWidget(value, 0, Qt::AlignLeft);
    m_inner->addTab(m_specsPage, QStringLiteral("Χαρακτηριστικά"));
    // Has to come last, since it uses the buttons, grids, models and pages made above. Even
    // without a product it runs the queries that fill the type boxes, so the database must be
    // usable when the tab is constructed.
    showProduct(0, 0, QString(), QString());
}

// The models are members and die before the QWidget base class deletes the grids, which are its
// children. Detaching them here keeps the grids from pointing at deleted models in between.
ProductEshopTab::~ProductEshopTab()
{
    for (DataGrid *g : m_grids)
        if (g)
            g->setModel(nullptr);
    if (m_specs)
        m_specs->setModel(nullptr);
}

// Switches the tab to another product; an id of 0 empties it. The members are set first because
// reloadLinks and reloadSpecs take the product and category from them, not from arguments.
void ProductEshopTab::showProduct(qint64 productId, qint64 categoryId, const QString &code, const QString &title)
{
    m_product = productId;
    m_category = categoryId;
    m_code = code;
    m_title = title;
    // Needs both a product and a registered form, since either one missing would leave the button
    // with nothing to open.
    m_magento->setEnabled(productId > 0 && FormRegistry::global().has(kMagentoTables));
    m_specsForm->setEnabled(productId > 0 && FormRegistry::global().has(kSpecsForm));
    // A category link needs the web-shop category picker.
    const bool categories = FormRegistry::global().has(kCategoryPicker);
    m_categoryText->setEnabled(categories);
    m_add[2]->setEnabled(categories);
    // clear() does not send textEdited, so the id has to be reset by hand. Otherwise the previous
    // product's chosen category could be added under an empty text.
    m_categoryText->clear();
    m_linkCategory = 0;
    reloadLinks();
    // Without a web-shop category there are no specifications to show.
    m_inner->setTabEnabled(m_inner->indexOf(m_specsPage), categoryId > 0);
    // reloadSpecs runs only for a real category; otherwise the model is emptied so that the last
    // product's specifications do not stay behind.
    if (categoryId > 0)
        reloadSpecs();
    else
        m_specsModel->clear();
}

// Turns the typed text into a product through pickProduct, then confirms the id against the
// company before keeping it. Until that succeeds m_linkProduct stays 0 and addLink refuses the
// row.
void ProductEshopTab::pickLinkProduct()
{
    const QString text = m_linkText->text().trimmed();
    // editingFinished comes on Enter and again when the field loses focus. The test for an id
    // already chosen keeps the picker from opening a second time for the same text.
    if (text.isEmpty() || m_linkProduct > 0 || !pickProduct)
        return;
    const qint64 id = pickProduct(text);
    if (id <= 0)
        return;
    const ResultSet r = ResultSet::fromQuery(m_db.exec(QStringLiteral("SELECT product_code, product_title FROM Products WHERE product_id = :p AND product_company_id = :c"),
                                                       {{QStringLiteral("p"), id}, {QStringLiteral("c"), m_company}}));
    // An id that is not found in this company is dropped, and the typed text stays as it was.
    if (r.rowCount() != 1)
        return;
    m_linkProduct = id;
    // Code A12 with title Lens shows as "A12 - Lens". addLink stores this same text with the link,
    // and the grid shows it later without looking up the product.
    m_linkText->setText(r.value(0, QStringLiteral("product_code")).toString() + QStringLiteral(" - ") + r.value(0, QStringLiteral("product_title")).toString());
}

// The typed text only triggers the picker and is not passed to it; the picker starts from the
// current product, so one must be shown. After a cancel the text stays but has no id, and leaving
// the field again asks again.
void ProductEshopTab::pickLinkCategory()
{
    if (m_categoryText->text().trimmed().isEmpty() || m_linkCategory > 0 || m_product <= 0 || !pickCategory)
        return;
    const std::optional<PickedCategory> c = pickCategory(m_product);
    if (!c || c->id <= 0)
        return;
    m_linkCategory = c->id;
    m_categoryText->setText(c->title);
}

// Checks the input, refuses a type already linked, writes the row and reloads. True means the
// insert ran without a database error; each refusal gives false and leaves the entered values in
// place.
bool ProductEshopTab::addLink(int list)
{
    if (m_product <= 0 || list < 0 || list > 2)
        return false;
    const QVariant type = m_newType[list]->currentData();
    // The box has no current data when its list is empty, which is how a missing type shows up
    // here.
    const bool noType = !type.isValid() || type.isNull();
    if (list == 1 && (noType || m_linkProduct <= 0)) {
        say(QStringLiteral("Παρακαλώ επιλέξτε προϊόν και τύπο για να ολοκληρωθεί η καταχώρηση."));
        return false;
    }
    if (list == 2 && (noType || m_linkCategory <= 0)) {
        say(QStringLiteral("Παρακαλώ επιλέξτε προϊόν και κατηγορία για να ολοκληρωθεί η καταχώρηση."));
        return false;
    }
    // Only list 0 can get this far without a type, and it stops without a message.
    if (!type.isValid() || type.isNull())
        return false;
    const Binds key{{QStringLiteral("p"), m_product}, {QStringLiteral("t"), type}};
    // The count ignores which list a link belongs to, so a type can be added to a product only
    // once. If product 7 already has type 3 linked to one product, a second link of type 3 to a
    // different product is refused.
    if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsTypesConnect_Ecom WHERE prtp_prID = :p AND prtp_tpID = :t"), key).toInt() > 0) {
        say(QStringLiteral("Ο τύπος είναι ήδη συνδεδεμένος με το προϊόν."));
        return false;
    }
    QDate from(2000, 1, 1), to(2222, 1, 1);
    if (list == 0) {
        from = m_from->date();
        // An end before the start is raised to the start: from the 10th to the 5th becomes from
        // the 10th to the 10th.
        to = qMax(m_to->date(), from);
    }
    try {
        // Plain types store NULL here, as there is no linked item to name.
        const QVariant text = list == 1 ? QVariant(m_linkText->text()) : list == 2 ? QVariant(m_categoryText->text()) : QVariant();
        // Selecting from Products ties the insert to the company: for another company's product no
        // row is written and no error is raised. The two link ids decide where the row will
        // appear. Linked product 25 gives lp = 25 and lc = 0, which only the second entry of
        // kLinkCondition matches; a plain type has 0 in both and matches the first.
        m_db.exec(QStringLiteral("INSERT INTO ProductsTypesConnect_Ecom (prtp_prID, prtp_tpID, prtpStartDate, prtpExpiryDate, prtp_conn_prID, prtp_conn_ctID, prtp_Text)"
                                 " SELECT product_id, :t, :d1, :d2, :lp, :lc, :txt FROM Products WHERE product_id = :p AND product_company_id = :c"),
                  {{QStringLiteral("p"), m_product}, {QStringLiteral("c"), m_company}, {QStringLiteral("t"), type},
                   {QStringLiteral("d1"), from.startOfDay()}, {QStringLiteral("d2"), to.startOfDay()},
                   {QStringLiteral("lp"), list == 1 ? m_linkProduct : 0}, {QStringLiteral("lc"), list == 2 ? m_linkCategory : 0},
                   {QStringLiteral("txt"), text}});
    } catch (const DbError &e) {
        say(e.message());
        return false;
    }
    // Cleared only after a successful insert, so that after an error the user can try again
    // without choosing anew.
    if (list == 1) {
        m_linkText->clear();
        m_linkProduct = 0;
    } else if (list == 2) {
        m_categoryText->clear();
        m_linkCategory = 0;
    }
    reloadLinks();
    return true;
}

// Removes the focused link of one list after a confirmation. False covers a missing product or
// row, a refusal and a database error alike.
bool ProductEshopTab::deleteLink(int list)
{
    if (m_product <= 0 || list < 0 || list > 2 || m_grids[list]->focusedRow() < 0)
        return false;
    // Taken before the question is asked, so the answer applies to the row that was focused at
    // that moment.
    const QVariant type = m_grids[list]->focusedValue(QStringLiteral("prtp_tpID"));
    if (!confirm(QStringLiteral("Είστε σίγουρος για τη διαγραφή της εγγραφής ;")))
        return false;
    try {
        // The list's condition limits the delete to that kind of link, so removing a plain type
        // leaves a product or category link with the same type alone. The added SQL is fixed text
        // picked by the checked index; the keys are bound.
        m_db.exec(QStringLiteral("DELETE FROM ProductsTypesConnect_Ecom WHERE prtp_prID = :p AND prtp_tpID = :t")
                      + QLatin1String(kLinkCondition[list]),
                  {{QStringLiteral("p"), m_product}, {QStringLiteral("t"), type}});
    } catch (const DbError &e) {
        say(e.message());
        return false;
    }
    say(QStringLiteral("Η διαγραφή της εγγραφής ολοκληρώθηκε με επιτυχία."));
    reloadLinks();
    return true;
}

// Works in two passes: the type boxes are refilled even without a product, the link rows are
// loaded only for one.
void ProductEshopTab::reloadLinks()
{
    // The types each list offers: plain, linking a product, linking a category.
    static const char *const kinds[3] = {"COALESCE(tpMultipleProducts, 0) = 0 AND COALESCE(tpMultipleCategories, 0) = 0",
                                         "COALESCE(tpMultipleProducts, 0) = 1 AND COALESCE(tpMultipleCategories, 0) = 0",
                                         "COALESCE(tpMultipleProducts, 0) = 0 AND COALESCE(tpMultipleCategories, 0) = 1"};
    // A type marked for both products and categories matches none of the three conditions and is
    // not offered in any box.
    for (int i = 0; i < 3; ++i) {
        // Remembered because clear() loses the selection, and this function runs after each link
        // added or deleted.
        const QVariant kept = m_newType[i]->currentData();
        m_newType[i]->clear();
        // A type without a code shows its title, and ORDER BY 2 sorts by whichever of the two is
        // shown.
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT tpID, COALESCE(tpCode, tpTitle) FROM ProductsTypes_Ecom WHERE ") + QLatin1String(kinds[i])
                                 + QStringLiteral(" ORDER BY 2"));
        while (q.next())
            m_newType[i]->addItem(q.value(1).toString(), q.value(0));
        // q is a reference handed out by the database object, so its result is ended before the
        // next statement is run.
        q.finish();
        // findData gives -1 when the type has gone, and qMax turns that into 0, the first entry.
        // If the box is empty there is still no current entry, and addLink treats that as no type.
        m_newType[i]->setCurrentIndex(kept.isValid() ? qMax(0, m_newType[i]->findData(kept)) : 0);
    }
    for (int i = 0; i < 3; ++i) {
        // Cleared before the product is tested, so that without a product no old rows remain.
        m_models[i]->clear();
        if (m_product <= 0)
            continue;
        // The LEFT JOIN keeps a link whose type no longer exists: it shows without a code but
        // still has its key, so it can be deleted.
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT l.*, COALESCE(t.tpCode, t.tpTitle) AS tpCode FROM ProductsTypesConnect_Ecom l"
                                                " LEFT JOIN ProductsTypes_Ecom t ON t.tpID = l.prtp_tpID WHERE l.prtp_prID = :p")
                                     + QLatin1String(kLinkCondition[i]) + QStringLiteral(" ORDER BY l.prtpStartDate, l.prtp_tpID"),
                                 {{QStringLiteral("p"), m_product}});
        m_models[i]->load(q);
        q.finish();
    }
}

// Shows the specifications of each category named in the path, not only of the product's own.
void ProductEshopTab::reloadSpecs()
{
    // The category's path is a comma list; only its whole numbers are used, bound.
    const QVariant path = m_db.scalar(QStringLiteral("SELECT ctTreeIDs FROM ProductsCategories_ECOM WHERE \"ctID\" = :ct"), {{QStringLiteral("ct"), m_category}});
    QStringList ids;
    for (const QString &part : path.toString().split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 id = part.trimmed().toLongLong(&ok);
        // A path of "1,5,x,12" gives 1, 5 and 12: the x fails to convert, and zero or negative
        // numbers are dropped as well.
        if (ok && id > 0)
            ids << QString::number(id);
    }
    // Adds the product's own category if the path lacks it. With a NULL or empty path it becomes
    // the only entry, so the id list is never empty.
    if (!ids.contains(QString::number(m_category)))
        ids << QString::number(m_category);
    // The ids travel as one bound text, such as "1,5,12", and inIdList writes the condition that
    // matches a column against it.
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT s.spID, s.spCode, c.ctTitle FROM ECOM_Specs s LEFT JOIN ProductsCategories_ECOM c ON c.\"ctID\" = s.sp_ctID"
                                            " WHERE ")
                                 + inIdList(m_db.dialect(), QStringLiteral("s.sp_ctID"), QStringLiteral(":ids"))
                                 + QStringLiteral(" ORDER BY c.ctTreePath, s.spSort, s.spCode"),
                             {{QStringLiteral("ids"), ids.join(u',')}});
    m_specsModel->load(q);
    q.finish();
}

// A local file address is turned back into a path for openUserFile; anything else is opened as an
// address.
bool ProductEshopTab::open(const QUrl &url)
{
    if (url.isLocalFile())
        return web::UrlOpener::openUserFile(url.toLocalFile());
    return web::UrlOpener::open(url);
}

// The page's address comes from a parameter and the product id. An empty result means there is
// nothing to open and gives false without a message.
bool ProductEshopTab::openTextsPage()
{
    const QUrl url = textsPageUrl(parameter(QStringLiteral("LinkForEshopProductsEditPage")).value1, m_product);
    return !url.isEmpty() && open(url);
}

// Takes its base address from editPage, unlike openTextsPage, which asks for a parameter.
bool ProductEshopTab::openSpecValuePage()
{
    if (m_product <= 0) {
        say(QStringLiteral("Επιλέξτε προϊόν για να συνεχίσετε."));
        return false;
    }
    // Without a focused row the value stays invalid, and the function ends quietly below.
    const QVariant spec = m_specs->focusedRow() >= 0 ? m_specs->focusedValue(QStringLiteral("spID")) : QVariant();
    if (!spec.isValid() || spec.isNull())
        return false;
    const QUrl url = specValuePageUrl(editPage, spec.toLongLong(), m_product);
    return !url.isEmpty() && open(url);
}

// The three parameter values go to pictureTarget unchanged, and it answers with an address or an
// error text.
bool ProductEshopTab::openPicture()
{
    if (m_product <= 0)
        return false;
    const Parameter p = parameter(QStringLiteral("EshopProductImages"));
    const PictureTarget t = pictureTarget(m_db, m_company, m_product, p.value1, p.value2, p.value3);
    if (!t.ok()) {
        // A target can fail without an error text; then nothing is shown and only the false result
        // tells the caller.
        if (!t.error.isEmpty())
            say(t.error);
        return false;
    }
    return open(t.url);
}

// Goes straight to the address opener, not through open(), so a local file address is not sent to
// openUserFile as it would be for a picture.
bool ProductEshopTab::openFreeField(const QString &content)
{
    const QUrl url = freeFieldUrl(content);
    return !url.isEmpty() && web::UrlOpener::open(url);
}

} // namespace kovira
